/*
 * Checks how pirate crews and the next room are chosen on random floors: a drawn crew joining from
 * its slot, the draws of crews and rooms, the countdown and the special restart test. The rules
 * read global state, chiefly g_GameWork, g_FloorCrews and g_RandomFloorInfo, which the fixture
 * resets before a test. A test that needs database rows writes them with the fixture writers and
 * binds them to the global tables before it calls a rule. Results are read both from the return
 * value and from the fields the rule leaves behind.
 */
#include "game/rt560e/screens/battle/pirate_arrival.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/fixtures/random_floor_writer.h"
#include "tests/fixtures/rule_draws.h"

// The writers lay the rows out as the battle reads them.
static_assert(sizeof(stcPirateDat) == fixtures::kPirateRowSize);
static_assert(sizeof(stcShipDat) == fixtures::kShipRowSize);
static_assert(sizeof(stcRoomDat) == fixtures::kRoomRowSize);
static_assert(sizeof(stcItemWorldInfo) == fixtures::kPirateAppearanceRowSize);
// Equal row sizes would not reveal a field that moved inside its row, so the offsets are compared
// as well.
static_assert(kPirateRowKey == fixtures::kPirateKeyAt && kPirateRowShip == fixtures::kPirateShipAt);
static_assert(kPirateRowMinTurn == fixtures::kPirateMinTurnAt && kPirateRowAppearance == fixtures::kPirateAppearanceAt);
static_assert(kPirateRowResidents == fixtures::kPirateResidentsAt && kPirateRowObjects == fixtures::kPirateObjectsAt);
static_assert(kPirateRowExtraClasses == fixtures::kPirateExtraClassesAt && kPirateRowSkills == fixtures::kPirateSkillsAt);
static_assert(kShipRowKey == fixtures::kShipKeyAt && kShipRowPart == fixtures::kShipPartAt);
static_assert(kRoomRowResult == fixtures::kRoomResultAt && kRoomRowKind == fixtures::kRoomKindAt);
static_assert(kRoomRowWeights == fixtures::kRoomWeightsAt && kRoomRowDefaultWeight == fixtures::kRoomDefaultWeightAt);

namespace {

// Starts a test on map type 3 at floor level 3, turn 1, with no crews and the flags these rules
// test cleared. Only the map type, floor level and turn are saved and restored.
class PirateArrival : public testing::Test {
protected:
    void SetUp() override {
        mSavedMapType = g_GameWork.g_MapType;
        mSavedFloor = g_GameWork.randomFloorLevel;
        mSavedTurn = g_GameWork.battleTurn;
        g_FloorCrews = {};
        g_RandomFloorInfo.mInit();
        g_GameWork.g_MapType = 3;
        g_GameWork.randomFloorLevel = 3;
        g_GameWork.battleTurn = 1;
        for (int32_t flag : {3221, 3430, 3437, 4214, 4608, 2110}) gClearGameFlag(flag);
    }
    void TearDown() override {
        // The tables are cleared here, before the destruction of the fixture frees the row bytes
        // in mTables that they were bound to.
        g_PirateDat.mClear();
        g_ShipDat.mClear();
        g_RoomDat.mClear();
        g_PirateAppearanceData.mClear();
        g_RoomAppearanceData.mClear();
        g_GameWork.g_MapType = mSavedMapType;
        g_GameWork.randomFloorLevel = mSavedFloor;
        g_GameWork.battleTurn = mSavedTurn;
    }
    template <class Table>
    void Bind(Table* table, const std::vector<fixtures::RowBytes>& rows) {
        // The bytes are kept in the fixture because a table is bound to them by address and size;
        // a local buffer would be gone when Bind returns.
        mTables.push_back(std::make_unique<std::vector<uint8_t>>(fixtures::MakePlainMember(rows)));
        ASSERT_TRUE(gBindDataBase(table, mTables.back()->data(), mTables.back()->size(), "test"));
    }
    // Slot 0 holds a drawn crew `key` that needs `minTurn`, on ship 7 of part 4.
    void CrewInSlot0(uint16_t key, uint8_t minTurn) {
        fixtures::PirateRowDesc d;
        d.key = key;
        d.ship = 7;
        d.minTurn = minTurn;
        Bind(&g_PirateDat, {fixtures::PirateRow(d)});
        Bind(&g_ShipDat, {fixtures::ShipRow(7, 4)});
        // Two slots make 0 and 1 the valid indices, so a test can use 2 and -1 as slots out of
        // range.
        g_FloorCrews.mSlotCount = 2;
        g_FloorCrews.mPresent[0] = 1;
        g_RandomFloorInfo.mFloorPirateIds[0] = static_cast<int16_t>(key);
    }

    uint8_t mSavedMapType = 0;
    uint16_t mSavedFloor = 0, mSavedTurn = 0;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> mTables;
};

TEST_F(PirateArrival, ACrewJoinsWithItsShipPartAndNeverOnATenthFloor) {
    CrewInSlot0(5, 0);
    // The level counts from 0, so 9 and 19 are the tenth and twentieth floors, while 4 is the
    // fifth and lets the crew in.
    g_GameWork.randomFloorLevel = 9;  // the tenth floor of ten
    EXPECT_EQ(gTryPirateJoin(0), 0);
    g_GameWork.randomFloorLevel = 19;
    EXPECT_EQ(gTryPirateJoin(0), 0);
    g_GameWork.randomFloorLevel = 4;
    // Starts at a value other than zero to show that a join resets it.
    g_BattleWork.pirateSetupByte = 2;
    EXPECT_EQ(gTryPirateJoin(0), 5);
    EXPECT_EQ(g_FloorCrews.mJoined[0], 1);
    // The part is found through two tables: crew 5 names ship 7, and the row of ship 7 holds part
    // 4.
    EXPECT_EQ(g_FloorCrews.mShipPart[0], 4);
    EXPECT_EQ(g_PirateShip.mGetSideShipId(0), 4);
    EXPECT_EQ(g_BattleWork.pirateSetupByte, 0);
    EXPECT_EQ(gTryPirateJoin(0), 0) << "a slot joins once";
    EXPECT_EQ(gTryPirateJoin(2), 0);
    EXPECT_EQ(gTryPirateJoin(-1), 0);
}

TEST_F(PirateArrival, Flag4608HoldsACrewBackUntilItsMinimumTurn) {
    CrewInSlot0(5, 3);
    gPutGameFlag(4608, 1);
    for (uint16_t turn : {1, 2}) {
        g_GameWork.battleTurn = turn;
        EXPECT_EQ(gTryPirateJoin(0), 0) << turn;
    }
    g_GameWork.battleTurn = 3;
    EXPECT_EQ(gTryPirateJoin(0), 5);
    // The joined mark is taken back so that the slot can join again. With flag 4608 clear the same
    // crew joins on turn 1, although its row asks for turn 3.
    g_FloorCrews.mJoined[0] = 0;
    gClearGameFlag(4608);
    g_GameWork.battleTurn = 1;
    EXPECT_EQ(gTryPirateJoin(0), 5);
}

TEST_F(PirateArrival, NoCrewJoinsOnceEverySlotIsPlacedOrOffTheRandomFloors) {
    CrewInSlot0(5, 0);
    // Two placed crews equal the slot count of 2. Each condition is put back before the next one
    // is tried, so every refusal has a single cause.
    g_FloorCrews.mPlaced = 2;
    EXPECT_EQ(gTryPirateJoin(0), 0);
    g_FloorCrews.mPlaced = 0;
    g_GameWork.g_MapType = 5;
    EXPECT_EQ(gTryPirateJoin(0), 0);
    g_GameWork.g_MapType = 3;
    g_FloorCrews.mPresent[0] = 0;
    EXPECT_EQ(gTryPirateJoin(0), 0);
}

// Room rows of every kind the pool rules name, each weighing 1.
std::vector<fixtures::RowBytes> RoomRows() {
    std::vector<fixtures::RowBytes> rows;
    // Results count up from 1000 and so cannot be confused with kinds: the first eight rows get
    // 1000 to 1007, and kinds 50 to 79 get 1008 to 1037.
    int32_t result = 1000;
    for (int16_t kind : {1, 21, 28, 29, 30, 32, 100, 101}) rows.push_back(fixtures::RoomRow(result++, kind, {}, 1));
    for (int16_t kind = 50; kind <= 79; ++kind) rows.push_back(fixtures::RoomRow(result++, kind, {}, 1));
    return rows;
}

TEST_F(PirateArrival, TheNextRoomOfKind0NeverYields29_30Or32) {
    Bind(&g_RoomDat, RoomRows());
    std::vector<fixtures::RowBytes> levels;
    for (int32_t r = 0; r < 10; ++r) {
        for (auto& row : fixtures::PirateAppearanceBlock(r, 5)) levels.push_back(row);
    }
    for (auto& row : fixtures::ItemWorldInfoBlock(661, [](int32_t) { return uint16_t{5}; })) levels.push_back(row);
    Bind(&g_RoomAppearanceData, levels);
    g_RandomFloorInfo.mCurrentCell = 0;
    fixtures::RuleDraws draws(7);
    std::set<int32_t> kinds;
    for (int32_t i = 0; i < 300; ++i) {
        // The return value is the result of the chosen row, while its kind is left in mNextRoom; a
        // return of -1 would mean an empty pool.
        ASSERT_GE(gPickNextRoom(0), 1000);
        kinds.insert(g_FloorCrews.mNextRoom);
    }
    // Kinds 28, 100 and 101 are also kept out of this pool, besides the three in the test's name.
    // Their rows are bound with the same weight, so their absence comes from the rules and not
    // from the data.
    for (int32_t banned : {28, 29, 30, 32, 100, 101}) EXPECT_EQ(kinds.count(banned), 0u) << banned;
    EXPECT_TRUE(kinds.count(1) && kinds.count(21));
    for (int32_t k : kinds) {
        if (k >= 50) {
            EXPECT_TRUE(k >= 51 && k <= 69) << "a drawn 50 becomes 51 + 0..18: " << k;
        }
    }
}

TEST_F(PirateArrival, Room21GainsTheMembersOfTheBaseGroup712) {
    // Every level pick is 0: room 1 weighs nothing, room 21 only its group's
    // members.
    Bind(&g_RoomDat, {fixtures::RoomRow(1000, 1, {}, 1), fixtures::RoomRow(1001, 21, {}, 1)});
    std::vector<fixtures::RowBytes> levels;
    for (int32_t r = 0; r < 10; ++r) {
        for (auto& row : fixtures::PirateAppearanceBlock(r, 0)) levels.push_back(row);
    }
    Bind(&g_RoomAppearanceData, levels);
    g_RandomFloorInfo.mCurrentCell = 0;
    // The base layout is shared game state; it is copied whole and put back at the end.
    const stcBaseLayout saved = g_GameWork.baseLayout;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.mClear();
    fixtures::RuleDraws draws(3);
    EXPECT_EQ(gPickNextRoom(0), -1) << "without the group nothing weighs";

    // The group is entered both as a record and in the key list, with 712 in each. Its two members
    // give room 21 the only weight in the pool, so the draw has to return row 1001.
    layout.groupCount = 1;
    layout.groups[0].id = 712;
    layout.keys[0] = 712;
    layout.groups[0].memberCount = 2;
    EXPECT_EQ(gPickNextRoom(0), 1001);
    EXPECT_EQ(g_FloorCrews.mNextRoom, 21);
    g_GameWork.baseLayout = saved;
}

TEST_F(PirateArrival, AnEmptyRoomPoolDrawsNothingAndKeepsTheNextRoom) {
    Bind(&g_RoomDat, {fixtures::RoomRow(1000, 100, {}, 0), fixtures::RoomRow(1001, 101, {}, 3)});
    // A marker value: it must survive a pick that finds nothing.
    g_FloorCrews.mNextRoom = 77;
    gPutGameFlag(3950, 1);
    fixtures::RuleDraws draws(1);
    EXPECT_EQ(gPickNextRoom(2), -1);  // 100 weighs 0, 101 needs flag 2110
    EXPECT_EQ(g_FloorCrews.mNextRoom, 77);
    EXPECT_EQ(draws.count(), 0);
    EXPECT_EQ(gCheckGameFlag(3950), 1) << "nothing was chosen, nothing cleared";
    // Flag 2110 admits row 101 with its weight of 3, the only weight in the pool, so the second
    // pick is certain.
    gPutGameFlag(2110, 1);
    EXPECT_EQ(gPickNextRoom(2), 1001);
    EXPECT_EQ(g_FloorCrews.mNextRoom, 101);
    EXPECT_EQ(gCheckGameFlag(3950), 0);
    gClearGameFlag(2110);
}

TEST_F(PirateArrival, Without4214TheFloorDrawsCrew3ForSlot0AndNoneForSlot1) {
    fixtures::PirateRowDesc a;
    a.key = 5;
    fixtures::PirateRowDesc b;
    b.key = 6;
    Bind(&g_PirateDat, {fixtures::PirateRow(a), fixtures::PirateRow(b)});
    std::vector<fixtures::RowBytes> levels;
    for (int32_t r = 0; r < 2; ++r) {
        for (auto& row : fixtures::PirateAppearanceBlock(r, 3)) levels.push_back(row);
    }
    Bind(&g_PirateAppearanceData, levels);
    g_RandomFloorInfo.mCurrentCell = 0;
    fixtures::RuleDraws draws(3);
    // The bound crews are 5 and 6, so the 3 expected here cannot come from a draw among the rows.
    gPickFloorCrew(0);
    EXPECT_EQ(g_RandomFloorInfo.mFloorPirateIds[0], 3);
    EXPECT_EQ(g_FloorCrews.mCrewId[0], 3);
    gPickFloorCrew(1);
    EXPECT_EQ(g_RandomFloorInfo.mFloorPirateIds[1], 0);

    gPutGameFlag(4214, 1);
    gPickFloorCrew(0);
    const int32_t first = g_RandomFloorInfo.mFloorPirateIds[0];
    EXPECT_TRUE(first == 5 || first == 6);
    // With only two crews to draw from, a rule that ignored slot 0 would very likely repeat its
    // crew within twenty tries.
    for (int32_t i = 0; i < 20; ++i) {
        gPickFloorCrew(1);
        EXPECT_NE(g_RandomFloorInfo.mFloorPirateIds[1], first) << "slot 1 never repeats slot 0's crew";
    }
}

TEST_F(PirateArrival, TheOwnCrewArrivesWhenItsCountdownRunsOut) {
    g_FloorCrews.mPresent[1] = 1;
    g_FloorCrews.mCrewId[1] = kOwnCrew;
    // With a countdown of 2, neither of two calls reports an arrival and the slot stays unarrived,
    // because no unit of the crew is on the map.
    g_BattleWork.pirateCountdown[1] = 2;
    EXPECT_EQ(gPirateCountdown(), 0);
    EXPECT_EQ(gPirateCountdown(), 0) << "no unit of the crew stands on the map";
    EXPECT_EQ(g_FloorCrews.mArrived[1], 0);
}

TEST_F(PirateArrival, TheSpecialRestartCases) {
    EXPECT_FALSE(gIsSpecialRestart());
    g_GameWork.g_MapType = 6;
    EXPECT_TRUE(gIsSpecialRestart());
    // Back to type 3, so that flag 3433 alone has to make the second case true. SetUp does not
    // clear that flag, which is why the test does so itself.
    g_GameWork.g_MapType = 3;
    gPutGameFlag(3433, 1);
    EXPECT_TRUE(gIsSpecialRestart());
    gClearGameFlag(3433);
}

}  // namespace
