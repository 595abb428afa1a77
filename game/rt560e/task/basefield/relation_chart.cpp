/*
 * Draws an eight-slot relation chart and runs the two base-field modes that edit the leader's
 * slots. gRelationChartStep moves the cursor, clears a slot or opens the partner picker, and
 * gRelationPartnerStep writes the picked member into the slot under the cursor. The two steps
 * share the cursor row through g_MinistryRow, and both look the leader up again from the layout
 * when they need it. Each step ends by drawing the chart, even while a popup holds back its input.
 * A second entry point draws the same body for a given record, without cursor or help.
 */
#include "game/rt560e/task/basefield/relation_chart.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field_state.h"
#include "game/rt560e/task/basefield/ministry_posts.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"

namespace {

// Masks for mMouseButtons: in gRelationChartStep the left press selects and decides, the right
// press cancels and the middle press clears the slot under the pointer.
constexpr uint32_t kChartMouseLeftPress = 0x1;
constexpr uint32_t kChartMouseRightPress = 0x400;
constexpr uint32_t kChartMouseMiddlePress = 0x100000;
constexpr int32_t kChartTitleColour[4] = {64, 64, 128, 128};
constexpr int32_t kChartWhite[4] = {128, 128, 128, 128};
constexpr int32_t kChartRed[4] = {128, 32, 32, 128};
constexpr uint16_t kChartPieceId = 4;
constexpr int32_t kNoChartRow = -1;

// Accepts only result 2, whereas the up and down tests in gRelationChartStep accept any non-zero
// result.
bool ChartPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

// A hook that is not installed counts as no press.
bool ChartMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

void ChartClearMouse() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}

// A text field of a RelatedChart.dat row, cut at its field's end.
struct ChartText {
    // Holds the longest text asked for here, 128 bytes, plus the terminator.
    char text[129] = {};
};
// A null row gives an empty text. Otherwise the field is copied whole and ended by hand, so a
// field that fills all its bytes without a zero still ends properly: size 64 puts the terminator
// at index 64, and sizes above 128 are cut to 128.
ChartText ChartRowText(const uint8_t* row, size_t offset, size_t size) {
    ChartText out;
    if (row == nullptr) return out;
    const size_t n = size < sizeof out.text - 1 ? size : sizeof out.text - 1;
    std::memcpy(out.text, row + offset, n);
    out.text[n] = '\0';
    return out;
}

// Goes from the piece with id 4 to the group that holds it. Callers have to handle a null result.
const stcLayoutGroup* ChartGroup() {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    return layout.mFindGroupOfPiece(layout.mFindPiece(kChartPieceId));
}

// The stored row is used as an index into slots and offsets, so a value outside the slot range
// falls back to row 0. The global itself is left unchanged here.
int32_t ChartRow() {
    const int32_t row = g_MinistryRow;
    return row >= 0 && row < stcCharaRelation::kSlotCount ? row : 0;
}

bool SlotFulfilled(const stcCharaRelation& relation, int32_t slot) { return relation.state[slot] != 0; }

// The partner of the slot: the roster and the second base's list answer
// plain, the roster's guests and the second base's guest records marked.
const stcCharaRecord* ChartPartner(const stcCharaRelation& relation, int32_t slot, bool* marked) {
    *marked = false;
    // An inactive slot has no partner to show, whatever number its partner field holds.
    if (!relation.mIsSlotActive(slot)) return nullptr;
    const int32_t uid = relation.partner[slot];
    const stcGameWork& work = g_GameWork;
    // Counts are clamped to the array sizes before they bound a loop, so a bad count cannot read
    // past the records.
    const int32_t roster = work.rosterCount < 0 ? 0 : (work.rosterCount > kRosterCapacity ? kRosterCapacity : work.rosterCount);
    for (int32_t i = 0; i < roster; ++i) {
        if (work.roster[i].charaNumber == uid) return &work.roster[i];
    }
    const int32_t second = work.charas2Count > 64 ? 64 : work.charas2Count;
    for (int32_t i = 0; i < second; ++i) {
        if (work.charas2[i].charaNumber == uid) return &work.charas2[i];
    }
    // Guests sit at the end of the same roster array: a tail count of 2 searches the last two
    // entries. The front part was searched first, so a number found there answers unmarked.
    const int32_t tail = work.tailGuestCount < 0 ? 0 : (work.tailGuestCount > kRosterCapacity ? kRosterCapacity : work.tailGuestCount);
    for (int32_t i = kRosterCapacity - tail; i < kRosterCapacity; ++i) {
        if (work.roster[i].charaNumber == uid) {
            *marked = true;
            return &work.roster[i];
        }
    }
    const int32_t guests = work.guestCount < 0 ? 0 : (work.guestCount > 16 ? 16 : work.guestCount);
    for (int32_t i = 0; i < guests; ++i) {
        if (work.guests[i].chara.charaNumber == uid) {
            *marked = true;
            return &work.guests[i].chara;
        }
    }
    return nullptr;
}

void ChartMessage(const char* text1, const char* text2) {
    gBaseScreenHooks().mMessageWindow(164, 120, kChartRed, text1, text2);
}

// The backdrop, the centre box and the slots of the record's relations.
// withLeaderRules: the base chart (rows named only with a valid leader),
// else the status window's variant (ready slots marked).
void ChartDrawBody(const stcCharaRecord* record, bool baseChart, int32_t titleText) {
    const stcBaseFieldHooks& hooks = gBaseFieldHooks();
    gDrawUiPanelDepth(48, 9, 45, 788, 308);
    gDrawWindowFrameSkin0(329, 198, 40, 302, 68, 7);
    gDrawText(339, 204, 40, kChartTitleColour, gGetText(static_cast<uint32_t>(titleText)), 7, 0);
    if (record != nullptr) {
        hooks.mDrawCharaNameSmall(339, 232, g_UiColorBase, record);
    } else {
        gDrawText(339, 232, 40, g_UiColorBase, gGetText(10011), 7, 0);
    }
    for (int32_t i = 0; i < stcCharaRelation::kSlotCount; ++i) {
        const int32_t x = kRelationSlotOffsets[i].x;
        const int32_t y = kRelationSlotOffsets[i].y;
        gDrawWindowFrameSkin0(x + 480, y + 198, 40, 302, 68, 7);
        if (record == nullptr) {
            if (baseChart) gDrawText(x + 490, y + 204, 40, kChartTitleColour, gGetText(10359), 7, 0);
            continue;
        }
        // Reached only with a record; the null case has already drawn its empty box and gone on to
        // the next slot.
        const stcCharaRelation& relation = record->relation;
        const uint8_t* row = gFindRelatedChartRowBytes(relation.rowId[i]);
        const bool fulfilled = SlotFulfilled(relation, i);
        bool ready = false;
        // Ready means active, not yet fulfilled and with progress at or above the row's threshold.
        // The base chart skips this test, so only the other variant shows the ready icon.
        if (!baseChart && !fulfilled && row != nullptr && relation.mIsSlotActive(i)) {
            // The threshold is read as 16 unsigned bits and then taken as signed, so a stored
            // 0xFFFF compares as -1.
            const auto threshold = static_cast<int16_t>(Zant::Core::ReadU16(row + kRelatedChartThreshold));
            ready = relation.progress[i] >= threshold;
        }
        if (row != nullptr) {
            const ChartText name = ChartRowText(row, kRelatedChartText1, 64);
            if (fulfilled || ready) {
                // The icon takes the name's usual place, so the name moves 24 pixels right, from x
                // + 490 to x + 514.
                gDrawIcon(x + 490, y + 204, 40, fulfilled ? 106 : 123, kChartWhite, 100, 7);
                gDrawText(x + 514, y + 204, 40, g_UiColorBlue, name.text, 7, 0);
            } else {
                gDrawText(x + 490, y + 204, 40, kChartTitleColour, name.text, 7, 0);
            }
        }
        bool marked = false;
        const stcCharaRecord* partner = ChartPartner(relation, i, &marked);
        if (partner != nullptr) {
            // The guest shade wins over the fulfilled blue, and the blue is used on the base chart
            // alone.
            const int32_t* colour = marked ? g_UiColorShade : (baseChart && fulfilled ? g_UiColorBlue : g_UiColorBase);
            hooks.mDrawCharaNameSmall(x + 490, y + 232, colour, partner);
        } else {
            gDrawText(x + 490, y + 232, 40, g_UiColorBase, gGetText(10011), 7, 0);
        }
    }
}

}  // namespace

// Returns the leader only if the index is within the roster and also listed among the group's
// members; otherwise null. The pointer leads into the live roster, so changes made through it
// alter the game's own record.
stcCharaRecord* gGetRelationChartLeader() {
    const stcLayoutGroup* group = ChartGroup();
    if (group == nullptr || group->leader == kNoLayoutMember || group->leader >= kRosterCapacity) return nullptr;
    for (int32_t m = 0; m < group->mGetMemberCount(); ++m) {
        if (group->members[m] == group->leader) return &g_GameWork.roster[group->leader];
    }
    return nullptr;
}

void gDrawRelationChart() {
    stcCharaRecord* leader = gGetRelationChartLeader();
    ChartDrawBody(leader, true, 10358);
    const int32_t row = ChartRow();
    gDrawCursorArrow(kRelationSlotOffsets[row].x + 480, kRelationSlotOffsets[row].y + 204, 40, 1);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Caption widths in 24-pixel units, chosen by text language: a for the right box, d for the
    // left one.
    const int32_t a = language == 2 ? 7 : (language == 3 ? 9 : 8);
    const int32_t d = language == 0 ? 20 : (language == 2 ? 19 : 10);
    // Keeps the right box ending at x = 912 for each width. With a = 8 it starts at 700 and is 212
    // wide; with d = 20 the left box starts at 200 and is 500 wide, so it ends where the right one
    // begins.
    const int32_t right = 892 - 24 * a;
    gDrawWindowFrame(right, 437, 40, 24 * a + 20, 40, 7);
    gDrawText(right + 10, 443, 40, g_UiColorBase, gGetText(10360), 7, 0);
    const int32_t left = right - (24 * d + 20);
    gDrawWindowFrame(left, 437, 40, 24 * d + 20, 40, 7);
    gDrawText(left + 10, 443, 40, g_UiColorBase, gGetText(80615), 7, 0);
    // The partner mode draws this chart too, but the help bar appears only while the chart mode
    // itself is current.
    if (gGetBaseFieldMode() == kBaseModeRelationChart && leader != nullptr) {
        const stcCharaRelation& relation = leader->relation;
        const uint8_t* rowBytes = gFindRelatedChartRowBytes(relation.rowId[row]);
        if (rowBytes != nullptr) {
            // Both fields must equal exactly 1 here, which is narrower than the non-zero test of
            // SlotFulfilled.
            const bool done = relation.active[row] == 1 && relation.state[row] == 1;
            const ChartText help = ChartRowText(rowBytes, done ? kRelatedChartText3 : kRelatedChartText2, 128);
            gBaseScreenHooks().mDrawBottomHelpBar(help.text);
        }
    }
}

// Takes any record, null included, and leaves out the cursor, the caption boxes and the help bar.
void gDrawCharaRelationChart(const stcCharaRecord* record) { ChartDrawBody(record, false, 10358); }

void gRelationChartStep(stcBaseField*) {
    if (gBaseFieldHooks().mEffectPopupCount() == 0) {
        const int32_t before = ChartRow();
        int32_t row = before;
        // Row movement wraps within 0 to 7. These literals have to agree with kSlotCount, which
        // bounds the drawing and the mouse test.
        if (gIsButtonPressed(3, 0) != 0) row = row == 0 ? 7 : row - 1;
        if (gIsButtonPressed(1, 0) != 0) row = row == 7 ? 0 : row + 1;
        bool decide = ChartPressed(g_DecideButton);
        bool clear = ChartPressed(9);
        const stcCursorServices& s = gCursorServices();
        const bool moved = s.mMouseMoved != nullptr && s.mMouseMoved();
        // Without movement or a press the pointer is ignored, so a resting mouse does not pull the
        // cursor back from a row chosen by buttons.
        if ((moved || ChartMouse(kChartMouseLeftPress) || ChartMouse(kChartMouseMiddlePress)) &&
            s.mMousePosition != nullptr) {
            int32_t px = 0, py = 0;
            s.mMousePosition(&px, &py);
            for (int32_t i = 0; i < stcCharaRelation::kSlotCount; ++i) {
                const int32_t x = kRelationSlotOffsets[i].x + 480;
                const int32_t y = kRelationSlotOffsets[i].y + 198;
                // The same 302 by 68 rectangle that ChartDrawBody draws, edges included; change
                // both together.
                if (px < x || px > x + 302 || py < y || py > y + 68) continue;
                row = i;
                if (ChartMouse(kChartMouseLeftPress)) decide = true;
                if (ChartMouse(kChartMouseMiddlePress)) clear = true;
            }
        }
        // Jumps to the other half of the slots: row 1 goes to 5 and row 6 to 2. Either button does
        // the same, since four steps forward or back meet in a ring of eight.
        if (ChartPressed(0) || ChartPressed(2)) row = (row + 4) % 8;
        if (row != before) gPlaySe(2);
        // Stored before any mode change, because gRelationPartnerStep reads its target slot from
        // here.
        g_MinistryRow = row;

        stcCharaRecord* leader = gGetRelationChartLeader();
        // Decide comes before cancel, and cancel before clear, so at most one of them acts in a
        // frame.
        if (decide) {
            gDisableInputThisFrame();
            if (leader == nullptr) {
                gPlaySe(4);
            } else if (SlotFulfilled(leader->relation, row)) {
                const uint8_t* rowBytes = gFindRelatedChartRowBytes(leader->relation.rowId[row]);
                const ChartText refusal = ChartRowText(rowBytes, kRelatedChartText4, 128);
                // An empty text, which a null row also yields, gives neither message nor sound.
                if (refusal.text[0] != '\0') {
                    ChartMessage(refusal.text, gGetText(20153));
                    gPlaySe(4);
                }
            } else {
                gPlaySe(1);
                gBaseScreenHooks().mResetBaseMenuState();
                gPushBaseFieldMode(kBaseModeRelationPartner);
            }
        } else if (ChartPressed(g_CancelButton) || ChartMouse(kChartMouseRightPress)) {
            gDisableInputThisFrame();
            ChartClearMouse();
            gPlaySe(3);
            gSetDirectionInputMode(0);
            gPopBaseFieldMode(1);
        } else if (clear) {
            gDisableInputThisFrame();
            // Only an active, unfulfilled slot can be cleared; a fulfilled relation stays.
            if (leader == nullptr || !leader->relation.mIsSlotActive(row) || SlotFulfilled(leader->relation, row)) {
                gPlaySe(4);
            } else {
                gClearRelationSlot(leader, row);
                gPlaySe(1);
            }
        }
    }
    gDrawRelationChart();
}

void gRelationPartnerStep(stcBaseField*) {
    if (gBaseFieldHooks().mEffectPopupCount() == 0) {
        const stcLayoutGroup* group = ChartGroup();
        int32_t picked = kNoChartRow;
        // A missing group is treated like the picker's -1 and leaves the mode. Answer 1 means a
        // choice was made, and other answers keep the picker open.
        const int32_t answer = group == nullptr ? -1 : gBaseScreenHooks().mGroupMemberPicker(group->id, &picked);
        if (answer == -1) {
            gPopBaseFieldMode(1);
        } else if (answer == 1) {
            stcCharaRecord* leader = gGetRelationChartLeader();
            // The picker gives a position in the group, not a roster index, so it is translated
            // through members after a range check. The starting value -1 fails that check.
            const int32_t member =
                picked >= 0 && picked < kLayoutMemberCapacity ? group->members[picked] : kNoLayoutMember;
            if (leader == nullptr || member == kNoLayoutMember || member >= kRosterCapacity) {
                // Choosing the leader is refused without leaving the mode, so another member can
                // be picked.
                gPopBaseFieldMode(1);
            } else if (member == group->leader) {
                ChartMessage(gGetText(20198), nullptr);
                gPlaySe(4);
            } else {
                const int32_t row = ChartRow();
                stcCharaRelation& relation = leader->relation;
                if (!SlotFulfilled(relation, row)) {
                    const int32_t uid = g_GameWork.roster[member].charaNumber;
                    // Looks for a slot that already holds this partner, so that one character does
                    // not fill two slots. If that slot is fulfilled, the choice is refused.
                    const int32_t other = relation.mFindSlotByPartner(uid);
                    if (other >= 0 && SlotFulfilled(relation, other)) {
                        ChartMessage(gGetText(20086), gGetText(20130));
                        gPlaySe(4);
                    } else {
                        // An unfulfilled earlier slot is given up first: a partner in slot 5
                        // picked for slot 2 clears 5, then starts 2.
                        if (other >= 0) gClearRelationSlot(leader, other);
                        relation.mStartSlot(row, uid);
                        gPopBaseFieldMode(1);
                    }
                }
            }
        }
    }
    gDrawRelationChart();
}
