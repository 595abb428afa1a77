/*
 * Builds IMY images in memory and checks how they are recognised, measured and decoded, both into
 * lists of row blocks and into one buffer. A test writes a command stream with the stream writer
 * or encoder, wraps it with a header, and compares the decoded bytes with the expected elements.
 * Block decoding mostly goes through one helper that puts guard bytes behind every block and
 * returns an empty result when the decoder refuses the image. The last part feeds in damaged
 * images, which must be refused without a write past the guarded ends.
 */
#include "core/imy/imy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/fixtures/imy_writer.h"

using fixtures::ImyCopy;
using fixtures::ImyElements;
using fixtures::ImyHeader;
using fixtures::ImyStreamWriter;
using fixtures::MakeImyFile;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kGuard = 0xAB;
constexpr size_t kGuardSize = 64;

// Gives the size of a decoded element, not of a stored literal. The 24-bit form therefore counts
// as 4: its literals take 3 bytes in the stream but come out as 4-byte pixels, and the pitch is
// measured in output bytes.
size_t ElementSize(ImyElements form) { return form == ImyElements::k16 ? 2 : 4; }

// Flag and depth together name the form: without the wide flag the elements are 16-bit, and with
// it depth 24 selects the 3-byte literals and depth 32 the 4-byte ones.
ImyHeader CodedHeader(ImyElements form, uint16_t pitch, uint16_t rows) {
    ImyHeader header;
    header.pitch = pitch;
    header.height = rows;
    header.flags = form == ImyElements::k16 ? 0 : kImyFlagWide;
    header.depth = form == ImyElements::k16 ? 16 : form == ImyElements::k24 ? 24 : 32;
    return header;
}

Bytes CodedFile(ImyElements form, uint16_t pitch, uint16_t rows, const Bytes& stream) {
    return MakeImyFile(CodedHeader(form, pitch, rows), stream);
}

// The depth stays 8 whatever the pixels are. Raw rows are copied by pitch alone, so callers also
// pass 16-bit and 32-bit pictures through here and expect the same bytes back.
Bytes RawFile(uint16_t pitch, uint16_t rows, const Bytes& pixels) {
    ImyHeader header;
    header.pitch = pitch;
    header.height = rows;
    header.flags = kImyFlagRaw;
    header.depth = 8;
    return MakeImyFile(header, pixels);
}

// Writes each value lowest byte first and drops the bytes above elementSize: 0xFF123456 becomes 56
// 34 12 FF with size 4, and just 56 34 with size 2.
Bytes ToBytes(const std::vector<uint32_t>& elements, size_t elementSize) {
    Bytes bytes;
    for (uint32_t value : elements) {
        for (size_t i = 0; i < elementSize; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
    }
    return bytes;
}

// Rows of varied content: gradients, runs, repeated columns and rows, so
// that an encoding of it needs every kind of command.
Bytes TestPicture(uint32_t pitch, uint32_t rows, size_t elementSize) {
    std::vector<uint32_t> elements;
    const uint32_t perRow = pitch / uint32_t(elementSize);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < perRow; ++x) {
            uint32_t value;
            // The first row this matches is y = 3, so the row above has already been filled in
            // when it is read.
            if (y % 5 == 3) value = elements[(y - 1) * perRow + x];  // a copy of the row above
            else if (x < 6) value = 0x123456;                      // a run
            else if (x % 7 == 0) value = (x * 31 + y) & 0xFFFF;    // scattered values
            else value = (y * 3 + x / 4) * 0x10203;                // diagonal-ish bands
            // The top byte must be 0xFF because 24-bit literals decode to opaque pixels; any other
            // value could not come back from that form. For 16-bit elements ToBytes drops it
            // again.
            elements.push_back(value | 0xFF000000);
        }
    }
    return ToBytes(elements, elementSize);
}

// Blocks of rowsPerBlock rows each with guard bytes behind every block.
struct GuardedBlocks {
    // Rounds the block count up: 40 rows in blocks of 16 give (40 + 15) / 16 = 3 blocks. The last
    // one has full size even though only 8 rows belong in it. rowsPerBlock must not be zero.
    GuardedBlocks(uint32_t pitch, uint32_t totalRows, uint32_t rowsPerBlock)
        : blockBytes(size_t(pitch) * rowsPerBlock) {
        const uint32_t count = (totalRows + rowsPerBlock - 1) / rowsPerBlock;
        storage.assign(count, Bytes(blockBytes + kGuardSize, kGuard));
        // The pointers are taken once storage has its final size, and it must not be resized
        // afterwards. A copy of this struct would still point into the blocks of the original.
        for (Bytes& block : storage) pointers.push_back(block.data());
        // The decoder takes a null pointer as the end of the block list.
        pointers.push_back(nullptr);
    }
    // Looks only at the bytes behind each block. Unused rows inside a last, partly filled block
    // are not covered, so a test that cares about them has to check them itself.
    bool guardsIntact() const {
        for (const Bytes& block : storage) {
            for (size_t i = blockBytes; i < block.size(); ++i) {
                if (block[i] != kGuard) return false;
            }
        }
        return true;
    }
    // Strips the guards while joining, then cuts off the unused rows of the last block. With pitch
    // 6, 40 rows and blocks of 16, three blocks of 96 bytes make 288, which is trimmed to 240.
    Bytes joined(size_t totalBytes) const {
        Bytes all;
        for (const Bytes& block : storage) all.insert(all.end(), block.begin(), block.begin() + blockBytes);
        all.resize(totalBytes);
        return all;
    }

    size_t blockBytes;
    std::vector<Bytes> storage;
    std::vector<uint8_t*> pointers;
};

// ImyDecode of a whole file in blocks; the pixels, or empty on failure.
Bytes DecodeInBlocks(const Bytes& file, uint32_t pitch, uint32_t rows, uint32_t rowsPerBlock) {
    GuardedBlocks blocks(pitch, rows, rowsPerBlock);
    const int result = ImyDecode(file.data(), file.size(), blocks.pointers.data(), rowsPerBlock, pitch, rows, nullptr);
    // Checked before the result is looked at, so that a refused image is also held to staying
    // inside its blocks.
    EXPECT_TRUE(blocks.guardsIntact());
    // Empty can stand for failure because the images decoded through here have at least one row
    // and a nonzero pitch, so a success is never empty.
    if (result != 1) return {};
    return blocks.joined(size_t(pitch) * rows);
}

// ---- recognition and measurements -------------------------------------------------

TEST(ImyHeader, MagicIsTheFirstFourBytes) {
    const Bytes file = RawFile(4, 1, Bytes(4, 0));
    EXPECT_TRUE(ImyCheckMagic(file.data(), file.size()));
    // Four bytes are enough for recognition, without the rest of the header; three are not.
    EXPECT_TRUE(ImyCheckMagic(file.data(), 4));
    EXPECT_FALSE(ImyCheckMagic(file.data(), 3));
    EXPECT_FALSE(ImyCheckMagic(nullptr, 0));
    const Bytes wrongLastByte = {'I', 'M', 'Y', ' '};
    EXPECT_FALSE(ImyCheckMagic(wrongLastByte.data(), wrongLastByte.size()));
}

TEST(ImyHeader, InfoTakesTheWidthFromPitchAndDepth) {
    struct Case {
        uint8_t depth;
        uint16_t pitch;
        uint32_t width;
    };
    // The width is the pitch in bits divided by the stored bits per pixel, which depth is rounded
    // up to. Depth 25 is stored in 32 bits, so pitch 400 gives 400 * 8 / 32 = 100; depth 3 is
    // stored in 4 bits, so pitch 5 gives 10. Depth 0 measures like depth 1, although its stored
    // size is reported as 0.
    const Case cases[] = {
        {32, 1024, 256}, {25, 400, 100}, {24, 300, 100}, {17, 30, 10}, {16, 512, 256}, {9, 10, 5},
        {8, 1024, 1024}, {5, 7, 7},     {4, 64, 128},   {3, 5, 10},   {2, 5, 20},    {1, 5, 40},  {0, 5, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        ImyHeader header;
        header.pitch = c.pitch;
        header.depth = c.depth;
        header.height = 77;
        header.palette.assign(3, 0);
        // The image has no pixel data at all, so this also shows that measuring does not depend on
        // any being there.
        const Bytes file = MakeImyFile(header, {});
        uint32_t width = 0, height = 0, depth = 0, paletteCount = 0;
        ASSERT_EQ(ImyGetInfo(file.data(), file.size(), &width, &height, &depth, &paletteCount), 1);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, 77u);
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(paletteCount, 3u);
    }
}

TEST(ImyHeader, InfoAcceptsNullOutputsAndRefusesAMissingOrShortHeader) {
    const Bytes file = RawFile(8, 2, Bytes(16, 0));
    EXPECT_EQ(ImyGetInfo(file.data(), file.size(), nullptr, nullptr, nullptr, nullptr), 1);

    // A marker value: after both refusals it must still be 99, as a failed query leaves its
    // outputs alone.
    uint32_t width = 99;
    EXPECT_EQ(ImyGetInfo(file.data(), kImyHeaderSize - 1, &width, nullptr, nullptr, nullptr), 0);
    Bytes noMagic = file;
    noMagic[1] = 'X';
    EXPECT_EQ(ImyGetInfo(noMagic.data(), noMagic.size(), &width, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(width, 99u);
}

TEST(ImyHeader, StoredBitsPerPixelByDepth) {
    // Indexed by depth. Each depth rounds up to the next of 1, 2, 4, 8, 16, 24 and 32 bits, so
    // index 5 gives 8 and index 17 gives 24. Zero and anything above 32 give 0.
    const uint32_t expected[33] = {0,  1,  2,  4,  4,  8,  8,  8,  8,  16, 16, 16, 16, 16, 16, 16, 16,
                                   24, 24, 24, 24, 24, 24, 24, 24, 32, 32, 32, 32, 32, 32, 32, 32};
    for (uint32_t depth = 0; depth <= 32; ++depth) EXPECT_EQ(ImyStoredBitsPerPixel(depth), expected[depth]) << depth;
    EXPECT_EQ(ImyStoredBitsPerPixel(33), 0u);
}

// ---- palette ----------------------------------------------------------------------

TEST(ImyPalette, CopiesUpToTheCapacityAndReturnsTheCount) {
    ImyHeader header;
    header.pitch = 2;
    header.height = 1;
    header.flags = kImyFlagRaw;
    header.depth = 8;
    header.palette = {0x11223344, 0x55667788, 0x99AABBCC};
    const Bytes file = MakeImyFile(header, {7, 8});

    // The last slot lies beyond the three palette entries and must keep its marker even when the
    // capacity of 4 would allow a write there.
    uint32_t entries[4] = {0, 0, 0, 0xDEAD};
    // The return value is the number of entries in the image, not the number copied: capacity 2
    // copies two and still returns 3. That is why a null buffer with capacity 0 can be used to ask
    // for the size.
    EXPECT_EQ(ImyGetPalette(file.data(), file.size(), entries, 2), 3u);
    EXPECT_EQ(entries[0], 0x11223344u);
    EXPECT_EQ(entries[1], 0x55667788u);
    EXPECT_EQ(entries[2], 0u);
    EXPECT_EQ(ImyGetPalette(file.data(), file.size(), entries, 4), 3u);
    EXPECT_EQ(entries[2], 0x99AABBCCu);
    EXPECT_EQ(entries[3], 0xDEADu);
    EXPECT_EQ(ImyGetPalette(file.data(), file.size(), nullptr, 0), 3u);
}

TEST(ImyPalette, DecodeCopiesThePaletteBeforeThePixels) {
    ImyHeader header;
    header.pitch = 2;
    header.height = 1;
    header.flags = kImyFlagRaw;
    header.depth = 8;
    header.palette = {0xFF0000FF, 0xFF00FF00};
    const Bytes file = MakeImyFile(header, {1, 0});

    uint32_t palette[2] = {};
    uint8_t row[2] = {};
    uint8_t* blocks[] = {row, nullptr};
    ASSERT_EQ(ImyDecode(file.data(), file.size(), blocks, 1, 2, 1, palette), 1);
    EXPECT_EQ(palette[0], 0xFF0000FFu);
    EXPECT_EQ(palette[1], 0xFF00FF00u);
    // The first pixel is 1 only if reading starts behind the palette; starting at the palette
    // itself would give 0xFF.
    EXPECT_EQ(row[0], 1);
}

TEST(ImyPalette, APaletteRunningPastTheDataIsRefused) {
    ImyHeader header;
    header.pitch = 4;
    header.height = 1;
    header.flags = kImyFlagRaw;
    header.palette = {1, 2, 3};
    Bytes file = MakeImyFile(header, {});
    file.resize(file.size() - 1);  // the last entry is cut

    uint32_t entries[3] = {};
    // One missing byte refuses the whole palette. The result is 0, not the two entries that are
    // still complete.
    EXPECT_EQ(ImyGetPalette(file.data(), file.size(), entries, 3), 0u);
    uint32_t palette[3] = {7, 7, 7};
    uint8_t row[4] = {};
    uint8_t* blocks[] = {row, nullptr};
    EXPECT_EQ(ImyDecode(file.data(), file.size(), blocks, 1, 4, 1, palette), 0);
    EXPECT_EQ(palette[0], 7u);  // nothing written
}

// ---- the commands -----------------------------------------------------------------

struct CommandCase {
    const char* name;
    ImyElements form;
    // Multiplied by ElementSize this becomes the pitch, so for the 24-bit form it counts 4-byte
    // output pixels.
    uint16_t elementsPerRow;
    uint16_t rows;
    // Receives a writer already set to the case's form. The commands must fill elementsPerRow *
    // rows elements exactly, since the decoder refuses a stream that runs out early or writes too
    // far.
    std::function<void(ImyStreamWriter&)> write;
    std::vector<uint32_t> expected;  // element values, rows one after another
};

constexpr uint32_t A = 0x0A0A0A0A, B = 0x0B0B0B0B, C = 0x0C0C0C0C, X = 0x5A5A5A5A;

TEST(ImyCommands, EachCommandKindWritesWhatItNames) {
    // 176 distinct literals are exactly as far back as a repeat command can reach, so the 177th
    // element shows which literal was taken.
    std::vector<uint32_t> sequence(176);
    for (uint32_t i = 0; i < 176; ++i) sequence[i] = 0x1000 + i;
    auto writeSequence = [sequence](ImyStreamWriter& w) {
        // One command holds at most 16 literals, hence 11 commands for the 176 values.
        for (size_t i = 0; i < sequence.size(); i += 16) w.literals({sequence.begin() + i, sequence.begin() + i + 16});
    };
    std::vector<uint32_t> sequenceThenFirst = sequence;
    sequenceThenFirst.push_back(sequence[0]);
    std::vector<uint32_t> sequenceThenLast = sequence;
    sequenceThenLast.push_back(sequence[175]);

    // Commands 0x10 to 0xBF repeat an earlier literal, counted in literals and not in output
    // elements: 0x10 is the last one, 0x11 the one before, 0xBF the one 176 back. 0xC3 copies the
    // element to the left four times. Copies from above work one element at a time. In rows of
    // three, above-right at index 4 reads index 4 - 3 + 1 = 2 and then index 3, which already
    // belongs to the row being written; this is how A B C X continues with C X.
    const CommandCase cases[] = {
        {"literals", ImyElements::k32, 3, 1, [](ImyStreamWriter& w) { w.literals({A, B, C}); }, {A, B, C}},
        {"16 literals in one command", ImyElements::k32, 16, 1,
         [&](ImyStreamWriter& w) { w.literals({sequence.begin(), sequence.begin() + 16}); },
         {sequence.begin(), sequence.begin() + 16}},
        {"0xC3 after a literal is a run", ImyElements::k32, 5, 1,
         [](ImyStreamWriter& w) { w.literals({A}).command(0xC3); }, {A, A, A, A, A}},
        {"0x10 repeats the last literal", ImyElements::k32, 4, 1,
         [](ImyStreamWriter& w) { w.literals({A, B}).command(0x10).literals({C}); }, {A, B, B, C}},
        {"0x11 takes the literal before the last", ImyElements::k32, 3, 1,
         [](ImyStreamWriter& w) { w.literals({A, B}).command(0x11); }, {A, B, A}},
        {"0xBF takes the literal 176 places back", ImyElements::k32, 177, 1,
         [&](ImyStreamWriter& w) { writeSequence(w); w.command(0xBF); }, sequenceThenFirst},
        {"repeats do not move the pool", ImyElements::k32, 177, 1,
         [&](ImyStreamWriter& w) { writeSequence(w); w.repeatLiteral(1); }, sequenceThenLast},
        {"copy from above", ImyElements::k32, 3, 2,
         [](ImyStreamWriter& w) { w.literals({A, B, C}).copy(ImyCopy::kAbove, 3); }, {A, B, C, A, B, C}},
        {"copy from above-left", ImyElements::k32, 3, 2,
         [](ImyStreamWriter& w) { w.literals({A, B, C, X}).copy(ImyCopy::kAboveLeft, 2); }, {A, B, C, X, A, B}},
        {"copy from above-right", ImyElements::k32, 3, 2,
         [](ImyStreamWriter& w) { w.literals({A, B, C}).copy(ImyCopy::kAboveRight, 2).literals({X}); },
         {A, B, C, B, C, X}},
        {"above-right runs on over what it wrote", ImyElements::k32, 3, 2,
         [](ImyStreamWriter& w) { w.literals({A, B, C, X}).copy(ImyCopy::kAboveRight, 2); }, {A, B, C, X, C, X}},
        {"16-bit elements", ImyElements::k16, 4, 2,
         [](ImyStreamWriter& w) { w.literals({0x1234, 0xBEEF}).copy(ImyCopy::kLeft, 2).copy(ImyCopy::kAbove, 4); },
         {0x1234, 0xBEEF, 0xBEEF, 0xBEEF, 0x1234, 0xBEEF, 0xBEEF, 0xBEEF}},
        {"24-bit literals become opaque pixels", ImyElements::k24, 3, 2,
         [](ImyStreamWriter& w) {
             // The literals fill indexes 0 and 1, and 0x11 repeats the first of them at index 2.
             // Copying from above then fills 3 and 4, and above-left at index 5 reads index 5 - 3
             // - 1 = 1.
             w.literals({0x112233, 0x445566}).command(0x11).copy(ImyCopy::kAbove, 2).copy(ImyCopy::kAboveLeft, 1);
         },
         {0xFF112233, 0xFF445566, 0xFF112233, 0xFF112233, 0xFF445566, 0xFF445566}},
        {"24-bit repeats count in 3-byte literals", ImyElements::k24, 4, 1,
         [](ImyStreamWriter& w) { w.literals({0xA1A2A3, 0xB1B2B3, 0xC1C2C3}).repeatLiteral(3); },
         {0xFFA1A2A3, 0xFFB1B2B3, 0xFFC1C2C3, 0xFFA1A2A3}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImyStreamWriter writer(c.form);
        c.write(writer);
        const uint16_t pitch = uint16_t(c.elementsPerRow * ElementSize(c.form));
        const Bytes file = CodedFile(c.form, pitch, c.rows, writer.bytes());
        // The whole image goes into a single block, because a copy from above cannot reach into an
        // earlier block.
        EXPECT_EQ(DecodeInBlocks(file, pitch, c.rows, c.rows), ToBytes(c.expected, ElementSize(c.form)));
    }
}

TEST(ImyCommands, TheLongLengthFormStartsTheCommandsAtByteSix) {
    ImyStreamWriter writer(ImyElements::k32);
    writer.literals({A, B}).copy(ImyCopy::kLeft, 2);
    const Bytes stream = writer.bytes(/*longLength=*/true);
    // Six bytes of length header, two commands, and two literals of 4 bytes each.
    ASSERT_EQ(stream.size(), 6u + 2u + 8u);
    // A zero in the first two bytes, where the short form keeps its command count, marks the long
    // form.
    EXPECT_EQ(stream[0] | stream[1], 0);
    // A literal command holds its count less one, so 0x01 announces the two literals A and B.
    EXPECT_EQ(stream[6], 0x01);  // the first command

    uint32_t out[4] = {};
    ASSERT_TRUE(ImyDecodeBlock32(out, stream.data(), stream.size(), 16, 1));
    EXPECT_EQ(out[3], B);
}

TEST(ImyCommands, MoreThan65535CommandsNeedTheLongForm) {
    // One literal and then a single-element run command per element.
    const uint32_t elements = 70000;
    ImyStreamWriter writer(ImyElements::k16);
    writer.literals({0x4242});
    for (uint32_t i = 1; i < elements; ++i) writer.copy(ImyCopy::kLeft, 1);
    // The long form is not asked for here: the writer has to choose it by itself, since 70000
    // commands do not fit a 16-bit count.
    const Bytes stream = writer.bytes();
    ASSERT_EQ(stream[0] | stream[1], 0);

    std::vector<uint16_t> out(elements);
    // The block decoder is called directly because this single row is 140000 bytes long, more than
    // the 16-bit pitch of CodedFile can express.
    ASSERT_TRUE(ImyDecodeBlock16(out.data(), stream.data(), stream.size(), elements * 2, 1));
    EXPECT_EQ(out.back(), 0x4242);
}

// ---- whole images, in blocks --------------------------------------------------------

TEST(ImyDecode, RawImagesFillBlocksOfRowsInOrder) {
    const uint32_t pitch = 6, rows = 40;
    Bytes pixels(pitch * rows);
    // The pattern repeats every 256 bytes while a full block holds 96, so the three blocks start
    // with 0, 160 and 64 and a swapped block would show.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    const Bytes file = RawFile(pitch, rows, pixels);

    GuardedBlocks blocks(pitch, rows, 16);
    ASSERT_EQ(blocks.storage.size(), 3u);
    ASSERT_EQ(ImyDecode(file.data(), file.size(), blocks.pointers.data(), 16, pitch, rows, nullptr), 1);
    EXPECT_TRUE(blocks.guardsIntact());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 16 * pitch, blocks.storage[0].begin()));
    EXPECT_TRUE(std::equal(pixels.begin() + 16 * pitch, pixels.begin() + 32 * pitch, blocks.storage[1].begin()));
    EXPECT_TRUE(std::equal(pixels.begin() + 32 * pitch, pixels.end(), blocks.storage[2].begin()));
    // The last block holds 8 rows; the rest of it is left as it was.
    EXPECT_EQ(blocks.storage[2][8 * pitch], kGuard);
}

TEST(ImyDecode, OneCodedStreamRunsAcrossAllBlocks) {
    struct Case {
        ImyElements form;
        uint32_t rowsPerBlock;
    };
    // The sizes cover one block for the whole image, even and uneven splits (40 rows in sevens
    // leave 5 for the last block), and blocks of one row, where no copy from above is possible.
    const Case cases[] = {
        {ImyElements::k16, 40}, {ImyElements::k16, 16}, {ImyElements::k32, 7},
        {ImyElements::k24, 16}, {ImyElements::k32, 1},
    };
    const uint32_t rows = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.form) << " in blocks of " << c.rowsPerBlock);
        const uint16_t pitch = uint16_t(24 * ElementSize(c.form));
        const Bytes pixels = TestPicture(pitch, rows, ElementSize(c.form));
        // The encoder has to know the block size too: a copy from above that crosses a block
        // boundary is refused by the decoder.
        const Bytes stream = fixtures::EncodeImyStream(pixels, pitch, rows, c.form, c.rowsPerBlock);
        const Bytes file = CodedFile(c.form, pitch, rows, stream);
        EXPECT_EQ(DecodeInBlocks(file, pitch, rows, c.rowsPerBlock), pixels);
    }
}

TEST(ImyDecode, FlagsAndDepthChooseTheElementForm) {
    struct Case {
        uint8_t flags;
        uint8_t depth;
        ImyElements form;
    };
    // Depth matters only once the wide flag is set: depth 8 without it still means 16-bit
    // elements, and depth 16 with it means 32-bit ones. The swizzled flag changes neither the form
    // nor the order of the decoded bytes.
    const Case cases[] = {
        {0, 16, ImyElements::k16},
        {0, 8, ImyElements::k16},
        {kImyFlagWide, 24, ImyElements::k24},
        {kImyFlagWide, 32, ImyElements::k32},
        {kImyFlagWide | kImyFlagSwizzled, 16, ImyElements::k32},
    };
    const uint32_t rows = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " depth " << int(c.depth));
        const uint16_t pitch = uint16_t(12 * ElementSize(c.form));
        const Bytes pixels = TestPicture(pitch, rows, ElementSize(c.form));
        ImyHeader header;
        header.pitch = pitch;
        header.height = rows;
        header.flags = c.flags;
        header.depth = c.depth;
        const Bytes file = MakeImyFile(header, fixtures::EncodeImyStream(pixels, pitch, rows, c.form, 4));
        EXPECT_EQ(DecodeInBlocks(file, pitch, rows, 4), pixels);
    }
}

TEST(ImyDecode, TheBlockListEndsAtANullPointer) {
    const Bytes file = RawFile(2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    uint8_t first[4] = {}, second[4] = {};
    uint8_t* blocks[] = {first, nullptr, second};
    // Two blocks of two rows would be needed, but the list ends after the first. That counts as
    // success with the remaining rows left out, so the result alone does not prove that the whole
    // image was decoded.
    EXPECT_EQ(ImyDecode(file.data(), file.size(), blocks, 2, 2, 4, nullptr), 1);
    EXPECT_EQ(first[3], 4);
    EXPECT_EQ(second[0], 0);
}

TEST(ImyDecodeToBuffer, DecodesRawAndCodedImagesIntoOneBuffer) {
    const uint32_t rows = 12;
    for (ImyElements form : {ImyElements::k16, ImyElements::k32}) {
        const uint16_t pitch = uint16_t(20 * ElementSize(form));
        const Bytes pixels = TestPicture(pitch, rows, ElementSize(form));
        for (const Bytes& file : {RawFile(pitch, rows, pixels),
                                  CodedFile(form, pitch, rows, fixtures::EncodeImyStream(pixels, pitch, rows, form))}) {
            Bytes out(pixels.size());
            // Success is reported as the row count passed in, unlike ImyDecode, which returns 1.
            EXPECT_EQ(ImyDecodeToBuffer(out.data(), file.data(), file.size(), pitch, rows), rows);
            EXPECT_EQ(out, pixels);
        }
    }
}

TEST(ImyDecodeToBuffer, ATallerBufferGetsOnlyTheImagesRows) {
    const uint16_t pitch = 8;
    const Bytes pixels = TestPicture(pitch, 3, 4);
    const Bytes stream = fixtures::EncodeImyStream(pixels, pitch, 3, ImyElements::k32);
    const Bytes file = CodedFile(ImyElements::k32, pitch, 3, stream);
    Bytes out(pitch * 5, kGuard);
    // The result is the 5 rows asked for, not the 3 that were written; the rows below the image
    // keep their old content.
    EXPECT_EQ(ImyDecodeToBuffer(out.data(), file.data(), file.size(), pitch, 5), 5u);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), out.begin()));
    EXPECT_EQ(out[pitch * 3], kGuard);
    EXPECT_EQ(out.back(), kGuard);
}

TEST(ImyDecodeToBuffer, RefusesAnotherPitchOrFewerRowsWithoutWriting) {
    const Bytes file = RawFile(4, 3, Bytes(12, 0x77));
    Bytes out(32, kGuard);
    // Pitch 8 differs from the image's 4, and in the next call 2 rows are too few for its 3. Both
    // are found before any output is written, as the final comparison of the whole buffer shows.
    EXPECT_EQ(ImyDecodeToBuffer(out.data(), file.data(), file.size(), 8, 3), 0u);
    EXPECT_EQ(ImyDecodeToBuffer(out.data(), file.data(), file.size(), 4, 2), 0u);
    Bytes noMagic = file;
    noMagic[0] = 'J';
    EXPECT_EQ(ImyDecodeToBuffer(out.data(), noMagic.data(), noMagic.size(), 4, 3), 0u);
    EXPECT_EQ(out, Bytes(32, kGuard));
}

// ---- damaged images ------------------------------------------------------------------

struct DamagedCase {
    const char* name;
    Bytes file;
    // Smaller than the image's height where the fault is a command that crosses a block boundary;
    // such a stream could be valid in a single block.
    uint32_t rowsPerBlock;
};

Bytes Coded32(uint16_t elementsPerRow, uint16_t rows, const ImyStreamWriter& writer) {
    return CodedFile(ImyElements::k32, uint16_t(elementsPerRow * 4), rows, writer.bytes());
}

Bytes Truncated(Bytes bytes, size_t cut) {
    bytes.resize(bytes.size() - cut);
    return bytes;
}

std::vector<DamagedCase> DamagedCases() {
    using W = ImyStreamWriter;
    const auto k32 = ImyElements::k32;
    const Bytes good = Coded32(2, 2, W(k32).literals({A, B}).copy(ImyCopy::kAbove, 2));
    const Bytes shortStream = {0x00};
    // The two zero bytes announce the long form, whose header takes six bytes, but only four are
    // there.
    const Bytes longFormCut = {0x00, 0x00, 0x10, 0x00};
    const Bytes lengthPastEnd = {0x05, 0x00, 0x00};  // one command of five, its literal past the end
    // Ten commands of 16 literals and one of 15 make 175, one short of what 0xBF reaches back for.
    W before176(k32);
    for (int i = 0; i < 10; ++i) before176.literals(std::vector<uint32_t>(16, A));
    before176.literals(std::vector<uint32_t>(15, B)).command(0xBF);

    // Many cases break a bound by the smallest step. Above-left at index 2 in rows of two reads 2
    // - 2 - 1 = -1. Above-right in rows of one reads index 1 - 1 + 1 = 1, the very element being
    // written. In the odd block the second 16-bit element would need bytes 2 and 3 of a 3-byte
    // row.
    std::vector<DamagedCase> cases = {
        {"header cut short", Bytes(good.begin(), good.begin() + 31), 2},
        {"no magic", [&] { Bytes b = good; b[2] = 'Z'; return b; }(), 2},
        {"stream without a length", CodedFile(k32, 8, 2, shortStream), 2},
        {"long length cut short", CodedFile(k32, 8, 2, longFormCut), 2},
        {"command length past the end", CodedFile(k32, 4, 1, lengthPastEnd), 1},
        {"commands run out", Coded32(2, 2, W(k32).literals({A, B}).copy(ImyCopy::kAbove, 1)), 2},
        {"last literal cut", Truncated(good, 1), 2},
        {"literal past the end of the pool", Coded32(5, 1, W(k32).literals({A}).command(0x03)), 1},
        {"repeat before the first literal", Coded32(2, 1, W(k32).command(0x10).literals({A})), 1},
        {"repeat 176 back among 175 literals", Coded32(176, 1, before176), 1},
        {"run from the left at the start", Coded32(2, 1, W(k32).copy(ImyCopy::kLeft, 2)), 1},
        {"copy from above in the first row", Coded32(2, 2, W(k32).literals({A}).copy(ImyCopy::kAbove, 3)), 2},
        {"above-left from the first column", Coded32(2, 2, W(k32).literals({A, B}).copy(ImyCopy::kAboveLeft, 2)), 2},
        {"above-right in the first row", Coded32(4, 2, W(k32).literals({A}).copy(ImyCopy::kAboveRight, 7)), 2},
        {"above-right with no room to the right", Coded32(1, 3, W(k32).literals({A}).copy(ImyCopy::kAboveRight, 2)), 3},
        {"copy from above across a block boundary",
         Coded32(2, 2, W(k32).literals({A, B}).copy(ImyCopy::kAbove, 2)), 1},
        {"literals past the block's end", Coded32(3, 1, W(k32).literals({A, B, C, X})), 1},
        {"run past the block's end", Coded32(2, 2, W(k32).literals({A}).copy(ImyCopy::kLeft, 4)), 2},
        {"run past a block boundary",
         Coded32(2, 2, W(k32).literals({A}).copy(ImyCopy::kLeft, 2).copy(ImyCopy::kAbove, 1)), 1},
        {"element past the end of an odd block",
         CodedFile(ImyElements::k16, 3, 1, W(ImyElements::k16).literals({1, 2}).bytes()), 1},
        {"raw rows cut short", Truncated(RawFile(4, 2, Bytes(8, 1)), 1), 2},
    };
    return cases;
}

TEST(ImyDamaged, EveryDamagedImageIsRefusedWithoutWritingOutOfBounds) {
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        uint32_t width = 0, height = 0, depth = 0;
        if (!ImyGetInfo(c.file.data(), c.file.size(), &width, &height, &depth, nullptr)) {
            // Nothing to measure: both decoders refuse the header itself.
            uint8_t out[16];
            uint8_t* blocks[] = {out, nullptr};
            EXPECT_EQ(ImyDecode(c.file.data(), c.file.size(), blocks, 1, 4, 1, nullptr), 0);
            EXPECT_EQ(ImyDecodeToBuffer(out, c.file.data(), c.file.size(), 4, 1), 0u);
            continue;
        }
        // The pitch is read from the header bytes, low byte first, because it cannot always be
        // worked back from the width: pitch 3 at 16 bits measures as width 1, which would give
        // only 2.
        const uint32_t pitch = c.file[8] | c.file[9] << 8;
        EXPECT_TRUE(DecodeInBlocks(c.file, pitch, height, c.rowsPerBlock).empty());
        if (c.rowsPerBlock == height) {  // the damage is in the image itself, not in its blocking
            Bytes out(size_t(pitch) * height + kGuardSize, kGuard);
            EXPECT_EQ(ImyDecodeToBuffer(out.data(), c.file.data(), c.file.size(), pitch, height), 0u);
            // Only the guard behind the image is compared. The pixel area itself is left
            // unchecked, so this test does not promise that a refused image leaves it untouched.
            EXPECT_TRUE(std::all_of(out.end() - kGuardSize, out.end(), [](uint8_t b) { return b == kGuard; }));
        }
    }
}

}  // namespace
