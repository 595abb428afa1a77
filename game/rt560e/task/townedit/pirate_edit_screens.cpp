// The ship editor's screens of the building: the main menu with its ship
// choice (state 0), the edit menu (15), the part slot list (16), the part
// choice (17), storing the ship (18), discarding a part (19) and leaving the
// build (21), with the building windows' guide boxes and values window.
#include <cstdio>

#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/pirate_ship_build.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

// State of the ship choice that opens over the main menu in state 0. The mode is the menu row that
// opened it, 0 for building and 1 for boarding. Choosing a ship leaves the open flag at 1.
// Cancelling the choice clears it, and so do both ways out of SeLeaveBuildStep, so after a build
// the plain menu is shown again.
int32_t g_PirateChoiceOpen = 0;
int32_t g_PirateChoiceMode = 0;
int32_t g_PirateChoiceCount = 0;
int32_t g_PirateChoiceCursor = 0;
int16_t g_PirateChoiceSlots[3] = {};
int32_t g_PirateChoiceEnabled[3] = {};

namespace {

constexpr int32_t SekShipFacility = 14;
constexpr uint32_t kSeMouseMiddleDown = 0x100000;
constexpr int32_t SekShipLeaveScript = 60;
constexpr int32_t SekShipHelpTalk = 2002401;
constexpr int32_t SekNeutralColour[4] = {128, 128, 128, 128};
constexpr int32_t SekBlueColour[4] = {64, 64, 128, 128};
constexpr int32_t SekRedColour[4] = {128, 32, 32, 128};

uint32_t SeLang() { return gGetLanguageInfo()->mTextLanguage; }
// Width of the main menu, which is anchored to its right edge at x 912. Input and drawing both
// subtract this width, so in language 2 the window starts at 912 - 236 = 676.
int32_t SeMenuW() {
    const uint32_t t = SeLang();
    return t == 0 ? 208 : t == 2 ? 236 : 188;
}
// While a popup is counted, the screens skip their own menu input but still draw, so the windows
// stay visible behind it.
bool SePopup() { return gEditScreenHooks().mPopupCount() != 0; }
// The middle mouse button newly pressed.
bool SeMiddlePressed() { return gCursorServices().mMouseButtons(kSeMouseMiddleDown); }
// The right and bottom edges are exclusive, so stacked rows such as y 410-438 and 438-466 share no
// pixel and one click cannot hit both.
bool SePointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = 0, y = 0;
    gCursorServices().mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
bool SeDecidePressed() { return gIsButtonPressed(g_DecideButton, 0) == 2; }

// Up and down over `rows` rows with wrap-around (sound 2 on a move).
void SeMoveCursor(int16_t* cursor, int32_t rows) {
    stcListCursor moved{};
    // The same number is passed as the row count and as the visible rows, so a list moved here
    // does not scroll and only mRow has to be copied back. The part choice passes its own top row
    // and 5 visible rows instead.
    gUpdateListCursor(&moved, *cursor, 0, rows, rows, 1);
    if (moved.mRow != *cursor) {
        *cursor = static_cast<int16_t>(moved.mRow);
        gPlaySe(2);
    }
}

// A yes/no cursor: buttons 3 and 1 step it with wrap-around (sound 2).
void SeMoveYesNo(int16_t* cursor) {
    int32_t c = *cursor;
    if (gIsButtonPressed(3, 0) == 2) c = c - 1;
    else if (gIsButtonPressed(1, 0) == 2) c = c + 1;
    else return;
    // The remainder in C++ keeps the sign of the dividend, so stepping up from 0 would give -1.
    // Adding 2 first gives (-1 + 2) % 2 = 1, and stepping down from 1 gives (2 + 2) % 2 = 0.
    c = (c + 2) % 2;
    if (c != *cursor) gPlaySe(2);
    *cursor = static_cast<int16_t>(c);
}

// The shared yes/no answer: 1 yes, 0 no (the box closes), -1 nothing this
// frame. Cancel on yes only moves to no.
int32_t SeYesNoAnswer(int16_t* cursor, int32_t x0, int32_t x1, int32_t rowsY) {
    SeMoveYesNo(cursor);
    bool decide = SeDecidePressed();
    // A click decides only when the pointer is on one of the two rows. gEditPointRows gets the
    // cursor itself, so pointing can move it before the answer is read below.
    if (gEditPointed() && gEditPointRows(cursor, 2, x0, x1, rowsY) && gEditLeftDown()) decide = true;
    // Cancel is tested before decide, so a frame with both counts as cancel. From yes the first
    // cancel only moves the cursor to no, and it takes a second one to answer 0.
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        if (*cursor == 0) {
            *cursor = 1;
            return -1;
        }
        gPlaySe(3);
        return 0;
    }
    if (!decide) return -1;
    gDisableInputThisFrame();
    if (*cursor == 0) return 1;
    gPlaySe(3);
    return 0;
}

void SeDrawYesNoBox(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* lines, int32_t n, int32_t choiceX,
                  int32_t cursor) {
    gDrawWindowFrame(x, y, 6, w, h, 7);
    for (int32_t i = 0; i < n; ++i) gDrawText(x + 10, y + 6 + 28 * i, 6, g_UiColorRed, gGetTextOrEmpty(lines[i]), 7, 0);
    const int32_t cy = y + 6 + 28 * n;
    gDrawText(choiceX + 24, cy, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(choiceX + 24, cy + 28, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(choiceX, cy + 28 * cursor, 6, 1);
}

void SeShipMessage(const int32_t colour[4], int32_t frames, uint32_t text) {
    gEditScreenHooks().mMessage(colour, frames, gGetTextOrEmpty(text));
}

// ---------------------------------------------------------------- state 0

void SeLeaveFacility() {
    // Takes the building's ship apart and hands over to the leave script. Each slot's instances
    // are released before mInit runs on the same model, and the part rows follow once all slots
    // are done. The edit state is not changed here, so SeMainMenuStep returns right after this
    // call and draws nothing more.
    gDisableInputThisFrame();
    gSetDirectionInputMode(1);
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        C_TovModel& model = g_PirateShip.mPartModels[0][s];
        tovReleaseModelInstances(&model);
        model.mInit();
        g_PirateShip.mPartActive[0][s] = 0;
    }
    gReleaseAnimeBank2();
    // The last part row is included in the range.
    for (int32_t row = kShipFirstRow; row <= kShipLastPartRow; ++row) {
        if (g_Tov3DManager != nullptr) g_Tov3DManager->mReleaseRow(row);
    }
    // Turns the cell grid back on, which SeStartBuild switches off.
    g_ShowCellGrid = 1;
    gStartScript(SekShipLeaveScript, nullptr);
    g_BattleMapLoaded = 0;
    gPlaySe(3);
}

// Prepares an empty working ship for the chosen slot and enters the edit menu. A key of -1 means
// an empty slot, unlike the stored records, where an empty part is 0. The stored ship is loaded as
// the very last step, because the loop that empties the slots would otherwise wipe what was
// loaded.
void SeStartBuild(clsPirateEdit* e, int32_t slot) {
    e->mShipSlot = static_cast<uint8_t>(slot);
    gPlaySe(1);
    e->mState = 15;
    g_ShowCellGrid = 0;
    g_HexMap.mClearGrids();
    e->mPreviewKey = -1;
    e->mCrewCapacity = 0;
    e->mShipStatA = e->mShipStatB = e->mPartBonusSum = 0;
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        e->mPartKeys[s] = -1;
        g_PirateShip.mPartId[0][s] = -1;
        e->mPartSkills[s] = {};
    }
    // The cursor position is saved before it is overwritten with the building spot a few lines
    // below.
    e->mCursorStart[0] = g_Cursor.mPos[0];
    e->mCursorStart[1] = g_Cursor.mPos[1];
    e->mCursorStart[2] = g_Cursor.mPos[2];
    // The angles are 30 degrees and -135 degrees, the same pair that boarding sets in
    // SeShipChoiceInput.
    g_GameCamera.mSetAngles(3.1415927f / 6.0f, -3.0f * 3.1415927f / 4.0f, 0.0f, 0.0f);
    g_BattleMapLoaded = 1;
    g_GameWork.g_CameraDistance = 1300;
    g_GameCamera.mSetDistance(1300.0f, 0.0f);
    g_Cursor.mPos[0] = 366.0f;
    g_Cursor.mPos[1] = 0.0f;
    g_Cursor.mPos[2] = 366.0f;
    g_GameCamera.mSetTarget(366.0f, 0.0f, 366.0f, 0.0f);
    g_Cursor.mClearMouseState();
    // The ground height is taken at the new cursor position, so it has to be changed together with
    // the 366, 366 above.
    g_Cursor.mGroundY = gGetStandHeight(366.0f, 366.0f);
    g_GameWork.randomFloorLevel = 0;
    g_PirateShipShown = 0;
    e->mLoadStoredShip();
}

// Input of the ship choice, shared by building and boarding. A confirmed ship goes to SeStartBuild
// in mode 0. In mode 1 its stored record is checked first, and a ship without a body is refused
// while the choice stays open.
void SeShipChoiceInput(clsPirateEdit* e) {
    int16_t cursor = static_cast<int16_t>(g_PirateChoiceCursor);
    if (gIsButtonPressed(3, 0) != 0 || gIsButtonPressed(1, 0) != 0) {
        const int32_t up = gIsButtonPressed(3, 0) != 0 ? 1 : 0;
        int32_t c = cursor + (up != 0 ? -1 : 1);
        // Wraps over the three ships: up from 0 gives (-1 + 3) % 3 = 2.
        c = (c + 3) % 3;
        // The button states are reset when a step up arrives at the first ship or a step down at
        // the last. A wrap past an end, from 0 up to 2 or from 2 down to 0, does not reset them.
        if ((up != 0 && c == 0) || (up == 0 && c == 2)) gResetButtonStates();
        cursor = static_cast<int16_t>(c);
        gPlaySe(2);
    }
    // L is the amount by which this language's main menu is wider than 188, as in 208 - 188 = 20
    // and 236 - 188 = 48. That puts the right edge of the choice, 724 - L, exactly on the left
    // edge of the menu, 912 - W. A new menu width in SeMenuW needs a matching L here and in
    // SeDrawShipChoice.
    const int32_t L = SeLang() == 0 ? 20 : SeLang() == 2 ? 48 : 0;
    const int32_t T = gGetTextWidth(gGetTextOrEmpty(10236), 1.0f);
    const int32_t Y = g_PirateChoiceMode == 0 ? 209 : 237;
    bool decide = SeDecidePressed();
    if (gEditPointed() && gEditPointRows(&cursor, 3, 724 - L - T - 24, 724 - L, Y) && gEditLeftDown()) decide = true;
    g_PirateChoiceCursor = cursor;
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        g_PirateChoiceOpen = 0;
        gPlaySe(3);
        return;
    }
    if (!decide) return;
    gDisableInputThisFrame();
    const int32_t slot = g_PirateChoiceSlots[cursor];
    if (g_PirateChoiceMode == 0) {
        SeStartBuild(e, slot);
        return;
    }
    // The slot is stored before mSlotRecord is called, since that call takes no slot of its own.
    e->mShipSlot = static_cast<uint8_t>(slot);
    g_BattleMapLoaded = 0;
    clsPirate& R = e->mSlotRecord();
    gCheckPirateRecord(&R);
    // Part 0 is the body, and an id of 0 means that no ship is stored in this slot.
    if (R.mPartIds[0] == 0) {
        gPlaySe(4);
        SeShipMessage(g_UiColorRed, 60, 20229);
        return;
    }
    // Boarding the deck is the crew screens' work; the build stays. The
    // camera comes in close, as the deck's own set-up then takes it.
    gPlaySe(1);
    g_GameCamera.mSetDistance(500.0f, 0.0f);
    g_GameCamera.mSetAngles(1031.324f, -7734.93f, 0.0f, 0.0f);
    gReadCameraRotateInput();
    e->mCursorStart[0] = g_Cursor.mPos[0];
    e->mCursorStart[1] = g_Cursor.mPos[1];
    e->mCursorStart[2] = g_Cursor.mPos[2];
    g_GameCamera.mSetAngles(3.1415927f / 6.0f, -3.0f * 3.1415927f / 4.0f, 0.0f, 0.0f);
    g_EventActors[0].mReset();
    e->mDeckEnterPending = 1;
    e->mState = 6;
    gSetDirectionInputMode(1);
}

// Repeats the geometry of SeShipChoiceInput, so the rows and the pointer areas must be changed
// together. The window top is 511 - 28 * 11 = 203 for building and 231 for boarding, and the rows
// start 6 below it at 209 and 237.
void SeDrawShipChoice(const clsPirateEdit&) {
    const int32_t L = SeLang() == 0 ? 20 : SeLang() == 2 ? 48 : 0;
    const int32_t T = gGetTextWidth(gGetTextOrEmpty(10236), 1.0f);
    const int32_t Y = g_PirateChoiceMode == 0 ? 209 : 237;
    gDrawWindowFrame(892 - 168 - L - (T + 24), 511 - 28 * (g_PirateChoiceMode == 0 ? 11 : 10), 35, T + 24,
                     3 * 28 + 12, 7);
    for (int32_t r = 0; r < 3; ++r) {
        bool grey = false;
        // Only boarding greys out empty ships, as building may start from nothing. A grey row can
        // still be highlighted, and confirming it brings the red message.
        if (g_PirateChoiceMode == 1) grey = g_GameWork.pirates[r].mPartIds[0] == 0;
        gDrawText(724 - L - T - 14, Y + 28 * r, 35, grey ? g_UiColorShade : g_UiColorBase,
                  gGetTextOrEmpty(static_cast<uint32_t>(10236 + r)), 7, 0);
    }
    gDrawCursorArrow(724 - L - T - 24, Y + 28 * g_PirateChoiceCursor, 34, 1);
    char help[256];
    std::snprintf(help, sizeof help, "%s%s", gGetTextOrEmpty(static_cast<uint32_t>(10236 + g_PirateChoiceCursor)),
                  gGetTextOrEmpty(g_PirateChoiceMode == 0 ? 80708 : 80709));
    gEditScreenHooks().mDrawBottomHelpBar(help, g_UiColorBase);
}

// Handles input first and draws afterwards. While the ship choice is open it takes all the input
// and the eight menu rows are only drawn. Rows 2 to 4 are drawn grey and end in the default case,
// which just plays sound 4. The row order ties together kRows, kHelp, the grey test and the
// switch.
void SeMainMenuStep(clsPirateEdit* e) {
    static constexpr uint32_t kRows[8] = {10786, 10787, 10605, 10788, 10790, 10789, 10415, 10025};
    static constexpr uint32_t kHelp[8] = {40114, 40036, 40209, 40256, 40035, 40154, 40152, 40076};
    const int32_t W = SeMenuW();
    if (g_PirateChoiceOpen != 0) {
        g_PirateChoiceCount = 3;
        for (int32_t r = 0; r < 3; ++r) {
            g_PirateChoiceSlots[r] = static_cast<int16_t>(r);
            g_PirateChoiceEnabled[r] = 1;
        }
        if (!SePopup()) SeShipChoiceInput(e);
    } else if (!SePopup()) {
        SeMoveCursor(&e->mMenuCursor, 8);
        bool decide = SeDecidePressed();
        if (gEditPointed() && gEditPointRows(&e->mMenuCursor, 8, 912 - W, 912, 202) && gEditLeftDown()) decide = true;
        if (gEditCancelPressed()) {
            SeLeaveFacility();
            return;
        }
        if (decide) {
            gDisableInputThisFrame();
            switch (e->mMenuCursor) {
                case 0:
                case 1:
                    g_PirateChoiceOpen = 1;
                    g_PirateChoiceMode = e->mMenuCursor;
                    g_PirateChoiceCursor = 0;
                    // Under ZANT_TRACE_SCRIPTS: the ship choice of building
                    // (0) or of boarding (1) opened.
                    gTraceScriptStart("shipedit choice", g_PirateChoiceMode);
                    gPlaySe(1);
                    break;
                case 5:
                    gPirateEditSetState(kPirateEditSurvivalState);
                    gPlaySe(1);
                    break;
                case 6:
                    script.mStartTalk(SekShipHelpTalk, 0, 0, nullptr);
                    e->mState = 32;
                    gPlaySe(1);
                    break;
                case 7:
                    gEditScreenHooks().mOpenOptions();
                    e->mState = 33;
                    gPlaySe(1);
                    break;
                default: gPlaySe(4); break;
            }
        }
    }
    // The input above may have started a build, boarding, the help talk or the options, so the
    // menu is not drawn over the new state in the same frame.
    if (e->mState != 0) return;
    DrawFacilityCaption(SekShipFacility, 35, 20);
    gEditScreenHooks().mDrawMoneyBox(724, 432, 35);
    gDrawWindowFrame(912 - W, 196, 35, W, 236, 7);
    for (int32_t r = 0; r < 8; ++r) {
        const bool grey = r >= 2 && r <= 4;
        gDrawText(922 - W, 202 + 28 * r, 20, grey ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(kRows[r]), 7, 0);
    }
    if (g_PirateChoiceOpen == 0) {
        gDrawCursorArrow(922 - W, 202 + 28 * e->mMenuCursor, 10, 1);
        const int32_t row = e->mMenuCursor >= 0 && e->mMenuCursor < 8 ? e->mMenuCursor : 0;
        gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[row]), g_UiColorBase);
    } else {
        SeDrawShipChoice(*e);
    }
}

// ---------------------------------------------------------------- building windows

int32_t SeGuideW() {
    switch (SeLang()) {
        case 0: return 11;
        case 2: return 13;
        case 4: case 5: return 6;
        default: return 7;
    }
}

// The show/hide button (text 10832) at the lower right: from x 902 - 24w
// over the text's width; y 438-466, or 410-438 in the slot list and the
// part choice while hidden.
bool SeShowHideClicked(const clsPirateEdit& e) {
    if (!gEditLeftDown()) return false;
    const int32_t x0 = 902 - 24 * SeGuideW();
    const int32_t y0 = e.mState != 15 && e.mHideToggle == 0 ? 410 : 438;
    return SePointerIn(x0, y0, x0 + gGetTextWidth(gGetTextOrEmpty(10832), 1.0f), y0 + 28);
}

// The show/hide switch; answers true while the windows are shown.
bool SePartGuideStep(clsPirateEdit* e) {
    // States 15 to 17 run this before their own input and skip that input while it answers false.
    // Hiding can be switched by button 5 or by a click, and cancel while hidden brings the windows
    // back.
    const bool shown = e->mHideToggle != 0;
    bool toggle = gIsButtonPressed(5, 0) == 2 || (!SePopup() && SeShowHideClicked(*e));
    if (!shown && gEditCancelPressed()) toggle = true;
    if (toggle) {
        // The input is used up here because the caller goes on in the same frame with the new
        // answer. Otherwise the cancel that brings the windows back would also be taken as cancel
        // by the slot list or the part choice.
        gDisableInputThisFrame();
        gPlaySe(1);
        e->mHideToggle = shown ? 0 : 1;
        const int32_t v = e->mHideToggle;
        e->mShowEditMenu = e->mShowSlotList = e->mShowPartChoice = v;
        // Hiding the windows turns the camera to the whole ship, with an offset chosen by the type
        // of the body in slot 0. Type 0 gives the target 384, -20, 420, and a type outside the
        // table falls back to 360, 0, 360. Without a body the camera stays where it is, and
        // showing the windows again does not move it back here.
        if (v == 0 && e->mPartKeys[0] != -1) {
            static constexpr int32_t kView[10][3] = {{24, -20, 60}, {12, -20, 36}, {30, -20, 72}, {24, -12, 36},
                                                     {30, -16, 60}, {78, -26, 60}, {18, -12, 24}, {18, -12, 24},
                                                     {18, -12, 24}, {24, -20, 60}};
            const int32_t t = gShipPartFitType(gShipPartRowOfKey(e->mPartKeys[0]));
            const int32_t* d = t >= 0 && t < 10 ? kView[t] : nullptr;
            g_GameCamera.mSetTarget(360.0f + (d ? d[0] : 0), d ? static_cast<float>(d[1]) : 0.0f,
                                    360.0f + (d ? d[2] : 0), 6.0f);
        }
    }
    stcPirateGuideBox boxes[2];
    // The boxes are fetched after the switch, so they already match the new state, and they are
    // drawn while the windows are hidden too. A text number of 0 marks an unused line.
    const int32_t n = gPirateGuideBoxes(e->mState, e->mHideToggle != 0, SeLang(), boxes);
    gSetWindowSkin(3);
    for (int32_t i = 0; i < n; ++i) {
        const stcPirateGuideBox& b = boxes[i];
        gDrawWindowFrame(b.mX, b.mY, 35, b.mW, b.mH, 6);
        for (int32_t line = 0; line < 2; ++line) {
            if (b.mText[line] == 0) continue;
            gDrawText(b.mX + 10, b.mY + 6 + 28 * line, 35, SekNeutralColour, gGetTextOrEmpty(b.mText[line]), 7, 0);
        }
    }
    // Every place that sets skin 3 returns to 0 afterwards, so the windows drawn next do not
    // inherit it.
    gSetWindowSkin(0);
    return e->mHideToggle != 0;
}

// The guide's pointer buttons of the slot list and the part choice while
// the windows are shown: 0 none, 1 decide (10001), 2 back (10002), 3 the
// remove or discard line (10831 or 10833).
int32_t SeGuideButton(const clsPirateEdit& e) {
    // Answers only in the frame of a click. The first box holds decide above back, and the second
    // holds remove or discard on its upper line, so anything but exactly two boxes gives no
    // button.
    if (!gEditLeftDown() || e.mHideToggle == 0) return 0;
    stcPirateGuideBox boxes[2];
    if (gPirateGuideBoxes(e.mState, true, SeLang(), boxes) != 2) return 0;
    const stcPirateGuideBox& a = boxes[0];
    if (SePointerIn(a.mX, 410, a.mX + a.mW, 438)) return 1;
    if (SePointerIn(a.mX, 438, a.mX + a.mW, 466)) return 2;
    const stcPirateGuideBox& b = boxes[1];
    if (SePointerIn(b.mX, 410, b.mX + b.mW, 438)) return 3;
    return 0;
}

// Equal values are neutral, a higher one is blue and a lower one red; reverse swaps blue and red.
// With 10 as the current value, 12 is blue normally and red when reversed.
const int32_t* SeCompare(int32_t shown, int32_t current, bool reverse) {
    if (shown == current) return SekNeutralColour;
    const bool up = shown > current;
    return (up != reverse) ? SekBlueColour : SekRedColour;
}

// Shows the ship's four totals and its skills, as they would be with the given part. The edit menu
// and the slot list pass -1 because they have no highlighted part. In the part choice the compared
// values were recomputed by gPirateOpenPartChoice after it had emptied the chosen slot.
void SeDrawPartPreview(const clsPirateEdit& e, int32_t key) {
    if (e.mHideToggle == 0) return;
    int32_t totals[4];
    e.mPreviewValues(key, totals);
    const int32_t current[4] = {e.mCrewCapacity, e.mShipStatA, e.mShipStatB, e.mPartBonusSum};
    const uint32_t t = SeLang();
    const int32_t x = t == 2 ? 556 : 604, w = t == 2 ? 356 : 308;
    gSetWindowSkin(3);
    gDrawWindowFrame(x, 27, 35, w, 160, 7);
    gDrawWindowPanel(x, 61, 35, w, 7);
    gDrawText(x + 10, 33, 35, g_UiColorBase, gGetTextOrEmpty(10848), 7, 0);
    static constexpr uint32_t kLabels[4] = {60404, 60403, 60440, 60148};
    static constexpr uint32_t kFormats[4] = {600001, 600001, 80896, 80897};
    char values[4][64];
    for (int32_t i = 0; i < 4; ++i) gPirateValueText(values[i], sizeof values[i], kFormats[i], totals[i]);
    // The four values start at one x: the right edge less value B's width.
    const int32_t vx = x + w - gGetTextWidth(values[2], 1.0f) - 10 - (t == 0 || t == 2 ? 24 : 0);
    for (int32_t i = 0; i < 4; ++i) {
        gDrawText(x + 10, 69 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kLabels[i]), 7, 0);
        gDrawText(vx, 69 + 28 * i, 35, gShipValueColour(i, totals[i], current[i]), values[i], 7, 0);
    }
    stcPirateSkillLine lines[kShipPartSlots];
    const int32_t n = gPiratePreviewSkillLines(&e, key, lines);
    // Each skill takes 28 below a 48 high frame, so three skills need 132. With no skill the
    // height is 76, which is room for the single line of text 60005.
    gDrawWindowFrame(604, 189, 35, 308, n == 0 ? 76 : 28 * n + 48, 7);
    gDrawWindowPanel(604, 223, 35, 308, 7);
    gDrawText(614, 195, 35, g_UiColorBase, gGetTextOrEmpty(10849), 7, 0);
    for (int32_t i = 0; i < n; ++i) {
        char name[64];
        gDrawText(614, 231 + 28 * i, 35, lines[i].mBlue != 0 ? SekBlueColour : g_UiColorBase,
                  gGetSkillRowName(lines[i].mSkill, name, sizeof name), 7, 0);
    }
    if (n == 0) gDrawText(614, 231, 35, g_UiColorBase, gGetTextOrEmpty(60005), 7, 0);
    gSetWindowSkin(0);
}

// The part choice's information windows: the highlighted part's name, its
// crew value, values A and B and obtained bonus, and its skill line.
void SeDrawPartInfo(int32_t key) {
    const uint8_t* row = gShipPartRowOfKey(key);
    if (row == nullptr) return;
    gDrawWindowFrame(48, 225, 35, 260, 40, 7);
    char text[96];
    // The name starts two bytes into the row, and at most 31 bytes of it are read, so a name that
    // fills its field without a terminator does not run on into the data behind it.
    std::snprintf(text, sizeof text, "%.31s", reinterpret_cast<const char*>(row + 2));
    gDrawText(58, 231, 35, g_UiColorBase, text, 7, 0);
    gDrawWindowFrame(48, 261, 35, 260, 180, 7);
    const int32_t values[4] = {gShipPartCrew(row), gShipPartStatA(row), gShipPartStatB(row), gShipObtainedBonus(key)};
    for (int32_t k = 0; k < 4; ++k) {
        gDrawText(58, 267 + 28 * k, 35, g_UiColorBase, gGetTextOrEmpty(static_cast<uint32_t>(80712 + k)), 7, 0);
        std::snprintf(text, sizeof text, "%d", values[k]);
        // Subtracting the text width lines the numbers up on their right edge at x 298.
        gDrawText(298 - gGetTextWidth(text, 1.0f), 267 + 28 * k, 35, g_UiColorBase, text, 7, 0);
    }
    const int32_t skill = gShipObtainedSkill(key);
    if (skill != 0) {
        char name[64];
        gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60253), gGetSkillRowName(skill, name, sizeof name));
    } else {
        std::snprintf(text, sizeof text, "%s", gGetTextOrEmpty(60254));
    }
    gDrawText(58, 399, 35, g_UiColorBase, text, 7, 0);
}

// ---------------------------------------------------------------- states 15-17

void SeEditMenuStep(clsPirateEdit* e) {
    // The edit menu has no cancel of its own while it is shown; leaving goes through its third
    // row. Cancel only matters when the windows are hidden, where the guide step takes it.
    const bool shown = SePartGuideStep(e);
    if (shown && !SePopup()) {
        SeMoveCursor(&e->mEditMenuCursor, 3);
        bool decide = SeDecidePressed();
        if (gEditPointed() && gEditPointRows(&e->mEditMenuCursor, 3, 48, 332, 69) && gEditLeftDown()) decide = true;
        if (decide) {
            gDisableInputThisFrame();
            gPlaySe(1);
            switch (e->mEditMenuCursor) {
                case 0: e->mState = 16; break;
                case 1:
                    // The boxes for storing and for leaving open with the cursor on no, so a
                    // repeated decide does not confirm them by accident.
                    e->mStoreShipCursor = 1;
                    e->mState = 18;
                    break;
                default:
                    e->mLeaveCursor = 1;
                    e->mState = 21;
                    break;
            }
        }
    }
    if (!shown) return;
    gDrawWindowFrame(48, 27, 35, 284, 132, 6);
    gDrawText(130, 33, 35, g_UiColorBase, gGetTextOrEmpty(10823), 7, 0);
    static constexpr uint32_t kRows[3] = {10824, 10684, 10685};
    static constexpr uint32_t kHelp[3] = {40113, 40211, 40238};
    for (int32_t r = 0; r < 3; ++r) gDrawText(58 + 24, 69 + 28 * r, 35, g_UiColorBase, gGetTextOrEmpty(kRows[r]), 7, 0);
    const int32_t c = e->mEditMenuCursor >= 0 && e->mEditMenuCursor < 3 ? e->mEditMenuCursor : 0;
    gDrawCursorArrow(58, 65 + 28 * c, 34, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[c]), g_UiColorBase);
    SeDrawPartPreview(*e, -1);
}

void SeSlotListStep(clsPirateEdit* e) {
    const bool shown = SePartGuideStep(e);
    if (shown && !SePopup()) {
        SeMoveCursor(&e->mSlotCursor, kShipPartSlots);
        const int32_t slot = e->mSlotCursor + e->mSlotTop;
        bool decide = SeDecidePressed();
        if (gEditPointed() && gEditPointRows(&e->mSlotCursor, 6, 48, 380, 69) && gEditLeftDown()) decide = true;
        const int32_t button = SeGuideButton(*e);
        if (button == 1) decide = true;
        // Back is tested first, then remove, then decide, and only one of them acts per frame.
        if (gEditCancelPressed() || button == 2) {
            gDisableInputThisFrame();
            gPlaySe(3);
            e->mState = 15;
        } else if (gIsButtonPressed(9, 0) == 2 || SeMiddlePressed() || button == 3) {
            gDisableInputThisFrame();
            if (slot >= 0 && slot < kShipPartSlots && e->mPartKeys[slot] != -1) {
                gPlaySe(88);
                // The part is taken off the ship while its key is still in place, and only then
                // are the key, skill and id cleared. The values are recomputed last so that they
                // no longer count it. Setting mShipChanged makes leaving the build ask first.
                e->mRemovePart(slot);
                e->mPartKeys[slot] = -1;
                e->mPartSkills[slot] = {};  // its skill leaves with it
                g_PirateShip.mPartId[0][slot] = -1;
                g_PirateShip.mKindColour[slot][3] = 0.0f;
                e->mRecomputeShipValues();
                e->mShipChanged = 1;
            } else {
                gPlaySe(4);
            }
        } else if (decide && slot >= 0 && slot < kShipPartSlots) {
            gDisableInputThisFrame();
            gPirateOpenPartChoice(e, slot);
        }
    }
    if (!shown) return;
    const int32_t W = SeLang() == 0 || SeLang() == 2 ? 332 : SeLang() == 3 ? 308 : 294;
    gDrawWindowFrame(48, 27, 35, W, 216, 7);
    gDrawText(130, 33, 35, g_UiColorBase, gGetTextOrEmpty(10825), 7, 0);
    static constexpr uint32_t kEmpty[6] = {50008, 50007, 50009, 50011, 50010, 50006};
    static constexpr uint32_t kHelp[6] = {40241, 40240, 40242, 40244, 40243, 40239};
    for (int32_t r = 0; r < kShipPartSlots; ++r) {
        // A key without a part row shows the slot's own placeholder text in grey. kEmpty and kHelp
        // follow the slot order, so both must change if the slots are reordered.
        const uint8_t* row = gShipPartRowOfKey(e->mPartKeys[r]);
        char name[40];
        if (row != nullptr) std::snprintf(name, sizeof name, "%.31s", reinterpret_cast<const char*>(row + 2));
        else std::snprintf(name, sizeof name, "%s", gGetTextOrEmpty(kEmpty[r]));
        gDrawText(82, 69 + 28 * r, 35, row != nullptr ? g_UiColorBase : g_UiColorShade, name, 7, 0);
    }
    const int32_t c = e->mSlotCursor >= 0 && e->mSlotCursor < 6 ? e->mSlotCursor : 0;
    gDrawCursorArrow(58, 65 + 28 * c, 34, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[c]), g_UiColorBase);
    SeDrawPartPreview(*e, -1);
}

// Each frame this frees a part left over from opening, rebuilds the list, moves the cursor, brings
// the previewed part in line with the highlighted one, and then reads the buttons. The preview
// comes before the buttons, so cancel and choose find the highlighted part already standing on the
// ship.
void SePartChoiceStep(clsPirateEdit* e) {
    const int32_t slot = e->mSelSlot < kShipPartSlots ? e->mSelSlot : 0;
    // Frees the model of the part that gPirateOpenPartChoice took out, once, in the first frame of
    // this state. It has to run before mPlacePart below fills the same slot again.
    if (e->mFreeRemovedPending == 1) {
        e->mFreeRemovedPending = 0;
        const int32_t row = gShipPartModelRow(e->mRemovedKey);
        if (row >= 0) gReleaseModelRowBuffer(row);
        tovReleaseModelInstances(&g_PirateShip.mPartModels[0][slot]);
    }
    int32_t parts[kShipPartCapacity];
    const int32_t count = gShipObtainedOfSlot(slot, parts, kShipPartCapacity);
    const bool shown = SePartGuideStep(e);
    // With an empty list there is no valid entry to read from parts, so the screen goes back to
    // the slot list before the index is used.
    if (count == 0) {
        e->mState = 16;
        return;
    }
    if (shown && !SePopup()) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, e->mPartCursor, e->mPartTop, count, 5, 0);
        if (moved.mRow != e->mPartCursor || moved.mTop != e->mPartTop) gPlaySe(2);
        e->mPartCursor = static_cast<int16_t>(moved.mRow);
        e->mPartTop = static_cast<int16_t>(moved.mTop);
    }
    // mPartCursor is the row inside the window of five and mPartTop the first visible part, so
    // their sum is the place in the list. With cursor 2 and top 3 that is entry 5. A sum past the
    // end, possible once the list has become shorter, falls back to entry 0.
    int32_t at = e->mPartCursor + e->mPartTop;
    if (at < 0 || at >= count) at = 0;
    const int32_t key = parts[at];
    // The model is exchanged only when the highlighted part changes, not every frame. A preview
    // key of -1 means nothing is standing there yet, so the first part is placed without removing
    // one.
    if (key != e->mPreviewKey) {
        int32_t place[3];
        gShipPartPlacement(gShipPartRowOfKey(key), gShipPartFitType(gShipPartRowOfKey(e->mPartKeys[0])), place);
        g_GameCamera.mSetTarget(static_cast<float>(place[0] + 360), static_cast<float>(place[1]),
                                static_cast<float>(place[2] + 360), 6.0f);
        if (e->mPreviewKey != -1) e->mRemovePart(slot);
        e->mPlacePart(slot, key, true);
        gPirateShipPreviewFlag(slot) = 1;
        e->mPreviewKey = static_cast<int16_t>(key);
    }
    if (shown && !SePopup()) {
        bool decide = SeDecidePressed();
        // Only filled rows react to the pointer: with three parts and top 0 the count is 3, not 5.
        if (gEditPointed() && gEditPointRows(&e->mPartCursor, count - e->mPartTop < 5 ? count - e->mPartTop : 5, 48,
                                             308, 69) &&
            gEditLeftDown())
            decide = true;
        const int32_t button = SeGuideButton(*e);
        if (button == 1) decide = true;
        if (gEditCancelPressed() || button == 2) {
            gDisableInputThisFrame();
            gPirateCancelPartChoice(e);
            gPlaySe(3);
        } else if (gIsButtonPressed(9, 0) == 2 || SeMiddlePressed() || button == 3) {
            gDisableInputThisFrame();
            // The part that was fitted when the list was opened cannot be discarded, because
            // cancelling puts exactly this part back on the ship.
            if (key == e->mRemovedKey) {
                gPlaySe(4);
                gEditScreenHooks().mMessage2(g_UiColorRed, 60, gGetTextOrEmpty(20283), gGetTextOrEmpty(20264));
            } else {
                e->mDiscardKey = static_cast<int16_t>(key);
                e->mDiscardCursor = 1;
                e->mState = 19;
                gPlaySe(1);
            }
        } else if (decide) {
            gDisableInputThisFrame();
            gPirateChoosePart(e, key);
        }
    }
    // Cancel, choose and discard change the state above, and the list is then left undrawn for
    // this frame.
    if (!shown || e->mState != 17) return;
    gDrawWindowFrame(48, 27, 35, 260, 188, 7);
    gDrawText(106, 33, 35, g_UiColorBase, gGetTextOrEmpty(10826), 7, 0);
    for (int32_t r = 0; r < 5 && e->mPartTop + r < count; ++r) {
        const int32_t k = parts[e->mPartTop + r];
        const uint8_t* row = gShipPartRowOfKey(k);
        char name[40];
        std::snprintf(name, sizeof name, "%.31s", row != nullptr ? reinterpret_cast<const char*>(row + 2) : "");
        // Parts that do not fit are greyed but can still be highlighted and previewed;
        // gPirateChoosePart refuses them.
        gDrawText(82, 69 + 28 * r, 35, e->mPartFits(k) ? g_UiColorBase : g_UiColorShade, name, 7, 0);
    }
    gDrawCursorArrow(58, 65 + 28 * e->mPartCursor, 34, 1);
    SeDrawPartInfo(key);
    SeDrawPartPreview(*e, key);
}

// ---------------------------------------------------------------- states 18, 19, 21

void SeStoreShipStep(clsPirateEdit* e) {
    // A record with the crew mark gets a different question. The box is 24 * n + 20 wide and stays
    // centred on x 480 for each n: 19 gives x 242 and width 476, 14 gives x 302 and width 356.
    const bool crew = e->mSlotRecord().mKind == kPirateStoredCrewMark;
    const uint32_t lines[2] = {crew ? 10835u : 10845u, crew ? 10836u : 10017u};
    const int32_t n = SeLang() == 4 || SeLang() == 5 ? 14 : 19;
    const int32_t x = (940 - 24 * n) / 2;
    if (!SePopup()) {
        const int32_t answer = SeYesNoAnswer(&e->mStoreShipCursor, x, x + 24 * n + 20, 266);
        if (answer == 1) {
            e->mStoreShip();
            // Under ZANT_TRACE_SCRIPTS: the stored ship's body.
            gTraceScriptStart("shipedit stored ship", e->mSlotRecord().mPartIds[0]);
            e->mState = 15;
            return;
        }
        if (answer == 0) {
            e->mState = 15;
            return;
        }
    }
    SeDrawYesNoBox(x, 210, 24 * n + 20, 124, lines, 2, 454, e->mStoreShipCursor);
}

void SeDiscardStep(clsPirateEdit* e) {
    // Looks for the part in all stored ships, so that the question can warn when one of them uses
    // it. An id of 0 is an empty slot and is skipped. The key is signed and the stored ids are
    // unsigned, so without the cast a key with its top bit set would compare as negative and never
    // match.
    bool used = false;
    for (const clsPirate& stored : g_GameWork.pirates) {
        for (uint16_t k : stored.mPartIds) used = used || (k != 0 && k == static_cast<uint16_t>(e->mDiscardKey));
    }
    if (!SePopup()) {
        // The answer rows start at 300 below the four line question (182 + 6 + 112) and at 272
        // below the two line one (210 + 6 + 56).
        const int32_t answer = SeYesNoAnswer(&e->mDiscardCursor, 314, 646, used ? 300 : 272);
        if (answer == 1) {
            gPirateConfirmDiscard(e);
            return;
        }
        if (answer == 0) {
            e->mState = 17;
            return;
        }
    }
    if (used) {
        static constexpr uint32_t kLines[4] = {10828, 10829, 10830, 10017};
        SeDrawYesNoBox(182, 182, 596, 180, kLines, 4, 432, e->mDiscardCursor);
    } else {
        static constexpr uint32_t kLines[2] = {10827, 10017};
        SeDrawYesNoBox(314, 210, 332, 124, kLines, 2, 396, e->mDiscardCursor);
    }
}

void SeLeaveBuildStep(clsPirateEdit* e) {
    // An unchanged ship is taken down without asking. Otherwise yes drops the changes and clears
    // the mark, so the next build does not start out as changed, and no goes back to the edit
    // menu.
    if (e->mShipChanged == 0) {
        e->mTakeDownShip();
        g_PirateChoiceOpen = 0;
        return;
    }
    const uint32_t t = SeLang();
    const int32_t n = t == 0 ? 19 : t == 3 ? 21 : (t == 4 || t == 5) ? 13 : 17;
    const int32_t x = (940 - 24 * n) / 2;
    if (!SePopup()) {
        const int32_t answer = SeYesNoAnswer(&e->mLeaveCursor, x, x + 24 * n + 20, 286);
        if (answer == 1) {
            e->mTakeDownShip();
            e->mShipChanged = 0;
            gPlaySe(1);
            g_PirateChoiceOpen = 0;
            return;
        }
        if (answer == 0) {
            e->mState = 15;
            return;
        }
    }
    static constexpr uint32_t kLines[3] = {10846, 10017, 10699};
    SeDrawYesNoBox(x, 196, 24 * n + 20, 152, kLines, 3, 454, e->mLeaveCursor);
}

// One flag per slot, 1 while a preview from the part choice stands there. Cancelling and choosing
// set it back to 0.
uint8_t Seg_ShipPreviewFlags[kShipPartSlots] = {};

}  // namespace

// Returns a reference so that callers can assign to the flag directly. A slot out of range gives
// the flag of slot 0, so the reference is valid for any number.
uint8_t& gPirateShipPreviewFlag(int32_t slot) {
    return Seg_ShipPreviewFlags[slot >= 0 && slot < kShipPartSlots ? slot : 0];
}

const int32_t* gShipValueColour(int32_t line, int32_t shown, int32_t current) {
    return SeCompare(shown, current, line == 2);
}

// Takes the fitted part out of the slot and opens the list on it. If nothing has been obtained for
// the slot, only the message appears and the slot list stays.
void gPirateOpenPartChoice(clsPirateEdit* e, int32_t slot) {
    e->mSelSlot = static_cast<uint8_t>(slot);
    if (!gShipSlotHasObtained(slot)) {
        SeShipMessage(g_UiColorRed, 60, 20144);
        gPlaySe(4);
        return;
    }
    const int32_t key = e->mPartKeys[slot];
    if (key != -1) {
        int32_t parts[kShipPartCapacity];
        const int32_t count = gShipObtainedOfSlot(slot, parts, kShipPartCapacity);
        // Finds the fitted part in the list so that it is highlighted first. If it is not listed,
        // the list starts at entry 0. Cursor and top always add up to the found place.
        int32_t at = 0;
        while (at < count && parts[at] != key) ++at;
        if (at >= count) at = 0;
        e->mPartCursor = static_cast<int16_t>(at < 5 ? at : 5);
        e->mPartTop = static_cast<int16_t>(at - e->mPartCursor);
    } else {
        e->mPartCursor = e->mPartTop = 0;
    }
    // Kept so that gPirateCancelPartChoice can put the part back; -1 means the slot was empty. Its
    // model is not freed here but marked for the first frame of state 17.
    e->mRemovedKey = static_cast<int16_t>(key);
    e->mPartKeys[slot] = -1;
    g_PirateShip.mPartId[0][slot] = -1;
    e->mRecomputeShipValues();
    g_PirateShip.mKindColour[slot][3] = 0.5f;
    e->mFreeRemovedPending = key != -1 ? 1 : 0;
    e->mPreviewKey = -1;
    e->mState = 17;
    gPlaySe(1);
}

// Undoes the part choice: the preview comes off if one is standing, the part from before goes back
// as a real one, and the values are recomputed last. mShipChanged is not touched, so looking
// through parts and cancelling does not bring up the question on leaving.
void gPirateCancelPartChoice(clsPirateEdit* e) {
    const int32_t slot = e->mSelSlot < kShipPartSlots ? e->mSelSlot : 0;
    if (e->mPreviewKey != -1) e->mRemovePart(slot);
    e->mPreviewKey = -1;
    gPirateShipPreviewFlag(slot) = 0;
    g_PirateShip.mPartId[0][slot] = -1;
    if (e->mRemovedKey != -1) e->mPlacePart(slot, e->mRemovedKey, false);
    e->mRecomputeShipValues();
    e->mState = 16;
}

bool gPirateChoosePart(clsPirateEdit* e, int32_t key) {
    const int32_t slot = e->mSelSlot < kShipPartSlots ? e->mSelSlot : 0;
    // This test comes before any change, so a refused part leaves the preview and the list as they
    // were.
    if (!e->mPartFits(key)) {
        gPlaySe(4);
        gEditScreenHooks().mMessage2(g_UiColorRed, 90, gGetTextOrEmpty(20338), gGetTextOrEmpty(20141));
        return false;
    }
    e->mShipChanged = 1;
    gPlaySe(87);
    // The preview is removed and the same part placed again with false as the last argument, which
    // here marks a fitted part and not a preview.
    if (e->mPreviewKey != -1) e->mRemovePart(slot);
    gPirateShipPreviewFlag(slot) = 0;
    e->mPlacePart(slot, key, false);
    const int32_t skill = gShipObtainedSkill(key);
    // A part without a skill writes an empty entry, so the skill of the part it replaces does not
    // stay behind.
    e->mPartSkills[slot] = skill != 0 ? stcShipPartSkill{key, skill, 1} : stcShipPartSkill{};
    e->mRecomputeShipValues();
    e->mPreviewKey = -1;
    // The old part has been replaced for good, so there is nothing left to put back.
    e->mRemovedKey = -1;
    e->mState = 16;
    return true;
}

void gPirateConfirmDiscard(clsPirateEdit* e) {
    const int32_t key = e->mDiscardKey;
    // The discarded part must no longer count as the standing preview. With -1 the part choice
    // places the next highlighted part without first removing this one.
    if (e->mPreviewKey == key) e->mPreviewKey = -1;
    const int32_t left = e->mDiscardPart(key);
    if (left > 0) {
        e->mState = 17;
        // Steps the highlight back by one, by the row first and by the top once the row is 0. With
        // cursor 0 and top 2 the top becomes 1. At the very start nothing moves and the next part
        // takes the place.
        if (e->mPartCursor > 0) --e->mPartCursor;
        else if (e->mPartTop > 0) --e->mPartTop;
    } else {
        e->mState = 16;
    }
    SeShipMessage(SekBlueColour, 60, 20160);
    gPlaySe(88);
}

// Runs one step per call, so a state set by a step is handled from the next call on. False tells
// the caller that the state is not one of these screens, as with 6, 32 and 33, which are entered
// from the main menu.
bool gPirateBuildStep(clsPirateEdit* e) {
    switch (e->mState) {
        case 0: SeMainMenuStep(e); return true;
        case 15: SeEditMenuStep(e); return true;
        case 16: SeSlotListStep(e); return true;
        case 17: SePartChoiceStep(e); return true;
        case 18: SeStoreShipStep(e); return true;
        case 19: SeDiscardStep(e); return true;
        case 21: SeLeaveBuildStep(e); return true;
        default: return false;
    }
}
