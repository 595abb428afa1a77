// The renderer's recording side: the command array, chains, sort runs and
// transform snapshots.

#include "gra/gra_renderer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "core/job.h"
#include "core/memory/delay_delete.h"
#include "core/mtx/mathutl.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_vertex_format.h"

// Shared by all renderers: the first one constructed makes it and the last one destroyed deletes
// it, by the count below.
Zant::Core::CJobWorker* g_RenderJobWorker = nullptr;
int32_t g_RendererCount = 0;

namespace Zant::Gra::Renderer {

namespace {

// Negative on a thread that was given no slot; threadState then falls back to the record after the
// job slots.
thread_local int32_t t_RenderSlot = -1;

constexpr uint64_t kInitialCommandCapacity = 1024;
constexpr size_t kInitialTransformCapacity = 128;

Core::CMatrix44 Identity() {
    Core::CMatrix44 m{};
    // Treats the row as four floats in sequence starting at x, so element i of row i is the
    // diagonal.
    for (int i = 0; i < 4; ++i) (&m.row[i].x)[i] = 1.0f;
    return m;
}

// Vertices written into a mesh since they were last sent go to the GPU as
// the draw is recorded, through the recording thread's context. Left to the
// execution, the render job that happens to draw the mesh first would send
// them into its own deferred context; when that job replays after another
// job's draw of the same mesh (two passes of one full-screen triangle split
// across jobs), the earlier draw reads a buffer that is still empty.
void SendPendingVertices(const CGraMeshInstance* instance) {
    if (!instance || !instance->mesh) return;
    const CGraMesh& mesh = *instance->mesh;
    CGraVertexBuffer* vertices = mesh.vertexBuffer.get();
    // Without a format there is no stride to compute a size from, and a buffer already marked as
    // uploaded is not sent twice.
    if (!vertices || !vertices->format || vertices->uploaded) return;
    if (!g_GraMgr || !g_GraMgr->getDeviceContext()) return;
    // Sends everything from offset 0: 3 vertices of 20 bytes make 60 bytes.
    vertices->upload(0, mesh.vertexCount * vertices->format->stride);
}

Core::CMatrix44 Transposed(const Core::CMatrix44& m) {
    Core::CMatrix44 t{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) (&t.row[i].x)[j] = (&m.row[j].x)[i];
    return t;
}

// Frame-allocator memory for a chained record; null when there is no room.
template <class T>
T* FrameNew() {
    if (!g_GraFrameAllocator) return nullptr;
    // The memory belongs to the frame allocator, so objects made here are ended by an explicit
    // destructor call and not by delete. That call must come before the allocator reuses the
    // memory, because the records hold counted references.
    void* memory = g_GraFrameAllocator->allocRecord(16, sizeof(T));
    return memory ? new (memory) T() : nullptr;
}

void ReleaseChain(CGraRenderCommand* command, bool before) {
    while (command) {
        // The link is read first, because release overwrites the whole command, links included.
        CGraRenderCommand* next = before ? command->nextBefore : command->nextAfter;
        command->release();
        command = next;
    }
}

// -1, 0 or 1; a NaN key sorts after every other key in either direction.
int CompareKey(float a, float b, bool descending) {
    const bool aNan = std::isnan(a), bNan = std::isnan(b);
    // NaN is settled before the comparisons. It is neither equal to nor less than anything, so the
    // code below would give contradictory answers for it, and std::sort requires a consistent
    // order.
    if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? 1 : -1);
    if (a == b) return 0;
    // For keys 1 and 2 this gives -1 when ascending, so 1 goes first, and 1 when descending, so 2
    // goes first.
    return (a < b) != descending ? -1 : 1;
}

// Strictly before in the mode's order; equal keys keep recording order.
bool KeyBefore(int32_t mode, const CGraRenderCommand* a, const CGraRenderCommand* b) {
    // Modes 1 and 3 order the primary key upwards, 2 and 4 downwards. Modes 3 and 4 settle ties by
    // the secondary key, which runs upwards in both.
    int order = CompareKey(a->draw.primaryKey, b->draw.primaryKey, mode == 2 || mode == 4);
    if (order == 0 && (mode == 3 || mode == 4)) order = CompareKey(a->draw.secondaryKey, b->draw.secondaryKey, false);
    if (order != 0) return order < 0;
    // std::sort does not keep equal elements in order by itself. Sequence numbers differ within a
    // list, so this makes the result definite.
    return a->sequence < b->sequence;
}

}  // namespace

int32_t GetRenderSlot() { return t_RenderSlot; }
void SetRenderSlot(int32_t slot) { t_RenderSlot = slot; }

// Writes only the fields named here and leaves the other bits of the words as they were, such as
// the upper half of word 3. It is a reset of known fields, not a full clear.
void resetRenderState(CGraRenderState& state) {
    state.setDepthFunc(1);
    state.setDepthWrite(1);
    // Clears bits 0, 1, 6 and 7, then sets bit 5: a word of 0 becomes 0x20 and a low byte of 0xff
    // becomes 0x3c.
    state.word[1] &= ~(0x3u | (0x3u << 6));
    state.word[1] |= 1u << 5;
    state.setStencilRef(0);
    state.setWinding(0);
    state.setCullMode(0);
    state.setStencilFunc(7);
    state.setStencilOps(0, 0, 0);
    state.setStencilMasks(0xff, 0xff);
    state.word[3] = (state.word[3] & 0xffff0000u) | 4u;
}

void CGraRenderCommand::release() {
    if (IsDrawCommand(type) && draw.binding) {
        // The binding was placed in frame memory, so its destructor is called directly. This gives
        // back its references to the textures and the shader.
        draw.binding->~CGraDrawBinding();
    }
    *this = CGraRenderCommand();
}

// ---------------------------------------------------------------- base

CGraRendererBase::CGraRendererBase() {
    for (CGraRenderThreadState& record : threadStates) resetRenderState(record.appliedState);
    float w = 0.0f, h = 0.0f;
    if (g_GraMgr) {
        w = static_cast<float>(g_GraMgr->renderWidth);
        h = static_cast<float>(g_GraMgr->renderHeight);
    }
    CGraRenderThreadState& own = threadState();
    // The rectangle holds edges in the order left, right, top, bottom, unlike the command list,
    // which holds x, y, width and height. beginFrame converts between the two.
    own.viewportRect[0] = 0.0f;
    own.viewportRect[1] = w;
    own.viewportRect[2] = 0.0f;
    own.viewportRect[3] = h;
    for (int i = 0; i < 4; ++i) own.scissorRect[i] = own.viewportRect[i];
}

// A render job gets the record of its slot, so jobs do not disturb each other's state. Threads
// without a valid slot share the one extra record at index kJobSlots.
CGraRenderThreadState& CGraRendererBase::threadState() {
    const int32_t slot = t_RenderSlot;
    return threadStates[slot >= 0 && slot < kJobSlots ? slot : kJobSlots];
}

CGraRendererWin::CGraRendererWin() {
    if (g_GraMgr) {
        CGraRenderThreadState& own = threadState();
        own.viewportRect[0] = static_cast<float>(g_GraMgr->viewportX);
        own.viewportRect[2] = static_cast<float>(g_GraMgr->viewportY);
    }
}

// ---------------------------------------------------------------- lifetime

CGraRenderer::CGraRenderer() {
    viewMatrix = projectionMatrix = worldMatrix = Identity();
    transformsDirty = 1;
    resetRenderState(renderState);
    // Replaces the depth function 1 that the reset has just set; recorded draws start from 7,
    // while the applied state of each thread starts from 1.
    renderState.setDepthFunc(7);
    renderState.setDepthWrite(1);
    renderState.setStencilRef(0);
    renderState.setStencilFunc(7);
    renderState.setStencilMasks(0xff, 0xff);
    lists[0].commands = new CGraRenderCommand[kInitialCommandCapacity];
    lists[0].capacity = kInitialCommandCapacity;
    lists[0].beginPassIndex = -1;
    transformBlocks.reserve(kInitialTransformCapacity);
    currentList = &lists[0];
    parallelSubmit = 1;
    if (!g_RenderJobWorker) g_RenderJobWorker = new Core::CJobWorker(g_WorkerThreadCount, "RenderJobWorkerThread");
    ++g_RendererCount;
}

CGraRenderer::~CGraRenderer() {
    // Comes before the array is deleted, because the bindings and chained commands lie in frame
    // memory, where deleting the array would not run their destructors. That frame memory must
    // still be intact here.
    releaseList(lists[0]);
    // The old value is compared, so 1 means this was the last renderer.
    if (g_RendererCount-- == 1) {
        delete g_RenderJobWorker;
        g_RenderJobWorker = nullptr;
    }
    parameterBuffer.reset();
    shader.reset();
    for (auto& texture : textures) texture.reset();
    delete[] lists[0].commands;
    lists[0].commands = nullptr;
}

// Ends every recorded command but keeps the array and its capacity for the next frame. The chains
// go before the command that heads them, since releasing it would lose the links.
void CGraRenderer::releaseList(CGraCommandList& list) {
    for (uint64_t i = 0; i < list.count; ++i) {
        CGraRenderCommand& command = list.commands[i];
        ReleaseChain(command.nextBefore, true);
        ReleaseChain(command.nextAfter, false);
        command.release();
    }
    list.count = 0;
    // Chained commands waiting for a list command that never came.
    for (CGraRenderCommand* pending : pendingBefore) pending->release();
    pendingBefore.clear();
}

// ---------------------------------------------------------------- frame

void CGraRenderer::beginFrame() {
    CGraCommandList& list = *currentList;
    // Last frame's commands are released only now, so their frame memory must not be reused before
    // this call.
    releaseList(list);
    list.sortRuns.clear();
    list.runStart = 0;
    list.beginPassIndex = -1;
    list.inPass = 0;
    const CGraRenderThreadState& own = threadState();
    list.viewport[0] = static_cast<int32_t>(own.viewportRect[0]);
    list.viewport[1] = static_cast<int32_t>(own.viewportRect[2]);
    // Edges become a size: left 0 and right 1920 give a width of 1920.
    list.viewport[2] = static_cast<int32_t>(own.viewportRect[1] - own.viewportRect[0]);
    list.viewport[3] = static_cast<int32_t>(own.viewportRect[3] - own.viewportRect[2]);
    list.scissor[0] = static_cast<int32_t>(own.scissorRect[0]);
    list.scissor[1] = static_cast<int32_t>(own.scissorRect[2]);
    list.scissor[2] = static_cast<int32_t>(own.scissorRect[1] - own.scissorRect[0]);
    list.scissor[3] = static_cast<int32_t>(own.scissorRect[3] - own.scissorRect[2]);
    for (auto& texture : textures) texture.reset();
    shader.reset();
    transformsDirty = 1;
    transformBlocks.clear();
    // Runs with the count at 0 and the dirty flag set, so it creates the first block from the
    // current matrices. Later commands extend that block until a matrix changes.
    snapshotTransforms();
}

// ---------------------------------------------------------------- state

void CGraRenderer::setViewMatrix(const Core::CMatrix44& m) {
    viewMatrix = m;
    transformsDirty = 1;
}

void CGraRenderer::setProjectionMatrix(const Core::CMatrix44& m) {
    projectionMatrix = m;
    transformsDirty = 1;
}

void CGraRenderer::setWorldMatrix(const Core::CMatrix44& m) {
    worldMatrix = m;
    transformsDirty = 1;
}

void CGraRenderer::pushMatrices() { matrixStack.push_back({viewMatrix, projectionMatrix, worldMatrix}); }

void CGraRenderer::popMatrices() {
    if (matrixStack.empty()) return;
    // This refers into the stack, so the entry is removed only after its matrices have been copied
    // out.
    const CMatrixRecord& top = matrixStack.back();
    viewMatrix = top.view;
    projectionMatrix = top.projection;
    worldMatrix = top.world;
    matrixStack.pop_back();
    transformsDirty = 1;
}

void CGraRenderer::setShader(CGraShader* newShader, int32_t formatIndex) {
    shader = newShader;
    vertexFormatIndex = formatIndex;
}

void CGraRenderer::setTexture(uint32_t slot, CGraTex* texture) {
    // Slots from 16 up are ignored. The bound texture reaches draws recorded later; earlier ones
    // have their own copies.
    if (slot < 16) textures[slot] = texture;
}

void CGraRenderer::setSamplerModes(int32_t filterClass, int32_t addressMode) {
    samplerModes[0] = filterClass;
    samplerModes[1] = addressMode;
}

// While a buffer is set, draw records it in place of the textures, samplers and shader set here;
// null goes back to those.
void CGraRenderer::setParameterBuffer(CGraShaderParameterBuffer* buffer) { parameterBuffer = buffer; }

void CGraRenderer::setColorTarget(CGraRenderTarget* target, uint32_t index) {
    if (index >= 6) return;
    colourTargets[index] = target;
    // Nothing is recorded yet. The change becomes a command in commitTargets, so several target
    // changes before a pass cost one command.
    targetsDirty = 1;
}

void CGraRenderer::setDepthTarget(CGraRenderTarget* target) {
    depthTarget = target;
    targetsDirty = 1;
}

void CGraRenderer::clearTargets() {
    depthTarget = nullptr;
    for (auto& target : colourTargets) target = nullptr;
    targetsDirty = 1;
}

void CGraRenderer::pushTargets() {
    CGraTargetSet set{};
    set.depthTarget = depthTarget;
    std::copy(std::begin(colourTargets), std::end(colourTargets), set.colourTargets);
    targetStack.push_back(set);
}

void CGraRenderer::popTargets() {
    if (targetStack.empty()) return;
    const CGraTargetSet& set = targetStack.back();
    depthTarget = set.depthTarget;
    std::copy(std::begin(set.colourTargets), std::end(set.colourTargets), colourTargets);
    targetStack.pop_back();
    targetsDirty = 1;
}

// ---------------------------------------------------------------- recording

void CGraRenderer::fillTransformBlock(CGraTransformBlock& block) const {
    block.view = Transposed(viewMatrix);
    block.projection = Transposed(projectionMatrix);
    // The product is formed first and transposed afterwards. Multiplying the transposed matrices
    // in this same order would give a different result.
    block.viewProjection = Transposed(Core::MatrixMultiply(viewMatrix, projectionMatrix));
    block.world = Transposed(worldMatrix);
}

// Consecutive commands with the same matrices share one block, which stores the number of the last
// command it covers. After three commands it holds 3; if the world matrix then changes, command 4
// opens a new block holding 4. findTransformBlock relies on these numbers not falling.
void CGraRenderer::snapshotTransforms() {
    const uint32_t count = static_cast<uint32_t>(currentList->count);
    if (transformsDirty || transformBlocks.empty()) {
        transformsDirty = 0;
        if (transformBlocks.size() == transformBlocks.capacity())
            transformBlocks.reserve(std::max<size_t>(16, transformBlocks.capacity() * 2));
        CGraTransformBlock& block = transformBlocks.emplace_back();
        block.lastSequence = count;
        fillTransformBlock(block);
    } else {
        transformBlocks.back().lastSequence = count;
    }
}

// Adds a command in one of three ways: at the end of the list, chained before the next list
// command, or chained after the last one. Returns null when it cannot be recorded, which callers
// must check. A returned list command may move when the list grows, so its pointer holds only
// until the next command is recorded.
CGraRenderCommand* CGraRenderer::newCommand(int32_t type) {
    CGraCommandList& list = *currentList;
    // A state command must keep its place among the draws, so it ends the run of draws before it.
    // With draws at 0 to 2, the run is 0 up to but not including 3, the state command takes index
    // 3 and the next run starts at 4.
    const bool closes = recordMode == RecordInList && !IsDrawCommand(type) && list.runStart < list.count;
    if (closes) list.sortRuns.push_back({sortMode, list.runStart, static_cast<uint32_t>(list.count)});

    CGraRenderCommand* command = nullptr;
    switch (recordMode) {
    case RecordInList: {
        if (list.count == list.capacity) {
            // Doubles the capacity, from 1024 to 2048 at the first growth.
            const uint64_t capacity = std::max<uint64_t>(16, list.capacity * 2);
            CGraRenderCommand* grown = new CGraRenderCommand[capacity];
            // Moved, not copied and released: the draw bindings live in the
            // frame allocator and belong to the moved commands now.
            for (uint64_t i = 0; i < list.count; ++i) grown[i] = std::move(list.commands[i]);
            delete[] list.commands;
            list.commands = grown;
            list.capacity = capacity;
        }
        command = &list.commands[list.count++];
        *command = CGraRenderCommand();
        if (!pendingBefore.empty()) {
            // The waiting commands become a chain in recording order: with A and B waiting, the
            // new command points to A and A to B. B's link is still null from its construction and
            // ends the chain.
            command->nextBefore = pendingBefore[0];
            for (size_t i = 0; i + 1 < pendingBefore.size(); ++i) pendingBefore[i]->nextBefore = pendingBefore[i + 1];
            pendingBefore.clear();
        }
        // Taken after the count went up, so numbering starts at 1 and the command at index 0 has
        // sequence 1.
        command->sequence = static_cast<uint32_t>(list.count);
        break;
    }
    case RecordBeforeNext:
    case RecordAfterLast: {
        // There is no command to attach to. This is not counted as a dropped record, unlike
        // running out of memory.
        if (recordMode == RecordAfterLast && list.count == 0) return nullptr;
        command = FrameNew<CGraRenderCommand>();
        // A chained command is useless without its transforms, so both allocations must succeed.
        CGraTransformBlock* block = command ? FrameNew<CGraTransformBlock>() : nullptr;
        if (!command || !block) {
            // No room in this frame's arena: the command is dropped.
            if (command) command->~CGraRenderCommand();
            ++droppedRecords;
            return nullptr;
        }
        // Chained commands are outside the shared transform blocks, so each carries the matrices
        // in force when it was recorded.
        fillTransformBlock(*block);
        block->lastSequence = 0;
        command->transforms = block;
        if (recordMode == RecordBeforeNext) {
            pendingBefore.push_back(command);
            // The number that the next list command will receive, since this one runs just before
            // it.
            command->sequence = static_cast<uint32_t>(list.count + 1);
        } else {
            // Walks to the end of the chain, so that several commands recorded after the same one
            // keep their order.
            CGraRenderCommand* tail = &list.commands[list.count - 1];
            while (tail->nextAfter) tail = tail->nextAfter;
            tail->nextAfter = command;
            command->sequence = static_cast<uint32_t>(list.count);
        }
        break;
    }
    default:
        return nullptr;
    }
    // Every state command in the list starts the next run after itself.
    if (recordMode == RecordInList && !IsDrawCommand(type)) list.runStart = static_cast<uint32_t>(list.count);
    // Must follow the increase of the count, so that the block's last number includes this
    // command.
    if (recordMode == RecordInList) snapshotTransforms();
    command->type = type;
    command->callback = nullptr;
    return command;
}

void CGraRenderer::draw(float secondaryKey, float primaryKey, const void* vertices, const uint16_t* indices,
                        int32_t ignored, uint32_t vertexCount, uint32_t indexCount, uint8_t topology) {
    (void)ignored;
    CGraDrawBinding* binding = nullptr;
    if (!parameterBuffer) {
        // Allocated before the command, so that a lack of room leaves no draw without a binding in
        // the list.
        binding = FrameNew<CGraDrawBinding>();
        if (!binding) {
            ++droppedRecords;
            return;
        }
    }
    CGraRenderCommand* command = newCommand(CmdDraw);
    if (!command) {
        // The command was refused but the binding exists, so it is destroyed here; nothing else
        // would do it.
        if (binding) binding->~CGraDrawBinding();
        return;
    }
    command->draw.primaryKey = primaryKey;
    command->draw.secondaryKey = secondaryKey;
    command->draw.topology = topology;
    // Only the pointers are stored, so the vertices and indices must stay unchanged until the
    // command has been executed.
    command->draw.vertices = vertices;
    command->draw.indices = indices;
    command->draw.vertexCount = vertexCount;
    command->draw.indexCount = indexCount;
    command->state = renderState;
    command->vertexFormatIndex = vertexFormatIndex;
    if (parameterBuffer) {
        command->parameterBuffer = parameterBuffer;
        if (g_DelayDeleteMgr)
            g_DelayDeleteMgr->push<Core::Memory::CDelayDeleteMgr::CDelayDeleteIntrusive<CGraShaderParameterBufferBase>>(
                static_cast<CGraShaderParameterBufferBase*>(parameterBuffer.get()), 1);
        return;
    }
    // Copies only the slots the shader declares, at most 16: a count of 3 copies textures 0 to 2.
    // Without a shader none are copied.
    const uint32_t slotCount = shader ? std::min<uint32_t>(16, shader->reflection(2).textureSlotCount) : 0;
    for (uint32_t i = 0; i < slotCount; ++i) binding->textures[i] = textures[i];
    binding->samplerModes[0] = samplerModes[0];
    binding->samplerModes[1] = samplerModes[1];
    binding->shader = shader;
    binding->parameterCallback = parameterCallback;
    command->draw.binding = binding;
}

void CGraRenderer::drawMeshInstance(float secondaryKey, float primaryKey,
                                    const Core::intrusive_ptr<CGraMeshInstance>& instance,
                                    const Core::intrusive_ptr<CGraShaderParameterBuffer>& parameters) {
    CGraRenderCommand* command = newCommand(CmdDrawMeshInstance);
    if (!command) return;
    // Done only once the command exists; for a refused draw the vertices stay pending for the next
    // one.
    SendPendingVertices(instance.get());
    command->meshInstance = instance;
    command->parameterBuffer = parameters;
    command->draw.primaryKey = primaryKey;
    command->draw.secondaryKey = secondaryKey;
    command->state = renderState;
    if (g_DelayDeleteMgr && instance)
        g_DelayDeleteMgr->push<Core::Memory::CDelayDeleteMgr::CDelayDeleteIntrusive<CGraMeshInstance>>(
            instance.get(), 1);
}

void CGraRenderer::drawMeshInstanceWithData(float secondaryKey, float primaryKey,
                                            const Core::intrusive_ptr<CGraMeshInstance>& instance,
                                            const void* instanceData, uint32_t instanceCount,
                                            const CGraVertexFormat* instanceFormat) {
    CGraRenderCommand* command = newCommand(CmdDrawMeshInstance);
    if (!command) return;
    SendPendingVertices(instance.get());
    command->meshInstance = instance;
    // The parameters come from the instance itself here, where drawMeshInstance takes them as an
    // argument.
    if (instance) command->parameterBuffer = instance->parameters;
    command->draw.primaryKey = primaryKey;
    command->draw.secondaryKey = secondaryKey;
    command->draw.instanceData = instanceData;
    command->draw.instanceCount = instanceCount;
    command->draw.instanceFormat = instanceFormat;
    command->state = renderState;
    if (g_DelayDeleteMgr && instance)
        g_DelayDeleteMgr->push<Core::Memory::CDelayDeleteMgr::CDelayDeleteIntrusive<CGraMeshInstance>>(
            instance.get(), 1);
}

void CGraRenderer::commitTargets() {
    if (!targetsDirty) return;
    CGraRenderCommand* command = newCommand(CmdSetTargets);
    // The dirty flag stays set when the command is refused, so the next pass tries again.
    if (!command) return;
    std::copy(std::begin(colourTargets), std::end(colourTargets), command->targets.colour);
    command->targets.depth = depthTarget;
    targetsDirty = 0;
}

void CGraRenderer::beginPass() {
    // The targets must be recorded before the pass that draws into them.
    commitTargets();
    CGraCommandList& list = *currentList;
    const int32_t mode = recordMode;
    CGraRenderCommand* command = newCommand(CmdBeginPass);
    if (command) {
        CGraBeginPassOperands& pass = command->pass;
        pass.clearColour = clearColour;
        pass.clearDepth = clearDepth;
        pass.clearStencil = clearStencil;
        pass.clearColourFlag = clearColourFlag;
        pass.clearDepthFlag = clearDepthFlag;
        pass.viewportChanged = pass.scissorChanged = 0;
        std::copy(std::begin(list.viewport), std::end(list.viewport), pass.viewport);
        std::copy(std::begin(list.scissor), std::end(list.scissor), pass.scissor);
    }
    // A clear request serves one pass: both flags are dropped even if the command was not
    // recorded.
    clearColourFlag = clearDepthFlag = 0;
    list.inPass = 1;
    // An index stays valid when the list grows, where a pointer would not. A chained pass command
    // has no place in the list, so it leaves -1.
    list.beginPassIndex = command && mode == RecordInList ? static_cast<int32_t>(list.count - 1) : -1;
}

void CGraRenderer::endPass() {
    newCommand(CmdEndPass);
    currentList->inPass = 0;
    currentList->beginPassIndex = -1;
}

// Outside a pass the rectangle is an ordinary state command. Inside one it is chained to the next
// list command, so it does not end the sort run and moves with that draw when the run is sorted.
// The begin command is marked as well, so that it shows the rectangle changed during its pass.
CGraRenderCommand* CGraRenderer::recordRect(int32_t outsideType, int32_t insideType, int32_t x, int32_t y,
                                            int32_t width, int32_t height, bool viewport) {
    CGraCommandList& list = *currentList;
    CGraRenderCommand* command = nullptr;
    if (list.inPass == 1) {
        if (list.beginPassIndex != -1) {
            CGraBeginPassOperands& pass = list.commands[list.beginPassIndex].pass;
            (viewport ? pass.viewportChanged : pass.scissorChanged) = 1;
        }
        const int32_t saved = recordMode;
        if (recordMode == RecordInList) recordMode = RecordBeforeNext;
        command = newCommand(insideType);
        recordMode = saved;
    } else {
        command = newCommand(outsideType);
    }
    // The list's own copy below is updated even when no command could be recorded.
    if (command) command->rect = {x, y, width, height};
    int32_t* stored = viewport ? list.viewport : list.scissor;
    stored[0] = x;
    stored[1] = y;
    stored[2] = width;
    stored[3] = height;
    return command;
}

void CGraRenderer::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    recordRect(CmdViewport, CmdViewportInPass, x, y, width, height, true);
    float* rect = threadState().viewportRect;
    rect[0] = static_cast<float>(x);
    // Stored as edges again: x 10 and width 100 give 10 and 110. beginFrame starts the next
    // frame's list from these.
    rect[1] = static_cast<float>(x + width);
    rect[2] = static_cast<float>(y);
    rect[3] = static_cast<float>(y + height);
}

void CGraRenderer::setScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    recordRect(CmdScissor, CmdScissorInPass, x, y, width, height, false);
}

void CGraRenderer::setViewportToTarget(int32_t x, int32_t y) {
    // The depth target decides the size when there is one, otherwise the first colour target that
    // is set. With neither, nothing is recorded.
    CGraRenderTarget* reference = depthTarget;
    for (int i = 0; !reference && i < 6; ++i) reference = colourTargets[i];
    if (!reference) return;
    // The target's size from the given origin: the system always passes (0, 0).
    const int32_t width = static_cast<int32_t>(reference->width);
    const int32_t height = static_cast<int32_t>(reference->height);
    setViewport(x, y, width, height);
    setScissor(x, y, width, height);
}

void CGraRenderer::getViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    x = currentList->viewport[0];
    y = currentList->viewport[1];
    width = currentList->viewport[2];
    height = currentList->viewport[3];
}

void CGraRenderer::getScissor(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    x = currentList->scissor[0];
    y = currentList->scissor[1];
    width = currentList->scissor[2];
    height = currentList->scissor[3];
}

CGraRenderCommand* CGraRenderer::addCallback(CGraCommandCallback fn, void* data) {
    CGraRenderCommand* command = newCommand(CmdCallback);
    if (command) {
        command->callback = fn;
        command->callbackData = data;
    }
    return command;
}

void CGraRenderer::setLastCommandCallback(CGraCommandCallback fn, void* data) {
    // Reaches the last command of the list, not a chained one. It must follow the recording,
    // because newCommand clears the callback of each command it makes.
    if (currentList->count == 0) return;
    CGraRenderCommand& last = currentList->commands[currentList->count - 1];
    last.callback = fn;
    last.callbackData = data;
}

CGraRenderCommand* CGraRenderer::syncTarget(CGraRenderTarget* target, int32_t mode) {
    CGraRenderCommand* command = newCommand(CmdSyncTarget);
    if (command) command->sync = {target, mode};
    return command;
}

void CGraRenderer::addDispatch(Core::intrusive_ptr<CGraShaderParameterBuffer> parameters, uint32_t groupsX,
                               uint32_t groupsY, uint32_t groupsZ) {
    CGraRenderCommand* command = newCommand(CmdDispatch);
    if (!command) return;
    command->parameterBuffer = std::move(parameters);
    command->dispatch = {groupsX, groupsY, groupsZ};
}

CGraRenderCommand* CGraRenderer::addFlush() { return newCommand(CmdFlush); }
CGraRenderCommand* CGraRenderer::addFlushAlt() { return newCommand(CmdFlushAlt); }

CGraRenderCommand* CGraRenderer::beginMarker(const char* name, int32_t value) {
    CGraRenderCommand* command = newCommand(CmdBeginMarker);
    if (command) command->marker = {name, value};
    return command;
}

CGraRenderCommand* CGraRenderer::endMarker() { return newCommand(CmdEndMarker); }

// Draws after the last state command belong to a run that nothing has closed yet. Without this
// call sortedCommands would leave them in recording order.
void CGraRenderer::closeSortRun() {
    CGraCommandList& list = *currentList;
    if (list.runStart < list.count) list.sortRuns.push_back({sortMode, list.runStart, static_cast<uint32_t>(list.count)});
}

// ---------------------------------------------------------------- sort

std::vector<CGraRenderCommand*> CGraRenderer::sortedCommands() const {
    const CGraCommandList& list = *currentList;
    std::vector<CGraRenderCommand*> order(list.count);
    for (uint64_t i = 0; i < list.count; ++i) order[i] = &list.commands[i];
    for (const CGraSortRun& run : list.sortRuns) {
        // Runs with a mode outside 1 to 4 keep recording order. For primary keys 2, 1, 2, mode 1
        // gives the draws 1, 0, 2 and mode 2 gives 0, 2, 1.
        if (run.mode < 1 || run.mode > 4 || run.end > order.size() || run.start >= run.end) continue;
        const int32_t mode = run.mode;
        std::sort(order.begin() + run.start, order.begin() + run.end,
                  [mode](const CGraRenderCommand* a, const CGraRenderCommand* b) { return KeyBefore(mode, a, b); });
    }
    return order;
}

// Finds the first block whose last number is not below the sequence: with blocks ending at 3 and
// 4, sequence 2 gives the first and 4 the second. A number past the end gets the newest block. The
// pointer is valid only until another block is added or the frame begins again.
const CGraTransformBlock* CGraRenderer::findTransformBlock(uint32_t sequence) const {
    if (transformBlocks.empty()) return nullptr;
    auto it = std::lower_bound(transformBlocks.begin(), transformBlocks.end(), sequence,
                               [](const CGraTransformBlock& block, uint32_t s) { return block.lastSequence < s; });
    return it == transformBlocks.end() ? &transformBlocks.back() : &*it;
}

}  // namespace Zant::Gra::Renderer
