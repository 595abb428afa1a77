// Sub-screen 1 of the item-world gate: an item's world entered from the bag
// or the warehouse after a confirmation.

#include <cstdio>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/records/battle/item_world_run.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/itemworld/item_world_gate.h"
#include "game/rt560e/screens/itemworld/item_world_shared.h"
#include "game/rt560e/screens/itemworld/run_start.h"

using namespace ItemWorldGate;

namespace {

constexpr int32_t kEntryChoosing = 0, kEntryConfirming = 5;

// Both values are compared as signed 16-bit numbers, and only a reached floor above the limit
// counts as finished: with a limit of 30, an item at 30 can still be entered and one at 31 cannot.
bool WorldFinished(const stcItemWork& item) {
    return static_cast<int16_t>(gItemReachedFloor(item)) > static_cast<int16_t>(gItemFloorLimit(item));
}

// The slot is the first visible row plus the cursor's row in the window, so top 8 and cursor 3
// give entry 11. A listIndex other than 1 is read as list 0.
stcItemWork* EntryItem(const stcSubscreenMenuState* s) {
    const int32_t l = s->listIndex == 1 ? 1 : 0;
    return gGateListItem(l, s->top[l] + s->cursor[l]);
}

// Everything the run needs, then event script 13; all of it is put back when
// the script cannot start.
void EnterItemWorld(stcSubscreenMenuState* s) {
    const int32_t l = s->listIndex == 1 ? 1 : 0;
    const int32_t entry = s->top[l] + s->cursor[l];
    stcItemWork* item = gGateListItem(l, entry);
    // Returning here, before anything is saved or changed, leaves nothing to put back.
    if (item == nullptr || item->itemId == 0) return;
    // Must be built before the snapshot and every change below it, because what it takes here is
    // what a failed start puts back.
    clsRunStart start(l, entry);
    TakeSnapshotAndResetFloor();
    // The item is copied before gRemoveItem empties its slot. From here on the code reads the
    // copy, since the pointer refers to a list place that no longer holds this item.
    g_GameWork.g_ItemWorldItem = *item;
    gRemoveItem(l, entry);
    g_GameWork.randomFloorLevel = static_cast<uint16_t>(gItemReachedFloor(g_GameWork.g_ItemWorldItem));
    ResetRunTallies();
    gExitCounters().floorCountdown = 0;
    g_GameWork.g_MapType = 3;
    gSetGameFlag(3431);
    gClearGameFlag(3432);
    g_FloorPirateCrewA.mReset();
    g_FloorPirateCrewB.mReset();
    gRecordItemWorldEntry();
    gSetDirectionInputMode(1);
    // On failure mStartScript has already restored the item and the rest, so a sound is all that
    // is left to do. entryPhase is untouched, so the question stays open.
    if (!start.mStartScript()) {
        gPlaySe(4);
        return;
    }
    gPlaySe(1);
    gSetBgmVolume(0, 30, 0);
}

}  // namespace

void gItemWorldEntryUpdate(stcSubscreenMenuState* s) {
    // After a successful start entryPhase is still kEntryConfirming. RunStarted is what stops a
    // second answer from entering the world again.
    if (script.mIsAnyScriptRunning() || PopupShown() || RunStarted()) return;
    if (s->entryPhase == kEntryConfirming) {
        const int32_t answer = UpdateYesNo(10017);
        if (answer < 0) {
            gPlaySe(3);
            s->entryPhase = kEntryChoosing;
        } else if (answer > 0) {
            // When nobody can deploy, PartyCanDeploy shows its own popup and the phase stays at
            // confirming, so the player returns to the question once the popup is gone.
            if (PartyCanDeploy(120)) EnterItemWorld(s);
        }
        return;
    }
    // False covers both no choice and a cancel; on a cancel the call has already set subscreen to
    // 0.
    if (!ChooseFromListPair(s, 320)) return;
    const stcItemWork* item = EntryItem(s);
    if (item == nullptr || item->itemId == 0 || WorldFinished(*item)) {
        gPlaySe(4);
        return;
    }
    s->entryPhase = kEntryConfirming;
    gPlaySe(1);
}

void gItemWorldEntryDraw(stcSubscreenMenuState* s) {
    DrawListWindows(320, s->top, [](const stcItemWork& item) { return WorldFinished(item); }, 20, 20);
    const int32_t l = s->listIndex == 1 ? 1 : 0;
    DrawListCursor(320, l, s->top[l], s->cursor[l], false);
    const stcItemWork* item = EntryItem(s);
    const bool hasItem = item != nullptr && item->itemId != 0;
    if (s->entryPhase == kEntryChoosing) {
        if (hasItem && !script.mIsAnyScriptRunning()) {
            if (WorldFinished(*item)) {
                DrawHelpBar(Text(40102), 0);
            } else {
                const int32_t reached = gItemReachedFloor(*item);
                // The level shown is 85 percent of the calculated one, rounded down by integer
                // division: 50 gives 4250 / 100 = 42. Multiplying first keeps the precision.
                const int32_t level = gCalcItemWorldEnemyLevel(item, reached) * 85 / 100;
                char line[256];
                gFormatMessageV(line, sizeof line, Text(60115), item->name, reached + 1, level);
                DrawHelpBar(line, 1);
            }
        }
        DrawPairHelpWindow(s);
    } else if (s->entryPhase == kEntryConfirming) {
        DrawYesNo(10017);
    }
    if (hasItem) DrawItemPages(item, 20);
}
