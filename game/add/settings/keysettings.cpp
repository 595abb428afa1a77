// The key bindings of the 29 game buttons, their defaults by pad kind, the
// key-icon table and keysettings.bin.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/assert.h"
#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/add/settings/pad_kind.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"

namespace {

// Indexed by button number. The same key can stand at two buttons: 15 is the default of both 5 and
// 18.
constexpr uint8_t kDefaultKey1[kGameButtonCount] = {30, 31, 32, 17, 42, 15, 36, 38, 37,  23, 16,  201, 48, 18, 209,
                                                    47, 0,  0,  15, 0,  0,  0,  0,  203, 205, 200, 208, 0,  0};
// Indexed by button number; -1 gives buttons 16 to 18 no pad slot. Slots can be shared: buttons 25
// and 27 both have 22, and 26 and 28 both have 23.
constexpr int8_t kDefaultPadAssign[kGameButtonCount] = {12, 15, 13, 14, 4,  5,  2,  0,  1,  3,  6,  8,  10, 7, 9,
                                                        11, -1, -1, -1, 16, 17, 18, 19, 20, 21, 22, 23, 22, 23};

// Keys whose icons the interface can draw, in keyboard-layout order; 0 for
// an empty place.
constexpr uint8_t kKeyIcons[kKeyIconCount] = {
    2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  144, 125, 16,  17,  18,  19,  20,  21,  22,
    23,  24,  25,  145, 26,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  146, 27,  44,  45,  46,
    47,  48,  49,  50,  51,  52,  53,  43,  211, 0,   1,   59,  60,  61,  62,  63,  64,  65,  66,  67,
    68,  87,  88,  15,  29,  157, 56,  184, 42,  54,  14,  0,   58,  57,  28,  0,   200, 203, 208, 205,
    210, 199, 207, 201, 209, 69,  79,  80,  81,  75,  76,  77,  71,  72,  73,  82,  181, 55,  74,  78,
    83,  156,
};

// The remap of pad slots 0-3 by the kind of pad 0.
constexpr int32_t kIdentityRemap[4] = {0, 1, 2, 3};
// Index is the pad slot, value the pad bit: slot 0 gives 2, slot 1 gives 0, slot 2 gives 1, and
// slot 3 stays.
constexpr int32_t kSwitchProRemap[4] = {2, 0, 1, 3};
// Swaps the slots in pairs: 0 with 1, and 2 with 3.
constexpr int32_t kGenericRemap[4] = {1, 0, 3, 2};
// Slots from this number up have no pad bit of their own; their default remap is -1.
constexpr int32_t kPadButtonSlots = 16;
// Upper limits for the numbers taken from the file. They fit the token lengths the parser allows:
// three characters for a key, two for a slot or bit.
constexpr int32_t kMaxKey = 255;
constexpr int32_t kMaxPadSlot = 23;
constexpr int32_t kMaxPadBit = 15;

bool ValidButton(int32_t button) { return button >= 0 && button < kGameButtonCount; }
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kPadSlotCount; }

// With no device record for pad 0 all four tests are false, so a missing pad counts as generic
// too.
bool IsGenericPad() {
    return !gPadIsPlayStation(0) && !gPadIsXbox(0) && !gPadIsSwitchPro(0) && !gPadIsSteamController(0);
}

// File bytes: the high nibble is the inverted low nibble of the text byte,
// the low nibble the text byte's high nibble.
uint8_t Encode(uint8_t b) { return static_cast<uint8_t>(((~b & 0x0F) << 4) | (b >> 4)); }
// Undoes Encode. The text byte 0x31 (digit 1) is stored as 0xE3: inverted low nibble E, then high
// nibble 3. Here 3 moves back to the top and E inverts to 1, giving 0x31 again.
uint8_t Decode(uint8_t s) { return static_cast<uint8_t>(((s & 0x0F) << 4) | ((~s >> 4) & 0x0F)); }

// Reads the decimal numbers of the file text, each one to `maxLength`
// characters long and ended by a space.
class TokenReader {
public:
    // The text is borrowed, not copied, so it must outlive the reader.
    TokenReader(const uint8_t* text, size_t size) : mText(text), mSize(size) {}

    bool atEnd() const { return mPosition >= mSize; }

    // A number of digits alone, or "-1" where allowed, in low..high.
    bool read(size_t maxLength, bool allowNone, int32_t low, int32_t high, int32_t* value) {
        if (atEnd()) return false;
        // The scan may run one character past maxLength, which tells a token that just fits from
        // one that is too long. With a limit of 3, "255 " stops at length 3 and passes, while
        // "1234 " reaches 4 and is refused.
        size_t length = 0;
        while (length <= maxLength && mPosition + length < mSize && mText[mPosition + length] != ' ') ++length;
        // Past the data there is no space; a token longer than its room has none.
        if (length == 0 || length > maxLength || mPosition + length >= mSize) return false;
        const std::string_view token(reinterpret_cast<const char*>(mText + mPosition), length);
        // Steps over the token and its space before the value is judged, so the position can reach
        // mSize but not pass it.
        mPosition += length + 1;
        // This is the one signed form taken; other tokens with a sign fail the digit test below.
        if (allowNone && token == "-1") {
            *value = -1;
        } else {
            // Cannot overflow with the lengths used here: three digits make 999 at most.
            int32_t number = 0;
            for (char c : token) {
                if (c < '0' || c > '9') return false;
                number = number * 10 + (c - '0');
            }
            *value = number;
        }
        return *value >= low && *value <= high;
    }

private:
    const uint8_t* mText;
    size_t mSize;
    size_t mPosition = 0;
};

// Empty when there is no target system or no user folder; reading and writing then leave the disk
// alone.
std::string KeySettingsPath() {
    if (!g_WinTargetSystem) return std::string();
    const std::string folder = Zant::Core::System::GetUserFolderUtf8(*g_WinTargetSystem).c_str();
    return folder.empty() ? std::string() : folder + "/keysettings.bin";
}

}  // namespace

uint64_t clsConfigManager::mGetKey1(int32_t button) const {
    ZANT_ASSERT(ValidButton(button));
    // The range is tested again after the assertion, so a bad button cannot index the array even
    // if execution goes on. The other accessors follow the same pattern.
    return ValidButton(button) ? mKey1[button] : 0;
}

uint64_t clsConfigManager::mGetKey2(int32_t button) const {
    ZANT_ASSERT(ValidButton(button));
    return ValidButton(button) ? mKey2[button] : 0;
}

void clsConfigManager::mSetKey1(int32_t button, uint64_t key) {
    ZANT_ASSERT(ValidButton(button));
    // The key is stored as given. Callers must stay within 0-255, since mParseKeySettings refuses
    // a whole file for one key outside it.
    if (ValidButton(button)) mKey1[button] = key;
}

void clsConfigManager::mSetKey2(int32_t button, uint64_t key) {
    ZANT_ASSERT(ValidButton(button));
    if (ValidButton(button)) mKey2[button] = key;
}

// Gives the slot in force, not the raw stored one. A negative entry falls back to the default, so
// button 4 with -1 yields slot 4, while button 16 still yields -1 because its default is -1.
int32_t clsConfigManager::mGetPadAssign(int32_t button) const {
    ZANT_ASSERT(ValidButton(button));
    if (!ValidButton(button)) return -1;
    // The movement buttons always keep their direction-pad slots.
    if (button < 4 || mPadAssign[button] < 0) return kDefaultPadAssign[button];
    return mPadAssign[button];
}

void clsConfigManager::mSetPadAssign(int32_t button, int32_t slot) {
    ZANT_ASSERT(ValidButton(button));
    // A slot stored for buttons 0 to 3 has no effect, as mGetPadAssign answers those from the
    // default table.
    if (ValidButton(button)) mPadAssign[button] = slot;
}

uint64_t clsConfigManager::mGetDefaultKey1(int32_t button) const {
    ZANT_ASSERT(ValidButton(button));
    return ValidButton(button) ? kDefaultKey1[button] : 0;
}

// No button has a second key by default, so the number matters only to the assertion.
uint64_t clsConfigManager::mGetDefaultKey2(int32_t button) const {
    ZANT_ASSERT(ValidButton(button));
    return 0;
}

int32_t clsConfigManager::mGetDefaultPadAssign(int32_t button) const {
    ZANT_ASSERT(ValidButton(button));
    return ValidButton(button) ? kDefaultPadAssign[button] : -1;
}

// Slots 4 to 15 map to themselves on each kind of pad; only the first four depend on what pad 0 is
// at the time of the call.
int32_t clsConfigManager::mGetDefaultPadRemap(int32_t slot) const {
    ZANT_ASSERT(ValidSlot(slot));
    if (!ValidSlot(slot)) return -1;
    if (slot >= kPadButtonSlots) return -1;
    if (slot >= 4) return slot;
    // A Switch Pro pad typed by Steam Input takes the identity order, so this test must come
    // before the plain Switch Pro one below.
    if (gPadIsXbox(0) || gPadIsSteamController(0) || gPadIsPlayStation(0) ||
        (gPadIsSwitchPro(0) && gPadTypeFromSteamInput(0))) {
        return kIdentityRemap[slot];
    }
    if (gPadIsSwitchPro(0)) return kSwitchProRemap[slot];
    return kGenericRemap[slot];
}

int32_t clsConfigManager::mGetPadRemap(int32_t slot) const {
    ZANT_ASSERT(ValidSlot(slot));
    if (!ValidSlot(slot)) return -1;
    // Only a generic pad keeps the player's own remap.
    if (slot < kStoredPadRemapCount && IsGenericPad()) return mPadRemap[slot];
    return mGetDefaultPadRemap(slot);
}

void clsConfigManager::mSetPadRemap(int32_t slot, int32_t padBit) {
    ZANT_ASSERT(ValidSlot(slot));
    // Slots from kStoredPadRemapCount up can be set, but mGetPadRemap does not read them back and
    // the file does not hold them.
    if (ValidSlot(slot)) mPadRemap[slot] = padBit;
}

// Goes from button to slot to pad bit. On an Xbox pad, button 6 has slot 2 by default and so bit
// 2; on a generic pad with default remaps, slot 2 gives bit 3.
int32_t clsConfigManager::mGetPadButton(int32_t button) const {
    ZANT_ASSERT(ValidButton(button));
    if (!ValidButton(button)) return -1;
    const int32_t slot = mGetPadAssign(button);
    if (!ValidSlot(slot)) return -1;
    if (slot < kStoredPadRemapCount) return mGetPadRemap(slot);
    // Slots of 12 and more are not remapped by the player, so the button's default slot decides.
    // Button 4 moved to slot 20 therefore still answers through slot 4, and button 0 through slot
    // 12.
    const int32_t defaultSlot = kDefaultPadAssign[button];
    return ValidSlot(defaultSlot) ? mGetPadRemap(defaultSlot) : -1;
}

uint64_t clsConfigManager::mGetKeyIconIndex(int32_t iconSlot) const {
    return iconSlot >= 0 && iconSlot < kKeyIconCount ? kKeyIcons[iconSlot] : 0;
}

int32_t clsConfigManager::mGetInputDeviceKind() const {
    // A guide chosen by the player wins over detection; 0 means detect.
    if (mButtonGuide != 0) return mButtonGuide;
    if (gPadIsPresent(0) && mIsPadInUse) {
        if (gPadIsXbox(0) || gPadIsSteamController(0)) return 1;
        if (gPadIsPlayStation(0)) return 2;
        return 3;
    }
    // No pad is present, or the pad is not the device in use.
    return 4;
}

void clsConfigManager::mSetDefaultKeys() {
    for (int32_t button = 0; button < kGameButtonCount; ++button) {
        mKey1[button] = mGetDefaultKey1(button);
        mKey2[button] = 0;
        mPadAssign[button] = mGetDefaultPadAssign(button);
    }
    // Depends on the kind of pad 0 at this moment, so the same call can give other remaps after a
    // different pad is connected.
    for (int32_t slot = 0; slot < kPadSlotCount; ++slot) mPadRemap[slot] = mGetDefaultPadRemap(slot);
}

// Writes 29 groups of two keys and a slot, then 12 remaps, each number followed by the space that
// TokenReader needs. With values in range this is at most 29 * 11 + 12 * 3 = 355 characters, far
// below the buffer. Bytes past the returned length are not set.
size_t clsConfigManager::mFormatKeySettings(uint8_t (&bytes)[kKeySettingsSize]) const {
    char text[kKeySettingsSize] = {};
    size_t length = 0;
    auto append = [&](const char* format, int32_t a, int32_t b, int32_t c, int count) {
        const int written = count == 3 ? std::snprintf(text + length, sizeof text - length, format, a, b, c)
                                       : std::snprintf(text + length, sizeof text - length, format, a);
        // snprintf returns the length it wanted, which can exceed the room left, so the sum is
        // held to the last index of the buffer.
        if (written > 0) length = std::min(length + static_cast<size_t>(written), sizeof text - 1);
    };
    for (int32_t button = 0; button < kGameButtonCount; ++button) {
        append("%d %d %d ", static_cast<int32_t>(mKey1[button]), static_cast<int32_t>(mKey2[button]),
               mGetPadAssign(button), 3);
    }
    // Writes the remap in force: the stored one for a generic pad, otherwise the default of the
    // pad's kind.
    for (int32_t slot = 0; slot < kStoredPadRemapCount; ++slot) append("%d ", mGetPadRemap(slot), 0, 0, 1);
    for (size_t i = 0; i < length; ++i) bytes[i] = Encode(static_cast<uint8_t>(text[i]));
    return length;
}

bool clsConfigManager::mParseKeySettings(const uint8_t* bytes, size_t size) {
    if (size > kKeySettingsSize) size = kKeySettingsSize;
    uint8_t text[kKeySettingsSize];
    for (size_t i = 0; i < size; ++i) text[i] = Decode(bytes[i]);

    // Numbers go into locals first, so the members change only once the whole file has passed.
    uint64_t key1[kGameButtonCount];
    uint64_t key2[kGameButtonCount];
    int32_t assign[kGameButtonCount];
    int32_t remap[kStoredPadRemapCount];
    TokenReader reader(text, size);
    bool ok = true;
    for (int32_t button = 0; ok && button < kGameButtonCount; ++button) {
        int32_t first = 0;
        int32_t second = 0;
        // The reads run left to right and stop at the first failure, which also ends both loops.
        // The order must match mFormatKeySettings.
        ok = !reader.atEnd() && reader.read(3, false, 0, kMaxKey, &first) &&
             reader.read(3, false, 0, kMaxKey, &second) && reader.read(2, true, -1, kMaxPadSlot, &assign[button]);
        key1[button] = static_cast<uint64_t>(first);
        key2[button] = static_cast<uint64_t>(second);
    }
    // All 12 remaps must be there; bytes after the last one are not looked at.
    for (int32_t slot = 0; ok && slot < kStoredPadRemapCount; ++slot) {
        ok = reader.read(2, true, -1, kMaxPadBit, &remap[slot]);
    }
    // Nothing of a bad file survives.
    mSetDefaultKeys();
    if (!ok) return false;
    for (int32_t button = 0; button < kGameButtonCount; ++button) {
        mKey1[button] = key1[button];
        mKey2[button] = key2[button];
        mPadAssign[button] = assign[button];
    }
    // Slots 12 to 23 are not in the file and keep the defaults set just above.
    for (int32_t slot = 0; slot < kStoredPadRemapCount; ++slot) mPadRemap[slot] = remap[slot];
    return true;
}

void clsConfigManager::mReadKeySettings() {
    // Set first, so that each early return below leaves usable bindings.
    mSetDefaultKeys();
    const std::string path = KeySettingsPath();
    if (path.empty()) return;
    platform::os::File* file =
        platform::os::OpenFile(path.c_str(), platform::os::FileAccess::kRead, platform::os::FileDisposition::kOpenExisting);
    if (!file) return;
    uint8_t bytes[kKeySettingsSize];
    size_t got = 0;
    const bool read = platform::os::ReadFile(file, bytes, sizeof bytes, &got);
    platform::os::CloseFile(file);
    // The result can be dropped: a refused file has already left the defaults in place.
    if (read) mParseKeySettings(bytes, got);
}

void clsConfigManager::mWriteKeySettings() {
    const std::string path = KeySettingsPath();
    if (path.empty()) return;
    uint8_t bytes[kKeySettingsSize];
    const size_t length = mFormatKeySettings(bytes);
    // The bindings in memory stay when it cannot be written.
    if (!platform::os::WriteFileReplacing(path.c_str(), bytes, length)) {
        // The error code is fetched right after the failed write, before another platform call can
        // replace it.
        gReportSettingsSaveFailure(path.c_str(), platform::os::GetLastError());
    }
}
