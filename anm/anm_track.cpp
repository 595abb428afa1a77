/*
 * Advances trees of playing items through keyed animations. Each item has a time, a control key
 * that can loop, hold or end it, and a tree of tracks whose keys can spawn or stop child items.
 * mStepItems drives the root items and then their children, and an item whose mStep returns false
 * goes back to the pool. Normal stepping fires events as their frames come up, while a seek
 * rebuilds the state with mUpdateKey followed by mResync. Pointers to an item in tracks and
 * managers are cleared before it is released.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "anm/anm_play.h"

namespace {

// Times keep whole frames in the upper 16 bits and the fraction in the lower 16: 0x00028000 is
// frame 2 and a half, and gives 2.
int32_t WholeFrame(int32_t time) { return static_cast<int16_t>(static_cast<uint32_t>(time) >> 16); }

// Clears the spawned pointers in a track tree that name the item.
void ForgetSpawned(clsAnimPlayThread* track, const clsAnimPlayItem* item) {
    for (; track != nullptr; track = track->mNext()) {
        if (track->spawned == item) track->spawned = nullptr;
        ForgetSpawned(track->mFirstChild(), item);
    }
}

// The parent's tracks must drop their pointers first, or they would go on naming an item that the
// pool may hand out again.
void ReleaseChild(clsAnimPlayItem* parent, clsAnimPlayItem* child) {
    ForgetSpawned(parent->root, child);
    g_AnmTableControl.mReleaseItem(child);
}

}  // namespace

// ---- tracks --------------------------------------------------------------------------------------

bool clsAnimPlayThread::mGetHeader(stcAnmTrackHeader* out) const {
    return entry != nullptr && entry->mGetHeader(header, out);
}

// Gives an inclusive range cut to the table: first key 95 with 10 keys in a table of 100 yields 95
// to 99.
bool clsAnimPlayThread::mKeyRange(int32_t* first, int32_t* last) const {
    stcAnmTrackHeader h;
    if (!mGetHeader(&h) || h.firstKey < 0 || h.keyCount <= 0) return false;
    // Keys named beyond the key table are not there.
    const int32_t end = std::min<int32_t>(h.firstKey + h.keyCount, entry->counts[kAnmTableKeys]);
    if (h.firstKey >= end) return false;
    *first = h.firstKey;
    *last = end - 1;
    return true;
}

// An unreadable key counts as lying at the largest frame, so searches treat it as still to come.
int32_t clsAnimPlayThread::mKeyFrame(int32_t index) const {
    stcAnmKey key;
    return entry != nullptr && entry->mGetKey(index, &key) ? key.frame : INT16_MAX;
}

bool clsAnimPlayThread::mGetCurrentKey(stcAnmKey* out) const {
    return key >= 0 && entry != nullptr && entry->mGetKey(key, out);
}

// Searches the item's live children by their spawner instead of relying on the spawned pointer.
clsAnimPlayItem* clsAnimPlayThread::mSpawnedChild(const clsAnimPlayItem* item) const {
    for (clsAnimPlayItem* child = item->mFirstChild(); child != nullptr; child = child->mNext()) {
        if (child->spawner == this) return child;
    }
    return nullptr;
}

// Builds this track and, recursively, a track for each header below it. When no child track can be
// taken, that branch is left out and the walk goes on with the next sibling.
void clsAnimPlayThread::mBuild(clsAnimPlayItem* item, int32_t headerIndex) {
    entry = item->entry;
    header = headerIndex;
    int32_t first = 0, last = 0;
    key = mKeyRange(&first, &last) ? first : -1;
    table = item->table;
    spawned = nullptr;
    stcAnmTrackHeader h;
    if (!mGetHeader(&h)) return;
    // A damaged file may chain its headers in a circle: the walk stops after
    // as many steps as there are headers.
    int32_t child = h.firstChild;
    for (int32_t steps = 0; child >= 0 && steps < entry->counts[kAnmTableHeaders]; ++steps) {
        stcAnmTrackHeader ch;
        if (!entry->mGetHeader(child, &ch)) break;
        if (clsAnimPlayThread* track = g_AnmTableControl.mTakeChildTrack(this)) track->mBuild(item, child);
        child = ch.nextSibling;
    }
}

// Finds where the track's image comes from. In a spawned item the source of the spawning track
// counts for the whole tree, not each track's own header.
void clsAnimPlayThread::mResolveSources(clsAnimPlayItem* item) {
    stcAnmTrackHeader h;
    uint32_t source = 0;
    if (item->spawner != nullptr) {
        if (item->spawner->mGetHeader(&h)) source = h.source;
    } else if (mGetHeader(&h)) {
        source = h.source;
    }
    part = nullptr;
    imageEntry = nullptr;
    if ((source & 0xFFFFFF) != 0) {
        // Any bit of 0x0F000000 makes the low 16 bits a part number, otherwise the low 24 bits are
        // an entry id: 0x01000005 means part 5, and 0x00002332 means entry 9010.
        if ((source & 0x0F000000) != 0) {
            part = anmFindPart(item->parts, static_cast<int32_t>(source & 0xFFFF));
            // A part without bit 0x8000 is still remembered, but lends no image entry.
            if (part != nullptr && (part->part & 0x8000) != 0) imageEntry = anmFindEntry(part->entry);
        } else {
            imageEntry = anmFindEntry(static_cast<int32_t>(source & 0xFFFFFF));
        }
    }
    for (clsAnimPlayThread* child = mFirstChild(); child != nullptr; child = child->mNext()) {
        child->mResolveSources(item);
    }
    // Without an image entry the track keeps the table it took from the item in mBuild.
    if (imageEntry != nullptr) table = anmFindTableIndex(imageEntry->id);
}

// Moves the current key to the last one at or before the frame, starting from the old key because
// it is usually near. With keys at 0, 10 and 20, frame 12 selects the key at 10, and a frame
// before the first key gives -1.
void clsAnimPlayThread::mUpdateKey(clsAnimPlayItem* item, int32_t frame) {
    int32_t first = 0, last = 0;
    if (!mKeyRange(&first, &last)) {
        key = -1;
    } else {
        // This also catches -1, so a track that had no current key searches backwards from the
        // end.
        if (key < first || key > last) key = last;
        if (frame >= mKeyFrame(key)) {
            while (key != last && mKeyFrame(key + 1) <= frame) ++key;
        } else {
            while (mKeyFrame(key) > frame) {
                if (key == first) {
                    key = -1;
                    break;
                }
                --key;
            }
        }
    }
    for (clsAnimPlayThread* child = mFirstChild(); child != nullptr; child = child->mNext()) {
        child->mUpdateKey(item, frame);
    }
}

// Restores the child that should be alive at this frame after a jump, where the events in between
// were not fired. The last spawn key up to the frame counts, unless a stop key follows it. The
// track's key must already be updated, since mSpawnChild records it.
void clsAnimPlayThread::mResync(clsAnimPlayItem* item, int32_t frame) {
    int32_t first = 0, last = 0;
    if (mKeyRange(&first, &last)) {
        int32_t spawnKey = -1;
        for (int32_t k = first; k <= last; ++k) {
            stcAnmKey kv;
            if (!entry->mGetKey(k, &kv) || kv.frame > frame) break;
            if (kv.action == 1) spawnKey = k;
            if (kv.action == 2) {
                spawnKey = -1;
                spawned = nullptr;
            }
        }
        stcAnmKey s;
        int32_t params[3];
        if (spawnKey >= 0 && entry->mGetKey(spawnKey, &s) && s.param >= 0 && entry->mGetParams(s.param, 3, params)) {
            // The child starts as far in as it would have come by now: a spawn key at frame 10
            // seen from frame 25 gives 15 frames, to which mSpawnChild adds the key's own start
            // offset.
            if (clsAnimPlayItem* child = item->mSpawnChild(this, params, anmFrameTime(int64_t(frame) - s.frame))) {
                spawned = child;
            }
        }
    }
    for (clsAnimPlayThread* child = mFirstChild(); child != nullptr; child = child->mNext()) {
        child->mResync(item, frame);
    }
}

// Action 1 spawns a child from three parameters: animation id, start frame and loop value. Action
// 2 stops the children of this track. A key with a negative parameter index does neither.
void clsAnimPlayThread::mFireKeyEvent(clsAnimPlayItem* item) {
    stcAnmKey k;
    if (!mGetCurrentKey(&k) || k.param < 0 || item->entry == nullptr) return;
    if (k.action == 1) {
        int32_t params[3];
        if (!entry->mGetParams(k.param, 3, params)) return;
        if (clsAnimPlayItem* child = item->mSpawnChild(this, params, 0)) spawned = child;
    } else if (k.action == 2) {
        item->mStopChildren(this);
        spawned = nullptr;
    }
}

// Child tracks fire before their parent. With recurse set, the event pass goes on into the item
// that the track has spawned; mSyncTracks passes false, so the root track skips that while its
// child tracks do not.
void clsAnimPlayThread::mFireEvents(clsAnimPlayItem* item, bool recurse) {
    for (clsAnimPlayThread* child = mFirstChild(); child != nullptr; child = child->mNext()) {
        child->mFireEvents(item, true);
    }
    stcAnmKey k;
    if (!mGetCurrentKey(&k)) return;
    // The current key stays selected until the next one, so without this test its event would fire
    // again in the frames between.
    if (k.frame == WholeFrame(item->time)) mFireKeyEvent(item);
    if (recurse) {
        if (clsAnimPlayItem* child = mSpawnedChild(item)) child->mFireEvents(true);
    }
}

bool clsAnimPlayThread::mUsesTable(int32_t slot) const {
    if (table == slot) return true;
    for (clsAnimPlayThread* child = mFirstChild(); child != nullptr; child = child->mNext()) {
        if (child->mUsesTable(slot)) return true;
    }
    return false;
}

// ---- items -------------------------------------------------------------------------------------

int32_t clsAnimPlayItem::mAnimId() const {
    stcAnmAnimRef ref;
    return entry != nullptr && anim >= 0 && entry->mGetAnim(anim, &ref) ? ref.id : 0;
}

// Fetches the header holding the control keys and trims its count to the table, so callers can
// loop over firstKey and keyCount without checking the table's end again.
bool clsAnimPlayItem::mControlHeader(stcAnmTrackHeader* out) const {
    stcAnmAnimRef ref;
    if (entry == nullptr || anim < 0 || !entry->mGetAnim(anim, &ref) || !entry->mGetHeader(ref.header, out)) return false;
    // Keys named beyond the key table are not there.
    const int32_t keys = entry->counts[kAnmTableKeys];
    if (out->firstKey < 0 || out->firstKey >= keys) {
        out->keyCount = 0;
    } else if (out->keyCount > keys - out->firstKey) {
        out->keyCount = static_cast<int16_t>(keys - out->firstKey);
    }
    return true;
}

bool clsAnimPlayItem::mControlKey(int32_t index, stcAnmKey* out) const {
    stcAnmTrackHeader h;
    if (index < 0 || !mControlHeader(&h) || index < h.firstKey || index >= h.firstKey + h.keyCount) return false;
    return entry->mGetKey(index, out);
}

// Indices use -1 for none because 0 is a valid animation or key. With anim at -1, mStep reports
// false until an animation is selected.
void clsAnimPlayItem::mClear() {
    time = 0;
    remaining = 0;
    speed = 0;
    drawClass = 0;
    visible = 0;
    releaseMark = 0;
    variant1 = variant2 = 0;
    ended = 0;
    table = 0;
    runMask = 0;
    spawner = nullptr;
    controlKey = -1;
    entry = nullptr;
    anim = -1;
    spawnKey = -1;
    parts = nullptr;
    hitTrack = nullptr;
}

// A root item keeps its flag, reduced to 0 or 1. A spawned item derives it from the spawning
// track's source: a direct entry is visible, a part is visible when bit 0x8000 is set, and a
// missing part hides the item.
void clsAnimPlayItem::mApplyVisibleRule() {
    if (spawner == nullptr) {
        visible = visible != 0 ? 1 : 0;
        return;
    }
    stcAnmTrackHeader h;
    const uint32_t source = spawner->mGetHeader(&h) ? h.source : 0;
    if ((source & 0x0F000000) == 0) {
        visible = 1;
        return;
    }
    const stcAnmPartEntry* part = anmFindPart(parts, static_cast<int32_t>(source & 0xFFFF));
    if (part == nullptr) {
        visible = 0;
        return;
    }
    visible = (part->part & 0x8000) != 0 ? 1 : 0;
    // The part may have been given another entry since the spawn. Passing 0 keeps the animation id
    // and time while the entry changes.
    if (part->entry != mEntryId()) mSetEntry(part->entry, 0);
}

// The fields are filled before mSetEntry, because that call builds the tracks and seeks. Children
// spawned on the way copy the speed, draw class, variants and part table from here.
bool clsAnimPlayItem::mStart(int32_t entryId, int32_t animId, int32_t startTime, int32_t loops, int32_t itemSpeed,
                             int16_t itemDrawClass, uint8_t v1, uint8_t v2, clsAnimPlayThread* spawningTrack,
                             stcAnmPartEntry* partTable) {
    hasInherited = false;
    inherited = {};
    spawner = spawningTrack;
    spawnKey = spawningTrack != nullptr ? spawningTrack->key : -1;
    parts = partTable;
    time = startTime;
    // -1 means no limit. Other values become a time budget that mStep counts down.
    remaining = loops == -1 ? -1 : anmFrameTime(loops);
    speed = itemSpeed;
    drawClass = itemDrawClass;
    variant1 = v1;
    variant2 = v2;
    runMask = -1;
    if (!mSetEntry(entryId, animId)) return false;
    mApplyVisibleRule();
    return true;
}

// Switches the entry. A nonzero id selects that animation at the present time, and 0 carries the
// current id over to the new entry. With no current animation, id 0 starts from time 0, which
// discards a start time set before.
bool clsAnimPlayItem::mSetEntry(int32_t entryId, int32_t animId) {
    const int32_t current = anim >= 0 ? mAnimId() : -1;
    entry = anmFindEntry(entryId);
    table = static_cast<int16_t>(anmFindTableIndex(entryId));
    if (entry == nullptr) {
        // An unknown entry empties the item: children first, since their spawner pointers name the
        // tracks released next.
        mStopChildren(nullptr);
        mReleaseTracks();
        anim = -1;
        controlKey = -1;
        return false;
    }
    if (animId != 0) return mSelectAnimation(animId, true);
    if (current >= 0) return mSelectAnimation(current, true);
    time = 0;
    return mSelectAnimation(0, false);
}

bool clsAnimPlayItem::mSelectAnimation(int32_t animId, bool keepTime) {
    if (entry == nullptr) return false;
    if (entry->animCount <= 0) {
        anim = -1;
        controlKey = -1;
        mStopChildren(nullptr);
        mReleaseTracks();
        return false;
    }
    const int32_t wanted = std::abs(animId);
    // An id that is not found falls back to the first animation. The sign of the wanted id is
    // ignored, so -3 selects the same animation as 3.
    anim = 0;
    for (int32_t i = 0; i < entry->animCount; ++i) {
        stcAnmAnimRef ref;
        if (!entry->mGetAnim(i, &ref)) break;
        if (ref.id == wanted) {
            anim = i;
            break;
        }
    }
    // Children point at their spawning tracks, so they must be gone before the rebuild releases
    // those tracks. The seek afterwards brings back the ones due at this time.
    mStopChildren(nullptr);
    mRebuildTracks();
    if (!keepTime) time = 0;
    mSeek(time);
    return true;
}

void clsAnimPlayItem::mReleaseTracks() {
    if (root != nullptr) g_AnmTableControl.mReleaseTrack(root);
    root = nullptr;
}

void clsAnimPlayItem::mRebuildTracks() {
    mReleaseTracks();
    stcAnmAnimRef ref;
    if (entry == nullptr || anim < 0 || !entry->mGetAnim(anim, &ref)) return;
    root = g_AnmTableControl.mTakeTrack(nullptr);
    if (root == nullptr) return;
    // The animation's own header holds the control keys, and the header right after it is the root
    // of the track tree.
    root->mBuild(this, ref.header + 1);
    root->mResolveSources(this);
}

void clsAnimPlayItem::mStopChildren(clsAnimPlayThread* track) {
    for (clsAnimPlayItem* child = mFirstChild(); child != nullptr;) {
        // The next sibling is read first because the release may unlink this child. A null track
        // stops the whole list.
        clsAnimPlayItem* next = child->mNext();
        if (track == nullptr || child->spawner == track) ReleaseChild(this, child);
        child = next;
    }
}

// The flag is taken over by a root item only; a spawned one works its visibility out again. With
// recurse, the tracks also respawn due children and look up their sources anew, so changed parts
// reach the whole tree.
void clsAnimPlayItem::mApplyVisible(uint8_t flag, bool recurse) {
    if (spawner == nullptr) {
        visible = flag;
    } else {
        mApplyVisibleRule();
    }
    if (!recurse) return;
    if (root != nullptr) {
        root->mResync(this, WholeFrame(time));
        root->mResolveSources(this);
    }
    for (clsAnimPlayItem* child = mFirstChild(); child != nullptr; child = child->mNext()) {
        child->mApplyVisible(child->visible, true);
    }
}

void clsAnimPlayItem::mSetMode(int16_t mode) {
    drawClass = mode;
    for (clsAnimPlayItem* child = mFirstChild(); child != nullptr; child = child->mNext()) child->mSetMode(mode);
}

// A child copies the speed when it is spawned, so children already playing have to be told here.
void clsAnimPlayItem::mSetSpeed(int32_t value) {
    speed = value;
    for (clsAnimPlayItem* child = mFirstChild(); child != nullptr; child = child->mNext()) child->mSetSpeed(value);
}

void clsAnimPlayItem::mSetRunMask(int32_t mask) {
    runMask = mask;
    for (clsAnimPlayItem* child = mFirstChild(); child != nullptr; child = child->mNext()) child->mSetRunMask(mask);
}

// Keys are updated before events fire, since mFireEvents looks at the current key.
void clsAnimPlayItem::mSyncTracks(int32_t frame) {
    if (root == nullptr) return;
    root->mUpdateKey(this, frame);
    root->mFireEvents(this, false);
}

void clsAnimPlayItem::mFireEvents(bool recurse) {
    if (root != nullptr) root->mFireEvents(this, recurse);
}

// Jumps to a time, with negative values taken as 0. It selects the last control key at or before
// that time, or -1, then brings the tracks and spawned children in line and clears the release and
// end marks.
void clsAnimPlayItem::mSeek(int32_t t) {
    if (t < 0) t = 0;
    time = t;
    controlKey = -1;
    stcAnmTrackHeader h;
    if (mControlHeader(&h) && h.firstKey >= 0 && h.keyCount > 0) {
        const int32_t last = h.firstKey + h.keyCount - 1;
        for (int32_t k = last; k >= h.firstKey; --k) {
            stcAnmKey key;
            if (entry->mGetKey(k, &key) && key.frame <= WholeFrame(t)) {
                controlKey = k;
                // Nothing follows the last control key, so a later time is pulled back to it:
                // seeking to frame 45 with the last key at 30 lands on 30.
                if (k == last) time = key.frame * kAnmTimeOne;
                break;
            }
        }
    }
    if (root != nullptr) {
        root->mUpdateKey(this, WholeFrame(time));
        root->mResync(this, WholeFrame(time));
    }
    releaseMark = 0;
    ended = 0;
}

// Advances this item but not its children; the control class steps those. False tells the caller
// to release the item, either because its time budget ran out or because it has no entry or
// animation. An item held at an end key with no limit keeps returning true.
bool clsAnimPlayItem::mStep(bool force) {
    if (anim < 0 || entry == nullptr) return false;
    stcAnmTrackHeader h;
    const bool hasControl = mControlHeader(&h) && h.firstKey >= 0 && h.keyCount > 0;
    const int32_t first = hasControl ? h.firstKey : -1;
    const int32_t last = hasControl ? h.firstKey + h.keyCount - 1 : -1;
    // A mask of -1 lets the speed through and 0 freezes the time, while the item stays alive.
    int32_t n = runMask & speed & g_AnmRunMask;
    // Runs in rounds of at most one frame, so no whole frame is jumped over and its events are not
    // missed. A speed of 2.5 frames takes rounds of 1, 1 and 0.5.
    while (n > 0) {
        stcAnmKey key;
        // A control key acts only while the time is inside its frame.
        if (mControlKey(controlKey, &key) && key.frame == WholeFrame(time)) {
            bool loopBack = false;
            bool end = false;
            switch (key.control) {
            case 2:
                loopBack = true;
                break;
            case 3:
                // Control 3 loops until the release mark is set, then plays on. The mark is used
                // up, so a later key of this kind loops again.
                if (releaseMark != 0 || force) {
                    releaseMark = 0;
                } else {
                    loopBack = true;
                }
                break;
            case 4:
                if (releaseMark != 0 || force) {
                    releaseMark = 0;
                    // A full frame carries the time out of the key's frame. At half speed the item
                    // could otherwise stay on the key with its mark already spent and be held
                    // again.
                    n = kAnmTimeOne;
                } else {
                    end = true;
                }
                break;
            case 5:
                end = true;
                break;
            default:
                break;
            }
            if (end) {
                ended = 1;
                // The time stands still at an end key, but a limited budget still drains, so the
                // item goes away later.
                if (remaining == -1) return true;
                remaining -= std::min(n, kAnmTimeOne);
                return remaining >= 0;
            }
            if (loopBack) {
                // The nearest earlier key with control 1 is the loop start, which lets one
                // animation hold several loops one after another.
                int32_t label = -1;
                for (int32_t k = controlKey - 1; k >= first; --k) {
                    stcAnmKey candidate;
                    if (mControlKey(k, &candidate) && candidate.control == 1) {
                        label = k;
                        break;
                    }
                }
                if (label >= 0) {
                    stcAnmKey target;
                    mControlKey(label, &target);
                    mSeek(target.frame * kAnmTimeOne);
                    if (remaining != -1) {
                        remaining -= std::min(n, kAnmTimeOne);
                        if (remaining < 0) {
                            ended = 1;
                            // The tracks are brought to the loop start even though the item is
                            // about to be released.
                            mSyncTracks(WholeFrame(time));
                            return false;
                        }
                    }
                } else {
                    // With no label the item starts over from time 0, and this jump takes nothing
                    // from the budget.
                    mSeek(0);
                }
                // Leaves the round loop, so what is left of this step is dropped: a jump in the
                // first round at speed 3 gives up the other frames.
                break;
            }
        }
        const int32_t d = std::min(n, kAnmTimeOne);
        const int64_t sum = int64_t(time) + d;
        // A sum beyond the 32-bit range keeps just its fraction, so the time wraps round to frame
        // 0.
        time = sum > INT32_MAX ? static_cast<int32_t>(sum & 0xFFFF) : static_cast<int32_t>(sum);
        if (time < 0) time &= 0xFFFF;
        if (remaining != -1) {
            remaining -= d;
            if (remaining < 0) {
                ended = 1;
                return false;
            }
        }
        n -= kAnmTimeOne;
        const int32_t whole = WholeFrame(time);
        if (controlKey < 0) {
            stcAnmKey firstKey;
            // The time has reached the first control key for the first time; the seek selects it
            // and resyncs the tracks.
            if (hasControl && mControlKey(first, &firstKey) && firstKey.frame <= whole) mSeek(time);
        } else if (controlKey != last) {
            stcAnmKey next;
            if (mControlKey(controlKey + 1, &next) && next.frame <= whole) ++controlKey;
        }
        mSyncTracks(whole);
    }
    // Runs even when no round did or a jump cut the step short. Firing the same spawn key again
    // does no harm while its child lives, as mSpawnChild then refuses.
    if (root != nullptr) root->mUpdateKey(this, WholeFrame(time));
    mFireEvents(false);
    return true;
}

// Starts a child for the track's current key, or returns null. Another child of the same track
// header is released first, so a track has one child at a time and a later spawn key replaces the
// earlier child.
clsAnimPlayItem* clsAnimPlayItem::mSpawnChild(clsAnimPlayThread* track, const int32_t* params, int32_t startTime) {
    for (clsAnimPlayItem* child = mFirstChild(); child != nullptr;) {
        clsAnimPlayItem* next = child->mNext();
        // This key's child is already playing; leaving it alone keeps repeated events from
        // restarting it.
        if (child->spawner == track && child->spawnKey == track->key) return nullptr;
        if (child->spawner != nullptr && child->spawner->entry == track->entry &&
            child->spawner->header == track->header)
            ReleaseChild(this, child);
        child = next;
    }
    stcAnmTrackHeader h;
    if (!track->mGetHeader(&h)) return nullptr;
    uint8_t v1 = variant1;
    uint8_t v2 = variant2;
    int32_t entryId;
    if ((h.source & 0x0F000000) != 0) {
        const stcAnmPartEntry* part = anmFindPart(parts, static_cast<int32_t>(h.source & 0xFFFF));
        if (part == nullptr) return nullptr;
        // A part without bit 0x8000 gives -1, which ends the spawn below. Part variants of -1
        // leave this item's own variants in force.
        entryId = (part->part & 0x8000) != 0 ? part->entry : -1;
        if (part->variant1 != -1) v1 = static_cast<uint8_t>(part->variant1);
        if (part->variant2 != -1) v2 = static_cast<uint8_t>(part->variant2);
    } else {
        entryId = static_cast<int32_t>(h.source & 0xFFFFFF);
    }
    // Entry 0 stands for the item's own entry.
    if (entryId == 0) entryId = mEntryId();
    if (entryId < 0) return nullptr;
    // Refuses to spawn the animation this item is playing, and next the one its parent is playing.
    // Such a child would spawn itself again without end.
    if (entryId == mEntryId() && params[0] == mAnimId()) return nullptr;
    const clsAnimPlayItem* parent = mParent();
    if (parent != nullptr && entryId == parent->mEntryId() && params[0] == parent->mAnimId()) return nullptr;
    clsAnimPlayItem* child = g_AnmTableControl.mTakeChildItem(this);
    if (child == nullptr) return nullptr;
    child->mClear();
    if (!child->mStart(entryId, params[0], anmClampTime(int64_t(startTime) + int64_t(params[1]) * kAnmTimeOne), params[2], speed, drawClass, v1, v2,
                       track, parts)) {
        g_AnmTableControl.mReleaseItem(child);
        return nullptr;
    }
    return child;
}

// Plays from time 0 at normal speed for t, so events along the way fire as they would in play,
// unlike in a seek. The run masks still apply.
void clsAnimPlayItem::mAdvance(int32_t t) {
    const int32_t saved = speed;
    time = 0;
    speed = kAnmTimeOne;
    // Rounds up to whole frames: 2.5 frames take three steps.
    const int32_t rounds = int32_t((int64_t(t) + kAnmTimeOne - 1) / kAnmTimeOne);
    for (int32_t i = 0; i < rounds; ++i) mStep(false);
    speed = saved;
}

namespace {

void NextKey(const clsAnimPlayThread* tracks, int32_t frame, int32_t* best) {
    for (const clsAnimPlayThread* t = tracks; t != nullptr; t = t->mNext()) {
        int32_t first = 0, last = 0;
        if (t->mKeyRange(&first, &last)) {
            for (int32_t k = first; k <= last; ++k) {
                // Keys are taken to lie in frame order, so the first one past the frame is the
                // nearest in this track.
                const int32_t f = t->mKeyFrame(k);
                if (f > frame) {
                    *best = std::min(*best, f - frame);
                    break;
                }
            }
        }
        NextKey(t->mFirstChild(), frame, best);
    }
}

void PreviousKey(const clsAnimPlayThread* tracks, int32_t frame, int32_t* best) {
    for (const clsAnimPlayThread* t = tracks; t != nullptr; t = t->mNext()) {
        int32_t first = 0, last = 0;
        if (t->mKeyRange(&first, &last)) {
            // Searching from the end makes the first key before the frame the nearest. Its
            // distance is negative, so the largest value wins.
            for (int32_t k = last; k >= first; --k) {
                const int32_t f = t->mKeyFrame(k);
                if (f < frame) {
                    *best = std::max(*best, f - frame);
                    break;
                }
            }
        }
        PreviousKey(t->mFirstChild(), frame, best);
    }
}

}  // namespace

// The bound is both the limit and the answer when no key is nearer: from frame 12 with keys at 10
// and 20 and a bound of 100, the result is 8.
int32_t clsAnimPlayItem::mFramesToNextKey(int32_t frame, clsAnimPlayThread* tracks, int32_t bound) const {
    int32_t best = bound;
    NextKey(tracks, frame, &best);
    return best;
}

// The result is an offset backwards, so the bound should be negative: from frame 12 with a key at
// 10 and a bound of -100, the result is -2.
int32_t clsAnimPlayItem::mFramesToPreviousKey(int32_t frame, clsAnimPlayThread* tracks, int32_t bound) const {
    int32_t best = bound;
    PreviousKey(tracks, frame, &best);
    return best;
}

// ---- the per-frame step --------------------------------------------------------------------------

namespace {

// A returned root item leaves its manager without an item, whether the
// manager is in use or was returned with its parent.
void ForgetItem(const clsAnimPlayItem* item) {
    clsAnmPool& pool = g_AnmTableControl.managers;
    for (int32_t i = 0; i < pool.mCapacity; ++i) {
        clsAnimPlayManager* manager = reinterpret_cast<clsAnimPlayManager*>(pool.mPointers[i]);
        if (manager->item == item) manager->item = nullptr;
    }
}

}  // namespace

namespace {

// Compares addresses as integers, because ordering pointers into unrelated arrays has no defined
// result. The end is exclusive.
bool AmongEntries(const stcAnmEntry* entry, uintptr_t first, uintptr_t end) {
    const auto at = reinterpret_cast<uintptr_t>(entry);
    return entry != nullptr && at >= first && at < end;
}

// Empties an item that uses an entry in the range or whose tracks draw from the slot. It stays in
// its list, but with anim at -1 its next mStep returns false and the item is released. Its
// children are already gone, so the descent stops there.
void ForgetEntriesIn(clsAnimPlayItem* item, uintptr_t first, uintptr_t end, int32_t slot) {
    if (AmongEntries(item->entry, first, end) || (slot >= 0 && item->root != nullptr && item->root->mUsesTable(slot))) {
        item->mStopChildren(nullptr);
        item->mReleaseTracks();
        item->hitTrack = nullptr;
        item->entry = nullptr;
        item->anim = -1;
        item->controlKey = -1;
        return;
    }
    for (clsAnimPlayItem* child = item->mFirstChild(); child != nullptr; child = child->mNext()) {
        ForgetEntriesIn(child, first, end, slot);
    }
}

}  // namespace

// Must run while the entries are still in place, since playing items point straight at them. A
// null first or a count of 0 makes the range empty, leaving the slot as the one test; a negative
// slot turns that test off.
void clsAnmTableControl::mForgetEntries(const stcAnmEntry* first, int32_t count, int32_t slot) {
    const auto begin = reinterpret_cast<uintptr_t>(first);
    const uintptr_t end = first != nullptr && count > 0 ? begin + sizeof(stcAnmEntry) * static_cast<size_t>(count) : begin;
    for (clsAnimPlayItem* item = mFirstItem(); item != nullptr; item = item->mNext()) {
        ForgetEntriesIn(item, begin, end, slot);
    }
}

// Steps an item before its children. One that has finished is released through its parent, so the
// parent's tracks forget it, and its children are not stepped.
void clsAnmTableControl::mStepItemTree(clsAnimPlayItem* item) {
    if (!item->mStep(false)) {
        clsAnimPlayItem* parent = item->mParent();
        if (parent != nullptr) {
            ReleaseChild(parent, item);
        } else {
            mReleaseItem(item);
        }
        return;
    }
    for (clsAnimPlayItem* child = item->mFirstChild(); child != nullptr;) {
        // Noted before the step, which may release this child.
        clsAnimPlayItem* next = child->mNext();
        mStepItemTree(child);
        // A spawn during the step may have returned the sibling noted.
        child = next != nullptr && next->links.parent == &item->links ? next : nullptr;
    }
}

void clsAnmTableControl::mStepItems() {
    for (clsAnimPlayItem* item = mFirstItem(); item != nullptr;) {
        clsAnimPlayItem* next = item->mNext();
        if (item->mStep(false)) {
            for (clsAnimPlayItem* child = item->mFirstChild(); child != nullptr;) {
                clsAnimPlayItem* childNext = child->mNext();
                mStepItemTree(child);
                child = childNext != nullptr && childNext->links.parent == &item->links ? childNext : nullptr;
            }
        } else {
            // Must come before the release: a manager that still held the pointer would act on an
            // item the pool may have given to someone else.
            ForgetItem(item);
            mReleaseItem(item);
        }
        item = next;
    }
}
