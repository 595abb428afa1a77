#pragma once
// The frame renderer. Clients set its current state (render state, matrices,
// shader, textures, parameter buffer, targets, clear values) and record
// commands; every command carries a snapshot of what it needs, so runs of
// draws can be sorted and the list executed on other threads at submit.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/intrusive_ptr.h"
#include "core/memory/heap.h"
#include "core/mtx/matrix.h"
#include "gra/gra_mesh.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"

namespace Zant::Core {
class CJobWorker;
}

namespace Zant::Gra {
class CGraVertexFormat;
}

namespace Zant::Gra::Renderer {

class CGraRenderTarget;
class CGraRenderer;

// Four words; words 0 to 2 are applied, all four copied.
struct CGraRenderState {
    uint32_t word[4];

    uint32_t depthFunc() const { return word[0] & 0xfu; }
    bool depthTest() const { return (word[0] & 0x30u) != 0; }
    bool depthWrite() const { return (word[0] & 0xc0u) != 0; }
    uint32_t clientMode() const { return (word[1] >> 2) & 0x7u; }
    uint32_t stencilRef() const { return (word[1] >> 11) & 0xffu; }
    uint32_t winding() const { return (word[1] >> 19) & 0x3u; }
    uint32_t cullMode() const { return (word[1] >> 21) & 0x7u; }
    uint32_t stencilFunc() const { return word[2] & 0xfu; }
    uint32_t stencilFailOp() const { return (word[2] >> 4) & 0xfu; }
    uint32_t stencilDepthFailOp() const { return (word[2] >> 8) & 0xfu; }
    uint32_t stencilPassOp() const { return (word[2] >> 12) & 0xfu; }
    uint32_t stencilReadMask() const { return (word[2] >> 16) & 0xffu; }
    uint32_t stencilWriteMask() const { return word[2] >> 24; }

    void setDepthFunc(uint32_t v) { word[0] = (word[0] & ~0xfu) | (v & 0xfu); }
    void setDepthTest(uint32_t bits) { word[0] = (word[0] & ~0x30u) | ((bits & 3u) << 4); }
    void setDepthWrite(uint32_t bits) { word[0] = (word[0] & ~0xc0u) | ((bits & 3u) << 6); }
    void setClientMode(uint32_t v) { word[1] = (word[1] & ~(0x7u << 2)) | ((v & 7u) << 2); }
    void setStencilRef(uint32_t v) { word[1] = (word[1] & ~(0xffu << 11)) | ((v & 0xffu) << 11); }
    void setWinding(uint32_t v) { word[1] = (word[1] & ~(0x3u << 19)) | ((v & 3u) << 19); }
    void setCullMode(uint32_t v) { word[1] = (word[1] & ~(0x7u << 21)) | ((v & 7u) << 21); }
    void setStencilFunc(uint32_t v) { word[2] = (word[2] & ~0xfu) | (v & 0xfu); }
    void setStencilOps(uint32_t fail, uint32_t depthFail, uint32_t pass) {
        word[2] = (word[2] & ~0xfff0u) | ((fail & 0xfu) << 4) | ((depthFail & 0xfu) << 8) | ((pass & 0xfu) << 12);
    }
    void setStencilMasks(uint32_t read, uint32_t write) {
        word[2] = (word[2] & 0xffffu) | ((read & 0xffu) << 16) | ((write & 0xffu) << 24);
    }
};

// Depth less with writes, stencil always/keep with full masks, no culling,
// clockwise fronts; depthTest, clientMode and the uninterpreted bits survive.
void resetRenderState(CGraRenderState& state);

enum ERecordMode : int32_t { RecordInList = 0, RecordBeforeNext = 1, RecordAfterLast = 2 };

enum ECommandType : int32_t {
    CmdDraw = 0,
    CmdDrawMeshInstance = 1,
    CmdCallback = 3,
    CmdScissor = 4,
    CmdScissorInPass = 5,
    CmdDispatch = 7,
    CmdFlush = 8,
    CmdFlushAlt = 9,
    CmdSyncTarget = 10,
    CmdViewport = 11,
    CmdViewportInPass = 12,
    CmdSetTargets = 13,
    CmdBeginPass = 15,
    CmdEndPass = 16,
    CmdBeginMarker = 17,
    CmdEndMarker = 18,
};

// Types 0 to 2 are draws; every other type is a state command.
inline bool IsDrawCommand(int32_t type) { return type >= 0 && type <= 2; }

enum ETopology : uint8_t { TopologyPointList = 0, TopologyLineList = 1, TopologyTriangleList = 2, TopologyTriangleStrip = 3 };

// Called with the parameter buffer a snapshot draw made, before it is applied.
struct CGraParameterCallback {
    void (*function)(void* context, const Core::intrusive_ptr<CGraShaderParameterBufferBase>& buffer) = nullptr;
    void* context = nullptr;

    explicit operator bool() const { return function != nullptr; }
    void operator()(const Core::intrusive_ptr<CGraShaderParameterBufferBase>& buffer) const { function(context, buffer); }
};

// Four matrices stored transposed (columns as rows), as the shaders take them.
struct alignas(16) CGraTransformBlock {
    uint32_t lastSequence;
    Core::CMatrix44 view;
    Core::CMatrix44 projection;
    Core::CMatrix44 viewProjection;
    Core::CMatrix44 world;
};

// What a draw without a parameter buffer binds, taken when it was recorded.
struct CGraDrawBinding {
    Core::intrusive_ptr<CGraTex> textures[16];
    Core::intrusive_ptr<CGraShader> shader;
    int32_t samplerModes[2] = {};
    CGraParameterCallback parameterCallback;
};

struct CGraDrawOperands {
    float primaryKey;
    float secondaryKey;
    uint8_t topology;
    const void* vertices;
    const uint16_t* indices;
    uint32_t vertexCount;
    uint32_t indexCount;
    const void* instanceData;
    uint32_t instanceCount;
    const CGraVertexFormat* instanceFormat;
    CGraDrawBinding* binding;
};

struct CGraRectOperands {
    int32_t x, y, width, height;
};

struct CGraDispatchOperands {
    uint32_t groupsX, groupsY, groupsZ;
};

struct CGraSyncOperands {
    CGraRenderTarget* target;
    int32_t mode;
};

struct CGraTargetOperands {
    CGraRenderTarget* colour[6];
    CGraRenderTarget* depth;
};

struct CGraBeginPassOperands {
    uint32_t clearColour;
    float clearDepth;
    int32_t clearStencil;
    uint8_t clearColourFlag;
    uint8_t clearDepthFlag;
    uint8_t viewportChanged;
    uint8_t scissorChanged;
    int32_t viewport[4];
    int32_t scissor[4];
};

struct CGraMarkerOperands {
    const char* name;
    int32_t value;
};

using CGraCommandCallback = void (*)(CGraRenderer* renderer, void* data);

struct CGraRenderCommand {
    int32_t type = 0;
    uint32_t sequence = 0;
    union {
        CGraDrawOperands draw;
        CGraRectOperands rect;
        CGraDispatchOperands dispatch;
        CGraSyncOperands sync;
        CGraTargetOperands targets;
        CGraBeginPassOperands pass;
        CGraMarkerOperands marker;
    };
    CGraCommandCallback callback = nullptr;
    void* callbackData = nullptr;
    CGraRenderState state = {};
    Core::intrusive_ptr<CGraMeshInstance> meshInstance;
    Core::intrusive_ptr<CGraShaderParameterBuffer> parameterBuffer;
    int32_t vertexFormatIndex = 0;
    CGraRenderCommand* nextBefore = nullptr;
    CGraRenderCommand* nextAfter = nullptr;
    CGraTransformBlock* transforms = nullptr;

    CGraRenderCommand() : draw() {}
    // Drops the references and the binding's, and clears every field.
    void release();
};

struct CGraSortRun {
    int32_t mode;
    uint32_t start;
    uint32_t end;
};

struct CGraCommandList {
    int32_t inPass = 0;
    int32_t beginPassIndex = -1;
    uint64_t capacity = 0;
    uint64_t count = 0;
    CGraRenderCommand* commands = nullptr;
    int32_t viewport[4] = {};
    int32_t scissor[4] = {};
    std::vector<CGraSortRun> sortRuns;
    uint32_t runStart = 0;
};

struct CGraTargetSet {
    CGraRenderTarget* depthTarget;
    CGraRenderTarget* colourTargets[6];
};

// The execution state of one executing thread.
struct CGraRenderThreadState {
    CGraRenderState appliedState;
    CGraRenderTarget* colourTargets[6];
    CGraRenderTarget* depthTarget;
    float viewportRect[4];  // left, right, top, bottom
    float scissorRect[4];
    // Whether this slot's pass is open on the device: the jobs of a frame
    // open and end their passes at once, each on its own context.
    uint8_t passActive;
};

// The calling thread's render slot: the job index inside a render job, else -1.
int32_t GetRenderSlot();
void SetRenderSlot(int32_t slot);

class CGraRendererBase : public Core::CZeroFillNew {
public:
    static constexpr int32_t kJobSlots = 32;

    CGraRendererBase();
    virtual void applyViewport(float left, float top, float right, float bottom) = 0;
    virtual void applyScissor(float left, float top, float right, float bottom) = 0;
    virtual void platformHook() = 0;
    virtual void drawUserMemory(CGraShader* shader, uint8_t topology, const void* vertices, uint32_t vertexCount,
                                const uint16_t* indices, uint32_t indexCount) = 0;
    virtual ~CGraRendererBase() = default;
    CGraRendererBase(const CGraRendererBase&) = delete;
    CGraRendererBase& operator=(const CGraRendererBase&) = delete;

    // The record of the calling thread (by its render slot).
    CGraRenderThreadState& threadState();

    CGraRenderThreadState threadStates[kJobSlots + 1];
};

class CGraRendererWin : public CGraRendererBase {
public:
    CGraRendererWin();
    void applyViewport(float left, float top, float right, float bottom) override;
    void applyScissor(float left, float top, float right, float bottom) override;
    void platformHook() override {}
    void drawUserMemory(CGraShader* shader, uint8_t topology, const void* vertices, uint32_t vertexCount,
                        const uint16_t* indices, uint32_t indexCount) override;
};

class CGraRenderer final : public CGraRendererWin {
public:
    CGraRenderer();
    ~CGraRenderer() override;

    // Frame.
    void beginFrame();
    void submit();

    // Current state; records nothing.
    void setViewMatrix(const Core::CMatrix44& m);
    void setProjectionMatrix(const Core::CMatrix44& m);
    void setWorldMatrix(const Core::CMatrix44& m);
    void pushMatrices();
    void popMatrices();
    void setShader(CGraShader* shader, int32_t vertexFormatIndex);
    void setTexture(uint32_t slot, CGraTex* texture);
    void setSamplerModes(int32_t filterClass, int32_t addressMode);
    void setParameterBuffer(CGraShaderParameterBuffer* buffer);
    void setParameterCallback(const CGraParameterCallback& callback) { parameterCallback = callback; }
    void setClearColor(uint32_t rgba) { clearColour = rgba; }
    void setClearDepthStencil(float depth, int32_t stencil) {
        clearDepth = depth;
        clearStencil = stencil;
    }
    void setRecordMode(int32_t mode) { recordMode = mode; }
    void setSortMode(int32_t mode) { sortMode = mode; }
    void setParallelSubmit(bool flag) { parallelSubmit = flag ? 1 : 0; }

    // Targets; recorded by the next beginPass.
    void setColorTarget(CGraRenderTarget* target, uint32_t index);
    void setDepthTarget(CGraRenderTarget* target);
    void clearTargets();
    void pushTargets();
    void popTargets();
    CGraRenderTarget* getColorTarget(uint32_t index) const { return colourTargets[index]; }

    // Passes, viewport and scissor.
    void setClearFlags(bool colour, bool depth) {
        clearColourFlag = colour ? 1 : 0;
        clearDepthFlag = depth ? 1 : 0;
    }
    void beginPass();
    void endPass();
    void commitTargets();
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void setScissor(int32_t x, int32_t y, int32_t width, int32_t height);
    void setViewportToTarget(int32_t x, int32_t y);
    void getViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    void getScissor(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

    // Draws.
    void draw(float secondaryKey, float primaryKey, const void* vertices, const uint16_t* indices, int32_t ignored,
              uint32_t vertexCount, uint32_t indexCount, uint8_t topology);
    void drawMeshInstance(float secondaryKey, float primaryKey, const Core::intrusive_ptr<CGraMeshInstance>& instance,
                          const Core::intrusive_ptr<CGraShaderParameterBuffer>& parameters);
    void drawMeshInstanceWithData(float secondaryKey, float primaryKey,
                                  const Core::intrusive_ptr<CGraMeshInstance>& instance, const void* instanceData,
                                  uint32_t instanceCount, const CGraVertexFormat* instanceFormat);

    // Other commands. The returned command stays valid until the next
    // recording call; null when it could not be recorded.
    CGraRenderCommand* addCallback(CGraCommandCallback fn, void* data);
    void setLastCommandCallback(CGraCommandCallback fn, void* data);
    CGraRenderCommand* syncTarget(CGraRenderTarget* target, int32_t mode);
    void addDispatch(Core::intrusive_ptr<CGraShaderParameterBuffer> parameters, uint32_t groupsX, uint32_t groupsY,
                     uint32_t groupsZ);
    CGraRenderCommand* addFlush();
    CGraRenderCommand* addFlushAlt();
    CGraRenderCommand* beginMarker(const char* name, int32_t value);
    CGraRenderCommand* endMarker();
    void closeSortRun();
    void selectList(int32_t index) { (void)index; }
    int32_t getListIndex() const { return listIndex; }

    // The list's commands in array order with every sort run sorted in place.
    std::vector<CGraRenderCommand*> sortedCommands() const;
    // The block serving a command of that sequence (the first whose
    // lastSequence is at least it); the last block when none is.
    const CGraTransformBlock* findTransformBlock(uint32_t sequence) const;

    CGraRenderState renderState;
    Core::CMatrix44 viewMatrix, projectionMatrix, worldMatrix;
    int32_t samplerModes[2];
    Core::intrusive_ptr<CGraShaderParameterBuffer> parameterBuffer;
    std::vector<CGraTransformBlock> transformBlocks;
    uint8_t transformsDirty;
    uint32_t clearColour;
    float clearDepth;
    int32_t clearStencil;
    CGraRenderTarget* depthTarget;
    CGraRenderTarget* colourTargets[6];
    std::vector<CGraTargetSet> targetStack;
    Core::intrusive_ptr<CGraShader> shader;
    int32_t vertexFormatIndex;
    Core::intrusive_ptr<CGraTex> textures[16];
    CGraParameterCallback parameterCallback;
    uint8_t targetsDirty;
    uint8_t clearColourFlag, clearDepthFlag;
    CGraCommandList* currentList;
    CGraCommandList lists[1];
    int32_t listIndex;
    std::vector<CGraRenderCommand*> pendingBefore;
    struct CMatrixRecord {
        Core::CMatrix44 view, projection, world;
    };
    std::vector<CMatrixRecord> matrixStack;
    int32_t recordMode;
    int32_t sortMode;
    uint8_t parallelSubmit;
    // Commands, blocks and bindings the frame allocator had no room for.
    uint32_t droppedRecords;

    // Execution (also used by the render jobs).
    struct CJobRange {
        uint32_t start;
        uint32_t count;
    };
    // The consecutive ranges of the render jobs; no range but the last ends
    // with a state command.
    static std::vector<CJobRange> splitJobs(const std::vector<CGraRenderCommand*>& order, uint32_t jobCount);
    void runRenderJob(const std::vector<CGraRenderCommand*>& order, uint32_t job, uint32_t start, uint32_t count);
    // The commands [begin, end) of the order in turn, a run of user-memory
    // triangle draws that differ in nothing but their vertices drawn as one
    // (batchedDraws counts the draws that joined a run's first).
    void executeRange(const std::vector<CGraRenderCommand*>& order, size_t begin, size_t end);
    void executeWithChains(CGraRenderCommand& command);
    void executeCommand(CGraRenderCommand& command);
    void applyRenderState(const CGraRenderState& state);

    // Commands executed (chained ones included) and the render jobs of the
    // last submit (0 when it ran on the calling thread).
    std::atomic<uint64_t> executedCommands;
    std::atomic<uint64_t> batchedDraws;
    uint32_t lastSubmitJobs;

private:
    void runPrologue(const std::vector<CGraRenderCommand*>& order, uint32_t start);
    void beginPassOnDevice(const CGraRenderCommand& command);
    void endPassOnDevice();
    void executeDraw(CGraRenderCommand& command);
    // The parameters of a user-memory draw made ready on the device (the
    // buffer made from the binding, the transforms, the render state, the
    // constants and bindings); the program to draw with, or null.
    CGraShader* prepareDraw(CGraRenderCommand& command, Core::intrusive_ptr<CGraShader>& keep);
    // Whether `next` may be drawn in one with the run that `first` begins.
    bool joinsBatch(const CGraRenderCommand& first, CGraRenderCommand& next);
    void executeDrawBatch(const std::vector<CGraRenderCommand*>& order, size_t begin, size_t end);
    void executeMeshInstance(CGraRenderCommand& command);
    void executeDispatch(CGraRenderCommand& command);
    void drawMeshOnDevice(platform::gpu::DeviceContext* context, CGraMeshInstance& instance, uint32_t segments);
    void setTransforms(CGraShaderBase* drawShader, CGraShaderParameterBufferBase* buffer,
                       const CGraTransformBlock* block, const Core::CMatrix44* world);
    CGraRenderCommand* newCommand(int32_t type);
    void snapshotTransforms();
    void fillTransformBlock(CGraTransformBlock& block) const;
    CGraRenderCommand* recordRect(int32_t outsideType, int32_t insideType, int32_t x, int32_t y, int32_t width,
                                  int32_t height, bool viewport);
    void releaseList(CGraCommandList& list);
};

}  // namespace Zant::Gra::Renderer

namespace Zant::Gra::Renderer {
// The six fixed rasterizer states (cull none, front, back; clockwise, then
// counter-clockwise fronts), made on the device manager's device.
void CreateRasterizerStates();
void ReleaseRasterizerStates();
// Forgets the calling thread's cached topology and index buffer.
void ResetThreadDrawCache();
}  // namespace Zant::Gra::Renderer

extern platform::gpu::RasterizerState* g_RasterizerStates[6];
extern Zant::Core::CJobWorker* g_RenderJobWorker;
extern int32_t g_RendererCount;
