// Bounding circles and the overlap test of two quads (points in strip order:
// 0 and 1 along one side, 2 and 3 along the opposite one).
#include <gtest/gtest.h>

#include <cmath>

#include "core/mtx/mathutl.h"

namespace Zant::Core {
namespace {

CQuad Rect(float x0, float y0, float x1, float y1) { return {{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}}; }

// A square turned 45 degrees: corners r away from the centre along the axes.
CQuad Diamond(float cx, float cy, float r) { return {{{cx, cy + r}, {cx + r, cy}, {cx - r, cy}, {cx, cy - r}}}; }

TEST(QuadBoundingCircle, CentreIsTheMeanAndRadiusTheFarthestPoint) {
    CVector2 centre;
    float radius;
    QuadBoundingCircle(Rect(0, 0, 2, 2), centre, radius);
    EXPECT_FLOAT_EQ(1.0f, centre.x);
    EXPECT_FLOAT_EQ(1.0f, centre.y);
    EXPECT_FLOAT_EQ(std::sqrt(2.0f), radius);

    // Three points together pull the mean towards them; the lone one is 3 away.
    QuadBoundingCircle({{{0, 0}, {4, 0}, {0, 0}, {0, 0}}}, centre, radius);
    EXPECT_FLOAT_EQ(1.0f, centre.x);
    EXPECT_FLOAT_EQ(0.0f, centre.y);
    EXPECT_FLOAT_EQ(3.0f, radius);
}

struct OverlapCase {
    const char* name;
    CQuad a, b;
    bool overlap;
};

TEST(QuadsOverlap, EitherOrderGivesTheSameAnswer) {
    const OverlapCase cases[] = {
        {"identical", Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), true},
        {"sharing an edge", Rect(0, 0, 1, 1), Rect(1, 0, 2, 1), true},
        {"corner on the other's edge", Rect(0, 0, 2, 1), Diamond(1, 1.5f, 0.5f), true},
        {"partly covering", Rect(0, 0, 2, 2), Rect(1, 1, 3, 3), true},
        {"one inside the other", Rect(0, 0, 10, 10), Rect(4, 4, 6, 6), true},
        {"thin bars crossing, no corner inside", Rect(-5, -0.5f, 5, 0.5f), Rect(-0.5f, -5, 0.5f, 5), true},
        {"turned square over a square's side", Diamond(2.2f, 1, 0.5f), Rect(0, 0, 2, 2), true},
        // Corners meet at (1, 0) exactly where the bounding circles touch.
        {"bounding circles only touch", Diamond(0, 0, 1), Diamond(2, 0, 1), false},
        {"far apart", Rect(0, 0, 1, 1), Rect(100, 100, 101, 101), false},
        {"small gap between edges", Rect(0, 0, 1, 1), Rect(1.2f, 0, 2.2f, 1), false},
        {"parallel bars inside each other's circle", Rect(-5, 0, 5, 0.1f), Rect(-5, 1, 5, 1.1f), false},
        // Axis-aligned boxes would overlap here; the turned square does not.
        {"square beside a turned square's side", Diamond(0, 0, 1), Rect(0.6f, 0.6f, 0.8f, 0.8f), false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlap, QuadsOverlap(c.a, c.b));
        EXPECT_EQ(c.overlap, QuadsOverlap(c.b, c.a));
    }
}

}  // namespace
}  // namespace Zant::Core
