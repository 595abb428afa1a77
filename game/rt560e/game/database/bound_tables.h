#pragma once
// The start-up tables bound from the database archive: each a block of an
// int32 count, 4 bytes, then the entries, kept where the archive holds it.
// Main thread only.

#include <cstdint>

// A block of an int32 count, 4 bytes, then the entries.
struct stcBoundTable {
    int32_t mCount = 0;
    const uint8_t* mEntries = nullptr;
    uint64_t mEntrySize = 0;
};
inline constexpr int32_t kRouteBreakCapacity = 1024;
// The route table also keeps, for each entry whose first int16 is -1, the
// index before it.
struct stcRouteTable : stcBoundTable {
    int32_t mBreaks[kRouteBreakCapacity] = {};
    int32_t mBreakCount = 0;
};
extern stcBoundTable g_Table4;
extern stcBoundTable g_Table7;
extern stcRouteTable g_RouteTable;
// Each binds a block of `size` bytes; false (the table emptied) when the
// count is negative or the entries do not fit.
bool gBindTable4(const uint8_t* block, uint64_t size);
// The entry size is the u32 after the count.
bool gBindTable7(const uint8_t* block, uint64_t size);
bool gBindRouteTable(const uint8_t* block, uint64_t size);
// The tables these search are never bound: always null.
const uint8_t* gFindInTable3(int32_t key);
const uint8_t* gFindInTable5(int16_t key);
