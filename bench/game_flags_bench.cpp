// The game-flag test, range check included, against a plain bit test of a
// byte array: 4,096 flag numbers spread over the 20,000 flags, a turn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/game/game_flags.h"

namespace {

// Both sides walk the same flag numbers over the same bits and count the set ones, so the times
// differ only by how a flag is tested.
constexpr int32_t kFlagsPerTurn = 4096;

void BM_CheckGameFlag(benchmark::State& state) {
    std::vector<int32_t> numbers(kFlagsPerTurn);
    uint32_t x = 12345;
    for (int32_t& n : numbers) {
        // The fixed seed gives the same numbers on every run; the shift drops the low bits, which
        // repeat quickly in this kind of generator.
        x = x * 1103515245u + 12345u;
        n = static_cast<int32_t>((x >> 8) % kGameFlagCount);
    }
    static uint8_t plain[kGameFlagCount / 8];
    for (size_t i = 0; i < sizeof plain; ++i) plain[i] = static_cast<uint8_t>(i * 37);
    std::memcpy(g_GameWork.GameFlags, plain, sizeof plain);

    bench::CompareTurns(
        state,
        [&] {
            return bench::TimeTurn([&] {
                int32_t set = 0;
                for (int32_t n : numbers) set += gCheckGameFlag(n);
                benchmark::DoNotOptimize(set);
            });
        },
        [&] {
            return bench::TimeTurn([&] {
                int32_t set = 0;
                // Flag 19 is bit 3 of byte 2: that byte holds 2 * 37 = 74, and (74 >> 3) & 1 is 1.
                for (int32_t n : numbers) set += (plain[n >> 3] >> (n & 7)) & 1;
                benchmark::DoNotOptimize(set);
            });
        },
        kFlagsPerTurn);
}
BENCHMARK(BM_CheckGameFlag)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
