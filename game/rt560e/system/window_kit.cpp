/*
 * Builds menu windows and widgets out of numbered texture parts, sent through gDrawUiPart, and
 * plain or shaded quads, sent to the tov draw calls, and steps the cursor of scrolling lists.
 * gSetWindowSkin sets the shared skin and rewrites the four colour sets in place; the entry points
 * without a fixed skin read that state at draw time, so a change shows from the next call on. The
 * thin wrappers pick a skin, colour, depth or layer and leave the geometry to the Core functions.
 * List steps hand their result back through the caller's struct and also leave a copy in
 * g_ListCursorResult.
 */
#include "game/rt560e/system/window_kit.h"

#include <algorithm>
#include <limits>

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/ui_part.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

int32_t g_WindowSkin = 0;
int32_t g_UiColorBase[4] = {20, 16, 8, 128};
int32_t g_UiColorShade[4] = {60, 50, 40, 128};
int32_t g_UiColorBlue[4] = {16, 16, 64, 128};
int32_t g_UiColorRed[4] = {64, 16, 16, 128};
stcListCursor g_ListCursorResult = {0, 0};

namespace {

// Part numbers are consecutive within a skin: the nine frame parts run row by row, left to right,
// and the three panel parts follow them, so skin 0 has its frame at 10321 to 10329 and its panel
// at 10330 to 10332.
struct SkinParts {
    int32_t frame;     // first of the nine frame parts
    int32_t edge;      // frame edge height
    int32_t panel;     // first of the three panel parts
    // Subtracted from a panel's y, so a skin 3 panel starts 7 above the position asked for.
    int32_t panelLift;
};
constexpr SkinParts kSkins[4] = {
    {10321, 6, 10330, 0},
    {10333, 6, 10342, 0},
    {10345, 6, 10354, 0},
    {10357, 10, 10366, 7},
};

// Window parts come from "waku2" when the window-design option is 0.
int32_t WindowTexture() { return gGetOption(23) == 0 ? 9 : 8; }

// Layers are 4096 apart in a 16-bit key: layer 7 gives 28672, 15 is the highest that fits, and 16
// would wrap round to 0.
uint16_t SortKey(int32_t layer) { return static_cast<uint16_t>(layer * 4096); }

void Copy(int32_t (&to)[4], std::initializer_list<int32_t> from) { std::copy(from.begin(), from.end(), to); }

// Gives a mirrored piece its explicit height, since those are drawn with a real size in place of
// -1. A part without a table row counts as 0 high.
int32_t OwnHeight(int32_t part) {
    const stcTextureInfo* row = gFindTextureInfo(part);
    return row ? row->mHeight : 0;
}

void Quad(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, uint32_t colour, int32_t layer) {
    tovDrawRect(x, y, gUiDepth(depth), width, height, colour, SortKey(layer), 1, 1);
}

}  // namespace

// Only the low byte counts, so 256 selects skin 0. A value from 4 to 255 is stored and gets the
// light colours, but the frame and panel functions then draw nothing because kSkins has no entry
// for it.
void gSetWindowSkin(int32_t skin) {
    g_WindowSkin = skin & 0xFF;
    if (g_WindowSkin == 0) {
        Copy(g_UiColorBase, {20, 16, 8, 128});
        Copy(g_UiColorShade, {60, 50, 40, 128});
        Copy(g_UiColorBlue, {16, 16, 64, 128});
        Copy(g_UiColorRed, {64, 16, 16, 128});
    } else {
        Copy(g_UiColorBase, {110, 115, 127, 128});
        Copy(g_UiColorShade, {90, 80, 80, 64});
        Copy(g_UiColorBlue, {80, 80, 128, 128});
        Copy(g_UiColorRed, {128, 64, 64, 128});
    }
}

int32_t gGetWindowSkin() { return g_WindowSkin; }

// Lays out a 3 x 3 grid in which the corners keep their own size and the rest stretches. With skin
// 3 (edge 10) at 100 x 50, the rows start at y, y + 10 and y + 40, the middle row is 30 high and
// the middle column 80 wide.
void gDrawWindowFrameCore(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t skin,
                          int32_t layer, uint32_t colour) {
    if (skin < 0 || skin > 3) return;
    const SkinParts& parts = kSkins[skin];
    const int32_t e = parts.edge;
    // Keeps the stretched sizes from going negative; exactly 20 wide or two edges high still
    // passes, with a middle of 0.
    if (width < 20 || height < 2 * e) return;
    const int32_t texture = WindowTexture();
    const int32_t rows[3] = {y, y + e, y + height - e};
    for (int32_t r = 0; r < 3; ++r) {
        const int32_t first = parts.frame + 3 * r;
        // Only the middle row is stretched in height; -1 leaves the top and bottom rows at the
        // height of their parts.
        const int32_t h = r == 1 ? height - 2 * e : -1;
        gDrawUiPart(texture, x, rows[r], depth, -1, h, first, colour, layer, 1);
        gDrawUiPart(texture, x + 10, rows[r], depth, width - 20, h, first + 1, colour, layer, 1);
        gDrawUiPart(texture, x + width - 10, rows[r], depth, -1, h, first + 2, colour, layer, 1);
    }
}

void gDrawWindowFrame(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer) {
    gDrawWindowFrameCore(x, y, depth, width, height, g_WindowSkin, layer, kUiColorWhite);
}

void gDrawWindowFrameSkin0(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer) {
    gDrawWindowFrameCore(x, y, depth, width, height, 0, layer, kUiColorWhite);
}

void gDrawWindowFrameSkin3(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer) {
    gDrawWindowFrameCore(x, y, depth, width, height, 3, layer, kUiColorWhite);
}

void gDrawWindowFrameColor(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height,
                           const int32_t colour[4], int32_t layer) {
    gDrawWindowFrameCore(x, y, depth, width, height, g_WindowSkin, layer, gPackColor(colour));
}

// The band is inset by 4 on the left, right and top, hence width - 8. It shares the frame's depth
// and layer and is submitted after the frame.
void gDrawTitledWindow(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer) {
    gDrawWindowFrame(x, y, depth, width, height, layer);
    Quad(x + 4, y + 4, depth, width - 8, 21, 0x0C101020, layer);
}

// Unlike the frame, the panel has a single row, so the height is passed on unchecked and only the
// width needs room for the two 10 wide ends.
void gDrawWindowPanelCore(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t style,
                          int32_t layer) {
    if (width < 20 || style < 0 || style > 3) return;
    const SkinParts& parts = kSkins[style];
    y -= parts.panelLift;
    const int32_t texture = WindowTexture();
    // Panels go one depth step below the value given, so they differ from a frame drawn with the
    // same depth. The test stops the unsigned depth wrapping round at 0.
    const uint32_t d = depth > 0 ? depth - 1 : 0;
    gDrawUiPart(texture, x, y, d, -1, height, parts.panel, kUiColorWhite, layer, 1);
    gDrawUiPart(texture, x + 10, y, d, width - 20, height, parts.panel + 1, kUiColorWhite, layer, 1);
    gDrawUiPart(texture, x + width - 10, y, d, -1, height, parts.panel + 2, kUiColorWhite, layer, 1);
}

void gDrawWindowPanel(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t layer) {
    gDrawWindowPanelCore(x, y, depth, width, -1, g_WindowSkin, layer);
}

void gDrawWindowPanelSkin3(int32_t x, int32_t y, uint32_t depth, int32_t width) {
    gDrawWindowPanelCore(x, y, depth, width, -1, 3, 7);
}

// A rule is the skin's panel squeezed to 3 high, so the panel's depth step and lift apply to it
// too.
void gDrawWindowRule(int32_t x, int32_t y, uint32_t depth, int32_t width) {
    gDrawWindowPanelCore(x, y, depth, width, 3, g_WindowSkin, 7);
}

// The size given is not the outer size: the side columns are 86 wide each and the middle is width
// - 82, so from 82 up the panel spans width + 90. A width of 282 gives W = 200 and a right edge R
// at x + 372. Smaller sizes drop the middle to 0 and leave the borders whole.
void gDrawUiPanelCore(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height) {
    const int32_t W = std::max(width - 82, 0);
    const int32_t H = std::max(height - 30, 0);
    const int32_t R = x + W + 172;
    const uint32_t c = kUiColorWhite;
    auto part = [&](int32_t px, int32_t py, int32_t w, int32_t h, int32_t id) {
        gDrawUiPart(13, px, py, depth, w, h, id, c, 7, 1);
    };
    // A mirrored piece is drawn with a negative width from its right edge.
    part(x, y, -1, -1, 10311);
    part(x + 86, y, W, -1, 10312);
    // The right column reuses the left column's parts, mirrored, which is why it is anchored at R
    // and needs OwnHeight.
    part(R, y, -86, OwnHeight(10311), 10311);
    part(x, y + 94, -1, H, 10313);
    part(x + 86, y + 94, W, H, 10314);
    part(R, y + 94, -86, H, 10313);
    part(x, y + H + 94, -1, -1, 10315);
    part(x + 86, y + H + 94, W, -1, 10316);
    part(R, y + H + 94, -86, OwnHeight(10315), 10315);
    // Half the outer width less 18 places the top and bottom ornaments: for a width of 282 that is
    // 372 / 2 - 18 = 168 from x.
    const int32_t ornamentX = x + (width + 90) / 2 - 18;
    part(ornamentX, y, -1, -1, 10318);
    part(ornamentX, y + H + 124, -1, -1, 10319);
    const int32_t sideY = y + (height + 130) / 2 - 25;
    part(x - 19, sideY, -1, -1, 10317);
    // The right ornament ends 19 beyond R, as the left one starts 19 before x, so the two sides
    // match.
    part(x + W + 191, sideY, -54, OwnHeight(10317), 10317);
}

void gDrawUiPanel(int32_t x, int32_t y, int32_t width, int32_t height) { gDrawUiPanelCore(x, y, 35, width, height); }

void gDrawUiPanelDepth(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height) {
    gDrawUiPanelCore(x, y, depth, width, height);
}

void gDrawRect(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4],
               int32_t layer) {
    Quad(x, y, depth, width, height, gPackColor(colour), layer);
}

void gDrawFullScreenRect(const int32_t colour[4], uint32_t depth, int32_t layer) {
    gDrawRect(0, 0, depth, 960, 544, colour, layer);
}

// All four strips run the full side length, so the corner squares are covered by two strips.
void gDrawRectOutline(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t thickness,
                      const int32_t colour[4], int32_t layer) {
    gDrawRect(x, y, depth, width, thickness, colour, layer);
    gDrawRect(x, y + height - thickness, depth, width, thickness, colour, layer);
    gDrawRect(x, y, depth, thickness, height, colour, layer);
    gDrawRect(x + width - thickness, y, depth, thickness, height, colour, layer);
}

// The order of the quads makes the bevel, as each later one leaves a rim of the one before
// uncovered. The 0x202020 quads show as two lines along the top and left, the 0x606060 ones as two
// along the bottom and right, and the last quad fills the inside.
void gDrawBevelRect(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t layer) {
    Quad(x, y, depth, width, height, 0x60606080, layer);
    Quad(x, y, depth, width - 1, height - 1, 0x20202080, layer);
    Quad(x + 1, y + 1, depth, width - 1, height - 1, 0x60606080, layer);
    Quad(x + 1, y + 1, depth, width - 3, height - 3, 0x20202080, layer);
    Quad(x + 2, y + 2, depth, width - 4, height - 4, 0x40404080, layer);
}

void gDrawGradientBox(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colourA[4],
                      const int32_t colourB[4], int32_t alphaLimit, int32_t layer) {
    const uint32_t a = gPackColor(colourA[0], colourA[1], colourA[2], std::min(colourA[3], alphaLimit));
    const uint32_t b = gPackColor(colourB[0], colourB[1], colourB[2], std::min(colourB[3], alphaLimit));
    const int32_t half = height / 2;
    // The first two corner colours belong to the top edge and the last two to the bottom, so
    // swapping the pairs for the lower half makes both halves meet in colour B.
    const uint32_t upper[4] = {a, a, b, b};
    const uint32_t lower[4] = {b, b, a, a};
    tovDrawSpriteGradient(x, y, gUiDepth(depth), width, half, nullptr, 0, 0, 0, 0, upper, SortKey(layer), 1, 1);
    tovDrawSpriteGradient(x, y + half, gUiDepth(depth), width, half, nullptr, 0, 0, 0, 0, lower, SortKey(layer), 1,
                          1);
}

// Nine rectangles that tile without overlapping: a width of 100 gives columns of 16, 68 and 16 at
// x, x + 16 and x + 84. Below 32 the middle is 0, so the box never gets smaller than 32 each way.
void gDrawPlainBox(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4]) {
    const int32_t w = std::max(width - 32, 0);
    const int32_t h = std::max(height - 32, 0);
    const int32_t xs[3] = {x, x + 16, x + 16 + w};
    const int32_t ws[3] = {16, w, 16};
    const int32_t ys[3] = {y, y + 16, y + 16 + h};
    const int32_t hs[3] = {16, h, 16};
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) gDrawRect(xs[c], ys[r], depth, ws[c], hs[r], colour, 7);
    }
}

void gDrawPanelStub(int32_t, int32_t, uint32_t, int32_t, int32_t, const int32_t*) {}
void gDrawBoxStub(int32_t, int32_t, uint32_t, int32_t, int32_t, const int32_t*) {}
void gDrawStripStub(int32_t, int32_t, uint32_t, int32_t, const int32_t*) {}
void gDrawStripStub2(int32_t, int32_t, uint32_t, int32_t, const int32_t*) {}

// The track is two 12 high caps around a body of L, and the thumb's own body moves within the same
// L. With length 224, 10 of 40 entries visible and first 15, L is 200, the thumb D is 200 * 10 /
// 40 = 50 and its offset 150 * 15 / 30 = 75. At first 30 the offset is 150 and the thumb touches
// the end. first is not clamped here, so callers keep it at most total - visible.
void gDrawScrollBarCore(int32_t x, int32_t y, uint32_t depth, int32_t length, int32_t first, int32_t visible,
                        int32_t total, int32_t style) {
    const int32_t L = length - 24;
    if (L < 0) return;
    // Styles other than 1 and 2, skin 3 included, fall back to texture 10.
    const int32_t texture = style == 1 ? 11 : style == 2 ? 12 : 10;
    const uint32_t c = kUiColorWhite;
    gDrawUiPart(texture, x, y, depth, -1, -1, 10369, c, 7, 1);
    gDrawUiPart(texture, x, y + 12, depth, -1, L, 10370, c, 7, 1);
    gDrawUiPart(texture, x, y + length - 12, depth, -1, -1, 10371, c, 7, 1);
    int64_t T = total;
    int64_t V = std::min(total, visible);
    // An empty list is treated as fully visible, giving a thumb as long as the track.
    if (total == 0) {
        T = length;
        V = length;
    }
    // The floor of 14 keeps the thumb visible in very long lists. V and T are 64-bit so that the
    // product with L cannot overflow.
    const int32_t D = static_cast<int32_t>(std::max<int64_t>(T != 0 ? L * V / T : L, 14));
    int32_t o = 0;
    const int64_t span = static_cast<int64_t>(L - D) * first;
    // When everything is visible T - V is 0, and this test avoids the division and leaves the
    // thumb at the top. It does the same for a negative first, or a track shorter than the thumb's
    // minimum.
    if (span > 0 && T - V > 0) o = static_cast<int32_t>(span / (T - V));
    const uint32_t d = depth > 0 ? depth - 1 : 0;
    gDrawUiPart(texture, x + 10, y + o, d, -1, -1, 10372, c, 7, 1);
    gDrawUiPart(texture, x + 10, y + o + 12, d, -1, D, 10373, c, 7, 1);
    gDrawUiPart(texture, x + 10, y + o + D + 12, d, -1, -1, 10374, c, 7, 1);
}

// The unnamed width is accepted but has no effect; the bar's width comes from its parts.
void gDrawScrollBar(int32_t x, int32_t y, uint32_t depth, int32_t, int32_t length, int32_t first, int32_t visible,
                    int32_t total) {
    gDrawScrollBarCore(x, y, depth, length, first, visible, total, g_WindowSkin);
}

void gDrawScrollBarSkin2(int32_t x, int32_t y, uint32_t depth, int32_t, int32_t length, int32_t first,
                         int32_t visible, int32_t total) {
    gDrawScrollBarCore(x, y, depth, length, first, visible, total, 2);
}

void gDrawPageIcons(int32_t x, int32_t y, uint32_t depth, int32_t index, const int32_t colour[4]) {
    // The order is not numeric, and indices 6, 7 and 17 share part 10835, so an icon cannot be
    // computed from its index.
    static constexpr int32_t kParts[27] = {10845, 10848, 10847, 10846, 10849, 10850, 10835, 10835, 10851,
                                           10852, 10853, 10854, 10855, 10856, 10857, 10858, 10859, 10835,
                                           10836, 10837, 10838, 10839, 10840, 10841, 10842, 10843, 10844};
    if (index < 0 || index > 26) return;
    gDrawUiPart(41, x, y, depth, -1, -1, kParts[index], gPackColor(colour), 7, 1);
}

// Each offset holds for four frames, so the cycle takes 32: frame 20 gives entry 5, which is -5.
// Masking with 7 keeps the index in the table even when a huge count turns negative in the cast.
int32_t gCursorArrowBob(uint32_t frames, uint8_t animate) {
    static constexpr int32_t kBob[8] = {5, 6, 5, 2, -2, -5, -2, 2};
    if (!animate) return 0;
    return kBob[(static_cast<int32_t>(frames) / 4) & 7];
}

void gDrawCursorArrow(int32_t x, int32_t y, uint32_t depth, uint8_t animate) {
    const int32_t bob = gCursorArrowBob(g_PlayTime.mTotalFrames, animate);
    // The bob is subtracted, so a positive value moves the arrow left, away from the item at x.
    // This version goes one depth step lower than asked, while gDrawCursorArrowColor uses the
    // depth as given.
    gDrawUiPart(5, x - 23 - bob, y, depth > 0 ? depth - 1 : depth, -1, -1, 10102, kUiColorWhite, 7, 1);
}

void gDrawCursorArrowColor(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], uint8_t animate) {
    const int32_t bob = gCursorArrowBob(g_PlayTime.mTotalFrames, animate);
    gDrawUiPart(5, x - 23 - bob, y, depth, -1, -1, 10102, gPackColor(colour), 7, 1);
}

// Row is the position within the visible rows and top the first entry shown, so row + top is the
// selected entry. The step moves row first and turns whatever passes either edge into scrolling.
// With rows 5, maxTop 10, row 2 and top 4, page-down gives r = 7, which becomes row 4 and top 7:
// entry 6 moves on by five to 11.
stcListCursor* gListWrapInput(stcListCursor* out, int32_t row, int32_t top, int32_t rows, int32_t maxTop,
                              uint8_t noPage) {
    constexpr int32_t kUp = 3, kDown = 1, kPageUp = 11, kPageDown = 14;
    const int32_t up = gIsButtonPressed(kUp, 0);
    const int32_t down = gIsButtonPressed(kDown, 0);
    auto finish = [&](int32_t newRow, int32_t newTop, bool sound) {
        if (sound) gPlaySe(2);
        *out = {newRow, newTop};
        g_ListCursorResult = *out;
        return out;
    };
    // Wrapping needs button state exactly 2, while ordinary steps accept any positive state; with
    // another state the cursor just stays at the end. The test must come before the step, which
    // would clamp the move away. A list of one entry wraps onto itself without a sound.
    if (up == 2 && row == 0 && top == 0) {
        return finish(rows - 1, maxTop, rows - 1 != row || maxTop != top);
    }
    if (down == 2 && row == rows - 1 && top == maxTop) return finish(0, 0, row != 0 || top != 0);
    bool moved = false;
    // In 64 bits: a row or top out of the list's range, however far, is
    // brought back into it instead of wrapping around.
    int64_t r = row;
    // The single step wins over the page button of the same direction. Up and down together cancel
    // out and make no sound.
    if (up > 0) {
        r -= 1;
        moved = true;
    } else if (!noPage && gIsButtonPressed(kPageUp, 0) > 0) {
        r -= rows;
        moved = true;
    }
    if (down > 0) {
        r += 1;
        moved = true;
    } else if (!noPage && gIsButtonPressed(kPageDown, 0) > 0) {
        r += rows;
        moved = true;
    }
    int64_t t = top;
    if (r < 0) {
        t += r;
        r = 0;
    } else if (r >= rows) {
        t += r - rows + 1;
        r = rows - 1;
    }
    // Raising a negative maxTop to 0 keeps the bounds in order, as std::clamp requires.
    t = std::clamp<int64_t>(t, 0, std::max(maxTop, 0));
    // The sound needs both a button and a real change, so pressing against the end, or merely
    // pulling a stale cursor back into range, is silent.
    return finish(static_cast<int32_t>(r), static_cast<int32_t>(t), moved && (r != row || t != top));
}

// Turns list sizes into cursor limits: 12 entries with 5 visible give rows 5 and maxTop 7, and a
// list shorter than the window gets rows equal to its length and no scrolling. An empty list
// resets the cursor without reading the buttons.
stcListCursor* gUpdateListCursor(stcListCursor* out, int32_t row, int32_t top, int32_t total, int32_t visible,
                                 uint8_t noPage) {
    if (total <= 0) {
        *out = {0, 0};
        g_ListCursorResult = *out;
        return out;
    }
    return gListWrapInput(out, row, top, std::min(total, visible), std::max(total - visible, 0), noPage);
}

// The row is in the low 32 bits and the top in the high 32, the layout of a stcListCursor read as
// one little-endian value.
stcListCursor* gUpdateListCursorPacked(stcListCursor* out, uint64_t packed, int32_t total, int32_t visible,
                                       uint8_t noPage) {
    return gUpdateListCursor(out, static_cast<int32_t>(packed & 0xFFFFFFFFu), static_cast<int32_t>(packed >> 32),
                             total, visible, noPage);
}

// The plate is two 114 wide ends, the right one mirrored, around a middle that grows once the text
// passes 74. Text 174 wide gives a middle of 100. Text 34 wide gives e = -40, so the 228 wide
// plate shifts left by 20 and its centre, x + 94, stays on the text's centre.
void gDrawCaptionPlate(int32_t x, int32_t y, const char* text, uint32_t plateDepth, uint32_t textDepth) {
    const int32_t e = gGetTextWidth(text, 1.0f) - 74;
    const int32_t shift = e < 0 ? e / 2 : 0;
    const int32_t middle = std::max(e, 0);
    gDrawUiPart(13, x + shift, y, plateDepth, 114, -1, 10309, kUiColorWhite, 7, 1);
    gDrawUiPart(13, x + shift + 114, y, plateDepth, middle, -1, 10310, kUiColorWhite, 7, 1);
    gDrawUiPart(13, x + shift + middle + 228, y, plateDepth, -114, -1, 10309, kUiColorWhite, 7, 1);
    clsTextFont* font = gGetTextFont();
    const uint8_t halfWidth = font ? font->mHalfWidthFlag() : 0;
    // The half-width flag belongs to the shared font, so it is cleared just for this text and put
    // back afterwards.
    if (font) font->mHalfWidthFlag() = 0;
    gDrawTextAt(x + 77, y + 67, textDepth, g_UiColorBase, text, 7, 1.0f, 1.0f);
    if (font) font->mHalfWidthFlag() = halfWidth;
}

// Works from right to left, using the digit count of max to find room for the separator and value.
// For a max of 250 in large digits, d is 3, the separator goes to x - 46 and the value to x - 55;
// in small digits they go to x - 35 and x - 45.
void gDrawFraction(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t value, int64_t max,
                   uint8_t large, int32_t layer) {
    const int32_t d = gCountDigits(max);
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    if (large) {
        gDrawNumberLarge(x, y, depth, colour, max, layer);
        gDrawIcon(x - 13 * d - 7, y, depth, 32, kWhite, 100, 7);
        gDrawNumberLarge(x - 13 * d - 16, y, depth, colour, value, layer);
    } else {
        gDrawNumber(x, y, depth, colour, max, layer);
        gDrawIcon(x - 10 * d - 5, y, depth, 12, kWhite, 100, 7);
        gDrawNumber(x - 10 * d - 15, y, depth, colour, value, layer);
    }
}

void gDrawHelpBar(const char* text, const int32_t colour[4], int32_t y, uint32_t depth, int32_t halfWidth) {
    gDrawWindowFrame(48, y, depth, 864, 40, 7);
    clsTextFont* font = gGetTextFont();
    const uint8_t saved = font ? font->mHalfWidthFlag() : 0;
    // The width is measured in half-width mode whatever the font is set to, and the flag is
    // restored before drawing, which gets its own halfWidth argument.
    if (font) font->mHalfWidthFlag() = 1;
    const int32_t width = gGetTextWidth(text, 1.0f);
    if (font) font->mHalfWidthFlag() = saved;
    // One fixed reduction for long text: a width of 900 comes out as 810.
    const float s = width <= 846 ? 1.0f : 0.9f;
    gDrawTextScaled(60, y + 8, depth, colour, text, s, s, 7, halfWidth);
}

void gDrawMarkIcon(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t mark) {
    if (mark < 0 || mark > 2) return;
    gDrawUiPart(0, x, y, depth, width, height, 10261 + mark, kUiColorWhite, 7, 1);
}

namespace {
// value x width / max, with the product in 128 bits: a record's damaged
// 64-bit value must not overflow it; a quotient past 64 bits is held there.
int64_t GaugeScaledLength(int64_t value, int64_t width, int64_t max) {
    // The division truncates toward zero and needs a non-zero max, which gGradientGaugeLength
    // checks first.
    const __int128 q = static_cast<__int128>(value) * width / max;
    if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(q);
}
}  // namespace

// A value above max fills the gauge exactly, and a tiny positive one still shows: 1 of 1000 at w
// 200 truncates to 0 and is raised to 1. A negative value can give a negative length, which
// gDrawGradientGauge does not draw.
int64_t gGradientGaugeLength(int32_t w, int64_t value, int64_t max) {
    if (max == 0) return 0;
    int64_t length = GaugeScaledLength(std::min(value, max), w, max);
    if (length == 0 && value > 0) length = 1;
    return length;
}

void gDrawGradientGauge(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                        const int32_t pair[8]) {
    if (max == 0) return;
    const int64_t length = gGradientGaugeLength(w, value, max);
    if (length <= 0) return;
    const uint32_t a = gPackColor(pair[0], pair[1], pair[2], pair[3]);
    const uint32_t b = gPackColor(pair[4], pair[5], pair[6], pair[7]);
    // Here the colours alternate between left and right corners, so the upper strip runs from A to
    // B across the gauge and the lower strip back from B to A. The shading spans the filled
    // length, not w.
    const uint32_t upper[4] = {a, b, a, b};
    const uint32_t lower[4] = {b, a, b, a};
    // With a negative max the quotient can exceed 1 and the length can pass 32 bits, so it is held
    // before the cast.
    const int32_t len = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
    tovDrawSpriteGradient(x, y, gUiDepth(depth), len, 8, nullptr, 0, 0, 0, 0, upper, SortKey(7), 7, 0);
    tovDrawSpriteGradient(x, y + 8, gUiDepth(depth), len, 2, nullptr, 0, 0, 0, 0, lower, SortKey(7), 7, 0);
}
