/*
 * Exercises the ways a unit enters and leaves the battle map: enemies built from class rows,
 * copies of a record, units standing on a roster or list record, map objects and the objects a
 * random floor places itself. A spawn claims an entry of g_BattleUnits and, unless it stands on a
 * record that exists already, a record of the g_TempCharaRecords pool; -1 reports failure. These
 * arrays, the game flags, the gimmicks and the random script are global, so many cases release,
 * clear or detach what they used before going on. Random draws come from a stcRandScript, which
 * hands out listed values in order and logs what was asked.
 */
#include "game/rt560e/game/character/unit/unit_spawn.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/rt560e/game/character/unit/event_cells.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/reserved_areas.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_roster.h"
#include "tests/game/rt560e/game/character/unit/spawn_scene.h"

using unittest::SpawnScene;
using unittest::TheSpawnWorld;

namespace {

// The range is half open: the address one past the last pool record is not a temporary record.
// Tests use this to tell a unit with a pool record from one that stands on somebody else's.
bool IsTempRecord(const stcCharaRecord* r) {
    return r >= &g_TempCharaRecords[0] && r < &g_TempCharaRecords[kTempCharaRecordCount];
}

// ---------------------------------------------------------------- enemies from class rows

TEST_F(SpawnScene, AnEnemyIsBuiltFromItsClassRowAtItsStrength) {
    // Strength picks a percentage for HP. Strength 40 expects the same 2000 % as strength 16,
    // which shows the index being held at the table's end, and the object class keeps 100 %
    // although it is given strength 10.
    const struct {
        const char* name;
        int32_t classId, level, strength;
        int32_t percent;  // of the rolled HP
    } cases[] = {
        {"plain", 1010, 3, 0, 100},
        {"strength 3 is 180 %", 1010, 3, 3, 180},
        {"strength 16 is 20 times", 1010, 2, 16, 2000},
        {"an object class keeps 100 %", 5150, 4, 10, 100},
        {"a strength past the table is held to it", 1020, 1, 40, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is released between the cases, so each enemy is built while the earlier ones
        // still stand on the same spot.
        const int32_t i = gSpawnEnemy(c.classId, 1, c.level, 30.0f, 10.0f, 54.0f, 90, c.strength, false);
        // A failed spawn returns -1, which must not be used as an index into g_BattleUnits.
        ASSERT_GE(i, 0);
        const clsCharacter& u = g_BattleUnits[i];
        ASSERT_TRUE(IsTempRecord(u.mRecord));
        const stcCharaRecord& r = *u.mRecord;
        EXPECT_EQ(r.classId, c.classId);
        // The class row's HP 100 and SP 10 rolled at 47-53 % x (level + 1).
        EXPECT_GE(r.stat[8], 47 * (c.level + 1) * c.percent / 100);
        // Integer division cuts both bounds down. For level 3 at strength 3 they are 47 * 4 * 180
        // / 100 = 338 and 53 * 4 * 180 / 100 = 381.
        EXPECT_LE(r.stat[8], 53 * (c.level + 1) * c.percent / 100);
        // SP grows with the level but not with the strength, so no percentage enters here: at
        // level 3 the range is 188 / 10 = 18 to 212 / 10 = 21, whatever the strength.
        EXPECT_GE(r.stat[9], 47 * (c.level + 1) / 10);
        EXPECT_LE(r.stat[9], 53 * (c.level + 1) / 10);
        EXPECT_EQ(r.hp, r.stat[8]) << "full HP";
        EXPECT_EQ(r.sp, r.stat[9]) << "full SP";
        EXPECT_EQ(r.origin, 1);
        // The record stores its own index in the pool, so it must agree with its address.
        EXPECT_EQ(r.tempSlot, u.mRecord - g_TempCharaRecords);
        EXPECT_EQ(u.mUnitIndex, i);
        EXPECT_EQ(u.mSide, 1);
        EXPECT_EQ(u.mActive, 1);
        EXPECT_FLOAT_EQ(u.mPos[0], 30.0f);
        EXPECT_FLOAT_EQ(u.mPos[2], 54.0f);
        // Cells are 12 units wide: x 30 lies in cell 30 / 12 = 2 and z 54 in cell 54 / 12 = 4.
        EXPECT_EQ(u.mCellX, 2);
        EXPECT_EQ(u.mCellZ, 4);
        EXPECT_EQ(u.mGaugeHp, r.stat[8]);
        EXPECT_EQ(u.mGaugeFrame, u.mGaugeFrames) << "the gauge stands at once";
    }
}

TEST_F(SpawnScene, EachEnemyTakesItsOwnUnitAndRecord) {
    const int32_t a = gSpawnEnemy(1010, 1, 1, 6, 10, 6, 0, 0, false);
    const int32_t b = gSpawnEnemy(1010, 1, 1, 18, 10, 6, 0, 0, false);
    // The search takes the lowest free unit, so on an empty map the two enemies get indices 0 and
    // 1.
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    EXPECT_NE(g_BattleUnits[a].mRecord, g_BattleUnits[b].mRecord);
    EXPECT_EQ(TempRecordsInUse(), 2);
}

// The two shortages are tried one at a time, because a builder that is handed its unit fails only
// for want of a record, while the others need both.
TEST_F(SpawnScene, NoFreeUnitOrRecordGivesMinusOneAndChangesNothing) {
    const struct {
        const char* name;
        bool unitsFull, recordsFull;
    } cases[] = {{"no free unit", true, false}, {"no free record", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every unit is emptied first, so that the second case has free units again and the null
        // check on the records below means something.
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0, u.mRecord = nullptr;
        FillTempRecords(c.recordsFull);
        if (c.unitsFull) FillUnits();
        // The count before the calls is the baseline, so the checks hold whether the pool starts
        // empty or full.
        const int32_t taken = TempRecordsInUse();

        EXPECT_EQ(gSpawnEnemy(1010, 1, 1, 6, 10, 6, 0, 0, false), -1);
        EXPECT_EQ(gSpawnMapObjectUnit(1, 1, 1, 0, 0), -1);
        EXPECT_EQ(gSpawnUnitFromRecord(Record(0, 1010), 6, 10, 6, 0, false), -1);
        // This builder is given unit 5 and does not look for a free one, so a full unit list does
        // not stop it. It returns 0 for success, not a unit index.
        EXPECT_EQ(gSpawnEnemyIntoUnit(&g_BattleUnits[5], 1010, 1, 1, 6, 10, 6, 0, 0, false),
                  c.recordsFull ? -1 : 0);

        if (c.recordsFull) {
            EXPECT_EQ(TempRecordsInUse(), taken);
            // A unit that was picked before the record ran out must not keep a pointer to one.
            for (const clsCharacter& u : g_BattleUnits) EXPECT_EQ(u.mRecord, nullptr);
        }
        if (c.unitsFull) {
            EXPECT_EQ(TempRecordsInUse(), taken + 1) << "only the unit given took a record";
        }
        EXPECT_EQ(g_SpawnedEnemyCount, 0);
        // Unit 5 may have been built above; it is released and detached so that the next case
        // starts without its record.
        g_BattleUnits[5].mRelease();
        g_BattleUnits[5].mRecord = nullptr;
    }
    // The last case leaves the pool filled, and the pool outlives this test.
    FillTempRecords(false);
}

// Every builder leaves the strength index on the unit as its spawn mark
// (the record copy brings its own); only the two class-row builders that
// mark the shop table start a one-frame timed motion and copy the record's
// three unit marker bytes.
TEST_F(SpawnScene, BuildersMarkTheUnitWithItsStrengthAndTheClassRowOnesSetItsDisplay) {
    // Spawn and Copy search for a free unit and return its index; Build and Into fill the unit
    // they are handed and return 0.
    enum class How { Spawn, Build, Into, Copy };
    const struct {
        const char* name;
        How how;
        int32_t classId, strength;
        // The index expected on the unit after any limit is applied: 40 becomes 16, and an object
        // class given 10 ends up with 0.
        uint8_t mark;
        // True where the builder is expected to start the one-frame timed motion.
        bool extras;
    } cases[] = {
        {"spawned", How::Spawn, 1010, 3, 3, true},
        {"spawned past the table", How::Spawn, 1010, 40, 16, true},
        {"a spawned object", How::Spawn, 5100, 10, 0, true},
        {"built into a given unit", How::Build, 1010, 5, 5, true},
        {"spawned into a given unit", How::Into, 1010, 4, 4, false},
        {"copied from a record", How::Copy, 1010, 7, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unit 20 serves the builders that need a unit given; for the searching ones, i is
        // replaced by the index they return.
        clsCharacter* given = &g_BattleUnits[20];
        int32_t i = 20;
        switch (c.how) {
            case How::Spawn: i = gSpawnEnemy(c.classId, 1, 2, 30, 10, 30, 0, c.strength, false); break;
            case How::Build: ASSERT_EQ(gBuildEnemyUnit(given, c.classId, 1, 2, 30, 10, 30, 0, c.strength, false), 0); break;
            case How::Into: ASSERT_EQ(gSpawnEnemyIntoUnit(given, c.classId, 1, 2, 30, 10, 30, 0, c.strength, false), 0); break;
            case How::Copy: {
                stcCharaRecord* source = Record(1, c.classId, 20, 80);
                // A copy has no strength argument. Its mark comes from this byte of the source
                // record, here 7.
                source->byte9068 = static_cast<uint8_t>(c.strength);
                // Non-zero bytes in the source make a difference visible: if the copy builder took
                // them, the unit would show 9 instead of 0 below.
                source->unitMarkerFlags[0] = source->unitMarkerFlags[1] = source->unitMarkerFlags[2] = 9;
                i = gSpawnUnitFromRecord(source, 30, 10, 30, 0, false);
                break;
            }
        }
        ASSERT_GE(i, 0);
        clsCharacter& u = g_BattleUnits[i];
        EXPECT_EQ(u.mSpawnMark, c.mark);
        EXPECT_EQ(u.mMotionTimer, c.extras ? 1 : 0);
        // A record made from its class row has its marker bytes 0, and a
        // copied record's are not taken.
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(u.mMarkerFlags[k], 0) << "byte " << k;
        // Releasing and detaching frees the unit and its record, so unit 20 can be built into
        // again in the next case.
        u.mRelease();
        u.mRecord = nullptr;
    }
}

// The one-frame timed motion of a spawned enemy brings it to its standing
// motion at its first update, whatever motion it was given meanwhile.
TEST_F(SpawnScene, ASpawnedEnemyStandsAfterItsFirstUpdate) {
    const int32_t i = gSpawnEnemy(1010, 1, 2, 30, 10, 30, 0, 0, false);
    ASSERT_GE(i, 0);
    clsCharacter& u = g_BattleUnits[i];
    // 620 stands in for a motion given between the spawn and the first update. The timer of 1 runs
    // out in that update, and the standing motion 100 must replace it.
    u.mMotionCode = 620;
    u.mUpdate(nullptr, 0, false);
    EXPECT_EQ(u.mMotionCode, 100);
    EXPECT_EQ(u.mMotionTimer, 0);
    u.mRelease();
}

// ---------------------------------------------------------------- roster, lists and copies

TEST_F(SpawnScene, ARosterCharacterStandsOnItsOwnRecord) {
    // The record lives in the global game work, so it is cleared both before use and at the end of
    // the test.
    stcCharaRecord& r = g_GameWork.roster[3];
    r.mClear();
    r.mMarkInUse();
    r.classId = 1010;
    r.classRow = 0;
    // HP is set below the maximum so that the gauge check can tell the current HP, 33, from a
    // refill to 50.
    r.hp = 33;
    r.stat[0] = 50;
    r.origin = 0;
    const int32_t i = gSpawnUnitFromRoster(3, 42.0f, 10.0f, 66.0f, 180);
    ASSERT_EQ(i, 0);
    const clsCharacter& u = g_BattleUnits[i];
    EXPECT_EQ(u.mRecord, &r) << "no copy";
    EXPECT_EQ(u.mSide, 0);
    EXPECT_EQ(u.mGaugeHp, 33);
    // x 42 and z 66 are the centres of cells 3 and 5: 3 * 12 + 6 = 42 and 5 * 12 + 6 = 66.
    EXPECT_EQ(u.mCellX, 3);
    EXPECT_EQ(u.mCellZ, 5);
    EXPECT_EQ(u.mSharedMarker, nullptr);
    // Standing on the roster record itself must not use up a record of the temporary pool.
    EXPECT_EQ(TempRecordsInUse(), 0);
    EXPECT_EQ(gSpawnUnitFromRoster(64, 0, 0, 0, 0), -1) << "past the roster";
    r.mClear();
}

// A copy gets a life of its own: pairs and relations would tie it to partners of the source, so
// they are dropped. Whether it starts wounded depends on flag 8611.
TEST_F(SpawnScene, ACopiedRecordLosesItsPairsAndKeepsHpOnlyInSquads) {
    for (const bool squads : {false, true}) {
        SCOPED_TRACE(squads ? "squad mode" : "plain");
        gPutGameFlag(8611, squads ? 1 : 0);
        // Fetching the record again clears it, so both rounds start from the same source with HP
        // 20 of 80.
        stcCharaRecord* source = Record(1, 1010, 20, 80);
        source->stat[8] = 80;
        source->origin = 2;
        source->pairCount = 3;
        source->pairPartner[0] = 7;
        source->relation.active[0] = 1;
        const int32_t i = gSpawnUnitFromRecord(source, 6.0f, 10.0f, 6.0f, 0, false);
        ASSERT_GE(i, 0);
        const stcCharaRecord& copy = *g_BattleUnits[i].mRecord;
        ASSERT_TRUE(IsTempRecord(&copy));
        EXPECT_EQ(copy.pairCount, 0);
        EXPECT_EQ(copy.relation.active[0], 0);
        EXPECT_EQ(copy.origin, 2);
        // Without the flag the copy is refilled from its own maximum in stat[8], giving 80; in
        // squad mode the 20 of the source is carried over.
        EXPECT_EQ(copy.hp, squads ? 20 : 80);
        EXPECT_EQ(source->pairCount, 3) << "the source is untouched";
        EXPECT_EQ(source->hp, 20);
        g_BattleUnits[i].mRelease();
    }
    // The game flags are global, so squad mode is switched off again for later tests.
    gPutGameFlag(8611, 0);
}

// A player character's copy has its magic list brought up to date as it
// joins: the entry that never gained experience is gone from the copy.
TEST_F(SpawnScene, ACopiedPlayerRecordRefreshesItsMagic) {
    stcCharaRecord* source = Record(1, 1010, 20, 80);
    // Origin 0 marks the record as a player character's, which is the case where the copy's magic
    // list is refreshed.
    source->origin = 0;
    source->magicCount = 2;
    source->magicId[0] = 10005;
    source->magicExp[0] = 0;
    source->magicId[1] = 10006;
    source->magicExp[1] = 50;
    source->magicLevel[1] = 1;
    const int32_t i = gSpawnUnitFromRecord(source, 6.0f, 10.0f, 6.0f, 0, false);
    ASSERT_GE(i, 0);
    const stcCharaRecord& copy = *g_BattleUnits[i].mRecord;
    // The list closes up when an entry goes: 10006 moves from index 1 to index 0 and the count
    // drops from 2 to 1.
    ASSERT_EQ(copy.magicCount, 1);
    EXPECT_EQ(copy.magicId[0], 10006);
    EXPECT_EQ(source->magicCount, 2) << "the source is untouched";
    g_BattleUnits[i].mRelease();
}

TEST_F(SpawnScene, AListedCharacterDownAtZeroHpTakesTheDownMotion) {
    // HP 0 must put the unit into motion 620; the round with HP 12 covers a listed character who
    // is still alive.
    for (const int64_t hp : {0, 12}) {
        stcCharaRecord& r = g_GameWork.charas2[5];
        r.mClear();
        r.mMarkInUse();
        r.classId = 1010;
        r.classRow = 0;
        r.hp = hp;
        r.stat[0] = 12;
        const int32_t i = gSpawnListedCharaUnit(5, 6, 10, 6, 0, 100);
        ASSERT_GE(i, 0);
        const clsCharacter& u = g_BattleUnits[i];
        // Like a roster character, a listed one stands on the stored record, so changes to the
        // unit's HP are changes to the list entry.
        EXPECT_EQ(u.mRecord, &r);
        EXPECT_EQ(u.mStatusMarker, nullptr) << "a guest shows no markers";
        if (hp == 0) {
            EXPECT_EQ(u.mMotionCode, 620);
        }
        g_BattleUnits[i].mRelease();
        r.mClear();
    }
}

// ---------------------------------------------------------------- map objects

TEST_F(SpawnScene, AMapObjectStandsOnItsCellCentreFacingAQuarter) {
    // Types 0 to 2 give classes 5000 to 5002. Type 7 has no class of its own and comes out as
    // 5000, the same as type 0.
    const struct {
        int32_t type, classId;
    } cases[] = {{0, 5000}, {1, 5001}, {2, 5002}, {7, 5000}};
    // The height differs from the rest of the floor, so the y checked below can only have come
    // from this cell.
    g_HexMap.mSetCellHeight(4, 6, -24.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const int32_t values[] = {3};
        stcRandScript script;
        script.values = values;
        script.count = 1;
        gSetRandScript(&script);
        const int32_t i = gSpawnMapObjectUnit(4, 6, 2, c.type, -1);
        // The script and its values are locals of this loop. It is detached before the ASSERT,
        // which may leave the function while the generator would still point at them.
        gSetRandScript(nullptr);
        ASSERT_GE(i, 0);
        const clsCharacter& u = g_BattleUnits[i];
        EXPECT_EQ(script.asked[0], 4) << "the facing step is rolled first";
        EXPECT_EQ(u.mClassId, c.classId);
        EXPECT_EQ(u.mSide, 2);
        // Step 3 of four quarters is 3 * 90 = 270 degrees. The same direction may be stored as
        // -90, so both are accepted.
        EXPECT_EQ(u.mTurnTarget == 270 || u.mTurnTarget == -90, true) << u.mTurnTarget;
        // The centre of cell (4, 6): 4 * 12 + 6 = 54 and 6 * 12 + 6 = 78.
        EXPECT_FLOAT_EQ(u.mPos[0], 54.0f);
        EXPECT_FLOAT_EQ(u.mPos[1], -24.0f);
        EXPECT_FLOAT_EQ(u.mPos[2], 78.0f);
        EXPECT_EQ(u.mCellX, 4);
        EXPECT_EQ(u.mCellZ, 6);
        g_BattleUnits[i].mRelease();
    }
}

// Both conditions must hold: class 1010 is not counted on map kind 1, and classes 4820 and 5100
// are not counted even on kind 3.
TEST_F(SpawnScene, OnlyEnemiesOfMapKinds3And5AreCounted) {
    const struct {
        uint8_t mapType;
        int32_t classId;
        int32_t counted;
    } cases[] = {{3, 1010, 1}, {5, 1010, 1}, {1, 1010, 0}, {3, 4820, 0}, {3, 5100, 0}};
    for (const auto& c : cases) {
        // The cast matters, since a uint8_t would be streamed as a character instead of a number.
        SCOPED_TRACE(testing::Message() << "map " << int(c.mapType) << " class " << c.classId);
        g_SpawnedEnemyCount = 0;
        g_GameWork.g_MapType = c.mapType;
        const int32_t i = gSpawnEnemy(c.classId, 1, 1, 6, 10, 6, 0, 0, false);
        ASSERT_GE(i, 0);
        EXPECT_EQ(g_SpawnedEnemyCount, c.counted);
        g_BattleUnits[i].mRelease();
    }
}

// ---------------------------------------------------------------- taking off

TEST_F(SpawnScene, ReleasingNonPartyUnitsLeavesThePartyOnTheMap) {
    stcCharaRecord* party = Record(0, 1010);
    party->origin = 0;
    // The party unit is placed by hand on a record with origin 0, which is how the release by mode
    // 1 tells it from the spawned enemy with origin 1.
    Place(0, party, 1010, 1, 1);
    const int32_t enemy = gSpawnEnemy(1010, 1, 1, 30, 10, 30, 0, 0, false);
    ASSERT_GE(enemy, 0);
    EXPECT_EQ(gFindUnitIndexOfRecord(party), 0);
    EXPECT_EQ(gCountLivingUnits(), 2);

    gReleaseBattleUnits(7);
    EXPECT_EQ(gCountLivingUnits(), 2) << "an unknown mode does nothing";
    // Mode 1 takes off the units outside the party and detaches their records; mode 0, further
    // down, takes off everybody.
    gReleaseBattleUnits(1);
    EXPECT_EQ(g_BattleUnits[0].mActive, 1);
    EXPECT_EQ(g_BattleUnits[enemy].mActive, 0);
    EXPECT_EQ(g_BattleUnits[enemy].mRecord, nullptr);
    gReleaseBattleUnits(0);
    EXPECT_EQ(gCountLivingUnits(), 0);
    // Once its unit is gone, the party record is no longer found on the map.
    EXPECT_EQ(gFindUnitIndexOfRecord(party), -1);
}

// ---------------------------------------------------------------- random floors

class RandomFloorScene : public SpawnScene {
protected:
    void SetUp() override {
        SpawnScene::SetUp();
        // Set after the base set-up. At floor level 100 the scaling by level / 100 changes
        // nothing, so the expected object level can be read straight from the roll.
        g_GameWork.randomFloorLevel = 100;
    }
    void TearDown() override {
        // The generator may still point at this fixture's script if a test stopped early, so it is
        // detached before the fixture is destroyed.
        gSetRandScript(nullptr);
        g_GameWork.randomFloorLevel = 0;
        SpawnScene::TearDown();
    }
    // Makes the cell a candidate: objects are put on low cells, and the floor of the scene is high
    // everywhere else.
    void Lower(int32_t x, int32_t z) { g_HexMap.mSetCellHeight(x, z, -24.0f); }
    static int32_t ActiveUnits() {
        int32_t n = 0;
        // Summing works as a count because mActive holds 0 or 1.
        for (const clsCharacter& u : g_BattleUnits) n += u.mActive;
        return n;
    }
    stcRandScript script;
};

TEST_F(RandomFloorScene, NothingIsPlacedWithoutCandidatesOrWhenNoneAreWanted) {
    const int32_t wantNone[] = {0};
    // The order matters: the flat floor has to come first, because the cell lowered for the second
    // case stays low.
    const struct {
        const char* name;
        bool lowered;
        const int32_t* values;
        int32_t count;
    } cases[] = {{"flat high floor", false, nullptr, 0}, {"n = 0", true, wantNone, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lowered) Lower(10, 10);
        script = stcRandScript{};
        script.values = c.values;
        script.count = c.count;
        gSetRandScript(&script);
        gPlaceRandomFloorObjects();
        gSetRandScript(nullptr);
        EXPECT_EQ(ActiveUnits(), 0);
        EXPECT_EQ(script.askedCount, 1) << "only the number wanted is drawn: no cell is tried";
    }
}

// The limit keeps a floor without any usable cell from being searched forever. Each case blocks
// both candidate cells, or the records, in a different way and expects the same count.
TEST_F(RandomFloorScene, PlacementStopsAfterSeventeenFailuresInARow) {
    const struct {
        const char* name;
        bool gimmicks, reserved, recordsFull;
    } cases[] = {
        {"every cell holds a gimmick", true, false, false},
        {"every cell is reserved", false, true, false},
        {"no record for the object", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log of model requests, which the last case uses to count its attempts.
        TheSpawnWorld() = unittest::SpawnWorld{};
        Lower(20, 20);
        Lower(30, 20);
        g_MapGimmicks.mClear();
        if (c.gimmicks) {
            // Gimmicks are stored in world units: 240 / 12 = 20 and 360 / 12 = 30, so the two
            // entries cover exactly the cells lowered above.
            g_MapGimmicks.mKind11 = {240.0f, 240.0f, 1};
            g_MapGimmicks.mFloor[0] = {360.0f, 240.0f, 1};
        }
        // The map's reserved areas: one rectangle over cells (20..30, 20).
        stcReservedAreaState* areas = gGetReservedAreaState();
        *areas = stcReservedAreaState{};
        g_ReservedRects[0] = stcReservedRect{20, 20, 0, 11, 1};
        // The rectangle is present in every case but has no effect until the areas are enabled and
        // counted.
        if (c.reserved) areas->mEnabled = 1, areas->mCount = 1;
        FillTempRecords(c.recordsFull);
        // Five wanted, a floor object class (5100) each time.
        std::vector<int32_t> values = {5};
        // A full attempt draws a cell, a level roll, a class index and a facing step. Where the
        // cell is refused, just one value is drawn per attempt, so the other values serve as cell
        // picks too; all are 0 or 1 and thus valid for two candidates. Forty groups outlast the
        // seventeen attempts.
        for (int32_t k = 0; k < 40; ++k) values.insert(values.end(), {k % 2, 0, 0, 1});
        script = stcRandScript{};
        script.values = values.data();
        script.count = static_cast<int32_t>(values.size());
        gSetRandScript(&script);
        gPlaceRandomFloorObjects();
        gSetRandScript(nullptr);
        // Seventeen attempts, each seen where it fails.
        const int32_t attempts = c.gimmicks || c.reserved
                                     ? script.askedCount - 1  // one pick per attempt
                                     : static_cast<int32_t>(TheSpawnWorld().modelRequests.size());
        // For a refused cell the log holds 18 draws, the number wanted plus 17 picks. For the
        // missing record, each attempt got as far as requesting its model, so those requests are
        // counted instead.
        EXPECT_EQ(attempts, 17);
        EXPECT_EQ(ActiveUnits(), 0);
        for (const clsCharacter& u : g_BattleUnits) EXPECT_EQ(u.mStackCount, 0);
        // The pool, the gimmicks and the reserved areas are global and would block cells or spawns
        // in the next case.
        FillTempRecords(false);
        g_MapGimmicks.mClear();
        *areas = stcReservedAreaState{};
        g_ReservedRects[0] = stcReservedRect{};
    }
}

TEST_F(RandomFloorScene, ObjectsLandOnFreeLowCellsAwayFromThePoints) {
    // Three low cells: one next to a special point, one under a unit, one
    // free.
    Lower(10, 10);
    Lower(40, 40);
    Lower(60, 5);
    // The second stored point pair (special point 2) at cell (11, 10): the
    // neighbour.
    g_MapGimmicks.mKind12Companion = stcGimmickPos{11 * 12 + 3, 10 * 12 + 3, 1};
    // A unit standing on the low cell (40, 40) rules that cell out.
    Place(0, Record(0, 1010), 1010, 40, 40);
    // One wanted: the only candidate, level roll 30, class 5200 (index 12),
    // facing step 2.
    const int32_t values[] = {1, 0, 30, 12, 2};
    script.values = values;
    script.count = 5;
    gSetRandScript(&script);
    gPlaceRandomFloorObjects();
    gSetRandScript(nullptr);
    // The range of the second draw is the number of candidates, so 1 proves that both other low
    // cells were dropped before the pick, not refused afterwards.
    EXPECT_EQ(script.asked[1], 1) << "one candidate left";
    // The unit placed by hand and the one new object, which therefore has index 1.
    ASSERT_EQ(ActiveUnits(), 2);
    const clsCharacter& o = g_BattleUnits[1];
    EXPECT_EQ(o.mClassId, 5200);
    EXPECT_EQ(o.mCellX, 60);
    EXPECT_EQ(o.mCellZ, 5);
    EXPECT_FLOAT_EQ(o.mPos[1], -24.0f);
    EXPECT_EQ(o.mTurnTarget, 90);
    EXPECT_EQ(o.mRecord->level, 115) << "(85 + 30) x floor level 100 / 100";
    EXPECT_EQ(o.mSide, 2);
    EXPECT_EQ(TheSpawnWorld().modelRequests, std::vector<int32_t>{5200});
    ASSERT_EQ(g_EventCellCount, 1) << "class 5200 leaves an event cell";
    EXPECT_EQ(g_EventCells[0].x, 60);
    EXPECT_EQ(g_EventCells[0].z, 5);
    // Event cells and gimmick points are global, so both are emptied for the tests that follow.
    gClearEventCells();
    g_MapGimmicks.mKind12Companion = stcGimmickPos{};
}

}  // namespace
