/*
 * Runs the list of roster characters that can be sent onto the map, and the sending itself.
 * gBaseListPhase steps baseListState between browsing (0), the sort menu (1) and a running sort
 * (2), then draws if the phase is still current. Input, Deploy and Draw share rosterListTop and
 * rosterListCursor, whose sum is the index into baseList. A successful Deploy spawns the unit,
 * makes it active and swaps this phase for the field with the unit's command phase on top.
 */
#include "game/rt560e/task/battle/base_list_phase.h"

#include <iterator>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/base_list.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_list_hooks.h"
#include "game/rt560e/task/battle/small_phases.h"
#include "game/rt560e/task/battle/unit_list.h"

namespace {

constexpr uint32_t kBlLeft = 1, kBlLeftHeld = 2, kBlRight = 0x400, kBlMiddle = 0x100000, kBlWheelUp = 0x200000, kBlWheelDown = 0x400000;
constexpr int32_t kBlSeAccept = 1, kBlSeCursor = 2, kBlSeCancel = 3, kBlSeRefuse = 4, kBlSeMenu = 7, kBlSeToggle = 9;
constexpr int32_t kBlPages = 4;
constexpr int32_t kBlSortKeys = 9;
constexpr int32_t kBlRowH = 28;

bool BlFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
bool BlNew(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool BlMouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }
bool BlPopup() { return gBattleTaskHooks().mEffectPopupCount() > 0; }
int32_t BlLanguage() { return gGetOption(0); }

// The stored count is held to 0..kBaseListSize, so an index tested against it stays inside the
// list.
int32_t ListCount() {
    const int32_t n = g_BattleWork.baseListCount;
    return n < 0 ? 0 : (n > kBaseListSize ? kBaseListSize : n);
}

bool HeaderShown() {
    for (int32_t g = 0; g < kBaseSquadListCount; ++g) {
        if (gBaseGroupHasWaiting(g)) return true;
    }
    return false;
}

// The page steps by `step` until the list holds someone, at most once
// round all pages; sound 9 when the page changed.
void StepPage(int32_t step) {
    const uint8_t before = g_BaseListSquadFilter;
    for (int32_t k = 0; k < kBlPages; ++k) {
        // Adding kBlPages first keeps the remainder from going negative: page 0 with step -1 gives
        // (0 + 4 - 1) % 4 = 3. If no page holds anyone, four steps end on the starting page and no
        // sound plays.
        g_BaseListSquadFilter = static_cast<uint8_t>((g_BaseListSquadFilter + kBlPages + step) % kBlPages);
        set_base_chrs();
        if (ListCount() > 0) break;
    }
    if (g_BaseListSquadFilter != before) gPlaySe(kBlSeToggle);
}

// Refuses an empty list, a choice outside it, an entry that may not come out or a spent deploy
// count, before anything is changed.
void Deploy() {
    stcBattleWork& w = g_BattleWork;
    const int32_t e = w.rosterListTop + w.rosterListCursor;
    const int32_t n = ListCount();
    if (n <= 0 || e < 0 || e >= n || w.baseListStatus[e] != kBaseMayComeOut || gGetDeployableCount() < 1) {
        gPlaySe(kBlSeRefuse);
        return;
    }
    // The start point plus 6 is the middle of a 12-wide cell; the stand height is taken at that
    // same point.
    const float x = g_MapGimmicks.mStart.mX + 6.0f;
    const float z = g_MapGimmicks.mStart.mZ + 6.0f;
    const int32_t unit = gSpawnUnitFromRoster(w.baseList[e], x, gGetStandHeight(x, z), z, 0);
    clsCharacter* u = gGetBattleUnit(unit);
    // A failed spawn is refused here, before the deploy count is reduced and the phases change.
    if (unit < 0 || u == nullptr) {
        gPlaySe(kBlSeRefuse);
        return;
    }
    gPlaySe(kBlSeAccept);
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    u->mRequestMotion(u->mGetBaseMotion());
    u->mSetOriginHere();
    w.activeUnit = unit;
    gSetDeployableCount(gGetDeployableCount() - 1);
    gRefreshAllUnits(0, true);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    // The field phase becomes the base and the command phase goes on top, so leaving the command
    // returns to the field. An event pushed last comes before the command phase.
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    if (gIsAmbushReady()) gPushBattlePhase(BATTLE_PHASE_EVENT_1630);
    w.menuCursor = 0;
}

// Click areas of the hint rows. Row 1 normally starts at y 399 + 28 = 427. With flag 3401 set,
// rows 0 and 2 remain, at 427 and 455, and the others answer false.
bool HintClick(int32_t row) {
    const stcBattleListHooks& hooks = gBattleListHooks();
    if (BlFlag(3401)) {
        if (row != 0 && row != 2) return false;
        const int32_t y = row == 0 ? 427 : 455;
        return hooks.mClickInRect(676, y, 912, y + kBlRowH);
    }
    const int32_t y = 399 + kBlRowH * row;
    return hooks.mClickInRect(652, y, 912, y + kBlRowH);
}

// State 0. True when the hint row asked for the name line's flag.
bool ListInput(int32_t header) {
    stcBattleWork& w = g_BattleWork;
    const int32_t n = ListCount();
    // Read before the popup test, so this hint row still works with a popup open; the other input
    // does not.
    const bool hintFlag = HintClick(0);
    if (BlPopup()) return hintFlag;
    const int32_t rows = n < kBaseListRows ? n : kBaseListRows;
    stcListCursor step{};
    gUpdateListCursor(&step, w.rosterListCursor, w.rosterListTop, n, kBaseListRows, 0);
    w.rosterListCursor = step.mRow;
    w.rosterListTop = step.mTop;
    bool decide = BlNew(g_DecideButton);
    const bool leftDown = BlMouse(kBlLeft);
    if (gCursorServices().mMouseMoved() || leftDown) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        for (int32_t i = 0; i < rows; ++i) {
            // header must be the value Draw gets, or clicks land on the wrong row. With a header
            // of 28, row 2 covers y 197 to 224.
            const int32_t top = 113 + header + kBlRowH * i;
            if (mx < 594 || mx >= 896 || my < top || my >= top + kBlRowH) continue;
            if (i != w.rosterListCursor) gPlaySe(kBlSeCursor);
            w.rosterListCursor = i;
            decide = decide || leftDown;
            break;
        }
    }
    if (BlMouse(kBlWheelUp)) w.rosterListTop = w.rosterListTop > kBaseListRows ? w.rosterListTop - kBaseListRows : 0;
    // The top stops at n - kBaseListRows, so the last page stays full; a list that fits on one
    // page gives 0.
    if (BlMouse(kBlWheelDown)) {
        const int32_t last = n > kBaseListRows ? n - kBaseListRows : 0;
        w.rosterListTop = w.rosterListTop + kBaseListRows < last ? w.rosterListTop + kBaseListRows : last;
    }
    // A press or a drag on the scroll bar, whose track is the rows' height
    // inside the list window's end margins.
    if (leftDown || (BlMouse(kBlLeftHeld) && gCursorServices().mMouseMoved())) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        const int32_t barY = 113 + header + 6;
        if (mx >= 896 && mx < 916 && my >= barY && my < barY + rows * kBlRowH)
            w.rosterListTop = gListBarTop(my, barY, rows * kBlRowH, n, kBaseListRows);
    }
    // Cancel returns at once, so a decide in the same frame deploys no one.
    if (BlNew(g_CancelButton) || BlMouse(kBlRight)) {
        gPlaySe(kBlSeCancel);
        gPopBattlePhase();
        return hintFlag;
    }
    if (!BlFlag(3401) && (BlNew(9) || HintClick(1) || BlMouse(kBlMiddle))) {
        gPlaySe(kBlSeMenu);
        w.baseListState = 1;
        return hintFlag;
    }
    if (BlNew(6) || HintClick(2)) {
        gPlaySe(kBlSeAccept);
        gPushBattlePhase(BATTLE_PHASE_STATUS_VIEW);
        return hintFlag;
    }
    if (decide) {
        Deploy();
    } else if (BlNew(10)) {
        StepPage(-1);
    } else if (BlNew(13) || HintClick(3)) {
        StepPage(1);
    }
    return hintFlag;
}

void SortMenuInput() {
    stcBattleWork& w = g_BattleWork;
    const int32_t n = ListCount();
    if (n > kBaseListRows) {
        const int32_t last = n - kBaseListRows;
        // Both arguments are worked out before the body assigns the top, so end still tests the
        // old position. Reaching an end resets the button states.
        const auto move = [&](int32_t top, bool end) {
            w.rosterListTop = top;
            gPlaySe(kBlSeCursor);
            if (end) gResetButtonStates();
        };
        // Single steps wrap round: with last at 4, a top of 3 goes to 4, and 4 goes to 0. The page
        // steps below stop at the ends instead.
        if (BlNew(13)) move(w.rosterListTop >= last ? 0 : w.rosterListTop + 1, w.rosterListTop + 1 >= last);
        else if (BlNew(10)) move(w.rosterListTop <= 0 ? last : w.rosterListTop - 1, w.rosterListTop - 1 <= 0);
        else if (BlNew(14)) move(w.rosterListTop + kBaseListRows > last ? last : w.rosterListTop + kBaseListRows,
                                 w.rosterListTop + kBaseListRows >= last);
        else if (BlNew(11)) move(w.rosterListTop < kBaseListRows ? 0 : w.rosterListTop - kBaseListRows,
                                 w.rosterListTop <= kBaseListRows);
    }
    if (BlNew(3)) {
        w.baseListSortKey = static_cast<uint8_t>(w.baseListSortKey == 0 ? kBlSortKeys - 1 : w.baseListSortKey - 1);
        gPlaySe(kBlSeCursor);
    } else if (BlNew(1)) {
        w.baseListSortKey = static_cast<uint8_t>(w.baseListSortKey >= kBlSortKeys - 1 ? 0 : w.baseListSortKey + 1);
        gPlaySe(kBlSeCursor);
    }
    if (BlNew(g_CancelButton) || BlMouse(kBlRight)) {
        gPlaySe(kBlSeCancel);
        w.baseListState = 0;
        return;
    }
    bool decide = BlNew(g_DecideButton);
    const bool leftDown = BlMouse(kBlLeft);
    if (gCursorServices().mMouseMoved() || leftDown) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        const int32_t left = BlLanguage() >= 2 && BlLanguage() <= 5 ? 724 : 748;
        for (int32_t k = 0; k < kBlSortKeys; ++k) {
            const int32_t top = 247 + kBlRowH * k;
            if (mx < left || mx >= 912 || my < top || my >= top + kBlRowH) continue;
            if (k != w.baseListSortKey) gPlaySe(kBlSeCursor);
            w.baseListSortKey = static_cast<uint8_t>(k);
            decide = decide || leftDown;
            break;
        }
    }
    if (!decide) return;
    // Key 7 is refused under flag 2512, the same case in which Draw gives that row another text.
    if (w.baseListSortKey == 7 && BlFlag(2512)) {
        gPlaySe(kBlSeRefuse);
        return;
    }
    gPlaySe(kBlSeAccept);
    // The sort starts with the next call. Cursor and top go to 0 because the old position could
    // point at someone else in the new order.
    w.baseListState = 2;
    w.rosterListCursor = 0;
    w.rosterListTop = 0;
}

void DrawText(int32_t x, int32_t y, uint32_t id, const int32_t* colour = g_UiColorBase) {
    const char* t = gGetText(id);
    gDrawText(x, y, 20, colour, t != nullptr ? t : "", 0, 0);
}

void Draw(int32_t header, bool hintFlag) {
    stcBattleWork& w = g_BattleWork;
    const stcBattleListHooks& hooks = gBattleListHooks();
    const int32_t n = ListCount();
    const int32_t state = w.baseListState;
    gDrawWindowFrame(594, 73, 45, 318, 40 + header, 7);
    char count[128];
    const char* f = gGetText(60211);
    gFormatMessageV(count, sizeof count, f != nullptr ? f : "", gGetDeployableCount());
    gDrawText(604, 81, 20, g_UiColorBase, count, 0, 0);
    if (header != 0) DrawText(604, 109, 80549);
    const int32_t rows = n < kBaseListRows ? n : kBaseListRows;
    const int32_t listTop = 113 + header;
    gDrawWindowFrame(594, listTop, 45, 302, rows * kBlRowH + 12, 7);
    for (int32_t i = 0; i < rows && w.rosterListTop + i < n; ++i) {
        const int32_t e = w.rosterListTop + i;
        const stcCharaRecord& r = g_GameWork.roster[w.baseList[e]];
        // Type 4 replaces the origin colour if the entry cannot be deployed now: the count is used
        // up or its status forbids it.
        int32_t colourType = r.origin != 0 ? 1 : 0;
        if (gGetDeployableCount() == 0 || w.baseListStatus[e] != kBaseMayComeOut) colourType = 4;
        hooks.mCharaNameWithPortrait(604, listTop + 6 + kBlRowH * i, 20, &r, colourType,
                                     state == 0 && i == w.rosterListCursor ? 1 : 0);
    }
    if (n > 0) {
        gDrawScrollBar(896, listTop, 45, 16, rows * kBlRowH + 12, w.rosterListTop, kBaseListRows, n);
        hooks.mScrollArrows(594, listTop, 302, rows * kBlRowH + 12, w.rosterListTop, kBaseListRows, n);
    }
    if (state == 0) gDrawCursorArrow(604, listTop + 6 + kBlRowH * w.rosterListCursor, 19, 1);
    const int32_t chosen = w.rosterListTop + w.rosterListCursor;
    if (!BlFlag(4093) && chosen >= 0 && chosen < n) {
        // gRecalcCharacter works on a copy, so the roster record keeps its values while the result
        // is displayed.
        stcCharaRecord copy = g_GameWork.roster[w.baseList[chosen]];
        gRecalcCharacter(&copy, 1, 0);
        hooks.mNameClassLine(48, 321, &copy, hintFlag ? 1 : 0);
        hooks.mCommitteeIcons(48, 281, &copy);
    }
    if (state != 0 && !BlFlag(3401)) {
        const int32_t lang = BlLanguage();
        // The right edge stays at 912 and a wider menu grows to the left: width 164 starts at x
        // 748.
        const int32_t width = (lang >= 2 && lang <= 4) ? 188 : (lang == 5 ? 212 : 164);
        gDrawWindowFrame(912 - width, 241, 10, width, 264, 7);
        // Indexed by sort key, so the order must match the keys that gSortBaseList takes.
        static constexpr uint32_t kKeys[kBlSortKeys] = {10240, 10035, 10036, 10037, 10038, 10039, 10040, 10041, 10876};
        for (int32_t k = 0; k < kBlSortKeys; ++k) {
            const uint32_t id = k == 7 && BlFlag(2512) ? 10008 : kKeys[k];
            DrawText(922 - width, 247 + kBlRowH * k, id);
        }
        gDrawCursorArrow(922 - width, 247 + kBlRowH * w.baseListSortKey, 9, 1);
    }
}

}  // namespace

// Looks up the nonzero numbers of the group in the roster and answers true at the first matching
// record with no active unit. A group number out of range answers false.
bool gBaseGroupHasWaiting(int32_t group) {
    if (group < 0 || group >= kBaseSquadListCount) return false;
    const int32_t roster = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount;
    // The count is capped at the array's size, so a larger stored count cannot run past the
    // roster.
    const int32_t count = roster < static_cast<int32_t>(std::size(g_GameWork.roster)) ? roster
                                                                                      : static_cast<int32_t>(std::size(g_GameWork.roster));
    const uint16_t* list = gBaseSquadList(group);
    for (int32_t i = 0; i < kBaseSquadListLength; ++i) {
        const int32_t id = list[i];
        if (id == 0) continue;
        for (int32_t k = 0; k < count; ++k) {
            const stcCharaRecord& r = g_GameWork.roster[k];
            if (static_cast<int32_t>(r.charaNumber) != id) continue;
            bool onMap = false;
            // Units are matched by record address, not by number, so two records with the same
            // number are told apart.
            for (const clsCharacter& u : g_BattleUnits) onMap = onMap || (u.mIsActive() && u.mRecord == &r);
            if (!onMap) return true;
        }
    }
    return false;
}

void gBaseListPhase() {
    stcBattleWork& w = g_BattleWork;
    const int32_t header = HeaderShown() ? kBlRowH : 0;
    bool hintFlag = false;
    switch (w.baseListState) {
    case 0: hintFlag = ListInput(header); break;
    case 1: SortMenuInput(); break;
    case 2:
        // The sort is called again on each pass through this state until it answers nonzero; the
        // menu then takes input again.
        if (gSortBaseList(w.baseListSortKey, 100) != 0) w.baseListState = 1;
        break;
    default: w.baseListState = 0; break;
    }
    // Input may have popped, pushed or replaced the phase, so the current one is checked again and
    // a list that was just left is not drawn.
    if (gGetBattlePhase() == BATTLE_PHASE_ROSTER_LIST) Draw(header, hintFlag);
}
