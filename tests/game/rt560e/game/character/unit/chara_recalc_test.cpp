// The character recalculation, step by step, through the program's own
// wiring (g_RecalcCharacterHook holds gRecalcCharacterSteps, as the game's
// start-up installs it).

#include "game/rt560e/game/character/unit/chara_recalc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

// Byte position, within a g_CharacterDat row, of the class's experience factor. Fresh() writes 1
// there; the test of a class without a factor writes 0 and expects the level to stand still.
constexpr size_t kRecalcExpFactor = 418;

// Each test sets fields of mRecord, runs gRecalcCharacter and reads the same record back. The
// recalculation works in place and can raise the level and the stored base stats, so most
// table-driven tests call Fresh() at the head of each case; otherwise one case would start from
// the results of the case before.
class Recalc : public unittest::UnitScene {
protected:
    // The experience table has to exist before a test body runs, because tests take their
    // experience values from gGetExpForLevel. Fresh() comes last, so tests without a case table
    // start from a prepared record too.
    void SetUp() override {
        UnitScene::SetUp();
        gBuildExpTable();
        gBuildStepTable();
        g_RecalcCharacterHook = gRecalcCharacterSteps;
        Fresh();
    }
    // A fresh record of class 1010 (category 1, experience factor 1):
    // level 1, base stats 1000, base aptitudes 100 %, no passive skills.
    void Fresh() {
        // Passive rows bound by the previous case would otherwise still give their values. Only
        // the skill table is cleared here; a habit table bound before a case loop survives each
        // Fresh().
        g_SkillDat.mClear();
        g_CharacterDat.mRows[0].mBytes[kRecalcExpFactor] = 1;
        // Byte 664 is the class category and byte 424 the attack range a category-1 class uses
        // with an empty weapon slot. AttackRangeCriticalAndMove overwrites both after calling
        // Fresh(), so its writes must stay below that call.
        g_CharacterDat.mRows[0].mBytes[664] = 1;
        g_CharacterDat.mRows[0].mBytes[424] = 0;
        mRecord = Record(0, 1010, 100, 100);
        mRecord->origin = 0;
        mRecord->level = 1;
        mRecord->linkPartner[0] = mRecord->linkPartner[1] = -1;
        // The array has two halves: entries 8 to 15 hold the base aptitudes, and the recalculation
        // writes the effective ones to entries 0 to 7. That is why tests set classValues[8 + i]
        // but check classValues[7].
        for (int32_t i = 0; i < 8; ++i) mRecord->classValues[8 + i] = 100;  // base aptitudes 100 %
        mRecord->moveBase = 4;
        mRecord->param662Base = 20;
        mRecord->throwRangeBase = 2;
        // Stats are laid out in the same two halves: stat[8 + i] is the stored base that growth
        // changes, stat[i] the shown value worked out from it. Index 0 is maximum HP, 1 is maximum
        // SP, and 2 to 7 are the other stats. A base of 1000 makes one percent equal to 10 points,
        // so expected values read directly as percentages.
        for (int32_t i = 0; i < 8; ++i) mRecord->stat[8 + i] = 1000;
        // With no current SP, the terms that depend on it (passive 180 at full SP, passive 98 on
        // half the SP) stay out of a case unless its setup raises this.
        mRecord->sp = 0;
        // This lives in the global work area, not in the record, and passive 856 turns it into a
        // percent. A case that sets 45 or 5000 hours would otherwise affect the next one.
        g_GameWork.playHours = 0;
    }
    // The hook, the tables and the roster count are globals that outlive the fixture object, so
    // they are put back before the base class takes its scene down.
    void TearDown() override {
        g_RecalcCharacterHook = nullptr;
        g_SkillDat.mClear();
        g_HabitDat.mClear();
        g_GameWork.rosterCount = 0;
        UnitScene::TearDown();
    }
    // The passive skills' rows (id, value) and the record holding the ids.
    void Passives(stcCharaRecord* r, const std::vector<std::pair<uint16_t, uint8_t>>& values) {
        // The values become rows of the skill table first, and the record then receives the ids.
        // An empty list still binds a table, one without rows. The function returns void because
        // ASSERT_TRUE needs that; when binding fails it returns before any id is given.
        std::vector<fixtures::RowBytes> rows;
        for (const auto& [id, value] : values) rows.push_back(fixtures::SkillRow(id, value));
        mSkills = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkills.data(), mSkills.size(), "mskill.dat"));
        for (const auto& entry : values) GivePassive(r, entry.first);
    }
    // Clearing the slot first drops the stats, habits and effect bytes of an earlier item. Callers
    // must therefore set rarity, stats or habits after this call, never before it.
    static void Equip(stcCharaRecord* r, int32_t slot, uint16_t itemId, uint8_t kind) {
        r->equip[slot].mClear();
        r->equip[slot].itemId = itemId;
        r->equip[slot].kind = kind;
    }

    // Set by Fresh() from UnitScene::Record; the fixture borrows it and does not delete it.
    stcCharaRecord* mRecord = nullptr;
    // Holds the encoded skill rows for the whole life of the fixture, not just for the call that
    // binds them. The next binding replaces the content.
    std::vector<uint8_t> mSkills;
    // Filled by the minister setup of BattleTermsNeedTheBattleFlag. That setup is a lambda which
    // has already returned when the recalculation runs, so its bytes are kept in the fixture
    // instead of in a local.
    std::vector<uint8_t> mPosts;
};

// ---------------------------------------------------------------- steps 3 and 4

TEST_F(Recalc, LevelsAndGrowthTakeOneDrawPerStatOnEveryCall) {
    // For each level gained a stat grows by rate x (40 + draw) hundredths when no passive adds a
    // bonus. Rate 7 and draw 3 give 7 x 43 = 301, so the base rises by 3 and 1 stays as remainder.
    // Three levels multiply the same draw: 3 x 301 = 903, which is 9 points and remainder 3.
    const struct {
        const char* name;
        int32_t startLevel;
        int32_t reachLevel;  // the experience is the need of this level
        uint8_t rate;
        int64_t base;
        int32_t remainder;
        int32_t level;
    } cases[] = {
        {"no level gained: the base stays", 5, 5, 7, 1000, 0, 5},
        {"one level at rate 7, draw 3: 301 hundredths", 5, 6, 7, 1003, 1, 6},
        {"three levels: 903 hundredths with one draw", 5, 8, 7, 1009, 3, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        mRecord->level = static_cast<int16_t>(c.startLevel);
        // Holding exactly the need of reachLevel tests the boundary: a level is reached when the
        // experience equals its need, and the level above is not.
        mRecord->exp = gGetExpForLevel(mRecord->classRow, c.reachLevel);
        for (uint8_t& rate : mRecord->growthRate) rate = c.rate;
        fixtures::RuleDraws draws(7, std::vector<int32_t>(8, 3));
        gRecalcCharacter(mRecord, 0, 0);
        // The bounds asked for are compared, not just the number of draws. The case with no level
        // gained must ask for the same eight, so the amount of random numbers used does not depend
        // on whether a level was gained.
        EXPECT_EQ(draws.asked(), std::vector<int32_t>(8, 11)) << "eight draws of 0..10";
        EXPECT_EQ(mRecord->level, c.level);
        for (int32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(mRecord->stat[8 + i], c.base) << "base stat " << i;
            // Fractions of a point are kept per stat instead of being rounded away, so slow growth
            // still adds up over later levels.
            EXPECT_EQ(mRecord->growthRemainder[i], c.remainder) << "remainder " << i;
        }
    }
}

// Step 2: the growth bonuses of one level gained at growth rate 10 with
// every draw 0, so each hundredth above 400 is bonus x 10.
TEST_F(Recalc, GrowthBonusesComeFromHalvedPassives) {
    // The growth term is 10 x (40 + bonus) hundredths here, and a passive's value is halved as an
    // integer first. Value 21 counts as 10: 10 x 50 = 500, so 1005. Value 30 counts as 15: 550, so
    // 1005 with remainder 50. Values 4, 6 and 8 give 2 + 3 + 4 = 9: 490, so 1004 with remainder
    // 90. Value 40 of passive 835 moves 20: stat 2 gets 10 x 60 and stat 3 gets 10 x 20.
    const struct {
        const char* name;
        std::vector<std::pair<uint16_t, uint8_t>> passives;
        uint8_t team;
        int64_t stat2;
        int32_t remainder2;
        int64_t stat3;
        int32_t remainder3;
    } cases[] = {
        {"none", {}, 0, 1004, 0, 1004, 0},
        {"v(500) 21 adds 10 to every stat", {{500, 21}}, 0, 1005, 0, 1005, 0},
        {"v(493) adds 15 to stat 2 only", {{493, 30}}, 0, 1005, 50, 1004, 0},
        {"v(503) adds 5 to stat 2 only", {{503, 10}}, 0, 1004, 50, 1004, 0},
        {"v(499), v(509) and v(510): 2 + 3 + 4", {{499, 4}, {509, 6}, {510, 8}}, 0, 1004, 90, 1004, 90},
        {"another team has none", {{500, 20}, {493, 30}}, 1, 1004, 0, 1004, 0},
        {"v(835) moves 20 from stat 3 to stat 2 on any team", {{835, 40}}, 1, 1006, 0, 1002, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // The origin is the team. Passives 493 and 500 give their growth bonus on team 0 and none
        // on team 1, while 835 works on both.
        mRecord->origin = c.team;
        Passives(mRecord, c.passives);
        mRecord->level = 5;
        // Exactly one level is gained, from 5 to 6, so the term is counted once and the remainders
        // can be compared directly with the bonus.
        mRecord->exp = gGetExpForLevel(mRecord->classRow, 6);
        for (uint8_t& rate : mRecord->growthRate) rate = 10;
        fixtures::RuleDraws draws(1, std::vector<int32_t>(8, 0));
        gRecalcCharacter(mRecord, 0, 0);
        EXPECT_EQ(mRecord->stat[8 + 2], c.stat2);
        EXPECT_EQ(mRecord->growthRemainder[2], c.remainder2);
        EXPECT_EQ(mRecord->stat[8 + 3], c.stat3);
        EXPECT_EQ(mRecord->growthRemainder[3], c.remainder3);
    }
}

TEST_F(Recalc, LevelStopsAt9999WithItsExperience) {
    mRecord->level = 9998;
    // Far more experience than level 9999 needs; the surplus is cut back to that need, as checked
    // below. INT64_C makes the shift a 64-bit one, since 1 << 50 does not fit a 32-bit int.
    mRecord->exp = INT64_C(1) << 50;
    // No results are scripted because this test checks how many draws were made, not what the
    // stats became.
    fixtures::RuleDraws draws;
    gRecalcCharacter(mRecord, 0, 0);
    EXPECT_EQ(mRecord->level, 9999);
    EXPECT_EQ(mRecord->exp, gGetExpForLevel(mRecord->classRow, 9999));
    EXPECT_EQ(draws.count(), 8);
    EXPECT_EQ(gGetHighestLevelRecord(), 9999) << "a player character's level is offered to the play record";
}

// A character of team 0 in the roster offers its level to the play record;
// a guest waiting in the roster's tail (a new game keeps the story's later
// characters there, some of level 4000) offers none.
TEST_F(Recalc, OnlyTheRosterNotItsTailGuestsRaisesTheHighestLevel) {
    // The struct is named, unlike in the other tests, because the loop's braced list has to spell
    // out the type of its elements.
    struct Case {
        const char* where;
        int32_t place;
        int32_t recorded;
    };
    g_GameWork.rosterCount = 1;
    g_GameWork.tailGuestCount = 14;
    // With 14 tail guests, the place 12 from the end lies inside the roster's tail, while place 0
    // is covered by the roster count of 1. A recorded value of 1 is what gInitHighestLevelRecord
    // leaves when nobody offers a level.
    for (const Case& c : {Case{"a tail guest", kRosterCapacity - 12, 1}, Case{"the party", 0, 4000}}) {
        SCOPED_TRACE(c.where);
        // The highest level is global and kept as a maximum, so it is set back before each place
        // is tried; a 4000 from an earlier run would hide whether this one offered anything.
        gInitHighestLevelRecord();
        stcCharaRecord& r = g_GameWork.roster[c.place];
        r = *mRecord;
        r.level = 4000;
        fixtures::RuleDraws draws;
        gRecalcCharacter(&r, 0, 0);
        EXPECT_EQ(gGetHighestLevelRecord(), c.recorded);
        r.mClear();
    }
    // TearDown() resets rosterCount but not this count, so the test sets it back itself.
    g_GameWork.tailGuestCount = 0;
}

TEST_F(Recalc, AClassWithoutAnExperienceFactorClimbsNoLevel) {
    // This changes the shared class row, not the record. The next test's SetUp() writes the factor
    // 1 again through Fresh().
    g_CharacterDat.mRows[0].mBytes[kRecalcExpFactor] = 0;
    mRecord->level = 5;
    fixtures::RuleDraws draws;
    gRecalcCharacter(mRecord, 0, 0);
    EXPECT_EQ(mRecord->level, 5);
    // The growth draws are taken even though no level can be gained, as in the case without a
    // level in LevelsAndGrowthTakeOneDrawPerStatOnEveryCall.
    EXPECT_EQ(draws.count(), 8);
}

// A growth bonus below -40 makes the growth term negative: the stat falls
// by it (in 64 bits) instead of rising by billions of hundredths.
TEST_F(Recalc, NegativeGrowthTermLowersTheStat) {
    // Halving 120 gives 60, which is more than the fixed 40 in the growth term. With every draw at
    // 0, stat 3 therefore gets a negative factor of -20.
    Passives(mRecord, {{835, 120}});  // stat 2 bonus +60, stat 3 bonus -60
    mRecord->level = 5;
    mRecord->exp = gGetExpForLevel(mRecord->classRow, 6);
    for (uint8_t& rate : mRecord->growthRate) rate = 10;
    fixtures::RuleDraws draws(1, std::vector<int32_t>(8, 0));
    gRecalcCharacter(mRecord, 0, 0);
    EXPECT_EQ(mRecord->stat[8 + 2], 1000 + 10);  // 10 x (60 + 40) = 1000 hundredths
    EXPECT_EQ(mRecord->stat[8 + 3], 1000 - 2);   // 10 x (-60 + 40) = -200 hundredths
    EXPECT_EQ(mRecord->growthRemainder[3], 0);
    EXPECT_EQ(mRecord->stat[8 + 0], 1004);       // 10 x 40
}

// A damaged save's base stats at the ends of 64 bits are held to a bound
// far above the cap before they grow (their hundredths would not fit), so
// the shown stats stop at the cap and the stored ones keep their sign.
TEST_F(Recalc, BaseStatsAtTheEndsOf64BitsAreHeldBeforeTheyGrow) {
    // Three ways to leave the range: the largest value, the smallest, and INT64_MAX / 100 + 1,
    // which is the first value whose hundredths no longer fit 64 bits. No level has to be gained;
    // the stored base is held on a plain recalculation too.
    mRecord->stat[8 + 2] = INT64_MAX;
    mRecord->stat[8 + 3] = INT64_MIN;
    mRecord->stat[8 + 4] = INT64_MAX / 100 + 1;
    fixtures::RuleDraws draws(1, std::vector<int32_t>(8, 0));
    gRecalcCharacter(mRecord, 0, 0);
    // The bound is 10,000 times the shown cap of 99,999,999. Its hundredths are about 10 to the
    // power of 14, which leaves ample room in 64 bits for the growth term.
    EXPECT_EQ(mRecord->stat[8 + 2], int64_t{999999990000});
    EXPECT_EQ(mRecord->stat[8 + 3], -int64_t{999999990000});
    EXPECT_EQ(mRecord->stat[8 + 4], int64_t{999999990000});
    EXPECT_EQ(mRecord->stat[2], 99999999) << "the shown stat at the cap";
    EXPECT_EQ(mRecord->stat[3], 1) << "the shown stat at its floor";

    // An equipped item's stats at the ends of 64 bits are held the same way.
    mRecord->stat[8 + 2] = mRecord->stat[8 + 3] = mRecord->stat[8 + 4] = 10;
    mRecord->equip[0].itemId = 1;
    mRecord->equip[0].stat[2] = INT64_MAX;
    mRecord->equip[0].stat[3] = INT64_MIN;
    gRecalcCharacter(mRecord, 0, 0);
    EXPECT_EQ(mRecord->stat[2], 99999999);
    EXPECT_EQ(mRecord->stat[3], 1);
}

// ---------------------------------------------------------------- step 14

TEST_F(Recalc, AptitudePassives74And75OverrideEveryOtherTerm) {
    // The overall percent explains the stat column. Passive 74 with value 1 also adds 1 to that
    // percent, so 1000 becomes 1010, while having 75 sets it to 50, so 500. Passive 71 is held in
    // both of those cases to show that it cannot move the aptitude from 10 or 200.
    const struct {
        const char* name;
        std::vector<std::pair<uint16_t, uint8_t>> passives;
        uint16_t aptitude;
        int64_t stat2;
    } cases[] = {
        {"plain: the base aptitude", {}, 100, 1000},
        {"passive 61 raises aptitude 0 only", {{61, 50}}, 100, 1000},
        {"has(74): every aptitude 10", {{74, 1}, {71, 90}}, 10, 1010},
        {"has(75): every aptitude 200, overall percent 50", {{75, 1}, {71, 90}}, 200, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Passives(mRecord, c.passives);
        fixtures::RuleDraws draws;
        gRecalcCharacter(mRecord, 0, 0);
        // Aptitude 7 is the one checked, so passive 61, which raises aptitude 0, must leave it at
        // 100.
        EXPECT_EQ(mRecord->classValues[7], c.aptitude);
        EXPECT_EQ(mRecord->stat[2], c.stat2) << "stat 2 scaled by the overall percent";
    }
}

// ---------------------------------------------------------------- steps 12 and 16

TEST_F(Recalc, ItemsOfOneSetKeyCountElevenEach) {
    // An item's stat counts in tenths: 10 normally and 11 when another worn item shares its set
    // key. Two items of 1000 thus add 2 x 1100 = 2200 or 2 x 1000 = 2000 to the base of 1000.
    const struct {
        const char* name;
        uint8_t secondRarity;
        int64_t stat2;
    } cases[] = {
        {"two items of one set key: 11 each", 3, 1000 + 2 * 1100},
        {"two set keys: 10 each", 4, 1000 + 2 * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Equip(mRecord, 2, 2001, 9);
        Equip(mRecord, 3, 2002, 9);
        mRecord->equip[2].rarity = 3;
        // The item ids differ and the kinds agree in both cases, so the rarity alone decides
        // whether the two share a set key.
        mRecord->equip[3].rarity = c.secondRarity;
        mRecord->equip[2].stat[2] = 1000;
        mRecord->equip[3].stat[2] = 1000;
        fixtures::RuleDraws draws;
        gRecalcCharacter(mRecord, 0, 0);
        EXPECT_EQ(mRecord->stat[2], c.stat2);
    }
}

// ---------------------------------------------------------------- step 17

TEST_F(Recalc, AttackRangeCriticalAndMove) {
    // The critical value is the record's base 7 plus a weapon part: 5 with an empty slot 0, giving
    // 12, or the weapon's own byte of 10, giving 17. Passive 809 takes 2 from a move of 5 but
    // leaves a move of 1 alone, so the move does not drop below 1 or wrap around.
    const struct {
        const char* name;
        bool weapon;
        uint8_t category;
        uint8_t moveBase;
        std::vector<std::pair<uint16_t, uint8_t>> passives;
        int32_t range, critical, move;
    } cases[] = {
        {"empty slot 0: range 1, critical base + 5", false, 0, 4, {}, 1, 12, 4},
        {"empty slot 0 of a category-1 class: the row's range", false, 1, 4, {}, 6, 12, 4},
        {"a weapon: its range and critical bytes", true, 0, 4, {}, 3, 17, 4},
        {"move 1 with passive 809 stays 1", false, 0, 1, {{809, 1}}, 1, 12, 1},
        {"move 5 with passive 809 loses 2", false, 0, 5, {{809, 1}}, 1, 12, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Written after Fresh(), which would reset both row bytes. The range of 6 is present in
        // every case, yet it shows only when the category is 1 and slot 0 is empty.
        g_CharacterDat.mRows[0].mBytes[664] = c.category;
        g_CharacterDat.mRows[0].mBytes[424] = 6;
        mRecord->criticalRateBase = 7;
        mRecord->moveBase = c.moveBase;
        if (c.weapon) {
            Equip(mRecord, 0, 101, 1);
            mRecord->equip[0].byte232 = 3;   // range
            mRecord->equip[0].byte234 = 10;  // critical
        }
        Passives(mRecord, c.passives);
        fixtures::RuleDraws draws;
        gRecalcCharacter(mRecord, 0, 0);
        EXPECT_EQ(mRecord->attackRange, c.range);
        EXPECT_EQ(mRecord->battleBytes[7], c.critical);
        EXPECT_EQ(mRecord->move, c.move);
        EXPECT_EQ(mRecord->attackType, c.weapon ? 1 : 0) << "the weapon kind byte";
    }
}

// ---------------------------------------------------------------- steps 15 and 16

// Each habit id's total, clamped by its band; unclamped totals above 16
// bits are held at 65,535.
TEST_F(Recalc, HabitTotalsAreClampedByTheirBands) {
    // Bound once ahead of the loop, because Fresh() does not clear the habit table. One row is
    // given for each habit id the cases use.
    std::vector<uint8_t> habits = fixtures::MakePlainMember({fixtures::HabitRow(22, 30000), fixtures::HabitRow(30, 30000),
                                                             fixtures::HabitRow(52, 30000), fixtures::HabitRow(62, 30000),
                                                             fixtures::HabitRow(67, 30000)});
    ASSERT_TRUE(gBindDataBase(&g_HabitDat, habits.data(), habits.size(), "HABIT.dat"));
    // Each worn item brings one entry, and the entries of one id are added up before the band
    // applies. Two entries of 70 for id 22 make 140, held at 100, while two of 45 make 90 and
    // pass. Four of 30,000 make 120,000, which is cut to 99,999 and then to the 65,535 that 16
    // bits can hold.
    const struct {
        const char* name;
        uint16_t habitId;
        uint16_t level;
        int32_t items;
        int32_t total;
    } cases[] = {
        {"one entry of 30,000", 30, 30000, 1, 30000},
        {"three entries: 90,000 held at 65,535", 30, 30000, 3, 65535},
        {"four entries: capped at 99,999, held at 65,535", 30, 30000, 4, 65535},
        {"id 22: 0..100", 22, 70, 2, 100},
        {"id 22 below its band's top", 22, 45, 2, 90},
        {"id 52: 0..500", 52, 300, 2, 500},
        {"id 62: 0..4,900", 62, 3000, 2, 4900},
        {"id 67 adds nothing here", 67, 300, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (int32_t s = 0; s < c.items; ++s) {
            Equip(mRecord, s, static_cast<uint16_t>(3001 + s), 9);
            // Each item has a single habit slot, so the number of items equals the number of
            // entries added.
            mRecord->equip[s].habitSlots = 1;
            mRecord->equip[s].habit[0].habitId = c.habitId;
            mRecord->equip[s].habit[0].habitLevel = c.level;
        }
        fixtures::RuleDraws draws;
        gRecalcCharacter(mRecord, 0, 0);
        // Totals are stored from habit id 21 upwards, so id 22 is at index 1 and id 30 at index 9.
        // The cast reads the 16 bits as unsigned; 65,535 would otherwise not fit a signed 16-bit
        // value.
        EXPECT_EQ(static_cast<uint16_t>(mRecord->derived[c.habitId - 21]), c.total);
    }
}

// ---------------------------------------------------------------- steps 18-21

TEST_F(Recalc, BattleTermsNeedTheBattleFlag) {
    using Self = std::remove_pointer_t<decltype(this)>;
    using Setup = void (*)(Self*, stcCharaRecord*);
    // Setups are plain function pointers, so these lambdas may capture nothing. The fixture is
    // handed in as Self, the type of the running test, which lets them reach its protected members
    // such as Record and Place.
    const Setup storedBonus = [](Self*, stcCharaRecord* r) { r->battleTotals[2] = 77; };
    // A unit of class 340 on the same team, base stat 2 at 2,000.
    const Setup class340 = [](Self* t, stcCharaRecord*) {
        // Passive 852 with value 50 takes half of this unit's base stat 2: 2000 x 50 % = 1000,
        // which on top of the character's own 1000 gives 2000. The class id becomes 340 only after
        // the unit has been placed.
        stcCharaRecord* other = t->Record(1, 1010);
        other->origin = 0;
        other->stat[8 + 2] = 2000;
        t->Place(1, other, 1010, 6, 6);
        other->classId = 340;
    };
    // Post 3 of MinistryMap.dat held by the character.
    const Setup minister = [](Self* t, stcCharaRecord* r) {
        t->mPosts = fixtures::MakePlainMember({fixtures::MinistryRow(3)});
        ASSERT_TRUE(gBindDataBase(&g_MinistryMapData, t->mPosts.data(), t->mPosts.size(), "MinistryMap.dat"));
        // The post's holder is found by character number, so the number set in the record and the
        // one assigned to post 3 must be the same.
        r->charaNumber = 41;
        g_GameWork.worldBlock.mAssign(3, 41);
    };
    // Percents add up before they are applied. A modifier of -50 and passive 430's -80 make -130,
    // held at -100 %, which would leave 0, so the floor of 1 shows. Without the battle flag the
    // modifier drops out and 1000 x 20 % = 200 remains, which shows that passive 430 itself does
    // not need the flag.
    const struct {
        const char* name;
        int32_t bonus;
        int32_t battle;
        int16_t modifier2;
        std::vector<std::pair<uint16_t, uint8_t>> passives;
        int64_t stat2;
        // Cases that leave out the last two values run without a setup and on team 0.
        Setup setup = nullptr;
        uint8_t team = 0;
    } cases[] = {
        {"the bonus percent without the battle flag: nothing", 50, 0, 0, {}, 1000},
        {"the bonus percent with the battle flag", 50, 1, 0, {}, 1500},
        {"the situational modifier with the battle flag", 0, 1, 20, {}, 1200},
        {"the situational modifier without it: nothing", 0, 0, 20, {}, 1000},
        {"modifier -50 and terms -80: -100 %, the stat ends at 1", 0, 1, -50, {{430, 80}}, 1},
        {"terms -80 without the battle flag", 0, 0, -50, {{430, 80}}, 200},
        {"step 23: a minister's v(726)", 0, 0, 0, {{726, 10}}, 1100, minister},
        {"step 23: v(726) without a post", 0, 0, 0, {{726, 10}}, 1000},
        {"step 23: a minister of another team", 0, 0, 0, {{726, 10}}, 1000, minister, 1},
        {"step 25: has(815) adds the stored bonus", 0, 1, 0, {{815, 1}}, 1077, storedBonus},
        {"step 25: not without the battle flag", 0, 0, 0, {{815, 1}}, 1000, storedBonus},
        {"step 25: v(852) takes a share of the class-340 unit's base stat", 0, 1, 0, {{852, 50}}, 2000, class340},
        {"step 25: no share without the battle flag", 0, 0, 0, {{852, 50}}, 1000, class340},
        {"step 25: no share for a unit of another team", 0, 1, 0, {{852, 50}}, 1000, class340, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Removes the post given by an earlier minister case. The case of v(726) without a post
        // follows one directly and would otherwise still find its holder.
        g_GameWork.worldBlock.mReset();
        mRecord->origin = c.team;
        Passives(mRecord, c.passives);
        mRecord->situational[2] = c.modifier2;
        if (c.setup != nullptr) c.setup(this, mRecord);
        fixtures::RuleDraws draws;
        gRecalcCharacter(mRecord, c.bonus, c.battle);
        EXPECT_EQ(mRecord->stat[2], c.stat2);
        // Units placed by a setup stay on the field after the case. Left active, the class-340
        // unit would lend its share to later cases as well.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
    }
    // TearDown() handles neither the assigned posts nor the ministry table, so both are released
    // here.
    g_GameWork.worldBlock.mReset();
    g_MinistryMapData.mClear();
}

// ---------------------------------------------------------------- step 27

TEST_F(Recalc, StatusFiveLowersStatsBySituationalEightPlusTwenty) {
    // The status counts with turns left, and its strength is the situational modifier plus 20: 10
    // + 20 = 30 %, so 1000 becomes 700.
    mRecord->statusValue[5] = 1;
    mRecord->statusTurns[5] = 2;
    mRecord->word6148 = 10;  // situational modifier 8
    fixtures::RuleDraws draws;
    gRecalcCharacter(mRecord, 0, 1);
    for (int32_t s = 2; s <= 7; ++s) EXPECT_EQ(mRecord->stat[s], 700) << "stat " << s;
    // The same record is used again without Fresh(). The shown stats are rebuilt from the base on
    // each call, so the earlier loss of 300 neither remains nor adds up.
    gRecalcCharacter(mRecord, 0, 0);
    EXPECT_EQ(mRecord->stat[2], 1000) << "statuses act only with the battle flag";
}

// ---------------------------------------------------------------- step 29

TEST_F(Recalc, MagicLevelsRiseWithTheirExperience) {
    // The experience is a running total that is not spent on a level: reaching 11 with 3300 leaves
    // 3300. At level 99 it is set to that level's need of 247500, even from 7. The rank is limited
    // by the level: 12 falls to 9 at level 10, while 12 may stay at level 99.
    const struct {
        const char* name;
        int8_t level;
        uint32_t exp;
        int8_t rank;
        int8_t endLevel;
        uint32_t endExp;
        int8_t endRank;
    } cases[] = {
        {"level 10 one short of level 11", 10, 3299, 12, 10, 3299, 9},
        {"level 10 with the need of 11", 10, 3300, 5, 11, 3300, 5},
        {"level 99 with any experience", 99, 7, 12, 99, 247500, 12},
        {"level 98 reaching 99", 98, 247500, 3, 99, 247500, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh() is not called in this loop; each case writes all the magic fields that it later
        // checks.
        mRecord->magicCount = 1;
        mRecord->magicId[0] = 10010;
        mRecord->magicLevel[0] = c.level;
        mRecord->magicExp[0] = c.exp;
        mRecord->magicSkillLevel[0] = c.rank;
        fixtures::RuleDraws draws;
        gRecalcCharacter(mRecord, 0, 0);
        // An ASSERT, because the entry at index 0 is meaningful only while the list still holds
        // its one magic.
        ASSERT_EQ(mRecord->magicCount, 1);
        EXPECT_EQ(mRecord->magicLevel[0], c.endLevel);
        EXPECT_EQ(mRecord->magicExp[0], c.endExp);
        EXPECT_EQ(mRecord->magicSkillLevel[0], c.endRank);
    }
}

// ---------------------------------------------------------------- steps 30 and 31

TEST_F(Recalc, FinalValuesAndClamps) {
    // Current HP is lowered to the maximum but not filled up: 5000 falls to 1000, while 10 stays
    // 10. Passive 99 exchanges the finished stats 2 and 4, so bases of 3000 and 1000 come out as
    // 1000 and 3000.
    const struct {
        const char* name;
        int64_t base2;
        int64_t hp;
        std::vector<std::pair<uint16_t, uint8_t>> passives;
        int64_t maxHp, maxSp, stat2, stat4, hpAfter;
    } cases[] = {
        {"current HP above the new maximum falls to it", 1000, 5000, {}, 1000, 1000, 1000, 1000, 1000},
        {"stats 2-7 stop at 99,999,999", 500000000, 10, {}, 1000, 1000, 99999999, 1000, 10},
        {"has(99): HP and SP, stats 2 and 4 change places", 3000, 10, {{99, 1}}, 1000, 1000, 1000, 3000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        mRecord->stat[8 + 0] = 1000;
        mRecord->stat[8 + 1] = 1000;
        mRecord->stat[8 + 2] = c.base2;
        mRecord->hp = c.hp;
        Passives(mRecord, c.passives);
        fixtures::RuleDraws draws;
        gRecalcCharacter(mRecord, 0, 0);
        EXPECT_EQ(mRecord->stat[0], c.maxHp);
        EXPECT_EQ(mRecord->stat[1], c.maxSp);
        EXPECT_EQ(mRecord->stat[2], c.stat2);
        EXPECT_EQ(mRecord->stat[4], c.stat4);
        EXPECT_EQ(mRecord->hp, c.hpAfter);
    }
}

TEST_F(Recalc, ItemHpEffectKeepsCurrentHpWithinItsShare) {
    Equip(mRecord, 1, 2001, 9);
    // The byte holds 206, which is -50 when read as a signed 8-bit value. An effect takes two of
    // these bytes here, its value at index 0 and its kind at index 2.
    mRecord->equip[1].rowBytes[0] = static_cast<uint8_t>(-50);  // value of effect 1
    mRecord->equip[1].rowBytes[2] = 17;                         // effect 1: HP
    mRecord->hp = 900;
    mRecord->stat[8 + 0] = 1000;
    fixtures::RuleDraws draws;
    gRecalcCharacter(mRecord, 0, 0);
    EXPECT_EQ(mRecord->stat[0], 1000) << "the maximum stays";
    // The effect limits HP to 50 % of the maximum of 1000 and does not scale the current value,
    // since half of 900 would have been 450.
    EXPECT_EQ(mRecord->hp, 500);
    mRecord->hp = -20;
    gRecalcCharacter(mRecord, 0, 0);
    EXPECT_EQ(mRecord->hp, 1) << "current HP below 1 becomes 1";
}

// ---------------------------------------------------------------- step 5

// Two characters leading each other's committee: each leader keeps the best
// tenth of its members' base stats, and the chain of recalculations ends.
TEST_F(Recalc, CommitteeLeaderSharingTerminates) {
    // The partner fields are roster indexes, so the two records must sit at places 0 and 1 of a
    // roster of two. Recalculating a passes a share to its leader b, which is recalculated in turn
    // and passes one back to a; the test guards against that running in a circle for ever.
    g_GameWork.rosterCount = 2;
    stcCharaRecord& a = g_GameWork.roster[0];
    stcCharaRecord& b = g_GameWork.roster[1];
    for (stcCharaRecord* r : {&a, &b}) {
        r->mClear();
        r->classId = 1010;
        r->classRow = 0;
        r->level = 1;
        r->linkPartner[0] = r->linkPartner[1] = -1;
        r->pairCount = 1;
        r->pairKey[0] = 9;
    }
    a.pairPartner[0] = 1;  // b leads a's committee
    b.pairPartner[0] = 0;  // a leads b's committee
    for (int32_t i = 0; i < 8; ++i) {
        a.stat[8 + i] = 5000;
        b.stat[8 + i] = 3000;
    }
    fixtures::RuleDraws draws;
    gRecalcCharacter(&a, 0, 0);
    EXPECT_EQ(b.bonus[0].values[2], 500) << "b keeps a tenth of a's base stat";
    EXPECT_EQ(a.bonus[0].values[2], 300) << "a keeps a tenth of b's base stat";
    // The share received from a member goes into the leader's own shown stat, which proves that b
    // was recalculated although the test called the function for a alone.
    EXPECT_EQ(b.stat[2], 3000 + 500);
    EXPECT_EQ(draws.count() % 8, 0) << "eight draws per recalculation";
    // At eight draws each, this allows at most four recalculations in the chain.
    EXPECT_LE(draws.count(), 8 * 4);
    a.mClear();
    b.mClear();
}

// ---------------------------------------------------------------- steps 7 and 8 (base layout)

// Roster character 0 (class 1010, base stats 1000, kind byte 1) among three,
// its committee group 50 and the placed seats 0-2 of the current floor: the
// committee leader's passive 658 (L), the fellows' count (F), the linked
// seats held (S), the seat neighbours' passives 603 and 604 (N, M) and the
// fallen members of a 714 committee.
TEST_F(Recalc, CommitteeAndSeatTermsOfTheBaseLayout) {
    using Setup = void (*)(stcCharaRecord* roster, stcBaseLayout* layout);
    // Stats 2 and 7 start at 1000 and the critical value at 7 + 5 = 12. The passive values bound
    // in the loop below are percents: 658 gives 10, 857 gives 5 per fellow, 854 gives 7 per linked
    // seat and 603 gives 4. Passive 604 adds 6 to the critical value, so 18. Two fellows with 857
    // therefore give 2 x 5 = 10 %, and 1100.
    const struct {
        const char* name;
        std::vector<uint16_t> own;     // passive skills of character 0
        std::vector<uint16_t> others;  // of characters 1 and 2
        Setup setup;
        int64_t stat2, stat7, critical;
    } cases[] = {
        {"nothing placed", {}, {658, 603, 604}, [](stcCharaRecord*, stcBaseLayout*) {}, 1000, 1000, 12},
        {"L: the group leader's passive 658", {}, {658},
         [](stcCharaRecord*, stcBaseLayout* l) { l->groups[0].leader = 1; }, 1100, 1100, 12},
        {"L: never the character's own 658", {658}, {},
         [](stcCharaRecord*, stcBaseLayout* l) { l->groups[0].leader = 0; }, 1000, 1000, 12},
        {"F: passive 857 per fellow of a counted class", {857}, {},
         [](stcCharaRecord* r, stcBaseLayout*) { r[1].classId = r[2].classId = 40; }, 1100, 1100, 12},
        {"F: other classes are no fellows", {857}, {}, [](stcCharaRecord*, stcBaseLayout*) {}, 1000, 1000, 12},
        {"S: passive 854 per linked seat held", {854}, {},
         [](stcCharaRecord*, stcBaseLayout*) {
             // Seat 0 links to types 33 and 34, but just 33 stands on the floor, on seat 1. One
             // linked seat is held, so passive 854 counts once: 7 %.
             g_GameWork.seats[0].cellCount = 2;
             g_GameWork.seats[0].cells[0] = 33;
             g_GameWork.seats[0].cells[1] = 34;
             g_GameWork.seats[1].seatType = 33;
         },
         1070, 1070, 12},
        {"N and M: the neighbour on a linked seat type", {}, {603, 604},
         [](stcCharaRecord*, stcBaseLayout*) {
             // Character 1 sits on seat 1 and becomes the neighbour. Character 2 has the same
             // passives but sits on a seat of no linked type, so 603 counts once (4 %) and 604
             // once (+6).
             g_GameWork.seats[0].cellCount = 1;
             g_GameWork.seats[0].cells[0] = 33;
             g_GameWork.seats[1].seatType = 33;
         },
         1040, 1040, 18},
        {"N: only for kind bytes 1 and 11, M for every kind", {}, {603, 604},
         [](stcCharaRecord* r, stcBaseLayout*) {
             r[0].classKind = 2;
             g_GameWork.seats[0].cellCount = 1;
             g_GameWork.seats[0].cells[0] = 33;
             g_GameWork.seats[1].seatType = 33;
         },
         1000, 1000, 18},
        {"N: the first roster character of a seat type only", {}, {603},
         [](stcCharaRecord* r, stcBaseLayout*) {
             // Two seats share the linked type. The roster is searched in order and stops at
             // character 1, so the passive 603 of character 2 is not looked at and the stat stays
             // at 1000.
             g_GameWork.seats[0].cellCount = 1;
             g_GameWork.seats[0].cells[0] = 33;
             g_GameWork.seats[1].seatType = 33;
             g_GameWork.seats[2].seatType = 33;
             r[1].equippedPassiveSlots = r[1].equippedPassiveCount = 0;  // sits there first, without 603
         },
         1000, 1000, 12},
        {"N: each linked type once, in order", {}, {603},
         [](stcCharaRecord*, stcBaseLayout*) {
             // Two different linked types find one neighbour each, so passive 603 counts twice: 2
             // x 4 = 8 %.
             g_GameWork.seats[0].cellCount = 2;
             g_GameWork.seats[0].cells[0] = 33;
             g_GameWork.seats[0].cells[1] = 35;
             g_GameWork.seats[1].seatType = 33;
             g_GameWork.seats[2].seatType = 35;
         },
         1080, 1080, 12},
        {"another team: no committee or seat term", {857}, {603},
         [](stcCharaRecord* r, stcBaseLayout*) {
             // Fellows and a neighbour are both set up and would give terms on team 0; the team
             // alone removes them.
             r[0].origin = 1;
             r[1].classId = r[2].classId = 40;
             g_GameWork.seats[0].cellCount = 1;
             g_GameWork.seats[0].cells[0] = 33;
             g_GameWork.seats[1].seatType = 33;
         },
         1000, 1000, 12},
        {"step 7: a fallen member of a 714 committee lends a tenth", {}, {},
         [](stcCharaRecord* r, stcBaseLayout* l) {
             // Piece id 40 belongs to committee group 50 through the pair bound before the loop,
             // which ties skill 714 to this committee.
             l->pieceCount = 1;
             l->pieces[0].id = 40;
             l->pieces[0].grantedSkill = 714;
             // HP 0 marks the member as fallen. It lends a tenth of its base stats: 1230 / 10 =
             // 123 for stat 2 and 1000 / 10 = 100 for stat 7. Had the standing member lent too,
             // its 5000 would add 500 to stat 7.
             r[1].hp = 0;
             r[1].stat[8 + 2] = 1230;
             r[2].stat[8 + 7] = 5000;  // standing: lends nothing
         },
         1123, 1100, 12},
    };
    game_test::BindCommitteeGroups({{40, 50}});
    stcCharaRecord* roster = g_GameWork.roster;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three roster records are needed here, so the loop builds them itself instead of calling
        // Fresh(), and resets the seats and the layout, which the setups change as well.
        g_GameWork.rosterCount = 3;
        g_GameWork.floorFirstSeat = 0;
        for (int32_t i = 0; i < 3; ++i) {
            stcCharaRecord& r = roster[i];
            r.mClear();
            r.inUse = 1;
            r.classId = 1010;
            r.classRow = 0;
            r.level = 1;
            // Above zero, so each member counts as standing until a setup says otherwise.
            r.hp = 100;
            r.byte4448 = static_cast<uint8_t>(i);
            r.classKind = 1;
            r.linkPartner[0] = r.linkPartner[1] = -1;
            // Character i sits on seat i. Changing a seat's type in a setup thereby decides who
            // the neighbour is.
            r.seatIndex = static_cast<int16_t>(i);
            r.criticalRateBase = 7;
            for (int32_t k = 0; k < 8; ++k) {
                r.classValues[8 + k] = 100;
                r.stat[8 + k] = 1000;
            }
            r.mClearPairList();
            r.mAddPairEntry(50, 0);
            r.pairPartner[0] = 255;  // no stat share with a leader
        }
        for (int32_t i = 0; i < 3; ++i) g_GameWork.seats[i] = stcPlacedSeat{};
        layout.mClear();
        layout.groupCount = 1;
        stcLayoutGroup& group = layout.groups[0];
        group.id = 50;
        group.inUse = 1;
        // Empty places need the marker, since 0 is a valid member, namely roster character 0. The
        // same marker as leader means that the group has none until a setup names one.
        std::memset(group.members, kNoLayoutMember, sizeof group.members);
        group.members[0] = 0;
        group.members[1] = 1;
        group.members[2] = 2;
        group.memberCount = 3;
        group.leader = kNoLayoutMember;
        std::vector<std::pair<uint16_t, uint8_t>> rows;
        for (uint16_t id : {658, 857, 854, 603, 604}) {
            const uint8_t value = id == 658 ? 10 : id == 857 ? 5 : id == 854 ? 7 : id == 603 ? 4 : 6;
            rows.emplace_back(id, value);
        }
        {
            // Passives() gives all its ids to one record. Here the ids are divided between
            // character 0 and the other two, so the five rows are bound directly and handed out
            // afterwards.
            std::vector<fixtures::RowBytes> bound;
            for (const auto& [id, value] : rows) bound.push_back(fixtures::SkillRow(id, value));
            mSkills = fixtures::MakePlainMember(bound);
            ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkills.data(), mSkills.size(), "mskill.dat"));
        }
        for (uint16_t id : c.own) GivePassive(&roster[0], id);
        for (uint16_t id : c.others) {
            GivePassive(&roster[1], id);
            GivePassive(&roster[2], id);
        }
        // Runs after the passives are given, because one setup takes them away again from
        // character 1.
        c.setup(roster, &layout);
        fixtures::RuleDraws draws;
        gRecalcCharacter(&roster[0], 0, 0);
        EXPECT_EQ(roster[0].stat[2], c.stat2);
        EXPECT_EQ(roster[0].stat[7], c.stat7);
        EXPECT_EQ(roster[0].battleBytes[7], c.critical);
    }
    // Roster, seats, layout and committee groups are global and not covered by TearDown(), so the
    // test empties them.
    for (int32_t i = 0; i < 3; ++i) {
        roster[i].mClear();
        g_GameWork.seats[i] = stcPlacedSeat{};
    }
    layout.mClear();
    game_test::BindCommitteeGroups({});
}

// ---------------------------------------------------------------- step 16 (battle allies)

TEST_F(Recalc, AlliesPassive892RaisesTheMainWeaponShare) {
    Passives(mRecord, {{892, 50}});
    // Passives() was called mainly to bind the row of 892, but it also gave the skill to this
    // record. Clearing removes it, so that the ally is the only holder, and also empties the base
    // stats; the few fields needed are then set again.
    mRecord->mClear();
    mRecord->classId = 1010;
    mRecord->classRow = 0;
    mRecord->level = 1;
    mRecord->linkPartner[0] = mRecord->linkPartner[1] = -1;
    for (int32_t i = 0; i < 8; ++i) mRecord->classValues[8 + i] = 100;
    Equip(mRecord, 0, 101, 9);
    // With base stats at 0 the weapon supplies the whole stat: 1000 x 10 tenths = 1000. The ally's
    // passive raises that share by 50 % to 1500.
    mRecord->equip[0].stat[2] = 1000;
    stcCharaRecord* ally = Record(1, 1010);
    ally->origin = 0;
    GivePassive(ally, 892);
    Place(1, ally, 1010, 5, 5);
    fixtures::RuleDraws draws;
    gRecalcCharacter(mRecord, 0, 0);
    EXPECT_EQ(mRecord->stat[2], 1000) << "without the battle flag: 1000 x 10";
    gRecalcCharacter(mRecord, 0, 1);
    EXPECT_EQ(mRecord->stat[2], 1500) << "an ally's 50 % on the main weapon slot";
}

// ---------------------------------------------------------------- steps 10, 13, 20, 24, 26 and 28

TEST_F(Recalc, SingleStepTerms) {
    using Setup = void (*)(stcCharaRecord*);
    using Read = int64_t (*)(const stcCharaRecord*);
    // Play time counts in full tens up to a hundred: 45 hours give 4 x 5 = 20 %, 5000 hours give
    // 100 x 5 = 500 %, so 6000. Level factors multiply one after the other and drop fractions: at
    // level 200, 1000 x 105 % = 1050, then x 365 % = 3832.5, stored as 3832; at level 900, 1000 x
    // 140 % x 400 % = 5600.
    const struct {
        const char* name;
        std::vector<std::pair<uint16_t, uint8_t>> passives;
        // The class flags are bits of classValue, and flag n belongs to habit 41 + n. The value 5
        // sets flags 0 and 2, so habit 43 gets 99 and habit 42 gets 1. The value 32 sets just bit
        // 5, which lies beyond the five flags that count, so habit 46 stays 0.
        Setup setup;
        // Result fields have different widths, so each reader widens its field to 64 bits. The
        // braces accept only conversions that cannot lose a value.
        Read read;
        int64_t expected;
    } cases[] = {
        {"step 1: v(74) raises the overall percent", {{74, 20}}, [](stcCharaRecord*) {},
         [](const stcCharaRecord* r) { return r->stat[2]; }, 1200},
        {"step 1: v(856) per ten hours of play", {{856, 5}}, [](stcCharaRecord*) { g_GameWork.playHours = 45; },
         [](const stcCharaRecord* r) { return r->stat[3]; }, 1200},
        {"step 1: at most a hundred of them", {{856, 5}}, [](stcCharaRecord*) { g_GameWork.playHours = 5000; },
         [](const stcCharaRecord* r) { return r->stat[7]; }, 6000},
        {"step 1: has(75) makes it 50 whatever v(74) adds", {{75, 1}, {74, 40}}, [](stcCharaRecord*) {},
         [](const stcCharaRecord* r) { return r->stat[2]; }, 500},
        {"step 6: mastery experience 299 reaches level 1", {}, [](stcCharaRecord* r) { r->masteryExp[2] = 299; },
         [](const stcCharaRecord* r) { return int64_t{r->masteryLevel[2]}; }, 1},
        {"step 6: 300 reaches level 2", {}, [](stcCharaRecord* r) { r->masteryExp[2] = 300; },
         [](const stcCharaRecord* r) { return int64_t{r->masteryLevel[2]}; }, 2},
        {"step 6: levels stop at 255", {}, [](stcCharaRecord* r) { r->masteryExp[5] = UINT32_MAX; },
         [](const stcCharaRecord* r) { return int64_t{r->masteryLevel[5]}; }, 255},
        {"step 6: the rate falls back to its base",
         {},
         [](stcCharaRecord* r) {
             r->aptitude[4] = 9;
             r->baseAptitude[4] = 3;
         },
         [](const stcCharaRecord* r) { return int64_t{r->aptitude[4]}; }, 3},
        {"step 7: v(163) raises base stat 2 by its percent", {{163, 50}}, [](stcCharaRecord*) {},
         [](const stcCharaRecord* r) { return r->stat[2]; }, 1500},
        {"step 7: every committee share adds to its stat",
         {},
         [](stcCharaRecord* r) {
             // The count of 2 makes both entries take part: 1000 + 30 + 20 = 1050. Partner 255
             // stands for no leader, so no other record is drawn into the recalculation.
             r->pairCount = 2;
             r->pairPartner[0] = r->pairPartner[1] = 255;
             r->bonus[0].values[5] = 30;
             r->bonus[1].values[5] = 20;
         },
         [](const stcCharaRecord* r) { return r->stat[5]; }, 1050},
        {"step 7: the raw maximum HP stops at 99,999,999", {}, [](stcCharaRecord* r) { r->stat[8] = 200000000; },
         [](const stcCharaRecord* r) { return r->stat[0]; }, 99999999},
        {"step 9: jump is its base and its bonus", {}, [](stcCharaRecord* r) { r->attributeBonus[0] = 5; },
         [](const stcCharaRecord* r) { return int64_t{r->param662}; }, 25},
        {"step 9: the counter", {},
         [](stcCharaRecord* r) {
             r->param666Base = 2;
             r->attributeBonus[2] = 1;
         },
         [](const stcCharaRecord* r) { return int64_t{r->param666}; }, 3},
        {"step 9: the throw range", {}, [](stcCharaRecord* r) { r->attributeBonus[3] = 2; },
         [](const stcCharaRecord* r) { return int64_t{r->throwRange}; }, 4},
        {"step 9: the move, an 8-bit sum", {},
         [](stcCharaRecord* r) {
             // 250 + 10 = 260 does not fit 8 bits and wraps to 260 - 256 = 4.
             r->moveBase = 250;
             r->attributeBonus[1] = 10;
         },
         [](const stcCharaRecord* r) { return int64_t{r->move}; }, 4},
        {"step 11: class flag 2 gives habit 43 its 99", {}, [](stcCharaRecord* r) { r->classValue = 5; },
         [](const stcCharaRecord* r) { return int64_t{r->derived[43 - 21]}; }, 99},
        {"step 11: an unset flag gives 1", {}, [](stcCharaRecord* r) { r->classValue = 5; },
         [](const stcCharaRecord* r) { return int64_t{r->derived[42 - 21]}; }, 1},
        {"step 11: only flags 0-4 count", {}, [](stcCharaRecord* r) { r->classValue = 32; },
         [](const stcCharaRecord* r) { return int64_t{r->derived[46 - 21]}; }, 0},
        {"step 10: level 1 keeps the maximum HP", {}, [](stcCharaRecord*) {},
         [](const stcCharaRecord* r) { return r->stat[0]; }, 1000},
        {"step 10: level 35 doubles it", {}, [](stcCharaRecord* r) { r->level = 35; },
         [](const stcCharaRecord* r) { return r->stat[0]; }, 2000},
        {"steps 7 and 10: level 200, HP factor 105 %, then 365 %", {}, [](stcCharaRecord* r) { r->level = 200; },
         [](const stcCharaRecord* r) { return r->stat[0]; }, 3832},
        {"steps 7 and 10: level 900, HP factor 140 %, then at most 400 %", {},
         [](stcCharaRecord* r) { r->level = 900; }, [](const stcCharaRecord* r) { return r->stat[0]; }, 5600},
        {"step 7: the SP factor at level 2080 is 196 %", {}, [](stcCharaRecord* r) { r->level = 2080; },
         [](const stcCharaRecord* r) { return r->stat[1]; }, 1960},
        {"step 13: the flag byte from its base", {}, [](stcCharaRecord* r) { r->classByte422 = 2; },
         [](const stcCharaRecord* r) { return int64_t{r->byte4441}; }, 2},
        {"step 13: status 42 sets it to 1", {},
         [](stcCharaRecord* r) {
             // The base of 2 is set as well, to show that status 42 replaces the flag byte and is
             // not added to it.
             r->classByte422 = 2;
             r->statusTurns[42] = 1;
         },
         [](const stcCharaRecord* r) { return int64_t{r->byte4441}; }, 1},
        {"step 20: full SP adds passive 180 to the move", {{180, 3}}, [](stcCharaRecord* r) { r->sp = 5000; },
         [](const stcCharaRecord* r) { return int64_t{r->move}; }, 7},
        {"step 20: without full SP nothing", {{180, 3}}, [](stcCharaRecord* r) { r->sp = 10; },
         [](const stcCharaRecord* r) { return int64_t{r->move}; }, 4},
        {"step 24: passive 98 adds half the current SP to stat 4", {{98, 50}}, [](stcCharaRecord* r) { r->sp = 400; },
         [](const stcCharaRecord* r) { return r->stat[4]; }, 1200},
        {"step 26: a kind-1 weapon with passive 81 adds base stat 5 to stat 6", {{81, 50}},
         [](stcCharaRecord* r) { Equip(r, 0, 101, 1); }, [](const stcCharaRecord* r) { return r->stat[6]; }, 1500},
        {"step 28: passive 302 turns the resistances", {{302, 1}}, [](stcCharaRecord* r) { r->elementValue[0] = 30; },
         [](const stcCharaRecord* r) { return int64_t{r->effectiveElementValue[0]}; }, -30},
        {"step 31: resistances held to -99..99", {},
         [](stcCharaRecord* r) { r->elementValue[1] = 120; },
         [](const stcCharaRecord* r) { return int64_t{r->effectiveElementValue[1]}; }, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Passives(mRecord, c.passives);
        c.setup(mRecord);
        fixtures::RuleDraws draws;
        // The battle flag is 0 for all of these cases, so the terms tested here act outside battle
        // too.
        gRecalcCharacter(mRecord, 0, 0);
        EXPECT_EQ(c.read(mRecord), c.expected);
    }
}

}  // namespace
