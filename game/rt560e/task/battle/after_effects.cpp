/*
 * Works out joint attacks and what follows an executed action. gRunTowerAttack and gRunTeamAttack
 * compute the results of leader and members against one target, whose record is saved first and
 * put back afterwards, start the scripts and set state 3. There gAfterAction waits for the script
 * and for open windows, then applies the effects on leader, targets, other units and positions in
 * a fixed order and awards points. gAfterEffectTerrain handles sunken ground in state 4, in two
 * passes. The steps share g_SavedTarget here, and the timer, request and spread list in
 * g_ActionQueue.
 */
#include "game/rt560e/task/battle/after_effects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_helpers.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_small_ops.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/battle/field/geo_standins.h"
#include "game/rt560e/game/battle/field/skill_targets.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/sink_terrain.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_facing.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/action_execute.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/action_run.h"
#include "game/rt560e/task/battle/command_services.h"
#include "game/rt560e/task/battle/exec_standins.h"
#include "game/rt560e/task/battle/level_up_display.h"
#include "game/rt560e/task/battle/unit_merge.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"

namespace {

stcBattleWork& W() { return g_BattleWork; }
bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }

bool MessagePending() {
    const stcBattleNoticeHooks& hooks = gBattleNoticeHooks();
    return hooks.mOpenWindowCount != nullptr && hooks.mOpenWindowCount() > 0;
}

bool HasElement(int32_t skill, int32_t element) {
    // Skill 0 is the plain attack and has no element.
    return skill != 0 && g_MagicDat.mHasElement(static_cast<uint16_t>(skill), element);
}

// ---------------------------------------------------------------- member results

// The target's record is kept aside while the members' results are applied
// one after the other, then written back: the real damage is left to the
// members' scripts.
struct stcSavedTarget {
    clsCharacter* mUnit;
    stcCharaRecord mRecord;
    bool mSaved;
};
// There is one slot, so a saved target has to be restored before the next one is saved.
stcSavedTarget g_SavedTarget = {};

void SaveTarget(clsCharacter* target) {
    g_SavedTarget.mUnit = target;
    // Without a record there is nothing to keep, and RestoreTarget then does nothing.
    g_SavedTarget.mSaved = target != nullptr && target->mRecord != nullptr;
    if (g_SavedTarget.mSaved) g_SavedTarget.mRecord = *target->mRecord;
}
void RestoreTarget() {
    if (!g_SavedTarget.mSaved) return;
    clsCharacter* t = g_SavedTarget.mUnit;
    if (t->mRecord != nullptr) {
        *t->mRecord = g_SavedTarget.mRecord;
        // The side byte is taken from the unit after the copy, so record and unit agree again.
        t->mRecord->origin = t->mSide;
    }
    g_SavedTarget.mSaved = false;
}

// The member's result: computed against the weakened target, shares
// taken, and applied at once so that later attackers see it.
void ComputeAndApply(stcBattleAction& rec, clsCharacter& attacker, clsCharacter& target, bool leader) {
    target.mTurnToAttacker(attacker);
    gEvalHeightAndFacing(&rec, attacker, target, 0);
    rec.mCalcAttackResult(&attacker, &target, false);
    if (leader) {
        gTakeSpreadShares(target, rec.mResult[0]);
    } else {
        // A member hands over a copy, so the call cannot change the member's own mResult[0]; the
        // leader passes the result itself.
        int64_t copy = rec.mResult[0];
        gTakeSpreadShares(target, copy);
    }
    // The flag is on just for this application and is cleared right after it. The callers
    // therefore note its value at the start and set it again at the end if it was on.
    gSetGameFlag(4095);
    gApplyActionToTarget(&attacker, &target, &rec, 0, 0, false);
    gClearGameFlag(4095);
}

void PrepareMember(stcBattleAction& m, const clsCharacter& before) {
    // The record takes the facing of the unit handled before it: the leader's for the first
    // member, then that of each member for the next.
    m.mFacingClass[0] = 0;
    m.mFacing = before.mFacing;
    m.mChainCount = static_cast<int16_t>(W().mChainCounter);
    m.mTeamMember = 1;
}

// Starts the script; a number that does not exist leaves the record
// played (its script done).
bool StartOrPlayed(uint32_t number, stcBattleAction* rec) {
    if (gStartScript(number, rec) >= 0) return true;
    return false;
}
void MarkPlayed(stcBattleAction* rec, uint32_t number) {
    // gAfterAction waits until mScriptDone is 1. With no script to set it, the record would stay
    // in state 3 and hold up the queue.
    std::fprintf(stderr, "battle: no script %u; the action counts as played\n", number);
    rec->mScriptDone = 1;
}

bool TimerRunning() {
    // The frame in which the timer reaches 0 still counts as running. While gIsGameRunning gives
    // 0, the timer stands still.
    int32_t& timer = g_ActionQueue.mTeamTimer;
    if (timer <= 0) return false;
    timer -= gIsGameRunning();
    return true;
}

// ---------------------------------------------------------------- after the action

// The pending level-up mark of a unit is the level-ups the action
// application counted on it this battle; the announcement clears it.
void AnnounceLevelUps(const stcBattleAction& a) {
    // Counts the announcements made so far; gShowLevelUpDisplay turns the number into a row, so
    // several level-ups do not cover each other.
    int32_t number = 0;
    auto announce = [&](int32_t unitIndex) {
        clsCharacter* u = gGetBattleUnit(unitIndex);
        if (u == nullptr || u->mRecord == nullptr || u->mUnitIndex < 0 || u->mUnitIndex >= kBattleUnitCount) return;
        int16_t& mark = g_UnitDefeatInfo[u->mUnitIndex].levelUps;
        if (mark == 0 || gIsUnitDefeated(*u)) return;
        // Cleared before the class is looked up, so a unit whose class has no row loses its mark
        // without an announcement. A defeated unit has already returned above and keeps its mark.
        mark = 0;
        if (gFindClassRow(u->mRecord->classId) == nullptr) return;
        gPlayVoiceKind10(u->mGetModelNumber(), u->mRecord->variant, 128, -1);
        gShowLevelUpDisplay(*u, ++number);
        u->mSetHpGauge(u->mRecord->hp, 0);
    };
    announce(a.mGetActor(0));
    for (int32_t k = 0; k < a.mJoinCount && k < kBattleSubActionCount; ++k) announce(g_BattleSubActions[k].mGetActor(0));
    // One sound serves for all announcements of the action.
    if (number > 0) gPlaySe(23);
}

void LoseWeapon(clsCharacter& t) {
    // The caller must have checked mRecord. The weapon slot is emptied first so that the
    // recalculation no longer counts it, and the gauge is set last, from the HP that comes out.
    stcCharaRecord& r = *t.mRecord;
    r.equip[0].mClear();
    gReleaseWeaponLinksEx(&t, true);
    t.mLinkCount = 0;
    r.linkActive = 0;
    gRecalcCharacter(&r, 1, 0);
    t.mSetHpGauge(r.hp, 0);
}

void LoseItem(clsCharacter& t) {
    stcCharaRecord& r = *t.mRecord;
    // A character linked to a partner has items in slots 1 and 2 only; slot 0 is the weapon and is
    // not touched here.
    const int32_t slots = r.mIsLinkedToPartner() ? 2 : 3;
    bool any = false;
    for (int32_t k = 1; k <= slots; ++k) any = any || r.equip[k].itemId != 0;
    // With all slots empty, the search below would not end.
    if (!any) return;
    // Starts at a random slot and goes round to the next filled one. With 3 slots and a start at
    // an empty slot 3, 3 % 3 + 1 leads on to slot 1.
    int32_t k = 1 + gRand(slots);
    while (r.equip[k].itemId == 0) k = k % slots + 1;
    const stcBattleNoticeHooks& notices = gBattleNoticeHooks();
    // The popup gets a pointer into the slot, so it has to come before the slot is cleared.
    if (notices.mItemPopup != nullptr) notices.mItemPopup(&r.equip[k], gGetText(110982), -1, 246, 120, 0, -1, 0);
    r.equip[k].mClear();
}

// Sets the target and the units stacked on it down on their cells.
void SetDownStack(clsCharacter& t) {
    // Worked out once from the bottom unit, before the walk, and then used for the objects stacked
    // on it.
    const bool liftMark = !gIsObjectBattleUnit(t) && t.mActionState == 1 &&
                          gUnitActionFields(t.mUnitIndex).mSecondActFlag == 1;
    clsCharacter* u = &t;
    // The walk follows mCarrying upward. The count limit ends it even if the links formed a ring.
    for (int32_t guard = 0; u != nullptr && guard < kBattleUnitCount; ++guard) {
        const float h = gGetStandHeightExcept(u->mPos[0], u->mPos[2], u->mUnitIndex);
        u->mDisplayBytes[0] = u->mDisplayBytes[1] = 0;
        // This part is for the units on top; the caller has already dealt with the target's own
        // move state.
        if (u != &t) {
            if (u->mMoveState == 1) u->mMoveState = 2;
            stcUnitActionFields& f = gUnitActionFields(u->mUnitIndex);
            if (f.mLockFlag == 1) f.mLockFlag = 0;
            if (liftMark && gIsObjectBattleUnit(*u)) f.mStackMark = 1;
        }
        (void)h;
        u = u->mCarrying >= 0 ? gGetBattleUnit(u->mCarrying) : nullptr;
    }
}

bool TargetsIncludeTeam(const stcBattleAction& a, int32_t team) {
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        const clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        if (t != nullptr && t->mSide == team) return true;
    }
    return false;
}

void AddExtra(int64_t* linked, int32_t unit, int64_t amount) {
    if (unit >= 0 && unit < kBattleUnitCount) linked[unit] += amount;
}

bool ExtraEligible(const clsCharacter& u) {
    if (!u.mIsActive() || gIsUnitDefeated(u) || gIsUnitHeld(u) || gIsFamily370or523(u)) return false;
    // Objects of kind 48 take no shared or splash damage; gApplyExtraDamage brings them down by
    // group instead.
    return !(u.mRecord != nullptr && u.mObjectKind == 48);
}

// Applies an amount to a unit without attacker, with its number popping
// up (healing style for a negative amount unless forced to damage).
void ApplyLoose(clsCharacter& u, int64_t amount, bool damageStyle) {
    stcBattleAction rec;
    rec.mClear();
    rec.mAddTarget(0, u.mUnitIndex);
    rec.mSetResult(0, amount);
    const float at[4] = {u.mPos[0], u.mPos[1], u.mPos[2], 1.0f};
    gPopDamageNumber(damageStyle || amount >= 0 ? 0 : 1, amount, at, 0, &u);
    gApplyActionToTarget(nullptr, &u, &rec, 0, 0, false);
    // Points need flag 3434 and a unit that is defeated once the amount has been applied.
    if (gIsUnitDefeated(u) && Flag(3434)) gAddModePoints(u.mGetModePoints());
}

bool IsKind48Collapse(const clsCharacter& t) {
    return t.mObjectKind == 48 && gIsUnitDefeated(t) && t.mStackWords[0] == 0;
}

bool GeoExempt(const stcCharaRecord* r) {
    // True means that rising ground leaves the character unhurt. Characters that are not objects
    // are open to it, family 481 excepted. Objects are exempt except for the classes listed; 5295
    // lies between the two ranges and so stays exempt.
    if (r == nullptr) return true;
    if (r->classFamily == 481) return true;
    if (!gIsObjectChara(r)) return false;
    const int32_t c = r->classId;
    return !(c == 5211 || c == 5215 || (c >= 5290 && c <= 5294) || (c >= 5296 && c <= 5299));
}

}  // namespace

// ---------------------------------------------------------------- flags

void gClearTeamFlags(const stcBattleAction* action) {
    for (int32_t f = 3601; f <= 3605; ++f) gClearGameFlag(f);
    gClearGameFlag(3610);
    gClearGameFlag(3621);
    // The loop below includes its upper end: two joined members clear 3611, 3612 and 3613, and a
    // null action clears just 3611.
    const int32_t join = action != nullptr ? action->mJoinCount : 0;
    for (int32_t f = 3611; f <= 3611 + join; ++f) gClearGameFlag(f);
}

int64_t gTerrainRiseDamage(int32_t drop, int64_t max, int64_t current) {
    // Takes a fifth of the maximum per step, but leaves the last point. Drop 2 with a maximum of
    // 100 gives 40; with 30 left that becomes 29, and with 1 left it is 0.
    const int64_t damage = drop * max / 5;
    if (damage >= current) return current > 1 ? current - 1 : 0;
    return damage;
}

int32_t gChooseTeamVariant(int32_t members) {
    // Flag 3900 comes before everything else. One or two joined members have 3 variants to choose
    // from, three have 4, and other counts have none. A held button replaces the random pick if
    // its variant exists, and the flags from 4001 on replace the button; if several are set, the
    // last one counts.
    if (Flag(3900)) return 2;
    const int32_t k = members >= 1 && members <= 2 ? 3 : members == 3 ? 4 : 0;
    int32_t v = gRand(k);
    if (gIsButtonHeldRaw(3, 0) && k > 0) v = 0;
    if (gIsButtonHeldRaw(1, 0) && k > 1) v = 1;
    if (gIsButtonHeldRaw(0, 0) && k > 2) v = 2;
    if (gIsButtonHeldRaw(2, 0) && k > 3) v = 3;
    for (int32_t j = 0; j < k; ++j) {
        if (Flag(4001 + j)) v = j;
    }
    return v;
}

// ---------------------------------------------------------------- states 30 and 31

void gRunTowerAttack(int32_t side, stcBattleAction* action) {
    if (TimerRunning()) return;
    stcBattleAction& a = *action;
    clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    clsCharacter* target = gGetBattleUnit(a.mGetTarget(0));
    const bool flag4095 = Flag(4095);
    if (leader == nullptr || target == nullptr) {
        // Nothing can be played, so the record is marked as done and state 3 takes it on from
        // there.
        MarkPlayed(&a, 0);
        a.mQueueState = 3;
        return;
    }
    g_TowerInputs.mComboCount = leader->mComboCount;
    g_TowerInputs.mBoostCount = static_cast<uint8_t>(leader->mBoostCount);
    SaveTarget(target);
    ComputeAndApply(a, *leader, *target, true);

    const int32_t skill = a.mSkillId;
    // The animation can be skipped only with flag 2212, which is set for a plain attack, for 10905
    // and for skills already registered. Another skill plays in full and is registered below, so
    // it can be skipped the next time.
    if (skill == 0 || skill == 10905 || gIsMagicRegistered(skill)) gSetGameFlag(2212);
    else gClearGameFlag(2212);
    const bool skip = gIsAnimSkipActive(side) && Flag(2212);
    uint32_t base = 13050000;
    if (skill == 951) base = 13051000;
    else if (skill == 952) base = 13052000;
    else if (skill == 953) base = 13053000;
    else if (skill == 956) base = 13056000;
    // Leader and members use consecutive numbers, 100000 higher when the animation is skipped.
    // Skill 951 gives 13051001 for the leader and 13051002 for the first member, or 13151001 and
    // 13151002.
    const uint32_t leaderScript = base + (skip ? 100001u : 1u);
    if (!StartOrPlayed(leaderScript, &a)) MarkPlayed(&a, leaderScript);
    if (!skip) gRegisterMagicInEncyclopedia(skill);

    const clsCharacter* before = leader;
    for (int32_t i = 0; i < a.mJoinCount && i < kBattleSubActionCount; ++i) {
        stcBattleAction& m = g_BattleSubActions[i];
        clsCharacter* u = gGetBattleUnit(m.mGetActor(0));
        // The script number follows i, so a missing unit leaves its number unused and the other
        // members keep theirs.
        if (u == nullptr) continue;
        PrepareMember(m, *before);
        m.mSkillId = a.mSkillId;
        ComputeAndApply(m, *u, *target, false);
        const uint32_t number = base + (skip ? 100002u : 2u) + static_cast<uint32_t>(i);
        if (!StartOrPlayed(number, &m)) MarkPlayed(&m, number);
        before = u;
    }
    // Stays allowed until gAfterAction turns it off again.
    gSetFrameSkipAllowed(1);
    // Comes after the last member, because each member's result is computed against what the
    // attackers before it have left of the target.
    RestoreTarget();
    if (flag4095) gSetGameFlag(4095);
    a.mQueueState = 3;
}

void gRunTeamAttack(int32_t side, stcBattleAction* action) {
    (void)side;
    if (TimerRunning()) return;
    // A base script has to end before any result is computed. Its number is then cleared, so the
    // wait takes place once.
    if (g_ActionQueue.mTeamBaseScript != 0) {
        if (script.mIsScriptRunning(static_cast<uint32_t>(g_ActionQueue.mTeamBaseScript))) return;
        g_ActionQueue.mTeamBaseScript = 0;
    }
    stcBattleAction& a = *action;
    stcBattleWork& w = W();
    clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    clsCharacter* target = gGetBattleUnit(a.mGetTarget(0));
    const bool flag4095 = Flag(4095);
    if (leader == nullptr || target == nullptr || leader->mRecord == nullptr) {
        MarkPlayed(&a, 0);
        a.mQueueState = 3;
        return;
    }
    a.mAdvanceRelationsOnJointAttack();
    SaveTarget(target);
    ComputeAndApply(a, *leader, *target, true);
    // The count includes the leader, and it is kept for side 0 only.
    if (leader->mSide == 0 && a.mJoinCount + 1 > gBattleFlowCounters().mLargestTeamAttack)
        gBattleFlowCounters().mLargestTeamAttack = a.mJoinCount + 1;

    // Gives the hundreds of the script number: 800 for a kind-1 character, otherwise 100 times the
    // weapon kind. Kind 0 counts as 1, so an unarmed unit uses 100.
    auto motionOf = [](const clsCharacter& u) {
        if (gIsKind1Chara(u.mRecord)) return 800;
        const int32_t kind = gUnitWeaponKind(u);
        return 100 * (kind == 0 ? 1 : kind);
    };
    const int32_t motion = motionOf(*leader);
    // Members of class family 370 are built at the leader's level first, since the results further
    // down are computed from their records.
    for (int32_t i = 0; i < a.mJoinCount && i < kBattleSubActionCount; ++i) {
        clsCharacter* u = gGetBattleUnit(g_BattleSubActions[i].mGetActor(0));
        if (u != nullptr && u->mRecord != nullptr && u->mRecord->classFamily == 370)
            gCreateCharaFromClass(u->mRecord, u->mRecord->classId, leader->mRecord->level, u->mSide);
    }
    int32_t v = gChooseTeamVariant(a.mJoinCount);
    uint32_t offset = 0;
    // Flag 3622 forces variant 1 and script numbers 100000 higher. It is cleared below, so it
    // holds for one attack.
    if (Flag(3622)) {
        offset = 100000;
        v = 1;
        gClearGameFlag(3900);
    }
    gClearGameFlag(3622);
    const uint32_t variant = 1000u * static_cast<uint32_t>(v + 10 * a.mJoinCount);
    // With three joined members, variant 2, a leader of weapon kind 3 and no offset, this is
    // 13010001 + 300 + 1000 * (2 + 30) = 13042301.
    const uint32_t leaderScript = 13010001u + offset + static_cast<uint32_t>(motion) + variant;
    const clsCharacter* before = leader;
    // The leader's script decides for the team. If its number exists, each member tries its own
    // number and falls back alone; if not, leader and members all use the plain numbers, so their
    // scripts belong together.
    if (StartOrPlayed(leaderScript, &a)) {
        for (int32_t i = 0; i < a.mJoinCount && i < kBattleSubActionCount; ++i) {
            stcBattleAction& m = g_BattleSubActions[i];
            clsCharacter* u = gGetBattleUnit(m.mGetActor(0));
            if (u == nullptr) continue;
            PrepareMember(m, *before);
            ComputeAndApply(m, *u, *target, false);
            u->mSetColour(128, 128, 128, 128, 0);
            const uint32_t number = 13010002u + offset + static_cast<uint32_t>(motionOf(*u)) + variant + i;
            bool started = StartOrPlayed(number, &m);
            if (!started && gIsKind1Chara(u->mRecord))
                started = StartOrPlayed(13010802u + offset + variant + i, &m);
            // The plain number leaves out motion and variant but keeps the member count: with
            // three joined and no offset, the first member gets 13040102.
            const uint32_t plain = 13010102u + offset + 10000u * static_cast<uint32_t>(a.mJoinCount) + i;
            if (!started && !StartOrPlayed(plain, &m)) MarkPlayed(&m, plain);
            before = u;
        }
    } else {
        const uint32_t plainLeader = 13010101u + offset + 10000u * static_cast<uint32_t>(a.mJoinCount);
        if (!StartOrPlayed(plainLeader, &a)) MarkPlayed(&a, plainLeader);
        leader->mSetColour(128, 128, 128, 128, 0);
        for (int32_t i = 0; i < a.mJoinCount && i < kBattleSubActionCount; ++i) {
            stcBattleAction& m = g_BattleSubActions[i];
            clsCharacter* u = gGetBattleUnit(m.mGetActor(0));
            if (u == nullptr) continue;
            PrepareMember(m, *before);
            ComputeAndApply(m, *u, *target, false);
            const uint32_t plain = 13010102u + offset + 10000u * static_cast<uint32_t>(a.mJoinCount) + i;
            if (!StartOrPlayed(plain, &m)) MarkPlayed(&m, plain);
            before = u;
        }
    }
    gSetFrameSkipAllowed(1);
    // Starts from state 0 only, so a second team attack in the same queue leaves a running flash
    // alone. Finish moves the flash on when the queue ends.
    if (w.mHudFlashState == 0) {
        w.mHudFlashState = 1;
        w.mHudFlashTimer = 20;
        gRefreshActionHighlights(&a);
    }
    RestoreTarget();
    if (flag4095) gSetGameFlag(4095);
    a.mQueueState = 3;
}

// ---------------------------------------------------------------- state 3

void gUpdateLeaderAfterAction(stcBattleAction* action) {
    stcBattleAction& a = *action;
    clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    if (leader == nullptr) return;
    const bool plain = a.mSkillId == 0;
    // False while either flag is set; the two passives below that give back a move then have no
    // effect.
    const bool free = !Flag(3610) && !Flag(3601);
    const clsCharacter* first = gGetBattleUnit(a.mGetTarget(0));
    stcUnitActionFields& f = gUnitActionFields(leader->mUnitIndex);
    // Passive 645: a plain attack that misses its first target gives the leader its move back.
    if (plain && a.mIsMissed(0) && free && !gIsUnitHeld(*leader) && gUnitPassive(*leader, 645) > 0) leader->mMoveState = 0;
    // Passive 834: when a plain attack defeats its first target, the leader may move and act
    // again. mReMoveUsed keeps this from happening a second time while it is set.
    if (plain && first != nullptr && a.mDefeated[0] != 0 && first->mSide != gGetBattleKindCode() && free &&
        gUnitPassive(*leader, 834) > 0 && f.mReMoveUsed == 0 && !gIsUnitHeld(*leader)) {
        leader->mMoveState = 0;
        leader->mActionState = 0;
        f.mReMoveUsed = 1;
        // The move and action counts so far go to the survival score.
        gSurvivalAddScore(leader->mMoveCount);
        gSurvivalAddScore(leader->mActionCount);
        // The counts may start over only after both have been scored. The present place then
        // becomes the rest position and home facing for the new move.
        leader->mMoveCount = leader->mActionCount = 0;
        for (int32_t k = 0; k < 3; ++k) leader->mRestPos[k] = leader->mPos[k];
        leader->mHomeFacing = leader->mFacing;
    }
    if (gUnitPassive(*leader, 836) > 0) {
        for (int32_t i = 0; i < a.mTargetCount; ++i) {
            clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
            // Passive 836 turns only those targets that survived and stand within distance 1 of
            // the leader.
            if (t == nullptr || gIsUnitDefeated(*t) || !gUnitsWithinDistance(*t, *leader, 1)) continue;
            t->mTurnTo(gGetFacingAngle(static_cast<int32_t>(leader->mPos[0]), static_cast<int32_t>(leader->mPos[2]),
                                       static_cast<int32_t>(t->mPos[0]), static_cast<int32_t>(t->mPos[2])));
        }
    }
    if (leader->mRecord != nullptr) gRecordActionBytes(*leader->mRecord).mAfterAction = 0;
    // The counter stops at 255.
    if (leader->mComboCount < 255) ++leader->mComboCount;
    if (!plain) {
        if (leader->mSide == 0) gCountSkillUse();
        if (gUnitPassive(*leader, 616) > 0) {
            // With element 6 each target counts as a hit. For other skills the result must be
            // above 0, so neither misses nor healing count.
            const bool every = HasElement(a.mSkillId, 6);
            for (int32_t i = 0; i < a.mTargetCount; ++i) {
                if (every || a.mResult[i] > 0) gCountHit(leader->mSide);
            }
        }
    } else if (leader->mSide == 0) {
        gCountAttack();
    }
    if (Flag(3610)) f.mTowerDone = 1;
}

void gApplyTargetAfterEffects(stcBattleAction* action) {
    stcBattleAction& a = *action;
    const clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    if (leader == nullptr) return;
    const bool plain = a.mSkillId == 0;
    // For a leader outside side 0, the targets get just the event hook and the miss message, and
    // damage to side 0 is counted. Loss of weapon or item and the setting down of stacks happen
    // only when side 0 attacks.
    if (leader->mSide != 0) {
        for (int32_t i = 0; i < a.mTargetCount; ++i) {
            clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
            if (t == nullptr || gIsUnitDefeated(*t)) continue;
            if (Flag(3430)) gRunEventCellHook(*t);
            if (a.mIsMissed(i)) gPlayEvadeReaction(*t);
            if (t->mSide == 0) gAddDamageTaken(a.mResult[i]);
        }
        return;
    }
    const bool support = HasElement(a.mSkillId, 4) || HasElement(a.mSkillId, 5);
    uint64_t sum = 0;
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        sum += static_cast<uint64_t>(a.mResult[i]);
        clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        if (t == nullptr || t->mRecord == nullptr || gIsUnitDefeated(*t)) continue;
        if (Flag(3430)) gRunEventCellHook(*t);
        if (plain) {
            // The number is drawn first here and in the two tests below, so a draw takes place
            // whatever the target's side; swapping the conditions would shift the random numbers
            // that follow. A passive value of 30 succeeds on draws 0 to 29.
            if (gRand(100) < gUnitPassive(*leader, 686) && t->mSide != 0) LoseWeapon(*t);
        } else {
            if (gRand(100) < a.mDisarmChance && t->mSide != 0 && t->mLinkCount > 0) {
                gReleaseWeaponLinksEx(t, true);
                t->mLinkCount = 0;
            }
            if (gRand(100) < a.mItemLossChance) LoseItem(*t);
        }
        // Support skills leave the movement and the stacks of their targets alone.
        if (plain || !support) {
            if (t->mMoveState == 1) t->mMoveState = 2;
            SetDownStack(*t);
        }
    }
    // A single target of side 0 keeps the whole sum out of the statistics.
    if (!TargetsIncludeTeam(a, 0)) gAddStatValue(sum);
}

void gApplyExtraDamage(stcBattleAction* action) {
    stcBattleAction& a = *action;
    clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    if (leader == nullptr) return;
    static int64_t linked[kBattleUnitCount];
    static int64_t splash[kBattleUnitCount];
    // The arrays are static and keep the amounts of the last action, so they must be emptied at
    // each call.
    std::memset(linked, 0, sizeof linked);
    std::memset(splash, 0, sizeof splash);
    const bool collapseRule = Flag(3435);
    // Damage spreads in two ways: by the leader's passive 648 on a plain attack, or by area effect
    // 39 at the target. Both are gathered per unit first and applied together further down.
    const bool spreads648 = a.mSkillId == 0 && gUnitPassive(*leader, 648) > 0;
    int32_t group = -1;
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        const clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        if (t == nullptr) continue;
        const int64_t d = a.mResult[i];
        const bool collapsing = collapseRule && IsKind48Collapse(*t);
        if (spreads648 || t->mGetAreaEffect(39) > 0) {
            if (!(spreads648 && collapsing)) {
                int16_t sharers[kBattleUnitCount];
                int32_t n = 0;
                for (int32_t k = 0; k < kBattleUnitCount; ++k) {
                    const clsCharacter& u = g_BattleUnits[k];
                    if (k == t->mUnitIndex || !ExtraEligible(u) || u.mSide != t->mSide) continue;
                    if (u.mSharesAreaWithEffect(*t, 39)) sharers[n++] = static_cast<int16_t>(k);
                }
                // Shares are cut to whole numbers: 100 among three units gives 33 each and the
                // rest is dropped. With no sharers the loop does not run, so nothing is divided by
                // 0.
                for (int32_t k = 0; k < n; ++k) AddExtra(linked, sharers[k], d / n);
                if (spreads648) {
                    for (int32_t k = 0; k < kBattleUnitCount; ++k) {
                        const clsCharacter& u = g_BattleUnits[k];
                        if (k == t->mUnitIndex || k == leader->mUnitIndex || !ExtraEligible(u)) continue;
                        // Passive 648 also gives a tenth of the damage to units in the same cell
                        // and the four cells next to it, whatever their side. The leader and the
                        // target itself are left out above.
                        if (std::abs(u.mCellX - t->mCellX) + std::abs(u.mCellZ - t->mCellZ) <= 1) AddExtra(splash, k, d / 10);
                    }
                }
            }
        }
        if (collapsing) {
            for (int32_t k = 0; k < kBattleUnitCount; ++k) {
                const clsCharacter& u = g_BattleUnits[k];
                if (!u.mIsActive() || gIsUnitDefeated(u) || gIsUnitHeld(u) || u.mObjectKind != 48 || gIsFamily370or523(u))
                    continue;
                // The unit standing exactly on top of the collapsed one names the group that comes
                // down with it. If nothing stands there, group stays -1 and the next block is
                // passed over.
                if (u.mCellX == t->mCellX && u.mCellZ == t->mCellZ &&
                    static_cast<int32_t>(u.mPos[1] - t->mPos[1]) == t->mTowerHeight)
                    group = gUnitActionFields(k).mGroupWord;
            }
        }
    }
    if (group >= 0) {
        for (int32_t k = 0; k < kBattleUnitCount; ++k) {
            clsCharacter& u = g_BattleUnits[k];
            if (!u.mIsActive() || gIsUnitDefeated(u) || gIsUnitHeld(u) || u.mObjectKind != 48 || gIsFamily370or523(u))
                continue;
            if (gUnitActionFields(k).mGroupWord != group || u.mRecord == nullptr) continue;
            // The rest of the group falls by having its HP set to 0 directly, without an attack
            // result.
            u.mRecord->hp = 0;
            u.mMotionTimer = 15;
            ++gBattleFlowCounters().mCollapseCount;
        }
    }
    for (int32_t k = 0; k < kBattleUnitCount; ++k) {
        // Applied only after all targets have been looked at, so a unit defeated here could not
        // change who shared in the damage. Both amounts are added first, so the unit shows one
        // number for them.
        const int64_t sum = linked[k] + splash[k];
        if (sum != 0) ApplyLoose(g_BattleUnits[k], sum, false);
    }
    const stcSpreadList& s = g_ActionQueue.mSpread;
    for (int32_t i = 0; i < s.mCount; ++i) {
        if (s.mAmounts[i] != 0) ApplyLoose(g_BattleUnits[s.mUnits[i]], s.mAmounts[i], false);
    }
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        const clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        if (t == nullptr || !t->mIsActive() || a.mResult[i] <= 0) continue;
        const int32_t v = gUnitPassive(*t, 872);
        // Passive 872 on a target sends a percentage back to the leader: a result of 200 with the
        // value 25 costs it 50. It shows as damage in any case.
        if (v > 0) ApplyLoose(*leader, a.mResult[i] * v / 100, true);
    }
}

int32_t gAwardBonusPoints(stcBattleAction* action) {
    stcBattleAction& a = *action;
    const clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    if (leader == nullptr) return 0;
    const int64_t c = W().mChainCounter;
    int32_t alive = 0, ownTeam = 0, noBonus = 0, objects = 0, counted = 0;
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        const clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        if (t == nullptr) continue;
        ++counted;
        if (!gIsUnitDefeated(*t)) ++alive;
        if (t->mSide == leader->mSide) ++ownTeam;
        if (gUnitRecordActionBytes(t->mUnitIndex).mNoBonus != 0) ++noBonus;
        if (gIsObjectChara(t->mRecord)) ++objects;
    }
    // If at least one target was defeated, the chain count alone sets the points; otherwise chain
    // count and team size do. With chain count 1 and no joined members, that is 2 * 4 * 5 = 40
    // against 2 * 2 * 2 = 8.
    int64_t points = alive < counted ? 2 * (c + 3) * (c + 4) : 2 * (c + 1) * (a.mJoinCount + 2);
    // All targets must carry the no-bonus mark to lose the points, while one target of the
    // leader's own side cuts them to a quarter and one object cuts them in half.
    if (counted > 0 && noBonus == counted) points = 0;
    if (ownTeam > 0) points /= 4;
    if (objects > 0) points /= 2;
    const int32_t p = gUnitPassive(*leader, 447);
    // The passive is a percentage on top: 40 points with the value 50 become 60.
    if (p != 0) points = points * (p + 100) / 100;
    // The game work's multiplier setting: the extra mode's multiplier.
    if (gIsSquadModeOn() != 0) {
        // Just the last decimal digit counts: 3 multiplies the points by 4, while 0 and 6 to 9
        // change nothing.
        const int32_t digit = g_GameWork.g_ExtraModeMultiplier % 10;
        if (digit >= 1 && digit <= 5) points *= digit + 1;
    }
    // The points are collected in busyCountdown. The amount is returned even when the chain is
    // barred from adding it.
    if (W().mNoBonusChain == 0) W().busyCountdown += static_cast<int32_t>(points);
    return static_cast<int32_t>(points);
}

void gApplyKnockback(const stcBattleAction* action) {
    const stcSkillGatherMarks& m = g_SkillGatherMarks;
    // The push marks belong to one action; for another record they are out of date and nothing is
    // moved.
    if (action == nullptr || m.mAction != action) return;
    int16_t takenX[kGatherSlotCount], takenZ[kGatherSlotCount];
    int32_t taken = 0;
    const auto isTaken = [&](int32_t x, int32_t z) {
        for (int32_t k = 0; k < taken; ++k) {
            if (takenX[k] == x && takenZ[k] == z) return true;
        }
        return false;
    };
    for (int32_t slot = 0; slot < kGatherSlotCount; ++slot) {
        // Entry 0 of a path is not used as a destination, so a push needs a length of at least 2.
        if (m.mPushLength[slot] < 2) continue;
        clsCharacter* u = gGetBattleUnit(action->mGetSlotUnit(slot));
        const int32_t i = action->mSlotToTargetIndex(slot);
        if (u == nullptr || !u->mIsActive() || i < 0 || action->mHitKind[i] == 0 || action->mDefeated[i] != 0 ||
            gIsUnitDefeated(*u))
            continue;
        // Begins at the far end and comes back past cells already given to an earlier slot, so two
        // pushed units do not land in the same cell. Length 4 begins at 3; if 3, 2 and 1 are all
        // taken, j is 0 and the unit stays where it is.
        int32_t j = m.mPushLength[slot] - 1;
        while (j > 0 && isTaken(m.mPushX[slot][j], m.mPushZ[slot][j])) --j;
        if (j == 0) continue;
        const int16_t x = m.mPushX[slot][j], z = m.mPushZ[slot][j];
        takenX[taken] = x;
        takenZ[taken++] = z;
        // It stands there at once, on the cell's ground: the next action
        // of the queue finds it in its new cell.
        const float y = gGetCellStandHeight(x, z);
        u->mSetPosition(x * 12.0f + 6.0f, y, z * 12.0f + 6.0f);
        u->mGroundY = y;
        // The cell is worked out from the position, so this has to follow mSetPosition.
        gSetUnitCellFromPosition(u);
        if (u->mTurnState == 1) u->mTurnState = 2;
    }
}

void gAfterAction(stcBattleAction* action) {
    stcBattleAction& a = *action;
    // Called each frame in state 3. It returns without applying anything until the script is done,
    // the targets have stopped moving up or down and no window is open.
    if (a.mScriptDone != 1) return;
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        const clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        if (t != nullptr && t->mIsActive() && t->mVel[1] != 0.0f) return;
    }
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        const clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        if (t == nullptr || !gIsUnitDefeated(*t)) continue;
        const int32_t cell = gGetCellIndex(t->mCellX, t->mCellZ);
        if (cell >= 0 && cell < kCellGridCells && g_CellStandHeight[cell] != 0) gUpdateCellStandHeight(t->mCellX, t->mCellZ);
    }
    gSetFrameSkipAllowed(0);
    W().mSkillName[0] = '\0';
    if (MessagePending()) return;
    // The recount has to come first, since the release goes by whether a table is still referred
    // to.
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    if (MessagePending()) return;

    // From here on there is no early return, and the state changes at the end, so the effects are
    // applied once. A wait placed below this point would apply them again in each frame.
    gUpdateLeaderAfterAction(&a);
    gApplyTargetAfterEffects(&a);
    // Must follow gUpdateLeaderAfterAction, which reads flags 3601 and 3610.
    gClearTeamFlags(&a);
    gApplyExtraDamage(&a);
    gApplyKnockback(&a);
    // Rebuilt after the knockback, because pushed units now stand in other cells.
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, false);
    gLearnMagicInBattle(0);
    gTeachMagicToAllies();

    const clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    if (leader != nullptr) {
        // The player's teams: 0, and the team the player commands besides it
        // (the controlled-team byte: 2 in a pirate battle, 3 in squad mode).
        const int32_t team = leader->mSide;
        const int32_t commanded = gGetBattleKindCode();
        if (team == 0 || (team == 2 && commanded == 2) || (team == 3 && gIsSquadModeOn() != 0)) {
            // Set before the award below, so a support skill adds no points. UpdateChain clears it
            // when a new chain begins.
            if (HasElement(a.mSkillId, 4) || HasElement(a.mSkillId, 5)) W().mNoBonusChain = 1;
            AnnounceLevelUps(a);
            gAwardBonusPoints(&a);
        }
    }
    gBuildReachCountGrids();
    a.mQueueState = static_cast<int8_t>(gChooseAfterStep(&a));
}

// ---------------------------------------------------------------- state 4

namespace {

struct stcTerrainCell {
    // height is the ground before the change; drop is the number of steps counted for the damage,
    // with 0 for a cell that hurts nobody.
    int16_t x, z;
    float height;
    int32_t drop;
};
constexpr int32_t kTerrainCellCapacity = 96 + kActionSunkCellCapacity;

void HurtOnCell(clsCharacter& u, int32_t drop, bool onlyFoes) {
    if (onlyFoes && u.mSide == 0) return;
    if (GeoExempt(u.mRecord)) return;
    if (gTestCharaEither(u.mRecord, true)) {
        // The unit is only marked here. The second pass of gAfterEffectTerrain takes marked units
        // out once nothing is rising any more.
        gUnitActionFields(u.mUnitIndex).mVanishMark = 1;
        return;
    }
    if (u.mRecord->mIsClass5290Group()) {
        u.mGeoHitSpecialClass();
        return;
    }
    // Area effect 42 moves the whole calculation from HP to SP, with the maximum and the current
    // value of that pool.
    const bool sp = u.mHasAreaEffect42();
    const int64_t max = sp ? u.mRecord->stat[1] : u.mRecord->stat[0];
    const int64_t current = sp ? u.mRecord->sp : u.mRecord->hp;
    const int64_t damage = gTerrainRiseDamage(drop, max, current);
    if (damage <= 0 || gUnitPassive(u, 800) > 0) return;
    // Passive 477 turns the damage into recovery by changing its sign.
    const int64_t amount = gUnitPassive(u, 477) > 0 ? -damage : damage;
    if (sp) {
        // The SP pool takes it the same way; the HP application has no SP form.
        int64_t left = u.mRecord->sp - amount;
        // Recovery can pass the maximum: 95 of 100 with 20 recovered gives 115 and is cut to 100.
        // No lower limit is needed, because gTerrainRiseDamage leaves at least 1.
        if (left > max) left = max;
        u.mRecord->sp = left;
        return;
    }
    gApplyFixedDamage(nullptr, &u, amount, 0, nullptr, -1);
}

}  // namespace

void gAfterEffectTerrain(stcBattleAction* action) {
    stcBattleAction& a = *action;
    // Works in two passes. The first changes the ground, hurts the units on it and marks the
    // effect as done. The second runs in a later frame, waits until nothing is rising, removes the
    // marked units and sets state 5.
    if (a.mAfterEffectDone != 0) {
        // A unit still falling has a positive vertical speed.
        if (gIsAnyUnitRising()) return;
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            clsCharacter& u = g_BattleUnits[i];
            if (!u.mIsActive() || gUnitActionFields(i).mVanishMark == 0) continue;
            ++gBattleFlowCounters().mVanishCount;
            g_BattleWork.effectBusy = 90;
            if (u.mIsClass190Group()) {
                if (u.mSide < 4) ++gBattleFlowCounters().mGeoDefeats[u.mSide];
                gRecordUnitDefeated();
            }
            // The strong burst of the class-190 group counts a chain whose
            // number nothing hands over here: both kinds pop the plain value.
            gDefeatWithNumber(&u, 1, 0);
            u.mMotionTimer = 1;
        }
        gBuildReachCountGrids();
        a.mQueueState = 5;
        return;
    }
    if (!gIsSinkTerrainMode()) {
        // The request stays set on this way out, so gRunActionQueue picks the next state in the
        // same frame.
        a.mMarkAfterEffectDone();
        return;
    }
    static stcTerrainCell cells[kTerrainCellCapacity];
    int32_t n = 0;
    auto mark = [&](int32_t x, int32_t z) {
        // A cell goes in once, even if several targets fell there or it is also in the sunk list.
        for (int32_t k = 0; k < n; ++k) {
            if (cells[k].x == x && cells[k].z == z) return;
        }
        if (n < kTerrainCellCapacity) cells[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(z), 0.0f, 0};
    };
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        const clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        if (t != nullptr && gIsUnitDefeated(*t)) mark(t->mCellX, t->mCellZ);
    }
    // Sunken ground comes up only after an action that defeated at least one of its targets.
    if (n == 0) {
        a.mMarkAfterEffectDone();
        return;
    }
    // Without the request the record stays in state 4, so the second pass gets its turn.
    g_ActionQueue.mAfterEffectRequest = 0;
    for (int32_t i = 0; i < a.mSunkCellCount; ++i) mark(a.mSunkCells[i].x, a.mSunkCells[i].z);
    const bool liftAll = a.mLiftAllSunk != 0, raise = a.mRaiseSunkCells != 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t cell = gGetCellIndex(cells[k].x, cells[k].z);
        const bool hasHeight = cell >= 0 && cell < kCellGridCells && g_CellStandHeight[cell] != 0;
        if (!hasHeight && !liftAll && !raise) continue;
        // Noted before the ground changes, to be compared afterwards. A cell at -30 counts 30 / 12
        // = 2 steps, while one at exactly -12 counts none.
        cells[k].height = gGetCellStandHeight(cells[k].x, cells[k].z);
        if (cells[k].height < -12.0f) cells[k].drop = static_cast<int32_t>(-cells[k].height / 12.0f);
    }
    if (liftAll) {
        gLiftAllSunkCells();
    } else if (raise) {
        gRaiseSinkArea(1);
    } else {
        for (int32_t i = 0; i < a.mSunkCellCount; ++i) {
            const stcSunkCell c = a.mSunkCells[i];
            // A cell that is already up is passed over, without glow and without a second rise.
            if (!gIsCellSunk(c.x * 12, c.z * 12)) continue;
            gEffectCellGlow(static_cast<float>(c.x * 12 + 6), static_cast<float>(c.z * 12 + 6));
            gRaiseCell(c.x * 12 + 6, c.z * 12 + 6, 1);
        }
    }
    g_MapGimmicks.mReseatOnGround();
    for (int32_t k = 0; k < n; ++k) {
        const float now = gGetCellStandHeight(cells[k].x, cells[k].z);
        // A cell that kept its height hurts nobody. The depth counted above is used only when all
        // cells were lifted; otherwise a changed cell counts as one step.
        if (now == cells[k].height) cells[k].drop = 0;
        else if (!liftAll) cells[k].drop = 1;
    }
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || gIsUnitHeld(u) || gIsUnitDefeated(u) || gIsFamily370or523(u) || u.mRecord == nullptr) continue;
        for (int32_t k = 0; k < n; ++k) {
            if (cells[k].drop == 0 || u.mCellX != cells[k].x || u.mCellZ != cells[k].z) continue;
            // When all cells or a whole area come up, side 0 is spared; a rise cell by cell hurts
            // units of both sides. The break after it keeps a unit from being hurt twice.
            HurtOnCell(u, cells[k].drop, liftAll || raise);
            break;
        }
    }
    a.mMarkAfterEffectDone();
}

// ---------------------------------------------------------------- level-up display

namespace {

constexpr int32_t kLevelUpFirstRowY = 82;
constexpr int32_t kLevelUpRowStep = 40;
// Five rows, 40 apart, reach from 82 down to 242.
constexpr int32_t kLevelUpRows = 5;
constexpr int32_t kLevelUpFrames = 90;
constexpr int32_t kEvadeRowY = 42;
constexpr int32_t kEvadeFrames = 45;

}  // namespace

void gPlayEvadeReaction(clsCharacter& unit) {
    if (unit.mRecord == nullptr) return;
    char line[128];
    // A longer line is cut to fit, with room kept for the closing zero.
    std::snprintf(line, sizeof line, "%s  Miss", unit.mRecord->name);
    gChoiceWindowHooks().mMessageWindow(-1, kEvadeRowY, -1, 1, kEvadeFrames, g_UiColorBase, line, nullptr, 0);
}

void gShowLevelUpDisplay(clsCharacter& unit, int32_t number) {
    if (unit.mRecord == nullptr) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s  Lv %d", unit.mRecord->name, static_cast<int32_t>(unit.mRecord->level));
    // The third announcement gets row 2, at 82 + 80 = 162, and the sixth goes back to row 0.
    // Numbers below 1 use row 0 as well.
    const int32_t row = (number > 0 ? number - 1 : 0) % kLevelUpRows;
    gChoiceWindowHooks().mMessageWindow(-1, kLevelUpFirstRowY + kLevelUpRowStep * row, -1, 1, kLevelUpFrames,
                                        g_UiColorBlue, line, nullptr, 0);
}
