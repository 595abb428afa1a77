// The engine's two LZ layers, which share their tokens:
//   0lllllll            l literal bytes follow
//   10llpppp            copy of 1-4 bytes, short reach (16 bytes)
//   110lllll b          copy of 2-33 bytes, medium reach (256 bytes)
//   111lllll b1 b2      copy of 3-514 bytes, long reach (4096 bytes)
// Type 2 names a copy's source as a position in a 4096-byte window that
// holds the latest bytes (and, at the start, the pattern k / 16); type 4
// names the distance back in the output. Both come to a distance of 1 up to
// the reach, and a copy never overlaps the bytes it writes.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/memory/heap.h"
#include "file/cmp_codec.h"

namespace Zant::Core::Cmp {
namespace {

constexpr uint32_t kWindowSize = 4096;
constexpr uint32_t kLiteralMax = 127;

struct MatchClass {
    uint32_t reach;      // farthest distance
    uint32_t minLength;  // shortest copy
    uint32_t maxLength;  // longest copy
};
constexpr MatchClass kShort{16, 1, 4};
constexpr MatchClass kMedium{256, 2, 33};
constexpr MatchClass kLong{kWindowSize, 3, 514};

enum class Addressing { kWindow, kDistance };

// The number a token stores for a distance, and back.
constexpr uint32_t FieldOf(Addressing addressing, uint32_t distance, uint32_t reach) {
    return addressing == Addressing::kWindow ? reach - distance : distance - 1;
}

constexpr uint32_t DistanceOf(Addressing addressing, uint32_t field, uint32_t reach) {
    return addressing == Addressing::kWindow ? reach - field : field + 1;
}

// The window's content before the first byte: window[k] = k / 16.
constexpr std::array<uint8_t, kWindowSize> MakeWindowPattern() {
    std::array<uint8_t, kWindowSize> pattern{};
    for (uint32_t k = 0; k < kWindowSize; ++k) pattern[k] = static_cast<uint8_t>(k / 16);
    return pattern;
}
constexpr std::array<uint8_t, kWindowSize> kWindowPattern = MakeWindowPattern();

// ---- encoder ------------------------------------------------------------------

struct Match {
    uint32_t length = 0;
    uint32_t distance = 0;
};

// The encoder works on one buffer: the history (window pattern and/or the
// bytes already coded) followed by the bytes still to code.
class LzEncoder {
public:
    LzEncoder(const uint8_t* buffer, size_t begin, size_t end, Addressing addressing, uint32_t classes, Sink& sink)
        : mBuffer(buffer), mPos(begin), mEnd(end), mAddressing(addressing), mClasses(classes), mSink(sink) {}

    // False when a token does not fit the sink; the sink then ends with the
    // last whole token, and consumed() tells how much input those cover.
    bool run() {
        while (mPos < mEnd) {
            const size_t written = mSink.size();
            const size_t pos = mPos;
            if (!step()) {
                mSink.truncate(written);
                mPos = pos;
                return false;
            }
        }
        return true;
    }

    size_t position() const { return mPos; }

private:
    // Longest match at the current position among sources that start in the
    // class's reach. Candidates are scanned from the reach's start; after a
    // candidate the scan resumes behind the bytes compared for it, and the
    // last byte before the position no longer starts one. Only a strictly
    // longer candidate replaces the best, so the earliest wins a tie.
    Match find(size_t pos, const MatchClass& matchClass, uint32_t classBit) const {
        Match best;
        if ((mClasses & classBit) == 0) return best;
        const uint8_t first = mBuffer[pos];
        const size_t inputLeft = mEnd - pos;
        size_t scanEnd = pos;
        for (size_t k = pos - std::min<size_t>(pos, matchClass.reach); k < scanEnd;) {
            const void* hit = std::memchr(mBuffer + k, first, scanEnd - k);
            if (!hit) break;
            k = static_cast<size_t>(static_cast<const uint8_t*>(hit) - mBuffer);
            const size_t maxLength = std::min(pos - k, inputLeft);
            size_t length = 1;
            while (length < maxLength && mBuffer[k + length] == mBuffer[pos + length]) ++length;
            if (length > best.length) best = {static_cast<uint32_t>(length), static_cast<uint32_t>(pos - k)};
            k += length < maxLength ? length + 1 : length;
            scanEnd = pos - 1;
        }
        return best;
    }

    bool step() {
        const Match longMatch = find(mPos, kLong, kCmpLzLong);
        const Match mediumMatch = find(mPos, kMedium, kCmpLzMedium);
        const Match shortMatch = find(mPos, kShort, kCmpLzShort);
        if (longMatch.length > std::min(mediumMatch.length, kMedium.maxLength) &&
            longMatch.length >= kLong.minLength) {
            return copy(longMatch, kLong);
        }
        if (mediumMatch.length > std::min(shortMatch.length, kShort.maxLength) &&
            mediumMatch.length >= kMedium.minLength) {
            return copy(mediumMatch, kMedium);
        }
        if (shortMatch.length >= kShort.minLength) return copy(shortMatch, kShort);
        return literals();
    }

    bool copy(const Match& match, const MatchClass& matchClass) {
        const uint32_t length = std::min(match.length, matchClass.maxLength);
        const uint32_t field = FieldOf(mAddressing, match.distance, matchClass.reach);
        bool written;
        if (matchClass.reach == kShort.reach) {
            written = mSink.put(static_cast<uint8_t>(0x80 | (length - 1) << 4 | field));
        } else if (matchClass.reach == kMedium.reach) {
            written = mSink.put(static_cast<uint8_t>(0xC0 | (length - 2))) && mSink.put(static_cast<uint8_t>(field));
        } else {
            const uint32_t code = length - 3;
            written = mSink.put(static_cast<uint8_t>(0xE0 | code >> 4)) &&
                      mSink.put(static_cast<uint8_t>((code & 0xF) << 4 | field >> 8)) &&
                      mSink.put(static_cast<uint8_t>(field));
        }
        mPos += length;
        return written;
    }

    // A copy is worth starting at pos when it is long enough for its token.
    bool copyWorthwhile(size_t pos) const {
        return find(pos, kShort, kCmpLzShort).length >= 2 || find(pos, kMedium, kCmpLzMedium).length >= 3 ||
               find(pos, kLong, kCmpLzLong).length >= 4;
    }

    bool literals() {
        const size_t start = mPos;
        size_t count = 1;
        while (count < kLiteralMax && start + count < mEnd && !copyWorthwhile(start + count)) ++count;
        mPos += count;
        return mSink.put(static_cast<uint8_t>(count)) && mSink.put(mBuffer + start, count);
    }

    const uint8_t* mBuffer;
    size_t mPos;
    size_t mEnd;
    Addressing mAddressing;
    uint32_t mClasses;
    Sink& mSink;
};

// When the sink fills up, it still ends up holding a whole layer: the
// tokens written so far under a header for the input they cover.
bool EncodeLz(const uint8_t* buffer, size_t begin, uint32_t count, uint32_t type, Addressing addressing,
              uint32_t classes, Sink& sink) {
    if (!sink.advance(kCmpHeaderSize)) return false;
    LzEncoder encoder(buffer, begin, begin + count, addressing, classes, sink);
    const bool whole = encoder.run();
    WriteHeader(sink.data(), type, static_cast<uint32_t>(sink.size()), static_cast<uint32_t>(encoder.position() - begin));
    return whole;
}

// ---- decoder ------------------------------------------------------------------

// Copies `count` bytes from `distance` back; in window addressing, what lies
// before the first output byte comes from the window pattern.
void CopyBack(uint8_t* out, size_t pos, size_t distance, size_t count) {
    size_t fromPattern = 0;
    if (distance > pos) {
        fromPattern = std::min(count, distance - pos);
        std::memcpy(out + pos, kWindowPattern.data() + kWindowSize - (distance - pos), fromPattern);
    }
    std::memcpy(out + pos + fromPattern, out + pos + fromPattern - distance, count - fromPattern);
}

// Copies in steps of 16 bytes, so up to 15 bytes more than `count`. A copy
// within the output is right too, as long as it does not overlap itself:
// each step reads its source before it writes, and the bytes a step needs
// lie before the copy's start; what it writes beyond `count` is left for
// the next token to overwrite.
inline void CopyInSteps(uint8_t* to, const uint8_t* from, size_t count) {
    for (size_t done = 0; done < count; done += 16) {
        uint8_t step[16];
        std::memcpy(step, from + done, sizeof step);
        std::memcpy(to + done, step, sizeof step);
    }
}

// Room a token needs around it for the copies in steps: input for a control
// byte and a literal run of 127 bytes read in steps; output for the longest
// copy written in steps.
constexpr size_t kInputSlack = 1 + 128;
constexpr size_t kOutputSlack = 528;

template <Addressing kAddressing>
bool DecodeLz(const Layer& layer, uint8_t* out, uint32_t outSize) {
    const uint8_t* in = layer.payload;
    const size_t inSize = layer.payloadSize;
    size_t i = 0;
    size_t o = 0;
    // Far from both ends every copy runs in steps; the tails take exact copies.
    if (inSize > kInputSlack && outSize > kOutputSlack) {
        const size_t inFastEnd = inSize - kInputSlack;
        const size_t outFastEnd = outSize - kOutputSlack;
        while (i < inFastEnd && o < outFastEnd) {
            const uint8_t control = in[i];
            if (control <= kLiteralMax) {
                CopyInSteps(out + o, in + i + 1, control);
                i += 1 + control;
                o += control;
                continue;
            }
            uint32_t length;
            size_t distance;
            if (control < 0xC0) {
                length = ((control >> 4) & 3) + 1;
                distance = DistanceOf(kAddressing, control & 0xF, kShort.reach);
                i += 1;
            } else if (control < 0xE0) {
                length = (control & 0x1F) + 2;
                distance = DistanceOf(kAddressing, in[i + 1], kMedium.reach);
                i += 2;
            } else {
                length = ((control & 0x1Fu) << 4 | in[i + 1] >> 4) + 3;
                distance = DistanceOf(kAddressing, (in[i + 1] & 0xFu) << 8 | in[i + 2], kLong.reach);
                i += 3;
            }
            if (length > distance) return false;
            if (distance <= o) [[likely]] {
                if (length <= 8) {
                    uint8_t step[8];
                    std::memcpy(step, out + o - distance, sizeof step);
                    std::memcpy(out + o, step, sizeof step);
                } else {
                    CopyInSteps(out + o, out + o - distance, length);
                }
            } else if (kAddressing == Addressing::kWindow) {
                CopyBack(out, o, distance, length);
            } else {
                return false;
            }
            o += length;
        }
    }
    // The payload may end before the output is full: the rest is zeros. A
    // literal run cut by the payload's end gives the bytes it still holds; a
    // copy token without its operand bytes gives nothing.
    while (o < outSize && i < inSize) {
        const uint8_t control = in[i++];
        if (control <= kLiteralMax) {
            const size_t count = std::min({static_cast<size_t>(control), outSize - o, inSize - i});
            std::memcpy(out + o, in + i, count);
            i += count;
            o += count;
            continue;
        }
        uint32_t length;
        uint32_t field;
        uint32_t reach;
        if (control < 0xC0) {
            length = ((control >> 4) & 3) + 1;
            field = control & 0xF;
            reach = kShort.reach;
        } else if (control < 0xE0) {
            if (i >= inSize) break;
            length = (control & 0x1F) + 2;
            field = in[i++];
            reach = kMedium.reach;
        } else {
            if (inSize - i < 2) break;
            length = ((control & 0x1Fu) << 4 | in[i] >> 4) + 3;
            field = (in[i] & 0xFu) << 8 | in[i + 1];
            i += 2;
            reach = kLong.reach;
        }
        const size_t distance = DistanceOf(kAddressing, field, reach);
        // A copy may not overlap its own output (in window terms: run past
        // the window's end), nor reach before the output in distance terms.
        if (length > distance || (kAddressing == Addressing::kDistance && distance > o)) return false;
        const size_t count = std::min<size_t>(length, outSize - o);
        CopyBack(out, o, distance, count);
        o += count;
    }
    std::memset(out + o, 0, outSize - o);
    return true;
}

}  // namespace

size_t LzBound(uint32_t count) {
    // The worst token costs two bytes for one: a literal run of one byte.
    return kCmpHeaderSize + 2 * static_cast<size_t>(count);
}

bool EncodeLzWindow(const uint8_t* in, uint32_t count, Sink& sink) {
    // The encoder searches the window pattern like any earlier input.
    auto* buffer = static_cast<uint8_t*>(MemAlloc(kWindowSize + static_cast<size_t>(count)));
    if (!buffer) return false;
    std::memcpy(buffer, kWindowPattern.data(), kWindowSize);
    if (count > 0) std::memcpy(buffer + kWindowSize, in, count);
    const bool encoded = EncodeLz(buffer, kWindowSize, count, kCmpLzWindow, Addressing::kWindow, kCmpLzAll, sink);
    MemFree(buffer);
    return encoded;
}

bool EncodeLzVariant(const uint8_t* in, uint32_t count, uint32_t classes, Sink& sink) {
    return EncodeLz(in, 0, count, kCmpLzVariant, Addressing::kDistance, classes, sink);
}

bool DecodeLzWindow(const Layer& layer, uint8_t* out, uint32_t outSize) {
    return DecodeLz<Addressing::kWindow>(layer, out, outSize);
}

bool DecodeLzVariant(const Layer& layer, uint8_t* out, uint32_t outSize) {
    return DecodeLz<Addressing::kDistance>(layer, out, outSize);
}

}  // namespace Zant::Core::Cmp
