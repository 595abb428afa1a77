#include <cstring>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/geo_class.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/defeat_rewards.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/traceobj/camera_fit.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"

int32_t g_UnitFlashState = 0;
int32_t g_UnitFlashTimer = 0;
int32_t g_UnitVanishCount = 0;

namespace {

constexpr int32_t kDefeatSoundClass = 481;
constexpr int32_t kDefeatSound = 86;
constexpr uint32_t kBonusObjectName = 50308;
constexpr int32_t kItemDropPassive = 252;
constexpr int32_t kItemPopupFrames = 90;
constexpr int32_t kItemPopupBatchDelay = 120;
constexpr int16_t kIntroId = 1000;
constexpr int32_t kSymbolClass = 4810;
constexpr uint32_t kSymbolTalkScript = 4700000;

// The units the update has dropped items of this frame, for the popups'
// rows and waves, and the frame's units of the defeat sound class.
int32_t g_DropPopups = 0;
int32_t g_DefeatSounds = 0;

bool UnitUpdateFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// Carried units fall when the unit under them goes: the one on top lets go
// of it and every unit up the chain stands on the one below, at that unit's
// y less its lift offset; the first stands where it stood on the fallen
// unit (its ground y less its lift offset), and gravity takes it down from
// there.
bool DropCarriedUnits(clsCharacter& unit) {
    clsCharacter* top = gGetBattleUnit(unit.mCarrying);
    if (top == nullptr) return false;
    top->mCarriedBy = -1;
    top->mMotionTimer = 5;
    top->mSetGravity(-1.0f, false);
    float below = unit.mGroundY - unit.mClassHeight;
    int32_t guard = 0;
    for (clsCharacter* c = top; c != nullptr && guard < kBattleUnitCount; c = gGetBattleUnit(c->mCarrying), ++guard) {
        if (c->mRecord != nullptr && gIsObjectUnit(c->mRecord)) {
            c->mPos[1] = below;
            c->mGroundY = below;
        }
        below = c->mPos[1] - c->mClassHeight;
        if (c->mTurnState == 1) c->mTurnState = 2;
    }
    top->mRefreshAreas(true);
    gRefreshUnitParams(top);
    // Carried, it cast no shadow; on its own it casts one at its ground.
    top->mShadowMode = 1;
    unit.mCarrying = -1;
    return true;
}

// Object units on the ground that the fallen unit's body overlapped stand
// afresh: their stack count is taken again from their cell and the towers
// on them go along.
void SettleOverlappingObjects(const clsCharacter& fallen) {
    for (clsCharacter& other : g_BattleUnits) {
        if (&other == &fallen || !other.mIsActive() || other.mCarriedBy >= 0) continue;
        if (gGetUnitLifeState(&other) == 2 || !gIsObjectUnit(other.mRecord)) continue;
        if (!gUnitsOverlap(other, fallen)) continue;
        other.mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(other.mCellX, other.mCellZ, other.mUnitIndex));
        gMoveTowerWithUnit(&other);
    }
}

// An item of the defeated unit's equipment taken by the attacker.
void DropItem(clsCharacter& unit, clsCharacter* attacker) {
    if (attacker == nullptr || attacker->mSide == 0 || unit.mRecord == nullptr) return;
    int64_t chance = passive::Val(attacker->mRecord, kItemDropPassive);
    const uint8_t mapType = g_GameWork.g_MapType;
    if (mapType == 6 || mapType == 7 || unit.mRespawnWords[0] != 0) chance = 0;
    if (chance <= 0 || gRand(100) >= chance) return;
    int32_t held[4];
    int32_t count = 0;
    for (int32_t s = 0; s < 4; ++s) {
        if (unit.mRecord->equip[s].itemId != 0) held[count++] = s;
    }
    if (count == 0) return;
    const stcItemWork item = unit.mRecord->equip[held[gRand(count)]];
    uint32_t text = 10261;
    if (gInsertItem(kItemListBag, &item) < 0) {
        text = gInsertItem(kItemListWarehouse, &item) >= 0 ? 10262 : 10263;
    }
    const stcBattleNoticeHooks& hooks = gBattleNoticeHooks();
    // Five popups stack down the screen; each further five wait 120 frames
    // more, and all of them wait while message windows are open.
    const int32_t n = g_DropPopups % 5;
    int32_t delay = kItemPopupBatchDelay * (g_DropPopups / 5);
    if (hooks.mOpenWindowCount != nullptr && hooks.mOpenWindowCount() > 0) delay += kItemPopupBatchDelay;
    ++g_DropPopups;
    if (hooks.mItemPopup != nullptr) {
        // Drops play no sound of their own (-1).
        const char* t = gGetText(text);
        hooks.mItemPopup(&item, t != nullptr ? t : "", -1, 82 + 78 * n, kItemPopupFrames, kNoticeBlue, -1, delay);
    }
}

void DrawUnit(clsCharacter& unit, int32_t firstAlpha);

// The defeat reward, or the unit's return as a copy or with its stats; true
// when a unit came out of it.
bool Respawn(clsCharacter& unit, int32_t index, clsCharacter* attacker, int32_t firstAlpha) {
    const int32_t* words = unit.mRespawnWords;
    if (words[0] == 0 && words[1] == 0 && words[2] == 0) {
        if (gDecideDefeatReward(attacker, &unit, g_GameWork.g_ItemRankLevel) != 0) return false;
        if (attacker == nullptr || attacker->mSide != 0 || unit.mSide == 0) return false;
        const int32_t chance = gGetBonusSpawnChance(attacker, &unit);
        if (gRand(100) >= chance || g_BattleTeams[1].mUnitCount <= 0) return false;
        const int32_t level = attacker->mRecord != nullptr ? attacker->mRecord->level : 1;
        const int32_t k = gSpawnMapObjectUnit(unit.mCellX, unit.mCellZ, level, 0, unit.mFacing / 90);
        clsCharacter* spawned = gGetBattleUnit(k);
        if (spawned == nullptr) return false;
        if (spawned->mRecord != nullptr) {
            const char* name = gGetText(kBonusObjectName);
            gCopyText(spawned->mRecord->name, sizeof spawned->mRecord->name, name);
        }
        // The loop has passed its slot already: it is shown this frame all the same.
        if (k < index && spawned->mPresent != 0) DrawUnit(*spawned, firstAlpha);
        return true;
    }
    if (words[0] != 0 || unit.mRecord == nullptr) return false;
    const int32_t k = gSpawnUnitFromRecord(unit.mRecord, unit.mPos[0], unit.mPos[1], unit.mPos[2], unit.mFacing, false);
    clsCharacter* again = gGetBattleUnit(k);
    if (again == nullptr) return false;
    if (words[1] != 0) {
        again->mSide = 3;
        if (again->mRecord != nullptr) again->mRecord->hp = 1;
    } else {
        again->mCopyStatsFrom(unit);
    }
    return true;
}

// On a mode-3432 random floor under flag 3435 an intro unit leaves a geo
// symbol where it fell, unless it fell on the slot-11 gimmick's cell. True
// when a symbol came out.
bool LeaveSymbol(const clsCharacter& unit) {
    const uint8_t mapType = g_GameWork.g_MapType;
    if ((mapType != 3 && mapType != 5) || !UnitUpdateFlag(3432) || !UnitUpdateFlag(3435) || UnitUpdateFlag(3431))
        return false;
    if (unit.mRecord == nullptr || unit.mRecord->word9058 != kIntroId) return false;
    const clsMapGimmickSet& g = g_MapGimmicks;
    if (g.mKind11.mPresent != 0 && unit.mCellX == static_cast<int32_t>(g.mKind11.mX) / 12 &&
        unit.mCellZ == static_cast<int32_t>(g.mKind11.mZ) / 12)
        return false;
    const float x = unit.mPos[0], z = unit.mPos[2];
    const int32_t k = gSpawnEnemy(kSymbolClass, 2, 2, x, gGetStandHeight(x, z), z, unit.mFacing, 1, false);
    clsCharacter* symbol = gGetBattleUnit(k);
    if (symbol == nullptr) return false;
    symbol->mGroundY = symbol->mPos[1];
    gSetUnitCellFromPosition(symbol);
    symbol->mSetTowerHeight(static_cast<uint8_t>(gCountUnitsInCellAll(symbol->mCellX, symbol->mCellZ, k)));
    symbol->mSetTalkScript(kSymbolTalkScript, 3);
    symbol->mCarriedBy = -1;
    symbol->mCarrying = -1;
    symbol->mObjectPose = 0;
    gSetGeoClassId(symbol, kSymbolClass + symbol->mGeoColour);
    return true;
}

void DrawUnit(clsCharacter& unit, int32_t firstAlpha) {
    clsCharacter* carrier = gGetBattleUnit(unit.mCarriedBy);
    if (carrier != nullptr) {
        unit.mPos[0] = carrier->mPos[0];
        unit.mPos[2] = carrier->mPos[2];
        if (unit.mRecord != nullptr && gIsObjectUnit(unit.mRecord)) unit.mPos[1] = carrier->mPos[1] - carrier->mClassHeight;
    }
    if (unit.mFlashFlag != 0) {
        if (g_UnitFlashState == 1) unit.mSetColour(128, 128, 128, 6 * g_UnitFlashTimer, 0);
        else if (g_UnitFlashState == 2) unit.mSetColour(128, 128, 128, 6 * (20 - g_UnitFlashTimer), 0);
    }
    gSetUnitCellFromPosition(&unit);
    const float fit = static_cast<float>(gFitCameraToUnit(&unit, &g_HexMap, firstAlpha));
    if (!UnitUpdateFlag(4092)) unit.mDrawHpGauge(&g_GameCamera);
    if (unit.mHudVisible == 0 || (unit.mFlashFlag != 0 && g_UnitFlashState != 0)) return;
    unit.mUpdateStatusMarker(fit + 135.0f);
    unit.mUpdateSpecialMarker(fit + 135.0f);
    unit.mUpdateExtraMarker(fit + 135.0f);
    unit.mUpdateAlertMarker(fit + 145.0f);
    if (unit.mSide == gGetBattleKindCode() || unit.mIsSide3SpecialClass()) {
        unit.mUpdateTurnStateMarker(fit + 135.0f);
    } else {
        unit.mDrawMarkerA(fit + 125.0f);
        unit.mDrawMarkerB(fit + 125.0f);
    }
}

// A thrown, caught or merged unit keeps its motion for the frames of its
// landing lock, then returns to its stance.
void StepLandingLock(clsCharacter& unit) {
    if (unit.mLandingLock <= 0) return;
    unit.mLandingLock = static_cast<int16_t>(unit.mLandingLock - gIsGameRunning());
    if (unit.mLandingLock > 0) return;
    unit.mLandingLock = 0;
    unit.mRequestMotion(unit.mCarrying >= 0 ? 113 : (unit.mCarriedBy >= 0 ? 106 : 100));
}

}  // namespace

void gUpdateBattleUnits(int32_t firstAlpha, int32_t secondAlpha) {
    (void)secondAlpha;
    g_UnitVanishCount = 0;
    g_DropPopups = 0;
    g_DefeatSounds = 0;
    bool vanished = false;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& unit = g_BattleUnits[i];
        if (!unit.mIsActive() || unit.mRemoved != 0) continue;
        if (unit.mStatusCounter != 0 && gGetBattlePhase() != 80) {
            if (unit.mStatusCounter == 4) gStatusHookFour(i);
            else gStatusHook(i);
        }
        unit.mUpdateGroundHeight();
        StepLandingLock(unit);
        const int32_t ended = unit.mUpdate(&g_GameCamera, 0, false);
        if (ended == 0) {
            if (unit.mPresent != 0) DrawUnit(unit, firstAlpha);
            continue;
        }
        // The defeat animation has ended.
        ++g_UnitVanishCount;
        vanished = true;
        if (unit.mRecord != nullptr && gIsObjectUnit(unit.mRecord)) gMoveTowerWithUnit(&unit);
        const bool fell = DropCarriedUnits(unit);
        SettleOverlappingObjects(unit);
        if (!fell && unit.mCellX >= 0 && unit.mCellZ >= 0) {
            gSetCellStandHeight(unit.mCellX, unit.mCellZ, gGetStandHeightOnUnits(unit.mPos[0], unit.mPos[2]));
        }
        if (unit.mSide == 0) gCountPutDown();
        clsCharacter* attacker = gGetBattleUnit(unit.mDefeatedBy);
        bool spawned = Respawn(unit, i, attacker, firstAlpha);
        if (LeaveSymbol(unit)) spawned = true;
        DropItem(unit, attacker);
        // The defeat sound class is the record's class family; a unit that
        // came back (or brought another) makes no defeat sound, and of the
        // others of the frame the first, sixth, ... play it, however many
        // vanish (the limit of 32 a frame holds for the defeat effect only).
        if (!spawned && unit.mRecord != nullptr && unit.mRecord->classFamily == kDefeatSoundClass &&
            g_DefeatSounds++ % 5 == 0) {
            gPlaySe(kDefeatSound);
        }
        unit.mRelease();
    }
    if (vanished) gRebuildCellOccupancy();
    if (g_UnitFlashTimer > 0) {
        g_UnitFlashTimer -= gIsGameRunning();
        if (g_UnitFlashTimer <= 0 && g_UnitFlashState == 2) {
            g_UnitFlashState = 0;
            for (clsCharacter& unit : g_BattleUnits) {
                if (unit.mFlashFlag == 0) continue;
                unit.mFlashFlag = 0;
                unit.mSetColour(128, 128, 128, 128, 0);
            }
        }
    }
    gStepDefeatRewardLines();
}
