/*
 * Moves vertex and index data from CPU memory into GPU buffers. Both classes share the helpers at
 * the top: AllocateCopy and FreeCopy place the CPU copy by memory kind, CreateBuffer makes the GPU
 * side and Write fills it. A vertex buffer is allocated first, then filled through lock and upload
 * or through update; its uploaded flag holds back repeated sends until the data is marked as
 * changed. An index buffer writes through on every update. After a device loss vertex buffers come
 * back empty and wait for the next upload, while index buffers take their contents at creation.
 */
#include "gra/gra_buffer.h"

#include <cstring>

#include "core/memory/free_list.h"
#include "core/memory/heap.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_gpu_access.h"
#include "gra/gra_vertex_format.h"

namespace gpu = platform::gpu;

namespace Zant::Gra {

Core::intrusive_ptr<CGraIndexBuffer> g_GraSequentialIndexBuffer16;
Core::intrusive_ptr<CGraIndexBuffer> g_GraSequentialIndexBuffer32;

namespace {

Core::Memory::CFreeListThreadSafe<CGraVertexBuffer, 256> g_VertexBufferPool;
Core::Memory::CFreeListThreadSafe<CGraIndexBuffer, 256> g_IndexBufferPool;

// The largest count for which CGraIndexBuffer still picks 16-bit indices. One more would make the
// buffer 32-bit, and the uint16_t fill in InitSequentialIndexBuffer would no longer match its
// layout.
constexpr uint32_t kSequentialCount = 65535;

// Integer division drops the remainder, so any non-zero multiple works, not just powers of two:
// 100 with 256 gives 355 / 256 * 256 = 256, and 257 gives 512. The sum must stay within 32 bits.
uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// A CPU copy of a memory kind; null when there is no room.
void* AllocateCopy(int32_t kind, uint32_t bytes, uint32_t arenaAlignment) {
    switch (kind) {
        case kGraMemoryStatic: return g_GraFrameHeap ? g_GraFrameHeap->staticHeap.alloc(bytes, 16) : nullptr;
        case kGraMemoryDynamic: return g_GraFrameHeap ? g_GraFrameHeap->dynamicHeap.alloc(bytes, 16) : nullptr;
        case kGraMemoryFrame:
            return g_GraFrameAllocator ? g_GraFrameAllocator->alloc(arenaAlignment, RoundUp(bytes, arenaAlignment))
                                       : nullptr;
        default: return nullptr;
    }
}

// Kinds 0 and 1 go back to their heap; the arena recycles kind 2 itself.
void FreeCopy(int32_t kind, void* copy) {
    // Once the frame heap is gone this does nothing, so a buffer destroyed later leaves its copy
    // alone.
    if (!copy || !g_GraFrameHeap) return;
    if (kind == kGraMemoryStatic) g_GraFrameHeap->staticHeap.free(copy);
    if (kind == kGraMemoryDynamic) g_GraFrameHeap->dynamicHeap.free(copy);
}

gpu::Buffer* CreateBuffer(uint32_t bytes, gpu::Usage usage, uint32_t bind, const void* initial) {
    gpu::Device* device = GraDevice();
    // A zero size yields null here without asking the device, so callers must treat null as a
    // normal outcome.
    if (!device || bytes == 0) return nullptr;
    const gpu::BufferDesc desc{bytes, usage, bind, usage == gpu::Usage::Dynamic ? gpu::kCpuAccessWrite : 0u, 0, 0};
    const gpu::SubresourceData data{initial, 0, 0};
    gpu::Buffer* buffer = nullptr;
    CGraMultithreadGuard guard;
    return gpu::Succeeded(device->createBuffer(desc, initial ? &data : nullptr, &buffer)) ? buffer : nullptr;
}

// Writes bytes into a GPU buffer: default buffers by an update of the whole
// buffer, dynamic ones through map.
// A mapped write puts `bytes` of `data` at `offset` of the buffer.
void Write(gpu::DeviceContext* context, gpu::Buffer* buffer, int32_t kind, const uint8_t* data, uint32_t bytes,
           uint32_t offset = 0) {
    if (!context || !buffer || !data) return;
    CGraMultithreadGuard guard;
    // The size and offset play no part on this path: data must point at the start of a copy as
    // large as the whole buffer. Index buffers come this way whatever their memory kind, because
    // they are created with default usage.
    if (kind == kGraMemoryStatic) {
        context->updateSubresource(buffer, 0, nullptr, data, 0, 0);
        return;
    }
    gpu::BufferDesc desc{};
    buffer->getDesc(&desc);
    // Also keeps the subtraction below from wrapping. With a 1000-byte buffer, offset 900 and 200
    // bytes, only 100 are copied.
    if (offset >= desc.byteWidth) return;
    gpu::MappedSubresource mapped{};
    if (gpu::Failed(context->map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) return;
    std::memcpy(static_cast<uint8_t*>(mapped.data) + offset, data + offset, std::min(bytes, desc.byteWidth - offset));
    context->unmap(buffer, 0);
}

}  // namespace

// ---------------------------------------------------------------- vertex buffers

CGraVertexBuffer::CGraVertexBuffer(const CGraVertexFormat* vertexFormat, int32_t perElementFlag, uint32_t copyCountArg)
    : copyCount(copyCountArg),
      currentCopy(0),
      format(vertexFormat),
      copies(nullptr),
      bytesPerCopy(0),
      memoryKind(kGraMemoryStatic),
      perElement(perElementFlag),
      buffersPerCopy(0),
      gpuBuffers(nullptr),
      uploaded(0),
      vertexCount(0) {
    if (copyCount == 0) return;
    copies = static_cast<void**>(MemCalloc(copyCount, sizeof(void*)));
    gpuBuffers = static_cast<gpu::Buffer***>(MemCalloc(copyCount, sizeof(gpu::Buffer**)));
    // A zero count makes every later loop and index check skip the arrays, so a failed allocation
    // leaves an inert object instead of one with null arrays to index.
    if (!copies || !gpuBuffers) copyCount = 0;
}

// Both arrays are freed last because the two release calls walk them.
CGraVertexBuffer::~CGraVertexBuffer() {
    freeCopies();
    releaseGpuBuffers();
    MemFree(copies);
    MemFree(gpuBuffers);
}

void CGraVertexBuffer::freeCopies() {
    for (uint32_t i = 0; i < copyCount; ++i) {
        // memoryKind must still be the kind the copies were allocated with, otherwise they go back
        // to the wrong heap.
        FreeCopy(memoryKind, copies[i]);
        copies[i] = nullptr;
    }
}

void CGraVertexBuffer::releaseGpuBuffers() {
    for (uint32_t i = 0; i < copyCount; ++i) {
        if (!gpuBuffers[i]) continue;
        for (uint32_t b = 0; b < buffersPerCopy; ++b) {
            // Entries can be null when createGpuBuffers stopped halfway; the arrays are zeroed
            // when made, so unfilled places are skipped.
            if (gpuBuffers[i][b]) gpuBuffers[i][b]->release();
        }
        MemFree(gpuBuffers[i]);
        gpuBuffers[i] = nullptr;
    }
    buffersPerCopy = 0;
}

void CGraVertexBuffer::allocate(uint32_t stride, uint32_t count, int32_t kind) {
    // Runs before memoryKind changes, since the old copies are freed by their old kind.
    freeCopies();
    const uint32_t size = stride * count;
    for (uint32_t i = 0; i < copyCount; ++i) {
        if (kind >= kGraMemoryStatic && kind <= kGraMemoryFrame) copies[i] = AllocateCopy(kind, size, 256);
    }
    bytesPerCopy = size;
    memoryKind = kind;
    // The GPU buffers are sized from the format, not from the stride given here, so the two must
    // agree.
    createGpuBuffers(count);
}

void CGraVertexBuffer::allocate(uint32_t count, int32_t kind) { allocate(format ? format->stride : 0, count, kind); }

bool CGraVertexBuffer::createGpuBuffers(uint32_t count) {
    releaseGpuBuffers();
    const gpu::Usage usage = memoryKind == kGraMemoryStatic ? gpu::Usage::Default : gpu::Usage::Dynamic;
    // With element sizes 12 and 8 and 100 vertices, a split copy gets buffers of 1200 and 800
    // bytes, while an interleaved one gets a single buffer of 100 times the stride.
    const bool split = format && format->elementCount != 1 && perElement == 0;
    const uint32_t perCopy = split ? format->elementCount : 1;
    for (uint32_t i = 0; i < copyCount; ++i) {
        gpuBuffers[i] = static_cast<gpu::Buffer**>(MemCalloc(perCopy, sizeof(gpu::Buffer*)));
        if (!gpuBuffers[i]) return false;
        // Set before the buffers are made, so that releaseGpuBuffers covers this array even if one
        // of them fails.
        buffersPerCopy = perCopy;
        for (uint32_t b = 0; b < perCopy; ++b) {
            const uint32_t bytes = split ? count * format->sizes[b] : count * (format ? format->stride : 0);
            gpuBuffers[i][b] = CreateBuffer(bytes, usage, gpu::kBindVertexBuffer, nullptr);
            if (!gpuBuffers[i][b]) return false;
        }
    }
    vertexCount = count;
    uploaded = 0;
    return true;
}

gpu::Buffer* const* CGraVertexBuffer::currentBuffers() const {
    return currentCopy < copyCount && gpuBuffers[currentCopy] ? gpuBuffers[currentCopy] : nullptr;
}

void* CGraVertexBuffer::lock() {
    // Cleared when the pointer is handed out, not when writing ends. Finish writing before the
    // next upload: data written after it stays on the CPU until another lock or update.
    uploaded = 0;
    return currentCopy < copyCount ? copies[currentCopy] : nullptr;
}

void CGraVertexBuffer::send(uint32_t offset, uint32_t bytes) {
    if (uploaded || currentCopy >= copyCount) return;
    const auto* copy = static_cast<const uint8_t*>(copies[currentCopy]);
    gpu::Buffer* const* buffers = gpuBuffers[currentCopy];
    // Without a CPU copy or GPU buffers there is nothing to send; the next
    // upload tries again.
    if (!copy || !buffers) return;
    gpu::DeviceContext* context = GraContext();
    const bool split = buffersPerCopy > 1 && format && format->elementCount >= 2;
    if (!split) {
        // A default buffer is replaced whole, so the range does not matter. An offset at or past
        // the end also sends everything, which keeps the subtraction below from wrapping.
        if (memoryKind == kGraMemoryStatic || offset >= bytesPerCopy) {
            Write(context, buffers[0], memoryKind, copy, bytesPerCopy);
        } else {
            Write(context, buffers[0], memoryKind, copy, std::min(bytes, bytesPerCopy - offset), offset);
        }
    } else {
        // A split copy holds one block per element rather than interleaved vertices: with sizes 12
        // and 8 and 100 vertices, the second element starts at byte 1200. The requested range is
        // ignored here.
        uint32_t start = 0;
        for (uint32_t i = 0; i < buffersPerCopy; ++i) {
            const uint32_t size = vertexCount * format->sizes[i];
            Write(context, buffers[i], memoryKind, copy + start, size);
            start += size;
        }
    }
    uploaded = 1;
}

void CGraVertexBuffer::update(uint32_t offset, uint32_t bytes, const void* source) {
    if (currentCopy >= copyCount || !copies[currentCopy] || offset > bytesPerCopy) return;
    const uint32_t fitting = std::min(bytes, bytesPerCopy - offset);
    // A source that already lies in the copy, as after lock, needs no copying, and a null source
    // simply sends the copy again.
    if (source && source != static_cast<uint8_t*>(copies[currentCopy]) + offset) {
        std::memcpy(static_cast<uint8_t*>(copies[currentCopy]) + offset, source, fitting);
    }
    // The copy changed: it goes to the GPU even when an earlier one did.
    uploaded = 0;
    send(0, bytesPerCopy);
}

void CGraVertexBuffer::upload(uint32_t offset, uint32_t bytes) { send(offset, bytes); }

uint8_t CGraVertexBuffer::onDeviceLost() {
    releaseGpuBuffers();
    createGpuBuffers(vertexCount);
    uploaded = 0;
    // Reports on the current copy's first buffer only, not on every copy.
    return buffersPerCopy > 0 && currentCopy < copyCount && gpuBuffers[currentCopy] && gpuBuffers[currentCopy][0];
}

// Being noexcept, a null from the pool makes the new expression yield null without running the
// constructor.
void* CGraVertexBuffer::operator new(size_t) noexcept { return g_VertexBufferPool.alloc(); }

void CGraVertexBuffer::operator delete(void* pointer) noexcept {
    if (pointer) g_VertexBufferPool.free(pointer);
}

// ---------------------------------------------------------------- index buffers

CGraIndexBuffer::CGraIndexBuffer(uint32_t count, int32_t kind)
    : is32Bit(count > 65535 ? 1 : 0), indexCount(count), copy(nullptr), memoryKind(kind), gpuBuffer(nullptr),
      uploaded(0) {
    // is32Bit and indexCount are set by now, and byteSize depends on both: 65535 indices take
    // 131070 bytes, 70000 take 280000.
    allocate(kind);
}

CGraIndexBuffer::~CGraIndexBuffer() {
    freeCopy();
    if (gpuBuffer) gpuBuffer->release();
    gpuBuffer = nullptr;
}

void CGraIndexBuffer::freeCopy() {
    FreeCopy(memoryKind, copy);
    copy = nullptr;
}

void CGraIndexBuffer::allocate(int32_t kind) {
    freeCopy();
    memoryKind = kind;
    // The copy must exist before the GPU buffer is made, because it is handed over as the initial
    // contents.
    copy = AllocateCopy(kind, byteSize(), 16);
    createGpuBuffer();
}

bool CGraIndexBuffer::createGpuBuffer() {
    if (gpuBuffer) gpuBuffer->release();
    gpuBuffer = CreateBuffer(byteSize(), gpu::Usage::Default, gpu::kBindIndexBuffer, copy);
    if (gpuBuffer) uploaded = 0;
    return gpuBuffer != nullptr;
}

void CGraIndexBuffer::update(uint32_t offset, uint32_t bytes, const void* source) {
    const uint32_t size = byteSize();
    if (!copy || offset > size) return;
    auto* at = static_cast<uint8_t*>(copy) + offset;
    if (source && source != at) std::memcpy(at, source, std::min(bytes, size - offset));
    // Every update reaches the GPU buffer, not only the first one after its
    // creation: later changes of the indices would otherwise never be drawn.
    if (gpuBuffer) Write(GraContext(), gpuBuffer, kGraMemoryStatic, static_cast<const uint8_t*>(copy), size);
    uploaded = 1;
}

uint8_t CGraIndexBuffer::onDeviceLost() { return createGpuBuffer(); }

void* CGraIndexBuffer::operator new(size_t) noexcept { return g_IndexBufferPool.alloc(); }

void CGraIndexBuffer::operator delete(void* pointer) noexcept {
    if (pointer) g_IndexBufferPool.free(pointer);
}

// ---------------------------------------------------------------- sequential indices

void InitSequentialIndexBuffer() {
    auto* buffer = new CGraIndexBuffer(kSequentialCount, kGraMemoryStatic);
    // The global takes its reference before the check, so the buffer stays held even when it has
    // no CPU copy.
    g_GraSequentialIndexBuffer16 = buffer;
    if (!buffer || !buffer->copy) return;
    auto* indices = static_cast<uint16_t*>(buffer->copy);
    for (uint32_t i = 0; i < kSequentialCount; ++i) indices[i] = static_cast<uint16_t>(i);
    // The source is the copy itself, so update skips the memcpy and only writes the GPU buffer.
    buffer->update(0, kSequentialCount * 2, indices);
}

void TermSequentialIndexBuffers() {
    // Run this while the frame heap still exists; FreeCopy needs it to return the static-heap
    // copy.
    g_GraSequentialIndexBuffer16.reset();
    g_GraSequentialIndexBuffer32.reset();
}

}  // namespace Zant::Gra
