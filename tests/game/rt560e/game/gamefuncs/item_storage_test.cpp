/*
 * Checks the item lists of the bag, warehouse and shop, the stepping of item kinds, and the game
 * flags derived from what the party owns. Entries and their counts are stored apart, in globals,
 * so a change to one must keep the other in step; many tests therefore check both or compare a
 * byte snapshot. The bag keeps its holes after a removal while the shop closes them, which decides
 * where the next insert lands. The fixture resets the shared state around each list test, and the
 * flag tests build on the same fixture.
 */
#include "game/rt560e/game/gamefuncs/item_storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/game/gamefuncs/item_test_tables.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

// Ids handed to the encyclopedia hook, in call order. It lives outside the fixture because
// RecordMark is a plain function that receives nothing but the item.
std::vector<uint16_t> g_Marked;
void RecordMark(const stcItemWork* item) { g_Marked.push_back(item->itemId); }

stcItemWork Item(uint16_t id) {
    stcItemWork item;
    item.itemId = id;
    return item;
}

// A new game: the whole work cleared, an empty shop, nothing overflowing.
class ItemLists : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The shop entries and the overflow item are globals outside g_GameWork, so loading the image
    // does not reach them and they are cleared by hand. The hook is installed again for each test.
    static void Reset() {
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        for (stcItemWork& entry : g_ShopItemList) entry.mClear();
        g_OverflowItem.mClear();
        g_Marked.clear();
        g_RegisterItemInEncyclopedia = RecordMark;
    }
    // Expects an empty list, since insert i must land at index i. Fill(kItemListBag, 5, 10) puts
    // ids 10-14 at 0-4.
    static void Fill(int32_t list, int32_t n, uint16_t firstId) {
        for (int32_t i = 0; i < n; ++i) {
            const stcItemWork item = Item(static_cast<uint16_t>(firstId + i));
            ASSERT_EQ(gInsertItem(list, &item), i);
        }
    }
    // Every byte the lists and their counts hold.
    static std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> bytes;
        auto add = [&bytes](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        add(g_GameWork.bag, sizeof g_GameWork.bag);
        add(g_GameWork.warehouse, sizeof g_GameWork.warehouse);
        add(g_GameWork.g_ItemListCounts, sizeof g_GameWork.g_ItemListCounts);
        add(g_ShopItemList, sizeof g_ShopItemList);
        add(&g_GameWork.shopItemCount, sizeof g_GameWork.shopItemCount);
        return bytes;
    }
};

TEST_F(ItemLists, TheListPointersReachTheGameWork) {
    EXPECT_EQ(gGetItemList(kItemListBag, nullptr), &g_GameWork.bag[0]);
    EXPECT_EQ(gGetItemList(kItemListWarehouse, nullptr), &g_GameWork.warehouse[0]);
    EXPECT_EQ(gGetItemList(3, nullptr), nullptr);
}

TEST_F(ItemLists, InsertCopiesIntoTheFirstEmptyEntryAndMarksOnlyThePartysLists) {
    Fill(kItemListBag, 2, 100);
    Fill(kItemListWarehouse, 1, 200);
    Fill(kItemListShop, 3, 300);
    EXPECT_EQ(gGetItemListCount(kItemListBag), 2);
    EXPECT_EQ(gGetItemListCount(kItemListWarehouse), 1);
    EXPECT_EQ(gGetItemListCount(kItemListShop), 3);
    EXPECT_EQ(g_GameWork.bag[1].itemId, 101);
    EXPECT_EQ(g_ShopItemList[2].itemId, 302);
    // Ids 300-302 are absent: a shop insert does not mark the item.
    EXPECT_EQ(g_Marked, (std::vector<uint16_t>{100, 101, 200}));
}

TEST_F(ItemLists, AnEmptyItemGoesIntoNoList) {
    const stcItemWork empty;
    for (int32_t list : {kItemListBag, kItemListWarehouse, kItemListShop, 3, -1}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(gInsertItem(list, &empty), -1);
    }
    EXPECT_EQ(gInsertItem(kItemListBag, nullptr), -1);
    // A which of -1 adds up bag and warehouse: 64 + 999 = 1063, all still free after the refused
    // inserts.
    EXPECT_EQ(gCountFreeItemSlots(-1), 1063);
    EXPECT_TRUE(g_Marked.empty());
}

TEST_F(ItemLists, AFullListRefusesAndChangesNothing) {
    Fill(kItemListBag, kBagCapacity, 1);
    Fill(kItemListShop, kShopCapacity, 1000);
    // Taken before the last insert of this test, which does change the warehouse and so would
    // break the comparison.
    const std::vector<uint8_t> before = Snapshot();
    const stcItemWork item = Item(77);
    EXPECT_EQ(gInsertItem(kItemListBag, &item), -1);
    EXPECT_EQ(gInsertItem(kItemListShop, &item), -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(gCountFreeItemSlots(kItemListBag), 0);
    EXPECT_EQ(gInsertItem(kItemListWarehouse, &item), 0);
}

TEST_F(ItemLists, StoringInTheBagClearsTheItemOrKeepsItAsTheOverflow) {
    stcItemWork empty;
    // An empty item counts as stored: the call succeeds and the bag count stays 0.
    EXPECT_TRUE(gStoreItemInBag(&empty, true));
    EXPECT_EQ(gGetItemListCount(kItemListBag), 0);

    stcItemWork stored = Item(5);
    EXPECT_TRUE(gStoreItemInBag(&stored, true));
    EXPECT_EQ(stored.itemId, 0);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 5);

    // Entry 0 already holds id 5, so filling starts at 1. Fill cannot be used because it expects
    // the first insert at index 0.
    for (int32_t i = 1; i < kBagCapacity; ++i) {
        const stcItemWork filler = Item(static_cast<uint16_t>(100 + i));
        ASSERT_EQ(gInsertItem(kItemListBag, &filler), i);
    }
    stcItemWork dropped = Item(77);
    // With a full bag both calls return false; the second argument decides whether the item is
    // also kept in g_OverflowItem. The item passed in keeps its id when nothing was stored, so the
    // caller still has it.
    EXPECT_FALSE(gStoreItemInBag(&dropped, false));
    EXPECT_EQ(dropped.itemId, 77);
    EXPECT_EQ(g_OverflowItem.itemId, 0);
    EXPECT_FALSE(gStoreItemInBag(&dropped, true));
    EXPECT_EQ(g_OverflowItem.itemId, 77);
}

TEST_F(ItemLists, RemovalFromTheBagLeavesAHoleThatTheNextInsertFills) {
    Fill(kItemListBag, 5, 10);
    EXPECT_EQ(gRemoveItem(kItemListBag, 3), 0);
    EXPECT_EQ(gGetItemListCount(kItemListBag), 4);
    EXPECT_EQ(g_GameWork.bag[3].itemId, 0);
    EXPECT_EQ(g_GameWork.bag[3].rankOverride, kNoRankOverride);
    // Later entries do not move. The count is now 4 while the last item sits at index 4, so for
    // the bag the count is the number of items and not the end of the used range.
    EXPECT_EQ(g_GameWork.bag[4].itemId, 14);
    const stcItemWork item = Item(99);
    EXPECT_EQ(gInsertItem(kItemListBag, &item), 3);
    EXPECT_EQ(gGetItemListCount(kItemListBag), 5);
}

TEST_F(ItemLists, ShopRemovalClosesTheGap) {
    Fill(kItemListShop, 3, 50);
    EXPECT_EQ(gRemoveItem(kItemListShop, 0), 0);
    EXPECT_EQ(gGetItemListCount(kItemListShop), 2);
    // Ids 51 and 52 each move down by one and the vacated last entry is cleared, so shop indexes
    // taken before a removal no longer fit.
    EXPECT_EQ(g_ShopItemList[0].itemId, 51);
    EXPECT_EQ(g_ShopItemList[1].itemId, 52);
    EXPECT_EQ(g_ShopItemList[2].itemId, 0);
}

struct BadRemoval {
    const char* name;
    int32_t list;
    int32_t index;
};

class ItemListBadRemoval : public ItemLists, public ::testing::WithParamInterface<BadRemoval> {};

// A removal that names no item must not count one away: the count would then
// fall below what the list holds.
TEST_P(ItemListBadRemoval, ReturnsMinusOneAndChangesNothing) {
    Fill(kItemListBag, 5, 10);
    // The indexes in the case table rely on this layout: the bag holds 4 items with a hole at 2,
    // the warehouse 2 items and the shop 3.
    ASSERT_EQ(gRemoveItem(kItemListBag, 2), 0);
    Fill(kItemListWarehouse, 2, 20);
    Fill(kItemListShop, 3, 30);
    const std::vector<uint8_t> before = Snapshot();
    EXPECT_EQ(gRemoveItem(GetParam().list, GetParam().index), -1);
    EXPECT_EQ(Snapshot(), before);
}

// Being inside the array or below the count is not enough. BagHole uses index 2, below the count
// of 4 but empty, and ShopAtItsCount uses 3, the first index after the shop's three items.
const BadRemoval kBadRemovals[] = {
    {"BagNegativeIndex", kItemListBag, -1},
    {"BagPastTheEnd", kItemListBag, kBagCapacity},
    {"BagHole", kItemListBag, 2},
    {"BagEmptyTail", kItemListBag, 7},
    {"WarehousePastTheEnd", kItemListWarehouse, kWarehouseCapacity},
    {"WarehouseEmptyEntry", kItemListWarehouse, 2},
    {"ShopAtItsCount", kItemListShop, 3},
    {"ShopNegativeIndex", kItemListShop, -1},
    {"UnknownList", 3, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, ItemListBadRemoval, ::testing::ValuesIn(kBadRemovals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemLists, CompactionClosesHolesCountedInTheCount) {
    // Holes at 1 and 3 of five counted entries: the count still includes them.
    for (uint16_t i = 0; i < 5; ++i) g_GameWork.bag[i] = Item(i == 1 || i == 3 ? 0 : 40 + i);
    // Set by hand because gRemoveItem would have taken the holes out of the count. Compaction must
    // recount: 40, 42 and 44 slide to 0-2 in their old order and 5 becomes 3.
    g_GameWork.g_ItemListCounts[0] = 5;
    gCompactItemList(kItemListBag);
    EXPECT_EQ(gGetItemListCount(kItemListBag), 3);
    const uint16_t expected[] = {40, 42, 44, 0, 0};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(g_GameWork.bag[i].itemId, expected[i]) << i;
}

TEST_F(ItemLists, ACountBeyondItsArrayIsHeldToTheArray) {
    // A stored count may exceed its array. Compaction has to stop at the array's end yet still
    // reach index 63, move that item to 0 and write a true count of 1.
    g_GameWork.shopItemCount = 500;
    g_ShopItemList[63] = Item(9);
    gCompactItemList(kItemListShop);
    EXPECT_EQ(gGetItemListCount(kItemListShop), 1);
    EXPECT_EQ(g_ShopItemList[0].itemId, 9);
    // The search needs the same limit: with a count of 900 it scans the 64 bag entries and finds
    // id 8 in the last one.
    g_GameWork.g_ItemListCounts[0] = 900;
    g_GameWork.bag[63] = Item(8);
    EXPECT_EQ(gFindItemInList(kItemListBag, 8), 63);
}

TEST_F(ItemLists, FreeSlotsAndFind) {
    Fill(kItemListBag, 3, 10);
    Fill(kItemListWarehouse, 4, 10);
    struct Case {
        int32_t which;
        int32_t free;
    };
    // Free slots are capacity less count: 64 - 3 = 61 for the bag, 999 - 4 = 995 for the
    // warehouse. The negative values tried give the sum, 1056, and 2 gives 0.
    for (const Case& c : {Case{0, 61}, Case{1, 995}, Case{-1, 1056}, Case{-7, 1056}, Case{2, 0}}) {
        EXPECT_EQ(gCountFreeItemSlots(c.which), c.free) << c.which;
    }
    EXPECT_EQ(gFindItemInList(kItemListWarehouse, 13), 3);
    EXPECT_EQ(gFindItemInList(kItemListBag, 13), -1);
    EXPECT_EQ(gFindItemInList(kItemListShop, 10), -1);
    // The entries are still there, but the search goes no further than the count, so a count of 0
    // hides them.
    g_GameWork.g_ItemListCounts[1] = 0;
    EXPECT_EQ(gFindItemInList(kItemListWarehouse, 10), -1);
}

// One step through a kind cycle. The class kind and the editor switch together select the cycle,
// and a case with equal from and to expects the kind to stay unchanged.
struct KindStep {
    const char* name;
    bool kind1Class;
    bool editor;
    int32_t direction;
    int16_t from;
    int16_t to;
};

class ItemKindStep : public ::testing::TestWithParam<KindStep> {};

TEST_P(ItemKindStep, FollowsItsCycle) {
    const KindStep& c = GetParam();
    int16_t kind = c.from;
    gStepItemKindCycle(c.kind1Class, c.editor, c.direction, &kind);
    EXPECT_EQ(kind, c.to);
}

// The plain cycle goes from 7 straight to 22, while a kind 1 class passes through 13 and 15 first.
// The editor leaves out 22, so 7 or 15 is followed by 26. For a kind 1 class 18 stands in for 13,
// giving 15 forward and 7 back. A kind outside the chosen cycle is left alone, and the ends wrap
// between 27 and 1.
const KindStep kKindSteps[] = {
    {"From24To26", false, false, 1, 24, 26},
    {"From27BackTo1", false, false, 1, 27, 1},
    {"From1BackTo27", false, false, -1, 1, 27},
    {"From4NotInTheCycle", false, false, 1, 4, 4},
    {"From7SkipsTo22", false, false, 1, 7, 22},
    {"Kind1From7To13", true, false, 1, 7, 13},
    {"Kind1From15To22", true, false, 1, 15, 22},
    {"Kind1From18StepsAs13", true, false, 1, 18, 15},
    {"Kind1From18BackTo7", true, false, -1, 18, 7},
    {"OtherClassLeaves18", false, false, 1, 18, 18},
    {"Past27Unchanged", true, false, 1, 28, 28},
    {"ZeroUnchanged", true, false, -1, 0, 0},
    {"EditorFrom7To26", false, true, 1, 7, 26},
    {"EditorFrom26BackTo7", false, true, -1, 26, 7},
    {"EditorKind1From15To26", true, true, 1, 15, 26},
    {"Editor22NotInTheCycle", true, true, 1, 22, 22},
};
INSTANTIATE_TEST_SUITE_P(Table, ItemKindStep, ::testing::ValuesIn(kKindSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemLists, EquipLevelFlagLooksAtTheRosterOnly) {
    g_GameWork.rosterCount = 2;
    g_GameWork.roster[1].equip[3] = Item(5);
    g_GameWork.roster[1].equip[3].level = 9;
    g_GameWork.roster[2].equip[0] = Item(5);
    g_GameWork.roster[2].equip[0].level = 30;  // beyond the roster count
    // Set beforehand to show that the update also clears the flag: level 9 is too low, and level
    // 10 below sets it again.
    gPutGameFlag(2051, 1);
    gUpdateEquipLevelFlag();
    EXPECT_EQ(gCheckGameFlag(2051), 0);
    g_GameWork.roster[1].equip[3].level = 10;
    gUpdateEquipLevelFlag();
    EXPECT_EQ(gCheckGameFlag(2051), 1);
}

TEST_F(ItemLists, LinkedFlags) {
    EXPECT_EQ(gSetItemLinkedFlag(1857, false), 0);
    // The flag number is the item id plus 400, so 1857 maps to 2257. The second argument works in
    // reverse: false sets the flag and true clears it.
    EXPECT_EQ(gCheckGameFlag(2257), 1);
    EXPECT_EQ(gCheckGameFlag(2258), 0);
    gSetItemLinkedFlag(1858, false);
    gSetItemLinkedFlag(1857, true);
    gSetItemLinkedFlag(1859, true);
    EXPECT_EQ(gCheckGameFlag(2257), 0);
    // Set through 1858, it must survive the calls for the neighbouring ids 1857 and 1859.
    EXPECT_EQ(gCheckGameFlag(2258), 1);
}

class ItemOwnedFlags : public ItemLists {
protected:
    // This replaces the base SetUp, so the base version has to be called to start from cleared
    // lists. Item 31 is the only row of kind 24 and serves as the counterexample to the kind 25
    // items.
    void SetUp() override {
        ItemLists::SetUp();
        mTables.bind(&g_ItemDat,
                     fixtures::MakeItemTable({fixtures::ItemTableRow(30).kind(25), fixtures::ItemTableRow(31).kind(24),
                                              fixtures::ItemTableRow(40).kind(25)}),
                     "mitem.dat");
    }
    // Writes a map record directly. A nonzero marker in value48 is what counts as marked.
    static void Map(int32_t i, uint16_t id, bool active, uint16_t marker) {
        g_GameWork.mapRecords[i].mapId = id;
        g_GameWork.mapRecords[i].active = active ? 1 : 0;
        g_GameWork.mapRecords[i].value48 = marker;
    }
    item_tests::BoundTables mTables;
};

TEST_F(ItemOwnedFlags, Kind25ItemsAnywhereThePartyKeepsThem) {
    g_GameWork.rosterCount = 1;
    g_GameWork.roster[0].equip[2] = Item(30);
    // Written without raising the warehouse count, and in the last of its 999 entries, so the
    // update must scan the whole array and not trust the count.
    g_GameWork.warehouse[998] = Item(40);
    g_GameWork.bag[0] = Item(31);
    EXPECT_EQ(gUpdateItemOwnedFlags(), 0);
    // Each owned kind 25 item sets flag 2900 + id, so 30 gives 2930 and 40 gives 2940. Item 31 is
    // owned too but sets nothing, and 3229 tells that at least one such item was found.
    EXPECT_EQ(gCheckGameFlag(2930), 1);
    EXPECT_EQ(gCheckGameFlag(2940), 1);
    EXPECT_EQ(gCheckGameFlag(2931), 0);
    EXPECT_EQ(gCheckGameFlag(3229), 1);
}

TEST_F(ItemOwnedFlags, NoKind25ItemLeaves3229AsItWas) {
    g_GameWork.bag[0] = Item(31);
    gUpdateItemOwnedFlags();
    EXPECT_EQ(gCheckGameFlag(3229), 0);
    // The update sets 3229 but does not clear it: without a kind 25 item, both a 0 and a 1 stay as
    // they were.
    gPutGameFlag(3229, 1);
    gUpdateItemOwnedFlags();
    EXPECT_EQ(gCheckGameFlag(3229), 1);
}

TEST_F(ItemOwnedFlags, MarkedMapsSet3217) {
    // The two maps that count sit at the ends of the range, 5301 and 5599. One marked map is
    // enough for flag 3217, while gAllListedMapsMarked needs both.
    Map(0, 5301, true, 1);
    Map(1, 5599, true, 0);
    Map(2, 5300, true, 1);   // outside the range
    Map(3, 5400, false, 1);  // not in use
    Map(400, 5400, true, 1); // past the first 400
    EXPECT_EQ(gUpdateItemOwnedFlags(), 1);
    EXPECT_EQ(gCheckGameFlag(3217), 1);
    EXPECT_FALSE(gAllListedMapsMarked());
    // A marker of 2 is as good as 1; the test is for nonzero.
    Map(1, 5599, true, 2);
    EXPECT_TRUE(gAllListedMapsMarked());

    // Records 2, 3 and 400 keep their marker, so a result of 0 now proves they are ignored. Unlike
    // 3229, flag 3217 is cleared again when no map qualifies.
    Map(0, 5301, true, 0);
    Map(1, 5599, true, 0);
    EXPECT_EQ(gUpdateItemOwnedFlags(), 0);
    EXPECT_EQ(gCheckGameFlag(3217), 0);
    // Flag 2060 is enough to set 3217 even with no marked map.
    gPutGameFlag(2060, 1);
    gUpdateItemOwnedFlags();
    EXPECT_EQ(gCheckGameFlag(3217), 1);
}

// With no map in the range there is none left unmarked, so the answer is true; a caller cannot
// take it to mean that a marked map exists.
TEST_F(ItemOwnedFlags, NoListedMapCountsAsAllMarked) { EXPECT_TRUE(gAllListedMapsMarked()); }

}  // namespace

namespace {

// The class decides the cycle: class 2010 is of class kind 2, class 0 and a
// class without a row count as kind 1.
TEST(ItemKindStepByClass, TheClassPicksTheCycle) {
    std::vector<uint8_t> member = fixtures::MakePlainMember({fixtures::ClassRow(2010, 0, 0, 2)});
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, member.data(), member.size(), "char.dat"));
    struct Case {
        int32_t classId;
        bool editor;
        int32_t direction;
        int16_t from, to;
    };
    // Class 2010 goes from 7 to 22 while class 0 goes from 7 to 13. Class 3999 has no row and
    // steps back from 22 to 15, which only the kind 1 cycle does.
    for (const Case& c : {Case{2010, false, 1, 7, 22}, Case{0, false, 1, 7, 13}, Case{3999, false, -1, 22, 15},
                          Case{2010, true, -1, 26, 7}, Case{0, true, 1, 7, 13}, Case{2010, false, -1, 1, 27}}) {
        int16_t kind = c.from;
        if (c.editor) {
            c.direction < 0 ? gStepEditorItemKindBack(c.classId, &kind) : gStepEditorItemKindForward(c.classId, &kind);
        } else {
            c.direction < 0 ? gStepItemKindBack(c.classId, &kind) : gStepItemKindForward(c.classId, &kind);
        }
        EXPECT_EQ(kind, c.to) << c.classId << " " << c.from;
    }
    // This test has no fixture, so it has to empty the global class table itself or later tests
    // would see its row.
    g_CharacterDat.mClear();
}

}  // namespace
