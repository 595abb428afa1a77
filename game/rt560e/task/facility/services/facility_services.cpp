/*
 * Holds the list cursor and state value the facilities share, and zeroes both when the item shop
 * resets.
 */
#include "game/rt560e/task/facility/services/facility_services.h"

#include "game/rt560e/system/game_buttons.h"

stcFacilityCursor g_FacilityCursor = {0, 0};
uint16_t g_FacilityState = 0;

void gBuildShopStock() {}

void gItemShopReset() {
    gBuildShopStock();
    g_FacilityCursor = {0, 0};
    g_FacilityState = 0;
    gSetDirectionInputMode(2);
}
