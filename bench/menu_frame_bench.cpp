// A dense menu frame of the game's common windows against the 16,666-
// microsecond frame budget: twelve notice rows sliding (renewed as they
// end), a message window, twenty name plates with portraits, an item panel
// with its residents, scroll arrows, a gauge and the bottom help bar, built
// as draw packets with the engine up (run under xvfb-run). Beside it the
// peer: the same screen drawn as a hand-written list of plain rectangles,
// one call each, as a programmer without the widgets would place them.
// Each reports the wall time per frame (step_us), its share of the budget
// (budget_pct) and, for the widgets, ratio_to_peer. The present, which
// waits for the frame period, is left out.
#include <benchmark/benchmark.h>

#include "bench/game_engine_bench.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "core/system_frame.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_main.h"
#include "game/add/pc/info_panels.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "platform/window/window.h"

namespace {

using game_engine_bench::Clock;
using Engine = game_engine_bench::GameEngine;
using game_engine_bench::ReportFrame;

double g_PeerMicros = 0.0;

struct MenuState {
    stcCharaRecord plates[20];
    stcItemWork item;
    MenuState() {
        for (int32_t i = 0; i < 20; ++i) {
            plates[i].mClear();
            plates[i].classId = static_cast<uint16_t>(1000 + i);
            std::strcpy(plates[i].name, "Resident");
            plates[i].level = static_cast<int16_t>(10 + i);
        }
        item.itemId = 3000;
        item.habitSlots = 8;
        for (int32_t i = 0; i < 6; ++i) item.habit[i] = {5, static_cast<uint16_t>(100 + i), 0, 0};
    }
};

void MenuFrame(MenuState& menu) {
    while (g_EffectPopupCount < 13) {
        if (g_EffectMessageCount == 0) {
            gEffectMessageWindow(-1, 164, -1, 1, 120, g_UiColorBlue, "Saved", nullptr, 0);
        } else {
            gEffectNoticeRowAuto(0, "A notice slides across the screen", 0);
        }
    }
    for (int32_t i = 0; i < 20; ++i) gDrawRosterRow(48 + (i / 10) * 300, 60 + (i % 10) * 29, 20, &menu.plates[i], i, 0);
    gDrawItemPanel(&menu.item, 600, 60, 35, 0);
    gDrawScrollArrowsUD(48, 40, 560, 300, 1, 10, 40);
    gDrawGaugeBar(600, 400, 20, 200, 700, 1000, g_UiColorBlue);
    gDrawBottomHelpBar("Choose a resident to see the details", g_UiColorBase, 0);
    gRunDrawCallbacks();
}

void PeerFrame() {
    const float depth = 20.0f / 65535.0f;
    for (int32_t i = 0; i < 12; ++i) tovDrawRect(0, 31 + 28 * i, depth, 960, 28, 0x1E000000u, 7 * 4096, 1, 0);
    for (int32_t k = 0; k < 9; ++k) tovDrawRect(430 + 10 * k, 164, depth, 10, 40, 0x80808080u, 7 * 4096, 1, 0);
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t x = 48 + (i / 10) * 300, y = 60 + (i % 10) * 29;
        tovDrawRect(x + 9, y - 1, depth, 28, 28, 0x40000000u, 7 * 4096, 1, 0);
        tovDrawRect(x + 10, y, depth, 26, 26, 0x80808080u, 7 * 4096, 1, 0);
        tovDrawRect(x + 42, y + 1, depth, 80, 20, 0x80808080u, 7 * 4096, 1, 0);
        tovDrawRect(x + 264, y + 5, depth, 20, 16, 0x80808080u, 7 * 4096, 1, 0);
    }
    for (int32_t k = 0; k < 30; ++k) tovDrawRect(600 + 10 * (k % 10), 60 + 14 * (k / 10), depth, 10, 14, 0x80808080u, 7 * 4096, 1, 0);
    tovDrawRect(48, 40, depth, 64, 10, 0x7C808080u, 7 * 4096, 1, 0);
    tovDrawRect(48, 330, depth, 64, 10, 0x7C808080u, 7 * 4096, 1, 0);
    tovDrawRect(599, 400, depth, 200, 14, 0x80808080u, 7 * 4096, 1, 0);
    tovDrawRect(602, 402, depth, 130, 10, 0x80404010u, 7 * 4096, 1, 0);
    for (int32_t k = 0; k < 9; ++k) tovDrawRect(48 + 96 * k, 477, depth, 96, 40, 0x80808080u, 7 * 4096, 1, 0);
}

template <class Step>
double Run(benchmark::State& state, Step&& step) {
    const double micros = game_engine_bench::RunFrames(state, step);
    if (game_engine_bench::RunEngine() == nullptr || !game_engine_bench::RunEngine()->up) return micros;
    gSetGamePaused(0);
    for (int32_t i = 0; i < 400 && gGetDrawCallbackCount() > 0; ++i) gRunDrawCallbacks();
    gResetEffectPopups();
    return micros;
}

void BM_PeerRectangles(benchmark::State& state) { g_PeerMicros = Run(state, PeerFrame); }
BENCHMARK(BM_PeerRectangles)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameWidgets(benchmark::State& state) {
    MenuState menu;
    const double micros = Run(state, [&] { MenuFrame(menu); });
    if (g_PeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerMicros;
}
BENCHMARK(BM_MenuFrameWidgets)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
