#pragma once
// The computer teams' turn, battle phase 200: after the player ends a turn
// the queued actions play, the geo steps and the bonus gauge run, the
// reinforcements come, then teams 3, 2 and 1 (those with living units) each
// plan their moves (task/battle/enemy_planning.h), walk and attack through
// the action queue; the turn change (task/battle/turn_change.h) follows and
// the turn returns to the player in phase 0 (or a set-up or talk phase).
// One step of a resumable state machine per frame; main thread only.

#include <cstdint>

inline constexpr int32_t kTurnFlowUnitCount = 162;

struct stcTurnFlowWork {
    int32_t mPlanScore;      // sum of the AI choice's results in this team's planning
    int32_t mTeam;           // team whose turn runs, -1 none left
    int32_t mTeamDone[4];    // 1 once team n had its turn
    int32_t mPlanResume;     // unit index where the planning pass goes on
    int16_t mPlannedUnits[kTurnFlowUnitCount];  // in the order the plans were carried out
    int16_t mPlannedCount;
};

extern stcTurnFlowWork g_TurnFlowWork;
// The state of the machine (0 at the start of the computer turns); kept
// while the phase is not running.
extern int32_t g_TurnFlowState;

// The states of the machine.
enum eTurnFlowState : int32_t {
    TURN_FLOW_START = 0,
    TURN_FLOW_NEXT_TEAM = 1,
    TURN_FLOW_PLAN = 2,
    TURN_FLOW_CARRY_OUT = 3,
    TURN_FLOW_MOVE = 8,
    TURN_FLOW_QUEUE = 9,
    TURN_FLOW_GEO = 10,
    TURN_FLOW_GAUGE = 11,
    TURN_FLOW_PREPARE = 12,
    TURN_FLOW_EVENT_CELLS = 13,
    TURN_FLOW_REINFORCE = 14,
    TURN_FLOW_NO_TEAM = 100,
    TURN_FLOW_TURN_CHANGE = 102,
    TURN_FLOW_COUNTDOWNS = 103,
    TURN_FLOW_HAND_BACK = 105,
    TURN_FLOW_WAIT = 106,
};

// Handler of phase 200: one step on g_TurnFlowWork.
void gBattlePhaseTurnFlow();
// The next computer turn starts at state 0.
void gResetTurnFlow();
void gBattleTurnFlow(stcTurnFlowWork* work);

int32_t gGetPlannedUnit(const stcTurnFlowWork* work, int32_t n);
int32_t gGetPlannedCount(const stcTurnFlowWork* work);
void gClearPlannedUnits(stcTurnFlowWork* work);
void gClearTeamStandingGuard(int32_t team);
// Whether the opposing side (team 1, or team 3 when the game work's side
// byte is 1: g_ShipFloor.mSideByte, the byte the battle's end test reads,
// saved with the game) has no living unit.
bool gIsOpposingSideWipedOut();

// The steps of states 8, 14 and 105.
void gTurnFlowMoveUnits(stcTurnFlowWork* work);
// (The random floors' own reinforcement step, which this one calls
// through its hook, holds the name gSpawnReinforcements.)
void gTurnFlowReinforcements();
void gTurnFlowNextTeam();


// The map cursor's position saved by the end-turn command; the hand-back
// puts the cursor there again.
extern float g_TurnFlowSavedCursor[3];

// What the turn flow and the turn change reach of the random floors, a
// library beside this one: the reinforcement points of a random floor (map
// type 3) or of an edited map (types 6 and 7) spawn their units, drawing the
// camera to the first and showing the arrival window, the number spawned;
// the turn change raises the floor's buried objects by the terrain
// (gRaiseBuriedObjects). Installed by the game's start-up
// (gInstallGameHooks); the defaults spawn and raise nothing.
struct stcTurnFlowHooks {
    int32_t (*mSpawnFloorReinforcements)();
    void (*mRaiseBuriedObjects)();
};
const stcTurnFlowHooks& gTurnFlowHooks();
// Null puts the default back.
void gSetTurnFlowHooks(const stcTurnFlowHooks* hooks);
