#pragma once
// The kind of the pad in a slot (0 is player 0), read from its device
// record: whether it is there, and whether it is a Steam controller, a
// PlayStation 3 or 4 style pad, an Xbox pad or a Switch Pro style pad, and
// whether Steam Input typed it. False for a slot without a device.

#include <cstdint>

bool gPadIsPresent(int32_t pad);
bool gPadIsSteamController(int32_t pad);
bool gPadIsPs3(int32_t pad);
bool gPadIsPlayStation(int32_t pad);  // PS3 or PS4 style
bool gPadIsXbox(int32_t pad);
bool gPadIsSwitchPro(int32_t pad);
bool gPadTypeFromSteamInput(int32_t pad);
