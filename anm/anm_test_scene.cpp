/*
 * Plays one animation in a frame loop and, as a separate service, builds the objects for debug
 * text. The set-up notes in file-level flags which shared engine objects it had to make, and the
 * term gives back just those. The run calls the set-up but never the term, so the caller ends the
 * scene after a finished run as well as after a failed set-up. The debug text has its own set-up
 * and term, which the scene's functions do not call.
 */
#include "anm/anm_test_scene.h"

#include <cmath>
#include <cstdio>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "core/system_frame.h"
#include "file/file_mgr.h"
#include "framework/moji_font.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_init.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gramovie/movie.h"
#include "input/input.h"
#include "sound/sound.h"

using Zant::Framework::GraUtil::CMojiFont;
using Zant::Framework::GraUtil::CMojiTextContext;
using Zant::Gra::Renderer::CGraRenderer;
using Zant::Gra::Renderer::CGraRenderTarget;

clsAnimPlayManager* g_AnmTestManager = nullptr;
CMojiFont* g_AnmTestFont = nullptr;
CMojiTextContext* g_AnmTestText = nullptr;
CGraRenderer* g_AnmTestRenderer = nullptr;
CGraRenderTarget* g_AnmTestTarget = nullptr;

namespace {

constexpr const char* kSceneFile = "anm00000.dat";
constexpr int32_t kSceneEntry = 9010;
constexpr int32_t kSceneAnimation = 1;
constexpr float kViewDistance = 800.0f;
constexpr float kCameraDistance = 5120.0f;
constexpr float kPi = 3.141592f;

AnmTestFrameHook g_FrameHook = nullptr;

// What the set-up made, so that the term gives back only that.
bool g_MadeContext = false;
bool g_MadePool = false;
bool g_MadePackets = false;
bool g_Started = false;

// Row-vector perspective of a vertical field of view over the 960 x 544 screen.
void Perspective(stcTovMatrix* out, float fovY, float nearZ, float farZ) {
    // At 45 degrees this is 1 / tan(22.5 degrees) = 2.414, and the x scale becomes 2.414 * 544 /
    // 960 = 1.368, which keeps shapes unstretched on the wide screen.
    const float y = 1.0f / std::tan(fovY / 2.0f);
    *out = {};
    out->m[0][0] = y * 544.0f / 960.0f;
    out->m[1][1] = y;
    // Together with m[3][2] and w = z, the depth after the divide is 0 at nearZ and 1 at farZ, so
    // the two planes must differ.
    out->m[2][2] = farZ / (farZ - nearZ);
    out->m[3][2] = -nearZ * farZ / (farZ - nearZ);
    out->m[2][3] = 1.0f;
}

}  // namespace

void anmTestProjection(stcTovMatrix* out, float a, float nearZ, float farZ) {
    // For a = 5120 the inner term is 5120 / 640 = 8, so t = tan(pi / 8) = 0.414, giving an x scale
    // of about 12.3 and a y scale of about -21.7. The negative y scale turns the picture over
    // vertically.
    const float t = std::tan(kPi / (((5120.0f - a) / 4.5f + a) / 640.0f));
    *out = {};
    out->m[0][0] = 9.0f * 0.56666666f / t;
    out->m[1][1] = -9.0f / t;
    out->m[2][2] = farZ / (farZ - nearZ);
    out->m[3][2] = -nearZ * farZ / (farZ - nearZ);
    out->m[2][3] = 1.0f;
}

void anmTestView(stcTovMatrix* out, float offset, float x, float y, float z, float ax, float ay, float az) {
    stcTovMatrix r;
    // The move comes first, then the turns about Y, X and Z. Matrix products do not commute, so
    // another order gives another view.
    tovMatrixTranslation(out, -x, -y, -z);
    tovMatrixRotationY(&r, ay);
    tovMatrixMultiply(out, out, &r);
    tovMatrixRotationX(&r, ax);
    tovMatrixMultiply(out, out, &r);
    tovMatrixRotationZ(&r, az);
    tovMatrixMultiply(out, out, &r);
    // Added after the turns, so the offset runs along the view's own depth axis whatever the
    // angles are.
    out->m[3][2] += offset;
}

void anmSetTestFrameHook(AnmTestFrameHook hook) { g_FrameHook = hook; }

bool anmTestSceneSetUp() {
    // A repeated set-up starts from a torn-down scene, so the ownership flags never mix two
    // rounds.
    if (g_Started) anmTestSceneTerm();
    if (g_GfxContext == nullptr) {
        g_GfxContext = new stcGfxContext();
        g_MadeContext = true;
    }
    tovFrameworkInit();
    // Set before the steps that can fail. The term returns at once while this is false, so a later
    // position would leave a failed set-up without any clean-up.
    g_Started = true;
    // The program's graphics start-up makes these; a harness started
    // without it makes its own.
    if (g_TexturePool == nullptr) {
        tovCreateTexturePool();
        g_MadePool = true;
    }
    if (g_DrawPacketManager == nullptr) {
        tovCreateDrawPacketManager(tovGetRenderer());
        g_MadePackets = true;
    }
    anmInit();
    if (!g_AnimeFileTables[0].mLoadDat(kSceneFile)) {
        std::fprintf(stderr, "animation test scene: \"%s\" could not be loaded\n", kSceneFile);
        return false;
    }
    g_AnmTestManager = anmCreatePlayManager();
    if (g_AnmTestManager == nullptr) {
        std::fprintf(stderr, "animation test scene: no play manager is free\n");
        return false;
    }
    g_AnmTestManager->mSetAnimation(kSceneEntry, kSceneAnimation, 255, 255);
    g_AnmTestManager->mPlay(0);
    g_AnmTestManager->mSetVisible(1);
    g_AnmTestManager->screenMode = 1;
    // Half of 960 x 544, the screen size that Perspective uses for its aspect.
    g_AnmTestManager->mSetPositionXYZ(480.0f, 272.0f, 0.0f, 0);
    return true;
}

bool anmTestSceneRun() {
    if (!anmTestSceneSetUp()) return false;
    for (int32_t frame = 0; !g_QuitRequested.load(); ++frame) {
        UpdateSystemFrame();
        UpdateGra();
        UpdateFile();
        UpdateInput();
        UpdateSound();
        UpdateMovie();
        tovFrameBegin();
        stcTovMatrix view, projection;
        anmTestView(&view, kViewDistance, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        Perspective(&projection, 45.0f * kPi / 180.0f, 1.0f, 10000.0f);
        tovSetCameraMatrices(&view, &projection);
        anmStepAll();
        tovSceneBegin();
        anmDrawAll(kCameraDistance);
        tovFlushPackets();
        tovSceneFlush();
        tovDropPackets();
        // Presents and switches the frame heaps.
        tovFrameEnd();
        // The hook runs after the frame has ended. One that sets g_QuitRequested stops the run
        // before the next frame.
        if (g_FrameHook != nullptr) g_FrameHook(frame);
    }
    return true;
}

void anmTestSceneTerm() {
    if (!g_Started) return;
    // Items hold pointers into the entries of the file tables, so the managers go before the
    // tables are cleared.
    anmReleaseAllPlayManagers();
    g_AnmTestManager = nullptr;
    anmTerm();
    for (clsAnimeFileTable& table : g_AnimeFileTables) table.mClear();
    if (g_MadePackets) tovDestroyDrawPacketManager();
    tovFrameworkTerm();
    if (g_MadePool) tovDestroyTexturePool();
    if (g_MadeContext) {
        delete g_GfxContext;
        g_GfxContext = nullptr;
    }
    // With the flags down, a second term does nothing and the next set-up decides afresh what it
    // has to make.
    g_MadePackets = g_MadePool = g_MadeContext = g_Started = false;
}

bool anmTestDebugSetUp() {
    anmTestDebugTerm();
    if (g_FileMgr == nullptr || g_GraMgr == nullptr) {
        std::fprintf(stderr, "animation test scene: the debug text needs the file manager and the graphics\n");
        return false;
    }
    Zant::File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, "font.bin", 4, Zant::File::kFileOpenRead, 0, Zant::File::kFileCacheBypass);
    if (!handle) {
        std::fprintf(stderr, "animation test scene: \"font.bin\" is missing; no debug text\n");
        return false;
    }
    // Kept in a local until the load has succeeded, so a failure leaves the debug globals null.
    auto* font = new CMojiFont();
    font->load(handle);
    if (font->loaded == 0) {
        std::fprintf(stderr, "animation test scene: \"font.bin\" is missing or damaged; no debug text\n");
        delete font;
        return false;
    }
    g_AnmTestFont = font;
    g_AnmTestText = new CMojiTextContext(font);
    g_AnmTestRenderer = new CGraRenderer();
    g_AnmTestText->renderer = g_AnmTestRenderer;
    // The screen size serves as a fallback when there is no back-buffer target to measure.
    uint32_t width = 960, height = 544;
    if (const auto* back = g_GraMgr->backBufferTarget) {
        width = back->width;
        height = back->height;
    }
    g_AnmTestTarget = new CGraRenderTarget();
    g_AnmTestTarget->setName("LumetTestRT");
    g_AnmTestTarget->create(0, width, height, 0u);
    return true;
}

// The text context goes before the renderer and font it was given. Deleting null does nothing, so
// this also works before a set-up and when called twice.
void anmTestDebugTerm() {
    delete g_AnmTestTarget;
    g_AnmTestTarget = nullptr;
    delete g_AnmTestText;
    g_AnmTestText = nullptr;
    delete g_AnmTestRenderer;
    g_AnmTestRenderer = nullptr;
    delete g_AnmTestFont;
    g_AnmTestFont = nullptr;
}
