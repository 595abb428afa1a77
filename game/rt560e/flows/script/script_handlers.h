#pragma once
// The handlers of the control, wait, flag, register, vector and input
// commands, as the command table names them. Each receives the decoder,
// the call context and its decoded operands, and answers non-zero to go on
// decoding in this frame or 0 to stop for this frame.

#include <cstdint>

#include "game/rt560e/flows/script/script_forms.h"

namespace Script {

class clsScriptDecoder;

namespace Handlers {

using Int24 = Math::clsInt24<unsigned int>;

// Group 0x01: control.
int32_t Call(clsScriptDecoder*, stcScriptCallContext*, Int24 number);
int32_t CallArgs10(clsScriptDecoder*, stcScriptCallContext*, Int24 number, unsigned char count);
int32_t CallArgs256(clsScriptDecoder*, stcScriptCallContext*, Int24 number, unsigned char count);
int32_t End(clsScriptDecoder*, stcScriptCallContext*);
int32_t CallActor(clsScriptDecoder*, stcScriptCallContext*, Int24 number, short actor);
int32_t CallActorPos(clsScriptDecoder*, stcScriptCallContext*, Int24 number, short actor, int32_t a, int32_t b,
                     int32_t c, int32_t d);
int32_t WaitChildren(clsScriptDecoder*, stcScriptCallContext*);
int32_t WaitLinks(clsScriptDecoder*, stcScriptCallContext*);
int32_t If(clsScriptDecoder*, stcScriptCallContext*);
int32_t Nop(clsScriptDecoder*, stcScriptCallContext*);
int32_t Loop(clsScriptDecoder*, stcScriptCallContext*, short first, short last);
int32_t LoopEnd(clsScriptDecoder*, stcScriptCallContext*);
int32_t ResetAll(clsScriptDecoder*, stcScriptCallContext*);
int32_t StopOneShot(clsScriptDecoder*, stcScriptCallContext*);
int32_t Turn(clsScriptDecoder*, stcScriptCallContext*, signed char v);
int32_t TurnSub(clsScriptDecoder*, stcScriptCallContext*, signed char v);

// Group 0x0a: waits.
int32_t WaitFrames(clsScriptDecoder*, stcScriptCallContext*, short n);
int32_t WaitFlagSet(clsScriptDecoder*, stcScriptCallContext*, short flag);
int32_t WaitFlagClear(clsScriptDecoder*, stcScriptCallContext*, short flag);
int32_t WaitBattleFlag(clsScriptDecoder*, stcScriptCallContext*, short flag);
int32_t WaitButton(clsScriptDecoder*, stcScriptCallContext*, unsigned short n);
int32_t WaitBusy(clsScriptDecoder*, stcScriptCallContext*, unsigned char);

// Group 0x14: flags and registers.
int32_t PutFlag(clsScriptDecoder*, stcScriptCallContext*);
int32_t PutBattleFlagId(clsScriptDecoder*, stcScriptCallContext*);
int32_t PutBattleFlag(clsScriptDecoder*, stcScriptCallContext*, short flag, signed char value);
int32_t ClearBattleFlags(clsScriptDecoder*, stcScriptCallContext*);
int32_t PutFlag3900(clsScriptDecoder*, stcScriptCallContext*, short n, signed char value);
int32_t ClearFlags3900(clsScriptDecoder*, stcScriptCallContext*);
int32_t OneShotFlag1(clsScriptDecoder*, stcScriptCallContext*, unsigned char n, signed char value);
int32_t OneShotFlag65(clsScriptDecoder*, stcScriptCallContext*, unsigned char n, signed char value);
int32_t OneShotFlag33(clsScriptDecoder*, stcScriptCallContext*, unsigned char n, signed char value);
int32_t Calc10(clsScriptDecoder*, stcScriptCallContext*, unsigned char reg, int32_t x, unsigned char op, int32_t y);
int32_t Calc256(clsScriptDecoder*, stcScriptCallContext*, unsigned char reg, int32_t x, unsigned char op, int32_t y);

// Group 0x1e: input.
int32_t InputScriptedOn(clsScriptDecoder*, stcScriptCallContext*);
int32_t InputScriptedOff(clsScriptDecoder*, stcScriptCallContext*);
int32_t PressButtonYield(clsScriptDecoder*, stcScriptCallContext*, unsigned short button);
int32_t PressButton(clsScriptDecoder*, stcScriptCallContext*, unsigned short button);
int32_t SetStick(clsScriptDecoder*, stcScriptCallContext*, short x, short y);

// Group 0x6b: vectors.
int32_t VecLocalDelta(clsScriptDecoder*, stcScriptCallContext*, short a, short b, short rx, short ry, short rz);
int32_t VecScreenDelta(clsScriptDecoder*, stcScriptCallContext*, short a, short b, short rx, short ry);
int32_t VecDistance(clsScriptDecoder*, stcScriptCallContext*, short a, short b, short r);
int32_t VecScreenDistance(clsScriptDecoder*, stcScriptCallContext*, short a, short b, short r);
int32_t VecPitchYaw(clsScriptDecoder*, stcScriptCallContext*, short a, short b, short rp, short ry);
int32_t VecScreenAngle(clsScriptDecoder*, stcScriptCallContext*, short a, short b, short r);
int32_t VecActorQuadrant(clsScriptDecoder*, stcScriptCallContext*, short actor, short r);

// The truth of an IF condition list of n conditions r[0..n-1] joined by
// j[0..n-2] (20 AND, 21 OR): AND binds tighter than OR.
bool gEvaluateConditionList(bool* r, const uint8_t* j, int32_t n);
// The integer remainder of CALC by whole parts: the dividend's sign; a
// divisor of 0 (or the lowest integer by -1) gives no result (false).
bool gScriptRemainder(int32_t x, int32_t y, int32_t* out);

}  // namespace Handlers

}  // namespace Script
