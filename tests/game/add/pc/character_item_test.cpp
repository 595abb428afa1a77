// The character item rule: the item that stands for a character in another's
// hands, and its place as the weapon links' item builder once the game has
// started up.

#include "game/add/pc/character_item.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/pc/unit_item_menu.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/battle/status_phases.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace {

using Stats = std::array<int64_t, 8>;

// Holds the lent character, its wielder and the item made from them. The rule also reads the enemy
// strength, the map type and flag 3437 from global state, so these are set to the plain case
// before each test and put back afterwards.
class CharacterItem : public ::testing::Test {
protected:
    void SetUp() override {
        mChara.mClear();
        mWielder.mClear();
        mSavedStrength = g_GameWork.strengthLevel;
        mSavedMapType = g_GameWork.g_MapType;
        g_GameWork.strengthLevel = 0;
        g_GameWork.g_MapType = 0;
        gClearGameFlag(3437);
        std::strcpy(mChara.name, "Held one");
    }
    void TearDown() override {
        g_GameWork.strengthLevel = mSavedStrength;
        g_GameWork.g_MapType = mSavedMapType;
        gClearGameFlag(3437);
    }
    // A record's stats are two sets of eight in a row; the item is made from the second, stat[8]
    // to stat[15]. Value i here ends up at item position i.
    void SecondSet(const Stats& s) {
        for (int i = 0; i < 8; ++i) mChara.stat[8 + i] = s[i];
    }
    // Makes the item anew and returns its eight stats. The item stays in mItem, so a test can look
    // at its name, id and kind after the call.
    Stats Made(const stcCharaRecord* wielder) {
        gMakeCharacterItem(&mItem, &mChara, wielder);
        Stats out{};
        for (int i = 0; i < 8; ++i) out[i] = mItem.stat[i];
        return out;
    }
    // Equips an item whose first habit is kind 72 with the given value. The id 900 + slot is not
    // 0, so the slot does not look empty.
    void Resident(int slot, int32_t value) {
        stcItemWork& e = mChara.equip[slot];
        e.itemId = static_cast<uint16_t>(900 + slot);
        e.habitSlots = 4;
        e.habit[0].habitId = 72;
        e.habit[0].habitLevel = value;
    }

    stcCharaRecord mChara;
    stcCharaRecord mWielder;
    stcItemWork mItem;
    uint8_t mSavedStrength = 0;
    uint8_t mSavedMapType = 0;
};

TEST_F(CharacterItem, ThePercentGrowsWithTheRankAndTheResidentsOfKind72) {
    EXPECT_EQ(gCharacterItemPercent(&mChara, nullptr), 30) << "unranked";
    // Ranks count from 1: rank 1 gives 40, rank 3 gives 50, and rank 2 lies between them at 45.
    // Anything at or below 0 gives the unranked 30.
    mChara.classTier = -2;
    EXPECT_EQ(gCharacterItemPercent(&mChara, nullptr), 30) << "a rank below 0 is unranked too";
    mChara.classTier = 1;
    EXPECT_EQ(gCharacterItemPercent(&mChara, nullptr), 40);
    mChara.classTier = 3;
    EXPECT_EQ(gCharacterItemPercent(&mChara, nullptr), 50);

    // Summed resident values above 25 give 12, else half, at least 1.
    const struct {
        // The values of all equipped items are summed before the rule is applied. 20 + 10 = 30 is
        // above 25 and adds 12; 6 + 4 = 10 adds 5; 1 halves to 0 and is raised to 1.
        int32_t a, b, added;
    } cases[] = {{20, 10, 12}, {6, 4, 5}, {1, 0, 1}};
    for (const auto& c : cases) {
        // Both slots are emptied first, since the third case fills only slot 0 and would otherwise
        // still count slot 2 of the case before.
        mChara.equip[0] = stcItemWork{};
        mChara.equip[2] = stcItemWork{};
        Resident(0, c.a);
        if (c.b != 0) Resident(2, c.b);
        EXPECT_EQ(gCharacterItemPercent(&mChara, nullptr), 50 + c.added) << c.a << " + " << c.b;
    }

    // A HABIT.dat row whose cap is below 0 holds the resident there: a sum at
    // or below 0 is added as it is.
    std::vector<uint8_t> habits = fixtures::MakePlainMember({fixtures::HabitRow(72, -4)});
    ASSERT_TRUE(gBindDataBase(&g_HabitDat, habits.data(), habits.size(), "HABIT.dat"));
    mChara.equip[0] = stcItemWork{};
    mChara.equip[2] = stcItemWork{};
    // The value 9 is held to the cap of -4. That sum is neither halved nor raised to 1, so the
    // percent drops from 50 to 46.
    Resident(0, 9);
    EXPECT_EQ(gCharacterItemPercent(&mChara, nullptr), 50 - 4);
    g_HabitDat.mClear();
}

TEST_F(CharacterItem, APartyCharacterLendsItsSecondSetByThePercent) {
    mChara.classTier = 3;
    SecondSet({200, 100, 80, 60, 40, 20, 10, 0});
    // Rank 3 lends 50 %, so 200 becomes 100 and 10 becomes 5; the last stat is 0 and is raised to
    // 1.
    EXPECT_EQ(Made(nullptr), (Stats{100, 50, 40, 30, 20, 10, 5, 1})) << "every stat is at least 1";
    EXPECT_STREQ(mItem.name, "Held one");

    // Linked (an equipped item carries the link mark): the kind's position
    // takes the largest of s[10..15] instead.
    mChara.equip[1].itemId = 77;
    mChara.equip[1].byte228 = 1;
    EXPECT_EQ(Made(nullptr)[2], 50 * 80 / 100);
    mChara.equip[1].byte228 = 0;
    EXPECT_EQ(Made(nullptr)[2], 40) << "s[10] is the largest here as well";
    // Now the two rules differ: unlinked, position 2 takes its own 10 and gives 5; linked, it
    // takes the largest value, 90 at s[12], and gives 45.
    SecondSet({200, 100, 10, 60, 90, 20, 10, 0});
    EXPECT_EQ(Made(nullptr)[2], 5);
    mChara.equip[1].byte228 = 1;
    EXPECT_EQ(Made(nullptr)[2], 45);
}

// The item is the class row's item (char.dat word 440), ten ids further for a
// ranked character; its kind byte chooses where a linked character's largest
// second-set value goes: kind 1 takes it at positions 2 and 5.
TEST_F(CharacterItem, TheClassRowNamesTheItemWhoseKindChoosesTheLinkedPositions) {
    fixtures::RowBytes classRow = fixtures::ClassRow(1010);
    classRow.u16(440, 55);
    std::vector<uint8_t> classes = fixtures::MakePlainMember({classRow});
    std::vector<uint8_t> items =
        fixtures::MakePlainMember({fixtures::ItemRow(55, 4, 0), fixtures::ItemRow(65, 1, 0)});
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classes.data(), classes.size(), "char.dat"));
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    mChara.classId = 1010;
    // The row index is looked up from the class id, so this has to follow both the binding of the
    // table and the setting of classId.
    mChara.mUpdateClassRowIndex();
    SecondSet({200, 100, 80, 60, 40, 20, 10, 0});
    mChara.equip[1].itemId = 77;
    mChara.equip[1].byte228 = 1;

    // Rank 3 takes item 55 + 10 = 65 of kind 1. The largest value 80 gives 40 at positions 2 and
    // 5, while position 6 keeps its own 10 and gives 5.
    mChara.classTier = 3;
    const Stats ranked = Made(nullptr);
    EXPECT_EQ(mItem.itemId, 65);
    EXPECT_EQ(mItem.kind, 1);
    EXPECT_EQ(ranked[2], 50 * 80 / 100);
    EXPECT_EQ(ranked[5], 50 * 80 / 100) << "kind 1 also takes position 5";
    EXPECT_EQ(ranked[6], 50 * 10 / 100);

    // Unranked, the same character is item 55 of kind 4 at 30 %. The 80 now gives 24 at positions
    // 2 and 6, and position 5 falls back to its own 20, which gives 6.
    mChara.classTier = 0;
    const Stats unranked = Made(nullptr);
    EXPECT_EQ(mItem.itemId, 55);
    EXPECT_EQ(mItem.kind, 4);
    EXPECT_EQ(unranked[2], 30 * 80 / 100);
    EXPECT_EQ(unranked[5], 30 * 20 / 100) << "kind 4 takes positions 2 and 6";
    EXPECT_EQ(unranked[6], 30 * 80 / 100);

    // Both tables read from vectors local to this test, so they are cleared before those go.
    g_CharacterDat.mClear();
    g_ItemDat.mClear();
}

// The floor is the weapon's stat plus 1. Position 0 lends 30 % of 200 = 60, above its floor of 11,
// and stays; the others lend 0 and rise to 21, 31 and so on up to 81.
TEST_F(CharacterItem, TheWieldersWeaponSetsTheFloor) {
    SecondSet({200, 0, 0, 0, 0, 0, 0, 0});
    mWielder.equip[0].itemId = 12;
    for (int i = 0; i < 8; ++i) mWielder.equip[0].stat[i] = 10 * (i + 1);
    EXPECT_EQ(Made(&mWielder), (Stats{60, 21, 31, 41, 51, 61, 71, 81}));

    // A linked wielder holds its weapon in the second slot.
    mWielder.linkActive = 6;
    mWielder.equip[1].itemId = 13;
    mWielder.equip[1].stat[0] = 500;
    // Only the second slot counts now: 501 beats the lent 60, and the others get 0 + 1. The first
    // slot's weapon is still equipped but no longer raises anything.
    EXPECT_EQ(Made(&mWielder), (Stats{501, 1, 1, 1, 1, 1, 1, 1}));
}

// Every expected value is a share of the single stat 200. The checks build on each other: rank 2
// stays set from the second one on, so the later enemy share is 80 % and the party share 45 %.
TEST_F(CharacterItem, AnEnemyGivesAFixedShareUntilEnemiesAreDoubled) {
    SecondSet({200, 0, 0, 0, 0, 0, 0, 0});
    mChara.origin = 1;
    EXPECT_EQ(Made(nullptr)[0], 120) << "60 % unranked";
    mChara.classTier = 2;
    EXPECT_EQ(Made(nullptr)[0], 160) << "80 % ranked";
    g_GameWork.strengthLevel = 100;
    EXPECT_EQ(Made(nullptr)[0], 200) << "whole at enemy strength 100";

    // An enemy wielder counts as well; flag 3437 and map kind 6 take the
    // party's rule.
    g_GameWork.strengthLevel = 0;
    mChara.origin = 0;
    // The character is back on the party's side here, so the 160 can only come from the wielder's
    // origin.
    mWielder.origin = 2;
    EXPECT_EQ(Made(&mWielder)[0], 160);
    gSetGameFlag(3437);
    EXPECT_EQ(Made(&mWielder)[0], 90) << "45 % at rank 2";
    gClearGameFlag(3437);
    g_GameWork.g_MapType = 6;
    EXPECT_EQ(Made(&mWielder)[0], 90);
}

TEST_F(CharacterItem, StatsStopAtTheCap) {
    mChara.classTier = 1;
    // At rank 1 the first value would give 400000000000, still above the cap. The second cannot
    // even be multiplied by 40 in 64 bits, so it must be limited before the product is taken.
    SecondSet({1000000000000LL, INT64_MAX, 0, 0, 0, 0, 0, 0});
    const Stats v = Made(nullptr);
    EXPECT_EQ(v[0], kCharacterItemStatCap);
    EXPECT_EQ(v[1], kCharacterItemStatCap) << "no overflow on the largest stored stat";
    mChara.origin = 1;
    g_GameWork.strengthLevel = 100;
    EXPECT_EQ(Made(nullptr)[1], kCharacterItemStatCap);
    mWielder.equip[0].itemId = 12;
    // One below the largest value, so that the floor's plus 1 just fits in 64 bits before the cap
    // is applied.
    mWielder.equip[0].stat[2] = INT64_MAX - 1;
    EXPECT_EQ(Made(&mWielder)[2], kCharacterItemStatCap) << "the weapon's floor is capped too";
}

TEST_F(CharacterItem, TheStartUpMakesLinkedWeaponsByTheRule) {
    // Installing fills hook tables shared by the whole program, so the hooks are removed again as
    // the last step of the test.
    gInstallGameHooks();
    EXPECT_EQ(gWeaponLinkHooks().mBuildCharaWeaponItem, &gMakeCharacterItem);
    EXPECT_EQ(gStatusPhaseHooks().mItemMenu, &gUnitItemMenu) << "the battle's item phase runs the item menu";
    stcItemWork item;
    SecondSet({200, 0, 0, 0, 0, 0, 0, 0});
    // Called through the hook as the weapon links would call it. The wielder has no weapon, so 30
    // % of 200 gives 60 and the empty stats get the least value, 1.
    gWeaponLinkHooks().mBuildCharaWeaponItem(&item, &mChara, &mWielder);
    EXPECT_EQ(item.stat[0], 60);
    EXPECT_EQ(item.stat[1], 1);
    gRemoveGameHooks();
}

}  // namespace
