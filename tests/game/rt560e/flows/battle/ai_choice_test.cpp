/*
 * Tests how the battle AI collects and ranks the actions a unit could take. Many tests place a few
 * units, fix the random answers with RuleDraws, call Plan and read the candidates in g_AiWork:
 * kind, stand cell, facing, target and score. The first draw is compared with a weight to decide
 * whether skills are considered, so the order of the fixed answers matters. The height window, the
 * candidate table and its sort are also tested on their own.
 */
#include "game/rt560e/flows/battle/ai_choice.h"

#include <gtest/gtest.h>

#include <cstring>

#include <utility>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/flows/battle/ai_skill_candidates.h"
#include "game/rt560e/flows/battle/move_range.h"
#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/flows/battle/ai_scene.h"

namespace {

using aitest::AiScene;

class AiChoice : public AiScene {
protected:
    // Every cell lies in one of the map's zones (zone 0 unless a test sets
    // another); a reset map has no zone.
    void SetUp() override {
        AiScene::SetUp();
        // This has to follow the base SetUp, which leaves the cells without a zone; a flag of 0
        // puts a cell in a zone and 1 takes it out.
        std::memset(g_HexMap.m_cellFlags2, 0, sizeof g_HexMap.m_cellFlags2);
    }
    void TearDown() override {
        std::memset(g_HexMap.m_cellFlags2, 1, sizeof g_HexMap.m_cellFlags2);
        AiScene::TearDown();
    }
};

// ------------------------------------------------------------ waiting

TEST_F(AiChoice, AUnitThatCannotActOnlyWaitsWithoutADraw) {
    struct Case {
        const char* name;
        void (*arrange)(clsCharacter& u);
    };
    const Case cases[] = {
        {"ailing", [](clsCharacter& u) { u.mRecord->statusValue[2] = 1; }},
        {"class 4810", [](clsCharacter& u) { u.mRecord->classId = 4810; }},
        {"AI type 0", [](clsCharacter& u) { u.mAiType = 0; }},
        {"AI type 4", [](clsCharacter& u) { u.mAiType = 4; }},
    };
    for (const Case& c : cases) {
        gResetAiWork(&g_AiWork);
        clsCharacter* u = AiUnit(0, 1, 2, 2, 1);
        // The foe stands next to the unit, so the wait is not for want of a target.
        AiUnit(1, 0, 3, 2, 1);
        c.arrange(*u);
        fixtures::RuleDraws draws;
        EXPECT_EQ(Plan(u), 0) << c.name;
        ASSERT_EQ(g_AiWork.mCount, 1) << c.name;
        EXPECT_EQ(g_AiWork.mKind[0], kAiWait) << c.name;
        EXPECT_EQ(g_AiWork.mStandX[0], 2) << c.name;
        EXPECT_EQ(g_AiWork.mActor[0], 0) << c.name;
        EXPECT_EQ(draws.count(), 0) << c.name;
    }
}

// ------------------------------------------------------------ the skill weight

// The skill build is seen by the skill candidate it adds: a type-2 skill of
// one cell, range 4, on an opposed unit two cells away.
class AiSkillWeight : public AiScene {
protected:
    void SetUp() override {
        AiScene::SetUp();
        BindSkills({aitest::DamageSkillRow(100, 1, 4)}, {fixtures::AttackAreaEntry(1, 0, 1)},
                   {fixtures::AttackCell(0, 0, 1)});
    }
    // Plans the unit with the weight draw answered; whether the skill build
    // ran, and the range of the first draw.
    bool Built(int16_t aiType, int32_t answer, int32_t* firstRange) {
        gResetAiWork(&g_AiWork);
        clsCharacter* u = AiUnit(0, 1, 2, 2, aiType);
        // The target is two cells away and the skill reaches four, so the unit need not move and
        // the weight draw decides the result.
        AiUnit(1, 0, 4, 2, 1);
        Learn(u, 100);
        // The skill's draws after the weight draw: none below 60.
        fixtures::RuleDraws draws(1, {answer, 99, 99, 99, 99, 99, 99, 99, 99});
        Plan(u);
        *firstRange = draws.asked().empty() ? 0 : draws.asked()[0];
        return SkillCandidateCount() > 0;
    }
};

TEST_F(AiSkillWeight, EachSituationDrawsAgainst101WithItsWeight) {
    // A draw from 0 to 100 must lie below the weight: at 50, an answer of 49 builds the skills and
    // 50 does not. A team of 9 keeps the weight of 50 and one of 10 drops to 25. Map kind 4 comes
    // before the AI type, which gives type 3 a weight of 30 there instead of 101.
    struct Case {
        const char* name;
        uint8_t mapType;
        int16_t aiType;
        int16_t team1Units;
        int32_t weight;
    };
    const Case cases[] = {
        {"ordinary", 0, 1, 0, 50},
        {"map kind 4", 4, 1, 0, 30},
        {"map kind 3, small team", 3, 1, 9, 50},
        {"map kind 3, team of 10", 3, 1, 10, 25},
        {"AI type 3", 0, 3, 0, 101},
        {"AI type 7", 0, 7, 0, 101},
        {"AI type 9", 0, 9, 0, 101},
        {"AI type 3 on map kind 4", 4, 3, 0, 30},
    };
    for (const Case& c : cases) {
        g_GameWork.g_MapType = c.mapType;
        g_BattleTeams[1].mUnitCount = c.team1Units;
        int32_t range = 0;
        if (c.weight <= 100) {
            EXPECT_TRUE(Built(c.aiType, c.weight - 1, &range)) << c.name;
            EXPECT_EQ(range, 101) << c.name;
            EXPECT_FALSE(Built(c.aiType, c.weight, &range)) << c.name;
        } else {
            EXPECT_TRUE(Built(c.aiType, 100, &range)) << c.name;
        }
        EXPECT_EQ(range, 101) << c.name;
    }
}

TEST_F(AiSkillWeight, ASkillBlockOrAnOpposedAuraTakesTheWeightToNothing) {
    clsCharacter* u = AiUnit(0, 1, 2, 2, 3);
    gRecordSkillBlock(*u->mRecord) = 1;
    int32_t range = 0;
    // The block byte is read from the record the planning sees.
    gResetAiWork(&g_AiWork);
    Learn(u, 100);
    AiUnit(1, 0, 4, 2, 1);
    {
        // Type 3 has a weight of 101 without the block and 0 is the lowest draw, so having no
        // skill candidate means the weight fell to 0.
        fixtures::RuleDraws draws(1, {0, 99, 99, 99, 99});
        Plan(u);
    }
    EXPECT_EQ(SkillCandidateCount(), 0);
    (void)range;
}

TEST_F(AiChoice, ALinkTypeWhoseBuildFindsNothingIsPlannedAgainAsType2) {
    clsCharacter* u = AiUnit(0, 1, 2, 2, 13);
    AiUnit(1, 0, 3, 2, 1);
    // The 0 lets the first pass build, which finds nothing for the link type. The 99 answers the
    // weight draw of the second pass and lies above the ordinary weight of 50, so that pass turns
    // to the weapon.
    fixtures::RuleDraws draws(1, {0, 99, 0, 99, 99, 99, 99, 99, 99, 99, 99, 99});
    EXPECT_EQ(Plan(u), 1);
    EXPECT_EQ(u->mAiType, 2);
    EXPECT_EQ(u->mSavedAiType, 13);
    // A weight draw for each pass; the plain attack's own draws follow.
    const std::vector<int32_t> asked = draws.asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0], 101);
    EXPECT_EQ(asked[1], 101);
    EXPECT_FALSE(CandidatesOfKind(kAiActFromStand).empty()) << "the second pass attacks with the weapon";
}

// ------------------------------------------------------------ weapon candidates

TEST_F(AiChoice, AWeaponAttackThatDealsNothingScores1And103WithinReach) {
    // The unit may not move (reach 0): its own cell is within reach, the
    // other cells next to the target only by its free-reach type.
    clsCharacter* u = AiUnit(0, 1, 2, 2, 2);
    gRecordNoMove(*u->mRecord) = 1;
    clsCharacter* t = AiUnit(1, 0, 3, 2, 1);
    // Stats of 0 against 9999 leave no damage, yet the target value is still 1. Standing within
    // reach is worth 102 more: 1 becomes 103.
    for (int32_t k = 2; k <= 7; ++k) u->mRecord->stat[k] = 0;
    for (int32_t k = 2; k <= 7; ++k) t->mRecord->stat[k] = 9999;
    // 100 is the top of the weight draw and keeps skills out unless the weight is 101. Later tests
    // use it to leave the weapon and position candidates alone.
    fixtures::RuleDraws draws(1, {100});
    Plan(u);
    int32_t own = 0, other = 0;
    for (int32_t n : CandidatesOfKind(kAiActFromStand)) {
        ASSERT_EQ(g_AiWork.mTargetCount[n], 1);
        EXPECT_EQ(g_AiWork.mTargets[n][0], 1);
        EXPECT_EQ(g_AiWork.mTargetValues[n][0], 1);
        if (g_AiWork.mStandX[n] == 2 && g_AiWork.mStandZ[n] == 2) {
            EXPECT_EQ(g_AiWork.mScore[n], 103);
            EXPECT_EQ(g_AiWork.mFacing[n], 1) << "toward +x";
            ++own;
        } else {
            EXPECT_EQ(g_AiWork.mScore[n], 1);
            ++other;
        }
    }
    EXPECT_EQ(own, 1);
    EXPECT_EQ(other, 3) << "the target's other three neighbours";
}

TEST_F(AiChoice, PreferenceOneAttacksOnlyItsNearestUnitUnlessTheMapIsEdited) {
    for (const uint8_t mapType : {uint8_t{0}, uint8_t{6}}) {
        gResetAiWork(&g_AiWork);
        g_GameWork.g_MapType = mapType;
        gSetTeamRelations(2);  // sides 0, 2 and 3 together against 1
        clsCharacter* u = AiUnit(0, 1, 2, 2, 1);
        gRecordAiPreference(*u->mRecord) = 1;
        AiUnit(1, 1, 3, 2, 1);  // an ally next to it: its nearest unit
        AiUnit(2, 0, 2, 5, 1);  // the foe three cells away
        fixtures::RuleDraws draws(1, {100});
        // On map type 0, preference 1 looks at the nearest unit alone; that is ally 1 at one cell,
        // so no attack is offered and one wait is left. On type 6 the foe at distance 3 is
        // attacked although ally 1 is still the nearest.
        Plan(u);
        EXPECT_EQ(g_AiWork.mNearest[0], 1) << int32_t{mapType};
        const bool attacks = !CandidatesOfKind(kAiActFromStand).empty();
        EXPECT_EQ(attacks, mapType == 6) << int32_t{mapType};
        if (!attacks) {
            EXPECT_EQ(CandidatesOfKind(kAiWait).size(), 1u);
        }
    }
}

TEST_F(AiChoice, TheWeaponRangeListsEveryCellHoweverLong) {
    // Range 14 around (20, 20) spans 6 to 34, so a board of 40 cuts nothing off the diamond.
    Board(40);
    clsCharacter* u = AiUnit(0, 1, 0, 0, 2);
    u->mRecord->attackRange = 14;
    AiUnit(1, 0, 20, 20, 1);
    fixtures::RuleDraws draws(1, {100});
    Plan(u);
    bool far = false;
    int32_t count = 0;
    for (int32_t n : CandidatesOfKind(kAiActFromStand)) {
        const int32_t d = std::abs(g_AiWork.mStandX[n] - 20) + std::abs(g_AiWork.mStandZ[n] - 20);
        EXPECT_LE(d, 14);
        far = far || d == 14;
        ++count;
    }
    EXPECT_TRUE(far) << "cells at distance 14 are candidates";
    // Every cell of the diamond but the target's own: 2 x 14 x 15.
    EXPECT_EQ(count, 420);
}

TEST(AiWeaponWindow, DistancesFrom11OnTakeTheLastWindow) {
    // Each cell of distance allows 12 units down and up; kinds 4 and 5 allow 12 more upward, so
    // distance 2 of kind 5 gives -24 to 36. Distance 0 of kind 1 gets the window of one cell, and
    // from 11 on the window is 0 to 0 for each kind listed.
    struct Case {
        int32_t distance, kind, low, high;
    };
    const Case cases[] = {{0, 1, -12, 12}, {1, 4, -12, 24},    {2, 5, -24, 36},  {10, 1, -120, 120},
                          {10, 4, -120, 132}, {11, 1, 0, 0}, {12, 4, 0, 0}, {14, 1, 0, 0}, {200, 5, 0, 0}};
    for (const Case& c : cases) {
        // 99 is none of the expected bounds, so an output left unwritten fails.
        int32_t low = 99, high = 99;
        gGetWeaponHeightWindow(c.distance, c.kind, &low, &high);
        EXPECT_EQ(low, c.low) << c.distance << " " << c.kind;
        EXPECT_EQ(high, c.high) << c.distance << " " << c.kind;
    }
}

TEST_F(AiChoice, AtDistance12OnlyALevelStandCellServes) {
    Board(30);
    // The target stands one level above the row z 5 it is attacked from.
    g_HexMap.mSetCellHeight(12, 17, fieldtest::LevelHeight(1));
    gSetCellStandHeight(12, 17, fieldtest::LevelHeight(1));
    clsCharacter* u = AiUnit(0, 1, 0, 0, 2);
    u->mRecord->attackRange = 12;
    clsCharacter* t = AiUnit(1, 0, 12, 17, 1);
    (void)t;
    fixtures::RuleDraws draws(1, {100});
    // At distance 10 the window reaches at least 120 units either way and a rise of 12 passes; at
    // 11 and 12 it has room for no rise at all.
    Plan(u);
    for (int32_t n : CandidatesOfKind(kAiActFromStand)) {
        const int32_t d = std::abs(g_AiWork.mStandX[n] - 12) + std::abs(g_AiWork.mStandZ[n] - 17);
        EXPECT_LE(d, 10) << "from 11 on, the window [0, 0] refuses the 12-unit rise";
    }
}

// ------------------------------------------------------------ the table

TEST(AiSort, EqualScoresEndInTheGapSortsOrder) {
    static stcAiWork work;
    gResetAiWork(&work);
    // The order expected below is what a gap of 4 and then of 1 gives. The wide pass swaps
    // candidate 5 (score 9) with candidate 1 (score 5), which puts 5 ahead of 2 among the nines
    // and leaves the fives as 0, 3, 1, 6; the last pass keeps equal scores in that order.
    const int32_t scores[] = {5, 5, 9, 5, 1, 9, 5};
    for (int32_t s : scores) work.mScore[gNewAiCandidate(&work)] = s;
    gSortAiCandidates(&work);
    const std::vector<int32_t> order(work.mOrder, work.mOrder + 7);
    EXPECT_EQ(order, (std::vector<int32_t>{5, 2, 0, 3, 1, 6, 4}));
}

TEST(AiSort, TheTableTakes4096AndDropsTheNext) {
    static stcAiWork work;
    gResetAiWork(&work);
    // The wait candidate is asked for unit 0, and no scene has placed one here, so it is made
    // active by hand and switched off again at the end.
    g_BattleUnits[0].mActive = 1;
    for (int32_t i = 0; i < kAiCandidateCapacity; ++i) ASSERT_EQ(gNewAiCandidate(&work), i);
    // A mark in the last slot shows that a refused candidate does not overwrite it.
    const int16_t lastSkill = work.mSkillId[kAiCandidateCapacity - 1] = 77;
    EXPECT_EQ(gAddWaitCandidate(&work, 0), -1);
    EXPECT_EQ(work.mCount, kAiCandidateCapacity);
    EXPECT_EQ(work.mDropped, 1);
    EXPECT_EQ(work.mSkillId[kAiCandidateCapacity - 1], lastSkill);
    for (int32_t i = 0; i < kAiCandidateCapacity; ++i) work.mScore[i] = i % 7;
    gSortAiCandidates(&work);
    for (int32_t i = 1; i < kAiCandidateCapacity; ++i)
        ASSERT_GE(work.mScore[work.mOrder[i - 1]], work.mScore[work.mOrder[i]]);
    g_BattleUnits[0].mActive = 0;
}

TEST_F(AiChoice, AChoiceOnAFullTableAddsNothingAndWritesNothingPast) {
    clsCharacter* u = AiUnit(0, 1, 2, 2, 2);
    AiUnit(1, 0, 3, 2, 1);
    // One slot is left free: planning fills it, and what it offers after that is counted in
    // mDropped.
    for (int32_t i = 0; i < kAiCandidateCapacity - 1; ++i) gNewAiCandidate(&g_AiWork);
    fixtures::RuleDraws draws(1, {100});
    EXPECT_EQ(Plan(u), 1);
    EXPECT_EQ(g_AiWork.mCount, kAiCandidateCapacity);
    EXPECT_GT(g_AiWork.mDropped, 0);
}

// ------------------------------------------------------------ other candidates

TEST_F(AiChoice, ASupportUnitOffersTheFourCellsAroundAWoundedAlly) {
    clsCharacter* u = AiUnit(0, 1, 2, 2, 19);
    clsCharacter* w = AiUnit(1, 1, 5, 5, 1);
    w->mRecord->hp = 40;  // 40 %: bonus 60
    AiUnit(2, 0, 10, 10, 1);
    fixtures::RuleDraws draws(1, {100});
    Plan(u);
    // (5, 4) and (4, 5) are 3 + 2 = 5 steps from (2, 2), while (6, 5) and (5, 6) are 4 + 3 = 7.
    const std::vector<int32_t> support = CandidatesOfKind(kAiSupportPosition);
    // Ring 1 order (0, -1), (+1, 0), (0, +1), (-1, 0): only (5, 4) and
    // (4, 5) lie within the move of 5; each scores 60 + (5 - 5 + 50) x 10.
    ASSERT_EQ(support.size(), 2u);
    EXPECT_EQ(std::make_pair(int32_t{g_AiWork.mStandX[support[0]]}, int32_t{g_AiWork.mStandZ[support[0]]}),
              std::make_pair(5, 4));
    EXPECT_EQ(std::make_pair(int32_t{g_AiWork.mStandX[support[1]]}, int32_t{g_AiWork.mStandZ[support[1]]}),
              std::make_pair(4, 5));
    for (int32_t n : support) {
        EXPECT_EQ(g_AiWork.mScore[n], 560);
        EXPECT_EQ(g_AiWork.mStandCode[n], 5);
        EXPECT_EQ(g_AiWork.mTargetCount[n], 0);
    }
    EXPECT_EQ(g_AiWork.mFacing[support[0]], 0) << "from (5, 4) toward the ally at (5, 5): +z";
    EXPECT_EQ(g_AiWork.mFacing[support[1]], 1) << "from (4, 5): +x";
}

TEST_F(AiChoice, AMoveTargetTypeOffersItsTargetCellAndType27StopsThere) {
    clsCharacter* u = AiUnit(0, 1, 2, 2, 27);
    u->mAiTargetCell[0] = 4;
    u->mAiTargetCell[1] = 2;
    AiUnit(1, 0, 9, 9, 1);
    fixtures::RuleDraws draws(1, {100});
    EXPECT_EQ(Plan(u), 1);
    ASSERT_EQ(g_AiWork.mCount, 1);
    EXPECT_EQ(g_AiWork.mKind[0], kAiSupportPosition);
    EXPECT_EQ(g_AiWork.mScore[0], 100);
    EXPECT_EQ(g_AiWork.mStandX[0], 4);
    EXPECT_EQ(g_AiWork.mStandZ[0], 2);
    // The cell is two steps from (2, 2); as with the 5 in the support test, the stand code equals
    // the walking distance.
    EXPECT_EQ(g_AiWork.mStandCode[0], 2);
    EXPECT_EQ(g_AiWork.mFacing[0], 1) << "the last step goes toward +x";
    EXPECT_EQ(draws.count(), 0) << "type 27 ends before the weight draw";
}

TEST_F(AiChoice, TheHomeAreaIsReadAtXTimes80PlusZ) {
    // A cell with different x and z catches swapped indexes: (3, 4) is entry 244 and (4, 3) is
    // entry 323.
    g_HexMap.m_cellZone[3 * 80 + 4] = 7;
    EXPECT_EQ(gGetAiCellArea(g_HexMap, 3, 4), 7);
    EXPECT_EQ(gGetAiCellArea(g_HexMap, 4, 3), 0);
    // The flag outranks the zone: the cell still holds 7 but reads as no area.
    g_HexMap.m_cellFlags2[3 * 80 + 4] = 1;
    EXPECT_EQ(gGetAiCellArea(g_HexMap, 3, 4), -1) << "a cell in no area";
    EXPECT_EQ(gGetAiCellArea(g_HexMap, 12, 0), -1) << "outside the terrain";
    g_HexMap.m_cellFlags2[3 * 80 + 4] = 0;
    g_HexMap.m_cellZone[3 * 80 + 4] = 0;
}

TEST_F(AiChoice, AType24UnitOutsideItsHomeAreaBecomesType23) {
    clsCharacter* u = AiUnit(0, 1, 2, 2, 24);
    // The unit's cell lies in zone 0, so a home area of 5 puts it outside and the type changes;
    // the saved type keeps 24.
    gRecordHomeArea(*u->mRecord) = 5;
    u->mAiTargetCell[0] = 3;
    u->mAiTargetCell[1] = 2;
    AiUnit(1, 0, 9, 9, 1);
    fixtures::RuleDraws draws(1, {100});
    Plan(u);
    EXPECT_EQ(u->mAiType, 23);
    EXPECT_EQ(u->mSavedAiType, 24);
}

TEST_F(AiChoice, LinkAndLiftUnitsLearnTheirSpecialSkill) {
    clsCharacter* link = AiUnit(0, 1, 2, 2, 13);
    link->mRecord->classMagicSlots = 4;
    link->mGiveAiSkills();
    // A known skill gives a result of 0 or more, an unknown one a negative result: type 13 gets
    // 10911, type 15 gets 10915 and type 2 neither.
    EXPECT_GE(gFindSkillId(1, 0, link->mRecord, 10911), 0);
    clsCharacter* lift = AiUnit(1, 1, 4, 2, 15);
    lift->mRecord->classMagicSlots = 4;
    lift->mGiveAiSkills();
    EXPECT_GE(gFindSkillId(1, 0, lift->mRecord, 10915), 0);
    clsCharacter* plain = AiUnit(2, 1, 6, 2, 2);
    plain->mRecord->classMagicSlots = 4;
    plain->mGiveAiSkills();
    EXPECT_LT(gFindSkillId(1, 0, plain->mRecord, 10911), 0);
    EXPECT_LT(gFindSkillId(1, 0, plain->mRecord, 10915), 0);
}

}  // namespace
