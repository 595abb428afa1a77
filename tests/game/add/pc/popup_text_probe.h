#pragma once
// The texts the popups on screen show, read as a player reads them: a font
// that draws nothing and keeps the glyphs (ASCII only, no full-width
// forms), and the draw callbacks run frame by frame until the first popup
// shows its lines. Installed for the object's life.

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <algorithm>

#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/text_core.h"

namespace pc_test {

class TextProbeFont : public clsTextFont {
public:
    TextProbeFont() : mSaved(gGetTextFont()) { gSetTextFont(this); }
    ~TextProbeFont() override { gSetTextFont(mSaved); }
    TextProbeFont(const TextProbeFont&) = delete;
    TextProbeFont& operator=(const TextProbeFont&) = delete;

    int32_t mClassifyChar(uint8_t b) const override {
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return 1;
        if (b == ' ' || b == '\'' || b == '-' || (b >= '0' && b <= '9') || b == '_') return 2;
        return 0;
    }
    int32_t mUtf8Length(uint8_t b) const override { return b < 0x80 ? 1 : (b < 0xE0 ? 2 : (b < 0xF0 ? 3 : 4)); }
    uint32_t mToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mAlnumToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mNarrowPunct(uint32_t code) const override { return code; }
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t, const int32_t*, int32_t, int32_t,
                    int32_t) const override {
        // Some letters sit a pixel lower on their line.
        for (auto& [lineY, text] : mLines) {
            if (y - lineY >= -2 && y - lineY <= 2) {
                text.push_back(static_cast<char>(code >> 24));
                return;
            }
        }
        mLines[y].push_back(static_cast<char>(code >> 24));
        mFirstX[y] = x;
    }
    int32_t mGetAdvance(uint32_t) const override { return 10; }
    int32_t mGetAltAdvance(uint32_t) const override { return 10; }

    // The lines of the first frame that shows text, top down, as their
    // drawn glyphs (spaces are not drawn); empty when none shows within 60
    // frames.
    std::vector<std::string> shownLines() {
        for (int32_t i = 0; i < 60; ++i) {
            mLines.clear();
            mFirstX.clear();
            gRunDrawCallbacks();
            if (mLines.empty()) continue;
            std::vector<std::string> out;
            for (const auto& [y, text] : mLines) out.push_back(text);
            return out;
        }
        return {};
    }

    // The lines drawn since the last call, by their y, and forgotten.
    std::map<int32_t, std::string> takeLines() {
        std::map<int32_t, std::string> out;
        out.swap(mLines);
        mFirstX.clear();
        return out;
    }
    // The x of the first glyph of the line at y (-1: none).
    int32_t firstX(int32_t y) const {
        const auto found = mFirstX.find(y);
        return found == mFirstX.end() ? -1 : found->second;
    }

private:
    clsTextFont* mSaved;
    mutable std::map<int32_t, std::string> mLines;
    mutable std::map<int32_t, int32_t> mFirstX;
};

// A text as the probe reads it: without its spaces.
inline std::string Drawn(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

}  // namespace pc_test
