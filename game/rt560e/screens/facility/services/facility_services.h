#pragma once
// The facility screens' services that the rest of the game calls, with no
// screen code: the state value and list cursor the facilities share (the
// item shop's reset, which the editors' music choice runs, is the shop's:
// task/facility/item_shop.h). The play records,
// the encyclopedia registration, the squad queries and the music settings
// join here as their facilities are built; the lower subsystems reach them
// through the hooks the game's start-up installs. Main thread only.

#include <cstdint>

// The list cursor several facilities share: the cursor row and the first
// row shown. Each facility sets both to 0 on its first call.
struct stcFacilityCursor {
    int16_t mRow;
    int16_t mTop;
};
extern stcFacilityCursor g_FacilityCursor;
// The state value several facilities share; 0 on a facility's first call.
extern uint16_t g_FacilityState;
