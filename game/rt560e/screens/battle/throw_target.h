#pragma once
// Battle phase 132: aiming a throw. The thrower (the battle work's
// `mThrower`) carries the held unit; it turns in one of four directions and
// the throw distance is set in whole cells, so the landing cell lies on a
// straight line in front of it. Every frame the landing is judged into a
// result code shown in the bottom help bar; confirming an allowed landing
// starts the flight and clears the phase stack to phase 135 (the landing,
// throw_landing.h). Main thread only.

#include <cstdint>

class clsCharacter;

// Result codes of the judging (the help texts of gDrawThrowHelp).
enum eThrowCode : int32_t {
    THROW_OK = 0,
    THROW_BLOCKED = 1,
    THROW_BASE_REFUSED = 2,
    THROW_END_BLOCKED = 3,
    THROW_TOO_HIGH = 4,
    THROW_PATH_BLOCKED = 5,
    THROW_RECEIVER_QUEUED = 6,
    THROW_GIMMICK_REFUSED = 7,
    THROW_STACK_FULL = 8,
    THROW_CODE_9 = 9,  // no condition sets it
    THROW_ROSTER_FULL = 10,
    THROW_ROSTER_TEST = 11,
    THROW_NO_CAPTURE = 12,
    THROW_MAP4_NOT_PARTY = 13,
    THROW_MAP4_COMMITTEE = 14,
};

// What the last frame of phase 132 judged: the code, whether the landing is
// allowed, the landing target (-1 none), the receiving unit found at the
// landing cell (-1 none) and the landing point.
struct stcThrowJudgement {
    int32_t mCode;
    bool mAllowed;
    int32_t mTarget;
    int32_t mReceiver;
    float mX, mZ;
    int32_t mCellX, mCellZ;
};
extern stcThrowJudgement g_ThrowJudgement;

// The phase handler and its one frame.
void gBattlePhaseThrowTarget();
void gSelectThrowTarget();

// Judges a landing of the thrower's held unit at the thrower's current aim
// (its facing and throw distance) into g_ThrowJudgement; the code.
int32_t gJudgeThrowLanding(clsCharacter& thrower);
// The flight check from the thrower to the judged landing point: false with
// the code when a point of the flight refuses the held unit.
bool gCheckThrowPath(int32_t receiver, int32_t* code);

// A flight point on the panel of (cx, cz) refuses the lander: the panel's
// colour carries a geo symbol of variant 58 (or 59 for a lander of the
// player's side), and a unit of the lander's team already stands on a panel
// of that colour (table from gMarkSidesOnColourAreas) or the lander carries
// a unit.
bool gThrowPanelRefuses(const clsCharacter& lander, int32_t cx, int32_t cz, const int32_t table[36]);

// The help text id of a result code (0: an empty line).
uint32_t gThrowHelpText(int32_t code);
// The bottom help bar with the code's text.
void gDrawThrowHelp(int32_t code);
// The thrower's window: the height of its cell, its throw range and its
// throw height limit.
void gDrawThrowerInfo(const clsCharacter& thrower);
// A window with text 80566 and the unit's throw range.
void gDrawThrowRangeWindow(const clsCharacter& unit);
// The unit that would pass the throw on from the preview unit (-1 none).
int32_t gFindThrowRelayUnit(bool flag);
// The thrower's unit (null without one).
clsCharacter* gGetThrower();

// The highest point above the thrower a flight may reach: 4 x throw range +
// 12, or + 24 when tower throwing is enabled for the unit.
int32_t gGetThrowHeight(const clsCharacter& unit);
// Ready to pass a caught unit on: relay stance 1 and its character on the
// player's side.
bool gIsReadyToRelay(const clsCharacter& unit);
// The unit's team byte is the side the player commands.
bool gIsOnPlayerSide(const clsCharacter& unit);
