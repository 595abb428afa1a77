// Characters from class rows: creation, names, promotion, a new level, the
// inheritance of an old record, the borrowed bonuses and the lookups, on
// char.dat and name.dat members the test writes.

#include "game/rt560e/rules/gamefuncs/chara_creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::CreationClassFields;
using fixtures::CreationClassRow;
using fixtures::MakePlainMember;
using game_test::BoundTable;
using game_test::NewRecord;

// The common class row the tests start from and then alter field by field. HP sits in stat 0 and
// is the only stat a caller can set here; the other stats stay at 10.
CreationClassFields Soldier(uint16_t classId, int16_t hp = 20) {
    CreationClassFields f;
    f.classId = classId;
    for (int16_t& s : f.stats) s = 10;
    f.stats[0] = hp;
    f.move = 5;
    f.jump = 3;
    f.counter = 2;
    f.throwRange = 4;
    f.fifth = 6;
    f.flagBase = 1;
    f.attackRange = 2;
    f.innatePassive = 401;
    f.name = "Soldier";
    f.title = "of the line";
    // The comma joins both assignments into the loop's single statement, giving aptitudes 90 to 97
    // and mastery rates 1 to 8, so a value read from the wrong index shows.
    for (int i = 0; i < 8; ++i) f.aptitudes[i] = static_cast<uint8_t>(90 + i), f.masteryRates[i] = static_cast<uint8_t>(i + 1);
    f.pose = 7;
    f.iconId = 1234;
    f.grantedCapacity = 4;
    return f;
}

// Creation reads more than the class row: the map type, difficulty and enemy boost scale foes, the
// roster's names rule out generated ones, and a game flag limits name length. All of these are
// global, so the fixture resets them on both sides of each test.
class CharaCreation : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        g_GameWork.rosterCount = 0;
        g_GameWork.g_MapType = 0;
        g_GameWork.strengthLevel = 0;
        g_GameWork.enemyStatBoost = 0;
    }
    void TearDown() override {
        mClasses.reset();
        mNames.reset();
        gClearGameFlags();
        g_GameWork.rosterCount = 0;
        g_GameWork.strengthLevel = 0;
        g_GameWork.enemyStatBoost = 0;
        g_GameWork.g_MapType = 0;
    }
    void BindClasses(const std::vector<CreationClassFields>& rows) {
        std::vector<fixtures::RowBytes> bytes;
        for (const auto& f : rows) bytes.push_back(CreationClassRow(f));
        // Needed before the next line: make_unique would bind the new rows first, and the old
        // binding, destroyed by the assignment afterwards, would then unbind the table again.
        mClasses.reset();
        mClasses = std::make_unique<BoundTable<clsDataBase<stcCharacterDat>>>(&g_CharacterDat, MakePlainMember(bytes));
    }
    // name.dat with the lists given (list 4 the rare one).
    void BindNames(const std::vector<std::vector<std::string>>& lists) {
        // All lists share one block of zero-terminated strings, and each list holds 16-bit offsets
        // into it. Anna, Bea and Cid thus start at 0, 5 and 9. Lists not given stay empty, and
        // those past the fifth are ignored.
        std::string strings;
        std::vector<std::vector<uint16_t>> offsets(5);
        for (size_t l = 0; l < lists.size() && l < 5; ++l) {
            for (const std::string& name : lists[l]) {
                offsets[l].push_back(static_cast<uint16_t>(strings.size()));
                strings += name;
                strings.push_back('\0');
            }
        }
        mNames.reset();
        mNames = std::make_unique<BoundTable<clsMultiInplicativeUnitedData<char, 5>>>(
            &g_MultiInplicativeUnitedData, fixtures::MakeNameMember(offsets, strings));
    }

    // Each holder keeps its global table bound for as long as it lives; resetting it leaves the
    // table unbound.
    std::unique_ptr<BoundTable<clsDataBase<stcCharacterDat>>> mClasses;
    std::unique_ptr<BoundTable<clsMultiInplicativeUnitedData<char, 5>>> mNames;
};

// ---------------------------------------------------------------- creation

TEST_F(CharaCreation, StatsAreRolledPerStatAndScaledForHardFoes) {
    BindClasses({Soldier(1010, 20)});
    // HP at level 1 is 20 * roll * 2 / 100 with a roll from 47 to 53, which gives 18 to 21.
    // Difficulty 100 doubles both HP and growth for a foe. An excess of 4000 on map type 3 triples
    // HP but leaves growth at 20. The player's side is not scaled.
    const struct {
        const char* name;
        int32_t team, difficulty, mapType, excess;
        int64_t low, high;  // HP at level 1
        uint8_t growth;
    } cases[] = {
        {"the player's", 0, 0, 0, 0, 18, 21, 20},
        {"the player's at difficulty 100", 0, 100, 0, 0, 18, 21, 20},
        {"a foe", 1, 0, 0, 0, 18, 21, 20},
        {"a foe at difficulty 100", 1, 100, 0, 0, 36, 42, 40},
        {"a foe 4000 floors deep", 1, 0, 3, 4000, 54, 63, 20},
        {"a foe deep, off the random floors", 1, 0, 1, 4000, 18, 21, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameWork.strengthLevel = static_cast<uint8_t>(c.difficulty);
        g_GameWork.g_MapType = static_cast<uint8_t>(c.mapType);
        g_GameWork.enemyStatBoost = c.excess;
        // The rolls are not scripted here, so twenty records are made and each is held to the
        // bounds instead of to one value.
        for (int32_t round = 0; round < 20; ++round) {
            auto r = NewRecord();
            gCreateCharaFromClass(r.get(), 1010, 1, c.team);
            ASSERT_GE(r->stat[8], c.low);
            ASSERT_LE(r->stat[8], c.high);
            // stat[8] holds the base HP and stat[0] the working HP; with nothing to raise it, a
            // new record has both equal.
            EXPECT_EQ(r->stat[0], r->stat[8]);
            EXPECT_EQ(r->hp, r->stat[0]) << "full HP";
            EXPECT_EQ(r->sp, r->stat[1]) << "full SP";
            EXPECT_EQ(r->growthRate[0], c.growth);
            EXPECT_EQ(r->exp, 0) << "level 1 needs no experience";
        }
    }
}

TEST_F(CharaCreation, TheRecordTakesTheClassRowsFields) {
    // The class asked for is the second row, so classRow must come out as 1 and cannot pass by
    // being left at 0.
    BindClasses({Soldier(1010), Soldier(2013)});
    auto r = NewRecord();
    // Set beforehand to show that creation wipes what the record held; it is expected back at 0
    // below.
    r->charaNumber = 99;
    gCreateCharaFromClass(r.get(), 2013, 5, 0);
    EXPECT_TRUE(r->mIsInUse());
    EXPECT_EQ(r->classId, 2013);
    EXPECT_EQ(r->classRow, 1);
    // The family, group and tier come from the digits of the class id: 2013 / 10 = 201, 2013 / 100
    // = 20 and 2013 % 10 = 3.
    EXPECT_EQ(r->classFamily, 201);
    EXPECT_EQ(r->classGroup, 20);
    EXPECT_EQ(r->classTier, 3) << "the class variant";
    EXPECT_EQ(r->level, 5);
    EXPECT_STREQ(r->name, "Soldier");
    EXPECT_EQ(r->nameIndex, 0);
    EXPECT_STREQ(r->title, "of the line");
    EXPECT_EQ(r->moveBase, 5);
    EXPECT_EQ(r->move, 5);
    EXPECT_EQ(r->param662Base, 3);
    EXPECT_EQ(r->param666Base, 2);
    EXPECT_EQ(r->throwRangeBase, 4);
    EXPECT_EQ(r->param678Base, 6);
    EXPECT_EQ(r->classByte422, 1);
    EXPECT_EQ(r->classByte424, 2);
    EXPECT_EQ(r->modelVariant, 7);
    EXPECT_EQ(r->modelId, 1230) << "the icon id in tens for a class that is not unique";
    EXPECT_EQ(r->classValues[8], 90);
    EXPECT_EQ(r->classValues[15], 97);
    EXPECT_EQ(r->baseAptitude[0], 1);
    EXPECT_EQ(r->baseAptitude[6], 7);
    // The row's eighth mastery rate is 8, yet a new record starts this kind at 10; the seven
    // before it follow the row.
    EXPECT_EQ(r->baseAptitude[7], 10) << "kind 8 starts at 10";
    EXPECT_EQ(r->equippedPassive[0], 401);
    EXPECT_EQ(r->equippedPassiveCount, 1);
    EXPECT_EQ(r->equippedPassiveSlots, 2);
    EXPECT_EQ(r->classMagicSlots, 4);
    EXPECT_EQ(r->byte4447, 2);
    // These bytes start at 255 and the link and merge entries below at -1, so a record that was
    // merely zeroed would fail.
    EXPECT_EQ(r->byte4448, 255);
    EXPECT_EQ(r->byte4439, 255);
    EXPECT_EQ(r->linkPartner[0], -1);
    EXPECT_EQ(r->linkPartner[1], -1);
    EXPECT_EQ(r->merge.member[0], -1);
    EXPECT_EQ(r->charaNumber, 0);
    EXPECT_GT(r->exp, -1);
}

TEST_F(CharaCreation, AClassWithoutARowIsMadeFromRowZeroAndAnUnboundTableFromNothing) {
    BindClasses({Soldier(1010)});
    auto r = NewRecord();
    // The record keeps the id asked for while classRow falls back to 0, so the two need not agree:
    // this record is 4444 by id but carries the data of class 1010.
    gCreateCharaFromClass(r.get(), 4444, 1, 0);
    EXPECT_EQ(r->classId, 4444);
    EXPECT_EQ(r->classRow, 0);
    EXPECT_STREQ(r->name, "Soldier");
    mClasses.reset();
    auto bare = NewRecord();
    // With no table bound, creation still stores the class id, and the stats and name stay empty.
    gCreateCharaFromClass(bare.get(), 1010, 3, 1);
    EXPECT_EQ(bare->classId, 1010);
    EXPECT_EQ(bare->stat[8], 0);
    EXPECT_EQ(bare->name[0], 0);
}

TEST_F(CharaCreation, ResistancesAreAPermutationUnlessTheRowOrTheClassFixesThem) {
    CreationClassFields fixedRow = Soldier(1050);
    // With this flag set the row's three values are copied as they are, so they need not be a
    // permutation of -50, 0 and 50.
    fixedRow.fixedResists = 1;
    fixedRow.resists[0] = 20, fixedRow.resists[1] = -30, fixedRow.resists[2] = 5;
    BindClasses({Soldier(1010), fixedRow, Soldier(1030), Soldier(1031), Soldier(1042)});
    for (int32_t round = 0; round < 30; ++round) {
        auto r = NewRecord();
        gCreateCharaFromClass(r.get(), 1010, 1, 0);
        // Sorting drops the order, which is random, and leaves only the rule that -50, 0 and 50
        // each appear once.
        std::vector<int> seen(r->elementValue, r->elementValue + 3);
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen, (std::vector<int>{-50, 0, 50}));
    }
    // Class 1031 uses a fourth draw: its second element is 50 either way, while a draw of 10 gives
    // the first element -50 and a draw of 50 gives it 0.
    const struct {
        uint16_t classId;
        std::vector<int32_t> script;
        int8_t expected[3];
    } cases[] = {
        {1050, {}, {20, -30, 5}},
        {1030, {0, 1, 2}, {50, 0, -50}},
        {1031, {0, 1, 2, 10}, {-50, 50, 0}},
        {1031, {0, 1, 2, 50}, {0, 50, -50}},
        {1042, {2, 1, 0}, {-50, 0, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classId);
        // The script has to be in place before creation, which makes its draws inside the call.
        fixtures::RuleDraws draws(1, c.script);
        auto r = NewRecord();
        gCreateCharaFromClass(r.get(), c.classId, 1, 0);
        for (int e = 0; e < 3; ++e) EXPECT_EQ(r->elementValue[e], c.expected[e]) << e;
    }
}

TEST_F(CharaCreation, KindCodesChooseTheKindByteAndTheNameList) {
    // Codes 0 and 2 keep the row's name and pass through as the kind. Codes 11, 12, 13 and 22 draw
    // from lists 0, 1, 2 and 3, and 21 shares both list and kind with 13. Each name before Dag
    // takes 5 bytes with its terminator, hence offsets 0, 5, 10 and 15.
    const struct {
        uint8_t code, kind;
        const char* name;
        int16_t offset;  // in the string block
    } cases[] = {
        {0, 0, "Soldier", 0}, {2, 2, "Soldier", 0}, {11, 1, "Anna", 0}, {12, 2, "Bert", 5},
        {13, 11, "Cora", 10}, {21, 11, "Cora", 10}, {22, 12, "Dag", 15},
    };
    BindNames({{"Anna"}, {"Bert"}, {"Cora"}, {"Dag"}, {"Rare"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        CreationClassFields f = Soldier(1010);
        f.kindCode = c.code;
        BindClasses({f});
        // The resistances draw first (three draws of 3), then the name: 500
        // of 1000 keeps away from the rare list, then the list's entry.
        fixtures::RuleDraws draws(1, {0, 1, 2, 500, 0});
        auto r = NewRecord();
        gCreateCharaFromClass(r.get(), 1010, 1, 0);
        EXPECT_EQ(r->classKind, c.kind);
        EXPECT_STREQ(r->name, c.name);
        const bool named = c.code >= 11;
        // The ranges asked for prove the path taken: three draws of 3 for the resistances, then
        // for a generated name one of 1000 for rarity and one over the list's single entry.
        EXPECT_EQ(draws.asked(), named ? (std::vector<int32_t>{3, 3, 3, 1000, 1}) : (std::vector<int32_t>{3, 3, 3}));
        EXPECT_EQ(r->nameIndex, c.offset);
    }
}

TEST_F(CharaCreation, GeneratedNamesAvoidTheRosterAndTheRareListComesFirstWhenDrawn) {
    BindNames({{"Anna", "Bea", "Cid"}, {}, {}, {}, {"Zed"}});
    g_GameWork.rosterCount = 1;
    std::snprintf(g_GameWork.roster[0].name, sizeof g_GameWork.roster[0].name, "%s", "Anna");
    char out[63];
    {
        // Not rare (500), then entry 0 (Anna, taken), then entry 2.
        fixtures::RuleDraws draws(1, {500, 0, 2});
        const uint16_t offset = gGenerateCharaName(0, out, sizeof out);
        EXPECT_STREQ(out, "Cid");
        // The offset in the string block, not the position in the list: Anna and Bea take 5 + 4 =
        // 9 bytes.
        EXPECT_EQ(offset, 9);
        // A collision repeats only the draw of the entry; the rarity is decided once.
        EXPECT_EQ(draws.asked(), (std::vector<int32_t>{1000, 3, 3}));
    }
    {
        fixtures::RuleDraws draws(1, {19, 0});
        gGenerateCharaName(0, out, sizeof out);
        EXPECT_STREQ(out, "Zed") << "below 20 in 1000: the rare list";
    }
    {
        // Every rare draw collides: after 1000 the list asked for serves.
        std::snprintf(g_GameWork.roster[0].name, sizeof g_GameWork.roster[0].name, "%s", "Zed");
        // Only the rarity roll is scripted. The name that follows from the plain list may be any
        // of the three, so the check is just that it is not Zed.
        fixtures::RuleDraws draws(1, {0});
        gGenerateCharaName(0, out, sizeof out);
        EXPECT_NE(std::string(out), "Zed");
        // One rarity roll, 1000 draws of Zed that all collide, and one draw from the list asked
        // for.
        EXPECT_EQ(draws.count(), 1 + 1000 + 1);
    }
    {
        // All collide in a plain list: the last drawn name is used.
        BindNames({{"Anna"}, {}, {}, {}, {}});
        std::snprintf(g_GameWork.roster[0].name, sizeof g_GameWork.roster[0].name, "%s", "Anna");
        fixtures::RuleDraws draws(1, {500});
        gGenerateCharaName(0, out, sizeof out);
        EXPECT_STREQ(out, "Anna");
        // One rarity roll and 1000 entry draws. The limit keeps the search from running forever,
        // at the price that a generated name can repeat one on the roster.
        EXPECT_EQ(draws.count(), 1001);
    }
}

// The stats draw from the clock-mixed generator, eight in stat order: the
// same generator state gives the same stats.
TEST_F(CharaCreation, TheStatDrawsRepeatFromTheSameGeneratorState) {
    // A base HP of 1000 makes the roll visible: at level 9 each percent is worth 1000 * 10 / 100 =
    // 100 HP, so two different rolls cannot round to the same value.
    BindClasses({Soldier(1010, 1000)});
    std::vector<int64_t> first, second;
    for (std::vector<int64_t>* out : {&first, &second}) {
        // Built anew in each pass with the same seed, which puts the generator back to the same
        // state before the stats are drawn.
        fixtures::RuleDraws draws(7, {0, 1, 2});
        auto r = NewRecord();
        gCreateCharaFromClass(r.get(), 1010, 9, 0);
        for (int i = 0; i < 8; ++i) out->push_back(r->stat[8 + i]);
        for (int64_t v : *out) EXPECT_GE(v, 0);
        // The level factor is the level plus one, so level 9 gives 1000 * 47 * 10 / 100 = 4700 at
        // the least and 5300 at the most.
        EXPECT_GE((*out)[0], 1000 * 47 * 10 / 100);
        EXPECT_LE((*out)[0], 1000 * 53 * 10 / 100);
    }
    EXPECT_EQ(first, second);
}

// While game flag 3221 is set a drawn name is measured by the shared text
// copy: a name past its 126 bytes is reported there, and any name longer
// than 17 bytes is drawn again.
TEST_F(CharaCreation, WithTheShortNameFlagLongNamesAreDrawnAgain) {
    // The lengths sit around the two limits: 130 is past the 126 bytes of the text copy, 18 is one
    // past the 17 a name may have, and Bo passes.
    BindNames({{std::string(130, 'L'), std::string(18, 'M'), "Bo"}, {}, {}, {}, {}});
    gSetGameFlag(3221);
    char out[63];
    // Not rare (500), then entries 0, 1 and 2.
    fixtures::RuleDraws draws(1, {500, 0, 1, 2});
    // Capturing must begin before the name is drawn, since the report goes to stderr during that
    // call.
    testing::internal::CaptureStderr();
    gGenerateCharaName(0, out, sizeof out);
    const std::string log = testing::internal::GetCapturedStderr();
    gClearGameFlag(3221);
    EXPECT_STREQ(out, "Bo");
    // Both refused names cost one more entry draw, without another rarity roll.
    EXPECT_EQ(draws.asked(), (std::vector<int32_t>{1000, 3, 3, 3}));
    EXPECT_NE(log.find("max > len"), std::string::npos) << log;
    EXPECT_NE(log.find("rt560gamedefine"), std::string::npos) << log;
    // The first and last match being the same place means the text occurs just once; the check
    // above has ruled out that both searches found nothing.
    EXPECT_EQ(log.find("max > len"), log.rfind("max > len")) << "only the 130-byte name is reported: " << log;
}

TEST_F(CharaCreation, AnEmptyNameListGivesAnEmptyName) {
    BindNames({{}, {}, {}, {}, {}});
    // Starts non-empty so that the empty result proves the buffer was written.
    char out[16] = "x";
    fixtures::RuleDraws draws(1, {500});
    EXPECT_EQ(gGenerateCharaName(0, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(CharaCreation, GrantedMagicFillsTheGrantedList) {
    CreationClassFields f = Soldier(1010);
    // The repeated 701 must be dropped: the list keeps the order of first appearance and counts 2.
    f.learnIds = {701, 702, 701};
    BindClasses({f});
    auto r = NewRecord();
    gCreateCharaFromClass(r.get(), 1010, 1, 0);
    EXPECT_EQ(r->classMagic[0], 701);
    EXPECT_EQ(r->classMagic[1], 702);
    EXPECT_EQ(r->classMagicCount, 2);
}

// ---------------------------------------------------------------- promotion and level

TEST_F(CharaCreation, PromotionMovesToTheNextClassOfTheFamily) {
    CreationClassFields next = Soldier(2014, 30);
    next.title = "veteran";
    next.masteryRates[7] = 9;
    CreationClassFields low = Soldier(1033, 5);
    // Row 1031 is present on purpose. Adding one to 1030 would find it, so the test tells the
    // special step to 1033 from the ordinary one.
    BindClasses({Soldier(2013, 20), next, Soldier(1030), Soldier(1031), low});
    const struct {
        const char* name;
        uint16_t from, to;
    } cases[] = {{"the next digit", 2013, 2014}, {"1030 becomes 1033", 1030, 1033}, {"1031 becomes 1033", 1031, 1033}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = NewRecord();
        gCreateCharaFromClass(r.get(), c.from, 3, 0);
        // Growth is pinned to a known value, as the promotion adjusts what the record already has.
        // Starting from 20, it ends exactly on the new row's HP value, 30 or 5.
        r->growthRate[0] = 20;
        ASSERT_EQ(gPromoteCharaClass(r.get(), true), 1);
        EXPECT_EQ(r->classId, c.to);
        EXPECT_EQ(r->classTier, c.to % 10);
        if (c.to == 2014) {
            EXPECT_EQ(r->classRow, 1);
            EXPECT_EQ(r->growthRate[0], 30) << "20 + 30 - 20";
            EXPECT_STREQ(r->title, "veteran");
            EXPECT_EQ(r->baseAptitude[7], 9);
            // After promotion this is 4, the last digit of 2014, although the new row's pose is 7
            // as in Soldier.
            EXPECT_EQ(r->modelVariant, 4);
        } else {
            EXPECT_EQ(r->growthRate[0], 5) << "5 + 20 - 20";
        }
    }
}

TEST_F(CharaCreation, APromotionWithoutTheNextRowLeavesTheRecordAndReportsIt) {
    BindClasses({Soldier(2013)});
    auto r = NewRecord();
    gCreateCharaFromClass(r.get(), 2013, 3, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(r.get());
    // A copy of every byte taken before the call, so even a partial change made before the missing
    // row is noticed would show.
    const std::vector<uint8_t> before(bytes, bytes + sizeof(stcCharaRecord));
    EXPECT_EQ(gPromoteCharaClass(r.get(), true), 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof(stcCharaRecord)), before);
}

TEST_F(CharaCreation, SettingALevelSetsItsExperience) {
    BindClasses({Soldier(1010)});
    auto r = NewRecord();
    gCreateCharaFromClass(r.get(), 1010, 1, 0);
    // A new level also recomputes the stats: at level 40 the factor is 41, so HP lies between 20 *
    // 47 * 41 / 100 = 385 and 20 * 53 * 41 / 100 = 434.
    gSetCharaLevel(r.get(), 40);
    EXPECT_EQ(r->level, 40);
    EXPECT_EQ(r->exp, gGetExpForLevel(r->classRow, 40));
    EXPECT_GE(r->stat[0], 20 * 47 * 41 / 100);
    EXPECT_LE(r->stat[0], 20 * 53 * 41 / 100);
}

// ---------------------------------------------------------------- inheritance

TEST_F(CharaCreation, GrowthThresholdsCountTheFirstOnesOfTheGrade) {
    // A value equal to a threshold counts, as 40 does for the first one. The grade limits how many
    // thresholds are looked at: grade 0 stops at 15 however large the value, and even grade 99
    // goes no further than 42.
    const struct {
        uint32_t grade;
        int64_t value;
        int32_t count;
    } cases[] = {{0, 39, 0}, {0, 40, 1}, {0, 10000, 15}, {0, 2000000000, 15}, {5, 300000, 40}, {99, 2000000000, 42}};
    for (const auto& c : cases) EXPECT_EQ(gCountGrowthThresholds(c.grade, c.value), c.count) << c.grade << " " << c.value;
}

TEST_F(CharaCreation, InheritanceRaisesGrowthAndCarriesTheKeptValues) {
    CreationClassFields kind1 = Soldier(1020);
    kind1.category = 1;
    BindClasses({Soldier(1010), kind1});
    auto old = NewRecord();
    gCreateCharaFromClass(old.get(), 1010, 1, 0);
    // At grade 0 a stat of 10000 passes 15 thresholds, so HP growth rises by 15, while 39 falls
    // one short of the first and adds nothing.
    old->stat[8] = 10000;
    old->stat[9] = 39;
    old->charaNumber = 321;
    // This word grows by one, from 4 to 5, only when the class stays the same and keep is set; in
    // the other two cases it ends at 0.
    old->word4470 = 4;
    old->byte4417 = 6;
    old->pairCount = 1;
    old->pairKey[0] = 12;
    // Slots 0 and 2 are filled to show that a category-1 class refuses only the first: item 101 is
    // counted as left behind and 303 moves over.
    old->equip[0].itemId = 101;
    old->equip[2].itemId = 303;
    const struct {
        const char* name;
        uint16_t newClass;
        bool keep;
        int16_t sameClass;
        uint8_t after;
        int32_t leftBehind;
        uint16_t slot0;
    } cases[] = {
        {"same class, kept", 1010, true, 5, 6, 0, 101},
        {"same class, not kept", 1010, false, 0, 0, 0, 101},
        {"into a category-1 class", 1020, true, 0, 6, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new heir, while old serves all three, so the expected values rely on
        // inheritance leaving the old record's own values in place.
        auto fresh = NewRecord();
        gCreateCharaFromClass(fresh.get(), c.newClass, 1, 0);
        // Read before inheriting, since the call raises the growth rates in this same record.
        const uint8_t rate0 = fresh->growthRate[0];
        const uint8_t rate1 = fresh->growthRate[1];
        EXPECT_EQ(gInheritFromRecord(0, fresh.get(), old.get(), c.keep), c.leftBehind);
        EXPECT_EQ(fresh->growthRate[0], rate0 + 15);
        EXPECT_EQ(fresh->growthRate[1], rate1);
        EXPECT_EQ(fresh->word4470, c.sameClass);
        EXPECT_EQ(fresh->byte4417, c.after);
        EXPECT_EQ(fresh->charaNumber, 321);
        EXPECT_EQ(fresh->pairCount, 1);
        EXPECT_EQ(fresh->pairKey[0], 12);
        EXPECT_EQ(fresh->equip[0].itemId, c.slot0);
        EXPECT_EQ(fresh->equip[2].itemId, 303);
    }
}

// ---------------------------------------------------------------- borrowed bonuses and lookups

TEST_F(CharaCreation, ASecondRecordWithoutStatPassivesChangesNothing) {
    BindClasses({Soldier(1010)});
    auto r = NewRecord();
    gCreateCharaFromClass(r.get(), 1010, 10, 0);
    // Copied before either recalculation, so both records start from the same rolled stats and
    // differ only in the function applied.
    auto plain = std::make_unique<stcCharaRecord>(*r);
    auto second = NewRecord();
    gRecalcCharacterWithBonuses(r.get(), 0, 0, second.get());
    gRecalcCharacter(plain.get(), 0, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r->stat[i], plain->stat[i]) << i;
    // The variant with bonuses never lets the throw range fall below 1, which the plain
    // recalculation may do, so the expected value applies that floor itself.
    EXPECT_EQ(r->throwRange, plain->throwRange < 1 ? 1 : plain->throwRange);
}

TEST_F(CharaCreation, TheSecondRecordsStatPassivesRaiseStatsAndResistancesWithinTheirBounds) {
    BindClasses({Soldier(1010)});
    // Each row pairs a skill id with its strength. The vector is local, so the table is unbound
    // again right after the call that reads it.
    std::vector<uint8_t> skills = MakePlainMember({fixtures::SkillRow(1000, 50), fixtures::SkillRow(1002, 25),
                                                   fixtures::SkillRow(1036, 20), fixtures::SkillRow(1045, 120)});
    g_SkillDat.mCount = 4;
    g_SkillDat.mRows = reinterpret_cast<stcSkillDat*>(skills.data() + 4);
    auto r = NewRecord();
    gCreateCharaFromClass(r.get(), 1010, 10, 0);
    r->effectiveElementValue[0] = -10;
    // A snapshot that is not recalculated; it stands for the values without any borrowed bonus.
    auto plain = std::make_unique<stcCharaRecord>(*r);
    auto second = NewRecord();
    const uint16_t held[] = {1000, 1002, 1036, 1045};
    for (int k = 0; k < 4; ++k) second->equippedPassive[k] = held[k];
    // The passives are read through the slot and count fields, so filling the array alone would
    // not make them count.
    second->equippedPassiveSlots = 4;
    second->equippedPassiveCount = 4;
    gRecalcCharacterWithBonuses(r.get(), 0, 0, second.get());
    g_SkillDat.mCount = 0;
    g_SkillDat.mRows = nullptr;
    // The percentages are summed before they are applied: 100 + 50 + 25 = 175. Multiplying one
    // after the other would give 187.5.
    EXPECT_EQ(r->stat[2], plain->stat[2] * 175 / 100) << "1000 and 1002 add up";
    EXPECT_EQ(r->stat[3], plain->stat[3]);
    EXPECT_EQ(r->stat[5], plain->stat[5]) << "stat 5 takes no borrowed percent";
    EXPECT_EQ(r->throwRange, 9) << "held to 9";
    EXPECT_EQ(r->effectiveElementValue[0], 99) << "-10 + 120 held to 99, with no 8-bit wrap first";
    EXPECT_EQ(r->effectiveElementValue[1], plain->effectiveElementValue[1]);
}

TEST_F(CharaCreation, LookupsByUniqueIdClassAndMagic) {
    CreationClassFields unique = Soldier(450);
    unique.iconId = 457;
    unique.pose = 3;
    BindClasses({Soldier(1010), unique});
    g_GameWork.rosterCount = 3;
    for (int i = 0; i < 3; ++i) {
        // Roster entries are global and may still hold an earlier test's record, so they are
        // cleared before the few fields that matter here are set.
        g_GameWork.roster[i].mClear();
        g_GameWork.roster[i].classId = static_cast<uint16_t>(i == 2 ? 450 : 1010);
    }
    // Entry 0 really holds number 0, yet a search for 0 must find nothing, because 0 means that no
    // number was given.
    g_GameWork.roster[0].charaNumber = 0;
    g_GameWork.roster[1].charaNumber = 77;
    g_GameWork.roster[2].charaNumber = 88;
    const struct {
        int32_t uid, index;
    } byUid[] = {{0, -1}, {-5, -1}, {77, 1}, {88, 2}, {99, -1}};
    for (const auto& c : byUid) EXPECT_EQ(gFindRosterIndexByUid(c.uid), c.index) << c.uid;
    EXPECT_EQ(gFindCharaByUid(88), &g_GameWork.roster[2]);
    EXPECT_EQ(gFindCharaByUid(0), nullptr);
    EXPECT_EQ(gGetUidByClassId(450), 88);
    // The search ends at the first record of the class even though entry 1, of the same class,
    // holds 77.
    EXPECT_EQ(gGetUidByClassId(1010), 0) << "the first of the class holds 0";
    EXPECT_EQ(gGetUidByClassId(3000), 0);
    // Class 1010 has its icon 1234 rounded down to 1230, while class 450 keeps 457 unrounded. Ids
    // without a row give -1.
    const struct {
        int32_t classId, icon, pose;
    } byClass[] = {{0, -1, -1}, {1010, 1230, 7}, {450, 457, 3}, {3000, -1, -1}};
    for (const auto& c : byClass) {
        EXPECT_EQ(gGetClassIconIdOf(c.classId), c.icon) << c.classId;
        EXPECT_EQ(gGetClassIconIdOf2(c.classId), c.icon) << c.classId;
        EXPECT_EQ(gGetClassPoseByte(c.classId), c.pose) << c.classId;
    }
    g_GameWork.rosterCount = 0;
}

// The face texture slot: the place of the class row's icon id (not rounded
// to tens) in the list the start-up loaded; classes 2020-2024 look up 120.
TEST_F(CharaCreation, FaceTextureSlotsByTheClassRowsIconId) {
    CreationClassFields shared = Soldier(120);
    shared.iconId = 120;
    CreationClassFields odd = Soldier(1010);
    odd.iconId = 1013;
    CreationClassFields unloaded = Soldier(1020);
    unloaded.iconId = 555;
    BindClasses({shared, odd, unloaded, Soldier(2021)});
    gClearWfTextureIds();
    // Slots follow the order of registration: 10, 1013, 120 and 1010 take 0 to 3. Both 1013 and
    // its rounded form 1010 are present, so class 1010 yields slot 1 only if its icon id is looked
    // up unrounded.
    for (int32_t id : {10, 1013, 120, 1010}) gRegisterWfTextureId(id);
    // 2020 and 2024 have no row of their own here and still reach slot 2 through 120, while 2025
    // lies just past that range. Class 1020 has a row, but its icon 555 is not registered yet.
    const struct {
        int32_t classId, slot;
    } cases[] = {{0, -1}, {120, 2}, {2020, 2}, {2024, 2}, {2025, -1}, {1010, 1}, {1020, -1}, {3000, -1}};
    for (const auto& c : cases) EXPECT_EQ(gFindClassFaceTextureSlot(c.classId), c.slot) << c.classId;
    // The list keeps its first 1,024 ids.
    for (int32_t i = 0; i < 2000; ++i) gRegisterWfTextureId(555);
    // The list held 4 ids before the 2000 were offered, so it filled up and dropped the rest.
    // Repeated ids are stored again, not merged.
    EXPECT_EQ(g_WfTextureIds.mCount, kWfTextureIdCapacity);
    // The first match wins: 555 was first stored right after the four earlier ids, at slot 4.
    EXPECT_EQ(gFindClassFaceTextureSlot(1020), 4);
    gClearWfTextureIds();
    EXPECT_EQ(gFindClassFaceTextureSlot(120), -1);
}

}  // namespace
