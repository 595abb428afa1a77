// Pad kinds: Steam Input's type for gamepad 0 when Steam reports one, else
// the device's product and name; and the plug-and-play query that tells
// XInput pads from other DirectInput pads.

#include "input/pad_type.h"

#include <cstdio>
#include <cstring>

#include "platform/os/thread.h"
#include "platform/steam/steam.h"

namespace pi = platform::input;

namespace Zant::Input {
namespace {

constexpr int kSteamAttempts = 10;
constexpr int kTypeQueries = 10;
constexpr uint32_t kSteamRetryMs = 200;

constexpr pi::Guid kSteamVirtualPad = pi::MakeProductGuid(0x28DE, 0x11FF);
constexpr pi::Guid kPs4Pad = pi::MakeProductGuid(0x054C, 0x05C4);
constexpr pi::Guid kXboxPad = pi::MakeProductGuid(0x045E, 0x02E0);
constexpr pi::Guid kXboxPad2 = pi::MakeProductGuid(0x045E, 0x02FF);
constexpr pi::Guid kSwitchProPad = pi::MakeProductGuid(0x057E, 0x2009);

// typedBySteam is set for a type outside the switch as well; such a pad gets no kind flag but
// still counts as Steam-typed in ControllerCheckPass.
void SetSteamType(CPadState* state, int type) {
    state->typedBySteam = 1;
    switch (type) {
        case kSteamInputSteamController: state->isSteamController = 1; break;
        case kSteamInputXbox360:
        case kSteamInputXboxOne: state->isXbox = 1; break;
        case kSteamInputPs4: state->isPs4 = 1; break;
        case kSteamInputSwitchPro: state->isSwitchPro = 1; break;
        case kSteamInputPs3: state->isPs3 = 1; break;
        default: break;
    }
}

// Steam Input's type of gamepad 0 (whichever device is being looked at);
// 0 when Steam reports none.
int SteamInputType() {
    // Only a missing interface or handle is waited for, 10 times 200 ms, so without Steam each
    // opened pad costs the full two seconds, on whichever thread opens it. A handle whose type
    // stays 0 through ten queries leads straight to the next attempt.
    for (int attempt = 0; attempt < kSteamAttempts; ++attempt) {
        platform::steam::Input* steamInput = platform::steam::SteamInput();
        const uint64_t handle = steamInput ? steamInput->GetControllerForGamepadIndex(0) : 0;
        if (handle == 0) {
            platform::os::Sleep(kSteamRetryMs);
            continue;
        }
        for (int query = 0; query < kTypeQueries; ++query) {
            if (const int type = steamInput->GetInputTypeForHandle(handle)) return type;
        }
    }
    return 0;
}

// The name as a terminated text, whatever the record holds.
void NameOf(const pi::DeviceInstance& instance, char* out, size_t size) {
    const size_t length = strnlen(instance.instanceName, sizeof instance.instanceName);
    // One byte is kept for the terminator: a name that fills the whole field loses its last
    // character.
    const size_t kept = length < size - 1 ? length : size - 1;
    std::memcpy(out, instance.instanceName, kept);
    out[kept] = '\0';
}

struct MatchContext {
    // Product id in the high 16 bits, vendor id in the low 16, as data1 of a DirectInput product
    // GUID has them.
    uint32_t wanted;
    bool found;
};

bool MatchDevice(void* argument, const char* deviceId) {
    auto* context = static_cast<MatchContext*>(argument);
    // An id containing IG_ marks a device that XInput drives; others are passed over even when
    // vendor and product match.
    if (!std::strstr(deviceId, "IG_")) return true;
    unsigned vendor = 0;
    unsigned product = 0;
    if (const char* at = std::strstr(deviceId, "VID_"); !at || std::sscanf(at, "VID_%4X", &vendor) != 1) vendor = 0;
    if (const char* at = std::strstr(deviceId, "PID_"); !at || std::sscanf(at, "PID_%4X", &product) != 1) product = 0;
    // VID_045E with PID_02FF gives 0x02FF045E. An id that cannot be parsed counts as 0.
    if ((product << 16 | vendor) == context->wanted) {
        context->found = true;
        return false;
    }
    return true;
}

}  // namespace

void DetectPadTypeFromInstance(CPadState* state, const pi::DeviceInstance& instance) {
    char name[sizeof instance.instanceName];
    NameOf(instance, name, sizeof name);
    const pi::Guid& product = instance.productGuid;

    // isSteamController is the one flag written both ways; the others are only ever set here, so
    // they rely on the record having been cleared. More than one can be set.
    state->isSteamController = product == kSteamVirtualPad ? 1 : 0;
    if (state->isSteamController) state->steamPadNumber = instance.instanceGuid.data3 - 1;
    if (std::strstr(name, "PLAYSTATION(R)3")) state->isPs3 = 1;
    if (product == kPs4Pad || std::strcmp(name, "Wireless Controller") == 0) state->isPs4 = 1;
    const bool xbox = product == kXboxPad || product == kXboxPad2 || std::strstr(name, "xbox") ||
                      std::strstr(name, "XBOX") || std::strstr(name, "Xbox");
    // A Steam virtual pad with Xbox in its name stays out of the Xbox kind.
    if (xbox && !state->isSteamController) state->isXbox = 1;
    if (product == kSwitchProPad || std::strcmp(name, "Wireless GamePad") == 0) state->isSwitchPro = 1;
}

void DetectPadType(CPadState* state) {
    if (!state) return;
    // A Steam answer settles the kind, and the device is then not asked at all.
    if (const int type = SteamInputType()) {
        SetSteamType(state, type);
        return;
    }
    if (!state->device) return;
    pi::DeviceInstance instance{};
    instance.size = pi::kDeviceInstanceSize;
    if (!pi::Succeeded(state->device->GetDeviceInfo(&instance))) return;
    DetectPadTypeFromInstance(state, instance);
}

int IsXInputDevice(const pi::Guid& productGuid) {
    MatchContext context{productGuid.data1, false};
    // A failed enumeration answers 0, and EnumeratePad then opens the pad through DirectInput
    // unless typedBySteam is set.
    if (!pi::EnumPlugAndPlayDevices(&MatchDevice, &context)) return 0;
    return context.found ? 1 : 0;
}

}  // namespace Zant::Input
