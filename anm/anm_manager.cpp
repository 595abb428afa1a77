/*
 * Keeps the settings of an animated object, runs its animation through a play item taken from a
 * pool, and eases values over time with tweens. A setter either writes its field at once or links
 * a tween into the manager's list; mStepTweens then moves each listed tween on by one frame and
 * writes the result into the same fields. Managers share one fixed tween pool, so anmInitTweenPool
 * must succeed before a timed change can start. Settings made without an item are held in the
 * manager and handed over by mPlay. Managers also form a tree, rearranged by mAttachTo.
 */
#include <cmath>
#include <cstring>

#include "anm/anm_play.h"
#include "game/wrap/tisk/common/tov_memory.h"

stcAnmTweenPool g_AnmTweenPool;

namespace {

AnmOptionQuery g_OptionQuery = nullptr;

// Two signed 16-bit values share one tween endpoint: Pack(256, -1) gives 0x0100FFFF, from which
// High reads 256 and Low reads -1. Pack masks the low half so that its sign bits cannot spill into
// the high one.
int16_t High(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16); }
int16_t Low(int32_t v) { return static_cast<int16_t>(v & 0xFFFF); }
int32_t Pack(int32_t high, int32_t low) {
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}
// The difference is taken in 64 bits because two 32-bit endpoints can lie further apart than 32
// bits hold. The step is truncated toward zero, not the sum: from 10 to 5 at x = 0.5 the step is
// -2.5, cut to -2, giving 8.
int32_t Lerp(int32_t from, int32_t to, float x) {
    const int64_t value = int64_t(from) + anmTruncate(static_cast<float>(int64_t(to) - from) * x);
    return static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

}  // namespace

void anmSetOptionQuery(AnmOptionQuery query) { g_OptionQuery = query; }
int32_t anmGetOption(int32_t number) { return g_OptionQuery != nullptr ? g_OptionQuery(number) : 0; }

// ---- the transition pool -----------------------------------------------------------------------

bool anmInitTweenPool() {
    // A repeated call keeps the block and only resets its contents. No manager may still have
    // tweens listed then, since its list would point at nodes the pool hands out again.
    if (g_AnmTweenPool.nodes == nullptr) {
        // One block holds the nodes and, right behind them, the pointer array that tracks which
        // are free.
        void* block = tovMemAlloc((sizeof(stcAnmTween) + sizeof(stcAnmTween*)) * kAnmTweenCount, 16, "tovanm",
                                  __LINE__);
        if (block == nullptr) return false;
        g_AnmTweenPool.nodes = static_cast<stcAnmTween*>(block);
        g_AnmTweenPool.pointers = reinterpret_cast<stcAnmTween**>(g_AnmTweenPool.nodes + kAnmTweenCount);
    }
    std::memset(g_AnmTweenPool.nodes, 0, sizeof(stcAnmTween) * kAnmTweenCount);
    for (int32_t i = 0; i < kAnmTweenCount; ++i) g_AnmTweenPool.pointers[i] = &g_AnmTweenPool.nodes[i];
    g_AnmTweenPool.used = 0;
    g_AnmTweenPool.capacity = kAnmTweenCount;
    return true;
}

int32_t anmFreeTweenCount() { return g_AnmTweenPool.capacity - g_AnmTweenPool.used; }

namespace {

// pointers[0..used) are the nodes handed out and pointers[used..capacity) the free ones. The node
// is cleared on the way out, so its links are null when mAddTween appends it.
stcAnmTween* TakeTween() {
    if (g_AnmTweenPool.used >= g_AnmTweenPool.capacity) return nullptr;
    stcAnmTween* node = g_AnmTweenPool.pointers[g_AnmTweenPool.used++];
    *node = {};
    return node;
}

// Swaps the node with the last used pointer to keep the used ones in front: with A, B, C in use,
// returning A leaves C, B in use and A as the next to be taken. A node that is not in use changes
// nothing.
void ReturnTween(stcAnmTween* node) {
    for (int32_t i = 0; i < g_AnmTweenPool.used; ++i) {
        if (g_AnmTweenPool.pointers[i] == node) {
            --g_AnmTweenPool.used;
            g_AnmTweenPool.pointers[i] = g_AnmTweenPool.pointers[g_AnmTweenPool.used];
            g_AnmTweenPool.pointers[g_AnmTweenPool.used] = node;
            return;
        }
    }
}

// A node without a predecessor is the head, so the manager's list pointer moves instead. The
// node's own links are cleared, so a caller walking the list must read next beforehand.
void UnlinkTween(clsAnimPlayManager* manager, stcAnmTween* node) {
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        manager->tweens = node->next;
    }
    if (node->next != nullptr) node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

}  // namespace

// Leaves prev and next alone, because mAddTween has already linked the node.
void stcAnmTween::mInit(clsAnimPlayManager* manager, int32_t tweenType, int16_t frames, int32_t fromValue,
                        int32_t toValue) {
    owner = manager;
    type = tweenType;
    duration = frames;
    elapsed = 0;
    from = fromValue;
    to = toValue;
}

// Counts before it computes, so the first call already moves the value: a duration of 4 gives x =
// 0.25, 0.5, 0.75, 1. The duration must be above zero, which the setters ensure by starting tweens
// only for positive frame counts. Entry and animation tweens fall to the default case and merely
// count down; mStepTweens carries out their change.
bool stcAnmTween::mStep() {
    ++elapsed;
    const float x = (1.0f / static_cast<float>(duration)) * static_cast<float>(elapsed);
    clsAnimPlayManager* m = owner;
    switch (type) {
    // Each byte is eased by itself so that no borrow crosses into its neighbour: 0x80 to 0x00 at x
    // = 0.25 gives 0x60.
    case kTweenColour: {
        uint32_t out = 0;
        for (int b = 0; b < 4; ++b) {
            const int32_t f = (static_cast<uint32_t>(from) >> (8 * b)) & 0xFF;
            const int32_t t = (static_cast<uint32_t>(to) >> (8 * b)) & 0xFF;
            out |= (static_cast<uint32_t>(Lerp(f, t, x)) & 0xFF) << (8 * b);
        }
        m->colour = out;
        break;
    }
    case kTweenRotation:
        m->rotation = static_cast<int16_t>(Lerp(Low(from), Low(to), x));
        break;
    case kTweenPivot:
        m->pivotX = Lerp(High(from), High(to), x);
        m->pivotY = Lerp(Low(from), Low(to), x);
        break;
    case kTweenScale:
        m->scaleX = Lerp(High(from), High(to), x);
        m->scaleY = Lerp(Low(from), Low(to), x);
        break;
    case kTweenScale2:
        m->scale2X = Lerp(High(from), High(to), x);
        m->scale2Y = Lerp(Low(from), Low(to), x);
        break;
    // Packed the other way round from scale and pivot: x sits in the low half and y in the high
    // one, as mSetOffset packs them.
    case kTweenOffset:
        m->offsetX = Lerp(Low(from), Low(to), x);
        m->offsetY = Lerp(High(from), High(to), x);
        break;
    // From here on each axis has a tween of its own with a plain integer at either end; the type
    // less the first type of its group is the axis index.
    case 8:
    case 9:
    case 10:
        m->scale3D[type - 8] = static_cast<int16_t>(Lerp(from, to, x));
        break;
    case 11:
    case 12:
    case 13:
        m->rotation3D[type - 11] = static_cast<int16_t>(Lerp(from, to, x));
        break;
    case 14:
    case 15:
    case 16:
        m->position[type - 14] = static_cast<float>(Lerp(from, to, x));
        break;
    default:
        break;
    }
    return elapsed >= duration;
}

// Appends at the tail, so tweens are stepped in the order they were started. Returns null when the
// shared pool is used up.
stcAnmTween* clsAnimPlayManager::mAddTween() {
    stcAnmTween* node = TakeTween();
    if (node == nullptr) return nullptr;
    if (tweens == nullptr) {
        tweens = node;
    } else {
        stcAnmTween* last = tweens;
        while (last->next != nullptr) last = last->next;
        last->next = node;
        node->prev = last;
    }
    return node;
}

// Removes the first match only. That is enough for the setters, which call this before they start
// a tween and so keep one per type. The field stays at the value the tween had reached, and a new
// tween starts from there.
void clsAnimPlayManager::mRemoveTween(int32_t type) {
    for (stcAnmTween* node = tweens; node != nullptr; node = node->next) {
        if (node->type == type) {
            UnlinkTween(this, node);
            ReturnTween(node);
            return;
        }
    }
}

void clsAnimPlayManager::mClearTweens() {
    while (tweens != nullptr) {
        stcAnmTween* node = tweens;
        UnlinkTween(this, node);
        ReturnTween(node);
    }
}

void clsAnimPlayManager::mStepTweens() {
    // Entry and animation changes run after the walk: they remove pending
    // transitions of their own type, which must not pull nodes out from
    // under the walk.
    struct Change {
        // Sized for the whole pool, so the list cannot overflow even if one manager holds every
        // tween.
        int32_t type, from, to;
    } changes[kAnmTweenCount];
    int32_t changeCount = 0;
    for (stcAnmTween* node = tweens; node != nullptr;) {
        // Read before the step, because UnlinkTween clears the node's links.
        stcAnmTween* next = node->next;
        if (node->mStep()) {
            if (node->type == kTweenEntry || node->type == kTweenAnimation) {
                changes[changeCount++] = {node->type, node->from, node->to};
            }
            UnlinkTween(this, node);
            ReturnTween(node);
        }
        node = next;
    }
    // Zero frames makes each change take effect now instead of starting another tween. For an
    // animation tween, from carries the keepTime flag.
    for (int32_t i = 0; i < changeCount; ++i) {
        if (changes[i].type == kTweenEntry) {
            mChangeEntry(changes[i].to, 0);
        } else {
            mChangeAnimation(changes[i].to, changes[i].from != 0, 0);
        }
    }
}

// The duration field has 16 bits, so longer requests are cut to 32767 frames. False means the pool
// is empty; a tween of that type removed beforehand is not restored.
bool clsAnimPlayManager::mStartTween(int32_t type, int32_t frames, int32_t from, int32_t to) {
    stcAnmTween* node = mAddTween();
    if (node == nullptr) return false;
    node->mInit(this, type, static_cast<int16_t>(frames > INT16_MAX ? INT16_MAX : frames), from, to);
    return true;
}

// ---- reset -------------------------------------------------------------------------------------

void clsAnimPlayManager::mResetPlay() {
    // The item was given the parts table when it started, so it is released before the table is
    // cleared. Tweens stay listed through this and mReset; mClearTweens is what drops them.
    mStop();
    entryId = 0;
    animId = 0;
    variant1 = 255;
    variant2 = 255;
    drawClass = 6;
    speed = kAnmTimeOne;
    colour = 0x80808080u;
    offsetX = offsetY = 0;
    // Scales are fixed point with 256 as 1.0, matching the factor in mSetScale.
    scaleX = scaleY = 256;
    scale2X = scale2Y = 256;
    pivotX = pivotY = 0;
    rotation = 0;
    // Part id 0 marks an unassigned entry: the part functions take part 0 as the object itself
    // before they search the table.
    for (stcAnmPartEntry& part : parts) part = {0, 0, 0, -1, -1};
    reservedByte = 0;
    directionIndex = 0;
    scriptByte = 0;
    flagByte = 0;
    sizeFlag = 0;
    mirrorY = 0;
    layer = 0;
    depthStep = 0;
    blend1 = 1;
    sortSubKey = 0;
    blendOverride = -1;
}

void clsAnimPlayManager::mReset() {
    mResetPlay();
    std::memset(world, 0, sizeof world);
    for (int i = 0; i < 4; ++i) world[i][i] = 1.0f;
    position[0] = position[1] = position[2] = 0.0f;
    position[3] = 1.0f;
    std::memset(worldPosition, 0, sizeof worldPosition);
    projectedW = 0.0f;
    screenX = screenY = screenZ = screenW = 0.0f;
    rotation3D[0] = rotation3D[1] = rotation3D[2] = 0;
    scale3D[0] = scale3D[1] = scale3D[2] = 256;
    shadowWidth = shadowDepth = shadowHeight = 0.0f;
    shadowLayer = 0;
    rotationOrder = 0;
    screenMode = 0;
    nothingDrawn = 0;
    suppress = 0;
    // A collected hit-area tree goes back with the manager.
    if (hitRoot != nullptr) g_AnmTableControl.mReleaseHitArea(hitRoot);
    // Cleared so that mFindHitArea cannot walk the released tree and a second reset cannot release
    // it again.
    hitRoot = nullptr;
}

// ---- play control --------------------------------------------------------------------------------

void clsAnimPlayManager::mSetAnimation(int32_t entry, int32_t anim, uint8_t v1, uint8_t v2) {
    entryId = static_cast<int16_t>(entry);
    animId = static_cast<int16_t>(anim);
    variant1 = v1;
    variant2 = v2;
}

// Reuses the item already held and takes one from the pool only when there is none. Returns 0 if
// the pool is empty or the start fails. The frame becomes 16.16 time in 32 bits, so it must stay
// below 32768.
int32_t clsAnimPlayManager::mPlay(int32_t frame) {
    if (item == nullptr) {
        item = g_AnmTableControl.mTakeItem();
        if (item == nullptr) return 0;
        item->mClear();
    }
    return item->mStart(entryId, animId, frame * kAnmTimeOne, -1, speed, drawClass, variant1, variant2, nullptr,
                        parts)
               ? 1
               : 0;
}

void clsAnimPlayManager::mStop() {
    if (item != nullptr) g_AnmTableControl.mReleaseItem(item);
    item = nullptr;
}

// Asking for the current animation does nothing and leaves a pending change in place, except that
// animation 0 is selected again each time. With frames above zero the switch is delayed, not
// blended, and true means that the tween was started.
bool clsAnimPlayManager::mChangeAnimation(int32_t anim, bool keepTime, int32_t frames) {
    if (item != nullptr && anim == animId && anim != 0) return false;
    mRemoveTween(kTweenAnimation);
    if (frames > 0) return mStartTween(kTweenAnimation, frames, keepTime ? 1 : 0, anim);
    if (item == nullptr) return false;
    animId = static_cast<int16_t>(anim);
    return item->mSelectAnimation(anim, keepTime);
}

// Works like mChangeAnimation, with the delay held in a tween. An immediate change needs an item;
// without one entryId keeps its old value.
void clsAnimPlayManager::mChangeEntry(int32_t entry, int32_t frames) {
    if (item != nullptr && entry == entryId) return;
    mRemoveTween(kTweenEntry);
    if (frames > 0) {
        mStartTween(kTweenEntry, frames, 0, entry);
        return;
    }
    if (item == nullptr) return;
    entryId = static_cast<int16_t>(entry);
    item->mSetEntry(entry, 0);
}

// The tracks are rebuilt before the seek, so that the seek works on the new ones.
void clsAnimPlayManager::mRestart(int32_t frame) {
    if (item == nullptr) return;
    item->mStopChildren(nullptr);
    item->mRebuildTracks();
    item->mSeek(frame * kAnmTimeOne);
}

void clsAnimPlayManager::mSetMode(uint8_t mode) {
    drawClass = mode;
    if (item != nullptr) item->mSetMode(mode);
}

// Reports control codes 2 to 5 of the current control key and 0 for anything else. This is more
// than a query: codes 3 and 4 also set the item's releaseMark.
int32_t clsAnimPlayManager::mGetKeyKind() {
    stcAnmKey key;
    if (item == nullptr || !item->mControlKey(item->controlKey, &key)) return 0;
    if (key.control == 2 || key.control == 5) return key.control;
    if (key.control == 3 || key.control == 4) {
        item->releaseMark = 1;
        return key.control;
    }
    return 0;
}

float clsAnimPlayManager::mGetFrame() const {
    return item != nullptr ? static_cast<float>(item->time) / 65536.0f : 0.0f;
}

// Moves time to one frame past the first key, from the current frame on, whose control is 3 or 4.
// At frame 10 with such keys at 8 and 20, the key at 8 is passed over and time becomes frame 21.
// Without a match time is unchanged.
void clsAnimPlayManager::mSkipToHold() {
    stcAnmTrackHeader header;
    if (item == nullptr || !item->mControlHeader(&header)) return;
    const int32_t frame = item->time >> 16;
    for (int32_t i = 0; i < header.keyCount; ++i) {
        stcAnmKey key;
        if (!item->mControlKey(header.firstKey + i, &key)) break;
        if (key.frame >= frame && (key.control == 3 || key.control == 4)) {
            item->time = anmFrameTime(int64_t(key.frame) + 1);
            return;
        }
    }
}

// ---- visibility and parts ------------------------------------------------------------------------

bool clsAnimPlayManager::mSetVisible(uint8_t flag) {
    // The flag lives in the item, so without one there is nowhere to keep it and the call reports
    // false.
    if (item == nullptr) return false;
    item->visible = flag;
    return true;
}

void clsAnimPlayManager::mApplyVisible() {
    if (item != nullptr) item->mApplyVisible(item->visible, true);
}

bool clsAnimPlayManager::mIsVisible() const { return item != nullptr && item->visible != 0; }

// Keeps the part id and clears the shown bit, so anmFindPart still finds the entry afterwards.
void anmPartEntryClear(stcAnmPartEntry* entry) {
    entry->part &= 0x7FFF;
    entry->entry = 0;
    entry->value = 0;
    entry->variant1 = -1;
    entry->variant2 = -1;
}

// Compares ids without the shown bit. A part that is negative as a 16-bit value matches nothing,
// and the lowest index wins when an id occurs twice.
stcAnmPartEntry* anmFindPart(stcAnmPartEntry* table, int32_t part) {
    if (table == nullptr) return nullptr;
    const int32_t wanted = static_cast<int16_t>(part);
    for (int32_t i = 0; i < kAnmPartCount; ++i) {
        if ((table[i].part & 0x7FFF) == wanted) return &table[i];
    }
    return nullptr;
}

bool clsAnimPlayManager::mIsPartShown(int32_t part) {
    if (part == 0) return mIsVisible();
    const stcAnmPartEntry* entry = anmFindPart(parts, part);
    return entry != nullptr && (entry->part & 0x8000) != 0;
}

// Addresses the table by index, not by id, and is how an entry gets its part id. The shown bit is
// carried over.
void clsAnimPlayManager::mSetPartOverride(int32_t index, int32_t part, int32_t entry) {
    if (index < 0 || index >= kAnmPartCount) return;
    parts[index].part = static_cast<uint16_t>((parts[index].part & 0x8000) | (part & 0x7FFF));
    parts[index].entry = static_cast<int16_t>(entry);
}

// Only bit 0 of show counts for a part, while part 0 passes the low byte on as the item's flag.
bool clsAnimPlayManager::mSetPartShown(int32_t part, int32_t show) {
    if (part == 0) return mSetVisible(static_cast<uint8_t>(show));
    stcAnmPartEntry* entry = anmFindPart(parts, part);
    if (entry == nullptr) return false;
    entry->part = static_cast<uint16_t>((entry->part & 0x7FFF) | ((show & 1) << 15));
    return true;
}

// Zero or a negative part sets the manager's own layer; an id that is not in the table is ignored.
void clsAnimPlayManager::mSetPartValue(uint32_t value, int32_t part) {
    if (part > 0) {
        if (stcAnmPartEntry* entry = anmFindPart(parts, part)) entry->value = value;
        return;
    }
    layer = static_cast<int32_t>(value);
}

// Written to both manager and item, so the running animation and a later mPlay agree. For a part,
// 255 is stored as 255 and not as -1, so only clearing the entry brings back "none".
void clsAnimPlayManager::mSetVariant(uint8_t v1, uint8_t v2, int32_t part) {
    if (part != 0) {
        if (stcAnmPartEntry* entry = anmFindPart(parts, part)) {
            entry->variant1 = v1;
            entry->variant2 = v2;
        }
        return;
    }
    variant1 = v1;
    variant2 = v2;
    if (item != nullptr) {
        item->variant1 = v1;
        item->variant2 = v2;
    }
}

void clsAnimPlayManager::mSetVariant2(uint8_t v2, int32_t part) { mSetVariant(variant1, v2, part); }

// ---- placement and look --------------------------------------------------------------------------

void clsAnimPlayManager::mSetPosition(const float xyz[3], int32_t frames) {
    mSetPositionPoint(xyz[0], xyz[1], xyz[2], frames);
}

void clsAnimPlayManager::mSetPositionXYZ(float x, float y, float z, int32_t frames) {
    mSetPositionPoint(x, y, z, frames);
}

void clsAnimPlayManager::mSetPositionPoint(float x, float y, float z, int32_t frames) {
    for (int32_t type = 14; type <= 16; ++type) mRemoveTween(type);
    const float target[3] = {x, y, z};
    // In screen mode a position is set at once, whatever the frame count.
    if (frames <= 1 || screenMode != 0) {
        for (int i = 0; i < 3; ++i) position[i] = target[i];
        return;
    }
    // The axes move together or not at all: with fewer than three free tweens the position stays
    // where it is. The removal above comes first, so this object's own old tweens count as free.
    if (anmFreeTweenCount() < 3) return;
    for (int i = 0; i < 3; ++i) {
        // Tween endpoints are integers, so a timed move drops the fractions: 2.75 becomes 2.
        mStartTween(14 + i, frames, anmTruncate(position[i]), anmTruncate(target[i]));
    }
}

// Relative to where the object is now; during a timed move that is the point reached, not the old
// target.
void clsAnimPlayManager::mMoveBy(float x, float y, float z, int32_t frames) {
    mSetPositionPoint(position[0] + x, position[1] + y, position[2] + z, frames);
}

// Stored in 1/256 steps: 1.5 becomes 384. The 16-bit cast makes each value fit its half of the
// packed endpoint.
void clsAnimPlayManager::mSetScale(float x, float y, int32_t frames) {
    const int16_t sx = static_cast<int16_t>(anmTruncate(x * 256.0f));
    const int16_t sy = static_cast<int16_t>(anmTruncate(y * 256.0f));
    mRemoveTween(kTweenScale);
    if (frames > 1) {
        mStartTween(kTweenScale, frames, Pack(scaleX, scaleY), Pack(sx, sy));
        return;
    }
    scaleX = sx;
    scaleY = sy;
}

void clsAnimPlayManager::mSetScale2(float x, float y, int32_t frames) {
    const int16_t sx = static_cast<int16_t>(anmTruncate(x * 256.0f));
    const int16_t sy = static_cast<int16_t>(anmTruncate(y * 256.0f));
    mRemoveTween(kTweenScale2);
    if (frames > 1) {
        mStartTween(kTweenScale2, frames, Pack(scale2X, scale2Y), Pack(sx, sy));
        return;
    }
    scale2X = sx;
    scale2Y = sy;
}

void clsAnimPlayManager::mSetRotation(float degrees, float pivotXValue, float pivotYValue, int32_t frames) {
    const int16_t target = static_cast<int16_t>(anmTruncate(degrees));
    mRemoveTween(kTweenRotation);
    // The pivot is kept in sixteenths and takes effect at once, even when the rotation itself is
    // eased.
    pivotX = anmTruncate(pivotXValue * 16.0f);
    pivotY = anmTruncate(pivotYValue * 16.0f);
    if (frames > 1) {
        mStartTween(kTweenRotation, frames, rotation, target);
        return;
    }
    rotation = target;
}

void clsAnimPlayManager::mSetOffset(int32_t x, int32_t y, int32_t frames) {
    mRemoveTween(kTweenOffset);
    if (frames > 1) {
        // Each offset gets 16 bits in a tween, while the immediate path below keeps the full 32.
        mStartTween(kTweenOffset, frames, Pack(offsetY, offsetX), Pack(y, x));
        return;
    }
    offsetX = x;
    offsetY = y;
}

void clsAnimPlayManager::mSetColour(uint32_t packed, int32_t frames) {
    mRemoveTween(kTweenColour);
    if (frames > 1) {
        mStartTween(kTweenColour, frames, static_cast<int32_t>(colour), static_cast<int32_t>(packed));
        return;
    }
    colour = packed;
}

void clsAnimPlayManager::mSetColourBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t frames) {
    // Memory order A, R, G, B.
    mSetColour(uint32_t(a) | uint32_t(r) << 8 | uint32_t(g) << 16 | uint32_t(b) << 24, frames);
}

void clsAnimPlayManager::mSetRotation3D(float x, float y, float z, int32_t frames) {
    const int32_t target[3] = {anmTruncate(x), anmTruncate(y), anmTruncate(z)};
    for (int32_t i = 0; i < 3; ++i) mRemoveTween(11 + i);
    if (frames <= 1) {
        for (int i = 0; i < 3; ++i) rotation3D[i] = static_cast<int16_t>(target[i]);
        return;
    }
    if (anmFreeTweenCount() < 3) return;
    for (int i = 0; i < 3; ++i) mStartTween(11 + i, frames, rotation3D[i], target[i]);
}

void clsAnimPlayManager::mSetScale3D(float x, float y, float z, int32_t frames) {
    const int32_t target[3] = {anmTruncate(x * 256.0f), anmTruncate(y * 256.0f), anmTruncate(z * 256.0f)};
    for (int32_t i = 0; i < 3; ++i) mRemoveTween(8 + i);
    if (frames <= 1) {
        for (int i = 0; i < 3; ++i) scale3D[i] = static_cast<int16_t>(target[i]);
        return;
    }
    // As for a position, all three axes or none.
    if (anmFreeTweenCount() < 3) return;
    for (int i = 0; i < 3; ++i) mStartTween(8 + i, frames, scale3D[i], target[i]);
}

// The sum is truncated to whole degrees, so small steps can vanish: 10 plus 0.5 gives 10 again.
void clsAnimPlayManager::mRotateBy(float x, float y, float z, int32_t frames) {
    mSetRotation3D(rotation3D[0] + x, rotation3D[1] + y, rotation3D[2] + z, frames);
}

// Adds to the factor and does not multiply it: a scale of 1.0 with x = 0.5 becomes 1.5, stored as
// 384.
void clsAnimPlayManager::mScaleBy(float x, float y, float z, int32_t frames) {
    mSetScale3D(scale3D[0] / 256.0f + x, scale3D[1] / 256.0f + y, scale3D[2] / 256.0f + z, frames);
}

// Points are row vectors here, so the translation is the last row of the matrix.
void clsAnimPlayManager::mGetWorldPosition(float out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = world[3][i];
}

void clsAnimPlayManager::mGetScreenPosition(int32_t out[3]) const {
    out[0] = anmTruncate(screenX);
    out[1] = anmTruncate(screenY);
    out[2] = anmTruncate(screenZ);
}

float clsAnimPlayManager::mGetScaleFactor() const {
    if (anmGetOption(31) == 1) return 1.0f;
    // Ids 9180 to 9199 lie between the two ranges and get 3.0.
    if ((entryId >= 9000 && entryId <= 9179) || (entryId >= 9200 && entryId <= 9999)) return 1.0f;
    return 3.0f;
}

void clsAnimPlayManager::mAttachTo(clsAnimPlayManager* parent) {
    clsAnmPool& pool = g_AnmTableControl.managers;
    stcAnmNode* node = &links;
    // Detaching makes the object a root again: climb to its topmost ancestor, walk to the last
    // root and link in behind it. If it is already the last root, nothing is moved.
    if (parent == nullptr) {
        stcAnmNode* root = node;
        while (root->parent != nullptr) root = root->parent;
        stcAnmNode* last = root;
        while (last->next != nullptr) last = last->next;
        if (last != node) {
            // The node leaving may be an end of the used list.
            if (pool.mHead == node) pool.mHead = node->next;
            anmLinkAfter(last, node);
        }
        pool.mSetEnds(node);
        return;
    }
    if (parent == this) return;
    // Attaching under one of its own descendants would close a cycle.
    for (stcAnmNode* up = parent->links.parent; up != nullptr; up = up->parent) {
        if (up == node) return;
    }
    // The pool's head must be a root, so a head about to go under a parent hands over to a
    // neighbour. keep then names a node that stays in place, from which mSetEnds can work after
    // the move.
    if (pool.mHead == node) pool.mHead = node->next != nullptr ? node->next : node->prev;
    stcAnmNode* keep = pool.mHead != nullptr ? pool.mHead : &parent->links;
    if (parent->links.child != nullptr) {
        // The new child goes in ahead of the present first child.
        anmLinkBefore(parent->links.child, node);
    } else {
        // With no sibling to link against, the node is taken out of its old place by hand: either
        // the previous sibling or the old parent's child pointer has to skip it.
        if (node->prev != nullptr) {
            node->prev->next = node->next;
        } else if (node->parent != nullptr && node->parent->child == node) {
            node->parent->child = node->next;
        }
        if (node->next != nullptr) node->next->prev = node->prev;
        node->prev = node->next = nullptr;
        node->parent = &parent->links;
        parent->links.child = node;
    }
    pool.mSetEnds(keep);
}

// Searches only the direct children of the root and returns the first with the key. The area still
// belongs to the pool, so the pointer must not be used once the tree is released.
stcAnmHitArea* clsAnimPlayManager::mFindHitArea(int32_t key) const {
    if (hitRoot == nullptr) return nullptr;
    for (stcAnmNode* node = hitRoot->links.child; node != nullptr; node = node->next) {
        stcAnmHitArea* area = reinterpret_cast<stcAnmHitArea*>(node);
        if (area->key == key) return area;
    }
    return nullptr;
}

int32_t clsAnimPlayManager::mQueryStub() const { return 0; }
