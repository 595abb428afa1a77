/*
 * Checks the item symbol loader and the terrain stamping behind it, from file bytes built in
 * memory to the cells of the global hex map. The placement tests write a small file, run the
 * loader's steps into a set, place a block by its index and compare what the grids or the set then
 * hold. Loading has to come first, since a placement names a block already in the set. The fixture
 * makes a new set and resets the shared map around each test, so expected heights start from an
 * empty terrain.
 */
#include "game/rt560e/field/randommap/item_symbols.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/item_symbol_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"

namespace {

using fixtures::FlatItemSymbolBlock;
using fixtures::ItemSymbolBlock;
using fixtures::ItemSymbolFile;
using fixtures::MakeItemSymbolFile;
using parttest::MemoryMember;

// The block layout the loader reads is the one the writer writes.
static_assert(fixtures::kItemSymbolBlockHeadSize == kItemSymbolBlockHead);

constexpr const char* kName = "symbol_big.pak";

// Steps 0, 1, 2 as the start-up calls them, stopping at the first answer
// that is not 0; the answers.
std::vector<int32_t> Load(stcItemSymbolSet& set, const std::vector<uint8_t>& bytes) {
    MemoryMember file(kName, bytes);
    // The block count, blob size, offset buffer and blob pointer carry over from one step to the
    // next, so the same variables have to live through the whole loop.
    int32_t count = 0, blobSize = 0;
    uint8_t offsets[4096] = {};
    void* blob = nullptr;
    std::vector<int32_t> answers;
    for (int32_t step = 0; step < 3; ++step) {
        answers.push_back(gLoadItemSymbolDataStep(&set, &file, kName, step, &count, &blobSize, offsets, &blob));
        // Stopping here makes the length of the list tell which step refused: a failure in step 1
        // gives {0, -1}, two answers.
        if (answers.back() != 0) break;
    }
    return answers;
}

// A block with a distinct height per cell and a split and attribute pattern.
ItemSymbolBlock PatternBlock(int16_t sx, int16_t sz, float base) {
    ItemSymbolBlock b;
    b.sizeX = sx;
    b.sizeZ = sz;
    // Quarter steps keep the four corners of a cell apart from each other and from the next
    // cell's, so a swapped corner or cell shows in a comparison. With base 10, cell 5 gets corners
    // 15, 15.25, 15.5 and 15.75, split 1 and attribute 1.
    for (int32_t i = 0; i < sx * sz; ++i) {
        const float h = base + static_cast<float>(i);
        b.corners.push_back({h, h + 0.25f, h + 0.5f, h + 0.75f});
        b.splits.push_back(static_cast<uint8_t>(i % 2));
        b.attributes.push_back(static_cast<uint8_t>(i % 3 == 2 ? 1 : 0));
    }
    return b;
}

// The first block has unequal sides, so x and z cannot be swapped unnoticed, and it pushes the
// second block to an offset other than 0. The texture entry is there for the damage cases to
// spoil.
ItemSymbolFile TwoBlocks() {
    ItemSymbolFile f;
    f.blocks = {PatternBlock(2, 3, 10.0f), FlatItemSymbolBlock(1, 1, -12.0f)};
    f.textures = {{3, 1, {1, 2, 3, 4}}};
    return f;
}

class ItemSymbols : public ::testing::Test {
protected:
    void SetUp() override {
        mSet = std::make_unique<stcItemSymbolSet>();
        g_HexMap.mReset();
    }
    void TearDown() override { g_HexMap.mReset(); }
    std::unique_ptr<stcItemSymbolSet> mSet;
};

TEST_F(ItemSymbols, AFileIsReadInThreeSteps) {
    // Answer 0 asks for the next step, 1 reports a finished load and -1 a refusal.
    EXPECT_EQ(Load(*mSet, MakeItemSymbolFile(TwoBlocks())), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(mSet->mDataCount, 2);
    EXPECT_EQ(mSet->mRecordCount, 0);
    ASSERT_NE(mSet->mSymbolData[0], nullptr);
    // A block keeps its x size at byte 8 and its z size at byte 10, both 16 bits wide.
    EXPECT_EQ(Zant::Core::ReadU16(mSet->mSymbolData[0] + 8), 2);
    EXPECT_EQ(Zant::Core::ReadU16(mSet->mSymbolData[0] + 10), 3);
    EXPECT_EQ(Zant::Core::ReadU16(mSet->mSymbolData[1] + 8), 1);
    EXPECT_EQ(mSet->mTextureCount, 0) << "the start-up makes no textures";
}

TEST_F(ItemSymbols, ADamagedFileIsRefusedWhole) {
    // A block is a head of 20 bytes plus 18 per cell: 20 + 6 * 18 = 128 and 20 + 18 = 38. Together
    // that is a blob of 166 bytes, and the damage below leans on it: a block offset of 150 still
    // lies inside, but the head there would end at 170.
    ASSERT_EQ(fixtures::MakeItemSymbolBlock(PatternBlock(2, 3, 10.0f)).size(), 128u);
    ASSERT_EQ(fixtures::MakeItemSymbolBlock(FlatItemSymbolBlock(1, 1, 0)).size(), 38u);
    const struct {
        const char* name;
        void (*damage)(ItemSymbolFile&);
        int32_t failingStep;
    } cases[] = {
        {"129 records", [](ItemSymbolFile& f) { f.recordCount = 129; }, 0},
        {"65 blocks", [](ItemSymbolFile& f) { f.countB = 65; }, 1},
        {"more blocks than offsets written", [](ItemSymbolFile& f) { f.countB = 40; }, 1},
        {"a blob past the end", [](ItemSymbolFile& f) { f.sizeS = 100000; }, 1},
        {"a block offset past the blob", [](ItemSymbolFile& f) { f.offsetOverrides = {{1, 5000}}; }, 1},
        {"a block larger than the blob", nullptr, 1},
        {"a block head past the blob", [](ItemSymbolFile& f) { f.offsetOverrides = {{1, 150}}; }, 1},
        {"a texture group of 32", [](ItemSymbolFile& f) { f.textures[0].group = 32; }, 1},
        {"a texture index of 4", [](ItemSymbolFile& f) { f.textures[0].index = 4; }, 1},
        {"a negative texture index", [](ItemSymbolFile& f) { f.textures[0].index = -1; }, 1},
        {"texture entries past the end", [](ItemSymbolFile& f) { f.countT = 9; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemSymbolFile f = TwoBlocks();
        // A null damage function marks the case that is spoiled after the file is written, in its
        // bytes.
        if (c.damage != nullptr) c.damage(f);
        std::vector<uint8_t> bytes = MakeItemSymbolFile(f);
        if (c.damage == nullptr) {
            // Block 1 (at blob offset 128, behind the 2 x 3 block) says 40
            // rows where its bytes hold one.
            const size_t sizeX = 12 + 4 * 2 + 128 + 8;
            // The index adds the file head (12), two offsets of 4 bytes, block 0 (128) and the
            // place of the x size in a block (8), 156 in all. Finding the 1 of the 1 x 1 block
            // there proves the position before it is overwritten.
            ASSERT_EQ(bytes[sizeX], 1);
            bytes[sizeX] = 40;
        }
        stcItemSymbolSet set;
        const std::vector<int32_t> answers = Load(set, bytes);
        ASSERT_EQ(answers.size(), size_t(c.failingStep + 1));
        EXPECT_EQ(answers.back(), -1);
        // A refusal must leave nothing half taken: no blocks counted and no blob held.
        EXPECT_EQ(set.mDataCount, 0);
        EXPECT_EQ(set.mBlob, nullptr);
        EXPECT_EQ(set.mBlobSize, 0);
    }
    // A file cut anywhere is refused at the step that reads there.
    const std::vector<uint8_t> whole = MakeItemSymbolFile(TwoBlocks());
    // The cut stays below the full size, so at least one byte is missing from each file tried.
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        stcItemSymbolSet set;
        const std::vector<int32_t> answers = Load(set, std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        EXPECT_EQ(answers.back(), -1) << "cut at " << cut;
        EXPECT_EQ(set.mDataCount, 0) << "cut at " << cut;
    }
}

TEST_F(ItemSymbols, ASecondFileAppendsItsBlocks) {
    ASSERT_EQ(Load(*mSet, MakeItemSymbolFile(TwoBlocks())).back(), 1);
    const uint8_t* firstBlob = mSet->mBlob;
    const int32_t firstSize = mSet->mBlobSize;
    // The bytes are copied out because the blob moves when a second file is appended, and a
    // pointer into the old one could not be compared afterwards.
    std::vector<uint8_t> firstBlock(mSet->mSymbolData[0], mSet->mSymbolData[0] + 20 + 6 * 18);
    ItemSymbolFile second;
    second.blocks = {FlatItemSymbolBlock(2, 2, 7.0f), FlatItemSymbolBlock(3, 1, 8.0f)};
    ASSERT_EQ(Load(*mSet, MakeItemSymbolFile(second)).back(), 1);
    EXPECT_EQ(mSet->mDataCount, 4);
    EXPECT_GT(mSet->mBlobSize, firstSize);
    (void)firstBlob;
    // The earlier blocks moved with the blob and read as before.
    for (int32_t i = 0; i < mSet->mDataCount; ++i) {
        EXPECT_GE(mSet->mSymbolData[i], mSet->mBlob);
        EXPECT_LT(mSet->mSymbolData[i], mSet->mBlob + mSet->mBlobSize);
    }
    EXPECT_EQ(std::memcmp(mSet->mSymbolData[0], firstBlock.data(), firstBlock.size()), 0);
    // Appended blocks are numbered behind the earlier ones, so the second file's two blocks become
    // 2 and 3.
    EXPECT_EQ(Zant::Core::ReadU16(mSet->mSymbolData[2] + 8), 2);
    EXPECT_EQ(Zant::Core::ReadU16(mSet->mSymbolData[3] + 8), 3);
    // 65 blocks in all are refused, the set as it was.
    ItemSymbolFile many;
    // 61 blocks would fit in an empty set; with the 4 already held they make 65, one over the
    // limit, so it is the total that gets checked.
    for (int32_t i = 0; i < 61; ++i) many.blocks.push_back(FlatItemSymbolBlock(1, 1, 0.0f));
    EXPECT_EQ(Load(*mSet, MakeItemSymbolFile(many)).back(), -1);
    EXPECT_EQ(mSet->mDataCount, 4);
}

TEST_F(ItemSymbols, StampingRaisesTheBlockByTheHeight) {
    ASSERT_EQ(Load(*mSet, MakeItemSymbolFile(TwoBlocks())).back(), 1);
    const float h = -24.0f;
    ASSERT_TRUE(gAddItemSymbolKind21(mSet.get(), 7, 0, 10, h, 20, 1));
    EXPECT_EQ(mSet->mModelCount, 1);
    EXPECT_EQ(mSet->mActive[0], 1);
    // Cells are 12 units wide, so cell 10, 20 stands at 120, 240.
    EXPECT_FLOAT_EQ(mSet->mModels[0].mPosition[0], 120.0f);
    EXPECT_FLOAT_EQ(mSet->mModels[0].mPosition[1], h);
    EXPECT_FLOAT_EQ(mSet->mModels[0].mPosition[2], 240.0f);
    const ItemSymbolBlock b = PatternBlock(2, 3, 10.0f);
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t at = clsHexMap::mCellIndex(10 + r, 20 + c);
            // Block cells are stored with z running fastest, 3 to a row. Cell 11, 21 is number 1 *
            // 3 + 1 = 4, and its first corner becomes 10 + 4 - 24 = -10.
            const size_t cell = size_t(r) * 3 + size_t(c);
            for (int32_t k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(g_HexMap.m_cornerHeights[at].h[k], b.corners[cell][k] + h) << r << "," << c;
                // The built grid takes the placement height alone, -24 at each corner, while the
                // corner grid adds the block's own shape to it.
                EXPECT_FLOAT_EQ(g_HexMap.m_builtCornerHeights[at].h[k], h) << r << "," << c;
            }
            EXPECT_EQ(g_HexMap.m_splitGrid[at], b.splits[cell]);
            EXPECT_EQ(g_HexMap.m_cellAttr[at], b.attributes[cell]);
            EXPECT_EQ(g_HexMap.m_cellClosed[at], b.attributes[cell]);
        }
    }
    // Cells beside the block keep what they held.
    EXPECT_FLOAT_EQ(g_HexMap.m_builtCornerHeights[clsHexMap::mCellIndex(12, 20)].h[0], 0.0f);
    // The last argument of the call, 1, has the placement remembered, which a later replay depends
    // on.
    EXPECT_EQ(mSet->mPlacedCount, 1);
    EXPECT_EQ(mSet->mPlacedData[0], 0);
}

TEST_F(ItemSymbols, PlacementsTheSetCannotHoldAreRefused) {
    ASSERT_EQ(Load(*mSet, MakeItemSymbolFile(TwoBlocks())).back(), 1);
    // Grid indexes are shifted by one for the border, so cells -1 to 78 are valid. Block 0 is 2 x
    // 3: from x 78 it would need index 80, and from z 77 as well.
    const struct {
        const char* name;
        int32_t block, x, z;
    } cases[] = {
        {"block index at the count", 2, 5, 5},
        {"negative block index", -1, 5, 5},
        {"past the grid's last row", 0, 78, 5},   // rows 79..80
        {"past the grid's last column", 0, 5, 77},  // columns 78..80
        {"before the border", 0, -2, 5},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(gAddItemSymbolKind22(mSet.get(), 1, c.block, c.x, 0.0f, c.z)) << c.name;
        // A refused placement must not use up one of the model slots.
        EXPECT_EQ(mSet->mModelCount, 0) << c.name;
    }
    // The border row itself is part of the grid.
    EXPECT_TRUE(gAddItemSymbolKind22(mSet.get(), 1, 1, -1, 0.0f, 78));
    // The border placement took the first of four slots, and these three fill the rest.
    for (int32_t i = 1; i < 4; ++i) EXPECT_TRUE(gAddItemSymbolKind22(mSet.get(), 1, 1, i, 0.0f, i));
    EXPECT_FALSE(gAddItemSymbolKind22(mSet.get(), 1, 1, 30, 0.0f, 30)) << "a fifth symbol";
    EXPECT_EQ(mSet->mModelCount, 4);
    EXPECT_EQ(mSet->mPlacedCount, 0) << "kind 22 is never remembered";
}

TEST_F(ItemSymbols, ARowStartingWithAttributeZeroStillStamps) {
    ItemSymbolFile f;
    // The attribute is 0 in the first cell of both rows, which must not be taken as a reason to
    // skip them. Cell 5, 5 is the last one of the block placed at 4, 4, and its corner is 3 + 6 =
    // 9.
    f.blocks = {FlatItemSymbolBlock(2, 2, 3.0f, 0)};
    ASSERT_EQ(Load(*mSet, MakeItemSymbolFile(f)).back(), 1);
    ASSERT_TRUE(gAddItemSymbolKind21(mSet.get(), 1, 0, 4, 6.0f, 4, 0));
    EXPECT_FLOAT_EQ(g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(5, 5)].h[2], 9.0f);
}

TEST_F(ItemSymbols, ReplayingThreeRebuildsTheSameTerrain) {
    ItemSymbolFile f;
    f.blocks = {PatternBlock(2, 2, 1.0f), PatternBlock(3, 1, 5.0f), FlatItemSymbolBlock(1, 2, 2.0f, 1)};
    ASSERT_EQ(Load(*mSet, MakeItemSymbolFile(f)).back(), 1);
    // The three placements do not overlap, and they differ in block, shape and height, so a
    // mixed-up replay would show.
    ASSERT_TRUE(gAddItemSymbolKind21(mSet.get(), 11, 0, 30, 12.0f, 30, 1));
    ASSERT_TRUE(gAddItemSymbolKind21(mSet.get(), 12, 1, 40, -36.0f, 32, 1));
    ASSERT_TRUE(gAddItemSymbolKind21(mSet.get(), 13, 2, 50, 0.0f, 50, 1));
    auto built = std::make_unique<clsHexMap>();
    std::memcpy(built->m_cornerHeights, g_HexMap.m_cornerHeights, sizeof built->m_cornerHeights);
    std::memcpy(built->m_builtCornerHeights, g_HexMap.m_builtCornerHeights, sizeof built->m_builtCornerHeights);
    std::memcpy(built->m_cellAttr, g_HexMap.m_cellAttr, sizeof built->m_cellAttr);
    std::memcpy(built->m_splitGrid, g_HexMap.m_splitGrid, sizeof built->m_splitGrid);

    // Clearing the map and the models leaves only the remembered placements for the replay to work
    // from.
    g_HexMap.mReset();
    gReleaseItemSymbolModels(mSet.get());
    EXPECT_EQ(mSet->mModelCount, 0);
    gReplayItemSymbols(mSet.get());
    EXPECT_EQ(mSet->mModelCount, 3);
    // Still 3 and not 6: replaying must not remember the same placements again.
    EXPECT_EQ(mSet->mPlacedCount, 3);
    // The comparison is bit for bit, so the replay has to arrive at the same floats, not just
    // close ones.
    EXPECT_EQ(std::memcmp(built->m_cornerHeights, g_HexMap.m_cornerHeights, sizeof built->m_cornerHeights), 0);
    EXPECT_EQ(std::memcmp(built->m_builtCornerHeights, g_HexMap.m_builtCornerHeights,
                          sizeof built->m_builtCornerHeights), 0);
    EXPECT_EQ(std::memcmp(built->m_cellAttr, g_HexMap.m_cellAttr, sizeof built->m_cellAttr), 0);
    EXPECT_EQ(std::memcmp(built->m_splitGrid, g_HexMap.m_splitGrid, sizeof built->m_splitGrid), 0);
    EXPECT_FLOAT_EQ(mSet->mModels[1].mPosition[1], -36.0f);
}

TEST_F(ItemSymbols, TheColourFadesOverItsFramesAndActiveFlagsHide) {
    // The channels start at 1. Going to 0 in 4 frames takes 0.25 a frame, so 0.5 is left after
    // two; going to 0.5 takes 0.125, which leaves 0.75.
    EXPECT_EQ(mSet->mFadeColour(0.0f, 0.5f, 1.0f, 0.5f, 4), 4);
    for (int32_t i = 0; i < 2; ++i) gUpdateItemSymbols(mSet.get());
    EXPECT_FLOAT_EQ(mSet->mColour[0], 0.5f);
    EXPECT_FLOAT_EQ(mSet->mColour[1], 0.75f);
    EXPECT_FLOAT_EQ(mSet->mColour[2], 1.0f);
    EXPECT_FLOAT_EQ(mSet->mColour[3], 0.75f);
    // Only two frames are left, so the other three updates must change nothing; without that stop
    // the first channel would run on to -0.75.
    for (int32_t i = 0; i < 5; ++i) gUpdateItemSymbols(mSet.get());
    EXPECT_FLOAT_EQ(mSet->mColour[0], 0.0f);
    EXPECT_FLOAT_EQ(mSet->mColour[3], 0.5f);
    EXPECT_EQ(mSet->mFadeFrames, 0);

    ItemSymbolFile f;
    f.blocks = {FlatItemSymbolBlock(1, 1, 0.0f)};
    ASSERT_EQ(Load(*mSet, MakeItemSymbolFile(f)).back(), 1);
    ASSERT_TRUE(gAddItemSymbolKind22(mSet.get(), 1, 0, 3, 0.0f, 3));
    // A value unlike the set's faded 0.5 shows whether drawing wrote the model's colour.
    mSet->mModels[0].mColour[3] = 0.25f;
    gSetItemSymbolsActive(mSet.get(), 0);
    EXPECT_EQ(mSet->mActive[0], 0);
    gDrawItemSymbols(mSet.get());  // a hidden model takes no colour
    EXPECT_FLOAT_EQ(mSet->mModels[0].mColour[3], 0.25f);
    gSetItemSymbolsActive(mSet.get(), 1);
    gDrawItemSymbols(mSet.get());
    EXPECT_FLOAT_EQ(mSet->mModels[0].mColour[3], 0.5f);
}

}  // namespace
