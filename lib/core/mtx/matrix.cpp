/*
 * Builds matrix products and left-handed view matrices from a few small vector helpers. A product
 * sends each row of the left matrix through the right one, and a view is assembled from a
 * normalised direction and two cross products. The cross product and the normalisation ignore w
 * and return it as 0.
 */
#include "core/mtx/matrix.h"

#include <cmath>

namespace Zant::Core {

namespace {

// Row vector times matrix: a weighted sum of the matrix rows.
CVector4 Transform(const CVector4& v, const CMatrix44& m) {
    const CVector4* r = m.row;
    return {v.x * r[0].x + v.y * r[1].x + v.z * r[2].x + v.w * r[3].x,
            v.x * r[0].y + v.y * r[1].y + v.z * r[2].y + v.w * r[3].y,
            v.x * r[0].z + v.y * r[1].z + v.z * r[2].z + v.w * r[3].z,
            v.x * r[0].w + v.y * r[1].w + v.z * r[2].w + v.w * r[3].w};
}

float Dot3(const CVector4& a, const CVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

CVector4 Cross3(const CVector4& a, const CVector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

CVector4 Normalize3(const CVector4& v) {
    float length = std::sqrt(Dot3(v, v));
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

}  // namespace

CMatrix44 MatrixMultiply(const CMatrix44& a, const CMatrix44& b) {
    return {{Transform(a.row[0], b), Transform(a.row[1], b), Transform(a.row[2], b), Transform(a.row[3], b)}};
}

CMatrix44 MatrixLookToLH(const CVector4& eye, const CVector4& direction, const CVector4& up) {
    CVector4 axisZ = Normalize3(direction);
    // The operand order makes the system left-handed: up (0, 1, 0) with z (0, 0, 1) gives x (1, 0,
    // 0).
    CVector4 axisX = Normalize3(Cross3(up, axisZ));
    // Both factors are perpendicular unit vectors, so their product already has length 1.
    CVector4 axisY = Cross3(axisZ, axisX);
    // The view axes are the columns; row 3 moves the eye to the origin.
    return {{{axisX.x, axisY.x, axisZ.x, 0.0f},
             {axisX.y, axisY.y, axisZ.y, 0.0f},
             {axisX.z, axisY.z, axisZ.z, 0.0f},
             {-Dot3(axisX, eye), -Dot3(axisY, eye), -Dot3(axisZ, eye), 1.0f}}};
}

}  // namespace Zant::Core
