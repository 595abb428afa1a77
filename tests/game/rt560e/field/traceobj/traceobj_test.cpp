/*
 * Checks how a trace object moves, links to others and builds its matrices. Small trees of objects
 * are built on the stack, the topmost one is updated, and the positions it hands down to its
 * descendants are read back. For turned and scaled trees the expected values come from a separate
 * double-precision matrix product written out in this file, run once for each rotation order. The
 * arc path test also depends on the global arc slots, which have to be initialised first and
 * stepped by the test itself.
 */
#include "game/rt560e/field/traceobj/traceobj.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/wrap/tisk/common/tov_math.h"


TEST(TraceObj, ReleaseLinksUnlinksTheChainOfFirstChildrenOnly) {
    clsTraceObj root, a, b, a1, a2;
    a.mAttachTo(&root, 0, 0, 0);
    a1.mAttachTo(&a, 0, 0, 0);
    a2.mAttachTo(&a, 0, 0, 0);  // a2 is now a's first child, a1 its next
    b.mAttachTo(&a2, 0, 0, 0);
    a.mReleaseLinks();
    EXPECT_EQ(root.mChild, nullptr);
    EXPECT_EQ(a.mParent, nullptr);
    EXPECT_EQ(a2.mParent, nullptr) << "the first child is unlinked";
    EXPECT_EQ(b.mParent, nullptr) << "and its own first child before it";
    EXPECT_EQ(a1.mParent, &a) << "a further child stays linked";
    // Taking a2 out moves a1 up to the head of a's list. The release went down through a2 to b and
    // never sideways to a1.
    EXPECT_EQ(a.mChild, &a1);
}

TEST(TraceObj, AnAttachedObjectMovesOnlyWithItsParent) {
    clsTraceObj parent, child;
    parent.mGravity = child.mGravity = 0;
    child.mAttachTo(&parent, 0, 0, 5);
    // The child's own velocity has no effect while it is attached, so its update must leave x at 0
    // instead of moving it to 3.
    child.mVel[0] = 3;
    EXPECT_EQ(child.mUpdate(0, -1), 0);
    EXPECT_FLOAT_EQ(child.mPos[0], 0);
    // The move is spread over two frames, so one update covers half of it: 10 / 2 = 5.
    parent.mMoveTo(10, 0, 0, 2);
    parent.mUpdate(0, -1);
    EXPECT_FLOAT_EQ(parent.mPos[0], 5);
    EXPECT_FLOAT_EQ(child.mPos[0], 5) << "the parent places it at its offset";
    EXPECT_FLOAT_EQ(child.mPos[2], 5);
}

TEST(TraceObj, KeepWorldAttachKeepsThePlaceUnderATurnedParent) {
    clsTraceObj parent, child;
    parent.mSetPosition(10, 0, 10);
    parent.mRotateTo(0, 1.0f, 0, 0, 1, 1);
    parent.mScaleTo(2, 2, 2, 0, 1, 1);
    child.mSetPosition(13, -4, 7);
    // The gap between the two is (3, -4, -3). Kept as a plain offset, it would come back doubled
    // and turned by one radian, so the attach has to undo the parent's scale and rotation.
    child.mAttachKeepWorld(&parent);
    EXPECT_EQ(child.mParent, &parent);
    EXPECT_NEAR(child.mPos[0], 13, 1e-4);
    EXPECT_NEAR(child.mPos[1], -4, 1e-4);
    EXPECT_NEAR(child.mPos[2], 7, 1e-4);
}

TEST(TraceObj, AnArcPathRunsItsFramesAndFreesItsSlot) {
    gInitArcMotions();
    clsMoveObj o;
    o.mGravity = 0;
    o.mStartArcPath(24, 0, 0, 4, 50, 90, 10, 0);
    ASSERT_EQ(o.mPathMode, 2);
    EXPECT_EQ(gCountArcMotions(), 1);
    for (int i = 0; i < 4; ++i) {
        // The shared motions are stepped before the object, which then takes its place from its
        // slot. After the fourth pass the path has ended and the slot is given back, 255 meaning
        // that the object holds none.
        gUpdateArcMotions();
        o.mUpdate(0, -1);
    }
    EXPECT_EQ(o.mPathMode, 0);
    EXPECT_EQ(o.mArcSlot, 255);
    EXPECT_EQ(gCountArcMotions(), 0);
    EXPECT_NEAR(o.mPos[0], 24, 1e-3);
}

TEST(TraceObj, ANullMatrixIsReportedAndIgnored) {
    clsTraceObj o;
    testing::internal::CaptureStderr();
    o.mBuildLocalMatrix(nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("pMatrix != NULL"), std::string::npos);
    // The reported text is matched literally, number included, so a change to either has to be
    // made here as well.
    EXPECT_NE(err.find("traceobj:525"), std::string::npos);
}

namespace {

// The reference: plain 3 x 3 products written out here, row vectors, scale
// first, then the order's three axis rotations.
struct M3 {
    double m[3][3];
};

// With row vectors the left factor acts first: v * Mul(a, b) applies a, then b.
M3 Mul(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Axes 0, 1 and 2 are X, Y and Z. A turn about Z takes (1, 0, 0) to (c, s, 0), and one about Y
// takes it to (c, 0, -s).
M3 Axis(int axis, double a) {
    const double c = std::cos(a), s = std::sin(a);
    if (axis == 0) return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
    if (axis == 1) return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

M3 Local(const float scale[3], const float rot[3], int order) {
    static const char* kNames[6] = {"ZXY", "ZYX", "XYZ", "XZY", "YXZ", "YZX"};
    M3 m{{{scale[0], 0, 0}, {0, scale[1], 0}, {0, 0, scale[2]}}};
    // The letters are applied from left to right, so order 0 turns about Z, then X, then Y. The
    // angle is picked by axis, not by its place in the name.
    for (const char* p = kNames[order]; *p != 0; ++p) {
        const int axis = *p - 'X';
        m = Mul(m, Axis(axis, rot[axis]));
    }
    return m;
}

void Apply(double out[3], const float v[3], const M3& m) {
    for (int c = 0; c < 3; ++c) out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c];
}

class ParentChain : public ::testing::TestWithParam<int> {};

}  // namespace

// Root -> child -> grandchild, every link turned and scaled: the child sits at
// the root's position plus its offset times the root's local matrix, and the
// grandchild at the child's plus its offset times the child's local matrix
// times the root's.
TEST_P(ParentChain, PlacesEachLinkByTheReferenceProduct) {
    const int order = GetParam();
    clsTraceObj root, child, grand;
    root.mGravity = child.mGravity = grand.mGravity = 0;
    // Uneven scales and three different angles keep the six orders from giving the same matrix, so
    // a mixed-up order shows.
    const float rootScale[3] = {2.0f, 0.5f, 1.5f}, rootRot[3] = {0.3f, -0.7f, 1.1f};
    const float childScale[3] = {1.0f, 3.0f, 0.5f}, childRot[3] = {-0.4f, 0.9f, 0.2f};
    const float childOffset[3] = {4.0f, -2.0f, 7.0f}, grandOffset[3] = {-3.0f, 5.0f, 1.0f};
    for (clsTraceObj* o : {&root, &child}) o->mSetRotationOrder(order);
    root.mSetPosition(100.0f, -10.0f, 50.0f);
    root.mScaleTo(rootScale[0], rootScale[1], rootScale[2], 0, 1, 1);
    root.mRotateTo(rootRot[0], rootRot[1], rootRot[2], 0, 1, 1);
    child.mScaleTo(childScale[0], childScale[1], childScale[2], 0, 1, 1);
    child.mRotateTo(childRot[0], childRot[1], childRot[2], 0, 1, 1);
    child.mAttachTo(&root, childOffset[0], childOffset[1], childOffset[2]);
    grand.mAttachTo(&child, grandOffset[0], grandOffset[1], grandOffset[2]);
    // The root was at x 100 when the links were made. Only the update brings it to 112, so the
    // expected places can't be left over from attaching.
    root.mMoveTo(112.0f, -10.0f, 50.0f, 1);
    root.mUpdate(0, -1);

    const M3 rootLocal = Local(rootScale, rootRot, order);
    const M3 passed = Mul(Local(childScale, childRot, order), rootLocal);
    double c[3], g[3];
    Apply(c, childOffset, rootLocal);
    Apply(g, grandOffset, passed);
    const double childAt[3] = {112.0 + c[0], -10.0 + c[1], 50.0 + c[2]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(child.mPos[i], childAt[i], 1e-3) << "child axis " << i;
        EXPECT_NEAR(grand.mPos[i], childAt[i] + g[i], 1e-3) << "grandchild axis " << i;
    }

    // The world matrix of a child is its parent's times its own local one.
    stcTovMatrix world;
    child.mBuildWorldMatrix(&world);
    // The factors stand in the opposite order to those of passed. With these scales and angles the
    // two products differ, so one can't be used for the other.
    const M3 expected = Mul(rootLocal, Local(childScale, childRot, order));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(world.m[i][j], expected.m[i][j], 1e-4) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(EachOrder, ParentChain, ::testing::Range(0, 6));

// If the root's turn reached the child, its offset (5, 0, 0) would become about (1.81, 0, -4.66).
TEST(TraceObj, WithoutInheritTheOffsetIsNotTurnedAndNoMatrixIsPassedOn) {
    clsTraceObj root, child, grand;
    root.mGravity = child.mGravity = grand.mGravity = 0;
    root.mRotateTo(0, 1.2f, 0, 0, 1, 1);
    child.mSetInheritTransform(0);
    child.mPassOn = 0;
    child.mAttachTo(&root, 5, 0, 0);
    grand.mAttachTo(&child, 0, 0, 3);
    root.mUpdate(0, -1);
    EXPECT_FLOAT_EQ(child.mPos[0], 5);
    EXPECT_FLOAT_EQ(child.mPos[2], 0);
    EXPECT_FLOAT_EQ(grand.mPos[0], 5) << "the identity is passed on";
    EXPECT_FLOAT_EQ(grand.mPos[2], 3);
}
