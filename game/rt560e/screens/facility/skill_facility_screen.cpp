// The spell and skill facility's screens (task 13): the menu by room, the
// character choice, the entry and level lists, the learning and level
// questions, the sell-back list and its question, and the keeper's talk on
// leaving, and the character's spell or skill screen opened over a list as
// its detail window; stepped and drawn once a frame inside the facility
// frame.

#include <cstdio>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_list.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/skill_facility.h"
#include "game/rt560e/screens/field/field_screen_hooks.h"

namespace {

constexpr int32_t kSfDecide = 8;
constexpr int32_t kSfCancel = 7;
constexpr uint32_t kSfLeftPress = 0x1;
constexpr uint32_t kSfRightPress = 0x400;
constexpr uint32_t kSfWheelUp = 0x200000;
constexpr uint32_t kSfWheelDown = 0x400000;
constexpr int32_t kSfRowHeight = 28;
constexpr int32_t kSfRows = 7;
constexpr int32_t kSfLeaveScript = 10;
// Totals above this are shown as text 10416 instead of digits, which sets in exactly at the
// 9,999,999 cap that gSkillFacilitySell applies.
constexpr int64_t kSfPointShownMax = 9999998;

struct stcSfMenuEntry {
    uint32_t text;
    int32_t category;  // -1: leave
    uint32_t help;
};
// Indexed by the entry numbers gSkillFacilityEnter puts into the menu, so the order here and the
// numbers there must change together. The titles and help texts below are indexed by category
// instead, which has another order.
constexpr stcSfMenuEntry kSfMenu[8] = {
    {10409, kSkillLearnMagic, 40287},  {10410, kSkillRaiseLevel, 40283},   {80068, kSkillLowerLevel, 80073},
    {10411, kSkillLearnPassive, 40322}, {10412, kSkillSellBack, 40320},    {10413, kSkillGroupMagic, 40284},
    {10414, kSkillGroupPassive, 40317}, {10415, -1, 40233},
};
constexpr uint32_t kSfCharaTitles[7] = {50259, 50257, 50268, 80069, 50256, 50258, 50269};
constexpr uint32_t kSfCharaHelp[7] = {40321, 40286, 40282, 80074, 40285, 40318, 40319};
constexpr uint32_t kSfListTitles[7] = {50133, 50130, 50128, 80072, 50129, 50131, 50132};
// The menu entry a category's list returns to.
constexpr int32_t kSfEntryOfCategory[7] = {3, 0, 1, 2, 0, 0, 4};

stcSkillFacility& Sf() { return g_SkillFacility; }
const char* SfText(uint32_t id) { return gGetTextOrEmpty(id); }
bool SfPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// The mouse services are optional: a missing one reads as no button, no movement or no popup.
bool SfMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
bool SfMouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}
// The right and bottom edges are outside, so neighbouring rows cannot both match: with rows from y
// = 78, 105 is still the first row and 106 the second. Without a position service the point stays
// at (-1, -1), outside the boxes on screen.
bool SfPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = -1, y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
bool SfPopupShown() {
    const stcCursorServices& s = gCursorServices();
    return s.mOpenPopups != nullptr && s.mOpenPopups() != 0;
}
bool SfCancelled() { return SfPressed(kSfCancel) || SfMouse(kSfRightPress); }
uint32_t SfLanguage() { return gGetLanguageInfo()->mTextLanguage; }
void SfHelp(uint32_t text) { gFacilityHooks().mDrawBottomHelpBar(SfText(text), g_UiColorBase, 0); }
bool SfSpecialRoom() {
    const int32_t room = g_CurrentRoomId;
    return room == 86 || room == 87 || room == 96 || room == 97 || room == 101;
}
void SfPopup(uint32_t text1, uint32_t text2) {
    gFieldScreenHooks().mMessageWindow(-1, 164, -1, 2, 150, g_UiColorRed, SfText(text1), SfText(text2));
}

// One frame of the shared list cursor over `total` rows at (x, y). True
// when a row was clicked.
bool SfListStep(int32_t total, int32_t rows, int32_t x, int32_t y, int32_t width, bool wrap) {
    stcSkillFacility& f = Sf();
    if (total <= 0) {
        f.mCursor = f.mTop = 0;
        return false;
    }
    const int32_t visible = total < rows ? total : rows;
    // The list may have shrunk since the last frame. With 8 rows left, 7 visible and mTop at 3,
    // mTop becomes 1, and a cursor below the last visible line is pulled up to it.
    if (f.mTop + visible > total) f.mTop = static_cast<int16_t>(total - visible);
    if (f.mCursor >= visible) f.mCursor = static_cast<int16_t>(visible - 1);
    stcListCursor moved = {};
    gUpdateListCursor(&moved, f.mCursor, f.mTop, total, visible, wrap ? 1 : 0);
    if (moved.mRow != f.mCursor || moved.mTop != f.mTop) gPlaySe(2);
    f.mCursor = static_cast<int16_t>(moved.mRow);
    f.mTop = static_cast<int16_t>(moved.mTop);
    const int32_t maxTop = total - visible;
    // The wheel moves a whole page and stops at the ends. With 20 rows and 7 shown the largest top
    // is 13: from 5 a step down gives 12, the next one 13.
    if (SfMouse(kSfWheelUp)) f.mTop = static_cast<int16_t>(f.mTop >= rows ? f.mTop - rows : 0);
    if (SfMouse(kSfWheelDown)) f.mTop = static_cast<int16_t>(f.mTop + rows <= maxTop ? f.mTop + rows : maxTop);
    bool clicked = false;
    // The pointer takes the cursor only when it moves or clicks, so a mouse left resting on a row
    // does not undo movement by buttons.
    if (SfMouseMoved() || SfMouse(kSfLeftPress)) {
        for (int32_t i = 0; i < visible; ++i) {
            if (!SfPointerIn(x, y + kSfRowHeight * i, x + width, y + kSfRowHeight * (i + 1))) continue;
            if (i != f.mCursor) gPlaySe(2);
            f.mCursor = static_cast<int16_t>(i);
            clicked = SfMouse(kSfLeftPress);
        }
    }
    return clicked;
}

int32_t SfChosenRow() { return Sf().mTop + Sf().mCursor; }

int32_t SfCategoryCount(int32_t category) {
    return category >= 0 && category < kSkillFacilityCategories ? Sf().mCharaCount[category] : 0;
}

// mChosen is a place in the category's list and mCharas turns it into a roster index. Null means
// that the place no longer exists, for example after a rebuild shortened the list, so callers that
// use the record have to test for it.
stcCharaRecord* SfChara() {
    stcSkillFacility& f = Sf();
    if (f.mChosen < 0 || f.mChosen >= SfCategoryCount(f.mCategory)) return nullptr;
    const int32_t index = f.mCharas[f.mCategory][f.mChosen];
    return index >= 0 && index < kSkillFacilityCharacters ? &g_GameWork.roster[index] : nullptr;
}
int32_t SfEntryCount() {
    stcSkillFacility& f = Sf();
    return f.mChosen >= 0 && f.mChosen < kSkillFacilityCharacters ? f.mEntryCount[f.mCategory][f.mChosen] : 0;
}
// Reads without any range test: mCategory and mChosen must be valid and i below SfEntryCount().
int32_t SfEntryRow(int32_t i) { return Sf().mEntries[Sf().mCategory][Sf().mChosen][i]; }

bool SfIsLevelCategory(int32_t c) { return c == kSkillRaiseLevel || c == kSkillLowerLevel; }

int64_t SfEntryPrice(const stcCharaRecord* r, int32_t row) {
    const int32_t c = Sf().mCategory;
    if (c == kSkillRaiseLevel) return gSkillFacilityLevelCost(r, row, 1);
    if (c == kSkillLowerLevel) return gSkillFacilityLevelCost(r, row, -1);
    return gSkillFacilityPrice(c, row);
}

// An entry can be taken: the points cover it and the level allows the step.
bool SfAvailable(const stcCharaRecord* r, int32_t row) {
    const int64_t price = SfEntryPrice(r, row);
    if (r == nullptr || price < 0 || r->points < price) return false;
    const int32_t level = gSkillFacilityMagicLevel(r, gSkillRowListId(row));
    return Sf().mCategory == kSkillLowerLevel ? level > 0 : level < 9;
}

// Rebuilds the lists a category's change can affect. A learned spell can be raised, so the level
// lists follow the spell list; passives bought or sold move between the learn and sell-back lists,
// so the default case builds both.
void SfRebuild(int32_t category) {
    stcSkillFacility* f = &Sf();
    switch (category) {
    case kSkillLearnMagic:
        gBuildMagicLearnList(f);
        gBuildLevelLists(f);
        break;
    case kSkillRaiseLevel:
    case kSkillLowerLevel: gBuildLevelLists(f); break;
    case kSkillGroupMagic: gBuildGroupMagicList(f); break;
    case kSkillGroupPassive: gBuildGroupPassiveList(f); break;
    default:
        gBuildPassiveLearnList(f);
        gBuildSellBackList(f);
        break;
    }
}

// The entry list of the character chosen again after a rebuild: its new
// place in the category's list; -1 when it left the list.
int32_t SfFindChara(int32_t rosterIndex) {
    stcSkillFacility& f = Sf();
    for (int32_t i = 0; i < f.mCharaCount[f.mCategory]; ++i) {
        if (f.mCharas[f.mCategory][i] == rosterIndex) return i;
    }
    return -1;
}

// The frame and its label are drawn even without a character; only the figure is left out.
void SfDrawPoints(const stcCharaRecord* r) {
    gDrawWindowFrame(652, 72, 30, 260, 40, 7);
    gDrawText(668, 80, 20, g_UiColorBase, SfText(10030), 7, 0);
    if (r == nullptr) return;
    char text[32];
    if (r->points > kSfPointShownMax) {
        gDrawText(780, 80, 20, g_UiColorBase, SfText(10416), 7, 0);
    } else {
        std::snprintf(text, sizeof text, "%7d", static_cast<int32_t>(r->points));
        gDrawText(800, 80, 20, g_UiColorBase, text, 7, 0);
    }
}

void SfDrawRemaining(int32_t x, int32_t y) {
    stcSkillFacility& f = Sf();
    char text[128];
    gFormatMessageV(text, sizeof text, SfText(60347), static_cast<int32_t>(f.mLimit) - f.mLearned);
    gDrawWindowFrame(x, y, 30, SfLanguage() == 3 ? 236 : 212, 40, 7);
    gDrawText(x + 16, y + 8, 20, g_UiColorBase, text, 7, 0);
}

// ---------------------------------------------------------------- menu

bool SfEntryOpen(int32_t entry) {
    stcSkillFacility& f = Sf();
    const bool limited = entry == 5 || entry == 6 || (entry == 0 && g_CurrentRoomId == 101);
    return !(limited && f.mLearned >= f.mLimit && f.mLimit != 0 && SfSpecialRoom());
}

// An entry is refused because the limit is reached or because its list is empty. The limit is
// tested again here and its message comes first where both hold.
void SfRefuseEntry(int32_t entry) {
    gPlaySe(4);
    const bool atLimit = !SfEntryOpen(entry);
    switch (entry) {
    case 0: atLimit ? SfPopup(20289, 20309) : SfPopup(20379, 20224); break;
    case 1: SfPopup(20377, 20224); break;
    case 2: SfPopup(80870, 20224); break;
    case 3: SfPopup(20407, 20224); break;
    case 4: SfPopup(20405, 20224); break;
    default: atLimit ? SfPopup(20288, 20261) : SfPopup(entry == 5 ? 20378 : 20406, 20224); break;
    }
}

int32_t SfLeaveTalkKey() {
    switch (g_CurrentRoomId) {
    case 86: return 3306100;
    case 87: return 3307100;
    case 96: return 3316100;
    case 97: return 3317100;
    case 101: return 3351100;
    default: return gCheckGameFlag(3221) != 0 ? 2002261 : 2002274;
    }
}

// A popup holds back the input, but the menu is still drawn behind it.
void SfMenu() {
    stcSkillFacility& f = Sf();
    const uint32_t language = SfLanguage();
    const int32_t a = language == 0 || language == 2 ? 9 : 8;
    const int32_t n = f.mMenuCount;
    if (!SfPopupShown()) {
        // The window grows up and to the left from a fixed corner at (912, 437). Column count 9
        // gives left 676 and width 236, 8 gives 700 and 212. With six entries the first line is at
        // y = 263 and the last ends at 431, so this click area must match the drawing below.
        const bool clicked = SfListStep(n, n, 892 - 24 * a, 431 - 28 * n, 24 * a + 20, true);
        if (clicked || SfPressed(kSfDecide)) {
            gDisableInputThisFrame();
            // The lookup relies on n being above 0, which holds because the entry setup always
            // adds the leave line.
            const int32_t entry = f.mMenu[SfChosenRow() % n];
            const int32_t category = kSfMenu[entry].category;
            if (category < 0) {
                gPlaySe(1);
                // State 6 waits for the talk to end and then shows the menu again.
                f.mState = 6;
                script.mStartTalk(SfLeaveTalkKey(), 0, 0, nullptr);
                return;
            }
            // Empty lists and closed entries both end in SfRefuseEntry, so the character list is
            // not opened from here without at least one character.
            if (SfCategoryCount(category) > 0 && SfEntryOpen(entry)) {
                gPlaySe(1);
                f.mCategory = category;
                f.mCursor = f.mTop = 0;
                f.mState = 2;
                return;
            }
            // Refusing does not return, so the menu is still drawn in this frame.
            SfRefuseEntry(entry);
        } else if (SfCancelled()) {
            gDisableInputThisFrame();
            gStopAllSe();
            gSetDirectionInputMode(1);
            // The flag is set before the leave script starts, so the script can already see it.
            if (g_CurrentRoomId == 86 || g_CurrentRoomId == 87) gSetGameFlag(2307);
            gStartScript(kSfLeaveScript, nullptr);
            gPlaySe(3);
        }
    }
    DrawFacilityCaption(2, 35, 20);
    gDrawWindowFrame(892 - 24 * a, 437 - (28 * n + 12), 30, 24 * a + 20, 28 * n + 12, 7);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t entry = f.mMenu[i];
        const int32_t category = kSfMenu[entry].category;
        // The leave line has category -1 and is never dimmed.
        const bool dim = category >= 0 && (SfCategoryCount(category) == 0 || !SfEntryOpen(entry));
        gDrawText(902 - 24 * a + 24, 431 + 28 * (i - n), 20, dim ? g_UiColorShade : g_UiColorBase,
                  SfText(kSfMenu[entry].text), 7, 0);
    }
    gDrawCursorArrow(902 - 24 * a, 431 + 28 * (f.mCursor - n), 10, 1);
    if (SfSpecialRoom()) SfDrawRemaining(language == 3 ? 676 : 700, 437);
    SfHelp(kSfMenu[f.mMenu[SfChosenRow() % (n > 0 ? n : 1)]].help);
}

// ---------------------------------------------------------------- characters

// The menu's cursor on the entry a category came from.
void SfBackToMenu() {
    stcSkillFacility& f = Sf();
    const int32_t entry = f.mCategory >= 0 && f.mCategory < 7 ? kSfEntryOfCategory[f.mCategory] : 0;
    f.mCursor = f.mTop = 0;
    for (int32_t i = 0; i < f.mMenuCount; ++i) {
        if (f.mMenu[i] == entry) f.mCursor = static_cast<int16_t>(i);
    }
}

void SfDrawCharaRows() {
    stcSkillFacility& f = Sf();
    const int32_t total = SfCategoryCount(f.mCategory);
    gDrawWindowFrame(48, 72, 30, 402, kSfRowHeight * kSfRows + 12, 7);
    const int32_t visible = total < kSfRows ? total : kSfRows;
    for (int32_t i = 0; i < visible; ++i) {
        const int32_t place = f.mTop + i;
        const stcCharaRecord& r = g_GameWork.roster[f.mCharas[f.mCategory][place]];
        const bool empty = f.mEntryCount[f.mCategory][place] == 0;
        const int32_t y = 78 + kSfRowHeight * i;
        gDrawText(82, y, 20, empty ? g_UiColorShade : g_UiColorBase, r.name, 7, 0);
        char points[16];
        std::snprintf(points, sizeof points, "%d", static_cast<int32_t>(r.points));
        // Right-aligned on x = 428: a number 60 wide starts at 368.
        gDrawText(428 - gGetTextWidth(points, 1.0f), y, 20, g_UiColorBase, points, 7, 0);
    }
    if (total > 0) gDrawCursorArrow(56, 78 + kSfRowHeight * f.mCursor, 10, 1);
    if (total > kSfRows) gDrawScrollBar(450, 78, 20, 12, kSfRowHeight * kSfRows, f.mTop, kSfRows, total);
}

// The second step: a character is picked for the category chosen in the menu. An empty category
// still draws its frame, with special titles for some categories.
void SfCharaList() {
    stcSkillFacility& f = Sf();
    const int32_t total = SfCategoryCount(f.mCategory);
    if (!SfPopupShown()) {
        const bool clicked = SfListStep(total, kSfRows, 48, 78, 402, true);
        if ((clicked || SfPressed(kSfDecide)) && total > 0) {
            gDisableInputThisFrame();
            const int32_t place = SfChosenRow();
            if (f.mEntryCount[f.mCategory][place] == 0) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                // The place is stored before the cursor is cleared for the next list, since the
                // cursor is what it came from. Sell-back has a screen of its own, state 3; the
                // other categories share state 4.
                f.mChosen = static_cast<int16_t>(place);
                f.mDetailOpen = 0;
                f.mCursor = f.mTop = 0;
                f.mState = f.mCategory == kSkillSellBack ? 3 : 4;
                return;
            }
        } else if (SfCancelled()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // State 0, not 1: the next frame rebuilds the category's lists before it shows the
            // menu again.
            f.mState = 0;
            SfBackToMenu();
            return;
        }
    }
    DrawFacilityCaption(2, 35, 20);
    uint32_t title = kSfCharaTitles[f.mCategory];
    if (total == 0 && f.mCategory == kSkillLearnPassive) title = 50227;
    if (total == 0 && f.mCategory == kSkillLowerLevel) title = 80070;
    if (total == 0 && f.mCategory == kSkillSellBack) title = 50174;
    const char* text = SfText(title);
    const int32_t width = gGetTextWidth(text, 1.0f) + 48;
    gDrawWindowFrame((960 - width) / 2, 27, 30, width, 40, 7);
    gDrawText((960 - width) / 2 + 24, 35, 20, g_UiColorBase, text, 7, 0);
    SfDrawCharaRows();
    const int32_t place = SfChosenRow();
    // An empty list has no record to show, and indexing mCharas would pick up a leftover of an
    // earlier build.
    const stcCharaRecord* r = place < total ? &g_GameWork.roster[f.mCharas[f.mCategory][place]] : nullptr;
    SfDrawPoints(r);
    if (r != nullptr && gCheckGameFlag(3409) == 0) gFieldScreenHooks().mCharaStatusWindow(48, 281, r, 100);
    SfHelp(kSfCharaHelp[f.mCategory]);
}

// ---------------------------------------------------------------- entries

// The character's spell capacity set right when it leaves its list, then
// recalculated (the level lists leave out the recalculation).
void SfNormaliseCapacity(stcCharaRecord* r, bool recalc) {
    if (r == nullptr) return;
    if (r->mGetPassiveSkillValue(481) != 0) {
        for (int32_t i = 1; i < kClassMagicCapacity; ++i) {
            if (r->classMagic[i] != 0) gRemoveSkillId(1, 0, r, i);
        }
        r->classMagicSlotsBase = static_cast<int16_t>(r->classMagicSlots);
        r->classMagicSlots = 1;
    } else if (r->classMagicSlotsBase > 0) {
        r->classMagicSlots = static_cast<uint16_t>(r->classMagicSlotsBase);
    }
    if (recalc) gRecalcCharacter(r, 0, 0);
}

// The next (or previous) character of the category with entries; sound 4
// with fewer than two characters.
void SfStepChara(bool next) {
    stcSkillFacility& f = Sf();
    const int32_t total = SfCategoryCount(f.mCategory);
    if (total < 2) {
        gPlaySe(4);
        return;
    }
    // Tries the other places in turn, wrapping around, and never its own. Going back from place 1
    // of 5 begins with (1 + 4) % 5 = 0, then (1 + 3) % 5 = 4. The cursor returns to the top
    // because the new character has a different list.
    for (int32_t step = 1; step < total; ++step) {
        const int32_t place = (f.mChosen + (next ? step : total - step)) % total;
        if (f.mEntryCount[f.mCategory][place] == 0) continue;
        f.mChosen = static_cast<int16_t>(place);
        f.mCursor = f.mTop = 0;
        gPlaySe(9);
        return;
    }
}

// Buttons 13 (next) or 10 (previous), and on the lists also 2 and 0, move
// to the next character with entries.
bool SfChangeChara(bool directions = true) {
    const bool next = SfPressed(13) || (directions && SfPressed(2));
    const bool previous = SfPressed(10) || (directions && SfPressed(0));
    if (!next && !previous) return false;
    SfStepChara(next);
    return true;
}

// A range test that relies on the enum order: learn, raise, lower and group magic are 1 to 4. A
// category put between them would count as a spell one.
bool SfIsSpellCategory(int32_t c) { return c >= kSkillLearnMagic && c <= kSkillGroupMagic; }

// The table is searched by the spell's own id, so the list id is converted back first. Ids below
// 10000 are passives and have no magic row.
const stcMagicDatRow* SfMagicRow(int32_t listId) {
    return listId >= 10000 ? g_MagicDat.mFindRow(gSkillIdFromLearnId(static_cast<uint16_t>(listId))) : nullptr;
}

// Draws for both the list and the question over it, so it must not change any state. The cursor
// has to be in range for the current list, since the detail is taken from the row beneath it.
void SfDrawEntries(const stcCharaRecord* r) {
    stcSkillFacility& f = Sf();
    const int32_t total = SfEntryCount();
    const char* title = SfText(kSfListTitles[f.mCategory]);
    gDrawText(64, 40, 20, g_UiColorBase, title, 7, 0);
    gDrawWindowFrame(48, 72, 30, 486, kSfRowHeight * kSfRows + 12, 7);
    const stcFacilityWidgetHooks& w = gFacilityWidgetHooks();
    const int32_t visible = total < kSfRows ? total : kSfRows;
    for (int32_t i = 0; i < visible; ++i) {
        const int32_t row = SfEntryRow(f.mTop + i);
        const int32_t id = gSkillRowListId(row);
        const bool available = SfAvailable(r, row);
        int32_t level = 0;
        if (id >= 10000) {
            level = gSkillFacilityMagicLevel(r, id);
            // The level lists show the level after the step: a spell at 3 is drawn as 4 when
            // raising and 2 when lowering. An entry that cannot be taken keeps its present level.
            if (SfIsLevelCategory(f.mCategory) && available) level += f.mCategory == kSkillRaiseLevel ? 1 : -1;
        }
        const int32_t y = 78 + kSfRowHeight * i;
        w.mDrawSkillEntry(id, level, 74, y, 20, available ? 0 : 1);
        char price[24];
        std::snprintf(price, sizeof price, "%lld", static_cast<long long>(SfEntryPrice(r, row)));
        gDrawText(512 - gGetTextWidth(price, 1.0f), y, 20, available ? g_UiColorBase : g_UiColorShade, price, 7, 0);
    }
    if (total > 0) gDrawCursorArrow(56, 78 + kSfRowHeight * f.mCursor, 10, 1);
    if (total > kSfRows) gDrawScrollBar(534, 78, 20, 12, kSfRowHeight * kSfRows, f.mTop, kSfRows, total);
    SfDrawPoints(r);
    const bool passive = f.mCategory == kSkillLearnPassive || f.mCategory == kSkillGroupPassive;
    const bool spells = SfIsSpellCategory(f.mCategory);
    // The detail of the entry under the cursor, behind the box that opens
    // the character's own screen.
    const int32_t id = total > 0 ? gSkillRowListId(SfEntryRow(SfChosenRow())) : 0;
    if ((passive || f.mCategory == kSkillSellBack) && id != 0) w.mDrawPassiveDetail(id);
    if (spells && id != 0) {
        const stcMagicDatRow* magic = SfMagicRow(id);
        if (magic != nullptr) {
            w.mDrawMagicDetail(magic, 0, r);
            // Drawn only in the list itself; in state 5 a question box lies over the list, and the
            // level question brings its own change detail.
            if (f.mState == 4) w.mDrawMagicInfoWindow(647, 117, r, magic, gSkillFacilityMagicLevel(r, id));
        }
    }
    if (spells || (passive && gCheckGameFlag(3409) == 0)) {
        // This box at (652, 437), 260 by 40, is the click area that SfEntryList tests to open the
        // detail window, so the two must be moved together.
        gDrawWindowFrame(652, 437, 30, 260, 40, 7);
        gDrawText(668, 445, 20, g_UiColorBase, SfText(passive ? 10420 : 10421), 7, 0);
    }
    const int32_t room = g_CurrentRoomId;
    if (room == 86 || room == 87 || room == 96 || room == 97) SfDrawRemaining(652, 397);
}

// The character's spell screen (categories 1-4) or skill screen (0 and 5)
// run as the list's detail window: buttons 13 and 10, and the skill
// screen's answer 2, change the character; when it closes the level lists
// are rebuilt, and a character left without entries goes back to the menu.
void SfDetailWindow(stcCharaRecord* r) {
    stcSkillFacility& f = Sf();
    const stcFacilityWidgetHooks& w = gFacilityWidgetHooks();
    DrawFacilityCaption(2, 35, 20);
    if (!SfPopupShown() && SfChangeChara(false)) {
        gDisableInputThisFrame();
        return;
    }
    const int32_t answer = SfIsSpellCategory(f.mCategory) ? w.mSpellScreen(r) : w.mSkillScreen(r);
    if (answer == 2) {
        SfStepChara(true);
        return;
    }
    if (answer == 0) return;
    f.mDetailOpen = 0;
    if (SfIsLevelCategory(f.mCategory)) {
        gBuildLevelLists(&f);
        // After a rebuild the character may stand at another place or be gone, so it is looked up
        // again by roster index, taken from its position in the roster array.
        const int32_t place = SfFindChara(static_cast<int32_t>(r - g_GameWork.roster));
        if (place >= 0) f.mChosen = static_cast<int16_t>(place);
        if (place < 0 || SfEntryCount() == 0) {
            f.mCursor = f.mTop = 0;
            // No talk is started here, so state 6 passes straight on to the menu once no talk is
            // active.
            f.mState = 6;
            return;
        }
    }
    // The entry count may differ from when the window was opened, so the cursor and top are
    // brought back into range before the list is drawn again.
    gFacilityListClamp(f.mCursor, f.mTop, SfEntryCount(), kSfRows);
}

// Checks for reasons to leave before it takes input: a spent group limit goes to the menu, and a
// character without entries goes back to the character list.
void SfEntryList() {
    stcSkillFacility& f = Sf();
    stcCharaRecord* r = SfChara();
    const bool levels = SfIsLevelCategory(f.mCategory);
    // Reached in the frame after a group purchase: SfConfirmLearn raises mLearned from 0 to 1 and
    // returns to state 4, and here 1 >= 1 closes the list. State 0 then rebuilds it, and the menu
    // shows the entry dimmed.
    if ((f.mCategory == kSkillGroupMagic || f.mCategory == kSkillGroupPassive) && SfSpecialRoom() &&
        f.mLearned >= f.mLimit) {
        SfNormaliseCapacity(r, true);
        f.mState = 0;
        f.mLimitClosed = 1;
        f.mCursor = 0;
        return;
    }
    if (r == nullptr || SfEntryCount() == 0) {
        f.mState = 2;
        f.mCursor = f.mTop = 0;
        f.mDetailOpen = 0;
        return;
    }
    if (f.mDetailOpen != 0) {
        SfDetailWindow(r);
        return;
    }
    if (!SfPopupShown()) {
        if (SfChangeChara()) {
            gDisableInputThisFrame();
        } else if (SfPressed(6) || (SfMouse(kSfLeftPress) && SfPointerIn(652, 437, 912, 477))) {
            gDisableInputThisFrame();
            gPlaySe(9);
            f.mDetailOpen = 1;
            return;
        } else {
            const bool clicked = SfListStep(SfEntryCount(), kSfRows, 48, 78, 486, true);
            if (clicked || SfPressed(kSfDecide)) {
                gDisableInputThisFrame();
                if (SfAvailable(r, SfEntryRow(SfChosenRow()))) {
                    gPlaySe(1);
                    f.mState = 5;
                } else {
                    gPlaySe(4);
                }
                return;
            }
            if (SfCancelled()) {
                gDisableInputThisFrame();
                // Leaving a list with cancel settles the class spell slots; the recalculation is
                // skipped for the level categories.
                SfNormaliseCapacity(r, !levels);
                gPlaySe(3);
                f.mState = 2;
                f.mCursor = static_cast<int16_t>(f.mChosen < kSfRows ? f.mChosen : 0);
                f.mTop = 0;
                return;
            }
        }
    }
    DrawFacilityCaption(2, 35, 20);
    // Asks for the character again instead of using r, because SfChangeChara may have moved to
    // another one in this frame.
    SfDrawEntries(SfChara());
}

// The answer line of a question box at (x, y): decide or cancel, or a
// left press on its first part (as wide as text 10001: yes) or on the rest
// (no). 1 yes, -1 no, 0 none.
int32_t SfAnswer(int32_t x, int32_t y) {
    if (SfPressed(kSfDecide)) return 1;
    if (SfCancelled()) return -1;
    if (SfMouse(kSfLeftPress) && SfPointerIn(x, y, x + 400, y + kSfRowHeight)) {
        return SfPointerIn(x, y, x + gGetTextWidth(SfText(10001), 1.0f), y + kSfRowHeight) ? 1 : -1;
    }
    return 0;
}

// The record is recalculated before the lists are rebuilt, since the builders read it. The roster
// index is taken from r because the place in mChosen may mean another character afterwards.
void SfAfterChange(stcCharaRecord* r) {
    stcSkillFacility& f = Sf();
    const int32_t index = static_cast<int32_t>(r - g_GameWork.roster);
    gRecalcCharacter(r, 0, 0);
    SfRebuild(f.mCategory);
    gBuildLevelLists(&f);
    const int32_t place = SfFindChara(index);
    // The character has nothing left in this category, so there is no entry list to return to.
    // This replaces the state 4 set by the caller.
    if (place < 0) {
        f.mState = 2;
        f.mCursor = f.mTop = 0;
        return;
    }
    f.mChosen = static_cast<int16_t>(place);
    // In room 101 the limit ends the purchase in the menu at once. State 1 is enough, as the lists
    // have just been rebuilt; the group rooms are closed by SfEntryList instead.
    if (g_CurrentRoomId == 101 && f.mLearned >= f.mLimit) {
        f.mCursor = 0;
        f.mState = 1;
    }
}

// The question over the list in state 5. A failed purchase leaves it open with sound 4, so the
// player has to answer no to get back.
void SfConfirmLearn() {
    stcSkillFacility& f = Sf();
    stcCharaRecord* r = SfChara();
    const int32_t row = SfEntryRow(SfChosenRow());
    if (!SfPopupShown()) {
        const int32_t answer = SfAnswer(358, 238);
        if (answer != 0) gDisableInputThisFrame();
        if (answer < 0) {
            gPlaySe(3);
            f.mState = 4;
            return;
        }
        if (answer > 0) {
            if (!gSkillFacilityLearn(r, f.mCategory, row)) {
                gPlaySe(4);
                return;
            }
            gPlaySe(15);
            f.mState = 4;
            // Counted before SfAfterChange, which compares the tally with the limit. The test
            // against 255 keeps the 8-bit tally from wrapping to 0 and opening the entry again.
            const bool counted = f.mCategory == kSkillGroupMagic || f.mCategory == kSkillGroupPassive ||
                                 (g_CurrentRoomId == 101 && f.mCategory == kSkillLearnMagic);
            if (counted && f.mLearned < 255) ++f.mLearned;
            SfAfterChange(r);
            return;
        }
    }
    DrawFacilityCaption(2, 35, 20);
    SfDrawEntries(r);
    gDrawWindowFrame(338, 176, 30, 284, 96, 7);
    char name[96];
    gGetSkillRowName(gSkillRowListId(row), name, sizeof name);
    gDrawText(358, 182, 20, g_UiColorBase, name, 7, 0);
    gDrawText(SfLanguage() == 3 ? 358 : 406, 210, 20, g_UiColorBase, SfText(10418), 7, 0);
    gDrawText(358, 238, 20, g_UiColorBase, SfText(10005), 7, 0);
}

void SfConfirmLevel() {
    stcSkillFacility& f = Sf();
    stcCharaRecord* r = SfChara();
    const int32_t row = SfEntryRow(SfChosenRow());
    const bool raise = f.mCategory == kSkillRaiseLevel;
    const uint32_t language = SfLanguage();
    // The box is 352 wide for the lowering question in languages 0 and 2, otherwise 284, and is
    // centred on a screen 960 wide: x becomes 304 or 338.
    const int32_t b = !raise && (language == 0 || language == 2) ? 352 : 284;
    const int32_t x = (960 - b) / 2;
    if (!SfPopupShown()) {
        const int32_t answer = SfAnswer(x + 20, 238);
        if (answer != 0) gDisableInputThisFrame();
        if (answer < 0) {
            gPlaySe(3);
            f.mState = 4;
            return;
        }
        if (answer > 0) {
            const int64_t price = gSkillFacilityLevelCost(r, row, raise ? 1 : -1);
            const int32_t level = gSkillFacilityMagicLevel(r, gSkillRowListId(row));
            // The step is tested again here because gSkillFacilityChangeLevel checks no range:
            // lowering from 0 would store -1.
            if (r == nullptr || price < 0 || r->points < price || (raise ? level >= 9 : level <= 0)) {
                gPlaySe(4);
                return;
            }
            gPlaySe(52);
            f.mState = 4;
            r->points = static_cast<uint32_t>(r->points - price);
            // 255 is -1 in the 8-bit level arithmetic.
            gSkillFacilityChangeLevel(r, row, raise ? 1 : 255);
            // A spell that has reached its cap or level 0 drops out of the list here. If it was
            // the character's last entry, the character leaves the category and the character list
            // is shown; otherwise SfListStep corrects a cursor that is now too low.
            gBuildLevelLists(&f);
            const int32_t place = SfFindChara(static_cast<int32_t>(r - g_GameWork.roster));
            if (place < 0) {
                f.mState = 2;
                f.mCursor = f.mTop = 0;
            } else {
                f.mChosen = static_cast<int16_t>(place);
            }
            return;
        }
    }
    DrawFacilityCaption(2, 35, 20);
    SfDrawEntries(r);
    gDrawWindowFrame(x, 176, 30, b, 96, 7);
    const int32_t id = gSkillRowListId(row);
    const int32_t level = gSkillFacilityMagicLevel(r, id);
    // Shows the level the spell will have after a yes.
    gFacilityWidgetHooks().mDrawSkillEntry(id, raise ? level + 1 : level - 1, x + 20, 182, 20, 0);
    gDrawText(x + 68, 210, 20, g_UiColorBase, SfText(raise ? 10419 : 80071), 7, 0);
    gDrawText(x + 20, 238, 20, g_UiColorBase, SfText(10005), 7, 0);
    gFacilityWidgetHooks().mDrawLevelChangeDetail(r, id, level, raise ? 1 : 0);
}

// The sell-back list of the character's sellable passives and its question.
void SfSellBack() {
    stcSkillFacility& f = Sf();
    stcCharaRecord* r = SfChara();
    if (r == nullptr || SfEntryCount() == 0) {
        f.mState = 2;
        f.mCursor = f.mTop = 0;
        return;
    }
    if (!SfPopupShown()) {
        if (f.mSellRow >= 0) {
            const int32_t answer = SfAnswer(308, 238);
            if (answer != 0) gDisableInputThisFrame();
            if (answer > 0) {
                gSkillFacilitySell(r, f.mSellRow);
                gPlaySe(1);
                // Cleared before the early return below, so that the next character does not start
                // with an open question.
                f.mSellRow = -1;
                gRecalcCharacter(r, 0, 0);
                gBuildSellBackList(&f);
                // A sold passive can be offered for learning again, so that list is rebuilt
                // together with the sell-back list.
                gBuildPassiveLearnList(&f);
                const int32_t place = SfFindChara(static_cast<int32_t>(r - g_GameWork.roster));
                if (place < 0) {
                    f.mState = 2;
                    f.mCursor = f.mTop = 0;
                    return;
                }
                f.mChosen = static_cast<int16_t>(place);
            } else if (answer < 0) {
                gPlaySe(3);
                f.mSellRow = -1;
            }
        } else if (SfChangeChara()) {
            gDisableInputThisFrame();
        } else {
            const bool clicked = SfListStep(SfEntryCount(), kSfRows, 48, 78, 486, true);
            if (clicked || SfPressed(kSfDecide)) {
                gDisableInputThisFrame();
                const int32_t row = SfEntryRow(SfChosenRow());
                // The list holds the class's passives whether the character has them or not; only
                // a known one may open the question, because the sale pays out without checking.
                if (gCharaKnowsListId(r, gSkillRowListId(row))) {
                    gPlaySe(1);
                    f.mSellRow = static_cast<int16_t>(row);
                } else {
                    gPlaySe(4);
                }
            } else if (SfCancelled()) {
                gDisableInputThisFrame();
                gPlaySe(3);
                gRecalcCharacter(r, 0, 0);
                f.mState = 2;
                f.mCursor = f.mTop = 0;
                return;
            }
        }
    }
    DrawFacilityCaption(2, 35, 20);
    // The list keeps showing full row prices; the refund, half of that, appears only in the
    // question.
    SfDrawEntries(r);
    if (f.mSellRow >= 0) {
        const uint32_t language = SfLanguage();
        const int32_t w = language == 4 ? 328 : language == 5 ? 304 : 384;
        gDrawWindowFrame(288, 148, 30, w, 124, 7);
        char name[96];
        gGetSkillRowName(gSkillRowListId(f.mSellRow), name, sizeof name);
        gDrawText(308, 156, 20, g_UiColorBase, name, 7, 0);
        gDrawText(308, 182, 20, g_UiColorBase, SfText(10417), 7, 0);
        char refund[128];
        gFormatMessageV(refund, sizeof refund, SfText(60307), static_cast<int32_t>(gSkillFacilityRefund(f.mSellRow)));
        gDrawText(308, 210, 20, g_UiColorBase, refund, 7, 0);
        gDrawText(308, 238, 20, g_UiColorBase, SfText(10005), 7, 0);
    }
}

}  // namespace

// A call with first == 0 sets the screen up, and other values continue it. State 0 rebuilds and
// goes to the menu, 1 is the menu, 2 the character list, 3 sell-back, 4 the entry list, 5 the
// question over it and 6 the wait for a talk. Buying normally runs 1, 2, 4, 5 and back to 4. The
// background comes before the state's drawing and the tail after it.
void gSkillFacilityMain(stcSkillFacility* f, int32_t first) {
    if (first == 0) {
        gSetDirectionInputMode(2);
        gSkillFacilityEnter(f);
    }
    gFacilityBackground();
    switch (f->mState) {
    case 0:
        // State 0 is set only after a category has been chosen, so mCategory names the lists that
        // were just in use.
        SfRebuild(f->mCategory);
        f->mState = 1;
        SfMenu();
        break;
    case 1: SfMenu(); break;
    case 2: SfCharaList(); break;
    case 3: SfSellBack(); break;
    case 4: SfEntryList(); break;
    case 5:
        // State 5 serves two questions, told apart by the category: level steps change a spell
        // already held, the others add a new skill.
        if (SfIsLevelCategory(f->mCategory)) {
            SfConfirmLevel();
        } else {
            SfConfirmLearn();
        }
        break;
    case 6:
        if (!script.mIsTalkActive()) f->mState = 1;
        break;
    default: break;
    }
    gFacilityDrawTail();
}

void gSkillFacilityTask(int32_t firstCall) { gSkillFacilityMain(&g_SkillFacility, firstCall); }
