/*
 * Keeps a list's cursor, layout and window form from opening to closing. mOpen resets the fields,
 * stores the geometry and takes a form from the g_WindowForms pool, which mClose gives back. The
 * reset also empties the list, so items have to be added after mOpen. mUpdate moves mTop, mRow and
 * mCursor together, and the draw loops turn them into positions for the virtual cell and head
 * calls.
 */
#include "game/add/task/window_list.h"

#include <algorithm>
#include <iterator>

#include "game/rt560e/kit/system/window_kit.h"

clsWindowListBase::clsWindowListBase() { clsWindowListBase::mReset(); }

void clsWindowListBase::mReset() {
    mOpened = 0;
    mCount = 0;
    mForm = nullptr;
    mTitleVisible = 0;
    std::fill(std::begin(mColumnWidths), std::end(mColumnWidths), 0);
    mColumnCount = 0;
    mX = mY = mWidth = 0;
    mRowPitch = mRowHeight = 0;
    mLayer = 7;
    mRow = mCursor = mTop = 0;
    mRowsVisible = 0;
    mDisplayFlags = 0;
    mInputFlags = 0;
    mNoPaging = 0;
    mAutoWidth = 0;
    mExtraHeight = 0;
}

void clsWindowListBase::mUpdate() {
    if (!(mInputFlags & kListInputCursor)) return;
    stcListCursor out{};
    // The row on the page is worked out from mCursor and mTop rather than read from mRow, so a
    // position set by mSetTopAndRow takes effect here.
    gUpdateListCursor(&out, mCursor - mTop, mTop, mCount, mRowsVisible, static_cast<uint8_t>(mNoPaging != 0));
    mTop = out.mTop;
    mRow = out.mRow;
    mCursor = out.mRow + out.mTop;
}

void clsWindowListBase::mDrawColumnHeads() {
    // Columns start 10 in and advance by width plus 21: with mX 100 and widths 50 and 80, x is
    // 110, then 181.
    int32_t x = mX + 10;
    for (int32_t column = 0; column < std::min(mColumnCount, kListMaxColumns); ++column) {
        mDrawColumnHead(column, x, mGetY() + 14, mLayer);
        x += mColumnWidths[column] + 21;
    }
}

void clsWindowListBase::mDrawRows() {
    // The 9 between 13 and 4 is the same 9 that mGetHeight adds for column heads.
    const int32_t offset = (mDisplayFlags & kListShowColumnHeads) ? 13 : 4;
    for (int32_t index = mTop; index < mCount && index < mTop + mRowsVisible; ++index) {
        int32_t x = mX + 10;
        for (int32_t column = 0; column < std::min(mColumnCount, kListMaxColumns); ++column) {
            mDrawCell(index, column, x, mGetRowsTop() + (index - mTop) * mRowHeight + offset, mLayer);
            x += mColumnWidths[column] + 21;
        }
    }
}

void clsWindowListBase::mDrawPageCounter() {
    const uint16_t both = kListShowPageCounter | kListShowCursorBars;
    if ((mDisplayFlags & both) == both) mCursorHook();
}

void clsWindowListBase::mClose() {
    if (mForm) {
        mForm->mFree();
        // Forgotten once freed, since the pool may hand the form to another list.
        mForm = nullptr;
    }
    mOpened = 0;
}

void clsWindowListBase::mOpen(int32_t x, int32_t y, int32_t width, int32_t rowPitch, int32_t rowsVisible,
                              int32_t fadeMode, int32_t fadeDelay, int32_t fadeFrames, int32_t layer) {
    // A list opened again keeps its form rather than leaving it taken.
    clsWindowForm* held = mForm;
    // Virtual, so a clsWindowList also gets its own input and display bits back.
    mReset();
    mForm = held;
    mRowPitch = rowPitch;
    mRowsVisible = rowsVisible;
    mLayer = layer;
    mX = x;
    mY = y;
    mWidth = width;
    mRowHeight = 28;
    // With this set, mAppend calls mOnItemAdded after every item.
    if (width == -1) mAutoWidth = 1;
    mOpened = 1;
    if (!mForm) mForm = gTakeWindowForm(g_WindowForms);
    mFadeIn(fadeMode, fadeDelay, fadeFrames);
}

void clsWindowListBase::mFadeIn(int32_t mode, int32_t delay, int32_t frames) {
    if (mForm) mForm->mStartOpen(mode, delay, frames);
}

void clsWindowListBase::mFadeOut(int32_t mode, int32_t delay, int32_t frames) {
    if (mForm) mForm->mStartClose(mode, delay, frames);
}

void clsWindowListBase::mSetTopAndRow(int32_t top, int32_t row) {
    mTop = top;
    mCursor = top + row;
}

void clsWindowListBase::mSetCursor(int32_t n) {
    // The lower limit is applied last, so an empty list gives 0 and not -1.
    mCursor = std::max(std::min(n, mCount - 1), 0);
    if (mTop > mCursor) {
        mTop = mCursor;
    } else if (mCursor >= mTop + mRowsVisible) {
        // Item 7 with 5 visible rows and top 0 gives top 3, row 4.
        mTop = mCursor - mRowsVisible + 1;
    }
    mTop = std::max(std::min(mTop, mCount - 1), 0);
    mRow = mCursor - mTop;
}

void clsWindowListBase::mResetCursor() { mCursor = mTop = mRow = 0; }

void clsWindowListBase::mSetTop(int32_t n) { mTop = std::max(std::min(n, mCount - 1), 0); }

int32_t clsWindowListBase::mShownRows() const { return std::max(std::min(mRowsVisible, mCount), 1); }

int32_t clsWindowListBase::mGetHeight() const {
    // Three items, 28 high, with heads and no extra height: 38 + 84 + 9 = 131.
    return mExtraHeight + 38 + mShownRows() * mRowHeight + ((mDisplayFlags & kListShowColumnHeads) ? 9 : 0);
}
