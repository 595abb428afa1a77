/*
 * Runs the station unit against a small fake world. Four hooks stand in for range, route, size
 * check and depth; g_World notes what the station asked of them and decides which cells are walled
 * or marked as fitting. A station test starts with a fresh g_World, the fakes installed, a start
 * marker on cell (10, 10) and a reset station, and ends with the station released before the hooks
 * are taken out. Most checks compare the station's answers with the number of searches made and of
 * temporary records in use. The last two tests need no scene and look at kind masks and at copying
 * a unit.
 */
#include "game/rt560e/game/character/unit/station_unit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_roster.h"
#include "tests/game/rt560e/game/character/unit/spawn_scene.h"

using Station::clsStationUnit;
using unittest::SpawnScene;
using unittest::ClearCellCodes;
using unittest::SetCellCode;
using unittest::TheWorld;

namespace {

// The route code of the fakes: a straight walk along x, then along z, from
// the unit's cell; cells in `walls` cannot be reached.
struct StationWorld {
    // Pairs are (x, z). Route looks up the destination alone, so a walk may still pass through a
    // walled cell on its way to another one.
    std::set<std::pair<int32_t, int32_t>> walls;
    std::vector<int32_t> moves;  // the record's move at each search
    // The counts run on through a whole test, so a test that expects a number of searches sets
    // searches to 0 just before the call.
    int32_t ranges = 0, searches = 0, sizeChecks = 0;
    std::vector<std::pair<int32_t, int32_t>> fitCells;  // cells the size check marks 255
};
StationWorld g_World;

void Range(clsCharacter*) { ++g_World.ranges; }
// Writes the path into the unit's own arrays with the start cell as entry 0, so a walk of d cells
// has length d + 1. From (10, 10) to (12, 12) it stores (10, 10), (11, 10), (12, 10), (12, 11),
// (12, 12), which is length 5.
bool Route(clsCharacter* u, int32_t x, int32_t z) {
    ++g_World.searches;
    // Noted before the wall test, so a refused search leaves an entry too.
    g_World.moves.push_back(u->mRecord->move);
    if (g_World.walls.count({x, z}) != 0) {
        // Length 0 drops the path of an earlier search; the old cells stay in the arrays but no
        // longer count.
        u->mRouteLength = 0;
        return false;
    }
    int32_t cx = u->mCellX, cz = u->mCellZ, n = 0;
    u->mRouteX[n] = static_cast<int16_t>(cx), u->mRouteZ[n] = static_cast<int16_t>(cz), ++n;
    // One cell per round, x before z. The bound keeps n within kRouteCapacity, so a longer walk is
    // cut there and still reported as found.
    while ((cx != x || cz != z) && n < kRouteCapacity) {
        if (cx != x) cx += x > cx ? 1 : -1;
        else cz += z > cz ? 1 : -1;
        u->mRouteX[n] = static_cast<int16_t>(cx), u->mRouteZ[n] = static_cast<int16_t>(cz), ++n;
    }
    u->mRouteLength = static_cast<int16_t>(n);
    return true;
}
// Looks at no unit: a case picks the outcome by listing the cells that get 255. It adds marks and
// takes none away, so a test with several cases has to clear the codes in between.
void SizeCheck(clsCharacter*) {
    ++g_World.sizeChecks;
    for (const auto& c : g_World.fitCells) SetCellCode(c.first, c.second, 255);
}
void Depth(ChrAnmObj*) {}

// Filled by position, so the order must stay that of the struct's fields: range, route, size
// check, depth.
const stcStationHooks kFakes = {Range, Route, SizeCheck, Depth};

class StationScene : public SpawnScene {
protected:
    void SetUp() override {
        SpawnScene::SetUp();
        g_World = StationWorld{};
        gSetStationHooks(&kFakes);
        // The map's start marker on cell (10, 10).
        g_MapGimmicks.mClear();
        // Positions are in map units at 12 to a cell, so 120 / 12 = 10 on both axes.
        g_MapGimmicks.mStart = {120.0f, 120.0f, 1};
        clsStationUnit::mResetStation();
    }
    void TearDown() override {
        // A station that has moved holds a temporary record, so it is released while the fakes and
        // the scene's records are still there.
        clsStationUnit::mReleaseStation();
        gSetStationHooks(nullptr);
        g_MapGimmicks.mClear();
        SpawnScene::TearDown();
    }
};

// The search count shows the order of the tests: a cell under a unit or a gimmick is refused with
// 0 searches, so occupancy is settled before a route is looked for.
TEST_F(StationScene, ACellIsReachableOnlyWhenFreeAndRouted) {
    Place(0, Record(0, 1010), 1010, 14, 10);
    g_World.walls = {{20, 20}};
    g_MapGimmicks.mKind11 = {36.0f, 36.0f, 1};  // a gimmick on (3, 3)
    const struct {
        const char* name;
        int32_t x, z;
        bool reachable;
        int32_t searches;
    } cases[] = {
        {"open cell", 12, 15, true, 1},
        {"behind a wall", 20, 20, false, 1},
        {"under a unit", 14, 10, false, 0},
        {"under a gimmick", 3, 3, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_World.searches = 0;
        g_World.moves.clear();
        EXPECT_EQ(clsStationUnit::mIsCellReachable(c.x, c.z), c.reachable);
        EXPECT_EQ(g_World.searches, c.searches);
        if (c.searches != 0) {
            // One entry of 99: the query searches with a move of its own, where the search behind
            // mMoveTo uses 80.
            EXPECT_EQ(g_World.moves, std::vector<int32_t>{99});
        }
        EXPECT_EQ(TempRecordsInUse(), 0) << "the test unit gives its record back";
    }
    EXPECT_TRUE(clsStationUnit::mIsRouteReachable(14, 10)) << "the route alone ignores the unit";
}

// Cell (12, 15) is open and within reach, so each no below comes from the station's state: first
// because it is placed, then because there is no temporary record to search with.
TEST_F(StationScene, WhilePlacedOrWithoutARecordTheStationAnswersNo) {
    clsStationUnit::mMoveTo(12, 10);
    ASSERT_TRUE(g_Station.unit.mIsPlaced());
    EXPECT_FALSE(clsStationUnit::mIsCellReachable(12, 15)) << "the global station is placed";
    clsStationUnit::mReleaseStation();
    EXPECT_EQ(TempRecordsInUse(), 0);

    // Uses up the temporary records; the call with false at the end gives them back for the tests
    // that follow.
    FillTempRecords(true);
    g_World.searches = 0;
    EXPECT_FALSE(clsStationUnit::mIsCellReachable(12, 15));
    EXPECT_FALSE(clsStationUnit::mIsRouteReachable(12, 15));
    clsStationUnit::mMoveTo(12, 15);
    clsStationUnit::mShowRoute(12, 15);
    EXPECT_FALSE(g_Station.unit.mIsPlaced());
    EXPECT_EQ(g_Station.markerCount, 0);
    EXPECT_EQ(g_World.searches, 0) << "no search without a record to search with";
    FillTempRecords(false);
}

// A route of n cells gets n - 1 markers, marker i standing on route cell i + 1. To (14, 10) the
// route has 5 cells and 4 markers; to (10, 10) it is the start cell alone and has none.
TEST_F(StationScene, TheRouteShowsAMarkerOnEveryStepButTheFirst) {
    const struct {
        const char* name;
        int32_t x, z;
        int16_t markers;
    } cases[] = {{"five steps", 14, 10, 4}, {"one step", 10, 10, 0}, {"a turn", 12, 12, 4}, {"along z", 10, 13, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsStationUnit::mReleaseStation();
        clsStationUnit::mMoveTo(c.x, c.z);
        EXPECT_EQ(g_World.moves.back(), 80);
        EXPECT_EQ(g_Station.markerCount, c.markers);
        for (int32_t i = 0; i < c.markers; ++i) {
            const int32_t x = g_Station.unit.mRouteX[i + 1], z = g_Station.unit.mRouteZ[i + 1];
            EXPECT_TRUE(clsStationUnit::mHasMarkerAt(x, z));
            EXPECT_EQ(g_Station.markers[i].mCellX, x);
            // Markers stand on the centre of their cell: cell 11 gives 11 * 12 + 6 = 138.
            EXPECT_FLOAT_EQ(g_Station.markers[i].mPos[0], x * 12 + 6.0f);
            // ASSERT, because the lines after it read through the slot and its held model.
            ASSERT_NE(g_Station.markers[i].mModelSlot, nullptr);
            ASSERT_NE(g_Station.markers[i].mModelSlot->mHeldModel(), nullptr);
            EXPECT_EQ(g_Station.markers[i].mModelSlot->mHeldModel()->mModel.mId, 690);
            // A marker faces along the step to the next route cell. On the way to (12, 12), marker
            // 0 on (11, 10) looks to (12, 10) and gets 90; marker 1 on (12, 10) looks to (12, 11)
            // and gets 0.
            const int32_t next = i + 1 < c.markers ? i + 2 : i;  // the last looks back
            const bool alongX = g_Station.unit.mRouteZ[next] == z;
            EXPECT_EQ(g_Station.markers[i].mFacing, alongX ? 90 : 0) << "marker " << i;
        }
        EXPECT_FALSE(clsStationUnit::mHasMarkerAt(10, 10)) << "no marker on the start";
        EXPECT_EQ(g_Station.unit.mCellX, c.x);
        EXPECT_EQ(g_Station.unit.mCellZ, c.z);
        EXPECT_EQ(TempRecordsInUse(), 1) << "one record however often it moves";
    }
    clsStationUnit::mReleaseStation();
    EXPECT_EQ(g_Station.markerCount, 0);
    EXPECT_EQ(TempRecordsInUse(), 0);
}

TEST_F(StationScene, AUnitFitsAtTheStationOnlyWhereEveryCellChecksOut) {
    stcCharaRecord* solo = Record(1, 1010);
    stcCharaRecord* merged = Record(2, 1010);
    // Has to be set before Place: with a member count of 1 the placed unit covers 5 cells, which
    // the ASSERT confirms before the cases build on it.
    merged->merge.memberCount = 1;
    clsCharacter* single = Place(1, solo, 1010, 30, 30);
    clsCharacter* five = Place(2, merged, 1010, 40, 40);
    ASSERT_EQ(five->mGetFootprintCount(), 5);
    const std::vector<std::pair<int32_t, int32_t>> all = {{10, 10}, {9, 10}, {11, 10}, {10, 9}, {10, 11}};
    const std::vector<std::pair<int32_t, int32_t>> centreOnly = {{10, 10}};
    const std::vector<std::pair<int32_t, int32_t>> noneFit = {};

    EXPECT_EQ(clsStationUnit::mCanPlaceUnit(*single, 10, 10), Station::kNoStation) << "no station yet";
    clsStationUnit::mMoveTo(10, 10);
    const struct {
        const char* name;
        const clsCharacter* unit;
        int32_t x, z;
        const std::vector<std::pair<int32_t, int32_t>>* fit;
        int flag;
        uint32_t code;
    } cases[] = {
        {"single fits", single, 10, 10, &centreOnly, 0, 0},
        {"single does not fit", single, 10, 10, &noneFit, 0, Station::kDoesNotFit},
        {"merged fits", five, 10, 10, &all, 0, 0},
        {"merged misses a cell", five, 10, 10, &centreOnly, 0, Station::kDoesNotFit},
        {"not the marker cell", single, 11, 10, &all, 0, Station::kNotOnMarker},
        {"pirate battle", single, 10, 10, &all, 1, Station::kNoStation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the 255 that "single fits" leaves on (10, 10) would make "single does not
        // fit" pass as fitting.
        ClearCellCodes();
        g_World.fitCells = *c.fit;
        // The flag is on for one call only. Its case marks all five cells, so kNoStation there is
        // due to the flag and not to a lack of room.
        gPutGameFlag(8611, c.flag);
        EXPECT_EQ(clsStationUnit::mCanPlaceUnit(*c.unit, c.x, c.z), c.code);
        gPutGameFlag(8611, 0);
    }
    EXPECT_EQ(five->mCellX, 40) << "the unit itself stays";
    EXPECT_EQ(TempRecordsInUse(), 1);
}

}  // namespace

namespace {

// What an object is, without type information: the kind mask of its class
// chain; bit 16 tells a unit from the other displayed objects.
TEST(UnitObjects, KindMasksTellUnitsFromOtherDisplayedObjects) {
    clsCharacter unit;
    clsStationUnit station;
    ChrAnmObj shown;
    const clsMoveObj& asMoveObj = unit;
    // 27 is 16 + 11, so a unit has the bits of a displayed object and bit 16 on top.
    EXPECT_EQ(unit.mGetKindMask(), 27u);
    EXPECT_EQ(asMoveObj.mGetKindMask(), 27u) << "through the base's slot";
    EXPECT_EQ(station.mGetKindMask(), 27u);
    EXPECT_EQ(shown.mGetKindMask(), 11u);
    EXPECT_EQ(shown.mGetKindMask() & 16u, 0u);
}

// A copy is a plain member-wise snapshot: it shares its source's display
// objects, record and markers, and keeps its footprint, talk script and
// side. A fresh unit has no footprint.
TEST(UnitObjects, ACopySharesItsSourcesPointersAndAFreshUnitHasNoFootprint) {
    auto fresh = std::make_unique<clsCharacter>();
    EXPECT_EQ(fresh->mGetFootprintCount(), 0);
    for (const stcFootprintCell& cell : fresh->mFootprint) {
        EXPECT_EQ(cell.dx, 0);
        EXPECT_EQ(cell.dz, 0);
    }

    auto source = std::make_unique<clsCharacter>();
    stcCharaRecord record{};
    source->mRecord = &record;
    // Made-up addresses that are compared but not followed. They differ from one another, so a
    // copy that mixed up two members would show.
    source->mAnim = reinterpret_cast<clsAnimPlayManager*>(uintptr_t{0x1000});
    source->mModelSlot = reinterpret_cast<stcModelSlot*>(uintptr_t{0x2000});
    source->mTurnMarker = reinterpret_cast<clsAnimPlayManager*>(uintptr_t{0x3000});
    source->mFootprintCount = 5;
    source->mFootprint[4] = {1, -1};
    source->mSetTalkScript(0x123456, 7);
    source->mSide = 2;
    const auto copy = std::make_unique<clsCharacter>(*source);
    EXPECT_EQ(copy->mRecord, &record);
    EXPECT_EQ(copy->mAnim, source->mAnim);
    EXPECT_EQ(copy->mModelSlot, source->mModelSlot);
    EXPECT_EQ(copy->mTurnMarker, source->mTurnMarker);
    EXPECT_EQ(copy->mGetFootprintCount(), 5);
    EXPECT_EQ(copy->mFootprint[4].dx, 1);
    EXPECT_EQ(copy->mFootprint[4].dz, -1);
    EXPECT_EQ(copy->mTalkScript, 0x123456u);
    EXPECT_EQ(copy->mSide, 2);
    // Nothing of the source's is handed back through the copy.
    copy->mAnim = nullptr;
    copy->mModelSlot = nullptr;
    copy->mTurnMarker = nullptr;
    // The source is destroyed at the end of the test too, so its made-up pointers have to go as
    // well as the copy's.
    source->mAnim = nullptr;
    source->mModelSlot = nullptr;
    source->mTurnMarker = nullptr;
}

}  // namespace
