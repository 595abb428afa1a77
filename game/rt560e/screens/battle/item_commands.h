#pragma once
// The battle item commands that the unit panel (phase 70) starts: stealing
// with a steal item (phase 72), the confirmation and result of the summon
// and gift items 2300-2319 (phases 73 and 74) and the floor item
// confirmation (phase 76), with the test that decides which bag items the
// panel offers. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/battle_flow_reserve.h"

class clsCharacter;
struct stcItemWork;

// THIEF.dat rows (70 bytes): the stat kind byte (0-7 a base stat, 10
// experience, 11 money) and the name.
inline constexpr size_t kThiefRowStatKind = 0;
inline constexpr size_t kThiefRowName = 2;
inline constexpr size_t kThiefRowSize = 70;
// The stealable fifth row of a thief with this passive skill.
inline constexpr int32_t kThiefPassive = 408;

// The game work's summon table (its 128 records of 82 bytes): class id,
// availability word, name.
inline constexpr int32_t kSummonEntries = 128;
inline constexpr size_t kSummonEntrySize = 82;
inline constexpr size_t kSummonClassId = 0;
inline constexpr size_t kSummonAvailable = 2;
inline constexpr size_t kSummonName = 15;

struct stcItemCommandState {
    int16_t mStealRow = 0;
    int16_t mConfirmChoice73 = 0;
    int16_t mConfirmChoice76 = 0;
    // (item id - 2300) / 10: 0 summon, 1 gift; 99 refused.
    uint8_t mItemGroup = 0;
    uint8_t mItemNumber = 0;
    // 0 talk finished, 9 choose and place, 10 show.
    uint8_t mSummonState = 0;
    uint8_t mSummonFlag = 0;
    int32_t mSummonedUnit = -1;
};
extern stcItemCommandState g_ItemCommandState;

// Whether the unit panel offers the bag item in battle.
bool gIsBattleUsableItem(const stcItemWork* item);

// Phase handlers.
void gStealPhase();
void gItemUseConfirm();
void gItemUseResult();
void gFloorItemConfirm();

// The THIEF.dat row a thief-skill word names (1-based; null for 0 or a
// word past the table).
const uint8_t* gThiefRowOfWord(int32_t word);
// The steal list's rows: the four equipment slots and a fifth while the
// thief carries passive 408 and the target's word names a row.
int32_t gStealRowCount(const clsCharacter& thief, const clsCharacter& target);

// What a successful steal of one row did: the bag was full for an
// equipment row (the item stays), the stat kind of the fifth row and the
// amount moved (0 when the row's kind takes nothing).
struct stcStealOutcome {
    bool mTaken = false;
    bool mBagFull = false;
    int32_t mStatKind = -1;
    int64_t mAmount = 0;
    bool mLevelUpShown = false;  // stolen experience reached the thief's next level
};
// A successful steal of `row` (the steal item at bag index stealItem is used
// up first): an equipment slot's item, or the fifth row's stat, experience
// or money.
stcStealOutcome gApplySteal(clsCharacter& thief, clsCharacter& target, int32_t row, int32_t stealItem);
// The chance bonus a steal item gives: its value 6, held to 0..2^31-1. The
// target choice's preview and the steal list both use it.
int32_t gStealItemBonus(const stcItemWork& item);
// The stat amount of a stat steal: min(growth + 5, rand(31) / 10 +
// min(thief level / 3, target level / 3) + 2).
int64_t gStealStatAmount(const clsCharacter& thief, const clsCharacter& target, int32_t stat);

// The summon candidates' entry chosen and the level a summon takes.
int32_t gSummonLevel(int32_t userLevel);

// The field menu's return flag of the game work, cleared when a floor item
// is used (phase 76): a game-work byte (game/battle_flow_reserve.h), saved
// with the game, bound by a constant address.
inline uint8_t& g_FieldMenuReturnFlag = g_GameWork.reserveA[kFieldMenuReturnFlagAt];
