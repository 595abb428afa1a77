#pragma once
// The scrolling list windows: a cursor over a page of rows, the geometry of
// the rows, a window form held while open, and virtual drawing and
// navigation operations (the base draws nothing of its own); clsWindowList
// adds a fixed table of N items, the combined step and draw and the
// selected item. Every drawing and stepping operation does nothing while
// the list holds no form. Main thread only.

#include <cstdint>

#include "game/add/task/window_form.h"

// Display bits: which parts mDraw draws.
enum : uint16_t {
    kListShowFrame = 0x001,
    kListShowColumnHeads = 0x002,  // also moves the base rows down by 9
    kListShowRows = 0x004,
    kListShowArrows = 0x008,
    kListShowPageCounter = 0x040,
    kListShowTitle = 0x080,
    kListShowCursorBars = 0x200,
};
// Input bit: mUpdate runs the cursor step.
inline constexpr uint16_t kListInputCursor = 0x001;
inline constexpr int32_t kListMaxColumns = 8;

class clsWindowListBase {
public:
    clsWindowListBase();
    // Frees nothing: the held form is released by mClose before.
    virtual ~clsWindowListBase() = default;

    // The cursor step from the list keys (up, down, page up, page down),
    // when the input bit is set.
    virtual void mUpdate();
    virtual void mOnItemAdded() {}
    virtual void mDrawFrame() {}
    virtual void mDrawCursorBars() {}
    virtual void mDrawTitle() {}
    // mDrawColumnHead for each column.
    virtual void mDrawColumnHeads();
    virtual void mDrawColumnHead(int32_t /*column*/, int32_t /*x*/, int32_t /*y*/, int32_t /*layer*/) {}
    // mDrawCell for every visible row and column.
    virtual void mDrawRows();
    virtual void mDrawCell(int32_t /*index*/, int32_t /*column*/, int32_t /*x*/, int32_t /*y*/, int32_t /*layer*/) {}
    virtual void mDrawScrollArrows() {}
    // mCursorHook when the page counter and cursor bar bits are set.
    virtual void mDrawPageCounter();
    virtual int32_t mGetRowsTop() const { return mGetY() + 23; }
    // Every field to its default; a held form is forgotten, not freed.
    virtual void mReset();
    // Frees the held form; closed.
    virtual void mClose();
    // Resets the list, keeping a form it holds, lays it out, takes a form
    // when it holds none and starts its opening. Without a free form the
    // list is open but draws and steps nothing.
    virtual void mOpen(int32_t x, int32_t y, int32_t width, int32_t rowPitch, int32_t rowsVisible, int32_t fadeMode,
                       int32_t fadeDelay, int32_t fadeFrames, int32_t layer);
    virtual void mFadeIn(int32_t mode, int32_t delay, int32_t frames);
    virtual void mFadeInKeep(int32_t frames) { mFadeIn(4, 0, frames); }
    virtual void mFadeOut(int32_t mode, int32_t delay, int32_t frames);
    virtual void mFadeOutKeep(int32_t frames) { mFadeOut(4, 0, frames); }
    virtual void mEmptySlot() {}
    // No limits: the row follows at the next mUpdate.
    virtual void mSetTopAndRow(int32_t top, int32_t row);
    // The cursor on item n (limited to the items), the page moved as little
    // as shows it.
    virtual void mSetCursor(int32_t n);
    virtual void mResetCursor();
    virtual void mSetTop(int32_t n);
    virtual int32_t mGetCount() const { return mCount; }
    virtual int32_t mGetY() const { return mY; }
    virtual int32_t mGetHeight() const;
    virtual int32_t mCursorHook() { return 0; }

    // Rows on the page: rowsVisible limited to the items, at least 1.
    int32_t mShownRows() const;
    // The top of page row i.
    int32_t mRowY(int32_t i) const { return mY + i * (mRowPitch - 10); }

    uint8_t mOpened = 0;
    int32_t mCount = 0;
    clsWindowForm* mForm = nullptr;
    int32_t mTitleVisible = 0;
    int32_t mColumnWidths[kListMaxColumns] = {};
    int32_t mColumnCount = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mRowPitch = 0;  // the distance between row tops plus 10
    int32_t mRowHeight = 0;
    int32_t mLayer = 7;
    int32_t mRow = 0;
    int32_t mCursor = 0;
    int32_t mTop = 0;
    int32_t mRowsVisible = 0;
    uint16_t mDisplayFlags = 0;
    uint16_t mInputFlags = 0;
    int32_t mNoPaging = 0;
    uint8_t mAutoWidth = 0;
    int32_t mExtraHeight = 0;
};

template <class T>
struct stcWindowListItem {
    T mData;
    int32_t mPosition;  // -1 until the item is filled
    int32_t mZero;
};

template <class T, int32_t N>
class clsWindowList : public clsWindowListBase {
public:
    clsWindowList() {
        for (stcWindowListItem<T>& item : mItems) item = {T{}, -1, 0};
        clsWindowList::mReset();
    }

    void mReset() override {
        clsWindowListBase::mReset();
        mInputFlags |= kListInputCursor;
        mDisplayFlags = static_cast<uint16_t>((mDisplayFlags & ~kListShowFrame) | 0x294);
    }

    virtual int32_t mGetDataIndex(int32_t index) const { return index; }
    virtual bool mIsSelectionLocked() const { return false; }
    virtual void mStep() {
        if (mForm) mUpdate();
    }
    // Each part whose display bit is set, in drawing order; nothing without
    // a form.
    virtual void mDraw() {
        if (!mForm) return;
        const struct {
            uint16_t bit;
            void (clsWindowListBase::*draw)();
        } parts[] = {
            {kListShowFrame, &clsWindowListBase::mDrawFrame},
            {kListShowCursorBars, &clsWindowListBase::mDrawCursorBars},
            {kListShowColumnHeads, &clsWindowListBase::mDrawColumnHeads},
            {kListShowRows, &clsWindowListBase::mDrawRows},
            {kListShowArrows, &clsWindowListBase::mDrawScrollArrows},
            {kListShowPageCounter, &clsWindowListBase::mDrawPageCounter},
            {kListShowTitle, &clsWindowListBase::mDrawTitle},
        };
        for (const auto& part : parts) {
            if (mDisplayFlags & part.bit) (this->*part.draw)();
        }
    }
    virtual void mEmptySlot2() {}

    // Files `data` as item number count; false when the table is full.
    bool mAppend(T data) {
        if (mCount < 0 || mCount >= N) return false;
        mItems[mCount] = {data, mCount, 0};
        ++mCount;
        if (mAutoWidth) mOnItemAdded();
        return true;
    }
    // The item under the cursor, or none.
    T mGetSelected() const {
        if (mCursor < 0 || mCursor >= mCount || mIsSelectionLocked()) return T{};
        const int32_t index = mGetDataIndex(mCursor);
        return index >= 0 && index < N ? mItems[index].mData : T{};
    }

    stcWindowListItem<T> mItems[N];
};
