// The situational bonus on a tiny map: unit 0 (team 0) is evaluated, the
// others stand around it; each case gives the passive skills and positions
// of one family of terms.

#include "game/rt560e/game/character/unit/situational_bonus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

namespace {

// A unit around the evaluated one: its cell, team, class and passive skills.
struct Other {
    int32_t cx, cz;
    uint8_t team;
    uint16_t classId;
    std::vector<uint16_t> passives;
};

// One scene with the expected return value and the expected situational[2], which is stored in the
// record and is not part of the returned sum.
struct Case {
    const char* name;
    std::vector<uint16_t> own;  // passives of unit 0
    std::vector<Other> others;
    int32_t result;
    int16_t modifier2;
};

class Situational : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        // Team 0 is opposed to teams 1 to 3, and those are not opposed to each other: the entry is
        // 1 when exactly one of the two teams is 0.
        for (int32_t a = 0; a < 4; ++a)
            for (int32_t b = 0; b < 4; ++b) g_TeamRelations[a][b] = (a == 0) != (b == 0) ? 1 : 0;
        mRecords.resize(40);
    }
    void TearDown() override {
        for (auto& row : g_TeamRelations)
            for (uint8_t& cell : row) cell = 0;
        g_SkillDat.mClear();
        UnitScene::TearDown();
    }
    // Every passive id used by the scene has the value.
    void Values(const std::vector<std::pair<uint16_t, uint8_t>>& values) {
        std::vector<fixtures::RowBytes> rows;
        for (const auto& [id, value] : values) rows.push_back(fixtures::SkillRow(id, value));
        mSkills = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkills.data(), mSkills.size(), "mskill.dat"));
    }
    clsCharacter* Scene(const Case& c) {
        // Units of an earlier case must not count as neighbours, so the whole array is reset and
        // switched off first. Changes a test makes to a unit, such as its pose, therefore belong
        // after Scene.
        for (clsCharacter& u : g_BattleUnits) u.mResetUnitState(), u.mActive = 0;
        stcCharaRecord* self = Record(0, 1010);
        self->classKind = 1;
        self->linkPartner[0] = self->linkPartner[1] = -1;
        for (uint16_t id : c.own) GivePassive(self, id);
        clsCharacter* unit = Place(0, self, 1010, 20, 20);
        for (size_t i = 0; i < c.others.size(); ++i) {
            const Other& o = c.others[i];
            // Unit 0 is the evaluated one, so the others start at index 1.
            const int32_t index = static_cast<int32_t>(i) + 1;
            stcCharaRecord* r = Record(index, o.classId);
            r->origin = o.team;
            r->charaNumber = 500 + index;
            for (uint16_t id : o.passives) GivePassive(r, id);
            clsCharacter* u = Place(index, r, o.classId, o.cx, o.cz);
            // The team is kept in two places, the record's origin and the unit's side, and both
            // have to agree.
            u->mSide = o.team;
        }
        return unit;
    }
    std::vector<uint8_t> mSkills;
};

TEST_F(Situational, TermFamilies) {
    Values({{181, 80}, {128, 30}, {694, 50}, {121, 15}, {677, 5}, {101, 12}, {201, 9}, {211, 4}, {112, 7}});
    const Other ally181{21, 20, 0, 1020, {181}};
    const Other enemy128{30, 30, 1, 1020, {}};
    // The numbers follow from the values above. Alone, 15 + 5 gives 20. Two adjacent allies give
    // 80 + 80 = 160, held to 100, while an ally at (22, 22) adds nothing to the 80. Five enemies
    // give 5 * 30 = 150, again held to 100. The opponent's 7 and 4 make -11.
    const Case cases[] = {
        {"alone: passives 121 and 677 for the team's only unit", {121, 677}, {}, 20, 0},
        {"an ally beside it: modifier 2 held to 100 at the ally's step", {}, {ally181, {22, 22, 0, 1020, {181}}}, 0,
         80},
        {"two adjacent allies of 80 each: clamped at 100", {}, {ally181, {20, 21, 0, 1020, {181}}}, 0, 100},
        {"enemies' passive 128 on the unit: the sum stops at 100", {128},
         {enemy128, enemy128, enemy128, enemy128, enemy128}, 100, 0},
        {"class-10 allies at distances 2 and 4: 694 less 10", {694},
         {{22, 20, 0, 10, {}}, {24, 20, 0, 10, {}}}, 40, 0},
        {"adjacent kind-A boost 101 and the whole side's 201", {},
         {{21, 20, 0, 1020, {101, 201}}}, 12 + 9, 0},
        {"an adjacent opponent's 112 and 211 lower it", {}, {{21, 20, 1, 1020, {112, 211}}}, -11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clsCharacter* unit = Scene(c);
        EXPECT_EQ(gCalcSituationalBonus(unit), c.result);
        EXPECT_EQ(unit->mRecord->situational[2], c.modifier2);
    }
}

// More than sixteen distinct poses of family-481 units all count.
TEST_F(Situational, EveryDistinctPoseCounts) {
    Values({{129, 5}});
    Case c{"twenty object poses", {129}, {}, 0, 0};
    for (int32_t i = 0; i < 20; ++i) c.others.push_back({30 + i, 40, 2, 4811, {}});
    const clsCharacter* unit = Scene(c);
    // Each unit gets a pose of its own, 101 to 120, so the passive's value counts twenty times.
    for (int32_t i = 1; i <= 20; ++i) g_BattleUnits[i].mPose = static_cast<int16_t>(100 + i);
    EXPECT_EQ(gCalcSituationalBonus(unit), 100) << "20 x 5, at most 100";
    // The first result touches the limit of 100. With the value 4 the sum is 80 and stays below
    // it, so the exact number of poses shows; sixteen would give 64.
    Values({{129, 4}});
    EXPECT_EQ(gCalcSituationalBonus(unit), 80) << "20 poses x 4";
    // i % 2 leaves the poses 100 and 101, and 2 * 4 gives 8.
    for (int32_t i = 1; i <= 20; ++i) g_BattleUnits[i].mPose = static_cast<int16_t>(100 + i % 2);
    EXPECT_EQ(gCalcSituationalBonus(unit), 8) << "two distinct poses";
}

TEST_F(Situational, UnitsThatDoNotQualifyKeepTheirFields) {
    Values({{121, 15}});
    Case c{"carried", {121}, {}, 0, 0};
    clsCharacter* unit = Scene(c);
    // 44 is a marker: a carried unit returns 0 before its fields are touched, so the marker
    // survives. Once mCarriedBy is -1 the fields are rebuilt and it is gone.
    unit->mRecord->situational[3] = 44;
    unit->mCarriedBy = 3;
    EXPECT_EQ(gCalcSituationalBonus(unit), 0);
    EXPECT_EQ(unit->mRecord->situational[3], 44);
    unit->mCarriedBy = -1;
    EXPECT_EQ(gCalcSituationalBonus(unit), 15);
    EXPECT_EQ(unit->mRecord->situational[3], 0) << "rebuilt from scratch";
}

// A unit whose class has flags 6-11 never gets a negative result.
TEST_F(Situational, ClassFlagsSixToElevenKeepTheResultAboveZero) {
    Values({{112, 30}});
    Case c{"an opponent's 112", {}, {{21, 20, 1, 1020, {112}}}, 0, 0};
    clsCharacter* unit = Scene(c);
    EXPECT_EQ(gCalcSituationalBonus(unit), -30);
    // 0xFC0 sets bits 6 to 11 together. The same scene gave -30 just before, so the change to 0
    // comes from the class flags.
    unit->mRecord->classValue = 0xFC0u;
    EXPECT_EQ(gCalcSituationalBonus(unit), 0);
}

}  // namespace
