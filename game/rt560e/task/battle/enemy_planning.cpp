/*
 * Plans the moves of one team's AI units in two phases that share g_AiWork and g_UnitPlans.
 * gPlanEnemyMoves walks the eligible units a few per call and has gChooseAiAction weigh each one;
 * gPlanEnemyMovesStep then takes the sorted candidates and turns them into routes and unit plans.
 * Each accepted plan affects later ones through exclusion marks, lowered target summaries,
 * reserved cells and the routes of allies. gClearUnitPlans and gClearReservedCells reset that
 * state, and without them units already planned stay ineligible.
 */
#include "game/rt560e/task/battle/enemy_planning.h"

#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/field/ai_choice.h"
#include "game/rt560e/game/battle/planned_area_cells.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/battle/field/tactics_map.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/task/battle/turn_flow.h"

// Indexed by battle unit number, like g_BattleUnits.
stcUnitPlan g_UnitPlans[162];

namespace {

constexpr int32_t kReservedCapacity = 128;
// The two arrays run in parallel, and only the first g_ReservedCount entries are valid.
int16_t g_ReservedX[kReservedCapacity];
int16_t g_ReservedZ[kReservedCapacity];
int32_t g_ReservedCount = 0;

constexpr int32_t kPlanModeHold = 1;
constexpr int32_t kPlanModeMoveOnly = 2;
// Counts eligible units per gPlanEnemyMoves call; units that are skipped do not use it up.
constexpr int32_t kUnitsPerFrame = 2;
constexpr int32_t kLinkingSkill = 911;
constexpr int32_t kLiftingSkill = 915;

bool PlanIsDead(const clsCharacter& u) { return gGetCharacterLifeState(u.mRecord) != 0; }
bool PlanFamily370or523(const clsCharacter& u) { return u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523(); }
// Units that never block a footprint. The null test comes before gIsObjectChara, which is handed
// the record.
bool PlanIgnored(const clsCharacter& u) {
    return u.mClassId == 4810 || u.mRecord == nullptr || gIsObjectChara(u.mRecord) || PlanFamily370or523(u);
}

// The eligibility of step 2 for a unit of class 4811: nothing else covers
// its cell and it stands on top of it.
bool Class4811Stands(const clsCharacter& u, int32_t index) {
    for (int32_t j = 0; j < kBattleUnitCount; ++j) {
        const clsCharacter& o = g_BattleUnits[j];
        // Only an occupant with a smaller mPos[1] fails the test; one at the same or a greater
        // value does not.
        if (j != index && o.mIsActive() && o.mOccupiesCell(u.mCellX, u.mCellZ) && o.mPos[1] < u.mPos[1]) return false;
    }
    return true;
}

// Applies every eligibility rule except the passive AI type one, which depends on the rest of the
// team and is added by gIsPlanEligible.
bool EligibleIgnoringType(const clsCharacter& u, int32_t index, int32_t team) {
    if (!u.mIsActive() || u.mRecord == nullptr) return false;
    if (u.mRecord->mIsClass5000Group() || PlanFamily370or523(u) || u.mIsSide3SpecialClass()) return false;
    // Class 4811 is tested by its stand instead of by gUnitIsObject, so the object rule cannot
    // shut it out.
    if (u.mClassId == 4811) {
        if (!Class4811Stands(u, index)) return false;
    } else if (gUnitIsObject(u)) {
        return false;
    }
    const stcUnitPlan& plan = g_UnitPlans[index];
    // The two exclusion marks are set by CopyTargets when another unit plans to link with or lift
    // this one, which keeps it from planning a move of its own.
    return plan.mPlanned == 0 && !PlanIsDead(u) && u.mSide == team && u.mCarriedBy < 0 && plan.mExclusion[0] == 0 &&
           plan.mExclusion[1] == 0;
}

bool TeamHasActiveType(int32_t team) {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        // These units may plan but do not count as active, so a team with nothing else but passive
        // types still lets the passive ones plan.
        if (u.mClassId == 4811 || gUnitIsObject(u)) continue;
        if (EligibleIgnoringType(u, i, team) && !gIsPassiveAiType(u.mAiType)) return true;
    }
    return false;
}

void BuildReach(clsCharacter& u, int32_t mode) { g_TacticsMap.mBuildPlanRange(&g_HexMap, u, mode); }

// The type 22 mark is the inverse of the attack flag and is touched only while flag 3437 is set,
// so both must change together through here.
void SetAttackAfterMove(clsCharacter& u, stcUnitPlan& plan, bool on) {
    plan.mAttackAfterMove = on ? 1 : 0;
    if (gCheckGameFlag(3437) != 0 && u.mAiType == 22) plan.mNoAttackType22 = on ? 0 : 1;
}

// Step 5's footprint test: another active unit touches the unit's footprint
// at (x, z); an ally stands at its planned route position, others at their
// cell.
bool FootprintBlocked(const clsCharacter& u, int32_t index, int32_t x, int32_t z) {
    for (int32_t j = 0; j < kBattleUnitCount; ++j) {
        const clsCharacter& o = g_BattleUnits[j];
        if (j == index || !o.mIsActive() || PlanIgnored(o)) continue;
        int32_t ox = o.mCellX, oz = o.mCellZ;
        if (o.mSide == u.mSide) {
            // The planned position is the route entry at the route length: length 3 reads entry 3.
            // A length of zero or one beyond the array falls back to entry 0, which keeps the read
            // in bounds.
            const int32_t p = o.mRouteLength > 0 && o.mRouteLength < kRouteCapacity ? o.mRouteLength : 0;
            ox = o.mRouteX[p];
            oz = o.mRouteZ[p];
        }
        if (u.mFootprintTouches(x, z, o, ox, oz)) return true;
    }
    return false;
}

// Step 9's test: a living opposed fighter that would stand within one cell
// of the unit placed on (x, z) carries the hold aura (passive skill 115).
bool OpposedHoldAuraAt(const clsCharacter& u, int32_t x, int32_t z) {
    constexpr int32_t kHoldAuraPassive = 115;
    for (const clsCharacter& o : g_BattleUnits) {
        if (&o == &u || !o.mIsActive() || o.mRecord == nullptr || PlanIsDead(o) || o.mRecord->hp <= 0) continue;
        if (!gAreTeamsOpposed(u.mSide, o.mSide) || gIsObjectUnit(o.mRecord) || PlanFamily370or523(o)) continue;
        if (o.mRecord->mGetPassiveSkillValue(kHoldAuraPassive) <= 0) continue;
        if (u.mDistanceToUnitAt(x, z, o, o.mCellX, o.mCellZ) <= 1) return true;
    }
    return false;
}

// A stand height of exactly 0 rejects the cell, as does another unit's footprint or an earlier
// reservation.
bool CellRejected(const clsCharacter& u, int32_t index, int32_t x, int32_t z) {
    return gGetCellStandHeight(x, z) == 0.0f || FootprintBlocked(u, index, x, z) || gIsCellReserved(x, z);
}

// Step 6: the plan's targets and area units into the unit's plan, kept or
// dropped by the stand cell's two restriction flags.
void CopyTargets(clsCharacter& u, stcUnitPlan& plan, int32_t n, int32_t x, int32_t z) {
    const stcAiWork& w = g_AiWork;
    // The cell's two restriction flags are its area's effects 22 and 23 (the
    // distance limits the AI choice applies to the same areas), as its
    // relocation flag is effect 14.
    const int32_t area = gGetCellIndex(x, z);
    const bool first = area != 0 && gGetCellRecordByte(area, 22) != 0;
    const bool second = area != 0 && gGetCellRecordByte(area, 23) != 0;
    plan.mTargetCount = 0;
    for (int32_t k = 0; k < w.mTargetCount[n] && k < kPlanTargetCapacity; ++k) {
        const clsCharacter* t = gGetBattleUnit(w.mTargets[n][k]);
        if (t == nullptr) continue;
        if (first || second) {
            const int32_t d = u.mDistanceToUnitAt(x, z, *t, t->mCellX, t->mCellZ);
            // The first flag drops targets at distance 1 and the second those beyond 1, so with
            // both set only distance 0 is left.
            if (first && d == 1) continue;
            if (second && d > 1) continue;
        }
        plan.mTargets[plan.mTargetCount++] = static_cast<int16_t>(w.mTargets[n][k]);
        // Without an attack after the move the target is still recorded, but it gets no marks and
        // its summary is not lowered.
        if (plan.mAttackAfterMove == 0) continue;
        const int32_t target = w.mTargets[n][k];
        if (w.mSkillId[n] == kLinkingSkill) {
            ++g_UnitPlans[target].mAiCounter;
            g_UnitPlans[target].mExclusion[0] = 1;
            // mFormParam is the index into mSlotFlags, so values of 12 and up are not written.
            if (u.mFormParam < 12) g_AiWork.mSummary[target].mSlotFlags[u.mFormParam] = 1;
        } else if (w.mSkillId[n] == kLiftingSkill) {
            g_UnitPlans[target].mExclusion[1] = 1;
        } else {
            stcAiUnitSummary& s = g_AiWork.mSummary[target];
            // Half of the candidate's value for this target comes off the summary, not off the
            // unit's record: a value of 101 takes off 50.
            const int32_t half = w.mTargetValues[n][k] / 2;
            s.mHpRatio -= half;
            s.mHp -= half;
            // Comes after the subtraction so that 1 replaces the lowered ratio. The trigger is
            // consulted only in a pirate battle.
            if (gIsPirateBattle() && u.mTakeOnceTrigger()) s.mHpRatio = 1;
        }
    }
    for (int32_t k = 0; k < kPlanTargetCapacity; ++k) {
        // 255 marks an unused entry and becomes -1. Entries keep their position k, unlike the
        // targets, which are packed.
        int32_t unit = w.mAreaCells[n][k] == 255 ? -1 : w.mAreaCells[n][k];
        const clsCharacter* t = gGetBattleUnit(unit);
        if (t != nullptr && (first || second)) {
            const int32_t d = u.mDistanceToUnitAt(x, z, *t, t->mCellX, t->mCellZ);
            // The second flag is tighter here than for targets: a unit at distance 1 is dropped as
            // well.
            if ((first && d == 1) || (second && d > 0)) unit = -1;
        }
        plan.mAreaUnits[k] = static_cast<int8_t>(unit);
    }
}

}  // namespace

// Unit numbers start at 0, so the zeroed target lists are refilled with -1 to mean none. The
// units' hold bytes are reset too, since steps 8 and 9 only ever set them.
void gClearUnitPlans() {
    for (clsCharacter& u : g_BattleUnits) u.mHoldByte = 0;
    for (stcUnitPlan& p : g_UnitPlans) {
        p = {};
        for (int16_t& t : p.mTargets) t = -1;
        for (int16_t& t : p.mTargets2) t = -1;
        for (int8_t& a : p.mAreaUnits) a = -1;
    }
}

void gClearReservedCells() {
    g_ReservedCount = 0;
    gClearClaimedCells(&g_AiWork);
}

bool gIsCellReserved(int32_t x, int32_t z) {
    for (int32_t i = 0; i < g_ReservedCount; ++i) {
        if (g_ReservedX[i] == x && g_ReservedZ[i] == z) return true;
    }
    return false;
}

// A duplicate cell or a full list is ignored without notice, so callers cannot tell whether the
// cell was added.
void gReserveCell(int32_t x, int32_t z) {
    if (g_ReservedCount >= kReservedCapacity || gIsCellReserved(x, z)) return;
    g_ReservedX[g_ReservedCount] = static_cast<int16_t>(x);
    g_ReservedZ[g_ReservedCount] = static_cast<int16_t>(z);
    ++g_ReservedCount;
}

bool gIsPassiveAiType(int32_t type) { return type == 19 || type == 20 || type == 26; }
bool gIsGoalSwitchAiType(int32_t type) {
    return type == 5 || type == 11 || type == 22 || type == 24 || type == 27;
}

// Passive AI types plan only when the team has no eligible unit of another type.
bool gIsPlanEligible(const clsCharacter& unit, int32_t index, int32_t team, bool anyActive) {
    if (!EligibleIgnoringType(unit, index, team)) return false;
    return !gIsPassiveAiType(unit.mAiType) || !anyActive;
}

// Called repeatedly until it moves g_TurnFlowState on; mPlanResume carries the position between
// calls.
void gPlanEnemyMoves(stcTurnFlowWork* work) {
    gSetFrameSkipAllowed(1);
    if ((gIsPirateBattle() && work->mTeam == 2) || (gIsSquadModeOn() != 0 && work->mTeam == 3)) {
        work->mPlanResume = 0;
        g_TurnFlowState = TURN_FLOW_CARRY_OUT;
        gSetFrameSkipAllowed(0);
        // In a raid the player's side does not plan, and the player's next
        // turn is not ended by itself (the raid's first switch).
        gSetAutoEndTurn(0);
        return;
    }
    const bool anyActive = TeamHasActiveType(work->mTeam);
    int32_t counted = 0;
    for (int32_t i = work->mPlanResume < 0 ? 0 : work->mPlanResume; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!gIsPlanEligible(u, i, work->mTeam, anyActive)) continue;
        BuildReach(u, kTacticsPlannedCells);
        work->mPlanScore += gChooseAiAction(&g_AiWork, i, &g_HexMap);
        if (++counted >= kUnitsPerFrame) {
            // With units 4 and 9 eligible the call stops after 9 and the next begins at 10. The
            // state stays as it is even if no eligible unit is left; the following call finds that
            // out and ends the phase.
            work->mPlanResume = i + 1;
            return;
        }
    }
    work->mPlanResume = 0;
    g_TurnFlowState = TURN_FLOW_CARRY_OUT;
    gSetFrameSkipAllowed(0);
}

// Returns 0 once a plan that is not move-only has been accepted, and 1 with the state set to
// TURN_FLOW_MOVE when the candidates run out. Each call sorts again and starts from the top,
// relying on mPlanned to pass over units already handled.
int32_t gPlanEnemyMovesStep(stcTurnFlowWork* work) {
    stcAiWork& w = g_AiWork;
    gSortAiCandidates(&w);
    if (w.mCount < 1) {
        g_TurnFlowState = TURN_FLOW_MOVE;
        return 1;
    }
    int32_t previous = -1;
    for (int32_t o = 0; o < w.mCount; ++o) {
        const int32_t n = w.mOrder[o];
        const int32_t index = w.mActor[n];
        clsCharacter* u = gGetBattleUnit(index);
        if (u == nullptr) continue;
        stcUnitPlan& plan = g_UnitPlans[index];
        // A unit can have several candidates; the first one accepted wins, while a rejected one
        // leaves the unit open for the next.
        if (plan.mPlanned != 0) continue;
        // 1-2.
        int32_t move = u->mGetMove();
        // A unit that an earlier plan is going to lift must stay put, so its move is 0.
        if (!gMayMoveForAi(*u) || plan.mExclusion[1] != 0) move = 0;
        // The attack stands only if the move covers the stand code: move 4 against code 5 turns it
        // off.
        SetAttackAfterMove(*u, plan, move >= w.mStandCode[n]);
        // 3.
        if (index != previous) BuildReach(*u, kTacticsFreeAllies);
        previous = index;
        // 4.
        u->mRouteLength = static_cast<int16_t>(move);
        u->mRouteStep = 0;
        if (gFindUnitRoute(*u, w.mStandX[n], w.mStandZ[n]) != 0) {
            u->mRouteLength = 0;
            continue;
        }
        // 5.
        // A unit that does not move stays on its own cell.
        bool accepted = u->mRouteLength <= 0;
        // Walks back along the route until a cell is free, giving up the attack at the first step
        // back. If cells 3 and 2 are rejected but 1 is free, the unit ends on 1; if 1 is rejected
        // too, the candidate is dropped.
        while (!accepted) {
            const int32_t p = u->mRouteLength;
            if (!CellRejected(*u, index, u->mRouteX[p], u->mRouteZ[p])) {
                accepted = true;
            } else if (p == 1) {
                u->mRouteLength = 0;
                break;
            } else {
                SetAttackAfterMove(*u, plan, false);
                --u->mRouteLength;
            }
        }
        if (!accepted) continue;
        // 6.
        const int32_t p = u->mRouteLength;
        const int32_t gx = u->mRouteX[p], gz = u->mRouteZ[p];
        plan.mArrived = 0;
        plan.mStartX = u->mCellX;
        plan.mStartZ = u->mCellZ;
        // Must follow step 5, because it reads mAttackAfterMove and the final stand cell, both of
        // which the walk back can change.
        CopyTargets(*u, plan, n, gx, gz);
        // 7.
        for (int32_t k = 0; k < kPlanTargetCapacity; ++k) plan.mTargets2[k] = plan.mTargets[k];
        plan.mSkillId = w.mSkillId[n];
        plan.mFacing = w.mFacing[n];
        plan.mLevel = w.mShape[n];
        plan.mPlanned = 1;
        if (u->mClassId == 4811) gMoveTowerWithUnit(u);
        plan.mAimX = w.mCentreX[n];
        plan.mAimZ = w.mCentreZ[n];
        plan.mDirection = static_cast<int8_t>(w.mRotation[n]);
        // For skill 0 the aim moves from the candidate's centre to the cell of the last target
        // kept; with no target kept, the centre stands.
        if (plan.mSkillId == 0 && plan.mTargetCount > 0) {
            const clsCharacter* last = gGetBattleUnit(plan.mTargets[plan.mTargetCount - 1]);
            if (last != nullptr) {
                plan.mAimX = static_cast<uint8_t>(last->mCellX);
                plan.mAimZ = static_cast<uint8_t>(last->mCellZ);
            }
            plan.mLevel = 0;
        }
        // 8.
        const int32_t mode = w.mKind[n];
        if (mode == kPlanModeHold) u->mHoldByte = 1;
        if (mode == kPlanModeMoveOnly) SetAttackAfterMove(*u, plan, false);
        // 9.
        if (plan.mSkillId != kLinkingSkill && plan.mSkillId != kLiftingSkill && gRecordAuraExempt(*u->mRecord) == 0 &&
            OpposedHoldAuraAt(*u, gx, gz))
            u->mHoldByte = 1;
        // 10.
        if (work->mPlannedCount < kTurnFlowUnitCount) work->mPlannedUnits[work->mPlannedCount++] = static_cast<int16_t>(index);
        // 11.
        if (gIsPirateBattle() && plan.mAttackAfterMove != 0) gReserveCell(plan.mAimX, plan.mAimZ);
        gAddPlannedAreaCells(plan.mSkillId, plan.mLevel, plan.mAimX, plan.mAimZ, plan.mDirection);
        // 12.
        if (mode != kPlanModeMoveOnly) return 0;
    }
    g_TurnFlowState = TURN_FLOW_MOVE;
    return 1;
}
