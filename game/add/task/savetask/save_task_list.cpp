/*
 * Keeps a scrolling list of save slots: it holds the row views, moves a cursor and a three-row
 * page from buttons, pointer and wheel, and draws the result. The owner calls mSetUpRows to place
 * the rows, mFillRow to write their texts and mSetCursor to pick the row and page, then runs
 * mUpdate and mDraw once a frame. Input changes mCursor, mTop and the selected marks; mUpdate
 * turns these into targets and visibility, and the rows slide there. A selected row uses a
 * different bar part, so sizes are looked up from the row's own state.
 */
#include "game/add/task/savetask/save_task_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/save_util_task.h"
#include "game/add/task/savetask/save_window_list.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

constexpr int32_t kListPanelTexture = 26;
constexpr int32_t kListBarTexture = 31;
constexpr int32_t kListSidePanelPart = 10792;
constexpr int32_t kListTitlePlatePart = 10795;
constexpr int32_t kListArrowDownPart = 10796;
constexpr int32_t kListArrowUpPart = 10797;
constexpr int32_t kListSelectedBarPart = 10815;
constexpr int32_t kListBarPart = 10816;
constexpr int32_t kListLayer = 7;
// The page length is also the page-jump distance, and it sets the furthest scroll position, mCount
// - 3: with 100 rows the last page starts at row 97.
constexpr int32_t kListPage = 3;
// The click test in clsSaveTask::mInputByMode repeats this 106 and the 10-pixel row overlap as
// plain numbers, so a change here has to be made there too.
constexpr float kListListTopY = 106.0f;
constexpr float kListRowX = 480.0f;
constexpr float kListRowDepth = 35.0f;
constexpr int32_t kListButtonDown = 1, kListButtonUp = 3, kListButtonPageUp = 11, kListButtonPageDown = 14;

enum : uint32_t {
    kListTextAutoSave = 500007,
    kListTextSlot = 80743,
    kListTextEmptySlot = 500032,
    kListTextPageCounter = 500004,
};

// Accepts states 1 and 2, while the decide checks in the save task accept 2 alone.
bool ListHeld(int32_t button) {
    const int32_t state = gIsButtonPressed(button, 0);
    return state == 1 || state == 2;
}

}  // namespace

void gSaveTaskBarSize(bool selected, float* width, float* height) {
    const stcTextureInfo* part = gFindTextureInfo(selected ? kListSelectedBarPart : kListBarPart);
    *width = part ? static_cast<float>(part->mWidth) : 0.0f;
    *height = part ? static_cast<float>(part->mHeight) : 0.0f;
}

void stcSaveTaskRowView::mSlide() {
    for (int32_t k = 0; k < 3; ++k) {
        // Halving the gap never quite closes it, so the next line snaps to the target below one
        // pixel. A gap of 100 goes 50, 25, 12.5, 6.25, 3.125, 1.5625 and, on the seventh call,
        // 0.78, which becomes 0.
        mPosition[k] += (mTarget[k] - mPosition[k]) * 0.5f;
        if (std::fabs(mTarget[k] - mPosition[k]) < 1.0f) mPosition[k] = mTarget[k];
    }
    // mDraw places the bar, icon and texts from mLeft and mTop, not from mPosition, so a move has
    // to be followed by new bounds.
    mUpdateBounds();
}

void stcSaveTaskRowView::mUpdateBounds() {
    float w = 0, h = 0;
    gSaveTaskBarSize(mSelected != 0, &w, &h);
    mLeft = mPosition[0] - w / 2;
    mRight = mPosition[0] + w / 2;
    mTop = mPosition[1] - h / 2;
    mBottom = mPosition[1] + h / 2;
}

clsSaveTaskListView::clsSaveTaskListView() {
    // The view owns the rows and deletes them in its destructor. The vector holds 101 pointers
    // from here on, which mRow relies on: it indexes without a check, so callers keep the index
    // within 0 to 100.
    mRows.reserve(kSaveTaskRowCount);
    for (int32_t i = 0; i < kSaveTaskRowCount; ++i) mRows.push_back(new stcSaveTaskRowView());
}

clsSaveTaskListView::~clsSaveTaskListView() {
    for (stcSaveTaskRowView* row : mRows) delete row;
}

void clsSaveTaskListView::mSetTitle(const char* text) { gCopySaveRowText(mTitle, sizeof mTitle, text); }

float clsSaveTaskListView::mRowY(int32_t i, int32_t top, float h) {
    // Rows are h - 10 apart, so neighbouring bars overlap by 10 pixels. For h = 120 and top 4, row
    // 4 has its centre at 60 + 0 + 106 = 166 and row 5 at 276; row 3, above the page, gets 56.
    return h / 2 + static_cast<float>(i - top) * (h - 10) + kListListTopY;
}

bool clsSaveTaskListView::mOnPage(int32_t i) const {
    // With fewer rows than a page the count is the limit: two slots at top 0 show rows 0 and 1,
    // and an empty list shows none.
    return i - mTop >= 0 && i - mTop < std::min(mCount, kListPage);
}

void clsSaveTaskListView::mSetUpRows() {
    mTop = 0;
    for (int32_t i = 0; i < kSaveTaskRowCount; ++i) {
        stcSaveTaskRowView& row = mRow(i);
        // A fresh view clears the texts, icon and flags of an earlier list. mVisible stays 0 until
        // mSetCursor or mUpdate works it out.
        row = stcSaveTaskRowView();
        row.mIndex = i;
        row.mSelected = i == 0 ? 1 : 0;
        float w = 0, h = 0;
        gSaveTaskBarSize(row.mSelected != 0, &w, &h);
        // Position and target get the same place, so the rows do not slide in from 0, 0.
        const float place[3] = {kListRowX, mRowY(i, 0, h), kListRowDepth};
        std::memcpy(row.mPosition, place, sizeof place);
        std::memcpy(row.mTarget, place, sizeof place);
        row.mUpdateBounds();
        gCopySaveRowText(row.mTitle, sizeof row.mTitle, "Title");
        gCopySaveRowText(row.mSubtitle, sizeof row.mSubtitle, "Subtitle");
        gCopySaveRowText(row.mDetail, sizeof row.mDetail, "Detail");
    }
    mInputOn = 0;
}

void clsSaveTaskListView::mFillRow(int32_t rowIndex, int32_t slotNumber, const stcSaveDescription* record,
                                   int32_t emptyNumbering) {
    if (rowIndex < 0 || rowIndex >= kSaveTaskRowCount) return;
    stcSaveTaskRowView& row = mRow(rowIndex);
    // The texts are composed in local buffers and cut to the row's own fields by the copies at the
    // end, so both branches must fill all three.
    char title[256], subtitle[256], detail[512];
    if (record) {
        row.mHasData = 1;
        if (record->mAutoSave) {
            gCopySaveRowText(title, sizeof title, gGetTextOrEmpty(kListTextAutoSave));
        } else {
            gComposeSaveSlotTitle(title, sizeof title, slotNumber);
        }
        gComposeSaveChapterLine(subtitle, sizeof subtitle, record->mChapter, record->mStoryFlag != 0,
                                static_cast<uint32_t>(record->mRepeatCount));
        gComposeSaveDetailLine(detail, sizeof detail, static_cast<uint32_t>(record->mPlayHours),
                               static_cast<uint32_t>(record->mPlayMinutes),
                               static_cast<uint32_t>(record->mPlaySeconds), record->mLeaderLevel);
        row.mIconId = record->mIcon;
    } else {
        row.mHasData = 0;
        // An autosave row in front shifts the numbering by one: row 5 is titled as slot 5 when
        // emptyNumbering is set, and as slot 6 without it.
        gComposeSaveSlotTitle(title, sizeof title, emptyNumbering ? rowIndex : rowIndex + 1);
        gCopySaveRowText(subtitle, sizeof subtitle, gGetTextOrEmpty(kListTextEmptySlot));
        detail[0] = '\0';
        // Option 21 is also the icon that mStartSaveRequest gives a new save. mDraw dims it here
        // because mHasData is 0.
        row.mIconId = gGetOption(21);
    }
    gCopySaveRowText(row.mTitle, sizeof row.mTitle, title);
    gCopySaveRowText(row.mSubtitle, sizeof row.mSubtitle, subtitle);
    gCopySaveRowText(row.mDetail, sizeof row.mDetail, detail);
}

void clsSaveTaskListView::mSelect(int32_t previous) {
    // Changing the mark can change the bar's size, so the rows need placing again afterwards;
    // mSetCursor and mUpdate both do so.
    if (previous >= 0 && previous < kSaveTaskRowCount) mRow(previous).mSelected = 0;
    if (mCursor >= 0 && mCursor < kSaveTaskRowCount) mRow(mCursor).mSelected = 1;
}

void clsSaveTaskListView::mSetCursor(int32_t cursor, int32_t top) {
    const int32_t previous = mCursor;
    mCursor = std::clamp(cursor, 0, kSaveTaskRowCount - 1);
    // Holds the page inside the list: with 100 rows, cursor 98 and top 98 give top 97, so the row
    // shows second on the page. On lists shorter than a page the inner value is negative and the
    // outer max makes it 0.
    mTop = std::max(std::min(top, mCount - kListPage), 0);
    if (mCursor != previous) mSelect(previous);
    for (int32_t i = 0; i < kSaveTaskRowCount; ++i) {
        stcSaveTaskRowView& row = mRow(i);
        float w = 0, h = 0;
        gSaveTaskBarSize(row.mSelected != 0, &w, &h);
        const float place[3] = {kListRowX, mRowY(i, mTop, h), kListRowDepth};
        std::memcpy(row.mPosition, place, sizeof place);
        std::memcpy(row.mTarget, place, sizeof place);
        row.mVisible = mOnPage(i) ? 1 : 0;
        row.mUpdateBounds();
    }
}

void clsSaveTaskListView::mInput() {
    // The values at the start of the frame: a step past the end falls back to them, and the
    // comparison at the end of the method uses them to detect a change.
    const int32_t savedCursor = mCursor;
    const int32_t savedTop = mTop;
    const auto pastEnd = [this](int32_t cursor) { return cursor >= kSaveTaskRowCount || cursor >= mCount; };
    if (ListHeld(kListButtonUp)) {
        if (mCursor > 0) {
            // The page scrolls only when the cursor stands on its first row: from top 4, cursor 4
            // takes both to 3, while cursor 5 moves alone.
            if (mCursor == mTop) --mTop;
            --mCursor;
        }
    } else if (ListHeld(kListButtonDown)) {
        if (mCount > mCursor) {
            if (mCursor == mTop + kListPage - 1) ++mTop;
            ++mCursor;
            // The page may have scrolled as well, so both values go back: with 100 rows, cursor 99
            // and top 97 become 100 and 98 and are then restored.
            if (pastEnd(mCursor)) {
                mCursor = savedCursor;
                mTop = savedTop;
            }
        }
    }
    stcListPointer pointer;
    gSaveScreenHooks().mReadPointer(&pointer);
    // A resting pointer is ignored; otherwise it would pull the cursor back to the row beneath it
    // after a button moved it away.
    if (pointer.mMoved || pointer.mLeftPressed) {
        for (int32_t i = 0; i < kListPage; ++i) {
            const int32_t index = mTop + i;
            // Rows past the count are not shown and cannot be chosen.
            if (index >= mCount || index >= kSaveTaskRowCount) break;
            float w = 0, h = 0;
            gSaveTaskBarSize(mRow(index).mSelected != 0, &w, &h);
            // The bands are h - 10 high to match the row spacing. Both edges count, and where two
            // bands meet the upper row wins because the loop stops at the first hit.
            const float y = kListListTopY + static_cast<float>(i) * (h - 10);
            const float px = static_cast<float>(pointer.mX), py = static_cast<float>(pointer.mY);
            if (px >= 0 && px <= w && py >= y && py <= y + h - 10) {
                mCursor = index;
                break;
            }
        }
    }
    const int32_t lastTop = std::max(mCount - kListPage, 0);
    if (pointer.mWheel > 0) {
        // The wheel moves cursor and page together, so the cursor keeps its place on the page
        // until one of them reaches an end: cursor 5 and top 4 become 4 and 3.
        if (mCursor > 0) {
            --mCursor;
            mTop = std::max(mTop - 1, 0);
        }
    } else if (pointer.mWheel < 0) {
        if (mCount > mCursor && !pastEnd(mCursor + 1)) ++mCursor;
        mTop = std::min(mTop + 1, lastTop);
    }
    if (ListHeld(kListButtonPageUp)) {
        gDisableInputThisFrame();
        if (mCursor > 0) {
            mTop = std::max(mTop - kListPage, 0);
            mCursor = std::max(mCursor - kListPage, 0);
        }
    } else if (ListHeld(kListButtonPageDown)) {
        gDisableInputThisFrame();
        mCursor += kListPage;
        mTop += kListPage;
        // A jump past the end keeps the cursor but still moves the page as far as it goes. With
        // 100 rows, cursor 98 and top 96 become 101 and 99, then 98 and 97, so the cursor stays on
        // the page.
        if (pastEnd(mCursor)) mCursor = savedCursor;
        mTop = std::max(std::min(mTop, lastTop), 0);
    }
    // Looks at the net change of the frame, so a step that was undone plays no sound.
    if (mCursor != savedCursor) {
        mSelect(savedCursor);
        gPlaySe(2);
    }
}

void clsSaveTaskListView::mUpdate() {
    // Input comes first, so the targets below already use this frame's mTop. Unlike mSetCursor,
    // this sets targets alone and leaves the movement to mSlide.
    if (mInputOn) mInput();
    for (int32_t i = 0; i < kSaveTaskRowCount; ++i) {
        stcSaveTaskRowView& row = mRow(i);
        float w = 0, h = 0;
        gSaveTaskBarSize(row.mSelected != 0, &w, &h);
        row.mTarget[0] = kListRowX;
        row.mTarget[1] = mRowY(i, mTop, h);
        row.mTarget[2] = kListRowDepth;
        row.mVisible = mOnPage(i) ? 1 : 0;
        row.mSlide();
    }
}

void clsSaveTaskListView::mDraw() const {
    gDrawUiPart(kListPanelTexture, 0, 0, 35, 115, 544, kListSidePanelPart, kUiColorWhite, kListLayer, 1);
    gDrawUiPart(kListPanelTexture, 960, 0, 35, -115, 544, kListSidePanelPart, kUiColorWhite, kListLayer, 1);
    gDrawUiPart(kListPanelTexture, 357, 3, 35, -1, -1, kListTitlePlatePart, kUiColorWhite, kListLayer, 1);
    gDrawText((960 - gGetTextWidth(mTitle, 1.0f)) / 2, 64, 20, g_UiColorBase, mTitle, kListLayer, 0);
    for (const stcSaveTaskRowView* row : mRows) {
        if (row->mTop < -127.0f || row->mTop > 544.0f || !row->mVisible) continue;
        const int32_t left = static_cast<int32_t>(row->mLeft), top = static_cast<int32_t>(row->mTop);
        gDrawUiPart(kListBarTexture, left, top, 16, -1, -1, row->mSelected ? kListSelectedBarPart : kListBarPart,
                    kUiColorWhite, kListLayer, 1);
        clsTovTexture* icon = g_ResourceRegistry ? g_ResourceRegistry->mGetIcon(row->mIconId) : nullptr;
        // Without a registry or an icon the bar and the texts are still drawn.
        if (icon) {
            tovDrawSprite(left + 79, top + 20, gUiDepth(15), 160, 88, icon, 0, 0, 320, 176,
                          row->mHasData ? kUiColorWhite : gPackColor(64, 64, 64, 128),
                          static_cast<uint16_t>(kListLayer * 4096), 1, 1);
        }
        gDrawText(left + 256, top + 23, 15, g_UiColorBase, row->mTitle, kListLayer, 0);
        gDrawTextScaled(left + 256, top + 56, 15, g_UiColorBase, row->mSubtitle, 0.8f, 0.8f, kListLayer, 0);
        gDrawTextScaled(left + 256, top + 84, 15, g_UiColorBase, row->mDetail, 0.8f, 0.8f, kListLayer, 0);
    }
    // Each 32 frames the arrows start 3 pixels high at alpha 124 and sink
    // to their place fading out.
    const int32_t c = 31 - static_cast<int32_t>(g_PlayTime.mTotalFrames % 32);
    const uint32_t colour = gPackColor(128, 128, 128, 4 * c);
    const int32_t d = -(c / 8);
    // An arrow shows only while there is something to scroll to: with 100 rows, top 0 hides the up
    // arrow and top 97 the down arrow.
    if (mTop > 0) gDrawUiPart(kListPanelTexture, 444, 105 + d, 17, 78, 21, kListArrowUpPart, colour, kListLayer, 1);
    if (mTop < mCount - kListPage) gDrawUiPart(kListPanelTexture, 444, 464 + d, 17, 78, 21, kListArrowDownPart, colour, kListLayer, 1);
    char counter[128];
    gFormatMessageV(counter, sizeof counter, gGetTextOrEmpty(kListTextPageCounter), mCursor + 1, mCount);
    const int32_t language = gGetOption(0);
    // The frame widens to the left: it starts at 756 or 684 and its right edge stays at 872. The
    // counter text ends at 862 whatever its width.
    const int32_t width = language == 0 || language == 2 ? 116 : 188;
    gDrawWindowFrame(872 - width, 477, 35, width, 40, 7);
    gDrawText(862 - gGetTextWidth(counter, 1.0f), 483, 20, g_UiColorBlue, counter, kListLayer, 0);
}
