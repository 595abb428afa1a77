/*
 * Steps a menu once a frame, drawing the current list or dialog and reading its buttons and mouse.
 * gFieldMenuFlow first runs down mCountdown, and while that runs no screen is drawn or stepped;
 * otherwise it dispatches on mState, and the screen's return value or its writes to
 * g_FieldMenuState settle the next state. In the main state gFieldMainList hands the decided row
 * to MenuDecide, which sets a new state or opens the system sub-window inside the same state.
 * Saving and deleting leave through two chained countdowns, a message and then a fade, before
 * ChangeTask runs. Game flags are read again on each call, so the rows and their meaning can
 * change between frames.
 */
#include "game/add/pc/field_menu_flow.h"

#include <algorithm>

#include "game/add/pc/bag_warehouse_screen.h"
#include "game/add/pc/chara_lists.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/info_panels.h"
#include "game/add/pc/option_menu.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/unit_item_menu.h"
#include "game/add/pc/unit_magic_menu.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/roster_order_screen.h"
#include "game/add/pc/roster_use_window.h"
#include "game/add/pc/squad_group_screen.h"
#include "game/add/pc/unit_screens.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/flows/game/new_game.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/menu_preview.h"

stcFieldMenuState g_FieldMenuState;
int32_t g_FieldMenuChara = 0;

namespace {

constexpr int32_t kMenuUp = 3;
constexpr int32_t kMenuDown = 1;
// These two are task numbers: gFieldSystemWindowEntries asks whether they are registered and
// gFieldMenuFlow passes them to ChangeTask, so both must use the same constants.
constexpr int32_t kSaveTask = 23;
constexpr int32_t kDeleteSaveTask = 25;

// Accepts the value 2 alone, while MenuStep accepts any positive one. Decide and cancel use this
// stricter test, the cursors of the main list and sub-window the looser one.
bool MenuNew(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool MenuStep(int32_t button) { return gIsButtonPressed(button, 0) > 0; }
// The mouse object may be null, so these helpers test it and then report no event, which leaves
// the menu usable by buttons alone.
bool MenuMouse(uint32_t mask) { return g_PcMouse != nullptr && g_PcMouse->mTestButtons(mask); }
bool MenuMouseIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return g_PcMouse != nullptr && g_PcMouse->mIsInRect(x1, y1, x2, y2);
}
bool MenuClickIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return g_PcMouse != nullptr && g_PcMouse->mIsClickInRect(x1, y1, x2, y2, 0);
}
void MenuClearMouse() {
    if (g_PcMouse != nullptr) g_PcMouse->mClearEvents();
}
bool MenuCancel() { return MenuNew(g_CancelButton) || MenuMouse(kMouseRightPress); }
int32_t MenuLanguage() { return static_cast<int32_t>(gGetLanguageInfo()->mTextLanguage); }

// Holds the count to 0-64, so a bad stored value can neither index far outside the roster nor turn
// negative in the wrap below.
int32_t MenuRosterCount() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64); }

// Buttons 13 and 10 step the shown character through the roster, wrapping.
// The unit screens of states 2, 6 and 7 step with it.
bool MenuStepCharacter() {
    const int32_t count = MenuRosterCount();
    int32_t delta = 0;
    if (MenuStep(13)) delta = 1;
    else if (MenuStep(10)) delta = -1;
    // An empty roster must leave here, since the wrap below divides by count.
    if (delta == 0 || count <= 0) return false;
    // The remainder keeps the sign of its left side, so count is added once more before the second
    // one. With 5 characters, stepping back from 0 gives -1, then 4; stepping on from 4 gives 5,
    // then 0.
    g_FieldMenuChara = ((g_FieldMenuChara + delta) % count + count) % count;
    gPlaySe(9);
    return true;
}

int32_t MenuWidth() {
    // The frame grows to fit text 10014 plus 10 on each side, as rows are drawn 10 inside its left
    // edge. SubX repeats this condition and must change with it.
    if (MenuLanguage() == 3 && gFieldMainListHasEntry10()) return gGetTextWidth(gUiText(10014), 1.0f) + 20;
    return 188;
}

// How one entry looks and whether it may be entered. Drawing and deciding both take it from
// MenuEntry, so an entry drawn as refused is also refused when chosen.
struct stcMenuEntryLook {
    int32_t text;
    int32_t help;
    const int32_t* colour;
    bool refused;
};

// Takes an entry number, not a row: with flag 3413 set, callers turn row 9 into entry 10 first.
// Text and help are ids for gUiText.
stcMenuEntryLook MenuEntry(int32_t i) {
    switch (i) {
        case 0: return {10018, 40008, g_UiColorBase, false};
        case 1: return {10019, 40053, g_UiColorBase, false};
        case 2:
            if (gCheckGameFlag(3406) != 0) return {10006, 10006, g_UiColorShade, true};
            return {10020, 40057, g_UiColorBase, false};
        case 3: return {10021, 40054, g_UiColorBase, false};
        case 4: return {10022, 40044, g_UiColorBase, false};
        case 5:
            // Flag 3401 is tested before 3432, so with both set the row shows text 10007. Either
            // flag alone refuses the entry.
            if (gCheckGameFlag(3401) != 0) return {10007, 10006, g_UiColorShade, true};
            if (gCheckGameFlag(3432) != 0) return {10023, 40056, g_UiColorShade, true};
            return {10023, 40056, g_UiColorBase, false};
        case 6:
            // Any one of the three flags opens this entry; it is refused only while all three are
            // clear.
            if (gCheckGameFlag(120) == 0 && gCheckGameFlag(2000) == 0 && gCheckGameFlag(2670) == 0) {
                return {10006, 10006, g_UiColorShade, true};
            }
            return {10024, 40236, g_UiColorBase, false};
        case 7: return {10025, 40076, g_UiColorBase, false};
        case 8: return {10026, 30023, g_UiColorBase, false};
        case 9:
            if (gCheckGameFlag(3413) == 0) return {10027, 40105, g_UiColorBase, false};
            return {10014, 40032, g_UiColorBlue, false};
        default: return {10014, 40032, g_UiColorBlue, false};
    }
}

// Acts on a decided row. It only sets state and plays a sound; the new screen first runs on the
// next call of gFieldMenuFlow.
void MenuDecide(int32_t entry) {
    stcFieldMenuState& m = g_FieldMenuState;
    // With flag 3413 set the ninth row is entry 10 (the sub-window entry is
    // left out).
    if (entry == 9 && gCheckGameFlag(3413) != 0) entry = 10;
    const stcMenuEntryLook look = MenuEntry(entry);
    switch (entry) {
        case 0:
            gPlaySe(1);
            m.mListCursor[0] = m.mListCursor[1] = 0;
            m.mListTop[0] = m.mListTop[1] = 0;
            m.mState = FIELD_MENU_BAG;
            gMenuPreviewOpen();
            break;
        case 1:
            gPlaySe(1);
            g_ListCursorResult = {};
            m.mListCursor[0] = m.mListCursor[1] = 0;
            m.mListTop[0] = m.mListTop[1] = 0;
            m.mColumn = 0;
            // The selection list comes first, so the wanted unit screen is left in mNextState
            // while mState names the list. The skill, magic and status entries do the same.
            m.mNextState = FIELD_MENU_ITEMS;
            m.mState = FIELD_MENU_CHARA_SELECT;
            break;
        case 2:
            if (look.refused) {
                gPlaySe(4);
                break;
            }
            gPlaySe(1);
            m.mNextState = FIELD_MENU_SKILLS;
            m.mState = FIELD_MENU_CHARA_SELECT;
            break;
        case 3:
            gPlaySe(1);
            m.mNextState = FIELD_MENU_MAGIC;
            m.mState = FIELD_MENU_CHARA_SELECT;
            break;
        case 4:
            gPlaySe(1);
            m.mNextState = FIELD_MENU_STATUS;
            m.mState = FIELD_MENU_CHARA_SELECT;
            break;
        case 5:
            if (look.refused) {
                gPlaySe(4);
                break;
            }
            gPlaySe(1);
            m.mCharaCursor = m.mCharaTop = m.mMode = 0;
            m.mState = FIELD_MENU_ROSTER_ORDER;
            break;
        case 6:
            // A refused entry stops at the first test, so no talk is started for it. A negative
            // result from mStartTalk is answered with the same refusal sound, and the waiting
            // state is not entered.
            if (look.refused || script.mStartTalk(2008000, 0, 0, nullptr) < 0) {
                gPlaySe(4);
                break;
            }
            gPlaySe(1);
            m.mState = FIELD_MENU_WAIT_TALK;
            break;
        case 7:
            gPlaySe(1);
            m.mState = FIELD_MENU_OPTIONS;
            m.mNextState = 0;
            g_OptionMenuCursor = -1;
            g_OptionMenuState.mDefaultsOpen = 0;
            break;
        case 8:
            gPlaySe(1);
            g_FieldConfirmCursor = 1;
            m.mState = FIELD_MENU_CONFIRM_B;
            break;
        case 9:
            gPlaySe(1);
            m.mSubOpen = 1;
            // The set must be chosen before gFieldSystemWindowEntries is called, because that
            // fills the two kinds by it. mState stays at the main list, and mSubOpen alone diverts
            // the input.
            m.mSubSet = 1;
            m.mSubCursor2 = 0;
            gFieldSystemWindowEntries();
            break;
        case 10:
            gPlaySe(1);
            // Starts on the second answer, because the first one starts a script: a repeated
            // decide press then just closes the dialog.
            g_FieldConfirmCursor = 1;
            m.mState = FIELD_MENU_CONFIRM;
            break;
        default: break;
    }
}

// The unit item, skill and magic screens (states 2, 6 and 7) for the
// character g_FieldMenuChara; done, the character selection list again.
int32_t MenuUnitScreen(int32_t state) {
    stcFieldMenuState& m = g_FieldMenuState;
    // The item and magic screens let the character change only while mMode is 0; the skill screen
    // always does.
    if (state == FIELD_MENU_SKILLS || m.mMode == 0) {
        // The step is made for all three screens, but only the item screen has the rest of the
        // frame's input dropped after it.
        if (MenuStepCharacter() && state == FIELD_MENU_ITEMS) gDisableInputThisFrame();
    }
    const int32_t count = MenuRosterCount();
    // An index outside the roster goes back to the selection list before mGetCharacter is called
    // with it.
    if (count <= 0 || g_FieldMenuChara < 0 || g_FieldMenuChara >= count) {
        m.mState = FIELD_MENU_CHARA_SELECT;
        return 0;
    }
    stcCharaRecord* record = g_GameWork.mGetCharacter(g_FieldMenuChara);
    bool done = false;
    if (state == FIELD_MENU_ITEMS) done = gUnitItemMenu(0, record, nullptr) != 0;
    else if (state == FIELD_MENU_SKILLS) done = gUnitSkillMenu(3, record, nullptr) == 1;
    else done = gUnitMagicMenu(nullptr, 1, record, nullptr) != 0;
    if (done) m.mState = FIELD_MENU_CHARA_SELECT;
    return 0;
}

}  // namespace


bool gFieldMainListHasEntry10() {
    return gCheckGameFlag(3799) != 0 && gCheckGameFlag(3413) == 0 && gCheckGameFlag(3221) == 0;
}

int32_t gFieldMainListCount() {
    // The two adjustments cannot both apply, as entry 10 needs flag 3413 clear. That gives 10 rows
    // normally, 11 with the extra entry and 9 with flag 3413 set.
    return 10 + (gFieldMainListHasEntry10() ? 1 : 0) - (gCheckGameFlag(3413) != 0 ? 1 : 0);
}

void gFieldMenuReset(int32_t) {
    stcFieldMenuState& m = g_FieldMenuState;
    m.mState = 0;
    m.mColumn = 0;
    m.mMode = 0;
    m.mSorting = 0;
    m.mOrderCursor = 0;
    m.mOrderTop = 0;
    m.mMainCursor = 0;
    m.mCharaCursor = 0;
    m.mCharaTop = 0;
    // Mode 2 holds while the menu is open; gFieldMenuFlow sets mode 1 when the menu closes from
    // the main list or the bag.
    gSetDirectionInputMode(2);
}

void gFieldMenuResetCharaList() {
    g_FieldMenuState.mCharaCursor = 0;
    g_FieldMenuState.mCharaTop = 0;
}

bool gFieldMenuIsPartyPick() { return g_FieldMenuState.mState == FIELD_MENU_PARTY_PICK; }

// Called on opening and again on each step that takes input, so the enabled marks follow the task
// table while the window is open.
void gFieldSystemWindowEntries() {
    stcFieldMenuState& m = g_FieldMenuState;
    if (m.mSubSet == 0) {
        m.mSubCount = 3;
    } else {
        m.mSubCount = 2;
        m.mSubKind[0] = 3;
        m.mSubKind[1] = 4;
    }
    for (int32_t i = 0; i < 2; ++i) {
        m.mSubEnabled[i] = 1;
        m.mSubLocked[i] = 0;
    }
    // The save and delete-save entries lead to screens of their own: while
    // their tasks are not in the table they are refused, not entered.
    if (m.mSubSet != 0) {
        for (int32_t i = 0; i < 2; ++i) {
            m.mSubEnabled[i] = gIsTaskRegistered(m.mSubKind[i] == 3 ? kSaveTask : kDeleteSaveTask) ? 1 : 0;
        }
    }
}

namespace {

int32_t SubWidth() { return MenuLanguage() == 3 ? 92 : 140; }
// Puts the window's right edge on the main list's left edge. Normally that edge is 912 - 188 =
// 724. In the wide case, a text width of 200 makes the list 220 wide with its edge at 692, and 800
// - 200 = 600 plus the window's 92 is 692 again.
int32_t SubX() {
    if (MenuLanguage() == 3 && gFieldMainListHasEntry10()) return 800 - gGetTextWidth(gUiText(10014), 1.0f);
    return 724 - SubWidth();
}
// Lines the first row up with the main row that opened the window: for cursor 9 the top is 279 and
// the row 285, which is also 33 + 28 * 9. The main cursor stands still meanwhile, since the main
// list skips its own input.
int32_t SubTop() { return 28 * g_FieldMenuState.mMainCursor + 27; }
// The stored count can be 3, but the arrays for kind, enabled and locked hold two, so the loops
// are held to 2.
int32_t SubEntries() { return std::clamp(g_FieldMenuState.mSubCount, 0, 2); }

}  // namespace

void gFieldSystemWindowStep() {
    stcFieldMenuState& m = g_FieldMenuState;
    // A popup on screen holds all input, cancel included; the window is still drawn.
    if (m.mSubOpen == 0 || g_EffectPopupCount != 0 || (m.mSubSet != 0 && m.mSubSet != 1)) return;
    gFieldSystemWindowEntries();
    const int32_t n = SubEntries();
    if (n <= 0) return;
    if (MenuStep(kMenuUp)) {
        gDisableInputThisFrame();
        m.mSubCursor2 = m.mSubCursor2 <= 0 ? n - 1 : m.mSubCursor2 - 1;
        // The button states are reset on arriving at an end row, the point where one more step in
        // the same direction would wrap. The main list does the same.
        if (m.mSubCursor2 == 0) gResetButtonStates();
        gPlaySe(2);
    } else if (MenuStep(kMenuDown)) {
        gDisableInputThisFrame();
        m.mSubCursor2 = m.mSubCursor2 >= n - 1 ? 0 : m.mSubCursor2 + 1;
        if (m.mSubCursor2 == n - 1) gResetButtonStates();
        gPlaySe(2);
    }
    const int32_t x = SubX(), top = SubTop(), w = SubWidth();
    int32_t clicked = -1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t y = top + 6 + 28 * i;
        // Hovering counts only when the mouse has moved, so a pointer left resting on a row does
        // not undo a cursor move made by button.
        if (g_PcMouse != nullptr && g_PcMouse->mHasMoved() && MenuMouseIn(x, y, x + w, y + 28) && m.mSubCursor2 != i) {
            m.mSubCursor2 = i;
            gPlaySe(2);
        }
        if (MenuClickIn(x, y, x + w, y + 28)) clicked = i;
    }
    if (MenuCancel()) {
        // Needed because gFieldMenuFlow tests cancel again in this same frame, once the main list
        // returns. With mSubOpen now 0, a press still pending would close the whole menu as well.
        gDisableInputThisFrame();
        MenuClearMouse();
        gPlaySe(3);
        m.mSubOpen = 0;
        return;
    }
    if (clicked >= 0) m.mSubCursor2 = clicked;
    if (!MenuNew(g_DecideButton) && clicked < 0) return;
    gDisableInputThisFrame();
    const int32_t i = std::clamp(m.mSubCursor2, 0, n - 1);
    if (m.mSubEnabled[i] == 0) {
        gPlaySe(4);
        return;
    }
    const int32_t kind = m.mSubKind[i];
    if (kind != 3 && kind != 4) return;
    gPlaySe(1);
    gResetScripts();
    gEffectMessageWindow(-1, 246, -1, 2, 90, g_UiColorRed, gUiText(kind == 3 ? 20151 : 20152), gUiText(20143), 0);
    // The choice is parked until the message has had its time. Counted from this frame, pending 3
    // comes due after 90 frames and starts the fade, the parked 1 (save) or 2 (delete) comes due
    // 30 frames later and sets the state, and ChangeTask runs on the frame after that.
    m.mPendingAfterFade = kind == 3 ? 1 : 2;
    m.mSubOpen = 0;
    m.mCountdown = 90;
    m.mPending = 3;
}

void gFieldSystemWindowDraw() {
    const stcFieldMenuState& m = g_FieldMenuState;
    if (m.mSubOpen == 0) return;
    const int32_t n = SubEntries();
    const int32_t x = SubX(), top = SubTop();
    gDrawWindowFrame(x, top, 35, SubWidth(), n * 28 + 12, 7);
    // Indexed by the entry's kind, not by its row, so kinds 3 and 4 take the last two columns. A
    // new kind needs a value in both tables and a wider clamp below.
    static constexpr int32_t kTexts[5] = {10024, 10025, 10026, 60247, 10679};
    static constexpr int32_t kHelps[5] = {40235, 40076, 30023, 40079, 40164};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t kind = std::clamp<int32_t>(m.mSubKind[i], 0, 4);
        const int32_t text = m.mSubLocked[i] != 0 ? 10006 : kTexts[kind];
        gDrawText(x + 10, top + 6 + 28 * i, 20, m.mSubEnabled[i] != 0 ? g_UiColorBase : g_UiColorShade, gUiText(text), 7, 0);
    }
    if (n > 0) {
        const int32_t cursor = std::clamp(m.mSubCursor2, 0, n - 1);
        gDrawCursorArrow(x + 10, top + 6 + 28 * cursor, 20, 1);
        gDrawBottomHelpBar(gUiText(kHelps[std::clamp<int32_t>(m.mSubKind[cursor], 0, 4)]), g_UiColorBase, 0);
    }
}

void gFieldMainList() {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t count = gFieldMainListCount();
    const int32_t w = MenuWidth();
    gDrawWindowFrame(912 - w, 27, 45, w, count * 28 + 12, 7);
    // Popups stop the input only; the frame, rows, money box and help bar below are still drawn.
    if (g_EffectPopupCount == 0) {
        if (m.mSubOpen != 0) {
            gFieldSystemWindowStep();
        } else {
            if (MenuStep(kMenuUp)) {
                m.mMainCursor = m.mMainCursor <= 0 ? count - 1 : m.mMainCursor - 1;
                if (m.mMainCursor == 0) gResetButtonStates();
                gPlaySe(2);
            } else if (MenuStep(kMenuDown)) {
                m.mMainCursor = m.mMainCursor >= count - 1 ? 0 : m.mMainCursor + 1;
                if (m.mMainCursor == count - 1) gResetButtonStates();
                gPlaySe(2);
            }
            int32_t clicked = -1;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t y = 33 + 28 * i;
                if (g_PcMouse != nullptr && g_PcMouse->mHasMoved() && MenuMouseIn(912 - w, y, 912, y + 28) &&
                    m.mMainCursor != i) {
                    m.mMainCursor = i;
                    gPlaySe(2);
                }
                if (MenuClickIn(912 - w, y, 912, y + 28)) clicked = i;
            }
            if (clicked >= 0) {
                gPlaySe(2);
                m.mMainCursor = clicked;
            }
            // A click both moves the cursor and decides, so one click on a row opens it.
            if (MenuNew(g_DecideButton) || clicked >= 0) {
                gDisableInputThisFrame();
                MenuDecide(std::clamp(m.mMainCursor, 0, count - 1));
            }
        }
    }
    // Drawing comes after the input, so the cursor shows its new row at once. The list is also
    // drawn on the frame whose decision changed the state.
    for (int32_t i = 0; i < count; ++i) {
        const stcMenuEntryLook look = MenuEntry(i == 9 && gCheckGameFlag(3413) != 0 ? 10 : i);
        gDrawText(922 - w, 33 + 28 * i, 20, look.colour, gUiText(look.text), 7, 0);
    }
    if (m.mSubOpen == 0) gDrawCursorArrow(922 - w, 33 + 28 * m.mMainCursor, 10, 1);
    const bool wide = MenuLanguage() == 3 && gFieldMainListHasEntry10();
    // The y lies directly under the list frame: 10 rows make it 292 tall from 27, which ends at
    // 319, and 280 + 39 is 319. In the wide case x stays at 724, the edge of the normal 188 width,
    // and does not follow the list to the left.
    gDrawMoneyBox(wide ? 724 : 912 - w, count * 28 + 39, 35);
    gFieldSystemWindowDraw();
    // While the sub-window is open it draws its own arrow and help bar, so the main list leaves
    // out both.
    if (m.mSubOpen == 0) {
        // The row count can fall when a flag changes, so the stored cursor is held to the rows
        // that exist.
        const int32_t row = std::clamp(m.mMainCursor, 0, count - 1);
        gDrawBottomHelpBar(gUiText(MenuEntry(row == 9 && gCheckGameFlag(3413) != 0 ? 10 : row).help), g_UiColorBase, 0);
    }
}

// Draws the dialog and returns 1 once it is answered or cancelled, whichever answer was given; the
// caller then goes back to the main list.
int32_t gFieldMenuConfirm() {
    // One width per text language, indexed 0-5. The frame is centred on x 480, so 308 starts at
    // 326.
    static constexpr int32_t kWidths[6] = {308, 236, 296, 308, 188, 188};
    const int32_t w = kWidths[std::clamp(MenuLanguage(), 0, 5)];
    const int32_t x = 480 - w / 2;
    gDrawWindowFrame(x, 128, 17, w, 96, 7);
    gDrawText(x + 10, 134, 15, g_UiColorRed, gUiText(10015), 7, 0);
    gDrawText(x + 10, 162, 15, g_UiColorRed, gUiText(10016), 7, 0);
    gDrawText(x + 10, 190, 15, g_UiColorRed, gUiText(10017), 7, 0);
    const int32_t cw = std::max(gGetTextWidth(gUiText(10003), 1.0f), gGetTextWidth(gUiText(10004), 1.0f)) + 20;
    const int32_t cx = 480 - cw / 2;
    gDrawWindowFrame(cx, 238, 17, cw, 68, 7);
    gDrawText(cx + 10, 244, 15, g_UiColorBase, gUiText(10003), 7, 0);
    gDrawText(cx + 10, 272, 15, g_UiColorBase, gUiText(10004), 7, 0);
    gDrawCursorArrow(cx + 10, 244 + 28 * std::clamp(g_FieldConfirmCursor, 0, 1), 10, 1);
    // The dialog stays visible while a script runs but takes no input, so its own script cannot be
    // started on top of another.
    if (script.mIsAnyScriptRunning()) return 0;
    // With two answers, up and down both simply swap them.
    if (MenuNew(kMenuUp) || MenuNew(kMenuDown)) {
        g_FieldConfirmCursor = g_FieldConfirmCursor == 0 ? 1 : 0;
        gPlaySe(2);
    }
    int32_t clicked = -1;
    for (int32_t i = 0; i < 2; ++i) {
        if (MenuMouseIn(cx, 244 + 28 * i, cx + cw, 272 + 28 * i)) g_FieldConfirmCursor = i;
        if (MenuClickIn(cx, 244 + 28 * i, cx + cw, 272 + 28 * i)) clicked = i;
    }
    if (MenuCancel()) {
        gDisableInputThisFrame();
        MenuClearMouse();
        gPlaySe(3);
        return 1;
    }
    if (MenuNew(g_DecideButton) || clicked >= 0) {
        // The clicked row must be stored before the cursor is read below, or a click would confirm
        // the other answer.
        if (clicked >= 0) g_FieldConfirmCursor = clicked;
        gDisableInputThisFrame();
        gPlaySe(1);
        // Only the first answer starts the script, and it also puts the main cursor back at the
        // top. The second just closes.
        if (g_FieldConfirmCursor == 0) {
            gStartScript(62, nullptr);
            g_FieldMenuState.mMainCursor = 0;
        }
        return 1;
    }
    return 0;
}

int32_t gFieldMenuFlow() {
    stcFieldMenuState& m = g_FieldMenuState;
    if (m.mCountdown > 0) {
        // Returning here skips the state dispatch, so neither drawing nor input happens until the
        // count reaches 0; mPending then says what follows.
        if (--m.mCountdown > 0) return 0;
        switch (m.mPending) {
            // With nothing pending, the end of a countdown closes the menu.
            case 0: return 1;
            case 1:
                m.mPending = 0;
                m.mState = FIELD_MENU_TO_SAVE;
                gPrepareSaveSummary();
                return 0;
            case 2:
                m.mPending = 0;
                m.mState = FIELD_MENU_TO_DELETE;
                return 0;
            case 3:
                m.mPending = m.mPendingAfterFade;
                // The second wait uses the same 30 as the fade and the volume change started here,
                // so the state changes once they have run. Change the three together.
                m.mCountdown = 30;
                gStartFade(127, 30);
                gSetBgmVolume(0, 30, 1);
                return 0;
            default: return 0;
        }
    }
    switch (m.mState) {
        case FIELD_MENU_MAIN:
            gFieldMainList();
            // Each test is made again because gFieldMainList may just have changed the state,
            // opened the sub-window or begun the countdown. Choosing save closes the sub-window
            // but leaves the state at the main list, and the running countdown then keeps cancel
            // from closing the menu.
            if (m.mCountdown == 0 && m.mState == FIELD_MENU_MAIN && m.mSubOpen == 0 && g_EffectPopupCount == 0 &&
                MenuCancel()) {
                gDisableInputThisFrame();
                MenuClearMouse();
                gPlaySe(3);
                m.mListCursor[0] = m.mListCursor[1] = 0;
                m.mListTop[0] = m.mListTop[1] = 0;
                m.mNextState = 0;
                gSetDirectionInputMode(1);
                return 1;
            }
            return 0;
        case FIELD_MENU_BAG:
            // The bag closes the whole menu when it ends and does not return to the main list.
            if (gBagWarehouseScreen() > 0) {
                gSetDirectionInputMode(1);
                return 1;
            }
            return 0;
        case FIELD_MENU_ROSTER_ORDER:
            gRosterOrderScreen();
            return 0;
        case FIELD_MENU_SQUADS:
            if (gSquadGroupScreen() != 0) {
                m.mState = FIELD_MENU_CHARA_SELECT;
                m.mListCursor[0] = m.mListCursor[1] = 0;
                m.mListTop[0] = m.mListTop[1] = 0;
            }
            return 0;
        case FIELD_MENU_CHARA_SELECT:
            gRosterSelectList();
            return 0;
        case FIELD_MENU_WAIT_TALK:
            if (!script.mIsTalkActive()) m.mState = FIELD_MENU_MAIN;
            return 0;
        case FIELD_MENU_OPTIONS:
            if (gOptionMenu(220, 27) != 0) m.mState = FIELD_MENU_MAIN;
            return 0;
        case FIELD_MENU_STATUS:
            gStatusViewer();
            return 0;
        case FIELD_MENU_ITEMS:
        case FIELD_MENU_SKILLS:
        case FIELD_MENU_MAGIC: return MenuUnitScreen(m.mState);
        case FIELD_MENU_PARTY_PICK:
            // Only -1 ends the pick, and it leads back to the bag, not to the main list.
            if (gRunRosterUseWindow() == -1) m.mState = FIELD_MENU_BAG;
            return 0;
        case FIELD_MENU_CONFIRM:
            if (gFieldMenuConfirm() != 0) m.mState = FIELD_MENU_MAIN;
            return 0;
        case FIELD_MENU_CONFIRM_B:
            if (gConfirmScriptDialog() != 0) m.mState = FIELD_MENU_MAIN;
            return 0;
        case FIELD_MENU_TO_SAVE:
        case FIELD_MENU_TO_DELETE: {
            // The task must be picked before the state is zeroed on the next line, since the state
            // tells the two apart.
            const int32_t task = m.mState == FIELD_MENU_TO_SAVE ? kSaveTask : kDeleteSaveTask;
            m.mState = 0;
            m.mCountdown = 0;
            m.mPending = 0;
            // A task that is not registered is not entered: the menu stays at
            // its main list.
            ChangeTask(task);
            return 0;
        }
        default:
            // The unit item, skill and magic screens come with their own
            // work; until then their states hold still.
            return 0;
    }
}
