/*
 * Runs the torture room as a state machine whose stack lives in g_TortureRoom. Once a frame
 * gTortureRoomStep has RoomRun call the body of the top state; a body normally just files a
 * request, which gTortureRoomApplyRequest carries out after the body returns. State 0 picks a
 * guest, 1 is the main menu, 2 to 4 run the torture list, the act and its results, 5 and 6 do the
 * same for negotiation, 9 waits for the leaving script and 8 makes the step close the room. The
 * guest record is looked up again through the selected list index, while its battle unit is kept
 * in mGuestUnit from spawn to release. The lists hold database row indices with parallel arrays
 * for marks and states, so they are rebuilt whenever the uses or the guest change.
 */
#include "game/rt560e/task/field/torture_room.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/gamefuncs/treasure.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "game/rt560e/task/field/field_screen_hooks.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/field/field_walk.h"

stcTortureRoom g_TortureRoom = {};
// The effect animation played over the guest: gTortureApply creates it, state 3 steps it, and
// RoomAfterTorture resets it once talk, scripts and popups have ended.
ChrAnmObj g_TortureRoomActor;

namespace {

constexpr int32_t kRoomBaseTask = 7;
constexpr int32_t kRoomWalkTask = 14;
constexpr uint32_t kRoomMouseLeft = 0x1;
constexpr uint32_t kRoomMouseRight = 0x400;
constexpr uint32_t kRoomWheelUp = 0x200000;
constexpr uint32_t kRoomWheelDown = 0x400000;
// Row height in pixels, shared by the drawing and by RoomHoverRow; the two must agree or the
// pointer picks a different row than the one shown.
constexpr int32_t kRoomRow = 28;
const int32_t kRoomCaptionColour[4] = {20, 16, 8, 128};
const int32_t kRoomMessageColour[4] = {16, 16, 64, 128};
const int32_t kRoomPurple[4] = {96, 48, 128, 128};
const int32_t kRoomGreen[4] = {32, 112, 32, 128};

uint32_t RoomLanguage() {
    const stcLanguageInfo* info = gGetLanguageInfo();
    return info != nullptr ? info->mTextLanguage : 0;
}

bool RoomPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

// A missing mouse hook reads as not pressed, so the room also works with buttons alone.
bool RoomMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

void RoomClearMouse() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}

// The list row under the pointer within [x0, x1) of rows from y 73; -1.
int32_t RoomHoverRow(int32_t rows, int32_t x1) {
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition == nullptr) return -1;
    int32_t x = 0, y = 0;
    s.mMousePosition(&x, &y);
    // The y test has to come before the division: a pointer slightly above the list, say y 60,
    // gives -13 / 28, which truncates to 0 and would count as the first row.
    if (x < 48 || x >= x1 || y < 73) return -1;
    // For example y 130 gives 57 / 28 = 2, the third row; a result at or past the row count is no
    // row.
    const int32_t row = (y - 73) / kRoomRow;
    return row < rows ? row : -1;
}

bool RoomScriptRunning() { return script.mIsAnyScriptRunning(); }
bool RoomTalkRunning() { return script.mIsTalkActive(); }
bool RoomPopups() {
    const stcFieldWalkHooks& h = gFieldWalkHooks();
    return h.mPopupCount() != 0 || h.mMessageCount() != 0 || h.mCharaPopupCount() != 0;
}
// The stricter wait, used after an act: popups, scripts and talk must all have ended. The main
// menu tests scripts and popups alone.
bool RoomBusy() { return RoomPopups() || RoomScriptRunning() || RoomTalkRunning(); }
bool RoomUseLeft() { return g_GameWork.mIsByte844208BelowLimit(); }

// Null for an index outside the table or a table without rows, so the callers that draw or apply a
// row can skip it.
const uint8_t* TortureRow(int32_t i) {
    return i >= 0 && i < g_TortureData.mCount && g_TortureData.mRows != nullptr ? g_TortureData.mRows[i].mBytes
                                                                                 : nullptr;
}
const uint8_t* NegotiationRow(int32_t i) {
    return i >= 0 && i < g_TortureNegotiationData.mCount && g_TortureNegotiationData.mRows != nullptr
               ? g_TortureNegotiationData.mRows[i].mBytes
               : nullptr;
}

// A text field of a row, bounded by the next field.
void RowText(const uint8_t* row, size_t at, size_t size, char* out, size_t outSize) {
    // The field may fill its whole width without a terminator, hence strnlen with the field size.
    // Longer text is cut to outSize - 1 to leave room for the zero, so outSize must be at least 1.
    const size_t n = std::min(strnlen(reinterpret_cast<const char*>(row + at), size), outSize - 1);
    std::memcpy(out, row + at, n);
    out[n] = '\0';
}

// Starts one of two scripts: baseTask when the room runs under task 7, other under any other task.
// Both receive battle action slot 0, which is cleared and refilled here, so anything left in that
// slot is lost. The actor must be an element of g_BattleUnits, because its index is taken by
// pointer difference; null means no actor.
void RoomStartScript(uint32_t baseTask, uint32_t other, clsCharacter* actor) {
    stcBattleAction& action = g_BattleActions[0];
    action.mClear();
    if (actor != nullptr) action.mAddActor(static_cast<int32_t>(actor - g_BattleUnits));
    action.mTargetX = static_cast<int16_t>(g_Cursor.mPos[0]);
    action.mTargetZ = static_cast<int16_t>(g_Cursor.mPos[2]);
    gStartScript(gGetCurrentTaskId() == kRoomBaseTask ? baseTask : other, &action);
}

void RoomLeaveScript() { RoomStartScript(73, 77, nullptr); }

// Files a push and returns; the calling body runs on in its old state, and the new state has its
// first turn on the next frame.
void RoomPush(int32_t state) { gTortureRoomSetState(state, 0); }

void RoomUsesHeader() {
    char text[128];
    // Clamped at 0 so that a use count above the limit never shows as a negative number left.
    gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60352),
                    std::max(0, g_GameWork.g_TortureUseLimit - g_GameWork.g_TortureUseCount));
    gDrawWindowFrame(48, 27, 35, 302, 40, 7);
    gDrawText(58, 33, 20, g_UiColorBase, text, 0, 0);
}

void RoomGuestStatus() {
    const stcGuestRecord* guest = gTortureRoomGuest();
    if (guest != nullptr) gFieldScreenHooks().mCharaStatusWindow(48, 281, &guest->chara, 100);
}

// ---- state 0

void RoomGuestChoiceStep() {
    if (RoomScriptRunning()) return;
    const int32_t pick = gFieldScreenHooks().mGuestListPicker();
    if (pick == -1) {
        // State 8 has no body. RoomRun applies this request at the end of the same frame, and
        // gTortureRoomStep then sees 8 and closes the room.
        gDisableInputThisFrame();
        gTortureRoomSetState(8, 1);
        return;
    }
    if (pick == 1) {
        // The spawn comes before the script start because the script takes the unit as its actor.
        // mGuestUnit stays null when the spawn fails, which RoomStartScript accepts and the
        // visibility call below tests for.
        gTortureRoomSpawnGuest();
        gTortureRoomSetState(1, 1);
        g_TortureRoom.mSkipDraw = 1;
        RoomStartScript(70, 75, g_TortureRoom.mGuestUnit);
        // Hides the ship parts for the stay; RoomLeavingStep shows them again.
        gSetFieldShipPartsShown(0);
        if (g_TortureRoom.mGuestUnit != nullptr) g_TortureRoom.mGuestUnit->mSetVisibleQuiet(0);
        return;
    }
    gTortureRoomCaption();
}

// ---- state 1

void RoomMainDraw() {
    // Rows stand at y 73, 101 and 129. The first is shaded when no use is left, and its help then
    // turns to text 20100, the same text RoomMainChoose shows in red when the row is chosen
    // anyway.
    RoomUsesHeader();
    gDrawWindowFrame(48, 67, 35, 302, 96, 7);
    gDrawText(58, 73, 20, RoomUseLeft() ? g_UiColorBase : g_UiColorShade, gGetTextOrEmpty(10383), 0, 0);
    gDrawText(58, 73 + kRoomRow, 20, g_UiColorBase, gGetTextOrEmpty(10384), 0, 0);
    gDrawText(58, 73 + 2 * kRoomRow, 20, g_UiColorBase, gGetTextOrEmpty(10363), 0, 0);
    gDrawCursorArrow(58, 73 + kRoomRow * g_TortureRoom.mMainCursor, 10, 1);
    RoomGuestStatus();
    const int32_t c = g_TortureRoom.mMainCursor;
    gDrawHelpBar(gGetTextOrEmpty(c == 0 ? (RoomUseLeft() ? 40216 : 20100) : (c == 1 ? 40190 : 40234)), g_UiColorBase,
                 502, 40, 480);
}

void RoomMainChoose(int32_t row) {
    stcTortureRoom& r = g_TortureRoom;
    if (row == 0) {
        // The list is built before the tests, so state 2 finds its rows and marks ready on its
        // first frame. If the guest may not be tortured or no row fits, nothing happens and no
        // sound plays.
        const int32_t n = gBuildTortureList();
        if (gTortureRoomCanTorture() && n > 0) {
            if (RoomUseLeft()) {
                gPlaySe(1);
                RoomPush(2);
                // Resetting the cursor after RoomPush is fine, as the push takes effect only when
                // this body has returned.
                r.mTortureCursor = r.mTortureTop = 0;
            } else {
                gFieldScreenHooks().mMessageWindowAuto(-1, 164, 60, g_UiColorRed, gGetTextOrEmpty(20100));
                gPlaySe(4);
            }
        }
    } else if (row == 1) {
        // Opening the list only when it has rows also keeps RoomListStep from being entered with a
        // count of 0.
        if (gBuildNegotiationList() > 0) {
            gPlaySe(1);
            RoomPush(5);
            r.mNegotiationCursor = r.mNegotiationTop = 0;
        }
    } else {
        gPlaySe(3);
        // State 9 waits for the script started on the next line, so both calls belong together;
        // the cancel branch of RoomMainMenu does the same.
        RoomPush(9);
        RoomLeaveScript();
    }
}

void RoomMainMenu() {
    stcTortureRoom& r = g_TortureRoom;
    // Flag 3665 works as a one-shot request: the gradient and the guest's pose are set once and
    // the flag is cleared, so later frames skip the block. Flag 3414 chooses the red gradient, as
    // it does in gTortureRoomClose.
    if (gCheckGameFlag(3665) != 0) {
        static const int32_t kRed[4] = {128, 32, 32, 128};
        static const int32_t kBlue[4] = {64, 64, 128, 128};
        static const int32_t kBlack[4] = {0, 0, 0, 128};
        const int32_t* top = gCheckGameFlag(3414) != 0 ? kRed : kBlue;
        gBgSetGradientColours(top, top, kBlack, kBlack);
        gClearGameFlag(3665);
        gTortureRoomPose();
    }
    // Popups and scripts both block input, but the drawing below is held back by scripts alone, so
    // the menu stays visible beneath a popup.
    if (!RoomScriptRunning() && !RoomPopups()) {
        stcListCursor c{};
        gUpdateListCursor(&c, r.mMainCursor, r.mMainTop, 3, 3, 1);
        r.mMainCursor = c.mRow;
        r.mMainTop = c.mTop;
        const int32_t hover = RoomHoverRow(3, 350);
        // The pointer is applied after the buttons, so while it rests on a row it overrides a
        // cursor moved by the buttons in the same frame.
        if (hover >= 0 && hover != r.mMainCursor) {
            r.mMainCursor = hover;
            gPlaySe(2);
        }
        // A left click decides only while the pointer is on a row; the decide button acts on the
        // cursor wherever the pointer is.
        if (RoomPressed(g_DecideButton) || (hover >= 0 && RoomMouse(kRoomMouseLeft))) {
            gDisableInputThisFrame();
            RoomClearMouse();
            RoomMainChoose(r.mMainCursor);
        } else if (RoomPressed(g_CancelButton) || RoomMouse(kRoomMouseRight)) {
            gDisableInputThisFrame();
            RoomClearMouse();
            gPlaySe(3);
            RoomPush(9);
            RoomLeaveScript();
        }
    }
    if (r.mSkipDraw == 0 && !RoomScriptRunning()) RoomMainDraw();
}

// ---- states 2 and 5: the lists

int32_t RoomListRightEdge(bool torture) {
    const uint32_t lang = RoomLanguage();
    // Each value is 48 plus the frame width that RoomTortureDraw uses for the language: 358 gives
    // 406, 356 gives 404 and 302 gives 350. Change both places together, or the clickable area
    // stops matching the frame.
    if (torture) return lang == 2 ? 406 : (lang == 3 ? 404 : 350);
    // Again 48 plus the frame width, here the 350 or 302 of RoomNegotiationDraw.
    return lang <= 2 ? 350 + 48 : 350;
}

// The list step shared by both lists: cursor, pointer, wheel; answers 1 on
// a decide, -1 on cancel, 0 otherwise.
int32_t RoomListStep(int32_t count, int32_t* cursor, int32_t* top, int32_t rightEdge) {
    // Count must be at least 1: with no visible row the clamp in the wheel branch would get an
    // upper bound below its lower one.
    stcListCursor c{};
    gUpdateListCursor(&c, *cursor, *top, count, kTortureVisibleRows, 0);
    *cursor = c.mRow;
    *top = c.mTop;
    const int32_t visible = std::min(count, kTortureVisibleRows);
    const int32_t hover = RoomHoverRow(visible, rightEdge);
    // Hover counts from the first visible row while the cursor counts from the start of the list,
    // so with top 3 and hover 2 the cursor becomes 5.
    if (hover >= 0 && *top + hover != *cursor) {
        *cursor = *top + hover;
        gPlaySe(2);
    }
    // The wheel moves the window, and the cursor is then pulled inside it: if top goes from 0 to
    // 2, a cursor at 0 becomes 2. Without the clamp the arrow would be drawn outside the frame.
    if (RoomMouse(kRoomWheelDown) || RoomMouse(kRoomWheelUp)) {
        *top = gListWheelTop(*top, count, kTortureVisibleRows, RoomMouse(kRoomWheelDown));
        *cursor = std::clamp(*cursor, *top, *top + visible - 1);
    }
    if (RoomPressed(g_DecideButton) || (hover >= 0 && RoomMouse(kRoomMouseLeft))) {
        // Input is switched off and the mouse events dropped before answering, so that the same
        // press is not taken a second time.
        gDisableInputThisFrame();
        RoomClearMouse();
        return 1;
    }
    if (RoomPressed(g_CancelButton) || RoomMouse(kRoomMouseRight)) {
        gDisableInputThisFrame();
        RoomClearMouse();
        return -1;
    }
    return 0;
}

void RoomTortureDraw() {
    const stcTortureRoom& r = g_TortureRoom;
    const uint32_t lang = RoomLanguage();
    RoomUsesHeader();
    const int32_t rows = std::min<int32_t>(r.mTortureCount, kTortureVisibleRows);
    gDrawWindowFrame(48, 67, 35, lang == 3 ? 356 : (lang == 2 ? 358 : 302), kRoomRow * rows + 12, 7);
    for (int32_t i = 0; i < rows; ++i) {
        // Rows and marks are parallel arrays indexed by list position; the value in mTortureRows
        // is the index into the database table.
        const int32_t at = r.mTortureTop + i;
        const uint8_t* row = TortureRow(r.mTortureRows[at]);
        if (row == nullptr) continue;
        char name[65];
        RowText(row, kTortureName, kTortureHelp - kTortureName, name, sizeof name);
        // Disabled is tested first, so a row opened by the staff loses its purple and is shaded
        // once the uses are spent.
        const int32_t* colour = r.mTortureDisabled[at] != 0 ? g_UiColorShade
                                : r.mTortureStaff[at] != 0  ? kRoomPurple
                                                            : g_UiColorBase;
        gDrawText(58, 73 + kRoomRow * i, 20, colour, name, 0, 0);
    }
    gDrawCursorArrow(58, 73 + kRoomRow * (r.mTortureCursor - r.mTortureTop), 10, 1);
    RoomGuestStatus();
    if (const uint8_t* row = gTortureRoomCurrentTorture()) {
        char help[135];
        RowText(row, kTortureHelp, kTortureSe - kTortureHelp, help, sizeof help);
        gDrawHelpBar(help, g_UiColorBase, 502, 40, 480);
    }
}

void RoomTortureList() {
    stcTortureRoom& r = g_TortureRoom;
    const int32_t result = RoomListStep(r.mTortureCount, &r.mTortureCursor, &r.mTortureTop, RoomListRightEdge(true));
    // The cursor is checked against the count before it indexes the arrays. Disabled rows stay
    // selectable so their help can be read, but deciding on one just plays sound 4.
    if (result == 1 && r.mTortureCursor >= 0 && r.mTortureCursor < r.mTortureCount) {
        if (r.mTortureDisabled[r.mTortureCursor] == 0) {
            gPlaySe(1);
            gTortureApply(r.mTortureRows[r.mTortureCursor]);
            // The torture changes the use count, and state 4 returns to this list without building
            // it, so the disabled marks have to be refreshed here.
            gBuildTortureList();
            // Suppresses the list for the rest of this body, the frame on which the torture
            // starts; RoomRun clears the mark afterwards.
            r.mSkipDraw = 1;
            RoomPush(3);
        } else {
            gPlaySe(4);
        }
    } else if (result == -1) {
        gPlaySe(3);
        // Going back pushes state 1 instead of popping, so the stack deepens with repeated visits
        // to the lists; gTortureRoomApplyRequest handles the case where it fills up.
        RoomPush(1);
    }
    if (r.mSkipDraw == 0) RoomTortureDraw();
}

void RoomNegotiationDraw() {
    const stcTortureRoom& r = g_TortureRoom;
    const uint32_t lang = RoomLanguage();
    RoomUsesHeader();
    const int32_t rows = std::min<int32_t>(r.mNegotiationCount, kTortureVisibleRows);
    gDrawWindowFrame(48, 67, 35, lang <= 2 ? 350 : 302, kRoomRow * rows + 12, 7);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t at = r.mNegotiationTop + i;
        const uint8_t* row = NegotiationRow(r.mNegotiationRows[at]);
        if (row == nullptr) continue;
        char name[65];
        RowText(row, kNegotiationName, kNegotiationHelp - kNegotiationName, name, sizeof name);
        const int32_t state = r.mNegotiationStates[at];
        // State 0, selectable, is blue, 1 is red and 4 is green; 2 and 3 are shaded, and 2 also
        // gets an x in the 24 pixels left free before the name.
        const int32_t* colour = state == 0   ? g_UiColorBlue
                                : state == 1 ? g_UiColorRed
                                : state == 4 ? kRoomGreen
                                             : g_UiColorShade;
        if (state == 2) gDrawText(58, 73 + kRoomRow * i, 20, g_UiColorShade, "x", 0, 0);
        gDrawText(82, 73 + kRoomRow * i, 20, colour, name, 0, 0);
    }
    gDrawCursorArrow(58, 73 + kRoomRow * (r.mNegotiationCursor - r.mNegotiationTop), 10, 1);
    RoomGuestStatus();
    if (const uint8_t* row = gTortureRoomCurrentNegotiation()) {
        char help[139];
        RowText(row, kNegotiationHelp, kNegotiationTryLimit - kNegotiationHelp, help, sizeof help);
        const int32_t state = r.mNegotiationStates[r.mNegotiationCursor];
        static constexpr uint32_t kFormats[5] = {0, 60077, 60075, 60076, 60078};
        char line[256];
        // States 1 to 4 wrap the help in a text that depends on the state; state 0 shows it plain,
        // so entry 0 of kFormats is a filler that keeps the index equal to the state.
        if (state >= 1 && state <= 4) {
            gFormatMessageV(line, sizeof line, gGetTextOrEmpty(kFormats[state]), static_cast<const char*>(help));
        } else {
            std::snprintf(line, sizeof line, "%s", help);
        }
        gDrawHelpBar(line, g_UiColorBase, 502, 40, 480);
    }
}

void RoomNegotiationList() {
    stcTortureRoom& r = g_TortureRoom;
    const int32_t result =
        RoomListStep(r.mNegotiationCount, &r.mNegotiationCursor, &r.mNegotiationTop, RoomListRightEdge(false));
    if (result == 1 && r.mNegotiationCursor >= 0 && r.mNegotiationCursor < r.mNegotiationCount) {
        // Only state 0 may be applied. No sound plays here because gNegotiationApply chooses one
        // by the row's kind.
        if (r.mNegotiationStates[r.mNegotiationCursor] == 0) {
            gNegotiationApply(r.mNegotiationRows[r.mNegotiationCursor]);
            RoomPush(6);
        } else {
            gPlaySe(4);
        }
    } else if (result == -1) {
        gPlaySe(3);
        RoomPush(1);
    }
    if (r.mSkipDraw == 0) RoomNegotiationDraw();
}

// ---- states 3, 4, 6, 7, 9

void RoomAfterTorture() {
    stcTortureRoom& r = g_TortureRoom;
    // Until everything has ended, this state just steps the effect animation. Then it clears the
    // effect, puts the guest back in its pose and moves on to state 4.
    if (!RoomBusy()) {
        if (g_TortureRoomActor.mIsActive()) g_TortureRoomActor.mReset();
        gTortureRoomPose();
        RoomPush(4);
        stcGuestRecord* guest = gTortureRoomGuest();
        int32_t y = 164;
        bool any = false;
        const int32_t rows = g_TortureNegotiationData.mRows != nullptr ? g_TortureNegotiationData.mCount : 0;
        // Announces the negotiations that this torture opened, by comparing the guest with the
        // copy gTortureApply took beforehand. Messages are stacked 60 pixels apart: y 164, 224,
        // 284.
        for (int32_t i = 0; guest != nullptr && i < rows; ++i) {
            const uint8_t* row = NegotiationRow(i);
            if (row[kNegotiationKind] == 5) continue;
            // A row is announced when it was blocked for the copy and is open for the guest. Both
            // tests run now, so roster room and reward room weigh equally on both sides and only a
            // change in the guest itself makes a difference. Rows of kind 5 are left out above.
            if (gNegotiationRowState(&r.mGuestCopy, i) == 0 || gNegotiationRowState(guest, i) != 0) continue;
            char name[65];
            char text[160];
            RowText(row, kNegotiationName, kNegotiationHelp - kNegotiationName, name, sizeof name);
            gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60090), static_cast<const char*>(name));
            gFieldScreenHooks().mMessageWindowAuto(-1, y, 90, g_UiColorRed, text);
            y += 60;
            any = true;
        }
        // With nothing opened, one neutral message is shown instead, so state 4 has a popup to
        // wait for in either case.
        if (!any) gFieldScreenHooks().mMessageWindowAuto(-1, 164, 90, g_UiColorBase, gGetTextOrEmpty(20426));
    }
    if (r.mSkipDraw == 0) gTortureRoomActorStep();
}

void RoomAfterNegotiationStep() {
    stcTortureRoom& r = g_TortureRoom;
    // Waits for the result message first, so the guest is still in the list while its text is on
    // screen.
    if (RoomBusy()) return;
    const int32_t kind = r.mLastKind;
    // Kinds 4 and 5 end the guest's stay and therefore the visit. The other kinds return to the
    // negotiation list.
    if (kind == 4 || kind == 5) {
        stcGuestRecord* guest = gTortureRoomGuest();
        if (guest != nullptr) {
            if (kind == 4) {
                // This is a reference into the guest's own storage: the record is renamed and
                // marked in use there, then handed to the roster. All of that must happen before
                // mRemoveGuest below. gNegotiationRowState offers kind 4 only while a roster slot
                // is free; a negative index skips the numbering and the seat spawn.
                stcCharaRecord& record = guest->chara;
                std::snprintf(record.name, sizeof record.name, "%s", gGetTextOrEmpty(50196));
                record.mMarkInUse();
                const int32_t index = gAppendRosterCharacter(&record);
                if (index >= 0) {
                    gAssignCharacterNumber(&g_GameWork.roster[index]);
                    gSpawnRosterUnitAtSeat(index);
                }
            }
            g_GameWork.mRemoveGuest(guest);
        }
        RoomLeaveScript();
        // Both branches lead to state 9, which waits for the leaving script. The first acts at
        // once and drops all older states; the second files a push.
        if (gIsTortureRoomOpen()) {
            gTortureRoomReplaceState(9);
        } else {
            RoomPush(9);
        }
    } else {
        // The attempt was noted on the guest, so the row states must be worked out again before
        // the pop uncovers state 5.
        gBuildNegotiationList();
        gTortureRoomPopState();
    }
    r.mChosenEffect = 0;
}

void RoomLeavingStep() {
    // Repeated on each frame of the wait, and harmless without a unit, since the pose call skips
    // null.
    gTortureRoomPose();
    if (RoomScriptRunning()) {
        if (g_TortureRoom.mSkipDraw == 0) RoomMainDraw();
        return;
    }
    // The guest's unit is released before the closing script starts, and that script gets no
    // actor. Afterwards the ship parts hidden in state 0 come back and state 8 ends the room on
    // this same frame.
    gTortureRoomReleaseGuest();
    RoomStartScript(71, 76, nullptr);
    gSetFieldShipPartsShown(1);
    gTortureRoomSetState(8, 1);
}

void RoomRun() {
    stcTortureRoom& r = g_TortureRoom;
    switch (gTortureRoomGetState()) {
        case 0: gTortureRoomChoose(); break;
        case 1: RoomMainMenu(); break;
        case 2: RoomTortureList(); break;
        case 3: RoomAfterTorture(); break;
        case 4: gTortureRoomWaitPopups(); break;
        case 5: RoomNegotiationList(); break;
        case 6: gTortureRoomAfterNegotiation(); break;
        case 7: gTortureRoomCloseAll(); break;
        case 9: gTortureRoomExit(); break;
        default: break;
    }
    // Cleared after the body, so a mark set by a body affects only the rest of that body. The
    // request is applied last, which keeps the state fixed while its body runs.
    r.mSkipDraw = 0;
    gTortureRoomApplyRequest();
}

// (The state bodies as operations follow the namespace.)
int32_t RoomStaffSlotGroupMembers(const stcLayoutGroup* group) {
    return group != nullptr ? group->mGetMemberCount() : 0;
}

}  // namespace

// ---------------------------------------------------------------- states

void gTortureRoomChoose() { RoomGuestChoiceStep(); }

void gTortureRoomCaption() {
    const char* caption = gGetTextOrEmpty(10382);
    const int32_t w = gGetTextWidth(caption, 1.0f);
    // Centres the frame, 20 wider than the text, on x 480: a text 200 wide gives x 370 and a frame
    // from 370 to 590.
    const int32_t x = (940 - w) / 2;
    gDrawWindowFrame(x, 27, 35, w + 20, 40, 7);
    gDrawText(x + 10, 33, 20, kRoomCaptionColour, caption, 0, 0);
}

void gTortureRoomActorStep() {
    if (!g_TortureRoomActor.mIsActive()) return;
    g_TortureRoomActor.mStepAnimation();
    g_TortureRoomActor.mUpdateDepthAndShadow(static_cast<float>(gGetFieldDepthBias()));
}

void gTortureRoomWaitPopups() {
    // Replaces the whole stack with state 2, which discards the states 3 and 4 that led here; the
    // list was already rebuilt when the torture was applied.
    if (!RoomPopups()) gTortureRoomSetState(2, 1);
}

void gTortureRoomAfterNegotiation() { RoomAfterNegotiationStep(); }

void gTortureRoomCloseAll() {
    if (!RoomBusy()) gTortureRoomSetState(8, 1);
}

void gTortureRoomExit() { RoomLeavingStep(); }

int32_t gTortureRoomRollReward(int32_t* range, int32_t values[4]) {
    return gRollItemReward(60, 9999, range, values);
}

// Range 1 and range 2 each draw from a single pool. Any other range tries both: if just one pool
// yields a record that one is taken, if both do a draw of at most 2 from gRand(4) prefers the
// first, and if neither does the answer is negative.
int32_t gTortureRoomPickRecord(int32_t range) {
    if (range == 1) return gPickUnlockedRecord(1);
    if (range == 2) return gPickUnlockedRecord(0);
    const int32_t one = gPickUnlockedRecord(1), zero = gPickUnlockedRecord(0);
    return one >= 0 && (zero < 0 || gRand(4) <= 2) ? one : zero;
}

// ---------------------------------------------------------------- stack

void gTortureRoomSetState(int32_t state, int32_t replace) {
    // Stored until the end of RoomRun, so when a body files two requests the later one wins.
    g_TortureRoom.mRequest = static_cast<int16_t>(state);
    g_TortureRoom.mReplace = replace;
}

void gTortureRoomClearStack() {
    stcTortureRoom& r = g_TortureRoom;
    r.mRequest = -1;
    for (int16_t& s : r.mStack) s = -1;
    r.mDepth = 0;
    r.mReplace = 0;
    r.mPop = 0;
}

// Unlike gTortureRoomSetState this acts at once. It also wipes any pending request, so the apply
// step at the end of the frame leaves the new state alone.
void gTortureRoomReplaceState(int32_t state) {
    gTortureRoomClearStack();
    g_TortureRoom.mStack[0] = static_cast<int16_t>(state);
    g_TortureRoom.mDepth = 1;
}

void gTortureRoomPopState() {
    g_TortureRoom.mPop = 1;
    // Replace is cleared because gTortureRoomApplyRequest tests it before the pop and would
    // otherwise ignore the pop.
    g_TortureRoom.mReplace = 0;
}

void gTortureRoomApplyRequest() {
    stcTortureRoom& r = g_TortureRoom;
    // The depth is forced into range before it is used as an index below.
    r.mDepth = static_cast<int16_t>(std::clamp<int32_t>(r.mDepth, 0, kTortureStackSize));
    if (r.mRequest >= 0 || r.mPop != 0) {
        // Order of precedence: replace, then pop, then push. With the stack 1, 5 a push of 6 gives
        // 1, 5, 6 and a pop gives 1, 5 again; popping an empty stack does nothing.
        if (r.mReplace != 0) {
            // The state is passed by value, which matters because the clear inside resets mRequest
            // to -1 before the state is stored.
            gTortureRoomReplaceState(r.mRequest);
        } else if (r.mPop != 0) {
            if (r.mDepth > 0) r.mStack[--r.mDepth] = -1;
        } else if (r.mDepth < kTortureStackSize) {
            r.mStack[r.mDepth++] = r.mRequest;
        } else {
            std::fprintf(stderr, "torture room: state %d takes the top of the full stack\n", r.mRequest);
            // On a full stack the new state overwrites the top entry, so it still becomes current
            // and the depth stays the same.
            r.mStack[kTortureStackSize - 1] = r.mRequest;
        }
    }
    r.mRequest = -1;
    r.mReplace = 0;
    r.mPop = 0;
}

int32_t gTortureRoomGetState() {
    const stcTortureRoom& r = g_TortureRoom;
    // An empty stack reads as state 0, which is how the room starts with the guest choice after
    // gTortureRoomInit.
    return r.mDepth > 0 && r.mDepth <= kTortureStackSize ? r.mStack[r.mDepth - 1] : 0;
}

// ---------------------------------------------------------------- entries

bool gTortureStaff(int32_t* members, int64_t* statTotal) {
    // Both results are optional and are zeroed first, so they hold valid values even when the
    // answer is false, which means that piece 27 has no slot in the base layout.
    if (members != nullptr) *members = 0;
    if (statTotal != nullptr) *statTotal = 0;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    const uint16_t* slot = layout.mFindKeySlotOfPiece(27);
    if (slot == nullptr) return false;
    const stcLayoutGroup* group = layout.mFindGroup(*slot);
    const int32_t n = RoomStaffSlotGroupMembers(group);
    int64_t total = 0;
    int32_t counted = 0;
    // The member array can have gaps, so empty entries are skipped without counting and the loop
    // ends once n members were seen.
    for (int32_t i = 0; group != nullptr && i < kLayoutMemberCapacity && counted < n; ++i) {
        const uint8_t m = group->members[i];
        if (m == kNoLayoutMember) continue;
        ++counted;
        // Members numbered 64 or above are not looked up in the roster: they count as members but
        // add nothing to the stat total.
        if (m < 64) total += g_GameWork.roster[m].mGetStatTotal();
    }
    if (members != nullptr) *members = n;
    if (statTotal != nullptr) *statTotal = total;
    return true;
}

void gTortureRoomInit() {
    stcTortureRoom& r = g_TortureRoom;
    gTortureRoomClearStack();
    r.mTortureCount = 0;
    r.mNegotiationCount = 0;
    for (int16_t& row : r.mTortureRows) row = -1;
    for (int16_t& row : r.mNegotiationRows) row = -1;
    std::memset(r.mTortureDisabled, 0, sizeof r.mTortureDisabled);
    std::memset(r.mTortureStaff, 0, sizeof r.mTortureStaff);
    std::memset(r.mNegotiationStates, 0, sizeof r.mNegotiationStates);
    r.mMainCursor = r.mMainTop = r.mTortureCursor = r.mTortureTop = r.mNegotiationCursor = r.mNegotiationTop = 0;
    r.mChosenEffect = r.mSkipDraw = 0;
    r.mLastKind = 0;
    r.mGuestUnit = nullptr;
    g_TortureRoomActor.mReset();
    // Raised only when the field walk task hosts the room, and before gTortureRoomStep asks
    // whether the room is open.
    if (gGetCurrentTaskId() == kRoomWalkTask) g_FieldTortureOpen = 1;
    int32_t members = 0;
    gTortureStaff(&members, nullptr);
    // Three uses plus one for each staff member, so 4 members give 7; capped at 255 to fit the
    // byte.
    g_GameWork.g_TortureUseLimit = static_cast<uint8_t>(std::min(3 + members, 255));
    gFieldScreenHooks().mResetCharaList();
    // The old mode must be read before it is overwritten; gTortureRoomClose restores it.
    r.mSavedDirectionMode = gGetDirectionInputMode();
    gSetDirectionInputMode(2);
}

// Call with false on the first frame, which sets the room up, and with true afterwards. If the
// room is open, the first frame already runs state 0. The answer false means the room has ended
// and should not be stepped again.
bool gTortureRoomStep(bool active) {
    if (!active) {
        gTortureRoomInit();
        if (!gIsTortureRoomOpen()) return false;
    }
    RoomRun();
    // Tested after RoomRun, so a request for state 8 closes the room on the frame that filed it.
    if (gTortureRoomGetState() == 8) {
        gTortureRoomClose();
        return false;
    }
    return true;
}

void gTortureRoomClose() {
    gRefreshTortureRoomFlag();
    gSetEditorMarker(0);
    // The references are recounted first because the release on the next line goes by those
    // counts; the guest's unit has been released by then if the visit ended through state 9.
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    if (gCheckGameFlag(3414) != 0) {
        static const int32_t kRed[4] = {128, 32, 32, 128};
        static const int32_t kBlack[4] = {0, 0, 0, 128};
        gBgSetGradientColours(kRed, kRed, kBlack, kBlack);
    } else {
        gBgSetGradientForSpecialMaps();
    }
    gSetDirectionInputMode(g_TortureRoom.mSavedDirectionMode);
}

void gTortureRoomPose2(clsCharacter* unit) {
    if (unit == nullptr) return;
    // A unit with a base motion gets motion 110, restarted if it has an animation; one without
    // gets 106 when its animation number is 2130 and 112 otherwise.
    if (unit->mGetBaseMotion() != 0) {
        unit->mRequestMotion(110);
        if (unit->mAnim != nullptr) unit->mAnim->mRestart(6);
    } else {
        unit->mRequestMotion(unit->mAnimNumberInUse == 2130 ? 106 : 112);
    }
}

void gTortureRoomPose() { gTortureRoomPose2(g_TortureRoom.mGuestUnit); }

void gTortureRoomSpawnGuest() {
    stcTortureRoom& r = g_TortureRoom;
    // Cleared first and set only on the last line, so every early return leaves null, which the
    // users of mGuestUnit test for.
    r.mGuestUnit = nullptr;
    stcGuestRecord* guest = gTortureRoomGuest();
    const int32_t index = gGetFreeBattleUnitIndex();
    if (guest == nullptr || index < 0) return;
    clsCharacter& unit = g_BattleUnits[index];
    unit.mResetUnitState();
    unit.mUnitIndex = static_cast<int16_t>(index);
    // Any answer but 0 counts as a failed build, and the unit is then not recorded as the guest's.
    if (gBuildUnitFromRecordCopy(&unit, &guest->chara, 0.0f, 0.0f, 0.0f, 0, false) != 0) return;
    for (int32_t layer = 0; layer < 3; ++layer) unit.mSetLayerVisible(layer, true);
    unit.mCellX = 0;
    unit.mCellZ = 0;
    unit.mSetHomePosition(0.0f, 0.0f, 0.0f, 0);
    unit.mSetVisibleQuiet(0);
    r.mGuestUnit = &unit;
}

void gTortureRoomReleaseGuest() {
    if (g_TortureRoom.mGuestUnit != nullptr) g_TortureRoom.mGuestUnit->mRelease();
    // Clearing the pointer makes a second call do nothing and keeps later poses off the released
    // unit.
    g_TortureRoom.mGuestUnit = nullptr;
}

stcGuestRecord* gTortureRoomGuest() {
    // Looked up afresh on each call from the list's selected index, so the answer follows the
    // selection and the guest count. Do not keep the pointer across mRemoveGuest. The count is
    // held to 0 to 16 before the index is compared with it.
    const int32_t i = gFieldScreenHooks().mSelectedChara();
    const int32_t count = std::clamp<int32_t>(g_GameWork.guestCount, 0, 16);
    return i >= 0 && i < count ? &g_GameWork.guests[i] : nullptr;
}

const uint8_t* gTortureRoomCurrentTorture() {
    const stcTortureRoom& r = g_TortureRoom;
    return r.mTortureCursor >= 0 && r.mTortureCursor < r.mTortureCount ? TortureRow(r.mTortureRows[r.mTortureCursor])
                                                                        : nullptr;
}

const uint8_t* gTortureRoomCurrentNegotiation() {
    const stcTortureRoom& r = g_TortureRoom;
    return r.mNegotiationCursor >= 0 && r.mNegotiationCursor < r.mNegotiationCount
               ? NegotiationRow(r.mNegotiationRows[r.mNegotiationCursor])
               : nullptr;
}

int32_t gTortureRoomGuestMoney() {
    const stcGuestRecord* guest = gTortureRoomGuest();
    // The level is divided as an integer, so levels 90 to 119 all pass 3. Without a guest the
    // answer is 0 and no random number is drawn.
    return guest != nullptr ? gGetLevelMoneyValue(guest->chara.level / 30, gRand(10)) : 0;
}

int32_t gTortureRoomChanceBase() { return 100; }

bool gTortureRoomCanTorture() {
    const stcGuestRecord* guest = gTortureRoomGuest();
    // While flag 3312 is clear torture is always allowed; once it is set, the guest must exist and
    // pass the character test.
    return gCheckGameFlag(3312) == 0 || (guest != nullptr && gTestCharaEither(&guest->chara, false));
}

// ---------------------------------------------------------------- lists

int32_t gBuildTortureList() {
    stcTortureRoom& r = g_TortureRoom;
    r.mTortureCount = 0;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    const uint16_t* slot = layout.mFindKeySlotOfPiece(27);
    const stcLayoutGroup* group = slot != nullptr ? layout.mFindGroup(*slot) : nullptr;
    const int32_t rows = g_TortureData.mRows != nullptr ? g_TortureData.mCount : 0;
    for (int32_t i = 0; i < rows && r.mTortureCount < kTortureListCapacity; ++i) {
        const uint8_t* row = TortureRow(i);
        int32_t needed[4];
        bool none = true;
        for (int32_t k = 0; k < 4; ++k) {
            // A row names up to four classes as 16-bit words, with 0 for an unused place. Four
            // zeros leave the row open whoever the staff are.
            needed[k] = Zant::Core::ReadU16(row + kTortureClasses + 2 * k);
            if (needed[k] != 0) none = false;
        }
        bool staff = false;
        if (!none && group != nullptr) {
            for (int32_t m = 0; m < kLayoutMemberCapacity && !staff; ++m) {
                const uint8_t member = group->members[m];
                if (member == kNoLayoutMember || member >= 64) continue;
                const int32_t cls = g_GameWork.roster[member].classId;
                // Generic class ids are scaled by 10 to match the words in the row, so a generic
                // class 12 is compared as 120; other ids are compared unchanged.
                const int32_t word = gIsGenericClassId(cls) ? cls * 10 : cls;
                for (int32_t need : needed) {
                    if (need != 0 && need == word) staff = true;
                }
            }
        }
        // A row whose classes nobody on the staff has is left out altogether, whereas spent uses
        // keep the row and merely disable it.
        if (!none && !staff) continue;
        const int32_t at = r.mTortureCount++;
        r.mTortureRows[at] = static_cast<int16_t>(i);
        r.mTortureStaff[at] = staff ? 1 : 0;
        r.mTortureDisabled[at] = RoomUseLeft() ? 0 : 1;
    }
    return r.mTortureCount;
}

int32_t gNegotiationRowState(const stcGuestRecord* guest, int32_t i) {
    const uint8_t* row = NegotiationRow(i);
    // 0 means the row can be chosen and any other value is the reason it cannot, which the list
    // turns into colour and help. A missing guest or row answers 1.
    if (guest == nullptr || row == nullptr) return 1;
    const int32_t state = guest->mTestNegotiation(Zant::Core::ReadU16(row + kNegotiationId));
    // The guest's own test comes first; room in the roster or the reward list matters only for a
    // row the guest would accept.
    if (state != 0) return state;
    const int32_t kind = row[kNegotiationKind];
    if (kind == 4 && gGetFreeRosterSlots(&g_GameWork) <= 0) return 3;
    if (kind == 3) {
        // For kind 3, 4 means neither pool has a record to give, while 3 means there is one but
        // the reward list has no room. Kind 4 uses 3 for a full roster.
        if (gPickUnlockedRecord(0) < 0 && gPickUnlockedRecord(1) < 0) return 4;
        if (!gRewardListHasRoom()) return 3;
    }
    return 0;
}

int32_t gBuildNegotiationList() {
    stcTortureRoom& r = g_TortureRoom;
    r.mNegotiationCount = 0;
    const stcGuestRecord* guest = gTortureRoomGuest();
    const int32_t rows = g_TortureNegotiationData.mRows != nullptr ? g_TortureNegotiationData.mCount : 0;
    for (int32_t i = 0; i < rows && r.mNegotiationCount < kNegotiationListCapacity; ++i) {
        const int32_t at = r.mNegotiationCount++;
        r.mNegotiationRows[at] = static_cast<int16_t>(i);
        // Blocked rows stay in the list with their state, unlike the torture list, so the player
        // can see why they are closed.
        r.mNegotiationStates[at] = static_cast<uint8_t>(gNegotiationRowState(guest, i));
    }
    return r.mNegotiationCount;
}

// ---------------------------------------------------------------- rules

int32_t gTortureClassKind(const stcCharaRecord* record) {
    // Answers -1 without a record or class row; gTortureRollDamage takes that as no damage and
    // gTortureApply skips its per-kind columns.
    const uint8_t* row = record != nullptr ? record->mGetClassRow() : nullptr;
    return row != nullptr ? row[kCharDatTortureKind] : -1;
}

int32_t gTortureRollDamage(const uint8_t* row, int32_t kind) {
    // A kind outside the row's 32 per-kind columns reads them as 0.
    if (row == nullptr || kind < 0 || kind >= kTortureKindCount) return 0;
    // The columns are signed bytes, so a value can be negative. With low 10 and high 20 the roll
    // is 10 + gRand(10).
    const int32_t lo = static_cast<int8_t>(row[kTortureDamageLow + kind]);
    const int32_t hi = static_cast<int8_t>(row[kTortureDamageHigh + kind]);
    const int32_t d = lo < 0 && hi < 0 ? lo - hi : hi - lo;
    return lo + gRand(d);
}

// Gives a percentage for the damage, from 80 to 120, by comparing the staff's stat total with the
// guest's. Staff 900 against guest 1000 gives 90; 2000 against 1000 gives 200, held to 120. No
// staff at all gives 80.
int32_t gTortureStaffFactor(int32_t members, int64_t staffTotal, int64_t guestTotal) {
    if (members <= 0) return 80;
    // A guest without stats: the staff outweighs it when it has any.
    if (guestTotal == 0) return staffTotal > 0 ? 120 : 80;
    // Multiplied before dividing to keep the percent, and clamped in 64 bits so the cast cannot
    // overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(staffTotal * 100 / guestTotal, 80, 120));
}

void gTortureApply(int32_t rowIndex) {
    stcTortureRoom& r = g_TortureRoom;
    const uint8_t* row = TortureRow(rowIndex);
    stcGuestRecord* guest = gTortureRoomGuest();
    if (row == nullptr || guest == nullptr) return;
    // The play record's counter and the uses.
    g_GameWork.mCountRecord22();
    // Taken before the HP change, because RoomAfterTorture compares this copy with the guest to
    // find the newly opened negotiations.
    r.mGuestCopy = *guest;
    const int32_t kind = gTortureClassKind(&guest->chara);
    const bool kindInRow = kind >= 0 && kind < kTortureKindCount;
    int32_t e = gTortureRollDamage(row, kind);
    int32_t members = 0;
    int64_t staffTotal = 0;
    if (gTortureStaff(&members, &staffTotal)) {
        // Integer arithmetic drops the fraction: a roll of 15 at factor 90 becomes 13. Without
        // piece 27 in the layout the roll stays unscaled.
        e = e * gTortureStaffFactor(members, staffTotal, guest->chara.mGetStatTotal()) / 100;
    }
    // The sign is turned here: damage 13 becomes a change of -13 percent, and a negative roll
    // becomes a rise.
    guest->mChangeHpPercent(-e);
    clsCharacter* unit = r.mGuestUnit;
    stcBattleAction& action = g_BattleActions[0];
    action.mClear();
    if (unit != nullptr) action.mAddActor(static_cast<int32_t>(unit - g_BattleUnits));
    action.mTargetX = static_cast<int16_t>(g_Cursor.mPos[0]);
    action.mTargetZ = static_cast<int16_t>(g_Cursor.mPos[2]);
    gPlaySe(Zant::Core::ReadU16(row + kTortureSe));
    const uint8_t* classRow = guest->chara.mGetClassRow();
    if (classRow != nullptr) {
        const int32_t key = Zant::Core::ReadU16(classRow + kCharDatModelNumber);
        const int32_t classId = Zant::Core::ReadU16(classRow + kCharDatClassId);
        // Model number 1220 is shared by several voices, told apart by the distance of the class
        // id from 1220: class 1223 asks for variant 3. Other models use variant 0.
        gPlayVoiceKind0(key, key == 1220 ? classId - 1220 : 0, 128, 0);
    }
    // The motion columns hold two bytes per kind, hence 2 * kind, while the reaction column below
    // holds one. A kind outside the row reads all of them as 0, which means no effect and no
    // motion.
    const int32_t effect = kindInRow ? Zant::Core::ReadU16(row + kTortureEffectMotion + 2 * kind) : 0;
    const int32_t guestMotion = kindInRow ? Zant::Core::ReadU16(row + kTortureGuestMotion + 2 * kind) : 0;
    if (effect != 0 && unit != nullptr) {
        const float lift =
            classRow != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(classRow + kCharDatEffectLift)) : 0.0f;
        g_TortureRoomActor.mCreateAnimation(9002, -1, effect);
        // The effect sits at the guest's position with the class's lift subtracted from y. It is
        // skipped without a unit, as there is no position to take.
        g_TortureRoomActor.mSetPosition(unit->mPos[0], unit->mPos[1] - lift, unit->mPos[2]);
        g_TortureRoomActor.mSetGravity(0.0f, true);
        g_TortureRoomActor.mShadowMode = 0;
    }
    if (guestMotion != 0 && unit != nullptr) unit->mRequestMotion(static_cast<int16_t>(guestMotion));
    const int32_t digit = kindInRow ? static_cast<int8_t>(row[kTortureReaction + kind]) : 0;
    const int32_t base = classRow != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(classRow + kCharDatTalkBase)) : 0;
    // The talk number is built from the reaction digit, the class's base and an offset: digit 2
    // with base 40 gives 11040, or 10540 for a kind 1 character. State 3 waits for this talk to
    // end.
    script.mStartTalk(digit * 1000 + base + (gIsKind1Chara(&guest->chara) ? 8500 : 9000), 0, 0, &action);
}

void gNegotiationApply(int32_t rowIndex) {
    stcTortureRoom& r = g_TortureRoom;
    const uint8_t* row = NegotiationRow(rowIndex);
    stcGuestRecord* guest = gTortureRoomGuest();
    if (row == nullptr || guest == nullptr) return;
    // The id is noted before the outcome is known, so the attempt counts whatever follows.
    guest->mNoteId(Zant::Core::ReadU16(row + kNegotiationId));
    r.mChosenEffect = 1;
    const int32_t kind = row[kNegotiationKind];
    // Must be stored before the returns below, since RoomAfterNegotiationStep decides by this kind
    // whether the guest leaves.
    r.mLastKind = kind;
    // Every negotiation succeeds: its roll is made against the whole range.
    if (gRand(100) >= gTortureRoomChanceBase()) {
        gFieldScreenHooks().mMessageWindow(-1, 164, -1, 1, 120, kRoomMessageColour, gGetTextOrEmpty(60095), nullptr);
        return;
    }
    char name[65];
    RowText(row, kNegotiationName, kNegotiationHelp - kNegotiationName, name, sizeof name);
    char text[256];
    int32_t width = -1;
    switch (kind) {
        case 1: {
            const int32_t amount = gTortureRoomGuestMoney();
            g_GameWork.mAddMoney(amount);
            gPlaySe(15);
            gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60059), amount);
            const uint32_t lang = RoomLanguage();
            // Languages 0 and 2 measure the text; the others size the window by digits, so an
            // amount of 12345 has 5 and gives 24 * 5 + 260 = 380.
            int32_t digits = 1;
            for (int32_t v = amount < 0 ? -amount : amount; v >= 10; v /= 10) ++digits;
            width = lang == 0 || lang == 2 ? gGetTextWidth(text, 1.0f) + 20 : 24 * digits + 260;
            break;
        }
        case 2:
            gPlaySe(15);
            gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60096), static_cast<const char*>(name));
            break;
        case 3: {
            int32_t range = 0;
            int32_t values[4] = {};
            // The treasure flags are refreshed before the roll and the pick. If either yields
            // nothing, the method returns without a message and state 6 simply goes on; otherwise
            // the reward is granted before its notice is shown.
            gRefreshTreasureFlags();
            gPlaySe(22);
            if (gTortureRoomRollReward(&range, values) == 0) return;
            const int32_t record = gTortureRoomPickRecord(range);
            if (record >= 0) {
                gGrantReward(record, values);
                gShowRewardNotice(record);
            }
            return;
        }
        // Kinds 4 and 5 only announce the result here. Moving the guest to the roster and removing
        // the record wait for RoomAfterNegotiationStep, so the guest's name can still be read for
        // the text.
        case 4:
            gPlaySe(1052);
            gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60103), static_cast<const char*>(name));
            break;
        case 5:
            gPlaySe(712);
            gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60109), static_cast<const char*>(guest->chara.name));
            break;
        // An unlisted kind shows nothing, although its id has been noted and its kind stored by
        // now.
        default: return;
    }
    gFieldScreenHooks().mMessageWindow(-1, 164, width, 1, 120, kRoomMessageColour, text, nullptr);
}
