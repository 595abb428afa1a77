/*
 * Drives the defeat hooks with one placed actor and one placed target, then checks what they
 * announce, store and count. The hooks report through the battle notice hooks, which are replaced
 * here by functions that append to one global record, so a test makes its call and then reads that
 * record. Results that are not notices are read from global game state: the bag, the survival run
 * and the special enemy counts. Since that state outlives a test, the base fixture resets it, and
 * a second fixture adds an item with free habit slots on top. Tests that run through several cases
 * and expect exact notice counts empty the record at the start of each case.
 */
#include "game/rt560e/game/character/unit/defeat_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/system/sound_changes.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/random_floor_writer.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using unittest::UnitScene;

struct Window {
    std::string first, second;
    int32_t colour, delay;
};
struct Popup {
    std::string text;
    int32_t colour, sound;
};
struct Heard {
    std::vector<Window> windows;
    std::vector<Popup> popups;
    int32_t column441 = 0;
};
// Global because the notice hooks are plain function pointers with no argument through which a
// test could pass its own object.
Heard g_Heard;

void OnWindow(const char* first, const char* second, int32_t, int32_t, int32_t, int32_t, int32_t colour,
              int32_t delay) {
    // A null line is stored as an empty string, because a std::string must not be built from a
    // null pointer.
    g_Heard.windows.push_back({first != nullptr ? first : "", second != nullptr ? second : "", colour, delay});
}
void OnItem(const stcItemWork*, const char* text, int32_t, int32_t, int32_t, int32_t colour, int32_t sound, int32_t) {
    g_Heard.popups.push_back({text, colour, sound});
}
// Lives as long as the program, so the pointer given to gSetBattleNoticeHooks stays valid until
// TearDown replaces it with null.
const stcBattleNoticeHooks kHooks = {OnWindow, OnItem, nullptr, nullptr};

// The survival run's score and bonus seconds.
int32_t SurvivalScore() { return g_SurvivalWork.mScore; }
// Folds both counters into one number for comparison: 0 minutes and 10 seconds give 10, 1 minute
// and 5 seconds would give 65.
int32_t SurvivalSeconds() { return g_SurvivalWork.mBonusMinutes * 60 + g_SurvivalWork.mBonusSeconds; }

constexpr uint16_t kKeyItem = 3001;

// The actor stands on side 0 at (5, 5) and the target on side 1 at (10, 10). Tests rely on both:
// the hooks depend on the actor's side, and area effects are laid on the target's cell.
class DefeatHooks : public UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        g_Heard = Heard{};
        gSetBattleNoticeHooks(&kHooks);
        // The text list is searched by id: the entries go in rising order.
        mText = fixtures::MakeGameStringFile({{10261, 0, "to the bag"},
                                              {10262, 0, "to the warehouse"},
                                              {20017, 0, "lucky floor"},
                                              {20019, 0, "floor"},
                                              {20048, 0, "subdued"},
                                              {20093, 0, "bonus"},
                                              {20094, 0, " points"},
                                              {20146, 0, "time"},
                                              {50163, 0, "lost"},
                                              {80436, 0, " seconds"}});
        gLoadGameText(mText.data(), mText.size());
        mActor = Place(0, Record(0, 1010), 1010, 5, 5);
        mActor->mSide = 0;
        mTarget = Place(1, Record(1, 1010), 1010, 10, 10);
        mTarget->mSide = 1;
        // The counts and the byte below are globals, so they start from zero here rather than from
        // what an earlier test left.
        for (int32_t& c : g_SpecialEnemyCounts) c = 0;
        g_SpecialDefeatByte = 0;
    }
    void TearDown() override {
        gSetBattleNoticeHooks(nullptr);
        // The text is unloaded while mText still exists, so nothing can go on pointing into its
        // bytes.
        gLoadGameText(nullptr, 0);
        gResetSoundQueues();
        // The bag and the warehouse belong to the global game work; items left there would take up
        // room in the next test.
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        for (stcItemWork& item : g_GameWork.warehouse) item.mClear();
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
        g_GameWork.randomFloorLevel = 0;
        gSurvivalEnd();
        UnitScene::TearDown();
    }

    std::vector<uint8_t> mText;
    clsCharacter* mActor = nullptr;
    clsCharacter* mTarget = nullptr;
};

// The carried item tries the bag first, then the warehouse, and is lost when both are full. The
// three outcomes differ in text, and the lost one also in colour and sound.
TEST_F(DefeatHooks, AKeyItemGoesToTheBagTheWarehouseOrIsLost) {
    // The row of kind 25 is what makes 3001 a key item; item 1, of kind 1, only serves to fill
    // slots.
    game_test::BoundTable items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(kKeyItem).kind(25),
                                                                     fixtures::ItemTableRow(1).kind(1)}));
    const struct {
        const char* name;
        bool bagFull, warehouseFull;
        const char* text;
        int32_t colour, sound;
    } cases[] = {
        {"room in the bag", false, false, "to the bag", kNoticeBlue, 15},
        {"a full bag", true, false, "to the warehouse", kNoticeBlue, 15},
        {"a full bag and warehouse", true, true, "lost", kNoticeRed, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Heard = Heard{};
        // Item id 0 marks a free slot, so writing item 1 into each slot leaves no room at all.
        for (stcItemWork& item : g_GameWork.bag) item.mClear(), item.itemId = c.bagFull ? 1 : 0;
        for (stcItemWork& item : g_GameWork.warehouse) item.mClear(), item.itemId = c.warehouseFull ? 1 : 0;
        // The item is written anew for each case, so that no case depends on what the previous
        // drop left in the slot.
        stcItemWork* key = mTarget->mGetEquipItem(2);
        ASSERT_NE(key, nullptr);
        key->mClear();
        key->itemId = kKeyItem;
        mTarget->mDropMark = 2;
        gDropCarriedKeyItem(mActor, mTarget);
        ASSERT_EQ(g_Heard.popups.size(), 1u);
        EXPECT_EQ(g_Heard.popups[0].text, c.text);
        EXPECT_EQ(g_Heard.popups[0].colour, c.colour);
        EXPECT_EQ(g_Heard.popups[0].sound, c.sound);
        // With a full bag the first slot must still hold the filler 1: the key item may not push
        // anything out.
        EXPECT_EQ(g_GameWork.bag[0].itemId, c.bagFull ? 1 : kKeyItem);
    }
}

// Each call fails just one condition: first a key item with mark 1 instead of 2, then mark 2 with
// an item of kind 1. The checks come after both calls, so neither may give a popup or fill the
// bag.
TEST_F(DefeatHooks, WithoutTheDropMarkOrAKeyItemNothingHappens) {
    game_test::BoundTable items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(kKeyItem).kind(25),
                                                                     fixtures::ItemTableRow(7).kind(1)}));
    mTarget->mGetEquipItem(0)->itemId = kKeyItem;
    mTarget->mDropMark = 1;
    gDropCarriedKeyItem(mActor, mTarget);
    mTarget->mGetEquipItem(0)->itemId = 7;
    mTarget->mDropMark = 2;
    gDropCarriedKeyItem(mActor, mTarget);
    EXPECT_TRUE(g_Heard.popups.empty());
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0);
}

class Subdue : public DefeatHooks {
protected:
    void SetUp() override {
        DefeatHooks::SetUp();
        mItem.mClear();
        mItem.itemId = 1;
        mItem.habitSlots = 4;
        // With 255 in this byte the hook ignores the target, as the last Subdue test shows; 0 lets
        // the habit be subdued.
        mTarget->mRecord->byte4439 = 0;
    }
    stcItemWork mItem;
};

TEST_F(Subdue, OneHabitEntry) {
    // Half the cap is the limit for a plain subdue: 100 for habit 25 with cap 200, and 300 for
    // habit 51 with cap 600.
    game_test::BoundTable habits(&g_HabitDat,
                                 fixtures::MakeHabitTable({fixtures::HabitTableRow(25).cap(200).formula(3),
                                                           fixtures::HabitTableRow(51).cap(600).formula(0)}));
    // A multiplier of 0 means not yet subdued, and a successful subdue sets it to 1. Area effect
    // 43 under the target doubles the level first: 30 becomes 60 and ends at 100, while 20 becomes
    // 40 and stays there. Without the effect, 140 is cut to 100. In the last row the column value
    // 20 turns level 100 into 120, which is still under 300, and brings a second window.
    const struct {
        const char* name;
        uint16_t id;
        int32_t level;
        uint8_t multiplier;
        bool area43;
        int32_t column441;
        int32_t level2;
        uint8_t multiplier2;
        size_t windows;
    } cases[] = {
        {"an empty entry has nothing to subdue", 0, 0, 0, false, 0, 0, 0, 0},
        {"a habit without a row changes nothing", 99, 40, 0, false, 0, 40, 0, 0},
        {"a subdued habit only says so", 25, 40, 1, true, 0, 40, 1, 1},
        {"a plain subdue keeps the level under half the cap", 25, 40, 0, false, 0, 40, 1, 1},
        {"half the cap holds", 25, 140, 0, false, 0, 100, 1, 1},
        {"a doubled 60 becomes 100", 25, 30, 0, true, 0, 100, 1, 1},
        {"a doubled 40 stays 40", 25, 20, 0, true, 0, 40, 1, 1},
        {"a level bonus by the item's floor", 51, 100, 0, false, 20, 120, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Heard = Heard{};
        g_Heard.column441 = c.column441;
        // The item world's column 441 at the item's current pyramid cell.
        mItem.word400 = 3;
        game_test::BoundTable columns(&g_ItemWorldInfo, fixtures::MakePlainMember(fixtures::ItemWorldInfoBlock(
                                                            441, [&](int32_t cell) {
                                                                // Only cell 3 carries the value, matching word400
                                                                // above; a read from another cell would show up as a
                                                                // missing bonus.
                                                                return static_cast<uint16_t>(cell == 3 ? c.column441 : 0);
                                                            })));
        gClearAreaEffects();
        if (c.area43) unittest::SetAreaEffect(unittest::AreaOfCell(10, 10), 43, 1);
        // The area effects changed after the unit was placed, so the unit is brought up to date
        // before the hook runs.
        mTarget->mRefreshAreas(true);
        // The level comes before the habit id in this initializer, so {40, 25, 0, 0} is habit 25
        // at level 40, not yet subdued.
        mItem.habit[0] = stcItemHabit{c.level, c.id, 0, c.multiplier};
        gSubdueItemHabit(&mItem, mActor, mTarget);
        EXPECT_EQ(mItem.habit[0].habitLevel, c.level2);
        EXPECT_EQ(mItem.habit[0].multiplier, c.multiplier2);
        EXPECT_EQ(g_Heard.windows.size(), c.windows);
    }
}

TEST_F(Subdue, AnOfferedHabitOfLevelOneStaysOne) {
    gPutGameFlag(3430, 1);
    // Slot 0 of the item is already subdued, so the offered habit has to land in the free slot 1,
    // where it is subdued at once and keeps level 1.
    g_GameWork.g_HabitOffers[0] = stcItemHabit{1, 25, 0, 0};
    mItem.habit[0] = stcItemHabit{10, 51, 0, 1};
    gSubdueItemHabit(&mItem, mActor, mTarget);
    EXPECT_EQ(mItem.habit[1].habitId, 25);
    EXPECT_EQ(mItem.habit[1].habitLevel, 1);
    EXPECT_EQ(mItem.habit[1].multiplier, 1);
    // The offer list is global and TearDown does not touch it, so the entry is emptied here.
    g_GameWork.g_HabitOffers[0] = stcItemHabit{};
}

// Three calls, each with a single obstacle: an actor on side 1, a target of rank 1000, and a
// target whose byte4439 is 255. The obstacle is removed before the next call, so one cannot hide
// behind another.
TEST_F(Subdue, OnlyThePartySubduesAndOnlyHabitUnits) {
    mItem.habit[0] = stcItemHabit{40, 25, 0, 0};
    mActor->mSide = 1;
    gSubdueItemHabit(&mItem, mActor, mTarget);
    mActor->mSide = 0;
    mTarget->mRecord->rankValue = 1000;
    gSubdueItemHabit(&mItem, mActor, mTarget);
    mTarget->mRecord->rankValue = 0;
    mTarget->mRecord->byte4439 = 255;
    gSubdueItemHabit(&mItem, mActor, mTarget);
    EXPECT_EQ(mItem.habit[0].multiplier, 0);
    EXPECT_TRUE(g_Heard.windows.empty());
}

TEST_F(DefeatHooks, SurvivalScores) {
    using Start = void (*)(const clsPirate*);
    // The gain depends on both the mode and the rank: rank 131 is worth 5 points in mode 0 but
    // nothing in mode 1, rank 134 is worth 10 seconds in mode 4, and rank 135 is worth nothing.
    const struct {
        const char* name;
        Start start;
        uint16_t rank;
        int32_t score, seconds;
        std::vector<std::string> secondLines;
    } cases[] = {
        {"points in the score run", gSurvivalStartMode0, 131, 5, 0, {"5 points"}},
        {"time in the countdown run", gSurvivalStartMode4, 134, 0, 10, {"10 seconds"}},
        {"nothing in the time run", gSurvivalStartMode1, 131, 0, 0, {}},
        {"nothing worth", gSurvivalStartMode0, 135, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Heard = Heard{};
        // A start puts the totals back to zero; the last case expects a score of 0 although the
        // first one earned 5.
        c.start(nullptr);
        // Put after the start in each case, so the hook finds the flag set whatever the start does
        // to the flags.
        gPutGameFlag(3433, 1);
        mTarget->mRecord->rankValue = c.rank;
        gDefeatHookSpecialEnemy(mActor, mTarget);
        EXPECT_EQ(SurvivalScore(), c.score);
        EXPECT_EQ(SurvivalSeconds(), c.seconds);
        ASSERT_EQ(g_Heard.windows.size(), c.secondLines.size());
        for (size_t i = 0; i < c.secondLines.size(); ++i) EXPECT_EQ(g_Heard.windows[i].second, c.secondLines[i]);
        // The survival mode counts nothing of the battle's own.
        EXPECT_EQ(g_SpecialEnemyCounts[0], 0);
    }
}

TEST_F(DefeatHooks, SpecialEnemiesAreCounted) {
    const struct {
        uint16_t rank;
        // An index into g_SpecialEnemyCounts, not an expected total: ranks 133 and 134 both raise
        // entry 2.
        int32_t count;
    } cases[] = {{131, 0}, {132, 1}, {133, 2}, {134, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        mTarget->mRecord->rankValue = c.rank;
        // Compared with the earlier value because the cases add up: rank 134 raises entry 2 from 1
        // to 2.
        const int32_t before = g_SpecialEnemyCounts[c.count];
        gDefeatHookSpecialEnemy(mActor, mTarget);
        EXPECT_EQ(g_SpecialEnemyCounts[c.count], before + 1);
    }
    EXPECT_EQ(g_SpecialDefeatByte, 1);
    mTarget->mRecord->rankValue = 135;
    // The windows of the four counted defeats are still in the record, so the check is that rank
    // 135 adds none, not that there are none.
    const size_t windows = g_Heard.windows.size();
    gDefeatHookSpecialEnemy(mActor, mTarget);
    EXPECT_EQ(g_Heard.windows.size(), windows);
}

TEST_F(DefeatHooks, AFloorEndingIn99GivesTwentySurvivalPoints) {
    gPutGameFlag(3435, 1);
    gPutGameFlag(3433, 1);
    const struct {
        int32_t floor;
        uint16_t rank;
        int32_t score;
        const char* text;
    } cases[] = {{199, 135, 20, "lucky floor"}, {198, 138, 5, "floor"}, {99, 134, 0, nullptr}};
    // Floor 199 with rank 135 earns 20 points, and 198 with rank 138 earns 5. Floor 99 ends in 99
    // too but earns nothing with rank 134, so the floor alone does not decide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.floor);
        g_Heard = Heard{};
        gSurvivalStartMode0(nullptr);
        g_GameWork.randomFloorLevel = c.floor;
        mTarget->mRecord->rankValue = c.rank;
        // Without this the delayed sound of the case before could still be queued, and the last
        // case, which expects none, would find it.
        gResetSoundQueues();
        gDefeatHookMapKind5(mActor, mTarget);
        EXPECT_EQ(SurvivalScore(), c.score);
        // The second window's sound waits for it in the game's delayed effects.
        bool delayed = false;
        // The whole list is searched because the place of the entry is not part of the rule. Its
        // 150 frames equal the delay of the second window, so sound and window come together.
        for (const stcDelayedSe& entry : g_DelayedSe) delayed |= entry.mNumber == 25 && entry.mFramesLeft == 150;
        EXPECT_EQ(delayed, c.text != nullptr);
        if (c.text != nullptr) {
            ASSERT_EQ(g_Heard.windows.size(), 2u);
            EXPECT_EQ(g_Heard.windows[1].first, c.text);
            EXPECT_EQ(g_Heard.windows[1].delay, 150);
        } else {
            EXPECT_TRUE(g_Heard.windows.empty());
        }
    }
}

}  // namespace
