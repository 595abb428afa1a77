#pragma once
// Shared by the GPU layer's sources: the format table, the device with its
// GL thread and work queue, textures and views.

#include <epoxy/gl.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/gpu/ref.h"
#include "platform/os/containers.h"
#include "platform/os/inplace_function.h"

namespace platform::gpu {

// ---------------------------------------------------------------- references

// Stores a new reference to `object` in *out.
template <class Out, class T>
void HandOut(Out** out, T* object) {
    object->addRef();
    *out = object;
}

// ---------------------------------------------------------------- serials

// A number no other object of the layer had or will have: what the GL state
// records of the drawing side remember an object by, since GL gives the name
// of a deleted object to the next one made.
uint64_t NextObjectSerial();

// ---------------------------------------------------------------- failures

// The injected failure at that point, else kOk.
Result InjectedFailure(FailurePoint point);

// ---------------------------------------------------------------- formats

struct FormatInfo {
    Format format;
    GLenum internalFormat;  // sized internal format of the texture
    GLenum pixelFormat;     // client format of uploads and read-backs (0: compressed)
    GLenum pixelType;
    uint32_t bytes;          // per pixel, or per 4x4 block when compressed
    uint32_t support;        // format-support bits
    bool compressed;
    bool depth;              // a depth or depth-stencil format (or its typeless family)
    bool stencil;
    bool integer;            // cleared and read as integers
    bool alphaOnly;          // sampled as (0, 0, 0, r)
    bool opaque;             // the alpha channel is ignored (sampled as 1)
};

// Null for a format that is not realised.
const FormatInfo* FindFormat(Format format);
// The format a texture of that format and binding is stored in (the
// typeless depth family as depth only when bound as depth).
const FormatInfo* TextureFormat(Format format, uint32_t bindFlags);
// Whether a view of `view` format may look at a texture of `texture` format.
bool ViewFormatFits(Format texture, Format view);

uint32_t RowBytes(const FormatInfo& info, uint32_t width);
uint32_t RowCount(const FormatInfo& info, uint32_t height);
// Converts between the stored layouts of 24-bit depth with stencil: GL keeps
// depth in the high 24 bits, the device format in the low 24.
void DepthStencilToGl(uint32_t* values, size_t count);
void DepthStencilFromGl(uint32_t* values, size_t count);

// ---------------------------------------------------------------- device

class DeviceImpl;
class TextureImpl;

class ContextImpl final : public DeviceContext {
public:
    explicit ContextImpl(DeviceImpl& device) : device_(device) {}
    uint32_t addRef() override;
    uint32_t release() override;

    void getDevice(Device** device) override;
    void clearRenderTargetView(RenderTargetView* view, const float color[4]) override;
    void clearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override;
    void copyResource(Resource* destination, Resource* source) override;
    void copySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, Resource* source, uint32_t sourceSubresource,
                               const Box* sourceBox) override;
    Result map(Resource* resource, uint32_t subresource, MapType type, uint32_t flags,
               MappedSubresource* mapped) override;
    void unmap(Resource* resource, uint32_t subresource) override;
    void begin(Query* query) override;
    void end(Query* query) override;
    Result getData(Query* query, void* data, uint32_t size, uint32_t flags) override;
    void flush() override;
    void clearState() override;

    // ---- pipeline state, uploads, draws and command lists (pipeline.cpp)
    void setInputLayout(InputLayout* layout) override;
    void setVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                          const uint32_t* offsets) override;
    void setIndexBuffer(Buffer* buffer, Format format, uint32_t offset) override;
    void setPrimitiveTopology(PrimitiveTopology topology) override;
    void setShader(ShaderStage stage, Shader* shader) override;
    void setConstantBuffers(ShaderStage stage, uint32_t startSlot, uint32_t count, Buffer* const* buffers) override;
    void setShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count,
                            ShaderResourceView* const* views) override;
    void setSamplers(ShaderStage stage, uint32_t startSlot, uint32_t count, SamplerState* const* samplers) override;
    void setUnorderedAccessViews(ShaderStage stage, uint32_t startSlot, uint32_t count,
                                 UnorderedAccessView* const* views) override;
    void setRasterizerState(RasterizerState* state) override;
    void setViewports(uint32_t count, const Viewport* viewports) override;
    void setScissorRects(uint32_t count, const Rect* rects) override;
    void setRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth) override;
    void setBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask) override;
    void setDepthStencilState(DepthStencilState* state, uint32_t stencilRef) override;
    void draw(uint32_t vertexCount, uint32_t startVertex) override;
    void drawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override;
    void drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance) override;
    void drawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex, int32_t baseVertex,
                              uint32_t startInstance) override;
    void dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void updateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch) override;
    ContextType getType() override { return ContextType::Immediate; }
    Result finishCommandList(bool restoreState, CommandList** list) override;
    void executeCommandList(CommandList* list, bool restoreState) override;

private:
    DeviceImpl& device_;
};

class MultithreadImpl final : public Multithread {
public:
    explicit MultithreadImpl(DeviceImpl& device) : device_(device) {}
    uint32_t addRef() override;
    uint32_t release() override;
    void enter() override { lock_.lock(); }
    void leave() override { lock_.unlock(); }
    bool setMultithreadProtected(bool on) override { return protected_.exchange(on); }
    bool getMultithreadProtected() override { return protected_.load(); }

    // Held by the immediate context's commands while protection is on.
    class Guard {
    public:
        explicit Guard(MultithreadImpl& owner) : owner_(owner.protected_.load() ? &owner : nullptr) {
            if (owner_) owner_->enter();
        }
        ~Guard() {
            if (owner_) owner_->leave();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        MultithreadImpl* owner_;
    };

private:
    DeviceImpl& device_;
    std::recursive_mutex lock_;
    std::atomic<bool> protected_{false};
};

class DeviceImpl final : public Device {
public:
    explicit DeviceImpl(FeatureLevel level);

    uint32_t release() override;

    Result createTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData,
                           Texture2D** texture) override;
    Result createRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc,
                                  RenderTargetView** view) override;
    Result createDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc,
                                  DepthStencilView** view) override;
    Result createShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                    ShaderResourceView** view) override;
    Result createUnorderedAccessView(Resource* resource, const UnorderedAccessViewDesc* desc,
                                     UnorderedAccessView** view) override;
    Result createQuery(const QueryDesc& desc, Query** query) override;
    Result checkFormatSupport(Format format, uint32_t* support) override;
    FeatureLevel getFeatureLevel() override { return level_; }
    void getImmediateContext(DeviceContext** context) override { HandOut(context, &context_); }
    Result getMultithread(Multithread** multithread) override;
    Result getDeviceRemovedReason() override { return removedReason_.load(); }
    void debugForceDeviceLoss(Result reason) override;

    // ---- for the layer's own objects

    // Work for the GL thread keeps its captures inside itself (room for a
    // full set of render targets with their count and depth view), so
    // queueing it takes no heap block of its own.
    using Work = platform::os::InplaceFunction<void(), 96>;
    // True when the calling thread may make GL calls now: it is the GL
    // thread, the device works and its context is current; the work queued
    // before has then run.
    bool enterGl();
    // Runs work now when enterGl allows, else queues it for the GL thread.
    // A lost device, or one without GL yet, drops it.
    void runGl(Work work);
    bool lost() const { return removedReason_.load() != kOk; }
    // The whole copy of `source` into a back buffer, kept until the buffer
    // is shown or either texture is used otherwise (GL thread). One at a
    // time: one kept before for another buffer is made first.
    void deferBackBufferCopy(TextureImpl& backBuffer, TextureImpl& source);
    // Before a texture is read or written by anything but the present (GL
    // thread): the kept copy is made when it involves the texture.
    void touch(TextureImpl& texture);
    // What the present of a back buffer shows: the kept copy's source, or
    // the buffer itself. The kept copy is dropped with the buffer's picture,
    // as every present discards it (GL thread).
    TextureImpl& takePresented(TextureImpl& backBuffer);
    // The present is over: the picture it held goes.
    void endPresent() { presenting_ = {}; }
    // A back buffer going: its kept copy goes with it.
    void forgetBackBuffer(TextureImpl& backBuffer) {
        if (deferredCopy_ == &backBuffer) deferredCopy_ = nullptr;
    }
    bool hasContext() const { return hasContext_.load(std::memory_order_acquire); }
    bool onGlThread() const { return hasContext() && std::this_thread::get_id() == glThread_; }
    // Gives the device its GL context on that window (first call), or makes
    // the context current on it (later calls, from the GL thread only).
    Result attachWindow(window::WindowHandle window);
    // Stored programs compiled ahead on a second context (shader.cpp); null
    // when there is none.
    class ProgramPrecompiler;
    ProgramPrecompiler* precompiler() { return precompiler_; }
    MultithreadImpl& multithread() { return multithread_; }

    // ---- buffers, shaders, input layouts, states and deferred contexts
    Result createBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer) override;
    Result createBufferShaderResourceView(Resource* buffer, const BufferViewDesc& desc,
                                          ShaderResourceView** view) override;
    Result createBufferUnorderedAccessView(Resource* buffer, const BufferViewDesc& desc,
                                           UnorderedAccessView** view) override;
    Result createShader(ShaderStage stage, const void* code, size_t size, Shader** shader) override;
    Result createInputLayout(const InputElementDesc* elements, uint32_t count, const void* vertexCode, size_t size,
                             InputLayout** layout) override;
    Result createBlendState(const BlendDesc& desc, BlendState** state) override;
    Result createRasterizerState(const RasterizerDesc& desc, RasterizerState** state) override;
    Result createDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state) override;
    Result createSamplerState(const SamplerDesc& desc, SamplerState** state) override;
    Result createDeferredContext(uint32_t flags, DeviceContext** context) override;
    // The immediate context's bound objects and the device's GL objects for
    // drawing (GL thread, or any thread once the device is lost).
    struct PipelineState;
    PipelineState& pipeline();

private:
    ~DeviceImpl() override;
    void destroyPipeline();
    PipelineState* pipeline_ = nullptr;
    void drainPending();
    bool makeCurrent();

    FeatureLevel level_;
    ContextImpl context_{*this};
    MultithreadImpl multithread_{*this};
    std::atomic<Result> removedReason_{kOk};

    std::atomic<bool> hasContext_{false};
    std::thread::id glThread_;  // written once, before hasContext_
    void* glContext_ = nullptr;  // the SDL GL context
    ProgramPrecompiler* precompiler_ = nullptr;
    // Starts and stops the precompiler (shader.cpp); start on the GL thread
    // with the device's context current.
    void startPrecompiler(void* sdlWindow);
    void stopPrecompiler();
    window::WindowHandle window_ = nullptr;  // the window it is made current on (GL thread)

    std::mutex pendingLock_;
    platform::Vector<Work> pending_;

    void makeDeferredCopy();
    TextureImpl* deferredCopy_ = nullptr;  // the back buffer whose copy is kept (GL thread)
    // The picture of the present in progress, held while it is shown.
    Ref<TextureImpl> presenting_;
};

// ---------------------------------------------------------------- textures

class TextureImpl final : public Texture2D {
public:
    // Checks a description; kOk when a texture can be made from it.
    static Result Validate(const Texture2DDesc& desc, const SubresourceData* initialData);
    TextureImpl(DeviceImpl& device, const Texture2DDesc& desc);

    ResourceDimension getType() const override { return ResourceDimension::Texture2D; }
    void getDevice(Device** device) override { HandOut(device, device_.get()); }
    void getDesc(Texture2DDesc* desc) const override { *desc = desc_; }

    // Keeps a copy of the initial data: the staging texture's memory, or
    // what a texture made off the GL thread uploads when it is realised.
    void keepInitialData(const SubresourceData* initialData);
    // Makes the GL texture (GL thread), uploading the initial data given, or
    // the kept copy when null. Nothing to do for staging textures.
    Result realise(const SubresourceData* initialData);

    DeviceImpl& device() const { return *device_; }
    const Texture2DDesc& desc() const { return desc_; }
    const FormatInfo& info() const { return *info_; }
    // The sized format GL stores the texture in (once realised).
    GLenum storageFormat() const { return cpuBlocks_ ? GL_RGBA8 : info_->internalFormat; }
    bool staging() const { return desc_.usage == Usage::Staging; }
    // The GL texture, realised at its first use (GL thread); 0 when it
    // cannot be made.
    GLuint glName();
    uint32_t mipWidth(uint32_t mip) const;
    uint32_t mipHeight(uint32_t mip) const;
    uint32_t mipRowBytes(uint32_t mip) const { return RowBytes(*info_, mipWidth(mip)); }
    // The CPU bytes of a staging texture's mip, or the blocks of a texture
    // whose blocks are decoded on the CPU (realised first, on the GL thread).
    platform::Vector<uint8_t>& memory(uint32_t mip);
    // Staging textures, and block-compressed ones that GL cannot hold as
    // blocks: their bytes live in memory(), which copies read and write.
    bool keepsCpuBytes() const { return staging() || cpuBlocks_; }
    // After a write into memory(): shows the region of a texture decoded on
    // the CPU (GL thread); nothing to do for staging textures.
    void cpuBytesChanged(uint32_t mip, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    // A framebuffer with mip 0 attached for reading (GL thread).
    GLuint readFramebuffer();
    uint64_t serial() const { return serial_; }

    // A swap chain's back buffer: a whole copy into it is not made at once
    // but kept as the texture its picture is in (pictureSource), shown from
    // there by the present, which discards the buffer; any other use of the
    // buffer or of that texture first makes the copy (DeviceImpl::touch).
    void markBackBuffer() { backBuffer_ = true; }
    bool backBuffer() const { return backBuffer_; }
    Ref<TextureImpl>& pictureSource() { return pictureSource_; }

private:
    ~TextureImpl() override;
    void upload(uint32_t mip, const SubresourceData& data);
    void uploadDecoded(uint32_t mip, uint32_t x, uint32_t y, uint32_t width, uint32_t height);

    Ref<DeviceImpl> device_;
    Texture2DDesc desc_;
    const FormatInfo* info_;
    const uint64_t serial_ = NextObjectSerial();
    GLuint name_ = 0;
    GLuint readFramebuffer_ = 0;
    // Staging, and blocks decoded on the CPU: the texture's bytes, one block
    // per mip. Others: the initial data while the texture waits for the GL
    // thread.
    platform::Vector<platform::Vector<uint8_t>> cpu_;
    bool cpuBlocks_ = false;  // stored as RGBA8, decoded from cpu_
    bool backBuffer_ = false;
    Ref<TextureImpl> pictureSource_;
};

inline void DeviceImpl::touch(TextureImpl& texture) {
    if (deferredCopy_ && (&texture == deferredCopy_ || &texture == deferredCopy_->pictureSource().get())) {
        makeDeferredCopy();
    }
}

// BC1, BC2 and BC3: block formats that need the S3TC extension, decoded on
// the CPU without it (BC7 is core in GL 4.2 and later).
bool CpuDecodedBlockFormat(Format format);
// Decodes the blocks of a width x height region (rows of blocks
// blockRowBytes apart) into RGBA8 rows of width texels.
void DecodeBlocksToRgba8(Format format, const uint8_t* blocks, uint32_t blockRowBytes, uint32_t width, uint32_t height,
                         uint8_t* rgba);

// A view over one mip of a texture, with the framebuffer it is cleared
// through (made on the GL thread when first needed).
class AttachmentView {
public:
    AttachmentView(TextureImpl& texture, uint32_t mip) : texture_(&texture), mip_(mip) {}
    TextureImpl& texture() const { return *texture_; }
    uint32_t mip() const { return mip_; }
    GLuint framebuffer(GLenum attachment);
    void releaseFramebuffer();

private:
    Ref<TextureImpl> texture_;
    uint32_t mip_;
    GLuint framebuffer_ = 0;
};

class RenderTargetViewImpl final : public RenderTargetView {
public:
    RenderTargetViewImpl(TextureImpl& texture, const RenderTargetViewDesc& desc)
        : target_(texture, desc.mipSlice), desc_(desc) {}
    void getResource(Resource** resource) override { HandOut(resource, &target_.texture()); }
    void getDesc(RenderTargetViewDesc* desc) const override { *desc = desc_; }
    void clear(const float color[4]);  // GL thread

private:
    ~RenderTargetViewImpl() override;
    AttachmentView target_;
    RenderTargetViewDesc desc_;
};

class DepthStencilViewImpl final : public DepthStencilView {
public:
    DepthStencilViewImpl(TextureImpl& texture, const DepthStencilViewDesc& desc)
        : target_(texture, desc.mipSlice), desc_(desc) {}
    void getResource(Resource** resource) override { HandOut(resource, &target_.texture()); }
    void getDesc(DepthStencilViewDesc* desc) const override { *desc = desc_; }
    void clear(uint32_t flags, float depth, uint8_t stencil);  // GL thread

private:
    ~DepthStencilViewImpl() override;
    AttachmentView target_;
    DepthStencilViewDesc desc_;
};

// The draw framebuffer with its targets set as the pipeline asks, when the
// view is among them (GL thread): the framebuffer and the view's draw
// buffer (colour) come back; false when the view is not bound there or the
// targets make no framebuffer.
bool BoundColourAttachment(DeviceImpl& device, RenderTargetViewImpl& view, GLuint* framebuffer, GLint* drawBuffer);
bool BoundDepthAttachment(DeviceImpl& device, DepthStencilViewImpl& view, GLuint* framebuffer);

// A texture and the description of how it is read.
template <class Interface, class Desc>
class DescribedView final : public Interface {
public:
    DescribedView(TextureImpl& texture, const Desc& desc) : texture_(&texture), desc_(desc) {}
    void getResource(Resource** resource) override { HandOut(resource, texture_.get()); }
    void getDesc(Desc* desc) const override { *desc = desc_; }

private:
    Ref<TextureImpl> texture_;
    Desc desc_;
};
using UnorderedAccessViewImpl = DescribedView<UnorderedAccessView, UnorderedAccessViewDesc>;

// A view of some of a texture's mips: a GL texture view over them, made at
// its first use; a view of all of them samples the texture itself.
class ShaderResourceViewImpl final : public ShaderResourceView {
public:
    ShaderResourceViewImpl(TextureImpl& texture, const ShaderResourceViewDesc& desc)
        : texture_(&texture), desc_(desc) {}
    void getResource(Resource** resource) override { HandOut(resource, texture_.get()); }
    void getDesc(ShaderResourceViewDesc* desc) const override { *desc = desc_; }
    TextureImpl& texture() const { return *texture_; }
    // What a shader samples (GL thread); 0 when it cannot be made.
    GLuint glName();
    // The texture's, when the view samples the texture itself; its own for a
    // GL view of some of the mips.
    uint64_t serial() const { return view_ != 0 ? serial_ : texture_->serial(); }

private:
    ~ShaderResourceViewImpl() override;
    Ref<TextureImpl> texture_;
    ShaderResourceViewDesc desc_;
    const uint64_t serial_ = NextObjectSerial();
    GLuint view_ = 0;
};

// The texture behind a resource of this layer, or null.
TextureImpl* AsTexture(Resource* resource);

// ---------------------------------------------------------------- GL state

// Lets a clear or a copy into the window write everything: scissor test,
// rasterizer discard and write masks are off for its lifetime and restored
// after, so that the device's state does not leak into them.
class UnmaskedWrites {
public:
    UnmaskedWrites();
    ~UnmaskedWrites();
    UnmaskedWrites(const UnmaskedWrites&) = delete;
    UnmaskedWrites& operator=(const UnmaskedWrites&) = delete;

private:
    GLboolean scissor_;
    GLboolean discard_;
    GLboolean color_[4];
    GLboolean depth_;
    GLint stencilFront_;
    GLint stencilBack_;
};

}  // namespace platform::gpu
