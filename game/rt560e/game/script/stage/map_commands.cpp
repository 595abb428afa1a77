// Group 0x50: map changes spread over frames (the state in the decoder),
// the town map, random floor builds, the map colour and the two background
// grids.

#include <algorithm>
#include <cstdio>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/actor_pool.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_decoder.h"
#include "game/rt560e/game/script/script_position.h"
#include "game/rt560e/game/script/script_selector.h"
#include "game/rt560e/game/script/script_work.h"
#include "game/rt560e/game/script/stage/map_commands.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/game/script/stage/map_object_layer.h"
#include "game/rt560e/game/script/stage/stage_handlers.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/map/mappack/mappack.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"

namespace {

// The first map of the base; the town map ids whose entry may build the
// player's town instead.
constexpr int32_t kMapBaseFirst = 30001;
constexpr int32_t kTownMapIds[4] = {30001, 30011, 30021, 30031};

// Unit indexes the town characters never take.
constexpr bool MapIsReservedUnit(int32_t i) {
    return (i >= 1 && i <= 19) || (i >= 22 && i <= 30) || (i >= 32 && i <= 36) || (i >= 40 && i <= 44) || i == 56 ||
           (i >= 59 && i <= 66) || (i >= 70 && i <= 72);
}

}  // namespace

namespace Script {
namespace StageHandlers {

namespace {

uint16_t& MapCurrentId() { return g_GameWork.currentMap.mapId; }

// A ship slot is in use while any of its part in-use words is set (the
// slot-raising system call sets them for each part the slot has).
bool MapShipSlotInUse(int32_t slot) {
    for (int32_t used : g_PirateShip.mPartActive[slot]) {
        if (used != 0) return true;
    }
    return false;
}

bool MapIsTownId(int32_t m) {
    for (int32_t id : kTownMapIds) {
        if (id == m) return true;
    }
    return false;
}

// The flag rule of the map change, run on every call.
void MapFlagRule(int32_t m) {
    if (m == 30041 && gCheckGameFlag(1400) != 0) {
        if (gCheckGameFlag(3799) != 0) {
            gClearGameFlag(3799);
            gSetGameFlag(3791);
            gSetGameFlag(3790);
        }
    } else if (gCheckGameFlag(3791) != 0) {
        gClearGameFlag(3791);
        gSetGameFlag(3799);
    }
}

// The map record whose id is m made current; none matching: it stays.
void MapSelectRecord(int32_t m) {
    const stcMapRecord* record = gFindMapRecord(static_cast<uint16_t>(m));
    if (record == nullptr) return;
    g_GameWork.mSelectMapRecord(record);
    gBgSetGradientForMap();
}

// The map's extra actors (the event actors in use) take a colour.
void MapSetExtraActorsColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames) {
    for (ChrAnmObj& actor : g_EventActors) {
        if (actor.mIsActive()) actor.mSetColour(r, g, b, a, frames);
    }
}

// The model row of a ship part: for rows 30-273 only, its data unloaded
// and the row released.
void MapShipPartRow(int32_t row, uint8_t flag) {
    if (row < kShipFirstRow || row > kShipLastPartRow) return;
    gUnloadModelRow(row, flag);
    gReleaseModelRow(row);
}

void MapReleaseSymbolRow(int32_t row, stcItemSymbolSet* list) {
    gReleaseModelRow(row);
    gReleaseItemSymbolModels(list);
    gUnloadModelRow(row, 1);
}

// State 2: the old map taken down and the new record chosen.
void MapSetUp(int32_t m, int32_t withUnits) {
    g_MapPack.mFree();
    MapSelectRecord(m);
    if (withUnits == 1) {
        gSetTeamRelations(reinterpret_cast<const uint8_t*>(&g_GameWork.currentMap)[kMapRecordRelationModeByte]);
        gSetBattleStartKind(0);
    }
    if (withUnits == 1) {
        const int32_t area = MapCurrentId() / 100;
        g_GameWork.g_MapType = static_cast<uint8_t>(area == 300 ? 0 : area == 400 ? 2 : 1);
        // Area 400 rolls the floor's strength: its gRand(2) is drawn so the
        // later draws stay in step, though the value has no store yet.
        if (area == 400) (void)gRand(2);
    }
    // Story maps whose word lies in 5301-5599 take the light window skin.
    const uint16_t skinWord = g_GameWork.currentMap.value56;
    gSetWindowSkin(skinWord >= 5301 && skinWord <= 5599 ? 1 : 0);
    if (g_GameWork.g_MapType == 0 || g_GameWork.g_MapType > 2) g_RandomFloorInfo.mInit();
    g_HexMap.mReset();
    g_PirateShip.mReleaseParts(0);
    // The old map's ship models and parts are no longer placed: the new map
    // starts with none counted, so its own ships can be placed.
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mModelActive[0] = g_PirateShip.mModelActive[1] = 0;
    for (auto& side : g_PirateShip.mPartActive) {
        for (int32_t& active : side) active = 0;
    }
    MapReleaseSymbolRow(21, &g_FloorModelLists[0]);
    MapReleaseSymbolRow(22, &g_FloorModelLists[1]);
    if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseAll();
    gReleaseShipPartModels();
    // Both working crews keep no ship parts (-1) until the new map's set-up
    // gives them theirs.
    for (clsPirate* crew : {&g_FloorPirateCrewA, &g_FloorPirateCrewB}) {
        for (uint16_t& part : crew->mPartIds) part = 0xFFFF;
    }
    gReleaseFieldShipParts();
    gRunPendingMapLayerReset(&g_MapObjectLayer);
    gReleaseModelRow(0);
}

// One call of the map change; 0 while it runs (the command rewound).
int32_t MapChange(D* d, C* c, int32_t m, int32_t withUnits) {
    MapFlagRule(m);
    switch (d->mMapState) {
        case 0:
            g_MapColour.mApply = 0;
            g_MapColourSwitchCopy = 0;
            MapSetExtraActorsColour(0, 0, 0, 0, 0);
            g_ActorPool.mSetColour(0, 0, 0, 0, 0);
            for (int32_t slot = 0; slot < 2; ++slot) {
                if (!MapShipSlotInUse(slot)) continue;
                for (uint8_t& entry : g_ShipSlotState.mPartColour[slot]) entry = 0;
            }
            for (stcItemSymbolSet& list : g_FloorModelLists) gSetItemSymbolColourSwitch(&list, 0);
            d->mMapState = 1;
            break;
        case 1:
            d->mMapState = 2;
            break;
        case 2:
            MapSetUp(m, withUnits);
            d->mMapState = 3;
            break;
        default: {
            const int32_t id = MapCurrentId();
            if (gLoadBattleMapAsync(id / 100, id % 100, withUnits != 0)) break;
            // A map that could not be loaded (reported by the load) is
            // given up: the script goes on without the new map's colours.
            if (!gBattleMapLoadFailed()) MapColourMode(d, c, 0, 1);
            d->mMapState = 0;
            return 1;
        }
    }
    c->mWork->mRewind(c->mLength);
    return 0;
}

void MapPlaceTownCharacters() {
    for (clsCharacter& unit : g_BattleUnits) unit.mRelease();
    gResetCellMarkers();
    gRebuildCellMarkers();
    const stcTownRecord& town = g_GameWork.TownRecord;
    const int32_t count = town.mObjectCount < 0 ? 0 : std::min<int32_t>(town.mObjectCount, kTownRecordObjects);
    for (int32_t i = 0; i < count; ++i) {
        const stcTownObjectEntry& p = town.mObjects[i];
        const int32_t classId = gMapEditShopClass(gMapEditShopNth(g_MapEdit, p.mKind, 1, 0));
        // An object the shop lacks, or one off the terrain grid, is left out.
        if (classId <= 0 || p.mX < 0 || p.mZ < 0 || p.mX >= 12 * 80 || p.mZ >= 12 * 80) continue;
        if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mRequest(classId % 10000, 0);
        clsCharacter* unit = nullptr;
        for (int32_t u = 0; u < kBattleUnitCount && unit == nullptr; ++u) {
            if (!g_BattleUnits[u].mIsActive() && !MapIsReservedUnit(u)) unit = &g_BattleUnits[u];
        }
        if (unit == nullptr) {
            Zant::Core::ReportAssertion("0", "game/rt560e/game/demo/scriptdecoder_map", 135);
            continue;
        }
        unit->mUnitIndex = static_cast<int16_t>(unit - g_BattleUnits);
        gBuildEnemyUnit(unit, classId, 2, 1, p.mX, p.mY, p.mZ, p.mFacing, 0, false);
        gSnapToCellCentre(unit);
        unit->mRequestMotion(100);
        // The entry's pile level, as the stage map's placement keeps it.
        unit->mPlacement.pileLevel = static_cast<uint8_t>(p.mStack);
        unit->mCellX = static_cast<int16_t>(p.mX / 12);
        unit->mCellZ = static_cast<int16_t>(p.mZ / 12);
    }
}

// The colour (r, g, b at 1.0 alpha) x 128 on one unit, truncated.
void MapColourUnit(ChrAnmObj* unit, const float colour[3], int32_t alpha, int32_t frames) {
    unit->mSetColour(static_cast<int32_t>(colour[0] * 128.0f), static_cast<int32_t>(colour[1] * 128.0f),
                     static_cast<int32_t>(colour[2] * 128.0f), alpha, frames);
}

}  // namespace

void gReleaseShipPartModels() {
    for (auto& side : g_PirateShip.mPartModels) {
        for (C_TovModel& model : side) tovReleaseModelInstances(&model);
    }
    // Neither side's slots name a part any longer.
    for (auto& side : g_PirateShip.mPartId) {
        for (int16_t& key : side) key = -1;
    }
    if (g_ShipPartsData.mRows == nullptr) return;
    for (uint32_t i = g_ShipPartsData.mCount; i-- > 0;) {
        const uint16_t id = Zant::Core::ReadU16(g_ShipPartsData.mRows[i].mBytes + kShipPartRowId);
        const int32_t kind = gShipPartKind(id);
        if (id == 0 || kind < 0) continue;
        MapShipPartRow(id - gShipKindRowBase(kind), kind == 0 ? 1 : 0);
    }
}

int32_t MapEnter(D* d, C* c, unsigned short id) {
    gUpdateClassUnlocks();
    MapFlagRule(id);
    if (gCheckGameFlag(3799) == 0 || !MapIsTownId(id)) return MapChange(d, c, id, 1);
    const int32_t townMap = g_GameWork.TownRecord.mMapId;
    if (townMap != 0) {
        if (MapChange(d, c, townMap, 0) == 0) return 0;
    } else {
        if (g_TownEdit != nullptr) g_TownEdit->mReleaseScene();
        g_HexMap.mResetForEdit();
        gBuildTownMap();
        gSetTownLights();
    }
    MapPlaceTownCharacters();
    return 1;
}

int32_t MapLoad(D* d, C* c, unsigned short id, signed char withUnits) { return MapChange(d, c, id, withUnits); }

int32_t MapFree(D*, C*) {
    g_MapPack.mFree();
    g_HexMap.mReset();
    return 1;
}

int32_t MapColour(D*, C* c, short r, short g, short b, short frames) {
    const float target[4] = {r / 100.0f, g / 100.0f, b / 100.0f, 1.0f};
    // The terrain's own colour; its frame update steps the fade. The steps
    // are kept as A, R, B, G.
    float* colour = g_HexMap.m_colour;
    if (frames != 0) {
        g_HexMap.m_fadeStep[0] = (target[3] - colour[3]) / frames;
        g_HexMap.m_fadeStep[1] = (target[0] - colour[0]) / frames;
        g_HexMap.m_fadeStep[2] = (target[2] - colour[2]) / frames;
        g_HexMap.m_fadeStep[3] = (target[1] - colour[1]) / frames;
        g_HexMap.m_fadeFrames = frames;
    } else {
        for (int32_t i = 0; i < 4; ++i) colour[i] = target[i];
        g_HexMap.m_fadeFrames = 0;
    }
    gFadeMapLayerColour(&g_MapObjectLayer, target[0], target[1], target[2], 1.0f, frames);
    for (clsDimensionMap& grid : g_DimensionMaps) {
        gSetDimensionMapColour(&grid, target[0], target[1], target[2], 1.0f, frames);
    }
    if (g_MapColour.mApply != 1) return 1;
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || !unit.mHas3DModel() || c->mWork->mIsActionUnitObject(&unit)) continue;
        MapColourUnit(&unit, target, 128, frames);
    }
    MapSetExtraActorsColour(static_cast<int32_t>(target[0] * 128.0f), static_cast<int32_t>(target[1] * 128.0f),
                            static_cast<int32_t>(target[2] * 128.0f), 128, frames);
    g_ActorPool.mSetColour(static_cast<int32_t>(target[0] * 128.0f), static_cast<int32_t>(target[1] * 128.0f),
                           static_cast<int32_t>(target[2] * 128.0f), 128, frames);
    g_PirateShip.mSetColourFade(target[0], target[1], target[2], 1.0f, frames);
    for (stcItemSymbolSet& list : g_FloorModelLists) {
        gFadeItemSymbolColour(&list, target[0], target[1], target[2], 1.0f, frames);
    }
    return 1;
}

int32_t MapColourMode(D*, C* c, unsigned char what, unsigned char on) {
    if (what != 0) {
        for (clsDimensionMap& grid : g_DimensionMaps) {
            if (on != 0) {
                if (grid.mInUse != 0) grid.mVisible = on;
            } else {
                grid.mVisible = 0;
                grid.mInUse = 0;
            }
        }
        return 1;
    }
    g_MapColour.mApply = on;
    g_MapColourSwitchCopy = on;
    const float* colour = g_HexMap.m_colour;
    const float none[3] = {0.0f, 0.0f, 0.0f};
    clsScriptCharaIterator it(10000, c->mWork, eScriptResolver::kUnits);
    stcScriptCharaCursor cursor;
    for (it.mBegin(&cursor); cursor.mIterator != nullptr; it.mNext(&cursor)) {
        clsCharacter* unit = nullptr;
        for (clsCharacter& u : g_BattleUnits) {
            if (static_cast<ChrAnmObj*>(&u) == cursor.mObject) unit = &u;
        }
        if (unit == nullptr) continue;
        if (on != 0) {
            if (unit->mHas3DModel()) MapColourUnit(unit, colour, 128, 0);
            unit->mSetGravity(-1.0f, true);
        } else {
            MapColourUnit(unit, none, 0, 0);
            unit->mSetGravity(0.0f, false);
        }
    }
    if (on != 0) {
        MapSetExtraActorsColour(static_cast<int32_t>(colour[0] * 128.0f), static_cast<int32_t>(colour[1] * 128.0f),
                                static_cast<int32_t>(colour[2] * 128.0f), 128, 0);
        g_ActorPool.mSetColour(static_cast<int32_t>(colour[0] * 128.0f), static_cast<int32_t>(colour[1] * 128.0f),
                               static_cast<int32_t>(colour[2] * 128.0f), 128, 0);
    } else {
        MapSetExtraActorsColour(0, 0, 0, 0, 0);
        g_ActorPool.mSetColour(0, 0, 0, 0, 0);
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (on == 0 || MapShipSlotInUse(slot)) {
            for (uint8_t& entry : g_ShipSlotState.mPartColour[slot]) entry = on != 0 ? 1 : 0;
        }
    }
    if (on != 0) g_PirateShip.mSetColourFade(colour[0], colour[1], colour[2], 1.0f, 0);
    for (stcItemSymbolSet& list : g_FloorModelLists) {
        gSetItemSymbolColourSwitch(&list, on != 0 ? 1 : 0);
        if (on != 0) gFadeItemSymbolColour(&list, colour[0], colour[1], colour[2], 1.0f, 0);
    }
    if (gGetCurrentTaskId() == kBaseFieldTaskId) g_BaseFieldObjects.mSetColourFollow(on);
    return 1;
}

int32_t MapGridAtActor(D*, C* c, short actorId, unsigned char shape, unsigned char pattern, unsigned short height) {
    ChrAnmObj* actor = gResolveScriptActor(actorId, c->mWork);
    if (actor == nullptr) return 1;
    const int32_t x = static_cast<int32_t>(actor->mPos[0] + 1.0f);
    const int32_t z = static_cast<int32_t>(actor->mPos[2] + 1.0f);
    const float y = actor->mPos[1] + static_cast<float>(height);
    clsDimensionMap* grid = nullptr;
    for (clsDimensionMap& g : g_DimensionMaps) {
        if (grid == nullptr && g.mInUse == 0) grid = &g;
    }
    if (grid == nullptr) return 1;
    int32_t columns = shape + 1, rows = shape + 1, left = x - 6 * shape - 6, front = z - 6 * shape - 6;
    if (shape == 11) columns = 11, rows = 3, left = x - 66, front = z - 18;
    if (shape == 13) columns = 3, rows = 11, left = x - 18, front = z - 66;
    grid->mInUse = 1;
    if (!gBuildDimensionMap(grid, pattern, columns, rows, -height)) {
        // A grid the set-up refused holds nothing: it stays free.
        grid->mInUse = 0;
        return 1;
    }
    gMoveDimensionMap(grid, static_cast<float>(left), y, static_cast<float>(front));
    return 1;
}

int32_t MapGridAt(D*, C* c, unsigned char index, short target, unsigned char width, unsigned short height,
                  unsigned char depth, unsigned char pattern) {
    // Only the two grids exist.
    if (index > 1) return 1;
    float size[2] = {static_cast<float>(width > 80 ? 79 : width), static_cast<float>(depth > 80 ? 79 : depth)};
    c->mWork->mRotateByFacing(size);
    const int32_t w = static_cast<int32_t>(size[0] < 0 ? -size[0] : size[0]);
    const int32_t d = static_cast<int32_t>(size[1] < 0 ? -size[1] : size[1]);
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gResolveScriptPosition(c->mWork, target, v);
    clsDimensionMap* grid = &g_DimensionMaps[index];
    if (grid->mInUse != 0) return 1;
    grid->mInUse = 1;
    if (!gBuildDimensionMap(grid, pattern, w, d, -height)) {
        grid->mInUse = 0;
        return 1;
    }
    gMoveDimensionMap(grid, v[0] + 1.0f - 6.0f * static_cast<float>(w), v[1] + static_cast<float>(height),
                  v[2] + 1.0f - 6.0f * static_cast<float>(d));
    return 1;
}

int32_t MapGridClear(D*, C*) {
    for (clsDimensionMap& grid : g_DimensionMaps) {
        grid.mVisible = 0;
        grid.mInUse = 0;
    }
    for (clsDimensionMap& grid : g_DimensionMaps) gResetDimensionMap(&grid);
    return 1;
}

int32_t MapColourByte(D*, C*, signed char value) {
    g_MapColour.mSecond = static_cast<uint8_t>(value);
    return 1;
}

int32_t MapReload(D*, C*, unsigned short id) {
    gReloadBattleMapTerrain(id / 100, id % 100);
    return 1;
}

int32_t MapStage(D*, C*) {
    gLoadStageBattleMap();
    return 1;
}

}  // namespace StageHandlers
}  // namespace Script
