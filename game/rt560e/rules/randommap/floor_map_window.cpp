/*
 * Keeps the floor map's view and the trail of visited rows in step with its owner, the floor
 * information record. An update refreshes the markers of active slots, picks the anchor and view
 * cell, and adds the current position to the owner's path arrays. The window reads and writes the
 * owner's data directly, so mInit must run before the rest; without an owner the queries answer
 * false or 0. Changing the zoom swaps the sizes and then runs the same update.
 */
#include "game/rt560e/rules/randommap/floor_map_window.h"

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/randommap/random_floor.h"

namespace {

constexpr int32_t kPathEntries = 20;

void TakeSizes(stcFloorMapWindow& w, bool zoomed) {
    w.mZoomed = zoomed ? 1 : 0;
    w.mScale = zoomed ? 4.0f : 1.0f;
    w.mMarkerScale = zoomed ? 2.0f : 1.0f;
    w.mCellWidth = zoomed ? 28 : 16;
    w.mRowHeight = zoomed ? 20 : 8;
}

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

int32_t gItemFloorsClearedByte(const stcItemWork* item) { return item != nullptr ? item->byte238 : 0; }

int32_t gFloorMapColumnOf(const stcRandomFloorInfo* info, int32_t cell) {
    return gPickByLevelColumn(info, &g_ItemWorldInfo, cell, 421);
}

int32_t gFloorMapRowOf(const stcRandomFloorInfo* info, int32_t cell) { return gGetCellRowValue(info, cell) / 5 - 1; }

void stcFloorMapWindow::mInit(stcRandomFloorInfo* owner) {
    mOwner = owner;
    TakeSizes(*this, false);
    mAnchorRow = 0;
}

// The result is that of mUpdate: it tells whether a path entry was added, not whether the zoom
// changed.
bool stcFloorMapWindow::mToggleZoom() {
    TakeSizes(*this, mZoomed == 0);
    return mUpdate();
}

void gResetFloorMapWindow() {
    stcFloorMapWindow& w = g_RandomFloorInfo.mMapWindow;
    if (w.mZoomed == 0) return;
    TakeSizes(w, false);
    w.mUpdate();
}

bool stcFloorMapWindow::mUpdate() {
    stcRandomFloorInfo* info = mOwner;
    if (info == nullptr) return false;
    // 1. The markers of the active slots.
    for (int32_t s = 0; s < kFloorSlotCount; ++s) {
        if (info->mSlotActive[s] == 0) continue;
        stcFloorKindMarker& marker = info->mKindMarker[s / 2];
        marker.mColumn[s % 2] = gFloorMapColumnOf(info, info->mSlotCell[s]);
        marker.mRow[s % 2] = gFloorMapRowOf(info, info->mSlotCell[s]);
    }
    // 2. The first path entry not yet visited.
    int32_t e = 0;
    while (e < kPathEntries && info->mPathVisited[e] != 0) ++e;
    // With all 20 path entries used the anchor and view stay as they were, though the markers
    // above are already refreshed.
    if (e == kPathEntries) return false;
    const int32_t c = info->mCurrentCell;
    const int32_t t = gFloorMapColumnOf(info, c);
    const int32_t o = gFloorMapRowOf(info, c);
    const int32_t rarity = info->mRarityClass;
    const int32_t n = gGetPyramidRowCount(rarity);
    int32_t u = -1;
    // While at least four rows remain, counting the current one, the view starts at the current
    // cell. With 6 rows that holds for rows 0 to 2; from row 3 on the view stops moving.
    if (n - o > 3) {
        mAnchorColumn = t;
        mAnchorRow = o;
        u = c;
    } else if (info->mRolled != 1) {
        const int32_t needed = rarity == 0 ? 15 : rarity == 1 ? 45 : 85;
        // Reached when the record has not been rolled yet and the player is already in the lowest
        // rows. Below the needed count the view falls back to the top cell.
        u = gItemFloorsClearedByte(info->mItem) >= needed ? mGetAnchorCell() : 0;
        mAnchorColumn = gFloorMapColumnOf(info, u);
        mAnchorRow = rarity == 0 ? 2 : rarity == 1 ? 8 : 16;
    }
    if (u >= 0) {
        mViewRow = gFloorMapRowOf(info, u);
        mViewColumn = (gFloorMapColumnOf(info, u) + mViewRow) / 2;
    }
    // 3. One entry per row.
    mCurrentRow = o;
    // Several floors share a cell, so the same row comes up repeatedly; only the first visit adds
    // an entry.
    if (e > 0 && o == info->mPathRow[e - 1]) return false;
    info->mPathVisited[e] = 1;
    info->mPathColumn[e] = t;
    info->mPathRow[e] = o;
    return true;
}

bool stcFloorMapWindow::mIsCellInView(int32_t column, int32_t row) const {
    if (mOwner == nullptr || row < mViewRow || row > mViewRow + 3) return false;
    const int32_t g = gFloorMapColumnOf(mOwner, mOwner->mCurrentCell);
    const int32_t r = gFloorMapRowOf(mOwner, mOwner->mCurrentCell);
    const int32_t below = row - r;
    // Only cells reachable from the current one count: the allowed sideways distance grows by one
    // column per row, so two rows down it is at most 2.
    return below >= 0 && below <= 3 && Abs(column - g) <= below;
}

// Finds the cell on the first of the last four rows from which the view should start. With 12 rows
// that row is 8 and starts at cell 36: cell 57, place 2 from the left, gives 38; cell 64, place 1
// from the right, gives 43; cell 60 gives the middle, 40. Cells outside the last four rows give 0.
int32_t stcFloorMapWindow::mGetAnchorCell() const {
    if (mOwner == nullptr) return 0;
    const int32_t rarity = mOwner->mRarityClass;
    const int32_t n = gGetPyramidRowCount(rarity);
    const int32_t cell = mOwner->mCurrentCell;
    const int32_t j = gPyramidRowOf(cell);
    if (j < n - 4 || j >= n) return 0;
    const int32_t first = n - 4;
    const int32_t base = first * (first + 1) / 2;
    const int32_t e = cell - j * (j + 1) / 2;
    // The left and right diagonals keep their place on the first of the four
    // rows; the cells between them map to its middle cell.
    const int32_t side = first / 2;
    if (e < side) return base + e;
    if (j - e < side) return base + first - (j - e);
    return base + side;
}
