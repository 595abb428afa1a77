#pragma once
// Shaders and the shader manager. A shader is one program object made from
// stored program code (a vertex, an optional geometry and a pixel stage, or
// one compute stage): it knows by name, through reflection, every constant,
// texture, buffer and constant buffer of its stages, the four well-known
// matrices, its blend state and the input layouts it needs per vertex
// format. The manager g_GraShaderMgr creates shaders, keeps them alive until
// only it holds them, owns the blend-state cache and applies a shader with
// its parameter buffer to a device context. Binding state is recorded per
// thread, so that only what changed is bound again.

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/intrusive_ptr.h"
#include "core/memory/heap.h"
#include "core/safe_buffer.h"
#include "core/string.h"
#include "core/sync.h"
#include "gra/gra_lost_device.h"
#include "platform/gpu/gpu.h"

namespace Zant::Gra {

class CGraVertexFormat;
class CGraShaderParameterBufferBase;

// Eight bytes: sample mask; colour and alpha blend operations (0 none, blends
// with add; 1 add, 2 subtract, 3 reverse subtract, 4 min, 5 max); source
// colour and alpha factors, destination colour and alpha factors (0 zero,
// 1 one, 2 source colour, 3 its inverse, 4 source alpha, 5 its inverse,
// 6 destination colour, 7 its inverse, 8 destination alpha, 9 its inverse,
// 10 saturated source alpha); one byte not used.
struct CGraBlendKey {
    uint8_t sampleMask;
    uint8_t colorOp;
    uint8_t alphaOp;
    uint8_t srcColor;
    uint8_t srcAlpha;
    uint8_t dstColor;
    uint8_t dstAlpha;
    uint8_t unused;
};
static_assert(sizeof(CGraBlendKey) == 8);

// Opaque, alpha, additive, subtractive, multiplicative and red-only-mask.
inline constexpr uint32_t kGraBlendPresetCount = 6;
extern const CGraBlendKey g_GraBlendPresets[kGraBlendPresetCount];

class CGraShaderBase : public Core::RefCountForIntrusivePtr<CGraShaderBase>, public Core::CZeroFillNew {
public:
    static constexpr uint32_t kStageCount = 3;  // vertex, geometry, pixel or compute
    static constexpr uint32_t kTextureSlots = 16;
    static constexpr uint32_t kBufferSlots = 32;
    static constexpr uint32_t kConstantBufferSlots = 15;
    static constexpr uint32_t kAttributeTexts = 16;

    enum EKind : int32_t { kKindGraphics = 1, kKindNoGeometry = 2, kKindCompute = 3 };
    enum EWellKnown : uint32_t { kProjectionMtx = 0, kViewMtx = 1, kWorldMtx = 2, kViewProjectionMtx = 3 };

    // A "$Globals" variable: its size in words, its offset in bytes and its
    // size in bytes (the words times 4).
    class CConstantVariable {
    public:
        uint16_t words;
        uint16_t offset;
        uint32_t size;
    };

    class CStageReflection {
    public:
        using SlotMap = std::map<Core::CString, uint32_t>;

        // Back to what a stage without code has.
        void reset();

        SlotMap textureSlots;  // textures and samplers share it
        uint32_t textureSlotCount = 0;
        SlotMap textureUavSlots;
        uint32_t textureUavSlotCount = 0;
        SlotMap rwBufferSlots;
        uint32_t rwBufferSlotCount = 0;
        SlotMap bufferSlots;
        uint32_t bufferSlotCount = 0;
        SlotMap constantBufferSlots;
        uint32_t constantBufferSlotCount = 0;
        uint32_t constantBufferSizes[32] = {};
        std::map<Core::CString, CConstantVariable> globals;
        const CConstantVariable* wellKnown[4] = {};
        int32_t globalsSlot = -1;
        uint32_t globalsSize = 0;
    };

    CGraShaderBase();
    ~CGraShaderBase() override;
    CGraShaderBase(const CGraShaderBase&) = delete;
    CGraShaderBase& operator=(const CGraShaderBase&) = delete;

    // Reflects every stage and makes the blend state of the key. Returns 0.
    virtual int32_t setup(const CGraBlendKey* key) = 0;
    // Whether the shader draws without a parameter buffer; none does.
    virtual bool needsNoParameterBuffer() { return false; }
    // Copies wordCount words from source to the variable's offset + firstWord
    // words in data, a stage's "$Globals" of dataSize bytes; never past the
    // variable or the data.
    virtual void setConstant(void* data, uint32_t dataSize, const CConstantVariable* variable, uint32_t firstWord,
                             uint32_t wordCount, const void* source) = 0;

    int32_t setupBlendPreset(uint32_t index);
    // Binds blend state and stage programs, each only when it differs from
    // the calling thread's record.
    void bindStages(platform::gpu::DeviceContext* context);
    // Makes that format of g_GraVertexFormats the thread's current one, then
    // bindStages.
    void bindWithFormat(platform::gpu::DeviceContext* context, int32_t formatIndex);
    void bindCompute(platform::gpu::DeviceContext* context);
    // The input layout of the thread's current format (one stream, or one per
    // element) and the vertex buffers.
    void bindVertexInput(platform::gpu::DeviceContext* context, platform::gpu::Buffer* const* buffers,
                         int32_t streamCount);

    const CStageReflection& reflection(uint32_t stage) const { return reflections[stage]; }

    int32_t kind;
    CStageReflection reflections[kStageCount];
    uint32_t inputCount;
    Core::CString attributeTexts[kAttributeTexts];
    platform::gpu::BlendState* blendState;
    CGraBlendKey blendKey;
    // By vertex-format id: [0] one stream per element, [1] interleaved.
    std::unordered_map<int32_t, std::array<platform::gpu::InputLayout*, 2>> inputLayouts;
    Core::CSpinLock inputLayoutLock;
    platform::gpu::Shader* stageObjects[kStageCount];
    Core::intrusive_ptr<Core::CSafeBuffer> stageCode[kStageCount];

protected:
    // Empties the three object slots and makes the stage programs on the
    // device of the calling thread's context.
    void createStageObjects();
    void resetReflections();
    void releaseInputLayouts();
    platform::gpu::InputLayout* createInputLayout(const CGraVertexFormat& format, bool interleaved);
};

class CGraShaderWin : public CGraShaderBase, public IGraLostDeviceResourceInterface {
public:
    CGraShaderWin() = default;
    ~CGraShaderWin() override = default;

    int32_t setup(const CGraBlendKey* key) override;
    void setConstant(void* data, uint32_t dataSize, const CConstantVariable* variable, uint32_t firstWord,
                     uint32_t wordCount, const void* source) override;
    // Rebuilds the shader on the new device.
    uint8_t onDeviceLost() override;

private:
    friend class CGraShaderMgrWin;
    void init(int32_t kind, const void* const code[kStageCount], const size_t size[kStageCount]);
};

class CGraShader final : public CGraShaderWin {
public:
    CGraShader() = default;
    ~CGraShader() override = default;
};

class CGraShaderMgrBase : public Core::CZeroFillNew {
public:
    CGraShaderMgrBase() = default;
    virtual ~CGraShaderMgrBase() = default;
    CGraShaderMgrBase(const CGraShaderMgrBase&) = delete;
    CGraShaderMgrBase& operator=(const CGraShaderMgrBase&) = delete;
};

class CGraShaderMgrWin : public CGraShaderMgrBase {
public:
    using ReflectFunction = const platform::gpu::ShaderCode* (*)(const void* code, size_t size);
    static constexpr uint32_t kPurgePeriod = 120;

    CGraShaderMgrWin();
    ~CGraShaderMgrWin() override;

    // A stage whose size is 0 is absent.
    Core::intrusive_ptr<CGraShaderBase> createShader(const void* vertexCode, const void* pixelCode, size_t vertexSize,
                                                     size_t pixelSize);
    Core::intrusive_ptr<CGraShaderBase> createShaderEx(const void* vertexCode, const void* geometryCode,
                                                       const void* pixelCode, size_t vertexSize, size_t geometrySize,
                                                       size_t pixelSize);
    Core::intrusive_ptr<CGraShaderBase> createComputeShader(const void* code, size_t size);
    // Once per frame: every 122nd call destroys the shaders only the manager
    // still holds.
    void update();
    // Binds the buffer's shader with that vertex format, then uploads and
    // binds the buffer's values. True.
    bool applyParameterBuffer(platform::gpu::DeviceContext* context, CGraShaderParameterBufferBase* buffer,
                              int32_t formatIndex, uint8_t flag);
    bool applyShader(platform::gpu::DeviceContext* context, CGraShaderBase* shader, int32_t formatIndex,
                     uint8_t flag);
    void invalidateApplyCache();

    // The blend state of a key, shared by every shader (a new reference);
    // null when it cannot be made.
    platform::gpu::BlendState* blendStateFor(const CGraBlendKey& key);
    const platform::gpu::ShaderCode* reflect(const void* code, size_t size) const {
        return reflectFunction ? reflectFunction(code, size) : nullptr;
    }

    std::vector<Core::intrusive_ptr<CGraShaderBase>> shaders;
    ReflectFunction reflectFunction;
    std::unordered_map<uint64_t, platform::gpu::BlendState*> blendStates;
    platform::gpu::Device* blendStateDevice;  // the device the cached states were made on
    uint32_t updateCounter;

private:
    Core::intrusive_ptr<CGraShaderBase> create(int32_t kind, const void* const code[3], const size_t size[3]);
    void releaseBlendStates();
};

class CGraShaderMgr final : public CGraShaderMgrWin {
public:
    CGraShaderMgr() = default;
    ~CGraShaderMgr() override = default;
};

// Clears the calling thread's binding record (current vertex format, stream
// count, bound programs, blend state, input layout and first vertex buffer).
void ResetShaderBindings();

// The calling thread's current vertex format, or null.
const CGraVertexFormat* GetCurrentVertexFormat();

}  // namespace Zant::Gra

extern Zant::Gra::CGraShaderMgr* g_GraShaderMgr;
