// The one-time shop (task 45): a one-entry menu, the list of offers with
// their prices, and the confirmation of a purchase.

#include "game/rt560e/screens/facility/one_time_shop.h"

#include "game/rt560e/records/database/one_time_offers.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_list.h"
#include "game/rt560e/screens/facility/services/facility_services.h"

// Runs the shop as three states: menu, offer list and confirmation, with g_OneTimeShop holding the
// state and the row chosen for purchase. The list checks that the offer is unbought and affordable
// before it hands the row over; the confirmation then takes the money and marks the offer as
// bought. The list and confirmation steps handle input first and draw afterwards, and skip input
// while a popup is shown. A state changed in one call takes effect in the next, since the task
// selects its step once.
stcOneTimeShop g_OneTimeShop;

namespace {

constexpr int32_t kOneTimeRows = 8;
constexpr int32_t kOneTimeWhite[4] = {128, 128, 128, 128};
// Differs from the white only in the last value, 48 in place of 128; used for offers that cost
// more than the player has.
constexpr int32_t kOneTimeDimmed[4] = {128, 128, 128, 48};

int32_t OneTimeCount() { return g_OneTimeOfferTable.mCount; }
int32_t OneTimeChosen() { return g_FacilityCursor.mTop + g_FacilityCursor.mRow; }

void OneTimeHelpOfRow(int32_t row) {
    // An empty table still gives a chosen row of 0, which this test turns away.
    if (row < 0 || row >= OneTimeCount()) return;
    char help[136];
    gFacilityHelp(gOneTimeOfferHelp(row, help));
}

// Used by both the list and the confirmation, which draws its window in addition. It reads the
// cursor but does not change it.
void OneTimeDrawList() {
    const int32_t count = OneTimeCount();
    const char* title = gFacilityText(50122);
    const int32_t width = gGetTextWidth(title, 1.0f) + 20;
    gDrawWindowFrame((940 - width) / 2, 27, 30, width, 40, 7);
    gDrawText((940 - width) / 2 + 10, 33, 20, g_UiColorBase, title, 7, 0);
    const int32_t n = count < kOneTimeRows ? count : kOneTimeRows;
    // Eight rows of 28 plus 12 give the greatest height, 236; a longer table scrolls.
    gDrawWindowFrame(48, 77, 30, 486, 28 * n + 12, 7);
    if (count > kOneTimeRows) gDrawScrollBar(534, 83, 20, 16, 28 * kOneTimeRows, g_FacilityCursor.mTop, kOneTimeRows, count);
    const int64_t money = g_GameWork.money;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t row = g_FacilityCursor.mTop + i;
        const int32_t y = 83 + 28 * i;
        char name[64];
        gOneTimeOfferName(row, name);
        // A bought offer stays in the list, shaded, with text 10389 where the icon and price would
        // be. The test comes first, so the money held does not matter for it.
        if (gIsOneTimeOfferBought(row) != 0) {
            gDrawText(58, y, 20, g_UiColorShade, name, 7, 0);
            gDrawText(332, y, 20, g_UiColorShade, gFacilityText(10389), 7, 0);
            continue;
        }
        const int64_t price = gOneTimeOfferPrice(row);
        // Having exactly the price counts as enough, matching the test made when the row is
        // chosen.
        const int32_t* colour = money >= price ? kOneTimeWhite : kOneTimeDimmed;
        gDrawText(58, y, 20, colour, name, 7, 0);
        gDrawIcon(332, y + 8, 20, 100, colour, 100, 7);
        gDrawNumber(512, y + 8, 20, colour, price, 7);
    }
    if (n > 0) gDrawCursorArrow(58, 28 * g_FacilityCursor.mRow + 83, 10, 1);
    gFacilityWidgetHooks().mDrawScrollArrows(48, 77, 486, 28 * n + 12, g_FacilityCursor.mTop, kOneTimeRows, count);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
}

void OneTimeMenuStep() {
    DrawFacilityCaption(12, 35, 20);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    gDrawWindowFrame(326, 252, 30, 308, 40, 7);
    gDrawText(336, 258, 20, g_UiColorBase, gFacilityText(10455), 7, 0);
    gDrawCursorArrow(326, 258, 10, 1);
    gFacilityHelp(gFacilityText(40167));
    // The menu is already drawn here, so a popup holds back only its input.
    if (gFacilityPopupShown()) return;
    if (gFacilityDecided()) {
        gDisableInputThisFrame();
        gPlaySe(1);
        g_OneTimeShop.mState = 1;
        return;
    }
    gFacilityLeaveOnCancel(false);
}

void OneTimeListStep() {
    stcOneTimeShop& s = g_OneTimeShop;
    const int32_t count = OneTimeCount();
    if (!gFacilityPopupShown()) {
        // Brings the cursor back within the table before it is used to choose or draw a row.
        gFacilityListClamp(g_FacilityCursor.mRow, g_FacilityCursor.mTop, count, kOneTimeRows);
        // Cancel goes before decide, and decide before movement, so one call acts on only one of
        // them.
        if (gFacilityPressed(kFacilityCancelButtonId)) {
            gDisableInputThisFrame();
            gPlaySe(3);
            g_FacilityCursor = {0, 0};
            s.mState = 0;
        } else if (gFacilityDecided()) {
            gDisableInputThisFrame();
            const int32_t r = OneTimeChosen();
            // After the clamp this fails when the table is empty, and deciding then does nothing.
            if (r < count) {
                if (gIsOneTimeOfferBought(r) != 0) {
                    // A bought offer is refused by sound alone, while a lack of money also brings
                    // a message.
                    gPlaySe(4);
                } else if (g_GameWork.money < gOneTimeOfferPrice(r)) {
                    gPlaySe(4);
                    gFacilityMessage(164, 60, g_UiColorRed, gFacilityText(20171));
                } else {
                    gPlaySe(1);
                    // The row is kept apart from the cursor, so the confirmation works on the row
                    // that passed these tests.
                    s.mSelected = static_cast<uint8_t>(r);
                    s.mState = 2;
                }
            }
        } else if (count > 0) {
            const int32_t shown = count < kOneTimeRows ? count : kOneTimeRows;
            stcListCursor moved = {};
            gUpdateListCursor(&moved, g_FacilityCursor.mRow, g_FacilityCursor.mTop, count, shown, 1);
            // Sound 2 is played only if the cursor or the scroll position really changed, not on
            // each call.
            if (moved.mRow != g_FacilityCursor.mRow || moved.mTop != g_FacilityCursor.mTop) gPlaySe(2);
            g_FacilityCursor = {static_cast<int16_t>(moved.mRow), static_cast<int16_t>(moved.mTop)};
        }
    }
    DrawFacilityCaption(12, 35, 20);
    OneTimeDrawList();
    OneTimeHelpOfRow(OneTimeChosen());
}

void OneTimeConfirmStep() {
    stcOneTimeShop& s = g_OneTimeShop;
    if (!gFacilityPopupShown()) {
        if (gFacilityPressed(kFacilityCancelButtonId)) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // The cursor is left alone, so the list returns to the same row.
            s.mState = 1;
        } else if (gFacilityDecided()) {
            // The money was tested when the row was chosen.
            gDisableInputThisFrame();
            gPlaySe(15);
            // The price is read anew from the offer and added as a negative amount. Marking the
            // offer afterwards makes the list refuse it from then on.
            g_GameWork.mAddMoney(-gOneTimeOfferPrice(s.mSelected));
            gSetOneTimeOfferBought(s.mSelected);
            s.mState = 1;
        }
    }
    DrawFacilityCaption(12, 35, 20);
    OneTimeDrawList();
    char name[64];
    // The frame is drawn with 6 and its texts with 5, where the list uses 30 and 20, so that the
    // window lies over the list.
    gDrawWindowFrame(314, 176, 6, 332, 96, 7);
    gDrawText(324, 182, 5, g_UiColorBase, gOneTimeOfferName(s.mSelected, name), 7, 0);
    gDrawText(372, 210, 5, g_UiColorBase, gFacilityText(10453), 7, 0);
    gDrawText(324, 238, 5, g_UiColorBase, gFacilityText(10005), 7, 0);
    OneTimeHelpOfRow(s.mSelected);
}

}  // namespace

void gOneTimeShopTask(int32_t firstCall) {
    stcOneTimeShop& s = g_OneTimeShop;
    // Setup on the call with firstCall 0. The state must be 0 before the switch, or the screen
    // would reopen in the step where it was left.
    if (firstCall == 0) {
        gFacilityReset();
        s.mState = 0;
        s.mSelected = 0;
    }
    gFacilityBackground();
    switch (s.mState) {
        case 0: OneTimeMenuStep(); break;
        case 1: OneTimeListStep(); break;
        // State 2, the confirmation, is handled here.
        default: OneTimeConfirmStep(); break;
    }
    gFacilityDrawTail();
}
