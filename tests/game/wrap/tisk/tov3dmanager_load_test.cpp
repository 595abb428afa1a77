// Paced and synchronous loads of 3D object files through an archive reader:
// the state sequence, one texture per step, packed files, and damaged files
// that fail their load and leave the row free for another.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/intrusive_ptr.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace tov3dmanager_load_test {
namespace {

fixtures::ObfSpec ThreeTextureSpec() {
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    spec.textures = {{1, 0, 0, {1, 2, 3, 4}}, {2, 4, 0, {5, 6}}, {1, 3, 1, {7}}};
    spec.primitives[0].texture = 1;
    return spec;
}

std::vector<uint8_t> Packed(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> packed = {0x50, 0x4B, 0, 0};
    const std::vector<uint8_t> stream = fixtures::EncodeLzs(plain);
    packed.insert(packed.end(), stream.begin(), stream.end());
    return packed;
}

class ObfLoadTest : public tisktest::ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        tovCreateTexturePool();
        manager.reset(new clsTov3DManager());
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        manager.reset();
        tovDestroyTexturePool();
        ArchiveTest::TearDown();
    }

    Zant::Core::intrusive_ptr<clsFileBase> open(const std::vector<fixtures::TovPackEntryBytes>& entries) {
        writeFile("objects.dat", fixtures::MakeTovPack(entries));
        Zant::Core::intrusive_ptr<clsFileBase> pack(new clsFile_TOV());
        EXPECT_TRUE(pack->mOpen("objects.dat"));
        return pack;
    }

    // Calls the step until it stops answering 0; the states it went through.
    std::vector<int32_t> run(clsFileBase* reader, const char* name, int32_t row, bool compressed, int32_t* result) {
        std::vector<int32_t> states;
        for (int call = 0; call < 100; ++call) {
            *result = manager->mLoadObjectFile(reader, name, row, compressed);
            states.push_back(manager->mLoadState(row));
            if (*result != 0) break;
            tovWaitFileIdle(reader);
        }
        return states;
    }

    std::unique_ptr<clsTov3DManager> manager;
};

TEST_F(ObfLoadTest, APacedLoadCreatesOneTexturePerStepAndFinishes) {
    const std::vector<uint8_t> file = fixtures::WriteObf(ThreeTextureSpec());
    auto pack = open({{"chara.obf", file}});
    const int32_t used = g_TexturePool->mGetUsedCount();
    std::vector<int32_t> textures;
    int32_t result = 0;
    for (int call = 0; call < 20 && result == 0; ++call) {
        result = manager->mLoadObjectFile(pack.get(), "chara.obf", 4, false);
        if (manager->mLoadState(4) == 5 || result == 1) textures.push_back(g_TexturePool->mGetUsedCount() - used);
        tovWaitFileIdle(pack.get());
    }
    ASSERT_EQ(result, 1);
    // The step that reads the block, then one texture a step.
    EXPECT_EQ(textures, (std::vector<int32_t>{0, 1, 2, 3}));
    const stcObfFile* row = manager->mGetRow(4);
    EXPECT_EQ(row->TextureLoadCount, 0u);
    EXPECT_EQ(row->textureCount, 3u);
    EXPECT_EQ(row->ownsData, 1);
    EXPECT_EQ(row->textureInfo[4 * 1 + 0], 2) << "frame count";
    EXPECT_EQ(row->textureInfo[4 * 2 + 2], 3) << "duration";
    EXPECT_EQ(row->vertexCount, 6u);
    EXPECT_TRUE(manager->mIsLoaded(4));
    EXPECT_TRUE(manager->mIsIdle());
    EXPECT_EQ(manager->mLoadObjectFile(pack.get(), "chara.obf", 4, false), 1) << "finished rows answer at once";
    // Released with the row, three drawn frames later.
    manager->mReleaseRow(4);
    for (int step = 0; step < 3; ++step) manager->mProcessPendingReleases();
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), used);
}

TEST_F(ObfLoadTest, TheStatesFollowEachOtherAndTheRowIsBusyMeanwhile) {
    auto pack = open({{"a.obf", fixtures::WriteObf(fixtures::SmallObfSpec())}});
    int32_t result = 0;
    const std::vector<int32_t> states = run(pack.get(), "a.obf", 1, false, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 4, kTovLoadFinished}));
    // Busy while a step is pending.
    manager->mReleaseRow(1);
    EXPECT_EQ(manager->mLoadObjectFile(pack.get(), "a.obf", 1, false), 0);
    EXPECT_FALSE(manager->mIsIdle());
    tovWaitFileIdle(pack.get());
}

TEST_F(ObfLoadTest, APackedEntryLoadsThroughStatesSixAndSeven) {
    const std::vector<uint8_t> plain = fixtures::WriteObf(ThreeTextureSpec());
    auto pack = open({{"efct.lzs", Packed(plain)}});
    manager->mReleaseRow(2);
    const int32_t used = g_TexturePool->mGetUsedCount();
    int32_t result = 0;
    const std::vector<int32_t> states = run(pack.get(), "efct.lzs", 2, true, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(states, (std::vector<int32_t>{7, kTovLoadFinished}));
    EXPECT_EQ(manager->mGetRow(2)->ownsData, 1);
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), used + 3);
}

TEST_F(ObfLoadTest, DamagedFilesFailTheirLoadAndFreeTheRow) {
    std::vector<uint8_t> badVertex = fixtures::WriteObf(ThreeTextureSpec());
    badVertex[fixtures::ObfRecordOffset(badVertex, kObfPrimitives, 1) + 48] = 99;
    std::vector<uint8_t> badTexture = fixtures::WriteObf(ThreeTextureSpec());
    badTexture[fixtures::ObfRecordOffset(badTexture, kObfPrimitives, 0) + 4] = 3;  // only 3 textures
    std::vector<uint8_t> badSize = fixtures::WriteObf(fixtures::SmallObfSpec());
    badSize[0] += 16;  // longer than the entry
    struct Case {
        const char* name;
        bool compressed;
    };
    auto pack = open({{"vertex.obf", badVertex},
                      {"texture.obf", badTexture},
                      {"size.obf", badSize},
                      {"packed.lzs", Packed(badVertex)},
                      {"garbage.lzs", {1, 2, 3, 4, 5, 6, 7, 8}}});
    const Case cases[] = {{"vertex.obf", false}, {"texture.obf", false}, {"size.obf", false},
                          {"packed.lzs", true}, {"garbage.lzs", true}, {"missing.obf", false}};
    const int32_t used = g_TexturePool->mGetUsedCount();
    for (const Case& c : cases) {
        manager->mReleaseRow(6);
        int32_t result = 0;
        run(pack.get(), c.name, 6, c.compressed, &result);
        EXPECT_EQ(result, -1) << c.name;
        EXPECT_EQ(manager->mGetRow(6)->modelData, nullptr) << c.name;
        EXPECT_TRUE(manager->mIsIdle()) << c.name;
        EXPECT_EQ(g_TexturePool->mGetUsedCount(), used) << c.name;
        EXPECT_EQ(manager->mLoadArchiveSync(pack.get(), c.name, 6, c.compressed), 1) << c.name;
        EXPECT_EQ(manager->mGetRow(6)->modelData, nullptr) << c.name;
    }
}

TEST_F(ObfLoadTest, ASynchronousLoadDoesEverythingAtOnce) {
    const std::vector<uint8_t> plain = fixtures::WriteObf(ThreeTextureSpec());
    auto pack = open({{"a.obf", plain}, {"b.lzs", Packed(plain)}});
    const int32_t used = g_TexturePool->mGetUsedCount();
    EXPECT_EQ(manager->mLoadArchiveSync(pack.get(), "a.obf", 0, false), 0);
    EXPECT_EQ(manager->mLoadArchiveSync(pack.get(), "b.lzs", 1, true), 0);
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), used + 6);
    for (int32_t row : {0, 1}) {
        EXPECT_EQ(manager->mGetRow(row)->vertexCount, 6u) << row;
        EXPECT_EQ(std::memcmp(manager->mGetRow(row)->modelData, plain.data() + 48, 100), 0) << row;
        EXPECT_TRUE(manager->mBuildVertices(row)) << row;
    }
    // Loading again over a loaded row replaces it.
    EXPECT_EQ(manager->mLoadArchiveSync(pack.get(), "a.obf", 0, false), 0);
    EXPECT_EQ(manager->mPendingCount(), 1);
}

}  // namespace
}  // namespace tov3dmanager_load_test
