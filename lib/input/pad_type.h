#pragma once
// Telling pads apart: whether a pad is read through XInput, and which kind
// it is (Steam controller, PlayStation 3 or 4, Xbox, Switch Pro). Runs on
// the controller-check thread only: Steam Input is waited for, up to two
// seconds.

#include "input/pad.h"
#include "platform/input/input.h"

namespace Zant::Input {

// Steam Input types that set a kind.
inline constexpr int kSteamInputSteamController = 1;
inline constexpr int kSteamInputXbox360 = 2;
inline constexpr int kSteamInputXboxOne = 3;
inline constexpr int kSteamInputPs4 = 5;
inline constexpr int kSteamInputSwitchPro = 10;
inline constexpr int kSteamInputPs3 = 12;

// Sets the kind flags of a device just created (its DirectInput device set).
void DetectPadType(CPadState* state);
// The DirectInput half of it: the flags from the device's product and name.
void DetectPadTypeFromInstance(CPadState* state, const platform::input::DeviceInstance& instance);
// 1 when a plug-and-play device with an XInput id has the product's vendor
// and product, else 0.
int IsXInputDevice(const platform::input::Guid& productGuid);

}  // namespace Zant::Input
