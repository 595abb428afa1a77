// The renderer's execution side: sorting at submit, the split into render
// jobs on deferred contexts, and each command's device calls with per-thread
// caches of what the thread's context already holds.

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/job.h"
#include "core/thread.h"
#include "core/memory/async_memory.h"
#include "gra/gra_buffer.h"
#include "gra/gra_mgr.h"
#include "gra/gra_mgr_internal.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_vertex_format.h"
#include "platform/gpu/gpu.h"
#include "platform/os/thread.h"

namespace gpu = platform::gpu;

// Submitting takes the sorted command list and either runs it on the calling thread or gives
// consecutive ranges to workers, each of which first replays the pass its range may start inside.
// A range is walked in order: neighbouring draws that agree in everything but geometry are merged,
// and the rest are executed one by one together with their chained commands. Target and
// out-of-pass rectangle commands only fill the thread state, and beginning a pass puts that state
// on the device. The thread-local caches and the slot's applied state must match the thread's
// context, so whatever clears or switches the context has to invalidate them before the next draw.
platform::gpu::RasterizerState* g_RasterizerStates[6] = {};

namespace Zant::Gra::Renderer {

namespace {

// Lies outside the ETopology values, so the first SetTopology after a reset reaches the device
// whichever topology it asks for.
constexpr uint8_t kNoTopology = 255;
// The largest index count a user-memory draw may have. At two bytes each, 65535 indices need
// 131070 bytes of scratch index buffer.
constexpr uint32_t kMaxSequentialIndices = 65535;
// An exclusive bound of 4194304 bytes on the vertices of one user-memory draw. With a stride of
// 32, 131071 vertices (4194272 bytes) pass and 131072 do not.
constexpr uint32_t kScratchLimit = 4u << 20;

// What the thread's device context holds since its caches were last reset.
// The index buffer is held by one reference, which a thread ending with one
// still cached gives back.
thread_local uint8_t t_Topology = kNoTopology;
thread_local gpu::Buffer* t_IndexBuffer = nullptr;

// Gives back the one reference the cache holds and leaves null behind, so a second call does
// nothing.
void DropCachedIndexBuffer() {
    if (t_IndexBuffer) t_IndexBuffer->release();
    t_IndexBuffer = nullptr;
}

void ReleaseIndexBufferAtExit(void*) { DropCachedIndexBuffer(); }

void SetUpThreadDrawCache() {
    t_IndexBuffer = nullptr;
    t_Topology = kNoTopology;
    platform::os::AtThreadExit(&ReleaseIndexBufferAtExit, nullptr);
}

// The constant exists for its initialiser: it registers the set-up function during static
// initialisation, and that function in turn registers the release at thread exit.
const bool g_DrawCacheRegistered = Core::RegisterThreadLocalInitialiser(&SetUpThreadDrawCache);

// To be called when the thread moves to another context or its context has been cleared. A cache
// that still described the old bindings would make the next draw skip device calls it needs.
void ResetThreadCaches() {
    if (g_GraShaderMgr) g_GraShaderMgr->invalidateApplyCache();
    ResetShaderBindings();
    ResetThreadDrawCache();
    ResetParameterBufferBindings();
}

// Null while there is no graphics manager, so the callers test the result before they touch the
// device. Inside a render job the manager is in deferred mode, and the job has chosen its context
// index beforehand.
gpu::DeviceContext* ThreadContext() { return g_GraMgr ? g_GraMgr->getDeviceContext() : nullptr; }

// Values outside the enumeration fall through to a triangle list instead of failing.
gpu::PrimitiveTopology GpuTopology(uint8_t topology) {
    switch (topology) {
    case TopologyPointList: return gpu::PrimitiveTopology::PointList;
    case TopologyLineList: return gpu::PrimitiveTopology::LineList;
    case TopologyTriangleStrip: return gpu::PrimitiveTopology::TriangleStrip;
    default: return gpu::PrimitiveTopology::TriangleList;
    }
}

void SetTopology(gpu::DeviceContext* context, uint8_t topology) {
    if (topology == t_Topology) return;
    context->setPrimitiveTopology(GpuTopology(topology));
    t_Topology = topology;
}

void SetIndexBuffer(gpu::DeviceContext* context, gpu::Buffer* buffer, gpu::Format format) {
    // The comparison is by buffer alone; the format and the zero offset are not looked at. Because
    // the cache owns a reference, the cached buffer cannot be destroyed and a new one appear at
    // the same address, which would make this test match wrongly.
    if (buffer == t_IndexBuffer) return;
    // The new reference is taken before the old one is dropped. A null buffer is passed on as well
    // and leaves the cache empty.
    if (buffer) buffer->addRef();
    DropCachedIndexBuffer();
    t_IndexBuffer = buffer;
    context->setIndexBuffer(buffer, format, 0);
}

// All four words set to ones means that nothing is known about the context's state. Beginning a
// pass, dispatching, starting a render job and submitting on the calling thread write this pattern
// to make the next applyRenderState set everything.
bool IsForced(const CGraRenderState& state) {
    return state.word[0] == ~0u && state.word[1] == ~0u && state.word[2] == ~0u && state.word[3] == ~0u;
}

}  // namespace

void ResetThreadDrawCache() {
    t_Topology = kNoTopology;
    DropCachedIndexBuffer();
}

void CreateRasterizerStates() {
    // Releasing first makes a repeated call replace the states instead of leaking the earlier
    // ones.
    ReleaseRasterizerStates();
    gpu::DeviceContext* context = g_GraMgr ? g_GraMgr->immediateContext : nullptr;
    if (!context) return;
    gpu::Device* device = nullptr;
    // The device comes back with a reference, which is why both the failure path and the normal
    // end release it.
    context->getDevice(&device);
    if (!device) return;
    for (uint32_t w = 0; w < 2; ++w) {
        for (uint32_t c = 0; c < 3; ++c) {
            gpu::RasterizerDesc desc{};
            desc.fillMode = gpu::FillMode::Solid;
            desc.cullMode = static_cast<gpu::CullMode>(c + 1);
            desc.frontCounterClockwise = w == 1;
            desc.depthClipEnable = true;
            // The scissor test is on in all six states, so the current scissor rectangle limits
            // every draw. This is why beginning a pass sets a scissor along with the viewport.
            desc.scissorEnable = true;
            // The index is 3 * winding + cull, the same formula applyRenderState uses:
            // counter-clockwise (1) with cull 2 is entry 5. On a failure the loop stops, and this
            // entry and those after it stay null.
            if (gpu::Failed(device->createRasterizerState(desc, &g_RasterizerStates[3 * w + c]))) {
                g_RasterizerStates[3 * w + c] = nullptr;
                device->release();
                return;
            }
        }
    }
    device->release();
}

void ReleaseRasterizerStates() {
    for (gpu::RasterizerState*& state : g_RasterizerStates) {
        if (state) state->release();
        state = nullptr;
    }
}

// ---------------------------------------------------------------- device slots

void CGraRendererWin::applyViewport(float left, float top, float right, float bottom) {
    gpu::DeviceContext* context = ThreadContext();
    if (!context) return;
    // The parameters are edges while the device takes a corner and a size: left 10 and right 110
    // become a width of 100. The depth range is fixed at 0 to 1.
    const gpu::Viewport viewport{left, top, right - left, bottom - top, 0.0f, 1.0f};
    context->setViewports(1, &viewport);
}

void CGraRendererWin::applyScissor(float left, float top, float right, float bottom) {
    gpu::DeviceContext* context = ThreadContext();
    if (!context) return;
    // The device rectangle takes edges, so no size is computed here; the casts cut any fraction
    // off towards zero.
    const gpu::Rect rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                         static_cast<int32_t>(bottom)};
    context->setScissorRects(1, &rect);
}

void CGraRendererWin::drawUserMemory(CGraShader* shader, uint8_t topology, const void* vertices,
                                     uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) {
    gpu::DeviceContext* context = ThreadContext();
    // The stride comes from the thread's current vertex format and not from a parameter, so the
    // draw's parameters must have been applied first, as prepareDraw does.
    const CGraVertexFormat* format = GetCurrentVertexFormat();
    if (!context || !shader || !format || !vertices || vertexCount == 0) return;
    // Multiplied in 64 bits so that a large count cannot wrap round and slip under the scratch
    // limit. A stride of zero gives zero bytes and is refused below.
    const uint64_t vertexBytes = static_cast<uint64_t>(vertexCount) * format->stride;
    // A draw whose vertices do not fit a scratch buffer is not issued.
    if (vertexBytes == 0 || vertexBytes >= kScratchLimit) return;
    // adopt takes over the reference the manager returned, so the buffer is released on each way
    // out of this function.
    gpu::Ref<gpu::Buffer> vertexBuffer =
        gpu::Ref<gpu::Buffer>::adopt(g_GraMgr->getScratchVertexBuffer(static_cast<uint32_t>(vertexBytes)));
    if (!vertexBuffer) return;
    // The scratch buffer may be larger than the draw: an update without a box
    // would read that much from the caller's vertices.
    const gpu::Box vertexBox{0, 0, 0, static_cast<uint32_t>(vertexBytes), 1, 1};
    context->updateSubresource(vertexBuffer.get(), 0, &vertexBox, vertices, static_cast<uint32_t>(vertexBytes), 1);

    gpu::Ref<gpu::Buffer> indexBuffer;
    uint32_t drawIndexCount = 0;
    if (indices) {
        // More indices than 16-bit scratch indices can carry: not issued,
        // rather than drawn without its indices.
        if (indexCount == 0 || indexCount > kMaxSequentialIndices) return;
        indexBuffer = gpu::Ref<gpu::Buffer>::adopt(g_GraMgr->getScratchIndexBuffer(indexCount * 2));
        if (!indexBuffer) return;
        const gpu::Box indexBox{0, 0, 0, indexCount * 2, 1, 1};
        context->updateSubresource(indexBuffer.get(), 0, &indexBox, indices, indexCount * 2, 1);
        drawIndexCount = indexCount;
    } else if (indexCount <= kMaxSequentialIndices && vertexCount <= kMaxSequentialIndices &&
               g_GraSequentialIndexBuffer16 && g_GraSequentialIndexBuffer16->gpuBuffer) {
        // Without indices the draw goes through the shared sequential index buffer and takes
        // vertexCount indices from it. If that buffer is absent or either count is above 65535,
        // indexBuffer stays empty and a plain draw is issued below.
        indexBuffer = gpu::Ref<gpu::Buffer>(g_GraSequentialIndexBuffer16->gpuBuffer);
        drawIndexCount = vertexCount;
    }
    SetTopology(context, topology);
    gpu::Buffer* streams[1] = {vertexBuffer.get()};
    shader->bindVertexInput(context, streams, 1);
    if (indexBuffer) {
        SetIndexBuffer(context, indexBuffer.get(), gpu::Format::R16_UINT);
        context->drawIndexed(drawIndexCount, 0, 0);
    } else {
        context->draw(vertexCount, 0);
    }
}

// ---------------------------------------------------------------- state

void CGraRenderer::applyRenderState(const CGraRenderState& state) {
    gpu::DeviceContext* context = ThreadContext();
    if (!context) return;
    CGraRenderState& applied = threadState().appliedState;
    // Kept in a local because the depth-stencil part below overwrites words of the applied state.
    // Tested again afterwards, the pattern would be gone and the rasterizer state could be
    // skipped.
    const bool forced = IsForced(applied);
    // Only what goes into the depth-stencil state is compared: the low eight bits of word 0, the
    // whole of word 2 and the reference value from word 1. A change in other bits creates no
    // device object.
    if (forced || (state.word[0] & 0xffu) != (applied.word[0] & 0xffu) || state.word[2] != applied.word[2] ||
        state.stencilRef() != applied.stencilRef()) {
        gpu::Device* device = nullptr;
        context->getDevice(&device);
        if (!device) return;
        gpu::DepthStencilDesc desc{};
        desc.depthEnable = state.depthTest();
        desc.depthWriteAll = state.depthWrite();
        // The low three bits plus one give a device enumerator from 1 to 8, so a stored 3 becomes
        // 4. The stencil operations and the stencil function below are mapped the same way.
        desc.depthFunc = static_cast<gpu::ComparisonFunc>((state.depthFunc() & 7u) + 1);
        desc.stencilEnable = true;
        desc.stencilReadMask = static_cast<uint8_t>(state.stencilReadMask());
        desc.stencilWriteMask = static_cast<uint8_t>(state.stencilWriteMask());
        desc.frontFace = {static_cast<gpu::StencilOp>((state.stencilFailOp() & 7u) + 1),
                          static_cast<gpu::StencilOp>((state.stencilDepthFailOp() & 7u) + 1),
                          static_cast<gpu::StencilOp>((state.stencilPassOp() & 7u) + 1),
                          static_cast<gpu::ComparisonFunc>((state.stencilFunc() & 7u) + 1)};
        desc.backFace = desc.frontFace;
        gpu::DepthStencilState* depthState = nullptr;
        // On failure the applied state is left as it was, so the next draw sees the difference and
        // tries again. The rasterizer state is not reached in this call either.
        if (gpu::Failed(device->createDepthStencilState(desc, &depthState)) || !depthState) {
            device->release();
            return;
        }
        context->setDepthStencilState(depthState, state.stencilRef());
        // Recorded only after the state is on the context, and only the bits this part handles, so
        // the cull and winding fields still show their own difference below.
        applied.word[0] = (applied.word[0] & ~0xffu) | (state.word[0] & 0xffu);
        applied.setStencilRef(state.stencilRef());
        applied.word[2] = state.word[2];
        depthState->release();
        device->release();
    }
    // Only a winding of 1 selects counter-clockwise fronts; the other values of the two-bit field
    // count as clockwise.
    const bool ccw = state.winding() == 1;
    if (forced || state.cullMode() != applied.cullMode() || state.winding() != applied.winding()) {
        // Cull modes above 2 use the last entry of their winding. Cull 1 with winding 1 is entry
        // 4, and cull 7 with winding 0 is entry 2. The applied state keeps the unclamped value, so
        // the comparison above still matches next time.
        const uint32_t cull = std::min<uint32_t>(state.cullMode(), 2);
        context->setRasterizerState(g_RasterizerStates[cull + 3 * (ccw ? 1 : 0)]);
        applied.setCullMode(state.cullMode());
        applied.setWinding(state.winding());
    }
}

// ---------------------------------------------------------------- passes

void CGraRenderer::beginPassOnDevice(const CGraRenderCommand& command) {
    gpu::DeviceContext* context = ThreadContext();
    CGraRenderThreadState& thread = threadState();
    // The stored order is left, right, top, bottom, but the parameters are left, top, right,
    // bottom, hence the indices 0, 2, 1, 3.
    applyViewport(thread.viewportRect[0], thread.viewportRect[2], thread.viewportRect[1], thread.viewportRect[3]);
    applyScissor(thread.scissorRect[0], thread.scissorRect[2], thread.scissorRect[1], thread.scissorRect[3]);
    if (context) {
        gpu::RenderTargetView* views[6] = {};
        uint32_t count = 0;
        CGraRenderTarget* last = nullptr;
        for (uint32_t i = 0; i < 6; ++i) {
            CGraRenderTarget* target = thread.colourTargets[i];
            if (!target) continue;
            views[i] = target->renderTargetView;
            // Several render jobs may open the same pass at once and store here together, so the
            // slot is atomic. They write the same index, and relaxed order is enough for a value
            // that publishes nothing else.
            target->boundSlot.store(static_cast<int32_t>(i), std::memory_order_relaxed);
            last = target;
            ++count;
        }
        CGraRenderTarget* depth = thread.depthTarget;
        // Depth is bound in a pass without colour targets, or when its size equals that of the
        // last colour target found. Otherwise the pass runs without depth. The clear further down
        // does not depend on this choice.
        const bool bindDepth =
            depth && (!last || (last->width == depth->width && last->height == depth->height));
        context->setRenderTargets(count, count ? views : nullptr, bindDepth ? depth->depthStencilView : nullptr);
    }
    // Nothing applied before this pass is relied on: the all-ones pattern and the cache reset make
    // its first draw set its full state.
    for (uint32_t& word : thread.appliedState.word) word = ~0u;
    thread.passActive = 1;
    ResetThreadCaches();

    const CGraBeginPassOperands& pass = command.pass;
    if (!context || (!pass.clearColourFlag && !pass.clearDepthFlag)) return;
    if (pass.clearColourFlag) {
        // The lowest byte is red and the highest alpha: 0x800000ff clears to red 1.0, green and
        // blue 0.0 and alpha 128/255, about 0.5.
        const float colour[4] = {static_cast<float>(pass.clearColour & 0xffu) / 255.0f,
                                 static_cast<float>((pass.clearColour >> 8) & 0xffu) / 255.0f,
                                 static_cast<float>((pass.clearColour >> 16) & 0xffu) / 255.0f,
                                 static_cast<float>(pass.clearColour >> 24) / 255.0f};
        for (CGraRenderTarget* target : thread.colourTargets) {
            if (!target) continue;
            if (!target->renderTargetView) {
                // While a target has no view, this spins for as long as the manager is busy. The
                // view is then looked up once more, and a target that still has none is not
                // cleared.
                while (g_GraMgr->busy.load(std::memory_order_acquire)) {
                }
            }
            if (target->renderTargetView) context->clearRenderTargetView(target->renderTargetView, colour);
        }
    }
    if (pass.clearDepthFlag) {
        CGraRenderTarget* depth = thread.depthTarget;
        if (depth && depth->depthStencilView) {
            // One flag clears depth and stencil together, and the stencil value is cut to its low
            // eight bits.
            context->clearDepthStencilView(depth->depthStencilView, gpu::kClearDepth | gpu::kClearStencil,
                                           pass.clearDepth, static_cast<uint8_t>(pass.clearStencil));
        } else {
            while (g_GraMgr->busy.load(std::memory_order_acquire)) {
            }
        }
    }
}

void CGraRenderer::endPassOnDevice() {
    // Clearing the context unbinds the targets, shaders and buffers, so the caches must forget
    // them too. The slot's applied state is not touched here; the next pass to begin invalidates
    // it.
    if (gpu::DeviceContext* context = ThreadContext()) context->clearState();
    if (g_GraShaderMgr) g_GraShaderMgr->invalidateApplyCache();
    ResetShaderBindings();
    ResetThreadDrawCache();
    threadState().passActive = 0;
}

// ---------------------------------------------------------------- draws

void CGraRenderer::setTransforms(CGraShaderBase* drawShader, CGraShaderParameterBufferBase* buffer,
                                 const CGraTransformBlock* block, const Core::CMatrix44* world) {
    if (!block) return;
    // A mesh passes its own world matrix, while other draws use the one in the block. Either way
    // it must already be transposed, since it is handed on as it is.
    const Core::CMatrix44& worldT = world ? *world : block->world;
    for (uint32_t stage = 0; stage < 3; ++stage) {
        // The matrices are written for each of the three stages into the parameter buffer, so this
        // has to come before that buffer is applied.
        SetShaderTransformMatrix(drawShader, buffer, CGraShaderBase::kViewMtx, &block->view, stage);
        SetShaderTransformMatrix(drawShader, buffer, CGraShaderBase::kProjectionMtx, &block->projection, stage);
        SetShaderTransformMatrix(drawShader, buffer, CGraShaderBase::kWorldMtx, &worldT, stage);
        SetShaderTransformMatrix(drawShader, buffer, CGraShaderBase::kViewProjectionMtx, &block->viewProjection,
                                 stage);
    }
}

// Returns null when there is nothing to draw with, and the callers then issue no draw. The order
// matters: the buffer is made, the transforms are written, the callback may still change the
// buffer, and only then is it applied.
CGraShader* CGraRenderer::prepareDraw(CGraRenderCommand& command, Core::intrusive_ptr<CGraShader>& keep) {
    CGraDrawBinding* binding = command.draw.binding;
    if (!command.parameterBuffer) {
        if (!binding || !binding->shader) return nullptr;
        // The new buffer stays on the command, so executing the command again would reuse it and
        // not need the binding, whose references are given up below.
        command.parameterBuffer = CGraShaderParameterBuffer::createForFrame(binding->shader.get());
        if (!command.parameterBuffer) return nullptr;
        // Limited both by the 16 slots of the binding and by the number the shader's stage 2
        // reports. A shader with 3 texture slots takes at most textures 0 to 2.
        const uint32_t slots = std::min<uint32_t>(16, binding->shader->reflection(2).textureSlotCount);
        for (uint32_t i = 0; i < slots; ++i) {
            if (!binding->textures[i]) continue;
            gpu::ShaderResourceView** view = binding->textures[i]->getShaderResourceView();
            SetShaderTexture(binding->shader.get(), command.parameterBuffer.get(), i, view ? *view : nullptr, 2);
            auto& entry = command.parameterBuffer->stages[2].textures[i];
            entry.filter = binding->samplerModes[0];
            entry.address = binding->samplerModes[1];
            binding->textures[i].reset();
        }
    }
    CGraShaderParameterBuffer* buffer = command.parameterBuffer.get();
    CGraShaderBase* drawShader = buffer->shader.get();
    if (!drawShader) return nullptr;
    // A block set directly on the command wins. Otherwise it is found by sequence: with blocks
    // ending at 4 and 9, sequence 5 gets the second block, and so does 12, since the last block
    // serves whatever lies beyond.
    const CGraTransformBlock* block = command.transforms ? command.transforms : findTransformBlock(command.sequence);
    setTransforms(drawShader, buffer, block, nullptr);
    applyRenderState(command.state);
    if (binding && binding->parameterCallback) {
        // Runs after the transforms are written and before the buffer is applied, so what the
        // callback changes reaches this draw and may replace a transform.
        const Core::intrusive_ptr<CGraShaderParameterBufferBase> base(buffer);
        binding->parameterCallback(base);
    }
    gpu::DeviceContext* context = ThreadContext();
    if (!context || !g_GraShaderMgr) return nullptr;
    g_GraShaderMgr->applyParameterBuffer(context, buffer, command.vertexFormatIndex, 1);
    if (binding) {
        // The caller's reference keeps the shader alive until its draw has been issued, although
        // the binding lets go of it here.
        keep = binding->shader;
        binding->parameterCallback = {};
        binding->shader.reset();
    }
    return static_cast<CGraShader*>(drawShader);
}

void CGraRenderer::executeDraw(CGraRenderCommand& command) {
    Core::intrusive_ptr<CGraShader> keep;
    CGraShader* drawShader = prepareDraw(command, keep);
    if (!drawShader) return;
    drawUserMemory(drawShader, command.draw.topology, command.draw.vertices, command.draw.vertexCount,
                   command.draw.indices, command.draw.indexCount);
}

// ---------------------------------------------------------------- batches

namespace {

// A scratch buffer takes at most this much of a batch's vertices.
constexpr uint64_t kBatchVertexBytes = kScratchLimit - 1;

// A user-memory draw that can join others: triangles (a list, or a strip
// without indices, which becomes a list), nothing run around it.
bool Batchable(const CGraRenderCommand& command) {
    // A callback or chained command has to run next to its own draw, which a merged draw could not
    // provide.
    if (command.type != CmdDraw || command.callback || command.nextBefore || command.nextAfter) return false;
    if (!command.draw.vertices || command.draw.vertexCount == 0) return false;
    // The minimum of three vertices also protects BatchIndexCount, where vertexCount - 2 would
    // wrap round for a smaller unsigned count.
    if (command.draw.topology == TopologyTriangleStrip) return !command.draw.indices && command.draw.vertexCount >= 3;
    if (command.draw.topology != TopologyTriangleList) return false;
    return !command.draw.indices || (command.draw.indexCount > 0 && command.draw.indexCount <= kMaxSequentialIndices);
}

// The number of list indices the draw adds to a batch. A strip of 5 vertices holds 3 triangles and
// gives 9. This must agree with what executeDrawBatch appends, because the limits are checked with
// it.
uint32_t BatchIndexCount(const CGraRenderCommand& command) {
    const CGraDrawOperands& draw = command.draw;
    if (draw.topology == TopologyTriangleStrip) return (draw.vertexCount - 2) * 3;
    return draw.indices ? draw.indexCount : draw.vertexCount;
}

bool SameStageValues(const CGraShaderParameterBufferBase::CStageValues& a,
                     const CGraShaderParameterBufferBase::CStageValues& b) {
    if (a.globalsSize != b.globalsSize) return false;
    // One side without global data differs from a side that has some. Testing this first also
    // makes sure that memcmp below gets two valid pointers.
    if (a.globalsSize != 0 && (a.globalsData == nullptr) != (b.globalsData == nullptr)) return false;
    if (a.globalsSize != 0 && a.globalsData && std::memcmp(a.globalsData, b.globalsData, a.globalsSize) != 0) return false;
    for (uint32_t i = 0; i < CGraShaderParameterBufferBase::kTextureSlots; ++i) {
        const auto &x = a.textures[i], &y = b.textures[i];
        // Textures and buffers are compared by identity, not by content: two textures with equal
        // pixels still keep draws apart.
        if (x.texture.get() != y.texture.get() || x.filter != y.filter || x.address != y.address) return false;
        const auto &u = a.textureUavs[i], &v = b.textureUavs[i];
        if (u.texture.get() != v.texture.get() || u.filter != v.filter || u.address != v.address) return false;
    }
    for (uint32_t i = 0; i < CGraShaderParameterBufferBase::kBufferSlots; ++i) {
        if (a.rwBuffers[i] != b.rwBuffers[i] || a.buffers[i] != b.buffers[i]) return false;
    }
    for (uint32_t i = 0; i < CGraShaderParameterBufferBase::kConstantBufferSlots; ++i) {
        if (a.constantBuffers[i] != b.constantBuffers[i]) return false;
    }
    return true;
}

bool SameParameters(const CGraShaderParameterBufferBase& a, const CGraShaderParameterBufferBase& b) {
    if (&a == &b) return true;
    if (a.shader != b.shader) return false;
    for (uint32_t stage = 0; stage < CGraShaderParameterBufferBase::kStageCount; ++stage) {
        if (!SameStageValues(a.stages[stage], b.stages[stage])) return false;
    }
    return true;
}

bool SameBinding(const CGraDrawBinding& a, const CGraDrawBinding& b) {
    // A callback may change the buffer of its own draw, and a merged draw makes just one buffer,
    // so a callback on either side rules the merge out.
    if (a.parameterCallback || b.parameterCallback) return false;
    if (a.shader != b.shader || a.samplerModes[0] != b.samplerModes[0] || a.samplerModes[1] != b.samplerModes[1]) {
        return false;
    }
    for (uint32_t i = 0; i < 16; ++i) {
        if (a.textures[i] != b.textures[i]) return false;
    }
    return true;
}

// The merged vertices and indices of a batch, per thread (render jobs build
// theirs at once); the device copies them when the draw is issued.
thread_local std::vector<uint8_t> t_BatchVertices;
thread_local std::vector<uint16_t> t_BatchIndices;

}  // namespace

// The draws must agree in all four state words, the vertex format, the transform block and the
// parameters. It checks the draw alone; the size limits of the growing run are left to
// executeRange.
bool CGraRenderer::joinsBatch(const CGraRenderCommand& first, CGraRenderCommand& next) {
    if (!Batchable(next)) return false;
    for (int w = 0; w < 4; ++w) {
        if (first.state.word[w] != next.state.word[w]) return false;
    }
    if (first.vertexFormatIndex != next.vertexFormatIndex) return false;
    const CGraTransformBlock* firstBlock = first.transforms ? first.transforms : findTransformBlock(first.sequence);
    const CGraTransformBlock* nextBlock = next.transforms ? next.transforms : findTransformBlock(next.sequence);
    // Comparing addresses is enough, because draws served by the same block resolve to the same
    // pointer. Equal matrices in two separate blocks do not join.
    if (firstBlock != nextBlock) return false;
    if (first.parameterBuffer && next.parameterBuffer) {
        // The transforms the draw would write first, so that only what the
        // caller set is compared.
        CGraShaderParameterBuffer* buffer = next.parameterBuffer.get();
        // This writes into the candidate's buffer, which is why next is not const. If the draw is
        // then refused, its own execution writes the same block again, so nothing is lost.
        if (CGraShaderBase* shader = buffer->shader.get()) setTransforms(shader, buffer, nextBlock, nullptr);
        return SameParameters(*first.parameterBuffer, *buffer);
    }
    // A draw with a parameter buffer never joins one that only has a binding; two draws without
    // buffers are compared by their bindings.
    if (first.parameterBuffer || next.parameterBuffer || !first.draw.binding || !next.draw.binding) return false;
    return SameBinding(*first.draw.binding, *next.draw.binding);
}

void CGraRenderer::executeDrawBatch(const std::vector<CGraRenderCommand*>& order, size_t begin, size_t end) {
    CGraRenderCommand& first = *order[begin];
    const CGraVertexFormat* format =
        g_GraVertexFormats && first.vertexFormatIndex >= 0 &&
                static_cast<uint32_t>(first.vertexFormatIndex) < g_GraVertexFormats->formatCount()
            ? g_GraVertexFormats->getFormat(first.vertexFormatIndex)
            : nullptr;
    // The stride is needed to copy the vertices, before prepareDraw applies the format, so it is
    // looked up by index here. Zero means no usable format, and nothing is drawn below.
    const uint32_t stride = format ? format->stride : 0;
    std::vector<uint8_t>& vertices = t_BatchVertices;
    std::vector<uint16_t>& indices = t_BatchIndices;
    // Clearing keeps the vectors' capacity, so later batches on this thread can reuse the memory.
    vertices.clear();
    indices.clear();
    uint32_t base = 0;
    for (size_t k = begin; k < end; ++k) {
        const CGraDrawOperands& draw = order[k]->draw;
        const auto* bytes = static_cast<const uint8_t*>(draw.vertices);
        vertices.insert(vertices.end(), bytes, bytes + uint64_t{draw.vertexCount} * stride);
        if (draw.topology == TopologyTriangleStrip) {
            // Every second triangle of a strip turns the other way round.
            for (uint32_t t = 0; t + 2 < draw.vertexCount; ++t) {
                // Odd triangles swap their first two corners to keep the facing. A strip of 4
                // vertices at base 10 gives 10, 11, 12 and then 12, 11, 13.
                const uint32_t a = t % 2 == 0 ? t : t + 1, b = t % 2 == 0 ? t + 1 : t;
                indices.insert(indices.end(), {static_cast<uint16_t>(base + a), static_cast<uint16_t>(base + b),
                                               static_cast<uint16_t>(base + t + 2)});
            }
        } else if (draw.indices) {
            // Each draw's indices count from its own first vertex, so they are shifted by the
            // vertices already merged. The casts lose nothing while indices stay within their
            // draw, as executeRange keeps the total at 65536 vertices or fewer.
            for (uint32_t i = 0; i < draw.indexCount; ++i) indices.push_back(static_cast<uint16_t>(base + draw.indices[i]));
        } else {
            for (uint32_t i = 0; i < draw.vertexCount; ++i) indices.push_back(static_cast<uint16_t>(base + i));
        }
        base += draw.vertexCount;
    }
    Core::intrusive_ptr<CGraShader> keep;
    // Only the first draw is prepared. The parameters of the others were found equal when they
    // joined, so its buffer and state serve the whole run.
    CGraShader* drawShader = prepareDraw(first, keep);
    if (drawShader && stride != 0) {
        drawUserMemory(drawShader, TopologyTriangleList, vertices.data(), base, indices.data(),
                       static_cast<uint32_t>(indices.size()));
    }
    // Batched draws do not pass through executeCommand, so they are counted here. They have no
    // callbacks to run, since Batchable refuses those.
    ++executedCommands;
    // The draws that joined hand their bindings' references back, as their
    // own execution would have.
    for (size_t k = begin + 1; k < end; ++k) {
        CGraRenderCommand& joined = *order[k];
        if (CGraDrawBinding* binding = joined.draw.binding) {
            for (auto& texture : binding->textures) texture.reset();
            binding->shader.reset();
            binding->parameterCallback = {};
        }
        ++executedCommands;
        ++batchedDraws;
    }
}

void CGraRenderer::executeRange(const std::vector<CGraRenderCommand*>& order, size_t begin, size_t end) {
    for (size_t i = begin; i < end;) {
        CGraRenderCommand& command = *order[i];
        size_t next = i + 1;
        if (Batchable(command)) {
            uint64_t vertices = command.draw.vertexCount;
            uint64_t indices = BatchIndexCount(command);
            const CGraVertexFormat* format =
                g_GraVertexFormats && command.vertexFormatIndex >= 0 &&
                        static_cast<uint32_t>(command.vertexFormatIndex) < g_GraVertexFormats->formatCount()
                    ? g_GraVertexFormats->getFormat(command.vertexFormatIndex)
                    : nullptr;
            const uint64_t stride = format ? format->stride : 0;
            // A run only grows over direct neighbours, so no command is reordered by merging.
            // Without a known stride the byte size cannot be checked, and the draw stays alone.
            while (stride != 0 && next < end) {
                CGraRenderCommand& candidate = *order[next];
                if (!Batchable(candidate)) break;
                const uint64_t moreVertices = vertices + candidate.draw.vertexCount;
                const uint64_t moreIndices = indices + BatchIndexCount(candidate);
                // Sixteen-bit indices, as many as a scratch index buffer of
                // user draws takes.
                if (moreVertices > kMaxSequentialIndices + 1 || moreVertices * stride > kBatchVertexBytes ||
                    moreIndices > kMaxSequentialIndices || !joinsBatch(command, candidate)) {
                    break;
                }
                vertices = moreVertices;
                indices = moreIndices;
                ++next;
            }
        }
        if (next - i >= 2) {
            executeDrawBatch(order, i, next);
        } else {
            executeWithChains(command);
        }
        i = next;
    }
}

void CGraRenderer::executeMeshInstance(CGraRenderCommand& command) {
    CGraMeshInstance* instance = command.meshInstance.get();
    CGraShaderParameterBuffer* buffer = command.parameterBuffer.get();
    gpu::DeviceContext* context = ThreadContext();
    if (!instance || !buffer || !instance->mesh || !context || !g_GraShaderMgr) return;
    CGraShaderBase* drawShader = buffer->shader.get();
    if (!drawShader) return;
    const CGraTransformBlock* block = command.transforms ? command.transforms : findTransformBlock(command.sequence);
    Core::CMatrix44 world{};
    // Transposes the instance's matrix, because the shaders take columns as rows: the element in
    // row 3, column 0 ends up in row 0, column 3.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) (&world.row[i].x)[j] = (&instance->world.row[j].x)[i];
    setTransforms(drawShader, buffer, block, &world);
    CGraMesh& mesh = *instance->mesh;
    const CGraVertexFormat* format = mesh.format;
    // The mesh's own format comes first, then that of its vertex buffer; with neither, format
    // index 0 is used.
    if (!format && mesh.vertexBuffer) format = mesh.vertexBuffer->format;
    const int32_t formatIndex = format ? format->id : 0;
    const uint32_t segments = mesh.getSegmentCount();
    const uint8_t flag = segments == 0 ? 1 : 0;
    applyRenderState(command.state);
    g_GraShaderMgr->applyParameterBuffer(context, buffer, formatIndex, flag);
    drawMeshOnDevice(context, *instance, segments);
}

void CGraRenderer::drawMeshOnDevice(gpu::DeviceContext* context, CGraMeshInstance& instance, uint32_t segments) {
    CGraMesh& mesh = *instance.mesh;
    CGraVertexBuffer* vertices = mesh.vertexBuffer.get();
    if (!vertices || !vertices->format || !instance.shader) return;
    // A mesh without segments still binds one stream; otherwise there is one stream per segment.
    const int32_t streams = segments == 0 ? 1 : static_cast<int32_t>(segments);
    // The upload covers the mesh's whole vertex range and comes before currentBuffers is asked for
    // the buffers to bind.
    vertices->upload(0, mesh.vertexCount * vertices->format->stride);
    SetTopology(context, static_cast<uint8_t>(mesh.primitive));
    instance.shader->bindVertexInput(context, vertices->currentBuffers(), streams);
    CGraIndexBuffer* indices = mesh.indexBuffer.get();
    if (indices && indices->gpuBuffer) {
        SetIndexBuffer(context, indices->gpuBuffer, indices->is32Bit ? gpu::Format::R32_UINT : gpu::Format::R16_UINT);
        context->drawIndexed(mesh.drawCount, mesh.firstIndex, static_cast<int32_t>(mesh.firstVertex));
    } else {
        context->draw(mesh.drawCount, mesh.firstVertex);
    }
}

void CGraRenderer::executeDispatch(CGraRenderCommand& command) {
    CGraShaderParameterBuffer* buffer = command.parameterBuffer.get();
    gpu::DeviceContext* context = ThreadContext();
    if (!buffer || !context) return;
    CGraShaderBase* computeShader = buffer->shader.get();
    if (!computeShader) return;
    if (const CGraTransformBlock* block =
            command.transforms ? command.transforms : findTransformBlock(command.sequence)) {
        // Only view, projection and their product are written; a world matrix that the shader
        // takes is left as the caller set it.
        for (uint32_t stage = 0; stage < 3; ++stage) {
            SetShaderTransformMatrix(computeShader, buffer, CGraShaderBase::kViewMtx, &block->view, stage);
            SetShaderTransformMatrix(computeShader, buffer, CGraShaderBase::kProjectionMtx, &block->projection, stage);
            SetShaderTransformMatrix(computeShader, buffer, CGraShaderBase::kViewProjectionMtx,
                                     &block->viewProjection, stage);
        }
    }
    computeShader->bindCompute(context);
    buffer->upload(context);
    context->dispatch(command.dispatch.groupsX, command.dispatch.groupsY, command.dispatch.groupsZ);
    // The clear drops everything bound, so the thread's records of what is
    // bound start again with it.
    context->clearState();
    // The targets, viewport and scissor went with the clear and are not restored here, so a draw
    // that follows needs a pass to be begun again.
    for (uint32_t& word : threadState().appliedState.word) word = ~0u;
    ResetThreadCaches();
}

// ---------------------------------------------------------------- commands

void CGraRenderer::executeCommand(CGraRenderCommand& command) {
    gpu::DeviceContext* context = ThreadContext();
    CGraRenderThreadState& thread = threadState();
    const CGraRectOperands& r = command.rect;
    switch (command.type) {
    case CmdDraw: executeDraw(command); break;
    case CmdDrawMeshInstance: executeMeshInstance(command); break;
    case CmdScissor:
        // Outside a pass the rectangle is only stored as edges for the next pass to apply: x 10, y
        // 20, width 100, height 50 becomes 10, 110, 20, 70.
        thread.scissorRect[0] = static_cast<float>(r.x);
        thread.scissorRect[1] = static_cast<float>(r.x + r.width);
        thread.scissorRect[2] = static_cast<float>(r.y);
        thread.scissorRect[3] = static_cast<float>(r.y + r.height);
        break;
    case CmdScissorInPass:
        // Inside a pass the rectangle goes straight to the device. The stored one is not changed,
        // so the next pass does not inherit it from here.
        applyScissor(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width),
                     static_cast<float>(r.y + r.height));
        break;
    case CmdFlush:
    case CmdFlushAlt:
        if (context) context->flush();
        break;
    case CmdSyncTarget:
        if (context && (command.sync.mode == 1 || command.sync.mode == 2)) context->flush();
        break;
    case CmdViewport:
        thread.viewportRect[0] = static_cast<float>(r.x);
        thread.viewportRect[1] = static_cast<float>(r.x + r.width);
        thread.viewportRect[2] = static_cast<float>(r.y);
        thread.viewportRect[3] = static_cast<float>(r.y + r.height);
        break;
    case CmdViewportInPass:
        applyViewport(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width),
                      static_cast<float>(r.y + r.height));
        break;
    case CmdSetTargets:
        // The targets are only noted here and are bound when a pass begins, so this command has to
        // come before the begin command it is meant for.
        std::copy(std::begin(command.targets.colour), std::end(command.targets.colour), thread.colourTargets);
        thread.depthTarget = command.targets.depth;
        break;
    case CmdBeginPass: beginPassOnDevice(command); break;
    case CmdEndPass: endPassOnDevice(); break;
    case CmdDispatch: executeDispatch(command); break;
    default: break;  // callbacks and markers have nothing to do on the device here
    }
    ++executedCommands;
    // The callback runs after the command's own device work, whatever the type, and on the thread
    // that executes the range, which may be a worker.
    if (command.callback) command.callback(this, command.callbackData);
}

void CGraRenderer::executeWithChains(CGraRenderCommand& command) {
    // The chain before a command follows nextBefore alone and the chain after it nextAfter alone,
    // so a chained command's link of the other kind is not visited.
    for (CGraRenderCommand* before = command.nextBefore; before; before = before->nextBefore) executeCommand(*before);
    executeCommand(command);
    for (CGraRenderCommand* after = command.nextAfter; after; after = after->nextAfter) executeCommand(*after);
}

// ---------------------------------------------------------------- submission

std::vector<CGraRenderer::CJobRange> CGraRenderer::splitJobs(const std::vector<CGraRenderCommand*>& order,
                                                              uint32_t jobCount) {
    // jobCount must be at least 1, since it divides below; submit clamps it to between 1 and 32.
    std::vector<CJobRange> jobs(jobCount);
    const uint32_t count = static_cast<uint32_t>(order.size());
    const uint32_t per = count / jobCount, rest = count % jobCount;
    uint32_t start = 0;
    for (uint32_t j = 0; j < jobCount; ++j) {
        jobs[j].start = start;
        // The last job takes the remainder: 10 commands over 3 jobs give 3, 3 and 4.
        jobs[j].count = per + (j + 1 == jobCount ? rest : 0);
        start += jobs[j].count;
    }
    for (uint32_t j = 0; j + 1 < jobCount; ++j) {
        // State commands at the end of a range move to the front of the next one, so that they run
        // on the context whose draws they affect. If command 2 of those 10 is a state command, job
        // 0 keeps 0 and 1 and job 1 starts at 2. A range without draws can shrink to nothing.
        while (jobs[j].count > 0 && !IsDrawCommand(order[jobs[j].start + jobs[j].count - 1]->type)) {
            --jobs[j].count;
            --jobs[j + 1].start;
            ++jobs[j + 1].count;
        }
    }
    return jobs;
}

void CGraRenderer::submit() {
    // Waits for work already queued on the render workers, so that none of it runs while this
    // frame is being executed.
    if (g_RenderJobWorker) g_RenderJobWorker->waitIdle();
    if (g_AsyncMemory) {
        g_AsyncMemory->waitIdle();
        g_AsyncMemory->setSynchronous(true);
    }
    std::vector<CGraRenderCommand*> order = sortedCommands();
    const uint32_t jobCount = static_cast<uint32_t>(std::clamp<int32_t>(g_WorkerThreadCount, 1, kJobSlots));
    // Splitting needs more than three commands per job: with 4 jobs, 12 commands still run on the
    // calling thread and 13 are split.
    const bool parallel = parallelSubmit == 1 && order.size() > 3u * jobCount && g_RenderJobWorker && g_GraMgr;
    lastSubmitJobs = 0;
    if (parallel) {
        g_GraMgr->setContextMode(CGraMgrWin::kContextModeDeferred);
        // Every job slot starts from the state in the extra last entry, so targets and rectangles
        // set before this list are known to each job.
        for (int32_t j = 0; j < kJobSlots; ++j) threadStates[j] = threadStates[kJobSlots];
        const std::vector<CJobRange> jobs = splitJobs(order, jobCount);
        for (uint32_t j = 0; j < jobCount; ++j) {
            const CJobRange range = jobs[j];
            const std::vector<CGraRenderCommand*>* commands = &order;
            // The job holds pointers to the renderer and to the local order vector. Both stay
            // valid because waitIdle below returns before this function does.
            g_RenderJobWorker->submit(new Core::CFunctionJobWithDelete(
                [this, commands, j, range] { runRenderJob(*commands, j, range.start, range.count); }));
        }
        g_RenderJobWorker->kick();
        g_RenderJobWorker->waitIdle();
        g_GraMgr->setContextMode(3);
        lastSubmitJobs = jobCount;
    } else {
        ResetThreadCaches();
        for (uint32_t& word : threadState().appliedState.word) word = ~0u;
        executeRange(order, 0, order.size());
    }
    // Only the sort runs and the current render state are reset here; the list's commands and
    // count are left as they are.
    currentList->sortRuns.clear();
    resetRenderState(renderState);
    if (g_AsyncMemory) g_AsyncMemory->setSynchronous(false);
}

void CGraRenderer::runRenderJob(const std::vector<CGraRenderCommand*>& order, uint32_t job, uint32_t start,
                                uint32_t count) {
    // The slot picks the thread-state entry and the index picks the deferred context. Both come
    // first, because the resets below and each later command work on what they select.
    SetRenderSlot(static_cast<int32_t>(job));
    CGraMgrWin::setDeferredContextIndex(static_cast<int32_t>(job));
    ResetThreadCaches();
    for (uint32_t& word : threadState().appliedState.word) word = ~0u;
    // A range that starts later in the list, or with a draw, may lie inside a pass opened by an
    // earlier range. Each job has its own context, so that pass has to be opened here again. A
    // range that begins the list with a state command needs no replay.
    if (count > 0 && (IsDrawCommand(order[start]->type) || start > 0)) runPrologue(order, start);
    executeRange(order, start, start + count);
    // The worker thread may serve other work next, so it must no longer point at this job's state
    // and context.
    SetRenderSlot(-1);
    CGraMgrWin::setDeferredContextIndex(-1);
}

void CGraRenderer::runPrologue(const std::vector<CGraRenderCommand*>& order, uint32_t start) {
    int64_t beginIndex = -1;
    // Finds the nearest begin command at or before the range's first command. If there is none,
    // the function returns without touching the device.
    for (int64_t i = start; i >= 0; --i) {
        if (order[static_cast<size_t>(i)]->type == CmdBeginPass) {
            beginIndex = i;
            break;
        }
    }
    if (beginIndex < 0) return;
    for (int64_t i = beginIndex; i >= 0; --i) {
        if (order[static_cast<size_t>(i)]->type == CmdSetTargets) {
            // The nearest target command before the pass is executed again with its chain, its
            // callback included. Such replays also raise executedCommands, so a split submit can
            // count more commands than the list holds.
            executeWithChains(*order[static_cast<size_t>(i)]);
            break;
        }
    }
    const CGraRenderCommand& begin = *order[static_cast<size_t>(beginIndex)];
    CGraRenderCommand copy;
    copy.type = CmdBeginPass;
    copy.pass = begin.pass;
    // The pass is reopened without its clears, since clearing again would wipe out what earlier
    // ranges draw to the same targets. The copy has no callback or chains either, so those of the
    // real command do not run from here.
    copy.pass.clearColourFlag = copy.pass.clearDepthFlag = 0;
    CGraRenderThreadState& thread = threadState();
    const int32_t* v = begin.pass.viewport;
    const int32_t* s = begin.pass.scissor;
    // The rectangles come from the begin command, which stores x, y, width and height, and are
    // turned into edges before the copy applies them. The out-of-pass rectangle commands need not
    // be searched for.
    thread.viewportRect[0] = static_cast<float>(v[0]);
    thread.viewportRect[1] = static_cast<float>(v[0] + v[2]);
    thread.viewportRect[2] = static_cast<float>(v[1]);
    thread.viewportRect[3] = static_cast<float>(v[1] + v[3]);
    thread.scissorRect[0] = static_cast<float>(s[0]);
    thread.scissorRect[1] = static_cast<float>(s[0] + s[2]);
    thread.scissorRect[2] = static_cast<float>(s[1]);
    thread.scissorRect[3] = static_cast<float>(s[1] + s[3]);
    executeWithChains(copy);

    // The begin command's flags tell whether the viewport or scissor changed within the pass.
    // Without a change, the rectangles applied above are still the right ones and the search is
    // skipped.
    bool needViewport = begin.pass.viewportChanged != 0;
    bool needScissor = begin.pass.scissorChanged != 0;
    auto visit = [&](CGraRenderCommand* command) {
        if (needViewport && command->type == CmdViewportInPass) {
            executeCommand(*command);
            needViewport = false;
        } else if (needScissor && command->type == CmdScissorInPass) {
            executeCommand(*command);
            needScissor = false;
        }
    };
    // Walks back from the range's first command towards the begin command, so the nearest change
    // is the one replayed. Each kind is replayed once, and the walk ends when neither is wanted
    // any more.
    for (int64_t i = start; i > beginIndex && (needViewport || needScissor); --i) {
        CGraRenderCommand* command = order[static_cast<size_t>(i)];
        for (CGraRenderCommand* c = command->nextBefore; c && (needViewport || needScissor); c = c->nextBefore)
            visit(c);
        if (needViewport || needScissor) visit(command);
        for (CGraRenderCommand* c = command->nextAfter; c && (needViewport || needScissor); c = c->nextAfter)
            visit(c);
    }
}

}  // namespace Zant::Gra::Renderer
