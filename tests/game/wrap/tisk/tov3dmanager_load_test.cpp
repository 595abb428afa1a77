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
#include "tests/fixtures/memory_thread.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace tov3dmanager_load_test {
namespace {

uint32_t U32(const void* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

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
        g_Tov3DManager = nullptr;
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
    {
        // The texture block goes to the memory thread once its textures are
        // made (the packed form's textures come from the decoded image).
        fixtures::RecordingMemoryThread memory;
        EXPECT_EQ(manager->mLoadArchiveSync(pack.get(), "a.obf", 0, false), 0);
        EXPECT_EQ(memory.freed().size(), 1u);
    }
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

namespace tov3dmanager_load_test {
namespace {

TEST_F(ObfLoadTest, ALooseFileLoadsAtOnceAndABadOneLeavesTheRowEmpty) {
    const std::vector<uint8_t> file = fixtures::WriteObf(ThreeTextureSpec());
    writeFile("model.obf", file);
    std::vector<uint8_t> truncated = file;
    truncated.resize(file.size() - 3);
    writeFile("short.obf", truncated);
    std::vector<uint8_t> badVertex = file;
    badVertex[fixtures::ObfRecordOffset(badVertex, kObfPrimitives, 1) + 48] = 99;
    writeFile("vertex.obf", badVertex);
    writeFile("tiny.obf", {1, 2, 3});
    manager->mInit(nullptr, 0);
    const int32_t used = g_TexturePool->mGetUsedCount();
    {
        fixtures::RecordingMemoryThread memory;
        ASSERT_FALSE(tovLoadObjectFileSync("model.obf", 3));
        EXPECT_EQ(memory.freed().size(), 1u) << "the texture block goes to the memory thread";
    }
    const stcObfFile* row = manager->mGetRow(3);
    EXPECT_EQ(row->textureCount, 3u);
    EXPECT_EQ(row->ownsData, 1);
    EXPECT_EQ(row->textureInfo[4 * 1 + 0], 2);
    EXPECT_EQ(std::memcmp(row->modelData, file.data() + 48, 100), 0);
    EXPECT_TRUE(manager->mIsLoaded(3));
    EXPECT_NE(tovGetRowVertexData(3), nullptr) << "the wrapper converts the vertices";
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), used + 3);
    for (const char* bad : {"short.obf", "vertex.obf", "tiny.obf", "missing.obf"}) {
        EXPECT_TRUE(manager->mLoadFileSync(bad, 5)) << bad;
        EXPECT_EQ(manager->mGetRow(5)->modelData, nullptr) << bad;
        EXPECT_FALSE(manager->mIsLoaded(5)) << bad;
        EXPECT_EQ(g_TexturePool->mGetUsedCount(), used + 3) << bad << ": no texture made or kept";
    }
    // Loading again over the loaded row replaces it; the old one waits.
    EXPECT_FALSE(manager->mLoadFileSync("model.obf", 3));
    EXPECT_EQ(manager->mPendingCount(), 1);
}

TEST_F(ObfLoadTest, TheSingleStepsReadWhatTheirStatesRead) {
    const std::vector<uint8_t> plain = fixtures::WriteObf(ThreeTextureSpec());
    std::vector<uint8_t> damaged = plain;
    damaged[fixtures::ObfRecordOffset(damaged, kObfPrimitives, 1) + 48] = 99;
    auto pack = open({{"a.obf", plain}, {"small.obf", {1, 2, 3, 4, 5, 6, 7, 8}}, {"a.lzs", Packed(plain)},
                      {"bad.lzs", Packed(damaged)}});
    // The header and then the model data it names.
    EXPECT_EQ(manager->mReadHeader(pack.get(), "a.obf", 2), 0);
    tovWaitFileIdle(pack.get());
    EXPECT_EQ(manager->mReadModelData(pack.get(), "a.obf", 2), 0);
    tovWaitFileIdle(pack.get());
    // A header that does not fit the entry it is read for is refused.
    EXPECT_EQ(manager->mReadModelData(pack.get(), "small.obf", 2), 1);
    struct Refused {
        const char* what;
        int32_t (clsTov3DManager::*step)(clsFileBase*, const char*, int32_t);
    };
    const Refused refused[] = {{"header", &clsTov3DManager::mReadHeader},
                               {"model data", &clsTov3DManager::mReadModelData},
                               {"whole file", &clsTov3DManager::mReadWholeFile}};
    for (const Refused& r : refused) EXPECT_EQ(((*manager).*r.step)(pack.get(), "missing.obf", 2), 1) << r.what;
    // The packed file read whole, then decoded into the row.
    EXPECT_EQ(manager->mDecodeAndBuild(2), 1) << "no file buffer";
    const int32_t used = g_TexturePool->mGetUsedCount();
    ASSERT_EQ(manager->mReadWholeFile(pack.get(), "a.lzs", 2), 0);
    tovWaitFileIdle(pack.get());
    EXPECT_EQ(manager->mDecodeAndBuild(2), 0);
    EXPECT_EQ(manager->mGetRow(2)->ownsData, 1);
    EXPECT_EQ(manager->mGetRow(2)->vertexCount, 6u);
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), used + 3);
    EXPECT_EQ(manager->mDecodeAndBuild(2), 1) << "the buffer went with the build";
    ASSERT_EQ(manager->mReadWholeFile(pack.get(), "bad.lzs", 3), 0);
    tovWaitFileIdle(pack.get());
    EXPECT_EQ(manager->mDecodeAndBuild(3), 1);
    EXPECT_EQ(manager->mGetRow(3)->modelData, nullptr);
}

// Meshes: 0 of primitives {0, 1, 2}, 1 of {3, 4}, 2 of {0}; primitive p
// has p + 1 vertices of its own, textured with texture p % 3.
fixtures::ObfSpec FiveMeshPrimitivesSpec() {
    fixtures::ObfSpec spec = ThreeTextureSpec();
    spec.meshIds = {{40, 0}, {41, 1}, {42, 2}};
    spec.meshes.resize(3);
    spec.meshes[0].primitives = {0, 1, 2};
    spec.meshes[0].uStep = 0.5f;
    spec.meshes[1].primitives = {3, 4};
    spec.meshes[2].primitives = {0};
    spec.primitives.clear();
    spec.vertices.clear();
    uint32_t next = 0;
    for (int p = 0; p < 5; ++p) {
        fixtures::ObfPrimitive primitive;
        primitive.texture = p % 3;
        primitive.rgba[0] = static_cast<uint8_t>(10 * p);
        for (int v = 0; v <= p; ++v) {
            primitive.indices.push_back(next++);
            fixtures::ObfVertex vertex;
            vertex.position[0] = static_cast<float>(next);
            spec.vertices.push_back(vertex);
        }
        spec.primitives.push_back(primitive);
    }
    spec.nodes[0].mesh = 0;
    spec.nodes[1].mesh = 1;
    return spec;
}

TEST_F(ObfLoadTest, ASubsetRowCopiesItsMeshesRenumberedAndSharesTheTextures) {
    const std::vector<uint8_t> file = fixtures::WriteObf(FiveMeshPrimitivesSpec());
    manager->mInit(nullptr, 0);
    const int32_t used = g_TexturePool->mGetUsedCount();
    ASSERT_TRUE(manager->mBuildFromImage(file.data(), file.size(), 0));
    const stcObfFile* source = manager->mGetRow(0);
    const int32_t meshes[] = {1, 0};
    ASSERT_TRUE(manager->mBuildSubsetRow(0, 9, 2, meshes, 2));
    const stcObfFile* subset = manager->mGetRow(9);
    EXPECT_EQ(subset->version, 2);
    EXPECT_EQ(subset->sectionCount[kObfMeshIds], 2u);
    EXPECT_EQ(subset->sectionCount[kObfModelIds], 2u);
    EXPECT_EQ(subset->sectionCount[kObfMeshes], 2u);
    EXPECT_EQ(subset->sectionCount[kObfPrimitives], 5u);
    for (int s : {kObfModels, kObfNodes, kObfKeySets, kObfKeys}) EXPECT_EQ(subset->sectionCount[s], 0u) << s;
    EXPECT_EQ(subset->ownsData, 1);
    EXPECT_EQ(subset->sharesTextures, 1);
    EXPECT_EQ(subset->textures, source->textures);
    EXPECT_EQ(subset->textureCount, 3u);
    // The block reads back as a sound file of its own (its texture indices
    // are the source's, so the check is shown a file without textures).
    std::vector<uint8_t> image(48 + subset->modelDataSize);
    std::memcpy(image.data(), &subset->header, 48);
    std::memcpy(image.data() + 48, subset->modelData, subset->modelDataSize);
    for (uint32_t p = 0; p < 5; ++p) {
        const uint32_t at = 48 + static_cast<uint32_t>(subset->section[kObfPrimitives] - subset->modelData) +
                            U32(subset->section[kObfPrimitives] + 4 + 4 * p);
        std::memset(image.data() + at + 4, 0xFF, 4);
    }
    stcObfHeader header{};
    stcObfLayout layout{};
    const char* reason = tovCheckObjectFileImage(image.data(), image.size(), &header, &layout);
    ASSERT_EQ(reason, nullptr) << reason;
    EXPECT_EQ(layout.vertexCount, 15u);
    // Primitives in the chosen order: source 3, 4, then 0, 1, 2; their
    // vertices renumbered from 0 and copied in that order.
    const int sourcePrimitive[] = {3, 4, 0, 1, 2};
    uint32_t expectedVertex = 0;
    auto record = [](const stcObfFile* row, int section, uint32_t index) {
        return row->section[section] + U32(row->section[section] + 4 + 4 * index);
    };
    for (uint32_t p = 0; p < 5; ++p) {
        const uint8_t* copy = record(subset, kObfPrimitives, p);
        const uint8_t* original = record(source, kObfPrimitives, static_cast<uint32_t>(sourcePrimitive[p]));
        EXPECT_EQ(std::memcmp(copy, original, 48), 0) << p;
        for (uint32_t v = 0; v < U32(copy); ++v) {
            EXPECT_EQ(U32(copy + 48 + 4 * v), expectedVertex) << p;
            EXPECT_EQ(std::memcmp(subset->vertices + 60 * expectedVertex,
                                  source->vertices + 60 * U32(original + 48 + 4 * v), 60),
                      0)
                << p << " " << v;
            ++expectedVertex;
        }
    }
    EXPECT_EQ(subset->vertexCount, expectedVertex);
    const uint8_t* mesh1 = record(subset, kObfMeshes, 1);
    EXPECT_EQ(U32(mesh1), 3u);
    EXPECT_EQ(U32(mesh1 + 28), 2u) << "mesh 0 of the source comes second";
    EXPECT_EQ(std::memcmp(mesh1 + 4, record(source, kObfMeshes, 0) + 4, 24), 0);
    // Bad requests leave the target as it was.
    const int32_t outside[] = {0, 3};
    EXPECT_FALSE(manager->mBuildSubsetRow(0, 9, 2, outside, 0));
    EXPECT_FALSE(manager->mBuildSubsetRow(4, 10, 1, meshes, 0)) << "empty source";
    EXPECT_FALSE(manager->mBuildSubsetRow(0, 10, -1, meshes, 0));
    EXPECT_EQ(manager->mGetRow(9)->sectionCount[kObfPrimitives], 5u);
    // The subset's release leaves the source's textures alive.
    manager->mSetReleaseImmediate(9, 1);
    manager->mUnloadRow(9);
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), used + 3);
    manager->mSetReleaseImmediate(0, 1);
    manager->mUnloadRow(0);
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), used);
}

TEST_F(ObfLoadTest, ARowBuildsOverAnImageInParts) {
    const std::vector<uint8_t> file = fixtures::WriteObf(ThreeTextureSpec());
    stcObfHeader header{};
    ASSERT_TRUE(tovReadObfHeader(file.data(), file.size(), &header));
    const uint8_t* data = file.data() + 48;
    const size_t dataSize = header.textureOffset - 48;
    const std::vector<uint8_t> block(file.begin() + header.textureOffset, file.end());
    const int32_t used = g_TexturePool->mGetUsedCount();
    struct Case {
        const char* name;
        size_t dataSize;
        const uint8_t* textures;
        size_t textureSize;
        bool built;
    };
    const Case cases[] = {
        {"textures from the image", file.size() - 48, nullptr, 0, true},
        {"textures apart", dataSize, block.data(), block.size(), true},
        {"data cut short", dataSize - 4, block.data(), block.size(), false},
        {"no texture block in the data", dataSize, nullptr, 0, false},
        {"texture block cut short", dataSize, block.data(), block.size() - 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager->mBuildFromImage(file.data(), data, c.dataSize, c.textures, c.textureSize, 1), c.built)
            << c.name;
        EXPECT_EQ(manager->mGetRow(1)->modelData != nullptr, c.built) << c.name;
        EXPECT_EQ(manager->mGetRow(1)->ownsData, 0) << c.name;
        EXPECT_EQ(g_TexturePool->mGetUsedCount(), used + (c.built ? 3 : 0)) << c.name;
        manager->mSetReleaseImmediate(1, 1);
        manager->mUnloadRow(1);
    }
}

}  // namespace
}  // namespace tov3dmanager_load_test
