// ProgressRules scaling, the extra chapters and content availability over game
// flag states and table rows the test binds.
#include "game/rt560e/rules/gamefuncs/progress_scaling.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/squad.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::ContentClassRow;
using fixtures::ContentItemRow;
using fixtures::DungeonMapRow;
using fixtures::MakePlainMember;
using game_test::BoundTable;

// The rules under test read flags, map state and item lists from globals, so the fixture cleans
// these on both sides of each test.
class ProgressRules : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Does not touch the listed-item list, the content marks, the squad or the roster records
    // themselves; tests that change the list, the squad or the roster gear put those back on their
    // own.
    static void Clean() {
        gClearGameFlags();
        g_GameWork.currentMap.mapId = 0;
        g_GameWork.g_MapType = 0;
        for (stcMapRecord& record : g_GameWork.mapRecords) record = stcMapRecord{};
        g_GameWork.rosterCount = 0;
        g_GameWork.charas2Count = 0;
        g_GameWork.guestCount = 0;
        for (stcItemWork& item : g_GameWork.bag) item.itemId = 0;
        for (stcItemWork& item : g_GameWork.warehouse) item.itemId = 0;
        g_ExtraModeBonuses = {};
        g_GameWork.g_ExtraModeMultiplier = 0;
    }
    // Clears all flags first, so the listed ones are the only ones set, whatever came before in
    // the same test.
    static void Only(std::initializer_list<int32_t> flags) {
        gClearGameFlags();
        for (int32_t flag : flags) gSetGameFlag(flag);
    }
};

TEST_F(ProgressRules, LevelScaling) {
    // Flag 2670 turns scaling on, and the chapter flag picks the percentage: 4 without one, 9 for
    // 199, 16 for 299, 37 for 499, 90 for 999. The highest chapter wins when several are set.
    // Results are cut down and then raised to at least 1: 9,999 gives 8,999, and 20 at 4 percent
    // gives 0.8 and so 1. With 1099 or 2111 set, or 2670 missing, the value passes through
    // unchanged, even a negative one.
    const struct {
        std::vector<int32_t> flags;
        int32_t value;
        int32_t expected;
    } cases[] = {
        {{2670, 199}, 100, 9},  {{2670, 199}, 50, 4},      {{2670}, 100, 4},        {{2670}, 20, 1},
        {{2670, 999}, 10, 9},   {{2670, 999}, 9999, 8999}, {{2670, 999, 199}, 10, 9}, {{2670, 599}, 0, 1},
        {{2670, 599}, -5, 1},   {{2670, 1099}, 100, 100},  {{2670, 2111}, -5, -5},   {{999}, 0, 0},
        {{2670, 499}, 100, 37}, {{2670, 299}, 100, 16},
    };
    for (const auto& c : cases) {
        // The flags come from a vector, which Only cannot take, so the list is cleared here and
        // filled one flag at a time.
        Only({});
        for (int32_t flag : c.flags) gSetGameFlag(flag);
        EXPECT_EQ(gScaleLevelByProgress(c.value), c.expected) << c.value;
        EXPECT_EQ(gScaleLevelByProgress2(c.value), c.expected);
        EXPECT_EQ(gScaleLevelByProgress3(c.value), c.expected);
    }
}

// Tenths are a coarser scale than the percentage: with 499 set, 100 becomes 40 here but 37 by
// percent. Unlike the level rule, 0 stays 0. gGetProgressPercent ignores its argument while
// scaling applies and hands it back, here 77, when it does not.
TEST_F(ProgressRules, TenthsPercentAndCodes) {
    Only({2670});
    EXPECT_EQ(gScaleByProgressTenths(50), 1);  // no chapter flag
    EXPECT_EQ(gScaleByProgressTenths(0), 0);
    EXPECT_EQ(gGetProgressPercent(77), 4);
    Only({2670, 499});
    EXPECT_EQ(gScaleByProgressTenths(100), 40);
    EXPECT_EQ(gGetProgressPercent(77), 37);
    Only({2670, 599});
    // The three results fit half of what lies above 850 or 800, and at least 1: 875 gives 850 +
    // 12, 840 gives 800 + 20, and 800 gives 800 + 1.
    EXPECT_EQ(gAdjustLevelCodeByProgress(875), 862);
    EXPECT_EQ(gAdjustLevelCodeByProgress(840), 820);
    EXPECT_EQ(gAdjustLevelCodeByProgress(800), 801);
    Only({2670, 599, 1099});
    EXPECT_EQ(gAdjustLevelCodeByProgress(875), 875);
    EXPECT_EQ(gGetProgressPercent(77), 77);
    EXPECT_EQ(gScaleByProgressTenths(-3), -3);
}

// The same flags give 9 on map 3003 and leave 10 alone on 3101, so the current map decides whether
// scaling happens at all.
TEST_F(ProgressRules, OnlyClassUnlockMapsScaleThere) {
    Only({2670, 999});
    g_GameWork.currentMap.mapId = 3003;
    EXPECT_EQ(gScaleLevelByProgressOnUnlockMap(10), 9);
    EXPECT_EQ(gScaleByProgressTenthsOnUnlockMap(10), 9);
    g_GameWork.currentMap.mapId = 3101;
    EXPECT_EQ(gScaleLevelByProgressOnUnlockMap(10), 10);
    EXPECT_EQ(gScaleByProgressTenthsOnUnlockMap(10), 10);
    EXPECT_TRUE(gIsClassUnlockMap(9401));
}

// Chapter index, stage and open maps all derive from flags. A map's area is its id without the
// last two digits, so 7005 is in area 70 and 9101 in area 91.
TEST_F(ProgressRules, ExtraChapters) {
    Only({1300, 1319, 1359});
    EXPECT_EQ(gGetExtraChapterIndex(), 2);
    Only({1400, 1419, 1439});
    EXPECT_EQ(gGetExtraChapterIndex(), 8);
    Only({1380});
    EXPECT_EQ(gGetExtraChapterIndex(), 1);
    Only({});
    EXPECT_EQ(gGetExtraChapterIndex(), 0);
    EXPECT_EQ(gIsExtraModeActive(), 0);
    Only({1300, 1319});
    EXPECT_EQ(gGetExtraChapterStage(), 1);  // stage 2 waits for flag 8653
    EXPECT_FALSE(gIsExtraMapOpen(7005));
    EXPECT_TRUE(gIsExtraMapOpen(7004));
    EXPECT_FALSE(gIsExtraMapOpen(3003));  // outside area 70 while 1300 is set
    // Moving to stage 2 opens 7005 and closes 7004 at the same time: a stage opens its own map and
    // does not keep the earlier one.
    gSetGameFlag(8653);
    EXPECT_EQ(gGetExtraChapterStage(), 2);
    EXPECT_TRUE(gIsExtraMapOpen(7005));
    EXPECT_FALSE(gIsExtraMapOpen(7004));
    EXPECT_EQ(gIsExtraModeActive(), 1);
    Only({});
    EXPECT_FALSE(gIsExtraMapOpen(7001));  // area 70 needs flag 1300
    EXPECT_TRUE(gIsExtraMapOpen(3003));
    EXPECT_FALSE(gIsExtraMapOpen(9101));  // areas 91-94 need squad mode
    Only({8611});
    EXPECT_TRUE(gIsExtraMapOpen(9405));  // stage 0: any map of the areas
    EXPECT_TRUE(gIsExtraModeOrUnlockMap());
    Only({});
    // Flag 8611 is gone here, so the result comes only from 3003 being a class unlock map.
    g_GameWork.currentMap.mapId = 3003;
    EXPECT_TRUE(gIsExtraModeOrUnlockMap());
    EXPECT_EQ(gIsNonNegative(0), 1);
    EXPECT_EQ(gIsNonNegative(-1), 0);
    EXPECT_TRUE(gIsMapAllowed(1));
    EXPECT_TRUE(gIsContentMapUnfinished(4001));  // no id is registered yet
    EXPECT_TRUE(gIsContentMapUnfinished(3003));
}

// An area-40 map of the content-map table is finished once the game work's
// id list (the listed-item list's special treasures, kind 3) holds every id
// of its row; empty id slots need nothing, another kind or an entry past the
// list's count registers nothing, and maps outside area 40 never finish.
TEST_F(ProgressRules, AContentMapFinishesWhenTheIdListHoldsItsRow) {
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> listed;  // kind, id
        int32_t mapId;
        bool unfinished;
        const char* why;
    };
    // The six ids that map 4001 asks for. The lists below derive from it: fiveOf4001 drops the
    // last id, 639, and otherKind puts 639 back under kind 0, which must not count.
    const std::vector<std::pair<uint32_t, uint32_t>> row4001 = {{3, 122}, {3, 239}, {3, 329},
                                                                {3, 438}, {3, 538}, {3, 639}};
    std::vector<std::pair<uint32_t, uint32_t>> fiveOf4001 = row4001;
    fiveOf4001.pop_back();
    std::vector<std::pair<uint32_t, uint32_t>> otherKind = fiveOf4001;
    otherKind.push_back({0, 639});
    const Case cases[] = {
        {{}, 4001, true, "nothing listed"},
        {fiveOf4001, 4001, true, "one id of six missing"},
        {otherKind, 4001, true, "the sixth listed as another kind"},
        {row4001, 4001, false, "all six listed"},
        {{{3, 126}, {3, 241}}, 4005, false, "a row of two ids and four empty slots"},
        {{{3, 126}}, 4005, true, "one of two"},
        {row4001, 4002, true, "another row's ids"},
        {{{3, 126}, {3, 241}}, 4009, true, "an area-40 map without a row"},
        {row4001, 3003, true, "outside area 40"},
    };
    // The list belongs to the game work and outlives a case, so it is emptied before each fill.
    for (const Case& c : cases) {
        gClearListedItems(&g_GameWork.listedItemList);
        for (const auto& [kind, id] : c.listed)
            ASSERT_TRUE(gPushListedEntry(&g_GameWork.listedItemList, 101, kind, id, 0, 0));
        EXPECT_EQ(gIsContentMapUnfinished(c.mapId), c.unfinished) << c.why;
    }
    // Entries past the count are not active: the list's last entry given
    // back leaves the row one id short.
    gClearListedItems(&g_GameWork.listedItemList);
    for (const auto& [kind, id] : row4001) gPushListedEntry(&g_GameWork.listedItemList, 101, kind, id, 0, 0);
    // The sixth entry is still stored; only the count now leaves it out.
    g_GameWork.listedItemList.listedItemCount = 5;
    EXPECT_TRUE(gIsContentMapUnfinished(4001));
    gClearListedItems(&g_GameWork.listedItemList);
}

// gUpdateExtraModeValues turns flags, map records and dungeon rows into a multiplier and bonuses;
// gApplyExtraModeLevel later reads only those stored values, so the update must come first.
TEST_F(ProgressRules, ExtraModeValuesAndLevels) {
    BoundTable<clsDataBase<stcDungeonDat>> dungeons(
        &g_DungeonDat, MakePlainMember({DungeonMapRow(1203, 1), DungeonMapRow(1205, 2), DungeonMapRow(1601, 3)}));
    g_GameWork.mapRecords[0].mapId = 1203;
    g_GameWork.mapRecords[0].value48 = 1;
    g_GameWork.mapRecords[1].mapId = 1205;
    g_GameWork.mapRecords[1].value48 = 2;
    g_GameWork.mapRecords[2].mapId = 1601;  // never cleared
    Only({1300, 1380, 1151, 1155});
    gUpdateExtraModeValues();
    EXPECT_EQ(g_GameWork.g_ExtraModeMultiplier, 6);
    EXPECT_EQ(g_ExtraModeBonuses.mChapter, 200);
    EXPECT_EQ(g_ExtraModeBonuses.mPostChapter, 200);
    EXPECT_EQ(g_ExtraModeBonuses.mFlag1380, 200);
    g_GameWork.g_MapType = 1;
    g_GameWork.currentMap.mapId = 7001;
    // Flag 1380: scaling is off (no 2670), so 10 + 200; then area 70: 6 x 210 + 200.
    EXPECT_EQ(gApplyExtraModeLevel(0, 10), 6 * 210 + 200);
    // Without the flag 1380 step the level stays 10 before the multiplier: 60 + 200 = 260, against
    // 1,460 above.
    EXPECT_EQ(gApplyExtraModeLevelById(370, 10), 6 * 10 + 200);  // step 1 left out
    g_GameWork.g_MapType = 0;
    // Only the flag 1380 step is left, 10 + 200; the multiplier and the area 70 bonus need map
    // type 1.
    EXPECT_EQ(gApplyExtraModeLevel(0, 10), 210);  // not a map of type 1
    // Drops both the flag and its stored bonus at once, with no new call of
    // gUpdateExtraModeValues.
    gEndFlag1380Mode();
    EXPECT_EQ(gCheckGameFlag(1380), 0);
    EXPECT_EQ(g_ExtraModeBonuses.mFlag1380, 0);
}

TEST_F(ProgressRules, SquadModeLevels) {
    // Squad mode on whether or not an earlier test built the squad (its first
    // build is what sets flag 8611).
    Only({8611});
    // The squad is a shared object that lasts beyond this test, which is why its category is set
    // back to 0 at the end.
    stcSquad* squad = gGetSquad();
    squad->mCategory = 2;
    gUpdateExtraModeValues();
    EXPECT_EQ(g_GameWork.g_ExtraModeMultiplier, 15);
    EXPECT_EQ(g_ExtraModeBonuses.mSquadStep, 5);
    g_GameWork.currentMap.mapId = 9203;  // stage 8
    EXPECT_EQ(gGetSquadBonus(squad), 8);
    // (15 x 100 - 8 x (5 x 100 / 20)) x 40 / 100
    EXPECT_EQ(gApplyExtraModeLevel(0, 40), (1500 - 8 * 25) * 40 / 100);
    // Map 3003 lies outside the squad areas, so the level comes back unchanged although squad mode
    // is still on.
    g_GameWork.currentMap.mapId = 3003;
    EXPECT_EQ(gApplyExtraModeLevel(0, 40), 40);
    squad->mCategory = 0;
}

// No table is bound: the answers come from lists inside the rules. The content states have three
// values: 1 for available, -1 for withheld and 0 for an id that is not listed.
TEST_F(ProgressRules, FeatureAvailability) {
    const struct {
        int32_t kind, index;
        bool available;
    } cases[] = {
        {4, 0, true}, {4, 3, true}, {4, 1, false}, {4, 2, false}, {4, 4, false}, {5, 7, true},
        {5, 8, false}, {5, 0, false}, {5, 10, true}, {3, 1, true}, {1, -1, false}, {7, 3, true},
    };
    for (const auto& c : cases) EXPECT_EQ(gIsFeatureAvailable(c.kind, c.index), c.available) << c.kind << "," << c.index;
    EXPECT_EQ(gGetMusicContentState(150), -1);  // (4, 1) and (4, 2) are both withheld
    EXPECT_EQ(gGetMusicContentState(153), 1);
    EXPECT_EQ(gGetMusicContentState(185), 0);  // not listed
    EXPECT_EQ(gGetEntryContentState(20431), 1);
    EXPECT_EQ(gGetEntryContentState(1), 0);
    // A total over the built-in lists; adding or withholding an entry there changes this number.
    EXPECT_EQ(gCountAvailableContent(), 51);
    EXPECT_TRUE(gIsContentMapMember(12345));
}

TEST_F(ProgressRules, ContentMarksFollowTheContentNumbers) {
    BoundTable<clsDataBase<stcCharacterDat>> classes(
        &g_CharacterDat, MakePlainMember({ContentClassRow(260, 100), ContentClassRow(270, 201), ContentClassRow(160, 180)}));
    BoundTable<clsItemDat> items(
        &g_ItemDat, MakePlainMember({ContentItemRow(922, 250), ContentItemRow(5101, 100), ContentItemRow(77, 0)}));
    // Reads the bound class and item rows, so it has to run after both tables are bound.
    gUpdateContentMarks();
    // A mark of 1 means not offered. A content number earns it only when above 200, so 201 is
    // marked while 180 and exactly 200 are not. Entries withheld by the rules are marked too:
    // mKind4[1] and mKind4[3] agree with the kind 4 answers in the test above.
    EXPECT_EQ(g_ContentMarks.mClassGroups[0], 0);  // 100: offered
    EXPECT_EQ(g_ContentMarks.mClassGroups[1], 1);  // 201 above the level 200
    EXPECT_EQ(g_ContentMarks.mClassGroups[2], 0);  // 180: not above 200
    EXPECT_EQ(g_ContentMarks.mItems[7], 1);        // item 922's number 250
    EXPECT_EQ(g_ContentMarks.mItems[8], 1);        // number 9 is withheld
    EXPECT_EQ(g_ContentMarks.mKind4[1], 1);
    EXPECT_EQ(g_ContentMarks.mKind4[3], 0);
    EXPECT_EQ(g_ContentMarks.mMaps[8], 0);  // 200: not above the level
    EXPECT_TRUE(gIsAnyContentAvailable());
    EXPECT_TRUE(gIsContentNumberUsed(201));
    EXPECT_TRUE(gIsContentNumberUsed(250));  // item 922's row is offered
    EXPECT_FALSE(gIsContentNumberUsed(999));
    EXPECT_TRUE(gIsContentNumberUsed(190));  // a content map row
}

TEST_F(ProgressRules, LoadedContentProblems) {
    BoundTable<clsItemDat> items(
        &g_ItemDat, MakePlainMember({ContentItemRow(922, 0), ContentItemRow(5000, 0), ContentItemRow(77, 0)}));
    // Two conditions must hold together: the item has a row in the bound table, and it is not a
    // withheld content item. 5000 fails the second, 78 the first.
    EXPECT_TRUE(gIsItemAvailable(922));
    EXPECT_FALSE(gIsItemAvailable(5000));  // a withheld content item
    EXPECT_FALSE(gIsItemAvailable(78));    // unknown to mitem.dat
    EXPECT_FALSE(gIsItemAvailable(0));
    EXPECT_TRUE(gIsItemAvailable(77));
    EXPECT_EQ(gCountLoadedContentProblems(), 0);
    // Both records are cleared before any gear is placed, because the count covers worn items of
    // every roster character within rosterCount.
    g_GameWork.rosterCount = 2;
    g_GameWork.roster[0].mClear();
    g_GameWork.roster[1].mClear();
    g_GameWork.roster[1].equip[2].itemId = 5000;
    g_GameWork.bag[3].itemId = 5000;
    // Item 78 is not available, yet it adds nothing to the count of 3: an id without a row is not
    // a content problem. The warehouse item 77 is available and adds nothing either.
    g_GameWork.bag[4].itemId = 78;
    g_GameWork.warehouse[10].itemId = 77;
    gSetGameFlag(1294);
    EXPECT_EQ(gCountLoadedContentProblems(), 3);  // roster, bag, flag 1294
    // Clean resets the roster count but not the records, so the item is taken off by hand.
    g_GameWork.roster[1].equip[2].itemId = 0;
    g_GameWork.rosterCount = 0;
}

}  // namespace
