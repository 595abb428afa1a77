#pragma once
// Image decoders: an encoded image held in memory (IMY, DDS, TGA or the
// engine's own "ZANTTEX1" texture file) becomes the raw pixels, the palette
// and the description that a texture is made from. CreateImgDecoder picks
// the decoder by the first bytes.
//
// The bytes come from files and are not trusted: every decoder knows how
// many bytes it was given and refuses an image that declares more than that,
// is inconsistent, or is larger than a texture's 16-bit fields can describe.

#include <cstddef>
#include <cstdint>

namespace Zant::Gra {

class CImgDecoder {
public:
    static constexpr uint32_t kTypeQbtex = 1;
    static constexpr uint32_t kTypeImy = 2;
    static constexpr uint32_t kTypeTga = 0x100;
    static constexpr uint32_t kTypeDds = 0x1112DD;
    static constexpr size_t kQbtexHeaderSize = 128;

    // Keeps the data pointer (owned by the caller) and the name.
    CImgDecoder(const void* data, size_t size, const char* name, const char* type = "none");
    virtual ~CImgDecoder() = default;
    CImgDecoder(const CImgDecoder&) = delete;
    CImgDecoder& operator=(const CImgDecoder&) = delete;

    virtual uint32_t typeId() const { return 0; }
    // Fills the description, and hands out the pixel buffer (and the palette
    // buffer when the image has one) from MemAllocAligned (128, ...); the
    // caller frees them. On failure nothing is handed out: both are null.
    virtual bool decode(void** pixels, void** palette);
    // Bytes 48-127 of an engine-format header; null for the other formats.
    virtual const uint8_t* extraData() const { return nullptr; }

    const char* typeName;
    const char* imageName;
    const uint8_t* data;
    size_t dataSize;  // bytes readable at data
    uint16_t width;
    uint16_t height;
    uint32_t pixelDataSize;  // engine format only
    uint8_t headerByte;      // engine format: copied, not used
    uint8_t bitsPerPixel;
    uint16_t paletteCount;
    uint32_t reserved;
    uint16_t pitch;
    uint8_t layout;  // 1: the source marks its pixels as swizzled
    uint32_t formatCode;
    uint32_t paddedSize;  // engine format: the data size rounded up to 128
};

class CImgDecoderImy final : public CImgDecoder {
public:
    CImgDecoderImy(const void* data, size_t size, const char* name) : CImgDecoder(data, size, name, "imy") {}
    uint32_t typeId() const override { return kTypeImy; }
    bool decode(void** pixels, void** palette) override;
};

class CImgDecoderDds final : public CImgDecoder {
public:
    CImgDecoderDds(const void* data, size_t size, const char* name) : CImgDecoder(data, size, name, "dds") {}
    uint32_t typeId() const override { return kTypeDds; }
    bool decode(void** pixels, void** palette) override;
};

class CImgDecoderQbtex final : public CImgDecoder {
public:
    CImgDecoderQbtex(const void* data, size_t size, const char* name) : CImgDecoder(data, size, name, "qbtx") {}
    uint32_t typeId() const override { return kTypeQbtex; }
    bool decode(void** pixels, void** palette) override;
    const uint8_t* extraData() const override { return header + 48; }

    uint8_t header[kQbtexHeaderSize] = {};
};

class CImgDecoderTga final : public CImgDecoder {
public:
    CImgDecoderTga(const void* data, size_t size, const char* name) : CImgDecoder(data, size, name, "tga") {}
    uint32_t typeId() const override { return kTypeTga; }
    bool decode(void** pixels, void** palette) override;
};

// The decoder for `size` bytes at `data` (which must not be null), or null
// when they are in none of the four formats. Delete it when done; it never
// frees the data.
CImgDecoder* CreateImgDecoder(const void* data, size_t size, const char* name);

// Rearranges a linear image of power-of-two size into Morton (Z) order,
// interleaving the bits of the column and row numbers (the larger side's
// extra bits on top). Elements of 8, 16, 32, 64 or 128 bits; 4-bit images
// are taken as bytes of two pixels. False, with nothing written, for other
// element sizes or sides that are not powers of two.
bool MortonSwizzle(void* destination, const void* source, uint32_t width, uint32_t height, uint32_t bitsPerElement);

}  // namespace Zant::Gra
