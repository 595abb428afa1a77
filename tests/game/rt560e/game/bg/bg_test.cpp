// The backdrop's state without a device: the gradient fade, the gradient
// sources, the tile pattern's cells and the layers' per-frame swap over
// recording texture operations.

#include "game/rt560e/game/bg/bg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/tovtxffile.h"
#include "tests/fixtures/database_writer.h"

namespace {

using Corners = int32_t[4][4];

// Gives the four corners one colour, so a test may read back whichever corner it likes. Both the
// shown gradient and the target take it, and a fade started afterwards begins from it.
void SetUniform(int32_t r, int32_t g, int32_t b, int32_t a) {
    const int32_t c[4] = {r, g, b, a};
    gBgSetGradientColours(c, c, c, c);
}

// Equal start and target is the resting state: a finished fade leaves its target as the start of
// the next one. All sixteen components are compared, and a mismatch does not stop the loop.
void ExpectStartIsTarget() {
    for (int corner = 0; corner < 4; ++corner) {
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(g_Bg.mGradientStart[corner][channel], g_Bg.mGradientTarget[corner][channel])
                << "corner " << corner << " channel " << channel;
        }
    }
}

class BgTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Bg = {};
        gBgInit();
    }
    void TearDown() override {
        // Layers give up their textures in gBgInit, so it has to run before g_Bg is zeroed and the
        // pointers are gone.
        gBgInit();
        g_Bg = {};
        // The dungeon test points the table at a local vector; clearing it keeps a dead pointer
        // from reaching the next test.
        g_DungeonDat.mClear();
    }
};

// ---- The gradient fade ----------------------------------------------------------------

struct FadeCase {
    const char* name;
    // Zero or a negative count means the target is shown at once.
    int32_t frames;
    int32_t from;
    int32_t to;
    std::vector<int32_t> reds;  // the red of every corner after each step
};

class BgFadeTest : public BgTest, public ::testing::WithParamInterface<FadeCase> {};

// Steps the fade as many times as the case lists reds, so a list longer than the fade also proves
// that further steps hold the target. Green and blue stay 0 and alpha stays 128 at both ends; only
// red moves.
TEST_P(BgFadeTest, EachStepMixesStartAndTargetByTheFramesLeft) {
    const FadeCase& c = GetParam();
    SetUniform(c.from, 0, 0, 128);
    Corners target = {};
    for (auto& corner : target) {
        corner[0] = c.to;
        corner[3] = 128;
    }
    gBgStartGradientFade(target, c.frames);
    std::vector<int32_t> reds;
    for (size_t i = 0; i < c.reds.size(); ++i) {
        gBgStepGradientFade();
        reds.push_back(g_Bg.mGradient[0][0]);
        // All corners share start and target, so they must move in step.
        for (int corner = 1; corner < 4; ++corner) EXPECT_EQ(g_Bg.mGradient[corner][0], g_Bg.mGradient[0][0]);
    }
    EXPECT_EQ(reds, c.reds);
    EXPECT_EQ(g_Bg.mGradient[0][3], 128);
    ExpectStartIsTarget();
}

// Each value is worked out from the two ends, not added up from the previous one. Over three
// frames to 100 the steps are 100 / 3 = 33, 200 / 3 = 66 and then exactly 100, where adding 33
// three times would stop at 99. Going down from 128 in four frames loses 32 a step.
INSTANTIATE_TEST_SUITE_P(Fades, BgFadeTest,
                         ::testing::Values(FadeCase{"FourFramesUp", 4, 0, 128, {32, 64, 96, 128, 128}},
                                           FadeCase{"ThreeFramesTruncate", 3, 0, 100, {33, 66, 100}},
                                           FadeCase{"FourFramesDown", 4, 128, 0, {96, 64, 32, 0}},
                                           FadeCase{"OneFrame", 1, 10, 90, {90, 90}},
                                           FadeCase{"NoFrames", 0, 0, 128, {128}},
                                           FadeCase{"NegativeFrames", -5, 0, 128, {128}}),
                         [](const testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

TEST_F(BgTest, AFadeOfNoFramesEndsAtOnceAndTheNextFadeStartsFromItsTarget) {
    SetUniform(0, 0, 0, 128);
    Corners white = {{128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}};
    gBgStartGradientFade(white, 0);
    // Ended before any frame stepped it.
    EXPECT_EQ(g_Bg.mGradient[2][1], 128);
    ExpectStartIsTarget();

    // Starting from white, two frames to black pass through 64. Had the ended fade left its start
    // at black, the first step would already show 0.
    Corners black = {{0, 0, 0, 128}, {0, 0, 0, 128}, {0, 0, 0, 128}, {0, 0, 0, 128}};
    gBgStartGradientFade(black, 2);
    gBgStepGradientFade();
    EXPECT_EQ(g_Bg.mGradient[2][1], 64);
    gBgStepGradientFade();
    EXPECT_EQ(g_Bg.mGradient[2][1], 0);
}

TEST_F(BgTest, CountsThatCannotBeAFadeShowTheTargetInsteadOfDividingByNothing) {
    SetUniform(0, 0, 0, 128);
    // Written past the setter, so that start and target differ in one component and 77 can only
    // come from the target.
    g_Bg.mGradientTarget[1][2] = 77;
    struct Counts {
        int32_t left, total;
    };
    // Frames left over a total of 0 or -4 has no meaningful ratio. The step has to end the fade,
    // with the target shown and no frames left.
    for (const Counts counts : {Counts{3, 0}, Counts{1, -4}}) {
        g_Bg.mFadeFramesLeft = counts.left;
        g_Bg.mFadeFrames = counts.total;
        gBgStepGradientFade();
        EXPECT_EQ(g_Bg.mGradient[1][2], 77) << counts.left << "/" << counts.total;
        EXPECT_EQ(g_Bg.mFadeFramesLeft, 0);
    }
    // More frames left than the fade has: it runs from its start.
    SetUniform(0, 0, 0, 128);
    g_Bg.mGradientTarget[0][0] = 100;
    // Nine frames left of two is held to two, so one step is half the way: 100 x 1 / 2 = 50.
    // Without the hold, the elapsed share would be negative and the colour would fall below its
    // start.
    g_Bg.mFadeFramesLeft = 9;
    g_Bg.mFadeFrames = 2;
    gBgStepGradientFade();
    EXPECT_EQ(g_Bg.mGradient[0][0], 50);
}

// ---- Where the gradient comes from -----------------------------------------------------

TEST_F(BgTest, ADungeonKeyTakesItsRowsCornersAndAnUnknownKeyLeavesTheGradient) {
    // Red of corners 0-3, then green, blue and alpha, from byte 32.
    fixtures::RowBytes first(stcDungeonDat::kRowSize);
    // Bytes 16 and 17 of a row hold its key. The wanted key sits in the second row, so the search
    // has to go past the first.
    first.u16(16, 7);
    fixtures::RowBytes second(stcDungeonDat::kRowSize);
    second.u16(16, 9);
    // The byte at 32 + n holds 10 + n, so a value read back tells which byte it came from.
    for (int i = 0; i < 16; ++i) second.u8(32 + size_t(i), uint8_t(10 + i));
    std::vector<uint8_t> rows = first.bytes();
    rows.insert(rows.end(), second.bytes().begin(), second.bytes().end());
    // The table only borrows the vector's memory, so rows has to outlive every lookup below.
    g_DungeonDat.mRows = reinterpret_cast<stcDungeonDat*>(rows.data());
    g_DungeonDat.mCount = 2;

    SetUniform(1, 2, 3, 4);
    gBgSetGradientByKey(8);
    // 65545 is 9 in its low 16 bits. The key must be compared whole, or this would pick the second
    // row.
    gBgSetGradientByKey(9 + 65536);
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(g_Bg.mGradient[corner][0], 1);
        EXPECT_EQ(g_Bg.mGradientTarget[corner][3], 4);
    }

    gBgSetGradientByKey(9);
    for (int corner = 0; corner < 4; ++corner) {
        for (int channel = 0; channel < 4; ++channel) {
            // The row stores channel by channel, the gradient corner by corner. Corner 2's green
            // is byte 32 + 1 x 4 + 2 = 38, which holds 16.
            EXPECT_EQ(g_Bg.mGradient[corner][channel], 10 + channel * 4 + corner);
        }
    }
    ExpectStartIsTarget();

    // Without the table nothing changes either.
    g_DungeonDat.mClear();
    SetUniform(5, 5, 5, 5);
    gBgSetGradientByKey(9);
    EXPECT_EQ(g_Bg.mGradient[3][3], 5);
}

TEST_F(BgTest, TheMapGradientComesFromTheCurrentMapRecord) {
    stcMapRecord* map = g_GameWork.mGetCurrentMapRecord();
    // The record belongs to the global game state, so it is copied whole and put back at the end.
    const stcMapRecord saved = *map;
    for (int i = 0; i < 16; ++i) map->cornerColours[i] = uint8_t(100 + i);
    gBgSetGradientForMap();
    EXPECT_EQ(g_Bg.mGradient[0][0], 100);
    EXPECT_EQ(g_Bg.mGradient[3][0], 103);
    // Same layout as the dungeon row: alpha of corner 1 is entry 3 x 4 + 1 = 13, so 113.
    EXPECT_EQ(g_Bg.mGradient[1][3], 113);
    ExpectStartIsTarget();
    *map = saved;
}

// Three outcomes are told apart by value: 90 is the map's gradient, 0 the reset, and 3 the colour
// set before the call, meaning nothing was touched. Without flag 3799, or on a map outside the
// special ones (30041 and 1 here), the gradient stays.
TEST_F(BgTest, TheSpecialMapsTakeTheMapGradientOrResetTheColoursUnderTheirFlag) {
    stcMapRecord* map = g_GameWork.mGetCurrentMapRecord();
    const stcMapRecord saved = *map;
    const int32_t savedValue = g_GameWork.TownRecord.mMapId;
    for (int i = 0; i < 16; ++i) map->cornerColours[i] = 90;
    struct Case {
        bool flag;
        uint16_t mapId;
        // Goes into the town record's mMapId; 0 stands for no whole-map town, and both 1 and 7
        // count as one.
        int32_t value;
        int32_t corner;  // a component of the third corner afterwards
    };
    // A special map without a whole-map town resets the colours to zero.
    const Case cases[] = {{true, 30001, 1, 90},  {true, 30011, 7, 90}, {true, 30021, 1, 90},
                          {true, 30031, 1, 90},  {true, 30041, 1, 3},  {true, 30001, 0, 0},
                          {true, 30031, 0, 0},   {false, 30001, 1, 3}, {false, 30001, 0, 3}, {true, 1, 1, 3}};
    for (const Case& c : cases) {
        // Set anew for each case, since the previous one may have changed the gradient.
        SetUniform(3, 3, 3, 3);
        gPutGameFlag(3799, c.flag ? 1 : 0);
        map->mapId = c.mapId;
        g_GameWork.TownRecord.mMapId = c.value;
        gBgSetGradientForSpecialMaps();
        EXPECT_EQ(g_Bg.mGradient[2][1], c.corner) << c.mapId << " flag " << c.flag << " value " << c.value;
    }
    gClearGameFlags();
    g_GameWork.TownRecord.mMapId = savedValue;
    *map = saved;
}

// ---- The tile pattern ------------------------------------------------------------------

struct CellCase {
    const char* name;
    // The grid and flags are set first; the cell at column and row is then asked for.
    int32_t columns, rows, flags;
    int32_t column, row;
    stcBgTileCell cell;
};

class BgTileTest : public BgTest, public ::testing::WithParamInterface<CellCase> {};

// A mirrored cell has a negative width or height and its origin on the far edge, so it covers the
// same area drawn backwards. That is why both the sign and the origin are compared.
TEST_P(BgTileTest, CellsMirrorByColumnRowAndFlags) {
    const CellCase& c = GetParam();
    gBgSetTileGrid(c.columns, c.rows);
    gBgSetPatternFlags(c.flags, 1);
    const stcBgTileCell cell = gBgGetTileCell(c.column, c.row);
    EXPECT_EQ(cell.mX, c.cell.mX);
    EXPECT_EQ(cell.mY, c.cell.mY);
    EXPECT_EQ(cell.mWidth, c.cell.mWidth);
    EXPECT_EQ(cell.mHeight, c.cell.mHeight);
}

// A cell is 960 / columns + 1 wide and 544 / rows + 1 high. The middle of three columns spans 321
// to 642, so mirrored it starts at 642 with width -321. Odd columns mirror sideways and odd rows
// upside down by default. Bit 0 turns the sideways choice round, bit 3 does so on odd rows, and
// bit 4 only when the column count is odd. Bit 2 turns odd columns upside down; joined with bit 4
// it turns the even column of a two-column grid instead, and leaves the first of three upright.
INSTANTIATE_TEST_SUITE_P(
    Cells, BgTileTest,
    ::testing::Values(
        CellCase{"OneByOne", 1, 1, 0, 0, 0, {0, 0, 961, 545}},
        CellCase{"NoGridIsOneByOne", 0, 0, 0, 0, 0, {0, 0, 961, 545}},
        CellCase{"ThreeByOneLeft", 3, 1, 0, 0, 0, {0, 0, 321, 545}},
        CellCase{"ThreeByOneMiddleMirrors", 3, 1, 0, 1, 0, {642, 0, -321, 545}},
        CellCase{"Bit4ThreeByOneLeftMirrors", 3, 1, 16, 0, 0, {321, 0, -321, 545}},
        CellCase{"Bit4ThreeByOneMiddleStays", 3, 1, 16, 1, 0, {321, 0, 321, 545}},
        CellCase{"Bit4ThreeByOneRightMirrors", 3, 1, 16, 2, 0, {963, 0, -321, 545}},
        CellCase{"Bit4EvenColumnsNoEffect", 2, 1, 16, 0, 0, {0, 0, 481, 545}},
        CellCase{"Bit0FlipsEveryColumn", 2, 2, 1, 0, 0, {481, 0, -481, 273}},
        CellCase{"OddRowMirrorsVertically", 2, 2, 0, 0, 1, {0, 546, 481, -273}},
        CellCase{"Bit3FlipsOddRows", 2, 2, 8, 0, 1, {481, 546, -481, -273}},
        CellCase{"Bit2FlipsOddColumnsVertically", 2, 2, 4, 1, 0, {962, 273, -481, -273}},
        CellCase{"Bits2And4OddRowsEvenColumns", 2, 1, 20, 0, 0, {0, 545, 481, -545}},
        CellCase{"Bits2And4OddColumnsNoVerticalFlip", 3, 1, 20, 0, 0, {321, 0, -321, 545}}),
    [](const testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST_F(BgTest, TheTileGridStaysAtLeastOneByOne) {
    struct Grid {
        int32_t columns, rows;
        uint8_t heldColumns, heldRows;
    };
    // The counts are held in a byte, so 300 stops at 255; plain truncation would leave 44.
    for (const Grid g : {Grid{0, 0, 1, 1}, Grid{-3, 2, 1, 2}, Grid{4, -1, 4, 1}, Grid{300, 9, 255, 9}}) {
        gBgSetTileGrid(g.columns, g.rows);
        EXPECT_EQ(g_Bg.mTileColumns, g.heldColumns) << g.columns;
        EXPECT_EQ(g_Bg.mTileRows, g.heldRows) << g.rows;
    }
    // A grid written past the setter still draws one cell.
    g_Bg.mTileColumns = 0;
    g_Bg.mTileRows = 0;
    const stcBgTileCell cell = gBgGetTileCell(0, 0);
    EXPECT_EQ(cell.mWidth, 961);
    EXPECT_EQ(cell.mHeight, 545);
}

// 17 joined with 4 is 21, and clearing 16 leaves 5. Each call keeps the bits it doesn't name.
TEST_F(BgTest, PatternFlagsSetAndClearOnlyTheirBits) {
    gBgSetPatternFlags(1 | 16, 1);
    gBgSetPatternFlags(4, 1);
    gBgSetPatternFlags(16, 0);
    EXPECT_EQ(g_Bg.mPatternFlags, 5);
}

// ---- Layers ----------------------------------------------------------------------------

std::vector<clsTovTexture*> g_Live;
// Kept in order of release, so a test can tell which texture went and when.
std::vector<clsTovTexture*> g_Released;
// Counts the handles made; the first is 0x1000 and the second 0x2000 once a test has reset it to
// 0.
int g_Made = 0;

clsTovTexture* Create(const void*, int32_t, const char*, int32_t, size_t) {
    // Distinct non-null handles that are never dereferenced.
    auto* texture = reinterpret_cast<clsTovTexture*>(static_cast<uintptr_t>(0x1000 * ++g_Made));
    g_Live.push_back(texture);
    return texture;
}

// Only keeps the books. The handles point at no object, so there is nothing to delete.
void Release(clsTovTexture* texture) {
    g_Released.push_back(texture);
    std::erase(g_Live, texture);
}

// Installed by address, so it lives at namespace scope and outlasts the test that uses it.
const stcTxfTextureOps kRecording = {Create, Release};

TEST_F(BgTest, TheFrameSwapShowsAReadImageAndKeepsTheOldOneOneMoreFrame) {
    gSetTxfTextureOps(&kRecording);
    g_Live.clear();
    g_Released.clear();
    g_Made = 0;
    uint8_t first[4] = {1, 2, 3, 4};
    uint8_t second[4] = {5, 6, 7, 8};
    stcTxfFile* layer = gBgGetLayer(1);
    ASSERT_NE(layer, nullptr);
    // Layers run from 0 to 2; an index on either side gives null.
    EXPECT_EQ(gBgGetLayer(3), nullptr);
    EXPECT_EQ(gBgGetLayer(-1), nullptr);

    layer->mAttachBuffer(first, sizeof first);
    // The swap below only takes up the attached buffer with the layer in state 5. The state
    // survives the swap, so the second buffer needs no new call.
    layer->mSetState(5);
    gBgSwapLayers();
    clsTovTexture* shownFirst = layer->mCurrent;
    ASSERT_NE(shownFirst, nullptr);
    EXPECT_EQ(layer->mGetState(), 5);

    layer->mAttachBuffer(second, sizeof second);
    // The new texture becomes current here, while the first moves aside instead of being released.
    gBgSwapLayers();
    EXPECT_NE(layer->mCurrent, shownFirst);
    // Draws queued with the first image this frame still find it.
    EXPECT_TRUE(g_Released.empty());
    // A swap with nothing new attached still moves things along: the set-aside texture is now
    // released, and exactly once.
    gBgSwapLayers();
    EXPECT_EQ(g_Released, std::vector<clsTovTexture*>{shownFirst});

    // The recording operations must still be installed here. The second texture is a made-up
    // handle, and no real release could take it.
    gBgInit();
    EXPECT_TRUE(g_Live.empty());
    gSetTxfTextureOps(nullptr);
}

TEST_F(BgTest, InitShowsSlotZeroOnlyAndABlackGradient) {
    // Everything checked below is first set to something else, so init has to write these values
    // and not merely find them.
    g_Bg.mLayerEnabled[1] = 1;
    g_Bg.mLayerImage[2] = 1;
    g_Bg.mPatternFlags = 31;
    gBgSetTileGrid(5, 5);
    SetUniform(9, 9, 9, 9);
    gBgInit();
    EXPECT_EQ(g_Bg.mLayerEnabled[0], 1);
    EXPECT_EQ(g_Bg.mLayerEnabled[1], 0);
    EXPECT_EQ(g_Bg.mLayerEnabled[2], 0);
    // No image is -1, because 0 is a real image index.
    for (int32_t image : g_Bg.mLayerImage) EXPECT_EQ(image, -1);
    EXPECT_EQ(g_Bg.mPatternFlags, 0);
    EXPECT_EQ(g_Bg.mTileColumns, 1);
    EXPECT_EQ(g_Bg.mTileRows, 1);
    for (const auto& corner : g_Bg.mGradient) {
        EXPECT_EQ(corner[0], 0);
        // Opaque is 128 on this scale, not 255.
        EXPECT_EQ(corner[3], 128);
    }
}

TEST_F(BgTest, LoadingIsHeldWhileAskedAndAnImageWithoutAnArchiveFails) {
    EXPECT_FALSE(gBgIsLoading());
    gBgSetLoading(true);
    EXPECT_TRUE(gBgIsLoading());
    gBgSetLoading(false);
    EXPECT_FALSE(gBgIsLoading());
    EXPECT_EQ(gBgLoadImage("bg_missing.img"), -1);
    // A null name is refused with the same answer as a name that cannot be found.
    EXPECT_EQ(gBgLoadImage(nullptr), -1);
    EXPECT_EQ(g_Bg.mImage, nullptr);
}

}  // namespace
