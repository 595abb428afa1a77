/*
 * Lets the player pick an event from pages built out of a database table and plays its talk script
 * again. gBuildEventViewerPages filters the rows by game flags and groups them into pages at
 * setup. gEventViewerTask then runs a state machine, one step per call: page list, event list, a
 * two-way question, a fade, the replay, and back to the event list. The steps share
 * g_EventViewerState and the page tables, so the setup has to run before the viewer task. Texts
 * are pointers into the database rows, which must stay loaded while the viewer is in use.
 */
#include "game/rt560e/task/menu/event_viewer.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/entry/field_entry.h"

using Zant::Core::ReadU16;

// Indexed by page number less one, so a page without events leaves a gap here, while
// g_EventViewerPages is packed. With events only on pages 1, 3 and 7, list index 2 has mPage 7 and
// its events lie in g_EventViewerEntries[6].
stcEventViewerEntry g_EventViewerEntries[kEventViewerPageCapacity][kEventViewerEntriesPerPage];
uint16_t g_EventViewerPageCounts[kEventViewerPageCapacity];
stcEventViewerPage g_EventViewerPages[kEventViewerPageCapacity];
uint8_t g_EventViewerPageListCount = 0;
stcEventViewerState g_EventViewerState{};

namespace {

// Byte offsets within one database row. The four flag lists start 8 bytes apart, room for four
// 16-bit ids each, and from 132 on there is one count byte per list in the same order: required,
// forbidden, set, clear.
constexpr size_t kRowKey = 0;
constexpr size_t kRowTalk = 4;
constexpr size_t kRowText = 8;
constexpr size_t kRowTextSize = 92;
constexpr size_t kRowRequired = 100;
constexpr size_t kRowForbidden = 108;
constexpr size_t kRowSet = 116;
constexpr size_t kRowClear = 124;
constexpr size_t kRowCounts = 132;
constexpr int32_t kViewerRows = 10;
constexpr int32_t kRowPitch = 28;
constexpr uint32_t kMouseLeft = 0x1;
constexpr uint32_t kMouseRight = 0x400;
constexpr uint32_t kMouseWheelUp = 0x200000;
constexpr uint32_t kMouseWheelDown = 0x400000;

// Counts as empty while the table has no rows, which keeps the callers' loops and index checks
// away from a null pointer.
int32_t RowCount() { return g_EventViewerData.mRows == nullptr ? 0 : static_cast<int32_t>(g_EventViewerData.mCount); }
const uint8_t* Row(int32_t i) { return g_EventViewerData.mRows[i].mBytes; }
uint16_t Key(const uint8_t* row) { return ReadU16(row + kRowKey); }
uint16_t FlagAt(const uint8_t* row, size_t at, int32_t k) { return ReadU16(row + at + 2 * static_cast<size_t>(k)); }
// The stored count is capped at the number of slots, so a larger value in the data cannot send a
// loop into the next list.
int32_t UsedFlags(const uint8_t* row, int32_t slot) { return std::min<int32_t>(row[kRowCounts + slot], kEventViewerFlagSlots); }
int32_t TalkOf(const uint8_t* row) {
    int32_t talk = 0;
    // Copied bytewise because the row is a plain byte array and offers no alignment for an
    // int32_t.
    std::memcpy(&talk, row + kRowTalk, sizeof talk);
    return talk;
}

// The row's text, cut within its 92 bytes (a row whose text fills them has
// no terminator of its own): null when empty.
const char* RowText(const uint8_t* row) {
    const auto* text = reinterpret_cast<const char*>(row + kRowText);
    // Text with no zero among its 92 bytes gives null too, so no reader of the result can run on
    // into the flag lists at offset 100.
    if (text[0] == '\0' || std::memchr(text, 0, kRowTextSize) == nullptr) return nullptr;
    return text;
}

// A row is listed when each of its required flags is set and none of its forbidden ones is; an
// empty list passes. The flags are read while the pages are built, so later flag changes show only
// after a rebuild.
bool IsListable(const uint8_t* row) {
    if (Key(row) < 100) return false;
    const int32_t talk = TalkOf(row);
    if (talk == 1291 || talk == 1293) return false;
    for (int32_t k = 0; k < UsedFlags(row, 0); ++k) {
        if (gCheckGameFlag(FlagAt(row, kRowRequired, k)) == 0) return false;
    }
    for (int32_t k = 0; k < UsedFlags(row, 1); ++k) {
        if (gCheckGameFlag(FlagAt(row, kRowForbidden, k)) != 0) return false;
    }
    return true;
}

int32_t ListWidth() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    return language == 0 || language == 2 || language == 3 ? 596 : 548;
}

int32_t ListX() { return (960 - ListWidth()) / 2; }
int32_t ListRows(int32_t count) { return std::max(std::min(kViewerRows, count), 1); }
// The frame is centred on a screen 544 high and is 12 taller than its rows, so RowY starts 6 below
// ListTop. With 3 rows the height is 96, the top 224 and the first row 230. An empty list still
// gets a frame one row high.
int32_t ListTop(int32_t count) { return (544 - (kRowPitch * ListRows(count) + 12)) / 2; }
int32_t RowY(int32_t count, int32_t i) { return (532 - kRowPitch * ListRows(count)) / 2 + 6 + kRowPitch * i; }

// The shared list step: keys, pointer and wheel. Answers true on a click.
bool ListStep(int16_t* row, int16_t* top, int32_t count) {
    stcListCursor moved{};
    gUpdateListCursor(&moved, *row, *top, count, kViewerRows, 0);
    *row = static_cast<int16_t>(moved.mRow);
    *top = static_cast<int16_t>(moved.mTop);
    const stcCursorServices& mouse = gCursorServices();
    bool clicked = false;
    // The pointer counts only when it moved or the left button is down; a resting mouse would
    // otherwise pull the cursor back from wherever the keys put it.
    if (mouse.mMouseMoved() || mouse.mMouseButtons(kMouseLeft)) {
        int32_t mx = 0;
        int32_t my = 0;
        mouse.mMousePosition(&mx, &my);
        const int32_t shown = std::min(kViewerRows, count);
        for (int32_t i = 0; i < shown; ++i) {
            const int32_t y = RowY(count, i);
            if (mx < ListX() || mx >= ListX() + ListWidth() || my < y || my >= y + kRowPitch) continue;
            if (*row != i) gPlaySe(2);
            *row = static_cast<int16_t>(i);
            clicked = mouse.mMouseButtons(kMouseLeft);
        }
    }
    // The wheel moves a whole window of 10 and stops at the last full one. With 25 entries maxTop
    // is 15, so wheeling down from 10 gives 15, not 20.
    const int32_t maxTop = std::max(count - kViewerRows, 0);
    if (mouse.mMouseButtons(kMouseWheelUp)) *top = static_cast<int16_t>(std::max(*top - kViewerRows, 0));
    if (mouse.mMouseButtons(kMouseWheelDown)) *top = static_cast<int16_t>(std::min(*top + kViewerRows, maxTop));
    return clicked;
}

// Half-width units of a text: 1 an ASCII character, 2 any other.
int32_t DisplayWidth(const char* text) {
    int32_t units = 0;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
        // In UTF-8 a byte of the form 10xxxxxx continues a character, so only lead bytes add units
        // and a three-byte character still counts 2.
        if (*p < 0x80) {
            ++units;
        } else if ((*p & 0xC0) != 0x80) {
            units += 2;
        }
    }
    return units;
}

bool CancelPressed() {
    return gIsButtonTriggered(g_CancelButton, 0) || gCursorServices().mMouseButtons(kMouseRight);
}
bool DecidePressed() { return gIsButtonPressed(g_DecideButton, 0) == 2; }
bool PopupOpen() { return gCursorServices().mOpenPopups() > 0; }

void DrawList(int32_t count, int32_t top, const char* const* texts, const int32_t colour[4], int32_t cursor,
              bool held) {
    const int32_t x = ListX();
    const int32_t rows = ListRows(count);
    gDrawWindowFrame(x, ListTop(count), 35, ListWidth(), kRowPitch * rows + 12, 7);
    if (count > kViewerRows)
        gDrawScrollBar(x + ListWidth() - 16, ListTop(count) + 6, 34, 12, kRowPitch * kViewerRows, top, kViewerRows, count);
    // Near the end fewer than 10 entries may remain after top; the limit keeps the loop inside the
    // texts array.
    const int32_t shown = std::min(kViewerRows, count - top);
    for (int32_t i = 0; i < shown; ++i) {
        const char* text = texts[top + i];
        // An entry without text keeps its row, left blank, so that rows and indices stay in step.
        if (text != nullptr) gDrawText(x + 10, RowY(count, i), 20, colour, text, 7, 0);
    }
    if (count <= 0) return;
    if (held) {
        static constexpr int32_t kHeld[4] = {128, 128, 128, 64};
        gDrawCursorArrowColor(x + 10, RowY(count, cursor), 10, kHeld, 0);
    } else {
        gDrawCursorArrow(x + 10, RowY(count, cursor), 10, 1);
    }
}

// Turns the packed list index into its page record, or null when the index is outside the built
// list. Callers take the entries' first index from mPage - 1, not from the list index.
const stcEventViewerPage* ChosenPage() {
    const int32_t i = g_EventViewerState.mChosenPageIndex;
    return i >= 0 && i < g_EventViewerPageListCount ? &g_EventViewerPages[i] : nullptr;
}

int32_t ChosenCount() {
    const stcEventViewerPage* page = ChosenPage();
    return page == nullptr ? 0 : page->mCount;
}

void DrawEntries(const int32_t colour[4], bool held) {
    const char* caption = gGetTextOrEmpty(80063);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    int32_t width = gGetTextWidth(caption, 1.0f) + 20;
    // Other languages estimate the width at 24 per pair of half-width units, an odd unit being
    // dropped. A caption of 9 ASCII characters gives 4 * 24 + 20 = 116, and 148 for language 3.
    if (language != 0 && language != 2) width = DisplayWidth(caption) / 2 * 24 + 20 + (language == 3 ? 32 : 0);
    gDrawWindowFrame((960 - width) / 2, 27, 35, width, 40, 7);
    gDrawText((960 - width) / 2 + 10, 35, 20, g_UiColorBase, caption, 7, 0);
    const stcEventViewerPage* page = ChosenPage();
    const char* texts[kEventViewerEntriesPerPage] = {};
    const int32_t count = ChosenCount();
    for (int32_t i = 0; page != nullptr && i < count; ++i) texts[i] = g_EventViewerEntries[page->mPage - 1][i].mText;
    DrawList(count, g_EventViewerState.mEventTop, texts, colour, g_EventViewerState.mEventRow, held);
}

void PageStep() {
    stcEventViewerState& s = g_EventViewerState;
    const int32_t count = g_EventViewerPageListCount;
    // An open popup only blocks input; the list below is still drawn.
    if (s.mState != kEventViewerPageChosen && !PopupOpen()) {
        const bool clicked = ListStep(&s.mPageRow, &s.mPageTop, count);
        if (CancelPressed()) {
            s.mLeaving = 1;
            gDisableInputThisFrame();
            gPlaySe(3);
            gSetDirectionInputMode(1);
            gClearGameFlag(3836);
            // Flag 2059 selects the way out. When set, it is used up, a fade starts and the leave
            // state runs script 2100 on the next call; otherwise script 10 starts at once.
            if (gCheckGameFlag(2059) != 0) {
                gClearGameFlag(2059);
                gStartFade(127, 0);
                s.mState = kEventViewerLeave;
            } else {
                gStartScript(10, nullptr);
            }
        } else if ((DecidePressed() || clicked) && count > 0) {
            gDisableInputThisFrame();
            gPlaySe(1);
            s.mState = kEventViewerPageChosen;
        }
    }
    if (s.mLeaving != 0) return;
    // A choice made above is carried out in the same call, so this frame draws neither list. The
    // event cursor restarts at the top for the new page, while the page cursor is kept for coming
    // back.
    if (s.mState == kEventViewerPageChosen) {
        s.mEventRow = s.mEventTop = 0;
        s.mState = kEventViewerEvents;
        s.mChosenPageIndex = s.mPageRow + s.mPageTop;
        s.mChosenPage = g_EventViewerPages[s.mChosenPageIndex].mPage - 1;
        return;
    }
    DrawFacilityCaption(19, 35, 20);
    const char* texts[kEventViewerPageCapacity] = {};
    for (int32_t i = 0; i < count; ++i) texts[i] = g_EventViewerPages[i].mTitle;
    DrawList(count, s.mPageTop, texts, g_UiColorBase, s.mPageRow, false);
    gDrawHelpBar(gGetTextOrEmpty(80058), g_UiColorBase, 477, 35, 0);
}

void EntryStep() {
    stcEventViewerState& s = g_EventViewerState;
    const int32_t count = ChosenCount();
    if (!PopupOpen()) {
        const bool clicked = ListStep(&s.mEventRow, &s.mEventTop, count);
        if (CancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            s.mState = kEventViewerPages;
        } else if ((DecidePressed() || clicked) && count > 0) {
            gDisableInputThisFrame();
            gPlaySe(1);
            // Stored apart from the cursor because the question and the replay both look the entry
            // up by this index.
            s.mChosenEvent = s.mEventTop + s.mEventRow;
            const stcEventViewerPage* page = ChosenPage();
            // An event without text cannot be chosen: the state stays on the list.
            if (page != nullptr && g_EventViewerEntries[page->mPage - 1][s.mChosenEvent].mText != nullptr) {
                s.mAnswer = 1;
                s.mState = kEventViewerConfirm;
            }
        }
    }
    DrawEntries(g_UiColorBase, false);
    // The page title fills the help text's one conversion; the text is data,
    // so only the restricted formatter reads it.
    char help[512];
    const stcEventViewerPage* page = ChosenPage();
    gFormatMessageV(help, sizeof help, gGetTextOrEmpty(80059), page != nullptr && page->mTitle ? page->mTitle : "");
    gDrawHelpBar(help, g_UiColorBase, 477, 35, 0);
}

// Asks whether to replay the chosen event, over the dimmed event list. mAnswer 1 is the upper row
// and leads to the fade; 0 is the lower row and returns to the list. The cursor is drawn before
// input is read, so a changed answer shows on the next frame.
void ConfirmStep() {
    stcEventViewerState& s = g_EventViewerState;
    DrawEntries(g_UiColorShade, true);
    const stcEventViewerPage* page = ChosenPage();
    const stcEventViewerEntry* entry = page != nullptr ? &g_EventViewerEntries[page->mPage - 1][s.mChosenEvent] : nullptr;
    const char* name = entry != nullptr && entry->mText != nullptr ? entry->mText : "";
    char line[256];
    gFormatMessageV(line, sizeof line, "%s%s", name, gGetTextOrEmpty(80060));
    const int32_t width = std::max(gGetTextWidth(line, 1.0f) + 20, 240);
    const int32_t x = (960 - width) / 2;
    const int32_t y = 200;
    gDrawWindowFrame(x, y, 6, width, 96, 7);
    gDrawText(x + 10, y + 6, 5, g_UiColorBase, line, 7, 0);
    gDrawText(454, y + 34, 5, g_UiColorBase, gGetTextOrEmpty(80061), 7, 0);
    gDrawText(454, y + 62, 5, g_UiColorBase, gGetTextOrEmpty(80062), 7, 0);
    const int32_t cursorRow = s.mAnswer == 1 ? 0 : 1;
    gDrawCursorArrow(454, y + 34 + kRowPitch * cursorRow, 4, 1);
    const stcCursorServices& mouse = gCursorServices();
    if (gIsButtonPressed(3, 0) == 2 || gIsButtonPressed(1, 0) == 2) {
        // With only two rows either button just flips the answer, which also makes the cursor
        // wrap.
        s.mAnswer ^= 1;
        gPlaySe(2);
    }
    bool clicked = false;
    if (mouse.mMouseMoved() || mouse.mMouseButtons(kMouseLeft)) {
        int32_t mx = 0;
        int32_t my = 0;
        mouse.mMousePosition(&mx, &my);
        for (int32_t i = 0; i < 2; ++i) {
            // The same offsets as the two answer texts, so the clickable bands are 234 to 261 and
            // 262 to 289.
            const int32_t top = y + 34 + kRowPitch * i;
            if (mx < x || mx >= x + width || my < top || my >= top + kRowPitch) continue;
            const uint8_t answer = i == 0 ? 1 : 0;
            if (s.mAnswer != answer) gPlaySe(2);
            s.mAnswer = answer;
            clicked = mouse.mMouseButtons(kMouseLeft);
        }
    }
    // Tested before the decide button, so cancel wins when both come in one frame.
    if (CancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s.mState = kEventViewerEvents;
        return;
    }
    if (!DecidePressed() && !clicked) return;
    gDisableInputThisFrame();
    gPlaySe(1);
    s.mState = s.mAnswer == 1 ? kEventViewerFadeOut : kEventViewerEvents;
}

// Clears the script and field state first, then applies the event's own flags, and starts the talk
// last so that the script finds them in place.
void Replay() {
    stcEventViewerState& s = g_EventViewerState;
    s.mState = kEventViewerReplaying;
    gResetScripts();
    gResetFieldState();
    gSetGameFlag(2900);
    const stcEventViewerPage* page = ChosenPage();
    if (page == nullptr) return;
    const stcEventViewerEntry& entry = g_EventViewerEntries[page->mPage - 1][s.mChosenEvent];
    // Setting comes before clearing, so a flag named in both lists ends up clear.
    for (int32_t k = 0; k < entry.mSetCount; ++k) gSetGameFlag(entry.mSetFlags[k]);
    for (int32_t k = 0; k < entry.mClearCount; ++k) gClearGameFlag(entry.mClearFlags[k]);
    script.mStartTalk(entry.mTalk, 0, 0, nullptr);
}

// Under ZANT_TRACE_SCRIPTS each new state of the viewer shows once
// ("viewer: 4"), and as the event list opens, the page it lists ("viewer
// page: 2"), so that a run can be followed from outside.
void TraceViewerState() {
    // Runs after the state switch and so sees only the state a call ends in; the page-chosen
    // state, which PageStep enters and leaves in one call, does not show.
    static int32_t tracedState = -1;
    const stcEventViewerState& s = g_EventViewerState;
    if (s.mState == tracedState) return;
    gTraceScriptStart("viewer", tracedState = s.mState);
    if (s.mState == kEventViewerEvents && ChosenPage() != nullptr) gTraceScriptStart("viewer page", ChosenPage()->mPage);
}

}  // namespace

// Rebuilds everything from the start, cursors included. It walks the rows once, relying on
// ascending keys to move from page to page, then packs the pages that received events into the
// list. The result is always 1.
int32_t gBuildEventViewerPages() {
    // Set before the rows are tested, so a row whose conditions name this flag sees it set.
    // Cancelling the page list clears it.
    gSetGameFlag(3836);
    std::memset(static_cast<void*>(g_EventViewerEntries), 0, sizeof g_EventViewerEntries);
    std::memset(g_EventViewerPageCounts, 0, sizeof g_EventViewerPageCounts);
    std::memset(static_cast<void*>(g_EventViewerPages), 0, sizeof g_EventViewerPages);
    g_EventViewerPageListCount = 0;
    stcEventViewerState& s = g_EventViewerState;
    s = stcEventViewerState{};
    s.mState = kEventViewerPages;
    s.mAnswer = 1;
    int32_t page = 1;
    int32_t bound = 200;
    for (int32_t i = 0; i < RowCount(); ++i) {
        const uint8_t* row = Row(i);
        if (!IsListable(row)) continue;
        const int32_t key = Key(row);
        // A row listed after rows of a later page is dropped.
        if (key < bound - 100) continue;
        // Page p takes the keys from 100 * p to 100 * p + 99, and bound is the first key beyond
        // it. Key 350 moves page 1 with bound 200 to page 2 with 300, then to page 3 with 400, and
        // stops.
        while (key >= bound) {
            ++page;
            bound += 100;
        }
        // Keys of 3300 and more and a 49th event of a page find no room.
        if (page > kEventViewerPageCapacity) continue;
        uint16_t& count = g_EventViewerPageCounts[page - 1];
        if (count >= kEventViewerEntriesPerPage) continue;
        stcEventViewerEntry& e = g_EventViewerEntries[page - 1][count++];
        e.mRow = static_cast<uint16_t>(i);
        e.mTalk = TalkOf(row);
        e.mText = RowText(row);
        e.mSetCount = static_cast<uint8_t>(UsedFlags(row, 2));
        e.mClearCount = static_cast<uint8_t>(UsedFlags(row, 3));
        for (int32_t k = 0; k < kEventViewerFlagSlots; ++k) {
            e.mSetFlags[k] = FlagAt(row, kRowSet, k);
            e.mClearFlags[k] = FlagAt(row, kRowClear, k);
        }
    }
    for (int32_t p = 1; p <= kEventViewerPageCapacity; ++p) {
        if (g_EventViewerPageCounts[p - 1] == 0) continue;
        stcEventViewerPage& record = g_EventViewerPages[g_EventViewerPageListCount++];
        // Page p takes its title from row p - 1 of the table, so page 3 is named by row 2.
        record.mTitleRow = static_cast<uint16_t>(p - 1);
        record.mPage = static_cast<uint8_t>(p);
        record.mCount = g_EventViewerPageCounts[p - 1];
        // Titles come only from title rows (keys below 100).
        const bool titled = p - 1 < RowCount() && Key(Row(p - 1)) < 100;
        record.mTitle = titled ? RowText(Row(p - 1)) : nullptr;
    }
    s.mPageCount = g_EventViewerPageListCount;
    return 1;
}

void gEventViewerSetupTask(int32_t firstCall) {
    if (firstCall == 0) gBuildEventViewerPages();
}

void gEventViewerTask(int32_t firstCall) {
    stcEventViewerState& s = g_EventViewerState;
    // A zero argument marks the initialising run. State and cursors are left as they are, so
    // entering again without the setup task resumes where the viewer stood.
    if (firstCall == 0) {
        gSetDirectionInputMode(2);
        s.mLeaving = 0;
    }
    // A range test: it relies on the screen states having consecutive values from the page list to
    // the fade.
    if (s.mState >= kEventViewerPages && s.mState <= kEventViewerFadeOut) {
        static constexpr int32_t kFull[4] = {128, 128, 128, 128};
        gBgDrawFullScreenTexture(1, kFull);
    }
    switch (s.mState) {
        case kEventViewerPages:
        case kEventViewerPageChosen: PageStep(); break;
        case kEventViewerLeave:
            // Started once: the script takes the game off the viewer.
            gStartScript(2100, nullptr);
            s.mState = 0;
            break;
        case kEventViewerEvents: EntryStep(); break;
        case kEventViewerConfirm: ConfirmStep(); break;
        case kEventViewerFadeOut:
            gStartFade(127, 0);
            // The replay waits for the next call, after the fade has been started.
            s.mState = kEventViewerReplay;
            break;
        case kEventViewerReplay: Replay(); break;
        // The next run of this task after the replay started returns to the event list, with page
        // and cursor unchanged.
        case kEventViewerReplaying: s.mState = kEventViewerEvents; break;
        default: break;
    }
    TraceViewerState();
    // The map and ship are updated and drawn in every state, including those that draw no list.
    g_HexMap.mUpdate();
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
    g_PirateShip.mUpdate(1);
    g_PirateShip.mDrawParts(1);
}
