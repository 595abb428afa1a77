// The effect (0x3c) and effect-object (0x41) commands.

#include <cmath>

#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/flows/script/effects/effect_handlers.h"
#include "game/rt560e/flows/script/effects/effect_object.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/flows/script/script_work.h"
#include "game/rt560e/kit/system/convenience/convenience.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"

namespace Script {
namespace FxHandlers {

namespace {

// Script angles are whole degrees and the rotation fades work in radians: 90 becomes about 1.5708.
constexpr float kFxDegToRad = 3.1415927f / 180.0f;

using Obj = clsEffectObj;

// Positions come as tenths of a unit, so 25 gives 2.5 and the finest step is 0.1.
float Tenths(short v) { return static_cast<float>(v) / 10.0f; }
// A rate operand as a factor: 1000 gives 1.0.
float RateFactor(short v) { return static_cast<float>(v) / 10.0f / 100.0f; }
// The facing in degrees; callers divide it by 90 to get quarter turns. A context without a work
// object counts as facing 0, which makes those turns do nothing.
int32_t RootFacing(C* c) { return c->mWork != nullptr ? c->mWork->mGetRootFacing() : 0; }

// The offset of a position operand, x negated under mirror switch 4.
void FxOffset(D* d, short x, short y, short z, float v[4]) {
    // Only x changes sign, so the offset is mirrored sideways while height and depth stay: 25
    // becomes -2.5 with the switch on.
    v[0] = d->mMirror[4] ? -Tenths(x) : Tenths(x);
    v[1] = Tenths(y);
    v[2] = Tenths(z);
    v[3] = 0.0f;
}

// v works both ways: it goes in holding the offset and comes out holding the resolved point. A
// caller that needs the offset afterwards must keep its own copy, as PlaceOnActor and TargetPoint
// do.
void FxResolve(C* c, int32_t target, float v[4]) { gResolveScriptPosition(c->mWork, target, v); }

// A fade started toward percent values, plain or eased.
void StartFade(stcVec4Fade* f, float x, float y, float z, float w, short frames, bool eased, short rate,
               short interval) {
    // rate and interval matter only on the eased path; plain callers pass zeros for them. Targets
    // are percent while mCurrent holds plain factors, so a target of 150 is read back as 1.5.
    // Callers that start from mCurrent have to multiply by 100 again.
    if (eased) gVec4FadeSet(f, x, y, z, w, static_cast<float>(frames), RateFactor(rate), interval);
    else gVec4FadeStart(f, x, y, z, w, static_cast<float>(frames));
}

// ---- placing

void PlaceAtTarget(D* d, C* c, short id, short target, const float offset[4], short scale, short speed, short loop,
                   int32_t a, int32_t b, int32_t cc, int32_t dd) {
    // A working copy, because resolving overwrites the array and the caller's offset is const.
    float v[4] = {offset[0], offset[1], offset[2], 0.0f};
    FxResolve(c, target, v);
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return;
    // Zero from gPlaceScriptEffect means the effect was placed. With any other answer the motion
    // is not started. Mirror switch 3 is handed on here, whereas switch 4 has already acted on the
    // offset.
    if (gPlaceScriptEffect(c->mWork, o, target, v, a, b, cc, dd, scale, speed, loop, d->mMirror[3]) == 0)
        o->mStartMotion();
}

// Places an effect on an actor and ties it to the actor's trace object. The offset is used twice:
// resolved into a world point for the placing, and turned by the facing for the attachment. If aim
// is not null, the effect is also turned toward that second target before its motion starts.
void PlaceOnActor(D* d, C* c, short id, short actor, const short* aim, short x, short y, short z, short scale,
                  short speed, short loop, int32_t a, int32_t b, int32_t cc, int32_t dd) {
    float offset[4];
    FxOffset(d, x, y, z, offset);
    float v[4] = {offset[0], offset[1], offset[2], 0.0f};
    // Position targets and actor numbers share one number range, with actors shifted by 10000:
    // actor 3 is resolved as target 10003. The sum is an int, so it cannot overflow a short.
    FxResolve(c, actor + 10000, v);
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return;
    // When the placing fails, the object is neither attached, nor aimed, nor started.
    if (gPlaceScriptEffect(c->mWork, o, actor, v, a, b, cc, dd, scale, speed, loop, d->mMirror[3]) != 0) return;
    float xz[2] = {offset[0], offset[2]};
    // The attachment offset is turned in whole quarter turns. The division drops the remainder, so
    // a facing of 270 gives 3 turns and one of 100 gives 1. Height is not touched.
    gRotateXZByQuadrant(xz, RootFacing(c) / 90);
    const float turned[3] = {xz[0], offset[1], xz[1]};
    // Without a trace object for the actor the effect stays at the resolved point, unattached, and
    // the rest still runs.
    if (clsTraceObj* parent = gResolveScriptTraceObject(actor, c->mWork)) o->mAttachTo(parent, turned);
    if (aim != nullptr) {
        float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        FxResolve(c, *aim, p);
        // The direction from the placed point v to the aim point, less the root's facing, plus a
        // quarter turn. With a direction of 30 degrees and a facing of 90 the yaw is 30 - 90 + 90
        // = 30, which goes into the fade as 0.5236 * 100 = 52.36.
        const float yaw = gAtan2Deg(p[0] - v[0], p[2] - v[2]) - static_cast<float>(RootFacing(c)) + 90.0f;
        gVec4FadeStart(&o->RotationFade, 0.0f, yaw * kFxDegToRad * 100.0f, 0.0f, 0.0f, 0.0f);
        // The fade above has zero frames, so the rotation is copied at once and the effect does
        // not start with its old heading.
        o->mCopyRotationNow();
    }
    // Started last, when place, parent and heading are set.
    o->mStartMotion();
}

// ---- fades on the selected object

void ScaleCommand(D* d, short id, short frames, short x, short y, short z, bool by, bool eased, short rate,
                  short interval) {
    // Shared by the four scale commands. The selection comes first because the relative form reads
    // the object's current scale.
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return;
    float t[3];
    if (by) {
        // The current factor times the percent operand is already a percent: 1.5 * 200 gives 300,
        // that is three times the base size. A negative x from an earlier mirrored scale keeps its
        // sign, so the mirror switch is not applied again here.
        for (int i = 0; i < 3; ++i) t[i] = o->ScaleFade.mCurrent[i] * static_cast<float>(i == 0 ? x : i == 1 ? y : z);
    } else {
        // An absolute scale has no earlier sign to inherit, so mirror switch 3 makes x negative
        // here.
        t[0] = d->mMirror[3] ? -static_cast<float>(x) : static_cast<float>(x);
        t[1] = static_cast<float>(y);
        t[2] = static_cast<float>(z);
    }
    StartFade(&o->ScaleFade, t[0], t[1], t[2], 0.0f, frames, eased, rate, interval);
    // With zero frames the new scale is applied now instead of being left to the fade.
    if (frames == 0) o->mCopyScaleNow();
    // Stored for relative scales too, so the flag follows the switch as it stood at the latest
    // scale command.
    o->MirrorScaleX = d->mMirror[3];
}

// Rotation fades: 0 the model's rotation, 1 its node rotation.
void RotateCommand(D* d, int32_t which, short id, short frames, short x, short y, short z, bool by, bool eased,
                   short rate, short interval, bool mirrorYZ = true) {
    // Shared by the model and node rotations, absolute and relative. The two rotations have
    // separate fades, so one can run without disturbing the other.
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return;
    stcVec4Fade* f = which == 0 ? &o->RotationFade : &o->NodeRotationFade;
    // Mirroring sideways reverses turns about y and z but leaves the turn about x alone, hence a
    // sign for two of the three angles.
    const float sign = mirrorYZ && d->mMirror[2] ? -1.0f : 1.0f;
    float a[3] = {static_cast<float>(x) * kFxDegToRad, sign * static_cast<float>(y) * kFxDegToRad,
                  sign * static_cast<float>(z) * kFxDegToRad};
    if (by) {
        // Both sides are radians here. With 1.5708 current and an operand of 45 degrees the target
        // is 1.5708 + 0.7854 = 2.3562.
        for (int i = 0; i < 3; ++i) a[i] += f->mCurrent[i];
    }
    // The factor of 100 fits the radians to the fade's percent input: 2.3562 goes in as 235.62 and
    // is read back as 2.3562.
    StartFade(f, a[0] * 100.0f, a[1] * 100.0f, a[2] * 100.0f, 0.0f, frames, eased, rate, interval);
    if (frames != 0) return;
    // The copy must match the fade chosen by which, or the new angles would not be applied at
    // once.
    if (which == 0) o->mCopyRotationNow();
    else o->mCopyNodeRotationNow();
}

// Turns the model or its node toward a target. The direction is measured in world space, turned
// back by the root's facing, split into pitch and yaw, and then the operand angles are added.
void AimCommand(D* d, C* c, int32_t which, short id, short frames, short target, short x, short y, short z,
                short rate, short interval) {
    // Starts as a zero offset, so the aim is at the target's own point.
    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    FxResolve(c, target, p);
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return;
    float at[3];
    o->mGetPosition(at);
    float v[3] = {p[0] - at[0], p[1] - at[1], p[2] - at[2]};
    float xz[2] = {v[0], v[2]};
    // Dividing by -90 gives the opposite of the turn made in PlaceOnActor: a facing of 90 gives -1
    // turn, so the direction ends up in the root's own frame.
    gRotateXZByQuadrant(xz, RootFacing(c) / -90);
    v[0] = xz[0];
    v[2] = xz[1];
    const float flat = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    // Pitch comes from the drop against the flat distance. For a direction of (3, -5, 4) flat is 5
    // and the pitch is 45 degrees. When the object stands exactly on the target there is no
    // direction, and both angles are set to 0.
    const float pitch = v[1] == 0.0f && flat == 0.0f ? 0.0f : gAtan2Deg(-v[1], flat);
    const float yaw = v[0] == 0.0f && v[2] == 0.0f ? 0.0f : gAtan2Deg(v[0], v[2]);
    const float sign = d->mMirror[2] ? -1.0f : 1.0f;
    // The mirror sign applies to the operands for y and z, not to the measured yaw, which already
    // comes from real positions. A pitch of 45 with x = 10 gives 55 degrees.
    const float r[3] = {(pitch + static_cast<float>(x)) * kFxDegToRad,
                        (yaw + sign * static_cast<float>(y)) * kFxDegToRad, sign * static_cast<float>(z) * kFxDegToRad};
    stcVec4Fade* f = which == 0 ? &o->RotationFade : &o->NodeRotationFade;
    // Aiming goes straight to the eased fade, as both aim commands carry a rate and an interval.
    gVec4FadeSet(f, r[0] * 100.0f, r[1] * 100.0f, r[2] * 100.0f, 0.0f, static_cast<float>(frames), RateFactor(rate),
                 interval);
    if (frames != 0) return;
    if (which == 0) o->mCopyRotationNow();
    else o->mCopyNodeRotationNow();
}

// Colour and alpha share one four-part fade, so this command replaces an alpha fade that is still
// running.
void ColourCommand(short id, short frames, float r, float g, float b, float a, bool eased, short rate,
                   short interval) {
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return;
    StartFade(&o->ColourFade, r, g, b, a, frames, eased, rate, interval);
    if (frames == 0) o->mCopyColourNow();
}

void AlphaCommand(short id, short frames, short a, bool eased, short rate, short interval) {
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return;
    const float* cur = o->ColourFade.mCurrent;
    // Only alpha gets a new target. Red, green and blue are aimed at their present values, times
    // 100 for percent, so a colour fade in progress stops heading for its old colour. The values
    // are passed by value, which makes reading them from the fade being restarted harmless.
    StartFade(&o->ColourFade, cur[0] * 100.0f, cur[1] * 100.0f, cur[2] * 100.0f, static_cast<float>(a), frames, eased,
              rate, interval);
    if (frames == 0) o->mCopyColourNow();
}

// Unlike ScaleCommand this takes no mirror switch: the operands are used as percent just as they
// come.
void NodeScaleCommand(short id, short frames, short x, short y, short z, bool eased, short rate, short interval) {
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return;
    StartFade(&o->NodeScaleFade, x, y, z, 0.0f, frames, eased, rate, interval);
    if (frames == 0) o->mCopyNodeScaleNow();
}

// Keeps script-supplied bank numbers inside the effect table; zero is a valid bank.
bool ValidBank(int32_t bank) { return bank >= 0 && bank < kEffectBankCount; }

}  // namespace

// ---- group 0x3c

int32_t EffectAttach(D*, C*, short id, short effect) {
    // The bank is decoded before the attachment and even if the id has no object. The object is
    // fetched with gGetEffectObject, not the selecting call, because it may not have a model yet.
    g_LoadEffectTable.mDecodeBank(effect, 2);
    if (Obj* o = gGetEffectObject(id)) o->mAttachEffect(effect);
    return 1;
}

int32_t EffectRelease(D*, C*, short id) {
    // An id that selects nothing is passed over, and the script goes on.
    if (Obj* o = gSelectEffectObject(id)) o->mRelease();
    return 1;
}

int32_t EffectReleaseAll(D*, C*) {
    gReleaseAllEffectObjects();
    return 1;
}

// The plain form of placing with an offset; the four range values are passed as 0.
int32_t EffectPlace(D* d, C* c, short id, short target, short x, short y, short z, short scale, short speed,
                    short loop) {
    float offset[4];
    FxOffset(d, x, y, z, offset);
    PlaceAtTarget(d, c, id, target, offset, scale, speed, loop, 0, 0, 0, 0);
    return 1;
}

// Places the effect on the target's own point: the offset is zero, so the mirror switch for x has
// nothing to act on. Loop and range are 0 as well.
int32_t EffectPlaceAt(D* d, C* c, short id, short target, short scale, short speed) {
    const float offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PlaceAtTarget(d, c, id, target, offset, scale, speed, 0, 0, 0, 0, 0);
    return 1;
}

// The first three range values are unsigned, so 40000 arrives as 40000 and not as a negative
// number; the fourth is signed.
int32_t EffectPlaceRange(D* d, C* c, short id, short target, short x, short y, short z, short scale, short speed,
                         short loop, unsigned short a, unsigned short b, unsigned short cc, short dd) {
    float offset[4];
    FxOffset(d, x, y, z, offset);
    PlaceAtTarget(d, c, id, target, offset, scale, speed, loop, a, b, cc, dd);
    return 1;
}

// Like EffectPlaceAt, but the first range value comes from the script.
int32_t EffectPlaceFrom(D* d, C* c, short id, short target, short scale, short speed, unsigned short a) {
    const float offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PlaceAtTarget(d, c, id, target, offset, scale, speed, 0, a, 0, 0, 0);
    return 1;
}

int32_t EffectPlaceOnActor(D* d, C* c, short id, short actor, short x, short y, short z, short scale, short speed,
                           short loop) {
    // The null pointer stands for no aim, so the rotation is left as it was placed.
    PlaceOnActor(d, c, id, actor, nullptr, x, y, z, scale, speed, loop, 0, 0, 0, 0);
    return 1;
}

int32_t EffectPlaceOnActorRange(D* d, C* c, short id, short actor, short x, short y, short z, short scale,
                                short speed, short loop, unsigned short a, unsigned short b, unsigned short cc,
                                short dd) {
    PlaceOnActor(d, c, id, actor, nullptr, x, y, z, scale, speed, loop, a, b, cc, dd);
    return 1;
}

int32_t EffectPlaceOnActorAimed(D* d, C* c, short id, short actor, short aim, short x, short y, short z, short scale,
                                short speed, short loop, unsigned short a, unsigned short b, unsigned short cc,
                                short dd) {
    // aim is passed by address so that PlaceOnActor can tell an aim at target 0 from no aim. The
    // pointer is used only during the call.
    PlaceOnActor(d, c, id, actor, &aim, x, y, z, scale, speed, loop, a, b, cc, dd);
    return 1;
}

int32_t EffectDrawVariant(D*, C*, short id, short, unsigned char value) {
    // Model is used without a null test of its own, here and in the other handlers that write to
    // it. They depend on gSelectEffectObject giving back an object that has a model.
    if (Obj* o = gSelectEffectObject(id)) o->Model->mDrawVariant = value;
    return 1;
}

int32_t EffectScale(D* d, C*, short id, short frames, short x, short y, short z) {
    // The two flags are by and eased; the trailing zeros stand for the rate and interval a plain
    // fade does not use.
    ScaleCommand(d, id, frames, x, y, z, false, false, 0, 0);
    return 1;
}
int32_t EffectScaleEased(D* d, C*, short id, short frames, short x, short y, short z, short rate, short interval) {
    ScaleCommand(d, id, frames, x, y, z, false, true, rate, interval);
    return 1;
}
int32_t EffectScaleBy(D* d, C*, short id, short frames, short x, short y, short z) {
    ScaleCommand(d, id, frames, x, y, z, true, false, 0, 0);
    return 1;
}
int32_t EffectScaleByEased(D* d, C*, short id, short frames, short x, short y, short z, short rate, short interval) {
    ScaleCommand(d, id, frames, x, y, z, true, true, rate, interval);
    return 1;
}

int32_t EffectRotate(D* d, C*, short id, short frames, short x, short y, short z) {
    // The second argument chooses the fade: 0 for the model's rotation, 1 for the node's.
    RotateCommand(d, 0, id, frames, x, y, z, false, false, 0, 0, true);
    return 1;
}
int32_t EffectRotateEased(D* d, C*, short id, short frames, short x, short y, short z, short rate, short interval) {
    RotateCommand(d, 0, id, frames, x, y, z, false, true, rate, interval, true);
    return 1;
}
int32_t EffectRotateBy(D* d, C*, short id, short frames, short x, short y, short z) {
    RotateCommand(d, 0, id, frames, x, y, z, true, false, 0, 0, true);
    return 1;
}
int32_t EffectRotateByEased(D* d, C*, short id, short frames, short x, short y, short z, short rate,
                            short interval) {
    RotateCommand(d, 0, id, frames, x, y, z, true, true, rate, interval, true);
    return 1;
}
int32_t EffectAim(D* d, C* c, short id, short frames, short target, short x, short y, short z, short rate,
                  short interval) {
    AimCommand(d, c, 0, id, frames, target, x, y, z, rate, interval);
    return 1;
}
int32_t EffectNodeRotate(D* d, C*, short id, short frames, short x, short y, short z) {
    RotateCommand(d, 1, id, frames, x, y, z, false, false, 0, 0, true);
    return 1;
}
int32_t EffectNodeRotateEased(D* d, C*, short id, short frames, short x, short y, short z, short rate,
                              short interval) {
    RotateCommand(d, 1, id, frames, x, y, z, false, true, rate, interval, true);
    return 1;
}
int32_t EffectNodeRotateBy(D* d, C*, short id, short frames, short x, short y, short z) {
    RotateCommand(d, 1, id, frames, x, y, z, true, false, 0, 0, true);
    return 1;
}
int32_t EffectNodeRotateByEased(D* d, C*, short id, short frames, short x, short y, short z, short rate,
                                short interval) {
    RotateCommand(d, 1, id, frames, x, y, z, true, true, rate, interval, true);
    return 1;
}
int32_t EffectNodeAim(D* d, C* c, short id, short frames, short target, short x, short y, short z, short rate,
                      short interval) {
    AimCommand(d, c, 1, id, frames, target, x, y, z, rate, interval);
    return 1;
}

int32_t EffectRotationOrder(D*, C*, short id, signed char order) {
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return 1;
    // One operand serves two fields: 0 to 5 set the first rotation order, 6 and above the second.
    // Setting one leaves the other as it was.
    if (order > 5) o->Model->mModel.mSecondRotationOrder = static_cast<uint8_t>(order);
    else o->Model->mModel.mRotationOrder = static_cast<uint8_t>(order);
    return 1;
}

int32_t EffectColour(D*, C*, short id, short frames, short r, short g, short b, short a) {
    // The operands are percent, so 100 for a part gives 1.0.
    ColourCommand(id, frames, r, g, b, a, false, 0, 0);
    return 1;
}
int32_t EffectColourEased(D*, C*, short id, short frames, short r, short g, short b, short a, short rate,
                          short interval) {
    ColourCommand(id, frames, r, g, b, a, true, rate, interval);
    return 1;
}

int32_t EffectSpeed(D*, C*, short id, short speed) {
    // 1000 is normal speed and 500 is half speed.
    if (Obj* o = gSelectEffectObject(id)) o->Model->mModel.mSpeed = RateFactor(speed);
    return 1;
}

int32_t EffectHold(D*, C*, short id, short frames) {
    if (Obj* o = gSelectEffectObject(id)) o->mSetHoldFrames(frames);
    return 1;
}

int32_t EffectShow(D*, C*, short id, unsigned char on) {
    if (Obj* o = gSelectEffectObject(id)) o->mSetModelActive(on != 0);
    return 1;
}

int32_t EffectDepth(D*, C*, short id, int32_t depth) {
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return 1;
    o->DepthValue = depth;
    // The raw depth is kept beside the derived bias. The division turns the sign and drops the
    // remainder: 100 gives -5, 30 gives -1, and 10 gives 0.
    o->Model->mDepthBias = depth / -20;
    return 1;
}

int32_t EffectSelectOnly(D*, C*, short id, signed char) {
    (void)gSelectEffectObject(id);
    return 1;
}

// The operands are still declared, because the function has to fit the operand types of the three
// commands that share it. No object is selected.
int32_t EffectNothing(D*, C*, short, signed char) { return 1; }

int32_t EffectNodeScale(D*, C*, short id, short frames, short x, short y, short z) {
    NodeScaleCommand(id, frames, x, y, z, false, 0, 0);
    return 1;
}
int32_t EffectNodeScaleEased(D*, C*, short id, short frames, short x, short y, short z, short rate, short interval) {
    NodeScaleCommand(id, frames, x, y, z, true, rate, interval);
    return 1;
}

int32_t EffectFollowAll(D*, C*, short id, signed char on) {
    if (Obj* o = gSelectEffectObject(id)) {
        const uint8_t v = on != 0 ? 1 : 0;
        // All four flags get the same value, so this command overrides earlier calls of the two
        // narrower ones below.
        o->ScaleFollows = o->RotationFollows = o->InheritScale = o->InheritRotation = v;
    }
    return 1;
}
int32_t EffectFollowRotation(D*, C*, short id, signed char on) {
    // The scale flags are left alone, so rotation and scale can follow separately.
    if (Obj* o = gSelectEffectObject(id)) o->RotationFollows = o->InheritRotation = on != 0 ? 1 : 0;
    return 1;
}
int32_t EffectFollowScale(D*, C*, short id, signed char on) {
    if (Obj* o = gSelectEffectObject(id)) o->ScaleFollows = o->InheritScale = on != 0 ? 1 : 0;
    return 1;
}

// The frame reaches the object without the selection; an id outside 0-127
// or an object without a model is passed over.
int32_t EffectFrame(D*, C*, short id, short frame) {
    if (Obj* o = gSelectEffectObject(id)) o->mSetFrame(frame);
    return 1;
}

int32_t EffectMaterialMode(D*, C*, short id, signed char value) {
    if (Obj* o = gSelectEffectObject(id)) o->Model->mModel.mGroupOverride = value;
    return 1;
}

int32_t EffectBillboard(D*, C*, short id, signed char mode) {
    if (Obj* o = gSelectEffectObject(id)) o->Model->mModel.mBillboard = static_cast<uint8_t>(mode);
    return 1;
}

int32_t EffectAlpha(D*, C*, short id, short frames, short a) {
    AlphaCommand(id, frames, a, false, 0, 0);
    return 1;
}
int32_t EffectAlphaEased(D*, C*, short id, short frames, short a, short rate, short interval) {
    AlphaCommand(id, frames, a, true, rate, interval);
    return 1;
}

int32_t EffectBlend(D*, C*, short id, unsigned char blend) {
    // Tested before the selection, so a value of 12 or more changes nothing at all, not even which
    // object is selected.
    if (blend >= 12) return 1;
    if (Obj* o = gSelectEffectObject(id)) o->Model->mModel.mBlendOverride = blend;
    return 1;
}

// Banks outside 0-319 are passed over.
int32_t EffectBankLoad(D*, C*, short bank) {
    if (ValidBank(bank)) g_LoadEffectTable.mLoadFile(bank);
    return 1;
}
int32_t EffectBankDecode(D*, C*, short bank, signed char group) {
    if (ValidBank(bank)) g_LoadEffectTable.mDecodeBank(bank, group);
    return 1;
}
int32_t EffectBankRelease(D*, C*, short bank) {
    if (ValidBank(bank)) g_LoadEffectTable.mUnloadBank(bank);
    return 1;
}
int32_t EffectBankReleaseDecoded(D*, C*, short bank) {
    if (ValidBank(bank)) g_LoadEffectTable.mReleaseRow(bank);
    return 1;
}
int32_t EffectBankReleaseGroup(D*, C*, signed char group) {
    // Takes a group, not a bank number, so the bank range test does not apply.
    g_LoadEffectTable.mReleaseMode(group);
    return 1;
}

// ---- group 0x41

namespace {

float FxGround(float x, float z) { return gGetStandHeight(x, z); }

// Gives the resolved point and, through oy, the height offset alone. oy is saved before the
// resolving overwrites p, so a caller can take the offset out again: with y = 50, oy is 5.0, and a
// resolved height of 12.0 gives 12.0 - 5.0 = 7.0 for the target itself.
void TargetPoint(D* d, C* c, short target, short x, short y, short z, float p[4], float* oy) {
    FxOffset(d, x, y, z, p);
    *oy = p[1];
    FxResolve(c, target, p);
}

}  // namespace

int32_t EffObjMove(D* d, C* c, short id, short target, short x, short y, short z, short frames, unsigned char kind) {
    float p[4];
    float oy = 0.0f;
    TargetPoint(d, c, target, x, y, z, p, &oy);
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return 1;
    // Kind 0 goes straight to the point with its offset. Kinds 1 and 2 are arcs that end on the
    // ground below the point or at the target's own height; the height with the offset is passed
    // as a separate value. Other kinds leave the object as it is.
    if (kind == 0) o->mMoveTo(p[0], p[1], p[2], static_cast<float>(frames));
    else if (kind == 1) o->mCurveMoveArc(p[0], FxGround(p[0], p[2]), p[2], p[1], frames);
    else if (kind == 2) o->mCurveMoveArc(p[0], p[1] - oy, p[2], p[1], frames);
    return 1;
}

int32_t EffObjStop(D*, C*, short id, signed char flag) {
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return 1;
    o->mResetMotion(flag != 0);
    // Gravity is cleared as well as the motion, so that it does not go on pulling the stopped
    // object.
    o->mSetGravity(0.0f, true);
    return 1;
}

int32_t EffObjMoveCurve(D* d, C* c, short id, short target, short x, short y, short z, short frames,
                        unsigned char kind, short rate, short interval) {
    float p[4];
    float oy = 0.0f;
    TargetPoint(d, c, target, x, y, z, p, &oy);
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return 1;
    const float r = RateFactor(rate);
    // Turns the signed rate into a positive factor. A rate of 1000 gives 1 + 1 = 2, -1000 gives 1
    // / (1 + 1) = 0.5, and 0 gives 1. In the second branch r is zero or less, so the divisor is at
    // least 1.
    const float k = r > 0.0f ? 1.0f + r : 1.0f / (1.0f - r);
    // The kinds come in pairs: the one ending in 1 lands on the ground, the one ending in 2 at the
    // target's height without the offset.
    const bool ground = kind == 1 || kind == 11 || kind == 21;
    const float endY = ground ? FxGround(p[0], p[2]) : p[1] - oy;
    switch (kind) {
        // Kind 0 uses p[1], with the offset, and not endY.
        case 0: o->mCurveMoveEased(p[0], p[1], p[2], frames, k, interval); break;
        case 1:
        case 2: o->mCurveMoveArcHang(p[0], endY, p[2], p[1], frames, k); break;
        case 11:
        case 12: o->mCurveMoveEasedArc(p[0], endY, p[2], p[1], frames, k, interval); break;
        case 21:
        case 22: o->mCurveMoveArcHangVertical(p[0], endY, p[2], p[1], frames, k); break;
        // An unknown kind starts no move, yet the command still finishes normally.
        default: break;
    }
    return 1;
}

int32_t EffObjMoveArc(D* d, C* c, short id, short target, short x, short y, short z, short frames,
                      unsigned short fraction, short angle, short height, short ease) {
    float p[4];
    float oy = 0.0f;
    TargetPoint(d, c, target, x, y, z, p, &oy);
    Obj* o = gSelectEffectObject(id);
    if (o == nullptr) return 1;
    // The switch that mirrors x in FxOffset also reverses the angle, so the path bends to the
    // mirrored side: 30 becomes -30.
    const float a = d->mMirror[4] ? -static_cast<float>(angle) : static_cast<float>(angle);
    o->mStartArcPath(p[0], p[1], p[2], frames, static_cast<float>(fraction), a, static_cast<float>(height), ease);
    return 1;
}

// These two reach the object without the selection (an object without a
// model moves too); an id outside 0-127 is passed over.
int32_t EffObjMoveTo(D* d, C*, short id, short x, short y, short z, short frames) {
    Obj* o = gGetEffectObject(id);
    if (o == nullptr) return 1;
    float p[4];
    FxOffset(d, x, y, z, p);
    // No target is resolved here: the scaled operands themselves are the destination.
    o->mMoveTo(p[0], p[1], p[2], static_cast<float>(frames));
    return 1;
}

int32_t EffObjMoveToEased(D* d, C*, short id, short x, short y, short z, short frames, short rate, short interval) {
    Obj* o = gGetEffectObject(id);
    if (o == nullptr) return 1;
    float p[4];
    FxOffset(d, x, y, z, p);
    // The rate goes in as a plain factor, 1000 as 1.0, without the conversion EffObjMoveCurve
    // makes.
    o->mAccelMoveTo(p[0], p[1], p[2], static_cast<float>(frames), RateFactor(rate), interval);
    return 1;
}

}  // namespace FxHandlers
}  // namespace Script
