#pragma once
// Battle phase 135: a throw from the moment the thrown unit leaves the
// thrower (throw_target.h) until everything has come to rest. When the
// flight ends the landing decides what happens: the unit lands, is caught
// by an ally (who then carries it), is passed on by an ally ready to relay,
// knocks a foe on (which flies on as the next thrown unit), merges, enters
// the base panel, leaves the floor through an exit gimmick, or bursts. Every
// step of a knock-on or relay is recorded in the throw chain
// (battle/throw_chain.h), so a relay that finds no place falls back to the
// previous point. Main thread only.

#include <cstdint>

class clsCharacter;

// The landing search's step table ends at 15 cells: a longer throw range
// is searched from 15 cells.
inline constexpr int32_t kLandingSearchMaxCells = 15;

// The phase handler (the dispatcher passes 0) and its one frame; the value
// comes back, raised by survival bonuses.
void gBattlePhaseThrow(int32_t value);
int32_t gExecuteThrow(int32_t value);

// The landing search for the lander along the mover's facing, from the
// mover's throw range (held to 15) down to 1 cell; offsets are the cell
// offset of a merged receiver. On success the point comes out, the lander's
// landing lock is set and the chain's open entry is recorded and
// committed; without the preview flag the lander jumps there. In fall-back
// mode the last point of the chain is taken instead.
bool gSearchLanding(clsCharacter* mover, clsCharacter* lander, float* outX, float* outZ, int32_t* offsetX,
                    int32_t* offsetZ, bool preview);
bool gSearchRelayLanding(clsCharacter* mover, clsCharacter* lander, float* outX, float* outZ, int32_t* offsetX,
                         int32_t* offsetZ);
bool gPreviewKnockOn(clsCharacter* mover, clsCharacter* lander, float* outX, float* outZ, int32_t* offsetX,
                     int32_t* offsetZ);

// The receiver catches and carries the thrown unit; the phase stack is
// cleared to phase 0.
void gCatchThrownUnit(clsCharacter* receiver, clsCharacter* base, clsCharacter* thrown);
// The relay unit passes the thrown unit on from the base unit's cell; out
// receives the object unit at the landing cell.
void gRelayThrow(clsCharacter* relay, clsCharacter* base, clsCharacter* thrown, int32_t* out, int32_t* offsetX,
                 int32_t* offsetZ);
// After-landing clean-up of the thrown unit.
void gFinishThrowLanding(clsCharacter* thrown, int32_t value, bool landedOnUnit, bool onObject, int32_t, int32_t);
// The thrown unit leaves the floor through an exit gimmick; the value.
int32_t gLeaveFloorByExit(clsCharacter* unit, int32_t value);
// The unit and what it carries enter the base panel; the value.
int32_t gEnterBasePanel(clsCharacter* unit, int32_t value);
// The special unit bursts where it landed; the value.
int32_t gBurstThrownUnit(clsCharacter* unit, int32_t value);
// Every -2 link of every active unit becomes -1.
void gClearThrowLinks();
