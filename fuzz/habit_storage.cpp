// The habit rules over arbitrary habit entries: the first 2048 bytes are the
// habit storage, the next 512 an item record (its habit capacity byte and
// entries whatever they hold), the rest a program of operations, two bytes
// each (an operation and an argument): the storage sort in shares of
// `argument` exchanges, merges of two storage entries, both merges of the
// item's habits, the pair counts and the compaction. HABIT.dat holds caps
// for a few ids and none for the rest. Whatever the bytes, every operation
// stays within its arrays, no merge creates an entry, the sort keeps the
// entries it was given and a finished sort leaves them in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/gamefuncs/habit_storage.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::vector<uint8_t>& HabitTable() {
    static std::vector<uint8_t> bytes = [] {
        const uint16_t ids[] = {7, 30, 31, 34, 39, 40, 113, 141, 250};
        const int32_t caps[] = {60, 100, 90, 90, 90, 50, 99, 500, 2147483647};
        std::vector<uint8_t> b(4 + 224 * 9, 0);
        b[0] = 9;
        for (size_t i = 0; i < 9; ++i) {
            uint8_t* row = b.data() + 4 + 224 * i;
            std::memcpy(row, &caps[i], 4);
            std::memcpy(row + 4, &ids[i], 2);
        }
        return b;
    }();
    return bytes;
}

int32_t Filled(const stcItemHabit* e, int32_t n) {
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) count += e[i].habitId != 0 ? 1 : 0;
    return count;
}

bool SortsBefore(const stcItemHabit& a, const stcItemHabit& b) {
    const int64_t ka = a.habitId == 0 ? 1000000 : a.habitId, kb = b.habitId == 0 ? 1000000 : b.habitId;
    return ka < kb || (ka == kb && a.habitLevel > b.habitLevel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool bound = gBindDataBase(&g_HabitDat, HabitTable().data(), HabitTable().size(), "HABIT.dat");
    Check(bound);
    stcItemHabit* storage = g_GameWork.g_HabitStorage;
    std::memset(static_cast<void*>(storage), 0, sizeof g_GameWork.g_HabitStorage);
    const size_t storageBytes = std::min(size, sizeof g_GameWork.g_HabitStorage);
    std::memcpy(static_cast<void*>(storage), data, storageBytes);
    size_t at = storageBytes;
    stcItemWork item;
    if (at < size) {
        const size_t n = std::min(size - at, sizeof item);
        std::memcpy(static_cast<void*>(&item), data + at, n);
        at += n;
    }
    for (; at + 1 < size; at += 2) {
        const uint8_t op = data[at] % 6, arg = data[at + 1];
        const int32_t before = Filled(storage, kHabitStorageSize);
        const int32_t itemBefore = Filled(item.habit, kItemHabitCount);
        switch (op) {
            case 0: {
                std::vector<stcItemHabit> copy(storage, storage + kHabitStorageSize);
                int32_t made = 0;
                const int32_t limit = arg + 1;
                const int32_t done = gSortHabitEntriesStep(storage, kHabitStorageSize, limit, &made);
                Check(made <= limit);
                Check(std::is_permutation(copy.begin(), copy.end(), storage, [](const stcItemHabit& a, const stcItemHabit& b) {
                    return std::memcmp(&a, &b, sizeof a) == 0;
                }));
                if (done == 1)
                    for (int32_t i = 1; i < kHabitStorageSize; ++i) Check(!SortsBefore(storage[i], storage[i - 1]));
                break;
            }
            case 1: gMergeHabitEntries(storage[arg], storage[(arg * 7 + 3) & 255]); break;
            case 2: gMergeItemHabits(item); break;
            case 3: gMergeItemHabitsOnItem(item); break;
            case 4:
                Check(gCountItemMergePairs(item) >= 0 && gCountUnmergedPairs(item) >= 0 &&
                      gCountStorageMergePairs(item) >= 0);
                Check(gItemHabitCapacity(item) <= kItemHabitCount);
                break;
            default: item.mCompactHabits(); break;
        }
        Check(Filled(storage, kHabitStorageSize) <= before);
        Check(Filled(item.habit, kItemHabitCount) <= itemBefore);
    }
    return 0;
}
