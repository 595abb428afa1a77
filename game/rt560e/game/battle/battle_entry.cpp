#include "game/rt560e/game/battle/battle_entry.h"

#include <cstddef>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_entry_services.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/map_backdrop.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/item_roll_table.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/game/randommap/random_floor.h"

namespace {

// Fields of the current map record that the battle entry reads (offsets of
// the 164-byte record as the dungeon list fills it): the map's level word,
// up to four property codes (the low half of each 32-bit list entry) with
// their count, and the weather byte (1 rain, 2 snow).
constexpr size_t kMapLevelAt = 54;
constexpr size_t kMapPropertyCodesAt = 32;
constexpr size_t kMapPropertyCountAt = 127;
constexpr int32_t kMapPropertyCapacity = 4;
constexpr size_t kMapWeatherAt = 160;

// Game-work bytes that give the deploy limit on the random-floor variants of
// flags 3430 and 3434 (1,505,514 and 1,505,515, which no other rule reads).
constexpr size_t kFloorDeployLimitByte = 0;
constexpr size_t kSpecialDeployLimitByte = 1;

const uint8_t* MapRecordBytes() { return reinterpret_cast<const uint8_t*>(g_GameWork.mGetCurrentMapRecord()); }
int32_t MapLevel() { return static_cast<int16_t>(Zant::Core::ReadU16(MapRecordBytes() + kMapLevelAt)); }
void SetMapLevel(int16_t level) {
    uint8_t* at = reinterpret_cast<uint8_t*>(g_GameWork.mGetCurrentMapRecord()) + kMapLevelAt;
    at[0] = static_cast<uint8_t>(level & 0xFF);
    at[1] = static_cast<uint8_t>((level >> 8) & 0xFF);
}

// Step 6: the ten bonus rewards of the battle.
void RollBonusRewards() {
    const int32_t level = MapLevel();
    if (gCheckGameFlag(3432) != 0) {
        gRollItemTable(level, 2, 0);
    } else if (gIsSquadModeOn() != 0) {
        const int32_t grade = gGetSquad()->mGetMode();
        if (grade >= 0 && grade <= 3) gRollItemTable(level + 10 * grade, 0, 0);
    } else if (gCheckGameFlag(1400) != 0 || gCheckGameFlag(1300) != 0 || gCheckGameFlag(1380) != 0) {
        gRollItemTable(gAdjustRankByChapter(level), 0, 0);
    } else {
        gRollItemTable(gScaleLevelByProgress2(level), 0, 0);
    }
    const uint8_t type = g_GameWork.g_MapType;
    if (type == 6 || type == 7) {
        SetMapLevel(1);
        gRollItemTable(1, type == 6 ? 0 : 3, 0);
    }
}

// Step 8: how many units may be deployed, except on the edited maps.
void SetDeployLimit() {
    const uint8_t type = g_GameWork.g_MapType;
    if (type == 6 || type == 7) return;
    int32_t limit = 10;
    if (gCheckGameFlag(3430) != 0) limit = g_GameWork.state1505514[kFloorDeployLimitByte];
    const uint8_t* record = MapRecordBytes();
    int32_t count = record[kMapPropertyCountAt];
    if (count > kMapPropertyCapacity) count = kMapPropertyCapacity;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t code = Zant::Core::ReadU16(record + kMapPropertyCodesAt + 4 * i);
        if (code == 4) limit = 5;
        if (code == 5) limit = 1;
    }
    if (gCheckGameFlag(3434) != 0) {
        limit = g_GameWork.state1505514[kSpecialDeployLimitByte];
        if (limit > 10) limit = 10;
    }
    gBattleEntryHooks().mSetDeployLimit(static_cast<int16_t>(limit));
}

// Step 10: rain or snow over the map.
// The layers reset, then rain (1) or snow (2) on layer 0. The map was read
// before the battle starts, and its reader stored its size in the layers:
// the size outlives the reset, or every particle would start at the map's
// corner.
void StartWeather() {
    const int32_t width = g_EnvLayers.mLayers[0].mAreaWidth;
    const int32_t depth = g_EnvLayers.mLayers[0].mAreaDepth;
    gResetEnvLayers(&g_EnvLayers);
    gSetEnvMapSize(&g_EnvLayers, width, depth);
    gSetEnvWeather(&g_EnvLayers, MapRecordBytes()[kMapWeatherAt]);
}

}  // namespace

void gResetBattleOnEntry() {
    g_BattleCommandSwitch = 0;
    stcBattleWork& w = g_BattleWork;
    stcGameWork& game = g_GameWork;
    // 1. The battle menu's byte and the battle's game-work counters.
    w.battleMenuEntryByte = 0;
    game.battleTurn = 1;
    game.battleMoney = 0;
    game.capturedSpecialUnits = 0;
    game.words3276226[kEntryGameWorkWord] = 0;
    // 2. The computer units' plans, the battle record and the side records.
    gClearPlannedAreaCells();
    gResetBattleStats();
    gCheckSpecialMap();
    gClearTeamRecords(g_BattleTeams);
    // 3. The bonus gauge, raised by the flags a previous step left.
    game.bonusGaugeFraction = 0;
    game.bonusGaugeLevel = 0;
    game.bonusGaugeWords[0] = game.bonusGaugeWords[1] = 0;
    if (gCheckGameFlag(3315) != 0) {
        game.bonusGaugeLevel = 3;
    } else if (gCheckGameFlag(3316) != 0) {
        game.bonusGaugeLevel = 9;
    }
    gPutGameFlag(3315, 0);
    gPutGameFlag(3316, 0);
    // 4. The roster's per-battle state.
    const int32_t rosterCount = game.rosterCount < 0 ? 0 : (game.rosterCount > 64 ? 64 : game.rosterCount);
    for (int32_t i = 0; i < rosterCount; ++i) {
        game.roster[i].battleBytes[kEntryStateByteA] = 0;
        game.roster[i].battleBytes[kEntryStateByteB] = 0;
    }
    // 5. The battle's own counters, the game work's entry counter and the
    // throw value, and the geo panel chain's counters.
    game.battleEntryCounter = 0;
    w.effectBusy = 0;
    w.actionPos = 0;
    w.actionCount = 0;
    game.throwValue.mSet(0);
    w.rosterListCursor = 0;
    w.rosterListTop = 0;
    if (gBattleEntryHooks().mClearGeoChainCounters != nullptr) gBattleEntryHooks().mClearGeoChainCounters();
    g_BattleEffectValues.entryFlag = 0;
    w.busyCountdown = 0;
    w.actionFlag = 0;
    // 6. The bonus rewards.
    RollBonusRewards();
    // 7. The effect layer's value and model effects, and the map's backdrop.
    g_BattleEffectValues.entryValue = -1;
    if (gBattleEntryHooks().mResetModelEffects != nullptr) gBattleEntryHooks().mResetModelEffects();
    g_MapBackdropCurrentTextureId = g_MapBackdropTextureId;
    // 8, 9. Who may be deployed.
    SetDeployLimit();
    if (game.g_MapType != 4) gBattleEntryHooks().mCountDeployableMembers();
    // 10. The weather.
    StartWeather();
    // 11. The random floor's own entry; nobody has been supported yet.
    gEnterRandomFloorBattle();
    g_BattleEffectValues.entryCounter = 0;
    gClearSupportedList();
    // 12. A pirate battle is fought as a raid on a random floor.
    if (gCheckGameFlag(3439) != 0) {
        game.g_MapType = 3;
        gPutGameFlag(3437, 1);
        gPutGameFlag(3431, 1);
        gPutGameFlag(3432, 0);
        gPutGameFlag(3438, 1);
        w.autoEndTurn = 0;
        w.g_ChrHeaderMode = 1;
        w.g_ChrHeaderParam = 9;
        gBattleEntryHooks().mEnterPirateBattle();
    }
    // The ship points the scripts place the crews by: the player's own crew's
    // stored deck places.
    gFillShipPointTable(gGetOwnShipCrew());
}
