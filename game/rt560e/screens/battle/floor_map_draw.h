#pragma once
// Drawing of the floor map window (game/randommap/floor_map_window.h) on the
// 960 x 544 screen, layer 6. Main thread only.

#include <cstdint>

struct stcFloorMapWindow;

// The frame, the pyramid (overview) or the cells of the zoomed view, the
// path, the current cell, the slot markers and the help box. Each call is
// one frame of the window's blinking.
void gDrawFloorMapWindow(stcFloorMapWindow* window);
// One picture of the map's part sheet, scaled around its centre: part
// 10736 + index / 10776 + index; colour R, G, B, A (128 full).
void gDrawFloorMapPart(stcFloorMapWindow* window, int32_t x, int32_t y, uint32_t depth, float scale, int32_t index,
                       const uint8_t colour[4]);
void gDrawFloorMapMarker(stcFloorMapWindow* window, int32_t x, int32_t y, uint32_t depth, float scale, int32_t index,
                         const uint8_t colour[4]);

// Where the parts of the window go: the frame and the places the path, the
// current cell and the slots are drawn at (top-left before scaling). Exposed
// so the layout can be checked beside what the screen shows.
struct stcFloorMapFrame {
    int32_t x, y, width, height;
};
stcFloorMapFrame gFloorMapFrame(const stcFloorMapWindow& window);
void gFloorMapOrigin(const stcFloorMapWindow& window, float* left, float* top);
