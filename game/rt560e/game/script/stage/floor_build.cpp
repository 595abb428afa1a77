// SCRIPT_OP_FLOOR_BUILD: the floor of the current map built in one frame:
// the plain terrain of the loaded pack, a random layout, or the random
// floor with its pirates. Every repeated build is bounded.

#include <cstdio>

#include "core/byte_order.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/randommap/random_layout.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/placement/floor_markers.h"
#include "game/rt560e/game/randommap/placement/floor_setup.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/hexmap/eventarea.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/reach_checks.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/stage/map_object_layer.h"
#include "game/rt560e/game/script/stage/map_commands.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/task/battle/pirate_arrival.h"
#include "game/rt560e/task/battle/map/mappack/mappack.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/game/script/stage/stage_handlers.h"
#include "game/rt560e/system/scene_helpers.h"

namespace Script {
namespace StageHandlers {

namespace {

constexpr int32_t kFloorBaseMap = 30001;
// A ship slot's part byte and ship id: 100 the own ship, kept in the game
// work; 255 and -1 no ship.
constexpr int32_t kShipHeld = 100;
constexpr int32_t kNoShipId = -1;

void FloorGaveUp(const char* what, int32_t tries = kFloorBuildTryCap) {
    std::fprintf(stderr, "floor build: %s did not fit after %d tries; the last build is kept\n", what, tries);
}

int32_t FloorCounter() { return gGetRandomFloorLevel(); }

// The lighting of the floor from the mode flags.
void FloorLight() {
    if (gCheckGameFlag(3431) != 0 && gCheckGameFlag(3437) == 0 && gCheckGameFlag(3430) == 0) return;
    if (gCheckGameFlag(3437) != 0) {
        gResetFloorLights(&g_RandomFloorInfo);
    } else if (gCheckGameFlag(3430) != 0) {
        gSetFloorAmbientByLevel(&g_RandomFloorInfo, FloorCounter());
    } else if (gCheckGameFlag(3432) != 0 || gCheckGameFlag(3433) != 0) {
        gResetFloorLights(&g_RandomFloorInfo);
    }
}

// Steps 1-4: the floor prepared, whatever its kind.
void FloorPrepare(int32_t kind) {
    gUnloadModelRow(0, 1);
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    if (kind != 0 && g_ItemDat.mFindRow(static_cast<uint16_t>(kind)) != nullptr) {
        item.mCreate(static_cast<uint16_t>(kind), 2, 0);
    }
    gRunPendingMapLayerReset(&g_MapObjectLayer);
    g_ShipSlotState = stcShipSlotState{};
    for (int32_t& entry : g_RandomFloorFamilies) entry = -1;
    for (int32_t& entry : g_RandomFloorClasses) entry = -1;
    if (gCheckGameFlag(3413) == 0) {
        gClearGameFlag(4221);
        gClearGameFlag(4222);
    }
    if (g_GameWork.g_MapType == 3) gRollFloorProperties(&g_RandomFloorInfo, &item);
    FloorLight();
    gReleaseShipPartModels();
    for (int32_t n = 0; n < 4; ++n) g_MapGimmicks.mResetSub(n);
    for (stcItemSymbolSet& list : g_FloorModelLists) gReleaseItemSymbolModels(&list);
    gSetMapLayerMode(&g_MapObjectLayer, 0);
    gSetMapLayerValue(&g_MapObjectLayer, 0);
    gResetFieldState();
}

// The geo mode of a random floor: block mode on map type 5, panel mode on
// map type 3.
void FloorGeoMode() {
    if (g_GameWork.g_MapType == 5) g_GeoBlockMode = 1;
    if (g_GameWork.g_MapType == 3) g_GeoBlockMode = 0;
}

void FloorRandomLayout() {
    g_GameWork.currentMap.mapId = kFloorBaseMap;
    g_HexMap.mReset();
    g_PirateShip.mReleaseParts(1);
    gReleaseItemSymbolModels(&g_FloorModelLists[1]);
    gSwitchFloorEventAreas();
    for (int32_t tries = 0;; ++tries) {
        if (tries >= kFloorSetupTries) {
            FloorGaveUp("the floor set-up", kFloorSetupTries);
            break;
        }
        gRepeatRandomLayout([] { return gBuildRandomLayout(&g_HexMap); }, kFloorBuildTryCap);
        if (gPrepareRandomFloor(&g_GameWork.g_ItemWorldItem, FloorCounter()) == 1) break;
        // A placement gave up: the floor's units go and the layout is built again.
        gReleaseBattleUnits(1);
    }
    FloorGeoMode();
}

// An encounter on the floor: the map object layer takes mode 1, value 0.
void FloorEncounterLayer() {
    gSetMapLayerMode(&g_MapObjectLayer, 1);
    gSetMapLayerValue(&g_MapObjectLayer, 0);
}

// A crew drawn for ship slot `slot` and, when one came, the six parts of
// its ship built: the crew's pirate.dat row names its ship.dat row, whose
// part j (the player's own ship's for crew 200) is built when positive.
void FloorChooseCrew(int32_t slot) {
    gPickFloorCrew(slot);
    const int32_t crew = g_RandomFloorInfo.mFloorPirateIds[slot];
    if (crew <= 0) return;
    const uint8_t* shipRow = nullptr;
    if (crew != kOwnCrew) {
        const uint8_t* pirateRow = gFindPirateRow(crew);
        if (pirateRow == nullptr) return;
        shipRow = gFindShipDatRow(pirateRow[kPirateRowShip]);
        if (shipRow == nullptr) return;
    }
    for (int32_t kind = 0; kind < kShipKindCount; ++kind) {
        const int32_t part = crew == kOwnCrew ? static_cast<int16_t>(g_GameWork.pirates[0].mPartIds[kind])
                                              : Zant::Core::ReadU16(shipRow + kShipRowPart + 2 * kind);
        if (part > 0) gBuildPirateShip(&g_PirateShip, part - gShipKindRowBase(kind), 0);
    }
}

// The six parts a crew keeps for its ship, each built unless it is -1
// (or 0, no part).
void FloorBuildCrewParts(const clsPirate& crew) {
    for (int32_t kind = 0; kind < kShipKindCount; ++kind) {
        const int32_t part = static_cast<int16_t>(crew.mPartIds[kind]);
        if (part > 0) gBuildPirateShip(&g_PirateShip, part - gShipKindRowBase(kind), 0);
    }
}

// The pirate kind byte and the ship slots of a random floor (steps b and d).
int32_t FloorPirates() {
    const int32_t floor = FloorCounter();
    int32_t pirateKind = 0;
    if (g_GameWork.g_MapType != 3) {
        for (int32_t slot = 0; slot < 2; ++slot) g_PirateShip.mSetSideShipId(slot, kNoShipId);
        gSetTeamRelations(4);
        g_PirateKindByte = 0;
        gSetBattleStartKind(0);
        return 0;
    }
    if (gCheckGameFlag(3430) != 0) {
        FloorEncounterLayer();
        gSetTeamRelations(4);
        pirateKind = 0;
    } else {
        gSetTeamRelations(2);
        pirateKind = 1;
        if (gCheckGameFlag(3437) != 0) pirateKind = gIsPirateBattle() || gRand(100) < 50 ? 2 : 1;
    }
    g_PirateKindByte = static_cast<uint8_t>(pirateKind);
    gSetBattleStartKind(0);
    if (gCheckGameFlag(3433) == 0) {
        bool pending = false;
        for (int32_t slot = 0; slot < 2; ++slot) {
            if (g_FloorCrews.mShipPart[slot] != 1) continue;
            g_FloorCrews.mShipPart[slot] = 2;
            pending = true;
        }
        // Whether pirates appear: the draws are made in this order only
        // where the test reaches them.
        const bool appear =
            pending || (gCheckGameFlag(4607) != 0 &&
                        ((gCheckGameFlag(3434) == 0 && gRandClock(100) < static_cast<uint32_t>(g_RandomFloorInfo.mBaseRate) && floor % 10 != 9) ||
                         (gCheckGameFlag(3434) != 0 && gRandClock(100) < 50 && floor % 10 != 9)));
        if (appear) FloorEncounterLayer();
    } else if (floor % 10 != 9) {
        // The survival run's encounter: the floors cleared give the layer's
        // mode (1) and value (0).
        gSurvivalFloorsCleared();
        FloorEncounterLayer();
    }
    const bool f3430 = gCheckGameFlag(3430) != 0;
    const bool f3433 = gCheckGameFlag(3433) != 0;
    const bool f3437 = gCheckGameFlag(3437) != 0;
    const bool plain = gCheckGameFlag(3431) != 0 && gCheckGameFlag(3432) == 0 && !f3430 && !f3437 && !f3433;
    const auto setSlot = [](int32_t slot, uint8_t part, int32_t shipId) {
        g_FloorCrews.mShipPart[slot] = part;
        g_PirateShip.mSetSideShipId(slot, shipId);
    };
    const auto drawCrew = [&setSlot](int32_t slot) {
        setSlot(slot, kNoShipPart, kNoShipId);
        FloorChooseCrew(slot);
    };
    const auto holdsShip = [](int32_t slot) { return g_PirateShip.mGetSideShipId(slot) == kShipHeld; };
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (plain) {
            drawCrew(slot);
        } else if (f3433 && slot == 0 && holdsShip(0)) {
            FloorBuildCrewParts(*gGetSelectedCrew());
        } else if (f3430) {
            if (slot == 1) {
                drawCrew(1);
            } else if (holdsShip(0)) {
                FloorBuildCrewParts(*gGetSelectedCrew());
            }
        } else if (f3437) {
            // The ship floors: slot 0 takes the saved crew into the working
            // crews (as the second crew for a pirate battle, else as the first
            // with the old first moved to the second); each slot then holds
            // its working crew's ship.
            if (slot == 0) {
                if (pirateKind == 2) {
                    g_FloorPirateCrewB = *gGetSelectedCrew();
                } else if (pirateKind == 1) {
                    g_FloorPirateCrewB = g_FloorPirateCrewA;
                    g_FloorPirateCrewA = *gGetSelectedCrew();
                }
            }
            setSlot(slot, kShipHeld, kShipHeld);
            FloorBuildCrewParts(slot == 0 ? g_FloorPirateCrewA : g_FloorPirateCrewB);
        } else {
            setSlot(slot, kNoShipPart, kNoShipId);
        }
    }
    return pirateKind;
}

// The last column holding a free cell and, from the other side, the first:
// in each the first free row with a blocked cell behind it.
bool FloorShipEnds(int32_t* x1, int32_t* z1, int32_t* x2, int32_t* z2) {
    const auto freeCell = [](int32_t x, int32_t z) { return g_HexMap.mGetCellAttr(x, z) == 0; };
    *x1 = *x2 = -1;
    for (int32_t x = kHexMapMaxCells - 1; x >= 0 && *x1 < 0; --x) {
        for (int32_t z = 0; z < kHexMapMaxCells; ++z) {
            if (!freeCell(x, z) || freeCell(x + 1, z)) continue;
            *x1 = x, *z1 = z;
            break;
        }
    }
    for (int32_t x = 0; x < kHexMapMaxCells && *x2 < 0; ++x) {
        for (int32_t z = 0; z < kHexMapMaxCells; ++z) {
            if (!freeCell(x, z) || freeCell(x - 1, z)) continue;
            *x2 = x, *z2 = z;
            break;
        }
    }
    return *x1 >= 0 && *x2 >= 0;
}

// The start marker and the gimmicks: up to kFloorPlacementTries tries on one
// layout, then a new layout; the optional kind-12 gimmick. False when every
// layout failed.
bool FloorMarkers() {
    for (int32_t tries = 0; tries < kFloorBuildTryCap; ++tries) {
        gBuildRandomFloorTerrain();
        bool placed = false;
        stcFloorPlaceTry record;
        for (int32_t n = 0; n < kFloorPlacementTries && !placed; ++n) {
            record = stcFloorPlaceTry{};
            placed = gPlaceFloorStartMarker(&record) == 1 && gPlaceFloorExtraGimmick(&record) == 1;
        }
        if (!placed) continue;
        if (gCheckGameFlag(3431) != 0 && gCheckGameFlag(3430) == 0) {
            record = stcFloorPlaceTry{};
            if (gPlaceFloorOptionalObject(&record) < 0) continue;
        }
        return true;
    }
    FloorGaveUp("the start marker and the extra gimmick");
    return false;
}

// The ship floors: a layout whose two ship ends are joined by a route.
bool FloorShipTerrain() {
    for (int32_t tries = 0;; ++tries) {
        if (tries >= kFloorBuildTryCap) {
            FloorGaveUp("the route between the ships");
            return false;
        }
        gBuildRandomFloorTerrain();
        int32_t x1 = 0, z1 = 0, x2 = 0, z2 = 0;
        if (!FloorShipEnds(&x1, &z1, &x2, &z2)) continue;
        g_HexMap.mRouteReached = 0;
        stcReachWork work;
        gCellReachFlag(&work, x1, z1, x2, z2);
        if (g_HexMap.mRouteReached == 1) return true;
    }
}

void FloorRandom() {
    if (gCheckGameFlag(3431) != 0) g_GameWork.g_MapType = 3;
    if (gCheckGameFlag(3432) != 0) g_GameWork.g_MapType = 5;
    gResetFloorCounters();
    const int32_t pirateKind = FloorPirates();
    gCountDeployableMembers();
    g_MapColour.mApply = 1;
    for (clsDimensionMap& grid : g_DimensionMaps) grid.mVisible = 1;
    gSetItemWorldBonusValue(&g_RandomFloorInfo, &g_GameWork.g_ItemWorldItem);
    const int32_t floor = g_GameWork.g_MapType == 3 ? FloorCounter() : g_RandomFloorNumber;
    gSwitchFloorEventAreas();
    for (int32_t tries = 0;; ++tries) {
        if (tries >= kFloorSetupTries) {
            FloorGaveUp("the floor set-up", kFloorSetupTries);
            break;
        }
        bool fitted = true;
        if (gCheckGameFlag(3437) == 0) {
            fitted = FloorMarkers();
        } else if (pirateKind == 2) {
            gBuildRandomFloorTerrain();
        } else {
            fitted = FloorShipTerrain();
        }
        // A layout that never fitted is set up as it stands.
        if (gSetupRandomFloor(&g_GameWork.g_ItemWorldItem, floor) == 1 || !fitted) break;
        // A placement gave up: the floor's units go and the layout is built again.
        gReleaseBattleUnits(1);
    }
    FloorGeoMode();
}

// The plain floor: the terrain built again from the loaded map pack's "obf"
// and "hex" entries. A pack that is not loaded, or lacks either entry or
// holds a damaged one, leaves the terrain as it was and says so.
void FloorTerrainFromPack() {
    uint32_t hexSize = 0, obfSize = 0;
    const uint8_t* hex = g_MapPack.mIsLoaded() ? g_MapPack.mFindEntry("hex", &hexSize) : nullptr;
    const uint8_t* obf = g_MapPack.mIsLoaded() ? g_MapPack.mFindEntry("obf", &obfSize) : nullptr;
    if (hex == nullptr || obf == nullptr) {
        std::fprintf(stderr, "floor build: no loaded map pack with \"hex\" and \"obf\"; the terrain stays\n");
        return;
    }
    g_HexMap.mReset();
    g_HexMap.mReadObf(obf, obfSize, 0);
    if (!g_HexMap.mReadHex(hex, hexSize, 0, 0)) {
        std::fprintf(stderr, "floor build: the map pack's \"hex\" entry is damaged\n");
    }
}

}  // namespace

int32_t FloorBuild(D*, C*, signed char kind) {
    FloorPrepare(kind);
    if (kind == 0) {
        g_GameWork.currentMap.mapId = kFloorBaseMap;
        FloorTerrainFromPack();
        gReplayItemSymbols(&g_FloorModelLists[0]);
    } else if (kind == -1) {
        FloorRandomLayout();
    } else if (kind == -2) {
        FloorRandom();
    }
    return 1;
}

}  // namespace StageHandlers
}  // namespace Script
