/*
 * Runs the gate's screen as a state machine over one record, whose subscreen field names the part
 * that is active. Each frame the task draws the background, then the dispatcher resets the record
 * if that was never done, updates the active part and draws it. The top menu turns a chosen entry
 * into a subscreen number and clears the views that part will use; a part ends by setting the
 * number back to 0. The remaining functions are lookups and rules on items, 20-floor blocks and
 * raids, which work without the record.
 */
#include "game/rt560e/task/itemworld/item_world_gate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/item_world_run.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/itemworld/item_world_hooks.h"
#include "game/rt560e/task/itemworld/item_world_shared.h"
#include "game/rt560e/task/itemworld/run_start.h"

using namespace ItemWorldGate;

// All zero is not yet a usable state, since the list capacities would be 0; gResetSubscreenMenu
// must run first.
stcSubscreenMenuState g_SubscreenMenuState = {};

namespace {

bool g_GateStateBuilt = false;

// The flag is set inside gResetSubscreenMenu, so an explicit reset before the first frame counts
// as the build and is not repeated here.
void BuildOnce(stcSubscreenMenuState* state) {
    if (g_GateStateBuilt) return;
    gResetSubscreenMenu(state);
}

// Both tables are indexed by entry kind, not by menu row. Without the raid the rows hold kinds 0,
// 2, 3, 4, 5, so row 1 shows text 10230.
constexpr int32_t kMenuTexts[6] = {10228, 10229, 10230, 10231, 80659, 10415};
constexpr int32_t kMenuHelps[6] = {40014, 40173, 40010, 40003, 80660, 40013};

// Menu width in units of 24 pixels, by language: 10 units make a window 260 wide with the margin
// of 20. Update and draw both use it, which keeps the click areas on the drawn rows.
int32_t MenuUnits() {
    const uint32_t lang = Language();
    return lang == 2 ? 11 : (lang == 4 || lang == 5 ? 5 : 10);
}

bool AnyCrewHasMembers() {
    for (const clsPirate& crew : g_GameWork.pirates) {
        if (crew.mMemberCount > 0) return true;
    }
    return false;
}

void ClearViews(stcSubscreenMenuState* s, int32_t lists) {
    for (int32_t i = 0; i < lists; ++i) s->cursor[i] = s->top[i] = 0;
}

// Opens the sub-screen of a kind with its cursors, scroll positions and phases at 0, so nothing is
// left over from an earlier visit. Kind 5 is handled by the caller, because its talk may fail to
// start.
void ChooseMenuEntry(stcSubscreenMenuState* s, int32_t kind) {
    switch (kind) {
        case 0:
        case 3:
        case 1:
            // The numbers differ from the kinds: 0 opens sub-screen 1, 3 opens 3 and 1 opens 4.
            s->subscreen = kind == 0 ? 1 : (kind == 3 ? 3 : 4);
            s->confirmFlag = 0;
            s->listIndex = 0;
            s->entryPhase = s->raidPhase = 0;
            ClearViews(s, 2);
            break;
        case 2:
            s->subscreen = 2;
            s->transferPhase = s->listIndex = s->targetListIndex = 0;
            ClearViews(s, 2);
            s->targetCursor[0] = s->targetCursor[1] = s->targetTop[0] = s->targetTop[1] = 0;
            s->subCursor = s->subTop = 0;
            break;
        case 4:
            s->subscreen = 5;
            s->listIndex = s->targetListIndex = 0;
            s->storagePhase = 0;
            s->entryPhase = 0;
            // The storage works with three lists, so a third view is cleared and it gets
            // capacities of its own.
            ClearViews(s, 3);
            s->storageListCapacity[0] = kBagCapacity;
            s->storageListCapacity[1] = 256;
            s->storageListCapacity[2] = kWarehouseCapacity;
            break;
        default: break;
    }
}

}  // namespace

void gResetSubscreenMenu(stcSubscreenMenuState* s) {
    g_GateStateBuilt = true;
    SetRunStarted(false);
    s->subscreen = 0;
    s->menuCursor = 0;
    s->listIndex = 0;
    s->transferPhase = s->raidPhase = s->entryPhase = s->sortRequest = 0;
    s->confirmFlag = 0;
    s->itemCountAtEntry[0] = static_cast<int16_t>(g_GameWork.g_ItemListCounts[0]);
    s->itemCountAtEntry[1] = static_cast<int16_t>(g_GameWork.g_ItemListCounts[1]);
    s->listCapacity[0] = kBagCapacity;
    s->listCapacity[1] = kWarehouseCapacity;
    std::fill(std::begin(s->menuEntries), std::end(s->menuEntries), static_cast<int8_t>(-1));
    s->menuEntryCount = 0;
    s->crewCursor = 0;
    s->habitCursor = 0;
    s->pairRelation = 0;
    gSetItemWorldMode(0);
    // Leaving the top menu sets this mode to 1.
    gSetDirectionInputMode(2);
}

void gBuildSubscreenMenuEntries(stcSubscreenMenuState* s) {
    s->menuEntryCount = 0;
    std::fill(std::begin(s->menuEntries), std::end(s->menuEntries), static_cast<int8_t>(-1));
    // Kind 1 is left out, not greyed, when a raid is impossible; the later entries then move up
    // one row.
    const bool raid = AnyCrewHasMembers() && gCheckGameFlag(4214) != 0;
    for (int8_t kind = 0; kind < 6; ++kind) {
        if (kind == 1 && !raid) continue;
        s->menuEntries[s->menuEntryCount++] = kind;
    }
}

int32_t gCheckCrewRaidAvailable() {
    if (!AnyCrewHasMembers()) return 1;
    return gCheckGameFlag(4214) != 0 ? 0 : 2;
}

void gSubscreenTopMenuUpdate(stcSubscreenMenuState* s) {
    // Rebuilt before the early return, so the list is current for the draw even while a popup
    // blocks input.
    gBuildSubscreenMenuEntries(s);
    const int32_t n = s->menuEntryCount;
    const int32_t w = 24 * MenuUnits() + 20;
    if (PopupShown() || n == 0) return;
    stcListCursor out{};
    gUpdateListCursor(&out, s->menuCursor, 0, n, n, 1);
    // The entry count can shrink between frames when the raid drops out, so the cursor is held to
    // the rows that exist.
    s->menuCursor = std::clamp(out.mRow, 0, n - 1);
    if (MouseMoved() || Mouse(kLeftPress)) {
        for (int32_t i = 0; i < n; ++i) {
            // These rows must match gSubscreenTopMenuDraw: its text starts at 437 - (kRow * n +
            // 12) + 6, which is 431 - kRow * n.
            if (!MouseIn(912 - w, 431 - kRow * n + kRow * i, 912, 459 - kRow * n + kRow * i)) continue;
            if (s->menuCursor != i) gPlaySe(2);
            s->menuCursor = i;
        }
    }
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        gStartScript(kLeaveFacilityScript, nullptr);
        gSetDirectionInputMode(1);
        return;
    }
    if (!(Pressed(g_DecideButton) || Mouse(kLeftPress))) return;
    Consume();
    const int32_t kind = s->menuEntries[s->menuCursor];
    // With both item lists empty only the talk remains usable; the draw shades the other entries
    // by the same test.
    if (BothListsEmpty() && kind != 5) {
        gPlaySe(4);
        return;
    }
    if (kind == 5) {
        // A negative result means no talk was started. The menu then stays, since sub-screen 7
        // does nothing but wait for a talk to end.
        const int32_t talk = script.mStartTalk(gCheckGameFlag(3221) != 0 ? 2002123 : 2002101, 0, 0, nullptr);
        if (talk < 0) {
            gPlaySe(4);
            return;
        }
        s->subscreen = 7;
    } else {
        ChooseMenuEntry(s, kind);
    }
    gPlaySe(1);
}

void gSubscreenTopMenuDraw(stcSubscreenMenuState* s) {
    const int32_t n = s->menuEntryCount;
    const int32_t w = 24 * MenuUnits() + 20;
    const int32_t h = kRow * n + 12;
    const int32_t x = 912 - w, y = 437 - h;
    DrawFacilityCaption(7, 35, 20);
    DrawWindow(x, y, 35, w, h);
    const bool empty = BothListsEmpty();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t kind = s->menuEntries[i];
        const int32_t* colour = empty && kind != 5 ? g_UiColorShade : g_UiColorBase;
        DrawTextAt(x + 10, y + 6 + kRow * i, 20, colour, Text(kMenuTexts[kind]));
    }
    if (n > 0) {
        gDrawCursorArrow(x + 10, y + 6 + kRow * s->menuCursor, 10, 1);
        DrawHelpBar(Text(kMenuHelps[s->menuEntries[std::clamp(s->menuCursor, 0, n - 1)]]), 0);
    }
}

void gSubscreenMenuDispatch(stcSubscreenMenuState* s) {
    BuildOnce(s);
    // The draw below uses the screen that was active before the update. When the menu opens the
    // habit transfer, this frame still draws the menu, and the transfer is drawn only after its
    // own first update.
    const int32_t shown = s->subscreen;
    switch (shown) {
        case 0: gSubscreenTopMenuUpdate(s); break;
        case 1: gItemWorldEntryUpdate(s); break;
        case 2: gHabitTransferUpdate(s); break;
        case 3: gHabitMergeUpdate(s); break;
        case 4: gCrewRaidUpdate(s); break;
        case 5: gHabitStorageUpdate(s); break;
        case 6: gHabitStorageManageUpdate(s); break;
        case 7:
            if (!script.mIsTalkActive()) s->subscreen = 0;
            break;
        default: s->subscreen = 0; break;
    }
    switch (shown) {
        case 0: gSubscreenTopMenuDraw(s); break;
        case 1: gItemWorldEntryDraw(s); break;
        case 2: gHabitTransferDraw(s); break;
        case 3: gHabitMergeDraw(s); break;
        case 4: gCrewRaidDraw(s); break;
        case 5: gHabitStorageDraw(s); break;
        case 6: gHabitStorageManageDraw(s); break;
        default: break;
    }
}

void gSubscreenMenuTask(int32_t) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    gBgDrawFullScreenTexture(1, kWhite);
    gSubscreenMenuDispatch(&g_SubscreenMenuState);
}

// Entries are checked against the capacity, not the number of items held. An unused slot therefore
// gives a valid pointer, and callers must test itemId for 0 as well as the pointer for null.
stcItemWork* gGateListItem(int32_t list, int32_t entry) {
    if (list == 0) return entry >= 0 && entry < kBagCapacity ? &g_GameWork.bag[entry] : nullptr;
    if (list == 1) return entry >= 0 && entry < kWarehouseCapacity ? &g_GameWork.warehouse[entry] : nullptr;
    return nullptr;
}

// ---- the item fields

namespace {
// The block done flags: item record bytes 496-500 (tail 24-28), which no
// other rule reads.
constexpr size_t kBlockDoneTail = 24;
}  // namespace

int32_t gItemFloorLimit(const stcItemWork& item) { return static_cast<int16_t>(item.word204); }
int32_t gItemReachedFloor(const stcItemWork& item) { return gItemLastFloor(&item); }
uint8_t* gItemBlockDoneFlags(stcItemWork& item) { return item.tail + kBlockDoneTail; }
const uint8_t* gItemBlockDoneFlags(const stcItemWork& item) { return item.tail + kBlockDoneTail; }

// A block is open once its last floor has been reached and its done flag is still 0: block 2 needs
// 60 floors.
bool gIsItemBlockOpen(const stcItemWork& item, int32_t block) {
    if (block < 0 || block >= kItemBlockCount) return false;
    return gItemBlockDoneFlags(item)[block] == 0 && gItemReachedFloor(item) >= 20 * (block + 1);
}

int32_t gListOpenItemBlocks(const stcItemWork& item, int16_t* out) {
    // Only whole blocks below the limit count: limits 29, 59 and 99 give 1, 3 and 5 blocks.
    const int32_t blocks = std::min((gItemFloorLimit(item) + 1) / 20, kItemBlockCount);
    int32_t n = 0;
    for (int32_t k = 0; k < blocks; ++k) {
        if (gIsItemBlockOpen(item, k)) out[n++] = static_cast<int16_t>(k);
    }
    return n;
}

int32_t gCrewRaidItemLevel(const stcItemWork& item, int32_t floorCounter, int32_t roll) {
    const int32_t rank = static_cast<int8_t>(item.baseRank);
    // Each division drops its remainder: rank 30, counter 14 and roll 2 give 30 + 10 + 3 + 2 = 45.
    // Under flag 3221 that becomes 180 and is held to 70, while a sum of 0 is raised to 1.
    int32_t f = rank + rank / 3 + (floorCounter + 1) / 5 + roll;
    if (gCheckGameFlag(3221) != 0) f *= 4;
    return std::clamp(f, 1, 70);
}

// Searches in table order and also gives null while the table has no rows loaded, so callers must
// be ready for null.
const uint8_t* gFindRaidShipRow() {
    if (g_ShipDat.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_ShipDat.mCount; ++i) {
        const uint8_t* row = g_ShipDat.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row + kShipRowType) == kRaidShipType) return row;
    }
    return nullptr;
}
