// The room editor and the ministry's post screen under an X server of their
// own, driven through the program's own input poll and the fake mouse of the
// cursor tests, with the PC layer's hooks installed as the game installs
// them. Every glyph is a solid block, so texts read back at chosen pixels;
// the shape grid's cells are read by their colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/ministry_posts.h"
#include "game/rt560e/screens/basefield/room_editor.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/screens/screen_gpu_fixture.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

class BaseScreensGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{1, 0, ""}, {10011, 0, "NOBODY"}, {10352, 0, "OK"}})) return;
        for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
        g_GameWork.rosterCount = 0;
    }
    void TearDown() override {
        if (started) {
            g_GameWork.baseLayout.mClear();
            g_GameWork.worldBlock.mReset();
            for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
            g_GameWork.rosterCount = 0;
            gSetBaseFieldMode(kBaseModeWalk);
        }
        stopScreen();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // The centre of the shape grid's cell of a group offset.
    static Rgb gridCell(const std::vector<gra_test::Texel>& pixels, int dx, int dy) {
        return at(pixels, 384 + 24 + 15 * (5 + dx) + 6, 74 + 15 * (5 - dy) + 6);
    }
};

TEST_F(BaseScreensGpu, TheShapeGridShowsTheGroupAndACellAddedWithTheMouse) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const fixtures::LayoutFloor floor = fixtures::MakeLayoutFloor();
    const game_test::BoundTable<clsDataBase<stcCommitteeDat>> committees(&g_CommitteeDat, floor.committees);
    const game_test::BoundTable<clsDataBase<stcWorldPowerData>> powers(&g_WorldPowerData, floor.powers);
    const game_test::BoundTable<clsAttackMapDataBase> shapes(&g_AttackMapDataBase, floor.shapes);
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.mClear();
    for (uint16_t id : {1, 5, 28}) {
        layout.mAddPiece(id);
        layout.mAddGroup(static_cast<int16_t>(id));
    }
    layout.mFindGroup(5)->capacity = 6;
    static stcRoomEditor editor;
    editor = stcRoomEditor{};
    gRoomEditorInit(&editor);
    editor.cursor = 1;
    gRoomShapeLoad(&editor);
    std::vector<gra_test::Texel> pixels = frame([] { gRoomEditorStep(&editor); });
    // The anchor cell (0, 0) in the centre's red, cell 1 (1, 0) in the
    // leader's yellow, (2, 0) empty and dark.
    const Rgb centre = gridCell(pixels, 0, 0), leader = gridCell(pixels, 1, 0), empty = gridCell(pixels, 2, 0);
    EXPECT_GT(centre.r, centre.g + 60) << centre.r << "," << centre.g;
    EXPECT_GT(leader.g, leader.b + 60);
    EXPECT_GT(leader.r, leader.b + 60);
    EXPECT_LT(empty.g, 80);
    const Rgb shapeCell = gridCell(pixels, 0, 1);
    EXPECT_GT(shapeCell.g, shapeCell.r + 60) << "a built cell in the shape's green";

    // Button 9 opens shape editing; the pointer on (2, 0) and a left press
    // add the cell.
    cursortest::SetButtons({}, {{9, 2}});
    frame([] { gRoomEditorStep(&editor); });
    cursortest::ReleaseButtons();
    ASSERT_EQ(editor.shapeEdit, 1u);
    cursortest::Input& input = cursortest::TheInput();
    input.mouseX = 407 + 15 * 7 + 7;
    input.mouseY = 73 + 15 * 5 + 7;
    input.mouseMoved = true;
    input.mouseBits = 0x1;
    frame([] { gRoomEditorStep(&editor); });
    input.mouseMoved = false;
    input.mouseBits = 0;
    pixels = frame([] { gRoomEditorStep(&editor); });
    EXPECT_EQ(editor.shapeCount, 4);
    const Rgb added = gridCell(pixels, 2, 0);
    EXPECT_GT(added.g, added.r + 60) << "the added cell in the shape's green";
}

TEST_F(BaseScreensGpu, TheHeadPostIsFilledFromTheRosterList) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const game_test::BoundTable<clsDataBase<stcMinistryMapData>> rows(
        &g_MinistryMapData, fixtures::MakePlainMember({fixtures::MinistryPostRow({0, "HEAD", 0, 0, "LEADS", 0}),
                                                       fixtures::MinistryPostRow({1, "TWO", 0, 0, "", 0})}));
    g_GameWork.worldBlock.mReset();
    stcCharaRecord& chara = g_GameWork.roster[0];
    chara.inUse = 1;
    chara.charaNumber = 901;
    std::strcpy(chara.name, "AB");
    g_GameWork.rosterCount = 1;
    gSetBaseFieldMode(kBaseModeCommandMenu);
    gPushBaseFieldMode(kBaseModeMinistryOpen);
    auto step = [] { gMinistryModeStep(&g_BaseField, gGetBaseFieldMode()); };
    frame(step);
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
    std::vector<gra_test::Texel> pixels = frame(step);
    const Rgb box = at(pixels, 380, 285);
    // "NOBODY" under the head post's title, its first block at 142-152.
    EXPECT_FALSE(near(at(pixels, 145, 273), box)) << "no holder yet";

    // Decide on the head post opens the roster list; decide there fills it.
    cursortest::SetButtons({}, {{8, 2}});
    frame(step);
    cursortest::ReleaseButtons();
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryAppointOrdinary);
    frame(step);
    cursortest::SetButtons({}, {{8, 2}});
    frame(step);
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
    EXPECT_EQ(g_GameWork.worldBlock.holder[0], 901);
    pixels = frame(step);
    // The holder's name, 42 pixels in, where "NOBODY" stood.
    EXPECT_TRUE(near(at(pixels, 145, 273), box)) << "the text is gone";
    EXPECT_FALSE(near(at(pixels, 189, 274), box)) << "the name";
}

}  // namespace
