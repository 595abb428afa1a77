#pragma once
// The colour variant facility (task 39): a roster character changes its
// look to another owned colour variant of its class (a monster also to the
// look of another unlocked class of its family), and colour variants are
// bought for a class family with money. The lists are built over several
// frames: at most 65 characters a frame, 181 unlocked-class rows a frame.
// Main thread only.

#include <cstdint>

inline constexpr int32_t kColourOwnedCapacity = 64;
inline constexpr int32_t kColourSaleCapacity = 180;
inline constexpr int32_t kColourChoiceCapacity = 10;
inline constexpr int32_t kColourCharactersPerFrame = 65;
inline constexpr int32_t kColourUnlockedRowsPerFrame = 181;
inline constexpr int32_t kUnlockedClassRows = 294;

struct stcColourEntry {
    int16_t mSource;  // roster index (owned looks, sale kind 0) or unlocked-class row
    uint8_t mKind;    // 0 humanoid, 1 and 2 monster families
    int16_t mCount;
    int16_t mChoices[kColourChoiceCapacity];  // a variant, or an unlocked-class row when its flag is 0
    int16_t mIsColour[kColourChoiceCapacity];
};

struct stcColourVariant {
    uint8_t mState;  // 0 build, 1 menu, 2-4 change a look, 5-7 buy a colour
    uint8_t mPhase;  // 0 init, 1 owned looks, 2 and 3 sale list
    uint16_t mResume;
    uint8_t mFrameCounter;
    int16_t mLastFamily;
    stcColourEntry mOwned[kColourOwnedCapacity];
    int16_t mOwnedCount;
    stcColourEntry mSale[kColourSaleCapacity];
    int16_t mSaleCount;
    int16_t mMenuCursor, mMenuTop;
    int16_t mListCursor, mListTop;
    int16_t mChoiceCursor, mChoiceTop;
    int16_t mSelected;
    uint8_t mChanges, mAllowance;
    int64_t mPrice;
    int32_t mShownClass;
    int32_t mSavedModeType;
};
extern stcColourVariant g_ColourVariant;

// The class kind of a class id: 0 for 10-999, 1 for 1010-1309, 2 for
// 2010-2299, -1 otherwise.
int32_t gColourClassKind(int32_t classId);
// One frame of list building: -1 while not done, the owned-looks count when
// done. Lists stop at their capacities (logged).
int32_t gBuildColourLists();
// The name of a variant (text 80767-80770, 10010 for 4 and 5).
uint32_t gColourVariantTextId(int32_t variant);
void gColourVariantTask(int32_t firstCall);
