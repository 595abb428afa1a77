// A stored map opened again in the editor: its terrain of placed parts
// with its lights and background, then its characters, geo symbols,
// objects, panels, markers, guests and settings back into the editor. The
// slot is checked first (gMapEditSanitizeSlot), and a unit that could not
// be spawned is never entered in the editor's lists.

#include <algorithm>
#include <cstring>
#include <memory>

#include "anm/anm_play.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_slots.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

namespace {

constexpr int32_t kRestoreLevelPercent[5] = {30, 50, 70, 90, 120};
constexpr int32_t kRestoreGeoClass = 4810, kRestoreGeoClassHigh = 4811;

int32_t RestoreCell(float p) { return static_cast<int32_t>(p / 12.0f); }

// The slot's three light colours (bytes / 100) onto scene colour slot 0 and
// the renderer.
void RestoreLights(const stcEditedMap& slot, float out[9]) {
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t c = 0; c < 3; ++c) out[3 * i + c] = static_cast<float>(slot.lights[i][c]) / 100.0f;
    if (stcSceneLight* light = gGetSceneColorSlot(0)) {
        float* vectors[3] = {light->mAmbient, light->mDiffuse, light->mSpecular};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t c = 0; c < 3; ++c) vectors[i][c] = out[3 * i + c];
    }
    tovSetLightColor(out[0], out[1], out[2]);
    tovSetLightColor2(out[3], out[4], out[5]);
    tovSetLightColor3(out[6], out[7], out[8]);
}

// The record keeps the gradient by colour (a row of red, green, blue and
// alpha over the four corners); the background takes it by corner.
void RestoreGradient(const stcEditedMap& slot) {
    int32_t corners[4][4];
    gMapEditGradientCorners(slot, corners);
    gBgSetGradientColours(corners[0], corners[1], corners[2], corners[3]);
}

}  // namespace

void gMapEditGradientCorners(const stcEditedMap& slot, int32_t corners[4][4]) {
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t c = 0; c < 4; ++c) corners[k][c] = slot.gradient[c][k];
}

int32_t gMapEditRestoreLevel(const stcEditedMap& slot, int32_t option) {
    // No level passes 9999, so neither does their average; a damaged slot's
    // sum is held there before the percent.
    const uint64_t average = slot.characterCount > 0 ? slot.levelSum / slot.characterCount : 0;
    const int64_t held = static_cast<int64_t>(std::min<uint64_t>(average, 9999));
    const int64_t level = held * kRestoreLevelPercent[std::clamp(option, 0, 4)] / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(level, 1, 9999));
}

void gMapEditBuildStoredTerrain(clsMapEdit* e, const stcEditedMap* stored) {
    if (e == nullptr || stored == nullptr) return;
    // The parts are read from a checked copy; the slot itself is checked by
    // the restore of its pieces.
    auto slot = std::make_unique<stcEditedMap>();
    std::memcpy(static_cast<void*>(slot.get()), stored, sizeof *stored);
    gMapEditSanitizeSlot(slot.get(), kEditedMapCells, kEditedMapCells);
    // 1. A terrain of parts is 20 x 20 cells; a game map under a stored map
    // keeps the size it was loaded at, so that what stands past cell 19 of
    // it stays on the map.
    if (gMapEditSlotBuiltFromParts(*slot)) {
        g_HexMap.m_width = kEditedMapCells;
        g_HexMap.m_height = kEditedMapCells;
    }
    g_HexMap.m_partMeshCount = 0;
    g_BattleMapLoaded = 1;
    // 2.
    if (slot->mHoldsMap()) {
        gSetSceneColorSlot(0, 1);
        float lights[9];
        RestoreLights(*slot, lights);
        RestoreGradient(*slot);
    } else {
        gBgResetGradient();
    }
    // 3.
    uint16_t models[kEditedMapParts];
    int32_t found = 0;
    for (int32_t i = 0; i < slot->partCount; ++i) {
        const stcEditedMapPart& p = slot->parts[i];
        const int32_t placement = g_HexMap.m_partMeshCount;
        const int32_t model = gMapEditFindPart(e, p.categoryRow, p.cellX, p.height, p.cellZ, p.rotation);
        if (model < 0) continue;
        models[found++] = static_cast<uint16_t>(model);
        if (placement >= 0 && placement < kMapPartSlotCount) {
            const stcMapPartSlot& s = g_HexMap.m_partSlots[placement];
            e->mAddPartRect(s.firstX, s.firstZ, s.endX, s.endZ);
        }
    }
    // 4.
    gLoad3DFileRows(10, 15, found, models, found);
    gBuildModelRow(15);
    gMapEditPlaceObjects(e);
    const int32_t set = gMapEditTextureSet(e, slot->textureId);
    const int32_t entry = gMapEditTextureVariant(e, slot->textureId);
    const bool known = set >= 0 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    for (int32_t i = 0; i < std::clamp(g_HexMap.m_partMeshCount, 0, kPartMeshCapacity); ++i)
        g_HexMap.m_partMeshes[i].mTextures = known ? &g_HexMap.m_partTextures[set][entry] : nullptr;
    // 5.
    e->mRebuildPartFootprints();
    g_PirateShipShown = 2;
    gBuildCellHeightGrid(false);
}

void gMapEditRestorePieces(clsMapEdit* e, stcEditedMap* slot) {
    if (e == nullptr || slot == nullptr) return;
    // The pieces are checked against the map they stand on, loaded by now.
    gMapEditSanitizeSlot(slot, g_HexMap.m_width, g_HexMap.m_height);
    const bool holds = slot->mHoldsMap();
    // 1.
    if (holds) {
        e->mLayoutKind = static_cast<uint8_t>(slot->layoutByte % 10);
        g_MapEditLayoutKind = e->mLayoutKind;
        e->mMapOption = static_cast<uint8_t>((slot->layoutByte / 10) % 10);
    } else {
        e->mMapOption = 2;
    }
    // 2. Characters whose roster member is still there, in order; where
    // each stored character came to stand in mCharacters (-1 not restored).
    int32_t restoredAt[kEditedMapCharacters];
    std::fill(std::begin(restoredAt), std::end(restoredAt), -1);
    for (int32_t i = 0; i < slot->characterCount; ++i) {
        const uint32_t id = static_cast<uint32_t>(slot->units[i].charaNumber);
        int32_t roster = -1;
        for (int32_t r = 0; r < std::min<int32_t>(g_GameWork.rosterCount, kRosterCapacity); ++r) {
            if (static_cast<uint32_t>(g_GameWork.mGetCharacter(r)->charaNumber) == id) {
                roster = r;
                break;
            }
        }
        if (roster < 0) continue;
        const float x = static_cast<float>(slot->charaCellX[i] * 12 + 6);
        const float y = static_cast<float>(slot->charaHeight[i]);
        const float z = static_cast<float>(slot->charaCellZ[i] * 12 + 6);
        const int32_t placed = e->mSpawnCharacter(roster, x, y, z, slot->charaFacing[i]);
        if (placed < 0) continue;
        restoredAt[i] = placed;
        clsCharacter* unit = e->mCharacters[placed];
        unit->mSetFacing(slot->charaFacing[i]);
        int32_t status = slot->charaStatus[i];
        const int32_t classId = unit->mRecord != nullptr ? unit->mRecord->classId : 0;
        if (!gIsKind1ClassId(classId) && (status == 13 || status == 15)) status = 1;
        unit->mAiType = static_cast<uint8_t>(status);
        gSetUnitCellFromPosition(unit);
        if (unit->mIconPlayer != nullptr) unit->mIconPlayer->mChangeAnimation(gGetStatusIconIndex(status), false, 0);
        if (classId == kRestoreGeoClass) unit->mSetEditorObjectPose(slot->geoColour[i], slot->geoCode[i]);
    }
    // 3.
    const int32_t level = gMapEditRestoreLevel(*slot, e->mMapOption);
    // 4. Geo symbols.
    for (int32_t i = 0; i < slot->geoSymbolCount; ++i) {
        const int32_t code = slot->geoCode[i];
        const int32_t classId = code >= 10000 ? kRestoreGeoClassHigh : kRestoreGeoClass;
        e->mSpawnGeoSymbol(classId, level, static_cast<float>(slot->geoCellX[i] * 12 + 6),
                           static_cast<float>(slot->geoHeight[i]), static_cast<float>(slot->geoCellZ[i] * 12 + 6),
                           slot->geoColour[i], code % 100, (code % 10000) / 100);
    }
    // 5.
    for (int32_t k = 0; k < kMapEditStockSlots; ++k) e->mStock[k] = g_GameWork.block3203208[k];
    // 6. Objects.
    for (int32_t i = 0; i < slot->objectCount; ++i) {
        const stcEditedMapObject& o = slot->objects[i];
        const int32_t placed = e->mSpawnObject(o.x, o.y, o.z, o.kind, level);
        if (placed < 0) continue;
        clsCharacter* unit = e->mObjects[placed];
        unit->mPlacement.pileLevel = static_cast<uint8_t>(o.stackLevel);
        unit->mSetFacing(o.facing);
        e->mRecord.objects[i] = o;
    }
    // 7. Panels; a compact map keeps none.
    if (g_MapEditLayoutKind == 1) {
        slot->panelCount = 0;
        std::memset(slot->panelCellX, 0, sizeof slot->panelCellX);
        std::memset(slot->panelCellZ, 0, sizeof slot->panelCellZ);
        std::memset(slot->panelColour, 0, sizeof slot->panelColour);
    } else {
        e->mGeoPanelCount = static_cast<int16_t>(slot->panelCount);
        for (int32_t k = 0; k < slot->panelCount; ++k)
            gSetCellMarker(slot->panelCellX[k], slot->panelCellZ[k], slot->panelColour[k]);
        gRebuildCellMarkers();
        gRebuildCellOccupancy();
    }
    // 8.
    gBuildCellHeightGrid(false);
    // 9. Markers.
    clsMapGimmickSet& g = g_MapGimmicks;
    for (int32_t m = 0; m < kEditedMapMarkers; ++m) {
        if (slot->markers[m][2] == 0) continue;
        std::memcpy(e->mRecord.markers[m], slot->markers[m], sizeof slot->markers[m]);
        const int32_t x = slot->markers[m][0] * 12, z = slot->markers[m][1] * 12;
        if (m == 0) {
            g.mPlaceStartMarker(x, z);
            e->mStartMarkerPlaced = 1;
        } else if (m == 1) {
            g.mPlaceSub(x, z, 0);
            e->mMarker2Placed = 1;
        } else {
            g.mPlaceKind11(x, z);
            e->mMarker3Placed = 1;
        }
    }
    // 10. Guests, with the second marker.
    if (slot->markers[1][2] != 0) {
        int32_t n = 0;
        for (int32_t k = 0; k < kMapEditGuests; ++k) {
            const int32_t index = slot->guestRecordIndex[k];
            if (index == 0 || index >= kEditedMapUnitCount) continue;
            stcCharaRecord* member = gMapEditFindRosterById(e, static_cast<uint32_t>(slot->units[index].charaNumber));
            if (member == nullptr) continue;
            member->flags8500 = 1;
            e->mGuestUnits[n] = member;
            e->mRecord.guestStatus[n] = slot->guestStatus[k];
            e->mRecord.guestLevel[n] = slot->guestLevel[k];
            ++n;
        }
        e->mGuestCount = static_cast<int16_t>(n);
    }
    // 11. Every unit's stack and stand height.
    for (int32_t j = 0; j < kBattleUnitCount; ++j) {
        clsCharacter& unit = g_BattleUnits[j];
        if (!unit.mIsActive()) continue;
        const int32_t cx = RestoreCell(unit.mPos[0]), cz = RestoreCell(unit.mPos[2]);
        if (unit.mRecord == nullptr || !gIsObjectUnit(unit.mRecord)) {
            unit.mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(cx, cz, j));
            const float y = gGetStandHeight(unit.mPos[0], unit.mPos[2]);
            unit.mPos[1] = y;
            unit.mRestPos[1] = y;
            if (unit.mIconPlayer != nullptr) unit.mIconPlayer->mSetPositionXYZ(unit.mPos[0], y - 18.0f, unit.mPos[2], 0);
        } else if (unit.mRecord != nullptr && unit.mRecord->classId / 10 == 481) {
            unit.mStackCount = static_cast<int16_t>(gCountUnitsInCell(cx, cz, j));
        }
    }
    // 12.
    g_GameWork.currentMap.mapId = static_cast<uint16_t>(slot->mapId & 0xFFFF);
    e->mRecord.bgm = slot->bgm;
    // 13.
    if (holds) {
        gSetSceneColorSlot(0, 1);
        RestoreLights(*slot, e->mLightColours);
        std::memcpy(e->mRecord.lights, slot->lights, sizeof slot->lights);
    }
    // 14.
    std::memcpy(e->mRecord.gradient, slot->gradient, sizeof slot->gradient);
    RestoreGradient(*slot);
    // 15.
    e->mRecord.conditionKind = slot->conditionKind;
    e->mRecord.conditionNumber = slot->conditionNumber;
    // The leader follows its character into the closed-up list; one that did
    // not come back is none, in the slot too.
    uint8_t leader = 255;
    if (holds && slot->conditionKind == 2) {
        const int32_t stored = slot->leader;
        const int32_t at = stored < kEditedMapCharacters ? restoredAt[stored] : -1;
        if (at >= 0 && e->mCharacters[at] != nullptr) leader = static_cast<uint8_t>(at);
        else slot->leader = 255;
    }
    e->mRecord.leader = leader;
    e->mRecord.deployLimit = slot->deployLimit;
    if (holds) e->mRecord.textureId = slot->textureId;
    // 16.
    std::memcpy(e->mRecord.name, slot->name, sizeof slot->name);
    e->mRecord.profileLocation = slot->profileLocation;
    e->mRecord.profileFood = slot->profileFood;
    e->mRecord.profileHobby = slot->profileHobby;
    // 17.
    e->mRecord.bgm = slot->bgm != 0 ? slot->bgm : 56;
}
