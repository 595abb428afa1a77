// The situational bonus on a tiny map: unit 0 (team 0) is evaluated, the
// others stand around it; each case gives the passive skills and positions
// of one family of terms.

#include "game/rt560e/field/unit/situational_bonus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// A unit standing around the evaluated one. Its place in the list fixes its identity: entry i
// becomes battle unit i + 1 with character number 501 + i, which the setup functions rely on when
// they index g_BattleUnits.
struct Other {
    int32_t cx, cz;
    uint8_t team;
    uint16_t classId;
    std::vector<uint16_t> passives;
};

// One scene with its expected outcome. The result is what gCalcSituationalBonus returns, and
// modifier2 is what the call leaves in situational[2] of the unit's record. Both are compared in
// each case of the tables, so a case about another field also proves that these two stay as given.
struct Case {
    const char* name;
    std::vector<uint16_t> own;  // passives of unit 0
    std::vector<Other> others;
    int32_t result;
    int16_t modifier2;
    // Unit fields, records or flags the family reads, set after the scene.
    void (*setup)(clsCharacter* unit) = nullptr;
    // A further field the family writes, and its value.
    int32_t (*check)(const clsCharacter* unit) = nullptr;
    // Compared only when check is set; otherwise the value is ignored.
    int32_t checked = 0;
};

// Builds a fresh scene around unit 0 for each case. Values must bind the skill table before the
// bonus is calculated, and Scene must run before a case's setup, because setup changes the units
// and records that Scene has just placed.
class Situational : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        // Team 0 is set against teams 1, 2 and 3, but these are not set against each other: [0][3]
        // is 1, while [1][2] is 0. That is why a team-3 unit counts as an opponent until game flag
        // 1400 is set.
        for (int32_t a = 0; a < 4; ++a)
            for (int32_t b = 0; b < 4; ++b) g_TeamRelations[a][b] = (a == 0) != (b == 0) ? 1 : 0;
        // The largest scene below asks for records 0 to 20, the unit and twenty others.
        mRecords.resize(40);
    }
    void TearDown() override {
        // The relations and the skill table are global, so both are emptied before the base
        // tear-down; otherwise the next test would start with these teams and values.
        for (auto& row : g_TeamRelations)
            for (uint8_t& cell : row) cell = 0;
        g_SkillDat.mClear();
        UnitScene::TearDown();
    }
    // Every passive id used by the scene has the value.
    void Values(const std::vector<std::pair<uint16_t, uint8_t>>& values) {
        // One row per listed id, so a passive given to a unit has a known value only if the test
        // lists it here. A second call replaces the whole table and leaves the units alone, which
        // the pose test uses to try several values on one scene.
        std::vector<fixtures::RowBytes> rows;
        for (const auto& [id, value] : values) rows.push_back(fixtures::SkillRow(id, value));
        mSkills = fixtures::MakePlainMember(rows);
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkills.data(), mSkills.size(), "mskill.dat"));
    }
    clsCharacter* Scene(const Case& c) {
        // Units of the previous case may outnumber those of this one, so the whole array is reset
        // and made inactive first. Without this, a leftover unit could still be counted as an ally
        // or an enemy.
        for (clsCharacter& u : g_BattleUnits) u.mResetUnitState(), u.mActive = 0;
        stcCharaRecord* self = Record(0, 1010);
        // The evaluated unit starts as kind A and unlinked, with class 1010 on cell (20,20). Cases
        // that need another kind, class or family change the record in their setup.
        self->classKind = 1;
        self->linkPartner[0] = self->linkPartner[1] = -1;
        for (uint16_t id : c.own) GivePassive(self, id);
        clsCharacter* unit = Place(0, self, 1010, 20, 20);
        for (size_t i = 0; i < c.others.size(); ++i) {
            const Other& o = c.others[i];
            // Index 0 belongs to the evaluated unit, so the others start at 1.
            const int32_t index = static_cast<int32_t>(i) + 1;
            stcCharaRecord* r = Record(index, o.classId);
            r->origin = o.team;
            // The first of the others gets 501, the partner number that the bond cases pass to
            // mStartSlot.
            r->charaNumber = 500 + index;
            for (uint16_t id : o.passives) GivePassive(r, id);
            clsCharacter* u = Place(index, r, o.classId, o.cx, o.cz);
            // The side is written on the unit as well as in the record's origin, so both give the
            // same team.
            u->mSide = o.team;
        }
        return unit;
    }
    // The bytes of the bound skill table, kept in the fixture rather than in Values so that they
    // outlive that call.
    std::vector<uint8_t> mSkills;
};

TEST_F(Situational, TermFamilies) {
    // Some values are large enough to meet a limit. Two 117 of 15 make 30 but count as 20, one 859
    // of 70 stops at -50, and four 216 of 30 would make -120 but stop at -100. The others are
    // small, so that a wrong count shows in the sum.
    Values({{181, 80}, {128, 30}, {694, 50}, {121, 15}, {677, 5}, {101, 12}, {201, 9}, {211, 4}, {112, 7}, {613, 25},
            {818, 15}, {133, 3}, {803, 7}, {879, 6}, {108, 4}, {141, 9}, {898, 2}, {900, 11}, {895, 5}, {812, 2},
            {122, 3}, {676, 2}, {110, 6}, {216, 30}, {187, 3}, {114, 2}, {896, 1}, {117, 15}, {118, 1}, {859, 70},
            {183, 12}, {841, 2}, {123, 5}, {670, 4}, {860, 3}, {858, 1}, {690, 3}});
    using Read = int32_t (*)(const clsCharacter*);
    // The readers widen the record's fields to int32_t so that one function type serves them all.
    // Modifiers 1, 4, 5 and 7 sit in the situational array under their own number, while modifier
    // 8 and the two adjustments have separate fields in the record.
    const Read modifier1 = [](const clsCharacter* u) { return int32_t{u->mRecord->situational[1]}; };
    const Read modifier4 = [](const clsCharacter* u) { return int32_t{u->mRecord->situational[4]}; };
    const Read modifier5 = [](const clsCharacter* u) { return int32_t{u->mRecord->situational[5]}; };
    const Read modifier7 = [](const clsCharacter* u) { return int32_t{u->mRecord->situational[7]}; };
    const Read modifier8 = [](const clsCharacter* u) { return int32_t{u->mRecord->word6148}; };
    const Read adjustment0 = [](const clsCharacter* u) { return int32_t{u->mRecord->word4492}; };
    const Read adjustment1 = [](const clsCharacter* u) { return int32_t{u->mRecord->word4494}; };
    using Setup = void (*)(clsCharacter*);
    // Kind B appears as classKind 12 here and as 2 in the second table; kind A appears as 1 and
    // 11. Unit 0 stays kind A, and the 670 case still expects a team without kind A, so the unit
    // itself is left out of that check.
    const Setup kindsB = [](clsCharacter*) {
        for (int32_t i = 1; i <= 2; ++i) g_BattleUnits[i].mRecord->classKind = 12;
    };
    const Setup kindsA = [](clsCharacter*) { g_BattleUnits[1].mRecord->classKind = 1; };
    const Other adjacentEnemy{21, 20, 1, 1020, {}};
    // Takes the unit by value, so the shared adjacentEnemy stays without passives for the next
    // case.
    auto with = [](Other o, std::vector<uint16_t> passives) {
        o.passives = std::move(passives);
        return o;
    };
    const Other ally181{21, 20, 0, 1020, {181}};
    // The unit itself holds 128 in this case, so these enemies need no passives. Five of them at
    // 30 each would make 150, which stops at 100.
    const Other enemy128{30, 30, 1, 1020, {}};
    // A product in the expected value is a count times the passive's value from the table above.
    // For 108, the enemies at (21,20) and (20,21) are adjacent and the one at (25,20) is not,
    // giving 2 * 4. For 898, the run through columns 21, 22 and 23 is joined to the unit, and the
    // gap at column 24 cuts off (25,20), giving 3 * 2. For 841, five other holders give nothing
    // although the unit holds it too, so the six must be found among the others.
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
        {"the three-turn mark: 613 on modifiers 2 and 6", {613}, {}, 0, 25,
         [](clsCharacter* u) { u->mCountdown = 2; }, [](const clsCharacter* u) { return int32_t{u->mRecord->situational[6]}; },
         25},
        {"turn 0 is even: 818 goes to modifier 4", {818}, {}, 0, 0, nullptr,
         [](const clsCharacter* u) { return int32_t{u->mRecord->situational[4]}; }, 15},
        {"133 per throw this turn", {133}, {}, 3 * 4, 0, [](clsCharacter* u) { u->mRecord->battleBytes[2] = 4; }},
        {"803 while charged", {803}, {}, 7, 0, [](clsCharacter* u) { u->mRecord->battleBytes[3] = 2; }},
        {"803 uncharged: nothing", {803}, {}, 0, 0},
        {"879 once moved", {879}, {}, 6, 0, [](clsCharacter* u) { u->mReviveMark = 1; }},
        {"108 per adjacent enemy", {108}, {{21, 20, 1, 1020, {}}, {20, 21, 1, 1020, {}}, {25, 20, 1, 1020, {}}}, 2 * 4,
         0},
        {"141 with no adjacent enemy: modifier 2", {141}, {{25, 20, 1, 1020, {}}}, 0, 9},
        {"141 beside an enemy: nothing", {141}, {{21, 20, 1, 1020, {}}}, 0, 0},
        {"898 per unit in the run of adjacent units, any side", {898},
         {{21, 20, 0, 1020, {}}, {22, 20, 0, 1020, {}}, {23, 20, 1, 1020, {}}, {25, 20, 1, 1020, {}}}, 3 * 2, 0},
        {"900 with the skill-hit flag", {900}, {}, 11, 0, [](clsCharacter* u) { u->mRecord->statusTurns[44] = 1; }},
        {"895 per adjacent unit", {895}, {{21, 20, 0, 1020, {}}, {19, 20, 1, 1020, {}}, {22, 22, 1, 1020, {}}},
         2 * 5, 0},
        {"812: a tenth of the class-10 ally's missing HP percent", {812}, {{30, 30, 0, 10, {}}}, 2 * (50 / 10), 0,
         [](clsCharacter*) { g_BattleUnits[1].mRecord->hp = 50; }},
        {"122 per kind-A unit of the team, itself left out", {122},
         {{30, 30, 0, 1020, {}}, {32, 30, 0, 1020, {}}, {34, 30, 1, 1020, {}}}, 2 * 3, 0,
         [](clsCharacter*) {
             // Unit 3 gets kind A as well, but it is on team 1, so only units 1 and 2 count: 2 *
             // 3.
             for (int32_t i = 1; i <= 3; ++i) g_BattleUnits[i].mRecord->classKind = 11;
         }},
        {"a team-3 unit is an opponent", {}, {{30, 30, 3, 1020, {201}}}, 0, 0},
        {"with game flag 1400 it is an ally", {}, {{30, 30, 3, 1020, {201}}}, 9, 0,
         [](clsCharacter*) { gPutGameFlag(1400, 1); }},
        {"an adjacent ally's 110", {}, {{21, 20, 0, 1020, {110}}}, 6, 0},
        {"an opponent's 216 lowers modifier 1", {}, {{30, 30, 1, 1020, {216}}}, 0, 0, nullptr, modifier1, -30},
        {"four of them: not below -100", {},
         {{30, 30, 1, 1020, {216}}, {32, 30, 1, 1020, {216}}, {34, 30, 1, 1020, {216}}, {36, 30, 1, 1020, {216}}}, 0,
         0, nullptr, modifier1, -100},
        {"an adjacent ally's 187 raises the adjustments", {}, {{21, 20, 0, 1020, {187}}}, 0, 0, nullptr, adjustment1,
         3},
        {"an adjacent opponent's 114 lowers them", {}, {with(adjacentEnemy, {114})}, 0, 0, nullptr, adjustment1, -2},
        {"any other unit's 896 lowers adjustment 0", {}, {{30, 30, 1, 1020, {896}}}, 0, 0, nullptr, adjustment0, -1},
        {"adjacent opponents' 117: modifier 8 at most 20", {},
         {with(adjacentEnemy, {117}), {19, 20, 1, 1020, {117}}}, 0, 0, nullptr, modifier8, 20},
        {"an adjacent opponent's 118: modifier 5 is -50", {}, {with(adjacentEnemy, {118})}, 0, 0, nullptr, modifier5,
         -50},
        {"an adjacent opponent's 859: modifier 7 not below -50", {}, {with(adjacentEnemy, {859})}, 0, 0, nullptr,
         modifier7, -50},
        {"an adjacent ally's 183 on modifier 4", {}, {{21, 20, 0, 1020, {183}}}, 0, 0, nullptr, modifier4, 12},
        {"841 once six units of the team hold it", {841},
         {{30, 30, 0, 1020, {841}}, {32, 30, 0, 1020, {841}}, {34, 30, 0, 1020, {841}}, {36, 30, 0, 1020, {841}},
          {38, 30, 0, 1020, {841}}, {40, 30, 0, 1020, {841}}},
         2, 0},
        {"841 with five: nothing", {841},
         {{30, 30, 0, 1020, {841}}, {32, 30, 0, 1020, {841}}, {34, 30, 0, 1020, {841}}, {36, 30, 0, 1020, {841}},
          {38, 30, 0, 1020, {841}}},
         0, 0},
        {"123 per kind-B unit of the team", {123}, {{30, 30, 0, 1020, {}}, {32, 30, 0, 1020, {}}}, 2 * 5, 0, kindsB},
        {"670 for a team of kind B without kind A", {670}, {{30, 30, 0, 1020, {}}, {32, 30, 0, 1020, {}}}, 2 * 4, 0,
         kindsB},
        {"860 for a team of kind A without kind B", {860}, {{30, 30, 0, 1020, {}}}, 3, 0, kindsA},
        {"858: the last heal percent", {858}, {}, 35, 0, [](clsCharacter* u) { u->mRecoverPercent = 35; }},
        {"690: modifier 5 per cell moved", {690}, {}, 0, 0, [](clsCharacter* u) { u->mMoveCount = 4; }, modifier5,
         3 * 4},
        {"676 once acted: the move adjustment", {676}, {}, 0, 0, [](clsCharacter* u) { u->mTurnState = 2; },
         [](const clsCharacter* u) { return int32_t{u->mRecord->byte6131}; }, 2},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since the checks in the loop share the same
        // lines.
        SCOPED_TRACE(c.name);
        clsCharacter* unit = Scene(c);
        if (c.setup != nullptr) c.setup(unit);
        // This call comes before the field checks because it writes the modifiers they read.
        EXPECT_EQ(gCalcSituationalBonus(unit), c.result);
        EXPECT_EQ(unit->mRecord->situational[2], c.modifier2);
        if (c.check != nullptr) {
            EXPECT_EQ(c.check(unit), c.checked);
        }
        // Flag 1400 is global and Scene does not touch it. The unit fields set by the setups are
        // cleared along with it, so no case depends on the one before.
        gPutGameFlag(1400, 0);
        unit->mCountdown = 0;
        unit->mReviveMark = 0;
        unit->mTurnState = 0;
        unit->mRecoverPercent = 0;
        unit->mMoveCount = 0;
    }
}

// The term families that read committees, relation rows, item rows, class
// families and the battle tallies.
TEST_F(Situational, TermFamiliesOfCommitteesRelationsItemsAndTallies) {
    // Passives 803, 818 and 121 return here with the same values as in the first test, because
    // some cases combine them with other terms.
    Values({{816, 4}, {999, 5}, {803, 7}, {849, 3}, {701, 6}, {840, 2}, {102, 8}, {103, 5}, {209, 7}, {207, 4},
            {105, 6}, {654, 5}, {104, 9}, {202, 3}, {655, 4}, {107, 4}, {131, 3}, {656, 2}, {875, 3}, {837, 2},
            {602, 3}, {678, 2}, {616, 2}, {659, 3}, {877, 2}, {878, 5}, {881, 4}, {885, 3}, {685, 2}, {124, 3},
            {125, 4}, {126, 5}, {127, 4}, {821, 30}, {818, 15}, {121, 15}, {808, 3}, {675, 6}, {641, 9}});
    // Items 101 (category 1) and 107 (category 7); relation rows 3 (kind 2,
    // value 12) and 5 (kind 6, value 3), which slots 2 and 4 name.
    game_test::BoundTable<clsItemDat> items(
        &g_ItemDat, fixtures::MakePlainMember({fixtures::ItemRow(101, 1, 0).u8(235, 1),
                                               fixtures::ItemRow(107, 1, 0).u8(235, 7)}));
    // The relation slot leads to the row whose id is one higher: slot 2 uses row 3, and slot 4
    // uses row 5.
    game_test::BoundTable<clsDataBase<stcRelatedChartData>> chart(
        &g_RelatedChartData,
        fixtures::MakePlainMember({fixtures::RelatedChartRow({.id = 3, .effectKind = 2, .value = 12}),
                                   fixtures::RelatedChartRow({.id = 5, .effectKind = 6, .value = 3})}));
    using Read = int32_t (*)(const clsCharacter*);
    const Read modifier3 = [](const clsCharacter* u) { return int32_t{u->mRecord->situational[3]}; };
    const Read modifier4 = [](const clsCharacter* u) { return int32_t{u->mRecord->situational[4]}; };
    const Read modifier7 = [](const clsCharacter* u) { return int32_t{u->mRecord->situational[7]}; };
    using Setup = void (*)(clsCharacter*);
    // Units 0 to 3 share one committee, including unit 3, which is an enemy. Only unit 1 is an
    // adjacent ally, and units 1 and 2 are allies, so the case expects 6 * 1 + 2 * 2 = 10.
    const Setup sharedCommittee = [](clsCharacter*) {
        for (int32_t i = 0; i <= 3; ++i) {
            g_BattleUnits[i].mRecord->pairKey[0] = 9;
            g_BattleUnits[i].mRecord->pairCount = 1;
        }
    };
    const Setup kindBAllies = [](clsCharacter*) {
        for (int32_t i = 1; i <= 3; ++i) g_BattleUnits[i].mRecord->classKind = 12;
    };
    // Starting a slot leaves the bond pending, and a pending bond gives nothing, so the slot must
    // also be established. Partner 501 is unit 1; whether the bond counts then depends on that
    // unit's side, as the cases with far0 and far1 show.
    const Setup bond2 = [](clsCharacter* u) {
        u->mRecord->relation.mReset();
        u->mRecord->relation.mStartSlot(2, 501);
        u->mRecord->relation.mEstablishSlot(2);
    };
    const Setup losses2 = [](clsCharacter*) {
        gCountLoss(0);
        gCountLoss(0);
    };
    // Both stand well away from (20,20), so they meet terms that count the whole map or team but
    // not the adjacent ones.
    const Other far0{30, 30, 0, 1020, {}};
    const Other far1{32, 30, 1, 1020, {}};
    // Some sums have several parts. For 999, a charge of 7 counts as 5, so 5 * 7 is added to the 7
    // of passive 803, giving 42. The count for 849 is in the high byte of word9064, hence the
    // shift by 8. For 131, only units 1 and 2 count, because unit 3 is an enemy, unit 4 has
    // another class and the unit itself is left out. For 821, classes 5330 and 5368 are both
    // inside the range and 5369 is outside. A class-5000 unit loses the 15 of passive 121 but
    // keeps 818 in modifier 4.
    const Case cases[] = {
        {"816 per fallen family-207 unit", {816}, {}, 3 * 4, 0,
         [](clsCharacter*) {
             // Three defeats at 4 each give 12. The tally is global, and gResetBattleStats empties
             // it before the next case.
             for (int32_t i = 0; i < 3; ++i) gCountFamily207Defeat();
         }},
        {"999: the charge, at most 5, times 803, besides 803 itself", {999, 803}, {}, 7 + 5 * 7, 0,
         [](clsCharacter* u) { u->mRecord->battleBytes[3] = 7; }},
        {"849 per time targeted", {849}, {}, 5 * 3, 0,
         [](clsCharacter* u) { u->mRecord->word9064 = static_cast<int16_t>(5 << 8); }},
        {"701 per adjacent committee fellow, 840 per committee ally", {701, 840},
         {{21, 20, 0, 1020, {}}, far0, {22, 22, 1, 1020, {}}}, 6 * 1 + 2 * 2, 0, sharedCommittee},
        {"an adjacent ally's 102 for a kind-B unit", {}, {{21, 20, 0, 1020, {102}}}, 8, 0,
         [](clsCharacter* u) { u->mRecord->classKind = 2; }},
        {"an adjacent ally's 102 not for kind A", {}, {{21, 20, 0, 1020, {102}}}, 0, 0},
        {"an adjacent ally's 103 for a 2D unit", {}, {{21, 20, 0, 1020, {103}}}, 5, 0},
        {"allies' 209 on modifier 2 of a 2D unit", {}, {{30, 30, 0, 1020, {209}}}, 0, 7},
        {"family 205: the allies' 207 and an adjacent 105", {}, {{30, 30, 0, 1020, {207}}, {21, 20, 0, 1020, {105}}},
         4 + 6, 0, [](clsCharacter* u) { u->mRecord->classFamily = 205; }},
        {"family 208: an adjacent 654", {}, {{21, 20, 0, 1020, {654}}}, 5, 0,
         [](clsCharacter* u) { u->mRecord->classFamily = 208; }},
        {"family 207: the allies' 202 and an adjacent 104", {}, {{30, 30, 0, 1020, {202}}, {21, 20, 0, 1020, {104}}},
         3 + 9, 0, [](clsCharacter* u) { u->mRecord->classFamily = 207; }},
        {"an adjacent 655 for a class-100 unit", {}, {{21, 20, 0, 1020, {655}}}, 4, 0,
         [](clsCharacter* u) { u->mRecord->classId = 100; }},
        {"107 per adjacent kind-B ally", {107}, {{21, 20, 0, 1020, {}}, {19, 20, 0, 1020, {}}, far0}, 2 * 4, 0,
         kindBAllies},
        {"131 per category-1 unit of the team", {131},
         {{30, 30, 0, 1010, {}}, {32, 30, 0, 1010, {}}, {34, 30, 1, 1010, {}}, {36, 30, 0, 1020, {}}}, 2 * 3, 0},
        {"999 per family-208 unit of the team, 656 per one of any team", {999, 656},
         {{30, 30, 0, 1010, {}}, {32, 30, 1, 1010, {}}}, 5 * 1 + 2 * 2, 0,
         [](clsCharacter*) { g_BattleUnits[1].mRecord->classFamily = g_BattleUnits[2].mRecord->classFamily = 208; }},
        {"875 per family-205 unit of the team", {875}, {{30, 30, 0, 1010, {}}, {32, 30, 1, 1010, {}}}, 3, 0,
         [](clsCharacter*) { g_BattleUnits[1].mRecord->classFamily = g_BattleUnits[2].mRecord->classFamily = 205; }},
        {"837 per group-206 unit on the map", {837}, {far0, far1}, 2 * 2, 0,
         [](clsCharacter*) { g_BattleUnits[1].mRecord->classFamily = g_BattleUnits[2].mRecord->classFamily = 206; }},
        {"602 per ally holding a category-1 item, 678 per category-7 item", {602, 678},
         {far0, {32, 30, 0, 1020, {}}, {34, 30, 1, 1020, {}}, {36, 30, 0, 1010, {}}}, 3 * 2 + 2 * 1, 0,
         [](clsCharacter*) {
             // Passive 602 counts units, and 678 counts items. Units 1 and 2 each hold a
             // category-1 item, giving 3 * 2, and the one category-7 item of unit 2 adds 2 * 1, so
             // the sum is 8.
             g_BattleUnits[1].mRecord->equip[0].itemId = 101;
             g_BattleUnits[2].mRecord->equip[1].itemId = 107;
             g_BattleUnits[2].mRecord->equip[2].itemId = 101;
             g_BattleUnits[3].mRecord->equip[0].itemId = 101;  // an enemy
             g_BattleUnits[4].mRecord->equip[0].itemId = 101;  // category-1 class: not counted
         }},
        {"616 per hit of the team", {616}, {}, 2 * 2, 0,
         [](clsCharacter*) {
             // The argument is the team: two hits for team 0 count, and the one for team 1 must
             // not.
             gCountHit(0);
             gCountHit(0);
             gCountHit(1);
         }},
        {"659 per unlink", {659}, {}, 2 * 3, 0, [](clsCharacter* u) { u->mLinkCount = 2; }},
        {"877 per combination", {877}, {}, 3 * 2, 0, [](clsCharacter* u) { u->mRecord->count9067 = 3; }},
        {"878 while linked", {878}, {}, 5, 0, [](clsCharacter* u) { u->mLinked = 1; }},
        {"881 in the command state", {881}, {}, 4, 0, [](clsCharacter* u) { u->mRecord->mStartTimedState(); }},
        {"885 per ailment", {885}, {}, 2 * 3, 0, [](clsCharacter* u) { u->mRecord->word9069.mSet(2); }},
        {"685 per linked unit of the team", {685}, {far0, far1}, 2, 0,
         [](clsCharacter*) { g_BattleUnits[1].mLinked = g_BattleUnits[2].mLinked = 1; }},
        {"124 per defeat and 125 per loss of the team", {124, 125}, {}, 2 * 3 + 1 * 4, 0,
         [](clsCharacter*) {
             // Two defeats at 3 and one loss at 4 make 10; the loss of team 1 is left out.
             gCountDefeat(0);
             gCountDefeat(0);
             gCountLoss(0);
             gCountLoss(1);
         }},
        {"126: modifier 4 per loss of the team", {126}, {}, 0, 0, losses2, modifier4, 2 * 5},
        {"127 per generic unit of the same family, any team", {127},
         {{30, 30, 0, 1010, {}}, {32, 30, 1, 1010, {}}, {34, 30, 0, 1020, {}}}, 2 * 4, 0},
        {"821 per unit of classes 5330-5368", {821},
         {{30, 30, 1, 5330, {}}, {32, 30, 1, 5368, {}}, {34, 30, 1, 5369, {}}}, 2 * 30, 0},
        {"821 at most 100", {821},
         {{30, 30, 1, 5330, {}}, {32, 30, 1, 5331, {}}, {34, 30, 1, 5340, {}}, {36, 30, 1, 5350, {}}}, 100, 0},
        {"a class-5000 unit: 0, its turn terms kept", {818, 121}, {}, 0, 0,
         [](clsCharacter* u) { u->mRecord->classId = 5000; }, modifier4, 15},
        {"808 by the start marker's distance: 10 - (2 + 1) steps", {808}, {}, 7 * 3, 0,
         [](clsCharacter*) {
             // The marker's z is 21 * 12 - 6 = 246, and 246 / 12 = 20.5 rounds up to 21. From
             // (20,20) to (22,21) there are 2 + 1 = 3 steps, which leaves 10 - 3 = 7, times 3 is
             // 21.
             g_MapGimmicks.mStart.mPresent = 1;
             g_MapGimmicks.mStart.mX = 22 * 12.0f;
             g_MapGimmicks.mStart.mZ = 21 * 12.0f - 6.0f;  // rounds to cell 21
         }},
        {"808 without the start marker: nothing", {808}, {}, 0, 0,
         [](clsCharacter*) {
             // Only the position is set. mPresent is still 0 from the reset after the previous
             // case, so the marker must be ignored.
             g_MapGimmicks.mStart.mX = 22 * 12.0f;
             g_MapGimmicks.mStart.mZ = 21 * 12.0f;
         }},
        {"808 ten steps away: nothing", {808}, {}, 0, 0,
         [](clsCharacter*) {
             // Cell (30,20) is ten steps away, so 10 - 10 leaves nothing to multiply.
             g_MapGimmicks.mStart.mPresent = 1;
             g_MapGimmicks.mStart.mX = 30 * 12.0f;
             g_MapGimmicks.mStart.mZ = 20 * 12.0f;
         }},
        {"675 per knock-out of the team in the game work", {675}, {}, 3 * 6, 0,
         [](clsCharacter*) {
             // Byte 0 belongs to team 0 and byte 1 to the other team, so only the 3 counts: 3 * 6
             // = 18.
             g_GameWork.throwValue.mBytes[0] = 3;
             g_GameWork.throwValue.mBytes[1] = 5;
         }},
        {"odd battle turns: 641 lowers modifier 7", {641}, {}, 0, 0,
         [](clsCharacter*) { g_GameWork.battleTurn = 3; }, modifier7, -9},
        {"even battle turns: 641 raises modifier 4", {641}, {}, 0, 0,
         [](clsCharacter*) { g_GameWork.battleTurn = 4; }, modifier4, 9},
        {"a kind-2 bond with the partner on the map", {}, {far0}, 12, 0, bond2},
        {"a pending kind-2 bond: nothing", {}, {far0}, 0, 0,
         [](clsCharacter* u) {
             // The same steps as bond2 without mEstablishSlot, so the bond stays pending.
             u->mRecord->relation.mReset();
             u->mRecord->relation.mStartSlot(2, 501);
         }},
        {"a kind-2 partner of the other side: nothing", {}, {far1}, 0, 0, bond2},
        {"a kind-6 bond: modifiers 3 and 7 by the shared equipment", {}, {far0}, 0, 0,
         [](clsCharacter* u) {
             u->mRecord->relation.mReset();
             u->mRecord->relation.mStartSlot(4, 501);
             u->mRecord->relation.mEstablishSlot(4);
             // Both partners carry items 101 and 102 in the same slots. Two matches times the
             // row's value of 3 give 6 in modifier 3.
             for (int32_t slot : {1, 2}) {
                 u->mRecord->equip[slot].itemId = static_cast<uint16_t>(100 + slot);
                 g_BattleUnits[1].mRecord->equip[slot].itemId = static_cast<uint16_t>(100 + slot);
             }
         },
         modifier3, 3 * 2},
        {"the kind-6 bond's modifier 7", {}, {far0}, 0, 0,
         [](clsCharacter* u) {
             u->mRecord->relation.mReset();
             u->mRecord->relation.mStartSlot(4, 501);
             u->mRecord->relation.mEstablishSlot(4);
             // A match in equipment slot 3 goes to modifier 7 instead of modifier 3, here 3 * 1.
             u->mRecord->equip[3].itemId = 107;
             g_BattleUnits[1].mRecord->equip[3].itemId = 107;
         },
         modifier7, 3 * 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tallies are emptied before setup runs, because the setups add to them through the
        // counting functions.
        gResetBattleStats();
        clsCharacter* unit = Scene(c);
        if (c.setup != nullptr) c.setup(unit);
        EXPECT_EQ(gCalcSituationalBonus(unit), c.result);
        EXPECT_EQ(unit->mRecord->situational[2], c.modifier2);
        if (c.check != nullptr) {
            EXPECT_EQ(c.check(unit), c.checked);
        }
        // The setups also link units other than unit 0, so the whole array is cleared here.
        for (clsCharacter& u : g_BattleUnits) u.mLinked = 0, u.mLinkCount = 0;
        // A value-initialised marker has mPresent 0, which the case without a start marker needs.
        g_MapGimmicks.mStart = stcGimmickPos{};
        g_GameWork.throwValue.mSet(0);
        g_GameWork.battleTurn = 0;
    }
    // The last case's tallies would otherwise remain for later tests.
    gResetBattleStats();
}

// The pose list of family-481 units keeps sixteen distinct poses: more are
// neither kept nor counted.
TEST_F(Situational, ThePoseListStopsAtSixteen) {
    // With 7, sixteen poses make 112 and twenty would make 140. Both stop at 100, so this value
    // shows only the limit, and the smaller values below show the size of the list.
    Values({{129, 7}});
    Case c{"twenty object poses", {129}, {}, 0, 0};
    for (int32_t i = 0; i < 20; ++i) c.others.push_back({30 + i, 40, 2, 4811, {}});
    const clsCharacter* unit = Scene(c);
    // Poses 101 to 120, so the twenty units have twenty distinct ones.
    for (int32_t i = 1; i <= 20; ++i) g_BattleUnits[i].mPose = static_cast<int16_t>(100 + i);
    EXPECT_EQ(gCalcSituationalBonus(unit), 100) << "16 x 7, at most 100";
    // Twenty poses would give 100 here, so 80 proves that only sixteen are counted. The scene is
    // not rebuilt; only the skill table changes.
    Values({{129, 5}});
    EXPECT_EQ(gCalcSituationalBonus(unit), 80) << "16 poses x 5, not 20";
    Values({{129, 4}});
    EXPECT_EQ(gCalcSituationalBonus(unit), 64) << "16 poses x 4";
    // i % 17 runs through 1 to 16, then 0, then 1 to 3 again, which makes seventeen distinct
    // poses. The one beyond sixteen is dropped and the repeats add nothing, so the sum stays at 16
    // * 4.
    for (int32_t i = 1; i <= 20; ++i) g_BattleUnits[i].mPose = static_cast<int16_t>(100 + i % 17);
    EXPECT_EQ(gCalcSituationalBonus(unit), 64) << "seventeen distinct poses: the first sixteen";
    // Ten units share each pose, and a pose counts once however many units hold it: 2 * 4.
    for (int32_t i = 1; i <= 20; ++i) g_BattleUnits[i].mPose = static_cast<int16_t>(100 + i % 2);
    EXPECT_EQ(gCalcSituationalBonus(unit), 8) << "two distinct poses";
}

// A carried unit gets 0 and its record is left alone. Once it is no longer carried, the same call
// clears the old modifiers before adding the terms.
TEST_F(Situational, UnitsThatDoNotQualifyKeepTheirFields) {
    Values({{121, 15}});
    Case c{"carried", {121}, {}, 0, 0};
    clsCharacter* unit = Scene(c);
    // A marker value that no term in this scene would produce, so finding it afterwards shows that
    // the field was not written.
    unit->mRecord->situational[3] = 44;
    unit->mCarriedBy = 3;
    EXPECT_EQ(gCalcSituationalBonus(unit), 0);
    EXPECT_EQ(unit->mRecord->situational[3], 44);
    // -1 means that nobody carries the unit. It is then alone on its team, so passive 121 gives
    // its 15.
    unit->mCarriedBy = -1;
    EXPECT_EQ(gCalcSituationalBonus(unit), 15);
    EXPECT_EQ(unit->mRecord->situational[3], 0) << "rebuilt from scratch";
}

// A unit whose class has flags 6-11 never gets a negative result.
TEST_F(Situational, ClassFlagsSixToElevenKeepTheResultAboveZero) {
    // The value is high enough to push the sum well below zero, since the scene has no other term.
    Values({{112, 30}});
    Case c{"an opponent's 112", {}, {{21, 20, 1, 1020, {112}}}, 0, 0};
    clsCharacter* unit = Scene(c);
    EXPECT_EQ(gCalcSituationalBonus(unit), -30);
    // 0xFC0 sets bits 6 to 11 together. With the scene unchanged, the same -30 is now held at 0.
    unit->mRecord->classValue = 0xFC0u;
    EXPECT_EQ(gCalcSituationalBonus(unit), 0);
}

}  // namespace
