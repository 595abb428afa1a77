/*
 * Keeps the one shared battle block and the operations that hold its rules. A phase handler
 * changes the current phase through the push, pop and set calls, which share one bounded stack.
 * The supported list stores roster indices instead of pointers, with -1 for a free entry, so a
 * record has to lie inside the game work's roster to be listed. The reset zeroes the block and
 * copies back what must outlive it, then restores the fields whose idle value is not 0.
 */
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

// The list entries start at -1 because 0 is a valid roster index: gFindSupportedChara scans the
// whole array, so a zeroed entry would report roster slot 0 as listed.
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
    // The index comes from the address alone, so a copy of a roster character counts as outside
    // and gives -1.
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
    // Pushing phase 30 from phase 10 at depth 0 stores 10 in entry 0 and leaves depth 1; the next
    // pop makes 10 current again.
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
    // Setting the depth to 0 is enough: the old entries stay in the array, but a pop no longer
    // reaches them.
    g_BattleWork.phaseDepth = 0;
    g_BattleWork.phase = next;
}

void gSetBattlePhase(int32_t next) { g_BattleWork.phase = next; }

void gResetBattleWork() {
    stcBattleWork& w = g_BattleWork;
    // Kept: the phase machine, the start kind, the map number, the supported
    // list, the list cursors and the raid fields.
    const stcBattleWork old = w;
    // Every field without a copy line below ends up 0 or null, so a new field that must survive
    // the reset needs its own line here.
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
    // Unit and roster indices start at 0, so "none" has to be written as -1 after the zeroing.
    w.mThrownUnit = w.mThrowingActor = w.mCapturedRosterIndex = w.mCapturedUnit = -1;
    w.mMergeUnits[0] = w.mMergeUnits[1] = -1;
}

int32_t gAddSupportedChara(const stcCharaRecord* record) {
    stcBattleWork& w = g_BattleWork;
    const int32_t index = RosterIndexOf(record);
    if (index < 0) return w.supportedCount;
    // The duplicate test comes before the limit test, so a listed character gives -1 even when the
    // list is full.
    if (gFindSupportedChara(record) >= 0) return -1;
    // With 31 entries in use the count 31 comes back unchanged, and the last array entry stays -1.
    if (w.supportedCount < 0 || w.supportedCount >= kSupportedListLimit) return w.supportedCount;
    w.supportedList[w.supportedCount++] = static_cast<int16_t>(index);
    return w.supportedCount;
}

int16_t gFindSupportedChara(const stcCharaRecord* record) {
    const int32_t index = RosterIndexOf(record);
    if (index < 0) return -1;
    // The scan covers all 32 entries and ignores supportedCount, so whatever empties the list must
    // also write the entries back to -1.
    for (int16_t i = 0; i < kSupportedListSize; ++i) {
        if (g_BattleWork.supportedList[i] == index) return i;
    }
    return -1;
}

void gClearSupportedList() {
    for (int16_t& entry : g_BattleWork.supportedList) entry = -1;
    g_BattleWork.supportedCount = 0;
}
