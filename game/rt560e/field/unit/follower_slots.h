#pragma once
// The follower slots: for up to ten characters that walk behind the party
// leader on the field, the object that walks as follower and a position to
// place it again when the field is rebuilt, beside a second list of preset
// positions the follower spawner takes its places from. One store,
// g_FollowerSlots. Game flags 3413 and 3416 switch the followers off.
// Main thread only.

#include <cstdint>

class ChrAnmObj;

inline constexpr int32_t kFollowerSlotCount = 10;

struct stcFollowerSlot {
    int16_t mX, mY, mZ;
    // The follower object's 16-bit kind value (its class id).
    uint16_t mValue;
    // -1 empty, positive in use.
    int32_t mState;
    ChrAnmObj* mObject;
};

struct stcFollowerSlots {
    stcFollowerSlot mSlots[kFollowerSlotCount];
    int32_t mSlotCount;
    ChrAnmObj* mTarget;
    uint8_t mRefresh;
    stcFollowerSlot mPresetSlots[kFollowerSlotCount];
    int32_t mChapter;
    uint8_t mFlag;

    // Both lists emptied, two slots counted, no target, chapter 0.
    stcFollowerSlots();
    void mClearTarget() { mTarget = nullptr; }
    // Null leaves the target as it is.
    void mSetTarget(ChrAnmObj* object);
    // Copies position, value and state from another slot record (not while
    // game flag 3413 or 3416 is set).
    void mSetSlot(int32_t i, const stcFollowerSlot& source);
    // A used slot's object.
    void mSetObject(int32_t i, ChrAnmObj* object);
    // Null for a slot not in use (or an index outside 0..count-1).
    stcFollowerSlot* mGetSlot(int32_t i);
    // Every used slot with an object takes that object's place (or one
    // behind the target when the object strayed) and kind value.
    void mUpdate();
    // On game flag 3835: a change of the story chapter (unless flag 3836 was
    // set) stores the chapter and asks for a rebuild (mRefresh).
    void mCheckChapter();
};
extern stcFollowerSlots g_FollowerSlots;

// Empties a list of kFollowerSlotCount slots / one slot (position 0, state
// -1, no object).
void gClearFollowerList(stcFollowerSlot* list);
void gClearFollowerSlot(stcFollowerSlot* slot);
// A used slot's value; 0 for a slot not in use.
void gSetFollowerValue(int32_t i, uint16_t value);
uint16_t gGetFollowerValue(int32_t i);
// The slot's position; false (outputs untouched) for a slot not in use.
bool gGetFollowerPosition(int32_t i, int32_t* x, int32_t* y, int32_t* z);
// A preset slot; null while game flag 3413 or 3416 is set.
const stcFollowerSlot* gGetFollowerPreset(int32_t i);
// With needUsed, whether the slot is in use; without, true unless game flag
// 3413 or 3416 is set.
bool gIsFollowerSlotUsable(int32_t i, bool needUsed);
// False only when slot i is used, has an object, a target exists and the
// object stands farther than 20 x (i + 1) from it in the ground plane.
bool gIsFollowerNear(int32_t i);
// Stores (x, y, z), or the point 12 x (i + 1) behind the target (in z) when
// the slot's object strayed from it.
void gSetFollowerPosition(int32_t i, int32_t x, int32_t y, int32_t z);
