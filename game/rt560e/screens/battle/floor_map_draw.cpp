/*
 * Paints the floor map window from a stcFloorMapWindow and the stcRandomFloorInfo it points to as
 * its owner. Each frame goes in a fixed order: the box, then either the pyramid overview or the
 * zoomed cells, then the visited path, the active slots and the help line. gFloorMapOrigin gives
 * the common left and top to which every later step adds its scaled cell offsets, so a change
 * there moves cells and markers together. Pictures all pass through DrawScaledPart. One frame
 * counter shared by all windows drives the blinking.
 */
#include "game/rt560e/screens/battle/floor_map_draw.h"

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"

namespace {

constexpr int32_t kMapLayer = 6;
constexpr int32_t kMapTexture = 0;
// Depths fall from the frame's fill to the text, and the drawing code takes one or two off a
// constant for details laid over it, such as the arrows at 35 and the floors at 34. Keep those
// gaps when changing a value.
constexpr uint32_t kFrameDepth = 40;
constexpr uint32_t kCellDepth = 36;
constexpr uint32_t kMarkerDepth = 32;
constexpr uint32_t kTextDepth = 30;
// Marker pictures: the pyramid, the cell plate and its two arrows, the path
// step and the current cell, one floor of a cell, and the slot kinds.
constexpr int32_t kPyramid = 0;
constexpr int32_t kCellPlate = 3;
constexpr int32_t kArrowLeft = 4;
constexpr int32_t kArrowRight = 5;
constexpr int32_t kPathStep = 6;
constexpr int32_t kCurrentCell = 7;
constexpr int32_t kFloorPicture = 8;
// Indexed by slot kind, which is the slot number / 2. The pictures jump from 9 to 11, so they
// can't be computed from the kind.
constexpr int32_t kSlotMarker[kFloorKindCount] = {9, 11, 12, 13, 14, 15};

// The window's own frame counter (its blinking).
int32_t g_FloorMapFrames = 0;

// Bit 0x10 flips every 16 counts: off for counts 0 to 15, on for 16 to 31.
bool Blink() { return (g_FloorMapFrames & 0x10) != 0; }

uint32_t Language() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }

// The position is the top left of the unscaled picture, and the size difference is split evenly on
// both sides. A picture 100 wide at scale 0.5 is drawn 50 wide and 25 further right. A part
// without a texture row draws nothing.
void DrawScaledPart(int32_t partId, int32_t x, int32_t y, uint32_t depth, float scale, const uint8_t colour[4]) {
    const stcTextureInfo* row = gFindTextureInfo(partId);
    if (row == nullptr) return;
    const float w = static_cast<float>(row->mWidth) * scale;
    const float h = static_cast<float>(row->mHeight) * scale;
    const int32_t left = x + static_cast<int32_t>((static_cast<float>(row->mWidth) - w) / 2.0f);
    const int32_t top = y + static_cast<int32_t>((static_cast<float>(row->mHeight) - h) / 2.0f);
    gDrawUiPart(kMapTexture, left, top, depth, static_cast<int32_t>(w), static_cast<int32_t>(h), partId,
                gPackColor(colour[0], colour[1], colour[2], colour[3]), kMapLayer, 0);
}

void FillFrame(const stcFloorMapFrame& f) {
    static const int32_t kFill[4] = {0, 0, 0, 64};
    static const int32_t kLight[4] = {32, 32, 32, 128};
    static const int32_t kDark[4] = {0, 0, 0, 128};
    gDrawRect(f.x, f.y, kFrameDepth, f.width, f.height, kFill, kMapLayer);
    // The edges lie one depth step from the fill, light at the top and left and dark at the bottom
    // and right, which gives the box a raised look.
    gDrawRect(f.x, f.y, kFrameDepth - 1, f.width, 1, kLight, kMapLayer);
    gDrawRect(f.x, f.y, kFrameDepth - 1, 1, f.height, kLight, kMapLayer);
    gDrawRect(f.x, f.y + f.height - 1, kFrameDepth - 1, f.width, 1, kDark, kMapLayer);
    gDrawRect(f.x + f.width - 1, f.y, kFrameDepth - 1, 1, f.height, kDark, kMapLayer);
}

int32_t Px(float v) { return static_cast<int32_t>(v); }

}  // namespace

void gDrawFloorMapPart(stcFloorMapWindow*, int32_t x, int32_t y, uint32_t depth, float scale, int32_t index,
                       const uint8_t colour[4]) {
    DrawScaledPart(10736 + index, x, y, depth, scale, colour);
}

void gDrawFloorMapMarker(stcFloorMapWindow*, int32_t x, int32_t y, uint32_t depth, float scale, int32_t index,
                         const uint8_t colour[4]) {
    DrawScaledPart(10776 + index, x, y, depth, scale, colour);
}

// The overview uses a fixed box. The zoomed box grows with the scale but stays centred on x 480
// with its bottom at 477: scale 1 gives 118 x 94 at (421, 383), scale 2 gives 236 x 188 at (362,
// 289).
stcFloorMapFrame gFloorMapFrame(const stcFloorMapWindow& w) {
    if (w.mZoomed == 0) return {310, 281, 369, 196};
    const int32_t width = Px(w.mScale * 118.0f);
    const int32_t height = Px(w.mScale * 94.0f);
    return {480 - width / 2, 477 - height, width, height};
}

void gFloorMapOrigin(const stcFloorMapWindow& w, float* left, float* top) {
    // Used as a factor: at 0 the anchor terms vanish and the origin is (494, 307). At 1 the origin
    // moves back by the anchor's own offset, so the anchor cell itself lands on (480, 149).
    const float zoomed = static_cast<float>(w.mZoomed);
    *left = (w.mZoomed != 0 ? 480.0f : 494.0f) -
            static_cast<float>(w.mAnchorColumn * w.mCellWidth) / 2.0f * w.mScale * zoomed;
    *top = (w.mZoomed != 0 ? 149.0f : 307.0f) - static_cast<float>(w.mAnchorRow * w.mRowHeight) * w.mScale * zoomed;
}

void gDrawFloorMapWindow(stcFloorMapWindow* window) {
    if (window == nullptr || window->mOwner == nullptr) return;
    stcFloorMapWindow& w = *window;
    const stcRandomFloorInfo& info = *w.mOwner;
    // Adds what gIsGameRunning returns, so the blinking stands still while that is 0.
    g_FloorMapFrames += gIsGameRunning();
    static const uint8_t kWhite[4] = {128, 128, 128, 128};
    // 1.
    FillFrame(gFloorMapFrame(w));
    // 2.
    float left = 0.0f, top = 0.0f;
    gFloorMapOrigin(w, &left, &top);
    const bool zoomed = w.mZoomed != 0;
    // 3.
    if (!zoomed) {
        // The second pyramid is the full one shrunk by rarity class to 0.3, 0.6 or 1.0. For class
        // 1 at window scale 1 it is drawn at 0.6 and starts 96 left of the origin instead of 160.
        const float s = w.mScale * (info.mRarityClass == 0 ? 0.3f : info.mRarityClass == 1 ? 0.6f : 1.0f);
        gDrawFloorMapMarker(window, Px(left - 160.0f), Px(top), kCellDepth, w.mScale, kPyramid, kWhite);
        gDrawFloorMapMarker(window, Px(left - 160.0f * s), Px(top), kCellDepth, s, kPyramid, kWhite);
        gDrawTextScaled(Px(left - 175.0f), Px(top + 159.0f), kTextDepth, g_UiColorBase, gGetText(80027), 0.6f, 0.6f,
                        kMapLayer, 0);
        gDrawTextScaled(Px(left + 81.0f), Px(top + 159.0f), kTextDepth, g_UiColorBase, gGetText(80028), 0.6f, 0.6f,
                        kMapLayer, 0);
    }
    // 4.
    if (zoomed) {
        // The last row gets its own plate colour and no arrows, since the arrows point down to a
        // next row.
        const int32_t lastRow = gGetPyramidRowCount(info.mRarityClass) - 1;
        static const uint8_t kLastPlate[4] = {64, 64, 128, 128};
        static const uint8_t kPlate[4] = {128, 32, 32, 128};
        const int32_t shift = Blink() ? 2 : 0;
        // Four rows are drawn from the bottom up, with 4, 3, 2 and 1 cells, so the view is a small
        // triangle whose top cell is (mViewColumn, mViewRow).
        for (int32_t j = w.mViewRow + 3; j >= w.mViewRow; --j) {
            for (int32_t k = w.mViewColumn; k <= w.mViewColumn + (j - w.mViewRow); ++k) {
                // Each row starts half a cell further left than the one above. With cells 40 wide,
                // k = 2 in row 3 gives 80 - 60 = 20. Path and slot columns count half cells
                // instead, so column 1 (2k - j) meets it at 1 x 40 / 2 = 20.
                const int32_t x = Px(left + static_cast<float>(k * w.mCellWidth - w.mCellWidth * j / 2) * w.mScale);
                const int32_t y = Px(top + static_cast<float>(j * w.mRowHeight) * w.mScale);
                gDrawFloorMapMarker(window, x, y, kCellDepth, w.mScale, kCellPlate, j == lastRow ? kLastPlate : kPlate);
                if (j != lastRow) {
                    gDrawFloorMapMarker(window, x - shift, y + shift, kCellDepth - 1, w.mScale, kArrowLeft, kWhite);
                    gDrawFloorMapMarker(window, x + shift, y + shift, kCellDepth - 1, w.mScale, kArrowRight, kWhite);
                }
                // The five floors of a cell are stacked upward, 4 scaled pixels apart.
                for (int32_t f = 0; f < 5; ++f)
                    gDrawFloorMapMarker(window, x, Px(static_cast<float>(y) - static_cast<float>(4 * f) * w.mScale),
                                        kCellDepth - 2, w.mScale, kFloorPicture, kWhite);
            }
        }
    }
    // 5.
    const int32_t counter = static_cast<int16_t>(gGetRandomFloorLevel());
    // Adding 5 before the second remainder keeps the result in 0 to 4 for a negative counter too:
    // 12 gives 2, and -3 also gives 2.
    const int32_t floorInCell = ((counter % 5) + 5) % 5;
    for (int32_t e = 0; e < 20; ++e) {
        if (info.mPathVisited[e] == 0) continue;
        const int32_t column = info.mPathColumn[e], row = info.mPathRow[e];
        if (zoomed && !w.mIsCellInView(column, row)) continue;
        const float x = left + static_cast<float>(column * w.mCellWidth) / 2.0f * w.mScale;
        const float y = top + static_cast<float>(row * w.mRowHeight) * w.mScale - 4.0f * w.mScale;
        // A visited entry in the current row becomes the current-cell marker, set beside the cell
        // and lowered by 4 scaled pixels per floor. Its blink of 4 pixels is not scaled.
        if (zoomed && row == w.mCurrentRow) {
            const float cx = x + 15.0f * w.mScale + (Blink() ? 4.0f : 0.0f);
            const float cy = y + static_cast<float>(floorInCell * 4) * w.mScale;
            gDrawFloorMapMarker(window, Px(cx), Px(cy), kMarkerDepth, w.mMarkerScale, kCurrentCell, kWhite);
        } else {
            gDrawFloorMapMarker(window, Px(x), Px(y), kMarkerDepth, w.mMarkerScale, kPathStep, kWhite);
        }
    }
    // 6.
    for (int32_t s = 0; s < kFloorSlotCount; ++s) {
        if (info.mSlotActive[s] == 0) continue;
        // Slots come in pairs per kind: slot 5 is kind 2, second position.
        const int32_t kind = s / 2;
        const int32_t column = info.mKindMarker[kind].mColumn[s % 2], row = info.mKindMarker[kind].mRow[s % 2];
        if (zoomed && !w.mIsCellInView(column, row)) continue;
        const float x = left + static_cast<float>(column * w.mCellWidth) / 2.0f * w.mScale;
        float y = top + static_cast<float>(row * w.mRowHeight) * w.mScale;
        // Slot floors count from 1 at the cell's base: floor 1 adds nothing, floor 5 lifts the
        // marker by 16 scaled pixels.
        if (zoomed) y -= static_cast<float>(info.mSlotFloor[s] * 4 - 4) * w.mScale;
        gDrawFloorMapMarker(window, Px(x), Px(y), kMarkerDepth - 1, w.mMarkerScale, kSlotMarker[kind], kWhite);
    }
    // 7.
    const uint32_t lang = Language();
    // The box is 217, 193 or 164 wide by language, and its right edge stays at 912.
    const int32_t helpWidth = lang == 0 ? 24 * 8 + 25 : lang == 2 ? 24 * 7 + 25 : 24 * 6 + 20;
    gDrawWindowFrame(912 - helpWidth, 437, kTextDepth + 2, helpWidth, 40, kMapLayer);
    gDrawText(912 - helpWidth + 10, 443, kTextDepth, g_UiColorBase, gGetText(zoomed ? 50041 : 50040), kMapLayer, 0);
}
