/*
 * Builds a saved game image in memory, loads it into the global g_GameWork and checks what the
 * base layout code answers about seats, groups, pieces and members. A piece leads to a group
 * through the committee table, a group's turned cells lead to seats, and a seat's type leads to a
 * map id through the seat table. The image and both tables must therefore agree before a query can
 * succeed. The tables and g_GameWork are global, so the fixture binds the tables before each test
 * and resets all three afterwards.
 */
#include "game/rt560e/rules/game/base_layout.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::RowBytes;
using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

constexpr uint16_t kPiece = 30;
constexpr uint16_t kGroup = 7;

// Has to stay void, because ASSERT_TRUE leaves the enclosing function with a plain return.
void Load(const SavedRecordBytes& image) {
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
}

class BaseLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // seat.dat: type 1 on map 501, type 2 on no map, type 3 on map 503.
        std::vector<RowBytes> rows;
        for (uint16_t type : {1, 2, 3}) {
            rows.emplace_back(122);
            // In these 122-byte rows the seat type stands at byte 0 and the map id at byte 116; a
            // map id of 0 means no map.
            rows.back().u16(0, type).u16(116, type == 2 ? 0 : static_cast<uint16_t>(500 + type));
        }
        seatRows = fixtures::MakePlainMember(rows);
        g_SeatDat.mCount = 3;
        // The rows begin 4 bytes into the member, and the table points straight into seatRows
        // instead of holding a copy.
        g_SeatDat.mRows = reinterpret_cast<stcSeatDat*>(seatRows.data() + 4);
        game_test::BindCommitteeGroups({{kPiece, kGroup}});
    }
    void TearDown() override {
        g_SeatDat.mClear();
        game_test::BindCommitteeGroups({});
        // Loading an image with no field set takes the seats, group and piece of Base out of
        // g_GameWork before the next test.
        Load(SavedRecordBytes(SavedRecord::kGameWork));
    }

    // Seats on layout cells (4, 5), (5, 5) and (4, 6) (stored positions are
    // map cells, halved toward zero); a group of four cells at anchor (4, 5)
    // turned once, whose fourth cell (6, 6) has no seat; the piece hosting
    // it.
    static SavedRecordBytes Base() {
        SavedRecordBytes image(SavedRecord::kGameWork);
        // Columns are seat type, x and z. The odd values exercise the halving: 11 becomes cell 5,
        // 9 becomes 4 and 13 becomes 6.
        const int32_t seats[3][3] = {{1, 8, 10}, {2, 11, 10}, {3, 9, 13}};
        for (size_t i = 0; i < 3; ++i) {
            SavedRecordBytes seat(SavedRecord::kSeat);
            seat.set("seatType", seats[i][0]).set("x", seats[i][1]).set("z", seats[i][2]);
            image.place("seats", i, seat);
        }
        image.set("floorFirstSeat", 0).set("floorSeatCount", 3);
        SavedRecordBytes group(SavedRecord::kLayoutGroup);
        group.set("id", kGroup).set("inUse", 1).set("x", 4).set("y", 5).set("rotation", 1).set("cellCount", 4);
        // Offsets before turning. One turn makes (x, y) into (y, -x), so {-1, 0} becomes (0, 1)
        // and lands on (4, 6), while {-1, 2} becomes (2, 1) and lands on (6, 6).
        const int32_t cells[4][2] = {{0, 0}, {0, 1}, {-1, 0}, {-1, 2}};
        // The saved field is one flat run of numbers: cell i keeps x at index 2i and y at 2i + 1.
        for (size_t i = 0; i < 4; ++i) group.set("cells", cells[i][0], 2 * i).set("cells", cells[i][1], 2 * i + 1);
        group.set("capacity", 4).set("memberCount", 2).set("members", 4, 0).set("members", 9, 1).set("leader", 9);
        // 255 marks a free member slot; only the first two of the fifteen are taken, by 4 and 9.
        for (size_t i = 2; i < 15; ++i) group.set("members", 255, i);
        // A different group takes index 0 and its key takes slot 0, so a lookup that merely
        // returned the first entry would fail the tests.
        SavedRecordBytes other(SavedRecord::kLayoutGroup);
        other.set("id", 3);
        image.place("layoutGroups", 0, other).place("layoutGroups", 1, group).set("layoutGroupCount", 2);
        image.set("layoutKeys", 3, 0).set("layoutKeys", kGroup, 1);
        SavedRecordBytes piece(SavedRecord::kLayoutPiece);
        piece.set("id", kPiece).set("placed", 1).set("grantedSkill", 714);
        image.place("layoutPieces", 0, piece).set("layoutPieceCount", 1);
        return image;
    }

    // Backing bytes for g_SeatDat.mRows; they must stay in place until TearDown clears the table.
    std::vector<uint8_t> seatRows;
};

// seatIndex counts from the floor's first seat, while expected is the index among all seats, or -1
// for none.
struct SeatIndexCase {
    const char* name;
    int32_t firstSeat;
    int32_t seatIndex;
    int32_t expected;
};

class SeatIndex : public BaseLayout, public ::testing::WithParamInterface<SeatIndexCase> {};

TEST_P(SeatIndex, CountsFromTheFloorsFirstSeat) {
    const SeatIndexCase& c = GetParam();
    g_GameWork.floorFirstSeat = static_cast<int16_t>(c.firstSeat);
    g_GameWork.roster[0].seatIndex = static_cast<int16_t>(c.seatIndex);
    EXPECT_EQ(g_GameWork.roster[0].mGetSeatIndex(), c.expected);
}

// A seat index of -1 must be caught before the addition, since 76 - 1 = 75 would name a real seat.
// The sum is bounded too: 0 + 255 is still accepted, but 200 + 60 = 260 gives -1.
const SeatIndexCase kSeatIndexCases[] = {
    {"FirstSeatOfTheFloor", 76, 0, 76},
    {"InsideTheFloor", 10, 5, 15},
    {"LastOfTheSeats", 0, 255, 255},
    {"NoSeatIsNotTheSeatBeforeTheFloor", 76, -1, -1},
    {"PastTheSeats", 200, 60, -1},
};
INSTANTIATE_TEST_SUITE_P(Seats, SeatIndex, ::testing::ValuesIn(kSeatIndexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseLayout, TheCharacterOnASeatIsFoundThroughItsFloor) {
    SavedRecordBytes image = Base();
    SavedRecordBytes chara(SavedRecord::kChara);
    chara.set("seatIndex", 1);
    // The floor now starts at seat 1, so the character's seat index 1 means seat 1 + 1 = 2, which
    // is of type 3. Seat 1, of type 2, stays empty.
    image.place("roster", 0, chara).set("rosterCount", 1).set("floorFirstSeat", 1).set("floorSeatCount", 2);
    Load(image);
    EXPECT_EQ(g_GameWork.mFindCharacterOnSeat(2), &g_GameWork.roster[0]);
    EXPECT_EQ(g_GameWork.mFindCharacterOnSeat(1), nullptr);
    EXPECT_EQ(g_GameWork.mFindCharacterOnSeatType(3), &g_GameWork.roster[0]);
    EXPECT_EQ(g_GameWork.mFindCharacterOnSeatType(2), nullptr);
}

struct GridCase {
    const char* name;
    int32_t rotation;
    int32_t x;
    int32_t y;
};

class GridCell : public BaseLayout, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridCell, TurnsTheOffsetAndMovesItToTheAnchor) {
    const GridCase& c = GetParam();
    stcLayoutGroup group{};
    group.anchor = {10, 10};
    group.rotation = static_cast<uint8_t>(c.rotation);
    group.cells[0] = {1, 2};
    group.cellCount = 1;
    group.inUse = 1;
    const stcLayoutCell cell = group.mGetGridCell(0);
    EXPECT_EQ(cell.x, c.x);
    EXPECT_EQ(cell.y, c.y);
    EXPECT_TRUE(group.mContainsCell(c.x, c.y));
    // The cell and anchor stay as they were, so only the cleared flag can make the group stop
    // containing the cell.
    group.inUse = 0;
    EXPECT_FALSE(group.mContainsCell(c.x, c.y));
}

// From anchor (10, 10) the offset (1, 2) turns to (2, -1), (-1, -2) and (-2, 1), giving (12, 9),
// (9, 8) and (8, 11). A rotation outside 1 to 3 leaves the offset as it is.
const GridCase kGridCases[] = {
    {"Unturned", 0, 11, 12},     {"OnceTurned", 1, 12, 9},   {"TwiceTurned", 2, 9, 8},
    {"ThriceTurned", 3, 8, 11}, {"OtherRotationUnturned", 7, 11, 12},
};
INSTANTIATE_TEST_SUITE_P(Rotations, GridCell, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PieceSeatCase {
    const char* name;
    uint16_t piece;
    int32_t max;
    std::vector<uint16_t> expected;
};

class PieceSeats : public BaseLayout, public ::testing::WithParamInterface<PieceSeatCase> {};

TEST_P(PieceSeats, ListTheMapsOfTheSeatsUnderTheGroup) {
    const PieceSeatCase& c = GetParam();
    Load(Base());
    // Filled with a marker no expected id uses, so an entry the call left alone can be told from
    // one it wrote.
    std::vector<uint16_t> out(8, 0xEEEE);
    const int32_t count = gListPieceSeatMapIds(c.piece, out.data(), c.max);
    ASSERT_EQ(count, static_cast<int32_t>(c.expected.size()));
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(out[i], c.expected[i]) << i;
    EXPECT_EQ(out[count], 0xEEEE);  // nothing written past the ids
}

// Piece 30 leads to group 7, whose cells hold seats of type 1, 2 and 3 and then none. Type 2 has
// map 0 and is skipped, leaving 501 and 503; a maximum of 1 stops after 501.
const PieceSeatCase kPieceSeatCases[] = {
    {"SeatsWithAMapInCellOrder", kPiece, 8, {501, 503}},
    {"HeldToTheMaximum", kPiece, 1, {501}},
    {"NoRoom", kPiece, 0, {}},
    {"PieceNotOwned", 31, 8, {}},
};
INSTANTIATE_TEST_SUITE_P(Pieces, PieceSeats, ::testing::ValuesIn(kPieceSeatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseLayout, WithoutACommitteeRowNoPieceHostsAGroup) {
    Load(Base());
    game_test::BindCommitteeGroups({});
    uint16_t out[4] = {};
    EXPECT_EQ(gListPieceSeatMapIds(kPiece, out, 4), 0);
    stcCharaRecord& chara = g_GameWork.roster[0];
    // The character holds the group's key in a used slot, so the result 0 can only come from the
    // missing committee row.
    chara.pairKey[0] = kGroup;
    chara.pairCount = 1;
    EXPECT_EQ(g_GameWork.baseLayout.mFindPieceKeyOfChara(&chara, 714), 0);
}

TEST_F(BaseLayout, GroupFieldsAreReachedThroughKeySlots) {
    Load(Base());
    stcBaseLayout& layout = g_GameWork.baseLayout;
    EXPECT_EQ(gGetLayoutGroupTotal(&layout), 2);
    EXPECT_EQ(gGetLayoutGroup(&layout, 1)->id, kGroup);
    EXPECT_EQ(gGetLayoutGroup(&layout, 2), nullptr);
    EXPECT_EQ(gGetLayoutGroup(&layout, -1), nullptr);
    // The result points into layout.keys, and the group functions below take such a slot pointer,
    // reading the id stored in it to find the group.
    const uint16_t* slot = gFindLayoutKey(&layout, kGroup);
    ASSERT_EQ(slot, &layout.keys[1]);
    EXPECT_EQ(gGetLayoutGroupSpecial(slot), 9);
    EXPECT_EQ(gGetLayoutGroupCount(slot), 2);
    EXPECT_EQ(gGetLayoutGroupMember(slot, 1), 9);
    EXPECT_EQ(gGetLayoutGroupMember(slot, 2), 255);
    // Returns the member's position in the list, here 1 for member 9, and 255 when the member is
    // absent.
    EXPECT_EQ(gFindLayoutGroupMember(slot, 9), 1);
    EXPECT_EQ(gFindLayoutGroupMember(slot, 5), 255);
    // A slot whose id names no group answers as an empty group.
    const uint16_t lost = 40;
    EXPECT_EQ(gGetLayoutGroupSpecial(&lost), 255);
    EXPECT_EQ(gGetLayoutGroupCount(&lost), 0);
    EXPECT_EQ(gGetLayoutGroupMember(&lost, 0), 255);
    EXPECT_EQ(gFindLayoutKey(&layout, 40), nullptr);
}

TEST_F(BaseLayout, AGroupsMemberCountIsFoundByItsKey) {
    Load(Base());
    EXPECT_EQ(gGetLayoutGroupCountByKey(kGroup), 2);
    EXPECT_EQ(gGetLayoutGroupCountByKey(40), 0) << "no slot holds the key";
    EXPECT_EQ(gGetLayoutGroupCountByKey(0), 0) << "0 marks a free slot, not a key";
}

TEST_F(BaseLayout, TheCommitteeBlockIsTheLayoutsFirst4132Bytes) {
    Load(Base());
    stcCommitteeBlock block;
    // The copy works only while the block's fields lie in the same order and at the same offsets
    // as the start of stcBaseLayout. Clearing then acts on the copy and leaves g_GameWork alone.
    std::memcpy(&block, &g_GameWork.baseLayout, sizeof block);
    EXPECT_EQ(block.pieceCount, g_GameWork.baseLayout.pieceCount);
    EXPECT_EQ(block.pieces[0].id, g_GameWork.baseLayout.pieces[0].id);
    gClearLayoutPieces(&block);
    EXPECT_EQ(block.pieceCount, 0);
    EXPECT_EQ(block.pieces[0].id, 0);
    // Cleared leader entries hold -1, so zeroing the block would not be enough.
    EXPECT_EQ(block.leaderRoster[47], -1);
}

TEST_F(BaseLayout, PieceKeysFollowTheCharactersUsedPairKeys) {
    Load(Base());
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    stcCharaRecord& chara = g_GameWork.roster[0];
    stcCharaRecord& other = g_GameWork.roster[1];
    chara.pairKey[0] = 3;
    chara.pairKey[1] = kGroup;
    chara.pairCount = 1;  // the group's key lies past the used slots
    other.pairKey[0] = kGroup;
    other.pairCount = 1;
    EXPECT_EQ(layout.mFindPieceKeyOfChara(&chara, 714), 0);
    EXPECT_FALSE(gCharasShareCommittee(&chara, &other));
    chara.pairCount = 2;
    EXPECT_EQ(layout.mFindPieceKeyOfChara(&chara, 714), 714);
    // The character shares the piece's group, but that piece grants 714 and not 729, so the answer
    // is 0.
    EXPECT_EQ(layout.mFindPieceKeyOfChara(&chara, 729), 0);
    EXPECT_TRUE(gCharasShareCommittee(&chara, &other));
}

TEST_F(BaseLayout, LoadedCountsAreHeldToTheirArrays) {
    SavedRecordBytes image = Base();
    SavedRecordBytes group(SavedRecord::kLayoutGroup);
    // Counts above their array come down to its capacity and negative ones go up to 0.
    group.set("cellCount", 99).set("markCount", -2).set("memberCount", 200).set("capacity", 40);
    image.place("layoutGroups", 0, group).set("layoutPieceCount", 300).set("layoutGroupCount", -5);
    stcImageRepairs repairs;
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size(), &repairs));
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    EXPECT_EQ(layout.pieceCount, kLayoutPieceCapacity);
    EXPECT_EQ(layout.groupCount, 0);
    EXPECT_EQ(layout.groups[0].cellCount, kLayoutCellCapacity);
    EXPECT_EQ(layout.groups[0].markCount, 0);
    EXPECT_EQ(layout.groups[0].memberCount, kLayoutMemberCapacity);
    EXPECT_EQ(layout.groups[0].capacity, kLayoutMemberCapacity);
    // Four repairs in the group and two in the layout's own counts. The group at index 0 is
    // repaired although groupCount itself ends at 0.
    EXPECT_EQ(repairs.mCount, 6);
}

}  // namespace
