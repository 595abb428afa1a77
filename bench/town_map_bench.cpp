// Building the town map from a full town record (64 stored parts of 2 x 2
// cells on the 20 x 20 town area), as a script command does in one frame:
// the terrain's slots freed, then gBuildTownMap (each part placed and
// stamped, the part models requested and built into their row, the meshes
// rebuilt, the part textures set, the height grid rebuilt), against the
// frame budget (16.6 ms at 60 frames a second). The peer is a plain copy of
// the same corner records into the grid and a plain write of the same
// meshes' positions. `frame_share` is the project's median time per pass
// over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bench/by_turns.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/town_record_writer.h"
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
    (void)manager;
}

void FillTownRecord() {
    fixtures::TownRecordDesc d;
    for (int32_t i = 0; i < kParts; ++i)
        d.parts.push_back({static_cast<int16_t>(2 * (i % 8)), 12, static_cast<int16_t>(2 * (i / 8)), 0,
                           static_cast<int16_t>(90 * (i % 4))});
    const std::vector<uint8_t> bytes = fixtures::MakeTownRecord(d);
    std::memcpy(&g_GameWork.TownRecord, bytes.data(), bytes.size());
}

void PeerPass(int32_t pass, const uint8_t* definition) {
    const float lift = static_cast<float>(12 * (pass % 3));
    for (int32_t i = 0; i < kParts; ++i) {
        const int32_t x = 2 * (i % 8), z = 2 * (i / 8);
        for (int32_t c = 0; c < 4; ++c) {
            stcHexVertex v;
            std::memcpy(&v, definition + kPartRecordHead + sizeof v * size_t(c), sizeof v);
            for (float& h : v.h) h += lift;
            g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(x + c / 2, z + c % 2)] = v;
        }
        g_HexMap.m_partMeshes[i].mPosition[0] = static_cast<float>(x) * 12.0f + 0.1f;
        g_HexMap.m_partMeshes[i].mPosition[1] = lift;
        g_HexMap.m_partMeshes[i].mPosition[2] = static_cast<float>(z) * 12.0f + 0.1f;
    }
}

void TownMapBuild(benchmark::State& state) {
    tovCreateTexturePool();
    auto manager = std::make_unique<clsTov3DManager>();
    manager->mInit(nullptr, 0);
    g_HexMap.mInit();
    LoadParts(*manager);
    std::vector<uint8_t> categories = fixtures::MapEditCategoryKeysMember({5});
    gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat");
    FillTownRecord();
    const uint8_t* definition = g_HexMap.mPartRecord(0);
    int32_t pass = 0;
    constexpr int kPassesPerTurn = 10;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPassesPerTurn; ++i) {
            g_HexMap.mResetPartSlots();
            gBuildTownMap();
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
    state.counters["parts_placed"] = g_HexMap.m_partMeshCount;
    g_MapEditCategoryData.mClear();
    g_HexMap.mInit();
    manager.reset();
    g_Tov3DManager = nullptr;
    tovDestroyTexturePool();
}
BENCHMARK(TownMapBuild)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
