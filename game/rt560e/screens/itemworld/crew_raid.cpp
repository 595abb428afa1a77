// Sub-screen 4 of the item-world gate: one of the player's pirate crews
// raids a cleared 20-floor block of an item's world.

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/battle/item_world_run.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/itemworld/item_world_gate.h"
#include "game/rt560e/screens/itemworld/item_world_hooks.h"
#include "game/rt560e/screens/itemworld/item_world_shared.h"
#include "game/rt560e/screens/itemworld/run_start.h"

using namespace ItemWorldGate;

namespace {

// Walks the player through choosing an item, one of its 20-floor blocks, a crew and a yes or no,
// then sets up the run and starts its script. raidPhase holds the current step, and the update and
// draw entry points both branch on it, while cursors in the shared menu state carry the choices
// forward. Choosing an item fills blockList, which the later steps index, so that step has to come
// first. The run's globals are written only after the confirmation, once the item, block and ship
// row have been checked again.
constexpr int32_t kRaidItem = 0, kRaidBlock = 1, kRaidCrew = 3, kRaidConfirm = 4;

// The entry number is the first visible row plus the cursor row of the active list. The result can
// be null or an item with itemId 0, so callers test both before using it.
stcItemWork* RaidItem(const stcSubscreenMenuState* s) {
    const int32_t l = s->listIndex == 1 ? 1 : 0;
    return gGateListItem(l, s->top[l] + s->cursor[l]);
}

int32_t BlockRows(const stcSubscreenMenuState* s) { return std::min<int32_t>(s->blockCount, 6); }

// Turns the cursor position into a block number through blockList: subTop 2 and subCursor 1 read
// blockList[3]. A position outside the filled part of the list gives -1.
int32_t ChosenBlock(const stcSubscreenMenuState* s) {
    const int32_t i = s->subTop + s->subCursor;
    return i >= 0 && i < s->blockCount && i < 64 ? s->blockList[i] : -1;
}

// Has the shape of a test on one item because gCrewRaidDraw hands it to DrawListWindows. The
// listed blocks themselves are thrown away and only the count matters.
bool NoOpenBlock(const stcItemWork& item) {
    int16_t blocks[kItemBlockCount];
    return gListOpenItemBlocks(item, blocks) == 0;
}

// Use the returned pointer, not out: only a crew of kOwnCrewKind has its name copied there, and
// other crews return a game text and leave out untouched. size must be at least 1.
const char* CrewLabel(int32_t crew, char* out, int32_t size) {
    const clsPirate& c = g_GameWork.pirates[crew];
    if (c.mKind == kOwnCrewKind) {
        // mName may fill its array without a terminator, so the scan is bounded. The copy is cut
        // to size - 1 bytes to leave room for the zero.
        const size_t n = strnlen(c.mName, sizeof c.mName);
        const size_t kept = std::min(n, static_cast<size_t>(size - 1));
        std::memcpy(out, c.mName, kept);
        out[kept] = '\0';
        return out;
    }
    return Text(10236 + crew);
}

// The mouse areas in UpdateCrews and the window in gCrewRaidDraw both take their width from here,
// which keeps clicks lined up with the drawn labels.
int32_t CrewLabelWidth() {
    int32_t w = 0;
    char label[64];
    for (int32_t j = 0; j < 3; ++j) w = std::max(w, gGetTextWidth(CrewLabel(j, label, sizeof label), 1.0f));
    return w;
}

void ItemChosen(stcSubscreenMenuState* s) {
    const stcItemWork* item = RaidItem(s);
    if (item == nullptr || item->itemId == 0) {
        gPlaySe(4);
        return;
    }
    int16_t blocks[kItemBlockCount];
    const int32_t n = gListOpenItemBlocks(*item, blocks);
    // The count is stored even when it is 0, so blockCount never keeps the value of an item chosen
    // earlier.
    s->blockCount = static_cast<int16_t>(n);
    for (int32_t i = 0; i < n; ++i) s->blockList[i] = blocks[i];
    if (n == 0) {
        gPlaySe(4);
        return;
    }
    gPlaySe(1);
    s->raidPhase = kRaidBlock;
    s->subCursor = s->subTop = 0;
}

// Keys move the cursor first, then the mouse may override it. Cancel is handled before decide, so
// it wins if both arrive in the same frame.
void UpdateBlocks(stcSubscreenMenuState* s) {
    const int32_t rows = BlockRows(s);
    stcListCursor out{};
    gUpdateListCursor(&out, s->subCursor, s->subTop, s->blockCount, rows, 1);
    s->subCursor = out.mRow;
    s->subTop = out.mTop;
    bool decide = Pressed(g_DecideButton);
    const int32_t x0 = LanguageEnOrFr() ? 638 : 628;
    for (int32_t r = 0; r < rows; ++r) {
        // A resting pointer is ignored. Without the moved-or-clicked test it would pull the cursor
        // back to its row after each key press.
        if (!MouseIn(x0, 109 + kRow * r, 912, 137 + kRow * r) || !(MouseMoved() || Mouse(kLeftPress))) continue;
        if (s->subCursor != r) gPlaySe(2);
        s->subCursor = r;
        decide = decide || Mouse(kLeftPress);
    }
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        s->raidPhase = kRaidItem;
        return;
    }
    if (!decide) return;
    Consume();
    const stcItemWork* item = RaidItem(s);
    if (item == nullptr || !gIsItemBlockOpen(*item, ChosenBlock(s))) {
        gPlaySe(4);
        return;
    }
    gPlaySe(1);
    s->raidPhase = kRaidCrew;
}

void UpdateCrews(stcSubscreenMenuState* s) {
    const int32_t w = CrewLabelWidth();
    if (PressedOrHeld(3)) {
        Consume();
        gPlaySe(2);
        // The cursor wraps over the three crews: up from 0 goes to 2, and down from 2 goes to 0.
        // Button states are reset on arrival at the end row, not on the wrap itself.
        s->crewCursor = static_cast<int16_t>(s->crewCursor - 1 < 0 ? 2 : s->crewCursor - 1);
        if (s->crewCursor == 0) gResetButtonStates();
    } else if (PressedOrHeld(1)) {
        Consume();
        gPlaySe(2);
        s->crewCursor = static_cast<int16_t>(s->crewCursor + 1 > 2 ? 0 : s->crewCursor + 1);
        if (s->crewCursor == 2) gResetButtonStates();
    }
    bool decide = Pressed(g_DecideButton);
    for (int32_t j = 0; j < 3; ++j) {
        if (!MouseIn(608 - w, 109 + kRow * j, 628, 137 + kRow * j) || !(MouseMoved() || Mouse(kLeftPress))) continue;
        if (s->crewCursor != j) gPlaySe(2);
        s->crewCursor = static_cast<int16_t>(j);
        decide = decide || Mouse(kLeftPress);
    }
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        s->raidPhase = kRaidBlock;
        return;
    }
    if (!decide) return;
    Consume();
    const int32_t crew = std::clamp<int32_t>(s->crewCursor, 0, 2);
    // A crew without members can be highlighted but not chosen. The popup leaves raidPhase alone,
    // so the player stays on the crew list.
    if (g_GameWork.pirates[crew].mMemberCount > 0) {
        gPlaySe(1);
        s->raidPhase = kRaidConfirm;
        return;
    }
    Popup(kPopupY, 60, g_UiColorRed, 20229, 0);
    gPlaySe(4);
}

// Combines the ship table row with the crew's own three ship values. The crew values are narrowed
// to one byte each, and mShipValues[2] goes to mCrewShip3, so the assignment order below does not
// follow the array order.
stcBattleShipInfo RaidShipInfo(const uint8_t* row, const clsPirate& crew) {
    stcBattleShipInfo info{};
    info.mKind[0] = 1;
    info.mKind[1] = 11;
    info.mRowByte8 = row[kShipRowByte8];
    info.mCrewShip3 = static_cast<uint8_t>(crew.mShipValues[2]);
    info.mShipPart = row[kShipRowPart];
    info.mCrewShip1 = static_cast<uint8_t>(crew.mShipValues[0]);
    info.mCrewShip2 = static_cast<uint8_t>(crew.mShipValues[1]);
    info.mRowId = Zant::Core::ReadU16(row + kShipRowId);
    info.mWord = 0;
    const char* name = reinterpret_cast<const char*>(row + kShipRowName);
    // The name is limited to kShipRowNameBytes - 1 characters, so a row that fills the field still
    // ends in a zero.
    const size_t n = strnlen(name, kShipRowNameBytes - 1);
    std::memcpy(info.mName, name, n);
    info.mName[n] = '\0';
    return info;
}

void StartRaid(stcSubscreenMenuState* s) {
    const int32_t l = s->listIndex == 1 ? 1 : 0;
    const int32_t entry = s->top[l] + s->cursor[l];
    stcItemWork* item = gGateListItem(l, entry);
    const int32_t block = ChosenBlock(s);
    const uint8_t* shipRow = gFindRaidShipRow();
    // Everything that can refuse the raid is tested before the first change. The open-block test
    // also protects the write to the done flags, which uses block as an index.
    if (item == nullptr || item->itemId == 0 || !gIsItemBlockOpen(*item, block) || shipRow == nullptr) {
        gPlaySe(4);
        return;
    }
    const int32_t crew = std::clamp<int32_t>(s->crewCursor, 0, 2);
    // Blocks count from 0 and floors from 1, so block 2 covers floors 41 to 60 and lastFloor is
    // 60.
    const int32_t lastFloor = 20 * (block + 1);
    clsRunStart start(l, entry);
    TakeSnapshotAndResetFloor();
    gSetBattleCrewNumber(static_cast<uint8_t>(crew));
    const stcBattleShipInfo ship = RaidShipInfo(shipRow, g_GameWork.pirates[crew]);
    gSetBattleShipInfo(ship);
    // The work is done on a copy because the list entry is removed further down. The block is
    // marked as done in this copy, which then becomes g_ItemWorldItem.
    stcItemWork raided = *item;
    gItemBlockDoneFlags(raided)[block] = 1;
    // The random floor level is read here, before randomFloorLevel is overwritten with lastFloor.
    // The two offer rolls use different inputs: habits take the floor, items take this level.
    const int32_t level = gCrewRaidItemLevel(raided, gGetRandomFloorLevel(), gRand(2));
    raided.mRollHabitOffers(lastFloor);
    raided.mRollItemOffers(level);
    g_GameWork.g_ItemWorldItem = raided;
    ResetRunTallies();
    g_GameWork.randomFloorLevel = static_cast<uint16_t>(lastFloor);
    // The item already lives on in g_ItemWorldItem, so the entry can go. Later steps must not read
    // through item again.
    gRemoveItem(l, entry);
    g_BattlePirateCrew = g_GameWork.pirates[crew];
    g_RandomFloorInfo.mFloorPirateIds[0] = kOwnCrewKind;
    g_PirateShip.mSetSideShipId(0, ship.mShipPart);
    g_GameWork.g_MapType = 3;
    gSetGameFlag(3431);
    gClearGameFlag(3432);
    gSetGameFlag(3430);
    gSetDirectionInputMode(1);
    if (!start.mStartScript()) {
        gPlaySe(4);
        return;
    }
    gPlaySe(1);
    gSetBgmVolume(0, 30, 0);
}

void UpdateConfirm(stcSubscreenMenuState* s) {
    // A negative answer returns to the crew list, 0 means no answer yet, and a positive one goes
    // on to the checks below.
    const int32_t answer = UpdateYesNo(10239);
    if (answer < 0) {
        gPlaySe(3);
        s->raidPhase = kRaidCrew;
        return;
    }
    if (answer == 0) return;
    // Without a ship row of type 11 the battle would have no ship: refused
    // before anything changes.
    if (gFindRaidShipRow() == nullptr) {
        gPlaySe(4);
        return;
    }
    // If the party cannot deploy, raidPhase stays at the confirmation and nothing has been set up.
    if (PartyCanDeploy(90)) StartRaid(s);
}

void DrawBlockWindow(const stcSubscreenMenuState* s, const stcItemWork& item, bool cursor) {
    DrawWindow(628, 27, 35, 284, 76);
    gItemWorldGateHooks().mDrawItemName(&item, 638, 33, 34, 0);
    char line[256];
    gFormatMessageV(line, sizeof line, Text(60328), gItemReachedFloor(item), gItemFloorLimit(item) + 1);
    DrawTextAt(638, 69, 34, g_UiColorBase, line);
    const int32_t rows = BlockRows(s);
    DrawWindow(628, 103, 34, 284, kRow * rows + 12);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t i = s->subTop + r;
        if (i >= s->blockCount) break;
        // The row shows the block's last floor, so block 0 reads 20 and block 4 reads 100.
        gFormatMessageV(line, sizeof line, Text(60420), 20 * (s->blockList[i] + 1));
        DrawTextAt(638, 109 + kRow * r, 33, g_UiColorBase, line);
    }
    if (cursor) gDrawCursorArrow(638, 109 + kRow * s->subCursor, 10, 1);
    DrawScrollArrows(628, 103, 284, kRow * rows + 12, s->subTop, rows, s->blockCount);
}

}  // namespace

// Input is ignored while a popup is up or once a run has started, so a second confirmation cannot
// start the raid twice.
void gCrewRaidUpdate(stcSubscreenMenuState* s) {
    if (PopupShown() || RunStarted()) return;
    switch (s->raidPhase) {
        case kRaidItem:
            if (ChooseFromListPair(s, 315)) ItemChosen(s);
            break;
        case kRaidBlock: UpdateBlocks(s); break;
        case kRaidCrew: UpdateCrews(s); break;
        case kRaidConfirm: UpdateConfirm(s); break;
        // The phase numbers skip 2. That or another unknown value falls back to the item list on
        // this update.
        default: s->raidPhase = kRaidItem; break;
    }
}

void gCrewRaidDraw(stcSubscreenMenuState* s) {
    DrawListWindows(315, s->top, NoOpenBlock, 35, 35);
    const int32_t l = s->listIndex == 1 ? 1 : 0;
    DrawListCursor(315, l, s->top[l], s->cursor[l], s->raidPhase != kRaidItem);
    const stcItemWork* item = RaidItem(s);
    const bool hasItem = item != nullptr && item->itemId != 0;
    if (hasItem) DrawItemPages(item, 35);
    if (s->raidPhase == kRaidItem) {
        DrawPairHelpWindow(s);
        if (hasItem) {
            // Only complete blocks count: a floor limit of 99 gives 100 / 20 = 5, while 29 gives
            // 30 / 20 = 1. When the done flags add up to this number, the help bar switches to
            // text 40080.
            const int32_t blocks = std::min((gItemFloorLimit(*item) + 1) / 20, kItemBlockCount);
            int32_t done = 0;
            for (int32_t k = 0; k < kItemBlockCount; ++k) done += gItemBlockDoneFlags(*item)[k] != 0 ? 1 : 0;
            DrawHelpBar(Text(done == blocks ? 40080 : 40174), 0);
        } else {
            DrawHelpBar(Text(40174), 0);
        }
        return;
    }
    if (!hasItem) return;
    DrawBlockWindow(s, *item, s->raidPhase == kRaidBlock);
    if (s->raidPhase == kRaidBlock) {
        // ChosenBlock can return -1, which would give floor 0. Raising it to block 0 keeps the
        // preview at floor 20 or deeper.
        const int32_t block = std::max(ChosenBlock(s), 0);
        const int32_t floor = 20 * (block + 1);
        // Each division drops its remainder, so the order of the factors matters: a base of 10
        // gives 8 after the 85 percent step and then 20, not 21. A base of 5000 would give 10625
        // and is held at 9999. The 64-bit type keeps the products from overflowing.
        const int64_t level = std::min<int64_t>(
            9999, static_cast<int64_t>(gCalcItemWorldBaseLevel(item, floor)) * 85 / 100 * 250 / 100);
        char line[256];
        gFormatMessageV(line, sizeof line, Text(60114), item->name, floor, level);
        DrawHelpBar(line, 1);
        return;
    }
    const int32_t w = CrewLabelWidth();
    // The right edge stays at 628, next to the block window, and the box grows to the left. Its
    // left edge, 608 - w, is also where the mouse areas of UpdateCrews begin.
    DrawWindow(628 - (w + 20), 103, 19, w + 20, 96);
    char label[64];
    for (int32_t j = 0; j < 3; ++j) {
        // Crews drawn in the shade colour are the ones UpdateCrews refuses for having no members.
        const int32_t* colour = g_GameWork.pirates[j].mMemberCount > 0 ? g_UiColorBase : g_UiColorShade;
        DrawTextAt(638 - (w + 20), 109 + kRow * j, 18, colour, CrewLabel(j, label, sizeof label));
    }
    gDrawCursorArrow(638 - (w + 20), 109 + kRow * s->crewCursor, 10, 1);
    DrawHelpBar(Text(40112), 0);
    if (s->raidPhase == kRaidConfirm) DrawYesNo(10239);
}
