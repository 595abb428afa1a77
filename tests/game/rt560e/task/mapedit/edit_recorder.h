#pragma once
// A recording fake of the PC layer's widgets that the editors' screens call
// (music titles, help bars, message popups, the popup count) and of the
// sounds they play, installed for the object's life. Only observes: every
// call is noted and nothing is drawn.

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/mapedit/edit_base.h"

namespace edit_test {

class EditRecorder {
public:
    struct Title {
        int32_t id;  // the row's track id, -1 without a row
        int32_t x, y;
    };
    struct Message {
        const int32_t* colour;
        int32_t frames;
        std::string text;
    };

    EditRecorder() {
        Current() = this;
        static const stcEditScreenHooks kHooks = {
            [](const uint8_t* row, int32_t x, int32_t y, uint32_t, int32_t, int32_t) {
                Current()->titles.push_back({row != nullptr ? Zant::Core::ReadU16(row + 8) : -1, x, y});
            },
            [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {},
            [](const char* text, const int32_t*) { Current()->helpBars.emplace_back(text != nullptr ? text : ""); },
            [](const int32_t* colour, int32_t frames, const char* text) {
                Current()->messages.push_back({colour, frames, text != nullptr ? text : ""});
            },
            [] { return Current()->popups; },
        };
        gSetEditScreenHooks(&kHooks);
    }
    ~EditRecorder() {
        gSetEditScreenHooks(nullptr);
        Current() = nullptr;
    }
    EditRecorder(const EditRecorder&) = delete;
    EditRecorder& operator=(const EditRecorder&) = delete;

    // For gSetSePlayedHook.
    static void NoteSe(int32_t number) {
        if (Current() != nullptr) Current()->ses.push_back(number);
    }

    std::vector<Title> titles;
    std::vector<std::string> helpBars;
    std::vector<Message> messages;
    std::vector<int32_t> ses;
    int32_t popups = 0;

private:
    static EditRecorder*& Current() {
        static EditRecorder* current = nullptr;
        return current;
    }
};

}  // namespace edit_test
