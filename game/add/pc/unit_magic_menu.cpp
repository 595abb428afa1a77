/*
 * Runs two skill screens a frame at a time, and the recalculations a moved skill calls for.
 * gUnitMagicMenu shows two lists side by side, magic or passives by its kind, and moves or
 * exchanges entries between them. gUnitSkillMenu puts a learned passive into an equipped slot and
 * shows the result on a copy first. Both keep cursors, scroll positions and step in
 * g_FieldMenuState, so that record must persist between calls. Each call puts the state in range,
 * takes input, changes the record, recalculates it and then draws; a return of 1 means the player
 * has left.
 */
#include "game/add/pc/unit_magic_menu.h"

#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/magic_info_windows.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/pc/skill_entry_panels.h"
#include "game/add/pc/unit_item_menu.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

namespace {

constexpr int32_t kMagicMenuLayer = 7;
// The wheel code in both screens pages by a literal 7 and stops at n - 7, so a change here has to
// be made there too.
constexpr int32_t kMagicMenuRows = 7;
constexpr int32_t kMagicMenuWhite[4] = {128, 128, 128, 128};
constexpr int32_t kMagicMenuDim[4] = {128, 128, 128, 64};
constexpr int32_t kMagicMenuHeader[4] = {128, 116, 96, 128};
// Holding this passive cuts the class magic to a single slot when the magic screen is left; see
// MagicMenuLeave.
constexpr int32_t kMagicMenuPassive481 = 481;

// The helpers below go through this pointer and take null as no mouse: tests give false, the y
// position is 0 and clearing does nothing.
clsPcMouse* MagicMenuMouse() { return g_PcMouse; }
bool MagicMenuIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const clsPcMouse* m = MagicMenuMouse();
    return m != nullptr && m->mIsInRect(x1, y1, x2, y2);
}
bool MagicMenuBits(uint32_t mask) {
    const clsPcMouse* m = MagicMenuMouse();
    return m != nullptr && m->mTestButtons(mask);
}
bool MagicMenuMoved() {
    const clsPcMouse* m = MagicMenuMouse();
    return m != nullptr && m->mHasMoved();
}
int32_t MagicMenuMouseY() {
    const clsPcMouse* m = MagicMenuMouse();
    return m != nullptr ? m->mGetY() : 0;
}
void MagicMenuClearMouse() {
    if (clsPcMouse* m = MagicMenuMouse()) m->mClearEvents();
}
bool MagicMenuClick(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return MagicMenuBits(kMouseLeftPress) && MagicMenuIn(x1, y1, x2, y2);
}
// Only state 2 counts as a new press; MagicMenuPressOrHold takes every state but 0, so it also
// answers while a button repeats or stays down.
bool MagicMenuNew(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool MagicMenuPressOrHold(int32_t button) { return gIsButtonPressed(button, 0) != 0; }
uint32_t MagicMenuLanguage() { return gGetLanguageInfo()->mTextLanguage; }
bool MagicMenuWestern() { return MagicMenuLanguage() == 0 || MagicMenuLanguage() == 2; }

// The list of a column: 0 the equipped list, 1 the learned list.
uint16_t* MagicMenuEntries(int32_t kind, int32_t column, stcCharaRecord* r) {
    if (kind == 1) return column == 0 ? r->classMagic : r->extraMagic;
    return column == 0 ? r->equippedPassive : r->learnedPassive;
}
// Number of entries the screen may index in a list. The equipped side follows the record's own
// slot count, capped at the array's capacity so that a larger count cannot index past the end. The
// other side has a fixed size, one entry shorter in the learned passives of a kind 1 character.
int32_t MagicMenuLength(int32_t kind, int32_t column, const stcCharaRecord* r) {
    if (kind == 1) {
        if (column == 0) return r->classMagicSlots < kClassMagicCapacity ? r->classMagicSlots : kClassMagicCapacity;
        return kExtraMagicCapacity;
    }
    if (column == 0) return r->equippedPassiveSlots < kEquippedPassiveCapacity ? r->equippedPassiveSlots
                                                                                : kEquippedPassiveCapacity;
    return gIsKind1Chara(r) ? kLearnedPassiveCapacity - 1 : kLearnedPassiveCapacity;
}

// Passives and empty entries give 0; only magic ids have a level, looked up by skill id after
// conversion from the learn id stored in the list.
int32_t MagicMenuLevel(const stcCharaRecord* r, int32_t id) {
    if (id == 0) return 0;
    return gIsMagicId(id) ? r->mGetSkillLevel(gSkillIdFromLearnId(static_cast<uint16_t>(id))) : 0;
}

// Last step of the magic screen, run before it returns 1. It settles the class magic slot count
// first, because the recalculation and the recounts that follow work on the record as it then
// stands.
void MagicMenuLeave(stcCharaRecord* record, clsCharacter* unit) {
    stcFieldMenuState& m = g_FieldMenuState;
    if (gHasPassiveSkill(record, kMagicMenuPassive481)) {
        // The order matters: the loop needs the full slot count as its bound, and the count must
        // be saved to classMagicSlotsBase before it becomes 1. With 4 slots, positions 1 to 3 are
        // removed, 4 is saved and position 0 stays.
        for (int32_t pos = 1; pos < record->classMagicSlots && pos < kClassMagicCapacity; ++pos)
            gRemoveSkillId(1, 0, record, pos);
        record->classMagicSlotsBase = static_cast<int16_t>(record->classMagicSlots);
        record->classMagicSlots = 1;
    } else {
        // Without the passive the saved count comes back, which undoes an earlier cut to 1.
        record->classMagicSlots = static_cast<uint16_t>(record->classMagicSlotsBase);
    }
    gRecalcAfterSkillChange(record, unit);
    m.mCharaCursor = g_FieldMenuChara;
    m.mCharaTop = 0;
    gRecountSkillLists(record, 0);
    gRecountSkillLists(record, 1);
}

// Draws both lists from the state as input has left it. Columns lie 300 apart and rows 28 high,
// the same grid the hit tests in gUnitMagicMenu use, so the two must change together. With 7
// visible rows the frame is 28 * 7 + 48 = 244 high.
void MagicMenuDrawLists(int32_t kind, stcCharaRecord* record) {
    const stcFieldMenuState& m = g_FieldMenuState;
    for (int32_t c = 0; c < 2; ++c) {
        const int32_t v = m.mListVisible[c];
        const int32_t x = 48 + 300 * c;
        gDrawWindowFrame(x, 27, 35, 284, 28 * v + 48, kMagicMenuLayer);
        gDrawWindowPanel(x, 61, 35, 284, kMagicMenuLayer);
        gDrawScrollBar(327 + 300 * c, 65, 36, 16, 28 * v + 10, m.mListTop[c], v, m.mListCount[c]);
        const int32_t titleId = kind == 1 ? (c == 0 ? 10113 : 10114) : (c == 0 ? 10112 : 10109);
        const char* title = gUiText(titleId);
        gDrawText(190 + 300 * c - gGetTextWidth(title, 1.0f) / 2, 33, 20, g_UiColorRed, title, kMagicMenuLayer, 0);
        const uint16_t* entries = MagicMenuEntries(kind, c, record);
        const int32_t length = MagicMenuLength(kind, c, record);
        for (int32_t r = 0; r < v; ++r) {
            const int32_t index = m.mListTop[c] + r;
            const int32_t y = 69 + 28 * r;
            // Rows past the list's length read as 0 and are drawn like empty entries, so the array
            // is not read beyond its usable part.
            const int32_t id = index < length ? entries[index] : 0;
            if (id == 0)
                gDrawText(58 + 300 * c, y, 20, g_UiColorShade, gUiText(10012), kMagicMenuLayer, 0);
            else
                gDrawSkillEntry(id, MagicMenuLevel(record, id), 58 + 300 * c, y, 20,
                                gIsSkillIdFixed(record, id) ? 3 : 0);
        }
        gDrawScrollArrowsUD(x, 65, 284, 28 * v + 10, m.mListTop[c], v, m.mListCount[c]);
        gDrawNumber(310 + 300 * c, 43, 20, kMagicMenuWhite, m.mListTop[c] + m.mListCursor[c] + 1, kMagicMenuLayer);
    }
    if (m.mMode == 1 && m.mHeldColumn >= 0 && m.mHeldColumn <= 1) {
        // mSubTop + mSubCursor is the picked entry's index in its whole list; taking off the
        // present scroll position gives its row. Picked at index 7 with the list now scrolled to
        // 9, the row is -2 and the dim arrow is left out.
        const int32_t row = m.mSubTop + m.mSubCursor - m.mListTop[m.mHeldColumn];
        if (row >= 0 && row < m.mListVisible[m.mHeldColumn])
            gDrawCursorArrowColor(66 + 310 * m.mHeldColumn, 69 + 28 * row, 10, kMagicMenuDim, 0);
    }
    gDrawCursorArrow(58 + 310 * m.mColumn, 69 + 28 * m.mListCursor[m.mColumn], 10, 1);
}

// The box has two lines while an entry is picked and three otherwise. gUnitMagicMenu tests clicks
// against these same lines (y 387, 415 and 443), so moving a text means moving its rectangle
// there.
void MagicMenuLegend(bool picked, bool emptyEntry) {
    const stcFieldMenuState& m = g_FieldMenuState;
    const uint32_t lang = MagicMenuLanguage();
    // Box width by text language: language 0 gives 24 * 6 + 20 = 164, so the box starts at x 912 -
    // 164 = 748. MagicMenuLegendWidth repeats this sum for the hit tests and has to stay equal to
    // it.
    const int32_t r = lang == 0 ? 6 : lang == 2 ? 7 : (lang == 1 || lang == 3) ? 5 : 3;
    const int32_t d = 24 * r + 20;
    const int32_t tx = 922 - d;
    if (picked) {
        gDrawWindowFrame(912 - d, 409, 45, d, 68, kMagicMenuLayer);
        gDrawText(tx, 415, 15, g_UiColorBase, gUiText(10116), kMagicMenuLayer, 0);
        gDrawText(tx, 443, 15, g_UiColorBase, gUiText(10051), kMagicMenuLayer, 0);
    } else {
        gDrawWindowFrame(912 - d, 381, 45, d, 96, kMagicMenuLayer);
        gDrawText(tx, 387, 15, emptyEntry ? g_UiColorShade : g_UiColorBase, gUiText(m.mColumn == 0 ? 10202 : 10115),
                  kMagicMenuLayer, 0);
        gDrawText(tx, 415, 35, g_UiColorBase, gUiText(10051), kMagicMenuLayer, 0);
        gDrawText(tx, 443, 35, g_UiColorBase, gUiText(10054), kMagicMenuLayer, 0);
    }
}

int32_t MagicMenuLegendWidth() {
    const uint32_t lang = MagicMenuLanguage();
    const int32_t r = lang == 0 ? 6 : lang == 2 ? 7 : (lang == 1 || lang == 3) ? 5 : 3;
    return 24 * r + 20;
}

// Scrolls a list to the point where the bar is clicked or dragged, changing the top entry but not
// the cursor's row. A drag counts only while the pointer stays inside the bar.
void MagicMenuScrollBar(int32_t c, int32_t x1, int32_t x2, int32_t y1, int32_t height) {
    stcFieldMenuState& m = g_FieldMenuState;
    const bool drag = MagicMenuBits(kMouseLeftHold) && MagicMenuMoved() && MagicMenuIn(x1, y1, x2, y1 + height);
    const bool click = MagicMenuClick(x1, y1, x2, y1 + height);
    if (!drag && !click) return;
    const int32_t count = m.mListCount[c], v = m.mListVisible[c];
    // A list that fits its window has nothing to scroll, and count - v below stays positive.
    if (count <= v) return;
    float f = static_cast<float>(MagicMenuMouseY() - y1) / static_cast<float>(height > 0 ? height : 1);
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    // The share of the bar above the pointer becomes the share of the scroll range. With 27
    // entries, 7 visible and the pointer 103 down a bar 206 high, f is 0.5 and the top entry
    // becomes 20 * 0.5 = 10.
    m.mListTop[c] = static_cast<int32_t>(static_cast<float>(count - v) * f);
}

}  // namespace

// Recalculates a character after its skills change. With a battle unit the situational bonus is
// worked out anew, stored in the unit and counted in; without one the recalculation runs with no
// bonus. A null record is ignored.
void gRecalcAfterSkillChange(stcCharaRecord* record, clsCharacter* unit) {
    if (record == nullptr) return;
    const int64_t hp = record->hp;
    if (unit != nullptr) {
        unit->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(unit));
        gRecalcCharacter(record, unit->mBonusLevel, 1);
    } else {
        gRecalcCharacter(record, 0, 0);
    }
    // A character at 0 hp stays at 0 whatever the recalculation sets; other values are left as it
    // gives them.
    if (hp == 0) record->hp = 0;
}

// Some passives reach beyond their holder, so moving one calls for others to be recalculated. Ids
// 603 to 605 touch the roster members whose squadFlag equals the holder's, the holder included if
// it is on the roster; 658 touches the groups the record leads. Other ids do nothing here.
void gRecalcForMovedSkill(const stcCharaRecord* record, int32_t id) {
    if (record != nullptr && (id == 603 || id == 604 || id == 605)) {
        // Every roster character of the same squad.
        for (int32_t i = 0; i < g_GameWork.rosterCount && i < 64; ++i) {
            stcCharaRecord* member = g_GameWork.mGetCharacter(i);
            if (member->squadFlag == record->squadFlag) gRecalcCharacter(member, 0, 0);
        }
    }
    if (id == 658) gRecalcGroupsLedBy(record);
}

// Empties equipped slots that lie beyond a character's present slot count, for the whole roster,
// by moving their passives to the learned list. With a count of 2, the entries from index 2 up to
// the capacity are looked at.
void gReturnSurplusEquippedPassives() {
    for (int32_t i = 0; i < g_GameWork.rosterCount && i < 64; ++i) {
        stcCharaRecord* r = g_GameWork.mGetCharacter(i);
        for (int32_t slot = r->equippedPassiveSlots; slot < kEquippedPassiveCapacity; ++slot) {
            const int32_t id = r->equippedPassive[slot];
            // The passive is added to the learned list before it leaves the slot. If the add fails
            // with a negative result, it stays where it is instead of being lost.
            if (id != 0 && gAddSkillId(0, 1, r, id) >= 0) gRemoveSkillId(0, 0, r, slot);
        }
        gRecountSkillLists(r, 0);
    }
}

// One frame of the two-list screen: kind 1 shows class magic beside extra magic, kind 0 equipped
// beside learned passives. mMode 0 is free movement, mMode 1 means an entry is picked and waits
// for its partner. Returns 1 when the player leaves or there is no record, otherwise 0.
int32_t gUnitMagicMenu(void* /*ignored*/, int32_t kind, stcCharaRecord* record, clsCharacter* unit) {
    if (record == nullptr) return 1;
    stcFieldMenuState& m = g_FieldMenuState;
    if (m.mColumn != 0 && m.mColumn != 1) m.mColumn = 0;
    for (int32_t c = 0; c < 2; ++c) {
        const int32_t n = MagicMenuLength(kind, c, record);
        m.mListCount[c] = n;
        m.mListVisible[c] = n < kMagicMenuRows ? n : kMagicMenuRows;
        // List lengths differ between characters and kinds, so positions left from another list
        // are checked on every call. A bad value goes back to 0, not to the nearest good one: with
        // 10 entries and 7 rows the highest top is 3, and a top of 4 becomes 0.
        if (m.mListTop[c] < 0 || m.mListTop[c] > (n - m.mListVisible[c] > 0 ? n - m.mListVisible[c] : 0)) m.mListTop[c] = 0;
        if (m.mListCursor[c] < 0 || m.mListCursor[c] >= (m.mListVisible[c] > 0 ? m.mListVisible[c] : 1)) m.mListCursor[c] = 0;
    }
    const bool popup = g_EffectPopupCount != 0;
    const bool picked = m.mMode == 1;
    const int32_t d = MagicMenuLegendWidth();

    int32_t clickedColumn = -1, clickedRow = -1;
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t r = 0; r < m.mListVisible[c]; ++r) {
            const bool over = MagicMenuIn(48 + 300 * c, 69 + 28 * r, 332 + 300 * c, 97 + 28 * r);
            if (!over) continue;
            // The cursor follows the pointer only on frames when the mouse moves; a resting
            // pointer would otherwise pull it back from where the buttons put it.
            if (MagicMenuMoved()) {
                if (m.mColumn != c || m.mListCursor[c] != r) gPlaySe(2);
                m.mColumn = c;
                m.mListCursor[c] = r;
            }
            if (MagicMenuBits(kMouseLeftPress)) {
                clickedColumn = c;
                clickedRow = r;
            }
        }
    }
    {
        const int32_t c = m.mColumn, n = m.mListCount[c];
        if (MagicMenuBits(kMouseWheelUp)) m.mListTop[c] = m.mListTop[c] - 7 < 0 ? 0 : m.mListTop[c] - 7;
        if (MagicMenuBits(kMouseWheelDown)) {
            m.mListTop[c] += 7;
            // Pages by 7 but goes straight to the last page when fewer than a full page would be
            // left after the next one. With n = 30, a top of 7 becomes 14; from 14 it would be 21,
            // and 21 + 14 >= 30 makes it 23, showing entries 23 to 29.
            if (m.mListTop[c] + 14 >= n) m.mListTop[c] = n - 7 < 0 ? 0 : n - 7;
        }
    }
    bool pick = MagicMenuNew(g_DecideButton);
    bool sort = MagicMenuNew(9) || MagicMenuBits(kMouseMiddlePress);
    bool transfer = false, transferHeld = false;
    if (clickedColumn >= 0) {
        m.mColumn = clickedColumn;
        m.mListCursor[clickedColumn] = clickedRow;
        // A click on a row is both cursor move and decision, so it picks an entry or, with one
        // already picked, asks for the exchange at once.
        pick = true;
    }
    if (!picked) {
        if (MagicMenuClick(912 - d, 443, 912, 471)) pick = true;
        if (MagicMenuClick(912 - d, 415, 912, 443)) sort = true;
        if (MagicMenuNew(6) || MagicMenuClick(912 - d, 387, 912, 415)) transfer = true;
        // Holding button 6, or the left button on its legend line, while pressing 3 or 1 moves
        // entry after entry to the other list.
        const bool sixHeld = gIsButtonHeldRaw(6, 0) || (MagicMenuBits(kMouseLeftHold) && MagicMenuIn(912 - d, 387, 912, 415));
        if (sixHeld && (MagicMenuPressOrHold(3) || MagicMenuPressOrHold(1))) transferHeld = true;
    } else {
        if (MagicMenuClick(912 - d, 415, 912, 443)) pick = true;
        if (MagicMenuClick(912 - d, 443, 912, 471)) sort = true;
    }

    if (!popup && sort) {
        gDisableInputThisFrame();
        MagicMenuClearMouse();
        gRecountSkillLists(record, kind);
        gPlaySe(1);
        // Sorting is spread over frames: mSorting stays set and gSortSkillList is called once a
        // frame, starting with this one, until it returns nonzero. mHeldColumn tells it which list
        // to sort.
        m.mSorting = 1;
        m.mHeldColumn = m.mColumn;
    }
    if (m.mSorting != 0 && gSortSkillList(kind, m.mHeldColumn == 1 ? 1 : 0, record) != 0) m.mSorting = 0;

    if (!popup && (MagicMenuNew(g_CancelButton) || MagicMenuBits(kMouseRightPress))) {
        gDisableInputThisFrame();
        MagicMenuClearMouse();
        gPlaySe(3);
        // Cancel goes back one step. With an entry picked it only drops the pick and the frame is
        // drawn as usual; otherwise the screen closes without drawing.
        if (picked) {
            m.mMode = 0;
        } else {
            MagicMenuLeave(record, unit);
            return 1;
        }
    } else if (!popup && (MagicMenuNew(0) || MagicMenuNew(2))) {
        // The row is carried over to the other column. If that list is shorter, the range checks
        // at the start of a call put the row back to 0.
        m.mListCursor[m.mColumn == 0 ? 1 : 0] = m.mListCursor[m.mColumn];
        m.mColumn = m.mColumn == 0 ? 1 : 0;
        gPlaySe(2);
    } else if (!popup && !picked && (transfer || transferHeld)) {
        const int32_t c = m.mColumn;
        const int32_t index = m.mListTop[c] + m.mListCursor[c];
        uint16_t* entries = MagicMenuEntries(kind, c, record);
        const int32_t id = index < MagicMenuLength(kind, c, record) ? entries[index] : 0;
        // Fixed and empty entries do not move. The add to the other list comes first and the
        // removal follows only on success, so a failed add leaves both lists as they were.
        if (id != 0 && !gIsSkillIdFixed(record, id) && gAddSkillId(kind, c == 0 ? 1 : 0, record, id) >= 0) {
            gPlaySe(1);
            gRemoveSkillId(kind, c, record, index);
        } else if (transfer) {
            gPlaySe(4);
        }
        gRecalcAfterSkillChange(record, unit);
    } else if (!popup && pick && !picked) {
        gDisableInputThisFrame();
        MagicMenuClearMouse();
        gPlaySe(1);
        // Column, row and scroll position of the pick are stored apart from the live cursor, which
        // is then free to move and scroll towards the partner.
        m.mHeldColumn = m.mColumn;
        m.mSubCursor = m.mListCursor[m.mColumn];
        m.mSubTop = m.mListTop[m.mColumn];
        m.mMode = 1;
    } else if (!popup && pick && picked) {
        gDisableInputThisFrame();
        MagicMenuClearMouse();
        const int32_t hc = m.mHeldColumn == 1 ? 1 : 0, c = m.mColumn;
        const int32_t hi = m.mSubTop + m.mSubCursor, ci = m.mListTop[c] + m.mListCursor[c];
        uint16_t* held = MagicMenuEntries(kind, hc, record);
        uint16_t* here = MagicMenuEntries(kind, c, record);
        // Both indices are checked before either list is read; the tests for fixed entries below
        // rely on this.
        const bool inRange = hi < MagicMenuLength(kind, hc, record) && ci < MagicMenuLength(kind, c, record);
        const bool fixedA = inRange && held[hi] != 0 && gIsSkillIdFixed(record, held[hi]);
        const bool fixedB = inRange && here[ci] != 0 && gIsSkillIdFixed(record, here[ci]);
        bool refused = !inRange || fixedA || fixedB;
        // Two entries of the equipped passives follow a rule of their own, replacing the one
        // above: the exchange goes through only when both are fixed. A refusal keeps mMode at 1,
        // so another partner can be chosen.
        if (inRange && kind == 0 && hc == 0 && c == 0) refused = !(fixedA && fixedB);
        if (refused) {
            gPlaySe(4);
        } else {
            m.mMode = 0;
            // Either side may be 0, in which case the exchange simply moves the entry to the empty
            // place. Both pointers may also lead into the same list.
            const uint16_t a = held[hi];
            held[hi] = here[ci];
            here[ci] = a;
            gPlaySe(1);
            gRecountSkillLists(record, kind);
            gRecalcAfterSkillChange(record, unit);
        }
    }

    {
        const int32_t c = m.mColumn;
        stcListCursor out{};
        if (!popup) {
            // Button movement comes after the actions, which therefore work on the entry the
            // player saw under the cursor. It is skipped while a popup is up.
            gUpdateListCursor(&out, m.mListCursor[c], m.mListTop[c], m.mListCount[c], kMagicMenuRows, 0);
            m.mListCursor[c] = out.mRow;
            m.mListTop[c] = out.mTop;
        }
    }

    gCharaStatusWindow(48, 281, record, 100, unit);
    // The scroll bars take their input before the lists are drawn, and the id for the help texts
    // is read afterwards, so list, cursor and help agree within the frame.
    for (int32_t c = 0; c < 2; ++c) MagicMenuScrollBar(c, 327 + 300 * c, 347 + 300 * c, 65, 28 * m.mListVisible[c] + 10);
    MagicMenuDrawLists(kind, record);
    const int32_t c = m.mColumn;
    const int32_t index = m.mListTop[c] + m.mListCursor[c];
    const int32_t id = index < MagicMenuLength(kind, c, record) ? MagicMenuEntries(kind, c, record)[index] : 0;
    if (id != 0) {
        if (kind == 1) {
            const stcMagicDatRow* row = g_MagicDat.mFindRow(gSkillIdFromLearnId(static_cast<uint16_t>(id)));
            gDrawMagicInfoWindow(647, 36, record, row, MagicMenuLevel(record, id));
            gDrawMagicHelpBar(row, 0, record);
        } else {
            gDrawPassiveHelpBarById(id, 477);
        }
    }
    MagicMenuLegend(m.mMode == 1, id == 0);
    return 0;
}

namespace {

// Copy of the character, refilled from the record at the start of each gUnitSkillMenu call. Trial
// changes go here, and SkillMenuDraw sets it against the real record.
stcCharaRecord g_SkillMenuPreview;

int32_t SkillMenuListWidth() { return MagicMenuWestern() ? 323 : 299; }
// Exactly 16 more than the list width, the width of the scroll bar beside the list. Legend texts
// thus begin at the same x as the list entries: 922 - 339 = 583 and 906 - 323 = 583.
int32_t SkillMenuLegendWidth() { return MagicMenuWestern() ? 339 : 315; }

// The legend text 10058 right after 10057 (or 10051) on the line y 277-301.
bool SkillMenuNextClicked(int32_t firstId) {
    const int32_t lw = SkillMenuLegendWidth();
    const int32_t x = 922 - lw + gGetTextWidth(gUiText(firstId), 1.0f);
    return MagicMenuClick(x, 277, x + gGetTextWidth(gUiText(10058), 1.0f), 301);
}

bool SkillMenuFirstClicked(int32_t firstId) {
    const int32_t x = 922 - SkillMenuLegendWidth();
    return MagicMenuClick(x, 277, x + gGetTextWidth(gUiText(firstId), 1.0f), 301);
}

// Draws the whole skill screen: slots on the left, learned list on the right, portrait and status
// figures. It reads the record and the preview copy but changes neither.
void SkillMenuDraw(stcCharaRecord* record, bool kind1) {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t w = SkillMenuListWidth();
    gDrawUnitMenuBackdrop(kind1 ? 2 : 1);
    gDrawTextScaled(290, 119, 20, kMagicMenuHeader, gUiText(10020), 0.75f, 0.75f, kMagicMenuLayer, 0);
    const int32_t equipped = m.mListCount[0];
    for (int32_t i = 0; i < equipped && i < kMagicMenuRows; ++i) {
        const int32_t id = record->equippedPassive[i];
        gDrawSkillEntry(id, 0, 230, 139 + 28 * i, 20, id != 0 && gIsSkillIdFixed(record, id) ? 4 : 2);
    }
    // The solid arrow belongs to the side that has the input. Once the list is open, a dim one
    // marks the slot being filled.
    if (m.mMode == 0)
        gDrawCursorArrow(220, 139 + 28 * m.mSlotCursor, 10, 1);
    else
        gDrawCursorArrowColor(220, 139 + 28 * m.mSlotCursor, 10, kMagicMenuDim, 0);
    const int32_t v = m.mListVisible[1];
    gDrawWindowFrame(896 - w, 27, 35, w, 244, kMagicMenuLayer);
    gDrawWindowPanel(896 - w, 61, 35, w, kMagicMenuLayer);
    const char* title = gUiText(10109);
    gDrawText(800 - w / 2 - gGetTextWidth(title, 1.0f) / 2, 33, 20, g_UiColorRed, title, kMagicMenuLayer, 0);
    gDrawScrollBar(896, 65, 36, 16, 28 * v + 10, m.mSubTop, v, m.mListCount[1]);
    for (int32_t r = 0; r < v; ++r) {
        const int32_t index = m.mSubTop + r;
        const int32_t id = index < m.mListCount[1] ? record->learnedPassive[index] : 0;
        gDrawSkillEntry(id, 0, 906 - w, 69 + 28 * r, 20, id != 0 && gIsSkillIdFixed(record, id) ? 3 : 0);
    }
    gDrawNumber(884, 43, 20, kMagicMenuWhite, m.mSubTop + m.mSubCursor + 1, kMagicMenuLayer);
    // While flag 3409 is set, the help bar, the list's cursor and scroll arrows, and the status
    // panels further down are not drawn. Input is not affected by it.
    if (gCheckGameFlag(3409) == 0) {
        int32_t helpId = 0;
        if (m.mMode != 0) {
            gDrawScrollArrowsUD(896 - w, 65, w, 206, m.mSubTop, v, m.mListCount[1]);
            gDrawCursorArrow(906 - w, 69 + 28 * m.mSubCursor, 10, 1);
            const int32_t index = m.mSubTop + m.mSubCursor;
            helpId = index < m.mListCount[1] ? record->learnedPassive[index] : 0;
        } else {
            helpId = record->equippedPassive[m.mSlotCursor];
        }
        gDrawPassiveHelpBarById(helpId, 477);
    }
    gDrawCharaPortrait(66, 35, 20, 104, 104, record->classId, 0);
    gDrawBigNumber(114, 155, 20, kMagicMenuWhite, record->level, kMagicMenuLayer);
    gDrawPortraitExpGauge(156, *record, kMagicMenuWhite);
    gDrawTextHalfWidth(236, 37, 20, g_UiColorBase, record->name, 1.0f, 1.0f, kMagicMenuLayer);
    gDrawText(236, 77, 20, g_UiColorBase, record->title, kMagicMenuLayer, 0);
    gDrawCharaStatCompare(0, 0, g_SkillMenuPreview, *record);
    if (gCheckGameFlag(3409) == 0) {
        gDrawCharaStatusPanel(8, kind1 ? -4 : -32, *record, g_SkillMenuPreview, record->move);
        gDrawStatsBox(64, 302, record);
    }
}

// Exchange of the learned entry under the cursor and the current slot.
void SkillMenuExchange(stcCharaRecord* record, clsCharacter* unit) {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t index = m.mSubTop + m.mSubCursor;
    const int32_t slot = m.mSlotCursor;
    if (index >= m.mListCount[1] || slot >= kEquippedPassiveCapacity) {
        gPlaySe(4);
        return;
    }
    const int32_t learned = record->learnedPassive[index], equipped = record->equippedPassive[slot];
    if ((learned != 0 && gIsSkillIdFixed(record, learned)) || (equipped != 0 && gIsSkillIdFixed(record, equipped))) {
        gPlaySe(4);
        return;
    }
    m.mMode = 0;
    record->learnedPassive[index] = static_cast<uint16_t>(equipped);
    record->equippedPassive[slot] = static_cast<uint16_t>(learned);
    gRecountSkillLists(record, 0);
    gPlaySe(1);
    gRecalcAfterSkillChange(record, unit);
    // Outside battle the passive put in and the one taken out may both affect other characters, so
    // each is passed on. This runs after the exchange so that the recalculation sees the new
    // slots.
    if (unit == nullptr) {
        gRecalcForMovedSkill(record, learned);
        gRecalcForMovedSkill(record, equipped);
    }
}

}  // namespace

// One frame of the slot screen. mMode is 0 while choosing a slot, 1 in the learned list and 2
// while that list is being sorted. Returns 1 on leaving or without a record, 2 when mode 2 asks
// its caller for the next character, otherwise 0.
int32_t gUnitSkillMenu(int32_t mode, stcCharaRecord* record, clsCharacter* unit) {
    if (record == nullptr) return 1;
    stcFieldMenuState& m = g_FieldMenuState;
    const bool kind1 = gIsKind1Chara(record);
    const int32_t equipped = record->equippedPassiveSlots < kEquippedPassiveCapacity ? record->equippedPassiveSlots
                                                                                      : kEquippedPassiveCapacity;
    m.mListCount[0] = equipped;
    m.mListCount[1] = kind1 ? kLearnedPassiveCapacity - 1 : kLearnedPassiveCapacity;
    m.mListVisible[0] = equipped < kMagicMenuRows ? equipped : kMagicMenuRows;
    m.mListVisible[1] = kMagicMenuRows;
    // Characters not of kind 1 are held to slots 0 and 1, and the next check sends a slot past the
    // equipped count to 0. With one slot, a cursor left at 3 becomes 1 and then 0.
    if (!kind1 && m.mSlotCursor > 1) m.mSlotCursor = 1;
    if (m.mSlotCursor < 0 || (equipped > 0 && m.mSlotCursor >= equipped)) m.mSlotCursor = 0;
    if (m.mMode < 0 || m.mMode > 2) m.mMode = 0;
    g_SkillMenuPreview = *record;
    const bool popup = g_EffectPopupCount != 0;
    const bool nextAllowed = mode != 1 && mode != 4 && mode != 6;
    const int32_t w = SkillMenuListWidth();

    if (!popup && (MagicMenuNew(g_CancelButton) || MagicMenuBits(kMouseRightPress))) {
        gDisableInputThisFrame();
        MagicMenuClearMouse();
        gPlaySe(3);
        // Runs on every cancel, also when it only closes the list, and covers the whole roster
        // rather than just this character.
        gReturnSurplusEquippedPassives();
        if (m.mMode != 0) {
            m.mMode = 0;
        } else {
            m.mCharaCursor = g_FieldMenuChara;
            m.mCharaTop = 0;
            m.mSlotCursor = 0;
            m.mSubCursor = m.mSubTop = 0;
            return 1;
        }
    } else if (!popup && m.mMode == 0) {
        for (int32_t i = 0; i < equipped; ++i) {
            if (MagicMenuMoved() && MagicMenuIn(210, 139 + 28 * i, 528, 167 + 28 * i)) {
                if (m.mSlotCursor != i) gPlaySe(2);
                m.mSlotCursor = i;
            }
        }
        bool choose = MagicMenuNew(g_DecideButton);
        bool takeOff = MagicMenuNew(9) || SkillMenuFirstClicked(10057);
        for (int32_t i = 0; i < equipped; ++i) {
            if (!MagicMenuIn(210, 139 + 28 * i, 528, 167 + 28 * i)) continue;
            if (MagicMenuBits(kMouseLeftPress)) {
                m.mSlotCursor = i;
                choose = true;
            }
            if (MagicMenuBits(kMouseMiddlePress)) {
                m.mSlotCursor = i;
                takeOff = true;
            }
        }
        if (nextAllowed && SkillMenuNextClicked(10057)) {
            MagicMenuClearMouse();
            if (mode == 2) return 2;
            // Steps through the roster and wraps round: with 5 characters, index 4 becomes (4 + 1)
            // % 5 = 0. The call ends here undrawn, since record still belongs to the previous
            // character.
            if (g_GameWork.rosterCount > 0) g_FieldMenuChara = (g_FieldMenuChara + 1) % g_GameWork.rosterCount;
            gPlaySe(9);
            return 0;
        }
        if (equipped > 0 && (MagicMenuPressOrHold(3) || MagicMenuPressOrHold(1))) {
            // Going back one is written as equipped - 1 steps forward, which keeps the remainder
            // from turning negative: with 4 slots, slot 0 goes to (0 + 3) % 4 = 3.
            const int32_t step = MagicMenuPressOrHold(3) ? equipped - 1 : 1;
            m.mSlotCursor = (m.mSlotCursor + step) % equipped;
            gPlaySe(2);
            if (m.mSlotCursor == 0 || m.mSlotCursor == equipped - 1) gResetButtonStates();
        }
        if (takeOff) {
            gDisableInputThisFrame();
            MagicMenuClearMouse();
            // The id is kept because the slot may be empty by the time gRecalcForMovedSkill needs
            // to know which passive moved.
            const int32_t id = record->equippedPassive[m.mSlotCursor];
            if (id != 0 && !gIsSkillIdFixed(record, id) && gAddSkillId(0, 1, record, id) >= 0) {
                gPlaySe(1);
                gRemoveSkillId(0, 0, record, m.mSlotCursor);
            } else {
                gPlaySe(4);
            }
            gRecountSkillLists(record, 0);
            gRecalcAfterSkillChange(record, unit);
            if (unit == nullptr && id != 0) gRecalcForMovedSkill(record, id);
        }
        // Read after a possible removal, so the legend greys its line in the same frame the slot
        // becomes empty.
        const int32_t slotId = record->equippedPassive[m.mSlotCursor];
        gDrawUnitMenuLegend(0, mode, m.mColumn, slotId == 0 || gIsSkillIdFixed(record, slotId) ? 1 : 0);
        // Taking off wins when both are asked for in one frame. An empty slot may be chosen, as
        // there is nothing to replace; a fixed passive may not.
        if (choose && !takeOff) {
            gDisableInputThisFrame();
            MagicMenuClearMouse();
            if (slotId != 0 && gIsSkillIdFixed(record, slotId)) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                m.mMode = 1;
            }
        }
    } else if (!popup && m.mMode == 1) {
        for (int32_t r = 0; r < kMagicMenuRows; ++r) {
            if (MagicMenuMoved() && MagicMenuIn(896 - w, 73 + 28 * r, 896, 101 + 28 * r)) {
                if (m.mSubCursor != r) gPlaySe(2);
                m.mSubCursor = r;
            }
        }
        const int32_t n = m.mListCount[1];
        if (MagicMenuBits(kMouseWheelUp)) m.mSubTop = m.mSubTop - 7 < 0 ? 0 : m.mSubTop - 7;
        if (MagicMenuBits(kMouseWheelDown)) {
            m.mSubTop += 7;
            if (m.mSubTop + 14 >= n) m.mSubTop = n - 7 < 0 ? 0 : n - 7;
        }
        bool choose = MagicMenuNew(g_DecideButton);
        for (int32_t r = 0; r < kMagicMenuRows; ++r) {
            if (MagicMenuClick(896 - w, 73 + 28 * r, 896, 101 + 28 * r)) {
                m.mSubCursor = r;
                choose = true;
            }
        }
        const bool sort = MagicMenuNew(9) || MagicMenuBits(kMouseMiddlePress) || SkillMenuFirstClicked(10051);
        if (nextAllowed && SkillMenuNextClicked(10051)) {
            MagicMenuClearMouse();
            if (mode == 2) return 2;
            if (g_GameWork.rosterCount > 0) g_FieldMenuChara = (g_FieldMenuChara + 1) % g_GameWork.rosterCount;
            gPlaySe(9);
            return 0;
        }
        gDrawUnitMenuLegend(1, mode, m.mColumn, 0);
        stcListCursor out{};
        gUpdateListCursor(&out, m.mSubCursor, m.mSubTop, n, kMagicMenuRows, 0);
        m.mSubCursor = out.mRow;
        m.mSubTop = out.mTop;
        // Sorting wins over a choice made in the same frame, because the entry under the cursor is
        // about to change place.
        if (sort) {
            gDisableInputThisFrame();
            MagicMenuClearMouse();
            m.mMode = 2;
            gPlaySe(1);
        } else if (choose) {
            gDisableInputThisFrame();
            MagicMenuClearMouse();
            SkillMenuExchange(record, unit);
        }
    } else if (m.mMode == 2) {
        // One sorting step per frame; a nonzero result reopens the list. Cancel is tested earlier
        // in the chain and so can break off a sort, which returns to the slots.
        if (gSortSkillList(0, 1, record) != 0) m.mMode = 1;
        gDrawUnitMenuLegend(1, mode, m.mColumn, 0);
    }

    // The preview: the learned entry under the cursor in the current slot.
    if (m.mMode == 1) {
        // Worked out after the input, so the figures belong to the entry the cursor has just
        // reached. The condition on mMode keeps the copy untouched while only a slot is being
        // chosen.
        const int32_t index = m.mSubTop + m.mSubCursor;
        if (index < m.mListCount[1] && m.mSlotCursor < kEquippedPassiveCapacity) {
            g_SkillMenuPreview.equippedPassive[m.mSlotCursor] = record->learnedPassive[index];
            gRecountSkillLists(&g_SkillMenuPreview, 0);
            // The bonus is used for the copy only and not stored in the unit, unlike in
            // gRecalcAfterSkillChange, because nothing has been changed yet.
            const int32_t bonus = unit != nullptr ? gCalcSituationalBonus(unit) : 0;
            gRecalcCharacter(&g_SkillMenuPreview, bonus, unit != nullptr ? 1 : 0);
        }
    }
    (void)MagicMenuMouseY;
    SkillMenuDraw(record, kind1);
    return 0;
}
