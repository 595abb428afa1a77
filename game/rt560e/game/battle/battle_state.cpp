#include "game/rt560e/game/battle/battle_state.h"

#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"

int32_t g_RevivePermissionCount = 0;

namespace {


bool MapAsksForPermission(int32_t mapId) {
    static constexpr int32_t kMaps[] = {108,  204,  205,  206,  306,  506,  607,  708,  808,  809,  1007,
                                        1008, 1201, 1202, 1203, 1204, 1205, 1206, 1301, 1401, 1501, 1601};
    for (int32_t map : kMaps) {
        if (map == mapId) return true;
    }
    return false;
}

}  // namespace

bool gIsPirateBattle() { return gCheckGameFlag(3439) != 0; }

bool gIsReviveAllowed() {
    const uint8_t kind = g_GameWork.g_MapType;
    if (kind == 4 || kind == 6 || kind == 7) return false;
    if (gCheckGameFlag(3437) != 0 || gCheckGameFlag(3416) != 0) return false;
    if (MapAsksForPermission(g_GameWork.currentMap.mapId)) return g_RevivePermissionCount != 0;
    return true;
}

void gSavePartySnapshot() {
    if (gIsSquadModeOn() != 0) return;
    const stcGameWork& work = g_GameWork;
    stcPartySnapshot& snapshot = *gGetPartySnapshot();
    gCopyMember(snapshot.roster, work.roster);
    gCopyMember(snapshot.guests, work.guests);
    snapshot.floorItem = work.floorItem;
    gCopyMember(snapshot.bag, work.bag);
    gCopyMember(snapshot.warehouse, work.warehouse);
    snapshot.listedItems = work.listedItemList;
}

void gRestorePartySnapshot() {
    if (gIsSquadModeOn() != 0) return;
    stcGameWork& work = g_GameWork;
    const stcPartySnapshot& snapshot = *gGetPartySnapshot();
    gCopyMember(work.roster, snapshot.roster);
    gCopyMember(work.guests, snapshot.guests);
    work.floorItem = snapshot.floorItem;
    gCopyMember(work.bag, snapshot.bag);
    gCopyMember(work.warehouse, snapshot.warehouse);
    work.listedItemList = snapshot.listedItems;
}

int32_t gGetCellUnit(int32_t, int32_t) { return -1; }

namespace {

int16_t g_TacticsCells[kTacticsCellListCapacity][2];
int32_t g_TacticsCellCount = 0;

}  // namespace

bool gAddTacticsCell(int32_t cx, int32_t cz) {
    for (int32_t i = 0; i < g_TacticsCellCount; ++i)
        if (g_TacticsCells[i][0] == cx && g_TacticsCells[i][1] == cz) return false;
    if (g_TacticsCellCount >= kTacticsCellListCapacity) return false;
    g_TacticsCells[g_TacticsCellCount][0] = static_cast<int16_t>(cx);
    g_TacticsCells[g_TacticsCellCount][1] = static_cast<int16_t>(cz);
    ++g_TacticsCellCount;
    return true;
}

void gClearTacticsCells() { g_TacticsCellCount = 0; }

int32_t gGetTacticsCellCount() { return g_TacticsCellCount; }

bool gGetTacticsCell(int32_t i, int32_t out[2]) {
    if (i < 0 || i >= g_TacticsCellCount) return false;
    out[0] = g_TacticsCells[i][0];
    out[1] = g_TacticsCells[i][1];
    return true;
}

int32_t gAngleQuadrant(int32_t angle) {
    if (angle >= -45 && angle <= 44) return 0;
    if (angle >= 45 && angle <= 134) return 1;
    if (angle >= -135 && angle <= -46) return 3;
    return 2;
}

int32_t g_ShipPointTable[15][3] = {};
int32_t g_PirateBattleCells[2] = {};
int32_t g_ShipBattleSide = 0;
int32_t g_SideShipKind[2] = {};

int32_t gGetPirateBattleCell(int32_t i) { return i == 0 || i == 1 ? g_PirateBattleCells[i] : 0; }
