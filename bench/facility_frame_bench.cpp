// A facility frame against the 16,666-microsecond frame budget: the shared
// frame's background, the caption plate, the money box, seven list rows
// (a row frame, the item's name with its icon, its price) with the cursor
// arrow and the help bar, then the map and ship draw tail, built as draw
// packets with the engine up as the program brings it up (run under
// xvfb-run). Beside it the peer: the same screen as a hand-written list of
// plain rectangles, one call each. Each reports the wall time per frame
// (step_us), its share of the budget (budget_pct) and, for the facility,
// ratio_to_peer. The present, which waits for the frame period, is left out.
#include <benchmark/benchmark.h>

#include "bench/game_engine_bench.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "core/system_frame.h"
#include "game/add/pc/game_main.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "platform/window/window.h"

namespace {

using game_engine_bench::Clock;
using Engine = game_engine_bench::GameEngine;
using game_engine_bench::ReportFrame;

constexpr int32_t kRows = 7;
constexpr int32_t kBaseColour[4] = {128, 128, 128, 128};
double g_PeerMicros = 0.0;

struct ShopRows {
    stcItemWork items[kRows];
    ShopRows() {
        for (int32_t i = 0; i < kRows; ++i) {
            items[i].itemId = static_cast<uint16_t>(3000 + i);
            items[i].price = 1200 * (i + 1);
            std::strcpy(items[i].name, "Tempered blade");
        }
    }
};

void FacilityFrame(ShopRows& rows) {
    gFacilityBackground();
    DrawFacilityCaption(0, 35, 20);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    for (int32_t i = 0; i < kRows; ++i) {
        const int32_t y = 96 + 40 * i;
        gDrawWindowFrame(48, y, 40, 520, 36, 7);
        gDrawItemName(&rows.items[i], 64, y + 6, 30, 0, 0);
        gDrawNumber(460, y + 8, 30, kBaseColour, rows.items[i].price, 7);
    }
    gDrawCursorArrow(48, 104, 20, 1);
    gFacilityHooks().mDrawBottomHelpBar("Choose an item to buy", kBaseColour, 0);
    gFacilityDrawTail();
}

void PeerFrame() {
    const float depth = 20.0f / 65535.0f;
    tovDrawRect(0, 0, 1.0f, 960, 544, 0x80808080u, 7 * 4096, 1, 0);
    tovDrawRect(250, -1, depth, 300, 70, 0x80808080u, 7 * 4096, 1, 0);
    tovDrawRect(724, 432, depth, 188, 45, 0x80808080u, 7 * 4096, 1, 0);
    for (int32_t i = 0; i < kRows; ++i) {
        const int32_t y = 96 + 40 * i;
        for (int32_t k = 0; k < 9; ++k) tovDrawRect(48 + 60 * k, y, depth, 60, 36, 0x80808080u, 7 * 4096, 1, 0);
        tovDrawRect(64, y + 6, depth, 24, 24, 0x80808080u, 7 * 4096, 1, 0);
        for (int32_t k = 0; k < 14; ++k) tovDrawRect(92 + 14 * k, y + 8, depth, 12, 16, 0x80808080u, 7 * 4096, 1, 0);
        for (int32_t k = 0; k < 5; ++k) tovDrawRect(470 + 10 * k, y + 8, depth, 10, 16, 0x80808080u, 7 * 4096, 1, 0);
    }
    tovDrawRect(24, 104, depth, 20, 20, 0x80808080u, 7 * 4096, 1, 0);
    for (int32_t k = 0; k < 9; ++k) tovDrawRect(48 + 96 * k, 477, depth, 96, 40, 0x80808080u, 7 * 4096, 1, 0);
}

template <class Step>
double Run(benchmark::State& state, Step&& step) {
    return game_engine_bench::RunFrames(state, step);
}

void BM_PeerRectangles(benchmark::State& state) { g_PeerMicros = Run(state, PeerFrame); }
BENCHMARK(BM_PeerRectangles)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_FacilityFrame(benchmark::State& state) {
    ShopRows rows;
    const double micros = Run(state, [&] { FacilityFrame(rows); });
    if (g_PeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerMicros;
}
BENCHMARK(BM_FacilityFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
