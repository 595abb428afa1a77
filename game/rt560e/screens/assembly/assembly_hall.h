#pragma once
// The assembly vote's hall (task 9): the vote object, the request of a vote
// by the menu, the hall's set-up on the first frame (animation bank, camera,
// panels, party voters, the attending senators with their favour, statuses,
// weights and goods, the voter order, the extra figure and the proposer),
// state 0 (the free cursor over the hall) and the hall's release. The
// senators' favour, weights, preferences and goods are in senator_rules.h.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/field/traceobj/chranmobj.h"

struct stcWishDat;
struct stcSenatorEntry;

inline constexpr int32_t kHallPanelCount = 9;
inline constexpr int32_t kHallSeatCount = 33;
inline constexpr int32_t kPartyVoterCapacity = 16;
inline constexpr int32_t kVoterOrderCapacity = 128;
inline constexpr uint8_t kVoterEmpty = 255;
inline constexpr int32_t kHallPanelBank = 9014;
inline constexpr int32_t kHallSeatDraws = 999;

// A character record's party mark (1 while it votes in the hall), its side
// byte after the vote (1 no, 2 yes) and its temporary-copy byte (1 on a hall
// unit's copy): no rule places them in the record, so they take its reserve
// bytes 156, 157 and 158, which only the hall uses.
inline constexpr size_t kRecordPartyMarkReserveByte = 156;
inline constexpr size_t kRecordSideReserveByte = 157;
inline constexpr size_t kRecordTempCopyReserveByte = 158;

struct stcAssemblySession {
    int32_t mState;
    int8_t mStealAttempts;
    uint8_t mStealMarks[128][16];
    int16_t mHallLayout;
    ChrAnmObj mPanels[kHallPanelCount];
    int32_t mVoteResult;
    int32_t mPartyCandidateCount;
    int32_t mPartyCandidates[kPartyVoterCapacity];
    int32_t mPartyVoterCount;
    int32_t mPartyVoters[kPartyVoterCapacity];
    int32_t mUnitUnderCursor;
    int32_t mSelectedUnit;
    int32_t mPartyLeaderUnit;
    int32_t mTotalWeight;
    int32_t mVoterCount;
    int32_t mApproval;
    int32_t mPreviousApproval;
    float mApprovalRatio;
    int8_t mLastSenatorPosition;
    uint8_t mVoterOrder[kVoterOrderCapacity];
    int64_t mBribeSuggestion;
    int64_t mBribeAmount;
    int32_t mBribeDigitCursor;
    uint8_t mAfterBattle;
    int16_t mExtraUnit;
    int32_t mIntroTalkDone;
    uint8_t mAllYes;
};
extern stcAssemblySession g_AssemblySession;

// The vote's module values (the vote's later states read them).
extern int32_t g_VoteTimer;
extern int32_t g_VotePosition;
extern int32_t g_VoteYesWeight;
extern int32_t g_VoteNoWeight;
extern int32_t g_VoteYesCount;
extern int32_t g_VoteNoCount;
extern int32_t g_BribeUsed;
// The two cursor words the vote shares with the assembly menu's screens.
extern int32_t g_AssemblySharedCursor[2];

// The special senators placed (battle-unit indices, placing order).
inline constexpr int32_t kSpecialSenatorCapacity = 128;
extern int16_t g_SpecialSenatorUnits[kSpecialSenatorCapacity];
extern int16_t g_SpecialSenatorCount;
extern uint8_t g_SpecialVoteYes;

// A hall seat: its cell and facing.
struct stcHallSeat {
    int8_t mX;
    int8_t mZ;
    int16_t mFacing;
};
extern const stcHallSeat kHallSeats[kHallSeatCount];
// Neighbour n (0-7) of a seat's cell, numbered from its facing.
void gHallSeatNeighbour(const stcHallSeat& seat, int32_t n, int32_t* cx, int32_t* cz);
// Whether a special senator of `kind` counts neighbour n.
bool gSpecialSenatorCountsNeighbour(int32_t kind, int32_t n);

// Asks for the vote on the hall map `mapKey`: the vote's counters cleared,
// the map record made current and script 30 (flag set) or 15 started when
// the map is found; the menu's result is 3 when it is. A missing map fails
// the request: result -2, the cost taken for the bill given back to the
// proposer, sound 4; false then.
bool gRequestAssemblyVote(int32_t mapKey, int32_t flag);
// The hall set-up of a fresh entry (entry mode 0). False when it failed (the
// proposer could not be placed): the hall is released and the vote ends as a
// failed request.
bool gSetupAssemblyHall(stcAssemblySession* session);
void gAssemblyHallFreeCursor(stcAssemblySession* session);
void gReleaseAssemblyHall(stcAssemblySession* session);
// The game reset's release of the hall; 1.
int32_t gResetAssemblyHall();
// Loads the hall's animation bank ("anm00005.lzs") into its slot.
void gLoadHallAnimeBank();
// The animation banks' refresh of the hall (map area 210): the bank loaded
// again and the nine panels' animations rebuilt.
void gRefreshAssemblyHall();
// Rebuilds the nine panels' 2D animations.
void gRebuildHallPanels();
// The base field asks it before it resets its mode: 1.
int32_t gBaseFieldStubTrue();
// The archive name of the hall's bank and of background image n (0-6).
inline constexpr const char* kHallBankFile = "anm00005.lzs";
const char* gHallBackgroundName(int32_t n);
// The background image the last set-up chose (0-6; -1 none).
int32_t gHallBackgroundIndex();
