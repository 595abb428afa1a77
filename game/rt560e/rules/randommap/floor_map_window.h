#pragma once
// The floor map window of a generated floor: a map of the item's pyramid of
// floors with the path taken so far (one cell per row), the current cell and
// the markers of the active appearance slots, in a small overview or a zoomed
// view of the four rows below the current cell. Its state lives in the floor
// information record (stcRandomFloorInfo::mMapWindow); the roll of every
// floor updates it, the battle screens toggle, reset and draw it
// (gDrawFloorMapWindow, task/battle/floor_map_draw.h). Main thread only.

#include <cstdint>

struct stcRandomFloorInfo;
struct stcItemWork;

struct stcFloorMapWindow {
    stcRandomFloorInfo* mOwner = nullptr;
    int32_t mZoomed = 0;
    float mScale = 1.0f;
    float mMarkerScale = 1.0f;
    int32_t mCellWidth = 16;
    int32_t mRowHeight = 8;
    // Block-421 column and 0-based row of the anchor cell.
    int32_t mAnchorColumn = 0;
    int32_t mAnchorRow = 0;
    int32_t mCurrentRow = 0;
    // First cell index (within its row) and first row of the zoomed view.
    int32_t mViewColumn = 0;
    int32_t mViewRow = 0;

    // Owner, overview sizes, anchor row 0.
    void mInit(stcRandomFloorInfo* owner);
    // Flips the zoom, takes that view's sizes and updates.
    bool mToggleZoom();
    int32_t mIsZoomed() const { return mZoomed; }
    // Recomputes the slot markers and records the current cell in the path
    // (once per row). True when a path entry was added.
    bool mUpdate();
    // Whether a (column, 0-based row) lies in the zoomed view's cone below
    // the current cell.
    bool mIsCellInView(int32_t column, int32_t row) const;
    // The current cell moved along its diagonal onto the row that starts the
    // pyramid's last four rows; 0 for a cell above those rows.
    int32_t mGetAnchorCell() const;

    void mSetScale(float scale) { mScale = scale; }
    void mSetMarkerScale(float scale) { mMarkerScale = scale; }
    void mSetCellSize(int32_t width, int32_t height) { mCellWidth = width, mRowHeight = height; }
    void mSetAnchor(int32_t column, int32_t row) { mAnchorColumn = column, mAnchorRow = row; }
    void mHook() {}
};

// When zoomed, back to the overview sizes and updated.
void gResetFloorMapWindow();

// The cell's block-421 column and its 0-based row (row value / 5 - 1).
int32_t gFloorMapColumnOf(const stcRandomFloorInfo* info, int32_t cell);
int32_t gFloorMapRowOf(const stcRandomFloorInfo* info, int32_t cell);
// The item's floors-cleared byte (its start floor; byte 238 of the record,
// which the record leaves unnamed).
int32_t gItemFloorsClearedByte(const stcItemWork* item);
