/*
 * Runs the base's command menu for one frame: gBaseCommandMenuStep sets the width, rebuilds the
 * rows from the game flags, takes key and mouse input, runs the chosen command and draws the
 * result. Rows hold command ids, so captions, help and actions are looked up by id and not by
 * position. While g_CommandSubMenu is open it takes the input instead. Many commands work by
 * pushing a base field mode or starting a script. Width and lists must be set before the hit tests
 * and the drawing, which share the same pixel arithmetic.
 */
#include "game/rt560e/task/basefield/base_command_menu.h"

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/basefield/base_field_state.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"
#include "game/rt560e/task/basefield/ministry_posts.h"
#include "game/rt560e/task/facility/facility_frame.h"

// One sub-menu state is shared by building, input and drawing: kind picks the list, and ids,
// enabled and greyed are parallel arrays valid up to count.
stcCommandSubMenu g_CommandSubMenu;
// While non-zero, the menu step returns before it builds, reads input or draws.
uint8_t g_BaseMenuHidden = 0;

namespace {

constexpr uint32_t kMenuMouseLeftPress = 0x1;
constexpr uint32_t kMenuMouseRightPress = 0x400;
constexpr int32_t kMenuRed[4] = {128, 32, 32, 128};
constexpr int32_t kMenuBlue[4] = {32, 32, 128, 128};

bool MenuFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
bool MenuPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// Accepts any non-zero state, where MenuPressed wants exactly 2; cursor movement uses this one so
// that a held button can repeat.
bool MenuPressedOrHeld(int32_t button) { return gIsButtonPressed(button, 0) != 0; }

bool MenuMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

// Hover takes the row only when the pointer moved or the left button is pressed, so a resting
// pointer does not undo a move made with the buttons.
bool MenuMouseActive() {
    const stcCursorServices& s = gCursorServices();
    return (s.mMouseMoved != nullptr && s.mMouseMoved()) || MenuMouse(kMenuMouseLeftPress);
}

bool MenuMousePosition(int32_t* x, int32_t* y) {
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition == nullptr) return false;
    s.mMousePosition(x, y);
    return true;
}

void MenuClearMouse() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}

// Text 10006 is the fallback for unknown ids and also the caption of greyed rows in mDraw. Flag
// 3413 swaps the caption of id 10, and MenuHelp and RunCommand follow the same flag.
int32_t MenuCaption(int32_t id) {
    static constexpr int32_t kCaptions[kBaseCommandCapacity] = {60275, 60359, 60311, 60305, 60302, 10018,
                                                                10022, 60316, 60325, 60238, 60313};
    if (id == 10 && MenuFlag(3413)) return 10168;
    return id >= 0 && id < kBaseCommandCapacity ? kCaptions[id] : 10006;
}

int32_t MenuHelp(int32_t id) {
    switch (id) {
        case 0: return MenuFlag(2510) ? 10006 : 40165;
        case 1: return MenuFlag(2512) ? 10006 : 40227;
        case 2: return 40172;
        case 3: return MenuFlag(2513) ? 10006 : 40253;
        case 4: return MenuFlag(2513) ? 10006 : 40163;
        case 5: return 40008;
        case 6: return 40044;
        case 7: return 40181;
        case 8: return MenuFlag(2245) ? 40189 : 10006;
        case 9: return 40099;
        case 10: return MenuFlag(3413) ? 40019 : 40178;
        default: return 10006;
    }
}

// Id 5 switches between the bases, so its caption depends on flag 2246, which tells the one in
// use; SubHelp does the same.
int32_t SubCaption(int32_t id) {
    static constexpr int32_t kCaptions[6] = {60384, 10025, 10026, 60226, 60227, 60324};
    if (id == 5 && MenuFlag(2246)) return 60383;
    return id >= 0 && id < 6 ? kCaptions[id] : 10006;
}

int32_t SubHelp(int32_t id) {
    static constexpr int32_t kHelp[6] = {40235, 40076, 30023, 40061, 40059, 40187};
    if (id == 5 && MenuFlag(2246)) return 40188;
    return id >= 0 && id < 6 ? kHelp[id] : 10006;
}

// The characters on the second base: its own list and the characters the
// transfer there dismissed into the roster's departed area.
int32_t SecondBaseCharas() { return g_GameWork.charas2Count + gDismissedCount(); }
int32_t SecondBaseGuests() { return g_GameWork.guestCount < 0 ? 0 : g_GameWork.guestCount; }

bool HasRosterRoom() { return g_GameWork.mHasRosterRoom(false) && gGetFreeRosterSlots(&g_GameWork) > 0; }

// The width in units of 24 pixels: language 0 gives 12, so the sub-menu window is 24 * 12 + 20 =
// 308 pixels wide.
int32_t SubWidthUnit() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    return language == 0 ? 12 : (language == 2 || language == 3 ? 9 : 7);
}

// Moves a cursor of `count` rows up or down with wrap-around; the
// auto-repeat stops at either end. Whether it moved.
bool MenuMoveCursor(int32_t* cursor, int32_t count) {
    // An empty list is refused because moving up would otherwise set the cursor to -1.
    if (count <= 0) return false;
    if (MenuPressedOrHeld(3)) {
        *cursor = *cursor <= 0 ? count - 1 : *cursor - 1;
        // With 5 rows, moving from 1 to 0 resets the buttons and halts a held press there; a step
        // up from 0 wraps to 4 without a reset.
        if (*cursor == 0) gResetButtonStates();
        return true;
    }
    if (MenuPressedOrHeld(1)) {
        *cursor = *cursor >= count - 1 ? 0 : *cursor + 1;
        if (*cursor == count - 1) gResetButtonStates();
        return true;
    }
    return false;
}

// Opens the sub-menu of the kind at its first entry.
void OpenSubMenu(int32_t kind) {
    gPlaySe(1);
    g_CommandSubMenu.open = 1;
    g_CommandSubMenu.kind = kind;
    g_CommandSubMenu.cursor = 0;
    // Needs kind and cursor already set, since it picks the entries by kind and checks the cursor
    // against the new count.
    gBuildCommandSubMenu();
}

void RunCommand(int32_t id) {
    switch (id) {
        case 0:
            gSpawnLeaderUnit(g_LeaderRosterIndex);
            g_BaseCommandSavedRow = g_BaseCommandRow;
            g_SelectedSeatCount = 0;
            gPushBaseFieldMode(kBaseModeSeatEditMarker);
            gPushBaseFieldMode(kBaseModeSeatEdit);
            gPlaySe(1);
            for (clsCharacter& unit : g_BattleUnits) {
                if (unit.mIsActive() && gIsObjectChara(unit.mRecord)) unit.mLanding = 0;
            }
            gSetDirectionInputMode(1);
            break;
        case 1:
            if (g_GameWork.baseLayout.mGetPieceCount() > 0) {
                gPlaySe(1);
                gPushBaseFieldMode(kBaseModeRoomEditInit);
            } else {
                gPlaySe(4);
            }
            break;
        case 2:
            gSpawnLeaderUnit(0);
            gSaveFieldView();
            gAssemblyOpen();
            gSetBaseFieldMode(kBaseModeAssembly);
            gPushBaseFieldMode(kBaseModeAssembly);
            gPlaySe(1);
            break;
        case 3:
            gPlaySe(1);
            g_MinistryRow = 0;
            g_MinistryColumn = 0;
            g_MinistryScroll = 0;
            gPushBaseFieldMode(kBaseModeMinistryOpen);
            break;
        case 4: gPlaySe(4); break;
        case 5:
            gPlaySe(1);
            gPushBaseFieldMode(kBaseModeBag);
            break;
        case 6:
            // On the second base an empty character list is refused with a message; guests do not
            // count here, only its own and the dismissed characters.
            if (MenuFlag(2246) && SecondBaseCharas() == 0) {
                gBaseScreenHooks().mMessageWindow(164, 120, kMenuRed, gGetText(20131), nullptr);
                gPlaySe(4);
            } else {
                gPlaySe(1);
                gPushBaseFieldMode(kBaseModeCharaList);
            }
            break;
        case 7:
            gPushBaseFieldMode(kBaseModeTortureEntry);
            gPlaySe(1);
            break;
        case 8: OpenSubMenu(1); break;
        case 9: OpenSubMenu(0); break;
        case 10:
            gPlaySe(1);
            gSaveFieldView();
            g_GameWork.mClearReservedPlaces();
            gSetBaseFieldMode(kBaseModeTalkWait);
            gStartScript(MenuFlag(3413) ? 26u : 2000u, nullptr);
            break;
        default: gPlaySe(4); break;
    }
}

// Runs sub-menu entry id; false after the base switch.
bool RunSubEntry(int32_t id) {
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    switch (id) {
        case 0:
            if (script.mStartTalk(2002051, 0, 0, nullptr) < 0) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                gPushBaseFieldMode(kBaseModeTalkWait);
            }
            break;
        case 1:
            gPlaySe(1);
            hooks.mSetOptionMenuCursor(-1);
            gPushBaseFieldMode(kBaseModeOptions);
            break;
        case 2:
            gPlaySe(1);
            g_CommandSubMenu.open = 0;
            g_CommandSubMenu.kind = 0;
            g_CommandSubMenu.cursor = 0;
            hooks.mSetConfirmCursor(1);
            gUpdateLayoutFlags();
            gPushBaseFieldMode(kBaseModeConfirm);
            break;
        case 3:
            gPlaySe(1);
            gPushBaseFieldMode(kBaseModeTransferTo);
            break;
        case 4:
            gPlaySe(1);
            gPushBaseFieldMode(kBaseModeTransferFrom);
            break;
        case 5:
            gPlaySe(1);
            gSaveFieldView();
            g_GameWork.mClearReservedPlaces();
            // The flag is flipped before the script is started, so the script begins with the new
            // base's value.
            if (MenuFlag(2246)) {
                gClearGameFlag(2246);
            } else {
                gSetGameFlag(2246);
            }
            g_BaseMenuHidden = 1;
            gStartScript(200202u, nullptr);
            gCloseCommandSubMenu();
            // False makes the callers return without drawing, since the rows were built for the
            // base being left.
            return false;
        default: gPlaySe(4); break;
    }
    return true;
}

// Why a disabled sub-menu entry is refused.
void ExplainSubRefusal(int32_t id) {
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    if (id == 3) {
        hooks.mMessageWindow(164, 90, kMenuBlue, gGetText(20269), gGetText(20326));
    } else if (id == 4) {
        // Entry 4 needs both roster room and someone on the second base; room is tested first, so
        // when both are lacking the room message is shown.
        if (!HasRosterRoom()) {
            hooks.mMessageWindow(164, 90, kMenuBlue, gGetText(20327), gGetText(20266));
        } else {
            hooks.mMessageWindow(164, 60, kMenuBlue, gGetText(20267), nullptr);
        }
    }
}

}  // namespace

// The main window is 24 times this plus 20 pixels wide: language 0 gives 13 and so 332. Flag 3413
// widens only language 3, by one unit.
int32_t gBaseCommandWidthUnit() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    switch (language) {
        case 0: return 13;
        case 2: return 16;
        case 3: return MenuFlag(3413) ? 10 : 9;
        default: return 8;
    }
}

void gCloseCommandSubMenu() { g_CommandSubMenu.open = 0; }

// Runs on every menu build, open or not, so the entries follow the flags and counts of the moment.
void gBuildCommandSubMenu() {
    gUpdateLayoutFlags();
    stcCommandSubMenu& sub = g_CommandSubMenu;
    sub.count = 0;
    auto add = [&sub](int32_t id, bool enabled, bool greyed) {
        sub.ids[sub.count] = static_cast<int16_t>(id);
        sub.enabled[sub.count] = enabled ? 1 : 0;
        sub.greyed[sub.count] = greyed ? 1 : 0;
        ++sub.count;
    };
    if (sub.kind == 0) {
        add(0, true, false);
        add(1, true, false);
        add(2, true, false);
    } else if (sub.kind == 1) {
        // Characters and guests together must be below 64 for one more to fit: 63 allows the
        // transfer, 64 refuses it.
        add(3, SecondBaseCharas() + SecondBaseGuests() < 64, false);
        add(4, HasRosterRoom() && SecondBaseCharas() > 0, false);
        // Without flag 2245 the entry stays in the list, but disabled and with its caption
        // replaced; with flag 3413 it is left out.
        if (!MenuFlag(3413)) add(5, MenuFlag(2245), !MenuFlag(2245));
    }
    // The list can shrink between builds, and a cursor past its end would point at stale entries.
    if (sub.cursor >= sub.count) sub.cursor = 0;
}

// Ids and rows can differ: with id 7 left out, id 8 sits on row 7. Gives -1 when the id has no
// row.
int32_t clsBaseCommandMenu::mFindRow(int32_t id) const {
    for (int32_t i = 0; i < count; ++i) {
        if (ids[i] == id) return i;
    }
    return -1;
}

// Enabled and greyed are separate: a disabled row is refused and drawn in the shade colour, while
// a greyed one has its caption replaced by text 10006. On the second base with flag 2513 clear, id
// 3 is disabled but keeps its caption.
void clsBaseCommandMenu::mBuild() {
    gUpdateLayoutFlags();
    count = 0;
    const bool second = MenuFlag(2246);
    for (int32_t id = 0; id < kBaseCommandCapacity; ++id) {
        bool on = true;
        bool grey = false;
        switch (id) {
            case 0:
                on = gIsLayoutEditAvailable();
                grey = MenuFlag(2510);
                break;
            case 1:
                on = gIsGroupMenuAvailable();
                grey = MenuFlag(2512);
                break;
            case 2: on = !second; break;
            case 3:
                on = !second && !MenuFlag(2513);
                grey = MenuFlag(2513);
                break;
            case 4:
                on = !second && !MenuFlag(2513) && gIsSpecialPostCopyInUse(1);
                grey = MenuFlag(2513);
                break;
            case 7:
                // The only command that is left out instead of disabled, which moves the later
                // rows up by one.
                if (second || !MenuFlag(4156)) continue;
                on = gIsTortureRoomOpen();
                break;
            case 8:
                on = MenuFlag(2245);
                grey = !on;
                break;
            default: break;
        }
        ids[count] = static_cast<int16_t>(id);
        enabled[count] = on ? 1 : 0;
        greyed[count] = grey ? 1 : 0;
        ++count;
    }
    gBuildCommandSubMenu();
}

// Returns 0 only when RunSubEntry has started the base switch, telling the caller to stop for this
// frame; otherwise -1, also when a popup is up or nothing was chosen.
int32_t clsBaseCommandMenu::mSubMenuStep() {
    stcCommandSubMenu& sub = g_CommandSubMenu;
    if (sub.open == 0 || gBaseFieldHooks().mEffectPopupCount() != 0 || sub.kind >= 2) return -1;
    const int32_t v = SubWidthUnit();
    if (MenuMoveCursor(&sub.cursor, sub.count)) {
        gPlaySe(2);
        gDisableInputThisFrame();
        // Leaving here keeps a confirm press in the same frame from acting on the row just
        // reached.
        return -1;
    }
    bool decide = MenuPressed(g_DecideButton);
    int32_t px = 0, py = 0;
    if (MenuMouseActive() && MenuMousePosition(&px, &py)) {
        // These edges match the frame drawn in mSubMenuDraw: width 332 and unit 12 give 272 to
        // 580, directly left of the main window.
        const int32_t right = 912 - width;
        const int32_t left = 892 - width - 24 * v;
        for (int32_t i = 0; i < sub.count; ++i) {
            // The list starts level with the selected command, so row 7 and entry 0 give 33 + 196
            // = 229. Both edges count as inside, and on a shared edge the later entry wins.
            const int32_t top = 33 + 28 * (g_BaseCommandRow + i);
            if (px >= left && px <= right && py >= top && py <= top + 28) {
                if (sub.cursor != i) gPlaySe(2);
                sub.cursor = i;
                if (MenuMouse(kMenuMouseLeftPress)) decide = true;
            }
        }
    }
    // Cancel is checked before confirm, so it wins if both come in one frame; the main menu stays
    // open.
    if (MenuPressed(g_CancelButton) || MenuMouse(kMenuMouseRightPress)) {
        gDisableInputThisFrame();
        MenuClearMouse();
        gPlaySe(3);
        sub.open = 0;
        return -1;
    }
    if (decide && sub.cursor >= 0 && sub.cursor < sub.count) {
        gDisableInputThisFrame();
        MenuClearMouse();
        const int32_t id = sub.ids[sub.cursor];
        if (sub.enabled[sub.cursor] != 0) {
            if (!RunSubEntry(id)) return 0;
        } else {
            gPlaySe(4);
            ExplainSubRefusal(id);
        }
    }
    return -1;
}

void clsBaseCommandMenu::mSubMenuDraw() const {
    const stcCommandSubMenu& sub = g_CommandSubMenu;
    if (sub.open == 0) return;
    const int32_t v = SubWidthUnit();
    const int32_t row = g_BaseCommandRow;
    gDrawWindowFrame(892 - width - 24 * v, 27 + 28 * row, 35, 24 * v + 20, sub.count * 28 + 12, 7);
    for (int32_t i = 0; i < sub.count; ++i) {
        const int32_t text = sub.greyed[i] != 0 ? 10006 : SubCaption(sub.ids[i]);
        gDrawText(902 - width - 24 * v, 33 + 28 * (row + i), 35, sub.enabled[i] != 0 ? g_UiColorBase : g_UiColorShade,
                  gGetText(static_cast<uint32_t>(text)), 7, 0);
    }
    gDrawCursorArrow(902 - width - 24 * v, 33 + 28 * (row + sub.cursor), 34, 1);
    if (sub.cursor >= 0 && sub.cursor < sub.count) {
        gBaseScreenHooks().mDrawBottomHelpBar(gGetText(static_cast<uint32_t>(SubHelp(sub.ids[sub.cursor]))));
    }
}

void clsBaseCommandMenu::mDraw() const {
    if (g_BaseMenuHidden != 0) return;
    const int32_t u = gBaseCommandWidthUnit();
    gDrawWindowFrame(912 - width, 27, 35, width, count * 28 + 12, 7);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t text = greyed[i] != 0 ? 10006 : MenuCaption(ids[i]);
        gDrawText(902 - 24 * u, 33 + 28 * i, 35, enabled[i] != 0 ? g_UiColorBase : g_UiColorShade,
                  gGetText(static_cast<uint32_t>(text)), 7, 0);
    }
    const bool subOpen = g_CommandSubMenu.open != 0;
    // With the sub-menu open the arrow belongs to it, and so does the help bar below.
    if (!subOpen) gDrawCursorArrow(912 - width, 33 + 28 * g_BaseCommandRow, 35, 1);
    if (!MenuFlag(4093)) {
        if (!subOpen && g_BaseCommandRow >= 0 && g_BaseCommandRow < count) {
            gBaseScreenHooks().mDrawBottomHelpBar(gGetText(static_cast<uint32_t>(MenuHelp(ids[g_BaseCommandRow]))));
        }
        // The sub-menu is drawn only from here, so flag 4093 hides it along with the help.
        mSubMenuDraw();
    }
    if (!MenuFlag(3400)) {
        gDrawWindowFrame(912 - width, 420, 35, width, 57, 7);
        gDrawTextScaled(922 - width, 426, 35, g_UiColorBase, gGetText(110985), 0.8f, 0.8f, 7, 0);
        gDrawTextScaled(922 - width, 448, 35, g_UiColorBase, gGetText(110986), 0.8f, 0.8f, 7, 0);
        if (MenuFlag(2246)) {
            const int64_t max = 64 - SecondBaseGuests();
            gDrawFraction(886, 428, 35, g_UiColorBase, SecondBaseCharas(), max, 0, 0);
            gDrawFraction(886, 450, 35, g_UiColorBase, SecondBaseCharas(), max, 0, 0);
        } else {
            const int32_t roster = g_GameWork.rosterCount;
            const int32_t usable = gCountUsableSeats();
            gDrawFraction(886, 428, 35, g_UiColorBase, roster, 64 - (g_GameWork.tailGuestCount < 0 ? 0 : g_GameWork.tailGuestCount), 0, 0);
            gDrawFraction(886, 450, 35, g_UiColorBase, usable + roster - gCountFreeSeats(),
                          usable - gCountReservedRosterSlots(), 0, 0);
        }
    }
}

// Returns 1 when the menu is cancelled and 0 otherwise. While an effect popup is up no input is
// taken, but the menu is still built and drawn.
int32_t gBaseCommandMenuStep(clsBaseCommandMenu* menu) {
    const int32_t u = gBaseCommandWidthUnit();
    menu->width = u * 24 + 20;
    if (g_BaseMenuHidden != 0) return 0;
    gSetDirectionInputMode(2);
    menu->mBuild();
    // The number of rows varies with the flags, so a remembered row may lie past the end; this
    // check must follow the build.
    if (g_BaseCommandRow < 0 || g_BaseCommandRow >= menu->count) g_BaseCommandRow = 0;
    if (g_CommandSubMenu.open != 0) {
        if (menu->mSubMenuStep() == 0) return 0;
    } else if (gBaseFieldHooks().mEffectPopupCount() == 0) {
        int32_t row = g_BaseCommandRow;
        if (MenuMoveCursor(&row, menu->count)) gPlaySe(2);
        bool decide = MenuPressed(g_DecideButton);
        int32_t px = 0, py = 0;
        if (MenuMouseActive() && MenuMousePosition(&px, &py)) {
            for (int32_t i = 0; i < menu->count; ++i) {
                if (px >= 892 - 24 * u && px <= 912 && py >= 33 + 28 * i && py <= 61 + 28 * i) {
                    if (row != i) gPlaySe(2);
                    row = i;
                    if (MenuMouse(kMenuMouseLeftPress)) decide = true;
                }
            }
        }
        // Stored before a command runs, because RunCommand saves g_BaseCommandRow and the sub-menu
        // is placed by it.
        g_BaseCommandRow = row;
        if (MenuPressed(g_CancelButton) || MenuMouse(kMenuMouseRightPress)) {
            gSetDirectionInputMode(1);
            gDisableInputThisFrame();
            MenuClearMouse();
            gPlaySe(3);
            g_CameraFollowTarget = 0;
            return 1;
        }
        if (decide) {
            gDisableInputThisFrame();
            MenuClearMouse();
            if (menu->enabled[row] != 0) {
                RunCommand(menu->ids[row]);
            } else {
                gPlaySe(4);
            }
        }
    }
    // Runs after the command too, so a sub-menu just opened can appear in the same frame.
    menu->mDraw();
    return 0;
}
