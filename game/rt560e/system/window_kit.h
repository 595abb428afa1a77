#pragma once
// The window kit the screens are built from: window frames, panels and
// rules in the four window skins, filled, outlined, bevelled and shaded
// rectangles, scroll bars, the ornamented panel, list page icons, the bobbing
// menu cursor arrow and the list-cursor step every scrolling menu runs once
// a frame; beside them the caption plate, the value fraction and the help
// bar. Units as in ui_part.h. Main thread only.

#include <cstdint>

// The current skin, a byte value (0 at start); 0 and 1 are the screens'
// skins, 2 and 3 come only through the fixed-skin entry points.
extern int32_t g_WindowSkin;
// Four ints R, G, B, A each; the skin 0 values at start.
extern int32_t g_UiColorBase[4];
extern int32_t g_UiColorShade[4];
extern int32_t g_UiColorBlue[4];
extern int32_t g_UiColorRed[4];

struct stcListCursor {
    int32_t mRow;
    int32_t mTop;
};
// The result of the last list-cursor step.
extern stcListCursor g_ListCursorResult;

// Stores the argument's low byte and rewrites the colour sets (the skin 0
// values for 0, the light ones for any other skin).
void gSetWindowSkin(int32_t skin);
int32_t gGetWindowSkin();

// Nothing below 20 wide or 2 edge heights high; a skin outside 0-3 draws
// nothing.
void gDrawWindowFrameCore(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t skin,
                          int32_t layer, uint32_t colour);
void gDrawWindowFrame(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer);
void gDrawWindowFrameSkin0(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer);
void gDrawWindowFrameSkin3(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer);
void gDrawWindowFrameColor(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height,
                           const int32_t colour[4], int32_t layer);
void gDrawTitledWindow(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer);
// A three-piece horizontal bar; height -1 is the parts' own.
void gDrawWindowPanelCore(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t style,
                          int32_t layer);
void gDrawWindowPanel(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t layer);
void gDrawWindowPanelSkin3(int32_t x, int32_t y, uint32_t depth, int32_t width);
void gDrawWindowRule(int32_t x, int32_t y, uint32_t depth, int32_t width);
void gDrawUiPanelCore(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height);
void gDrawUiPanel(int32_t x, int32_t y, int32_t width, int32_t height);
void gDrawUiPanelDepth(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height);

void gDrawRect(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4],
               int32_t layer);
void gDrawFullScreenRect(const int32_t colour[4], uint32_t depth, int32_t layer);
void gDrawRectOutline(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t thickness,
                      const int32_t colour[4], int32_t layer);
void gDrawBevelRect(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer);
// A gauge-like box: the upper half shades from A to B, the lower from B back
// to A; both alphas limited to alphaLimit.
void gDrawGradientBox(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colourA[4],
                      const int32_t colourB[4], int32_t alphaLimit, int32_t layer);
void gDrawPlainBox(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4]);
void gDrawPanelStub(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4]);
void gDrawBoxStub(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4]);
void gDrawStripStub(int32_t x, int32_t y, uint32_t depth, int32_t width, const int32_t colour[4]);
void gDrawStripStub2(int32_t x, int32_t y, uint32_t depth, int32_t width, const int32_t colour[4]);

void gDrawScrollBarCore(int32_t x, int32_t y, uint32_t depth, int32_t length, int32_t first, int32_t visible,
                        int32_t total, int32_t style);
void gDrawScrollBar(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t length, int32_t first,
                    int32_t visible, int32_t total);
void gDrawScrollBarSkin2(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t length, int32_t first,
                         int32_t visible, int32_t total);
// Index 0-26 of the page-icon table; any other draws nothing.
void gDrawPageIcons(int32_t x, int32_t y, uint32_t depth, int32_t index, const int32_t colour[4]);
// An item's mark icon 0, 1 or 2 (interface part 10261, 10262 or 10263) in w
// x h; any other mark draws nothing.
void gDrawMarkIcon(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t mark);
void gDrawCursorArrow(int32_t x, int32_t y, uint32_t depth, uint8_t animate);
void gDrawCursorArrowColor(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], uint8_t animate);
// The arrow's bob of a play-time frame count.
int32_t gCursorArrowBob(uint32_t frames, uint8_t animate);

// One step of a scrolling list's cursor from the up, down, page-up and
// page-down buttons.
stcListCursor* gUpdateListCursor(stcListCursor* out, int32_t row, int32_t top, int32_t total, int32_t visible,
                                 uint8_t noPage);
stcListCursor* gUpdateListCursorPacked(stcListCursor* out, uint64_t packed, int32_t total, int32_t visible,
                                       uint8_t noPage);
stcListCursor* gListWrapInput(stcListCursor* out, int32_t row, int32_t top, int32_t rows, int32_t maxTop,
                              uint8_t noPage);

// A plate of texture 13 sized to the text, the text centred on it.
void gDrawCaptionPlate(int32_t x, int32_t y, const char* text, uint32_t plateDepth, uint32_t textDepth);
// value / max right-aligned at x, large or small digits.
void gDrawFraction(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t value, int64_t max,
                   uint8_t large, int32_t layer);
// A one-line help bar across the screen.
void gDrawHelpBar(const char* text, const int32_t colour[4], int32_t y, uint32_t depth, int32_t halfWidth);
// A gauge of two shaded quads (8 and 2 high) on layer 7, min(value, max) x
// w / max long (1 for a positive value that rounds to 0); pair = colour A
// then colour B. Nothing for a maximum of 0.
void gDrawGradientGauge(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                        const int32_t pair[8]);
int64_t gGradientGaugeLength(int32_t w, int64_t value, int64_t max);
