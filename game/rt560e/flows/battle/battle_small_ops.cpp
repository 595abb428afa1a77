/*
 * Serves several battle phases with small checks and effects. The turn banner is a single object
 * kept here, and its motion number is its only memory: each command of gTurnBanner works out the
 * next motion from the last one, so create, show, close and release depend on their order. The
 * unit and map queries read shared battle state and change nothing, while the two effect methods
 * only work out a place and pass fixed settings to gEffectQuad.
 */
#include "game/rt560e/flows/battle/battle_small_ops.h"

#include "anm/anm_play.h"
#include "game/rt560e/rules/battle/battle_helpers.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/field/traceobj/traceobj.h"

namespace {

constexpr int32_t kBannerAnimation = 9008;
constexpr uint8_t kBannerPlayMode = 6;

struct stcTurnBanner {
    ChrAnmObj mObject;
    int16_t mMotion = 0;
    uint8_t mFlags[3] = {};
};
stcTurnBanner g_TurnBanner;

// The number is stored even when the object has no animation, so later commands still derive their
// motion from the right state.
void StartBannerMotion(int32_t motion) {
    g_TurnBanner.mMotion = static_cast<int16_t>(motion);
    if (g_TurnBanner.mObject.mAnim != nullptr) g_TurnBanner.mObject.mAnim->mChangeAnimation(motion, false, 0);
}

}  // namespace

int32_t gBattlePhaseWaitTalk() {
    if (script.mIsTalkActive()) return 1;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    return 0;
}

int32_t gTurnBanner(int32_t command, int32_t side) {
    // Folding every negative side to -1 keeps side + 1 at 0 or above, which the motion numbers
    // below rely on.
    if (side < 0) side = -1;
    stcTurnBanner& b = g_TurnBanner;
    switch (command) {
    case 0:
        b.mFlags[0] = 1;
        b.mFlags[1] = b.mFlags[2] = 0;
        b.mMotion = 0;
        b.mObject.mCreateAnimation(kBannerAnimation, 0, 0);
        StartBannerMotion(0);
        if (b.mObject.mAnim != nullptr) b.mObject.mAnim->mSetMode(kBannerPlayMode);
        b.mObject.mSetColour(128, 128, 128, 128, 0);
        gCallMoveTo(&b.mObject, 98.0f, 82.0f, 15.0f, 0.0f);
        return 1;
    case 1:
        // The last digit of a motion is side + 1. From motion 0, side 0 gives 101; a change to
        // side 1 then gives 300 + 10 * 1 + 2 = 312, old side in the tens and new side in the ones.
        StartBannerMotion(b.mMotion == 0 ? 100 + side + 1 : 300 + 10 * (b.mMotion % 100 % 10) + side + 1);
        return 0;
    case 2:
        // Closing keeps only the side shown last: 312 gives 402. The digit survives, so a later
        // show starts from it again.
        StartBannerMotion(b.mMotion % 100 % 10 + 400);
        if (b.mObject.mAnim != nullptr) b.mObject.mAnim->mSetMode(kBannerPlayMode);
        return 0;
    case 3:
        if (b.mObject.mIsActive()) b.mObject.mReset();
        return 0;
    default: return -1;
    }
}

ChrAnmObj& gTurnBannerObject() { return g_TurnBanner.mObject; }
int16_t gTurnBannerMotion() { return g_TurnBanner.mMotion; }

int32_t gGetLinkLiftOptions(const clsCharacter* unit) {
    if (unit == nullptr) return 0;
    int32_t options = 0;
    // Without SP the lift bit can't be set, but the link bit is still looked for.
    const bool hasSp = unit->mRecord != nullptr && unit->mRecord->sp > 0;
    for (const clsCharacter& other : g_BattleUnits) {
        // A unit with a queued order counts for neither bit. The two bits may come from different
        // units, and a bit already set is not tested again.
        if (&other == unit || !other.mIsActive() || gIsUnitKeyQueued(other.mUnitIndex)) continue;
        if ((options & 1) == 0 && other.mCanLinkWith(*unit)) options |= 1;
        if ((options & 2) == 0 && hasSp && other.mRecord != nullptr && other.mRecord->sp > 0 &&
            other.mCanBeLiftedByUnit(unit, true)) {
            options |= 2;
        }
        if (options == 3) break;
    }
    return options;
}

bool gHasAreaEffects() {
    if (g_GeoBlockMode != 0) {
        for (const clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive() && u.mRecord != nullptr && u.mRecord->classFamily == 481) return true;
        }
        return false;
    }
    // Colour 0 is left out of the count.
    for (int32_t colour = 1; colour < kPanelColourCount; ++colour) {
        if (g_AreaSummary.mColourCells[colour] > 0) return true;
    }
    return false;
}

int32_t gCanJoinTower(const clsCharacter* unit) {
    if (gCheckGameFlag(3402) != 0) return 0;
    if (unit == nullptr || unit->mRecord == nullptr) return 1;
    return unit->mRecord->merge.memberCount == 0 ? 1 : 0;
}

void gEffectCellGlow(float x, float z) {
    static constexpr int32_t kGlowTurn[3] = {0, 0, 0};
    static constexpr int32_t kGlowColour[4] = {100, 100, 100, 100};
    static constexpr int32_t kGlowScale[3] = {100, 100, 100};
    const float at[3] = {x, gGetGroundHeight(x, z) - 12.0f, z};
    gEffectQuad(197, at, kGlowTurn, kGlowColour, 0, kGlowScale, 100, 0, 0, 60, 1);
}

// The quad's arguments after the colour and the scale are its speed
// percentage, its draw value, its delay (the caller's value) and its
// lifetime in frames.
void clsCharacter::mShowFootQuad(int32_t value, bool atCell, bool useCellHeight) {
    static constexpr int32_t kNoTurn[3] = {0, 0, 0};
    static constexpr int32_t kFull[4] = {100, 100, 100, 100};
    static constexpr int32_t kScale[3] = {100, 100, 100};
    const bool areaObject = mRecord != nullptr && mRecord->classFamily == 481;
    // Class family 481 gets its own quad below unless atCell asks for the common one;
    // mQuadSuppress holds back only the common one.
    if (!areaObject || atCell) {
        if (mQuadSuppress != 0) return;
        // Only the height comes from the cell; x and z stay the unit's own position.
        const float y = atCell || useCellHeight ? gGetCellStandHeight(mCellX, mCellZ) : mPos[1] - 3.0f;
        const float at[3] = {mPos[0], y, mPos[2]};
        gEffectQuad(186, at, kNoTurn, kFull, 0, kScale, 75, 100, value, 70, 0);
        return;
    }
    const float at[3] = {mPos[0], mPos[1], mPos[2]};
    const bool quick = gIsQuickModeActive();
    gEffectQuad(240, at, kNoTurn, kFull, 0, kScale, quick ? 270 : 135, 10, value, quick ? 30 : 70, 0);
}
