/*
 * Checks how defeated units pay out: who is rewarded, how item ranks and reward levels come about,
 * where reward lines are placed, and how attached rewards are stored and released. The tests start
 * with a defeater on side 0 and a defeated unit on side 1, then call the reward functions directly
 * or let an action and the unit update reach them. Reward lines wait in a shared queue until a
 * step shows them, and the replaced notice hooks copy the shown lines into a list the tests read.
 * Queue, attached effects, money and hooks are global, so the set-up resets them before each test.
 */
#include "game/rt560e/field/unit/defeat_rewards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace {

// The popups the reward lines open, observed through the notice table.
struct Shown {
    std::string text;
    int32_t x, y;
};
std::vector<Shown> g_ShownRewards;

// A null text is stored as an empty string, because building a std::string from a null pointer is
// undefined.
void ObserveWindow(const char* first, const char*, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t) {
    g_ShownRewards.push_back({first != nullptr ? first : "", x, y});
}
// Fills the same list as the window hook, so both kinds of line are counted together in the order
// they open. The sound check runs here because the value is not kept in the list.
void ObserveItem(const stcItemWork*, const char* text, int32_t x, int32_t y, int32_t, int32_t, int32_t sound, int32_t) {
    g_ShownRewards.push_back({text != nullptr ? text : "", x, y});
    EXPECT_EQ(sound, -1) << "an item line plays no sound";
}

class DefeatRewards : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        // Starting from the hooks in force keeps the entries that are not replaced below.
        mHooks = gBattleNoticeHooks();
        mHooks.mWindow = ObserveWindow;
        mHooks.mItemPopup = ObserveItem;
        mHooks.mOpenWindowCount = nullptr;
        gSetBattleNoticeHooks(&mHooks);
        g_ShownRewards.clear();
        gResetDefeatRewardLines();
        gClearAttachedEffects();
        // Tests compare money with totals such as 120 or 312, which hold only when it starts at 0.
        g_GameWork.money = 0;
        mDefeater = Place(0, Record(0, 1010), 1010, 3, 3);
        mDefeater->mSide = 0;
        mDefeated = Place(1, Record(1, 5000), 5000, 4, 3);
        mDefeated->mSide = 1;
    }
    // Undoes the set-up before the fixture goes away: the hook table is a member of this object,
    // and a test that stopped early may have left a script installed that lived on its stack.
    void TearDown() override {
        gSetRandScript(nullptr);
        gSetBattleNoticeHooks(nullptr);
        gResetDefeatRewardLines();
        gClearAttachedEffects();
        UnitScene::TearDown();
    }
    stcBattleNoticeHooks mHooks{};
    clsCharacter* mDefeater = nullptr;
    clsCharacter* mDefeated = nullptr;
};

TEST_F(DefeatRewards, OnlyThePlayersSideIsRewardedForAnotherSidesUnit) {
    const struct {
        uint8_t defeaterSide, defeatedSide;
        // Serves both as the expected return value and as the expected number of lines, since a
        // rewarded defeat adds exactly one line.
        int32_t given;
    } cases[] = {{0, 1, 1}, {1, 1, 0}, {0, 0, 0}, {2, 1, 0}};
    for (const auto& c : cases) {
        mDefeater->mSide = c.defeaterSide;
        mDefeated->mSide = c.defeatedSide;
        // Without this reset the lines of earlier rows would add up and the count would no longer
        // match a single defeat.
        gResetDefeatRewardLines();
        EXPECT_EQ(gDecideDefeatReward(mDefeater, mDefeated, 5), c.given) << int(c.defeaterSide) << int(c.defeatedSide);
        EXPECT_EQ(gGetRewardLineCount(), c.given);
    }
    // The sides go back to the pair that is rewarded, so the 0 below can only come from the reward
    // word of -1, and the last 0 is expected without any defeater.
    mDefeater->mSide = 0;
    mDefeated->mSide = 1;
    mDefeated->mRewardWord = -1;
    EXPECT_EQ(gDecideDefeatReward(mDefeater, mDefeated, 5), 0);
    EXPECT_EQ(gDecideDefeatReward(nullptr, mDefeated, 5), 0);
}

TEST_F(DefeatRewards, ItemRankAndLevel) {
    // Level 10: rand(11) and rand(9) from 0, 0 to 10, 8 give ranks 6 to 10.
    const struct {
        int32_t draws[2];
        int32_t rank;
    } ranks[] = {{{0, 0}, 6}, {{10, 8}, 10}, {{5, 3}, 8}};
    for (const auto& c : ranks) {
        stcRandScript script;
        script.values = c.draws;
        script.count = 2;
        // The script is local to the loop body and installed by address, so it has to be taken out
        // again before the iteration ends.
        gSetRandScript(&script);
        EXPECT_EQ(gRollRewardItemRank(10), c.rank);
        // The ranges asked for show the order of the draws: the one out of 11 comes first, then
        // the one out of 9.
        EXPECT_EQ(script.asked[0], 11);
        EXPECT_EQ(script.asked[1], 9);
        gSetRandScript(nullptr);
    }
    EXPECT_EQ(gGetRewardLevel(mDefeater, 3), 3);
    // Level 3 is read before and after setting the flag, so the drop to 1 is due to flag 3430
    // alone.
    gPutGameFlag(3430, 1);
    EXPECT_EQ(gGetRewardLevel(mDefeater, 3), 1);
    EXPECT_EQ(gGetRewardLevel(mDefeater, 10), 6);
}

// The reward level is lowered by the chapters not yet finished on the maps
// the chapter rule covers and in the extra modes; elsewhere it stays.
TEST_F(DefeatRewards, RewardMapsLowerTheLevelByTheChapterRule) {
    // The rows sit on both sides of the map limits: 1716 is still lowered, 1717 is not. With the
    // rule on, 30 - 24 = 6; with the rule off, map 1701 keeps its 30.
    const struct {
        const char* name;
        int32_t mapId;
        int32_t modeFlag;  // 0 none
        bool chapterRule;  // game flag 2670
        int32_t level;
    } cases[] = {
        {"story map", 100, 0, true, 30},     {"first of 1701-1716", 1701, 0, true, 6},
        {"last of 1701-1716", 1716, 0, true, 6}, {"past 1716", 1717, 0, true, 30},
        {"6001-6004", 6004, 0, true, 6},     {"7001-7016", 7001, 0, true, 6},
        {"flag 1400", 100, 1400, true, 6},   {"rule off", 1701, 0, false, 30},
    };
    const int32_t mapId = g_GameWork.currentMap.mapId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameWork.currentMap.mapId = static_cast<decltype(g_GameWork.currentMap.mapId)>(c.mapId);
        gPutGameFlag(2670, c.chapterRule ? 1 : 0);
        gPutGameFlag(499, 1);  // chapter 5 finished: 24 levels off
        if (c.modeFlag != 0) gPutGameFlag(c.modeFlag, 1);
        // No defeater is passed: map and flags alone decide these levels.
        EXPECT_EQ(gGetRewardLevel(nullptr, 30), c.level);
        // Cleared within the iteration so that the mode does not carry over into the next row.
        if (c.modeFlag != 0) gPutGameFlag(c.modeFlag, 0);
    }
    gPutGameFlag(2670, 0);
    gPutGameFlag(499, 0);
    g_GameWork.currentMap.mapId = static_cast<decltype(g_GameWork.currentMap.mapId)>(mapId);
}

TEST_F(DefeatRewards, PlacesOfOneToTwelveLines) {
    // Entry k holds the layout of k + 1 lines. Up to four lines form one centred column, marked by
    // x = -1, with rows 78 apart. From five lines on, columns start at x = 48, 342 and 636, and
    // hold three rows for five or six lines but four rows from seven lines on.
    const std::vector<std::vector<std::pair<int32_t, int32_t>>> places = {
        {{-1, 194}},
        {{-1, 194}, {-1, 272}},
        {{-1, 116}, {-1, 194}, {-1, 272}},
        {{-1, 38}, {-1, 116}, {-1, 194}, {-1, 272}},
        {{48, 27}, {48, 105}, {48, 183}, {342, 27}, {342, 105}},
        {{48, 27}, {48, 105}, {48, 183}, {342, 27}, {342, 105}, {342, 183}},
        {{48, 27}, {48, 105}, {48, 183}, {48, 261}, {342, 27}, {342, 105}, {342, 183}},
        {{48, 27}, {48, 105}, {48, 183}, {48, 261}, {342, 27}, {342, 105}, {342, 183}, {342, 261}},
        {{48, 27}, {48, 105}, {48, 183}, {48, 261}, {342, 27}, {342, 105}, {342, 183}, {342, 261}, {636, 27}},
    };
    for (size_t k = 0; k < places.size(); ++k) {
        const int32_t count = static_cast<int32_t>(k) + 1;
        for (int32_t n = 0; n < count; ++n) {
            int32_t x = 0, y = 0;
            gGetRewardLinePlace(count, n, &x, &y);
            EXPECT_EQ(x, places[k][n].first) << count << " lines, line " << n;
            EXPECT_EQ(y, places[k][n].second) << count << " lines, line " << n;
        }
    }
    int32_t x = 0, y = 0;
    gGetRewardLinePlace(12, 11, &x, &y);
    EXPECT_EQ(x, 636);
    EXPECT_EQ(y, 261);
}

TEST_F(DefeatRewards, TwoDefeatsShowTwoCentredLines) {
    clsCharacter* second = Place(2, Record(2, 5001), 5001, 5, 3);
    second->mSide = 1;
    EXPECT_EQ(gDecideDefeatReward(mDefeater, mDefeated, 4), 1);
    EXPECT_EQ(gDecideDefeatReward(mDefeater, second, 4), 1);
    // Both defeats are decided before the single step, so the lines are laid out as a pair at y
    // 194 and 272. Stepping between them would show each one alone at 194.
    gStepDefeatRewardLines();
    ASSERT_EQ(g_ShownRewards.size(), 2u);
    EXPECT_EQ(g_ShownRewards[0].x, -1);
    EXPECT_EQ(g_ShownRewards[0].y, 194);
    EXPECT_EQ(g_ShownRewards[1].y, 272);
    EXPECT_EQ(gGetRewardLineCount(), 0);
}

// A unit that an action defeats hands its reward to the unit that struck it
// once its defeat animation has ended: the defeat handling records the
// defeater, and the battle unit update reads it.
TEST_F(DefeatRewards, AUnitDefeatedByAnActionRewardsItsDefeaterWhenItsAnimationEnds) {
    stcAttachedEffect* e = gAllocAttachedEffect();
    ASSERT_NE(e, nullptr);
    // Kind 1 pays its value as money, which is why the total at the end of the test is 300.
    e->mKind = 1;
    e->mValue = 300;
    mDefeated->mSetAttachedEffect(e);
    // The result of 50 set below exceeds these 5 hit points, so a single strike is enough.
    mDefeated->mRecord->hp = 5;
    stcBattleAction a;
    a.mClear();
    a.mAddActor(0);
    a.mAddTarget(0, 1);
    a.mSetResult(0, 50);
    a.mHitKind[0] = 1;
    ASSERT_EQ(gApplyActionToTarget(mDefeater, mDefeated, &a, 0, 0, false), 1) << "the strike defeats it";
    // 0 is the place the set-up gave the defeater, so the unit is remembered by its index.
    EXPECT_EQ(mDefeated->mDefeatedBy, 0);
    // The reward step is never called here, so the unit update has to decide the reward and show
    // its line. The loop ends at the first line shown, and the limit of 60 frames keeps a missing
    // reward from hanging the test.
    for (int32_t frame = 0; frame < 60 && g_ShownRewards.empty(); ++frame) gUpdateBattleUnits(0, 0);
    EXPECT_EQ(mDefeated->mActive, 0) << "the animation has ended";
    ASSERT_EQ(g_ShownRewards.size(), 1u) << "the reward line shows";
    EXPECT_EQ(g_ShownRewards[0].y, 194);
    EXPECT_EQ(g_GameWork.money, 300);
}

TEST_F(DefeatRewards, ALineBeyondTwelveWaitsAndItsRewardIsGiven) {
    // Money is paid when a line is added, not when it is shown: 12 x 10 = 120 is there before any
    // step, and the thirteenth line brings it to 125 at once.
    for (int32_t i = 0; i < 12; ++i) gAddMoneyRewardLine(10);
    EXPECT_EQ(g_GameWork.money, 120);
    gAddMoneyRewardLine(5);
    EXPECT_EQ(g_GameWork.money, 125);
    EXPECT_EQ(gGetRewardLineCount(), 13);

    gStepDefeatRewardLines();
    EXPECT_EQ(g_ShownRewards.size(), 12u);
    ASSERT_EQ(gGetRewardLineCount(), 1);
    // Searching backwards from position 0 makes this a prefix test: the waiting line has moved to
    // the front of the queue and its text begins with its amount.
    EXPECT_EQ(std::string(gGetRewardLine(0)->mText).rfind("5", 0), 0u);
    gStepDefeatRewardLines();
    ASSERT_EQ(g_ShownRewards.size(), 13u);
    // The left-over line is placed as the only line of its own step, not as a thirteenth place of
    // the earlier layout.
    EXPECT_EQ(g_ShownRewards[12].x, -1);
    EXPECT_EQ(g_ShownRewards[12].y, 194);
    EXPECT_EQ(gGetRewardLineCount(), 0);
}

// An item line keeps the item in the bag while it holds fewer than 64, then
// in the warehouse while it holds at most 998, else only in the line's own
// copy; each item kept counts once in the play record of items obtained.
TEST_F(DefeatRewards, AnItemGoesToTheBagThenTheWarehouseElseOnlyItsLineShowsIt) {
    // The counts are stored apart from the slots, so both have to be cleared to empty a list.
    auto clearLists = [] {
        for (int32_t list : {kItemListBag, kItemListWarehouse}) {
            int32_t capacity = 0;
            stcItemWork* items = gGetItemList(list, &capacity);
            for (int32_t i = 0; i < capacity; ++i) items[i].mClear();
        }
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
    };
    auto fill = [](int32_t list, int32_t count) {
        stcItemWork filler;
        filler.itemId = 1;
        // The loop body is empty because the insertion happens in the condition. A negative result
        // ends the loop early, and the check after it then reports the short count.
        while (gGetItemListCount(list) < count && gInsertItem(list, &filler) >= 0) {
        }
        ASSERT_EQ(gGetItemListCount(list), count);
    };
    const struct {
        const char* name;
        int32_t bag, warehouse;
        int32_t list;  // where the line's item lies: 0 bag, 1 warehouse, -1 its own copy
        int32_t counted;
    } cases[] = {
        {"room in the bag", 63, 0, kItemListBag, 1},
        {"a full bag", 64, 998, kItemListWarehouse, 1},
        {"a full bag and warehouse", 64, 999, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLists();
        fill(kItemListBag, c.bag);
        fill(kItemListWarehouse, c.warehouse);
        gResetDefeatRewardLines();
        stcItemWork item;
        item.itemId = 77;
        // The play record keeps growing over the rows, so only the difference is compared.
        const int32_t before = gGetGameWorkCount(kItemsObtainedAt);
        gAddItemRewardLine(&item);
        ASSERT_EQ(gGetRewardLineCount(), 1);
        const stcRewardLine* line = gGetRewardLine(0);
        ASSERT_NE(line->mItem, nullptr);
        EXPECT_EQ(line->mItem->itemId, 77);
        if (c.list < 0) {
            // Comparing addresses shows that the line points at its own copy, which an equal item
            // id could not tell.
            EXPECT_EQ(line->mItem, &line->mLostItem);
        } else {
            int32_t capacity = 0;
            const stcItemWork* items = gGetItemList(c.list, &capacity);
            // Any slot of the list will do; the test does not depend on where in it the item was
            // put.
            EXPECT_TRUE(line->mItem >= items && line->mItem < items + capacity);
        }
        EXPECT_EQ(gGetGameWorkCount(kItemsObtainedAt) - before, c.counted);
    }
    clearLists();
}

TEST_F(DefeatRewards, AttachedRewardIsGivenAndReleasedEvenWithTwelveLinesWaiting) {
    for (int32_t i = 0; i < 12; ++i) gAddMoneyRewardLine(1);
    stcAttachedEffect* e = gAllocAttachedEffect();
    ASSERT_NE(e, nullptr);
    e->mKind = 1;
    e->mValue = 300;
    e->mFlag = 1500;
    e->mSecondFlag = 1501;
    // Flag 1500 is set beforehand so that its clearing can be seen, while 1501 starts clear and
    // has to end up set.
    gPutGameFlag(1500, 1);
    mDefeated->mSetAttachedEffect(e);
    EXPECT_EQ(gDecideDefeatReward(mDefeater, mDefeated, 5), 1);
    // The twelve waiting lines paid 12 x 1, and the attached reward adds 300, although its line is
    // the thirteenth.
    EXPECT_EQ(g_GameWork.money, 312);
    EXPECT_EQ(gGetRewardLineCount(), 13);
    EXPECT_EQ(g_AttachedEffectCount, 0);
    EXPECT_EQ(mDefeated->mGetAttachedEffect(), nullptr);
    EXPECT_EQ(gCheckGameFlag(1500), 0);
    EXPECT_EQ(gCheckGameFlag(1501), 1);
}

TEST_F(DefeatRewards, RemovingAnAttachedRewardMovesTheLaterOnesAndTheirUnits) {
    stcAttachedEffect* a = gAllocAttachedEffect();
    stcAttachedEffect* b = gAllocAttachedEffect();
    stcAttachedEffect* c = gAllocAttachedEffect();
    a->mValue = 1;
    b->mValue = 2;
    c->mValue = 3;
    mDefeated->mSetAttachedEffect(c);
    // Removing record 0 moves values 2 and 3 down to records 0 and 1 and resets record 2. The
    // pointers a, b and c keep their addresses, so after this they no longer stand for the values
    // they were given.
    gRemoveAttachedEffect(a);
    EXPECT_EQ(g_AttachedEffectCount, 2);
    EXPECT_EQ(g_AttachedEffects[0].mValue, 2);
    EXPECT_EQ(g_AttachedEffects[1].mValue, 3);
    EXPECT_EQ(g_AttachedEffects[2].mValue, 0);
    EXPECT_EQ(g_AttachedEffects[2].mSecondFlag, -1);
    // The unit still holds its own reward.
    ASSERT_NE(mDefeated->mGetAttachedEffect(), nullptr);
    EXPECT_EQ(mDefeated->mGetAttachedEffect()->mValue, 3);
    // A record outside the used ones changes nothing.
    gRemoveAttachedEffect(&g_AttachedEffects[5]);
    EXPECT_EQ(g_AttachedEffectCount, 2);
    // Two records are in use, so allocation succeeds for the remaining ones and then returns null.
    for (int32_t i = 2; i < kAttachedEffectCount; ++i) EXPECT_NE(gAllocAttachedEffect(), nullptr);
    EXPECT_EQ(gAllocAttachedEffect(), nullptr);
}

// An address outside the table is never taken for one of its records, even
// one so far past it that its record index would wrap into the used ones (a
// unit left pointing at a reward of its own, outside the table, is released
// this way).
TEST_F(DefeatRewards, AnAddressOutsideTheTableRemovesNothing) {
    for (int32_t value = 1; value <= 3; ++value) gAllocAttachedEffect()->mValue = value;
    const uintptr_t first = reinterpret_cast<uintptr_t>(g_AttachedEffects);
    // The address lies 2^32 + 1 records past the start. An index cut to 32 bits would come out as
    // 1, a record in use. The sum is made on integers because pointer arithmetic that far outside
    // the array is undefined.
    const uintptr_t wraps = first + ((uintptr_t{1} << 32) + 1) * sizeof(stcAttachedEffect);
    stcAttachedEffect outside;
    // Besides the wrapping address, this tries a record on the stack, the first unused record and
    // the last one of the table.
    for (stcAttachedEffect* record : {reinterpret_cast<stcAttachedEffect*>(wraps), &outside,
                                      &g_AttachedEffects[3], &g_AttachedEffects[kAttachedEffectCount - 1]}) {
        gRemoveAttachedEffect(record);
        ASSERT_EQ(g_AttachedEffectCount, 3);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_AttachedEffects[i].mValue, i + 1);
    }
}

// The steps build on each other: a spawn word of 3 gives 30, a chain word of 1 brings that to 0,
// and passive 651 on the defeater gives 100 even with the chain word still set.
TEST_F(DefeatRewards, BonusSpawnChance) {
    EXPECT_EQ(gGetBonusSpawnChance(mDefeater, mDefeated), 0);
    mDefeated->mSpawnWord = 3;
    EXPECT_EQ(gGetBonusSpawnChance(mDefeater, mDefeated), 30);
    mDefeated->mChainWord = 1;
    EXPECT_EQ(gGetBonusSpawnChance(mDefeater, mDefeated), 0);
    GivePassive(mDefeater->mRecord, 651);
    EXPECT_EQ(gGetBonusSpawnChance(mDefeater, mDefeated), 100);
}

}  // namespace
