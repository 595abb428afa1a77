/*
 * Drives a cursor that is shown either as a pointer or as the party leader walking the map.
 * mUpdate turns buttons, stick or mouse into a velocity; mPushOutOfUnits and mBlockAtEdges then
 * correct that velocity, so they belong after it and before the position moves, while mUpdateJump
 * sets the vertical part. A mouse click can leave a walk target that later updates follow until it
 * is reached, given up or overruled by direct input. While mMouseDriven is set, a separate mouse
 * point answers for the cursor's position.
 */
#include "game/rt560e/field/cursor/cursor.h"

#include <cmath>

#include "anm/anm_play.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/convenience/convenience.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/sound_changes.h"

clsCursor g_Cursor;
clsCursor g_SubCursors[kSubCursorCount];

namespace {

constexpr float kPi = 3.14159265358979f;
// Half of the 960 x 544 screen; pointer directions are measured from here.
constexpr int32_t kScreenCentreX = 480, kScreenCentreY = 272;
constexpr uint32_t kMouseDownNow = 0x1, kMouseHeld = 0x2, kMouseJump = 8192;
// The base facility that lifts the walker's jump.
constexpr int32_t kJumpFacility = 716;

const stcCursorServices& Sv() { return gCursorServices(); }

float CameraYawDegrees() { return g_GameCamera.mGetYaw() * 180.0f / kPi; }

// The cursor speed setting's factor (option 16).
float SpeedFactor() {
    switch (gGetOption(16)) {
    case 1: return 1.3f;
    case 2: return 1.7f;
    default: return 1.0f;
    }
}

// The second 16-bit half of the party limit: the lead character's
// animation number when its class is 10.
int32_t PartyLimitAnimation() { return static_cast<int32_t>((static_cast<uint32_t>(g_GameWork.partyLimit) >> 16) & 0xFFFF); }

}  // namespace

// ---------------------------------------------------------------- helpers

int32_t gRoundFacingTo15(float degrees) {
    // Works in whole degrees. The remainder keeps the sign of the angle, so both sides need their
    // own test: 52 leaves 7 and gives 45, 53 leaves 8 and gives 60, -53 gives -60. The wrap comes
    // last because rounding can step up to the end of the range, as from 173 to 180.
    const int32_t a = static_cast<int32_t>(degrees);
    const int32_t r = a % 15;
    int32_t out = a - r;
    if (r > 7) out += 15;
    else if (r < -7) out -= 15;
    return gWrapAngle180(out);
}

void gRotatePolar(float degrees, float a, float b, float* outX, float* outZ) {
    // fmod keeps the sign, so -90 becomes 270 here. A turn of 90 degrees takes (1, 0) to (0, 1).
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    const float r = d * kPi / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    *outX = c * a - s * b;
    *outZ = s * a + c * b;
}

// ---------------------------------------------------------------- life cycle

clsCursor::clsCursor()
    : mAppearance(0), mJumpState(0), mJumpFlag(0), mWalkState(-1), mBusyWord(0), mMouseX(0.0f), mMouseZ(0.0f),
      mDragging(0), mMouseDriven(0), mWalkTargetX(-1.0f), mWalkTargetZ(-1.0f), mStuckFrames(0), mWalkFrames(0),
      mInputLock(0), mClickLatch(0), mJumpCount(0) {
    // mInit leaves the mouse position, mDragging and mMouseDriven alone; only the initialiser list
    // gives them a starting value.
    mInit();
}

void clsCursor::mInit() {
    mAppearance = 0;
    mJumpCount = 0;
    mInitDisplay();
    mJumpFlag = 0;
    mJumpState = 0;
    mWalkState = -1;
    mBusyWord = 0;
    mWalkTargetX = mWalkTargetZ = -1.0f;
    mStuckFrames = mWalkFrames = 0;
    mInputLock = mClickLatch = 0;
}

// Unlike mInit, this does not itself touch the jump and walk states or the busy word.
void clsCursor::mReset() {
    mAppearance = 0;
    mJumpCount = 0;
    ChrAnmObj::mReset();
    mWalkTargetX = mWalkTargetZ = -1.0f;
    mStuckFrames = mWalkFrames = 0;
    mInputLock = mClickLatch = 0;
}

// mMouseDriven stays as it is, so while it is set the cursor now reports the point (0, 0).
void clsCursor::mClearMouseState() {
    mMouseX = mMouseZ = 0.0f;
    mDragging = 0;
}

// -1 stands for no target. Dropping the click latch as well means a button still held sets no new
// target until it is pressed again.
void clsCursor::mClearWalkTarget() {
    mWalkTargetX = mWalkTargetZ = -1.0f;
    mStuckFrames = mWalkFrames = 0;
    mClickLatch = 0;
}

void clsCursor::mShow(int32_t motion) {
    mAppearance = 1;
    // The pose is the first roster entry's, whoever leads the party.
    const int32_t pose = g_GameWork.roster[0].modelVariant;
    mCreateAnimation(kCursorAnimation, pose, motion);
    mShadowMode = 0;
    mDirMode = 0;
}

void clsCursor::mSetLeaderAppearance() {
    mAppearance = 2;
    const int32_t classId = gGetLeaderClassId();
    // Pose 1 stands when no roster entry has the leader's class.
    int32_t pose = 1;
    for (int32_t i = 0; i < 64; ++i) {
        if (g_GameWork.roster[i].classId == classId) {
            pose = g_GameWork.roster[i].modelVariant;
            break;
        }
    }
    // For class 10 the class id does not name the figure: a party limit of 0x00C80004 gives
    // animation 200.
    const int32_t number = classId == 10 ? PartyLimitAnimation() : classId;
    mCreateAnimation(gResolveAnmBank(number), pose, 1);
    mSetLayerAnimation(0, number, pose);
    // The body started playing before its layer had the leader's figure: its
    // first key, which puts the figure on the layer, plays again now that the
    // layer has it (a still never comes back to that key by itself).
    if (mAnim != nullptr) mAnim->mRestart(0);
    mShadowMode = 1;
    mDirMode = 2;
    mSetBasicMotion(0);
    mJumpState = 0;
    mJumpFlag = 0;
}

void clsCursor::mRestartAnimation() {
    if (mAnim == nullptr) return;
    if (mAppearance != 2) {
        mAnim->mSetAnimation(kCursorAnimation, mMotionId, static_cast<uint8_t>(mPose), 255);
        mAnim->mPlay(0);
        return;
    }
    // The party limit's word also for lead characters of other classes.
    const int32_t number = PartyLimitAnimation();
    mAnim->mSetAnimation(gResolveAnmBank(number), mMotionId, static_cast<uint8_t>(mPose), 255);
    mAnim->mPlay(0);
    mSetLayerAnimation(0, number, mPose);
}

// ---------------------------------------------------------------- queries

float clsCursor::mGetX() { return mMouseDriven ? mMouseX : mPos[0]; }
// x, z and height have to switch to the mouse point together, or a caller would mix two places.
float clsCursor::mGetZ() { return mMouseDriven ? mMouseZ : mPos[2]; }

float clsCursor::mGetHeight() {
    if (mMouseDriven) return gGetStandHeightScaled(mMouseX, mMouseZ, -1, 12.0f);
    return mPos[1];
}

bool clsCursor::mIsWalking() const {
    if (mVel[0] != 0.0f || mVel[2] != 0.0f) return true;
    for (int32_t b = 0; b < 4; ++b) {
        // A held direction button counts even at velocity 0, for example against an edge where
        // mBlockAtEdges has cleared it. The stick shows only through the velocity.
        if (gIsButtonHeldRaw(b, 0)) return true;
    }
    return false;
}

void clsCursor::mStopWalking() {
    mVel[0] = mVel[2] = 0.0f;
    // Motion 3 is not cut short; mUpdate holds back its turns in the same case.
    if (mMotionCode != 3) mRequestMotion(0);
}

// ---------------------------------------------------------------- mouse drag

void clsCursor::mMouseDrag(const clsGameCamera* camera) {
    if (!mMouseDriven) return;
    // Walking takes control back from the mouse: the point is dropped and the getters return to
    // the figure's own position.
    if (mVel[0] != 0.0f || mVel[2] != 0.0f) {
        mMouseX = mMouseZ = 0.0f;
        mDragging = 0;
        mMouseDriven = 0;
        return;
    }
    int32_t px = 0, py = 0;
    Sv().mMousePosition(&px, &py);
    // Scrolling happens only in the border strip, 96 pixels wide at the sides and 54 high at top
    // and bottom.
    const bool inner = px >= 96 && px <= 864 && py >= 54 && py <= 490;
    if (inner || !Sv().mMouseInClient()) {
        mDragging = 0;
        return;
    }
    // The first movement in the strip latches the drag, so scrolling goes on while the pointer
    // rests there.
    if (Sv().mMouseMoved()) mDragging = 1;
    if (!mDragging) return;
    const float ox = static_cast<float>(px - kScreenCentreX), oy = static_cast<float>(py - kScreenCentreY);
    const float len = std::sqrt(ox * ox + oy * oy);
    if (len == 0.0f) return;
    const float yaw = camera != nullptr ? camera->mGetYaw() * 180.0f / kPi : 0.0f;
    float mx = 0.0f, mz = 0.0f;
    // The offset is cut to length 3, so the speed does not depend on how far out the pointer is:
    // (400, 0) becomes (3, 0), a quarter of a cell. The negative yaw turns it from the screen to
    // the map, and z is subtracted below because screen y grows downwards.
    gRotatePolar(-yaw, ox * 3.0f / len, oy * 3.0f / len, &mx, &mz);
    const int32_t oldX = static_cast<int32_t>(mMouseX / 12.0f), oldZ = static_cast<int32_t>(mMouseZ / 12.0f);
    const int32_t newX = static_cast<int32_t>((mMouseX + mx) / 12.0f);
    const int32_t newZ = static_cast<int32_t>((mMouseZ - mz) / 12.0f);
    auto packed = [](int32_t x, int32_t z) {
        // The mask keeps a negative x out of the z half: -1 becomes 0xFFFF.
        return static_cast<uint32_t>(x & 0xFFFF) | (static_cast<uint32_t>(z & 0xFFFF) << 16);
    };
    // The whole step is tried first, then z alone, then x alone, so the point slides along the
    // edge of the play area instead of sticking to it.
    if (gIsCellInPlayArea(packed(newX, newZ))) {
        mMouseX += mx;
        mMouseZ -= mz;
    } else if (gIsCellInPlayArea(packed(oldX, newZ))) {
        mMouseZ -= mz;
    } else if (gIsCellInPlayArea(packed(newX, oldZ))) {
        mMouseX += mx;
    }
}

// ---------------------------------------------------------------- walking

void clsCursor::mUpdate() {
    // The sources are asked in order: buttons, stick, mouse. m is the squared strength of the
    // input: from 400 up it sets the velocity directly and drops the walk target, below that the
    // mouse and the target get their turn. The input mode and the lock are set back at the end, so
    // an early return would leave them on.
    gSetDirectionInputMode(1);
    mSetGravity(-1.0f, false);

    // Direction buttons, the stick's own button rule off while they are read.
    const uint8_t stickRule = gGetStickAsButtons();
    gSetStickAsButtons(0);
    const bool up = gIsButtonHeldRaw(3, 0), down = gIsButtonHeldRaw(1, 0);
    const bool right = gIsButtonHeldRaw(2, 0), left = gIsButtonHeldRaw(0, 0);
    gSetStickAsButtons(stickRule);
    float c = 0.0f, d = 0.0f, m = 0.0f;
    if (up || down || right || left) {
        // With opposite buttons held the later line wins: down over up, left over right.
        if (up) d = -1.0f;
        if (down) d = 1.0f;
        if (right) c = 1.0f;
        if (left) c = -1.0f;
        if ((right || left) && (up || down)) {
            // 1 / 1.4 on both axes keeps a diagonal near the straight speed, at a length of about
            // 1.01.
            c = c > 0.0f ? 0.7142857f : -0.7142857f;
            d /= 1.4f;
        }
        // Above both thresholds used below, 400 and 1600, so buttons always give the faster
        // animation.
        m = 23104.0f;
    } else {
        int32_t sx = 0, sy = 0;
        gCursorStick(0, &sx, &sy);
        m = static_cast<float>(sx) * static_cast<float>(sx) + static_cast<float>(sy) * static_cast<float>(sy);
        if (m > 0.0f) {
            const float len = std::sqrt(m);
            // Only the direction is taken from the stick, at a fixed length of 1.2; its strength
            // counts through m alone. A stick at (30, 40) gives m 2500, c 0.72 and d 0.96.
            c = static_cast<float>(sx) / len * 1.2f;
            d = static_cast<float>(sy) / len * 1.2f;
        }
    }
    const float k = SpeedFactor();
    // m is left unscaled, so the speed setting does not shift the thresholds.
    c *= k;
    d *= k;

    // The mouse steers the lead character only.
    if (m < 400.0f && !mInputLock && mAppearance == 2) {
        const bool pressed = Sv().mMouseButtons(kMouseDownNow);
        const bool held = Sv().mMouseButtons(kMouseHeld) && Sv().mMouseInClient();
        if (pressed || held) {
            if (pressed) mClickLatch = 1;
            int32_t px = 0, py = 0;
            Sv().mMousePosition(&px, &py);
            int32_t ccx = 0, ccz = 0;
            mGetCell(&ccx, &ccz);
            int32_t bestX = -1, bestZ = -1;
            float bestDepth = 0.0f, bestHeight = 0.0f;
            // The search covers 14 cells each way around the figure, cut to the map's real size
            // and the grid's capacity.
            const int32_t width = std::min(g_HexMap.m_width, kHexMapCells);
            const int32_t depth = std::min(g_HexMap.m_height, kHexMapCells);
            for (int32_t z = std::max(ccz - 14, 0); z <= std::min(ccz + 14, depth - 1); ++z) {
                for (int32_t x = std::max(ccx - 14, 0); x <= std::min(ccx + 14, width - 1); ++x) {
                    const uint32_t cell = static_cast<uint32_t>(x) | (static_cast<uint32_t>(z) << 16);
                    if (!gIsCellInPlayArea(cell) || !Sv().mMouseOverCell(x, z)) continue;
                    const float cxw = static_cast<float>(12 * x + 6), czw = static_cast<float>(12 * z + 6);
                    const float h = gGetStandHeightScaled(cxw, czw, -1, 12.0f);
                    // Only negative heights qualify; 0 is what mBlockAtEdges treats as no ground.
                    if (!(h < 0.0f)) continue;
                    const float point[4] = {cxw, h, czw, 1.0f};
                    float screen[4];
                    gWorldToScreen(screen, point);
                    // Several cells can lie under the pointer when a high one hides a low one; the
                    // smallest projected depth wins.
                    if (bestX < 0 || screen[2] < bestDepth) {
                        bestX = x;
                        bestZ = z;
                        bestDepth = screen[2];
                        bestHeight = h;
                    }
                }
            }
            if (bestX >= 0 && mClickLatch) {
                // The projection is y-down like the pointer, so the two
                // compare as they stand.
                float bestDistance = 0.0f;
                bool first = true;
                // Refines the hit to one of 25 points, 3 units apart, by squared pixel distance to
                // the pointer. Cell 10 has its centre at 126 and is tried from 120 to 132.
                for (int32_t oz = 2; oz >= -2; --oz) {
                    for (int32_t ox = -2; ox <= 2; ++ox) {
                        const float wx = static_cast<float>(12 * bestX + 6 + ox * 3);
                        const float wz = static_cast<float>(12 * bestZ + 6 + oz * 3);
                        const float point[4] = {wx, bestHeight, wz, 1.0f};
                        float screen[4];
                        gWorldToScreen(screen, point);
                        const float ex = screen[0] - static_cast<float>(px), ey = screen[1] - static_cast<float>(py);
                        const float dist = ex * ex + ey * ey;
                        if (first || dist < bestDistance) {
                            first = false;
                            bestDistance = dist;
                            mWalkTargetX = wx;
                            mWalkTargetZ = wz;
                        }
                    }
                }
                // With the button held over a cell, target and counters are renewed each frame, so
                // the limits below run out only after the release.
                mStuckFrames = mWalkFrames = 0;
            } else if (bestX < 0 && held) {
                const float dx = static_cast<float>(px - kScreenCentreX), dy = static_cast<float>(py - kScreenCentreY);
                const float u = std::sqrt(dx * dx + dy * dy);
                if (u > 0.0f) {
                    static const float kMouseScale[4] = {0.5f, 0.5f, 0.5f, 0.7f};
                    const int32_t option = gGetOption(16);
                    const float s = k * kMouseScale[option >= 0 && option < 4 ? option : 0];
                    d = dy * 128.0f * s / u;
                    c = dx * 128.0f * s / u;
                    // m is taken before the division by 78, so it passes the threshold and the
                    // velocity block below runs in this same update. With option 0 the length is
                    // 64, m is 4096, and the direction ends at a length of 0.82.
                    m = d * d + c * c;
                    c /= 78.0f;
                    d /= 78.0f;
                }
                // This also drops the latch, so a cell that later comes under the held pointer
                // does not become a target.
                mClearWalkTarget();
            }
        }
    }

    if (m < 400.0f && !mInputLock && mWalkTargetX > 0.0f && mWalkTargetZ > 0.0f) {
        const float tx = mWalkTargetX - mPos[0], tz = mWalkTargetZ - mPos[2];
        // A step is 1.6410257 x 1.3 = 2.13 units at the plain speed and 3.63 at the fastest, less
        // than the 6 units this box measures, so a figure heading straight for the target does not
        // step across it.
        if (std::fabs(tx) < 3.0f && std::fabs(tz) < 3.0f) {
            mClearWalkTarget();
        } else {
            if (mWalkState == 2 || mWalkState == 3) {
                mStuckFrames = 0;
            } else {
                const float mx = mPos[0] - mPrev[0], my = mPos[1] - mPrev[1], mz = mPos[2] - mPrev[2];
                // Less than 0.2 units since the last position counts as stuck; one real move
                // starts the count over.
                if (std::sqrt(mx * mx + my * my + mz * mz) < 0.2f) ++mStuckFrames;
                else mStuckFrames = 0;
            }
            const int32_t framesBefore = mWalkFrames++;
            const float distance = std::sqrt(tx * tx + tz * tz);
            // A target behind an obstacle is given up after more than 30 stuck frames in a row or
            // 90 frames of walking, which at the plain speed is about 192 units or 16 cells.
            if (mStuckFrames <= 30 && framesBefore < 90 && distance > 0.0f) {
                mVel[0] = tx / distance * k * 1.6410257f * 1.3f;
                mVel[2] = tz / distance * k * 1.6410257f * 1.3f;
                if (mMotionCode != 3) mTurnTo(gRoundFacingTo15(gAtan2Deg(mVel[0], mVel[2])));
                mWalkState = 1;
                mRequestMotion(1);
                mSetAnimSpeed(1.0f);
            } else {
                mClearWalkTarget();
            }
        }
    }

    if (m >= 400.0f) {
        // Turns the screen direction into a map direction. At yaw 0 and plain speed, up gives d =
        // -1 and a z velocity of +1.5.
        float a = std::fmod(-CameraYawDegrees(), 360.0f);
        if (a < 0.0f) a += 360.0f;
        const float r = a * kPi / 180.0f;
        const float xr = std::cos(r) * c - std::sin(r) * d;
        const float zr = std::cos(r) * d + std::sin(r) * c;
        mVel[0] = 1.5f * xr;
        mVel[2] = -1.5f * zr;
        // In motion 3 the figure is still steered; only its facing and animation wait.
        if (mMotionCode != 3) {
            mTurnTo(gRoundFacingTo15(gAtan2Deg(xr, -zr)));
            mRequestMotion(1);
            mSetAnimSpeed(m > 1600.0f ? 1.5f : 1.0f);
        }
        mClearWalkTarget();
    }

    // The lock holds for one update and has to be set again for each. It stops the mouse and the
    // walk target, not the buttons or the stick.
    mInputLock = 0;
    gSetDirectionInputMode(0);
}

// ---------------------------------------------------------------- collisions

void clsCursor::mPushOutOfUnits(int32_t* outIndex) {
    *outIndex = -1;
    // Each push changes the velocity the next unit is tested against. With several contacts
    // outIndex names the last one.
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& unit = g_BattleUnits[i];
        if (unit.mClassHeight == 0.0f || unit.mClassWidth == 0.0f) continue;
        if (!unit.mIsActive() || unit.mLanding == 0) continue;
        if (unit.mHasFollowTarget()) continue;
        const float top = unit.mPos[1] + unit.mClassHeight;
        if (top <= mPos[1] && gIsObjectUnit(unit.mRecord)) continue;
        if (unit.mRecord != nullptr && unit.mRecord->classId >= 5000 && unit.mRecord->classId <= 5002 &&
            (mPos[1] < unit.mPos[1] || mPos[1] > top)) {
            continue;
        }
        // The radius is in whole units: a width of 7.8 pushes at 7.
        const float r = std::trunc(unit.mClassWidth);
        // Both velocities are added, so the test compares where the two will stand after this
        // frame's move.
        const float dx = (mPos[0] + mVel[0]) - (unit.mPos[0] + unit.mVel[0]);
        const float dz = (mPos[2] + mVel[2]) - (unit.mPos[2] + unit.mVel[2]);
        const float d2 = dx * dx + dz * dz;
        // Contact reaches slightly further than the push, so a cursor just pushed out to the rim
        // still reports the unit.
        if (d2 < r * r + 1.0f) *outIndex = i;
        const bool moving = mVel[0] != 0.0f || mVel[2] != 0.0f || unit.mVel[0] != 0.0f || unit.mVel[2] != 0.0f;
        if (d2 <= r * r && moving) {
            // Standing on the unit's very point gives no direction to push
            // along: the unit is left to the next frame.
            const float distance = std::sqrt(d2);
            if (distance == 0.0f) continue;
            // Stretches the offset to length r: with r 7 and an offset of (3, 4), f is 0.4 and the
            // offset grows to (4.2, 5.6), length 7.
            const float f = r / distance - 1.0f;
            mVel[0] += f * dx;
            mVel[2] += f * dz;
        }
    }
}

void clsCursor::mBlockAtEdges() {
    // The probes lie 5 units ahead in the direction of travel, so the figure stops before its
    // centre reaches the edge.
    const float sx = mVel[0] > 0.0f ? 5.0f : mVel[0] < 0.0f ? -5.0f : 0.0f;
    const float sz = mVel[2] > 0.0f ? 5.0f : mVel[2] < 0.0f ? -5.0f : 0.0f;
    const float x = mPos[0], z = mPos[2], y = mPos[1];
    auto fails = [&](float px, float pz) {
        const float h = gGetStandHeight(px, pz);
        if (h == 0.0f) return true;
        // floor rather than a plain cast, so -1 falls into cell -1 and not into cell 0.
        const int32_t cx = static_cast<int32_t>(std::floor(px / 12.0f));
        const int32_t cz = static_cast<int32_t>(std::floor(pz / 12.0f));
        if (g_HexMap.mGetCellAttr(cx, cz) != 0) return true;
        // Smaller values are higher: from -12 a ground at -22 can still be stepped on, one at -23
        // blocks. Drops are not refused here.
        return h < y - 10.0f;
    };
    // On a straight move the points 5 units to either side are probed as well, so a corner cannot
    // cut into the figure's side.
    if (mVel[0] == 0.0f && mVel[2] != 0.0f) {
        if (fails(x + 5.0f, z + mVel[2] + sz)) mVel[2] = 0.0f;
        if (fails(x - 5.0f, z + mVel[2] + sz)) mVel[2] = 0.0f;
    } else if (mVel[2] == 0.0f && mVel[0] != 0.0f) {
        if (fails(x + mVel[0] + sx, z + 5.0f)) mVel[0] = 0.0f;
        if (fails(x + mVel[0] + sx, z - 5.0f)) mVel[0] = 0.0f;
    }
    // The axes are tested one by one, so a diagonal move against a wall loses one part and slides
    // along with the other. The last probe uses what is left and catches a corner that only the
    // diagonal meets.
    if (fails(x + mVel[0] + sx, z)) mVel[0] = 0.0f;
    if (fails(x, z + mVel[2] + sz)) mVel[2] = 0.0f;
    if (fails(x + mVel[0] + sx, z + mVel[2] + sz)) mVel[0] = mVel[2] = 0.0f;
}

// ---------------------------------------------------------------- jumping

void clsCursor::mUpdateJump() {
    if (gCursorButtonPressed(g_CancelButton, false) == 2 || Sv().mMouseButtons(kMouseJump)) {
        if (gCursorButtonPressed(11, false) != 2) gCursorButtonPressed(14, false);
        gDisableInputThisFrame();
        const float g = mGroundY, vy = mVel[1];
        const float w = std::sqrt(mVel[0] * mVel[0] + mVel[2] * mVel[2]);
        const float above = mPos[1] - g;
        // Near the ground is enough, and horizontal speed w widens the margin. With ground at -12,
        // height -13, vy 0.8 and w 0.5, the sum -11.7 lies past the ground, so a landing due this
        // frame already allows the next jump.
        const bool atGround = (vy > 0.0f && g < mPos[1] + vy + w) || std::fabs(above) < 0.2f ||
                              (above > 0.0f && above < w + 0.2f);
        if (atGround) {
            if (mJumpCount < 100) ++mJumpCount;
            gRecordCursorJump();
            const float f = gFacilityQuery(&g_GameWork.baseLayout, kJumpFacility) != 0 ? 1.0f : 0.0f;
            const int32_t leader = gGetLeaderClassId();
            int32_t level = 0;
            const int32_t count = std::min<int32_t>(g_GameWork.rosterCount, 64);
            for (int32_t i = 0; i < count; ++i) {
                // There is no break, so of several entries with the leader's class the last one
                // counts. The division is whole: 650 gives 2.
                if (g_GameWork.roster[i].classId == leader) level = g_GameWork.roster[i].level / 300;
            }
            // Negative is upwards. A level step of 2 gives -2.56 without the facility and -2.5 -
            // 0.5 - 0.12 = -3.12 with it.
            mVel[1] = -2.5f - 0.5f * f - 0.03f * static_cast<float>(level) * (f + 1.0f);
            mMoveStateWord = 0;
            mJumpFlag = 0;
            mJumpState = 1;
            gPlaySe(30);
        }
    }
    // The velocity test keeps a jump alive in the frame it starts, when the figure is still within
    // 0.2 of the ground.
    if (mJumpState > 0 && std::fabs(mPos[1] - mGroundY) < 0.2f && mVel[1] >= 0.0f) {
        mWalkState = 1;
        mRequestMotion(1);
        mJumpState = 0;
        mJumpFlag = 0;
    }
}

// ---------------------------------------------------------------- sub-cursors

void gInitSubCursors() {
    for (clsCursor& cursor : g_SubCursors) {
        cursor.mReset();
        cursor.mShow(2);
        // Hidden only after mShow has created the animation. Gravity is 0 for these, while mUpdate
        // sets -1 on the cursor it runs for.
        cursor.mSetVisibleQuiet(0);
        cursor.mSetGravity(0.0f, false);
    }
}
