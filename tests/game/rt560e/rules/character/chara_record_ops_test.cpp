/*
 * Exercises the operations of stcCharaRecord one group at a time, from status slots, counters and
 * the pair list through stats and merging to the reset after a battle, maximum HP and the title.
 * Many tests run a table of cases on a cleared heap record, call the operation and read the fields
 * back. Merging and links also reach into g_GameWork.roster and g_TempCharaRecords, and class,
 * item, skill and text lookups go through global tables, so what a test puts there has to be taken
 * out again.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

using fixtures::MakePlainMember;
using fixtures::RowBytes;
using game_test::BoundTable;

namespace {

using game_test::NewRecord;

// ---------------------------------------------------------------- status slots

TEST(CharaRecordStatus, TurnsAreCappedByTheSourcesPassive810) {
    // Passive 810 is worth 2 turns more to a source that holds it.
    BoundTable<clsDataBase<stcSkillDat>> skills(&g_SkillDat, MakePlainMember({fixtures::SkillRow(810, 2)}));
    // 810 sits in the second place with two slots open, so the search has to go past the empty
    // first one.
    auto strong = NewRecord();
    strong->equippedPassiveSlots = 2;
    strong->equippedPassive[1] = 810;
    auto plain = NewRecord();

    // The cap is 3 turns plus the worth of 810 on the source: 2 + 4 = 6 is cut to 3 without it and
    // to 3 + 2 = 5 with it. A null source gets the plain cap.
    const struct {
        const char* name;
        const stcCharaRecord* source;
        int8_t current;
        int32_t added;
        int8_t turns;
    } cases[] = {
        {"no source, 2 + 4 held to 3", nullptr, 2, 4, 3},
        {"no source, 0 + 1", nullptr, 0, 1, 1},
        {"source without 810, 1 + 5 held to 3", plain.get(), 1, 5, 3},
        {"source with 810, 2 + 4 held to 5", strong.get(), 2, 4, 5},
        {"source with 810, 1 + 1", strong.get(), 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = NewRecord();
        target->statusTurns[5] = c.current;
        // The arguments are the source, the slot, the value and the turns to add; the value is
        // stored as given, while the turns add to those already running.
        target->mSetStatus(c.source, 5, 7, c.added);
        EXPECT_EQ(target->statusValue[5], 7);
        EXPECT_EQ(target->statusTurns[5], c.turns);
        EXPECT_TRUE(target->mHasStatus(5));
    }
}

TEST(CharaRecordStatus, SlotsOutsideTheSixtyFourChangeNothing) {
    auto record = NewRecord();
    const auto before = std::vector<uint8_t>(reinterpret_cast<uint8_t*>(record.get()),
                                             reinterpret_cast<uint8_t*>(record.get()) + sizeof(stcCharaRecord));
    record->mSetStatus(nullptr, 64, 1, 3);
    record->mSetStatus(nullptr, -1, 1, 3);
    EXPECT_EQ(std::memcmp(before.data(), record.get(), sizeof(stcCharaRecord)), 0);
    EXPECT_FALSE(record->mHasStatus(64));
}

TEST(CharaRecordStatus, TheTimedStateRunsThreeTurnsAndClearsSlot46) {
    auto record = NewRecord();
    record->statusValue[46] = 4;
    record->statusTurns[46] = 2;
    record->mStartTimedState();
    EXPECT_EQ(record->statusTurns[46], 0);
    EXPECT_EQ(record->statusValue[46], 0);
    // The state is asked before each countdown: it holds at 3, 2 and 1 and is gone at 0.
    for (int turn = 0; turn < 3; ++turn) {
        EXPECT_TRUE(record->mHasTimedState()) << turn;
        record->mCountDownTimedState();
    }
    EXPECT_FALSE(record->mHasTimedState());
    // One countdown too many must not wrap the byte to 255, which would read as a running state.
    record->mCountDownTimedState();
    EXPECT_EQ(record->mTailByte(9071), 0) << "the count stops at 0";
}

// ---------------------------------------------------------------- tail counters

TEST(CharaRecordCounters, Byte9066IsHeldWithin0To99) {
    // The set is applied before the add, and both hold the result: 120 becomes 99, 90 + 20 = 110
    // becomes 99, and 10 - 30 becomes 0 instead of wrapping below zero.
    const struct {
        int32_t start, set, add, expected;
    } cases[] = {
        {50, -5, 0, 0}, {50, 120, 0, 99}, {0, 42, 0, 42}, {0, 99, 0, 99}, {90, 90, 20, 99}, {10, 10, -30, 0},
    };
    for (const auto& c : cases) {
        auto record = NewRecord();
        record->byte9066 = static_cast<uint8_t>(c.start);
        record->mSetByte9066(c.set);
        if (c.add != 0) record->mAddByte9066(c.add);
        EXPECT_EQ(record->byte9066, c.expected) << "set " << c.set << " add " << c.add;
    }
}

TEST(CharaRecordCounters, CountersStopAtTheirLimitsWithoutSpillingIntoTheirNeighbours) {
    auto record = NewRecord();
    record->mTailByte(9069) = 98;
    record->mTailByte(9072) = 98;
    record->count9067 = 8;
    for (int i = 0; i < 5; ++i) {
        record->mIncCounter9069();
        record->mIncCounter9072();
        record->mIncCount9067();
    }
    EXPECT_EQ(record->mTailByte(9069), 99);
    EXPECT_EQ(record->mTailByte(9072), 99);
    EXPECT_EQ(record->count9067, 9);
    EXPECT_EQ(record->mTailByte(9070), 0);
    EXPECT_EQ(record->mTailByte(9071), 0);
    EXPECT_EQ(record->byte9073, 0);
    EXPECT_EQ(record->byte9068, 0);
}

// ---------------------------------------------------------------- the pair list

// A record with keys 10, 20, 30 (values 1, 2, 3, partners 7, 8, 9) and a
// marked bonus entry in each slot.
std::unique_ptr<stcCharaRecord> ThreePairs() {
    auto record = NewRecord();
    // A cleared list holds 255 as the partner of a free slot, which a later test reads back from
    // slot 3.
    record->mClearPairList();
    for (int i = 0; i < 3; ++i) {
        // mAddPairEntry writes the key and the value but not the partner, so the partner byte may
        // be set first.
        record->pairPartner[i] = static_cast<uint8_t>(7 + i);
        record->mAddPairEntry(10 * (i + 1), i + 1);
        record->bonus[i].values[0] = static_cast<uint16_t>(100 + i);
    }
    return record;
}

// A second add of key 20 is dropped whole: value 2 stays, not 99, and the count stays 3. Key 40 is
// new and goes to the end.
TEST(CharaRecordPairs, AddingAKeyThatIsThereKeepsTheOldEntry) {
    auto record = ThreePairs();
    record->mAddPairEntry(20, 99);
    EXPECT_EQ(record->pairCount, 3);
    EXPECT_EQ(record->pairValue[1], 2);
    record->mAddPairEntry(40, 4);
    EXPECT_EQ(record->pairCount, 4);
    EXPECT_EQ(record->pairKey[3], 40);
    EXPECT_EQ(record->pairValue[3], 4);
    EXPECT_EQ(record->pairPartner[3], 255) << "a new slot keeps its old partner byte";
}

// Keys, values and partners move up together, and 255 fills the slot that falls free. Bonuses
// belong to the slot: removing 20 moves key 30 to slot 1, yet its 102 stays at slot 2, and the
// removed key's bonus is zeroed where it was.
TEST(CharaRecordPairs, RemovalShiftsTheLaterSlotsButNotTheirBonuses) {
    const struct {
        const char* name;
        int32_t key;
        int32_t count;
        uint8_t keys[3], values[3], partners[3];
        uint16_t bonus[3];
    } cases[] = {
        {"middle", 20, 2, {10, 30, 255}, {1, 3, 255}, {7, 9, 255}, {100, 0, 102}},
        {"first", 10, 2, {20, 30, 255}, {2, 3, 255}, {8, 9, 255}, {0, 101, 102}},
        {"last", 30, 2, {10, 20, 255}, {1, 2, 255}, {7, 8, 255}, {100, 101, 0}},
        {"absent", 50, 3, {10, 20, 30}, {1, 2, 3}, {7, 8, 9}, {100, 101, 102}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = ThreePairs();
        record->mRemovePairKey(c.key);
        EXPECT_EQ(record->pairCount, c.count);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(record->pairKey[i], c.keys[i]) << i;
            EXPECT_EQ(record->pairValue[i], c.values[i]) << i;
            EXPECT_EQ(record->pairPartner[i], c.partners[i]) << i;
            EXPECT_EQ(record->bonus[i].values[0], c.bonus[i]) << i;
        }
    }
}

TEST(CharaRecordPairs, DetachingAndLookingUp) {
    auto record = ThreePairs();
    EXPECT_TRUE(record->mHasPairPartner(8));
    // Detaching drops the partner and the bonus of the key but keeps the entry, so key 30 is still
    // found at index 2.
    record->mDetachPairKey(20);
    EXPECT_EQ(record->pairPartner[1], 255);
    EXPECT_EQ(record->bonus[1].values[0], 0);
    EXPECT_EQ(record->bonus[0].values[0], 100);
    EXPECT_FALSE(record->mHasPairPartner(8));
    EXPECT_EQ(record->mFindPairKey(30), 2);
    EXPECT_EQ(record->mFindPairKey(40), -1);
    record->mSetValueOfKey(30, 77);
    EXPECT_EQ(record->pairValue[2], 77);
    // A key past pairCount is not in the list.
    record->pairKey[5] = 60;
    EXPECT_FALSE(record->mPairListContains(60));
    // A damaged count above the 48 slots reads no further than them.
    record->pairCount = 200;
    EXPECT_EQ(record->mGetPairCount(), kPairCapacity);
    record->mAddPairEntry(61, 1);
    EXPECT_EQ(record->pairCount, 200) << "a full list takes no key";
}

// ---------------------------------------------------------------- weapons

// Item rows 101..107 of categories 1..7, and 200 without a category.
class WeaponRows : public ::testing::Test {
protected:
    static std::vector<uint8_t> Rows() {
        std::vector<RowBytes> rows;
        // Id 100 + c carries category c in byte 235, so the category can be read from the last
        // digit in the cases.
        for (uint16_t c = 1; c <= 7; ++c) rows.push_back(fixtures::ItemRow(static_cast<uint16_t>(100 + c), 1, 0).u8(235, static_cast<uint8_t>(c)));
        rows.push_back(fixtures::ItemRow(200, 1, 0));
        return MakePlainMember(rows);
    }
    BoundTable<clsItemDat> mItems{&g_ItemDat, Rows()};
};

void Wield(stcCharaRecord* record, int slot, uint16_t itemId, uint8_t kind = 1) {
    record->equip[slot].itemId = itemId;
    record->equip[slot].kind = kind;
}

// Numbers the unordered pairs of categories 1 to 7 row by row: 1/1 is 0, 1/7 is 6, 2/2 is 7. For
// 5/7 the rows before hold 7 + 6 + 5 + 4 = 22 pairs and 7 is two past 5, which makes 24. The
// result is also 0 when the second slot is empty, has kind 8 or holds an item without a category,
// so 0 alone does not tell 1/1 from no pair.
TEST_F(WeaponRows, WeaponPairNumbers) {
    const struct {
        uint16_t slot0, slot1;
        uint8_t kind1;
        int32_t pair;
    } cases[] = {
        {107, 107, 1, 27}, {101, 107, 1, 6}, {107, 101, 1, 6}, {101, 101, 1, 0}, {101, 102, 1, 1},
        {102, 102, 1, 7}, {103, 103, 1, 13}, {104, 104, 1, 18}, {105, 107, 1, 24}, {106, 106, 1, 25},
        {107, 0, 1, 0},   {107, 107, 8, 0},  {107, 200, 1, 0},
    };
    for (const auto& c : cases) {
        auto record = NewRecord();
        Wield(record.get(), 0, c.slot0);
        if (c.slot1 != 0) Wield(record.get(), 1, c.slot1, c.kind1);
        EXPECT_EQ(record->mGetWeaponPairIndex(), c.pair) << c.slot0 << "/" << c.slot1 << " kind " << int(c.kind1);
    }
}

TEST_F(WeaponRows, EquipmentQueries) {
    auto record = NewRecord();
    EXPECT_FALSE(record->mHasAnyEquipment());
    EXPECT_FALSE(record->mHasItemId(0)) << "an empty slot is no item 0";
    Wield(record.get(), 0, 104);
    // Id 200 in slot 3 has kind 9: it can be found by id, but the count below stays at 1.
    Wield(record.get(), 3, 200, 9);
    EXPECT_TRUE(record->mHasAnyEquipment());
    EXPECT_EQ(record->mCountEquipment(), 1);
    EXPECT_TRUE(record->mHasItemId(200));
    EXPECT_TRUE(record->mHasEquippedItemKind(4));
    EXPECT_FALSE(record->mHasEquippedItemKind(5));
}

// ---------------------------------------------------------------- stats

TEST(CharaRecordStats, ViewsByAttackAndStatType) {
    auto record = NewRecord();
    for (int k = 2; k <= 7; ++k) record->stat[k] = 10 * k + 1;  // 21 31 41 51 61 71
    // mGetAttackStat reads attackType from the record, while the other two take the type as an
    // argument. Types 0 and 8 match no stat: the attack view falls back to stat 2, and the others
    // answer 0.
    const struct {
        int32_t type;
        int64_t attack, byType, defence;
    } cases[] = {
        {0, 21, 0, 0},           {1, (51 + 21) / 2, 21, 31}, {2, 21, 41, 71},
        {3, 21, 61, 31},         {4, (61 + 21) / 2, 41, 31}, {5, (61 + 51) / 2, (51 + 21) / 2, 31},
        {6, 21, (61 + 51) / 2, 31}, {7, 41, 71, 71},         {8, 21, 0, 0},
    };
    for (const auto& c : cases) {
        record->attackType = static_cast<uint8_t>(c.type);
        EXPECT_EQ(record->mGetAttackStat(), c.attack) << c.type;
        EXPECT_EQ(record->mGetStatByType(c.type), c.byType) << c.type;
        EXPECT_EQ(record->mGetDefenceStat(c.type), c.defence) << c.type;
    }
    EXPECT_EQ(record->mGetStatTotal(), 21 + 31 + 41 + 51 + 61 + 71);
    EXPECT_EQ(record->mGetHighestStat(), 71);
    // With stats that are all negative the highest is 0, not -5.
    for (int k = 2; k <= 7; ++k) record->stat[k] = -5;
    EXPECT_EQ(record->mGetHighestStat(), 0);
}

// Stored records hold stats 64 bits wide: the mean of two is taken without
// overflowing their sum, truncated toward zero as (a + b) / 2 would be.
TEST(CharaRecordStats, MeansOfTwoStatsNeverOverflow) {
    constexpr int64_t kMax = INT64_MAX, kMin = INT64_MIN;
    // Truncation shows in the small pairs: -3 + 2 = -1 halves to 0, and -3 + -4 = -7 halves to -3,
    // not -4.
    const struct {
        int64_t a, b, mean;
    } cases[] = {
        {kMax, kMax, kMax},         {kMax - 1, kMax, kMax - 1}, {kMin, kMin, kMin},
        {kMin + 1, kMin, kMin + 1}, {kMax, kMin, 0},            {-3, 2, 0},
        {-3, -4, -3},               {3, 4, 3},
    };
    auto record = NewRecord();
    for (const auto& c : cases) {
        record->stat[2] = c.a;
        // Stats 5 and 6 get the same value because attack type 1 pairs stat 2 with 5 and type 4
        // pairs it with 6; stat types 5 and 4 use the same pairs.
        record->stat[5] = c.b;
        record->stat[6] = c.b;
        for (const uint8_t attackType : {uint8_t{1}, uint8_t{4}}) {
            record->attackType = attackType;
            EXPECT_EQ(record->mGetAttackStat(), c.mean) << c.a << " " << c.b << " attack type " << int{attackType};
        }
        for (const int32_t type : {4, 5}) {
            EXPECT_EQ(record->mGetStatByType(type), c.mean) << c.a << " " << c.b << " stat type " << type;
        }
    }
}

// ---------------------------------------------------------------- merging

// Roster records 3 and 4 as merge members with base stats 100, 200, ...
class MergeRoster : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i : {3, 4}) {
            stcCharaRecord& m = g_GameWork.roster[i];
            m.mClear();
            // byte4448 is the number that mAddMember notes for a member, so it must equal the
            // roster index by which splitting later finds the record.
            m.byte4448 = static_cast<uint8_t>(i);
            m.hp = 50;
            m.flag6130 = 1;
            for (int k = 0; k < 8; ++k) m.stat[8 + k] = 100 * (k + 1);
        }
    }
    void TearDown() override {
        for (int i : {3, 4}) g_GameWork.roster[i].mClear();
    }
};

// The first member gives 30 percent and the second 20, so stat 0 gathers 30 + 20 = 50. The second
// arguments add up in memberAmount, 1 + 2 = 3.
TEST_F(MergeRoster, EachMemberAddsItsShareOfTheBaseStats) {
    stcMergeInfo merge;
    merge.mAddMember(&g_GameWork.roster[3], 1);
    merge.mAddMember(&g_GameWork.roster[4], 2);
    EXPECT_EQ(merge.memberCount, 2);
    EXPECT_EQ(merge.member[0], 3);
    EXPECT_EQ(merge.member[1], 4);
    EXPECT_EQ(merge.member[2], -1);
    EXPECT_EQ(merge.memberAmount, 3);
    // 30 % of the first member's stats, then 20 % of the second's.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(merge.memberStat[k], 100 * (k + 1) * 30 / 100 + 100 * (k + 1) * 20 / 100) << k;
}

TEST_F(MergeRoster, HabitsOfKind71RaiseTheShare) {
    // Half the habit values, at least 1, and 12 once they pass 25.
    const struct {
        // Halving truncates: level 3 gives 1 and level 25 gives 12. Level 1 would give 0 and is
        // raised to 1.
        int32_t level;
        int32_t bonus;
    } cases[] = {{1, 1}, {3, 1}, {10, 5}, {25, 12}, {26, 12}, {60, 12}};
    for (const auto& c : cases) {
        stcCharaRecord& member = g_GameWork.roster[4];
        member.equip[2].itemId = 300;
        // Four habit slots are open and the habit sits in the second, so the search has to look
        // past the first place.
        member.equip[2].habitSlots = 4;
        member.equip[2].habit[1].habitId = 71;
        member.equip[2].habit[1].habitLevel = c.level;
        EXPECT_EQ(gGetMergeHabitBonus(&member), c.bonus) << c.level;
        stcMergeInfo merge;
        merge.mAddMember(&g_GameWork.roster[3], 0);
        const int64_t first = merge.memberStat[0];
        merge.mAddMember(&member, 0);
        // The bonus adds to the 20 percent share, and on a base stat of 100 a percent is a point:
        // level 10 gives 20 + 5 = 25.
        EXPECT_EQ(merge.memberStat[0] - first, 20 + c.bonus) << c.level;
    }
}

// A null member has no stats of its own, so 20 percent of what is gathered so far is added. It
// takes a place and is counted, though its number stays -1.
TEST_F(MergeRoster, AnEmptyMemberGrowsTheGatheredStats) {
    stcMergeInfo merge;
    merge.mAddMember(&g_GameWork.roster[3], 0);  // 30 % of 100 = 30
    merge.mAddMember(nullptr, 0);                // + 30 x 20 / 100 = 6
    EXPECT_EQ(merge.member[1], -1);
    EXPECT_EQ(merge.memberCount, 2);
    EXPECT_EQ(merge.memberStat[0], 36);
    merge.mAddMember(nullptr, 0);
    merge.mAddMember(nullptr, 0);
    merge.mAddMember(nullptr, 0);
    EXPECT_EQ(merge.memberCount, 4) << "a fifth member finds no place";
}

TEST_F(MergeRoster, SplittingListsTheMembersAndSetsThemFree) {
    const struct {
        const char* name;
        int64_t mergedHp;
        int64_t memberHp;
    } cases[] = {{"merged character standing", 10, 50}, {"merged character down", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The split changes the hp and flags of the roster records, so each case starts from fresh
        // ones.
        SetUp();
        auto merged = NewRecord();
        merged->hp = c.mergedHp;
        merged->linkActive = 2;
        // Splitting brings the passive slots back to 2 and wipes the entries past them; ids 500 to
        // 505 show where the cut falls.
        merged->equippedPassiveSlots = 5;
        for (int i = 0; i < 6; ++i) merged->equippedPassive[i] = static_cast<uint16_t>(500 + i);
        merged->merge.mAddMember(&g_GameWork.roster[3], 1);
        merged->merge.mAddMember(&g_GameWork.roster[4], 1);

        int32_t count = -1;
        int16_t list[4] = {-9, -9, -9, -9};
        EXPECT_EQ(merged->mSplitMerged(&count, list, 4), 2);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(list[0], 3);
        EXPECT_EQ(list[1], 4);
        for (int i : {3, 4}) {
            EXPECT_EQ(g_GameWork.roster[i].flag8403, 1) << i;
            EXPECT_EQ(g_GameWork.roster[i].flag6130, 0) << i;
            // A merged character at 0 HP takes its members down with it; one still standing leaves
            // their 50 alone.
            EXPECT_EQ(g_GameWork.roster[i].hp, c.memberHp) << i;
        }
        EXPECT_EQ(merged->merge.memberCount, 0);
        EXPECT_EQ(merged->merge.member[0], -1);
        EXPECT_EQ(merged->merge.memberStat[0], 0);
        EXPECT_EQ(merged->linkActive, 0);
        EXPECT_EQ(merged->equippedPassiveSlots, 2);
        EXPECT_EQ(merged->equippedPassive[1], 501);
        EXPECT_EQ(merged->equippedPassive[2], 0);
        EXPECT_EQ(merged->equippedPassiveCount, 2);
    }
}

TEST_F(MergeRoster, SplittingHonoursTheListCapacityAndDamagedNumbers) {
    auto merged = NewRecord();
    // Written directly, without mAddMember, so that a number past the roster can stand between two
    // valid ones; it must be skipped without ending the walk.
    merged->merge.memberCount = 3;
    merged->merge.member[0] = 3;
    merged->merge.member[1] = 64;  // past the roster: no record
    merged->merge.member[2] = 4;
    int32_t count = 0;
    int16_t list[1] = {-9};
    // The result counts the numbers that went into the list, here 1, not the members that were
    // held.
    EXPECT_EQ(merged->mSplitMerged(&count, list, 1), 1);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(g_GameWork.roster[4].flag8403, 1) << "members past the list are set free all the same";

    // A temporary record's members are temporary records, up to 159.
    stcCharaRecord& temp = g_TempCharaRecords[100];
    temp.mClear();
    auto enemy = NewRecord();
    // Origin 1 makes the member numbers index g_TempCharaRecords instead of the roster; 160 is one
    // past the last usable number and is left out.
    enemy->origin = 1;
    enemy->merge.memberCount = 2;
    enemy->merge.member[0] = 100;
    enemy->merge.member[1] = 160;
    int16_t enemyList[4] = {};
    EXPECT_EQ(enemy->mSplitMerged(&count, enemyList, 4), 1);
    EXPECT_EQ(enemyList[0], 100);
    EXPECT_EQ(temp.flag8403, 1);
    temp.mClear();
}

TEST(CharaRecordMerge, SplittingARecordThatIsNotMergedChangesNothing) {
    auto record = NewRecord();
    record->linkActive = 3;
    record->equippedPassiveSlots = 4;
    int32_t count = 7;
    // Without members the call returns 0 and leaves its outputs alone, so a null list is allowed
    // here and count keeps its 7.
    EXPECT_EQ(record->mSplitMerged(&count, nullptr, 0), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(record->linkActive, 3);
    EXPECT_EQ(record->equippedPassiveSlots, 4);
}

// ---------------------------------------------------------------- after a battle

int g_Recalcs = 0;
// Counts the calls that reach g_RecalcCharacterHook; its arguments do not matter to the test.
void CountRecalc(stcCharaRecord*, int32_t, int32_t) { ++g_Recalcs; }

// A character at 0 HP loses 1603 from slot 2, the first match in slot order, while 1605 in slot 3
// survives. The loss brings one recalculation on top of the one the reset makes anyway, hence 2
// against 1.
TEST(CharaRecordReset, ADownedCharacterLosesTheFirstItemOf1600To1609Only) {
    const struct {
        const char* name;
        int64_t hp;
        uint16_t slot2, slot3;
        int recalcs;
    } cases[] = {
        {"down", 0, 1603, 1605, 2},
        {"standing", 5, 1603, 1605, 1},
    };
    g_RecalcCharacterHook = CountRecalc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Recalcs = 0;
        auto record = NewRecord();
        record->hp = c.hp;
        // -1 marks an unused link; 0 would name roster record 0.
        record->linkPartner[0] = record->linkPartner[1] = -1;
        record->equip[0].itemId = 1700;
        record->equip[2].itemId = c.slot2;
        record->equip[3].itemId = c.slot3;
        record->mResetAfterBattle();
        EXPECT_EQ(record->equip[0].itemId, 1700);
        EXPECT_EQ(record->equip[2].itemId, c.hp <= 0 ? 0 : c.slot2);
        EXPECT_EQ(record->equip[3].itemId, c.slot3);
        EXPECT_EQ(g_Recalcs, c.recalcs);
    }
    // The hook is a global, so it is taken out before other tests run.
    g_RecalcCharacterHook = nullptr;
}

TEST(CharaRecordReset, BattleStateIsClearedAndTheBattleCounted) {
    auto record = NewRecord();
    record->linkPartner[0] = record->linkPartner[1] = -1;
    record->battleCount = 199;
    record->origin = 1;
    record->statusTurns[63] = 2;
    record->situational[7] = 5;
    // battleBytes starts at record byte 4474, so index 3 is byte 4477, which the reset clears, and
    // index 4 is byte 4478.
    record->battleBytes[4477 - 4474] = 1;
    record->battleBytes[4478 - 4474] = 2;  // kept
    record->flag6129 = record->flag6130 = record->flag8403 = 1;
    record->byte9066 = 40;  // kept
    for (int b : {9061, 9062, 9064, 9065, 9067, 9069, 9070, 9071, 9072}) record->mTailByte(b) = 3;
    record->mResetAfterBattle();
    EXPECT_EQ(record->battleCount, 200);
    EXPECT_EQ(record->origin, 0);
    EXPECT_EQ(record->statusTurns[63], 0);
    EXPECT_EQ(record->situational[7], 0);
    EXPECT_EQ(record->battleBytes[3], 0);
    EXPECT_EQ(record->battleBytes[4], 2);
    EXPECT_EQ(record->flag6129 + record->flag6130 + record->flag8403, 0);
    EXPECT_EQ(record->byte9066, 40);
    for (int b : {9061, 9062, 9064, 9065, 9067, 9069, 9070, 9071, 9072}) EXPECT_EQ(record->mTailByte(b), 0) << b;
    record->mResetAfterBattle();
    EXPECT_EQ(record->battleCount, 200) << "the count stops at 200";
}

// The reset puts the saved equipment back in place of the link's and cuts the passives to two
// slots. The partner is released, with flag6129 down and flag8403 up, and follows the record to 0
// HP. Index 99 has no roster record, so that link is just set to -1.
TEST(CharaRecordReset, WeaponLinksEndAndTheirPartnersAreSetFree) {
    stcCharaRecord& partner = g_GameWork.roster[6];
    partner.mClear();
    partner.flag6129 = 1;
    partner.hp = 30;
    auto record = NewRecord();
    record->linkPartner[0] = 6;
    record->linkPartner[1] = 99;  // past the roster
    record->equip[0].itemId = 1;
    record->savedEquip[0].itemId = 2;
    record->equippedPassiveSlots = 4;
    record->equippedPassiveCount = 4;
    record->equippedPassive[3] = 77;
    record->hp = 0;
    record->mResetAfterBattle();
    EXPECT_EQ(record->equip[0].itemId, 2);
    EXPECT_EQ(record->equippedPassive[3], 0);
    EXPECT_EQ(record->equippedPassiveSlots, 2);
    EXPECT_EQ(partner.flag6129, 0);
    EXPECT_EQ(partner.flag8403, 1);
    EXPECT_EQ(partner.hp, 0);
    EXPECT_EQ(record->linkPartner[0], -1);
    EXPECT_EQ(record->linkPartner[1], -1);
    partner.mClear();
}

// ---------------------------------------------------------------- notes

TEST(CharaRecordNote, TheNoteTakesAtMostItsOwnBytes) {
    // The note holds 55 characters and a terminator. 56 characters fill the entry up to its 64th
    // byte and leave it without a terminator, so the copy has to stop by length.
    const struct {
        const char* name;
        size_t textLength;
        size_t kept;
    } cases[] = {{"short", 5, 5}, {"55 bytes", 55, 55}, {"unterminated 56", 56, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = NewRecord();
        std::memset(record->reserve, 0x5A, sizeof record->reserve);
        // The bytes not named here are zero, which ends the shorter texts; the first eight go to
        // block9080.
        uint8_t entry[64] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memset(entry + 8, 'n', c.textLength);
        record->mSetNoteFrom(entry);
        EXPECT_EQ(std::memcmp(record->block9080, entry, 8), 0);
        EXPECT_EQ(std::strlen(record->note.mChars), c.kept);
        EXPECT_EQ(record->reserve[0], 0x5A) << "the field after the note is untouched";
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- maximum HP

TEST(CharaRecordMaxHp, TheSmallestModifierOfKind17Counts) {
    // An item has two modifiers: a signed percent in rowBytes[0] and [1], its kind in [2] and [3].
    // The smallest one of kind 17 is used, not the sum: -50 and -30 give 1000 x 50 / 100 = 500. At
    // -100 the result of 0 is raised to 1.
    const struct {
        const char* name;
        int8_t value0, value1;
        uint8_t kind0, kind1;
        bool itemInSlot;
        int64_t expected;
    } cases[] = {
        {"-50 and -30 give half", -50, -30, 17, 17, true, 500},
        {"+20 alone", 20, 0, 17, 3, true, 1200},
        {"another kind", -50, -30, 16, 18, true, 1000},
        {"an empty slot's modifiers", -50, -30, 17, 17, false, 1000},
        {"all of it held to 1", -100, 0, 17, 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = NewRecord();
        record->stat[0] = 1000;
        stcItemWork& item = record->equip[2];
        item.itemId = c.itemInSlot ? 50 : 0;
        item.rowBytes[0] = static_cast<uint8_t>(c.value0);
        item.rowBytes[1] = static_cast<uint8_t>(c.value1);
        item.rowBytes[2] = c.kind0;
        item.rowBytes[3] = c.kind1;
        EXPECT_EQ(record->mGetModifiedMaxHp(), c.expected);
    }
}

// A damaged save can store maxima and stats past what any product or sum of
// them holds in 64 bits: the results are computed wide, then held.
TEST(CharaRecordMaxHp, StoredValuesPastTheRangeAreHeld) {
    constexpr int64_t kMax = INT64_MAX;
    constexpr int64_t kMin = INT64_MIN;
    // 2^62 x 50 no longer fits in 64 bits although the result, 2^61, does. A result above the top
    // is held to kMax, and a negative maximum gives 1.
    const struct {
        const char* name;
        int64_t maxHp;
        int8_t modifier;
        int64_t expected;
    } cases[] = {
        {"2^62 halved", int64_t{1} << 62, -50, int64_t{1} << 61},
        {"the top doubled", kMax, 100, kMax},
        {"the top raised by 27", kMax - 5, 27, kMax},
        {"the bottom held to 1", kMin, 20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = NewRecord();
        record->stat[0] = c.maxHp;
        stcItemWork& item = record->equip[1];
        item.itemId = 50;
        item.rowBytes[0] = static_cast<uint8_t>(c.modifier);
        item.rowBytes[2] = 17;
        EXPECT_EQ(record->mGetModifiedMaxHp(), c.expected);
    }

    // Holding has to wait for the full sum: in the last row, holding after the second stat would
    // lose one kMax and end far below 11.
    const struct {
        const char* name;
        int64_t stats[6];
        int64_t total;
    } totals[] = {
        {"six at the top", {kMax, kMax, kMax, kMax, kMax, kMax}, kMax},
        {"six at the bottom", {kMin, kMin, kMin, kMin, kMin, kMin}, kMin},
        {"past the top on the way, in range at the end", {kMax, kMax, -kMax, -kMax, 5, 6}, 11},
    };
    for (const auto& c : totals) {
        SCOPED_TRACE(c.name);
        auto record = NewRecord();
        for (int32_t k = 2; k <= 7; ++k) record->stat[k] = c.stats[k - 2];
        EXPECT_EQ(record->mGetStatTotal(), c.total);
    }
}

// ---------------------------------------------------------------- class row and magic

TEST(CharaRecordClassRow, RowIndicesAndTheMergedValue) {
    // 1020 is the second row and so has index 1; the 80 given with it reads back as 84 through
    // mGetAnimeIdPlus4.
    std::vector<RowBytes> rows = {fixtures::ClassRow(1010, 70), fixtures::ClassRow(1020, 80)};
    rows[1].u16(440, 33);
    BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, MakePlainMember(rows));
    EXPECT_EQ(gFindClassRowIndex(1020), 1);
    EXPECT_EQ(gFindClassRowIndex(0), -1);
    EXPECT_EQ(gFindClassRowIndex(1030), -1);

    auto record = NewRecord();
    record->classId = 1020;
    record->mUpdateClassRowIndex();
    EXPECT_EQ(record->classRow, 1);
    EXPECT_EQ(record->mGetAnimeIdPlus4(record->mGetClassRow()), 84);
    EXPECT_EQ(record->mGetClassValue440(), 33);
    // Having a merge member adds 10: 33 becomes 43, and without a class row the value is the 10
    // alone.
    record->merge.memberCount = 1;
    EXPECT_EQ(record->mGetClassValue440(), 43);

    record->classId = 0;
    // The row index is stored in the record, so it has to be updated after classId changes.
    record->mUpdateClassRowIndex();
    EXPECT_EQ(record->mGetClassRow(), nullptr);
    EXPECT_EQ(record->modelId, -1);
    EXPECT_EQ(record->mGetClassValue440(), 10) << "a merged character without a row";
}

TEST(CharaRecordMagic, KnownMagicNeedsAnEntryInCountWithALevel) {
    // Level 0 already counts as known; the cleared record leaves entry 0 at that level. The third
    // entry is filled in but lies past the count of 2.
    auto record = NewRecord();
    record->magicCount = 2;
    record->magicId[0] = 20011;
    record->magicId[1] = 20012;
    record->magicLevel[1] = -1;
    record->magicId[2] = 20013;
    EXPECT_TRUE(record->mKnowsMagic(20011));
    EXPECT_FALSE(record->mKnowsMagic(20012)) << "a negative level";
    EXPECT_FALSE(record->mKnowsMagic(20013)) << "past magicCount";
    record->magicCount = 120;  // damaged: read no further than the list
    EXPECT_TRUE(record->mKnowsMagic(20013));
}

TEST(CharaRecordRoster, Class100FactorFromTheLastSuchCharacter) {
    // The roster count is global and is put back to 0 at the end; without a character of class 100
    // the factor is 0.
    g_GameWork.rosterCount = 3;
    for (int i = 0; i < 3; ++i) g_GameWork.roster[i].mClear();
    EXPECT_FLOAT_EQ(gGetClass100Factor(), 0.0f);
    g_GameWork.roster[0].classId = 100;
    // This one must be passed over: record 2 comes later, so its level of 650 gives the factor.
    g_GameWork.roster[0].level = 9999;
    g_GameWork.roster[2].classId = 100;
    g_GameWork.roster[2].level = 650;
    EXPECT_FLOAT_EQ(gGetClass100Factor(), -2.5f - 0.03f * 2);
    g_GameWork.roster[0].mClear();
    g_GameWork.roster[2].mClear();
    g_GameWork.rosterCount = 0;
}

}  // namespace

namespace {

TEST(CharaRecordTitle, TheSpecialTitleIsCutAt62Bytes) {
    const struct {
        const char* name;
        size_t length;
        size_t kept;
    } cases[] = {{"short", 9, 9}, {"62 bytes", 62, 62}, {"63 bytes", 63, 62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text 50196 is the one mSetSpecialTitle fetches, so it is loaded with the length of the
        // case.
        std::vector<uint8_t> file = fixtures::MakeGameStringFile({{50196, 0, std::string(c.length, 't')}});
        gLoadGameText(file.data(), file.size());
        auto record = NewRecord();
        record->origin = 2;
        // With no zeros left in the field, strlen gives the kept length only if the copy wrote its
        // own terminator.
        std::memset(record->title, 'x', sizeof record->title);
        record->mSetSpecialTitle();
        EXPECT_EQ(std::strlen(record->title), c.kept);
        EXPECT_EQ(record->origin, 0);
        EXPECT_EQ(record->mGetWord8916(), 1u);
        // Released before the next case loads its own file and this one goes out of scope.
        g_GameText.mRelease();
    }
}

}  // namespace
