#pragma once
// The slot list of the save menu task on the save utility: 101 row views
// that slide to their places, a page of three rows between two side panels,
// a title plate, pulsing arrows and a page counter, with its own input for
// the cursor and the page. The owner sets the title and count, sets up and
// fills the rows, places the cursor, switches the input on, then updates
// and draws the view every frame. Main thread only.

#include <cstdint>

#include "core/memory/engine_allocator.h"

struct stcSaveDescription;

inline constexpr int32_t kSaveTaskRowCount = 101;

// One row: the slot it shows and where it is on the screen.
struct stcSaveTaskRowView {
    int32_t mIndex = 0;
    uint8_t mHasData = 0;
    uint8_t mVisible = 0;
    float mPosition[3] = {};  // centre x, y and depth
    float mTarget[3] = {};
    int32_t mIconId = 0;  // the save icon drawn on the row
    uint8_t mSelected = 0;
    float mLeft = 0, mRight = 0, mTop = 0, mBottom = 0;
    char mTitle[64] = {};
    char mSubtitle[128] = {};
    char mDetail[512] = {};

    // Half the way to the target per coordinate (the target itself once
    // within a pixel), then the bounds of the bar part around the centre.
    void mSlide();
    void mUpdateBounds();
};

class clsSaveTaskListView {
public:
    clsSaveTaskListView();
    ~clsSaveTaskListView();
    clsSaveTaskListView(const clsSaveTaskListView&) = delete;
    clsSaveTaskListView& operator=(const clsSaveTaskListView&) = delete;

    // Copies a title (cut to the field).
    void mSetTitle(const char* text);
    // Every row back to its place on a list at top 0, row 0 selected,
    // nothing visible, input off.
    void mSetUpRows();
    // Row `rowIndex` from a description record (none: an empty slot,
    // numbered rowIndex when `emptyNumbering`, else rowIndex + 1).
    void mFillRow(int32_t rowIndex, int32_t slotNumber, const stcSaveDescription* record, int32_t emptyNumbering);
    // Cursor and page, held to the rows and the count; the rows jump.
    void mSetCursor(int32_t cursor, int32_t top);
    // Once a frame: the input (while on), then every row towards its place.
    void mUpdate();
    void mDraw() const;

    // The centre y of row i on a page starting at `top`, for a bar of height h.
    static float mRowY(int32_t i, int32_t top, float h);
    stcSaveTaskRowView& mRow(int32_t i) { return *mRows[static_cast<size_t>(i)]; }
    const stcSaveTaskRowView& mRow(int32_t i) const { return *mRows[static_cast<size_t>(i)]; }

    char mTitle[64] = {};
    Zant::Core::CEngineVector<stcSaveTaskRowView*> mRows;
    int32_t mTop = 0;
    int32_t mCursor = 0;
    int32_t mCount = 0;
    uint8_t mInputOn = 0;

private:
    void mInput();
    void mSelect(int32_t previous);
    bool mOnPage(int32_t i) const;
};

// Width and height of the bar part of a row (10815 selected, 10816
// otherwise); 0 when the part is not in the texture-info table.
void gSaveTaskBarSize(bool selected, float* width, float* height);
