// The map editor's main menu (state 0 of task 48) and the small two-entry
// secondary menu beside it, which the map slot screen opens too.

#include <cstring>

#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"

// Runs the map editor's main menu as a small state machine: mMainMenuLevel picks the input handler
// for the frame, the handler moves a cursor or changes the level, the editor state or the task,
// and the drawing pass then shows the level left behind. The g_MapEditSubMenu globals hold a
// second, two-entry menu that takes over the input while it is open; its mode picks its labels,
// its place and what a decision does. Input and drawing repeat the same pixel coordinates, so a
// window moved in one must be moved in the other too.
int32_t g_MapEditSubMenuOpen = 0;
int32_t g_MapEditSubMenuMode = 0;
int32_t g_MapEditSubMenuCount = 0;
int32_t g_MapEditSubMenuCursor = 0;
// Label numbers of the two rows, not text ids: gMapEditDrawSubMenu turns them into texts through
// kLabelText, and mode 4 compares the chosen one with 8.
int16_t g_MapEditSubMenuLabels[2] = {};
// A row holding 0 here answers a decision with sound 4 and does nothing. gMapEditSubMenuInit sets
// both back to 1 on each step.
int32_t g_MapEditSubMenuEnabled[2] = {};
int32_t g_MapEditLayoutKind = 0;

// Only the value 1 counts as a stored town. The town reset zeroes the whole record, which turns
// this false at once.
bool gMapEditTownExists() { return g_GameWork.TownRecord.mStored == 1; }

namespace {

constexpr uint32_t kMenuMouseMiddle = 0x100000;
constexpr int32_t kMenuFacility = 15;
constexpr int32_t kMenuTalkKey = 2002421;
constexpr int32_t kMenuLeaveScript = 61;
// Flag 3799 holds the choice made in secondary menu mode 4. Flag 3798 is set whenever that choice
// is made or the town is reset.
constexpr int32_t kTownFlagSetting = 3799, kTownFlagChanged = 3798;

uint32_t MenuLanguage() { return gGetLanguageInfo()->mTextLanguage; }
// Menu width in units of 24 pixels, narrower for text languages 3, 4 and 5.
int32_t MenuL() {
    const uint32_t t = MenuLanguage();
    return t == 3 || t == 4 || t == 5 ? 7 : 8;
}
// Left edge that keeps the right edge at 912 for both widths: 8 units give x = 700 and a window of
// 24 * 8 + 20 = 212, 7 units give 724 and 188.
int32_t MenuX() { return 892 - 24 * MenuL(); }
// Width units of the reset box above the town menu. With 11 units it starts at 892 - 264 = 628 and
// again ends at 912.
int32_t TownResetK() {
    const uint32_t t = MenuLanguage();
    return t == 3 ? 10 : t == 4 || t == 5 ? 8 : 11;
}
int32_t TownConfirmWidth() {
    const uint32_t t = MenuLanguage();
    return t == 4 || t == 5 ? 332 : 428;
}

// True when the decide button is newly pressed, or when the left button goes down while the mouse
// points at a row. The cursor is handed on by pointer so that pointing can select the row before
// the caller acts on it. Callers pass the x range and the first row's y from their drawing code.
bool MenuDecide(int16_t* cursor, int32_t rows, int32_t x0, int32_t x1, int32_t y0) {
    bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
    if (gEditPointed() && gEditPointRows(cursor, rows, x0, x1, y0) && gEditLeftDown()) decide = true;
    return decide;
}

// Up and down with wrap-around over the rows (sound 2 on a move).
void MenuMoveCursor(int16_t* cursor, int32_t rows) {
    // The list is as long as its window and starts at 0, so mRow is the entry itself and nothing
    // scrolls. The cursor is written and the sound played only when the row differs.
    stcListCursor moved{};
    gUpdateListCursor(&moved, *cursor, 0, rows, rows, 1);
    if (moved.mRow != *cursor) {
        *cursor = static_cast<int16_t>(moved.mRow);
        gPlaySe(2);
    }
}

void ResetOverlays(clsMapEdit* e) {
    e->mPartAreaVerts.mReset();
    e->mSpareRectVerts.mReset();
}

// The overlay vertices are dropped before the task changes. The mode is written after ChangeTask
// because it goes into the town editor's own object, and it is skipped when g_TownEdit is null.
void EnterTownEditor(clsMapEdit* e, int32_t wholeMap) {
    g_ShowCellGrid = 1;
    ResetOverlays(e);
    ChangeTask(TASK_TOWN_EDIT);
    if (g_TownEdit != nullptr) g_TownEdit->mWholeMapMode = static_cast<uint8_t>(wholeMap);
}

// The mode has to be set before gMapEditSubMenuInit, which picks the labels and the row count from
// it.
void OpenSubMenu(int32_t mode) {
    g_MapEditSubMenuOpen = 1;
    g_MapEditSubMenuMode = mode;
    g_MapEditSubMenuCursor = 0;
    gMapEditSubMenuInit();
}

// Starts script 61 and puts the editor's shared state back; neither e->mState nor the task is
// changed here. Clearing mResourcesLoaded goes with mReleaseAll, since the released objects have
// to count as not loaded.
void LeaveEditor(clsMapEdit* e) {
    gSetDirectionInputMode(0);
    gStartScript(kMenuLeaveScript, nullptr);
    g_ShowCellGrid = 1;
    ResetOverlays(e);
    if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseAll();
    e->mResourcesLoaded = 0;
    gPlaySe(3);
    g_BattleMapLoaded = 0;
}

// Cancel is tested before decide, so it wins when both come in one frame. Rows 0 and 1 open deeper
// menu levels, rows 2 and 3 hand over to another editor state, and the last row opens the options,
// which stay on level 4 until their hook reports an end.
void TopLevelInput(clsMapEdit* e) {
    MenuMoveCursor(&e->mMainCursor, 5);
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        LeaveEditor(e);
        return;
    }
    if (!MenuDecide(&e->mMainCursor, 5, MenuX(), 912, 286)) return;
    gDisableInputThisFrame();
    gPlaySe(1);
    switch (e->mMainCursor) {
        case 0: e->mMainMenuLevel = 1; break;
        case 1: e->mMainMenuLevel = 2; break;
        case 2: e->mState = kMapEditShop; break;
        case 3:
            script.mStartTalk(kMenuTalkKey, 0, 0, nullptr);
            e->mState = kMapEditHelpTalk;
            break;
        default:
            e->mMainMenuLevel = 4;
            gEditScreenHooks().mOpenOptions();
            break;
    }
}

void EditLevelInput(clsMapEdit* e) {
    MenuMoveCursor(&e->mEditMenuCursor, 5);
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        e->mMainMenuLevel = 0;
        return;
    }
    // The arguments repeat the window drawn by DrawMainMenu: five rows of 28 pixels, the first at
    // y = 286.
    if (!MenuDecide(&e->mEditMenuCursor, 5, MenuX(), 912, 286)) return;
    gDisableInputThisFrame();
    switch (e->mEditMenuCursor) {
        case 0:
            gPlaySe(1);
            e->mState = kMapEditSlots;
            break;
        case 1:
            gPlaySe(1);
            e->mState = kMapEditTestSlots;
            break;
        // Rows 2 to 4 only give sound 4. DrawMainMenu shades the same three rows through kShaded,
        // so a row put to use here needs its entry there changed as well.
        default: gPlaySe(4); break;
    }
}

// The reset request is looked at first and ends the step, so in that frame neither the cursor nor
// cancel is handled.
void TownLevelInput(clsMapEdit* e) {
    const bool town = gMapEditTownExists();
    const int32_t k = TownResetK();
    bool resetAsked = gIsButtonPressed(9, 0) == 2 || gCursorServices().mMouseButtons(kMenuMouseMiddle);
    if (!resetAsked && gEditLeftDown()) {
        int32_t x = 0, y = 0;
        gCursorServices().mMousePosition(&x, &y);
        // The clickable box is the single text row of the reset window, half open on both axes:
        // with 11 width units x runs from 628 to 911 and y from 330 to 357.
        resetAsked = x >= 892 - 24 * k && x < 912 && y >= 330 && y < 358;
    }
    if (resetAsked) {
        gDisableInputThisFrame();
        if (town) {
            gPlaySe(7);
            e->mMainMenuLevel = 3;
            // The confirmation starts on its second row, which leaves the town alone; a quick
            // second press therefore erases nothing.
            e->mTownResetCursor = 1;
        } else {
            gPlaySe(4);
        }
        return;
    }
    MenuMoveCursor(&e->mTownMenuCursor, 2);
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        e->mMainMenuLevel = 0;
        return;
    }
    if (!MenuDecide(&e->mTownMenuCursor, 2, MenuX(), 912, 370)) return;
    gDisableInputThisFrame();
    if (e->mTownMenuCursor == 0) {
        gPlaySe(1);
        if (town) {
            // A town that exists opens straight away, with the whole-map mode taken from its
            // record: 1 for a nonzero mMapId, else 0. Without a town, secondary menu mode 3 asks
            // for the mode first.
            EnterTownEditor(e, g_GameWork.TownRecord.mMapId != 0 ? 1 : 0);
        } else {
            OpenSubMenu(3);
        }
        return;
    }
    // The second row has a setting to change only when a town exists, so without one it shows a
    // message and stays on this level.
    if (!town) {
        gEditScreenHooks().mMessage2(g_UiColorBlue, 120, gGetTextOrEmpty(20050), gGetTextOrEmpty(20280));
        gPlaySe(4);
        return;
    }
    OpenSubMenu(4);
    gPlaySe(1);
}

// Asks before the town is erased. Cancel, row 1 and a finished reset all lead back to level 2.
void TownResetInput(clsMapEdit* e) {
    const int32_t n = TownConfirmWidth();
    const int32_t x = (960 - n) / 2;
    MenuMoveCursor(&e->mTownResetCursor, 2);
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        e->mMainMenuLevel = 2;
        return;
    }
    if (!MenuDecide(&e->mTownResetCursor, 2, x, x + n, 272)) return;
    gDisableInputThisFrame();
    if (e->mTownResetCursor == 0) {
        gPlaySe(1);
        stcTownRecord& town = g_GameWork.TownRecord;
        // Zeroing the record also clears mStored, so the town no longer exists for the menu. The
        // texture id is the one field that needs a value other than 0, so it is written after the
        // memset.
        std::memset(&town, 0, sizeof town);
        town.mTextureId = kTownDefaultTexture;
        gClearGameFlag(kTownFlagSetting);
        gSetGameFlag(kTownFlagChanged);
    } else {
        gPlaySe(3);
    }
    e->mMainMenuLevel = 2;
}

// ---- drawing

void DrawMenuRows(int32_t x, int32_t y, const uint32_t* texts, const bool* shaded, int32_t n) {
    // Rows are 28 pixels apart, the step that the mouse tests and the cursor arrows also use. A
    // null `shaded` draws each row in the base colour.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t* colour = shaded != nullptr && shaded[i] ? g_UiColorShade : g_UiColorBase;
        gDrawText(x + 10, y + 28 * i, 35, colour, gGetTextOrEmpty(texts[i]), 7, 0);
    }
}

void DrawMainMenu(const clsMapEdit& e) {
    const int32_t level = e.mMainMenuLevel;
    const int32_t l = MenuL(), x = MenuX();
    if (level <= 3) {
        DrawFacilityCaption(kMenuFacility, 35, 20);
        gEditScreenHooks().mDrawMoneyBox(724, 432, 35);
    }
    // -1 means that the shared arrow near the end is left out. Levels 0 to 2 set the cursor, while
    // level 3 draws an arrow of its own in the confirmation window.
    int32_t cursor = -1, rowY = 286;
    if (level == 0 || level == 1) {
        // Window heights follow 28 * rows + 12: five rows give 152, the two town rows 68 and the
        // single reset row 40. The first text sits 6 pixels below the frame.
        gDrawWindowFrame(x, 280, 35, 24 * l + 20, 152, 7);
        if (level == 0) {
            static constexpr uint32_t kTop[5] = {10600, 10601, 10602, 10415, 10025};
            DrawMenuRows(x, 286, kTop, nullptr, 5);
            cursor = e.mMainCursor;
        } else {
            static constexpr uint32_t kEdit[5] = {10603, 10604, 10605, 10606, 10607};
            static constexpr bool kShaded[5] = {false, false, true, true, true};
            DrawMenuRows(x, 286, kEdit, kShaded, 5);
            cursor = e.mEditMenuCursor;
        }
    } else if (level == 2 || level == 3) {
        const bool town = gMapEditTownExists();
        gDrawWindowFrame(x, 364, 35, 24 * l + 20, 68, 7);
        static constexpr uint32_t kTown[2] = {10603, 10608};
        DrawMenuRows(x, 370, kTown, nullptr, 2);
        const int32_t k = TownResetK();
        gDrawWindowFrame(892 - 24 * k, 324, 35, 24 * k + 20, 40, 7);
        gDrawText(902 - 24 * k, 330, 35, town ? g_UiColorBase : g_UiColorShade, gGetTextOrEmpty(10610), 7, 0);
        if (level == 2) {
            cursor = e.mTownMenuCursor;
            rowY = 370;
        }
    }
    if (level == 3) {
        const int32_t n = TownConfirmWidth();
        const int32_t cx = (960 - n) / 2;
        // Four rows give the height 4 * 28 + 12 = 124: two lines of the question at 216 and 244,
        // then the answers at 272 and 300. TownResetInput tests its rows from 272 too.
        gDrawWindowFrame(cx, 210, 6, n, 124, 7);
        gDrawText(cx + 10, 216, 6, g_UiColorRed, gGetTextOrEmpty(10609), 7, 0);
        gDrawText(cx + 10, 244, 6, g_UiColorRed, gGetTextOrEmpty(10017), 7, 0);
        const uint32_t t = MenuLanguage();
        const int32_t ox = t == 4 || t == 5 ? 468 : 454;
        gDrawText(ox + 24, 272, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
        gDrawText(ox + 24, 300, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
        gDrawCursorArrow(ox, 272 + 28 * e.mTownResetCursor, 6, 1);
    }
    if (g_MapEditSubMenuOpen == 0 && cursor >= 0) gDrawCursorArrow(x + 10, rowY + 28 * cursor, 10, 1);
    // The open secondary menu draws its own help bar, so this returns before the main menu's help
    // text would be drawn as well.
    if (g_MapEditSubMenuOpen != 0 && (level == 1 || level == 2)) {
        gMapEditDrawSubMenu();
        return;
    }
    uint32_t help = 0;
    switch (level) {
        case 0: {
            static constexpr uint32_t kHelp[5] = {40028, 40030, 40023, 40022, 40076};
            // A cursor outside the table falls back to the first text instead of reading past the
            // array.
            help = kHelp[e.mMainCursor >= 0 && e.mMainCursor < 5 ? e.mMainCursor : 0];
            break;
        }
        case 1: {
            static constexpr uint32_t kHelp[5] = {40029, 40207, 40208, 40015, 40255};
            help = kHelp[e.mEditMenuCursor >= 0 && e.mEditMenuCursor < 5 ? e.mEditMenuCursor : 0];
            break;
        }
        // The second town row shows the present setting: text 40185 while flag 3799 is set, 40186
        // while it is clear.
        case 2: help = e.mTownMenuCursor == 0 ? 40033 : gCheckGameFlag(kTownFlagSetting) != 0 ? 40185 : 40186; break;
        case 3: help = 40313; break;
        default: break;
    }
    if (help != 0) gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(help), g_UiColorBase);
    gMapEditDrawSubMenu();
}

// The secondary menu's widths by text language (modes 1 and 2).
void SubMenuWidths(int32_t* b, int32_t* c) {
    switch (MenuLanguage()) {
        case 0: *b = 10, *c = 7; break;
        case 3: *b = 7, *c = 6; break;
        case 4:
        case 5: *b = 7, *c = 4; break;
        default: *b = 10, *c = 8; break;
    }
}

// Modes 3 and 4: the window's g and q.
void SubMenuTownWidths(int32_t mode, int32_t* g, int32_t* q) {
    // g always equals MenuL for the same language, which makes the window end where the town menu
    // begins: with g = q = 8 it starts at 872 - 384 = 488, is 212 wide and ends at 700.
    const uint32_t t = MenuLanguage();
    *g = 8;
    *q = 8;
    if (mode == 3) {
        if (t == 3) *g = 7, *q = 6;
        if (t == 4 || t == 5) *g = 7, *q = 4;
    } else {
        if (t == 2) *q = 9;
        if (t == 3) *g = 7;
        if (t == 4 || t == 5) *q = 6, *g = 7;
    }
}

// Left edge of the window, the same value that gMapEditDrawSubMenu works out from the width pairs.
// For b = 10 and c = 7 it is 872 - 408 = 464.
int32_t SubMenuRowX0(int32_t mode) {
    if (mode == 1 || mode == 2) {
        int32_t b = 0, c = 0;
        SubMenuWidths(&b, &c);
        return 872 - 24 * (b + c);
    }
    int32_t g = 0, q = 0;
    SubMenuTownWidths(mode, &g, &q);
    return 872 - 24 * (g + q);
}

// Each value is the window's top plus 6, the first text row: 341 + 6 for modes 1 and 2, 369 + 6
// for the town modes.
int32_t SubMenuRowY(int32_t mode) { return mode == 1 || mode == 2 ? 347 : 375; }

}  // namespace

// Loads labels and row count for the current mode. The step calls it first on each run, so code
// that changes only g_MapEditSubMenuMode gets the matching labels with the next step. A mode
// outside 0 to 4 sets the count to 0, and the step then closes the menu.
void gMapEditSubMenuInit() {
    static constexpr int16_t kLabels[5][2] = {{0, 1}, {4, 5}, {2, 3}, {6, 7}, {8, 9}};
    g_MapEditSubMenuEnabled[0] = g_MapEditSubMenuEnabled[1] = 1;
    if (g_MapEditSubMenuMode < 0 || g_MapEditSubMenuMode > 4) {
        g_MapEditSubMenuCount = 0;
        return;
    }
    g_MapEditSubMenuLabels[0] = kLabels[g_MapEditSubMenuMode][0];
    g_MapEditSubMenuLabels[1] = kLabels[g_MapEditSubMenuMode][1];
    g_MapEditSubMenuCount = 2;
}

// Returns 0 when the choice has left the menu for another editor state or task, and -1 in all
// other cases. gMapEditMainMenu skips its drawing on 0.
int32_t gMapEditSubMenuStep(clsMapEdit* e) {
    gMapEditSubMenuInit();
    if (gEditScreenHooks().mPopupCount() != 0) return -1;
    const int32_t mode = g_MapEditSubMenuMode;
    if (mode == 0 || g_MapEditSubMenuCount <= 0) {
        g_MapEditSubMenuOpen = 0;
        return -1;
    }
    int16_t cursor = static_cast<int16_t>(g_MapEditSubMenuCursor);
    MenuMoveCursor(&cursor, g_MapEditSubMenuCount);
    int32_t b = 0, c = 0;
    SubMenuWidths(&b, &c);
    const int32_t x0 = SubMenuRowX0(mode);
    const int32_t x1 = mode == 1 || mode == 2 ? 892 - 24 * b : 892;
    const bool decide = MenuDecide(&cursor, g_MapEditSubMenuCount, x0, x1, SubMenuRowY(mode));
    // The cursor is stored before cancel and decide are looked at, so a row picked by pointing is
    // kept even when nothing is decided.
    g_MapEditSubMenuCursor = cursor;
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // Cancel goes back one question: from mode 2 to mode 1, with the cursor on the answer
        // given there. The other modes close the menu.
        if (mode == 2) {
            g_MapEditSubMenuMode = 1;
            g_MapEditSubMenuCursor = e->mFixedTerrain;
        } else {
            g_MapEditSubMenuOpen = 0;
        }
        return -1;
    }
    if (!decide) return -1;
    gDisableInputThisFrame();
    if (cursor < 0 || cursor >= 2 || g_MapEditSubMenuEnabled[cursor] == 0) {
        gPlaySe(4);
        return -1;
    }
    switch (mode) {
        case 1:
            // The answer is kept in the editor and the same window goes on as mode 2. Nothing is
            // opened until that second question is answered too.
            e->mFixedTerrain = static_cast<uint8_t>(cursor);
            g_MapEditSubMenuMode = 2;
            g_MapEditSubMenuCursor = 0;
            gPlaySe(1);
            return -1;
        case 2:
            g_MapEditSubMenuOpen = 0;
            // The layout kind is kept twice, in the editor and in a global, and both have to be
            // written together. The slot under the cursor becomes the edited slot before the field
            // state begins.
            e->mLayoutKind = static_cast<uint8_t>(cursor);
            g_MapEditLayoutKind = cursor;
            gPlaySe(1);
            e->mMapSlot = e->mSlotCursor;
            e->mState = kMapEditField;
            g_GameCamera.mSetDistance(800.0f, 0.0f);
            g_GameCamera.mSetAngles(kMapEditCameraPitch, kMapEditCameraYaw, 0.0f, 0.0f);
            gReadCameraRotateInput();
            return 0;
        case 3:
            g_MapEditSubMenuOpen = 0;
            gPlaySe(1);
            EnterTownEditor(e, cursor);
            return 0;
        case 4:
            // The first row has label 8 and sets the flag, the second has label 9 and clears it.
            // Flag 3798 is set either way, even when the choice matches the setting already in
            // force, and the menu stays open.
            if (g_MapEditSubMenuLabels[cursor] == 8) gSetGameFlag(kTownFlagSetting);
            else gClearGameFlag(kTownFlagSetting);
            gSetGameFlag(kTownFlagChanged);
            gPlaySe(1);
            return -1;
        default: return -1;
    }
}

void gMapEditDrawSubMenu() {
    if (g_MapEditSubMenuOpen == 0) return;
    const int32_t mode = g_MapEditSubMenuMode;
    const int32_t n = g_MapEditSubMenuCount;
    if (n <= 0 || mode < 1 || mode > 4) return;
    // Indexed by label number. A 0 means no text, which leaves the rows of labels 0 and 1 undrawn.
    static constexpr uint32_t kLabelText[10] = {0, 0, 60255, 60261, 60219, 60239, 60219, 60239, 60220, 60251};
    const int32_t cursor = g_MapEditSubMenuCursor == 1 ? 1 : 0;
    const int32_t label = g_MapEditSubMenuLabels[cursor];
    int32_t x = 0, y = 0, width = 0, textX = 0;
    uint32_t help = 0;
    if (mode == 1 || mode == 2) {
        int32_t b = 0, c = 0;
        SubMenuWidths(&b, &c);
        width = 24 * c + 20;
        x = 892 - 24 * b - width;
        y = 341;
        if (mode == 2) {
            // The kind chosen stays shown; the layout window left of it.
            gDrawWindowFrame(x, y, 35, width, 28 * n + 12, 7);
            gDrawText(x + 10, y + 6, 35, g_UiColorBase, gGetTextOrEmpty(60219), 7, 0);
            gDrawText(x + 10, y + 34, 35, g_UiColorBase, gGetTextOrEmpty(60239), 7, 0);
            const uint32_t t = MenuLanguage();
            const int32_t a = t == 1 || t == 2 ? 8 : 4;
            // Language 2 measures its text and adds 30; the others use fixed units, 8 giving 212
            // pixels and 4 giving 116. Moving x left by this width puts the window directly beside
            // the kind window.
            const int32_t h = t == 2 ? gGetTextWidth(gGetTextOrEmpty(60261), 1.0f) + 30 : 24 * a + 20;
            x -= h;
            width = h;
            help = label == 2 ? 40280 : 40091;
        } else {
            help = label == 4 ? 40220 : 40072;
        }
        textX = x + 10;
    } else {
        int32_t g = 0, q = 0;
        SubMenuTownWidths(mode, &g, &q);
        x = 872 - 24 * (g + q);
        y = 369;
        width = 24 * q + 20;
        // Mode 4 moves its texts 24 pixels further right to leave room for the arrow that marks
        // the present setting.
        textX = mode == 4 ? x + 34 : x + 10;
        help = mode == 3 ? (label == 6 ? 40219 : 40071) : (label == 8 ? 40031 : 40110);
    }
    gDrawWindowFrame(x, y, 35, width, 28 * n + 12, 7);
    for (int32_t i = 0; i < n && i < 2; ++i) {
        const int32_t l = g_MapEditSubMenuLabels[i];
        if (l >= 0 && l < 10 && kLabelText[l] != 0)
            gDrawText(textX, y + 6 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kLabelText[l]), 7, 0);
    }
    // Marks the setting in force, apart from the cursor arrow: the first row while flag 3799 is
    // set, else the second, 28 pixels lower.
    if (mode == 4) gDrawCursorArrow(x + 10, gCheckGameFlag(kTownFlagSetting) != 0 ? 379 : 407, 9, 0);
    gDrawCursorArrow(textX, y + 6 + 28 * cursor, mode == 4 ? 9 : 34, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(help), g_UiColorBase);
}

// Input first, then drawing, so a level changed by this frame's input is already drawn in the same
// frame. A popup stops the input but not the drawing.
void gMapEditMainMenu(clsMapEdit* e) {
    if (g_MapEditSubMenuOpen != 0) {
        if (gMapEditSubMenuStep(e) == 0) return;
    } else if (gEditScreenHooks().mPopupCount() == 0) {
        switch (e->mMainMenuLevel) {
            case 0: TopLevelInput(e); break;
            case 1: EditLevelInput(e); break;
            case 2: TownLevelInput(e); break;
            case 3: TownResetInput(e); break;
            case 4:
                // The option menu is polled each frame and keeps level 4 until its hook returns a
                // nonzero value.
                if (gEditScreenHooks().mOptionMenu() != 0) e->mMainMenuLevel = 0;
                break;
            default: e->mMainMenuLevel = 0; break;
        }
    }
    DrawMainMenu(*e);
}
