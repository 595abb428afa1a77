#pragma once
// Shader resource buffers: blocks of shader data filled on the CPU that
// parameter buffers upload and bind, either as a constant buffer bound by
// name or as a structured buffer seen through a shader-resource view (and,
// for kinds 0 and 3, an unordered-access view). A buffer keeps up to three
// CPU copies, each with its device buffer and a dirty flag that makes the
// next upload write it. Device objects are not re-created after a device
// loss.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "platform/gpu/gpu.h"

namespace Zant::Gra {

class CGraShaderResourceBufferBase : public Core::RefCountForIntrusivePtr<CGraShaderResourceBufferBase> {
public:
    static constexpr uint32_t kMaxCopies = 3;
    enum EMode : uint32_t { kModeNone = 0, kModeConstant = 1, kModeStructured = 2 };

    explicit CGraShaderResourceBufferBase(int32_t kind);
    ~CGraShaderResourceBufferBase() override;
    CGraShaderResourceBufferBase(const CGraShaderResourceBufferBase&) = delete;
    CGraShaderResourceBufferBase& operator=(const CGraShaderResourceBufferBase&) = delete;

    // Nothing for a size of 0. The byte width is the size rounded up to 16
    // (at least 16); initial data, when given, fills the first size bytes of
    // each copy.
    virtual void createConstant(uint32_t copyCount, uint32_t size, uint32_t alignment, const void* initialData);
    // Element size 0 takes the size of the format index's element type.
    virtual void createStructured(uint32_t copyCount, int32_t formatIndex, uint32_t elementCount, uint32_t elementSize,
                                  uint32_t alignment);
    // The current copy's device objects (new references), null when none.
    virtual platform::gpu::Buffer* getBuffer() { return nullptr; }
    virtual uint32_t getByteWidth() { return 0; }
    virtual platform::gpu::ShaderResourceView* getShaderResourceView() { return nullptr; }
    virtual platform::gpu::UnorderedAccessView* getUnorderedAccessView() { return nullptr; }
    virtual void clearDirty();

    // Marks the current copy dirty and returns its data.
    void* getDataForWrite();
    bool isDirty() const { return currentCopy < dirtyCount && dirty[currentCopy] != 0; }
    platform::gpu::Usage getUsage() const;
    // The CPU access of the kind for structured buffers.
    uint32_t getCpuAccess() const;
    void nextCopy();

    // The element size of a structured buffer's format index; 0 outside 0 to 15.
    static uint32_t ElementSize(int32_t formatIndex);

    uint32_t currentCopy;
    uint32_t copyCount;
    void* copies[kMaxCopies];
    uint32_t dirtyCount;
    uint8_t dirty[kMaxCopies];
    uint32_t byteSize;
    uint32_t mode;
    int32_t kind;
    int32_t formatIndex;

protected:
    // Makes min(copyCount, 3) copies of max(size, alignment) rounded up to
    // the alignment from the kind's sub-heap; returns how many there are.
    uint32_t makeCopies(uint32_t count, uint32_t size, uint32_t alignment, const void* initialData,
                        uint32_t initialSize);
    void freeCopies();
};

class CGraShaderResourceBufferWin : public CGraShaderResourceBufferBase {
public:
    explicit CGraShaderResourceBufferWin(int32_t kind);
    ~CGraShaderResourceBufferWin() override;

    void createConstant(uint32_t copyCount, uint32_t size, uint32_t alignment, const void* initialData) override;
    void createStructured(uint32_t copyCount, int32_t formatIndex, uint32_t elementCount, uint32_t elementSize,
                          uint32_t alignment) override;
    platform::gpu::Buffer* getBuffer() override;
    uint32_t getByteWidth() override { return byteWidth; }
    platform::gpu::ShaderResourceView* getShaderResourceView() override;
    platform::gpu::UnorderedAccessView* getUnorderedAccessView() override;

    uint32_t byteWidth;
    uint32_t bufferCount;
    platform::gpu::Buffer* buffers[kMaxCopies];
    uint32_t viewCount;
    platform::gpu::ShaderResourceView* views[kMaxCopies];
    uint32_t uavCount;
    platform::gpu::UnorderedAccessView* uavs[kMaxCopies];

private:
    void releaseObjects();
};

// Made from a pool of 256-slot chunks, to which it returns when destroyed.
class CGraShaderResourceBuffer final : public CGraShaderResourceBufferWin {
public:
    explicit CGraShaderResourceBuffer(int32_t kind) : CGraShaderResourceBufferWin(kind) {}
    ~CGraShaderResourceBuffer() override = default;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;
};

}  // namespace Zant::Gra
