/*
 * Runs an on-screen character grid on which the player edits a name, a short text or a block of
 * three lines. The state sits in one shared object, g_NameEntry, which a starter resets and fills
 * before the first frame; setters called earlier than the starter lose their text. Each frame then
 * goes through gRunNameEntry, which picks the standard or the Korean layout: buttons and mouse
 * move the cursor or raise requests, page switch and delete act, the screen is drawn, and cancel,
 * default and decide follow. The caller reads the texts back once the result is no longer open.
 */
#include "game/rt560e/task/menu/name_entry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "game/add/system/load/loadqueue/font_manager.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/hangul.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/name_entry_tables.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/window_kit.h"

stcNameEntryWork g_NameEntry{};

namespace {

constexpr int32_t kLangEnglish = 0;
constexpr int32_t kLangJapanese = 1;
constexpr int32_t kLangFrench = 2;
constexpr int32_t kLangKorean = 3;
constexpr int32_t kFlagKanjiPages = 3314;
constexpr int32_t kColumns = 15;
constexpr int32_t kRows = 6;
constexpr int32_t kCellPixels = 24;
constexpr int32_t kReadingPage = 3;
// A reading's cell index plus 4 is its kanji page, so readings 0 to 54 cover pages 4 to 58. Both
// layout steps and the way back from a kanji page rely on this offset.
constexpr int32_t kFirstKanjiPage = 4;
constexpr int32_t kLastKanjiPage = 58;
constexpr uint32_t kTextPadding = 600019;
constexpr uint32_t kTextOk = 10001;
constexpr uint32_t kTextBack = 10002;
constexpr uint32_t kTextCancel = 10069;
constexpr uint32_t kTextDefaultName = 10070;
constexpr uint32_t kTextDefaultLines = 10071;
constexpr uint32_t kTextDelete = 10072;
constexpr uint32_t kTextKoreanOk = 10068;
constexpr uint32_t kMouseLeft = 0x1;
constexpr uint32_t kMouseRight = 0x400;
constexpr uint32_t kMouseMiddle = 0x100000;
constexpr uint32_t kMouseWheelUp = 0x200000;
constexpr uint32_t kMouseWheelDown = 0x400000;
constexpr int32_t kSeDecide = 1;
constexpr int32_t kSeCursor = 2;
constexpr int32_t kSeCancel = 3;
constexpr int32_t kSeRefused = 4;
constexpr int32_t kSePage = 9;
constexpr int32_t kSeLinesCleared = 40;

constexpr int32_t kTextColour[4] = {20, 16, 8, 128};
constexpr int32_t kReadingColour[4] = {16, 16, 64, 128};
constexpr int32_t kCaretColour[4] = {16, 16, 64, 64};
constexpr int32_t kBarColour[4] = {32, 16, 12, 32};
constexpr int32_t kLabelColour[4] = {64, 16, 16, 128};
constexpr int32_t kWhite[4] = {128, 128, 128, 128};

// Requests the mouse makes during a frame, acted on by the later steps.
struct stcNameEntryRequests {
    bool decide = false;
    bool cancel = false;
    bool defaultText = false;
    bool erase = false;
    bool page = false;
};

int32_t TextLanguage() { return static_cast<int32_t>(gGetLanguageInfo()->mTextLanguage); }
bool IsKorean() { return TextLanguage() == kLangKorean; }
// Line kinds edit one of the three-line blocks, chosen by LineBlock; the remaining kinds edit
// mText. The kinds listed here and in LineBlock must agree, because callers clear the block
// without a null check once this answers true.
bool IsLineKind(uint8_t kind) {
    return kind == kNameEntryCharaLines || kind == kNameEntryEditorLines || kind == kNameEntryThirdLines;
}

// The kind's cells: the window's size and, for the line kinds, the
// characters a line takes; 0 for the name kinds (their limit is 240 px).
int32_t KindCells(uint8_t kind) {
    switch (kind) {
        case kNameEntryShortName: return 10;
        case kNameEntryCharaLines: return 22;
        case kNameEntryEditorLines:
        case kNameEntryThirdLines: return 15;
        case kNameEntryFreeText:
        case kNameEntryBattleText: return 32;
        default: return 0;
    }
}

char (*LineBlock(stcNameEntryWork* entry))[kNameEntryLineSize] {
    switch (entry->mKind) {
        case kNameEntryCharaLines: return entry->mCharaLines;
        case kNameEntryEditorLines: return entry->mEditorLines;
        case kNameEntryThirdLines: return entry->mThirdLines;
        default: return nullptr;
    }
}

// The text an edit goes to and the bytes it may hold.
char* TargetText(stcNameEntryWork* entry, int32_t* capacity) {
    // The capacity handed back leaves out the terminating zero, which StoreText adds on top of it.
    // The clamp keeps a line index outside 0 to the last line from reaching beyond the block.
    char(*lines)[kNameEntryLineSize] = LineBlock(entry);
    if (lines != nullptr) {
        *capacity = kNameEntryLineBytes;
        return lines[std::clamp(entry->mLine, 0, kNameEntryLineCount - 1)];
    }
    *capacity = kNameEntryTextBytes;
    return entry->mText;
}

int32_t CountChars(const char* text) { return gGetTextLayout()->gCountUtf8Chars(text); }

// Byte offset of character n; -1 past the end.
int32_t Offset(const std::string& text, int32_t n) { return gUtf8CharOffset(text.c_str(), n); }

int32_t Width(const std::string& text) { return gNameTextWidth(text.c_str(), 1.0f); }
int32_t WidthTo(const std::string& text, int32_t n) { return gWidthToCaret(text.c_str(), n, 1, 1.0f); }

// The text after character n (empty when n is at or past the end).
std::string After(const std::string& text, int32_t n) {
    // Character n itself is skipped, so putting a new character between the text before n and this
    // remainder overwrites n instead of inserting.
    const int32_t next = Offset(text, n + 1);
    return next < 0 ? std::string() : text.substr(static_cast<size_t>(next));
}

void CursorToOk(stcNameEntryWork* entry) {
    entry->mColumn = 0;
    entry->mRow = kNameEntryButtonRow;
}

// Only the jamo bookkeeping goes. The syllable composed so far already stands in the text and
// stays there as an ordinary character.
void ClearComposition(stcNameEntryWork* entry) {
    entry->mInitial = entry->mMedial = entry->mFinal = 0;
    entry->mJamoCount = 0;
}

void Start(uint8_t kind, int32_t id, const char* text) {
    stcNameEntryWork& e = g_NameEntry;
    // The mode is the one field that outlives the reset, so it can be set before a starter runs.
    // The text is copied after the reset, so it must not point into g_NameEntry itself.
    const uint8_t mode = e.mMode;
    e = stcNameEntryWork{};
    e.mMode = mode;
    e.mKind = kind;
    e.mId = id;
    // These two limits count cells and gNameEntryLimitPixels multiplies them by 24; the other
    // kinds keep the default limit, which is taken as pixels.
    if (kind == kNameEntryShortName) e.mLimit = 10;
    if (kind == kNameEntryBattleText) e.mLimit = 32;
    if (text != nullptr) gCopyText(e.mText, sizeof e.mText, text, kMaxNameText);
}

void CopyLines(char (*lines)[kNameEntryLineSize], const char* l0, const char* l1, const char* l2) {
    const char* texts[kNameEntryLineCount] = {l0, l1, l2};
    for (int32_t i = 0; i < kNameEntryLineCount; ++i) gCopyText(lines[i], kNameEntryLineSize, texts[i], kMaxMessageText);
}

// ------------------------------------------------------------------ pages

// The last page of the page cycle outside kanji mode.
int32_t LastPage() {
    // Pages run from 0 to the value given here. The Japanese reading page 3 joins the cycle only
    // with the kanji flag set.
    switch (TextLanguage()) {
        case kLangEnglish:
        case kLangFrench: return 3;
        case kLangJapanese: return gCheckGameFlag(kFlagKanjiPages) ? 3 : 2;
        case kLangKorean: return 2;
        default: return 1;
    }
}

bool InKanjiMode(const stcNameEntryWork* entry) {
    // All three conditions must hold: a reading was picked, the text language is Japanese and the
    // flag is set. While they do, paging stays among the kanji pages and cancel steps back instead
    // of leaving.
    return entry->mKanjiReading != -1 && TextLanguage() == kLangJapanese && gCheckGameFlag(kFlagKanjiPages);
}

void ClosePageSyllable(stcNameEntryWork* entry) {
    if (!IsKorean()) return;
    // An open syllable occupies the character at the caret, which PickJamo advances only on the
    // third jamo. Stepping over it here keeps the next character from landing on it.
    if (entry->mJamoCount != 0) ++entry->mCaret;
    ClearComposition(entry);
}

void StepPage(stcNameEntryWork* entry, int32_t delta) {
    // The syllable is closed before the page changes, since the other pages run in the standard
    // layout, which knows nothing of open jamo.
    ClosePageSyllable(entry);
    const bool kanji = InKanjiMode(entry);
    const int32_t first = kanji ? kFirstKanjiPage : 0;
    const int32_t last = kanji ? kLastKanjiPage : LastPage();
    int32_t page = entry->mPage + delta;
    // Wraps at both ends of the current range: in kanji mode 58 plus 1 gives 4 and 4 minus 1 gives
    // 58, while outside it 0 minus 1 gives LastPage().
    if (page > last) page = first;
    if (page < first) page = last;
    entry->mPage = page;
}

// ------------------------------------------------------------------ input

void Input(stcNameEntryWork* e) {
    // The tests form one chain, so a frame performs at most one of these actions and an earlier
    // test wins over a later one. The wheel shares the caret branches with the buttons.
    const stcCursorServices& mouse = gCursorServices();
    const bool korean = IsKorean();
    if (gIsButtonPressed(3, 0) > 0) {
        gDisableInputThisFrame();
        if (--e->mRow < 0) {
            // The button row is entered with column 0 because it has a single cursor place, the OK
            // label; the other labels answer to buttons or the mouse only.
            e->mRow = kNameEntryButtonRow;
            e->mColumn = 0;
        }
        if (e->mRow == 0) gResetButtonStates();
        gPlaySe(kSeCursor);
    } else if (gIsButtonPressed(1, 0) > 0) {
        gDisableInputThisFrame();
        if (++e->mRow > kNameEntryButtonRow) e->mRow = 0;
        if (e->mRow == kNameEntryButtonRow) {
            e->mColumn = 0;
            gResetButtonStates();
        }
        gPlaySe(kSeCursor);
    } else if (gIsButtonPressed(0, 0) > 0 && e->mRow != kNameEntryButtonRow) {
        gDisableInputThisFrame();
        if (--e->mColumn < 0) e->mColumn = kColumns - 1;
        if (e->mColumn == 0) gResetButtonStates();
        gPlaySe(kSeCursor);
    } else if (gIsButtonPressed(2, 0) > 0 && e->mRow != kNameEntryButtonRow) {
        gDisableInputThisFrame();
        if (++e->mColumn > kColumns - 1) e->mColumn = 0;
        if (e->mColumn == kColumns - 1) gResetButtonStates();
        gPlaySe(kSeCursor);
    } else if ((gIsButtonPressed(10, 0) > 0 || mouse.mMouseButtons(kMouseWheelUp)) && e->mCaret > 0) {
        gDisableInputThisFrame();
        --e->mCaret;
        // Moving the caret ends the syllable being composed: the jamo are forgotten and the next
        // pick starts a new syllable at the new caret.
        if (korean) ClearComposition(e);
        gPlaySe(kSeCursor);
    } else if (gIsButtonPressed(13, 0) > 0 || mouse.mMouseButtons(kMouseWheelDown)) {
        gDisableInputThisFrame();
        int32_t capacity = 0;
        const char* text = TargetText(e, &capacity);
        const int32_t limit = gNameEntryLimitPixels(e);
        // The caret may pass the end of the text, where gWidthToCaret counts each missing
        // character. Either test suffices: with a limit of 240, a caret at 216 passes the first
        // (216 + 24 = 240), and one at 220 before a 12 px character fails it with 244 but passes
        // the second with 232.
        if (gWidthToCaret(text, e->mCaret, 1, 1.0f) + kCellPixels <= limit ||
            gWidthToCaret(text, e->mCaret + 1, 1, 1.0f) <= limit) {
            ++e->mCaret;
        }
        if (korean) ClearComposition(e);
        gPlaySe(kSeCursor);
    } else if (gIsButtonPressed(5, 0) == 2) {
        gDisableInputThisFrame();
        CursorToOk(e);
    } else if (gIsButtonPressed(14, 0) == 2) {
        gDisableInputThisFrame();
        StepPage(e, 1);
        gPlaySe(kSePage);
    } else if (gIsButtonPressed(11, 0) == 2) {
        gDisableInputThisFrame();
        StepPage(e, -1);
        gPlaySe(kSePage);
    }
}

// ------------------------------------------------------------------ layout geometry

struct stcNameEntryGeometry {
    int32_t windowX, windowY, windowWidth, windowHeight;
    int32_t gridX, gridY;
};

stcNameEntryGeometry Geometry(const stcNameEntryWork* e) {
    // Start values for the plain name kinds, adjusted step by step below. The battle text replaces
    // the whole set, so its line must come after the general sizing and before any change that
    // should still apply to it.
    stcNameEntryGeometry g{350, 27, 260, 40, 191, 147};
    const int32_t cells = KindCells(e->mKind);
    if (e->mKind == kNameEntryCharaName) g.windowX = 230;
    if (cells != 0 && e->mKind != kNameEntryBattleText) {
        // Cells of 24 px plus 10 px of margin on both sides, centred on a width of 960. For 22
        // cells this gives 22 * 24 + 20 = 548 and x = (960 - 548) / 2 = 206.
        g.windowWidth = cells * kCellPixels + 20;
        g.windowX = (960 - g.windowWidth) / 2;
        g.windowHeight = IsLineKind(e->mKind) ? 96 : 40;
    }
    if (e->mKind == kNameEntryBattleText) g = {86, 125, 788, 40, 191, 187};
    if (e->mKind == kNameEntryCharaName) g.gridX = 71;
    // Three text lines make the window 96 px high, so it ends at 27 + 96 = 123; the grid below
    // starts at 227 instead of 147.
    if (IsLineKind(e->mKind)) g.gridY = 227;
    return g;
}

int32_t CellX(const stcNameEntryGeometry& g, int32_t c) {
    // Cells are 34 px apart, with an extra 24 px gap before columns 5 and 10. For a grid at 191,
    // column 0 is at 201, column 5 at 395 and column 14 at 725. Drawing and mouse hits both use
    // this, so they stay aligned.
    return g.gridX + 10 + 34 * c + (c >= 5 ? 24 : 0) + (c >= 10 ? 24 : 0);
}
int32_t CellY(const stcNameEntryGeometry& g, int32_t r) { return g.gridY + 6 + 34 * r; }

// The label areas of the button row: OK, cancel or back, default, delete,
// page; x and width of each.
struct stcLabelAreas {
    int32_t x[5];
    int32_t width[5];
};

// In kanji mode a cancel returns to the readings instead of closing the screen, and the label
// follows that.
uint32_t SecondLabel(const stcNameEntryWork* e) { return InKanjiMode(e) ? kTextBack : kTextCancel; }
uint32_t DefaultLabel(uint8_t kind) {
    switch (kind) {
        case kNameEntryCharaName:
        case kNameEntryShortName:
        case kNameEntryRosterName:
        case kNameEntryPowerName:
        case kNameEntryBattleText: return kTextDefaultName;
        default: return kTextDefaultLines;
    }
}

// The page label shown: on the Japanese page 2 without the kanji pages the
// switch leads back to page 0, so it shows label 3.
const char* PageLabel(const stcNameEntryWork* e) {
    // The clamp guards the label table against a page outside it.
    int32_t page = std::clamp(e->mPage, 0, kNameEntryPageCount - 1);
    if (TextLanguage() == kLangJapanese && page == 2 && !gCheckGameFlag(kFlagKanjiPages)) page = 3;
    return g_NameEntryPageLabels[page];
}

stcLabelAreas LabelAreas(const stcNameEntryWork* e, const stcNameEntryGeometry& g, bool koreanOk) {
    stcLabelAreas a{};
    const int32_t okWidth = gNameTextWidth(gGetTextOrEmpty(kTextOk), 1.0f);
    a.x[0] = g.gridX + 10;
    // Only the clickable width of OK grows for the Korean layout. The second label is placed from
    // the plain OK width, so positions match what DrawEntry draws with koreanOk false.
    a.width[0] = koreanOk ? gNameTextWidth(gGetTextOrEmpty(kTextKoreanOk), 1.0f) : okWidth;
    a.x[1] = g.gridX + 12 + okWidth;
    a.width[1] = gNameTextWidth(gGetTextOrEmpty(SecondLabel(e)), 1.0f);
    a.x[2] = a.x[1] + a.width[1] + 12;
    a.width[2] = gNameTextWidth(gGetTextOrEmpty(DefaultLabel(e->mKind)), 1.0f);
    a.x[3] = a.x[2] + a.width[2] + 12;
    a.width[3] = gNameTextWidth(gGetTextOrEmpty(kTextDelete), 1.0f);
    a.x[4] = a.x[3] + a.width[3] + 12;
    // The extra 24 px take in the button icon drawn in front of the page label, so a click on the
    // icon counts too.
    a.width[4] = gNameTextWidth(PageLabel(e), 1.0f) + kCellPixels;
    if (gCheckGameFlag(kFlagKanjiPages)) {
        // The shift puts the second label's area 14 px over the end of the OK area: it starts at
        // okWidth - 4 from the grid, where OK ends at okWidth + 10. Mouse checks the areas in
        // index order, so OK wins in the overlap.
        for (int32_t i = 1; i < 5; ++i) a.x[i] -= 16;
    }
    return a;
}

void Mouse(stcNameEntryWork* e, stcNameEntryRequests* requests, bool koreanOk) {
    const stcCursorServices& mouse = gCursorServices();
    const bool click = mouse.mMouseButtons(kMouseLeft);
    // A resting pointer is ignored; otherwise it would pull the cursor back to its cell in every
    // frame and undo the movement made with the buttons.
    if (!mouse.mMouseMoved() && !click) return;
    int32_t mx = 0;
    int32_t my = 0;
    mouse.mMousePosition(&mx, &my);
    const stcNameEntryGeometry g = Geometry(e);
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < kColumns; ++c) {
            const int32_t x = CellX(g, c);
            const int32_t y = CellY(g, r);
            // The bounds are half open, so a point on the border of two neighbouring cells belongs
            // to just one. The gaps between the column groups belong to none.
            if (mx < x || mx >= x + 34 || my < y || my >= y + 34) continue;
            if (e->mColumn != c || e->mRow != r) gPlaySe(kSeCursor);
            e->mColumn = c;
            e->mRow = r;
            // The cursor is already on the clicked cell, so the decide step later in the frame
            // picks exactly that cell.
            if (click) requests->decide = true;
            return;
        }
    }
    // The button bar starts below the cells, whose last row ends at 6 + 34 * 6 = 210 from the
    // grid's top, and is 30 px high for the mouse.
    const int32_t top = g.gridY + 216;
    if (my < top || my >= top + 30) return;
    const stcLabelAreas a = LabelAreas(e, g, koreanOk);
    for (int32_t i = 0; i < 5; ++i) {
        if (mx < a.x[i] || mx >= a.x[i] + a.width[i]) continue;
        // Hovering moves the cursor only for OK; the other four labels react to a click alone.
        if (i == 0) {
            if (e->mColumn != 0 || e->mRow != kNameEntryButtonRow) gPlaySe(kSeCursor);
            CursorToOk(e);
        }
        if (!click) return;
        // This order must match the label order in stcLabelAreas, as the hit index selects the
        // request.
        bool* request[5] = {&requests->decide, &requests->cancel, &requests->defaultText, &requests->erase,
                            &requests->page};
        *request[i] = true;
        return;
    }
}

// ------------------------------------------------------------------ editing

// Removes the character before the caret (the first at caret 0; a caret
// past the end only moves) and moves the caret back by one.
void DeleteAtCaret(char* text, int32_t* caret) {
    std::string t = text;
    const int32_t n = *caret;
    const int32_t count = CountChars(text);
    if (count > 0 && n <= count) {
        // For "ABC" with caret 2, k is 1, bytes 1 to 2 go, and "AC" remains with caret 1. The
        // offsets are bytes, so a multi-byte character is removed whole.
        const int32_t k = n == 0 ? 0 : n - 1;
        const int32_t from = Offset(t, k);
        const int32_t to = Offset(t, k + 1);
        if (from >= 0 && to >= 0) t.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
        // The result is no longer than the text it came from, so it fits back without a capacity
        // check.
        std::memcpy(text, t.c_str(), t.size() + 1);
    }
    *caret = std::max(n - 1, 0);
}

// Stores an edited text when it fits; a text that would pass the field is
// refused with sound effect 4.
bool StoreText(char* target, int32_t capacity, const std::string& text) {
    // The size check comes before any write, so a refused edit leaves the target as it was. The
    // capacity counts bytes, not characters: a Hangul syllable takes three in UTF-8.
    if (static_cast<int32_t>(text.size()) > capacity) {
        gPlaySe(kSeRefused);
        return false;
    }
    // The target must have capacity + 1 bytes. Clearing all of them supplies the terminator,
    // because the copy below brings only the characters.
    std::memset(target, 0, static_cast<size_t>(capacity) + 1);
    std::memcpy(target, text.data(), text.size());
    return true;
}

// The room rule of the line kinds and of the Korean layout: a new
// character fits while the wider of the text and the caret position stays
// 23 px inside the limit.
bool HasRoom(const char* text, int32_t caret, int32_t limitPixels) {
    // Adding 23 and comparing with less-than asks for one whole 24 px cell: with a limit of 240, a
    // width of 216 passes (239 < 240) and 217 does not.
    return std::max(gNameTextWidth(text, 1.0f), gWidthToCaret(text, caret, 1, 1.0f)) + 23 < limitPixels;
}

// After a character closed on a line kind or a cell-counted text: a text of
// `cells` characters or more moves to the next line or to the OK label.
void AfterLineFull(stcNameEntryWork* e, const char* text, int32_t cells) {
    // The whole line is counted, not the part before the caret, so a character inserted in the
    // middle can also fill the line and move on.
    if (CountChars(text) < cells) return;
    if (IsLineKind(e->mKind) && e->mLine < kNameEntryLineCount - 1) {
        ++e->mLine;
        e->mCaret = 0;
        return;
    }
    // On the last line there is nowhere further to go: the caret is set behind the last cell and
    // the cursor waits on OK.
    if (IsLineKind(e->mKind)) e->mCaret = cells;
    CursorToOk(e);
}

// Appends spaces until the text has `caret` characters.
std::string PadToCaret(std::string text, int32_t caret) {
    int32_t count = CountChars(text.c_str());
    // The size test ends the loop for a caret far beyond the text; StoreText still decides whether
    // the result fits. "AB" with caret 4 becomes "AB" and two spaces.
    while (count < caret && text.size() < static_cast<size_t>(kNameEntryLineSize)) {
        text += ' ';
        ++count;
    }
    return text;
}

// One character inserted at the caret of the current line (the Korean line
// rules, used by the standard layout for the line kinds).
bool WriteLineChar(stcNameEntryWork* e, const char* ch) {
    int32_t capacity = 0;
    char* target = TargetText(e, &capacity);
    const int32_t cells = KindCells(e->mKind);
    // A line without room is no error: nothing changes, yet the answer is true and the caller
    // sounds the pick as usual. False is kept for a text StoreText refused, which has already
    // sounded.
    if (!HasRoom(target, e->mCaret, cells * kCellPixels)) return true;
    std::string t = target;
    const int32_t at = Offset(t, e->mCaret);
    if (at < 0) {
        t = PadToCaret(t, e->mCaret) + ch;
    } else {
        // The character is inserted and the rest moves right, unlike gNameEntryWriteChar, which
        // overwrites the character at the caret while there is room.
        t.insert(static_cast<size_t>(at), ch);
    }
    if (!StoreText(target, capacity, t)) return false;
    ++e->mCaret;
    // The target pointer still addresses the line just written, so it must be counted before or
    // within the step that advances mLine.
    AfterLineFull(e, target, cells);
    return true;
}

// The Korean layout's limit d of the kind.
int32_t KoreanCells(const stcNameEntryWork* e) {
    const int32_t cells = KindCells(e->mKind);
    return cells != 0 ? cells : e->mLimit;
}

// The room limit of the Korean layout in pixels: cell-counted kinds d x 24.
int32_t KoreanLimitPixels(const stcNameEntryWork* e) {
    // A kind with cells converts them, for example 22 * 24 = 528; the others have mLimit in pixels
    // already.
    return KindCells(e->mKind) != 0 ? KindCells(e->mKind) * kCellPixels : e->mLimit;
}

// ------------------------------------------------------------------ drawing

void DrawEntry(const stcNameEntryWork* e) {
    const stcNameEntryGeometry g = Geometry(e);
    const bool lines = IsLineKind(e->mKind);
    gDrawWindowFrame(g.windowX, g.windowY, 35, g.windowWidth, g.windowHeight, 7);
    int32_t caretX = 0;
    int32_t caretTop = g.windowY;
    int32_t caretWidth = 3;
    if (lines) {
        // The cast is needed because LineBlock takes a changeable object; the lines are only read
        // here.
        auto* self = const_cast<stcNameEntryWork*>(e);
        char(*block)[kNameEntryLineSize] = LineBlock(self);
        for (int32_t i = 0; i < kNameEntryLineCount; ++i)
            gDrawText(g.windowX + 10, g.windowY + 6 + 28 * i, 20, kTextColour, block[i], 7, 0);
        // Lines place the caret by fixed 24 px cells rather than by measured text. The cap keeps
        // it inside the window: at 22 cells it stops at 528 of 548 px.
        caretX = std::min(e->mCaret, KindCells(e->mKind)) * kCellPixels;
        caretTop = g.windowY + 28 * e->mLine;
    } else {
        gDrawText(g.windowX + 10, g.windowY + 8, 20, kTextColour, e->mText, 7, 1);
        caretX = gWidthToCaret(e->mText, e->mCaret, 0, 1.0f);
        // While a syllable is open, the caret bar widens to a full cell and covers the character
        // still being composed.
        if (e->mJamoCount != 0) caretWidth = kCellPixels;
    }
    gDrawRect(g.windowX + 10 + caretX, caretTop + 6, 20, caretWidth, 28, kCaretColour, 7);
    if (e->mKind == kNameEntryFreeText) gDrawButtonIcon(g.windowX - 43, caretTop + 4, 20, 32, 32, kWhite, 6, 7);
    if (e->mKind == kNameEntryCharaLines)
        gDrawButtonIcon(g.windowX + g.windowWidth + 8, caretTop + 4, 20, 32, 32, kWhite, 4, 7);

    gDrawWindowFrame(g.gridX, g.gridY, 35, 578, 250, 7);
    // Page and cell indexes both pass through range checks, so an odd page value draws a
    // neighbouring page rather than reading outside the table.
    const int32_t page = std::clamp(e->mPage, 0, kNameEntryPageCount - 1);
    char cell[8];
    for (int32_t k = 0; k < kNameEntryCells; ++k) {
        gGetPageCell(cell, page, k);
        if (cell[0] == '\0') continue;
        const bool reading = page == kReadingPage && TextLanguage() == kLangJapanese;
        // The blue colour marks cells with a role in the reading system: the whole Japanese
        // reading page, and the first cell of each kanji page.
        const bool blue = reading || (page >= kFirstKanjiPage && k == 0);
        gDrawText(CellX(g, k % kColumns), CellY(g, k / kColumns), 20, blue ? kReadingColour : kTextColour, cell, 7,
                  0);
    }
    const stcLabelAreas labels = LabelAreas(e, g, false);
    if (e->mRow == kNameEntryButtonRow) {
        gDrawCursorArrow(labels.x[0], g.gridY + 220, 10, 1);
    } else {
        gDrawCursorArrow(CellX(g, e->mColumn), g.gridY + 34 * e->mRow + 10, 10, 1);
    }
    gDrawRect(g.gridX + 4, g.gridY + 216, 35, 570, 34, kBarColour, 7);
    const int32_t labelY = g.gridY + 220;
    gDrawText(labels.x[0], labelY, 20, kTextColour, gGetTextOrEmpty(kTextOk), 7, 0);
    gDrawText(labels.x[1], labelY, 20, InKanjiMode(e) ? kReadingColour : kLabelColour,
              gGetTextOrEmpty(SecondLabel(e)), 7, 0);
    // This only dims the label. Its area stays clickable, and the request still goes to the
    // default-text step.
    const bool faded = e->mKind == kNameEntryPowerName || e->mKind == kNameEntryBattleText;
    gDrawText(labels.x[2], labelY, 20, faded ? kBarColour : kLabelColour, gGetTextOrEmpty(DefaultLabel(e->mKind)), 7,
              0);
    gDrawText(labels.x[3], labelY, 20, kLabelColour, gGetTextOrEmpty(kTextDelete), 7, 0);
    gDrawButtonIcon(labels.x[4], labelY, 20, 24, 24, kWhite, 2, 7);
    gDrawText(labels.x[4] + kCellPixels, labelY, 20, kLabelColour, PageLabel(e), 7, 0);
    const uint32_t help = lines ? 40123 : e->mKind == kNameEntryBattleText ? 40085 : 40327;
    gDrawHelpBar(gGetTextOrEmpty(help), g_UiColorBase, 477, 35, 0);
}

// Steps shared by both layouts after the input step: the page switch, the
// cancel and the default-text button. Answers a result to return at once,
// or -1 to go on.
bool PageSwitchRequested(const stcNameEntryRequests& requests) {
    // The middle mouse button counts anywhere on the screen, whereas requests.page needs a click
    // on the page label. Cancel treats the right button in the same way.
    return gIsButtonPressed(9, 0) == 2 || gCursorServices().mMouseButtons(kMouseMiddle) || requests.page;
}
bool DeleteRequested(const stcNameEntryRequests& requests) { return gIsButtonPressed(6, 0) == 2 || requests.erase; }
bool CancelRequested(const stcNameEntryRequests& requests) {
    return gIsButtonTriggered(g_CancelButton, 0) || gCursorServices().mMouseButtons(kMouseRight) || requests.cancel;
}
bool DefaultRequested(const stcNameEntryRequests& requests) {
    return gIsButtonPressed(12, 0) == 2 || requests.defaultText;
}
bool DecideRequested(const stcNameEntryRequests& requests) {
    // The left mouse button is not read here. Mouse turns it into a decide request only over a
    // cell or the OK label, so a click elsewhere picks nothing.
    return gIsButtonPressed(g_DecideButton, 0) == 2 || requests.decide;
}

// The Korean layout's jamo pick at the caret of the target text.
void PickJamo(stcNameEntryWork* e) {
    int32_t capacity = 0;
    char* target = TargetText(e, &capacity);
    const int32_t d = KoreanCells(e);
    // Room is needed only for the first jamo, which adds a character; the second and third replace
    // the syllable already standing at the caret.
    if (e->mJamoCount == 0 && !HasRoom(target, e->mCaret, KoreanLimitPixels(e))) return;
    char cell[8];
    // The cell is read from page 0 whatever mPage says, since this layout is entered for that page
    // and a page switch may already have happened in the same frame.
    gGetPageCell(cell, 0, e->mRow * kColumns + e->mColumn);
    const int32_t unit = gFirstUtf16Unit(cell);
    const int32_t step = e->mJamoCount;
    uint16_t jamo = 0;
    // The step decides which kind of jamo counts: 19 initials from U+1100, then a medial, then a
    // final. A cell of the wrong kind leaves jamo at 0 and the pick is ignored without closing the
    // syllable.
    if (step == 0 && unit >= 0x1100 && unit <= 0x1112) jamo = static_cast<uint16_t>(unit);
    if (step == 1 && unit >= 0x1160 && unit <= 0x1175) jamo = static_cast<uint16_t>(unit);
    if (step == 2) {
        // A third pick goes through gHangulInitialToFinal, and only a value within the range of
        // finals is accepted.
        const int32_t final = gHangulInitialToFinal(unit);
        if (final >= 0x11A7 && final <= 0x11C2) jamo = static_cast<uint16_t>(final);
    }
    if (jamo == 0) return;
    // The new jamo is tried on a copy. The state's own fields change only after the text is
    // stored, so each early return below leaves the open syllable intact.
    uint16_t parts[3] = {e->mInitial, e->mMedial, e->mFinal};
    parts[step] = jamo;
    char composed[4] = {0, 0, 0, 0};
    gComposeHangul(parts[0], parts[1], parts[2], composed);
    if (composed[0] == '\0') return;
    if (g_FontManager != nullptr) {
        const auto* b = reinterpret_cast<const uint8_t*>(composed);
        // The three UTF-8 bytes go into the upper bytes of the code and the lowest stays 0:
        // U+AC00, encoded EA B0 80, gives 0xEAB08000. Syllables without a glyph are dropped; with
        // no font manager this test is skipped.
        const uint32_t code = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8);
        if (g_FontManager->mFindGlyph(code) < 0) return;
    }
    std::string t = target;
    const int32_t at = Offset(t, e->mCaret);
    if (at < 0) {
        t = PadToCaret(t, e->mCaret) + composed;
    } else {
        // At step 0 nothing is skipped and the new character is inserted. Later the three bytes of
        // the open syllable are left out, so the fuller one takes its place.
        const size_t rest = static_cast<size_t>(at) + (step != 0 ? 3 : 0);
        t = t.substr(0, static_cast<size_t>(at)) + composed + (rest < t.size() ? t.substr(rest) : std::string());
    }
    if (!StoreText(target, capacity, t)) return;
    e->mInitial = parts[0];
    e->mMedial = parts[1];
    e->mFinal = parts[2];
    // The count runs 1, 2, 0. Reaching 0 means that the syllable has all three parts, and only
    // then does the caret move on.
    e->mJamoCount = (step + 1) % 3;
    if (e->mJamoCount != 0) return;
    ClearComposition(e);
    ++e->mCaret;
    AfterLineFull(e, target, d);
}

// Delete with an open syllable: the last jamo goes, the syllable at the
// caret becomes the composition of the rest.
void DeleteJamo(stcNameEntryWork* e) {
    int32_t capacity = 0;
    char* target = TargetText(e, &capacity);
    // The count must be at least 1, as k - 1 indexes the parts; the caller handles 0 with
    // DeleteAtCaret. With k = 2 the medial is cleared and the initial alone is composed again.
    const int32_t k = e->mJamoCount;
    uint16_t* parts[3] = {&e->mInitial, &e->mMedial, &e->mFinal};
    *parts[k - 1] = 0;
    e->mJamoCount = k - 1;
    char composed[4] = {0, 0, 0, 0};
    gComposeHangul(e->mInitial, e->mMedial, e->mFinal, composed);
    std::string t = target;
    const int32_t at = Offset(t, e->mCaret);
    if (at < 0) return;
    const int32_t next = Offset(t, e->mCaret + 1);
    const size_t end = next < 0 ? t.size() : static_cast<size_t>(next);
    // Exactly one character, the open syllable, is exchanged. The caret stays, so the next jamo
    // continues at the same place.
    t = t.substr(0, static_cast<size_t>(at)) + composed + t.substr(end);
    StoreText(target, capacity, t);
}

}  // namespace

// ---------------------------------------------------------------- widths

int32_t gNameTextWidth(const char* text, float scale) {
    clsTextFont* font = gGetTextFont();
    if (font != nullptr) {
        // Both flags belong to the shared font and affect any measuring while set. They are put to
        // 0 afterwards rather than to their earlier values, so a caller that needs them set must
        // set them again after this call.
        font->mHalfWidthFlag() = 1;
        font->mAltAdvanceFlag() = 1;
    }
    const int32_t width = gGetTextWidth(text, scale);
    if (font != nullptr) {
        font->mHalfWidthFlag() = 0;
        font->mAltAdvanceFlag() = 0;
    }
    return width;
}

int32_t gWidthToCaret(const char* text, int32_t n, int32_t bothSwitches, float scale) {
    if (text == nullptr || n <= 0) return 0;
    clsTextFont* font = gGetTextFont();
    // A negative offset means that n lies past the end; the whole text is measured then and the
    // missing part is added below.
    const int32_t offset = gUtf8CharOffset(text, n);
    std::string prefix = offset < 0 ? std::string(text) : std::string(text, static_cast<size_t>(offset));
    int32_t width = 0;
    if (bothSwitches != 0) {
        width = gNameTextWidth(prefix.c_str(), scale);
    } else {
        if (font != nullptr) font->mHalfWidthFlag() = 1;
        width = gGetTextWidth(prefix.c_str(), scale);
        if (font != nullptr) font->mHalfWidthFlag() = 0;
    }
    const int32_t missing = n - CountChars(text);
    if (missing > 0) {
        // Characters the text lacks are counted as if present, so the caret can stand beyond the
        // end. Two characters with n = 5 leave three missing, which adds 72 px, or three space
        // widths in Korean.
        const int32_t each = IsKorean() ? gNameTextWidth(" ", scale) : kCellPixels;
        width += missing * each;
    }
    return width;
}

int32_t gNameEntryLimitPixels(const stcNameEntryWork* entry) {
    // 10 cells give 240 px and 32 cells give 768 px.
    if (entry->mKind == kNameEntryShortName || entry->mKind == kNameEntryBattleText) return entry->mLimit * kCellPixels;
    return entry->mLimit;
}

void gGetPageCell(char* out, int32_t page, int32_t k) {
    // The output is emptied first, so a bad index or an overlong cell yields an empty string. The
    // buffer needs 8 bytes: up to 7 for the character and one for the terminator.
    out[0] = '\0';
    if (page < 0 || page >= kNameEntryPageCount || k < 0 || k >= kNameEntryCells) return;
    const char* text = g_NameEntryPages[page];
    // Cells are found by character position, so a page string must hold one character for each
    // cell, blanks included, or the later cells would shift.
    const int32_t from = gUtf8CharOffset(text, k);
    const int32_t to = gUtf8CharOffset(text, k + 1);
    if (from < 0 || to < 0 || to - from > 7) return;
    std::memcpy(out, text + from, static_cast<size_t>(to - from));
    out[to - from] = '\0';
}

// ---------------------------------------------------------------- starters

void gStartCharaNameEntry(int32_t id, const char* text) { Start(kNameEntryCharaName, id, text); }
void gStartNameEntry(int32_t id, const char* text) { Start(kNameEntryItemName, id, text); }
void gStartCommitteeNameEntry(int32_t id, const char* text) { Start(kNameEntryCommitteeName, id, text); }
void gStartShortNameEntry() { Start(kNameEntryShortName, 0, nullptr); }
void gStartCharaLinesEntry(int32_t id, const char* block) {
    // The start must come first, because it wipes the whole state and with it any lines set
    // before.
    Start(kNameEntryCharaLines, id, nullptr);
    gSetNameEntryCharaLines(block);
}
void gStartEditorLinesEntry() { Start(kNameEntryEditorLines, 0, nullptr); }
void gStartFreeTextEntry() { Start(kNameEntryFreeText, 0, nullptr); }
void gStartRosterNameEntry() { Start(kNameEntryRosterName, 0, nullptr); }
void gStartThirdLinesEntry() { Start(kNameEntryThirdLines, 0, nullptr); }
void gStartPowerNameEntry(int32_t id, const char* text) { Start(kNameEntryPowerName, id, text); }
void gStartBattleTextEntry() { Start(kNameEntryBattleText, 0, nullptr); }

stcNameEntryWork* gGetNameEntryState() { return &g_NameEntry; }
// This points at the first line inside the shared state; the others follow at steps of
// kNameEntryLineSize. The next starter overwrites them.
char* gGetNameEntryCharaLines() { return g_NameEntry.mCharaLines[0]; }
char* gGetNameEntryEditorLines() { return g_NameEntry.mEditorLines[0]; }

void gSetNameEntryText(const char* text) { gCopyText(g_NameEntry.mText, sizeof g_NameEntry.mText, text, kMaxNameText); }
void gSetNameEntryEditorLines(const char* line0, const char* line1, const char* line2) {
    CopyLines(g_NameEntry.mEditorLines, line0, line1, line2);
}
void gSetNameEntryThirdLines(const char* line0, const char* line1, const char* line2) {
    CopyLines(g_NameEntry.mThirdLines, line0, line1, line2);
}
void gSetNameEntryCharaLines(const char* block) {
    if (block == nullptr) {
        CopyLines(g_NameEntry.mCharaLines, nullptr, nullptr, nullptr);
        return;
    }
    for (int32_t i = 0; i < kNameEntryLineCount; ++i) {
        // The block does not hold its lines back to back: each starts at its own offset from the
        // table, and gStoreEnteredTexts writes to the same offsets.
        gCopyText(g_NameEntry.mCharaLines[i], kNameEntryLineSize, block + kCharaLineBlockOffsets[i], kMaxMessageText,
                  kNameEntryLineSize);
    }
}
// The end is taken from mText, so this has to run after the text is set and says nothing about the
// line blocks.
void gSetNameEntryCaret(int32_t toEnd) { g_NameEntry.mCaret = toEnd != 0 ? CountChars(g_NameEntry.mText) : 0; }
void gSetNameEntryMode(int32_t mode) { g_NameEntry.mMode = static_cast<uint8_t>(mode); }
int32_t gGetNameEntryMode() { return g_NameEntry.mMode; }
void gNameEntryClearText() { std::memset(g_NameEntry.mText, 0, sizeof g_NameEntry.mText); }
const char* gNameEntryText() { return g_NameEntry.mText; }

int32_t gStoreEnteredTexts(char* block, uint8_t* hasLines) {
    bool any = false;
    for (int32_t i = 0; i < kNameEntryLineCount; ++i) {
        // The full line size is copied, terminator and unused bytes included, so the block needs
        // that much room at each offset. A null block skips the copying and only the test for text
        // remains.
        if (block != nullptr) std::memcpy(block + kCharaLineBlockOffsets[i], g_NameEntry.mCharaLines[i], kNameEntryLineSize);
        // A line counts as filled when its first byte is not zero, so one made of spaces counts as
        // well.
        any = any || g_NameEntry.mCharaLines[i][0] != '\0';
    }
    if (hasLines != nullptr) *hasLines = any ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------- editing rule

bool gNameEntryWriteChar(stcNameEntryWork* e, const char* chText) {
    const std::string ch = chText != nullptr ? chText : "";
    std::string t = e->mText;
    const int32_t n = e->mCaret;
    const int32_t limit = gNameEntryLimitPixels(e);
    const int32_t wch = Width(ch);
    // Work goes on in local copies of text, caret and cursor. The split depends on whether the old
    // text and the new character fit side by side; if so the character is written, otherwise
    // something has to give way.
    const bool full = Width(t) + wch > limit;
    int32_t caret = n;
    int32_t column = e->mColumn;
    int32_t row = e->mRow;
    auto toOk = [&] {
        column = 0;
        row = kNameEntryButtonRow;
    };
    if (!full) {
        if (Offset(t, n) < 0) {
            const std::string pad = gGetTextOrEmpty(kTextPadding);
            // Fills the gap when the caret stands beyond the text. The loop stops at the caret's
            // character count, when the text has reached the caret's position, near the limit, or
            // at the byte capacity; an empty padding text would never end it and is ruled out
            // first.
            while (!pad.empty() && CountChars(t.c_str()) < n && WidthTo(t, n) > Width(t) && Width(t) + 24 < limit &&
                   t.size() + pad.size() <= static_cast<size_t>(kNameEntryTextBytes)) {
                t += pad;
            }
            t += ch;
        } else {
            // Overwrites the character at the caret: "ABC" with caret 1 and "X" becomes "AXC".
            t = t.substr(0, static_cast<size_t>(Offset(t, n))) + ch + After(t, n);
        }
        if (WidthTo(t, n) >= limit) {
            toOk();
        } else {
            // At exactly the limit both lines apply. With 24 px characters and a limit of 240, the
            // tenth ends at 240: the caret moves to 10 and the cursor jumps to OK.
            const int32_t next = WidthTo(t, n + 1);
            if (next <= limit) caret = n + 1;
            if (next >= limit) toOk();
        }
    } else {
        // The caret is too far right for the character to fit behind it, so p steps back to the
        // last place where it does. With ten 24 px characters, a limit of 240 and caret 10, p
        // becomes 9: nine characters stay, the new one is the tenth, and the caret is 10.
        if (WidthTo(t, n) > limit - wch) {
            int32_t p = n;
            while (p >= 0 && WidthTo(t, p) > limit - wch) --p;
            // Position 0 has width 0, so p falls below 0 only for a character wider than the whole
            // limit; it then becomes the entire text.
            if (p < 0) {
                t = ch;
            } else {
                const int32_t cut = Offset(t, p);
                t = (cut < 0 ? t : t.substr(0, static_cast<size_t>(cut))) + ch;
                caret = p + 1;
            }
        } else {
            const int32_t at = Offset(t, n);
            const std::string kept = at < 0 ? t : t.substr(0, static_cast<size_t>(at));
            std::string rest = at < 0 ? std::string() : t.substr(static_cast<size_t>(at));
            // Drop the fewest leading characters of the rest whose width
            // reaches the new character's.
            int32_t j = 0;
            // With a new character 24 px wide, one following character of 24 px is dropped, or two
            // of 12 px, so the text does not grow wider than before.
            const int32_t restCount = CountChars(rest.c_str());
            while (j < restCount && WidthTo(rest, j) < wch) ++j;
            const int32_t drop = Offset(rest, j);
            rest = drop < 0 ? std::string() : rest.substr(static_cast<size_t>(drop));
            t = kept + ch + rest;
        }
        // With less than one 24 px cell left at the caret, typing is taken as finished and the
        // cursor goes to OK; otherwise the caret steps on.
        if (WidthTo(t, caret) > limit - kCellPixels) {
            toOk();
        } else {
            ++caret;
        }
    }
    // Caret and cursor are written only after the text was accepted, so a refusal leaves all three
    // as they were.
    if (!StoreText(e->mText, kNameEntryTextBytes, t)) return false;
    e->mCaret = caret;
    e->mColumn = column;
    e->mRow = row;
    return true;
}

// ---------------------------------------------------------------- default text

void gNameEntrySetDefault(stcNameEntryWork* e) {
    const uint8_t kind = e->mKind;
    if (kind == kNameEntryFreeText) return;
    if (kind >= kNameEntryBattleText) {
        gPlaySe(kSeRefused);
        return;
    }
    if (IsLineKind(kind)) {
        gPlaySe(kSeDecide);
        // Only the lines are cleared here; line, caret and page stay. The Korean layout handles
        // the line kinds itself and resets those fields as well.
        std::memset(LineBlock(e), 0, kNameEntryLineCount * kNameEntryLineSize);
        return;
    }
    // The text the kind offers; null when there is none to offer (no table
    // row, no roster character, no name list): the text is kept.
    std::string text;
    bool found = false;
    // Table keys have 16 bits, so only the low half of the id is compared. The checks for id 0 use
    // the full value.
    const auto id = static_cast<uint16_t>(e->mId);
    switch (kind) {
        case kNameEntryItemName: {
            const uint8_t* row = gFindItemRow(id);
            if (row != nullptr && e->mId != 0) {
                char name[kNameEntryTextSize];
                // The name starts at byte 32 of a 244-byte row, so the copy is told that 212 bytes
                // remain.
                gCopyText(name, sizeof name, reinterpret_cast<const char*>(row + 32), kMaxNameText, 244 - 32);
                text = name;
                found = true;
            }
            break;
        }
        case kNameEntryCommitteeName:
        case kNameEntryPowerName: {
            const bool committee = kind == kNameEntryCommitteeName;
            const uint32_t count = committee ? g_CommitteeDat.mCount : g_WorldPowerData.mCount;
            // Id 0 means that there is no entry to look up: the loop does not start and the
            // request is refused.
            for (uint32_t i = 0; e->mId != 0 && i < count; ++i) {
                const uint8_t* row = committee ? g_CommitteeDat.mRows[i].mBytes : g_WorldPowerData.mRows[i].mBytes;
                // Keys are stored low byte first: 0x34 followed by 0x12 reads as 0x1234. Committee
                // rows hold theirs at byte 4 and power rows at byte 0, each directly before the
                // name.
                const uint16_t key = committee ? static_cast<uint16_t>(row[4] | (row[5] << 8))
                                               : static_cast<uint16_t>(row[0] | (row[1] << 8));
                if (key != id) continue;
                char name[kNameEntryTextSize];
                const size_t at = committee ? 6 : 2;
                const size_t size = committee ? 616 : 150;
                gCopyText(name, sizeof name, reinterpret_cast<const char*>(row + at), kMaxNameText, size - at);
                text = name;
                found = true;
                break;
            }
            break;
        }
        case kNameEntryShortName:
        case kNameEntryRosterName: {
            const int32_t count = g_GameWork.rosterCount;
            // An empty roster leaves found false, and gRand is not asked for a number out of none.
            if (count <= 0) break;
            const stcCharaRecord* chara = g_GameWork.mGetCharacter(gRand(count));
            char name[13];
            gCopyText(name, sizeof name, chara->name, 12, sizeof chara->name);
            char formatted[256];
            // The format comes from the game texts: only the restricted
            // formatter fills it.
            gFormatMessageV(formatted, sizeof formatted, gGetTextOrEmpty(kind == kNameEntryShortName ? 60116 : 60107),
                            static_cast<const char*>(name));
            char cut[kNameEntryTextSize];
            gCopyText(cut, sizeof cut, formatted, kMaxNameText);
            text = cut;
            found = true;
            break;
        }
        case kNameEntryCharaName: {
            // A random name of the class's name list (name.dat), the text
            // cleared first; a class without a row or a list, or a list
            // without names, keeps the text.
            const uint8_t* row = e->mId != 0 ? gFindClassRow(id) : nullptr;
            const int32_t list = row != nullptr ? gPickNameList(row[kClassRowKindCode]) : -1;
            if (list < 0) break;
            char name[kNameEntryTextSize];
            gGenerateCharaName(list, name, sizeof name);
            if (name[0] == 0) break;
            char cut[kNameEntryTextSize];
            gCopyText(cut, sizeof cut, name, kMaxNameText);
            text = cut;
            found = true;
            break;
        }
        default: break;
    }
    // The flag is separate from the text, because an entry that was found with an empty name still
    // replaces what the player typed.
    if (!found) {
        gPlaySe(kSeRefused);
        return;
    }
    gPlaySe(kSeDecide);
    std::memset(e->mText, 0, sizeof e->mText);
    // The copy is cut at the byte capacity, and the zeros written just before provide the
    // terminator.
    std::memcpy(e->mText, text.data(), std::min(text.size(), static_cast<size_t>(kNameEntryTextBytes)));
    e->mPage = 0;
    // The cursor waits on OK so that the next decide accepts the offered name, while caret 0 lets
    // typing overwrite it from the start. Any kanji mode ends together with the return to page 0.
    CursorToOk(e);
    e->mCaret = 0;
    e->mKanjiReading = -1;
}

// ---------------------------------------------------------------- frames

int32_t gNameEntryScreen(stcNameEntryWork* e) {
    // Input and mouse come first, so the steps below see this frame's cursor. Drawing sits in the
    // middle: page switches and deletions show at once, while the effects of cancel, default and
    // decide appear in the next frame.
    Input(e);
    stcNameEntryRequests requests;
    Mouse(e, &requests, false);
    if (PageSwitchRequested(requests)) {
        StepPage(e, 1);
        gPlaySe(kSePage);
    }
    if (DeleteRequested(requests)) {
        gPlaySe(kSeCancel);
        int32_t capacity = 0;
        DeleteAtCaret(TargetText(e, &capacity), &e->mCaret);
    }
    DrawEntry(e);
    if (CancelRequested(requests)) {
        gPlaySe(kSeCancel);
        if (!InKanjiMode(e)) return kNameEntryCancelled;
        // The cursor returns to the reading of the page now shown, which may differ from the one
        // picked since paging is possible in between. Page 21 gives 17, which is row 1, column 2.
        const int32_t left = e->mPage - kFirstKanjiPage;
        e->mPage = kReadingPage;
        e->mKanjiReading = -1;
        e->mRow = std::max(left, 0) / kColumns;
        e->mColumn = std::max(left, 0) % kColumns;
    }
    if (DefaultRequested(requests)) gNameEntrySetDefault(e);
    if (!DecideRequested(requests)) return kNameEntryOpen;
    if (e->mRow == kNameEntryButtonRow) {
        gPlaySe(kSeDecide);
        return kNameEntryDecided;
    }
    const int32_t language = TextLanguage();
    // In English and French, page 3 holds ordinary characters and falls through to the writing
    // below; in other languages a pick there opens a kanji page.
    if (e->mPage == kReadingPage && language != kLangEnglish && language != kLangFrench) {
        const int32_t reading = e->mRow * kColumns + e->mColumn;
        char cell[8];
        gGetPageCell(cell, kReadingPage, reading);
        // A reading is accepted only if its page exists: cell 17 opens page 21, cell 54 opens page
        // 58, and cells from 55 on are refused like blank ones.
        if (reading + kFirstKanjiPage <= kLastKanjiPage && cell[0] != '\0') {
            gPlaySe(kSeDecide);
            e->mKanjiReading = reading;
            e->mPage = reading + kFirstKanjiPage;
            e->mColumn = 0;
            e->mRow = 0;
        } else {
            gPlaySe(kSeRefused);
        }
        return kNameEntryOpen;
    }
    char cell[8];
    gGetPageCell(cell, e->mPage, e->mRow * kColumns + e->mColumn);
    if (IsLineKind(e->mKind)) {
        if (WriteLineChar(e, cell)) gPlaySe(kSeDecide);
        return kNameEntryOpen;
    }
    // A pick that would pass the field's bytes sounds the refusal instead.
    if (gNameEntryWriteChar(e, cell)) gPlaySe(kSeDecide);
    return kNameEntryOpen;
}

int32_t gNameEntryScreenKorean(stcNameEntryWork* e) {
    Input(e);
    stcNameEntryRequests requests;
    Mouse(e, &requests, true);
    if (PageSwitchRequested(requests)) {
        StepPage(e, 1);
        gPlaySe(kSePage);
    }
    if (DeleteRequested(requests)) {
        gPlaySe(kSeCancel);
        // With a syllable open, delete takes back one jamo; otherwise it removes a whole character
        // before the caret.
        if (e->mJamoCount == 0) {
            int32_t capacity = 0;
            DeleteAtCaret(TargetText(e, &capacity), &e->mCaret);
        } else {
            DeleteJamo(e);
        }
    }
    DrawEntry(e);
    if (CancelRequested(requests)) {
        gPlaySe(kSeCancel);
        gDisableInputThisFrame();
        return kNameEntryCancelled;
    }
    if (DefaultRequested(requests)) {
        // Line kinds start over completely here: the clearing also resets line, caret, cursor and
        // page, so typing resumes at the first cell of the first line.
        if (IsLineKind(e->mKind)) {
            gPlaySe(kSeLinesCleared);
            std::memset(LineBlock(e), 0, kNameEntryLineCount * kNameEntryLineSize);
            e->mColumn = e->mRow = 0;
            e->mCaret = 0;
            e->mLine = 0;
            e->mPage = 0;
            e->mKanjiReading = -1;
        } else {
            gNameEntrySetDefault(e);
        }
    }
    if (!DecideRequested(requests)) return kNameEntryOpen;
    if (e->mRow == kNameEntryButtonRow) {
        gPlaySe(kSeDecide);
        return kNameEntryDecided;
    }
    // PickJamo does its own checks and ignores an unsuitable cell, so the screen simply stays
    // open.
    PickJamo(e);
    return kNameEntryOpen;
}

int32_t gRunNameEntry() {
    // The choice is made anew in each frame. In Korean only page 0 composes syllables; its other
    // pages use the standard layout on the same state, so text and caret carry over when the page
    // changes.
    if (IsKorean() && g_NameEntry.mPage == 0) return gNameEntryScreenKorean(&g_NameEntry);
    return gNameEntryScreen(&g_NameEntry);
}

// ---------------------------------------------------------------- title entry

void gPrepareTitleEntry(const stcCharaRecord* record) {
    // Order matters: the start clears the state, then the title is filled in, and the caret is
    // placed behind it last. Without a record the entry begins empty.
    gStartRosterNameEntry();
    if (record != nullptr) gSetNameEntryText(record->title);
    gSetNameEntryCaret(1);
}

int32_t gRunTitleEntry(stcCharaRecord* record) {
    // gPrepareTitleEntry must have run before the first call, after which this is called once per
    // frame. The record is written only on a decide, so cancelling keeps the old title; a null
    // record still gets its result reported.
    const int32_t result = gRunNameEntry();
    if (result == kNameEntryOpen) return 0;
    if (result == kNameEntryDecided && record != nullptr)
        gCopyText(record->title, sizeof record->title, g_NameEntry.mText, kMaxNameText);
    return result;
}
