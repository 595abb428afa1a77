// The immediate context's pipeline: bound objects recorded on the GL thread,
// uploads into buffers and textures, and draws, which bring the recorded
// state to GL first.

#include <cstring>
#include <mutex>

#include "platform/gpu/frame_gate.h"
#include "platform/gpu/pipeline_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {

// ---------------------------------------------------------------- pipeline state

DeviceImpl::PipelineState& DeviceImpl::pipeline() {
    // One mutex serves the devices together and covers only the creation and the read of the
    // pointer. The fields behind the returned reference are not protected by it; they are kept in
    // order by running their changes through runGl.
    static std::mutex creation;
    std::lock_guard<std::mutex> guard(creation);
    if (!pipeline_) {
        pipeline_ = new PipelineState;
        // Made at the first state set: an exhausted heap then ends the
        // program with a report, as a platform container does.
        if (!pipeline_) EndOnExhaustedHeap(1, sizeof(PipelineState));
    }
    return *pipeline_;
}

void DeviceImpl::destroyPipeline() {
    // Bound objects hold the device, so none is left here; the GL objects go
    // with the GL context.
    delete pipeline_;
    // With the pointer cleared, a later pipeline() call makes a fresh state instead of handing out
    // the deleted one.
    pipeline_ = nullptr;
}

// Puts each recorded binding back to its default and so drops the references held. inGlState, inGl
// and accessInGl stay as they are, because they describe what GL holds and GL is not touched here;
// the next draw compares against them and unbinds what is left over.
void DeviceImpl::PipelineState::unbindAll() {
    layout = {};
    for (VertexBinding& binding : vertexBuffers) binding = {};
    indexBuffer = {};
    indexFormat = Format::UNKNOWN;
    indexOffset = 0;
    topology = PrimitiveTopology::Undefined;
    for (auto& shader : shaders) shader = {};
    for (auto& stage : constantBuffers) stage.fill({});
    for (auto& stage : resources) stage.fill({});
    for (auto& stage : samplers) stage.fill({});
    unorderedAccess.fill({});
    accessBound = 0;
    rasterizer = {};
    viewports.clear();
    scissors.clear();
    targets.fill({});
    targetCount = 0;
    depth = {};
    blend = {};
    // The same factor that setBlendState records when it is given no blend factor.
    for (float& value : blendFactor) value = 1.0f;
    sampleMask = 0xFFFFFFFFu;
    depthStencil = {};
    stencilRef = 0;
    // Only the recorded limits fall to zero. inGl keeps the old ones, so BindStageResources still
    // walks the slots filled before and clears them in GL.
    bound.fill({});
}

namespace {

using PipelineState = DeviceImpl::PipelineState;

// A null pointer and an object of another class both come out as an empty Ref, which the setters
// record as an unbound slot.
template <class Impl, class Interface>
Ref<Impl> Cast(Interface* object) {
    return Ref<Impl>(dynamic_cast<Impl*>(object));
}

// The index is written even when the stage is out of range, so callers must test the result before
// they index any per-stage array with it.
bool StageIndex(ShaderStage stage, uint32_t* index) {
    *index = static_cast<uint32_t>(stage);
    return *index < kShaderStageCount;
}

// ---- draws

GLenum GlTopology(PrimitiveTopology topology) {
    switch (topology) {
        case PrimitiveTopology::PointList: return GL_POINTS;
        case PrimitiveTopology::LineList: return GL_LINES;
        case PrimitiveTopology::LineStrip: return GL_LINE_STRIP;
        case PrimitiveTopology::TriangleList: return GL_TRIANGLES;
        case PrimitiveTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
        case PrimitiveTopology::Undefined: break;
    }
    return GL_NONE;
}

// Tells two kinds of zero apart: a stage without a shader returns 0 and leaves the flag alone,
// while a shader whose program() gives 0 raises it. The flag is never lowered here, so one flag
// can collect the outcome of several stages.
GLuint ProgramOf(PipelineState& state, ShaderStage stage, bool* failed) {
    const Ref<ShaderImpl>& shader = state.shaders[static_cast<uint32_t>(stage)];
    if (!shader) return 0;
    const GLuint program = shader->program();
    if (program == 0) *failed = true;
    return program;
}

// Selects a program pipeline object for the three graphics stages. Geometry and pixel shaders may
// be absent, but a missing vertex program or a shader without a program refuses the draw.
bool BindProgram(PipelineState& state) {
    bool failed = false;
    const GLuint vertex = ProgramOf(state, ShaderStage::Vertex, &failed);
    const GLuint geometry = ProgramOf(state, ShaderStage::Geometry, &failed);
    const GLuint pixel = ProgramOf(state, ShaderStage::Pixel, &failed);
    if (failed || vertex == 0) return false;
    PipelineState::InGl& gl = state.inGlState;
    // This shortcut leaves the program in use untouched, so it counts on dispatch having set that
    // back to zero when it finished.
    if (gl.known && gl.pipeline != 0 && gl.vertexProgram == vertex && gl.geometryProgram == geometry &&
        gl.pixelProgram == pixel) {
        return true;
    }
    // Absent stages are part of the key as 0: programs 5, 0, 7 and programs 5, 3, 7 get separate
    // pipeline objects, each put together once and then reused.
    const auto key = std::make_tuple(vertex, geometry, pixel);
    GLuint& pipeline = state.programPipelines[key];
    // The map inserts 0 for a new key, and GL never gives 0 as a pipeline name, so zero means not
    // made yet. Since this is a reference into the map, the new name is stored there directly.
    if (pipeline == 0) {
        glCreateProgramPipelines(1, &pipeline);
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertex);
        if (geometry != 0) glUseProgramStages(pipeline, GL_GEOMETRY_SHADER_BIT, geometry);
        if (pixel != 0) glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, pixel);
    }
    // A program made current with glUseProgram would override the stages of the pipeline bound
    // next.
    glUseProgram(0);
    glBindProgramPipeline(pipeline);
    ++gl.writes;
    gl.pipeline = pipeline;
    gl.vertexProgram = vertex;
    gl.geometryProgram = geometry;
    gl.pixelProgram = pixel;
    return true;
}

// Declared ahead of its definition because BindTargets needs a size when no target is attached.
bool AccessSize(const PipelineState& state, uint32_t* width, uint32_t* height);

// The texture behind a view of the pipeline's targets, with a reference the
// caller drops.
TextureImpl* TargetTexture(View* view, Resource** resource) {
    *resource = nullptr;
    // getResource hands out a reference even when the resource turns out not to be a texture, so
    // callers release the resource and not the returned pointer.
    view->getResource(resource);
    return AsTexture(*resource);
}

// Attaches the bound targets to the draw framebuffer, each attachment only
// when it differs from what GL holds; false when there is nothing to draw
// into. The first attachment's size comes back.
bool BindTargets(PipelineState& state, uint32_t* width, uint32_t* height, bool* hasStencil) {
    // A single framebuffer object serves all target combinations; its attachments are exchanged as
    // the bound targets change.
    if (state.framebuffer == 0) glCreateFramebuffers(1, &state.framebuffer);
    const GLuint framebuffer = state.framebuffer;
    PipelineState::InGl& gl = state.inGlState;
    // While the GL state is unknown, the draw buffers and the completeness have to be set up again
    // even if no attachment seems to differ.
    bool changed = !gl.known;
    bool any = false;
    *width = *height = 0;
    // All slots are visited, not just the first targetCount, so that targets dropped since the
    // last draw are detached. Going from three targets to one leaves slots 1 and 2 with an empty
    // wanted entry, which differs from the held one and is written as texture 0.
    for (uint32_t i = 0; i < kTargetSlots; ++i) {
        PipelineState::InGl::Attachment wanted{};
        if (i < state.targetCount && state.targets[i]) {
            RenderTargetViewDesc desc{};
            state.targets[i]->getDesc(&desc);
            Resource* resource = nullptr;
            if (TextureImpl* texture = TargetTexture(state.targets[i].get(), &resource)) {
                // The texture is touched before its GL name is read, the order kept wherever this
                // code uses a texture.
                texture->device().touch(*texture);
                const GLuint name = texture->glName();
                if (name != 0) {
                    // Serial and name are both kept because GL may hand a deleted texture's name
                    // to a new one. The name alone would then look unchanged although the
                    // attachment is gone.
                    wanted = {texture->serial(), name, desc.mipSlice};
                    if (!any) {
                        *width = texture->mipWidth(desc.mipSlice);
                        *height = texture->mipHeight(desc.mipSlice);
                    }
                    any = true;
                }
            }
            // Released on each path, also when the resource is no texture or has no GL name; the
            // bound view goes on holding its own reference.
            if (resource) resource->release();
        }
        PipelineState::InGl::Attachment& held = gl.colour[i];
        if (!gl.known || held.serial != wanted.serial || held.name != wanted.name || held.mip != wanted.mip) {
            // A wanted name of 0 detaches whatever the slot held.
            glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0 + i, wanted.name,
                                      static_cast<GLint>(wanted.mip));
            held = wanted;
            changed = true;
            ++gl.writes;
        }
    }
    // Pixel shader output i goes to attachment i, and slots without a texture get GL_NONE. With
    // targets in slots 0 and 2 the list starts with attachment 0, none, attachment 2. The loop
    // above has already brought gl.colour up to date, so it can be read here.
    if (changed) {
        GLenum drawBuffers[kTargetSlots];
        for (uint32_t i = 0; i < kTargetSlots; ++i) {
            drawBuffers[i] = gl.colour[i].name != 0 ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        }
        glNamedFramebufferDrawBuffers(framebuffer, kTargetSlots, drawBuffers);
    }
    PipelineState::InGl::Attachment depth{};
    GLenum depthPoint = GL_NONE;
    bool stencil = false;
    if (state.depth) {
        DepthStencilViewDesc desc{};
        state.depth->getDesc(&desc);
        Resource* resource = nullptr;
        if (TextureImpl* texture = TargetTexture(state.depth.get(), &resource)) {
            texture->device().touch(*texture);
            const GLuint name = texture->glName();
            if (name != 0) {
                depth = {texture->serial(), name, desc.mipSlice};
                stencil = texture->info().stencil;
                // A format with stencil needs the combined attachment point. The choice is
                // remembered beside the texture, since the point is part of what GL holds.
                depthPoint = stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
                // Colour targets decide the size; the depth texture supplies it only for a
                // depth-only pass.
                if (!any) {
                    *width = texture->mipWidth(desc.mipSlice);
                    *height = texture->mipHeight(desc.mipSlice);
                }
            }
        }
        if (resource) resource->release();
    }
    if (!gl.known || gl.depth.serial != depth.serial || gl.depth.name != depth.name || gl.depth.mip != depth.mip ||
        gl.depthPoint != depthPoint) {
        // Both points are cleared before the new texture is attached. Otherwise a change from a
        // depth-stencil texture to a depth-only one would leave the old texture on the stencil
        // point, and a mixed pair can make the framebuffer incomplete.
        glNamedFramebufferTexture(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
        glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT, 0, 0);
        if (depth.name != 0) {
            glNamedFramebufferTexture(framebuffer, depthPoint, depth.name, static_cast<GLint>(depth.mip));
        }
        gl.depth = depth;
        gl.depthPoint = depthPoint;
        changed = true;
        ++gl.writes;
    }
    *hasStencil = stencil;
    if (!any && depth.name == 0) {
        // A draw into unordered-access views only: a framebuffer without
        // attachments, of the first view's size.
        uint32_t accessWidth = 0, accessHeight = 0;
        // Without a pixel shader PrepareDraw binds no unordered access, so such a draw would have
        // nothing to write to.
        if (!state.shaders[static_cast<uint32_t>(ShaderStage::Pixel)] ||
            !AccessSize(state, &accessWidth, &accessHeight)) {
            return false;
        }
        glNamedFramebufferParameteri(framebuffer, GL_FRAMEBUFFER_DEFAULT_WIDTH, static_cast<GLint>(accessWidth));
        glNamedFramebufferParameteri(framebuffer, GL_FRAMEBUFFER_DEFAULT_HEIGHT, static_cast<GLint>(accessHeight));
        *width = accessWidth;
        *height = accessHeight;
        // The default size is not among the recorded GL values, so completeness is asked for again
        // each time. GL counts a framebuffer without attachments as complete only when its default
        // width and height are not zero.
        changed = true;
    }
    if (changed) {
        // The answer is kept and asked for again only after a change, which spares repeated draws
        // the query. An incomplete set of targets likewise keeps refusing draws until something
        // changes.
        gl.complete = glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!gl.complete) return false;
    // A flag is enough here, as the framebuffer name never changes once it is made. It stays true
    // to GL only if code that binds another draw framebuffer clears it or the known flag.
    if (!gl.known || !gl.framebufferBound) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        gl.framebufferBound = true;
        ++gl.writes;
    }
    return true;
}

// Compares exactly, field by field and in order, as the index in the list is the viewport index in
// GL. A difference that does not matter costs no more than writing the same viewports again.
bool SameViewports(const platform::Vector<Viewport>& a, const platform::Vector<Viewport>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].topLeftX != b[i].topLeftX || a[i].topLeftY != b[i].topLeftY || a[i].width != b[i].width ||
            a[i].height != b[i].height || a[i].minDepth != b[i].minDepth || a[i].maxDepth != b[i].maxDepth) {
            return false;
        }
    }
    return true;
}

// Order counts here too, since the position in the list is the scissor index in GL.
bool SameRects(const platform::Vector<Rect>& a, const platform::Vector<Rect>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom) {
            return false;
        }
    }
    return true;
}

// Width and height are the target size found by BindTargets, so this has to run after it. They
// matter only while no viewport is recorded, when the whole target becomes the viewport.
void BindViewports(PipelineState& state, uint32_t width, uint32_t height) {
    PipelineState::InGl& gl = state.inGlState;
    // With no viewports recorded the lists on both sides are empty and look equal, so the target
    // size is compared as well. Going from a 1920 by 1080 target to one of 960 by 540 must still
    // change the viewport.
    const bool viewportsHeld = gl.known && SameViewports(gl.viewports, state.viewports) &&
                               (!state.viewports.empty() || (gl.defaultWidth == width && gl.defaultHeight == height));
    if (!viewportsHeld) {
        if (state.viewports.empty()) {
            // The calls without an index set every viewport and depth range at once, so values
            // left by an earlier list do not survive.
            glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
            glDepthRangef(0.0f, 1.0f);
        } else {
            for (size_t i = 0; i < state.viewports.size(); ++i) {
                const Viewport& v = state.viewports[i];
                glViewportIndexedf(static_cast<GLuint>(i), v.topLeftX, v.topLeftY, v.width, v.height);
                glDepthRangeIndexed(static_cast<GLuint>(i), v.minDepth, v.maxDepth);
            }
        }
        ++gl.writes;
        gl.viewports = state.viewports;
        gl.defaultWidth = width;
        gl.defaultHeight = height;
    }
    // Scissors are compared apart from the viewports, so a change in one list does not rewrite the
    // other.
    if (gl.known && SameRects(gl.scissors, state.scissors)) return;
    if (state.scissors.empty()) {
        // An empty list becomes a zero-sized rectangle for all viewports: with the scissor test
        // on, nothing passes until rectangles are set.
        glScissor(0, 0, 0, 0);
    } else {
        for (size_t i = 0; i < state.scissors.size(); ++i) {
            const Rect& r = state.scissors[i];
            // GL rejects a negative size with an error and would keep the old rectangle. A
            // rectangle from left 100 to right 40 therefore becomes width 0, which lets nothing
            // through, instead of -60.
            const int32_t w = r.right > r.left ? r.right - r.left : 0;
            const int32_t h = r.bottom > r.top ? r.bottom - r.top : 0;
            glScissorIndexed(static_cast<GLuint>(i), r.left, r.top, w, h);
        }
    }
    gl.scissors = state.scissors;
    ++gl.writes;
}

// The fixed-function states, each only when another object (or factor,
// reference or depth format) than GL holds is asked for.
void BindFixedFunction(PipelineState& state, bool hasStencil) {
    PipelineState::InGl& gl = state.inGlState;
    // Serial 0 stands for no object bound, for which the Apply function gets a null description.
    // The rasterizer and depth-stencil states below follow the same rule.
    const uint64_t blend = state.blend ? state.blend->serial() : 0;
    // The factor is compared along with the object, as it is recorded beside the blend state and
    // can change while the object stays the same.
    if (!gl.known || gl.blend != blend ||
        std::memcmp(gl.blendFactor, state.blendFactor, sizeof gl.blendFactor) != 0) {
        ApplyBlend(state.blend ? &state.blend->desc() : nullptr, state.blendFactor, state.sampleMask, kTargetSlots);
        gl.blend = blend;
        ++gl.writes;
        std::memcpy(gl.blendFactor, state.blendFactor, sizeof gl.blendFactor);
    }
    const uint64_t rasterizer = state.rasterizer ? state.rasterizer->serial() : 0;
    if (!gl.known || gl.rasterizer != rasterizer) {
        ApplyRasterizer(state.rasterizer ? &state.rasterizer->desc() : nullptr);
        gl.rasterizer = rasterizer;
        ++gl.writes;
    }
    const uint64_t depthStencil = state.depthStencil ? state.depthStencil->serial() : 0;
    // hasStencil comes from the bound depth texture and not from the state object, so changing the
    // depth target alone can require the same state to be applied again.
    if (!gl.known || gl.depthStencil != depthStencil || gl.stencilRef != state.stencilRef ||
        gl.hasStencil != hasStencil) {
        ApplyDepthStencil(state.depthStencil ? &state.depthStencil->desc() : nullptr, state.stencilRef, hasStencil);
        gl.depthStencil = depthStencil;
        gl.stencilRef = state.stencilRef;
        gl.hasStencil = hasStencil;
        ++gl.writes;
    }
}

void BindVertexInput(PipelineState& state) {
    // A core profile needs some vertex array bound for any draw, also for one whose vertex shader
    // reads no attributes.
    if (state.emptyVertexArray == 0) glCreateVertexArrays(1, &state.emptyVertexArray);
    PipelineState::InGl& gl = state.inGlState;
    InputLayoutImpl* layout = state.layout.get();
    const GLuint vertexArray = layout ? layout->vertexArray() : state.emptyVertexArray;
    // The empty array is the layer's own, never deleted: serial 0.
    const uint64_t serial = layout && vertexArray != state.emptyVertexArray ? layout->serial() : 0;
    if (!gl.known || gl.vertexArray != serial) {
        glBindVertexArray(vertexArray);
        gl.vertexArray = serial;
        ++gl.writes;
    }
    // A null layout always yields the empty array, so past this line the layout pointer is not
    // null.
    if (vertexArray == state.emptyVertexArray) return;
    // Vertex and index buffer bindings belong to the vertex array object, so what GL holds for
    // them is recorded in the layout and not in inGlState. Returning to an earlier layout then
    // costs one bind plus the slots that differ, and the known flag plays no part in these
    // comparisons.
    std::array<VertexSlotInGl, 16>& slots = layout->slotsInGl();
    // The layout's record has 16 entries, which kVertexSlots must not exceed.
    for (uint32_t slot = 0; slot < kVertexSlots; ++slot) {
        const PipelineState::VertexBinding& binding = state.vertexBuffers[slot];
        const GLuint name = binding.buffer ? binding.buffer->glName() : 0;
        const uint64_t bufferSerial = binding.buffer ? binding.buffer->serial() : 0;
        VertexSlotInGl& held = slots[slot];
        if (held.serial == bufferSerial && held.name == name && held.offset == binding.offset &&
            held.stride == binding.stride) {
            continue;
        }
        glVertexArrayVertexBuffer(vertexArray, slot, name, binding.offset, static_cast<GLsizei>(binding.stride));
        held = {bufferSerial, name, binding.offset, binding.stride};
        ++gl.writes;
    }
    const GLuint indexName = state.indexBuffer ? state.indexBuffer->glName() : 0;
    const uint64_t indexSerial = state.indexBuffer ? state.indexBuffer->serial() : 0;
    VertexSlotInGl& index = layout->indexInGl();
    // The index offset is not compared: it goes into the address passed by the draw call, so
    // moving it needs no new binding. The record keeps zeros for offset and stride.
    if (index.serial != indexSerial || index.name != indexName) {
        glVertexArrayElementBuffer(vertexArray, indexName);
        index = {indexSerial, indexName, 0, 0};
        ++gl.writes;
    }
}

// Brings one stage's constant buffers, textures with samplers, and structured buffers to GL. Draws
// call it for each graphics stage with a shader, and dispatch for the compute stage.
void BindStageResources(PipelineState& state, uint32_t stage) {
    if (state.defaultSampler == 0) {
        // The sampling of a slot without a sampler state: linear, clamped.
        glCreateSamplers(1, &state.defaultSampler);
        glSamplerParameteri(state.defaultSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(state.defaultSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(state.defaultSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(state.defaultSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(state.defaultSampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
    PipelineState::InGl& gl = state.inGlState;
    // Slots past both limits hold nothing in GL and nothing is bound there;
    // within them only what differs from what GL holds is bound.
    PipelineState::SlotLimits& inGl = state.inGl[stage];
    const PipelineState::SlotLimits& bound = state.bound[stage];
    // The larger of the two limits is taken so that slots in use before but no longer recorded are
    // visited too. If GL has five constant slots filled and unbindAll has set the recorded limit
    // to 0, all five are walked and bound to buffer 0.
    const uint32_t constantEnd = std::max(inGl.constants, bound.constants);
    const uint32_t textureEnd = std::max(inGl.textures, bound.textures);
    const uint32_t storageEnd = std::max(inGl.storage, bound.storage);
    // Must come after the three ends are computed; done earlier, the old limits would be lost and
    // stale slots would stay bound.
    inGl = bound;
    for (uint32_t slot = 0; slot < constantEnd; ++slot) {
        const Ref<BufferImpl>& buffer = state.constantBuffers[stage][slot];
        const GLuint name = buffer ? buffer->glName() : 0;
        const uint64_t serial = buffer ? buffer->serial() : 0;
        PipelineState::InGl::BufferBinding& held = gl.uniforms[stage][slot];
        // The name is compared besides the serial, so the binding is also renewed when the same
        // buffer comes back with another GL name.
        if (gl.known && held.serial == serial && held.name == name) continue;
        // GL has one row of uniform binding points for all stages, so each stage gets a block of
        // its own: slot 3 of stage 1 lands on kConstantBufferBindingsPerStage + 3.
        glBindBufferBase(GL_UNIFORM_BUFFER, stage * kConstantBufferBindingsPerStage + slot, name);
        held = {serial, name, 0, 0};
        ++gl.writes;
    }
    for (uint32_t slot = 0; slot < textureEnd; ++slot) {
        const BoundResource& resource = state.resources[stage][slot];
        const GLuint unit = stage * kTextureUnitsPerStage + slot;
        if (resource.texture) resource.texture->texture().device().touch(resource.texture->texture());
        // A slot that holds a buffer view has no texture here and unbinds its unit; the storage
        // loop below takes care of the buffer.
        const GLuint texture = resource.texture ? resource.texture->glName() : 0;
        const uint64_t textureSerial = resource.texture ? resource.texture->serial() : 0;
        const Ref<SamplerStateImpl>& sampler = state.samplers[stage][slot];
        // Sampler 0 would make GL fall back to the parameters stored in the texture itself, so an
        // empty slot gets the default sampler instead.
        const GLuint samplerName = sampler ? sampler->glName() : state.defaultSampler;
        const uint64_t samplerSerial = sampler ? sampler->serial() : 0;
        PipelineState::InGl::Unit& held = gl.units[stage][slot];
        // Texture and sampler are tested separately, as either can change while the other stays in
        // its unit.
        if (!gl.known || held.texture != textureSerial || held.textureName != texture) {
            glBindTextureUnit(unit, texture);
            held.texture = textureSerial;
            held.textureName = texture;
            ++gl.writes;
        }
        if (!gl.known || held.sampler != samplerSerial || held.samplerName != samplerName) {
            glBindSampler(unit, samplerName);
            held.sampler = samplerSerial;
            held.samplerName = samplerName;
            ++gl.writes;
        }
    }
    for (uint32_t slot = 0; slot < storageEnd; ++slot) {
        const BoundResource& resource = state.resources[stage][slot];
        const GLuint binding = stage * kStorageBindingsPerStage + slot;
        PipelineState::InGl::BufferBinding& held = gl.storage[stage][slot];
        // Textures and buffers share the recorded resource slots, so a slot holding a texture
        // counts as empty here. Replacing a buffer with a texture thus clears the old storage
        // binding.
        if (!resource.buffer) {
            if (gl.known && held.serial == 0 && held.name == 0) continue;
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
            held = {};
            ++gl.writes;
            continue;
        }
        BufferImpl& buffer = resource.buffer->buffer();
        const uint32_t stride = buffer.desc().structureByteStride;
        const GLuint name = buffer.glName();
        // The product is formed in 64 bits, since element index times stride can pass 32 bits.
        // First element 100 with stride 16 gives offset 1600, and 50 elements give a size of 800
        // bytes.
        const uint64_t offset = uint64_t{resource.buffer->view().firstElement} * stride;
        const uint64_t size = uint64_t{resource.buffer->view().elementCount} * stride;
        // Offset and size are part of the comparison because two views of one buffer share its
        // serial and name and differ only in their range.
        if (gl.known && held.serial == buffer.serial() && held.name == name && held.offset == offset &&
            held.size == size) {
            continue;
        }
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, name, static_cast<GLintptr>(offset),
                          static_cast<GLsizeiptr>(size));
        held = {buffer.serial(), name, offset, size};
        ++gl.writes;
    }
}

void BindResources(PipelineState& state) {
    // Relies on the graphics stages having smaller values than Compute, whose resources are bound
    // by dispatch instead.
    for (uint32_t stage = 0; stage < static_cast<uint32_t>(ShaderStage::Compute); ++stage) {
        // A stage without a shader keeps its old bindings in GL and its old records, so the
        // difference is made up when a shader is set there again.
        if (state.shaders[stage]) BindStageResources(state, stage);
    }
}

// Binds the unordered-access slots as images and storage blocks; true when
// any is bound.
bool BindUnorderedAccess(PipelineState& state) {
    // As with the stage limits, the larger end is taken before accessInGl is overwritten, so slots
    // no longer recorded are cleared. Pixel and compute work share these slots and this one limit.
    const uint32_t end = std::max(state.accessInGl, state.accessBound);
    state.accessInGl = state.accessBound;
    bool any = false;
    for (uint32_t slot = 0; slot < end; ++slot) {
        // Nothing is compared here: each slot up to the end is bound again on every call, and
        // these calls are not counted in gl.writes.
        const BoundAccess& access = state.unorderedAccess[slot];
        if (access.texture) access.texture->device().touch(*access.texture);
        const GLuint texture = access.texture ? access.texture->glName() : 0;
        if (texture != 0) {
            glBindImageTexture(slot, texture, static_cast<GLint>(access.mip), GL_FALSE, 0, GL_READ_WRITE,
                               access.format);
        } else {
            // The format has to be a valid image format even when no texture is bound, or GL
            // reports an error and leaves the old image in place.
            glBindImageTexture(slot, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA8);
        }
        // These blocks use the same kind of binding point as the structured buffers of
        // BindStageResources, so the base has to lie clear of the range stage *
        // kStorageBindingsPerStage + slot.
        const GLuint binding = kUnorderedAccessStorageBase + slot;
        if (access.buffer) {
            BufferImpl& buffer = access.buffer->buffer();
            const uint32_t stride = buffer.desc().structureByteStride;
            glBindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, buffer.glName(),
                              static_cast<GLintptr>(access.buffer->view().firstElement) * stride,
                              static_cast<GLsizeiptr>(access.buffer->view().elementCount) * stride);
        } else {
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
        }
        // Only tells that something writable is bound, not that the shader writes to it; the draw
        // then takes the barrier in any case.
        any = any || texture != 0 || access.buffer;
    }
    return any;
}

// The size of the first bound unordered-access texture mip; false when none.
bool AccessSize(const PipelineState& state, uint32_t* width, uint32_t* height) {
    for (uint32_t slot = 0; slot < state.accessBound; ++slot) {
        const BoundAccess& access = state.unorderedAccess[slot];
        // Buffer views have no width or height and are passed over. A draw without targets that
        // has only buffers bound therefore finds no size and is refused.
        if (!access.texture) continue;
        *width = access.texture->mipWidth(access.mip);
        *height = access.texture->mipHeight(access.mip);
        return true;
    }
    return false;
}

// Brings the recorded state to GL, what differs from what GL holds; false
// when the draw cannot be made.
bool PrepareDraw(PipelineState& state) {
    // Targets have one sample: a mask without it writes nothing. GL_POINTS is
    // 0, the value of GL_NONE: the topology is tested by its own name.
    if (!(state.sampleMask & 1) || state.topology == PrimitiveTopology::Undefined) return false;
    // Programs and targets can refuse the draw and so come before the rest. A refusal here leaves
    // the known flag as it was, and each step taken so far has already recorded what it wrote.
    if (!BindProgram(state)) return false;
    uint32_t width = 0, height = 0;
    bool hasStencil = false;
    if (!BindTargets(state, &width, &height, &hasStencil)) return false;
    // Set with the first successful preparation after the GL state was unknown. GL by default
    // takes flat-shaded values from the last vertex of a primitive; this takes them from the
    // first.
    if (!state.inGlState.known) glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Needs the target size and, in the next call, the stencil answer from BindTargets, which
    // fixes the order of these steps.
    BindViewports(state, width, height);
    BindFixedFunction(state, hasStencil);
    BindVertexInput(state);
    BindResources(state);
    // Without a pixel shader the second half is not evaluated, so the access slots stay unbound
    // and the draw asks for no barrier afterwards.
    state.drawWritesAccess = state.shaders[static_cast<uint32_t>(ShaderStage::Pixel)] && BindUnorderedAccess(state);
    // Set last, once each group above has been compared or written. Set any earlier, later steps
    // would trust records that were never brought to GL.
    state.inGlState.known = true;
    return true;
}

// What a draw or dispatch wrote through unordered access is seen by every
// later command, as on the device the engine was written for.
void AfterAccessWrites(bool wrote) {
    // Image and storage block writes are not ordered with later reads by GL itself. All barrier
    // bits are used because the next use of the data is not known here.
    if (wrote) glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

// Any format other than R32_UINT is taken as 16-bit indices, including the UNKNOWN left by
// unbindAll.
uint32_t IndexBytes(Format format) { return format == Format::R32_UINT ? 4 : 2; }

// Raises a slot limit to cover slots [start, start + count), within the GL
// bindings of a stage.
void Widen(uint32_t& limit, uint32_t start, size_t count, uint32_t slots) {
    // The sum is taken in 64 bits so that it cannot wrap before it is capped. With limit 4, start
    // 3 and count 2 the limit becomes 5; a later call for slot 0 alone leaves it at 5. Binding
    // null does not lower it, only unbindAll does.
    const uint64_t end = std::min<uint64_t>(uint64_t{start} + count, slots);
    if (end > limit) limit = static_cast<uint32_t>(end);
}

}  // namespace

// ---------------------------------------------------------------- state commands

void ContextImpl::setInputLayout(InputLayout* layout) {
    const MultithreadImpl::Guard guard(device_.multithread());
    // The cast happens on the calling thread, and the closure carries the resulting Ref, so the
    // layout stays alive until the closure has run. The other setters work in the same way.
    device_.runGl([&device = device_, bound = Cast<InputLayoutImpl>(layout)] { device.pipeline().layout = bound; });
}

void ContextImpl::setVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                                   const uint32_t* offsets) {
    // Subtracting instead of adding keeps the test right for huge counts: start 2 plus count
    // 0xFFFFFFFF would wrap to 1 and pass. A range that does not fit drops the whole call and is
    // not clipped.
    if (startSlot >= kVertexSlots || count > kVertexSlots - startSlot) return;
    platform::Vector<PipelineState::VertexBinding> bindings(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A null array unbinds the whole range, just as a null entry unbinds its own slot. The
        // arrays are copied here because the closure may run after the caller has given them up.
        bindings[i].buffer = Cast<BufferImpl>(buffers ? buffers[i] : nullptr);
        bindings[i].stride = strides ? strides[i] : 0;
        bindings[i].offset = offsets ? offsets[i] : 0;
    }
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, startSlot, bindings = std::move(bindings)] {
        for (size_t i = 0; i < bindings.size(); ++i) device.pipeline().vertexBuffers[startSlot + i] = bindings[i];
    });
}

void ContextImpl::setIndexBuffer(Buffer* buffer, Format format, uint32_t offset) {
    const MultithreadImpl::Guard guard(device_.multithread());
    // The buffer, format and offset are recorded in one closure, so no draw sees a new buffer with
    // the old format.
    device_.runGl([&device = device_, bound = Cast<BufferImpl>(buffer), format, offset] {
        PipelineState& state = device.pipeline();
        state.indexBuffer = bound;
        state.indexFormat = format;
        state.indexOffset = offset;
    });
}

void ContextImpl::setPrimitiveTopology(PrimitiveTopology topology) {
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, topology] { device.pipeline().topology = topology; });
}

void ContextImpl::setShader(ShaderStage stage, Shader* shader) {
    uint32_t index = 0;
    if (!StageIndex(stage, &index)) return;
    Ref<ShaderImpl> bound = Cast<ShaderImpl>(shader);
    // A shader of another stage is ignored and the one bound before stays. A null shader gets past
    // this test and empties the stage.
    if (bound && bound->getStage() != stage) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, index, bound] { device.pipeline().shaders[index] = bound; });
}

void ContextImpl::setConstantBuffers(ShaderStage stage, uint32_t startSlot, uint32_t count, Buffer* const* buffers) {
    uint32_t index = 0;
    // Both the stage and the range are checked before anything is queued, since the closure
    // indexes the arrays without further tests.
    if (!StageIndex(stage, &index) || startSlot >= kConstantSlots || count > kConstantSlots - startSlot) return;
    platform::Vector<Ref<BufferImpl>> bound(count);
    for (uint32_t i = 0; i < count; ++i) bound[i] = Cast<BufferImpl>(buffers ? buffers[i] : nullptr);
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, index, startSlot, bound = std::move(bound)] {
        PipelineState& state = device.pipeline();
        for (size_t i = 0; i < bound.size(); ++i) state.constantBuffers[index][startSlot + i] = bound[i];
        Widen(state.bound[index].constants, startSlot, bound.size(), kConstantSlots);
    });
}

void ContextImpl::setShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count,
                                     ShaderResourceView* const* views) {
    uint32_t index = 0;
    if (!StageIndex(stage, &index) || startSlot >= kResourceSlots || count > kResourceSlots - startSlot) return;
    platform::Vector<BoundResource> bound(count);
    for (uint32_t i = 0; i < count; ++i) {
        ShaderResourceView* view = views ? views[i] : nullptr;
        if (!view) continue;
        bound[i].view = Ref<ShaderResourceView>(view);
        // A view is either a buffer view or a texture view, so at most one of the two fields is
        // set. The view reference taken above keeps the object alive for both.
        bound[i].buffer = dynamic_cast<BufferShaderResourceView*>(view);
        if (!bound[i].buffer) bound[i].texture = dynamic_cast<ShaderResourceViewImpl*>(view);
    }
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, index, startSlot, bound = std::move(bound)] {
        PipelineState& state = device.pipeline();
        for (size_t i = 0; i < bound.size(); ++i) state.resources[index][startSlot + i] = bound[i];
        // One slot range can hold textures or buffers, so both limits are raised. They may be
        // capped at different values: a slot past a cap is still recorded but not brought to GL.
        Widen(state.bound[index].textures, startSlot, bound.size(), kTextureUnitsPerStage);
        Widen(state.bound[index].storage, startSlot, bound.size(), kStorageBindingsPerStage);
    });
}

void ContextImpl::setSamplers(ShaderStage stage, uint32_t startSlot, uint32_t count, SamplerState* const* samplers) {
    uint32_t index = 0;
    if (!StageIndex(stage, &index) || startSlot >= kSamplerSlots || count > kSamplerSlots - startSlot) return;
    platform::Vector<Ref<SamplerStateImpl>> bound(count);
    for (uint32_t i = 0; i < count; ++i) bound[i] = Cast<SamplerStateImpl>(samplers ? samplers[i] : nullptr);
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, index, startSlot, bound = std::move(bound)] {
        PipelineState& state = device.pipeline();
        for (size_t i = 0; i < bound.size(); ++i) state.samplers[index][startSlot + i] = bound[i];
        // Samplers count towards the texture limit because a texture unit takes both, and
        // BindStageResources sets them in the same loop.
        Widen(state.bound[index].textures, startSlot, bound.size(), kTextureUnitsPerStage);
    });
}

void ContextImpl::setUnorderedAccessViews(ShaderStage stage, uint32_t startSlot, uint32_t count,
                                          UnorderedAccessView* const* views) {
    // The stage is only checked and not passed on: pixel and compute shaders see the same set of
    // slots, so the later call for a slot wins.
    if ((stage != ShaderStage::Pixel && stage != ShaderStage::Compute) || startSlot >= kUnorderedAccessSlots ||
        count > kUnorderedAccessSlots - startSlot) {
        return;
    }
    platform::Vector<BoundAccess> bound(count);
    for (uint32_t i = 0; i < count; ++i) {
        UnorderedAccessView* view = views ? views[i] : nullptr;
        if (!view) continue;
        bound[i].view = Ref<UnorderedAccessView>(view);
        bound[i].buffer = dynamic_cast<BufferUnorderedAccessView*>(view);
        if (bound[i].buffer) continue;
        UnorderedAccessViewDesc desc{};
        view->getDesc(&desc);
        Resource* resource = nullptr;
        view->getResource(&resource);
        TextureImpl* texture = AsTexture(resource);  // the view holds it
        if (resource) resource->release();
        const FormatInfo* info = FindFormat(desc.format);
        // A view without a texture or with an unlisted format stays recorded and held, but its
        // slot binds nothing.
        if (!texture || !info) continue;
        bound[i].texture = texture;
        bound[i].mip = desc.mipSlice;
        // The image is bound with the format of the view, which need not be the format the texture
        // was made with.
        bound[i].format = info->internalFormat;
    }
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, startSlot, bound = std::move(bound)] {
        PipelineState& state = device.pipeline();
        for (size_t i = 0; i < bound.size(); ++i) state.unorderedAccess[startSlot + i] = bound[i];
        Widen(state.accessBound, startSlot, bound.size(), kUnorderedAccessSlots);
    });
}

void ContextImpl::setRasterizerState(RasterizerState* state) {
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, bound = Cast<RasterizerStateImpl>(state)] {
        device.pipeline().rasterizer = bound;
    });
}

void ContextImpl::setViewports(uint32_t count, const Viewport* viewports) {
    // At most 16 viewports are kept. A null pointer gives an empty list whatever the count, and
    // BindViewports then covers the whole target.
    platform::Vector<Viewport> list(viewports, viewports ? viewports + std::min(count, 16u) : viewports);
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, list = std::move(list)] { device.pipeline().viewports = list; });
}

void ContextImpl::setScissorRects(uint32_t count, const Rect* rects) {
    // Capped at 16 as well. Here an empty list means a zero-sized scissor and not the whole
    // target.
    platform::Vector<Rect> list(rects, rects ? rects + std::min(count, 16u) : rects);
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, list = std::move(list)] { device.pipeline().scissors = list; });
}

void ContextImpl::setRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth) {
    if (count > kTargetSlots) return;
    std::array<Ref<RenderTargetView>, kTargetSlots> targets;
    // Slots from count on stay empty, and the closure replaces the whole array, so a call with
    // fewer targets also lets go of the earlier ones.
    for (uint32_t i = 0; i < count; ++i) targets[i] = Ref<RenderTargetView>(views ? views[i] : nullptr);
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, targets, count, bound = Ref<DepthStencilView>(depth)] {
        PipelineState& state = device.pipeline();
        state.targets = targets;
        state.targetCount = count;
        state.depth = bound;
    });
}

void ContextImpl::setBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask) {
    // The factor used when the caller passes none, equal to the one set by unbindAll.
    std::array<float, 4> factor{1, 1, 1, 1};
    if (blendFactor) std::memcpy(factor.data(), blendFactor, sizeof factor);
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, bound = Cast<BlendStateImpl>(state), factor, sampleMask] {
        PipelineState& pipeline = device.pipeline();
        pipeline.blend = bound;
        std::memcpy(pipeline.blendFactor, factor.data(), sizeof pipeline.blendFactor);
        pipeline.sampleMask = sampleMask;
    });
}

void ContextImpl::setDepthStencilState(DepthStencilState* state, uint32_t stencilRef) {
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, bound = Cast<DepthStencilStateImpl>(state), stencilRef] {
        PipelineState& pipeline = device.pipeline();
        pipeline.depthStencil = bound;
        pipeline.stencilRef = stencilRef;
    });
}

void ContextImpl::clearState() {
    const MultithreadImpl::Guard guard(device_.multithread());
    // Without GL (none yet, or a lost device) nothing draws any more and
    // nothing else touches the state: drop what it holds at once, so that
    // bound objects let the device go.
    if (device_.lost() || !device_.hasContext()) {
        // Runs on the calling thread, under the guard taken above, because no GL call is needed to
        // drop references.
        device_.pipeline().unbindAll();
        return;
    }
    // Goes through runGl like the setters, so it takes effect in order with the state commands and
    // draws before it.
    device_.runGl([&device = device_] { device.pipeline().unbindAll(); });
}

// ---------------------------------------------------------------- draws

bool BoundColourAttachment(DeviceImpl& device, RenderTargetViewImpl& view, GLuint* framebuffer, GLint* drawBuffer) {
    PipelineState& state = device.pipeline();
    for (uint32_t i = 0; i < state.targetCount && i < kTargetSlots; ++i) {
        // Views are matched by identity: another view of the same texture and mip does not count
        // as bound.
        if (state.targets[i].get() != &view) continue;
        uint32_t width = 0, height = 0;
        bool stencil = false;
        // Brings the recorded targets to the framebuffer first, so that the framebuffer and draw
        // buffer handed back really lead to this view. The size and the stencil answer are not
        // needed. It makes GL calls and belongs on the GL thread.
        if (!BindTargets(state, &width, &height, &stencil)) return false;
        *framebuffer = state.framebuffer;
        *drawBuffer = static_cast<GLint>(i);
        return true;
    }
    return false;
}

// The depth counterpart of BoundColourAttachment, with the same match by identity and the same
// need to attach the targets first. There is no draw buffer to report, as a framebuffer has one
// depth attachment.
bool BoundDepthAttachment(DeviceImpl& device, DepthStencilViewImpl& view, GLuint* framebuffer) {
    PipelineState& state = device.pipeline();
    if (state.depth.get() != &view) return false;
    uint32_t width = 0, height = 0;
    bool stencil = false;
    if (!BindTargets(state, &width, &height, &stencil)) return false;
    *framebuffer = state.framebuffer;
    return true;
}

// The counter only grows, so a caller compares two readings to see how many tracked bindings the
// draws between them wrote. Image and unordered-access bindings are not counted. A device of
// another class gives 0.
uint64_t DebugDrawStateWrites(Device* device) {
    auto* impl = dynamic_cast<DeviceImpl*>(device);
    return impl ? impl->pipeline().inGlState.writes : 0;
}

void ContextImpl::draw(uint32_t vertexCount, uint32_t startVertex) { drawInstanced(vertexCount, 1, startVertex, 0); }

void ContextImpl::drawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) {
    drawIndexedInstanced(indexCount, 1, startIndex, baseVertex, 0);
}

void ContextImpl::drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                                uint32_t startInstance) {
    // Left out before anything is queued. The state commands have no such gate, so the recorded
    // state stays current while draws are skipped.
    if (vertexCount == 0 || instanceCount == 0 || !FramesDrawn()) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, vertexCount, instanceCount, startVertex, startInstance] {
        PipelineState& state = device.pipeline();
        if (!PrepareDraw(state)) return;
        glDrawArraysInstancedBaseInstance(GlTopology(state.topology), static_cast<GLint>(startVertex),
                                          static_cast<GLsizei>(vertexCount), static_cast<GLsizei>(instanceCount),
                                          startInstance);
        // Uses the flag that PrepareDraw set for this very draw, so ordinary draws go without a
        // barrier.
        AfterAccessWrites(state.drawWritesAccess);
    });
}

void ContextImpl::drawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex,
                                       int32_t baseVertex, uint32_t startInstance) {
    if (indexCount == 0 || instanceCount == 0 || !FramesDrawn()) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, indexCount, instanceCount, startIndex, baseVertex, startInstance] {
        PipelineState& state = device.pipeline();
        // The index buffer is tested first, so a draw without one leaves GL untouched.
        if (!state.indexBuffer || !PrepareDraw(state)) return;
        const uint32_t bytes = IndexBytes(state.indexFormat);
        // Byte position of the first index, in 64 bits. With offset 64, start index 30 and 2-byte
        // indices it is 64 + 60 = 124; 36 indices then end at byte 196, which must not pass the
        // buffer's width.
        const uint64_t offset = state.indexOffset + uint64_t{startIndex} * bytes;
        // A range that runs past the end drops the whole draw instead of shortening it.
        if (offset + uint64_t{indexCount} * bytes > state.indexBuffer->desc().byteWidth) return;
        // With an element buffer bound in the vertex array, GL reads the pointer argument as a
        // byte offset into that buffer, which is why the number is cast to a pointer.
        glDrawElementsInstancedBaseVertexBaseInstance(
            GlTopology(state.topology), static_cast<GLsizei>(indexCount),
            bytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset),
            static_cast<GLsizei>(instanceCount), baseVertex, startInstance);
        AfterAccessWrites(state.drawWritesAccess);
    });
}

void ContextImpl::dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) {
    // Unlike the draws, a dispatch does not ask FramesDrawn(), so compute work goes on while draws
    // are skipped.
    if (groupsX == 0 || groupsY == 0 || groupsZ == 0) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([&device = device_, groupsX, groupsY, groupsZ] {
        PipelineState& state = device.pipeline();
        bool failed = false;
        const GLuint program = ProgramOf(state, ShaderStage::Compute, &failed);
        // Zero covers both an empty compute stage and a shader without a program, so the failed
        // flag need not be read.
        if (program == 0) return;
        // Starts at zero, so if the query fails each group count is over the limit and nothing is
        // dispatched. Counts over the real limits would be an error in GL.
        GLint limits[3] = {};
        for (GLuint axis = 0; axis < 3; ++axis) glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, axis, &limits[axis]);
        if (groupsX > static_cast<GLuint>(limits[0]) || groupsY > static_cast<GLuint>(limits[1]) ||
            groupsZ > static_cast<GLuint>(limits[2])) {
            return;
        }
        // A program in use goes before the bound pipeline; draws bind theirs
        // again with the program cleared.
        glUseProgram(program);
        // Uses the same records as the draws, so bindings GL already holds are skipped. Until a
        // first draw has set the known flag, every slot within the limits is written; a dispatch
        // does not set the flag itself.
        BindStageResources(state, static_cast<uint32_t>(ShaderStage::Compute));
        BindUnorderedAccess(state);
        glDispatchCompute(groupsX, groupsY, groupsZ);
        // Always asks for the barrier, without looking at what was bound.
        AfterAccessWrites(true);
        // BindProgram may skip its own glUseProgram when the pipeline is unchanged, so a program
        // left in use here would take the place of the next draw's shaders.
        glUseProgram(0);
    });
}

// ---------------------------------------------------------------- uploads

void ContextImpl::updateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                                    uint32_t rowPitch, uint32_t) {
    if (!data) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    if (BufferImpl* buffer = AsBuffer(resource)) {
        const uint32_t width = buffer->desc().byteWidth;
        const uint32_t left = box ? box->left : 0;
        const uint32_t right = box ? box->right : width;
        // Offsets are in bytes, and data points at the first byte of the range, not of the buffer.
        // A box from 16 to 48 writes 32 bytes at offset 16. Empty, reversed or overlong ranges are
        // ignored, and only the box's left and right count for buffers.
        if (subresource != 0 || buffer->desc().usage != Usage::Default || left >= right || right > width) return;
        const auto* bytes = static_cast<const uint8_t*>(data);
        // On the GL thread the caller's memory is used without a copy, which relies on runGl
        // running the closure before it returns there.
        if (device_.onGlThread()) {
            device_.runGl([buffer, left, right, bytes] { buffer->write(left, bytes, right - left); });
            return;
        }
        // From another thread the closure may run after this call has returned, so it takes its
        // own copy of the bytes and a reference to the buffer.
        device_.runGl([buffer = Ref<BufferImpl>(buffer), left, copy = Vector<uint8_t>(bytes, bytes + (right - left))] {
            buffer->write(left, copy.data(), static_cast<uint32_t>(copy.size()));
        });
        return;
    }
    TextureImpl* texture = AsTexture(resource);
    if (!texture || texture->staging() || texture->desc().usage != Usage::Default ||
        subresource >= texture->desc().mipLevels) {
        return;
    }
    const uint32_t mip = subresource;
    const Box whole{0, 0, 0, texture->mipWidth(mip), texture->mipHeight(mip), 1};
    const Box region = box ? *box : whole;
    // Besides empty regions and regions outside the mip, depth formats are turned away here. The
    // box's front and back are not looked at.
    if (region.left >= region.right || region.top >= region.bottom || region.right > whole.right ||
        region.bottom > whole.bottom || texture->info().depth) {
        return;
    }
    const FormatInfo& info = texture->info();
    const uint32_t width = region.right - region.left;
    const uint32_t height = region.bottom - region.top;
    const uint32_t rowBytes = RowBytes(info, width);
    const uint32_t rows = RowCount(info, height);
    // A pitch of zero means that the rows follow each other without padding.
    const uint32_t pitch = rowPitch ? rowPitch : rowBytes;
    // The rows are packed so that the upload needs no pitch. With 12 bytes per row and a pitch of
    // 16, rows at 0, 16 and 32 move to 0, 12 and 24. Unlike the buffer path, this copies on the GL
    // thread as well.
    platform::Vector<uint8_t> tight(size_t{rowBytes} * rows);
    for (uint32_t row = 0; row < rows; ++row) {
        std::memcpy(tight.data() + size_t{row} * rowBytes, static_cast<const uint8_t*>(data) + size_t{row} * pitch,
                    rowBytes);
    }
    device_.runGl([texture = Ref<TextureImpl>(texture), mip, region, width, height, tight = std::move(tight)] {
        texture->device().touch(*texture);
        const GLuint name = texture->glName();
        if (name == 0) return;
        const FormatInfo& format = texture->info();
        // Compressed data is described to GL by its internal format and total byte count, other
        // data by pixel format and component type.
        if (format.compressed) {
            glCompressedTextureSubImage2D(name, static_cast<GLint>(mip), static_cast<GLint>(region.left),
                                          static_cast<GLint>(region.top), static_cast<GLsizei>(width),
                                          static_cast<GLsizei>(height), format.internalFormat,
                                          static_cast<GLsizei>(tight.size()), tight.data());
        } else {
            glTextureSubImage2D(name, static_cast<GLint>(mip), static_cast<GLint>(region.left),
                                static_cast<GLint>(region.top), static_cast<GLsizei>(width),
                                static_cast<GLsizei>(height), format.pixelFormat, format.pixelType, tight.data());
        }
    });
}

// Hands out the buffer's mapMemory() for writing; nothing reaches GL until UnmapBuffer. Both
// accepted map types give the same pointer, without waiting for the GL thread.
Result MapBuffer(DeviceImpl& device, BufferImpl& buffer, uint32_t subresource, MapType type,
                 MappedSubresource* mapped) {
    // Tested before the arguments, so a lost device is reported as such even when the call is
    // invalid too.
    if (device.lost()) return kErrorDeviceRemoved;
    if (!mapped || subresource != 0 || buffer.desc().usage != Usage::Dynamic ||
        (type != MapType::WriteDiscard && type != MapType::WriteNoOverwrite)) {
        return kInvalidArgument;
    }
    mapped->data = buffer.mapMemory();
    mapped->rowPitch = buffer.desc().byteWidth;
    mapped->depthPitch = buffer.desc().byteWidth;
    return kOk;
}

// Uploads the whole buffer and not just the bytes written since the map, so parts the caller left
// alone go up as mapMemory() holds them.
void UnmapBuffer(DeviceImpl& device, BufferImpl& buffer) {
    const MultithreadImpl::Guard guard(device.multithread());
    const uint32_t size = buffer.desc().byteWidth;
    const uint8_t* bytes = buffer.mapMemory();
    if (device.onGlThread()) {
        device.runGl([&buffer, bytes, size] { buffer.write(0, bytes, size); });
        return;
    }
    // The bytes are copied because the caller may map the buffer again and write to the same
    // memory before the closure has run.
    device.runGl([buffer = Ref<BufferImpl>(&buffer), copy = platform::Vector<uint8_t>(bytes, bytes + size)] {
        buffer->write(0, copy.data(), static_cast<uint32_t>(copy.size()));
    });
}

}  // namespace platform::gpu
