// The image decoders on files written by the fixture writers: the factory's
// choice by content, each format's description and pixels, and the refusal
// of truncated, inconsistent and unsupported images.
#include "gra/gra_img_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/imy/imy.h"
#include "core/memory/heap.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/imy_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace Zant::Gra;
using fixtures::DdsFile;
using fixtures::QbtexFile;
using fixtures::TgaFile;

// What a decode handed out, freed at the end of the test.
struct Decoded {
    bool ok = false;
    void* pixels = nullptr;
    void* palette = nullptr;
    ~Decoded() {
        MemFree(pixels);
        MemFree(palette);
    }
    Bytes pixelBytes(size_t size) const {
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        return bytes ? Bytes(bytes, bytes + size) : Bytes{};
    }
    Bytes paletteBytes(size_t entries) const {
        const auto* bytes = static_cast<const uint8_t*>(palette);
        return bytes ? Bytes(bytes, bytes + entries * 4) : Bytes{};
    }
};

std::unique_ptr<CImgDecoder> Make(const Bytes& file, const char* name = "image") {
    return std::unique_ptr<CImgDecoder>(CreateImgDecoder(file.data(), file.size(), name));
}

// Decodes a file the factory must accept.
std::unique_ptr<CImgDecoder> DecodeFile(const Bytes& file, Decoded& out) {
    auto decoder = Make(file);
    if (!decoder) {
        ADD_FAILURE() << "no decoder for the file";
        return decoder;
    }
    out.ok = decoder->decode(&out.pixels, &out.palette);
    return decoder;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes ImyFile(uint16_t pitch, uint8_t flags, uint8_t depth, uint16_t height, const Bytes& data,
              const std::vector<uint32_t>& palette = {}) {
    fixtures::ImyHeader header;
    header.pitch = pitch;
    header.flags = flags;
    header.depth = depth;
    header.height = height;
    header.palette = palette;
    return fixtures::MakeImyFile(header, data);
}

TgaFile TgaOf(uint8_t type, uint8_t depth, uint16_t width, uint16_t height, const Bytes& pixels = {}) {
    TgaFile file;
    file.imageType = type;
    file.depth = depth;
    file.width = width;
    file.height = height;
    file.pixels = pixels;
    return file;
}

TgaFile MappedTga(uint16_t width, uint16_t height, uint8_t entryBits, uint16_t entries) {
    TgaFile file = TgaOf(1, 8, width, height);
    file.mapEntryBits = entryBits;
    file.mapLength = entries;
    return file;
}

Bytes DdsOf(uint32_t width, uint32_t height, const char* fourCc, const Bytes& data, uint32_t bitCount = 32,
            uint32_t mipCount = 1) {
    DdsFile file;
    file.width = width;
    file.height = height;
    file.fourCc = fourCc;
    file.bitCount = bitCount;
    file.mipCount = mipCount;
    file.data = data;
    return fixtures::MakeDdsFile(file);
}

QbtexFile QbtexOf(uint32_t code, uint16_t width, uint16_t height, uint16_t pitch) {
    QbtexFile file;
    file.formatCode = code;
    file.width = width;
    file.height = height;
    file.pitch = pitch;
    return file;
}

// ---------------------------------------------------------------- factory

TgaFile Tga(uint8_t type, uint8_t depth, uint16_t mapLength, uint8_t mapBits) {
    TgaFile file;
    file.imageType = type;
    file.depth = depth;
    file.width = 1;
    file.height = 1;
    file.mapLength = mapLength;
    file.mapEntryBits = mapBits;
    file.pixels.assign(4, 0);
    return file;
}

struct FactoryCase {
    const char* what;
    Bytes file;
    uint32_t typeId;  // 0: no decoder
    const char* typeName;
};

TEST(ImgDecoderFactoryTest, PicksTheDecoderByTheFirstBytes) {
    Bytes imy = ImyFile(4, kImyFlagRaw, 32, 1, Bytes(4, 0));
    Bytes dds = DdsOf(1, 1, "", Bytes(4, 0));
    QbtexFile qbtexFile = QbtexOf(kTexFormatB8G8R8A8, 1, 1, 4);
    qbtexFile.pixels = Bytes(4, 0);
    Bytes qbtex = fixtures::MakeQbtexFile(qbtexFile);
    const FactoryCase cases[] = {
        {"IMY", imy, CImgDecoder::kTypeImy, "imy"},
        {"IMY magic only", Bytes{'I', 'M', 'Y', 0}, CImgDecoder::kTypeImy, "imy"},
        {"IMY without its zero byte", Bytes{'I', 'M', 'Y', 1, 0, 0, 0, 0}, 0, nullptr},
        {"DDS", dds, CImgDecoder::kTypeDds, "dds"},
        {"engine format", qbtex, CImgDecoder::kTypeQbtex, "qbtx"},
        {"TGA 32-bit", fixtures::MakeTgaFile(Tga(2, 32, 0, 0)), CImgDecoder::kTypeTga, "tga"},
        {"TGA 32-bit with a map length only", fixtures::MakeTgaFile(Tga(2, 32, 4, 0)), CImgDecoder::kTypeTga,
         "tga"},
        {"TGA 32-bit with a colour map", fixtures::MakeTgaFile(Tga(2, 32, 4, 24)), 0, nullptr},
        {"TGA 24-bit", fixtures::MakeTgaFile(Tga(2, 24, 0, 0)), 0, nullptr},
        {"TGA 16-bit", fixtures::MakeTgaFile(Tga(2, 16, 0, 0)), 0, nullptr},
        {"TGA grey", fixtures::MakeTgaFile(Tga(3, 8, 0, 0)), CImgDecoder::kTypeTga, "tga"},
        {"TGA grey with map entries", fixtures::MakeTgaFile(Tga(3, 8, 0, 24)), 0, nullptr},
        {"TGA colour-mapped", fixtures::MakeTgaFile(Tga(1, 8, 4, 24)), CImgDecoder::kTypeTga, "tga"},
        {"TGA 8-bit without a map", fixtures::MakeTgaFile(Tga(1, 8, 0, 0)), 0, nullptr},
        {"TGA 8-bit with a map length only", fixtures::MakeTgaFile(Tga(1, 8, 4, 0)), 0, nullptr},
        {"shorter than a TGA header", Bytes(17, 0), 0, nullptr},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ' ', 't', 'e', 'x', 't', ' ', '!'}, 0,
         nullptr},
        {"empty", Bytes{}, 0, nullptr},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoder = Make(c.file, "picked");
        if (c.typeId == 0) {
            EXPECT_EQ(decoder, nullptr);
            continue;
        }
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->typeId(), c.typeId);
        EXPECT_STREQ(decoder->typeName, c.typeName);
        EXPECT_STREQ(decoder->imageName, "picked");
        EXPECT_EQ(decoder->data, c.file.data());
        EXPECT_EQ(decoder->width, 0);
        EXPECT_EQ(decoder->height, 0);
        EXPECT_EQ(decoder->bitsPerPixel, 0);
        EXPECT_EQ(decoder->paletteCount, 0);
        EXPECT_EQ(decoder->pitch, 0);
        EXPECT_EQ(decoder->layout, 0);
        EXPECT_EQ(decoder->paddedSize, 0u);
        EXPECT_EQ(decoder->formatCode, kTexFormatNone);
    }
    EXPECT_EQ(CreateImgDecoder(nullptr, 64, "none"), nullptr);
}

// ---------------------------------------------------------------- TGA

TEST(TgaDecoderTest, TopRowComesFirstAndBytesKeepTheirOrder) {
    // Stored bottom-up: row A (the bottom of the picture) then row B.
    const Bytes rowA{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    const Bytes rowB{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
    TgaFile file = TgaOf(2, 32, 2, 2, Concat({rowA, rowB}));
    Decoded out;
    auto decoder = DecodeFile(fixtures::MakeTgaFile(file), out);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(decoder->width, 2);
    EXPECT_EQ(decoder->height, 2);
    EXPECT_EQ(decoder->bitsPerPixel, 32);
    EXPECT_EQ(decoder->pitch, 8);
    EXPECT_EQ(decoder->formatCode, kTexFormatB8G8R8A8);
    EXPECT_EQ(decoder->paletteCount, 0);
    EXPECT_EQ(out.palette, nullptr);
    EXPECT_EQ(out.pixelBytes(16), Concat({rowB, rowA}));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out.pixels) % 128, 0u);
}

TEST(TgaDecoderTest, GreyBecomesColourWithoutAlpha) {
    TgaFile file = TgaOf(3, 8, 3, 1, {0x00, 0x80, 0xFF});
    Decoded out;
    auto decoder = DecodeFile(fixtures::MakeTgaFile(file), out);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(decoder->bitsPerPixel, 32);
    EXPECT_EQ(decoder->formatCode, kTexFormatB8G8R8A8);
    EXPECT_EQ(decoder->pitch, 12);
    EXPECT_EQ(out.pixelBytes(12), (Bytes{0, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0xFF, 0xFF, 0xFF, 0}));
}

TEST(TgaDecoderTest, ColourMappedFourByFourKeepsIndicesAndConvertsTheMap) {
    // Rows stored bottom-up: the decoded rows come out as 3, 2, 1, 0.
    Bytes indices;
    for (uint8_t row = 0; row < 4; ++row) {
        for (uint8_t x = 0; x < 4; ++x) indices.push_back(static_cast<uint8_t>(row * 4 + x));
    }
    Bytes expected;
    for (int row = 3; row >= 0; --row) {
        expected.insert(expected.end(), indices.begin() + row * 4, indices.begin() + row * 4 + 4);
    }
    struct MapCase {
        uint8_t bits;
        Bytes map;  // two entries as stored
        Bytes rgba;
    };
    const MapCase maps[] = {
        {24, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, {0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0xFF}},
        {32, {0x10, 0x20, 0x30, 0x7F, 0x40, 0x50, 0x60, 0x00}, {0x30, 0x20, 0x10, 0x7F, 0x60, 0x50, 0x40, 0x00}},
    };
    for (const MapCase& map : maps) {
        SCOPED_TRACE(static_cast<int>(map.bits));
        TgaFile file = MappedTga(4, 4, map.bits, 2);
        file.colourMap = map.map;
        file.pixels = indices;
        Decoded out;
        auto decoder = DecodeFile(fixtures::MakeTgaFile(file), out);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(decoder->bitsPerPixel, 8);
        EXPECT_EQ(decoder->formatCode, kTexFormatIndex8);
        EXPECT_EQ(decoder->paletteCount, 2);
        EXPECT_EQ(decoder->pitch, 4);
        EXPECT_EQ(out.paletteBytes(2), map.rgba);
        EXPECT_EQ(out.pixelBytes(16), expected);
    }
}

TEST(TgaDecoderTest, ImageIdFieldIsSkipped) {
    TgaFile file = TgaOf(2, 32, 1, 1, {1, 2, 3, 4});
    file.id = {'n', 'a', 'm', 'e'};
    Decoded out;
    DecodeFile(fixtures::MakeTgaFile(file), out);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.pixelBytes(4), (Bytes{1, 2, 3, 4}));
}

TEST(TgaDecoderTest, RefusedImagesHandOutNothing) {
    TgaFile sixteenBitMap = MappedTga(2, 1, 16, 2);
    sixteenBitMap.colourMap.assign(4, 0);
    sixteenBitMap.pixels.assign(2, 0);
    TgaFile shortMap = MappedTga(2, 1, 32, 200);
    shortMap.colourMap.assign(16, 0);
    shortMap.pixels.assign(2, 0);
    TgaFile shortPixels = TgaOf(2, 32, 4, 4, Bytes(63, 0));
    TgaFile runLength = TgaOf(10, 32, 1, 1, Bytes(4, 0));
    TgaFile noRows = TgaOf(2, 32, 4, 0);
    TgaFile tooWide = TgaOf(2, 32, 20000, 1, Bytes(80000, 0));
    TgaFile longId = TgaOf(3, 8, 1, 1);
    longId.id.assign(200, 'x');
    const std::pair<const char*, TgaFile> cases[] = {
        {"16-bit colour map", sixteenBitMap}, {"colour map past the end", shortMap},
        {"pixels past the end", shortPixels}, {"run-length image", runLength},
        {"no rows", noRows},                  {"pitch beyond 16 bits", tooWide},
        {"ID field past the end", longId},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        Decoded out;
        auto decoder = DecodeFile(fixtures::MakeTgaFile(file), out);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.pixels, nullptr);
        EXPECT_EQ(out.palette, nullptr);
    }
}

// ---------------------------------------------------------------- DDS

TEST(DdsDecoderTest, BlockFormatsTakeTheirSizeFromTheBlocks) {
    struct Case {
        const char* fourCc;
        uint32_t code;
        uint8_t bits;
        uint16_t pitch;
        size_t size;
    };
    const Case cases[] = {
        {"DXT1", kTexFormatDxt1, 4, 128, 32768},
        {"DXT3", kTexFormatDxt3, 8, 256, 65536},
        {"DXT5", kTexFormatDxt5, 8, 256, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fourCc);
        Bytes data(c.size);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
        // A second mip level follows and is ignored.
        Bytes withMip = Concat({data, Bytes(c.size / 4, 0xEE)});
        Decoded out;
        auto decoder = DecodeFile(DdsOf(256, 256, c.fourCc, withMip, 0, 2), out);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(decoder->formatCode, c.code);
        EXPECT_EQ(decoder->bitsPerPixel, c.bits);
        EXPECT_EQ(decoder->pitch, c.pitch);
        EXPECT_EQ(size_t{decoder->pitch} * decoder->height, c.size);
        EXPECT_EQ(out.pixelBytes(c.size), data);
        EXPECT_EQ(out.palette, nullptr);
        EXPECT_EQ(decoder->layout, 0);
    }
}

TEST(DdsDecoderTest, SidesThatAreNoMultipleOfFourStillGetWholeBlocks) {
    // 6 x 6 pixels: 2 x 2 DXT1 blocks of 8 bytes.
    Bytes data(32);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    Decoded out;
    auto decoder = DecodeFile(DdsOf(6, 6, "DXT1", data), out);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.pixelBytes(32), data);
}

TEST(DdsDecoderTest, UncompressedPixelsAndOtherLayouts) {
    Bytes pixels(2 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
    Decoded out;
    auto decoder = DecodeFile(DdsOf(2, 2, "", pixels), out);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(decoder->formatCode, kTexFormatB8G8R8A8);
    EXPECT_EQ(decoder->bitsPerPixel, 32);
    EXPECT_EQ(decoder->pitch, 8);
    EXPECT_EQ(out.pixelBytes(16), pixels);

    // A 24-bit layout has no format code; its bytes are copied as 8-bit rows.
    Decoded other;
    auto otherDecoder =
        DecodeFile(DdsOf(2, 2, "", Bytes(12, 7), 24), other);
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(otherDecoder->formatCode, kTexFormatNone);
    EXPECT_EQ(otherDecoder->bitsPerPixel, 8);
    EXPECT_EQ(otherDecoder->pitch, 2);
}

TEST(DdsDecoderTest, RefusedImagesHandOutNothing) {
    const std::pair<const char*, Bytes> cases[] = {
        {"another four-character code", DdsOf(4, 4, "ATI2", Bytes(16, 0))},
        {"blocks past the end", DdsOf(8, 8, "DXT5", Bytes(63, 0))},
        {"pixels past the end", DdsOf(4, 4, "", Bytes(63, 0))},
        {"no width", DdsOf(0, 4, "", Bytes(64, 0))},
        {"pitch beyond 16 bits", DdsOf(20000, 1, "", Bytes(80000, 0))},
        {"header cut short", Bytes{'D', 'D', 'S', ' ', 124, 0, 0, 0}},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        Decoded out;
        auto decoder = DecodeFile(file, out);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.pixels, nullptr);
    }
}

// ---------------------------------------------------------------- IMY

TEST(ImyDecoderTest, WidthAndFormatFollowThePitchAndDepth) {
    struct Case {
        uint16_t pitch;
        uint8_t depth;
        uint16_t width;
        uint32_t code;
    };
    const Case cases[] = {
        {1024, 32, 256, kTexFormatB8G8R8A8}, {1024, 24, 256, kTexFormatB8G8R8A8}, {1024, 17, 256, kTexFormatB8G8R8A8},
        {1024, 16, 512, kTexFormatB5G6R5},   {1024, 15, 512, kTexFormatB5G5R5A1}, {1024, 9, 512, kTexFormatB4G4R4A4},
        {1024, 8, 1024, kTexFormatNone},     {1024, 5, 1024, kTexFormatNone},     {1024, 4, 2048, kTexFormatNone},
        {1024, 1, 2048, kTexFormatNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.depth));
        const Bytes pixels(size_t{c.pitch} * 2, 0x5A);
        Decoded out;
        auto decoder = DecodeFile(ImyFile(c.pitch, kImyFlagRaw, c.depth, 2, pixels), out);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(decoder->width, c.width);
        EXPECT_EQ(decoder->height, 2);
        EXPECT_EQ(decoder->bitsPerPixel, c.depth);
        EXPECT_EQ(decoder->pitch, c.pitch);
        EXPECT_EQ(decoder->formatCode, c.code);
        EXPECT_EQ(out.pixelBytes(pixels.size()), pixels);
    }
}

TEST(ImyDecoderTest, PaletteAndSwizzleFlagAreKept) {
    const std::vector<uint32_t> palette{0x11223344, 0x55667788, 0x99AABBCC};
    Decoded out;
    auto decoder = DecodeFile(ImyFile(4, kImyFlagRaw | kImyFlagSwizzled, 8, 1, Bytes{0, 1, 2, 1}, palette), out);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(decoder->paletteCount, 3);
    EXPECT_EQ(decoder->layout, 1);
    EXPECT_EQ(out.paletteBytes(3),
              (Bytes{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB, 0xAA, 0x99}));
    EXPECT_EQ(out.pixelBytes(4), (Bytes{0, 1, 2, 1}));
}

TEST(ImyDecoderTest, CodedImagesOfEveryElementFormDecode) {
    struct Case {
        fixtures::ImyElements form;
        uint8_t flags;
        uint8_t depth;
    };
    const Case cases[] = {
        {fixtures::ImyElements::k16, 0, 16},
        {fixtures::ImyElements::k32, kImyFlagWide, 32},
        {fixtures::ImyElements::k24, kImyFlagWide, 24},
    };
    const uint16_t pitch = 16;
    const uint16_t rows = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.depth));
        Bytes pixels(size_t{pitch} * rows);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 3) * 7);
        // Depth 24 decodes to opaque pixels.
        if (c.depth == 24) {
            for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
        }
        const Bytes stream = fixtures::EncodeImyStream(pixels, pitch, rows, c.form);
        Decoded out;
        auto decoder = DecodeFile(ImyFile(pitch, c.flags, c.depth, rows, stream), out);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.pixelBytes(pixels.size()), pixels);
    }
}

TEST(ImyDecoderTest, RefusedImagesHandOutNothingNotEvenThePalette) {
    const std::vector<uint32_t> palette{1, 2};
    const std::pair<const char*, Bytes> cases[] = {
        {"damaged stream", ImyFile(8, 0, 16, 2, Bytes{4, 0, 0xC5, 0xC5, 0xC5, 0xC5}, palette)},
        {"raw rows past the end", ImyFile(8, kImyFlagRaw, 8, 2, Bytes(15, 0), palette)},
        {"palette past the end", [&] {
             Bytes file = ImyFile(4, kImyFlagRaw, 8, 1, Bytes(4, 0), palette);
             file.resize(36);
             return file;
         }()},
        {"wider than 4096", ImyFile(4100, kImyFlagRaw, 8, 1, Bytes(4100, 0))},
        {"no rows", ImyFile(4, kImyFlagRaw, 8, 0, Bytes{})},
        {"depth 33", ImyFile(4, kImyFlagRaw, 33, 1, Bytes(4, 0))},
        {"header cut short", Bytes{'I', 'M', 'Y', 0, 0, 0, 0, 0, 4, 0}},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        Decoded out;
        auto decoder = DecodeFile(file, out);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.pixels, nullptr);
        EXPECT_EQ(out.palette, nullptr);
    }
}

// ---------------------------------------------------------------- engine format

TEST(QbtexDecoderTest, DescriptionComesFromTheHeader) {
    QbtexFile file = QbtexOf(kTexFormatB8G8R8A8, 2, 2, 8);
    file.paletteField = 7;
    file.layout = 1;
    file.dynamic = 1;
    file.headerByte33 = 0x42;
    file.pixels = Bytes(16);
    for (size_t i = 0; i < file.pixels.size(); ++i) file.pixels[i] = static_cast<uint8_t>(i + 100);
    Decoded out;
    const Bytes bytes = fixtures::MakeQbtexFile(file);
    auto decoder = DecodeFile(bytes, out);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(decoder->width, 2);
    EXPECT_EQ(decoder->height, 2);
    EXPECT_EQ(decoder->formatCode, kTexFormatB8G8R8A8);
    EXPECT_EQ(decoder->bitsPerPixel, 32);
    EXPECT_EQ(decoder->pitch, 8);
    EXPECT_EQ(decoder->layout, 1);
    EXPECT_EQ(decoder->headerByte, 0x42);
    EXPECT_EQ(decoder->paletteCount, 0) << "only the palette codes keep a palette";
    EXPECT_EQ(decoder->pixelDataSize, 16u);
    EXPECT_EQ(decoder->paddedSize, 128u);
    EXPECT_EQ(out.palette, nullptr);
    EXPECT_EQ(out.pixelBytes(16), file.pixels);
    EXPECT_EQ(out.pixelBytes(128), Concat({file.pixels, Bytes(112, 0)})) << "the padding is cleared";
    ASSERT_NE(decoder->extraData(), nullptr);
    EXPECT_EQ(decoder->extraData()[0], 1) << "the dynamic byte";
    EXPECT_EQ(std::memcmp(decoder->extraData(), bytes.data() + 48, 80), 0);
}

TEST(QbtexDecoderTest, PaletteCountsAndPaddedSizes) {
    struct Case {
        const char* what;
        uint32_t code;
        uint16_t field;
        uint16_t count;
        size_t dataSize;
        uint32_t padded;
    };
    const Case cases[] = {
        {"255 stands for 256", kTexFormatIndex8, 255, 256, 16, 128},
        {"4-bit indices", kTexFormatIndex4, 16, 16, 8, 128},
        {"ignored for colour codes", kTexFormatB8G8R8A8, 255, 0, 16, 128},
        {"one byte of data", kTexFormatIndex8, 1, 1, 1, 128},
        {"a multiple of 128 stays", kTexFormatIndex8, 2, 2, 256, 256},
        {"one more", kTexFormatIndex8, 2, 2, 257, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QbtexFile file = QbtexOf(c.code, 32, 32, 32);
        file.paletteField = c.field;
        file.palette.resize(size_t{c.count} * 4);
        for (size_t i = 0; i < file.palette.size(); ++i) file.palette[i] = static_cast<uint8_t>(i);
        file.pixels.assign(c.dataSize, 0x33);
        Decoded out;
        auto decoder = DecodeFile(fixtures::MakeQbtexFile(file), out);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(decoder->paletteCount, c.count);
        EXPECT_EQ(decoder->paddedSize, c.padded);
        EXPECT_EQ(out.paletteBytes(c.count), file.palette);
        EXPECT_EQ(out.pixelBytes(c.dataSize), file.pixels);
    }
}

TEST(QbtexDecoderTest, CompressedPayloadsOfTypeFourAndSevenExpand) {
    QbtexFile plain = QbtexOf(kTexFormatIndex8, 8, 8, 8);
    plain.paletteField = 4;
    plain.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (uint8_t i = 0; i < 64; ++i) plain.pixels.push_back(static_cast<uint8_t>(i % 4));
    for (const char* recipe : {"S2", "Z", "Z9"}) {
        SCOPED_TRACE(recipe);
        QbtexFile compressed = plain;
        compressed.compression = recipe;
        Decoded out;
        auto decoder = DecodeFile(fixtures::MakeQbtexFile(compressed), out);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.paletteBytes(4), plain.palette);
        EXPECT_EQ(out.pixelBytes(64), plain.pixels);
    }
}

TEST(QbtexDecoderTest, RefusedImagesHandOutNothing) {
    QbtexFile base = QbtexOf(kTexFormatIndex8, 4, 4, 4);
    base.paletteField = 2;
    base.palette.assign(8, 1);
    base.pixels.assign(16, 2);
    QbtexFile otherContainer = base;
    otherContainer.compression = "R";  // run-length: type 1
    QbtexFile declaresMore = base;
    declaresMore.dataSize = 17;
    QbtexFile paletteTooLong = base;
    paletteTooLong.paletteField = 300;
    QbtexFile moreThanTheImageUses = base;  // 4 x 4 bytes at most
    moreThanTheImageUses.pixels.assign(17, 2);
    QbtexFile noWidth = base;
    noWidth.width = 0;
    QbtexFile noData = base;
    noData.pixels.clear();
    noData.palette.clear();
    noData.paletteField = 0;
    Bytes damaged = fixtures::MakeQbtexFile([&] {
        QbtexFile file = base;
        file.compression = "Z";
        return file;
    }());
    damaged[damaged.size() - 3] ^= 0xFF;
    Bytes cutContainer = fixtures::MakeQbtexFile([&] {
        QbtexFile file = base;
        file.compression = "S2";
        return file;
    }());
    cutContainer.resize(128 + 12);
    const std::pair<const char*, Bytes> cases[] = {
        {"container of another type", fixtures::MakeQbtexFile(otherContainer)},
        {"data size beyond the file", fixtures::MakeQbtexFile(declaresMore)},
        {"palette beyond the file", fixtures::MakeQbtexFile(paletteTooLong)},
        {"more data than the image uses", fixtures::MakeQbtexFile(moreThanTheImageUses)},
        {"no width", fixtures::MakeQbtexFile(noWidth)},
        {"no data", fixtures::MakeQbtexFile(noData)},
        {"damaged zlib payload", damaged},
        {"container cut short", cutContainer},
        {"header cut short", Bytes{'Z', 'A', 'N', 'T', 'T', 'E', 'X', '1', 0, 0}},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        Decoded out;
        auto decoder = DecodeFile(file, out);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.pixels, nullptr);
        EXPECT_EQ(out.palette, nullptr);
    }
}

// ---------------------------------------------------------------- Morton order

TEST(MortonSwizzleTest, InterleavesColumnAndRowBits) {
    // 4 x 2 bytes: x bits take the even places for the bits both sides have.
    const Bytes linear{0, 1, 2, 3, 4, 5, 6, 7};
    Bytes out(8, 0xEE);
    ASSERT_TRUE(MortonSwizzle(out.data(), linear.data(), 4, 2, 8));
    // (x, y) -> index: (0,0)0 (1,0)1 (0,1)2 (1,1)3 (2,0)4 (3,0)5 (2,1)6 (3,1)7.
    EXPECT_EQ(out, (Bytes{0, 1, 4, 5, 2, 3, 6, 7}));

    // 32-bit elements of a 2 x 2 image keep their bytes together.
    const Bytes wide{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4};
    Bytes wideOut(16);
    ASSERT_TRUE(MortonSwizzle(wideOut.data(), wide.data(), 2, 2, 32));
    EXPECT_EQ(wideOut, wide) << "a 2 x 2 image is already in Z order";

    // 4-bit pixels go as bytes of two: 4 x 2 pixels are 2 x 2 bytes.
    const Bytes nibbles{0x10, 0x32, 0x54, 0x76};
    Bytes nibbleOut(4);
    ASSERT_TRUE(MortonSwizzle(nibbleOut.data(), nibbles.data(), 4, 2, 4));
    EXPECT_EQ(nibbleOut, nibbles);

    Bytes untouched(16, 0xEE);
    EXPECT_FALSE(MortonSwizzle(untouched.data(), linear.data(), 3, 2, 8));
    EXPECT_FALSE(MortonSwizzle(untouched.data(), linear.data(), 4, 2, 24));
    EXPECT_EQ(untouched, Bytes(16, 0xEE));
}

}  // namespace
