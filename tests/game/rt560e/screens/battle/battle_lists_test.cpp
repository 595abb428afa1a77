// The unit list (phase 170) and the base list (phase 50), driven through the
// battle task by the phase driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/base_list.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/screens/battle/base_list_phase.h"
#include "game/rt560e/screens/battle/battle_list_hooks.h"
#include "game/rt560e/screens/battle/field_phase.h"
#include "game/rt560e/screens/battle/unit_list.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using commandtest::CommandScene;

// One call of the character-row hook, cut down to the two arguments that tell how a row looks.
// Position, record and the rest are dropped.
struct DrawnRow {
    int32_t colourType;
    int32_t highlighted;
};
// A global, because the hook is a plain function and has no fixture to write to. SetUp empties it,
// and a test that counts the rows of one frame clears it again just before that frame.
std::vector<DrawnRow> g_DrawnRows;
// Pushes one entry per call, so the vector's size is the number of rows drawn since the last
// clear.
void LogCharaRow(int32_t, int32_t, uint32_t, const stcCharaRecord*, int32_t colourType, int32_t highlighted) {
    g_DrawnRows.push_back({colourType, highlighted});
}

// Fixture for both lists. The command scene supplies units and records, and one replaced hook
// turns the drawing of rows into data a test can check.
class BattleLists : public CommandScene {
protected:
    void SetUp() override {
        CommandScene::SetUp();
        g_DrawnRows.clear();
        // Copies the current hooks before replacing one entry, so the other entries keep doing
        // what they did.
        mHooks = gBattleListHooks();
        mHooks.mCharaNameWithPortrait = LogCharaRow;
        gSetBattleListHooks(&mHooks);
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        // The hooks were handed over as the address of a fixture member, so they are taken back
        // before the fixture is destroyed.
        gSetBattleListHooks(nullptr);
        cursortest::ReleaseButtons();
        CommandScene::TearDown();
    }
    // Gives record and unit the same index and puts the unit in row 10, so among these units the
    // column cx alone decides the place. The side is written afterwards because Place takes none.
    clsCharacter* UnitOf(int32_t index, int32_t side, uint16_t classId, int32_t cx) {
        stcCharaRecord* r = Record(index, classId, 100, 100);
        clsCharacter* u = Place(index, r, classId, cx, 10);
        u->mSide = static_cast<uint8_t>(side);
        return u;
    }
    // Holds the button for exactly one frame and then lets go, so the next driver.Frame() does not
    // see the same press again. In these tests 1 steps down, 7 cancels, 8 decides, and 13 and 10
    // turn pages.
    static void PressOnce(fixtures::BattlePhaseDriver& driver, int32_t button) {
        cursortest::SetButtons({}, {{button, 2}});
        driver.Frame();
        cursortest::ReleaseButtons();
    }
    stcBattleListHooks mHooks{};
};

// The sides come in the order 0, 3, 1, 2, and inside a side class 5222 goes first. Hence unit 1
// (side 0), 4 (side 3), 2 (side 1), then 3 before 0 on side 2, although 3 has the higher index.
TEST_F(BattleLists, TheUnitListGoesBySideThenClass5222) {
    // Only this test's units: the two that keep the battle going leave.
    for (int32_t keeper : {160, 161}) g_BattleUnits[keeper].mActive = 0;
    UnitOf(0, 2, 1020, 10);
    UnitOf(1, 0, 1020, 12);
    UnitOf(2, 1, 1020, 14);
    UnitOf(3, 2, 5222, 16);
    UnitOf(4, 3, 1020, 18);
    int16_t list[kBattleUnitCount];
    const int32_t n = gBuildUnitList(list, kBattleUnitCount);
    // Compares the first n entries alone, since the array is not initialised and the rest of it
    // holds no defined values.
    EXPECT_EQ(std::vector<int16_t>(list, list + n), (std::vector<int16_t>{1, 4, 2, 3, 0}));
}

// The battle menu's list entry opens the list afresh: one scrolled, left
// and chosen again starts at its first row.
TEST_F(BattleLists, TheBattleMenuReopensAScrolledListAtItsTop) {
    // These twelve and the party unit that keeps the battle going make 13 entries, more than the 8
    // rows shown, so the list has room to scroll.
    for (int32_t i = 0; i < 12; ++i) UnitOf(i, 0, 1020, 4 + 4 * i);
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    // Goes in through the menu: push its phase, set its row, run a frame, press decide. The last
    // frame lets the unit list run once before the caller presses anything.
    const auto openFromMenu = [&] {
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        g_BattleMenuValues[0] = 2;  // the row of entry 2
        driver.Frame();
        PressOnce(driver, 8);
        ASSERT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_LIST);
        driver.Frame();
    };
    openFromMenu();
    // Ten steps down from the first row go past the 8 shown rows, so the top has to move with
    // them.
    for (int32_t k = 0; k < 10; ++k) PressOnce(driver, 1);
    ASSERT_GT(g_BattleWork.unitListTop, 0) << "scrolled past the first page";
    // The first cancel goes back to the menu that opened the list, the second from the menu to the
    // field. The second opening therefore starts from the same phase as the first.
    PressOnce(driver, 7);
    ASSERT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU);
    PressOnce(driver, 7);
    ASSERT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    openFromMenu();
    // Top and cursor are separate values. With the top alone reset, the first page would show but
    // the selection would still be further down.
    EXPECT_EQ(g_BattleWork.unitListTop, 0);
    EXPECT_EQ(g_BattleWork.unitListCursor, 0);
}

TEST_F(BattleLists, CancelReturnsTheMapCursorToWhereTheListOpened) {
    for (int32_t i = 0; i < 3; ++i) UnitOf(i, 0, 1020, 10 + 4 * i);
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    // None of the three units stands on this cell, so a cursor that comes back to it cannot have
    // stopped at a listed unit by chance.
    fixtures::BattlePhaseDriver::PutCursorOn(30, 30);
    gOpenUnitList();
    gPushBattlePhase(BATTLE_PHASE_UNIT_LIST);
    driver.Frame();
    PressOnce(driver, 1);  // down: the map cursor glides to the second unit
    EXPECT_EQ(g_BattleWork.unitListCursor, 1);
    // A cell is 12 world units wide and its middle lies 6 in: column 14 gives 174. The check reads
    // the glide's destination, so it need not wait for the cursor to arrive.
    EXPECT_FLOAT_EQ(g_Cursor.mDest[0], 14 * 12 + 6);
    // The wheel changes nothing with three units.
    cursortest::TheInput().mouseBits = 0x400000;
    driver.Frame();
    cursortest::TheInput().mouseBits = 0;
    EXPECT_EQ(g_BattleWork.unitListTop, 0);
    PressOnce(driver, 7);
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_TRUE(driver.Played(3));
    // Cell 30 gives 30 * 12 + 6 = 366 on both axes, the place set before the list was opened.
    EXPECT_FLOAT_EQ(g_Cursor.mDest[0], 30 * 12 + 6);
    EXPECT_FLOAT_EQ(g_Cursor.mDest[2], 30 * 12 + 6);
}

// A pointer on a list's scroll bar: a press, or a drag (held and moved),
// picks the first shown entry in proportion to its place along the bar.
struct BarCase {
    const char* what;
    int32_t x, y;
    // As the cases use them, 0x1 is a press in this frame and 0x2 a button held down.
    uint32_t bits;
    // Decides whether a held button counts as a drag; without movement the top stays as it is.
    bool moved;
    int32_t top;  // -1: unchanged
};

// The unit list's bar: x 896 to 916, from y 67 over the list frame's
// height (8 rows: 236); 13 units listed, so the top runs 0 to 5.
TEST_F(BattleLists, TheScrollBarSetsTheTopByThePointersPlaceOnIt) {
    for (int32_t i = 0; i < 12; ++i) UnitOf(i, 0, 1020, 4 + 4 * i);
    int16_t list[kBattleUnitCount];
    ASSERT_EQ(gBuildUnitList(list, kBattleUnitCount), 13) << "the twelve and the party unit that keeps the battle going";
    // The expected tops fit offset * 5 / 236 rounded to the nearest whole number: 118 gives 2.5
    // and so 3, 200 gives 4.24 and so 4, 235 gives 4.98 and so 5. The last two cases lie just past
    // the right and lower edges.
    const BarCase cases[] = {
        {"press at the bar's top", 900, 67, 0x1, false, 0},
        {"press at its bottom", 900, 67 + 235, 0x1, false, 5},
        {"press at its middle", 900, 67 + 118, 0x1, false, 3},
        {"drag near its bottom", 915, 67 + 200, 0x2, true, 4},
        {"held without moving", 900, 67 + 235, 0x2, false, -1},
        {"press beside the bar", 917, 67 + 235, 0x1, false, -1},
        {"press below the frame", 900, 67 + 236, 0x1, false, -1},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
        gOpenUnitList();
        gPushBattlePhase(BATTLE_PHASE_UNIT_LIST);
        // No case expects 1 as its new top, so a bar that reacts shows as a change and one that
        // ignores the pointer leaves the 1 standing.
        g_BattleWork.unitListTop = 1;
        driver.Frame();
        cursortest::TheInput().mouseX = c.x;
        cursortest::TheInput().mouseY = c.y;
        cursortest::TheInput().mouseBits = c.bits;
        cursortest::TheInput().mouseMoved = c.moved;
        driver.Frame();
        // The input is shared by all the cases. A press left in it would act in the next case's
        // first frame, before that case has placed its pointer.
        cursortest::TheInput().mouseBits = 0;
        cursortest::TheInput().mouseMoved = false;
        const int32_t top = c.top < 0 ? 1 : c.top;
        EXPECT_EQ(g_BattleWork.unitListTop, top);
        EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_LIST) << "the bar decides nothing";
        // Entry i stands in column 4 + 4 * i, because units of one side are listed here by index.
        // Top 5 means column 24 and x 294.
        if (c.top >= 0) {
            EXPECT_FLOAT_EQ(g_Cursor.mDest[0], (4 + 4 * top) * 12 + 6) << "the map cursor follows the shown entry";
        }
    }
}

// Fixture for the list of characters waiting at the base. set_base_chrs builds that list from the
// roster, the groups and the filter, so a test that changes one of these calls it again before
// looking at the list.
class BaseList : public BattleLists {
protected:
    void SetUp() override {
        BattleLists::SetUp();
        mSavedRosterCount = g_GameWork.rosterCount;
        mSavedFilter = g_BaseListSquadFilter;
        mSavedDeployable = gGetDeployableCount();
        mSavedStart = g_MapGimmicks.mStart.mPresent;
        // Characters 100 to 102. The last joins no group below, so the page of everyone lists one
        // more than page 1.
        for (int32_t i = 0; i < 3; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.mClear();
            r.inUse = 1;
            r.classId = 1020;
            r.hp = r.stat[0] = 100;
            r.charaNumber = 100 + i;
        }
        g_GameWork.rosterCount = 3;
        // Zero is an empty slot, so this removes whatever earlier tests left in the groups.
        for (int32_t l = 0; l < kMemberIdListCount; ++l) {
            std::fill_n(gGetMemberIdList(l), kMemberIdListSize, uint16_t{0});
        }
        // Only group 1 holds someone: characters 100 and 101.
        gGetMemberIdList(1)[0] = 100;
        gGetMemberIdList(1)[1] = 101;
        g_BaseListSquadFilter = 1;
        g_MapGimmicks.mStart.mPresent = 1;
        // 20 * 12 is the edge of cell 20, where a character sent out must appear.
        g_MapGimmicks.mStart.mX = g_MapGimmicks.mStart.mZ = 20 * 12;
        gSetDeployableCount(2);
        // In state 0 button 8 sends a character out. State 1 chooses the sort key and state 2
        // sorts.
        g_BattleWork.baseListState = 0;
        g_BattleWork.baseListSortKey = 0;
        g_BattleWork.rosterListCursor = g_BattleWork.rosterListTop = 0;
        set_base_chrs();
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        g_GameWork.rosterCount = mSavedRosterCount;
        g_BaseListSquadFilter = mSavedFilter;
        // A start point and a deploy count left behind would change how
        // later battle tests begin and end.
        gSetDeployableCount(mSavedDeployable);
        g_MapGimmicks.mStart.mPresent = mSavedStart;
        // Cleared here and not in the test that sets it, so the flag goes even when that test
        // stops early.
        gClearGameFlag(2512);
        BattleLists::TearDown();
    }
    int16_t mSavedRosterCount = 0;
    uint8_t mSavedFilter = 0;
    int32_t mSavedDeployable = 0;
    decltype(g_MapGimmicks.mStart.mPresent) mSavedStart = 0;
};

TEST_F(BaseList, WithNoDeployLeftEveryRowIsGreyAndDecideRefuses) {
    ASSERT_EQ(g_BattleWork.baseListCount, 2);
    gSetDeployableCount(0);
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_ROSTER_LIST);
    // Drops rows logged earlier, so the count below is that of a single frame.
    g_DrawnRows.clear();
    driver.Frame();
    ASSERT_EQ(g_DrawnRows.size(), 2u);
    // Colour type 4 is the grey of a row that cannot be chosen.
    for (const DrawnRow& row : g_DrawnRows) EXPECT_EQ(row.colourType, 4);
    PressOnce(driver, 8);
    EXPECT_TRUE(driver.Played(4));
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_ROSTER_LIST);
}

TEST_F(BaseList, PagingSkipsEmptyGroupsAndStaysWhenNoOtherPageHoldsAnyone) {
    g_BaseListSquadFilter = kBaseFilterEveryone;
    set_base_chrs();
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_ROSTER_LIST);
    driver.Frame();
    PressOnce(driver, 13);  // page 0 is empty: on to page 1
    EXPECT_EQ(g_BaseListSquadFilter, 1);
    EXPECT_TRUE(driver.Played(9));

    // No group holds anyone: only the page of everyone lists characters.
    for (int32_t l = 0; l < kMemberIdListCount; ++l) gGetMemberIdList(l)[0] = gGetMemberIdList(l)[1] = 0;
    g_BaseListSquadFilter = kBaseFilterEveryone;
    set_base_chrs();
    // The page turn above played sound 9; with it still in the log the checks for silence would
    // fail.
    driver.ClearSounds();
    PressOnce(driver, 13);
    EXPECT_EQ(g_BaseListSquadFilter, kBaseFilterEveryone);
    EXPECT_FALSE(driver.Played(9));
    PressOnce(driver, 10);
    EXPECT_EQ(g_BaseListSquadFilter, kBaseFilterEveryone);
    EXPECT_FALSE(driver.Played(9));

    // An empty roster: every page is empty and the step still ends.
    g_GameWork.rosterCount = 0;
    set_base_chrs();
    // Now even the starting page is empty, so a search that stopped only at a filled page would
    // never return.
    PressOnce(driver, 13);
    EXPECT_EQ(g_BaseListSquadFilter, kBaseFilterEveryone);
}

TEST_F(BaseList, CancelReturnsToThePhaseThatPushedTheList) {
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_ROSTER_LIST);
    driver.Frame();
    PressOnce(driver, 7);
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_TRUE(driver.Played(3));
}

TEST_F(BaseList, SortKey7IsRefusedWhileFlag2512IsSet) {
    gPutGameFlag(2512, 1);
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_ROSTER_LIST);
    g_BattleWork.baseListState = 1;
    g_BattleWork.baseListSortKey = 7;
    driver.ClearSounds();
    PressOnce(driver, 8);
    EXPECT_TRUE(driver.Played(4));
    EXPECT_EQ(g_BattleWork.baseListState, 1);
    // The flag is still set, so this shows that the refusal hangs on key 7 and not on sorting as
    // such.
    g_BattleWork.baseListSortKey = 6;
    PressOnce(driver, 8);
    EXPECT_TRUE(driver.Played(1));
    EXPECT_EQ(g_BattleWork.baseListState, 2);
    driver.Frame();
    EXPECT_EQ(g_BattleWork.baseListState, 1) << "the sort of two entries ends at once";
}

TEST_F(BaseList, DecideSendsTheCharacterOutOntoTheBasePanel) {
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_ROSTER_LIST);
    driver.Frame();
    PressOnce(driver, 8);
    EXPECT_TRUE(driver.Played(1));
    const clsCharacter* u = gGetBattleUnit(g_BattleWork.activeUnit);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->mCellX, 20);
    EXPECT_EQ(u->mCellZ, 20);
    EXPECT_EQ(gGetDeployableCount(), 1);
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND);
    // Depth 1 means that the command phase lies directly on the field: the list has been replaced,
    // not left underneath.
    EXPECT_EQ(fixtures::BattlePhaseDriver::Depth(), 1);
}

// The base list's bar: x 896 to 916, over the six rows of the list window
// inside its end margins (from y 113 + 28 + 6 with the header row, 168
// high); ten waiting characters, so the top runs 0 to 4.
TEST_F(BaseList, TheScrollBarSetsTheTopByThePointersPlaceOnIt) {
    for (int32_t i = 0; i < 10; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.inUse = 1;
        r.classId = 1020;
        r.hp = r.stat[0] = 100;
        r.charaNumber = static_cast<uint16_t>(100 + i);
        gGetMemberIdList(1)[i] = static_cast<uint16_t>(100 + i);
    }
    g_GameWork.rosterCount = 10;
    set_base_chrs();
    ASSERT_EQ(g_BattleWork.baseListCount, 10);
    ASSERT_TRUE(gBaseGroupHasWaiting(1)) << "the header row is shown";
    // 147. The 28 is one row's height (168 / 6) and is there for the header row, which is why the
    // header is asserted first.
    constexpr int32_t kBarY = 113 + 28 + 6;
    // The same rounding as in the unit list, now over 4 steps and 168 pixels: 30 gives 0.71 and so
    // 1, 84 gives 2, 167 gives 3.98 and so 4.
    const BarCase cases[] = {
        {"press at the bar's top", 900, kBarY, 0x1, false, 0},
        {"press at its bottom", 900, kBarY + 167, 0x1, false, 4},
        {"press at its middle", 900, kBarY + 84, 0x1, false, 2},
        {"drag near its top", 915, kBarY + 30, 0x2, true, 1},
        {"held without moving", 900, kBarY + 167, 0x2, false, -1},
        {"press in the top margin", 900, kBarY - 1, 0x1, false, -1},
        {"press beside the bar", 917, kBarY + 84, 0x1, false, -1},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_ROSTER_LIST);
        g_BattleWork.baseListState = 0;
        g_BattleWork.rosterListCursor = 0;
        // No case expects 3 as its new top, so an ignored pointer can be told from one that set
        // it.
        g_BattleWork.rosterListTop = 3;
        cursortest::TheInput().mouseX = c.x;
        cursortest::TheInput().mouseY = c.y;
        cursortest::TheInput().mouseBits = c.bits;
        cursortest::TheInput().mouseMoved = c.moved;
        driver.Frame();
        cursortest::TheInput().mouseBits = 0;
        cursortest::TheInput().mouseMoved = false;
        EXPECT_EQ(g_BattleWork.rosterListTop, c.top < 0 ? 3 : c.top);
        EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_ROSTER_LIST) << "the bar sends nobody out";
        EXPECT_EQ(gGetDeployableCount(), 2);
    }
}

}  // namespace
