/*
 * Declares the functions that carry out script commands, with one shared shape: decoder, call
 * context, then the command's operands in script order. The installer takes their addresses, and
 * the typed form calls them with decoded values, so a changed operand type must be changed in the
 * command list too. Effect handlers read the mirror switches from the decoder and the script's
 * work from the context, then act on an effect object found by id. What they start there, fades or
 * moves, outlives the call. Two operands of the same type can be swapped without a compile error,
 * so the order here matters.
 */
#pragma once
// The handlers of the screen (0x28), light colour (0x37), effect (0x3c),
// effect-object (0x41), particle (0x44) and trace-object (0x6c) commands.
// gInstallScriptEffectCommands puts them into the interpreter's command
// table in place of the forms that only decode those commands. Every one
// answers 1: none waits.

#include <cstdint>

#include "game/rt560e/flows/script/script_forms.h"

namespace Script {

// A forward declaration is enough, as the class is used only through pointers here; source files
// that read its members include script_decoder.h.
class clsScriptDecoder;

namespace FxHandlers {

using D = clsScriptDecoder;
using C = stcScriptCallContext;

// Group 0x28: screen.
int32_t FadeColour(D*, C*, signed char r, signed char g, signed char b);
int32_t Fade(D*, C*, signed char level, short frames);
int32_t WaveStart(D*, C*, unsigned char speed, int32_t refraction, int32_t damping, signed char fixedEdges);
int32_t WaveDrop(D*, C*, unsigned char x, unsigned char y, short amount, signed char spread);
int32_t WaveStop(D*, C*);
// These parts are unsigned 16-bit values, where the gradient commands below take signed bytes.
// frames is the last operand here and the first one there.
int32_t BgTextureColour(D*, C*, unsigned short r, unsigned short g, unsigned short b, unsigned short a, short frames);
// Four triples of red, green and blue, numbered 0 to 3, follow the frame count. All twelve have
// one type, so the compiler will not notice a mix-up among them.
int32_t BgGradient(D*, C*, short frames, signed char r0, signed char g0, signed char b0, signed char r1,
                   signed char g1, signed char b1, signed char r2, signed char g2, signed char b2, signed char r3,
                   signed char g3, signed char b3);
// Takes two triples instead of four, followed by a flag.
int32_t BgGradient2(D*, C*, short frames, signed char r1, signed char g1, signed char b1, signed char r2,
                    signed char g2, signed char b2, signed char crossed);
int32_t BgGradientFlat(D*, C*, short frames, signed char r, signed char g, signed char b);
int32_t BgGradientDim(D*, C*, short frames, signed char percent);
int32_t BgTileGrid(D*, C*, signed char columns, signed char rows);
int32_t BgPattern1(D*, C*, signed char on);
int32_t BgPattern12(D*, C*, signed char on);
int32_t BgGradientRestore(D*, C*, short frames);
int32_t BgGradientSave(D*, C*);
// Alpha comes before red, green and blue here, unlike in EffectColour, where it is last.
int32_t CaptureOverlay(D*, C*, uint32_t frames, short x, short y, short w, short h, signed char a, signed char r,
                       signed char g, signed char b, short angle, short dx, short dy);
// The same alpha-first order as CaptureOverlay, but the frame count has moved to the end.
int32_t CaptureColour(D*, C*, signed char a, signed char r, signed char g, signed char b, uint32_t frames);
// p5 is named after its place as the fifth operand.
int32_t Ripple(D*, C*, unsigned char ring, uint32_t frames, short x, short y, short p5, short radius, short phase,
               short amplitude, unsigned char waves, unsigned char falloff);
// The added z moves the rest along by one, so the operand called p5 in Ripple is p6 here.
int32_t Ripple3D(D*, C*, unsigned char ring, uint32_t frames, short x, short y, short z, short p6, short radius,
                 short phase, short amplitude, unsigned char waves, unsigned char falloff);
int32_t RippleMove(D*, C*, unsigned char ring, short x, short y);
// Differs from RippleMove by the z operand alone.
int32_t RippleMove3D(D*, C*, unsigned char ring, short x, short y, short z);
int32_t RippleStop(D*, C*, unsigned char ring);
int32_t RippleStopAll(D*, C*);
int32_t BgPattern16(D*, C*, signed char on);

// Group 0x37: light colours.
int32_t Light1Restore(D*, C*);
int32_t Light2Restore(D*, C*);
// Signed bytes, so a part can hold -128 to 127.
int32_t Light1Set(D*, C*, signed char r, signed char g, signed char b);
int32_t Light2Set(D*, C*, signed char r, signed char g, signed char b);

// Group 0x3c: effects.
int32_t EffectAttach(D*, C*, short id, short effect);
int32_t EffectRelease(D*, C*, short id);
int32_t EffectReleaseAll(D*, C*);
// x, y and z are tenths of a unit: 25 means 2.5. The resolved target is combined with this offset
// before the effect is placed.
int32_t EffectPlace(D*, C*, short id, short target, short x, short y, short z, short scale, short speed, short loop);
int32_t EffectPlaceAt(D*, C*, short id, short target, short scale, short speed);
// The definition calls the last two operands cc and dd, because c and d are its names for the
// context and the decoder.
int32_t EffectPlaceRange(D*, C*, short id, short target, short x, short y, short z, short scale, short speed,
                         short loop, unsigned short a, unsigned short b, unsigned short c, short d);
int32_t EffectPlaceFrom(D*, C*, short id, short target, short scale, short speed, unsigned short a);
int32_t EffectPlaceOnActor(D*, C*, short id, short actor, short x, short y, short z, short scale, short speed,
                           short loop);
int32_t EffectPlaceOnActorRange(D*, C*, short id, short actor, short x, short y, short z, short scale, short speed,
                                short loop, unsigned short a, unsigned short b, unsigned short c, short d);
// aim is a second target number, resolved like the targets of the other commands, while actor is a
// bare actor number.
int32_t EffectPlaceOnActorAimed(D*, C*, short id, short actor, short aim, short x, short y, short z, short scale,
                                short speed, short loop, unsigned short a, unsigned short b, unsigned short c,
                                short d);
// The unused short has to stay: it holds the place of an operand that stands before value.
int32_t EffectDrawVariant(D*, C*, short id, short unused, unsigned char value);
// Percent of the base size, reached over the given frames; 0 frames applies it at once.
int32_t EffectScale(D*, C*, short id, short frames, short x, short y, short z);
// rate is in tenths of a percent, so 1000 is a factor of 1.0. The other Eased effect commands
// scale their rate the same way.
int32_t EffectScaleEased(D*, C*, short id, short frames, short x, short y, short z, short rate, short interval);
// The operands multiply the current scale: 200 doubles it, 100 keeps it.
int32_t EffectScaleBy(D*, C*, short id, short frames, short x, short y, short z);
int32_t EffectScaleByEased(D*, C*, short id, short frames, short x, short y, short z, short rate, short interval);
// Whole degrees, as an absolute rotation. EffectRotateBy adds to the current one instead.
int32_t EffectRotate(D*, C*, short id, short frames, short x, short y, short z);
int32_t EffectRotateEased(D*, C*, short id, short frames, short x, short y, short z, short rate, short interval);
int32_t EffectRotateBy(D*, C*, short id, short frames, short x, short y, short z);
int32_t EffectRotateByEased(D*, C*, short id, short frames, short x, short y, short z, short rate, short interval);
// x, y and z are degrees added to the measured direction, not a position offset.
int32_t EffectAim(D*, C*, short id, short frames, short target, short x, short y, short z, short rate,
                  short interval);
// Works on a second rotation with its own fade, so it can run beside EffectRotate on the same
// object.
int32_t EffectNodeRotate(D*, C*, short id, short frames, short x, short y, short z);
int32_t EffectNodeRotateEased(D*, C*, short id, short frames, short x, short y, short z, short rate, short interval);
int32_t EffectNodeRotateBy(D*, C*, short id, short frames, short x, short y, short z);
int32_t EffectNodeRotateByEased(D*, C*, short id, short frames, short x, short y, short z, short rate,
                                short interval);
int32_t EffectNodeAim(D*, C*, short id, short frames, short target, short x, short y, short z, short rate,
                      short interval);
// Values up to 5 and values from 6 up go to two different fields.
int32_t EffectRotationOrder(D*, C*, short id, signed char order);
int32_t EffectColour(D*, C*, short id, short frames, short r, short g, short b, short a);
int32_t EffectColourEased(D*, C*, short id, short frames, short r, short g, short b, short a, short rate,
                          short interval);
// 1000 is normal speed, not 100.
int32_t EffectSpeed(D*, C*, short id, short speed);
int32_t EffectHold(D*, C*, short id, short frames);
int32_t EffectShow(D*, C*, short id, unsigned char on);
// The one 32-bit operand among the effect commands.
int32_t EffectDepth(D*, C*, short id, int32_t depth);
// Useful only for the selection it makes; the second operand is ignored.
int32_t EffectSelectOnly(D*, C*, short id, signed char unused);
int32_t EffectNothing(D*, C*, short unused, signed char unused2);
int32_t EffectNodeScale(D*, C*, short id, short frames, short x, short y, short z);
int32_t EffectNodeScaleEased(D*, C*, short id, short frames, short x, short y, short z, short rate, short interval);
// Sets rotation and scale following together, while the two commands after it set one of them and
// leave the other.
int32_t EffectFollowAll(D*, C*, short id, signed char on);
int32_t EffectFollowRotation(D*, C*, short id, signed char on);
int32_t EffectFollowScale(D*, C*, short id, signed char on);
int32_t EffectFrame(D*, C*, short id, short frame);
int32_t EffectMaterialMode(D*, C*, short id, signed char value);
int32_t EffectBillboard(D*, C*, short id, signed char mode);
// Shares its fade with EffectColour, so starting either one replaces what the other was doing.
int32_t EffectAlpha(D*, C*, short id, short frames, short a);
int32_t EffectAlphaEased(D*, C*, short id, short frames, short a, short rate, short interval);
// 0 to 11 are accepted; larger values are ignored.
int32_t EffectBlend(D*, C*, short id, unsigned char blend);
int32_t EffectBankLoad(D*, C*, short bank);
int32_t EffectBankDecode(D*, C*, short bank, signed char group);
int32_t EffectBankRelease(D*, C*, short bank);
int32_t EffectBankReleaseDecoded(D*, C*, short bank);
// Works on a whole group, where the other bank commands name a single bank.
int32_t EffectBankReleaseGroup(D*, C*, signed char group);

// Group 0x41: effect objects.
int32_t EffObjMove(D*, C*, short id, short target, short x, short y, short z, short frames, unsigned char kind);
int32_t EffObjStop(D*, C*, short id, signed char flag);
// kind picks the path: 0 for an eased move, 1 and 2, 11 and 12, 21 and 22 for three sorts of arc.
// The odd kinds end on the ground. interval is used by kinds 0, 11 and 12 only.
int32_t EffObjMoveCurve(D*, C*, short id, short target, short x, short y, short z, short frames, unsigned char kind,
                        short rate, short interval);
// fraction is unsigned, and angle changes sign together with x when the script is mirrored.
int32_t EffObjMoveArc(D*, C*, short id, short target, short x, short y, short z, short frames,
                      unsigned short fraction, short angle, short height, short ease);
// Takes no target: the position is given directly, in tenths. It also works on an object that has
// no model yet.
int32_t EffObjMoveTo(D*, C*, short id, short x, short y, short z, short frames);
int32_t EffObjMoveToEased(D*, C*, short id, short x, short y, short z, short frames, short rate, short interval);

// Group 0x44: particles.
int32_t ParticleSetup(D*, C*, signed char e, signed char cell, short spreadA, short spreadB, short speed,
                      int32_t accel, int32_t gravity, short sizeStart, short sizeMid, short sizeEnd,
                      signed char alphaStart, signed char alphaMid, signed char alphaEnd);
int32_t ParticleColour(D*, C*, signed char e, signed char r, signed char g, signed char b);
int32_t ParticleColourFade(D*, C*, signed char e, signed char r, signed char g, signed char b, signed char a,
                           short frames);
int32_t ParticleDrawMode(D*, C*, signed char e, signed char mode);
int32_t ParticleTimeStep(D*, C*, signed char e, short percent);
int32_t ParticleSpawnArea(D*, C*, signed char e, short radius, short randomness);
int32_t ParticleSphere(D*, C*, signed char e, signed char value);
int32_t ParticleMotion(D*, C*, signed char e, signed char mode, short speed, int32_t accel);
int32_t ParticleSpin(D*, C*, signed char e, short degrees);
int32_t ParticleDepthBias(D*, C*, signed char e, short value);
int32_t ParticleEmitAt(D*, C*, signed char e, short t, short x, short y, short z, short count, short life,
                       short middle);
// The same operands as ParticleEmitAt without the position.
int32_t ParticleEmit(D*, C*, signed char e, short t, short count, short life, short middle);
// Adds two angles after middle; the operands before them keep the order of ParticleEmitAt.
int32_t ParticleEmitDir(D*, C*, signed char e, short t, short x, short y, short z, short count, short life,
                        short middle, short pitch, short yaw);
// count and life come before the position here, but after it in ParticleEmitAt and
// ParticleEmitDir. They are all shorts, so copying a call pattern from one to another compiles
// with the values in the wrong places.
int32_t ParticleEmitFull(D*, C*, signed char e, short t, short count, short life, short x, short y, short z,
                         short pitch, short yaw, short radius, short randomness, short depthBias, short middle,
                         short delay);
int32_t ParticleTrail(D*, C*, signed char e, short t, short count, short perFrame, short life, short middle,
                      short duration);
// Follows the operand order of ParticleTrail, with the position put in after t and two angles at
// the end.
int32_t ParticleTrailAt(D*, C*, signed char e, short t, short x, short y, short z, short count, short perFrame,
                        short life, short middle, short duration, short pitch, short yaw);
int32_t ParticleStop(D*, C*, signed char e);
int32_t ParticleClear(D*, C*);
int32_t ParticleSizeScale(D*, C*, signed char e, short frames, short x, short y);
// The last two operands are called ratio and step in the particle and trace groups, where the
// effect group says rate and interval.
int32_t ParticleSizeScaleEased(D*, C*, signed char e, short frames, short x, short y, short ratio, short step);
int32_t ParticleScale(D*, C*, signed char e, short frames, short x, short y, short z);
int32_t ParticleScaleEased(D*, C*, signed char e, short frames, short x, short y, short z, short ratio, short step);
int32_t ParticleRotateBy(D*, C*, signed char e, short frames, short x, short y, short z);
int32_t ParticleRotateByEased(D*, C*, signed char e, short frames, short x, short y, short z, short ratio,
                              short step);
int32_t ParticleRotateTo(D*, C*, signed char e, short frames, short x, short y, short z);
int32_t ParticleRotateToEased(D*, C*, signed char e, short frames, short x, short y, short z, short ratio,
                              short step);
// Four 32-bit counts of one type, so only their order tells them apart.
int32_t ParticleResetPools(D*, C*, int32_t emitters, int32_t players, int32_t tracePlayers, int32_t ring);

// Group 0x6c: trace objects.
int32_t TraceAttach(D*, C*, short sel, short target, short x, short y, short z);
// Has no offset operands, unlike TraceAttach.
int32_t TraceAttachKeep(D*, C*, short sel, short target);
int32_t TraceDetach(D*, C*, short sel);
// The By and To forms have identical parameters, so exchanging the two in the installer's list
// would still compile.
int32_t TraceRotateBy(D*, C*, short sel, short frames, short x, short y, short z);
int32_t TraceRotateTo(D*, C*, short sel, short frames, short x, short y, short z);
int32_t TraceRotateByEased(D*, C*, short sel, short frames, short x, short y, short z, short ratio, short step);
int32_t TraceRotateToEased(D*, C*, short sel, short frames, short x, short y, short z, short ratio, short step);
int32_t TraceRotationOrder(D*, C*, short sel, signed char order);
int32_t TraceScaleTo(D*, C*, short sel, short frames, short x, short y, short z);
int32_t TraceScaleBy(D*, C*, short sel, short frames, short x, short y, short z);
int32_t TraceScaleToEased(D*, C*, short sel, short frames, short x, short y, short z, short ratio, short step);
int32_t TraceScaleByEased(D*, C*, short sel, short frames, short x, short y, short z, short ratio, short step);
int32_t TraceFollowRotation(D*, C*, short sel, signed char flag);

}  // namespace FxHandlers

}  // namespace Script

// Puts the handlers into the interpreter's command table; once, at the
// game's start-up (a second call changes nothing).
void gInstallScriptEffectCommands();
