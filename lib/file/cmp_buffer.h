#pragma once
// The compression container "JXCMP_V1": a 20-byte header {magic, layer type,
// packed size, unpacked size} and one coded payload. A payload may decode to
// another container, so codings stack; CCmpBuffer encodes by a recipe string
// and peels every layer on decode.
//
// Every decoder is bounded by the bytes it is given and by its output size:
// damaged data makes it return false, never read or write out of bounds.
// The engine's own codings (run-length, the two LZ layers, Huffman) fill the
// output with zeros where their payload or code bits end early; a zlib
// stream that goes on beyond the unpacked size is cut there. A zlib or lz4
// layer whose unpacked size is more than its payload can decode to (by the
// densest token of its coding: 1032 bytes a byte in zlib, 255 in lz4) is
// refused before anything is allocated.

#include <cstddef>
#include <cstdint>

namespace Zant::Core {

inline constexpr char kCmpMagic[8] = {'J', 'X', 'C', 'M', 'P', '_', 'V', '1'};
inline constexpr uint32_t kCmpHeaderSize = 20;
// Bits of a Huffman layer's header and frequency table; its packed size
// counts bits, starting with these.
inline constexpr uint32_t kCmpHuffmanTableBits = (kCmpHeaderSize + 1024) * 8;

enum CmpLayerType : uint32_t {
    kCmpRle = 1,
    kCmpLzWindow = 2,
    kCmpHuffman = 3,
    kCmpLzVariant = 4,
    kCmpZlib = 7,
    kCmpLzZlib = 8,  // an LZ-variant stream holding a zlib layer; read only
    kCmpLz4 = 9,
    kCmpLz4Alt = 10,  // the same block format under another number; read only
    kCmpLzma = 11,
};

// Match classes of the LZ-variant encoder (EncodeCmpLz).
enum CmpLzClasses : uint32_t {
    kCmpLzShort = 1,   // distances 1-16
    kCmpLzMedium = 2,  // distances 1-256
    kCmpLzLong = 4,    // distances 1-4096
    kCmpLzAll = 7,
};

class CCmpBuffer {
public:
    // count > 0: the plain data is a copy of count bytes; when they start with
    // the magic, a second copy becomes the container.
    // count == 0: the source itself, when it starts with the magic, becomes the
    // container, borrowed. `extent` gives how many bytes of it may be read;
    // 0 means as many as its own header says, which the caller vouches for.
    CCmpBuffer(const void* source, uint32_t count, uint32_t extent = 0);
    ~CCmpBuffer();
    CCmpBuffer(const CCmpBuffer&) = delete;
    CCmpBuffer& operator=(const CCmpBuffer&) = delete;

    // Decodes every layer of the container into a new plain buffer. False,
    // with the object unchanged, when there is no container, a layer is of a
    // type this does not peel (only 1, 2, 3, 4 and 7 are) or is damaged.
    bool decode();
    // The same, but the result is also copied to `destination` (capacity
    // bytes; false, with the object unchanged, when it does not fit).
    bool decode(void* destination, uint32_t capacity);

    // Encodes the plain data by the recipe, read left to right, each step
    // taking the previous step's output: H Huffman, R run-length, S LZ, S2 LZ
    // variant, Z or Z1-Z9 zlib, lzma or lzma0-lzma9, lz4hc, lz4 (letters in
    // either case). The container receives the last layer. Any other
    // character drops the work so far, and the next step starts from no
    // bytes. False, with an empty container, when the recipe ends on such a
    // character or a step fails (lz4 steps fail without the lz4 library).
    bool encode(const char* recipe);

    uint32_t plainSize() const { return mPlainSize; }
    const uint8_t* plainData() const { return mPlainData; }
    // 0 while the container is borrowed or absent.
    uint32_t containerSize() const { return mContainerSize; }
    const uint8_t* containerData() const { return mContainerData; }

private:
    bool decodeLayers(uint8_t** result, uint32_t* resultSize) const;
    void releaseContainer();

    uint32_t mPlainSize = 0;
    uint8_t* mPlainData = nullptr;
    uint32_t mContainerSize = 0;
    const uint8_t* mContainerData = nullptr;
    size_t mContainerExtent = 0;  // bytes of the container that may be read
};

}  // namespace Zant::Core

// ---- single-layer operations ---------------------------------------------
// Each takes a layer (header first) and the bytes readable there. With *out
// null the decoded bytes go to a new engine-heap buffer (free with MemFree);
// otherwise into *out, whose capacity the caller gives as `limit`. At most
// `limit` bytes are decoded: the first min(unpacked size, limit) bytes. On
// success *outSize is that count; on failure false, and *out and *outSize are
// left alone. A decoder given a layer of another type returns false.

// Types 2, 4, 7, 8, 9, 10 and 11; any other type does nothing.
bool DecodeCmpLayer(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize,
                    uint32_t limit = UINT32_MAX);
bool DecodeCmpRle(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit = UINT32_MAX);
bool DecodeCmpLzWindow(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize,
                       uint32_t limit = UINT32_MAX);
bool DecodeCmpHuffman(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize,
                      uint32_t limit = UINT32_MAX);
bool DecodeCmpLzVariant(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize,
                        uint32_t limit = UINT32_MAX);
bool DecodeCmpZlib(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit = UINT32_MAX);
bool DecodeCmpLzZlib(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize,
                     uint32_t limit = UINT32_MAX);
// Types 9 and 10; false without the lz4 library.
bool DecodeCmpLz4(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit = UINT32_MAX);
// Refuses to decode less than the whole unpacked size.
bool DecodeCmpLzma(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize,
                   uint32_t limit = UINT32_MAX);

// Encoders write one whole layer. With *layerSize 0 they allocate the layer
// from the engine heap; otherwise they write into *layer, whose capacity is
// *layerSize. On success *layerSize becomes the layer's size; on failure
// (output does not fit, coder failed) false, and nothing is handed out.

// The LZ-variant layer (type 4); `limit` caps the layer's size, `classes`
// picks the match classes searched (CmpLzClasses). When the next token would
// pass the limit it stops and returns false, but the layer (allocated when
// *layerSize was 0) holds what was written, a whole layer of the input's
// first bytes, and *layerSize is its size; nothing is handed out when not
// even the header fits.
bool EncodeCmpLz(const void* source, uint32_t count, void** layer, uint32_t* layerSize, uint32_t limit,
                 uint32_t classes);
bool EncodeCmpRle(const void* source, uint32_t count, void** layer, uint32_t* layerSize);
// Levels 1-9 choose the zlib level; anything else the library's default.
bool PackCmpZlib(const void* source, uint32_t count, void** layer, uint32_t* layerSize, int level);
// lz4 layers (type 9); false without the lz4 library.
bool PackCmpLz4(const void* source, uint32_t count, void** layer, uint32_t* layerSize);
bool PackCmpLz4Hc(const void* source, uint32_t count, void** layer, uint32_t* layerSize, int level);
// Levels 0-9; anything else gives 5.
bool PackCmpLzma(const void* source, uint32_t count, void** layer, uint32_t* layerSize, int level);

// Loads the lz4 library at start-up; false (not an error) when it or one of
// its entry points is missing, and lz4 layers are then unavailable.
bool LoadLz4Library();
// Frees it at shut-down; lz4 layers are unavailable afterwards.
void FreeLz4Library();
