/*
 * Moves a battle unit along its stored route of cells, one call per frame. Both move functions run
 * Step, which waits for the turn and for an eased move still running, then takes the cell at
 * mRouteStep and continues the motion in progress or chooses one for that cell. mPathMotion and
 * mPathSubState carry a motion of several stages from one call to the next. Advance moves the
 * route position on, for a walk as the eased move starts and for a rise, jump or warp once it has
 * finished, and settles the route's end.
 */
#include "game/rt560e/field/unit/path_move.h"

#include <cmath>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"

uint8_t g_BattleFreeTurn = 0;
int32_t g_PathMoveFrames = 0;

namespace {

constexpr float kPathGravity = 0.163f;
constexpr float kPathCell = 12.0f;
constexpr int32_t kMovementSpeedOption = 15;
constexpr int32_t kFootstepSound = 108;
// Below 256, so that the bonus fits the unit's uint8_t field.
constexpr int32_t kDistanceBonusCap = 250;
constexpr int32_t kJumpVoiceVolume = 128;

int32_t SpeedOption() { return gGetOption(kMovementSpeedOption); }

// The cast truncates toward zero, so a negative coordinate is taken one cell lower: the centre -6
// gives 0, then -1, while 42 gives 3.
int32_t CellOfCoordinate(float v) {
    int32_t c = static_cast<int32_t>(v) / 12;
    if (v < 0.0f) --c;
    return c;
}

int32_t Normalised(int32_t angle) {
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
}

// The frame's animation has reached its end key: no 2D animation plays,
// or its motion's frames have run out.
bool AnimationEnded(const clsCharacter* unit) { return !unit->mHas2DAnimation() || unit->mMotionTimer <= 0; }

void StartMotion(clsCharacter* unit, int16_t motion) {
    unit->mPathMotion = motion;
    unit->mRequestMotion(motion);
}

// Levels both entries, so neither differs from the present state. Advance leaves them alone for a
// player's unit with mKeepFlag set.
void CopyMoveState(clsCharacter* unit) {
    unit->mLastMoveState[0] = unit->mMoveState;
    unit->mLastMoveState[1] = unit->mMoveState;
}

// The passive value times the cells moved, held to 0..250: value 30 over 10 cells is 300 and gives
// 250.
int32_t DistanceBonus(const clsCharacter* unit, int32_t cells) {
    const int64_t bonus = passive::Val(unit->mRecord, 335) * cells;
    return static_cast<int32_t>(bonus < kDistanceBonusCap ? (bonus > 0 ? bonus : 0) : kDistanceBonusCap);
}

// Terrain damage or healing on arrival at the cell (the player's move):
// area effect 57 of value v takes max HP (max SP under area effect 42)
// x 5v / 100, healing under area effect 37. Damage leaves at least 1, and
// healing stops at the maximum.
void ApplyTerrainEffect(clsCharacter* unit, int32_t cx, int32_t cz) {
    stcCharaRecord* r = unit->mRecord;
    if (r == nullptr) return;
    const int32_t v = unit->mGetAreaEffectAt(57, cx, cz);
    if (v == 0) return;
    const bool sp = unit->mHasAreaEffect42();
    const int64_t max = sp ? r->stat[1] : r->stat[0];
    const int64_t now = sp ? r->sp : r->hp;
    // Positive is a loss and negative a gain from here on. With a maximum of 1000 and v 3 the
    // amount is 150.
    int64_t amount = max * 5 * v / 100;
    if (unit->mGetAreaEffectAt(37, cx, cz) != 0) amount = -amount;
    // Both limits recompute the amount from the present value: healing 150 at 950 of 1000 becomes
    // -50, and losing 150 at 100 becomes 99.
    if (amount < 0 && now - amount > max) amount = now - max;
    if (amount > 0 && now - amount < 1) amount = now - 1;
    // Reached by a full unit on a healing cell, a unit already at 1 on a damaging one, or a share
    // that truncates to 0.
    if (amount == 0) return;
    if (sp) {
        r->sp -= amount;
        unit->mAddSpDamageTotal(amount);
    } else {
        gApplyFixedDamage(nullptr, unit, amount, 0, nullptr, -1);
        unit->mAddDamageTotal(amount);
    }
}

// The voice the unit's class row gives for a jump, in the record's voice
// group; none without a class row.
void PlayJumpVoice(const clsCharacter* unit) {
    if (unit->mRecord == nullptr || unit->mRecord->mGetClassRow() == nullptr) return;
    gPlayVoiceKind7(unit->mGetModelNumber(), unit->mRecord->variant, kJumpVoiceVolume, -1);
}

// The advance along the route; true when the route has just ended.
bool Advance(clsCharacter* unit, bool player, const float target[3]) {
    if (player) ApplyTerrainEffect(unit, CellOfCoordinate(target[0]), CellOfCoordinate(target[2]));
    ++unit->mRouteStep;
    const int32_t option = SpeedOption();
    // The interval grows with the speed option: steps 1, 3, 5 at option 0, but 1, 5, 9 at option
    // 2.
    if (player && unit->mGetFootprintCount() > 1 && unit->mRouteStep % (option + 2) == 1) gPlaySe(kFootstepSound);
    // The length is the last cell's index, so a route of length 3 handles cells 0 to 3 and ends
    // when the step becomes 4.
    if (unit->mRouteStep <= unit->mRouteLength) return false;

    const int32_t cx = CellOfCoordinate(target[0]);
    const int32_t cz = CellOfCoordinate(target[2]);
    // A length of 0 sends later Step calls to the ended branch, and cell 0 becomes the final cell.
    // mRouteStep keeps its value, as that branch and the move total below still need it.
    unit->mRouteLength = 0;
    // The next route counts its jumps afresh.
    unit->mJumpCount = 0;
    unit->mRouteX[0] = static_cast<int16_t>(cx);
    unit->mRouteZ[0] = static_cast<int16_t>(cz);
    int32_t moved = 0;
    // The bounds are tested before the grid is asked; a final cell outside it counts as 0 cells
    // moved.
    if (player && cx >= 0 && cz >= 0 && cx < kBattleGridCells && cz < kBattleGridCells) moved = gGetReachSteps(cx, cz);
    unit->mMovedCells = static_cast<int16_t>(moved);
    if (player) unit->mDistanceBonus = static_cast<uint8_t>(DistanceBonus(unit, moved));
    if (!player || unit->mKeepFlag == 0) CopyMoveState(unit);
    if (unit->mSide == 0) gAddMoveTotal(unit->mRouteStep - 1);
    if (player) gPushUnitsFromCell(unit, cx, cz);
    return true;
}

// One frame of either move; 1 at the route's end.
int32_t Step(int32_t unitIndex, bool player) {
    clsCharacter* unit = gGetBattleUnit(unitIndex);
    if (unit == nullptr) return 1;
    // Set ahead of the waits below, so a unit that is still turning already counts as moving.
    unit->mMovingFlag = 1;
    unit->mFacing = static_cast<int16_t>(Normalised(unit->mFacing));
    unit->mTurnTarget = static_cast<int16_t>(Normalised(unit->mTurnTarget));
    const int32_t d = std::abs(unit->mFacing - unit->mTurnTarget);
    if (!player && d > 90) return 0;
    // The upper bound allows for the wrap at 360: facing 350 with target 10 differs by 340, really
    // 20 degrees, so the unit need not wait.
    if (player && d >= 91 && d <= 269 && g_BattleFreeTurn == 0) return 0;
    // A walk has already advanced mRouteStep when its eased move starts, so without this wait the
    // next cell would be taken before the unit reached this one.
    if (unit->mMoveFramesLeft > 0) return 0;

    if (unit->mRouteLength <= 0) {
        // A step of 0 means that no cell was walked, and the move's results are cleared. Otherwise
        // a computer unit gets its distance here: a route of length 3 ended with step 4, which
        // gives 3 cells.
        const int32_t p = unit->mRouteStep;
        if (p <= 0) {
            CopyMoveState(unit);
            unit->mDistanceBonus = 0;
            unit->mMovedCells = 0;
        } else if (!player) {
            // The player's move leaves everything as it is past the start.
            unit->mMovedCells = static_cast<int16_t>(p - 1);
            unit->mDistanceBonus = static_cast<uint8_t>(DistanceBonus(unit, p - 1));
        }
        return 1;
    }

    const int32_t option = SpeedOption();
    int32_t p = unit->mRouteStep;
    // Holds the index inside the route arrays before they are read.
    if (p < 0) p = 0;
    if (p >= kRouteCapacity) p = kRouteCapacity - 1;
    // Cells are 12 units wide and the target is the centre: cell 3 gives 42.
    const float target[3] = {unit->mRouteX[p] * kPathCell + 6.0f, 0.0f, unit->mRouteZ[p] * kPathCell + 6.0f};
    // Over the other units: the walker's own body is never ground to it.
    const float h = gGetStandHeightExcept(target[0], target[2], unitIndex);
    const float placed[3] = {target[0], h, target[2]};
    const float y = unit->mPos[1];

    switch (unit->mPathMotion) {
    case kPathMotionWarpOut:
    case kPathMotionWarpIn:
        // The unit stays on its old cell until the first animation ends, is then placed on the
        // target with a move of 0 frames, and plays the second animation there before the route
        // advances.
        if (unit->mPathSubState == 1) {
            if (!AnimationEnded(unit)) return 0;
            unit->mMoveTo(target[0], gGetStandHeight(target[0], target[2]), target[2], 0.0f);
            StartMotion(unit, kPathMotionWarpIn);
            unit->mPathSubState = 2;
            return 0;
        }
        if (!AnimationEnded(unit)) return 0;
        unit->mPathMotion = kPathMotionStand;
        unit->mPathSubState = 0;
        return Advance(unit, player, placed) ? 1 : 0;
    case kPathMotionRise:
        if (unit->mPathSubState == 1) {
            // Gravity is off while the unit goes straight up and then across at the new height.
            // The last stage restores it, so a rise cut short between them would leave the unit
            // without gravity.
            unit->mGravity = 0.0f;
            // Higher options rise faster: a difference of 24 takes 24 frames at option 0 and 12 at
            // option 1.
            const int32_t frames = static_cast<int32_t>(std::fabs(h - y) / static_cast<float>(option + 1));
            unit->mMoveTo(unit->mPos[0], h, unit->mPos[2], static_cast<float>(frames));
            unit->mPathSubState = 2;
            return 0;
        }
        if (unit->mPathSubState == 2) {
            unit->mMoveTo(target[0], h, target[2], static_cast<float>(12 / (option + 1)));
            unit->mPathSubState = 3;
            return 0;
        }
        unit->mGravity = kPathGravity;
        unit->mPathMotion = kPathMotionStand;
        unit->mPathSubState = 0;
        return Advance(unit, player, placed) ? 1 : 0;
    case kPathMotionJump:
        if (unit->mPathSubState == 1) {
            // From option 2 on, the jump starts without waiting for the animation.
            if (!AnimationEnded(unit) && option < 2) return 0;
            ++unit->mJumpCount;
            unit->mPathSubState = 2;
            unit->mFallFlag = 0;
            // Y decreases upwards, so the smaller value is the higher of the two places. The arc
            // peaks 3 above it: from 0 to -24 the peak is -27.
            const float m = h < y ? h : y;
            // The class's jump voice: on the route's first jump, and at the
            // slower speeds on every jump that needs no rise.
            if (unit->mJumpCount == 1 || (option < 2 && m == h)) PlayJumpVoice(unit);
            if (option < 2) {
                const float gravity = player ? static_cast<float>(option + 1) * kPathGravity : kPathGravity;
                unit->mCurveMoveArcByGravity(target[0], h, target[2], m - 3.0f, gravity);
            } else {
                // Dividing by -12 and subtracting adds one frame for each full 12 of height: a
                // difference of 36 takes 5 frames, and level ground 2.
                const int32_t frames = 2 - static_cast<int32_t>(std::fabs(h - y) / -12.0f);
                unit->mMoveTo(target[0], h, target[2], static_cast<float>(frames));
            }
            return 0;
        }
        if (unit->mFallFlag == 0) unit->mFallFlag = 1;
        StartMotion(unit, kPathMotionStand);
        unit->mPathSubState = 0;
        return Advance(unit, player, placed) ? 1 : 0;
    default: break;
    }

    // Walking or standing.
    const int32_t moveType = gGetRecordMoveType(unit);
    // Tested before the height, as a warping unit warps to every cell, level ones included.
    if (moveType == 2) {
        StartMotion(unit, kPathMotionWarpOut);
        unit->mPathSubState = 1;
        return 0;
    }
    // Within half a cell there is no useful direction to turn to, so a unit already standing on
    // the target keeps its facing.
    if (std::fabs(target[0] - unit->mPos[0]) + std::fabs(target[2] - unit->mPos[2]) > 6.0f) {
        unit->mTurnToward(target[0], target[2]);
    }
    const int32_t climb = unit->mRecord != nullptr ? unit->mRecord->param662 : 0;
    // Skips the height test below, so such a unit takes any step as a walk, with a move of 0
    // frames.
    if (climb >= 99) {
        StartMotion(unit, kPathMotionWalk);
        unit->mPathSubState = 0;
        unit->mMoveTo(target[0], h, target[2], 0.0f);
        return Advance(unit, player, placed) ? 1 : 0;
    }
    const float dy = y - h;
    // A difference of up to 6 either way is still walked. Beyond it this call just starts the
    // motion, and the switch above carries it out on later calls.
    if (dy > 6.0f || dy < -6.0f) {
        int16_t motion = -1;
        if (moveType == 0) motion = kPathMotionJump;
        else if (moveType == 1) motion = dy > 6.0f ? kPathMotionRise : kPathMotionJump;
        if (motion < 0) return Advance(unit, player, placed) ? 1 : 0;
        StartMotion(unit, motion);
        unit->mPathSubState = 1;
        return 0;
    }
    StartMotion(unit, kPathMotionWalk);
    unit->mPathSubState = 0;
    const int32_t frames = gPathWalkFrames(player);
    g_PathMoveFrames = frames;
    unit->mMoveTo(target[0], h, target[2], static_cast<float>(frames));
    // Advances while the eased move is only starting, so on the last cell the caller gets 1 before
    // the unit has arrived.
    return Advance(unit, player, placed) ? 1 : 0;
}

}  // namespace

int32_t gGetRecordMoveType(const clsCharacter* unit) {
    // Without a record the unit counts as type 0.
    return unit != nullptr && unit->mRecord != nullptr ? unit->mRecord->flag9060 : 0;
}

int32_t gPathWalkFrames(bool player) {
    const int32_t option = SpeedOption();
    // Integer division gives 12, 6 and 4 frames for options 0, 1 and 2.
    if (!player) return 12 / (option + 1);
    return option == 1 ? 5 : (option == 2 ? 3 : 12);
}

int32_t gMoveUnitAlongPath(int32_t unitIndex) { return Step(unitIndex, true); }
int32_t gStepUnitAlongPath(int32_t unitIndex) { return Step(unitIndex, false); }
