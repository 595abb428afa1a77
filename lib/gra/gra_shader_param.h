#pragma once
// Shader parameter buffers: everything one draw needs for one shader besides
// geometry. Per stage, a copy of the "$Globals" constants and the objects
// bound to the stage's slots (textures with their sampler choice, texture
// UAVs, buffers, read-write buffers and extra constant buffers). Values are
// set by name through the shader's reflection; upload writes the constants
// into the buffer's own device constant buffer and binds every slot, changing
// only what differs from the calling thread's record. Device constant
// buffers are recycled through a cache by size class, and eight sampler
// states (point or linear, times clamp, wrap, border or mirror) are shared.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "gra/gra_lost_device.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_resource_buffer.h"
#include "platform/gpu/gpu.h"

namespace Zant::Gra {

// What a texture slot binds: a shader-resource view of the device layer
// (the texture manager's textures hand theirs over).
using GraShaderTexture = platform::gpu::ShaderResourceView;
using GraShaderUavTexture = platform::gpu::UnorderedAccessView;

// A counted reference to a device-layer object.
template <class T>
class CGraGpuRef {
public:
    CGraGpuRef() = default;
    explicit CGraGpuRef(T* object) : mObject(object) {
        if (mObject) mObject->addRef();
    }
    CGraGpuRef(const CGraGpuRef& other) : CGraGpuRef(other.mObject) {}
    CGraGpuRef& operator=(const CGraGpuRef& other) {
        reset(other.mObject);
        return *this;
    }
    ~CGraGpuRef() { reset(nullptr); }
    void reset(T* object) {
        if (object) object->addRef();
        if (mObject) mObject->release();
        mObject = object;
    }
    T* get() const { return mObject; }

private:
    T* mObject = nullptr;
};

class CGraShaderParameterBufferBase : public Core::RefCountForIntrusivePtr<CGraShaderParameterBufferBase> {
public:
    static constexpr uint32_t kStageCount = CGraShaderBase::kStageCount;
    static constexpr uint32_t kTextureSlots = CGraShaderBase::kTextureSlots;
    static constexpr uint32_t kBufferSlots = CGraShaderBase::kBufferSlots;
    static constexpr uint32_t kConstantBufferSlots = CGraShaderBase::kConstantBufferSlots;

    enum EFilter : int32_t { kFilterPoint = 0, kFilterLinear = 1 };
    enum EAddress : int32_t { kAddressClamp = 0, kAddressWrap = 1, kAddressBorder = 2, kAddressMirror = 3 };

    template <class Texture>
    struct CTextureSlot {
        CGraGpuRef<Texture> texture;
        int32_t filter = kFilterLinear;
        int32_t address = kAddressClamp;
    };

    class CStageValues {
    public:
        uint32_t globalsSize = 0;
        uint8_t* globalsData = nullptr;
        CTextureSlot<GraShaderTexture> textures[kTextureSlots];
        CTextureSlot<GraShaderUavTexture> textureUavs[kTextureSlots];
        Core::intrusive_ptr<CGraShaderResourceBufferBase> rwBuffers[kBufferSlots];
        Core::intrusive_ptr<CGraShaderResourceBufferBase> buffers[kBufferSlots];
        Core::intrusive_ptr<CGraShaderResourceBufferBase> constantBuffers[kConstantBufferSlots];
    };

    CGraShaderParameterBufferBase() = default;
    ~CGraShaderParameterBufferBase() override;
    CGraShaderParameterBufferBase(const CGraShaderParameterBufferBase&) = delete;
    CGraShaderParameterBufferBase& operator=(const CGraShaderParameterBufferBase&) = delete;

    // Moves the constants into the frame heap's dynamic heap (at least 128
    // bytes, 128-byte aligned); once.
    virtual void makePersistent();
    // Writes the constants and binds every slot on the context.
    virtual void upload(platform::gpu::DeviceContext* context) = 0;
    virtual bool query3() { return false; }
    virtual bool isPlatformBuffer() { return false; }

    // Replaces the shader; the stage data stays.
    void setShader(CGraShaderBase* shader);

    Core::intrusive_ptr<CGraShaderBase> shader;
    uint8_t persistent = 0;
    uint8_t frame = 0;
    CStageValues stages[kStageCount];

protected:
    // Constant data of that size, from the frame allocator for a frame
    // buffer, else from the engine heaps; null for 0 bytes.
    uint8_t* allocateData(uint32_t size) const;
};

class CGraShaderParameterBufferWin : public CGraShaderParameterBufferBase, public IGraLostDeviceResourceInterface {
public:
    // The device constant buffers recycled by size class (16, 32, 64, 128
    // and 256 bytes), oldest first. Built before the program entry.
    class CGraNativeBufferCache {
    public:
        static constexpr uint32_t kClassCount = 5;

        struct CBufferList {
            CBufferList* next;
            CBufferList* previous;
            platform::gpu::Buffer* buffer;
        };
        struct CList {
            Core::CSpinLock lock;
            Core::CNamedMutex mutex;
            CBufferList* head;  // oldest
            CBufferList* tail;  // newest
        };

        CGraNativeBufferCache();
        ~CGraNativeBufferCache();
        CGraNativeBufferCache(const CGraNativeBufferCache&) = delete;
        CGraNativeBufferCache& operator=(const CGraNativeBufferCache&) = delete;

        // The class of a size; -1 above 256 bytes.
        static int32_t SizeClass(uint32_t size);
        // The oldest free buffer of the size's class (a new reference), or null.
        platform::gpu::Buffer* take(uint32_t size);
        // Keeps a new reference to the buffer as the newest of its class.
        void put(platform::gpu::Buffer* buffer, uint32_t size);
        // Releases every buffer (device loss, shut-down).
        void flush();
        uint32_t count(uint32_t sizeClass);

        CList lists[kClassCount];
    };

    CGraShaderParameterBufferWin(CGraShaderBase* shader, uint8_t frameFlag);
    CGraShaderParameterBufferWin(const CGraShaderParameterBufferWin& other);
    ~CGraShaderParameterBufferWin() override;

    void upload(platform::gpu::DeviceContext* context) override;
    bool isPlatformBuffer() override { return true; }
    uint8_t onDeviceLost() override;

    platform::gpu::Buffer* nativeBuffers[kStageCount] = {};

private:
    void createNativeBuffers();
    void uploadConstants(platform::gpu::DeviceContext* context, uint32_t stage);
    bool bindResources(platform::gpu::DeviceContext* context, uint32_t stage);
};

// Made from a thread-caching pool, to which it returns when destroyed.
class CGraShaderParameterBuffer final : public CGraShaderParameterBufferWin {
public:
    CGraShaderParameterBuffer(CGraShaderBase* shader, uint8_t frameFlag)
        : CGraShaderParameterBufferWin(shader, frameFlag) {}
    CGraShaderParameterBuffer(const CGraShaderParameterBuffer& other) : CGraShaderParameterBufferWin(other) {}
    ~CGraShaderParameterBuffer() override = default;

    static Core::intrusive_ptr<CGraShaderParameterBuffer> createForFrame(CGraShaderBase* shader);
    static Core::intrusive_ptr<CGraShaderParameterBuffer> makeUnique(CGraShaderParameterBuffer* buffer);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;
};

extern CGraShaderParameterBufferWin::CGraNativeBufferCache g_GraNativeBufferCache;

// Setting values; stage 0 vertex, 1 geometry, 2 pixel or compute. A name the
// stage does not declare changes nothing.
void SetShaderParameterByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                              uint32_t firstWord, uint32_t wordCount, const void* source, uint32_t stage);
// which: 0 "ProjectionMtx", 1 "ViewMtx", 2 "WorldMtx", 3 "ViewProjectionMtx".
void SetShaderTransformMatrix(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, uint32_t which,
                              const void* source, uint32_t stage);
void SetShaderTexture(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, uint32_t slot,
                      GraShaderTexture* texture, uint32_t stage);
void SetShaderTextureByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                            GraShaderTexture* texture, uint32_t stage);
void SetShaderUavTexture(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, uint32_t slot,
                         GraShaderUavTexture* texture, uint32_t stage);
void SetShaderUavTextureByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                               GraShaderUavTexture* texture, uint32_t stage);
void SetShaderBufferByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                           CGraShaderResourceBufferBase* resource, uint32_t stage);
void SetShaderRWBufferByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                             CGraShaderResourceBufferBase* resource, uint32_t stage);
void SetShaderConstantBufferByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                                   CGraShaderResourceBufferBase* resource, uint32_t stage);

// Clears the calling thread's record of bound constant buffers, samplers and
// views.
void ResetParameterBufferBindings();
// The eight shared sampler states, made on the device manager's device
// (again after a re-creation); ReleaseParameterBufferSamplers lets them go.
void CreateParameterBufferSamplers();
void ReleaseParameterBufferSamplers();
platform::gpu::SamplerState* GetParameterBufferSampler(uint32_t index);

}  // namespace Zant::Gra
