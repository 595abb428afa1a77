/*
 * Angle, rotation and flat-geometry helpers for the engine, built on single-precision constants.
 * Angles are wrapped to a half turn either side of zero, and the interpolation, Euler and
 * direction functions all lean on that wrapping. The sine and cosine tables and the identity
 * matrix and quaternion are shared globals filled by the Init functions, which have to run before
 * anything relies on their contents. The quad overlap test goes from cheap to costly: bounding
 * circles first, then corners, then pairs of edges.
 */
#include "core/mtx/mathutl.h"

#include <cmath>

#include "core/assert.h"

namespace Zant::Core {

namespace {

// Single-precision constants as the engine uses them.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kInverseTwoPi = 0.15915494f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.295776f;
// 0.0001 below pi/2: past it, yaw and roll turn about nearly the same axis.
constexpr float kGimbalPitchLimit = 1.5706964f;

// Blends along the shorter way round by measuring the wrapped difference back from b. In degrees,
// a = 350, b = 10, t = 0.25: the difference 340 wraps to -20, and 10 + 0.75 * -20 = -5, the same
// direction as 355. At or beyond either end of t the input comes back as given, not wrapped.
float LerpAngle(float a, float b, float t, float period, float (*wrap)(float)) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    float from = std::fmod(a, period);
    float to = std::fmod(b, period);
    return wrap(to + (1.0f - t) * wrap(from - to));
}

// A zero denominator gives 0 instead of dividing, so a ratio of 0/0 cannot put a NaN into the
// angles.
float AtanOfRatio(float numerator, float denominator) {
    return denominator != 0.0f ? std::atan(numerator / denominator) : 0.0f;
}

// Round trip through degrees, as the engine wraps these angles.
float WrapThroughDegrees(double radians) {
    return WrapDegrees(static_cast<float>(radians) * kDegreesPerRadian) * kRadiansPerDegree;
}

// The direction angles work in double: the squares of any float fit there,
// so very long or very short directions keep their angles instead of
// overflowing to NaN or underflowing to 0.
double DirectionYaw(double x, double z) {
    // atan alone covers only the half plane z > 0, so a negative z adds half a turn. For x = -1, z
    // = -1 that gives 45 + 180 = 225 degrees, which DirectionToEuler then wraps to -135.
    if (z != 0.0) return std::atan(x / z) + (z < 0.0 ? kPi : 0.0);
    if (x > 0.0) return kHalfPi;
    if (x < 0.0) return -kHalfPi;
    return 0.0;
}

double DirectionPitch(double y, double z) {
    double h = std::sqrt(z * z + y * y);
    if (h == 0.0 || y == 0.0) return 0.0;
    return std::fabs(std::atan(y / h));
}

double DirectionTilt(double x, double y, double z) {
    double l = std::sqrt(x * x + y * y);
    if (l == 0.0) return 0.0;
    // The divisor includes z as well, so for finite input the ratio never exceeds 1 and stays in
    // the domain of acos.
    return std::acos(l / std::sqrt(x * x + y * y + z * z));
}

CVector2 Sub(const CVector2& a, const CVector2& b) { return {a.x - b.x, a.y - b.y}; }

float Dot(const CVector2& a, const CVector2& b) { return a.x * b.x + a.y * b.y; }

float Distance(const CVector2& a, const CVector2& b) {
    CVector2 between = Sub(a, b);
    return std::sqrt(Dot(between, between));
}

float Cross(const CVector2& a, const CVector2& b) { return a.x * b.y - a.y * b.x; }

// The point against each side's extent, walking round 0 -> 1 -> 3 -> 2.
bool PointInQuad(const CVector2& p, const CQuad& quad) {
    // Points are stored in strip order, so this walk is what makes consecutive entries share a
    // side. For the unit square (0,0), (1,0), (0,1), (1,1) the four dot products are x, y, 1 - x
    // and 1 - y, none negative for a point inside or on the border.
    static constexpr int kWalk[5] = {0, 1, 3, 2, 0};
    int negative = 0;
    for (int side = 0; side < 4; ++side) {
        const CVector2& from = quad.point[kWalk[side]];
        const CVector2& to = quad.point[kWalk[side + 1]];
        if (Dot(Sub(p, from), Sub(to, from)) < 0.0f) ++negative;
    }
    return negative == 0 || negative == 4;
}

// Segments p -> p + r and s -> s + q, end points included; parallel ones
// never cross.
bool SegmentsCross(const CVector2& p, const CVector2& pEnd, const CVector2& s, const CVector2& sEnd) {
    CVector2 r = Sub(pEnd, p);
    CVector2 q = Sub(sEnd, s);
    float d = Cross(r, q);
    if (d == 0.0f) return false;
    CVector2 w = Sub(s, p);
    // Solves p + t * r = s + u * q. For (0,0) to (2,2) against (0,2) to (2,0), d is -8 and both t
    // and u come out as 0.5, so they meet halfway along each.
    float t = Cross(w, q) / d;
    float u = Cross(w, r) / d;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

// Edge k runs from point k to point (k + 1) mod 4. In strip order 1-2 and 3-0
// are diagonals; a segment through a convex quad crosses one of them, so the
// sides they stand in for are still covered.
bool EdgesCross(const CQuad& a, int edgeA, const CQuad& b, int edgeB) {
    return SegmentsCross(a.point[edgeA], a.point[(edgeA + 1) % 4], b.point[edgeB], b.point[(edgeB + 1) % 4]);
}

bool BoundingCirclesApart(const CQuad& a, const CQuad& b) {
    CVector2 centreA, centreB;
    float radiusA, radiusB;
    QuadBoundingCircle(a, centreA, radiusA);
    QuadBoundingCircle(b, centreB, radiusB);
    CVector2 between = Sub(centreA, centreB);
    float reach = radiusA + radiusB;
    // Comparing squares avoids a root. Circles that just touch count as apart: radii 3 and 2 with
    // centres 5 apart give 25 <= 25.
    return reach * reach <= Dot(between, between);
}

}  // namespace

// The Init functions below fill these globals, and the Get functions copy out whatever they hold
// at the time.
CMatrix44 g_IdentityMatrix;
CVector4 g_IdentityQuaternion;

alignas(16) float g_SinTable360[kSinCosTable360Size];
alignas(16) float g_CosTable360[kSinCosTable360Size];
alignas(16) float g_SinTable3600[kSinCosTable3600Size];
alignas(16) float g_CosTable3600[kSinCosTable3600Size];

void InitSinCosTables() {
    for (int i = 0; i < kSinCosTable360Size; ++i) {
        float angle = static_cast<float>(i) * kRadiansPerDegree;
        g_SinTable360[i] = std::sin(angle);
        g_CosTable360[i] = std::cos(angle);
    }
    for (int i = 0; i < kSinCosTable3600Size; ++i) {
        // The index counts tenths of a degree, so entry 305 is 30.5 degrees. Converting to float
        // before dividing keeps the fraction.
        float angle = (static_cast<float>(i) / 10.0f) * kRadiansPerDegree;
        g_SinTable3600[i] = std::sin(angle);
        g_CosTable3600[i] = std::cos(angle);
    }
}

void InitIdentityMatrix() {
    g_IdentityMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                         {0.0f, 1.0f, 0.0f, 0.0f},
                         {0.0f, 0.0f, 1.0f, 0.0f},
                         {0.0f, 0.0f, 0.0f, 1.0f}}};
}

void InitIdentityQuaternion() { g_IdentityQuaternion = {0.0f, 0.0f, 0.0f, 1.0f}; }

CMatrix44& GetIdentityMatrix(CMatrix44& out) {
    out = g_IdentityMatrix;
    return out;
}

CVector4& GetIdentityQuaternion(CVector4& out) {
    out = g_IdentityQuaternion;
    return out;
}

// The result starts at -180 and stops short of 180, apart from rounding: 190 becomes 370 - 360 -
// 180 = -170, and 180 itself becomes -180.
float WrapDegrees(float angle) { return angle + 180.0f - std::floor((angle + 180.0f) / 360.0f) * 360.0f - 180.0f; }

float WrapRadians(float angle) { return angle + kPi - std::floor((angle + kPi) * kInverseTwoPi) * kTwoPi - kPi; }

float LerpAngleDegrees(float a, float b, float t) { return LerpAngle(a, b, t, 360.0f, WrapDegrees); }

float LerpAngleRadians(float a, float b, float t) { return LerpAngle(a, b, t, kTwoPi, WrapRadians); }

// Rounding can push a computed cosine slightly outside [-1, 1], where acos would return NaN; such
// values take the nearest end's angle. A NaN input still passes through.
float SafeAcos(float x) {
    if (x <= -1.0f) return kPi;
    if (x >= 1.0f) return 0.0f;
    return std::acos(x);
}

void SinCos(float x, float* returnSin, float* returnCos) {
    ZANT_ASSERT(returnSin != 0);
    ZANT_ASSERT(returnCos != 0);
    if (returnSin) *returnSin = std::sin(x);
    if (returnCos) *returnCos = std::cos(x);
}

void NormalizeEulerAngles(CVector3& out, const CVector3& in) {
    float x = WrapRadians(in.x);
    if (std::fabs(x) > kGimbalPitchLimit) {
        // Yaw and roll are folded into yaw, leaving roll at 0: pitch 1.5707 with yaw 1 and roll
        // 0.5 becomes yaw 1.5.
        out = {x, WrapRadians(in.y + in.z), 0.0f};
    } else {
        out = {x, WrapRadians(in.y), WrapRadians(in.z)};
    }
}

void EulerFromVectorRatios(CVector3& out, const CVector3& a, const CVector3& b) {
    CVector3 angles = {AtanOfRatio(a.y, b.z), AtanOfRatio(a.z, b.x), AtanOfRatio(a.x, b.y)};
    NormalizeEulerAngles(out, angles);
}

void DirectionToEuler(CVector3& out, const CVector4& direction) {
    const CVector4& v = direction;
    out = {WrapThroughDegrees(DirectionPitch(v.y, v.z)), WrapThroughDegrees(DirectionYaw(v.x, v.z)),
           WrapThroughDegrees(DirectionTilt(v.x, v.y, v.z))};
}

// Expects a unit quaternion, since nothing here normalises it. The translation sits in the fourth
// row, so the matrix suits row vectors; t.w is ignored. A quarter turn about z makes zz and zw
// both 1, and the first row becomes (0, 1, 0, 0).
void MatrixFromQuaternionTranslation(CMatrix44& out, const CVector4& q, const CVector4& t) {
    float xx = 2.0f * q.x * q.x, yy = 2.0f * q.y * q.y, zz = 2.0f * q.z * q.z;
    float xy = 2.0f * q.x * q.y, xz = 2.0f * q.x * q.z, yz = 2.0f * q.y * q.z;
    float xw = 2.0f * q.x * q.w, yw = 2.0f * q.y * q.w, zw = 2.0f * q.z * q.w;
    out = {{{1.0f - yy - zz, xy + zw, xz - yw, 0.0f},
            {xy - zw, 1.0f - xx - zz, yz + xw, 0.0f},
            {xz + yw, yz - xw, 1.0f - xx - yy, 0.0f},
            {t.x, t.y, t.z, 1.0f}}};
}

void DivideVector2(const CVector2& in, CVector2& out, int n) {
    float divisor = static_cast<float>(n);
    out = {in.x / divisor, in.y / divisor};
}

void ClearVector2(CVector2& vector) { vector = {0.0f, 0.0f}; }

void ClearFlagValue(CFlagValue& pair) { pair = {0, 0}; }

// The centre is the mean of the corners, so the circle encloses the quad but need not be the
// smallest one that does.
void QuadBoundingCircle(const CQuad& quad, CVector2& centre, float& radius) {
    const CVector2* p = quad.point;
    CVector2 mean = {(p[0].x + p[1].x + p[2].x + p[3].x) * 0.25f, (p[0].y + p[1].y + p[2].y + p[3].y) * 0.25f};
    float largest = 0.0f;
    for (const CVector2& point : quad.point) largest = std::fmax(largest, Distance(mean, point));
    centre = mean;
    radius = largest;
}

bool QuadsOverlap(const CQuad& a, const CQuad& b) {
    if (BoundingCirclesApart(a, b)) return false;
    for (int i = 0; i < 4; ++i) {
        // Corners are tested both ways round because a quad lying wholly inside the other has no
        // crossing edges to find.
        if (PointInQuad(b.point[i], a) || PointInQuad(a.point[i], b)) return true;
    }
    // Two long quads can cross like a plus sign with no corner of either inside the other; only
    // the edges reveal that.
    for (int l = 0; l < 4; ++l) {
        for (int j = 0; j < 4; ++j) {
            if (EdgesCross(a, l, b, j) || EdgesCross(b, l, a, j)) return true;
        }
    }
    return false;
}

}  // namespace Zant::Core
