// The committee facility (task 41): set-up, a one-row menu, the list of the
// character's committees with their costs, and the confirmation.

#include "game/rt560e/task/facility/committee_screen.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_list.h"

// Runs a screen where the chosen character spends points to enlarge one of its layout groups.
// gCommitteeTask steps a state kept in g_CommitteeScreen: 0 gathers the groups through
// gCommitteeSetup, 1 is the menu, 2 the list, and any other value the confirmation. The list holds
// slot indices into g_GameWork.baseLayout, and the steps share it together with the cursor and the
// count of purchases. A confirmed purchase reads its cost from the table below, lowers the
// character's points, expands the group and goes back to the menu.
const uint32_t g_CommitteeExpansionCosts[kCommitteeCostCount] = {
    5000, 50000, 500000, 5000000, 9999999, 9999999, 9999999, 9999999, 9999999, 9999999,
};

stcCommitteeScreen g_CommitteeScreen;

namespace {

// A group at this capacity is full: gCommitteeSetup leaves it out of the list, and
// CommitteeConfirmStep greys a row whose group has just reached it.
constexpr int32_t kCommitteeFullSeats = 7;
constexpr int32_t kCommitteeRows = 8;
constexpr size_t kCommitteeDescription = 204;
constexpr size_t kCommitteeDescriptionSize = 128;
// These numbers match what CommitteeDrawList draws: left edge 652, first row at y 83, width 260,
// and 652 + 260 = 912. Move both together, or the pointer will pick a row other than the one
// shown.
constexpr stcFacilityListArea kCommitteeListArea = {652, 83, 260, 912};

stcCharaRecord* CommitteeChara() {
    const int32_t i = g_ChosenRosterIndex;
    if (i >= kRosterCapacity) return nullptr;
    return g_GameWork.mGetCharacter(i);
}
// Turns a list entry into a pointer into the live layout keys, so what is read or expanded through
// it is the game's own data. An entry outside 0 to mCount - 1 gives null, which is what an empty
// list or a stale choice yields.
const uint16_t* CommitteeSlot(int32_t entry) {
    const stcCommitteeScreen& s = g_CommitteeScreen;
    if (entry < 0 || entry >= s.mCount) return nullptr;
    return &g_GameWork.baseLayout.keys[s.mSlots[entry] & 63];
}
uint32_t CommitteeLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// Shows mLimit minus mBought, so 1 before a purchase and 0 after it. The wider Korean box starts
// further left to keep the right edge: 676 + 236 and 700 + 212 are both 912.
void CommitteeDrawLeftBox(int32_t y) {
    const stcCommitteeScreen& s = g_CommitteeScreen;
    const bool korean = CommitteeLanguage() == 3;
    gDrawWindowFrame(korean ? 676 : 700, y, 30, korean ? 236 : 212, 40, 7);
    char text[96];
    gFormatMessageV(text, sizeof text, gFacilityText(60347), int32_t(s.mLimit) - int32_t(s.mBought));
    gDrawText((korean ? 676 : 700) + 10, y + 6, 20, g_UiColorBase, text, 7, 0);
}

void CommitteeDrawCaptionWindow(uint32_t textId) { gDrawFacilityTopCaption(gFacilityText(textId)); }

// Draws the single row first, so it stays visible under a popup, and reads input only when no
// popup is shown. A press on the row and the decide button lead to the same code below; cancel
// leaves the facility by starting script 10.
void CommitteeMenuStep() {
    stcCommitteeScreen& s = g_CommitteeScreen;
    const bool enabled = s.mBought < s.mLimit && s.mCount > 0;
    DrawFacilityCaption(6, 35, 20);
    const bool korean = CommitteeLanguage() == 3;
    const int32_t x = korean ? 724 : 700;
    const int32_t w = korean ? 188 : 212;
    // The menu's bottom at y 437, above the box of expansions left.
    gDrawWindowFrame(x, 437 - 40, 30, w, 40, 7);
    gDrawText(x + 24, 403, 20, enabled ? g_UiColorBase : g_UiColorShade, gFacilityText(10385), 7, 0);
    gDrawCursorArrow(x, 403, 10, 1);
    CommitteeDrawLeftBox(437);
    if (enabled) gFacilityHelp(gFacilityText(40224));
    if (gFacilityPopupShown()) return;
    if (gFacilityMouse(kFacilityLeftPress) && gFacilityPointerIn(x, 397, x + w, 437)) {
        // The pointer's row is the only row: a press decides.
    } else if (gFacilityCancelled()) {
        gDisableInputThisFrame();
        gStopAllSe();
        gPlaySe(3);
        gSetDirectionInputMode(1);
        gStartScript(10, nullptr);
        return;
    } else if (!gFacilityDecided()) {
        return;
    }
    gDisableInputThisFrame();
    // Opening the list starts it at its first row. The two refusals are told apart by the purchase
    // count: the limit being used up is reported before an empty list.
    if (enabled) {
        gPlaySe(1);
        s.mRow = 0;
        s.mTop = 0;
        s.mState = 2;
    } else if (s.mBought >= s.mLimit) {
        gFacilityMessage(164, 150, g_UiColorRed, gFacilityText(20286), gFacilityText(20242));
        gPlaySe(4);
    } else {
        gFacilityMessage(246, 120, g_UiColorRed, gFacilityText(20243), gFacilityText(20242));
        gPlaySe(4);
    }
}

// The seat figure is the group's capacity minus one, so a capacity of 4 is shown as 3. The cost
// comes from the group's level by the same call that CommitteeConfirmStep charges with, so the
// shown and the charged amounts agree.
void CommitteeDrawCostBox(const uint16_t* slot) {
    gDrawWindowFrame(48, 77, 30, 570, 127, 7);
    gDrawText(58, 83, 20, g_UiColorBase, gFacilityText(500048), 7, 0);
    gDrawText(346, 83, 20, g_UiColorBase, gFacilityText(500049), 7, 0);
    char text[96];
    gFormatMessageV(text, sizeof text, gFacilityText(500050), gGetLayoutGroupCapacity(slot) - 1);
    gDrawText(58, 111, 20, g_UiColorBase, text, 7, 0);
    gFormatMessageV(text, sizeof text, gFacilityText(500051), gGetLayoutGroupLevel(slot));
    gDrawText(346, 111, 20, g_UiColorBase, text, 7, 0);
    gDrawText(58, 145, 20, g_UiColorBase, gFacilityText(500045), 7, 0);
    gDrawText(346, 145, 20, g_UiColorBase, gFacilityText(500046), 7, 0);
    gFormatMessageV(text, sizeof text, gFacilityText(60009), gCommitteeExpansionCost(gGetLayoutGroupLevel(slot)));
    gDrawText(58, 173, 20, g_UiColorBase, text, 7, 0);
    const stcCharaRecord* chara = CommitteeChara();
    const uint32_t points = chara != nullptr ? chara->points : 0;
    // From 9999999 points upward a fixed text replaces the number.
    if (points > 9999998) {
        gDrawText(346, 173, 20, g_UiColorBase, gFacilityText(10031), 7, 0);
    } else {
        gFormatMessageV(text, sizeof text, gFacilityText(60009), points);
        gDrawText(346, 173, 20, g_UiColorBase, text, 7, 0);
    }
}

// Used by both the list and the confirmation. The window grows with the number of shown rows, up
// to eight: 28 * 8 + 12 = 236 pixels. Greyed rows come from mExpandable, not from the character's
// points.
void CommitteeDrawList() {
    const stcCommitteeScreen& s = g_CommitteeScreen;
    if (s.mCount == 0) {
        CommitteeDrawCaptionWindow(50187);
        return;
    }
    CommitteeDrawCaptionWindow(50125);
    const int32_t n = s.mCount < kCommitteeRows ? s.mCount : kCommitteeRows;
    gDrawWindowFrame(652, 77, 30, 260, 28 * n + 12, 7);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t entry = s.mTop + i;
        gDrawText(686, 83 + 28 * i, 20, s.mExpandable[entry] != 0 ? g_UiColorBase : g_UiColorShade,
                  gFindLayoutGroupOfEntry(CommitteeSlot(entry)), 7, 0);
    }
    gDrawCursorArrow(662, 83 + 28 * s.mRow, 10, 1);
    gFacilityWidgetHooks().mDrawScrollArrows(652, 77, 260, 28 * n + 12, s.mTop, kCommitteeRows, s.mCount);
    gFacilityWidgetHooks().mDrawCharaNameClassLine(48, 331, CommitteeChara());
    const int32_t cursorEntry = s.mTop + s.mRow;
    const uint16_t* slot = CommitteeSlot(cursorEntry);
    gDrawWindowFrame(48, 213, 30, 572, 117, 7);
    gDrawTextScaled(58, 219, 20, g_UiColorBase, gFacilityText(80046), 0.75f, 0.75f, 7, 0);
    if (const uint8_t* row = slot != nullptr ? gFindCommitteeRow(*slot) : nullptr) {
        const uint32_t language = CommitteeLanguage();
        const float scale = language == 1 || language == 4 || language == 5 ? 0.95f : 1.0f;
        for (int32_t j = 0; j < 3; ++j) {
            char line[kCommitteeDescriptionSize];
            const uint8_t* field = row + kCommitteeDescription + kCommitteeDescriptionSize * size_t(j);
            size_t len = 0;
            while (len + 1 < sizeof line && field[len] != 0) ++len;
            std::memcpy(line, field, len);
            line[len] = 0;
            gDrawTextScaled(58, 240 + 28 * j, 20, g_UiColorBase, line, scale, scale, 7, 0);
        }
    }
    CommitteeDrawCostBox(slot);
    CommitteeDrawLeftBox(477);
}

void CommitteeListStep() {
    stcCommitteeScreen& s = g_CommitteeScreen;
    // While a popup is on screen the list neither takes input nor draws.
    if (gFacilityPopupShown()) return;
    DrawFacilityCaption(6, 35, 20);
    const int32_t result = gFacilityListStep(s.mRow, s.mTop, s.mCount, kCommitteeRows, kCommitteeListArea);
    if (result == kFacilityListCancel) {
        gPlaySe(3);
        s.mState = 1;
        s.mMenuCursor = 0;
        return;
    }
    if (result == kFacilityListDecide) {
        const int32_t entry = s.mTop + s.mRow;
        // Having enough points is not checked here; CommitteeConfirmStep does that, so an
        // unaffordable group can still be opened for confirmation.
        if (entry < s.mCount && s.mExpandable[entry] != 0 && s.mBought < s.mLimit) {
            gPlaySe(1);
            s.mChosen = static_cast<int16_t>(entry);
            s.mMenuCursor = 0;
            s.mState = 3;
        } else {
            gPlaySe(4);
        }
    }
    CommitteeDrawList();
}

void CommitteeConfirmStep() {
    stcCommitteeScreen& s = g_CommitteeScreen;
    DrawFacilityCaption(6, 35, 20);
    CommitteeDrawList();
    const uint16_t* slot = CommitteeSlot(s.mChosen);
    char question[192];
    std::snprintf(question, sizeof question, "%s%s", gFindLayoutGroupOfEntry(slot), gFacilityText(80453));
    gDrawWindowFrame(338, 176, 6, 284, 96, 7);
    gDrawText(358, 182, 5, g_UiColorBase, question, 7, 0);
    gDrawText(358, 210, 5, g_UiColorBase, gFacilityText(10386), 7, 0);
    gDrawText(358, 238, 5, g_UiColorBase, gFacilityText(10005), 7, 0);
    if (gFacilityPopupShown()) return;
    const stcFacilityAnswer answer = gFacilityAnswer(358);
    // No is tested before Yes, so if both are reported in one frame nothing is bought.
    if (answer.mNo) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s.mState = 2;
        return;
    }
    if (!answer.mYes) return;
    gDisableInputThisFrame();
    stcCharaRecord* chara = CommitteeChara();
    // The cost is read before the expansion and kept, so the amount tested and the amount deducted
    // are the same. At level 0 the cost is 5000: a character with 4999 points gets the message and
    // returns to the list unchanged.
    const uint32_t cost = gCommitteeExpansionCost(gGetLayoutGroupLevel(slot));
    if (chara == nullptr || slot == nullptr || chara->points < cost) {
        gFacilityMessage(164, 90, g_UiColorRed, gFacilityText(20184));
        gPlaySe(4);
        s.mState = 2;
        return;
    }
    gPlaySe(52);
    ++s.mBought;
    chara->points -= cost;
    gExpandLayoutGroup(slot);
    s.mState = 1;
    // The list is not rebuilt after a purchase, so the capacity is read again and a group that is
    // now full is greyed in place.
    if (gGetLayoutGroupCapacity(slot) >= kCommitteeFullSeats) s.mExpandable[s.mChosen] = 0;
}

}  // namespace

// Clamps the index at both ends: -1 costs 5000 like 0, and counts beyond the table cost the same
// as its last entry, 9999999.
uint32_t gCommitteeExpansionCost(int32_t expansions) {
    if (expansions < 0) expansions = 0;
    if (expansions >= kCommitteeCostCount) expansions = kCommitteeCostCount - 1;
    return g_CommitteeExpansionCosts[expansions];
}

// Resets the screen and lists the groups open to the character. With mLimit set to 1, one purchase
// is allowed until the next set-up. Returns the number listed, 0 when there is no character.
int32_t gCommitteeSetup(stcCommitteeScreen* s) {
    gSetDirectionInputMode(2);
    s->mBought = 0;
    s->mLimit = 1;
    s->mState = 0;
    s->mMenuCursor = 0;
    s->mRow = 0;
    s->mTop = 0;
    s->mCount = 0;
    const stcCharaRecord* chara = CommitteeChara();
    if (chara == nullptr) return 0;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    // A slot is listed when its key is not zero, the character's pair list contains that key, the
    // layout has a group for it and the group is not yet full. The slot index is stored rather
    // than the key, since later steps need the slot's address.
    for (int32_t i = 0; i < 64; ++i) {
        const uint16_t key = layout.keys[i];
        if (key == 0 || !chara->mPairListContains(key)) continue;
        if (layout.mFindGroup(key) == nullptr) continue;
        if (gGetLayoutGroupCapacity(&layout.keys[i]) >= kCommitteeFullSeats) continue;
        s->mExpandable[s->mCount] = 1;
        s->mSlots[s->mCount] = static_cast<uint16_t>(i);
        ++s->mCount;
    }
    return s->mCount;
}

void gCommitteeTask(int32_t firstCall) {
    stcCommitteeScreen& s = g_CommitteeScreen;
    // The first call is the one that passes 0. It forces state 0, so set-up runs in that frame and
    // the menu appears in the next.
    if (firstCall == 0) s.mState = 0;
    gFacilityBackground();
    switch (s.mState) {
        case 0:
            gCommitteeSetup(&s);
            s.mState = 1;
            break;
        case 1: CommitteeMenuStep(); break;
        case 2: CommitteeListStep(); break;
        default: CommitteeConfirmStep(); break;
    }
    gFacilityDrawTail();
}
