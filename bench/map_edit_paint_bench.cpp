// A frame of the map editor's panel painting (state 8) at 511 painted geo
// panels on a 40 x 40 map, the left button held over the cursor's cell and
// the colour changed every frame, so every frame repaints the cell and
// rebuilds the panel overlay, then runs the editor's frame tail, against
// the frame budget (16.6 ms at 60 frames a second), beside a plain peer:
// the same cell repainted and the overlay rebuilt alone. `frame_share` is
// the project's median time per frame over the budget.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/by_turns.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/mapedit/map_edit.h"

namespace {

constexpr int32_t kPaintMapCells = 40;
constexpr int32_t kPaintedPanels = 511;

// The left button held over whatever cell is asked about.
stcCursorServices g_PaintServices;

void PaintScene(clsMapEdit& editor) {
    g_HexMap.m_width = g_HexMap.m_height = kPaintMapCells;
    for (int32_t x = 0; x < kPaintMapCells; ++x)
        for (int32_t z = 0; z < kPaintMapCells; ++z)
            g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(x, z)] = {-10.0f, -10.0f, -10.0f, -10.0f};
    gResetCellMarkers();
    for (int32_t i = 0; i < kPaintedPanels; ++i)
        gSetCellMarker(i % kPaintMapCells, i / kPaintMapCells, static_cast<uint8_t>(1 + i % 6));
    gRebuildCellMarkers();
    editor.mGeoPanelCount = kPaintedPanels;
    editor.mState = 8;
    g_Cursor.mPos[0] = 6.0f;
    g_Cursor.mPos[2] = 6.0f;
    g_PaintServices = gCursorServices();
    g_PaintServices.mMouseButtons = [](uint32_t mask) { return (mask & 1u) != 0; };
    g_PaintServices.mMouseOverCell = [](int32_t, int32_t) { return true; };
    gSetCursorServices(&g_PaintServices);
}

void MapEditPaintFrame(benchmark::State& state) {
    clsMapEdit* saved = g_MapEdit;
    auto* editor = new clsMapEdit;
    g_MapEdit = editor;
    PaintScene(*editor);
    int32_t colour = 2;
    constexpr int kFramesPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] {
            colour = colour == 2 ? 3 : 2;
            editor->mPanelColour = colour;
            g_Cursor.mPos[0] = g_Cursor.mPos[2] = 6.0f;
            MapEditTask(1);
        },
        [&] {
            colour = colour == 2 ? 3 : 2;
            gSetCellMarker(0, 0, static_cast<uint8_t>(colour));
            gRebuildCellMarkers();
        });
    gSetCursorServices(nullptr);
    gResetCellMarkers();
    g_MapEdit = saved;
    delete editor;
}
BENCHMARK(MapEditPaintFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
