/*
 * Exercises the base layout, where committee pieces are placed on a floor of seats and the
 * characters seated under a piece become members of its group. The fixture binds the needed
 * tables, resets the global game state and seats nobody. A test then seats characters, places or
 * removes pieces through the layout and reads back seats, groups and pair lists. Seating comes
 * before placing, because placing is what marks the members; a later change of seat needs a
 * re-marking. Many tests finish with the fixture's invariant check, which returns an empty string
 * when the state is consistent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "tests/fixtures/base_layout_checker.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;
using game_test::BoundTable;

int32_t Cell(int32_t x, int32_t y) { return gPackLayoutCell(x, y); }

// The fixture floor (36 seats on layout cells 2..7 x 2..7) with its three
// committees and groups in the list; nobody seated, nothing placed.
class LayoutFloor : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from a fresh image, as g_GameWork is global and keeps what earlier tests wrote.
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 36;
        for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        gRefreshSeats();
        for (int32_t r = 0; r < kRosterCapacity; ++r) {
            g_GameWork.roster[r].mClear();
            g_GameWork.roster[r].byte4448 = static_cast<uint8_t>(r);
            // Index 0 is a real seat, the one at (2, 2), so an unseated character has to hold -1.
            g_GameWork.roster[r].seatIndex = -1;
            g_GameWork.roster[r].mClearPairList();
        }
        g_GameWork.rosterCount = 0;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        // The order fixes the positions that the tests use: pieces, groups and keys 0, 1 and 2
        // belong to 1, 5 and 28.
        for (uint16_t id : {1, 5, 28}) {
            layout.mAddPiece(id);
            layout.mAddGroup(static_cast<int16_t>(id));
        }
    }
    void TearDown() override {
        // Puts the blank image back so that later tests do not meet this floor.
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }

    // The seat index of layout cell (x, y) of the floor.
    static int32_t SeatOf(int32_t x, int32_t y) { return (y - 2) * 6 + (x - 2); }
    // Roster character r sits on the seat of (x, y).
    static void Seat(int32_t r, int32_t x, int32_t y) {
        // The seat index runs in rows of six, so (3, 4) is 2 x 6 + 1 = 13. Only the seat is noted
        // here; groups learn of it when a piece is placed or the group is re-marked.
        g_GameWork.roster[r].seatIndex = static_cast<int16_t>(SeatOf(x, y));
        // The count covers everyone up to r, so seating 5 alone also counts 0 to 4.
        if (g_GameWork.rosterCount <= r) g_GameWork.rosterCount = static_cast<int16_t>(r + 1);
    }
    static stcBaseLayout& Layout() { return g_GameWork.baseLayout; }
    static uint16_t CoverOf(int32_t x, int32_t y) { return g_GameWork.seats[SeatOf(x, y)].mGetCoveringPiece(); }
    // Gives 0 for an allowed placement and otherwise the reason code, so that a test compares one
    // value.
    static uint32_t Check(uint16_t committee, int32_t x, int32_t y, int32_t rotation) {
        uint32_t code = 0;
        const int32_t ok = gCheckPiecePlacement(&Layout(), committee, Cell(x, y), rotation, &code);
        return ok == 1 ? 0u : code;
    }

    // Must stay ahead of the tables below: they take their rows from it while being built, and
    // they are destroyed before it.
    fixtures::LayoutFloor mFloor = fixtures::MakeLayoutFloor();
    BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, mFloor.seats};
    BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mFloor.committees};
    BoundTable<clsDataBase<stcWorldPowerData>> mPowers{&g_WorldPowerData, mFloor.powers};
    BoundTable<clsAttackMapDataBase> mShapes{&g_AttackMapDataBase, mFloor.shapes};
};

// ------------------------------------------------------------------ model

TEST_F(LayoutFloor, PiecesAndGroupsComeFromTheirRows) {
    const stcBaseLayout& layout = Layout();
    ASSERT_EQ(layout.pieceCount, 3);
    EXPECT_STREQ(layout.pieces[1].name, "Treasury");
    EXPECT_EQ(layout.pieces[1].grantedSkill, 714);
    EXPECT_EQ(layout.pieces[1].placed, 0);
    ASSERT_EQ(layout.groupCount, 3);
    const stcLayoutGroup& l = layout.groups[1];
    EXPECT_STREQ(l.name, "Treasury group");
    EXPECT_EQ(l.capacity, 3);
    EXPECT_EQ(l.cellCount, 3);
    EXPECT_EQ(l.markCount, 3);
    // Cells are offsets from the anchor, so the L is (0, 0), (1, 0), (0, 1).
    EXPECT_EQ(l.cells[2].x, 0);
    EXPECT_EQ(l.cells[2].y, 1);
    EXPECT_EQ(layout.keys[0], 1);
    EXPECT_EQ(layout.keys[2], 28);
    // The keys run beside the pieces and read 0 behind the last one.
    EXPECT_EQ(layout.keys[3], 0);
}

// Adding past the 48 entries of either list changes nothing.
TEST_F(LayoutFloor, TheListsRefuseA49thEntry) {
    stcBaseLayout& layout = Layout();
    for (int32_t i = layout.pieceCount; i < kLayoutPieceCapacity; ++i) layout.mAddPiece(5);
    for (int32_t i = layout.groupCount; i < kLayoutGroupCapacity; ++i) layout.mAddGroup(5);
    ASSERT_EQ(layout.pieceCount, 48);
    ASSERT_EQ(layout.groupCount, 48);
    const uint16_t key48 = layout.keys[48];
    // The whole layout is compared, so a refused add that still wrote somewhere in it would show.
    std::vector<uint8_t> before(sizeof layout);
    std::memcpy(before.data(), &layout, sizeof layout);
    layout.mAddPiece(28);
    layout.mAddGroup(28);
    EXPECT_EQ(layout.pieceCount, 48);
    EXPECT_EQ(layout.groupCount, 48);
    EXPECT_EQ(layout.keys[48], key48);
    EXPECT_EQ(std::memcmp(before.data(), &layout, sizeof layout), 0);
}

TEST_F(LayoutFloor, PieceLevelsFollowTheSeatValues) {
    // Committee 28 at (2, 4) covers seats 13-15; their maps' values add up.
    const struct {
        uint16_t values[3];
        int32_t level;
        int32_t word;
    } cases[] = {{{101, 100, 100}, 0, 101}, {{50, 50, 50}, 2, 103}, {{40, 30, 30}, 3, 104}};
    stcBaseLayout& layout = Layout();
    layout.mPlacePiece(28, Cell(2, 4), 0);
    stcLayoutPiece* piece = layout.mFindPiece(28);
    for (const auto& c : cases) {
        // The sums are 301, 150 and 100, and a smaller one gives a higher level: 0, 2 and 3. The
        // piece stays in place, so mUpdateLevel must read the map values anew each time.
        for (int32_t i = 0; i < 3; ++i) {
            g_GameWork.mapRecords[i].mapId = static_cast<uint16_t>(513 + i);
            g_GameWork.mapRecords[i].value48 = c.values[i];
        }
        piece->mUpdateLevel();
        EXPECT_EQ(piece->level, c.level) << c.values[0] + c.values[1] + c.values[2];
        // The derived values move with the level: level 2 gives the value 103, height -2 and
        // radius 12.
        EXPECT_EQ(piece->mGetLevelValue(), c.word);
        EXPECT_FLOAT_EQ(piece->mGetLevelHeight(), static_cast<float>(-4 + c.level));
        EXPECT_EQ(piece->mGetLevelRadius(), 10 + c.level);
    }
    // A piece without thresholds has no level, and its values read 0.
    stcLayoutPiece* fixed = layout.mFindPiece(1);
    fixed->mUpdateLevel();
    EXPECT_EQ(fixed->level, -1);
    EXPECT_EQ(fixed->mGetLevelValue(), 0);
    EXPECT_EQ(fixed->mGetLevelRadius(), 0);
}

TEST_F(LayoutFloor, MembersKeepTheirPairListsInStep) {
    // Four characters on the square of committee 1 at (2, 2); 1 sits on the
    // group's cell 1 (3, 2).
    Seat(0, 2, 2);
    Seat(1, 3, 2);
    Seat(2, 2, 3);
    Seat(3, 3, 3);
    Layout().mPlacePiece(1, Cell(2, 2), 0);
    stcLayoutGroup* group = Layout().mFindGroup(1);
    ASSERT_EQ(group->memberCount, 4);
    // The leader field holds a roster index, not a place in members.
    EXPECT_EQ(group->leader, 1);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
    // Removing the first of them moves the others up.
    ASSERT_TRUE(gRemoveLayoutGroupMember(group, 0));
    EXPECT_EQ(g_GameWork.roster[0].mFindPairKey(1), -1);
    EXPECT_EQ(group->members[0], 1);
    EXPECT_EQ(group->members[3], kNoLayoutMember);
    // pairValue mirrors the character's place in members: with 0 gone, character 2 moves from
    // place 2 to 1.
    EXPECT_EQ(g_GameWork.roster[2].pairValue[g_GameWork.roster[2].mFindPairKey(1)], 1);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
    // Removing the leader leaves the group without one.
    ASSERT_TRUE(gRemoveLayoutGroupMember(group, 1));
    EXPECT_EQ(group->leader, kNoLayoutMember);
    // pairPartner names the leader, so the remaining members must lose it too.
    EXPECT_EQ(g_GameWork.roster[3].pairPartner[g_GameWork.roster[3].mFindPairKey(1)], kNoLayoutMember);
    EXPECT_FALSE(gRemoveLayoutGroupMember(group, 1)) << "no longer a member";
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
    // A re-marking brings everyone back, 1 leading again.
    gRemarkAllLayoutGroups(&Layout());
    EXPECT_EQ(group->memberCount, 4);
    EXPECT_EQ(group->leader, 1);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

TEST_F(LayoutFloor, AFullGroupRefusesFurtherSeatedCharacters) {
    stcLayoutGroup* group = Layout().mFindGroup(1);
    // Has to be set before the placement, which fills the group at once.
    group->capacity = 2;
    Seat(0, 2, 2);
    Seat(1, 3, 2);
    Seat(2, 2, 3);
    Layout().mPlacePiece(1, Cell(2, 2), 0);
    EXPECT_EQ(group->memberCount, 2);
    EXPECT_EQ(g_GameWork.roster[2].mFindPairKey(1), -1) << "refused: no pair entry";
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

TEST_F(LayoutFloor, LeadersTakeTheBestValuesOfTheirMembers) {
    Seat(0, 2, 2);
    Seat(1, 3, 2);  // the leader
    Seat(2, 2, 3);
    // The best is taken for each stat on its own: 40 from character 0 and 90 from character 2. The
    // result lands in the leader's bonus entry with the same index as its pair key.
    g_GameWork.roster[0].stat[8] = 40;
    g_GameWork.roster[0].stat[9] = 7;
    g_GameWork.roster[2].stat[8] = 25;
    g_GameWork.roster[2].stat[9] = 90;
    g_GameWork.roster[1].stat[8] = 1000;  // the leader's own values do not count
    Layout().mPlacePiece(1, Cell(2, 2), 0);
    gRecalcLayoutBonuses(&Layout());
    const stcCharaRecord& leader = g_GameWork.roster[1];
    const int32_t entry = leader.mFindPairKey(1);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(leader.bonus[entry].values[0], 40);
    EXPECT_EQ(leader.bonus[entry].values[1], 90);
    EXPECT_EQ(leader.bonus[entry].values[2], 0);
}

TEST_F(LayoutFloor, SkillsAndCountsOfTheGroups) {
    Seat(0, 4, 4);
    Seat(1, 5, 4);
    Layout().mPlacePiece(5, Cell(4, 4), 0);
    const stcCharaRecord& member = g_GameWork.roster[0];
    // These queries answer with the skill id itself, or with 0 for no. Character 5 is in no group.
    EXPECT_EQ(Layout().mCharaGetsPieceSkill(&member, 714), 714);
    EXPECT_EQ(Layout().mCharaGetsPieceSkill(&g_GameWork.roster[5], 714), 0);
    EXPECT_EQ(Layout().mGroupPieceGrantsSkill(5, 714), 714);
    EXPECT_EQ(Layout().mAnyGroupGrantsSkill(714), 714);
    EXPECT_EQ(Layout().mFindKeySlotOfSkill(714), &Layout().keys[1]);
    EXPECT_EQ(Layout().mFindKeySlotOfPiece(5), &Layout().keys[1]);
    EXPECT_EQ(gGetLayoutGroupIcon(&Layout().keys[1]), 7);
    EXPECT_STREQ(gFindLayoutGroupOfEntry(&Layout().keys[1]), "Treasury");
    // The leader's own value is not summed for it; its member's sum is 0
    // without the skill.
    EXPECT_EQ(gSumLeaderSkillValue(&Layout(), &g_GameWork.roster[1], 714), 0);
    // The L's three seats no longer count as free, 36 - 3 = 33, but stay usable; the two seated
    // characters make no difference.
    EXPECT_EQ(gCountFreeSeats(), 33);
    EXPECT_EQ(gCountUsableSeats(), 36);
}

TEST_F(LayoutFloor, LayoutFlagsFollowThePlacedCommittees) {
    // The flag is set beforehand so that the test sees the update clear it.
    gSetGameFlag(4150);
    stcBaseLayout& layout = Layout();
    // Writing id and placed directly is enough; no seat has to be covered for the flags.
    layout.pieces[0].id = 15;
    layout.pieces[0].placed = 1;
    layout.pieces[1].id = 25;
    layout.pieces[1].placed = 0;
    gUpdateLayoutFlags();
    EXPECT_EQ(gCheckGameFlag(4150), 0);
    EXPECT_NE(gCheckGameFlag(4160), 0);
    EXPECT_EQ(gCheckGameFlag(4157), 0) << "committee 25 is not placed";
}

TEST_F(LayoutFloor, ANewGameSetsUpTheLayout) {
    gClearGameFlags();
    gInitNewGameBaseLayout(&g_GameWork);
    const stcBaseLayout& layout = Layout();
    // SetUp had already listed three pieces; three and not six means that a new game replaces the
    // list instead of adding to it.
    ASSERT_EQ(layout.pieceCount, 3);
    EXPECT_EQ(layout.pieces[0].id, 1);
    EXPECT_EQ(layout.pieces[1].id, 5);
    EXPECT_EQ(layout.pieces[2].id, 28);
    EXPECT_EQ(layout.groupCount, 3);
    EXPECT_EQ(layout.pieces[0].placed, 1);
    EXPECT_EQ(layout.pieces[0].anchor.x, 6);
    EXPECT_EQ(layout.pieces[0].anchor.y, 6);
    // The square anchored at (6, 6) just reaches the floor's last cell.
    EXPECT_EQ(CoverOf(7, 7), 1);
    // The flag number is 3000 plus the committee id.
    for (int32_t flag : {3001, 3005, 3028}) EXPECT_NE(gCheckGameFlag(flag), 0) << flag;
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

// ------------------------------------------------------------- placement

struct PlacementCase {
    const char* name;
    uint32_t code;
};

class Placement : public LayoutFloor, public ::testing::WithParamInterface<PlacementCase> {};

// Each case sets up the floor for its code; the first failing step or cell
// decides.
TEST_P(Placement, TheFirstFailingCellDecides) {
    const PlacementCase& c = GetParam();
    stcBaseLayout& layout = Layout();
    uint32_t got = 0;
    switch (c.code) {
    case kPlaceSeatNotUsable:
        g_GameWork.seats[SeatOf(3, 2)].flag95 = 0;  // the L's second cell
        got = Check(5, 2, 2, 0);
        break;
    case kPlaceNoSeat:
        // The bar turned twice from (5, 2): (5, 2), (4, 2), (3, 2); (4, 2)
        // has no seat, (3, 2) lies under the fixed committee 1.
        layout.mPlacePiece(1, Cell(2, 2), 0);
        // Moving the seat's own x to 100 takes it away from the cell while the number of seats
        // stays the same.
        g_GameWork.seats[SeatOf(4, 2)].x = 100;
        got = Check(28, 5, 2, 2);
        break;
    case kPlaceFixedPiece:
        layout.mPlacePiece(1, Cell(2, 2), 0);
        // The target cells are free, so the refusal comes from the piece being fixed once it is
        // placed.
        got = Check(1, 5, 5, 0);
        break;
    case kPlaceSameAnchor:
        layout.mPlacePiece(5, Cell(4, 4), 0);
        // Only the rotation differs, so the equal anchor is enough for a refusal.
        got = Check(5, 4, 4, 1);
        break;
    case kPlaceOverFixedPiece:
        layout.mPlacePiece(1, Cell(2, 2), 0);
        got = Check(5, 3, 3, 0);
        break;
    case kPlaceTooFewSeats:
        // 36 free seats less 29 roster places and the 5 reserved ones: two
        // for a piece that needs three.
        g_GameWork.rosterCount = 29;
        // Nobody is seated in this case; the roster count alone takes up the seats.
        got = Check(5, 4, 4, 0);
        break;
    default: break;
    }
    EXPECT_EQ(got, c.code);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

const PlacementCase kPlacementCases[] = {
    {"SeatNotUsable", kPlaceSeatNotUsable}, {"NoSeat", kPlaceNoSeat},
    {"FixedPiece", kPlaceFixedPiece},       {"SameAnchorOtherRotation", kPlaceSameAnchor},
    {"OverAFixedPiece", kPlaceOverFixedPiece}, {"TooFewSeats", kPlaceTooFewSeats},
};
INSTANTIATE_TEST_SUITE_P(Codes, Placement, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutFloor, APlacedPieceMovesOneCell) {
    stcBaseLayout& layout = Layout();
    layout.mPlacePiece(5, Cell(4, 4), 0);  // (4, 4), (5, 4), (4, 5)
    uint32_t code = 0;
    // (5, 4) is still covered by the piece itself, which must not block its own move.
    ASSERT_EQ(gCheckPiecePlacement(&layout, 5, Cell(5, 4), 0, &code), 1) << std::hex << code;
    EXPECT_EQ(code, 0u) << "the code is left as it was";
    layout.mPlacePiece(5, Cell(5, 4), 0);  // (5, 4), (6, 4), (5, 5)
    EXPECT_EQ(CoverOf(4, 4), 0);
    EXPECT_EQ(CoverOf(4, 5), 0);
    for (auto [x, y] : {std::pair{5, 4}, {6, 4}, {5, 5}}) EXPECT_EQ(CoverOf(x, y), 5) << x << "," << y;
    EXPECT_EQ(layout.mFindPieceAtCell(6, 4), layout.mFindPiece(5));
    EXPECT_EQ(layout.mFindPieceAtCell(4, 4), nullptr);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

TEST_F(LayoutFloor, AnOverlappedPieceIsTakenOffWhole) {
    stcBaseLayout& layout = Layout();
    Seat(0, 2, 6);
    Seat(1, 3, 6);
    layout.mPlacePiece(28, Cell(2, 6), 0);  // (2, 6), (3, 6), (4, 6)
    ASSERT_EQ(layout.mFindGroup(28)->memberCount, 2);
    // The pieces share only (4, 6), yet the bar gives up all three cells, its group and its
    // members.
    layout.mPlacePiece(5, Cell(4, 5), 0);  // (4, 5), (5, 5), (4, 6)
    EXPECT_EQ(layout.mFindPiece(28)->placed, 0);
    EXPECT_EQ(layout.mFindPiece(28)->level, -1);
    EXPECT_EQ(CoverOf(2, 6), 0);
    EXPECT_EQ(CoverOf(3, 6), 0);
    EXPECT_EQ(CoverOf(4, 6), 5);
    const stcLayoutGroup* group = layout.mFindGroup(28);
    EXPECT_EQ(group->inUse, 0);
    EXPECT_EQ(group->memberCount, 0);
    EXPECT_EQ(g_GameWork.roster[0].mFindPairKey(28), -1);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
    // Taking off a piece that is not placed changes no seat.
    std::vector<uint8_t> before(sizeof(stcPlacedSeat) * 36);
    std::memcpy(before.data(), g_GameWork.seats, before.size());
    layout.mRemovePiece(28);
    EXPECT_EQ(std::memcmp(before.data(), g_GameWork.seats, before.size()), 0);
}

TEST_F(LayoutFloor, AGroupWithoutASeatAtItsFirstCellStaysOutOfUse) {
    stcBaseLayout& layout = Layout();
    Seat(0, 3, 7);
    g_GameWork.seats[SeatOf(2, 7)].x = 100;  // no seat under the first cell
    // The character at (3, 7) sits under the bar's second cell and still does not become a member.
    layout.mPlacePiece(28, Cell(2, 7), 0);
    EXPECT_EQ(layout.mFindPiece(28)->placed, 1);
    EXPECT_EQ(layout.mFindGroup(28)->inUse, 0);
    EXPECT_EQ(layout.mFindGroup(28)->memberCount, 0);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

// A scripted sequence of placements, moves, turns, take-offs and seat
// changes: the invariants hold after every step.
TEST_F(LayoutFloor, TheInvariantsHoldThroughAScriptedSequence) {
    stcBaseLayout& layout = Layout();
    // Six characters go to row 2 and six to row 4; character 7, for example, gets (3, 4).
    for (int32_t r = 0; r < 12; ++r) Seat(r, 2 + r % 6, 2 + r / 6 * 2);
    const struct Step {
        const char* name;
        int32_t op;  // 0 place, 1 take off, 2 re-mark all, 3 move a character, 4 bonuses
        uint16_t committee;
        int32_t x, y, rotation;
    } steps[] = {
        {"place the square", 0, 1, 2, 2, 0},     {"place the L", 0, 5, 5, 4, 0},
        {"place the bar", 0, 28, 2, 6, 0},       {"move the L", 0, 5, 5, 5, 0},
        {"turn the bar", 0, 28, 4, 6, 1},        {"a character moves", 3, 0, 3, 5, 0},
        {"re-mark", 2, 0, 0, 0, 0},              {"bonuses", 4, 0, 0, 0, 0},
        {"bar over the L", 0, 28, 4, 5, 0},      {"take off the square", 1, 1, 0, 0, 0},
        {"place the L again", 0, 5, 2, 2, 3},    {"take off the bar", 1, 28, 0, 0, 0},
    };
    // Each step starts from the floor that the last one left, so the order matters: the L goes to
    // (2, 2) after the square there has been taken off.
    for (const Step& s : steps) {
        switch (s.op) {
        case 0: layout.mPlacePiece(s.committee, Cell(s.x, s.y), s.rotation); break;
        case 1: layout.mRemovePiece(s.committee); break;
        case 2: gRemarkAllLayoutGroups(&layout); break;
        case 3:
            Seat(0, s.x, s.y);
            // Both ends of the move need marking, the new seat to gain the character and the old
            // one to lose it; (2, 2) is where character 0 started.
            gRemarkGroupsAtSeat(&g_GameWork.seats[SeatOf(s.x, s.y)]);
            gRemarkGroupsAtSeat(&g_GameWork.seats[SeatOf(2, 2)]);
            break;
        case 4: gRecalcLayoutBonuses(&layout); break;
        default: break;
        }
        ASSERT_EQ(fixtures::CheckLayoutInvariants(), "") << s.name;
    }
}

// ------------------------------------------------------------ load check

TEST_F(LayoutFloor, TheLoadCheckHoldsTheLayout) {
    stcImageRepairs sound;
    gCheckGameWork(&g_GameWork, &sound);
    // The undamaged state must need no repair, or the count of 13 below would not belong to the
    // damage alone.
    ASSERT_EQ(sound.mCount, 0);
    stcBaseLayout& layout = Layout();
    // The repair depends on the field: counts go to the nearest limit, such as 90 to 48 and -3 to
    // 0, while rotations and coordinates go to 0 and roster indices to no member.
    layout.pieceCount = 90;
    layout.groupCount = -3;
    layout.pieces[0].rotation = 7;
    layout.pieces[1].anchor.x = 40;
    layout.pieces[2].anchor.y = -1;
    stcLayoutGroup& group = layout.groups[0];
    group.rotation = 4;
    group.anchor.x = 32;
    group.capacity = 20;
    group.memberCount = 18;
    group.members[0] = 70;
    group.members[1] = 63;
    group.leader = 64;
    layout.groups[1].capacity = 2;
    // The limit here is the group's own capacity, so 5 becomes 2 although the first group may hold
    // 15.
    layout.groups[1].memberCount = 5;
    layout.groups[1].cellCount = 30;
    stcImageRepairs repairs;
    gCheckGameWork(&g_GameWork, &repairs);
    EXPECT_EQ(layout.pieceCount, 48);
    EXPECT_EQ(layout.groupCount, 0);
    EXPECT_EQ(layout.pieces[0].rotation, 0);
    EXPECT_EQ(layout.pieces[1].anchor.x, 0);
    EXPECT_EQ(layout.pieces[2].anchor.y, 0);
    // The groups are repaired although groupCount has become 0, so the check does not stop at the
    // listed ones.
    EXPECT_EQ(group.rotation, 0);
    EXPECT_EQ(group.anchor.x, 0);
    EXPECT_EQ(group.capacity, 15);
    EXPECT_EQ(group.memberCount, 15);
    EXPECT_EQ(group.members[0], kNoLayoutMember);
    // 63 is still accepted as a roster index; 64, tried for the leader, is already out.
    EXPECT_EQ(group.members[1], 63);
    EXPECT_EQ(group.leader, kNoLayoutMember);
    EXPECT_EQ(layout.groups[1].memberCount, 2);
    EXPECT_EQ(layout.groups[1].cellCount, 16);
    // Fifteen fields were written above; the member 63 and the capacity of 2 are valid, which
    // leaves 13.
    EXPECT_EQ(repairs.mCount, 13);
}

}  // namespace
