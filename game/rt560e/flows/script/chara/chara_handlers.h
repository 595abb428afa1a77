/*
 * Declares one free function per command, all with the same shape: the decoder, the call context,
 * then the command's operands in order. The install code takes each function's address by name and
 * wraps it in a typed form that decodes the operands and passes them on, so parameter types and
 * their order are part of the script format and not a free choice. Handlers keep no object of
 * their own; what they need comes from the two pointers or from the game's globals. A return value
 * of 1 lets the script go on, while 0 goes together with a rewind of the script.
 */
#pragma once
// The handlers of the character action (0x64), motion (0x65), moving-object
// (0x66), character (0x67) and character-object (0x68) commands.
// gInstallScriptCharaCommands puts them into the interpreter's command table
// in place of the forms that only decode those commands. The waiting ones
// (0x640a, 0x640e, 0x64cc, 0x6540, 0x6550) rewind and answer 0 until their
// condition holds; every other one answers 1.

#include <cstdint>

#include "game/rt560e/flows/script/script_forms.h"

namespace Script {

// The handlers take the decoder by pointer only, so this declaration is enough here.
class clsScriptDecoder;

namespace CharaHandlers {

using D = clsScriptDecoder;
using C = stcScriptCallContext;

// Group 0x64: character actions.
int32_t CopyDisplayPlace(D*, C*, short actor, short source);
// Has the same operand types as CopyDisplayPlace. The compile-time check sees only types, so
// exchanging two such handlers in the opcode list would still build.
int32_t CopyDisplayPlaceUnscaled(D*, C*, short actor, short source);
int32_t SetClassPlace(D*, C*, short actor, short classId);
int32_t SetItemPlace(D*, C*, short actor, short itemId);
int32_t WeaponClassPlace(D*, C*, short actor, unsigned short user, signed char other);
int32_t WaitAnimLoaded(D*, C*, short actor);
int32_t RequestModel(D*, C*, signed char list, unsigned short classId);
int32_t WaitModel(D*, C*, unsigned short classId);
int32_t ReleaseModels(D*, C*, signed char list);
int32_t Appearance(D*, C*, short actor, unsigned short code);
int32_t WeaponIconPlace(D*, C*, short actor, unsigned short user, signed char other);
int32_t AppearanceHigh(D*, C*, short actor, unsigned short code);
int32_t GenerateEnemyFirst(D*, C*, unsigned char unit, unsigned short code, unsigned short level, unsigned char kind);
int32_t GenerateEnemySecond(D*, C*, unsigned char unit, unsigned short code, unsigned short level, unsigned char kind);
int32_t LooksFromUnit(D*, C*, short actor, unsigned short code);
int32_t ResetSelected(D*, C*, short sel);
// Without operands the form's type list is empty, and only the two leading pointers are passed.
int32_t ResetEventActors(D*, C*);
int32_t ReleaseUnit(D*, C*, unsigned short index);
int32_t ResetEveryone(D*, C*);
int32_t SetVariant(D*, C*, short sel, unsigned char part, unsigned char variant);
int32_t SetSecondVariant(D*, C*, short sel, unsigned char part, unsigned char second);
int32_t SetColourVariant(D*, C*, short sel, unsigned char colour);
int32_t EditorPose(D*, C*, short sel, unsigned char pose, unsigned char variant);
int32_t SizeFlag(D*, C*, short sel, unsigned char on);
int32_t AnimMode(D*, C*, short sel, signed char mode);
int32_t DisplayByteA(D*, C*, short sel, signed char value);
int32_t ShadowMode(D*, C*, short sel, unsigned char mode);
int32_t DisplayFactors(D*, C*, short sel, short x, short y);
int32_t DisplayFactorsTimed(D*, C*, short sel, short rate, short frames);
int32_t Colour(D*, C*, short sel, short r, short g, short b, short a, short frames);
int32_t Alpha(D*, C*, short sel, short a, short frames);
int32_t ColourOutsiders(D*, C*, short r, short g, short b, short a, short frames);
int32_t Show(D*, C*, short sel, signed char show);
int32_t DrawOrder(D*, C*, short sel, signed char follow, int32_t value);
int32_t DrawOrderFollow(D*, C*, short sel, int32_t value);
int32_t WeaponLayerItem(D*, C*, short actor, unsigned short code, signed char sign, unsigned char mode);
int32_t WeaponLayerBits(D*, C*, short sel, unsigned char bits);
int32_t WeaponLayerAnims(D*, C*, short sel, unsigned char other);
int32_t NewGear(D*, C*, short index);
int32_t ItemWorldLevel(D*, C*, short index, unsigned short percent);
int32_t DisplayByteB(D*, C*, short sel, signed char value);
int32_t Follow(D*, C*, short actor, short leader, short offset, short second);
int32_t Unfollow(D*, C*, short actor);
int32_t Fallen(D*, C*, short index);
int32_t RequestItemAnim(D*, C*, unsigned short itemId);
int32_t WaitItemAnim(D*, C*, unsigned short itemId);
int32_t RequestClassItemAnim(D*, C*, short actor);
int32_t WaitClassItemAnim(D*, C*, short actor);
int32_t LevelCodeRegister(D*, C*, unsigned short code, short reg);

// Group 0x65: character motions.
int32_t Flip(D* d, int32_t v);
// Leaves the facing alone; while the motion mirror is on, the id is negated.
int32_t PlayMotionId(D*, C*, short sel, short id);
// The code is a facing code as ApplyFacingCode reads it, applied before the motion starts.
int32_t SetMotion(D*, C*, short sel, short motion, signed char code);
// Like SetMotion, but selected objects whose life state is not 0 keep both their facing and their
// motion.
int32_t SetMotionStanding(D*, C*, short sel, short motion, signed char code);
// Like SetMotion, but passes through a one-frame transition that keeps the time and does not start
// at frame 0.
int32_t SetMotionBlended(D*, C*, short sel, short motion, signed char code);
int32_t ShowLayer7(D*, C*, short sel, signed char show);
int32_t RestartAt(D*, C*, short sel, short frame);
// Counts from the current time, where RestartAt takes a frame of the motion.
int32_t AdvanceBy(D*, C*, short sel, short frames);
// One object that is still playing holds up the script for the whole selection; an empty selection
// does not wait. The command is run again on each retry, so it must not change anything while it
// waits.
int32_t WaitMotionEnd(D*, C*, short sel);
int32_t WaitKey(D*, C*, short actor, unsigned char mode);
// The id has ranges: 202 means the targets of the action, any other value below 10000 one actor,
// 10000 everyone, and a larger one everyone with actor id - 10000 set the opposite way.
int32_t AnimSpeedById(D*, C*, short id, signed char on);
// 100 is normal speed and 0 stops the animation.
int32_t AnimSpeedPercent(D*, C*, short sel, short percent);
int32_t IdleMotion(D*, C*, short sel);
int32_t ClassMotion(D*, C*, short actor, short motion, signed char slot);
// Unlike ClassMotion, which animates a single actor, this one walks a selector and also applies a
// facing code.
int32_t ClassMotionSelected(D*, C*, short sel, short motion, signed char code, signed char slot);
int32_t ScaleXYZ(D*, C*, short sel, short frames, short x, short y, short z);
// For a 3D model the x value serves as the z scale as well.
int32_t ScaleXY(D*, C*, short sel, short frames, short x, short y);
int32_t AnimScale(D*, C*, short sel, short frames, short x, short y);
int32_t RotateBy(D*, C*, short sel, short frames, short px, short py, short angle);
// The Long forms take one frame more than their plain counterparts, here and in the three pairs
// that follow.
int32_t RotateByLong(D*, C*, short sel, short frames, short px, short py, short angle);
// The angle is the final rotation, reached the shorter way round; RotateBy adds its angle to the
// present rotation.
int32_t RotateTo(D*, C*, short sel, short frames, short px, short py, short angle);
int32_t RotateToLong(D*, C*, short sel, short frames, short px, short py, short angle);
int32_t OffsetBy(D*, C*, short sel, short frames, short x, short y);
int32_t OffsetByLong(D*, C*, short sel, short frames, short x, short y);
// Replaces the offset, where OffsetBy adds to it.
int32_t OffsetTo(D*, C*, short sel, short frames, short x, short y);
int32_t OffsetToLong(D*, C*, short sel, short frames, short x, short y);
// Affects 3D models only. The mirror negates y and z but not x.
int32_t ModelRotate(D*, C*, short sel, short frames, short x, short y, short z);

// Group 0x66: moving objects.
int32_t LandingFlag(D*, C*, short sel, signed char on);
int32_t Gravity(D*, C*, short sel, short hundredths);
int32_t ResetOrigin(D*, C*, short sel);
int32_t HomeOnGround(D*, C*, short sel);
int32_t MoveTo(D*, C*, short sel, short target, short x, short y, short z, short frames, unsigned char kind);
int32_t PlaceAtTarget(D*, C*, short sel, short target);
int32_t StopMotion(D*, C*, short sel, signed char keep);
int32_t Circle(D*, C*, short sel, short frames, short centre, short x, short z, short radius, short angle);
int32_t ScreenPlaceTenths(D*, C*, short actor, short x, short y, short z, short frames);
// Takes 32-bit coordinates where ScreenPlaceTenths takes 16-bit ones, so the two cannot be
// exchanged in the opcode list.
int32_t ScreenPlaceWhole(D*, C*, short actor, int32_t x, int32_t y, int32_t z, short frames);
int32_t MoveOrJump(D*, C*, short sel, short target, short x, short y, short z, short frames, unsigned char kind, short rate, short interval);
// The two unnamed operands must stay in the signature, because it has to match what the command
// carries.
int32_t MoveSmooth(D*, C*, short sel, short target, short x, short y, short z, short frames, unsigned char, short);
int32_t SteppedJump(D*, C*, short sel, short target, short x, short y, short z, short frames, unsigned char kind, short rate1, short interval1, short rate2, short interval2);
int32_t EasedMove(D*, C*, short sel, short target, short x, short y, short z, short frames, unsigned char kind, short rate1, short rate2, short step);
int32_t ArcMove(D*, C*, short sel, short target, short x, short y, short z, short frames, unsigned short p, short q, short h, short mode);
int32_t SettleOutsiders(D*, C*);
int32_t Interpolate(D*, C*, short sel, short a, short b, short rate, short frames);
int32_t ReturnToOrigin(D*, C*, short sel, short frames);
int32_t Hover(D*, C*, short sel, signed char on);
int32_t StorePosition(D*, C*, short id, short target, short x, short y, short z, signed char ground);
int32_t StorePositionAdd(D*, C*, short id, short x, short y, short z);

// Groups 0x67 and 0x68: characters and character objects.
int32_t MotionStateSet(D*, C*, short actor, signed char value);
int32_t TurnBy(D*, C*, short sel, short code, short angle);
int32_t FacingSet(D*, C*, short sel, short angle);
int32_t TurnToActor(D*, C*, short sel, short frames, short actor);
int32_t TurnToPosition(D*, C*, short sel, short frames, short target);
// Shares its signature with TurnToActor and TurnToPosition, so only the opcode list tells the
// three apart.
int32_t TurnLikeActor(D*, C*, short sel, short frames, short actor);
int32_t LinkAnim(D*, C*, short a, short b, short x, short y, short z);
int32_t LinkAnimToTarget(D*, C*, short sel, short target);
int32_t UnlinkAnim(D*, C*, short sel);
int32_t AnimOffset(D*, C*, short sel, short frames, short a, short b, short cc, signed char relative);
int32_t AnimDirection(D*, C*, short sel, signed char index);
int32_t AnimAxisScale(D*, C*, short sel, short frames, short x, short y, short z);
int32_t AnimByte(D*, C*, short sel, signed char value);

}  // namespace CharaHandlers
}  // namespace Script

// Installs the handlers of the five groups (once).
void gInstallScriptCharaCommands();
