#include "game/rt560e/game/battle/battle_work.h"

#include <cstring>

#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"

stcBattleWork g_BattleWork = [] {
    stcBattleWork work{};
    work.cameraZoomFrames = 10;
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
    w.cameraZoomFrames = 10;
}

void gResetBattleOnEntry() {
    stcBattleWork& w = g_BattleWork;
    stcGameWork& game = g_GameWork;
    // 1. The battle menu's byte and the battle's game-work counters.
    w.battleMenuEntryByte = 0;
    game.battleTurn = 1;
    game.battleMoney = 0;
    game.capturedSpecialUnits = 0;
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
    // 5. The battle's own counters.
    w.effectBusy = 0;
    w.actionPos = 0;
    w.actionCount = 0;
    w.rosterListCursor = 0;
    w.rosterListTop = 0;
    w.busyCountdown = 0;
    w.actionFlag = 0;
    // 11. Nobody has been supported yet.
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
    }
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
