#include "game/rt560e/task/menu/field_overlay.h"

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/traceobj/camera_fit.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/field/field_walk.h"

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
    for (ChrAnmObj& actor : g_EventActors) {
        if (!actor.mIsActive()) continue;
        actor.mGroundY = gGetStandHeightExcept(actor.mPos[0], actor.mPos[2], actor.mUnitIndex);
        if (actor.mRemoveTimer > 0) {
            actor.mStepAnimation();
            actor.mUpdateDepthAndShadow(static_cast<float>(band));
            continue;
        }
        actor.mUpdateDisplay(&g_GameCamera, 0);
        gSetObjectCellFromPosition(&actor);
        gFitCameraToUnit(&actor, &g_HexMap, band);
    }
}

void gFieldOverlayDraw() {
    if (gGetCurrentTaskId() != TASK_FIELD_OVERLAY) return;
    if (g_Bg.mMode != 0)
        gBgDrawFullScreenTexture(g_Bg.mMode, kWhite);
    else
        gBgDrawTilePattern();
    gBgDrawLayers(static_cast<int32_t>(g_GameCamera.mGetYaw()));
    g_HexMap.mUpdate();
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
}
