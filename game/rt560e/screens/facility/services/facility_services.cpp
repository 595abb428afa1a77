/*
 * Defines the shared list cursor and state value, both zero.
 */
#include "game/rt560e/screens/facility/services/facility_services.h"

stcFacilityCursor g_FacilityCursor = {0, 0};
uint16_t g_FacilityState = 0;
