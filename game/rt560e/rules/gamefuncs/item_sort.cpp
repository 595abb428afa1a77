/*
 * Builds one integer key per item record and Shell-sorts a list in place by it. The keys are not
 * stored: each comparison computes both afresh from the records and the sort mode in g_GameWork,
 * so the mode has to stay the same while a sort runs.
 */
#include "game/rt560e/rules/gamefuncs/item_sort.h"

#include <cstring>

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"

namespace {

constexpr int32_t kEmptyKey = 2147483647;

// Whole records change places, every byte with them.
void SwapRecords(stcItemWork* a, stcItemWork* b) {
    unsigned char temp[sizeof(stcItemWork)];
    std::memcpy(temp, static_cast<void*>(a), sizeof temp);
    std::memcpy(static_cast<void*>(a), static_cast<void*>(b), sizeof temp);
    std::memcpy(static_cast<void*>(b), temp, sizeof temp);
}

}  // namespace

int32_t gGetItemSortKey(const stcItemWork* item) {
    if (item == nullptr || item->itemId == 0) return kEmptyKey;
    const int64_t k = item->kind;
    const int64_t id = item->itemId;
    const bool weapon = k >= 1 && k <= 8;
    const bool armour = k >= 9 && k <= 19;
    int64_t key = 0;
    switch (g_GameWork.itemSortMode) {
        // The group and kind outweigh the id while ids stay below 10000: kind 3 with id 12 gives
        // 30012, kind 20 with id 12 gives 700012.
        case 0: key = (weapon ? k : k + 50) * 10000 + id; break;
        case 1: key = (armour ? k : k + 50) * 10000 + id; break;
        case 2: key = (armour ? k + 60 : weapon ? k + 50 : k) * 10000 + id; break;
        case 3: key = (int64_t(item->rarity) * 50 + k) * 10000 + id; break;
        case 4: key = ((299 - int64_t(item->level)) * 50 + k) * 10000 + id; break;
        // Subtracting from 299 makes higher levels come first; level 10, kind 3, id 5 gives
        // 144530005.
        default: return 0;
    }
    // The key is a 32-bit value; levels far beyond play would wrap it.
    return static_cast<int32_t>(key);
}

int32_t gSortItemList(int32_t list) {
    int32_t capacity = 0;
    stcItemWork* entries = gGetItemList(list, &capacity);
    if (entries == nullptr) return 1;
    const int32_t count = gGetItemListCount(list);
    const int32_t n = count < capacity ? count : capacity;
    int32_t h = 1;
    if (n / 3 > 1) {
        h = 4;
        while (h < n / 3) h = 3 * h + 1;
    }
    // Dividing by 3 walks the gaps back down: 64 entries use 40, 13, 4, 1. The last pass, with gap
    // 1, is what guarantees full order.
    for (; h > 0; h /= 3) {
        for (int32_t c = 0; c + h < n; ++c) {
            for (int32_t j = c + h; j - h >= 0 && gGetItemSortKey(&entries[j]) < gGetItemSortKey(&entries[j - h]);
                 j -= h) {
                SwapRecords(&entries[j], &entries[j - h]);
            }
        }
    }
    return 1;
}
