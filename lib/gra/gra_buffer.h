#pragma once
// Vertex and index buffers: GPU buffers that keep a CPU copy of their
// contents, so that a device loss rebuilds them from it. Memory kinds place
// the copy and decide how it reaches the GPU: 0 the frame heap's static heap
// (default usage, whole-buffer updates), 1 its dynamic heap (dynamic usage,
// written through map), 2 the frame allocator (valid for three frames;
// dynamic for vertex buffers, default for index buffers). Both are reference
// counted, pooled, and rebuilt after a device loss. The shared sequential
// index buffer (0, 1, 2, ... 65534) lets meshes without indices draw indexed.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "gra/gra_lost_device.h"
#include "platform/gpu/gpu.h"

namespace Zant::Gra {

class CGraVertexFormat;

enum EGraMemoryKind : int32_t { kGraMemoryStatic = 0, kGraMemoryDynamic = 1, kGraMemoryFrame = 2 };

class CGraVertexBuffer final : public Core::RefCountForIntrusivePtr<CGraVertexBuffer>,
                               public IGraLostDeviceResourceInterface {
public:
    // perElement 0: one GPU buffer per element when the format has more than
    // one; 1: one interleaved buffer.
    CGraVertexBuffer(const CGraVertexFormat* format, int32_t perElement, uint32_t copyCount);
    ~CGraVertexBuffer() override;

    // CPU copies and GPU buffers for that many vertices.
    void allocate(uint32_t stride, uint32_t vertexCount, int32_t memoryKind);
    void allocate(uint32_t vertexCount, int32_t memoryKind);
    // The current copy, to write vertices into; it is sent again at the next
    // upload.
    void* lock();
    // Copies bytes into the current copy at the offset and sends the copy.
    void update(uint32_t offset, uint32_t bytes, const void* source);
    // Sends the current copy unless it was sent since it last changed.
    void upload(uint32_t offset, uint32_t bytes);
    uint8_t onDeviceLost() override;

    // The current copy's GPU buffers (one per element, or one), without references.
    platform::gpu::Buffer* const* currentBuffers() const;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;

    uint32_t copyCount;
    uint32_t currentCopy;
    const CGraVertexFormat* format;
    void** copies;
    uint32_t bytesPerCopy;
    int32_t memoryKind;
    int32_t perElement;
    uint32_t buffersPerCopy;
    platform::gpu::Buffer*** gpuBuffers;  // per copy, buffersPerCopy entries
    uint8_t uploaded;
    uint32_t vertexCount;

private:
    void freeCopies();
    void releaseGpuBuffers();
    bool createGpuBuffers(uint32_t count);
    void send(uint32_t offset, uint32_t bytes);
};

class CGraIndexBuffer final : public Core::RefCountForIntrusivePtr<CGraIndexBuffer>,
                              public IGraLostDeviceResourceInterface {
public:
    // 32-bit indices above 65535.
    CGraIndexBuffer(uint32_t indexCount, int32_t memoryKind);
    ~CGraIndexBuffer() override;

    void allocate(int32_t memoryKind);
    // Copies bytes into the CPU copy at the offset (unless the source is the
    // copy itself) and writes the copy into the GPU buffer.
    void update(uint32_t offset, uint32_t bytes, const void* source);
    uint8_t onDeviceLost() override;
    uint32_t byteSize() const { return (is32Bit + 1) * indexCount * 2; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;

    int32_t is32Bit;
    uint32_t indexCount;
    void* copy;
    int32_t memoryKind;
    platform::gpu::Buffer* gpuBuffer;
    uint8_t uploaded;

private:
    void freeCopy();
    bool createGpuBuffer();
};

// Made by the graphics start-up; released at shut-down (and at exit, when
// still held).
extern Core::intrusive_ptr<CGraIndexBuffer> g_GraSequentialIndexBuffer16;
extern Core::intrusive_ptr<CGraIndexBuffer> g_GraSequentialIndexBuffer32;

void InitSequentialIndexBuffer();
void TermSequentialIndexBuffers();

}  // namespace Zant::Gra
