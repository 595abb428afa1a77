#include "game/rt560e/field/traceobj/camera_fit.h"

#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/game_camera.h"

namespace {

// The quadrant the camera faces (0-3, yaw 0 facing +z, counted by quarter
// turns with each quadrant centred on its axis) and the step from a point
// toward the camera in it: the camera stands behind its look-at point.
void CameraFitStep(float* dx, float* dz) {
    int32_t degrees = g_GameCamera.mGetYawWholeDegrees() % 360;
    if (degrees < 0) degrees += 360;
    static constexpr float kTowardCamera[4][2] = {{0.0f, -1.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
    const int32_t quadrant = ((degrees + 45) / 90) & 3;
    *dx = kTowardCamera[quadrant][0];
    *dz = kTowardCamera[quadrant][1];
}

}  // namespace

int32_t gFitCameraToUnit(ChrAnmObj* figure, const clsHexMap* map, int32_t alpha) {
    if (figure == nullptr) return alpha;
    int32_t fit = alpha;
    if (map != nullptr) {
        float dx = 0.0f, dz = 0.0f;
        CameraFitStep(&dx, &dz);
        const float ground = map->mGetHeightAt(figure->mPos[0] + dx * kCameraFitProbeDistance,
                                               figure->mPos[2] + dz * kCameraFitProbeDistance);
        // y grows downward: terrain above the figure has the smaller y.
        const float rise = figure->mPos[1] - ground;
        if (rise > 0.0f) {
            int32_t pull = static_cast<int32_t>(rise * static_cast<float>(kCameraFitPerHeight));
            if (alpha >= kCameraFitThirdedFrom) {
                pull /= 3;
            } else if (alpha >= kCameraFitHalvedFrom) {
                pull /= 2;
            }
            fit += pull;
        }
    }
    figure->mUpdateDepthAndShadow(static_cast<float>(fit));
    return fit;
}
