// zlib layer (type 7): the payload is one zlib stream (RFC 1950).
#include <zlib.h>

#include "file/cmp_codec.h"

namespace Zant::Core::Cmp {

size_t ZlibBound(uint32_t count) { return kCmpHeaderSize + compressBound(count); }

bool EncodeZlib(const uint8_t* in, uint32_t count, int level, Sink& sink) {
    if (level < 1 || level > 9) level = Z_DEFAULT_COMPRESSION;
    if (!sink.advance(kCmpHeaderSize)) return false;
    static const uint8_t kNothing = 0;
    uLongf packed = sink.room();
    if (compress2(sink.tail(), &packed, count > 0 ? in : &kNothing, count, level) != Z_OK || !sink.advance(packed)) {
        return false;
    }
    WriteHeader(sink.data(), kCmpZlib, static_cast<uint32_t>(sink.size()), count);
    return true;
}

// The output takes the stream's first outSize bytes: a stream that goes on
// beyond them is cut there, unread (its checksum included). A stream that
// ends short of them, is cut or damaged is refused.
bool DecodeZlib(const Layer& layer, uint8_t* out, uint32_t outSize) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    // With no room at all zlib cannot tell a whole empty stream from a cut
    // one: a spare byte of room makes it report either way.
    uint8_t spare = 0;
    stream.next_in = const_cast<Bytef*>(layer.payload);
    stream.avail_in = static_cast<uInt>(layer.payloadSize);
    stream.next_out = outSize > 0 ? out : &spare;
    stream.avail_out = outSize > 0 ? outSize : 1;
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    const uInt room = stream.avail_out;
    inflateEnd(&stream);
    if (result == Z_STREAM_END) return produced == outSize;
    // The output filled up with more of the stream to come.
    return (result == Z_OK || result == Z_BUF_ERROR) && room == 0;
}

}  // namespace Zant::Core::Cmp
