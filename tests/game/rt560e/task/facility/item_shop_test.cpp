// The item shop and its stock: the stock's rules under a seeded gRand (flag
// 2300 by level, flag 2302, room 31 by flag, room 21's map records, the lost
// item), the prices, the grade and its gauge, the sale marks over both tabs,
// the weapon slot of kind-1 classes, the lost item's row, and the shop run
// by the task framework from the base's screen change: a purchase by the
// buttons and cancel through event script 10.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/facility/item_shop.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "game/rt560e/task/facility/services/facility_services.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/task/facility/facility_task_fixture.h"

namespace item_shop_test {

using fixtures::ItemTableRow;
using fixtures::RowBytes;

// A clock that steps by a fixed amount from 0, so that gRand repeats.
int64_t g_ClockTicks = 0;
int64_t FixedClock() { return g_ClockTicks += 977; }
// Starts the clock, the whole random state and the seed over, so the same seed gives the same
// stock whatever was rolled before.
void SeedShopRand(uint32_t seed) {
    g_ClockTicks = 0;
    stcRandState state = {};
    state.clockState = 12345;
    gSetRandState(state);
    gSeedRand(seed);
}

// mitem.dat with every id the stock rules can name, each priced 100; the
// game work's lists and the shop's values empty; gRand seeded under a
// fixed clock.
class ShopWork {
public:
    // Binds the table first, then empties the shop's state, then installs the clock and seeds. A
    // test that does not seed for itself rolls from seed 7.
    ShopWork() {
        std::vector<RowBytes> rows;
        // The kinds follow the id ranges: 101 to 880 get kind 1, 1001 to 1030 kind 9, and the rest
        // kind 20.
        for (uint16_t id = 1; id <= 2710; ++id) {
            uint8_t kind = 20;
            if (id >= 101 && id <= 880) kind = 1;
            if (id >= 1001 && id <= 1030) kind = 9;
            rows.push_back(ItemTableRow(id).price(100).kind(kind).name("item").row());
        }
        mItems = fixtures::MakePlainMember(rows);
        // An EXPECT because googletest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(gBindDataBase(&g_ItemDat, mItems.data(), mItems.size(), "mitem.dat"));
        Clear();
        gSetRandClock(FixedClock);
        SeedShopRand(7);
    }
    // Empties the shared state instead of restoring what was there before. The table is cleared
    // while mItems still holds its bytes, and the fixed clock is taken out so that it does not
    // reach other tests.
    ~ShopWork() {
        Clear();
        g_ItemDat.mClear();
        gSetRandClock(nullptr);
    }
    // A copy's destructor would clear the globals and the table while the first object is still in
    // use.
    ShopWork(const ShopWork&) = delete;
    ShopWork& operator=(const ShopWork&) = delete;

    // The counts are stored apart from the lists, so both must be reset together. Clearing
    // GameFlags also drops the stock flags, which is why tests set their flags after creating a
    // ShopWork.
    static void Clear() {
        for (stcItemWork& e : g_ShopItemList) e.mClear();
        g_GameWork.shopItemCount = 0;
        for (stcItemWork& e : g_GameWork.bag) e.mClear();
        for (stcItemWork& e : g_GameWork.warehouse) e.mClear();
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
        g_LostItem.mClear();
        g_LostItemRow = -1;
        g_ShopGrade = 0;
        g_ShopLevel = 0;
        gSetShopTotalSpent(0);
        g_CurrentRoomId = 0;
        g_GameWork.money = 0;
        std::memset(g_GameWork.GameFlags, 0, sizeof g_GameWork.GameFlags);
        std::memset(g_GameWork.mapRecords, 0, sizeof g_GameWork.mapRecords);
        std::memset(&g_ShopSaleMarks, 0, sizeof g_ShopSaleMarks);
    }

private:
    // The bytes g_ItemDat was bound from; they live as long as the binding.
    std::vector<uint8_t> mItems;
};

// Ids in stock order, as far as shopItemCount goes; entries behind the count are not looked at.
std::vector<int32_t> StockIds() {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < g_GameWork.shopItemCount; ++i) ids.push_back(g_ShopItemList[i].itemId);
    return ids;
}

// An item made by hand, without the item table, so a test can give it a price or kind that its
// table row does not have.
stcItemWork Item(uint16_t id, int32_t price, uint8_t kind = 20) {
    stcItemWork item;
    item.itemId = id;
    item.price = price;
    item.kind = kind;
    return item;
}

// ---------------------------------------------------------------- stock

TEST(ShopStock, Flag2300RollsFortyWeaponsWhoseGradeFollowsTheLevel) {
    ShopWork work;
    gSetGameFlag(2300);
    // The highest grade expected at a shop level, counted from 0.
    const struct {
        int8_t level;
        int32_t highest;
    } cases[] = {{0, 2}, {11, 28}, {12, 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        g_ShopLevel = c.level;
        int32_t seen = -1;
        // Twenty seeds of 40 items make 800 rolls per level: enough to check that the cap is never
        // passed and also that it is reached.
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SeedShopRand(seed);
            gBuildShopStock();
            const std::vector<int32_t> ids = StockIds();
            ASSERT_EQ(ids.size(), 40u);
            EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
            for (const int32_t id : ids) {
                // The grade within a weapon group. Groups begin at 101 and then every 100 ids,
                // except the one from 851, which must be tested first: id 329 gives 228 % 100 =
                // 28, and id 853 gives 2 where the general rule would give 52.
                const int32_t h = id >= 851 ? id - 851 : (id - 101) % 100;
                // Ids 881 to 900 pass this range check but still fail the next one, since 881
                // already gives grade 30.
                EXPECT_TRUE((id >= 851 && id <= 880) || (id >= 101 && id < 901)) << id;
                EXPECT_LE(h, c.highest) << id;
                seen = std::max(seen, h);
            }
        }
        EXPECT_EQ(seen, c.highest) << "the cap is reached";
    }
    EXPECT_EQ(g_LostItemRow, -1) << "no lost item";
}

TEST(ShopStock, Flag2302AlwaysHoldsItsFixedItems) {
    ShopWork work;
    gSetGameFlag(2302);
    g_ShopLevel = 3;
    // The comma operator builds the stock before StockIds reads it, which lets ids be const.
    const std::vector<int32_t> ids = (gBuildShopStock(), StockIds());
    ASSERT_EQ(ids.size(), 15u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2051), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2091), 2);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2111), 2);
    // Five of the 15 items are fixed; the other ten are rolled and need only fall into the allowed
    // ranges.
    for (const int32_t id : ids) {
        const bool potion = (id >= 2002 && id <= 2006) || (id >= 2012 && id <= 2016);
        EXPECT_TRUE(potion || id == 2051 || id == 2091 || id == 2111 || (id >= 2101 && id <= 2103)) << id;
    }
}

TEST(ShopStock, Room31TakesTheRoomOfItsFlag) {
    ShopWork work;
    g_CurrentRoomId = 31;
    g_ShopLevel = 12;
    gSetGameFlag(3903);
    gBuildShopStock();
    std::vector<int32_t> ids = StockIds();
    ASSERT_EQ(ids.size(), 16u) << "room 10's stock";
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_TRUE((ids[i] >= 2091 && ids[i] <= 2095) || (ids[i] >= 2111 && ids[i] <= 2115)) << ids[i];
    }
    // The old flag is cleared before the next is set, so one flag decides at a time; which of the
    // two would win is not tested.
    gClearGameFlag(3903);
    gSetGameFlag(3904);
    gBuildShopStock();
    ids = StockIds();
    EXPECT_EQ(ids, std::vector<int32_t>(8, 2062)) << "room 26's stock";
    gClearGameFlag(3904);
    // Building with nothing to sell must empty the list, not leave room 26's stock standing.
    gBuildShopStock();
    EXPECT_TRUE(StockIds().empty()) << "room 31 without a flag, like room 32, sells nothing";
}

TEST(ShopStock, Room21ListsTheItemsOfPlayedMapsOnceWhileTheNextMapIsOpen) {
    ShopWork work;
    g_CurrentRoomId = 21;
    // value48 is nonzero for a played map, and value56 is the number of the game flag that closes
    // the offer once it is set.
    auto record = [](int32_t i, uint16_t mapId, uint16_t progress, uint16_t flag) {
        g_GameWork.mapRecords[i].mapId = mapId;
        g_GameWork.mapRecords[i].value48 = progress;
        g_GameWork.mapRecords[i].value56 = flag;
    };
    // Each item hangs on two records, the played map and the one ten above it: 105 with 115 gives
    // 2415, and 1006 with 1016 gives 2506.
    record(0, 105, 1, 0);
    record(1, 115, 0, 5000);
    record(2, 1006, 3, 0);
    record(3, 1016, 0, 5001);
    record(4, 106, 0, 0);  // not played: 2416 stays out
    record(5, 116, 0, 0);
    gBuildShopStock();
    EXPECT_EQ(StockIds(), (std::vector<int32_t>{2415, 2506}));
    // Flag 5000 belongs to map 115 alone; 2506 depends on 5001 and stays.
    gSetGameFlag(5000);
    gBuildShopStock();
    EXPECT_EQ(StockIds(), (std::vector<int32_t>{2506})) << "map 115's flag set closes 2415";
}

TEST(ShopStock, TheLostItemJoinsLastAndAFullStockLeavesItOut) {
    ShopWork work;
    // Id 5 is lower than the ids this stock can hold, so finding it in the last row shows that it
    // was added after the sorting.
    g_LostItem = Item(5, 40);
    gSetGameFlag(2302);
    gBuildShopStock();
    ASSERT_EQ(g_GameWork.shopItemCount, 16);
    EXPECT_EQ(g_LostItemRow, 15);
    EXPECT_EQ(g_ShopItemList[15].itemId, 5) << "after the sorted stock";
    // A stock that is full leaves no room for it.
    for (int32_t i = g_GameWork.shopItemCount; i < kShopCapacity; ++i) {
        const stcItemWork filler = Item(9, 1);
        ASSERT_GE(gInsertItem(kItemListShop, &filler), 0);
    }
    // With all rows filled the insert returns -1, the value that also stands for no row in
    // g_LostItemRow.
    EXPECT_EQ(gInsertItem(kItemListShop, &g_LostItem), -1);
}

// ---------------------------------------------------------------- prices, grade

TEST(ItemShop, PricesKeepTheirFloorsAndTheSpecialModesPrice) {
    ShopWork work;
    // The buying price is at least 1, while the sale price is half, rounded down, and may be 0. A
    // stored price is read as unsigned: -1 becomes 4294967295, and half of it 2147483647.
    const struct {
        int32_t base;
        int64_t buy, sale;
    } cases[] = {{0, 1, 0}, {1, 1, 0}, {3, 3, 1}, {1000, 1000, 500}, {-1, 4294967295, 2147483647}};
    for (const auto& c : cases) {
        const stcItemWork item = Item(7, c.base);
        EXPECT_EQ(gShopBuyPrice(&item), c.buy) << c.base;
        EXPECT_EQ(gShopSalePrice(&item), c.sale) << c.base;
    }
    const stcItemWork special = Item(2201, 500);
    EXPECT_EQ(gShopBuyPrice(&special), 500);
    // The flag replaces the item's own price with a fixed one that does not fit into 32 bits,
    // hence the 64-bit prices.
    gSetGameFlag(2319);
    EXPECT_EQ(gShopBuyPrice(&special), 999999999999);
}

TEST(ItemShop, TheGradeRisesToTheSpendingInOneCallAndUnlocksItsTrophyAtTwelve) {
    ShopWork work;
    // Static because a lambda without captures can reach it only that way, and cleared because a
    // static keeps its contents if the test is run again.
    static std::vector<int32_t> trophies;
    trophies.clear();
    stcShopScreenHooks hooks = gShopScreenHooks();
    // The hooks are copied before the change and put back at the end. The test uses EXPECT
    // throughout, so a failed check does not skip that step.
    const stcShopScreenHooks kept = hooks;
    hooks.mUnlockTrophy = [](int32_t t) { trophies.push_back(t); };
    gSetShopScreenHooks(&hooks);
    gSetShopTotalSpent(20000);
    EXPECT_TRUE(gShopGradePanel()) << "0 to 2 in one call";
    EXPECT_EQ(g_ShopGrade, 2);
    EXPECT_FALSE(gShopGradePanel()) << "one rise, one report";
    int64_t value = 0, maximum = 0;
    gShopGradeGauge(&value, &maximum);
    // The gauge counts from the start of the current grade: 20000 spent and 2500 shown put the
    // start of grade 2 at 17500, and its end at 17500 + 62500 = 80000.
    EXPECT_EQ(value, 2500);
    EXPECT_EQ(maximum, 62500);
    EXPECT_TRUE(trophies.empty());
    // Ten grades in one call bring a single trophy, number 44.
    gSetShopTotalSpent(47240000);
    EXPECT_TRUE(gShopGradePanel());
    EXPECT_EQ(g_ShopGrade, 12);
    EXPECT_EQ(trophies, std::vector<int32_t>{44});
    gShopGradeGauge(&value, &maximum);
    // At grade 12 there is no next grade to measure against; the gauge reads 0 of 100, so its
    // maximum never becomes 0 here.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(maximum, 100);
    gSetShopScreenHooks(&kept);
}

// ---------------------------------------------------------------- selling

TEST(ItemShop, MarkedItemsOfBothTabsSellBagFirstAndJoinTheStockUntilItIsFull) {
    ShopWork work;
    // Sixty rows leave room for exactly the four items that are sold first.
    for (int32_t i = 0; i < 60; ++i) g_ShopItemList[i] = Item(9, 1);
    g_GameWork.shopItemCount = 60;
    // The rows have gaps on purpose: marks name a row of the list, not the place among the items
    // held.
    g_GameWork.bag[0] = Item(11, 100);
    g_GameWork.bag[3] = Item(12, 200);
    g_GameWork.bag[5] = Item(13, 1000);
    g_GameWork.warehouse[2] = Item(21, 300);
    g_GameWork.warehouse[900] = Item(22, 400);
    g_GameWork.g_ItemListCounts[0] = 3;
    g_GameWork.g_ItemListCounts[1] = 2;

    // mTab says which list a mark applies to. Marks of the other tab are kept when it changes, so
    // one sale can cover both.
    g_ShopSaleMarks.mTab = 0;
    // Marked in falling order here and in the warehouse, so that the order of the sale can only
    // come from the rows.
    gItemShopSetSaleMark(3, 1);
    gItemShopSetSaleMark(0, 1);
    gItemShopSetSaleMark(1, 1);  // empty row: no mark
    gItemShopSetSaleMark(5, 1);
    gItemShopSetSaleMark(5, 0);  // marked and unmarked: as before
    gItemShopSetSaleMark(0, 1);  // already marked
    g_ShopSaleMarks.mTab = 1;
    gItemShopSetSaleMark(900, 1);
    gItemShopSetSaleMark(2, 1);
    // The repeated mark and the withdrawn one must not count. The total is built from half prices:
    // 50 + 100 from the bag and 150 + 200 from the warehouse.
    EXPECT_EQ(g_ShopSaleMarks.mCount, 4);
    EXPECT_EQ(g_ShopSaleMarks.mTotal, 50u + 100u + 150u + 200u);

    gItemShopSellMarked();
    EXPECT_EQ(g_GameWork.money, 500);
    EXPECT_EQ(g_GameWork.shopItemCount, 64);
    EXPECT_EQ(StockIds().back(), 22) << "the warehouse's rows in order, after the bag's";
    EXPECT_EQ(g_ShopItemList[60].itemId, 11);
    EXPECT_EQ(g_ShopItemList[61].itemId, 12);
    EXPECT_EQ(g_ShopItemList[62].itemId, 21);
    EXPECT_EQ(g_GameWork.bag[5].itemId, 13) << "unmarked stays";
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0);
    EXPECT_EQ(g_GameWork.warehouse[900].itemId, 0);
    EXPECT_EQ(g_ShopSaleMarks.mCount, 0);
    EXPECT_EQ(g_ShopSaleMarks.mTotal, 0u);

    // The stock is full: the next sale is still paid, and the item is gone.
    g_ShopSaleMarks.mTab = 0;
    // Selling does not close the gaps in the bag, so item 13 is still in row 5. It brings 1000 / 2
    // = 500 on top of the 500 already earned.
    gItemShopSetSaleMark(5, 1);
    gItemShopSellMarked();
    EXPECT_EQ(g_GameWork.money, 1000);
    EXPECT_EQ(g_GameWork.bag[5].itemId, 0);
    EXPECT_EQ(StockIds().size(), 64u);
}

// ---------------------------------------------------------------- buying

TEST(ItemShop, BuyingTheLostItemClearsItAndABuyAboveKeepsItsRow) {
    ShopWork work;
    g_ShopItemList[0] = Item(30, 10);
    g_ShopItemList[1] = Item(31, 10);
    g_ShopItemList[2] = Item(5, 10);
    g_GameWork.shopItemCount = 3;
    // g_LostItem is a separate copy of the item, and g_LostItemRow says where it stands in the
    // stock. Buying must keep the two in step.
    g_LostItem = g_ShopItemList[2];
    g_LostItemRow = 2;
    g_GameWork.money = 25;
    ASSERT_TRUE(gItemShopBuyRow(0));
    // Removing row 0 moves the later rows up, so the lost item's row falls from 2 to 1.
    EXPECT_EQ(g_LostItemRow, 1);
    EXPECT_EQ(g_ShopItemList[g_LostItemRow].itemId, 5);
    EXPECT_EQ(gGetShopTotalSpent(), 10);
    ASSERT_TRUE(gItemShopBuyRow(1));
    EXPECT_EQ(g_LostItem.itemId, 0);
    EXPECT_EQ(g_LostItemRow, -1);
    EXPECT_EQ(g_GameWork.money, 5);
    // Row 0 is now item 31 at 10, and 25 - 10 - 10 leaves 5.
    EXPECT_FALSE(gItemShopBuyRow(0)) << "5 is not enough";
    EXPECT_EQ(g_GameWork.shopItemCount, 1);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 30);
    EXPECT_EQ(g_GameWork.bag[1].itemId, 5);
    // Bag and warehouse full: nothing is bought.
    for (stcItemWork& e : g_GameWork.bag) e = Item(40, 1);
    for (stcItemWork& e : g_GameWork.warehouse) e = Item(40, 1);
    // The lists were filled directly, so their counts must be set by hand to match.
    g_GameWork.g_ItemListCounts[0] = 64;
    g_GameWork.g_ItemListCounts[1] = 999;
    // Enough money for the remaining item, so the refusal can only be for lack of room. Neither
    // the money nor the stock may change.
    g_GameWork.money = 100;
    EXPECT_FALSE(gItemShopBuyRow(0));
    EXPECT_EQ(g_GameWork.money, 100);
    EXPECT_EQ(g_GameWork.shopItemCount, 1);
}

TEST(ItemShop, TheWeaponSlotOfAKind1ClassTakesOnlyKind8) {
    ShopWork work;
    // The two class rows differ in kind by their last argument, 0 and 1, and chara.classRow picks
    // between them.
    std::vector<uint8_t> classes = fixtures::MakePlainMember({fixtures::ClassRow(10, 0, 0, 0), fixtures::ClassRow(20, 0, 0, 1)});
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classes.data(), classes.size(), "char.dat"));
    stcCharaRecord chara;
    chara.mClear();
    const stcItemWork sword = Item(101, 1, 3), claw = Item(102, 1, 8), ring = Item(1001, 1, 12), rock = Item(9, 1, 20);
    // Slot 0 takes kind 3 for class row 0 and kind 8 for class row 1, and neither takes the
    // other's. Slots 1 and 3 take the ring of kind 12 but slot 4 does not, although the item is
    // the same.
    const struct {
        uint16_t classRow;
        int32_t slot;
        const stcItemWork* item;
        bool takes;
    } cases[] = {{0, 0, &sword, true},  {0, 0, &claw, false}, {1, 0, &sword, false}, {1, 0, &claw, true},
                 {1, 1, &ring, true},   {0, 3, &ring, true},  {0, 2, &sword, false}, {0, 1, &rock, false},
                 {0, 4, &ring, false}};
    for (const auto& c : cases) {
        chara.classRow = c.classRow;
        EXPECT_EQ(gShopSlotAccepts(&chara, c.slot, c.item), c.takes) << c.classRow << "/" << c.slot;
    }
    // Onto a slot: the worn item goes to the bag, the bought one is worn.
    chara.classRow = 1;
    chara.equip[0] = Item(103, 1, 8);
    g_ShopItemList[0] = claw;
    g_GameWork.shopItemCount = 1;
    g_GameWork.money = 10;
    // The refused attempt must cost nothing: the 9 left at the end is 10 less the one price of 1.
    EXPECT_FALSE(gItemShopBuyOntoSlot(0, &chara, 1)) << "slot 1 takes no weapon";
    ASSERT_TRUE(gItemShopBuyOntoSlot(0, &chara, 0));
    EXPECT_EQ(chara.equip[0].itemId, 102);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 103);
    EXPECT_EQ(g_GameWork.money, 9);
    EXPECT_EQ(g_GameWork.shopItemCount, 0);
    // ShopWork does not clear this table, and the bytes in classes end with the test.
    g_CharacterDat.mClear();
}

// ---------------------------------------------------------------- the task

constexpr int32_t kDecide = 8, kCancel = 7;

// Runs the shop the way the game enters it: the base starts script 20, which changes to screen 70,
// and leaving runs script 10, which changes to screen 55.
class ItemShopScreen : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        FacilityTaskTest::SetUp();
        RegisterTask(TASK_FACILITY_SCRIPT_MENU, gFacilityScriptMenuTask);
        // The base starts the facility when called with 0, which would open the shop again on the
        // way back; a test sets startFacility to false before it leaves.
        RegisterTask(TASK_BASE_FIELD, [](int32_t first) {
            if (first == 0 && startFacility) gStartScript(20, nullptr);
        });
        // Set again for each test, because the static keeps the false that the previous one left.
        startFacility = true;
        LoadScripts({{20, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(70)}).End().Bytes()},
                     {10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
    }
    static void Press(int32_t button) { Frame({{button, 2}}); }
    // Static so that the base field's lambda, which captures nothing, can read it.
    static inline bool startFacility = true;
};

TEST_F(ItemShopScreen, ScreenSeventyOpensTheShopWhereTheButtonsBuyAndCancelLeaves) {
    // Created after SetUp and gone before TearDown. It clears the game flags, so flag 2302 has to
    // be set after it.
    ShopWork work;
    gSetGameFlag(2302);
    g_GameWork.money = 100000;
    ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
    // The first frame lets the base run its script and hand over to the menu task; the second is
    // the shop's own first frame.
    Frame();
    ASSERT_EQ(gGetCurrentTaskId(), TASK_FACILITY_SCRIPT_MENU);
    Frame();
    ASSERT_EQ(g_GameWork.shopItemCount, 15) << "the first frame rolls the stock";
    // Id and price are read before the purchase, since afterwards row 0 holds the next item.
    const uint16_t first = g_ShopItemList[0].itemId;
    const int64_t price = gShopBuyPrice(&g_ShopItemList[0]);
    // Every row of the table carries encyclopedia number 0.
    const uint8_t keptMark = *gItemMark(0);
    *gItemMark(0) = 0;
    // The first decide enters the buy list, the second picks row 0 and the third confirms.
    Press(kDecide);
    EXPECT_EQ(g_FacilityState, 1) << "buy";
    Press(kDecide);
    Press(kDecide);
    EXPECT_EQ(g_GameWork.bag[0].itemId, first);
    EXPECT_EQ(*gItemMark(0), gItemMarkBit(g_GameWork.bag[0].rarity)) << "the bought item is marked in the item book";
    *gItemMark(0) = keptMark;
    EXPECT_EQ(g_GameWork.money, 100000 - price);
    EXPECT_EQ(g_GameWork.shopItemCount, 14);
    EXPECT_EQ(gGetShopTotalSpent(), price);
    Press(kCancel);
    EXPECT_EQ(g_FacilityState, 0);
    // Set before the last cancel, or the base would start the shop again.
    startFacility = false;
    Press(kCancel);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD) << "script 10 leaves";
    EXPECT_EQ(gCheckGameFlag(2302), 0) << "leaving clears the stock flags";
}

// Buy and equip steps over the roster as its readers hold it, 0-64: a
// count past the roster's 64 records (a damaged game work) never shows or
// equips a record past them; an empty roster keeps the first record.
TEST_F(ItemShopScreen, BuyAndEquipChoosesOnlyAmongTheRostersRecords) {
    ShopWork work;
    // Static for the hook, which captures nothing. It keeps the record last shown, and the checks
    // compare addresses, so an equal record in another place would not pass.
    static const stcCharaRecord* shown = nullptr;
    const stcShopScreenHooks saved = gShopScreenHooks();
    stcShopScreenHooks hooks = saved;
    hooks.mCharaStatusWindow = [](int32_t, int32_t, const stcCharaRecord* record) { shown = record; };
    gSetShopScreenHooks(&hooks);
    const int16_t savedCount = g_GameWork.rosterCount;
    constexpr int32_t kNext = 2, kPrevious = 0;
    // The count used is held to 0 to 64: with 70, one step back from the first reaches index 63,
    // and 64 steps forward make a full circle to 0. With 0 or -5 a step stays on record 0.
    const struct {
        int16_t count;
        int32_t button;
        int32_t presses;
        int32_t index;
    } cases[] = {{3, kPrevious, 1, 2}, {70, kPrevious, 1, 63}, {70, kNext, 64, 0},
                 {64, kPrevious, 1, 63}, {0, kPrevious, 1, 0},  {-5, kNext, 1, 0}};
    gSetGameFlag(2300);
    g_GameWork.money = 100000;
    ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
    Frame();
    ASSERT_EQ(gGetCurrentTaskId(), TASK_FACILITY_SCRIPT_MENU);
    Frame();
    ASSERT_GT(g_GameWork.shopItemCount, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " characters, button " << c.button << " x" << c.presses);
        // Changed at the menu between two visits to the list, so each case opens with its own
        // count.
        g_GameWork.rosterCount = c.count;
        Press(kDecide);
        ASSERT_EQ(g_FacilityState, 1) << "buy";
        // Button 6 in the buy list opens buy and equip.
        Press(6);
        // Cleared so that the pointer checked next was set by the frame that follows.
        shown = nullptr;
        Frame();
        EXPECT_EQ(shown, &g_GameWork.roster[0]) << "buy and equip opens on the first character";
        for (int32_t i = 0; i < c.presses; ++i) Press(c.button);
        EXPECT_EQ(shown, &g_GameWork.roster[c.index]);
        // One cancel goes back to the buy list and one to the menu, where the next case begins.
        Press(kCancel);
        Press(kCancel);
        ASSERT_EQ(g_FacilityState, 0) << "back at the menu";
    }
    // Left as a player leaves, which closes the shop's preview.
    startFacility = false;
    Press(kCancel);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD);
    // ShopWork does not touch the roster's count, so the test puts it back itself, after the shop
    // has closed.
    g_GameWork.rosterCount = savedCount;
    gSetShopScreenHooks(&saved);
}

}  // namespace item_shop_test
