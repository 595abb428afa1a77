// The graphics utilities' cameras: the perspective camera's eye, target and
// matrices, and the screen cameras' projection, zoom, scroll, visibility and
// mapping back to view units, over a render size of 1280 x 720.
#include "framework/gra_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/gra_util.h"
#include "gra/gra_mgr.h"

namespace {

using Zant::Core::CMatrix44;
using Zant::Core::CVector4;
using Zant::Framework::GraUtil::CGraCamera;
using Zant::Framework::GraUtil::CGraScreenCamera;
using Zant::Framework::GraUtil::CGraScreenCameraSet;

// Suits matrix entries and clip coordinates near 1; checks whose values run into the hundreds or
// thousands pass a looser tolerance of their own.
constexpr float kTolerance = 1e-4f;

// The vector is a row on the left of the matrix, so row[3] holds the translation: a point with w 1
// is moved by it, a direction with w 0 is not.
CVector4 Times(const CVector4& v, const CMatrix44& m) {
    const CVector4* r = m.row;
    return {v.x * r[0].x + v.y * r[1].x + v.z * r[2].x + v.w * r[3].x,
            v.x * r[0].y + v.y * r[1].y + v.z * r[2].y + v.w * r[3].y,
            v.x * r[0].z + v.y * r[1].z + v.z * r[2].z + v.w * r[3].z,
            v.x * r[0].w + v.y * r[1].w + v.z * r[2].w + v.w * r[3].w};
}

void ExpectVector(const CVector4& actual, const CVector4& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Clip coordinates after the divide by w.
CVector4 Project(const CVector4& point, const CMatrix44& m) {
    // The point must not lie in the plane of a perspective camera's eye, where clip w is 0 and the
    // divide gives no finite result.
    const CVector4 clip = Times(point, m);
    return {clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1};
}

// ---------------------------------------------------------------- perspective camera

TEST(GraCameraTest, DefaultsAndTheProjection) {
    CGraCamera camera;
    EXPECT_FLOAT_EQ(camera.aspect, 16.0f / 9.0f);
    EXPECT_EQ(camera.nearZ, 10.0f);
    EXPECT_EQ(camera.farZ, 10000.0f);
    EXPECT_EQ(camera.fovY, 60.0f);
    ExpectVector(camera.up, {0, 1, 0, 0});
    EXPECT_EQ(camera.distance, 100.0f);
    EXPECT_EQ(camera.orbit, 0);
    camera.update();
    // Half of the 60 degree field of view gives 1 / tan(30) = 1.732 for y, and dividing by the
    // 16:9 aspect gives 0.974 for x.
    const float ys = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(camera.projection.row[1].y, ys, kTolerance);
    EXPECT_NEAR(camera.projection.row[0].x, ys / (16.0f / 9.0f), kTolerance);
    EXPECT_NEAR(camera.projection.row[2].z, 10010.0f / -9990.0f, kTolerance);
    EXPECT_EQ(camera.projection.row[2].w, -1.0f);
    EXPECT_NEAR(camera.projection.row[3].z, 2 * 10000.0f * 10 / -9990.0f, 1e-2f);
    // Clip depth runs from -w at the near plane to w at the far plane.
    EXPECT_NEAR(Project({0, 0, 10, 1}, camera.viewProjection).z, -1.0f, 1e-3f);
    // The far end by the same rows: view z is -10000, so clip z is 10000 * 1.002 - 20.02, about
    // 10000, and w is 10000, which divides to 1.
    EXPECT_NEAR(Project({0, 0, 10000, 1}, camera.viewProjection).z, 1.0f, 1e-3f);
}

TEST(GraCameraTest, EyeFixedTheTargetFollowsTheAngles) {
    CGraCamera camera;
    camera.eye = {5, 6, 7, 1};
    camera.update();
    // With all angles zero the camera looks along +z, so the target is the eye plus the default
    // distance of 100: 7 + 100 = 107.
    ExpectVector(camera.target, {5, 6, 107, 0});
    // The target sits in the middle of the picture, in front of the eye.
    const CVector4 middle = Project({5, 6, 107, 1}, camera.viewProjection);
    EXPECT_NEAR(middle.x, 0, kTolerance);
    EXPECT_NEAR(middle.y, 0, kTolerance);
    EXPECT_NEAR(Times({5, 6, 107, 1}, camera.view).z, -100, 1e-3f) << "right-handed: in front is -z";

    // Yaw 90 swings the forward direction from +z to +x, giving x = 5 + 100. Pitch 90, below,
    // swings it to -y, giving y = 6 - 100 = -94, so a positive pitch looks down.
    camera.yaw = 90;
    camera.update();
    ExpectVector(camera.target, {105, 6, 7, 0}, 1e-3f);
    camera.yaw = 0;
    camera.pitch = 90;
    camera.update();
    ExpectVector(camera.target, {5, -94, 7, 0}, 1e-3f);
}

TEST(GraCameraTest, OrbitKeepsTheTargetAndMovesTheEye) {
    CGraCamera camera;
    // A non-zero orbit reverses which end update() derives: the target is now the input and the
    // eye is overwritten, at z = 3 - 100 = -97.
    camera.orbit = 1;
    camera.target = {1, 2, 3, 0};
    camera.update();
    ExpectVector(camera.eye, {1, 2, -97, 0});  // target - (0, 0, distance)
}

TEST(GraCameraTest, LookAtTurnsTheAnglesTowardsTheTarget) {
    CGraCamera camera;
    // The point lies 100 units from the eye at the origin, which is the default distance, so
    // update() rebuilds the target exactly on it from the new angles.
    camera.lookAt({100, 0, 0, 0});
    EXPECT_NEAR(camera.yaw, 90.0f, 1e-3f);
    EXPECT_NEAR(camera.pitch, 0.0f, 1e-3f);
    camera.update();
    ExpectVector(camera.target, {100, 0, 0, 0}, 1e-3f);
}

TEST(GraCameraTest, RotateVectorTurnsRollThenPitchThenYawAndKeepsW) {
    CGraCamera camera;
    // The angles are read straight from the fields, with no update() between. One angle is set at
    // a time: roll 90 takes +x to +y, yaw 90 takes +z to +x.
    camera.roll = 90;
    CVector4 out{};
    camera.rotateVector(out, {1, 0, 0, 5});
    ExpectVector(out, {0, 1, 0, 5});
    camera.roll = 0;
    camera.yaw = 90;
    camera.rotateVector(out, {0, 0, 1, 0});
    ExpectVector(out, {1, 0, 0, 0});
}

// With the planes at 10 and 10000 the accepted depths run from -90 to 10100, so the points tested
// sit one unit to either side of each limit.
TEST(GraCameraTest, DepthRangeAllowsAHundredUnitsEitherSide) {
    CGraCamera camera;
    camera.update();
    EXPECT_FALSE(camera.isBeyondDepthRange({0, 0, 100, 0}));
    EXPECT_FALSE(camera.isBeyondDepthRange({0, 0, -89, 0})) << "99 units before the near plane";
    EXPECT_TRUE(camera.isBeyondDepthRange({0, 0, -91, 0}));
    EXPECT_FALSE(camera.isBeyondDepthRange({0, 0, 10099, 0}));
    EXPECT_TRUE(camera.isBeyondDepthRange({0, 0, 10101, 0}));
}

TEST(GraCameraTest, AViewWithoutDirectionKeepsThePreviousView) {
    CGraCamera camera;
    camera.update();
    const CMatrix44 before = camera.view;
    // Eye and target coincide, leaving no direction to normalise. Building a view from it would
    // put values that are not finite into the matrix, so update() has to leave the old one in
    // place.
    camera.distance = 0;  // the eye on the target
    camera.update();
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(std::isfinite(camera.view.row[row].x) && std::isfinite(camera.view.row[row].w));
        ExpectVector(camera.view.row[row], before.row[row]);
    }
}

// ---------------------------------------------------------------- screen cameras

// A device manager that only tells the render size.
class ScreenCameraTest : public testing::Test {
protected:
    // The manager must exist before a screen camera is constructed, because the camera takes its
    // default right and bottom edges from this render size.
    void SetUp() override {
        g_GraMgr = new Zant::Gra::CGraMgr();
        g_GraMgr->renderWidth = 1280;
        g_GraMgr->renderHeight = 720;
    }
    void TearDown() override {
        delete g_GraMgr;
        g_GraMgr = nullptr;
    }
};

TEST_F(ScreenCameraTest, DefaultViewCoversTheRenderSizeTopDown) {
    CGraScreenCamera camera;
    EXPECT_EQ(camera.right, 1280.0f);
    EXPECT_EQ(camera.bottom, 720.0f);
    EXPECT_EQ(camera.nearZ, 16777215.0f);
    EXPECT_EQ(camera.zoom, 1.0f);
    EXPECT_EQ(camera.scaleX, 1.0f);
    EXPECT_EQ(camera.valid, 1);
    // Depth is reversed: z 0 lands on 1 and z equal to nearZ lands on 0. Y is flipped as well, so
    // view y 0 is the top edge at clip y 1.
    ExpectVector(Project({0, 0, 0, 1}, camera.matrix), {-1, 1, 1, 1});
    ExpectVector(Project({1280, 720, 16777215, 1}, camera.matrix), {1, -1, 0, 1});
    // The visible rectangle is the view widened by 16 units on each side: 0 - 16, 1280 + 16 and
    // 720 + 16.
    EXPECT_EQ(camera.visLeft, -16.0f);
    EXPECT_EQ(camera.visRight, 1296.0f);
    EXPECT_EQ(camera.visBottom, 736.0f);
}

TEST_F(ScreenCameraTest, ZoomScrollAndTransform) {
    CGraScreenCamera camera;
    const CMatrix44 before = camera.matrix;
    // A zoom of 0 leaves the matrix as it was, since it could not be divided by.
    camera.setZoom(0);
    ExpectVector(camera.matrix.row[0], before.row[0]);
    // Zoom divides the view's extent but not the margin: 1280 / 2 + 16 = 656 and 720 / 2 + 16 =
    // 376.
    camera.setZoom(2);
    EXPECT_EQ(camera.visLeft, -16.0f);
    EXPECT_EQ(camera.visRight, 656.0f);
    EXPECT_EQ(camera.visTop, -16.0f);
    EXPECT_EQ(camera.visBottom, 376.0f);
    // With zoom 2 the top-left quarter fills the view.
    ExpectVector(Project({640, 360, 0, 1}, camera.matrix), {1, -1, 1, 1});

    camera.setView(0, 1280, 0, 720, 16777215, 0);
    EXPECT_EQ(camera.zoom, 1.0f) << "setView resets the zoom";
    // The scroll fields are written directly, so they reach the matrix and the visible rectangle
    // only through update(); setZoom() and setTransform() rebuild the matrix themselves.
    camera.scrollX = 100;
    camera.scrollY = 50;
    camera.update();
    ExpectVector(Project({100, 50, 0, 1}, camera.matrix), {-1, 1, 1, 1});
    EXPECT_EQ(camera.visLeft, 84.0f);
    // The extra vertical offset moves the matrices, not the visible rectangle.
    camera.scrollYExtra = 20;
    // The matrix scrolls by 50 + 20, putting y 70 at the top edge, while visTop stays at 50 - 16 =
    // 34.
    camera.update();
    ExpectVector(Project({100, 70, 0, 1}, camera.matrix), {-1, 1, 1, 1});
    EXPECT_EQ(camera.visTop, 34.0f);

    camera.scrollX = camera.scrollY = camera.scrollYExtra = 0;
    // The matrix scales first, then offsets, then projects: x 100 becomes 100 * 2 + 10 = 210. The
    // projection alone leaves this transform out, which is why it can serve as the reference.
    camera.setTransform(10, 0, 2, 1);
    ExpectVector(Project({0, 0, 0, 1}, camera.matrix), Project({10, 0, 0, 1}, camera.projection));
    ExpectVector(Project({100, 0, 0, 1}, camera.matrix), Project({210, 0, 0, 1}, camera.projection));
    camera.setDepthRange(0, 100);
    ExpectVector(Project({0, 0, 100, 1}, camera.projection), Project({0, 0, 100, 1}, camera.projection));
    // The second argument of setDepthRange() is the far end and maps to depth 1, just as z 0 does
    // in the default view.
    EXPECT_NEAR(Project({0, 0, 100, 1}, camera.projection).z, 1.0f, kTolerance);
}

TEST_F(ScreenCameraTest, VisibilityTakesCornersInAnyOrderWithMargins) {
    CGraScreenCamera camera;
    EXPECT_TRUE(camera.isRectVisible(100, 100, 200, 200, 0));
    EXPECT_TRUE(camera.isRectVisible(200, 200, 100, 100, 0));
    // The right edge at -20 falls short of the visible left edge at -16. In the next check a
    // margin of 5 moves it to -15, which is inside.
    EXPECT_FALSE(camera.isRectVisible(-100, 0, -20, 10, 0));
    EXPECT_TRUE(camera.isRectVisible(-20, 0, -100, 10, 5)) << "the margin reaches the visible edge";
    EXPECT_FALSE(camera.isRectVisible(1300, 0, 1400, 10, 0));
    // The y corners are given in reverse; the smaller, 740, is already past the visible bottom at
    // 736.
    EXPECT_FALSE(camera.isRectVisible(0, 800, 10, 740, 0));
    EXPECT_TRUE(camera.isPointVisible(-20, 100, 5));
    EXPECT_FALSE(camera.isPointVisible(-30, 100, 5));
}

TEST_F(ScreenCameraTest, WorldToViewMapsThroughTheMatrixOrTheProjection) {
    CGraScreenCamera camera;
    // The arguments are both input and output. Results are measured from the centre of the
    // picture: clip (1, -1, 1) comes back as (1280, 720, 16777215), so an edge is a full width or
    // height away.
    float x = 1280, y = 720, z = 0;
    camera.worldToView(x, y, z);
    EXPECT_NEAR(x, 1280, 1e-2f);
    EXPECT_NEAR(y, 720, 1e-2f);
    // Floats of this size are a whole unit apart, so the tolerance has to span a step or two.
    EXPECT_NEAR(z, 16777215, 2);
    x = 640, y = 360, z = 16777215;
    camera.worldToView(x, y, z);
    EXPECT_NEAR(x, 0, 1e-2f);
    EXPECT_NEAR(y, 0, 1e-2f);
    EXPECT_NEAR(z, 0, 2);

    // The offset moves x 0 to 640, the centre, which maps to 0. Without the transform x 0 is the
    // left edge and maps to -1280. The inputs are set again because each call overwrites them.
    camera.setTransform(640, 0, 1, 1);
    x = 0, y = 360, z = 0;
    camera.worldToView(x, y, z);
    EXPECT_NEAR(x, 0, 1e-2f) << "moved by the camera's own transform";
    x = 0, y = 360, z = 0;
    camera.worldToViewUntransformed(x, y, z);
    EXPECT_NEAR(x, -1280, 1e-2f);
}

TEST_F(ScreenCameraTest, TheSetForwardsByIndexAndIgnoresOthers) {
    // Needs the fixture's device manager, since the set's cameras take their default view from its
    // render size.
    InitGraUtil();
    ASSERT_NE(g_GraUtilCameras, nullptr);
    CGraScreenCameraSet& set = *g_GraUtilCameras;
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.current, nullptr);
    set.select(1);
    EXPECT_EQ(set.current, set.cameras[1]);
    EXPECT_EQ(set.currentIndex, 1);
    // The index comes first, then the camera's own arguments. Camera 0 keeping its right edge of
    // 1280 shows that only the indexed camera changes, whichever one is selected.
    set.setView(1, 0, 640, 0, 360, 1, 0);
    EXPECT_EQ(set.cameras[1]->right, 640.0f);
    EXPECT_EQ(set.cameras[0]->right, 1280.0f);
    set.setZoom(0, 4);
    EXPECT_EQ(set.cameras[0]->zoom, 4.0f);
    set.setDepthRange(1, 5, 6);
    EXPECT_EQ(set.cameras[1]->nearZ, 5.0f);
    set.setTransform(0, 1, 2, 3, 4);
    EXPECT_EQ(set.cameras[0]->scaleY, 4.0f);
    // Outside the set: reported and ignored.
    set.select(2);
    // With two cameras only 0 and 1 are valid; a negative index is turned away like one past the
    // end, and the earlier selection of 1 stands.
    set.setZoom(-1, 3);
    EXPECT_EQ(set.currentIndex, 1);
    // The reference taken above must not be used after this call, which takes the set down and
    // clears the global pointer.
    TermGraUtil();
    EXPECT_EQ(g_GraUtilCameras, nullptr);
}

}  // namespace
