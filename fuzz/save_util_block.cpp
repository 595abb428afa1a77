// Stored blocks of the save utility's game saves from outside bytes, loaded
// as the save menu task loads them. With the first byte even the rest is the
// stored block as it stands; with it odd the rest are patches over a zero
// image (8 bytes each: a little-endian offset modulo the image size and 4
// bytes to write there, the first patch's value taken as the work version),
// packed in one zlib layer as a save packs it. A block that loads leaves
// the work at the current version; one that is refused leaves the running
// game work as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "file/cmp_buffer.h"
#include "game/add/task/savetask/save_util_task.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

std::vector<uint8_t> PatchedBlock(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(kGameWorkSize, 0);
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint32_t offset = at == 0 ? 0 : Zant::Core::ReadU32(data + at) % (kGameWorkSize - 3);
        std::memcpy(image.data() + offset, data + at + 4, 4);
    }
    void* layer = nullptr;
    uint32_t layerSize = 0;
    if (!PackCmpZlib(image.data(), static_cast<uint32_t>(image.size()), &layer, &layerSize, 1)) std::abort();
    std::vector<uint8_t> block(static_cast<uint8_t*>(layer), static_cast<uint8_t*>(layer) + layerSize);
    MemFree(layer);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<uint8_t> block =
        (data[0] & 1) ? PatchedBlock(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    // A marker the refusal must leave in place.
    g_GameWork.version = 0xC0FFEE;
    g_GameWork.leaderLevel = 12345;
    const bool loaded = gLoadSaveUtilBlock(block.data(), static_cast<uint32_t>(block.size()));
    if (loaded && g_GameWork.version != kGameWorkVersion) std::abort();
    if (!loaded && (g_GameWork.version != 0xC0FFEE || g_GameWork.leaderLevel != 12345)) std::abort();
    return 0;
}
