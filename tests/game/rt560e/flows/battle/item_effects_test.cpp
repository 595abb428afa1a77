/*
 * Checks what using an item does to a unit's record and what the player is shown for it: gains in
 * experience, points and base stats, and healing by amount or by percent. A test fills the work
 * item and the target's record, calls the item functions and reads the record back. SetUp installs
 * hooks that divert popped numbers into g_Numbers and announced windows into g_Windows. Both lists
 * are shared by the whole process, so SetUp empties them before any item is used.
 */
#include "game/rt560e/flows/battle/item_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/item_use_caps.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fieldtest::FieldScene;

// The numbers popped (observed; refused, so that nothing is left to draw)
// and the windows announced.
std::vector<uint64_t> g_Numbers;
std::vector<std::string> g_Windows;

bool RecordNumber(stcDamagePopup* popup) {
    g_Numbers.push_back(popup->mValue);
    return false;
}
uint32_t NumberLanguage() { return 0; }
// A null string is recorded as empty, because std::string may not be built from a null pointer.
// The bar keeps the two parts apart in one entry.
void RecordWindow(const char* first, const char* second, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    g_Windows.push_back(std::string(first != nullptr ? first : "") + "|" + (second != nullptr ? second : ""));
}

class ItemEffects : public FieldScene {
protected:
    void SetUp() override {
        FieldScene::SetUp();
        Draw({"000", "000"});
        user = Unit(0, 0, 0, 0);
        target = Unit(1, 0, 1, 0);
        g_Numbers.clear();
        g_Windows.clear();
        // Static storage keeps the hook table alive after SetUp returns, while the tests are still
        // popping numbers through it.
        static const stcDamagePopupHooks popups = {NumberLanguage, RecordNumber};
        gSetDamagePopupHooks(&popups);
        notices = gBattleNoticeHooks();
        // Starting from a copy of the installed hooks redirects the window notice alone; the other
        // entries keep their functions.
        observed = notices;
        observed.mWindow = RecordWindow;
        gSetBattleNoticeHooks(&observed);
        item = stcItemWork{};
        item.itemId = 2000;
    }
    void TearDown() override {
        gSetDamagePopupHooks(nullptr);
        gSetBattleNoticeHooks(&notices);
        FieldScene::TearDown();
    }

    clsCharacter* user = nullptr;
    clsCharacter* target = nullptr;
    stcItemWork item{};
    stcBattleNoticeHooks notices{};
    stcBattleNoticeHooks observed{};  // kept by pointer while installed
};

TEST_F(ItemEffects, EveryRaiseStopsAtItsCeiling) {
    stcCharaRecord& r = *target->mRecord;
    item.stat[0] = int64_t{1} << 60;
    r.exp = kExpCap - 5;
    gItemAddExp(user, target, &item, 0, false);
    EXPECT_EQ(r.exp, kExpCap) << "2^56";

    r.points = kPointCap - 3;
    item.stat[0] = 100;
    gItemAddCounter(user, target, &item, 50, false);
    EXPECT_EQ(r.points, kPointCap);

    // Stat k starts 1 + k below the cap and gains 10 x (k + 1), so all eight overshoot: the last
    // goes from cap - 8 by 80.
    for (int32_t k = 0; k < 8; ++k) {
        r.stat[8 + k] = kBaseStatCap - 1 - k;
        item.stat[k] = 10 * (k + 1);
    }
    gItemAddStats(target, &item, 0, false);
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(r.stat[8 + k], kBaseStatCap) << k;

    r.stat[8] = 100;
    item.stat[0] = 1000;
    gItemAddStats(target, &item, 50, false);
    EXPECT_EQ(r.stat[8], 1600) << "(50 + 100) x 1000 / 100";
}

// The scale is (bonus + passive + 100) percent. With a bonus of 25 and a passive worth 0, 200
// becomes 125 x 200 / 100 = 250.
TEST_F(ItemEffects, Passive412AndTheBonusScaleTheAmountAndTheAnnouncementShowsIt) {
    GivePassive(user->mRecord, 412);  // without a skill row its value is 0
    stcCharaRecord& r = *target->mRecord;
    r.exp = 0;
    item.stat[0] = 200;
    gItemAddExp(user, target, &item, 25, true);
    EXPECT_EQ(r.exp, 250);
    ASSERT_EQ(g_Windows.size(), 1u);
    // rfind from position 0 is a prefix test, so the wording after the number is left open.
    EXPECT_EQ(g_Windows[0].rfind("250 ", 0), 0u) << g_Windows[0];
}

// HP has room for 10 of the 40 healed and stops at 100, yet the popup says 40. SP goes from 5 to
// 25, below its maximum of 50.
TEST_F(ItemEffects, AHealStopsAtTheMaximumButShowsTheFullAmount) {
    stcCharaRecord& r = *target->mRecord;
    r.hp = 90;
    r.stat[0] = 100;
    r.sp = 5;
    r.stat[1] = 50;
    item.stat[0] = 40;
    item.stat[1] = 20;
    gItemHeal(user, target, &item, 0);
    EXPECT_EQ(r.hp, 100);
    EXPECT_EQ(r.sp, 25);
    EXPECT_EQ(g_Numbers, (std::vector<uint64_t>{40, 20}));
}

// The percentages come from the item's table row, at offsets 0 (HP) and 2 (SP), and are taken of
// the maximum, not of the current value: 10 + 50 % of 200 = 110.
TEST_F(ItemEffects, PercentHealingOfAZeroStatItemShowsNoNumbers) {
    std::vector<uint8_t> rows = fixtures::MakePlainMember({fixtures::RowBytes(fixtures::ItemRow(7001, 20, 0))
                                                               .u16(0, 50)
                                                               .u16(2, 10)});
    game_test::BoundTable<clsItemDat> table(&g_ItemDat, rows);
    stcCharaRecord& r = *target->mRecord;
    r.hp = 10;
    r.stat[0] = 200;
    r.sp = 0;
    r.stat[1] = 100;
    item.itemId = 7001;
    gItemHealPercent(user, target, &item);
    EXPECT_EQ(r.hp, 110) << "50 % of 200";
    EXPECT_EQ(r.sp, 10) << "10 % of 100";
    EXPECT_TRUE(g_Numbers.empty());

    // HP is still below its maximum of 200, so a heal here would show.
    item.itemId = 7002;  // no row
    gItemHealPercent(user, target, &item);
    EXPECT_EQ(r.hp, 110);
}

TEST_F(ItemEffects, LevelsAndFixedCountersReadTheItemsRow) {
    std::vector<uint8_t> rows =
        fixtures::MakePlainMember({fixtures::RowBytes(fixtures::ItemRow(7102, 27, 0)).u16(0, 1000)});
    game_test::BoundTable<clsItemDat> table(&g_ItemDat, rows);
    stcCharaRecord& r = *target->mRecord;
    r.points = 0;
    item.itemId = 7102;
    gItemAddCounterFixed(target, &item, true);
    EXPECT_EQ(r.points, kPointCap) << "1000 x 10000 held to 9,999,999";
    ASSERT_EQ(g_Windows.size(), 1u);
}

}  // namespace
