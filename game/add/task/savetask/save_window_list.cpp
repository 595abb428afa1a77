/*
 * Draws a scrolling list of save slots and turns slot records into the texts it shows. The draw
 * methods read the list's shared cursor, top row, count and mode, change none of them, and do
 * nothing while mForm is unset. mDrawRows passes each visible entry to gDrawSaveSlotRow, which has
 * gComposeSaveSlotRow choose the texts by the record's status before anything is drawn. Pointer
 * input takes a separate path: gApplyListPointer works out a new top and row and hands both to the
 * list in one call.
 */
#include "game/add/task/savetask/save_window_list.h"

#include <algorithm>
#include <cstring>

#include "core/assert.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

constexpr int32_t kListTexture = 26;
constexpr int32_t kBarTexture = 31;
constexpr int32_t kSidePanelPart = 10792;
constexpr int32_t kTitlePlatePart = 10795;
constexpr int32_t kArrowDownPart = 10796;
constexpr int32_t kArrowUpPart = 10797;
constexpr int32_t kCursorBarPart = 10815;
constexpr int32_t kRowBarPart = 10816;
constexpr uint32_t kPanelDepth = 35;
constexpr uint32_t kArrowDepth = 17;
constexpr uint32_t kTextDepth = 20;
constexpr int32_t kLayer = 7;
constexpr float kSmallText = 0.8f;

enum : uint32_t {
    kTextSlot = 80743,
    kTextAutoSave = 500007,
    kTextSlotNumber = 600001,
    kTextAfterStory = 80751,
    kTextRepeat = 80752,
    kTextPlayTime = 80753,
    kTextLeaderLevel = 111030,
    kTextEmptySlot = 500032,
    kTextNoSlots = 500033,
    kTextPageCounter = 500004,
};

const char* SaveListText(uint32_t id) { return gGetTextOrEmpty(id); }

// Copies a text into a buffer of `max` bytes; one that does not fit with
// its terminator is reported and cut at a character boundary.
void CopyRowText(char* out, size_t max, const char* text) {
    size_t len = std::strlen(text) + 1;
    ZANT_ASSERT(max > len);
    if (len > max) {
        // text[len - 1] is the first byte left out. If it is a UTF-8 continuation byte, the cut
        // falls inside a character, so len backs up to that character's lead byte, which is
        // dropped too. With max 3 and the bytes 61 C3 A9 C3 A9, len goes from 3 to 2 and only 61
        // is copied.
        len = max;
        while (len > 1 && (static_cast<uint8_t>(text[len - 1]) & 0xC0) == 0x80) --len;
    }
    std::memcpy(out, text, len - 1);
    out[len - 1] = '\0';
}

// The save icon `id` as a 160 x 88 sprite of its 320 x 176 texels.
void DrawSaveIcon(int32_t id, int32_t x, int32_t y, uint32_t colour) {
    // Without a registry or a loaded icon the sprite is left out, and the callers still draw the
    // row's texts.
    clsTovTexture* texture = g_ResourceRegistry ? g_ResourceRegistry->mGetIcon(id) : nullptr;
    if (!texture) return;
    tovDrawSprite(x, y, gUiDepth(kTextDepth), 160, 88, texture, 0, 0, 320, 176, colour,
                  static_cast<uint16_t>(kLayer * 4096), 1, 1);
}

}  // namespace

void gComposeSaveSlotTitle(char* out, size_t size, int32_t number) {
    char slot[64];
    // The table text is itself the format string, so the arguments passed here must keep fitting
    // its placeholders. The same holds for the other lines formatted from a text id.
    gFormatMessageV(slot, sizeof slot, SaveListText(kTextSlotNumber), number);
    gFormatMessageV(out, size, "%s %s", SaveListText(kTextSlot), slot);
}

void gComposeSaveChapterLine(char* out, size_t size, int32_t chapter, bool storyFlag, uint32_t repeatCount) {
    // A chapter outside the table has no name.
    const int32_t entry = chapter - (storyFlag ? 2 : 1);
    char name[256];
    CopyRowText(name, sizeof name,
                entry >= 0 && entry < kChapterSubtitleCount ? SaveListText(kChapterSubtitleTexts[entry]) : "");
    char after[64] = "";
    if (storyFlag) CopyRowText(after, sizeof after, SaveListText(kTextAfterStory));
    char repeat[64] = "";
    // A repeat count of 1 is shown as 2, and 0 adds no text at all. Widening to 64 bits before
    // adding keeps the largest 32-bit count from wrapping to 0; the placeholder has to take a
    // 64-bit value.
    if (repeatCount != 0) gFormatMessageV(repeat, sizeof repeat, SaveListText(kTextRepeat), int64_t{repeatCount} + 1);
    gFormatMessageV(out, size, "%s%s%s", name, after, repeat);
}

void gComposeSaveDetailLine(char* out, size_t size, uint32_t hours, uint32_t minutes, uint32_t seconds,
                            int32_t level) {
    char time[128];
    gFormatMessageV(time, sizeof time, SaveListText(kTextPlayTime), hours, minutes, seconds);
    char levelText[128];
    gFormatMessageV(levelText, sizeof levelText, SaveListText(kTextLeaderLevel), level);
    gFormatMessageV(out, size, "%s %s", time, levelText);
}

// Null becomes an empty text here because CopyRowText measures its input with strlen.
void gCopySaveRowText(char* out, size_t max, const char* text) { CopyRowText(out, max, text ? text : ""); }

const char* gSaveDamagedText() { return "This file is damaged."; }

void clsSaveWindowList::mReset() {
    // The base reset runs first, so the values set below are the ones that stand afterwards.
    clsWindowList::mReset();
    mTotal = kSaveListCapacity;
    mTitle[0] = '\0';
    mMode = kSaveListModeSave;
}

void clsSaveWindowList::mSetTitle(const char* text) { CopyRowText(mTitle, sizeof mTitle, text ? text : ""); }

void clsSaveWindowList::mDrawFrame() {
    if (!mForm) return;
    gDrawUiPart(kListTexture, 0, 0, kPanelDepth, 115, 544, kSidePanelPart, kUiColorWhite, kLayer, 1);
    // The right panel mirrored, ending at the screen's right edge.
    gDrawUiPart(kListTexture, 960, 0, kPanelDepth, -115, 544, kSidePanelPart, kUiColorWhite, kLayer, 1);
}

void clsSaveWindowList::mDrawCursorBars() {
    if (!mForm) return;
    for (int32_t i = 0; i < mShownRows(); ++i) {
        // mCursor counts from the start of the list and i from the top visible row. With mTop 4
        // and mCursor 5, the bar at i 1 is the highlighted one.
        gDrawUiPart(kBarTexture, mX, mRowY(i), kPanelDepth, -1, -1, i == mCursor - mTop ? kCursorBarPart : kRowBarPart,
                    kUiColorWhite, kLayer, 1);
    }
}

void clsSaveWindowList::mDrawRows() {
    if (!mForm) return;
    if (mCount == 0) {
        DrawSaveIcon(0, mX + 79, mY + 20, kUiColorWhite);
        gDrawText(mX + 256, mY + 23, kTextDepth, g_UiColorBase, SaveListText(kTextNoSlots), kLayer, 0);
        return;
    }
    for (int32_t index = mTop; index < mCount && index < mTop + mRowsVisible; ++index) {
        gDrawSaveSlotRow(*this, index, mX, mRowY(index - mTop));
    }
}

void clsSaveWindowList::mDrawScrollArrows() {
    if (!mForm || mCount <= 1) return;
    // Each 32 frames the arrows start 3 pixels high at alpha 124 and sink to
    // their place fading out.
    const int32_t c = 31 - static_cast<int32_t>(g_PlayTime.mTotalFrames % 32);
    const uint32_t colour = gPackColor(128, 128, 128, 4 * c);
    const int32_t d = -(c / 8);
    if (mTop > 0) gDrawUiPart(kListTexture, 444, 105 + d, kArrowDepth, 78, 21, kArrowUpPart, colour, kLayer, 1);
    // Three rows are on screen, so the arrow goes once the last three entries are reached. With
    // mTotal 10 it shows up to mTop 6 and is gone at 7. The limit is mTotal, not mCount.
    if (mTotal - 3 > mTop) {
        gDrawUiPart(kListTexture, 444, 464 + d, kArrowDepth, 78, 21, kArrowDownPart, colour, kLayer, 1);
    }
}

void clsSaveWindowList::mDrawPageCounter() {
    if (!mForm) return;
    char text[128];
    gComposeSaveListCounter(*this, text, sizeof text);
    gDrawWindowFrame(684, 477, kPanelDepth, 188, 40, 7);
    // Right-aligned: the text ends at x 862, ten pixels inside the frame's right edge at 872,
    // however many digits it has.
    gDrawText(862 - gGetTextWidth(text, 1.0f), 483, kTextDepth, g_UiColorBlue, text, kLayer, 0);
}

void clsSaveWindowList::mDrawTitle() {
    if (!mForm || !mTitleVisible) return;
    gDrawUiPart(kListTexture, 357, 3, kPanelDepth, -1, -1, kTitlePlatePart, kUiColorWhite, kLayer, 1);
    gDrawText((960 - gGetTextWidth(mTitle, 1.0f)) / 2, 64, kTextDepth, g_UiColorBase, mTitle, kLayer, 0);
}

void gComposeSaveListCounter(const clsSaveWindowList& list, char* out, int32_t size) {
    gFormatMessageV(out, static_cast<size_t>(size), SaveListText(kTextPageCounter), list.mCursor + 1, list.mTotal);
}

bool gComposeSaveSlotRow(const clsSaveWindowList& list, int32_t index, stcSaveSlotRowTexts* out) {
    // The texts are cleared before any check, so a refused row leaves empty strings and a damaged
    // or empty one leaves its detail line empty.
    out->mTitle[0] = out->mChapter[0] = out->mDetail[0] = '\0';
    if (index < 0 || index >= list.mCount || index >= kSaveListCapacity) return false;
    const stcSaveListData* record = list.mItems[index].mData;
    if (!record) return false;
    const stcSaveHeader& header = record->mHeader;
    if (record->mStatus == kSaveSlotDamaged) {
        // The file's header is not to be trusted: the row names the slot
        // it was read from.
        if (record->mSlot == 0) {
            CopyRowText(out->mTitle, sizeof out->mTitle, SaveListText(kTextAutoSave));
        } else {
            gComposeSaveSlotTitle(out->mTitle, sizeof out->mTitle, record->mSlot);
        }
        CopyRowText(out->mChapter, sizeof out->mChapter, gSaveDamagedText());
        return true;
    }
    if (record->mStatus != kSaveSlotValid) {
        // With the autosave row listed above them, row n shows slot n.
        const stcSaveListData* first = list.mItems[0].mData;
        // A damaged autosave is recognised by slot 0, since its header flag cannot be relied on.
        // In a mode other than save, an empty row at index 3 is then titled slot 3; in save mode
        // the same index is slot 4.
        const bool autoSaveFirst =
            first && (first->mHeader.mAutoSave || (first->mStatus == kSaveSlotDamaged && first->mSlot == 0));
        const bool autoSaveListed = list.mMode != kSaveListModeSave && autoSaveFirst;
        gComposeSaveSlotTitle(out->mTitle, sizeof out->mTitle, autoSaveListed ? index : index + 1);
        CopyRowText(out->mChapter, sizeof out->mChapter, SaveListText(kTextEmptySlot));
        return true;
    }
    if (header.mAutoSave) {
        CopyRowText(out->mTitle, sizeof out->mTitle, SaveListText(kTextAutoSave));
    } else {
        gComposeSaveSlotTitle(out->mTitle, sizeof out->mTitle, record->mSlot);
    }
    gComposeSaveChapterLine(out->mChapter, sizeof out->mChapter, header.mChapter, header.mStoryFlag != 0,
                            header.mRepeatCount);
    gComposeSaveDetailLine(out->mDetail, sizeof out->mDetail, header.mPlayHours, header.mPlayMinutes,
                           header.mPlaySeconds, header.mLeaderLevel);
    return true;
}

void gDrawSaveSlotRow(const clsSaveWindowList& list, int32_t index, int32_t x, int32_t rowY) {
    if (!list.mForm) return;
    stcSaveSlotRowTexts texts;
    if (!gComposeSaveSlotRow(list, index, &texts)) return;
    // The composer returned true, so the index is in range and the record is not null; keep this
    // read after that check.
    const stcSaveListData* record = list.mItems[index].mData;
    const bool empty = record->mStatus != 0;
    if (empty) {
        // A row with nonzero status shows the icon currently set in option 21, darkened, instead
        // of one from its header.
        DrawSaveIcon(gGetOption(21), x + 79, rowY + 20, gPackColor(64, 64, 64, 128));
    } else {
        DrawSaveIcon(static_cast<int32_t>(record->mHeader.mSaveIcon), x + 79, rowY + 20, kUiColorWhite);
    }
    gDrawText(x + 256, rowY + 23, kTextDepth, g_UiColorBase, texts.mTitle, kLayer, 0);
    gDrawTextScaled(x + 256, rowY + 56, kTextDepth, g_UiColorBase, texts.mChapter, kSmallText, kSmallText, kLayer, 0);
    if (!empty) {
        gDrawTextScaled(x + 256, rowY + 84, kTextDepth, g_UiColorBase, texts.mDetail, kSmallText, kSmallText, kLayer,
                        0);
    }
}

// Applies one pointer state to the list and returns true only when the left button was pressed
// over a row. Hovering moves the row too, but the sound plays only when the row changes. Rows are
// hit-tested at their positions before any wheel scroll.
bool gApplyListPointer(clsWindowListBase& list, const stcListPointer& pointer) {
    int32_t row = list.mRow;
    int32_t top = list.mTop;
    bool decide = false;
    if (pointer.mMoved || pointer.mLeftPressed) {
        // The last 10 pixels of each row's pitch belong to no row, so a pointer in the gap leaves
        // the selection as it was.
        const int32_t height = list.mRowPitch - 10;
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t y = list.mRowY(i);
            if (pointer.mX < list.mX || pointer.mX >= list.mX + list.mWidth || pointer.mY < y ||
                pointer.mY >= y + height) {
                continue;
            }
            if (i != row) gPlaySe(2);
            row = i;
            decide = pointer.mLeftPressed;
            break;
        }
    }
    if (pointer.mWheel > 0) {
        top = std::max(top - list.mRowsVisible, 0);
    } else if (pointer.mWheel < 0) {
        // Pages down, but stops where the last page is full. With 10 entries and 3 visible rows
        // the top goes 0, 3, 6, 7. A list shorter than a page stays at 0.
        top = top + 2 * list.mRowsVisible < list.mCount ? top + list.mRowsVisible
                                                        : std::max(list.mCount - list.mRowsVisible, 0);
    }
    list.mSetTopAndRow(top, row);
    return decide;
}
