/*
 * Runs the queued battle actions step by step, as a state machine kept in each record's
 * mQueueState. gBattlePhaseActions calls gRunActionQueue, which takes the record at actionPos
 * through its start checks, guard and held scripts, execution, after-effects and linked scripts,
 * and then moves actionPos on. Position, chain counter and previous targets live in g_BattleWork;
 * resume indexes, the spread list and the chain total live in g_ActionQueue, so a step can stop
 * for a running script and go on at a later call. When actionPos reaches actionCount, Finish
 * empties the queue and the battle phase changes.
 */
#include "game/rt560e/task/battle/action_run.h"

#include <cstdlib>

#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/event_cells.h"
#include "game/rt560e/game/character/unit/relation_events.h"
#include "game/rt560e/game/character/unit/unit_facing.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/battle/field/skill_targets.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_overlay.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/action_execute.h"
#include "game/rt560e/task/battle/after_effects.h"
#include "game/rt560e/task/battle/battle_scene.h"
#include "game/rt560e/task/battle/exec_standins.h"

stcActionQueueStatics g_ActionQueue = {};

namespace {

void NoNoticeRow(const char*, int32_t) {}
void NoActionBanner(const char*) {}
const stcActionQueueHooks kDefaultQueueHooks = {NoNoticeRow, NoActionBanner};
// Points at the do-nothing table from the start, so gActionQueueHooks has something to return
// before any other hooks are set.
const stcActionQueueHooks* g_QueueHooks = &kDefaultQueueHooks;

constexpr uint32_t kFinishScript = 12000003;
constexpr uint32_t kGuardScript = 300;
constexpr uint32_t kLinkScript = 301;
constexpr uint32_t kHeldScript = 500;
constexpr uint32_t kHeldEndScript = 501;
constexpr int32_t kCellSize = 12;

// Height windows by range index 0 to 11: lowest and highest difference.
constexpr int16_t kWindowLow[12] = {-12, -12, -24, -36, -48, -60, -72, -84, -96, -108, -120, 0};
constexpr int16_t kWindowHigh[12] = {12, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 0};
// Up to index 10 a bow may aim 12 units higher than kWindowHigh allows; the lower limit is shared.
constexpr int16_t kBowWindowHigh[12] = {24, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 0};

stcBattleWork& W() { return g_BattleWork; }
bool IsSetPiece(int32_t skill) { return skill == 10903 || skill == 10904; }

// Turns a map coordinate into a cell index. The cast cuts toward zero, so negative values need one
// more step down: 30.0 gives 2, while -5.0 gives 0 and then -1.
int32_t CellOf(float v) {
    int32_t c = static_cast<int32_t>(v) / kCellSize;
    if (v < 0.0f) --c;
    return c;
}

bool MessagePending() {
    // Without a window-count hook nothing counts as open, so the queue does not wait.
    const stcBattleNoticeHooks& hooks = gBattleNoticeHooks();
    return hooks.mOpenWindowCount != nullptr && hooks.mOpenWindowCount() > 0;
}

// ---------------------------------------------------------------- the script overlay

void ShowOverlayObjects(bool shown) {
    for (ChrAnmObj* o : g_ScriptOverlay.mObjects) {
        if (o != nullptr) o->mSetVisibleQuiet(shown ? 1 : 0);
    }
}

// ---------------------------------------------------------------- finishing

void Finish() {
    stcBattleWork& w = W();
    // State 1 is what gRunTeamAttack leaves behind; a flash in any other state is left as it is.
    if (w.mHudFlashState == 1) {
        w.mHudFlashState = 2;
        w.mHudFlashTimer = 20;
    }
    // Both go to 0 together: position equal to count is what gRunActionQueue takes as an empty
    // queue.
    w.actionCount = 0;
    w.actionPos = 0;
    gStartScript(kFinishScript, nullptr);
    gClearGameFlag(3599);
    if (gCheckGameFlag(3400) != 0 && g_ScriptOverlay.mMode > 0) {
        g_ScriptOverlay.mMode = 0;
        ShowOverlayObjects(true);
    }
    gSetCellMarkerAlpha(gIsMarkerOverlayOn() ? 80 : 0);
    gRebuildCellMarkers();
    // UpdateChain closes a chain only when a later action breaks it, so the last chain of the
    // queue has to be closed here.
    gAdvanceRelationsOnChainEnd();
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        if (g_BattleUnits[i].mIsActive()) gUnitRecordActionBytes(i).mRepeatCounter = 0;
    }
}

// ---------------------------------------------------------------- held and linked units

void FaceFromTo(stcBattleAction& a, int32_t x1, int32_t z1, int32_t x2, int32_t z2) { a.mSetFacing(x1, z1, x2, z2); }

// Script 500 (end false) or 501 (end true) for the next target from the
// resume index that still has its held cell; true when one started.
bool StartNextHeldScript(stcBattleAction& action, bool end) {
    // The start and end passes keep separate resume indexes. Each call starts at most one script
    // and stores the index after its target; the caller waits for the script and calls again. If
    // target 1 got a script, the next call goes on at target 2.
    int16_t& resume = end ? g_ActionQueue.mHeldEndResume : g_ActionQueue.mHeldResume;
    for (int32_t i = resume; i < action.mTargetCount; ++i) {
        clsCharacter* t = gGetBattleUnit(action.mTargets[i]);
        if (t == nullptr || t->mHasHeldCell == 0) continue;
        if (end && gIsUnitDefeated(*t)) continue;
        stcBattleAction& sub = g_BattleSubActions[0];
        sub.mClear();
        sub.mAddActor(t->mUnitIndex);
        const int16_t* cell = end ? t->mPrevCell : t->mHeldCell;
        FaceFromTo(sub, t->mCellX, t->mCellZ, cell[0], cell[1]);
        // Aims at the middle of the cell: cell 3 gives 3 * 12 + 6 = 42.
        sub.mTargetX = static_cast<int16_t>(cell[0] * kCellSize + 6);
        sub.mTargetZ = static_cast<int16_t>(cell[1] * kCellSize + 6);
        if (end) t->mClearHeldCell();
        // A negative answer means that no script started, so there is nothing to wait for and the
        // next target is tried.
        if (gStartScript(end ? kHeldEndScript : kHeldScript, &sub) < 0) continue;
        resume = static_cast<int16_t>(i + 1);
        return true;
    }
    // No target is left. The index goes back to 0 so that the next action begins with its first
    // target.
    resume = 0;
    return false;
}

void RunLinkedScripts(stcBattleAction& action) {
    // Plays script 301 for one target at a time and moves the queue on when all are done. While a
    // script runs, the call does nothing; mLinkResume remembers where the search goes on.
    if (script.mIsScriptRunning(kLinkScript)) return;
    for (int32_t i = g_ActionQueue.mLinkResume; i < action.mTargetCount; ++i) {
        if (action.mDefeated[i] != 0) continue;
        clsCharacter* t = gGetBattleUnit(action.mTargets[i]);
        if (t == nullptr || t->mCounterTarget < 0) continue;
        const clsCharacter* linked = gGetBattleUnit(t->mCounterTarget);
        // The link holds only while the target still stands on the cell noted with it. If it has
        // been moved since, the link is dropped below without a script.
        const bool onCell = t->mCounterCell[0] == t->mCellX && t->mCounterCell[1] == t->mCellZ;
        if (linked != nullptr && onCell && !gIsUnitHeld(*t)) {
            stcBattleAction& sub = g_BattleSubActions[0];
            sub.mClear();
            sub.mAddActor(t->mUnitIndex);
            sub.mAddTarget(0, linked->mUnitIndex);
            FaceFromTo(sub, t->mCellX, t->mCellZ, linked->mCellX, linked->mCellZ);
            gStartScript(kLinkScript, &sub);
            // Cleared as soon as the script has been asked for, so the same link is not played
            // twice.
            t->mClearCounterTarget();
            g_ActionQueue.mLinkResume = static_cast<int16_t>(i + 1);
            return;
        }
        t->mClearCounterTarget();
    }
    // Moving the position only here keeps this record the current one while its linked scripts
    // run.
    ++W().actionPos;
    g_ActionQueue.mLinkResume = 0;
}

// ---------------------------------------------------------------- start

bool SkillUsableNow(const clsCharacter& actor, const stcBattleAction& action, const stcMagicDatRow* row) {
    // A queued skill is checked when its turn comes, since earlier actions of the queue may have
    // moved the actor or changed its SP. Command words 4 and 5 hold the cell it must stand on.
    const stcCharaRecord* r = actor.mRecord;
    if (r == nullptr || row == nullptr) return false;
    if (CellOf(actor.mPos[0]) != actor.mCommandWords[4] || CellOf(actor.mPos[2]) != actor.mCommandWords[5]) return false;
    if (r->sp < action.mSpCost) return false;
    // Skills 911 and 915 work in spite of a skill seal.
    if (action.mSkillId != 911 && action.mSkillId != 915 && gRecordActionBytes(*r).mSkillSeal != 0) return false;
    const int32_t kind = row->mBytes[kMagicDatWeaponKind];
    // Kind 0 asks for no particular weapon.
    return kind == 0 || r->mHasEquippedItemKind(kind);
}

// The pending link plan replaces the current one (the last two words only
// for a plain attack).
void TakePendingPlan(clsCharacter& actor, bool all) {
    // Words 0 to 5 hold the current plan and words 6 to 11 the pending one. A skill takes over all
    // six words, a plain attack just 10 and 11 into 4 and 5. A non-zero word 6 marks a plan as
    // pending, so it is zeroed afterwards to keep the plan from being taken twice.
    if (actor.mSide != gGetBattleKindCode() || !actor.mCanUseLinkAction() || actor.mCommandWords[6] == 0) return;
    for (int32_t k = all ? 0 : 4; k < 6; ++k) actor.mCommandWords[k] = actor.mCommandWords[6 + k];
    actor.mCommandWords[6] = 0;
}

void SkipRecord() {
    // Passes over the record and takes back the step that UpdateChain may have added. At counter 0
    // the previous targets are forgotten too, so the next action cannot form a chain with them.
    // Unlike gGiveUpAction, this hands nothing back to the actor.
    stcBattleWork& w = W();
    ++w.actionPos;
    if (w.mChainCounter > 0) --w.mChainCounter;
    if (w.mChainCounter == 0) w.mPrevTargetCount = 0;
}

void UpdateChain(stcBattleAction& action) {
    // An action extends the chain when it shares at least one target with the action before it. If
    // that one aimed at units 5 and 7 and this one aims at 7 and 9, common is 1 and the counter
    // goes up by one; with no shared unit it falls to 0. The set pieces 10903 and 10904 break the
    // chain in any case.
    stcBattleWork& w = W();
    int32_t common = 0;
    for (int32_t i = 0; i < action.mTargetCount; ++i) {
        for (int32_t k = 0; k < w.mPrevTargetCount && k < 96; ++k) {
            if (w.mPrevTargets[k] == action.mTargets[i]) {
                ++common;
                break;
            }
        }
    }
    if (IsSetPiece(action.mSkillId) || common == 0) {
        gAdvanceRelationsOnChainEnd();
        action.mAddChainActors();
        w.mNoBonusChain = 0;
        w.mChainCounter = 0;
        gResetChainDisplayTotal();
    } else {
        ++w.mChainCounter;
        action.mAddChainActors();
    }
    gAdvanceRelationOnComboAttack(&action, w.mChainCounter);
    // At most 96 targets are kept, so further targets of a larger action are not compared next
    // time.
    w.mPrevTargetCount = action.mTargetCount < 96 ? action.mTargetCount : 96;
    for (int32_t i = 0; i < w.mPrevTargetCount; ++i) w.mPrevTargets[i] = action.mTargets[i];
}

// 1 asks the caller to stop (no chain panel this frame).
int32_t Start(stcBattleAction& action) {
    // Runs in state 0, possibly many times for one record: it returns early while a window is open
    // or the actor is busy, and state 1 sends the record back here after the guard's script. Each
    // way out leaves state 0 for another try, moves actionPos on, or sets the next state.
    stcBattleWork& w = W();
    // The flags are cleared for the first record alone, so later records still see what earlier
    // ones of the same queue have set.
    if (w.actionPos == 0) {
        for (int32_t f = 3900; f <= 3999; ++f) gClearGameFlag(f);
    }
    if (MessagePending()) return 0;
    if (gCheckGameFlag(3400) != 0) {
        g_ScriptOverlay.mMode = 1;
        ShowOverlayObjects(false);
    }
    action.mSnapUnitCells();
    w.mActionStartWord = 0;
    clsCharacter* actor = gGetBattleUnit(action.mGetActor(0));
    // This wait has to stay above UpdateChain, which changes the chain counter at each call. A
    // defeated actor is not waited for, because the checks below cancel its action.
    if (actor != nullptr && !gIsUnitDefeated(*actor) && gUnitActionFields(actor->mUnitIndex).mBusy > 0) return 0;
    gBuildCellHeightGrid(true);
    UpdateChain(action);

    // These actors are passed over without getting their action back. The failures further down go
    // through gGiveUpAction, which can hand it back.
    if (actor == nullptr || gCheckPlayerDefeat() == 1 || action.mSkipAction != 0 || gIsObjectBattleUnit(*actor) ||
        gIsClass5000Unit(*actor) || gUnitRecordActionBytes(actor->mUnitIndex).mCannotAct > 0 || gIsUnitHeld(*actor)) {
        SkipRecord();
        return 0;
    }
    gBuildReachCountGrids();
    gSettleUnitPositions();
    action.mChainCount = static_cast<int16_t>(w.mChainCounter);

    // One target that is neither defeated nor held is enough to go on, but a single missing or
    // fallen entry in mActors cancels the whole action.
    int32_t targets = 0, fallenActors = 0;
    for (int32_t i = 0; i < action.mTargetCount; ++i) {
        const clsCharacter* t = gGetBattleUnit(action.mTargets[i]);
        if (t != nullptr && !gIsUnitDefeated(*t) && !gIsUnitHeld(*t)) ++targets;
    }
    for (int32_t i = 0; i < action.mActorCount; ++i) {
        const clsCharacter* a = gGetBattleUnit(action.mActors[i]);
        if (a == nullptr || gIsUnitDefeated(*a)) ++fallenActors;
    }
    if (targets == 0 || fallenActors > 0) {
        gGiveUpAction(&action);
        return 1;
    }

    // A plain attack may settle on another unit in the same cell, while a skill gathers its
    // targets anew from the command words.
    if (action.mSkillId == 0) {
        if (!gRetargetPlainAttack(&action)) {
            gGiveUpAction(&action);
            return 0;
        }
        TakePendingPlan(*actor, false);
    } else {
        const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(action.mSkillId));
        if (!SkillUsableNow(*actor, action, row) ||
            gGatherSkillTargets(&action, actor->mUnitIndex, action.mSkillId, actor->mCommandWords[0],
                                actor->mCommandWords[1], actor->mCommandWords[2], actor->mCommandWords[3],
                                &g_HexMap) != 0) {
            gGiveUpAction(&action);
            return 0;
        }
        actor->mActionState = 2;
        if (actor->mMoveState == 1) actor->mMoveState = 2;
        // The pending plan has to come last: words 0 to 3 were just used for gathering and words 4
        // and 5 for the position check, and this call overwrites them.
        TakePendingPlan(*actor, true);
    }

    if (clsCharacter* first = gGetBattleUnit(action.mGetTarget(0))) {
        first->mTurnToAttacker(*actor);
        gEvalHeightAndFacing(&action, *actor, *first, 0);
    }
    w.mLastChainCount = w.mChainCounter;
    // A counter has a depth other than 0 and does not count as one of the actor's actions.
    if (action.mCounterDepth == 0) actor->mAddActionCount(1);
    // A guard steps in before anything else is played. The result 1 leaves out the chain panel for
    // this frame.
    if (gStartGuardScript(&action)) {
        action.mQueueState = 1;
        return 1;
    }
    g_ActionQueue.mHeldResume = 0;
    if (StartNextHeldScript(action, false)) {
        action.mQueueState = 7;
        return 0;
    }
    if (action.mSkillId != 0 && gSkillEndsMovement(action.mSkillId)) {
        for (int32_t i = 0; i < action.mTargetCount; ++i) {
            clsCharacter* t = gGetBattleUnit(action.mTargets[i]);
            if (t != nullptr && t->mIsActive() && t->mMoveState != 0) t->mMoveState = 2;
        }
    }
    // gApplyExtraDamage later deals out whatever the list holds, so shares of an earlier action
    // must be gone before this one executes. State 7 clears the list for the same reason on its
    // way to state 2.
    gClearSpreadList();
    action.mQueueState = 2;
    return 0;
}

// ---------------------------------------------------------------- chain panel

void DrawNumberAt(int32_t y, int64_t value) {
    // The position moves right by 41 per digit: one digit draws at 495, three digits at 577.
    const int32_t x = 454 + 41 * gCountDigits(value);
    gDrawBattleNumberScaled(x, y, 6, g_UiColorBase, value, 6, 130);
}

void DrawChainPanel(const stcBattleAction& action) {
    const stcBattleWork& w = W();
    const int32_t layer = gGetDrawLayer();
    gSetDrawLayer(10 * 16 + 7);  // layer 10, sub-layer 7
    constexpr uint32_t kColour = 0x80808080u;
    // Layer 10 of the interface, over the map and the units.
    constexpr int32_t kPanelLayer = 10;
    // The rows stack upward: the total sits at 468, the chain count at 419, and the join row takes
    // 419 or, when the chain count is shown, 370.
    int32_t next = 419;
    if (w.mChainCounter > 0) {
        gDrawUiPart(15, 48, 419, 6, 166, 52, 10302, kColour, kPanelLayer, 0);
        DrawNumberAt(419, w.mChainCounter);
        next = 370;
    }
    gDrawUiPart(15, 48, 468, 6, 166, 52, 10301, kColour, kPanelLayer, 0);
    gDrawUiPart(15, 214, 468, 6, 208, 52, 10303, kColour, kPanelLayer, 0);
    stcChainDisplayTotal& t = g_ActionQueue.mChainTotal;
    // The count-up advances here, one tick per drawn panel, so it stands still in frames without
    // the panel.
    if (t.mFramesLeft > 0) --t.mFramesLeft;
    const int32_t total = t.mFramesTotal > 0 ? t.mFramesTotal : 1;
    // Moves evenly from start to target. From 0 to 300 in 30 frames with 10 left, this is (10 * 0
    // + 20 * 300) / 30 = 200.
    const int64_t shown = (t.mFramesLeft * t.mStart + (total - t.mFramesLeft) * t.mTarget) / total;
    DrawNumberAt(468, shown);
    // mJoinCount leaves the leader out, hence the 1 added for the number shown.
    if (action.mJoinCount > 0) {
        gDrawUiPart(15, 48, next, 6, 218, 52, 10300, kColour, kPanelLayer, 0);
        DrawNumberAt(next, action.mJoinCount + 1);
    }
    gRestoreDrawLayer(layer);
}

}  // namespace

// ---------------------------------------------------------------- hooks

const stcActionQueueHooks& gActionQueueHooks() { return *g_QueueHooks; }
void gSetActionQueueHooks(const stcActionQueueHooks* hooks) {
    // Null puts the do-nothing table back, so the pointer itself stays valid.
    g_QueueHooks = hooks != nullptr ? hooks : &kDefaultQueueHooks;
}

// ---------------------------------------------------------------- shared unit tests

void gSettleUnitPositions() {
    // Makes the present place of each active unit its rest position. gGiveUpAction compares the
    // two to tell whether a carried unit is away from its place.
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        for (int32_t k = 0; k < 3; ++k) u.mRestPos[k] = u.mPos[k];
        // A timed turn still running normalises its facing as it steps.
        if (u.mTurnLeft == 0) u.mSetFacing(u.mFacing);
    }
}

bool gIsUnitDefeated(const clsCharacter& unit) { return gGetUnitLifeState(&unit) == 2; }
// Unit 0 can be a carrier too, so only a negative index means that the unit is not held.
bool gIsUnitHeld(const clsCharacter& unit) { return unit.mCarriedBy >= 0; }
// A unit without a record counts as an object, which keeps it from acting in Start.
bool gIsObjectBattleUnit(const clsCharacter& unit) { return unit.mRecord == nullptr || gIsObjectUnit(unit.mRecord); }
bool gIsClass5000Unit(const clsCharacter& unit) { return unit.mRecord != nullptr && unit.mRecord->mIsClass5000Group(); }
bool gIsFamily370or523(const clsCharacter& unit) {
    return unit.mRecord != nullptr && unit.mRecord->mIsClassFamily370or523();
}
int32_t gUnitPassive(const clsCharacter& unit, int32_t id) {
    return unit.mRecord != nullptr ? unit.mRecord->mGetPassiveSkillValue(id) : 0;
}
int32_t gUnitWeaponKind(const clsCharacter& unit) { return unit.mRecord != nullptr ? unit.mRecord->attackType : 0; }
int32_t gUnitSideByte(const clsCharacter& unit) { return unit.mRecord != nullptr ? unit.mRecord->origin : unit.mSide; }

// ---------------------------------------------------------------- spread list and chain total

void gClearSpreadList() {
    stcSpreadList& s = g_ActionQueue.mSpread;
    for (int32_t i = 0; i < kSpreadListCapacity; ++i) {
        s.mUnits[i] = -1;
        s.mAmounts[i] = 0;
    }
    s.mCount = 0;
}

void gAddSpreadShare(int32_t unit, int64_t amount) {
    // A unit that already has an entry gets the amount added to it: 30 and then 20 for unit 4 give
    // one entry of 50. Indexes outside the unit table are ignored.
    if (unit < 0 || unit >= kBattleUnitCount) return;
    stcSpreadList& s = g_ActionQueue.mSpread;
    for (int32_t i = 0; i < s.mCount; ++i) {
        if (s.mUnits[i] == unit) {
            s.mAmounts[i] += amount;
            return;
        }
    }
    // One entry per unit and room for every unit: a new unit always fits.
    s.mUnits[s.mCount] = unit;
    s.mAmounts[s.mCount] = amount;
    ++s.mCount;
}

void gSetChainDisplayTotal(int64_t start, int64_t target, int32_t frames) {
    stcChainDisplayTotal& t = g_ActionQueue.mChainTotal;
    t.mStart = start;
    t.mTarget = target;
    t.mFramesLeft = frames;
    // At least 1, because the panel divides by it. With 0 frames nothing is left to count and the
    // target shows at once.
    t.mFramesTotal = frames > 0 ? frames : 1;
}
void gResetChainDisplayTotal() { g_ActionQueue.mChainTotal = {0, 0, 0, 1}; }

bool gHeightWindowAllows(int32_t rangeIndex, bool bow, int32_t difference) {
    // A re-targeted attack from afar (an empty footprint answers distance
    // 144) or a long base range uses the last window.
    int32_t i = rangeIndex < 0 ? 0 : rangeIndex;
    // Index 3 lets a difference of -36 to 36 pass, or up to 48 for a bow. Anything above 10 ends
    // at index 11, whose window is 0 to 0, so only equal height passes.
    if (i > 11) i = 11;
    const int32_t high = bow ? kBowWindowHigh[i] : kWindowHigh[i];
    return difference >= kWindowLow[i] && difference <= high;
}

// ---------------------------------------------------------------- the queue

stcBattleAction* gGetCurrentActionRecord() { return W().actionPos != 0 ? &g_BattleActions[0] : nullptr; }

void gGiveUpAction(stcBattleAction* action) {
    // Moves the queue on, takes one step off the chain and then hands the action back to the actor
    // where that is allowed. For a null or assist record the work ends after the queue part.
    stcBattleWork& w = W();
    ++w.actionPos;
    if (w.mChainCounter > 0) {
        --w.mChainCounter;
        if (w.mChainCounter == 0) w.mPrevTargetCount = 0;
    }
    if (action == nullptr || action->mIsAssist != 0) return;
    clsCharacter* actor = gGetBattleUnit(action->mGetActor(0));
    if (actor == nullptr) return;
    // While the carried unit is moving or away from its rest position, the action is not handed
    // back. Skill 956 goes on without this test.
    if (actor->mCarrying >= 0 && action->mSkillId != 956) {
        const clsCharacter* top = gGetBattleUnit(actor->mCarrying);
        if (top != nullptr) {
            const bool moving = top->mPos[0] != top->mRestPos[0] || top->mPos[1] != top->mRestPos[1] ||
                                top->mPos[2] != top->mRestPos[2] || top->mMovingFlag != 0;
            if (moving) return;
        }
    }
    // State 1 alone is undone; an actor that Start has put in state 2 keeps its action spent.
    if (actor->mActionState == 1) {
        actor->mActionState = 0;
        actor->mSubActionCount(1);
    }
}

int32_t gChooseAfterStep(stcBattleAction* action) {
    // Picks the next state in a fixed order: terrain effect (4), end scripts of held units (8),
    // event cells (9), linked scripts (6). States 5, 8 and 9 ask again when they are finished, so
    // several of these can follow one another.
    if (action->mAfterEffectDone == 0) {
        g_ActionQueue.mAfterEffectRequest = 1;
        return 4;
    }
    if (StartNextHeldScript(*action, true)) return 8;
    if (gFindActiveEventCell() != 0) return 9;
    return 6;
}

bool gRetargetPlainAttack(stcBattleAction* action) {
    // Read before the list is emptied, as it decides below whether the original target is kept.
    // When the answer is false, the action is left without targets.
    const int32_t first = action->mGetTarget(0);
    action->mResetTargets();
    const clsCharacter* attacker = gGetBattleUnit(action->mGetActor(0));
    if (attacker == nullptr) return false;
    const int32_t cx = action->mTargetX / kCellSize, cz = action->mTargetZ / kCellSize;
    const bool bow = gUnitWeaponKind(*attacker) == 4 || gUnitWeaponKind(*attacker) == 5;
    const float own = gGetStandHeightExcept(attacker->mPos[0], attacker->mPos[2], attacker->mUnitIndex);
    int16_t candidates[kBattleUnitCount];
    int32_t n = 0;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || gIsUnitDefeated(u) || gIsUnitHeld(u) || gIsFamily370or523(u)) continue;
        if (!u.mOccupiesCell(cx, cz)) continue;
        const float h = u.mDisplayKind == 2 && !gIsClass5000Unit(u)
                            ? gGetStandHeightWithUnits(u.mPos[0], u.mPos[2], i, 0)
                            : gGetStandHeightExcept(u.mPos[0], u.mPos[2], i);
        const int32_t cells = std::abs(u.mCellX - attacker->mCellX) + std::abs(u.mCellZ - attacker->mCellZ);
        const int32_t d = gUnitDistance(u, *attacker);
        const int32_t index = d > cells ? d : cells;
        if (!gHeightWindowAllows(index, bow, static_cast<int32_t>(h - own))) continue;
        // The original target wins at once if it is still in the cell and within the height
        // window. Other units are collected in case it is not.
        if (i == first) {
            action->mAddTarget(0, i);
            return true;
        }
        candidates[n++] = static_cast<int16_t>(i);
    }
    if (n == 0) return false;
    // Shell sort by vertical position, smallest first; equal positions keep
    // their unit order within a gap pass.
    int32_t gap = 1;
    // For 15 candidates, 15 / 3 is 5, so the gap grows from 4 to 13 and the passes use 13, 4 and
    // 1. Up to 5 candidates get a single pass with gap 1.
    if (n / 3 > 1) {
        gap = 4;
        while (gap < n / 3) gap = 3 * gap + 1;
    }
    for (; gap > 0; gap /= 3) {
        for (int32_t i = gap; i < n; ++i) {
            for (int32_t j = i; j >= gap && g_BattleUnits[candidates[j - gap]].mPos[1] > g_BattleUnits[candidates[j]].mPos[1];
                 j -= gap) {
                const int16_t t = candidates[j];
                candidates[j] = candidates[j - gap];
                candidates[j - gap] = t;
            }
        }
    }
    action->mAddTarget(0, candidates[0]);
    return true;
}

bool gStartGuardScript(stcBattleAction* action) {
    // Looks for the first unit able to step in for a target, links the two and plays script 300;
    // at most one guard is found per call. Skills with element 4 or 5, which
    // gApplyTargetAfterEffects treats as support, draw no guard.
    if (action->mSkillId != 0) {
        const uint16_t id = static_cast<uint16_t>(action->mSkillId);
        if (g_MagicDat.mHasElement(id, 4) || g_MagicDat.mHasElement(id, 5)) return false;
    }
    for (int32_t i = 0; i < action->mTargetCount; ++i) {
        clsCharacter* target = gGetBattleUnit(action->mTargets[i]);
        if (target == nullptr) continue;
        for (int32_t g = 0; g < kBattleUnitCount; ++g) {
            clsCharacter& guard = g_BattleUnits[g];
            // A unit that is itself a target of this action cannot guard another one.
            if (!guard.mIsActive() || action->mHasTarget(g) || !guard.mCanCounter()) continue;
            if (!gIsPlacedToGuard(guard, *target)) continue;
            target->mBecomeCounterTargetOf(&guard);
            if (guard.mRecord != nullptr && target->mRecord != nullptr && guard.mRecord->origin == 0 &&
                target->mRecord->origin == 0)
                gAdvanceRelationsOnStepIn(guard.mRecord, target->mRecord);
            stcBattleAction& a = g_GuardAction;
            a.mClear();
            a.mAddActor(g);
            const clsCharacter* linked = gGetBattleUnit(guard.mCounterTarget);
            if (linked != nullptr) {
                a.mAddTarget(0, linked->mUnitIndex);
                a.mSetFacing(guard.mCellX, guard.mCellZ, linked->mCellX, linked->mCellZ);
            }
            gStartScript(kGuardScript, &a);
            return true;
        }
    }
    return false;
}

void gRefreshActionHighlights(const stcBattleAction* action) {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive()) continue;
        // Flags are rebuilt from nothing: the old tint is taken off first, then held units that
        // are not actors are flagged. A null action therefore only clears.
        if (u.mFlashFlag != 0) u.mSetColour(128, 128, 128, 128, 0);
        u.mFlashFlag = 0;
        if (action != nullptr && !action->mHasActor(i) && gIsUnitHeld(u)) u.mFlashFlag = 1;
    }
}

int32_t gRunActionQueue(int32_t side) {
    // Does one step of the current record and returns 1 only when the queue has run out. Flag 3599
    // is set at each call and cleared by Finish, so it stays on while the queue runs.
    stcBattleWork& w = W();
    gSetGameFlag(3599);
    if (gCheckGameFlag(3400) != 0 && g_ScriptOverlay.mMode > 0) ShowOverlayObjects(false);
    if (gIsCameraRotating()) return 0;
    // Keeps the position inside the record table before it is used as an index below.
    if (w.actionCount > kBattleActionQueueCapacity) w.actionCount = kBattleActionQueueCapacity;
    if (w.actionPos < 0) w.actionPos = 0;
    if (w.actionPos >= w.actionCount) {
        Finish();
        return 1;
    }
    stcBattleAction& action = g_BattleActions[w.actionPos];
    int32_t stop = 0;
    switch (action.mQueueState) {
    case 0: stop = Start(action); break;
    case 1:
        if (!script.mIsScriptRunning(kGuardScript)) action.mQueueState = 0;
        break;
    case 2:
        // A result of 0 sends the record back through Start.
        if (gExecuteAction(side, &action) == 0) action.mQueueState = 0;
        break;
    case 3: gAfterAction(&action); break;
    case 4:
        gAfterEffectTerrain(&action);
        // gChooseAfterStep sets the request. If gAfterEffectTerrain has cleared it, the ground was
        // changed, and the record stays in state 4 until the second pass sets state 5.
        if (g_ActionQueue.mAfterEffectRequest != 0) {
            g_ActionQueue.mAfterEffectRequest = 0;
            action.mQueueState = static_cast<int8_t>(gChooseAfterStep(&action));
            if (action.mQueueState == 6) RunLinkedScripts(action);
        }
        break;
    case 5: {
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            // A unit still moving up or down holds the queue; the return also leaves out the chain
            // panel for this frame.
            if (g_BattleUnits[i].mIsActive() && g_BattleUnits[i].mVel[1] != 0.0f) return 0;
        }
        action.mQueueState = static_cast<int8_t>(gChooseAfterStep(&action));
        gBuildCellHeightGrid(false);
        break;
    }
    case 6: RunLinkedScripts(action); break;
    case 7:
        if (script.mIsScriptRunning(kHeldScript)) break;
        if (!StartNextHeldScript(action, false)) {
            gClearSpreadList();
            action.mQueueState = 2;
        }
        break;
    case 8:
        if (script.mIsScriptRunning(kHeldEndScript)) break;
        if (!StartNextHeldScript(action, true)) action.mQueueState = static_cast<int8_t>(gChooseAfterStep(&action));
        break;
    case 9:
        if (gIsEventCellScriptRunning() != 0) break;
        gBuildReachCountGrids();
        action.mQueueState = static_cast<int8_t>(gChooseAfterStep(&action));
        break;
    case 30: gRunTowerAttack(side, &action); break;
    case 31: gRunTeamAttack(side, &action); break;
    default: break;
    }
    if (stop == 0 && !IsSetPiece(action.mSkillId)) DrawChainPanel(action);
    return 0;
}

void gBattlePhaseActions(int32_t side) {
    if (gRunActionQueue(side) == 1) gSetBattlePhase(BATTLE_PHASE_FIELD);
}
