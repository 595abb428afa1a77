/*
 * Runs the computer's share of a battle turn as a state machine: each call of gBattleTurnFlow runs
 * the handler for g_TurnFlowState, which returns early until its work is over and then stores the
 * next state. The opening states finish the queue, geo steps, gauge, event cells and
 * reinforcements. The flow then loops per team through choosing, planning, walking, building
 * action records and playing them, until no team is left. Turn change, wait and geo countdowns
 * follow, and gTurnFlowNextTeam gives the field back. That last step leaves the state as it is, so
 * gResetTurnFlow has to run before the next computer turn.
 */
#include "game/rt560e/task/battle/turn_flow.h"

#include <utility>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/ai_choice.h"
#include "game/rt560e/game/battle/planned_area_cells.h"
#include "game/rt560e/game/battle/field/battle_small_ops.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/traceobj/traceobj.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/event_cells.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/path_move.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/task/battle/crew_arrival.h"
#include "game/rt560e/task/battle/pirate_arrival.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_scene.h"
#include "game/rt560e/task/battle/enemy_planning.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/floor_events.h"
#include "game/rt560e/task/battle/turn_change.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/battle/field/geo_blocks.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/battle/field/geo_spread.h"
#include "game/rt560e/task/battle/action_run.h"
#include "game/rt560e/task/battle/pirate_battle.h"
#include "game/rt560e/game/character/unit/pirate_crew_units.h"

stcTurnFlowWork g_TurnFlowWork = {};
int32_t g_TurnFlowState = 0;
// Read as x, y, z by gTurnFlowNextTeam when flag 3437 is off. It must be filled before then, or
// the cursor and camera glide to the map origin.
float g_TurnFlowSavedCursor[3] = {};

namespace {
int32_t NoFloorReinforcements() { return 0; }
void NoBuriedObjectsRaised() {}
const stcTurnFlowHooks kDefaultTurnFlowHooks = {NoFloorReinforcements, NoBuriedObjectsRaised};
const stcTurnFlowHooks* g_TurnFlowHooks = &kDefaultTurnFlowHooks;
}  // namespace

const stcTurnFlowHooks& gTurnFlowHooks() { return *g_TurnFlowHooks; }
// Null puts the defaults back. The pointer itself is kept, so the table must outlive its use here.
void gSetTurnFlowHooks(const stcTurnFlowHooks* hooks) {
    g_TurnFlowHooks = hooks != nullptr ? hooks : &kDefaultTurnFlowHooks;
}

namespace {

constexpr int32_t kTurnCounterLimit = 999;
constexpr int32_t kBannerSound = 71;
constexpr int32_t kCameraDistance = 1300;
constexpr int32_t kCameraFrames = 20;
constexpr int32_t kFlowCellSize = 12;

bool FlowFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
// Handlers that test this simply return while a popup is up, and try again on the next call.
bool FlowPopupShown() { return gBattleTaskHooks().mEffectPopupCount() > 0; }

void Banner(int32_t index) {
    gBattleTaskHooks().mEffectBanner(index, 0);
    gPlaySe(kBannerSound);
}

// A team without a record counts as having no units, which makes it the same as a wiped-out team
// for the callers.
int32_t LivingUnits(int32_t team) {
    const stcBattleTeam* record = gGetTeamRecord(g_BattleTeams, team);
    return record != nullptr ? record->mUnitCount : 0;
}
int32_t LivingFighters(int32_t team) {
    const stcBattleTeam* record = gGetTeamRecord(g_BattleTeams, team);
    return record != nullptr ? record->mFighterCount : 0;
}

bool IsDead(const clsCharacter& u) { return gGetCharacterLifeState(u.mRecord) == 2; }
bool IsFamily370or523(const clsCharacter& u) { return u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523(); }
bool IsObjectUnit(const clsCharacter& u) { return gUnitIsObject(u); }

int32_t FlowCellOf(float v) {
    int32_t c = static_cast<int32_t>(v) / kFlowCellSize;
    // The cast rounds toward zero, so -5 would share cell 0 with 5. The extra step puts -5 in cell
    // -1, while 17 stays in cell 1.
    if (v < 0.0f) --c;
    return c;
}

// The recount, refresh and magic of states 8 and 105.
void RefreshField() {
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, true);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
}

// ---------------------------------------------------------------- states

void StartComputerTurns(stcTurnFlowWork* work) {
    // Teams 1 to 3 start as not yet served, and ChooseTeam marks each one it takes. A 1 left from
    // the last round would cost that team its turn.
    work->mTeamDone[0] = 1;
    work->mTeamDone[1] = work->mTeamDone[2] = work->mTeamDone[3] = 0;
    gDrawActionQueueStrip(0, 0, 1);
    // The state stays here until the queue reports 1. The resets above repeat on each call, which
    // does no harm since no team has been chosen yet.
    if (gRunActionQueue(0) != 1) return;
    if (g_GeoBlockMode == 0) {
        // With no geo event waiting and block mode off, the geo state is skipped. Block mode goes
        // through it in any case.
        if (g_GeoEventCount < 1) {
            g_TurnFlowState = TURN_FLOW_GAUGE;
            return;
        }
        g_GeoEventPos = 0;
        g_GeoStepState = 0;
        gTurnBanner(0, -1);
    } else {
        g_GeoStepState = 0;
    }
    g_TurnFlowState = TURN_FLOW_GEO;
}

void GeoSteps() {
    if (g_GeoBlockMode == 0) {
        if (gGeoPanelChainStep() != 1) return;
    } else if (gGeoBlockClearStep() != 1) {
        return;
    }
    gBuildCellHeightGrid(false);
    g_TurnFlowState = TURN_FLOW_GAUGE;
    if (g_GeoBlockMode != 0) gRunStageExitEvent();
}

void GaugeAndBanner() {
    if (FlowPopupShown()) return;
    // Zero means the gauge is still running, and the panel is drawn again on each such call.
    // Everything below runs once, as the state then moves on.
    if (gBonusGaugeStep() == 0) {
        gBattleTaskHooks().mDrawGaugePanel(686, 107, 35);
        return;
    }
    // With the opposing side gone, a banner appears only under flag 3437 with the automatic turn
    // end off. Otherwise banner 2 is the usual one, and under flag 3437 banner 11 needs fighters
    // in team 2.
    if (gIsOpposingSideWipedOut()) {
        if (FlowFlag(3437) && gGetAutoEndTurn() == 0) Banner(11);
    } else if (!FlowFlag(3437)) {
        Banner(2);
    } else if (LivingFighters(2) > 0) {
        Banner(11);
    }
    gGeoBuildGroups();
    g_TurnFlowState = TURN_FLOW_PREPARE;
    // From here to the end of the computer turns the cursor is hidden and flag 3600 is up.
    // ChooseTeam sets mHudMode back to 0 once no team is left, and gTurnFlowNextTeam undoes the
    // cursor and the flag.
    g_BattleWork.mHudMode = 3;
    gSetCameraZoomBand(kCameraDistance, kCameraFrames);
    g_Cursor.mSetVisibleQuiet(0);
    gSetGameFlag(3600);
}

void PrepareBattleKindTeam() {
    const int32_t code = gGetBattleKindCode();
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mSide == code) u.mStartRoute();
    }
    // In a raid the player's turn ends by itself once the computer teams are
    // through, unless the player asked to play it (the second switch).
    if (gGetAutoEndTurn2() == 0) gSetAutoEndTurn(1);
    g_TurnFlowState = TURN_FLOW_EVENT_CELLS;
}

void EventCells() {
    if (gIsEventCellScriptRunning() != 0) return;
    gBuildReachCountGrids();
    // Finding a cell keeps this state, so the search repeats once any script is over, with grids
    // rebuilt from the board as it then stands. The flow leaves only when a search finds nothing.
    if (gFindActiveEventCell() == 0) g_TurnFlowState = TURN_FLOW_REINFORCE;
}

void ChooseTeam(stcTurnFlowWork* work) {
    if (gIsAnimeTableLoading()) return;
    work->mTeam = -1;
    for (int32_t t = 1; t <= 3; ++t) {
        // There is no break, so the highest number wins: with teams 1 and 3 both alive, 3 plays
        // first and 1 on the next pass.
        if (work->mTeamDone[t] == 0 && LivingUnits(t) > 0) work->mTeam = t;
    }
    if (work->mTeam >= 0) gClearTeamStandingGuard(work->mTeam);
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mSide == 0 || u.mRecord == nullptr || IsDead(u)) continue;
        // The pirate AI types head for a goal cell of the pirate battle; a
        // unit of type 27 holds its cell.
        if (FlowFlag(3437) && u.mAiType >= 22 && u.mAiType <= 24) {
            const int32_t side = gRecordPirateSideOf(*u.mRecord);
            // Type 22 asks for the goal of the opposite side (side 0 gives 1, any other gives 0),
            // types 23 and 24 for that of their own side. Without a goal the old target cell
            // stays.
            const int16_t* goal = gGetPirateGoalCell(u.mAiType == 22 ? (side == 0 ? 1 : 0) : side);
            if (goal != nullptr) {
                u.mAiTargetCell[0] = goal[0];
                u.mAiTargetCell[1] = goal[1];
            }
        }
        if (u.mAiType == 27) {
            u.mAiTargetCell[0] = u.mCellX;
            u.mAiTargetCell[1] = u.mCellZ;
        }
    }
    if (work->mTeam < 0) {
        g_BattleWork.mHudMode = 0;
        g_GeoEventPos = 0;
        g_GeoStepState = 0;
        g_TurnFlowState = TURN_FLOW_NO_TEAM;
        return;
    }
    // Marked before planning, so a team gets one pass per computer turn even if it ends up doing
    // nothing.
    work->mTeamDone[work->mTeam] = 1;
    gBuildAiTurnSummary(&g_AiWork);
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive()) u.mStartRoute();
    }
    // The work below is shared by the teams in turn, so the score, planned list, reserved cells
    // and unit plans of the previous team have to go before this one plans.
    work->mPlanScore = 0;
    work->mPlanResume = 0;
    for (int16_t& n : g_AiWork.mNearest) n = -1;
    gClearPlannedUnits(work);
    gClearReservedCells();
    gClearPlannedAreaCells();
    gClearUnitPlans();
    gResetAiWork(&g_AiWork);
    // Stored before the call, because the PLAN case does nothing but call gPlanEnemyMoves: the
    // planner has to move the state on, and a store after the call would undo that.
    g_TurnFlowState = TURN_FLOW_PLAN;
    gPlanEnemyMoves(work);
}

void CarryOutPlan(stcTurnFlowWork* work) {
    // Nonzero means the step is still busy. Afterwards the same team goes on planning, so only the
    // AI work is reset here; the planned list, unit plans and reserved cells are kept, unlike in
    // ChooseTeam.
    if (gPlanEnemyMovesStep(work) != 0) return;
    gResetAiWork(&g_AiWork);
    g_TurnFlowState = TURN_FLOW_PLAN;
    gPlanEnemyMoves(work);
}

// A skill whose element is not 4, 5 or 6 (healing, strengthening,
// weakening).
bool SkillIsPlain(int32_t id) {
    const uint16_t skill = static_cast<uint16_t>(id);
    // An id without a row is not plain, so it can't earn the extra attack.
    return g_MagicDat.mFindRow(skill) != nullptr && !g_MagicDat.mHasElement(skill, 4) &&
           !g_MagicDat.mHasElement(skill, 5) && !g_MagicDat.mHasElement(skill, 6);
}

// Step 4.2: the extra attack of passive 883.
int32_t ExtraAttack(const clsCharacter& u, const stcUnitPlan& plan) {
    // The result is 0 or 1 and is added to the repeat count. Weapon attacks, with skill id 0,
    // never get it.
    if (plan.mSkillId == 0 || u.mRecord == nullptr || u.mRecord->mGetPassiveSkillValue(883) == 0) return 0;
    if (!SkillIsPlain(plan.mSkillId)) return 0;
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(plan.mSkillId));
    for (int32_t type = 1; type <= 3; ++type) {
        if (!clsMagicDat::mRowHasType(row, type)) continue;
        for (int32_t k = 0; k < plan.mTargetCount; ++k) {
            const clsCharacter* t = gGetBattleUnit(plan.mTargets[k]);
            if (t != nullptr && t->mRecord != nullptr && t->mRecord->effectiveElementValue[type - 1] < 0) return 1;
        }
        // The first type the row has decides alone. A skill with types 1 and 3 is judged by
        // element value 0 of its targets, and one target below zero is enough.
        return 0;
    }
    return 0;
}

void BuildActionRecords(stcTurnFlowWork* work) {
    // Drops the records of the previous team; actionPos is rewound at the end, so the queue plays
    // from the first new record.
    g_BattleWork.actionCount = 0;
    for (int32_t n = 0; n < work->mPlannedCount; ++n) {
        const int32_t i = gGetPlannedUnit(work, n);
        clsCharacter* u = gGetBattleUnit(i);
        if (u == nullptr || !u->mIsActive() || u->mSide != work->mTeam || u->mCarriedBy >= 0) continue;
        u->mRefreshAreas(false);
        // Plans are indexed by battle unit, not by position in the planned list, hence i and not
        // n.
        stcUnitPlan& plan = g_UnitPlans[i];
        if (u->mIsGuarding() || plan.mAttackAfterMove == 0) continue;
        // Set before the target test, so a unit whose plan has no target is marked as well, though
        // it gets no record.
        u->mActionState = 1;
        if (plan.mTargetCount == 0) continue;
        // Each repeat becomes its own record with the same targets and facing: a repeat count of 2
        // plus the extra attack queues three.
        const int32_t repeats = u->mGetActionRepeatCount(plan.mSkillId) + ExtraAttack(*u, plan);
        // Quarter turns become degrees, with 3 written as -90 instead of 270; 0, 1 and 2 give 0,
        // 90 and 180.
        const int32_t facing = (plan.mFacing == 3 ? -1 : plan.mFacing) * 90;
        for (int32_t r = 0; r < repeats; ++r) {
            stcBattleAction* a = gNextActionSlot();
            // Without a slot this repeat is dropped, while the unit keeps its mark in
            // mActionState.
            if (a == nullptr) continue;
            a->mClear();
            a->mAddActor(i);
            for (int32_t k = 0; k < plan.mTargetCount; ++k) a->mAddTarget(k, plan.mTargets[k]);
            const stcMagicDatRow* row =
                plan.mSkillId != 0 ? g_MagicDat.mFindRow(static_cast<uint16_t>(plan.mSkillId)) : nullptr;
            if (plan.mSkillId == 0) {
                a->mSetWeaponSlot(0);
            } else {
                // Levels of 10 and up are no real level here: level 3 is passed as 3 and priced at
                // 3, but level 12 is passed as -1 and priced at level 1.
                a->mSetSkill(plan.mSkillId, plan.mLevel < 10 ? plan.mLevel : -1);
            }
            a->mFacing = static_cast<int16_t>(facing);
            // The aim is the middle of the cell in world units: cell 4 gives 4 * 12 + 6 = 54.
            a->mTargetX = static_cast<int16_t>(plan.mAimX * kFlowCellSize + 6);
            a->mTargetZ = static_cast<int16_t>(plan.mAimZ * kFlowCellSize + 6);
            if (row != nullptr) {
                const int32_t level = plan.mLevel < 10 ? plan.mLevel : 1;
                const uint16_t skill = static_cast<uint16_t>(plan.mSkillId);
                a->mSpCost = u->mRecord != nullptr ? u->mRecord->mCalcSkillSpCostAtLevel(level, skill, 1) : 0;
                // A skill below level 10 leaves the unit's facing alone at this point; only the
                // record carries it. Weapon attacks and levels from 10 up turn the unit at once.
                if (plan.mLevel >= 10) u->mTurnTo(facing);
            } else {
                u->mTurnTo(facing);
            }
            u->mCellX = static_cast<int16_t>(FlowCellOf(u->mPos[0]));
            u->mCellZ = static_cast<int16_t>(FlowCellOf(u->mPos[2]));
            gAppendActionSlot();
        }
    }
    RefreshField();
    g_TurnFlowState = TURN_FLOW_QUEUE;
    g_BattleWork.actionPos = 0;
}

void RunComputerQueue() {
    if (gRunActionQueue(1) != 1) return;
    g_TurnFlowState = TURN_FLOW_NEXT_TEAM;
}

void NoTeamLeft() {
    if (g_GeoBlockMode != 0) {
        if (gGeoBlockTurnEndStep() != 1) return;
        // The geo steps share these two counters, so they are zeroed after one sequence to let the
        // next begin at its start.
        g_GeoEventPos = 0;
        g_GeoStepState = 0;
    }
    g_TurnFlowState = TURN_FLOW_TURN_CHANGE;
}

void Passive802(clsCharacter& u) {
    const float h = gGetCellStandHeight(u.mCellX, u.mCellZ);
    gEffectSpawnMapEffect(0, 12, gGetHalvedHp(u.mRecord), u.mPos[0], h - 3.0f, u.mPos[2], 0.0f, 0.0f, 0.0f, 0, 0);
    gApplyFixedDamage(nullptr, &u, u.mGetHp(), 0, nullptr, -1);
    // Set, not added, so several units hit in the same turn still share one wait of 90, which
    // WaitFrames sits out.
    g_BattleWork.effectBusy = 90;
}

void TurnChange() {
    if (FlowPopupShown()) return;
    if (gRunTurnChange() == 0) return;
    bool hit = false;
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || IsFamily370or523(u) || IsObjectUnit(u) || u.mCarriedBy >= 0) {
            continue;
        }
        if (u.mRecord->mGetPassiveSkillValue(802, u.mGetMaxHp()) == 0) continue;
        Passive802(u);
        hit = true;
    }
    // The sounds play once, however many units were hit.
    if (hit) {
        gPlaySeRate(414, 30000);
        gPlaySeRate(414, 22050);
        gPlaySeRate(405, 30000);
    }
    g_TurnFlowState = TURN_FLOW_WAIT;
}

void WaitFrames() {
    // The battle's scene update counts the wait down.
    if (g_BattleWork.effectBusy > 0) return;
    g_GeoEventPos = 0;
    g_GeoStepState = 0;
    g_TurnFlowState = TURN_FLOW_COUNTDOWNS;
}

void GeoCountdowns() {
    // Block mode spreads its countdown over several calls. The loop below does the whole countdown
    // in one.
    if (g_GeoBlockMode != 0) {
        if (gGeoCountdownStep(0) != 1) return;
        g_TurnFlowState = TURN_FLOW_HAND_BACK;
        g_GeoEventPos = 0;
        g_GeoStepState = 0;
        return;
    }
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || IsDead(u)) continue;
        // A geo symbol keeps its countdown in mAiParam1 and its colour in
        // mGeoColour, as the block mode's countdown reads them.
        if (u.mRecord->classFamily != 481 || u.mAiParam1 <= 0 || !gIsObjectStack(&u)) continue;
        const int32_t colour = u.mGeoColour;
        // Colours 0 and 7 do not count down. A count already at zero was passed over above, so a
        // symbol can't break twice.
        if (colour == 0 || colour == 7) continue;
        --u.mAiParam1;
        // The pose joins colour and remaining count: colour 3 going from 4 to 3 shows pose 33.
        if (colour > 0) u.ChrAnmObj::mSetPose(u.mAiParam1 + colour * 10);
        if (u.mAiParam1 != 0) continue;
        // The symbol breaks: what stands on it comes down with it, it leaves
        // its stack and goes in ten frames, and its cell takes the break.
        gMoveTowerWithUnit(&u);
        u.mCarrying = -1;
        u.mCarriedBy = -1;
        u.mThreeWords[1] = 0;
        u.mRemoveTimer = 10;
        u.mRecord->hp = 0;
        gEffectOnUnitCell(u.mUnitIndex, -1);
    }
    // Markers and heights are rebuilt once after the loop, so they reflect all the symbols that
    // broke together.
    gSetCellMarkerAlpha(gIsMarkerOverlayOn() ? 80 : 0);
    gRebuildCellMarkers();
    gBuildCellHeightGrid(false);
    g_TurnFlowState = TURN_FLOW_HAND_BACK;
}

}  // namespace

// ---------------------------------------------------------------- helpers

int32_t gGetPlannedUnit(const stcTurnFlowWork* work, int32_t n) {
    // The bound is the current count, not the array size; outside it the answer is -1, the same
    // value that fills cleared slots.
    if (n < 0 || n >= work->mPlannedCount) return -1;
    return work->mPlannedUnits[n];
}
int32_t gGetPlannedCount(const stcTurnFlowWork* work) { return work->mPlannedCount; }
void gClearPlannedUnits(stcTurnFlowWork* work) {
    for (int16_t& u : work->mPlannedUnits) u = -1;
    work->mPlannedCount = 0;
}
void gClearTeamStandingGuard(int32_t team) {
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mSide == team) u.mClearStandingGuard();
    }
}
// The game work's side byte (0: the opposing side is team 1; 1: it is team
// 3) is the one the battle's end test reads (g_ShipFloor, end_tests.h).
bool gIsOpposingSideWipedOut() {
    return g_ShipFloor.mSideByte == 0 ? LivingUnits(1) <= 0 : LivingUnits(3) <= 0;
}

void gResetTurnFlow() { g_TurnFlowState = TURN_FLOW_START; }
void gBattlePhaseTurnFlow() { gBattleTurnFlow(&g_TurnFlowWork); }

// Eligible units walk at the same time, one step per call. Each is settled once on arrival, and
// the action records are built only after nobody is moving, so no attack starts while another unit
// still walks.
void gTurnFlowMoveUnits(stcTurnFlowWork* work) {
    if (FlowPopupShown()) return;
    const int32_t code = gGetBattleKindCode();
    int32_t moving = -1;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        // Units of the battle kind's side are passed over here; PrepareBattleKindTeam starts their
        // routes separately.
        if (!u.mIsActive() || u.mSide == 0 || IsDead(u) || u.mCarriedBy >= 0 || u.mSide == code) {
            continue;
        }
        // A unit can have finished its path and still have frames left in its last move, so both
        // must be over.
        if (gStepUnitAlongPath(i) == 0 || u.mMoveFramesLeft > 0) {
            moving = i;
            continue;
        }
        stcUnitPlan& plan = g_UnitPlans[i];
        // Units that have arrived come through here again while others walk. mArrived must be zero
        // again before the next team's walk, or its units would never be settled.
        if (plan.mArrived != 0) continue;
        plan.mArrived = 1;
        gSetUnitCellFromPosition(&u);
        if (u.mClassId == 4811) {
            // A moved stack: its place in the cell is counted again, and the
            // cells it left and reached stand as high as what is on them.
            u.mShowMarkers(false);
            u.mGeoStackPos = static_cast<uint8_t>(gCountUnitsInCell(u.mCellX, u.mCellZ, i));
            gCountStackedUnits(&u);
            for (const auto& [cx, cz] : {std::pair<int32_t, int32_t>{plan.mStartX, plan.mStartZ}, {u.mCellX, u.mCellZ}}) {
                const float h = gGetStandHeightOnUnits(static_cast<float>(cx * 12 + 6), static_cast<float>(cz * 12 + 6));
                // The height is cut to a whole number, so 13.7 is stored as 13.
                gSetCellStandHeight(cx, cz, static_cast<float>(static_cast<int32_t>(h)));
            }
        }
        u.mSetIdleMotion();
        // A unit that ends on its starting cell no longer counts as planned. It can still attack,
        // since BuildActionRecords goes by the planned list and mAttackAfterMove.
        if (u.mCellX == plan.mStartX && u.mCellZ == plan.mStartZ) plan.mPlanned = 0;
    }
    if (moving >= 0) {
        // The cursor follows the last unit still walking.
        const clsCharacter& u = g_BattleUnits[moving];
        gCallMoveTo(&g_Cursor, u.mPos[0], gGetStandHeight(u.mPos[0], u.mPos[2]), u.mPos[2], 10.0f);
        return;
    }
    // Every walk has ended: the units rest where they stand now, whether
    // they act or not.
    gRefreshAllUnits(0, true);
    gSettleUnitPositions();
    BuildActionRecords(work);
}

void gTurnFlowReinforcements() {
    // The spawn shows its own arrival window, once a call.
    if (!gIsOpposingSideWipedOut()) gTurnFlowHooks().mSpawnFloorReinforcements();
    g_TurnFlowState = TURN_FLOW_NEXT_TEAM;
}

// Ends the computer turns and returns control to the player, rather than picking another team;
// ChooseTeam does that.
void gTurnFlowNextTeam() {
    // The counter stops at 999 and does not wrap.
    if (g_GameWork.battleTurn < kTurnCounterLimit) ++g_GameWork.battleTurn;
    gPirateTurnEnd();
    RefreshField();
    // The field phase is the default and has to come first: the branches below may set a setup
    // phase, which this call would otherwise overwrite.
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    // Defeat is tested before victory, so if both sides fall in the same turn the player loses.
    if (gCheckPlayerDefeat() == 1) {
        // The defeat has its own phases.
    } else if (gIsOpposingSideWipedOut()) {
        gCheckModeBattleEnd();
    } else if (!FlowFlag(3437)) {
        const int32_t boarding = gPirateCountdown();
        const int32_t slot = g_FloorCrews.mPlaced;
        if (boarding > 0) {
            // The countdown's result is one-based, with 0 for no boarding: 1 means slot 0.
            g_CrewPlacement.mBoardingSlot = static_cast<uint8_t>(boarding - 1);
            g_BattleWork.introTimer = 0;
            gSetBattlePhase(BATTLE_PHASE_SETUP_10040);
        } else if (gTryPirateJoin(slot) != 0) {
            // The next crew's ship comes in now: side 0 by mode 0, side 1 by
            // mode 1 on the player's own floors (flag 3430), else mode 2.
            gPlaceJoinedShipPart(slot, slot == 0 ? 0 : (FlowFlag(3430) ? 1 : 2));
            g_BattleWork.introTimer = 0;
            gSetBattlePhase(BATTLE_PHASE_SETUP_UNITS);
        } else {
            Banner(1);
        }
    } else if (gGetAutoEndTurn() == 0 && !(gIsPirateBattle() && gIsTurnLimitPassed())) {
        // Under flag 3437 the banner is shown only when the player is to play this turn, and not
        // in a pirate battle whose turn limit has passed.
        Banner(11);
    }
    // Reached by every branch above, even after a defeat or a change of phase, so the cursor,
    // input mode and flag 3600 are always restored.
    g_Cursor.mSetVisibleQuiet(1);
    gSetDirectionInputMode(1);
    gClearGameFlag(3600);
    if (!FlowFlag(3437)) {
        // The cursor and the camera glide back to where the turn was ended.
        const float* at = g_TurnFlowSavedCursor;
        gCallMoveTo(&g_Cursor, at[0], at[1], at[2], 10.0f);
        g_GameCamera.mSetTarget(at[0], at[1], at[2], 10.0f);
    }
    // Zero means no zoom was saved, and the present one stays.
    if (g_BattleWork.mSavedZoomBand != 0) gSetCameraZoomBand(g_BattleWork.mSavedZoomBand, 10);
}

void gBattleTurnFlow(stcTurnFlowWork* work) {
    // Button 9 in a raid takes the next player turn out of the automatic end.
    if (gIsPirateHudOn() && g_TurnFlowState != TURN_FLOW_QUEUE && gIsKeyTriggered(9, 0, true)) {
        if (!gIsPirateBattle()) gPlaySe(1);
        gSetAutoEndTurn(0);
        // Both switches are needed: with only the first cleared, PrepareBattleKindTeam would turn
        // the automatic end on again.
        gSetAutoEndTurn2(1);
    }
    if (gIsPirateHudOn()) {
        if (g_TurnFlowState != TURN_FLOW_QUEUE) {
            gDrawSidePanel(0);
        } else if (LivingFighters(2) <= 0 || LivingFighters(1) <= 0 || gGetOption(13) != 0) {
            gDrawSidePanel(1);
        }
    }
    // One handler runs per call, so a new state takes effect on the next one. The exception is
    // planning, which ChooseTeam and CarryOutPlan start directly.
    switch (g_TurnFlowState) {
    case TURN_FLOW_START: StartComputerTurns(work); break;
    case TURN_FLOW_GEO: GeoSteps(); break;
    case TURN_FLOW_GAUGE: GaugeAndBanner(); break;
    case TURN_FLOW_PREPARE: PrepareBattleKindTeam(); break;
    case TURN_FLOW_EVENT_CELLS: EventCells(); break;
    case TURN_FLOW_REINFORCE: gTurnFlowReinforcements(); break;
    case TURN_FLOW_NEXT_TEAM: ChooseTeam(work); break;
    case TURN_FLOW_PLAN: gPlanEnemyMoves(work); break;
    case TURN_FLOW_CARRY_OUT: CarryOutPlan(work); break;
    case TURN_FLOW_MOVE: gTurnFlowMoveUnits(work); break;
    case TURN_FLOW_QUEUE: RunComputerQueue(); break;
    case TURN_FLOW_NO_TEAM: NoTeamLeft(); break;
    case TURN_FLOW_TURN_CHANGE: TurnChange(); break;
    case TURN_FLOW_WAIT: WaitFrames(); break;
    case TURN_FLOW_COUNTDOWNS: GeoCountdowns(); break;
    case TURN_FLOW_HAND_BACK: gTurnFlowNextTeam(); break;
    default: break;
    }
}
