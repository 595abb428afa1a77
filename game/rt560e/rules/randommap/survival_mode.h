#pragma once
// The survival attack mode: while game flag 3433 is set the party descends
// the floors of an item's world under one of five sub-modes that keep a
// score, a clock or both. This file holds the run's work and every rule that
// needs only the game work; what reads the battle units, draws or announces
// is in the units' survival file (character/unit/survival_units.h).
//
// Floors are counted with the random-floor counter; the entered item (the
// game work's g_ItemWorldItem) gives the start floor (its lastFloor byte) and the
// goal floor (its maxFloor word). Every query answers its neutral value (0,
// 6, false, null) while game flag 3433 is clear. Main thread only.

#include <cstdint>

#include "game/rt560e/records/battle/item_world_run.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_records.h"

class clsPirate;
struct stcCharaRecord;

inline constexpr int32_t kSurvivalModeFlag = 3433;
inline constexpr int32_t kSurvivalNoMode = 6;
inline constexpr int32_t kSurvivalModeCount = 5;
inline constexpr int32_t kSurvivalScoreCap = 19999;
inline constexpr int32_t kSurvivalSkillCount = 6;
inline constexpr int32_t kSurvivalBossCapacity = 20;
// Floor indices (floors cleared) the per-floor best tables hold.
inline constexpr int32_t kSurvivalBestFloors = 1000;

struct stcSurvivalWork {
    int32_t mSubMode;
    int32_t mBudget;
    int32_t mScore;
    int32_t mUnitPointsB;
    int32_t mUnitPointsA;
    int32_t mPoints;
    stcPassiveValue mSkills[kSurvivalSkillCount];
    int8_t mMinutes, mSeconds, mFrames;
    int8_t mLimitMinutes, mLimitSeconds;
    int8_t mBonusMinutes, mBonusSeconds;
    stcItemWork mReward;
    int32_t mScoreOn;
    int32_t mClockOn;
    int32_t mClockHeld;
    int32_t mOnline;
    uint16_t mCameraDistance;
    char mModeNames[kSurvivalModeCount][128];
    char mModeText[128];
};
extern stcSurvivalWork g_SurvivalWork;

// The best results of the sub-modes: per sub-mode a best floor count and a
// best result (-1 unset), per floor index a value, a time and a set flag.
struct stcSurvivalBestFloor {
    int32_t mValue;
    int8_t mMinutes, mSeconds;
    uint8_t mSet;
};
struct stcSurvivalBests {
    int32_t mFloors[kSurvivalModeCount];
    int32_t mResult[kSurvivalModeCount];
    stcSurvivalBestFloor mFloor[kSurvivalModeCount][kSurvivalBestFloors];
};
// Kept with the run until the game work's survival records are laid out:
// not part of the save image yet.
extern stcSurvivalBests g_SurvivalBests;
// Clears every best (the results -1).
void gSurvivalClearBests();

// ---- run control
void gSurvivalStartMode0(const clsPirate* crew);
void gSurvivalStartMode1(const clsPirate* crew);
void gSurvivalStartMode2(const clsPirate* crew);
void gSurvivalStartMode3(const clsPirate* crew);
void gSurvivalStartMode4(const clsPirate* crew);
void gSurvivalSetReward(const stcItemWork* item);
// Full reset and game flag 3433 cleared.
void gSurvivalEnd();
// The random-floor state's full reset: the run cleared and the default mode
// names copied from texts 50090 and 80362-80366 (the start-up's last frame
// and the data reload).
void gResetRandomFloorState();
// The survival mode record reset with its sub-mode names re-read from the
// game texts (the start-up and the title reload).
void gResetSurvivalAttackMode();
// 0..4, 6 when game flag 3433 is clear.
int32_t gSurvivalSubMode();
bool gSurvivalScoreOn();
bool gSurvivalClockOn();
// mClockHeld := value while the mode is on.
void gSurvivalSetHudFlag(int32_t value);
const char* gSurvivalModeName(int32_t i);
const char* gSurvivalCurrentModeName();
const char* gSurvivalModeText();
stcItemWork* gSurvivalReward();
int32_t gSurvivalCameraDistance();
// The crew chosen for the run by the game work's selection byte.
clsPirate* gGetSelectedCrew();
// The game work's crew selection byte (0..2; a larger value reads as 2):
// the player crew a run fields, which the run's crew choice and the raid
// write (gSetBattleCrewNumber, battle/item_world_run.h), so the choice is
// saved with the game.
inline uint8_t& g_SelectedCrewIndex = g_GameWork.reserveA[kBattleCrewNumberAt];

// ---- score and time
void gSurvivalAddScore(int32_t n);
void gSurvivalAddPoints(int32_t n);
int32_t gSurvivalCommitUnitPoints();
// 0..999.
int32_t gSurvivalBalance();
// The special dungeon mode as the screens ask for it: its number (the
// sub-mode; 6 while game flag 3433 is clear), its switch byte (the score
// counts; 0 while the flag is clear) and the counter the special modes show
// (the balance; 0 while the flag is clear or the mode is 6).
int32_t gGetSpecialModeNumber();
int32_t gGetSpecialModeSwitch();
int32_t gGetSpecialModeCount();
bool gSurvivalGetTime(int32_t* minutes, int32_t* seconds);
void gSurvivalAddTime(int32_t seconds);
// The clock part of the per-frame step (gSurvivalTick, which first tallies
// the units): one frame unless the clock is off or held or the game paused.
void gSurvivalStepClock(bool paused);
bool gSurvivalRunOver();
// gSurvivalRunOver under game flag 3433 (the end tests' question).
bool gSurvivalIsRunOver();

// ---- floors
int32_t gSurvivalFloorsCleared();
// The entered item's start floor and goal floor.
int32_t gSurvivalStartFloor();
int32_t gSurvivalGoalFloor();
// The floor bonus of a floor: 0 when none is due; else the bonus is granted
// (time in sub-modes 1 and 4, points otherwise) and its amount answered
// with the text to show after it (the caller shows and answers frames).
struct stcSurvivalFloorGrant {
    int32_t mAmount;  // seconds or points; 0 none
    bool mTime;
};
stcSurvivalFloorGrant gSurvivalGrantFloorBonus(int32_t floor);
void gSurvivalFloorEnd();
bool gSurvivalGrade(stcItemWork* item);
void gSurvivalRecordFloor();
bool gSurvivalRecordBest();
int32_t gSurvivalBestValue(int32_t i);
bool gSurvivalBestTime(int32_t* minutes, int32_t* seconds, int32_t i);
bool gSurvivalTenFloors();
bool gSurvivalStrengthCap(const stcCharaRecord* record);
int32_t gSurvivalRewardLimit(int32_t n);
int32_t gSurvivalDecade(int32_t n);
int32_t gSurvivalFloorScore();
int32_t gSurvivalEventAreaTimer(int32_t n);
void gSurvivalEventAreaKinds(int32_t* a, int32_t* b);
bool gSurvivalLayoutChance(int32_t n);
// Adds the two values of every in-use skill entry with the passive id and
// reports its percent; false when none matched (or outside the mode).
bool gSurvivalSkillValue(int32_t skill, int32_t values[2], int32_t* level);
// The survival points and seconds a unit of the record is worth.
int32_t gSurvivalMoveBonus(const stcCharaRecord* record);
int32_t gSurvivalMoveBonus4(const stcCharaRecord* record);

// ---- constant switches
int32_t gAlwaysTrueBuildSwitch();
int32_t gConstantOne();
int32_t gSurvivalFloorHasArea(int32_t n);
int32_t gSurvivalFloorAreaKind(int32_t n);
int32_t gSurvivalNoExtra();
int32_t gConstantZero();

// ---- boss queue
struct stcSurvivalBossEntry {
    int32_t mHeader;
    stcCharaRecord* mRecord;
};
stcCharaRecord* gSurvivalBossRecord();
void gSurvivalReleaseBossRecord();
void gSurvivalEnableBossQueue();
void gSurvivalClearBossQueue();
void gSurvivalCheckBossGoal();
// Puts a record at the end of the queue (false when full).
bool gSurvivalQueueBoss(int32_t header, stcCharaRecord* record);
int32_t gSurvivalBossCount();
