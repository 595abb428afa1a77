// Matrix product, look-to view matrix, quaternion rotation and the small
// 2D vector helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/mtx/mathutl.h"
#include "core/mtx/matrix.h"

namespace Zant::Core {
namespace {

// Written out here rather than taken from GetIdentityMatrix, so these tests do not depend on
// InitIdentityMatrix having run.
constexpr CMatrix44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// A tolerance of 0 asks for exact equality. A NaN element fails at any tolerance, since no
// comparison with NaN holds.
void ExpectMatrixNear(const CMatrix44& expected, const CMatrix44& actual, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        const CVector4& e = expected.row[r];
        const CVector4& a = actual.row[r];
        EXPECT_NEAR(e.x, a.x, tolerance) << "row " << r;
        EXPECT_NEAR(e.y, a.y, tolerance) << "row " << r;
        EXPECT_NEAR(e.z, a.z, tolerance) << "row " << r;
        EXPECT_NEAR(e.w, a.w, tolerance) << "row " << r;
    }
}

// The point (x, y, z, 1) as a one-row matrix, so products transform it.
CMatrix44 PointRow(float x, float y, float z) { return {{{x, y, z, 1}, {}, {}, {}}}; }

// The offset sits in the last row because points are row vectors: their w of 1 multiplies that row
// and adds it to the result.
CMatrix44 Translation(float x, float y, float z) { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}}; }

CMatrix44 Scale(float s) { return {{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}, {0, 0, 0, 1}}}; }

// The first element is row 0 of `a` times column 0 of `b`: 1*1 + 2*0 + 3*4 + 4*0 = 13. All the
// values are small whole numbers that a float holds exactly, which is why the tolerance can be 0.
TEST(MatrixMultiply, MatchesTheProductWorkedByHand) {
    const CMatrix44 a = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    const CMatrix44 b = {{{1, 0, 2, 0}, {0, 1, 0, 3}, {4, 0, 1, 0}, {0, 5, 0, 1}}};
    const CMatrix44 expected = {{{13, 22, 5, 10}, {33, 46, 17, 26}, {53, 70, 29, 42}, {73, 94, 41, 58}}};
    ExpectMatrixNear(expected, MatrixMultiply(a, b), 0.0f);
    ExpectMatrixNear(a, MatrixMultiply(a, kIdentity), 0.0f);
    ExpectMatrixNear(a, MatrixMultiply(kIdentity, a), 0.0f);
}

// Row vectors: in a x b the transform a applies first.
TEST(MatrixMultiply, LeftFactorAppliesFirst) {
    const CMatrix44 translateThenScale = MatrixMultiply(Translation(10, 0, 0), Scale(2));
    const CMatrix44 scaleThenTranslate = MatrixMultiply(Scale(2), Translation(10, 0, 0));
    // Moving first gives (1 + 10) * 2 = 22; scaling first gives 1 * 2 + 10 = 12. Swapped factors
    // would exchange the two results.
    EXPECT_FLOAT_EQ(22.0f, MatrixMultiply(PointRow(1, 0, 0), translateThenScale).row[0].x);
    EXPECT_FLOAT_EQ(12.0f, MatrixMultiply(PointRow(1, 0, 0), scaleThenTranslate).row[0].x);
}

struct LookToCase {
    const char* name;
    CVector4 eye, direction, up;
    CMatrix44 expected;
};

// The view's right, up and forward axes stand in the columns, and the last row holds minus the dot
// product of the eye with each. Turned to +x, right is up x direction = (0, 0, -1), so for the eye
// (1, 2, 3) that row is 3, -2, -1. Only the part of `up` at right angles to the direction matters,
// hence the tilted one still gives the identity.
TEST(MatrixLookToLH, BuildsTheLeftHandedView) {
    const LookToCase cases[] = {
        {"at the origin along +z", {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, kIdentity},
        {"lengths and a tilted up do not matter", {0, 0, 0, 1}, {0, 0, 3, 0}, {0, 2, 2, 0}, kIdentity},
        {"moved eye", {1, 2, 3, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, Translation(-1, -2, -3)},
        // Looking along +x, the view's right is -z.
        {"turned to +x", {1, 2, 3, 1}, {1, 0, 0, 0}, {0, 1, 0, 0},
         {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {3, -2, -1, 1}}}},
        // Looking down -y with +z up: view x is +x, view y is +z.
        {"looking down", {0, 5, 0, 1}, {0, -1, 0, 0}, {0, 0, 1, 0},
         {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 5, 1}}}},
    };
    for (const LookToCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMatrixNear(c.expected, MatrixLookToLH(c.eye, c.direction, c.up));
    }
}

// An oblique view, where every axis mixes components. The point is the eye plus the direction, (3,
// -1, 4) + (1, 2, -2) = (4, 1, 2), and must keep its distance of 3 as depth.
TEST(MatrixLookToLH, PointAheadLandsOnThePositiveViewAxis) {
    const CVector4 eye = {3, -1, 4, 1}, direction = {1, 2, -2, 0}, up = {0, 1, 0, 0};
    const CMatrix44 view = MatrixLookToLH(eye, direction, up);
    // Three units along the direction (whose length is 3).
    const CVector4 ahead = MatrixMultiply(PointRow(4, 1, 2), view).row[0];
    EXPECT_NEAR(0.0f, ahead.x, 1e-5f);
    EXPECT_NEAR(0.0f, ahead.y, 1e-5f);
    EXPECT_NEAR(3.0f, ahead.z, 1e-5f);
    EXPECT_FLOAT_EQ(1.0f, ahead.w);
}

// The cross product of parallel vectors is zero and has no direction to normalise. The caller gets
// no error value, only a matrix with non-finite elements, so it has to choose another `up`
// beforehand.
TEST(MatrixLookToLH, DirectionParallelToUpHasNoView) {
    const CMatrix44 view = MatrixLookToLH({0, 0, 0, 1}, {0, 2, 0, 0}, {0, 1, 0, 0});
    EXPECT_FALSE(std::isfinite(view.row[0].x));
}

// `q` is in x, y, z, w order, with the scalar part last.
struct QuaternionCase {
    const char* name;
    CVector4 q;
    CMatrix44 expected;
};

// A turn by an angle has the sine of half of it on the axis and the cosine in w, so a quarter turn
// uses sqrt(0.5) for both. Each of the first three rows is the image of one axis: about y, row 0
// shows x going to -z.
TEST(MatrixFromQuaternionTranslation, RotatesRowVectorsAndPlacesTheTranslation) {
    const float half = std::sqrt(0.5f);
    const QuaternionCase cases[] = {
        {"identity", {0, 0, 0, 1}, Translation(7, 8, 9)},
        // +90 degrees about y: x goes to -z, as the camera's own y rotation.
        {"quarter turn about y", {0, half, 0, half}, {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {7, 8, 9, 1}}}},
        {"half turn about z", {0, 0, 1, 0}, {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 1}}}},
        {"quarter turn about x", {half, 0, 0, half}, {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {7, 8, 9, 1}}}},
    };
    for (const QuaternionCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMatrix44 out;
        // The translation is passed with w = 0 while the expected last row ends in 1, so that
        // element must not be copied from the argument.
        MatrixFromQuaternionTranslation(out, c.q, {7, 8, 9, 0});
        ExpectMatrixNear(c.expected, out, 1e-6f);
    }
}

// Whole-number division would turn 3 / 4 into 0. A count of 0 is not caught: float division gives
// an infinity with the sign of each component, so callers must expect that.
TEST(DivideVector2, DividesByTheCountAsFloat) {
    CVector2 out;
    DivideVector2({3, -6}, out, 4);
    EXPECT_FLOAT_EQ(0.75f, out.x);
    EXPECT_FLOAT_EQ(-1.5f, out.y);

    DivideVector2({3, -6}, out, 0);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), out.x);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), out.y);
}

}  // namespace
}  // namespace Zant::Core
