#pragma once
// The torture and negotiation room, a sub-mode of the base field (mode 221)
// and of the field walk (mode 50): the player picks a captured character
// of the guest list, then tortures it (Torture.dat rows lower its HP and
// start a reaction talk), negotiates with it (TortureNegotiation.dat rows
// give money, a message, a reward record, recruit it or release it) or
// leaves. A state machine over an 8-entry stack, stepped once a frame.
// Main thread only.

#include <cstdint>

#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/task/entry/field_entry.h"

class clsCharacter;
class ChrAnmObj;

inline constexpr int32_t kTortureStackSize = 8;
inline constexpr int32_t kTortureListCapacity = 100;
inline constexpr int32_t kNegotiationListCapacity = 100;
inline constexpr int32_t kTortureVisibleRows = 7;

struct stcTortureRoom {
    int16_t mRequest;
    int16_t mStack[kTortureStackSize];
    int16_t mDepth;
    int32_t mReplace, mPop;
    int32_t mMainCursor, mMainTop;
    clsCharacter* mGuestUnit;
    int16_t mTortureCount;
    int16_t mTortureRows[2 * kTortureListCapacity];
    int32_t mTortureDisabled[kTortureListCapacity];
    int32_t mTortureStaff[kTortureListCapacity];
    int32_t mTortureCursor, mTortureTop;
    int16_t mNegotiationRows[kNegotiationListCapacity];
    uint8_t mNegotiationStates[kNegotiationListCapacity];
    int16_t mNegotiationCount;
    int32_t mNegotiationCursor, mNegotiationTop;
    int32_t mChosenEffect;
    int32_t mSkipDraw;
    // The kind of the negotiation applied last (what state 6 finishes).
    int32_t mLastKind;
    stcGuestRecord mGuestCopy;
    int32_t mSavedDirectionMode;
};
extern stcTortureRoom g_TortureRoom;
// The room's effect actor (animation 9002).
extern ChrAnmObj g_TortureRoomActor;
// Tortures since the last battle and their limit (3 + the staff) are the
// game work's g_TortureUseCount and g_TortureUseLimit, the play record's
// torture counter its word 22: all of them are saved with it.

// ---- the module's entries
// gIsTortureRoomOpen and gRefreshTortureRoomFlag are the base layout's
// (game/base_layout.h): its flag update runs the refresh.
void gTortureRoomInit();
void gTortureRoomClose();

// ---- small operations
void gTortureRoomSetState(int32_t state, int32_t replace);
void gTortureRoomClearStack();
void gTortureRoomReplaceState(int32_t state);
void gTortureRoomPopState();
// The stack update of the state step. A push onto a full stack takes the
// place of the top entry (nothing is written past the stack).
void gTortureRoomApplyRequest();
int32_t gTortureRoomGetState();
void gTortureRoomPose2(clsCharacter* unit);
void gTortureRoomSpawnGuest();
void gTortureRoomReleaseGuest();
const uint8_t* gTortureRoomCurrentNegotiation();
const uint8_t* gTortureRoomCurrentTorture();
stcGuestRecord* gTortureRoomGuest();
int32_t gTortureRoomGuestMoney();
int32_t gTortureRoomChanceBase();
bool gTortureRoomCanTorture();
// The reward roll of a kind-3 negotiation (0: none) and the record it
// grants by the roll's range (1, 2, or 0 for either); -1 for none.
int32_t gTortureRoomRollReward(int32_t* range, int32_t values[4]);
int32_t gTortureRoomPickRecord(int32_t range);
// The bodies of states 0 (the choice and its caption), 3 (the actor), 4, 6,
// 7 and 9 as operations.
void gTortureRoomChoose();
void gTortureRoomCaption();
void gTortureRoomActorStep();
void gTortureRoomWaitPopups();
void gTortureRoomAfterNegotiation();
void gTortureRoomCloseAll();
void gTortureRoomExit();

// ---- rules
// The staff: the members of the group hosted by the piece of committee 27
// (false without that group); their stat totals summed.
bool gTortureStaff(int32_t* members, int64_t* statTotal);
// The torture list and the negotiation list for the current guest.
int32_t gBuildTortureList();
int32_t gBuildNegotiationList();
// The negotiation state of row `row` for a guest: 0 usable, 1, 2 (tries
// used up), 3 (no room), 4 (no record to grant).
int32_t gNegotiationRowState(const stcGuestRecord* guest, int32_t row);
// The per-kind damage of a Torture.dat row: lo + gRand(d); a kind outside
// 0-31 reads the values as 0.
int32_t gTortureRollDamage(const uint8_t* row, int32_t kind);
// The staff scaling in percent: 80-120 by staff total against the guest's.
int32_t gTortureStaffFactor(int32_t members, int64_t staffTotal, int64_t guestTotal);
// The class kind byte of a record's class row (-1 without a row).
int32_t gTortureClassKind(const stcCharaRecord* record);
// A torture of row `row` on the current guest (the decide on the list).
void gTortureApply(int32_t row);
// A negotiation of row `row` with the current guest.
void gNegotiationApply(int32_t row);
