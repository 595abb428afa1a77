// The assembly menu (task 8 and the bases' sub-screen) and the vote's task
// entry (task 9).

#include "game/rt560e/screens/assembly/assembly.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/gimmick_actors.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/senator_entry.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/assembly/assembly_hall.h"
#include "game/rt560e/screens/assembly/assembly_hooks.h"
#include "game/rt560e/screens/assembly/chara_deletion.h"
#include "game/rt560e/screens/assembly/chara_promotion.h"
#include "game/rt560e/screens/assembly/chara_dismissal.h"
#include "game/rt560e/screens/assembly/class_choice.h"
#include "game/rt560e/screens/assembly/creation_screens.h"
#include "game/rt560e/screens/assembly/item_bills.h"
#include "game/rt560e/screens/assembly/assembly_vote.h"
#include "game/rt560e/screens/assembly/bill_rules.h"
#include "game/rt560e/screens/assembly/senator_rules.h"
#include "game/rt560e/screens/entry/base_field_entry.h"
#include "game/rt560e/screens/facility/facility_list.h"
#include "game/rt560e/screens/entry/field_entry.h"
#include "game/rt560e/screens/entry/menu_entry.h"

// Runs the assembly menu as a state machine kept in one shared g_AsmMenu, which gAssemblyTask
// advances by one frame per call. State 1 picks a roster character as proposer and state 2 lists
// the WISH.dat bills offered to that proposer. Choosing a bill takes its cost and routes to a
// screen of its own or to state 100, where the vote runs. Sub-screens come back to state 2 and
// report through the result field, which the accessors at the end expose. The proposer has to be
// set before the bill list is built, and the bill before a vote is requested.
stcAssemblyAttendees g_AssemblyAttendees = {};
// The character being created. AsmRouteCreation clears it whenever a creation or rebirth bill is
// entered, so nothing of an earlier attempt carries over.
stcCharaRecord g_AssemblyNewChara;
int32_t g_AssemblySessionEntryMode = 0;

namespace {

// The menu's bill list holds at most 64 rows (the refusal texts' room).
constexpr int32_t kAsmBillCapacity = 64;
constexpr int32_t kAsmRowHeight = 28;
constexpr int32_t kAsmProposerRows = 7;
constexpr int32_t kAsmBillRows = 6;
constexpr int32_t kAsmSenatorRows = 8;
constexpr int32_t kAsmDecide = 8;
constexpr int32_t kAsmCancel = 7;
constexpr uint32_t kAsmLeftPress = 0x1;
constexpr uint32_t kAsmLeftHeld = 0x2;
constexpr uint32_t kAsmRightPress = 0x400;
constexpr uint32_t kAsmMiddlePress = 0x100000;
constexpr uint32_t kAsmWheelUp = 0x200000;
constexpr uint32_t kAsmWheelDown = 0x400000;
constexpr int32_t kAsmDimmed[4] = {64, 64, 64, 128};
constexpr int32_t kAsmNormal[4] = {128, 128, 128, 128};

// The proposer pointer refers into g_GameWork.roster and is no copy, so after a change in the
// roster's order it names whichever record then lies in that slot. AsmTakeProposer sets the index
// and the pointer together and should stay the way to change them.
struct stcAssemblyMenu {
    int32_t state = 0;
    int32_t previous = 0;
    // Lasts one frame: gAssemblyTask overwrites it with the posted value before stepping. -1 is a
    // cancel of the proposer list, -2 a return from a sub-screen, -3 the end of the item rename in
    // state 45, 1 a finished creation and 2 a finished rebirth or promotion.
    int32_t result = 0;
    // Nonzero makes the first call of gAssemblyTask skip AsmReset, so the menu resumes with its
    // state, lists and proposer as they were.
    int32_t keepState = 0;
    // The cursor counts from the first visible row, so the selected index is top + cursor. The
    // saved pair holds the values from the start of the frame and serves to detect a move.
    int32_t cursor = 0, top = 0, savedCursor = 0, savedTop = 0;
    int32_t proposerIndex = -1;
    stcCharaRecord* proposer = nullptr;
    // The proposer's byte4448, not its roster index. The two are separate numbers and the
    // accessors hand out both.
    int32_t proposerPosition = -1;
    int16_t billCount = 0;
    // Row numbers in g_WishDat.mRows by list position. Only the first 64 places are filled,
    // because refusals runs parallel to this array and has 64 entries.
    int16_t billRows[128] = {};
    int16_t billCursor = 0, billTop = 0;
    char refusals[kAsmBillCapacity][kBillRefusalSize] = {};
    const stcWishDat* bill = nullptr;
    int32_t cost = 0;
    // The amount fixed when the bill was chosen, which gAssemblyRefundCost gives back. It is kept
    // apart from cost because the promotion and gAssemblySetCurrentCost can replace cost in the
    // meantime.
    int32_t keptCost = 0;
    int32_t hallMap = kAssemblyHallMap;
    uint8_t mode = 1;
    uint8_t itemToggle = 0;
    int16_t senatorCount = 0;
    int16_t senators[kSenatorCapacity] = {};
    int16_t sortKey = 0;
    int32_t senatorCursor = 0, senatorTop = 0;
    int32_t voteCounters[2] = {};
    int32_t battleOutcome = 0;
    // A result left by code outside the task. It waits here until the next gAssemblyTask call
    // moves it into result.
    int32_t posted = 0;
    int32_t proposerLevel = 0;
    bool proposerGeneric = false;
};
stcAssemblyMenu g_AsmMenu;

// Only the answer 2 counts as a press here, while AsmHeld takes any positive answer. A press
// therefore also satisfies AsmHeld.
bool AsmPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool AsmHeld(int32_t button) { return gIsButtonPressed(button, 0) > 0; }
bool AsmMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
// The right and lower edges are excluded, so a pointer on the border between two rows matches only
// the lower one. Without a mouse service the point stays at -1, -1 and lies in no on-screen
// rectangle.
bool AsmPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = -1, y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
// The pointer moved this frame or the left button went down: only then does
// it pick the row under it.
bool AsmPointerActive() {
    const stcCursorServices& s = gCursorServices();
    return (s.mMouseMoved != nullptr && s.mMouseMoved()) || AsmMouse(kAsmLeftPress);
}
bool AsmPopupShown() {
    const stcCursorServices& s = gCursorServices();
    return s.mOpenPopups != nullptr && s.mOpenPopups() != 0;
}
uint32_t AsmLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }
bool AsmCancelled() { return AsmPressed(kAsmCancel) || AsmMouse(kAsmRightPress); }
bool AsmWesternLayout() { return AsmLanguage() == 0 || AsmLanguage() == 2; }
// The bill list's switch window (text 111002) at the bottom right.
int32_t AsmSwitchWindowX() { return AsmWesternLayout() ? 628 : (AsmLanguage() == 3 ? 700 : 724); }
// The saved count is held to 0 through kRosterCapacity, so loops and index checks built on it stay
// within the roster even when the stored count is out of range.
int32_t AsmRosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    return n < 0 ? 0 : (n > kRosterCapacity ? kRosterCapacity : n);
}

void AsmSetState(int32_t s) {
    g_AsmMenu.previous = g_AsmMenu.state;
    g_AsmMenu.state = s;
}

void AsmRefusalPopup(const char* text) {
    const stcAssemblyHooks& h = gAssemblyHooks();
    if (h.mMessageWindow != nullptr) h.mMessageWindow(164, 1, 90, g_UiColorRed, text, nullptr, 0);
}

// Keeps the indices of the entries whose mPresence is nonzero, in table order. The entries
// themselves are not copied, so sorting only rearranges these indices.
void AsmBuildSenatorList() {
    g_AsmMenu.senatorCount = 0;
    const int32_t count = gSenatorCount();
    for (int32_t i = 0; i < count; ++i) {
        if (gSenatorEntries()[i].mPresence != 0) g_AsmMenu.senators[g_AsmMenu.senatorCount++] = static_cast<int16_t>(i);
    }
}

// The rows of WISH.dat offered to the proposer, in table order; at most 64.
void AsmBuildBillList() {
    stcAssemblyMenu& m = g_AsmMenu;
    m.billCount = 0;
    const int32_t rows = g_WishDat.mRows != nullptr ? g_WishDat.mCount : 0;
    bool dropped = false;
    for (int32_t i = 0; i < rows; ++i) {
        if (gWishIsOffered(&g_WishDat.mRows[i], m.proposer) == 0) continue;
        // The scan goes on after the list is full only to learn that something was left out, so
        // that the message is printed once and not for each row.
        if (m.billCount >= kAsmBillCapacity) {
            dropped = true;
            continue;
        }
        m.billRows[m.billCount++] = static_cast<int16_t>(i);
    }
    if (dropped) std::fprintf(stderr, "assembly: more than %d bills offered; the rest are not listed\n", kAsmBillCapacity);
    // The list may have shrunk since the cursor was placed, for example after a change of
    // proposer. A selection past the new end goes back to the first row; an empty list gives 0 >=
    // 0 and resets too.
    if (m.billCursor + m.billTop >= m.billCount) m.billCursor = m.billTop = 0;
}

// An index outside the roster leaves a null proposer but is still stored as given. The relation
// flags are applied before the list is rebuilt, so the offers are worked out on the record as it
// stands after that call.
void AsmTakeProposer(int32_t index) {
    stcAssemblyMenu& m = g_AsmMenu;
    m.proposerIndex = index;
    m.proposer = index >= 0 && index < AsmRosterCount() ? &g_GameWork.roster[index] : nullptr;
    if (m.proposer != nullptr) m.proposer->relation.mApplyFlags();
    AsmBuildBillList();
}

// Puts the menu back to the proposer list. It leaves keepState, posted and the kept cost alone, so
// a result posted before the first task call still arrives.
void AsmReset() {
    stcAssemblyMenu& m = g_AsmMenu;
    gUpdateClassTierUnlocks(0);
    g_DeployLimit = 10;
    AsmSetState(1);
    m.cursor = m.top = m.savedCursor = m.savedTop = 0;
    m.result = 0;
    m.voteCounters[0] = m.voteCounters[1] = 0;
    m.billCursor = m.billTop = 0;
    m.senatorCount = 0;
    // No proposer and no bill until they are chosen: a hall set up without
    // a proposer fails, and a bill of an earlier opening is not this one's.
    m.proposerIndex = -1;
    m.proposer = nullptr;
    m.bill = nullptr;
    AsmBuildSenatorList();
    m.hallMap = kAssemblyHallMap;
    // Flag 3431 is tested first and wins over 3415: both set gives mode 2, only 3415 gives mode 0,
    // neither gives mode 1. Modes 0 and 2 move the base's cursor with the list, and mode 2 adds
    // the item toggle.
    m.mode = gCheckGameFlag(3431) != 0 ? 2 : (gCheckGameFlag(3415) != 0 ? 0 : 1);
    m.itemToggle = 0;
    gAssemblyResetMarker();
}

// One frame of a list's cursor over `total` rows (at most `rows` shown)
// with the pointer over rows x0..x1 from y0, 28 high (it picks a row only
// when it moved or a button went down), the wheel by a page (down: the last
// page once the old top and two pages reach the end) and the 20-wide scroll
// bar at barX, pressed or dragged: true on a decide or a click on a row.
bool AsmListStep(int32_t& cursor, int32_t& top, int32_t total, int32_t rows, int32_t x0, int32_t x1, int32_t y0,
                 int32_t barX) {
    // An empty list returns before the cursor update and the pointer tests, so a decide can't be
    // reported for a row that doesn't exist.
    if (total <= 0) return false;
    stcListCursor c = {};
    gUpdateListCursor(&c, cursor, top, total, rows, 0);
    if (c.mRow != cursor || c.mTop != top) gPlaySe(2);
    cursor = c.mRow;
    top = c.mTop;
    const int32_t visible = total < rows ? total : rows;
    if (AsmMouse(kAsmWheelUp)) top = top - rows < 0 ? 0 : top - rows;
    if (AsmMouse(kAsmWheelDown)) {
        const int32_t last = total - visible < 0 ? 0 : total - visible;
        // With 20 entries and 7 rows the last top is 13. From top 0 the test is 14 >= 20, so the
        // page moves to 7; from there 21 >= 20 holds and the top becomes 13, which keeps the last
        // page full.
        top = top + 2 * rows >= total ? last : top + rows;
    }
    const int32_t barHeight = kAsmRowHeight * visible;
    if (total > visible && (AsmMouse(kAsmLeftPress) || AsmMouse(kAsmLeftHeld)) &&
        AsmPointerIn(barX, y0, barX + 20, y0 + barHeight)) {
        int32_t px = 0, py = 0;
        const stcCursorServices& s = gCursorServices();
        if (s.mMousePosition != nullptr) s.mMousePosition(&px, &py);
        const int32_t last = total - visible;
        // Maps the pointer's height on the bar to an entry. With 20 entries and 7 rows the bar is
        // 196 high: 98 below its start gives 98 * 20 / 196 = 10, while 190 gives 19 and is held to
        // the last top, 13.
        const int32_t t = barHeight > 0 ? (py - y0) * total / barHeight : 0;
        top = t < 0 ? 0 : (t > last ? last : t);
        // A press on the bar ends the step here, so it can't also pick a row or count as a decide
        // in the same frame.
        return false;
    }
    // A pointer resting on a row is ignored until it moves or clicks. Otherwise it would pull the
    // cursor back in each frame and the buttons could not move it away.
    if (AsmPointerActive()) {
        for (int32_t i = 0; i < visible; ++i) {
            if (!AsmPointerIn(x0, y0 + kAsmRowHeight * i, x1, y0 + kAsmRowHeight * (i + 1))) continue;
            if (cursor != i) {
                cursor = i;
                gPlaySe(2);
            }
            if (AsmMouse(kAsmLeftPress)) return true;
        }
    }
    return AsmPressed(kAsmDecide);
}

// The window under the proposer list: the item-entry toggle's (mode 2) or
// the seat line's (game flag 3415); width 0 when there is none.
struct stcAsmBelowWindow {
    int32_t y, width;
    uint32_t text;
};
// The position follows the number of rows shown: three characters give 72 + 84 + 12 = 168, seven
// or more give 72 + 196 + 12 = 280. Drawing, the toggle click and the held-back test all call this
// function, so the picture and the click area agree.
stcAsmBelowWindow AsmProposerBelowWindow() {
    const stcAssemblyMenu& m = g_AsmMenu;
    const int32_t roster = AsmRosterCount();
    const int32_t rows = roster < kAsmProposerRows ? roster : kAsmProposerRows;
    const int32_t y = 72 + rows * kAsmRowHeight + 12;
    if (m.mode == 2) {
        const uint32_t l = AsmLanguage();
        return {y, l == 0 ? 380 : (l == 2 ? 548 : 356), m.itemToggle != 0 ? 10188u : 10187u};
    }
    if (gCheckGameFlag(3415) != 0) return {y, 302, 10344};
    return {y, 0, 0};
}

// Modes 0 and 2: the base's cursor object walks (10 frames) to the seat of
// the unit that shows roster character `index`, and the camera follows it.
// A unit off the current floor's seats leaves it where it is.
void AsmCursorToCharacter(int32_t index) {
    if (index < 0 || index >= AsmRosterCount()) return;
    // The unit is found by comparing byte4448 values, not record pointers. Because the match rests
    // on that number alone, classes 6500 to 6502 and object characters are passed over first.
    const uint8_t position = g_GameWork.roster[index].byte4448;
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr) continue;
        const int32_t c = u.mRecord->classId;
        if ((c >= 6500 && c <= 6502) || gIsObjectChara(u.mRecord) || u.mRecord->byte4448 != position) continue;
        const int32_t seat = u.mRecord->mGetSeatIndex();
        const int32_t first = g_GameWork.floorFirstSeat;
        // Besides the floor's own range, the seat must lie below 256 before it indexes the seat
        // table. A negative seat fails as long as the floor's first seat is not negative.
        if (seat < first || seat >= first + g_GameWork.floorSeatCount || seat >= 256) return;
        const stcPlacedSeat& placed = g_GameWork.seats[seat];
        // Seat coordinates become world coordinates at 12 units a cell, with one more cell added
        // on z. A seat at 3, 2 gives x 36 and z 36.
        const float x = static_cast<float>(placed.x * 12);
        const float z = static_cast<float>(placed.z * 12 + 12);
        g_CameraFollowTarget = 0;
        g_Cursor.mMoveTo(x, gGetStandHeight(x, z), z, 10.0f);
        return;
    }
}

// The cursor object stays while button 6 is held or the left button is held
// on the window under the list.
bool AsmCursorHeldBack() {
    if (gIsButtonHeldRaw(6, 0)) return true;
    const stcAsmBelowWindow w = AsmProposerBelowWindow();
    return w.width > 0 && AsmMouse(kAsmLeftHeld) && AsmPointerIn(48, w.y, 48 + w.width, w.y + 40);
}
bool AsmFollowsCursor() { return g_AsmMenu.mode == 0 || g_AsmMenu.mode == 2; }

// ---- Proposer list (state 1).
void AsmProposerList() {
    stcAssemblyMenu& m = g_AsmMenu;
    // Taken before any input is read, so that the comparison further down sees whether this frame
    // moved the selection, and the field cursor walks only on a change.
    m.savedCursor = m.cursor;
    m.savedTop = m.top;
    const int32_t roster = AsmRosterCount();
    // While a popup is open the list takes no input, although AsmStep still draws it.
    if (AsmPopupShown()) return;
    const bool decided = AsmListStep(m.cursor, m.top, roster, kAsmProposerRows, 48, 350, 78, 350);
    if (m.mode == 2) {
        const stcAsmBelowWindow w = AsmProposerBelowWindow();
        const bool click = AsmMouse(kAsmLeftPress) && AsmPointerIn(48, w.y, 48 + w.width, w.y + 40);
        if (AsmPressed(9) || click || AsmMouse(kAsmMiddlePress)) {
            m.itemToggle ^= 1;
            gPlaySe(9);
        }
    }
    // The sums are compared, not cursor and top separately, because scrolling can change both and
    // still leave the same character selected.
    if (AsmFollowsCursor() && m.cursor + m.top != m.savedCursor + m.savedTop && !AsmCursorHeldBack()) {
        AsmCursorToCharacter(m.top + m.cursor);
    }
    if (AsmCancelled()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // The state stays 1 on a cancel. Leaving the menu is up to whoever reads the result, and
        // the value lasts only until the next task call.
        m.result = -1;
        return;
    }
    if (!decided) return;
    gDisableInputThisFrame();
    const int32_t index = m.top + m.cursor;
    if (index < 0 || index >= roster) return;
    if (AsmFollowsCursor()) AsmCursorToCharacter(index);
    stcCharaRecord& chosen = g_GameWork.roster[index];
    // The whole assembly is barred by flag 3312, a single character by life state 2. Both play the
    // refusal sound, but only the flag brings up the message window. gAssemblyChooseProposer
    // repeats the test because it can also be called without this list.
    if (gCheckGameFlag(3312) != 0 || gGetCharacterLifeState(&chosen) == 2) {
        gPlaySe(4);
        const stcAssemblyHooks& h = gAssemblyHooks();
        if (gCheckGameFlag(3312) != 0 && h.mMessageWindow != nullptr) {
            h.mMessageWindow(164, 2, 150, g_UiColorRed, gGetTextOrEmpty(20164), gGetTextOrEmpty(20250), 0);
        }
        return;
    }
    gPlaySe(1);
    gAssemblyChooseProposer(index);
}

// The title window centred over the screen's 940 pixels.
void AsmDrawTitle(uint32_t id) {
    const char* title = gGetTextOrEmpty(id);
    // The 20 extra pixels are the margin, 10 on each side. A title 200 wide gets a 220 wide window
    // at x 360, with its text at 370.
    const int32_t tw = gGetTextWidth(title, 1.0f) + 20;
    gDrawWindowFrame((940 - tw) / 2, 27, 30, tw, 40, 7);
    gDrawText((940 - tw) / 2 + 10, 33, 29, kAsmNormal, title, 7, 0);
}

// A point total in "%7d", right-aligned at 902 (text 10416 above 9,999,998).
void AsmDrawPoints(int32_t y, uint32_t points) {
    char text[32];
    // The figure is padded to seven places, so a larger total would widen the column. 9,999,998 is
    // the last value shown as a number; 9,999,999 already gives the text.
    if (points > 9999998) std::snprintf(text, sizeof text, "%s", gGetTextOrEmpty(10416));
    else std::snprintf(text, sizeof text, "%7u", points);
    gDrawText(902 - gGetTextWidth(text, 1.0f), y, 29, kAsmNormal, text, 7, 0);
}

// The lower panel: the current item's entry pages in mode 2 with the toggle
// on, else (unless game flag 4093 hides it) the character's name-and-class
// line.
void AsmDrawLowerPanel(const stcCharaRecord* record) {
    const stcAssemblyMenu& m = g_AsmMenu;
    const stcFacilityWidgetHooks& h = gFacilityWidgetHooks();
    if (m.mode == 2 && m.itemToggle != 0) {
        if (h.mDrawItemEntryPages != nullptr && g_GameWork.g_ItemWorldItem.itemId != 0) {
            h.mDrawItemEntryPages(&g_GameWork.g_ItemWorldItem, 48, 321, 30);
        }
        // With the toggle on, the function ends here even if there is no item to show. The
        // character line never stands in for the item pages.
        return;
    }
    if (gCheckGameFlag(4093) == 0 && record != nullptr && h.mDrawCharaNameClassLine != nullptr) {
        h.mDrawCharaNameClassLine(48, 321, record);
    }
}

void AsmDrawProposerList() {
    stcAssemblyMenu& m = g_AsmMenu;
    AsmDrawTitle(10186);
    const int32_t roster = AsmRosterCount();
    const int32_t rows = roster < kAsmProposerRows ? roster : kAsmProposerRows;
    const int32_t height = rows * kAsmRowHeight + 12;
    gDrawWindowFrame(48, 72, 30, 302, height, 7);
    const stcFacilityWidgetHooks& h = gFacilityWidgetHooks();
    for (int32_t i = 0; i < rows && m.top + i < roster; ++i) {
        const stcCharaRecord& r = g_GameWork.roster[m.top + i];
        // The same condition that makes AsmProposerList refuse a character. The two have to change
        // together, or a grey row could be chosen.
        const bool grey = gCheckGameFlag(3312) != 0 || gGetCharacterLifeState(&r) == 2;
        if (h.mDrawCharaName != nullptr) h.mDrawCharaName(74, 78 + kAsmRowHeight * i, 29, &r, grey ? -1 : (i == m.cursor ? 3 : 0));
        else gDrawText(74, 78 + kAsmRowHeight * i, 29, grey ? kAsmDimmed : kAsmNormal, r.name, 7, 0);
    }
    if (roster > 0) gDrawCursorArrow(58, m.cursor * kAsmRowHeight + 78, 28, 1);
    if (h.mDrawScrollArrows != nullptr) h.mDrawScrollArrows(48, 72, 302, height, m.top, rows, roster);
    gDrawScrollBar(350, 72, 29, 16, height, m.top, rows, roster);
    gDrawWindowFrame(652, 72, 30, 260, 40, 7);
    gDrawText(662, 78, 29, kAsmNormal, gGetTextOrEmpty(10030), 7, 0);
    const int32_t index = m.top + m.cursor;
    // Null for an empty roster or a selection past its end. The points are then left out and the
    // lower panel gets no record.
    const stcCharaRecord* highlighted = index >= 0 && index < roster ? &g_GameWork.roster[index] : nullptr;
    if (highlighted != nullptr) AsmDrawPoints(78, highlighted->points);
    AsmDrawLowerPanel(highlighted);
    const stcAsmBelowWindow below = AsmProposerBelowWindow();
    if (below.width > 0) {
        gDrawWindowFrame(48, below.y, 30, below.width, 40, 7);
        gDrawText(58, below.y + 6, 29, kAsmNormal, gGetTextOrEmpty(below.text), 7, 0);
    }
}

// ---- Bill list (state 2).
bool AsmBillChoosable(int32_t i) {
    // The argument is a position in the bill list, not a WISH.dat row. Besides answering whether
    // the bill can be chosen, the call fills the refusal text of that position, which the popup
    // shows later.
    stcAssemblyMenu& m = g_AsmMenu;
    return gWishGetRefusal(&g_WishDat.mRows[m.billRows[i]], m.proposer, m.refusals[i]) == 1;
}

void AsmRequestVote() {
    // Needs the current bill, since the hall's map is worked out from it. The state is left to the
    // callers, which set 100 before calling.
    stcAssemblyMenu& m = g_AsmMenu;
    m.hallMap = gWishGetHallMap(m.bill);
    gRequestAssemblyVote(m.hallMap, 0);
}

// Creation (51) and rebirth (56): a generic rebirth goes to the grade
// choice at once, the others through the class choice.
void AsmRouteCreation(int32_t type) {
    stcAssemblyMenu& m = g_AsmMenu;
    g_ClassChoiceScreen.mChosenEntry = -1;
    g_AssemblyNewChara.mClear();
    constexpr float kDeg = 3.14159265358979f / 180.0f;
    g_GameCamera.mSetAngles(30.0f * kDeg, -45.0f * kDeg, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    g_GameCamera.mSetTarget(500.0f, 0.0f, 0.0f, 0.0f);
    gCallMoveTo(&g_Cursor, 500.0f, 0.0f, 0.0f, 0.0f);
    g_Cursor.mSetVisibleQuiet(1);
    gAssemblyForgetModel();
    // Level and class kind are noted before the creation screens run, so gAssemblyProposerLevel
    // keeps answering with the level the proposer had when the bill was chosen. A class id below
    // 1000 counts as generic.
    m.proposerLevel = m.proposer != nullptr ? m.proposer->level : 0;
    m.proposerGeneric = m.proposer != nullptr && m.proposer->classId < 1000;
    // This path leaves before the class choice is set up and sets no state here;
    // gCreationStartGenericRebirth takes over from this point.
    if (gWishIsGenericRebirth(m.bill) != 0) {
        gCreationStartGenericRebirth();
        return;
    }
    if (type == 51 && !g_GameWork.mHasRosterRoom(false)) return;
    // Only a rebirth hands over the proposer. A creation passes null because the new character
    // does not replace anyone.
    gClassChoiceSetup(&g_ClassChoiceScreen, type, type == 56 ? m.proposer : nullptr);
    AsmSetState(10);
    g_Cursor.mSetVisibleQuiet(0);
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive()) u.mSetVisibleQuiet(0);
    }
    // Reads the class choice's row, so it has to come after the setup. For a rebirth each row
    // shifts the target by 21: row 2 gives 542. A creation stays at 500.
    g_GameCamera.mSetTarget(type == 56 ? 500.0f + 21.0f * static_cast<float>(g_ClassChoiceScreen.mRow) : 500.0f,
                            -12.0f, 0.0f, 0.0f);
}

// Expects the bill to be set and its cost settled by AsmBillList. Types with a screen of their own
// set a state and return; those that fall out of the switch go to the vote.
void AsmRouteBill() {
    stcAssemblyMenu& m = g_AsmMenu;
    const int32_t type = m.bill->mType;
    switch (type) {
        case 51:
        case 56: AsmRouteCreation(type); return;
        case 40:
            // Selection and sort key go back to the start before sorting, because gSortSenatorList
            // reads the key. The list therefore opens in order of base level.
            m.senatorCursor = m.senatorTop = 0;
            m.sortKey = 0;
            gSortSenatorList();
            AsmSetState(30);
            return;
        case 53:
            gStartCharaNameEntry(m.proposer->classId, m.proposer->name);
            g_Cursor.mSetVisibleQuiet(0);
            AsmSetState(20);
            return;
        // No state is set, so the menu stays on the bill list.
        case 300: return;
        case 301:
            gStartNameEntry(g_GameWork.g_ItemWorldItem.itemId, g_GameWork.g_ItemWorldItem.name);
            AsmSetState(40);
            return;
        case 350:
            gCreateItemLookChange(&g_GameWork.g_ItemWorldItem);
            AsmSetState(41);
            return;
        case 54:
            // Any earlier promotion screen is taken down before a new one is created for this
            // proposer.
            gCharaPromotionDestroy();
            gCharaPromotionCreate(m.proposer);
            AsmSetState(47);
            return;
        case 52:
            gAssemblyDeleteCharaOpen();
            AsmSetState(21);
            return;
        case 401:
        case 402:
            gOpenDismissRecall(m.proposer);
            g_Cursor.mSetVisibleQuiet(0);
            AsmSetState(type == 401 ? 22 : 23);
            return;
        case 407:
            gCreateItemRename();
            AsmSetState(45);
            return;
        case 408:
            gCreateStoredItemLookChange();
            AsmSetState(46);
            return;
        default: break;
    }
    if ((type >= 311 && type <= 318) || (type >= 321 && type <= 328) || (type >= 331 && type <= 336) || type == 341) {
        // Set before the vote is requested, and only for the types in these ranges.
        gSetGameFlag(2307);
    }
    AsmSetState(100);
    AsmRequestVote();
}

// The highlighted bill row (null for an empty list).
const stcWishDat* AsmHighlightedBill() {
    // Null when nothing is listed, which the panel, the approval line and the toggle position rely
    // on to leave out what belongs to a bill.
    const stcAssemblyMenu& m = g_AsmMenu;
    const int32_t i = m.billTop + m.billCursor;
    return i >= 0 && i < m.billCount ? &g_WishDat.mRows[m.billRows[i]] : nullptr;
}
// The right panel's approval line: a bill of a base cost, not a promotion,
// a rebirth or a look change.
bool AsmApprovalShown(const stcWishDat* row) {
    return row != nullptr && row->mBaseCost != 0 && row->mType != 54 && row->mType != 56 && row->mType != 350 &&
           row->mType != 408;
}
// The mode-2 toggle line under the right panel.
int32_t AsmBillToggleY() { return AsmApprovalShown(AsmHighlightedBill()) ? 135 : 107; }

void AsmBillList() {
    stcAssemblyMenu& m = g_AsmMenu;
    if (m.billCount > 0 && m.billCount <= kAsmBillCapacity) {
        // Every refusal text is renewed each frame, even while a popup is open, so the texts
        // follow changes in the proposer or the game.
        for (int32_t i = 0; i < m.billCount; ++i) AsmBillChoosable(i);
    }
    if (AsmPopupShown()) return;
    const int32_t roster = AsmRosterCount();
    // Pressed or held: a held button repeats every frame it answers.
    const bool next = AsmHeld(13) || (gCheckGameFlag(3400) == 0 && AsmMouse(kAsmLeftPress) &&
                                      AsmPointerIn(AsmSwitchWindowX(), 477, 912, 517));
    // Changing the proposer is blocked while the item toggle is on, and the switch window is
    // hidden then as well.
    if (m.itemToggle == 0 && roster > 0 && (AsmHeld(10) || next)) {
        // Going back is a step of roster - 1 under the modulo: with 5 characters, index 0 moves to
        // (0 + 4) % 5 = 4. Forward wins when both directions are held.
        const int32_t step = next ? 1 : roster - 1;
        int32_t index = m.proposerIndex;
        for (int32_t k = 0; k < roster; ++k) {
            index = (index + step) % roster;
            // Stops at the first character with life state 0. If no other qualifies, the search
            // comes round to the current proposer after a full turn, and no sound is played.
            if (gGetCharacterLifeState(&g_GameWork.roster[index]) == 0) break;
        }
        if (index != m.proposerIndex) gPlaySe(9);
        m.proposerPosition = g_GameWork.roster[index].byte4448;
        // Rebuilds the bill list for the new proposer, so row numbers and refusal texts from
        // before this call no longer match list positions.
        AsmTakeProposer(index);
    }
    if (m.mode == 2) {
        const int32_t y = AsmBillToggleY();
        if (AsmPressed(6) || (AsmMouse(kAsmLeftPress) && AsmPointerIn(652, y, 912, y + 40))) {
            m.itemToggle ^= 1;
            gPlaySe(9);
        }
    }
    // The list step works on 32-bit references and the menu keeps these two as 16-bit values,
    // hence the copies and the write-back.
    int32_t cursor = m.billCursor, top = m.billTop;
    const bool decided = AsmListStep(cursor, top, m.billCount, kAsmBillRows, 48, 606, 99, 606);
    m.billCursor = static_cast<int16_t>(cursor);
    m.billTop = static_cast<int16_t>(top);
    if (AsmCancelled()) {
        gDisableInputThisFrame();
        const int32_t rows = roster < kAsmProposerRows ? roster : kAsmProposerRows;
        m.cursor = 0;
        // Brings the proposer list back with the current proposer selected. With 10 characters and
        // index 8, top 8 exceeds 10 - 7 = 3, so the cursor becomes 5 and top 3, which still adds
        // up to 8. Index 2 stays as top 2 with cursor 0.
        m.top = m.proposerIndex;
        if (m.top > roster - rows) {
            m.cursor = m.top - (roster - rows);
            m.top -= m.cursor;
        }
        gPlaySe(3);
        AsmSetState(1);
        return;
    }
    if (!decided || m.billCount <= 0) return;
    gDisableInputThisFrame();
    const int32_t i = m.billTop + m.billCursor;
    if (i < 0 || i >= m.billCount) return;
    const stcWishDat* row = &g_WishDat.mRows[m.billRows[i]];
    // Asked again because a change of proposer earlier in this frame may have rebuilt the list
    // after the first pass. It also makes sure that the popup's text belongs to this row.
    if (!AsmBillChoosable(i)) {
        gPlaySe(4);
        AsmRefusalPopup(m.refusals[i]);
        return;
    }
    gPlaySe(1);
    m.bill = row;
    m.cost = gWishGetCost(row, m.proposer);
    // A promotion is charged in AsmPromotion once it succeeds, and types 350 and 408 are not
    // charged here either. gAssemblyRefundCost leaves out the same three types, so both conditions
    // must match or points would be given back that were never taken.
    if (row->mType != 54 && row->mType != 350 && row->mType != 408 && m.proposer != nullptr) {
        m.proposer->points -= static_cast<uint32_t>(m.cost);
    }
    // Recorded before routing, since the screens entered next may overwrite cost.
    m.keptCost = m.cost;
    AsmRouteBill();
}

// Bill types whose description line shows the registry picture beside it.
bool AsmBillHasPicture(int32_t type) { return type == 66 || type == 67 || type == 250 || type == 277; }

void AsmDrawBillList() {
    stcAssemblyMenu& m = g_AsmMenu;
    AsmDrawTitle(10189);
    const int32_t rows = m.billCount < kAsmBillRows ? m.billCount : kAsmBillRows;
    // The 33 extra pixels hold the header strip and the borders: six rows give 201, so the
    // description line starts at 273.
    const int32_t height = rows * kAsmRowHeight + 33;
    const int32_t bottom = 72 + height;
    gDrawWindowFrame(48, 72, 30, 558, height, 7);
    gDrawRect(52, 76, 29, 550, 21, g_UiColorShade, 7);
    const char* header = gGetTextOrEmpty(80034);
    gDrawTextScaled(596 - gGetTextWidth(header, 0.75f), 78, 29, kAsmNormal, header, 0.75f, 0.75f, 7, 0);
    for (int32_t i = 0; i < rows && m.billTop + i < m.billCount; ++i) {
        const stcWishDat& row = g_WishDat.mRows[m.billRows[m.billTop + i]];
        // A buffer of its own, so that drawing does not touch the refusal texts kept for the
        // popup.
        char scratch[kBillRefusalSize];
        const bool ok = gWishGetRefusal(&row, m.proposer, scratch) == 1;
        const int32_t* colour = ok ? kAsmNormal : kAsmDimmed;
        char name[129];
        std::memcpy(name, row.mName, 128);
        // Ends the string even when the name fills all 128 bytes of its field. The description
        // further down is treated the same way.
        name[128] = '\0';
        gDrawText(74, 99 + kAsmRowHeight * i, 29, colour, name, 7, 0);
        const int32_t cost = gWishGetCost(&row, m.proposer);
        // A bill without a cost shows no figure, not a zero.
        if (cost > 0) {
            char text[24];
            std::snprintf(text, sizeof text, "%d", cost);
            gDrawText(584 - gGetTextWidth(text, 1.0f), 99 + kAsmRowHeight * i, 29, colour, text, 7, 0);
        }
    }
    if (m.billCount > 0) gDrawCursorArrow(58, m.billCursor * kAsmRowHeight + 99, 28, 1);
    const stcFacilityWidgetHooks& widgets = gFacilityWidgetHooks();
    if (widgets.mDrawScrollArrows != nullptr) widgets.mDrawScrollArrows(48, 72, 558, height, m.billTop, rows, m.billCount);
    gDrawScrollBar(606, 72, 29, 16, height, m.billTop, rows, m.billCount);
    const stcWishDat* hl = AsmHighlightedBill();
    if (hl != nullptr) {
        // The description in a line under the list; the picture of the
        // types that have one before it.
        char help[129];
        std::memcpy(help, hl->mDescription, 128);
        help[128] = '\0';
        gDrawWindowFrame(48, bottom, 30, 558, 40, 7);
        int32_t textX = 58;
        if (AsmBillHasPicture(hl->mType)) {
            gDrawRegistryTexture(6, 58, bottom + 9, 29, 65, 22, 0, 241, 241, 74, kUiColorWhite, 0, 0, 0, 7, 1);
            textX = 133;
        }
        gDrawText(textX, bottom + 8, 29, kAsmNormal, help, 7, 0);
    }
    const int32_t width = AsmWesternLayout() ? 270 : 260;
    const bool approval = AsmApprovalShown(hl);
    const int32_t panelHeight = approval ? 68 : 40;
    gDrawWindowFrame(912 - width, 72, 30, width, panelHeight, 7);
    gDrawText(922 - width, 78, 29, kAsmNormal, gGetTextOrEmpty(10030), 7, 0);
    if (m.proposer != nullptr) AsmDrawPoints(78, m.proposer->points);
    if (approval) {
        char line[160];
        std::snprintf(line, sizeof line, "%s%3d%s", gGetTextOrEmpty(500027), gEstimateApproval(hl, m.proposer),
                      gGetTextOrEmpty(80467));
        gDrawText(922 - width, 106, 29, kAsmNormal, line, 7, 0);
    }
    // Under the panel: the mode-2 toggle line where its click lies, then the
    // shop-level or difficulty window of the bills that change them.
    int32_t y = 72 + panelHeight - 5;
    if (m.mode == 2) {
        gDrawWindowFrame(652, y, 30, 260, 40, 7);
        gDrawText(662, y + 6, 29, kAsmNormal, gGetTextOrEmpty(m.itemToggle != 0 ? 10191 : 10190), 7, 0);
        y += 40;
    }
    const int32_t type = hl != nullptr ? hl->mType : 0;
    if (type == 1 || type == 2) {
        gDrawWindowFrame(912 - width, y, 30, width, 68, 7);
        char line[160];
        std::snprintf(line, sizeof line, "%s%2d", gGetTextOrEmpty(500028), gBillShopLevel());
        gDrawText(922 - width, y + 6, 29, kAsmNormal, line, 7, 0);
        std::snprintf(line, sizeof line, "%s%2d", gGetTextOrEmpty(500029), gBillShopLevelReached());
        gDrawText(922 - width, y + 34, 29, kAsmNormal, line, 7, 0);
    } else if (type == 3 || type == 4 || (type >= 9 && type <= 12)) {
        gDrawWindowFrame(912 - width, y, 30, width, 40, 7);
        char line[160];
        gFormatMessageV(line, sizeof line, gGetTextOrEmpty(60431), gBillDifficulty());
        gDrawText(922 - width, y + 6, 29, kAsmNormal, line, 7, 0);
    }
    AsmDrawLowerPanel(m.proposer);
    // The same flag and toggle decide in AsmBillList whether a click on this window counts. Button
    // 13 still switches the proposer when flag 3400 hides the window.
    if (m.itemToggle == 0 && gCheckGameFlag(3400) == 0) {
        const int32_t x = AsmSwitchWindowX();
        gDrawWindowFrame(x, 477, 30, 912 - x, 40, 7);
        gDrawText(x + 10, 483, 29, kAsmNormal, gGetTextOrEmpty(111002), 7, 0);
    }
}

// ---- Senator list (state 30).
int32_t AsmSenatorKey(int16_t id) {
    // The argument is an index into the senator entries, as stored in the menu's list, not a
    // position in that list.
    const stcSenatorEntry& e = gSenatorEntries()[id];
    switch (g_AsmMenu.sortKey) {
        case 1: return e.mVoteCount;
        case 2: return e.mValueB;
        default: return e.mBaseLevel;
    }
}

// The sort panel's width: 20 + 24 w (w by text language).
int32_t AsmSortPanelWidth() {
    const uint32_t l = AsmLanguage();
    // The panel is measured in columns of 24: language 0 gives 20 + 264 = 284 pixels. The click
    // area in AsmSenatorList uses the same width.
    const int32_t w = l == 0 ? 11 : ((l == 2 || l == 3 || l == 5) ? 9 : 8);
    return 20 + 24 * w;
}

void AsmSenatorList() {
    stcAssemblyMenu& m = g_AsmMenu;
    if (AsmCancelled()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        AsmSetState(2);
        m.result = -2;
        return;
    }
    if (AsmPopupShown()) return;
    const bool sortClick = AsmMouse(kAsmLeftPress) && AsmPointerIn(418, 161, 418 + AsmSortPanelWidth(), 285);
    if (AsmPressed(6) || sortClick) {
        gPlaySe(1);
        m.senatorCursor = m.senatorTop = 0;
        // Runs through 0, 1, 2 and back to 0. The selection returns to the top because re-sorting
        // would leave it on a different senator.
        m.sortKey = static_cast<int16_t>((m.sortKey + 1) % 3);
        gSortSenatorList();
    }
    // The answer is dropped on purpose of the screen's flow: the list is for viewing, and a decide
    // on a senator does nothing.
    AsmListStep(m.senatorCursor, m.senatorTop, m.senatorCount, kAsmSenatorRows, 48, 408, 54, 408);
}

void AsmDrawSenatorList() {
    stcAssemblyMenu& m = g_AsmMenu;
    const int32_t rows = m.senatorCount < kAsmSenatorRows ? m.senatorCount : kAsmSenatorRows;
    const int32_t height = rows * kAsmRowHeight + 33;
    gDrawWindowFrame(48, 27, 30, 360, height, 7);
    gDrawRect(52, 31, 29, 352, 21, g_UiColorShade, 7);
    // The position in the list and the column's header by the sort key.
    gDrawFraction(200, 33, 29, kAsmNormal, m.senatorCount > 0 ? m.senatorTop + m.senatorCursor + 1 : 0, m.senatorCount,
                  0, 7);
    const char* header = gGetTextOrEmpty(static_cast<uint32_t>(80036 + m.sortKey));
    gDrawTextScaled(398 - gGetTextWidth(header, 0.75f), 33, 29, kAsmNormal, header, 0.75f, 0.75f, 7, 0);
    const stcFacilityWidgetHooks& h = gFacilityWidgetHooks();
    for (int32_t i = 0; i < rows && m.senatorTop + i < m.senatorCount; ++i) {
        const int16_t id = m.senators[m.senatorTop + i];
        const stcSenatorEntry& e = gSenatorEntries()[id];
        char name[64];
        gCopyText(name, sizeof name, e.mName, 62, sizeof e.mName);
        if (h.mDrawNameWithPortrait != nullptr) {
            h.mDrawNameWithPortrait(58, 54 + kAsmRowHeight * i, 29, name, e.mClassId, 0, i == m.senatorCursor ? 1 : 0);
        } else {
            gDrawText(74, 54 + kAsmRowHeight * i, 29, kAsmNormal, name, 7, 0);
        }
        char value[16];
        // The level shown is scaled, while sorting uses the unscaled base level. The other two
        // keys show the value they are sorted by.
        const int32_t v = m.sortKey == 0 ? gScaleEnemyLevel(e.mBaseLevel) : AsmSenatorKey(id);
        std::snprintf(value, sizeof value, "%d", v);
        gDrawText(398 - gGetTextWidth(value, 1.0f), 54 + kAsmRowHeight * i, 29, kAsmNormal, value, 7, 0);
    }
    if (m.senatorCount > 0) gDrawCursorArrow(58, m.senatorCursor * kAsmRowHeight + 54, 28, 1);
    if (h.mDrawScrollArrows != nullptr) h.mDrawScrollArrows(48, 27, 360, height, m.senatorTop, rows, m.senatorCount);
    gDrawScrollBar(408, 27, 29, 16, height, m.senatorTop, rows, m.senatorCount);
    const int32_t w = AsmSortPanelWidth();
    // The highlighted senator: its favour's label, then its level (scaled by
    // the difficulty) and its values A and B.
    const int32_t index = m.senatorTop + m.senatorCursor;
    if (m.senatorCount > 0 && index >= 0 && index < m.senatorCount) {
        const stcSenatorEntry& e = gSenatorEntries()[m.senators[index]];
        gDrawFavourLabel(418, 27, e.mFavour, 0, 0);
        gDrawWindowFrame(418, 67, 30, w, 96, 7);
        struct Line {
            uint32_t text;
            const char* format;
            int32_t value;
        };
        const Line lines[3] = {{60273, "%5d", gScaleEnemyLevel(e.mBaseLevel)},
                               {60346, "%4d", e.mVoteCount},
                               {60321, "%5d", e.mValueB}};
        for (int32_t k = 0; k < 3; ++k) {
            gDrawText(428, 73 + 28 * k, 29, kAsmNormal, gGetTextOrEmpty(lines[k].text), 7, 0);
            char value[16];
            std::snprintf(value, sizeof value, lines[k].format, lines[k].value);
            gDrawText(408 + w - gGetTextWidth(value, 1.0f), 73 + 28 * k, 29, kAsmNormal, value, 7, 0);
        }
    }
    gDrawWindowFrame(418, 161, 30, w, 124, 7);
    gDrawText(428, 167, 29, kAsmNormal, gGetTextOrEmpty(10192), 7, 0);
    for (int32_t k = 0; k < 3; ++k) {
        gDrawText(462, 195 + 28 * k, 29, k == m.sortKey ? kAsmNormal : kAsmDimmed,
                  gGetTextOrEmpty(static_cast<uint32_t>(80626 + k)), 7, 0);
    }
    gDrawCursorArrow(462, 195 + 28 * m.sortKey, 28, 1);
}

// ---- Name entries (states 20 and 40).
void AsmProposerRename() {
    stcAssemblyMenu& m = g_AsmMenu;
    const int32_t r = gRunNameEntry();
    if (r != kNameEntryDecided && r != kNameEntryCancelled) return;
    // An empty entry keeps the old name. Whether decided or cancelled, the code below restores the
    // cursor and returns to the bill list.
    if (r == kNameEntryDecided && gNameEntryText()[0] != '\0' && m.proposer != nullptr) {
        gCopyText(m.proposer->name, sizeof m.proposer->name, gNameEntryText(), 62);
    }
    for (ChrAnmObj& actor : g_EventActors) actor.mReset();
    AsmSetState(2);
    m.result = -2;
    g_Cursor.mSetVisibleQuiet(1);
    // Ends the camera following that AsmCursorToCharacter turns on with 0.
    g_CameraFollowTarget = -1;
}

void AsmItemRename() {
    stcAssemblyMenu& m = g_AsmMenu;
    const int32_t r = gRunNameEntry();
    if (r != kNameEntryDecided && r != kNameEntryCancelled) return;
    // As with a character, an empty text leaves the item's name unchanged.
    if (r == kNameEntryDecided && gNameEntryText()[0] != '\0') {
        gCopyText(g_GameWork.g_ItemWorldItem.name, sizeof g_GameWork.g_ItemWorldItem.name, gNameEntryText(), 62);
    }
    AsmSetState(2);
    m.result = -2;
}

// State 47: the promotion screen until it reports its end; a promotion
// takes its cost from the proposer.
void AsmPromotion() {
    stcAssemblyMenu& m = g_AsmMenu;
    const int32_t r = gCharaPromotionUpdate();
    // Only 1 and 2 end the screen; any other answer keeps state 47 for another frame. 2 is a
    // completed promotion, and only then are points taken.
    if (r == 1 || r == 2) {
        if (r == 2 && m.proposer != nullptr) {
            m.cost = gPromotionCost(m.proposer->classId, m.proposer->classFamily, m.cost);
            m.proposer->points -= static_cast<uint32_t>(m.cost);
            m.proposerPosition = m.proposer->byte4448;
        }
        m.result = r == 2 ? 2 : -2;
        gCharaPromotionDestroy();
        // The promotion may have changed the record, so its flags are applied again and the bills
        // are listed anew before state 2 shows them.
        if (m.proposerIndex >= 0) AsmTakeProposer(m.proposerIndex);
        AsmSetState(2);
    }
    gCharaPromotionDraw();
}

void AsmStep() {
    switch (g_AsmMenu.state) {
        case 1:
            AsmProposerList();
            AsmDrawProposerList();
            break;
        case 2:
            AsmBillList();
            // The step may have left for another state through a cancel or a chosen bill. Drawing
            // only while the state is still 2 avoids showing the bill list for a screen that has
            // just been opened.
            if (g_AsmMenu.state == 2) AsmDrawBillList();
            break;
        case 10: gClassChoiceStep(&g_ClassChoiceScreen); break;
        case 11: gAssemblyGradeChoice(); break;
        case 12: gAssemblyVariantChoice(); break;
        case 13: gAssemblyNameEntryStep(); break;
        case 14: gAssemblyStatPoints(); break;
        case 15:
            if (gAssemblyCreateConfirm() != 0) {
                // Tells rebirth from creation by the bill's type. Without a bill the result counts
                // as a creation.
                const bool rebirth = g_AsmMenu.bill != nullptr && gIsRebirthBill(g_AsmMenu.bill->mType) != 0;
                g_AsmMenu.result = rebirth ? 2 : 1;
            }
            break;
        case 20: AsmProposerRename(); break;
        case 30:
            AsmSenatorList();
            if (g_AsmMenu.state == 30) AsmDrawSenatorList();
            break;
        case 40: AsmItemRename(); break;
        case 21: gAssemblyDeleteChara(); break;
        case 47: AsmPromotion(); break;
        case 22: gDismissCharaScreen(gCheckGameFlag(2246) == 0 ? 1 : 0); break;
        case 23: gRecallCharaScreen(gCheckGameFlag(2246) == 0 ? 1 : 0); break;
        case 41:
        case 46:
            // The look change reports 0 when it is over. Both item kinds share this runner and
            // differ only in how they were opened.
            if (gRunItemLookChange() == 0) {
                AsmSetState(2);
                g_AsmMenu.result = -2;
            }
            break;
        case 45:
            if (gRunItemRename() == 0) {
                AsmSetState(2);
                g_AsmMenu.result = -3;
            }
            break;
        default: break;  // 100 while the vote runs
    }
}

stcAssemblyHooks g_AsmHooks = {};

}  // namespace

const stcAssemblyHooks& gAssemblyHooks() { return g_AsmHooks; }
// The hooks are copied, so the caller's structure need not outlive the call. Null clears them all,
// and the users here test each hook before calling it.
void gSetAssemblyHooks(const stcAssemblyHooks* hooks) { g_AsmHooks = hooks != nullptr ? *hooks : stcAssemblyHooks{}; }

// Shell sort in descending order of the current key, over the indices only. The gaps follow 1, 4,
// 13 and so on: with 36 senators the growth stops at 13, and the passes run at 13, 4 and 1. Equal
// keys may change their relative order.
void gSortSenatorList() {
    stcAssemblyMenu& m = g_AsmMenu;
    const int32_t n = m.senatorCount;
    int32_t h = 1;
    while (h < n / 3) h = 3 * h + 1;
    for (; h >= 1; h /= 3) {
        for (int32_t i = h; i < n; ++i) {
            const int16_t v = m.senators[i];
            const int32_t key = AsmSenatorKey(v);
            int32_t j = i;
            // The bound on j comes first, so the index j - h can't go below zero. The strict
            // comparison stops at an equal key and avoids needless moves.
            while (j >= h && AsmSenatorKey(m.senators[j - h]) < key) {
                m.senators[j] = m.senators[j - h];
                j -= h;
            }
            m.senators[j] = v;
        }
    }
}

// Takes 0 on the first call and nonzero afterwards. The first call resets the menu unless
// keepState is set, and then goes on to run a normal frame.
void gAssemblyTask(int32_t running) {
    if (running == 0) {
        if (g_AsmMenu.keepState == 0) AsmReset();
        gSetDirectionInputMode(2);
    }
    // Moved in before the step, so a posted result is visible for this frame, and a result the
    // step sets itself takes its place.
    g_AsmMenu.result = g_AsmMenu.posted;
    g_AsmMenu.posted = 0;
    // Read after the reset, so the trace below reports only changes made by the step.
    const int32_t before = g_AsmMenu.state;
    AsmStep();
    // Button 5 switches the map's cell markers as the field and the hall do:
    // the shown byte and its copy.
    if (AsmPressed(5)) {
        g_FieldGridShown = g_FieldGridShown != 0 ? 0 : 1;
        g_GridOverlayOption = g_FieldGridShown;
    }
    // Under ZANT_TRACE_SCRIPTS each change of the menu's state ("assembly:
    // N") and each result other than 0 ("assembly result: N").
    if (g_AsmMenu.state != before) gTraceScriptStart("assembly", g_AsmMenu.state);
    if (g_AsmMenu.result != 0) gTraceScriptStart("assembly result", g_AsmMenu.result);
}

ChrAnmObj* gAssemblyMarker() { return gGetGimmickActor(kGimmickStartMarker); }

// Rebuilds the start marker at its resting place and hides it. The model is attached after the
// reset, which would otherwise act on the freshly attached one.
void gAssemblyResetMarker() {
    ChrAnmObj* marker = gAssemblyMarker();
    if (marker == nullptr) return;
    marker->mReset();
    marker->mAttachModel(2, kAssemblyMarkerModel);
    marker->mFacing = marker->mTurnTarget = 0;
    gCallMoveTo(marker, 0.0f, 0.5f, 0.0f, 0.0f);
    marker->mSetVisibleQuiet(0);
}

void gAssemblyShowMarkerAt(float x, float y, float z) {
    ChrAnmObj* marker = gAssemblyMarker();
    // Does nothing for a marker that is missing or inactive, so gAssemblyResetMarker has to
    // prepare it beforehand.
    if (marker == nullptr || !marker->mIsActive()) return;
    gCallMoveTo(marker, x, y, z, 0.0f);
    marker->mSetVisibleQuiet(1);
    // Comes after the move so that the display position and then the depth and shadow are worked
    // out for the new place.
    marker->mSyncDisplayPosition();
    marker->mUpdateDepthAndShadow(150.0f);
}

void gAssemblyHideMarker() {
    if (ChrAnmObj* marker = gAssemblyMarker()) marker->mSetVisibleQuiet(0);
}

// Resets the menu whatever keepState says, unlike the first call of the task.
void gAssemblyOpen() {
    AsmReset();
    gTraceScriptStart("assembly", g_AsmMenu.state);
}

// Enters the bill list with the given roster character and draws the attendees for the vote. It
// returns false and changes nothing for an index outside the roster, under flag 3312, or for a
// character in life state 2.
bool gAssemblyChooseProposer(int32_t index) {
    stcAssemblyMenu& m = g_AsmMenu;
    if (index < 0 || index >= AsmRosterCount()) return false;
    stcCharaRecord& chosen = g_GameWork.roster[index];
    if (gCheckGameFlag(3312) != 0 || gGetCharacterLifeState(&chosen) == 2) return false;
    AsmSetState(2);
    m.proposerPosition = chosen.byte4448;
    AsmTakeProposer(index);
    // Emptied first because gPickVoteAttendees appends to the list and adds to the weight total.
    // Without this, choosing a second proposer would pile new senators onto the earlier draw.
    g_AssemblyAttendees.mCount = 0;
    g_AssemblyAttendees.mWeightTotal = 0;
    g_AssemblyAttendees.mThird = 0;
    gPickVoteAttendees(36);
    return true;
}
void gAssemblyKeepState(int32_t flag) { g_AsmMenu.keepState = flag; }
int32_t gAssemblyGetKeepState() { return g_AsmMenu.keepState; }
// Returns the state it replaces, so a caller can put it back later.
int32_t gAssemblySetState(int32_t state) {
    const int32_t old = g_AsmMenu.state;
    AsmSetState(state);
    return old;
}
int32_t gAssemblyResult() { return g_AsmMenu.result; }
int32_t gAssemblyGetState() { return g_AsmMenu.state; }
int32_t gAssemblyGetProposer() { return g_AsmMenu.proposerPosition; }
int32_t gAssemblyProposerIndex() { return g_AsmMenu.proposerIndex; }
void gAssemblySetBattleOutcome(int32_t value) { g_AsmMenu.battleOutcome = value; }
int32_t gAssemblyBattleOutcome() { return g_AsmMenu.battleOutcome; }
void gAssemblySetResult(int32_t result) { g_AsmMenu.result = result; }
// Unlike gAssemblySetResult, whose value the next task call overwrites, a posted result survives
// until that call and is delivered by it. A negative position leaves the stored one unchanged.
void gAssemblyPostResult(int32_t result, int32_t proposerPosition) {
    g_AsmMenu.posted = result;
    if (proposerPosition >= 0) g_AsmMenu.proposerPosition = proposerPosition;
}
// Gives back what AsmBillList took and returns to the bill list. Clearing the kept cost makes a
// second call add 0.
void gAssemblyRefundCost() {
    stcAssemblyMenu& m = g_AsmMenu;
    if (m.proposer != nullptr && m.bill != nullptr && m.bill->mType != 54 && m.bill->mType != 350 &&
        m.bill->mType != 408) {
        m.proposer->points += static_cast<uint32_t>(m.keptCost);
    }
    m.keptCost = 0;
    AsmSetState(2);
}
const stcWishDat* gAssemblyCurrentBill() { return g_AsmMenu.bill; }
int32_t gAssemblyKeptCost() { return g_AsmMenu.keptCost; }
stcCharaRecord* gAssemblyProposerRecord() { return g_AsmMenu.proposer; }
// The stored position and the current bill stay; only the link to the roster record is cut.
void gAssemblyClearProposer() {
    g_AsmMenu.proposer = nullptr;
    g_AsmMenu.proposerIndex = -1;
}
bool gAssemblyProposerIsGeneric() { return g_AsmMenu.proposer != nullptr && g_AsmMenu.proposer->classId < 1000; }
int32_t gAssemblySenatorListCount() { return g_AsmMenu.senatorCount; }
int32_t gAssemblyMode() { return g_AsmMenu.mode; }
int32_t gAssemblyItemToggle() { return g_AsmMenu.itemToggle; }
int32_t gAssemblyBillCount() { return g_AsmMenu.billCount; }
const int16_t* gAssemblyBillRows() { return g_AsmMenu.billRows; }
// Answers for the list on show: the bill list in state 2, the proposer list in all other states,
// including those of the sub-screens.
int32_t gAssemblyCursor() { return g_AsmMenu.state == 2 ? g_AsmMenu.billCursor : g_AsmMenu.cursor; }
int32_t gAssemblyTop() { return g_AsmMenu.state == 2 ? g_AsmMenu.billTop : g_AsmMenu.top; }

int32_t gAnyCharaHasLevelTotal100() {
    for (int32_t i = 0; i < AsmRosterCount(); ++i) {
        if (gCharaLevelTotal(&g_GameWork.roster[i]) >= 100) return 1;
    }
    return 0;
}

// Draws up to n different senators at random and adds them to the attendees with their vote
// weight. It ends early when the pool is used up or 127 are listed: with 20 senators, a request
// for 36 yields 20.
void gPickVoteAttendees(int32_t n) {
    stcAssemblyAttendees& a = g_AssemblyAttendees;
    int16_t pool[kSenatorCapacity];
    int32_t size = gSenatorCount();
    for (int32_t i = 0; i < size; ++i) pool[i] = static_cast<int16_t>(i);
    for (int32_t k = 0; k < n; ++k) {
        if (size <= 0 || a.mCount >= 127) break;
        const int32_t j = gRand(size);
        const int16_t id = pool[j];
        // Closing the gap takes the drawn senator out of the pool, so nobody can attend twice.
        for (int32_t q = j; q + 1 < size; ++q) pool[q] = pool[q + 1];
        --size;
        a.mIds[a.mCount++] = id;
        a.mWeightTotal += gSenatorVoteWeight(&gSenatorEntries()[id]);
    }
}

int32_t gRandomTopic() {
    static constexpr int32_t kTopics[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 20, 21};
    // The topics run from 1 to 15 and from 19 to 21, skipping 16 to 18, which is why the draw goes
    // through a table. The bound passed to gRand must equal the table's length.
    return kTopics[gRand(18)];
}

void gDrawTallWindow(int32_t x, int32_t y, uint32_t depth) {
    const uint32_t language = AsmLanguage();
    gDrawWindowFrame(x, y, depth, language == 0 || language == 2 ? 308 : 332, 198, 7);
}
void gDrawSpecialDefeatFrame(int32_t x, int32_t y, uint32_t depth) { gDrawTallWindow(x, y, depth); }

void gAssemblyStepState11() { gAssemblyGradeChoice(); }
void gAssemblyStepState12() { gAssemblyVariantChoice(); }

int32_t gAssemblyProposerListRow() { return g_AsmMenu.cursor + g_AsmMenu.top; }
int32_t gAssemblyProposerLevel() { return g_AsmMenu.proposerLevel; }
void gAssemblySetCurrentCost(int32_t cost) { g_AsmMenu.cost = cost; }
void gAssemblySetProposerPosition(int32_t position) { g_AsmMenu.proposerPosition = position; }
// Sends the current bill to the vote from outside this menu's routing. It charges nothing and
// needs a bill to be set already.
void gAssemblyRequestVote() {
    AsmSetState(100);
    AsmRequestVote();
}

// ---- The vote's task (task 9).
void gSetAssemblySessionEntryMode(int32_t mode) { g_AssemblySessionEntryMode = mode; }

void gAssemblySessionTask(int32_t firstCall) { gAssemblySessionStep(&g_AssemblySession, firstCall); }
