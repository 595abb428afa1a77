#pragma once
// The save slot list window of the save, load and delete screens: a page of
// three slot rows (icon, title, chapter line, play time) between two side
// panels, with a title plate, pulsing scroll arrows and a page counter. The
// embedding screen fills the items with pointers into its own 101 slot
// records, steps the list, applies the pointer rule, draws it and reads the
// selected record. The drawing uses fixed colours and positions; whether it
// shows at all depends on the list holding a window form. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/savedata/save_files.h"
#include "game/add/task/window_list.h"

inline constexpr int32_t kSaveListCapacity = 101;

// Modes of the list: which screen shows it.
enum : int32_t { kSaveListModeSave = 0, kSaveListModeLoad = 1, kSaveListModeDelete = 2 };

class clsSaveWindowList : public clsWindowList<stcSaveListData*, kSaveListCapacity> {
public:
    clsSaveWindowList() { clsSaveWindowList::mReset(); }

    void mReset() override;
    void mDrawFrame() override;
    void mDrawCursorBars() override;
    void mDrawTitle() override;
    void mDrawRows() override;
    void mDrawScrollArrows() override;
    void mDrawPageCounter() override;

    // Copies a title (cut to the buffer).
    void mSetTitle(const char* text);

    int32_t mTotal = kSaveListCapacity;  // the page counter's denominator
    char mTitle[64] = {};
    int32_t mMode = kSaveListModeSave;
};

// The three texts of a slot row: title, chapter line and detail (the detail
// empty on an empty row, whose second line is the empty-slot text).
struct stcSaveSlotRowTexts {
    char mTitle[256];
    char mChapter[256];
    char mDetail[256];
};
// The texts of item `index`; false (all empty) for an index outside the
// items or an item without a record.
bool gComposeSaveSlotRow(const clsSaveWindowList& list, int32_t index, stcSaveSlotRowTexts* out);
// Draws item `index` with its row top at rowY: nothing without a form.
void gDrawSaveSlotRow(const clsSaveWindowList& list, int32_t index, int32_t x, int32_t rowY);
// The pieces of a slot row: "<slot text> <slot number text>", the chapter
// line (chapter name, after-story mark, repeat count) and the detail line
// (play time, leader level); a copy into a row field that reports a text
// too long and cuts it at a character boundary.
void gComposeSaveSlotTitle(char* out, size_t size, int32_t number);
void gComposeSaveChapterLine(char* out, size_t size, int32_t chapter, bool storyFlag, uint32_t repeatCount);
void gComposeSaveDetailLine(char* out, size_t size, uint32_t hours, uint32_t minutes, uint32_t seconds,
                            int32_t level);
void gCopySaveRowText(char* out, size_t max, const char* text);
// The chapter line of a damaged slot's row.
const char* gSaveDamagedText();
// The page counter's text: text 500004 with the cursor's number and the total.
void gComposeSaveListCounter(const clsSaveWindowList& list, char* out, int32_t size);

// The pointer over the list this frame, as the screens read it from the
// mouse: its position, whether it moved, a new left press, and the wheel
// (above 0 up, below 0 down).
struct stcListPointer {
    int32_t mX;
    int32_t mY;
    bool mMoved;
    bool mLeftPressed;
    int32_t mWheel;
};
// The pointer rule of the slot screens, after mStep: the row under the
// pointer becomes the cursor row (sound 2 when it changes), the wheel pages
// by the visible rows without leaving a partial last page; answers true when
// a left press on a row counts as decide.
bool gApplyListPointer(clsWindowListBase& list, const stcListPointer& pointer);
