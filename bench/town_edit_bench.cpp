// The town editor's heavy frames against the frame budget (16.6 ms at 60
// frames a second), over a full town: 64 placed parts of 2 x 2 cells (built
// from the town record on the terrain), 32 objects and 38 persons (the 24
// residents and 14 town NPCs).
// - TownStore: storing the town into a record (every unit's place, the
//   rosters' locked units, the parts), as the storing confirmation does in
//   one frame. Peer: a plain copy of the same record.
// - TownClearEveryKind: the clearing of each kind in turn (residents, town
//   NPCs, every person, every object, then the ground with its 64 parts),
//   each one frame; the town is rebuilt between turns outside the timing.
//   Peer: a plain walk emptying the same 96 unit slots and stock counts.
// - TownArrangePersons: the automatic arrangement of the residents and town
//   NPCs (both taken off, then scattered over the free cells with ground),
//   as the arrangement's confirmation does in one frame. Peer: a plain walk
//   over the 80 x 80 cells listing those with ground, and 38 draws among them.
// `frame_share` is the project's median time per call over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bench/by_turns.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/fixtures/town_record_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"

namespace {

constexpr double kFrameBudget = 0.0166;
constexpr int32_t kParts = 64;
constexpr int32_t kObjectKinds = 17;
constexpr int32_t kPartKey = 5;

std::vector<uint8_t> g_BenchClasses, g_BenchShop, g_BenchCategories;

void BindTables() {
    std::vector<fixtures::RowBytes> rows;
    auto add = [&](uint16_t id) {
        fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, 0);
        row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
        for (size_t s = 0; s < 8; ++s) row.u16(kClassRowStats + 2 * s, 40);
        rows.push_back(row);
    };
    for (int16_t c : kResidentClasses) add(static_cast<uint16_t>(c));
    for (int16_t c : kTownNpcClasses) add(static_cast<uint16_t>(c));
    for (int32_t k = 0; k < kObjectKinds; ++k) add(static_cast<uint16_t>(5101 + k));
    g_BenchClasses = fixtures::MakePlainMember(rows);
    g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(g_BenchClasses.data() + 4);
    std::vector<fixtures::RowBytes> shop;
    for (int32_t k = 0; k < kObjectKinds; ++k) {
        fixtures::MapEditShopFields f;
        f.id = static_cast<uint16_t>(100 + k);
        f.link = static_cast<uint16_t>(5101 + k);
        shop.push_back(fixtures::MapEditShopRow(f));
    }
    g_BenchShop = fixtures::MakePlainMember(shop);
    gBindDataBase(&g_MapEditShopData, g_BenchShop.data(), g_BenchShop.size(), "MapEditShop.dat");
    g_BenchCategories = fixtures::MapEditCategoryKeysMember({kPartKey});
    gBindDataBase(&g_MapEditCategoryData, g_BenchCategories.data(), g_BenchCategories.size(), "MapEditCategory.dat");
    fixtures::CubePak pak;
    pak.parts = {fixtures::FlatMapPart(kPartKey, 0, 2, 2, -12.0f)};
    parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak));
    // Every resident and town NPC available.
    for (int32_t flag : {3229, 3704, 3702, 3703, 4156, 4157, 3701, 3700, 8624, 1099, 2670, 8902, 3220, 3217, 2060, 1001,
                         8602, 8603, 8608})
        gSetGameFlag(flag);
    gClearGameFlag(1002);
}

// The full town: 64 parts on the terrain, 38 persons and 32 objects on them.
void BuildFullTown(clsTownEdit& editor) {
    fixtures::TownRecordDesc d;
    for (int32_t i = 0; i < kParts; ++i)
        d.parts.push_back({static_cast<int16_t>(2 * (i % 8)), 12, static_cast<int16_t>(2 * (i / 8)), 0, 0});
    const std::vector<uint8_t> bytes = fixtures::MakeTownRecord(d);
    std::memcpy(&g_GameWork.TownRecord, bytes.data(), bytes.size());
    g_HexMap.mResetPartSlots();
    gBuildTownMap();
    g_HexMap.m_width = g_HexMap.m_height = 20;
    editor.mWholeMapMode = 0;
    std::memcpy(editor.mRecord.mParts, g_GameWork.TownRecord.mParts, sizeof editor.mRecord.mParts);
    editor.mRecord.mPartCount = g_GameWork.TownRecord.mPartCount;
    for (int32_t k = 0; k < kTownStockKinds; ++k) editor.mStock[k] = k < kObjectKinds ? 9 : 0;
    for (int32_t r = 0; r < kTownResidents; ++r)
        editor.mCreatePerson(1, 12.0f * (r % 16) + 6, -12.0f, 12.0f * (r / 16) + 6, 0, r);
    for (int32_t t = 0; t < kTownNpcs; ++t)
        editor.mCreatePerson(2, 12.0f * (t % 16) + 6, -12.0f, 12.0f * (4 + t / 16) + 6, 0, t);
    for (int32_t o = 0; o < kTownObjectUnits; ++o)
        editor.mCreateObject(12.0f * (o % 16) + 6, -12.0f, 12.0f * (8 + o / 16) + 6, o % kObjectKinds, 1);
}

struct stcBenchWorld {
    stcBenchWorld() {
        tovCreateTexturePool();
        manager = std::make_unique<clsTov3DManager>();
        manager->mInit(nullptr, 0);
        g_HexMap.mInit();
        BindTables();
        editor = std::make_unique<clsTownEdit>();
        editor->mSetupResidents();
    }
    ~stcBenchWorld() {
        editor->mClearTown();
        editor->mReleaseScene();
        editor.reset();
        g_MapEditShopData.mClear();
        g_MapEditCategoryData.mClear();
        g_HexMap.mInit();
        manager.reset();
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
    }
    std::unique_ptr<clsTov3DManager> manager;
    std::unique_ptr<clsTownEdit> editor;
};

void TownStore(benchmark::State& state) {
    stcBenchWorld world;
    clsTownEdit& editor = *world.editor;
    BuildFullTown(editor);
    static stcTownRecord stored, copy;
    constexpr int kCallsPerTurn = 20;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerTurn; ++i) {
            editor.mStoreTown(&stored);
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerTurn; ++i) {
            std::memcpy(&copy, &stored, sizeof copy);
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kCallsPerTurn);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    state.counters["persons"] = editor.mPersonCount;
    state.counters["objects"] = editor.mObjectCount;
    state.counters["parts"] = g_HexMap.m_partMeshCount;
}
BENCHMARK(TownStore)->UseManualTime()->Unit(benchmark::kMicrosecond);

void TownClearEveryKind(benchmark::State& state) {
    stcBenchWorld world;
    clsTownEdit& editor = *world.editor;
    int32_t persons = 0, objects = 0, parts = 0;
    // One turn: the five clearings, each timed on its own; the slowest
    // counts (each is one frame of its own).
    auto project = [&] {
        editor.mClearTown();
        BuildFullTown(editor);
        persons = editor.mPersonCount;
        objects = editor.mObjectCount;
        parts = g_HexMap.m_partMeshCount;
        double slowest = 0.0;
        for (int32_t kind : {1, 2, 3, 4, 0}) {
            const auto start = std::chrono::steady_clock::now();
            editor.mHideKind(kind);
            editor.mRemoveKind(kind);
            benchmark::ClobberMemory();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (took > slowest) slowest = took;
        }
        return slowest;
    };
    clsCharacter* slots[kTownUnitSlots] = {};
    int32_t stock[kTownStockKinds] = {};
    auto peer = [&] {
        for (int32_t i = 0; i < kTownUnitSlots; ++i) slots[i] = &g_BattleUnits[i];
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kTownUnitSlots; ++i) {
            if (i >= kTownPersons && stock[i % kTownStockKinds] < 99) ++stock[i % kTownStockKinds];
            slots[i] = nullptr;
        }
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, 1);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    state.counters["persons"] = persons;
    state.counters["objects"] = objects;
    state.counters["parts"] = parts;
}
BENCHMARK(TownClearEveryKind)->UseManualTime()->Unit(benchmark::kMicrosecond);

void TownArrangePersons(benchmark::State& state) {
    stcBenchWorld world;
    clsTownEdit& editor = *world.editor;
    BuildFullTown(editor);
    int32_t result = -1;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        result = editor.mArrange(6);
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<uint16_t> cells;
    cells.reserve(6400);
    uint32_t picked = 0;
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        cells.clear();
        for (int32_t x = 0; x < 80; ++x)
            for (int32_t z = 0; z < 80; ++z)
                if (g_HexMap.mGetHeightAt(static_cast<float>(x * 12), static_cast<float>(z * 12)) != 0.0f)
                    cells.push_back(static_cast<uint16_t>(x * 80 + z));
        for (int32_t i = 0; i < kTownResidents + kTownNpcs && !cells.empty(); ++i)
            picked += cells[static_cast<size_t>(i * 7919) % cells.size()];
        benchmark::DoNotOptimize(picked);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, 1);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    state.counters["persons"] = editor.mPersonCount;
    state.counters["result"] = result;
}
BENCHMARK(TownArrangePersons)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
