#pragma once
// The pirate battle: two crews on two ships whose decks form the map. Under
// game flag 3437 each team scores 2 for an enemy defeated and, at every turn
// end, 10 x (streak + 1) for each of its units standing on the enemy deck.
// This keeps the battle record (fighters, boarders and score per team, the
// two goal cells), the result record, the crew lookup and the per-turn
// scoring. Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

class clsCharacter;
class clsPirate;

struct stcPirateTeamScore {
    uint8_t mFighters;  // active non-object units of the team
    uint8_t mBoarders;  // of them, standing on the other side's deck
    int16_t mScore;
};
struct stcPirateBattle {
    stcPirateTeamScore mTeams[4];
    int16_t mGoalCells[2][2];  // (x, z) of side 0 and side 1
};
extern stcPirateBattle g_PirateBattle;

struct stcPirateBattleResult {
    int32_t mUnused;
    int32_t mWon;
    stcItemWork mRewardItem;
    int16_t mRewardPlace;  // 0 bag, 1 warehouse, 2 neither had room
};

// The spiral of cell offsets (85 entries, rings of radius 0 to 6) that the
// goal cells and other cell searches walk.
inline constexpr int32_t kPirateSpiralCount = 85;
extern const int8_t kPirateSpiral[kPirateSpiralCount][2];

// The deck side of a cell (0 or 1), -1 for a cell on no deck or with x or
// z outside 0..78; and whether the cell is unblocked (attribute 0).
int32_t gGetDeckSide(int32_t x, int32_t z);
bool gIsDeckCellOpen(int32_t x, int32_t z);

bool gIsPlayerSideZero();
const int16_t* gGetPirateGoalCell(int32_t side);
// Side 0 is crew B and any other side crew A in a pirate battle (game flag
// 3439); without it the game work's pirate side value chooses (1: as in a
// pirate battle, 2: the other way round); any other value is reported and
// answers none.
clsPirate* gGetPirateCrew(int32_t side);
// The crew's battle music (13 without a crew).
int32_t gGetCrewBgm(const clsPirate* crew);
void gSetPirateTurnLimit();
bool gPirateBattleWon();
bool gIsTeam2Ahead();
stcPirateBattle* gGetPirateBattle();
int16_t gGetTeamScore(int32_t team);
void gResetPirateBattle();
// Points for a defeat: 2 under game flag 3437 when the defeated unit is no
// object, the units are on different teams and neither record has its
// no-score flag; else 0.
int32_t gScorePirateDefeat(clsCharacter* attacker, clsCharacter* defeated);
void gCountPirateFighters();
void gCountPirateBoarders();
void gPirateTurnEnd();
stcPirateBattleResult* gGetPirateResult();
stcPirateBattleResult* gClearPirateResult();
void gSetPirateWon(int32_t value);
void gPlacePirateGoals();
// The victory step of a pirate battle: the first sub-action record, emptied,
// takes as targets every active unit of side 1 and every active crew member
// of side 2 standing on an open cell of the other deck side; script 3704020
// starts with it (battle phase 10110 waits for that script).
void gBuildVictoryTargets();
// Game flags 3437 and 3438 both set.
bool gIsPirateHudOn();

// The side value that chooses the crews outside a pirate battle (1 or 2).
extern uint8_t g_PirateSideValue;
