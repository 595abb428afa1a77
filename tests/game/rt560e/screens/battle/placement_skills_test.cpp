/*
 * Checks the skills that put a unit down on a chosen cell, the revive skill with its list, and the
 * two event phases that end a summon and a revive. Some tests call the rule functions directly.
 * The others build a scene with Actor and Enemy, enter a phase with Enter, drive it with Press or
 * Frames, and then read the phase, flags, SP, units or roster. The drawing and notice tests swap
 * in recording hooks that write to file-level variables, so those are cleared before use and the
 * hooks are taken off again at the end.
 */
#include "game/rt560e/screens/battle/placement_skills.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/screens/battle/battle_list_hooks.h"
#include "game/rt560e/screens/battle/target_area.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using namespace commandtest;


// The third argument is the number of problems found: 1 asks for the refusal text and 0 for the
// ready text. Skill 10001 stands for a skill outside the table and yields 0 both ways. The second
// argument, when true, replaces the ready text of 955 with 30058.
TEST(PlacementHelp, EachSkillNamesItsRefusalAndItsReadyText) {
    struct Case {
        int32_t skill;
        uint32_t refused, ready;
    };
    const Case cases[] = {{955, 30015, 30032}, {960, 30016, 30033}, {10906, 30014, 30030},
                          {13091, 30017, 30070}, {13092, 30013, 30024}, {10001, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(gPlacementHelpText(c.skill, false, 1), c.refused) << c.skill;
        EXPECT_EQ(gPlacementHelpText(c.skill, false, 0), c.ready) << c.skill;
    }
    EXPECT_EQ(gPlacementHelpText(955, true, 0), 30058u);
}

TEST(ReviveHp, AtLeastOneAndAtLeastThePercentOfTheMaximum) {
    EXPECT_EQ(gReviveHp(0, 100, 0), 1);
    EXPECT_EQ(gReviveHp(-40, 100, 0), 1);
    EXPECT_EQ(gReviveHp(0, 100, 25), 25);
    EXPECT_EQ(gReviveHp(-5, 200, 25), 50);
    EXPECT_EQ(gReviveHp(0, 3, 10), 1);
    EXPECT_EQ(gReviveHp(70, 100, 25), 70);
}

class Placement : public CommandScene {
protected:
    // Puts an actor with the one skill at cell (20, 20) in unit slot 0. The range 3 and the height
    // limits 5 given to the skill's row are repeated in g_BattleWork, because these tests do not
    // choose the skill through the list. Skill slot 0 is the only skill the actor is given.
    clsCharacter* Placer(uint16_t skill) {
        BindSkills({{skill, commandtest::kAreaCentre, 3, 5, 5}});
        clsCharacter* u = Actor(0, 20, 20, {skill});
        g_BattleWork.mSkillSlot = 0;
        g_BattleWork.mRange = 3;
        g_BattleWork.mAreaChoice = 0;
        g_BattleWork.mHeightLimitUp = g_BattleWork.mHeightLimitDown = 5;
        return u;
    }
};

TEST_F(Placement, ACellIsRefusedForEachProblem) {
    clsCharacter* u = Placer(13091);
    // The untouched cell is checked first, so that the refusals below come from what each step
    // changes and not from the scene itself.
    EXPECT_EQ(gPlacementProblems(*u, 13091, 22, 20), 0);
    cursortest::SetCellHeight(23, 20, 0.0f);  // no ground
    EXPECT_GT(gPlacementProblems(*u, 13091, 23, 20), 0);
    cursortest::SetCellHeight(24, 20, 30.0f);  // 20 below the actor, limit 5
    EXPECT_GT(gPlacementProblems(*u, 13091, 24, 20), 0);
    // World y grows downward and the ground lies at 10, so a smaller value is higher: 10 - 0.5 =
    // 9.5, over the limit of 5. The value is 0.5 and not 0 because a height of 0 means no ground,
    // which is the first problem above.
    cursortest::SetCellHeight(25, 20, 0.5f);  // 9.5 above
    EXPECT_GT(gPlacementProblems(*u, 13091, 25, 20), 0);
    Enemy(1, 22, 21);  // a fighter covers the cell
    EXPECT_GT(gPlacementProblems(*u, 13091, 22, 21), 0);
}

// Skills 955 and 956 are usable only while a cell within the unit's reach
// would take it: each neighbour without ground refuses, a wider reach finds
// a cell again, and the unit's own cell never counts.
TEST_F(Placement, TheTargetCellSearchNeedsACellTheUnitCouldBePutDownOn) {
    clsCharacter* u = Placer(955);
    const stcMagicDatRow* magic = g_MagicDat.mFindRow(955);
    ASSERT_NE(magic, nullptr);
    const uint8_t* row = magic->mBytes;
    // This byte sets the reach in cells. With 1 the four direct neighbours are the candidates, so
    // taking the ground from all four must leave none.
    u->mRecord->classByte424 = 1;
    EXPECT_TRUE(gHasPlacementTargetCell(u, row));
    // The expectation runs before each removal, so the last pass shows that a single remaining
    // neighbour is enough.
    for (const auto& [dx, dz] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        EXPECT_TRUE(gHasPlacementTargetCell(u, row)) << "a neighbour still has ground";
        cursortest::SetCellHeight(20 + dx, 20 + dz, 0.0f);
    }
    EXPECT_FALSE(gHasPlacementTargetCell(u, row)) << "no neighbour has ground";
    // With a reach of 0 only the unit's own cell is left. It still has ground, so the refusal
    // comes from the cell being the unit's own.
    u->mRecord->classByte424 = 0;
    EXPECT_FALSE(gHasPlacementTargetCell(u, row)) << "the unit's own cell is no target";
    // The four neighbours are still without ground here, so the search must go past them to find a
    // cell.
    u->mRecord->classByte424 = 2;
    EXPECT_TRUE(gHasPlacementTargetCell(u, row));
    // A missing row or a missing unit answers false, so a caller may pass either without a check
    // of its own.
    EXPECT_FALSE(gHasPlacementTargetCell(u, nullptr));
    EXPECT_FALSE(gHasPlacementTargetCell(nullptr, row));
}

// The enemy stands on the very cell under the cursor, so the confirm must fail. A refusal may not
// cost anything: the phase stays, the actor's turn state is still 0 and its SP is still the full
// 100.
TEST_F(Placement, ARefusedConfirmKeepsTheSelection) {
    Placer(13091);
    Enemy(1, 22, 20);
    // Cells are 12 units wide and the cursor goes to the middle of one: 22 * 12 + 6 = 270 and 20 *
    // 12 + 6 = 246 for cell (22, 20).
    g_Cursor.mSetPosition(22 * 12 + 6, 10.0f, 20 * 12 + 6);
    Enter(BATTLE_PHASE_SKILL_LIST, BATTLE_PHASE_TARGET_AREA);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(g_BattleUnits[0].mTurnState, 0);
    EXPECT_EQ(g_BattleUnits[0].mRecord->sp, 100);
}

// A placement acts at once: the actor moves (10906) or a unit of the skill's
// class stands on the cell (13091, 13092), and the placement's effect task
// starts there.
TEST_F(Placement, APlacementActsAtOnceAndStartsItsEffect) {
    const struct {
        uint16_t skill;
        int32_t spawnedClass;  // 0: the actor moves
    } cases[] = {{10906, 0}, {13091, 5213}, {13092, 5215}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skill);
        // A unit placed by an earlier case would still stand on cell (22, 20) and block the next
        // one, so every slot is emptied before the actor is set up again.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        clsCharacter* u = Placer(c.skill);
        g_Cursor.mSetPosition(22 * 12 + 6, 10.0f, 20 * 12 + 6);
        // Emptied first so that the count of 1 below can only be the effect started by this
        // placement.
        gClearDrawCallbacks();
        gExecutePlacementSkill();
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
        if (c.spawnedClass == 0) {
            EXPECT_EQ(u->mCellX, 22);
            EXPECT_EQ(u->mCellZ, 20);
        } else {
            // The slot a new unit lands in is not fixed by the test, so the unit is looked up by
            // its cell.
            const clsCharacter* spawned = nullptr;
            for (const clsCharacter& unit : g_BattleUnits)
                if (unit.mActive != 0 && unit.mCellX == 22 && unit.mCellZ == 20) spawned = &unit;
            ASSERT_NE(spawned, nullptr);
            ASSERT_NE(spawned->mRecord, nullptr);
            EXPECT_EQ(spawned->mRecord->classId, c.spawnedClass);
            EXPECT_EQ(spawned->mSide, 2);
        }
        EXPECT_EQ(gGetDrawCallbackCount(), 1) << "the placement's effect";
        gClearDrawCallbacks();
    }
}

// ------------------------------------------------------------------ revive

class Revive : public CommandScene {
protected:
    // All four roster characters start at full HP, so the revive list is empty until a test takes
    // HP from one. The phase is already the target area when a test body begins.
    void SetUp() override {
        CommandScene::SetUp();
        mSavedCount = g_GameWork.rosterCount;
        for (int32_t i = 0; i < 4; ++i) {
            g_GameWork.roster[i].mClear();
            g_GameWork.roster[i].stat[0] = 120;
            g_GameWork.roster[i].hp = 120;
        }
        g_GameWork.rosterCount = 4;
        BindSkills({{13212, commandtest::kAreaCentre, 0}});
        Actor(0, 20, 20, {13212});
        g_BattleWork.mSkillSlot = 0;
        g_BattleWork.mRange = 0;
        Enter(BATTLE_PHASE_SKILL_LIST, BATTLE_PHASE_TARGET_AREA);
    }
    // A successful revive leaves flags 2070 and 3599 set for the phase that follows. They are
    // cleared here because a test may end before that phase has run.
    void TearDown() override {
        for (int32_t i = 0; i < 4; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = mSavedCount;
        gClearGameFlag(2070);
        gClearGameFlag(3599);
        CommandScene::TearDown();
    }
    int16_t mSavedCount = 0;
};

TEST_F(Revive, AnEmptyListRefusesTheConfirm) {
    int16_t list[64];
    EXPECT_EQ(gListReviveEntries(list, 64), 0);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(g_BattleUnits[0].mRecord->sp, 100);
}

TEST_F(Revive, TheChosenCharacterComesBackWithTheSkillsShare) {
    g_GameWork.roster[2].hp = 0;
    int16_t list[64];
    // The list holds roster indices and not characters: with only roster[2] down, one entry is
    // written and it is 2.
    ASSERT_EQ(gListReviveEntries(list, 64), 1);
    EXPECT_EQ(list[0], 2);
    Press(kDecide);
    EXPECT_EQ(g_GameWork.roster[2].hp, 30);  // 25 % of 120 at skill level 1
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_EVENT_2001);
    // A depth of 0 shows that the skill list and target area phases were dropped from the stack,
    // so the battle cannot fall back into them after the revive.
    EXPECT_EQ(g_BattleWork.phaseDepth, 0);
    EXPECT_NE(gCheckGameFlag(2070), 0);
    EXPECT_NE(gCheckGameFlag(3599), 0);
    EXPECT_EQ(g_BattleSubActions[0].mSkillId, 13212);
    // The skill is paid for on success only: 100 SP fall to 90 here, while the refused confirm on
    // an empty list leaves 100.
    EXPECT_EQ(g_BattleUnits[0].mRecord->sp, 90);
}

// What the revive list draws, observed through the battle lists' hooks.
struct ReviveRowSeen {
    int32_t x, y, colourType, highlighted;
    const stcCharaRecord* chara;
};
// The hooks are plain functions without a context argument, so what they see has to go into
// file-level variables. The test clears both before each frame.
std::vector<ReviveRowSeen> g_ReviveRows;
std::vector<const stcCharaRecord*> g_ReviveLines;
void SeeReviveRow(int32_t x, int32_t y, uint32_t, const stcCharaRecord* chara, int32_t colourType, int32_t highlighted) {
    g_ReviveRows.push_back({x, y, colourType, highlighted, chara});
}
void SeeReviveLine(int32_t x, int32_t y, const stcCharaRecord* chara, int32_t) {
    // Only the line at (48, 321) is counted, so name and class lines drawn elsewhere do not affect
    // the count.
    if (x == 48 && y == 321) g_ReviveLines.push_back(chara);
}

// Eight fallen characters, the third of another side: six rows from y 73,
// the wheel scrolls six entries (to the last two here), the chosen one's
// name and class line shows unless flag 4093 hides it.
TEST_F(Revive, TheListShowsSixRowsAndTheWheelScrollsSix) {
    g_GameWork.rosterCount = 8;
    for (int32_t i = 0; i < 8; ++i) {
        // SetUp has already cleared the first four records, so only the added ones need it.
        if (i >= 4) g_GameWork.roster[i].mClear();
        g_GameWork.roster[i].stat[0] = 120;
        g_GameWork.roster[i].hp = 0;
    }
    g_GameWork.roster[2].origin = 1;
    // Starts from the hooks in force and replaces two of them, which leaves the rest of the list's
    // drawing as it was.
    stcBattleListHooks hooks = gBattleListHooks();
    hooks.mCharaNameWithPortrait = SeeReviveRow;
    hooks.mNameClassLine = SeeReviveLine;
    gSetBattleListHooks(&hooks);
    // The cases run in order and share the scroll position. With eight entries and six rows the
    // first entry can be at most 8 - 6 = 2, so the wheel goes from 0 to 2 instead of 6, and back
    // up from 2 to 0 instead of -4.
    const struct {
        const char* name;
        uint32_t mouse;
        bool hideLine;
        int32_t firstEntry;
        size_t lines;
    } cases[] = {
        {"first frame", 0, false, 0, 1},
        {"wheel down", 0x400000, false, 2, 1},
        {"wheel up, flag 4093", 0x200000, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_ReviveRows.clear();
        g_ReviveLines.clear();
        gPutGameFlag(4093, c.hideLine ? 1 : 0);
        cursortest::TheInput().mouseBits = c.mouse;
        Frames(1);
        // Released at once, so one case's wheel turn cannot scroll again in the next.
        cursortest::TheInput().mouseBits = 0;
        // Must be an assert: the loop below indexes six rows and would read past the end of a
        // shorter list.
        ASSERT_EQ(g_ReviveRows.size(), 6u);
        for (int32_t i = 0; i < 6; ++i) {
            const ReviveRowSeen& row = g_ReviveRows[static_cast<size_t>(i)];
            const int32_t entry = c.firstEntry + i;
            EXPECT_EQ(row.chara, &g_GameWork.roster[entry]) << i;
            EXPECT_EQ(row.x, 604);
            EXPECT_EQ(row.y, 73 + 28 * i);
            EXPECT_EQ(row.colourType, entry == 2 ? 1 : 0) << i;
            // The highlight is on the top row in all three cases, so the chosen entry moves along
            // with the scroll.
            EXPECT_EQ(row.highlighted, i == 0 ? 1 : 0) << i;
        }
        EXPECT_EQ(g_ReviveLines.size(), c.lines);
    }
    gPutGameFlag(4093, 0);
    gSetBattleListHooks(nullptr);
    // TearDown clears only the first four records, so the four added here are cleared by the test
    // itself.
    for (int32_t i = 4; i < 8; ++i) g_GameWork.roster[i].mClear();
}

// Cancel goes back one phase, to the skill list that Enter put beneath the target area.
TEST_F(Revive, CancelLeavesTheTargetArea) {
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
}

// ------------------------------------------------------------------ phases 2000 and 2001

struct NoticeLog {
    int32_t windows = 0, y = 0, frames = 0, delay = 0;
};
NoticeLog g_NoticeLog;
void LogWindow(const char*, const char*, int32_t, int32_t y, int32_t, int32_t frames, int32_t, int32_t delay) {
    ++g_NoticeLog.windows;
    g_NoticeLog.y = y;
    g_NoticeLog.frames = frames;
    g_NoticeLog.delay = delay;
}

class SummonPhase : public CommandScene {};

TEST_F(SummonPhase, WithoutAFreeUnitTheMessageShowsAndTheBattleGoesOn) {
    Actor(0, 20, 20, {});
    // With every slot marked active, the summon finds no place for its unit.
    for (clsCharacter& unit : g_BattleUnits) unit.mActive = 1;
    stcBattleNoticeHooks hooks = gBattleNoticeHooks();
    hooks.mWindow = LogWindow;
    gSetBattleNoticeHooks(&hooks);
    g_NoticeLog = {};
    // Set beforehand to show that the phase clears it even when the summon fails.
    gSetGameFlag(3605);
    Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_EVENT_2000);
    Frames(1);
    gSetBattleNoticeHooks(nullptr);
    EXPECT_EQ(g_NoticeLog.windows, 1);
    EXPECT_EQ(g_NoticeLog.y, 246);
    EXPECT_EQ(g_NoticeLog.frames, 90);
    EXPECT_EQ(g_NoticeLog.delay, 10);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(gCheckGameFlag(3605), 0);
}

// The summoned unit is equipped, then rolls 60 + 0..40 for a passive skill
// and again for its magic, each roll a chance in 100.
TEST_F(SummonPhase, TheSummonedUnitRollsForAPassiveSkillAndForMagic) {
    Actor(0, 20, 20, {});
    // Records the bound of each random draw, which lets the test recognise the rolls without
    // fixing their results.
    fixtures::RuleDraws draws;
    g_TargetSelect.mSummonKind = 0;
    Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_EVENT_2000);
    Frames(1);
    const clsCharacter* summoned = nullptr;
    for (const clsCharacter& unit : g_BattleUnits)
        if (unit.mActive != 0 && unit.mRecord != nullptr && unit.mRecord->classId == 3610) summoned = &unit;
    ASSERT_NE(summoned, nullptr);
    // If more draws were made than the log holds, the count of rolls below would be unreliable, so
    // the test stops here.
    ASSERT_LE(draws.count(), static_cast<int32_t>(draws.asked().size())) << "every draw logged";
    const std::vector<int32_t> asked = draws.asked();
    int32_t rolls = 0;
    // A draw with bound 41 gives 0..40, which makes a chance of 60 to 100, and the draw with bound
    // 100 right after it is tested against that chance. Writing the limit as i + 1 < size keeps an
    // empty log from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < asked.size(); ++i)
        if (asked[i] == 41 && asked[i + 1] == 100) ++rolls;
    EXPECT_EQ(rolls, 2) << "a roll and its chance for the passive skill, then for the magic";
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
}

// Starts from the state a confirmed revive leaves behind, with both flags set and phase 2001 on an
// empty stack, and expects a single frame to finish it.
TEST_F(SummonPhase, TheReviveEndClearsItsFlagsAndReturnsToTheField) {
    Actor(0, 20, 20, {});
    gSetGameFlag(2070);
    gSetGameFlag(3599);
    gSetBattlePhaseClear(BATTLE_PHASE_EVENT_2001);
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(gCheckGameFlag(2070), 0);
    EXPECT_EQ(gCheckGameFlag(3599), 0);
}

}  // namespace
