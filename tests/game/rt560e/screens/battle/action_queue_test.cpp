// The action queue, the execution and the after-effects over the command
// phases' world, with the program's own hooks installed: action scripts
// that end after a number of frames (the script archive built by the
// fixture writer), gRand answered by a draw script that also records the
// ranges asked, one queue step a frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_formulas.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_overlay.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/battle/action_execute.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "game/rt560e/screens/battle/after_effects.h"
#include "game/rt560e/screens/battle/exec_standins.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "game/add/pc/effect_popups.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/add/pc/popup_text_probe.h"
#include "tests/game/rt560e/field/unit/relation_world.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using fixtures::Imm;

// Script opcode with one operand, the number of frames to wait. WaitScript is its one user here,
// so an action script in these tests does nothing but last for a while.
constexpr int32_t kWaitFrames = 0x0a00;

// An action of unit 0 on unit 1.
stcBattleAction ZeroOnOne() {
    // The record lives on the stack and never enters the queue. It serves tests that hand an
    // action straight to one function, such as gExecuteAction or gAwardBonusPoints. Tests that
    // need the queue use QueueAttack, which fills a slot of g_BattleActions.
    stcBattleAction a;
    a.mClear();
    a.mAddActor(0);
    a.mAddTarget(0, 1);
    return a;
}

// The sound hook gets a free function, so the numbers it reports are collected in a global. SetUp
// does not empty it: a test that counts sounds must clear it first and must take the hook off at
// its end.
std::vector<int32_t> g_QueueSounds;
void RecordQueueSound(int32_t number) { g_QueueSounds.push_back(number); }

// A script that waits n frames and ends.
std::vector<uint8_t> WaitScript(int32_t frames) {
    fixtures::ScriptAssembler a;
    a.Op(kWaitFrames, {Imm(frames)}).End();
    return a.Bytes();
}

// The fixture for every test below. A test places units with Actor and Enemy, queues records with
// QueueAttack or QueueCentredSkill, then advances frames with Step or RunQueue and reads the
// outcome from the records and from g_BattleWork. Nearly all of that state is global to the
// program, so SetUp and TearDown put much of it back, and a test that touches more restores it
// itself.
class ActionQueue : public commandtest::CommandScene {
protected:
    void SetUp() override {
        // The base scene comes up first and, in TearDown, goes down last, so the hooks, scripts
        // and counters set here stand on a complete scene for their whole life.
        CommandScene::SetUp();
        gClearDrawCallbacks();
        gSetGamePaused(0);
        gInstallGameHooks();
        g_ActionQueue = {};
        gClearSpreadList();
        gResetChainDisplayTotal();
        gClearUnitActionFields();
        // The vanish tests compare these counters with absolute numbers, such as an mVanishCount
        // of 2, so counts left by an earlier test would make them fail.
        gBattleFlowCounters() = {};
        for (stcBattleAction& a : g_BattleSubActions) a.mClear();
        // 12000100 is the script of a plain attack with weapon kind 0 or 1, and 11000000 is the
        // fallback when an action has no script of its own. 12000003 is started when the queue
        // finishes. Their different lengths of 3, 2 and 5 frames make the queue wait over several
        // steps.
        LoadScripts({{12000003, WaitScript(5)}, {12000100, WaitScript(3)}, {11000000, WaitScript(2)}});
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        // The order matters: running scripts are stopped, then twenty draw passes let the
        // remaining callbacks run out, and only then is the script data freed, so none of those
        // passes meets a freed archive. The callback list is cleared after that.
        gResetScripts();
        for (int32_t i = 0; i < 20; ++i) gRunDrawCallbacks();
        script.mFreeData();
        gClearDrawCallbacks();
        // Unloads the texts of BindTexts while mTextBytes still exists, so the next test starts
        // without them.
        gLoadGameText(nullptr, 0);
        gRemoveGameHooks();
        // Game flags are global, and a failed ASSERT leaves a test before it reaches its own
        // clearing. TearDown still runs then, so the flags listed here are cleared in that case
        // too.
        for (int32_t f : {2212, 3599, 3601, 3605, 3610, 3621, 3622, 3900, 4001, 4002, 4003, 8611}) gClearGameFlag(f);
        CommandScene::TearDown();
    }

    // Replaces the whole archive, so a test that calls this has only the scripts it names, and an
    // empty list leaves none at all. Tests use that to force the fallbacks. The ASSERT inside
    // leaves only this helper when it fails; the calling test goes on.
    void LoadScripts(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& scripts) {
        script.mFreeData();
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat(scripts);
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), 16));
        std::memset(script.mTalkData, 0, 16);
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        script.mLoadData();
    }
    // Replaces the skill table with one row for each pair of passive id and value. Passives bound
    // by an earlier call are gone afterwards, so a test must name all those it needs in one call.
    void BindPassives(const std::vector<std::pair<uint16_t, uint8_t>>& values) {
        std::vector<fixtures::RowBytes> rows;
        for (const auto& [id, value] : values) rows.push_back(fixtures::SkillRow(id, value));
        g_SkillDat.mClear();
        // The bytes are owned through a pointer in mTables, so the address bound in the next line
        // stays valid after this function returns and also when mTables grows with a later table.
        mTables.push_back(std::make_unique<std::vector<uint8_t>>(fixtures::MakePlainMember(rows)));
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mTables.back()->data(), mTables.back()->size(), "passives"));
    }
    void BindTexts(const std::vector<std::pair<uint32_t, const char*>>& texts) {
        std::vector<fixtures::GameTextEntry> entries;
        for (const auto& [id, text] : texts) entries.push_back({id, 0, text});
        // Callers may list the texts in any order, as CounterBannerTexts does with 50287 before
        // 50286; the entries reach the file writer by ascending id.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        mTextBytes = fixtures::MakeGameStringFile(entries);
        gLoadGameText(mTextBytes.data(), mTextBytes.size());
    }

    // A plain attack of the actor on the unit's cell, queued.
    static stcBattleAction* QueueAttack(int32_t actor, int32_t target) {
        // gives null when the queue has no free slot, which callers that fill the queue must
        // check. The target has to be placed on the map before this call, since its cell is read
        // here and not when the attack plays.
        stcBattleAction* a = gNextActionSlot();
        if (a == nullptr) return nullptr;
        a->mClear();
        a->mAddActor(actor);
        a->mAddTarget(0, target);
        const clsCharacter& t = g_BattleUnits[target];
        // The aim is the centre of the target's cell on a grid of 12 units a cell: cell 11 gives
        // 11 * 12 + 6 = 138.
        a->mTargetX = static_cast<int16_t>(t.mCellX * 12 + 6);
        a->mTargetZ = static_cast<int16_t>(t.mCellZ * 12 + 6);
        // The record is filled before it is appended. The caller gets the slot itself and not a
        // copy, so it can still set mSkipAction or mSkillId before the first step and read
        // mScriptDone or mChainCount after the last.
        gAppendActionSlot();
        return a;
    }
    // The actor's skill (area centred on the target's cell) on the unit,
    // alone in the queue; the actor's plan aims it there.
    static stcBattleAction* QueueCentredSkill(clsCharacter* actor, uint16_t skill, int32_t target) {
        // Setting both count and position to 0 drops whatever an earlier round left, so the record
        // taken next is the first the queue plays.
        g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
        stcBattleAction* a = gNextActionSlot();
        if (a == nullptr) return nullptr;
        const clsCharacter& t = g_BattleUnits[target];
        a->mClear();
        a->mAddActor(actor->mUnitIndex);
        a->mSetSkill(skill, commandtest::kAreaCentre);
        a->mAddTarget(0, target);
        a->mTargetX = static_cast<int16_t>(t.mCellX * 12 + 6);
        a->mTargetZ = static_cast<int16_t>(t.mCellZ * 12 + 6);
        // The plan holds the area, its centre cell, a turn of 0 and the cell the actor aims from.
        // With the actor on (10, 10) and the target on (11, 10) that is area, 11, 10, 0, 10, 10.
        // The queue gathers the targets of an area again when the action starts, so the plan has
        // to agree with mAddTarget, and the callers check mHasTarget afterwards.
        const int16_t words[6] = {commandtest::kAreaCentre, t.mCellX, t.mCellZ, 0, actor->mCellX, actor->mCellZ};
        for (int32_t k = 0; k < 6; ++k) actor->mCommandWords[k] = words[k];
        gAppendActionSlot();
        return a;
    }
    // One frame: the team records recounted (as the battle task does before
    // its phase), the queue's step, then the scripts' draw pass.
    static int32_t Step() {
        gRecountTeams(g_BattleTeams);
        const int32_t done = gRunActionQueue(0);
        // The scripts advance here, after the queue has had its step. A script the queue has just
        // started gets its first pass in the same frame, and the pass also runs on the frame in
        // which the queue reports done.
        gRunDrawCallbacks();
        return done;
    }
    // Frames until the queue reports done; the frames taken, or -1.
    static int32_t RunQueue(int32_t limit = 600) {
        // Counting starts at 1, so a finished queue gives a positive number and
        // ASSERT_GT(RunQueue(), 0) is the usual check. The limit turns a queue that waits for ever
        // into a failed test instead of a hang.
        for (int32_t f = 1; f <= limit; ++f) {
            if (Step() == 1) return f;
        }
        return -1;
    }

    // Holds the bytes of the text file for as long as the fixture lives; TearDown unloads the
    // texts before it goes.
    std::vector<uint8_t> mTextBytes;
};

// ---------------------------------------------------------------- the queue

TEST_F(ActionQueue, EmptyQueueFinishesAtOnce) {
    g_BattleWork.actionCount = 0;
    g_BattleWork.actionPos = 0;
    g_BattleWork.mHudFlashState = 1;
    // Called directly and not through Step, so no draw pass follows: the script 12000003 that the
    // finish starts has not advanced and is still running when it is checked below.
    EXPECT_EQ(gRunActionQueue(0), 1);
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    EXPECT_EQ(g_BattleWork.actionPos, 0);
    EXPECT_TRUE(script.mIsScriptRunning(12000003));
    EXPECT_EQ(gCheckGameFlag(3599), 0);
    // Finishing the queue moves a flash in state 1 on to state 2 and gives it 20 frames.
    EXPECT_EQ(g_BattleWork.mHudFlashState, 2);
    EXPECT_EQ(g_BattleWork.mHudFlashTimer, 20);
}

TEST_F(ActionQueue, FullQueuePlaysEveryRecordWithoutCounters) {
    Actor(0, 10, 10, {});
    Actor(2, 10, 12, {});
    Actor(3, 12, 10, {});
    Enemy(1, 11, 10);
    Enemy(4, 11, 12);
    stcBattleAction* first = QueueAttack(0, 1);
    stcBattleAction* second = QueueAttack(2, 4);
    stcBattleAction* third = QueueAttack(3, 1);
    ASSERT_NE(third, nullptr);
    fixtures::RuleDraws draws(7);
    int32_t most = 0, frames = 0;
    for (frames = 1; frames <= 600; ++frames) {
        // The count is sampled before each step because the step that finishes the queue sets it
        // back to 0. A counter or an assist appended on the way would push the highest sample
        // above the three records queued here.
        most = std::max(most, g_BattleWork.actionCount);
        if (Step() == 1) break;
    }
    ASSERT_LE(frames, 600) << "the queue never finished";
    EXPECT_EQ(most, 3) << "no counter or assist was appended";
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    // Finishing resets the queue's count and position but leaves the records as they were, so the
    // three pointers still show how each attack ended.
    for (stcBattleAction* a : {first, second, third}) {
        EXPECT_EQ(a->mScriptDone, 1);
        EXPECT_EQ(a->mAttackMode, 1);
        EXPECT_EQ(a->mScriptNumber, 12000100) << "weapon kind 0 counts as kind 1";
        EXPECT_NE(a->mAfterEffectDone, 0);
    }
    EXPECT_EQ(Step(), 1) << "the next frame finds the queue empty again";
}

TEST_F(ActionQueue, TheExecutionPointsTheCursorAndItsCellAtTheLeader) {
    Actor(0, 10, 12, {});
    Enemy(1, 11, 12);
    stcBattleAction* a = QueueAttack(0, 1);
    // The cursor starts on a cell far from both units, so finding it on (10, 12) proves that the
    // execution moved it there.
    g_Cursor.mCellX = g_Cursor.mCellZ = 0;
    fixtures::RuleDraws draws(5);
    // The loop stops at queue state 3, in which a record waits for its script, so the cursor is
    // checked while the attack is under way. An attack that does not get there within 30 frames
    // fails at the next line.
    for (int32_t f = 0; f < 30 && a->mQueueState != 3; ++f) Step();
    ASSERT_EQ(a->mQueueState, 3) << "the attack was never carried out";
    EXPECT_EQ(g_Cursor.mCellX, 10);
    EXPECT_EQ(g_Cursor.mCellZ, 12);
}

TEST_F(ActionQueue, UnderFlag3400TheScriptOverlayHidesWhileTheQueuePlays) {
    Actor(0, 10, 10, {});
    Enemy(1, 11, 10);
    // Two unused entries of the unit table serve as the overlay's objects. They are visible at the
    // start, so a change of mVisible can only come from the queue.
    ChrAnmObj& first = g_BattleUnits[10];
    ChrAnmObj& second = g_BattleUnits[11];
    for (ChrAnmObj* o : {&first, &second}) {
        o->mDisplayKind = 2;
        o->mVisible = 1;
    }
    g_ScriptOverlay = {0, {&first, &second}};
    // The round without the flag comes first, since the loop sets 3400 and does not take it back.
    // In both rounds the state is read twice: after one step, when only the flag hides the
    // objects, and after the queue's end, when they must be visible again.
    for (bool flag : {false, true}) {
        if (flag) gSetGameFlag(3400);
        QueueAttack(0, 1);
        fixtures::RuleDraws draws(50);
        Step();
        EXPECT_EQ(g_ScriptOverlay.mMode, flag ? 1 : 0) << "flag " << flag;
        EXPECT_EQ(first.mVisible, flag ? 0 : 1) << "flag " << flag;
        EXPECT_EQ(second.mVisible, flag ? 0 : 1) << "flag " << flag;
        ASSERT_GT(RunQueue(), 0);
        EXPECT_EQ(g_ScriptOverlay.mMode, 0) << "flag " << flag;
        EXPECT_EQ(first.mVisible, 1) << "flag " << flag;
        EXPECT_EQ(second.mVisible, 1) << "flag " << flag;
    }
    // The overlay points at entries of the global unit table, so it is emptied before other tests
    // use those units.
    g_ScriptOverlay = {};
    first.mDisplayKind = second.mDisplayKind = 0;
}

TEST_F(ActionQueue, ChainCounterFollowsTheTargets) {
    const struct {
        const char* name;
        int32_t secondTarget;
        int16_t chainOfSecond;
    } cases[] = {{"same target", 1, 1}, {"new target", 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The chain state outlives a queue. Without this reset the second case would begin with
        // the targets of the first as its previous ones, and its first attack could count as a
        // continued chain.
        g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
        g_BattleWork.mChainCounter = 0;
        g_BattleWork.mPrevTargetCount = 0;
        Actor(0, 10, 10, {});
        Actor(2, 12, 10, {});
        Enemy(1, 11, 10);
        Enemy(4, 11, 11);
        for (stcBattleAction& a : g_BattleActions) a.mClear();
        QueueAttack(0, 1);
        stcBattleAction* second = QueueAttack(2, c.secondTarget);
        // A chain display total left over: a broken chain resets it.
        gSetChainDisplayTotal(5, 9, 30);
        fixtures::RuleDraws draws(3);
        ASSERT_GT(RunQueue(), 0);
        EXPECT_EQ(second->mChainCount, c.chainOfSecond);
        if (c.chainOfSecond == 0) {
            EXPECT_EQ(g_ActionQueue.mChainTotal.mTarget, 0);
            // A reset total has mFramesTotal 1 and not 0, while mTarget goes from the 5, 9, 30 set
            // above to 0. In the case with the same target the total is not checked, because the
            // attacks go on adding to it.
            EXPECT_EQ(g_ActionQueue.mChainTotal.mFramesTotal, 1);
        }
    }
}

TEST_F(ActionQueue, SkipsLowerTheChainNeverBelowZeroAndSetPiecesBreakIt) {
    const struct {
        const char* name;
        int16_t skill;
        int32_t chainBefore;
        int32_t chainAfter;
    } cases[] = {
        {"skipped on a new chain", 0, 0, 0},
        {"skipped while chained", 0, 2, 2},  // same targets: 3, then the skip takes one
        {"set piece 10903", 10903, 2, 0},
        {"set piece 10904", 10904, 2, 0},
    };
    Actor(0, 10, 10, {});
    Enemy(1, 11, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
        g_BattleWork.mChainCounter = c.chainBefore;
        // A chain goes on only if the targets are those of the action before. For a case that
        // starts inside a chain, unit 1 is therefore entered as the previous target; for a new
        // chain the list is left empty by its count.
        g_BattleWork.mPrevTargetCount = c.chainBefore > 0 ? 1 : 0;
        g_BattleWork.mPrevTargets[0] = 1;
        stcBattleAction* a = QueueAttack(0, 1);
        a->mSkillId = c.skill;
        a->mSkipAction = 1;
        // A skipped record uses up a whole call, which answers 0 after moving the position on.
        // Only the next call finds the position at the end and answers 1. In the first case the
        // skip would take one from a counter of 0, and the counter stays at 0.
        EXPECT_EQ(gRunActionQueue(0), 0);
        EXPECT_EQ(g_BattleWork.actionPos, 1) << "the record was skipped";
        EXPECT_EQ(g_BattleWork.mChainCounter, c.chainAfter);
        EXPECT_EQ(gRunActionQueue(0), 1);
    }
}

// A plain attack that lands two or more deep in a chain on the attacker's
// partner grows their combo relation (progress kind 9), even when the record
// is then skipped; a chain's first hits and skills do not.
TEST_F(ActionQueue, APlainAttackDeepInAChainOnThePartnerGrowsTheComboRelation) {
    relationtest::ScopedRelations relations({{.id = 1, .effectKind = 9, .progressKind = 9}});
    stcCharaRecord* attacker = Actor(0, 10, 10, {})->mRecord;
    stcCharaRecord* partner = Actor(2, 11, 10, {})->mRecord;
    attacker->charaNumber = 100;
    partner->charaNumber = 102;
    relationtest::ScopedRelations::Join(*attacker);
    const struct {
        const char* name;
        int32_t chainBefore;
        int16_t skill;
        int32_t progress;
    } cases[] = {
        {"the first hit of a chain", 0, 0, 0},
        {"the second hit of a chain", 1, 0, 1},
        {"a skill in a chain", 1, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Progress adds up within a slot, so the relation is cleared and started again for each
        // case. The expected 0 or 1 is then the gain of this one attack.
        attacker->relation.mClearSlot(0);
        relationtest::ScopedRelations::Start(*attacker, 0, *partner);
        g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
        // With a chain of 1 before it and unit 2 as the previous target, the attack raises the
        // counter to 2, the depth at which the relation grows. The skip lowers the counter again
        // afterwards, but the progress stays. The same start with skill 5 gives nothing.
        g_BattleWork.mChainCounter = c.chainBefore;
        g_BattleWork.mPrevTargetCount = c.chainBefore > 0 ? 1 : 0;
        g_BattleWork.mPrevTargets[0] = 2;
        stcBattleAction* a = QueueAttack(0, 2);
        a->mSkillId = c.skill;
        a->mSkipAction = 1;
        EXPECT_EQ(gRunActionQueue(0), 0);
        EXPECT_EQ(attacker->relation.mGetProgress(0), c.progress);
        EXPECT_EQ(gRunActionQueue(0), 1);
    }
}

TEST_F(ActionQueue, AGivenUpActionKeepsTheActorReservedWhileTheUnitItCarriesStillMoves) {
    // The actor carries unit 2; while that unit is away from its rest or
    // its walk is under way, the actor's act state stays reserved.
    const struct {
        const char* name;
        float offRest;
        uint8_t moving;
        int16_t skill;
        int32_t actState;
    } cases[] = {
        {"carried unit at rest", 0.0f, 0, 0, 0},
        {"carried unit walking", 0.0f, 1, 0, 1},
        {"carried unit away from its rest", 5.0f, 0, 0, 1},
        {"skill 956 ignores the carried unit", 0.0f, 1, 956, 0},
    };
    clsCharacter* actor = Actor(0, 10, 10, {});
    Enemy(1, 11, 10);
    clsCharacter* top = Actor(2, 10, 10, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
        actor->mCarrying = 2;
        actor->mActionState = 1;
        actor->mActionCount = 3;
        // Only the x coordinate of the rest position is shifted. A gap of 5 on one axis is enough
        // for the carried unit to count as away from its rest.
        top->mRestPos[0] = top->mPos[0] + c.offRest;
        top->mRestPos[1] = top->mPos[1];
        top->mRestPos[2] = top->mPos[2];
        top->mMovingFlag = c.moving;
        stcBattleAction* a = QueueAttack(0, 1);
        a->mSkillId = c.skill;
        gGiveUpAction(a);
        EXPECT_EQ(g_BattleWork.actionPos, 1);
        EXPECT_EQ(actor->mActionState, c.actState);
        // Releasing the actor also gives back the action that was counted, so 3 becomes 2. While
        // the carried unit holds the reservation, both the state and the count stay. The queue
        // moves past the record in either case.
        EXPECT_EQ(actor->mActionCount, c.actState == 0 ? 2 : 3);
    }
    actor->mCarrying = -1;
}

TEST_F(ActionQueue, HeightWindowsByRangeIndex) {
    // The cases sit on or just past the limits. At index 0 a difference of 12 passes and 13 does
    // not, while a bow still passes with 24. Negative differences are limited too: -12 passes at
    // index 1 and -37 fails at index 3. The cases at index 11 and beyond pass only with a
    // difference of 0, with a bow as well.
    const struct {
        int32_t index;
        bool bow;
        int32_t difference;
        bool allowed;
    } cases[] = {
        {0, false, 12, true},   {0, false, 13, false},  {0, true, 24, true},    {1, false, -12, true},
        {3, false, -37, false}, {10, true, 132, true},  {10, false, 121, false}, {11, false, 0, true},
        {11, true, 1, false},   {144, false, 0, true},  {144, false, 12, false}, {20, true, -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gHeightWindowAllows(c.index, c.bow, c.difference), c.allowed)
            << "index " << c.index << " bow " << c.bow << " difference " << c.difference;
    }
}

TEST_F(ActionQueue, RetargetPicksTheRememberedUnitOrTheHighest) {
    Actor(0, 10, 10, {});
    // Both enemies stand on the aimed cell, so the cell alone does not decide between them: either
    // the remembered target or the height must.
    clsCharacter* low = Enemy(1, 11, 10);
    clsCharacter* high = Enemy(2, 11, 10);
    low->mPos[1] = 10.0f;
    high->mPos[1] = 4.0f;  // smaller y stands higher
    stcBattleAction a = ZeroOnOne();
    a.mTargetX = 11 * 12 + 6;
    a.mTargetZ = 10 * 12 + 6;
    ASSERT_TRUE(gRetargetPlainAttack(&a));
    EXPECT_EQ(a.mGetTarget(0), 1) << "the remembered unit is in reach";

    a.mResetTargets();
    // Unit 7 is remembered but does not stand on the aimed cell, so the choice falls to the units
    // that do. Of the heights 10 and 4 the smaller wins, which is unit 2.
    a.mAddTarget(0, 7);  // not on the cell
    ASSERT_TRUE(gRetargetPlainAttack(&a));
    EXPECT_EQ(a.mGetTarget(0), 2) << "the candidate with the smallest height coordinate";

    // From afar the last window holds: the same standing height is in reach.
    clsCharacter* far = Enemy(3, 30, 10);
    a.mResetTargets();
    a.mAddTarget(0, 3);
    a.mTargetX = 30 * 12 + 6;
    ASSERT_TRUE(gRetargetPlainAttack(&a));
    EXPECT_EQ(a.mGetTarget(0), 3);
    (void)far;

    a.mResetTargets();
    // No unit stands on the aimed cell, so there is nothing to choose from and the function
    // reports failure, even though unit 3 is still remembered as the target.
    a.mTargetX = 40 * 12 + 6;  // an empty cell
    EXPECT_FALSE(gRetargetPlainAttack(&a));
}

TEST_F(ActionQueue, ActionWithoutAnyScriptCountsAsPlayed) {
    LoadScripts({{12000003, WaitScript(1)}});  // no action script, no fallback
    Actor(0, 10, 10, {});
    Enemy(1, 11, 10);
    stcBattleAction* a = QueueAttack(0, 1);
    fixtures::RuleDraws draws(5);
    // When neither a script nor a fallback exists, starting the action marks mScriptDone at once,
    // so the queue does not wait. Without that mark the queue would stay on the record until the
    // limit of 60 frames.
    ASSERT_GT(RunQueue(60), 0) << "the queue waited for a script that never ran";
    EXPECT_EQ(a->mScriptDone, 1);
}

// ---------------------------------------------------------------- scripts

TEST_F(ActionQueue, ScriptNumbersAndFallbacks) {
    BindSkills({{123}});
    clsCharacter* u = Actor(0, 10, 10, {123});
    Enemy(1, 11, 10);
    stcBattleAction a = ZeroOnOne();
    // The number is 12000000 plus the skill, or plus a hundred times the weapon kind for a plain
    // attack, with kind 0 counted as 1. Kind 3 gives 12000300 and skill 123 gives 12000123. The
    // short version adds 100000 more, so skill 123 becomes 12100123.
    const struct {
        int16_t skill;
        uint8_t weaponKind;
        bool skip;
        uint32_t number;
    } cases[] = {{0, 0, false, 12000100}, {0, 3, false, 12000300}, {0, 0, true, 12100100},
                 {123, 0, false, 12000123}, {123, 0, true, 12100123}};
    for (const auto& c : cases) {
        a.mSkillId = c.skill;
        u->mRecord->attackType = c.weaponKind;
        EXPECT_EQ(gActionScriptNumber(a, c.skip), c.number) << "skill " << c.skill << " kind " << int(c.weaponKind);
    }
    u->mRecord->attackType = 0;

    // None of the exact numbers is in this archive, so each call shows a fallback. The short
    // script of skill 123 finds 12100120. Its long script has no rounded one either and takes
    // 11000000, and the short plain attack takes 11100000.
    LoadScripts({{12100120, WaitScript(1)}, {11000000, WaitScript(1)}, {11100000, WaitScript(1)}});
    a.mSkillId = 123;
    EXPECT_EQ(gStartActionScript(&a, true), 12100120u) << "the short script rounded to a multiple of 10";
    EXPECT_EQ(gStartActionScript(&a, false), 11000000u);
    a.mSkillId = 0;
    EXPECT_EQ(gStartActionScript(&a, true), 11100000u);
    LoadScripts({});
    // Set back to 0 so that the 1 checked below must come from this call, which finds no script at
    // all, answers 0 and marks the action as played.
    a.mScriptDone = 0;
    EXPECT_EQ(gStartActionScript(&a, false), 0u);
    EXPECT_EQ(a.mScriptDone, 1);
}

// A skill executed in battle marks its magic.dat row (number 0 here) as seen
// in the encyclopedia's magic book.
TEST_F(ActionQueue, ASkillUsedInBattleIsMarkedSeenInTheMagicBook) {
    BindSkills({{123}});
    // The marks are global and are zeroed before the test and again after it: before, so that the
    // skill starts as unseen, and after, so that other tests do not find it in the book.
    std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
    LoadScripts({{12000123, WaitScript(1)}});
    Actor(0, 10, 10, {123});
    Enemy(1, 11, 10);
    EXPECT_FALSE(gIsMagicRegistered(123));
    stcBattleAction a = ZeroOnOne();
    a.mSkillId = 123;
    fixtures::RuleDraws draws(50);
    // The action is executed directly, without a queue that would wait for its script. That is why
    // the test stops the script itself at the end.
    ASSERT_EQ(gExecuteAction(0, &a), 1);
    EXPECT_TRUE(gIsMagicRegistered(123));
    EXPECT_EQ(g_EncyclopediaMarks[kMagicMarksAt], 1);
    std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
    gResetScripts();
}

// A knock-back skill played through the queue of phase 300 pushes the
// target it hits away from the actor to the end of its path: as far as the
// skill's cells reach, and only while the next cell is free (a unit three
// cells on stops it one cell before), on the cell's ground.
TEST_F(ActionQueue, AKnockBackSkillPushesItsTargetToTheEndOfItsPath) {
    // The target starts on cell 11 with the actor on 10, so it is pushed towards higher x. One
    // cell takes it to 12. Three cells would take it to 14, where unit 2 stands, so it stops on
    // 13.
    const struct {
        const char* name;
        uint8_t knockback;
        int32_t cell;
    } cases[] = {
        {"no knock-back", 0, 11},
        {"one cell", 1, 12},
        {"three cells, the third taken", 3, 13},
    };
    // Ground everywhere: a cell without ground ends a path.
    cursortest::ResetHeights(-10.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commandtest::SkillDesc skill{10002, commandtest::kAreaCentre};
        skill.knockback = c.knockback;
        skill.powerRow = 0;  // no damage: the target stands
        BindSkills({skill});
        LoadScripts({{12010002, WaitScript(1)}});
        clsCharacter* actor = Actor(0, 10, 10, {10002});
        clsCharacter* target = Enemy(1, 11, 10);
        Enemy(2, 14, 10);
        stcBattleAction* a = QueueCentredSkill(actor, 10002, 1);
        ASSERT_NE(a, nullptr);
        fixtures::RuleDraws draws(50);
        fixtures::BattlePhaseDriver driver(BATTLE_PHASE_ACTIONS);
        // The phase leaves BATTLE_PHASE_ACTIONS by itself once the queue is done, which ends the
        // loop early. The scripts need their own pass after each frame of the driver, as in Step,
        // or the queue would wait until the limit.
        for (int32_t f = 0; f < 600 && fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_ACTIONS; ++f) {
            driver.Frame();
            gRunDrawCallbacks();
        }
        ASSERT_NE(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_ACTIONS) << "the queue played";
        ASSERT_TRUE(a->mHasTarget(1));
        EXPECT_GT(target->mGetHp(), 0);
        EXPECT_EQ(target->mCellX, c.cell);
        EXPECT_EQ(target->mCellZ, 10);
        EXPECT_FLOAT_EQ(target->mPos[0], 12.0f * c.cell + 6.0f);
        EXPECT_FLOAT_EQ(target->mPos[2], 12.0f * 10 + 6.0f);
        // The height must be that of the ground set by ResetHeights above: a pushed unit is put on
        // the ground of its new cell.
        EXPECT_FLOAT_EQ(target->mPos[1], -10.0f);
        gResetScripts();
        // The next round enters the action phase afresh through its own driver, so this one leaves
        // the battle in the field phase with no script running.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
    cursortest::ResetHeights();
}

// A skill whose row has its movement-end byte takes the move from the
// targets that could still move; without it they keep it.
TEST_F(ActionQueue, ASkillWithTheMovementEndByteStopsItsTargetsMoving) {
    for (const uint8_t end : {uint8_t{0}, uint8_t{1}}) {
        commandtest::SkillDesc skill{10001, commandtest::kAreaCentre};
        skill.movementEnd = end;
        BindSkills({skill});
        LoadScripts({{12010001, WaitScript(1)}});
        clsCharacter* actor = Actor(0, 10, 10, {10001});
        clsCharacter* enemy = Enemy(1, 11, 10);
        enemy->mMoveState = 1;
        stcBattleAction* a = QueueCentredSkill(actor, 10001, 1);
        ASSERT_NE(a, nullptr);
        fixtures::RuleDraws draws(50);
        // One step is enough to gather the targets and change their move state from 1 to 2. The
        // rest of the queue is played out only after the checks, so that the next round starts
        // with an empty queue.
        Step();
        ASSERT_TRUE(a->mHasTarget(1)) << "the skill reached the enemy (byte " << int(end) << ")";
        EXPECT_EQ(enemy->mMoveState, end == 1 ? 2 : 1) << "byte " << int(end);
        RunQueue();
        gResetScripts();
    }
}

TEST_F(ActionQueue, TheSidesAnimationSkipOptionPicksTheShortScript) {
    // Option 12 skips the player side's animations, option 13 the computer
    // side's; holding button 14 inverts either.
    LoadScripts({{12000100, WaitScript(1)}, {12100100, WaitScript(1)}});
    Actor(0, 10, 10, {});
    Enemy(1, 11, 10);
    // The options are global settings, so both are read before the first case and put back after
    // the last.
    const int32_t saved12 = gGetOption(12), saved13 = gGetOption(13);
    const struct {
        int32_t side, option12, option13;
        bool holdInvert;
        uint32_t script;
    } cases[] = {
        {0, 0, 0, false, 12000100}, {0, 1, 0, false, 12100100}, {0, 0, 1, false, 12000100},
        {1, 0, 1, false, 12100100}, {1, 1, 0, false, 12000100}, {0, 1, 0, true, 12000100},
        {1, 0, 0, true, 12100100},
    };
    for (const auto& c : cases) {
        gSetOption(12, c.option12);
        gSetOption(13, c.option13);
        if (c.holdInvert) cursortest::SetButtons({14});
        stcBattleAction a = ZeroOnOne();
        fixtures::RuleDraws draws(50);
        ASSERT_EQ(gExecuteAction(c.side, &a), 1);
        EXPECT_EQ(static_cast<uint32_t>(a.mScriptNumber), c.script)
            << "side " << c.side << " options " << c.option12 << c.option13 << " held " << c.holdInvert;
        // The button is released after each case, since a held one would invert the result of the
        // next.
        cursortest::ReleaseButtons();
        gResetScripts();
    }
    gSetOption(12, saved12);
    gSetOption(13, saved13);
}

// ---------------------------------------------------------------- counters

TEST_F(ActionQueue, CounterBannerTexts) {
    BindTexts({{50287, "O"}, {50286, "S"}, {80551, "m"}, {600018, "E"}, {80552, "H"}});
    const struct {
        int32_t depth;
        std::string text;
    } cases[] = {{0, "H"}, {1, "O"}, {2, "SmE"}, {3, "SmmE"}, {20, "S" + std::string(14, 'm') + "E"}};
    for (const auto& c : cases) {
        char out[128];
        gFormatCounterBanner(c.depth, out, sizeof out);
        EXPECT_EQ(out, c.text) << "depth " << c.depth;
    }
    // A long text is cut at the buffer.
    char small[4];
    gFormatCounterBanner(20, small, sizeof small);
    // Four bytes hold three characters and the terminating zero, so the cut text still ends
    // properly.
    EXPECT_STREQ(small, "Smm");
}

TEST_F(ActionQueue, CounterCheckRollsAgainstTheActionCount) {
    clsCharacter* a = Actor(0, 10, 10, {});
    clsCharacter* t = Actor(1, 11, 10, {});
    t->mSide = 1;
    t->mRecord->attackRange = 1;
    gUnitRecordActionBytes(1).mCounterStat = 1;
    stcBattleAction action;
    action.mClear();
    const struct {
        const char* name;
        int32_t roll;
        int32_t actions;
        uint8_t guaranteed;
        bool counters;
    } cases[] = {
        {"roll passes", 99, 0, 0, true},
        {"limit used", 0, 1, 0, false},
        {"guaranteed", 99, 5, 1, true},
    };
    for (const auto& c : cases) {
        t->mActionCount = c.actions;
        gUnitRecordActionBytes(1).mGuaranteedCounters = c.guaranteed;
        // The field roll is not the number drawn: a case with 99 makes gRand answer 0, and a case
        // with 0 makes it answer 99.
        fixtures::RuleDraws draws(1, {c.roll == 99 ? 0 : 99});
        EXPECT_EQ(gCanCounterAttack(*a, *t, &action), c.counters) << c.name;
        // The draw from 100 is made in every case, even when the limit is used up or the counter
        // is guaranteed. Making it only when it matters would shift all the draws that follow it.
        EXPECT_EQ(draws.asked(), std::vector<int32_t>{100}) << c.name;
    }
    t->mRecord->attackRange = 0;
    fixtures::RuleDraws draws(1);
    // With a reach of 0 the check ends before the roll, so no draw is made, and the guaranteed
    // counter left from the last case does not help.
    EXPECT_FALSE(gCanCounterAttack(*a, *t, &action)) << "out of the target's reach";
    EXPECT_EQ(draws.count(), 0);
}

TEST_F(ActionQueue, AWeaponThatNeedsALineCountersOnlyAlongItsRowOrColumn) {
    BindPassives({{829, 1}});
    clsCharacter* a = Actor(0, 10, 10, {});
    clsCharacter* t = Actor(1, 11, 11, {});
    t->mSide = 1;
    // A reach of 3 covers both cells used below, and the action count is set to 0 for each case,
    // so a refusal can only come from the need for a line. The last case shows this: another
    // weapon counters from the same diagonal.
    t->mRecord->attackRange = 3;
    gUnitRecordActionBytes(1).mCounterStat = 1;
    stcBattleAction action;
    action.mClear();
    const struct {
        const char* name;
        int32_t cx, cz;
        uint8_t kind;
        uint16_t family;
        bool passive829;
        bool counters;
    } cases[] = {
        {"kind 5 on a diagonal", 11, 11, 5, 0, false, false},
        {"kind 5 on the row", 12, 10, 5, 0, false, true},
        {"kind 5 with passive 829", 11, 11, 5, 0, true, true},
        {"class family 219", 11, 11, 1, 219, false, false},
        {"another weapon", 11, 11, 1, 0, false, true},
    };
    for (const auto& c : cases) {
        t->mSetPosition(static_cast<float>(c.cx * 12 + 6), t->mPos[1], static_cast<float>(c.cz * 12 + 6));
        gSetUnitCellFromPosition(t);
        t->mRecord->equip[0].kind = c.kind;
        t->mRecord->classFamily = c.family;
        // Passives stay on the record between cases, so both the slots and their count are cleared
        // before 829 is given to the one case that needs it. With it, a weapon of kind 5 counters
        // on the diagonal too.
        t->mRecord->equippedPassiveSlots = t->mRecord->equippedPassiveCount = 0;
        if (c.passive829) unittest::UnitScene::GivePassive(t->mRecord, 829);
        t->mActionCount = 0;
        fixtures::RuleDraws draws(1, {0});
        EXPECT_EQ(gCanCounterAttack(*a, *t, &action), c.counters) << c.name;
    }
}

// A weapon that needs a line counters a skill only while no fighter stands
// on a cell between it and the attacker; the attacker's and its own cells never
// block, nor does a unit beside the line.
TEST_F(ActionQueue, AFighterBetweenBlocksTheLineOfAWeaponThatNeedsOne) {
    clsCharacter* a = Actor(0, 10, 10, {});
    // With the attacker on cell 10 and the defender on 13 of the same row, cells 11 and 12 lie
    // between them. The cases put the third fighter on each of the two, then on 12 one row
    // further, which leaves the line free.
    clsCharacter* t = Actor(1, 13, 10, {});
    clsCharacter* other = Actor(2, 20, 20, {});
    t->mSide = 1;
    t->mRecord->attackRange = 3;
    t->mRecord->equip[0].kind = 5;
    gUnitRecordActionBytes(1).mCounterStat = 1;
    stcBattleAction action;
    action.mClear();
    const struct {
        const char* name;
        int32_t cx, cz;
        bool counters;
    } cases[] = {
        {"nobody near", 20, 20, true},
        {"a fighter on the line", 12, 10, false},
        {"a fighter on the line beside the attacker", 11, 10, false},
        {"a fighter beside the line", 12, 11, true},
    };
    for (const auto& c : cases) {
        other->mSetPosition(static_cast<float>(c.cx * 12 + 6), other->mPos[1], static_cast<float>(c.cz * 12 + 6));
        gSetUnitCellFromPosition(other);
        t->mActionCount = 0;
        fixtures::RuleDraws draws(1, {0});
        EXPECT_EQ(gCanCounterSkill(*a, *t, &action), c.counters) << c.name;
    }
}

TEST_F(ActionQueue, FullQueueLeavesCounterAndAssistOut) {
    Actor(0, 10, 10, {});
    clsCharacter* t = Actor(1, 11, 10, {});
    t->mSide = 1;
    t->mRecord->attackRange = 1;
    gUnitRecordActionBytes(1).mCounterStat = 3;
    gUnitRecordActionBytes(1).mGuaranteedCounters = 1;
    // Every slot is taken, so the guaranteed counter of unit 1 finds none, and the queue has to
    // finish without it. All records but the first are skipped, which leaves one attack with a
    // script to wait for.
    for (int32_t i = 0; i < kBattleActionQueueCapacity; ++i) {
        stcBattleAction* a = QueueAttack(0, 1);
        ASSERT_NE(a, nullptr);
        if (i > 0) a->mSkipAction = 1;
    }
    fixtures::RuleDraws draws(2);
    ASSERT_GT(RunQueue(), 0);
    EXPECT_EQ(g_BattleActions[0].mScriptDone, 1) << "the attack still played";
}

TEST_F(ActionQueue, CounterRecordIsAppended) {
    Actor(0, 10, 10, {});
    clsCharacter* t = Actor(1, 11, 10, {});
    t->mSide = 1;
    t->mRecord->attackRange = 1;
    gUnitRecordActionBytes(1).mCounterStat = 3;
    gUnitRecordActionBytes(1).mGuaranteedCounters = 1;
    QueueAttack(0, 1);
    fixtures::RuleDraws draws(2);
    // The loop ends after the step in which the count reaches 2. Running on to the end of the
    // queue would not do, since the count is 0 again there.
    for (int32_t f = 0; f < 40 && g_BattleWork.actionCount < 2; ++f) Step();
    ASSERT_EQ(g_BattleWork.actionCount, 2);
    const stcBattleAction& c = g_BattleActions[1];
    EXPECT_EQ(c.mGetActor(0), 1);
    EXPECT_EQ(c.mGetTarget(0), 0);
    EXPECT_EQ(c.mCounterDepth, 1);
    EXPECT_EQ(c.mCountedCounter, 0);
}

// ---------------------------------------------------------------- execution pieces

TEST_F(ActionQueue, PassiveSixNinetyNineTakesHalfOfTheOtherTarget) {
    BindPassives({{699, 50}});
    clsCharacter* taker = Enemy(1, 11, 10);
    Enemy(2, 12, 10);
    unittest::UnitScene::GivePassive(taker->mRecord, 699);
    stcBattleAction a = ZeroOnOne();
    a.mAddTarget(1, 2);
    // The value 50 of passive 699 is a percentage. Unit 2 was dealt 100, of which 50 stays with it
    // and 50 goes to unit 1, the bearer, so the damage of the action stays 100 in total.
    a.mResult[0] = 0;
    a.mResult[1] = 100;
    gTransferSkillDamage(&a);
    EXPECT_EQ(a.mResult[0], 50);
    EXPECT_EQ(a.mResult[1], 50);
}

TEST_F(ActionQueue, SpreadListKeepsOneSummedEntryPerUnit) {
    gClearSpreadList();
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t u = 0; u < kBattleUnitCount; ++u) gAddSpreadShare(u, u + 1);
    }
    const stcSpreadList& s = g_ActionQueue.mSpread;
    ASSERT_EQ(s.mCount, kBattleUnitCount) << "every unit has its entry";
    // Each unit gets its share three times and must end with one entry: unit 4 gets 5 in each
    // round and ends with 15. The unit is looked up through mUnits, so the check does not depend
    // on the order of the entries.
    for (int32_t i = 0; i < s.mCount; ++i) EXPECT_EQ(s.mAmounts[i], 3 * (s.mUnits[i] + 1));
    // The first index past the unit table and a negative one are ignored and leave the count as it
    // was.
    gAddSpreadShare(kBattleUnitCount, 5);
    gAddSpreadShare(-1, 5);
    EXPECT_EQ(s.mCount, kBattleUnitCount);
}

// ---------------------------------------------------------------- follow-ups

TEST_F(ActionQueue, TeamVariantWithFlag4002IsAlwaysOne) {
    gSetGameFlag(4002);
    for (int32_t roll : {0, 1, 2}) {
        for (int32_t button : {-1, 0, 1, 3}) {
            if (button >= 0) cursortest::SetButtons({button});
            fixtures::RuleDraws draws(1, {roll});
            EXPECT_EQ(gChooseTeamVariant(2), 1) << "roll " << roll << " button " << button;
            // Two members have three variants, and the draw from 3 is made even though flag 4002
            // has already fixed the result. Neither the number drawn nor a held button changes it;
            // -1 in the list stands for no button.
            EXPECT_EQ(draws.asked(), std::vector<int32_t>{3});
            cursortest::ReleaseButtons();
        }
    }
    gClearGameFlag(4002);
    gSetGameFlag(3900);
    EXPECT_EQ(gChooseTeamVariant(2), 2);
    gClearGameFlag(3900);
    fixtures::RuleDraws draws(1, {3});
    EXPECT_EQ(gChooseTeamVariant(3), 3) << "three members have four variants";
}

TEST_F(ActionQueue, BonusPoints) {
    const struct {
        const char* name;
        int32_t chain;
        bool defeated;
        bool ownTeam;
        bool object;
        // The last two cases have the chain and the defeat of the first, so only the target
        // differs: an enemy gives 60, a unit of the own team 15, and an object of the own team 7,
        // which is 15 halved and rounded down.
        int32_t points;
    } cases[] = {
        {"chain 2 with a defeat", 2, true, false, false, 60},
        {"chain 0 without a defeat", 0, false, false, false, 4},
        {"own-team target", 2, true, true, false, 15},
        {"own-team object", 2, true, true, true, 7},
    };
    for (const auto& c : cases) {
        Actor(0, 10, 10, {});
        clsCharacter* t = c.ownTeam ? Actor(1, 11, 10, {}) : Enemy(1, 11, 10);
        if (c.object) t->mRecord->classGroup = 51;
        t->mRecord->hp = c.defeated ? 0 : 50;
        g_BattleWork.mChainCounter = c.chain;
        g_BattleWork.busyCountdown = 0;
        g_BattleWork.mNoBonusChain = 0;
        stcBattleAction a = ZeroOnOne();
        EXPECT_EQ(gAwardBonusPoints(&a), c.points) << c.name;
        // The points are added to busyCountdown, so it is set to 0 before each case to make the
        // sum equal to the points of this action.
        EXPECT_EQ(g_BattleWork.busyCountdown, c.points) << c.name;
    }
    g_BattleWork.mNoBonusChain = 1;
    g_BattleWork.busyCountdown = 0;
    stcBattleAction a = ZeroOnOne();
    gAwardBonusPoints(&a);
    EXPECT_EQ(g_BattleWork.busyCountdown, 0) << "a no-bonus chain keeps its points";
}

// In squad mode the points are multiplied by the last digit of the extra
// mode's multiplier plus one (digits 1 to 5); the squad grades' multipliers
// 1, 4, 15 and 40 give x2, x5, x6 and none.
TEST_F(ActionQueue, SquadModeMultipliesTheBonusPointsByTheExtraModesDigit) {
    const uint8_t savedMultiplier = g_GameWork.g_ExtraModeMultiplier;
    const struct {
        uint8_t multiplier;
        bool squad;
        // Without a defeat and with a chain of 0 the points are 4. Multiplier 1 gives 4 * 2 = 8,
        // multiplier 4 gives 4 * 5 = 20, and 15 counts by its last digit as 4 * 6 = 24. The last
        // digit of 40 is 0, so it leaves the 4 as it is, as does any multiplier outside squad
        // mode.
        int32_t points;
    } cases[] = {{1, true, 8}, {4, true, 20}, {15, true, 24}, {40, true, 4}, {4, false, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.multiplier));
        gPutGameFlag(8611, c.squad ? 1 : 0);
        g_GameWork.g_ExtraModeMultiplier = c.multiplier;
        Actor(0, 10, 10, {});
        Enemy(1, 11, 10)->mRecord->hp = 50;
        g_BattleWork.mChainCounter = 0;
        g_BattleWork.busyCountdown = 0;
        g_BattleWork.mNoBonusChain = 0;
        stcBattleAction a = ZeroOnOne();
        EXPECT_EQ(gAwardBonusPoints(&a), c.points);
    }
    gClearGameFlag(8611);
    g_GameWork.g_ExtraModeMultiplier = savedMultiplier;
}

TEST_F(ActionQueue, TerrainRiseDamageIsNeverLethal) {
    const struct {
        int32_t drop;
        int64_t max, current, damage;
    } cases[] = {{1, 100, 15, 14}, {1, 100, 40, 20}, {2, 100, 100, 40}, {1, 100, 1, 0}, {1, 100, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(gTerrainRiseDamage(c.drop, c.max, c.current), c.damage) << "HP " << c.current;
    }
}

TEST_F(ActionQueue, AReMoveHandsTheUnitsCountsToTheSurvivalScore) {
    BindPassives({{834, 1}});
    clsCharacter* leader = Actor(0, 10, 10, {});
    clsCharacter* foe = Enemy(1, 11, 10);
    unittest::UnitScene::GivePassive(leader->mRecord, 834);
    gSetGameFlag(kSurvivalModeFlag);
    const stcSurvivalWork saved = g_SurvivalWork;
    g_SurvivalWork.mScoreOn = 1;
    g_SurvivalWork.mScore = 10;
    leader->mMoveCount = 2;
    leader->mActionCount = 1;
    leader->mMoveState = 2;
    foe->mRecord->hp = 0;
    stcBattleAction a = ZeroOnOne();
    // The move is given back for a defeat, so the target must have no HP and be marked as defeated
    // in the record. The leader needs passive 834, given above.
    a.mDefeated[0] = 1;
    gUpdateLeaderAfterAction(&a);
    EXPECT_EQ(leader->mMoveState, 0) << "the re-move";
    // The score of 10 grows by the 2 moves and the 1 action. Both counts are then 0, so what has
    // been handed over cannot be scored a second time when the unit moves again.
    EXPECT_EQ(g_SurvivalWork.mScore, 13);
    EXPECT_EQ(leader->mMoveCount, 0);
    EXPECT_EQ(leader->mActionCount, 0);
    g_SurvivalWork = saved;
    gClearGameFlag(kSurvivalModeFlag);
}

TEST_F(ActionQueue, ActingUnitsOfThePlayersSideAreParticipantsOnce) {
    LoadScripts({{12000100, WaitScript(1)}});
    clsCharacter* own = Actor(0, 10, 10, {});
    own->mRecord->origin = 0;
    clsCharacter* foe = Enemy(1, 11, 10);
    foe->mRecord->origin = 1;
    clsCharacter* object = Actor(2, 12, 12, {});
    object->mRecord->classGroup = 51;
    gClearBattleParticipants();
    // The second round executes the same action by the same unit, which must not enter it in the
    // list again. Scripts are stopped between the rounds because no queue plays them out.
    for (int32_t round = 0; round < 2; ++round) {
        stcBattleAction a = ZeroOnOne();
        fixtures::RuleDraws draws(50);
        ASSERT_EQ(gExecuteAction(0, &a), 1);
        gResetScripts();
    }
    gRegisterBattleParticipant(*foe);
    gRegisterBattleParticipant(*object);
    ASSERT_EQ(g_BattleParticipants.mCount, 1) << "the actor once; no foe, no object";
    EXPECT_EQ(g_BattleParticipants.mRecords[0], own->mRecord);

    // Under game flag 3438 side 2 takes part instead.
    gSetGameFlag(3438);
    // The origin in the record decides who takes part: the enemy was refused with 1 above and is
    // taken with 2 under the flag. The list still holds the first unit, so the enemy becomes entry
    // 1 and the count rises to 2.
    foe->mRecord->origin = 2;
    gRegisterBattleParticipant(*foe);
    gRegisterBattleParticipant(*own);
    // The flag is cleared before the ASSERT, so a failure there cannot leave it set for other
    // tests.
    gClearGameFlag(3438);
    ASSERT_EQ(g_BattleParticipants.mCount, 2);
    EXPECT_EQ(g_BattleParticipants.mRecords[1], foe->mRecord);
    gClearBattleParticipants();
}

TEST_F(ActionQueue, SettlingKeepsWhereEachUnitStandsAsItsRest) {
    clsCharacter* actor = Actor(0, 10, 10, {});
    clsCharacter* foe = Enemy(1, 11, 10);
    foe->mPos[0] += 3.0f;
    foe->mRestPos[0] = 0.0f;
    foe->mFacing = 270;
    actor->mFacing = -200;
    clsCharacter* turning = Enemy(2, 12, 10);
    turning->mTurnToInFrames(90, 10);
    // Read after the turn has begun, so the comparison below shows that settling itself leaves the
    // facing alone.
    const int16_t turningFacing = turning->mFacing;
    gSettleUnitPositions();
    for (const clsCharacter* u : {actor, foe}) {
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(u->mRestPos[k], u->mPos[k]) << "unit " << u->mUnitIndex;
    }
    // Facings are brought into the range from -180 to 180 by whole turns: 270 - 360 = -90 and -200
    // + 360 = 160. Only units without a timed turn are changed.
    EXPECT_EQ(foe->mFacing, -90);
    EXPECT_EQ(actor->mFacing, 160);
    EXPECT_EQ(turning->mFacing, turningFacing) << "a timed turn goes on";
    EXPECT_EQ(turning->mTurnLeft, 10);
}

// The level-ups the action application counted on a player unit are
// announced after its action: the level-up sound once, the count cleared so
// the next action announces nothing.
TEST_F(ActionQueue, LevelUpsCountedOnTheLeaderAreAnnouncedOnce) {
    mTables.push_back(std::make_unique<std::vector<uint8_t>>(fixtures::MakePlainMember({fixtures::ClassRow(1020)})));
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, mTables.back()->data(), mTables.back()->size(), "classes"));
    g_QueueSounds.clear();
    gSetSePlayedHook(RecordQueueSound);
    gClearUnitDefeatInfo();
    Actor(0, 10, 10, {});
    Enemy(1, 11, 10);
    // The leader has two level-ups and the target one. The single sound expected below shows that
    // it is played once for a unit, whatever its count, and that the target adds none.
    g_UnitDefeatInfo[0].levelUps = 2;
    g_UnitDefeatInfo[1].levelUps = 1;
    ASSERT_NE(QueueAttack(0, 1), nullptr);
    fixtures::RuleDraws draws(7);
    ASSERT_GT(RunQueue(), 0);
    EXPECT_EQ(std::count(g_QueueSounds.begin(), g_QueueSounds.end(), 23), 1);
    EXPECT_EQ(g_UnitDefeatInfo[0].levelUps, 0) << "the leader's mark is cleared";
    EXPECT_EQ(g_UnitDefeatInfo[1].levelUps, 1) << "a target is not one of the announced units";

    // The sounds of the first attack are dropped, so the second attack is counted alone. Since the
    // leader's count has been cleared, it must stay silent.
    g_QueueSounds.clear();
    ASSERT_NE(QueueAttack(0, 1), nullptr);
    ASSERT_GT(RunQueue(), 0);
    EXPECT_EQ(std::count(g_QueueSounds.begin(), g_QueueSounds.end(), 23), 0) << "nothing left to announce";
    gSetSePlayedHook(nullptr);
    gClearUnitDefeatInfo();
    g_CharacterDat.mClear();
}

// The announced units are shown to the player: each one's name and new level
// in a popup of its own, one row below the other.
TEST_F(ActionQueue, AnnouncedLevelUpsShowTheUnitsAndTheirLevels) {
    mTables.push_back(std::make_unique<std::vector<uint8_t>>(fixtures::MakePlainMember({fixtures::ClassRow(1020)})));
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, mTables.back()->data(), mTables.back()->size(), "classes"));
    gClearUnitDefeatInfo();
    clsCharacter* leader = Actor(0, 10, 10, {});
    ASSERT_NE(leader, nullptr);
    std::snprintf(leader->mRecord->name, sizeof leader->mRecord->name, "Mira");
    Enemy(1, 11, 10);
    g_UnitDefeatInfo[0].levelUps = 1;
    // The probe has to exist before the queue runs, because the popup opens during the run and its
    // text is read from what the probe's font records.
    pc_test::TextProbeFont probe;
    ASSERT_NE(QueueAttack(0, 1), nullptr);
    fixtures::RuleDraws draws(7);
    ASSERT_GT(RunQueue(), 0);
    // The line is compared without the spaces between name, Lv and number. The level is read from
    // the record after the run, so the test does not depend on the level the scene gives its
    // units.
    const std::string expected = "MiraLv" + std::to_string(leader->mRecord->level);
    bool shown = false;
    for (int32_t frame = 0; frame < 60 && !shown; ++frame) {
        gRunDrawCallbacks();
        for (const auto& [y, text] : probe.takeLines()) shown = shown || pc_test::Drawn(text) == expected;
    }
    EXPECT_TRUE(shown) << "the level-up display names the unit and its level";
    // The popup's frames run out before the next test.
    for (int32_t frame = 0; frame < 300 && g_EffectPopupCount > 0; ++frame) gRunDrawCallbacks();
    EXPECT_EQ(g_EffectPopupCount, 0);
    gClearUnitDefeatInfo();
    g_CharacterDat.mClear();
}

// A unit that evaded shows its evade reaction: a popup naming it.
TEST_F(ActionQueue, AnEvadingUnitShowsItsEvadeReaction) {
    clsCharacter* target = Enemy(1, 11, 10);
    ASSERT_NE(target, nullptr);
    std::snprintf(target->mRecord->name, sizeof target->mRecord->name, "Oren");
    pc_test::TextProbeFont probe;
    // The reaction is played directly, without an attack, so no draw decides whether the unit
    // evades. The popup's line is the name followed by Miss.
    gPlayEvadeReaction(*target);
    bool shown = false;
    for (int32_t frame = 0; frame < 30 && !shown; ++frame) {
        gRunDrawCallbacks();
        for (const auto& [y, text] : probe.takeLines()) shown = shown || pc_test::Drawn(text) == "OrenMiss";
    }
    EXPECT_TRUE(shown);
    for (int32_t frame = 0; frame < 300 && g_EffectPopupCount > 0; ++frame) gRunDrawCallbacks();
    EXPECT_EQ(g_EffectPopupCount, 0);
}

// After an action of a team-2 leader, its bonus points are awarded only in a
// pirate battle, where the player commands team 2 beside team 0.
TEST_F(ActionQueue, ATeam2LeaderEarnsBonusPointsOnlyInAPirateBattle) {
    for (const bool pirate : {true, false}) {
        SCOPED_TRACE(pirate ? "pirate battle" : "other battle");
        // Flag 3439 is the one difference between the rounds. Leader, target and attack are the
        // same, so a gain in busyCountdown in the first round alone comes from the flag.
        gPutGameFlag(3439, pirate ? 1 : 0);
        Actor(0, 10, 10, {})->mSide = 2;
        Enemy(1, 11, 10);
        g_BattleWork.busyCountdown = 0;
        g_BattleWork.mNoBonusChain = 0;
        ASSERT_NE(QueueAttack(0, 1), nullptr);
        fixtures::RuleDraws draws(7);
        ASSERT_GT(RunQueue(), 0);
        if (pirate) {
            EXPECT_GT(g_BattleWork.busyCountdown, 0);
        } else {
            EXPECT_EQ(g_BattleWork.busyCountdown, 0);
        }
    }
    gClearGameFlag(3439);
}

TEST_F(ActionQueue, VanishedUnitsBurstOnceNoUnitFalls) {
    Actor(0, 10, 10, {});
    clsCharacter* plain = Enemy(1, 11, 10);
    clsCharacter* symbol = Enemy(2, 12, 10);
    symbol->mRecord->classFamily = 207;
    // Unit 2 belongs to the class-190 group through its class family 207, while its class id stays
    // as the scene set it. The assertion makes sure of that, because the counts below depend on
    // it.
    ASSERT_TRUE(symbol->mIsClass190Group());
    const int32_t geoDefeats = gBattleFlowCounters().mGeoDefeats[1];
    gUnitActionFields(1).mVanishMark = 1;
    gUnitActionFields(2).mVanishMark = 1;
    g_BattleWork.effectBusy = 0;
    stcBattleAction a;
    a.mClear();
    a.mAddActor(0);
    a.mMarkAfterEffectDone();
    a.mQueueState = 4;

    // A unit still falling holds the step.
    plain->mVel[1] = 0.5f;
    gAfterEffectTerrain(&a);
    EXPECT_EQ(a.mQueueState, 4);
    EXPECT_EQ(plain->mRecord->hp, 100);
    EXPECT_EQ(gBattleFlowCounters().mVanishCount, 0);

    plain->mVel[1] = 0.0f;
    gAfterEffectTerrain(&a);
    // With nothing falling any more, both marked units burst in one call and the record moves from
    // state 4 to 5. A second call is not needed.
    EXPECT_EQ(a.mQueueState, 5);
    EXPECT_EQ(gBattleFlowCounters().mVanishCount, 2);
    EXPECT_EQ(gBattleFlowCounters().mGeoDefeats[1], geoDefeats + 1) << "only the class-190 unit counts";
    EXPECT_EQ(g_BattleWork.effectBusy, 90) << "the panel waits for the bursts";
    for (const clsCharacter* u : {plain, symbol}) {
        EXPECT_EQ(u->mRecord->hp, 0) << "the burst deals the unit's whole HP";
        EXPECT_EQ(u->mMotionTimer, 1);
    }
    g_BattleWork.effectBusy = 0;
}

TEST_F(ActionQueue, TowerInputsReachTheAttackFormula) {
    // The start-up installed the readers of the tower inputs.
    const stcBattleFormulaHooks& hooks = gBattleFormulaHooks();
    ASSERT_NE(hooks.mBattleComboCount, nullptr);
    // The three values differ from each other, so a reader connected to the wrong input would
    // return a wrong number.
    g_TowerInputs = {7, 3, 2};
    EXPECT_EQ(hooks.mBattleComboCount(), 7);
    EXPECT_EQ(hooks.mBattleBoostCount(), 3);
    EXPECT_EQ(hooks.mBattleAttackPowerLevel(), 2);
    g_TowerInputs = {};
}

TEST_F(ActionQueue, UnitsMarkedToVanishBurstWhenNothingFallsAnyMore) {
    // Map effects share one pool, so it is emptied first; the count of 2 below then belongs to
    // this test alone.
    gResetMapEffects();
    clsCharacter* plain = Enemy(1, 20, 20);
    clsCharacter* symbol = Enemy(2, 22, 20);
    symbol->mRecord->classId = 190;
    clsCharacter* kept = Enemy(3, 24, 20);
    gUnitActionFields(1).mVanishMark = 1;
    gUnitActionFields(2).mVanishMark = 1;
    // Read before the burst, which takes the unit's HP to 0. The effect carries this value in
    // mOwner, so that field holds a number to display here and not a unit.
    const int64_t shown = gGetHalvedHp(plain->mRecord);
    stcBattleAction a;
    a.mClear();
    a.mMarkAfterEffectDone();
    gAfterEffectTerrain(&a);
    // Each value pops from its unit as a map effect of the pool.
    ASSERT_EQ(gCountMapEffects(), 2) << "both marked units burst, the plain one and the class-190 one";
    EXPECT_EQ(gGetMapEffect(0)->mType, 10);
    EXPECT_EQ(gGetMapEffect(0)->mOwner, shown);
    EXPECT_EQ(plain->mRecord->hp, 0);
    EXPECT_EQ(symbol->mRecord->hp, 0);
    // Unit 3 stands beside the others without a mark and must keep its HP: the burst takes the
    // marked units only.
    EXPECT_GT(kept->mRecord->hp, 0);
    EXPECT_EQ(gBattleFlowCounters().mVanishCount, 2);
    EXPECT_EQ(gBattleFlowCounters().mGeoDefeats[1], 1);
    EXPECT_EQ(plain->mMotionTimer, 1);
    EXPECT_EQ(a.mQueueState, 5);
}

// The geo steps' burst, through the presentation the program installs: the
// value pops as a type-10 map effect with display bytes 2 and 0 at the
// unit's feet (3 below its standing height), and the unit is defeated.
TEST_F(ActionQueue, AGeoBurstPopsItsValueThroughTheInstalledPresentation) {
    gResetMapEffects();
    clsCharacter* unit = Enemy(1, 20, 20);
    const int64_t shown = gGetHalvedHp(unit->mRecord);
    // The unit itself is left out of the height query, so the result is the ground it stands on
    // and not its own top.
    const float ground = gGetStandHeightExcept(unit->mPos[0], unit->mPos[2], unit->mUnitIndex);
    gGeoPlayDefeatBurst(unit, 2);
    ASSERT_EQ(gCountMapEffects(), 1);
    const stcMapEffectObject* effect = gGetMapEffect(0);
    EXPECT_EQ(effect->mType, 10);
    // The factor 2 passed to the burst doubles the halved HP that is shown. The unit is defeated
    // whatever the number on display.
    EXPECT_EQ(effect->mOwner, 2 * shown);
    EXPECT_EQ(effect->mParam1, 2);
    EXPECT_EQ(effect->mParam2, 0);
    EXPECT_FLOAT_EQ(effect->mPos[0], unit->mPos[0]);
    EXPECT_FLOAT_EQ(effect->mPos[1], ground - 3.0f);
    EXPECT_FLOAT_EQ(effect->mPos[2], unit->mPos[2]);
    EXPECT_EQ(unit->mRecord->hp, 0);
}

}  // namespace
