/*
 * Puts fakes around the entry screens so that a test can run them frame by frame and read back
 * what they did. SetUp loads texts and items, then installs hooks that write to the logs and
 * counters below, which live outside the fixture and are emptied for each test. A test calls
 * LoadScripts first if it needs event scripts, then passes its screen step to Frame and compares
 * the logs. TearDown takes the hooks and data away again before the base scene goes.
 */
#pragma once
// The entry screens' test world: the cursor tests' scene (the program's game
// buttons, fake mouse services), game texts "T<id>" for the ids the screens
// show, the item table of the dungeon items, popups and sound effects
// noted, a script.dat holding event script 13 or not, and started scripts
// counted through the script services' draw callback slot.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_services.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/itemworld/item_world_hooks.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace entry_scene {

// One message window request as the hook received it. A null text is kept as an empty string, so
// the two look the same here.
struct PopupSeen {
    int32_t y, lines, frames;
    std::string text1, text2;
};

// A function-local static in an inline function gives one log for the whole program, and hooks
// without captures can reach it.
inline std::vector<int32_t>& Sounds() {
    static std::vector<int32_t> log;
    return log;
}
inline std::vector<PopupSeen>& Popups() {
    static std::vector<PopupSeen> log;
    return log;
}
inline int32_t& ScriptStarts() {
    static int32_t n = 0;
    return n;
}
// Works the other way round from the logs: the test sets this number and the popup count hook
// reports it to the screen under test.
inline int32_t& PopupsOpen() {
    static int32_t n = 0;
    return n;
}

class EntryScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // looked up here before going on.
        if (HasFatalFailure()) return;
        // Ascending ids, as the text file keeps them.
        std::map<uint32_t, std::string> texts = {{60132u, "%s %d"}, {60133u, "%s"}};
        // Each id gets its own text, such as "T10217", so an expected string names the id that was
        // shown. The map puts the two format texts, 60132 and 60133, in their place between 50232
        // and 80373.
        for (uint32_t id : {10217u, 10218u, 10219u, 10220u, 20231u, 20311u, 20312u, 20313u, 50232u, 80373u, 80374u,
                            80375u, 80376u, 80377u, 80378u})
            texts[id] = "T" + std::to_string(id);
        std::vector<fixtures::GameTextEntry> entries;
        for (const auto& [id, text] : texts) entries.push_back({id, 0, text});
        mTexts = fixtures::MakeGameStringFile(entries);
        gLoadGameText(mTexts.data(), mTexts.size());
        mItems = fixtures::MakePlainMember({fixtures::ItemRow(101, 1, 1), fixtures::ItemRow(6001, 1, 1),
                                            fixtures::ItemRow(6002, 1, 1), fixtures::ItemRow(6003, 1, 1),
                                            fixtures::ItemRow(7001, 1, 1)});
        ASSERT_TRUE(gBindDataBase(&g_ItemDat, mItems.data(), mItems.size(), "mitem.dat"));
        Sounds().clear();
        Popups().clear();
        ScriptStarts() = 0;
        PopupsOpen() = 0;
        gSetSePlayedHook([](int32_t n) { Sounds().push_back(n); });
        // Starts from the hooks now in place and replaces two of them, so the others keep their
        // values.
        stcItemWorldGateHooks hooks = gItemWorldGateHooks();
        hooks.mPopupCount = [] { return PopupsOpen(); };
        hooks.mMessageWindow = [](int32_t y, int32_t lines, int32_t frames, const int32_t*, const char* t1,
                                  const char* t2) {
            // A std::string must not be built from a null pointer, hence the tests on both texts.
            // The pointer argument before them is not recorded.
            Popups().push_back({y, lines, frames, t1 != nullptr ? t1 : "", t2 != nullptr ? t2 : ""});
        };
        gSetItemWorldGateHooks(&hooks);
        stcScriptServices services = gScriptServices();
        // The callback is dropped and never run; only the registration is counted. The static's
        // address serves as a handle that is not null, the same one for every registration.
        services.mRegisterDrawCallback = [](uint8_t (*)(void*), void*, int32_t) -> void* {
            static int32_t slot = 0;
            ++ScriptStarts();
            return &slot;
        };
        // Nothing was stored, so there is nothing to undo, and the start count does not go down
        // when a script ends.
        services.mUnregisterDrawCallback = [](void*) {};
        gSetScriptServices(&services);
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        // The scripts are reset while their data and the fake services are still in place; both
        // are taken away afterwards.
        gResetScripts();
        script.mFreeData();
        gSetSePlayedHook(nullptr);
        gSetItemWorldGateHooks(nullptr);
        gSetScriptServices(nullptr);
        g_ItemDat.mClear();
        gLoadGameText(nullptr, 0);
        CursorScene::TearDown();
    }
    // Script data holding event scripts 10 and 13 (empty scripts), or none.
    void LoadScripts() {
        const std::vector<uint8_t> end = fixtures::ScriptAssembler().End().Bytes();
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({{10, end}, {13, end}});
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat({});
        // The sizes come from the two finished images, so the copies below fit exactly. If this
        // fails, only LoadScripts returns; the calling test goes on unless it checks for a fatal
        // failure.
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        // Comes after both copies, because it works on the bytes they put in place.
        script.mLoadData();
    }
    // One frame of `step` with these buttons newly pressed.
    template <class Step>
    static void Frame(Step step, std::map<int32_t, int32_t> pressed = {}) {
        // The script frame begins before the step runs. The buttons are released after it, so a
        // press lasts for one Frame call and a call without `pressed` sees none.
        gBeginScriptFrame();
        cursortest::SetButtons({}, pressed);
        step();
        cursortest::ReleaseButtons();
    }
    // -1 means that no sound has been noted since SetUp.
    static int32_t LastSound() { return Sounds().empty() ? -1 : Sounds().back(); }

    // Members, so that the bytes outlive SetUp; TearDown clears the item table and the texts
    // before they are destroyed.
    std::vector<uint8_t> mTexts;
    std::vector<uint8_t> mItems;
};

inline constexpr int32_t kDecide = 8, kCancel = 7, kDown = 1, kUp = 3;

}  // namespace entry_scene
