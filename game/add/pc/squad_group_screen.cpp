/*
 * Lets the player move characters between the selected group and the rest of the roster, shown as
 * two lists: column 0 the others, column 1 the members. gSquadGroupScreen does one frame: it
 * builds both lists from the group's id list, applies pointer and button input, builds them again
 * and draws. The ids lie packed at the start of their array with 0 marking the unused rest, and
 * the loops over it rely on that. The two lists hold roster indices, not ids. Group, column and
 * cursors persist in g_FieldMenuState.
 */
#include "game/add/pc/squad_group_screen.h"

#include <algorithm>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/unit_screen_input.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

using namespace unit_screens;

namespace {

constexpr int32_t kSquadStripe[4] = {32, 16, 12, 32};
constexpr int32_t kSquadWhite[4] = {128, 128, 128, 128};
constexpr int32_t kSquadListX[2] = {162, 496};

int32_t SquadRosterCount() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity); }
int32_t SquadGroup() {
    const int32_t group = g_FieldMenuState.mGroup;
    return group >= 0 && group < kSquadGroupCount ? group : 0;
}
// An empty list still counts as one row, which gives its frame room for the text shown in place of
// names.
int32_t SquadVisible(int32_t count) { return std::max(std::min(count, kSquadRows), 1); }

// The roster index of an id, among the characters in use; -1.
int32_t RosterIndexOfId(uint16_t id) {
    // 0 marks an unused entry in the id lists, so it must not match any character.
    if (id == 0) return -1;
    for (int32_t i = 0; i < SquadRosterCount(); ++i) {
        const stcCharaRecord& record = g_GameWork.roster[i];
        if (record.mIsInUse() && gSquadGroupId(record.charaNumber) == id) return i;
    }
    return -1;
}

bool GroupHolds(const uint16_t* list, uint16_t id) {
    for (int32_t i = 0; i < kMemberIdListSize && list[i] != 0; ++i) {
        if (list[i] == id) return true;
    }
    return false;
}

// Closes the gap instead of zeroing the entry, because readers stop at the first 0: removing 7
// from 5, 7, 9 leaves 5, 9, 0.
void RemoveId(uint16_t* list, uint16_t id) {
    for (int32_t i = 0; i < kMemberIdListSize && list[i] != 0; ++i) {
        if (list[i] != id) continue;
        for (int32_t k = i; k + 1 < kMemberIdListSize; ++k) list[k] = list[k + 1];
        list[kMemberIdListSize - 1] = 0;
        return;
    }
}

// Takes the first free entry and does not look for duplicates; the ids passed in come from
// gSquadGroupOthers, which leaves out those already held. When no entry is free within the bound,
// the list stays as it is.
void AddId(uint16_t* list, uint16_t id) {
    const int32_t bound = std::min(SquadRosterCount(), kMemberIdListSize);
    for (int32_t i = 0; i < bound; ++i) {
        if (list[i] == 0) {
            list[i] = id;
            return;
        }
    }
}

void ClearCursors() {
    stcFieldMenuState& m = g_FieldMenuState;
    m.mListCursor[0] = m.mListCursor[1] = 0;
    m.mListTop[0] = m.mListTop[1] = 0;
}

int32_t SquadRowUnderPointer(int32_t list, int32_t rows, bool click) {
    const int32_t x = kSquadListX[list];
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = 103 + 28 * i;
        if (click ? MouseClickIn(x, y, x + 302, y + 28) : MouseIn(x, y, x + 302, y + 28)) return i;
    }
    return -1;
}

int32_t TitleWidth(const char* text) {
    const int32_t base = gGetLanguageInfo()->mTextLanguage == 3 ? 32 : 20;
    return base + gGetTextWidth(text, 1.0f);
}

void SquadDraw(const int32_t* lists[2], const int32_t counts[2]) {
    const stcFieldMenuState& m = g_FieldMenuState;
    const char* title = gUiText(80084);
    const int32_t w = TitleWidth(title);
    // Centred on x 480: a width of 200 runs from 380 to 580, with the text starting 10 further in.
    gDrawWindowFrame(480 - w / 2, 27, 35, w, 40, 7);
    gDrawText(490 - w / 2, 33, 20, g_UiColorBase, title, 7, 0);
    char header[128];
    gFormatMessageV(header, sizeof header, gUiText(80082), SquadGroup() + 1);
    const char* headers[2] = {gUiText(80083), header};
    const int32_t headerY = gGetLanguageInfo()->mTextLanguage == 0 || gGetLanguageInfo()->mTextLanguage == 2 ? 77 : 81;
    for (int32_t list = 0; list < 2; ++list) {
        const int32_t x = kSquadListX[list];
        const int32_t rows = SquadVisible(counts[list]);
        gDrawWindowFrame(x, 75, 35, 302, 29 * rows + 34, 7);
        gDrawRect(x + 4, 79, 34, 294, 21, kSquadStripe, 7);
        const int32_t hw = static_cast<int32_t>(gGetTextWidth(headers[list], 1.0f) * 0.75f);
        gDrawTextScaled(x + (302 - hw) / 2, headerY, 20, g_UiColorBase, headers[list], 0.75f, 0.75f, 7, 0);
        if (counts[list] == 0) {
            const char* empty = gUiText(80081);
            gDrawText(x + (302 - gGetTextWidth(empty, 1.0f)) / 2, 103, 20, g_UiColorShade, empty, 7, 0);
        }
        // rows is at least 1, so the second test is what keeps an empty list from being read.
        for (int32_t i = 0; i < rows && m.mListTop[list] + i < counts[list]; ++i) {
            const int32_t index = lists[list][m.mListTop[list] + i];
            gDrawCharaNameWithPortrait(x + 10, 103 + 29 * i, 20, &g_GameWork.roster[index], 0, 0);
        }
        gDrawScrollBar(x + 302, 100, 35, 16, 29 * rows + 9, m.mListTop[list], rows, counts[list]);
        gDrawScrollArrowsUD(x, 97, 302, 29 * rows + 9, m.mListTop[list], rows, counts[list]);
    }
    const int32_t active = m.mGroupColumn != 0 ? 1 : 0;
    gDrawCursorArrowColor(kSquadListX[active], 105 + 29 * m.mListCursor[active], 10, kSquadWhite, 1);
    // The box is sized by text 80078 and ends at x 912. The click areas in gSquadGroupScreen use
    // the same text width and the same line heights, y 415 and 443, so both places must change
    // together.
    const int32_t t = gGetTextWidth(gUiText(80078), 1.0f);
    gDrawWindowFrame(892 - t, 409, 35, t + 20, 68, 7);
    gDrawText(902 - t, 415, 20, g_UiColorBase, gUiText(80080), 7, 0);
    gDrawText(902 - t, 443, 20, g_UiColorBase, gUiText(80078), 7, 0);
    gDrawBottomHelpBar(gUiText(80463), g_UiColorBase, 0);
}

}  // namespace

// Follows the order of the id list and skips ids that match no character in use, so a row here can
// differ from the entry's place in that list. An invalid group is read as group 0.
int32_t gSquadGroupMembers(int32_t group, int32_t out[64]) {
    const uint16_t* list = gGetMemberIdList(group >= 0 && group < kSquadGroupCount ? group : 0);
    int32_t n = 0;
    for (int32_t i = 0; i < kMemberIdListSize && list[i] != 0; ++i) {
        const int32_t index = RosterIndexOfId(list[i]);
        if (index >= 0 && n < kRosterCapacity) out[n++] = index;
    }
    return n;
}

// Keeps roster order and checks this group's list alone; a character held by another group is
// still offered.
int32_t gSquadGroupOthers(int32_t group, int32_t out[64]) {
    const uint16_t* list = gGetMemberIdList(group >= 0 && group < kSquadGroupCount ? group : 0);
    int32_t n = 0;
    for (int32_t i = 0; i < SquadRosterCount(); ++i) {
        if (!GroupHolds(list, gSquadGroupId(g_GameWork.roster[i].charaNumber))) out[n++] = i;
    }
    return n;
}

int32_t gSquadGroupScreen() {
    stcFieldMenuState& m = g_FieldMenuState;
    if (m.mGroup < 0 || m.mGroup >= kSquadGroupCount) m.mGroup = 0;
    int32_t members[64];
    int32_t others[64];
    int32_t counts[2] = {0, gSquadGroupMembers(m.mGroup, members)};
    // While a popup or a talk is active the screen takes no input and draws nothing.
    if (g_EffectPopupCount != 0 || script.mIsTalkActive()) return 0;
    counts[0] = gSquadGroupOthers(m.mGroup, others);
    int32_t active = m.mGroupColumn != 0 ? 1 : 0;
    m.mGroupColumn = static_cast<uint8_t>(active);
    // Either list may have changed length since the last frame, so the cursors are brought into
    // range before anything indexes with them.
    for (int32_t list = 0; list < 2; ++list) {
        KeepInList(&m.mListCursor[list], &m.mListTop[list], counts[list], SquadVisible(counts[list]));
    }
    stcListCursor next{};
    gUpdateListCursor(&next, m.mListCursor[active], m.mListTop[active], counts[active], SquadVisible(counts[active]), 0);
    m.mListCursor[active] = next.mRow;
    m.mListTop[active] = next.mTop;
    if (MouseMoved()) {
        for (int32_t list = 0; list < 2; ++list) {
            // Limited by the real count, not by SquadVisible, so the placeholder row of an empty
            // list cannot be pointed at.
            const int32_t row = SquadRowUnderPointer(list, std::min(counts[list], kSquadRows), false);
            if (row < 0) continue;
            if (row != m.mListCursor[list] || list != active) gPlaySe(2);
            m.mListCursor[list] = row;
            active = list;
        }
        m.mGroupColumn = static_cast<uint8_t>(active);
    }
    m.mListTop[active] = WheelTop(m.mListTop[active], counts[active], SquadVisible(counts[active]),
                                  SquadVisible(counts[active]), MouseEvent(kMouseWheelUp), MouseEvent(kMouseWheelDown));
    const int32_t t = gGetTextWidth(gUiText(80078), 1.0f);
    int32_t clickedList = -1, clickedRow = -1;
    for (int32_t list = 0; list < 2 && clickedRow < 0; ++list) {
        clickedRow = SquadRowUnderPointer(list, std::min(counts[list], kSquadRows), true);
        if (clickedRow >= 0) clickedList = list;
    }
    if (NewPress(13) || MouseClickIn(892 - t, 443, 912, 471)) {
        ConsumeAll();
        gPlaySe(9);
        m.mGroup = (m.mGroup + 1) % kSquadGroupCount;
        ClearCursors();
    } else if (NewPress(10)) {
        ConsumeAll();
        gPlaySe(9);
        // Adding 2 steps back one group when the count is 3: 0 goes to 2, 2 goes to 1.
        m.mGroup = (m.mGroup + 2) % kSquadGroupCount;
        ClearCursors();
    } else if (NewPress(0) || NewPress(2)) {
        gPlaySe(2);
        m.mGroupColumn = static_cast<uint8_t>(1 - active);
    } else if (NewPress(g_DecideButton) || MouseClickIn(892 - t, 415, 912, 443) || clickedRow >= 0) {
        ConsumeAll();
        if (clickedRow >= 0) {
            active = clickedList;
            m.mGroupColumn = static_cast<uint8_t>(active);
            m.mListCursor[active] = clickedRow;
        }
        uint16_t* list = gGetMemberIdList(m.mGroup);
        const int32_t visible = SquadVisible(counts[active]);
        KeepInList(&m.mListCursor[active], &m.mListTop[active], counts[active], visible);
        if (counts[active] == 0) {
            gPlaySe(4);
        } else {
            const int32_t at = m.mListTop[active] + m.mListCursor[active];
            const int32_t index = active == 1 ? members[at] : others[at];
            // The move goes by id because rows and list entries need not line up (see
            // gSquadGroupMembers).
            const uint16_t id = gSquadGroupId(g_GameWork.roster[index].charaNumber);
            if (active == 1) RemoveId(list, id);
            else AddId(list, id);
            // At the bottom of a scrolled list, losing an entry would leave the window one row
            // past the end. With 10 entries, 7 visible and top 3, the top becomes 2, the last
            // valid one for 9.
            if (counts[active] > visible && m.mListTop[active] == counts[active] - visible) --m.mListTop[active];
            gPlaySe(1);
        }
        counts[1] = gSquadGroupMembers(m.mGroup, members);
        counts[0] = gSquadGroupOthers(m.mGroup, others);
        KeepInList(&m.mListCursor[active], &m.mListTop[active], counts[active], SquadVisible(counts[active]));
    } else if (CancelPressed()) {
        ConsumeAll();
        gPlaySe(1);
        return 1;
    }
    // The group or its ids may have changed above; building the lists again makes the draw use
    // indices, counts and cursors that belong together.
    counts[1] = gSquadGroupMembers(m.mGroup, members);
    counts[0] = gSquadGroupOthers(m.mGroup, others);
    for (int32_t l = 0; l < 2; ++l) KeepInList(&m.mListCursor[l], &m.mListTop[l], counts[l], SquadVisible(counts[l]));
    const int32_t* lists[2] = {others, members};
    SquadDraw(lists, counts);
    return 0;
}
