#pragma once
// Shared by the sources of the drawing side of the GPU layer: buffers and
// their views, shader programs, input layouts, fixed-function states, the
// immediate context's pipeline state and the deferred contexts.

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gpu/gpu_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {

// ---------------------------------------------------------------- buffers

class BufferImpl final : public Buffer {
public:
    // Checks a description; kOk when a buffer can be made from it.
    static Result Validate(const BufferDesc& desc, const SubresourceData* initialData);
    BufferImpl(DeviceImpl& device, const BufferDesc& desc, const SubresourceData* initialData);

    ResourceDimension getType() const override { return ResourceDimension::Buffer; }
    void getDevice(Device** device) override { HandOut(device, device_.get()); }
    void getDesc(BufferDesc* desc) const override { *desc = desc_; }

    DeviceImpl& device() const { return *device_; }
    const BufferDesc& desc() const { return desc_; }
    // The GL buffer, made at its first use with the initial data (GL
    // thread); 0 when it cannot be made.
    GLuint glName();
    // Writes bytes at an offset (GL thread).
    void write(uint32_t offset, const void* data, uint32_t size);
    uint64_t serial() const { return serial_; }
    // The CPU block that map hands out for a dynamic buffer.
    uint8_t* mapMemory();

private:
    ~BufferImpl() override;

    Ref<DeviceImpl> device_;
    BufferDesc desc_;
    const uint64_t serial_ = NextObjectSerial();
    GLuint name_ = 0;
    platform::Vector<uint8_t> initial_;  // until the GL buffer is made
    platform::Vector<uint8_t> mapped_;
};

BufferImpl* AsBuffer(Resource* resource);

// A view of elements of a structured buffer.
template <class Interface, class Desc>
class BufferView final : public Interface {
public:
    BufferView(BufferImpl& buffer, const BufferViewDesc& view) : buffer_(&buffer), view_(view) {}
    void getResource(Resource** resource) override { HandOut(resource, buffer_.get()); }
    void getDesc(Desc* desc) const override { *desc = Desc{}; }
    BufferImpl& buffer() const { return *buffer_; }
    const BufferViewDesc& view() const { return view_; }

private:
    Ref<BufferImpl> buffer_;
    BufferViewDesc view_;
};
using BufferShaderResourceView = BufferView<ShaderResourceView, ShaderResourceViewDesc>;
using BufferUnorderedAccessView = BufferView<UnorderedAccessView, UnorderedAccessViewDesc>;

// ---------------------------------------------------------------- shaders

class ShaderImpl final : public Shader {
public:
    ShaderImpl(DeviceImpl& device, const ShaderCode& code) : device_(&device), code_(code) {}
    ShaderStage getStage() const override { return code_.stage; }
    const ShaderCode& code() const { return code_; }
    // The separable GL program of the code, compiled at first use (GL
    // thread); 0 when it does not compile or disagrees with its table.
    GLuint program();

private:
    Ref<DeviceImpl> device_;
    // A copy: the code handed to createShader may be a caller's buffer that
    // goes before the shader does. Its tables point into the program's
    // static storage.
    const ShaderCode code_;
};

// The GLSL name of a constant buffer of the table ("$Globals" -> "_Globals").
platform::String GlslBlockName(const char* name);

// ---------------------------------------------------------------- input layouts

struct VertexAttribute {
    GLuint location;
    GLuint slot;
    GLuint offset;
    GLint components;
    GLenum type;
    bool normalized;
    bool integer;
};

// What a vertex array object holds of a binding: a buffer by its serial and
// GL name (0, 0 for none), at an offset and stride.
struct VertexSlotInGl {
    uint64_t serial = ~uint64_t{0};  // nothing known yet
    GLuint name = 0;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

class InputLayoutImpl final : public InputLayout {
public:
    InputLayoutImpl(DeviceImpl& device, Vector<VertexAttribute> attributes, Vector<uint32_t> divisors)
        : device_(&device), attributes_(std::move(attributes)), divisors_(std::move(divisors)) {}
    // The vertex array object of the layout (GL thread).
    GLuint vertexArray();
    uint64_t serial() const { return serial_; }
    // What the vertex array object holds: its buffer slots and index buffer
    // (GL thread), so that a draw sets only what changed.
    std::array<VertexSlotInGl, 16>& slotsInGl() { return slotsInGl_; }
    VertexSlotInGl& indexInGl() { return indexInGl_; }

private:
    ~InputLayoutImpl() override;
    Ref<DeviceImpl> device_;
    platform::Vector<VertexAttribute> attributes_;
    platform::Vector<uint32_t> divisors_;  // per input slot
    const uint64_t serial_ = NextObjectSerial();
    GLuint vertexArray_ = 0;
    std::array<VertexSlotInGl, 16> slotsInGl_;
    VertexSlotInGl indexInGl_;
};

// ---------------------------------------------------------------- states

template <class Interface, class Desc>
class StateImpl final : public Interface {
public:
    explicit StateImpl(const Desc& desc) : desc_(desc) {}
    void getDesc(Desc* desc) const override { *desc = desc_; }
    const Desc& desc() const { return desc_; }
    uint64_t serial() const { return serial_; }

private:
    Desc desc_;
    const uint64_t serial_ = NextObjectSerial();
};
using BlendStateImpl = StateImpl<BlendState, BlendDesc>;
using RasterizerStateImpl = StateImpl<RasterizerState, RasterizerDesc>;
using DepthStencilStateImpl = StateImpl<DepthStencilState, DepthStencilDesc>;

class SamplerStateImpl final : public SamplerState {
public:
    SamplerStateImpl(DeviceImpl& device, const SamplerDesc& desc) : device_(&device), desc_(desc) {}
    void getDesc(SamplerDesc* desc) const override { *desc = desc_; }
    GLuint glName();  // GL thread
    uint64_t serial() const { return serial_; }

private:
    ~SamplerStateImpl() override;
    Ref<DeviceImpl> device_;
    SamplerDesc desc_;
    const uint64_t serial_ = NextObjectSerial();
    GLuint name_ = 0;
};

// The GL side of states (state.cpp), applied before each draw.
void ApplyBlend(const BlendDesc* desc, const float factor[4], uint32_t sampleMask, uint32_t targetCount);
void ApplyRasterizer(const RasterizerDesc* desc);
void ApplyDepthStencil(const DepthStencilDesc* desc, uint32_t stencilRef, bool hasStencil);
// The format's vertex attribute, false when it cannot be one.
bool VertexFormat(Format format, VertexAttribute* attribute, uint32_t* bytes);

// Map and unmap of a dynamic buffer on the immediate context: the CPU block
// of the buffer, written to GL at unmap.
Result MapBuffer(DeviceImpl& device, BufferImpl& buffer, uint32_t subresource, MapType type, MappedSubresource* mapped);
void UnmapBuffer(DeviceImpl& device, BufferImpl& buffer);

// ---------------------------------------------------------------- pipeline state

inline constexpr uint32_t kVertexSlots = 16;
inline constexpr uint32_t kConstantSlots = 15;
inline constexpr uint32_t kResourceSlots = 32;
inline constexpr uint32_t kSamplerSlots = 16;
inline constexpr uint32_t kTargetSlots = 8;

// A bound shader-resource view, resolved to what GL binds.
struct BoundResource {
    Ref<ShaderResourceView> view;
    ShaderResourceViewImpl* texture = nullptr;
    BufferShaderResourceView* buffer = nullptr;
};

// A bound unordered-access view, resolved to what GL binds: a mip of a
// texture as an image, or elements of a buffer as a storage block.
struct BoundAccess {
    Ref<UnorderedAccessView> view;
    TextureImpl* texture = nullptr;
    uint32_t mip = 0;
    GLenum format = GL_NONE;
    BufferUnorderedAccessView* buffer = nullptr;
};

struct DeviceImpl::PipelineState {
    Ref<InputLayoutImpl> layout;
    struct VertexBinding {
        Ref<BufferImpl> buffer;
        uint32_t stride = 0;
        uint32_t offset = 0;
    };
    std::array<VertexBinding, kVertexSlots> vertexBuffers;
    Ref<BufferImpl> indexBuffer;
    Format indexFormat = Format::UNKNOWN;
    uint32_t indexOffset = 0;
    PrimitiveTopology topology = PrimitiveTopology::Undefined;
    std::array<Ref<ShaderImpl>, kShaderStageCount> shaders;
    std::array<std::array<Ref<BufferImpl>, kConstantSlots>, kShaderStageCount> constantBuffers;
    std::array<std::array<BoundResource, kResourceSlots>, kShaderStageCount> resources;
    std::array<std::array<Ref<SamplerStateImpl>, kSamplerSlots>, kShaderStageCount> samplers;
    // Shared by the pixel and compute stages, which never run together.
    std::array<BoundAccess, kUnorderedAccessSlots> unorderedAccess;
    Ref<RasterizerStateImpl> rasterizer;
    platform::Vector<Viewport> viewports;
    platform::Vector<Rect> scissors;
    std::array<Ref<RenderTargetView>, kTargetSlots> targets;
    uint32_t targetCount = 0;
    Ref<DepthStencilView> depth;
    Ref<BlendStateImpl> blend;
    float blendFactor[4] = {1, 1, 1, 1};
    uint32_t sampleMask = 0xFFFFFFFFu;
    Ref<DepthStencilStateImpl> depthStencil;
    uint32_t stencilRef = 0;

    // Per stage, one past the highest slot bound since the last unbindAll
    // (constant buffers, textures with samplers, storage buffers), and one
    // past the highest slot GL holds something in: draws bind only that far.
    struct SlotLimits {
        uint32_t constants = 0, textures = 0, storage = 0;
    };
    std::array<SlotLimits, kShaderStageCount> bound;
    std::array<SlotLimits, kShaderStageCount> inGl;
    // The same for the unordered-access slots.
    uint32_t accessBound = 0;
    uint32_t accessInGl = 0;
    // The draw being made writes through unordered access.
    bool drawWritesAccess = false;

    // What GL holds of the drawing state, as the last draw left it: a draw
    // sets only what differs. Objects are known by their serials (a deleted
    // object's GL name goes to the next one made) and their names. Only the
    // drawing side sets this state; the clears and the window's blit put back
    // what they change.
    struct InGl {
        bool known = false;  // false: every piece is set at the next draw
        uint64_t writes = 0;  // pieces set so far (DebugDrawStateWrites)
        GLuint pipeline = 0;
        GLuint vertexProgram = 0, geometryProgram = 0, pixelProgram = 0;
        struct Attachment {
            uint64_t serial = 0;
            GLuint name = 0;
            uint32_t mip = 0;
        };
        std::array<Attachment, kTargetSlots> colour{};
        Attachment depth{};
        GLenum depthPoint = GL_NONE;
        bool complete = false;
        bool framebufferBound = false;
        platform::Vector<Viewport> viewports;
        uint32_t defaultWidth = 0, defaultHeight = 0;  // the viewport set without viewports
        platform::Vector<Rect> scissors;
        uint64_t blend = 0;
        float blendFactor[4] = {};
        uint64_t rasterizer = 0;
        uint64_t depthStencil = 0;
        uint32_t stencilRef = 0;
        bool hasStencil = false;
        uint64_t vertexArray = 0;
        struct Unit {
            uint64_t texture = 0;
            GLuint textureName = 0;
            uint64_t sampler = 0;
            GLuint samplerName = 0;
        };
        std::array<std::array<Unit, kTextureUnitsPerStage>, kShaderStageCount> units{};
        struct BufferBinding {
            uint64_t serial = 0;
            GLuint name = 0;
            uint64_t offset = 0, size = 0;
        };
        std::array<std::array<BufferBinding, kConstantBufferBindingsPerStage>, kShaderStageCount> uniforms{};
        std::array<std::array<BufferBinding, kStorageBindingsPerStage>, kShaderStageCount> storage{};
    };
    InGl inGlState;

    // GL objects of the device, made on the GL thread and freed with its
    // context.
    GLuint framebuffer = 0;
    GLuint emptyVertexArray = 0;
    GLuint defaultSampler = 0;
    // Compiled programs by what they are made of, so that shaders made from
    // copies of one stored program share a program, and a copy's address
    // reused by another program's code never finds a stale one.
    using ProgramKey = std::tuple<uint32_t, const char*, const char*, const void*, uint32_t, const void*, uint32_t,
                                  const void*, uint32_t>;
    static ProgramKey KeyOf(const ShaderCode& code) {
        return {static_cast<uint32_t>(code.stage), code.name, code.source, code.inputs, code.inputCount,
                code.constantBuffers, code.constantBufferCount, code.bindings, code.bindingCount};
    }
    platform::Map<ProgramKey, GLuint> programs;
    platform::Map<std::tuple<GLuint, GLuint, GLuint>, GLuint> programPipelines;

    // Drops every bound object (the device's GL objects stay).
    void unbindAll();
};

}  // namespace platform::gpu
