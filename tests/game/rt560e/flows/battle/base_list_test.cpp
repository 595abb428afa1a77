/*
 * Checks the base list: which roster characters it holds, with what status, in what order, and how
 * it bounds the number that may be deployed. A test fills the roster in g_GameWork, calls
 * set_base_chrs to build the list in g_BattleWork, and reads it back as roster indexes. The squad
 * filter, the sort key, game flags and the start marker change the result. These are globals, so
 * the fixture resets its share of them around each test.
 */
#include "game/rt560e/flows/battle/base_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"

namespace {

using fieldtest::FieldScene;

class BaseList : public FieldScene {
protected:
    // The filter and the sort key both act on the list's content or order, so they start from
    // neutral values.
    void SetUp() override {
        FieldScene::SetUp();
        Draw({"00000", "00000", "00000"});
        g_BaseListSquadFilter = kBaseFilterEveryone;
        g_BattleWork.baseListSortKey = 0;
    }
    void TearDown() override {
        // Eight records cover the largest roster a test here builds. The member id lists are
        // zeroed too, or a later squad filter would find this test's ids.
        for (int32_t i = 0; i < 8; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = 0;
        g_BattleWork.baseListCount = 0;
        g_BaseListSquadFilter = kBaseFilterEveryone;
        for (int32_t l = 0; l < kMemberIdListCount; ++l) {
            std::fill_n(gGetMemberIdList(l), kMemberIdListSize, uint16_t{0});
        }
        FieldScene::TearDown();
    }
    // n roster records of class 2010 at the levels given, unique ids 101...
    static void Roster(const std::vector<int16_t>& levels) {
        g_GameWork.rosterCount = static_cast<int16_t>(levels.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.mClear();
            r.inUse = 1;
            // Class ids rise with the roster index (2010, 2020, 2030 and so on), and the character
            // numbers run from 101 in the same order. Squad lists refer to characters by that
            // number.
            r.classId = static_cast<uint16_t>(2010 + 10 * i);
            r.level = levels[i];
            r.hp = r.stat[0] = 100;
            r.charaNumber = static_cast<int32_t>(101 + i);
        }
    }
    static std::vector<int16_t> Listed() {
        return std::vector<int16_t>(g_BattleWork.baseList, g_BattleWork.baseList + g_BattleWork.baseListCount);
    }
};

TEST_F(BaseList, EveryFreeCharacterOffTheMapIsListedInRosterOrder) {
    // Sizes 6, 7 and 8 are tried in turn, and each rebuild must replace the previous list, not add
    // to it.
    for (int32_t n = 6; n <= 8; ++n) {
        SCOPED_TRACE(n);
        Roster(std::vector<int16_t>(n, 5));
        EXPECT_EQ(set_base_chrs(), 1);
        ASSERT_EQ(g_BattleWork.baseListCount, n);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(g_BattleWork.baseList[i], i);
            EXPECT_EQ(g_BattleWork.baseListStatus[i], kBaseMayComeOut);
        }
    }
}

TEST_F(BaseList, WhoIsNeverListed) {
    Roster({1, 2, 3, 4, 5, 6, 7});
    g_GameWork.roster[1].hp = 0;                       // defeated
    Place(5, &g_GameWork.roster[2], 2030, 1, 1);       // on the map
    g_GameWork.roster[3].flag8403 = 1;                 // battle flag
    g_GameWork.roster[4].flag6130 = 1;                 // joined into another
    g_GameWork.roster[5].origin = 1;                   // listed, but not free
    set_base_chrs();
    EXPECT_EQ(Listed(), (std::vector<int16_t>{0, 5, 6}));
    // The status array goes by list position, not roster index: position 1 is roster entry 5.
    EXPECT_EQ(g_BattleWork.baseListStatus[1], kBaseNotFree);
    // This unit was placed with a roster record, so it is made inactive before TearDown clears the
    // roster.
    g_BattleUnits[5].mActive = 0;
}

TEST_F(BaseList, TheSquadFilterListsItsMembersInSquadOrder) {
    Roster({1, 2, 3, 4, 5, 6});
    g_BaseListSquadFilter = 1;
    // Number 105 is roster index 4 and 102 is index 1, so the squad's own order gives {4, 1}, the
    // reverse of roster order.
    gGetMemberIdList(1)[0] = 105;
    gGetMemberIdList(1)[1] = 102;
    set_base_chrs();
    EXPECT_EQ(Listed(), (std::vector<int16_t>{4, 1})) << "key 0 in squad order";
    gSetGameFlag(3400);
    set_base_chrs();
    EXPECT_EQ(g_BattleWork.baseListCount, 6) << "flag 3400 lists everyone";
    gClearGameFlag(3400);
}

// For key 1 the levels 3, 9, 3, 7, 9, 1 give entries 1 and 4 first, then 3, then 0 and 2, then 5;
// the pairs of equal level keep their order. For key 8 the class ids already rise with the index,
// so the roster order is the sorted one.
TEST_F(BaseList, SortKeys) {
    Roster({3, 9, 3, 7, 9, 1});
    const struct {
        const char* name;
        int32_t key;
        std::vector<int16_t> order;
    } cases[] = {
        {"key 1: highest level first, ties in list order", 1, {1, 4, 3, 0, 2, 5}},
        {"key 8: smallest class id first", 8, {0, 1, 2, 3, 4, 5}},
        {"key 9 leaves the roster order", 9, {0, 1, 2, 3, 4, 5}},
        {"key -1 leaves the roster order", -1, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleWork.baseListSortKey = static_cast<uint8_t>(c.key);
        // The list is built anew for each key, so no case starts from the order the previous one
        // left.
        set_base_chrs();
        EXPECT_EQ(gSortBaseList(c.key, 1000000), 1);
        EXPECT_EQ(Listed(), c.order);
    }
}

// The second argument limits the exchanges of one call. Key 1 must reverse these rising levels, so
// budgets of 0 and 1 run out and answer 0, while an answer of 1 means the list is in order.
TEST_F(BaseList, ABudgetOfZeroStopsAtTheFirstExchange) {
    Roster({1, 2, 3});
    set_base_chrs();
    EXPECT_EQ(gSortBaseList(1, 0), 0);
    EXPECT_EQ(Listed(), (std::vector<int16_t>{0, 1, 2})) << "nothing was exchanged";
    EXPECT_EQ(gSortBaseList(1, 1), 0) << "one exchange is not enough";
    EXPECT_EQ(gSortBaseList(2, 0), 1) << "equal keys need no exchange";
}

TEST_F(BaseList, TheRecountNeverRaisesTheDeployCountAndNeedsABasePanel) {
    Roster({1, 2, 3, 4});
    // The limit lies above the roster's four, so it does not decide the counts expected below.
    g_DeployLimit = 10;
    g_MapGimmicks.mPlaceStartMarker(2 * 12, 2 * 12);
    ASSERT_NE(g_MapGimmicks.mStart.mPresent, 0);
    gSetDeployableCount(2);
    gRecountDeployable();
    EXPECT_EQ(gGetDeployableCount(), 2) << "four may come out, the count stays";
    // With three defeated, one character may come out, and the count drops from 2 to the smaller
    // number, 1.
    g_GameWork.roster[0].hp = g_GameWork.roster[1].hp = g_GameWork.roster[2].hp = 0;
    gRecountDeployable();
    EXPECT_EQ(gGetDeployableCount(), 1) << "three fell";
    g_MapGimmicks.mClear();
    // A stale list length is planted to show that the recount empties the list as well when the
    // start marker is gone.
    g_BattleWork.baseListCount = 3;
    gRecountDeployable();
    EXPECT_EQ(gGetDeployableCount(), 0);
    EXPECT_EQ(g_BattleWork.baseListCount, 0) << "no base panel";
    gSetDeployableCount(0);
}

}  // namespace
