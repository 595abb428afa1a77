// MPB pictures drawing for real under the X server: the map's tiles in their
// cells, faded, scaled and rotated quads, bordered tiles, sheets split into
// several block textures, and the synchronous and task loaders with a file
// that is missing.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw_fixture.h"
#include "file/file_mgr.h"
#include "framework/mpb.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/mpb_writer.h"
#include "tests/fixtures/wait.h"

namespace framework_test {
namespace {

using namespace Zant::Framework::GraUtil;
using fixtures::MakeMpbFile;
using fixtures::MakeMpbSheet;
using fixtures::MpbPicture;
using Zant::Core::intrusive_ptr;

// Tile t of the sheet is filled with kTiles[t] (0xAARRGGBB as B, G, R, A bytes).
const std::vector<uint32_t> kTiles = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u,
                                      0xff00ffffu, 0xffff00ffu, 0xff808080u, 0xff400000u};

// A 3 × 2 map of 8 × 8 tiles from a sheet of 4 × 2 tiles.
MpbPicture Picture(bool border = false) {
    // Cell numbers count from 1, with 0 for an empty cell, so number n shows kTiles[n - 1]. A cell
    // is drawn when its number is below tileCount, which is why the 8 tiles of the sheet need a
    // count of 9.
    MpbPicture p;
    p.border = border;
    p.tileCount = 9;
    p.tileWidth = 8;
    p.tileHeight = 8;
    p.mapWidth = 3;
    p.mapHeight = 2;
    p.pictureWidth = 24;
    p.pictureHeight = 16;
    // Row by row, three cells to a row: 1, 2, 3 on top, then an empty cell, 8 and 6.
    p.cells = {1, 2, 3, 0, 8, 6};
    // The frame colour is white, which no entry of kTiles has, so a white pixel on the screen can
    // come only from a tile's frame.
    p.sheet = MakeMpbSheet(8, 8, 4, 2, border, kTiles, 0xffffffffu);
    return p;
}

class MpbDraw : public DrawTest {
protected:
    void released() override { picture.reset(); }
    // The file's bytes die when this returns, so the draws that follow run on what the constructor
    // took out of them. ASSERT_TRUE needs a function that returns void, so the picture goes into
    // the member.
    void make(const MpbPicture& p, uint32_t rows = kMpbLoaderRows) {
        const std::vector<uint8_t> bytes = MakeMpbFile(p);
        picture = new CMpbDraw("picture", bytes.data(), bytes.size(), rows);
        ASSERT_TRUE(picture->valid());
    }
    // One whole pass. Pixels are read with at() after finish(); a test that looks at the recorded
    // draws has to do so before it and spells these steps out itself.
    void drawPicture() {
        openPass();
        renderer->setSamplerModes(0, 0);
        picture->draw();
        finish();
    }
    intrusive_ptr<CMpbDraw> picture;
};

TEST_F(MpbDraw, EachCellShowsItsTile) {
    make(Picture());
    // At (10, 20) the 24 × 16 picture covers x 10 to 33 and y 20 to 35. The pixel (22, 32) is 12
    // in and 12 down, so it lies in column 1, row 1: cell 8, kTiles[7].
    picture->params.x = 10;
    picture->params.y = 20;
    drawPicture();
    EXPECT_EQ(at(14, 24), kTiles[0]);
    EXPECT_EQ(at(22, 24), kTiles[1]);
    EXPECT_EQ(at(30, 24), kTiles[2]);
    EXPECT_EQ(at(14, 32), 0xff000000u) << "an empty cell";
    EXPECT_EQ(at(22, 32), kTiles[7]);
    EXPECT_EQ(at(30, 32), kTiles[5]);
    EXPECT_EQ(at(10, 20), kTiles[0]);
    EXPECT_EQ(at(33, 35), kTiles[5]);
    EXPECT_EQ(at(34, 35), 0xff000000u) << "the map ends at x 34";
    EXPECT_EQ(at(9, 20), 0xff000000u);
}

TEST_F(MpbDraw, AFadedPictureBlendsOverWhatIsThere) {
    make(Picture());
    // Alpha 0x80 puts 255 × 128 / 255 = 128 of the red tile over black; the tolerance of 2 is for
    // the blend's rounding.
    picture->params.colour = 0x80ffffffu;
    drawPicture();
    const uint32_t half = at(4, 4);
    EXPECT_NEAR(static_cast<int>(half >> 16 & 0xff), 128, 2);
    EXPECT_EQ(half & 0xffffu, 0u);
    // The last pass left a faded red at this same pixel, so black also shows that a new pass
    // starts cleared.
    picture->params.colour = 0;
    drawPicture();
    EXPECT_EQ(at(4, 4), 0xff000000u) << "colour 0 draws nothing";
}

TEST_F(MpbDraw, AGradientFadesTheRows) {
    make(Picture());
    picture->params.colour = 0x55ffffffu;  // 3A = 255
    // With two rows, the first keeps the alpha of 255 and the second loses all of it, so tile 8 at
    // (12, 12) leaves the black as it was.
    picture->params.gradient = 3;
    drawPicture();
    EXPECT_EQ(at(4, 4), kTiles[0]) << "the first row keeps 3A";
    EXPECT_EQ(at(12, 12), 0xff000000u) << "the last row fades to 0";
}

TEST_F(MpbDraw, ScaledAndRotatedQuadsMoveTheTiles) {
    make(Picture());
    picture->params.x = 40;
    picture->params.y = 10;
    // Cells become 16 × 24, so the first covers x 40 to 55 and y 10 to 33, and (55, 33) is its
    // last pixel.
    picture->params.scaleX = 2;
    picture->params.scaleY = 3;
    drawPicture();
    EXPECT_EQ(at(41, 11), kTiles[0]);
    EXPECT_EQ(at(55, 33), kTiles[0]);
    EXPECT_EQ(at(57, 11), kTiles[1]);
    EXPECT_EQ(at(57, 35), kTiles[7]);

    picture->params = CMpbDrawParam::defaults();
    picture->params.x = 60;
    picture->params.y = 10;
    picture->params.angle = 90;
    drawPicture();
    // Turned a quarter about (60, 10): the map's x runs down, its y to the left.
    EXPECT_EQ(at(57, 13), kTiles[0]);
    // The pixel (57, 21) is 3 left of the pivot and 11 below it, which is x 11, y 3 of the map:
    // column 1, row 0.
    EXPECT_EQ(at(57, 21), kTiles[1]);
    EXPECT_EQ(at(49, 21), kTiles[7]);
    EXPECT_EQ(at(63, 13), 0xff000000u);
}

TEST_F(MpbDraw, BorderedTilesLeaveTheirFrameOut) {
    make(Picture(true));
    drawPicture();
    // The top row of cells is 3 × 8 = 24 pixels wide: tiles keep their inner size of 8 on the
    // screen, though each takes 10 texels in the sheet.
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 24; ++x) {
            EXPECT_NE(at(x, y), 0xffffffffu) << "frame texel at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(at(0, 0), kTiles[0]);
    EXPECT_EQ(at(23, 7), kTiles[2]);
}

TEST_F(MpbDraw, EveryBlockOfASplitSheetIsItsOwnTexture) {
    // The sheet is 2 × 8 = 16 rows high, so 8 rows to a block make two blocks.
    make(Picture(), 8);  // one row of tiles per block
    EXPECT_EQ(picture->base->blockCount, 2);
    EXPECT_EQ(picture->base->textureCount, 2u);
    openPass();
    renderer->setSamplerModes(0, 0);
    picture->draw();
    // Tiles 1, 2, 3 on block 0; 8 and 6 on block 1: two draws.
    EXPECT_EQ(recordedDraws().size(), 2u);
    finish();
    EXPECT_EQ(at(4, 4), kTiles[0]);
    EXPECT_EQ(at(12, 12), kTiles[7]);
    EXPECT_EQ(at(20, 12), kTiles[5]);
}

TEST_F(MpbDraw, DrawBasesAreSharedAndReplaced) {
    make(Picture());
    intrusive_ptr<CMpbDraw> other;
    const std::vector<uint8_t> bare = MakeMpbSheet(8, 8, 1, 1, false, {0xff123456u});
    other = new CMpbDraw(nullptr, bare.data(), bare.size(), kMpbLoaderRows);
    ASSERT_TRUE(other->valid());
    picture->setBase(other->base);
    EXPECT_EQ(picture->secondParams.baseMark, 255);
    // One reference is held by the other picture and one by this one.
    EXPECT_EQ(other->base->refCount(), 2);
    drawPicture();
    EXPECT_EQ(at(4, 4), 0xff123456u);
    // The old map was 24 wide. Black at x 9 shows that its cells went with the old base, not just
    // its texels.
    EXPECT_EQ(at(9, 4), 0xff000000u);
}

TEST_F(MpbDraw, APictureThatDoesNotParseIsMadeAndDrawsNothing) {
    std::vector<uint8_t> bytes = MakeMpbFile(Picture());
    bytes[0] = 'X';
    // make() would stop at its own check, so the picture is built here; a constructor returns
    // nothing, and valid() is how the failure shows.
    picture = new CMpbDraw(nullptr, bytes.data(), bytes.size(), kMpbLoaderRows);
    EXPECT_FALSE(picture->valid());
    drawPicture();
    EXPECT_EQ(at(4, 4), 0xff000000u);
}

class MpbLoad : public MpbDraw {
protected:
    void SetUp() override {
        MpbDraw::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        path = folder.path() / "map.mpb";
        fixtures::WriteFileBytes(path, MakeMpbFile(Picture()));
        const FileInitParams params = {16, 1, 1, 1, nullptr};
        InitFile(&params);
    }
    void TearDown() override {
        // TearDown runs even when SetUp left early, and then there may be no file manager to end.
        if (g_FileMgr) TermFile();
        MpbDraw::TearDown();
    }
    fixtures::TempFolder folder;
    std::filesystem::path path;
};

TEST_F(MpbLoad, LoadedAtOnce) {
    CMpbDraw* now = LoadMpbNow(path.c_str());
    ASSERT_NE(now, nullptr);
    // The loader hands the picture over with no reference taken; the assignment below takes the
    // first one.
    EXPECT_EQ(now->refCount(), 0);
    picture = now;
    EXPECT_TRUE(picture->valid());
    intrusive_ptr<CMpbDraw> second;
    EXPECT_EQ(LoadMpb(path.c_str(), &second, false), 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->base->tileCount, 9);
    drawPicture();
    EXPECT_EQ(at(4, 4), kTiles[0]);
}

TEST_F(MpbLoad, ATaskDeliversThePictureAtALaterFrame) {
    intrusive_ptr<CMpbDraw> delivered;
    // The task writes through this address in a later update, so the pointer has to outlive the
    // load.
    ASSERT_EQ(LoadMpb(path.c_str(), &delivered, true), 0);
    EXPECT_FALSE(delivered) << "not before a frame's tasks ran";
    // A frame's task step each poll, until the read has finished.
    EXPECT_TRUE(fixtures::WaitUntil([&] {
        g_TaskMgr->update();
        return static_cast<bool>(delivered);
    }));
    ASSERT_TRUE(delivered);
    EXPECT_TRUE(delivered->valid());
    picture = delivered;
    drawPicture();
    EXPECT_EQ(at(12, 4), kTiles[1]);
}

TEST_F(MpbLoad, AMissingFileFailsTheLoadAndLeavesThePictureHeld) {
    const auto missing = folder.path() / "none.mpb";
    EXPECT_EQ(LoadMpbNow(missing.c_str()), nullptr);
    make(Picture());
    intrusive_ptr<CMpbDraw> held = picture;
    EXPECT_EQ(LoadMpb(missing.c_str(), &held, false), -1);
    EXPECT_EQ(held, picture);
    EXPECT_EQ(LoadMpb(missing.c_str(), &held, true), -1);
    // An update follows the refusal to show that no task was left behind that would still change
    // the held pointer.
    g_TaskMgr->update();
    EXPECT_EQ(held, picture);
}

}  // namespace
}  // namespace framework_test
