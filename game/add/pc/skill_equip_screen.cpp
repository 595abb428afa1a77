/*
 * Runs and draws a two-list screen for one character's passive skills: equipped slots on the left,
 * learned skills on the right. gSkillEquipStep clamps the shared cursors in g_FieldMenuState,
 * turns pointer and buttons into actions, changes the record and refreshes g_SkillEquipPreview.
 * gSkillEquipDraw then reads the same state and preview, so the step must run first, with the same
 * record. mMode selects what input acts on: 0 the equipped slots, 1 the learned list, 2 a sort in
 * progress. Raising a skill is only reported to the caller, not carried out here.
 */
#include "game/add/pc/skill_equip_screen.h"

#include <cstdio>

#include "core/byte_order.h"
#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/pc/skill_entry_panels.h"
#include "game/add/pc/unit_magic_menu.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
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

constexpr int32_t kEquipLayer = 7;
constexpr int32_t kEquipRows = 7;
constexpr int32_t kEquipWhite[4] = {128, 128, 128, 128};
constexpr int32_t kEquipHeader[4] = {128, 116, 96, 128};

stcCharaRecord g_SkillEquipPreview;

clsPcMouse* EquipMouse() { return g_PcMouse; }
bool EquipIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const clsPcMouse* m = EquipMouse();
    return m != nullptr && m->mIsInRect(x1, y1, x2, y2);
}
bool EquipBits(uint32_t mask) {
    const clsPcMouse* m = EquipMouse();
    return m != nullptr && m->mTestButtons(mask);
}
bool EquipMoved() {
    const clsPcMouse* m = EquipMouse();
    return m != nullptr && m->mHasMoved();
}
int32_t EquipMouseY() {
    const clsPcMouse* m = EquipMouse();
    return m != nullptr ? m->mGetY() : 0;
}
void EquipClearMouse() {
    if (clsPcMouse* m = EquipMouse()) m->mClearEvents();
}
bool EquipNew(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool EquipPressOrHold(int32_t b) { return gIsButtonPressed(b, 0) != 0; }
int32_t EquipSideX() {
    const uint32_t lang = gGetLanguageInfo()->mTextLanguage;
    return lang == 0 || lang == 2 ? 583 : 607;
}

// The side boxes: row y0 (decide then switch), row y1 (unequip or sort, then
// next character); each as wide as its text.
struct stcEquipBox {
    int32_t x, w;
};
// The second box begins where the first ends, so its place depends on the first text's width: at x
// 583, a first text 60 wide gives a box 80 wide and puts the second at 663. gSkillEquipDraw lays
// the boxes out with the same sums, and the click areas fit only while both agree.
stcEquipBox EquipBox(int32_t index, int32_t firstId, int32_t secondId) {
    const int32_t x = EquipSideX();
    const int32_t w0 = gGetTextWidth(gUiText(firstId), 1.0f) + 20;
    return index == 0 ? stcEquipBox{x, w0} : stcEquipBox{x + w0, gGetTextWidth(gUiText(secondId), 1.0f) + 20};
}
bool EquipBoxClicked(int32_t row, int32_t index, int32_t firstId, int32_t secondId) {
    const stcEquipBox b = EquipBox(index, firstId, secondId);
    const int32_t y = row == 0 ? 277 : 305;
    return EquipBits(kMouseLeftPress) && EquipIn(b.x, y, b.x + b.w, y + 24);
}

// Without a field unit, a removedId of 658 also recalculates the groups this record leads.
void EquipRecalc(stcCharaRecord* record, clsCharacter* unit, int32_t removedId) {
    gRecalcAfterSkillChange(record, unit);
    if (unit == nullptr && removedId == 658) gRecalcGroupsLedBy(record);
}

}  // namespace

bool gCanRaiseSkill(int32_t id) {
    if (id == 0) return false;
    const uint8_t* row = gFindSkillRow(id);
    return row != nullptr && static_cast<int32_t>(Zant::Core::ReadU32(row)) > 0;
}

int32_t gSkillEquipUsableSlots(const stcCharaRecord* record) { return gIsKind1Chara(record) ? 3 : 2; }

int32_t gSkillEquipStep(stcCharaRecord* record, clsCharacter* unit, int32_t* skill) {
    // Cleared first, so the returns for a null record and for the next-character box leave 0
    // rather than an old id.
    if (skill != nullptr) *skill = 0;
    if (record == nullptr) return 1;
    stcFieldMenuState& m = g_FieldMenuState;
    // Copied anew each frame, so a skill tried out in the preview last frame does not linger when
    // the cursor moves on.
    g_SkillEquipPreview = *record;
    const int32_t usable = gSkillEquipUsableSlots(record);
    const int32_t equipped = record->equippedPassiveSlots < kEquippedPassiveCapacity ? record->equippedPassiveSlots
                                                                                      : kEquippedPassiveCapacity;
    // For a kind 1 character the last learned entry is left out of the count, and so out of cursor
    // and drawing too.
    const int32_t learned = gIsKind1Chara(record) ? kLearnedPassiveCapacity - 1 : kLearnedPassiveCapacity;
    m.mListCount[0] = equipped;
    m.mListCount[1] = learned;
    m.mListVisible[0] = equipped < kEquipRows ? equipped : kEquipRows;
    m.mListVisible[1] = kEquipRows;
    // A cursor left on the third slot by a kind 1 character moves to the second; without this line
    // the range check below would send it to the first.
    if (!gIsKind1Chara(record) && m.mSlotCursor > 1) m.mSlotCursor = 1;
    if (m.mSlotCursor < 0 || m.mSlotCursor >= usable) m.mSlotCursor = 0;
    if (m.mMode < 0 || m.mMode > 2) m.mMode = 0;
    const int32_t rows = equipped < usable ? equipped : usable;

    bool decide = EquipNew(g_DecideButton), toggle = false, unequip = false, sort = false;
    // Rows are 28 high, so slot 2 spans y 195 to 223. Moving the pointer only selects, and a
    // resting pointer leaves the cursor to the buttons; a press selects and decides at once.
    for (int32_t i = 0; i < rows; ++i) {
        if (!EquipIn(196, 139 + 28 * i, 527, 167 + 28 * i)) continue;
        if (EquipMoved() && (m.mSlotCursor != i || m.mMode != 0)) gPlaySe(2);
        if (EquipMoved()) {
            m.mSlotCursor = i;
            m.mMode = 0;
        }
        if (EquipBits(kMouseLeftPress)) {
            m.mSlotCursor = i;
            m.mMode = 0;
            decide = true;
        }
    }
    for (int32_t j = 0; j < kEquipRows; ++j) {
        if (!EquipIn(597, 69 + 28 * j, 896, 97 + 28 * j)) continue;
        if (EquipMoved() && (m.mSubCursor != j || m.mMode != 1)) gPlaySe(2);
        if (EquipMoved()) {
            m.mSubCursor = j;
            // Only mode 0 is switched, so moving over the learned list does not break off a sort
            // in mode 2.
            if (m.mMode == 0) m.mMode = 1;
        }
        if (EquipBits(kMouseLeftPress)) {
            m.mSubCursor = j;
            if (m.mMode == 0) m.mMode = 1;
            decide = true;
        }
    }
    // This box unequips in mode 0 and sorts otherwise. Its text is chosen after the pointer loops
    // because they may just have changed the mode, and the text's width sets the click area.
    const int32_t second = m.mMode == 0 ? 10057 : 10051;
    if (EquipBoxClicked(0, 0, 10055, 10056)) decide = true;
    if (EquipBoxClicked(0, 1, 10055, 10056)) toggle = true;
    if (EquipBoxClicked(1, 0, second, 10058)) (m.mMode == 0 ? unequip : sort) = true;
    if (EquipBoxClicked(1, 1, second, 10058)) {
        EquipClearMouse();
        return 3;
    }

    if (m.mMode == 0) {
        // The test rows > 0 also guards the modulo below. Button 3 adds rows - 1 instead of
        // subtracting 1, so the sum never goes negative: with 3 rows, slot 0 goes to (0 + 2) % 3 =
        // 2.
        if (rows > 0 && (EquipPressOrHold(3) || EquipPressOrHold(1))) {
            gDisableInputThisFrame();
            const int32_t step = EquipPressOrHold(3) ? rows - 1 : 1;
            m.mSlotCursor = (m.mSlotCursor + step) % rows;
            gPlaySe(2);
            if (m.mSlotCursor == 0 || m.mSlotCursor == rows - 1) gResetButtonStates();
        } else if (EquipNew(2) || toggle) {
            m.mMode = 1;
            gPlaySe(2);
        }
        if (EquipNew(9) || EquipBits(kMouseMiddlePress)) unequip = true;
        if (unequip) {
            const int32_t id = record->equippedPassive[m.mSlotCursor];
            // The order of these tests matters because gAddSkillId changes the record: it is tried
            // last, and the slot is emptied only after the skill has been added back to the
            // record's lists. If that fails, the skill stays equipped and the refusal sound plays.
            if (id == 0 || gIsSkillIdFixed(record, id) || gAddSkillId(0, 1, record, id) < 0) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                gRemoveSkillId(0, 0, record, m.mSlotCursor);
            }
            gRecountSkillLists(record, 0);
            EquipRecalc(record, unit, id);
        }
    } else if (m.mMode == 1) {
        const int32_t n = learned;
        if (EquipBits(kMouseWheelUp)) m.mSubTop = m.mSubTop - 7 < 0 ? 0 : m.mSubTop - 7;
        if (EquipBits(kMouseWheelDown)) {
            m.mSubTop += 7;
            if (m.mSubTop + 14 >= n) m.mSubTop = n - 7 < 0 ? 0 : n - 7;
        }
        if (EquipNew(0) || toggle) {
            m.mMode = 0;
            gPlaySe(2);
        } else if (EquipNew(9) || EquipBits(kMouseMiddlePress) || sort) {
            m.mMode = 2;
            gPlaySe(1);
        } else {
            stcListCursor out{};
            gUpdateListCursor(&out, m.mSubCursor, m.mSubTop, n, kEquipRows, 0);
            m.mSubCursor = out.mRow;
            m.mSubTop = out.mTop;
        }
    } else if (gSortSkillList(0, 1, record) != 0) {
        m.mMode = 1;
    }

    const int32_t index = m.mSubTop + m.mSubCursor;
    // Read after the input handling, so the skill reported, raised or previewed is the one under
    // the cursor after this frame's move. In the learned list, top 5 and row 2 give entry 7.
    const int32_t cursorSkill = m.mMode == 0 ? record->equippedPassive[m.mSlotCursor]
                                             : (index < learned ? record->learnedPassive[index] : 0);
    if (skill != nullptr) *skill = cursorSkill;

    // A decision is dropped while an effect popup is open. An empty entry, or a skill that
    // gCanRaiseSkill turns down, gets the refusal sound; the fixed test applies to equipped slots
    // only. On the answer 2 the caller finds the id in *skill, stored just above.
    if (decide && g_EffectPopupCount == 0) {
        gDisableInputThisFrame();
        EquipClearMouse();
        const bool fixed = m.mMode == 0 && cursorSkill != 0 && gIsSkillIdFixed(record, cursorSkill);
        if (cursorSkill != 0 && !fixed && gCanRaiseSkill(cursorSkill)) {
            gPlaySe(1);
            return 2;
        }
        gPlaySe(4);
    }

    // Puts the learned skill under the cursor into the selected slot of the copy, not of the
    // record, and recalculates it so the stat panels can compare the two. An empty entry writes 0,
    // which previews the slot without a skill.
    if (m.mMode == 1 && m.mSlotCursor < kEquippedPassiveCapacity) {
        g_SkillEquipPreview.equippedPassive[m.mSlotCursor] = static_cast<uint16_t>(cursorSkill);
        gRecountSkillLists(&g_SkillEquipPreview, 0);
        const int32_t bonus = unit != nullptr ? gCalcSituationalBonus(unit) : 0;
        gRecalcCharacter(&g_SkillEquipPreview, bonus, unit != nullptr ? 1 : 0);
    }

    if (EquipNew(g_CancelButton) || EquipBits(kMouseRightPress)) {
        gDisableInputThisFrame();
        EquipClearMouse();
        gPlaySe(3);
        // Leaving also resets cursors and mode, so the next visit starts at the first slot; the
        // next-character return above leaves them as they are.
        gReturnSurplusEquippedPassives();
        m.mCharaCursor = g_FieldMenuChara;
        m.mCharaTop = m.mSlotCursor = m.mSubCursor = m.mSubTop = m.mMode = 0;
        return 1;
    }
    (void)EquipMouseY;
    return 0;
}

void gSkillEquipDraw(const stcCharaRecord* record) {
    if (record == nullptr) return;
    const stcFieldMenuState& m = g_FieldMenuState;
    const bool kind1 = gIsKind1Chara(record);
    const int32_t usable = gSkillEquipUsableSlots(record);
    gDrawUnitMenuBackdrop(kind1 ? 2 : 1);
    gDrawTextScaled(290, 119, 20, kEquipHeader, gUiText(10020), 0.75f, 0.75f, kEquipLayer, 0);
    const int32_t equipped = m.mListCount[0] < usable ? m.mListCount[0] : usable;
    for (int32_t i = 0; i < equipped; ++i) {
        const int32_t id = record->equippedPassive[i];
        // Colour type for gDrawSkillEntry: 4 for a fixed skill, 2 for one that can be raised, 1
        // for the rest, empty slots included. The learned list uses 0 instead of 2.
        const int32_t state = id != 0 && gIsSkillIdFixed(record, id) ? 4 : gCanRaiseSkill(id) ? 2 : 1;
        gDrawSkillEntry(id, 0, 230, 139 + 28 * i, 20, state);
    }
    gDrawWindowFrame(597, 27, 35, 299, 244, kEquipLayer);
    gDrawWindowPanel(597, 61, 35, 299, kEquipLayer);
    gDrawText(650, 33, 20, g_UiColorRed, gUiText(10109), kEquipLayer, 0);
    for (int32_t j = 0; j < kEquipRows; ++j) {
        const int32_t index = m.mSubTop + j;
        const int32_t id = index < m.mListCount[1] ? record->learnedPassive[index] : 0;
        const int32_t state = id != 0 && gIsSkillIdFixed(record, id) ? 4 : gCanRaiseSkill(id) ? 0 : 1;
        gDrawSkillEntry(id, 0, 607, 69 + 28 * j, 20, state);
    }
    // Counted from 1: top 5 and row 2 show 8.
    gDrawNumber(874, 43, 20, kEquipWhite, m.mSubTop + m.mSubCursor + 1, kEquipLayer);
    gDrawScrollBar(896, 65, 36, 16, 28 * m.mListVisible[1] + 10, m.mSubTop, m.mListVisible[1], m.mListCount[1]);
    int32_t cursorSkill = 0;
    if (m.mMode == 0) {
        gDrawCursorArrow(220, 139 + 28 * m.mSlotCursor, 10, 1);
        cursorSkill = record->equippedPassive[m.mSlotCursor < kEquippedPassiveCapacity ? m.mSlotCursor : 0];
    } else {
        gDrawCursorArrow(607, 69 + 28 * m.mSubCursor, 10, 1);
        gDrawScrollArrowsUD(597, 65, 299, 206, m.mSubTop, m.mListVisible[1], m.mListCount[1]);
        const int32_t index = m.mSubTop + m.mSubCursor;
        cursorSkill = index < m.mListCount[1] ? record->learnedPassive[index] : 0;
    }
    gDrawPassiveHelpBarById(cursorSkill, 477);
    gDrawCharaPortrait(66, 35, 20, 104, 104, record->classId, 0);
    gDrawBigNumber(114, 155, 20, kEquipWhite, record->level, kEquipLayer);
    gDrawPortraitExpGauge(156, *record, kEquipWhite);
    gDrawText(236, 77, 20, g_UiColorBase, record->title, kEquipLayer, 0);
    gDrawTextHalfWidth(236, 37, 20, g_UiColorBase, record->name, 1.0f, 1.0f, kEquipLayer);
    gDrawCharaStatCompare(0, 0, g_SkillEquipPreview, *record);
    gDrawCharaStatusPanel(8, kind1 ? -4 : -32, *record, g_SkillEquipPreview, record->move);
    gDrawStatsBox(64, 302, record);
    const bool type0 = gGetLanguageInfo()->mTextLanguage == 0;
    const int32_t bx = type0 ? 676 : 724, bw = type0 ? 236 : 188;
    char value[32];
    gDrawWindowFrame(bx, 403, 35, bw, 54, kEquipLayer);
    gDrawText(bx + 10, 409, 20, g_UiColorBase, gUiText(10110), kEquipLayer, 0);
    std::snprintf(value, sizeof value, "%lld", static_cast<long long>(record->points));
    // Right-aligned: the number ends at x 882 whatever its width.
    gDrawText(882 - gGetTextWidth(value, 1.0f), 437 - 28, 20, kEquipWhite, value, kEquipLayer, 0);
    if (const uint8_t* row = cursorSkill != 0 ? gFindSkillRow(cursorSkill) : nullptr) {
        // Half the row's first value, rounded up: 5 gives 3, 4 gives 2. Widening to 64 bits before
        // adding 1 avoids an overflow at the largest 32-bit value.
        const int64_t cost = (static_cast<int64_t>(static_cast<int32_t>(Zant::Core::ReadU32(row))) + 1) / 2;
        gDrawWindowFrame(bx, 349, 35, bw, 54, kEquipLayer);
        gDrawText(bx + 10, 355, 20, g_UiColorBase, gUiText(10111), kEquipLayer, 0);
        std::snprintf(value, sizeof value, "%lld", static_cast<long long>(cost));
        gDrawText(882 - gGetTextWidth(value, 1.0f), 383 - 28, 20, kEquipWhite, value, kEquipLayer, 0);
    }
    const int32_t sx = EquipSideX();
    const int32_t second = m.mMode == 0 ? 10057 : 10051;
    const int32_t ids[2][2] = {{10055, 10056}, {second, 10058}};
    for (int32_t row = 0; row < 2; ++row) {
        int32_t x = sx;
        for (int32_t k = 0; k < 2; ++k) {
            const char* text = gUiText(ids[row][k]);
            const int32_t w = gGetTextWidth(text, 1.0f) + 20;
            gDrawWindowFrame(x, 277 + 28 * row - 6, 45, w, 36, kEquipLayer);
            gDrawText(x + 10, 277 + 28 * row, 15, g_UiColorBase, text, kEquipLayer, 0);
            x += w;
        }
    }
}
