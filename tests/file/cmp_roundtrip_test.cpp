// Every layer and recipe round-trips the sample inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "file/cmp_buffer.h"
#include "tests/file/cmp_test_util.h"
#include "tests/fixtures/cmp_fixtures.h"

namespace {

using namespace Zant::Core;
using cmp_test::DecodeContainer;
using cmp_test::DecodeLayer;

// One recipe with what its container should look like and how it may be read back. A recipe can
// appear in several cases, to try different decoders on the same layer.
struct RecipeCase {
    const char* recipe;
    uint32_t outerType;
    // The single-layer decoder of the outer layer, and whether decode()
    // peels the container (it does not read lz4 and LZMA layers).
    cmp_test::LayerDecoder decoder;
    // When false, the test expects decode() to refuse the container, so a case cannot pass by
    // leaving the decoder out unnoticed.
    bool peeledByDecode;
};

class CmpRoundTrip : public testing::TestWithParam<RecipeCase> {
protected:
    // Runs once before the cases of an instantiation, because the lz4 recipes cannot be encoded
    // without the library.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadLz4Library()); }
};

// Checks a container in up to two ways: through the container object, and through the single-layer
// decoder when the case names one.
TEST_P(CmpRoundTrip, EverySampleComesBack) {
    const RecipeCase& c = GetParam();
    for (const fixtures::CmpSample& sample : fixtures::CmpSampleInputs()) {
        SCOPED_TRACE(sample.name);
        const std::vector<uint8_t> container = fixtures::EncodeCmpContainer(sample.bytes, c.recipe);
        ASSERT_GE(container.size(), kCmpHeaderSize);
        EXPECT_EQ(cmp_test::LayerType(container), c.outerType);

        if (c.peeledByDecode) {
            EXPECT_EQ(DecodeContainer(container), sample.bytes);
        } else {
            EXPECT_EQ(DecodeContainer(container), std::nullopt);
        }
        // A single-layer decoder would return the next layer and not the sample, so stacks carry a
        // null decoder.
        if (c.decoder == nullptr) continue;  // a stack of layers: decode() only
        const auto outer = DecodeLayer(c.decoder, container);
        ASSERT_TRUE(outer.has_value());
        EXPECT_EQ(*outer, sample.bytes);
    }
}

// Layers that DecodeCmpLayer also reads are listed with it as well as with their own decoder.
// Run-length and Huffman layers have just their own, since DecodeCmpLayer refuses those types.
INSTANTIATE_TEST_SUITE_P(Layers, CmpRoundTrip,
                         testing::Values(RecipeCase{"r", kCmpRle, DecodeCmpRle, true},
                                         RecipeCase{"s", kCmpLzWindow, DecodeCmpLzWindow, true},
                                         RecipeCase{"s", kCmpLzWindow, DecodeCmpLayer, true},
                                         RecipeCase{"h", kCmpHuffman, DecodeCmpHuffman, true},
                                         RecipeCase{"s2", kCmpLzVariant, DecodeCmpLzVariant, true},
                                         RecipeCase{"s2", kCmpLzVariant, DecodeCmpLayer, true},
                                         RecipeCase{"z", kCmpZlib, DecodeCmpZlib, true},
                                         RecipeCase{"Z1", kCmpZlib, DecodeCmpLayer, true},
                                         RecipeCase{"z9", kCmpZlib, DecodeCmpLayer, true},
                                         RecipeCase{"lz4", kCmpLz4, DecodeCmpLz4, false},
                                         RecipeCase{"LZ4HC", kCmpLz4, DecodeCmpLayer, false},
                                         RecipeCase{"lzma", kCmpLzma, DecodeCmpLzma, false},
                                         RecipeCase{"lzma0", kCmpLzma, DecodeCmpLayer, false}));

// The expected type belongs to the last step: "hs2r" runs h, then s2, then r, and so ends in a
// run-length layer.
INSTANTIATE_TEST_SUITE_P(Stacks, CmpRoundTrip,
                         testing::Values(RecipeCase{"s2h", kCmpHuffman, nullptr, true},
                                         RecipeCase{"SH", kCmpHuffman, nullptr, true},
                                         RecipeCase{"rz", kCmpZlib, nullptr, true},
                                         RecipeCase{"hs2r", kCmpRle, nullptr, true},
                                         RecipeCase{"z3s", kCmpLzWindow, nullptr, true}));

// The single-layer coders read and write the caller's buffers too.
TEST(CmpRoundTrip, IntoCallerBuffers) {
    const std::vector<uint8_t> plain = fixtures::CmpSampleInputs().back().bytes;
    // Twice the input plus 64 bytes leaves zlib ample room, even for data that does not shrink.
    std::vector<uint8_t> layer(plain.size() * 2 + 64);
    void* layerOut = layer.data();
    // Goes in as the capacity of the buffer and comes back as the size of the layer, by which the
    // vector is then cut.
    uint32_t layerSize = static_cast<uint32_t>(layer.size());
    ASSERT_TRUE(PackCmpZlib(plain.data(), static_cast<uint32_t>(plain.size()), &layerOut, &layerSize, 6));
    EXPECT_EQ(layerOut, layer.data());
    layer.resize(layerSize);

    std::vector<uint8_t> decoded(plain.size());
    void* out = decoded.data();
    // Unlike the packer, the decoder does not take its capacity from this variable; the last
    // argument carries it.
    uint32_t outSize = 0;
    ASSERT_TRUE(DecodeCmpLayer(layer.data(), layerSize, &out, &outSize, static_cast<uint32_t>(decoded.size())));
    EXPECT_EQ(out, decoded.data());
    EXPECT_EQ(outSize, plain.size());
    EXPECT_EQ(decoded, plain);
}

TEST(CmpRoundTrip, EncoderRefusesACallerBufferTooSmall) {
    const std::vector<uint8_t> plain = fixtures::CmpSampleInputs()[4].bytes;  // random bytes
    // Random bytes hold few runs, so the layer needs about the full input size plus control bytes,
    // and half of that cannot be enough.
    std::vector<uint8_t> layer(plain.size() / 2);
    void* layerOut = layer.data();
    uint32_t layerSize = static_cast<uint32_t>(layer.size());
    EXPECT_FALSE(EncodeCmpRle(plain.data(), static_cast<uint32_t>(plain.size()), &layerOut, &layerSize));
    // After the refusal the size still holds the capacity, not a partial count.
    EXPECT_EQ(layerSize, layer.size());
}

// Each match class alone, and none at all, still codes the data.
TEST(CmpRoundTrip, LzVariantWithAnyMatchClasses) {
    const std::vector<uint8_t> plain = fixtures::CmpSampleInputs().back().bytes;
    // The classes are bits of a mask, so counting from 0 up to kCmpLzAll goes through their
    // combinations.
    for (uint32_t classes = 0; classes <= kCmpLzAll; ++classes) {
        SCOPED_TRACE(classes);
        void* layer = nullptr;
        uint32_t layerSize = 0;
        ASSERT_TRUE(EncodeCmpLz(plain.data(), static_cast<uint32_t>(plain.size()), &layer, &layerSize, UINT32_MAX,
                                classes));
        const auto* bytes = static_cast<const uint8_t*>(layer);
        const std::vector<uint8_t> container(bytes, bytes + layerSize);
        MemFree(layer);
        EXPECT_EQ(DecodeLayer(DecodeCmpLzVariant, container), plain);
        // The division rounds up: 1000 plain bytes would need (1000 + 126) / 127 = 8 control
        // bytes, for seven full runs and one of 111.
        if (classes == 0) {
            // Literal runs only: a control byte per 127 bytes.
            EXPECT_EQ(container.size(), kCmpHeaderSize + plain.size() + (plain.size() + 126) / 127);
        }
    }
}


// ---- empty input ------------------------------------------------------------------

struct EmptyInputCase {
    std::string name;
    // The layer type the encoder must write; it also decides which decoder reads the result.
    uint32_t type;
    // Encodes count bytes at source into *layer (capacity *layerSize; 0: a new block).
    std::function<bool(const void* source, uint32_t count, void** layer, uint32_t* layerSize)> encode;
};

// Builds the list for the empty-input test. Window LZ and Huffman are not in it.
std::vector<EmptyInputCase> EveryEncoderAndLevel() {
    std::vector<EmptyInputCase> cases;
    cases.push_back({"rle", kCmpRle, EncodeCmpRle});
    for (uint32_t classes = 0; classes <= kCmpLzAll; ++classes) {
        // The mask is captured by value, because the callable is used after the loop variable is
        // gone.
        cases.push_back({"lz_classes" + std::to_string(classes), kCmpLzVariant,
                         [classes](const void* source, uint32_t count, void** layer, uint32_t* layerSize) {
                             return EncodeCmpLz(source, count, layer, layerSize, UINT32_MAX, classes);
                         }});
    }
    // zlib takes -1 as its default and 0 to 9 as levels, so 10 lies outside its range. The test
    // expects success there too, which means that the packers must cope with such a level
    // themselves.
    for (int level = -1; level <= 10; ++level) {
        cases.push_back({"zlib_level" + std::to_string(level), kCmpZlib,
                         [level](const void* source, uint32_t count, void** layer, uint32_t* layerSize) {
                             return PackCmpZlib(source, count, layer, layerSize, level);
                         }});
        cases.push_back({"lzma_level" + std::to_string(level), kCmpLzma,
                         [level](const void* source, uint32_t count, void** layer, uint32_t* layerSize) {
                             return PackCmpLzma(source, count, layer, layerSize, level);
                         }});
    }
    cases.push_back({"lz4", kCmpLz4, PackCmpLz4});
    // LZ4's high-compression levels end at 12, so 13 is again one past the end.
    for (int level = -1; level <= 13; ++level) {
        cases.push_back({"lz4hc_level" + std::to_string(level), kCmpLz4,
                         [level](const void* source, uint32_t count, void** layer, uint32_t* layerSize) {
                             return PackCmpLz4Hc(source, count, layer, layerSize, level);
                         }});
    }
    return cases;
}

// Every encoder, at every level, writes a whole layer of nothing for an empty
// input, whether the source is null or not and wherever the layer goes.
TEST(CmpEmptyInput, EveryEncoderWritesAnEmptyLayer) {
    ASSERT_TRUE(LoadLz4Library());
    const uint8_t someByte = 0x42;
    for (const EmptyInputCase& c : EveryEncoderAndLevel()) {
        // With a count of 0 the source must not matter: a null pointer is as good as one to a real
        // byte.
        for (const void* source : {static_cast<const void*>(nullptr), static_cast<const void*>(&someByte)}) {
            for (const bool intoCallerBuffer : {false, true}) {
                SCOPED_TRACE(c.name + (source ? " with a source" : " with a null source") +
                             (intoCallerBuffer ? ", caller's buffer" : ", new block"));
                // 256 bytes are ample for a header and the few bytes a coder writes for no data.
                // The 0xEE filling keeps untouched bytes from passing as zeros.
                std::vector<uint8_t> callerBuffer(256, 0xEE);
                void* layer = intoCallerBuffer ? callerBuffer.data() : nullptr;
                // Size 0 with a null pointer asks the encoder for a new block; otherwise this is
                // the capacity it may use.
                uint32_t layerSize = intoCallerBuffer ? static_cast<uint32_t>(callerBuffer.size()) : 0;
                ASSERT_TRUE(c.encode(source, 0, &layer, &layerSize));
                ASSERT_NE(layer, nullptr);
                ASSERT_GE(layerSize, kCmpHeaderSize);
                const auto* bytes = static_cast<const uint8_t*>(layer);
                // Copied before the block is freed, as the checks below still read it.
                const std::vector<uint8_t> written(bytes, bytes + layerSize);
                if (intoCallerBuffer) {
                    // The encoder must have used the buffer it was given and not put a block of
                    // its own in its place.
                    EXPECT_EQ(layer, callerBuffer.data());
                } else {
                    MemFree(layer);
                }
                EXPECT_EQ(cmp_test::LayerType(written), c.type);
                // Holds for the types in this list, whose packed size counts bytes and includes
                // the header.
                EXPECT_EQ(cmp_test::PackedSize(written), layerSize);
                EXPECT_EQ(cmp_test::UnpackedSize(written), 0u);
                // DecodeCmpLayer does not accept run-length layers, so that type goes to its own
                // decoder.
                const auto decoded =
                    DecodeLayer(c.type == kCmpRle ? DecodeCmpRle : DecodeCmpLayer, written);
                ASSERT_TRUE(decoded.has_value());
                EXPECT_TRUE(decoded->empty());
            }
        }
    }
}


// Frequencies in the Fibonacci sequence give the deepest tree: codes of up to
// 24 bits here, placed anywhere in the stream, the end included.
TEST(CmpRoundTrip, HuffmanCodesLongerThanATableLookup) {
    // The counts run 1, 1, 2, 3, 5 up to 75025 for 25 values, 196417 bytes in total. Each merge
    // joins the tree so far with the next value, so 'A' and 'B' end up 24 levels deep and 'Y' gets
    // a single bit.
    std::vector<uint8_t> plain;
    uint32_t previous = 1;
    uint32_t current = 1;
    for (uint8_t value = 0; value < 25; ++value) {
        plain.insert(plain.end(), current, static_cast<uint8_t>('A' + value));
        const uint32_t next = previous + current;
        previous = current;
        current = next;
    }
    // A fixed seed keeps the order the same from run to run, so a failure can be repeated.
    std::mt19937 random(11);
    std::shuffle(plain.begin(), plain.end(), random);
    // The rarest value last, so that the stream ends in the longest code.
    std::iter_swap(std::find(plain.begin(), plain.end(), 'A'), plain.end() - 1);

    const std::vector<uint8_t> layer = fixtures::EncodeCmpContainer(plain, "h");
    EXPECT_EQ(DecodeContainer(layer), plain);
    const auto size = static_cast<uint32_t>(plain.size());
    // The limits crowd around both ends, where a decoder that looks several bits ahead has to
    // change its ways. A limit of 0 must give an empty result and not be read as "no limit".
    for (uint32_t limit : {0u, 1u, 2u, 5u, 6u, 7u, 1000u, size - 100, size - 7, size - 5, size - 2, size - 1}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(DecodeLayer(DecodeCmpHuffman, layer, limit),
                  std::vector<uint8_t>(plain.begin(), plain.begin() + limit));
    }
    // One bit short of the last code: it comes out as a zero.
    std::vector<uint8_t> cut = layer;
    // The Huffman packed size counts bits, so taking off 1 removes exactly the last bit of the
    // code for 'A'.
    fixtures::SetCmpPackedSize(&cut, cmp_test::PackedSize(layer) - 1);
    std::vector<uint8_t> zeroEnded = plain;
    zeroEnded.back() = 0;
    EXPECT_EQ(DecodeLayer(DecodeCmpHuffman, cut), zeroEnded);
    // Stopping one byte earlier avoids the broken code, so the rest comes out unharmed.
    EXPECT_EQ(DecodeLayer(DecodeCmpHuffman, cut, size - 1), std::vector<uint8_t>(plain.begin(), plain.end() - 1));
}


// The LZ decoders copy in fixed steps while far from both ends of their
// input and output and exactly near them: every prefix comes out right,
// wherever the switch falls.
TEST(CmpRoundTrip, LzPrefixesOfEveryLength) {
    const std::vector<uint8_t> plain = fixtures::CmpSampleInputs().back().bytes;  // mixed
    const std::pair<const char*, cmp_test::LayerDecoder> layers[] = {{"s", DecodeCmpLzWindow}, {"s2", DecodeCmpLzVariant}};
    for (const auto& [recipe, decoder] : layers) {
        SCOPED_TRACE(recipe);
        const std::vector<uint8_t> layer = fixtures::EncodeCmpContainer(plain, recipe);
        // Goes one byte at a time within 1100 bytes of either end and by 97 in between. With 5000
        // bytes it would step singly up to 1100, jump to 3913, and go singly again to 5000. A jump
        // starts with at least 1100 bytes left, so it cannot pass the end, and the full length is
        // tried too.
        for (uint32_t limit = 0; limit <= plain.size(); limit += limit < 1100 || plain.size() - limit < 1100 ? 1 : 97) {
            const auto decoded = DecodeLayer(decoder, layer, limit);
            ASSERT_TRUE(decoded.has_value()) << limit;
            ASSERT_TRUE(std::equal(decoded->begin(), decoded->end(), plain.begin())) << limit;
            ASSERT_EQ(decoded->size(), limit);
        }
    }
}


// A layer may claim no more than its payload can decode to; the densest data
// each coding can write still comes back.
TEST(CmpRoundTrip, DensestDataOfEveryCoding) {
    // Loaded here because a plain TEST does not run the set-up of the CmpRoundTrip fixture.
    ASSERT_TRUE(LoadLz4Library());
    for (const char* recipe : {"r", "s", "s2", "h", "z9", "z1", "lz4", "lz4hc", "lzma9"}) {
        SCOPED_TRACE(recipe);
        // Zeros are the best case for these coders. The two LZ recipes starting with 's' get 1 MiB
        // and the others 8 MiB. For Huffman that means 8388608 one-bit codes, or 1 MiB of code
        // bits, so a check on claimed sizes must allow eight bytes out for each byte of codes.
        const std::vector<uint8_t> plain(recipe[0] == 's' ? 1u << 20 : 1u << 23, 0);
        const std::vector<uint8_t> layer = fixtures::EncodeCmpContainer(plain, recipe);
        // The first letter picks the decoder: 'r' and 'h' need their own, and the remaining
        // recipes write types that DecodeCmpLayer reads.
        const auto decoded = DecodeLayer(
            recipe[0] == 'r' ? DecodeCmpRle : recipe[0] == 'h' ? DecodeCmpHuffman : DecodeCmpLayer, layer);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(*decoded == plain);
    }
}

}  // namespace
