/*
 * Holds shader data as CPU copies in the frame heap and mirrors them with device buffers and, for
 * structured data, views. One table row per kind decides usage, access, binding and the sub-heap
 * that supplies the memory. Creation has a fixed order: old device objects go, the base class
 * remakes the CPU copies, then device buffers are filled from them. After that currentCopy is the
 * shared index: it picks the copy a writer fills, its dirty flag, and the buffer or view the
 * getters hand out.
 */
#include "gra/gra_shader_resource_buffer.h"

#include <algorithm>
#include <cstring>

#include "core/memory/free_list.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_gpu_access.h"

namespace gpu = platform::gpu;

namespace Zant::Gra {

namespace {

Core::Memory::CFreeListThreadSafe<CGraShaderResourceBuffer, 256> g_ResourceBufferPool;

// Usage applies to both buffer modes; constantAccess is read for constant buffers,
// structuredAccess and structuredBind for structured ones. secondHeap puts the CPU copies in the
// dynamic heap instead of the static one.
struct KindInfo {
    gpu::Usage usage;
    uint32_t constantAccess;
    uint32_t structuredAccess;
    uint32_t structuredBind;
    bool secondHeap;
};

// Indexed by kind, so the row order must not change. Kind 3 alone is dynamic and open to the CPU;
// kinds 0 and 3 can also be bound for unordered access.
constexpr KindInfo kKinds[] = {
    {gpu::Usage::Default, 0, 0, gpu::kBindShaderResource | gpu::kBindUnorderedAccess, false},
    {gpu::Usage::Default, 0, 0, gpu::kBindShaderResource, false},
    {gpu::Usage::Default, 0, 0, gpu::kBindShaderResource, false},
    {gpu::Usage::Dynamic, gpu::kCpuAccessWrite, gpu::kCpuAccessRead | gpu::kCpuAccessWrite,
     gpu::kBindShaderResource | gpu::kBindUnorderedAccess, true},
    {gpu::Usage::Default, 0, 0, gpu::kBindShaderResource, true},
};

// A kind outside 0 to 4, such as -1 or 7, gets row 1: default usage, shader-resource binding and
// the static heap.
const KindInfo& Kind(int32_t kind) {
    return kind >= 0 && kind < static_cast<int32_t>(std::size(kKinds)) ? kKinds[kind] : kKinds[1];
}

// Allocation and freeing both look the heap up here, so kind must not change while copies exist.
Core::Memory::CLinkBlockHeap* SubHeap(int32_t kind) {
    if (!g_GraFrameHeap) return nullptr;
    return Kind(kind).secondHeap ? &g_GraFrameHeap->dynamicHeap : &g_GraFrameHeap->staticHeap;
}

// Value 20 with multiple 16 gives (20 + 15) / 16 * 16 = 32; a multiple of 0 leaves the value
// alone. The sum must fit in 32 bits.
uint32_t RoundUp(uint32_t value, uint32_t multiple) { return multiple ? (value + multiple - 1) / multiple * multiple : value; }

template <class T>
void Release(T*& object) {
    if (object) object->release();
    object = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- base

CGraShaderResourceBufferBase::CGraShaderResourceBufferBase(int32_t bufferKind)
    : currentCopy(0),
      copyCount(0),
      copies{},
      dirtyCount(0),
      dirty{},
      byteSize(0),
      mode(kModeNone),
      kind(bufferKind),
      formatIndex(0) {}

CGraShaderResourceBufferBase::~CGraShaderResourceBufferBase() { freeCopies(); }

uint32_t CGraShaderResourceBufferBase::ElementSize(int32_t index) {
    // Index 0 yields 0, as do indices outside the table; a stride of 0 makes the device part of
    // createStructured stop before it creates anything.
    static constexpr uint32_t kSizes[16] = {0, 2, 4, 8, 4, 8, 12, 16, 2, 4, 8, 4, 8, 12, 16, 4};
    return index >= 0 && index < 16 ? kSizes[index] : 0;
}

uint32_t CGraShaderResourceBufferBase::makeCopies(uint32_t count, uint32_t size, uint32_t alignment,
                                                  const void* initialData, uint32_t initialSize) {
    freeCopies();
    const uint32_t n = std::min(count, kMaxCopies);
    const uint32_t align = std::max(alignment, 1u);
    // Size 20 with alignment 16 allocates 32 bytes, and size 0 still allocates one alignment unit.
    // byteSize below keeps the requested size, not the block's.
    const uint32_t block = RoundUp(std::max(size, align), align);
    Core::Memory::CLinkBlockHeap* heap = SubHeap(kind);
    for (uint32_t i = 0; i < n; ++i) {
        // A failed allocation leaves a null copy that still counts in copyCount, so users of
        // copies check the pointer as well as the index.
        copies[i] = heap ? heap->alloc(block, align) : nullptr;
        dirty[i] = 0;
        if (copies[i] && initialData) std::memcpy(copies[i], initialData, std::min(initialSize, block));
    }
    copyCount = dirtyCount = n;
    byteSize = size;
    return n;
}

// Relies on copyCount being 0 in a new object. currentCopy is left as it was, which is why the
// accessors compare it with the counts.
void CGraShaderResourceBufferBase::freeCopies() {
    Core::Memory::CLinkBlockHeap* heap = SubHeap(kind);
    for (uint32_t i = 0; i < copyCount; ++i) {
        if (copies[i] && heap) heap->free(copies[i]);
        copies[i] = nullptr;
    }
    copyCount = dirtyCount = 0;
}

void CGraShaderResourceBufferBase::createConstant(uint32_t count, uint32_t size, uint32_t alignment,
                                                  const void* initialData) {
    if (size == 0) return;
    // Size 20 becomes a 32-byte buffer, yet initialSize stays 20, so the copy does not read beyond
    // the caller's data.
    makeCopies(count, std::max(RoundUp(size, 16), 16u), alignment, initialData, size);
    mode = kModeConstant;
}

void CGraShaderResourceBufferBase::createStructured(uint32_t count, int32_t index, uint32_t elementCount,
                                                    uint32_t elementSize, uint32_t alignment) {
    const uint32_t element = elementSize ? elementSize : ElementSize(index);
    makeCopies(count, elementCount * element, alignment, nullptr, 0);
    mode = kModeStructured;
    formatIndex = index;
}

void CGraShaderResourceBufferBase::clearDirty() {
    if (currentCopy < dirtyCount) dirty[currentCopy] = 0;
}

void* CGraShaderResourceBufferBase::getDataForWrite() {
    if (currentCopy >= copyCount) return nullptr;
    dirty[currentCopy] = 1;
    return copies[currentCopy];
}

gpu::Usage CGraShaderResourceBufferBase::getUsage() const { return Kind(kind).usage; }

uint32_t CGraShaderResourceBufferBase::getCpuAccess() const { return Kind(kind).structuredAccess; }

// Three copies cycle 0, 1, 2, 0; the test keeps an empty buffer from dividing by zero.
void CGraShaderResourceBufferBase::nextCopy() { currentCopy = copyCount ? (currentCopy + 1) % copyCount : 0; }

// ---------------------------------------------------------------- device objects

CGraShaderResourceBufferWin::CGraShaderResourceBufferWin(int32_t bufferKind)
    : CGraShaderResourceBufferBase(bufferKind),
      byteWidth(0),
      bufferCount(0),
      buffers{},
      viewCount(0),
      views{},
      uavCount(0),
      uavs{} {}

CGraShaderResourceBufferWin::~CGraShaderResourceBufferWin() { releaseObjects(); }

// Walks the whole arrays instead of the counts, since creation can stop half-way and leave null
// slots. Views go before the buffers they look into.
void CGraShaderResourceBufferWin::releaseObjects() {
    for (gpu::UnorderedAccessView*& uav : uavs) Release(uav);
    for (gpu::ShaderResourceView*& view : views) Release(view);
    for (gpu::Buffer*& buffer : buffers) Release(buffer);
    uavCount = viewCount = bufferCount = 0;
}

void CGraShaderResourceBufferWin::createConstant(uint32_t count, uint32_t size, uint32_t alignment,
                                                 const void* initialData) {
    // Tested before releaseObjects because the base class also ignores size 0: otherwise the
    // device buffers would go while the old CPU copies stayed.
    if (size == 0) return;
    releaseObjects();
    CGraShaderResourceBufferBase::createConstant(count, size, alignment, initialData);
    byteWidth = byteSize;
    bufferCount = copyCount;
    const KindInfo& info = Kind(kind);
    gpu::Device* device = GraDevice();
    for (uint32_t i = 0; i < bufferCount && device; ++i) {
        const gpu::BufferDesc desc{byteWidth, info.usage, gpu::kBindConstantBuffer, info.constantAccess, 0, alignment};
        const gpu::SubresourceData data{copies[i], 0, 0};
        CGraMultithreadGuard guard;
        // On failure the slot stays null while bufferCount keeps the full count; getBuffer then
        // returns null for that copy.
        if (gpu::Failed(device->createBuffer(desc, copies[i] ? &data : nullptr, &buffers[i]))) {
            buffers[i] = nullptr;
            break;
        }
    }
}

void CGraShaderResourceBufferWin::createStructured(uint32_t count, int32_t index, uint32_t elementCount,
                                                   uint32_t elementSize, uint32_t alignment) {
    releaseObjects();
    CGraShaderResourceBufferBase::createStructured(count, index, elementCount, elementSize, alignment);
    const uint32_t stride = elementSize ? elementSize : ElementSize(index);
    byteWidth = byteSize;
    bufferCount = viewCount = uavCount = copyCount;
    const KindInfo& info = Kind(kind);
    gpu::Device* device = GraDevice();
    if (!device || stride == 0) return;
    for (uint32_t i = 0; i < copyCount; ++i) {
        // Five elements of 12 bytes are 60 bytes, widened to 64 for the device; the view below
        // then spans 64 / 12 = 5 elements.
        const gpu::BufferDesc desc{RoundUp(byteSize, 16), info.usage, info.structuredBind, info.structuredAccess,
                                   gpu::kMiscBufferStructured, stride};
        const gpu::SubresourceData data{copies[i], 0, 0};
        CGraMultithreadGuard guard;
        if (gpu::Failed(device->createBuffer(desc, copies[i] ? &data : nullptr, &buffers[i]))) {
            buffers[i] = nullptr;
            return;
        }
        const gpu::BufferViewDesc view{0, desc.byteWidth / stride};
        if (gpu::Failed(device->createBufferShaderResourceView(buffers[i], view, &views[i]))) {
            views[i] = nullptr;
            return;
        }
        if (info.structuredBind & gpu::kBindUnorderedAccess) {
            if (gpu::Failed(device->createBufferUnorderedAccessView(buffers[i], view, &uavs[i]))) {
                uavs[i] = nullptr;
                return;
            }
        }
    }
}

// The added reference belongs to the caller, who must release it; the same holds for the two view
// getters below.
gpu::Buffer* CGraShaderResourceBufferWin::getBuffer() {
    gpu::Buffer* buffer = currentCopy < bufferCount ? buffers[currentCopy] : nullptr;
    if (buffer) buffer->addRef();
    return buffer;
}

gpu::ShaderResourceView* CGraShaderResourceBufferWin::getShaderResourceView() {
    gpu::ShaderResourceView* view = currentCopy < viewCount ? views[currentCopy] : nullptr;
    if (view) view->addRef();
    return view;
}

gpu::UnorderedAccessView* CGraShaderResourceBufferWin::getUnorderedAccessView() {
    gpu::UnorderedAccessView* uav = currentCopy < uavCount ? uavs[currentCopy] : nullptr;
    if (uav) uav->addRef();
    return uav;
}

// ---------------------------------------------------------------- pool

void* CGraShaderResourceBuffer::operator new(size_t) noexcept { return g_ResourceBufferPool.alloc(); }

void CGraShaderResourceBuffer::operator delete(void* pointer) noexcept {
    if (pointer) g_ResourceBufferPool.free(pointer);
}

}  // namespace Zant::Gra
