// The per-frame update of an effect player: the timeline along its markers,
// the walk of the node tree into constant blocks and draw nodes, nested
// animations, emitter slots and key events, and the post-update.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/byte_order.h"
#include "core/float_convert.h"
#include "lumet/frame_block.h"
#include "lumet/lumet_mgr.h"
#include "lumet/lumet_shaders.h"
#include "lumet/player.h"
#include "lumet/resource.h"

namespace Zant::Lumet {

using Zant::Core::CVector4;
using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

// Node trees come from package data: a walk deeper than this, or visiting
// more nodes than this in one update, is a cycle or a damaged table and ends
// there.
constexpr int32_t kMaxWalkDepth = 256;
constexpr int32_t kMaxWalkVisits = 8192;
// Most passes of one timeline advance (each moves at most one frame or takes
// one marker).
constexpr int32_t kMaxAdvancePasses = 1 << 16;

// Shared by all players: update() multiplies it into the root block's scale, so a change shows at
// each player's next update.
float g_GlobalScale[2] = {1.0f, 1.0f};

// The first four bytes of a marker are its frame, read as a signed number.
int32_t MarkerFrame(const uint8_t* marker) { return static_cast<int32_t>(ReadU32(marker)); }

// Points lie row by row with nc + 1 points to a row, so the corners come from the cell counts.
// With nc = 2 and nr = 3 there are 12 points and the four indices are 0, 2, 9 and 11.
CVector4 GridCornerColour(const LumetColourGrid* grid, int corner) {
    int32_t nc, nr;
    LumetGridCells(grid, &nc, &nr);
    const int32_t index[4] = {0, nc, (nc + 1) * nr, (nc + 1) * nr + nc};
    const LumetGridPoint& p = grid->points[index[corner]];
    return {p.r, p.g, p.b, p.a};
}

// Copied bytewise because key data in a package need not be aligned for a CVector4.
CVector4 ReadVector(const uint8_t* bytes) {
    CVector4 v;
    std::memcpy(&v, bytes, 16);
    return v;
}

// Accepts a null key so that the walk can ask for the grid of a next key that does not exist.
const LumetColourGrid* GridOf(const CLumetResAnm* resource, const uint8_t* key) {
    if (key == nullptr) return nullptr;
    return reinterpret_cast<const LumetColourGrid*>(
        resource->grid(static_cast<int32_t>(ReadU32(key + LumetKey::kGrid))));
}

}  // namespace

// Starts a new array and forgets the old one without freeing it, since the memory belongs to the
// frame. A size of zero or less becomes 1. On failure items stays null with count and capacity 0,
// which update() tests for.
template <class T>
bool LumetFrameList<T>::reserve(int32_t n) {
    count = 0;
    capacity = 0;
    items = nullptr;
    if (n <= 0) n = 1;
    items = static_cast<T**>(LumetFrameTakeB(sizeof(T*) * size_t(n), 128));
    if (items == nullptr) return false;
    capacity = n;
    return true;
}

// Grows by doubling, for example 16 to 32, and abandons the old array to the frame memory. If no
// memory is left it returns false and the list keeps its earlier items.
template <class T>
bool LumetFrameList<T>::push(T* item) {
    if (count == capacity) {
        const int32_t grown = capacity > 0 ? capacity * 2 : 16;
        T** more = static_cast<T**>(LumetFrameTakeB(sizeof(T*) * size_t(grown), 16));
        if (more == nullptr) return false;
        if (count > 0) std::memcpy(more, items, sizeof(T*) * size_t(count));
        items = more;
        capacity = grown;
    }
    items[count++] = item;
    return true;
}

// The member bodies are defined here and not in a header, so other sources can link only against
// the element types instantiated here.
template struct LumetFrameList<CLumetDrawNode>;
template struct LumetFrameList<LumetNodeConstants>;

// ---- Timeline ---------------------------------------------------------------

void CLumetTimeline::advance(const uint8_t* markers, uint32_t count, LoopCallback callback, void* context) {
    // Keeps the time the last walk was drawn at; refresh() goes back to it to redraw the same
    // picture.
    mPreviousTime = mTime;
    if (!std::isfinite(mStep)) mStep = 0.0f;
    if (markers == nullptr) count = 0;
    // Uses up mStep in moves shorter than one frame so that no marker is jumped over. A step of
    // 2.5 with no marker in the way becomes moves of 0.9999, 0.9999 and 0.5002. With an empty
    // marker list the loop does not run and the time stays where it is.
    for (int32_t pass = 0; count > 0 && mStep != 0.0f && pass < kMaxAdvancePasses; ++pass) {
        // A stopped or ended timeline looks at its own frame with a move of zero. If the marker
        // there no longer holds it, the pass clears both flags and the next pass moves.
        const float s = mStopped != 0 || mEnded != 0 ? 0.0f : std::clamp(mStep, -0.9999f, 0.9999f);
        // Floor before the conversion, because plain truncation would put -0.5 in frame 0 instead
        // of frame -1.
        const LumetLookup r = lookupInList(markers, count, Zant::Core::TruncateClamped<int32_t>(std::floor(mTime + s)));
        // Lands exactly on the frame of a stop or end. With a time of 9.3, a move of 0.9 and a
        // stop found at frame 10, the time becomes 10 and not 10.2. A pending marker means a stop
        // is just being left, so the time must not be pulled back.
        if ((r.kind == kLumetMarkerStop || r.kind == kLumetMarkerEnd) && mPendingMarker == nullptr)
            mTime = static_cast<float>(MarkerFrame(r.marker));
        mLastKind = r.kind;
        // Loop labels index eight counters; a marker with a larger label
        // takes no part in loops.
        const bool labelled = r.label < kLumetLoopLabels;
        // The counter holds the jumps already taken. For a count of 3 it jumps at 0 and 1, and at
        // 2 the test 2 + 1 == 3 lets the time run on, so the section plays three times. A count of
        // 0 never finishes here.
        bool loopDone = labelled && r.count != 0 && mLoopCounters[r.label] + 1 == r.count;
        // This marker has already been acted on, so the time only moves past it; otherwise a
        // released stop would catch the timeline again. It stays pending while the time is within
        // its frame: for a marker at 10, a time of 10.5 keeps it and 11.0 drops it.
        if (r.marker != nullptr && r.marker == mPendingMarker) {
            mTime += s;
            mStep -= s;
            mEnded = mStopped = 0;
            if (Zant::Core::TruncateClamped<int32_t>(std::floor(mTime)) > MarkerFrame(mPendingMarker)) mPendingMarker = nullptr;
        } else {
            mPendingMarker = nullptr;
            // An end discards the rest of the step and, unlike a stop, does not look at the resume
            // request.
            if (r.kind == kLumetMarkerEnd) {
                mEnded = mStopped = 1;
                mStep = 0.0f;
                mTime = static_cast<float>(MarkerFrame(r.marker));
                break;
            }
            if (r.kind == kLumetMarkerStop) {
                // The request is used up by this one stop. The call still ends here, but the
                // marker is now pending, so the next advance moves past it.
                if (mResumeRequest != 0) {
                    mResumeRequest = 0;
                    mPendingMarker = r.marker;
                } else {
                    mStopped = 1;
                    mStep = 0.0f;
                    mTime = static_cast<float>(MarkerFrame(r.marker));
                }
                break;
            }
            // A resume request ends a waiting loop as if its count had run out: the time runs past
            // the marker and the counter is cleared below.
            if (r.kind == kLumetMarkerWaitLoopEnd && mResumeRequest != 0) {
                mResumeRequest = 0;
                loopDone = true;
            }
            // Jumps back to the nearest earlier loop start with the same label. If none matches,
            // the scan ends on the first marker of the list and that marker's frame is the target.
            if ((r.kind == kLumetMarkerLoopEnd || r.kind == kLumetMarkerWaitLoopEnd) && !loopDone && labelled) {
                const int32_t endFrame = MarkerFrame(r.marker);
                const uint8_t* back = r.marker;
                while (back > markers) {
                    back -= kLumetMarkerSize;
                    const LumetMarker m = ReadLumetMarker(back);
                    if (m.kind == kLumetMarkerLoopStart && m.label == r.label) break;
                }
                const int32_t startFrame = MarkerFrame(back);
                // Carries the overshoot past the loop end into the repeat. At time 19.5 with a
                // step of 0.8, an end at 20 and a start at 10, the step becomes 0.3 and the time
                // 10, so the next pass reaches 10.3 and no time is lost.
                mStep = mStep - s + (mTime + s - static_cast<float>(endFrame));
                mTime = static_cast<float>(startFrame);
                if (callback != nullptr) callback(context, endFrame, startFrame);
                if (r.count != 0) ++mLoopCounters[r.label];
                ++mLoopCount;
                mLastLoopEndFrame = endFrame;
                mEnded = 0;
                continue;
            }
            mTime += s;
            mStep -= s;
            mEnded = mStopped = 0;
            // Remembers the marker just met so that later passes in the same frame do not act on
            // it again. It becomes null when the lookup found no marker.
            mPendingMarker = r.marker;
        }
        // Cleared on the way out so that the loop plays its full count when the time comes through
        // again.
        if (loopDone) mLoopCounters[r.label] = 0;
    }
}

// ---- Player update ----------------------------------------------------------

void CLumetPlayer::setGlobalScale(float x, float y) {
    g_GlobalScale[0] = x;
    g_GlobalScale[1] = y;
}

// Creates the entry on first use, so overrides can be set before the node has been walked.
// walkNode() reads them and postUpdate() writes the node's results back.
CLumetNodeState* CLumetPlayer::nodeState(uint64_t id) { return &mNodeStates[id]; }

// Follows group resources down to a concrete one through the selection kept for each group id.
// Returns null for a negative index, a group with nothing selected, or a selected id the group
// does not hold.
CLumetResBase* CLumetPlayer::resolveResource(int32_t index) {
    if (mManager == nullptr || index < 0) return nullptr;
    CLumetResBase* resource = mManager->getResource(mPackageId, index);
    // Groups may name groups; a chain longer than this is a cycle.
    for (int hops = 0; resource != nullptr && resource->isClass(kLumetClassGrp); ++hops) {
        // Sixteen groups in a row still resolve; a seventeenth gives null.
        if (hops == 16) return nullptr;
        CLumetResGrp* group = static_cast<CLumetResGrp*>(resource);
        // Meeting a group for the first time records it with selection 0, which counts as nothing
        // selected. notifyGroupTextures() goes through these same entries.
        const uint64_t selection = mGroupSelections.emplace(group->mKey.id, 0).first->second;
        if (selection == 0) return nullptr;
        // The binary search relies on the group's records being sorted by ascending id.
        int32_t lo = 0, hi = group->mRecordCount, found = -1;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            const uint64_t id = Zant::Core::ReadU64(group->mRecords + size_t(mid) * kGroupRecordSize);
            if (id == selection) {
                found = mid;
                break;
            }
            if (id < selection) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        if (found < 0) return nullptr;
        resource = mManager->getResource(mPackageId, group->recordIndex(found));
    }
    return resource;
}

// Walks the tree at the current time, transforms the result and only then advances the timeline,
// so the frame shows the time before this step. Between updates mTimeline.mStep holds the playing
// speed; during an update it holds this frame's step, and every path that changes it must put the
// speed back.
void CLumetPlayer::update(float dt) {
    mTimeline.mSeconds = 0.0f;
    mDisplayedThisFrame = 0;
    // A hidden player does not advance. The lists are dropped because they point into the memory
    // of an earlier frame.
    if ((mVisible == 0 && mForceUpdateOnce == 0) || mEntry == nullptr || mAnimation == nullptr) {
        mDrawCount = 0;
        mDrawList = {};
        mBlockList = {};
        return;
    }
    mUpdatedThisFrame = 1;
    // Nodes that are not drawn this frame must read as zero; postUpdate() fills in those that are.
    for (auto& [id, state] : mNodeStates) {
        std::memset(state.outPosition, 0, sizeof state.outPosition);
        std::memset(state.outScale, 0, sizeof state.outScale);
        std::memset(state.outColour, 0, sizeof state.outColour);
        state.outAngle = 0.0f;
    }
    mForcedThisFrame = mForceUpdateOnce;
    mForceUpdateOnce = 0;
    if (mResumeRequest != 0) {
        mTimeline.mResumeRequest = mResumeRequest;
        mResumeRequest = 0;  // one request lets one stop pass
    }
    uint32_t markerCount = 0;
    const uint8_t* markerList = markers(&markerCount);
    // A time inside the frame of a stop or end is pulled to its start before the walk, so 10.4 on
    // a stop at 10 is drawn as 10.0. A pending marker is exempt because it is being left.
    const LumetLookup at = CLumetTimeline::lookupInList(markerList, markerCount,
                                                        Zant::Core::TruncateClamped<int32_t>(std::floor(mTimeline.mTime)));
    if ((at.kind == kLumetMarkerStop || at.kind == kLumetMarkerEnd) && mTimeline.mPendingMarker == nullptr)
        mTimeline.mTime = static_cast<float>(MarkerFrame(at.marker));

    mNestedContext = nullptr;
    const uint16_t hint = ReadU16(mEntry + 10);
    // The entry's hint gets one more place for the root block, which has no draw node. Without a
    // hint the default is used; either way push() can still grow the lists.
    const int32_t n = hint != 0 ? int32_t(hint) + 1 : (mManager != nullptr ? mManager->mDefaultDrawListCapacity : 256);
    mDrawList.reserve(n);
    mBlockList.reserve(n);
    const float speed = mTimeline.mStep;
    // A hook that returns 1 suppresses the walk, the transforms and the timeline advance for this
    // update. The block list then holds the root alone and nothing is drawn.
    const bool skipWalk = mPreUpdateHook != nullptr && mPreUpdateHook(this) == 1;

    LumetNodeConstants* root = static_cast<LumetNodeConstants*>(LumetFrameTakeB(sizeof(LumetNodeConstants), 128));
    if (root == nullptr || mDrawList.items == nullptr || mBlockList.items == nullptr) {
        // No frame memory: nothing is drawn this frame, the time still moves.
        mDrawList = {};
        mBlockList = {};
        mTimeline.mStep = mFrozen != 0 ? 0.0f : dt * 60.0f * speed;
        mTimeline.mSeconds = mTimeline.mStep / 60.0f;
        mTimeline.advance(markerList, markerCount);
        mTimeline.mStep = speed;
        if (mStandAlone != 0) postUpdate();
        return;
    }
    std::memset(static_cast<void*>(root), 0, sizeof *root);
    root->world = Zant::Core::MatrixIdentity();
    const CVector4 colour = {mColour[0], mColour[1], mColour[2], mColour[3]};
    // Current and next values are the same throughout the root block, so it stays constant however
    // a blend between them is weighted.
    for (int k = 0; k < 4; ++k) root->colours[k] = root->nextColours[k] = colour;
    const float sy = mScaleY * g_GlobalScale[1];
    // The first two components are the position and the last two the scale; flipping negates the
    // vertical scale.
    root->value = root->nextValue = {mX * 1.0f, mY * 1.0f, mScaleX * g_GlobalScale[0], mFlip != 0 ? -sy : sy};
    root->angle = root->nextAngle = mRootValue;
    root->workIndex = -1;
    // The root goes in first and walkNode() adds each block before visiting its children, so a
    // parent stands before its children in the list.
    mBlockList.push(root);

    LumetWalkParams params{};
    params.time = mTimeline.mTime;
    params.parent = root;
    for (int k = 0; k < 4; ++k) params.colours[k] = colour;
    params.u = mRootAttributes[0];
    params.w = 0;
    params.d = mRootAttributes[1];
    params.h = mFlagH;
    params.context = nullptr;
    // Converts seconds to frames at 60 per second: a dt of 1/30 at speed 1 gives a step of 2. It
    // must be set before the walk, because updateSubAnim() copies this step into the nested
    // timelines.
    mTimeline.mStep = mFrozen != 0 ? 0.0f : dt * 60.0f * speed * 1.0f;
    mTimeline.mSeconds = mTimeline.mStep / 60.0f;
    if (!skipWalk) {
        mCurrentList = &mDrawList;
        mWalkDepth = 0;
        mWalkVisits = 0;
        walkNode(static_cast<int16_t>(ReadU16(mEntry + 6)), mAnimation, params, 0, 0, 0.0f);
        transformNodes();
        mTimeline.advance(markerList, markerCount);
    }
    mDrawCount = mDrawList.count;
    mTimeline.mStep = speed;
    // A stand-alone player finishes its own frame; for the others the caller must run postUpdate()
    // after the update.
    if (mStandAlone != 0) postUpdate();
}

// Runs after the whole walk, when both lists are complete. Nested animations are covered too:
// their blocks go straight into mBlockList and their draw nodes have joined mDrawList by then.
void CLumetPlayer::transformNodes() {
    LumetTransformFrame frame{mBlockList.items, mBlockList.count, mDrawList.items, mDrawList.count,
                              mWorldSpace,       mZ,               mVertexHook,     this};
    LumetTransformNodes(frame);
}

// Visits the sibling with the caller's values, then the child with this node's values, and lists
// the node itself last. For a node A with sibling B and child C the order is B, C, A, which is
// also the order among equal priorities after the stable sort.
void CLumetPlayer::walkNode(int32_t index, CLumetResAnm* resource, const LumetWalkParams& params, uint8_t h,
                            int32_t b, float z) {
    const uint8_t* node = resource->node(index);
    if (node == nullptr || mWalkDepth >= kMaxWalkDepth || ++mWalkVisits > kMaxWalkVisits) return;
    ++mWalkDepth;
    // Kept because the overrides below apply to this node and its children; a sibling must get
    // what the parent handed down.
    const uint8_t callerH = h;
    const int32_t callerB = b;
    const float callerZ = z;
    const uint64_t nodeId = Zant::Core::ReadU64(node);
    const int16_t child = static_cast<int16_t>(ReadU16(node + 8));
    const int16_t sibling = static_cast<int16_t>(ReadU16(node + 10));
    const int16_t keyCount = static_cast<int16_t>(ReadU16(node + 12));
    const int32_t firstKey = static_cast<int32_t>(ReadU32(node + 16));
    CLumetNodeState* state = nullptr;
    if (nodeId != 0) {
        state = &mNodeStates[nodeId];
        // Hidden adds up on the way down, so a child of a hidden node stays hidden. The priority
        // and depth bases are replaced instead: a node with an id starts new ones for its subtree.
        h = static_cast<uint8_t>(h | state->hidden);
        b = state->priorityBase;
        z = state->depthBase;
    }
    // The key in effect: the last one starting at or before the frame.
    const uint8_t* key = nullptr;
    int32_t keyIndex = -1;
    if (keyCount > 0) {
        const uint32_t frame = Zant::Core::TruncateClamped<uint32_t>(std::floor(params.time));
        // Needs keys sorted by start frame; lo ends as the number of keys that have started. With
        // starts 0, 10 and 20 at time 12.7, lo ends at 2 and key 1 is in effect. A key that cannot
        // be read counts as not yet started.
        int32_t lo = 0, hi = keyCount;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            const uint8_t* k = resource->key(int64_t(firstKey) + mid);
            if (k == nullptr) {
                hi = mid;
                continue;
            }
            if (LumetKeyStart(k) <= frame) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        keyIndex = lo - 1;
        if (keyIndex >= 0) key = resource->key(int64_t(firstKey) + keyIndex);
        // Compares with the time before rounding, so a key starting at 0 is not used at time -0.5.
        if (key != nullptr && static_cast<float>(LumetKeyStart(key)) > params.time) key = nullptr;
    }
    CLumetDrawNode* draw = key != nullptr ? static_cast<CLumetDrawNode*>(LumetFrameTakeB(sizeof(CLumetDrawNode), 16))
                                          : nullptr;
    LumetNodeConstants* block =
        draw != nullptr ? static_cast<LumetNodeConstants*>(LumetFrameTakeB(sizeof(LumetNodeConstants), 16)) : nullptr;
    // Without a key in effect, or without memory, the node gives no output but its subtree is
    // still walked. The children then hang on the parent's block and inherit the parent's
    // attributes.
    if (block == nullptr) {
        if (sibling >= 0) walkNode(sibling, resource, params, callerH, callerB, callerZ);
        if (child >= 0) walkNode(child, resource, params, h, b, z);
        --mWalkDepth;
        return;
    }
    std::memset(static_cast<void*>(draw), 0, sizeof *draw);
    std::memset(static_cast<void*>(block), 0, sizeof *block);
    const uint8_t* nextKey = keyIndex + 1 < keyCount ? resource->key(int64_t(firstKey) + keyIndex + 1) : nullptr;
    draw->context = params.context;
    draw->node = node;
    draw->hidden = h;
    draw->key = key;
    draw->nextKey = nextKey;
    draw->grid = GridOf(resource, key);
    draw->nextGrid = GridOf(resource, nextKey);
    draw->refRecord = resource->referenceRecord(static_cast<int32_t>(ReadU32(key + LumetKey::kReference)));
    draw->nodeId = nodeId;
    draw->tintMode = 255;
    // Mixes the node's address with the nested instance that plays it, so one node played by two
    // instances gets separate entries among the nested animations, emitters and events. Those
    // entries are found again only while both addresses stay the same from frame to frame.
    draw->instanceKey = reinterpret_cast<uintptr_t>(node) ^ (uint64_t(reinterpret_cast<uintptr_t>(params.context)) << 32);
    if (draw->refRecord != nullptr) {
        CLumetResBase* ref = mManager != nullptr
                                 ? mManager->getResource(mPackageId, static_cast<int32_t>(ReadU32(draw->refRecord)))
                                 : nullptr;
        if (ref != nullptr && ref->isClass(kLumetClassTex)) draw->refTexture = static_cast<CLumetResTex*>(ref);
    }
    // Attributes: 0 (U, W) and 5 (D) inherit the parent's.
    const uint8_t keyU = key[LumetKey::kAttributeU];
    // U is stored plus one because 0 means inherit: a stored 3 gives 2. W also inherits on 0 but
    // is stored as it is.
    const uint8_t u = keyU != 0 ? static_cast<uint8_t>(keyU - 1) : params.u;
    const uint8_t w = key[LumetKey::kAttributeW] != 0 ? key[LumetKey::kAttributeW] : params.w;
    uint8_t d = key[LumetKey::kAttributeD] != 5 ? key[LumetKey::kAttributeD] : params.d;
    const uint8_t flagH = key[LumetKey::kGridMode] != 0 ? 0 : params.h;
    const uint16_t keyFlags = LumetKeyFlagsOf(key);

    // Constant block.
    for (int k = 0; k < 4; ++k) {
        // The walk never changes params.colours, so a key without a grid gets the player's own
        // colour and not that of its parent node.
        block->colours[k] = draw->grid != nullptr ? GridCornerColour(draw->grid, k) : params.colours[k];
        if (nextKey != nullptr) {
            block->nextColours[k] = draw->nextGrid != nullptr ? GridCornerColour(draw->nextGrid, k) : params.colours[k];
        }
    }
    block->value = ReadVector(key + LumetKey::kValue);
    block->angle = LumetReadF32(key + LumetKey::kAngle);
    block->startFrame = static_cast<float>(LumetKeyStart(key));
    if (nextKey != nullptr) {
        block->nextValue = ReadVector(nextKey + LumetKey::kValue);
        block->nextAngle = LumetReadF32(nextKey + LumetKey::kAngle);
        block->nextStartFrame = static_cast<float>(LumetKeyStart(nextKey));
    } else {
        // After the last key there is nothing to blend towards, so the next values repeat the
        // current ones and the node holds still.
        for (int k = 0; k < 4; ++k) block->nextColours[k] = block->colours[k];
        block->nextValue = block->value;
        block->nextAngle = block->angle;
        block->nextStartFrame = block->startFrame;
    }
    block->noInherit = key[LumetKey::kGridMode];
    block->attributeW = w;
    block->marked = (keyFlags & kLumetKeyMarked) != 0 && params.h != 0 ? 1 : 0;
    block->easing = ReadU16(key + LumetKey::kEasing);
    if (state != nullptr && state->colourOverride != 0) {
        const CVector4 o = {state->overrideColour[0], state->overrideColour[1], state->overrideColour[2],
                            state->overrideColour[3]};
        for (int k = 0; k < 4; ++k) {
            // Mode 0 multiplies the key colours, while mode 1 replaces them and cuts off
            // inheritance so that the colour arrives unchanged. Other modes leave the block alone;
            // the draw node still receives the tint and the mode, where 255 means no override.
            if (state->colourMode == 0) {
                block->colours[k] = {block->colours[k].x * o.x, block->colours[k].y * o.y, block->colours[k].z * o.z,
                                     block->colours[k].w * o.w};
                block->nextColours[k] = {block->nextColours[k].x * o.x, block->nextColours[k].y * o.y,
                                         block->nextColours[k].z * o.z, block->nextColours[k].w * o.w};
            } else if (state->colourMode == 1) {
                block->colours[k] = block->nextColours[k] = o;
            }
        }
        if (state->colourMode == 1) block->noInherit = 1;
        draw->tint = o;
        draw->tintMode = static_cast<uint8_t>(state->colourMode);
    }
    if (state != nullptr && state->overrideD != 0) d = state->attributeD;
    block->time = nextKey != nullptr ? std::min(params.time, block->nextStartFrame) : params.time;
    block->parent = params.parent;
    block->workIndex = -1;
    mBlockList.push(block);
    draw->block = block;
    draw->attributeU = u;
    draw->attributeW = w;
    draw->attributeD = d;
    draw->flagH = flagH;
    draw->marked = block->marked;
    draw->priority = b + static_cast<int16_t>(ReadU16(key + LumetKey::kPriorityOffset));
    draw->depth = z;

    // Siblings are walked by recursion as well, so a long sibling chain uses up kMaxWalkDepth just
    // as deep nesting does.
    if (sibling >= 0) walkNode(sibling, resource, params, callerH, callerB, callerZ);
    LumetWalkParams down = params;
    down.parent = block;
    down.u = u;
    down.w = w;
    down.d = d;
    down.h = flagH;
    if (child >= 0) walkNode(child, resource, down, h, b, z);

    CLumetResBase* resolved = resolveResource(static_cast<int32_t>(ReadU32(key + LumetKey::kResource)));
    bool listed = false;
    if (resolved != nullptr && resolved->isClass(kLumetClassAnm)) {
        updateSubAnim(draw, static_cast<CLumetResAnm*>(resolved), draw->instanceKey, block, down, h, b, z);
    }
    // Called for every resource, null included, because it also detaches the emitter of a node
    // that has stopped showing one.
    updateEmitterSlot(draw, resolved, draw->instanceKey, &listed);
    updateKeyEvent(resource, key, draw->instanceKey);

    const bool isTexture = resolved != nullptr && resolved->isClass(kLumetClassTex);
    // A node is listed when it has an id to report to, a hit shape or a texture. Pure grouping
    // nodes only pass their values on.
    if (nodeId != 0 || key[LumetKey::kHitKind] != 0 || isTexture) {
        int32_t nc = 0, nr = 0;
        LumetGridCells(draw->grid, &nc, &nr);
        if (draw->grid != nullptr) {
            draw->vertexCount = LumetGridVertexCount(nc, nr);
            draw->indexCount = 12 * nc * nr;
            draw->indices = nc * nr != 0 ? g_LumetGridIndices[LumetGridListIndex(nc, nr)] : nullptr;
        } else {
            draw->vertexCount = 4;
            draw->indexCount = 6;
            draw->indices = g_LumetQuadIndices;
        }
        const size_t bytes = sizeof(LumetVertex) * size_t(draw->vertexCount);
        draw->vertices = static_cast<LumetVertex*>(mBatch != 0 ? LumetFrameTakeB(bytes, 16) : LumetFrameTakeA(bytes, 16));
        // With no vertex memory or no cells the node stays in the list with zero counts, so
        // postUpdate() still reports its position and hit shape.
        if (draw->vertices == nullptr || draw->indices == nullptr) draw->vertexCount = draw->indexCount = 0;
        draw->texture = isTexture ? static_cast<CLumetResTex*>(resolved) : nullptr;
        // Computed afresh from z and not added to, since updateEmitterSlot() may already have
        // added mZ to this depth.
        draw->depth = z + mZ;
        const CLumetResTex* tex = draw->texture;
        // The size is kept in 16 signed bits, so a width of 40000, like a missing texture, falls
        // back to 256.
        draw->texWidth = static_cast<int16_t>(tex != nullptr && tex->mWidth > 0 && tex->mWidth < 32768 ? tex->mWidth : 256);
        draw->texHeight =
            static_cast<int16_t>(tex != nullptr && tex->mHeight > 0 && tex->mHeight < 32768 ? tex->mHeight : 256);
        // updateEmitterSlot() may have listed this node already; a second push would put it in the
        // list twice.
        if (!listed) mCurrentList->push(draw);
    }
    --mWalkDepth;
}

void CLumetPlayer::updateSubAnim(CLumetDrawNode* draw, CLumetResAnm* nested, uint64_t instanceKey,
                                 LumetNodeConstants* block, const LumetWalkParams& params, uint8_t h, int32_t b,
                                 float z) {
    const uint8_t* key = draw->key;
    const float p0 = LumetReadF32(key + 16), p1 = LumetReadF32(key + 20);
    const float p2 = LumetReadF32(key + 24), p3 = LumetReadF32(key + 28);
    int32_t alias = 0;
    // The first parameter is the animation number. A negative one is an alias: -3 looks up 3 in
    // mAliases and falls back to animation 0 when it is not set. The clamp keeps the number within
    // 16 bits.
    int32_t g = std::isfinite(p0) ? static_cast<int32_t>(std::clamp(p0, -65535.0f, 65535.0f)) : 0;
    if (g < 0) {
        alias = g;
        auto found = mAliases.find(static_cast<uint16_t>(-g));
        g = found != mAliases.end() ? found->second : 0;
    }
    const uint32_t keyStart = LumetKeyStart(key);
    const float time = params.time;
    auto it = mSubAnims.find(instanceKey);
    float keptTime = 0.0f;
    bool keepTime = false;
    if (it != mSubAnims.end()) {
        CLumetSubAnim& e = it->second;
        if (g == 0 && keyStart != e.keyStart) {
            mSubAnims.erase(it);
            // Another resource always replaces the instance; another number does so only when the
            // third parameter is not zero. The time carries over if the alias is unchanged, which
            // includes two plain numbers, since both have alias 0.
            it = mSubAnims.end();
        } else if (e.resource != nested || (e.animation != g && p2 != 0.0f)) {
            if (e.alias == alias) {
                keptTime = e.time;
                keepTime = true;
            }
            mSubAnims.erase(it);
            // With a third parameter of zero, the instance is rewound on every update that falls
            // in the key's first frame: for a key at 10, time 10.4 rewinds it and 11.0 does not.
            it = mSubAnims.end();
        } else if (p2 == 0.0f && keyStart == static_cast<uint32_t>(time)) {
            e.time = p1;
            e.timeline.mTime = p1;
        }
    }
    if (it == mSubAnims.end()) {
        if (g == mAnimationNumber && nested == mAnimation) return;  // would play itself
        const uint8_t* entry = findEntry(nested, static_cast<uint16_t>(g));
        if (entry == nullptr) return;
        CLumetSubAnim fresh{};
        fresh.instanceKey = instanceKey;
        fresh.keyStart = keyStart;
        fresh.resource = nested;
        fresh.alias = alias;
        fresh.animation = g;
        fresh.entry = entry;
        fresh.timeline.reset();
        // A fresh instance is placed where it would be had it started with the key: a start time
        // of 5, a key at 10 and a time of 14 give 9.
        fresh.time = keepTime ? keptTime : p1 + time - static_cast<float>(keyStart);
        const uint32_t count = ReadU16(entry + 2);
        const uint8_t* list = nested->markers(ReadU16(entry + 4), count);
        fresh.timeline.seek(fresh.time, list, list != nullptr ? count : 0);
        // Read back because the seek may settle on a different time than the one requested.
        fresh.time = fresh.timeline.mTime;
        it = mSubAnims.emplace(instanceKey, fresh).first;
    }
    // This reference, and the context pointer made from it, stay in use across the nested walk,
    // which can add entries of its own. The map must therefore keep its elements in place on
    // insertion.
    CLumetSubAnim& e = it->second;
    const uint32_t markerCount = ReadU16(e.entry + 2);
    const uint8_t* list = nested->markers(ReadU16(e.entry + 4), markerCount);
    const uint32_t count = list != nullptr ? markerCount : 0;
    CLumetNodeState* state = draw->nodeId != 0 ? &mNodeStates[draw->nodeId] : nullptr;
    // The restart is a one-time request, cleared as soon as it has been applied.
    if (state != nullptr && state->restartNested != 0) {
        e.time = e.timeline.mTime = state->restartTime;
        e.timeline.applyMarkerAtTime(list, count);
        state->restartNested = 0;
    }
    // The nested draw nodes go to a list of their own, then join the
    // current one.
    LumetFrameList<CLumetDrawNode> nestedList;
    const uint16_t hint = ReadU16(e.entry + 10);
    nestedList.reserve(hint != 0 ? int32_t(hint) + 1 : 16);
    LumetFrameList<CLumetDrawNode>* outer = mCurrentList;
    // walkNode() pushes to whatever list is current, so swapping the pointer collects the nested
    // nodes apart. It must be put back before the nodes are handed to the outer list.
    mCurrentList = &nestedList;
    LumetWalkParams inner = params;
    inner.time = e.timeline.mTime;
    inner.parent = block;
    inner.context = &e;
    walkNode(static_cast<int16_t>(ReadU16(e.entry + 6)), nested, inner, h, b, z);
    mCurrentList = outer;
    // With a fourth parameter of zero the nested nodes are sorted among themselves and then all
    // given the key's priority. Priorities 3, 1, 2 under an offset of 5 become the order 1, 2, 3
    // with 5 each, and the stable sort in postUpdate() keeps that order. Otherwise they mix with
    // the outer nodes by their own priorities.
    if (p3 == 0.0f && nestedList.count > 1) {
        std::stable_sort(nestedList.items, nestedList.items + nestedList.count,
                         [](const CLumetDrawNode* x, const CLumetDrawNode* y) { return x->priority < y->priority; });
    }
    const int32_t offset = static_cast<int16_t>(ReadU16(key + LumetKey::kPriorityOffset));
    for (int32_t i = 0; i < nestedList.count; ++i) {
        if (p3 == 0.0f) nestedList.items[i]->priority = offset;
        outer->push(nestedList.items[i]);
    }
    // Nested timelines take the player's step for this frame, and like the player's they advance
    // after the nodes have been walked.
    e.timeline.mStep = mTimeline.mStep;
    const bool credit = state != nullptr && state->resumeCredits > 0;
    if (credit) e.timeline.mResumeRequest = 1;
    e.timeline.advance(list, count);
    // A credit is spent only if a marker really used the request; otherwise it remains for a later
    // update.
    if (credit && e.timeline.mResumeRequest == 0) --state->resumeCredits;
    e.time = e.timeline.mTime;
}

void CLumetPlayer::updateEmitterSlot(CLumetDrawNode* draw, CLumetResBase* resource, uint64_t instanceKey,
                                     bool* listed) {
    auto it = mAttached.find(instanceKey);
    // The node no longer shows an emitter. Its slot moves to mDetached, keyed by the emitter's
    // address, so the instance key is free for a new one.
    if (resource == nullptr || !resource->isClass(kLumetClassEfct)) {
        if (it != mAttached.end()) {
            LumetEmitterSlot slot = it->second;
            mAttached.erase(it);
            slot.emitter->mState = 2;
            mDetached[reinterpret_cast<uintptr_t>(slot.emitter)] = slot;
        }
        return;
    }
    CLumetResEfct* efct = static_cast<CLumetResEfct*>(resource);
    const uint8_t* key = draw->key;
    if (it != mAttached.end() && it->second.resource != efct) {
        LumetEmitterSlot old = it->second;
        mAttached.erase(it);
        old.emitter->mState = 2;
        mDetached[reinterpret_cast<uintptr_t>(old.emitter)] = old;
        it = mAttached.end();
    }
    if (it == mAttached.end()) {
        CLumetEfctPlayer* emitter = mManager != nullptr ? mManager->takeEmitterSlot() : nullptr;
        if (emitter == nullptr) return;  // every emitter in use: this node spawns nothing
        // The player takes its own reference before the slot is stored; a detached slot carries
        // that reference along.
        CLumetEfctPlayer::addRef(emitter);
        emitter->start(mPackageId, efct);
        emitter->mState = 1;
        emitter->mSkipDraw = emitter->mSkipUpdate = 1;
        it = mAttached.emplace(instanceKey, LumetEmitterSlot{emitter, instanceKey, efct, 0, 0}).first;
    }
    CLumetEfctPlayer* emitter = it->second.emitter;
    // The settings are rewritten on each update, so a new key on the same effect takes hold
    // without a restart. The two scales are stored as percentages: 150 becomes 1.5.
    emitter->mLoopMode = LumetReadF32(key + 16) != 0.0f ? 2 : 1;
    emitter->mSpawnA = LumetReadF32(key + 20) != 0.0f ? 1 : 0;
    emitter->mSpawnB = LumetReadF32(key + 24) != 0.0f ? 1 : 0;
    emitter->mTimeScale = LumetReadF32(key + 32) / 100.0f;
    emitter->mRateScale = LumetReadF32(key + 36) / 100.0f;
    it->second.used = 1;
    it->second.fresh = 1;
    draw->depth = draw->depth + mZ;
    if (!*listed) {
        mCurrentList->push(draw);
        *listed = true;
    }
}

// Keeps the last key seen for each instance and queues an event only when the key changes, so
// staying on one key fires once. A key without text removes the entry, so returning to the earlier
// key afterwards fires again.
void CLumetPlayer::updateKeyEvent(const CLumetResAnm* resource, const uint8_t* key, uint64_t instanceKey) {
    const int32_t text = static_cast<int32_t>(ReadU32(key + LumetKey::kEventText));
    auto it = mEvents.find(instanceKey);
    if (it == mEvents.end()) {
        if (text >= 0) mEvents.emplace(instanceKey, LumetEventEntry{resource, key, 1});
        return;
    }
    if (it->second.key == key) return;
    if (text < 0) {
        mEvents.erase(it);
        return;
    }
    it->second = LumetEventEntry{resource, key, 1};
}

void CLumetPlayer::postUpdate() {
    // Makes a repeated call harmless: after an update only the first one does the work, unless
    // mNeedsPostUpdate has been set again.
    if (mUpdatedThisFrame == 0 && mNeedsPostUpdate == 0) return;
    mUpdatedThisFrame = 0;
    mNeedsPostUpdate = 0;
    mHitShapes.clear();
    if (mDrawList.items == nullptr) return;
    // Nodes of equal priority must keep their walk order, which updateSubAnim() relies on for
    // grouped nested nodes.
    std::stable_sort(mDrawList.items, mDrawList.items + mDrawList.count,
                     [](const CLumetDrawNode* a, const CLumetDrawNode* b) { return a->priority < b->priority; });
    for (int32_t i = 0; i < mDrawList.count; ++i) {
        CLumetDrawNode* n = mDrawList.items[i];
        if (n->key == nullptr) continue;
        const uint8_t kind = n->key[LumetKey::kHitKind];
        if (mHitShapesDisabled == 0 && kind != 0) {
            // Any kind other than the circle is added as a quad.
            mHitShapes.add(kind == kLumetHitCircle ? kLumetHitCircle : kLumetHitQuad, n->key[LumetKey::kHitGroup],
                           &n->extents[0][0], mX, mY);
        }
        if (n->nodeId != 0) {
            // Where one id is drawn several times, as by two nested instances, the last in
            // priority order leaves its values.
            CLumetNodeState& s = mNodeStates[n->nodeId];
            std::memcpy(s.outPosition, n->position, sizeof s.outPosition);
            std::memcpy(s.outScale, n->scale, sizeof s.outScale);
            std::memcpy(s.outColour, &n->colours[0], sizeof s.outColour);
            s.outAngle = n->angle;
        }
    }
    // Without a hook the events stay pending and fire once one is set. The hook runs while mEvents
    // is being iterated, so it must not start an update of this player, which can add or remove
    // entries.
    if (mKeyEventHook != nullptr) {
        for (auto& [k, e] : mEvents) {
            if (e.pending == 0) continue;
            const char* text = e.resource->text(static_cast<int32_t>(ReadU32(e.key + LumetKey::kEventText)));
            if (text != nullptr) mKeyEventHook(text, this);
            e.pending = 0;
        }
    }
}

// Redraws the last shown frame, even for a hidden player, without moving the time. The step of
// zero keeps the timeline from passing any marker, so a resume request waits for the next real
// update. Time, speed and visibility are put back afterwards.
void CLumetPlayer::refresh(uint8_t flag) {
    if (flag == 0 && mNeedsPostUpdate == 0) return;
    const uint8_t visible = mVisible;
    mVisible = 1;
    const float time = mTimeline.mTime;
    const float speed = mTimeline.mStep;
    mTimeline.mTime = mTimeline.mPreviousTime;
    mTimeline.mStep = 0.0f;
    update(0.0f);
    // A stand-alone player has already done this inside update().
    if (mStandAlone == 0) postUpdate();
    mTimeline.mTime = time;
    mTimeline.mStep = speed;
    mVisible = visible;
}

// Passes the value to the selected texture of each group recorded in mGroupSelections. A selection
// that is itself a group is not followed here; it is reached through its own entry once it has
// been resolved.
void CLumetPlayer::notifyGroupTextures(uint8_t value) {
    if (mManager == nullptr) return;
    for (const auto& [groupId, selected] : mGroupSelections) {
        // Tries resource indices from 0 until one gives null, so the package's indices must have
        // no gaps. The first group with a matching id ends the scan.
        for (int32_t i = 0;; ++i) {
            CLumetResBase* resource = mManager->getResource(mPackageId, i);
            if (resource == nullptr) break;
            if (!resource->isClass(kLumetClassGrp) || resource->mKey.id != groupId) continue;
            const CLumetResGrp* group = static_cast<const CLumetResGrp*>(resource);
            int32_t lo = 0, hi = group->mRecordCount;
            while (lo < hi) {
                const int32_t mid = lo + (hi - lo) / 2;
                const uint64_t id = Zant::Core::ReadU64(group->mRecords + size_t(mid) * kGroupRecordSize);
                if (id == selected) {
                    CLumetResBase* target = mManager->getResource(mPackageId, group->recordIndex(mid));
                    if (target != nullptr && target->isClass(kLumetClassTex)) target->hold(value);
                    break;
                }
                if (id < selected) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            break;
        }
    }
}

}  // namespace Zant::Lumet
