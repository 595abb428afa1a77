// Script actor ids, character selectors, position targets and system
// values, with the game's own wiring over the battle units, the event actors
// and a flat battle map.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_position.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/script/script_selector.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/task/battle/pirate_battle.h"
#include "script_harness.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace script_test {
namespace actors {
namespace {

// Converts to the base pointer type that the resolvers return, so expectations compare addresses.
// The index is not checked; the table below uses it up to 150, so the battle unit array has to be
// longer than that.
ChrAnmObj* Unit(int32_t i) { return &g_BattleUnits[i]; }

class ScriptActors : public ScriptHarness {
protected:
    // The harness is set up first, then a flat map of 40 by 40 cells is laid over it. The position
    // and skill area tests count on that size and on a height of 0 wherever they set none
    // themselves.
    void SetUp() override {
        ScriptHarness::SetUp();
        terraintest::ResetFlatMap(40, 40);
    }
    // The units, position slots, buttons, map and gimmicks are globals that outlive the fixture,
    // so what one test writes would leak into the next. Everything this fixture touches is put
    // back before the harness is taken down, in the reverse order of SetUp.
    void TearDown() override {
        for (clsCharacter& u : g_BattleUnits) {
            // Records are only borrowed from g_TempCharaRecords. Detaching them here also covers a
            // test that stopped early on a failed assertion and left its pointer behind.
            u.mRecord = nullptr;
            u.mFacing = 0;
            u.mSetPosition(0.0f, 0.0f, 0.0f);
            // The tests write the second position and the ground height directly, so they are
            // cleared by hand beside mSetPosition.
            u.mOriginX = u.mOriginY = u.mOriginZ = u.mGroundY = 0.0f;
        }
        for (auto& slot : g_ScriptPositionSlots)
            for (float& v : slot) v = 0.0f;
        for (int32_t b : {0, 1, 2, 3, 6, 9}) gSetButtonHeld(b, false);
        gSetButtonHeld(g_CancelButton, false);
        g_HexMap.mReset();
        g_MapGimmicks.mClear();
        ScriptHarness::TearDown();
    }
    // A work that runs for `action` (null: none), as a command sees it.
    clsScriptWork* Work(stcBattleAction* action) {
        // Each call rebuilds the one work in the fixture and returns the same address. A pointer
        // from an earlier call therefore sees the new action, and anything set on the work since,
        // such as its Actor, is lost.
        mWork = clsScriptWork{};
        mWork.mInit(action, nullptr);
        return &mWork;
    }
    clsScriptWork mWork{};
};

// Acting units 5, 6 and 7; target list unit 20 (slot 3), then unit 21
// (slot 0).
void ThreeActors(stcBattleAction* action) {
    // The order of the two mAddTarget calls matters: unit 20 is first in the target list but in
    // slot 3, and unit 21 is second but in slot 0. That lets the tests tell ids that count through
    // the list from ids that name a slot.
    action->mClear();
    for (int32_t u : {5, 6, 7}) action->mAddActor(u);
    action->mAddTarget(3, 20);
    action->mAddTarget(0, 21);
}

TEST_F(ScriptActors, ActorIdsResolveUnitsThenEventActorsThenEffectObjects) {
    stcBattleAction action;
    ThreeActors(&action);
    clsScriptWork* work = Work(&action);
    // Id 200 names the work's own actor, whatever kind it is, so an event actor is used here to
    // show that even the units-only lookup returns it.
    work->Actor = &g_EventActors[3];
    // Ids from 101 count the acting units: 101 is unit 5 and 103 unit 7, while 105 passes the
    // third and gives null. 151 is the first entry of the target list (unit 20). From 160 the id
    // names a slot: 160 is slot 0 (unit 21), 163 is slot 3 (unit 20), and 161 is null because slot
    // 1 is empty. 150, just below the list ids, is still a plain unit index.
    const struct {
        int32_t id;
        ChrAnmObj* actor;
        ChrAnmObj* unit;  // the units-only lookup
    } rows[] = {
        {105, nullptr, nullptr},
        {103, Unit(7), Unit(7)},
        {101, Unit(5), Unit(5)},
        {151, Unit(20), Unit(20)},
        {160, Unit(21), Unit(21)},
        {163, Unit(20), Unit(20)},
        {161, nullptr, nullptr},
        {150, Unit(150), Unit(150)},
        {0, Unit(0), Unit(0)},
        {200, &g_EventActors[3], &g_EventActors[3]},
        {201, nullptr, nullptr},
        {999, nullptr, nullptr},
        {1000, &g_EventActors[0], nullptr},
        {1095, &g_EventActors[95], nullptr},
        {1096, nullptr, nullptr},
        {2000, &g_EventActors2[0], nullptr},
        {2015, &g_EventActors2[15], nullptr},
        {2016, nullptr, nullptr},
        {700, nullptr, nullptr},
        {828, nullptr, nullptr},
        {-1, nullptr, nullptr},
    };
    // The actor and object lookups have to agree on every row. The units-only lookup differs just
    // for the event actor ranges from 1000 and 2000, where it gives null.
    for (const auto& r : rows) {
        EXPECT_EQ(gResolveScriptActor(r.id, work), r.actor) << r.id;
        EXPECT_EQ(gResolveScriptObject(r.id, work), r.actor) << r.id;
        EXPECT_EQ(gResolveScriptUnit(r.id, work), r.unit) << r.id;
    }
    // Without an action the action's ids name nothing.
    clsScriptWork* bare = Work(nullptr);
    for (int32_t id : {101, 103, 151, 160}) EXPECT_EQ(gResolveScriptActor(id, bare), nullptr) << id;
    // Rebuilding the work dropped the Actor set above, so 200 has nothing to name. The missing
    // action is not the reason.
    EXPECT_EQ(gResolveScriptActor(200, bare), nullptr);
}

// The mapping is a table, not a formula: codes 13 and 18 share cell 6, and 23 and 24 take cells 10
// and 9 in crossed order. Codes without an entry of their own split two ways, with 0 and 4 giving
// cell 1 and 99 giving cell 13.
TEST(ScriptStatusIcons, CellsByStatusCode) {
    const int32_t rows[][2] = {{1, 1},  {2, 2},   {3, 3},   {6, 4},   {7, 5},   {13, 6}, {15, 7}, {18, 6},
                               {22, 8}, {23, 10}, {24, 9},  {26, 12}, {27, 11}, {99, 13}, {0, 1}, {4, 1}};
    for (const auto& r : rows) EXPECT_EQ(gGetStatusIconIndex(r[0]), r[1]) << r[0];
}

// The first check needs the global to be 0 on entry. The list ends with 0, so the value is handed
// back as it was found.
TEST(ScriptGameMode, TheTypeIsKeptForTheDisplays) {
    EXPECT_EQ(gGetGameModeType(), 0);
    for (int32_t type : {1, 3, 0}) {
        gSetGameModeType(type);
        EXPECT_EQ(gGetGameModeType(), type);
    }
}

// ---- selectors

// Acting unit 2; targets: unit 4 (slot 0), unit 0 (slot 1), unit 9 (slot 2,
// defeated: marked at its target-list position).
void Targets(stcBattleAction* action) {
    // Slots and list positions coincide here (0, 1 and 2), so the mark at position 2 belongs to
    // unit 9 in slot 2. Unit 0 is made a target on purpose, because one selector below leaves it
    // out.
    action->mClear();
    action->mAddActor(2);
    action->mAddTarget(0, 4);
    action->mAddTarget(1, 0);
    action->mAddTarget(2, 9);
    action->mTargetMark[2] = 1;
}

// Walks a selection to its end, which is reached when the cursor's iterator becomes null, and
// returns what was visited in order. Battle units are listed by unit index. Other objects have a
// negative unit index and are listed as 1000 plus the cursor's index, which counts within the
// selection. The optional `indices` collects what the iterator itself reports as the unit index at
// each stop.
std::vector<int32_t> Select(int32_t selector, clsScriptWork* work, eScriptResolver resolver = eScriptResolver::kActors,
                            std::vector<int32_t>* indices = nullptr) {
    std::vector<int32_t> units;
    clsScriptCharaIterator it(selector, work, resolver);
    stcScriptCharaCursor cursor;
    for (it.mBegin(&cursor); cursor.mIterator != nullptr; it.mNext(&cursor)) {
        const int32_t unit = gScriptServices().mGetObjectUnitIndex(cursor.mObject);
        units.push_back(unit >= 0 ? unit : 1000 + cursor.mIndex);
        if (indices != nullptr) indices->push_back(it.mGetUnitIndex(cursor));
    }
    return units;
}

// Builds the expected list in ascending unit order, so comparing against it checks the visiting
// order as well as the membership.
std::vector<int32_t> AllBut(std::vector<int32_t> left, int32_t first = 0) {
    std::vector<int32_t> out;
    for (int32_t i = first; i < kBattleUnitCount; ++i) {
        bool skip = false;
        for (int32_t l : left) skip = skip || l == i;
        if (!skip) out.push_back(i);
    }
    return out;
}

// The same action is walked twice, first with unit 9 passed over as defeated and then with game
// flag 4095 set, which brings it back.
TEST_F(ScriptActors, SelectorsVisitTheirUnitsInOrderAndPassOverTheDefeated) {
    stcBattleAction action;
    Targets(&action);
    clsScriptWork* work = Work(&action);
    std::vector<int32_t> indices;
    EXPECT_EQ(Select(202, work, eScriptResolver::kActors, &indices), (std::vector<int32_t>{4, 0}));
    EXPECT_EQ(indices, (std::vector<int32_t>{4, 0})) << "202 gives each target's unit index";
    // 202 follows the target list and gives 4 before 0. 215 takes the acting unit as well and goes
    // by ascending unit index, so the same targets come out as 0, 2, 4.
    EXPECT_EQ(Select(215, work), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(Select(20000, work), (std::vector<int32_t>{2, 4})) << "unit 0 is never visited";
    // 10000 takes the units outside the action. Unit 9 is missing too: being defeated does not
    // turn a target into an outsider.
    EXPECT_EQ(Select(10000, work), AllBut({0, 2, 4, 9}));
    EXPECT_EQ(Select(30000, work), AllBut({9}));
    EXPECT_EQ(Select(151, work), (std::vector<int32_t>{4}));
    EXPECT_EQ(Select(162, work), (std::vector<int32_t>{})) << "slot 2 holds the defeated unit";
    EXPECT_EQ(Select(201, work), (std::vector<int32_t>{}));
    // A plain unit id is looked up directly, so the defeated mark has no effect on it, whereas 162
    // reaches the same unit through its slot and comes back empty.
    EXPECT_EQ(Select(9, work), (std::vector<int32_t>{9})) << "a unit id is not a participant id";

    // With flag 4095 set the defeated mark no longer hides a unit. 202 then lists all three
    // targets in list order, and 30000 covers the whole unit array.
    gSetGameFlag(4095);
    EXPECT_EQ(Select(202, work), (std::vector<int32_t>{4, 0, 9}));
    EXPECT_EQ(Select(162, work), (std::vector<int32_t>{9}));
    EXPECT_EQ(Select(30000, work), AllBut({}));
}

// Selectors that draw on an action come back empty without one. 10000 turns into the full unit
// array, because nobody takes part and so nobody is left out.
TEST_F(ScriptActors, SelectorsWithoutAnActionAndOverEventActors) {
    clsScriptWork* work = Work(nullptr);
    EXPECT_TRUE(Select(202, work).empty());
    EXPECT_TRUE(Select(215, work).empty());
    EXPECT_TRUE(Select(20000, work).empty());
    EXPECT_EQ(Select(10000, work), AllBut({}));
    std::vector<int32_t> actors;
    // Select reports an event actor as 1000 plus its place in the selection. For 25000, which
    // visits them all from the first, that number equals the actor's id.
    for (int32_t i = 0; i < kEventActorCount; ++i) actors.push_back(1000 + i);
    EXPECT_EQ(Select(25000, work), actors);
    EXPECT_EQ(Select(25000, work, eScriptResolver::kObjects), actors);
    // The units-only resolver turns every event actor into null, so the walk finds nothing to stop
    // at. The objects resolver above gives the same list as the actors one.
    EXPECT_TRUE(Select(25000, work, eScriptResolver::kUnits).empty());
    // A single id makes a selection of one, whose cursor index is 0. The expected 1000 is that
    // index as Select reports it, not the id 1005.
    EXPECT_EQ(Select(1005, work), (std::vector<int32_t>{1000}));
    EXPECT_TRUE(Select(1005, work, eScriptResolver::kUnits).empty());
}

TEST_F(ScriptActors, SelectionQueries) {
    stcBattleAction action;
    ThreeActors(&action);
    clsScriptWork* work = Work(&action);
    // Ids 103, 160 and 215 go through the action and count as action members, while the plain unit
    // id 3 and the outsiders of 10000 do not. The event actor query accepts 1063 but not 1064,
    // although 1064 still resolves to an object; its upper end is therefore lower than that of the
    // actor lookup, which runs to 1095.
    const struct {
        int32_t selector;
        bool member;
        bool eventActors;
    } rows[] = {{160, true, false},   {103, true, false},   {3, false, false}, {215, true, false},
                {10000, false, false}, {1063, false, true}, {1064, false, false}, {25000, false, true}};
    for (const auto& r : rows) {
        clsScriptCharaIterator it(r.selector, work);
        stcScriptCharaCursor cursor;
        it.mBegin(&cursor);
        // The queries are asked about the object the cursor stands on, so a selector that finds
        // nothing has to stop the test here.
        ASSERT_NE(cursor.mObject, nullptr) << r.selector;
        EXPECT_EQ(it.mIsActionMember(cursor), r.member) << r.selector;
        EXPECT_EQ(it.mIsEventActorSelection(cursor), r.eventActors) << r.selector;
    }
}

// ---- position targets

TEST_F(ScriptActors, PositionTargetsByIdRange) {
    stcBattleAction action;
    Targets(&action);
    // With cells 12 units wide, the point (120, 240) falls in cell (10, 20). The height set for
    // that cell below is what target 214 picks up.
    action.mTargetX = 120;
    action.mTargetZ = 240;
    action.mMarkCell(3, 4);
    action.mMarkCell(10, 20);
    g_BattleUnits[4].mSetPosition(10.0f, -20.0f, 30.0f);
    // The second position is kept one unit away from the current one on each axis, so ids 10151
    // and 151 cannot be mistaken for each other.
    g_BattleUnits[4].mOriginX = 11.0f;
    g_BattleUnits[4].mOriginY = -21.0f;
    g_BattleUnits[4].mOriginZ = 31.0f;
    g_HexMap.mSetCellHeight(3, 4, -24.0f);
    g_HexMap.mSetCellHeight(10, 20, -6.0f);
    g_MapGimmicks.mStart.mX = 60.0f;
    g_MapGimmicks.mStart.mZ = 84.0f;
    g_ScriptPositionSlots[7][0] = 1.0f;
    g_ScriptPositionSlots[7][1] = 2.0f;
    g_ScriptPositionSlots[7][2] = 3.0f;
    // The camera's target is read first and the expectation for 211 is built from it, so the row
    // holds wherever the camera happens to look.
    float camera[3];
    g_GameCamera.mGetTarget(camera);
    clsScriptWork* work = Work(&action);
    // The offset goes in through `v` and is added to the point found. A marked cell counts from
    // its centre: cell (3, 4) is at 3 * 12 + 6 = 42 and 4 * 12 + 6 = 54, so offset (1, 2, 3) gives
    // (43, 2 - 24, 57). The start marker (60, 84) also gains 6, giving 67 and 91 with offset 1.
    // For 201 the offset itself is the map point: (36, 48) is cell (3, 4), its height -24 becomes
    // y, and the 99 passed in is dropped. Targets that find no point leave the offset as it was.
    const struct {
        const char* name;
        bool withAction;
        int32_t id;
        float offset[3];
        float expected[3];
        ChrAnmObj* object;
    } rows[] = {
        {"10151: the first target's current position", true, 10151, {0, 5, 0}, {10, -15, 30}, Unit(4)},
        {"151: its second position", true, 151, {0, 5, 0}, {11, -16, 31}, Unit(4)},
        {"201: a map point at its stand height", true, 201, {36, 99, 48}, {36, -24, 48}, nullptr},
        {"203: the start marker", true, 203, {1, 0, 1}, {67, 0, 91}, nullptr},
        {"211: the camera's target", true, 211, {1, 2, 3}, {camera[0] + 1, camera[1] + 2, camera[2] + 3}, nullptr},
        {"214: the action's point", true, 214, {0, 1, 0}, {120, -5, 240}, nullptr},
        {"214 without an action", false, 214, {4, 5, 6}, {4, 5, 6}, nullptr},
        {"305: an unused slot", true, 305, {4, 5, 6}, {4, 5, 6}, nullptr},
        {"307: a stored slot", true, 307, {4, 5, 6}, {5, 7, 9}, nullptr},
        {"212 without an attack area", true, 212, {4, 5, 6}, {4, 5, 6}, nullptr},
        {"500: the first marked cell at its stand height", true, 500, {1, 2, 3}, {43, 2 - 24, 57}, nullptr},
        {"501: the second marked cell", true, 501, {0, 0, 0}, {126, -6, 246}, nullptr},
        {"502 beyond the marked cells", true, 502, {4, 5, 6}, {4, 5, 6}, nullptr},
        {"500 without an action", false, 500, {4, 5, 6}, {4, 5, 6}, nullptr},
        {"596 beyond the cells", true, 596, {4, 5, 6}, {4, 5, 6}, nullptr},
        {"240: no point", true, 240, {4, 5, 6}, {4, 5, 6}, nullptr},
        {"1005: an event actor", true, 1005, {0, 0, 0}, {0, 0, 0}, &g_EventActors[5]},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Work(nullptr) rebuilds the shared work in place, so `work` loses its action as well. It
        // is rebuilt at the end of the row for the rows that follow.
        clsScriptWork* w = r.withAction ? work : Work(nullptr);
        // The fourth component starts at 7, a value no row produces, so a write to it would show.
        float v[4] = {r.offset[0], r.offset[1], r.offset[2], 7.0f};
        EXPECT_EQ(gResolveScriptPosition(w, r.id, v), r.object);
        EXPECT_FLOAT_EQ(v[0], r.expected[0]);
        EXPECT_FLOAT_EQ(v[1], r.expected[1]);
        EXPECT_FLOAT_EQ(v[2], r.expected[2]);
        EXPECT_EQ(v[3], 7.0f) << "w is carried along";
        if (!r.withAction) work = Work(&action);
    }
}

// A ship whose side-0 model stands at (100, -10, 200) and whose side-1
// model at (300, -20, 400); the player's crew place 0 stands at
// cell (5, 6) with height 4 and mounts (1, 2, 3) apart.
class ScriptShipPoints : public ScriptActors {
protected:
    // Run before the crews are filled and again on teardown. The selected index goes back to 0
    // along with the saved crew 1 that SetUp selects.
    static void ResetCrews() {
        g_FloorPirateCrewA.mReset();
        g_FloorPirateCrewB.mReset();
        g_GameWork.pirates[1].mReset();
        g_SelectedCrewIndex = 0;
    }
    static void SetModel(int32_t i, float x, float y, float z) {
        g_PirateShip.mModels[i].mPosition[0] = x;
        g_PirateShip.mModels[i].mPosition[1] = y;
        g_PirateShip.mModels[i].mPosition[2] = z;
    }
    void SetUp() override {
        ScriptActors::SetUp();
        g_PirateShip.mReset();
        // A side refers to its model by index. Side 0 uses model 0 and side 1 model 1, placed far
        // apart so that an expected point shows which of them it was measured from.
        g_PirateShip.mSideModel[0] = 0;
        g_PirateShip.mSideModel[1] = 1;
        SetModel(0, 100.0f, -10.0f, 200.0f);
        SetModel(1, 300.0f, -20.0f, 400.0f);
        // The crews' places come from their records: the first working
        // crew's deck point A and part offsets, the second's extent, the
        // selected saved crew's start place and one part offset.
        ResetCrews();
        g_FloorPirateCrewA.mShipValues[kShipDeckAx] = 5;
        g_FloorPirateCrewA.mShipValues[kShipDeckAz] = 6;
        g_FloorPirateCrewA.mShipValues[kShipDeckAh] = 4;
        // The three arrays hold the x, y and z of each part's mount. Part 0 gets (1, 2, 3) and
        // part 1 gets (2, 4, 6), so a wrong part or a swapped axis changes the result.
        for (int32_t i = 0; i < 6; ++i) {
            g_FloorPirateCrewA.mPartValueA[i] = i + 1;
            g_FloorPirateCrewA.mPartValueB[i] = 2 * (i + 1);
            g_FloorPirateCrewA.mPartValueC[i] = 3 * (i + 1);
        }
        // Crew 1 is selected, not 0, so a lookup that ignored the selected index would read an
        // empty crew.
        g_SelectedCrewIndex = 1;
        clsPirate& current = g_GameWork.pirates[1];
        current.mStartColumn = 2;
        current.mStartRow = 3;
        current.mStartHeight = -6;
        current.mPartValueA[1] = 50;
        g_FloorPirateCrewB.mShipValues[kShipDeckEx] = 7;
        g_FloorPirateCrewB.mShipValues[kShipDeckEz] = 9;
        g_FloorPirateCrewB.mShipValues[kShipDeckAz] = 1;
        g_FloorPirateCrewB.mShipValues[kShipDeckAh] = 2;
        g_ShipPointTable[0][0] = 1;
        g_ShipPointTable[0][1] = 2;
        g_ShipPointTable[0][2] = 3;
        g_ShipPointTable[3][0] = 10;
        g_PirateBattle.mGoalCells[1][0] = 2;  // boarding cell 1 is the goal cell of side 1
        g_PirateBattle.mGoalCells[1][1] = 3;
        g_FloorSpecialPoints[1] = {0.5f, 1.5f, 2.5f};
    }
    // The ship and pirate globals are this fixture's own additions, so they are put back here
    // before the base fixture clears the rest.
    void TearDown() override {
        g_PirateShip.mReset();
        ResetCrews();
        for (auto& e : g_ShipPointTable) e[0] = e[1] = e[2] = 0;
        gResetPirateBattle();
        g_FloorSpecialPoints[0] = g_FloorSpecialPoints[1] = {0.0f, 0.0f, 0.0f};
        g_RandomFloorInfo.mFloorPirateIds[0] = g_RandomFloorInfo.mFloorPirateIds[1] = 0;
        gShipBattleSide() = 0;
        g_RandomFloorPirateId = 0;
        gClearGameFlag(3430);
        ScriptActors::TearDown();
    }
};

TEST_F(ScriptShipPoints, PointsCombineTheShipsAndCrewsPlaces) {
    // Only target 209 reads this cell. Its centre is (30, 42), which with offset 1 on each axis
    // gives (31, -9 + 1, 43).
    g_HexMap.mSetCellHeight(2, 3, -9.0f);
    // Most rows are a model's place plus the offset plus a shift. 207 takes model 1 and crew 0's
    // deck cell (5, 6) at height 4: 300 + 60 + 1 = 361, -20 - 4 + 1 = -23 and 400 + 72 + 1 = 473.
    // 298 takes model 0 and the centre of the saved crew's cell (2, 3), but adds its height of -6:
    // 131, -10 - 6 + 1 = -15 and 243. 205 and 206 take y from the model alone, without the
    // offset's 1.
    const struct {
        const char* name;
        int32_t id;
        void (*setUp)();
        float expected[3];  // for the offset (1, 1, 1)
    } rows[] = {
        {"250: second side, kind 2", 250, [] { g_PirateShip.mSideShipId[1] = 2; }, {356, -36.2f, 494}},
        {"250 mirrored in a pirate battle on side 2", 250,
         [] {
             g_PirateShip.mSideShipId[1] = 2;
             gSetGameFlag(3437);
             gShipBattleSide() = 2;
         },
         {354, -36.2f, 488}},
        {"250: the player's own ship takes no shift", 250,
         [] {
             g_PirateShip.mSideShipId[1] = 2;
             g_RandomFloorInfo.mFloorPirateIds[1] = 200;  // the player's own crew
         },
         {302, -17, 404}},
        {"233: first side, kind 4", 233, [] { g_PirateShip.mSideShipId[0] = 4; }, {189, -9, 267}},
        {"205: the first part's height replaces y", 205, nullptr, {101, -10, 201}},
        {"206", 206, nullptr, {301, -20, 401}},
        {"207: placed by crew 0", 207, nullptr, {361, -23, 473}},
        {"209: boarding cell 1 (2, 3)", 209, nullptr, {31, -8, 43}},
        {"271: crew 0's mount when its pirate is the player's", 271, [] { g_RandomFloorPirateId = 200; },
         {103, -5, 207}},
        {"271: the current crew's mount in a random floor", 271, [] { gSetGameFlag(3430); }, {151, -9, 201}},
        {"271: another pirate without its pirate.dat row", 271, [] { g_RandomFloorPirateId = 7; }, {1, 1, 1}},
        {"283: the second part", 283, nullptr, {301, -19, 401}},
        {"290 outside a pirate battle", 290, nullptr, {1, 1, 1}},
        {"290: the height of model 0", 290, [] { gSetGameFlag(3437); }, {397, -11, 397}},
        {"296: the floor's second special point", 296, nullptr, {1.5f, 2.5f, 3.5f}},
        {"298: the current crew on the floor", 298, nullptr, {131, -15, 243}},
        {"245: no point", 245, nullptr, {1, 1, 1}},
    };
    // The 271 rows differ only in whose crew is read. The player's own pirate uses crew 0's second
    // mount (2, 4, 6), giving 100 + 2 + 1 = 103. With flag 3430 the selected crew's 50 is used,
    // giving 151 with nothing added on y or z. A pirate without a row leaves the offset alone,
    // without even the model's place.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.setUp != nullptr) r.setUp();
        float v[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        EXPECT_EQ(gResolveScriptPosition(Work(nullptr), r.id, v), nullptr);
        EXPECT_FLOAT_EQ(v[0], r.expected[0]);
        EXPECT_FLOAT_EQ(v[1], r.expected[1]);
        EXPECT_FLOAT_EQ(v[2], r.expected[2]);
        // A row's setUp changes globals that later rows must not see, so flags, ship kinds, pirate
        // ids and the battle side are cleared after each row. The models and crews stay, since no
        // row changes them.
        gClearGameFlags();
        g_PirateShip.mSideShipId[0] = g_PirateShip.mSideShipId[1] = 0;
        g_RandomFloorInfo.mFloorPirateIds[1] = 0;
        gShipBattleSide() = 0;
        g_RandomFloorPirateId = 0;
        gClearGameFlag(3430);
    }
}

// Another pirate's mounts: pirate 7 sails ship 3, whose mount parts are
// 100 (column 2), 0, 310, 320 (no row), 330 (column 45 does not exist in a
// part row: its first part names it) and -1.
TEST_F(ScriptShipPoints, AnotherPiratesMountsComeFromItsShipTables) {
    // Three tables are chained: the pirate's row names the ship, the ship's row lists six part
    // ids, and each part's row holds mount positions by column. Id 270 + n asks for the nth part
    // of the list.
    fixtures::PirateCrewRowDesc pirate;
    pirate.id = 7;
    pirate.ship = 3;
    fixtures::ShipDatRowDesc ship;
    ship.key = 3;
    // 0xFFFF fills the sixth place and reads back as -1 in 16 bits, which is the part id the row
    // for 275 expects to find.
    ship.parts = {100, 0, 310, 320, 330, 0xFFFF};
    game_test::BoundTable pirates(&g_PirateDat, fixtures::MakePlainMember({fixtures::PirateCrewRow(pirate)}));
    game_test::BoundTable ships(&g_ShipDat, fixtures::MakePlainMember({fixtures::ShipDatRow(ship)}));
    game_test::BoundTable parts(&g_ShipPartsData,
                                fixtures::MakeShipPartTable({fixtures::ShipPartRow(100).mountSet(2).position(2, 4, 5, 6),
                                                             fixtures::ShipPartRow(310).position(2, -7, 8, 9).position(0, 1, 1, 1),
                                                             fixtures::ShipPartRow(330).mountSet(45).position(2, 3, 3, 3)}));
    // The first part picks the column for the whole ship, here 2 from part 100. Id 272 thus takes
    // (-7, 8, 9) from part 310: 100 - 7 + 1 = 94, -10 + 8 + 1 = -1 and 200 + 9 + 1 = 210. Where a
    // part or a pirate has no row, the offset returns unchanged, so the model's place is left out
    // too.
    const struct {
        int32_t pirateId;
        int32_t id;
        float expected[3];  // for the offset (1, 1, 1), from model 0 at (100, -10, 200)
    } rows[] = {
        {7, 270, {105, -4, 207}},  // the first part's own triple in its column
        {7, 271, {1, 1, 1}},       // part id 0
        {7, 272, {94, -1, 210}},   // column 2 of part 310, not column 0
        {7, 273, {1, 1, 1}},       // part 320 has no row
        {7, 274, {104, -6, 204}},  // column 2 of part 330 although its own column is 45
        {7, 275, {1, 1, 1}},       // part id -1
        {8, 270, {1, 1, 1}},       // pirate 8 has no row
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "pirate " << r.pirateId << " id " << r.id);
        g_RandomFloorPirateId = r.pirateId;
        // An offset of 1 on each axis makes the "adds nothing" result a visible (1, 1, 1),
        // different from an untouched zero vector.
        float v[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        EXPECT_EQ(gResolveScriptPosition(Work(nullptr), r.id, v), nullptr);
        EXPECT_FLOAT_EQ(v[0], r.expected[0]);
        EXPECT_FLOAT_EQ(v[1], r.expected[1]);
        EXPECT_FLOAT_EQ(v[2], r.expected[2]);
    }
}

// A ship whose first mount part names a column outside the 45 of a part
// row (0-44) adds nothing for any mount.
TEST_F(ScriptShipPoints, AMountColumnOutsideThePartRowAddsNothing) {
    fixtures::PirateCrewRowDesc pirate;
    pirate.id = 7;
    pirate.ship = 3;
    fixtures::ShipDatRowDesc ship;
    ship.key = 3;
    // Part 100 stands first, where it supplies the column, and second, where id 271 looks for its
    // mount. One part row therefore drives both steps.
    ship.parts = {100, 100, 0, 0, 0, 0};
    game_test::BoundTable pirates(&g_PirateDat, fixtures::MakePlainMember({fixtures::PirateCrewRow(pirate)}));
    game_test::BoundTable ships(&g_ShipDat, fixtures::MakePlainMember({fixtures::ShipDatRow(ship)}));
    // 45 is one past the last column and -1 lies below the first, and both have to be refused. 44
    // is the last valid column and shows that the bound is not one too tight: its (2, 2, 2) gives
    // 100 + 2 + 1 = 103 and 200 + 2 + 1 = 203.
    for (int16_t column : {int16_t{45}, int16_t{-1}, int16_t{44}}) {
        SCOPED_TRACE(column);
        game_test::BoundTable parts(&g_ShipPartsData,
                                    fixtures::MakeShipPartTable({fixtures::ShipPartRow(100).mountSet(column).position(44, 2, 2, 2)}));
        g_RandomFloorPirateId = 7;
        float v[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        gResolveScriptPosition(Work(nullptr), 271, v);
        EXPECT_FLOAT_EQ(v[0], column == 44 ? 103.0f : 1.0f);
        EXPECT_FLOAT_EQ(v[2], column == 44 ? 203.0f : 1.0f);
    }
}

// Starting from (1, 0), only 90, -90 and 180 turn the offset. 270 leaves it as it is and is not
// folded to -90, so a caller has to pass the quarter turn back as -90.
TEST(ScriptCells, OffsetsTurnByRightAnglesOnly) {
    const int32_t rows[][3] = {{180, -1, 0}, {90, 0, -1}, {-90, 0, 1}, {45, 1, 0}, {0, 1, 0}, {270, 1, 0}};
    for (const auto& r : rows) {
        int32_t dx = 1, dz = 0;
        gTurnCellOffset(r[0], &dx, &dz);
        EXPECT_EQ(dx, r[1]) << r[0];
        EXPECT_EQ(dz, r[2]) << r[0];
    }
}

TEST_F(ScriptActors, SkillAreaCellsAreTestedFromTheUnitTurned) {
    // Skill 50 reaches 0 cells (measured from the unit) over area 5: cell 0
    // at the origin, cell 1 one cell along x, cell 2 of kind 0.
    fixtures::RowBytes magic = fixtures::MagicRow(50);
    // This word of the skill's row names attack area 5, the area whose entry is bound below with
    // three cells starting at cell 0.
    magic.u16(336, 5);
    game_test::BoundTable magicTable(&g_MagicDat, fixtures::MakePlainMember({magic}));
    game_test::BoundTable areas(&g_AttackMapDataBase,
                                fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(5, 0, 3)},
                                                              {fixtures::AttackCell(0, 0, 1), fixtures::AttackCell(1, 0, 1),
                                                               fixtures::AttackCell(0, 1, 0)}));
    stcCharaRecord& record = g_TempCharaRecords[2];
    record.mClear();
    clsCharacter& unit = g_BattleUnits[2];
    unit.mRecord = &record;
    // Dividing by the cell width of 12 puts the unit in cell (2, 4), from 30 / 12 and 54 / 12.
    // Cell 1 of the area, one step along x, is then (3, 4) when unturned, (2, 3) at 90 degrees and
    // (1, 4) at 180.
    unit.mOriginX = 30.0f;
    unit.mOriginZ = 54.0f;
    EXPECT_TRUE(gIsSkillAreaCellFree(&unit, 50, 1, 90)) << "cell (2, 4) turned to (2, 3)";
    // A non-zero attribute makes the cell taken. The query that passed one line earlier now fails,
    // which proves that the turned cell (2, 3) is the one looked up.
    g_HexMap.mSetCellAttr(2, 3, 1);
    EXPECT_FALSE(gIsSkillAreaCellFree(&unit, 50, 1, 90));
    EXPECT_TRUE(gIsSkillAreaCellFree(&unit, 50, 1, 45)) << "45 leaves the offset: (3, 4)";
    EXPECT_FALSE(gIsSkillAreaCellFree(&unit, 50, 0, 0)) << "the origin cell is never tested";
    EXPECT_FALSE(gIsSkillAreaCellFree(&unit, 50, 2, 0)) << "a cell of kind 0";
    EXPECT_FALSE(gIsSkillAreaCellFree(&unit, 50, 7, 0)) << "beyond the area";
    EXPECT_TRUE(gIsSkillAreaCellFree(&unit, 50, 1, 180)) << "(1, 4)";
    // System values 62500-62599 test cell id - 62500 of the action's skill
    // area for unit 101, turned by the root's facing (0 here).
    stcBattleAction action;
    action.mClear();
    action.mAddActor(2);
    action.mSkillId = 50;
    // With facing 0, cell 1 is (3, 4), still free, so 62501 reads 1. The others read 0 for the
    // reasons met above: the origin cell, a cell of kind 0, and two indices beyond the area's
    // three cells.
    const int32_t values[][2] = {{62500, 0}, {62501, 1}, {62502, 0}, {62537, 0}, {62599, 0}};
    for (const auto& [id, expected] : values) {
        // Starting from -99 shows that the call writes its 0 and does not just leave the slot
        // alone.
        int16_t value = -99;
        Work(&action)->mGetSystemValue(id, &value);
        EXPECT_EQ(value, expected) << id;
    }
    // -0.5 is less than one cell outside the map. Cut to a whole number, -0.5 / 12 would become
    // column 0, so the sign of the origin has to be caught before the cell is worked out.
    unit.mOriginX = -0.5f;
    EXPECT_FALSE(gIsSkillAreaCellFree(&unit, 50, 1, 0)) << "an origin below 0";
    // 12 * 39 puts the unit in column 39, the last one. Cell 1 of the area then falls in column
    // 40, outside the map, and counts as not free.
    unit.mOriginX = 12.0f * 39;
    EXPECT_FALSE(gIsSkillAreaCellFree(&unit, 50, 1, 0)) << "off the 40-cell map";
}

// Position targets 210, 212 and 213 over a real attack area: skill 50's
// area 5 has cells (0, 0), (1, 0), (2, 0) and (0, 1), turned to the acting
// unit's facing and measured from the first; the action's point is
// (120, 240). Targets 4 and 9 stand (second position) at y -2 and -20.
TEST_F(ScriptActors, TheAttackAreaMiddleTurnsWithTheActorAndTakesTheTargetsHeights) {
    fixtures::RowBytes magic = fixtures::MagicRow(50);
    magic.u16(fixtures::kMagicRowAttackArea, 5);
    game_test::BoundTable magicTable(&g_MagicDat, fixtures::MakePlainMember({magic}));
    game_test::BoundTable areas(
        &g_AttackMapDataBase,
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(5, 0, 4)},
                                      {fixtures::AttackCell(0, 0, 1), fixtures::AttackCell(1, 0, 1),
                                       fixtures::AttackCell(2, 0, 1), fixtures::AttackCell(0, 1, 1)}));
    g_TempCharaRecords[2].mClear();
    g_BattleUnits[2].mRecord = &g_TempCharaRecords[2];
    // Only the second position is set, since the target heights are taken from there. The mean of
    // -2 and -20 is -11, and the value 213 expects is -2, the numerically larger of the two.
    g_BattleUnits[4].mOriginY = -2.0f;
    g_BattleUnits[9].mOriginY = -20.0f;
    // Facing 0: sums (3, 1), middle (3 * 12 / 4, 1 * 12 / 4) = (9, 3) from
    // the point, cell (10, 20). Facing 90 turns the cells to (0, -1),
    // (0, -2), (1, 0): sums (1, -3), middle (3, -9), cell (10, 19).
    g_HexMap.mSetCellHeight(10, 20, -6.0f);
    // The turned middle is (123, 231) and falls in row 19, not 20. The two heights, -6 and -30,
    // tell which of the cells was used for y.
    g_HexMap.mSetCellHeight(10, 19, -30.0f);
    stcBattleAction withTargets;
    withTargets.mClear();
    withTargets.mAddActor(2);
    withTargets.mAddTarget(0, 4);
    withTargets.mAddTarget(1, 9);
    stcBattleAction noTargets;
    noTargets.mClear();
    noTargets.mAddActor(2);
    // Both actions get the same skill and point, so the rows for 212 and 213 differ only in
    // whether there are targets.
    for (stcBattleAction* a : {&withTargets, &noTargets}) {
        a->mSkillId = 50;
        a->mTargetX = 120;
        a->mTargetZ = 240;
    }
    // The offset here is (1, 2, 3). At facing 0 the middle is (120 + 9, 240 + 3), so 210 gives
    // 130, 2 - 6 = -4 and 246. When 212 or 213 has no targets to take a height from, the whole
    // point is dropped, x and z included, and not just the height.
    const struct {
        const char* name;
        stcBattleAction* action;
        int16_t facing;
        int32_t id;
        float expected[3];
    } rows[] = {
        {"210: the middle at its stand height", &withTargets, 0, 210, {130, -4, 246}},
        {"212: the targets' mean height", &withTargets, 0, 212, {130, 2 - 11, 246}},
        {"213: the targets' highest", &withTargets, 0, 213, {130, 2 - 2, 246}},
        {"210 turned by the actor's facing", &withTargets, 90, 210, {124, 2 - 30, 234}},
        {"213 turned by the actor's facing", &withTargets, 90, 213, {124, 2 - 2, 234}},
        {"210 of an action without targets", &noTargets, 0, 210, {130, -4, 246}},
        {"212 of an action without targets adds nothing", &noTargets, 0, 212, {1, 2, 3}},
        {"213 of an action without targets adds nothing", &noTargets, 0, 213, {1, 2, 3}},
        {"210 without an action adds nothing", nullptr, 0, 210, {1, 2, 3}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The area turns with the acting unit's own facing, not with a facing stored in the
        // action, so each row sets it on unit 2.
        g_BattleUnits[2].mFacing = r.facing;
        float v[4] = {1.0f, 2.0f, 3.0f, 0.0f};
        EXPECT_EQ(gResolveScriptPosition(Work(r.action), r.id, v), nullptr);
        EXPECT_FLOAT_EQ(v[0], r.expected[0]);
        EXPECT_FLOAT_EQ(v[1], r.expected[1]);
        EXPECT_FLOAT_EQ(v[2], r.expected[2]);
    }
}

// 240 names no point, so what is left in `v` is the turned offset alone. At 90 degrees (1, 0)
// becomes (0, -1) in x and z, the same sense in which cell offsets turn, and y is untouched.
TEST_F(ScriptActors, TheOffsetTurnsWithTheRootsFacing) {
    clsScriptWork* work = Work(nullptr);
    work->mSetFacing(90);
    float v[4] = {1.0f, 2.0f, 0.0f, 0.0f};
    gResolveScriptPosition(work, 240, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
    EXPECT_FLOAT_EQ(v[2], -1.0f);
}

TEST_F(ScriptActors, TheFreeAreaMiddleAddsTheStandHeight) {
    // The free block spans columns 3 to 10 and rows 2 to 7. Its middle cell is (3 + 10) / 2 = 6
    // and (2 + 7) / 2 = 4, both cut to whole numbers, with its centre at (78, 54). The offset (1,
    // 3, 2) turns that into 79 and 56.
    for (int32_t x = 0; x < 40; ++x)
        for (int32_t z = 0; z < 40; ++z) g_HexMap.mSetCellAttr(x, z, (x >= 3 && x <= 10 && z >= 2 && z <= 7) ? 0 : 1);
    g_HexMap.mSetCellHeight(6, 4, -12.0f);
    float v[4] = {1.0f, 3.0f, 2.0f, 0.0f};
    EXPECT_EQ(gResolveScriptPosition(Work(nullptr), 204, v), nullptr);
    EXPECT_FLOAT_EQ(v[0], 79.0f);
    EXPECT_FLOAT_EQ(v[2], 56.0f);
    EXPECT_FLOAT_EQ(v[1], 3.0f - 12.0f) << "204 adds the stand height";
}

TEST_F(ScriptActors, TheSelectionPositionTargetTakesEachObjectsOwnPosition) {
    stcBattleAction action;
    Targets(&action);
    clsScriptWork* work = Work(&action);
    g_BattleUnits[4].mSetPosition(10.0f, -20.0f, 30.0f);
    g_BattleUnits[0].mSetPosition(1.0f, 2.0f, 3.0f);
    const float offset[4] = {0.0f, 5.0f, 0.0f, 0.0f};
    // With 10215 there is no single point to work out in advance: the place depends on the object
    // handed to mPositionFor, and that object is also what is returned.
    const stcSelPositionTarget own(202, work, 10215, offset);
    float out[4];
    EXPECT_EQ(own.mPositionFor(Unit(4), out), Unit(4));
    EXPECT_FLOAT_EQ(out[1], -15.0f);
    EXPECT_EQ(own.mPositionFor(Unit(0), out), Unit(0));
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 7.0f);
    // Without an object only the offset remains, so y is the plain 5.
    EXPECT_EQ(own.mPositionFor(nullptr, out), nullptr);
    EXPECT_FLOAT_EQ(out[1], 5.0f);
    // Any other target resolves once.
    const stcSelPositionTarget fixed(202, work, 10151, offset);
    // 10151 names the first target, so the object passed in is ignored: asking for unit 0 still
    // returns unit 4 and its position.
    EXPECT_EQ(fixed.mPositionFor(Unit(0), out), Unit(4));
    EXPECT_FLOAT_EQ(out[0], 10.0f);
    EXPECT_FLOAT_EQ(out[1], -15.0f);
}

// ---- system values

uint8_t* GameWorkBytes() { return reinterpret_cast<uint8_t*>(&g_GameWork); }

TEST_F(ScriptActors, SystemValues) {
    stcBattleAction action;
    Targets(&action);
    action.mSide = 1;
    action.mFacing = 90;
    stcCharaRecord& record = g_TempCharaRecords[0];
    // Record 0 goes to unit 4, the target in slot 0, and record 1 to unit 2, the acting unit. The
    // rows below change the units by writing to these two records, so the pairing has to stay as
    // it is.
    record.mClear();
    record.classId = 1234;
    g_BattleUnits[4].mRecord = &record;
    stcCharaRecord& actorRecord = g_TempCharaRecords[1];
    actorRecord.mClear();
    // The acting unit is given the leader's class, whatever that is, so the leader rows need no
    // fixed class number.
    actorRecord.classId = static_cast<uint16_t>(gGetLeaderClassId());
    g_BattleUnits[2].mRecord = &actorRecord;
    g_BattleUnits[2].mFacing = 100;
    g_BattleUnits[4].mSetPosition(0.0f, -3.0f, 0.0f);
    // The ground height equals the y set just before, which is what the 61000 row calls standing
    // at the ground. Unit 0 passes the same check with both values at 0.
    g_BattleUnits[4].mGroundY = -3.0f;
    g_BattleUnits[4].mOriginX = 24.0f;
    g_BattleUnits[4].mOriginZ = 36.0f;
    // The action's point (26, 40) is cell (2, 3); acting unit 0 (unit 2)
    // stands at cell (1, 1).
    action.mTargetX = 26;
    action.mTargetZ = 40;
    // Cell (1, 1), from 13 / 12 and 20 / 12. Slot 0's unit and the action's point both lie in cell
    // (2, 3), one column and two rows away, so both distance rows expect 3.
    g_BattleUnits[2].mOriginX = 13.0f;
    g_BattleUnits[2].mOriginZ = 20.0f;
    clsScriptWork* work = Work(&action);
    // The camera eases and the text language belong to the running game state and may hold any
    // value. They are saved here and restored after every row.
    const float lens = g_GameCamera.mLensEase.mCurrent;
    const float distance = g_GameCamera.mDistanceEase.mCurrent;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // In several groups the last two digits name a unit: the slot number for a target, or 99 for
    // the first acting unit, as in 61650 and 61699 within one group. Values are 16 bits wide, so
    // the lens at 5120.75 reads 5120 and the distance at 799.5 reads 799, both cut and not
    // rounded. The camera distance gives a code, not an order: 800 is 0, 1000 is 2 and 1300 is 1.
    // For event actor loading the last digits count from actor 1064, so 62931 is 1064 + 31 = 1095.
    const struct {
        const char* name;
        int32_t id;
        void (*setUp)();
        int16_t expected;
    } rows[] = {
        {"game flag 42", 42, [] { gSetGameFlag(42); }, 1},
        {"game flag 43 clear", 43, nullptr, 0},
        {"battle flag 0 of side 1", 10500, [] { gSetBattleFlag(0, 1); }, 1},
        {"battle flag 0 of side 0 is not the work's", 10500, [] { gSetBattleFlag(0, 0); }, 0},
        {"10600 is flag 3900", 10600, [] { gSetGameFlag(3900); }, 1},
        {"game button 9 is not held past its first frame", 60001, nullptr, 0},
        {"cancel held", 60003, [] { gSetButtonHeld(g_CancelButton, true); }, 1},
        {"button 6", 60004, [] { gSetButtonHeld(6, true); }, 1},
        {"button 3", 60005, [] { gSetButtonHeld(3, true); }, 1},
        {"button 2 up", 60006, nullptr, 0},
        {"button 0", 60008, [] { gSetButtonHeld(0, true); }, 1},
        {"facing quadrant 90", 62600, nullptr, 1},
        {"acting unit 0 facing 100", 60210, nullptr, 1},
        {"slot 0 holds a unit", 60400, nullptr, 1},
        {"slot 5 holds none", 60405, nullptr, 0},
        {"acting unit 0 is no target", 60500, nullptr, 0},
        {"class of the unit in slot 0", 61650, nullptr, 1234},
        {"class of acting unit 0", 61699, nullptr, static_cast<int16_t>(gGetLeaderClassId())},
        {"slot 0 is no leader", 61700, nullptr, 0},
        {"acting unit 0 is the leader", 61799, nullptr, 1},
        {"slot 0 stands at its ground height", 61000, nullptr, 1},
        {"slot 1 (unit 0) stands at its ground height 0", 61001, nullptr, 1},
        {"slot 5 holds no unit to stand anywhere", 61005, nullptr, 0},
        {"cells between slot 0 and acting unit 0", 61200, nullptr, 3},
        {"cells from the action's point to acting unit 0", 64000, nullptr, 3},
        {"61996 reads 0", 61996, nullptr, 0},
        {"61997 reads 0", 61997, nullptr, 0},
        {"62300 reads 0", 62300, nullptr, 0},
        {"the talk's choice", 60100, [] { script.ChoiceIndex = 2; }, 2},
        {"the game-work word at 1,505,506", 60600, [] { GameWorkBytes()[1505506] = 0x34, GameWorkBytes()[1505507] = 0x12; },
         0x1234},
        {"distance 800", 60700, [] { g_GameWork.g_CameraDistance = 800; }, 0},
        {"distance 1300", 60700, [] { g_GameWork.g_CameraDistance = 1300; }, 1},
        {"distance 1000", 60700, [] { g_GameWork.g_CameraDistance = 1000; }, 2},
        {"slot 0's class has no row", 60800, nullptr, -1},
        {"slot 0 is merged", 60800, [] { g_TempCharaRecords[0].merge.memberCount = 2; }, 10},
        {"97 names no unit in the split selector", 60897, nullptr, -1},
        {"slot 0's first item is of kind 6", 61100,
         [] {
             g_TempCharaRecords[0].equip[0].itemId = 5;
             g_TempCharaRecords[0].equip[0].kind = 6;
         },
         1},
        {"slot 0's first item is of kind 5", 61100,
         [] {
             g_TempCharaRecords[0].equip[0].itemId = 5;
             g_TempCharaRecords[0].equip[0].kind = 5;
         },
         0},
        {"no first item", 61100, [] { g_TempCharaRecords[0].equip[0].kind = 6; }, 0},
        {"the current map", 61500, [] { g_GameWork.currentMap.mapId = 1234; }, 1234},
        {"the word before the current map id", 61560, [] { g_GameWork.currentMap.value48 = 77; }, 77},
        {"a class outside the unlock table: ten times its family", 61800,
         [] { g_TempCharaRecords[0].classFamily = 123; }, 1230},
        {"class 430", 62100, [] { g_TempCharaRecords[0].classId = 430; }, 50},
        {"class 420 (acting unit 0 by 99)", 62199, [] { g_TempCharaRecords[1].classId = 420; }, 2120},
        {"the tens of the map id", 62800, [] { g_GameWork.currentMap.mapId = 1234; }, 3},
        {"the tens of the map id under flag 1300", 62800,
         [] {
             g_GameWork.currentMap.mapId = 1234;
             gSetGameFlag(1300);
         },
         0},
        {"the crew byte index", 64800, [] { GameWorkBytes()[1505520] = 7; }, 7},
        {"the game-work byte at 1,505,519 is 2", 64802, [] { GameWorkBytes()[1505519] = 2; }, 1},
        {"the game-work byte at 1,505,519 is 3", 64802, [] { GameWorkBytes()[1505519] = 3; }, 0},
        {"the fade's target", 60750, [] { gStartFade(64, 10); }, 64},
        {"the fade's level before its first step", 60751, [] { gStartFade(64, 10); }, 0},
        {"the camera's lens", 60701, [] { g_GameCamera.mLensEase.mCurrent = 5120.75f; }, 5120},
        {"the camera's distance", 60702, [] { g_GameCamera.mDistanceEase.mCurrent = 799.5f; }, 799},
        {"slot 5 holds no unit to face", 61905, nullptr, 0},
        {"event actor 1064 loads its body", 62900, [] { g_EventActors[64].mBodyTicket = 3; }, 1},
        {"event actor 1095 loads a weapon", 62931, [] { g_EventActors[95].mWeaponTickets[1] = 2; }, 1},
        {"event actor 1065 loads nothing", 62901, nullptr, 0},
        {"the text language", 64900, [] { gGetLanguageInfo()->mTextLanguage = 4; }, 4},
    };
    // The work is built once and shared by all rows. Only the globals and records around it
    // change, so each read has to fetch its value afresh.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.setUp != nullptr) r.setUp();
        int16_t value = -99;
        work->mGetSystemValue(r.id, &value);
        EXPECT_EQ(value, r.expected);
        // Everything a setUp above may change is undone here for each row, needed or not. A new
        // row that touches other state needs its reset added to this list, or it will affect the
        // rows after it.
        gClearGameFlags();
        gClearBattleFlags(0);
        gClearBattleFlags(1);
        for (int32_t b : {0, 3, 6}) gSetButtonHeld(b, false);
        gSetButtonHeld(g_CancelButton, false);
        script.ChoiceIndex = 0;
        for (size_t at : {1505506, 1505507, 1505519, 1505520}) GameWorkBytes()[at] = 0;
        g_GameWork.g_CameraDistance = 0;
        g_GameWork.currentMap.mapId = 0;
        g_GameWork.currentMap.value48 = 0;
        g_TempCharaRecords[0].merge.memberCount = 0;
        g_TempCharaRecords[0].equip[0].mClear();
        g_TempCharaRecords[0].classFamily = 0;
        g_TempCharaRecords[0].classId = 1234;
        g_TempCharaRecords[1].classId = static_cast<uint16_t>(gGetLeaderClassId());
        gStartFade(0, 0);
        g_GameCamera.mLensEase.mCurrent = lens;
        g_GameCamera.mDistanceEase.mCurrent = distance;
        g_EventActors[64].mBodyTicket = -1;
        g_EventActors[95].mWeaponTickets[1] = -1;
        gGetLanguageInfo()->mTextLanguage = language;
    }
    // The direction codes of the units through the game camera.
    for (const auto& [id, unit] : {std::pair{61900, 4}, std::pair{61999, 2}}) {
        // The direction depends on where the camera points, so the expected value is asked of the
        // unit itself and not written as a number. 61900 goes by slot 0 to unit 4 and 61999 to the
        // acting unit 2.
        int16_t direction = -99;
        work->mGetSystemValue(id, &direction);
        EXPECT_EQ(direction, g_BattleUnits[unit].mGetDiagonalDirection(&g_GameCamera)) << id;
    }
    // Ids that name no system value leave the slot alone.
    for (int32_t id : {10050, 10001, 10100, -1}) {
        // These ids differ from ones such as 61996, which write a 0. Here 77 has to survive, so a
        // caller's slot keeps whatever it held.
        int16_t value = 77;
        work->mGetSystemValue(id, &value);
        EXPECT_EQ(value, 77) << id;
    }
    // Without an action the action's values read 0.
    clsScriptWork* bare = Work(nullptr);
    // The flag is set, and with an action 10600 would read 1 as in the table above. The 0 shows
    // that the missing action decides before the flag is looked at.
    gSetGameFlag(3900);
    int16_t value = -1;
    bare->mGetSystemValue(10600, &value);
    EXPECT_EQ(value, 0);
    bare->mGetSystemValue(60400, &value);
    EXPECT_EQ(value, 0);
    g_BattleUnits[4].mRecord = nullptr;
    g_BattleUnits[2].mRecord = nullptr;
}

// The values of the battle action (per-slot hit values, further acting
// units), of the battle's unit placement list, of the indexed crew's size
// and of the pirate battle.
TEST_F(ScriptActors, SystemValuesOfTheActionThePlacementListAndThePirateBattle) {
    stcBattleAction action;
    Targets(&action);
    // Results are 16 bits wide, so 0x12345 has to come back as 0x2345.
    action.mHitKind[0] = 0x12345;  // its low 16 bits
    action.mHitKind[2] = 2;
    action.mHitKind[7] = 9;  // slot 7 holds no unit
    action.mJoinCount = 3;
    // The first index is the entry and the second the coordinate. The ids follow as 63000 + 100 *
    // coordinate + entry, so 63110 is entry 10's second coordinate and 63204 is entry 4's third,
    // where 0x10064 is cut to 0x64.
    g_UnitPlacementList.mCoords[0][0] = 36;
    g_UnitPlacementList.mCoords[10][1] = -7;
    g_UnitPlacementList.mCoords[4][2] = 0x10064;
    g_UnitPlacementList.mCount = 11;
    // 60200 and the ids from 60450 both give slot 0's value, but they report absence differently:
    // without an action the first reads 0 and the others -1. Slot 7 has a value of 9 and still
    // reads -1, because a slot without a unit is treated as empty. 63011 asks for the entry after
    // the last of the 11 and reads 0.
    const struct {
        const char* name;
        bool withAction;
        int32_t id;
        int16_t expected;
    } rows[] = {
        {"slot 0's value", true, 60200, 0x2345},
        {"slot 0's value without an action", false, 60200, 0},
        {"slot 0 by the slot values", true, 60450, 0x2345},
        {"slot 2", true, 60452, 2},
        {"an empty slot", true, 60457, -1},
        {"slot 31 empty", true, 60481, -1},
        {"a slot without an action", false, 60452, -1},
        {"further acting units", true, 60900, 3},
        {"further acting units without an action", false, 60900, 0},
        {"entry 0, first coordinate", true, 63000, 36},
        {"entry 10, second coordinate", true, 63110, -7},
        {"entry 4, third coordinate (low 16 bits)", true, 63204, 0x64},
        {"entry 5, first coordinate", true, 63005, 0},
        {"the list's count", true, 63400, 11},
        {"63011 names nothing", true, 63011, 0},
        {"no pirate battle", true, 64804, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        int16_t value = -99;
        Work(r.withAction ? &action : nullptr)->mGetSystemValue(r.id, &value);
        EXPECT_EQ(value, r.expected);
    }
    // The crew the game work's crew index names: 11 placements, two of the
    // words at 490-498 set, bytes 488 and 489 add 3 and 1: 17 places.
    fixtures::RowBytes crew(fixtures::kPirateRowSize);
    // The two set words, 40 and 1, count as one place each whatever their size. The sum is 11 + 2
    // + 3 + 1 = 17, so ids 63600 to 63616 read 1 and 63617 is the first to read 0.
    crew.u16(fixtures::kPirateKeyAt, 9).u8(488, 3).u8(489, 1).u16(492, 40).u16(498, 1);
    game_test::BoundTable pirates(&g_PirateDat, fixtures::MakePlainMember({crew}));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&g_GameWork);
    // The first byte is the crew index, and with index 2 the second byte holds the pirate id. Its
    // 9 matches the key of the row just bound; changing it to 8 later makes the lookup miss.
    bytes[1505520] = 2;
    bytes[1505529] = 9;
    const struct {
        int32_t id;
        int16_t expected;
    } places[] = {{63600, 1}, {63616, 1}, {63617, 0}, {63699, 0}};
    for (const auto& p : places) {
        int16_t place = -99;
        Work(nullptr)->mGetSystemValue(p.id, &place);
        EXPECT_EQ(place, p.expected) << p.id;
    }
    bytes[1505529] = 8;
    int16_t none = -99;
    Work(nullptr)->mGetSystemValue(63600, &none);
    EXPECT_EQ(none, 0) << "a pirate without a row has no places";
    // The part ids stored for the slots the ship's first and second bytes
    // hold; a byte naming no slot reads -1.
    g_PirateShip.mSideModel[0] = 1;
    // The first byte, 1, leads to the stored id 12, and 5 leads to no slot at all. The 7 in slot 0
    // must not turn up: reading it would mean the side number was used directly as the slot.
    g_PirateShip.mSideModel[1] = 5;
    g_PirateShip.mSideShipId[0] = 7;
    g_PirateShip.mSideShipId[1] = 12;
    for (const auto& [id, expected] : {std::pair{62400, 12}, {62401, -1}}) {
        int16_t part = -99;
        Work(nullptr)->mGetSystemValue(id, &part);
        EXPECT_EQ(part, expected) << id;
    }
    // The base fixture does not reset the ship, these game-work bytes or the placement list, so
    // they are put back inside the test.
    g_PirateShip.mReset();
    bytes[1505520] = 0;
    bytes[1505529] = 0;

    gSetGameFlag(3439);
    int16_t value = -99;
    Work(&action)->mGetSystemValue(64804, &value);
    EXPECT_EQ(value, 1) << "a pirate battle on its first side";
    gClearGameFlag(3439);
    g_UnitPlacementList = {};
}

// 64700 and 64701: the ship part value of the battle slots' crews, the
// ShipParts.dat row of the crew's first part giving its word at 68. The
// player's own crew (200) names its part by its part words: the selected
// crew of the game work on the random floors, else the crew it designed.
TEST_F(ScriptActors, TheCrewsShipPartValuesFollowTheirFirstPart) {
    fixtures::PirateCrewRowDesc pirate;
    pirate.id = 9;
    pirate.ship = 3;
    fixtures::ShipDatRowDesc ship;
    ship.key = 3;
    ship.parts = {100, 0, 0, 0, 0, 0};
    game_test::BoundTable pirates(&g_PirateDat, fixtures::MakePlainMember({fixtures::PirateCrewRow(pirate)}));
    game_test::BoundTable ships(&g_ShipDat, fixtures::MakePlainMember({fixtures::ShipDatRow(ship)}));
    // Each part row carries a different number, 5, 6 or 7, so the value read tells which of the
    // three sources supplied the first part.
    game_test::BoundTable parts(&g_ShipPartsData, fixtures::MakeShipPartTable({fixtures::ShipPartRow(100).mountSet(5),
                                                                                fixtures::ShipPartRow(200).mountSet(6),
                                                                                fixtures::ShipPartRow(300).mountSet(7)}));
    // The designed crew and the selected crew name their first parts directly, 200 and 300,
    // without a pirate or ship row. Pirate 9 reaches part 100 through both tables.
    g_FloorPirateCrewA.mPartIds[0] = 200;
    gGetSelectedCrew()->mPartIds[0] = 300;
    const struct {
        const char* name;
        int16_t crew;
        bool randomFloor;
        int16_t expected;
    } rows[] = {
        {"a crew of the table: its ship's first part", 9, false, 5},
        {"the player's crew: the crew it designed", kOwnCrewKind, false, 6},
        {"the player's crew on a random floor: the selected crew", kOwnCrewKind, true, 7},
        {"no crew", 0, false, -1},
        {"a crew the table lacks", 8, false, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        r.randomFloor ? gSetGameFlag(3430) : gClearGameFlag(3430);
        // Each crew is tried in both battle slots with the other slot left at 0. 64700 therefore
        // has to read slot 0 and 64701 slot 1, since the wrong slot would give the -1 of no crew.
        for (int32_t slot : {0, 1}) {
            g_RandomFloorInfo.mFloorPirateIds[slot] = r.crew;
            g_RandomFloorInfo.mFloorPirateIds[1 - slot] = 0;
            int16_t value = -99;
            Work(nullptr)->mGetSystemValue(64700 + slot, &value);
            EXPECT_EQ(value, r.expected) << slot;
        }
    }
    // The flag, both slot ids and the two part words are globals that the base fixture's teardown
    // does not name, so they are cleared here.
    gClearGameFlag(3430);
    g_RandomFloorInfo.mFloorPirateIds[0] = g_RandomFloorInfo.mFloorPirateIds[1] = 0;
    g_FloorPirateCrewA.mPartIds[0] = 0;
    gGetSelectedCrew()->mPartIds[0] = 0;
}

}  // namespace
}  // namespace actors
}  // namespace script_test
