// keysettings.bin from outside bytes: the decoding and the token reader. A
// file the reader takes holds only keys 0-255, pad slots -1..23 and remaps
// -1..15, and writes back to bytes that read back the same; any other file
// leaves exactly the default bindings. The bytes are copied into a buffer of
// exactly their size, so a read past them is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/add/settings/configmanager.h"

namespace {

bool SameBindings(const clsConfigManager& a, const clsConfigManager& b) {
    return std::memcmp(a.mKey1, b.mKey1, sizeof a.mKey1) == 0 && std::memcmp(a.mKey2, b.mKey2, sizeof a.mKey2) == 0 &&
           std::memcmp(a.mPadAssign, b.mPadAssign, sizeof a.mPadAssign) == 0 &&
           std::memcmp(a.mPadRemap, b.mPadRemap, sizeof a.mPadRemap) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static clsConfigManager defaults;
    static bool ready = false;
    if (!ready) {
        defaults.mSetDefaultKeys();
        ready = true;
    }
    const std::vector<uint8_t> bytes(data, data + size);
    clsConfigManager config;
    const bool taken = config.mParseKeySettings(bytes.data(), bytes.size());
    if (!taken) {
        if (!SameBindings(config, defaults)) __builtin_trap();
        return 0;
    }
    for (int32_t button = 0; button < kGameButtonCount; ++button) {
        if (config.mKey1[button] > 255 || config.mKey2[button] > 255) __builtin_trap();
        if (config.mPadAssign[button] < -1 || config.mPadAssign[button] > 23) __builtin_trap();
    }
    for (int32_t slot = 0; slot < kStoredPadRemapCount; ++slot) {
        if (config.mPadRemap[slot] < -1 || config.mPadRemap[slot] > 15) __builtin_trap();
    }
    uint8_t written[kKeySettingsSize];
    const size_t length = config.mFormatKeySettings(written);
    clsConfigManager again;
    if (!again.mParseKeySettings(written, length)) __builtin_trap();
    for (int32_t button = 0; button < kGameButtonCount; ++button) {
        if (again.mKey1[button] != config.mKey1[button] || again.mKey2[button] != config.mKey2[button] ||
            again.mGetPadAssign(button) != config.mGetPadAssign(button)) {
            __builtin_trap();
        }
    }
    for (int32_t slot = 0; slot < kStoredPadRemapCount; ++slot) {
        if (again.mGetPadRemap(slot) != config.mGetPadRemap(slot)) __builtin_trap();
    }
    return 0;
}
