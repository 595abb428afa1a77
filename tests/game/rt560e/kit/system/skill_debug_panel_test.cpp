/*
 * Drives the skill debug panel frame by frame with scripted buttons and checks the id it selects,
 * the passive skills it adds to a character record and the text it draws. The fixture points the
 * global window system and configuration at its own members, then starts the input and polls once.
 * From there a test sets a button, polls and updates the panel, in that order, since a press is
 * only seen after a poll. Drawn text is compared as glyph codes recorded by the fixture's font.
 */
#include "game/rt560e/kit/system/skill_debug_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/input_backend.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;

// The panel over scripted buttons (each press lasts one poll) and the
// recording font; passive skills 18 (listed, not allowed) and 19.
class SkillDebugPanel : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        const auto window = reinterpret_cast<platform::input::WindowHandle>(uintptr_t{0x4000});
        backend.setForeground(window);
        system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
        // The window and the backend's foreground window must be the same handle. The value is
        // made up and stands for no real window.
        system->hWnd = window;
        g_WinTargetSystem = system.get();
        config.mSetDefaultKeys();
        // By default the four step buttons sit on the right stick; plain pad
        // slots of their own let scripted presses reach them.
        config.mSetPadAssign(23, 8);
        config.mSetPadAssign(24, 9);
        config.mSetPadAssign(27, 10);
        config.mSetPadAssign(28, 11);
        // The pad slots are assigned before the input is initialised, and the last poll runs with
        // no button down, so a test's first press is a change.
        g_ConfigManager = &config;
        gInitGameInput();
        gSetScriptedInputMode(1);
        gPollInput();
    }
    void TearDown() override {
        gSetScriptedInputMode(0);
        // The globals point at members of the fixture and are cleared before those members are
        // destroyed.
        g_ConfigManager = nullptr;
        g_WinTargetSystem = nullptr;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        UiDrawTest::TearDown();
    }
    // One frame with the button down (-1: none), then one with it up.
    int32_t Press(int32_t button, stcCharaRecord* record) {
        if (button >= 0) gSetScriptedButton(button, 1, 0);
        gPollInput();
        const int32_t result = panel.mUpdate(record);
        if (button >= 0) gSetScriptedButton(button, 0, 0);
        // The frame with the button up makes the next Press of the same button count as new. Its
        // update result is dropped; the caller gets the one from the frame with the button down.
        gPollInput();
        panel.mUpdate(record);
        return result;
    }

    fixtures::FakeInputBackend backend;
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    clsConfigManager config;
    clsSkillDebugPanel panel;
    std::unique_ptr<stcCharaRecord> record = game_test::NewRecord();
};

TEST_F(SkillDebugPanel, ButtonsStepTheIdAndWrap) {
    // Buttons 23 and 24 step by one, 27 and 28 by ten. A step past an end lands on a fixed id and
    // carries no remainder: 27 takes 1 to 999, not 991, and 28 takes 999 to 1, not 9. No button,
    // or button 6, leaves the id alone.
    const struct {
        int32_t button;
        int32_t id;
    } kSteps[] = {
        {23, 999}, {24, 1000}, {24, 1}, {28, 11}, {27, 1}, {27, 999}, {28, 1}, {-1, 1}, {6, 1},
    };
    for (const auto& step : kSteps) {
        Press(step.button, record.get());
        EXPECT_EQ(panel.mGetSkillId(), step.id) << "button " << step.button;
    }
    panel.mSetSkillId(995);
    Press(28, record.get());
    EXPECT_EQ(panel.mGetSkillId(), 1);
    // Setting an id clamps it, where stepping wraps: 4000 becomes 1000.
    panel.mSetSkillId(4000);
    EXPECT_EQ(panel.mGetSkillId(), 1000);
}

TEST_F(SkillDebugPanel, AddsOnANewPressOnly) {
    BoundTable<clsDataBase<stcSkillDat>> skills(
        &g_SkillDat, MakePlainMember({fixtures::SkillRow(18, 1), fixtures::SkillRow(19, 1)}));
    panel.mSetSkillId(19);
    // An update returns -3 without a new press, 0 when the skill was added and -1 when the add was
    // refused.
    EXPECT_EQ(Press(-1, record.get()), -3);
    EXPECT_EQ(record->learnedPassiveCount, 0);
    // Held over two frames: one add.
    gSetScriptedButton(6, 1, 0);
    gPollInput();
    EXPECT_EQ(panel.mUpdate(record.get()), 0);
    // A second poll with the button still down makes it held. The -3 shows that no add was even
    // tried, as a second try would return -1.
    gPollInput();
    EXPECT_EQ(panel.mUpdate(record.get()), -3);
    gSetScriptedButton(6, 0, 0);
    gPollInput();
    EXPECT_EQ(Press(6, record.get()), -1);  // already learned
    panel.mSetSkillId(18);
    EXPECT_EQ(Press(6, record.get()), -1);  // not allowed
    panel.mSetSkillId(20);
    EXPECT_EQ(Press(6, record.get()), -1);  // no row
    EXPECT_EQ(record->learnedPassiveCount, 1);
    EXPECT_EQ(record->learnedPassive[0], 19);
}

TEST_F(SkillDebugPanel, DrawsIdNameAndCaptionOfTheLanguage) {
    fixtures::RowBytes row = fixtures::SkillRow(19, 1);
    fixtures::PutText(row, 15, "Guard");
    BoundTable<clsDataBase<stcSkillDat>> skills(&g_SkillDat, MakePlainMember({row}));
    panel.mSetSkillId(19);
    for (uint32_t language : {0u, 1u, 2u}) {
        SCOPED_TRACE(language);
        gSetLanguageInfo(gGetLanguageInfo(), language);
        panel.mDraw(40, 60, 10);
        std::vector<int32_t> lines;
        // The drawn glyphs are fetched before glyphCodesOf is called, because that call clears the
        // font's record.
        const std::vector<uint32_t> drawn = glyphCodes(&lines);
        EXPECT_EQ(drawn, glyphCodesOf({"  19 Guard", language == 1 ? "□追加　τ操作" : "□Add　τSelect"}, 10));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1] - lines[0], 24);
    }
    // An id without a row shows the number alone.
    panel.mSetSkillId(20);
    // The language is still 2 from the last pass of the loop, hence the caption that is not the
    // one of language 1.
    panel.mDraw(40, 60, 10);
    const std::vector<uint32_t> drawn = glyphCodes();
    EXPECT_EQ(drawn, glyphCodesOf({"  20 ", "□Add　τSelect"}, 10));
}

}  // namespace
