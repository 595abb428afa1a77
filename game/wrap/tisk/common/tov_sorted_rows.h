#pragma once
// Rows of a loaded table sorted ascending by their 32-bit key `mId`.

#include <cstdint>

// The row with the key, or null; key 0 finds nothing.
template <class T>
const T* tovFindSortedRow(const T* rows, int32_t count, int32_t key) {
    if (key == 0 || rows == nullptr) return nullptr;
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t k = rows[mid].mId;
        if (k == key) return &rows[mid];
        if (k < key) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return nullptr;
}
