// The encyclopedia's services on a full-sized item book (18 categories of
// 55 items, 999 in all): 999 item registrations, each marking its entry and
// checking the book's trophy over every entry (registrations_us), beside the
// peer, a plain loop that sets the same 999 mark bits with no check
// (ratio_to_peer); and the rebuild of the books from the tables against the
// 16,666-microsecond frame budget (rebuild_us, budget_pct).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMicros = 16666.0;
constexpr int32_t kItems = 999;

// Written by the peer benchmark and read by the registration benchmark, so the peer must run
// first. It stays zero when the peer is filtered out, and the ratio is then left out.
double g_PeerMicros = 0.0;

// mitem.dat with 999 rows: ids 1000 onwards, 18 categories, numbers 0-998.
struct ItemBook {
    std::vector<uint8_t> member;
    // Builds the table in memory as a four-byte header followed by zero-filled rows, so only the
    // fields written below differ from zero.
    ItemBook() : member(4 + size_t(kItems) * stcItemDatRow::kRowSize, 0) {
        // The row count is stored low byte first: 999 becomes 0xE7, 0x03.
        member[0] = kItems & 0xFF;
        member[1] = kItems >> 8;
        for (int32_t i = 0; i < kItems; ++i) {
            uint8_t* row = member.data() + 4 + size_t(i) * stcItemDatRow::kRowSize;
            const uint16_t id = static_cast<uint16_t>(1000 + i);
            row[20] = id & 0xFF;
            row[21] = id >> 8;
            row[229] = 60;
            // Categories are dealt out in turn. As 999 is 55 times 18 plus 9, the first nine
            // categories receive one item more than the rest.
            row[239] = static_cast<uint8_t>(i % kItemBookCategories);
            // The item's number in the book, low byte first: 998 becomes 0xE6, 0x03.
            row[240] = static_cast<uint8_t>(i & 0xFF);
            row[241] = static_cast<uint8_t>(i >> 8);
        }
        // The table has to be bound before the rebuild, which fills the books from it.
        gBindDataBase(&g_ItemDat, member.data(), member.size(), "mitem.dat");
        gRebuildEncyclopedia(1);
    }
    // A destructor's body runs before its members are destroyed, so the table is cleared while the
    // bytes it was bound to still exist.
    ~ItemBook() { g_ItemDat.mClear(); }
};

void BM_PeerPlainMarkLoop(benchmark::State& state) {
    ItemBook book;
    Clock::duration elapsed{};
    for (auto _ : state) {
        // Marks are wiped before the clock starts, so each pass sets them from empty and the wipe
        // is not counted.
        std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
        const auto start = Clock::now();
        for (int32_t i = 0; i < kItems; ++i) g_EncyclopediaMarks[kItemMarksAt + i] |= 1;
        // Makes the compiler complete the mark writes before the clock is read again.
        benchmark::ClobberMemory();
        elapsed += Clock::now() - start;
    }
    g_PeerMicros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["loop_us"] = g_PeerMicros;
}
BENCHMARK(BM_PeerPlainMarkLoop)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ItemRegistrationsWithTrophyCheck(benchmark::State& state) {
    ItemBook book;
    std::vector<stcItemWork> items(kItems);
    for (int32_t i = 0; i < kItems; ++i) {
        items[size_t(i)].mClear();
        // Ids run from 1000 to 1998 and must match the rows ItemBook writes, or the registrations
        // would not fill the book.
        items[size_t(i)].itemId = static_cast<uint16_t>(1000 + i);
        items[size_t(i)].rarity = 100;
    }
    Clock::duration elapsed{};
    for (auto _ : state) {
        std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
        const auto start = Clock::now();
        for (const stcItemWork& item : items) gRegisterItemInEncyclopedia(&item);
        elapsed += Clock::now() - start;
        // Checked outside the timed span. It proves that the pass really marked every entry, so a
        // figure for registrations that did nothing is reported as an error.
        if (!gIsItemBookFull()) state.SkipWithError("the book is not full after every registration");
    }
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    // This is the time for all 999 registrations together: 999 microseconds would mean one
    // microsecond per item.
    state.counters["registrations_us"] = micros;
    if (g_PeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerMicros;
}
BENCHMARK(BM_ItemRegistrationsWithTrophyCheck)->Iterations(50)->Unit(benchmark::kMicrosecond);

// ItemBook has already rebuilt once in its constructor, so the timed calls repeat the work on
// books that are already filled.
void BM_RebuildAgainstOneFrame(benchmark::State& state) {
    ItemBook book;
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        gRebuildEncyclopedia(1);
        elapsed += Clock::now() - start;
    }
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["rebuild_us"] = micros;
    // A rebuild of 1666.6 microseconds would show as 10 percent.
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
}
BENCHMARK(BM_RebuildAgainstOneFrame)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
