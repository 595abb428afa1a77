// The save payload of a game work beside zlib: packing a 5,242,280-byte game
// work (the container's LZ variant and Huffman layers, then the scrambled
// words) against zlib's compress at its default level, and unpacking it
// against zlib's uncompress. Each reports both medians, `ratio` (project /
// peer) and the packing of each side (plain size over packed size).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/by_turns.h"
#include "core/memory/heap.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/savedata/save_files.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A game work as a game in progress leaves it: records with their numbers
// and names spread over it, most of it still zero.
const stcGameWork& SampleWork() {
    static std::unique_ptr<stcGameWork> work = [] {
        std::unique_ptr<stcGameWork> made(new stcGameWork());
        auto* bytes = reinterpret_cast<uint8_t*>(made.get());
        uint32_t state = 12345;
        for (size_t record = 0; record + 512 <= kGameWorkSize / 2; record += 512) {
            for (size_t i = 0; i < 96; i += 4) {
                state = state * 1103515245u + 12345u;
                const uint32_t value = (state >> 16) % (i < 32 ? 100 : 10000);
                std::memcpy(bytes + record + i, &value, sizeof value);
            }
            std::memcpy(bytes + record + 96, "Adventurer", 10);
        }
        return made;
    }();
    return *work;
}

void PackAgainstZlib(benchmark::State& state) {
    const stcGameWork& work = SampleWork();
    const auto* plain = reinterpret_cast<const uint8_t*>(&work);
    uint64_t ourSize = 0;
    std::vector<uint8_t> theirs(compressBound(kGameWorkSize));
    uLongf theirSize = 0;
    bench::CompareTurns(
        state,
        [&] {
            const auto start = Clock::now();
            uint8_t* payload = nullptr;
            if (!gPackSavePayload(plain, static_cast<uint32_t>(kGameWorkSize), &payload, &ourSize)) std::abort();
            benchmark::DoNotOptimize(payload);
            MemFree(payload);
            return Since(start);
        },
        [&] {
            const auto start = Clock::now();
            theirSize = theirs.size();
            if (compress(theirs.data(), &theirSize, plain, kGameWorkSize) != Z_OK) std::abort();
            benchmark::DoNotOptimize(theirs.data());
            return Since(start);
        },
        1);
    state.counters["packing"] = static_cast<double>(kGameWorkSize) / static_cast<double>(ourSize);
    state.counters["peer_packing"] = static_cast<double>(kGameWorkSize) / static_cast<double>(theirSize);
}

void UnpackAgainstZlib(benchmark::State& state) {
    const stcGameWork& work = SampleWork();
    const auto* plain = reinterpret_cast<const uint8_t*>(&work);
    uint8_t* packed = nullptr;
    uint64_t packedSize = 0;
    if (!gPackSavePayload(plain, static_cast<uint32_t>(kGameWorkSize), &packed, &packedSize)) std::abort();
    const std::vector<uint8_t> payload(packed, packed + packedSize);
    MemFree(packed);
    std::vector<uint8_t> zipped(compressBound(kGameWorkSize));
    uLongf zippedSize = zipped.size();
    if (compress(zipped.data(), &zippedSize, plain, kGameWorkSize) != Z_OK) std::abort();
    std::unique_ptr<stcGameWork> target(new stcGameWork());
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> out(kGameWorkSize);
    bench::CompareTurns(
        state,
        [&] {
            // The payload is unscrambled in place: each turn takes a fresh copy,
            // as each load reads its own from the file.
            scratch = payload;
            const auto start = Clock::now();
            if (!gUnpackSavePayload(scratch.data(), scratch.size(), target.get())) std::abort();
            benchmark::DoNotOptimize(target.get());
            return Since(start);
        },
        [&] {
            const auto start = Clock::now();
            uLongf size = out.size();
            if (uncompress(out.data(), &size, zipped.data(), zippedSize) != Z_OK || size != kGameWorkSize)
                std::abort();
            benchmark::DoNotOptimize(out.data());
            return Since(start);
        },
        1);
    if (std::memcmp(static_cast<const void*>(target.get()), plain, kGameWorkSize) != 0) std::abort();
    state.counters["packing"] = static_cast<double>(kGameWorkSize) / static_cast<double>(payload.size());
    state.counters["peer_packing"] = static_cast<double>(kGameWorkSize) / static_cast<double>(zippedSize);
}

BENCHMARK(PackAgainstZlib)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(UnpackAgainstZlib)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
