// Scrolling the bag in the unit item menu, the preview of the item under the
// cursor recalculated every frame, against the 16,666-microsecond frame
// budget, with the engine up (run under xvfb-run). Beside it the peer: the
// same frame as a programmer would write it without the screen: copy the
// character, put the bag item on, recalculate it and draw the six rows and
// the stat lines as plain rectangles. Each reports the wall time per frame
// (step_us) and its share of the budget (budget_pct); the menu also
// ratio_to_peer. The present, which waits for the frame period, is left out.
#include <benchmark/benchmark.h>

#include "bench/game_engine_bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "core/system_frame.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/game_main.h"
#include "game/add/pc/unit_item_menu.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "platform/window/window.h"

namespace {

double g_BagPeerMicros = 0.0;

// A full bag of armour and a character with its four slots filled.
void FillBag() {
    for (int32_t i = 0; i < 64; ++i) {
        stcItemWork& item = g_GameWork.bag[i];
        item.mClear();
        item.itemId = static_cast<uint16_t>(2000 + i);
        item.kind = 10;
        for (int32_t s = 0; s < 8; ++s) item.stat[s] = 10 + i + s;
        std::snprintf(item.name, sizeof item.name, "Armour %d", i);
    }
    g_GameWork.g_ItemListCounts[0] = 64;
    stcCharaRecord& c = g_GameWork.roster[0];
    c.mClear();
    c.level = 40;
    c.linkPartner[0] = c.linkPartner[1] = -1;
    for (int32_t s = 0; s < 4; ++s) {
        c.equip[s].itemId = static_cast<uint16_t>(100 + s);
        c.equip[s].kind = s == 0 ? 2 : 10;
    }
    g_GameWork.rosterCount = 1;
}

// The cursor walks down the bag, one row a frame, and wraps.
void Scroll(int32_t frame) {
    const int32_t entry = frame % 64;
    g_FieldMenuState.mListTop[0] = entry < 6 ? 0 : entry - 5;
    g_FieldMenuState.mListCursor[0] = entry - g_FieldMenuState.mListTop[0];
}

void MenuFrame(int32_t frame) {
    Scroll(frame);
    gUnitItemMenu(0, &g_GameWork.roster[0], nullptr);
}

stcCharaRecord g_PeerCopy;
void PeerFrame(int32_t frame) {
    Scroll(frame);
    const int32_t entry = g_FieldMenuState.mListTop[0] + g_FieldMenuState.mListCursor[0];
    g_PeerCopy = g_GameWork.roster[0];
    g_PeerCopy.equip[1] = g_GameWork.bag[entry];
    gRecalcCharacter(&g_PeerCopy, 0, 0);
    const float depth = 20.0f / 65535.0f;
    for (int32_t r = 0; r < 6; ++r) tovDrawRect(573, 73 + 28 * r, depth, 300, 24, 0x80808080u, 7 * 4096, 1, 0);
    for (int32_t k = 0; k < 12; ++k) tovDrawRect(20, 200 + 20 * k, depth, 180, 18, 0x80808080u, 7 * 4096, 1, 0);
}

// The bag's frames on the process's engine, the bag filled once it is up
// (its start-up sets the game work).
template <class Step>
double BagRun(benchmark::State& state, Step&& step) {
    if (!game_engine_bench::EngineUp(state)) return 0.0;
    FillBag();
    g_FieldMenuState = {};
    g_FieldMenuState.mMode = UNIT_ITEM_LIST;
    g_FieldMenuState.mSlotCursor = 1;
    int32_t frame = 0;
    return game_engine_bench::RunFrames(state, [&] { step(frame++); });
}

void BM_PeerPreviewLoop(benchmark::State& state) { g_BagPeerMicros = BagRun(state, PeerFrame); }
BENCHMARK(BM_PeerPreviewLoop)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_UnitItemMenuScroll(benchmark::State& state) {
    const double micros = BagRun(state, MenuFrame);
    if (g_BagPeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_BagPeerMicros;
}
BENCHMARK(BM_UnitItemMenuScroll)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
