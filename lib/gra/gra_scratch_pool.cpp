/*
 * Keeps GPU buffers in lists by power-of-two size class so that they can be handed out again
 * without being created anew. The fill step makes the first stock, get takes the next unused
 * buffer of a class or adds one to its list, and clearCounts starts every class again from its
 * first buffer. A lock guards the lists in get and release, while the use counts are atomic.
 */
#include "gra/gra_mgr.h"
#include "gra/gra_mgr_internal.h"

namespace gpu = platform::gpu;

namespace Zant::Gra {

using namespace Detail;

namespace {

constexpr uint32_t kFilledClasses = 10;
constexpr uint32_t kSmallestSize = 8;

gpu::Buffer* CreateScratchBuffer(gpu::Device* device, uint32_t size, uint32_t bindFlag) {
    gpu::BufferDesc desc{};
    desc.byteWidth = size;
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = bindFlag;
    gpu::Buffer* buffer = nullptr;
    const gpu::Result result = device->createBuffer(desc, nullptr, &buffer);
    if (gpu::Failed(result)) {
        ShowGraWarning("ERROR_CODE:%x\nPROCESS_NUMBER:301\nFailed to create scratch vertex buffer.", result);
        return nullptr;
    }
    return buffer;
}

}  // namespace

void CGraScratchBufferPool::fill(gpu::Device* device, uint32_t flag) {
    release();
    bindFlag = flag;
    for (uint32_t i = 0; i < kFilledClasses; ++i) {
        // Smaller classes get more buffers: class 0 has 200 of 8 bytes, class 9 has 20 of 4096
        // bytes.
        const uint32_t count = 200 - 20 * i;
        buffers[i].reserve(count);
        for (uint32_t n = 0; n < count; ++n)
            buffers[i].push_back(CreateScratchBuffer(device, kSmallestSize << i, flag));
    }
}

void CGraScratchBufferPool::release() {
    Core::CScopedLock guard(lock);
    for (Core::CEngineVector<gpu::Buffer*>& list : buffers) {
        for (gpu::Buffer*& buffer : list) ReleaseGpu(buffer);
        list.clear();
    }
    clearCounts();
}

void CGraScratchBufferPool::clearCounts() {
    for (std::atomic<int32_t>& count : useCounts) count.store(0, std::memory_order_relaxed);
}

gpu::Buffer* CGraScratchBufferPool::get(gpu::Device* device, uint32_t size) {
    // The class size must exceed the request, so 7 bytes fit class 0 (8 bytes) but 8 bytes go to
    // class 1 (16 bytes).
    uint32_t sizeClass = 0;
    while (sizeClass < kClassCount && size >= kSmallestSize << sizeClass) ++sizeClass;
    if (sizeClass == kClassCount) return nullptr;
    const auto use = static_cast<size_t>(useCounts[sizeClass].fetch_add(1));
    {
        Core::CScopedLock guard(lock);
        if (use < buffers[sizeClass].size()) {
            gpu::Buffer* buffer = buffers[sizeClass][use];
            // The pool keeps its own reference; this one belongs to the caller.
            if (buffer) buffer->addRef();
            return buffer;
        }
    }
    gpu::Buffer* buffer = CreateScratchBuffer(device, kSmallestSize << sizeClass, bindFlag);
    if (!buffer) return nullptr;
    buffer->addRef();  // one for the pool, one for the caller
    Core::CScopedLock guard(lock);
    buffers[sizeClass].push_back(buffer);
    return buffer;
}

}  // namespace Zant::Gra
