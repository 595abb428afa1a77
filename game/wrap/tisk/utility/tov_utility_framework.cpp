#include "game/wrap/tisk/utility/tov_utility_framework.h"

#include "core/time.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/sound/tov_sound_voice.h"
#include "gra/gra_mgr.h"

namespace {

// Frame state of the main thread.
uint8_t g_DrawSkipped = 0;
uint8_t g_FastForward = 0;
uint8_t g_3DAnimationEnabled = 1;
int64_t g_TimeBase = 0;

struct LightState {
    float direction[3] = {0.0f, 0.0f, 1.0f};
    float color[3][3] = {};
};
LightState g_Lights;

const void* g_CodeTableBegin = nullptr;
const void* g_CodeTableEnd = nullptr;

}  // namespace

int tovFrameworkInit() {
    g_TimeBase = tovGetTimeMicroseconds();
    g_DrawSkipped = 0;
    g_FastForward = 0;
    InitWrapSound();
    g_Tov3DManager = new clsTov3DManager();
    return 0;
}

int tovFrameworkTerm() {
    delete g_Tov3DManager;
    g_Tov3DManager = nullptr;
    TermWrapSound();
    tovDropFrame();
    return 0;
}

void tovFrameBegin() {
    UpdateWrapSound();
    g_DrawSkipped = 0;
}

void tovFrameEnd() {
    if (!g_DrawSkipped && g_GraMgr) g_GraMgr->present();
}

void tovSceneBegin() {}

void tovSceneFlush() { tovClearPacketQueue(); }

int tovDropFrame() {
    tovClearPacketQueue();
    return 0;
}

void tovSkipDraw() { g_DrawSkipped = 1; }
bool tovIsDrawSkipped() { return g_DrawSkipped != 0; }

bool tovIsFastForward() { return g_FastForward != 0; }
void tovSetFastForward(uint8_t flag) { g_FastForward = flag; }

int64_t tovGetTimeMicroseconds() {
    const int64_t perMillisecond = g_PerformanceFrequency / 1000;
    if (perMillisecond <= 0) return 0;
    // counter x 1000 / per-millisecond, split so that the product cannot
    // overflow however long the machine has been up.
    const int64_t counter = GetPerformanceCounter();
    return counter / perMillisecond * 1000 + counter % perMillisecond * 1000 / perMillisecond;
}

int64_t tovGetTimeBase() { return g_TimeBase; }

void tovSetCodeTable(const void* begin, const void* end) {
    g_CodeTableBegin = begin;
    g_CodeTableEnd = end;
}

void tovSetLightDirection(float x, float y, float z) {
    g_Lights.direction[0] = x;
    g_Lights.direction[1] = y;
    g_Lights.direction[2] = z;
}

namespace {
void SetLightColor(int index, float r, float g, float b) {
    g_Lights.color[index][0] = r;
    g_Lights.color[index][1] = g;
    g_Lights.color[index][2] = b;
}
}  // namespace

void tovSetLightColor(float r, float g, float b) { SetLightColor(0, r, g, b); }
void tovSetLightColor2(float r, float g, float b) { SetLightColor(1, r, g, b); }
void tovSetLightColor3(float r, float g, float b) { SetLightColor(2, r, g, b); }

void tovSet3DAnimationEnabled(uint8_t enabled) { g_3DAnimationEnabled = enabled; }
bool tovIs3DAnimationEnabled() { return g_3DAnimationEnabled != 0; }
