#pragma once
// Internals of the compression container shared by its codec files: the
// layer header, the bounded output of the encoders, and each coding's
// encoder and payload decoder.

#include <cstddef>
#include <cstdint>

#include "core/byte_order.h"
#include "file/cmp_buffer.h"

namespace Zant::Core::Cmp {

// ---- layer header -----------------------------------------------------------

// A layer whose header has been checked: the payload lies within the bytes
// the layer was read from.
struct Layer {
    uint32_t type;
    uint32_t packedField;  // the layer's size in bytes; in bits for Huffman
    uint32_t unpackedSize;
    const uint8_t* payload;
    size_t payloadSize;
};

bool StartsWithMagic(const void* data, size_t size);
// False when `data` does not hold a whole layer within `available` bytes, or
// when its unpacked size is more than its payload can decode to.
bool ParseLayer(const void* data, size_t available, Layer* layer);

// The most bytes a layer may claim to unpack to: no data file of the game
// comes near it (pack entries are compressed in chunks), and a header alone
// could otherwise ask for 4 GiB, as LZMA and a Huffman layer without code
// bits have no bound by their payload. A layer that claims more is damaged.
inline constexpr uint32_t kCmpLargestLayer = 256u << 20;
void WriteHeader(uint8_t* out, uint32_t type, uint32_t packedField, uint32_t unpackedSize);

// Loads are core/byte_order.h's ReadU32.
void StoreLe32(uint8_t* bytes, uint32_t value);

// Engine-heap buffer for layers and decoded data: the size is rounded up to
// a multiple of 128 bytes and the padding is zeroed. Null when exhausted.
uint8_t* AllocBlock(size_t size);

// ---- encoding ---------------------------------------------------------------

// The output of an encoder: writes stop at the capacity.
class Sink {
public:
    Sink(uint8_t* data, size_t capacity) : mData(data), mCapacity(capacity) {}

    uint8_t* data() const { return mData; }
    size_t size() const { return mSize; }
    size_t room() const { return mCapacity - mSize; }
    uint8_t* tail() const { return mData + mSize; }

    bool put(uint8_t byte) {
        if (mSize == mCapacity) return false;
        mData[mSize++] = byte;
        return true;
    }
    bool put(const uint8_t* bytes, size_t count);
    // Drops what was written after the first `size` bytes.
    void truncate(size_t size) {
        if (size < mSize) mSize = size;
    }
    // Takes `count` bytes written through tail() (or reserves them).
    bool advance(size_t count) {
        if (count > room()) return false;
        mSize += count;
        return true;
    }

private:
    uint8_t* mData;
    size_t mCapacity;
    size_t mSize = 0;
};

struct EncodeStep {
    uint32_t type;
    int level = -1;                  // zlib, lz4 (-1: plain lz4), lzma
    uint32_t classes = kCmpLzAll;    // LZ variant
    size_t limit = UINT32_MAX;       // largest layer the step may write
    // At the limit, the LZ layers hand out what was written (a whole layer
    // of the input's first bytes) with the failure.
    bool keepPartial = false;
};

// The most bytes the step's layer can take for this input; 0 when the step
// cannot run (input too large, coder missing).
size_t EncodeBound(const EncodeStep& step, const uint8_t* in, uint32_t count);
// Writes the whole layer (header first) into the sink.
bool EncodeLayer(const EncodeStep& step, const uint8_t* in, uint32_t count, Sink& sink);
// The layer in a new block (AllocBlock); false when the step fails. With
// keepPartial, a layer cut at the limit is handed out with the false.
bool EncodeNewLayer(const EncodeStep& step, const uint8_t* in, uint32_t count, uint8_t** layer, uint32_t* layerSize);

size_t RleBound(uint32_t count);
bool EncodeRle(const uint8_t* in, uint32_t count, Sink& sink);
size_t LzBound(uint32_t count);
bool EncodeLzWindow(const uint8_t* in, uint32_t count, Sink& sink);
bool EncodeLzVariant(const uint8_t* in, uint32_t count, uint32_t classes, Sink& sink);
size_t HuffmanBound(const uint8_t* in, uint32_t count);
bool EncodeHuffman(const uint8_t* in, uint32_t count, Sink& sink);
size_t ZlibBound(uint32_t count);
bool EncodeZlib(const uint8_t* in, uint32_t count, int level, Sink& sink);
size_t Lz4Bound(uint32_t count);
bool EncodeLz4(const uint8_t* in, uint32_t count, int level, Sink& sink);
size_t LzmaBound(uint32_t count);
bool EncodeLzma(const uint8_t* in, uint32_t count, int level, Sink& sink);

// ---- decoding ---------------------------------------------------------------
// Payload decoders write exactly the first outSize bytes of the layer's data
// (outSize <= unpacked size) or return false.

bool DecodePayload(const Layer& layer, uint8_t* out, uint32_t outSize);

bool DecodeRle(const Layer& layer, uint8_t* out, uint32_t outSize);
bool DecodeLzWindow(const Layer& layer, uint8_t* out, uint32_t outSize);
bool DecodeLzVariant(const Layer& layer, uint8_t* out, uint32_t outSize);
bool DecodeHuffman(const Layer& layer, uint8_t* out, uint32_t outSize);
bool DecodeZlib(const Layer& layer, uint8_t* out, uint32_t outSize);
bool DecodeLz4(const Layer& layer, uint8_t* out, uint32_t outSize);
bool DecodeLzma(const Layer& layer, uint8_t* out, uint32_t outSize);

// A type-8 layer: decodes its LZ-variant payload into *scratch (free with
// MemFree) and finds the zlib layer inside, which must be of type 8 too.
// `inner` then describes that layer with type kCmpZlib.
bool UnwrapLzZlib(const Layer& outer, uint8_t** scratch, Layer* inner);

}  // namespace Zant::Core::Cmp
