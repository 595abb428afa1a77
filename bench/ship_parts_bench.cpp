// Changing the body of a built ship in the ship editor, as one frame of the
// part choice does: the new body placed (every other part of the six re-
// placed for its type and attached again), the fit rule tried for every
// obtained part (300 entries, the most the list holds, as the list shades
// the misfits) and the ship's values recomputed, against the frame budget
// (16.6 ms at 60 frames a second). The peer is a plain copy of the same six
// placement triples and a plain pass over the 300 entries' keys.
// `frame_share` is the project's median time per pass over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/ship_parts.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"
#include "game/rt560e/screens/townedit/pirate_ship_build.h"
#include "tests/fixtures/item_table_writer.h"

namespace {

constexpr double kFrameBudget = 0.0166;
constexpr int32_t kSlots[6] = {100, 200, 300, 400, 500, 600};

std::vector<uint8_t> ShipPartsTable() {
    std::vector<fixtures::ShipPartRow> rows;
    for (int32_t s = 0; s < 6; ++s) {
        const int32_t n = s == 0 ? 31 : 30;
        for (int32_t i = 0; i < n; ++i) {
            fixtures::ShipPartRow row(static_cast<uint16_t>(kSlots[s] + i));
            row.slot(static_cast<int8_t>(s)).fitType(static_cast<int16_t>(i % 23)).crew(1).statA(1).statB(1);
            for (int32_t t = 0; t < 23; ++t) row.position(t, 12 * t, -12, 6 * t);
            rows.push_back(row);
        }
    }
    return fixtures::MakeShipPartTable(rows);
}

void FillObtained() {
    int32_t n = 0;
    for (int32_t s = 0; s < 6; ++s) {
        for (int32_t i = 0; i < 50 && n < kShipPartCapacity; ++i, ++n) {
            const fixtures::RowBytes e = fixtures::ObtainedShipPartEntry(
                static_cast<uint16_t>(kSlots[s] + i % (s == 0 ? 31 : 30)), i % 3 == 0 ? 5 : 0, 1);
            std::memcpy(g_GameWork.shipBlock + 16 * n, e.bytes().data(), 16);
        }
    }
    g_GameWork.shipPartCount = static_cast<int16_t>(n);
}

// A ship of six parts built in an editor of its own over the 300 obtained
// parts; the end takes it down and empties the table and the entries.
class BuiltShip {
public:
    BuiltShip() : mTable(ShipPartsTable()), mEditor(std::make_unique<clsPirateEdit>()) {
        gBindDataBase(&g_ShipPartsData, mTable.data(), mTable.size(), "ShipParts.dat");
        FillObtained();
        mEditor->mResetEditor();
        for (int32_t s = 0; s < 6; ++s) mEditor->mPlacePart(s, kSlots[s] + 3, false);
    }
    ~BuiltShip() {
        mEditor->mTakeDownShip();
        g_ShipPartsData.mClear();
        g_GameWork.shipPartCount = 0;
        std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
    }
    BuiltShip(const BuiltShip&) = delete;
    BuiltShip& operator=(const BuiltShip&) = delete;
    clsPirateEdit* editor() const { return mEditor.get(); }

private:
    std::vector<uint8_t> mTable;
    std::unique_ptr<clsPirateEdit> mEditor;
};

void ShipBodyChange(benchmark::State& state) {
    BuiltShip ship;
    clsPirateEdit* editor = ship.editor();
    int32_t pass = 0;
    int32_t fits = 0;
    constexpr int kPassesPerTurn = 10;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPassesPerTurn; ++i) {
            editor->mPlacePart(0, 100 + (++pass % 31), false);
            for (int32_t e = 0; e < g_GameWork.shipPartCount; ++e) fits += editor->mPartFits(gGetShipPartEntry(e).partId) ? 1 : 0;
            editor->mRecomputeShipValues();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<int32_t> triples(18);
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPassesPerTurn; ++i) {
            ++pass;
            for (int32_t s = 0; s < 6; ++s) {
                int32_t out[3];
                gShipPartPlacement(gShipPartRowOfKey(kSlots[s] + 3), pass % 23, out);
                std::memcpy(&triples[3 * s], out, sizeof out);
            }
            for (int32_t e = 0; e < g_GameWork.shipPartCount; ++e) fits += gGetShipPartEntry(e).partId > 0 ? 1 : 0;
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kPassesPerTurn);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    state.counters["fits_seen"] = fits > 0 ? 1 : 0;
}
BENCHMARK(ShipBodyChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Storing the built ship into its slot, as the build menu's store does in
// one frame (mStoreShip): the slot's record reset but its texts, name, music
// and mode, the six parts attached to the terrain again, both height grids
// rebuilt, the 80 x 80 cells' stand heights and blocks read and the deck
// points found, against the frame budget. The peer is a plain copy of the
// same record.
void ShipStore(benchmark::State& state) {
    BuiltShip ship;
    clsPirateEdit* editor = ship.editor();
    editor->mShipSlot = 0;
    auto copy = std::make_unique<clsPirate>();
    int32_t stored = 0;
    constexpr int kStoresPerTurn = 10;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kStoresPerTurn; ++i) {
            stored += editor->mStoreShip() ? 1 : 0;
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kStoresPerTurn; ++i) {
            std::memcpy(static_cast<void*>(copy.get()), &g_GameWork.pirates[0], sizeof *copy);
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kStoresPerTurn);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    state.counters["all_stored"] = stored == kStoresPerTurn * int32_t(state.iterations()) ? 1 : 0;
    g_GameWork.pirates[0].mReset();
}
BENCHMARK(ShipStore)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
