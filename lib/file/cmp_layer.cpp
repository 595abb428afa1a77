// The container's layer header, the dispatch by layer type, and the
// single-layer operations.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/memory/heap.h"
#include "file/cmp_codec.h"

namespace Zant::Core::Cmp {

// Writing byte by byte fixes the order as little-endian on every host and needs no alignment:
// 0x1234 is stored as 34 12 00 00.
void StoreLe32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The null and size tests must come first, because memcmp reads the whole magic.
bool StartsWithMagic(const void* data, size_t size) {
    return data != nullptr && size >= sizeof kCmpMagic && std::memcmp(data, kCmpMagic, sizeof kCmpMagic) == 0;
}

namespace {

// The most bytes a payload can decode to, by its coding's densest token.
// The engine's own codings fill the output with zeros where their payload
// ends, and LZMA's range coder can pack thousands of bytes in one: they have
// no such bound.
uint64_t LargestOutput(const Layer& layer) {
    // The products below are formed in 64 bits, so 1032 times a payload of nearly 4 GiB does not
    // wrap.
    const uint64_t payload = layer.payloadSize;
    switch (layer.type) {
        // Deflate: a copy of 258 bytes in two bits. Type 8 holds an LZ-variant
        // stream and, inside it, a zlib layer of the same type number.
        case kCmpZlib:
        // One payload byte holds four two-bit copies, and 4 * 258 = 1032. UnwrapLzZlib parses the
        // inner zlib layer while it still carries type 8, so that type needs the zlib factor too.
        // For the outer LZ stream it is merely generous, since three bytes there give at most 514.
        case kCmpLzZlib: return 1032 * payload;
        case kCmpLz4:
        case kCmpLz4Alt: return 255 * payload;  // 255 bytes more a length byte
        // With this value the ratio test in ParseLayer always passes, which leaves
        // kCmpLargestLayer as the only cap. Unknown types also come through here and are turned
        // away later, by the accepted set or the dispatch.
        default: return UINT64_MAX;
    }
}

}  // namespace

// The payload pointer refers into the given data, so that data must outlive the Layer. The fields
// are filled in step by step, so after a false return their contents mean nothing.
bool ParseLayer(const void* data, size_t available, Layer* layer) {
    if (!StartsWithMagic(data, available) || available < kCmpHeaderSize) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    layer->type = ReadU32(bytes + 8);
    layer->packedField = ReadU32(bytes + 12);
    layer->unpackedSize = ReadU32(bytes + 16);
    // For Huffman the packed field counts bits, rounded up here to whole bytes: 161 bits make (161
    // + 7) / 8 = 21 bytes. For the other types it is already a byte count.
    const size_t layerBytes =
        layer->type == kCmpHuffman ? (static_cast<size_t>(layer->packedField) + 7) / 8 : layer->packedField;
    // The packed size includes the header. A smaller value would wrap the subtraction below, and a
    // larger one would let a decoder read past the input. Bytes after the layer are allowed and
    // ignored.
    if (layerBytes < kCmpHeaderSize || layerBytes > available) return false;
    layer->payload = bytes + kCmpHeaderSize;
    layer->payloadSize = layerBytes - kCmpHeaderSize;
    // This runs before a decode buffer is allocated from unpackedSize. An LZ4 layer with 10
    // payload bytes, for example, may claim at most 2550 bytes of output.
    return layer->unpackedSize <= kCmpLargestLayer && layer->unpackedSize <= LargestOutput(*layer);
}

void WriteHeader(uint8_t* out, uint32_t type, uint32_t packedField, uint32_t unpackedSize) {
    std::memcpy(out, kCmpMagic, sizeof kCmpMagic);
    StoreLe32(out + 8, type);
    StoreLe32(out + 12, packedField);
    StoreLe32(out + 16, unpackedSize);
}

// Returns a block whose size is a multiple of 128 and at least 128, or null. Only the tail beyond
// the requested size is zeroed here. The caller releases it with MemFree.
uint8_t* AllocBlock(size_t size) {
    constexpr size_t kGranule = 128;
    // Without this test the rounding sum could wrap to a tiny block, and the tail length computed
    // below would wrap as well.
    if (size > SIZE_MAX - kGranule) return nullptr;
    // A size of 130 gives 257 with the low seven bits cleared, 256; a size of 0 gives 0, which the
    // maximum lifts to 128.
    const size_t rounded = std::max(kGranule, (size + kGranule - 1) & ~(kGranule - 1));
    auto* block = static_cast<uint8_t*>(MemAlloc(rounded));
    if (block) std::memset(block + size, 0, rounded - size);
    return block;
}

// Takes all the bytes or none: when they do not fit, size and contents stay as they were.
bool Sink::put(const uint8_t* bytes, size_t count) {
    if (count > room()) return false;
    if (count > 0) std::memcpy(mData + mSize, bytes, count);
    mSize += count;
    return true;
}

// ---- dispatch by layer type ---------------------------------------------------

size_t EncodeBound(const EncodeStep& step, const uint8_t* in, uint32_t count) {
    // Zero tells EncodeNewLayer to give up. It results for a type without an encoder here and for
    // a bound that does not fit the 32-bit layer size.
    size_t bound = 0;
    switch (step.type) {
        case kCmpRle: bound = RleBound(count); break;
        case kCmpLzWindow:
        case kCmpLzVariant: bound = LzBound(count); break;
        case kCmpHuffman: bound = HuffmanBound(in, count); break;
        case kCmpZlib: bound = ZlibBound(count); break;
        case kCmpLz4: bound = Lz4Bound(count); break;
        case kCmpLzma: bound = LzmaBound(count); break;
        default: break;
    }
    return bound <= UINT32_MAX ? bound : 0;
}

bool EncodeLayer(const EncodeStep& step, const uint8_t* in, uint32_t count, Sink& sink) {
    switch (step.type) {
        case kCmpRle: return EncodeRle(in, count, sink);
        case kCmpLzWindow: return EncodeLzWindow(in, count, sink);
        case kCmpLzVariant: return EncodeLzVariant(in, count, step.classes, sink);
        case kCmpHuffman: return EncodeHuffman(in, count, sink);
        case kCmpZlib: return EncodeZlib(in, count, step.level, sink);
        case kCmpLz4: return EncodeLz4(in, count, step.level, sink);
        case kCmpLzma: return EncodeLzma(in, count, step.level, sink);
        default: return false;
    }
}

// A false result can still come with a block: with keepPartial, the caller gets what was encoded
// before the sink filled up. The outputs are set only when a block is handed over, and the caller
// then owns it.
bool EncodeNewLayer(const EncodeStep& step, const uint8_t* in, uint32_t count, uint8_t** layer, uint32_t* layerSize) {
    const size_t bound = EncodeBound(step, in, count);
    if (bound == 0) return false;
    const size_t capacity = std::min(bound, step.limit);
    uint8_t* block = AllocBlock(capacity);
    if (!block) return false;
    Sink sink(block, capacity);
    const bool encoded = EncodeLayer(step, in, count, sink);
    // EncodeLz reserves the header before its first token, so a sink shorter than a header holds
    // no layer worth keeping.
    if (!encoded && !(step.keepPartial && sink.size() >= kCmpHeaderSize)) {
        MemFree(block);
        return false;
    }
    *layer = block;
    *layerSize = static_cast<uint32_t>(sink.size());
    return encoded;
}

// outSize may be below the layer's unpackedSize, because DecodeForCaller clips it to the limit.
// Type 8 has no case here; it has to pass through UnwrapLzZlib first.
bool DecodePayload(const Layer& layer, uint8_t* out, uint32_t outSize) {
    switch (layer.type) {
        case kCmpRle: return DecodeRle(layer, out, outSize);
        case kCmpLzWindow: return DecodeLzWindow(layer, out, outSize);
        case kCmpHuffman: return DecodeHuffman(layer, out, outSize);
        case kCmpLzVariant: return DecodeLzVariant(layer, out, outSize);
        case kCmpZlib: return DecodeZlib(layer, out, outSize);
        case kCmpLz4:
        case kCmpLz4Alt: return DecodeLz4(layer, out, outSize);
        case kCmpLzma: return DecodeLzma(layer, out, outSize);
        default: return false;
    }
}

// On success inner's payload points into the scratch block, so the caller must keep that block
// until inner is decoded and then free it. On failure the block is freed here and *scratch is not
// touched.
bool UnwrapLzZlib(const Layer& outer, uint8_t** scratch, Layer* inner) {
    uint8_t* block = AllocBlock(outer.unpackedSize);
    if (!block) return false;
    if (!DecodeLzVariant(outer, block, outer.unpackedSize) || !ParseLayer(block, outer.unpackedSize, inner) ||
        inner->type != kCmpLzZlib) {
        MemFree(block);
        return false;
    }
    // DecodePayload knows the inner stream only as plain zlib. The relabelling has to follow the
    // check above, which needs the stored type.
    inner->type = kCmpZlib;
    *scratch = block;
    return true;
}

}  // namespace Zant::Core::Cmp

// ---- single-layer operations --------------------------------------------------

namespace {

using namespace Zant::Core;
using namespace Zant::Core::Cmp;

// "Wrong encoding type", kept in the program's Shift-JIS.
constexpr char kWrongTypeMessage[] =
    "\x83\x47\x83\x93\x83\x52\x81\x5B\x83\x68\x83\x5E\x83\x43\x83\x76\x82\xAA\x88\xE1\x82\xA4\n";

// Layer types as a bit set.
constexpr uint32_t TypeBit(uint32_t type) { return type < 32 ? 1u << type : 0; }

struct DecodeRequest {
    uint32_t acceptedTypes;  // TypeBit set
    bool reportWrongType;    // the engine's own codings say so on stdout
};

// Decodes into the caller's buffer or a new one of the decoded size (rounded
// up to 4 bytes; 64-byte aligned, except for the window LZ).
bool DecodeForCaller(const Layer& layer, void** out, uint32_t* outSize, uint32_t limit) {
    // A caller's own buffer must hold this many bytes, the smaller of the decoded size and the
    // limit; the incoming *outSize is not consulted as a capacity.
    const uint32_t size = std::min(layer.unpackedSize, limit);
    uint8_t* target = static_cast<uint8_t*>(*out);
    if (!target) {
        // Sizes 5 to 8 all allocate 8 bytes, and an empty layer still gets 4. Widening before the
        // addition keeps sizes near the 32-bit maximum from wrapping.
        const size_t rounded = std::max<size_t>(4, (static_cast<size_t>(size) + 3) & ~size_t{3});
        target = static_cast<uint8_t*>(layer.type == kCmpLzWindow ? MemAlloc(rounded) : MemAllocAligned(64, rounded));
        if (!target) return false;
    }
    if (!DecodePayload(layer, target, size)) {
        // Only a buffer allocated here is freed. A caller's buffer stays theirs, possibly with
        // part of the output written.
        if (target != *out) MemFree(target);
        return false;
    }
    *out = target;
    *outSize = size;
    return true;
}

bool DecodeSingle(const void* data, uint32_t dataSize, void** out, uint32_t* outSize, uint32_t limit,
                  const DecodeRequest& request) {
    if (!out || !outSize) return false;
    Layer layer;
    if (!ParseLayer(data, dataSize, &layer)) return false;
    // Type numbers of 32 and above have no bit, so they are refused whatever the request accepts.
    if ((TypeBit(layer.type) & request.acceptedTypes) == 0) {
        if (request.reportWrongType) std::fputs(kWrongTypeMessage, stdout);
        return false;
    }
    if (layer.type != kCmpLzZlib) return DecodeForCaller(layer, out, outSize, limit);
    uint8_t* scratch = nullptr;
    Layer inner;
    if (!UnwrapLzZlib(layer, &scratch, &inner)) return false;
    // The limit applies to the final zlib output; the outer LZ stream has already been unpacked in
    // full.
    const bool decoded = DecodeForCaller(inner, out, outSize, limit);
    MemFree(scratch);
    return decoded;
}

// Encodes into the caller's buffer (capacity *layerSize) or a new block.
bool EncodeForCaller(const EncodeStep& step, const void* source, uint32_t count, void** layer, uint32_t* layerSize) {
    if (!layer || !layerSize || (!source && count > 0)) return false;
    const auto* in = static_cast<const uint8_t*>(source);
    // Either a zero size or a null pointer asks for a new block. A non-null pointer passed with
    // size zero is overwritten without being freed.
    if (*layerSize == 0 || !*layer) {
        uint8_t* block = nullptr;
        uint32_t size = 0;
        const bool encoded = EncodeNewLayer(step, in, count, &block, &size);
        // The block is tested rather than the result, so that a partial layer still reaches the
        // caller along with false.
        if (!block) return false;
        *layer = block;
        *layerSize = size;
        return encoded;
    }
    Sink sink(static_cast<uint8_t*>(*layer), std::min<size_t>(*layerSize, step.limit));
    const bool encoded = EncodeLayer(step, in, count, sink);
    // After a failure without a kept partial layer, *layerSize keeps the capacity passed in,
    // although the buffer may have been written to.
    if (encoded || (step.keepPartial && sink.size() >= kCmpHeaderSize)) *layerSize = static_cast<uint32_t>(sink.size());
    return encoded;
}

// RLE and Huffman layers are left out, so they decode only through their own functions below.
constexpr DecodeRequest kAnyLayer{TypeBit(kCmpLzWindow) | TypeBit(kCmpLzVariant) | TypeBit(kCmpZlib) |
                                      TypeBit(kCmpLzZlib) | TypeBit(kCmpLz4) | TypeBit(kCmpLz4Alt) |
                                      TypeBit(kCmpLzma),
                                  false};

}  // namespace

bool DecodeCmpLayer(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, kAnyLayer);
}

bool DecodeCmpRle(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, {TypeBit(kCmpRle), true});
}

bool DecodeCmpLzWindow(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, {TypeBit(kCmpLzWindow), true});
}

bool DecodeCmpHuffman(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, {TypeBit(kCmpHuffman), true});
}

bool DecodeCmpLzVariant(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, {TypeBit(kCmpLzVariant), true});
}

bool DecodeCmpZlib(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, {TypeBit(kCmpZlib), false});
}

bool DecodeCmpLzZlib(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, {TypeBit(kCmpLzZlib), true});
}

bool DecodeCmpLz4(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, {TypeBit(kCmpLz4) | TypeBit(kCmpLz4Alt), false});
}

bool DecodeCmpLzma(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit) {
    return DecodeSingle(layer, layerSize, out, outSize, limit, {TypeBit(kCmpLzma), false});
}

// When the limit cuts the encoding short, the result is false but the layer is still decodable.
// With 200 distinct bytes and room for the header plus 130, the first run of 127 literals takes
// 128 bytes, the second does not fit, and the header records 127 unpacked bytes.
bool EncodeCmpLz(const void* source, uint32_t count, void** layer, uint32_t* layerSize, uint32_t limit,
                 uint32_t classes) {
    EncodeStep step{kCmpLzVariant};
    step.classes = classes;
    step.limit = limit;
    step.keepPartial = true;
    return EncodeForCaller(step, source, count, layer, layerSize);
}

bool EncodeCmpRle(const void* source, uint32_t count, void** layer, uint32_t* layerSize) {
    return EncodeForCaller({kCmpRle}, source, count, layer, layerSize);
}

bool PackCmpZlib(const void* source, uint32_t count, void** layer, uint32_t* layerSize, int level) {
    return EncodeForCaller({kCmpZlib, level}, source, count, layer, layerSize);
}

bool PackCmpLz4(const void* source, uint32_t count, void** layer, uint32_t* layerSize) {
    return EncodeForCaller({kCmpLz4}, source, count, layer, layerSize);
}

bool PackCmpLz4Hc(const void* source, uint32_t count, void** layer, uint32_t* layerSize, int level) {
    // Negative levels are raised to 0 before they reach the LZ4 encoder.
    return EncodeForCaller({kCmpLz4, std::max(level, 0)}, source, count, layer, layerSize);
}

bool PackCmpLzma(const void* source, uint32_t count, void** layer, uint32_t* layerSize, int level) {
    return EncodeForCaller({kCmpLzma, level}, source, count, layer, layerSize);
}
