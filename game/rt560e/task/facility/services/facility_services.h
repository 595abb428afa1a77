#pragma once
// The facility screens' services that the rest of the game calls, with no
// screen code: the state value and list cursor the facilities share, and the
// item shop's reset, which the editors' music choice runs. The play records,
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

// Builds the item shop's stock afresh. Stand-in until the shop stock is
// built: no stock is built.
void gBuildShopStock();
// The item shop's reset: the stock rebuilt, the shared cursor and state 0,
// stick deflections counting as direction presses (input mode 2).
void gItemShopReset();
