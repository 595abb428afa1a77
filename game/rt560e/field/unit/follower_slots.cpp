/*
 * Keeps a position and class id for each follower slot in step with the object that walks in it,
 * measured against the one target the store holds. A slot needs a positive state, such as mSetSlot
 * copies in, before mSetObject or mGetSlot will accept it; mUpdate then refreshes it from its
 * object. When the object is too far from the target, a point behind the target is stored instead,
 * and the object itself is not moved.
 */
#include "game/rt560e/field/unit/follower_slots.h"

#include <cmath>

#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/traceobj/chranmobj.h"

stcFollowerSlots g_FollowerSlots;

namespace {

bool FollowersOff() { return gCheckGameFlag(3413) != 0 || gCheckGameFlag(3416) != 0; }

// The array bound holds even if mSlotCount exceeds it. With the constructor's count of 2, only
// slots 0 and 1 pass.
bool InRange(const stcFollowerSlots& s, int32_t i) { return i >= 0 && i < kFollowerSlotCount && i < s.mSlotCount; }

// State 0 counts as unused too, although clearing writes -1.
bool SlotUsed(const stcFollowerSlot& slot) { return slot.mState > 0; }

// Height is left out, so an object directly above the target is at distance 0.
float GroundDistance(const ChrAnmObj& a, const ChrAnmObj& b) {
    const float dx = a.mPos[0] - b.mPos[0];
    const float dz = a.mPos[2] - b.mPos[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Slot i's object stands farther from the target than its leash.
bool Strayed(const stcFollowerSlots& s, int32_t i) {
    const stcFollowerSlot& slot = s.mSlots[i];
    // The leash is 20 for slot 0, 40 for slot 1 and so on; exactly on it is not strayed.
    return SlotUsed(slot) && slot.mObject != nullptr && s.mTarget != nullptr &&
           GroundDistance(*s.mTarget, *slot.mObject) > 20.0f * static_cast<float>(i + 1);
}

// Call only after Strayed answered true, which proves that mTarget is not null. The casts drop the
// fraction: for slot 1 and a target at z 100.5, 100.5 - 24 = 76.5 is stored as 76.
void PlaceBehindTarget(stcFollowerSlots& s, int32_t i) {
    stcFollowerSlot& slot = s.mSlots[i];
    slot.mX = static_cast<int16_t>(s.mTarget->mPos[0]);
    slot.mY = static_cast<int16_t>(s.mTarget->mPos[1]);
    slot.mZ = static_cast<int16_t>(s.mTarget->mPos[2] - 12.0f * static_cast<float>(i + 1));
}

}  // namespace

void gClearFollowerSlot(stcFollowerSlot* slot) {
    if (slot == nullptr) return;
    slot->mX = slot->mY = slot->mZ = 0;
    slot->mValue = 0;
    slot->mState = -1;
    slot->mObject = nullptr;
}

void gClearFollowerList(stcFollowerSlot* list) {
    if (list == nullptr) return;
    for (int32_t i = 0; i < kFollowerSlotCount; ++i) gClearFollowerSlot(&list[i]);
}

stcFollowerSlots::stcFollowerSlots() {
    gClearFollowerList(mSlots);
    gClearFollowerList(mPresetSlots);
    mSlotCount = 2;
    mTarget = nullptr;
    mRefresh = 0;
    mChapter = 0;
    mFlag = 0;
}

void stcFollowerSlots::mSetTarget(ChrAnmObj* object) {
    if (object != nullptr) mTarget = object;
}

void stcFollowerSlots::mSetSlot(int32_t i, const stcFollowerSlot& source) {
    if (!InRange(*this, i) || FollowersOff()) return;
    // mObject is not copied: the slot keeps its own object, and mSetObject changes it.
    stcFollowerSlot& slot = mSlots[i];
    slot.mX = source.mX;
    slot.mY = source.mY;
    slot.mZ = source.mZ;
    slot.mValue = source.mValue;
    slot.mState = source.mState;
}

void stcFollowerSlots::mSetObject(int32_t i, ChrAnmObj* object) {
    if (InRange(*this, i) && SlotUsed(mSlots[i])) mSlots[i].mObject = object;
}

stcFollowerSlot* stcFollowerSlots::mGetSlot(int32_t i) {
    return InRange(*this, i) && SlotUsed(mSlots[i]) ? &mSlots[i] : nullptr;
}

void stcFollowerSlots::mUpdate() {
    if (FollowersOff()) return;
    for (int32_t i = 0; i < mSlotCount && i < kFollowerSlotCount; ++i) {
        stcFollowerSlot& slot = mSlots[i];
        if (slot.mObject == nullptr || !SlotUsed(slot)) continue;
        if (Strayed(*this, i)) {
            PlaceBehindTarget(*this, i);
        } else {
            slot.mX = static_cast<int16_t>(slot.mObject->mPos[0]);
            slot.mY = static_cast<int16_t>(slot.mObject->mPos[1]);
            slot.mZ = static_cast<int16_t>(slot.mObject->mPos[2]);
        }
        slot.mValue = static_cast<uint16_t>(slot.mObject->mClassId);
    }
}

void stcFollowerSlots::mCheckChapter() {
    if (gCheckGameFlag(3835) == 0) return;
    const bool hold = gCheckGameFlag(3836) != 0;
    // The request is used up even when flag 3836 holds it back. mChapter then keeps its old value,
    // so a later request can still notice the change.
    gClearGameFlag(3835);
    if (hold) return;
    const int32_t chapter = gGetStoryChapter();
    if (chapter == mChapter) return;
    mChapter = chapter;
    mRefresh = 1;
}

void gSetFollowerValue(int32_t i, uint16_t value) {
    if (stcFollowerSlot* slot = g_FollowerSlots.mGetSlot(i)) slot->mValue = value;
}

uint16_t gGetFollowerValue(int32_t i) {
    const stcFollowerSlot* slot = g_FollowerSlots.mGetSlot(i);
    return slot != nullptr ? slot->mValue : 0;
}

bool gGetFollowerPosition(int32_t i, int32_t* x, int32_t* y, int32_t* z) {
    const stcFollowerSlot* slot = g_FollowerSlots.mGetSlot(i);
    if (slot == nullptr) return false;
    if (x != nullptr) *x = slot->mX;
    if (y != nullptr) *y = slot->mY;
    if (z != nullptr) *z = slot->mZ;
    return true;
}

// The preset's own state is not tested, so the result may be an empty slot with state -1.
const stcFollowerSlot* gGetFollowerPreset(int32_t i) {
    if (!InRange(g_FollowerSlots, i) || FollowersOff()) return nullptr;
    return &g_FollowerSlots.mPresetSlots[i];
}

bool gIsFollowerSlotUsable(int32_t i, bool needUsed) {
    if (!InRange(g_FollowerSlots, i)) return false;
    // The used test ignores the game flags, and the other test ignores the state, so an empty slot
    // passes it.
    return needUsed ? SlotUsed(g_FollowerSlots.mSlots[i]) : !FollowersOff();
}

// An index out of range counts as near.
bool gIsFollowerNear(int32_t i) { return !InRange(g_FollowerSlots, i) || !Strayed(g_FollowerSlots, i); }

void gSetFollowerPosition(int32_t i, int32_t x, int32_t y, int32_t z) {
    if (!InRange(g_FollowerSlots, i)) return;
    // A strayed object overrides the coordinates passed in. An unused slot is never strayed, so it
    // takes them, and its state stays as it was.
    if (Strayed(g_FollowerSlots, i)) return PlaceBehindTarget(g_FollowerSlots, i);
    stcFollowerSlot& slot = g_FollowerSlots.mSlots[i];
    slot.mX = static_cast<int16_t>(x);
    slot.mY = static_cast<int16_t>(y);
    slot.mZ = static_cast<int16_t>(z);
}
