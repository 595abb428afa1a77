#pragma once
// Carrying out the current action of the queue (its state 2): who takes
// part (the actor alone, the units of its tower, or allies that join a team
// attack), the costs, the per-target results of the battle formulas, the
// damage moved to other units, the counter-attacks and assists appended to
// the queue, and the action script that plays it. The damage itself lands
// later, through the scripts and the after-effects. Main thread only.

#include <cstddef>
#include <cstdint>

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;

// 1 when the action was started, 0 when it was given up. The side (0 the
// player's, 1 the computer teams') chooses the animation-skip option.
int32_t gExecuteAction(int32_t side, stcBattleAction* action);
int32_t gExecuteSkill(int32_t side, stcBattleAction* action);
int32_t gExecuteAttack(int32_t side, stcBattleAction* action);

// The battle's participants: the records of the units that acted, each
// once, of side 0 (side 2 under game flag 3438), object units left out; at
// most 32. Emptied when a battle begins.
inline constexpr int32_t kBattleParticipantCapacity = 32;
struct stcBattleParticipants {
    int32_t mCount;
    const stcCharaRecord* mRecords[kBattleParticipantCapacity];
};
extern stcBattleParticipants g_BattleParticipants;
void gRegisterBattleParticipant(const clsCharacter& unit);
void gClearBattleParticipants();

// Whether the target strikes back at the attacker after a plain attack, or
// after a skill. Each draws rand(100) once when it gets to its roll.
bool gCanCounterAttack(const clsCharacter& attacker, const clsCharacter& target, const stcBattleAction* action);
bool gCanCounterSkill(const clsCharacter& attacker, const clsCharacter& target, const stcBattleAction* action);

// The leading actor's repeat counter: + 1 (at most 99) when the queue
// position is not 0 and the same unit leads the queue's first record,
// else 0.
void gUpdateRepeatCounter(stcBattleAction* action);

// The full or short action script of a skill or plain attack, before any
// fallback.
uint32_t gActionScriptNumber(const stcBattleAction& action, bool skip);
// Starts the action script with its fallbacks; when not even a fallback
// can start, the record counts as played (mScriptDone 1, logged) so that
// the queue does not wait for it. The number started, 0 none.
uint32_t gStartActionScript(stcBattleAction* action, bool skip);

// The counter banner of a depth (1: one text; 2 or more: the opening text,
// min(depth - 1, 14) middle texts and the closing text) or the assist
// banner (depth 0), cut at 127 bytes.
void gFormatCounterBanner(int32_t depth, char* out, size_t size);

// The tower inputs of the attack formula: the leader's combo count, its
// second combo byte and its level of the tower skill, written by the tower
// skill execution and the tower attack. The formula reads them through its
// hooks, which the game's start-up installs.
struct stcTowerInputs {
    uint8_t mComboCount;
    uint8_t mBoostCount;
    uint8_t mSkillLevel;
};
extern stcTowerInputs g_TowerInputs;
int32_t gTowerComboCount();
int32_t gTowerBoostCount();
int32_t gTowerSkillLevel();

// The damage transfer of a skill with two or more targets: each target with
// passive skill 699 of value v takes v % of every other same-side target's
// result that has no 699 (all shares from the results before any change).
void gTransferSkillDamage(stcBattleAction* action);

// The sharing units' part of a target's result: every unit of the target's
// side beside it with passive skill 813 takes its share from `result` into
// the spread-damage list (targets of class 10 or 370 only).
void gTakeSpreadShares(const clsCharacter& target, int64_t& result);
