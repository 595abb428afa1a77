/*
 * Checks rules that work on character records: refilling the roster, immunity read from a bit
 * mask, the status turn limit and the bonuses from item habits. Most tests take a blank record
 * from NewRecord, set the few fields the rule depends on and compare the result. The roster test
 * works on the global g_GameWork instead, so it has to clear the slots it used. The turn limit
 * test needs its skill row bound to g_SkillDat before the calls.
 */
#include "game/rt560e/rules/character/chara_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;
using game_test::NewRecord;

TEST(RosterRestore, OnlyThePlayersCharactersAreRestored) {
    for (int i : {0, 5, 63}) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        // stat[0] and stat[1] are the values hp and sp are refilled to, so 7 becomes 120 and 2
        // becomes 30.
        r.stat[0] = 120;
        r.stat[1] = 30;
        r.hp = 7;
        r.sp = 2;
        r.statusValue[4] = 9;
        r.statusValue[63] = -3;
    }
    g_GameWork.roster[5].origin = 1;  // not of the player's army
    gRestoreRosterHpSp();
    for (int i : {0, 63}) {
        SCOPED_TRACE(i);
        const stcCharaRecord& r = g_GameWork.roster[i];
        EXPECT_EQ(r.hp, 120);
        EXPECT_EQ(r.sp, 30);
        EXPECT_EQ(r.statusValue[4], 0);
        EXPECT_EQ(r.statusValue[63], 0);
    }
    const stcCharaRecord& kept = g_GameWork.roster[5];
    EXPECT_EQ(kept.hp, 7);
    EXPECT_EQ(kept.sp, 2);
    EXPECT_EQ(kept.statusValue[4], 9);
    // The roster is global and outlives the test, so the slots are wiped to keep these values from
    // leaking into later tests.
    for (int i : {0, 5, 63}) g_GameWork.roster[i].mClear();
}

TEST(Immunity, StatusSlotsReadTheirBits) {
    // Each slot's bit alone: the slot is immune, and no other slot is.
    const struct {
        int32_t bit;
        // An empty list means the bit protects against no status slot; bit 16 covers three at
        // once.
        std::vector<int32_t> slots;
    } cases[] = {
        {0, {1}},        {4, {5}},       {5, {}},         {6, {8}},   {11, {13}},
        {16, {14, 15, 16}}, {17, {23}}, {22, {28}},      {23, {}},   {31, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        auto r = NewRecord();
        r->mSetImmune(c.bit + 32);  // n is taken modulo 32
        EXPECT_EQ(r->classValue, 1u << c.bit);
        // Bits from 23 up can be stored in classValue but do not count as immunity, so bit 31 is
        // set and still reads false.
        EXPECT_EQ(r->mIsImmune(c.bit), c.bit < 23);
        for (int32_t slot = -1; slot < 64; ++slot) {
            const bool expected = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
            EXPECT_EQ(r->mIsImmuneToStatus(slot), expected) << "slot " << slot;
        }
    }
    auto all = NewRecord();
    all->classValue = 0xffffffffu;
    // With the whole mask set, a slot that still reads false has no bit behind it.
    for (int32_t slot : {0, 6, 7, 17, 18, 19, 20, 21, 22, 29, 63}) EXPECT_FALSE(all->mIsImmuneToStatus(slot)) << slot;
    EXPECT_FALSE(all->mIsImmune(-1));
}

TEST(StatusTurnLimit, PassiveSkill810LengthensIt) {
    BoundTable<clsDataBase<stcSkillDat>> skills(&g_SkillDat, MakePlainMember({fixtures::SkillRow(810, 2)}));
    auto strong = NewRecord();
    strong->equippedPassiveSlots = 1;
    strong->equippedPassive[0] = 810;
    EXPECT_EQ(stcCharaRecord::mGetStatusTurnLimit(nullptr), 3);
    EXPECT_EQ(stcCharaRecord::mGetStatusTurnLimit(NewRecord().get()), 3);
    // The base limit of 3 plus the 2 in the row for skill 810 gives 5.
    EXPECT_EQ(stcCharaRecord::mGetStatusTurnLimit(strong.get()), 5);
}

TEST(EquipHabitBonus, SumsBecomeHalfAndAreCapped) {
    // Habit levels spread over two items; habits past an item's slot count
    // and on an empty item do not count.
    const struct {
        int32_t first, second;
        // The sum is halved rounding down, raised to 1 if it was not zero, and capped at 12. So 2
        // + 1 = 3 gives 1, a lone 1 also gives 1, and 20 + 6 = 26 gives 13, cut to 12.
        int32_t bonus;
    } cases[] = {{25, 0, 12}, {20, 6, 12}, {1, 0, 1}, {2, 1, 1}, {4, 6, 5}, {0, 0, 0}, {40, 40, 12}};
    for (uint16_t habit : {71, 72}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << habit << ": " << c.first << " + " << c.second);
            auto r = NewRecord();
            auto put = [&](int slot, int entry, int level) {
                r->equip[slot].itemId = 100;
                r->equip[slot].habitSlots = 3;
                r->equip[slot].habit[entry].habitId = habit;
                r->equip[slot].habit[entry].habitLevel = level;
            };
            if (c.first > 0) put(0, 2, c.first);
            if (c.second > 0) put(3, 0, c.second);
            // Not counted: beyond the slots, the other habit, an empty item.
            r->equip[0].habit[5] = r->equip[0].habit[2];
            // No itemId is set for this slot, so its level 50 must be ignored; if counted, it
            // would push the small cases up to 12.
            r->equip[1].habit[0].habitId = habit;
            r->equip[1].habit[0].habitLevel = 50;
            r->equip[1].habitSlots = 1;
            r->equip[2].itemId = 7;
            r->equip[2].habitSlots = 1;
            r->equip[2].habit[0].habitId = habit == 71 ? 72 : 71;
            r->equip[2].habit[0].habitLevel = 50;
            const int32_t got = habit == 71 ? stcCharaRecord::mGetEquipHabit71Bonus(r.get()) : r->mGetEquipHabit72Bonus();
            EXPECT_EQ(got, c.bonus);
        }
    }
    EXPECT_EQ(stcCharaRecord::mGetEquipHabit71Bonus(nullptr), 0);
}

}  // namespace
