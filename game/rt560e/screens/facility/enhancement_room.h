#pragma once
// The enhancement room (task 38), reached from rooms of the random floors:
// the current room decides which of five enhancement kinds is offered, and
// a roster character spends its own points to raise one level of it; one
// enhancement per visit. Main thread only.

#include <cstdint>

#include "game/rt560e/records/game/game_work.h"

inline constexpr int32_t kEnhancementKinds = 5;

// The room's prices are lowered by the random floor run's price modifier
// (gRandomFloorPriceModifier, randommap/random_floor.h).

struct stcEnhancementRoom {
    uint8_t mBought;
    uint8_t mLimit;
    uint8_t mKind;
    uint8_t mMenuKinds[6];
    uint8_t mMenuCount;
    uint8_t mState;  // 0 set-up, 1 menu, 2 list, 3 confirm
    uint8_t mDone;
    int16_t mLists[kEnhancementKinds][64];
    int16_t mCounts[kEnhancementKinds];
    int16_t mSelected;
    int16_t mShown[kEnhancementKinds][64];
    int16_t mEligible[kEnhancementKinds][64];
    uint8_t mSetupStep;
    int32_t mMenuCursor, mMenuTop;
    int32_t mListCursor, mListTop;
};
extern stcEnhancementRoom g_EnhancementRoom;

// The kind a room offers (rooms 81-85 and 91-95), -1 for any other room.
int32_t gEnhancementKindOfRoom(int32_t room);
// The level byte of a kind in a character record; null for another kind.
uint8_t* gEnhancementLevel(stcCharaRecord* record, int32_t kind);
// The price of raising a kind from a level, lowered by the run's modifier
// (held to 0..100); 0 for another kind or a level past the table.
int32_t gEnhancementPrice(int32_t kind, int32_t level);
// The set-up of a visit: the menu of the room's kind and the lists of the
// characters that may still raise each kind. Returns 0.
int32_t gEnhancementRoomSetup();
void gEnhancementRoomTask(int32_t firstCall);
