/*
 * Walks the format once, copying plain bytes and parsing each percent sequence into a Spec, which
 * is then filled from the next argument or copied as written. PutNumber turns a value into digits
 * and PutPadded lays out digits or text to the width. All output passes through one Writer, which
 * enforces the buffer limit. Its Finish must come last, since it trims a cut character and
 * terminates the text.
 */
#include "game/rt560e/records/game/message_format.h"

namespace {

// Widths beyond this are taken as written text, not as a width: no message
// pads further, and a damaged text must not pad the whole buffer.
constexpr int32_t kMaxWidth = 255;

class Writer {
public:
    // Needs a size of at least 1: one byte is held back for the terminator, and a size of 0 would
    // wrap the limit to a huge value.
    Writer(char* out, size_t size) : mOut(out), mLimit(size - 1) {}

    void Put(char c) {
        if (mLength < mLimit) mOut[mLength++] = c;
        else mCut = true;
    }
    void Put(const char* first, const char* last) {
        for (; first != last; ++first) Put(*first);
    }
    void Pad(int32_t n, char c) {
        for (; n > 0; --n) Put(c);
    }
    int32_t Finish() {
        if (mCut) DropCutCharacter();
        mOut[mLength] = '\0';
        return static_cast<int32_t>(mLength);
    }

private:
    // A UTF-8 character the buffer's end cut in two goes entirely.
    void DropCutCharacter() {
        // Steps back over continuation bytes to the lead byte. If a two-byte character starts at
        // index 3 and only its first byte fits, one byte is present where two are announced, and
        // the length returns to 3.
        size_t lead = mLength;
        while (lead > 0 && (static_cast<uint8_t>(mOut[lead - 1]) & 0xC0) == 0x80) --lead;
        if (lead == 0) return;
        const uint8_t b = static_cast<uint8_t>(mOut[lead - 1]);
        const size_t announced = b >= 0xFC ? 6 : b >= 0xF8 ? 5 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (mLength - (lead - 1) < announced) mLength = lead - 1;
    }

    char* mOut;
    size_t mLimit;
    size_t mLength = 0;
    bool mCut = false;
};

struct Spec {
    bool left = false;
    bool zero = false;
    int32_t width = 0;
    int32_t longs = 0;  // 0, 1 (l) or 2 (ll)
    char conversion = '\0';
    const char* end = nullptr;  // just past the sequence
    bool valid = false;
};

Spec Parse(const char* p) {
    Spec spec;
    ++p;  // the '%'
    for (;; ++p) {
        if (*p == '-') spec.left = true;
        else if (*p == '0') spec.zero = true;
        else break;
    }
    bool wide = false;
    while (*p >= '0' && *p <= '9') {
        spec.width = spec.width * 10 + (*p - '0');
        // Clamping to 256 keeps further digits from overflowing the width, while the flag
        // remembers that it was too large.
        if (spec.width > kMaxWidth) wide = true, spec.width = kMaxWidth + 1;
        ++p;
    }
    // A third l is left to become the conversion character, which makes the sequence invalid.
    while (*p == 'l' && spec.longs < 2) {
        ++spec.longs;
        ++p;
    }
    spec.conversion = *p;
    // At the end of the text the pointer stays on the terminator, so the caller's loop still sees
    // it and stops.
    spec.end = *p == '\0' ? p : p + 1;
    const char c = spec.conversion;
    spec.valid = !wide && (c == 's' ? spec.longs == 0 : (c == 'd' || c == 'i' || c == 'u'));
    return spec;
}

void PutPadded(Writer& w, const Spec& spec, const char* first, const char* last, bool numeric) {
    const int32_t length = static_cast<int32_t>(last - first);
    // Lengths are bytes, so a multi-byte character uses up more than one unit of width.
    const int32_t pad = spec.width > length ? spec.width - length : 0;
    if (spec.left) {
        w.Put(first, last);
        w.Pad(pad, ' ');
    } else if (spec.zero && numeric) {
        // The sign stays in front of the zeros.
        if (first != last && *first == '-') w.Put(*first++);
        // With width 6, -42 has three bytes of padding and becomes -00042.
        w.Pad(pad, '0');
        w.Put(first, last);
    } else {
        w.Pad(pad, ' ');
        w.Put(first, last);
    }
}

void PutNumber(Writer& w, const Spec& spec, int64_t value) {
    // Room for the 20 digits of the largest 64-bit value, or for 19 digits and a sign.
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    bool negative = false;
    uint64_t magnitude;
    if (spec.conversion == 'u') {
        // Without an l the value is cut to 32 bits, so -1 prints as 4294967295.
        magnitude = spec.longs == 0 ? static_cast<uint32_t>(value) : static_cast<uint64_t>(value);
    } else {
        if (spec.longs == 0) value = static_cast<int32_t>(value);
        negative = value < 0;
        // Negating in unsigned arithmetic also handles the lowest 64-bit value, which has no
        // positive signed counterpart.
        magnitude = negative ? 0ull - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    }
    // Runs at least once so that zero yields a digit.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    PutPadded(w, spec, p, end, true);
}

}  // namespace

int32_t gFormatMessage(char* out, size_t size, const char* format, const stcFormatArg* args, int32_t count) {
    if (out == nullptr || size == 0) return 0;
    Writer w(out, size);
    if (format == nullptr) return w.Finish();
    int32_t next = 0;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            w.Put(*p++);
            continue;
        }
        if (p[1] == '%') {
            w.Put('%');
            p += 2;
            continue;
        }
        const Spec spec = Parse(p);
        const bool wantsText = spec.conversion == 's';
        // A sequence that cannot be filled does not use up its argument: with the number 5 alone,
        // "%s %d" gives "%s 5".
        const bool supplied = spec.valid && args != nullptr && next < count &&
                              (args[next].kind == stcFormatArg::Kind::kText) == wantsText;
        if (!supplied) {
            w.Put(p, spec.end);
        } else if (wantsText) {
            const char* text = args[next++].text;
            if (text == nullptr) text = "";
            const char* last = text;
            while (*last != '\0') ++last;
            PutPadded(w, spec, text, last, false);
        } else {
            PutNumber(w, spec, args[next++].number);
        }
        p = spec.end;
    }
    return w.Finish();
}
