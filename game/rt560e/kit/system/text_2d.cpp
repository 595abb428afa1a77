/*
 * Gives game code thin calls for text, icons and textures: drawing and measuring go on to the text
 * core, sprites to gDrawUiPart, textures to the tov functions. The work done here is stepping
 * through UTF-8 and choosing icons. An icon choice runs from kind to game button, then to the key
 * or pad slot g_ConfigManager has for it, then to a part id; when a stage of gGetButtonIconPart
 * finds nothing, the kind itself is the answer. The text calls share the installed font's
 * switches, which are set around a draw and then put to fixed values, not to their earlier ones.
 */
#include "game/rt560e/kit/system/text_2d.h"

#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/convenience/convenience.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"

namespace {

// Reads three bytes unconditionally, so the caller must know that none of them lies past the NUL.
bool HasByteOrderMark(const uint8_t* p) { return p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF; }

// The first byte after a leading byte-order mark (the mark needs all three
// bytes before the NUL).
const uint8_t* TextStart(const char* text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    // The tests run left to right, so a text of one or two bytes stops at its NUL before a later
    // byte is read.
    if (p[0] != 0 && p[1] != 0 && p[2] != 0 && HasByteOrderMark(p)) return p + 3;
    return p;
}

// For a UTF-8 lead byte this is the sequence length: 0xE3 is 1110 0011 and gives 3. ASCII gives 0,
// a continuation byte 1, and the cap makes 0xFE and 0xFF give 6.
int32_t LeadingOnes(uint8_t b) {
    int32_t n = 0;
    while (n < 6 && (b & (0x80 >> n))) ++n;
    return n;
}

constexpr uint64_t kKeyLeft = 203;
constexpr uint64_t kKeyA = 30;
constexpr uint64_t kKeyNumpad4 = 75;

int32_t KeyIconSlot(uint64_t key) {
    if (!g_ConfigManager) return -1;
    // The first matching slot wins if a key is in the table twice.
    for (int32_t slot = 0; slot < kKeyIconCount; ++slot) {
        if (g_ConfigManager->mGetKeyIconIndex(slot) == key) return slot;
    }
    return -1;
}

// The game button of an icon kind; -1 for a kind outside the table.
int32_t ButtonOfKind(int32_t kind) {
    switch (kind) {
    case 0: return 8;
    case 1: return 7;
    case 2: return 9;
    case 3: return 6;
    case 4: return 13;
    case 5: return 14;
    case 6: return 10;
    case 7: return 11;
    case 8: return 5;
    case 14: return 1;
    case 21: return 15;
    default: return -1;
    }
}

// Needs a g_ConfigManager, which gGetButtonIconPart has checked. Devices 1 and 2 go from the
// assigned slot straight to a part; any other device first takes the fixed slots below, then goes
// through the pad remap.
int32_t PadSlotPart(int32_t device, int32_t kind, int32_t slot, int32_t button) {
    static constexpr int32_t kXbox[12] = {10887, 10888, 10889, 10890, 10899, 10900,
                                          10901, 10902, 10903, 10904, 10905, 10906};
    static constexpr int32_t kPlay[12] = {10884, 10883, 10885, 10886, 10882, 10094,
                                          10871, 10872, 10873, 10874, 10878, 10877};
    if (device == 1) {
        if (slot >= 0 && slot <= 11) return kXbox[slot];
        switch (slot) {
        case 12: return 10896;
        case 14: return 10895;
        case 15: return 10897;
        case 102: return 10892;
        case 104: return 10893;
        case 106: return 10894;
        case 108: return 10891;
        default: return kind;
        }
    }
    if (device == 2) {
        if (slot >= 0 && slot <= 11) return kPlay[slot];
        switch (slot) {
        case 12: return 10868;
        case 14: return 10869;
        case 15: return 10863;
        case 102: return 10865;
        case 104: return 10867;
        case 106: return 10864;
        case 108: return 10866;
        default: return kind;
        }
    }
    switch (slot) {
    case 12: return 10944;
    case 14: return 10943;
    case 15: return 10945;
    case 102: return 10940;
    case 104: return 10941;
    case 106: return 10942;
    case 108: return 10939;
    default: break;
    }
    // An unassigned slot or one without a physical button shows the kind.
    if (slot < 0 || slot >= kPadSlotCount) return kind;
    // For other pads the picture follows the physical button behind the slot. 12 to 15 have parts
    // of their own, so the numbering closes up after them: 11 gives 10918, and 16 gives 10919.
    const int32_t physical = g_ConfigManager->mGetPadRemap(slot);
    (void)button;
    if (physical < 0) return kind;
    switch (physical) {
    case 12: return 10939;
    case 13: return 10942;
    case 14: return 10940;
    case 15: return 10941;
    default: return physical < 12 ? 10907 + physical : 10903 + physical;
    }
}

}  // namespace

void gDrawText(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text, int32_t layer,
               int32_t halfWidth) {
    gDrawTextScaled(x, y, depth, colour, text, 1.0f, 1.0f, layer, halfWidth);
}

void gDrawTextScaled(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text, float scaleX,
                     float scaleY, int32_t layer, int32_t halfWidth) {
    clsTextFont* font = gGetTextFont();
    // With any other halfWidth value the switch is left alone, so a half-width font the caller has
    // turned on itself stays in effect.
    if (font && halfWidth == 1) font->mHalfWidthFlag() = 1;
    gDrawTextAt(x, y, depth, colour, text, layer, scaleX, scaleY);
    if (font && halfWidth == 1) font->mHalfWidthFlag() = 0;
}

void gDrawTextHalfWidth(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text,
                        float scaleX, float scaleY, int32_t layer) {
    clsTextFont* font = gGetTextFont();
    if (font) {
        font->mHalfWidthFlag() = 1;
        // With inline symbols off, the characters that stand for buttons or item icons are drawn
        // as ordinary glyphs.
        font->mInlineSymbolsFlag() = 0;
    }
    gDrawTextAt(x, y, depth, colour, text, layer, scaleX, scaleY);
    if (font) {
        font->mInlineSymbolsFlag() = 1;
        font->mHalfWidthFlag() = 0;
    }
}

// Measures under the font switches as they stand; the width of half-width text comes out right
// only if the caller sets that switch around this call.
int32_t gGetTextWidth(const char* text, float scale) { return gMeasureText(text, scale); }

int32_t stcTextLayout::gCountUtf8Chars(const char* text) const {
    if (!text) return 0;
    const uint8_t* p = TextStart(text);
    int32_t count = 0;
    while (*p != 0) {
        // A lead byte gives its sequence length; ASCII and a lone continuation byte both move one
        // byte.
        const int32_t length = *p < 0x80 ? 1 : LeadingOnes(*p) > 1 ? LeadingOnes(*p) : 1;
        ++count;
        // Never past the NUL: a sequence cut short ends with the text.
        for (int32_t i = 0; i < length && *p != 0; ++i) ++p;
    }
    return count;
}

stcTextLayout* gGetTextLayout() {
    // One shared object that lives until the program ends; callers must not delete it.
    static stcTextLayout layout;
    return &layout;
}

// The offset counts from the start of the text, mark included. For "a", a three-byte character and
// "b", n = 2 gives 4, or 7 behind a byte-order mark. n equal to the length gives the offset of the
// NUL, and one more gives -1.
int32_t gUtf8CharOffset(const char* text, int32_t n) {
    if (!text) return 0;
    const auto* begin = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* p = TextStart(text);
    for (int32_t i = 0; i < n;) {
        if (*p == 0) return -1;
        const int32_t length = gUtf8LeadLength(*p);
        if (length == 0) {
            // A stray byte is stepped over without counting.
            ++p;
            continue;
        }
        for (int32_t k = 0; k < length && *p != 0; ++k) ++p;
        ++i;
    }
    return static_cast<int32_t>(p - begin);
}

int32_t gGetKeyIconPart(uint64_t scanCode) {
    const int32_t slot = KeyIconSlot(scanCode);
    return slot < 0 ? 11022 : 10947 + slot;
}

int32_t gGetButtonIconPart(int32_t kind, int32_t device) {
    if (!g_ConfigManager) return kind;
    if (device > 4) device = g_ConfigManager->mGetInputDeviceKind();
    const bool composite = kind == 10 || kind == 12 || kind == 13;
    const int32_t button = ButtonOfKind(kind);
    // A kind with no button is already a part id and passes through unchanged, as 30 does.
    if (!composite && button < 0) return kind;
    if (device >= 1 && device <= 3) {
        if (composite) {
            // Rows are devices 1 to 3, columns kinds 10, 12 and 13: device 2 with kind 13 gives
            // 10869.
            static constexpr int32_t kParts[3][3] = {
                {11082, 10896, 10895}, {10879, 10868, 10869}, {10879, 10944, 10943}};
            return kParts[device - 1][kind == 10 ? 0 : kind == 12 ? 1 : 2];
        }
        return PadSlotPart(device, kind, g_ConfigManager->mGetPadAssign(button), button);
    }
    // The two movement halves have pictures for three bindings only, recognised by the first key
    // of action 0.
    if (kind == 12 || kind == 13) {
        const uint64_t key = g_ConfigManager->mGetKey1(0);
        if (key == kKeyA) return kind == 12 ? 11074 : 11073;
        if (key == kKeyNumpad4) return kind == 12 ? 11078 : 11077;
        if (key == kKeyLeft) return kind == 12 ? 11076 : 11075;
        return kind;
    }
    // Kind 10 has no entry in ButtonOfKind, so its action number, 23, is given here.
    const uint64_t key = g_ConfigManager->mGetKey1(kind == 10 ? 23 : button);
    if (key == 0) return kind;
    if (kind == 10) {
        if (key == kKeyA) return 11049;
        if (key == kKeyNumpad4) return 11051;
        if (key == kKeyLeft) return 11050;
    }
    // Kind 10 bound to a key other than those three also ends here and shows that key's own icon.
    const int32_t slot = KeyIconSlot(key);
    return slot < 0 ? kind : 10947 + slot;
}

void gDrawButtonIcon(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4],
                     int32_t iconKind, int32_t layer) {
    const int32_t part = gGetButtonIconPart(iconKind, -1);
    // A negative kind comes back from the lookup as itself, so it draws nothing.
    if (part < 0) return;
    int32_t texture = 43;
    // The texture must be the one that holds the part. Parts 24 to 47 arrive here as kinds passed
    // through unchanged; 10094 is a double-width picture.
    if (part >= 24 && part <= 47) {
        texture = 7;
    } else if (part == 10094) {
        texture = 4;
        width *= 2;
    }
    gDrawUiPart(texture, x, y + 2, depth, width, height, part, gPackColor(colour), layer, 1);
}

void gDrawUiPartRgba(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4],
                     int32_t textureId, int32_t partId, int32_t layer) {
    // The same shift of two pixels down as in gDrawButtonIcon, so a part and an icon given the
    // same y line up.
    gDrawUiPart(textureId, x, y + 2, depth, width, height, partId, gPackColor(colour), layer, 1);
}

clsTovTexture* gCreateTexture(const void* data, int32_t kind, const char* name, int32_t argument, size_t size) {
    // Kinds are filtered here, so tovCreateTexture is reached with these four only.
    if (kind != 0 && kind != 1 && kind != 2 && kind != 6) return nullptr;
    return tovCreateTexture(data, kind, name, argument, size);
}

void gReleaseTexture(clsTovTexture* texture) { tovReleaseTexture(texture); }
