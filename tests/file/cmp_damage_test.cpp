// Damaged layers are refused and short ones zero-filled as their coding
// says: no decoder reads or writes out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>

#include "file/cmp_buffer.h"
#include "file/cmp_codec.h"
#include "tests/file/cmp_test_util.h"
#include "tests/fixtures/cmp_fixtures.h"

namespace {

using namespace Zant::Core;
using cmp_test::DecodeContainer;
using cmp_test::DecodeLayer;
using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A layer from a header and a payload given by hand.
Bytes MakeLayer(uint32_t type, const Bytes& payload, uint32_t unpacked) {
    Bytes layer(kCmpHeaderSize + payload.size());
    std::memcpy(layer.data(), "JXCMP_V1", 8);
    std::copy(payload.begin(), payload.end(), layer.begin() + kCmpHeaderSize);
    fixtures::SetCmpLayerType(&layer, type);
    const size_t packed = type == kCmpHuffman ? layer.size() * 8 : layer.size();
    fixtures::SetCmpPackedSize(&layer, static_cast<uint32_t>(packed));
    fixtures::SetCmpUnpackedSize(&layer, unpacked);
    return layer;
}

// The decoder for a layer type: the container object for the types that
// DecodeCmpLayer does not read.
std::optional<Bytes> DecodeAs(uint32_t type, const Bytes& layer) {
    switch (type) {
        case kCmpRle:
        case kCmpHuffman: return DecodeContainer(layer);
        default: return DecodeLayer(DecodeCmpLayer, layer);
    }
}

std::optional<Bytes> DecodeAny(const Bytes& layer) { return DecodeAs(cmp_test::LayerType(layer), layer); }

struct DamageCase {
    const char* name;
    Bytes layer;
};

std::vector<DamageCase> EveryLayerType() {
    EXPECT_TRUE(LoadLz4Library());
    const Bytes plain = fixtures::CmpSampleInputs()[6].bytes;  // text
    std::vector<DamageCase> cases;
    for (const char* recipe : {"r", "s", "h", "s2", "z", "lz4", "lzma"}) {
        cases.push_back({recipe, fixtures::EncodeCmpContainer(plain, recipe)});
    }
    cases.push_back({"lz-zlib", fixtures::MakeCmpLzZlibLayer(plain)});
    return cases;
}

TEST(CmpDamage, CutLayersAreRefused) {
    for (const DamageCase& c : EveryLayerType()) {
        SCOPED_TRACE(c.name);
        const uint32_t type = cmp_test::LayerType(c.layer);
        ASSERT_TRUE(DecodeAs(type, c.layer).has_value());
        for (size_t size = 0; size < c.layer.size(); size += 1 + size / 64) {
            const Bytes cut(c.layer.begin(), c.layer.begin() + size);
            EXPECT_EQ(DecodeAs(type, cut), std::nullopt) << size;
            EXPECT_EQ(DecodeContainer(cut), std::nullopt) << size;
        }
    }
}

// The codings whose output is zero-filled where the payload ends.
bool ZeroFills(uint32_t type) {
    return type == kCmpRle || type == kCmpLzWindow || type == kCmpLzVariant || type == kCmpHuffman;
}

// Some prefix of the plain data, then zeros, up to the plain data's size.
::testing::AssertionResult IsPrefixThenZeros(const std::optional<Bytes>& decoded, const Bytes& plain) {
    if (!decoded) return ::testing::AssertionFailure() << "refused";
    if (decoded->size() != plain.size()) return ::testing::AssertionFailure() << "size " << decoded->size();
    size_t same = 0;
    while (same < plain.size() && (*decoded)[same] == plain[same]) ++same;
    for (size_t i = same; i < plain.size(); ++i) {
        if ((*decoded)[i] != 0) return ::testing::AssertionFailure() << "byte " << i << " after the prefix of " << same;
    }
    return ::testing::AssertionSuccess();
}

// The header agrees with the shorter layer, but the stream ends early: the
// engine's codings give what the stream holds and zeros; the others refuse.
TEST(CmpDamage, ShortStreams) {
    const Bytes plain = fixtures::CmpSampleInputs()[6].bytes;
    for (const DamageCase& c : EveryLayerType()) {
        SCOPED_TRACE(c.name);
        const uint32_t type = cmp_test::LayerType(c.layer);
        const size_t firstCut = type == kCmpHuffman ? kCmpHeaderSize + 1024 : kCmpHeaderSize;
        for (size_t size = firstCut; size < c.layer.size(); size += 1 + size / 16) {
            Bytes cut(c.layer.begin(), c.layer.begin() + size);
            fixtures::SetCmpPackedSize(&cut, static_cast<uint32_t>(type == kCmpHuffman ? size * 8 : size));
            if (ZeroFills(type)) {
                EXPECT_TRUE(IsPrefixThenZeros(DecodeAny(cut), plain)) << size;
            } else if (type == kCmpLzZlib) {
                // Zeros in place of the inner zlib stream's end, which may
                // then inflate to the unpacked size (what they give is not
                // checked, as a stream cut there never is).
                const std::optional<Bytes> decoded = DecodeAny(cut);
                if (decoded) {
                    EXPECT_EQ(decoded->size(), plain.size()) << size;
                }
            } else {
                EXPECT_EQ(DecodeAny(cut), std::nullopt) << size;
            }
        }
    }
}

TEST(CmpDamage, UnpackedSizeThatDisagreesWithTheStream) {
    const Bytes plain = fixtures::CmpSampleInputs()[6].bytes;
    for (const DamageCase& c : EveryLayerType()) {
        SCOPED_TRACE(c.name);
        const uint32_t type = cmp_test::LayerType(c.layer);
        const uint32_t unpacked = cmp_test::UnpackedSize(c.layer);
        for (uint32_t more : {1u, 1000u}) {
            Bytes layer = c.layer;
            fixtures::SetCmpUnpackedSize(&layer, unpacked + more);
            const std::optional<Bytes> decoded = DecodeAny(layer);
            if (ZeroFills(type)) {
                Bytes expected = plain;
                expected.resize(plain.size() + more, 0);
                EXPECT_EQ(decoded, expected) << more;
            } else if (type == kCmpLzZlib) {
                // The zeros follow the inner zlib layer, which is whole.
                EXPECT_EQ(decoded, plain) << more;
            } else {
                EXPECT_EQ(decoded, std::nullopt) << more;
            }
        }
        // More than the engine heap holds.
        Bytes layer = c.layer;
        fixtures::SetCmpUnpackedSize(&layer, 0xFFFFFFF0u);
        EXPECT_EQ(DecodeAny(layer), std::nullopt);
    }
}

// A zlib or lz4 header that claims more than its payload can decode to is
// refused at once, even for a prefix that the stream does hold; the engine's
// own codings fill such a claim with zeros.
TEST(CmpDamage, UnpackedSizeBeyondWhatThePayloadCanGive) {
    ASSERT_TRUE(LoadLz4Library());
    const Bytes zlibLayer = fixtures::EncodeCmpContainer(Text("abc"), "z");
    const Bytes lz4Layer = fixtures::EncodeCmpContainer(Text("abc"), "lz4");
    struct Case {
        const char* name;
        Bytes layer;
        uint32_t largest;  // what the payload can decode to at most
        cmp_test::LayerDecoder decoder;
    };
    const Case cases[] = {
        {"zlib", zlibLayer, static_cast<uint32_t>(1032 * (zlibLayer.size() - kCmpHeaderSize)), DecodeCmpZlib},
        {"lz4", lz4Layer, static_cast<uint32_t>(255 * (lz4Layer.size() - kCmpHeaderSize)), DecodeCmpLz4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes layer = c.layer;
        fixtures::SetCmpUnpackedSize(&layer, c.largest);
        EXPECT_EQ(DecodeLayer(c.decoder, layer, 1), Bytes(1, 'a'));
        for (uint32_t claim : {c.largest + 1, 0xFFFFFFF0u}) {
            fixtures::SetCmpUnpackedSize(&layer, claim);
            EXPECT_EQ(DecodeLayer(c.decoder, layer, 1), std::nullopt) << claim;
            EXPECT_EQ(DecodeContainer(layer), std::nullopt) << claim;
        }
    }
    Bytes expected(100000, 0);
    expected[0] = 'a';
    EXPECT_EQ(DecodeContainer(MakeLayer(kCmpRle, {0x81, 'a'}, 100000)), expected);
    EXPECT_EQ(DecodeLayer(DecodeCmpLzVariant, MakeLayer(kCmpLzVariant, {0x01, 'a'}, 100000)), expected);
}

// Layers whose payload gives no bound (LZMA; a Huffman layer whose one byte
// value takes no code bits) may claim no more than the production cap of
// every layer.
TEST(CmpDamage, UnpackedSizeBeyondTheCapOfEveryLayer) {
    const Bytes input = Text("abcabcabc");
    void* packed = nullptr;
    uint32_t packedSize = 0;
    ASSERT_TRUE(PackCmpLzma(input.data(), static_cast<uint32_t>(input.size()), &packed, &packedSize, 5));
    const auto* packedBytes = static_cast<const uint8_t*>(packed);
    const Bytes lzmaLayer(packedBytes, packedBytes + packedSize);
    MemFree(packed);
    Bytes oneValueTable(1024, 0);
    oneValueTable['a' * 4] = 1;  // the only value: a code of no bits
    struct Case {
        const char* name;
        Bytes layer;
        cmp_test::LayerDecoder decoder;
    };
    const Case cases[] = {
        {"lzma", lzmaLayer, DecodeCmpLzma},
        {"huffman without code bits", MakeLayer(kCmpHuffman, oneValueTable, 0), DecodeCmpHuffman},
    };
    EXPECT_EQ(DecodeLayer(DecodeCmpLzma, lzmaLayer), input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes layer = c.layer;
        for (uint32_t claim : {Cmp::kCmpLargestLayer + 1, 0xFFFFFFF0u}) {
            fixtures::SetCmpUnpackedSize(&layer, claim);
            EXPECT_EQ(DecodeLayer(c.decoder, layer), std::nullopt) << claim;
            EXPECT_EQ(DecodeContainer(layer), std::nullopt) << claim;
        }
    }
}

TEST(CmpDamage, HeadersThatDoNotFit) {
    const Bytes good = fixtures::EncodeCmpContainer(fixtures::CmpSampleInputs()[6].bytes, "s2");
    Bytes longer = good;
    fixtures::SetCmpPackedSize(&longer, static_cast<uint32_t>(good.size() + 1));
    Bytes tooShort = good;
    fixtures::SetCmpPackedSize(&tooShort, kCmpHeaderSize - 1);
    Bytes noMagic = good;
    noMagic[3] = 'X';
    for (const Bytes& layer : {longer, tooShort, noMagic}) {
        EXPECT_EQ(DecodeLayer(DecodeCmpLayer, layer), std::nullopt);
        EXPECT_EQ(DecodeContainer(layer), std::nullopt);
    }
}

struct StreamCase {
    const char* name;
    uint32_t type;
    Bytes payload;
    uint32_t unpacked;
    std::optional<Bytes> expected;  // nothing: refused
};

class CmpHandMadeStreams : public testing::TestWithParam<StreamCase> {};

TEST_P(CmpHandMadeStreams, DecodeAsExpected) {
    const StreamCase& c = GetParam();
    EXPECT_EQ(DecodeAny(MakeLayer(c.type, c.payload, c.unpacked)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, CmpHandMadeStreams,
    testing::Values(
        StreamCase{"rle run stops at the output size", kCmpRle, {127, 'a'}, 10, Bytes(10, 'a')},
        StreamCase{"rle literal then zeros", kCmpRle, {0x83, 'a', 'b', 'c'}, 10,
                   Bytes({'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0})},
        StreamCase{"rle empty payload", kCmpRle, {}, 4, Bytes(4, 0)},
        StreamCase{"rle run without its byte", kCmpRle, {5}, 5, Bytes(5, 0)},
        StreamCase{"rle literal cut", kCmpRle, {0x83, 'a'}, 3, Bytes({'a', 0, 0})},
        StreamCase{"rle output short", kCmpRle, {2, 'a'}, 3, Bytes({'a', 'a', 0})},
        StreamCase{"window copy from the pattern", kCmpLzWindow, {0x8F, 0xC1, 0x00}, 4, Bytes({0xFF, 0xF0, 0xF0, 0xF0})},
        StreamCase{"window literal then zeros", kCmpLzWindow, {0x02, 'x', 'y'}, 6, Bytes({'x', 'y', 0, 0, 0, 0})},
        StreamCase{"window medium token cut", kCmpLzWindow, {0x01, 'x', 0xC0}, 3, Bytes({'x', 0, 0})},
        StreamCase{"window short copy past its end", kCmpLzWindow, {0x9F}, 2, std::nullopt},
        StreamCase{"window medium copy past its end", kCmpLzWindow, {0xDF, 0xF0}, 33, std::nullopt},
        StreamCase{"window long copy past its end", kCmpLzWindow, {0xE0, 0x0F, 0xFF}, 3, std::nullopt},
        StreamCase{"variant copy", kCmpLzVariant, {0x02, 'a', 'b', 0x91}, 4, Bytes({'a', 'b', 'a', 'b'})},
        StreamCase{"variant copy then zeros", kCmpLzVariant, {0x02, 'a', 'b', 0x91}, 6, Bytes({'a', 'b', 'a', 'b', 0, 0})},
        StreamCase{"variant copy before the start", kCmpLzVariant, {0x01, 'a', 0xC1, 0x01}, 4, std::nullopt},
        StreamCase{"variant long copy before the start", kCmpLzVariant, {0xE0, 0x00, 0x05}, 3, std::nullopt},
        StreamCase{"variant copy over itself", kCmpLzVariant, {0x01, 'a', 0x90}, 3, std::nullopt},
        StreamCase{"variant medium token cut", kCmpLzVariant, {0x01, 'a', 0xC0}, 3, Bytes({'a', 0, 0})},
        StreamCase{"variant long token cut", kCmpLzVariant, {0x01, 'a', 0xE0, 0x00}, 4, Bytes({'a', 0, 0, 0})},
        StreamCase{"variant literal cut", kCmpLzVariant, {0x05, 'a', 'b'}, 5, Bytes({'a', 'b', 0, 0, 0})},
        StreamCase{"huffman table cut", kCmpHuffman, Bytes(1000, 0), 0, std::nullopt},
        StreamCase{"huffman no symbols", kCmpHuffman, Bytes(1024, 0), 5, Bytes(5, 0)},
        StreamCase{"huffman no symbols but code bits", kCmpHuffman, [] {
                       Bytes payload(1024, 0);
                       payload.push_back(0);
                       return payload;
                   }(), 5, std::nullopt},
        // 'a' and 'b' weigh the same: 'a' is taken first and gets code 1.
        StreamCase{"huffman code bits run out", kCmpHuffman, [] {
                       Bytes payload(1024, 0);
                       payload['a' * 4] = 4;
                       payload['b' * 4] = 4;
                       payload.push_back(0b10101010);
                       return payload;
                   }(), 11, Bytes({'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 0, 0, 0})}),
    [](const testing::TestParamInfo<StreamCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(CmpDamage, HuffmanPathToNowhere) {
    // One byte value: its code is 0, and a 1 bit leads nowhere.
    Bytes payload(1024, 0);
    payload['z' * 4] = 3;
    payload.push_back(0b00100000);
    EXPECT_EQ(DecodeAny(MakeLayer(kCmpHuffman, payload, 2)), Bytes({'z', 'z'}));
    EXPECT_EQ(DecodeAny(MakeLayer(kCmpHuffman, payload, 3)), std::nullopt);
}

// Frequencies count the data's bytes, so they add up to its size.
TEST(CmpDamage, HuffmanFrequenciesBeyond32Bits) {
    Bytes payload(1024, 0);
    for (int i = 0; i < 4; ++i) payload['a' * 4 + i] = 0xFF;
    payload['b' * 4] = 2;
    payload.push_back(0b01000000);
    EXPECT_EQ(DecodeAny(MakeLayer(kCmpHuffman, payload, 2)), std::nullopt);
    payload['a' * 4] = 0xFD;  // the sum is UINT32_MAX: 'b' has code 1
    EXPECT_EQ(DecodeAny(MakeLayer(kCmpHuffman, payload, 2)), Bytes({'a', 'b'}));
}

TEST(CmpDamage, CorruptedBytesNeverBreakBounds) {
    std::mt19937 random(5);
    for (const DamageCase& c : EveryLayerType()) {
        SCOPED_TRACE(c.name);
        const std::optional<Bytes> intact = DecodeAny(c.layer);
        ASSERT_TRUE(intact.has_value());
        for (int round = 0; round < 300; ++round) {
            Bytes layer = c.layer;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f) {
                const size_t at = kCmpHeaderSize + random() % (layer.size() - kCmpHeaderSize);
                layer[at] ^= static_cast<uint8_t>(1 + random() % 255);
            }
            // Either result may come (a run-length layer has nothing to
            // notice damage by), and the decoders stay within the buffers
            // (the sanitizer builds check that); what does come has the size
            // the headers promise (for type 8, the inner header, which may
            // be damaged itself).
            const std::optional<Bytes> decoded = DecodeAny(layer);
            if (decoded && cmp_test::LayerType(c.layer) != kCmpLzZlib) {
                EXPECT_EQ(decoded->size(), intact->size()) << "round " << round;
            }
        }
    }
}

// The stream's first unpacked-size bytes are the data; what follows is not
// read.
TEST(CmpDamage, ZlibStreamLongerThanTheUnpackedSizeIsCut) {
    const Bytes plain = fixtures::CmpSampleInputs()[6].bytes;
    for (const uint32_t kept : {0u, 1u, 100u, static_cast<uint32_t>(plain.size() - 1)}) {
        SCOPED_TRACE(kept);
        Bytes layer = fixtures::EncodeCmpContainer(plain, "z");
        fixtures::SetCmpUnpackedSize(&layer, kept);
        const Bytes expected(plain.begin(), plain.begin() + kept);
        EXPECT_EQ(DecodeContainer(layer), expected);
        EXPECT_EQ(DecodeLayer(DecodeCmpZlib, layer), expected);
        EXPECT_EQ(DecodeLayer(DecodeCmpLayer, layer), expected);
        layer.back() ^= 0x01;  // the checksum is never reached
        EXPECT_EQ(DecodeContainer(layer), expected);
    }
}

TEST(CmpDamage, ZlibChecksumMismatchIsRefused) {
    Bytes layer = fixtures::EncodeCmpContainer(fixtures::CmpSampleInputs()[6].bytes, "z");
    layer.back() ^= 0x01;  // the stream's Adler-32
    EXPECT_EQ(DecodeContainer(layer), std::nullopt);
    EXPECT_EQ(DecodeLayer(DecodeCmpZlib, layer), std::nullopt);
}

}  // namespace
