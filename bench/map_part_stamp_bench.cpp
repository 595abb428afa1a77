// Re-stamping and rebuilding the placed parts of an edited map: 64 parts of
// 2 x 2 cells (a full map editor part list) on a 20 x 20 map, each stamped
// again at a new height and turned a quarter more (gStampMapPart, with its
// clean-up over the whole map), then every part mesh rebuilt from its slot
// with its wall feet fitted (gMapEditPlaceObjects over a row of 64 models),
// as the editor does when it raises or turns the parts under the cursor,
// against the frame budget (16.6 ms at 60 frames a second). The peer is a
// plain copy of the same corner records into the grid and a plain write of
// the same meshes' positions. `frame_share` is the project's median time per
// pass over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bench/by_turns.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"

namespace {

constexpr double kFrameBudget = 0.0166;
constexpr int32_t kParts = 64;
constexpr int32_t kSourceRow = 10;

// One 2 x 2 part definition (key 5) and a row of 64 models of a wall each.
void LoadParts(clsTov3DManager& manager) {
    fixtures::CubePak pak;
    fixtures::MapPartRecord part = fixtures::FlatMapPart(5, 0, 2, 2, -12.0f);
    part.corners = {{-12.0f, -13.0f, -12.5f, -12.0f}, {-11.0f, -12.0f, -12.0f, -11.5f},
                    {-12.0f, -12.0f, -12.0f, -12.0f}, {-10.0f, -12.0f, -11.0f, -12.0f}};
    part.splits = {0, 7, 1, 0};
    pak.parts = {part};
    parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak));

    fixtures::ObfSpec spec;
    spec.meshIds = {{0, 0}};
    fixtures::ObfMesh mesh;
    mesh.primitives = {0};
    spec.meshes.push_back(mesh);
    fixtures::ObfPrimitive primitive;
    for (uint32_t v = 0; v < 24; ++v) {
        primitive.indices.push_back(v);
        fixtures::ObfVertex vertex;
        vertex.position[0] = static_cast<float>(v % 4) * 6.0f;
        vertex.position[1] = v % 2 == 0 ? -1.0f : 0.0f;  // every other vertex a wall foot
        vertex.position[2] = static_cast<float>(v / 4) * 4.0f;
        spec.vertices.push_back(vertex);
    }
    spec.primitives.push_back(primitive);
    const std::vector<uint8_t> obf = fixtures::WriteObf(spec);
    tovBuildObjectRowFromImage(obf.data(), obf.size(), kSourceRow);
    std::vector<int32_t> models(kParts, 0);
    manager.mBuildSubsetRow(kSourceRow, kHexMapPartMeshRow, kParts, models.data(), 0);
    manager.mBuildVertices(kHexMapPartMeshRow);
}

void PlaceParts() {
    g_HexMap.mResetPartSlots();
    g_HexMap.m_width = 20;
    g_HexMap.m_height = 20;
    for (int32_t i = 0; i < kParts; ++i) gMapEditPlacePart(nullptr, i, 5, 2 * (i % 8), 12, 2 * (i / 8), 0);
    g_HexMap.m_partMeshCount = kParts;
}

void RestampAndRebuild(int32_t pass) {
    for (int32_t i = 0; i < kParts; ++i) {
        stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        s.base = 12 + 12 * (pass % 3);
        s.rotation = 90 * (pass % 4);
        gStampMapPart(nullptr, g_HexMap.mPartRecord(s.record), s.firstX, s.base, s.firstZ, s.endX - s.firstX,
                      s.endZ - s.firstZ, s.rotation);
    }
    gMapEditPlaceObjects(nullptr);
}

void PeerPass(int32_t pass, const uint8_t* definition) {
    const float lift = static_cast<float>(12 * (pass % 3));
    for (int32_t i = 0; i < kParts; ++i) {
        const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        for (int32_t c = 0; c < 4; ++c) {
            stcHexVertex v;
            std::memcpy(&v, definition + kPartRecordHead + sizeof v * size_t(c), sizeof v);
            for (float& h : v.h) h += lift;
            g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(s.firstX + c / 2, s.firstZ + c % 2)] = v;
        }
        g_HexMap.m_partMeshes[i].mPosition[0] = static_cast<float>(s.firstX) * 12.0f + 0.1f;
        g_HexMap.m_partMeshes[i].mPosition[1] = lift;
        g_HexMap.m_partMeshes[i].mPosition[2] = static_cast<float>(s.firstZ) * 12.0f + 0.1f;
    }
}

void MapPartRestamp(benchmark::State& state) {
    tovCreateTexturePool();
    auto manager = std::make_unique<clsTov3DManager>();
    manager->mInit(nullptr, 0);
    g_HexMap.mInit();
    LoadParts(*manager);
    PlaceParts();
    const uint8_t* definition = g_HexMap.mPartRecord(0);
    int32_t pass = 0;
    constexpr int kPassesPerTurn = 10;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPassesPerTurn; ++i) {
            RestampAndRebuild(++pass);
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPassesPerTurn; ++i) {
            PeerPass(++pass, definition);
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kPassesPerTurn);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    g_HexMap.mInit();
    manager.reset();
    g_Tov3DManager = nullptr;
    tovDestroyTexturePool();
}
BENCHMARK(MapPartRestamp)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
