// Run-length layer (type 1). Tokens: a control byte with bit 7 set is
// followed by (c & 0x7F) literal bytes; one with bit 7 clear by a byte
// repeated c times.
#include <algorithm>
#include <cstring>

#include "file/cmp_codec.h"

namespace Zant::Core::Cmp {
namespace {

constexpr uint32_t kMaxToken = 127;
constexpr uint32_t kShortestRun = 4;
constexpr uint8_t kLiteralFlag = 0x80;

// Counting stops at the longest token.
uint32_t RunLength(const uint8_t* in, uint32_t pos, uint32_t count) {
    const uint32_t end = pos + std::min(count - pos, kMaxToken);
    uint32_t last = pos + 1;
    while (last < end && in[last] == in[pos]) ++last;
    return last - pos;
}

// Bytes from pos up to (not including) the first that repeats the byte
// before it; the first byte is always taken.
uint32_t LiteralLength(const uint8_t* in, uint32_t pos, uint32_t count) {
    uint32_t length = 1;
    while (length < kMaxToken && pos + length < count && in[pos + length] != in[pos + length - 1]) ++length;
    return length;
}

}  // namespace

size_t RleBound(uint32_t count) {
    // The worst token costs two bytes for one: a literal of one byte.
    return kCmpHeaderSize + 2 * static_cast<size_t>(count);
}

bool EncodeRle(const uint8_t* in, uint32_t count, Sink& sink) {
    if (!sink.advance(kCmpHeaderSize)) return false;
    uint32_t pos = 0;
    while (pos < count) {
        const uint32_t run = RunLength(in, pos, count);
        if (run >= kShortestRun) {
            if (!sink.put(static_cast<uint8_t>(run)) || !sink.put(in[pos])) return false;
            pos += run;
            continue;
        }
        const uint32_t length = LiteralLength(in, pos, count);
        if (!sink.put(static_cast<uint8_t>(kLiteralFlag | length)) || !sink.put(in + pos, length)) return false;
        pos += length;
    }
    WriteHeader(sink.data(), kCmpRle, static_cast<uint32_t>(sink.size()), count);
    return true;
}

// The payload may end before the output is full: the rest is zeros. A token
// cut by the payload's end gives the bytes it still holds.
bool DecodeRle(const Layer& layer, uint8_t* out, uint32_t outSize) {
    const uint8_t* in = layer.payload;
    const size_t inSize = layer.payloadSize;
    size_t i = 0;
    uint32_t o = 0;
    while (o < outSize && i < inSize) {
        const uint8_t control = in[i++];
        uint32_t length = std::min<uint32_t>(control & kMaxToken, outSize - o);
        if (control & kLiteralFlag) {
            length = static_cast<uint32_t>(std::min<size_t>(length, inSize - i));
            std::memcpy(out + o, in + i, length);
            i += length;
        } else {
            if (i >= inSize) break;
            std::memset(out + o, in[i++], length);
        }
        o += length;
    }
    std::memset(out + o, 0, outSize - o);
    return true;
}

}  // namespace Zant::Core::Cmp
