// Fuzz target: the 3D object file reader. A file it accepts is then walked
// the way the draw and the motion walk it (every record, index, key and
// texture record), so that sanitizers see any read the checks let through;
// and it is built into a row, its models and meshes set up, moved and drawn
// (no packets are made without a frame), and a subset row built from it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_order.h"
#include "game/wrap/tisk/other/tov3dobject.h"
#include "game/wrap/tisk/other/tov3dobjectfile.h"

namespace {

volatile uint32_t g_Sink;

// Rows 0 and 1 of one manager with a small node pool, made once.
clsTov3DManager* Manager() {
    static std::vector<uint8_t> pool(kTovModelNodeUnit * 64);
    static clsTov3DManager* manager = [] {
        auto* made = new clsTov3DManager();
        made->mInit(pool.data(), pool.size());
        return made;
    }();
    return manager;
}

void BuildAndDraw(const std::vector<uint8_t>& file) {
    clsTov3DManager* manager = Manager();
    for (int32_t row : {0, 1}) manager->mSetReleaseImmediate(row, 1);
    if (!tovBuildObjectRowFromImage(file.data(), file.size(), 0)) return;
    const stcObfFile* row = manager->mGetRow(0);
    for (uint32_t m = 0; m < row->sectionCount[kObfModels] && m < 4; ++m) {
        C_TovModel model;
        model.mInit();
        if (!model.mSetupByIndex(0, static_cast<int32_t>(m))) continue;
        model.mSpeed = 2.5f;
        for (int step = 0; step < 3; ++step) {
            model.mUpdate();
            model.mDraw();
        }
        tovReleaseModelInstances(&model);
    }
    std::vector<int32_t> meshes;
    for (uint32_t m = 0; m < row->sectionCount[kObfMeshes] && m < 4; ++m) {
        meshes.push_back(static_cast<int32_t>(m));
        C_TovMesh mesh;
        mesh.mInit();
        if (!mesh.mSetupByIndex(0, static_cast<int32_t>(m))) continue;
        mesh.mUpdate();
        mesh.mDraw();
    }
    if (manager->mBuildSubsetRow(0, 1, static_cast<int32_t>(meshes.size()), meshes.data(), 1) &&
        manager->mBuildVertices(1)) {
        for (int32_t m = 0; m < static_cast<int32_t>(meshes.size()); ++m) {
            C_TovMesh mesh;
            mesh.mInit();
            if (mesh.mSetupById(1, m)) mesh.mDraw();
        }
    }
    manager->mUnloadRow(1);
    manager->mUnloadRow(0);
}

uint32_t Record(const uint8_t* data, const stcObfLayout& layout, uint32_t section, uint32_t index) {
    const uint32_t start = layout.sectionStart[section];
    return start + Zant::Core::ReadU32(data + start + 4 + 4 * index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    // An exact copy, so that a read one byte past the file is seen.
    std::vector<uint8_t> file(input, input + size);
    stcObfHeader header{};
    stcObfLayout layout{};
    if (tovCheckObjectFileImage(file.data(), file.size(), &header, &layout)) return 0;
    std::vector<uint8_t> model(file.begin() + 48, file.begin() + 48 + layout.modelDataSize);
    const uint8_t* data = model.data();
    uint32_t sum = 0;
    for (uint32_t m = 0; m < layout.sectionCount[kObfModels]; ++m) {
        const uint8_t* entry = data + Record(data, layout, kObfModels, m);
        const uint32_t nodes = Zant::Core::ReadU32(entry);
        for (uint32_t n = 0; n < nodes; ++n) {
            const uint32_t node = Zant::Core::ReadU32(entry + 28 + 4 * n);
            const uint8_t* record = data + Record(data, layout, kObfNodes, node);
            const uint32_t sets = Zant::Core::ReadU32(record + 8);
            if (!layout.sectionPresent[kObfKeySets] || !layout.sectionPresent[kObfKeys]) continue;
            for (uint32_t k = 0; k < sets; ++k) {
                const uint32_t set = Zant::Core::ReadU32(record + 12 + 4 * k);
                for (uint32_t c = 0; c < 10; ++c) {
                    const uint32_t key = Zant::Core::ReadU32(data + layout.sectionStart[kObfKeySets] + 40 * set + 4 * c);
                    sum += Zant::Core::ReadU32(data + layout.sectionStart[kObfKeys] + 16 * key + 12);
                }
            }
        }
    }
    for (uint32_t m = 0; m < layout.sectionCount[kObfMeshes]; ++m) {
        const uint8_t* mesh = data + Record(data, layout, kObfMeshes, m);
        const uint32_t primitives = Zant::Core::ReadU32(mesh);
        for (uint32_t p = 0; p < primitives; ++p) {
            const uint32_t index = Zant::Core::ReadU32(mesh + 28 + 4 * p);
            const uint8_t* primitive = data + Record(data, layout, kObfPrimitives, index);
            sum += primitive[40];
            const uint32_t vertices = Zant::Core::ReadU32(primitive);
            for (uint32_t v = 0; v < vertices; ++v) {
                const uint32_t vertex = Zant::Core::ReadU32(primitive + layout.primitiveHeader + 4 * v);
                sum += data[layout.vertexStart + layout.vertexStride * vertex + layout.vertexStride - 1];
            }
        }
    }
    if (header.textureOffset) {
        std::vector<uint8_t> block(file.begin() + header.textureOffset, file.begin() + header.fileSize);
        for (uint32_t t = 0; t < layout.textureCount; ++t) {
            const stcObfTextureRecord record = tovGetObfTextureRecord(block.data(), block.size(), t);
            if (record.imageSize) sum += record.image[record.imageSize - 1];
        }
    }
    g_Sink = sum;
    BuildAndDraw(file);
    return 0;
}
