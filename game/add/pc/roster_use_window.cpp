/*
 * Runs the window in which a consumable is used on a roster character. gSetRosterUseItem stores
 * the pending item, then gRunRosterUseWindow is called once per frame: InputStep reads keys and
 * mouse, and Draw paints the state it leaves. Use picks one handler by the item's kind; a handler
 * that returns false has left both item and character as they were. After a successful use the
 * window stays until its popups and any unlock announcements are over, then returns -1. All of
 * this state lives in g_RosterUseWindow, so the item must be set before a use can succeed.
 */
#include "game/add/pc/roster_use_window.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/window_widgets.h"
#include "game/add/pc/effect_chara_popups.h"
#include "game/add/pc/effect_popups.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/trophy.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"

// Zeroed at start: the first opening needs no reset, and with mItem null Use refuses until an item
// is set.
stcRosterUseWindow g_RosterUseWindow = {};

namespace {

constexpr int32_t kWhite[4] = {128, 128, 128, 128};
constexpr int32_t kPopupTextSize = 128;
constexpr int32_t kPopupShowFrames = 120;
constexpr int32_t kGaugeColour[4] = {32, 112, 48, 128};

const char* Text(int32_t id) { return gUiText(id); }

// A message text in a popup buffer: at most 126 characters.
void CopyMessage(char* out, int32_t id) {
    std::snprintf(out, 127, "%s", Text(id));
}

// The stored count is clamped so that an index below it always lies within the roster array.
int32_t RosterCount() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity); }

bool English() { return gGetLanguageInfo()->mTextLanguage == 0; }

// "number message" in English; elsewhere the message directly followed by
// the number, or with `numberFirst` the number directly followed by it.
void PopupLine(char* out, int64_t number, const char* message, bool numberFirst) {
    // A line longer than the buffer is cut, as the popup shows no more.
    if (English()) {
        gFormatMessageV(out, kPopupTextSize, "%lld %s", number, message);
    } else if (numberFirst) {
        gFormatMessageV(out, kPopupTextSize, "%lld%s", number, message);
    } else {
        gFormatMessageV(out, kPopupTextSize, "%s%lld", message, number);
    }
}

// The use window's popups: centred at y 164, shown for 120 frames.
void ShowMessage(const char* line1, const char* line2) {
    gEffectMessageWindowAuto(-1, 164, kPopupShowFrames, kWhite, line1, line2, 0);
}

// A secondId of 0 means a popup of one line, passed on as a null second line.
void ShowPopup(int64_t number, int32_t messageId, int32_t secondId, bool numberFirst) {
    char message[kPopupTextSize];
    char line1[kPopupTextSize];
    char line2[kPopupTextSize] = {};
    CopyMessage(message, messageId);
    PopupLine(line1, number, message, numberFirst);
    if (secondId) CopyMessage(line2, secondId);
    ShowMessage(line1, secondId ? line2 : nullptr);
}

// InputStep and Draw both take the button width from here, so the click areas follow the drawn
// frame in each language: a text 60 wide gives x 832 to 912 in both.
int32_t CloseButtonWidth() { return gGetTextWidth(Text(10245), 1.0f); }

clsPcMouse* Mouse() { return g_PcMouse; }

// Announces the new unlocked entries in rows of three, 120 frames apart.
void Announce(stcRosterUseWindow& w) {
    // Indexed by the number of names in the row less one, so one, two or three names each get
    // their own spacing; the zeros are never read.
    static constexpr int32_t kXs[3][3] = {{210, 0, 0}, {150, 285, 0}, {105, 240, 375}};
    // Both clamps keep first + count within unlockedClasses, whatever the window state holds.
    const int32_t first = std::clamp(w.mAnnounceFirst, 0, kUnlockedClassCapacity);
    const int32_t count = std::clamp(w.mAnnounceCount, 0, kUnlockedClassCapacity - first);
    // Seven new entries give rows of 3, 3 and 1 with delays 0, 120 and 240, each row with its own
    // sound.
    for (int32_t row = 0; row * 3 < count; ++row) {
        const int32_t inRow = std::min(3, count - row * 3);
        const int32_t delay = row * 120;
        for (int32_t k = 0; k < inRow; ++k) {
            gEffectCharaNamePopup(0, kXs[inRow - 1][k], &g_GameWork.unlockedClasses[first + row * 3 + k], delay);
        }
        gEffectDelayedSE(25, g_DefaultSeVolume, 0, delay);
    }
    // Cleared at once so the rows are queued a single time; InputStep then goes on to the close.
    w.mAnnounce = 0;
    w.mAnnounceCount = 0;
}

// The cursor is not reset here but by the next gRunRosterUseWindow, so the closing frame is still
// drawn with the old selection.
void Close(stcRosterUseWindow& w) {
    gDisableInputThisFrame();
    if (clsPcMouse* mouse = Mouse()) mouse->mClearEvents();
    gPlaySe(3);
    w.mResetRequest = 1;
}

// Kind 28: experience or levels. False when the use fails.
bool UseLevelItem(const stcItemWork& item, stcCharaRecord& chara) {
    // At the top level neither sort of item works. Below it, a special item raises whole levels
    // and the others add their stat[0] as experience.
    const bool special = gIsSpecialItem7101(item.itemId);
    if (special || chara.level > kMaxCharaLevel - 1) {
        if (chara.level > kMaxCharaLevel - 1) return false;
        const int32_t oldLevel = chara.level;
        // The experience is set to the total the target level needs, not added to, so progress
        // already made within the current level is absorbed.
        const int64_t need = gGetExpForLevel(chara.classRow, oldLevel + gGetItemTableValue(item.itemId, 0));
        chara.exp = std::min(need, kExpCap);
        gRecalcCharacter(&chara, 0, 0);
        // The gain is read after gRecalcCharacter, since only exp was changed above; the popup
        // thus shows the levels really gained.
        ShowPopup(chara.level - oldLevel, 20200, 0, true);
    } else {
        // A damaged record's negative amount adds nothing.
        const int64_t amount = std::max<int64_t>(item.stat[0], 0);
        // Comparing against kExpCap - amount before adding keeps the sum from overflowing.
        chara.exp = chara.exp > kExpCap - amount ? kExpCap : std::min(chara.exp + amount, kExpCap);
        gRecalcCharacter(&chara, 0, 0);
        ShowPopup(amount, 50190, 10261, false);
    }
    // The count is taken before and after the refresh, and the entries between are the new ones: 5
    // before and 8 after announces entries 5, 6 and 7. Without flag 170 they are unlocked
    // silently.
    const int32_t before = g_GameWork.g_UnlockedClassCount;
    gRefreshUnlocks();
    const int32_t after = g_GameWork.g_UnlockedClassCount;
    if (after > before && gCheckGameFlag(170)) {
        g_RosterUseWindow.mAnnounce = 1;
        g_RosterUseWindow.mAnnounceFirst = before;
        g_RosterUseWindow.mAnnounceCount = after - before;
    }
    gCheckAllClassesTrophy();
    return true;
}

// Kind 27: points.
bool UsePointItem(const stcItemWork& item, stcCharaRecord& chara) {
    if (chara.points >= kPointCap) return false;
    // A special item's table value counts in units of 10,000, so 3 gives 30,000; the product is
    // made in 64 bits and then held between 0 and the cap.
    const int64_t add = std::clamp<int64_t>(gIsSpecialItem7102(item.itemId)
                                                ? int64_t{gGetItemTableValue(item.itemId, 0)} * 10000
                                                : item.stat[0],
                                            0, kPointCap);
    // Kept so that the popup shows the real gain: 9,999,000 points plus 5,000 stop at 9,999,999
    // and show 999.
    const uint32_t before = chara.points;
    chara.points = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{before} + add, 0, kPointCap));
    gRecalcCharacter(&chara, 0, 0);
    ShowPopup(int64_t{chara.points} - before, 10030, 10261, false);
    return true;
}

// Kind 20: HP and SP; `changed` when the item turned into its emptied form.
bool UseRestoreItem(stcItemWork& item, stcCharaRecord& chara, bool* changed) {
    int64_t hpAmount = item.stat[0];
    int64_t spAmount = item.stat[1];
    const int64_t maxHp = chara.stat[0];
    const int64_t maxSp = chara.stat[1];
    // For this series the table holds percentages of the maximum, rounded down: 30 with a maximum
    // of 250 HP restores 75.
    if (gIsSpecialItemSeries(item.itemId)) {
        hpAmount = maxHp * gGetItemTableValue(item.itemId, 0) / 100;
        spAmount = maxSp * gGetItemTableValue(item.itemId, 1) / 100;
    }
    const bool hpCan = hpAmount >= 1 && chara.hp < maxHp;
    const bool spCan = spAmount >= 1 && chara.sp < maxSp;
    // The use succeeds if either HP or SP can rise, so one full gauge does not block the other.
    // Item 2051 is always refused.
    if (item.itemId == 2051 || (!hpCan && !spCan)) return false;
    // The missing amount is compared, not the sum, which avoids overflow: 450 of 500 HP with 100
    // restored lacks 50 and becomes 500.
    if (hpCan) chara.hp = maxHp - chara.hp < hpAmount ? maxHp : chara.hp + hpAmount;
    if (spCan) chara.sp = maxSp - chara.sp < spAmount ? maxSp : chara.sp + spAmount;
    gRecalcCharacter(&chara, 0, 0);
    if (item.itemId == 2002 || item.itemId == 2012) {
        const uint16_t emptied = item.itemId == 2002 ? 2001 : 2011;
        // The rank must be read before mCreate rebuilds the same item in place. Setting `changed`
        // then tells Use not to remove it, so the emptied item keeps its slot.
        const int32_t rank = item.mGetRank();
        item.mCreate(emptied, rank + 1000, 0);
        gRegisterItemInEncyclopedia(&item);
        *changed = true;
    }
    return true;
}

// Kind 29: the eight base stats.
bool UseBaseStatItem(const stcItemWork& item, stcCharaRecord& chara) {
    bool any = false;
    // The base stats are chara.stat[8] to [15]. One that is below the cap with a positive amount
    // is enough; stats at the cap and amounts of zero or less are skipped in the second loop too.
    for (int32_t i = 0; i < 8; ++i) any = any || (chara.stat[8 + i] < kBaseStatCap && item.stat[i] > 0);
    if (!any) return false;
    for (int32_t i = 0; i < 8; ++i) {
        int64_t& stat = chara.stat[8 + i];
        if (item.stat[i] > 0 && stat < kBaseStatCap) stat = kBaseStatCap - stat < item.stat[i] ? kBaseStatCap : stat + item.stat[i];
    }
    gRecalcCharacter(&chara, 0, 0);
    char line1[kPopupTextSize], line2[kPopupTextSize];
    CopyMessage(line1, 50106);
    CopyMessage(line2, 20319);
    ShowMessage(line1, line2);
    return true;
}

// Returns 0 even on success: mUsedLastFrame makes a later InputStep close the window once the
// popups have gone.
int32_t Use(stcRosterUseWindow& w) {
    gDisableInputThisFrame();
    const int32_t index = w.mTop + w.mCursor;
    // Also catches an empty roster, where index 0 is already out of range, so the character
    // pointer below is taken for a valid index only.
    if (!w.mItem || index < 0 || index >= RosterCount()) {
        gPlaySe(4);
        return 0;
    }
    stcItemWork& item = *w.mItem;
    stcCharaRecord& chara = *g_GameWork.mGetCharacter(index);
    bool changed = false;
    bool used = false;
    switch (item.kind) {
    case kItemKindLevel:
        used = UseLevelItem(item, chara);
        break;
    case kItemKindPoints:
        used = UsePointItem(item, chara);
        break;
    case kItemKindRestore:
        used = UseRestoreItem(item, chara, &changed);
        break;
    case kItemKindBaseStats:
        used = UseBaseStatItem(item, chara);
        break;
    default:
        break;
    }
    if (!used) {
        gPlaySe(4);
        return 0;
    }
    gPlaySe(51);
    w.mUsedLastFrame = 1;
    // The effect was read through mItem but the removal goes by list and index, so all three must
    // name the same item.
    if (!changed) gRemoveItem(w.mList, w.mIndex);
    return 0;
}

// Rows on screen are 29 apart; the pointer finds them 28 apart.
int32_t RowUnderPointer(const clsPcMouse& mouse, int32_t rows) {
    // With y 120 the test for row 2, from 113 to 141, is the one that matches. The result is a
    // screen row, to which callers add mTop.
    for (int32_t i = 0; i < rows; ++i) {
        if (mouse.mIsInRect(48, 57 + 28 * i, 534, 85 + 28 * i)) return i;
    }
    return -1;
}

// The wheel moves by a page of seven and stops at the last full page: with 20 characters, top 5
// goes to 12 and then to 13. A roster of seven or fewer stays at 0.
void Scroll(stcRosterUseWindow& w, const clsPcMouse& mouse, int32_t count) {
    if (mouse.mTestButtons(kMouseWheelUp)) w.mTop = std::max(w.mTop - kRosterUseRows, 0);
    if (mouse.mTestButtons(kMouseWheelDown)) {
        const int32_t old = w.mTop;
        w.mTop = old + kRosterUseRows;
        if (old + 2 * kRosterUseRows >= count) w.mTop = std::max(count - kRosterUseRows, 0);
    }
    // The bar beside the list: a press or a drag puts the top where the
    // pointer stands along it.
    const int32_t rows = std::min(count, kRosterUseRows);
    const int32_t length = rows * 29 + 33;
    if (count > kRosterUseRows && mouse.mIsInRect(534, 27, 554, 27 + length) &&
        mouse.mTestButtons(kMouseLeftPress | kMouseLeftHold)) {
        // With 20 characters the 236 pixels are split among 14 tops, so y 145 gives 118 * 14 / 236
        // = 7. The clamp is needed at the very bottom, where the division yields 14.
        const int32_t maxTop = count - kRosterUseRows;
        w.mTop = std::clamp((mouse.mGetY() - 27) * (maxTop + 1) / length, 0, maxTop);
    }
}

int32_t InputStep(stcRosterUseWindow& w) {
    // The order of these three checks matters: the result popup runs out first, then unlocks are
    // announced and shown, and only then does the window close. No input is read meanwhile.
    if (gIsEffectPopupActive()) return 0;
    if (w.mAnnounce) {
        Announce(w);
        return 0;
    }
    if (w.mUsedLastFrame) {
        w.mUsedLastFrame = 0;
        w.mResetRequest = 1;
        return -1;
    }
    // The mouse object may be null, so each mouse test below is guarded and the keys work without
    // it.
    clsPcMouse* mouse = Mouse();
    const int32_t width = CloseButtonWidth();
    const bool closeClicked = mouse && mouse->mIsClickInRect(892 - width, 437, 912, 465, 0);
    if (gIsButtonPressed(g_CancelButton, 0) == 2 || (mouse && mouse->mTestButtons(kMouseRightPress)) || closeClicked) {
        Close(w);
        return -1;
    }
    const int32_t count = RosterCount();
    const int32_t rows = std::min(count, kRosterUseRows);
    int32_t pressedRow = -1;
    if (mouse) {
        // Hovering selects a row only when the pointer has moved; otherwise a resting pointer
        // would undo each cursor step made with the keys.
        if (mouse->mHasMoved()) {
            const int32_t row = RowUnderPointer(*mouse, rows);
            if (row >= 0 && row != w.mCursor) {
                w.mCursor = row;
                gPlaySe(2);
            }
        }
        // Scrolling comes before a press is resolved, so a use in the same frame applies to the
        // row's new character.
        Scroll(w, *mouse, count);
        if (mouse->mTestButtons(kMouseLeftPress)) pressedRow = RowUnderPointer(*mouse, rows);
    }
    const bool useClicked = mouse && mouse->mIsClickInRect(892 - width, 409, 912, 437, 0);
    if (gIsButtonPressed(g_DecideButton, 0) == 2 || useClicked || pressedRow >= 0) {
        // A press on a row both selects it and uses the item at once, without a separate
        // confirmation.
        if (pressedRow >= 0) w.mCursor = pressedRow;
        return Use(w);
    }
    stcListCursor next{};
    gUpdateListCursor(&next, w.mCursor, w.mTop, count, kRosterUseRows, 0);
    w.mCursor = next.mRow;
    w.mTop = next.mTop;
    return 0;
}

void Draw(const stcRosterUseWindow& w) {
    const int32_t count = RosterCount();
    const int32_t rows = std::min(count, kRosterUseRows);
    gDrawWindowFrame(48, 27, 35, 486, rows * 29 + 35, 7);
    gDrawWindowPanelCore(52, 31, 35, 478, 21, 0, 7);
    gDrawIcon(352, 33, 30, 43, kWhite, 120, 7);
    gDrawIcon(406, 33, 30, 44, kWhite, 120, 7);
    gDrawScrollBar(534, 27, 35, 16, rows * 29 + 33, w.mTop, rows, count);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t index = w.mTop + i;
        // Stops short of the roster's end if mTop leaves fewer characters than rows.
        if (index >= count) break;
        const stcCharaRecord& chara = g_GameWork.roster[index];
        const int32_t y = 56 + 29 * i;
        gDrawText(58, y + 1, 20, i == w.mCursor ? kWhite : g_UiColorBase, chara.name, 7, 1);
        gDrawGaugeBar(408, y, 20, 108, chara.hp, chara.stat[0], kGaugeColour);
        gDrawNumberFont(10027, 408 + 10 * gCountDigits(chara.hp), y + 11, 20, kUiColorWhite, chara.hp, 7);
    }
    gDrawCursorArrow(48, w.mCursor * 29 + 57, 10, 1);
    gDrawScrollArrowsUD(48, 27, 486, rows * 29 + 35, w.mTop, kRosterUseRows, count);
    const int32_t selected = w.mTop + w.mCursor;
    // An empty roster has no selected character, so the status window is left out.
    if (selected >= 0 && selected < count) gCharaStatusWindow(48, 281, &g_GameWork.roster[selected], 0, nullptr);
    gDrawItemHelpLine(w.mItem, 477);
    const int32_t width = CloseButtonWidth();
    gDrawWindowFrame(892 - width, 409, 35, width + 20, 68, 7);
    gDrawText(902 - width, 415, 20, g_UiColorBase, Text(10053), 7, 0);
    gDrawText(902 - width, 443, 20, g_UiColorBase, Text(10245), 7, 0);
}

}  // namespace

// These kinds must match the cases in Use; one accepted here without a case there would only be
// refused with the error sound.
bool gIsRosterUseItem(const stcItemWork* item) {
    if (!item) return false;
    return item->kind == kItemKindRestore || item->kind == kItemKindPoints || item->kind == kItemKindLevel ||
           item->kind == kItemKindBaseStats;
}

// The pointer is stored, not a copy, so the item must stay in place while the window is open: Use
// and Draw both read it.
void gSetRosterUseItem(stcItemWork* item, int32_t list, int32_t index) {
    g_RosterUseWindow.mItem = item;
    g_RosterUseWindow.mList = list;
    g_RosterUseWindow.mIndex = index;
}

int32_t gRunRosterUseWindow() {
    stcRosterUseWindow& w = g_RosterUseWindow;
    if (w.mResetRequest) {
        w.mResetRequest = 0;
        w.mCursor = 0;
        w.mTop = 0;
    }
    const int32_t result = InputStep(w);
    Draw(w);
    return result;
}

// A missing item or character counts as allowed, so callers must test for null themselves.
bool gCanUseLevelItemOn(const stcItemWork* item, const stcCharaRecord* chara) {
    if (!item || !chara) return true;
    return !(gIsSpecialItem7101(item->itemId) && chara->level > kMaxCharaLevel - 1);
}

bool gCanUsePointItemOn(const stcItemWork* item, const stcCharaRecord* chara) {
    if (!item || !chara) return true;
    return !(gIsSpecialItem7102(item->itemId) && chara->points > kPointCap - 1);
}

