/*
 * Puts the geo tests in a known state and moves their units between steps. Set-up loads the
 * fixture's terrain, installs the game's hooks and zeroes the queue, step and gauge globals that
 * the step machines share, so each test starts from an idle machine. Units are then written field
 * by field, and a break goes through the game's own damage call, whose hooks queue the geo events.
 * Heights run downwards: a smaller y is higher, 12 per level.
 */
#include "tests/game/rt560e/flows/battle/geo_scene.h"

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/geo_blocks.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/flows/battle/geo_spread.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/sink_terrain.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "tests/game/rt560e/field/hexmap/terrain_load.h"

namespace geotest {

void GeoScene::SetUp() {
    mRecords.resize(kBattleUnitCount);
    UnitScene::SetUp();
    gInstallGameHooks();
    // The scenes' records carry no class stats: the stat recalculation
    // after a hit would take every maximum down to 1.
    g_RecalcCharacterHook = nullptr;
    mTerrain = fixtures::MakeGeoTerrain();
    terraintest::LoadTerrain(mTerrain);
    g_GeoBlockMode = 0;
    g_GeoEventCount = g_GeoEventPos = g_GeoStepState = 0;
    g_GeoChainCount = 0;
    g_GeoPanelsChanged = 0;
    g_GeoRespawnDefeatCount = 0;
    g_GeoLastChainValue = 0;
    g_GeoOriginCell[0] = g_GeoOriginCell[1] = g_GeoOriginCell[2] = 0;
    g_BattleWork.busyCountdown = 0;
    g_BattleWork.effectBusy = 0;
    // Level 1 is what a gauge of 0 gives in gGeoUpdateBonusLevel, so gauge and level start in
    // agreement.
    g_BattleWork.mBonusLevel = 1;
    g_BattleWork.mGeoTimer = 0;
    g_GameWork.g_MapType = 0;
    gClearUnitDefeatInfo();
    gSinkClearLandingMarks();
    gSinkClearCandidates();
    gGeoSaveGroups();
    gGeoSaveGroups();
}

void GeoScene::TearDown() {
    gRemoveGameHooks();
    terraintest::UnloadTerrain();
    g_GeoBlockMode = 0;
    g_GeoEventCount = g_GeoEventPos = g_GeoStepState = 0;
    g_GameWork.g_MapType = 0;
    UnitScene::TearDown();
}

// With gravity at 0, Frame leaves the symbol at its height until something gives it a fall. A
// height of 1 puts it at -24, one level above the ground's -12.
clsCharacter* GeoScene::Symbol(int32_t index, int32_t cx, int32_t cz, int16_t colour, int16_t paint, int32_t level,
                               int64_t hp, int32_t height) {
    stcCharaRecord* r = Record(index, 4811, hp, hp);
    r->level = static_cast<int16_t>(level);
    clsCharacter* u = Place(index, r, 4811, cx, cz);
    r->hp = r->stat[0] = hp;
    u->mSide = 1;
    u->mGeoColour = colour;
    u->mObjectPose = paint;
    u->mObjectVariant = 21;
    u->mClassHeight = 12.0f;
    u->mGeoGroupSize = u->mGeoPrevGroupSize = u->mGeoClearLimit = 0;
    u->mAiParam1 = 0;
    u->mPos[1] = u->mGroundY = GeoLevel(height);
    u->mVel[1] = 0.0f;
    u->mGravity = 0.0f;
    return u;
}

clsCharacter* GeoScene::Fighter(int32_t index, int32_t side, int32_t cx, int32_t cz, int64_t hp, int64_t maxHp) {
    stcCharaRecord* r = Record(index, 1010, hp, maxHp);
    clsCharacter* u = Place(index, r, 1010, cx, cz);
    r->hp = hp;
    r->stat[0] = maxHp;
    u->mSide = static_cast<uint8_t>(side);
    u->mPos[1] = u->mGroundY = GeoLevel(0);
    u->mVel[1] = 0.0f;
    u->mGravity = 0.0f;
    return u;
}

// Neither unit's cell is changed, so the caller must have placed both on the same cell. A bottom
// at -12 puts the top at -24.
void GeoScene::StackOn(clsCharacter* bottom, clsCharacter* top) {
    top->mPos[1] = top->mGroundY = bottom->mPos[1] - 12.0f;
    top->mCarriedBy = bottom->mUnitIndex;
    bottom->mCarrying = top->mUnitIndex;
}

void GeoScene::PlaceTerrainSymbols(int32_t first) {
    for (size_t i = 0; i < mTerrain.crates.size(); ++i) {
        const fixtures::TerrainCrate& c = mTerrain.crates[i];
        clsCharacter* u = Symbol(first + static_cast<int32_t>(i), c.cx, c.cz, c.geoColour, c.paintColour);
        // The carrier's height is read here, so a crate has to come after the one it stands on in
        // the list.
        if (c.on >= 0) StackOn(&g_BattleUnits[first + c.on], u);
    }
}

// The damage equals all the HP the unit has left, so one hit defeats it whatever its level; the
// unit must already have a record.
void GeoScene::Break(clsCharacter* unit, int32_t attacker) {
    clsCharacter* a = gGetBattleUnit(attacker);
    gApplyFixedDamage(a, unit, unit->mRecord->hp, 1, nullptr, -1);
}

void GeoScene::Frame() {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive()) continue;
        u.mStepLifetime();
    }
    // Settling waits until every lifetime has been stepped, so a carrier that went inactive in
    // this frame no longer holds up its load.
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || u.mGravity <= 0.0f) continue;
        const clsCharacter* carrier = gGetBattleUnit(u.mCarriedBy);
        if (carrier != nullptr && carrier->mIsActive()) continue;
        u.mCarriedBy = -1;
        // The highest live unit of the cell below this one, else the ground.
        float below = GeoLevel(0) + 12.0f;
        // The search starts from 0, one level under the ground's -12, and keeps the smallest y
        // still greater than the unit's own. A unit at -48 over others at -24 and -12 finds -24
        // and settles at -36.
        for (const clsCharacter& o : g_BattleUnits) {
            if (&o == &u || !o.mIsActive() || o.mCellX != u.mCellX || o.mCellZ != u.mCellZ) continue;
            if (o.mPos[1] > u.mPos[1] && o.mPos[1] < below) below = o.mPos[1];
        }
        u.mPos[1] = u.mGroundY = below - 12.0f;
        u.mVel[1] = 0.0f;
    }
}

}  // namespace geotest
