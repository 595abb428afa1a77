/*
 * Points table globals into blocks of loaded data without copying an entry. BindBlock checks the
 * 8-byte head and the length, and each binder supplies its own entry size.
 */
#include "game/rt560e/game/database/bound_tables.h"

#include "core/byte_order.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

bool BindBlock(stcBoundTable* table, const uint8_t* block, uint64_t size, uint64_t entrySize) {
    *table = stcBoundTable{};
    if (block == nullptr || size < 8) return false;
    const int32_t count = static_cast<int32_t>(ReadU32(block));
    // The sum is done in 64 bits, so a large count cannot wrap past the check; 3 entries of 18
    // bytes need 62 bytes.
    if (count < 0 || 8 + static_cast<uint64_t>(count) * entrySize > size) return false;
    table->mCount = count;
    table->mEntries = block + 8;
    table->mEntrySize = entrySize;
    return true;
}

}  // namespace

stcBoundTable g_Table4;
stcBoundTable g_Table7;
stcRouteTable g_RouteTable;

bool gBindTable4(const uint8_t* block, uint64_t size) { return BindBlock(&g_Table4, block, size, 96); }

bool gBindTable7(const uint8_t* block, uint64_t size) {
    const uint64_t entrySize = block != nullptr && size >= 8 ? ReadU32(block + 4) : 0;
    return BindBlock(&g_Table7, block, size, entrySize);
}

bool gBindRouteTable(const uint8_t* block, uint64_t size) {
    // BindBlock resets only the base part of the table, so the break count is cleared here, even
    // for a block that is then refused.
    g_RouteTable.mBreakCount = 0;
    if (!BindBlock(&g_RouteTable, block, size, 18)) return false;
    for (int32_t i = 0; i < g_RouteTable.mCount && g_RouteTable.mBreakCount < kRouteBreakCapacity; ++i) {
        if (static_cast<int16_t>(ReadU16(g_RouteTable.mEntries + 18 * static_cast<uint64_t>(i))) == -1) {
            // A marker at entry 5 stores 4; one at entry 0 stores -1.
            g_RouteTable.mBreaks[g_RouteTable.mBreakCount++] = i - 1;
        }
    }
    return true;
}

const uint8_t* gFindInTable3(int32_t) { return nullptr; }
const uint8_t* gFindInTable5(int16_t) { return nullptr; }
