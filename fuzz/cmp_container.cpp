// Fuzz target: a whole compression container, peeled by CCmpBuffer::decode
// (copied and borrowed) and read by DecodeCmpLayer, headers included.
#include <vector>

#include "core/memory/heap.h"
#include "file/cmp_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool lz4Loaded = LoadLz4Library();
    (void)lz4Loaded;
    if (size == 0 || size > UINT32_MAX) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const auto count = static_cast<uint32_t>(size);

    Zant::Core::CCmpBuffer copied(bytes.data(), count);
    copied.decode();
    Zant::Core::CCmpBuffer borrowed(bytes.data(), 0, count);
    std::vector<uint8_t> destination(4096);
    borrowed.decode(destination.data(), static_cast<uint32_t>(destination.size()));

    void* out = nullptr;
    uint32_t outSize = 0;
    if (DecodeCmpLayer(bytes.data(), count, &out, &outSize)) MemFree(out);
    return 0;
}
