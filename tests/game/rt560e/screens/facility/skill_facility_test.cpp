// The spell and skill facility's lists, prices and changes over skill,
// magic and class tables of the fixture writers, and the facility run by
// the task framework: a learning and a level step by input.

#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/screens/facility/skill_facility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/records/randommap/chara_floor_record.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_list.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/one_room_layout.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/screens/facility/facility_task_fixture.h"

namespace skill_facility_test {

using fixtures::RowBytes;

constexpr uint16_t kSfClass = 1020, kSfKindOneClass = 1030, kSfOtherClass = 1040;

RowBytes Skill(uint16_t listId, int32_t price, int16_t prerequisite = 0, uint8_t rule = 1) {
    RowBytes row = fixtures::SkillRow(listId, 0);
    return fixtures::WithSkillOffer(row, price, prerequisite, rule);
}

RowBytes Magic(uint16_t magicId, const std::vector<int32_t>& prices) {
    RowBytes row = fixtures::MagicRow(magicId);
    return fixtures::WithMagicPrices(row, prices);
}

// The tables: passives 300-303 (302 needs 300), the general spell offer
// from 10101 on, the spells of the fixed room offer, the capped 10905.
class SkillTables : public ::testing::Test {
public:
    void SetUp() override {
        BindSkills(DefaultSkills());
        RowBytes mine = fixtures::ClassRow(kSfClass);
        fixtures::WithClassPassiveList(mine, {{300, 1}, {301, 5}, {9999, 1}});
        fixtures::WithClassSpellList(mine, {{10201, 1}, {10202, 10}});
        RowBytes kindOne = fixtures::ClassRow(kSfKindOneClass, 0, 0, 1);
        RowBytes other = fixtures::ClassRow(kSfOtherClass);
        classRows = fixtures::MakePlainMember({mine, kindOne, other});
        ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classRows.data(), classRows.size(), "char.dat"));
        std::vector<RowBytes> magic = {Magic(201, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}),
                                       Magic(905, {0, 5, 5, 5, 5, 5, 5, 5, 5, 5})};
        for (int32_t m : {107, 207, 307, 407, 507, 607, 108, 208, 308, 408, 508, 608})
            magic.push_back(Magic(static_cast<uint16_t>(m), {}));
        magicRows = fixtures::MakePlainMember(magic);
        ASSERT_TRUE(gBindDataBase(&g_MagicDat, magicRows.data(), magicRows.size(), "magic.dat"));
        savedRosterCount = g_GameWork.rosterCount;
        for (int32_t i = 0; i < 64; ++i) saved.push_back(g_GameWork.roster[i]);
        for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
        g_GameWork.rosterCount = 0;
        gClearGameFlags();
        g_CurrentRoomId = 0;
        gSetRandomFloorPriceModifier(0);
        g_SkillFacility = stcSkillFacility{};
    }
    void TearDown() override {
        for (int32_t i = 0; i < 64; ++i) g_GameWork.roster[i] = saved[i];
        g_GameWork.rosterCount = savedRosterCount;
        g_SkillDat.mClear();
        g_MagicDat.mClear();
        g_CharacterDat.mClear();
        g_CurrentRoomId = 0;
        gSetRandomFloorPriceModifier(0);
        gClearGameFlags();
    }
    static std::vector<RowBytes> DefaultSkills() {
        return {Skill(300, 100), Skill(301, 200), Skill(302, 50, 300), Skill(303, -1),  Skill(304, 40, 0, 3),
                Skill(10101, 500), Skill(10201, 60), Skill(10202, 70), Skill(10905, 10), Skill(10107, 1),
                Skill(10207, 1),  Skill(10307, 1),  Skill(10407, 1),   Skill(10507, 1),  Skill(10607, 1),
                Skill(10108, 2),  Skill(10208, 2),  Skill(10308, 2),   Skill(10408, 2),  Skill(10508, 2),
                Skill(10608, 2)};
    }
    void BindSkills(const std::vector<RowBytes>& rows) {
        skillRows = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, skillRows.data(), skillRows.size(), "mskill.dat"));
    }
    // Roster character i of a class at a level, with points.
    static stcCharaRecord& Chara(int32_t i, uint16_t classId, int16_t level = 10, uint32_t points = 1000) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.inUse = 1;
        r.classId = classId;
        r.classRow = static_cast<uint16_t>(classId == kSfClass ? 0 : classId == kSfKindOneClass ? 1 : 2);
        r.level = level;
        r.hp = r.stat[0] = 100;
        r.points = points;
        r.equippedPassiveSlots = 6;
        r.classMagicSlots = 8;
        std::snprintf(r.name, sizeof r.name, "Learner %d", i);
        if (g_GameWork.rosterCount <= i) g_GameWork.rosterCount = static_cast<int16_t>(i + 1);
        return r;
    }
    static void GiveSpell(stcCharaRecord& r, uint16_t listId, int8_t level) {
        const int32_t at = r.magicCount;
        r.magicId[at] = listId;
        r.magicSkillLevel[at] = level;
        r.magicLevel[at] = level;
        r.magicExp[at] = 1;  // a learned spell has its use experience
        r.magicCount = static_cast<int8_t>(at + 1);
    }
    // The list ids of a category's entries of list place `chara`.
    static std::vector<int32_t> EntryIds(int32_t category, int32_t chara) {
        std::vector<int32_t> ids;
        const stcSkillFacility& f = g_SkillFacility;
        for (int32_t i = 0; i < f.mEntryCount[category][chara]; ++i) ids.push_back(gSkillRowListId(f.mEntries[category][chara][i]));
        return ids;
    }
    std::vector<uint8_t> skillRows, magicRows, classRows;
    std::vector<stcCharaRecord> saved;
    int16_t savedRosterCount = 0;
};

using IdList = std::vector<int32_t>;

// The class offers what the character's level reaches and it does not know
// (a class id without a row offers nothing), then the general rows before
// 10101 under their class rule and prerequisite; the price -1 row never.
TEST_F(SkillTables, ThePassiveOfferFollowsTheClassTheLevelAndThePrerequisites) {
    stcCharaRecord& low = Chara(0, kSfClass, 3);
    Chara(1, kSfKindOneClass);
    gBuildPassiveLearnList(&g_SkillFacility);
    ASSERT_EQ(g_SkillFacility.mCharaCount[kSkillLearnPassive], 2);
    EXPECT_EQ(EntryIds(kSkillLearnPassive, 0), (IdList{300, 301}))
        << "the class's 300 (301 needs level 5; 9999 has no row), then the general rows: 301; 303 is never offered";
    EXPECT_EQ(EntryIds(kSkillLearnPassive, 1), (IdList{300, 301, 304})) << "rule 3: kind-1 classes only";
    gAddSkillId(0, 1, &low, 300);
    gBuildPassiveLearnList(&g_SkillFacility);
    EXPECT_EQ(EntryIds(kSkillLearnPassive, 0), (IdList{301, 302})) << "known 300 opens 302";
}

// The spell offer: the class's spells by level, then the general offer
// from 10101; a table without 10101 has no general spell offer.
TEST_F(SkillTables, TheSpellOfferStartsAt10101AndIsEmptyWithoutIt) {
    Chara(0, kSfClass, 3);
    gBuildMagicLearnList(&g_SkillFacility);
    IdList ids = EntryIds(kSkillLearnMagic, 0);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], 10201) << "the class's spell first; 10202 needs level 10";
    EXPECT_EQ(ids[1], 10101);
    std::vector<RowBytes> rows = DefaultSkills();
    rows.erase(rows.begin() + 5);  // 10101
    BindSkills(rows);
    gBuildMagicLearnList(&g_SkillFacility);
    EXPECT_EQ(EntryIds(kSkillLearnMagic, 0), (IdList{10201})) << "only the class's own spell";
    gBuildPassiveLearnList(&g_SkillFacility);
    EXPECT_EQ(EntryIds(kSkillLearnPassive, 0), (IdList{300, 301})) << "no spell row is offered as a passive";
}

// Room 101 offers one of two fixed sets of six spells, to the floor
// character only and never to a kind-1 class.
TEST_F(SkillTables, Room101OffersOneOfTwoFixedSetsToTheFloorCharacter) {
    g_CurrentRoomId = 101;
    Chara(0, kSfClass);
    Chara(1, kSfClass);
    Chara(2, kSfKindOneClass);
    const struct {
        uint8_t alternate;
        int32_t floorChara;
        IdList ids;
        int32_t listed;
    } cases[] = {
        {0, 1, {10107, 10207, 10307, 10407, 10507, 10607}, 1},
        {1, 1, {10108, 10208, 10308, 10408, 10508, 10608}, 1},
        {0, 2, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.floorChara * 10 + c.alternate);
        g_SkillFacility.mAlternateOffer = c.alternate;
        g_ExploredCharacter = static_cast<uint8_t>(c.floorChara);
        gBuildMagicLearnList(&g_SkillFacility);
        ASSERT_EQ(g_SkillFacility.mCharaCount[kSkillLearnMagic], c.listed);
        if (c.listed == 0) continue;
        EXPECT_EQ(g_SkillFacility.mCharas[kSkillLearnMagic][0], c.floorChara);
        EXPECT_EQ(EntryIds(kSkillLearnMagic, 0), c.ids);
    }
    g_ExploredCharacter = 0;
}

// Raising stops at 9, and at 3 for the capped ids; lowering needs a level.
TEST_F(SkillTables, TheLevelListsKeepTheLimits) {
    const struct {
        uint16_t id;
        int8_t level;
        bool raise, lower;
    } cases[] = {{10201, 0, true, false}, {10201, 8, true, true}, {10201, 9, false, true},
                 {10905, 2, true, true},  {10905, 3, false, true}, {10101, 5, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id * 100 + c.level);
        stcCharaRecord& r = Chara(0, kSfClass);
        GiveSpell(r, c.id, c.level);
        gBuildLevelLists(&g_SkillFacility);
        EXPECT_EQ(g_SkillFacility.mCharaCount[kSkillRaiseLevel], c.raise ? 1 : 0);
        EXPECT_EQ(g_SkillFacility.mCharaCount[kSkillLowerLevel], c.lower ? 1 : 0);
    }
}

// The price of a level step: the next level's magic price, -1 from level
// 9, and lowering is free; the change runs as an 8-bit level.
TEST_F(SkillTables, LevelStepsCostTheNextLevelsPriceAndLoweringIsFree) {
    stcCharaRecord& r = Chara(0, kSfClass);
    GiveSpell(r, 10201, 2);
    const int32_t row = gFindSkillRowIndex(10201);
    EXPECT_EQ(gSkillFacilityLevelCost(&r, row, 1), 30);
    EXPECT_EQ(gSkillFacilityLevelCost(&r, row, -1), 0);
    gSkillFacilityChangeLevel(&r, row, 255);
    EXPECT_EQ(gSkillFacilityMagicLevel(&r, 10201), 1);
    r.magicSkillLevel[0] = 9;
    EXPECT_EQ(gSkillFacilityLevelCost(&r, row, 1), -1);
    gSkillFacilityChangeLevel(&r, row, 1);
    EXPECT_EQ(gSkillFacilityMagicLevel(&r, 10201), 10) << "the change itself does not check; the screen does";
}

// A damaged save's spell level below 0 has no next level to buy: no price,
// and nothing is read before the magic row's prices.
TEST_F(SkillTables, ALevelBelowZeroHasNoRaisePrice) {
    for (const int8_t level : {int8_t{-1}, int8_t{-2}, int8_t{-128}}) {
        SCOPED_TRACE(level);
        stcCharaRecord& r = Chara(0, kSfClass);
        GiveSpell(r, 10201, level);
        const int32_t row = gFindSkillRowIndex(10201);
        EXPECT_EQ(gSkillFacilityLevelCost(&r, row, 1), -1);
        EXPECT_EQ(gSkillFacilityLevelCost(&r, row, -1), 0);
    }
}

// Group offers cost ten times the row's price less the floor's percentage,
// which is held to 0..100: never a negative price.
TEST_F(SkillTables, GroupPricesFollowTheFloorsModifier) {
    const int32_t row = gFindSkillRowIndex(10101);  // price 500
    const struct {
        int32_t modifier;
        int64_t price;
    } cases[] = {{0, 5000}, {20, 4000}, {90, 500}, {150, 0}, {100, 0}, {-20, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifier);
        gSetRandomFloorPriceModifier(c.modifier);
        EXPECT_EQ(gSkillFacilityPrice(kSkillGroupMagic, row), c.price);
        EXPECT_EQ(gSkillFacilityPrice(kSkillGroupPassive, row), c.price);
        EXPECT_EQ(gSkillFacilityPrice(kSkillLearnMagic, row), 500) << "only the group offers";
    }
}

// The group offers: what the other members of a committee group in the
// character's pair list know and it does not, spells in category 4 and
// passives in category 5, never a row priced -1; a kind-1 class is not
// offered spells whose hundreds are 101-106 or whose tens are 1095; a
// character outside every group, or whose groups teach nothing, is not
// listed; a member not in use teaches nothing.
TEST_F(SkillTables, GroupOffersComeFromTheOtherMembersOfTheCharactersGroups) {
    std::vector<RowBytes> rows = DefaultSkills();
    rows.push_back(Skill(10955, 30));
    BindSkills(rows);
    // Group 7: roster characters 0-4.
    const stcBaseLayout keptLayout = g_GameWork.baseLayout;
    fixtures::UseOneRoomLayout(7, 5, kNoLayoutMember);
    const auto joinGroup = [](stcCharaRecord& r) {
        r.pairKey[0] = 7;
        r.pairCount = 1;
    };
    stcCharaRecord& learner = Chara(0, kSfClass);
    joinGroup(learner);
    GiveSpell(learner, 10201, 1);  // known: not offered to it
    stcCharaRecord& teacher = Chara(1, kSfOtherClass);
    for (uint16_t id : {10201, 10101, 10905, 10955}) GiveSpell(teacher, id, 1);
    gAddSkillId(0, 0, &teacher, 301);
    gAddSkillId(0, 0, &teacher, 303);  // priced -1
    stcCharaRecord& kindOne = Chara(2, kSfKindOneClass);
    joinGroup(kindOne);
    Chara(3, kSfClass);  // a member without the group in its pair list, knowing nothing
    stcCharaRecord& gone = Chara(4, kSfClass);
    GiveSpell(gone, 10202, 1);
    gAddSkillId(0, 0, &gone, 300);
    gone.inUse = 0;
    gBuildGroupMagicList(&g_SkillFacility);
    gBuildGroupPassiveList(&g_SkillFacility);
    ASSERT_EQ(g_SkillFacility.mCharaCount[kSkillGroupMagic], 2);
    EXPECT_EQ(g_SkillFacility.mCharas[kSkillGroupMagic][0], 0);
    EXPECT_EQ(g_SkillFacility.mCharas[kSkillGroupMagic][1], 2);
    EXPECT_EQ(EntryIds(kSkillGroupMagic, 0), (IdList{10101, 10905, 10955})) << "in the table's row order";
    EXPECT_EQ(EntryIds(kSkillGroupMagic, 1), (IdList{10905}))
        << "the kind-1 class: 10101 and 10201 (hundreds 101 and 102) and 10955 (tens 1095) left out";
    ASSERT_EQ(g_SkillFacility.mCharaCount[kSkillGroupPassive], 2);
    EXPECT_EQ(EntryIds(kSkillGroupPassive, 0), (IdList{301})) << "303 is priced -1; the absent member's 300 is not taught";
    EXPECT_EQ(EntryIds(kSkillGroupPassive, 1), (IdList{301}));
    // The learner learns 301: only the kind-1 member is left to be offered it.
    gAddSkillId(0, 0, &learner, 301);
    gBuildGroupPassiveList(&g_SkillFacility);
    ASSERT_EQ(g_SkillFacility.mCharaCount[kSkillGroupPassive], 1);
    EXPECT_EQ(g_SkillFacility.mCharas[kSkillGroupPassive][0], 2);
    g_GameWork.baseLayout = keptLayout;
}

// Selling back refunds half the price, rounded down, with the points held
// to 9,999,999; the skill leaves the equipped slots first.
TEST_F(SkillTables, SellingBackRefundsHalfThePrice) {
    BindSkills({Skill(300, 1), Skill(301, 301), Skill(302, 2000)});
    const struct {
        uint16_t id;
        uint32_t points;
        uint32_t after;
    } cases[] = {{300, 10, 10}, {301, 10, 160}, {302, 9999500, 9999999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        stcCharaRecord& r = Chara(0, kSfClass, 10, c.points);
        gAddSkillId(0, 0, &r, c.id);
        gAddSkillId(0, 1, &r, c.id + 10);
        gSkillFacilitySell(&r, gFindSkillRowIndex(c.id));
        EXPECT_EQ(r.points, c.after);
        EXPECT_LT(gFindSkillId(0, 0, &r, c.id), 0);
    }
    EXPECT_EQ(gSkillFacilityRefund(gFindSkillRowIndex(300)), 0);
    EXPECT_EQ(gSkillFacilityRefund(gFindSkillRowIndex(301)), 150);
}

// An entry list stops at 512 entries and skips a row it holds; the lists
// take all 64 characters.
TEST_F(SkillTables, ListsStopAt512EntriesAndTake64Characters) {
    for (int32_t row = 0; row < 600; ++row) gAddFacilityEntry(&g_SkillFacility, kSkillLearnPassive, 3, row % 550);
    EXPECT_EQ(g_SkillFacility.mEntryCount[kSkillLearnPassive][3], 512);
    EXPECT_EQ(g_SkillFacility.mEntries[kSkillLearnPassive][3][511], 511);
    gAddFacilityEntry(&g_SkillFacility, kSkillLearnPassive, 64, 1);
    gAddFacilityEntry(&g_SkillFacility, 8, 0, 1);
    for (int32_t i = 0; i < 64; ++i) Chara(i, kSfClass);
    gBuildPassiveLearnList(&g_SkillFacility);
    EXPECT_EQ(g_SkillFacility.mCharaCount[kSkillLearnPassive], 64);
    EXPECT_EQ(g_SkillFacility.mCharas[kSkillLearnPassive][63], 63);
}

// The entry by room: the menu, the limit of one learning in the special
// rooms, the group lists only under flag 3432.
TEST_F(SkillTables, TheMenuAndTheLimitByRoom) {
    const struct {
        uint8_t room;
        std::vector<int32_t> menu;
        uint8_t limit;
    } cases[] = {{0, {0, 1, 2, 3, 4, 7}, 0}, {86, {5, 7}, 1}, {97, {6, 7}, 1}, {101, {0, 7}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        g_SkillFacility = stcSkillFacility{};
        g_CurrentRoomId = c.room;
        gSkillFacilityEnter(&g_SkillFacility);
        EXPECT_EQ(std::vector<int32_t>(g_SkillFacility.mMenu, g_SkillFacility.mMenu + g_SkillFacility.mMenuCount), c.menu);
        EXPECT_EQ(g_SkillFacility.mLimit, c.limit);
        EXPECT_EQ(g_SkillFacility.mState, 1);
    }
}

// ---------------------------------------------------------------- the task

class SkillFacilityScreen : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        FacilityTaskTest::SetUp();
        tables.SetUpTables();
        RegisterTask(TASK_SKILL_FACILITY, gSkillFacilityTask);
        RegisterTask(TASK_BASE_FIELD, [](int32_t first) {
            if (first == 0 && startFacility) gStartScript(20, nullptr);
        });
        startFacility = true;
        LoadScripts({{20, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(120)}).End().Bytes()},
                     {10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
    }
    void TearDown() override {
        gResetEffectPopups();
        tables.TearDownTables();
        FacilityTaskTest::TearDown();
    }
    static void Press(int32_t button) { Frame({{button, 2}}); }
    static void Open() {
        ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
        Frame();
        ASSERT_EQ(gGetCurrentTaskId(), TASK_SKILL_FACILITY) << "screen 120 is the spell and skill facility";
        Frame();
        ASSERT_EQ(g_SkillFacility.mState, 1);
    }
    struct Tables : SkillTables {
        void TestBody() override {}
        void SetUpTables() { SetUp(); }
        void TearDownTables() { TearDown(); }
    } tables;
    static inline bool startFacility = true;
};

// Learning a spell: the menu's first entry, the character, the entry and
// yes: the points paid and the spell known; then a level raised.
TEST_F(SkillFacilityScreen, ALearningAndALevelStepByInput) {
    stcCharaRecord& r = SkillTables::Chara(0, kSfClass, 3, 600);
    SkillTables::GiveSpell(r, 10201, 1);
    gAddSkillId(1, 0, &r, 10201);
    Open();
    Press(8);
    ASSERT_EQ(g_SkillFacility.mState, 2) << "entry 0: learn spells";
    EXPECT_EQ(g_SkillFacility.mCategory, kSkillLearnMagic);
    Press(8);
    ASSERT_EQ(g_SkillFacility.mState, 4);
    EXPECT_EQ(gSkillRowListId(g_SkillFacility.mEntries[kSkillLearnMagic][0][0]), 10101);
    Press(8);
    ASSERT_EQ(g_SkillFacility.mState, 5);
    Press(8);
    EXPECT_EQ(r.points, 100u) << "500 paid";
    EXPECT_TRUE(gCharaKnowsListId(&r, 10101));
    Press(7);
    EXPECT_EQ(g_SkillFacility.mState, 2);
    Press(7);
    Frame();
    ASSERT_EQ(g_SkillFacility.mState, 1) << "the menu again";
    EXPECT_EQ(g_SkillFacility.mCursor, 0);
    Press(1);
    EXPECT_EQ(g_SkillFacility.mCursor, 1);
    Press(8);
    ASSERT_EQ(g_SkillFacility.mCategory, kSkillRaiseLevel);
    Press(8);
    Press(8);
    Press(8);
    EXPECT_EQ(gSkillFacilityMagicLevel(&r, 10201), 2);
    EXPECT_EQ(r.points, 80u) << "level 2 costs 20";
    Press(7);
    Press(7);
    Frame();
    startFacility = false;
    Press(7);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD) << "cancel on the menu leaves through script 10";
}

// What the detail window's fakes saw: the character screen's frames (the
// answer it gives is forced), the information windows and level details
// drawn.
struct DetailSeen {
    int32_t screenFrames = 0;
    int32_t answer = 0;
    bool dropSpellsOnClose = false;
    std::vector<std::vector<int32_t>> infoWindows, levelDetails;
};
DetailSeen g_Detail;

// Over the raise list, button 6 opens the character's spell screen as the
// detail window: the list stands aside while the screen runs, and when it
// closes the list comes back; the spell under the cursor shows its
// information window at (647, 117) on the list, and the level question its
// level change. A character whom the screen left without a spell to raise
// goes back to the menu.
TEST_F(SkillFacilityScreen, TheDetailWindowRunsTheCharactersSpellScreenOverTheList) {
    stcCharaRecord& r = SkillTables::Chara(0, kSfClass, 3, 600);
    SkillTables::GiveSpell(r, 10201, 1);
    gAddSkillId(1, 0, &r, 10201);
    const stcFacilityWidgetHooks kept = gFacilityWidgetHooks();
    stcFacilityWidgetHooks hooks = kept;
    g_Detail = DetailSeen{};
    hooks.mSpellScreen = [](stcCharaRecord* record) {
        ++g_Detail.screenFrames;
        if (g_Detail.answer != 0 && g_Detail.dropSpellsOnClose) record->magicCount = 0;
        return g_Detail.answer;
    };
    hooks.mDrawMagicInfoWindow = [](int32_t x, int32_t y, const stcCharaRecord*, const stcMagicDatRow*,
                                    int32_t level) { g_Detail.infoWindows.push_back({x, y, level}); };
    hooks.mDrawLevelChangeDetail = [](const stcCharaRecord*, int32_t id, int32_t level, int32_t raise) {
        g_Detail.levelDetails.push_back({id, level, raise});
    };
    gSetFacilityWidgetHooks(&hooks);
    Open();
    Press(1);
    Press(8);
    Press(8);
    ASSERT_EQ(g_SkillFacility.mState, 4);
    ASSERT_EQ(g_SkillFacility.mCategory, kSkillRaiseLevel);
    Frame();
    ASSERT_FALSE(g_Detail.infoWindows.empty());
    EXPECT_EQ(g_Detail.infoWindows.back(), (std::vector<int32_t>{647, 117, 1})) << "10201 at its level 1";
    Press(6);
    EXPECT_EQ(g_SkillFacility.mDetailOpen, 1);
    g_Detail.infoWindows.clear();
    Frame();
    Frame();
    EXPECT_EQ(g_Detail.screenFrames, 2);
    EXPECT_TRUE(g_Detail.infoWindows.empty()) << "the list stands aside";
    g_Detail.answer = 1;
    Frame();
    EXPECT_EQ(g_SkillFacility.mDetailOpen, 0);
    EXPECT_EQ(g_SkillFacility.mState, 4);
    g_Detail.answer = 0;
    Press(8);
    ASSERT_EQ(g_SkillFacility.mState, 5);
    Frame();
    ASSERT_FALSE(g_Detail.levelDetails.empty());
    EXPECT_EQ(g_Detail.levelDetails.back(), (std::vector<int32_t>{10201, 1, 1})) << "the step from level 1 up";
    Press(7);
    ASSERT_EQ(g_SkillFacility.mState, 4);
    // The screen closes with no spell left on the character.
    Press(6);
    g_Detail.answer = 1;
    g_Detail.dropSpellsOnClose = true;
    Frame();
    EXPECT_EQ(g_SkillFacility.mState, 6) << "no entry left: back to the menu";
    Frame();
    EXPECT_EQ(g_SkillFacility.mState, 1);
    gSetFacilityWidgetHooks(&kept);
}

}  // namespace skill_facility_test
