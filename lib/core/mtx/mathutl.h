#pragma once
// The engine core's math module: global constants and sine/cosine tables,
// angle helpers, a few matrix and small-vector operations, and the 2D quad
// overlap test of the effect library. Angles are in radians unless a name
// says degrees.

#include <cstdint>

#include "core/mtx/matrix.h"
#include "core/mtx/vector.h"

namespace Zant::Core {

class CString;

// ---- Constants and tables, filled once by the engine start-up (tables,
// then the identity matrix, then the identity quaternion).

extern CMatrix44 g_IdentityMatrix;
extern CVector4 g_IdentityQuaternion;  // (0, 0, 0, 1)

// Entry i of the 360-entry tables holds the value at i degrees, entry i of
// the 3600-entry tables the value at i/10 degrees.
inline constexpr int kSinCosTable360Size = 360;
inline constexpr int kSinCosTable3600Size = 3600;
extern float g_SinTable360[kSinCosTable360Size];
extern float g_CosTable360[kSinCosTable360Size];
extern float g_SinTable3600[kSinCosTable3600Size];
extern float g_CosTable3600[kSinCosTable3600Size];

void InitSinCosTables();
void InitIdentityMatrix();
void InitIdentityQuaternion();
CMatrix44& GetIdentityMatrix(CMatrix44& out);
CVector4& GetIdentityQuaternion(CVector4& out);

// ---- Angles.

// Into [-180, 180) and [-pi, pi), up to float rounding at the ends.
float WrapDegrees(float angle);
float WrapRadians(float angle);

// The shorter way round from a (t <= 0, returned unchanged) to b (t >= 1,
// returned unchanged); in between the result is wrapped.
float LerpAngleDegrees(float a, float b, float t);
float LerpAngleRadians(float a, float b, float t);

// acos with its argument clamped to [-1, 1].
float SafeAcos(float x);

// Both outputs are required; a missing one is reported as an assertion and
// skipped.
void SinCos(float x, float* returnSin, float* returnCos);

// Wraps each angle; when the pitch (x) is within 0.0001 of +-pi/2 the roll
// (z) is folded into the yaw (y) and cleared. `out` may be `in`.
void NormalizeEulerAngles(CVector3& out, const CVector3& in);

// (atan(a.y / b.z), atan(a.z / b.x), atan(a.x / b.y)), each 0 where its
// divisor is 0, then normalised as by NormalizeEulerAngles.
void EulerFromVectorRatios(CVector3& out, const CVector3& a, const CVector3& b);

// Angles (x, y, z) of a direction (w ignored): y is the yaw about the
// vertical axis from +z towards +x; x is atan(|v.y| / sqrt(v.z^2 + v.y^2)),
// never negative; z is the angle between the direction and the x-y plane.
// A zero component pair that would divide by zero gives 0 for that angle.
// Each result is wrapped into [-pi, pi).
void DirectionToEuler(CVector3& out, const CVector4& direction);

// ---- Matrices and small vectors.

// Rotation of the unit quaternion q (for row vectors) with t.x, t.y, t.z
// as the translation row.
void MatrixFromQuaternionTranslation(CMatrix44& out, const CVector4& q, const CVector4& t);

// out = in / n; n = 0 gives infinities (or NaN for a zero component).
void DivideVector2(const CVector2& in, CVector2& out, int n);

// An 8-bit flag paired with a 32-bit value.
struct CFlagValue {
    uint8_t flag;
    uint32_t value;
};

void ClearVector2(CVector2& vector);
void ClearFlagValue(CFlagValue& pair);

// ---- Quads: four 2D points, in strip order (edges 0-1, 1-3, 3-2, 2-0).

struct CQuad {
    CVector2 point[4];
};

// Centre = mean of the points; radius = the largest distance to a point.
void QuadBoundingCircle(const CQuad& quad, CVector2& centre, float& radius);

// True when the quads touch or overlap. Quads whose bounding circles at most
// touch are rejected first; then a corner of one inside the other, or
// crossing edges, counts. The inside test measures a point against each
// side's extent along that side, which is exact for rectangles (also rotated
// ones) and approximate for other shapes.
bool QuadsOverlap(const CQuad& a, const CQuad& b);

// ---- System text.

// The system's message for an error number (0: the calling thread's last
// error). An unknown number gives an empty text.
void GetSystemErrorText(CString& out, uint32_t messageId);

}  // namespace Zant::Core
