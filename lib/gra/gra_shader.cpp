/*
 * Turns stored program code into GPU programs, finds their named inputs by reflection and binds
 * them with as few device calls as a per-thread record allows. The manager creates a shader and
 * its programs; setup must then run to fill the reflections and fetch the blend state. For
 * drawing, applyShader makes a vertex format current and binds the programs, and bindVertexInput
 * afterwards picks the input layout for that format and sets the vertex buffers. Blend states are
 * shared through the manager's cache, input layouts are cached in each shader, and both are
 * reference counted.
 */
#include "gra/gra_shader.h"

#include <cstring>

#include "core/system/win_target_system.h"
#include "core/thread.h"
#include "gra/gra_gpu_access.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_vertex_format.h"
#include "platform/os/thread.h"

namespace gpu = platform::gpu;

Zant::Gra::CGraShaderMgr* g_GraShaderMgr = nullptr;

namespace Zant::Gra {

const CGraBlendKey g_GraBlendPresets[kGraBlendPresetCount] = {
    {0x0F, 0, 0, 1, 1, 0, 0, 0},  // opaque
    {0x0F, 1, 1, 4, 4, 5, 5, 0},  // alpha
    {0x0F, 1, 1, 4, 1, 1, 1, 0},  // additive
    {0x0F, 3, 3, 4, 4, 1, 1, 0},  // subtractive
    {0x0F, 1, 1, 6, 4, 0, 0, 0},  // multiplicative
    {0x01, 1, 1, 0, 0, 1, 1, 0},  // the first sample only
};

namespace {

// ---------------------------------------------------------------- thread record

// What the calling thread last bound; pointers are compared only, except the
// first vertex buffer, which the record holds a reference to.
struct BindingRecord {
    const CGraVertexFormat* vertexFormat;
    // Starts at -1, which equals no real stream count, so a clean record cannot pass for a bind of
    // zero streams.
    int32_t streamCount;
    const void* pixelShader;
    const void* geometryShader;
    const void* vertexShader;
    const void* blendState;
    // Layouts are cached per shader and format, so a change of either normally shows up here as a
    // different pointer.
    const void* inputLayout;
    // The reference keeps the buffer's address from being reused by a new buffer, which would then
    // compare equal and not be bound.
    gpu::Buffer* firstVertexBuffer;
    // This and the next two fields are the arguments of the last applyShader call on this thread;
    // applyDirty makes the next call bind whatever they hold.
    const CGraShaderBase* applyShader;
    int32_t applyFormatIndex;
    uint8_t applyFlag;
    uint8_t applyDirty;
};

// Zero until the thread's initialiser has run; trivially constructed, so
// nothing is made lazily.
thread_local BindingRecord t_Bindings;

void ReleaseFirstVertexBuffer() {
    if (t_Bindings.firstVertexBuffer) t_Bindings.firstVertexBuffer->release();
    // Cleared so that a second call, for instance at thread exit after a reset, does not release
    // the buffer twice.
    t_Bindings.firstVertexBuffer = nullptr;
}

void ReleaseBindingsAtExit(void*) { ReleaseFirstVertexBuffer(); }

// The per-thread initialiser: a clean record, and the release of the vertex
// buffer it may still hold when the thread ends.
void SetUpThreadShaderBindings() {
    t_Bindings = BindingRecord{};
    t_Bindings.streamCount = -1;
    platform::os::AtThreadExit(&ReleaseBindingsAtExit, nullptr);
}

// The constant exists for its initialiser, which registers the set-up function during static
// initialisation.
const bool g_ShaderBindingsRegistered = Core::RegisterThreadLocalInitialiser(&SetUpThreadShaderBindings);

// ---------------------------------------------------------------- helpers

void ReleaseCode(void* data) { MemFree(data); }

// Stage index 2 serves both pixel and compute programs, so the shader's kind must be set before
// this is asked.
gpu::ShaderStage GpuStage(uint32_t stage, int32_t kind) {
    if (stage == 0) return gpu::ShaderStage::Vertex;
    if (stage == 1) return gpu::ShaderStage::Geometry;
    return kind == CGraShaderBase::kKindCompute ? gpu::ShaderStage::Compute : gpu::ShaderStage::Pixel;
}

gpu::Blend BlendFactor(uint8_t code) {
    // Indexed by the factor codes of CGraBlendKey, so the order must follow them: code 4 gives
    // SrcAlpha and code 5 gives InvSrcAlpha.
    static constexpr gpu::Blend kFactors[] = {
        gpu::Blend::Zero,        gpu::Blend::One,          gpu::Blend::SrcColor,  gpu::Blend::InvSrcColor,
        gpu::Blend::SrcAlpha,    gpu::Blend::InvSrcAlpha,  gpu::Blend::DestColor, gpu::Blend::InvDestColor,
        gpu::Blend::DestAlpha,   gpu::Blend::InvDestAlpha, gpu::Blend::SrcAlphaSat};
    // An unknown code gives a factor the device refuses.
    return code < std::size(kFactors) ? kFactors[code] : static_cast<gpu::Blend>(0);
}

gpu::BlendOp BlendOperation(uint8_t code) {
    // Code 0 means no blending, but the description still needs a valid operation, and the alpha
    // or colour half may be 0 while the other is not.
    if (code == 0) return gpu::BlendOp::Add;
    return static_cast<gpu::BlendOp>(code);  // 1 to 5; others are refused
}

// Packs the whole key into the integer that indexes the blend-state cache. The unused byte takes
// part as well, so keys that differ only there get separate cache entries.
uint64_t KeyBits(const CGraBlendKey& key) {
    uint64_t bits = 0;
    std::memcpy(&bits, &key, sizeof bits);
    return bits;
}

// The device format of an element of (type, component count); UNKNOWN for
// pairs that have none.
gpu::Format ElementFormat(uint32_t type, uint32_t count) {
    using F = gpu::Format;
    // Rows follow the vertex element types and columns the component count less one, so type 1
    // with 3 components gives R32G32B32_FLOAT. A new type needs its row at the matching position.
    static constexpr F kTable[kGraVertexTypeCount][4] = {
        {F::UNKNOWN, F::UNKNOWN, F::UNKNOWN, F::UNKNOWN},
        {F::R32_FLOAT, F::R32G32_FLOAT, F::R32G32B32_FLOAT, F::R32G32B32A32_FLOAT},
        {F::R16_FLOAT, F::R16G16_FLOAT, F::UNKNOWN, F::R16G16B16A16_FLOAT},
        {F::R8_SINT, F::R8G8_SINT, F::UNKNOWN, F::R8G8B8A8_SINT},
        {F::R16_SINT, F::R16G16_SINT, F::UNKNOWN, F::R16G16B16A16_SINT},
        {F::R32_SINT, F::R32G32_SINT, F::R32G32B32_SINT, F::R32G32B32A32_SINT},
        {F::R8_UINT, F::R8G8_UINT, F::UNKNOWN, F::R8G8B8A8_UINT},
        {F::R16_UINT, F::R16G16_UINT, F::UNKNOWN, F::R16G16B16A16_UINT},
        {F::R32_UINT, F::R32G32_UINT, F::R32G32B32_UINT, F::R32G32B32A32_UINT},
        {F::R8_SNORM, F::R8G8_SNORM, F::UNKNOWN, F::R8G8B8A8_SNORM},
        {F::R16_SNORM, F::R16G16_SNORM, F::UNKNOWN, F::R16G16B16A16_SNORM},
        {F::R8_UNORM, F::R8G8_UNORM, F::UNKNOWN, F::R8G8B8A8_UNORM},
        {F::R16_UNORM, F::R16G16_UNORM, F::UNKNOWN, F::R16G16B16A16_UNORM},
    };
    // Checked before indexing, since a count of 0 would wrap round to a huge column.
    if (type >= kGraVertexTypeCount || count < 1 || count > 4) return F::UNKNOWN;
    return kTable[type][count - 1];
}

// Enters name -> slot when the slot lies within the stage's slots; a
// higher slot is left out, so that no binding reaches past the parameter
// buffer's arrays.
void EnterSlot(CGraShaderBase::CStageReflection::SlotMap& map, const char* name, uint32_t slot, uint32_t limit,
               uint32_t* count) {
    if (slot >= limit) return;
    // A name entered twice keeps the later slot.
    map[Core::CString(name)] = slot;
    // The count is the highest slot plus one and not the number of entries: slots 0 and 4 alone
    // give 5.
    if (count && slot + 1 > *count) *count = slot + 1;
}

// Gives the same kind of count as EnterSlot, but from a finished map; an empty map gives 0.
uint32_t HighestSlotPlusOne(const CGraShaderBase::CStageReflection::SlotMap& map) {
    uint32_t count = 0;
    for (const auto& entry : map) count = std::max(count, entry.second + 1);
    return count;
}

// Sorts the program's bindings into the stage's name maps by type. It only adds to what is there,
// so the stage must have been reset before.
void ReflectStage(const gpu::ShaderCode& code, CGraShaderBase::CStageReflection& stage) {
    using Type = gpu::ShaderInputType;
    for (uint32_t i = 0; i < code.bindingCount; ++i) {
        const gpu::ShaderBinding& binding = code.bindings[i];
        if (!binding.name) continue;
        switch (binding.type) {
            case Type::ConstantBuffer: {
                const gpu::ShaderConstantBuffer* buffer = nullptr;
                // The binding tells the slot and the constant-buffer description tells size and
                // variables; the name is what joins the two.
                for (uint32_t b = 0; b < code.constantBufferCount; ++b) {
                    if (code.constantBuffers[b].name && std::strcmp(code.constantBuffers[b].name, binding.name) == 0) {
                        buffer = &code.constantBuffers[b];
                    }
                }
                // The slot is checked here too, because EnterSlot would only skip the map entry
                // while the size below is written by slot.
                if (!buffer || binding.bindPoint >= CGraShaderBase::kConstantBufferSlots) break;
                EnterSlot(stage.constantBufferSlots, binding.name, binding.bindPoint,
                          CGraShaderBase::kConstantBufferSlots, &stage.constantBufferSlotCount);
                stage.constantBufferSizes[binding.bindPoint] = buffer->size;
                // The shader compiler gathers constants declared outside any named buffer under
                // this name; only their variables are recorded one by one.
                if (std::strcmp(binding.name, "$Globals") != 0) break;
                stage.globalsSlot = static_cast<int32_t>(binding.bindPoint);
                stage.globalsSize = buffer->size;
                for (uint32_t v = 0; v < buffer->variableCount; ++v) {
                    const gpu::ShaderVariable& variable = buffer->variables[v];
                    if (!variable.name) continue;
                    CGraShaderBase::CConstantVariable entry{};
                    // Whole words only: a 64-byte matrix gives 16 words and a size of 64, while a
                    // 6-byte variable would give 1 word and a size of 4.
                    entry.words = static_cast<uint16_t>(variable.size / 4);
                    entry.offset = static_cast<uint16_t>(variable.startOffset);
                    entry.size = uint32_t{entry.words} * 4;
                    stage.globals[Core::CString(variable.name)] = entry;
                }
                break;
            }
            case Type::Texture:
            case Type::Sampler:
                // No count is kept here; setup works it out from the finished map. A texture and a
                // sampler of the same name share one entry.
                EnterSlot(stage.textureSlots, binding.name, binding.bindPoint, CGraShaderBase::kTextureSlots, nullptr);
                break;
            case Type::RwTyped:
                EnterSlot(stage.textureUavSlots, binding.name, binding.bindPoint, CGraShaderBase::kTextureSlots,
                          nullptr);
                break;
            case Type::Structured:
            case Type::ByteAddress:
                EnterSlot(stage.bufferSlots, binding.name, binding.bindPoint, CGraShaderBase::kBufferSlots,
                          &stage.bufferSlotCount);
                break;
            case Type::RwStructured:
            case Type::RwByteAddress:
                EnterSlot(stage.rwBufferSlots, binding.name, binding.bindPoint, CGraShaderBase::kBufferSlots,
                          &stage.rwBufferSlotCount);
                break;
            default: break;  // texture buffers, append, consume and counter buffers
        }
    }
}

}  // namespace

void ResetShaderBindings() {
    // Must come before the assignment, which would overwrite the pointer and lose the reference.
    ReleaseFirstVertexBuffer();
    t_Bindings = BindingRecord{};
    t_Bindings.streamCount = -1;
}

const CGraVertexFormat* GetCurrentVertexFormat() { return t_Bindings.vertexFormat; }

// ---------------------------------------------------------------- reflection

void CGraShaderBase::CStageReflection::reset() {
    textureSlots.clear();
    textureSlotCount = 0;
    textureUavSlots.clear();
    textureUavSlotCount = 0;
    rwBufferSlots.clear();
    rwBufferSlotCount = 0;
    bufferSlots.clear();
    bufferSlotCount = 0;
    constantBufferSlots.clear();
    constantBufferSlotCount = 0;
    std::memset(constantBufferSizes, 0, sizeof constantBufferSizes);
    globals.clear();
    // These point into the globals map that was just emptied, so they must not outlive it.
    for (const CConstantVariable*& variable : wellKnown) variable = nullptr;
    // Slot 0 is a valid slot, so -1 stands for a stage without such a buffer.
    globalsSlot = -1;
    globalsSize = 0;
}

// ---------------------------------------------------------------- shader

CGraShaderBase::CGraShaderBase()
    : kind(0), inputCount(0), blendState(nullptr), blendKey{}, stageObjects{} {
    inputLayoutLock.init();
}

CGraShaderBase::~CGraShaderBase() {
    for (Core::intrusive_ptr<Core::CSafeBuffer>& code : stageCode) code.reset();
    for (gpu::Shader*& object : stageObjects) {
        if (object) object->release();
        object = nullptr;
    }
    releaseInputLayouts();
    if (blendState) blendState->release();
    blendState = nullptr;
}

void CGraShaderBase::resetReflections() {
    for (CStageReflection& stage : reflections) stage.reset();
}

void CGraShaderBase::releaseInputLayouts() {
    // Threads that draw with the same shader look up and add layouts under this lock in
    // bindVertexInput.
    Core::CSpinLockGuard guard(inputLayoutLock);
    for (auto& entry : inputLayouts) {
        for (gpu::InputLayout*& layout : entry.second) {
            if (layout) layout->release();
            layout = nullptr;
        }
    }
    inputLayouts.clear();
}

// Also used to rebuild after a lost device. Without a context or device the old programs are still
// released and the slots stay null.
void CGraShaderBase::createStageObjects() {
    gpu::DeviceContext* context = GraContext();
    gpu::Device* device = nullptr;
    // The device comes back with a reference of its own, which each way out of this function has
    // to release.
    if (context) context->getDevice(&device);
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        if (stageObjects[stage]) stageObjects[stage]->release();
        stageObjects[stage] = nullptr;
        if (!device || !stageCode[stage]) continue;
        const gpu::Result result = device->createShader(GpuStage(stage, kind), stageCode[stage]->data(),
                                                        stageCode[stage]->size(), &stageObjects[stage]);
        // A lost device makes nothing until it is re-created; anything else
        // is code the game cannot run without.
        if (gpu::Failed(result) && result != gpu::kErrorDeviceRemoved) {
            device->release();
            Core::System::ShowInitError(0, true, 0, false);
            return;
        }
    }
    if (device) device->release();
}

// An index of kGraBlendPresetCount or more gives -1 and leaves the shader as it was; otherwise the
// preset becomes the shader's own key.
int32_t CGraShaderBase::setupBlendPreset(uint32_t index) {
    if (index >= kGraBlendPresetCount) return -1;
    return setup(&g_GraBlendPresets[index]);
}

void CGraShaderBase::bindStages(gpu::DeviceContext* context) {
    BindingRecord& record = t_Bindings;
    // Shaders with equal keys normally share one state from the manager's cache, so switching
    // between them costs no call here. The sample mask is part of the key, so it need not be
    // compared separately.
    if (record.blendState != blendState) {
        record.blendState = blendState;
        context->setBlendState(blendState, nullptr, blendKey.sampleMask);
    }
    if (record.vertexShader != stageObjects[0]) {
        record.vertexShader = stageObjects[0];
        context->setShader(gpu::ShaderStage::Vertex, stageObjects[0]);
    }
    // A shader without a geometry stage has null here, and binding that null removes the geometry
    // program an earlier shader left on the context.
    if (record.geometryShader != stageObjects[1]) {
        record.geometryShader = stageObjects[1];
        context->setShader(gpu::ShaderStage::Geometry, stageObjects[1]);
    }
    if (record.pixelShader != stageObjects[2]) {
        record.pixelShader = stageObjects[2];
        context->setShader(gpu::ShaderStage::Pixel, stageObjects[2]);
    }
}

// Has to run before bindVertexInput, which reads the format from the thread's record. Without a
// format table the current format becomes null and no layout is chosen.
void CGraShaderBase::bindWithFormat(gpu::DeviceContext* context, int32_t formatIndex) {
    t_Bindings.vertexFormat = g_GraVertexFormats ? g_GraVertexFormats->getFormat(formatIndex) : nullptr;
    bindStages(context);
}

void CGraShaderBase::bindCompute(gpu::DeviceContext* context) {
    // Set on every call, as the thread's record has no field for compute programs. Slot 2 holds a
    // compute program only when the kind is kKindCompute.
    context->setShader(gpu::ShaderStage::Compute, stageObjects[2]);
}

// The caller must hold inputLayoutLock, because the layout map is written here. The returned
// layout belongs to the cache and carries no reference for the caller.
gpu::InputLayout* CGraShaderBase::createInputLayout(const CGraVertexFormat& format, bool interleaved) {
    if (!g_GraShaderMgr || !stageCode[0]) return nullptr;
    const gpu::ShaderCode* code = g_GraShaderMgr->reflect(stageCode[0]->data(), stageCode[0]->size());
    if (!code) return nullptr;
    inputCount = code->inputCount;
    // Inputs and format elements are paired by position below, so their numbers must agree and fit
    // the local array.
    if (inputCount != format.elementCount || inputCount > kAttributeTexts) return nullptr;
    gpu::InputElementDesc elements[kAttributeTexts];
    for (uint32_t i = 0; i < inputCount; ++i) {
        const gpu::ShaderInputParameter& input = code->inputs[i];
        const char* semantic = input.semanticName ? input.semanticName : "";
        attributeTexts[i] = Core::CString::format("atr%d: index:%d sematic:%s", static_cast<int>(i),
                                                  static_cast<int>(input.semanticIndex), semantic);
        // Interleaved elements all read stream 0, each following the one before; otherwise element
        // i reads stream i from offset 0. A three-float position and a two-float coordinate thus
        // lie at offsets 0 and 12 of stream 0, or at offset 0 of streams 0 and 1.
        elements[i] = gpu::InputElementDesc{semantic,
                                            input.semanticIndex,
                                            ElementFormat(format.elements[i].type, format.elements[i].count),
                                            interleaved ? 0u : i,
                                            interleaved && i > 0 ? gpu::kAppendAlignedElement : 0u,
                                            gpu::InputClassification::PerVertex,
                                            0};
    }
    gpu::Device* device = GraDevice();
    gpu::InputLayout* layout = nullptr;
    if (!device || gpu::Failed(device->createInputLayout(elements, inputCount, stageCode[0]->data(),
                                                         stageCode[0]->size(), &layout))) {
        // Nothing is cached on failure, so a later bind that needs this layout tries again.
        return nullptr;
    }
    // A format id seen for the first time gets an entry with both layouts null, so the other
    // arrangement is still made when it is needed.
    gpu::InputLayout*& cached = inputLayouts[format.id][interleaved ? 1 : 0];
    if (cached) cached->release();
    cached = layout;
    return layout;
}

void CGraShaderBase::bindVertexInput(gpu::DeviceContext* context, gpu::Buffer* const* buffers, int32_t streamCount) {
    BindingRecord& record = t_Bindings;
    const CGraVertexFormat* format = record.vertexFormat;
    // One stream holds whole vertices; two or more hold one element each. The two arrangements
    // need different layouts of the same format.
    const bool interleaved = streamCount <= 1;
    gpu::InputLayout* layout = nullptr;
    if (format) {
        // Held over both lookup and creation, so that two threads cannot make the same layout at
        // once.
        Core::CSpinLockGuard guard(inputLayoutLock);
        const auto found = inputLayouts.find(format->id);
        if (found != inputLayouts.end()) layout = found->second[interleaved ? 1 : 0];
        if (!layout) layout = createInputLayout(*format, interleaved);
    }
    gpu::Buffer* first = buffers && streamCount > 0 ? buffers[0] : nullptr;
    if (layout != record.inputLayout) {
        record.inputLayout = layout;
        context->setInputLayout(layout);
    } else if (record.firstVertexBuffer == first && record.streamCount == streamCount) {
        return;
    }
    // Recorded with every change of layout too: a record left behind would
    // keep a later draw from binding its own buffer.
    record.streamCount = streamCount;
    // The new reference is taken before the old one is dropped, since both may be the same buffer
    // and its last reference could otherwise go.
    if (first) first->addRef();
    ReleaseFirstVertexBuffer();
    record.firstVertexBuffer = first;
    // The record is already up to date here, so a call without buffers or format still replaces
    // what it held.
    if (!buffers || streamCount <= 0 || !format) return;
    if (interleaved) {
        const uint32_t stride = format->stride;
        const uint32_t offset = 0;
        context->setVertexBuffers(0, 1, buffers, &stride, &offset);
        return;
    }
    // Limited to the size of the stride and offset arrays; streams beyond that are not bound.
    const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(streamCount), CGraVertexFormat::kMaxElements);
    uint32_t strides[CGraVertexFormat::kMaxElements];
    uint32_t offsets[CGraVertexFormat::kMaxElements] = {};
    // A stream with a single element per vertex advances by that element's size, not by the stride
    // of the whole vertex.
    for (uint32_t i = 0; i < count; ++i) strides[i] = format->sizes[i];
    context->setVertexBuffers(0, count, buffers, strides, offsets);
}

// ---------------------------------------------------------------- shader (Windows part)

void CGraShaderWin::init(int32_t shaderKind, const void* const code[kStageCount], const size_t size[kStageCount]) {
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        // An absent stage keeps a null code pointer, which the later steps take as the sign to
        // skip it.
        if (size[stage] == 0 || !code[stage]) continue;
        // The shader keeps its own copy, because the code is read again for reflection, for input
        // layouts and after a lost device.
        void* copy = MemAllocAligned(16, size[stage]);
        if (!copy) continue;
        std::memcpy(copy, code[stage], size[stage]);
        stageCode[stage] = Core::intrusive_ptr<Core::CSafeBuffer>(
            new Core::CSafeBuffer(copy, size[stage], true, &ReleaseCode));
    }
    // Set first, because the choice between a pixel and a compute program for slot 2 depends on
    // it.
    kind = shaderKind;
    createStageObjects();
}

int32_t CGraShaderWin::setup(const CGraBlendKey* key) {
    // A null key keeps the one the shader already has.
    if (key) blendKey = *key;
    resetReflections();
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        if (!stageCode[stage] || !g_GraShaderMgr) continue;
        const gpu::ShaderCode* code = g_GraShaderMgr->reflect(stageCode[stage]->data(), stageCode[stage]->size());
        if (code) ReflectStage(*code, reflections[stage]);
    }
    // The order must match EWellKnown, whose values index the wellKnown array.
    static const char* const kWellKnownNames[4] = {"ProjectionMtx", "ViewMtx", "WorldMtx", "ViewProjectionMtx"};
    for (CStageReflection& stage : reflections) {
        for (uint32_t i = 0; i < 4; ++i) {
            const auto found = stage.globals.find(Core::CString(kWellKnownNames[i]));
            // Map entries stay in place when others are added, so the pointer holds until globals
            // is cleared; a variable the stage lacks gives null.
            stage.wellKnown[i] = found == stage.globals.end() ? nullptr : &found->second;
        }
        // Taken after all bindings are entered, so a slot that a later entry of the same name
        // replaced does not count.
        stage.textureSlotCount = HighestSlotPlusOne(stage.textureSlots);
        stage.textureUavSlotCount = HighestSlotPlusOne(stage.textureUavSlots);
    }
    // The cache holds a reference of its own, so this release does not destroy a state still
    // cached there.
    if (blendState) blendState->release();
    blendState = g_GraShaderMgr ? g_GraShaderMgr->blendStateFor(blendKey) : nullptr;
    return 0;
}

void CGraShaderWin::setConstant(void* data, uint32_t dataSize, const CConstantVariable* variable, uint32_t firstWord,
                                uint32_t wordCount, const void* source) {
    if (!data || !variable || !source) return;
    // Computed in 64 bits, since a large word index times 4 would wrap in 32 bits and land inside
    // the variable again.
    const uint64_t skip = uint64_t{firstWord} * 4;
    const uint64_t start = variable->offset + skip;
    // These tests also keep the two subtractions below from going under zero.
    if (skip >= variable->size || start >= dataSize) return;
    // The smaller limit wins. For a variable at offset 64 with size 64 in 256 bytes of data,
    // firstWord 12 gives start 112 and room for 16 bytes, so of 8 words asked for only 4 are
    // copied.
    const uint64_t room = std::min<uint64_t>(variable->size - skip, dataSize - start);
    const uint64_t bytes = std::min<uint64_t>(uint64_t{wordCount} * 4, room);
    std::memcpy(static_cast<uint8_t*>(data) + start, source, static_cast<size_t>(bytes));
}

uint8_t CGraShaderWin::onDeviceLost() {
    // Input layouts belong to the old device; bindVertexInput makes new ones as they are needed.
    releaseInputLayouts();
    createStageObjects();
    // A shader without a blend state is not set up again here; it only gets its programs back.
    if (blendState) {
        blendState->release();
        // Cleared because setup releases whatever state it finds, and this one is already
        // released.
        blendState = nullptr;
        resetReflections();
        inputCount = 0;
        // Affects the calling thread only; its next bindWithFormat chooses a format again.
        t_Bindings.vertexFormat = nullptr;
        setup(&blendKey);
    }
    return true;
}

// ---------------------------------------------------------------- manager

CGraShaderMgrWin::CGraShaderMgrWin()
    : reflectFunction(&gpu::ReflectShader), blendStateDevice(nullptr), updateCounter(0) {
    // The reflection is part of the device layer; a build without it cannot
    // draw anything.
    if (!reflectFunction) Core::System::ShowInitError(0x1000004, true, 0, false);
}

CGraShaderMgrWin::~CGraShaderMgrWin() {
    // Drops the cache's references only; a shader still held elsewhere keeps its own reference to
    // its state.
    releaseBlendStates();
    shaders.clear();
}

void CGraShaderMgrWin::releaseBlendStates() {
    for (auto& entry : blendStates) {
        if (entry.second) entry.second->release();
    }
    blendStates.clear();
    blendStateDevice = nullptr;
}

gpu::BlendState* CGraShaderMgrWin::blendStateFor(const CGraBlendKey& key) {
    gpu::Device* device = GraDevice();
    // States belong to the device that made them: a re-created device gets
    // states of its own.
    if (device != blendStateDevice) {
        releaseBlendStates();
        blendStateDevice = device;
    }
    // A state that could not be made stays in the map as null and is tried again on the next
    // request for the key.
    gpu::BlendState*& cached = blendStates[KeyBits(key)];
    if (!cached && device) {
        gpu::BlendDesc desc{};
        gpu::RenderTargetBlendDesc& target = desc.renderTarget[0];
        // One operation other than 0 turns blending on for colour and alpha alike; the half with
        // code 0 then blends with add. The sample mask has no place in the description and is
        // passed along when the state is bound.
        target.blendEnable = key.colorOp != 0 || key.alphaOp != 0;
        target.srcBlend = BlendFactor(key.srcColor);
        target.destBlend = BlendFactor(key.dstColor);
        target.srcBlendAlpha = BlendFactor(key.srcAlpha);
        target.destBlendAlpha = BlendFactor(key.dstAlpha);
        target.blendOp = BlendOperation(key.colorOp);
        target.blendOpAlpha = BlendOperation(key.alphaOp);
        target.renderTargetWriteMask = gpu::kColorWriteAll;
        if (gpu::Failed(device->createBlendState(desc, &cached))) cached = nullptr;
    }
    // The cache keeps the first reference and the caller gets this one, which the shader releases
    // in its destructor or when it is set up again.
    if (cached) cached->addRef();
    return cached;
}

// The shader has its programs on return, but no reflection or blend state until setup is called on
// it.
Core::intrusive_ptr<CGraShaderBase> CGraShaderMgrWin::create(int32_t kind, const void* const code[3],
                                                             const size_t size[3]) {
    auto* shader = new CGraShader();
    if (!shader) return {};
    Core::intrusive_ptr<CGraShaderBase> held(shader);
    shader->init(kind, code, size);
    // This second reference is the manager's; update lets go of the shader once it is the only one
    // left.
    shaders.push_back(held);
    return held;
}

Core::intrusive_ptr<CGraShaderBase> CGraShaderMgrWin::createShader(const void* vertexCode, const void* pixelCode,
                                                                   size_t vertexSize, size_t pixelSize) {
    const void* const code[3] = {vertexCode, nullptr, pixelCode};
    const size_t size[3] = {vertexSize, 0, pixelSize};
    return create(CGraShaderBase::kKindGraphics, code, size);
}

Core::intrusive_ptr<CGraShaderBase> CGraShaderMgrWin::createShaderEx(const void* vertexCode, const void* geometryCode,
                                                                     const void* pixelCode, size_t vertexSize,
                                                                     size_t geometrySize, size_t pixelSize) {
    const void* const code[3] = {vertexCode, geometryCode, pixelCode};
    const size_t size[3] = {vertexSize, geometrySize, pixelSize};
    // The kind follows the geometry size alone, so a size of 0 gives kKindNoGeometry even with a
    // code pointer.
    return create(geometrySize != 0 ? CGraShaderBase::kKindGraphics : CGraShaderBase::kKindNoGeometry, code, size);
}

Core::intrusive_ptr<CGraShaderBase> CGraShaderMgrWin::createComputeShader(const void* code, size_t size) {
    // Compute code takes the slot that holds the pixel program in other shaders; the kind tells
    // the two apart.
    const void* const codes[3] = {nullptr, nullptr, code};
    const size_t sizes[3] = {0, 0, size};
    return create(CGraShaderBase::kKindCompute, codes, sizes);
}

void CGraShaderMgrWin::update() {
    // The counter is compared before it is raised: calls 1 to 121 see 0 to 120 and return, and
    // call 122 sees 121 and goes on.
    if (updateCounter++ <= kPurgePeriod) return;
    updateCounter = 0;
    std::vector<Core::intrusive_ptr<CGraShaderBase>> kept;
    kept.reserve(shaders.size());
    for (Core::intrusive_ptr<CGraShaderBase>& shader : shaders) {
        // A count of 1 means that only this list still holds the shader.
        if (shader && shader->refCount() > 1) kept.push_back(std::move(shader));
    }
    shaders.swap(kept);  // the others go with `kept`
}

bool CGraShaderMgrWin::applyShader(gpu::DeviceContext* context, CGraShaderBase* shader, int32_t formatIndex,
                                   uint8_t flag) {
    BindingRecord& record = t_Bindings;
    // A change of format index or flag alone is enough to go on; bindStages then still skips each
    // program that is already bound.
    if (shader == record.applyShader && formatIndex == record.applyFormatIndex && flag == record.applyFlag &&
        !record.applyDirty) {
        return true;
    }
    // A null shader binds nothing and leaves the earlier programs on the context, but it is
    // recorded like any other.
    if (shader) shader->bindWithFormat(context, formatIndex);
    record.applyShader = shader;
    record.applyFormatIndex = formatIndex;
    record.applyFlag = flag;
    record.applyDirty = 0;
    return true;
}

bool CGraShaderMgrWin::applyParameterBuffer(gpu::DeviceContext* context, CGraShaderParameterBufferBase* buffer,
                                            int32_t formatIndex, uint8_t flag) {
    if (!buffer) return true;
    applyShader(context, buffer->shader.get(), formatIndex, flag);
    // Done even when applyShader found nothing to change, since two buffers can share a shader and
    // hold different values.
    buffer->upload(context);
    return true;
}

void CGraShaderMgrWin::invalidateApplyCache() {
    BindingRecord& record = t_Bindings;
    // Clearing the fields alone would not do: a null shader with format 0 and flag 0 would match
    // them and be skipped. The records of bound programs stay as they are; ResetShaderBindings
    // clears those.
    record.applyDirty = 1;
    record.applyShader = nullptr;
    record.applyFormatIndex = 0;
    record.applyFlag = 0;
}

}  // namespace Zant::Gra
