// The assembly inside the base field (mode 60): each result the assembly
// answers (set through the assembly's stored result while the assembly is
// not built) leads the base where it should, and the proposer of a failed
// bill stands, or lies downed, at its seat. Over the cursor tests' world
// with the layout fixture's seats.

#include "game/rt560e/screens/basefield/assembly_in_base.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/chara_dismissal.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using game_test::BoundTable;

class AssemblyInBase : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        cursortest::ResetHeights(-90.0f);
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 36;
        for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        savedRoster = g_GameWork.roster[5];
        savedCount = g_GameWork.rosterCount;
        stcCharaRecord& proposer = g_GameWork.roster[5];
        proposer.mClear();
        proposer.classId = 1010;
        proposer.hp = 30;
        proposer.stat[0] = 30;
        proposer.seatIndex = 8;  // layout cell (4, 3), map cell (8, 6)
        proposer.mClearPairList();
        if (g_GameWork.rosterCount < 6) g_GameWork.rosterCount = 6;
        gAssemblySetState(0);
        gAssemblyPostResult(0, 5);
        g_ProposerUnit = -1;
        g_LeaderUnit = -1;
        gClearGameFlag(3900);
        gSetBaseFieldMode(kBaseModeAssembly);
        gPushBaseFieldMode(kBaseModeAssembly);
    }
    void TearDown() override {
        gAssemblyPostResult(0, -1);
        for (clsCharacter& unit : g_BattleUnits) {
            if (unit.mIsActive()) unit.mRelease();
        }
        g_ProposerUnit = -1;
        g_LeaderUnit = -1;
        g_GameWork.roster[5] = savedRoster;
        g_GameWork.rosterCount = savedCount;
        gClearGameFlag(3900);
        gSetBaseFieldMode(kBaseModeWalk);
        g_CameraFollowTarget = 0;
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    void Step(int32_t result) {
        gAssemblyPostResult(result, -1);
        gAssemblyInBaseStep(&g_BaseField);
    }

    stcCharaRecord savedRoster;
    int16_t savedCount = 0;
    fixtures::LayoutFloor mFloor = fixtures::MakeLayoutFloor();
    BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, mFloor.seats};
};

TEST_F(AssemblyInBase, EachResultLeadsTheBaseOn) {
    // 3: wait for the script over mode 60.
    Step(3);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeAssemblyWait);
    EXPECT_EQ(gPeekBaseFieldMode(1), kBaseModeAssembly);
    gPopBaseFieldMode(1);
    // -2: back to the bill list; mode 60 stays.
    g_Cursor.mSetVisible(0);
    Step(-2);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeAssembly);
    EXPECT_EQ(g_BaseFieldModeDepth, 1);
    // -1: leave to the command menu, the camera following the avatar.
    g_CameraFollowTarget = -1;
    Step(-1);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
    EXPECT_EQ(g_BaseFieldModeDepth, 0);
    EXPECT_EQ(g_CameraFollowTarget, 0);
    EXPECT_EQ(g_ProposerUnit, -1);
}

TEST_F(AssemblyInBase, APassedBillShowsTheProposerAndWaitsForItsTalk) {
    Step(1);
    ASSERT_GE(g_ProposerUnit, 0);
    const clsCharacter& unit = g_BattleUnits[g_ProposerUnit];
    EXPECT_TRUE(unit.mIsActive());
    EXPECT_FLOAT_EQ(unit.mPos[0], 8.0f * 12.0f);
    EXPECT_FLOAT_EQ(unit.mPos[2], 7.0f * 12.0f);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeTalkRelease);
    EXPECT_EQ(gPeekBaseFieldMode(1), kBaseModeWalk);
    EXPECT_EQ(g_LeaderUnit, -1);
    EXPECT_NE(gCheckGameFlag(3900), 0);
}

TEST_F(AssemblyInBase, AFailedBillLeavesTheProposerAtItsSeat) {
    const struct {
        int64_t hp;
    } cases[] = {{30}, {0}};
    for (const auto& c : cases) {
        g_GameWork.roster[5].hp = c.hp;
        gClearGameFlag(3900);
        Step(2);
        ASSERT_GE(g_ProposerUnit, 0) << c.hp;
        clsCharacter& unit = g_BattleUnits[g_ProposerUnit];
        EXPECT_FLOAT_EQ(unit.mPos[0], 96.0f);
        EXPECT_FLOAT_EQ(unit.mPos[2], 84.0f);
        // The avatar stands beside it and the camera follows the avatar.
        EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 96.0f);
        EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 84.0f);
        EXPECT_EQ(g_CameraFollowTarget, 0);
        EXPECT_NE(gCheckGameFlag(3900), 0);
        // Only one unit stands at the seat: the earlier one was released.
        int32_t atSeat = 0;
        for (const clsCharacter& u : g_BattleUnits) {
            atSeat += u.mIsActive() && u.mPos[0] == 96.0f && u.mPos[2] == 84.0f ? 1 : 0;
        }
        EXPECT_EQ(atSeat, 1) << c.hp;
    }
}

}  // namespace

namespace assembly_in_base_transfer {

void Frame(bool toSecond, int32_t button = -1) {
    if (button >= 0) cursortest::SetButtons({}, {{button, 2}});
    gTransferScreenStep(toSecond);
    cursortest::ReleaseButtons();
}

// Modes 251 and 261, entered as the command menu enters them, move a
// character from the roster to the dismissed characters and back, and hand
// the base back to the command menu.
TEST_F(AssemblyInBase, DismissalAndRecallRunInModes251And261) {
    std::vector<uint8_t> saved(reinterpret_cast<const uint8_t*>(g_GameWork.roster),
                               reinterpret_cast<const uint8_t*>(g_GameWork.roster) + sizeof g_GameWork.roster);
    const int16_t savedCount = g_GameWork.rosterCount, savedDeparted = g_GameWork.tailGuestCount;
    g_GameWork.tailGuestCount = 0;
    stcCharaRecord& first = g_GameWork.roster[0];
    first.classId = 1010;
    first.charaNumber = 4321;
    std::snprintf(first.name, sizeof first.name, "%s", "Leaver");
    const int16_t roster = g_GameWork.rosterCount;
    gSetBaseFieldMode(kBaseModeCommandMenu);

    gOpenTransferToSecondBase();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeTransferToScreen);
    Frame(true, 8);  // the first row
    EXPECT_EQ(g_DismissRecallScreen.mSubState, 1);
    EXPECT_EQ(g_DismissRecallScreen.mConfirmCursor, 1) << "the confirmation starts on no";
    Frame(true, 3);
    EXPECT_EQ(g_DismissRecallScreen.mConfirmCursor, 0);
    Frame(true, 8);
    EXPECT_EQ(g_GameWork.rosterCount, roster - 1);
    ASSERT_EQ(gDismissedCount(), 1);
    EXPECT_EQ(gDismissedChara(0)->charaNumber, 4321);
    for (int32_t f = 0; f < 100 && gGetBaseFieldMode() == kBaseModeTransferToScreen; ++f) Frame(true);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);

    gOpenTransferFromSecondBase();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeTransferFromScreen);
    Frame(false, 8);
    Frame(false, 1);
    Frame(false, 8);
    EXPECT_EQ(gDismissedCount(), 0);
    EXPECT_EQ(g_GameWork.rosterCount, roster);
    EXPECT_STREQ(g_GameWork.roster[roster - 1].name, "Leaver") << "back at the roster's end (numbered anew)";
    for (int32_t f = 0; f < 100 && gGetBaseFieldMode() == kBaseModeTransferFromScreen; ++f) Frame(false);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);

    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mRelease();
    }
    std::memcpy(reinterpret_cast<uint8_t*>(g_GameWork.roster), saved.data(), saved.size());
    g_GameWork.rosterCount = savedCount;
    g_GameWork.tailGuestCount = savedDeparted;
}

}  // namespace assembly_in_base_transfer
