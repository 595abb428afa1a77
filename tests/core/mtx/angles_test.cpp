// Angle helpers: wrapping, shortest-way interpolation, clamped acos,
// Euler-angle normalisation and the direction-to-angles rule.
#include <gtest/gtest.h>

#include <cmath>

#include "core/mtx/mathutl.h"

namespace Zant::Core {
namespace {

// This is the float nearest to pi, 3.14159274, a little above the true value. Expected results
// built from it carry the same rounding as float code does.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// The limit is absolute, not relative. Between 2 and 4 neighbouring floats lie about 2.4e-7 apart,
// so this leaves room for some forty rounding steps near pi.
constexpr float kTolerance = 1e-5f;

// Compares plain numbers with no wrapping, so -pi and +pi count as different angles. An expected
// value must therefore name the end of the range that the function really returns.
void ExpectAnglesNear(const CVector3& expected, const CVector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// The SafeAcos test uses this pair too; there `angle` holds the cosine that is passed in, not an
// angle.
struct WrapCase {
    float angle;
    float expected;
};

// The range is [-180, 180), so +180 itself must come out as -180. Inputs may be several turns
// away: 540 - 2 * 360 = -180 and -900 + 2 * 360 = -180.
TEST(WrapAngle, DegreesLandInHalfOpenRange) {
    const WrapCase cases[] = {
        {180.0f, -180.0f}, {-180.0f, -180.0f}, {0.0f, 0.0f},     {179.5f, 179.5f},  {190.0f, -170.0f},
        {-190.0f, 170.0f}, {540.0f, -180.0f},  {359.0f, -1.0f},  {720.5f, 0.5f},    {-900.0f, -180.0f},
    };
    for (const WrapCase& c : cases) EXPECT_FLOAT_EQ(c.expected, WrapDegrees(c.angle)) << "angle " << c.angle;
}

// The same range in radians, [-pi, pi): 7 - 2 pi is about 0.717 and 2 pi - 4 is about 2.283. A
// result of +pi for the first case would be off by a whole turn and fail.
TEST(WrapAngle, RadiansLandInHalfOpenRange) {
    const WrapCase cases[] = {
        {kPi, -kPi}, {-kPi, -kPi}, {0.0f, 0.0f}, {3.0f, 3.0f}, {7.0f, 7.0f - 2.0f * kPi}, {-4.0f, 2.0f * kPi - 4.0f},
    };
    for (const WrapCase& c : cases) EXPECT_NEAR(c.expected, WrapRadians(c.angle), kTolerance) << "angle " << c.angle;
}

// `t` may lie outside 0 to 1: at or below 0 the result is `a`, at or above 1 it is `b`, as the
// cases with -1 and 2 show.
struct LerpCase {
    float a, b, t;
    float expected;
};

// Between the ends the result follows from the wrapped difference and is wrapped itself. From 170
// to -170 the difference -340 wraps to 20, half of it leads to 180, and that becomes -180. From
// 730 to 20 the start counts as 10, so the middle is 15.
TEST(LerpAngle, DegreesTakeTheShorterWayAndKeepEndsUnchanged) {
    const LerpCase cases[] = {
        {170.0f, -170.0f, 0.5f, -180.0f},  // through 180, not through 0
        {170.0f, -170.0f, 0.0f, 170.0f},
        {170.0f, -170.0f, 1.0f, -170.0f},
        {530.0f, 10.0f, -1.0f, 530.0f},    // ends are returned as given, not wrapped
        {0.0f, 725.0f, 2.0f, 725.0f},
        {10.0f, 30.0f, 0.25f, 15.0f},
        {-170.0f, 170.0f, 0.25f, -175.0f},
        {730.0f, 20.0f, 0.5f, 15.0f},      // whole turns of the inputs are ignored
        {-350.0f, 0.0f, 0.5f, 5.0f},
    };
    for (const LerpCase& c : cases) {
        // The limit is wider than kTolerance because floats near 170 already lie about 1.5e-5
        // apart, and near 530 about 6e-5.
        EXPECT_NEAR(c.expected, LerpAngleDegrees(c.a, c.b, c.t), 1e-4f) << c.a << " -> " << c.b << " at " << c.t;
    }
}

// From 3 to -3 the short way is 2 pi - 6, about 0.283, so the middle is 3 + 0.1416, right on the
// boundary, and is expected at its negative end. The two extra turns in the last case drop out.
TEST(LerpAngle, RadiansTakeTheShorterWayAndKeepEndsUnchanged) {
    const LerpCase cases[] = {
        {3.0f, -3.0f, 0.5f, -kPi},
        {3.0f, -3.0f, 0.0f, 3.0f},
        {3.0f, -3.0f, 1.0f, -3.0f},
        {0.1f, 0.3f, 0.5f, 0.2f},
        {0.1f + 4.0f * kPi, 0.3f, 0.5f, 0.2f},
    };
    for (const LerpCase& c : cases) {
        EXPECT_NEAR(c.expected, LerpAngleRadians(c.a, c.b, c.t), 1e-4f) << c.a << " -> " << c.b << " at " << c.t;
    }
}

// Plain acos gives NaN outside [-1, 1], which rounding can easily reach in the dot product of two
// unit vectors. EXPECT_FLOAT_EQ fails on NaN, so an unclamped result cannot pass.
TEST(SafeAcos, ClampsOutsideTheDomain) {
    const WrapCase cases[] = {
        {-2.0f, kPi}, {-1.0f, kPi}, {1.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, kHalfPi}, {0.5f, std::acos(0.5f)},
    };
    for (const WrapCase& c : cases) EXPECT_FLOAT_EQ(c.expected, SafeAcos(c.angle)) << "x " << c.angle;
}

TEST(SinCos, StoresBoth) {
    float s = 0.0f, c = 0.0f;
    SinCos(0.5f, &s, &c);
    EXPECT_FLOAT_EQ(std::sin(0.5f), s);
    EXPECT_FLOAT_EQ(std::cos(0.5f), c);
}

TEST(SinCos, MissingOutputIsReportedAndTheOtherStillStored) {
    float s = 0.0f, c = 0.0f;
    // The capture has to be open before both calls, since the report of each goes to the error
    // stream. GetCapturedStderr ends it, and the checks below come after that.
    testing::internal::CaptureStderr();
    SinCos(0.5f, &s, nullptr);
    SinCos(0.5f, nullptr, &c);
    std::string report = testing::internal::GetCapturedStderr();
    // The report quotes the condition that failed, so this text names the missing cosine output of
    // the first call and the next check the missing sine output of the second.
    EXPECT_NE(std::string::npos, report.find("returnCos != 0"));
    EXPECT_NE(std::string::npos, report.find("returnSin != 0"));
    EXPECT_FLOAT_EQ(std::sin(0.5f), s);
    EXPECT_FLOAT_EQ(std::cos(0.5f), c);
}

struct EulerCase {
    const char* name;
    CVector3 in;
    CVector3 expected;
};

// The pole limit lies between 1.5706 and 1.5707, about 0.0001 short of pi/2. Inside it the roll is
// added to the yaw and cleared, at both poles with the same sign: 0.25 + 0.5 = 0.75. The last case
// shows the order: the pitch loses its extra turn first, then the pole test applies, and the sum 3
// + 0.5 is wrapped again because it passes pi.
TEST(NormalizeEulerAngles, WrapsAndFoldsRollIntoYawAtThePoles) {
    const EulerCase cases[] = {
        {"within the limit of +pi/2", {1.5707f, 0.25f, 0.5f}, {1.5707f, 0.75f, 0.0f}},
        {"within the limit of -pi/2", {-1.5707f, 0.25f, 0.5f}, {-1.5707f, 0.75f, 0.0f}},
        {"just outside the limit", {1.5706f, 0.25f, 0.5f}, {1.5706f, 0.25f, 0.5f}},
        {"each angle wrapped", {0.1f, 4.0f, -4.0f}, {0.1f, 4.0f - 2.0f * kPi, 2.0f * kPi - 4.0f}},
        {"pole tested after wrapping", {1.5707f + 2.0f * kPi, 3.0f, 0.5f}, {1.5707f, 3.5f - 2.0f * kPi, 0.0f}},
    };
    for (const EulerCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVector3 out;
        NormalizeEulerAngles(out, c.in);
        ExpectAnglesNear(c.expected, out);
    }
}

// With one object as input and output, the roll must be read before it is cleared; otherwise the
// yaw would stay 0.25 instead of becoming 0.75.
TEST(NormalizeEulerAngles, OutputMayBeTheInput) {
    CVector3 angles = {1.5707f, 0.25f, 0.5f};
    NormalizeEulerAngles(angles, angles);
    ExpectAnglesNear({1.5707f, 0.75f, 0.0f}, angles);
}

// The second case uses six different numbers so that a swapped component changes a result. In the
// last one the pitch, atan(1e6), is within 1e-6 of pi/2, so the pole rule of NormalizeEulerAngles
// applies: yaw and roll of pi/4 each become a yaw of pi/2.
TEST(EulerFromVectorRatios, TakesAtanOfRatiosAndSkipsZeroDivisors) {
    const float quarter = kPi / 4.0f;
    struct Case {
        const char* name;
        CVector3 a, b;
        CVector3 expected;
    } const cases[] = {
        {"unit ratios", {1, 1, 1}, {1, 1, 1}, {quarter, quarter, quarter}},
        {"pairing x<-y/z, y<-z/x, z<-x/y", {1, 2, 3}, {4, 5, 6}, {std::atan(2.0f / 6), std::atan(3.0f / 4), std::atan(1.0f / 5)}},
        {"zero divisors give 0", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
        {"steep pitch folds roll into yaw", {1, 1e6f, 1}, {1, 1, 1}, {std::atan(1e6f), 2.0f * quarter, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVector3 out;
        EulerFromVectorRatios(out, c.a, c.b);
        ExpectAnglesNear(c.expected, out);
    }
}

struct DirectionCase {
    const char* name;
    CVector4 direction;
    CVector3 expected;  // pitch, yaw, third angle
};

// The expected yaws agree with atan2(x, z) after wrapping, with +z as forward and +x as right. The
// pitch is not the usual elevation: it loses the sign of y, and straight up gives pi/4, not pi/2.
TEST(DirectionToEuler, AnglesOfDirections) {
    const float pitchOfDiagonal = std::atan(1.0f / std::sqrt(2.0f));  // about 0.6155
    const float quarter = kPi / 4.0f;
    // The two extreme lengths guard the scaling. As floats, 1e20 squared overflows to infinity and
    // 1e-30 squared becomes 0, so a length taken from plain float squares would spoil the angles,
    // which must equal those of (1, 1, 1).
    const DirectionCase cases[] = {
        {"forward", {0, 0, 1, 0}, {0, 0, 0}},
        {"right", {1, 0, 0, 0}, {0, kHalfPi, 0}},
        {"left", {-1, 0, 0, 0}, {0, -kHalfPi, 0}},
        {"backward wraps to -pi", {0, 0, -1, 0}, {0, -kPi, 0}},
        {"back left wraps", {-1, 0, -1, 0}, {0, -3.0f * quarter, quarter}},
        {"forward right", {1, 0, 1, 0}, {0, quarter, quarter}},
        {"up and forward", {0, 1, 1, 0}, {pitchOfDiagonal, 0, quarter}},
        {"down and forward has the same pitch", {0, -1, 1, 0}, {pitchOfDiagonal, 0, quarter}},
        {"straight up", {0, 1, 0, 0}, {quarter, 0, 0}},
        {"straight down", {0, -1, 0, 0}, {quarter, 0, 0}},
        {"w is ignored", {1, 1, 1, 7}, {pitchOfDiagonal, quarter, pitchOfDiagonal}},
        {"zero direction", {0, 0, 0, 0}, {0, 0, 0}},
        {"very long direction", {1e20f, 1e20f, 1e20f, 0}, {pitchOfDiagonal, quarter, pitchOfDiagonal}},
        {"very short direction", {1e-30f, 1e-30f, 1e-30f, 0}, {pitchOfDiagonal, quarter, pitchOfDiagonal}},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVector3 out;
        DirectionToEuler(out, c.direction);
        ExpectAnglesNear(c.expected, out);
    }
}

}  // namespace
}  // namespace Zant::Core
