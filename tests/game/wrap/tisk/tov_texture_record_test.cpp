// The stored texture records read without a device: every image a record
// stands for, its format, size and bytes, and the records refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_texture_record.h"
#include "tests/fixtures/tov_texture_writers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the record readers on byte arrays and checks the images they give out, with no device or
// texture pool involved. A reader calls a sink once for each image; Collect is that sink and
// copies each image into a list, and Read picks the reader for a Kind and returns the list with
// the reader's summary. Expected bytes are written out by hand or computed from the same inputs as
// the record. After the good records come the refused ones, run as one parameterised test, and
// then a record without data and a sink that says no.
struct Image {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    Bytes pixels;
};

// What one Read call gives: the images in the order the reader delivered them, and its summary of
// the whole record.
struct Collected {
    std::vector<Image> images;
    stcTovTextureRecordInfo info;
};

// The context is the image list alone, not the Collected around it. The pixels are copied, so the
// list does not depend on the reader's memory after the call. Returning true asks for the next
// image; false would stop the reader.
bool Collect(void* context, const stcTovTextureImage& image) {
    auto* images = static_cast<std::vector<Image>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(image.pixels);
    images->push_back({image.format, image.width, image.height, Bytes(bytes, bytes + image.size)});
    return true;
}

enum class Kind { Ztt, TxfBig, TxfLittle, Palette };

Collected Read(Kind kind, const Bytes& record) {
    Collected out;
    switch (kind) {
        case Kind::Ztt: out.info = tovReadZttRecord(record.data(), record.size(), &Collect, &out.images); break;
        // The third argument chooses the header's byte order: 0 for big-endian, 1 for
        // little-endian.
        case Kind::TxfBig: out.info = tovReadTxfRecord(record.data(), record.size(), 0, &Collect, &out.images); break;
        case Kind::TxfLittle:
            out.info = tovReadTxfRecord(record.data(), record.size(), 1, &Collect, &out.images);
            break;
        case Kind::Palette:
            out.info = tovReadPaletteRecord(record.data(), record.size(), &Collect, &out.images);
            break;
    }
    return out;
}

Bytes Repeat(std::initializer_list<uint8_t> unit, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// ---------------------------------------------------------------- ztt

TEST(TextureRecordTest, ZttDirectColourBecomesBlueGreenRedAlpha) {
    fixtures::ZttRecord record;
    record.type = 2;
    record.width = 2;
    record.height = 1;
    record.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    const Collected read = Read(Kind::Ztt, fixtures::MakeZttRecord(record));
    ASSERT_TRUE(read.info.valid);
    ASSERT_EQ(read.images.size(), 1u);
    EXPECT_EQ(read.images[0].format, 0x2000001u);
    EXPECT_EQ(read.images[0].width, 2u);
    // First and third byte of each pixel change places and alpha stays: 1, 2, 3, 4 becomes 3, 2,
    // 1, 4.
    EXPECT_EQ(read.images[0].pixels, (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(TextureRecordTest, ZttFourBitRecordGivesOneImagePerPalette) {
    fixtures::ZttRecord record;
    record.type = 10;
    record.width = 4;
    record.height = 1;
    record.paletteCount = 3;
    // Palette p, entry e: stored (blue, green, red, alpha) = (e, p, 100 + e, 200 + p).
    for (uint8_t p = 0; p < 3; ++p) {
        for (uint8_t e = 0; e < 16; ++e) record.palettes.insert(record.palettes.end(), {e, p, uint8_t(100 + e), uint8_t(200 + p)});
    }
    record.pixels = {0x21, 0xF3};  // indices 1, 2, 3, 15: low nibble first
    const Collected read = Read(Kind::Ztt, fixtures::MakeZttRecord(record));
    ASSERT_EQ(read.images.size(), 3u);
    for (uint8_t p = 0; p < 3; ++p) {
        // Paletted records come out expanded to four bytes a pixel, under another format code than
        // direct colour.
        EXPECT_EQ(read.images[p].format, 0x2000002u);
        Bytes expected;
        // Palette 1, entry 2 is stored as 2, 1, 102, 201 and is expected as 102, 1, 2, 201.
        for (uint8_t e : {1, 2, 3, 15}) expected.insert(expected.end(), {uint8_t(100 + e), p, e, uint8_t(200 + p)});
        EXPECT_EQ(read.images[p].pixels, expected) << "palette " << int{p};
    }
}

TEST(TextureRecordTest, ZttEightBitAndSixteenBitTypes) {
    fixtures::ZttRecord eight;
    eight.type = 14;
    eight.width = 2;
    eight.height = 2;
    eight.paletteCount = 1;
    eight.palettes.assign(1024, 0);
    // Entry 200 starts at byte 800. Its first byte, 9, ends up third in the pixel, so the corner
    // pixels read 0, 0, 9, 255 and the two others, index 0, are all zero.
    eight.palettes[200 * 4] = 9;  // entry 200: blue 9
    eight.palettes[200 * 4 + 3] = 255;
    eight.pixels = {200, 0, 0, 200};
    const Collected read = Read(Kind::Ztt, fixtures::MakeZttRecord(eight));
    ASSERT_EQ(read.images.size(), 1u);
    EXPECT_EQ(read.images[0].pixels, (Bytes{0, 0, 9, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 255}));

    struct Case {
        uint8_t type;
        uint32_t format;
    };
    // The 16-bit types differ only in the format code they map to; their bytes are handed on as
    // stored.
    for (const Case c : {Case{16, 0x1000003}, Case{17, 0x1000004}, Case{18, 0x1000001}}) {
        fixtures::ZttRecord record;
        record.type = c.type;
        record.width = 2;
        record.height = 1;
        record.pixels = {0x11, 0x22, 0x33, 0x44};
        const Collected sixteen = Read(Kind::Ztt, fixtures::MakeZttRecord(record));
        ASSERT_EQ(sixteen.images.size(), 1u) << int{c.type};
        EXPECT_EQ(sixteen.images[0].format, c.format) << int{c.type};
        EXPECT_EQ(sixteen.images[0].pixels, record.pixels) << int{c.type};
    }
}

// ---------------------------------------------------------------- TXF

TEST(TextureRecordTest, TxfHeaderInEitherByteOrder) {
    for (const bool big : {true, false}) {
        fixtures::TxfRecord record;
        record.type = 13;
        // In the wrong byte order 256 would read as 1, so a reader that ignores the order cannot
        // pass.
        record.width = 256;  // bytes 0x01 0x00 big-endian
        record.height = 1;
        record.bigEndian = big;
        record.data = Repeat({0xAB, 0xCD}, 256);
        const Bytes bytes = fixtures::MakeTxfRecord(record);
        if (big) {
            EXPECT_EQ((Bytes{bytes[4], bytes[5]}), (Bytes{0x01, 0x00}));
        }
        // The copy is there to show that the reader does not exchange header bytes in place in the
        // caller's record.
        const Bytes before = bytes;
        const Collected read = Read(big ? Kind::TxfBig : Kind::TxfLittle, bytes);
        EXPECT_EQ(read.info.width, 256) << big;
        ASSERT_EQ(read.images.size(), 1u) << big;
        EXPECT_EQ(read.images[0].format, 0x1000001u);
        EXPECT_EQ(read.images[0].pixels, record.data);
        EXPECT_EQ(bytes, before) << "the record is not written";
    }
}

TEST(TextureRecordTest, TxfThirtyTwoBitFramesAreReorderedAlphaLast) {
    fixtures::TxfRecord record;
    record.type = 0;
    record.width = 64;
    record.height = 64;
    record.data = Repeat({0xA0, 0x01, 0x02, 0x03}, 2 * 64 * 64);  // two frames
    // A frame is 64 * 64 * 4 = 16384 bytes, so this changes the leading alpha of the second frame
    // only. It tells the two frames apart in the checks below.
    for (size_t i = 16384; i < 32768; i += 4) record.data[i] = 0xB0;
    const Collected read = Read(Kind::TxfBig, fixtures::MakeTxfRecord(record));
    ASSERT_EQ(read.images.size(), 2u);
    EXPECT_EQ(read.images[0].format, 0x2000001u);
    EXPECT_EQ(read.images[0].pixels, Repeat({0x01, 0x02, 0x03, 0xA0}, 64 * 64));
    EXPECT_EQ(read.images[1].pixels, Repeat({0x01, 0x02, 0x03, 0xB0}, 64 * 64));
}

// One row of the type table: what a 4 x 4 record of this type with dataSize bytes must give. The
// flag reordered says that the leading byte of each pixel moves to its end.
struct TxfTypeCase {
    uint8_t type;
    uint32_t format;
    uint32_t dataSize;  // of a 4 x 4 record
    size_t frames;
    bool reordered;
};

TEST(TextureRecordTest, TxfTypeTable) {
    // The data sizes decide the frame counts. Type 0 has 64 bytes a frame, so 128 bytes are two
    // frames; type 9 has 16, so 48 bytes are three.
    const TxfTypeCase cases[] = {
        {0, 0x2000001, 128, 2, true},  {1, 0x400002, 8, 1, false},    {2, 0x400002, 8, 1, false},
        {3, 0x800002, 16, 1, false},   {4, 0x800002, 16, 1, false},   {5, 0x800003, 16, 1, false},
        {6, 0x800003, 16, 1, false},   {7, 0x2000002, 64, 1, true},   {8, 0x200000A, 64, 1, true},
        {9, 0x800005, 48, 3, false},   {10, 0x1000005, 32, 1, false}, {11, 0x1000003, 64, 2, false},
        {12, 0x1000004, 32, 1, false}, {13, 0x1000001, 40, 1, false}, {14, 0x1000006, 32, 1, false},
        {15, 0x2000003, 32, 1, false}, {16, 0x2000003, 32, 1, false}, {17, 0x2000003, 64, 1, true},
        {18, 0x2000003, 64, 1, true},  {19, 0x2000008, 64, 1, true},
    };
    for (const TxfTypeCase& c : cases) {
        fixtures::TxfRecord record;
        record.type = c.type;
        record.width = 4;
        record.height = 4;
        record.bigEndian = false;
        // Byte i holds the value i, so the first output byte shows whether pixels were reordered:
        // 0 if the bytes stay, 1 if the leading byte went to the end.
        for (uint32_t i = 0; i < c.dataSize; ++i) record.data.push_back(static_cast<uint8_t>(i));
        const Collected read = Read(Kind::TxfLittle, fixtures::MakeTxfRecord(record));
        ASSERT_EQ(read.images.size(), c.frames) << "type " << int{c.type};
        EXPECT_EQ(read.images[0].format, c.format) << "type " << int{c.type};
        // Type 13 is given 40 bytes although a 4 x 4 frame takes 32. The 8 left over are too few
        // for another frame and must not be added to the first.
        const size_t frameSize = c.dataSize / c.frames - (c.type == 13 ? 8 : 0);
        EXPECT_EQ(read.images[0].pixels.size(), frameSize) << "type " << int{c.type};
        EXPECT_EQ(read.images[0].pixels[0], c.reordered ? 1 : 0) << "type " << int{c.type};
    }
}

// ---------------------------------------------------------------- paletted

TEST(TextureRecordTest, PaletteRecordEachPaletteStartsAtItsColourCount) {
    fixtures::PaletteRecord record;
    record.width = 4;
    record.height = 1;
    record.colours = 16;
    // Both counts are 16, so palette 1 begins at stored entry 16, which is byte 64 of the
    // palettes.
    record.entriesPerPalette = 16;
    record.paletteCount = 2;
    for (uint8_t p = 0; p < 2; ++p) {
        for (uint8_t e = 0; e < 16; ++e) record.palettes.insert(record.palettes.end(), {e, p, 7, 255});
    }
    record.indices = {0x10, 0x3F};  // 0, 1, 15, 3
    const Collected read = Read(Kind::Palette, fixtures::MakePaletteRecord(record));
    ASSERT_EQ(read.images.size(), 2u);
    for (uint8_t p = 0; p < 2; ++p) {
        Bytes expected;
        // Unlike the ztt palettes, these entries are already in output order and are copied
        // without exchanging channels.
        for (uint8_t e : {0, 1, 15, 3}) expected.insert(expected.end(), {e, p, 7, 255});
        EXPECT_EQ(read.images[p].format, 0x2000002u);
        EXPECT_EQ(read.images[p].pixels, expected) << "palette " << int{p};
    }
}

TEST(TextureRecordTest, TiledIndicesOfSixteenByteRowsAreStoredRowByRow) {
    // 32 x 8 at 16 colours: rows of 16 bytes, one tile covers each row.
    fixtures::PaletteRecord record;
    record.width = 32;
    record.height = 8;
    record.tiled = true;
    for (uint8_t e = 0; e < 16; ++e) record.palettes.insert(record.palettes.end(), {e, 0, 0, 255});
    // The indices are appended by hand below and do not pass through the fixture's own tiling, so
    // the reader is held against a layout written out here.
    Bytes bytes = fixtures::MakePaletteRecord(record);  // no indices yet
    Bytes stored(128);
    // Multiplying by 0x11 puts the row number into both nibbles. Byte 35 lies in row 2 and becomes
    // 0x22, which gives both of its pixels index 2.
    for (size_t g = 0; g < stored.size(); ++g) stored[g] = static_cast<uint8_t>(g / 16 * 0x11);  // row r: index r
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    const Collected read = Read(Kind::Palette, bytes);
    ASSERT_EQ(read.images.size(), 1u);
    for (uint32_t y = 0; y < 8; ++y) {
        // Entry e has e in its first channel, so the first byte of a pixel must equal its row.
        for (uint32_t x = 0; x < 32; ++x) EXPECT_EQ(read.images[0].pixels[(y * 32 + x) * 4], y) << x << "," << y;
    }
}

TEST(TextureRecordTest, TiledIndicesAcrossBandsAndTiles) {
    // 256 colours, 32 x 16: two tiles across, two bands.
    fixtures::PaletteRecord record;
    record.width = 32;
    record.height = 16;
    record.colours = 256;
    record.entriesPerPalette = 256;
    for (int e = 0; e < 256; ++e) record.palettes.insert(record.palettes.end(), {uint8_t(e), 0, 0, 255});
    // The cast keeps the low eight bits: texel 37 gets 259 - 256 = 3. As 7 is odd, the 256 texels
    // within a band all get different values, so any mix-up inside a band shows.
    for (int i = 0; i < 32 * 16; ++i) record.indices.push_back(static_cast<uint8_t>(i * 7));
    // The same picture is stored both ways, and the reader must give the same image for both.
    for (const bool tiled : {false, true}) {
        record.tiled = tiled;
        const Collected read = Read(Kind::Palette, fixtures::MakePaletteRecord(record));
        ASSERT_EQ(read.images.size(), 1u);
        for (size_t i = 0; i < record.indices.size(); ++i) {
            ASSERT_EQ(read.images[0].pixels[i * 4], record.indices[i]) << "texel " << i << (tiled ? " tiled" : "");
        }
    }
    // The second stored tile is the right half of the first band's rows.
    const Bytes stored = fixtures::TileIndices(record.indices, 32);
    // A tile is 16 bytes wide and 8 rows high, 128 bytes. Stored byte 128 thus opens the second
    // tile, at column 16 of row 0.
    EXPECT_EQ(stored[128], record.indices[16]);
    // Two tiles fill a band of 256 bytes, so the next stored byte belongs to the start of row 8.
    EXPECT_EQ(stored[256], record.indices[8 * 32]);
}

// ---------------------------------------------------------------- refused records

struct RefusedCase {
    const char* name;
    Kind kind;
    Bytes record;
};

// Takes its argument by value, so the caller's record stays whole. The drop must not exceed the
// size, or the unsigned subtraction wraps to a huge length.
Bytes Cut(Bytes bytes, size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// Builds the records the readers must turn down. Each kind starts from a well-formed record, and
// the cases are copies of it with fields changed or bytes cut from the end, so that a refusal can
// be traced to that change.
std::vector<RefusedCase> RefusedCases() {
    fixtures::ZttRecord direct;
    direct.type = 2;
    direct.width = 2;
    direct.height = 2;
    direct.pixels.assign(16, 1);
    fixtures::ZttRecord shortRows = direct;
    // Two pixels of four bytes need 8 bytes a row, twice what this stride allows.
    shortRows.stride = 4;  // rows shorter than the width
    fixtures::ZttRecord unknown = direct;
    unknown.type = 3;
    fixtures::ZttRecord paletted;
    paletted.type = 14;
    paletted.width = 2;
    paletted.height = 2;
    paletted.paletteCount = 2;
    paletted.palettes.assign(2048, 1);
    // The indices are only four bytes, so the 5 bytes cut off below are more than the indices
    // alone.
    paletted.pixels.assign(4, 1);
    fixtures::TxfRecord txf;
    txf.type = 0;
    txf.width = 2;
    txf.height = 2;
    txf.data.assign(16, 1);
    fixtures::TxfRecord claims = txf;
    // This is 16 less than 2 to the power of 32. Adding 16 or more to it in 32 bits wraps round to
    // a small number, so a size check done that way would let the record through.
    claims.dataSize = 0xFFFFFFF0;
    fixtures::TxfRecord type20 = txf;
    // One past the highest type in the table test above.
    type20.type = 20;
    fixtures::TxfRecord empty = txf;
    // A frame count found by dividing the data by the frame size has no answer here, so the reader
    // must refuse before it gets that far.
    empty.width = 0;  // a frame of no bytes
    fixtures::TxfRecord wholeEmpty = txf;
    // Type 14 takes all the data as one frame, so the frame has bytes even with no rows. The size
    // in the header has to be checked by itself.
    wholeEmpty.type = 14;  // a frame of the whole data, but no texels
    wholeEmpty.height = 0;
    fixtures::PaletteRecord palette;
    palette.width = 4;
    palette.height = 2;
    palette.palettes.assign(64, 1);
    palette.indices.assign(4, 0x11);
    fixtures::PaletteRecord fewEntries = palette;
    // A 16-colour palette needs 64 bytes, but 8 entries give only 32. Reading it whole would run
    // on into the indices.
    fewEntries.entriesPerPalette = 8;  // a 16-colour palette past the stored ones
    fewEntries.palettes.assign(32, 1);
    fixtures::PaletteRecord colours = palette;
    // The paletted records read elsewhere in these tests have 16 or 256 colours.
    colours.colours = 17;
    return {
        {"ztt_header_only", Kind::Ztt, Bytes(47, 2)},
        {"ztt_truncated_pixels", Kind::Ztt, Cut(fixtures::MakeZttRecord(direct), 1)},
        {"ztt_short_rows", Kind::Ztt, fixtures::MakeZttRecord(shortRows)},
        {"ztt_unknown_type", Kind::Ztt, fixtures::MakeZttRecord(unknown)},
        {"ztt_truncated_palettes", Kind::Ztt, Cut(fixtures::MakeZttRecord(paletted), 5)},
        {"txf_header_only", Kind::TxfBig, Bytes(15, 0)},
        {"txf_truncated_data", Kind::TxfBig, Cut(fixtures::MakeTxfRecord(txf), 1)},
        {"txf_claims_more", Kind::TxfBig, fixtures::MakeTxfRecord(claims)},
        {"txf_type_20", Kind::TxfBig, fixtures::MakeTxfRecord(type20)},
        {"txf_zero_width", Kind::TxfBig, fixtures::MakeTxfRecord(empty)},
        {"txf_whole_data_no_texels", Kind::TxfBig, fixtures::MakeTxfRecord(wholeEmpty)},
        {"palette_truncated_indices", Kind::Palette, Cut(fixtures::MakePaletteRecord(palette), 1)},
        {"palette_entries_short", Kind::Palette, fixtures::MakePaletteRecord(fewEntries)},
        {"palette_colour_count", Kind::Palette, fixtures::MakePaletteRecord(colours)},
    };
}

// Adds nothing to the base; the parameter carries the reader to use and the bytes to give it.
class RefusedRecordTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRecordTest, GivesNoImage) {
    const Collected read = Read(GetParam().kind, GetParam().record);
    EXPECT_FALSE(read.info.valid);
    // Refusal must come before the first sink call: an image already handed out could not be taken
    // back by a false valid flag.
    EXPECT_TRUE(read.images.empty());
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, RefusedRecordTest, testing::ValuesIn(RefusedCases()),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The border between refused and merely empty: no data is no error, so the record is valid and
// reports its size but has no images.
TEST(TextureRecordTest, TxfOfDataSizeZeroIsWholeWithoutFrames) {
    fixtures::TxfRecord record;
    record.width = 4;
    record.height = 4;
    const Collected read = Read(Kind::TxfBig, fixtures::MakeTxfRecord(record));
    EXPECT_TRUE(read.info.valid);
    EXPECT_TRUE(read.images.empty());
    EXPECT_EQ(read.info.width, 4);
}

TEST(TextureRecordTest, SinkRefusalStopsTheReader) {
    fixtures::TxfRecord record;
    record.type = 9;
    record.width = 2;
    record.height = 2;
    record.data.assign(12, 5);  // three frames
    const Bytes bytes = fixtures::MakeTxfRecord(record);
    int calls = 0;
    // The lambda captures nothing, so it can be passed as a plain function pointer. The counter
    // therefore travels through the context.
    const auto refuse = [](void* context, const stcTovTextureImage&) {
        ++*static_cast<int*>(context);
        return false;
    };
    const stcTovTextureRecordInfo info = tovReadTxfRecord(bytes.data(), bytes.size(), 0, refuse, &calls);
    EXPECT_EQ(calls, 1);
    // The count covers accepted images only. The first was offered and refused, so it stays 0, and
    // the two frames after it are not offered.
    EXPECT_EQ(info.images, 0);
}

}  // namespace
