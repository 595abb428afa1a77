/*
 * Places the enemies, bosses, guards and later reinforcements of a random floor and checks where
 * and as what they stand. A test first writes the global state the placing reads (game flags,
 * g_RandomFloorInfo, g_MapGimmicks, the boss tables or queue), then calls one of the placing
 * functions, and at last walks g_BattleUnits or g_HexMap to see what came of it. World positions
 * are 12 units to a cell, so a cell's corner is 12 x index and its centre lies 6 further. As the
 * state is global, tests that loop over cases move or release the earlier units, and hooks and
 * borrowed records are taken out again at the end.
 */
#include "game/rt560e/flows/placement/floor_enemies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/gimmick_actors.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/flows/placement/floor_standins.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/flows/placement/floor_markers.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "tests/fixtures/chr_entry_writer.h"
#include "tests/fixtures/random_floor_writer.h"
#include "tests/game/rt560e/flows/placement/placement_scene.h"

namespace {

using floortest::PlacementScene;
using FloorEnemies = PlacementScene;

// The floor as the battle shows it: with the game's gimmick actors, the
// placed start marker stands as its 3D model (720) on its cell's centre, and
// every placed enemy holds the 2D animation of its class on a cell of its
// own, none on the marker's.
TEST_F(FloorEnemies, TheMarkerAndTheEnemiesStandAsTheirFiguresOnTheirCells) {
    // Comes before the marker is placed, since the actor checked below has to take up the marker's
    // figure during the placing.
    gInstallGimmickActors();
    stcFloorPlaceTry t;
    ASSERT_EQ(gPlaceFloorStartMarker(&t), 1);
    int32_t mx = 0, mz = 0;
    g_MapGimmicks.mGetStartMarkerCell(&mx, &mz);
    const ChrAnmObj* marker = gGetGimmickActor(kGimmickStartMarker);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->mDisplayKind, 2);
    EXPECT_NE(marker->mModelSlot, nullptr);
    EXPECT_NE(marker->mVisible, 0);
    EXPECT_EQ(marker->mModelNumber, 720);
    // mStart holds the corner of the cell and the model stands on its centre: for cell 30 the
    // corner is 360 and the model's x is 366.
    EXPECT_FLOAT_EQ(marker->mPos[0], g_MapGimmicks.mStart.mX + 6.0f);
    EXPECT_FLOAT_EQ(marker->mPos[2], g_MapGimmicks.mStart.mZ + 6.0f);
    EXPECT_EQ(marker->mCellX, mx);
    EXPECT_EQ(marker->mCellZ, mz);

    auto list = std::make_unique<stcFloorCellList>();
    EXPECT_EQ(gPlaceFloorEnemies(list.get(), 5), 5);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const clsCharacter& u : g_BattleUnits) {
        // Unused slots and units of other sides are passed over; side 1 is the enemies' side.
        if (u.mActive == 0 || u.mSide != 1) continue;
        SCOPED_TRACE(u.mUnitIndex);
        EXPECT_EQ(u.mDisplayKind, 1);
        EXPECT_TRUE(u.mHas2DAnimation());
        EXPECT_NE(u.mVisible, 0);
        EXPECT_EQ(u.mModelNumber, 1010);
        // insert() reports false for a cell that is already in the set, so a second enemy on the
        // same cell fails here.
        EXPECT_TRUE(cells.insert({u.mCellX, u.mCellZ}).second) << "one enemy a cell";
        EXPECT_FALSE(u.mCellX == mx && u.mCellZ == mz) << "the marker's cell stays free";
    }
    // Also guards against an empty walk: had the filter above skipped every unit, the checks in
    // the loop would have passed without testing anything.
    EXPECT_EQ(cells.size(), 5u);
    // The actor and the hooks outlive this test, so both are put back for the tests that place
    // markers without figures.
    gGetGimmickActor(kGimmickStartMarker)->mReset();
    gSetGimmickActorHooks(nullptr);
}

TEST_F(FloorEnemies, TheBossTakesSlotZeroOnItsCell) {
    // The kind and its copy are set alike, so the result does not hang on which of the two the
    // placing reads.
    g_RandomFloorInfo.mSpecialKind = g_RandomFloorInfo.mSpecialKindCopy = 1;
    g_RandomFloorInfo.mStartX = 33;
    g_RandomFloorInfo.mStartZ = 34;
    g_RandomFloorInfo.mEnemyLevel = 100;
    gSetGameFlag(3431);
    auto list = std::make_unique<stcFloorCellList>();
    EXPECT_EQ(gPlaceFloorEnemies(list.get(), 4), 4);
    int32_t bosses = 0, guards = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || u.mSide != 1) continue;
        // AI type 1 marks the floor boss; the other enemies of the floor are only looked at for
        // the guard count.
        if (u.mAiType == 1) {
            ++bosses;
            EXPECT_EQ(u.mCellX, 33);
            EXPECT_EQ(u.mCellZ, 34);
            // (K + 12) x L / 10 + K.
            EXPECT_EQ(u.mRecord->level, 13 * 100 / 10 + 1);
            // The level is held a second time in this field; 131 is above 127, more than a signed
            // 8-bit field could hold.
            EXPECT_EQ(u.mRecord->byte4439, 131);
        }
        // Stands outside the boss branch, so a boss that was also made a standing guard would be
        // counted too.
        guards += u.mStandingGuard != 0 ? 1 : 0;
    }
    EXPECT_EQ(bosses, 1);
    EXPECT_EQ(guards, 0) << "a boss floor has no guards";
}

TEST_F(FloorEnemies, UnderTheModePointsEveryBossTakesTheNextClassOfTheListInTurn) {
    // Two rows are enough to see the list start over: the third boss has to come from the first
    // row again.
    std::vector<uint8_t> bosses = fixtures::MakePlainMember(
        {fixtures::SurvivalFloorBossRow(1, 1010), fixtures::SurvivalFloorBossRow(2, 1020)});
    // The table is global while the bytes belong to this test, so the vector is kept to the end
    // and the table is cleared before it goes.
    ASSERT_TRUE(gBindDataBase(&g_SurvivalAttackFloorBossDat, bosses.data(), bosses.size(), "bosses"));
    gSetGameFlag(3434);
    g_SurvivalBossCounter = 0;
    g_RandomFloorInfo.mEnemyLevel = 50;
    // Counter 0 gives 1010, counter 1 gives 1020, and counter 2 is past the two rows and gives
    // 1010 again. The counter itself is not wrapped: it stands at 3 after the loop.
    const int32_t expected[] = {1010, 1020, 1010};
    for (int32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        // The bosses are not released between the passes, so each gets a cell of its own, (30,
        // 30), (31, 30) and (32, 30), and the search by cell below finds the new one only.
        g_RandomFloorInfo.mStartX = 30 + n;
        g_RandomFloorInfo.mStartZ = 30;
        stcFloorCellList list;
        ASSERT_EQ(gPlaceFloorEnemy(&list, 0, 0, 1, 0), 1);
        const clsCharacter* boss = nullptr;
        for (const clsCharacter& u : g_BattleUnits)
            if (u.mActive != 0 && u.mCellX == 30 + n && u.mCellZ == 30) boss = &u;
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->mRecord->classId, expected[n]);
        // The class last drawn is also kept in a global, which has to follow the unit's record on
        // each pass.
        EXPECT_EQ(g_SurvivalBossClass, expected[n]);
    }
    EXPECT_EQ(g_SurvivalBossCounter, 3);
    g_SurvivalAttackFloorBossDat.mClear();
}

TEST_F(FloorEnemies, OrdinaryFloorsFillTheirSlotsOnFreeInnerCells) {
    g_RandomFloorInfo.mEnemyLevel = 40;
    gSetGameFlag(3431);
    stcFloorCellList list;
    const int32_t placed = gPlaceFloorEnemies(&list, 6);
    EXPECT_EQ(placed, 6);
    EXPECT_EQ(CountEnemies(), 6);
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || u.mSide != 1) continue;
        // The inner area runs from column 24 to 45, both included, which makes 22 columns;
        // attribute 0 is a free cell.
        EXPECT_GE(u.mCellX, 24);
        EXPECT_LE(u.mCellX, 45);
        EXPECT_EQ(g_HexMap.mGetCellAttr(u.mCellX, u.mCellZ), 0);
        // For level 40 the bounds are 3400 / 100 = 34 and 4600 / 100 + 1 = 47, both included.
        EXPECT_GE(u.mRecord->level, 40 * 85 / 100);
        EXPECT_LE(u.mRecord->level, 40 * 115 / 100 + 1);
    }
}

TEST_F(FloorEnemies, ThePickedListStopsAtItsCapacity) {
    stcFloorCellList list;
    // The count is written directly, without collecting cells from a map; it only has to be large
    // enough for the picked list to fill up first.
    list.mCellCount = 400;
    for (int32_t n = 0; n < kFloorPickedCapacity; ++n) ASSERT_GE(list.mDraw(), 0) << n;
    // A full list answers -1 and does not count the refused draw, so mPickedCount stays at the
    // capacity instead of running past the array.
    EXPECT_EQ(list.mDraw(), -1);
    EXPECT_EQ(list.mPickedCount, kFloorPickedCapacity);
}

TEST_F(FloorEnemies, EveryLoopEndsOnAFloorWithoutFreeCells) {
    // With no free cell each search has to give up by itself; one that kept drawing until it found
    // a cell would hang the test instead of failing it.
    LoadBlocked();
    gSetGameFlag(3431);
    g_RandomFloorInfo.mEnemyLevel = 30;
    g_RandomFloorInfo.mBlock81 = 100;
    g_FloorsSinceClass5222 = 5;
    stcFloorCellList list;
    // An ordinary floor without room answers 0, nothing placed, and keeps its layout; the -1
    // further down is kept apart from this because the caller has to act on it.
    EXPECT_EQ(gPlaceFloorEnemies(&list, 8), 0);
    EXPECT_EQ(gScatterClass5222Units(&list, 2, 30), 0);
    // A ship floor's boss finds no cell: the floor is to be built again.
    gSetGameFlag(3430);
    g_RandomFloorInfo.mSpecialKind = g_RandomFloorInfo.mSpecialKindCopy = 2;
    EXPECT_EQ(gPlaceFloorEnemies(&list, 8), -1);
    // Without a boss the ship floor places nothing, its empty class-5222
    // list included.
    g_RandomFloorInfo.mSpecialKind = g_RandomFloorInfo.mSpecialKindCopy = 0;
    EXPECT_EQ(gPlaceFloorEnemies(&list, 8), 0);
    // Counted once after all four calls, so a unit left behind by any of them shows here, even
    // where the call reported 0 or -1.
    EXPECT_EQ(CountEnemies(), 0);
}

TEST_F(FloorEnemies, ReinforcementsComeFromThePlacedPointsUntilTheyRunOut) {
    g_RandomFloorInfo.mEnemyLevel = 20;
    // The point is given by its corner in world units: (360, 372) is cell (30, 31).
    ASSERT_EQ(g_MapGimmicks.mPlaceSub(12 * 30, 12 * 31, 0), 1);
    g_MapGimmicks.mSubCount = 1;
    g_MapGimmicks.mSubClass[0] = 1020;
    // The number of units the point still has to give. The one arrival takes it from 1 to 0, and
    // the second call then finds nothing to send.
    g_MapGimmicks.mSubValue[0] = 1;
    // The arrival's window is observed; the camera and the cursor are the
    // game's own.
    struct Shown {
        std::string first, second;
        int32_t y = 0, frames = 0, colour = -1, count = 0;
    };
    // Static because the observer lambda captures nothing and can reach only objects that need no
    // capture.
    static Shown s_shown;
    // A static keeps its value when the test is repeated in one process, so it is emptied before
    // use.
    s_shown = {};
    stcBattleNoticeHooks observer{};
    observer.mWindow = [](const char* first, const char* second, int32_t, int32_t y, int32_t, int32_t frames,
                          int32_t colour, int32_t) {
        // The braces are evaluated before the assignment, so the old count is read first and goes
        // up by one per window. Null texts are turned into empty strings, as a std::string must
        // not be built from a null pointer.
        s_shown = {first != nullptr ? first : "", second != nullptr ? second : "", y, frames, colour, s_shown.count + 1};
    };
    gSetBattleNoticeHooks(&observer);
    // Starts the distance away from the 1300 expected below, so reaching it proves that the
    // arrival moved the camera.
    g_GameCamera.mSetDistance(750.0f, 0.0f);
    EXPECT_EQ(gSpawnReinforcements(), 1);
    EXPECT_EQ(g_MapGimmicks.mSubValue[0], 0);
    EXPECT_EQ(s_shown.count, 1);
    // Treats a null text just as the observer does, so both sides of the comparison are built in
    // the same way.
    const auto text = [](uint32_t id) {
        const char* t = gGetText(id);
        return std::string(t != nullptr ? t : "");
    };
    EXPECT_EQ(s_shown.first, text(20361));
    EXPECT_EQ(s_shown.second, text(20342));
    EXPECT_EQ(s_shown.y, 82);
    EXPECT_EQ(s_shown.frames, 120);
    EXPECT_EQ(s_shown.colour, kNoticeRed);
    const float height = gGetCellStandHeight(30, 31);
    // The camera and the cursor glide to the arrival over several frames; the checks below look at
    // the end of the glide, which 20 frames have to cover.
    for (int32_t frame = 0; frame < 20; ++frame) {
        g_GameCamera.mUpdate();
        // The qualified name runs the base class's movement alone, without any update the cursor
        // adds to it.
        g_Cursor.clsMoveObj::mUpdate(0, 0);
    }
    EXPECT_FLOAT_EQ(g_GameCamera.mGetEasedDistance(), 1300.0f);
    float target[3];
    g_GameCamera.mGetTarget(target);
    // The centre of cell (30, 31): 360 + 6 = 366 and 372 + 6 = 378. The cursor has to end on the
    // same spot.
    EXPECT_FLOAT_EQ(target[0], 12.0f * 30 + 6);
    EXPECT_FLOAT_EQ(target[1], height);
    EXPECT_FLOAT_EQ(target[2], 12.0f * 31 + 6);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 12.0f * 30 + 6);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 12.0f * 31 + 6);
    const clsCharacter* u = nullptr;
    for (const clsCharacter& c : g_BattleUnits)
        if (c.mActive != 0 && c.mSide == 1) u = &c;
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->mRecord->classId, 1020);
    EXPECT_EQ(u->mAiType, 2);
    EXPECT_EQ(gSpawnReinforcements(), 0) << "none left";
    EXPECT_EQ(s_shown.count, 1) << "no window without an arrival";
    // The observer is a local of this test, so the hooks are set back before it goes out of scope.
    gSetBattleNoticeHooks(nullptr);
    g_Cursor.mReset();
    g_GameCamera.mReset();
}

// A reserve table's records keyed to the turn arrive at the point with
// what their record gives them; other keys, other tables and actor records
// bring nobody.
TEST_F(FloorEnemies, TableReinforcementsTakeTheirRecordsKeyedToTheTurn) {
    // All three records start out alike and keyed to turn 5. Records 1 and 2 are then changed in
    // one field each, so it is that field alone that keeps them from coming.
    std::vector<fixtures::UnitPlacementRecord> records(3);
    for (fixtures::UnitPlacementRecord& r : records) {
        r.classId = 1020;
        r.level = 12;
        r.turnKey = 5;
    }
    records[0].side = 2;
    records[0].facing = 3;
    records[0].stateKind1 = 4;
    records[0].stateKind2 = 13;
    records[0].displayValue = 9;
    // Only the low byte of each value is kept in the placement: 0x105 comes out as 5, while 7
    // stays 7.
    records[0].lowValues = {0x105, 7, 0, 0};
    records[1].turnKey = 6;
    records[2].actor = 1;
    const std::vector<uint8_t> entry = fixtures::MakeChrEntry(records);
    g_HexMap.mClearPlacementTables();
    // The last argument is not the table's number: entry 3 is stored as table 1, which the calls
    // below ask for.
    g_HexMap.mStorePlacementEntry(entry.data(), static_cast<uint32_t>(entry.size()), 3);  // table 1
    const float x = 12.0f * 30 + 6, z = 12.0f * 31 + 6;
    // An empty table and a table number out of range both answer -1, and neither may leave a unit
    // behind.
    EXPECT_EQ(gSpawnTableReinforcements(0, x, z, 5), -1) << "table 0 is empty";
    EXPECT_EQ(gSpawnTableReinforcements(4, x, z, 5), -1) << "no table 4";
    EXPECT_EQ(CountEnemies(), 0);
    const int32_t index = gSpawnTableReinforcements(1, x, z, 5);
    const clsCharacter* u = gGetBattleUnit(index);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(u->mRecord, nullptr);
    EXPECT_EQ(u->mRecord->classId, 1020);
    EXPECT_EQ(u->mSide, 2);
    EXPECT_EQ(u->mCellX, 30);
    EXPECT_EQ(u->mCellZ, 31);
    // The unit's own index is excepted, as it already stands on the cell and must not raise the
    // height it is compared with.
    EXPECT_FLOAT_EQ(u->mPos[1], gGetStandHeightExcept(x, z, index));
    EXPECT_EQ(u->mStateKind1, 11) << "state kind 4 comes as 11";
    EXPECT_EQ(u->mStateKind2, 13);
    EXPECT_EQ(u->mPlacement.displayValue, 9);
    EXPECT_EQ(u->mPlacement.lowBytes[0], 5);
    EXPECT_EQ(u->mPlacement.lowBytes[1], 7);
    // The arrival comes with full hp and sp: stat[0] is the limit of the one, stat[1] of the
    // other.
    EXPECT_EQ(u->mRecord->hp, u->mRecord->stat[0]);
    EXPECT_EQ(u->mRecord->sp, u->mRecord->stat[1]);
    int32_t active = 0;
    // Counts units of any side, because the arrival is on side 2 and a count of side 1 would miss
    // it.
    for (const clsCharacter& c : g_BattleUnits) active += c.mActive != 0 && c.mRecord != nullptr ? 1 : 0;
    EXPECT_EQ(active, 1) << "neither the other key nor the actor record";
    g_HexMap.mClearPlacementTables();
}

// On map kinds 6 and 7 a free point takes the first stored reinforcement
// whose turn has come and that is not out yet.
TEST_F(FloorEnemies, StoredReinforcementsComeInTheirTurnOnce) {
    auto early = std::make_unique<stcCharaRecord>(), late = std::make_unique<stcCharaRecord>();
    for (stcCharaRecord* r : {early.get(), late.get()}) {
        r->mClear();
        r->classId = 1020;
        r->level = 30;
        // A low value on purpose: hp equal to stat[0] after the arrival then shows that the unit
        // was filled up.
        r->hp = 1;
    }
    late->level = 50;
    early->pairCount = 2;
    early->pairPartner[0] = 7;
    early->pairPartner[1] = 9;
    stcBattleWork& w = g_BattleWork;
    // Empties all four parallel arrays. It also runs at the end, because the entries are plain
    // pointers to records owned by this test.
    const auto clear = [&w] {
        for (int32_t i = 0; i < kStoredReinforcements; ++i) {
            w.mStoredReinforcements[i] = nullptr;
            w.mStoredReinforcementTurn[i] = 0;
            w.mStoredReinforcementKind[i] = 0;
            w.mStoredReinforcementOut[i] = 0;
        }
    };
    clear();
    // Entry 0 comes from turn 3, entry 2 from turn 1; entry 1 never (turn 0).
    w.mStoredReinforcements[0] = late.get();
    w.mStoredReinforcementTurn[0] = 3;
    w.mStoredReinforcementKind[0] = 2;
    // Shares its record with entry 0 and differs by its turn 0, which stands for no turn at all
    // rather than for one that is already due.
    w.mStoredReinforcements[1] = late.get();
    w.mStoredReinforcementTurn[1] = 0;
    w.mStoredReinforcements[2] = early.get();
    w.mStoredReinforcementTurn[2] = 1;
    w.mStoredReinforcementKind[2] = 13;
    const float x = 12.0f * 30 + 6, z = 12.0f * 31 + 6;
    // At turn 0 nobody is due. At turn 2 entry 0 still waits for 3, so entry 2 comes, and asking
    // again finds it out already. Turn 3 brings entry 0. At turn 9 both are out and entry 1 still
    // does not come.
    const struct {
        int32_t turn;
        int32_t out;  // the entry that comes, -1 none
    } steps[] = {{0, -1}, {2, 2}, {2, -1}, {3, 0}, {9, -1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.turn);
        const int32_t index = gSpawnStoredReinforcement(x, z, step.turn);
        if (step.out < 0) {
            EXPECT_EQ(index, -1);
            continue;
        }
        const clsCharacter* u = gGetBattleUnit(index);
        ASSERT_NE(u, nullptr);
        ASSERT_NE(u->mRecord, nullptr);
        EXPECT_EQ(w.mStoredReinforcementOut[step.out], 1);
        EXPECT_EQ(u->mRecord->level, step.out == 2 ? 30 : 50);
        // The stored kind becomes the AI type: 13 for entry 2 and 2 for entry 0.
        EXPECT_EQ(u->mAiType, step.out == 2 ? 13 : 2);
        // Nobody is released between the steps, so entry 0 arrives on the cell where entry 2
        // stands. This call puts the unit where it is told; whether a point is free is a matter
        // for gSpawnReinforcements().
        EXPECT_EQ(u->mCellX, 30);
        EXPECT_EQ(u->mCellZ, 31);
        EXPECT_EQ(u->mRecord->hp, u->mRecord->stat[0]);
        if (step.out == 2) {
            EXPECT_EQ(u->mRecord->pairCount, 2);
            EXPECT_EQ(u->mRecord->pairPartner[1], 9);
        }
    }
    EXPECT_EQ(w.mStoredReinforcementOut[1], 0);

    // The turn flow's step takes them on a stored map through its points.
    for (clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0) u.mRelease();
    clear();
    w.mStoredReinforcements[0] = early.get();
    w.mStoredReinforcementTurn[0] = 1;
    // The point gets no class or number here, unlike in the test of the placed points: on this map
    // kind the unit is taken from the stored entry.
    ASSERT_EQ(g_MapGimmicks.mPlaceSub(12 * 30, 12 * 31, 0), 1);
    g_MapGimmicks.mSubCount = 1;
    // Saved because the map type belongs to the global game work and is put back below.
    const auto kind = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 6;
    g_GameWork.battleTurn = 1;
    EXPECT_EQ(gSpawnReinforcements(), 1);
    EXPECT_EQ(w.mStoredReinforcementOut[0], 1);
    EXPECT_EQ(gSpawnReinforcements(), 0) << "its point is taken, and none is left";
    clear();
    g_GameWork.g_MapType = kind;
    g_GameWork.battleTurn = 0;
    g_Cursor.mReset();
    g_GameCamera.mReset();
}

// The ship floor's guard of slot 0 stands at the ship model's cell: its
// world position divided by 12, held to the map.
TEST_F(FloorEnemies, AShipFloorGuardStandsOnTheShipCellHeldToTheMap) {
    struct Case {
        const char* name;
        float x, z;
        int32_t cellX, cellZ;
    };
    // 365 / 12 gives cell 30 and 480 / 12 gives 40. 2400 and 1800 would be cells 200 and 150 and
    // are held to 69, the last of 70. -600 and -30 lie before the map and are held to 0.
    const Case cases[] = {
        {"inside", 12.0f * 30 + 5, 12.0f * 40, 30, 40},
        {"beyond the far edges", 12.0f * 200, 12.0f * 150, 69, 69},
        {"before the near edges", -600.0f, -30.0f, 0, 0},
    };
    clsPirateShip& ship = g_PirateShip;
    const int8_t savedModel = ship.mSideModel[0];
    const int32_t savedCount = ship.mModelCount, savedId = ship.mSideShipId[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& u : g_BattleUnits)
            if (u.mActive != 0) u.mRelease();
        // Wipes the marks of the former case, so that no cell counts as taken when the next guard
        // is placed.
        std::memset(g_HexMap.m_cellTaken, 0, sizeof g_HexMap.m_cellTaken);
        ship.mSideShipId[0] = 100;
        // Side 0 is tied to model 0, and a model count of 1 makes that a valid index; the position
        // written below is then the one the guard uses.
        ship.mSideModel[0] = 0;
        ship.mModelCount = 1;
        ship.mModels[0].mPosition[0] = c.x;
        ship.mModels[0].mPosition[2] = c.z;
        gSetGameFlag(3430);
        g_RandomFloorInfo.mEnemyLevel = 30;
        g_RandomFloorInfo.mValue40 = 100;  // the guard chance
        g_FloorGuardSuppress = 0;
        // Without habit units and objects the guard is the only unit of side 1, so the search
        // below cannot pick up another.
        g_FloorHabitUnitCount = 0;
        g_FloorObjectCount = 0;
        stcFloorCellList list;
        gPlaceFloorEnemies(&list, 1);
        const clsCharacter* guard = nullptr;
        for (const clsCharacter& u : g_BattleUnits)
            if (u.mActive != 0 && u.mSide == 1) guard = &u;
        ASSERT_NE(guard, nullptr);
        EXPECT_EQ(guard->mCellX, c.cellX);
        EXPECT_EQ(guard->mCellZ, c.cellZ);
    }
    ship.mSideShipId[0] = savedId;
    ship.mSideModel[0] = savedModel;
    ship.mModelCount = savedCount;
}

// A ship floor draws its habit units from the layout rectangle only, and
// never more than the rectangle has cells.
TEST_F(FloorEnemies, AShipFloorHoldsItsHabitUnitsToTheLayoutRectangle) {
    gSetGameFlag(3430);
    g_RandomFloorInfo.mEnemyLevel = 30;
    // Ten are asked for, but a rectangle of 2 x 2 from (30, 32) has only four cells: x 30 and 31,
    // z 32 and 33. The other six have to be dropped instead of being drawn for without end.
    g_FloorHabitUnitCount = 10;
    g_FloorObjectCount = 0;
    g_HexMap.mLayoutX0 = 30, g_HexMap.mLayoutZ0 = 32;
    g_HexMap.mLayoutWidth = 2, g_HexMap.mLayoutDepth = 2;
    stcFloorCellList list;
    // No ordinary enemies are asked for, so the cells taken in the rectangle come from the habit
    // units.
    gPlaceFloorEnemies(&list, 0);
    int32_t inside = 0;
    for (int32_t x = 30; x < 32; ++x)
        for (int32_t z = 32; z < 34; ++z) inside += g_HexMap.m_cellTaken[clsHexMap::mCellIndex(x, z)] != 0 ? 1 : 0;
    EXPECT_EQ(inside, 4) << "every cell of the rectangle takes one";
    g_FloorHabitUnitCount = 0;
    g_HexMap.mLayoutWidth = g_HexMap.mLayoutDepth = 0;
}

// Under the survival run the ship-kind boss is the first record of the
// run's boss queue, on the enemies' team, while the strength cap allows it;
// the queue gives the record up either way.
TEST_F(FloorEnemies, TheSurvivalRunsQueuedBossTakesTheBossCellWithinTheStrengthCap) {
    struct Case {
        const char* name;
        int64_t stat;
        uint16_t classId;
    };
    // The two values only lie on either side of the cap, 100 below and 200000 above. The class
    // tells the bosses apart: 1020 is the queued record, 1010 a drawn one.
    const Case cases[] = {
        {"within the cap", 100, 1020},
        {"above the cap: a drawn boss", 200000, 1010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search for the boss takes any active unit, so those of the former case have to be
        // gone.
        for (clsCharacter& u : g_BattleUnits)
            if (u.mActive != 0) u.mRelease();
        gSetGameFlag(2068);
        // Emptied, enabled and only then filled, so that the count of 1 below is this pass's
        // record alone.
        gSurvivalClearBossQueue();
        gSurvivalEnableBossQueue();
        auto queued = std::make_unique<stcCharaRecord>();
        queued->mClear();
        queued->classId = 1020;
        queued->origin = 0;
        queued->level = 40;
        queued->stat[2] = c.stat;
        queued->hp = 1;
        // A side-bound passive of the player's side (the battle kind's).
        queued->equippedPassive[0] = 864;
        ASSERT_TRUE(gSurvivalQueueBoss(0, queued.get()));
        ASSERT_EQ(gSurvivalBossCount(), 1);
        gSetGameFlag(3433);
        g_RandomFloorInfo.mSpecialKind = g_RandomFloorInfo.mSpecialKindCopy = 3;
        g_RandomFloorInfo.mStartX = 31;
        g_RandomFloorInfo.mStartZ = 33;
        g_RandomFloorInfo.mEnemyLevel = 20;
        stcFloorCellList list;
        ASSERT_EQ(gPlaceFloorEnemy(&list, 0, 0, 3, 0), 1);
        const clsCharacter* boss = nullptr;
        for (const clsCharacter& u : g_BattleUnits)
            if (u.mActive != 0) boss = &u;
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->mRecord->classId, c.classId);
        // The passive was put on the queued record only; a drawn boss has a record of its own and
        // nothing to compare.
        if (c.classId == 1020) {
            EXPECT_EQ(boss->mRecord->equippedPassive[0], 871) << "swapped for the enemies' side";
        }
        EXPECT_EQ(boss->mSide, 1);
        EXPECT_EQ(boss->mAiType, 1) << "the floor boss";
        EXPECT_EQ(boss->mCellX, 31);
        EXPECT_EQ(boss->mCellZ, 33);
        EXPECT_EQ(gSurvivalBossCount(), 0);
        gClearGameFlag(3433);
        gClearGameFlag(2068);
    }
    gSurvivalClearBossQueue();
}

}  // namespace
