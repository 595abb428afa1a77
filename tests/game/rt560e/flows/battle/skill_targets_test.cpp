/*
 * Checks how a skill placed on a cell collects its targets, and the rules that refuse the
 * placement or thin out the list. A test binds a skill row and an area, places units and gathers;
 * the targets and marked cells land in the action, while push paths and shielding marks land in
 * g_SkillGatherMarks. A result of 0 means the placement holds and 1 that it is refused. Units, map
 * and marks are global, so a loop over cases has to set up again whatever an earlier case changed.
 */
#include "game/rt560e/flows/battle/skill_targets.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/flows/battle/ai_choice.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "tests/game/rt560e/flows/battle/ai_scene.h"

namespace {

using aitest::AiScene;
using aitest::DamageSkillRow;
using fixtures::AttackAreaEntry;
using fixtures::AttackCell;

// Side 1 acts against side 0 in most of these scenes. The action is created and cleared for each
// test, so actors and targets do not carry over.
class SkillTargets : public AiScene {
protected:
    void SetUp() override {
        AiScene::SetUp();
        mAction = std::make_unique<stcBattleAction>();
        mAction->mClear();
        // The marks are global, so friendly fire is switched off here whatever ran before.
        g_SkillGatherMarks.mFriendlyFire = 0;
    }
    // Area 1 with the cells given, skill 100 with range 4 (and the row's
    // further bytes from `extra`).
    void Skill(const std::vector<fixtures::RowBytes>& cells, fixtures::RowBytes row = DamageSkillRow(100, 1, 4)) {
        // Skill 951 is bound next to skill 100 with the same area, so a test can compare the two
        // by changing the number alone. The area entry carries the cell count, which has to match
        // the cells passed.
        BindSkills({std::move(row), DamageSkillRow(951, 1, 4)},
                   {AttackAreaEntry(1, 0, static_cast<uint8_t>(cells.size()))}, cells);
    }
    int32_t Gather(int32_t actor, int32_t cx, int32_t cz, int32_t skill = 100) {
        return gGatherSkillTargets(mAction.get(), actor, skill, 1, cx, cz, 0, &g_HexMap);
    }
    std::vector<int32_t> Targets() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < mAction->mGetTargetCount(); ++i) out.push_back(mAction->mGetTarget(i));
        return out;
    }
    std::unique_ptr<stcBattleAction> mAction;
};

// The second cell of the area falls on (6, 5). Kinds 1 and 3 take the unit there; kind 2 wants the
// cell empty and on ground, and otherwise the whole placement fails and no target is listed.
TEST_F(SkillTargets, HitCellsTakeTheirUnitsAndAFreeCellMustBeFree) {
    struct Case {
        const char* name;
        uint8_t secondKind;
        void (*arrange)();
        int32_t result;
        std::vector<int32_t> targets;
    };
    const Case cases[] = {
        {"kind 1 beside", 1, [] {}, 0, {1, 2}},
        {"kind 3 beside", 3, [] {}, 0, {1, 2}},
        {"kind 2 free", 2, [] {}, 0, {1}},
        {"kind 2 on a gimmick", 2,
         [] {
             // Gimmick positions are in world units of 12 to a cell, so this one stands on (6, 5).
             g_MapGimmicks.mStart.mPresent = 1;
             g_MapGimmicks.mStart.mX = 6 * 12;
             g_MapGimmicks.mStart.mZ = 5 * 12;
         },
         1, {}},
        {"kind 2 without ground", 2, [] { gSetCellStandHeight(6, 5, 0.0f); }, 1, {}},
        {"kind 3 far above", 3,
         [] {
             // The cell and the unit on it are raised together, so the unit still stands on its
             // ground and the height alone decides.
             gSetCellStandHeight(6, 5, fieldtest::LevelHeight(3));
             g_BattleUnits[2].mPos[1] = fieldtest::LevelHeight(3);
         },
         1, {}},
    };
    for (const Case& c : cases) {
        Board(12);
        g_MapGimmicks.mClear();
        Skill({AttackCell(0, 0, 1), AttackCell(1, 0, c.secondKind)});
        AiUnit(0, 1, 3, 5, 1);
        AiUnit(1, 0, 5, 5, 1);
        // The unit array outlives a case, so unit 2 is switched off where the cell has to be free.
        if (c.secondKind != 2) AiUnit(2, 0, 6, 5, 1);
        else g_BattleUnits[2].mActive = 0;
        c.arrange();
        EXPECT_EQ(Gather(0, 5, 5), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(Targets(), c.targets) << c.name;
        }
    }
}

// A skill whose row marks cells (byte 340) lists its area's hit cells in
// the action's marked-cell list, the actor's own cell left out and the free
// cells (kind 2) never listed; each gathering starts the list anew, and a
// skill that does not mark lists none.
TEST_F(SkillTargets, AMarkingSkillListsItsHitCellsButNotTheActorsOwn) {
    const struct {
        const char* name;
        uint8_t marks;
        std::vector<std::pair<int32_t, int32_t>> cells;
    } rows[] = {
        {"marking", 1, {{5, 5}, {6, 5}}},
        {"not marking", 0, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Board(12);
        fixtures::RowBytes row = DamageSkillRow(100, 1, 4);
        row.u8(340, r.marks);
        // From the centre (5, 5) the cell (-2, 0) falls on the actor at (3, 5), and (0, 1) is the
        // free cell. That leaves (5, 5) and (6, 5) to be listed.
        Skill({AttackCell(0, 0, 1), AttackCell(1, 0, 1), AttackCell(-2, 0, 1), AttackCell(0, 1, 2)}, row);
        AiUnit(0, 1, 3, 5, 1);
        AiUnit(1, 0, 5, 5, 1);
        for (int32_t pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(Gather(0, 5, 5), 0);
            std::vector<std::pair<int32_t, int32_t>> listed;
            int32_t cell[2];
            // mGetCell returns false past the last marked cell, which ends the loop.
            for (int32_t i = 0; mAction->mGetCell(i, cell); ++i) listed.emplace_back(cell[0], cell[1]);
            EXPECT_EQ(listed, r.cells) << "pass " << pass;
        }
    }
}

TEST_F(SkillTargets, AFreeCellHoldingAUnitFailsThePlacement) {
    Skill({AttackCell(0, 0, 1), AttackCell(1, 0, 2)});
    AiUnit(0, 1, 3, 5, 1);
    AiUnit(1, 0, 5, 5, 1);
    AiUnit(2, 0, 6, 5, 1);
    EXPECT_EQ(Gather(0, 5, 5), 1);
}

// Skill 100 is refused as soon as the actor carries anyone. Skill 951 is the reverse: it needs a
// carried unit, and one of the actor's side, 1.
TEST_F(SkillTargets, ACarrierUsesOnlyGroup95SkillsWithItsOwnSideOnTop) {
    Skill({AttackCell(0, 0, 1)});
    struct Case {
        int32_t skill;
        bool carries;
        int32_t carriedSide;
        int32_t result;
    };
    const Case cases[] = {{100, false, 1, 0}, {100, true, 1, 1}, {951, true, 1, 0}, {951, true, 0, 1}, {951, false, 1, 1}};
    for (const Case& c : cases) {
        clsCharacter* a = AiUnit(0, 1, 3, 5, 1);
        AiUnit(1, 0, 5, 5, 1);
        clsCharacter* top = AiUnit(2, c.carriedSide, 3, 5, 1);
        // Without a stack the third unit is switched off, or it would stand loose on the actor's
        // own cell.
        if (c.carries) Stack(a, top);
        else top->mActive = 0;
        EXPECT_EQ(Gather(0, 5, 5, c.skill), c.result) << c.skill << " " << c.carries << " " << c.carriedSide;
    }
}

TEST_F(SkillTargets, AGuardingTargetShieldsTheUnitBehindItOnItsLine) {
    // A line of three hit cells from the centre toward +x; shielding row.
    fixtures::RowBytes row = DamageSkillRow(100, 1, 4);
    // Byte 355 of the row turns shielding on for the skill.
    row.u8(355, 1);
    Skill({AttackCell(0, 0, 1), AttackCell(1, 0, 1), AttackCell(2, 0, 1)}, row);
    for (const bool guarding : {false, true}) {
        AiUnit(0, 1, 1, 5, 1);
        clsCharacter* front = AiUnit(1, 0, 3, 5, 1);
        AiUnit(2, 0, 5, 5, 1);
        // Both guard fields are set together. The actor at (1, 5), the guard at (3, 5) and unit 2
        // at (5, 5) share a line, so unit 2 leaves the list.
        front->mStandingGuard = guarding ? 1 : 0;
        front->mGuarding = guarding ? 1 : 0;
        ASSERT_EQ(Gather(0, 3, 5), 0) << guarding;
        const std::vector<int32_t> expected = guarding ? std::vector<int32_t>{1} : std::vector<int32_t>{1, 2};
        EXPECT_EQ(Targets(), expected) << guarding;
        EXPECT_EQ(g_SkillGatherMarks.mShielding[1], guarding ? 1 : 0);
    }
}

// A return of 0 says a target was dropped and 1 that none was left to drop, so a caller repeats
// the call until it gets 1. Unit 2 goes first, then unit 3; unit 4 at (3, 7) stays, being off the
// line from the actor through the guard.
TEST_F(SkillTargets, ShieldingDropsOneTargetAPass) {
    Skill({AttackCell(0, 0, 1)});
    AiUnit(0, 1, 1, 5, 1);
    clsCharacter* front = AiUnit(1, 0, 3, 5, 1);
    AiUnit(2, 0, 5, 5, 1);
    AiUnit(3, 0, 6, 5, 1);
    AiUnit(4, 0, 3, 7, 1);  // off the line
    front->mStandingGuard = front->mGuarding = 1;
    mAction->mClear();
    mAction->mAddActor(0);
    // The targets are added by hand, since the one-cell area would not reach units 2 to 4.
    for (int32_t t : {1, 2, 3, 4}) mAction->mAddTarget(mAction->mGetTargetCount(), t);
    EXPECT_EQ(gDropShieldedTargets(mAction.get()), 0);
    EXPECT_EQ(Targets(), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(gDropShieldedTargets(mAction.get()), 0);
    EXPECT_EQ(Targets(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(gDropShieldedTargets(mAction.get()), 1);
}

TEST_F(SkillTargets, AKnockbackPathStopsBeforeAWall) {
    Draw({"000000..",
          "000000..",
          "000000.."});
    // Knock-back 3, rise and drop limits 24.
    fixtures::RowBytes row = DamageSkillRow(100, 1, 4);
    row.u8(344, 3).u8(345, 3).u8(346, 24).u8(347, 24).u8(348, 24).u8(349, 24);
    Skill({AttackCell(0, 0, 1)}, row);
    struct Case {
        int32_t targetX;
        std::vector<int32_t> pathX;
    };
    // The path begins with the target's own cell, so a free push of 3 lists four cells. From x = 4
    // just one step is left before the ground ends after x = 5, and from x = 5 none.
    const Case cases[] = {{2, {2, 3, 4, 5}}, {4, {4, 5}}, {5, {5}}};
    for (const Case& c : cases) {
        // The actor stands directly to the left of the target, which makes the push run toward +x.
        AiUnit(0, 1, c.targetX - 1, 1, 1);
        AiUnit(1, 0, c.targetX, 1, 1);
        ASSERT_EQ(Gather(0, c.targetX, 1), 0) << c.targetX;
        std::vector<int32_t> path;
        // Push paths are indexed by place in the target list, not by unit number: entry 0 is unit
        // 1.
        for (int32_t j = 0; j < g_SkillGatherMarks.mPushLength[0]; ++j) {
            path.push_back(g_SkillGatherMarks.mPushX[0][j]);
            EXPECT_EQ(g_SkillGatherMarks.mPushZ[0][j], 1);
        }
        EXPECT_EQ(path, c.pathX) << c.targetX;
    }
}

TEST_F(SkillTargets, AKnockbackPathStopsAtAnOccupiedCell) {
    fixtures::RowBytes row = DamageSkillRow(100, 1, 4);
    row.u8(344, 3).u8(345, 3).u8(346, 24).u8(347, 24).u8(348, 24).u8(349, 24);
    Skill({AttackCell(0, 0, 1)}, row);
    AiUnit(0, 1, 1, 1, 1);
    AiUnit(1, 0, 2, 1, 1);
    AiUnit(2, 0, 4, 1, 1);
    ASSERT_EQ(Gather(0, 2, 1), 0);
    // The two cells are x = 2, where the target stands, and x = 3; unit 2 on x = 4 blocks the
    // third.
    EXPECT_EQ(g_SkillGatherMarks.mPushLength[0], 2);
}

// The picker returns the unit's number when the skill may hit it and -1 when not. Skill 13211
// takes unit 1 of the actor's side, skill 13132 takes unit 2 of the other.
TEST_F(SkillTargets, TheUnitPickerHitsOnlyTheTeamASkillNames) {
    BindSkills({DamageSkillRow(13211, 1, 4), DamageSkillRow(13132, 1, 4)}, {AttackAreaEntry(1, 0, 1)},
               {AttackCell(0, 0, 1)});
    AiUnit(0, 1, 1, 1, 1);
    AiUnit(1, 1, 5, 1, 1);
    AiUnit(2, 0, 7, 1, 1);
    mAction->mAddActor(0);
    stcSkillCellVerdict v = {};
    const stcMagicDatRow* own = g_MagicDat.mFindRow(13211);
    const stcMagicDatRow* foes = g_MagicDat.mFindRow(13132);
    EXPECT_EQ(gPickUnitTarget(mAction.get(), own, 1, &v), 1);
    EXPECT_EQ(gPickUnitTarget(mAction.get(), own, 2, &v), -1);
    EXPECT_EQ(gPickUnitTarget(mAction.get(), foes, 1, &v), -1);
    EXPECT_EQ(gPickUnitTarget(mAction.get(), foes, 2, &v), 2);
    // No unit is placed under number 162, and the picker answers -1.
    EXPECT_EQ(gPickUnitTarget(mAction.get(), foes, 162, &v), -1);
    EXPECT_EQ(gPickUnitTarget(mAction.get(), own, 0, &v), -1) << "the actor only by support skills";
}

TEST_F(SkillTargets, ALandingCellNeedsGroundFootingAndAHeightWithinItsLimit) {
    Draw({"000#",
          "0.00"});
    struct Case {
        int32_t x, z, difference;
        bool ok;
    };
    // Both limits are inclusive: a difference of up to 12 above and down to -24 below is accepted,
    // 13 and -25 are not. The last three cells fail at a difference of 0, for want of ground, for
    // closed terrain and for lying off the map.
    const Case cases[] = {{0, 0, 0, true},   {0, 0, 12, true},  {0, 0, 13, false}, {0, 0, -24, true},
                          {0, 0, -25, false}, {1, 1, 0, false}, {3, 0, 0, false},  {90, 0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(gIsLandingCellOk(c.x, c.z, c.difference, 24, 12), c.ok) << c.x << "," << c.z << " " << c.difference;
}

// No unit is placed and no skill bound by the test, so the 0 does not depend on either.
TEST_F(SkillTargets, SkillZeroAnswersAtOnce) { EXPECT_EQ(gGatherSkillTargets(mAction.get(), 0, 0, 1, 0, 0, 0, &g_HexMap), 0); }

}  // namespace
