/*
 * Answers what kind of battle is being fought and keeps the state of a pirate raid. The game
 * flags, the map type and g_BattleWork are the shared state: gStartPirateRaid writes them, the
 * turn-limit, auto-end and raid-use functions work on them, and gEndPirateRaid clears the counters
 * and the header. The other functions decide from the map type, the flags and a character's record
 * whether capture is allowed and which group a character belongs to.
 */
#include "game/rt560e/game/battle/battle_mode_checks.h"

#include <cstring>

#include "game/rt560e/game/battle/battle_entry_hooks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/survival_mode.h"

void (*g_ReleaseAllObjModelsHook)() = nullptr;

namespace {

// A map on this list needs a nonzero value in its record before gMapAllowsCapture agrees.
bool CaptureAsksForValue(int32_t mapId) {
    static constexpr int32_t kMaps[] = {108,  204,  205,  206,  306,  506,  607,  708,  808,  809,  1007,
                                        1008, 1201, 1202, 1203, 1204, 1205, 1206, 1301, 1401, 1501, 1601};
    for (int32_t map : kMaps)
        if (map == mapId) return true;
    return false;
}

}  // namespace

int32_t gGetBattleKindCode() {
    // The pirate flag is tested first, so it wins when squad mode is on as well.
    if (gIsPirateBattle()) return 2;
    if (gIsSquadModeOn() != 0) return 3;
    return 0;
}

// Only header mode 1 with a limit above 0 can run out. With limit 9, turn 9 is still allowed and
// turn 10 is past it.
bool gIsTurnLimitPassed() {
    const stcBattleWork& w = g_BattleWork;
    return w.g_ChrHeaderMode == 1 && w.g_ChrHeaderParam > 0 && g_GameWork.battleTurn > w.g_ChrHeaderParam;
}

// The current turn counts as left: limit 9 gives 9 on turn 1, 1 on turn 9 and 0 on turn 10. The
// header mode is not checked here.
int32_t gGetTurnsLeft() { return g_BattleWork.g_ChrHeaderParam - static_cast<int32_t>(g_GameWork.battleTurn) + 1; }

void gSetChrHeaderMode(int32_t mode) { g_BattleWork.g_ChrHeaderMode = static_cast<uint8_t>(mode); }
void gSetChrHeaderParam(int32_t param) { g_BattleWork.g_ChrHeaderParam = static_cast<uint8_t>(param); }
void gClearChrHeader() {
    g_BattleWork.g_ChrHeaderMode = 0;
    g_BattleWork.g_ChrHeaderParam = 0;
}

bool gIsRaidBothFlags() { return gCheckGameFlag(3437) != 0 && gCheckGameFlag(3438) != 0; }

// Outside a raid the stored value is hidden rather than cleared, and the setter drops its
// argument, so both raid flags must be set before a value is stored.
int32_t gGetAutoEndTurn() { return gIsRaidBothFlags() ? g_BattleWork.autoEndTurn : 0; }
void gSetAutoEndTurn(int32_t value) {
    if (gIsRaidBothFlags()) g_BattleWork.autoEndTurn = value;
}
int32_t gGetAutoEndTurn2() { return gIsRaidBothFlags() ? g_BattleWork.autoEndTurn2 : 0; }
void gSetAutoEndTurn2(int32_t value) {
    if (gIsRaidBothFlags()) g_BattleWork.autoEndTurn2 = value;
}

void gCountRaidUse() { ++g_BattleWork.raidUseCount; }
// A crew value of 0 allows no use at all. The check does not count the use; gCountRaidUse does.
bool gCanRaidUse() { return g_BattleWork.raidUseCount < g_BattleWork.raidCrewValue; }
void gSetRaidCrewValue(int32_t value) { g_BattleWork.raidCrewValue = static_cast<int16_t>(value); }
void gResetRaidCounters() {
    g_BattleWork.raidUseCount = 0;
    g_BattleWork.raidCrewValue = 0;
}

int32_t gStartPirateRaid() {
    stcBattleWork& w = g_BattleWork;
    g_GameWork.g_MapType = 3;
    gPutGameFlag(3437, 1);
    gPutGameFlag(3431, 1);
    gPutGameFlag(3432, 0);
    gPutGameFlag(3438, 1);
    // The hook runs before the header is written, so mode 1 and limit 9 stand whatever it stores
    // there.
    gBattleEntryHooks().mEnterPirateBattle();
    w.raidUseCount = 0;
    w.g_ChrHeaderMode = 1;
    w.g_ChrHeaderParam = 9;
    const clsPirate* crew = gGetSelectedCrew();
    w.raidCrewValue = crew != nullptr ? crew->mTurnValue : 0;
    return w.raidCrewValue;
}

void gEndPirateRaid() {
    gResetRaidCounters();
    gClearChrHeader();
    if (g_ReleaseAllObjModelsHook != nullptr) g_ReleaseAllObjModelsHook();
}

uint32_t gGetMapRecordCaptureValue(const stcMapRecord& record) {
    static_assert(kMapRecordCaptureValueOffset + sizeof(uint32_t) <= 160 && sizeof(stcMapRecord) == 164);
    uint32_t value = 0;
    // The bytes are copied because reading the raw record through a uint32_t pointer could break
    // alignment and aliasing rules.
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + kMapRecordCaptureValueOffset, sizeof value);
    return value;
}

// The refusals by map type and flag come first, so a value in the record cannot override them.
// After them, map 108 with value 0 answers false and an unlisted map answers true.
bool gMapAllowsCapture() {
    const uint8_t kind = g_GameWork.g_MapType;
    if (kind == 4 || kind == 6 || kind == 7) return false;
    if (gCheckGameFlag(3437) != 0 || gCheckGameFlag(3416) != 0) return false;
    if (CaptureAsksForValue(g_GameWork.currentMap.mapId)) return gGetMapRecordCaptureValue(g_GameWork.currentMap) != 0;
    return true;
}

stcGroupData* gGetCharaGroupData(const stcCharaRecord* record) {
    if (record == nullptr || record->battleBytes[6] != 0) return nullptr;
    if (record->mIsSpecialRecord()) return gGetGroupData(record->objectKind);
    const int32_t mapType = g_GameWork.g_MapType;
    // On map types 6 and 7 an ordinary record with a nonzero origin belongs to group 0; elsewhere
    // it has no group.
    if ((mapType == 6 || mapType == 7) && record->origin != 0) return gGetGroupData(0);
    return nullptr;
}

const stcCharaRecord* gGetGroupCharaRecord(const stcCharaRecord* record, int32_t i) {
    const stcGroupData* group = gGetCharaGroupData(record);
    if (group == nullptr) return nullptr;
    if (record->mIsSpecialRecord()) {
        // The side lists are the members of the floor's two crews; under
        // the pirate rules side 0 fights with the second crew.
        if (i < 0 || i >= kPirateMemberCount) return nullptr;
        const bool second = gCheckGameFlag(3437) != 0 && record->objectKind == 0;
        return &(second ? g_FloorPirateCrewB : g_FloorPirateCrewA).mMembers[i];
    }
    // Only group 0's owner is read as an edited map, so another group must not reach the cast
    // below.
    if (group != gGetGroupData(0)) return nullptr;
    const auto* map = static_cast<const stcEditedMap*>(gGetGroupOwner(group));
    // sizeof does not evaluate its operand, so naming map->units before the null check reads no
    // memory.
    constexpr int32_t kUnits = static_cast<int32_t>(sizeof map->units / sizeof map->units[0]);
    if (map == nullptr || i < 0 || i >= kUnits) return nullptr;
    return &map->units[i];
}
