/*
 * Takes a frame from the cleared targets to the window and keeps the camera and lights its drawing
 * reads. tovSceneBegin opens a pass on the main targets, tovSceneFlush runs the packets into it,
 * records the copy to the back buffer and submits, and tovScenePresent shows the result;
 * tovScenePostEffect interrupts that pass to filter the picture. The steps find the current
 * picture through sceneTarget and sceneTexture in the context, which must be pointed elsewhere
 * before the target behind them is deleted. Without a renderer the scene's own drawing is skipped,
 * but the game hooks still run.
 */
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

#include <cstddef>
#include <cstring>

#include "core/mtx/matrix.h"
#include "framework/gra_util.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "gra/gra_post_effect.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_tex.h"
#include "platform/gpu/gpu.h"

namespace gpu = platform::gpu;
using Zant::Core::intrusive_ptr;
using Zant::Gra::CGraTex;
using Zant::Gra::Renderer::CGraRenderer;
using Zant::Gra::Renderer::CGraRenderTargetTexture;

stcRenderContext* g_RenderContext = nullptr;
stcViewState* g_ViewState = nullptr;

namespace {

constexpr float kInverseScreenWidth = 1.0f / 960.0f;
constexpr float kInverseScreenHeight = 1.0f / 544.0f;
constexpr int32_t kScreenWidth = 960;
constexpr int32_t kScreenHeight = 544;
constexpr uint32_t kClearColor = 0xFF000000u;
constexpr int32_t kOptionAntiAlias = 6;

constexpr float kDefaultLightDirection[4] = {0, 0, 1, 1};
constexpr float kDefaultAmbient[4] = {0, 0, 0, 1};
constexpr float kDefaultDiffuse[4] = {0, 1, 1, 1};
constexpr float kDefaultSpecular[4] = {0, 1, 1, 1};

stcTovGameHooks g_Hooks{};
uint8_t g_AntiAlias = 0;  // kept here while the game has not installed its setting

// --- Game services through the hooks ------------------------------------------------

void SetAntiAlias(uint8_t on) {
    if (g_Hooks.setAntiAlias) {
        g_Hooks.setAntiAlias(on);
    } else {
        g_AntiAlias = on;
    }
}

bool IsAntiAliasOn() { return g_Hooks.isAntiAliasOn ? g_Hooks.isAntiAliasOn() != 0 : g_AntiAlias != 0; }

int32_t GetOption(int32_t number) { return g_Hooks.getOption ? g_Hooks.getOption(number) : 0; }

// The picture from the scene's begin: the main colour target's.
void SceneToMainTarget(stcRenderContext* context) {
    // Both fields are borrowed: get() takes no reference, so they hold only as long as the target
    // does. With no main target both become null.
    context->sceneTarget = context->mainColorTarget;
    context->sceneTexture = context->mainColorTarget ? context->mainColorTarget->textureObject.get() : nullptr;
}

// Binds the scene's targets again and opens a pass that keeps their contents.
void ReopenMainPass(stcRenderContext* context) {
    CGraRenderer* renderer = context->renderer;
    // The colour target may be a post-effect work target by now, while the depth target is still
    // the main one, so later drawing tests against the depth already laid down.
    renderer->setColorTarget(context->sceneTarget, 0);
    renderer->setDepthTarget(context->mainDepthTarget);
    renderer->setViewportToTarget(0, 0);
    // Clearing stays off, or the picture and depth drawn before the interruption would be lost.
    renderer->setClearFlags(false, false);
    renderer->beginPass();
}

// --- The GPU copy of a whole texture, run when the renderer executes ---------------

struct CopyCallback {
    gpu::Texture2D* destination;
    intrusive_ptr<CGraTex> source;
};

// The descriptions are compared again: a display change may have remade
// either texture since the copy was recorded.
void tovRunRenderCallback(CGraRenderer*, void* data) {
    auto* copy = static_cast<CopyCallback*>(data);
    // copyResource is given no position, so the comparison is made for offset (0, 0), whatever the
    // viewport is by now.
    const int32_t noOffset[2] = {0, 0};
    if (g_GraMgr && copy->source && Zant::Gra::CanCopyResource(copy->destination, copy->source->texture, noOffset)) {
        if (gpu::DeviceContext* context = g_GraMgr->getDeviceContext()) {
            context->copyResource(copy->destination, copy->source->texture);
        }
    }
    // Reached also when the copy was skipped: the reference taken at recording and the record
    // itself have to go either way.
    copy->destination->release();
    delete copy;
}

// --- Targets of the render size ------------------------------------------------------------

CGraRenderTargetTexture* NewColorTarget(uint32_t width, uint32_t height, const char* name) {
    auto* target = new CGraRenderTargetTexture;
    if (!target) return nullptr;
    target->setName(name);
    target->create(0, width, height, 1u);
    return target;
}

// Overwrites both pointers without freeing what they held, so DeleteSizedObjects must run first
// when the objects already exist.
void CreateSizedObjects(stcRenderContext* context, uint32_t width, uint32_t height) {
    context->postEffectWork = new Zant::Gra::CGraPostEffectWork;
    if (context->postEffectWork) context->postEffectWork->create(width, height, 0);
    context->antiAlias = new Zant::Gra::CGraPostEffectFXAA;
    if (context->antiAlias) context->antiAlias->createPasses(width, height, 0);
}

void DeleteSizedObjects(stcRenderContext* context) {
    // After an anti-aliasing pass the scene points into a slot of postEffectWork, which is about
    // to be deleted, so it is moved off before the delete.
    SceneToMainTarget(context);
    delete context->postEffectWork;
    context->postEffectWork = nullptr;
    delete context->antiAlias;
    context->antiAlias = nullptr;
}

void SetDefaultLights(stcRenderContext* context) {
    std::memcpy(context->lightDirection, kDefaultLightDirection, sizeof kDefaultLightDirection);
    std::memcpy(context->ambientColor, kDefaultAmbient, sizeof kDefaultAmbient);
    std::memcpy(context->diffuseColor, kDefaultDiffuse, sizeof kDefaultDiffuse);
    std::memcpy(context->specularColor, kDefaultSpecular, sizeof kDefaultSpecular);
}

// Any manager state other than 1 counts as down; tovGraphicsInit then leaves the context without
// renderer and targets.
bool DeviceUp() { return g_GraMgr && g_GraMgr->state == 1; }

// The fourth component is fixed at 1, as in the default vectors.
void SetLight(float* vector, float a, float b, float c) {
    vector[0] = a;
    vector[1] = b;
    vector[2] = c;
    vector[3] = 1.0f;
}

// The lights read before the context exists, or after it is gone.
const float* LightOrDefault(size_t offset, const float* fallback) {
    if (!g_RenderContext) return fallback;
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(g_RenderContext) + offset);
}

}  // namespace

// --- Hooks ---------------------------------------------------------------------------------

void tovSetGameHooks(const stcTovGameHooks* hooks) { g_Hooks = hooks ? *hooks : stcTovGameHooks{}; }

const stcTovGameHooks& tovGetGameHooks() { return g_Hooks; }

void tovGiveAnimeManagerRenderer() {
    // The hook can receive null: before tovGraphicsInit, after tovGraphicsTerm, or when the device
    // was not up at start-up.
    if (g_Hooks.animeSetRenderer) g_Hooks.animeSetRenderer(tovGetRenderer());
}

void tovGetGameViewport(int32_t rect[4]) {
    if (g_Hooks.getGameViewport) {
        g_Hooks.getGameViewport(rect);
        return;
    }
    // Without a graphics manager the rectangle stays empty, which tovCopyTextureToTarget takes as
    // filling the whole destination.
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!g_GraMgr) return;
    const int64_t width = g_GraMgr->windowWidth;
    const int64_t height = g_GraMgr->windowHeight;
    // The widest 16:9 area that fits, centred: pillar-boxed in a wider
    // client, letter-boxed in a taller one.
    int64_t areaWidth = width, areaHeight = height;
    // Cross-multiplying compares the aspect ratios without division. A 2560 x 1080 client gives
    // 23040 > 17280, so the area is 1920 wide and the rectangle 320, 0, 2240, 1080. A 1920 x 1200
    // client gives 17280 against 19200, so the area is 1080 high and the rectangle 0, 60, 1920,
    // 1140.
    if (width * 9 > height * 16) {
        areaWidth = height * 16 / 9;
    } else {
        areaHeight = width * 9 / 16;
    }
    rect[0] = static_cast<int32_t>((width - areaWidth) / 2);
    rect[1] = static_cast<int32_t>((height - areaHeight) / 2);
    rect[2] = static_cast<int32_t>(rect[0] + areaWidth);
    rect[3] = static_cast<int32_t>(rect[1] + areaHeight);
}

// --- Start-up and shut-down ------------------------------------------------------------------

void tovGraphicsInit() {
    // A repeated start-up tears the earlier context down first, so nothing of it is leaked.
    if (g_RenderContext) tovGraphicsTerm();
    // The braces zero every field, so the pointers read null when the device part below is
    // skipped; the scene functions test for that.
    auto* context = new stcRenderContext{};
    g_RenderContext = context;
    if (context) {
        context->inverseScreenWidth = kInverseScreenWidth;
        context->inverseScreenHeight = kInverseScreenHeight;
        SetDefaultLights(context);
        if (DeviceUp()) {
            const uint32_t width = g_GraMgr->renderWidth;
            const uint32_t height = g_GraMgr->renderHeight;
            context->renderer = new CGraRenderer;
            context->mainColorTarget = NewColorTarget(width, height, "TovMainColor");
            context->mainDepthTarget = new CGraRenderTargetTexture;
            if (context->mainDepthTarget) context->mainDepthTarget->createDepth(0, width, height);
            CreateSizedObjects(context, width, height);
            SceneToMainTarget(context);
            // Opens recording for the first frame. Later frames are opened at the end of
            // tovSceneFlush, as tovSceneBegin does not call beginFrame itself.
            if (context->renderer) context->renderer->beginFrame();
        }
    }
    // Comes after the device part because the packet manager is handed the renderer made there, or
    // null when there is none.
    tovCreateDrawPacketManager(context ? context->renderer : nullptr);
    tovCreateViewState();
    tovCreateTexturePool();
    if (g_Hooks.placeWindow) g_Hooks.placeWindow();
}

void tovGraphicsTerm() {
    // The packet manager was given the renderer at start-up, so it goes before the renderer is
    // deleted.
    tovDestroyDrawPacketManager();
    tovDestroyViewState();
    if (stcRenderContext* context = g_RenderContext) {
        // tovSceneBegin leaves the utilities pointing at this renderer. The pointer is cleared
        // only if it is still ours, so another renderer set there is left alone.
        if (g_GraUtilRenderer == context->renderer) g_GraUtilRenderer = nullptr;
        delete context->renderer;
        delete context->mainColorTarget;
        delete context->mainDepthTarget;
        // The sized objects' release points the scene back at the main
        // target: it must find none, not the one just deleted.
        context->mainColorTarget = nullptr;
        context->mainDepthTarget = nullptr;
        DeleteSizedObjects(context);
        delete context;
        g_RenderContext = nullptr;
    }
    tovDestroyTexturePool();
}

CGraRenderer* tovGetRenderer() { return g_RenderContext ? g_RenderContext->renderer : nullptr; }

// --- The scene ------------------------------------------------------------------------------

void tovSceneBegin() {
    stcRenderContext* context = g_RenderContext;
    if (context && context->renderer && g_GraMgr) {
        CGraRenderer* renderer = context->renderer;
        g_GraMgr->setBackBufferTarget(renderer);
        renderer->setViewport(0, 0, static_cast<int32_t>(g_GraMgr->renderWidth),
                              static_cast<int32_t>(g_GraMgr->renderHeight));
        renderer->setScissor(0, 0, static_cast<int32_t>(g_GraMgr->renderWidth),
                             static_cast<int32_t>(g_GraMgr->renderHeight));
        renderer->setClearColor(kClearColor);
        renderer->setClearDepthStencil(1.0f, 0);
        // The flush covers the back buffer with the picture, so its colour
        // needs a clear only where the game viewport leaves bars; nothing of
        // this layer draws with its depth.
        int32_t viewport[4] = {0, 0, 0, 0};
        tovGetGameViewport(viewport);
        // The area is centred, so a nonzero left or top edge means bars. The pass holds no
        // drawing: it is opened only for its clear.
        if (viewport[0] != 0 || viewport[1] != 0) {
            renderer->setClearFlags(true, false);
            renderer->beginPass();
            renderer->endPass();
        }

        // Takes the scene back from the work target where the previous frame's anti-aliasing may
        // have left it.
        SceneToMainTarget(context);
        renderer->setColorTarget(context->mainColorTarget, 0);
        renderer->setDepthTarget(context->mainDepthTarget);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearFlags(true, true);
        renderer->beginPass();
        // The immediate primitives of the graphics utilities record into the
        // frame's main pass.
        g_GraUtilRenderer = renderer;
    }
    if (g_Hooks.animeSceneBegin) g_Hooks.animeSceneBegin(1.0f);
}

void tovSceneFlush() {
    if (g_Hooks.animeUpdate) g_Hooks.animeUpdate();
    // The packets record into the pass opened by tovSceneBegin, so this has to come before the
    // endPass below.
    tovFlushPackets();
    stcRenderContext* context = g_RenderContext;
    if (!context || !context->renderer || !g_GraMgr) return;
    CGraRenderer* renderer = context->renderer;
    // The pass is closed before the copy; left open, tovCopyTextureToTarget would reopen the
    // scene's pass after a stretched draw, just ahead of the submit.
    renderer->endPass();
    // The destination is the graphics manager's mainColorTarget, not the context's field of the
    // same name. The two flags allow a stretched draw and apply the game viewport.
    tovCopyTextureToTarget(context, g_GraMgr->mainColorTarget, intrusive_ptr<CGraTex>(context->sceneTexture), 1, 1);
    renderer->submit();
    renderer->beginFrame();
}

void tovScenePresent() {
    tovReleaseFrameDrawResources();
    if (g_GraMgr) g_GraMgr->present();
    // Runs after the present, so a change of size falls between two frames and not inside one.
    if (g_Hooks.applyPendingClientSize) g_Hooks.applyPendingClientSize();
}

void tovCopyTextureToTarget(stcRenderContext* context, CGraRenderTargetTexture* destination,
                            const intrusive_ptr<CGraTex>& source, uint8_t drawAllowed, uint8_t offsetCheck) {
    if (!context || !context->renderer || !destination) return;
    intrusive_ptr<CGraTex> texture = source;
    if (!texture) texture = intrusive_ptr<CGraTex>(context->sceneTexture);
    if (!texture) return;
    // With the offset check off the rectangle stays all zero, which serves both as the offset (0,
    // 0) for the copy test and as the sign to fill the whole destination.
    int32_t rect[4] = {0, 0, 0, 0};
    if (offsetCheck) tovGetGameViewport(rect);
    CGraRenderer* renderer = context->renderer;

    const int32_t offset[2] = {rect[0], rect[1]};
    // The cheaper path comes first: a matching copy is only recorded here and runs when the
    // renderer executes, so the destination does not hold the picture yet on return.
    if (Zant::Gra::CanCopyResource(destination->texture, texture->texture, offset)) {
        auto* copy = new CopyCallback{destination->texture, texture};
        if (!copy) return;
        // Pairs with the release in tovRunRenderCallback. If the callback is refused, the lines
        // below undo it, and the function returns without falling back to a draw.
        copy->destination->addRef();
        if (!renderer->addCallback(&tovRunRenderCallback, copy)) {
            copy->destination->release();
            delete copy;
        }
        return;
    }
    // With drawing disallowed, a source that cannot be copied leaves the destination untouched.
    if (!drawAllowed) return;

    // Remembered so that a call in the middle of the scene can close the pass, draw elsewhere and
    // resume it, while a call outside a pass opens none afterwards.
    const bool passOpen = renderer->currentList && renderer->currentList->inPass;
    if (passOpen) renderer->endPass();
    renderer->setColorTarget(destination, 0);
    renderer->setDepthTarget(nullptr);
    renderer->setViewportToTarget(0, 0);
    // Saves the caller's matrices; popMatrices below must balance it on the way out.
    renderer->pushMatrices();
    const Zant::Core::CMatrix44 identity = Zant::Core::MatrixIdentity();
    renderer->setWorldMatrix(identity);
    renderer->setViewMatrix(identity);
    renderer->setProjectionMatrix(identity);
    renderer->setClearFlags(false, false);
    renderer->beginPass();
    // W and H are the client's size (the viewport is centred). With the
    // offset check off there is no viewport: the whole destination is filled.
    const int32_t clientWidth = rect[0] + rect[2];
    const int32_t clientHeight = rect[1] + rect[3];
    // These values span the whole range from -1 to 1 and stay in force when the rectangle is
    // empty.
    float x = -1, y = -1, width = 2, height = 2;
    if (clientWidth > 0 && clientHeight > 0) {
        const float left = static_cast<float>(rect[0]), top = static_cast<float>(rect[1]);
        // Maps client pixels to the range -1 to 1. For the rectangle 320, 0, 2240, 1080 in a 2560
        // x 1080 client, x is 640 / 2560 - 1 = -0.75 and width is 2 - 1280 / 2560 = 1.5, so the
        // picture ends at 0.75 and leaves equal bars.
        x = 2 * left / clientWidth - 1;
        y = 2 * top / clientHeight - 1;
        width = 2 - 4 * left / clientWidth;
        height = 2 - 4 * top / clientHeight;
    }
    // The rectangle is given in normalised coordinates growing downwards;
    // with the matrices at identity the utilities place it in clip space,
    // which grows upwards: it goes in mirrored, with its texture rows.
    Zant::Gra::Renderer::CGraRenderer* const utilRenderer = g_GraUtilRenderer;
    // The utilities draw through this global, so it is switched to the context's renderer for one
    // call and then put back for whoever had set it.
    g_GraUtilRenderer = renderer;
    Zant::Framework::GraUtil::GraUtilDrawTextureRect(texture, x, -(y + height), 0.5f, width, height, 0.0f, 1.0f, 1.0f,
                                                     0.0f, nullptr, Zant::Framework::GraUtil::kGraUtilOpaque, 0);
    g_GraUtilRenderer = utilRenderer;
    renderer->endPass();
    renderer->popMatrices();
    // Binds the scene's targets again in place of `destination`, so the drawing that follows lands
    // in the picture as before.
    if (passOpen) ReopenMainPass(context);
}

void tovCopySceneToTexture(CGraRenderTargetTexture* destination, const intrusive_ptr<CGraTex>& source,
                           uint8_t drawAllowed) {
    // Passing 0 for the offset check ignores the game viewport, as a texture has no bars. A null
    // context is turned away by the callee.
    tovCopyTextureToTarget(g_RenderContext, destination, source, drawAllowed, 0);
}

void tovScenePostEffect() {
    // The option is carried into the setting on each call, before the context is tested, so a
    // changed option takes effect at the next pass. With no hooks installed it reads 0 and the
    // effect is skipped.
    SetAntiAlias(GetOption(kOptionAntiAlias) != 0 ? 1 : 0);
    stcRenderContext* context = g_RenderContext;
    if (!context || !context->renderer) return;
    CGraRenderer* renderer = context->renderer;
    // Closed even when the effect turns out not to run; ReopenMainPass at the end makes up for it
    // on both paths.
    renderer->endPass();
    Zant::Gra::Renderer::CGraRenderState& state = renderer->renderState;
    state.setDepthTest(1);
    state.setDepthWrite(0);
    state.setDepthFunc(3);
    state.setClientMode(0);
    // Clears the three-bit field at bits 5 to 7 for the effect. The end of the function sets that
    // field to 1, whatever it held before; the depth, winding and cull settings made here are not
    // put back by this function.
    state.word[1] &= ~(0x7u << 5);
    state.setWinding(0);
    state.setCullMode(0);

    Zant::Gra::CGraPostEffectWork* work = context->postEffectWork;
    // If any of these is missing, the scene pointers stay as they are and the unfiltered picture
    // goes on to the flush.
    if (IsAntiAliasOn() && work && context->antiAlias && context->sceneTexture) {
        // The sequence opens the marker "PostEffectRenderer"; the effect
        // reads the scene and writes the other work target, which holds the
        // picture from here on: the packets above the pass draw on it.
        work->begin(renderer, intrusive_ptr<CGraTex>(context->sceneTexture), {}, {});
        work->apply(context->antiAlias);
        work->end();
        // Taken by reference, as sceneTarget will point at the target inside the slot; a local
        // copy would be gone on return.
        Zant::Gra::CGraPostEffectWork::CSlot& result = work->slots[work->index];
        if (result.texture) {
            context->sceneTarget = &result.target;
            context->sceneTexture = result.texture.get();
        }
    }
    state.word[1] = (state.word[1] & ~(0x7u << 5)) | (1u << 5);
    ReopenMainPass(context);
}

void tovResizeRenderTargets(int32_t width, int32_t height) {
    if (width == 0 || height == 0) return;
    stcRenderContext* context = g_RenderContext;
    // Negative sizes are refused before the casts, since -1 would become 4294967295 as an unsigned
    // width.
    if (!context || width < 0 || height < 0) return;
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // Deleting comes first for two reasons: CreateSizedObjects overwrites the pointers, and the
    // scene must leave the old work target.
    DeleteSizedObjects(context);
    CreateSizedObjects(context, w, h);
    if (context->mainColorTarget) {
        // The target object itself is kept and only its GPU side remade, so pointers to the object
        // stay valid across a resize.
        context->mainColorTarget->releaseGpu();
        context->mainColorTarget->create(0, w, h, 1u);
    }
    if (context->mainDepthTarget) {
        context->mainDepthTarget->releaseGpu();
        context->mainDepthTarget->createDepth(0, w, h);
    }
}

// --- Lights and the virtual screen ------------------------------------------------------------------

void tovSetLightDirection(float x, float y, float z) {
    if (g_RenderContext) SetLight(g_RenderContext->lightDirection, x, y, z);
}
// Sets the ambient colour; the variants ending in 2 and 3 set the diffuse and specular ones. Like
// the direction, a colour set while there is no context is dropped, and tovGraphicsInit starts
// again from the defaults.
void tovSetLightColor(float r, float g, float b) {
    if (g_RenderContext) SetLight(g_RenderContext->ambientColor, r, g, b);
}
void tovSetLightColor2(float r, float g, float b) {
    if (g_RenderContext) SetLight(g_RenderContext->diffuseColor, r, g, b);
}
void tovSetLightColor3(float r, float g, float b) {
    if (g_RenderContext) SetLight(g_RenderContext->specularColor, r, g, b);
}

const float* tovGetLightDirection() {
    return LightOrDefault(offsetof(stcRenderContext, lightDirection), kDefaultLightDirection);
}
const float* tovGetLightColor() { return LightOrDefault(offsetof(stcRenderContext, ambientColor), kDefaultAmbient); }
const float* tovGetLightColor2() { return LightOrDefault(offsetof(stcRenderContext, diffuseColor), kDefaultDiffuse); }
const float* tovGetLightColor3() {
    return LightOrDefault(offsetof(stcRenderContext, specularColor), kDefaultSpecular);
}

float tovGetInvScreenWidth() { return kInverseScreenWidth; }
float tovGetInvScreenHeight() { return kInverseScreenHeight; }

void tovGetScreenSize(int32_t* width, int32_t* height) {
    // This is the fixed virtual screen, not the render size or the client's. Either pointer may be
    // null when only one side is wanted.
    if (width) *width = kScreenWidth;
    if (height) *height = kScreenHeight;
}

// --- The view state --------------------------------------------------------------------------------

namespace {

// What the getters read while there is no view state.
const stcViewState& ViewOrDefault() {
    // Built once, on first use, by the same two steps as tovCreateViewState, so the getters return
    // the same values without a view state as with a freshly created one.
    static const stcViewState kDefault = [] {
        stcViewState state;
        tovInitViewState(&state);
        tovUpdateViewState(&state);
        return state;
    }();
    return g_ViewState ? *g_ViewState : kDefault;
}

// Expects `view` and `projection` to be final. The product has to be formed before its transpose
// is taken, so the last two calls cannot be swapped.
void DeriveMatrices(stcViewState* state) {
    tovMatrixTranspose(&state->viewTransposed, &state->view);
    tovMatrixTranspose(&state->projectionTransposed, &state->projection);
    tovMatrixMultiply(&state->viewProjection, &state->view, &state->projection);
    tovMatrixTranspose(&state->viewProjectionTransposed, &state->viewProjection);
}

}  // namespace

int tovCreateViewState() {
    // A repeated call replaces the state, so pointers obtained earlier from the getters no longer
    // hold.
    if (g_ViewState) tovDestroyViewState();
    g_ViewState = new stcViewState;
    if (!g_ViewState) return 0;
    tovInitViewState(g_ViewState);
    tovUpdateViewState(g_ViewState);
    return 0;
}

int tovDestroyViewState() {
    delete g_ViewState;
    g_ViewState = nullptr;
    return 0;
}

// Sets only the inputs and identity matrices; tovUpdateViewState has to follow before the matrices
// match the camera.
void tovInitViewState(stcViewState* state) {
    stcTovMatrix* matrices[] = {&state->view,           &state->projection,           &state->viewProjection,
                                &state->viewTransposed, &state->projectionTransposed, &state->viewProjectionTransposed};
    for (stcTovMatrix* matrix : matrices) tovMatrixIdentity(matrix);
    state->target = {0, 0, 0, 1};
    // Fifty units in front of the origin looking along +z: target minus eye is (0, 0, 50), which
    // normalises to the view direction set below.
    state->eye = {0, 0, -50, 1};
    state->up = {0, 1, 0, 1};
    state->viewDirection = {0, 0, 1, 1};
    // The extents are 0.96 by 0.544, the same ratio as the 960 x 544 virtual screen.
    state->frustumLeft = -0.48f;
    state->frustumRight = 0.48f;
    state->frustumTop = 0.272f;
    state->frustumBottom = -0.272f;
    state->frustumNear = 1.0f;
    state->frustumFar = 512.0f;
}

// Rebuilds everything derived from the eye, target, up vector and frustum. This overwrites
// matrices given through tovSetCameraMatrices.
void tovUpdateViewState(stcViewState* state) {
    stcTovVector direction;
    tovVecSub(&direction, &state->target, &state->eye);
    tovVecNormalize(&state->viewDirection, &direction);
    tovMatrixLookAt(&state->view, &state->eye, &state->target, &state->up);
    tovMatrixFrustum(&state->projection, state->frustumLeft, state->frustumRight, state->frustumTop,
                     state->frustumBottom, state->frustumNear, state->frustumFar);
    DeriveMatrices(state);
}

// Replaces the matrices directly and refreshes the products and transposes. The eye, target, view
// direction and frustum are left alone, so their getters do not follow the new matrices. `view`
// and `projection` must not be null.
void tovSetCameraMatricesOf(stcViewState* state, const stcTovMatrix* view, const stcTovMatrix* projection) {
    if (!state) return;
    state->view = *view;
    state->projection = *projection;
    DeriveMatrices(state);
}

void tovSetCameraMatrices(const stcTovMatrix* view, const stcTovMatrix* projection) {
    tovSetCameraMatricesOf(g_ViewState, view, projection);
}

// Only stores the position: the matrices and the view direction keep their old values until
// tovUpdateViewState runs. The same holds for the target.
void tovSetCameraEye(const float eye[4]) {
    if (g_ViewState) g_ViewState->eye = {eye[0], eye[1], eye[2], eye[3]};
}

void tovSetCameraTarget(const float target[4]) {
    if (g_ViewState) g_ViewState->target = {target[0], target[1], target[2], target[3]};
}

// The getters return pointers into the current view state, or into the default one while there is
// none. They show later camera changes and must not be used after tovDestroyViewState.
const float* tovGetViewMatrix() { return &ViewOrDefault().view.m[0][0]; }
const float* tovGetProjectionMatrix() { return &ViewOrDefault().projection.m[0][0]; }
const float* tovGetViewProjMatrix() { return &ViewOrDefault().viewProjection.m[0][0]; }
const float* tovGetViewMatrixT() { return &ViewOrDefault().viewTransposed.m[0][0]; }
const float* tovGetProjectionMatrixT() { return &ViewOrDefault().projectionTransposed.m[0][0]; }
const float* tovGetViewProjMatrixT() { return &ViewOrDefault().viewProjectionTransposed.m[0][0]; }
const float* tovGetCameraEye() { return &ViewOrDefault().eye.x; }
const float* tovGetCameraTarget() { return &ViewOrDefault().target.x; }
const float* tovGetViewDirection() { return &ViewOrDefault().viewDirection.x; }

// Unlike the getters, the copies are snapshots that later camera changes do not touch; `out` needs
// room for 16 floats.
void tovCopyViewMatrix(float out[16]) { std::memcpy(out, tovGetViewMatrix(), sizeof(float) * 16); }
void tovCopyProjectionMatrix(float out[16]) { std::memcpy(out, tovGetProjectionMatrix(), sizeof(float) * 16); }
void tovCopyViewProjMatrix(float out[16]) { std::memcpy(out, tovGetViewProjMatrix(), sizeof(float) * 16); }
