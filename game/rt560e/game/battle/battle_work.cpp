#include "game/rt560e/game/battle/battle_work.h"

#include <cstddef>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_entry_services.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/throw_chain.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/map_backdrop.h"
#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/item_roll_table.h"
#include "game/rt560e/game/randommap/random_floor.h"

stcBattleWork g_BattleWork = [] {
    stcBattleWork work{};
    work.cameraZoomFrames = 10;
    work.mSavedZoomByte = 10;
    work.mMarkedUnit = -1;
    for (int16_t& entry : work.supportedList) entry = -1;
    return work;
}();
stcCharaRecord g_BattleThrowRecord;

namespace {

// The roster slot of a record, -1 for a record outside the roster.
int32_t RosterIndexOf(const stcCharaRecord* record) {
    const stcCharaRecord* first = &g_GameWork.roster[0];
    if (record == nullptr || record < first || record >= first + 64) return -1;
    return static_cast<int32_t>(record - first);
}

void NoDeployLimit(int16_t) {}
void NoDeployCount() {}
void NoPirateEntry() {}
void NoGeoChainCounters() {}
void NoModelEffects() {}
const stcBattleEntryHooks kDefaultEntryHooks = {NoDeployLimit, NoDeployCount, NoPirateEntry, NoGeoChainCounters,
                                                NoModelEffects};
const stcBattleEntryHooks* g_EntryHooks = &kDefaultEntryHooks;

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
    g_EntryHooks->mSetDeployLimit(static_cast<int16_t>(limit));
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

int32_t gGetBattlePhase() { return g_BattleWork.phase; }

int32_t gPushBattlePhase(int32_t next) {
    stcBattleWork& w = g_BattleWork;
    const int32_t was = w.phase;
    // Full (or damaged) stack: the push is refused rather than written past it.
    if (w.phaseDepth < 0 || w.phaseDepth >= kBattlePhaseStackDepth) return was;
    w.phaseStack[w.phaseDepth++] = was;
    w.phase = next;
    return was;
}

void gPopBattlePhase() {
    stcBattleWork& w = g_BattleWork;
    if (w.phaseDepth <= 0 || w.phaseDepth > kBattlePhaseStackDepth) return;
    --w.phaseDepth;
    w.phase = w.phaseStack[w.phaseDepth];
}

void gSetBattlePhaseClear(int32_t next) {
    g_BattleWork.phaseDepth = 0;
    g_BattleWork.phase = next;
}

void gSetBattlePhase(int32_t next) { g_BattleWork.phase = next; }

void gResetBattleWork() {
    stcBattleWork& w = g_BattleWork;
    // Kept: the phase machine, the start kind, the map number, the supported
    // list, the list cursors and the raid fields.
    const stcBattleWork old = w;
    w = stcBattleWork{};
    w.phase = old.phase;
    std::memcpy(w.phaseStack, old.phaseStack, sizeof w.phaseStack);
    w.phaseDepth = old.phaseDepth;
    w.startKind = old.startKind;
    w.mapArea = old.mapArea;
    w.mapSub = old.mapSub;
    std::memcpy(w.supportedList, old.supportedList, sizeof w.supportedList);
    w.supportedCount = old.supportedCount;
    w.unitListCursor = old.unitListCursor;
    w.unitListTop = old.unitListTop;
    w.unitListLastSum = old.unitListLastSum;
    w.unitListReturnX = old.unitListReturnX;
    w.unitListReturnZ = old.unitListReturnZ;
    w.rosterListCursor = old.rosterListCursor;
    w.rosterListTop = old.rosterListTop;
    w.bagCursor = old.bagCursor;
    w.bagTop = old.bagTop;
    w.panelMode = old.panelMode;
    w.autoEndTurn = old.autoEndTurn;
    w.autoEndTurn2 = old.autoEndTurn2;
    w.g_ChrHeaderMode = old.g_ChrHeaderMode;
    w.g_ChrHeaderParam = old.g_ChrHeaderParam;
    w.raidCrewValue = old.raidCrewValue;
    w.raidUseCount = old.raidUseCount;
    w.pirateCountdown[0] = old.pirateCountdown[0];
    w.pirateCountdown[1] = old.pirateCountdown[1];
    w.itemActionChosen = old.itemActionChosen;
    std::memcpy(w.pickedItemData, old.pickedItemData, sizeof w.pickedItemData);
    std::memcpy(w.pickedItemName, old.pickedItemName, sizeof w.pickedItemName);
    g_BattleThrowRecord.mClear();
    g_ThrowChain.mReset();
    w.cameraZoomFrames = 10;
    w.mSavedZoomByte = 10;
    w.mMarkedUnit = -1;
    w.mThrownUnit = w.mThrowingActor = w.mCapturedRosterIndex = w.mCapturedUnit = -1;
    w.mMergeUnits[0] = w.mMergeUnits[1] = -1;
}

const stcBattleEntryHooks& gBattleEntryHooks() { return *g_EntryHooks; }
void gSetBattleEntryHooks(const stcBattleEntryHooks* hooks) {
    g_EntryHooks = hooks != nullptr ? hooks : &kDefaultEntryHooks;
}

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
    if (g_EntryHooks->mClearGeoChainCounters != nullptr) g_EntryHooks->mClearGeoChainCounters();
    g_BattleEffectValues.entryFlag = 0;
    w.busyCountdown = 0;
    w.actionFlag = 0;
    // 6. The bonus rewards.
    RollBonusRewards();
    // 7. The effect layer's value and model effects, and the map's backdrop.
    g_BattleEffectValues.entryValue = -1;
    if (g_EntryHooks->mResetModelEffects != nullptr) g_EntryHooks->mResetModelEffects();
    g_MapBackdropCurrentTextureId = g_MapBackdropTextureId;
    // 8, 9. Who may be deployed.
    SetDeployLimit();
    if (game.g_MapType != 4) g_EntryHooks->mCountDeployableMembers();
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
        g_EntryHooks->mEnterPirateBattle();
    }
    // The ship points the scripts place the crews by: the player's own crew's
    // stored deck places.
    gFillShipPointTable(gGetOwnShipCrew());
}

int32_t gAddSupportedChara(const stcCharaRecord* record) {
    stcBattleWork& w = g_BattleWork;
    const int32_t index = RosterIndexOf(record);
    if (index < 0) return w.supportedCount;
    if (gFindSupportedChara(record) >= 0) return -1;
    if (w.supportedCount < 0 || w.supportedCount >= kSupportedListLimit) return w.supportedCount;
    w.supportedList[w.supportedCount++] = static_cast<int16_t>(index);
    return w.supportedCount;
}

int16_t gFindSupportedChara(const stcCharaRecord* record) {
    const int32_t index = RosterIndexOf(record);
    if (index < 0) return -1;
    for (int16_t i = 0; i < kSupportedListSize; ++i) {
        if (g_BattleWork.supportedList[i] == index) return i;
    }
    return -1;
}

void gClearSupportedList() {
    for (int16_t& entry : g_BattleWork.supportedList) entry = -1;
    g_BattleWork.supportedCount = 0;
}
