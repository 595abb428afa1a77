/*
 * Builds the matrices of a perspective camera and of flat screen cameras that scroll and zoom, and
 * answers visibility and coordinate questions from them. Changes to the perspective camera, also
 * those made by lookAt(), reach its matrices only at the next update(). The screen camera's
 * setters call update() themselves, which also refreshes the bounds its visibility tests read. A
 * camera set owns several screen cameras and passes calls on by index. g_ScreenCameraCount and
 * g_GraMgr are read during construction, so both must be set before it.
 */
#include "framework/gra_camera.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/assert.h"
#include "core/memory/heap.h"
#include "core/mtx/mathutl.h"
#include "gra/gra_mgr.h"

int32_t g_ScreenCameraCount = 1;
Zant::Framework::GraUtil::CGraScreenCameraSet* g_GraUtilCameras = nullptr;

namespace Zant::Framework::GraUtil {

using Core::CMatrix44;
using Core::CVector4;

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadians = kPi / 180.0f;
constexpr float kDepthMargin = 100.0f;
// World units added on each side of the visible bounds. The zoom does not divide it, so at zoom 2
// it covers 32 units of the view.
constexpr float kVisibleMargin = 16.0f;

// Degrees, for row vectors: 90 turns +y into +z here, +z into +x in RotationY and +x into +y in
// RotationZ.
CMatrix44 RotationX(float degrees) {
    float s = 0, c = 0;
    Core::SinCos(degrees * kRadians, &s, &c);
    return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

CMatrix44 RotationY(float degrees) {
    float s = 0, c = 0;
    Core::SinCos(degrees * kRadians, &s, &c);
    return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

CMatrix44 RotationZ(float degrees) {
    float s = 0, c = 0;
    Core::SinCos(degrees * kRadians, &s, &c);
    return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Multiplies a row vector by the matrix, so in a product the left factor acts first. Row 3 holds
// the translation, which counts for w = 1 (a point) and drops out for w = 0 (a direction).
CVector4 Transform(const CVector4& v, const CMatrix44& m) {
    const CVector4* r = m.row;
    return {v.x * r[0].x + v.y * r[1].x + v.z * r[2].x + v.w * r[3].x,
            v.x * r[0].y + v.y * r[1].y + v.z * r[2].y + v.w * r[3].y,
            v.x * r[0].z + v.y * r[1].z + v.z * r[2].z + v.w * r[3].z,
            v.x * r[0].w + v.y * r[1].w + v.z * r[2].w + v.w * r[3].w};
}

bool Finite(const CMatrix44& m) {
    for (const CVector4& row : m.row) {
        if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z) || !std::isfinite(row.w)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- perspective camera

void CGraCamera::setDefaults() {
    aspect = 16.0f / 9.0f;
    nearZ = 10.0f;
    farZ = 10000.0f;
    fovY = 60.0f;
    eye = {};
    target = {};
    up = {0, 1, 0, 0};
    pitch = yaw = roll = 0.0f;
    distance = 100.0f;
    // Zero, not identity: update() has to run before these are of use.
    projection = {};
    view = {};
    viewProjection = {};
    orbit = 0;
}

void CGraCamera::update() {
    const CMatrix44 rotation = Core::MatrixMultiply(Core::MatrixMultiply(RotationX(pitch), RotationY(yaw)),
                                                    RotationZ(roll));
    // With all angles 0 the camera faces +z. At distance 100 a yaw of 90 gives (100, 0, 0) and a
    // pitch of 90 gives (0, -100, 0), up to rounding.
    const CVector4 forward = Transform({0, 0, distance, 0}, rotation);
    // One end of the line of sight is fixed: with orbit 0 the eye stays and target is overwritten,
    // otherwise target stays and the eye swings around it.
    if (orbit == 0) {
        target = {eye.x + forward.x, eye.y + forward.y, eye.z + forward.z, target.w};
    } else {
        eye = {target.x - forward.x, target.y - forward.y, target.z - forward.z, eye.w};
    }

    // fovY is the full vertical angle: 60 gives ys = 1 / tan(30) = 1.732, and at 16:9 xs = 0.974.
    const float ys = 1.0f / std::tan(fovY * kRadians * 0.5f);
    const float xs = ys / aspect;
    // The -1 makes clip w the distance in front of the eye, which isBeyondDepthRange() relies on.
    // Depth runs from -1 at nearZ to 1 at farZ.
    projection = {{{xs, 0, 0, 0},
                   {0, ys, 0, 0},
                   {0, 0, (farZ + nearZ) / (nearZ - farZ), -1},
                   {0, 0, 2 * farZ * nearZ / (nearZ - farZ), 0}}};

    // The left-handed look-to along eye - target is the right-handed look-at
    // of the target.
    const CVector4 direction{eye.x - target.x, eye.y - target.y, eye.z - target.z, 0};
    const CMatrix44 looked = Core::MatrixLookToLH(eye, direction, up);
    // With distance 0 the eye sits on the target and there is no direction to look along. A result
    // holding NaN or infinity is dropped and the previous view stays.
    if (Finite(looked)) view = looked;
    viewProjection = Core::MatrixMultiply(view, projection);
}

// Stores the aim as angles, because update() works from those. distance stays as it was, so with
// orbit 0 the next update() moves target to that distance along the new direction.
void CGraCamera::lookAt(const CVector4& newTarget) {
    target = newTarget;
    const CVector4 direction{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0};
    Core::CVector3 angles{};
    Core::DirectionToEuler(angles, direction);
    pitch = angles.x / kRadians;
    yaw = angles.y / kRadians;
    roll = angles.z / kRadians;
}

// Applies roll, then pitch, then yaw, while update() applies roll last; the two agree when roll is
// 0.
void CGraCamera::rotateVector(CVector4& out, const CVector4& in) const {
    const CMatrix44 rotation = Core::MatrixMultiply(Core::MatrixMultiply(RotationZ(roll), RotationX(pitch)),
                                                    RotationY(yaw));
    const CVector4 turned = Transform({in.x, in.y, in.z, 0}, rotation);
    out = {turned.x, turned.y, turned.z, in.w};
}

bool CGraCamera::isBeyondDepthRange(const CVector4& point) const {
    const float w = Transform({point.x, point.y, point.z, 1}, viewProjection).w;
    // With the default range of 10 to 10000, a point is beyond it below -90 or above 10100.
    return w - nearZ < -kDepthMargin || farZ - w < -kDepthMargin;
}

// ---------------------------------------------------------------- screen camera

CGraScreenCamera::CGraScreenCamera()
    : left(0),
      right(0),
      top(0),
      bottom(0),
      nearZ(16777215.0f),
      farZ(0),
      zoom(1),
      scrollX(0),
      scrollY(0),
      scrollYExtra(0),
      visLeft(0),
      visRight(0),
      visTop(0),
      visBottom(0),
      valid(0),
      translateX(0),
      translateY(0),
      scaleX(0),
      scaleY(0),
      projection{},
      matrix{} {
    if (g_GraMgr) {
        right = static_cast<float>(g_GraMgr->renderWidth);
        bottom = static_cast<float>(g_GraMgr->renderHeight);
    }
    update();
    translateX = translateY = 0;
    // The scale must be 1 before the last update(): 0 would collapse all points onto one spot in x
    // and y.
    scaleX = scaleY = 1;
    update();
}

void CGraScreenCamera::update() {
    const float width = right - left;
    const float height = top - bottom;
    const float depth = farZ - nearZ;
    // Maps left to -1, right to 1, top to 1, bottom to -1, nearZ to 0 and farZ to 1. No two
    // opposite bounds may be equal, as their differences are divisors.
    const CMatrix44 ortho{{{2 / width, 0, 0, 0},
                           {0, 2 / height, 0, 0},
                           {0, 0, 1 / depth, 0},
                           {-(left + right) / width, -(top + bottom) / height, -nearZ / depth, 1}}};
    const CMatrix44 scale{{{zoom, 0, 0, 0}, {0, zoom, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    projection = Core::MatrixMultiply(scale, ortho);
    // Scroll is in world units, hence the factor zoom: at width 1280, zoom 2 and scrollX 100, the
    // point x = 100 lands on the left edge, -1.
    projection.row[3].x += -2 * zoom * scrollX / std::fabs(right - left);
    projection.row[3].y += 2 * zoom * (scrollY + scrollYExtra) / std::fabs(bottom - top);
    const CMatrix44 transform{{{scaleX, 0, 0, 0}, {0, scaleY, 0, 0}, {0, 0, 1, 0}, {translateX, translateY, 0, 1}}};
    matrix = Core::MatrixMultiply(transform, projection);
    valid = 1;
    // Undoes zoom and scroll to get world bounds: 0 to 1280 at zoom 2 and scrollX 100 gives 100 to
    // 740, then 84 to 756 with the margin. The setTransform() values play no part.
    visLeft = left / zoom + scrollX - kVisibleMargin;
    visRight = right / zoom + scrollX + kVisibleMargin;
    visTop = top / zoom + scrollY - kVisibleMargin;
    visBottom = bottom / zoom + scrollY + kVisibleMargin;
}

void CGraScreenCamera::setTransform(float x, float y, float sx, float sy) {
    translateX = x;
    translateY = y;
    scaleX = sx;
    scaleY = sy;
    update();
}

void CGraScreenCamera::setDepthRange(float nearDepth, float farDepth) {
    nearZ = nearDepth;
    farZ = farDepth;
    update();
}

// Resets the zoom to 1 but keeps scroll and transform.
void CGraScreenCamera::setView(float viewLeft, float viewRight, float viewTop, float viewBottom, float nearDepth,
                               float farDepth) {
    left = viewLeft;
    right = viewRight;
    top = viewTop;
    bottom = viewBottom;
    nearZ = nearDepth;
    farZ = farDepth;
    zoom = 1;
    update();
}

void CGraScreenCamera::setZoom(float newZoom) {
    // update() divides by the zoom, so 0 is ignored and the old zoom stays.
    if (newZoom == 0) return;
    zoom = newZoom;
    update();
}

// Corners may come in either order, and touching a bound counts as visible: with visRight 1296, a
// rectangle starting at x = 1300 is out with margin 0 and in with margin 4.
bool CGraScreenCamera::isRectVisible(float x0, float y0, float x1, float y1, int32_t margin) const {
    const auto m = static_cast<float>(margin);
    return !(visLeft > std::max(x0, x1) + m || std::min(x0, x1) - m > visRight || visTop > std::max(y0, y1) + m ||
             std::min(y0, y1) - m > visBottom);
}

bool CGraScreenCamera::isPointVisible(float x, float y, int32_t radius) const {
    const auto r = static_cast<float>(radius);
    return isRectVisible(x - r, y - r, x + r, y + r, 0);
}

// Converts in place; right and bottom must not be 0. In a view from -640 to 640, x = 320 without
// zoom or scroll gives clip 0.5, then (0.5 + 1) * 640 = 960, counted from the left edge. z becomes
// its distance from nearZ.
void CGraScreenCamera::toView(const CMatrix44& transform, float& x, float& y, float& z) const {
    const CVector4 clip = Transform({x, y, z, 1}, transform);
    x = (clip.x / clip.w - left / right) * right;
    y = (-clip.y / clip.w - top / bottom) * bottom;
    z = (clip.z / clip.w) * (nearZ - farZ);
}

void CGraScreenCamera::worldToView(float& x, float& y, float& z) const { toView(matrix, x, y, z); }

// Leaves out the setTransform() translation and scale, which only matrix contains.
void CGraScreenCamera::worldToViewUntransformed(float& x, float& y, float& z) const { toView(projection, x, y, z); }

// ---------------------------------------------------------------- camera set

CGraScreenCameraSet::CGraScreenCameraSet() : count(0), cameras(nullptr), current(nullptr), currentIndex(0) {
    const int32_t wanted = std::max(0, g_ScreenCameraCount);
    // At least one slot is requested, so a count of 0 still gets a valid array. If the allocation
    // fails, count stays 0 and at() finds no camera.
    cameras = static_cast<CGraScreenCamera**>(MemAlloc(sizeof(CGraScreenCamera*) * (wanted > 0 ? wanted : 1)));
    if (!cameras) return;
    for (int32_t i = 0; i < wanted; ++i) {
        cameras[i] = new CGraScreenCamera;
        ++count;
    }
}

CGraScreenCameraSet::~CGraScreenCameraSet() {
    for (int32_t i = 0; i < count; ++i) delete cameras[i];
    MemFree(cameras);
}

// A bad index asserts and gives null, which each caller here tests for.
CGraScreenCamera* CGraScreenCameraSet::at(int32_t index) const {
    const bool inside = index >= 0 && index < count && cameras[index];
    ZANT_ASSERT(inside);
    return inside ? cameras[index] : nullptr;
}

void CGraScreenCameraSet::select(int32_t index) {
    CGraScreenCamera* camera = at(index);
    // A bad index leaves the earlier selection in place; current is null until a first select()
    // succeeds.
    if (!camera) return;
    current = camera;
    currentIndex = index;
}

void CGraScreenCameraSet::setTransform(int32_t index, float x, float y, float sx, float sy) {
    if (CGraScreenCamera* camera = at(index)) camera->setTransform(x, y, sx, sy);
}

void CGraScreenCameraSet::setDepthRange(int32_t index, float nearDepth, float farDepth) {
    if (CGraScreenCamera* camera = at(index)) camera->setDepthRange(nearDepth, farDepth);
}

void CGraScreenCameraSet::setView(int32_t index, float viewLeft, float viewRight, float viewTop, float viewBottom,
                                  float nearDepth, float farDepth) {
    if (CGraScreenCamera* camera = at(index))
        camera->setView(viewLeft, viewRight, viewTop, viewBottom, nearDepth, farDepth);
}

void CGraScreenCameraSet::setZoom(int32_t index, float newZoom) {
    if (CGraScreenCamera* camera = at(index)) camera->setZoom(newZoom);
}

}  // namespace Zant::Framework::GraUtil
