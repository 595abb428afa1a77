// The battle field's move range and the terrain draw. MoveRange builds the
// tactics map and floods a unit's move range on a 79 x 79 map with 162
// units, beside a plain breadth-first fill over plain arrays with the same
// rules (the other units marked as passable or closed, closed terrain, the
// jump against the rise, every level to 64). TerrainDraw is one frame of the
// terrain's step and draw with a full reach mask and a ring of range cells
// (models without rows draw nothing) against the 16.7 ms frame budget:
// `frame_share` is the project's median time over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/by_turns.h"
#include "core/intrusive_ptr.h"
#include "game/rt560e/flows/battle/move_range.h"
#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"

namespace {

constexpr int kCells = 80;
constexpr int kMapCells = kHexMapMaxCells;
constexpr int kUnits = kBattleUnitCount;
constexpr int kJump = 12;
constexpr double kFrameBudget = 1.0 / 60.0;

float Level(int x, int z) { return -24.0f - 12.0f * static_cast<float>(((x / 7) + (z / 5)) % 3); }

// The same map and units as plain arrays, and the plain fill's own grids.
struct PlainField {
    int16_t height[kCells * kCells];
    uint8_t code[kCells * kCells];
    uint8_t steps[kCells * kCells];
    int16_t queueX[kCells * kCells], queueZ[kCells * kCells];
    std::vector<int> unitX, unitZ, unitSide;
};

void SetUpField(std::vector<stcCharaRecord>& records, PlainField& plain) {
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kMapCells;
    for (int z = 0; z < kMapCells; ++z)
        for (int x = 0; x < kMapCells; ++x) g_HexMap.mSetCellHeight(x, z, Level(x, z));
    gBuildCellHeightGrid(false);
    std::memcpy(plain.height, g_CellStandHeight, sizeof plain.height);
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.classGroup = 10;
        r.classFamily = 101;
        r.hp = r.stat[0] = 1;
        r.param662 = kJump;
        r.move = 6;
        r.origin = static_cast<uint8_t>(i % 2);
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mSide = r.origin;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        const int cx = i == 0 ? 39 : (i * 7 + 3) % kMapCells, cz = i == 0 ? 39 : (i * 13 + 1) % kMapCells;
        u.mSetPosition(12.0f * float(cx) + 6.0f, Level(cx, cz), 12.0f * float(cz) + 6.0f);
        u.mCellX = static_cast<int16_t>(cx);
        u.mCellZ = static_cast<int16_t>(cz);
        u.mCarriedBy = u.mCarrying = -1;
        u.mHasHeldCell = 0;
        u.mMoveState = 0;
        plain.unitX.push_back(cx);
        plain.unitZ.push_back(cz);
        plain.unitSide.push_back(r.origin);
    }
}

void TearDownField() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_HexMap.mReset();
}

// What a competent user writes: mark the units, then a breadth-first fill
// through one array used as the queue, level by level up to 64.
void PlainFill(PlainField& f) {
    std::memset(f.steps, 255, sizeof f.steps);
    std::memset(f.code, 255, sizeof f.code);
    for (size_t i = 1; i < f.unitX.size(); ++i)
        f.code[f.unitZ[i] * kCells + f.unitX[i]] = f.unitSide[i] == f.unitSide[0] ? 253 : 254;
    const int origin = f.unitZ[0] * kCells + f.unitX[0];
    f.steps[origin] = 0;
    f.code[origin] = 0;
    int head = 0, tail = 0;
    f.queueX[tail] = static_cast<int16_t>(f.unitX[0]);
    f.queueZ[tail++] = static_cast<int16_t>(f.unitZ[0]);
    static constexpr int dx[4] = {0, 1, 0, -1}, dz[4] = {-1, 0, 1, 0};
    while (head < tail) {
        const int ax = f.queueX[head], az = f.queueZ[head++];
        const int a = az * kCells + ax;
        const int level = f.steps[a] + 1;
        if (level > 64) continue;
        for (int d = 0; d < 4; ++d) {
            const int bx = ax + dx[d], bz = az + dz[d];
            if (bx < 0 || bz < 0 || bx >= kCells || bz >= kCells) continue;
            const int b = bz * kCells + bx;
            if (f.height[b] == 0 || g_HexMap.mGetCellAttr(bx, bz) != 0 || f.steps[b] <= level || f.code[b] == 254)
                continue;
            if (f.height[a] - f.height[b] > kJump) continue;
            f.steps[b] = static_cast<uint8_t>(level);
            if (f.code[b] != 253) f.code[b] = static_cast<uint8_t>(level);
            f.queueX[tail] = static_cast<int16_t>(bx);
            f.queueZ[tail++] = static_cast<int16_t>(bz);
        }
    }
}

void MoveRange(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kUnits);
    auto plain = std::make_unique<PlainField>();
    SetUpField(records, *plain);
    clsCharacter& mover = g_BattleUnits[0];
    bench::CompareCallsInFrame(state, 10, [&] { gBuildUnitMoveRange(&g_HexMap, mover, 0); },
            [&] {
                PlainFill(*plain);
                benchmark::DoNotOptimize(plain.get());
            });
    TearDownField();
}
BENCHMARK(MoveRange)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One program for every draw; the reference kept here holds it for the run
// (the packets take and drop references of their own).
Zant::Gra::CGraShaderBase* AnyProgram(int32_t, int32_t, int32_t) {
    static auto* program = new Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase>(new Zant::Gra::CGraShader);
    return program->get();
}

// A frame of packets over a renderer without a device.
struct PacketFrame {
    PacketFrame() {
        g_GraFrameHeap = heap.get();
        g_GraFrameAllocator = allocator.get();
        // The renderer takes its lists from the frame heap and allocator.
        renderer = std::make_unique<Zant::Gra::Renderer::CGraRenderer>();
        renderer->beginFrame();
        tovSetDrawProgramLookup(AnyProgram);
        tovCreateDrawPacketManager(renderer.get());
    }
    ~PacketFrame() {
        tovDestroyDrawPacketManager();
        tovSetDrawProgramLookup(nullptr);
        renderer.reset();
        g_GraFrameAllocator = nullptr;
        g_GraFrameHeap = nullptr;
    }
    void Next() {
        tovDropPackets();
        tovReleaseFrameDrawResources();
        allocator->reset(true);
        renderer->beginFrame();
    }
    std::unique_ptr<Zant::Gra::CGraFrameHeap> heap = std::make_unique<Zant::Gra::CGraFrameHeap>(8, 16);
    std::unique_ptr<Zant::Gra::CGraFrameAllocator> allocator = std::make_unique<Zant::Gra::CGraFrameAllocator>(4, 4);
    std::unique_ptr<Zant::Gra::Renderer::CGraRenderer> renderer;
};

void TerrainDraw(benchmark::State& state) {
    g_HexMap.mInit();
    g_HexMap.m_width = g_HexMap.m_height = kMapCells;
    for (int z = 0; z < kMapCells; ++z)
        for (int x = 0; x < kMapCells; ++x) {
            g_HexMap.mSetCellHeight(x, z, Level(x, z));
            g_HexMap.m_reachMask[x * kCells + z] = 1;
        }
    std::memset(g_TacticsCellCode, 0, sizeof g_TacticsCellCode);
    for (int i = 0; i < kMapCells; ++i) gSetRangeOverlayCell(i, (i * 5) % kMapCells, i % 5, 0);
    PacketFrame frame;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g_HexMap.mUpdate();
        g_HexMap.mDraw(45);
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(spent);
        times.push_back(spent);
        frame.Next();
    }
    const double median = bench::Median(times);
    state.counters["project_ns"] = median * 1e9;
    state.counters["ratio"] = median / kFrameBudget;
    state.counters["frame_share"] = median / kFrameBudget;
    g_HexMap.mInit();
}
BENCHMARK(TerrainDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
