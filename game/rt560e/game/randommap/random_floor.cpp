#include "game/rt560e/game/randommap/random_floor.h"

#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"


stcFloorModelList g_FloorModelLists[2];
stcPirateShared g_PirateShared[3];

void gReleaseFloorModels(stcFloorModelList*) {}
void gReleasePirateShared(stcPirateShared*, void*) {}
void gUpdateDungeonClock() {}
void gEnterRandomFloorBattle() {}

bool (*g_FloorRulePassiveHook)(int32_t, int32_t[2], int32_t*) = nullptr;
int32_t (*g_SurvivalFloorsClearedHook)() = nullptr;

bool gIsSinkTerrainMode() { return g_GameWork.g_MapType == 5 && gCheckGameFlag(4230) == 0; }

bool gFindFloorRulePassive(int32_t passiveId, int32_t values[2], int32_t* percent) {
    if (gCheckGameFlag(3433) == 0 || g_FloorRulePassiveHook == nullptr) return false;
    return g_FloorRulePassiveHook(passiveId, values, percent);
}

int32_t gSurvivalFloorsCleared() { return g_SurvivalFloorsClearedHook != nullptr ? g_SurvivalFloorsClearedHook() : 0; }

stcPirateShipPlace g_PirateShip = {};
stcPirateCrewPlace g_PirateCrew0 = {};
stcPirateCrewPlace g_PirateCrew1 = {};
stcPirateCrewPlace g_CurrentCrew = {};
stcShipPoint g_FloorSpecialPoints[2] = {};
int32_t g_RandomFloorPirateId = 0;
bool g_RandomFloorMode = false;
uint8_t g_RandomFloorModeByte = 0;

bool gIsRandomFloorMode() { return g_RandomFloorMode; }

void stcPirateShipPlace::mReleaseParts(int32_t) {
    for (int32_t& id : mPartIds) id = -1;
}

void stcPirateShipPlace::mSetPartId(int32_t slot, int32_t id) {
    if (slot >= 0 && slot < kShipPartSlotCount) mPartIds[slot] = id;
}

int32_t stcPirateShipPlace::mGetPartId(int32_t slot) const {
    return slot >= 0 && slot < kShipPartSlotCount ? mPartIds[slot] : -1;
}

void stcPirateShipPlace::mFadeColour(float r, float g, float b, float a, int32_t frames) {
    mColour[0] = r, mColour[1] = g, mColour[2] = b, mColour[3] = a;
    mColourFrames = frames;
}

int32_t gGetFloorCameraDistance() { return 1300; }

stcRandomFloorInfo g_RandomFloorInfo = {100, {}, 0};

void stcRandomFloorInfo::mInit() {
    mPirateRate = 100;
    mItemByte = 0;
}

void stcRandomFloorInfo::mTakeItemByte(const stcItemWork* item) {
    mItemByte = item != nullptr ? reinterpret_cast<const uint8_t*>(item)[0] : 0;
}

void gRollFloorProperties(stcRandomFloorInfo*, const stcItemWork*) {}

void gSetFloorLightDark(stcRandomFloorInfo* info) {
    info->mLight[0] = 0.1f;
    info->mLight[1] = 0.5f;
    info->mLight[2] = 0.7f;
}

void gSetFloorLightByLevel(stcRandomFloorInfo* info, int32_t level) {
    info->mLight[0] = 0.1f - static_cast<float>(level) / 100.0f * 0.1f;
    info->mLight[1] = 0.5f;
    info->mLight[2] = 0.7f;
}

stcShipSlotState g_ShipSlotState = {};

void gReleaseItemSymbolModels(stcFloorModelList* list) { list->mPlaced = 0; }
void gPlaceItemSymbols(stcFloorModelList*) {}
void gSetItemSymbolColourSwitch(stcFloorModelList* list, int32_t value) {
    list->mColourSwitch = static_cast<uint8_t>(value);
}
void gFadeItemSymbolColour(stcFloorModelList* list, float r, float g, float b, float a, int32_t frames) {
    list->mColour[0] = r, list->mColour[1] = g, list->mColour[2] = b, list->mColour[3] = a;
    list->mFadeFrames = frames;
}

int32_t g_FloorCounters[6] = {};

void gResetFloorCounters() {
    g_FloorCounters[0] = g_FloorCounters[1] = -1;
    g_FloorCounters[2] = g_FloorCounters[3] = g_FloorCounters[4] = g_FloorCounters[5] = 0;
}

int32_t gPlaceFloorStartMarker(stcFloorPlacement* record) {
    if (!g_HexMap.mIsLoaded()) return 0;
    for (int32_t cx = 0; cx < g_HexMap.m_width && cx < kHexMapMaxCells; ++cx) {
        for (int32_t cz = 0; cz < g_HexMap.m_height && cz < kHexMapMaxCells; ++cz) {
            if (g_HexMap.mGetCellAttr(cx, cz) != 0) continue;
            if (g_MapGimmicks.mPlaceStartMarker(cx * 12, cz * 12) == 0) continue;
            record->mStartX = cx;
            record->mStartZ = cz;
            return 1;
        }
    }
    return 0;
}

int32_t gPlaceFloorExtraGimmick(stcFloorPlacement*) { return 1; }
void gPlaceFloorOptionalObject(stcFloorPlacement*) {}

bool gFindFloorRoute(stcFloorPlacement* record, int32_t x1, int32_t z1, int32_t x2, int32_t z2) {
    record->mRouteFound = false;
    const auto free = [](int32_t x, int32_t z) {
        return x >= 0 && z >= 0 && x < kHexMapMaxCells && z < kHexMapMaxCells && g_HexMap.mGetCellAttr(x, z) == 0;
    };
    if (!free(x1, z1) || !free(x2, z2)) return false;
    constexpr int32_t kCells = kHexMapMaxCells * kHexMapMaxCells;
    static uint8_t seen[kCells];
    static int32_t queue[kCells];
    for (uint8_t& s : seen) s = 0;
    int32_t count = 0;
    queue[count++] = x1 * kHexMapMaxCells + z1;
    seen[queue[0]] = 1;
    for (int32_t at = 0; at < count; ++at) {
        const int32_t x = queue[at] / kHexMapMaxCells, z = queue[at] % kHexMapMaxCells;
        if (x == x2 && z == z2) {
            record->mRouteFound = true;
            return true;
        }
        const int32_t next[4][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
        for (const auto& n : next) {
            if (!free(n[0], n[1])) continue;
            const int32_t key = n[0] * kHexMapMaxCells + n[1];
            if (seen[key] != 0) continue;
            seen[key] = 1;
            queue[count++] = key;
        }
    }
    return false;
}

int32_t g_RandomFloorNumber = 0;
void gSetupRandomFloor(const stcItemWork*, int32_t floor) { g_RandomFloorNumber = floor; }
void gPlaceFloorObjects(const stcItemWork*, int32_t) {}
