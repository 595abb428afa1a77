// XInput on the input back end.

#include <cstring>
#include <mutex>

#include "platform/input/backend.h"
#include "platform/input/input.h"
#include "platform/os/handle.h"

namespace platform::input {
namespace {

// Valid indices are 0 to 3; both calls test the index before it reaches the back end or the arrays
// below.
constexpr uint32_t kUsers = 4;
constexpr uint32_t kErrorBadArguments = 160;
constexpr uint8_t kDeviceTypeGamepad = 1;
constexpr uint8_t kSubTypeGamepad = 1;

// The packet number moves on whenever a user's record changes.
struct Packets {
    std::mutex lock;
    // Both arrays start at zero, so a first reading that is all zero leaves the number at 0.
    XInputGamepad last[kUsers]{};
    uint32_t number[kUsers]{};
};

Packets& ThePackets() {
    static Packets packets;
    return packets;
}

// The result also becomes the last error, success included, so the two agree.
uint32_t Answer(uint32_t error) {
    os::SetLastError(error);
    return error;
}

}  // namespace

uint32_t XInputGetState(uint32_t userIndex, XInputState* state) {
    if (userIndex >= kUsers || state == nullptr) return Answer(kErrorBadArguments);
    XInputGamepad gamepad{};
    if (!CurrentBackend().readGamepad(userIndex, &gamepad)) return Answer(kErrorDeviceNotConnected);
    Packets& packets = ThePackets();
    {
        std::lock_guard<std::mutex> guard(packets.lock);
        // The records are compared byte by byte: the same reading again keeps number 5, a changed
        // one makes it 6. Comparing and counting under one lock keeps two threads from counting
        // one change twice.
        if (std::memcmp(&packets.last[userIndex], &gamepad, sizeof gamepad) != 0) {
            packets.last[userIndex] = gamepad;
            ++packets.number[userIndex];
        }
        state->packetNumber = packets.number[userIndex];
    }
    state->gamepad = gamepad;
    return Answer(kErrorSuccess);
}

uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t, XInputCapabilities* capabilities) {
    if (userIndex >= kUsers || capabilities == nullptr) return Answer(kErrorBadArguments);
    XInputGamepad gamepad{};
    // This reading only tells whether the device is connected; its values are not used.
    if (!CurrentBackend().readGamepad(userIndex, &gamepad)) return Answer(kErrorDeviceNotConnected);
    *capabilities = XInputCapabilities{};
    capabilities->type = kDeviceTypeGamepad;
    capabilities->subType = kSubTypeGamepad;
    // Every control is there, at full resolution.
    capabilities->gamepad = XInputGamepad{0xF3FF, 0xFF, 0xFF, -64, -64, -64, -64};
    return Answer(kErrorSuccess);
}

}  // namespace platform::input
