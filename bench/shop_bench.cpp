// The item shop's stock and the music slots against the frame: the stock
// built under flag 2300 at level 12 (40 created items, the sort and the lost
// item; stock_us, budget_pct of the 16,666-microsecond frame) beside its
// peer, 40 plain item creations with no stock rules (ratio_to_peer); and a
// random slot resolved over a full music table of 152 owned tracks
// (resolve_us, budget_pct).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/game/music_list.h"
#include "game/rt560e/flows/script/sound/sound_commands.h"
#include "game/rt560e/screens/facility/item_shop.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMicros = 16666.0;
// Handed from the peer benchmark to the stock benchmark, so the peer must be registered, and so
// run, first. It stays 0 when the peer is filtered out, and the ratio is then left off the report.
double g_PeerMicros = 0.0;

// mitem.dat with the ids flag 2300 rolls (101-929), all weapons.
struct ShopItems {
    std::vector<uint8_t> member;
    ShopItems() {
        constexpr int32_t kRows = 830;
        // A table is a 4-byte head, whose first two bytes hold the row count low byte first, then
        // the rows. 830 is 0x033E, stored as 3E 03.
        member.assign(4 + size_t(kRows) * stcItemDatRow::kRowSize, 0);
        member[0] = kRows & 0xFF;
        member[1] = kRows >> 8;
        for (int32_t i = 0; i < kRows; ++i) {
            uint8_t* row = member.data() + 4 + size_t(i) * stcItemDatRow::kRowSize;
            // Ids rise by one from row to row, from 101 to 930, so an id's row is its value less
            // 101.
            const uint16_t id = static_cast<uint16_t>(101 + i);
            row[20] = id & 0xFF;
            row[21] = id >> 8;
            row[0] = 100;
            row[24] = 1;
        }
        gBindDataBase(&g_ItemDat, member.data(), member.size(), "mitem.dat");
        gSetGameFlag(2300);
        g_ShopLevel = 12;
    }
    ~ShopItems() {
        // This body runs before `member` is freed, so the table is cleared while its bytes still
        // exist.
        gClearGameFlag(2300);
        g_ItemDat.mClear();
    }
};

void BM_PeerFortyItemCreations(benchmark::State& state) {
    ShopItems items;
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int32_t i = 0; i < 40; ++i) {
            stcItemWork item;
            // Steps of 37 share no factor with 800, so the forty ids are distinct and spread out,
            // and they stay within 101 to 900, which all have rows. Step 21 gives 878 and step 22
            // wraps to 115.
            item.mCreate(static_cast<uint16_t>(101 + (i * 37) % 800), 0, 0);
            benchmark::DoNotOptimize(item.itemId);
        }
        elapsed += Clock::now() - start;
    }
    g_PeerMicros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["creations_us"] = g_PeerMicros;
}
BENCHMARK(BM_PeerFortyItemCreations)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_ShopStockUnderFlag2300(benchmark::State& state) {
    ShopItems items;
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        gBuildShopStock();
        elapsed += Clock::now() - start;
        // Checked after the clock is read, so the test does not count towards the stock's time. A
        // short stock would otherwise look like a fast one.
        if (g_GameWork.shopItemCount != 40) state.SkipWithError("the stock holds no 40 items");
    }
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["stock_us"] = micros;
    // A stock that took 166.66 microseconds would report 1 percent.
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
    if (g_PeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerMicros;
}
BENCHMARK(BM_ShopStockUnderFlag2300)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_RandomSlotResolve(benchmark::State& state) {
    std::vector<uint8_t> member(4 + size_t(kMusicFlagCount) * stcMusicDat::kRowSize, 0);
    // The count is written into one byte only, so the track count must stay below 256.
    member[0] = kMusicFlagCount;
    for (int32_t i = 0; i < kMusicFlagCount; ++i) {
        uint8_t* row = member.data() + 4 + size_t(i) * stcMusicDat::kRowSize;
        // Row 0 carries 120, the number slot 0 is set to below. The others run upwards from 201,
        // past one byte, hence the two-byte store.
        const uint16_t bgm = static_cast<uint16_t>(i == 0 ? 120 : 200 + i);
        row[8] = bgm & 0xFF;
        row[9] = bgm >> 8;
        row[204] = static_cast<uint8_t>(i);
        *gMusicFlagByte(i) = kMusicHeard | kMusicBought;
    }
    gBindDataBase(&g_MusicDat, member.data(), member.size(), "music.dat");
    gSetMusicSlot(0, 120);
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        // The result is not used otherwise, and without this the compiler could drop the work
        // being timed.
        benchmark::DoNotOptimize(gResolveBgmSetting(0));
        elapsed += Clock::now() - start;
    }
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["resolve_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
    // The table has to be released before `member` goes out of scope.
    g_MusicDat.mClear();
}
BENCHMARK(BM_RandomSlotResolve)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
