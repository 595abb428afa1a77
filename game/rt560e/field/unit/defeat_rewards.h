#pragma once
// Rewards handed out on the spot when a unit of the player's side defeats a
// unit of another side: an item, money or experience, or the reward attached
// to the defeated unit (an item, money, experience, a ship part or a plain
// notice). Each reward given becomes a reward line; the battle unit update
// decides them as units fall and shows the waiting lines once no talk,
// script or message window runs, twelve at a time at fixed places. A line
// that finds the twelve places taken waits for the next batch: its reward
// is given all the same. The pool of attached rewards (16 records) is
// filled by the battle set-up and released by the characters. Main thread
// only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

class clsCharacter;
struct stcCharaRecord;

inline constexpr int32_t kRewardLinePlaces = 12;
inline constexpr int32_t kRewardLineTextSize = 128;
// Lines kept waiting beyond the twelve shown at once.
inline constexpr int32_t kRewardLineStore = 192;
inline constexpr int32_t kAttachedEffectCount = 16;

inline constexpr int32_t kRewardLineItem = 0;
inline constexpr int32_t kRewardLineMoney = 1;
inline constexpr int32_t kRewardLineExp = 2;

// A reward attached to a unit.
struct stcAttachedEffect {
    int32_t mKind;  // 0 item, 1 money, 2 experience, 3 ship part, 4 notice
    int32_t mValue;  // money, experience or the ship-part key
    int16_t mWord;
    stcItemWork mItem;  // the item of kind 0
    int32_t mFlag;  // game flag cleared on release
    int16_t mSecondFlag;  // game flag set on release when asked; -1 none

    stcAttachedEffect() { mClear(); }
    void mClear();
};

extern stcAttachedEffect g_AttachedEffects[kAttachedEffectCount];
extern int32_t g_AttachedEffectCount;

// One waiting line: its kind, its text (from byte 1 of the row, at most 126
// bytes), the bag or warehouse entry of an item line, and the item that
// found no room.
struct stcRewardLine {
    uint8_t mKind;
    char mText[kRewardLineTextSize];
    const stcItemWork* mItem;
    stcItemWork mLostItem;
};

// Lines waiting (the first twelve are the next batch).
int32_t gGetRewardLineCount();
const stcRewardLine* gGetRewardLine(int32_t n);

// Forgets every waiting line (battle set-up).
void gResetDefeatRewardLines();

// The next free record, or null when 16 are in use.
stcAttachedEffect* gAllocAttachedEffect();
void gClearAttachedEffects();
// Closes the record's place: the records after it move down one place (the
// units pointing at them follow), the last is cleared and the count drops;
// a record outside the used ones changes nothing.
void gRemoveAttachedEffect(stcAttachedEffect* record);

// 1 when a reward was handed out (the defeated unit's attached reward
// included), else 0.
int32_t gDecideDefeatReward(clsCharacter* defeater, clsCharacter* defeated, int32_t level);
int32_t gGiveAttachedReward(clsCharacter* defeater, clsCharacter* defeated);

// The level a reward is decided at: the reward-map adjustment, one more
// for a defeater with passive skill 411, four less (at least 1) under game
// flag 3430.
int32_t gGetRewardLevel(const clsCharacter* defeater, int32_t level);
// The rank of a rewarded item at a level: (rand(L + 1) + rand(9) + 2L) / 4
// + 1, from 38 on mostly 37 or 38, within the enemy item rank cap.
int32_t gRollRewardItemRank(int32_t level);

// Each gives its reward and adds its line.
void gAddItemRewardLine(const stcItemWork* item);
void gAddMoneyRewardLine(int64_t amount);
void gAddExpRewardLine(stcCharaRecord* record, int64_t amount);

// Shows up to twelve waiting lines at their places and drops them from the
// list; nothing while a talk, a script or a message window runs.
void gStepDefeatRewardLines();
// Line n's popup at (x, y); x -1 centres it.
void gShowRewardLine(int32_t x, int32_t y, int32_t n);
// Where line n of a batch of `count` lines goes.
void gGetRewardLinePlace(int32_t count, int32_t n, int32_t* x, int32_t* y);

// Percent chance that a bonus map object comes after a defeat without
// reward.
int32_t gGetBonusSpawnChance(const clsCharacter* defeater, const clsCharacter* defeated);

// The reward-map rules of the game flow: whether the current map pays its
// rewards at an adjusted level, and that level.
// Every map is special under game flags 1380, 1300, 1400 or 8611; the
// listed maps are those the chapter rule lowers elsewhere: map ids
// 1701-1716, 6001-6004 and 7001-7016 and the maps of the class unlock rows.
// There the level is lowered by the chapter rule (gAdjustRankByChapter).
bool gIsSpecialRewardMap();
int32_t gAdjustRewardLevel(int32_t level);

// What the rules read of units and records that no other rule names: the
// defeated unit's reward word (-1 gives none), special-drop word (1 or 2),
// rich-drop byte, chain word and spawn word live on the unit
// (clsCharacter::mRewardWord ...); the record's no-reward byte is record
// byte 4445 and its no-experience byte record byte 9073.
bool gRecordRefusesReward(const stcCharaRecord* record);
bool gRecordRefusesExp(const stcCharaRecord* record);
