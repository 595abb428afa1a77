// The 3D manager wrappers of the scene helpers: the subset-row build the map
// code asks for with a list of 16-bit mesh ids.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/obf_writer.h"

namespace scene_helpers_test {
namespace {

uint32_t U32(const void* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// A section opens with a 4-byte word, followed by one 32-bit offset per record, counted from the
// section start. For index 1 the offset is read at byte 8. The index is not checked here, so
// compare it with sectionCount first.
const uint8_t* Record(const stcObfFile* row, int section, uint32_t index) {
    return row->section[section] + U32(row->section[section] + 4 + 4 * index);
}

class SceneHelpersRows : public ::testing::Test {
protected:
    void SetUp() override {
        tovCreateTexturePool();
        manager.reset(new clsTov3DManager());
        manager->mInit(nullptr, 0);
        // gLoad3DFileRows takes no manager argument, so the rows can only be checked if this
        // manager is the global one.
        ASSERT_EQ(g_Tov3DManager, manager.get());
        fixtures::ObfSpec spec = fixtures::SmallObfSpec();
        // Meshes told apart by their texture steps.
        spec.meshes[0].uStep = 0.25f;
        spec.meshes[1].uStep = 0.5f;
        file = fixtures::WriteObf(spec);
        ASSERT_TRUE(manager->mBuildFromImage(file.data(), file.size(), 10));
    }
    // The manager goes before the texture pool it was built over, and the global is cleared for
    // the test below that asserts it is null.
    void TearDown() override {
        manager.reset();
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
    }

    std::unique_ptr<clsTov3DManager> manager;
    std::vector<uint8_t> file;
};

TEST_F(SceneHelpersRows, FileRowsBuildTheTargetFromTheListedMeshesInListOrder) {
    const uint16_t reversed[] = {1, 0};
    const uint16_t beyond[] = {0, 2};
    // Read as a signed 16-bit number this id would be -32768 and would pass a check against the
    // upper bound alone.
    const uint16_t high[] = {0x8000};
    struct Case {
        const char* name;
        const uint16_t* ids;
        int32_t count;
        std::vector<uint32_t> sourceMeshes;  // empty: the target stays unbuilt
    };
    const Case cases[] = {
        {"both, reversed", reversed, 2, {1, 0}},
        {"first of the list only", reversed, 1, {1}},
        {"null list", nullptr, 2, {}},
        {"negative count", reversed, -1, {}},
        {"id past the meshes", beyond, 2, {}},
        {"high id widened, not negative", high, 1, {}},
    };
    const stcObfFile* source = manager->mGetRow(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The return value is 0 for built and refused lists alike, so only the state of the target
        // row tells them apart.
        EXPECT_EQ(gLoad3DFileRows(10, 15, c.count, c.ids, 0), 0);
        const stcObfFile* target = manager->mGetRow(15);
        ASSERT_NE(target, nullptr);
        if (c.sourceMeshes.empty()) {
            EXPECT_EQ(target->modelData, nullptr);
            continue;
        }
        ASSERT_NE(target->modelData, nullptr);
        ASSERT_EQ(target->sectionCount[kObfMeshes], c.sourceMeshes.size());
        for (uint32_t m = 0; m < c.sourceMeshes.size(); ++m) {
            // The mesh fields after the primitive count, as in the source.
            EXPECT_EQ(std::memcmp(Record(target, kObfMeshes, m) + 4, Record(source, kObfMeshes, c.sourceMeshes[m]) + 4, 24),
                      0)
                << "mesh " << m;
        }
        // Every case builds into row 15. Without this unload the null list case would still find
        // the model left by the case before it.
        manager->mSetReleaseImmediate(15, 1);
        manager->mUnloadRow(15);
    }
}

TEST(SceneHelpersNoManager, FileRowsWithoutAManagerDoNothing) {
    ASSERT_EQ(g_Tov3DManager, nullptr);
    const uint16_t ids[] = {0};
    EXPECT_EQ(gLoad3DFileRows(10, 15, 1, ids, 0), 0);
}

}  // namespace
}  // namespace scene_helpers_test
