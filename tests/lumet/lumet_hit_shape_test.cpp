// Hit shapes: the overlap table of quads and circles, the pool's limit, the
// group mask, and the debug outlines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumet/hit_shape.h"

namespace {

using namespace Zant::Lumet;

// Pins the hit-shape geometry and the shared shape pool through small shapes whose answers can be
// worked out by hand. Two builders fill shape records directly, without touching the pool, and
// feed the overlap table and the outline checks. The pool test goes through shape lists instead,
// which take records from one global pool, so it sets the pool up first and hands everything back
// before ending it.
CLumetHitShape Quad(float x0, float y0, float x1, float y1, float px = 0, float py = 0) {
    CLumetHitShape s{};
    s.kind = kLumetHitQuad;
    const float d[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    for (int i = 0; i < 8; ++i) s.data[i] = d[i];
    s.positionX = px;
    s.positionY = py;
    return s;
}

// A circle is stored as its centre plus a full width and height, so the radius is doubled here:
// radius 2 is written as 4 and 4.
CLumetHitShape Circle(float cx, float cy, float radius, float px = 0, float py = 0) {
    CLumetHitShape s{};
    s.kind = kLumetHitCircle;
    s.data[0] = cx;
    s.data[1] = cy;
    s.data[2] = s.data[3] = 2.0f * radius;
    s.positionX = px;
    s.positionY = py;
    return s;
}

struct OverlapCase {
    const char* name;
    CLumetHitShape a, b;
    bool overlap;
};

class LumetOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Both argument orders are checked, because a quad against a circle could give a different answer
// from the circle against the quad.
TEST_P(LumetOverlap, MatchesTheTable) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(LumetShapesOverlap(c.a, c.b), c.overlap);
    EXPECT_EQ(LumetShapesOverlap(c.b, c.a), c.overlap);
}

// The two boundary rules differ. Circles at distance 5 with radii 3 + 2 just touch and do not
// overlap, while a quad corner at (3, 4), exactly 5 from the centre of a circle of radius 5, does.
INSTANTIATE_TEST_SUITE_P(
    Table, LumetOverlap,
    ::testing::Values(OverlapCase{"CirclesTouchingDoNotOverlap", Circle(0, 0, 3), Circle(5, 0, 2), false},
                      OverlapCase{"CirclesCrossing", Circle(0, 0, 3), Circle(4.9f, 0, 2), true},
                      OverlapCase{"CirclesApart", Circle(0, 0, 1), Circle(0, 9, 1), false},
                      OverlapCase{"CirclePlacedByPosition", Circle(0, 0, 1), Circle(0, 9, 1, 0, -8), true},
                      OverlapCase{"QuadCornerExactlyAtRadius", Quad(3, 4, 10, 10), Circle(0, 0, 5), true},
                      OverlapCase{"QuadCornerJustOutside", Quad(3.01f, 4.01f, 10, 10), Circle(0, 0, 5), false},
                      OverlapCase{"QuadEdgeCrossesCircle", Quad(-10, 2, 10, 10), Circle(0, 0, 3), true},
                      OverlapCase{"CircleInsideQuad", Quad(-10, -10, 10, 10), Circle(1, 1, 0.5f), true},
                      OverlapCase{"QuadBesideCircle", Quad(4, -1, 6, 1), Circle(0, 0, 3), false},
                      OverlapCase{"QuadsOverlap", Quad(0, 0, 4, 4), Quad(2, 2, 6, 6), true},
                      OverlapCase{"QuadsApart", Quad(0, 0, 4, 4), Quad(10, 0, 14, 4), false},
                      OverlapCase{"QuadMovedOntoQuad", Quad(0, 0, 4, 4), Quad(10, 0, 14, 4, -8, 0), true}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST(LumetHitShapePool, StopsAtItsLimitAndGroupsSetMaskBits) {
    InitLumetHitShapePool();
    const float extents[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    LumetHitShapeList a, b;
    EXPECT_TRUE(a.add(kLumetHitQuad, 3, extents, 0, 0));
    EXPECT_TRUE(a.add(kLumetHitQuad, 16, extents, 0, 0));  // exists, sets no bit
    EXPECT_EQ(a.groupMask, 1u << 3);
    // Starts at 2 for the shapes the first list already took, so the final count equals the whole
    // pool.
    int32_t made = 2;
    while (b.add(kLumetHitQuad, 1, extents, 0, 0)) ++made;
    EXPECT_EQ(made, kLumetHitShapePoolSize);
    EXPECT_EQ(LumetHitShapesInUse(), kLumetHitShapePoolSize);
    EXPECT_EQ(TakeLumetHitShape(), nullptr);
    EXPECT_TRUE(LumetHitTest(a.first, 3, b.first, 1));
    // The same shapes as the line above, so the group alone decides: the first list has no shape
    // in group 2.
    EXPECT_FALSE(LumetHitTest(a.first, 2, b.first, 1));
    b.clear();
    EXPECT_EQ(LumetHitShapesInUse(), 2);
    EXPECT_EQ(b.groupMask, 0u);
    CLumetHitShape* again = TakeLumetHitShape();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->kind, 0);  // taken records are zeroed
    ReturnLumetHitShapes(again);
    a.clear();
    EXPECT_EQ(LumetHitShapesInUse(), 0);
    TermLumetHitShapePool();
}

TEST(LumetHitShapeDebug, ColoursAndOutlines) {
    EXPECT_EQ(LumetHitShapeColour(0, 0x80), 0x800000FFu);
    EXPECT_EQ(LumetHitShapeColour(4, 0xFF), 0xFFFFFF00u);
    EXPECT_EQ(LumetHitShapeColour(6, 0), 0x0000FF7Fu);
    EXPECT_EQ(LumetHitShapeColour(40, 0), LumetHitShapeColour(6, 0));
    float points[16];
    const CLumetHitShape q = Quad(0, 0, 2, 1, 10, 20);
    // Four corners give five points, the first repeated to close the line. The corners are stored
    // row by row but must come out in ring order, moved by the position: (2, 1) becomes (12, 21).
    ASSERT_EQ(LumetHitShapeOutline(q, 0, points, 8), 5);
    const float closed[10] = {10, 20, 12, 20, 12, 21, 10, 21, 10, 20};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(points[i], closed[i]) << i;
    const CLumetHitShape c = Circle(1, 1, 2);
    ASSERT_EQ(LumetHitShapeOutline(c, 4, points, 8), 8);
    EXPECT_FLOAT_EQ(points[2], 3.0f);   // first spoke along x
    EXPECT_NEAR(points[7], 3.0f, 1e-5f);  // second along y
    EXPECT_EQ(LumetHitShapeOutline(c, 0, points, 8), 0);
    EXPECT_FLOAT_EQ(LumetHitShapeRadius(q), -1.0f);
}

}  // namespace
