#pragma once
// The computer units' move planning while their team has its turn (turn
// flow states 2 and 3). The planning pass asks the AI's action choice
// (battle/field/ai_choice.h) for the candidates of every eligible unit of
// the team, two units a frame; the carrying-out step then takes the best
// candidate whose unit has no plan yet, fixes its route, targets, skill and
// facing, and hands back so that the others plan again against the changed
// field. Main thread only.
//
// The candidates of the AI work are read as plans: the acting unit, its
// stand cell as the goal cell and the stand cell's step code as the move
// the plan needs, the targets with their predicted values as the damage,
// the skill, the facing, the rotation as the direction, the centre as the
// aim cell, the shape as the level and the area cells (unit indices) as the
// area units. The kind is the plan's mode: a support position holds the
// unit in place (mode 1), a wait moves without an attack and lets the next
// plan follow in the same step (mode 2), an action is a plain plan (mode 0).

#include <cstdint>

struct stcTurnFlowWork;
class clsCharacter;

inline constexpr int32_t kPlanTargetCapacity = 32;

// What a computer unit keeps of its plan for the team turn.
struct stcUnitPlan {
    uint8_t mPlanned;          // received a plan in this team turn
    uint8_t mAttackAfterMove;  // the walk ends in range: it acts afterwards
    uint8_t mNoAttackType22;   // the inverse, kept for AI type 22 under flag 3437
    uint8_t mArrived;
    uint8_t mExclusion[2];     // skills 911 (linked) and 915 (lifted) aim at the unit
    uint8_t mTargetCount;
    int16_t mTargets[kPlanTargetCapacity];
    int16_t mTargets2[kPlanTargetCapacity];
    int8_t mAreaUnits[kPlanTargetCapacity];
    int16_t mSkillId;
    int16_t mLevel;
    int8_t mFacing;            // 0..3, 3 read as -1 (x 90 degrees)
    int8_t mDirection;
    uint8_t mAimX, mAimZ;
    uint8_t mAiCounter;        // raised by a linking skill aimed at the unit
    int16_t mStartX, mStartZ;  // the cell the walk started from
};

extern stcUnitPlan g_UnitPlans[162];

// Every unit's plan cleared (targets and area units -1).
void gClearUnitPlans();
// The cells later routes must not end on (filled in a pirate battle).
void gClearReservedCells();
bool gIsCellReserved(int32_t x, int32_t z);
// Adds the cell (once; nothing once 128 are kept).
void gReserveCell(int32_t x, int32_t z);

// AI types that plan only when their team has no other kind (19, 20, 26).
bool gIsPassiveAiType(int32_t type);
// Types whose units go on to their second goal when they take them.
bool gIsGoalSwitchAiType(int32_t type);
// Whether the unit takes part in its team's planning pass; anyActive tells
// that the team has an eligible unit of a non-passive AI type.
bool gIsPlanEligible(const clsCharacter& unit, int32_t index, int32_t team, bool anyActive);

// One frame of the planning pass (two units); state 3 once every unit was
// seen.
void gPlanEnemyMoves(stcTurnFlowWork* work);
// Carries out the best plan left: 0 after one plan, 1 (state 8 set) when
// none is left.
int32_t gPlanEnemyMovesStep(stcTurnFlowWork* work);
