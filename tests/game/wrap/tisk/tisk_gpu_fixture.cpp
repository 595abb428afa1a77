#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

#include <gtest/gtest.h>

#include "core/mtx/mathutl.h"
#include "file/file_mgr.h"
#include "framework/gra_util.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "gra/gra_shader_param.h"

namespace tisk_test {

namespace {

// World x across the frame; the world axis `down` (1 y, 2 z) down it, the
// axis `deep` into it at the depth scale.
void UseAxisCamera(float pixelsPerUnit, float clipW, int down, int deep, float depthScale) {
    stcTovMatrix view{}, projection{};
    for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
    projection.m[0][0] = clipW * pixelsPerUnit / 480.0f;
    projection.m[3][0] = -clipW;
    projection.m[down][1] = -clipW * pixelsPerUnit / 272.0f;
    projection.m[3][1] = clipW;
    projection.m[deep][2] = clipW * depthScale;
    projection.m[3][2] = clipW * 0.5f;
    projection.m[3][3] = clipW;
    tovSetCameraMatrices(&view, &projection);
}

}  // namespace

void PresentationGpuTest::useFlatCamera(float pixelsPerUnit, float clipW) {
    UseAxisCamera(pixelsPerUnit, clipW, 2, 1, 0.01f);
}

void PresentationGpuTest::useSideCamera(float pixelsPerUnit, float clipW) {
    UseAxisCamera(pixelsPerUnit, clipW, 1, 2, 0.001f);
}

bool PresentationGpuTest::startPresentation() {
    GraInitParams params = gra_test::EngineGraParams();
    params.renderWidth = 960;
    params.renderHeight = 544;
    if (const testing::AssertionResult up = startGraphics(params); !up) {
        ADD_FAILURE() << up.message();
        return false;
    }
    settle();
    Zant::Gra::g_GraNativeBufferCache.flush();
    if (InitGraUtil() != 0) {
        ADD_FAILURE() << "the graphics utilities did not start";
        return false;
    }
    current = std::make_unique<fixtures::CurrentFolder>(folder.path());
    const FileInitParams fileParams = {64, 1, 2, 1, nullptr};
    InitFile(&fileParams);
    fileStarted_ = true;
    g_GfxContext = new stcGfxContext();
    stcTovGameHooks hooks{};
    tovSetGameHooks(&hooks);
    tovFrameworkInit();
    started_ = true;
    tovResizeRenderTargets(960, 544);
    if (!g_DrawPacketManager) {
        if (tovCreateDrawPacketManager(tovGetRenderer()) != 0) {
            ADD_FAILURE() << "no draw packet manager";
            return false;
        }
        ownsManager_ = true;
    }
    if (!g_TexturePool) {
        tovCreateTexturePool();
        ownsPool_ = true;
    }
    stcTovMatrix identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    tovSetCameraMatrices(&identity, &identity);
    // The engine's start-up fills the identity the debug font takes.
    Zant::Core::InitIdentityMatrix();
    return true;
}

void PresentationGpuTest::stopPresentation() {
    if (ownsPool_) tovDestroyTexturePool();
    if (ownsManager_) tovDestroyDrawPacketManager();
    if (started_) tovFrameworkTerm();
    tovSetGameHooks(nullptr);
    delete g_GfxContext;
    g_GfxContext = nullptr;
    if (fileStarted_) TermFile();
    current.reset();
    TermGraUtil();
    ownsPool_ = ownsManager_ = started_ = fileStarted_ = false;
}

}  // namespace tisk_test
