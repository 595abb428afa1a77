/*
 * Moves the active unit along its path, one step per call, and settles everything that hangs on
 * its arrival. Arrival first handles a requested lift, then returns the phase to the field, and
 * then checks the cell: the base panel takes the unit off the board, while for a player unit an
 * exit ends the floor or the battle. After that the board is refreshed. The value passed in and
 * returned is a running delay in frames, which lets the notices of one arrival follow each other.
 * An exit replaces the field phase, and the last step relies on that to see whether play goes on.
 */
#include "game/rt560e/task/battle/unit_walk.h"

#include <cstdlib>

#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/battle/field/geo_standins.h"
#include "game/rt560e/game/battle/field/unit_turn_marks.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/path_move.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/intro_standins.h"
#include "game/rt560e/task/battle/result_tally.h"

namespace {

constexpr int32_t kWalkPopupY = 164;
constexpr int32_t kWalkPopupFrames = 150;
constexpr int32_t kBonusPopupFrames = 180;
constexpr int32_t kLiftSound = 31;
constexpr int32_t kExitSound = 29;
constexpr int32_t kVictorySound = 73;
constexpr int32_t kBonusSound = 25;
constexpr float kLiftGravity = 0.163f;

bool WalkFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// A cell is 12 units wide. The cast rounds toward zero, so negative positions are lowered by one:
// 30 gives cell 2, -5 gives -1. Without that, -5 and 5 would share cell 0.
int32_t WalkCellOf(float v) {
    int32_t c = static_cast<int32_t>(v) / 12;
    if (v < 0.0f) --c;
    return c;
}

// The remainder keeps the sign of its operand, hence the correction: -90 becomes 270, 450 becomes
// 90.
int32_t Degrees360(int32_t a) {
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// The presence test comes first, so the position of a gimmick that isn't on the map can't match.
bool GimmickOn(const stcGimmickPos& g, int32_t x, int32_t z) {
    return g.mPresent != 0 && clsMapGimmickSet::mCellOf(g.mX) == x && clsMapGimmickSet::mCellOf(g.mZ) == z;
}

void WalkPopup(const char* first, const char* second, int32_t colour, int32_t frames, int32_t delay) {
    gShowBattleNotice(first, second, -1, kWalkPopupY, -1, frames, colour, delay);
}

// Step 3.3: the first unit below the mover that takes it; none found leaves
// the mover where it arrived.
void LiftOnArrival(clsCharacter& u) {
    // Receives the tower above one candidate; its length is the number of units on the board.
    int32_t list[kBattleUnitCount];
    clsCharacter* lifter = nullptr;
    int32_t count = 0;
    for (clsCharacter& l : g_BattleUnits) {
        // Units that are themselves carried are passed over, so the lifter found is the bottom of
        // its stack.
        if (&l == &u || !l.mIsActive() || l.mCarriedBy >= 0) continue;
        if (l.mRecord != nullptr && (l.mRecord->mIsClassFamily370or523() || gIsObjectUnit(l.mRecord))) continue;
        if (!gUnitsOverlap(l, u)) continue;
        count = gGetUnitTower(&l, list);
        // A negative count rejects this candidate and the search goes on; 0 means that nothing
        // stands on it yet.
        if (count < 0) continue;
        lifter = &l;
        break;
    }
    if (lifter == nullptr) return;
    // The mover goes on top of the tower, so the topmost unit does the carrying. With two units
    // above the lifter that is list[1], with none the lifter itself.
    clsCharacter* top = count > 0 ? gGetBattleUnit(list[count - 1]) : lifter;
    if (top == nullptr) top = lifter;
    stcUnitTurnMarks& lifterMarks = gUnitTurnMarks(lifter->mUnitIndex);
    // The marks and the state change belong to the bottom unit, even when a unit higher up takes
    // the mover.
    if (lifter->mMoveState == 1) {
        lifterMarks.mLiftedOther = 1;
        lifter->mMoveState = 2;
        gUnitTurnMarks(u.mUnitIndex).mLifter = lifter->mUnitIndex;
    }
    if (u.mActionState == 2 && lifter->mActionState == 1 && lifter->mIsGuarding()) lifter->mActionState = 2;
    // When the mover has these states and joins an existing tower, the units already carried get
    // the top unit's x and z as their home. The height, index 1, is left alone.
    if (u.mActionState == 2 && u.mMoveState > 0 && count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (clsCharacter* s = gGetBattleUnit(list[i])) {
                s->mHomePos[0] = top->mPos[0];
                s->mHomePos[2] = top->mPos[2];
            }
        }
    }
    top->mLiftUnit(&u);
    u.mSetGravity(kLiftGravity, false);
    // Vertical speed from the walk is dropped so that it doesn't carry over into the lift.
    u.mVel[1] = 0.0f;
    // Replaces the mode 1 that the arrival code set just before.
    u.mShadowMode = 0;
    // The lifter calls out as it takes the unit up.
    if (top->mRecord != nullptr) gPlayVoiceKind5(top->mGetModelNumber(), top->mRecord->variant, 128, -1);
    gPlaySe(kLiftSound);
}

// Steps 6-9: the exits of the floor for a player unit; the new value.
int32_t ExitGimmicks(clsCharacter& u, int32_t cx, int32_t cz, int32_t value) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    // Units of other sides, or without a record, trigger no exit; the delay passes through
    // unchanged.
    if (u.mSide != 0 || u.mRecord == nullptr) return value;
    const uint8_t mapType = g_GameWork.g_MapType;
    char line1[128];
    gFormatMessageV(line1, sizeof line1, gGetText(60093), u.mRecord->name);

    const bool onKind11 = GimmickOn(g.mKind11, cx, cz);
    const bool onFloor1 = g.mIsFloorGimmick1OnCell(cx, cz);
    const bool onFloor3 = g.mIsFloorGimmick3OnCell(cx, cz);
    // These three share one path. If both floor gimmicks match, the first one counts, as the
    // choices below test onFloor1.
    if (onKind11 || onFloor1 || onFloor3) {
        gRefreshFloorPresenceFlags();
        gCopyText(g_FloorResultName, sizeof g_FloorResultName, u.mRecord->name, kMaxNameText, sizeof u.mRecord->name);
        g_FloorResultNamePlate = u.mRecord->nameIndex;
        // Map types 6 and 7 end in a victory at once, without floor bonus, unlock notices or added
        // delay.
        if (mapType == 6 || mapType == 7) {
            WalkPopup(line1, gGetText(20089), kNoticeBase, kWalkPopupFrames, 0);
            gPlaySe(kVictorySound);
            gBattleVictory();
            return value;
        }
        const int32_t level = gGetRandomFloorLevel();
        // On levels ending in 9 the notice appears just with flag 3433 and below the survival
        // goal: level 14 shows it, level 19 needs that case.
        if (level % 10 != 9) {
            WalkPopup(line1, gGetText(20297), kNoticeBase, kWalkPopupFrames, 0);
        } else if (WalkFlag(3433) && level < gSurvivalGoalFloor()) {
            WalkPopup(line1, gGetText(20297), kNoticeBase, kWalkPopupFrames, 0);
            gPlaySe(kExitSound);
        }
        if (!onKind11) {
            g_FloorExitGimmick = onFloor1 ? 1 : 2;
            // The bonus grows with the level: at level 14 the first gimmick adds 15 / 5 = 3, the
            // other one 4. The kind-11 exit adds nothing.
            g_FloorBonusCounter = static_cast<int16_t>(g_FloorBonusCounter + (level + 1) / 5 + (onFloor1 ? 0 : 1));
        }
        gCountCapturedSpecialUnits();
        // The first notice lasts 150 frames, so what follows is delayed by as much.
        int32_t delay = 150;
        if (g_FloorBonusPoints != 0) {
            char points[128];
            if (WalkFlag(3434)) {
                // With flag 3434 the floor's points are added to a running total and the total is
                // shown; otherwise the notice shows this floor's points.
                g_EffectBonusTotal = static_cast<int16_t>(g_EffectBonusTotal + g_FloorBonusPoints);
                gFormatMessageV(points, sizeof points, "%d%s", static_cast<int32_t>(g_EffectBonusTotal), gGetText(80567));
                WalkPopup(gGetText(g_EffectBonusTotal < 7 ? 20020 : 20150), points, kNoticeBlue, kBonusPopupFrames, 150);
            } else {
                gFormatMessageV(points, sizeof points, "%d%s", static_cast<int32_t>(g_FloorBonusPoints), gGetText(80568));
                WalkPopup(gGetText(20027), points, kNoticeBlue, kBonusPopupFrames, 150);
            }
            gEffectDelayedSE(kBonusSound, 128, 22000, 150);
            // 150 frames of the first notice plus 180 of the points notice.
            delay = 330;
        }
        // Takes the delay at which its notices start and answers the frames to add for them.
        const int32_t bonus = gSurvivalFloorBonus(gSurvivalFloorsCleared(), delay);
        gBattleEnd();
        // Levels ending in 9 under flag 3433 or 3434 are left out here; below the survival goal
        // the sound was already played above, and this keeps it from playing twice.
        if (!((WalkFlag(3433) || WalkFlag(3434)) && level % 10 == 9)) gPlaySe(kExitSound);
        gShowUnlockNotices(delay + bonus);
        // Replaces the field phase set on arrival, so gBattleUnitWalk doesn't push its wait for
        // idle units.
        gSetBattlePhaseClear(BATTLE_PHASE_END_1006);
        // With 0 passed in, points to show and a bonus of 0, the result is 330.
        return value + delay + bonus;
    }
    if (GimmickOn(g.mKind11Companion, cx, cz)) {
        WalkPopup(line1, gGetText(20298), kNoticeBase, kWalkPopupFrames, 0);
        gPlaySe(kExitSound);
        gBattleEnd();
        gShowUnlockNotices(150);
        // This exit is told apart from the others by the exit byte. Its notice time isn't added to
        // the returned delay.
        g_FloorExitByte = 1;
        gSetBattlePhaseClear(BATTLE_PHASE_END_1006);
        return value;
    }
    if (GimmickOn(g.mKind12, cx, cz)) {
        char line2[128];
        gCopyText(line2, sizeof line2, gGetText(50289), kMaxMessageText);
        if (WalkFlag(3434)) g_Kind12ExitValue = 150;
        WalkPopup(line1, line2, kNoticeBlue, kWalkPopupFrames, 0);
        gPlaySe(kExitSound);
        gBattleEnd();
        // Ends in the script phase instead of 1006, and shows no unlock notices.
        gSetBattlePhaseClear(BATTLE_PHASE_END_SCRIPT);
        return value;
    }
    return value;
}

}  // namespace

int32_t gBattleUnitWalk(int32_t value) {
    stcBattleWork& w = g_BattleWork;
    clsCharacter* u = gGetBattleUnit(w.activeUnit);
    if (u == nullptr || !u->mIsActive()) {
        // Nothing left to walk: the field comes back.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return value;
    }
    // 1. The unit first turns within 90 degrees of its target.
    if (u->mTurnLeft > 0 && std::abs(Degrees360(u->mFacing) - Degrees360(u->mTurnTarget)) > 90) return value;
    // 2. One step.
    const int32_t r = gMoveUnitAlongPath(u->mUnitIndex);
    // Set again on each step; arrival puts mode 1 in its place.
    u->mShadowMode = 4;
    // 3. Arrival.
    if (r != 1 || u->mMoveFramesLeft != 0 || gIsAnyUnitGliding()) return value;
    // A reference into the stored marks, so writing to it below changes the unit's own entry.
    stcUnitTurnMarks& marks = gUnitTurnMarks(u->mUnitIndex);
    u->mMovingFlag = 0;
    u->mShadowMode = 1;
    // The cell is taken from the position before any lift, and the same cell serves the base panel
    // and exit tests below.
    const int32_t cx = WalkCellOf(u->mPos[0]);
    const int32_t cz = WalkCellOf(u->mPos[2]);
    if (u->mRecord != nullptr && u->mRecord->origin == gGetBattleKindCode()) {
        gHudSetArrivalHeight(gGetCellStandHeight(cx, cz));
    }
    gUpdateRaidZoneCounts();
    marks.mWalkStarted = 1;
    u->mSetIdleMotion();
    if (w.liftOnArrival == 1) LiftOnArrival(*u);
    // The lift is settled either way: a search that found no unit leaves the
    // mover where it arrived and lifts nothing.
    w.liftOnArrival = 0;
    // Cleared together with the battle work's request, so that the next walk doesn't lift again.
    marks.mLiftOnArrival = 0;
    marks.mLiftOnto = -1;

    // Must come before the exits: they overwrite this phase, and setting it later would undo their
    // end of the floor.
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    g_CameraFocus = 0;
    gSetUnitCellFromPosition(u);

    // 5. The base panel takes the unit off the board.
    if (g_MapGimmicks.mIsStartMarkerOnCell(cx, cz) && u->mRecord != nullptr) {
        stcCharaRecord* record = u->mRecord;
        // Action and move state are kept in the record, since the unit itself is released below.
        record->battleBytes[kEntryStateByteA] = u->mActionState;
        record->battleBytes[kEntryStateByteB] = u->mMoveState;
        u->mTowerHeight = 0;
        record->mResetAfterBattle();
        gRecalcCharacter(record, 0, 0);
        marks = {};
        // -1 means no unit. The cleared marks hold 0, which would read as unit 0.
        marks.mLiftOnto = -1;
        // Comes last in this block, because the lines above still need the unit and its record.
        u->mRelease();
        ++g_ReturnedUnits;
    } else {
        // The delay may have grown by the exit's notices; the goal check below starts its own
        // after it.
        value = ExitGimmicks(*u, cx, cz, value);
        // 9. The survival goal.
        if (gSurvivalIsGoalUnit(u->mUnitIndex)) {
            const int32_t bonus = gSurvivalFloorBonus(gSurvivalFloorsCleared(), value);
            // Each announcement starts where the one before it ends: the bonus after the delay,
            // the crew after the bonus, the unlock notices after all three.
            const int32_t extra = gSurvivalAnnounceCrew(value + bonus);
            gBattleEnd();
            gShowUnlockNotices(value + bonus + extra);
            gSetBattlePhaseClear(BATTLE_PHASE_END_1006);
        }
    }
    // 10. The board is refreshed.
    gUpdateUnitOwnerRecord(u, 0, &g_HexMap);
    // Runs after the unit has its new cell or has left the board, so the occupancy and the refresh
    // that follows reflect where everyone now stands.
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, false);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
    // 11. The field resumes once every unit is idle.
    if (gGetBattlePhase() == BATTLE_PHASE_FIELD) gPushBattlePhase(BATTLE_PHASE_WAIT_UNITS);
    return value;
}
