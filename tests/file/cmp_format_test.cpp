// The bytes each layer writes, recipes, and the container object.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>

#include "file/cmp_buffer.h"
#include "tests/file/cmp_test_util.h"
#include "tests/fixtures/cmp_fixtures.h"

namespace cmp_format_test {

namespace {

using namespace Zant::Core;
using cmp_test::DecodeContainer;
using cmp_test::DecodeLayer;
using Bytes = std::vector<uint8_t>;

// Runs the recipe's steps over plain and returns the finished container. An empty result means
// that the encode failed, which the test without the LZ4 library relies on.
Bytes Encode(const Bytes& plain, const char* recipe) { return fixtures::EncodeCmpContainer(plain, recipe); }

// The terminating zero is not taken along, so sizes count the letters alone: "abcdabcd" gives
// eight bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Huffman is left out of the list on purpose: its packed size counts bits, while for the six
// recipes here the field equals the layer's length in bytes, header included.
TEST(CmpFormat, HeaderOfEveryLayerType) {
    ASSERT_TRUE(LoadLz4Library());
    const Bytes plain = fixtures::CmpSampleInputs()[6].bytes;  // text
    for (const char* recipe : {"r", "s", "s2", "z", "lz4", "lzma"}) {
        SCOPED_TRACE(recipe);
        const Bytes layer = Encode(plain, recipe);
        ASSERT_GE(layer.size(), kCmpHeaderSize);
        EXPECT_EQ(std::memcmp(layer.data(), "JXCMP_V1", 8), 0);
        EXPECT_EQ(cmp_test::PackedSize(layer), layer.size());
        EXPECT_EQ(cmp_test::UnpackedSize(layer), plain.size());
    }
}

// A control byte below 0x80 repeats the byte after it that many times; 0x80 plus a count
// introduces that many literal bytes.
TEST(CmpFormat, RunLengthSplitsLongRunsAndLiterals) {
    // The first run ends at 127, which leaves 3 of the 130 bytes. They go out as three literals of
    // one byte, since a second 'q' would repeat the first and so ends the literal in front of it.
    EXPECT_EQ(cmp_test::Payload(Encode(Bytes(130, 'q'), "r")), Bytes({127, 'q', 0x81, 'q', 0x81, 'q', 0x81, 'q'}));
    // A literal stops before a byte that repeats the one before it.
    EXPECT_EQ(cmp_test::Payload(Encode(Text("abcddddd"), "r")), Bytes({0x84, 'a', 'b', 'c', 'd', 4, 'd'}));
}

// Three payload bytes stand for 32 plain bytes, the opening ones included, although nothing has
// been put out yet that they could be copied from. Encoder and decoder must therefore start with
// the same window contents; a change to one side alone breaks the decode at the end.
TEST(CmpFormat, WindowLzCopiesFromTheInitialWindow) {
    Bytes plain(16, 0x00);
    plain.insert(plain.end(), 16, 0x01);
    const Bytes layer = Encode(plain, "s");
    EXPECT_EQ(cmp_test::Payload(layer), Bytes({0xE1, 0xD0, 0x00}));
    EXPECT_EQ(DecodeLayer(DecodeCmpLzWindow, layer), plain);
}

// The leading 4 is a literal count without a high bit, the reverse of the run-length layer, where
// 0x84 introduces four literals. In 0xB3 both fields hold one less than they mean: 11 is 3 for a
// length of 4, and 0011 is 3 for a distance of 4.
TEST(CmpFormat, LzVariantLiteralRunStopsAtAMatch) {
    // 'a'-'d' have no earlier copy; the second "abcd" is a short copy of 4
    // bytes from 4 back: 10 11 0011.
    EXPECT_EQ(cmp_test::Payload(Encode(Text("abcdabcd"), "s2")), Bytes({4, 'a', 'b', 'c', 'd', 0xB3}));
}

// The layer is the header, a table of 256 four-byte counts indexed by byte value, and then the
// code bits.
TEST(CmpFormat, HuffmanCodesOfTwoSymbols) {
    // 'a' (5) and 'b' (3): 'b' is the lighter node and takes child 1.
    const Bytes layer = Encode(Text("aaaaabbb"), "h");
    // Five codes for 'a' and three for 'b', one bit each, make eight bits and so exactly one byte
    // after the 1024-byte table.
    ASSERT_EQ(layer.size(), kCmpHeaderSize + 1024 + 1);
    EXPECT_EQ(cmp_test::HeaderField(layer, kCmpHeaderSize + 4 * 'a'), 5u);
    EXPECT_EQ(cmp_test::HeaderField(layer, kCmpHeaderSize + 4 * 'b'), 3u);
    // Codes fill a byte from its high bit down: five zeros for the 'a's come first, then three
    // ones for the 'b's.
    EXPECT_EQ(layer.back(), 0b00000111);
    // The unit is bits, and kCmpHuffmanTableBits already covers the header as well as the table,
    // so just the eight code bits are added.
    EXPECT_EQ(cmp_test::PackedSize(layer), kCmpHuffmanTableBits + 8);
}

// Of equal weights the node earlier in the list is taken first, and a new
// node stands at the earlier place of its two children.
TEST(CmpFormat, HuffmanTiesGoToTheEarlierPlace) {
    // 'a' and 'b' make N (place 0), 'c' and 'd' make M (place 2); N is
    // taken before M: 'a' 11, 'b' 10, 'c' 01, 'd' 00.
    EXPECT_EQ(Encode(Text("abcd"), "h").back(), 0b11100100);
    // 'b' and 'c' make N (place 1), which ties with 'a' (place 0): 'a' is
    // taken first and gets code 1; 'b' 01, 'c' 00.
    EXPECT_EQ(Encode(Text("aabc"), "h").back(), 0b11010000);
}

// With 1000 one-bit codes the bit count and the byte count differ clearly, so a mix-up of the two
// units shows.
TEST(CmpFormat, HuffmanPackedSizeCountsBits) {
    Bytes plain(600, 'a');
    plain.insert(plain.end(), 400, 'b');
    const Bytes layer = Encode(plain, "h");
    // 8 * (20 + 1024) bits for the header and the table make 8352, and the 1000 code bits bring it
    // to 9352.
    EXPECT_EQ(cmp_test::PackedSize(layer), 9352u);
    // 20 header bytes, 1024 table bytes and 1000 / 8 = 125 bytes of codes.
    EXPECT_EQ(layer.size(), 1169u);
    EXPECT_EQ(DecodeContainer(layer), plain);
}

// A tree of one leaf has no branch to take a bit from. The encoder still spends one bit per byte
// here, so ten bytes cost ten bits; the next test covers layers that spend none.
TEST(CmpFormat, HuffmanOfOneByteValueUsesOneBitCodes) {
    const Bytes plain(10, 'z');
    const Bytes layer = Encode(plain, "h");
    EXPECT_EQ(cmp_test::PackedSize(layer), kCmpHuffmanTableBits + 10);
    EXPECT_EQ(DecodeContainer(layer), plain);
}

// A writer that follows the tree faithfully gives a lone byte value an empty
// code: the layer holds the table and no code bits at all.
Bytes HuffmanLayerWithoutCodeBits(const std::vector<std::pair<uint8_t, uint32_t>>& frequencies, uint32_t unpacked) {
    // The table starts out as zeros, so a byte value that is not in frequencies has a count of 0.
    Bytes layer(kCmpHeaderSize + 1024, 0);
    std::memcpy(layer.data(), "JXCMP_V1", 8);
    fixtures::SetCmpLayerType(&layer, kCmpHuffman);
    // The packed size ends with the table, which tells the decoder that no code bits follow.
    fixtures::SetCmpPackedSize(&layer, kCmpHuffmanTableBits);
    fixtures::SetCmpUnpackedSize(&layer, unpacked);
    for (const auto& [value, count] : frequencies) {
        // Counts are stored low byte first, four bytes to a value: 5000 is 0x1388 and becomes 88
        // 13 00 00.
        for (int i = 0; i < 4; ++i) layer[kCmpHeaderSize + 4 * value + i] = static_cast<uint8_t>(count >> (8 * i));
    }
    return layer;
}

TEST(CmpFormat, HuffmanOfOneByteValueWithoutCodeBits) {
    // A single nonzero count leaves no doubt about the data, so the decoder can repeat that value
    // for the unpacked size without reading a bit.
    const Bytes layer = HuffmanLayerWithoutCodeBits({{'q', 5000}}, 5000);
    EXPECT_EQ(DecodeContainer(layer), Bytes(5000, 'q'));
    EXPECT_EQ(DecodeLayer(DecodeCmpHuffman, layer), Bytes(5000, 'q'));
    // The limit applies to this path too: 3 of the 5000 bytes come out, and the call still
    // succeeds.
    EXPECT_EQ(DecodeLayer(DecodeCmpHuffman, layer, 3), Bytes(3, 'q'));
    // An unpacked size of 0 decodes to an empty result, which is a success and differs from
    // std::nullopt.
    EXPECT_EQ(DecodeContainer(HuffmanLayerWithoutCodeBits({{'q', 0}}, 0)), Bytes());
    EXPECT_EQ(DecodeContainer(HuffmanLayerWithoutCodeBits({}, 0)), Bytes());
    // With two byte values, or none, the missing code bits are zeros.
    EXPECT_EQ(DecodeContainer(HuffmanLayerWithoutCodeBits({{'q', 4}, {'r', 1}}, 5)), Bytes(5, 0));
    // With an empty table and a claim of five bytes the decode does not fail; it gives five zero
    // bytes.
    EXPECT_EQ(DecodeContainer(HuffmanLayerWithoutCodeBits({}, 5)), Bytes(5, 0));
}

// A digit after the step's name picks the level, and a step without one uses its default. Letters
// may be upper or lower case.
TEST(CmpFormat, RecipeLevels) {
    const Bytes plain = fixtures::CmpSampleInputs()[6].bytes;
    // The zlib stream's second byte carries the level class.
    EXPECT_EQ(Encode(plain, "z1")[kCmpHeaderSize + 1], 0x01);
    // The top two bits of this byte are the class: 0x01 has 0, 0x9C has 2 for the default level,
    // and 0xDA has 3 for level 9.
    EXPECT_EQ(Encode(plain, "Z")[kCmpHeaderSize + 1], 0x9C);
    EXPECT_EQ(Encode(plain, "z9")[kCmpHeaderSize + 1], 0xDA);
    // The LZMA properties carry the preset's dictionary size.
    EXPECT_EQ(cmp_test::HeaderField(Encode(plain, "lzma0"), kCmpHeaderSize + 1), 256u << 10);
    // One byte of coding parameters stands before the dictionary size, hence the offset of 1. The
    // four size bytes end at offset 5, where the length of the plain data begins.
    EXPECT_EQ(cmp_test::HeaderField(Encode(plain, "lzma"), kCmpHeaderSize + 1), 8u << 20);
    EXPECT_EQ(cmp_test::HeaderField(Encode(plain, "lzma"), kCmpHeaderSize + 5), plain.size());
}

// A character outside the recipe alphabet drops the work so far; the next
// step starts from no bytes.
TEST(CmpFormat, UnknownRecipeStepStartsOverFromNothing) {
    // The recipes fail in different ways: a bad character after a finished step, a digit the step
    // does not accept, a name that breaks off, and no step at all.
    const Bytes plain = Text("some plain bytes");
    for (const char* recipe : {"s2x", "s3", "z0", "l", "x", ""}) {
        SCOPED_TRACE(recipe);
        CCmpBuffer buffer(plain.data(), static_cast<uint32_t>(plain.size()));
        // A good container is made first, so that the checks below show the failed encode
        // discarding it and not just declining to make one.
        ASSERT_TRUE(buffer.encode("z"));
        EXPECT_FALSE(buffer.encode(recipe));
        EXPECT_EQ(buffer.containerSize(), 0u);
        EXPECT_EQ(buffer.containerData(), nullptr);
        // With the old container gone there is nothing left to peel, so decode() has to fail as
        // well.
        EXPECT_FALSE(buffer.decode());
    }
    struct Case {
        const char* recipe;
        uint32_t type;
    };
    // In "s2xz" the 'x' throws away the s2 layer, then 'z' packs zero bytes. A valid step after
    // the bad character makes encode() succeed, so its result alone does not prove that the plain
    // bytes were stored.
    for (const Case& c : {Case{"xh", kCmpHuffman}, Case{"s2xz", kCmpZlib}, Case{"hx?r", kCmpRle}}) {
        SCOPED_TRACE(c.recipe);
        CCmpBuffer buffer(plain.data(), static_cast<uint32_t>(plain.size()));
        ASSERT_TRUE(buffer.encode(c.recipe));
        const Bytes container(buffer.containerData(), buffer.containerData() + buffer.containerSize());
        EXPECT_EQ(cmp_test::LayerType(container), c.type);
        EXPECT_EQ(cmp_test::UnpackedSize(container), 0u);
        EXPECT_EQ(DecodeContainer(container), Bytes());
    }
}

// Steps run from left to right, so the last one, 'h', is the outermost layer. The single-layer
// decoder takes off just that one and shows the s2 layer beneath, while DecodeContainer goes down
// to the plain bytes.
TEST(CmpBuffer, DecodePeelsEveryLayer) {
    const Bytes plain = fixtures::CmpSampleInputs().back().bytes;
    const Bytes container = Encode(plain, "s2h");
    ASSERT_EQ(cmp_test::LayerType(container), kCmpHuffman);
    const auto inner = DecodeLayer(DecodeCmpHuffman, container);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(cmp_test::LayerType(*inner), kCmpLzVariant);
    EXPECT_EQ(DecodeContainer(container), plain);
}

// These layers are valid, yet decode() returns false for them. The plain side must then still be
// the layer itself, so that a caller can hand it to a single-layer decoder.
TEST(CmpBuffer, LayersDecodeDoesNotPeelLeaveTheObjectUnchanged) {
    ASSERT_TRUE(LoadLz4Library());
    const Bytes plain = Text("kept as it was");
    for (const Bytes& layer : {Encode(plain, "lzma"), Encode(plain, "lz4"), fixtures::MakeCmpLzZlibLayer(plain)}) {
        SCOPED_TRACE(cmp_test::LayerType(layer));
        CCmpBuffer buffer(layer.data(), static_cast<uint32_t>(layer.size()));
        EXPECT_FALSE(buffer.decode());
        ASSERT_EQ(buffer.plainSize(), layer.size());
        EXPECT_EQ(std::memcmp(buffer.plainData(), layer.data(), layer.size()), 0);
    }
}

// A nonzero size makes the object copy the bytes; a size of 0 makes it keep the caller's pointer.
TEST(CmpBuffer, ConstructionCopiesOrBorrows) {
    const Bytes plain = Text("borrowed or copied");
    const Bytes container = Encode(plain, "r");

    // Input that is a container appears on both sides: as the plain bytes and as the container to
    // decode.
    CCmpBuffer copied(container.data(), static_cast<uint32_t>(container.size()));
    EXPECT_EQ(copied.plainSize(), container.size());
    EXPECT_EQ(copied.containerSize(), container.size());
    EXPECT_NE(copied.containerData(), container.data());

    // Both sizes read 0 for a borrowed container although it can be decoded, so a size of 0 must
    // not be taken for "no container". The caller's memory has to outlive the object's use of it.
    CCmpBuffer borrowed(container.data(), 0);
    EXPECT_EQ(borrowed.plainSize(), 0u);
    EXPECT_EQ(borrowed.containerSize(), 0u);
    EXPECT_EQ(borrowed.containerData(), container.data());
    ASSERT_TRUE(borrowed.decode());
    EXPECT_EQ(Bytes(borrowed.plainData(), borrowed.plainData() + borrowed.plainSize()), plain);

    // Bytes without a container header are kept as plain data. decode() refuses them and leaves
    // them in place.
    CCmpBuffer notContainer(plain.data(), static_cast<uint32_t>(plain.size()));
    EXPECT_EQ(notContainer.containerData(), nullptr);
    EXPECT_FALSE(notContainer.decode());
    EXPECT_EQ(notContainer.plainSize(), plain.size());
}

// The third argument is the number of readable bytes behind the borrowed pointer. One byte less
// than the layer needs makes decode() fail, even though the memory is really there in this test.
TEST(CmpBuffer, BorrowedContainerIsReadOnlyWithinItsExtent) {
    const Bytes container = Encode(Text("within bounds only"), "s2");
    CCmpBuffer whole(container.data(), 0, static_cast<uint32_t>(container.size()));
    EXPECT_TRUE(whole.decode());
    CCmpBuffer cut(container.data(), 0, static_cast<uint32_t>(container.size() - 1));
    EXPECT_FALSE(cut.decode());
}

TEST(CmpBuffer, DecodeIntoDestination) {
    const Bytes plain = Text("to the caller's memory");
    const Bytes container = Encode(plain, "z");
    CCmpBuffer buffer(container.data(), static_cast<uint32_t>(container.size()));

    // One byte too few, filled with 0xEE: the refusal must come before the first write, or the
    // pattern would change.
    Bytes small(plain.size() - 1, 0xEE);
    EXPECT_FALSE(buffer.decode(small.data(), static_cast<uint32_t>(small.size())));
    EXPECT_EQ(small, Bytes(plain.size() - 1, 0xEE));
    // The failed call leaves the object as it was, so the same buffer can be decoded again with
    // enough room.
    EXPECT_EQ(buffer.plainSize(), container.size());

    Bytes destination(plain.size());
    ASSERT_TRUE(buffer.decode(destination.data(), static_cast<uint32_t>(destination.size())));
    EXPECT_EQ(destination, plain);
    ASSERT_EQ(buffer.plainSize(), plain.size());
    ASSERT_NE(buffer.plainData(), nullptr);
    EXPECT_EQ(Bytes(buffer.plainData(), buffer.plainData() + buffer.plainSize()), plain);
}

// The plain side after a decode into the caller's memory is what the next
// encode reads.
TEST(CmpBuffer, EncodeAfterDecodeIntoDestination) {
    const Bytes plain = Text("decoded, then encoded again");
    const Bytes container = Encode(plain, "s2");
    CCmpBuffer buffer(container.data(), 0, static_cast<uint32_t>(container.size()));
    Bytes destination(plain.size());
    ASSERT_TRUE(buffer.decode(destination.data(), static_cast<uint32_t>(destination.size())));
    // An encode leaves the plain side alone, so three recipes can follow one another after a
    // single decode.
    for (const char* recipe : {"r", "h", "s2"}) {
        SCOPED_TRACE(recipe);
        ASSERT_TRUE(buffer.encode(recipe));
        const Bytes again(buffer.containerData(), buffer.containerData() + buffer.containerSize());
        EXPECT_EQ(DecodeContainer(again), plain);
    }
}

TEST(CmpBuffer, EncodeReplacesTheContainer) {
    const Bytes plain = Text("encoded twice");
    CCmpBuffer buffer(plain.data(), static_cast<uint32_t>(plain.size()));
    ASSERT_TRUE(buffer.encode("h"));
    ASSERT_TRUE(buffer.encode("r"));
    const Bytes container(buffer.containerData(), buffer.containerData() + buffer.containerSize());
    EXPECT_EQ(cmp_test::LayerType(container), kCmpRle);
    ASSERT_TRUE(buffer.decode());
    EXPECT_EQ(Bytes(buffer.plainData(), buffer.plainData() + buffer.plainSize()), plain);
}

// The string's length is the number of zlib layers. 64 of them come back; with 65 there is no
// result at all, not a partly peeled one.
TEST(CmpBuffer, NestingIsBounded) {
    const Bytes plain = Text("deep");
    EXPECT_EQ(DecodeContainer(Encode(plain, std::string(64, 'z').c_str())), plain);
    EXPECT_EQ(DecodeContainer(Encode(plain, std::string(65, 'z').c_str())), std::nullopt);
}

TEST(CmpSingleLayer, PrefixUpToTheLimit) {
    ASSERT_TRUE(LoadLz4Library());
    const Bytes plain = fixtures::CmpSampleInputs().back().bytes;
    // The sample must hold at least 1000 bytes for this range to be valid.
    const Bytes prefix(plain.begin(), plain.begin() + 1000);
    for (const char* recipe : {"s", "s2", "z", "lz4"}) {
        SCOPED_TRACE(recipe);
        const Bytes layer = Encode(plain, recipe);
        EXPECT_EQ(DecodeLayer(DecodeCmpLayer, layer, 1000), prefix);

        Bytes target(1000);
        // A non-null pointer makes the decoder write to the caller's memory. The last argument
        // gives the room there; outSize starts at 0 and just receives the count.
        void* out = target.data();
        uint32_t outSize = 0;
        ASSERT_TRUE(DecodeCmpLayer(layer.data(), static_cast<uint32_t>(layer.size()), &out, &outSize, 1000));
        EXPECT_EQ(outSize, 1000u);
        EXPECT_EQ(target, prefix);
    }
    // The LZMA decoder wants room for the whole data.
    EXPECT_EQ(DecodeLayer(DecodeCmpLayer, Encode(plain, "lzma"), 1000), std::nullopt);
}

TEST(CmpSingleLayer, LzVariantHoldingAZlibLayer) {
    const Bytes plain = fixtures::CmpSampleInputs()[6].bytes;
    const Bytes layer = fixtures::MakeCmpLzZlibLayer(plain);
    EXPECT_EQ(DecodeLayer(DecodeCmpLayer, layer), plain);
    EXPECT_EQ(DecodeLayer(DecodeCmpLzZlib, layer), plain);

    // The inner layer must be of type 8 as well.
    Bytes inner = *DecodeLayer(DecodeCmpLzVariant, [&] {
        // Relabelled as a plain LZ layer, the outer layer can be taken off alone, which lays the
        // inner one bare.
        Bytes outer = layer;
        fixtures::SetCmpLayerType(&outer, kCmpLzVariant);
        return outer;
    }());
    fixtures::SetCmpLayerType(&inner, kCmpZlib);
    void* rewrapped = nullptr;
    uint32_t rewrappedSize = 0;
    // The altered inner layer is packed again. A null pointer with size 0 asks for a new block,
    // which is copied and then released with MemFree.
    ASSERT_TRUE(EncodeCmpLz(inner.data(), static_cast<uint32_t>(inner.size()), &rewrapped, &rewrappedSize, UINT32_MAX,
                            kCmpLzAll));
    Bytes wrong(static_cast<uint8_t*>(rewrapped), static_cast<uint8_t*>(rewrapped) + rewrappedSize);
    MemFree(rewrapped);
    // The outer type is put back to the combined one, so that the inner type is the single thing
    // wrong.
    fixtures::SetCmpLayerType(&wrong, kCmpLzZlib);
    EXPECT_EQ(DecodeLayer(DecodeCmpLayer, wrong), std::nullopt);
}

TEST(CmpSingleLayer, Lz4UnderEitherTypeNumber) {
    ASSERT_TRUE(LoadLz4Library());
    const Bytes plain = fixtures::CmpSampleInputs()[6].bytes;
    // The encoder writes kCmpLz4; changing the type number alone is enough, as the payload is the
    // same under both.
    Bytes layer = Encode(plain, "lz4hc");
    fixtures::SetCmpLayerType(&layer, kCmpLz4Alt);
    EXPECT_EQ(DecodeLayer(DecodeCmpLayer, layer), plain);
    EXPECT_EQ(DecodeLayer(DecodeCmpLz4, layer), plain);
}

TEST(CmpSingleLayer, WrongTypeIsRefused) {
    const Bytes zlibLayer = Encode(Text("a zlib layer"), "z");
    const Bytes rleLayer = Encode(Text("a run-length layer"), "r");

    // DecodeCmpRle reports a wrong type on standard output, and the exact bytes are checked. The
    // three refusals further down must stay silent.
    testing::internal::CaptureStdout();
    EXPECT_EQ(DecodeLayer(DecodeCmpRle, zlibLayer), std::nullopt);
    // "Wrong encoding type" in Shift-JIS.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\x83\x47\x83\x93\x83\x52\x81\x5B\x83\x68\x83\x5E\x83\x43\x83\x76\x82\xAA\x88\xE1\x82\xA4\n");

    testing::internal::CaptureStdout();
    EXPECT_EQ(DecodeLayer(DecodeCmpZlib, rleLayer), std::nullopt);
    EXPECT_EQ(DecodeLayer(DecodeCmpLayer, rleLayer), std::nullopt);  // types 1 and 3 are not its own
    EXPECT_EQ(DecodeLayer(DecodeCmpLayer, Encode(Text("h"), "h")), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// At the limit the encoder fails but hands out what it wrote: a whole layer
// of the input's first bytes.
TEST(CmpSingleLayer, EncodeLzKeepsWhatItWroteAtItsLimit) {
    const Bytes plain = fixtures::CmpSampleInputs()[4].bytes;  // random: no gain
    ASSERT_GT(plain.size(), 1000u);
    // Shared by both ways of passing a buffer: the partial layer must have a correct header and
    // decode to a prefix of the input.
    const auto check = [&](const uint8_t* layer, uint32_t layerSize) {
        const Bytes written(layer, layer + layerSize);
        EXPECT_LE(written.size(), 1000u);
        // At most 128 bytes may stay unused, the size of a control byte with its 127 literals.
        EXPECT_GT(written.size(), 1000u - 129);  // short of the limit by less than a literal run
        EXPECT_EQ(cmp_test::PackedSize(written), written.size());
        // The unpacked size in the header tells how much of the input got in before the limit.
        const uint32_t covered = cmp_test::UnpackedSize(written);
        EXPECT_EQ(DecodeLayer(DecodeCmpLzVariant, written), Bytes(plain.begin(), plain.begin() + covered));
    };
    // A zero layer size: the encoder allocates the layer.
    void* layer = nullptr;
    uint32_t layerSize = 0;
    EXPECT_FALSE(EncodeCmpLz(plain.data(), static_cast<uint32_t>(plain.size()), &layer, &layerSize, 1000, kCmpLzAll));
    ASSERT_NE(layer, nullptr);
    check(static_cast<const uint8_t*>(layer), layerSize);
    MemFree(layer);

    // The caller's buffer.
    Bytes target(1000);
    void* given = target.data();
    // Here the capacity of 1000 is what stops the encoder, since the limit is UINT32_MAX. On
    // return the variable holds the size written.
    uint32_t givenSize = static_cast<uint32_t>(target.size());
    EXPECT_FALSE(EncodeCmpLz(plain.data(), static_cast<uint32_t>(plain.size()), &given, &givenSize, UINT32_MAX,
                             kCmpLzAll));
    EXPECT_EQ(given, target.data());
    check(target.data(), givenSize);

    // Not even the header fits: nothing is handed out.
    layer = nullptr;
    layerSize = 0;
    EXPECT_FALSE(EncodeCmpLz(plain.data(), static_cast<uint32_t>(plain.size()), &layer, &layerSize, kCmpHeaderSize - 1,
                             kCmpLzAll));
    EXPECT_EQ(layer, nullptr);
    EXPECT_EQ(layerSize, 0u);
}

TEST(CmpLz4Library, WithoutItLz4LayersAreNeitherWrittenNorRead) {
    const Bytes plain = Text("needs the library");
    ASSERT_TRUE(LoadLz4Library());
    // The layer has to be made while the library is loaded, because the decode check below needs a
    // valid one.
    const Bytes layer = Encode(plain, "lz4");
    ASSERT_FALSE(layer.empty());

    FreeLz4Library();
    EXPECT_TRUE(Encode(plain, "lz4").empty());
    EXPECT_TRUE(Encode(plain, "lz4hc").empty());
    void* packed = nullptr;
    uint32_t packedSize = 0;
    EXPECT_FALSE(PackCmpLz4(plain.data(), static_cast<uint32_t>(plain.size()), &packed, &packedSize));
    EXPECT_EQ(DecodeLayer(DecodeCmpLayer, layer), std::nullopt);

    // Loading again after a release must work: the layer that was refused a moment ago now
    // decodes.
    ASSERT_TRUE(LoadLz4Library());
    EXPECT_EQ(DecodeLayer(DecodeCmpLayer, layer), plain);
}

}  // namespace

}  // namespace cmp_format_test
