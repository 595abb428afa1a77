/*
 * Keeps the bag, warehouse and shop lists, fixed arrays in which item id 0 marks an empty entry
 * and a separate word holds the count. Inserting and removing change the array and its count
 * together, so code that writes entries directly must keep the two in step. Other functions derive
 * game flags from owned items and map records, and step an item kind through fixed cycles.
 */
#include "game/rt560e/game/gamefuncs/item_storage.h"

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"

stcItemWork g_ShopItemList[kShopCapacity];
stcItemWork g_OverflowItem;

namespace {

void NoEncyclopedia(const stcItemWork*) {}

// The count word of a list, or null.
uint16_t* CountOf(int32_t list) {
    switch (list) {
        case kItemListBag: return &g_GameWork.g_ItemListCounts[0];
        case kItemListWarehouse: return &g_GameWork.g_ItemListCounts[1];
        case kItemListShop: return &g_GameWork.shopItemCount;
        default: return nullptr;
    }
}

// The stored count held to the list's capacity: a count read from a save is
// never trusted to stay within its array.
int32_t BoundedCount(int32_t list, int32_t capacity) {
    const uint16_t* count = CountOf(list);
    if (count == nullptr) return 0;
    return *count < capacity ? *count : capacity;
}

int32_t CountEmpty(const stcItemWork* entries, int32_t capacity) {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        if (entries[i].itemId == 0) ++n;
    }
    return n;
}

bool IsListedMapId(uint16_t mapId) { return mapId >= 5301 && mapId <= 5599; }

}  // namespace

// gInsertItem calls this without a null check, so a replacement must be a real function; the
// default does nothing.
void (*g_RegisterItemInEncyclopedia)(const stcItemWork* item) = NoEncyclopedia;

stcItemWork* gGetItemList(int32_t list, int32_t* capacity) {
    int32_t size = 0;
    stcItemWork* entries = nullptr;
    switch (list) {
        case kItemListBag: entries = g_Bag, size = kBagCapacity; break;
        case kItemListWarehouse: entries = g_Warehouse, size = kWarehouseCapacity; break;
        case kItemListShop: entries = g_ShopItemList, size = kShopCapacity; break;
        default: break;
    }
    // An unknown list reports capacity 0 along with the null result.
    if (capacity != nullptr) *capacity = size;
    return entries;
}

int32_t gGetItemListCount(int32_t list) {
    const uint16_t* count = CountOf(list);
    return count == nullptr ? 0 : *count;
}

int32_t gInsertItem(int32_t list, const stcItemWork* item) {
    if (item == nullptr || item->itemId == 0) return -1;
    int32_t capacity = 0;
    stcItemWork* entries = gGetItemList(list, &capacity);
    if (entries == nullptr) return -1;
    for (int32_t i = 0; i < capacity; ++i) {
        // The first empty entry is taken, so holes left by gRemoveItem in the bag or warehouse are
        // filled again.
        if (entries[i].itemId != 0) continue;
        entries[i] = *item;
        uint16_t* count = CountOf(list);
        // Stops at 0xFFFF, since one more would wrap the word to 0.
        if (*count < 0xFFFF) ++*count;
        if (list != kItemListShop) g_RegisterItemInEncyclopedia(&entries[i]);
        return i;
    }
    return -1;
}

int32_t gRemoveItem(int32_t list, int32_t i) {
    int32_t capacity = 0;
    stcItemWork* entries = gGetItemList(list, &capacity);
    if (entries == nullptr || i < 0 || i >= capacity) return -1;
    uint16_t* count = CountOf(list);
    if (list == kItemListShop) {
        // The count is not lowered here: gCompactItemList does that when it closes the hole, and
        // it looks only below the count, so an index past it is refused.
        if (i >= *count) return -1;
        entries[i].mClear();
        gCompactItemList(list);
        return 0;
    }
    // Clearing an empty entry would lower the count below what the list
    // holds, and every later insert would then count wrong.
    if (entries[i].itemId == 0) return -1;
    // The entry stays as a hole, so other bag and warehouse items keep their indices.
    entries[i].mClear();
    if (*count > 0) --*count;
    return 0;
}

void gCompactItemList(int32_t list) {
    int32_t capacity = 0;
    stcItemWork* entries = gGetItemList(list, &capacity);
    if (entries == nullptr) return;
    uint16_t* count = CountOf(list);
    int32_t n = BoundedCount(list, capacity);
    for (;;) {
        // Each pass closes one hole and lowers the count by one. Removing B from a shop list of A,
        // B, C leaves count 3 with a hole at 1; C moves down, the old last entry is cleared and
        // the count becomes 2.
        int32_t hole = 0;
        while (hole < n && entries[hole].itemId != 0) ++hole;
        if (hole >= n) break;
        for (int32_t j = hole; j + 1 < n; ++j) entries[j] = entries[j + 1];
        entries[n - 1].mClear();
        --n;
        *count = static_cast<uint16_t>(n);
    }
}

// 0 asks for the bag, 1 for the warehouse, a negative value for both together, and anything above
// 1 gives 0. Empty entries are counted directly, without using the count words.
int32_t gCountFreeItemSlots(int32_t which) {
    if (which > 1) return 0;
    int32_t n = 0;
    if (which <= 0) n += CountEmpty(g_Bag, kBagCapacity);
    if (which == 1 || which < 0) n += CountEmpty(g_Warehouse, kWarehouseCapacity);
    return n;
}

int32_t gFindItemInList(int32_t list, uint16_t itemId) {
    if (list != kItemListBag && list != kItemListWarehouse) return -1;
    int32_t capacity = 0;
    const stcItemWork* entries = gGetItemList(list, &capacity);
    const int32_t n = BoundedCount(list, capacity);
    for (int32_t i = 0; i < n; ++i) {
        if (entries[i].itemId == itemId) return i;
    }
    return -1;
}

void gClearItemRecord(stcItemWork* item) {
    if (item != nullptr) item->mClear();
}

namespace {

int32_t RosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    if (n < 0) return 0;
    return n < kRosterCapacity ? n : kRosterCapacity;
}

void MarkKind25(const stcItemWork& item, bool* found) {
    if (!item.mIsRowKind25()) return;
    // The flag number follows the item id: item 12 sets flag 2912. Nothing here lowers it again,
    // so it stays set after the item has left the lists.
    gPutGameFlag(2900 + item.itemId, 1);
    *found = true;
}

}  // namespace

int32_t gUpdateItemOwnedFlags() {
    bool found = false;
    for (int32_t c = 0; c < RosterCount(); ++c) {
        for (const stcItemWork& item : g_GameWork.roster[c].equip) MarkKind25(item, &found);
    }
    for (int32_t i = 0; i < kBagCapacity; ++i) MarkKind25(g_Bag[i], &found);
    for (int32_t i = 0; i < kWarehouseCapacity; ++i) MarkKind25(g_Warehouse[i], &found);
    if (found) gPutGameFlag(3229, 1);

    int32_t marked = 0;
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        const stcMapRecord& record = g_GameWork.mapRecords[i];
        if (record.active != 0 && IsListedMapId(record.mapId) && record.value48 != 0) ++marked;
    }
    // Unlike the item flags above, this one is rewritten both ways on each call, and flag 2060
    // then forces it on. The returned number is still the count of marked maps, so it can be 0
    // while the flag is 1.
    gPutGameFlag(3217, marked != 0);
    if (gCheckGameFlag(2060)) gPutGameFlag(3217, 1);
    gUpdateEquipLevelFlag();
    return marked;
}

// True also when there is no active record with a listed map id, since only an unmarked one gives
// false.
bool gAllListedMapsMarked() {
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        const stcMapRecord& record = g_GameWork.mapRecords[i];
        if (record.active != 0 && IsListedMapId(record.mapId) && record.value48 == 0) return false;
    }
    return true;
}

void gUpdateEquipLevelFlag() {
    // Lowered first, so the flag drops once no roster character wears an item of level 10 or more.
    // Items in the bag and warehouse do not count.
    gPutGameFlag(2051, 0);
    for (int32_t c = 0; c < RosterCount(); ++c) {
        for (const stcItemWork& item : g_GameWork.roster[c].equip) {
            if (item.itemId != 0 && item.level > 9) {
                gPutGameFlag(2051, 1);
                return;
            }
        }
    }
}

// The flag gets the opposite of clear: item 1857 with clear false sets flag 2257 to 1. Other ids
// change nothing, and the result is 0 either way.
int32_t gSetItemLinkedFlag(uint16_t itemId, bool clear) {
    if (itemId == 1857) gPutGameFlag(2257, !clear);
    if (itemId == 1858) gPutGameFlag(2258, !clear);
    return 0;
}

namespace {

// The Kind1 cycles add 13 and 15 to the others, and the editor cycles leave out 22, 23 and 24.
constexpr int16_t kKind1Cycle[] = {1, 2, 3, 6, 7, 13, 15, 22, 23, 24, 26, 27};
constexpr int16_t kOtherCycle[] = {1, 2, 3, 6, 7, 22, 23, 24, 26, 27};
constexpr int16_t kKind1EditorCycle[] = {1, 2, 3, 6, 7, 13, 15, 26, 27};
constexpr int16_t kOtherEditorCycle[] = {1, 2, 3, 6, 7, 26, 27};

// Stepping back adds n - 1 rather than subtracting 1, which keeps the index from going negative:
// with 12 entries, index 0 goes back to (0 + 11) % 12 = 11. A kind that is not in the cycle is
// left unchanged.
template <size_t N>
void Step(const int16_t (&cycle)[N], int32_t direction, int16_t* kind) {
    const int32_t n = static_cast<int32_t>(N);
    for (int32_t i = 0; i < n; ++i) {
        if (cycle[i] != *kind) continue;
        *kind = cycle[(i + (direction < 0 ? n - 1 : 1)) % n];
        return;
    }
}

}  // namespace

// Kind 18 for a kind1Class call ends as 15 going forward or 7 going back, in both the editor and
// the normal cycle.
void gStepItemKindCycle(bool kind1Class, bool editor, int32_t direction, int16_t* kind) {
    if (kind == nullptr || *kind < 1 || *kind > 27) return;
    // Kind 18 has no place of its own: it moves as kind 13 does.
    if (kind1Class && *kind == 18) *kind = 13;
    if (editor) {
        kind1Class ? Step(kKind1EditorCycle, direction, kind) : Step(kOtherEditorCycle, direction, kind);
    } else {
        kind1Class ? Step(kKind1Cycle, direction, kind) : Step(kOtherCycle, direction, kind);
    }
}

void gStepItemKindBack(int32_t classId, int16_t* kind) { gStepItemKindCycle(gIsKind1ClassId(classId), false, -1, kind); }
void gStepItemKindForward(int32_t classId, int16_t* kind) { gStepItemKindCycle(gIsKind1ClassId(classId), false, 1, kind); }
void gStepEditorItemKindBack(int32_t classId, int16_t* kind) {
    gStepItemKindCycle(gIsKind1ClassId(classId), true, -1, kind);
}
void gStepEditorItemKindForward(int32_t classId, int16_t* kind) {
    gStepItemKindCycle(gIsKind1ClassId(classId), true, 1, kind);
}

bool gStoreItemInBag(stcItemWork* item, bool keepOverflow) {
    // Nothing to store counts as success, so false means only that a real item found no room.
    if (item == nullptr || item->itemId == 0) return true;
    if (gInsertItem(0, item) >= 0) {
        // The item is moved, not copied: the caller's record is emptied once the list holds it.
        item->mClear();
        return true;
    }
    // There is one overflow slot, so a later item replaces an earlier one. The caller's record is
    // not cleared on this path and still holds the item.
    if (keepOverflow) g_OverflowItem = *item;
    return false;
}
