#pragma once
// The contest after a capture on the base panel (battle phase 140). The
// roster characters fight in passes, grouped by their side: side 0 is the
// party (the members of the base's contest group when it has any), sides 1
// to 3 the captured characters. Each pass one side that has not fought in
// the cycle sends a random member against a random opponent, and from the
// third pass on two exchanges of blows are resolved with the battle formulas
// on two temporary battle units. The contest ends when fewer than two sides
// have members: with the party standing (or nobody) the captured character
// becomes a stored character; when the party lost, or no two battle units
// were free for a bout, the captured unit returns to the field. Main thread
// only.

#include <cstdint>

#include "game/rt560e/field/unit/battle_action.h"

class clsCharacter;

inline constexpr int32_t kContestSides = 4;
inline constexpr int32_t kContestMembers = 64;
// Exchanges a non-capturable character may be held at 1 HP before the
// party's members fall.
inline constexpr int32_t kContestBoutLimit = 21;
// The base piece whose layout group is the contest group.
inline constexpr uint16_t kContestGroupPiece = 27;

struct stcContest {
    int16_t mMembers[kContestSides][kContestMembers];
    int16_t mMemberCount[kContestSides];
    int16_t mFought[kContestSides];
    stcBattleAction mBout;
    int16_t mFighterA;
    int16_t mFighterB;
    int16_t mPass;
    int16_t mBoutCount;
    int16_t mState;  // 0 choose, 1 fight
};
extern stcContest g_Contest;

// Handler of phase 140: 1 in the frame the contest ends.
int32_t gContestPhase();
// State 0: the sides are counted and a pair chosen; true when the contest
// is over.
bool gContestChoose();
// State 1: the wait, the exchanges and the effects; true when the contest
// ended because no two battle units were free for a bout.
bool gContestFight();
// Every member -1, counts, fought flags, pass, state and bout count 0, the
// bout record cleared, both fighters -1.
void gResetContestRecord();

// One exchange: fighter A strikes fighter B. 0 when B still has HP, -1 when
// not, kContestNoUnits when no two battle units were free (nothing fought).
inline constexpr int32_t kContestNoUnits = 1;
int32_t gContestBout(stcBattleAction* record, int32_t n);
// The capture succeeds: the captured character leaves the roster for the
// stored characters.
void gConvertCapturedCharacter(clsCharacter* captured, int32_t rosterIndex);
// A roster character takes part: alive, not absent, neither contest
// exclusion flag set, not on the battle map and, in survival mode, entered.
bool gContestTakesPart(int32_t rosterIndex);
