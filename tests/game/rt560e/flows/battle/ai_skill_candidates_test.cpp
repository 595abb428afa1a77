/*
 * Checks how the planner turns a unit's learned skills into scores, area options and candidates,
 * and the ring table of cell offsets behind the choice of cells. Each skill test binds a small
 * skill and area table, places units by index, and runs gBuildTacticsMap after the scene's
 * preparation. Random draws are scripted, so the outcome is fixed and one test can check the order
 * of the draws. Results are read from g_AiWork and g_AiScoreTable, which is why tests that loop
 * over cases with differing placements reset the work on each pass.
 */
#include "game/rt560e/flows/battle/ai_skill_candidates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/flows/battle/ai_choice.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/flows/battle/ai_scene.h"

namespace {

using aitest::AiScene;
using aitest::DamageSkillRow;
using fixtures::AttackAreaEntry;
using fixtures::AttackCell;

// ------------------------------------------------------------ the ring table

TEST(AiRings, EightyFiveOffsetsRingByRing) {
    EXPECT_EQ(kRingOffsetCount, 85);
    const std::vector<std::pair<int32_t, int32_t>> ring1 = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const std::vector<std::pair<int32_t, int32_t>> ring2 = {{0, -2}, {1, -1}, {2, 0},  {1, 1},
                                                            {0, 2},  {-1, 1}, {-2, 0}, {-1, -1}};
    // Entry 0 is the centre, so ring 1 fills entries 1 to 4 and ring 2 entries 5 to 12. The order
    // within a ring matters as well as the content, because the choice between equally distant
    // cells follows it.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::make_pair(int32_t{g_RingOffsets[1 + i][0]}, int32_t{g_RingOffsets[1 + i][1]}), ring1[i]) << i;
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(std::make_pair(int32_t{g_RingOffsets[5 + i][0]}, int32_t{g_RingOffsets[5 + i][1]}), ring2[i]) << i;
    // Up to distance 6 the count is 2d(d + 1) + 1, for example 2 * 3 * 4 + 1 = 25 at distance 3.
    // Beyond that it stays at the table's 85 entries.
    const int32_t counts[] = {1, 5, 13, 25, 41, 61, 85, 85, 85};
    for (int32_t d = 0; d <= 8; ++d) EXPECT_EQ(gRingOffsetCount(d), counts[d]) << d;
    // Every offset once, each ring's offsets at its Manhattan distance.
    std::set<std::pair<int32_t, int32_t>> seen;
    // Ring r runs from the count of ring r - 1 up to its own count, so ring 3 is entries 13 to 24.
    // The set's size of 85 then proves that no offset occurs twice.
    for (int32_t r = 0; r <= 6; ++r)
        for (int32_t i = r == 0 ? 0 : gRingOffsetCount(r - 1); i < gRingOffsetCount(r); ++i) {
            EXPECT_EQ(std::abs(g_RingOffsets[i][0]) + std::abs(g_RingOffsets[i][1]), r) << i;
            seen.insert({g_RingOffsets[i][0], g_RingOffsets[i][1]});
        }
    EXPECT_EQ(seen.size(), 85u);
}

// ------------------------------------------------------------ scores

class AiSkills : public AiScene {
protected:
    // One skill of area 1 (a single hit cell), range 4; the unit of side 1
    // at (2, 2).
    void SetUp() override {
        AiScene::SetUp();
        BindSkills({DamageSkillRow(100, 1, 4)}, {AttackAreaEntry(1, 0, 1)}, {AttackCell(0, 0, 1)});
    }
    // Prepares the unit and runs gBuildTacticsMap under scripted draws, 99 each unless the test
    // passes its own answers. The draws object lives until the function returns, so the script
    // covers the build and not the preparation.
    int32_t Build(clsCharacter* u, std::vector<int32_t> answers = std::vector<int32_t>(40, 99)) {
        Prepare(u);
        fixtures::RuleDraws draws(1, std::move(answers));
        return gBuildTacticsMap(&g_AiWork, u->mUnitIndex, -1, -1);
    }
};

// Scores are held per pair, acting unit first: [0][1] is the foe and [0][2] the ally. With a foe
// score of 10 the ally must score -30, or -60 while flag 3439 is set.
TEST_F(AiSkills, AUnitThatIsNotOpposedScoresMinusThreeTimesTheEstimate) {
    gSetTeamRelations(2);  // 0, 2 and 3 against 1
    for (const bool pirate : {false, true}) {
        if (pirate) gSetGameFlag(3439);
        clsCharacter* u = AiUnit(0, 1, 2, 2, 1);
        Learn(u, 100);
        AiUnit(1, 0, 4, 2, 1);  // a foe
        AiUnit(2, 1, 2, 4, 1);  // an ally alike
        Build(u);
        const int64_t foe = g_AiScoreTable[0][1];
        // A foe score of 0 would let the comparison below hold without showing anything, since any
        // multiple of 0 is 0.
        ASSERT_GT(foe, 0);
        EXPECT_EQ(g_AiScoreTable[0][2], (pirate ? -6 : -3) * foe) << pirate;
        gClearGameFlag(3439);
    }
}

// The scripted answer 1 to the draw below 2 gives level 1 + 1 = 2, so the option must carry shape
// 2. Both areas are bound, so either level would find a shape. The test prepares and builds by
// hand because it needs the draws object afterwards to read the bounds asked for.
TEST_F(AiSkills, AShapelessSkillDrawsItsLevelBeforeItsTargetsDraws) {
    // No area of its own: the shape is the level drawn, gRand(skill level 2) + 1.
    BindSkills({DamageSkillRow(100, 0, 0)}, {AttackAreaEntry(1, 0, 1), AttackAreaEntry(2, 1, 1)},
               {AttackCell(0, 0, 1), AttackCell(0, 0, 1)});
    clsCharacter* u = AiUnit(0, 1, 2, 2, 1);
    Learn(u, 100);
    u->mRecord->magicSkillLevel[0] = 2;
    AiUnit(1, 0, 4, 2, 1);
    Prepare(u);
    fixtures::RuleDraws draws(1, {1, 0, 99});
    gBuildTacticsMap(&g_AiWork, 0, -1, -1);
    // The level, the estimate's hit draw, the preference draw.
    EXPECT_EQ(draws.asked(), (std::vector<int32_t>{2, 101, 100}));
    ASSERT_GT(g_AiWork.mOptionCount, 0);
    EXPECT_EQ(g_AiWork.mOptions[0].mShape, 2);
}

// The foe at (4, 2) can be hit just by centring the area on it, which puts the second cell, one
// step along x, on (5, 2). The marker's position is the cell number times 12, so 60 and 24 place
// it on that very cell and the one option disappears.
TEST_F(AiSkills, APlacementWithAFreeCellOnAMarkerIsDropped) {
    // The area's second cell must be free and standable.
    BindSkills({DamageSkillRow(100, 1, 4)}, {AttackAreaEntry(1, 0, 2)}, {AttackCell(0, 0, 1), AttackCell(1, 0, 2)});
    for (const bool marker : {false, true}) {
        g_MapGimmicks.mClear();
        if (marker) {
            g_MapGimmicks.mStart.mPresent = 1;
            g_MapGimmicks.mStart.mX = 5 * 12;
            g_MapGimmicks.mStart.mZ = 2 * 12;
        }
        gResetAiWork(&g_AiWork);
        clsCharacter* u = AiUnit(0, 1, 2, 2, 1);
        Learn(u, 100);
        AiUnit(1, 0, 4, 2, 1);
        Build(u);
        EXPECT_EQ(g_AiWork.mOptionCount, marker ? 0 : 1) << marker;
    }
}

// Each skill candidate must stand on the same row or column as its centre, and its rotation must
// be the quarter seen from the centre towards the caster. Swapping the two points in
// gGetDirectionQuarter would give the opposite side.
TEST_F(AiSkills, AnOrientedAreaIsCastFromItsOwnLineOnly) {
    // A line of two hit cells toward +z of the centre, four rotations.
    BindSkills({DamageSkillRow(100, 2, 3).u8(333, 1).u8(334, 1)}, {AttackAreaEntry(2, 0, 2)},
               {AttackCell(0, 0, 1), AttackCell(0, 1, 1)});
    clsCharacter* u = AiUnit(0, 1, 5, 5, 1);
    Learn(u, 100);
    AiUnit(1, 0, 5, 8, 1);
    ASSERT_GT(Build(u), 0);
    for (int32_t n = 0; n < g_AiWork.mCount; ++n) {
        // A candidate with skill id 0 carries no skill, so its centre and rotation are not
        // checked.
        if (g_AiWork.mSkillId[n] == 0) continue;
        const int32_t cx = g_AiWork.mCentreX[n], cz = g_AiWork.mCentreZ[n];
        const int32_t x = g_AiWork.mStandX[n], z = g_AiWork.mStandZ[n];
        EXPECT_TRUE(x == cx || z == cz) << n;
        EXPECT_EQ(gGetDirectionQuarter(cx, cz, x, z), g_AiWork.mRotation[n]) << n;
    }
}

// AI type 1 searches the rings outwards and type 7 inwards from the skill's range. From the foe at
// (5, 5), offset (0, -1) gives (5, 4), and offset (-1, -2), at distance 3, gives (4, 3).
TEST_F(AiSkills, FarCastersTakeTheFarthestCellOthersTheNearest) {
    struct Case {
        int16_t aiType;
        int32_t x, z;
    };
    // The foe at (5, 5): ring 1's first cell (5, 4); ring 3's last offset
    // walked back from (-1, -2) (range 3).
    const Case cases[] = {{1, 5, 4}, {7, 4, 3}};
    BindSkills({DamageSkillRow(100, 1, 3)}, {AttackAreaEntry(1, 0, 1)}, {AttackCell(0, 0, 1)});
    for (const Case& c : cases) {
        gResetAiWork(&g_AiWork);
        clsCharacter* u = AiUnit(0, 1, 5, 2, c.aiType);
        // Both expected cells are two steps from the start at (5, 2), so with a move of 9 the
        // search order decides between them.
        u->mRecord->move = 9;
        Learn(u, 100);
        AiUnit(1, 0, 5, 5, 1);
        ASSERT_EQ(Build(u), 1) << c.aiType;
        const int32_t n = g_AiWork.mCount - 1;
        EXPECT_EQ(g_AiWork.mStandX[n], c.x) << c.aiType;
        EXPECT_EQ(g_AiWork.mStandZ[n], c.z) << c.aiType;
        EXPECT_EQ(g_AiWork.mTargets[n][0], 1);
    }
}

// Slots 0 to 94 hold a skill without a row and slot 95 the usable one, which fills the list of 96.
// The count of 127 then points past its end, and an option with a slot other than 95 would show
// that the reading went on there.
TEST_F(AiSkills, ACountBeyond96ReadsOnlyTheListsSlots) {
    clsCharacter* u = AiUnit(0, 1, 2, 2, 1);
    for (int32_t s = 0; s < 95; ++s) Learn(u, 7000);  // no row: skipped
    Learn(u, 100);
    // The bytes behind the list (the first level bytes) read as learn id
    // 10100, skill 100 again, were the count believed.
    stcCharaRecord& r = *u->mRecord;
    r.magicCount = 127;
    // Low byte first, 0x74 and 0x27 read as 0x2774, which is 10100. The two levels belong to slots
    // whose skill has no row, so overwriting them does not disturb slot 95.
    r.magicLevel[0] = 0x74;
    r.magicLevel[1] = 0x27;
    AiUnit(1, 0, 4, 2, 1);
    EXPECT_GT(Build(u), 0);
    ASSERT_GT(g_AiWork.mOptionCount, 0);
    for (int32_t i = 0; i < g_AiWork.mOptionCount; ++i) EXPECT_EQ(g_AiWork.mOptions[i].mSkillSlot, 95) << i;
}

// The 40 cells are laid out eight to a row, so cell 31 is (7, 3) and cell 33 is (1, 4). Placed on
// (4, 4) they fall on (11, 7) and (5, 8), still inside the board of 12.
TEST_F(AiSkills, AnAreaOfMoreThan32CellsIsHeldTo32) {
    std::vector<fixtures::RowBytes> cells;
    for (int32_t i = 0; i < 40; ++i) cells.push_back(AttackCell(static_cast<int8_t>(i % 8), static_cast<int8_t>(i / 8), 1));
    BindSkills({DamageSkillRow(100, 1, 4)}, {AttackAreaEntry(1, 0, 40)}, cells);
    clsCharacter* u = AiUnit(0, 1, 1, 10, 1);
    Learn(u, 100);
    // Foes on cells 0, 31 and 33 of the area placed on (4, 4).
    AiUnit(1, 0, 4, 4, 1);
    AiUnit(2, 0, 4 + 7, 4 + 3, 1);
    AiUnit(3, 0, 4 + 1, 4 + 4, 1);
    Build(u);
    for (int32_t i = 0; i < g_AiWork.mOptionCount; ++i) EXPECT_LE(g_AiWork.mOptions[i].mTargetCount, 32);
    bool reached33 = false;
    for (int32_t i = 0; i < g_AiWork.mOptionCount; ++i) {
        const stcAiAreaOption& o = g_AiWork.mOptions[i];
        // Unit 3 may be a proper target of an area centred elsewhere, so just the options centred
        // on (4, 4) are searched for it.
        if (o.mCentreX == 4 && o.mCentreZ == 4)
            for (int32_t k = 0; k < o.mTargetCount; ++k) reached33 = reached33 || o.mTargets[k] == 3;
    }
    EXPECT_FALSE(reached33) << "cell 33 lies beyond the option's 32 cells";
}

}  // namespace
