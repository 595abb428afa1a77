/*
 * Lets the player step the weapon kind of one unit or of any listed unit, previewing each change
 * on the unit itself before it is paid for. A step writes the new kind into the unit's record at
 * once; the menus hold the kind it had before and count a unit as pending while the two differ.
 * Leaving with changes pending asks for a confirmation, which either adds the pending count to
 * raidUseCount or writes the saved kinds back. gOpenWeaponKindList must run before
 * gWeaponKindList, because it takes the saved kinds that the list compares against each frame.
 * Both menus share g_WeaponKindMenuState, and the budget figure is worked out from it and
 * g_BattleWork.
 */
#include "game/rt560e/screens/battle/weapon_kind_menus.h"

#include <cstdio>

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/status_phases.h"

// mSavedKinds is indexed by position in the list, not by unit number: entry 3 belongs to the
// fourth listed unit.
stcWeaponKindMenuState g_WeaponKindMenuState;

namespace {

constexpr int32_t kWkDecide = 8, kWkCancel = 7, kWkLeft = 0, kWkDown = 1, kWkRight = 2, kWkUp = 3, kWkReset = 6;
constexpr uint32_t kWkLeftPress = 0x1, kWkRightPress = 0x400;
constexpr int32_t kWkSeDecide = 1, kWkSeCursor = 2, kWkSeCancel = 3, kWkSeRefused = 4;
constexpr int32_t kWkGlide = 15;
constexpr int32_t kWkStatusMode = 100;
constexpr uint32_t kWkMouseLeftPress = 0x1, kWkMouseLeftHold = 0x2;
constexpr int32_t kWkGreen[4] = {12, 48, 12, 128};
constexpr int32_t kWkGrey[4] = {64, 64, 64, 128};

// Only the value 2 counts as a new press; WkHeldOrNew takes any nonzero value. Decide, cancel and
// reset use the strict test so that one press acts once.
bool WkNew(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool WkHeldOrNew(int32_t b) { return gIsButtonPressed(b, 0) != 0; }
uint32_t WkLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }
stcWeaponKindMenuState& S() { return g_WeaponKindMenuState; }

// The record is tested for null before the class tests that read it. Everything that works on
// listed units relies on this and uses mRecord unchecked.
bool Listed(const clsCharacter& u) {
    const stcCharaRecord* r = u.mRecord;
    return u.mIsActive() && u.mSide == 2 && r != nullptr && !r->mIsClass5222() && !gIsObjectUnit(r) &&
           !r->mIsClassFamily370or523();
}

// Needs a unit with a record. The stored kind is widened to 16 bits to match the saved kinds and
// the step functions.
int16_t KindOf(const clsCharacter& u) { return static_cast<int16_t>(u.mRecord->attackType); }

// The kind is stored first, so that the skills are applied for the new kind and not for the old
// one. Restoring a saved kind goes through here as well, which keeps record and skills in step.
void SetKind(clsCharacter& u, int16_t kind) {
    u.mRecord->attackType = static_cast<uint8_t>(kind);
    u.mApplyWeaponKindSkills();
}

// Left and right step the unit's kind through its class's order.
void KindStep(clsCharacter& u, int16_t saved) {
    // Left wins when both directions are down.
    const bool left = WkHeldOrNew(kWkLeft);
    const bool right = !left && WkHeldOrNew(kWkRight);
    if (!left && !right) return;
    // A unit that already differs from its saved kind has its change counted in mPending, so it
    // may go on stepping with nothing left. With a budget of 3, 2 used and 1 pending, the
    // remainder is 0: the changed unit still steps, the others are refused.
    if (gWeaponKindRemaining() > 0 || KindOf(u) != saved) {
        int16_t kind = KindOf(u);
        if (left) {
            gStepItemKindBack(u.mRecord->classId, &kind);
        } else {
            gStepItemKindForward(u.mRecord->classId, &kind);
        }
        gDisableInputThisFrame();
        gPlaySe(kWkSeCursor);
        // Stepping back to the saved kind frees the change again, since pending is found by
        // comparing kinds and not by counting steps.
        SetKind(u, kind);
    } else if (WkNew(left ? kWkLeft : kWkRight)) {
        // Only a new press reaches the refusal, so holding the key does not repeat the sound every
        // frame.
        gDisableInputThisFrame();
        gPlaySe(kWkSeRefused);
    }
}

// Shared way out of both menus. It neither books nor restores anything, so a caller with pending
// changes must settle them first.
void LeaveMenu() {
    S().mConfirmState = 0;
    gPopBattlePhase();
    g_BattleMenuWork = stcBattleMenuWork{};
    gSetDirectionInputMode(1);
}

// The confirmation window; true when decided (with the choice in the state).
bool Confirm(int32_t titleId) {
    // The window is drawn before input is read, so a changed choice shows on the next frame.
    // Cancel closes it by clearing mConfirmState; on decide the state is left set and the caller
    // has to clear it.
    stcWeaponKindMenuState& s = S();
    const char* title = gGetText(static_cast<uint32_t>(titleId));
    const int32_t titleWidth = gGetTextWidth(title, 1.0f);
    // Centres the frame on x = 480: a title 300 wide gives x = 320 and a frame of 320, reaching to
    // 640.
    const int32_t x = (940 - titleWidth) / 2;
    gDrawWindowFrame(x, 224, 10, titleWidth + 20, 96, 7);
    gDrawText(x + 10, 230, 9, g_UiColorBase, title, 7, 0);
    gDrawText(x + 34, 258, 9, g_UiColorBase, gGetText(10003), 7, 0);
    gDrawText(x + 34, 286, 9, g_UiColorBase, gGetText(10004), 7, 0);
    gDrawCursorArrowColor(x + 10, 258 + 28 * s.mConfirmChoice, 8, g_UiColorBase, 1);
    if (WkNew(kWkUp) || WkNew(kWkDown)) {
        gDisableInputThisFrame();
        s.mConfirmChoice = static_cast<uint8_t>(1 - s.mConfirmChoice);
        gPlaySe(kWkSeCursor);
        return false;
    }
    if (WkNew(kWkCancel)) {
        gDisableInputThisFrame();
        s.mConfirmState = 0;
        gPlaySe(kWkSeCancel);
        return false;
    }
    if (!WkNew(kWkDecide)) return false;
    gDisableInputThisFrame();
    gPlaySe(kWkSeDecide);
    return true;
}

void DrawRemaining(int32_t right, int32_t y, int32_t textOffset) {
    char text[128];
    gFormatMessageV(text, sizeof text, gGetText(60351), gWeaponKindRemaining());
    const uint32_t lang = WkLanguage();
    int32_t width = gGetTextWidth(text, 1.0f) + 20;
    // For these languages the width comes from the character count, 24 each and at least 9
    // characters: 5 characters give 236, 12 give 308. The right edge stays fixed and the window
    // grows to the left.
    if (lang != 0 && lang != 2) {
        const int32_t chars = stcTextLayout{}.gCountUtf8Chars(text);
        width = (chars > 9 ? chars : 9) * 24 + 20;
    }
    const int32_t left = right - width;
    gDrawWindowFrame(left, y, 35, width, 40, 7);
    gDrawText(left + textOffset, y + 6, 34, gWeaponKindRemaining() > 0 ? g_UiColorBase : kWkGrey, text, 7, 0);
}

// The list must hold the same units in the same order as when the kinds were saved, since entry i
// of one is matched with entry i of the other. Unchanged units are skipped, so their skills are
// not applied again.
void RestoreKinds(const int16_t* list, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        clsCharacter& u = g_BattleUnits[list[i]];
        if (KindOf(u) != S().mSavedKinds[i]) SetKind(u, S().mSavedKinds[i]);
    }
}

void LeaveList() {
    const stcWeaponKindMenuState& s = S();
    LeaveMenu();
    const float x = static_cast<float>(s.mSavedCursorX), z = static_cast<float>(s.mSavedCursorZ);
    // Returns the cursor to the place saved on opening, as browsing the list moved it from unit to
    // unit. The height is looked up anew because only x and z were saved.
    gCallMoveTo(&g_Cursor, x, gGetStandHeight(x, z), z, kWkGlide);
}

int32_t ListWidth() {
    const uint32_t lang = WkLanguage();
    return lang == 0 || lang == 2 ? 586 : lang == 3 ? 610 : 538;
}

void DrawKeyHelp(int32_t visible, bool cursorChanged);

void DrawList(const int16_t* list, int32_t n, int32_t visible) {
    const stcBattleWork& w = g_BattleWork;
    const stcWeaponKindMenuState& s = S();
    const int32_t width = ListWidth();
    const int32_t left = 896 - width;
    const bool none = gWeaponKindRemaining() < 1;
    // The heading is 16 wider than the list so that it also covers the scroll bar, which starts at
    // x = 896.
    gDrawWindowFrame(left, 27, 35, width + 16, 40, 7);
    gDrawText(left + 10, 33, 34, g_UiColorBase, gGetText(60147), 7, 0);
    char text[128];
    gFormatMessageV(text, sizeof text, gGetText(60351), gWeaponKindRemaining());
    gDrawText(left + (WkLanguage() == 2 ? 202 : 130), 33, 34, none ? kWkGrey : g_UiColorBase, text, 7, 0);
    gDrawWindowFrame(left, 67, 35, width, visible * 28 + 12, 7);
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    for (int32_t r = 0; r < visible; ++r) {
        const int32_t i = w.unitListTop + r;
        if (i >= n) break;
        const clsCharacter& u = g_BattleUnits[list[i]];
        const int32_t y = 73 + 28 * r;
        const bool changed = KindOf(u) != s.mSavedKinds[i];
        const int32_t* colour = s.mPending != 0 ? kWkGreen : g_UiColorBase;
        // Greys the rows KindStep would refuse: nothing is left and the unit has no change of its
        // own.
        if (none && !changed) colour = kWkGrey;
        hooks.mNameWithPortrait(left + 10, y, 34, u.mRecord->name, u.mRecord->classId, u.mRecord->modelVariant, 0,
                                r == w.unitListCursor ? 1 : 0);
        gDrawText(left + 312, y, 34, colour, gGetText(10283), 7, 0);
        gDrawWeaponKindName(left + 398, y, 34, colour, KindOf(u));
    }
    // While a confirmation is open the list's arrow is hidden, as Confirm draws its own.
    if (s.mConfirmState == 0) gDrawCursorArrowColor(left + 10, 73 + 28 * w.unitListCursor, 33, g_UiColorBase, 1);
    gDrawScrollBar(896, 67, 35, 16, visible * 28 + 12, w.unitListTop, visible, n);
    hooks.mScrollArrows(896, 67, 16, visible * 28 + 12, w.unitListTop, visible, n);
    const int32_t cursor = w.unitListTop + w.unitListCursor;
    // With an empty list the cursor is 0 and n is 0, so neither the status window nor the key help
    // is drawn.
    if (cursor < 0 || cursor >= n) return;
    const clsCharacter& unit = g_BattleUnits[list[cursor]];
    gStatusPhaseHooks().mStatusWindow(48, 281, kWkStatusMode, unit.mRecord, &unit);
    DrawKeyHelp(visible, KindOf(unit) != s.mSavedKinds[cursor]);
}

// The key help under the list: step, reset, confirm and leave.
void DrawKeyHelp(int32_t visible, bool cursorChanged) {
    const stcWeaponKindMenuState& s = S();
    const stcBattleWork& w = g_BattleWork;
    const uint32_t lang = WkLanguage();
    const int32_t width = lang == 0 ? 260 : lang == 2 ? 332 : lang == 3 ? 188 : (lang == 4 || lang == 5) ? 140 : 164;
    const int32_t left = 912 - width;
    const int32_t top = 67 + visible * 28 + 12;
    gDrawWindowFrame(left, top, 35, width, 124, 7);
    // The same condition under which KindStep refuses, taken for the unit under the cursor.
    const bool noStep = gWeaponKindRemaining() < 1 && !cursorChanged;
    const bool noReset = w.raidCrewValue - w.raidUseCount < 1 && s.mPending == 0;
    const struct {
        uint32_t text;
        bool grey;
    } rows[4] = {{10284, false}, {10285, noStep}, {10286, noReset}, {s.mPending != 0 ? 80953u : 10002u, false}};
    for (int32_t k = 0; k < 4; ++k)
        gDrawText(left + 10, top + 6 + 28 * k, 34, rows[k].grey ? kWkGrey : g_UiColorBase, gGetText(rows[k].text), 7,
                  0);
}

// Dragging on the scroll bar, or a click on it, moves the first visible row
// in proportion to the pointer's place along the bar.
void ScrollBarInput(int32_t n, int32_t visible) {
    // With no rows beyond the visible ones there is nothing to scroll; past this point n - visible
    // is positive.
    if (n <= visible) return;
    const stcCursorServices& cursor = gCursorServices();
    const bool drag = cursor.mMouseButtons(kWkMouseLeftHold) && cursor.mMouseMoved();
    if (!drag && !cursor.mMouseButtons(kWkMouseLeftPress)) return;
    int32_t mx = 0, my = 0;
    cursor.mMousePosition(&mx, &my);
    const int32_t height = visible * 28 + 12;
    if (mx < 896 || mx >= 912 || my < 67 || my >= 67 + height) return;
    float f = static_cast<float>(my - 67) / static_cast<float>(height);
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    stcBattleWork& w = g_BattleWork;
    // With 20 units and 8 visible rows the bar is 236 high; a pointer at y = 185 is 118 down, half
    // way, so the top becomes 6. The cursor keeps its row, so the selected unit changes along with
    // the top.
    w.unitListTop = static_cast<int32_t>(static_cast<float>(n - visible) * f);
    if (w.unitListTop > n - visible) w.unitListTop = n - visible;
}

}  // namespace

void gDrawWeaponKindName(int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t kind) {
    const char* name = gFindWeaponKindName(kind);
    // Declared outside the if because name may point into it until the text is drawn; 16 bytes
    // hold any 32-bit number with its sign.
    char number[16];
    if (name == nullptr) {
        std::snprintf(number, sizeof number, "%d", kind);
        name = number;
    }
    gDrawText(x, y, depth, colour, name, 7, 0);
}

bool gWeaponKindMenusOn() { return gCheckGameFlag(3438) != 0 && !gIsPirateBattle(); }

int32_t gListWeaponKindUnits(int16_t* out, int32_t capacity) {
    int32_t n = 0;
    for (int32_t i = 0; i < kBattleUnitCount && n < capacity; ++i)
        if (Listed(g_BattleUnits[i])) out[n++] = static_cast<int16_t>(i);
    return n;
}

int32_t gWeaponKindRemaining() {
    const stcBattleWork& w = g_BattleWork;
    // Pending changes are taken off before they are paid for: a budget of 5 with 1 used and 2
    // pending leaves 2. Booking moves the pending count into the used count, so the result stays
    // the same as long as mPending is cleared with it.
    return w.raidCrewValue - S().mPending - w.raidUseCount;
}

void gOpenWeaponKindList() {
    stcBattleWork& w = g_BattleWork;
    stcWeaponKindMenuState& s = S();
    s.mSavedCursorX = static_cast<int32_t>(g_Cursor.mPos[0]);
    s.mSavedCursorZ = static_cast<int32_t>(g_Cursor.mPos[2]);
    w.unitListCursor = w.unitListTop = 0;
    s.mPending = s.mConfirmState = s.mConfirmChoice = 0;
    int16_t list[kBattleUnitCount];
    const int32_t n = gListWeaponKindUnits(list, kBattleUnitCount);
    // Takes the reference that pending counts, restores and step limits rest on. kBattleUnitCount
    // must not exceed the 162 entries of mSavedKinds.
    for (int32_t i = 0; i < n; ++i) s.mSavedKinds[i] = KindOf(g_BattleUnits[list[i]]);
}

void gWeaponKindCommandMenu() {
    stcWeaponKindMenuState& s = S();
    stcBattleMenuWork& m = g_BattleMenuWork;
    clsCharacter* u = gGetBattleUnit(g_BattleWork.activeUnit);
    if (u == nullptr || u->mRecord == nullptr) {
        LeaveMenu();
        return;
    }
    // 1.
    if (s.mConfirmState == 1) {
        // While the question is open the function returns each frame without reading the menu's
        // input or drawing its rows. Choice 0 keeps the kind and books one change; choice 1 puts
        // g_SavedWeaponKind back and costs nothing.
        if (Confirm(10281)) {
            if (s.mConfirmChoice == 0) {
                ++g_BattleWork.raidUseCount;
            } else {
                SetKind(*u, g_SavedWeaponKind);
            }
            s.mPending = 0;
            LeaveMenu();
        }
        return;
    }
    // 2.
    if (WkHeldOrNew(kWkUp) || WkHeldOrNew(kWkDown)) {
        const bool up = WkHeldOrNew(kWkUp);
        // With two rows either key swaps them, so up from row 0 wraps to row 1. Button states are
        // reset only after a move that did not wrap, such as up from row 1 to row 0.
        m.mCursorRow = m.mCursorRow == 0 ? 1 : 0;
        gPlaySe(kWkSeCursor);
        if ((up && m.mCursorRow == 0) || (!up && m.mCursorRow == 1)) gResetButtonStates();
    }
    // 3.
    if (WkNew(kWkCancel) || gCursorServices().mMouseButtons(kWkRightPress)) {
        gDisableInputThisFrame();
        gPlaySe(kWkSeCancel);
        // Compares the kinds themselves, so a unit stepped away and back again leaves without a
        // question or a cost.
        if (KindOf(*u) == g_SavedWeaponKind) {
            LeaveMenu();
        } else {
            s.mConfirmState = 1;
            s.mConfirmChoice = 0;
        }
        return;
    }
    // 4.
    if (WkNew(kWkDecide) && m.mCursorRow == 1) {
        gDisableInputThisFrame();
        gPlaySe(kWkSeDecide);
        // The status view is pushed on top without LeaveMenu, so this phase stays on the stack
        // with its pending change intact.
        gPushBattlePhase(BATTLE_PHASE_STATUS_VIEW2);
        return;
    }
    // 5.
    if (m.mCursorRow == 0) KindStep(*u, g_SavedWeaponKind);
    // 6.
    s.mPending = KindOf(*u) != g_SavedWeaponKind ? 1 : 0;
    // Drawing.
    gFieldHudHooks().mDrawCornerCounter(27, static_cast<int32_t>(gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2])));
    DrawRemaining(912, 107, 10);
    const uint32_t lang = WkLanguage();
    const int32_t width = lang == 0 ? 284 : lang == 2 ? 308 : lang == 3 ? 332 : 236;
    const int32_t left = 912 - width;
    gDrawWindowFrame(left, 147, 45, width, 68, 7);
    // Leaves the pending change out, unlike gWeaponKindRemaining: with a budget of 3, 2 used and 1
    // pending the row keeps its normal colour, as the unit can still be stepped, while the
    // remaining count is drawn grey at 0.
    const bool canChange = g_BattleWork.raidUseCount < g_BattleWork.raidCrewValue;
    gDrawText(left + 34, 153, 44, canChange ? g_UiColorBase : kWkGrey, gGetText(10283), 7, 0);
    gDrawWeaponKindName(left + 34 + 96, 153, 44, g_UiColorBase, KindOf(*u));
    gDrawText(left + 34, 181, 44, g_UiColorBase, gGetText(10022), 7, 0);
    if (m.mCursorRow == 1) gChoiceWindowHooks().mTopHelpBar(gGetText(40260), g_UiColorBase);
    gDrawCursorArrowColor(left + 10, 153 + 28 * m.mCursorRow, 43, g_UiColorBase, 1);
}

void gWeaponKindList() {
    stcBattleWork& w = g_BattleWork;
    stcWeaponKindMenuState& s = S();
    // 1.
    int16_t list[kBattleUnitCount];
    const int32_t n = gListWeaponKindUnits(list, kBattleUnitCount);
    int32_t pending = 0;
    // Recounted from the units before any input, so KindStep judges the budget with the last
    // frame's step included. At most one unit is stepped per frame, which keeps the changes from
    // passing the budget.
    for (int32_t i = 0; i < n; ++i) pending += KindOf(g_BattleUnits[list[i]]) != s.mSavedKinds[i] ? 1 : 0;
    s.mPending = static_cast<uint8_t>(pending);
    const int32_t visible = n < kWeaponKindListRows ? n : kWeaponKindListRows;
    if (s.mConfirmState == 0) {
        // 2.
        gReadCameraRotateInput();
        const int32_t before = w.unitListCursor + w.unitListTop;
        stcListCursor step{};
        gUpdateListCursor(&step, w.unitListCursor, w.unitListTop, n, kWeaponKindListRows, 1);
        w.unitListCursor = step.mRow;
        w.unitListTop = step.mTop;
        // Pulls the top back when top plus row passes the last unit: with 10 units, top 5 and row
        // 6 give 11, so the top becomes 3. The next check catches a top this makes negative. The
        // same correction follows the scroll bar, so the sum is a valid index below.
        if (n > 0 && w.unitListTop + w.unitListCursor >= n) w.unitListTop = n - 1 - w.unitListCursor;
        if (w.unitListTop < 0) w.unitListTop = 0;
        ScrollBarInput(n, visible);
        if (n > 0 && w.unitListTop + w.unitListCursor >= n) w.unitListTop = n - 1 - w.unitListCursor;
        // The field cursor is sent to the unit only when the selection has changed, not on every
        // frame.
        if (n > 0 && w.unitListCursor + w.unitListTop != before) {
            const clsCharacter& u = g_BattleUnits[list[w.unitListTop + w.unitListCursor]];
            gCallMoveTo(&g_Cursor, u.mPos[0], u.mPos[1], u.mPos[2], kWkGlide);
        }
        if (WkNew(kWkCancel) || gCursorServices().mMouseButtons(kWkRightPress)) {
            gDisableInputThisFrame();
            gPlaySe(kWkSeCancel);
            if (s.mPending != 0) {
                s.mConfirmState = 1;
                s.mConfirmChoice = 0;
            } else {
                LeaveList();
                return;
            }
        } else if (WkNew(kWkReset)) {
            gDisableInputThisFrame();
            if (s.mPending != 0) {
                gPlaySe(kWkSeDecide);
                s.mConfirmState = 2;
                // Starts on the second option, which keeps the changes; here the first one
                // restores them. The leave question starts on its first option, which keeps them
                // too, so deciding at once discards nothing in either case.
                s.mConfirmChoice = 1;
            } else {
                gPlaySe(kWkSeRefused);
            }
        } else if (n > 0) {
            const int32_t i = w.unitListTop + w.unitListCursor;
            // Reached only on frames without cancel or reset, so a kind cannot change in the frame
            // a question opens.
            KindStep(g_BattleUnits[list[i]], s.mSavedKinds[i]);
        }
    } else if (s.mConfirmState == 1) {
        // 3.
        if (Confirm(10281)) {
            if (s.mConfirmChoice == 0) {
                // Books all pending changes at once: 2 used and 3 pending become 5. After a
                // restore the used count stays as it was.
                w.raidUseCount = static_cast<int16_t>(w.raidUseCount + s.mPending);
            } else {
                RestoreKinds(list, n);
            }
            s.mPending = 0;
            LeaveList();
            // Returns before DrawList because LeaveList has already popped this phase.
            return;
        }
    } else if (s.mConfirmState == 2) {
        // 4.
        if (Confirm(10282)) {
            if (s.mConfirmChoice == 0) RestoreKinds(list, n);
            // Either answer closes the question and stays in the list; mPending is not touched
            // here, as the next frame counts it again.
            s.mConfirmState = 0;
        }
    }
    DrawList(list, n, visible);
}
