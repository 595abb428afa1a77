// The game work's member-wise copy (what the save and load tasks take before
// their worker runs) against a plain copy of its 5,242,280 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/by_turns.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

// Times assigning one heap-held stcGameWork to another against a memcpy into a plain buffer. Both
// read the same source object, `bytes` being only a byte view of it, and each side writes its own
// destination.
void BM_GameWorkCopy(benchmark::State& state) {
    std::unique_ptr<stcGameWork> source(new stcGameWork);
    std::unique_ptr<stcGameWork> target(new stcGameWork);
    std::unique_ptr<uint8_t[]> plain(new uint8_t[kGameWorkSize]);
    if (!source || !target || !plain) {
        state.SkipWithError("no memory");
        return;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(source.get());
    for (size_t i = 0; i < kGameWorkSize; ++i) bytes[i] = static_cast<uint8_t>(i * 31);
    // Writing both destinations beforehand keeps the cost of first touching their pages out of the
    // timed turns.
    std::memset(static_cast<void*>(target.get()), 0, kGameWorkSize);
    std::memset(plain.get(), 0, kGameWorkSize);
    bench::CompareTurns(
        state,
        [&] {
            return bench::TimeTurn([&] {
                *target = *source;
                // Nothing reads the target afterwards, so this keeps the compiler from dropping
                // the copy.
                benchmark::DoNotOptimize(target.get());
            });
        },
        [&] {
            return bench::TimeTurn([&] {
                std::memcpy(plain.get(), bytes, kGameWorkSize);
                benchmark::DoNotOptimize(plain.get());
            });
        },
        1);
}
BENCHMARK(BM_GameWorkCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

