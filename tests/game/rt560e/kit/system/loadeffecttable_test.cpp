// The effect banks over a fixture effect archive: loads, decodes into 3D
// manager rows, the model map, resident banks, releases; byte reversal and
// the sine table.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An effect file providing the given model numbers.
Bytes EffectFile(const std::vector<int16_t>& models) {
    // The model numbers replace the ones the sample spec came with, so an effect provides exactly
    // the models a test lists and the map lookups are predictable.
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    spec.modelIds.clear();
    for (int16_t model : models) spec.modelIds.push_back({model, 0});
    // Four bytes stand in front of the packed stream, so the stream's own first byte has index 4;
    // SetUp relies on this when it damages a file.
    Bytes file = {0, 0, 0, 0};
    const Bytes stream = fixtures::EncodeLzs(fixtures::WriteObf(spec));
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

class EffectTableTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        // The registry has to exist before the archive can be asked for below.
        g_FileRegistry = new clsFileRegistry;
        manager = std::make_unique<clsTov3DManager>();
        manager->mInit(nullptr, 0);
        Bytes damaged = EffectFile({9});
        damaged[4] ^= 0x20;  // an unpacked size the stream does not make
        writeFile("EFFECT.dat", fixtures::MakeArchive({
                                    {"effect000.lzs", EffectFile({5, 6})},
                                    {"effect001.lzs", EffectFile({5, 400})},
                                    {"effect002.lzs", damaged},
                                }));
        // This raw pointer owns nothing, so TearDown clears it before the registry is deleted.
        g_EffectArchive = g_FileRegistry->mGetTovArchive("EFFECT.dat").get();
        ASSERT_TRUE(g_EffectArchive);
        table = std::make_unique<clsLoadEffectTable>();
    }
    void TearDown() override {
        // Teardown runs against the order of SetUp: the table goes first, while the archive, the
        // 3D manager and the registry still exist.
        table.reset();
        g_EffectArchive = nullptr;
        manager.reset();
        g_Tov3DManager = nullptr;
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    // Each bank has a fixed row, the base plus its number: bank 0 is row 700 and bank 1 is row
    // 701.
    bool RowLoaded(int32_t bank) const { return manager->mGetRow(kEffectRowBase + bank)->modelData != nullptr; }

    std::unique_ptr<clsTov3DManager> manager;
    std::unique_ptr<clsLoadEffectTable> table;
};

TEST_F(EffectTableTest, LoadDecodeAndFindModels) {
    table->mLoadFile(0);
    ASSERT_TRUE(table->mBank(0).mLoaded);
    // The address serves as the witness: a repeated load must keep the buffer already held.
    const uint8_t* packed = table->mBank(0).mPacked;
    table->mLoadFile(0);  // loaded already: no new read
    EXPECT_EQ(table->mBank(0).mPacked, packed);
    table->mDecodeBank(0, 3);
    EXPECT_EQ(table->mBank(0).mRow, 700);
    EXPECT_TRUE(RowLoaded(0));
    const stcEffectModelRef found = table->mFindModel(6);
    EXPECT_EQ(found.mFound, 1);
    EXPECT_EQ(found.mRow, 700);
    EXPECT_EQ(found.mModel, 6);
    // A second decode changes nothing, not even the mode.
    table->mDecodeBank(0, 1);
    EXPECT_EQ(table->mBank(0).mMode, 3);
    // Model 5 in two banks: the bank decoded last; model 400 is not mapped.
    table->mLoadFile(1);
    table->mDecodeBank(1, 3);
    EXPECT_EQ(table->mFindModel(5).mRow, 701);
    EXPECT_EQ(table->mFindModel(400).mFound, 0);
    // Released, the models answer not found and the packed file stays.
    table->mReleaseRow(1);
    // Bank 0 also provides model 5 and is still decoded, yet the lookup does not fall back to it.
    // The map keeps one row per model, and releasing the row that took the model over leaves it
    // without any.
    EXPECT_EQ(table->mFindModel(5).mFound, 0);
    EXPECT_EQ(table->mFindModel(6).mFound, 1);
    EXPECT_EQ(table->mBank(1).mRow, -1);
    EXPECT_TRUE(table->mBank(1).mLoaded);
    // No new mLoadFile is needed here, since the packed file outlived the release.
    table->mDecodeBank(1, 3);
    EXPECT_EQ(table->mFindModel(5).mRow, 701);
}

TEST_F(EffectTableTest, MissingAndDamagedFilesStayUndecoded) {
    table->mLoadFile(7);  // not in the archive
    EXPECT_FALSE(table->mBank(7).mLoaded);
    // Decoding a bank with no packed file leaves its row at -1.
    table->mDecodeBank(7, 0);
    EXPECT_EQ(table->mBank(7).mRow, -1);
    table->mLoadFile(2);
    // Loading does not notice the damage; it shows at the decode, which then leaves no data, no
    // row contents and no mapped model.
    ASSERT_TRUE(table->mBank(2).mLoaded);
    table->mDecodeBank(2, 0);
    EXPECT_EQ(table->mBank(2).mDecoded, nullptr);
    EXPECT_EQ(table->mFindModel(9).mFound, 0);
    EXPECT_FALSE(RowLoaded(2));
}

TEST_F(EffectTableTest, ResidentBanksSurviveReleasesButNotUnloads) {
    for (int32_t bank : {0, 1}) table->mLoadFile(bank);
    // Mode 1 makes bank 0 resident, while bank 1 with mode 4 can be released by its mode.
    table->mDecodeBank(0, 1);
    table->mDecodeBank(1, 4);
    table->mReleaseRow(0);
    table->mReleaseMode(1);
    EXPECT_NE(table->mBank(0).mDecoded, nullptr);
    table->mReleaseMode(4);
    EXPECT_EQ(table->mBank(1).mDecoded, nullptr);
    EXPECT_NE(table->mBank(0).mDecoded, nullptr);
    EXPECT_EQ(table->mFindModel(6).mRow, 700);
    // Unloading ignores residency and drops the packed file as well, so the bank must be loaded
    // and decoded again before mClearAll has something to clear.
    table->mUnloadBank(0);
    EXPECT_FALSE(table->mBank(0).mLoaded);
    EXPECT_EQ(table->mBank(0).mRow, -1);
    EXPECT_EQ(table->mFindModel(6).mFound, 0);
    table->mLoadFile(0);
    table->mDecodeBank(0, 1);
    table->mClearAll();
    EXPECT_FALSE(table->mBank(0).mLoaded);
    EXPECT_EQ(table->mFindModel(6).mFound, 0);
}

TEST(ReverseBytes, ReversesUpToSixteenBytesInPlaceOrNot) {
    const uint8_t source[4] = {0x12, 0x34, 0x56, 0x78};
    uint8_t out[4] = {};
    gReverseBytes(out, source, 4);
    EXPECT_EQ(out[0], 0x78);
    EXPECT_EQ(out[3], 0x12);
    uint8_t field[2] = {0xAB, 0xCD};
    // Source and destination are the same here. A plain forward copy would overwrite 0xAB before
    // it was read and give CD CD.
    gReverseBytes(field, field, 2);
    EXPECT_EQ(field[0], 0xCD);
    EXPECT_EQ(field[1], 0xAB);
    // If the 20 bytes were reversed, the first would become 0, the value of the last.
    uint8_t wide[20] = {1, 2, 3};
    gReverseBytes(wide, wide, 20);  // longer than 16: left alone
    EXPECT_EQ(wide[0], 1);
}

TEST(SinTable, WholeDegreesWithTheCosinesFromNinety) {
    gInitSinTable();
    EXPECT_FLOAT_EQ(g_SinTable[90], 1.0f);
    // The cosines are no table of their own but the sines read from index 90 on, as cos(d) = sin(d
    // + 90). So g_CosTable[180] is g_SinTable[270], which is -1, and index 449 is the cosine of
    // 359 degrees.
    EXPECT_EQ(&g_CosTable[0], &g_SinTable[90]);
    EXPECT_NEAR(g_SinTable[449], std::sin(449.0 * 3.14159265358979 / 180.0), 1e-6);
    EXPECT_NEAR(g_CosTable[180], -1.0f, 1e-6f);
    EXPECT_NEAR(g_SinTable[30], 0.5f, 1e-6f);
}

}  // namespace
