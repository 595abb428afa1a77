/*
 * Sets the camera count before constructing the set that is sized by it, and deletes that set at
 * shut-down.
 */
#include "framework/gra_util.h"

#include "framework/gra_camera.h"

namespace {

constexpr int32_t kScreenCameras = 2;

}  // namespace

int InitGraUtil() {
    g_ScreenCameraCount = kScreenCameras;
    g_GraUtilCameras = new Zant::Framework::GraUtil::CGraScreenCameraSet();
    return 0;
}

int UpdateGraUtil() { return 0; }

int TermGraUtil() {
    delete g_GraUtilCameras;
    g_GraUtilCameras = nullptr;
    return 0;
}
