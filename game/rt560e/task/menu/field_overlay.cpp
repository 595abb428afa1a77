/*
 * Runs the field overlay in two halves: the task updates the camera and then steps the event
 * actors with the unit band, and the draw function paints background and hex map turned by that
 * camera's yaw.
 */
#include "game/rt560e/task/menu/field_overlay.h"

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/entry/field_entry.h"

namespace {
constexpr int32_t kWhite[4] = {128, 128, 128, 128};
}  // namespace

int32_t gFieldOverlayCameraBand() {
    int32_t avatarBand = 0;
    int32_t unitBand = 0;
    gFieldCameraBands(&avatarBand, &unitBand);
    return unitBand;
}

void gFieldOverlayTask(int32_t) {
    const int32_t band = gFieldOverlayCameraBand();
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    gCameraRotateStep(&g_GameCamera);
    gStepEventActors(band);
}

void gFieldOverlayDraw() {
    // Makes the call harmless while another task is current: nothing is drawn or updated.
    if (gGetCurrentTaskId() != TASK_FIELD_OVERLAY) return;
    gBgDrawMode(kWhite);
    gBgDrawLayers(static_cast<int32_t>(g_GameCamera.mGetYaw()));
    g_HexMap.mUpdate();
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
}
