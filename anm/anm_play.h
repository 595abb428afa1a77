#pragma once
// The run-time objects of the animation library: play managers (the game's
// animated objects), play items (running animations), tracks (the per-track
// interpreter state), hit areas and transitions, all from fixed pools made
// once at start-up, and the records the frame's evaluation passes between
// them.

#include <cstddef>
#include <cstdint>

#include "anm/anm_file.h"
#include "core/sync.h"

class clsAnimPlayManager;
class clsAnimPlayItem;
class clsAnimPlayThread;
struct stcAnmDrawContext;
struct stcAnmDrawState;

inline constexpr int32_t kAnmManagerCount = 256;
inline constexpr int32_t kAnmItemCount = 256;
inline constexpr int32_t kAnmTrackCount = 2048;
// Room for one hit area per track and one root per manager.
inline constexpr int32_t kAnmHitAreaCount = kAnmTrackCount + kAnmManagerCount;
// The key action that marks a hit area.
inline constexpr uint8_t kAnmActionHitArea = 64;
inline constexpr int32_t kAnmTweenCount = 512;
inline constexpr int32_t kAnmPartCount = 32;
inline constexpr int32_t kAnmTimeOne = 0x10000;

// Float to integer, saturated (NaN gives 0): values computed from a file's
// numbers may lie anywhere.
inline int32_t anmTruncate(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}
// Frames as 16.16 time, kept far enough inside the 32-bit range that a
// step of one frame cannot leave it.
inline int32_t anmClampTime(int64_t time) {
    constexpr int64_t kLimit = 0x7FFE0000;
    return static_cast<int32_t>(time > kLimit ? kLimit : time < -kLimit ? -kLimit : time);
}
inline int32_t anmFrameTime(int64_t frames) { return anmClampTime(frames * kAnmTimeOne); }

// The four tree links every pooled object begins with.
struct stcAnmNode {
    stcAnmNode* prev;
    stcAnmNode* next;
    stcAnmNode* parent;
    stcAnmNode* child;
};

bool anmLinkAfter(stcAnmNode* anchor, stcAnmNode* node);
bool anmLinkBefore(stcAnmNode* anchor, stcAnmNode* node);

class clsAnmPool {
public:
    // Elements of elementSize bytes, each beginning with an stcAnmNode.
    bool mCreate(int32_t count, size_t elementSize);
    void mReset();
    stcAnmNode* mTake();
    // Returns the element and its children; the result is its former next sibling.
    stcAnmNode* mRelease(stcAnmNode* node);
    void mSetEnds(stcAnmNode* node);
    // Links a taken node after the tail (or as the last child of parent).
    void mAppend(stcAnmNode* node, stcAnmNode* parent);
    // Links a taken node before the head (or as the first child of parent).
    void mPrepend(stcAnmNode* node, stcAnmNode* parent);

    int32_t mUsed = 0;
    int32_t mCapacity = 0;
    uint8_t* mStorage = nullptr;
    stcAnmNode** mPointers = nullptr;
    stcAnmNode* mHead = nullptr;
    stcAnmNode* mTail = nullptr;
    size_t mElementSize = 0;
};

// Hit area: four corners of a two-triangle strip and a key value.
struct stcAnmHitArea {
    stcAnmNode links;
    float corner[4][2];
    int32_t key;
};

float anmCrossValue(const float a[2], const float b[2], const float c[2]);
bool anmStraddles(const float a[2], const float b[2], const float c[2], const float d[2]);
bool anmSegmentsCross(const float a[2], const float b[2], const float c[2], const float d[2]);
bool anmQuadsOverlap(const stcAnmHitArea& a, const stcAnmHitArea& b);
bool anmCirclesOverlap(const stcAnmHitArea& a, const stcAnmHitArea& b);
bool anmHitAreasOverlap(const clsAnimPlayManager* a, const clsAnimPlayManager* b, int32_t keyA, int32_t keyB);

struct stcAnmPartEntry {
    uint16_t part;  // bits 0-14 the part id, bit 15 shown
    int16_t entry;
    uint32_t value;
    int16_t variant1;  // -1: none
    int16_t variant2;  // -1: none
};

void anmPartEntryClear(stcAnmPartEntry* entry);
stcAnmPartEntry* anmFindPart(stcAnmPartEntry* table, int32_t part);

// A transition of one manager value over a number of frames.
struct stcAnmTween {
    stcAnmTween* prev;
    stcAnmTween* next;
    int32_t type;
    int16_t duration;
    int16_t elapsed;
    int32_t from;
    int32_t to;
    clsAnimPlayManager* owner;

    void mInit(clsAnimPlayManager* manager, int32_t tweenType, int16_t frames, int32_t fromValue, int32_t toValue);
    // Advances one frame and applies the value; true when it has run out.
    bool mStep();
};

enum eAnmTween : int32_t {
    kTweenColour = 0,
    kTweenRotation = 1,
    kTweenPivot = 2,
    kTweenScale = 3,
    kTweenScale2 = 4,
    kTweenEntry = 5,
    kTweenAnimation = 6,
    kTweenOffset = 7,
    kTweenScale3DX = 8,
    kTweenRotation3DX = 11,
    kTweenPositionX = 14,
};

// A 3 x 3 matrix of row vectors: a point is (x, y, 1) x m.
struct stcAnmMatrix3 {
    float m[3][3];
};

struct stcAnmDrawState {
    stcAnmMatrix3 matrix;
    uint32_t colours[5];
    uint8_t colourFlag;
    uint8_t matrixFlag;
    int32_t reserved[2];

    void mInit();
    void mSetColour(uint32_t colour);
    void mResetColours();
    void mCopyFrom(const stcAnmDrawState& other, uint32_t colour);
    void mModulate(const uint32_t parent[5]);
};

// One quad for the draw queue.
struct stcAnmDrawItem {
    float invWidth;
    float invHeight;
    float depth;
    int32_t primitive;  // track kind + 4
    clsTovTexture* image;
    clsTovTexture* palette;
    float corners[4][2];
    float centre[2];
    uint32_t colours[5];
    int16_t texOffsets[10];
    int32_t blend;
    int32_t variant2;
    uint16_t sortValue;
    uint8_t drawFlagNibble;
    uint8_t priority;
    stcAnmSprite sprite;
    uint8_t blend1;
    void* node;
};

struct stcAnmDrawContext {
    clsAnimPlayItem* item;
    float scaleX, scaleY;
    int32_t one;
    float offsetX, offsetY;
    float depthBase;
    float w;
    int32_t layer;
    int32_t depthStep;
    int32_t quadCount;
    int16_t mirrorX;
    int16_t mirrorY;
    uint8_t reserved;
    clsAnimPlayManager* manager;
};

class clsAnimPlayThread {
public:
    stcAnmNode links;
    const stcAnmEntry* entry;  // the entry whose tables hold the header and keys
    int32_t header;  // index of the track header in the entry, -1 none
    int32_t key;     // index of the current key, -1 none
    clsAnimPlayItem* spawned;
    stcAnmPartEntry* part;
    const stcAnmEntry* imageEntry;
    int32_t table;

    void mBuild(clsAnimPlayItem* item, int32_t headerIndex);
    void mResolveSources(clsAnimPlayItem* item);
    void mUpdateKey(clsAnimPlayItem* item, int32_t frame);
    void mResync(clsAnimPlayItem* item, int32_t frame);
    void mFireEvents(clsAnimPlayItem* item, bool recurse);
    void mFireKeyEvent(clsAnimPlayItem* item);
    bool mUsesTable(int32_t slot) const;
    bool mEvaluateScreen(stcAnmDrawContext* context, const stcAnmDrawState& parent, const stcAnmSprite* inherited);
    bool mEvaluateWorld(stcAnmDrawContext* context, const stcAnmDrawState& parent, const stcAnmSprite* inherited);

    clsAnimPlayThread* mFirstChild() const { return reinterpret_cast<clsAnimPlayThread*>(links.child); }
    clsAnimPlayThread* mNext() const { return reinterpret_cast<clsAnimPlayThread*>(links.next); }
    bool mGetHeader(stcAnmTrackHeader* out) const;
    bool mGetCurrentKey(stcAnmKey* out) const;
    // The range of the track's keys; false for a track without keys.
    bool mKeyRange(int32_t* first, int32_t* last) const;
    int32_t mKeyFrame(int32_t index) const;
    clsAnimPlayItem* mSpawnedChild(const clsAnimPlayItem* item) const;

private:
    bool mEvaluate(stcAnmDrawContext* context, const stcAnmDrawState& parent, const stcAnmSprite* inherited,
                   bool world);
};

class clsAnimPlayItem {
public:
    stcAnmNode links;
    stcAnmSprite inherited;
    bool hasInherited;
    int32_t time;
    int32_t remaining;
    int32_t speed;
    int16_t drawClass;
    uint8_t visible;
    uint8_t releaseMark;
    uint8_t variant1;
    uint8_t variant2;
    uint8_t ended;
    int16_t table;
    int32_t runMask;
    clsAnimPlayThread* root;
    clsAnimPlayThread* spawner;
    int32_t controlKey;  // index of the current control key, -1 none
    const stcAnmEntry* entry;
    int32_t anim;  // index in the animation directory, -1 none
    int32_t spawnKey;
    stcAnmPartEntry* parts;
    clsAnimPlayThread* hitTrack;

    void mClear();
    bool mStart(int32_t entryId, int32_t animId, int32_t startTime, int32_t loops, int32_t itemSpeed,
                int16_t itemDrawClass, uint8_t v1, uint8_t v2, clsAnimPlayThread* spawningTrack,
                stcAnmPartEntry* partTable);
    bool mSetEntry(int32_t entryId, int32_t animId);
    bool mSelectAnimation(int32_t animId, bool keepTime);
    void mRebuildTracks();
    void mReleaseTracks();
    void mStopChildren(clsAnimPlayThread* track);
    void mApplyVisible(uint8_t flag, bool recurse);
    void mSetMode(int16_t mode);
    void mSetSpeed(int32_t value);
    void mSetRunMask(int32_t mask);
    bool mStep(bool force);
    void mSeek(int32_t t);
    clsAnimPlayItem* mSpawnChild(clsAnimPlayThread* track, const int32_t* params, int32_t startTime);
    void mFireEvents(bool recurse);
    void mAdvance(int32_t t);
    int32_t mFramesToNextKey(int32_t frame, clsAnimPlayThread* tracks, int32_t bound) const;
    int32_t mFramesToPreviousKey(int32_t frame, clsAnimPlayThread* tracks, int32_t bound) const;
    bool mEvaluateScreen(stcAnmDrawContext* context, const stcAnmDrawState& parent);
    bool mEvaluateWorld(stcAnmDrawContext* context, const stcAnmDrawState& parent);
    void mCollectHitAreas(stcAnmDrawContext* context, const stcAnmDrawState& parent);

    int32_t mEntryId() const { return entry != nullptr ? entry->id : -1; }
    int32_t mAnimId() const;
    // The control track: its header, its key range.
    bool mControlHeader(stcAnmTrackHeader* out) const;
    bool mControlKey(int32_t index, stcAnmKey* out) const;
    clsAnimPlayItem* mFirstChild() const { return reinterpret_cast<clsAnimPlayItem*>(links.child); }
    clsAnimPlayItem* mNext() const { return reinterpret_cast<clsAnimPlayItem*>(links.next); }
    clsAnimPlayItem* mParent() const { return reinterpret_cast<clsAnimPlayItem*>(links.parent); }

private:
    void mApplyVisibleRule();
    void mSyncTracks(int32_t frame);
};

class clsAnimPlayManager {
public:
    stcAnmNode links;
    int16_t entryId;
    int16_t animId;
    uint8_t variant1;
    uint8_t variant2;
    uint8_t drawClass;
    uint8_t nothingDrawn;
    int32_t speed;
    uint32_t colour;  // bytes A, R, G, B in memory order
    int32_t offsetX, offsetY;
    int32_t scaleX, scaleY;
    int32_t scale2X, scale2Y;
    int32_t pivotX, pivotY;
    int16_t rotation;
    uint8_t reservedByte;
    uint8_t mirrorY;
    // Stored for the drawing code by the script's character commands: the
    // direction index, one further byte, the first flag byte (a figure shown
    // by a bare animation number) and the size flag.
    uint8_t directionIndex;
    int8_t scriptByte;
    uint8_t flagByte;
    uint8_t sizeFlag;
    int32_t layer;
    int32_t depthStep;
    float screenX, screenY, screenZ, screenW;
    clsAnimPlayItem* item;
    stcAnmTween* tweens;
    stcAnmPartEntry parts[kAnmPartCount];
    stcAnmHitArea* hitRoot;
    int32_t blend1;
    int16_t sortSubKey;
    int32_t blendOverride;
    float world[4][4];
    float position[4];
    float worldPosition[4];
    float projectedW;
    int16_t rotation3D[3];
    int16_t scale3D[3];
    float shadowWidth, shadowDepth;
    int32_t shadowLayer;
    float shadowHeight;
    int16_t rotationOrder;
    uint8_t screenMode;
    uint8_t suppress;

    void mResetPlay();
    void mReset();

    void mSetAnimation(int32_t entry, int32_t anim, uint8_t v1, uint8_t v2);
    int32_t mPlay(int32_t frame);
    void mStop();
    bool mChangeAnimation(int32_t anim, bool keepTime, int32_t frames);
    void mChangeEntry(int32_t entry, int32_t frames);
    void mRestart(int32_t frame);
    void mSetMode(uint8_t mode);
    int32_t mGetKeyKind();
    float mGetFrame() const;
    void mSkipToHold();

    bool mSetVisible(uint8_t flag);
    void mApplyVisible();
    bool mIsVisible() const;
    bool mIsPartShown(int32_t part);
    void mSetPartOverride(int32_t index, int32_t part, int32_t entry);
    bool mSetPartShown(int32_t part, int32_t show);
    void mSetPartValue(uint32_t value, int32_t part);
    void mSetVariant(uint8_t v1, uint8_t v2, int32_t part);
    void mSetVariant2(uint8_t v2, int32_t part);

    void mSetPosition(const float xyz[3], int32_t frames);
    void mSetPositionXYZ(float x, float y, float z, int32_t frames);
    void mSetPositionPoint(float x, float y, float z, int32_t frames);
    void mMoveBy(float x, float y, float z, int32_t frames);
    void mSetScale(float x, float y, int32_t frames);
    void mSetScale2(float x, float y, int32_t frames);
    void mSetRotation(float degrees, float pivotXValue, float pivotYValue, int32_t frames);
    void mSetOffset(int32_t x, int32_t y, int32_t frames);
    void mSetColour(uint32_t packed, int32_t frames);
    void mSetColourBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t frames);
    uint32_t mGetColour() const { return colour; }
    void mSetRotation3D(float x, float y, float z, int32_t frames);
    void mSetScale3D(float x, float y, float z, int32_t frames);
    void mRotateBy(float x, float y, float z, int32_t frames);
    void mScaleBy(float x, float y, float z, int32_t frames);
    void mGetWorldPosition(float out[3]) const;
    void mGetScreenPosition(int32_t out[3]) const;
    float mGetScaleFactor() const;
    void mAttachTo(clsAnimPlayManager* parent);
    clsAnimPlayManager* mGetFirstChild() const { return reinterpret_cast<clsAnimPlayManager*>(links.child); }
    clsAnimPlayManager* mGetNext() const { return reinterpret_cast<clsAnimPlayManager*>(links.next); }
    clsAnimPlayManager* mGetPrev() const { return reinterpret_cast<clsAnimPlayManager*>(links.prev); }
    clsAnimPlayManager* mGetParent() const { return reinterpret_cast<clsAnimPlayManager*>(links.parent); }
    stcAnmHitArea* mFindHitArea(int32_t key) const;
    int32_t mQueryStub() const;

    stcAnmTween* mAddTween();
    void mRemoveTween(int32_t type);
    void mClearTweens();
    void mStepTweens();

    void mUpdateTransform();
    void mEvaluate();
    bool mEvaluateScreen(stcAnmDrawContext* context);
    bool mEvaluateWorld(stcAnmDrawContext* context);
    void mDrawShadow();

private:
    bool mStartTween(int32_t type, int32_t frames, int32_t from, int32_t to);
    void mRootState(stcAnmDrawContext* context, stcAnmDrawState* state, bool world) const;
};

class clsAnmTableControl {
public:
    clsAnmPool managers;
    clsAnmPool items;
    clsAnmPool tracks;
    clsAnmPool hitAreas;

    bool mInit();
    clsAnimPlayManager* mTakeManager();
    clsAnimPlayItem* mTakeItem();
    clsAnimPlayItem* mTakeChildItem(clsAnimPlayItem* parent);
    clsAnimPlayThread* mTakeTrack(clsAnimPlayThread* parent);
    clsAnimPlayThread* mTakeChildTrack(clsAnimPlayThread* parent);
    stcAnmHitArea* mTakeHitArea();
    stcAnmHitArea* mTakeChildHitArea(stcAnmHitArea* parent);
    void mReleaseManager(clsAnimPlayManager* manager);
    clsAnimPlayItem* mReleaseItem(clsAnimPlayItem* item);
    clsAnimPlayThread* mReleaseTrack(clsAnimPlayThread* track);
    stcAnmHitArea* mReleaseHitArea(stcAnmHitArea* area);
    void mReleaseAll();
    bool mIsTableInUse(int32_t slot) const;
    // Every play item that shows one of the `count` entries from `first`
    // (a file table's about to be freed), or whose tracks read the file
    // table slot `slot` (-1: no slot), forgets it: its tracks and spawned
    // items go, and it shows nothing until it is started again; so no item
    // reads the freed records, and a rebuild after the reload starts afresh.
    void mForgetEntries(const stcAnmEntry* first, int32_t count, int32_t slot);
    void mStepItems();
    void mStepItemTree(clsAnimPlayItem* item);
    void mDrawManagers();

    clsAnimPlayManager* mFirstManager() const { return reinterpret_cast<clsAnimPlayManager*>(managers.mHead); }
    clsAnimPlayItem* mFirstItem() const { return reinterpret_cast<clsAnimPlayItem*>(items.mHead); }

private:
    void mReleaseItemTracks(clsAnimPlayItem* item);
    // The manager's collected hit areas, root and all.
    void mReleaseHitAreas(clsAnimPlayManager* manager);
};

extern clsAnmTableControl g_AnmTableControl;
extern Zant::Core::CNamedMutex g_AnmMutexes[5];

// The transition pool.
struct stcAnmTweenPool {
    int32_t used;
    int32_t capacity;
    stcAnmTween* nodes;
    stcAnmTween** pointers;
};
extern stcAnmTweenPool g_AnmTweenPool;
bool anmInitTweenPool();
int32_t anmFreeTweenCount();

// 3 x 3 matrix operations of row vectors.
void anmMatrixIdentity(stcAnmMatrix3* m);
void anmMatrixMultiply(stcAnmMatrix3* out, const stcAnmMatrix3& a, const stcAnmMatrix3& b);
void anmMatrixScale(stcAnmMatrix3* m, float x, float y);      // m := m x scale
void anmMatrixTranslate(stcAnmMatrix3* m, float x, float y);  // m := m x translation
void anmMatrixRotate(stcAnmMatrix3* m, float radians);        // m := m x rotation

float anmDegreesToRadians(int32_t degrees);
uint32_t anmModulate(uint32_t colour, uint32_t parent);
void anmBuildModulateTable();
bool anmColourSetsEqual(const stcAnmColourSet& a, const stcAnmColourSet& b);

// The values between a key and the next.
struct stcAnmKeyValues {
    float x, y;
    int16_t points[10][2];  // the pivot is points[0]; kind 1 uses all ten
    float scaleX, scaleY;
    float rotation;
    bool hasColours;
    uint32_t colours[5];
    bool hasRect;
    int16_t rect[4];
};
// Fills out when the track interpolates at time t (16.16 frames): false otherwise.
bool anmInterpolateKey(const clsAnimPlayThread* track, const stcAnmTrackHeader& header, const stcAnmKey& key,
                       int32_t keyIndex, int32_t t, const stcAnmEntry* entry, const stcAnmSprite& sprite,
                       stcAnmKeyValues* out);

// The game's options, as the game installs them (option 0 picks entry 3705's
// image, option 31 the scale factor of world sprites); 0 until installed.
using AnmOptionQuery = int32_t (*)(int32_t number);
void anmSetOptionQuery(AnmOptionQuery query);
int32_t anmGetOption(int32_t number);

// Library state the bridge keeps (tovanm.h has the game's entry points).
extern float g_AnmWorldScale;
extern float g_AnmCameraDistance;
extern uint8_t g_AnmPaused;
extern int32_t g_AnmRunMask;
extern int32_t g_AnmDrawFlagMode;
extern uint8_t g_AnmModulateTable[256][256];

// Draw queue: draw items sorted by priority for one manager at a time.
struct stcAnmQueueNode {
    stcAnmQueueNode* next;
    stcAnmQueueNode* prev;
    stcAnmDrawItem* item;
};
void anmInitDrawQueue();
stcAnmDrawItem* anmAllocDrawItem();
bool anmQueueDrawItem(stcAnmDrawItem* item);
void anmClearDrawQueue();
stcAnmQueueNode* anmDrawQueueFirst();
int32_t anmDrawQueueCount();
void anmDrawQueued();
void anmSetDrawFlagMode(int32_t mode);
int32_t anmGetDrawFlagMode();

// What the queue hands to the 2D draw interface, one quad at a time, and the
// ground shadows; the presentation layer's draws unless replaced.
struct stcAnmQuad {
    float points[5][2];
    float depth;
    int32_t shape;
    clsTovTexture* image;
    clsTovTexture* palette;
    int32_t variant2;
    float u, v, w, h;
    int16_t texOffsets[10];
    uint32_t colours[5];
    uint16_t sortValue;
    int32_t blend;
    uint8_t blend1;
    uint8_t drawFlag;
};
struct stcAnmShadowQuad {
    float corners[4][4];
    float depth;
    int32_t layer;
    clsTovTexture* texture;
    uint32_t colour;
};
using AnmQuadSink = void (*)(const stcAnmQuad& quad);
using AnmShadowSink = void (*)(const stcAnmShadowQuad& quad);
void anmSetQuadSink(AnmQuadSink quads, AnmShadowSink shadows);

// The view-projection matrix the world placement projects with.
using AnmViewProjSource = const float* (*)();
void anmSetViewProjSource(AnmViewProjSource source);
const float* anmViewProj();
