// MPB pictures without a device: the layouts and their refusals, cells read
// high byte first, sheets split into blocks of whole tile rows, the quads a
// draw lays out into caller memory, and the gradient's alphas.

#include "framework/mpb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/imy/imy.h"
#include "tests/fixtures/imy_writer.h"
#include "tests/fixtures/mpb_writer.h"

namespace {

using namespace Zant::Framework::GraUtil;
using fixtures::MakeMpbFile;
using fixtures::MakeMpbSheet;
using fixtures::MpbLayout;
using fixtures::MpbPicture;
using Zant::Core::intrusive_ptr;

// One corner as draw() writes it into caller memory: 24 bytes, position, colour, then texture
// coordinates. draw() is given only the address of the array, so the order and the sizes of these
// fields must match what it writes.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A 3 × 2 map of 8 × 4 tiles over a sheet of 4 × 3 tiles.
MpbPicture Picture(MpbLayout layout = MpbLayout::kSecond, bool border = false) {
    MpbPicture p;
    p.layout = layout;
    p.border = border;
    p.tileCount = 13;
    p.tileWidth = 8;
    p.tileHeight = 4;
    p.mapWidth = 3;
    p.mapHeight = 2;
    // 29 × 9 is not a whole number of 8 × 4 tiles on purpose: parsing has to bring it down to 24 ×
    // 8.
    p.pictureWidth = 29;
    p.pictureHeight = 9;
    p.originX = -2;
    p.originY = 3;
    // 0xC00C has its top two bits set over the number 12, and 0x000D is 13, equal to tileCount and
    // so one too many to be drawn. Tiles 1, 5, 12 and 2 are left for a draw.
    p.cells = {0x0001, 0x0005, 0x0000, 0xC00C, 0x000D, 0x0002};
    std::vector<uint32_t> colours;
    // Tile t is the grey with t in each colour byte, so a pixel names the tile it came from:
    // 0xff0b0b0b is tile 11.
    for (uint32_t t = 0; t < 12; ++t) colours.push_back(0xff000000u | t * 0x10101u);
    p.sheet = MakeMpbSheet(8, 4, 4, 3, border, colours, 0xffff00ffu);
    return p;
}

// The decoder comes back whether or not the parse worked; the result goes to ok when the caller
// passes one. Callers often pass a temporary vector that is gone by the time they read cells and
// pixels, so the decoder must hold its own copy of both.
intrusive_ptr<CMpbDecoder> Parse(const std::vector<uint8_t>& bytes, uint32_t rows = 128, bool* ok = nullptr) {
    intrusive_ptr<CMpbDecoder> decoder(new CMpbDecoder);
    const bool parsed = decoder->parse(bytes.data(), bytes.size(), rows);
    if (ok) *ok = parsed;
    return decoder;
}

// Finds the block by whole division and the row inside it by the remainder. For (31, 11) with 128
// rows to a block and a pitch of 128 this is block 0, byte 11 × 128 + 31 × 4 = 1532. Nothing
// checks the range, so x and y must lie inside the image. The copy avoids reading a uint32_t
// through a byte pointer.
uint32_t PixelAt(const CMpbDecoder& d, uint32_t x, uint32_t y) {
    const uint8_t* block = d.block(y / d.rowsPerBlock);
    uint32_t value = 0;
    std::memcpy(&value, block + size_t{y % d.rowsPerBlock} * d.pitch + x * 4, 4);
    return value;
}

TEST(MpbParse, EachMapLayoutReadsItsFields) {
    // The same picture is written in each layout and must read back the same, so a field taken
    // from the wrong place in one of them shows up here.
    for (MpbLayout layout : {MpbLayout::kVersion0, MpbLayout::kVersion1, MpbLayout::kSecond}) {
        bool ok = false;
        auto d = Parse(MakeMpbFile(Picture(layout)), 128, &ok);
        ASSERT_TRUE(ok) << static_cast<int>(layout);
        EXPECT_EQ(d->tileCount, 13);
        EXPECT_EQ(d->tileWidth, 8);
        EXPECT_EQ(d->tileHeight, 4);
        EXPECT_EQ(d->mapWidth, 3);
        EXPECT_EQ(d->mapHeight, 2);
        EXPECT_EQ(d->originX, -2);
        EXPECT_EQ(d->originY, 3);
        EXPECT_EQ(d->pictureWidth, 24) << "rounded down to whole tiles";
        EXPECT_EQ(d->pictureHeight, 8);
        EXPECT_EQ(d->imageWidth, 32);
        EXPECT_EQ(d->imageHeight, 12);
        // 32 pixels of 4 bytes.
        EXPECT_EQ(d->pitch, 128);
        EXPECT_EQ(d->depth, 32);
        EXPECT_EQ(d->textureFormat, 0x2000001u);
        EXPECT_EQ(d->border, 0);
        // x 9 is in column 1 and y 1 in row 0. The pixel below is in column 3, row 2 of a sheet 4
        // tiles wide: 2 × 4 + 3 = 11.
        EXPECT_EQ(PixelAt(*d, 9, 1), 0xff010101u) << "tile 1";
        EXPECT_EQ(PixelAt(*d, 31, 11), 0xff0b0b0bu) << "tile 11";
    }
}

TEST(MpbParse, CellsAreReadHighByteFirstWithFourteenBits) {
    auto d = Parse(MakeMpbFile(Picture()));
    EXPECT_EQ(d->tileAt(0, 0), 1u);
    // Read low byte first, this cell would be 0x0500, or 1280.
    EXPECT_EQ(d->tileAt(1, 0), 5u) << "bytes 00 05: tile number 5, sheet tile 4";
    EXPECT_EQ(d->tileAt(2, 0), 0u);
    EXPECT_EQ(d->tileAt(0, 1), 12u) << "the top two bits are not used";
    // The number is reported as stored, even though it is not below tileCount; leaving such a cell
    // out is the draw's work.
    EXPECT_EQ(d->tileAt(1, 1), 13u);
    // Column 3 of a map 3 wide would run on into the next row, whose first cell is 12. The answer
    // 0 shows that the column is checked by itself and not just the index.
    EXPECT_EQ(d->tileAt(3, 0), 0u) << "outside the map";
    EXPECT_EQ(d->tileAt(0, 2), 0u);
}

TEST(MpbParse, TheBorderFlagBelongsToTheSecondLayout) {
    auto d = Parse(MakeMpbFile(Picture(MpbLayout::kSecond, true)));
    EXPECT_EQ(d->border, 1);
    // Four tiles of 8 + 2 texels. The same 10 goes into the picture's 29, twice, which gives 20.
    EXPECT_EQ(d->imageWidth, 40);
    EXPECT_EQ(d->pictureWidth, 20) << "tiles of 10 texels with their border";
    // Tile 1 starts at x 10 with one texel of frame, so its own colour begins at (11, 1).
    EXPECT_EQ(PixelAt(*d, 10, 0), 0xffff00ffu) << "tile 1's frame";
    EXPECT_EQ(PixelAt(*d, 11, 1), 0xff010101u) << "tile 1 from texel 1";
}

TEST(MpbParse, ABareImyImageIsOneCellOfOneBlock) {
    // 2 × 50 tiles of 8 × 4 make an image of 16 × 200, far higher than the 16 rows asked for
    // below, so splitting it would be noticed.
    const std::vector<uint8_t> sheet = MakeMpbSheet(8, 4, 2, 50, false, {0xff112233u});
    bool ok = false;
    auto d = Parse(sheet, 16, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(d->mapWidth, 1);
    EXPECT_EQ(d->mapHeight, 1);
    // Cell numbers must be below the count to be drawn, so a count of 2 is what lets the single
    // cell, number 1, through.
    EXPECT_EQ(d->tileCount, 2);
    EXPECT_EQ(d->tileAt(0, 0), 1u);
    EXPECT_EQ(d->blockCount, 1) << "whatever rows the caller gave";
    EXPECT_EQ(d->rowsPerBlock, 200);
    EXPECT_EQ(d->tileWidth, 16);
    EXPECT_EQ(d->tileHeight, 200);
    EXPECT_EQ(d->pictureWidth, 16);
    EXPECT_EQ(d->pictureHeight, 200);
}

// A block holds as many whole tile rows as fit the rows asked for, and at least one. A border adds
// 2 to the height: 16 becomes 18, 7 of those fit into 128, and the block has 126 rows. A tile of
// 40 rows does not fit into 16, so the block grows to 40.
TEST(MpbParse, BlocksHoldWholeRowsOfTiles) {
    struct Case {
        uint16_t tileHeight;
        bool border;
        uint32_t rows;
        uint32_t rowsPerBlock;
    } cases[] = {
        {4, false, 128, 128}, {10, false, 128, 120}, {10, true, 128, 120},
        {16, true, 128, 126}, {40, false, 16, 40},   {4, false, 6, 4},
    };
    for (const Case& c : cases) {
        MpbPicture p = Picture(MpbLayout::kSecond, c.border);
        p.tileHeight = c.tileHeight;
        // The sheet is written again because the tile height changed. Its 13 rows of tiles give
        // several of the cases more than one block, with a last one that is not full.
        p.sheet = MakeMpbSheet(8, c.tileHeight, 4, 13, c.border, {});
        bool ok = false;
        auto d = Parse(MakeMpbFile(p), c.rows, &ok);
        ASSERT_TRUE(ok) << c.tileHeight << " " << c.rows;
        EXPECT_EQ(d->rowsPerBlock, c.rowsPerBlock) << c.tileHeight << " " << c.rows;
        // Rounded up, so a last block that is partly filled counts too: 130 rows in blocks of 120
        // make 2.
        EXPECT_EQ(d->blockCount, (d->imageHeight + c.rowsPerBlock - 1) / c.rowsPerBlock);
    }
}

TEST(MpbParse, DamagedPicturesAreRefused) {
    // Changes one field before the file is written, so the rest of the file still fits together.
    // Damage to the bytes themselves is done below on finished files.
    auto with = [](auto change) {
        MpbPicture p = Picture();
        change(p);
        return MakeMpbFile(p);
    };
    std::vector<uint8_t> unknown = MakeMpbFile(Picture());
    // The first three bytes stay as they were, so a comparison that stopped short of the fourth
    // would let this file through.
    unknown[3] = 0x4E;
    std::vector<uint8_t> cutCells = MakeMpbFile(Picture());
    // The three cuts end the file in different parts: at 20 bytes in the header, at 40 in the
    // cells, and 20 bytes before the end in the sheet.
    cutCells.resize(40);
    std::vector<uint8_t> cutHeader = MakeMpbFile(Picture());
    cutHeader.resize(20);
    std::vector<uint8_t> cutSheet = MakeMpbFile(Picture());
    cutSheet.resize(cutSheet.size() - 20);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"unknown magic", unknown},
        {"three bytes", {0x50, 0x41, 0x4D}},
        {"header cut short", cutHeader},
        {"cells past the end", cutCells},
        {"sheet cut short", cutSheet},
        {"sheet offset past the end", with([](MpbPicture& p) { p.imageOffset = 100000; })},
        {"sheet offset at the cells", with([](MpbPicture& p) { p.imageOffset = 32; })},
        {"tile width 0", with([](MpbPicture& p) { p.tileWidth = 0; })},
        {"tile height 0", with([](MpbPicture& p) { p.tileHeight = 0; })},
        {"no sheet", with([](MpbPicture& p) { p.sheet.clear(); })},
        {"huge sheet", with([](MpbPicture& p) {
             // The header claims 65532 × 60000 = 3,931,920,000 bytes, which is more than a signed
             // 32-bit number can hold, while the file brings no pixels at all.
             fixtures::ImyHeader header;
             header.pitch = 65532;
             header.flags = kImyFlagRaw;
             header.depth = 32;
             header.height = 60000;
             p.sheet = fixtures::MakeImyFile(header, {});
         })},
    };
    for (const auto& [what, bytes] : cases) {
        // Starts as true, so the check below passes only if the parse itself reported the failure.
        bool ok = true;
        Parse(bytes, 128, &ok);
        EXPECT_FALSE(ok) << what;
    }
    // A null pointer with a size that is not 0 must be refused before anything is read. No
    // intrusive_ptr ever holds this decoder, so it is deleted by hand.
    CMpbDecoder* decoder = new CMpbDecoder;
    EXPECT_FALSE(decoder->parse(nullptr, 10, 128));
    delete decoder;
}

// A large map first and a single cell after it: a field that the second parse did not set would
// still show the first one's value.
TEST(MpbParse, AParseReplacesTheLastOne) {
    intrusive_ptr<CMpbDecoder> d(new CMpbDecoder);
    const std::vector<uint8_t> map = MakeMpbFile(Picture());
    ASSERT_TRUE(d->parse(map.data(), map.size(), 128));
    const std::vector<uint8_t> bare = MakeMpbSheet(8, 4, 1, 1, false, {0xff445566u});
    ASSERT_TRUE(d->parse(bare.data(), bare.size(), 128));
    EXPECT_EQ(d->mapWidth, 1);
    EXPECT_EQ(d->tileWidth, 8);
    EXPECT_EQ(d->border, 0);
    // This empties the decoder but does not end it: d can still be asked, and with no map left
    // each cell is outside.
    d->release();
    EXPECT_EQ(d->tileAt(0, 0), 0u);
    EXPECT_EQ(d->blockCount, 0);
}

// ---------------------------------------------------------------- drawing into memory

class MpbLayoutTest : public testing::Test {
protected:
    // A base parsed but without textures: its draws lay out and record nothing.
    void make(const MpbPicture& p, uint32_t rows = 128) {
        const std::vector<uint8_t> bytes = MakeMpbFile(p);
        base = new CMpbDrawBase;
        ASSERT_TRUE(base->parse(bytes.data(), bytes.size(), rows));
        // Six corners for every cell, the most a draw can fill. draw() is not told how long the
        // array is, so a test that wants another map size has to change the picture before calling
        // make().
        vertices.assign(size_t{base->mapWidth} * base->mapHeight * 6, Vertex{});
    }
    // Returns the number of cells drawn. Their corners are packed from the front: a skipped cell
    // leaves no gap, so the n-th drawn cell starts at 6 × n, counted from 0.
    uint32_t draw(const CMpbDrawParam& p) { return base->draw(&p, vertices.data()); }
    intrusive_ptr<CMpbDrawBase> base;
    std::vector<Vertex> vertices;
};

TEST_F(MpbLayoutTest, CellsBecomeTwoTrianglesWithTheirTilesTexels) {
    make(Picture());
    CMpbDrawParam p = CMpbDrawParam::defaults();
    p.x = 100;
    p.y = 50;
    p.z = 0.25f;
    // Cells 1, 5, 12 (13 is not below tileCount, 0 empty); tile 2 too.
    ASSERT_EQ(draw(p), 4u);
    // First cell: column 0, row 0 at origin (-2, 3); tile 0 at texels (0, 0).
    const Vertex* q = vertices.data();
    // x is 100 - 2 and y is 50 + 3; the tile's 8 × 4 then reaches to 106 and 57. Corner 0 is the
    // top left and corner 5 the bottom right, while corners 1 and 2 lie at the other two ends of
    // the quad.
    EXPECT_FLOAT_EQ(q[0].x, 98);
    EXPECT_FLOAT_EQ(q[0].y, 53);
    EXPECT_FLOAT_EQ(q[1].x, 106);
    EXPECT_FLOAT_EQ(q[2].y, 57);
    EXPECT_FLOAT_EQ(q[5].x, 106);
    EXPECT_FLOAT_EQ(q[5].y, 57);
    EXPECT_FLOAT_EQ(q[3].x, q[1].x);
    EXPECT_FLOAT_EQ(q[4].y, q[2].y);
    EXPECT_FLOAT_EQ(q[0].u, 0);
    EXPECT_FLOAT_EQ(q[5].u, 8.0f / 32);
    EXPECT_FLOAT_EQ(q[0].v, 0);
    EXPECT_FLOAT_EQ(q[5].v, 4.0f / 128) << "v runs over the block's rows";
    EXPECT_EQ(q[0].colour, 0xffffffffu);
    EXPECT_FLOAT_EQ(q[0].z, 0.25f);
    // Second cell: column 1, tile number 5 is sheet tile 4: column 0, row 1.
    q += 6;
    EXPECT_FLOAT_EQ(q[0].x, 106);
    EXPECT_FLOAT_EQ(q[0].u, 0);
    EXPECT_FLOAT_EQ(q[0].v, 4.0f / 128);
    // Third: row 1, column 0, tile 12 -> sheet tile 11: column 3, row 2.
    q += 6;
    EXPECT_FLOAT_EQ(q[0].y, 57);
    EXPECT_FLOAT_EQ(q[0].u, 24.0f / 32);
    EXPECT_FLOAT_EQ(q[0].v, 8.0f / 128);
}

TEST_F(MpbLayoutTest, ScaleOffsetAndRotationPlaceTheQuads) {
    make(Picture());
    CMpbDrawParam p = CMpbDrawParam::defaults();
    p.x = 10;
    p.y = 20;
    p.scaleX = 2;
    p.scaleY = 3;
    p.offsetX = 1;
    p.offsetY = -1;
    draw(p);
    // The offset joins the origin before scaling, and the position is added last: (-2 + 1) × 2 =
    // -2 gives x 8, and (3 - 1) × 3 = 6 gives y 26. The cell itself grows to 16 × 12.
    EXPECT_FLOAT_EQ(vertices[0].x, 10 + (-2 + 1) * 2);
    EXPECT_FLOAT_EQ(vertices[0].y, 20 + (3 - 1) * 3);
    EXPECT_FLOAT_EQ(vertices[5].x, 10 + (-2 + 1) * 2 + 16);
    EXPECT_FLOAT_EQ(vertices[5].y, 20 + (3 - 1) * 3 + 12);
    p = CMpbDrawParam::defaults();
    p.x = 10;
    p.y = 20;
    p.angle = 90;
    draw(p);
    // (x, y) turns about (10, 20): (8, 23) -> (10 - 3, 20 - 2).
    EXPECT_NEAR(vertices[0].x, 7, 1e-4);
    // A turned corner is compared with room for floating-point rounding, unlike the plain ones
    // above.
    EXPECT_NEAR(vertices[0].y, 18, 1e-4);
}

TEST_F(MpbLayoutTest, BorderedTilesAreReadInsideTheirFrame) {
    MpbPicture picture = Picture(MpbLayout::kSecond, true);
    picture.tileWidth = 16;
    picture.tileHeight = 16;
    picture.cells = {1, 2, 0, 0, 0, 0};
    picture.sheet = MakeMpbSheet(16, 16, 2, 1, true, {0xff0000ffu, 0xff00ff00u}, 0xffffffffu);
    make(picture);
    ASSERT_EQ(draw(CMpbDrawParam::defaults()), 2u);
    // Two tiles of 18 make the sheet 36 wide, and 7 rows of 18 make the block 126 high. Tile 0 is
    // read from texel 1 to 17, and tile 1 starts at 18 + 1 = 19.
    EXPECT_FLOAT_EQ(vertices[0].u, 1.0f / 36);
    EXPECT_FLOAT_EQ(vertices[5].u, 17.0f / 36);
    EXPECT_FLOAT_EQ(vertices[0].v, 1.0f / 126);
    EXPECT_FLOAT_EQ(vertices[5].v, 17.0f / 126);
    EXPECT_FLOAT_EQ(vertices[6].u, 19.0f / 36);
}

TEST_F(MpbLayoutTest, TilesPastTheSheetAndColourZeroDrawNothing) {
    MpbPicture picture = Picture();
    // With 5000 here, the numbers 13 and 4000 pass the test against tileCount, and just the size
    // of the sheet keeps them out. 0x3FFF is 16383 and already fails the first test.
    picture.tileCount = 5000;
    picture.cells = {4000, 13, 12, 0x3FFF, 1, 0};
    make(picture);
    EXPECT_EQ(draw(CMpbDrawParam::defaults()), 2u) << "tiles 12 and 1; 13 and 4000 lie past the 12 of the sheet";
    CMpbDrawParam p = CMpbDrawParam::defaults();
    p.colour = 0;
    EXPECT_EQ(draw(p), 0u);
    EXPECT_EQ(base->draw(nullptr, vertices.data()), 2u) << "null parameters are the defaults";
}

TEST(MpbGradient, AlphaFadesAlongColumnsOrRows) {
    // Step i of n takes 255 × i / (n - 1), rounded down, off 3A and stops at 0. Over 5 columns
    // that is 0, 63, 127, 191 and 255, so 192 becomes 192, 129, 65, 1 and 0.
    const uint32_t colour = 0x40102030u;  // A = 64: 3A = 192
    // Walks the cells along the axis that fades and keeps the other coordinate at 0. The low 24
    // bits are checked at each step because a gradient may change the alpha alone.
    auto alphas = [&](int8_t gradient, uint32_t width, uint32_t height, bool columns) {
        std::vector<uint32_t> out;
        const uint32_t n = columns ? width : height;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t c = MpbGradientColour(colour, gradient, columns ? i : 0, columns ? 0 : i, width, height);
            EXPECT_EQ(c & 0xffffffu, 0x102030u);
            out.push_back(c >> 24);
        }
        return out;
    };
    using V = std::vector<uint32_t>;
    EXPECT_EQ(alphas(1, 5, 1, true), (V{192, 129, 65, 1, 0}));
    // A negative number runs the same fade from the other end, so -1 equals 2 and -2 equals 1.
    EXPECT_EQ(alphas(-1, 5, 1, true), (V{0, 1, 65, 129, 192}));
    EXPECT_EQ(alphas(2, 5, 1, true), (V{0, 1, 65, 129, 192}));
    EXPECT_EQ(alphas(-2, 5, 1, true), (V{192, 129, 65, 1, 0}));
    // Kinds 3 and 4 go along the rows. With 3 of them the middle one loses 127, and 192 - 127 =
    // 65.
    EXPECT_EQ(alphas(3, 1, 3, false), (V{192, 65, 0}));
    EXPECT_EQ(alphas(4, 1, 3, false), (V{0, 65, 192}));
    EXPECT_EQ(alphas(-4, 1, 3, false), (V{192, 65, 0}));
    // One column, one row: nothing to fade along, and no division by zero.
    for (int8_t g : {1, -1, 2, -2}) EXPECT_EQ(alphas(g, 1, 4, true), (V{192})) << int{g};
    for (int8_t g : {3, -3, 4, -4}) EXPECT_EQ(alphas(g, 4, 1, false), (V{192})) << int{g};
    // 3 × 255 is 765, which would not fit into the alpha byte.
    EXPECT_EQ(MpbGradientColour(0xff000000u, 1, 0, 0, 5, 1) >> 24, 255u) << "3A clamps to 255";
    // Any other kind gives the colour back as it is, with its alpha of 64 not tripled.
    for (int8_t g : {0, 5, -5, 127}) EXPECT_EQ(MpbGradientColour(colour, g, 2, 0, 5, 1), colour) << int{g};
}

TEST_F(MpbLayoutTest, AGradientColoursTheDrawnCells) {
    MpbPicture picture = Picture();
    // One column and three rows, set before make() so that the array gets 3 × 6 = 18 corners;
    // index 17 below is the last of them.
    picture.mapWidth = 1;
    picture.mapHeight = 3;
    picture.cells = {1, 2, 3};
    make(picture);
    CMpbDrawParam p = CMpbDrawParam::defaults();
    p.colour = 0x55ffffffu;
    p.gradient = 3;
    ASSERT_EQ(draw(p), 3u);
    EXPECT_EQ(vertices[0].colour >> 24, 255u);
    // The middle row of three loses 255 × 1 / 2, rounded down to 127.
    EXPECT_EQ(vertices[6].colour >> 24, 255u - 127);
    // This is the last corner of the last cell, so the whole cell has faded and not just its first
    // corner.
    EXPECT_EQ(vertices[17].colour >> 24, 0u);
    p.gradient = 1;  // one column: the full alpha of a run's first cell
    draw(p);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vertices[size_t(i) * 6].colour >> 24, 255u);
}

}  // namespace
