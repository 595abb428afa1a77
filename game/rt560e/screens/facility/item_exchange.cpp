// The item exchange (task 42): a menu with the three tallies, then the list
// of offers; taking an offer puts its item into the bag, or the warehouse
// when the bag is full.

#include "game/rt560e/screens/facility/item_exchange.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_list.h"
#include "game/rt560e/screens/facility/services/facility_services.h"

// Runs the exchange as a two-state screen: the task draws the background, then runs either the
// menu step or the list step by mState, then the common tail. The offers are built on setup and
// again when the list is left or runs empty, so they stay fixed while the player browses. Taking
// an offer stores its item first, then sets the row's byte in the game work, which keeps later
// builds from offering that row again. The cursor is the g_FacilityCursor shared with the facility
// list code, whose top plus row is the index into the offers.
stcItemExchange g_ItemExchange;

namespace {

// Both offsets are counted from the start of state1505818, since the code indexes that byte array.
// The flags begin 12 bytes after the tallies (1506032 - 1506020), the room of three 4-byte values.
constexpr size_t kExchangeTallyOffset = 1506020 - offsetof(stcGameWork, state1505818);
constexpr size_t kExchangeFlagsOffset = 1506032 - offsetof(stcGameWork, state1505818);
// The flags must end exactly where the array ends and enemyStatBoost begins, so a flag written at
// index 92 would already change the stat boost.
static_assert(kExchangeFlagsOffset + kExchangeTakenRows == sizeof(stcGameWork::state1505818));
static_assert(offsetof(stcGameWork, state1505818) + kExchangeFlagsOffset + kExchangeTakenRows ==
              offsetof(stcGameWork, enemyStatBoost));

constexpr int32_t kExchangeListRows = 6;
constexpr stcFacilityListArea kExchangeListArea = {48, 303, 284, 332};

void ExchangeDrawMenuWindow(bool dimmed) {
    gDrawWindowFrame(724, 409, 30, 188, 40, 7);
    gDrawText(734, 415, 20, dimmed ? g_UiColorShade : g_UiColorBase, gFacilityText(10446), 7, 0);
}

void ExchangeDrawTallies() {
    gDrawUiPanel(291, 152, 288, 84);
    static constexpr struct {
        uint32_t text;
        int32_t tally;
        // Lines are drawn in the order of tallies 1, 2, 0, each with its own text and y.
        int32_t y;
    } kLines[3] = {{60428, 1, 207}, {60297, 2, 235}, {60399, 0, 263}};
    for (const auto& line : kLines) {
        char text[160];
        // Tally 2 is shown as unsigned: stored bits of 0xFFFFFFFF print as 4294967295, where the
        // other two would print -1.
        const int64_t value = line.tally == 2 ? int64_t(uint32_t(gExchangeTally(2))) : gExchangeTally(line.tally);
        gFormatMessageV(text, sizeof text, gFacilityText(line.text), value);
        gDrawText(336, line.y, 20, g_UiColorBase, text, 7, 0);
    }
}

void ExchangeMenuStep() {
    stcItemExchange& e = g_ItemExchange;
    DrawFacilityCaption(9, 35, 20);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    ExchangeDrawTallies();
    // With nothing to offer the entry is dimmed, and choosing it below gives sound 4 without
    // leaving the menu.
    ExchangeDrawMenuWindow(e.mOfferCount == 0);
    gFacilityHelp(gFacilityText(40087));
    // Everything is drawn before this test, so the menu stays visible under a popup while its
    // input is ignored.
    if (gFacilityPopupShown()) return;
    if (gFacilityDecided() || (gFacilityMouse(kFacilityLeftPress) && gFacilityPointerIn(724, 409, 912, 443))) {
        gDisableInputThisFrame();
        if (e.mOfferCount == 0) {
            gPlaySe(4);
        } else {
            gPlaySe(1);
            // The task has already picked its step for this call, so the list first appears on the
            // next one, with the cursor at the top.
            e.mState = 1;
            g_FacilityCursor = {0, 0};
        }
        return;
    }
    gFacilityLeaveOnCancel(true);
}

// Takes the highlighted offer: bag, else warehouse; refused when both are
// full.
void ExchangeTake(int32_t index) {
    stcItemExchange& e = g_ItemExchange;
    int32_t list = 0;
    // A negative result means the item was not stored. The warehouse is tried only then, and if it
    // refuses too, the offer and its flag stay as they were.
    if (gInsertItem(0, &e.mOfferItems[index]) < 0) {
        list = 1;
        if (gInsertItem(1, &e.mOfferItems[index]) < 0) {
            gPlaySe(4);
            gFacilityMessage(164, 90, g_UiColorRed, gFacilityText(20096));
            return;
        }
    }
    // The flag belongs to the table row, not to the list index, as the two differ once rows have
    // been skipped: offer 0 may be row 5.
    gExchangeTakenFlags()[e.mOfferRows[index]] = 1;
    gPlaySe(15);
    if (list == 1) {
        // This must come before the removal below, while entry index still holds the item taken.
        gFacilityWidgetHooks().mItemPopup(164, 60, g_UiColorBlue, gFacilityText(80765), &e.mOfferItems[index]);
    }
    // Closes the gap by moving later entries down one: with 3 offers and index 1, entry 2 moves to
    // 1 and the count becomes 2. Rows and items move together, as they are matched by index.
    for (int32_t i = index; i + 1 < e.mOfferCount; ++i) {
        e.mOfferRows[i] = e.mOfferRows[i + 1];
        std::memcpy(static_cast<void*>(&e.mOfferItems[i]), &e.mOfferItems[i + 1], sizeof(stcItemWork));
    }
    --e.mOfferCount;
    if (e.mOfferCount == 0) {
        e.mState = 0;
        // The list may have been cut at its capacity, so building again after the last one is
        // taken can bring in rows that did not fit before.
        gBuildItemExchangeOffers();
        return;
    }
    // Taking the last entry would leave the cursor one past the end.
    gFacilityListClamp(g_FacilityCursor.mRow, g_FacilityCursor.mTop, e.mOfferCount, kExchangeListRows);
}

void ExchangeDrawList() {
    const stcItemExchange& e = g_ItemExchange;
    const int32_t n = e.mOfferCount < kExchangeListRows ? e.mOfferCount : kExchangeListRows;
    gDrawWindowFrame(724, 409, 30, 188, 68, 7);
    gDrawText(734, 415, 20, g_UiColorBase, gFacilityText(10448), 7, 0);
    gDrawText(734, 443, 20, g_UiColorBase, gFacilityText(10002), 7, 0);
    // The frame grows by 28 for each row shown, so six rows give a height of 216.
    gDrawWindowFrame(48, 261, 30, 284, 28 * n + 48, 7);
    gDrawWindowPanel(48, 295, 25, 284, 7);
    gDrawText(82, 267, 20, g_UiColorBase, gFacilityText(10449), 7, 0);
    for (int32_t i = 0; i < n; ++i) {
        gFacilityWidgetHooks().mDrawItemName(&e.mOfferItems[g_FacilityCursor.mTop + i], 82, 303 + 28 * i, 20, 0);
    }
    if (e.mOfferCount > kExchangeListRows) {
        gDrawScrollBar(332, 303, 20, 12, 28 * kExchangeListRows, g_FacilityCursor.mTop, kExchangeListRows,
                       e.mOfferCount);
    }
    // Without offers there is no item under the cursor to point at or describe.
    if (n > 0) {
        gDrawCursorArrow(58, 303 + 28 * g_FacilityCursor.mRow, 10, 1);
        const stcItemWork* item = &e.mOfferItems[g_FacilityCursor.mTop + g_FacilityCursor.mRow];
        gFacilityWidgetHooks().mDrawItemEntryPages(item, 48, 107, 30);
        gFacilityWidgetHooks().mDrawItemHelpLine(item);
    }
}

void ExchangeListStep() {
    stcItemExchange& e = g_ItemExchange;
    DrawFacilityCaption(9, 35, 20);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    // The menu does not open an empty list, but the list step still falls back to the menu here
    // before any index is used.
    if (e.mOfferCount == 0) {
        e.mState = 0;
        gBuildItemExchangeOffers();
        return;
    }
    const int32_t result =
        gFacilityListStep(g_FacilityCursor.mRow, g_FacilityCursor.mTop, e.mOfferCount, kExchangeListRows,
                          kExchangeListArea);
    if (result == kFacilityListCancel) {
        e.mState = 0;
        gPlaySe(3);
        g_FacilityCursor = {0, 0};
        // Building again creates the items anew, so the same rows can come back with other random
        // values.
        gBuildItemExchangeOffers();
    } else if (result == kFacilityListDecide) {
        ExchangeTake(g_FacilityCursor.mTop + g_FacilityCursor.mRow);
    }
    // Cancelling, or taking the last offer, has set the state to 0 by now, and the list is then
    // not drawn.
    if (e.mState == 1) ExchangeDrawList();
}

}  // namespace

int32_t gExchangeTally(int32_t which) {
    if (which < 0 || which > 2) return 0;
    return int32_t(Zant::Core::ReadU32(g_GameWork.state1505818 + kExchangeTallyOffset + 4 * size_t(which)));
}

void gSetExchangeTally(int32_t which, int32_t value) {
    if (which < 0 || which > 2) return;
    // Copied as bytes because the tally lies at an offset within a byte array. An index outside 0
    // to 2 is ignored, as the getter returns 0 for it.
    std::memcpy(g_GameWork.state1505818 + kExchangeTallyOffset + 4 * size_t(which), &value, sizeof value);
}

// Points into the game work itself, so writing through it marks a row directly. Valid indices are
// 0 to 91.
uint8_t* gExchangeTakenFlags() { return g_GameWork.state1505818 + kExchangeFlagsOffset; }

void gBuildItemExchangeOffers() {
    stcItemExchange& e = g_ItemExchange;
    // Emptied before the table is tested, so an unloaded table leaves no old offers behind.
    e.mOfferCount = 0;
    const clsDataBase<stcItemExchangeDat>& table = g_ItemExchangeDat;
    if (table.mRows == nullptr) return;
    const int32_t tally = gExchangeTally(0);
    const uint8_t* taken = gExchangeTakenFlags();
    for (int32_t i = 0; i < table.mCount; ++i) {
        const uint8_t* row = table.mRows[i].mBytes;
        // A row starts with its 16-bit threshold, followed at byte 2 by the item id. A tally equal
        // to the threshold is enough: 10 passes at 10.
        const int32_t threshold = Zant::Core::ReadU16(row);
        if (threshold > tally) continue;
        // Must come before taken[i] is read, as that would run past the flags. It follows the
        // threshold test, so a row is logged only once the tally has reached it.
        if (i >= kExchangeTakenRows) {
            gFacilityLog("item exchange: row %d has no taken flag; not offered\n", static_cast<int>(i));
            continue;
        }
        if (taken[i] != 0) continue;
        if (e.mOfferCount >= kExchangeOfferCapacity) {
            gFacilityLog("item exchange: the offer list is full at %d; row %d not offered\n",
                         static_cast<int>(kExchangeOfferCapacity), static_cast<int>(i));
            break;
        }
        e.mOfferRows[e.mOfferCount] = static_cast<int16_t>(i);
        stcItemWork* item = &e.mOfferItems[e.mOfferCount];
        // The entry may still hold an item from an earlier build, so it is cleared before the new
        // one is created.
        std::memset(static_cast<void*>(item), 0, sizeof *item);
        // The second argument runs from 1000 to 1007, drawn again for each offer.
        item->mCreate(Zant::Core::ReadU16(row + 2), 1000 + gRand(8), 0);
        ++e.mOfferCount;
    }
}

void gItemExchangeTask(int32_t firstCall) {
    stcItemExchange& e = g_ItemExchange;
    // Setup happens on the call with firstCall 0, and the state is set to the menu before the
    // dispatch below reads it.
    if (firstCall == 0) {
        gFacilityReset();
        gBuildItemExchangeOffers();
        e.mState = 0;
    }
    gFacilityBackground();
    if (e.mState == 0) {
        ExchangeMenuStep();
    } else {
        ExchangeListStep();
    }
    gFacilityDrawTail();
}
