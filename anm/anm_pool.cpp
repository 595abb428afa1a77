/*
 * Hands out and takes back the nodes of the animation player from fixed pools, and tests its hit
 * areas for overlap. Each pool keeps its taken elements at the front of a pointer array, while
 * links inside the elements form a tree of siblings and children. The table control wraps the
 * pools: a take picks a free element and links it in under a mutex, and a release first gives back
 * what the element holds, then the element and its children. mInit has to run before anything is
 * taken, since it makes the mutexes and the pools. The overlap tests at the end only read corners
 * and keys.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "anm/anm_play.h"
#include "game/wrap/tisk/common/tov_memory.h"

clsAnmTableControl g_AnmTableControl;
Zant::Core::CNamedMutex g_AnmMutexes[5];

namespace {

constexpr const char* kTag = "tovanm";

// A mutex that has no handle yet or is marked unusable is skipped, so the caller then goes on
// without a lock.
void Lock(int32_t index) {
    if (!g_AnmMutexes[index].unusable && g_AnmMutexes[index].handle != nullptr) g_AnmMutexes[index].lock();
}
void Unlock(int32_t index) {
    if (!g_AnmMutexes[index].unusable && g_AnmMutexes[index].handle != nullptr) g_AnmMutexes[index].unlock();
}

// Holds the lock to the end of the scope, so the early null returns in the take methods give it
// back as well.
struct ScopedPoolLock {
    explicit ScopedPoolLock(int32_t index) : mIndex(index) { Lock(index); }
    ~ScopedPoolLock() { Unlock(mIndex); }
    int32_t mIndex;
};

constexpr int32_t kManagerLock = 0;
constexpr int32_t kItemLock = 1;
// Guards two pools, the tracks and the hit areas.
constexpr int32_t kTrackLock = 2;

// Takes the node out of its sibling chain and its parent's child list.
void Unlink(stcAnmNode* node) {
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else if (node->parent != nullptr && node->parent->child == node) {
        // Only a first child is named by its parent, so a node without prev needs this check. The
        // node's own links stay as they were, and the caller has to overwrite them.
        node->parent->child = node->next;
    }
    if (node->next != nullptr) node->next->prev = node->prev;
}

}  // namespace

// Moves the node, with its children, to just behind the anchor under the anchor's parent. The node
// must not be an ancestor of the anchor, or it would end up below itself. No pool's mHead or mTail
// is touched here; mSetEnds finds them again.
bool anmLinkAfter(stcAnmNode* anchor, stcAnmNode* node) {
    if (node == nullptr || node == anchor || anchor == nullptr) return false;
    // Comes before the anchor's links are read: if the node is already the anchor's neighbour,
    // unlinking changes those links, and stale ones would make the node point at itself.
    Unlink(node);
    node->parent = anchor->parent;
    node->prev = anchor;
    node->next = anchor->next;
    if (anchor->next != nullptr) anchor->next->prev = node;
    anchor->next = node;
    return true;
}

bool anmLinkBefore(stcAnmNode* anchor, stcAnmNode* node) {
    if (node == nullptr || node == anchor || anchor == nullptr) return false;
    Unlink(node);
    node->parent = anchor->parent;
    node->next = anchor;
    node->prev = anchor->prev;
    if (anchor->prev != nullptr) {
        // With a sibling in front, that sibling must lead to the node; otherwise the node becomes
        // the parent's first child. At the top level neither may apply, and the node simply starts
        // the chain.
        anchor->prev->next = node;
    } else if (anchor->parent != nullptr && anchor->parent->child == anchor) {
        anchor->parent->child = node;
    }
    anchor->prev = node;
    return true;
}

// ---- pools -------------------------------------------------------------------------------------

namespace {

// Past the pointers, the block holds each element's index in the pointers
// (in storage order), so that a release finds its node at once instead of
// searching the taken ones.
int32_t* Places(const clsAnmPool& pool) { return reinterpret_cast<int32_t*>(pool.mPointers + pool.mCapacity); }

// The storage index of an element of the pool, -1 for any other pointer.
int32_t ElementOf(const clsAnmPool& pool, const stcAnmNode* node) {
    const auto* at = reinterpret_cast<const uint8_t*>(node);
    // The range check comes first so that the offset below cannot be negative.
    if (pool.mCapacity <= 0 || at < pool.mStorage || at >= pool.mStorage + pool.mElementSize * size_t(pool.mCapacity)) {
        return -1;
    }
    const size_t offset = size_t(at - pool.mStorage);
    // A pointer into the middle of an element is refused too: with elements of 32 bytes, offset 64
    // gives index 2 and offset 70 gives -1.
    return offset % pool.mElementSize == 0 ? int32_t(offset / pool.mElementSize) : -1;
}

}  // namespace

// A count of zero or less succeeds with capacity 0, and mTake then returns null. If the allocation
// fails, the capacity stays 0 as well.
bool clsAnmPool::mCreate(int32_t count, size_t elementSize) {
    mElementSize = elementSize;
    mCapacity = 0;
    mUsed = 0;
    mHead = mTail = nullptr;
    if (count <= 0) return true;
    // Rounds the elements up to a multiple of 16 so that the pointers behind them are aligned.
    // Three elements of 20 bytes take 60, and 75 with its low four bits cleared gives 64.
    const size_t storage = (elementSize * size_t(count) + 15) & ~size_t(15);
    void* block = tovMemAlloc(storage + (sizeof(stcAnmNode*) + sizeof(int32_t)) * size_t(count), 16, kTag, __LINE__);
    if (block == nullptr) return false;
    // Only the elements are zeroed; mReset fills in the pointers and places.
    std::memset(block, 0, storage);
    mStorage = static_cast<uint8_t*>(block);
    mPointers = reinterpret_cast<stcAnmNode**>(mStorage + storage);
    mCapacity = count;
    mReset();
    return true;
}

// Makes every element free and puts the pointers back in storage order. Only the links are
// cleared, so the other fields keep their old contents.
void clsAnmPool::mReset() {
    for (int32_t i = 0; i < mCapacity; ++i) {
        mPointers[i] = reinterpret_cast<stcAnmNode*>(mStorage + mElementSize * size_t(i));
        *mPointers[i] = {};
        Places(*this)[i] = i;
    }
    mUsed = 0;
    mHead = mTail = nullptr;
}

stcAnmNode* clsAnmPool::mTake() {
    if (mUsed >= mCapacity) return nullptr;
    // Free elements lie from mUsed on, so the one released last is taken first. Clearing covers
    // just the links; the caller resets the rest.
    stcAnmNode* node = mPointers[mUsed++];
    *node = {};
    return node;
}

// Expects a node with cleared links, as mTake returns it, because next is not written here.
// Without a parent, or with the node as its own parent, it joins the top level.
void clsAnmPool::mAppend(stcAnmNode* node, stcAnmNode* parent) {
    if (parent != nullptr && parent != node) {
        node->parent = parent;
        // There is no tail for children, so the whole child list is walked; mPrepend needs no such
        // walk.
        stcAnmNode* last = parent->child;
        if (last == nullptr) {
            parent->child = node;
            return;
        }
        while (last->next != nullptr) last = last->next;
        last->next = node;
        node->prev = last;
        return;
    }
    if (mHead == nullptr) {
        mHead = mTail = node;
        return;
    }
    mTail->next = node;
    node->prev = mTail;
    mTail = node;
}

void clsAnmPool::mPrepend(stcAnmNode* node, stcAnmNode* parent) {
    if (parent != nullptr && parent != node) {
        node->parent = parent;
        node->next = parent->child;
        if (parent->child != nullptr) parent->child->prev = node;
        parent->child = node;
        return;
    }
    if (mHead == nullptr) {
        mHead = mTail = node;
        return;
    }
    node->next = mHead;
    mHead->prev = node;
    mHead = node;
}

// Gives back the node with all its descendants and returns its next sibling, so a caller can go on
// along the chain.
stcAnmNode* clsAnmPool::mRelease(stcAnmNode* node) {
    if (node == nullptr) return nullptr;
    int32_t* places = Places(*this);
    const int32_t element = ElementOf(*this, node);
    // An element that is not taken, or no element of this pool, is left
    // alone: its links may be another pool's or stale.
    if (element < 0 || places[element] >= mUsed) return nullptr;
    while (node->child != nullptr) mRelease(node->child);
    // Read now because the links are cleared below.
    stcAnmNode* next = node->next;
    // The ends are moved while the node's links are still intact. A lone node is both head and
    // tail, and this branch clears both.
    if (node == mHead) {
        mHead = node->next;
        if (mHead == nullptr) mTail = nullptr;
    } else if (node == mTail) {
        mTail = node->prev;
        if (mTail == nullptr) mHead = nullptr;
    }
    Unlink(node);
    node->prev = node->next = node->parent = nullptr;
    // The children went first, so the node's place may have moved: the last
    // taken element takes it, and the node goes just past the taken ones.
    const int32_t found = places[element];
    // With three taken and the node at place 0, mUsed drops to 2, the element at place 2 moves to
    // place 0 and the node goes to place 2. If the node is itself the last, it just swaps with
    // itself.
    --mUsed;
    stcAnmNode* last = mPointers[mUsed];
    mPointers[found] = last;
    // Both arrays must change together: places[e] is i exactly when mPointers[i] is element e, and
    // the taken check relies on it.
    places[ElementOf(*this, last)] = found;
    mPointers[mUsed] = node;
    places[element] = mUsed;
    return next;
}

// Finds the ends again from any linked node by climbing to the top level and then walking to both
// sides. A null node leaves them unchanged.
void clsAnmPool::mSetEnds(stcAnmNode* node) {
    if (node == nullptr) return;
    while (node->parent != nullptr) node = node->parent;
    while (node->prev != nullptr) node = node->prev;
    mHead = node;
    while (node->next != nullptr) node = node->next;
    mTail = node;
}

// ---- the control -------------------------------------------------------------------------------

bool clsAnmTableControl::mInit() {
    for (Zant::Core::CNamedMutex& mutex : g_AnmMutexes) {
        // Mutexes that already have a handle are kept on a second start-up.
        if (mutex.handle == nullptr) mutex.create("LW_NO_NAME");
    }
    // The pools are made once and live for the whole run; a second start-up
    // finds them made and empties them.
    if (managers.mStorage != nullptr) {
        managers.mReset();
        items.mReset();
        tracks.mReset();
        hitAreas.mReset();
    } else if (!managers.mCreate(kAnmManagerCount, sizeof(clsAnimPlayManager)) ||
        !items.mCreate(kAnmItemCount, sizeof(clsAnimPlayItem)) ||
        !tracks.mCreate(kAnmTrackCount, sizeof(clsAnimPlayThread)) ||
        !hitAreas.mCreate(kAnmHitAreaCount, sizeof(stcAnmHitArea)))
        return false;
    // Covers all managers although none is taken, since the pool's reset leaves everything but
    // their links as it was.
    for (int32_t i = 0; i < kAnmManagerCount; ++i) {
        clsAnimPlayManager* manager = reinterpret_cast<clsAnimPlayManager*>(managers.mPointers[i]);
        // Items and transitions of an earlier run went back with their pools.
        manager->item = nullptr;
        manager->tweens = nullptr;
        manager->hitRoot = nullptr;
        manager->mReset();
    }
    return true;
}

clsAnimPlayManager* clsAnmTableControl::mTakeManager() {
    clsAnimPlayManager* manager;
    {
        // The inner scope drops the manager lock before mReset runs.
        ScopedPoolLock lock(kManagerLock);
        stcAnmNode* node = managers.mTake();
        if (node == nullptr) return nullptr;
        managers.mPrepend(node, nullptr);
        manager = reinterpret_cast<clsAnimPlayManager*>(node);
    }
    // The item a returned child manager kept goes back now.
    manager->mReset();
    return manager;
}

clsAnimPlayItem* clsAnmTableControl::mTakeItem() { return mTakeChildItem(nullptr); }

clsAnimPlayItem* clsAnmTableControl::mTakeChildItem(clsAnimPlayItem* parent) {
    ScopedPoolLock lock(kItemLock);
    stcAnmNode* node = items.mTake();
    if (node == nullptr) return nullptr;
    items.mAppend(node, parent != nullptr ? &parent->links : nullptr);
    clsAnimPlayItem* item = reinterpret_cast<clsAnimPlayItem*>(node);
    // A recycled item may still hold the tracks of its last animation.
    item->root = nullptr;
    item->hitTrack = nullptr;
    return item;
}

namespace {

// mTake clears only the links, so values from the track's last use have to be wiped here.
clsAnimPlayThread* ClearTrack(stcAnmNode* node) {
    clsAnimPlayThread* track = reinterpret_cast<clsAnimPlayThread*>(node);
    track->entry = nullptr;
    track->header = -1;
    track->key = -1;
    track->spawned = nullptr;
    track->part = nullptr;
    track->imageEntry = nullptr;
    track->table = -1;
    return track;
}

}  // namespace

// Appends the track behind its siblings, whereas mTakeChildTrack puts it in front of them.
clsAnimPlayThread* clsAnmTableControl::mTakeTrack(clsAnimPlayThread* parent) {
    ScopedPoolLock lock(kTrackLock);
    stcAnmNode* node = tracks.mTake();
    if (node == nullptr) return nullptr;
    tracks.mAppend(node, parent != nullptr ? &parent->links : nullptr);
    return ClearTrack(node);
}

clsAnimPlayThread* clsAnmTableControl::mTakeChildTrack(clsAnimPlayThread* parent) {
    ScopedPoolLock lock(kTrackLock);
    stcAnmNode* node = tracks.mTake();
    if (node == nullptr) return nullptr;
    tracks.mPrepend(node, parent != nullptr ? &parent->links : nullptr);
    return ClearTrack(node);
}

stcAnmHitArea* clsAnmTableControl::mTakeHitArea() { return mTakeChildHitArea(nullptr); }

// Only the links are fresh: a recycled area still has its old corners and key until the caller
// sets them.
stcAnmHitArea* clsAnmTableControl::mTakeChildHitArea(stcAnmHitArea* parent) {
    ScopedPoolLock lock(kTrackLock);
    stcAnmNode* node = hitAreas.mTake();
    if (node == nullptr) return nullptr;
    hitAreas.mAppend(node, parent != nullptr ? &parent->links : nullptr);
    return reinterpret_cast<stcAnmHitArea*>(node);
}

void clsAnmTableControl::mReleaseManager(clsAnimPlayManager* manager) {
    if (manager == nullptr) return;
    // What the manager holds goes back first, because once its node is released another take may
    // hand it out. The hit area lock is also dropped again before the manager lock is taken.
    manager->mResetPlay();
    manager->mClearTweens();
    mReleaseHitAreas(manager);
    ScopedPoolLock lock(kManagerLock);
    managers.mRelease(&manager->links);
}

void clsAnmTableControl::mReleaseHitAreas(clsAnimPlayManager* manager) {
    // Releasing the root takes the areas below it along.
    if (manager->hitRoot != nullptr) mReleaseHitArea(manager->hitRoot);
    manager->hitRoot = nullptr;
}

// Goes through the whole subtree, because the pool's release returns child items without looking
// at their tracks.
void clsAnmTableControl::mReleaseItemTracks(clsAnimPlayItem* item) {
    for (clsAnimPlayItem* child = item->mFirstChild(); child != nullptr; child = child->mNext()) {
        mReleaseItemTracks(child);
    }
    item->mReleaseTracks();
}

clsAnimPlayItem* clsAnmTableControl::mReleaseItem(clsAnimPlayItem* item) {
    if (item == nullptr) return nullptr;
    mReleaseItemTracks(item);
    item->mClear();
    ScopedPoolLock lock(kItemLock);
    return reinterpret_cast<clsAnimPlayItem*>(items.mRelease(&item->links));
}

clsAnimPlayThread* clsAnmTableControl::mReleaseTrack(clsAnimPlayThread* track) {
    ScopedPoolLock lock(kTrackLock);
    return reinterpret_cast<clsAnimPlayThread*>(tracks.mRelease(track != nullptr ? &track->links : nullptr));
}

stcAnmHitArea* clsAnmTableControl::mReleaseHitArea(stcAnmHitArea* area) {
    ScopedPoolLock lock(kTrackLock);
    return reinterpret_cast<stcAnmHitArea*>(hitAreas.mRelease(area != nullptr ? &area->links : nullptr));
}

void clsAnmTableControl::mReleaseAll() {
    for (clsAnimPlayManager* manager = mFirstManager(); manager != nullptr;) {
        // Read before the release, which clears the manager's links.
        clsAnimPlayManager* next = manager->mGetNext();
        manager->mResetPlay();
        manager->mClearTweens();
        mReleaseHitAreas(manager);
        {
            ScopedPoolLock lock(kManagerLock);
            managers.mRelease(&manager->links);
        }
        manager = next;
    }
    // Empties the pools outright, so items and tracks that no manager held become free too.
    managers.mReset();
    items.mReset();
    tracks.mReset();
}

bool clsAnmTableControl::mIsTableInUse(int32_t slot) const {
    for (clsAnimPlayManager* manager = mFirstManager(); manager != nullptr; manager = manager->mGetNext()) {
        if (manager->item != nullptr && manager->item->root != nullptr && manager->item->root->mUsesTable(slot))
            return true;
    }
    return false;
}

// ---- hit areas ---------------------------------------------------------------------------------

float anmCrossValue(const float a[2], const float b[2], const float c[2]) {
    return (a[1] - b[1]) * (a[0] - c[0]) + (c[1] - a[1]) * (a[0] - b[0]);
}

bool anmStraddles(const float a[2], const float b[2], const float c[2], const float d[2]) {
    // Opposite signs give a negative product, and a point on the line gives zero, which counts as
    // well.
    return anmCrossValue(a, b, c) * anmCrossValue(a, b, d) <= 0.0f;
}

bool anmSegmentsCross(const float a[2], const float b[2], const float c[2], const float d[2]) {
    // Both directions are needed. The line through (0,0) and (2,0) parts (5,-1) from (5,1), yet
    // the first two points lie on one side of the other line, so the segments do not cross.
    return anmStraddles(a, b, c, d) && anmStraddles(c, d, a, b);
}

namespace {

void Box(const stcAnmHitArea& area, float* minX, float* maxX, float* minY, float* maxY) {
    *minX = *maxX = area.corner[0][0];
    *minY = *maxY = area.corner[0][1];
    for (int i = 1; i < 4; ++i) {
        *minX = std::min(*minX, area.corner[i][0]);
        *maxX = std::max(*maxX, area.corner[i][0]);
        *minY = std::min(*minY, area.corner[i][1]);
        *maxY = std::max(*maxY, area.corner[i][1]);
    }
}

// All six pairs of the four corners, so their order does not matter. The diagonals also find a
// quad that lies inside the other across its centre, where no outlines meet.
constexpr int kSegments[6][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 3}, {1, 2}};

}  // namespace

bool anmQuadsOverlap(const stcAnmHitArea& a, const stcAnmHitArea& b) {
    float aMinX, aMaxX, aMinY, aMaxY, bMinX, bMaxX, bMinY, bMaxY;
    Box(a, &aMinX, &aMaxX, &aMinY, &aMaxY);
    Box(b, &bMinX, &bMaxX, &bMinY, &bMaxY);
    // A cheap way out before up to 36 segment tests. Boxes that merely touch go on.
    if (aMaxX < bMinX || aMaxY < bMinY || bMaxX < aMinX || bMaxY < aMinY) return false;
    for (const auto& sa : kSegments) {
        for (const auto& sb : kSegments) {
            if (anmSegmentsCross(a.corner[sa[0]], a.corner[sa[1]], b.corner[sb[0]], b.corner[sb[1]])) return true;
        }
    }
    return false;
}

bool anmCirclesOverlap(const stcAnmHitArea& a, const stcAnmHitArea& b) {
    // For a circle, corner 0 is the centre and the first value of corner 1 the radius.
    const float ax = a.corner[0][0], ay = a.corner[0][1], ar = a.corner[1][0];
    const float bx = b.corner[0][0], by = b.corner[0][1], br = b.corner[1][0];
    if (ax + ar < bx - br || bx + br < ax - ar) return false;
    if (ay + ar < by - br || by + br < ay - ar) return false;
    const float dx = ax - bx, dy = ay - by;
    // Compares squares, which saves a root; only the radius side goes through anmTruncate. Radii 2
    // and 1 with centres 3 apart compare 9 with 9, so touching counts.
    return static_cast<float>(anmTruncate((ar + br) * (ar + br))) >= dx * dx + dy * dy;
}

bool anmHitAreasOverlap(const clsAnimPlayManager* a, const clsAnimPlayManager* b, int32_t keyA, int32_t keyB) {
    if (a == nullptr || b == nullptr || a->hitRoot == nullptr || b->hitRoot == nullptr) return false;
    // Only the root's children are tested, not the root itself. Several areas may share a key, and
    // one overlapping pair is enough.
    for (const stcAnmNode* na = a->hitRoot->links.child; na != nullptr; na = na->next) {
        const stcAnmHitArea* ha = reinterpret_cast<const stcAnmHitArea*>(na);
        if (ha->key != keyA) continue;
        for (const stcAnmNode* nb = b->hitRoot->links.child; nb != nullptr; nb = nb->next) {
            const stcAnmHitArea* hb = reinterpret_cast<const stcAnmHitArea*>(nb);
            if (hb->key == keyB && anmQuadsOverlap(*ha, *hb)) return true;
        }
    }
    return false;
}
