// The map editor's placement and terrain menus (states 2 and 3) and the
// screens behind the settings menu that edit the working record: lights,
// background gradient, clear condition, deploy limit, geo symbol level
// option and the author profile.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_option_screens.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

// Runs the map editor's menus and settings screens, one function per state, each handling input
// first and drawing afterwards. Input is skipped while a popup is open, but the drawing goes on. A
// screen is left by writing mState, and the small Opt helpers share the key, pointer, refusal and
// camera work. Stepped values pass through the gMapEditStep rules, which wrap at the ends, and are
// written to the editor or its working record, with mModified noting the edit. g_ProfileCursor is
// the profile screen's row, kept between calls and set back to 0 when that screen is left.
int16_t g_ProfileCursor = 0;

namespace {

constexpr int32_t kOptLeft = 0, kOptDown = 1, kOptRight = 2, kOptUp = 3, kOptTimesTen = 6, kOptClear = 9;
// Bit masks for mMouseButtons, unlike the button numbers above, which go to the button functions.
constexpr uint32_t kOptWheelUp = 0x200000, kOptWheelDown = 0x400000, kOptMiddleDown = 0x100000;
// Stored in the record's leader field when no character is chosen; it is compared directly, so it
// must never be a real character slot.
constexpr uint8_t kOptNoLeader = 255;

uint32_t OptLanguage() { return gGetLanguageInfo()->mTextLanguage; }
// Takes only the result 2, while OptRepeat below takes any result but 0. Whatever passes here
// therefore passes there too, and stepping values uses the wider test.
bool OptNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool OptRepeat(int32_t button) { return gIsButtonPressed(button, 0) != 0; }
bool OptTimesTen() { return gIsButtonHeldRaw(kOptTimesTen, 0); }
bool OptPopupOpen() { return gEditScreenHooks().mPopupCount() != 0; }
bool OptMouse(uint32_t bits) { return gCursorServices().mMouseButtons(bits); }

bool OptPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = 0, y = 0;
    gCursorServices().mMousePosition(&x, &y);
    // The right and lower edges are excluded, so rows that touch, such as 69-97 and 97-125, never
    // both match one pointer position.
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

const char* OptText(uint32_t id) { return gGetTextOrEmpty(id); }

void OptHelp(uint32_t id) { gEditScreenHooks().mDrawBottomHelpBar(OptText(id), g_UiColorBase); }

void OptRefuse(uint32_t text, int32_t frames) {
    gEditScreenHooks().mMessage(g_UiColorRed, frames, OptText(text));
    gPlaySe(4);
}

// A list cursor over `rows` rows; sound 2 when it moves.
void OptListCursor(int16_t* cursor, int32_t rows, int32_t visible) {
    stcListCursor moved{};
    gUpdateListCursor(&moved, *cursor, 0, rows, visible, 1);
    // The cursor is written back, and the sound played, only for a real change, so holding still
    // stays silent.
    if (moved.mRow != *cursor) {
        *cursor = static_cast<int16_t>(moved.mRow);
        gPlaySe(2);
    }
}

// The pointer over a row of a list moves the cursor there; true on a left
// click over a row.
bool OptRowClicked(int16_t* cursor, int32_t rows, int32_t x0, int32_t x1, int32_t y0) {
    // The order matters: gEditPointRows moves the cursor to the row under the pointer and must run
    // without a click too, so the click is tested last.
    return gEditPointed() && gEditPointRows(cursor, rows, x0, x1, y0) && gEditLeftDown();
}

// A key window at the lower right with the texts one under another.
void OptKeyWindow(int32_t x, int32_t y, int32_t width, std::initializer_list<uint32_t> texts) {
    // The height follows the number of texts: three give 28 * 3 + 12 = 96. Callers pick y so that
    // the window ends at 477, for example 381 with three texts or 409 with two.
    gDrawWindowFrame(x, y, 35, width, 28 * static_cast<int32_t>(texts.size()) + 12, 7);
    int32_t row = 0;
    for (uint32_t id : texts) gDrawText(x + 10, y + 6 + 28 * row++, 35, g_UiColorBase, OptText(id), 7, 0);
}

// What follows every settings screen: the camera eases to the map cursor
// and reads the rotation input; the cursor's display step.
void OptCameraTail() {
    gReadCameraRotateInput();
    // The cursor step also returns the height that the camera target needs, so it has to run
    // before mSetTarget.
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}

void OptBackToSettings(clsMapEdit* e) {
    gDisableInputThisFrame();
    e->mState = kMapEditSettings;
    gPlaySe(3);
}

}  // namespace

// ---- value rules

float gMapEditStepLight(float value, float step) {
    float next = value + step;
    // Passing an end jumps to the other end without carrying the rest over: 0.05 - 0.1 gives 2.5
    // and 2.45 + 0.1 gives 0. Exactly 0 and exactly 2.5 are kept.
    if (next < 0.0f) next = 2.5f;
    else if (next > 2.5f) next = 0.0f;
    return next;
}

int32_t gMapEditStepGradient(int32_t value, int32_t step) {
    // The byte cast turns a result below 0 into a high value: 0 - 1 becomes 255 and 5 - 10 becomes
    // 251, both above 240, so they give 128. 125 + 10 = 135 gives 0. This holds for downward steps
    // of at most 15; a larger one from 0 would land at 240 or less and count as an overrun.
    const auto next = static_cast<uint8_t>(value + step);
    if (next > 240) return 128;
    if (next > 128) return 0;
    return next;
}

int32_t gMapEditStepNumber(int32_t value, int32_t step) {
    int32_t next = value + step;
    // The rest is carried round: 95 + 10 = 105 becomes 6, and 5 - 10 = -5 becomes 94. One
    // correction is enough only while a step is smaller than 99.
    if (next <= 0) next += 99;
    else if (next >= 100) next -= 99;
    return next;
}

int32_t gMapEditStepDeployLimit(int32_t value, int32_t step) {
    const int32_t next = value + step;
    // Jumps to the far end whatever the size of the step, so a stored 0 stepped down also comes
    // back into 1-10.
    if (next <= 0) return 10;
    if (next > 10) return 1;
    return next;
}

int32_t gMapEditStepTableRow(int32_t row, int32_t step, int32_t count) {
    if (count <= 0) return 0;
    // The remainder keeps the sign of the dividend, so row 0 stepped back in a table of 3 gives -1
    // and then 2. A row past the end of the table is also brought back inside it.
    const int32_t next = (row + step) % count;
    return next < 0 ? next + count : next;
}

// ---- the placement menu (state 2)

void gMapEditPlaceMenu(clsMapEdit* e) {
    constexpr int32_t kRows = 7;
    const bool english = OptLanguage() == 0;
    const int32_t width = english ? 332 : 236;
    const bool noObjects = gMapEditCountOwnedItems(e) == 0;
    // Seven rows fit into the eight visible ones, so this menu never scrolls.
    e->mPlaceMenuTop = 0;
    if (!OptPopupOpen()) {
        OptListCursor(&e->mPlaceMenuCursor, kRows, 8);
        // Evaluated after the key cursor, so a pointer on a row has the last word on which row is
        // chosen.
        const bool clicked = OptRowClicked(&e->mPlaceMenuCursor, kRows, 48, 48 + width, 69);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            e->mState = e->mOptionReturnState;
            // The menu goes back to the state and input mode noted in the editor, since it has no
            // fixed caller.
            gSetDirectionInputMode(e->mOptionReturnInputMode);
            gPlaySe(3);
        } else if (OptNewly(g_DecideButton) || clicked) {
            gDisableInputThisFrame();
            bool refused = false;
            switch (e->mPlaceMenuCursor) {
                case 0: e->mState = 4; break;
                case 1: e->mState = 10; break;
                case 2:
                    // Drawn in shade without owned objects, but still opens.
                    e->mSetupObjectGhost();
                    // The cell marker and the cursor are hidden for the object list, which shows
                    // the preview unit set up just before.
                    gSetEditorMarker(0);
                    g_Cursor.mSetVisibleQuiet(0);
                    e->mState = 50;
                    break;
                case 3:
                    // Layout kind 1 has no access to state 7: the choice is refused with a
                    // message, and the flag keeps the confirming sound from following the refusing
                    // one.
                    if (e->mLayoutKind == 1) {
                        gEditScreenHooks().mMessage2(g_UiColorRed, 90, OptText(20170), OptText(20109));
                        gPlaySe(4);
                        refused = true;
                    } else {
                        e->mLastPaintCell[0] = -1;
                        e->mLastEraseCell[0] = e->mLastEraseCell[1] = -1;
                        e->mState = 7;
                    }
                    break;
                default:
                    // Rows 4, 5 and 6 become marker kinds 0, 1 and 2 of the same state 43.
                    e->mMarkerKind = e->mPlaceMenuCursor - 4;
                    e->mState = 43;
                    gSetDirectionInputMode(0);
                    break;
            }
            // Also silent if a popup was opened while the choice was handled.
            if (!refused && !OptPopupOpen()) gPlaySe(1);
        }
    }
    static constexpr uint32_t kCaptions[kRows] = {10637, 10638, 10644, 10639, 10640, 10641, 10642};
    static constexpr uint32_t kHelp[kRows] = {40062, 40097, 40027, 40092, 40121, 40276, 40078};
    gDrawWindowFrame(48, 27, 35, width, 244, 7);
    gDrawWindowPanel(48, 61, 35, width, 7);
    gDrawText(82, 33, 35, g_UiColorBase, OptText(10636), 7, 0);
    for (int32_t row = 0; row < kRows; ++row) {
        // The shade on row 3 matches the refusal above and must follow the same condition; the one
        // on row 2 only informs.
        const bool shaded = (row == 2 && noObjects) || (row == 3 && e->mLayoutKind == 1);
        gDrawText(58, 69 + 28 * row, 35, shaded ? g_UiColorShade : g_UiColorBase, OptText(kCaptions[row]), 7, 0);
    }
    // The cursor indexes the help texts, so it is clamped before use.
    const int32_t cursor = std::clamp<int32_t>(e->mPlaceMenuCursor, 0, kRows - 1);
    gDrawCursorArrow(58, 65 + 28 * cursor, 10, 1);
    OptHelp(kHelp[cursor]);
    gEditUpdateCursor();
}

// ---- the terrain menu (state 3)

void gMapEditTerrainMenu(clsMapEdit* e) {
    const uint16_t mapId = g_GameWork.currentMap.mapId;
    // The first row keeps its normal colour for map 0 and for ids 1800-1899, as 1805 / 100 is 18;
    // other ids shade it.
    const bool shadeParts = mapId != 0 && mapId / 100 != 18;
    if (!OptPopupOpen()) {
        OptListCursor(&e->mTerrainMenuCursor, 2, 2);
        bool clicked = OptRowClicked(&e->mTerrainMenuCursor, 2, 48, 284, 69);
        // The scroll bar: the pointer's height in it picks the row.
        if (gEditLeftDown() && OptPointerIn(284, 65, 300, 131)) {
            int32_t x = 0, y = 0;
            gCursorServices().mMousePosition(&x, &y);
            // The bar is 66 pixels high, 33 for each of the two rows: y 97 gives 32 / 33 = 0 and y
            // 98 gives 1.
            const auto row = static_cast<int16_t>(std::clamp((y - 65) / 33, 0, 1));
            if (row != e->mTerrainMenuCursor) gPlaySe(2);
            e->mTerrainMenuCursor = row;
            // A press on the bar only moves the cursor; opening the row takes a separate click on
            // it or the decide button.
            clicked = false;
        }
        if (OptNewly(g_CancelButton)) {
            gDisableInputThisFrame();
            e->mState = e->mOptionReturnState;
            gSetDirectionInputMode(e->mOptionReturnInputMode);
            gPlaySe(3);
        } else if (OptNewly(g_DecideButton) || clicked) {
            gDisableInputThisFrame();
            gPlaySe(1);
            if (e->mTerrainMenuCursor == 0) {
                // Drawn in shade on a game map, but still selectable.
                e->mState = kMapEditCategoryList;
                gSetDirectionInputMode(2);
                // The cursor part is set up again with the angle kept in the editor, so an earlier
                // rotation carries into the category list.
                e->mSetupCursorPart(e->mCursorPartAngle);
                e->mCategoryListOpen = 1;
                gSetEditorMarker(0);
                g_Cursor.mSetVisibleQuiet(0);
            } else {
                // The list of map areas is built before the state changes, ready for the map
                // choice.
                e->mBuildMapAreaList();
                e->mState = kMapEditChooseMap;
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, 236, 104, 7);
    gDrawWindowPanel(48, 61, 35, 236, 7);
    gDrawText(82, 33, 35, g_UiColorBase, OptText(10645), 7, 0);
    gDrawText(58, 69, 35, shadeParts ? g_UiColorShade : g_UiColorBase, OptText(10647), 7, 0);
    gDrawText(58, 97, 35, g_UiColorBase, OptText(10646), 7, 0);
    gDrawScrollBar(284, 65, 35, 16, 66, e->mTerrainMenuCursor, 1, 2);
    char number[16];
    std::snprintf(number, sizeof number, "%d", e->mTerrainMenuCursor + 1);
    // Shows the row counted from 1, so the first row reads 1.
    gDrawText(262, 49, 35, g_UiColorBase, number, 7, 0);
    const int32_t cursor = std::clamp<int32_t>(e->mTerrainMenuCursor, 0, 1);
    gDrawCursorArrow(58, 65 + 28 * cursor, 10, 1);
    OptHelp(cursor == 0 ? 40271 : 10698);
    gEditUpdateCursor();
}

// ---- lights (state 17)

namespace {

void ApplyLights(const float* c) {
    // The scene's light slot may be missing; the three graphics calls below are made regardless.
    if (stcSceneLight* slot = gGetSceneColorSlot(0)) {
        float* vectors[3] = {slot->mAmbient, slot->mDiffuse, slot->mSpecular};
        // Nine values in a row fill three vectors of three: index 4 goes to vectors[1][1], the
        // second diffuse component.
        for (int32_t i = 0; i < 9; ++i) vectors[i / 3][i % 3] = c[i];
    }
    tovSetLightColor(c[0], c[1], c[2]);
    tovSetLightColor2(c[3], c[4], c[5]);
    tovSetLightColor3(c[6], c[7], c[8]);
}

// The screen row of light value v: rows 1-3, 5-7, 9-11.
int32_t LightScreenRow(int32_t v) { return v + v / 3 + 1; }

}  // namespace

void gMapEditLightScreen(clsMapEdit* e) {
    const uint32_t language = OptLanguage();
    if (!OptPopupOpen()) {
        if (gEditCancelPressed()) {
            OptBackToSettings(e);
        } else {
            if (OptNewly(kOptUp)) {
                // Up from the first value goes to the last and down from the last to the first;
                // the test with <= and >= also catches a row out of range.
                e->mLightRow = static_cast<int8_t>(e->mLightRow <= 0 ? 8 : e->mLightRow - 1);
                gPlaySe(2);
            } else if (OptNewly(kOptDown)) {
                e->mLightRow = static_cast<int8_t>(e->mLightRow >= 8 ? 0 : e->mLightRow + 1);
                gPlaySe(2);
            }
            float step = 0.0f;
            for (int32_t v = 0; v < 9; ++v) {
                // Each group has a heading line above its three values, which the helper skips:
                // value 4 sits on screen row 6, so y is 67 + 168 = 235.
                const int32_t y = 67 + 28 * LightScreenRow(v);
                if (!OptPointerIn(48, y, 332, y + 28)) continue;
                // The pointer is examined after the keys, so a pointer resting on a value decides
                // the row. The wheel then changes that value by 0.1.
                e->mLightRow = static_cast<int8_t>(v);
                if (OptMouse(kOptWheelUp)) step = 0.1f;
                else if (OptMouse(kOptWheelDown)) step = -0.1f;
            }
            const float unit = OptTimesTen() ? 0.1f : 0.01f;
            // Left and right replace a wheel step made in the same call; they do not add to it.
            if (OptRepeat(kOptLeft)) step = -unit;
            else if (OptRepeat(kOptRight)) step = unit;
            if (step != 0.0f) {
                // The row is clamped before it indexes the nine colours.
                const int32_t v = std::clamp<int32_t>(e->mLightRow, 0, 8);
                e->mLightColours[v] = gMapEditStepLight(e->mLightColours[v], step);
                // Under ZANT_TRACE_SCRIPTS: the row and its new value in hundredths.
                gTraceScriptStart("mapedit light",
                                  100000 * v + static_cast<int64_t>(std::lround(e->mLightColours[v] * 100.0f)));
                e->mModified = 1;
                // The whole set is applied at once, so the scene shows the new light while the
                // value is still being adjusted.
                ApplyLights(e->mLightColours);
                gPlaySe(2);
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, 284, 384, 7);
    gDrawText(language == 2 ? 82 : 106, 33, 35, g_UiColorBase, OptText(10737), 7, 0);
    static constexpr uint32_t kHeaders[3] = {10738, 10742, 10743};
    static constexpr uint32_t kLabels[3] = {10739, 10740, 10741};
    static constexpr int32_t kLabelColours[3][4] = {{128, 32, 32, 128}, {32, 128, 32, 128}, {48, 64, 128, 128}};
    for (int32_t light = 0; light < 3; ++light) {
        gDrawText(58, 69 + 112 * light, 35, g_UiColorBase, OptText(kHeaders[light]), 7, 0);
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t y = 69 + 28 * LightScreenRow(3 * light + c);
            gDrawText(82, y, 35, kLabelColours[c], OptText(kLabels[c]), 7, 0);
            char value[16];
            // Values are shown in hundredths, so 2.5 reads 250 and one plain key step changes the
            // number by 1.
            std::snprintf(value, sizeof value, "%0.0f", static_cast<double>(e->mLightColours[3 * light + c] * 100.0f));
            gDrawText(178, y, 35, g_UiColorBase, value, 7, 0);
        }
    }
    gDrawCursorArrow(58, 69 + 28 * LightScreenRow(std::clamp<int32_t>(e->mLightRow, 0, 8)), 10, 1);
    const int32_t w = language == 4 || language == 5 ? 308 : language == 2 ? 332 : 260;
    OptKeyWindow(912 - w, 381, w, {10653, 80954, 10002});
    OptHelp(40132);
    OptCameraTail();
}

// ---- the background gradient (state 18)

void gMapEditGradientScreen(clsMapEdit* e) {
    const uint32_t language = OptLanguage();
    auto& r = e->mRecord;
    // Corners are numbered by two bits: bit 0 is the right column and bit 1 the lower row, so
    // corner 2 is lower left. Column and row are taken here, so the arrows drawn below still show
    // the corner from the start of this call.
    const int32_t corner = e->mGradientCorner & 3;
    const int32_t column = corner & 1, row = corner >> 1;
    if (!OptPopupOpen()) {
        // The screen has two steps: step 0 chooses a corner, step 1 edits the three components of
        // that corner.
        if (e->mGradientStep == 0) {
            if (OptNewly(kOptLeft) || OptNewly(kOptRight)) {
                // Flipping one bit serves both directions, because with two columns left and right
                // lead to the same place; the rows work alike with bit 1.
                e->mGradientCorner = static_cast<int8_t>(corner ^ 1);
                gPlaySe(2);
            } else if (OptNewly(kOptUp) || OptNewly(kOptDown)) {
                e->mGradientCorner = static_cast<int8_t>(corner ^ 2);
                gPlaySe(2);
            }
            bool clicked = false;
            for (int32_t k = 0; k < 4; ++k) {
                // The four areas are 178 by 112 pixels and touch without overlapping, so at most
                // one of them takes the pointer.
                const int32_t x0 = (k & 1) ? 226 : 48, y0 = (k & 2) ? 179 : 67;
                if (!gEditPointed() || !OptPointerIn(x0, y0, x0 + 178, y0 + 112)) continue;
                if (k != e->mGradientCorner) gPlaySe(2);
                e->mGradientCorner = static_cast<int8_t>(k);
                clicked = gEditLeftDown();
            }
            // Cancel is tested before the click, so it wins if both come in the same call.
            if (gEditCancelPressed()) {
                OptBackToSettings(e);
            } else if (OptNewly(g_DecideButton) || clicked) {
                gDisableInputThisFrame();
                gPlaySe(1);
                e->mGradientStep = 1;
            }
        } else {
            if (OptNewly(kOptUp)) {
                e->mGradientComponent = static_cast<int8_t>(e->mGradientComponent <= 0 ? 2 : e->mGradientComponent - 1);
                gPlaySe(2);
            } else if (OptNewly(kOptDown)) {
                e->mGradientComponent = static_cast<int8_t>(e->mGradientComponent >= 2 ? 0 : e->mGradientComponent + 1);
                gPlaySe(2);
            }
            int32_t step = 0;
            // Upper left of the chosen corner's area. The first line there is its heading, which
            // is why the components start 28 pixels lower.
            const int32_t x0 = column ? 226 : 48, y0 = row ? 179 : 67;
            for (int32_t i = 0; i < 3; ++i) {
                const int32_t y = y0 + 28 + 28 * i;
                if (!OptPointerIn(x0, y, x0 + 178, y + 28)) continue;
                e->mGradientComponent = static_cast<int8_t>(i);
                if (OptMouse(kOptWheelUp)) step = 10;
                else if (OptMouse(kOptWheelDown)) step = -10;
            }
            // Key steps stay at 1 or 10, within what the byte arithmetic of gMapEditStepGradient
            // can tell apart from an overrun.
            const int32_t unit = OptTimesTen() ? 10 : 1;
            if (OptRepeat(kOptLeft)) step = -unit;
            else if (OptRepeat(kOptRight)) step = unit;
            if (step != 0) {
                // The record is indexed by component first and corner second.
                uint8_t& value = r.gradient[std::clamp<int32_t>(e->mGradientComponent, 0, 2)][corner];
                value = static_cast<uint8_t>(gMapEditStepGradient(value, step));
                e->mModified = 1;
                // Rearranged for the background call, which takes one colour per corner: three
                // components from the record and a fixed 128 as the fourth value.
                int32_t c[4][4];
                for (int32_t k = 0; k < 4; ++k) {
                    for (int32_t i = 0; i < 3; ++i) c[k][i] = r.gradient[i][k];
                    c[k][3] = 128;
                }
                gBgSetGradientColours(c[0], c[1], c[2], c[3]);
                gPlaySe(2);
            }
            // Cancel and decide both return to the corner choice and differ only in their sound.
            // The values were written as they were stepped, so cancel does not restore them.
            if (gEditCancelPressed()) {
                gDisableInputThisFrame();
                gPlaySe(3);
                e->mGradientStep = 0;
            } else if (OptNewly(g_DecideButton)) {
                gDisableInputThisFrame();
                gPlaySe(1);
                e->mGradientStep = 0;
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, 356, 272, 7);
    gDrawText(language == 2 ? 70 : 166, 33, 35, g_UiColorBase, OptText(10744), 7, 0);
    static constexpr uint32_t kLabels[3] = {10739, 10740, 10741};
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t x = (k & 1) ? 226 : 58, y = (k & 2) ? 181 : 69;
        gDrawText(x, y, 35, g_UiColorBase, OptText(static_cast<uint32_t>(10745 + k)), 7, 0);
        for (int32_t i = 0; i < 3; ++i) {
            gDrawText(x + 24, y + 28 + 28 * i, 35, g_UiColorBase, OptText(kLabels[i]), 7, 0);
            char value[16];
            std::snprintf(value, sizeof value, "%3d", r.gradient[i][k]);
            gDrawText((k & 1) ? 322 : 130, y + 28 + 28 * i, 35, g_UiColorBase, value, 7, 0);
        }
    }
    if (e->mGradientStep == 0) {
        gDrawCursorArrow(58 + 168 * column, 69 + 112 * row, 10, 1);
    } else {
        // While a component is being edited, a red arrow stays on the corner and the normal arrow
        // marks the component.
        gDrawCursorArrowColor(58 + 168 * column, 69 + 112 * row, 10, g_UiColorRed, 0);
        gDrawCursorArrow(82 + 168 * column, 97 + 112 * row + 28 * std::clamp<int32_t>(e->mGradientComponent, 0, 2), 10,
                         1);
    }
    const int32_t w = language == 4 || language == 5 ? 308 : language == 2 ? 332 : 260;
    OptKeyWindow(912 - w, 381, w, {10653, 80954, 10002});
    OptHelp(40129);
    OptCameraTail();
}

// ---- the clear condition (state 19)

void gMapEditConditionScreen(clsMapEdit* e) {
    const bool english = OptLanguage() == 0;
    auto& r = e->mRecord;
    // mConditionKind is the screen's own copy of the kind. It is clamped first because it selects
    // the rows and later indexes the captions.
    e->mConditionKind = static_cast<int8_t>(std::clamp<int32_t>(e->mConditionKind, 0, 2));
    // Kind 1 works with a number of at least 1, so an unset 0 is raised here and again when the
    // player switches to that kind.
    if (e->mConditionKind == 1 && r.conditionNumber == 0) r.conditionNumber = 1;
    int32_t rows = e->mConditionKind == 0 ? 1 : 2;
    // Kind 0 has no second row, so a cursor left on it must return to the first.
    if (rows == 1) e->mConditionRow = 0;
    if (!OptPopupOpen()) {
        bool clicked0 = false, clicked1 = false;
        if (rows == 2) {
            // The list helpers need a 16-bit cursor while the editor keeps a byte, so a local copy
            // is moved and then written back.
            int16_t cursor = e->mConditionRow;
            OptListCursor(&cursor, 2, 2);
            const bool click = OptRowClicked(&cursor, 2, 48, english ? 428 : 332, 69);
            e->mConditionRow = static_cast<int8_t>(cursor);
            clicked0 = click && cursor == 0;
            clicked1 = click && cursor == 1;
        } else {
            clicked0 = gEditLeftDown() && OptPointerIn(48, 69, english ? 428 : 332, 97);
        }
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            // Kind 2 cannot be left without a leader: the screen stays open with a message until
            // one is chosen or the kind is changed.
            if (e->mConditionKind == 2 && r.leader == kOptNoLeader) {
                OptRefuse(80945, 75);
            } else {
                gPlaySe(3);
                // The kind reaches the record only here, on leaving, whereas the number and the
                // leader are written directly.
                r.conditionKind = static_cast<uint8_t>(e->mConditionKind);
                e->mState = kMapEditSettings;
            }
        } else if (e->mConditionRow == 0) {
            int32_t step = 0;
            if (OptRepeat(kOptLeft)) step = -1;
            else if (OptRepeat(kOptRight) || clicked0) step = 1;
            if (step != 0) {
                gDisableInputThisFrame();
                // The three kinds form a ring: left from 0 gives 2. A click on the row steps
                // forward like the right key.
                e->mConditionKind = static_cast<int8_t>(gMapEditStepTableRow(e->mConditionKind, step, 3));
                if (e->mConditionKind == 1 && r.conditionNumber == 0) r.conditionNumber = 1;
                e->mModified = 1;
                gPlaySe(2);
            }
        } else if (e->mConditionKind == 1) {
            const int32_t unit = OptTimesTen() ? 10 : 1;
            int32_t step = 0;
            // A click on the number counts as the right key, and button 6 makes it a step of 10 as
            // well.
            if (OptRepeat(kOptLeft)) step = -unit;
            else if (OptRepeat(kOptRight) || clicked1) step = unit;
            if (step != 0) {
                gDisableInputThisFrame();
                r.conditionNumber = static_cast<uint8_t>(gMapEditStepNumber(r.conditionNumber, step));
                e->mModified = 1;
                gPlaySe(2);
            }
        } else {
            if (OptNewly(g_DecideButton) || clicked1) {
                gDisableInputThisFrame();
                // A leader has to come from the placed characters, so without one the choice is
                // refused before the state changes.
                if (e->mCharacterCount <= 0) {
                    OptRefuse(20360, 75);
                } else {
                    gPlaySe(1);
                    e->mState = 54;
                }
            } else if (OptNewly(kOptClear) || OptMouse(kOptMiddleDown)) {
                gDisableInputThisFrame();
                r.leader = kOptNoLeader;
                e->mModified = 1;
                gPlaySe(1);
            }
        }
    }
    // Counted again because the kind may have changed above, and the window height depends on it.
    rows = e->mConditionKind == 0 ? 1 : 2;
    const int32_t width = english ? 380 : 284;
    gDrawWindowFrame(48, 27, 35, width, 28 * rows + 48, 7);
    const char* caption = OptText(10749);
    // Centres the caption in the window: 48 + 284 / 2 = 190, or 238 for the English width of 380.
    gDrawText(190 + (english ? 48 : 0) - gGetTextWidth(caption, 1.0f) / 2, 33, 35, g_UiColorBase, caption, 7, 0);
    static constexpr uint32_t kKinds[3] = {10546, 10751, 10547};
    gDrawText(82, 69, 35, g_UiColorBase, OptText(kKinds[e->mConditionKind]), 7, 0);
    if (e->mConditionKind == 1) {
        gDrawText(82, 97, 35, g_UiColorBase, OptText(10752), 7, 0);
        char number[16];
        std::snprintf(number, sizeof number, "%d", r.conditionNumber);
        gDrawText(english ? 382 : 286, 103, 35, g_UiColorBase, number, 7, 0);
    } else if (e->mConditionKind == 2) {
        // The leader is a slot in the character list. The value 255, a slot out of range and an
        // empty slot all end at the shaded text 10010.
        const clsCharacter* unit = r.leader < kMapEditCharacters ? e->mCharacters[r.leader] : nullptr;
        const stcCharaRecord* leader = unit != nullptr ? unit->mRecord : nullptr;
        if (leader != nullptr) gDrawText(82, 97, 35, g_UiColorBase, leader->name, 7, 0);
        else gDrawText(82, 97, 35, g_UiColorShade, OptText(10010), 7, 0);
    }
    gDrawCursorArrow(58, 69 + 28 * e->mConditionRow, 10, 1);
    if (e->mConditionKind == 0) OptKeyWindow(752, 409, 160, {10750, 10002});
    else if (e->mConditionKind == 1) OptKeyWindow(752, 353, 160, {10652, 10665, 10750, 10002});
    else if (e->mConditionRow == 1 && r.leader != kOptNoLeader) OptKeyWindow(752, 381, 160, {10652, 10753, 10002});
    else OptKeyWindow(752, 381, 160, {10652, 10754, 10002});
    OptCameraTail();
}

// ---- the deploy limit (state 20)

void gMapEditDeployLimitScreen(clsMapEdit* e) {
    auto& r = e->mRecord;
    if (!OptPopupOpen()) {
        int32_t step = 0;
        if (OptRepeat(kOptLeft)) step = -1;
        // Tested after the left key without an else, so right or a click wins if both are given.
        if (OptRepeat(kOptRight) || (gEditLeftDown() && OptPointerIn(48, 69, 332, 97))) step = 1;
        // Cancel comes before the step, so a value does not change in the call that leaves the
        // screen.
        if (gEditCancelPressed()) {
            OptBackToSettings(e);
        } else if (step != 0) {
            gDisableInputThisFrame();
            r.deployLimit = static_cast<uint8_t>(gMapEditStepDeployLimit(r.deployLimit, step));
            e->mModified = 1;
            gPlaySe(2);
        }
    }
    gDrawWindowFrame(48, 27, 35, 284, 76, 7);
    gDrawText(106, 33, 35, g_UiColorBase, OptText(10694), 7, 0);
    gDrawText(58, 69, 35, g_UiColorBase, OptText(10757), 7, 0);
    char value[16];
    std::snprintf(value, sizeof value, "%d", r.deployLimit);
    gDrawText(286, 77, 35, g_UiColorBase, value, 7, 0);
    gDrawCursorArrow(58, 69, 10, 1);
    const int32_t w = OptLanguage() == 3 ? 212 : 164;
    OptKeyWindow(912 - w, 409, w, {10758, 10002});
    OptCameraTail();
}

// ---- the geo symbol level option (state 21)

void gMapEditOptionScreen(clsMapEdit* e) {
    constexpr int32_t kRows = 5;
    if (!OptPopupOpen()) {
        OptListCursor(&e->mOptionCursor, kRows, kRows);
        const bool clicked = OptRowClicked(&e->mOptionCursor, kRows, 48, 380, 69);
        if (gEditCancelPressed()) {
            OptBackToSettings(e);
        } else if (OptNewly(g_DecideButton) || clicked) {
            gDisableInputThisFrame();
            // Moving the cursor changes nothing by itself; the option is taken over only on decide
            // or a click, and the screen then stays open.
            e->mMapOption = static_cast<uint8_t>(std::clamp<int32_t>(e->mOptionCursor, 0, kRows - 1));
            e->mModified = 1;
            gPlaySe(1);
        }
    }
    gDrawWindowFrame(48, 27, 35, 332, 188, 7);
    gDrawText(82, 33, 35, g_UiColorBase, OptText(10695), 7, 0);
    for (int32_t i = 0; i < kRows; ++i)
        gDrawText(82, 69 + 28 * i, 35, g_UiColorBase, OptText(static_cast<uint32_t>(10759 + i)), 7, 0);
    // The icon marks the option in force, separately from the cursor arrow. A stored value above 4
    // is shown on the last row.
    gDrawIcon(58, 73 + 28 * std::min<int32_t>(e->mMapOption, kRows - 1), 35, 104, g_UiColorBase, 100, 0);
    gDrawCursorArrow(58, 69 + 28 * std::clamp<int32_t>(e->mOptionCursor, 0, kRows - 1), 10, 1);
    const uint32_t language = OptLanguage();
    const int32_t n = language == 0 ? 6 : language == 3 ? 5 : 3;
    OptKeyWindow(892 - 24 * n, 409, 24 * n + 20, {10001, 10002});
    OptCameraTail();
}

// ---- the author profile (state 23)

namespace {

clsDataBase<stcUserLocationData>* ProfileTable(int32_t row) {
    // The three tables share one row type, so a single set of functions serves them. The row order
    // has to agree with ProfileField and with the labels in the screen.
    switch (row) {
        case 0: return &g_UserLocationData;
        case 1: return &g_UserHobbyData;
        default: return &g_UserFavoriteFoodData;
    }
}

uint16_t* ProfileField(stcEditedMap& r, int32_t row) {
    switch (row) {
        case 0: return &r.profileLocation;
        case 1: return &r.profileHobby;
        default: return &r.profileFood;
    }
}

int32_t ProfileCount(int32_t row) {
    const clsDataBase<stcUserLocationData>* table = ProfileTable(row);
    // A table without rows counts as empty, so stepping its field yields 0.
    return table->mRows != nullptr ? table->mCount : 0;
}

// The row's name text (from byte 2, at most 64 bytes), empty past the table.
void ProfileName(int32_t row, int32_t index, char out[65]) {
    // Set to empty first, so the early return still leaves a valid text.
    out[0] = '\0';
    const clsDataBase<stcUserLocationData>* table = ProfileTable(row);
    if (table->mRows == nullptr || index < 0 || index >= table->mCount) return;
    const uint8_t* bytes = table->mRows[index].mBytes;
    int32_t n = 0;
    // Stops at the zero byte or after 64 characters, whichever comes first; the 65th byte of the
    // buffer is for the terminator.
    while (n < 64 && bytes[2 + n] != 0) {
        out[n] = static_cast<char>(bytes[2 + n]);
        ++n;
    }
    out[n] = '\0';
}

}  // namespace

void gMapEditProfileScreen(clsMapEdit* e) {
    auto& r = e->mRecord;
    // The row is a global, so it is brought into 0-2 before it selects a table and a field.
    g_ProfileCursor = static_cast<int16_t>(std::clamp<int32_t>(g_ProfileCursor, 0, 2));
    if (!OptPopupOpen()) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, g_ProfileCursor, 0, 3, 3, 1);
        if (moved.mRow != g_ProfileCursor) {
            g_ProfileCursor = static_cast<int16_t>(moved.mRow);
            gPlaySe(2);
        }
        const bool clicked = OptRowClicked(&g_ProfileCursor, 3, 48, 716, 69);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            // The edit is noted on leaving, even if nothing was changed; the steps below do not
            // set the flag themselves.
            e->mModified = 1;
            gPlaySe(3);
            e->mState = kMapEditSettings;
            g_ProfileCursor = 0;
        } else {
            int32_t step = 0;
            // Decide and a click step forward like the right key, as there is no separate list to
            // open.
            if (OptRepeat(kOptLeft)) step = -1;
            else if (OptRepeat(kOptRight) || OptNewly(g_DecideButton) || clicked) step = 1;
            if (step != 0) {
                gDisableInputThisFrame();
                // Points straight into the working record, so a step takes effect at once and
                // cancel does not take it back.
                uint16_t* field = ProfileField(r, g_ProfileCursor);
                *field = static_cast<uint16_t>(gMapEditStepTableRow(*field, step, ProfileCount(g_ProfileCursor)));
                gPlaySe(2);
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, 668, 132, 7);
    const char* caption = OptText(80271);
    // Centred by its measured width: a caption of 400 pixels starts at 48 + 134 = 182.
    gDrawText(48 + (668 - gGetTextWidth(caption, 1.0f)) / 2, 33, 35, g_UiColorBase, caption, 7, 0);
    static constexpr uint32_t kLabels[3] = {80267, 80265, 80266};
    for (int32_t row = 0; row < 3; ++row) {
        gDrawText(58, 69 + 28 * row, 35, g_UiColorBase, OptText(kLabels[row]), 7, 0);
        char name[65];
        // The names are looked up after the input, so a step shows its new text in the same call.
        ProfileName(row, *ProfileField(r, row), name);
        gDrawText(260, 69 + 28 * row, 35, g_UiColorBase, name, 7, 0);
    }
    gDrawCursorArrow(58, 69 + 28 * g_ProfileCursor, 10, 1);
    gEditUpdateCursor();
}
