// The random floor layout built until it succeeds, against the frame budget
// of the map load (16.6 ms): a part set of seven parts and two route groups
// from the fixture writers, floor level 12 (mode 0, up to 88 parts tried)
// and 19 (mode 2, the special room). Beside it, the plain form a competent
// hand would write: the same number of rectangles of the same sizes dropped
// at random into an 80 x 80 byte grid with the same 12 tries each, an
// overlap test and a copy of their heights. Prints the ratio and the share
// of the frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/randommap/random_layout.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/memory_file.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/map_part_writer.h"

namespace {

constexpr double kFrameBudget = 1.0 / 60.0;

std::vector<uint8_t> g_Rows;
std::vector<uint8_t> g_Routes;

void SetUpParts() {
    fixtures::CubePak pak;
    const struct {
        int32_t id;
        int16_t type, pw, pd;
    } parts[] = {{1, 1, 2, 2}, {9, 9, 3, 2}, {16, 9, 2, 2}, {5, 5, 4, 4}, {6, 6, 3, 3}, {100, 100, 6, 6}, {101, 101, 6, 6}};
    g_Rows = {uint8_t(std::size(parts)), 0, 0, 0};
    for (const auto& p : parts) {
        pak.parts.push_back(fixtures::FlatMapPart(p.id, 0, p.pw, p.pd));
        const std::vector<uint8_t> row = fixtures::PartTableRow(uint16_t(p.id), p.type, {uint8_t(p.type == 9 ? 4 : 1)});
        g_Rows.insert(g_Rows.end(), row.begin(), row.end());
    }
    g_HexMap.mInit();
    fixtures::MemoryFile member(fixtures::MakeCubePak(pak));
    uint32_t offsets[1024];
    for (int32_t step = 0; step < 3; ++step) g_HexMap.mReadPartDataStep(&member, "cube.pak", step, offsets);
    while (g_HexMap.mReadPartDataStep(&member, "cube.pak", 3, offsets) == 0) {
    }
    gBindDataBase(&g_RMDungeonDat, g_Rows.data(), g_Rows.size(), "RMDUNGEON.dat");
    fixtures::RouteFields r;
    r.baseWidth = 20;
    r.baseDepth = 20;
    r.heightRange = 12;
    g_Routes = {6, 0, 0, 0, 0, 0, 0, 0};
    for (int16_t head : {0, 0, -1, 0, 0, -1}) {
        const std::vector<uint8_t> bytes =
            head == -1 ? fixtures::RouteRecord(int16_t(-1)).bytes() : fixtures::RouteRecord(r).bytes();
        g_Routes.insert(g_Routes.end(), bytes.begin(), bytes.end());
    }
    gBindRandomDungeonRoutes(g_Routes.data(), g_Routes.size());
}

// The peer: rectangles of the parts' sizes in a plain grid.
struct PlainFloor {
    uint8_t taken[80][80];
    float height[80][80];
};

int PlainLayout(PlainFloor& floor, std::mt19937& random, int count) {
    std::memset(floor.taken, 0, sizeof floor.taken);
    static const int kSizes[4][2] = {{2, 2}, {3, 2}, {2, 2}, {6, 6}};
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        for (int attempt = 0; attempt < 12; ++attempt) {
            const int* size = kSizes[random() % 4];
            const int x = 24 + int(random() % uint32_t(68 - 48 - size[0]));
            const int z = 24 + int(random() % uint32_t(68 - 48 - size[1]));
            bool free = true;
            for (int cx = x; cx < x + size[0] && free; ++cx)
                for (int cz = z; cz < z + size[1] && free; ++cz) free = floor.taken[cx][cz] == 0;
            if (!free) continue;
            const float h = -12.0f * float(1 + random() % 2);
            for (int cx = x; cx < x + size[0]; ++cx)
                for (int cz = z; cz < z + size[1]; ++cz) {
                    floor.taken[cx][cz] = 1;
                    floor.height[cx][cz] = h;
                }
            ++placed;
            break;
        }
    }
    return placed;
}

void LayoutUntilItSucceeds(benchmark::State& state) {
    SetUpParts();
    g_GameWork.g_MapType = 3;
    g_GameWork.randomFloorLevel = static_cast<int16_t>(state.range(0));
    static PlainFloor plain;
    std::mt19937 random(7);
    using Clock = std::chrono::steady_clock;
    int32_t lastParts = 0;
    const auto project = [&lastParts] {
        const auto start = Clock::now();
        int32_t parts = 0;
        for (int32_t tries = 0; tries < 200 && parts == 0; ++tries) parts = gBuildRandomLayout(&g_HexMap);
        lastParts = parts;
        benchmark::DoNotOptimize(g_HexMap.m_cornerHeights[0]);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto peer = [&random] {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(PlainLayout(plain, random, 89));
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, 1);
    state.counters["budget_share"] = state.counters["project_ns"] * 1e-9 / kFrameBudget;
    state.counters["parts"] = lastParts;
}

}  // namespace

BENCHMARK(LayoutUntilItSucceeds)->Arg(12)->Arg(19)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The fixture writers' library carries the tests' main as well: this
// program's own comes first.
BENCHMARK_MAIN();
