#pragma once
// The battle counters that are counted from the battle units and actions:
// the team records' recount and the special map's player-hit flag. The
// records themselves are the battle state's (battle/battle_counters.h).
// Main thread only.

struct stcBattleAction;
struct stcBattleTeam;

// Zeroes the four records, then counts every active battle unit whose
// removed flag is clear into the record of its team byte (0..3; a unit of
// another team is counted nowhere):
// - mUnitCount unless dead (life state 2), mFighterCount when it is also
//   neither an object unit nor of class family 370/523;
// - mWeaponKindCount of the first equipment slot's kind when the unit's
//   weapon-change countdown is 0 and the slot holds an item of kind 1..7;
// - mMarkedCount, mAiType2Count and mPassive669Count by the mark byte, AI
//   type 2 and passive 669, dead or alive;
// - mPirateCount at the pirate table row whose id is the unit's pirate id,
//   for living units with the pirate flag (none for id 0 or an id the
//   table lacks, nor past its 64th row).
void gRecountTeams(stcBattleTeam* teams);

// On the special map, once per battle: sets the player-hit flag when a
// team-0 actor (an actor id other than 10) acts on a target of another
// team. Skills of element 4 or 5 never set it; only the first target that
// is not on team 0 is looked at.
void gNotePlayerHit(const stcBattleAction* action);
