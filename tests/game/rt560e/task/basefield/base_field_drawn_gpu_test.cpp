// Task 7 on the screen, driven only through the program's own input poll
// with the PC layer's hooks installed as the game installs them: the avatar
// walks to a character with the right button, whose summary then shows at
// (48, 321); decide starts its talk from a fixture talk.dat; the seat editor
// and its status button open the status window at (48, 27), whose page box
// moves down as the page button turns to the committee page; cancel goes
// back. Every interface part is a solid cell of its texture, so a pixel
// tells which part covers it.

#include <gtest/gtest.h>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/task/assembly/assembly.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/game/rt560e/game/game/game_work_guard.h"
#include "tests/game/rt560e/task/basefield/base_field_drawn_fixture.h"

namespace base_field_drawn_gpu_test {

using namespace base_field_drawn_fixture;

TEST_F(BaseFieldDrawnGpu, WalkSummaryTalkAndStatusPagesFromInjectedInput) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    const Rgb block = Cell(0);
    auto pixels = step({});
    EXPECT_FALSE(near(at(pixels, 48 + 5, 321 + 5), block)) << "no summary before a character is in reach";

    // The right button walks the avatar to the character.
    const float startX = g_Cursor.mPos[0];
    int32_t frames = 0;
    for (; frames < 400 && g_TalkTarget != 3; ++frames) step({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character: it is at " << g_Cursor.mPos[0] << ","
                               << g_Cursor.mPos[1] << "," << g_Cursor.mPos[2];
    EXPECT_GT(g_Cursor.mPos[0], startX + 50.0f);
    pixels = step({});
    EXPECT_TRUE(near(at(pixels, 48 + 5, 321 + 5), block)) << "the target's summary at 321";
    EXPECT_FALSE(near(at(pixels, 48 + 5, 27 + 5), block)) << "no status window while walking";

    // Decide: action word 0, flag 1300 clear: 10 x (320000 + 1000 x 1 + 123) + r.
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalk(10 * (320000 + 1000 + 123) + 4);
        step({}, {{8, 2}});
        EXPECT_TRUE(script.mIsTalkActive());
        EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
    }
    gResetScripts();
    ASSERT_FALSE(script.mIsTalkActive());

    // A seat under the avatar's layout cell: the editor's status button
    // takes the character on it.
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 1;
    g_GameWork.seats[0].seatType = 1;
    const int32_t cell = gWorldToBaseGridCell(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    g_GameWork.seats[0].x = static_cast<int16_t>(2 * static_cast<int16_t>(cell & 0xFFFF));
    g_GameWork.seats[0].z = static_cast<int16_t>(2 * static_cast<int16_t>(static_cast<uint32_t>(cell) >> 16));
    ASSERT_EQ(gFindSeatUnderAvatar(), 0);
    // The character sits on that seat.
    g_BattleUnits[3].mSetPosition(g_GameWork.seats[0].x * 12.0f, kGround, (g_GameWork.seats[0].z + 1) * 12.0f);
    step({}, {{11, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeSeatEdit);
    step({}, {{9, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeStatus) << "target " << g_TalkTarget;
    g_StatusPage = 1;
    pixels = step({});
    EXPECT_TRUE(near(at(pixels, 48 + 5, 27 + 5), block)) << "the status window at 27";
    EXPECT_FALSE(near(at(pixels, 48 + 5, 321 + 5), block)) << "no walk summary under the status window";
    EXPECT_TRUE(near(at(pixels, 905, 457), Cell(40))) << "page box at 437 on page 1";

    // The page button turns the pages: on the committee page (4) the box sits at 477.
    for (int32_t page = 2; page <= 4; ++page) {
        step({}, {{6, 2}});
        EXPECT_EQ(g_StatusPage, page);
    }
    pixels = step({});
    EXPECT_TRUE(near(at(pixels, 905, 497), Cell(40))) << "page box at 477 on the committee page";
    EXPECT_FALSE(near(at(pixels, 905, 447), Cell(40))) << "no page box at 437 on the committee page";

    // Cancel closes the window: the editor again.
    step({}, {{7, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeSeatEdit);
}

// The assembly as the base runs it, its mode 60 over the base's backdrop
// (the map's gradient, which the base draws every frame): the proposer
// list's and then the bill list's rows show their names above it, in the
// glyphs the game's font draws.
TEST_F(BaseFieldDrawnGpu, TheAssemblyListsShowTheirRowsOverTheBackdrop) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    gameworktest::GameWorkGuard work;
    battlegpu::GlyphLayerFont glyphs;
    gSetTextFont(&glyphs);
    // The sample's window frames are open in the middle (no part drawn
    // there), so nothing but a row's text stands over the backdrop.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const stcTextureInfo& r) { return r.mId == 10325; }),
               rows.end());
    gBindTextureInfoTable(rows.data(), int32_t(rows.size()));
    const int32_t sky[4] = {20, 40, 100, 128};
    gBgSetGradientColours(sky, sky, sky, sky);
    for (int32_t i = 0; i < 2; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.classId = 1230;
        r.hp = r.stat[0] = 40;
        r.level = 10;
        r.byte4448 = static_cast<uint8_t>(i);
        r.seatIndex = -1;
        std::snprintf(r.name, sizeof r.name, "Chara %d", i);
    }
    g_GameWork.rosterCount = 2;
    game_test::BoundTable<clsDataBase<stcWishDat>> bills(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 20, .name = "OPEN"})}));
    const Rgb white = {255, 255, 255}, backdrop = {40, 80, 200};
    // The base menu's assembly row opens the menu and the base's mode 60.
    gAssemblyOpen();
    gSetBaseFieldMode(kBaseModeAssembly);
    gPushBaseFieldMode(kBaseModeAssembly);
    auto pixels = step({});
    ASSERT_EQ(gAssemblyGetState(), 1);
    EXPECT_TRUE(near(at(pixels, 400, 300), backdrop)) << "the base's backdrop";
    // Row i's name after its portrait, from (74 + 42, 78 + 28 i + 1): its
    // first glyph's block, in the row's colour (the cursor's row
    // highlighted).
    for (int32_t i = 0; i < 2; ++i) {
        const Rgb c = at(pixels, 74 + 42 + 7, 78 + 28 * i + 1 + 10);
        EXPECT_FALSE(near(c, backdrop)) << "proposer row " << i << ": " << c.r << "," << c.g << "," << c.b;
    }
    step({}, {{8, 2}});
    ASSERT_EQ(gAssemblyGetState(), 2) << "the first character proposes";
    pixels = step({});
    const Rgb bill = at(pixels, 74 + 7, 99 + 10);
    EXPECT_TRUE(near(bill, white)) << "the bill row: " << bill.r << "," << bill.g << "," << bill.b;
    gAssemblySetState(0);
    gBgResetGradient();
    gSetTextFont(&font);
}

}  // namespace base_field_drawn_gpu_test
