/*
 * Declares free functions of one common shape: the decoder, the call context, then the command's
 * operands in script order, with an int32_t result. The installer takes their addresses and checks
 * them against the operand types of the command list, so a changed parameter here needs the same
 * change there. The handlers keep no state of their own between calls; what the camera and cursor
 * ones change lives in the game camera, the cursor and the game work, and both groups share the
 * saved camera slots.
 */
#pragma once
// The handlers of the camera (0x32), map (0x50), cursor (0x5a) and battle
// (0x72) command groups. gInstallScriptStageCommands puts them into the
// interpreter's command table over the forms that only decode; the game's start-up calls
// it (gInstallGameHooks). Main thread only.

#include <cstdint>

namespace Script {

// Forward declarations are enough, as the handlers take both types by pointer only.
class clsScriptDecoder;
struct stcScriptCallContext;

namespace StageHandlers {

using D = clsScriptDecoder;
using C = stcScriptCallContext;

// ---- camera
int32_t CameraFollow(D*, C*, short id);
// Coordinates are in tenths of a unit and frames of 0 act at once.
int32_t CameraTarget(D*, C*, short target, short x, short y, short z, short frames);
// The rate is in tenths of a percent: 500 means one half.
int32_t CameraTargetEased(D*, C*, short target, short x, short y, short z, short frames, short rate, short step);
// A distance of 0 means the one stored in the game work.
int32_t CameraDistance(D*, C*, short frames, short distance);
int32_t CameraDistanceEased(D*, C*, short frames, short distance, short rate, short step);
// A lens of 0 means the default lens.
int32_t CameraLens(D*, C*, short frames, short lens);
int32_t CameraLensEased(D*, C*, short frames, short lens, short rate, short step);
int32_t CameraStopAngles(D*, C*);
// Adds to the present angles, in whole degrees.
int32_t CameraAddAngles(D*, C*, short frames, short pitch, short yaw, short roll);
// Absolute: pitch is taken from 30 degrees, yaw from the context's base yaw.
int32_t CameraSetAngles(D*, C*, short frames, short pitch, short yaw, short roll);
int32_t CameraSetAnglesEased(D*, C*, short frames, short pitch, short yaw, short roll, short rate, short step);
// Absolute as well, but without the 30 degrees, the base yaw or the mirror switch.
int32_t CameraSetAnglesPlain(D*, C*, short frames, short pitch, short yaw, short roll);
int32_t CameraAddAnglesEased(D*, C*, short frames, short pitch, short yaw, short roll, short rate, short step);
int32_t CameraResetAngles(D*, C*, short frames);
// Negative frames mean the longest count, 32767.
int32_t CameraShake(D*, C*, int horizontal, int vertical, short frames);
int32_t CameraShakeTurn(D*, C*, signed char turned);
int32_t CameraSave(D*, C*);
int32_t CameraRestore(D*, C*);
int32_t CameraSaveB(D*, C*);
int32_t CameraRestoreB(D*, C*);
int32_t CameraFloorDistance(D*, C*, short frames);

// ---- cursor
int32_t CursorShow(D*, C*, unsigned char which, signed char show);
// The height is not an operand; it comes from the map at the resolved point.
int32_t CursorMove(D*, C*, unsigned char unused, short target, short x, short z, short frames);
int32_t CursorKeep(D*, C*);
int32_t CursorBringBack(D*, C*);
// Does nothing unless the second-scene flag is set.
int32_t CursorKeepStart(D*, C*);
int32_t CursorFacing(D*, C*, short angle);

// ---- map
int32_t MapEnter(D*, C*, unsigned short id);
int32_t MapLoad(D*, C*, unsigned short id, signed char withUnits);
int32_t FloorBuild(D*, C*, signed char kind);
int32_t MapFree(D*, C*);
int32_t MapColour(D*, C*, short r, short g, short b, short frames);
int32_t MapColourMode(D*, C*, unsigned char what, unsigned char on);
int32_t MapGridAtActor(D*, C*, short actor, unsigned char shape, unsigned char pattern, unsigned short height);
int32_t MapGridAt(D*, C*, unsigned char grid, short target, unsigned char width, unsigned short height,
                  unsigned char depth, unsigned char pattern);
int32_t MapGridClear(D*, C*);
int32_t MapColourByte(D*, C*, signed char value);
int32_t MapReload(D*, C*, unsigned short id);
int32_t MapStage(D*, C*);

// ---- battle
int32_t BattlePopups(D*, C*, unsigned char selector, short target, short percent);
int32_t BattlePopupsRest(D*, C*);
int32_t BattleHit(D*, C*, unsigned char actor, unsigned char kind);
// Serves two opcodes, 0x7250 and 0x7254, neither of which has operands.
int32_t BattleNothing(D*, C*);
int32_t BattleMerge(D*, C*);
int32_t BattleCombine(D*, C*);
int32_t BattleCombineTargets(D*, C*);
int32_t BattleAllMirrors(D*, C*, signed char on);

}  // namespace StageHandlers
}  // namespace Script

// Calls after the first return at once.
void gInstallScriptStageCommands();
