#pragma once
// Effect players and emitter players as their pools, the client and the
// timeline seek see them: lifetime, reference counts, reset defaults, and
// the marker rules that place a timeline at a time.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "core/memory/engine_allocator.h"
#include "core/memory/heap.h"
#include "lumet/draw_item.h"
#include "lumet/efct_player.h"
#include "lumet/hit_shape.h"
#include "lumet/transform.h"

namespace Zant::Lumet {

class CLumetMgr;
class CLumetResAnm;
class CLumetResBase;
class CLumetResTex;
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
    // Spends the step (frames) along the markers: loops jump back, stop and
    // end markers hold the time. The callback gets (loop-end frame,
    // loop-start frame) at every jump.
    using LoopCallback = void (*)(void* context, int32_t endFrame, int32_t startFrame);
    void advance(const uint8_t* markers, uint32_t count, LoopCallback callback = nullptr, void* context = nullptr);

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

struct CLumetNodeState {
    // Outputs of the last update.
    float outPosition[3];
    float outScale[2];
    float outColour[4];
    float outAngle;
    // Inputs.
    uint8_t colourOverride;
    uint8_t hidden;
    uint8_t restartNested;
    uint8_t overrideD;
    float overrideColour[4];
    int32_t colourMode;  // 0 multiply, 1 replace
    int32_t resumeCredits;
    float restartTime;
    int32_t priorityBase;
    float depthBase;
    uint8_t attributeD;
    CLumetResTex* textures[2];
};

struct CLumetSubAnim {
    uint64_t instanceKey;
    uint32_t keyStart;
    CLumetResAnm* resource;
    int32_t alias;
    int32_t animation;
    const uint8_t* entry;
    CLumetTimeline timeline;
    float time;
};

struct LumetEmitterSlot {
    CLumetEfctPlayer* emitter;  // one reference
    uint64_t instanceKey;
    CLumetResEfct* resource;
    uint8_t used;
    uint8_t fresh;
};

struct LumetEventEntry {
    const CLumetResAnm* resource;
    const uint8_t* key;
    uint8_t pending;
};

template <class V>
using LumetOrderedMap = std::map<uint64_t, V, std::less<uint64_t>, Zant::Core::CEngineAllocator<std::pair<const uint64_t, V>>>;
template <class K, class V>
using LumetHashMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, Zant::Core::CEngineAllocator<std::pair<const K, V>>>;

// The parameters a node hands its children during the walk.
struct LumetWalkParams {
    float time;
    LumetNodeConstants* parent;
    Zant::Core::CVector4 colours[4];
    uint8_t u, w, d, h;
    const void* context;
};

// A growable list of pointers in the calling thread's frame block B.
template <class T>
struct LumetFrameList {
    T** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    bool reserve(int32_t n);
    // Appends, growing into a fresh frame array when full; false (the item
    // is left out) only when no frame memory can be had.
    bool push(T* item);
};

class CLumetPlayer : public Zant::Core::CZeroFillNew {
public:
    CLumetPlayer();
    ~CLumetPlayer();
    CLumetPlayer(const CLumetPlayer&) = delete;
    CLumetPlayer& operator=(const CLumetPlayer&) = delete;

    // The per-frame step: advances the timeline, walks the node tree into
    // draw nodes and constant blocks, and places them.
    void update(float seconds);
    // After every player's update: priority order, hit shapes, node-state
    // outputs and key events.
    void postUpdate();
    void refresh(uint8_t flag);
    void notifyGroupTextures(uint8_t value);
    void transformNodes();
    // Draw nodes and blocks of the last update.
    int32_t drawNodeCount() const { return mDrawList.count; }
    CLumetDrawNode* drawNode(int32_t i) const { return mDrawList.items[i]; }
    int32_t blockCount() const { return mBlockList.count; }
    LumetNodeConstants* block(int32_t i) const { return mBlockList.items[i]; }
    CLumetNodeState* nodeState(uint64_t id);
    static void setGlobalScale(float x, float y);

    // Drawing.
    void draw(uint32_t mask);
    int32_t buildDrawItem(CLumetDrawNode* node, CLumetDrawItem* item);
    void batchDrawItems(Zant::Core::CEngineVector<CLumetDrawItem>* list);
    void drawNodeEmitter(CLumetDrawNode* node);
    void submitMain();
    void submitSecond();
    void stopAllEmitters();
    void killAllEmitters();
    void detachAllEmitters();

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

    // Update.
    int32_t (*mKeyEventHook)(const char* text, CLumetPlayer* player);
    int32_t (*mPreUpdateHook)(CLumetPlayer* player);
    LumetVertexHook mVertexHook;
    uint8_t mDisplayedThisFrame;
    uint8_t mFlip;
    uint8_t mWorldSpace;
    float mRootValue;
    LumetHitShapeList mHitShapes;
    LumetHashMap<uint64_t, CLumetNodeState> mNodeStates;
    LumetOrderedMap<uint64_t> mGroupSelections;
    LumetHashMap<uint16_t, int32_t> mAliases;
    LumetOrderedMap<CLumetSubAnim> mSubAnims;
    LumetOrderedMap<LumetEventEntry> mEvents;
    LumetOrderedMap<LumetEmitterSlot> mAttached;  // by instance key
    LumetOrderedMap<LumetEmitterSlot> mDetached;  // by emitter address (several may share an instance key)
    LumetFrameList<CLumetDrawNode> mDrawList;
    LumetFrameList<LumetNodeConstants> mBlockList;
    LumetFrameList<CLumetDrawNode>* mCurrentList;
    const CLumetSubAnim* mNestedContext;
    int32_t mWalkDepth;
    int32_t mWalkVisits;

    // Drawing.
    uint8_t mStateMode;
    uint8_t mStateReference;
    uint8_t mOrderOffsetFlag;
    // Items live in the player (not in frame memory): they hold references
    // that must be dropped even when the player is not drawn for a while.
    Zant::Core::CEngineVector<CLumetDrawItem> mMainItems;
    Zant::Core::CEngineVector<CLumetDrawItem> mSecondItems;

private:
    void walkNode(int32_t index, CLumetResAnm* resource, const LumetWalkParams& params, uint8_t h, int32_t b, float z);
    CLumetResBase* resolveResource(int32_t index);
    void updateSubAnim(CLumetDrawNode* node, CLumetResAnm* nested, uint64_t instanceKey, LumetNodeConstants* block,
                       const LumetWalkParams& params, uint8_t h, int32_t b, float z);
    void updateEmitterSlot(CLumetDrawNode* node, CLumetResBase* resource, uint64_t instanceKey, bool* listed);
    void updateKeyEvent(const CLumetResAnm* resource, const uint8_t* key, uint64_t instanceKey);
    void releaseItems(Zant::Core::CEngineVector<CLumetDrawItem>* list);
    void submitDrawItems(Zant::Core::CEngineVector<CLumetDrawItem>* list);
    void stepSlotEmitter(LumetEmitterSlot& slot, bool detach);
};

}  // namespace Zant::Lumet
