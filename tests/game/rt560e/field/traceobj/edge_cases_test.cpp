/*
 * Drives move, traced and display objects through small scenes and holds each result against a
 * fixed number in a table. A scene is a captureless lambda that builds its own objects, steps them
 * by hand and returns one float, so yes-or-no checks come back as 1 or 0 and several checks or
 * values are packed into one sum. Height grows downward: a falling object's mPos[1] rises, and a
 * jump's goes negative. The objects are local to their case, but the terrain and stagger cases
 * also write globals, which they must reset before returning. The instantiation at the end turns
 * each row into a named test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "anm/anm_play.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "tests/game/rt560e/field/traceobj/edge_cases.h"

namespace {

// Counts the calls of slot 5.
class CountingObj : public clsTraceObj {
public:
    // The base version still runs after the count, so placing the object works as in clsTraceObj.
    // MoveTo0FramesCallsSlot5 expects exactly 1 straight after mMoveTo with 0 frames, without any
    // mUpdate, so a zero-length move must call this within the call itself.
    void mOnPositionSet() override {
        ++placed;
        clsTraceObj::mOnPositionSet();
    }
    int placed = 0;
};

// Returns the height after the last frame. Cases that need x, the velocity or a counter ignore the
// result and read the object, which is taken by reference and keeps its state. The defaults are
// flag 0 and carrier -1; the carried case passes carrier 3 and expects the height to stay at 40
// for 30 frames, although the object starts above its ground.
float Run(clsMoveObj& o, int frames, int32_t flag = 0, int32_t carrier = -1) {
    for (int i = 0; i < frames; ++i) o.mUpdate(flag, carrier);
    return o.mPos[1];
}

// Builds an object over ground at height 50. Because height grows downward, the distance is
// subtracted: 10 gives a start at 40, above the ground, and -6 gives 56, below it. The landing
// value decides whether the fall ends at 50 or runs on past it.
clsMoveObj Falling(float aboveGround, uint8_t landing) {
    clsMoveObj o;
    o.mGroundY = 50.0f;
    o.mSetPosition(0.0f, 50.0f - aboveGround, 0.0f);
    o.mLanding = landing;
    return o;
}

// The eight-direction sector of a unit facing 0 under a camera yawed by
// yaw radians.
float SectorUnderYaw(float yaw) {
    clsGameCamera camera;
    // Index 1 of the final angles is the yaw, in radians, while the facings set elsewhere in the
    // table are whole degrees.
    camera.mFinalAngles[1] = yaw;
    ChrAnmObj o;
    // Mode 2 selects the eight-sector split. A yaw of half a turn moves the result by four of the
    // eight sectors, from 4 to 0, since 4 + 4 wraps round at 8.
    o.mDirMode = 2;
    o.mResolveDirection(&camera);
    return float(o.mDirSector);
}

}  // namespace

// The numeric edge cases of the move, traced and display objects.
const EdgeCase kEdgeCases[] = {
    {"FallFrom10LandsOnTheGround", [] { clsMoveObj o = Falling(10, 1); return Run(o, 60); }, 50.0f},
    {"FallFrom10EndsAtRest", [] { clsMoveObj o = Falling(10, 1); Run(o, 60); return o.mVel[1]; }, 0.0f},
    {"FallWithoutLandingKeepsFalling", [] { clsMoveObj o = Falling(10, 0); return Run(o, 60) > 60.0f ? 1.f : 0.f; },
     1.0f},
    {"SixBelowClimbsFirstFrame", [] { clsMoveObj o = Falling(-6, 1); return Run(o, 1, 1); },
     56.0f + kDefaultGravity - 1.5f},
    {"SixBelowStopsOnTheGround", [] { clsMoveObj o = Falling(-6, 1); return Run(o, 10, 1); }, 50.0f},
    {"CarriedKeepsItsHeight", [] { clsMoveObj o = Falling(10, 1); return Run(o, 30, 0, 3); }, 40.0f},
    {"MoveTo4FramesFirstStep", [] { clsMoveObj o; o.mMoveTo(12, 0, 0, 4); o.mUpdate(0, -1); return o.mPos[0]; },
     3.0f},
    {"MoveTo4FramesLandsOn12", [] { clsMoveObj o; o.mMoveTo(12, 0, 0, 4); Run(o, 6); return o.mPos[0]; }, 12.0f},
    {"MoveTo0FramesAtOnce", [] { CountingObj o; o.mMoveTo(12, 0, 0, 0); return o.mPos[0]; }, 12.0f},
    {"MoveTo0FramesCallsSlot5", [] { CountingObj o; o.mMoveTo(12, 0, 0, 0); return float(o.placed); }, 1.0f},
    {"AccelInterval0ArrivesFirstFrame",
     [] { clsMoveObj o; o.mAccelMoveTo(24, 0, 0, 8, 0.5f, 0); o.mUpdate(0, -1); return o.mPos[0]; }, 24.0f},
    {"AccelInterval0FramesStillRun",
     [] { clsMoveObj o; o.mAccelMoveTo(24, 0, 0, 8, 0.5f, 0); o.mUpdate(0, -1); return float(o.mMoveFramesLeft); },
     7.0f},
    {"JumpOver1FrameIsInstant", [] { clsMoveObj o; o.mJumpTo(12, -5, 24, 20, 1); return o.mPos[2]; }, 24.0f},
    {"JumpHeightHalfUnitStaysLevel",
     [] { clsMoveObj o; o.mGravity = 0; o.mJumpTo(12, 0, 0, 0.5f, 10); Run(o, 5); return o.mPos[1]; }, 0.0f},
    {"JumpRisesBeforeItsApex",
     [] { clsMoveObj o; o.mGroundY = 0; o.mJumpTo(12, 0, 0, 20, 20); Run(o, 5); return o.mPos[1] < -5 ? 1.f : 0.f; },
     1.0f},
    {"JumpLandsOnTheGround",
     [] { clsMoveObj o; o.mGroundY = 0; o.mJumpTo(12, 0, 0, 20, 20); return Run(o, 40); }, 0.0f},
    {"SnapX25To30", [] { clsMoveObj o; o.mPos[0] = 25; gSnapToCellCentre(&o); return o.mPos[0]; }, 30.0f},
    {"SnapX23To18", [] { clsMoveObj o; o.mPos[0] = 23; gSnapToCellCentre(&o); return o.mPos[0]; }, 18.0f},
    {"SnapStopsSideways",
     [] { clsMoveObj o; o.mVel[2] = 2; o.mPos[2] = 5; gSnapToCellCentre(&o); return o.mVel[2] + o.mPos[2]; }, 6.0f},
    {"CellXOfMinus5Is0", [] { clsMoveObj o; o.mPos[0] = -5; return float(o.mGetCellX()); }, 0.0f},
    {"CellOfMinus5IsMinus1",
     [] { clsMoveObj o; o.mPos[0] = -5; int32_t x = 0; o.mGetCell(&x, nullptr); return float(x); }, -1.0f},
    {"CellXOfSize10", [] { clsMoveObj o; o.mPos[0] = 35; return float(o.mGetCellX(10)); }, 3.0f},
    {"PlaceAtCellCentre", [] { clsMoveObj o; o.mPlaceAtCell(3u | (5u << 16)); return o.mPos[0] * 100 + o.mPos[2]; },
     4266.0f},
    {"GravityNegativeIsDefault", [] { clsMoveObj o; o.mSetGravity(-1, false); return o.mGravity; }, kDefaultGravity},
    {"CurveLinearHalfway",
     [] { clsMoveObj o; o.mCurveMoveLinear(20, 0, 0, 4); Run(o, 2); return o.mPos[0]; }, 10.0f},
    {"CurveEaseInQuarter",
     [] { clsMoveObj o; o.mGravity = 0; o.mCurveMoveEaseIn(16, 0, 0, 4); Run(o, 2); return o.mPos[0]; }, 4.0f},
    {"CurveArcEndsOnTarget",
     [] { clsMoveObj o; o.mCurveMoveArc(12, 6, 0, -20, 8); Run(o, 8); return o.mPos[1]; }, 6.0f},
    {"CurveArcPeaksAtApex",
     [] {
         clsMoveObj o;
         o.mCurveMoveArc(12, 0, 0, -20, 10);
         // The start height is 0 and up is negative, so the highest point is the smallest value
         // seen.
         float top = 0;
         // Looks at the height after every frame, because the end position alone would not show
         // the apex. The expected -20 is met only if one of the ten frames falls on the apex
         // itself, so changing the frame count can change the answer.
         for (int i = 0; i < 10; ++i) { o.mUpdate(0, -1); top = std::fmin(top, o.mPos[1]); }
         return top;
     },
     -20.0f},
    {"CurveEndsTheCurveMode", [] { clsMoveObj o; o.mCurveMoveArc(12, 0, 0, -20, 8); Run(o, 8); return float(o.mCurveMode); },
     0.0f},
    {"OrbitQuarterTurn",
     [] {
         clsMoveObj o;
         o.mGravity = 0;
         o.mSetPosition(0, 0, 10);
         // Circles the origin at radius 10, turning 90 degrees over 4 frames. The object starts at
         // z = 10 and should end at x = -10, which also fixes the direction of the turn.
         o.mStartOrbit(nullptr, 0, 10, 0, 90, 4, 0);
         Run(o, 4);
         // Rounds to hundredths, since the error of the turn may exceed the 0.0001 the test
         // allows: -9.998 becomes -999.8, then -1000, then -10.
         return std::round(o.mPos[0] * 100) / 100;
     },
     -10.0f},
    {"OrbitAtOnce",
     [] { clsMoveObj o; o.mSetPosition(0, 0, 10); o.mStartOrbit(nullptr, 0, 5, 0, 180, 0, 0); return o.mPos[2]; },
     -5.0f},
    {"AttachToOwnChildUnlinksFromOldParent",
     [] {
         clsTraceObj a, b, c;
         b.mAttachTo(&a, 1, 0, 0);
         c.mAttachTo(&b, 1, 0, 0);
         // The chain is a, then b, then c, so hanging b under c would close a loop. The link is
         // not made, yet b still loses its old parent a.
         b.mAttachTo(&c, 0, 0, 0);
         // Each check has its own weight, so a wrong sum tells which one failed: 1 for b without a
         // parent, 2 for a without a child, 4 for c still under b. A result of 5 would mean a
         // still points at a child.
         return float((b.mParent == nullptr) + 2 * (a.mChild == nullptr) + 4 * (c.mParent == &b));
     },
     7.0f},
    {"AttachToItselfDetaches",
     [] {
         clsTraceObj a, b;
         b.mAttachTo(&a, 1, 0, 0);
         // Attaching an object to itself answers true and leaves it without a parent, hence 1 + 2
         // = 3.
         const bool answer = b.mAttachTo(&b, 0, 0, 0);
         return float(answer + 2 * (b.mParent == nullptr));
     },
     3.0f},
    {"KeepWorldRefusesDescendant",
     [] {
         clsTraceObj a, b, c;
         b.mAttachTo(&a, 1, 0, 0);
         c.mAttachTo(&b, 1, 0, 0);
         // The same loop as in the case with the old parent, but through mAttachKeepWorld. Here
         // too b ends without a parent, while c stays attached to b.
         b.mAttachKeepWorld(&c);
         return float((b.mParent == nullptr) + 2 * (c.mParent == &b));
     },
     3.0f},
    {"Order6IsScaleOnly",
     [] {
         clsTraceObj o;
         o.mSetRotationOrder(6);
         o.mScaleTo(2, 2, 2, 0, 1, 1);
         // Would fill the cells off the diagonal if order 6 applied it. Scale and rotation are
         // both given 0 frames, so they must be in force when the matrix is built without an
         // update in between.
         o.mRotateTo(1, 1, 1, 0, 1, 1);
         stcTovMatrix m;
         o.mBuildLocalMatrix(&m);
         // Adds one scale cell and one off-diagonal cell from each row: 2 + 0 + 0 + 0 for a pure
         // scale.
         return m.m[0][0] + m.m[0][1] + m.m[1][2] + m.m[2][0];
     },
     2.0f},
    {"RotationOrderMirroredInOddQuarter",
     [] { clsTraceObj o; o.mSetRotationOrderForAngle(0, 1.6f); return float(o.mRotationOrder); }, 3.0f},
    {"RotationOrderKeptInEvenQuarter",
     [] { clsTraceObj o; o.mSetRotationOrderForAngle(4, 0.1f); return float(o.mRotationOrder); }, 4.0f},
    {"RotateToTakesTheShorterWay",
     [] { clsTraceObj o; o.mRotateTo(0, 6.0f, 0, 0, 1, 1); o.mRotateTo(0, 0.2f, 0, 4, 1, 1); return o.mRotationTween.mTarget[1]; },
     0.2f + 2.0f * 3.14159265f},
    {"SnapToGroundReadsTheTerrain",
     [] {
         terraintest::ResetFlatMap(4, 4);
         // Raises a single cell by 24, so the answer also proves that the right cell was read.
         g_HexMap.mSetCellHeight(1, 2, -24);
         clsMoveObj o;
         // The centre of cell (1, 2): cells are 12 wide, so 1 * 12 + 6 = 18 and 2 * 12 + 6 = 30.
         o.mSetPosition(18, 0, 30);
         o.mSnapToGround();
         // The map is global, so without this the raised cell would still be there for later
         // cases. The object's own height is already set and is read afterwards.
         terraintest::ResetFlatMap(0, 0);
         return o.mPos[1];
     },
     -24.0f},
    // Display object: facing, turns, sectors, angles, lifetime, shadow.
    {"Facing181IsMinus179", [] { ChrAnmObj o; o.mSetFacing(181); return float(o.mFacing); }, -179.0f},
    {"FacingMinus180Is180", [] { ChrAnmObj o; o.mSetFacing(-180); return float(o.mFacing); }, 180.0f},
    {"Facing540Is180", [] { ChrAnmObj o; o.mSetFacing(540); return float(o.mFacing); }, 180.0f},
    {"FacingMinus900IsMinus180Wrapped", [] { ChrAnmObj o; o.mSetFacing(-900); return float(o.mFacing); }, 180.0f},
    {"Turn170ToMinus170TakesOneFrame",
     [] { ChrAnmObj o; o.mSetFacing(170); o.mTurnTo(-170); return float(o.mTurnTotal); }, 1.0f},
    {"Turn170ToMinus170GoesPositive",
     [] { ChrAnmObj o; o.mSetFacing(170); o.mTurnTo(-170); o.mStepTurn(nullptr); return float(o.mFacing); }, -170.0f},
    {"Turn0To14IsImmediate", [] { ChrAnmObj o; o.mTurnTo(14); return float(o.mFacing * 100 + o.mTurnTotal); },
     1400.0f},
    {"Turn0To180Takes12Frames", [] { ChrAnmObj o; o.mTurnTo(180); return float(o.mTurnTotal); }, 12.0f},
    {"Turn0To180After11Frames",
     [] { ChrAnmObj o; o.mTurnTo(180); for (int i = 0; i < 11; ++i) o.mStepTurn(nullptr); return float(o.mFacing); },
     165.0f},
    {"Turn0To180EndsAt180",
     [] { ChrAnmObj o; o.mTurnTo(180); for (int i = 0; i < 12; ++i) o.mStepTurn(nullptr); return float(o.mFacing); },
     180.0f},
    {"Turn0ToMinus90GoesNegative",
     [] { ChrAnmObj o; o.mTurnTo(-90); for (int i = 0; i < 6; ++i) o.mStepTurn(nullptr); return float(o.mFacing); },
     -90.0f},
    {"EightSectorsYaw0Facing0IsSector4",
     [] { ChrAnmObj o; o.mDirMode = 2; o.mResolveDirection(nullptr); return float(o.mDirSector); }, 4.0f},
    {"EightSectorsYaw0Facing0IsVariant8",
     [] { ChrAnmObj o; o.mDirMode = 2; o.mMotionCode = 100; o.mResolveDirection(nullptr); return float(o.mMotionId); },
     1008.0f},
    {"EightSectorsFacing90IsMirrored",
     [] {
         ChrAnmObj o;
         o.mDirMode = 2;
         o.mMotionCode = 100;
         o.mSetFacing(90);
         o.mResolveDirection(nullptr);
         // The id is the motion code times 10 plus a variant, negative when mirrored: 100 * 10 + 4
         // gives -1004. Facing 0 gives 1008, unmirrored.
         return float(o.mMotionId);
     },
     -1004.0f},
    {"FourSectorsFacing0",
     [] { ChrAnmObj o; o.mDirMode = 1; o.mMotionCode = 10; o.mResolveDirection(nullptr); return float(o.mMotionId); },
     -107.0f},
    {"FourSectorsMode4Sector3",
     [] {
         ChrAnmObj o;
         o.mDirMode = 4;
         o.mMotionCode = 10;
         o.mSetFacing(90);
         o.mResolveDirection(nullptr);
         // Four-sector ids are built the same way: 10 * 10 + 3 = 103, with no mirroring here.
         return float(o.mMotionId);
     },
     103.0f},
    // A yaw a script left not finite, or beyond whole degrees, turns the
    // units as a yaw of 0 does (the sector of the first case above).
    {"EightSectorsUnderAYawNotANumberAsUnderYaw0", [] { return SectorUnderYaw(std::nanf("")); }, 4.0f},
    {"EightSectorsUnderAnInfiniteYawAsUnderYaw0", [] { return SectorUnderYaw(-INFINITY); }, 4.0f},
    {"EightSectorsUnderAYawBeyondWholeDegreesAsUnderYaw0", [] { return SectorUnderYaw(4.0e12f); }, 4.0f},
    {"EightSectorsUnderAHalfTurnYawIs0", [] { return SectorUnderYaw(3.14159265f); }, 0.0f},
    {"Mode8MotionUsesFourSectors",
     [] { ChrAnmObj o; o.mDirMode = 2; o.mMotionCode = 8; o.mResolveDirection(nullptr); return float(o.mDirSector); },
     2.0f},
    {"OtherModeKeepsTheMotionId",
     [] { ChrAnmObj o; o.mDirMode = 3; o.mMotionId = 55; o.mResolveDirection(nullptr); return float(o.mMotionId); }, 55.0f},
    {"StaggerOffsetIsUnitIndexOver4",
     [] {
         ChrAnmObj o;
         // Not a multiple of 4, so the case also fixes the rounding: 13 / 4 gives 3 as a whole
         // number.
         o.mUnitIndex = 13;
         o.mDirMode = 1;
         g_ChrAnmGameState.mStagger = 1;
         o.mResolveDirection(nullptr);
         // This state is shared by the display objects, so a stagger left on could give later
         // cases a frame offset.
         g_ChrAnmGameState.mStagger = 0;
         return float(o.mFrameOffset);
     },
     3.0f},
    {"FacingDirection45Is1", [] { ChrAnmObj o; o.mSetFacing(45); return float(o.mGetFacingDirection()); }, 1.0f},
    {"FacingDirectionMinus46Is3", [] { ChrAnmObj o; o.mSetFacing(-46); return float(o.mGetFacingDirection()); }, 3.0f},
    {"FacingDirection135Is2", [] { ChrAnmObj o; o.mSetFacing(135); return float(o.mGetFacingDirection()); }, 2.0f},
    {"TurnQuarterReadsTheTarget", [] { ChrAnmObj o; o.mTurnTo(90); return float(o.mGetTurnQuarter()); }, 1.0f},
    {"KeypadDirectionFacing0", [] { ChrAnmObj o; return float(o.mGetKeypadDirection(nullptr)); }, 8.0f},
    {"DiagonalDirectionFacing0", [] { ChrAnmObj o; return float(o.mGetDiagonalDirection(nullptr)); }, 9.0f},
    {"Normalise540", [] { return float(gNormaliseAngle180(540)); }, -180.0f},
    {"Normalise181", [] { return float(gNormaliseAngle180(181)); }, -179.0f},
    {"NormaliseMinus181", [] { return float(gNormaliseAngle180(-181)); }, 179.0f},
    {"Normalise180", [] { return float(gNormaliseAngle180(180)); }, 180.0f},
    {"NormaliseMinus180", [] { return float(gNormaliseAngle180(-180)); }, -180.0f},
    {"Snap45", [] { return float(gSnapAngleTo90(45)); }, 0.0f},
    {"Snap46", [] { return float(gSnapAngleTo90(46)); }, 90.0f},
    {"SnapMinus46", [] { return float(gSnapAngleTo90(-46)); }, -90.0f},
    {"SnapMinus60", [] { return float(gSnapAngleTo90(-60)); }, -90.0f},
    {"Snap225", [] { return float(gSnapAngleTo90(225)); }, -90.0f},
    {"ComposeAnimId", [] { return float(gComposeAnimId(-1, 200)); }, 109.0f},
    {"RemoveTimer1EndsAtTheNextStep",
     [] { ChrAnmObj o; o.mActive = 1; o.mRemoveTimer = 1; return float(o.mStepLifetime() * 10 + o.mActive); }, 10.0f},
    {"RemoveTimer2WaitsAFrame",
     [] { ChrAnmObj o; o.mActive = 1; o.mRemoveTimer = 2; return float(o.mStepLifetime() * 10 + o.mActive); }, 1.0f},
    {"ShadowMode0ClearsTheShadowEveryFrame",
     [] {
         clsAnimPlayManager manager{};
         ChrAnmObj o;
         o.mInitAnimState(1);
         o.mAnim = &manager;
         o.mShadowMode = 0;
         float sum = 0;
         for (int i = 0; i < 2; ++i) {
             // Refilled in each round, so both frames have to clear the size. If only the first
             // did, the sum would be 10.
             manager.shadowWidth = manager.shadowDepth = 5;
             o.mUpdateDepthAndShadow(50);
             sum += manager.shadowWidth + manager.shadowDepth;
         }
         // The manager is a local of this case, so the object must let go of it before both go out
         // of scope.
         o.mAnim = nullptr;
         return sum;
     },
     0.0f},
    {"OddRemoveTimerSkipsTheDepth",
     [] { ChrAnmObj o; o.mInitAnimState(1); o.mRemoveTimer = 3; o.mUpdateDepthAndShadow(80); return o.mDepthValue; },
     0.0f},
    {"ShadowTweenIsLinear",
     [] {
         ChrAnmObj o;
         o.mInitAnimState(1);
         o.mTweenShadowSize(3, 1, 4);
         // The tween is advanced by hand: one step, then the evaluation that works out the value
         // for that frame. Only one of the four frames has passed, so a linear tween is a quarter
         // of the way.
         o.mShadowSize.mStepFrame();
         o.mShadowSize.mEval();
         return o.mGetShadowWidth();
     },
     7.5f},
    {"ScaleFadeReachesItsTargetExactly",
     [] {
         stcVec4Fade f{};
         // Targets are given in hundredths, so 30 stands for 0.3. Three steps use up the three
         // frames, and the value must then sit on the target.
         gVec4FadeStart(&f, 30, 0, 0, 0, 3);
         for (int i = 0; i < 3; ++i) gVec4FadeStep(&f);
         return f.mCurrent[0];
     },
     0.3f},
    {"CustomScaleAnswersTheFade",
     [] {
         ChrAnmObj o;
         o.mCustomScale = 1;
         // With 0 frames the fade must hold its target at once, as no step follows. 250 hundredths
         // come back as a scale of 2.5.
         gVec4FadeStart(&o.mScaleFade, 250, 100, 100, 0, 0);
         float s[3];
         o.mGetScale(s);
         return s[0];
     },
     2.5f},
};


// The row names become the test names, so a new row needs a unique name made of letters, digits
// and underscores, or GoogleTest refuses it.
INSTANTIATE_TEST_SUITE_P(Objects, EdgeCaseTest, ::testing::ValuesIn(kEdgeCases), EdgeCaseName);
