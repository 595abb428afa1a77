// The cheat shop (task 54): the menu, page 1 (the rates and the enemy
// strength) and page 2 (the option and the pirate crew), each with its
// explanation from CheatShopInformation.dat.

#include "game/rt560e/task/facility/cheat_shop.h"

#include <cstring>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_list.h"
#include "game/rt560e/task/entry/field_entry.h"

namespace cheat_shop_screen {

// Page1Input's hit tests and Page1Draw's layout share these positions, so moving a bar, a row or
// the pips here moves its click area with it.
constexpr int32_t kCheatRowY[3] = {155, 189, 223};
constexpr int32_t kCheatBarX = 300, kCheatBarWidth = 180;
constexpr int32_t kCheatStrengthY = 291;
constexpr int32_t kCheatPipX = 300;
constexpr int32_t kCheatPanelY = 409;
constexpr size_t kCheatTitle = 2, kCheatTitleSize = 44, kCheatLines = 46, kCheatLineSize = 68;
constexpr int32_t kCheatDimmed[4] = {64, 64, 64, 128};

// The stored word is unsigned; the cast makes it signed, so 0xFFFF reads as -1 and the sums and
// comparisons on rates can go below zero.
int32_t Word(int32_t i) { return static_cast<int16_t>(gGetGameWorkWord(i)); }
void SetWord(int32_t i, int32_t v) { gSetGameWorkWord(i, static_cast<uint16_t>(v)); }
bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }
uint32_t Language() { return gGetLanguageInfo()->mTextLanguage; }
bool Talking() { return script.mIsTalkActive(); }

// The lower bound is tested first, so a value below lo yields lo even if hi is smaller still.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Ties page 1's cursor rows to their game-work words: rows 0 to 2 edit words 2 to 4, row 3 edits
// word 5. The rates take their limits from words 1 and 6 as they stand on entry; afterwards
// gCheatShopClampRates refreshes only mHighest. The strength's range is fixed at 0 to 20.
void SetUpValues(stcCheatShop& s) {
    for (int32_t r = 0; r < 3; ++r) {
        s.mValues[r] = {2 + r, 0, static_cast<int16_t>(Word(6)), static_cast<int16_t>(Word(1)),
                        static_cast<int16_t>(Word(6))};
    }
    s.mValues[3] = {5, 0, 20, 0, 20};
}

// Text `id` as drawn; its width.
int32_t Width(uint32_t id) { return gGetTextWidth(gFacilityText(id), 1.0f); }

// The explanation of a CheatShopInformation.dat row: its title and ten
// lines at 0.9.
void DrawExplanation(int32_t rowIndex) {
    // The frame is drawn before the row is checked, so a missing table or row leaves an empty
    // window rather than none.
    gDrawWindowFrame(520, 77, 30, 392, 316, 7);
    const clsDataBase<stcCheatShopInformationDat>& t = g_CheatShopInformationDat;
    if (t.mRows == nullptr || rowIndex < 0 || rowIndex >= t.mCount) return;
    const uint8_t* row = t.mRows[rowIndex].mBytes;
    // Sized for the longest field, a line of 68 bytes; the 44-byte title fits as well.
    char text[kCheatLineSize];
    // Copies one fixed-size text field up to its zero byte, or at most size - 1 bytes when it has
    // none, which leaves room for the terminator. Every call fills the same buffer, so a result
    // holds only until the next copy.
    auto copy = [&](size_t at, size_t size) {
        size_t n = 0;
        while (n + 1 < size && row[at + n] != 0) ++n;
        std::memcpy(text, row + at, n);
        text[n] = 0;
        return text;
    };
    gDrawText(530, 83, 20, g_UiColorBase, copy(kCheatTitle, kCheatTitleSize), 7, 0);
    for (int32_t j = 0; j < 10; ++j) {
        gDrawTextScaled(530, 111 + 26 * j, 20, g_UiColorBase, copy(kCheatLines + kCheatLineSize * size_t(j), kCheatLineSize),
                        0.9f, 0.9f, 7, 0);
    }
}

void DrawPageCounter(int32_t page) {
    char text[64];
    gFormatMessageV(text, sizeof text, gFacilityText(500004), page, 2);
    gDrawText(530, 365, 20, g_UiColorBase, text, 7, 0);
}

// The bottom-right panel's hint rectangles of a page.
struct stcCheatHints {
    // The same rectangles place the hint texts and test the clicks. They depend on the language's
    // window width and on measured text widths, so they are worked out anew for each input and
    // draw step.
    int32_t x, width;
    int32_t pageX0, pageX1, pageY;
    int32_t resetX0, resetX1, leaveX0, leaveX1, line2Y;
    int32_t actX0, actX1;  // page 2: the text-80102 hint
};

// The panel's right edge stays at 912 and its width follows the text language: language 2 gives
// width 500, so x is 412 and the page hint starts at 422. On this page the page, reset and leave
// hints share the second line; the first line holds text 80101, which takes no click.
stcCheatHints Page1Hints() {
    const uint32_t l = Language();
    const int32_t width = l == 2 ? 500 : (l == 3 ? 572 : (l == 5 ? 644 : 596));
    stcCheatHints h = {};
    h.x = 912 - width;
    h.width = width;
    h.pageY = kCheatPanelY + 34;
    h.line2Y = kCheatPanelY + 34;
    h.pageX0 = h.x + 10;
    h.pageX1 = h.pageX0 + Width(80955);
    // Text 80103 is one string holding two hints. Its last part, as wide as text 10002, counts as
    // the leave hint and the rest before it as reset, so both texts must keep matching each other
    // in every language.
    const int32_t w103 = Width(80103);
    h.resetX0 = h.pageX1;
    h.resetX1 = h.pageX1 + w103 - Width(10002);
    h.leaveX0 = h.resetX1;
    h.leaveX1 = h.pageX1 + w103;
    return h;
}

// Here the page and action hints take the first line and text 80103 the second, split into reset
// and leave as on page 1. The clicks for the first two are therefore tested at pageY, the others
// at line2Y.
stcCheatHints Page2Hints() {
    const uint32_t l = Language();
    const int32_t width = l == 0 || l == 2 ? 452 : (l == 3 ? 380 : 332);
    stcCheatHints h = {};
    h.x = 912 - width;
    h.width = width;
    h.pageY = kCheatPanelY + 6;
    h.pageX0 = h.x + 10;
    h.pageX1 = h.pageX0 + Width(80955);
    h.actX0 = h.pageX1;
    h.actX1 = h.pageX1 + Width(80102);
    h.line2Y = kCheatPanelY + 34;
    const int32_t w103 = Width(80103);
    h.resetX0 = h.x + 10;
    h.resetX1 = h.resetX0 + w103 - Width(10002);
    h.leaveX0 = h.resetX1;
    h.leaveX1 = h.resetX0 + w103;
    return h;
}

// A hint is one text line of 28 pixels high; only the frame of the left press counts, not a held
// button.
bool Click(int32_t x0, int32_t x1, int32_t y) {
    return gFacilityMouse(kFacilityLeftPress) && gFacilityPointerIn(x0, y, x1, y + 28);
}

// The one place in this screen that carries the strength over to strengthLevel, so edits to word 5
// reach it on leaving a page, not while turning pages. Flag 3221 adds 100: strength 7 is stored as
// 7 without the flag and 107 with it.
void LeavePage(stcCheatShop& s) {
    gDisableInputThisFrame();
    gPlaySe(3);
    g_GameWork.strengthLevel = static_cast<uint8_t>(Word(5) + (Flag(3221) ? 100 : 0));
    s.mState = 0;
}

// Writes the moved row and top back to the caller's fields and reports only whether the row
// changed; the caller plays the sound.
bool RowCursor(int32_t& row, int32_t& top, int32_t rows) {
    stcListCursor moved = {};
    gUpdateListCursor(&moved, row, top, rows, rows, 1);
    const bool changed = moved.mRow != row;
    row = moved.mRow;
    top = moved.mTop;
    return changed;
}

// ---------------------------------------------------------------- menu

void MenuStep(stcCheatShop& s) {
    DrawFacilityCaption(21, 35, 20);
    // While a talk runs only the caption is drawn, and neither the cursor nor a decision is taken,
    // so the talk cannot be started twice.
    if (Talking()) return;
    const uint32_t l = Language();
    const int32_t width = l == 2 ? 260 : (l == 3 ? 176 : 140);
    const int32_t x = 912 - width;
    // A popup blocks the input only; the menu below is still drawn behind it.
    if (!gFacilityPopupShown()) {
        if (RowCursor(s.mMenuCursor, s.mMenuTop, 2)) gPlaySe(2);
        bool click = false;
        for (int32_t i = 0; i < 2; ++i) {
            if (!gFacilityPointerIn(x, 415 + 28 * i, x + width, 443 + 28 * i)) continue;
            if (i != s.mMenuCursor) gPlaySe(2);
            s.mMenuCursor = i;
            // Set only for the row under the pointer, so a click elsewhere decides nothing, while
            // the decide button works wherever the pointer is.
            click = gFacilityMouse(kFacilityLeftPress);
        }
        if (gFacilityDecided() || click) {
            gDisableInputThisFrame();
            gPlaySe(1);
            if (s.mMenuCursor == 0) {
                // The menu is still drawn this frame; page 1 takes over on the next call.
                s.mState = 1;
            } else {
                script.mStartTalk(Flag(3221) ? 2002633 : 2002631, 0, 0, nullptr);
            }
        } else if (gFacilityCancelled()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // Clears the skip, so the next entry to the walkable field runs its full set-up.
            gSetFieldKeepSetup(0);
            gStartScript(10, nullptr);
            // Replaces the input mode 2 that gCheatShopTask set on the first frame.
            gSetDirectionInputMode(1);
        }
    }
    gDrawWindowFrame(x - 10, 409, 30, width + 10, 68, 7);
    gDrawText(x + 14, 415, 20, g_UiColorBase, gFacilityText(80090), 7, 0);
    gDrawText(x + 14, 443, 20, g_UiColorBase, gFacilityText(80091), 7, 0);
    gDrawCursorArrow(x - 4, 415 + 28 * s.mMenuCursor, 10, 1);
    gFacilityHelp(gFacilityText(s.mMenuCursor == 0 ? 80092 : 80093));
}

// ---------------------------------------------------------------- page 1

void Page1Input(stcCheatShop& s) {
    const stcCheatHints h = Page1Hints();
    // 1. The row cursor, the pointer over a row, a click in a bar or a pip.
    if (RowCursor(s.mRow, s.mRowTop, 4)) gPlaySe(2);
    int32_t px, py;
    gFacilityPointer(&px, &py);
    for (int32_t r = 0; r < 3; ++r) {
        if (!gFacilityPointerIn(48, kCheatRowY[r], 500, kCheatRowY[r] + 34)) continue;
        if (r != s.mRow) gPlaySe(2);
        s.mRow = r;
        // The bar's 180 pixels map onto 0 to 1000 before the row's limits apply: a click at x 390
        // gives 90 * 1000 / 180 = 500. The upper limit is the one left by the latest
        // gCheatShopClampRates.
        if (gFacilityMouse(kFacilityLeftPress) && px >= kCheatBarX && px < kCheatBarX + kCheatBarWidth) {
            stcCheatShopValue& v = s.mValues[r];
            SetWord(v.mWord, Clamp((px - kCheatBarX) * 1000 / kCheatBarWidth, v.mLowest, v.mHighest));
        }
    }
    if (gFacilityMouse(kFacilityLeftPress)) {
        // Two rows of ten pips; pip k sets strength k + 1. Pip 13 lies at x 348, y 307 and gives
        // 14.
        for (int32_t k = 0; k < 20; ++k) {
            const int32_t x = kCheatPipX + 16 * (k % 10), y = kCheatStrengthY + 16 * (k / 10);
            if (gFacilityPointerIn(x, y, x + 16, y + 16)) {
                SetWord(5, Clamp(k + 1, 0, 20));
                s.mRow = 3;
            }
        }
        // A pip sets at least 1, so this 20-pixel strip to the left of the pips is the pointer's
        // way to strength 0.
        if (gFacilityPointerIn(kCheatPipX - 20, kCheatStrengthY, kCheatPipX, kCheatStrengthY + 32)) {
            SetWord(5, 0);
            s.mRow = 3;
        }
    }
    // 2. The rates held to the points left.
    gCheatShopClampRates();
    // 3. The current row's value.
    const bool lower = gFacilityPressedOrHeld(0), raise = gFacilityPressedOrHeld(2);
    if (lower || raise) {
        stcCheatShopValue& v = s.mValues[s.mRow & 3];
        // Holding button 9 steps by 100, button 6 by 10; with both held, 9 wins. If both
        // directions are down, raising wins.
        const int32_t step = gIsButtonHeldRaw(9, 0) ? 100 : (gIsButtonHeldRaw(6, 0) ? 10 : 1);
        const int32_t before = Word(v.mWord);
        const int32_t after = Clamp(before + (raise ? step : -step), v.mLowest, v.mHighest);
        // At a limit the clamped value does not change, so holding the direction there neither
        // writes nor repeats the sound.
        if (after != before) {
            SetWord(v.mWord, after);
            gPlaySe(2);
        }
    }
    // 4. The page turn.
    if (gFacilityPressed(10) || gFacilityPressed(13) || Click(h.pageX0, h.pageX1, h.line2Y)) {
        gDisableInputThisFrame();
        gPlaySe(9);
        s.mState = 4;
        // Returning here keeps one press from also leaving or resetting, and the changed state
        // makes gCheatShopTask skip this page's drawing for the frame.
        return;
    }
    // 5. Leaving.
    if (gFacilityCancelled() || Click(h.leaveX0, h.leaveX1, h.line2Y)) {
        LeavePage(s);
        return;
    }
    // 6. Reset.
    if (gFacilityPressed(5) || Click(h.resetX0, h.resetX1, h.line2Y)) {
        gPlaySe(1);
        // On any rate row all three rates go back to 100 together, then are clamped again, since
        // 100 may lie outside the limits of words 1 and 6. On the strength row only the strength
        // is reset.
        if (s.mRow < 3) {
            for (int32_t w = 2; w <= 4; ++w) SetWord(w, 100);
            gCheatShopClampRates();
        } else {
            SetWord(5, 0);
        }
    }
}

void Page1Draw(const stcCheatShop& s) {
    DrawFacilityCaption(21, 35, 20);
    gDrawWindowFrame(48, 77, 30, 460, 180, 7);
    gDrawText(58, 83, 20, g_UiColorBase, gFacilityText(80094), 7, 0);
    char text[96];
    gFormatMessageV(text, sizeof text, gFacilityText(80095), gCheatShopPointsLeft());
    gDrawText(498 - gGetTextWidth(text, 1.0f), 111, 20, g_UiColorBase, text, 7, 0);
    static constexpr uint32_t kLabels[3] = {80096, 80097, 80098};
    for (int32_t r = 0; r < 3; ++r) {
        const stcCheatShopValue& v = s.mValues[r];
        const int32_t y = kCheatRowY[r];
        gDrawText(82, y, 20, g_UiColorBase, gFacilityText(kLabels[r]), 7, 0);
        // Right-aligns the number by shifting it 24 pixels for each digit it has fewer than the
        // upper limit: with a limit of 1000, the value 50 starts at 190 + 2 * 24 = 238.
        gDrawBigNumber(190 + 24 * (gCountDigits(v.mUpper) - gCountDigits(Word(v.mWord))), y, 20, g_UiColorBase,
                       Word(v.mWord), 7);
        gDrawIcon(270, y + 4, 20, 38, g_UiColorBase, 100, 7);
        gDrawBevelRect(kCheatBarX, y + 8, 20, kCheatBarWidth, 14, 7);
        // The percentage is a whole number, so the fill grows in steps: 50 percent gives 90
        // pixels, 33 percent gives 59. It is drawn at depth 19, in front of the bar at 20.
        const int32_t fill = gCheatShopBarPercent(Word(v.mWord), v.mLower, v.mUpper) * kCheatBarWidth / 100;
        if (fill > 0) gDrawRect(kCheatBarX, y + 8, 19, fill, 14, g_UiColorBlue, 7);
    }
    gDrawWindowFrame(48, 265, 30, 460, 80, 7);
    gDrawText(58, 271, 20, g_UiColorBase, gFacilityText(80099), 7, 0);
    gDrawText(82, kCheatStrengthY + 8, 20, g_UiColorBase, gFacilityText(80100), 7, 0);
    gDrawIcon(200, kCheatStrengthY + 4, 20, 43, g_UiColorBase, 100, 7);
    gDrawNumber(250, kCheatStrengthY + 8, 20, g_UiColorBase, Word(5), 7);
    for (int32_t i = 0; i < 20; ++i) {
        gDrawIcon(kCheatPipX + 16 * (i % 10), kCheatStrengthY + 16 * (i / 10), 20, 106,
                  i < Word(5) ? g_UiColorBase : kCheatDimmed, 100, 7);
    }
    const int32_t arrowY = s.mRow < 3 ? kCheatRowY[s.mRow] : kCheatStrengthY;
    gDrawCursorArrow(58, arrowY, 10, 1);
    const stcCheatHints h = Page1Hints();
    gDrawWindowFrame(h.x, kCheatPanelY, 30, h.width, 68, 7);
    gDrawText(h.x + 10, kCheatPanelY + 6, 20, g_UiColorBase, gFacilityText(80101), 7, 0);
    gDrawText(h.pageX0, h.line2Y, 20, g_UiColorBase, gFacilityText(80955), 7, 0);
    gDrawText(h.pageX1, h.line2Y, 20, g_UiColorBase, gFacilityText(80103), 7, 0);
    // Page 1 uses explanation rows 0 to 3, one per cursor row; page 2 uses rows 8 and 9.
    DrawExplanation(s.mRow & 3);
    DrawPageCounter(1);
    if (s.mRow == 3) gDrawText(530, 337, 20, g_UiColorBase, gFacilityText(gCheatShopStrengthText(Word(5))), 7, 0);
    static constexpr uint32_t kHelp[4] = {80114, 80115, 80116, 80117};
    gFacilityHelp(gFacilityText(kHelp[s.mRow & 3]));
}

// ---------------------------------------------------------------- page 2

void Page2Act(int32_t row, bool up) {
    gDisableInputThisFrame();
    if (row == 0) {
        if (Flag(10002)) {
            // Any value other than 1 counts as off, so the toggle turns it into 1.
            SetWord(11, Word(11) == 1 ? 0 : 1);
            gPlaySe(2);
        } else {
            gPlaySe(4);
        }
        return;
    }
    if (!Flag(10004)) {
        gPlaySe(4);
        return;
    }
    // The crew number runs through 19 values, 0 for none and 1 to 18, and wraps both ways: 18
    // steps up to 0, and 0 steps down to 18.
    const int32_t w = gGetGameWorkWord(12);
    if (up) {
        SetWord(12, (w + 1) % 19);
    } else {
        SetWord(12, w - 1 < 0 ? 18 : w - 1);
    }
    gPlaySe(2);
}

void Page2Input(stcCheatShop& s) {
    const stcCheatHints h = Page2Hints();
    if (RowCursor(s.mRow2, s.mRow2Top, 2)) gPlaySe(2);
    bool rowClick = false;
    for (int32_t r = 0; r < 2; ++r) {
        if (!gFacilityPointerIn(48, 111 + 34 * r, 500, 145 + 34 * r)) continue;
        if (r != s.mRow2) gPlaySe(2);
        s.mRow2 = r;
        // A click on a row acts like the right direction, so the pointer steps the crew forward
        // only; going back takes direction 0.
        rowClick = gFacilityMouse(kFacilityLeftPress);
    }
    if (gFacilityPressed(10) || gFacilityPressed(13) || Click(h.pageX0, h.pageX1, h.pageY)) {
        gDisableInputThisFrame();
        gPlaySe(9);
        s.mState = 1;
        return;
    }
    if (gFacilityPressed(2) || rowClick || Click(h.actX0, h.actX1, h.pageY)) {
        Page2Act(s.mRow2, true);
        return;
    }
    if (gFacilityPressed(0)) {
        // The toggle gives the same result either way; for the crew row this passes false and
        // steps down.
        Page2Act(s.mRow2, s.mRow2 == 0);
        return;
    }
    if (gFacilityCancelled() || Click(h.leaveX0, h.leaveX1, h.line2Y)) {
        LeavePage(s);
        return;
    }
    if (gFacilityPressed(5) || Click(h.resetX0, h.resetX1, h.line2Y)) {
        gDisableInputThisFrame();
        // Each value is reset only if its own flag is set. Sound 1 needs both flags; with one
        // locked, sound 4 plays although the other value was reset.
        if (Flag(10002)) SetWord(11, 0);
        if (Flag(10004)) SetWord(12, 0);
        gPlaySe(Flag(10002) && Flag(10004) ? 1 : 4);
    }
}

void Page2Draw(const stcCheatShop& s) {
    DrawFacilityCaption(21, 35, 20);
    gDrawWindowFrame(48, 77, 30, 460, 112, 7);
    gDrawText(58, 83, 20, g_UiColorBase, gFacilityText(500067), 7, 0);
    const bool option = Flag(10002), crew = Flag(10004);
    gDrawText(82, 117, 20, g_UiColorBase, gFacilityText(option ? 500068 : 10007), 7, 0);
    if (crew) {
        gDrawTextScaled(82, 151, 20, g_UiColorBase, gFacilityText(500069), 0.9f, 0.9f, 7, 0);
    } else {
        gDrawText(82, 151, 20, g_UiColorBase, gFacilityText(10007), 7, 0);
    }
    if (option) {
        const bool on = Word(11) == 1;
        gDrawText(300, 117, 20, on ? g_UiColorBase : kCheatDimmed, gFacilityText(80966), 7, 0);
        gDrawText(300 + Width(80966) + 16, 117, 20, on ? kCheatDimmed : g_UiColorBase, gFacilityText(80967), 7, 0);
    } else {
        gDrawText(300, 117, 20, g_UiColorBase, gFacilityText(10006), 7, 0);
    }
    if (!crew) {
        gDrawText(300, 151, 20, g_UiColorBase, gFacilityText(10006), 7, 0);
    } else {
        const int32_t w = gGetGameWorkWord(12);
        // Only 1 to 18 are looked up; 0, a number above 18 or one without a row shows text 80967,
        // the text that also marks the option's off side.
        const uint8_t* row = w == 0 || w > 18 ? nullptr : gFindPirateDatRow(w);
        if (row == nullptr) {
            gDrawText(300, 151, 20, g_UiColorBase, gFacilityText(80967), 7, 0);
        } else {
            char name[64];
            size_t n = 0;
            while (n + 1 < sizeof name && row[kPirateRowName + n] != 0) ++n;
            std::memcpy(name, row + kPirateRowName, n);
            name[n] = 0;
            gDrawTextScaled(300, 151, 20, g_UiColorBase, name, 0.8f, 0.8f, 7, 0);
        }
    }
    gDrawCursorArrow(58, 117 + 34 * s.mRow2, 10, 1);
    const stcCheatHints h = Page2Hints();
    gDrawWindowFrame(h.x, kCheatPanelY, 30, h.width, 68, 7);
    gDrawText(h.pageX0, h.pageY, 20, g_UiColorBase, gFacilityText(80955), 7, 0);
    gDrawText(h.actX0, h.pageY, 20, g_UiColorBase, gFacilityText(80102), 7, 0);
    gDrawText(h.resetX0, h.line2Y, 20, g_UiColorBase, gFacilityText(80103), 7, 0);
    DrawPageCounter(2);
    // A locked row shows texts 10006 and 500070 in the explanation window instead of its table
    // row, so its content stays hidden until the flag is set.
    const bool unlocked = s.mRow2 == 0 ? option : crew;
    if (unlocked) {
        DrawExplanation(8 + s.mRow2);
        gFacilityHelp(gFacilityText(s.mRow2 == 0 ? 500074 : 500075));
    } else {
        gDrawWindowFrame(520, 77, 30, 392, 316, 7);
        gDrawText(530, 83, 20, g_UiColorBase, gFacilityText(10006), 7, 0);
        gDrawTextScaled(530, 111, 20, g_UiColorBase, gFacilityText(500070), 0.9f, 0.9f, 7, 0);
        gFacilityHelp(gFacilityText(10009));
    }
}

}  // namespace cheat_shop_screen

// One object for the whole run: it carries the page, cursors and limits from frame to frame, and
// gCheatShopTask resets it at each entry.
stcCheatShop& gCheatShop() {
    static stcCheatShop shop = {};
    return shop;
}

// The budget in word 0 less the three rates in words 2 to 4; the strength costs nothing. With 400
// points and rates of 100, 100 and 150, 50 are left.
int32_t gCheatShopPointsLeft() { return cheat_shop_screen::Word(0) - cheat_shop_screen::Word(2) - cheat_shop_screen::Word(3) - cheat_shop_screen::Word(4); }

// Holds each rate between word 1 and the smaller of word 6 and its own value plus the points left,
// and stores that upper limit in mHighest. With 50 left, a rate of 150 may rise to 200 unless word
// 6 is lower. The points left are read once before the loop, so all three rows get the same spare
// points. The floor is applied last and wins over the limit.
void gCheatShopClampRates() {
    stcCheatShop& s = gCheatShop();
    const int32_t left = gCheatShopPointsLeft();
    for (int32_t r = 0; r < 3; ++r) {
        stcCheatShopValue& v = s.mValues[r];
        const int32_t value = cheat_shop_screen::Word(v.mWord);
        int32_t highest = value + left;
        if (highest > cheat_shop_screen::Word(6)) highest = cheat_shop_screen::Word(6);
        v.mHighest = static_cast<int16_t>(highest);
        int32_t held = value < highest ? value : highest;
        if (held < cheat_shop_screen::Word(1)) held = cheat_shop_screen::Word(1);
        cheat_shop_screen::SetWord(v.mWord, held);
    }
}

int32_t gCheatShopBarPercent(int32_t value, int32_t lower, int32_t upper) {
    // An empty range would divide by zero below, so it shows as an empty bar.
    if (upper <= lower) return 0;
    const int32_t percent = (value - lower) * 100 / (upper - lower);
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

// Five bands of levels, 0-4, 5-8, 9-12, 13-16 and above, pick consecutive texts, and flag 3414
// selects a second set of five. Level 10 falls in band 2: text 80106, or 80111 with the flag.
uint32_t gCheatShopStrengthText(int32_t level) {
    const uint32_t band = level <= 4 ? 0 : (level <= 8 ? 1 : (level <= 12 ? 2 : (level <= 16 ? 3 : 4)));
    return 80104 + band + (cheat_shop_screen::Flag(3414) ? 5 : 0);
}

// Words 7 to 10 are the switches, off at 0; any other number answers false without reading a word.
bool gIsCheatShopSwitchOff(int32_t number) {
    return number >= 7 && number <= 10 && gGetGameWorkWord(number) == 0;
}

// One frame of the screen. A firstCall of 0 resets the cursors, reads the limits and sets input
// mode 2. State 0 is the menu, 1 is page 1 and 4 is page 2, which the default case serves. A page
// takes its input first and is then drawn from the updated values.
void gCheatShopTask(int32_t firstCall) {
    stcCheatShop& s = gCheatShop();
    if (firstCall == 0) {
        s.mState = 0;
        s.mMenuCursor = s.mMenuTop = 0;
        s.mRow = s.mRowTop = 0;
        s.mRow2 = s.mRow2Top = 0;
        cheat_shop_screen::SetUpValues(s);
        gSetDirectionInputMode(2);
    }
    gFacilityBackground();
    switch (s.mState) {
        case 0: cheat_shop_screen::MenuStep(s); break;
        case 1:
            if (!gFacilityPopupShown()) cheat_shop_screen::Page1Input(s);
            // The input may have left or turned the page; the state is tested again so that the
            // old page is not drawn once more.
            if (s.mState == 1) cheat_shop_screen::Page1Draw(s);
            break;
        default:
            if (!gFacilityPopupShown()) cheat_shop_screen::Page2Input(s);
            if (s.mState == 4) cheat_shop_screen::Page2Draw(s);
            break;
    }
}
