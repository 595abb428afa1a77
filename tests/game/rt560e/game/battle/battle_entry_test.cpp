// The battle entry reset step by step: the records and side records it
// clears, the roster's per-battle bytes, the bonus rewards rolled for the
// map's level, the backdrop, the deploy limit and the recount through the
// entry hooks (observed), the weather, and the order of the steps.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/game/battle/battle_entry_services.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/map_backdrop.h"
#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/item_roll_table.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/survival_mode.h"

namespace {

// Clean puts these flags back to 0 before and after a test. A new test that sets a flag has to
// list it here, or the flag leaks into the tests that run after it.
constexpr int32_t kEntryFlags[] = {3315, 3316, 3439, 3437, 3438, 3431, 3432, 3430, 3434, 8611, 1300, 1380, 1400, 2670};

// The tests write the map record by byte offset: the property codes from byte 32, the level at 54
// and 55, the code count at 127 and the weather at 160.
uint8_t* MapBytes() { return reinterpret_cast<uint8_t*>(g_GameWork.mGetCurrentMapRecord()); }
// The level is stored low byte first, so 40 becomes the bytes 40 and 0.
void SetMapLevel(uint16_t level) {
    MapBytes()[54] = static_cast<uint8_t>(level);
    MapBytes()[55] = static_cast<uint8_t>(level >> 8);
}
uint16_t MapLevel() { return static_cast<uint16_t>(MapBytes()[54] | MapBytes()[55] << 8); }
// One code takes a four-byte entry and 16 bytes are cleared, so the list holds four codes at most;
// a fifth would be written past it. Code 260 is stored as 4 and 1, which tells a reader of the
// whole 16-bit code from one that looks at the low byte alone and would see code 4.
void SetPropertyCodes(const std::vector<uint16_t>& codes) {
    std::memset(MapBytes() + 32, 0, 16);
    for (size_t i = 0; i < codes.size(); ++i) {
        MapBytes()[32 + 4 * i] = static_cast<uint8_t>(codes[i]);
        MapBytes()[33 + 4 * i] = static_cast<uint8_t>(codes[i] >> 8);
        MapBytes()[34 + 4 * i] = 0x7F;  // the high half of the entry is not the code
    }
    MapBytes()[127] = static_cast<uint8_t>(codes.size());
}

// What the entry hooks were asked, in order.
std::vector<std::string> g_EntryCalls;
// The state as a hook finds it in the middle of the reset. Comparing it with the state afterwards
// shows which steps ran before that hook and which after it.
struct Snapshot {
    int32_t backdrop;
    int32_t weatherPreset;
    int16_t supportedCount;
    uint8_t mapType;
    uint16_t gaugeLevel;
    uint8_t rosterByte;
} g_AtLimit, g_AtCount;

// The initialisers go by position, so their order has to match the fields of Snapshot.
Snapshot Take() {
    return {g_MapBackdropCurrentTextureId, g_EnvLayers.mLayers[0].mSettings.mSizeKind, g_BattleWork.supportedCount,
            g_GameWork.g_MapType, g_GameWork.bonusGaugeLevel, g_GameWork.roster[0].battleBytes[kEntryStateByteA]};
}
// The argument becomes part of the recorded text, so one comparison of g_EntryCalls covers the
// limit's value, the order of the calls and the absence of others.
void ObserveLimit(int16_t limit) {
    g_EntryCalls.push_back("limit " + std::to_string(limit));
    g_AtLimit = Take();
}
void ObserveCount() {
    g_EntryCalls.push_back("count");
    g_AtCount = Take();
}
void ObservePirateEntry() { g_EntryCalls.push_back("pirate"); }
// The two null entries are steps the reset has to pass over. A test that needs one copies this
// table and fills it in.
const stcBattleEntryHooks kObserver = {ObserveLimit, ObserveCount, ObservePirateEntry, nullptr, nullptr};

// The reset works on global state, so the fixture cleans up on both sides of a test: neither what
// ran before nor a failed expectation carries over for the fields that Clean covers.
class BattleEntryTest : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override {
        Clean();
        gSetBattleEntryHooks(nullptr);
    }
    // Static, and also called inside tests to separate the cases of a loop. It leaves the hook
    // table, the roster's bytes and the battle counters alone, so a test that dirties roster bytes
    // puts them back itself.
    static void Clean() {
        for (int32_t flag : kEntryFlags) gPutGameFlag(flag, 0);
        std::memset(MapBytes(), 0, sizeof(stcMapRecord));
        g_GameWork.g_MapType = 0;
        g_GameWork.rosterCount = 0;
        g_GameWork.state1505514[0] = g_GameWork.state1505514[1] = 0;
        gResetEnvLayers(&g_EnvLayers);
        g_MapBackdropTextureId = 0;
        g_MapBackdropCurrentTextureId = 0;
        gClearSupportedList();
        g_EntryCalls.clear();
    }
};

// Three roster records are dirtied but the count is 2: records 0 and 1 have to be cleared, while
// record 2 keeps its 9 and so shows that the loop stops at the count.
TEST_F(BattleEntryTest, TheRecordsTheRosterAndTheCountersStartClean) {
    g_BattleStats.mDefeatsBySide[1] = 5;
    g_BattleStats.mLossesBySide[3] = 2;
    g_BattleStats.mThrowCount = 7;
    g_BattleTeams[2].mUnitCount = 4;
    g_BattleTeams[2].mFighterCount = 3;
    g_GameWork.rosterCount = 2;
    for (int32_t i = 0; i < 3; ++i) {
        g_GameWork.roster[i].battleBytes[kEntryStateByteA] = 9;
        g_GameWork.roster[i].battleBytes[kEntryStateByteB] = 8;
        g_GameWork.roster[i].battleBytes[0] = 7;
    }
    // None of the three values is 0 or -1, so the values expected after the reset can't be left
    // over from here.
    g_BattleEffectValues = {1, 5, 6};
    // Clean left the current texture id at 0, so finding 77 there later proves that the reset
    // copied it over.
    g_MapBackdropTextureId = 77;
    gResetBattleOnEntry();
    EXPECT_EQ(gGetDefeats(1), 0);
    EXPECT_EQ(gGetLosses(3), 0);
    EXPECT_EQ(g_BattleStats.mThrowCount, 0);
    EXPECT_EQ(g_BattleTeams[2].mUnitCount, 0);
    EXPECT_EQ(g_BattleTeams[2].mFighterCount, 0);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(g_GameWork.roster[i].battleBytes[kEntryStateByteA], 0) << i;
        EXPECT_EQ(g_GameWork.roster[i].battleBytes[kEntryStateByteB], 0) << i;
        EXPECT_EQ(g_GameWork.roster[i].battleBytes[0], 7) << "other per-battle bytes stay";
    }
    EXPECT_EQ(g_GameWork.roster[2].battleBytes[kEntryStateByteA], 9) << "past the roster";
    EXPECT_EQ(g_BattleEffectValues.entryFlag, 0);
    EXPECT_EQ(g_BattleEffectValues.entryValue, -1);
    EXPECT_EQ(g_BattleEffectValues.entryCounter, 0);
    EXPECT_EQ(g_MapBackdropCurrentTextureId, 77);
    // Clean doesn't reach the roster's bytes. Record 2 still holds its 9 and all three records
    // hold the 7 in byte 0, so they are zeroed by hand.
    g_GameWork.roster[2].battleBytes[kEntryStateByteA] = 0;
    for (int32_t i = 0; i < 3; ++i) g_GameWork.roster[i].battleBytes[0] = 0;
}

TEST_F(BattleEntryTest, TheTurnStartsAtOneAndTheBattleCountersAtZero) {
    stcGameWork& game = g_GameWork;
    game.battleTurn = 37;
    // The amount needs more than 32 bits and both of its halves are non-zero, so clearing just one
    // half would leave a remainder.
    game.battleMoney = INT64_C(123456789012);
    game.capturedSpecialUnits = 4;
    // Both bytes of the word are non-zero, so a reset that cleared a single byte would be caught.
    // The word before it gets 12 to catch a clear that starts too early.
    game.words3276226[kEntryGameWorkWord] = 0x7F7F;
    game.words3276226[kEntryGameWorkWord - 1] = 12;
    g_BattleWork.battleMenuEntryByte = 1;
    gResetBattleOnEntry();
    EXPECT_EQ(game.battleTurn, 1);
    EXPECT_EQ(game.battleMoney, 0);
    EXPECT_EQ(game.capturedSpecialUnits, 0);
    EXPECT_EQ(game.words3276226[kEntryGameWorkWord], 0) << "the word at byte 3,276,348";
    EXPECT_EQ(game.words3276226[kEntryGameWorkWord - 1], 12) << "its neighbour stays";
    EXPECT_EQ(g_BattleWork.battleMenuEntryByte, 0);
    // Pins the word's distance from the start of the game work; a field added or resized ahead of
    // it makes this fail.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&game.words3276226[kEntryGameWorkWord]) -
                  reinterpret_cast<const uint8_t*>(&game),
              3276348);
    game.words3276226[kEntryGameWorkWord - 1] = 0;
}

TEST_F(BattleEntryTest, TheEntryCounterTheThrowValueAndTheGeoChainCountersAreCleared) {
    stcGameWork& game = g_GameWork;
    // Both bytes are non-zero, and the byte that follows gets a 9, so a clear that is too short or
    // too long shows up.
    game.battleEntryCounter = 0x1234;
    game.state1505362[0] = 9;
    game.throwValue.mSet(0xA1B2C3D4u);
    game.unlockByte = 3;
    // A static local needs no capture, so the lambda below can still become a plain function
    // pointer. It is set to 0 again because the initialiser runs once per process, not once per
    // run of the test.
    static int32_t geoClears = 0;
    geoClears = 0;
    // Works on a copy, since kObserver is constant and shared by the other tests.
    stcBattleEntryHooks hooks = kObserver;
    hooks.mClearGeoChainCounters = [] { ++geoClears; };
    gSetBattleEntryHooks(&hooks);
    gResetBattleOnEntry();
    EXPECT_EQ(game.battleEntryCounter, 0);
    EXPECT_EQ(game.state1505362[0], 9) << "the bytes after it stay";
    EXPECT_EQ(game.throwValue.mGet(), 0u);
    EXPECT_EQ(game.unlockByte, 3) << "the byte before the throw value stays";
    EXPECT_EQ(geoClears, 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&game.battleEntryCounter) - reinterpret_cast<const uint8_t*>(&game),
              1505360);
    gSetBattleEntryHooks(&kObserver);
    gResetBattleOnEntry();  // a table without the geo step passes it over
    EXPECT_EQ(geoClears, 1);
    game.state1505362[0] = 0;
    game.unlockByte = 0;
}

// The money entries of the rolled table tell the level they were rolled for.
void ExpectMoneyForLevel(int32_t level, const char* what) {
    int32_t money = 0;
    for (int32_t i = 0; i < kRolledItemCount; ++i) {
        const stcRolledItem& e = g_RolledItems[i];
        // The loop index is passed on because the expected amount depends on the entry's place in
        // the table as well as on the level. Item entries are skipped: they say nothing about the
        // level.
        if (e.kind == kRolledMoney) {
            EXPECT_EQ(e.value, gGetLevelMoneyValue(level, i)) << what << " entry " << i;
            ++money;
        } else if (e.kind == kRolledQuarterMoney) {
            EXPECT_EQ(e.value, gGetLevelMoneyValueQuarter(level, i)) << what << " entry " << i;
            ++money;
        }
    }
    // Without this a table made up of items alone would pass with nothing compared.
    EXPECT_GT(money, 0) << what;
}

TEST_F(BattleEntryTest, TheBonusRewardsAreRolledForTheMapsLevelByTheMode) {
    // Flag 3432: the level as it stands, money only. Squad mode: grade 0
    // adds nothing (quarter money only). The chapter modes adjust the level.
    struct Case {
        const char* what;
        int32_t flag;
    } cases[] = {{"flag 3432", 3432}, {"squad", 8611}, {"chapter mode", 1300}, {"plain", 0}};
    // Clean runs first in a round, so the flag of the case before can't decide the level or the
    // kind of roll in this one.
    for (const Case& c : cases) {
        Clean();
        if (c.flag != 0) gPutGameFlag(c.flag, 1);
        if (c.flag == 1300) gPutGameFlag(2670, 1);  // the ranks follow the chapters
        // Worked out after the flags are set, because the adjustment has to see the same mode as
        // the reset will.
        const int32_t level = c.flag == 1300 ? gAdjustRankByChapter(40) : 40;
        if (c.flag == 1300) {
            // If the adjustment gave 40 back, the check further down couldn't tell an adjusted
            // roll from an unadjusted one.
            EXPECT_NE(level, 40) << "the chapter mode changes the level";
        }
        SetMapLevel(40);
        g_GameWork.currentMap.mapId = 101;
        // The roll is random and may come out as items alone, so it is repeated up to 20 times
        // until an entry of another kind turns up. If none does, ExpectMoneyForLevel fails on its
        // count.
        for (int32_t tries = 0; tries < 20; ++tries) {
            gResetBattleOnEntry();
            bool anyMoney = false;
            for (const stcRolledItem& e : g_RolledItems) anyMoney |= e.kind != kRolledItem;
            if (anyMoney) break;
        }
        ExpectMoneyForLevel(level, c.what);
        if (c.flag == 3432) {
            for (const stcRolledItem& e : g_RolledItems) EXPECT_NE(e.kind, kRolledItem) << c.what;
        }
        // The adjusted level serves the roll and isn't written back: the record still says 40, in
        // the chapter mode too.
        EXPECT_EQ(MapLevel(), 40) << c.what;
    }
}

// Here the record itself changes: the level goes from 40 to 1 and stays there, unlike in the modes
// of the test before.
TEST_F(BattleEntryTest, EditedMapsRollAgainAtLevelOne) {
    SetMapLevel(40);
    g_GameWork.g_MapType = 7;
    gResetBattleOnEntry();
    EXPECT_EQ(MapLevel(), 1);
    for (const stcRolledItem& e : g_RolledItems) {
        EXPECT_EQ(e.kind, kRolledFixedAmount) << "map type 7 rolls fixed amounts";
        EXPECT_EQ(e.value, 0);
    }
    // The first half left level 1 in the record. Clearing it and storing 40 again makes the 1 for
    // map type 6 a fresh result.
    Clean();
    SetMapLevel(40);
    g_GameWork.g_MapType = 6;
    gResetBattleOnEntry();
    EXPECT_EQ(MapLevel(), 1);
}

TEST_F(BattleEntryTest, TheDeployLimitFollowsTheFlagsAndTheMapsPropertyCodes) {
    // The limit is 10 unless something lowers it. Code 4 makes it 5 and code 5 makes it 1, and the
    // last one in the list wins: 4, 5 ends at 1 and 5, 4 ends at 5. Under flag 3434 the limit
    // comes from a stored byte and is capped, so 25 gives 10, even with code 5 present.
    struct Case {
        const char* what;
        uint8_t mapType;
        int32_t flag;
        uint8_t flagByte;
        std::vector<uint16_t> codes;
        std::vector<std::string> calls;
    } cases[] = {
        {"plain", 0, 0, 0, {}, {"limit 10", "count"}},
        {"flag 3430", 3, 3430, 7, {}, {"limit 7", "count"}},
        {"code 4", 0, 0, 0, {4}, {"limit 5", "count"}},
        {"codes 4, 5", 0, 0, 0, {4, 5}, {"limit 1", "count"}},
        {"codes 5, 4", 0, 0, 0, {5, 4}, {"limit 5", "count"}},
        {"other codes", 0, 0, 0, {3, 6, 260}, {"limit 10", "count"}},
        {"flag 3434 over 10", 3, 3434, 25, {5}, {"limit 10", "count"}},
        {"flag 3434", 3, 3434, 3, {}, {"limit 3", "count"}},
        {"map type 4: no recount", 4, 0, 0, {}, {"limit 10"}},
        {"edited map 6: no limit", 6, 0, 0, {4}, {"count"}},
        {"edited map 7: no limit", 7, 0, 0, {}, {"count"}},
    };
    for (const Case& c : cases) {
        Clean();
        gSetBattleEntryHooks(&kObserver);
        g_GameWork.g_MapType = c.mapType;
        if (c.flag != 0) gPutGameFlag(c.flag, 1);
        // Two neighbouring bytes hold the flags' limits: the first belongs to 3430, the second to
        // 3434. Cases without a flag write 0 into the first.
        g_GameWork.state1505514[c.flag == 3434 ? 1 : 0] = c.flagByte;
        SetPropertyCodes(c.codes);
        gResetBattleOnEntry();
        // Compares the whole list, so a call that should be missing counts as well: no recount for
        // map type 4 and no limit for types 6 and 7.
        EXPECT_EQ(g_EntryCalls, c.calls) << c.what;
    }
    // The four codes of the record at most, whatever its count says.
    Clean();
    gSetBattleEntryHooks(&kObserver);
    SetPropertyCodes({0, 0, 0, 0});
    // The count claims 200 codes where the list has room for four. A walk that trusted it would
    // reach the 5 stored at byte 48, where a fifth entry would begin, and answer limit 1.
    MapBytes()[127] = 200;
    MapBytes()[32 + 16] = 5;  // the word after the list
    gResetBattleOnEntry();
    EXPECT_EQ(g_EntryCalls.front(), "limit 10");
}

TEST_F(BattleEntryTest, TheWeatherByteStartsRainOrSnowOnLayerZero) {
    MapBytes()[160] = 1;
    gResetBattleOnEntry();
    // Preset 1: rain streaks (size and motion kinds 1).
    const stcEnvLayerSettings& rain = g_EnvLayers.mLayers[0].mSettings;
    EXPECT_EQ(rain.mSizeKind, 1);
    EXPECT_EQ(rain.mMotionKind, 1);
    // The layer starts from rate 0 with target 3 and 60 steps left: the entry sets the change
    // going and leaves the rise to the later updates.
    EXPECT_EQ(rain.mRate, 0.0f);
    EXPECT_EQ(rain.mSpeedBase, 25.0f);
    EXPECT_EQ(rain.mAngle, 1.57f);
    EXPECT_EQ(rain.mSizeB, 4);
    EXPECT_EQ(rain.mSizeC, 64);
    EXPECT_EQ(rain.mColour[0], 127);  // colour index 3
    EXPECT_EQ(rain.mColour[3], 32);
    EXPECT_EQ(rain.mTargetRate, 3.0f);
    EXPECT_EQ(rain.mStepsLeft, 60);

    Clean();
    MapBytes()[160] = 2;
    gResetBattleOnEntry();
    // This names the same object as rain above. The expectations for rain therefore have to come
    // before the Clean that wipes the layer.
    const stcEnvLayerSettings& snow = g_EnvLayers.mLayers[0].mSettings;
    EXPECT_EQ(snow.mSizeKind, 2);
    EXPECT_EQ(snow.mSpeedBase, 1.0f);
    EXPECT_EQ(snow.mSizeB, 20);
    EXPECT_EQ(snow.mSizeC, 20);
    EXPECT_EQ(snow.mColour[3], 24);
    EXPECT_EQ(snow.mTargetRate, 1.0f);
    // Snow gets 4 steps towards its target where rain gets 60, so the two presets differ in more
    // than their looks.
    EXPECT_EQ(snow.mStepsLeft, 4);

    // The values on both sides of 1 and 2 leave layer 0 unconfigured, so an unknown weather byte
    // counts as none.
    for (uint8_t other : {0, 3}) {
        Clean();
        MapBytes()[160] = other;
        gResetBattleOnEntry();
        EXPECT_EQ(g_EnvLayers.mLayers[0].mConfigured, 0) << int(other);
        EXPECT_EQ(g_EnvLayers.mLayers[0].mSettings.mStepsLeft, 0) << int(other);
    }
}

TEST_F(BattleEntryTest, TheWeatherFallsOverTheWholeMapReadBeforeTheBattle) {
    // The map reader stores the map's size before the battle starts; the
    // battle's reset of the layers keeps it, so snow starts all over the
    // map and not only at its corner.
    gAllocEnvParticles(&g_EnvLayers, kEnvParticlesPerLayer);
    // The size is set before the reset on purpose: the expectations below fail if the reset of the
    // layers loses it.
    gSetEnvMapSize(&g_EnvLayers, 20, 12);
    MapBytes()[160] = 2;
    gResetBattleOnEntry();
    for (const stcEnvLayer& l : g_EnvLayers.mLayers) {
        EXPECT_EQ(l.mAreaWidth, 20);
        EXPECT_EQ(l.mAreaDepth, 12);
    }
    for (int32_t i = 0; i < 40; ++i) gUpdateEnvLayers(&g_EnvLayers);
    const stcEnvLayer& snow = g_EnvLayers.mLayers[0];
    int32_t started = 0, away = 0;
    for (int32_t i = 0; i < snow.mParticleCount; ++i) {
        const stcEnvParticle& p = snow.mParticles[i];
        // Age 0 marks a slot whose particle hasn't started, and its position means nothing yet.
        if (p.mAge == 0) continue;
        ++started;
        // The bounds are the map's size at 12 units a cell: 20 cells give 240 across and 12 cells
        // give 144 in depth.
        EXPECT_LT(p.mX, 240.0f);
        EXPECT_LT(p.mZ, 144.0f);
        if (p.mX != 0.0f || p.mZ != 0.0f) ++away;
    }
    EXPECT_GE(started, 30);
    // (Both coordinates 0 by chance is one in 34,560.)
    EXPECT_GE(away, started - 1);
    // Sets the particle count back to 0, so that the other tests don't run with this one's
    // particles.
    gAllocEnvParticles(&g_EnvLayers, 0);
}

TEST_F(BattleEntryTest, TheStepsRunInOrder) {
    // Before the deploy limit: the gauge (3), the roster (4), the backdrop (7);
    // after the recount: the weather (10), the supported list (11) and the
    // pirate battle (12), whose random-floor map type comes last.
    gSetBattleEntryHooks(&kObserver);
    gPutGameFlag(3315, 1);
    gPutGameFlag(3439, 1);
    g_GameWork.rosterCount = 1;
    g_GameWork.roster[0].battleBytes[kEntryStateByteA] = 9;
    g_MapBackdropTextureId = 12;
    MapBytes()[160] = 2;
    // One entry in the list makes its clearing visible: the count has to be 1 still in both
    // snapshots and 0 at the end.
    gAddSupportedChara(&g_GameWork.roster[0]);
    g_GameWork.g_MapType = 1;
    gResetBattleOnEntry();
    // Stops the test on a mismatch, since the snapshots mean something only if both hooks ran
    // during this reset.
    ASSERT_EQ(g_EntryCalls, (std::vector<std::string>{"limit 10", "count", "pirate"}));
    for (const Snapshot& s : {g_AtLimit, g_AtCount}) {
        EXPECT_EQ(s.gaugeLevel, 3);
        EXPECT_EQ(s.rosterByte, 0);
        EXPECT_EQ(s.backdrop, 12);
        // Size kind 0 means that the weather hadn't started at either hook; byte 160 asks for kind
        // 2, which appears after the reset.
        EXPECT_EQ(s.weatherPreset, 0);
        EXPECT_EQ(s.supportedCount, 1);
        EXPECT_EQ(s.mapType, 1);
    }
    EXPECT_EQ(g_EnvLayers.mLayers[0].mSettings.mSizeKind, 2);
    EXPECT_EQ(g_BattleWork.supportedCount, 0);
    EXPECT_EQ(g_GameWork.g_MapType, 3);
}

// Every battle entry copies the ship points from the player's own crew: its
// members' stored deck places; on the random floors the selected crew of the
// game work, elsewhere the first floor crew.
TEST_F(BattleEntryTest, TheShipPointsAreTheOwnCrewsDeckPlaces) {
    // Both crews are copied first and put back at the end, because Clean doesn't cover them.
    clsPirate* selected = gGetSelectedCrew();
    auto savedSelected = std::make_unique<clsPirate>();
    auto savedFloor = std::make_unique<clsPirate>();
    *savedSelected = *selected;
    *savedFloor = g_FloorPirateCrewA;
    // The two crews get different formulas, so a value read back tells its crew, member and axis:
    // member 4 of the floor crew has y -4, member 3 of the selected crew has x 503.
    for (int32_t i = 0; i < kPirateMemberCount; ++i) {
        g_FloorPirateCrewA.mMemberX[i] = 10 + i;
        g_FloorPirateCrewA.mMemberY[i] = -i;
        g_FloorPirateCrewA.mMemberZ[i] = 100 * i;
        selected->mMemberX[i] = 500 + i;
        selected->mMemberY[i] = 7;
        selected->mMemberZ[i] = -3 * i;
    }
    // With no random-floor flag set the floor crew is the source: 10 + 0 for the first x, -4 for
    // member 4 and 100 * 14 = 1400 for the last z.
    gResetBattleOnEntry();
    EXPECT_EQ(g_ShipPointTable[0][0], 10);
    EXPECT_EQ(g_ShipPointTable[4][1], -4);
    EXPECT_EQ(g_ShipPointTable[14][2], 1400);
    gPutGameFlag(3430, 1);  // a random floor
    gResetBattleOnEntry();
    EXPECT_EQ(g_ShipPointTable[3][0], 503);
    EXPECT_EQ(g_ShipPointTable[3][1], 7);
    EXPECT_EQ(g_ShipPointTable[3][2], -9);
    // The survival opening's placement list takes the same crew's rows.
    selected->mMemberCount = 20;
    // The crew claims 20 members but has 15 rows, so the list has to stop at 15. Its last z is -3
    // * 14 = -42, from the selected crew.
    gFillUnitPlacementList(gGetSelectedCrew());
    EXPECT_EQ(g_UnitPlacementList.mCount, 15) << "at most the 15 members";
    EXPECT_EQ(g_UnitPlacementList.mCoords[2][0], 502);
    EXPECT_EQ(g_UnitPlacementList.mCoords[14][2], -42);
    // A null crew empties the list; it doesn't keep the 15 rows from the call before.
    gFillUnitPlacementList(nullptr);
    EXPECT_EQ(g_UnitPlacementList.mCount, 0);
    *selected = *savedSelected;
    g_FloorPirateCrewA = *savedFloor;
    gFillShipPointTable(nullptr);
}

}  // namespace
