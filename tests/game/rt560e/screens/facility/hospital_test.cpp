// The hospital: the heal quote's cases (missing HP and SP, death, staff
// discount, passive 476, 64-bit maxima), a single heal and the totals at
// their caps, the gift list by thresholds, rank before flag 3221, rows
// without an item or past 64, and a gift with bag and warehouse full; the
// task reached by screen 80 and left through event script 10.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/hospital.h"
#include "game/rt560e/screens/facility/services/facility_services.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/screens/facility/facility_task_fixture.h"

namespace hospital_test {

// The fixture writers' rows are the tables' rows.
static_assert(fixtures::kHospitalGiftRowSize == stcHospitalGiftDat::kRowSize &&
              fixtures::kSpecialItemRowSize == stcSpecialItemData::kRowSize &&
              fixtures::kMusicRowSize == stcMusicDat::kRowSize);

// These are the sizes of the structs in memory, pinned here as plain numbers. A field added to one
// of them fails the build at this line, before a table is read with shifted columns.
static_assert(sizeof(stcHospitalGiftDat) == 16 && sizeof(stcSpecialItemData) == 6 && sizeof(stcMusicDat) == 208);

// Builds a character with nothing but the values a quote depends on. mClear comes first so that
// equipment, status values and origin start out empty and add nothing to the price. stat[0] is the
// HP maximum and stat[1] the SP maximum. The default level 1 keeps the death fee at its smallest,
// 15.
stcCharaRecord Chara(int64_t maxHp, int64_t hp, int64_t maxSp, int64_t sp, int16_t level = 1) {
    stcCharaRecord r;
    r.mClear();
    r.stat[0] = maxHp;
    r.hp = hp;
    r.stat[1] = maxSp;
    r.sp = sp;
    r.level = level;
    return r;
}

// The expected prices follow one sum: a third of the missing HP, rounded down but at least 1, plus
// 2 for each missing SP. A character at 0 HP adds 15 per level, and the sum is then doubled. Each
// staff member takes off a tenth. For 30 missing HP, dead at level 10: (10 + 150) * 2 = 320. For
// 300 missing, dead at level 1 with 3 staff: (100 + 15) * 2 = 230, less 30 percent = 161.
TEST(HospitalQuote, PricesFollowTheMissingHpSpDeathAndStaff) {
    const struct {
        // HP is 64 bits wide: the 5,000,000,000 case has 4,999,999,999 missing, more than 32 bits
        // hold, and a third of it is 1,666,666,666.
        int64_t maxHp, hp, maxSp, sp;
        int16_t level;
        int32_t staff;
        int64_t price;
    } cases[] = {
        {100, 98, 10, 10, 1, 0, 1},   {100, 97, 10, 10, 1, 0, 1},    {100, 94, 10, 10, 1, 0, 2},
        {100, 100, 10, 9, 1, 0, 2},   {100, 100, 10, 10, 1, 0, 0},   {30, 0, 10, 10, 10, 0, 320},
        {100, 70, 10, 6, 1, 2, 14},   {300, 0, 10, 10, 1, 3, 161},   {5000000000, 1, 10, 10, 1, 0, 1666666666},
        {100, 100, 10, 10, 1, 12, 0},
    };
    for (const auto& c : cases) {
        const stcCharaRecord r = Chara(c.maxHp, c.hp, c.maxSp, c.sp, c.level);
        stcHospitalQuote q;
        gHospitalQuote(&q, &r, c.staff);
        EXPECT_EQ(q.mPrice, c.price) << c.maxHp << "/" << c.hp << " staff " << c.staff;
    }
    // 100 with 3 staff is 70; 1 stays 1 with ten.
    stcCharaRecord r = Chara(400, 100, 10, 10);  // 300 missing: 100
    stcHospitalQuote q;
    gHospitalQuote(&q, &r, 3);
    EXPECT_EQ(q.mPrice, 70);
    // One missing HP divides to 0 and is raised to 1, and ten staff, a full 100 percent off, do
    // not bring it below 1. A character who needs nothing still pays 0, as the last table case
    // shows with 12 staff.
    r = Chara(100, 99, 10, 10);
    gHospitalQuote(&q, &r, 10);
    EXPECT_EQ(q.mPrice, 1);
    EXPECT_EQ(q.mHpDiff, 1);
}

TEST(HospitalQuote, AnEffectKind17ItemLowersTheTargetAndTheSideByteMultiplies) {
    stcCharaRecord r = Chara(200, 200, 10, 10);
    r.equip[1].itemId = 1001;
    r.equip[1].rowBytes[2] = 17;
    // The byte holds a signed percentage: -50 is stored as 206 and must be read back as signed. It
    // lowers the target from 200 to 100, so a character at 200 HP is 100 above it.
    r.equip[1].rowBytes[0] = static_cast<uint8_t>(-50);
    stcHospitalQuote q;
    gHospitalQuote(&q, &r, 0);
    EXPECT_EQ(q.mHpDiff, -100) << "kept as the rule states: the target is half the maximum";
    // The difference may go negative, but the amount to heal stops at 0, so the heal neither takes
    // HP away nor produces a negative price.
    EXPECT_EQ(q.mHpAmount, 0);
    EXPECT_EQ(q.mPrice, 0);
    r = Chara(100, 97, 10, 10);
    // Three missing HP cost 1 for a character of origin 0; origin 1 makes that 5.
    r.origin = 1;
    gHospitalQuote(&q, &r, 0);
    EXPECT_EQ(q.mPrice, 5);
}

// Holds the global game state and the item table for one test. It clears the state on entry and
// again on exit, so totals, gift flags and storage don't leak from one test into the next.
class HospitalWork {
public:
    HospitalWork() {
        Clear();
        std::vector<fixtures::RowBytes> items;
        items.push_back(fixtures::ItemTableRow(2001).rank(5).price(10).row());
        items.push_back(fixtures::ItemTableRow(2002).rank(35).price(10).row());
        items.push_back(fixtures::ItemTableRow(2003).rank(1).price(10).row());
        mItems = fixtures::MakePlainMember(items);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and can't
        // be used in a constructor.
        EXPECT_TRUE(gBindDataBase(&g_ItemDat, mItems.data(), mItems.size(), "mitem.dat"));
    }
    // The tables are cleared in the destructor's body, before the members are destroyed, so the
    // row bytes outlive their binding.
    ~HospitalWork() {
        Clear();
        g_ItemDat.mClear();
        g_HospitalGiftDat.mClear();
    }
    HospitalWork(const HospitalWork&) = delete;
    HospitalWork& operator=(const HospitalWork&) = delete;
    // The rows are kept in a member since the binding is given a pointer to them. A failed
    // assertion here leaves only this method; the calling test goes on.
    void Gifts(const std::vector<fixtures::RowBytes>& rows) {
        mGifts = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_HospitalGiftDat, mGifts.data(), mGifts.size(), "HOSPITAL.dat"));
    }
    static void Clear() {
        // The gift flags, one byte for each gift row, indexed by the row's number and not by its
        // place in the gift list.
        std::memset(g_GameWork.block4024, 0, sizeof g_GameWork.block4024);
        g_HospitalHpTotal = g_HospitalSpTotal = 0;
        gSetHospitalRevivals(0);
        g_GameWork.money = 0;
        std::memset(g_GameWork.GameFlags, 0, sizeof g_GameWork.GameFlags);
        for (stcItemWork& e : g_GameWork.bag) e.mClear();
        for (stcItemWork& e : g_GameWork.warehouse) e.mClear();
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
        g_GameWork.rosterCount = 0;
        g_HospitalGifts.mCount = 0;
    }

private:
    std::vector<uint8_t> mItems, mGifts;
};

TEST(Hospital, ASingleHealPaysReachesTheTargetsAndStopsTheTotalsAtTheirCaps) {
    HospitalWork work;
    g_GameWork.rosterCount = 1;
    stcCharaRecord& r = g_GameWork.roster[0];
    r = Chara(100, 0, 20, 10, 10);
    // The status adds 30 after the doubling for death. The whole price is 33 for the HP, 20 for
    // the SP and 150 for death at level 10, doubled to 406, plus 30 = 436.
    r.statusValue[3] = 2;
    g_GameWork.money = 1000;
    // Five below the cap, so the 100 HP healed would overshoot it: the total has to stop at the
    // cap. The SP total has room and simply goes from 7 to 17.
    g_HospitalHpTotal = kHospitalTotalCap - 5;
    g_HospitalSpTotal = 7;
    gSetHospitalRevivals(kHospitalRevivalCap);
    stcHospitalQuote q;
    gHospitalQuote(&q, &r, 0);
    EXPECT_EQ(q.mPrice, (33 + 20 + 150) * 2 + 30);
    ASSERT_TRUE(gHospitalHealOne(&r));
    EXPECT_EQ(g_GameWork.money, 1000 - q.mPrice);
    EXPECT_EQ(r.hp, 100);
    EXPECT_EQ(r.sp, 20);
    EXPECT_EQ(r.statusValue[3], 0);
    EXPECT_EQ(g_HospitalHpTotal, kHospitalTotalCap);
    EXPECT_EQ(g_HospitalSpTotal, 17);
    EXPECT_EQ(gGetHospitalRevivals(), kHospitalRevivalCap);
    EXPECT_FALSE(gHospitalHealOne(&r)) << "nothing left to pay";
    EXPECT_FALSE(gHospitalHealAll());
    // Fifty missing HP cost 16. The refusal must come before any healing, so the HP is checked as
    // well as the result.
    r.hp = 50;
    g_GameWork.money = 3;
    EXPECT_FALSE(gHospitalHealAll()) << "16 is more than the money";
    EXPECT_EQ(r.hp, 50);
}

TEST(Hospital, GiftsAppearAtTheirThresholdsAndHighRanksWaitForFlag3221) {
    HospitalWork work;
    // The row arguments are the HP total, the SP total, the revivals and the item. With all totals
    // at 0 only the third row and the two after it meet their thresholds: 2002 is held back by its
    // rank, 0 is no item and 4444 has no row in the item table.
    work.Gifts({fixtures::HospitalGiftRow(100, 0, 0, 2001), fixtures::HospitalGiftRow(0, 50, 2, 2003),
                fixtures::HospitalGiftRow(0, 0, 0, 2002), fixtures::HospitalGiftRow(0, 0, 0, 0),
                fixtures::HospitalGiftRow(0, 0, 0, 4444)});
    gHospitalBuildGiftList();
    EXPECT_EQ(g_HospitalGifts.mCount, 0) << "rank 35 before flag 3221; rows without an item are skipped";
    g_HospitalHpTotal = 100;
    g_HospitalSpTotal = 50;
    // One revival is short of the second row's 2, so that row stays out although its SP total is
    // reached; a row needs all its thresholds met.
    gSetHospitalRevivals(1);
    gHospitalBuildGiftList();
    ASSERT_EQ(g_HospitalGifts.mCount, 1);
    EXPECT_EQ(g_HospitalGifts.mRows[0], 0);
    gSetHospitalRevivals(2);
    gSetGameFlag(3221);
    gHospitalBuildGiftList();
    ASSERT_EQ(g_HospitalGifts.mCount, 3);
    EXPECT_EQ(g_HospitalGifts.mItems[2].itemId, 2002);
    // The argument is a place in the gift list. All of the first three rows are listed here, so
    // place 1 is also row 1 and flag 1 is set.
    ASSERT_TRUE(gHospitalTakeGift(1));
    EXPECT_EQ(g_GameWork.bag[0].itemId, 2003);
    EXPECT_EQ(g_GameWork.block4024[1], 1);
    EXPECT_EQ(g_HospitalGifts.mCount, 2);
    gHospitalBuildGiftList();
    EXPECT_EQ(g_HospitalGifts.mCount, 2) << "a gift is given once";

    // Bag and warehouse full: the gift stays, its flag clear.
    for (stcItemWork& e : g_GameWork.bag) e.itemId = 9;
    for (stcItemWork& e : g_GameWork.warehouse) e.itemId = 9;
    EXPECT_FALSE(gHospitalTakeGift(0));
    EXPECT_EQ(g_GameWork.block4024[0], 0);
    EXPECT_EQ(g_HospitalGifts.mCount, 2);
}

TEST(Hospital, RowsPastSixtyFourHaveNoFlagAndAreIgnored) {
    HospitalWork work;
    // Every row has thresholds of 0 and an item of rank 5, so nothing but the limit of 64 can keep
    // a row out of the list.
    std::vector<fixtures::RowBytes> rows(70, fixtures::HospitalGiftRow(0, 0, 0, 2001));
    work.Gifts(rows);
    EXPECT_EQ(gHospitalGiftRowCount(), 64);
    gHospitalBuildGiftList();
    EXPECT_EQ(g_HospitalGifts.mCount, 64);
    const int64_t money = g_GameWork.money;
    for (int32_t i = 0; i < 64; ++i) g_GameWork.block4024[i] = 1;
    gHospitalBuildGiftList();
    EXPECT_EQ(g_HospitalGifts.mCount, 0);
    EXPECT_EQ(g_GameWork.money, money) << "no row's flag reaches the money";
}

// ---------------------------------------------------------------- the task

class HospitalScreen : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        FacilityTaskTest::SetUp();
        RegisterTask(TASK_HOSPITAL, gHospitalTask);
        // The base field starts script 20 on its first call, which opens the hospital. The lambda
        // can read startFacility without a capture because it is a static member.
        RegisterTask(TASK_BASE_FIELD, [](int32_t first) {
            if (first == 0 && startFacility) gStartScript(20, nullptr);
        });
        // Set again for each test, since the static keeps the false that a test leaves in it.
        startFacility = true;
        LoadScripts({{20, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(80)}).End().Bytes()},
                     {10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
    }
    static void Press(int32_t button) { Frame({{button, 2}}); }
    static inline bool startFacility = true;
};

TEST_F(HospitalScreen, ScreenEightyHealsTheChosenCharacterAndCancelLeaves) {
    // Declared inside the test, so it is cleared before the fixture's TearDown runs.
    HospitalWork work;
    g_GameWork.rosterCount = 2;
    g_GameWork.roster[0] = Chara(100, 100, 10, 10);
    g_GameWork.roster[1] = Chara(100, 40, 10, 10);
    g_GameWork.money = 500;
    ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
    Frame();
    ASSERT_EQ(gGetCurrentTaskId(), TASK_HOSPITAL);
    Frame();
    Press(8);
    EXPECT_EQ(g_FacilityState, 1) << "the heal list";
    Press(8);
    EXPECT_EQ(g_GameWork.money, 500) << "the first character needs nothing";
    // Button 1 moves the cursor to the second character, whose 60 missing HP cost 20: 500 becomes
    // 480.
    Press(1);
    Press(8);
    // (The character is then recalculated from its class, which this
    // roster leaves empty.)
    EXPECT_EQ(g_GameWork.money, 480);
    EXPECT_EQ(g_HospitalHpTotal, 60);
    Press(7);
    EXPECT_EQ(g_FacilityState, 0);
    // Without this the base field would start script 20 again as soon as it is entered, and the
    // hospital would reopen instead of staying closed.
    startFacility = false;
    Press(7);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD);
}

}  // namespace hospital_test
