/*
 * Runs the options screen one frame per call of gOptionMenu, which returns 0 while the screen
 * stays open and 1 when the player leaves it. The key assignment, the defaults dialog and an
 * unfinished resize are served first, and each ends the frame early. Otherwise input picks a row,
 * OptRowRule applies that row's change or the open save-icon list takes its place, and the page is
 * drawn. g_OptionMenuState carries the open windows, the list position and the choices not yet
 * applied from one frame to the next, while the option values themselves are read and stored
 * through gGetOption and gSetOption.
 */
#include "game/add/pc/option_menu.h"

#include <algorithm>
#include <cstring>

#include "anm/anm_play.h"
#include "core/assert.h"
#include "core/system/win_target_system.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/key_config.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/pc_option_layout.h"
#include "game/add/pc/window_hook.h"
#include "game/add/pc/window_widgets.h"
#include "game/add/settings/anti_alias.h"
#include "game/add/settings/configmanager.h"
#include "game/add/settings/pad_kind.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/savedata/save_files.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "gra/gra_mgr.h"

// The current row, 0-28, counted through the three pages. A value outside that range makes
// gOptionMenu start afresh at row 0.
int32_t g_OptionMenuCursor = 0;
stcOptionMenuState g_OptionMenuState;

namespace {

// Told 0, 1 or 2 just before the system save, the configuration file or the key settings are
// written; null when nobody listens.
void (*g_OptionWriteObserver)(int32_t file) = nullptr;

constexpr int32_t kOptLeft = 0;
constexpr int32_t kOptDown = 1;
constexpr int32_t kOptRight = 2;
constexpr int32_t kOptUp = 3;

int32_t OptPressed(int32_t button) { return gIsButtonPressed(button, 0); }
// State 2 is a new press. Row movement and the volume rows accept any state above 0 instead, so
// they also react to the other positive states.
bool OptNew(int32_t button) { return OptPressed(button) == 2; }
// While a popup is up, row movement, opening the defaults dialog and leaving the menu are held
// back.
bool OptPopups() { return g_EffectPopupCount > 0; }

bool OptMouseBits(uint32_t mask) { return g_PcMouse != nullptr && g_PcMouse->mTestButtons(mask); }
bool OptMouseIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return g_PcMouse != nullptr && g_PcMouse->mIsInRect(x1, y1, x2, y2);
}
bool OptClickIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return g_PcMouse != nullptr && g_PcMouse->mIsClickInRect(x1, y1, x2, y2, 0);
}
void OptClearMouse() {
    if (g_PcMouse != nullptr) g_PcMouse->mClearEvents();
}

// The rows of each page: first and last.
constexpr int32_t kPageFirst[3] = {0, 11, 21};
constexpr int32_t kPageLast[3] = {10, 20, 28};

// Announces the write; the caller does the writing itself straight afterwards.
void OptWrite(int32_t file) {
    if (g_OptionWriteObserver != nullptr) g_OptionWriteObserver(file);
}

// A value that steps by +1 or -1 and wraps over n values.
int32_t OptWrap(int32_t value, int32_t delta, int32_t n) {
    // Guards the remainder below against a division by zero.
    if (n <= 0) return value;
    // The remainder of a negative number is negative in C++, so n is added before the second one:
    // value 0, delta -1, n 3 gives -1, then 2.
    return ((value + delta) % n + n) % n;
}

// Left or right newly pressed (-1 or +1), a click on the row (+1), else 0.
int32_t OptToggleDelta(bool clicked) {
    // Left is tested first and wins when both directions are pressed in the same frame.
    if (OptNew(kOptLeft)) return -1;
    if (OptNew(kOptRight) || clicked) return 1;
    return 0;
}

// Stores the level and hands it to the sound system at once, so the player hears the change. Row
// 25 drives both music levels and the movie volume together.
void OptApplyLevel(int32_t row, int32_t level) {
    gSetOption(row, level);
    switch (row) {
        case 25:
            gSetBgmLevel(level);
            gSetBgmLevel2(level);
            gApplyBgmVolume(0);
            if (g_ConfigManager != nullptr) g_ConfigManager->mMovieVolume = level;
            break;
        case 26: gSetSeLevel(level); break;
        case 27: gSetMsgLevel(level); break;
        case 28: gSetVoiceLevel(level); break;
        default: break;
    }
}

void OptVolumeRow(int32_t row) {
    // The stored value is clamped to 0-10 first, and later comparisons use the clamped value: a
    // level is applied when it differs from this one.
    const int32_t before = std::clamp(gGetOption(row), 0, 10);
    int32_t level = before;
    bool buttonStep = false;
    // At level 0 a left press does nothing and the right direction is still looked at; at level 10
    // the reverse holds.
    if (OptPressed(kOptLeft) > 0 && level > 0) {
        --level;
        buttonStep = true;
    } else if (OptPressed(kOptRight) > 0 && level < 10) {
        ++level;
        buttonStep = true;
    }
    bool clicked = false;
    // Row 25 has its bar at y 178 and each later row 28 lower, so row 27 is at 234.
    const int32_t top = 178 + 28 * (row - 25);
    for (int32_t k = 0; k <= 10; ++k) {
        // Each level owns a strip 12 wide: level 4 covers x 628 to 640.
        if (OptClickIn(580 + 12 * k, top, 592 + 12 * k, top + 14)) {
            level = k;
            clicked = true;
            // A click replaces a button step made in the same frame, and with it the step sound.
            buttonStep = false;
        }
    }
    if (level != before) OptApplyLevel(row, level);
    const bool changed = level != before;
    if (row != 25 && buttonStep && changed) gPlaySe(1);
    // Button 9 or the middle mouse button plays the row's sample again without changing the level;
    // row 25 has no sample.
    const bool sample = OptNew(9) || OptMouseBits(kMouseMiddlePress);
    if (row == 26 && ((clicked && changed) || sample)) {
        gStopAllSe();
        gPlaySe(23);
    } else if (row == 27 && ((clicked && changed) || sample)) {
        gStopMsgVoice(0);
        gPlayMsgVoice(0, 110, 127);
    } else if (row == 28) {
        if (sample) gStopAllSe();
        if ((clicked && changed) || sample) gPlayVoice(0, 112, 128, 0);
    }
}

// Row 18 cycles 0, 15, 30, 60, 120 (left) and the other way (right).
int32_t OptWaitStep(int32_t value, int32_t delta) {
    // The direction is reversed against the other rows: from 30, left (-1) moves the index from 2
    // to 3 and gives 60, right gives 15. Left from 120 wraps to 0.
    static constexpr int32_t kSteps[5] = {0, 15, 30, 60, 120};
    int32_t i = 0;
    while (i < 5 && kSteps[i] != value) ++i;
    // A stored value that is not in the table is treated as 0, so the next step always lands on a
    // listed value.
    if (i == 5) i = 0;
    return kSteps[OptWrap(i, delta < 0 ? 1 : -1, 5)];
}

// Left, right or a click moves the selection alone; the window keeps its size until the decide
// button or the Apply button takes the selected pair.
void OptResolutionRow(bool clicked) {
    clsConfigManager* config = g_ConfigManager;
    if (config == nullptr) return;
    // Rebuilt on each frame this row is current, for the window mode in force, so the count and
    // index below belong to that mode.
    config->mBuildResolutionList(gGetOption(4), false);
    const auto count = static_cast<int32_t>(config->mResolutionList.size());
    // An empty list changes nothing: there is no pair to take or step to.
    if (count <= 0) return;
    if (OptNew(g_DecideButton) || (g_OptionMenuState.mOverApply != 0 && OptClickIn(745, 111, 855, 151))) {
        gPlaySe(1);
        // The kept index may lie outside a list that has just been rebuilt, so it is clamped
        // before it is used.
        const int32_t index = std::clamp(config->mSelectedIndex, 0, count - 1);
        const stcResolution pair = config->mResolutionList[static_cast<size_t>(index)];
        config->mSetResolutionForMode(pair.mWidth, pair.mHeight, config->mWindowMode);
        gSetViewportForClient(pair.mWidth, pair.mHeight, 1, 0);
        // With the size applied, the list is built again, this time with the second argument set.
        config->mBuildResolutionList(gGetOption(4), true);
        return;
    }
    const int32_t delta = OptToggleDelta(clicked);
    if (delta == 0) return;
    gPlaySe(1);
    config->mSelectedIndex = OptWrap(std::clamp(config->mSelectedIndex, 0, count - 1), delta, count);
    const stcResolution pair = config->mResolutionList[static_cast<size_t>(config->mSelectedIndex)];
    config->mSelectedWidth = pair.mWidth;
    config->mSelectedHeight = pair.mHeight;
}

// The mode being chosen lives in mPendingWindowMode and differs from option 4 until it is applied,
// so stepping through the modes leaves the window alone.
void OptWindowModeRow(bool clicked) {
    stcOptionMenuState& st = g_OptionMenuState;
    clsConfigManager* config = g_ConfigManager;
    const bool apply = OptNew(g_DecideButton) || (st.mOverApply != 0 && OptClickIn(745, 167, 855, 207));
    // Applying the mode already in force does nothing and falls through to the stepping below.
    if (apply && st.mPendingWindowMode != gGetOption(4)) {
        const int32_t from = gGetOption(4);
        if (config != nullptr) config->mBuildResolutionList(st.mPendingWindowMode, true);
        // Going from full screen (1) to a window (0) also books a resize. gOptionMenu then sets
        // the size again on later frames until the configuration reports it. The size is read
        // after the list has been rebuilt for the new mode.
        if (from == 1 && st.mPendingWindowMode == 0 && config != nullptr) {
            st.mResizePending = 1;
            st.mPendingWidth = config->mSelectedWidth;
            st.mPendingHeight = config->mSelectedHeight;
        }
        gPlaySe(1);
        // gApplyWindowMode takes no argument, so the new mode is stored before it is called.
        gSetOption(4, st.mPendingWindowMode);
        gApplyWindowMode();
        if (config != nullptr) {
            stcResolution r =
                config->mSetResolutionForMode(config->mSelectedWidth, config->mSelectedHeight, st.mPendingWindowMode);
            // Full screen shows the display mode that fits the choice best.
            uint32_t modeWidth = 0, modeHeight = 0;
            if (st.mPendingWindowMode == 1 && g_WinTargetSystem != nullptr &&
                g_WinTargetSystem->findDisplayMode(modeWidth, modeHeight, static_cast<uint32_t>(r.mWidth),
                                                   static_cast<uint32_t>(r.mHeight))) {
                // Just the viewport follows the display mode found; the configuration keeps the
                // resolution set above.
                r = stcResolution{static_cast<int32_t>(modeWidth), static_cast<int32_t>(modeHeight)};
            }
            gSetViewportForClient(r.mWidth, r.mHeight, 1, 0);
        }
        return;
    }
    // While a window change is under way the mode cannot be stepped.
    if (gIsWindowChangePending()) return;
    const int32_t delta = OptToggleDelta(clicked);
    if (delta == 0) return;
    gPlaySe(1);
    st.mPendingWindowMode = OptWrap(st.mPendingWindowMode, delta, 3);
}

// Split-size resolution switched in the configuration and the window system
// together. Turned off in a window, the resolution becomes the size the
// graphics manager draws at now.
void OptSplitSizeRow() {
    if (gGetOption(3) != 0) {
        gSetOption(3, 0);
        if (g_WinTargetSystem != nullptr) g_WinTargetSystem->fixedBufferSize = false;
        if (gGetOption(4) == 0 && g_GraMgr != nullptr) {
            const auto width = static_cast<int32_t>(g_GraMgr->windowWidth);
            const auto height = static_cast<int32_t>(g_GraMgr->windowHeight);
            gSetViewportForClient(width, height, 1, 0);
            if (g_ConfigManager != nullptr) g_ConfigManager->mSetResolution(width, height);
        }
        return;
    }
    // Switching it on leaves the resolution as it is. Option 3 and fixedBufferSize are changed
    // together in both directions and must stay equal.
    gSetOption(3, 1);
    if (g_WinTargetSystem != nullptr) g_WinTargetSystem->fixedBufferSize = true;
}

// Decides whether row 10 may open the pad assignment: pad 0 must be present and be none of the
// four kinds tested here.
bool OptPadUsable() {
    return gPadIsPresent(0) && !gPadIsPlayStation(0) && !gPadIsXbox(0) && !gPadIsSwitchPro(0) &&
           !gPadIsSteamController(0);
}

// The current row's rule; its help text.
int32_t OptRowRule(int32_t row, bool clicked) {
    stcOptionMenuState& st = g_OptionMenuState;
    switch (row) {
        case 0: {
            // Passing false means a click on this row does not change it; only left and right do.
            const int32_t delta = OptToggleDelta(false);
            if (delta != 0) {
                // The text language can be changed on the title screen alone. Elsewhere the press
                // plays sound 4 and the option stays.
                if (gGetCurrentTaskId() == TASK_TITLE) {
                    gPlaySe(1);
                    gSetOption(0, OptWrap(gGetOption(0), delta, 6));
                } else {
                    gPlaySe(4);
                }
            }
            return 550002;
        }
        case 1:
            if (OptToggleDelta(clicked) != 0) {
                gPlaySe(1);
                gSetOption(1, gGetOption(1) != 0 ? 0 : 1);
                // Stops the voices still playing when the option flips.
                gStopAllVoices(0);
            }
            return 300002;
        case 2: OptResolutionRow(clicked); return 550010;
        case 3:
            if (OptToggleDelta(clicked) != 0) {
                gPlaySe(1);
                OptSplitSizeRow();
            }
            return 550037;
        case 4: OptWindowModeRow(clicked); return 550013;
        case 5:
        case 6:
        case 8:
            if (OptToggleDelta(clicked) != 0) {
                gPlaySe(1);
                // Any value other than 0 flips to 0, so a stray stored value returns to the pair 0
                // and 1.
                const int32_t value = gGetOption(row) != 0 ? 0 : 1;
                gSetOption(row, value);
                // Rows 5 and 6 take effect at once in the graphics; row 8 is just stored.
                if (row == 5 && g_GraMgr != nullptr) g_GraMgr->vsync = static_cast<uint8_t>(value);
                if (row == 6) gSetAntiAlias(static_cast<uint8_t>(value));
            }
            return row == 5 ? 550018 : (row == 6 ? 550033 : 550031);
        case 7: {
            const int32_t delta = OptToggleDelta(clicked);
            if (delta != 0) {
                gPlaySe(1);
                gSetOption(7, OptWrap(gGetOption(7), delta, 5));
            }
            return 550020;
        }
        case 9:
            if (OptNew(g_DecideButton) || clicked) {
                gPlaySe(1);
                // Sets the flag that makes gOptionMenu hand its next frames to the key assignment.
                // The argument 1 opens it for the keyboard, 0 for the pad.
                st.mKeyboardConfigOpen = 1;
                gOpenKeyConfig(1);
            }
            return 550027;
        case 10:
            if (OptNew(g_DecideButton) || clicked) {
                // Without a usable pad nothing opens and sound 4 is played.
                if (OptPadUsable()) {
                    gPlaySe(1);
                    st.mPadConfigOpen = 1;
                    gOpenKeyConfig(0);
                } else {
                    gPlaySe(4);
                }
            }
            return 550029;
        case 11:
        case 12:
        case 13:
        case 14:
        case 19:
        case 22:
        case 23: {
            if (OptToggleDelta(clicked) != 0) {
                gPlaySe(1);
                gSetOption(row, gGetOption(row) != 0 ? 0 : 1);
            }
            // Indexed by the row number itself, so most places are 0; of the rows sharing this
            // case, row 11 is answered separately below.
            static constexpr int32_t kHelp[29] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50033, 50032, 50031,
                                                  0, 0, 0, 0, 500015, 0, 0, 500017, 50024, 0, 0, 0, 0, 0};
            // Row 11's help depends on its value, read after a possible flip, so the text matches
            // the new setting.
            if (row == 11) return gGetOption(11) == 1 ? 50020 : 50021;
            return kHelp[row];
        }
        case 15:
        case 16:
        case 17:
        case 20: {
            const int32_t delta = OptToggleDelta(clicked);
            if (delta != 0) {
                gPlaySe(1);
                // Row 17 has four values, the other rows of this case three.
                gSetOption(row, OptWrap(gGetOption(row), delta, row == 17 ? 4 : 3));
            }
            return row == 15 ? 50249 : (row == 16 ? 50185 : (row == 17 ? 50119 : 500016));
        }
        case 18: {
            const int32_t delta = OptToggleDelta(clicked);
            if (delta != 0) {
                gPlaySe(1);
                gSetOption(18, OptWaitStep(gGetOption(18), delta));
            }
            return 80455;
        }
        case 21:
            if (OptToggleDelta(clicked) != 0 || OptNew(g_DecideButton)) {
                gPlaySe(1);
                gOpenSaveIconList();
            }
            return 50053;
        case 24:
            // This option can be switched off here but not on: left, right or a click writes 0
            // whatever it held.
            if ((!OptPopups() && (OptNew(kOptLeft) || OptNew(kOptRight))) || clicked) {
                gPlaySe(4);
                gSetOption(24, 0);
            }
            return 50025;
        case 25:
        case 26:
        case 27:
        case 28: OptVolumeRow(row); return row == 25 ? 50044 : (row == 26 ? 50047 : (row == 27 ? 50120 : 50076));
        default: return 0;
    }
}

// The save-icon list, open: one frame.
void OptSaveIconList() {
    stcOptionMenuState& st = g_OptionMenuState;
    const int32_t count = st.mIconCount;
    // At most eight icons show at once; eight rows make the frame 28 x 8 + 12 = 236 high.
    const int32_t visible = std::min(count, 8);
    const int32_t height = 28 * visible + 12;
    if (count > 0) {
        // mListCursor counts rows inside the visible part and mListTop is the first icon shown, so
        // the chosen icon is at their sum.
        stcListCursor cursor{};
        gUpdateListCursor(&cursor, st.mListCursor, st.mListTop, count, visible, 0);
        st.mListCursor = cursor.mRow;
        st.mListTop = cursor.mTop;
    }
    // A click anywhere in the list takes the row the cursor is on; the pointer moves that cursor
    // further down, after this test.
    if (OptNew(g_DecideButton) || OptClickIn(567, 89, 827, 89 + height)) {
        gPlaySe(1);
        const int32_t index = st.mListTop + st.mListCursor;
        // An empty list has nothing to choose: the option stays.
        if (count > 0 && index >= 0 && index < count) gSetOption(21, st.mIcons[index]);
        st.mListOpen = 0;
        return;
    }
    if (OptNew(kOptLeft) || OptNew(kOptRight) || OptNew(g_CancelButton) || OptMouseBits(kMouseRightPress)) {
        gPlaySe(3);
        // gOptionMenu looks for the right press again later in this frame, with the list already
        // closed. Clearing the mouse events keeps that press from leaving the menu too.
        OptClearMouse();
        st.mListOpen = 0;
        return;
    }
    if (count > 0 && OptMouseIn(567, 89, 827, 89 + height) && g_PcMouse != nullptr) {
        // The first icon shown stays within 0 and count - visible: with 12 icons and 8 rows, 0 to
        // 4.
        if (OptMouseBits(kMouseWheelUp) && st.mListTop > 0) --st.mListTop;
        if (OptMouseBits(kMouseWheelDown) && st.mListTop < count - visible) ++st.mListTop;
        // A pointer at y 150 is on row 61 / 28 = 2. The frame is 12 higher than its rows, so the
        // clamp puts the extra strip at the bottom on the last row.
        const int32_t row = std::clamp((g_PcMouse->mGetY() - 89) / 28, 0, visible - 1);
        if (row != st.mListCursor) {
            st.mListCursor = row;
            gPlaySe(2);
        }
    }
    // The scroll bar: the thumb is visible x height / count long; with no
    // icon there is no thumb and nothing to scroll.
    if (count > 0 && g_PcMouse != nullptr &&
        ((OptMouseBits(kMouseLeftHold) && OptMouseIn(827, 89, 847, 89 + height)) || OptClickIn(827, 89, 847, 89 + height))) {
        // With 12 icons and a height of 236 the thumb is 157 long and 79 remain to travel. A
        // pointer at y 129 gives 40 / 79, about 0.51, and 4 x 0.51 truncates to a top of 2.
        const int32_t thumb = visible * height / count;
        const int32_t span = height - thumb;
        // When the whole list fits, the thumb fills the bar and span is 0, so the ratio is set to
        // 0 instead of dividing.
        float ratio = span > 0 ? static_cast<float>(g_PcMouse->mGetY() - 89) / static_cast<float>(span) : 0.0f;
        ratio = std::clamp(ratio, 0.0f, 1.0f);
        st.mListTop = std::min(static_cast<int32_t>(static_cast<float>(count - visible) * ratio), count);
    }
    gDrawWindowFrame(567, 89, 11, 260, height, 7);
    gDrawScrollArrowsUD(567, 89, 260, height, st.mListTop, visible, count);
    for (int32_t i = 0; i < visible; ++i) {
        // Relies on mListTop + visible not exceeding count; the entries after the count hold -1.
        const int32_t icon = st.mIcons[st.mListTop + i];
        const char* name = nullptr;
        // Icon 5 has its own text once game flag 910 is set.
        if (icon == 5 && gCheckGameFlag(910) != 0) {
            name = gUiText(50062);
        } else {
            // Names are looked up by icon number plus 1; a missing or empty name is replaced by
            // text 50014.
            name = gFindSaveIconName(static_cast<uint16_t>(icon + 1));
            if (name == nullptr || name[0] == 0) name = gUiText(50014);
        }
        gDrawText(577, 95 + 28 * i, 10, g_UiColorBase, name, 7, 0);
    }
    if (count > 0) gDrawCursorArrow(567, 89 + 28 * st.mListCursor, 10, 1);
}

void OptTurnPage(int32_t page, int32_t direction) {
    // The first row of the page turned to, indexed by the page being left: forward from page 2
    // leads to row 0, back from page 0 to row 21.
    static constexpr int32_t kNext[3] = {11, 21, 0};
    static constexpr int32_t kPrev[3] = {21, 0, 11};
    gPlaySe(2);
    gResetButtonStates();
    g_OptionMenuCursor = direction > 0 ? kNext[page] : kPrev[page];
}

}  // namespace

void gSetOptionMenuWriteObserver(void (*observer)(int32_t file)) { g_OptionWriteObserver = observer; }

int32_t gOptionRowPage(int32_t row) { return row >= 21 ? 2 : (row >= 11 ? 1 : 0); }

// Gathers the numbers of the icons marked 1 in the game work into the front of mIcons and opens
// the list at its top. Marks at 2, 5 and 9 give 2, 5, 9 and then -1 up to the end.
void gOpenSaveIconList() {
    stcOptionMenuState& st = g_OptionMenuState;
    st.mIconCount = 0;
    for (int32_t n = 0; n < 100; ++n) {
        st.mIcons[n] = -1;
        // The count never exceeds n, so clearing slot n above cannot wipe an icon already
        // gathered.
        if (g_GameWork.state1506439[n] == 1) st.mIcons[st.mIconCount++] = n;
    }
    for (int32_t n = st.mIconCount; n < 100; ++n) st.mIcons[n] = -1;
    st.mListOpen = 1;
    st.mListTop = 0;
    st.mListCursor = 0;
}

// One frame of the question whether to restore the defaults: true while it waits for an answer,
// false once either answer has been given. It is drawn just on the frames without an answer.
bool gRestoreDefaultsDialog() {
    static constexpr int32_t kWidths[6] = {260, 236, 284, 260, 188, 188};
    const int32_t language = std::clamp(gGetOption(0), 0, 5);
    const int32_t width = kWidths[language];
    // The frame is centred on x 480 and the text starts 10 inside it: a width of 260 puts the
    // frame at 350 and the text at 360.
    const int32_t textX = 490 - width / 2;
    // Both answers are drawn as one line, text 10005. The width of text 10001 marks where the
    // first answer ends; the rest of the line is the second.
    const int32_t yesEnd = textX + gGetTextWidth(gUiText(10001), 1.0f);
    const int32_t noEnd = textX + gGetTextWidth(gUiText(10005), 1.0f);
    if (OptNew(g_DecideButton) || OptClickIn(textX, 286, yesEnd, 314)) {
        // Pairs of option and value. Options 0, 1, 2, 9 and 10 are not listed and keep what they
        // hold; 29 to 32 are reset although they have no row in this menu.
        static constexpr int32_t kDefaults[][2] = {{3, 0},   {4, 0},   {5, 1},   {6, 1},   {7, 0},   {8, 1},   {11, 0},
                                                   {12, 0},  {13, 0},  {14, 0},  {15, 0},  {16, 0},  {17, 1},  {18, 30},
                                                   {19, 0},  {20, 0},  {21, 0},  {22, 1},  {23, 0},  {24, 0},  {25, 8},
                                                   {26, 8},  {27, 8},  {28, 8},  {29, 1},  {30, 1},  {31, 1},  {32, 0}};
        // Read before the loop, which sets option 4 to 0; afterwards the change could no longer be
        // noticed.
        const int32_t windowModeBefore = gGetOption(4);
        for (const auto& d : kDefaults) gSetOption(d[0], d[1]);
        anmSetDrawFlagMode(1);
        // The loop stores the levels as options; the sound system and the movie volume are given
        // the same 8 here.
        gSetBgmLevel(8);
        gSetBgmLevel2(8);
        gSetSeLevel(8);
        gSetMsgLevel(8);
        gSetVoiceLevel(8);
        if (g_ConfigManager != nullptr) {
            g_ConfigManager->mMovieVolume = 8;
            g_ConfigManager->mSetResolution(g_ConfigManager->mResolutionWidth, g_ConfigManager->mResolutionHeight);
            if (windowModeBefore != gGetOption(4)) {
                // If the window mode changed, the current resolution is booked as a resize for
                // gOptionMenu to finish once the dialog is closed.
                g_OptionMenuState.mResizePending = 1;
                g_OptionMenuState.mPendingWidth = g_ConfigManager->mResolutionWidth;
                g_OptionMenuState.mPendingHeight = g_ConfigManager->mResolutionHeight;
                gApplyWindowMode();
            }
        }
        // Matches the default of option 4, so the mode row does not go on showing an older choice.
        g_OptionMenuState.mPendingWindowMode = 0;
        gPlaySe(1);
        return false;
    }
    if (OptNew(g_CancelButton) || OptClickIn(yesEnd, 286, noEnd, 314) || OptMouseBits(kMouseRightPress)) {
        gPlaySe(3);
        return false;
    }
    gDrawWindowFrame(480 - width / 2, 224, 35, width, 96, 7);
    gDrawText(textX, 230, 20, g_UiColorBase, gUiText(111020), 7, 0);
    gDrawText(textX, 258, 20, g_UiColorBase, gUiText(10017), 7, 0);
    gDrawText(textX, 286, 20, g_UiColorBase, gUiText(10005), 7, 0);
    return true;
}

int32_t gOptionMenu(int32_t, int32_t) {
    stcOptionMenuState& st = g_OptionMenuState;
    // 1: the key assignment.
    if (st.mKeyboardConfigOpen != 0 || st.mPadConfigOpen != 0) {
        // A result of 2 means the assignment has ended. Both flags are cleared since either one
        // may have opened it, and then the files are written.
        if (gStepKeyConfig() == 2) {
            gCloseKeyConfig();
            st.mKeyboardConfigOpen = 0;
            st.mPadConfigOpen = 0;
            OptWrite(0);
            // Once the file holds the options in memory, closing the window
            // may write them again: they are no longer defaults that would
            // overwrite a player's saved ones.
            if (gWriteSystemSave(&g_SystemSaveData) == kSaveOk) gSetSystemOptionsLoaded(true);
            // The system save above is written in either case; the two configuration files need
            // the configuration manager.
            if (g_ConfigManager != nullptr) {
                g_ConfigManager->mSetTextLanguage(gGetOption(0));
                OptWrite(1);
                g_ConfigManager->mWriteConfigIni();
                OptWrite(2);
                g_ConfigManager->mWriteKeySettings();
            }
        }
        gDrawKeyConfig();
        return 0;
    }
    // 2: the defaults dialog.
    if (st.mDefaultsOpen != 0) {
        if (!gRestoreDefaultsDialog()) st.mDefaultsOpen = 0;
        return 0;
    }
    // 3: a fresh start.
    if (g_OptionMenuCursor < 0 || g_OptionMenuCursor > 28) {
        g_OptionMenuCursor = 0;
        st.mListOpen = 0;
        st.mListTop = 0;
        st.mListCursor = 0;
        // The pending mode starts from the one in force; otherwise Apply could take up a choice
        // left from an earlier visit.
        st.mPendingWindowMode = gGetOption(4);
    }
    // 4: a resize still under way.
    if (st.mResizePending != 0 && g_ConfigManager != nullptr) {
        if (st.mPendingWidth != g_ConfigManager->mResolutionWidth ||
            st.mPendingHeight != g_ConfigManager->mResolutionHeight) {
            // Asks for the size again and ends the frame, so the menu is neither operated nor
            // drawn until the configuration holds the pending size.
            gSetViewportForClient(st.mPendingWidth, st.mPendingHeight, 1, 0);
            g_ConfigManager->mSetResolution(st.mPendingWidth, st.mPendingHeight);
            return 0;
        }
        st.mResizePending = 0;
    }
    int32_t page = gOptionRowPage(g_OptionMenuCursor);
    // 5: navigation.
    bool clicked = false;
    if (!OptPopups() && st.mListOpen == 0) {
        // Movement wraps inside the page: up from row 11 leads to row 20, not to row 10.
        const int32_t first = kPageFirst[page], last = kPageLast[page];
        if (OptPressed(kOptUp) > 0) {
            const int32_t from = g_OptionMenuCursor;
            g_OptionMenuCursor = from == first ? last : from - 1;
            // Arriving at the end row resets the button states before a further step can wrap to
            // the other end.
            if (g_OptionMenuCursor == first) gResetButtonStates();
            gPlaySe(2);
            gDisableInputThisFrame();
        } else if (OptPressed(kOptDown) > 0) {
            const int32_t from = g_OptionMenuCursor;
            g_OptionMenuCursor = from == last ? first : from + 1;
            if (g_OptionMenuCursor == last) gResetButtonStates();
            gPlaySe(2);
            gDisableInputThisFrame();
        } else if (g_PcMouse != nullptr && (g_PcMouse->mHasMoved() || OptMouseBits(kMouseLeftPress))) {
            for (int32_t r = first; r <= last; ++r) {
                // Rows are 28 high from y 55, counted from the page's first row: row 13 is the
                // third on page 1 and starts at 111.
                const int32_t top = 55 + 28 * (r - first);
                if (!OptMouseIn(48, top, 740, top + 28)) continue;
                if (r != g_OptionMenuCursor) {
                    g_OptionMenuCursor = r;
                    gPlaySe(2);
                }
                clicked = OptClickIn(48, top, 740, top + 28);
            }
        }
        // A click in this strip below the rows counts as a click on the current row.
        if (OptClickIn(652, 387, 912, 411)) clicked = true;
    }
    // 6: the highlight bar.
    static constexpr int32_t kBar[4] = {32, 16, 12, 32};
    gDrawPlainBox(52, 59 + 28 * (g_OptionMenuCursor - kPageFirst[page]), 34, 684, 28, kBar);
    // 7: the row's rule and its help text.
    st.mOverApply = 0;
    if (g_OptionMenuCursor == 2 || g_OptionMenuCursor == 4) {
        // The button stands beside its row: row 2 starts at 55 + 56 = 111 and row 4 at 55 + 112 =
        // 167.
        const int32_t top = g_OptionMenuCursor == 2 ? 111 : 167;
        // Must be set before the row's rule runs, since the resolution and window mode rows read
        // it in this same frame to accept a click on Apply.
        st.mOverApply = OptMouseIn(745, top, 855, top + 40) ? 1 : 0;
    }
    // The list opened by this frame's input takes input from the next frame.
    int32_t help = 50042;
    if (st.mListOpen != 0) {
        OptSaveIconList();
    } else {
        help = OptRowRule(g_OptionMenuCursor, clicked);
    }
    char helpText[128] = {};
    gCopyText(helpText, sizeof helpText, gUiText(help), kMaxMessageText);
    // 8: the Apply button.
    if (g_OptionMenuCursor == 2 || g_OptionMenuCursor == 4) {
        const int32_t top = g_OptionMenuCursor == 2 ? 111 : 167;
        gDrawWindowFrame(745, top, 35, 110, 40, 7);
        const int32_t part = st.mOverApply != 0 ? 11061 : 11060;
        // The button has two layers: this one, two part numbers lower, is drawn two pixels further
        // down, and the label part changes with the pointer over it.
        gDrawUiPart(49, 750, top + 3, 20, -1, -1, part - 2, kUiColorWhite, 7, 1);
        gDrawUiPart(49, 750, top + 1, 19, -1, -1, part, kUiColorWhite, 7, 1);
        if (st.mOverApply != 0 && OptMouseBits(kMouseLeftPress)) {
            OptClearMouse();
            gPlaySe(1);
        }
    }
    // 9-11: the legend, the defaults dialog and the page turns.
    const bool legendDefaults = OptClickIn(652, 409, 652 + gGetTextWidth(gUiText(550049), 1.0f), 437);
    // Pages also turn with the side arrows and with the wheel while the pointer is over the rows.
    const bool nextClick = OptClickIn(652, 437, 652 + gGetTextWidth(gUiText(10589), 1.0f), 465) ||
                           OptClickIn(740, 35, 756, 97) || (OptMouseIn(48, 55, 740, 375) && OptMouseBits(kMouseWheelDown));
    const bool prevClick = OptClickIn(28, 35, 44, 97) || (OptMouseIn(48, 55, 740, 375) && OptMouseBits(kMouseWheelUp));
    if (!OptPopups() && st.mListOpen == 0 && (OptNew(6) || legendDefaults)) {
        gPlaySe(1);
        st.mDefaultsOpen = 1;
        // Returns before the drawing, so the dialog appears from the next frame.
        return 0;
    }
    if (st.mListOpen == 0) {
        if (OptNew(13) || nextClick) {
            OptTurnPage(page, 1);
        } else if (OptNew(10) || prevClick) {
            OptTurnPage(page, -1);
        }
        // The turn moved the cursor, so the page is worked out again for the drawing. The help
        // text was copied earlier and still belongs to the row just left, for this one frame.
        page = gOptionRowPage(g_OptionMenuCursor);
    }
    // 12: draw.
    gDrawOptionMenuPc(48, 27, page, helpText, st.mListOpen);
    // 13: leave.
    if (!OptPopups() && st.mListOpen == 0 && (OptNew(g_CancelButton) || OptMouseBits(kMouseRightPress))) {
        // Leaving resets the list position but keeps g_OptionMenuCursor, and writes no file here.
        // A caller that wants a fresh start next time sets the cursor outside 0-28.
        gPlaySe(3);
        gDisableInputThisFrame();
        OptClearMouse();
        st.mListOpen = 0;
        st.mListTop = 0;
        st.mListCursor = 0;
        return 1;
    }
    return 0;
}
