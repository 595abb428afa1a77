#pragma once
// The graphics utilities' cameras. CGraCamera is a perspective camera with an
// eye, a target, an up vector, three angles and a distance, from which it
// derives a projection, a view and their product. CGraScreenCamera is an
// orthographic camera for 2D drawing over a view rectangle, with zoom,
// scroll, a 2D transform of its own and a visible rectangle for skipping
// what lies outside the view. Matrices use row vectors: in A x B, A applies
// first.

#include <cstdint>

#include "core/mtx/matrix.h"
#include "core/mtx/vector.h"

namespace Zant::Framework::GraUtil {

class CGraCamera {
public:
    CGraCamera() { setDefaults(); }
    virtual ~CGraCamera() = default;

    // Clears every field and sets the defaults.
    void setDefaults();
    // Recomputes the eye (orbit) or the target, then the three matrices. A
    // camera whose view has no direction (eye on the target) or no up keeps
    // its previous view.
    void update();
    // Stores the target and turns the angles towards it.
    void lookAt(const Core::CVector4& target);
    // in x (Rz(roll) x Rx(pitch) x Ry(yaw)); w is kept.
    void rotateVector(Core::CVector4& out, const Core::CVector4& in) const;
    // More than 100 units before the near plane or beyond the far plane.
    bool isBeyondDepthRange(const Core::CVector4& point) const;

    float aspect;
    float nearZ;
    float farZ;
    float fovY;  // degrees
    Core::CVector4 eye;
    Core::CVector4 target;
    Core::CVector4 up;
    float pitch, yaw, roll;  // degrees
    float distance;
    Core::CMatrix44 projection;
    Core::CMatrix44 view;
    Core::CMatrix44 viewProjection;
    int32_t orbit;  // 0: the eye is fixed and the target follows; else the other way round
};

class CGraScreenCamera {
public:
    // The view over the render size, depth 16777215 nearest and 0 farthest.
    CGraScreenCamera();

    void update();
    void setTransform(float translateX, float translateY, float scaleX, float scaleY);
    void setDepthRange(float nearDepth, float farDepth);
    // Also resets the zoom to 1.
    void setView(float viewLeft, float viewRight, float viewTop, float viewBottom, float nearDepth, float farDepth);
    // Zoom 0 is ignored.
    void setZoom(float newZoom);

    // The corners may come in either order.
    bool isRectVisible(float x0, float y0, float x1, float y1, int32_t margin) const;
    bool isPointVisible(float x, float y, int32_t radius) const;
    void worldToView(float& x, float& y, float& z) const;
    void worldToViewUntransformed(float& x, float& y, float& z) const;

    float left, right, top, bottom;
    float nearZ, farZ;
    float zoom;
    float scrollX, scrollY;
    float scrollYExtra;  // applied to the matrices, not to the visible rectangle
    float visLeft, visRight, visTop, visBottom;
    uint8_t valid;
    float translateX, translateY, scaleX, scaleY;
    Core::CMatrix44 projection;
    Core::CMatrix44 matrix;  // the camera's transform x projection

private:
    void toView(const Core::CMatrix44& transform, float& x, float& y, float& z) const;
};

class CGraScreenCameraSet {
public:
    // g_ScreenCameraCount cameras.
    CGraScreenCameraSet();
    ~CGraScreenCameraSet();
    CGraScreenCameraSet(const CGraScreenCameraSet&) = delete;
    CGraScreenCameraSet& operator=(const CGraScreenCameraSet&) = delete;

    // An index outside the set is reported and ignored.
    void select(int32_t index);
    void setTransform(int32_t index, float translateX, float translateY, float scaleX, float scaleY);
    void setDepthRange(int32_t index, float nearDepth, float farDepth);
    void setView(int32_t index, float viewLeft, float viewRight, float viewTop, float viewBottom, float nearDepth,
                 float farDepth);
    void setZoom(int32_t index, float zoom);

    int32_t count;
    CGraScreenCamera** cameras;
    CGraScreenCamera* current;
    int32_t currentIndex;

private:
    CGraScreenCamera* at(int32_t index) const;
};

}  // namespace Zant::Framework::GraUtil

extern int32_t g_ScreenCameraCount;
extern Zant::Framework::GraUtil::CGraScreenCameraSet* g_GraUtilCameras;
