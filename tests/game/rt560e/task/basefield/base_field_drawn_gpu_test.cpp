// Task 7 on the screen, driven only through the program's own input poll
// with the PC layer's hooks installed as the game installs them: the avatar
// walks to a character with the right button, whose summary then shows at
// (48, 321); decide starts its talk from a fixture talk.dat; the seat editor
// and its status button open the status window at (48, 27), whose page box
// moves down as the page button turns to the committee page; cancel goes
// back. Every interface part is a solid cell of its texture, so a pixel
// tells which part covers it.

#include <gtest/gtest.h>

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

}  // namespace base_field_drawn_gpu_test
