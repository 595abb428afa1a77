/*
 * Checks the experience arithmetic in three stages: the tables that turn levels into experience
 * and back, what a defeated record is worth, and how gains are added and passed on. The lookups
 * read tables that have to be built first, and class and skill rows that the fixtures bind for the
 * length of a test. Defeat values also depend on global game state such as flags, map type and
 * strength, which is why that state is reset around the tests. Additions work on the global
 * roster, where links, merges and committees decide which other records receive a share.
 */
#include "game/rt560e/game/character/chara_exp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/script/script_roster.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"

using fixtures::MakePlainMember;
using game_test::BoundTable;
using game_test::NewRecord;

namespace {

// 2^56 leaves ample room below the 64-bit limit, but adding a huge amount to a total at the cap
// could still overflow.
constexpr int64_t kExpCap = int64_t{1} << 56;

// ---------------------------------------------------------------- tables

class ExpTables : public ::testing::Test {
protected:
    void SetUp() override {
        gBuildExpTable();
        gBuildStepTable();
    }
    // Row 0 factor 100, row 1 factor 150.
    BoundTable<clsDataBase<stcCharacterDat>> mClasses{
        &g_CharacterDat,
        MakePlainMember({fixtures::ClassGrowthRow(10, 100), fixtures::ClassGrowthRow(20, 150)})};
};

TEST_F(ExpTables, TheExperienceTableHoldsItsKnownEntriesExactly) {
    const int64_t first[] = {0, 0, 3, 9, 22, 43, 75, 121, 184, 267, 373, 508};
    for (int32_t n = 0; n < 12; ++n) EXPECT_EQ(g_ExpTable[n], first[n]) << "entry " << n;
    EXPECT_EQ(g_ExpTable[100], 1303823);
    // Larger than 32 bits can hold, so entries and everything multiplied from them have to stay
    // 64-bit.
    EXPECT_EQ(g_ExpTable[10000], int64_t{15248565763});
    // The level lookups halve over the table, which holds only while it
    // never falls.
    for (int32_t n = 1; n <= kExpTableLevels; ++n) ASSERT_GE(g_ExpTable[n], g_ExpTable[n - 1]) << "entry " << n;
}

// The need is the class factor times the table entry: level 2 is entry 3, so 100 x 3 = 300 for row
// 0 and 150 x 3 = 450 for row 1. Levels are held between 0 and 10000 before the table is read.
TEST_F(ExpTables, ExperienceForALevelScalesByTheClassAndHoldsItsLevel) {
    const struct {
        int32_t classRow;
        int32_t level;
        int64_t need;
    } cases[] = {
        {0, 2, 300},
        {0, 1, 0},
        {1, 2, 450},
        {0, 20000, 100 * int64_t{15248565763}},  // held to 10000
        {0, -5, 0},                              // a damaged level reads entry 0
        {7, 50, 0},                              // no class row: factor 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gGetExpForLevel(c.classRow, c.level), c.need) << "row " << c.classRow << " level " << c.level;
    }
}

// The reverse lookup: the highest level whose need is covered. With factor 100, level 3 needs 100
// x 9 = 900, so 899 is still level 2. The answer runs from 1 to 9999, one short of the table's
// last entry. A class without a row has a need of 0 everywhere, so the search climbs to the top.
TEST_F(ExpTables, LevelFromExperience) {
    const struct {
        int32_t classRow;
        int64_t exp;
        int32_t level;
    } cases[] = {
        {0, 0, 1},       {0, 299, 1},        {0, 300, 2},     {0, 899, 2},
        {0, 900, 3},     {1, 449, 1},        {1, 450, 2},     {0, 100 * 1303823 - 1, 99},
        {0, 100 * 1303823, 100},
        {0, 100 * int64_t{15248565763}, 9999},  // beyond every level
        {0, kExpCap, 9999},
        {7, 0, 9999},  // no class row: every need is 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gGetLevelForExp(c.classRow, c.exp), c.level) << "row " << c.classRow << " exp " << c.exp;
    }
}

// Up to 20 the values fit 50 x n x (n + 1), giving 21,000 at 20; after that each step adds 2,000,
// so 256 gives 21,000 + 236 x 2,000 = 493,000. The lookup holds n between 0 and 256, although the
// table itself goes on to entry 257.
TEST_F(ExpTables, StepTableAndQuadraticCost) {
    const struct {
        int32_t n;
        int32_t value;
    } steps[] = {{0, 0}, {1, 100}, {2, 300}, {20, 21000}, {21, 23000}, {256, 493000}, {300, 493000}, {-3, 0}};
    for (const auto& c : steps) EXPECT_EQ(gGetStepTableValue(c.n), c.value) << "n " << c.n;
    EXPECT_EQ(g_StepTable[257], 495000);
    EXPECT_EQ(gCalcQuadraticCost(0), 0);
    EXPECT_EQ(gCalcQuadraticCost(4), 500);
}

// The first factor stays at 100 up to level 100, then gains 1 every 20 levels, and every 80 levels
// above 2000: 9999 gives 195 + 7999 / 80 = 294. The gear factor is 100 + level up to 100, then
// gains 1 every 2 levels to 500, every 5 to 2000 and every 10 beyond: 9999 gives 700 + 799 = 1499.
// Divisions drop the remainder, so 2079 still has 195 and 2080 the first 196.
TEST_F(ExpTables, LevelFactorsRiseByTheirBands) {
    const struct {
        int32_t level;
        int64_t hpSp, gear;
    } cases[] = {
        {1, 100, 101},     {100, 100, 200},   {101, 100, 200},   {120, 101, 210},   {500, 120, 400},
        {501, 120, 400},   {520, 121, 404},   {2000, 195, 700},  {2079, 195, 707},  {2080, 196, 708},
        {9999, 294, 1499},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gCalcHpSpLevelFactor(c.level), c.hpSp) << "level " << c.level;
        EXPECT_EQ(gCalcLevelGearFactor(c.level), c.gear) << "level " << c.level;
    }
}

// ---------------------------------------------------------------- defeats

// A defeated record of level 10; class row 0 (experience factor 100) with the
// defeat factors money 30, experience 100, points 20; plain battle state.
class DefeatValues : public ::testing::Test {
protected:
    // Also called by hand between table cases, so it has to set back each piece of global state
    // that a case may change.
    void SetUp() override {
        gBuildExpTable();
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        g_GameWork.strengthLevel = 0;
        g_GameWork.currentMap.mapId = 0;
        // Words 2 and 3 are percentages, for experience and points in turn; 100 leaves the value
        // as it is.
        gSetGameWorkWord(2, 100);
        gSetGameWorkWord(3, 100);
        mFoe->level = 10;
        // Any origin but 0 keeps the record out of the party, whose records are valued by other
        // rules.
        mFoe->origin = 1;
        mFoe->classRow = 0;
    }
    void TearDown() override {
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        g_GameWork.strengthLevel = 0;
        g_GameWork.currentMap.mapId = 0;
    }
    BoundTable<clsDataBase<stcCharacterDat>> mClasses{
        &g_CharacterDat, MakePlainMember({fixtures::ClassGrowthRow(10, 100, 30, 100, 20)})};
    // Starts out fresh for each test; a test that alters more than SetUp puts back has to replace
    // it itself.
    std::unique_ptr<stcCharaRecord> mFoe = NewRecord();
};

// Every case is a multiple of the plain 27,006 with the fraction dropped: a defeat factor of 1
// gives one and a half times, one merged member 1.2 times (32,407.2), map types 6 and 7 a quarter
// (6,751.5). Flag 3432 has no effect without 3318, and the map multipliers need flag 8611.
TEST_F(DefeatValues, ExperienceOfADefeatAndWhatChangesIt) {
    // (135 x 100 x 100 / 50 + 6) x 2 = 54,012, halved below strength 100.
    const struct {
        const char* name;
        void (*change)(stcCharaRecord& foe);
        int64_t exp;
    } cases[] = {
        {"plain", [](stcCharaRecord&) {}, 27006},
        {"strength 100 keeps it whole", [](stcCharaRecord&) { g_GameWork.strengthLevel = 100; }, 54012},
        {"defeat factor 1", [](stcCharaRecord& f) { f.defeatFactor = 1; }, 40509},
        {"object character halves again", [](stcCharaRecord& f) { f.classFamily = 481; }, 13503},
        {"merged with one member", [](stcCharaRecord& f) { f.merge.memberCount = 1; }, 32407},
        {"map type 6", [](stcCharaRecord&) { g_GameWork.g_MapType = 6; }, 6751},
        {"map type 7", [](stcCharaRecord&) { g_GameWork.g_MapType = 7; }, 6751},
        {"flags 3432 and 3318",
         [](stcCharaRecord&) {
             gPutGameFlag(3432, 1);
             gPutGameFlag(3318, 1);
         },
         54012},
        {"flag 3432 alone", [](stcCharaRecord&) { gPutGameFlag(3432, 1); }, 27006},
        {"squad map 9003 triples",
         [](stcCharaRecord&) {
             gPutGameFlag(8611, 1);
             g_GameWork.currentMap.mapId = 9003;
         },
         81018},
        {"squad map 9005 five times",
         [](stcCharaRecord&) {
             gPutGameFlag(8611, 1);
             g_GameWork.currentMap.mapId = 9005;
         },
         135030},
        {"squad map 9006 unchanged",
         [](stcCharaRecord&) {
             gPutGameFlag(8611, 1);
             g_GameWork.currentMap.mapId = 9006;
         },
         27006},
        {"map 9003 outside squad mode", [](stcCharaRecord&) { g_GameWork.currentMap.mapId = 9003; }, 27006},
        {"game-work word 2 at 50", [](stcCharaRecord&) { gSetGameWorkWord(2, 50); }, 13503},
    };
    for (const auto& c : cases) {
        // Each case starts from the plain state, so no change carries over into the next.
        SetUp();
        c.change(*mFoe);
        EXPECT_EQ(mFoe->mCalcExpForDefeat(), c.exp) << c.name;
        TearDown();
        // The cases write to fields that SetUp doesn't set, such as classFamily and the merge
        // count, so the record itself is renewed.
        mFoe = NewRecord();
    }
}

// The basis is level x factor / 100: 250 x 20 / 100 = 50. A party record of level 30 comes to 3
// and is raised to the minimum of 5, while level 20000 would give 2000 and is held to 999. Map
// type 6 puts 10 in place of the class factor, which halves the 50.
TEST_F(DefeatValues, PointsOfADefeat) {
    const struct {
        const char* name;
        int32_t level;
        int32_t origin;
        void (*change)();
        int64_t points;
    } cases[] = {
        {"party level 30: 3 raised to 5", 30, 0, [] {}, 5},
        {"level 250 at factor 20", 250, 1, [] {}, 50},
        {"party level 20000 held to 999", 20000, 0, [] {}, 999},
        {"map type 6 reads factor 10", 250, 1, [] { g_GameWork.g_MapType = 6; }, 25},
        {"strength 100 doubles", 250, 1, [] { g_GameWork.strengthLevel = 100; }, 100},
        {"flags 3432 and 3317 double",
         250, 1,
         [] {
             gPutGameFlag(3432, 1);
             // The partner flag is 3317 here; experience uses 3318.
             gPutGameFlag(3317, 1);
         },
         100},
        {"word 3 at 300", 250, 1, [] { gSetGameWorkWord(3, 300); }, 150},
    };
    for (const auto& c : cases) {
        // Level and origin are the only record fields these cases change, and SetUp writes both,
        // so the record can be reused.
        SetUp();
        mFoe->level = static_cast<int16_t>(c.level);
        mFoe->origin = static_cast<uint8_t>(c.origin);
        c.change();
        EXPECT_EQ(mFoe->mCalcPointsForDefeat(), c.points) << c.name;
        TearDown();
    }
}

// The division by 10 comes last. Level 10 with defeat factor 1 fits a basis of 234: times 30 and
// divided by 10 it is 702, and without the class factor 234 / 10 drops to 23.
TEST_F(DefeatValues, MoneyOfADefeat) {
    const struct {
        const char* name;
        int32_t level;
        int32_t origin;
        int32_t defeatFactor;
        int32_t mapType;
        int64_t money;
    } cases[] = {
        {"party record, level 1: 12 / 10", 1, 0, 0, 0, 1},
        {"level 10, defeat factor 1, factor 30", 10, 1, 1, 0, 702},
        {"level 10 on map type 7: the class factor is not read", 10, 1, 1, 7, 23},
    };
    for (const auto& c : cases) {
        // All four inputs are written in every round, so this loop needs no reset between cases.
        mFoe->level = static_cast<int16_t>(c.level);
        mFoe->origin = static_cast<uint8_t>(c.origin);
        mFoe->defeatFactor = static_cast<uint8_t>(c.defeatFactor);
        g_GameWork.g_MapType = static_cast<uint8_t>(c.mapType);
        EXPECT_EQ(mFoe->mCalcDefeatTally(), c.money) << c.name;
    }
}

// ---------------------------------------------------------------- additions

// Roster places 0-9 cleared (no links, no merges, no committees).
class ExpGains : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Only places 0 to 9 are put back, so tests here must not leave changes in higher places.
    static void Reset() {
        gClearGameFlags();
        for (int32_t i = 0; i < 10; ++i) {
            g_GameWork.roster[i].mClear();
            g_GameWork.roster[i].byte4448 = static_cast<uint8_t>(i);
            // No partner has to be -1, because 0 is a valid roster place.
            g_GameWork.roster[i].linkPartner[0] = g_GameWork.roster[i].linkPartner[1] = -1;
        }
        g_GameWork.baseLayout = stcBaseLayout{};
        game_test::BindCommitteeGroups({});
    }
    // A reference into the global roster, so whatever a test writes through it is what the sharing
    // code sees.
    static stcCharaRecord& R(int32_t i) { return g_GameWork.roster[i]; }
};

TEST_F(ExpGains, TotalsStopAtTheirCaps) {
    R(0).exp = kExpCap - 10;
    R(0).mAddExp(100, 1.0f);
    EXPECT_EQ(R(0).exp, kExpCap);
    // Added to a total at the cap, this amount would overflow 64 bits, so it has to be limited
    // before the sum and not after.
    R(0).mAddExp(INT64_MAX, 1.0f);
    EXPECT_EQ(R(0).exp, kExpCap) << "no wrap past the cap";

    R(1).points = 9999990;
    R(1).mAddPoints(100, 1.0f);
    EXPECT_EQ(R(1).points, 9999999u);
    R(1).mAddPoints(INT64_MAX, 1.0f);
    EXPECT_EQ(R(1).points, 9999999u);
    // Taking points away stops at none, and never wraps round to the cap.
    R(2).points = 30;
    // Points are unsigned: 30 - 50 taken directly would wrap to a huge number and then be cut to
    // 9,999,999. The total has to stop at 0.
    R(2).mAddPoints(-50, 1.0f);
    EXPECT_EQ(R(2).points, 0u);
    R(2).points = 30;
    // The rate applies to losses as well: -20 x 0.5 takes 10 from 30.
    R(2).mAddPoints(-20, 0.5f);
    EXPECT_EQ(R(2).points, 20u);
}

// Every receiver gets the full amount times the rate; nothing is divided among them. Place 0
// reaches 3 and 4 only by way of its partner 2.
TEST_F(ExpGains, ALinkedCharacterSharesWithItsPartnersAndAMergedPartnersMembers) {
    // 0 linked with 1 and 2; 2 is merged with 3 and 4.
    R(0).linkActive = 1;
    R(0).linkPartner[0] = 1;
    R(0).linkPartner[1] = 2;
    R(2).merge.memberCount = 2;
    R(2).merge.member[0] = 3;
    // Slot 2 is used and slot 1 passed over, so members need not fill the slots from the front.
    R(2).merge.member[2] = 4;
    R(0).mAddExp(100, 0.5f);
    R(0).mAddPoints(100, 0.5f);
    for (int32_t i = 0; i <= 4; ++i) {
        EXPECT_EQ(R(i).exp, 50) << "place " << i;
        EXPECT_EQ(R(i).points, 50u) << "place " << i;
    }
    EXPECT_EQ(R(5).exp, 0);
}

TEST_F(ExpGains, AMergedCharacterSharesWithItsMembers) {
    R(0).merge.memberCount = 1;
    // One member, but in slot 1: a loop that stopped after memberCount slots would miss it.
    R(0).merge.member[1] = 6;
    R(0).mAddExp(101, 1.0f);
    EXPECT_EQ(R(0).exp, 101);
    EXPECT_EQ(R(6).exp, 101);
}

TEST_F(ExpGains, AMemberIndexOutsideTheRosterIsReportedAndGetsNothing) {
    R(0).merge.memberCount = 2;
    // The first index past the roster. The report must not end the sharing, since the next slot
    // holds a valid member.
    R(0).merge.member[0] = 64;
    R(0).merge.member[1] = 5;
    ::testing::internal::CaptureStderr();
    R(0).mAddExp(40, 1.0f);
    // Ends the capture, so it is read before the checks and their own messages can still be seen.
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("statusIndex >= 0 && statusIndex < STMAX"), std::string::npos) << report;
    EXPECT_EQ(R(0).exp, 40);
    EXPECT_EQ(R(5).exp, 40) << "the sound member still gets its share";
    EXPECT_EQ(g_TempCharaRecords[0].exp, 0) << "the damaged index reaches no other record";
}

TEST_F(ExpGains, ThePlainRecordTakesTheRateToo) {
    R(0).mAddExp(100, 0.5f);
    EXPECT_EQ(R(0).exp, 50);
    R(0).mAddPoints(7, 0.5f);
    // 7 x 0.5 = 3.5, and the fraction is dropped.
    EXPECT_EQ(R(0).points, 3u);
}

// With flag 8611 set, partner numbers of an origin 3 record index the temporary records instead of
// the roster.
TEST_F(ExpGains, ASquadSide3RecordSharesAmongTheTemporaryRecords) {
    gPutGameFlag(8611, 1);
    stcCharaRecord& foe = g_TempCharaRecords[10];
    foe.mClear();
    foe.origin = 3;
    foe.linkActive = 1;
    foe.linkPartner[0] = 11;
    foe.linkPartner[1] = -1;
    g_TempCharaRecords[11].mClear();
    foe.mAddExp(30, 1.0f);
    EXPECT_EQ(foe.exp, 30);
    EXPECT_EQ(g_TempCharaRecords[11].exp, 30);
    EXPECT_EQ(R(1).exp, 0) << "not the roster";
    // Reset doesn't reach the temporary records, so the test clears the two it used.
    foe.mClear();
    g_TempCharaRecords[11].mClear();
}

// Committees: group key 40 has members 0, 2, 3 and a piece (committee 9)
// granting an effect; the record is member 0.
class CommitteeGains : public ExpGains {
protected:
    void SetUp() override {
        // Has to come first, since the reset it runs wipes the base layout filled in below.
        ExpGains::SetUp();
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.groupCount = 1;
        layout.groups[0].id = 40;
        // Counts slots, not people: the 255 among the members is an empty place, and the member
        // behind it must still be reached.
        layout.groups[0].memberCount = 4;
        const uint8_t members[] = {0, 2, 255, 3};
        std::memcpy(layout.groups[0].members, members, sizeof members);
        layout.pieceCount = 1;
        layout.pieces[0].id = 9;
        // Ties committee 9, the piece's id, to group key 40. The record's own pairKey has to match
        // that key for the share to apply.
        game_test::BindCommitteeGroups({{9, 40}});
        R(0).pairCount = 1;
        R(0).pairKey[0] = 40;
    }
    // Replaces the piece's only effect, so a test can switch from one share to another.
    void Grant(int16_t effect) { g_GameWork.baseLayout.pieces[0].grantedSkill = effect; }
    // 728: 30; 701: second value 20; 702: 25; 709: 0.
    BoundTable<clsDataBase<stcSkillDat>> mSkills{
        &g_SkillDat, MakePlainMember({fixtures::SkillRow(728, 30), fixtures::SkillRow(701, 5, 20),
                                      fixtures::SkillRow(702, 25), fixtures::SkillRow(709, 0)})};
};

// The share is a percentage from the effect's row: 728 gives 30 of 100, and 701 takes its second
// value, 20, not the 5. No effect, or one without a row such as 555, gives nothing. The returned
// 1.0 means the record keeps its own gain whole.
TEST_F(CommitteeGains, ExperienceGoesToTheOtherMembersByTheCommitteesShare) {
    const struct {
        int16_t effect;
        int64_t gain;
    } cases[] = {{728, 30}, {701, 20}, {0, 0}, {555, 0}};
    for (const auto& c : cases) {
        // Gains add up, so the totals go back to 0 before each effect.
        for (int32_t i = 0; i < 4; ++i) R(i).exp = 0;
        Grant(c.effect);
        EXPECT_EQ(R(0).mShareExpWithCommittees(100), 1.0f);
        EXPECT_EQ(R(0).exp, 0) << "effect " << c.effect << ": the record itself is skipped";
        EXPECT_EQ(R(2).exp, c.gain) << "effect " << c.effect;
        EXPECT_EQ(R(3).exp, c.gain) << "effect " << c.effect;
        EXPECT_EQ(R(1).exp, 0) << "effect " << c.effect << ": not a member";
    }
}

// Effect 702 gives each other member 25 and leaves the record its full rate. Effect 709 gives each
// the whole 100 and answers 0.0, so nothing remains for the record. The second round adds to the
// first: 25 + 100 = 125.
TEST_F(CommitteeGains, PointsGoToTheOtherMembersAndTheWholeAmountLeavesTheRecordNone) {
    Grant(702);
    EXPECT_EQ(R(0).mSharePointsWithCommittees(100), 1.0f);
    EXPECT_EQ(R(2).points, 25u);
    EXPECT_EQ(R(3).points, 25u);
    EXPECT_EQ(R(0).points, 0u);

    Grant(709);
    // Close to the cap, to show that shared points stop at 9,999,999 as well.
    R(3).points = 9999990;
    EXPECT_EQ(R(0).mSharePointsWithCommittees(100), 0.0f);
    EXPECT_EQ(R(2).points, 125u);
    EXPECT_EQ(R(3).points, 9999999u);
}

// Uses the effect that gives everything away, so the unchanged totals and the 1.0 can only come
// from the origin.
TEST_F(CommitteeGains, OnlyPartyRecordsShare) {
    Grant(709);
    R(0).origin = 1;
    EXPECT_EQ(R(0).mSharePointsWithCommittees(100), 1.0f);
    EXPECT_EQ(R(0).mShareExpWithCommittees(100), 1.0f);
    EXPECT_EQ(R(2).points, 0u);
    EXPECT_EQ(R(2).exp, 0);
}

}  // namespace
