/*
 * Starts a queued battle action. gExecuteAction moves the cursor to the acting unit and passes the
 * record to gExecuteSkill when it carries a skill id, otherwise to gExecuteAttack. These fill in
 * facing and results, append counters and assists to the action queue as further records, start a
 * script and leave a queue state of 3, 30 or 31; a return of 0 means nothing was started. When a
 * tower or a team acts, each extra member gets its own record in g_BattleSubActions, and the
 * leader's mJoinCount says how many are in use. The order inside the two executors matters:
 * results come first, then the sharing of damage between units, then costs and scripts.
 */
#include "game/rt560e/screens/battle/action_execute.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/records/battle/battle_challenge.h"
#include "game/rt560e/rules/battle/battle_helpers.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/combat_helpers.h"
#include "game/rt560e/flows/battle/forecasts.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/relation_events.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/field/unit/unit_facing.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/command_services.h"
#include "game/rt560e/screens/battle/exec_standins.h"
#include "game/rt560e/screens/battle/target_area.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"

// ExecuteTowerSkill stores the leader's skill level here, 0 without a record; the three getters
// below read the fields back.
stcTowerInputs g_TowerInputs = {};

int32_t gTowerComboCount() { return g_TowerInputs.mComboCount; }
int32_t gTowerBoostCount() { return g_TowerInputs.mBoostCount; }
int32_t gTowerSkillLevel() { return g_TowerInputs.mSkillLevel; }

namespace {

// World units along one side of a cell: FillCounter turns position 30 into cell 30 / 12 = 2.
constexpr int32_t kCellSize = 12;
constexpr int32_t kBannerCapacity = 128;
constexpr int32_t kNoticeKindBanner = 27;

stcBattleWork& W() { return g_BattleWork; }
bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }

// Skill 0 stands for a plain attack and has no element. Table ids are 16 bits wide, hence the
// cast.
bool HasElement(int32_t skill, int32_t element) {
    return skill != 0 && g_MagicDat.mHasElement(static_cast<uint16_t>(skill), element);
}
// A skill with element 4 or 5 draws neither counters nor assists in gExecuteSkill.
bool IsSupportSkill(int32_t skill) { return HasElement(skill, 4) || HasElement(skill, 5); }

float StandHeight(const clsCharacter& u) { return gGetStandHeightExcept(u.mPos[0], u.mPos[2], u.mUnitIndex); }

// The units' tops in the target's cell differ from the target's own top.
bool TopsDiffer(const clsCharacter& target) {
    // The comparison is exact, without tolerance, so the slightest height difference counts as a
    // stack.
    const float tops = gGetStandHeightWithUnits(target.mPos[0], target.mPos[2], -1, 0);
    return tops != target.mPos[1];
}
// Team attacks and assists pass over an object target whose cell test holds
// or under a stack.
bool ObjectBlocks(const clsCharacter& target) {
    return gIsObjectBattleUnit(target) && (gObjectCellTest(target) || TopsDiffer(target));
}

// Marks the record right after the current one, whoever its actor is. At the last position there
// is nothing to mark: with actionPos 2 and actionCount 3 the function returns.
void NextRecordBonuses(const clsCharacter& leader) {
    const stcBattleWork& w = W();
    if (w.actionPos + 1 >= w.actionCount) return;
    stcBattleAction& next = g_BattleActions[w.actionPos + 1];
    if (gUnitPassive(leader, 448) > 0) next.mNextBonusA = 1;
    if (gUnitPassive(leader, 449) > 0) next.mNextBonusB = 1;
}

// The throw range is read after gRecalcCharacter so that it comes from the recalculated record; a
// unit without a record gets the bonus level alone.
void StoreSituation(clsCharacter& leader) {
    leader.mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(&leader));
    if (leader.mRecord != nullptr) {
        gRecalcCharacter(leader.mRecord, 1, 0);
        leader.mThrowRange = static_cast<int16_t>(leader.mRecord->mGetThrowRange());
    }
}

// Skill costs: SP, the boost spent, the skill experience.
void PaySkillCosts(clsCharacter& leader, const stcBattleAction& a) {
    stcCharaRecord* r = leader.mRecord;
    if (r == nullptr) return;
    r->sp -= a.mSpCost;
    stcRecordActionBytes& f = gRecordActionBytes(*r);
    // The last decimal digit is what gets used up, and once it reaches 0 the whole code is
    // dropped, tens included: 23 with a use of 1 stays as 22, with a use of 3 it becomes 20 and
    // then 0.
    f.mBoostCode = static_cast<uint8_t>(f.mBoostCode - a.mBoostUse);
    if (f.mBoostCode % 10 == 0) f.mBoostCode = 0;
    r->mAddMagicUseExp(a.mSkillId);
}

// Builds a plain attack (skill 0) by the counterer against the leader of the action it answers.
// The slot is cleared first because all fields not set here must start from their defaults. The
// depth grows by one per answer: a counter to a normal action has depth 1, a counter to that one
// depth 2, which gFormatCounterBanner turns into the banner text.
void FillCounter(stcBattleAction& c, clsCharacter& counterer, const clsCharacter& leader, const stcBattleAction& by) {
    c.mClear();
    c.mAddActor(counterer.mUnitIndex);
    c.mAddTarget(0, leader.mUnitIndex);
    c.mSkillId = 0;
    c.mCounterDepth = static_cast<int8_t>(by.mCounterDepth + 1);
    c.mSetFacing(counterer.mCellX, counterer.mCellZ, leader.mCellX, leader.mCellZ);
    gEvalHeightAndFacing(&c, counterer, leader, 0);
    counterer.mCommandWords[1] = static_cast<int16_t>(static_cast<int32_t>(leader.mPos[0]) / kCellSize);
    counterer.mCommandWords[2] = static_cast<int16_t>(static_cast<int32_t>(leader.mPos[2]) / kCellSize);
    c.mTargetX = static_cast<int16_t>(leader.mPos[0]);
    c.mTargetY = static_cast<int16_t>(leader.mPos[1]);
    c.mTargetZ = static_cast<int16_t>(leader.mPos[2]);
}

// Appends a counter record when a queue slot is free.
void QueueCounter(clsCharacter& counterer, const clsCharacter& leader, const stcBattleAction& by, bool counted) {
    // The counter is charged to the unit before a slot is looked for, so it counts even when the
    // queue is full. The counter checks read mActionCount both for the chance and for the limit.
    counterer.mAddActionCount(1);
    stcBattleAction* slot = gNextActionSlot();
    if (slot == nullptr) return;
    FillCounter(*slot, counterer, leader, by);
    // Set for counters against skills, not for those against attacks. gExecuteAttack takes one
    // action count back for this mark when the counter finds its target out of range.
    if (counted) slot->mCountedCounter = 1;
    gAppendActionSlot();
}

// Assist records against the first target; the number queued.
int32_t QueueAssists(const stcBattleAction& a, const clsCharacter& leader, const clsCharacter& first) {
    // Counters bring no assists. Each supporter found gets a record of its own, a plain attack on
    // the first target, until the queue has no free slot.
    if (a.mCounterDepth != 0 || ObjectBlocks(first)) return 0;
    int16_t units[kBattleUnitCount];
    const int32_t n = gFindSupportAttackers(leader, first, units);
    int32_t queued = 0;
    for (int32_t i = 0; i < n && i < kBattleUnitCount; ++i) {
        clsCharacter* u = gGetBattleUnit(units[i]);
        // The target itself may not assist against itself.
        if (u == nullptr || u->mUnitIndex == first.mUnitIndex) continue;
        stcBattleAction* slot = gNextActionSlot();
        if (slot == nullptr) break;
        slot->mClear();
        slot->mAddActor(u->mUnitIndex);
        slot->mAddTarget(0, first.mUnitIndex);
        slot->mSkillId = 0;
        // The mark ends the chain: the executors queue assists only for records without it, so an
        // assist cannot call further assists.
        slot->mIsAssist = 1;
        gEvalHeightAndFacing(slot, *u, first, 0);
        slot->mTargetX = static_cast<int16_t>(first.mPos[0]);
        slot->mTargetY = static_cast<int16_t>(first.mPos[1]);
        slot->mTargetZ = static_cast<int16_t>(first.mPos[2]);
        gAppendActionSlot();
        ++queued;
    }
    return queued;
}

// A member record of a tower or team attack, number `join` of the
// sub-action records; false when all 32 are in use.
bool AddMember(stcBattleAction& a, clsCharacter& unit, const clsCharacter& leader, int32_t mode) {
    // Both limits are tested before anything is changed, so on false the actor list and the join
    // count still match and the callers can simply stop adding.
    if (a.mJoinCount < 0 || a.mJoinCount >= kBattleSubActionCount || a.mActorCount >= kActionActorCapacity) return false;
    a.mAddActor(unit.mUnitIndex);
    stcBattleAction& m = g_BattleSubActions[a.mJoinCount];
    m.mClear();
    m.mFacing = a.mFacing;
    m.mAddActor(unit.mUnitIndex);
    m.mAddTarget(0, a.mGetTarget(0));
    // Only a tower skill (mode 4) hands its skill on; members of tower attacks (3) and team
    // attacks (5) strike with skill 0.
    m.mSkillId = mode == 4 ? a.mSkillId : 0;
    m.mAttackMode = mode;
    m.mTargetX = static_cast<int16_t>(leader.mPos[0]);
    m.mTargetY = static_cast<int16_t>(leader.mPos[1]);
    m.mTargetZ = static_cast<int16_t>(leader.mPos[2]);
    ++a.mJoinCount;
    // Taken after the increment, so it is the member's number counted from 1: the record at index
    // 0 gets 1.
    m.mRuleWordA = a.mJoinCount;
    return true;
}

// Every member record lists its own actor, the leader and the other
// members; its join count is its actor count - 1.
void ListMembers(const stcBattleAction& a) {
    // Run this after the last AddMember, since it copies the finished actor list. With leader 3
    // and members 5 and 8 the list is 3, 5, 8; the record of unit 5 becomes 5, 3, 8 with a join
    // count of 2. The unit's own index stays first because other code here reads actor 0 as the
    // record's owner.
    for (int32_t k = 0; k < a.mJoinCount; ++k) {
        stcBattleAction& m = g_BattleSubActions[k];
        const int32_t own = m.mGetActor(0);
        for (int32_t i = 0; i < a.mActorCount; ++i) {
            if (a.mActors[i] != own) m.mAddActor(a.mActors[i]);
        }
        m.mJoinCount = static_cast<int8_t>(m.mActorCount - 1);
    }
}

// A tower member pays for joining with its own action, just as a leader does in gExecuteAttack. A
// move state other than 1 is kept, unless the lock flag is set, which forces 2.
void SpendMember(clsCharacter& u) {
    u.mActionState = 2;
    if (u.mMoveState == 1) u.mMoveState = 2;
    if (gUnitActionFields(u.mUnitIndex).mLockFlag != 0) u.mMoveState = 2;
}

void PrepareMembers(const stcBattleAction& a) {
    g_GameCamera.mSetDistance(700.0f, 10.0f);
    for (int32_t k = 0; k < a.mJoinCount; ++k) {
        stcBattleAction& m = g_BattleSubActions[k];
        m.mChainCount = static_cast<int16_t>(W().mChainCounter);
        if (clsCharacter* u = gGetBattleUnit(m.mGetActor(0))) u->mTurnTo(m.mFacing);
    }
}

// The range includes both ends, so join + 1 flags are set: 3611 with two members sets 3611, 3612
// and 3613.
void SetJoinFlags(int32_t first, int32_t join) {
    for (int32_t f = first; f <= first + join; ++f) gSetGameFlag(f);
}

// Flag 2212 tells gExecuteSkill that the short script may be used. Plain attacks, skill 10905 and
// skills already registered set it. Call this before the skill is registered, or a first showing
// would already count as seen.
void SetSeenMark(int32_t skill) {
    if (skill == 0 || skill == 10905 || gIsMagicRegistered(skill)) gSetGameFlag(2212);
    else gClearGameFlag(2212);
}

void PlayBannerSounds() {
    gPlaySeRate(373, 22050);
    gPlaySeRate(379, 32000);
}

void ShowBanner(int32_t depth) {
    char text[kBannerCapacity];
    gFormatCounterBanner(depth, text, sizeof text);
    PlayBannerSounds();
    gActionQueueHooks().mNoticeRow(text, kNoticeKindBanner);
    gPlaySeRate(417, 35000);
}

// gGetUnitTower can return a negative count; its magnitude is taken as the number of list entries.
// gExecuteAttack does the same but uses the sign to choose the range.
int32_t TowerList(const clsCharacter& leader, int32_t* list) {
    const int32_t n = gGetUnitTower(&leader, list);
    return n < 0 ? -n : n;
}

// ---------------------------------------------------------------- tower skill

int32_t ExecuteTowerSkill(stcBattleAction& a, clsCharacter& leader) {
    // No result is calculated and no script is started in this function; it gathers the members,
    // pays the costs and leaves the record in queue state 30. The caller has already made sure
    // that the leader has a record.
    gAdvanceRelationsOnAction(&a);
    a.mAdvanceRelationsOnPlainHelp();
    a.mAttackMode = 4;
    PaySkillCosts(leader, a);
    g_TowerInputs.mSkillLevel =
        static_cast<uint8_t>(leader.mRecord != nullptr ? leader.mRecord->mGetSkillLevel(static_cast<uint16_t>(a.mSkillId)) : 0);
    int32_t list[kBattleUnitCount];
    const int32_t n = TowerList(leader, list);
    for (int32_t i = 0; i < n && i < kBattleUnitCount; ++i) {
        clsCharacter* u = gGetBattleUnit(list[i]);
        if (u == nullptr || u->mUnitIndex == a.mGetTarget(0) || u == &leader) continue;
        // Stopping before SpendMember matters: a unit that no longer fits into the records keeps
        // its own action.
        if (!AddMember(a, *u, leader, 4)) break;
        SpendMember(*u);
    }
    ListMembers(a);
    gSetGameFlag(3610);
    gSetGameFlag(3621);
    gPrepareEncyclopedia();
    SetJoinFlags(3611, a.mJoinCount);
    PrepareMembers(a);
    a.mQueueState = 30;
    W().mHudFlashState = 1;
    W().mHudFlashTimer = 20;
    gRefreshActionHighlights(&a);
    return 1;
}

// ---------------------------------------------------------------- team and tower attack starts

int32_t StartTeamAttack(stcBattleAction& a, clsCharacter& leader, bool skip) {
    stcBattleWork& w = W();
    gSetGameFlag(3601);
    // Unlike SetJoinFlags this sets just the one flag for the count, next to 3601: two members
    // give 3601 and 3603.
    gSetGameFlag(3601 + a.mJoinCount);
    if (const clsCharacter* first = gGetBattleUnit(a.mGetTarget(0))) {
        g_Cursor.mMoveTo(first->mPos[0], first->mPos[1], first->mPos[2], 15.0f);
    }
    g_GameCamera.mSetTarget(leader.mPos[0], leader.mPos[1], leader.mPos[2], 15.0f);
    g_GameCamera.mSetDistance(700.0f, 15.0f);
    leader.mSetColour(150, 150, 150, 150, 0);
    gPlaySeById(200, 150, 20000, 0);
    gPlaySeById(204, 80, 28000, 0);
    // Cleared first and set again only for a skipped animation, so that a value left from an
    // earlier team attack cannot remain.
    gClearGameFlag(3622);
    gSetGameFlag(2212);
    if (skip) gSetGameFlag(3622);
    const int32_t members = a.mJoinCount;
    // The number encodes the member count. Two members give 3130001 + 20000 = 3150001, or 3250001
    // when skipping. The leader's record runs the base script and member i runs base + 1 + i, here
    // 3150002 and 3150003.
    const uint32_t base = static_cast<uint32_t>((skip ? 3230001 : 3130001) + 10000 * members);
    g_ActionQueue.mTeamBaseScript = static_cast<int32_t>(base);
    gStartScriptDetached(base, &a);
    gSetGameFlag(3901 + gRand(3));
    for (int32_t i = 0; i < members; ++i) {
        stcBattleAction& m = g_BattleSubActions[i];
        m.mChainCount = static_cast<int16_t>(w.mChainCounter);
        if (clsCharacter* u = gGetBattleUnit(m.mGetActor(0))) {
            u->mTurnTo(m.mFacing);
            u->mSetColour(150, 150, 150, 150, 0);
        }
        // The delays grow by 10 per member (10, 20, 30), so the sounds follow one another instead
        // of all starting together.
        gPlaySeDelayed(200, 10 + 10 * i);
        gPlaySeDelayed(204, 10 + 10 * i);
        // A member whose script cannot start is marked as done at once, so that nothing waits for
        // a script that does not run.
        if (gStartScript(base + 1 + static_cast<uint32_t>(i), &m) < 0) m.mScriptDone = 1;
    }
    a.mQueueState = 31;
    // The time grows with the members: two give (2 + 12) * 10 = 140.
    g_ActionQueue.mTeamTimer = (members + 12) * 10;
    return 1;
}

// The same start as a tower skill, except that flag 3621 is left as it is and no costs are paid
// here.
int32_t StartTowerAttack(stcBattleAction& a) {
    gSetGameFlag(3610);
    gPrepareEncyclopedia();
    SetJoinFlags(3611, a.mJoinCount);
    PrepareMembers(a);
    a.mQueueState = 30;
    W().mHudFlashState = 1;
    W().mHudFlashTimer = 20;
    gRefreshActionHighlights(&a);
    return 1;
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

void gTakeSpreadShares(const clsCharacter& target, int64_t& result) {
    // Units beside the target on its side take over part of the damage by passive 813. They are
    // served in index order, each from what is left: a result of 1000 with neighbours at 30 and 20
    // gives shares of 300 and 140 and leaves 560. The shares go to the spread list, which the
    // caller must clear beforehand.
    if (target.mRecord == nullptr || !target.mRecord->mIsClass10or370()) return;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        // The cheap placement tests first: most units stand elsewhere.
        if (i == target.mUnitIndex || !u.mIsActive() || u.mSide != target.mSide || gIsUnitHeld(u) || u.mCarrying >= 0)
            continue;
        if (!gUnitsWithinDistance(u, target, 1) || gIsUnitDefeated(u) || gIsObjectBattleUnit(u)) continue;
        const int32_t v = gUnitPassive(u, 813);
        // A result of 0 or less is not shared, so the percentage is taken from positive damage
        // alone.
        if (result <= 0 || v <= 0) continue;
        const int64_t share = result * v / 100;
        result -= share;
        gAddSpreadShare(i, share);
    }
}

void gTransferSkillDamage(stcBattleAction* action) {
    stcBattleAction& a = *action;
    // Targets with passive 699 take that percentage of the results of the other targets on their
    // side. With 50 percent and others at 200 and 100, the holder gains 150 and they lose 100 and
    // 50; the sum stays the same. With a single target there is nobody to take from.
    if (a.mTargetCount < 2) return;
    const int32_t n = a.mTargetCount < kActionTargetCapacity ? a.mTargetCount : kActionTargetCapacity;
    int64_t change[kActionTargetCapacity] = {};
    for (int32_t i = 0; i < n; ++i) {
        const clsCharacter* ti = gGetBattleUnit(a.mTargets[i]);
        const int32_t v = ti != nullptr ? gUnitPassive(*ti, 699) : 0;
        if (v <= 0) continue;
        for (int32_t j = 0; j < n; ++j) {
            const clsCharacter* tj = gGetBattleUnit(a.mTargets[j]);
            // A holder does not take from another holder, so shares cannot pass back and forth
            // between them.
            if (j == i || tj == nullptr || gUnitSideByte(*tj) != gUnitSideByte(*ti) || gUnitPassive(*tj, 699) > 0) continue;
            const int64_t share = a.mResult[j] * v / 100;
            change[i] += share;
            change[j] -= share;
        }
    }
    // The changes are applied after both loops. Every share is thus a percentage of the original
    // result, and the order of the targets makes no difference.
    for (int32_t i = 0; i < n; ++i) a.mResult[i] += change[i];
}

void gFormatCounterBanner(int32_t depth, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    // The text is terminated before the first append, which finds its position with strlen.
    out[0] = '\0';
    bool cut = false;
    auto append = [&](uint32_t id) {
        const char* text = gGetText(id);
        // After one cut nothing more is added, so a later, shorter piece cannot land behind a
        // broken one.
        if (cut || text == nullptr) return;
        const size_t used = std::strlen(out);
        const size_t len = std::strlen(text);
        // One byte is kept for the terminator: with size 128 and 100 bytes used, 27 remain.
        const size_t room = size - 1 - used;
        cut = len > room;
        ZANT_ASSERT(!cut);
        const size_t n = cut ? room : len;
        std::memcpy(out + used, text, n);
        out[used + n] = '\0';
    };
    // Depth 0 is the banner ShowBanner uses for assists; counters start at depth 1.
    if (depth <= 0) {
        append(80552);
    } else if (depth == 1) {
        append(50287);
    } else {
        append(50286);
        // The middle piece repeats depth - 1 times, at most 14: depth 3 shows it twice, and from
        // depth 15 on the banner no longer grows.
        const int32_t middle = depth - 1 < 14 ? depth - 1 : 14;
        for (int32_t i = 0; i < middle; ++i) append(80551);
        append(600018);
    }
}

void gUpdateRepeatCounter(stcBattleAction* action) {
    // Counts up while the current action record has the same leader, at most to 99. Without a
    // current record, or with another leader, it starts again at 0.
    stcRecordActionBytes& f = gUnitRecordActionBytes(action->mGetActor(0));
    const stcBattleAction* first = gGetCurrentActionRecord();
    if (first != nullptr && first->mGetActor(0) == action->mGetActor(0)) {
        if (f.mRepeatCounter < 99) ++f.mRepeatCounter;
    } else {
        f.mRepeatCounter = 0;
    }
}

uint32_t gActionScriptNumber(const stcBattleAction& action, bool skip) {
    // The short version of a script lies 100000 above the full one: skill 911 gives 12000911, or
    // 12100911 when skipping.
    const uint32_t shortOffset = skip ? 100000u : 0u;
    if (action.mSkillId != 0) return 12000000u + shortOffset + static_cast<uint32_t>(action.mSkillId);
    const clsCharacter* u = gGetBattleUnit(action.mGetActor(0));
    const stcCharaRecord* r = u != nullptr ? u->mRecord : nullptr;
    if (r != nullptr && gIsKind1Chara(r)) {
        // The number comes from the class family times ten, so family 12 gives 12010120. Classes
        // above 2000 and those in the unlock table use their animation number instead.
        int32_t motion = 10 * r->classFamily;
        if (r->classId > 2000 || gIsClassInUnlockTable(r->classId)) motion = gGetCharaAnimeNo(r);
        return 12010000u + shortOffset + static_cast<uint32_t>(motion);
    }
    int32_t kind = r != nullptr ? r->attackType : 1;
    // The second weapon decides only when that slot really holds an item; otherwise the main
    // attack type stays.
    if (action.mUseSubWeapon != 0 && r != nullptr && r->equip[1].itemId != 0) kind = r->equip[1].kind;
    // Kind 0 falls back to kind 1, as does a unit without a record, so the lowest number here is
    // 12000100 and not the bare base.
    if (kind == 0) kind = 1;
    return 12000000u + shortOffset + 100u * static_cast<uint32_t>(kind);
}

uint32_t gStartActionScript(stcBattleAction* action, bool skip) {
    // Tries the exact script first, then more general ones. Skill 917 when skipping gives
    // 12100917, then 12100910 with the last digit set to 0, then 11100000. Without skipping there
    // are two tries, 12000917 and 11000000.
    uint32_t tries[3];
    int32_t n = 0;
    tries[n++] = gActionScriptNumber(*action, skip);
    if (skip && action->mSkillId != 0) tries[n++] = 12100000u + static_cast<uint32_t>(action->mSkillId / 10 * 10);
    tries[n++] = skip ? 11100000u : 11000000u;
    for (int32_t i = 0; i < n; ++i) {
        if (gStartScript(tries[i], action) >= 0) {
            // The number that really started is stored, which may be that of a fallback.
            action->mScriptNumber = static_cast<int32_t>(tries[i]);
            return tries[i];
        }
    }
    // Not even the fallback exists: the queue would wait for a script that
    // never runs, so the action counts as played.
    std::fprintf(stderr, "battle: no action script %u or its fallbacks; the action counts as played\n", tries[0]);
    action->mScriptDone = 1;
    return 0;
}

// ---------------------------------------------------------------- counter checks

bool gCanCounterAttack(const clsCharacter& A, const clsCharacter& T, const stcBattleAction* action) {
    // Decides whether T may strike back at A. The outright refusals come first and the random
    // number is drawn last, so a refused counter uses up no draw.
    if (T.mRecord == nullptr || A.mRecord == nullptr) return false;
    const stcRecordActionBytes& f = gRecordActionBytes(*T.mRecord);
    int32_t limit = f.mCounterStat + T.mGetAreaEffect(51);
    // Area effect 56 replaces the limit with 20, but not for a unit linked to its partner.
    if (T.mGetAreaEffect(56) > 0 && !T.mRecord->mIsLinkedToPartner()) limit = 20;
    if (Flag(4096) || gIsObjectBattleUnit(T) || gIsClass5000Unit(T)) return false;
    if (gUnitActionFields(T.mUnitIndex).mBusy != 0 || T.mCarrying >= 0 || gGetCharacterLifeState(T.mRecord) != 0) return false;
    if (gUnitPassive(A, 382) > 0 || gUnitPassive(T, 394) > 0) return false;
    const int32_t index = gUnitDistance(A, T);
    if (T.mRecord->attackRange < index) return false;
    if (T.mGetAreaEffect(22) > 0 && index == 1) return false;
    if (T.mGetAreaEffect(23) > 0 && index >= 2) return false;
    // With the slot restriction T can answer along its own row or column only, so A must share one
    // of the two cell coordinates.
    if (T.mIsSlotRestricted(0) && A.mCellX != T.mCellX && A.mCellZ != T.mCellZ) return false;
    // A guaranteed counter works only against an action that is not itself a counter. It passes
    // both the roll and the count limit, but none of the refusals above.
    const bool guaranteed = f.mGuaranteedCounters > 0 && action->mCounterDepth == 0;
    const bool bow = gUnitWeaponKind(T) == 4 || gUnitWeaponKind(T) == 5;
    if (!gHeightWindowAllows(index, bow, static_cast<int32_t>(StandHeight(A) - StandHeight(T)))) return false;
    // Each earlier action lowers the chance by 10 points: count 0 gives 100 percent, 3 gives 70,
    // and from 10 on the roll fails. The passives and effects below can stand in for it.
    const bool roll = gRand(100) < (10 - T.mActionCount) * 10;
    const bool passes = roll || gUnitPassive(T, 684) > 0 || guaranteed || gUnitPassive(A, 833) > 0 ||
                        T.mGetAreaEffect(56) > 0;
    // The limit is exclusive: with a limit of 2 the counts 0 and 1 pass and 2 does not.
    return passes && (T.mActionCount < limit || guaranteed);
}

bool gCanCounterSkill(const clsCharacter& A, const clsCharacter& T, const stcBattleAction* action) {
    // The counterpart for skills. It differs from gCanCounterAttack in that flag 4096 is not
    // consulted, effect 56 raises the limit for linked units too, and the slot restriction asks
    // for a line of fire rather than a shared row or column.
    if (T.mRecord == nullptr || A.mRecord == nullptr) return false;
    const stcRecordActionBytes& f = gRecordActionBytes(*T.mRecord);
    int32_t limit = f.mCounterStat + T.mGetAreaEffect(51);
    if (T.mGetAreaEffect(56) > 0) limit = 20;
    // A limit of 0 shuts these units out without returning, because mActionCount < 0 does not hold
    // for a count from 0 up; a guaranteed counter still gets past it.
    if (gIsObjectBattleUnit(T) || gIsClass5000Unit(T)) limit = 0;
    if (gUnitActionFields(T.mUnitIndex).mBusy != 0 || T.mCarrying >= 0 || gGetCharacterLifeState(T.mRecord) != 0) return false;
    const int32_t index = A.mDistanceToUnitAt(A.mCellX, A.mCellZ, T, T.mCellX, T.mCellZ);
    if (T.mRecord->attackRange < index) return false;
    if (T.mGetAreaEffect(22) > 0 && index == 1) return false;
    if (T.mGetAreaEffect(23) > 0 && index >= 2) return false;
    if (T.mIsSlotRestricted(0) && !gHasLineOfFire(T, A.mCellX, A.mCellZ)) return false;
    const bool guaranteed = f.mGuaranteedCounters > 0 && action->mCounterDepth == 0;
    const bool bow = gUnitWeaponKind(T) == 4 || gUnitWeaponKind(T) == 5;
    if (!gHeightWindowAllows(index, bow, static_cast<int32_t>(StandHeight(A) - StandHeight(T)))) return false;
    const bool roll = gRand(100) < (10 - T.mActionCount) * 10;
    const bool passes = roll || gUnitPassive(T, 684) > 0 || guaranteed || gUnitPassive(A, 833) > 0 ||
                        T.mGetAreaEffect(56) > 0;
    if (!passes || !(T.mActionCount < limit || guaranteed)) return false;
    // These passives are tested after the roll, so the random number is drawn even when they
    // refuse. Moving the test up would change the sequence of draws.
    return gUnitPassive(A, 382) <= 0 && gUnitPassive(T, 394) <= 0;
}

// ---------------------------------------------------------------- executions

int32_t gExecuteSkill(int32_t side, stcBattleAction* action) {
    stcBattleAction& a = *action;
    stcBattleWork& w = W();
    clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    if (leader == nullptr || leader->mRecord == nullptr) {
        gGiveUpAction(action);
        return 0;
    }
    // A carrying leader takes the tower path before the check for the learned skill below, which
    // therefore does not apply to towers.
    if (leader->mCarrying >= 0) return ExecuteTowerSkill(a, *leader);

    gSetGameFlag(3605);
    // A skill used without boost must be known to the leader; one paid for with boost skips this
    // check.
    if (a.mBoostUse == 0 && !leader->mRecord->mKnowsMagic(gLearnIdFromSkillId(static_cast<uint16_t>(a.mSkillId)))) {
        gGiveUpAction(action);
        return 0;
    }
    gAdvanceRelationsOnAction(&a);
    a.mAdvanceRelationsOnPlainHelp();
    gSkillSpecialObjectHook(&a);
    // The modes set in the executors are 1 plain attack, 2 skill, 3 tower attack, 4 tower skill
    // and 5 team attack.
    a.mAttackMode = 2;
    gUpdateRepeatCounter(&a);
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(a.mSkillId));
    // Emptied first, so a skill without a table row does not show the name of the previous one.
    w.mSkillName[0] = '\0';
    if (row != nullptr) clsMagicDat::mGetDisplayName(row, w.mSkillName, sizeof w.mSkillName);
    w.mResultWord = 0;

    const bool support = IsSupportSkill(a.mSkillId);
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        clsCharacter* t = gGetBattleUnit(a.mTargets[i]);
        // A missing unit is passed over but keeps its index, so result i still belongs to target
        // i.
        if (t == nullptr) continue;
        t->mTurnToAttacker(*leader);
        gEvalHeightAndFacing(&a, *leader, *t, i);
        a.mCalcSkillResult(i, leader, t, false);
        // Skills are answered only by targets with passive 608, and support skills by none. The
        // answer is a plain attack.
        if (gUnitPassive(*t, 608) > 0 && !support && gCanCounterSkill(*leader, *t, &a)) QueueCounter(*t, *leader, a, true);
    }

    // This needs the results of all targets, so it cannot move into the loop above. The spread
    // shares below are then taken from the results after this transfer.
    gTransferSkillDamage(&a);

    // Cleared once before the loop, so the list collects the shares of every target of the skill.
    gClearSpreadList();
    for (int32_t i = 0; i < a.mTargetCount; ++i) {
        if (const clsCharacter* t = gGetBattleUnit(a.mTargets[i])) gTakeSpreadShares(*t, a.mResult[i]);
    }

    g_GameCamera.mSetTarget(static_cast<float>(a.mTargetX), static_cast<float>(a.mTargetY),
                            static_cast<float>(a.mTargetZ), 15.0f);
    // Paid after the results are calculated, which therefore still see the SP and boost from
    // before the payment.
    PaySkillCosts(*leader, a);
    StoreSituation(*leader);
    NextRecordBonuses(*leader);
    w.mButton14Held = gIsButtonHeldRaw(14, 0) ? 1 : 0;

    if (a.mIsAssist == 0 && a.mTargetCount <= 1 && !support) {
        if (const clsCharacter* first = gGetBattleUnit(a.mGetTarget(0))) QueueAssists(a, *leader, *first);
    }

    SetSeenMark(a.mSkillId);
    bool skip;
    // For side 1 these two skills follow the quick mode instead of the skip setting, and count as
    // seen even when they are not registered.
    if ((a.mSkillId == 911 || a.mSkillId == 915) && side == 1) {
        skip = gIsQuickModeActive();
        gSetGameFlag(2212);
    } else {
        skip = gIsAnimSkipActive(side);
    }
    // The short script needs both the skip setting and the seen mark. Otherwise the full script
    // runs and the skill is registered, which SetSeenMark asks about next time.
    if (skip && Flag(2212)) {
        gStartActionScript(&a, true);
    } else {
        gStartActionScript(&a, false);
        gRegisterMagicInEncyclopedia(a.mSkillId);
    }
    a.mQueueState = 3;
    return 1;
}

int32_t gExecuteAttack(int32_t side, stcBattleAction* action) {
    stcBattleAction& a = *action;
    stcBattleWork& w = W();
    clsCharacter* leader = gGetBattleUnit(a.mGetActor(0));
    clsCharacter* first = gGetBattleUnit(a.mGetTarget(0));
    if (leader == nullptr || first == nullptr || leader->mRecord == nullptr) {
        gGiveUpAction(action);
        return 0;
    }
    int32_t tower[kBattleUnitCount];
    const int32_t towerCount = gGetUnitTower(leader, tower);
    int32_t range;
    if (towerCount > 0) {
        range = gGetTowerAttackRange(towerCount, nullptr);
    } else {
        // Without a positive tower count the range is the leader's own plus what adjacent allies
        // add. A second weapon of kind 1 to 7 adds passive 40 + kind, so kind 3 reads passive 43.
        range = leader->mRecord->attackRange + gSumAdjacentAllyPassiveValue(leader, 862);
        if (a.mUseSubWeapon != 0) {
            const int32_t kind = leader->mRecord->equip[1].itemId != 0 ? leader->mRecord->equip[1].kind : 0;
            if (kind >= 1 && kind <= 7) range += gUnitPassive(*leader, 40 + kind);
        }
    }
    if (range < 1) range = 1;
    if (range > 9) range = 9;

    // The target may have moved out of reach since the record was queued. The record is then
    // stepped over by advancing actionPos, and an action not yet spent is given back to the
    // leader.
    if (!gUnitsWithinDistance(*leader, *first, range)) {
        if (a.mCountedCounter != 0) leader->mSubActionCount(1);
        ++w.actionPos;
        const bool refund = leader->mCarrying >= 0 ? gUnitActionFields(leader->mUnitIndex).mSecondActFlag == 0
                                                   : leader->mActionState != 2;
        if (refund) {
            leader->mSubActionCount(1);
            leader->mActionState = 0;
        }
        return 0;
    }
    // A missing weapon slot (below 0) is tested as slot 0. A carrying leader is not subject to the
    // line of fire.
    if (leader->mCarrying < 0 && leader->mIsSlotRestricted(a.mGetWeaponSlot() < 0 ? 0 : a.mGetWeaponSlot()) &&
        !gHasLineOfFire(*leader, first->mCellX, first->mCellZ)) {
        ++w.actionPos;
        leader->mActionState = 0;
        leader->mSubActionCount(1);
        return 0;
    }
    gUpdateRepeatCounter(&a);
    // Only a direct attack spends the leader's action; counters and assists leave its states
    // alone.
    if (a.mIsAssist == 0 && a.mCounterDepth == 0) {
        leader->mActionState = 2;
        if (leader->mMoveState == 1) leader->mMoveState = 2;
    }
    a.mFacing = static_cast<int16_t>(gGetFacingAngle(static_cast<int32_t>(first->mPos[0]),
                                                     static_cast<int32_t>(first->mPos[2]),
                                                     static_cast<int32_t>(leader->mPos[0]),
                                                     static_cast<int32_t>(leader->mPos[2])));
    leader->mTurnTo(a.mFacing);
    a.mAttackMode = 1;
    if (a.mCounterDepth > 0) {
        ShowBanner(a.mCounterDepth);
        gAdvanceRelationsOnCounter(&a);
    } else if (a.mIsAssist != 0) {
        ShowBanner(0);
        if (leader->mSide == 0 && gBattleFlowCounters().mAssistCount < 99) ++gBattleFlowCounters().mAssistCount;
    }

    const bool mayJoin = a.mCounterDepth == 0 && a.mIsAssist == 0;
    if (leader->mCarrying < 0) {
        NextRecordBonuses(*leader);
        if (mayJoin && gCanTeamAttackReach(*leader, *first) && !ObjectBlocks(*first)) {
            int16_t cands[kBattleUnitCount];
            const int32_t n = gFindTeamAttackPartners(*leader, cands, a.mFacing, first->mUnitIndex);
            for (int32_t i = 0; i < n && i < kBattleUnitCount; ++i) {
                clsCharacter* u = gGetBattleUnit(cands[i]);
                if (u == nullptr || u->mUnitIndex == first->mUnitIndex) continue;
                // The draw is made from 1 up, so a chance of 30 succeeds 30 times in 100 and a
                // chance of 0 not at all. mAlwaysJoin is looked at after the draw, which is thus
                // made either way.
                const bool joins = gCalcTeamUpChance(leader->mUnitIndex, u->mUnitIndex) >= gRand(100) + 1 ||
                                   gUnitRecordActionBytes(leader->mUnitIndex).mAlwaysJoin != 0;
                if (!joins) continue;
                // Team members are not passed to SpendMember, so unlike tower members they keep
                // their own action.
                if (!AddMember(a, *u, *leader, 5)) break;
                // Mode 5 is set once somebody has joined; with no partner the attack stays in mode
                // 1 and takes the single path below.
                a.mAttackMode = 5;
            }
            ListMembers(a);
        }
    } else {
        gBattleFlowCounters().mTowerAttackMark = 1;
        a.mAttackMode = 3;
        NextRecordBonuses(*leader);
        const int32_t n = towerCount < 0 ? -towerCount : towerCount;
        // Distance in steps along the grid. The members of a tower with count 3 join when the
        // target is at most 4 steps away; farther off the leader strikes alone, still in mode 3.
        const int32_t cells = std::abs(first->mCellX - leader->mCellX) + std::abs(first->mCellZ - leader->mCellZ);
        if (mayJoin && cells <= n + 1) {
            for (int32_t i = 0; i < n && i < kBattleUnitCount; ++i) {
                clsCharacter* u = gGetBattleUnit(tower[i]);
                if (u == nullptr || u == leader || u->mUnitIndex == first->mUnitIndex) continue;
                if (!AddMember(a, *u, *leader, 3)) break;
                SpendMember(*u);
            }
            ListMembers(a);
        }
    }
    StoreSituation(*leader);
    // QueueAssists has to stand before the side test: it queues the records for both sides, while
    // only side 0 has its leader noted.
    if (a.mIsAssist == 0 && QueueAssists(a, *leader, *first) > 0 && leader->mSide == 0) gNoteAssistLeader(*leader);
    // Queued after the assists, whereas gExecuteSkill queues its counters before them.
    if (gCanCounterAttack(*leader, *first, &a)) QueueCounter(*first, *leader, a, false);

    const bool skip = gIsAnimSkipActive(side);
    // Only an attack without members gets its result and script here; with members the team or
    // tower start below takes over.
    if (a.mJoinCount == 0) {
        a.mCalcAttackResult(leader, first, false);
        gClearSpreadList();
        gTakeSpreadShares(*first, a.mResult[0]);
        gSetGameFlag(2212);
        gStartActionScript(&a, skip);
        a.mQueueState = 3;
        return 1;
    }
    if (leader->mCarrying < 0) return StartTeamAttack(a, *leader, skip);
    int32_t points = 0;
    if (Flag(3434) && gMeetTowerChallenge(a.mJoinCount, &points)) {
        gAddModePoints(points);
        char line[128];
        gFormatMessageV(line, sizeof line, gGetText(60030), static_cast<int64_t>(points));
        const stcBattleNoticeHooks& notices = gBattleNoticeHooks();
        if (notices.mWindow != nullptr) notices.mWindow(gGetText(20128), line, -1, 164, -1, 150, 1, 0);
        gPlaySe(25);
    }
    return StartTowerAttack(a);
}

// Holds pointers to character records, not copies, so an entry is valid only as long as its record
// is.
stcBattleParticipants g_BattleParticipants = {};

void gClearBattleParticipants() { g_BattleParticipants = {}; }

void gRegisterBattleParticipant(const clsCharacter& unit) {
    const stcCharaRecord* r = unit.mRecord;
    if (r == nullptr || gIsObjectBattleUnit(unit)) return;
    // Only records of one origin are listed: 2 while flag 3438 is set, otherwise 0.
    if (r->origin != (Flag(3438) ? 2 : 0)) return;
    stcBattleParticipants& p = g_BattleParticipants;
    // A record is listed once however often its unit acts, and a full list ignores further ones.
    for (int32_t i = 0; i < p.mCount; ++i) {
        if (p.mRecords[i] == r) return;
    }
    if (p.mCount < kBattleParticipantCapacity) p.mRecords[p.mCount++] = r;
}

int32_t gExecuteAction(int32_t side, stcBattleAction* action) {
    stcBattleWork& w = W();
    if (const clsCharacter* leader = gGetBattleUnit(action->mGetActor(0))) {
        g_Cursor.mMoveTo(leader->mPos[0], leader->mPos[1], leader->mPos[2], 15.0f);
        // The cell is set at once and does not wait for the cursor's movement to the unit.
        g_Cursor.mCellX = static_cast<int16_t>(gWorldToCell(leader->mPos[0]));
        g_Cursor.mCellZ = static_cast<int16_t>(gWorldToCell(leader->mPos[2]));
    }
    const int32_t started = action->mSkillId != 0 ? gExecuteSkill(side, action) : gExecuteAttack(side, action);
    if (started == 0) return 0;
    w.mHudFlashState = 1;
    w.mHudFlashTimer = 20;
    gRefreshActionHighlights(action);
    gSetFrameSkipAllowed(1);
    // This follows the execution because AddMember extends the actor list there, so the members
    // who joined are registered along with the leader.
    for (int32_t i = 0; i < action->mActorCount; ++i) {
        if (const clsCharacter* u = gGetBattleUnit(action->mActors[i])) gRegisterBattleParticipant(*u);
    }
    if (action->mAnyTargetMarked()) gActionQueueHooks().mActionBanner(gGetText(80550));
    return 1;
}
