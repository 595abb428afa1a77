#pragma once
// The family look facility (task 40): a monster character (class 1000-2300)
// takes the look of another unlocked class of its family (its colour
// variant becomes that class's own) for 100,000,000 money, or free but once
// a visit while game flag 3416 is set. The class id never changes. Main
// thread only.

#include <cstdint>

inline constexpr int32_t kFamilyChoiceCapacity = 8;
inline constexpr int64_t kFamilyLookPrice = 100000000;

struct stcFamilyLook {
    uint8_t mState;  // 0 build, 1 menu, 2 character, 3 look, 4 confirm
    uint8_t mPhase;
    struct {
        int16_t mRoster;
        int16_t mCount;
        int16_t mChoices[kFamilyChoiceCapacity];
    } mList[64];
    int16_t mCount;
    uint8_t mResume, mFrameCounter;
    int16_t mListCursor, mListTop;
    int16_t mChoiceCursor, mChoiceTop;
    int16_t mSelected;
    uint8_t mChanges, mAllowance;
    int32_t mShownClass;
};
extern stcFamilyLook g_FamilyLook;

// One frame of the list build: -1 while not done, else the list count.
// Choices past 8 are left out (logged).
int32_t gBuildFamilyLookList();
void gFamilyLookTask(int32_t firstCall);
