/*
 * Places an effect player's timeline from its animation's markers and manages the player's life. A
 * player starts in its reset state; setup binds an animation, play picks an entry in it by number,
 * and from then on mEntry gives the marker list used for timing. Changes of time through setTime,
 * or through play with keepTime, end in applyMarkerAtTime, which turns the marker under the
 * current frame into the ended and stopped flags. When the last reference goes, the player is
 * reset, drops its resource holder and returns to the manager that owns its slot.
 */
#include "lumet/player.h"

#include <cmath>
#include <cstring>

#include "core/byte_order.h"
#include "core/float_convert.h"
#include "core/system_frame.h"
#include "lumet/lumet_mgr.h"

namespace Zant::Lumet {

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

LumetMarker ReadLumetMarker(const uint8_t* bytes) {
    return {static_cast<int32_t>(ReadU32(bytes)), ReadU32(bytes + 4), ReadU16(bytes + 8), ReadU16(bytes + 10)};
}

void CLumetTimeline::reset() {
    mLastKind = 0;
    mTime = mPreviousTime = 0.0f;
    mStep = 1.0f;
    mSeconds = 0.0f;
    mPendingMarker = nullptr;
    mResumeRequest = mEnded = mStopped = 0;
    std::memset(mLoopCounters, 0, sizeof mLoopCounters);
    mLoopCount = 0;
    mLastLoopEndFrame = -1;
}

// Binary search over a list that must be sorted by frame. With markers at 0, 10 and 20, frame 10
// gives the second marker with its kind, frame 15 steps back to the same marker but reports kind
// 0, and frame 25 gives the last marker with its kind, so an end marker stays in force past its
// frame. A frame before the first marker gets an all-zero marker.
LumetLookup CLumetTimeline::lookupInList(const uint8_t* markers, uint32_t count, int32_t f) {
    LumetLookup result;
    if (markers == nullptr || count == 0) return result;
    static const uint8_t kZeroMarker[kLumetMarkerSize] = {};
    // First marker with frame >= f (the list is sorted by frame).
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (ReadLumetMarker(markers + size_t(mid) * kLumetMarkerSize).frame < f) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    const uint8_t* chosen;
    if (lo == count) {
        chosen = markers + size_t(count - 1) * kLumetMarkerSize;
        const LumetMarker m = ReadLumetMarker(chosen);
        result.kind = m.kind;
        result.count = m.repeat;
        result.label = m.label;
        result.marker = chosen;
        return result;
    }
    chosen = markers + size_t(lo) * kLumetMarkerSize;
    if (f < ReadLumetMarker(chosen).frame) chosen = lo == 0 ? kZeroMarker : chosen - kLumetMarkerSize;
    const LumetMarker m = ReadLumetMarker(chosen);
    result.kind = f == m.frame ? m.kind : 0;
    result.count = m.repeat;
    result.label = m.label;
    result.marker = chosen;
    return result;
}

void CLumetTimeline::applyMarkerAtTime(const uint8_t* markers, uint32_t count) {
    // Rounding down before the conversion puts time -0.5 in frame -1; truncation alone would give
    // 0. The flags are only raised here, so going back in time does not clear them; reset does.
    const LumetLookup at = lookupInList(markers, count, Zant::Core::TruncateClamped<int32_t>(std::floor(mTime)));
    if (at.kind == kLumetMarkerEnd) {
        mEnded = mStopped = 1;
    } else if (at.kind == kLumetMarkerStop) {
        mStopped = 1;
    }
}

void CLumetTimeline::seek(float t, const uint8_t* markers, uint32_t count) {
    if (markers == nullptr || count == 0) {
        mTime = t;
        applyMarkerAtTime(markers, count);
        return;
    }
    mTime = 0.0f;
    float remaining = t;
    uint32_t counters[kLumetLoopLabels] = {};
    uint32_t p = 0;
    while (remaining > 0.0f) {
        // p is the marker the walk stands on, and remaining is the time still to spend from there.
        // Stop markers are passed over on the way and count only if the final time lands on one.
        const LumetMarker m = ReadLumetMarker(markers + size_t(p) * kLumetMarkerSize);
        if (p + 1 == count) {
            mTime += remaining;
            break;
        }
        if (m.kind == kLumetMarkerEnd) {
            // The rest of the time is dropped: seeking to 100 with an end marker at 40 leaves the
            // time at 40.
            mTime = float(m.frame);
            break;
        }
        if (m.kind == kLumetMarkerLoopEnd || m.kind == kLumetMarkerWaitLoopEnd) {
            bool jump = false;
            if (m.label < kLumetLoopLabels) {
                if (m.repeat == 0) {
                    jump = true;
                } else if (++counters[m.label] < m.repeat) {
                    jump = true;
                } else {
                    counters[m.label] = 0;
                }
            }
            if (jump) {
                uint32_t back = p;
                while (back > 0) {
                    --back;
                    const LumetMarker b = ReadLumetMarker(markers + size_t(back) * kLumetMarkerSize);
                    if (b.label == m.label && b.kind == kLumetMarkerLoopStart) break;
                    if (back == 0) break;
                }
                const LumetMarker target = ReadLumetMarker(markers + size_t(back) * kLumetMarkerSize);
                // A loop that spans no frame would never use up the time:
                // it counts as passed.
                if (target.frame < m.frame) {
                    mTime = float(target.frame);
                    p = back;
                    continue;
                }
            }
        }
        const LumetMarker next = ReadLumetMarker(markers + size_t(p + 1) * kLumetMarkerSize);
        // The 64-bit difference cannot overflow for far-apart frames, and a list that runs
        // backwards costs no time instead of adding some.
        float step = float(int64_t(next.frame) - m.frame);
        if (step < 0.0f) step = 0.0f;
        if (step > remaining) step = remaining;
        mTime = float(m.frame) + step;
        remaining -= step;
        ++p;
    }
    applyMarkerAtTime(markers, count);
}

CLumetPlayer::CLumetPlayer() {
    mRefCount = 0;
    reset();
}

CLumetPlayer::~CLumetPlayer() { mHolder.reset(); }

void CLumetPlayer::addRef(CLumetPlayer* player) {
    if (player != nullptr) player->mRefCount.fetch_add(1);
}

void CLumetPlayer::release(CLumetPlayer* player) {
    if (player == nullptr) return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The slot goes back at the very end, once nothing is held, because it may then be handed out
    // again.
    if (player->mRefCount.fetch_sub(1) != 1) return;
    player->reset();
    player->mHolder.reset();
    if (player->mManager != nullptr) player->mManager->returnPlayerSlot(player);
}

void CLumetPlayer::setup(int32_t packageId, uint64_t animationId) {
    mPackageId = packageId;
    mAnimation = mManager != nullptr ? mManager->findAnimation(packageId, animationId) : nullptr;
    // The old entry pointer belongs to the previous animation, so play has to be called again
    // before there are any markers.
    mEntry = nullptr;
    mHolder = mManager != nullptr ? mManager->acquireAnimation(packageId, mAnimation) : nullptr;
}

void CLumetPlayer::reset() {
    if (g_QuitRequested.load()) return;
    // Runs before mDrawMask is set back to all ones below, because the emitters take over the
    // player's current mask as they are stopped.
    stopAllEmitters();
    mHitShapes.clear();
    mNodeStates.clear();
    mGroupSelections.clear();
    mAliases.clear();
    mSubAnims.clear();
    mEvents.clear();
    mDrawList = {};
    mBlockList = {};
    releaseItems(&mMainItems);
    releaseItems(&mSecondItems);
    mCurrentList = nullptr;
    mNestedContext = nullptr;
    mKeyEventHook = nullptr;
    mPreUpdateHook = nullptr;
    mVertexHook = nullptr;
    mDisplayedThisFrame = mUpdatedThisFrame = mForcedThisFrame = 0;
    mFlip = mWorldSpace = 0;
    mRootValue = 0.0f;
    mStateMode = mStateReference = mOrderOffsetFlag = 0;
    mDepthOffset = 0.0f;
    mBatch = 0;
    mVisible = 1;
    mFrozen = mForceUpdateOnce = mNeedsPostUpdate = mFlagH = 0;
    mRootAttributes[0] = 1;
    mRootAttributes[1] = 0;
    mResumeRequest = 0;
    mHitShapesDisabled = 0;
    mColourOverrideMode = 0;
    mAfterFlags[0] = mAfterFlags[1] = 0;
    mX = mY = mZ = mAngle = 0.0f;
    mScaleX = mScaleY = 1.0f;
    for (float& c : mColour) c = 1.0f;
    mOrderOffset = 0.0f;
    mEntry = nullptr;
    mDrawCount = 0;
    // Elements 0, 5, 10 and 15 are the diagonal, which makes this the identity matrix.
    for (int i = 0; i < 16; ++i) mMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    mTimeline.reset();
    mDrawMask = 0xFFFFFFFFu;
}

// Relies on the entries being in ascending order of the 16-bit id at their start.
const uint8_t* CLumetPlayer::findEntry(const CLumetResAnm* resource, uint16_t n) {
    if (resource == nullptr) return nullptr;
    uint32_t lo = 0, hi = resource->entryCount();
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint16_t id = ReadU16(resource->entry(mid));
        if (id == n) return resource->entry(mid);
        if (id < n) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return nullptr;
}

const uint8_t* CLumetPlayer::markers(uint32_t* count) const {
    *count = 0;
    if (mEntry == nullptr || mAnimation == nullptr) return nullptr;
    const uint32_t n = ReadU16(mEntry + 2);
    const uint8_t* list = mAnimation->markers(ReadU16(mEntry + 4), n);
    // The count stays 0 when there is no list, so callers can test the count alone before reading
    // a marker.
    if (list != nullptr) *count = n;
    return list;
}

bool CLumetPlayer::play(int32_t n, bool keepTime, bool clearNodeStates) {
    (void)clearNodeStates;  // node states belong to the update
    mEntry = findEntry(mAnimation, static_cast<uint16_t>(n));
    const float oldTime = mTimeline.mTime;
    // The step is the one timeline value that outlives the reset, so a changed playback speed
    // carries over to the next animation.
    const float step = mTimeline.mStep;
    mTimeline.reset();
    mTimeline.mStep = step;
    if (mEntry == nullptr) {
        mAnimationNumber = 0;
        return false;
    }
    mAnimationNumber = n;
    uint32_t count = 0;
    const uint8_t* list = markers(&count);
    if (keepTime && count > 0) {
        const int32_t last = ReadLumetMarker(list + size_t(count - 1) * kLumetMarkerSize).frame;
        if (last > 0) {
            // The old time is wrapped into the new length: 130 with a last marker at 50 becomes
            // 30. A last marker at frame 0 or below is skipped, since fmod by zero gives no
            // number.
            mTimeline.mTime = std::fmod(oldTime, float(last));
            mTimeline.applyMarkerAtTime(list, count);
        }
    }
    return true;
}

void CLumetPlayer::setFrame(uint32_t frame) { setTime(float(frame)); }

void CLumetPlayer::setTime(float time) {
    mTimeline.mTime = time;
    uint32_t count = 0;
    const uint8_t* list = markers(&count);
    mTimeline.applyMarkerAtTime(list, count);
}

void CLumetPlayer::setVisible(uint8_t visible) { mVisible = visible; }

}  // namespace Zant::Lumet
