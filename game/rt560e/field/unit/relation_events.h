#pragma once
// The battle events that make character relations grow, their
// establishment at the base field, the chain actor list and the two battle
// effects of established relations that read the units: the partner's
// regeneration and the defeat mark. Progress only grows for an active slot
// of a character in committee group 4, and only team-0 characters take
// part. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;

// The action chain's player actors (roster indices), at most 960; empty
// means count 0 and every entry 255. An actor beyond the 960th is not
// listed.
inline constexpr int32_t kChainActorCapacity = 960;
struct stcChainActors {
    uint16_t entries[kChainActorCapacity];
    int32_t count;
};
extern stcChainActors g_ChainActors;
void gClearChainActors();
// stcBattleAction::mAddChainActors appends every actor with unit team byte
// 0 and a roster index below 64.
// Each listed character with a kind-2 slot advances it when another listed
// character is its partner; then the list is emptied.
void gAdvanceRelationsOnChainEnd();

// Progress kind 3: a team-0 character defeats an enemy while its partner is
// in the roster with a unit on the map.
void gAdvanceRelationOnKill(stcCharaRecord* record);
// Progress kind 0: the actor's help reaches its partner of the same team.
void gAdvanceRelationOnHelp(stcCharaRecord* actor, const stcCharaRecord* target);
// stcBattleAction::mAdvanceRelationsOnJointAttack, progress kind 1: the
// first other team-0 actor of the action decides for each team-0 actor with
// a kind-1 slot; a stranger stops the whole pass.
// A skill action: kind 11 for the actor's borrowed magic, then kind 0 (skill
// action type 4) or kind 5 (type 5) for each team-0 target.
void gAdvanceRelationsOnAction(const stcBattleAction* action);
// stcBattleAction::mAdvanceRelationsOnPlainHelp: a plain action gives
// kind 0 for each team-0 target whose result is negative.
// Unit a steps in for b (both team 0): a's kinds 7 and 8, b's 6 and 8.
void gAdvanceRelationsOnStepIn(stcCharaRecord* a, stcCharaRecord* b);
// Progress kind 9: the attacker's plain attack with a combo index of 2 or
// more hits its partner. The combo index is the battle flow's.
void gAdvanceRelationOnComboAttack(const stcBattleAction* action, int32_t comboIndex);
// Kinds 10 and 4 for every standing team-0 unit at battle end.
void gAdvanceRelationsAtBattleEnd();
// Kind 10 for one unit, without the committee test.
void gAdvanceRelationOnSharedEquipment(clsCharacter* unit);

// The talk key of the first slot of committee group 4's leader whose
// progress reached its row's threshold, now established (the leader's and
// partner's units join the action as actors); -1 when none.
int64_t gCheckRelationEstablished(stcBattleAction* action);

// The established kind-1 row value while the partner's unit stands within
// distance 1; 0 otherwise or for a unit not of team 0.
int32_t gGetAdjacentPartnerRegen(const clsCharacter* unit);
// The attacker's record's relation-boost byte becomes 1 when its
// established kind-4 slot names the defeated character (both team 0).
void gMarkPartnerDefeat(const clsCharacter* attacker, const clsCharacter* defeated);

// The record's relation-boost byte (read by the recalculation).
uint8_t& gRelationBoost(stcCharaRecord* record);
