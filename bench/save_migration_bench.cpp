// The save menu task's load of a version-50 game work: the stored block
// unpacked, checked as a saved image, copied over the game work and brought
// up to version 110, against one frame of the game (16,666 us) and beside a
// peer that only unpacks the same zlib stream with zlib's uncompress and
// copies it over the work. Reports both medians, `ratio` (project / peer)
// and `frame_pct`, the project's median as a share of one frame.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/by_turns.h"
#include "core/memory/heap.h"
#include "file/cmp_buffer.h"
#include "game/add/pc/game_main.h"
#include "game/add/task/savetask/save_util_task.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A version-50 work as a game in progress leaves it: records spread over
// the first half, most of it zero.
std::vector<uint8_t> Version50Image() {
    std::vector<uint8_t> bytes(kGameWorkSize, 0);
    uint32_t state = 12345;
    for (size_t record = 0; record + 512 <= kGameWorkSize / 2; record += 512) {
        for (size_t i = 0; i < 96; i += 4) {
            state = state * 1103515245u + 12345u;
            const uint32_t value = (state >> 16) % (i < 32 ? 100 : 10000);
            std::memcpy(bytes.data() + record + i, &value, sizeof value);
        }
    }
    const uint32_t version = 50;
    std::memcpy(bytes.data(), &version, sizeof version);
    return bytes;
}

void MigrateVersion50AgainstOneFrame(benchmark::State& state) {
    const std::vector<uint8_t> image = Version50Image();
    void* layer = nullptr;
    uint32_t layerSize = 0;
    if (!PackCmpZlib(image.data(), static_cast<uint32_t>(image.size()), &layer, &layerSize, 0)) std::abort();
    const auto* block = static_cast<const uint8_t*>(layer);
    std::vector<uint8_t> unpacked(kGameWorkSize);
    std::vector<double> ours;
    bench::CompareTurns(
        state,
        [&] {
            const auto start = Clock::now();
            if (!gLoadSaveUtilBlock(block, layerSize)) std::abort();
            const double took = Since(start);
            if (g_GameWork.version != kGameWorkVersion) std::abort();
            ours.push_back(took);
            return took;
        },
        [&] {
            const auto start = Clock::now();
            // The zlib stream after the container's 20-byte header.
            uLongf size = static_cast<uLongf>(unpacked.size());
            if (uncompress(unpacked.data(), &size, block + Zant::Core::kCmpHeaderSize,
                           layerSize - Zant::Core::kCmpHeaderSize) != Z_OK) {
                std::abort();
            }
            std::memcpy(static_cast<void*>(&g_GameWork), unpacked.data(), kGameWorkSize);
            return Since(start);
        },
        1);
    state.counters["frame_pct"] = 100.0 * bench::Median(ours) * 1e6 / static_cast<double>(kGameFrameBudgetMicroseconds);
    MemFree(layer);
}

}  // namespace

BENCHMARK(MigrateVersion50AgainstOneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
