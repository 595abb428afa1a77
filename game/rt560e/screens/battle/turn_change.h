#pragma once
// The change of turns, run by the turn flow (state 102) once a frame until
// it reports finished: the per-turn effects of geo areas, ailments and
// passive skills on every unit (two units a frame), pairs of units merging,
// summons, instant-defeat areas, sinking terrain and the recovery of party
// members off the map. A resumable state machine over one work record; main
// thread only.
//
// The character record's status counters read here: the poison counter is
// status slot 0's turns (the one passive 866 deals), the ailment counter
// status slot 2's (the AI's ailment byte).

#include <cstdint>

class clsCharacter;

inline constexpr int32_t kTurnChangeCellCount = 6400;
inline constexpr int32_t kTurnChangeUsedCells = 64;

// Per cell of the relocation list: geo symbols of each panel colour on it.
struct stcTurnChangeCell {
    int16_t mColourCount[8];
};

struct stcTurnChangeWork {
    int64_t mHpSnapshot[162];
    stcTurnChangeCell mCells[kTurnChangeCellCount];
    uint8_t mState;
    uint8_t mResumeUnit;
    uint8_t mBatchCount;
    int32_t mUsedCells[kTurnChangeUsedCells];
    int32_t mUsedCount;
    int32_t mRevertNotice;
};

extern stcTurnChangeWork g_TurnChangeWork;

// The two free-cell lists the turn change rebuilds: the relocation list
// (cells of relocation areas) and the spawn list, as cells.
struct stcTurnChangeCellList {
    int32_t mCount;
    int16_t mX[kTurnChangeCellCount];
    int16_t mZ[kTurnChangeCellCount];
};
extern stcTurnChangeCellList g_RelocationCells;
extern stcTurnChangeCellList g_SpawnCells;

// The pair of team-1 units on merge areas (effect 36) that merges in this
// turn change, once the pairing flag is set; the record the merge builds.
extern uint8_t g_PairingFlag;
extern int16_t g_MergePair[2];

// One step on g_TurnChangeWork: 1 once the change has finished.
int32_t gRunTurnChange();
int32_t gTurnChangeStep(stcTurnChangeWork* work);

// The steps of the machine.
void gBuildTurnChangeCells(stcTurnChangeWork* work);
void gTurnChangeUnitPass(stcTurnChangeWork* work);
void gPairAreaUnits(stcTurnChangeWork* work);
void gSummonAndClone(stcTurnChangeWork* work);
void gInstantDefeatAreas(stcTurnChangeWork* work);
void gEndTurnChange(stcTurnChangeWork* work);
// A unit standing on a relocation area (effect 14) moves to a random free
// cell of the list in one of its areas; the cells taken are kept, at most 64.
void gRelocateByArea(stcTurnChangeWork* work, clsCharacter* unit);
// A unit in a linked form pays 15 % of its maximum SP (rounded up, at least
// 1); without SP left the form ends.
void gDrainLinkedForm(stcTurnChangeWork* work, clsCharacter* unit);

// The class of a summon: 5330 + rand(39) unless 15 rows were collected,
// else a random collected id other than -1 (the fallback when all 15 are -1).
int32_t gPickSummonClass(const int32_t* collected, int32_t count);

// A gain of levels on area effect 33 of value v: level x v x 10 / 100, at
// least 1, no higher than 9999 - level (0 at 9999).
int32_t gLevelAreaGain(int32_t level, int32_t value);
