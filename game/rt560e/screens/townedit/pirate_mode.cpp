// Two screens of the crew menu: the ship's mode (state 12: mode 1 or 2)
// and the crew's profile (state 13: location, favourite food and hobby
// rows of the user profile tables).

#include "game/rt560e/screens/townedit/pirate_mode.h"

#include <algorithm>

#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"

// Selected profile row, 0 to 2. It lives outside clsPirateEdit, so it is clamped on every step and
// put back to 0 when the screen is cancelled.
int16_t g_PirateProfileCursor = 0;

namespace {

constexpr int32_t kModeCrewMenu = 10;
constexpr int32_t kModeNotice[4] = {48, 64, 128, 128};

// While a popup is up, both screens skip their input but go on drawing.
bool ModePopup() { return gEditScreenHooks().mPopupCount() != 0; }
// Just the value 2 counts as a new press; the location row further down accepts any non-zero value
// instead.
bool ModeNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

// The order of the tests matters: the row lookup gets the cursor by pointer and runs whether or
// not the button is down, so the click is judged after the pointed row is known.
bool ModeRowClicked(int16_t* cursor, int32_t rows, int32_t x1) {
    return gEditPointed() && gEditPointRows(cursor, rows, 48, x1, 69) && gEditLeftDown();
}

void ModeCursor(int16_t* cursor, int32_t rows) {
    stcListCursor moved{};
    gUpdateListCursor(&moved, *cursor, 0, rows, rows, 1);
    if (moved.mRow != *cursor) {
        *cursor = static_cast<int16_t>(moved.mRow);
        gPlaySe(2);
    }
}

// The three tables share one row type, which lets the same code serve them all. The row order here
// must agree with ProfileIndex and with the labels in gPirateProfileStep.
clsDataBase<stcUserLocationData>* ProfileTableOf(int32_t row) {
    switch (row) {
        case 0: return &g_UserLocationData;
        case 1: return &g_UserFavoriteFoodData;
        default: return &g_UserHobbyData;
    }
}

// A table without rows in memory counts as empty, which turns stepping off for that row.
int32_t ProfileRows(int32_t row) {
    const clsDataBase<stcUserLocationData>* table = ProfileTableOf(row);
    return table->mRows != nullptr ? table->mCount : 0;
}

// Points straight into the edit object, so a change takes effect at once and cancelling the screen
// does not undo it.
int16_t* ProfileIndex(clsPirateEdit* e, int32_t row) {
    switch (row) {
        case 0: return &e->mLocation;
        case 1: return &e->mFavouriteFood;
        default: return &e->mHobby;
    }
}

// The row's text (from byte 2, at most 64 bytes); empty outside the table.
void ProfileText(int32_t row, int32_t index, char out[65]) {
    out[0] = '\0';
    const clsDataBase<stcUserLocationData>* table = ProfileTableOf(row);
    if (table->mRows == nullptr || index < 0 || index >= table->mCount) return;
    const uint8_t* bytes = table->mRows[index].mBytes;
    int32_t n = 0;
    // After 64 bytes the loop stops with n at 64, and the terminator takes out[64], the last place
    // in the buffer.
    for (; n < 64 && bytes[2 + n] != 0; ++n) out[n] = static_cast<char>(bytes[2 + n]);
    out[n] = '\0';
}

// Steps around the ends of a table. With 5 rows, 4 + 1 gives 0, while 0 - 1 leaves a remainder of
// -1, because % keeps the sign, and adding 5 makes it 4. An index past the end also comes back
// into range: 12 + 1 with 10 rows gives 3. An empty table returns the value unchanged and avoids
// dividing by zero.
int16_t StepWrapped(int32_t value, int32_t step, int32_t count) {
    if (count <= 0) return static_cast<int16_t>(value);
    int32_t next = (value + step) % count;
    if (next < 0) next += count;
    return static_cast<int16_t>(next);
}

}  // namespace

void gPirateShipModeStep(clsPirateEdit* e) {
    if (!ModePopup()) {
        ModeCursor(&e->mModeCursor, 2);
        e->mModeTop = 0;
        const bool clicked = ModeRowClicked(&e->mModeCursor, 2, 332);
        // Cancel is tested first, so it wins when a decide press or click falls in the same frame.
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            e->mState = kModeCrewMenu;
            gPlaySe(3);
        } else if (ModeNewly(g_DecideButton) || clicked) {
            gDisableInputThisFrame();
            // Mode 3 comes only from the crew menu's own cycling.
            const bool first = e->mModeCursor == 0;
            // Row 0 stores 1 and row 1 stores 2. The changed flag below is set even when the ship
            // was already in that mode.
            e->mCrewSide = first ? 1 : 2;
            gEditScreenHooks().mMessage(kModeNotice, 50, gGetTextOrEmpty(first ? 20366 : 20292));
            e->mCrewChanged = 1;
            e->mState = kModeCrewMenu;
            gPlaySe(1);
        }
    }
    gDrawWindowFrame(48, 27, 35, 284, 104, 7);
    gDrawWindowPanel(48, 61, 35, 284, 7);
    gDrawScrollBar(332, 65, 35, 16, 66, e->mModeCursor, 1, 2);
    const char* title = gGetTextOrEmpty(10814);
    // Centres the title in the 284-wide window: a text 100 wide starts at 48 + 92 = 140.
    gDrawText(48 + (284 - gGetTextWidth(title, 1.0f)) / 2, 33, 35, g_UiColorBase, title, 7, 0);
    gDrawText(58, 69, 35, g_UiColorBase, gGetTextOrEmpty(10820), 7, 0);
    gDrawText(58, 97, 35, g_UiColorBase, gGetTextOrEmpty(10821), 7, 0);
    // The clamp serves the drawing alone and is not written back; the arrow lands at 65 or 93.
    const int32_t cursor = std::clamp<int32_t>(e->mModeCursor, 0, 1);
    gDrawCursorArrow(58, 65 + 28 * cursor, 10, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(cursor == 0 ? 40257 : 40258), g_UiColorBase);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Sizes the key-help box by language while its right edge stays at 912: 6 gives x 748 and
    // width 164, 3 gives x 820 and width 92.
    const int32_t h = language == 0 ? 6 : language == 3 ? 5 : 3;
    gDrawWindowFrame(892 - 24 * h, 409, 35, 24 * h + 20, 68, 7);
    gDrawText(902 - 24 * h, 415, 35, g_UiColorBase, gGetTextOrEmpty(10001), 7, 0);
    gDrawText(902 - 24 * h, 443, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    gEditUpdateCursor();
    gReadCameraRotateInput();
}

void gPirateProfileStep(clsPirateEdit* e) {
    g_PirateProfileCursor = static_cast<int16_t>(std::clamp<int32_t>(g_PirateProfileCursor, 0, 2));
    if (!ModePopup()) {
        ModeCursor(&g_PirateProfileCursor, 3);
        const bool clicked = ModeRowClicked(&g_PirateProfileCursor, 3, 716);
        // Read after both the cursor and the pointer have had their say, so a click changes the
        // row it landed on.
        const int32_t row = g_PirateProfileCursor;
        int16_t* index = ProfileIndex(e, row);
        const int32_t count = ProfileRows(row);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            e->mState = kModeCrewMenu;
            g_PirateProfileCursor = 0;
            gPlaySe(3);
        } else if (ModeNewly(g_DecideButton) || clicked) {
            // Deciding or clicking moves the row's value one entry forward and wraps, so repeated
            // presses go through the whole table; an empty table leaves the value as it is.
            gDisableInputThisFrame();
            *index = StepWrapped(*index, 1, count);
        } else if (count > 0) {
            // The location wraps at both ends, and button 0 wins if 0 and 2 are held together. The
            // other two rows use the spin helper with fixed bounds.
            if (row == 0) {
                int32_t step = 0;
                if (gIsButtonPressed(0, 0) != 0) step = -1;
                else if (gIsButtonPressed(2, 0) != 0) step = 1;
                if (step != 0) {
                    gDisableInputThisFrame();
                    *index = StepWrapped(*index, step, count);
                    gPlaySe(2);
                }
            } else {
                // A stored index past the table is brought back first.
                if (*index < 0 || *index >= count) *index = 0;
                gEditSpinValue(index, 0, count - 1);
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, 668, 132, 7);
    gDrawWindowPanel(48, 61, 35, 668, 7);
    const char* title = gGetTextOrEmpty(80271);
    gDrawText(48 + (668 - gGetTextWidth(title, 1.0f)) / 2, 33, 35, g_UiColorBase, title, 7, 0);
    static constexpr uint32_t kLabels[3] = {80267, 80265, 80266};
    for (int32_t row = 0; row < 3; ++row) {
        gDrawText(58, 69 + 28 * row, 35, g_UiColorBase, gGetTextOrEmpty(kLabels[row]), 7, 0);
        char text[65];
        // An index outside its table yields an empty string, so the label is drawn with nothing
        // beside it.
        ProfileText(row, *ProfileIndex(e, row), text);
        gDrawText(260, 69 + 28 * row, 35, g_UiColorBase, text, 7, 0);
    }
    gDrawCursorArrow(58, 69 + 28 * g_PirateProfileCursor, 10, 1);
    gEditCursorDisplayStep(true);
}
