#pragma once
// Effect players and emitter players as their pools, the client and the
// timeline seek see them: lifetime, reference counts, reset defaults, and
// the marker rules that place a timeline at a time.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/memory/heap.h"
#include "lumet/efct_player.h"

namespace Zant::Lumet {

class CLumetMgr;
class CLumetResAnm;
class CLumetResEfct;
class CResourceHolder;

enum LumetMarkerKind : uint32_t {
    kLumetMarkerLoopStart = 1,
    kLumetMarkerLoopEnd = 2,
    kLumetMarkerStop = 4,
    kLumetMarkerEnd = 8,
    kLumetMarkerWaitLoopEnd = 16,
};

inline constexpr size_t kLumetMarkerSize = 16;
inline constexpr int kLumetLoopLabels = 8;

struct LumetMarker {
    int32_t frame;
    uint32_t kind;
    uint16_t repeat;
    uint16_t label;
};
// The marker at `bytes` (16 bytes: frame, kind, repeat count, loop label).
LumetMarker ReadLumetMarker(const uint8_t* bytes);

struct LumetLookup {
    uint32_t kind = 0;
    uint16_t count = 0;
    uint16_t label = 7;
    const uint8_t* marker = nullptr;
};

class CLumetTimeline {
public:
    void reset();
    // The marker in effect at frame f of a list of `count` markers.
    static LumetLookup lookupInList(const uint8_t* markers, uint32_t count, int32_t f);
    // Plays the markers forward from the first until t frames are used up,
    // honouring loops; then applies the marker at the resulting time.
    void seek(float t, const uint8_t* markers, uint32_t count);
    // Applies the marker at the current time: an end marker sets ended and
    // stopped, a stop marker stopped.
    void applyMarkerAtTime(const uint8_t* markers, uint32_t count);

    uint32_t mLastKind;
    float mTime;
    float mPreviousTime;
    float mStep;
    float mSeconds;
    const uint8_t* mPendingMarker;
    uint8_t mResumeRequest;
    uint8_t mEnded;
    uint8_t mStopped;
    uint8_t mLoopCounters[kLumetLoopLabels];
    int32_t mLoopCount;
    int32_t mLastLoopEndFrame;
};

class CLumetPlayer : public Zant::Core::CZeroFillNew {
public:
    CLumetPlayer();
    ~CLumetPlayer();
    CLumetPlayer(const CLumetPlayer&) = delete;
    CLumetPlayer& operator=(const CLumetPlayer&) = delete;

    // The per-frame step the workers run for every active player; for now it
    // marks the player updated this frame.
    void update(float seconds);
    // Runs after every player's update; clears the moved flag.
    void postUpdate();

    static void addRef(CLumetPlayer* player);
    static void release(CLumetPlayer* player);
    void setup(int32_t packageId, uint64_t animationId);
    void reset();
    // Starts animation number n of the resource; false when it has no entry.
    bool play(int32_t n, bool keepTime, bool clearNodeStates);
    void setFrame(uint32_t frame);
    void setTime(float time);
    void setVisible(uint8_t visible);
    // The 16-byte animation entry with id n, by bisection; null when absent.
    static const uint8_t* findEntry(const CLumetResAnm* resource, uint16_t n);
    // The markers of the current entry (null and 0 when there is none).
    const uint8_t* markers(uint32_t* count) const;

    CLumetPlayer* mPrevious = nullptr;
    CLumetPlayer* mNext = nullptr;
    CLumetMgr* mManager = nullptr;
    CLumetResAnm* mAnimation;
    int32_t mPackageId;
    int32_t mAnimationNumber;
    const uint8_t* mEntry;
    CLumetTimeline mTimeline;
    uint8_t mNeedsPostUpdate;
    uint8_t mFrozen;
    uint8_t mForceUpdateOnce;
    uint8_t mForcedThisFrame;
    uint8_t mBatch;
    uint8_t mVisible;
    uint8_t mFlagH;
    uint8_t mRootAttributes[2];
    uint8_t mUpdatedThisFrame;
    uint8_t mResumeRequest;
    float mX, mY, mZ, mScaleX, mScaleY, mAngle;
    float mColour[4];
    std::atomic<int32_t> mRefCount;
    uint8_t mHitShapesDisabled;
    uint8_t mColourOverrideMode;
    float mOrderOffset;
    float mDepthOffset;
    int32_t mDrawCount;
    uint8_t mStandAlone;
    uint8_t mDrawImmediately;
    uint8_t mAfterFlags[2];
    std::shared_ptr<CResourceHolder> mHolder;
    float mMatrix[16];
    uint32_t mDrawMask;
};

}  // namespace Zant::Lumet
