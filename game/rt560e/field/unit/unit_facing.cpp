/*
 * Turns the positions and stored facings of two units into small whole-number answers for an
 * attack. One function scores the pair and can store the scores in an action's target slot; the
 * other may turn the target itself. Both convert coordinates through the same clamping helper.
 */
#include "game/rt560e/field/unit/unit_facing.h"

#include <cmath>

#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"

namespace {

int32_t FacingAbs(int32_t v) { return v < 0 ? -v : v; }

// A world coordinate as a whole number; coordinates far off the map stay
// far off instead of overflowing the conversion.
int32_t WholeUnits(float v) {
    // NaN fails this test too and becomes -1000000000. Two clamped values differ by at most
    // 2000000000, which still fits int32_t.
    if (!(v > -1.0e9f)) return -1000000000;
    if (!(v < 1.0e9f)) return 1000000000;
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t gEvalHeightAndFacing(stcBattleAction* action, const clsCharacter& attacker, const clsCharacter& target,
                             int32_t slot) {
    const int32_t d = WholeUnits(target.mGroundY - attacker.mGroundY);
    int32_t bonus = 0;
    // A difference of 30 gives 2 steps and a bonus of 10; from 240 on it stays 100, which fits the
    // int8_t slot.
    if (d > 0) bonus = d / 12 <= 20 ? (d / 12) * 5 : 100;
    const int32_t r = FacingAbs(attacker.mFacing - target.mFacing);
    const int32_t facingClass = r < 45 ? 2 : (r < 136 || r > 224 ? 1 : 0);
    if (action != nullptr && slot >= 0 && slot < kActionTargetCapacity) {
        action->mHeightBonus[slot] = static_cast<int8_t>(bonus);
        action->mFacingClass[slot] = facingClass;
    }
    return facingClass;
}

int32_t clsCharacter::mTurnToAttacker(const clsCharacter& attacker) {
    bool turn = false;
    if (gHasPassiveSkill(mRecord, 804) && FacingAbs(attacker.mFacing - mFacing) < 45) {
        turn = true;
    } else {
        if (!gHasPassiveSkill(mRecord, 614)) return 0;
        // With passive 614 an unguarding unit answers 1 but keeps its facing.
        if (!mIsGuarding()) return 1;
        turn = true;
    }
    if (!turn) return 0;
    const int32_t dx = WholeUnits(attacker.mPos[0]) - WholeUnits(mPos[0]);
    const int32_t dz = WholeUnits(attacker.mPos[2]) - WholeUnits(mPos[2]);
    int32_t angle;
    // The longer axis decides; a tie goes to z.
    if (FacingAbs(dx) > FacingAbs(dz)) angle = dx > 0 ? 90 : -90;
    else angle = dz > 0 ? 0 : 180;
    mSetFacing(angle);
    return 1;
}
