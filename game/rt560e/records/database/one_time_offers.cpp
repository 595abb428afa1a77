/*
 * Reads price, name and help text straight from the bound buffer on each call, so that buffer must
 * outlive the binding. Binding fixes the row count first, and the row getters check their index
 * against it. The bought flags live in the game work instead and go by row position, so reordering
 * the rows would attach them to other offers.
 */
#include "game/rt560e/records/database/one_time_offers.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"

stcOneTimeOfferTable g_OneTimeOfferTable;

// The bought flags: the 21 bytes right behind the save icons' 100.
static_assert(offsetof(stcGameWork, bytes1506539) == offsetof(stcGameWork, state1506439) + 100);
static_assert(sizeof(stcGameWork::bytes1506539) == kOneTimeOfferFlagRows);

namespace {

// Copies because a text that fills its field has no terminator; at most size - 1 bytes are taken.
const char* OneTimeText(int32_t i, uint64_t offset, uint64_t size, char* out) {
    out[0] = 0;
    if (i < 0 || i >= g_OneTimeOfferTable.mCount || g_OneTimeOfferTable.mRows == nullptr) return out;
    const uint8_t* field = g_OneTimeOfferTable.mRows + uint64_t(i) * kOneTimeOfferRowSize + offset;
    size_t n = 0;
    while (n + 1 < size && field[n] != 0) ++n;
    std::memcpy(out, field, n);
    out[n] = 0;
    return out;
}

}  // namespace

bool gBindOneTimeOfferTable(uint8_t* buffer, uint64_t size) {
    // Clearing on failure keeps the getters away from an earlier buffer.
    if (buffer == nullptr || size == 0) {
        g_OneTimeOfferTable.mClear();
        return false;
    }
    if (size < kOneTimeOfferHeadSize) {
        g_OneTimeOfferTable.mClear();
        gReportDatabaseMember(kOneTimeOfferMember, buffer, size);
        return false;
    }
    const int64_t stated = int32_t(Zant::Core::ReadU32(buffer));
    // Only whole rows count: 500 bytes hold (500 - 8) / 208 = 2 rows, so a stated 5 becomes 2.
    const int64_t held = int64_t((size - kOneTimeOfferHeadSize) / kOneTimeOfferRowSize);
    int64_t count = stated < 0 ? 0 : stated;
    if (count > held) count = held;
    if (count > kOneTimeOfferFlagRows) count = kOneTimeOfferFlagRows;
    if (count != stated) {
        std::fprintf(stderr, "database: \"%s\" states %lld rows; %lld are used\n", kOneTimeOfferMember,
                     static_cast<long long>(stated), static_cast<long long>(count));
    }
    g_OneTimeOfferTable.mCount = int32_t(count);
    g_OneTimeOfferTable.mRows = buffer + kOneTimeOfferHeadSize;
    return true;
}

int64_t gOneTimeOfferPrice(int32_t i) {
    if (i < 0 || i >= g_OneTimeOfferTable.mCount || g_OneTimeOfferTable.mRows == nullptr) return 0;
    return int64_t(Zant::Core::ReadU64(g_OneTimeOfferTable.mRows + uint64_t(i) * kOneTimeOfferRowSize));
}

// The fields meet exactly: 8 + 64 = 72, and 72 + 136 = 208, the row size.
const char* gOneTimeOfferName(int32_t i, char out[64]) { return OneTimeText(i, 8, 64, out); }
const char* gOneTimeOfferHelp(int32_t i, char out[136]) { return OneTimeText(i, 72, 136, out); }

uint8_t gIsOneTimeOfferBought(int32_t i) {
    return i >= 0 && i < kOneTimeOfferFlagRows ? g_GameWork.bytes1506539[i] : 0;
}
// Checks the flag range, not the bound row count.
void gSetOneTimeOfferBought(int32_t i) {
    if (i >= 0 && i < kOneTimeOfferFlagRows) g_GameWork.bytes1506539[i] = 1;
}
