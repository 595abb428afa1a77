#pragma once
// The render context and the scene: the presentation layer draws every frame
// into a main colour and depth target of its own at the graphics engine's
// render size, then copies (or stretches) the colour target into the game
// viewport of the window's back buffer. The context keeps those targets, the
// engine renderer that records the layer's drawing, the anti-aliasing post
// effect with its work targets, the four light vectors of the lit 3D program
// and the reciprocal of the 960 x 544 virtual screen; the view state is the
// camera of the 3D drawing.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"

namespace Zant::Gra {
class CGraTex;
class CGraPostEffectWork;
class CGraPostEffectFXAA;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
namespace Renderer {
class CGraRenderer;
class CGraRenderTarget;
class CGraRenderTargetTexture;
}  // namespace Renderer
}  // namespace Zant::Gra

// The wrapper shader set and its vertex formats (g_GfxContext) are in
// tov_graphics_shader.h.


struct stcRenderContext {
    Zant::Gra::Renderer::CGraRenderer* renderer;
    float inverseScreenWidth;   // 1/960
    float inverseScreenHeight;  // 1/544
    Zant::Gra::Renderer::CGraRenderTargetTexture* mainColorTarget;
    Zant::Gra::Renderer::CGraRenderTargetTexture* mainDepthTarget;
    // The anti-aliasing pass's work targets and effect, made for the render size.
    Zant::Gra::CGraPostEffectWork* postEffectWork;
    Zant::Gra::CGraPostEffectFXAA* antiAlias;
    float lightDirection[4];  // "DirLight_Vec"
    float ambientColor[4];    // "DirLight_Amb"
    float diffuseColor[4];    // "DirLight_Dif"
    float specularColor[4];   // "DirLight_Spe"
    // Where the frame's picture is: from the scene's begin the main colour
    // target; after the anti-aliasing pass the work target it wrote, which
    // the packets above the pass draw on and the flush puts on the back
    // buffer, so that the pass's result is never copied back. Not owned.
    Zant::Gra::Renderer::CGraRenderTarget* sceneTarget;
    Zant::Gra::CGraTex* sceneTexture;
};

struct stcViewState {
    stcTovMatrix view;
    stcTovMatrix projection;
    stcTovMatrix viewProjection;
    stcTovMatrix viewTransposed;
    stcTovMatrix projectionTransposed;
    stcTovMatrix viewProjectionTransposed;
    stcTovVector target;
    stcTovVector eye;
    stcTovVector up;
    stcTovVector viewDirection;
    float frustumLeft, frustumRight, frustumTop, frustumBottom, frustumNear, frustumFar;
};

// From tovGraphicsInit to tovGraphicsTerm; null outside.
extern stcRenderContext* g_RenderContext;
extern stcViewState* g_ViewState;

// What the scene needs of the game above this layer: the game viewport, the
// window placement from the configuration, the client-size change applied
// after a present, the anti-aliasing setting, the options and the PC layer's
// effect-animation manager. The game installs them at its start-up; a hook
// left null does what a game without that service would: the viewport is
// the 16:9 area centred in the back buffer, the anti-aliasing setting is kept
// here, every option reads 0, and the rest does nothing.
struct stcTovGameHooks {
    // Left, top, right, bottom of the game viewport inside the client area.
    void (*getGameViewport)(int32_t rect[4]);
    // Window placement and window mode from the configuration, then the
    // configured anti-aliasing setting (the last steps of tovGraphicsInit).
    void (*placeWindow)();
    void (*applyPendingClientSize)();
    void (*setAntiAlias)(uint8_t on);
    uint8_t (*isAntiAliasOn)();
    int32_t (*getOption)(int32_t number);
    void (*animeSetRenderer)(Zant::Gra::Renderer::CGraRenderer* renderer);
    void (*animeSceneBegin)(float timeScale);
    void (*animeUpdate)();
};
// Copies the table; null restores the defaults.
void tovSetGameHooks(const stcTovGameHooks* hooks);
// The table in force.
const stcTovGameHooks& tovGetGameHooks();
// Hands the effect-animation manager the render context's renderer.
void tovGiveAnimeManagerRenderer();

// The game viewport through the hook (or its default).
void tovGetGameViewport(int32_t rect[4]);

// Start-up and shut-down of the graphics side (called by the framework's).
void tovGraphicsInit();
void tovGraphicsTerm();
Zant::Gra::Renderer::CGraRenderer* tovGetRenderer();

// The scene of a drawn frame: begin (clears the main targets and binds them,
// and the back buffer's colour where the game viewport leaves bars), flush
// (runs the frame's packets, copies the image to the back buffer, submits),
// present (at frame end).
void tovSceneBegin();
void tovSceneFlush();
void tovScenePresent();

// Puts the source (the scene's picture when empty) into the destination:
// by a GPU copy when both match and the game viewport starts at (0, 0),
// otherwise, when drawing is allowed, stretched into the game viewport (the
// whole destination with the offset check off).
void tovCopyTextureToTarget(stcRenderContext* context, Zant::Gra::Renderer::CGraRenderTargetTexture* destination,
                            const Zant::Core::intrusive_ptr<Zant::Gra::CGraTex>& source, uint8_t drawAllowed,
                            uint8_t offsetCheck);
void tovCopySceneToTexture(Zant::Gra::Renderer::CGraRenderTargetTexture* destination,
                           const Zant::Core::intrusive_ptr<Zant::Gra::CGraTex>& source, uint8_t drawAllowed);
// The anti-aliasing pass between the packets below and above its layer.
void tovScenePostEffect();
// Remakes the size-dependent targets; nothing when either side is 0.
void tovResizeRenderTargets(int32_t width, int32_t height);

void tovSetLightDirection(float x, float y, float z);
void tovSetLightColor(float r, float g, float b);
void tovSetLightColor2(float r, float g, float b);
void tovSetLightColor3(float r, float g, float b);
const float* tovGetLightDirection();
const float* tovGetLightColor();
const float* tovGetLightColor2();
const float* tovGetLightColor3();

float tovGetInvScreenWidth();
float tovGetInvScreenHeight();
void tovGetScreenSize(int32_t* width, int32_t* height);

// The view state.
int tovCreateViewState();
int tovDestroyViewState();
void tovInitViewState(stcViewState* state);
void tovUpdateViewState(stcViewState* state);
void tovSetCameraMatrices(const stcTovMatrix* view, const stcTovMatrix* projection);
void tovSetCameraMatricesOf(stcViewState* state, const stcTovMatrix* view, const stcTovMatrix* projection);
void tovSetCameraEye(const float eye[4]);
void tovSetCameraTarget(const float target[4]);
const float* tovGetViewMatrix();
const float* tovGetProjectionMatrix();
const float* tovGetViewProjMatrix();
const float* tovGetViewMatrixT();
const float* tovGetProjectionMatrixT();
const float* tovGetViewProjMatrixT();
const float* tovGetCameraEye();
const float* tovGetCameraTarget();
const float* tovGetViewDirection();
void tovCopyViewMatrix(float out[16]);
void tovCopyProjectionMatrix(float out[16]);
void tovCopyViewProjMatrix(float out[16]);
