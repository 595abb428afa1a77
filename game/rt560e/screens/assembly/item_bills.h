#pragma once
// The item bills: a rename gives a stored item a name of the player's
// choice (type 407), an appearance change gives an item the look of another
// item of its look group (350 the current item, 408 a stored one). The
// assembly menu runs the one object of each kind once a frame in its states
// 41, 45 and 46 until it reports the end. Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/memorybase.h"
#include "game/rt560e/screens/facility/menu_preview.h"

namespace Assembly {

inline constexpr int32_t kItemSelectStackSize = 16;
inline constexpr int32_t kLookListCapacity = 128;

class clsItemSelect : public clsMemoryBase {
public:
    virtual ~clsItemSelect() = default;
    // Whether the item can be chosen.
    virtual bool mEligible(const stcItemWork* item, int32_t list, int32_t limit) const = 0;

    // One frame of the item list: 0 nothing, 1 an item chosen, 2 cancelled.
    uint8_t mItemList();
    void mDrawItemList();
    // The entry at cursor + top of the current list; null outside it.
    stcItemWork* mGetChosenItem();
    void mApplyStateRequest();
    int32_t mCurrentState() const { return mDepth > 0 ? mStack[mDepth - 1] : 0; }
    void mRequestReplace(int32_t state) {
        mRequest = static_cast<int16_t>(state);
        mReplace = 1;
    }
    void mResetStack();

    int16_t mRequest = -1;
    int16_t mStack[kItemSelectStackSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int16_t mDepth = 0;
    int32_t mReplace = 0;
    int32_t mPop = 0;
    int32_t mCursor[2] = {};
    int32_t mTop[2] = {};
    int16_t mList = 0;
    int32_t mSortRequest = 0;
};

class clsItemRename : public clsItemSelect {
public:
    bool mEligible(const stcItemWork*, int32_t, int32_t) const override { return true; }
    int32_t mStep();
};

class clsItemImageChange : public clsItemSelect {
public:
    bool mEligible(const stcItemWork* item, int32_t list, int32_t limit) const override;
    int32_t mStep();
    void mSetItem(stcItemWork* item);
    // One frame of the look list; 1 when it ends.
    int32_t mLookList();

    int32_t mReturnMode = 0;
    stcMenuPreview* mPreviewNew = nullptr;
    stcMenuPreview* mPreviewOld = nullptr;
    int16_t mLooks[kLookListCapacity] = {};
    int16_t mLookCount = 0;
    int32_t mVariant = 0;
    int32_t mConfirm = 0;
    stcItemWork* mTarget = nullptr;
    stcItemWork mPreviewItem;
};

}  // namespace Assembly

// mitem.dat's look fields: no row layout places them, so the look group
// byte takes row byte 228 and the look index (s16, -1 none) row bytes
// 242-243, which no other rule reads.
inline constexpr size_t kItemRowLookGroup = 228;
inline constexpr size_t kItemRowLookIndex = 242;
inline constexpr uint8_t kNoLookGroup = 255;
// The look-unlock flags: one byte per look index (bits 0-2: colour variants
// 0-2 unlocked), 512 looks, in game work reserveA[33792 .. 34303].
inline constexpr int32_t kLookUnlockCount = 512;
inline constexpr size_t kLookUnlockAt = 33792;
static_assert(kLookUnlockAt + kLookUnlockCount <= 34816, "within the item bills' reserved bytes");
static_assert(kLookUnlockAt + kLookUnlockCount <= sizeof(stcGameWork::reserveA));
uint8_t* gLookUnlockFlags();
// The look-unlock flags byte of a look index (0 outside 0..511).
uint8_t gLookUnlockFlagsOf(int32_t lookIndex);

void gCreateItemLookChange(stcItemWork* item);
void gCreateStoredItemLookChange();
void gCreateItemRename();
// One frame of the object: 0 once it ended (destroyed then), else 1; 0
// without an object.
int32_t gRunItemLookChange();
int32_t gRunItemRename();
// The live objects (null none), for the menu's routing and for tests.
Assembly::clsItemImageChange* gItemLookChangeObject();
Assembly::clsItemRename* gItemRenameObject();
// The assembly's look list cursor and top row.
extern int32_t g_LookListCursor;
extern int32_t g_LookListTop;
// The item's own-name byte (1 once the player named it): the record names
// it without placing it, so it takes the tail's byte 4 (record byte 476),
// which no other rule reads.
inline constexpr size_t kItemOwnNameTailByte = 4;
static_assert(offsetof(stcItemWork, tail) + kItemOwnNameTailByte == 476);
