// The music list (task 37): the menu, the music shop (buy and listen), the
// player (listen, leave out of the random choice) and the setting slots'
// choice. The rules over the flags are game/game/music_list.h's.

#include "game/rt560e/task/facility/music_list.h"

#include <algorithm>
#include <cstdio>

#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/music_list.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/item_shop.h"
#include "game/rt560e/task/facility/services/facility_services.h"
#include "game/rt560e/task/facility/shop_input.h"

// Runs a full-screen music list as a per-frame state machine: g_FacilityState picks the menu (0),
// the shop (1) or the player (2), and mSubState refines it, with 0 list, 1 purchase question and 2
// listening in the shop, 3 list and 4 slot choice in the player. The menu fills mRows and mCount
// with either the owned or the offered tracks before it switches state, so the row lookups depend
// on that build having run first. The step functions read input and change this shared screen, and
// a state set in one frame takes effect when the task dispatches again in the next. mTop is the
// first visible row and mCursor the position inside the window, so the chosen track is at their
// sum.
stcMusicScreen g_MusicScreen = {};

namespace {

using namespace shop_ui;

// The BGM changed back to when listening ends, in the shop as well as in the player.
constexpr int32_t kMusicOwnBgm = 35;
// Tints a price above the player's money and colours the refusal messages of the player.
constexpr int32_t kMusicWarn[4] = {128, 32, 32, 128};

// Turns the flag check's result into a bool, so the rules below can combine flags with ! and ||.
bool MusicFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
int32_t MusicVolume() { return g_DefaultBgmVolume; }
// Maps a position in the current list to its music.dat row through mRows. Positions outside 0 to
// mCount - 1 give null, as with an empty list, so callers must allow for a missing row.
const uint8_t* MusicListedRow(int32_t position) {
    stcMusicScreen& m = g_MusicScreen;
    if (position < 0 || position >= m.mCount) return nullptr;
    return gMusicRow(m.mRows[position]);
}
// A track without a flag byte counts as not heard, which hides its title and price in the shop and
// blocks listening and buying.
bool MusicHeard(const uint8_t* row) {
    const uint8_t* f = gMusicRowFlags(row);
    return f != nullptr && (*f & kMusicHeard) != 0;
}
bool MusicBought(const uint8_t* row) {
    const uint8_t* f = gMusicRowFlags(row);
    return f != nullptr && (*f & kMusicBought) != 0;
}
void MusicTitle(const uint8_t* row, int32_t x, int32_t y, int32_t mark) {
    gShopScreenHooks().mDrawMusicTitle(row, x, y, 20, 0, mark);
}
// A row's help text (128 bytes, cut at the field's end without a
// terminator); "" without a row.
void MusicHelpText(const uint8_t* row, char out[132]) {
    out[0] = 0;
    // The copy starts at byte 75 of the row and takes at most 127 bytes. The precision bounds the
    // read as well as the write, so a field filled to its end without a terminator does not run on
    // into the next data.
    if (row != nullptr) std::snprintf(out, 132, "%.127s", reinterpret_cast<const char*>(row + 75));
}
void MusicHelp(const uint8_t* row) {
    char help[132];
    MusicHelpText(row, help);
    gFacilityHooks().mDrawBottomHelpBar(help, g_UiColorBase, 0);
}
// The first music.dat row of a BGM id; null for none.
const uint8_t* MusicRowOfBgm(int32_t bgm) {
    for (int32_t i = 0; i < gMusicRowCount(); ++i) {
        if (gMusicRowBgm(gMusicRow(i)) == bgm) return gMusicRow(i);
    }
    return nullptr;
}

// The base slot: 3 while flag 1300 is set, else 4 while flag 1400 is set,
// else 2.
int32_t MusicBaseSlot() { return MusicFlag(1300) ? 3 : (MusicFlag(1400) ? 4 : 2); }
// True when at least one slot can be chosen: these are the same three conditions under which
// MusicSlotChoice lists a slot and MusicPlayerDraw shows a slot window. Change them together, or
// the slot choice could open with no entries.
bool MusicSlotsSettable() { return MusicFlag(3704) || !MusicFlag(2502) || MusicFlag(3701); }

// Ends the shop's listening: the screen's own BGM comes back and its volume is led up to the
// default from 0. The sub-state returns to 0, the shop's list, so this does not fit the player,
// whose list is sub-state 3.
void MusicEndListening() {
    gChangeBgm(kMusicOwnBgm, MusicVolume());
    gChangeBgm(kMusicOwnBgm, 0);
    gSetBgmVolume(MusicVolume(), 20, 1);
    g_MusicScreen.mSubState = 0;
}

// ---- menu

void MusicMenuStep() {
    stcMusicScreen& m = g_MusicScreen;
    const uint32_t l = Language();
    const int32_t n = l == 0 ? 8 : (l == 2 ? 10 : (l == 4 || l == 5 ? 4 : 7));
    // Keeps the window centred on x 480 whatever the language's width. With n = 8 the window is 24
    // * 8 + 20 = 212 wide and starts at (940 - 192) / 2 = 374, so it spans 374 to 586.
    const int32_t x = (940 - 24 * n) / 2;
    // Two entries in a window of two rows need no scrolling, so the top row is a throwaway local
    // and not part of the screen's state.
    int16_t top = 0;
    const stcListArea area = {x, x + 24 * n + 20, 244, 2, 2, 0, 0};
    const bool pressed = ListStep(&m.mMenuCursor, &top, 2, area);
    // The side window's rows decide (10001) and cancel (10002).
    const int32_t sideWidth = 20 + 24 * (l == 0 ? 6 : (l == 2 ? 4 : (l == 3 ? 5 : 3)));
    const int32_t sideX = 912 - sideWidth;
    int32_t side = -1;
    // A click on the side window stands for a button: row 0 acts as decide, row 1 as cancel. The
    // zones must stay in step with the window and texts drawn at the end of this function.
    if (Mouse(kLeftPress)) {
        for (int32_t i = 0; i < 2; ++i) {
            if (PointerIn(sideX, 370 + kRowHeight * i, 912, 398 + kRowHeight * i)) side = i;
        }
    }
    // Leaves the screen: the direction input mode that the task set to 2 on opening goes back to 1
    // and script 10 takes over. Cancel is tested before decide, so it wins when both come in one
    // frame.
    if (Cancel() || side == 1) {
        gDisableInputThisFrame();
        gSetDirectionInputMode(1);
        gStartScript(10, nullptr);
        gPlaySe(3);
        return;
    }
    if (pressed || Decide() || side == 0) {
        // Both lists share the cursor, so it starts at the top again before either is entered; a
        // position kept from a longer list could lie past the end of a shorter one.
        m.mCursor = m.mTop = 0;
        if (m.mMenuCursor == 0) {
            // The owned list is built anew on each choice of the player, since the shop overwrites
            // mRows and mCount with its offered tracks and a purchase can add to what is owned. An
            // empty list only sounds the refusal and stays in the menu.
            m.mCount = static_cast<int16_t>(gBuildOwnedMusicList(m.mRows));
            if (m.mCount <= 0) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                g_FacilityState = 2;
                m.mSubState = 3;
                m.mListening = -1;
                m.mTimer = 0;
            }
        } else {
            gPlaySe(1);
            g_FacilityState = 1;
            m.mSubState = 0;
            // The shop opens even when nothing is offered; the rows and the count are replaced
            // here before its first step runs in the next frame.
            m.mCount = static_cast<int16_t>(gBuildOfferedMusicList(m.mRows));
        }
        return;
    }
    DrawFacilityCaption(17, 35, 20);
    gDrawWindowFrame(x, 238, 35, 24 * n + 20, 68, 7);
    gDrawText(x + 24, 244, 20, m.mCount > 0 ? g_UiColorBase : g_UiColorShade, Text(10387), 7, 0);
    gDrawText(x + 24, 272, 20, g_UiColorBase, Text(10388), 7, 0);
    gDrawCursorArrow(x, 244 + kRowHeight * m.mMenuCursor, 10, 1);
    gDrawWindowFrame(sideX, 364, 35, sideWidth, 68, 7);
    gDrawText(sideX + 10, 370, 20, g_UiColorBase, Text(10001), 7, 0);
    gDrawText(sideX + 10, 398, 20, g_UiColorBase, Text(10002), 7, 0);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    gFacilityHooks().mDrawBottomHelpBar(Text(m.mMenuCursor == 0 ? 40193 : 40086), g_UiColorBase, 0);
}

// ---- shop

void MusicDrawShopList() {
    stcMusicScreen& m = g_MusicScreen;
    gDrawWindowFrame(48, 128, 30, 505, 208, 7);
    gDrawFacilityTopCaption(Text(50123));
    // Draws up to seven rows from mTop and stops early at the list's end, so a list of three
    // tracks gives three lines and an empty one none.
    for (int32_t i = 0; i < 7 && m.mTop + i < m.mCount; ++i) {
        const uint8_t* row = MusicListedRow(m.mTop + i);
        const int32_t y = 134 + kRowHeight * i;
        // A track not heard yet keeps its row but is drawn without row data, and the price or
        // bought mark is skipped. It can still be selected; listening and buying then refuse it.
        if (!MusicHeard(row)) {
            MusicTitle(nullptr, 82, y, 0);
            continue;
        }
        MusicTitle(row, 82, y, 0);
        if (MusicBought(row)) {
            gDrawText(460, y, 20, g_UiColorShade, Text(10389), 7, 0);
        } else {
            const int64_t price = gMusicRowPrice(row);
            gDrawIconById(351, y, 20, 62, 0, 0, g_UiColorBase, 7);
            // The price is tinted only when the money is below it; money equal to the price is
            // enough, in line with the test that opens the purchase question.
            gDrawNumber(531, y, 20, g_GameWork.money < price ? kMusicWarn : g_UiColorBase, price, 7);
        }
    }
    if (m.mCount > 0) gDrawCursorArrow(58, 134 + kRowHeight * m.mCursor, 10, 1);
    if (m.mCount > 7) gDrawScrollBar(553, 128, 20, 20, 208, m.mTop, 7, m.mCount);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
}

void MusicShopStep() {
    stcMusicScreen& m = g_MusicScreen;
    // The purchase question and the listening window work on this row. Their branches return
    // before ListStep, so the cursor cannot move and the row stays the same until they close.
    const uint8_t* row = MusicListedRow(m.mTop + m.mCursor);
    const int32_t bgm = gMusicRowBgm(row);
    if (m.mSubState == 1) {
        const int32_t answer = AnswerPress(384, 286);
        // No is tested before yes, so a cancel pressed together with decide buys nothing.
        if (Cancel() || answer == 0) {
            gPlaySe(3);
            m.mSubState = 0;
        } else if (Decide() || answer == 1) {
            gPlaySe(15);
            // The price is taken without another look at the money: the test for money, heard and
            // not yet bought was made when the question opened. Any new way into sub-state 1 has
            // to make the same test.
            g_GameWork.mAddMoney(-gMusicRowPrice(row));
            // Only the bought bit is added, so the heard and left-out bits survive. The list is
            // not rebuilt here, and the row stays in place, now showing the bought text instead of
            // its price.
            if (uint8_t* f = gMusicRowFlags(row)) *f |= kMusicBought;
            m.mSubState = 0;
        }
        MusicDrawShopList();
        gDrawWindowFrame(326, 224, 6, 308, 96, 7);
        MusicTitle(row, 360, 230, 0);
        gDrawText(420, 258, 5, g_UiColorBase, Text(10392), 7, 0);
        DrawAnswerLine(384, 286, 5);
        return;
    }
    if (m.mSubState == 2) {
        ++m.mTimer;
        // A preview plays at full volume up to count 300, then fades to 0 over 120. The end comes
        // at count 423, the first above 422, just after the fade is done at 420. If one of these
        // numbers changes, the others must follow or the track is cut off or silence lingers.
        if (m.mTimer == 300) gSetBgmVolume(0, 120, 1);
        const bool stop = Cancel() || (Mouse(kLeftPress) && PointerIn(444, 272, 544, 300));
        // The closing sound marks a stop by the player; a preview that runs out ends without it.
        if (stop) gPlaySe(3);
        if (stop || m.mTimer > 422) {
            m.mListening = -1;
            MusicEndListening();
        }
        MusicDrawShopList();
        gDrawWindowFrame(326, 238, 6, 308, 68, 7);
        MusicTitle(row, 360, 244, 0);
        gDrawText(444, 272, 5, g_UiColorBase, Text(10393), 7, 0);
        return;
    }
    const stcListArea area = {48, 553, 134, 7, 7, 553, 208};
    const bool pressed = ListStep(&m.mCursor, &m.mTop, m.mCount, area);
    // ListStep may have moved the cursor or scrolled, so the row is fetched again; price, heard
    // state and the actions below would otherwise belong to the previous selection.
    row = MusicListedRow(m.mTop + m.mCursor);
    const uint32_t l = Language();
    const int32_t width = 20 + 24 * (l == 0 || l == 2 ? 6 : (l == 3 ? 5 : 3));
    int32_t side = -1;
    if (Mouse(kLeftPress)) {
        for (int32_t i = 0; i < 3; ++i) {
            if (PointerIn(912 - width, 342 + kRowHeight * i, 912, 370 + kRowHeight * i)) side = i;
        }
    }
    const int64_t price = gMusicRowPrice(row);
    const bool heard = MusicHeard(row);
    if (Cancel() || side == 2) {
        gPlaySe(3);
        g_FacilityState = 0;
        return;
    }
    // Listening is tested before buying, so when both inputs arrive in one frame the preview
    // starts and no question opens. The random entry has no track of its own to play and is
    // refused like an unheard one.
    if (Pressed(9) || side == 0 || Mouse(kMiddlePress)) {
        if (heard && gMusicRowBgm(row) != kMusicRandomBgm) {
            m.mSubState = 2;
            gChangeBgm(0, 0);
            gChangeBgm(gMusicRowBgm(row), MusicVolume());
            m.mListening = static_cast<int16_t>(gMusicRowBgm(row));
            m.mTimer = 0;
        } else {
            gPlaySe(4);
        }
    } else if (pressed || Decide() || side == 1) {
        // The one gate to a purchase: enough money, heard and not yet bought. With 500 money a
        // price of 500 passes and leaves 0, while 501 is refused.
        if (g_GameWork.money >= price && heard && !MusicBought(row)) {
            gPlaySe(1);
            m.mSubState = 1;
        } else {
            gPlaySe(4);
        }
    }
    MusicDrawShopList();
    gDrawWindowFrame(912 - width, 336, 35, width, 96, 7);
    // These repeat the tests of the input branches above, so an entry is shaded exactly when
    // choosing it would be refused. Keep both places alike.
    const bool listen = heard && gMusicRowBgm(row) != kMusicRandomBgm;
    const bool buy = heard && !MusicBought(row) && g_GameWork.money >= price;
    gDrawText(922 - width, 342, 20, listen ? g_UiColorBase : g_UiColorShade, Text(10390), 7, 0);
    gDrawText(922 - width, 370, 20, buy ? g_UiColorBase : g_UiColorShade, Text(10391), 7, 0);
    gDrawText(922 - width, 398, 20, g_UiColorBase, Text(10002), 7, 0);
    // The help text would give away a track whose title is still hidden, so it waits for the heard
    // flag too.
    if (heard) MusicHelp(row);
    (void)bgm;
}

// ---- player

// The player's side window: right-aligned at 912, its rows the listen,
// set, leave-out and back entries while slots can be set, else listen,
// leave-out and back; rows 28 apart ending at y 471.
struct stcMusicSide {
    int32_t mX, mWidth, mFirstY, mRows;
};
// Shared by the drawing and the click test, so the zones follow the drawn window. At width 308 the
// window starts at x 604; four rows from 359 and three from 387 both end at 471, since 359 + 4 *
// 28 = 387 + 3 * 28.
stcMusicSide MusicPlayerSide() {
    const uint32_t l = Language();
    const int32_t width = 20 + 24 * (l == 2 ? 9 : (l == 4 || l == 5 ? 10 : 12));
    const bool settable = MusicSlotsSettable();
    return {912 - width, width, settable ? 359 : 387, settable ? 4 : 3};
}
// The stop entry of the now-playing window, right-aligned to x 586 at y 113.
int32_t MusicStopEntryX() { return 586 - gGetTextWidth(Text(10393), 1.0f); }

// Language 3 is drawn at 0.95 of the size, while the window's width stays as MusicPlayerSide gives
// it.
void MusicSideText(int32_t x, int32_t y, bool enabled, const char* text) {
    const float scale = Language() == 3 ? 0.95f : 1.0f;
    gDrawTextScaled(x, y, 20, enabled ? g_UiColorBase : g_UiColorShade, text, scale, scale, 7, 0);
}

// A track's title at (274, y) and its help text at (58, y + 36) in a window
// of the player, scaled by the track (0.8 for 202, 0.86 for 179, else 0.9).
void MusicTrackLines(const uint8_t* row, int32_t bgm, int32_t y) {
    if (row == nullptr) return;
    MusicTitle(row, 274, y, 0);
    char help[132];
    MusicHelpText(row, help);
    const float scale = bgm == 202 ? 0.8f : (bgm == 179 ? 0.86f : 0.9f);
    gDrawTextScaled(58, y + 36, 20, g_UiColorBase, help, scale, scale, 7, 0);
}

void MusicPlayerDraw() {
    stcMusicScreen& m = g_MusicScreen;
    gDrawFacilityTopCaption(Text(50124));
    // The frame shrinks with a short list: three tracks give a height of 28 * 3 + 12 = 96, and
    // seven or more give 208, the height the scroll bar uses.
    const int32_t shown = std::min<int32_t>(m.mCount, 7);
    gDrawWindowFrame(599, 107, 30, 313, kRowHeight * shown + 12, 7);
    for (int32_t i = 0; i < shown && m.mTop + i < m.mCount; ++i) {
        const uint8_t* row = MusicListedRow(m.mTop + i);
        const uint8_t* f = gMusicRowFlags(row);
        // The title's mark is 1 for a track left out of the random choice, so the list shows what
        // the leave-out entry has changed.
        MusicTitle(row, 633, 113 + kRowHeight * i, f != nullptr && (*f & kMusicLeftOut) != 0 ? 1 : 0);
    }
    gDrawCursorArrow(609, 113 + kRowHeight * m.mCursor, 10, 1);
    if (m.mCount > 7) gDrawScrollBar(912, 107, 20, 20, 208, m.mTop, 7, m.mCount);
    gDrawWindowFrame(48, 107, 30, 548, 76, 7);
    // In the player a timer above 0 only means that a track is being listened to. The frame is
    // drawn either way, and its texts and the stop entry appear with the track.
    if (m.mTimer > 0) {
        gDrawText(58, 113, 20, g_UiColorBase, Text(10394), 7, 0);
        gDrawText(MusicStopEntryX(), 113, 20, g_UiColorBase, Text(10393), 7, 0);
        MusicTrackLines(MusicRowOfBgm(m.mListening), m.mListening, 113);
    }
    int32_t y = 211;
    // Each call draws one slot's window and moves y down by 76 through the captured reference, so
    // absent slots leave no gap. With three slots the windows stand at 211, 287 and 363.
    auto slotWindow = [&y](uint32_t text, int32_t slot) {
        gDrawWindowFrame(48, y, 30, 548, 76, 7);
        gDrawText(58, y + 6, 20, g_UiColorBase, Text(text), 7, 0);
        const int32_t bgm = static_cast<int32_t>(gGetMusicSlot(slot));
        MusicTrackLines(MusicRowOfBgm(bgm), bgm, y + 6);
        y += 76;
    };
    if (!MusicFlag(2502)) slotWindow(10395, 0);
    if (MusicFlag(3704)) slotWindow(10396, 1);
    if (MusicFlag(3701)) slotWindow(10397, MusicBaseSlot());
    const uint8_t* row = MusicListedRow(m.mTop + m.mCursor);
    const uint8_t* f = gMusicRowFlags(row);
    const bool random = gMusicRowBgm(row) == kMusicRandomBgm;
    // The entry's text names the action on offer: 80618 while the track is left out, 80617 while
    // it is in the random choice.
    const uint32_t leaveOut = f != nullptr && (*f & kMusicLeftOut) != 0 ? 80618 : 80617;
    const stcMusicSide side = MusicPlayerSide();
    gDrawWindowFrame(side.mX, side.mFirstY - 6, 35, side.mWidth, kRowHeight * side.mRows + 12, 7);
    int32_t sideY = side.mFirstY;
    MusicSideText(side.mX + 10, sideY, !random, Text(10398));
    // sideY advances inside the argument, so the set entry takes up a line only when it is drawn.
    // With three rows the lines fall at 387, 415 and 443, with four at 359, 387, 415 and 443.
    if (side.mRows == 4) MusicSideText(side.mX + 10, sideY += kRowHeight, true, Text(10399));
    MusicSideText(side.mX + 10, sideY += kRowHeight, !random, Text(leaveOut));
    MusicSideText(side.mX + 10, sideY + kRowHeight, true, Text(10002));
    MusicHelp(row);
}

void MusicPlayerStep() {
    stcMusicScreen& m = g_MusicScreen;
    // Holds input back while the refusal message is up. The task still calls MusicPlayerDraw after
    // this early return, so the screen stays visible during the lock.
    if (m.mLock > 0) {
        --m.mLock;
        gDisableInputThisFrame();
        return;
    }
    const stcListArea area = {599, 912, 113, 7, 7, 912, 208};
    const bool pressed = ListStep(&m.mCursor, &m.mTop, m.mCount, area);
    const uint8_t* row = MusicListedRow(m.mTop + m.mCursor);
    uint8_t* f = gMusicRowFlags(row);
    const bool random = gMusicRowBgm(row) == kMusicRandomBgm;
    const bool settable = MusicSlotsSettable();
    int32_t side = -1;
    if (Mouse(kLeftPress)) {
        const stcMusicSide window = MusicPlayerSide();
        for (int32_t i = 0; i < window.mRows; ++i) {
            if (PointerIn(window.mX, window.mFirstY + kRowHeight * i, 912, window.mFirstY + kRowHeight * (i + 1)))
                side = i;
        }
        // Brings the three-row window onto the four-row numbering of 0 listen, 1 set, 2 leave out,
        // 3 back. Without the set entry, a click on drawn row 1 becomes 2 and on drawn row 2
        // becomes 3.
        if (!settable && side >= 1) ++side;
    }
    const bool stopEntry = m.mTimer > 0 && Mouse(kLeftPress) && PointerIn(MusicStopEntryX(), 113, 586, 141);
    if (Cancel() || side == 3 || stopEntry) {
        // Going back has two stages: while a track plays, cancel, the back entry or the stop entry
        // only ends it and restores the screen's own BGM. A second cancel, with the timer at 0,
        // leaves for the menu.
        if (m.mTimer > 0) {
            m.mListening = -1;
            m.mTimer = 0;
            gChangeBgm(kMusicOwnBgm, 0);
            gSetBgmVolume(MusicVolume(), 20, 1);
        } else {
            gPlaySe(3);
            g_FacilityState = 0;
            m.mListening = -1;
            m.mTimer = 0;
        }
        return;
    }
    // The random entry is not excluded here, so it can be put into a slot like a track. When no
    // slot can be set, decide falls through and does nothing in the player.
    if (settable && (pressed || Decide() || side == 1)) {
        gPlaySe(1);
        m.mSubState = 4;
        m.mSlotCursor = m.mSlotTop = 0;
    } else if (Pressed(9) || side == 0 || Mouse(kMiddlePress)) {
        if (random) {
            gPlaySe(4);
        } else {
            gScheduleBgmChange(gMusicRowBgm(row), 0);
            m.mListening = static_cast<int16_t>(gMusicRowBgm(row));
            // Nothing in the player counts this up, so the track plays on until it is stopped or
            // another is chosen, unlike the shop's timed preview.
            m.mTimer = 1;
        }
    } else if ((Pressed(5) || side == 2) && f != nullptr) {
        // Putting a track back is allowed at any time, so this test comes before the limits that
        // apply to leaving one out.
        if ((*f & kMusicLeftOut) != 0) {
            *f &= static_cast<uint8_t>(~kMusicLeftOut);
            // The random choice must keep at least one track: with two in the pool one may be left
            // out, with one the request is refused. The random entry itself cannot be left out,
            // and the text tells the two refusals apart.
            gPlaySe(1);
        } else if (random || gCountRandomMusicPool() < 2) {
            gPlaySe(4);
            gShopScreenHooks().mMessage(164, 60, kMusicWarn, Text(random ? 20002 : 20196));
            // The lock is a little shorter than the message, 50 against 60, so input returns just
            // before the message goes.
            m.mLock = 50;
        } else {
            *f |= kMusicLeftOut;
            gPlaySe(1);
        }
    }
}

// Lets the player pick which setting slot receives the track under the list's cursor.
// MusicPlayerStep does not run in this sub-state, so that cursor stands still until the choice
// closes.
void MusicSlotChoice() {
    stcMusicScreen& m = g_MusicScreen;
    int32_t slots[3];
    uint32_t texts[3];
    int32_t n = 0;
    // slots and texts are filled in parallel, and n moves on only after both have their value.
    // With flag 2502 set and flags 3704 and 3701 set, row 0 is slot 1 and row 1 the base slot, so
    // the cursor must go through slots and is not itself a slot number.
    if (!MusicFlag(2502)) slots[n] = 0, texts[n++] = 80619;
    if (MusicFlag(3704)) slots[n] = 1, texts[n++] = 80620;
    if (MusicFlag(3701)) slots[n] = MusicBaseSlot(), texts[n++] = 80621;
    const uint32_t l = Language();
    const int32_t w = 24 * (l == 0 || l == 2 ? 16 : (l == 3 ? 15 : (l == 4 || l == 5 ? 10 : 14))) + 20;
    // Centres the window on the 960 wide screen: at w = 404, x is 278. The rows start 34 below the
    // top to leave room for the question, and the click area uses the same offset.
    const int32_t x = (960 - w) / 2, y = (504 - kRowHeight * n) / 2;
    const stcListArea area = {x, x + w, y + 34, 3, 3, 0, 0};
    const bool pressed = ListStep(&m.mSlotCursor, &m.mSlotTop, n, area);
    if (Cancel()) {
        gPlaySe(3);
        m.mSubState = 3;
    } else if ((pressed || Decide()) && n > 0) {
        gPlaySe(1);
        const uint8_t* row = MusicListedRow(m.mTop + m.mCursor);
        // The clamp keeps the index inside the filled part of slots even if the cursor stood past
        // the last entry; the test for n > 0 keeps it from becoming -1.
        gSetMusicSlot(slots[std::min<int32_t>(m.mSlotCursor, n - 1)], static_cast<uint32_t>(gMusicRowBgm(row)));
        m.mSubState = 3;
    }
    gDrawWindowFrame(x, y, 6, w, kRowHeight * n + 40, 7);
    char title[80] = {}, line[160];
    if (const uint8_t* row = MusicListedRow(m.mTop + m.mCursor)) {
        // Reads at most 62 bytes from byte 11 of the row, which ends before the help text at 75.
        // Without a row the title stays empty and the question is still formatted.
        std::snprintf(title, sizeof title, "%.62s", reinterpret_cast<const char*>(row + 11));
    }
    gFormatMessageV(line, sizeof line, Text(60108), title);
    gDrawText(x + 10, y + 6, 5, g_UiColorBase, line, 7, 0);
    for (int32_t i = 0; i < n; ++i) gDrawText(x + 34, y + 34 + kRowHeight * i, 5, g_UiColorBase, Text(texts[i]), 7, 0);
    if (n > 0) gDrawCursorArrow(x + 10, y + 34 + kRowHeight * m.mSlotCursor, 4, 1);
}

}  // namespace

namespace {

// Under ZANT_TRACE_SCRIPTS each new state of the screen shows once, as the
// task state times 10 plus the shop's or the player's sub-state ("music:
// 11", the purchase question), the owned tracks as the player opens
// ("music owned: 2") and each new position of the cursor in use ("music
// row: 1": the menu's, the list's or the slot choice's).
struct stcMusicTraced {
    // -1 matches no real state or row, so the first trace after a reset is written.
    int32_t mState = -1;
    int32_t mRow = -1;
};
stcMusicTraced g_MusicTraced;
void MusicTrace() {
    const stcMusicScreen& m = g_MusicScreen;
    // The menu has no sub-states and ignores what the player or the shop left in mSubState, so it
    // is traced as 0. The player gives 23 for its list and 24 for the slot choice.
    const int32_t state = g_FacilityState * 10 + (g_FacilityState == 0 ? 0 : m.mSubState);
    const int32_t row = g_FacilityState == 0 ? m.mMenuCursor
                        : m.mSubState == 4   ? m.mSlotTop + m.mSlotCursor
                                             : m.mTop + m.mCursor;
    stcMusicTraced& t = g_MusicTraced;
    if (state != t.mState) {
        // Compares the tens digit, so moving between 23 and 24 does not write the owned count
        // again; only arriving from another screen does.
        if (g_FacilityState == 2 && t.mState / 10 != 2) gTraceScriptStart("music owned", m.mCount);
        gTraceScriptStart("music", t.mState = state);
        // Forgetting the row makes the new state write its cursor position even when the number
        // equals the old one.
        t.mRow = -1;
    }
    if (row != t.mRow) gTraceScriptStart("music row", t.mRow = row);
}

}  // namespace

// Call once per frame. A firstCall of 0 marks the opening call, which resets the screen and the
// trace before anything is drawn; other values carry on from the kept state.
void gMusicListTask(int32_t firstCall) {
    stcMusicScreen& m = g_MusicScreen;
    if (firstCall == 0) {
        g_MusicTraced = {};
        m = {};
        g_FacilityState = 0;
        m.mListening = -1;
        // Counted before the menu first shows, because the menu shades its player entry when
        // mCount is 0.
        m.mCount = static_cast<int16_t>(gBuildOwnedMusicList(m.mRows));
        gSetDirectionInputMode(2);
    }
    gFacilityBackground();
    switch (g_FacilityState) {
        case 1: MusicShopStep(); break;
        case 2:
            if (m.mSubState == 4) {
                MusicPlayerDraw();
                MusicSlotChoice();
            } else {
                // Input runs before drawing, so the frame already shows the moved cursor. During
                // the slot choice the player is drawn first, without its step, and lies still
                // under the choice window.
                MusicPlayerStep();
                MusicPlayerDraw();
            }
            break;
        default: MusicMenuStep(); break;
    }
    // Runs after the step, so a change of state or cursor is traced in the frame that made it.
    MusicTrace();
}
