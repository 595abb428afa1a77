// Seat and piece editing over the layout fixture's floor (36 seats on
// layout cells 2..7 x 2..7, committees 1 (fixed square), 5 (movable L) and
// 28 (movable bar)): exchanges of seats with and without pieces and
// characters, the refused exchanges, the second base's seat addressing, the
// pick rule, turning and taking off pieces; the layout's invariants are
// checked after every edit.

#include "game/rt560e/screens/basefield/seat_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_field_objects.h"
#include "tests/fixtures/base_layout_checker.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;
using game_test::BoundTable;

std::vector<int32_t> g_SeatEditSounds;
void RecordSeatEditSound(int32_t number) { g_SeatEditSounds.push_back(number); }

class SeatEdit : public ::testing::Test {
protected:
    void SetUp() override {
        chranmtest::Install();
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        UseFloor(0);
        for (int32_t r = 0; r < kRosterCapacity; ++r) {
            g_GameWork.roster[r].mClear();
            g_GameWork.roster[r].byte4448 = static_cast<uint8_t>(r);
            g_GameWork.roster[r].seatIndex = -1;
            g_GameWork.roster[r].charaNumber = 1000 + r;
            g_GameWork.roster[r].mClearPairList();
        }
        g_GameWork.rosterCount = 0;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        for (uint16_t id : {1, 5, 28}) {
            layout.mAddPiece(id);
            layout.mAddGroup(static_cast<int16_t>(id));
        }
        gSetupBaseFieldObjects(&g_BaseFieldObjects);
        g_SeatEditSounds.clear();
        gSetSePlayedHook(RecordSeatEditSound);
        g_SelectedSeatCount = 0;
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        gClearBaseFieldObjects(&g_BaseFieldObjects);
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        chranmtest::Uninstall();
    }

    // The fixture's seats as the floor whose first seat is `first`.
    static void UseFloor(int32_t first) {
        g_GameWork.floorFirstSeat = static_cast<int16_t>(first);
        g_GameWork.floorSeatCount = 36;
        for (uint32_t i = 0; i < 36; ++i) {
            gInitPlacedSeat(&g_GameWork.seats[first + i], g_SeatDat.mRows[i].mBytes);
            g_GameWork.seats[first + i].mReset();
        }
    }
    // The absolute seat index of layout cell (x, y) on the current floor.
    static int32_t SeatOf(int32_t x, int32_t y) { return g_GameWork.floorFirstSeat + (y - 2) * 6 + (x - 2); }
    // Roster character r sits on the seat of (x, y).
    static void Seat(int32_t r, int32_t x, int32_t y) {
        const int32_t seat = SeatOf(x, y);
        g_GameWork.roster[r].seatIndex = static_cast<int16_t>(seat - g_GameWork.floorFirstSeat);
        g_GameWork.seats[seat].taken = 1;
        if (g_GameWork.rosterCount <= r) g_GameWork.rosterCount = static_cast<int16_t>(r + 1);
    }
    static int32_t SeatIndexOf(int32_t r) { return g_GameWork.roster[r].mGetSeatIndex(); }
    static stcLayoutPiece* Piece(uint16_t id) { return g_GameWork.baseLayout.mFindPiece(id); }
    static void Place(uint16_t id, int32_t x, int32_t y, int32_t rotation = 0) {
        g_GameWork.baseLayout.mPlacePiece(id, gPackLayoutCell(x, y), rotation);
        gRemarkAllLayoutGroups(&g_GameWork.baseLayout);
    }
    bool Heard(int32_t number) const {
        for (int32_t n : g_SeatEditSounds) {
            if (n == number) return true;
        }
        return false;
    }

    fixtures::LayoutFloor mFloor = fixtures::MakeLayoutFloor();
    BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, mFloor.seats};
    BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mFloor.committees};
    BoundTable<clsDataBase<stcWorldPowerData>> mPowers{&g_WorldPowerData, mFloor.powers};
    BoundTable<clsAttackMapDataBase> mShapes{&g_AttackMapDataBase, mFloor.shapes};
    stcBaseField mField;
};

// A seat with the bar and a character, exchanged with an empty seat: the
// piece and the character both go there.
TEST_F(SeatEdit, ASeatWithPieceAndCharacterSwapsWithAnEmptySeat) {
    Place(28, 2, 2);  // covers (2, 2), (3, 2), (4, 2)
    Seat(0, 2, 2);
    ASSERT_EQ(fixtures::CheckLayoutInvariants(), "");
    const stcSeatExchange done = gExchangeSeats(&mField, SeatOf(2, 2), SeatOf(2, 5));
    EXPECT_EQ(done.pieces, 1);
    EXPECT_EQ(done.charactersMoved, 1);
    EXPECT_FALSE(done.refused);
    EXPECT_TRUE(Heard(108));
    EXPECT_TRUE(Heard(53));
    EXPECT_FALSE(Heard(4));
    EXPECT_EQ(Piece(28)->anchor.x, 2);
    EXPECT_EQ(Piece(28)->anchor.y, 5);
    EXPECT_EQ(SeatIndexOf(0), SeatOf(2, 5));
    EXPECT_EQ(g_GameWork.seats[SeatOf(2, 5)].taken, 1);
    EXPECT_EQ(g_GameWork.seats[SeatOf(2, 2)].taken, 0);
    EXPECT_EQ(g_GameWork.seats[SeatOf(2, 2)].mGetCoveringPiece(), 0);
    EXPECT_EQ(g_GameWork.seats[SeatOf(4, 5)].mGetCoveringPiece(), 28);
    // The character now stands in the bar's group.
    EXPECT_GE(g_GameWork.roster[0].mFindPairKey(28), 0);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

TEST_F(SeatEdit, TwoEmptySeatsMoveNothing) {
    const stcSeatExchange done = gExchangeSeats(&mField, SeatOf(3, 3), SeatOf(5, 5));
    EXPECT_EQ(done.pieces, 0);
    EXPECT_EQ(done.charactersMoved, 0);
    EXPECT_EQ(g_SeatEditSounds, std::vector<int32_t>{4});
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

TEST_F(SeatEdit, TwoCharactersChangeSeats) {
    Seat(0, 3, 3);
    Seat(1, 6, 6);
    const stcSeatExchange done = gExchangeSeats(&mField, SeatOf(3, 3), SeatOf(6, 6));
    EXPECT_EQ(done.charactersMoved, 2);
    EXPECT_EQ(SeatIndexOf(0), SeatOf(6, 6));
    EXPECT_EQ(SeatIndexOf(1), SeatOf(3, 3));
    EXPECT_EQ(g_GameWork.seats[SeatOf(3, 3)].taken, 1);
    EXPECT_EQ(g_GameWork.seats[SeatOf(6, 6)].taken, 1);
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

// On the second base (its first seat 36) the seat records are the floor's
// first seat plus the link word: only the two seats' bytes change, and the
// first floor's records stay as they were.
TEST_F(SeatEdit, OnTheSecondBaseOnlyTheTwoSeatsChange) {
    for (int32_t s = 0; s < 36; ++s) g_GameWork.seats[s].taken = static_cast<uint8_t>(s % 2);
    UseFloor(36);
    Seat(0, 3, 3);
    std::vector<stcPlacedSeat> before(g_GameWork.seats, g_GameWork.seats + kSeatCount);
    const int32_t a = SeatOf(3, 3), b = SeatOf(5, 4);
    const stcSeatExchange done = gExchangeSeats(&mField, a, b);
    EXPECT_EQ(done.charactersMoved, 1);
    EXPECT_EQ(g_GameWork.roster[0].seatIndex, b - 36);
    EXPECT_EQ(SeatIndexOf(0), b);
    EXPECT_EQ(g_GameWork.seats[a].taken, 0);
    EXPECT_EQ(g_GameWork.seats[b].taken, 1);
    for (int32_t s = 0; s < kSeatCount; ++s) {
        if (s == a || s == b) continue;
        // The rating bytes are the seat ratings' own; the rest must not move.
        EXPECT_EQ(std::memcmp(&g_GameWork.seats[s], &before[s], offsetof(stcPlacedSeat, bytes97)), 0) << "seat " << s;
    }
    // And back: the vacated seat's byte is cleared, not the one 36 below.
    gExchangeSeats(&mField, b, a);
    EXPECT_EQ(g_GameWork.seats[a].taken, 1);
    EXPECT_EQ(g_GameWork.seats[b].taken, 0);
    EXPECT_EQ(g_GameWork.seats[b - 36].taken, before[b - 36].taken);
    EXPECT_EQ(g_GameWork.seats[a - 36].taken, before[a - 36].taken);
}

// The bar stands on (5..7, 2); its character on (7, 2) cannot go back: the
// bar, anchored at (7, 2), would leave the floor. The bar has moved all the
// same, to (2..4, 4), where it took off committee 27 standing upright on
// (4, 4..6). The layout follows: flag 4156 (committee 27 placed) is
// cleared, the invariants and the bonuses are up to date, and the pick
// stays.
TEST_F(SeatEdit, ARefusedCharacterExchangeKeepsTheLayoutConsistent) {
    fixtures::CommitteeFields fixed{.id = 1, .name = "Council", .shape = 1, .movable = 0, .groupKey = 1};
    fixtures::CommitteeFields l{.id = 5, .name = "Treasury", .shape = 2, .groupKey = 5};
    fixtures::CommitteeFields bar{.id = 28, .name = "Watch", .shape = 3, .groupKey = 28};
    fixtures::CommitteeFields cells{.id = 27, .name = "Cells", .shape = 3};
    g_CommitteeDat.mClear();
    BoundTable<clsDataBase<stcCommitteeDat>> rooms{
        &g_CommitteeDat,
        fixtures::MakePlainMember({fixtures::LayoutCommitteeRow(fixed), fixtures::LayoutCommitteeRow(l),
                                   fixtures::LayoutCommitteeRow(bar), fixtures::LayoutCommitteeRow(cells)})};
    g_GameWork.baseLayout.mAddPiece(27);
    Place(28, 5, 2);
    Place(27, 4, 6, 1);  // (4, 6), (4, 5), (4, 4)
    Seat(0, 7, 2);
    Seat(1, 3, 4);  // leads the bar's group once it lands on (2, 4)
    gUpdateLayoutFlags();
    ASSERT_NE(gCheckGameFlag(4156), 0);
    ASSERT_EQ(fixtures::CheckLayoutInvariants(), "");
    const int32_t a = SeatOf(7, 2), b = SeatOf(2, 4);
    EXPECT_TRUE(gCanPickSeat(&mField, a, -1));
    const stcSeatExchange done = gExchangeSeats(&mField, a, b);
    EXPECT_EQ(done.pieces, 1);
    EXPECT_TRUE(done.refused);
    EXPECT_EQ(done.charactersMoved, 0);
    EXPECT_TRUE(Heard(108));
    EXPECT_TRUE(Heard(4));
    EXPECT_EQ(Piece(28)->anchor.x, 2);
    EXPECT_EQ(Piece(27)->placed, 0);
    EXPECT_EQ(SeatIndexOf(0), a);
    EXPECT_EQ(gCheckGameFlag(4156), 0) << "the layout flags follow the pieces";
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
    // The bonuses are those the layout gives now.
    // A byte copy: a record's copy constructor need not carry its padding
    // and the unused tail of its texts, which the comparison covers.
    const auto* rosterBytes = reinterpret_cast<const uint8_t*>(g_GameWork.roster);
    const std::vector<uint8_t> now(rosterBytes, rosterBytes + 2 * sizeof(stcCharaRecord));
    gRecalcLayoutBonuses(&g_GameWork.baseLayout);
    for (int32_t r = 0; r < 2; ++r) {
        EXPECT_EQ(std::memcmp(now.data() + r * sizeof(stcCharaRecord), &g_GameWork.roster[r], sizeof(stcCharaRecord)), 0)
            << "character " << r;
    }
}

TEST_F(SeatEdit, APieceThatDoesNotFitLetsTheCharactersExchangeAlone) {
    Place(28, 5, 2);
    Seat(0, 5, 2);
    // At (6, 6) the bar would need (8, 6): no seat there.
    const stcSeatExchange done = gExchangeSeats(&mField, SeatOf(5, 2), SeatOf(6, 6));
    EXPECT_EQ(done.pieces, 255);
    EXPECT_EQ(Piece(28)->anchor.x, 5);
    // The character's own pick rule asks whether the piece at b may come to
    // a: there is none at b, so it moves.
    EXPECT_EQ(done.charactersMoved, 1);
    EXPECT_EQ(SeatIndexOf(0), SeatOf(6, 6));
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
}

TEST_F(SeatEdit, PickRule) {
    Place(1, 2, 2);
    Place(28, 5, 5);
    const struct {
        int32_t x, y, other;
        bool pick;
    } cases[] = {
        {6, 3, -1, true},    // no piece
        {2, 2, -1, false},   // the fixed square
        {5, 5, -1, true},    // the bar, removable where it stands
        {6, 5, -1, true},    // another cell of the bar
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gCanPickSeat(&mField, SeatOf(c.x, c.y), c.other), c.pick) << c.x << "," << c.y;
    }
    // With another seat: the bar must fit there.
    EXPECT_TRUE(gCanPickSeat(&mField, SeatOf(5, 5), SeatOf(2, 6)));
    EXPECT_FALSE(gCanPickSeat(&mField, SeatOf(5, 5), SeatOf(7, 6)));
    // A seat that is not usable is never picked.
    g_GameWork.seats[SeatOf(6, 3)].flag95 = 0;
    EXPECT_FALSE(gCanPickSeat(&mField, SeatOf(6, 3), -1));
    EXPECT_FALSE(gCanPickSeat(&mField, -1, -1));
}

TEST_F(SeatEdit, MovingACharacterRecordsTheSeatAndClearsItsStay) {
    Seat(0, 3, 3);
    g_GameWork.roster[0].battleCount = 17;
    gMoveRecordToSeat(&g_GameWork.roster[0], nullptr, SeatOf(4, 4));
    EXPECT_EQ(SeatIndexOf(0), SeatOf(4, 4));
    EXPECT_EQ(g_GameWork.roster[0].battleCount, 0);
    EXPECT_EQ(g_GameWork.seats[SeatOf(4, 4)].taken, 1);
}

}  // namespace
