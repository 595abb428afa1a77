// The trace-object commands (0x6c): attaching, rotating and scaling the
// objects a selector names, battle units, event actors and effect objects.

#include "game/rt560e/flows/script/effects/effect_handlers.h"
#include "game/rt560e/flows/script/effects/effect_object.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/flows/script/script_selector.h"
#include "game/rt560e/flows/script/script_work.h"
#include "game/rt560e/field/traceobj/chranmobj.h"

namespace Script {
namespace FxHandlers {

namespace {

// Handlers that attach, rotate and scale the objects a selector names. Each converts its integers
// to offsets, radians or factors once, adjusts them for the mirror switches in D and the facing of
// the running script work where these apply, and then hands the same values to every object
// through ForEachTraceObject. Rotate and Scale are the shared bodies of the relative, absolute,
// plain and eased commands. The mirror sign has to go in before the turn by facing, because the
// turn mixes x and z.
constexpr float kTrDegToRad = 3.1415927f / 180.0f;

// Every object the selector names, in its order: a single effect object
// for 700-827, else the selector's battle units and actors.
template <class F>
void ForEachTraceObject(C* c, short sel, F&& apply) {
    // The effect object ids are handled apart from the iterator, with the slot being the distance
    // from the base: 705 is slot 5.
    if (sel >= kEffectObjectIdBase && sel < kEffectObjectIdBase + kEffectObjectCount) {
        // An empty slot is passed over, and the return below still applies, so such an id never
        // falls through to the units and actors.
        if (Script::clsEffectObj* o = gGetEffectObject(sel - kEffectObjectIdBase)) apply(static_cast<clsTraceObj*>(o));
        return;
    }
    clsScriptCharaIterator iterator(sel, c->mWork, eScriptResolver::kObjects);
    stcScriptCharaCursor cursor;
    // A null mIterator ends the walk, while a null mObject is only a gap: it is skipped and the
    // walk goes on.
    for (iterator.mBegin(&cursor); cursor.mIterator != nullptr; iterator.mNext(&cursor)) {
        if (cursor.mObject != nullptr) apply(static_cast<clsTraceObj*>(cursor.mObject));
    }
}

// The object of a position target: an actor, or an effect object.
clsTraceObj* TargetObject(C* c, int32_t target) {
    // The resolver needs somewhere to put a vector; only the object it answers is used here.
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    return gResolveScriptFollowedObject(c->mWork, target, v);
}

bool OwnSelf(int32_t target) {
    // Only the last four digits count, so 202, 10202 and 20215 all mean the object itself.
    const int32_t own = target % 10000;
    return own == 202 || own == 215;
}

float Ratio(short ratio) {
    // The operand is in tenths of a percent. 500 gives 0.5 and so 1.5; -500 gives 1 / 1.5, about
    // 0.667; 0 gives 1. Opposite values are reciprocals, and the result stays positive because the
    // divisor is above 1 on the negative side.
    const float r = static_cast<float>(ratio) / 10.0f / 100.0f;
    return r >= 0.0f ? 1.0f + r : 1.0f / (1.0f - r);
}

// Facing in degrees; without a work it counts as 0, so nothing is swapped or turned.
int32_t TrFacing(C* c) { return c->mWork != nullptr ? c->mWork->mGetRootFacing() : 0; }

// Turns x and z in place by the facing of the work, and leaves them as they are when there is
// none. The height is not involved.
void TurnPair(C* c, float& x, float& z) {
    if (c->mWork == nullptr) return;
    float xz[2] = {x, z};
    c->mWork->mRotateByFacing(xz);
    x = xz[0];
    z = xz[1];
}

void Rotate(D* d, C* c, short sel, short frames, short x, short y, short z, bool by, float q, short step) {
    // Mirroring reverses the turns about y and z and keeps the one about x: y = 90 becomes about
    // -1.571 radians instead of 1.571.
    const float sign = d->mMirror[9] ? -1.0f : 1.0f;
    float a[3] = {static_cast<float>(x) * kTrDegToRad, sign * static_cast<float>(y) * kTrDegToRad,
                  sign * static_cast<float>(z) * kTrDegToRad};
    // Turns the rotation's x and z parts with the facing, so a script written for one direction
    // tilts objects the right way in the others.
    TurnPair(c, a[0], a[2]);
    ForEachTraceObject(c, sel, [&](clsTraceObj* o) {
        // The same angles serve as an amount to add or as the angles to reach, depending on `by`.
        if (by) o->mRotateBy(a[0], a[1], a[2], frames, q, step);
        else o->mRotateTo(a[0], a[1], a[2], frames, q, step);
    });
}

void Scale(C* c, short sel, short frames, short x, short y, short z, bool by, float q, short step) {
    // The operands are in tenths of a percent, so 1000 is a factor of 1.0 and 1500 is 1.5.
    float f[3] = {static_cast<float>(x) / 10.0f / 100.0f, static_cast<float>(y) / 10.0f / 100.0f,
                  static_cast<float>(z) / 10.0f / 100.0f};
    // A scale has no sign to turn, so an odd number of quarter turns just exchanges x and z: 90
    // and 270 swap, 0 and 180 do not, and an angle between is cut down to the quarter below (45
    // counts as 0).
    if (((TrFacing(c) / 90) & 1) != 0) {
        const float t = f[0];
        f[0] = f[2];
        f[2] = t;
    }
    ForEachTraceObject(c, sel, [&](clsTraceObj* o) {
        if (by) o->mScaleBy(f[0], f[1], f[2], frames, q, step);
        else o->mScaleTo(f[0], f[1], f[2], frames, q, step);
    });
}

}  // namespace

int32_t TraceAttach(D* d, C* c, short sel, short target, short x, short y, short z) {
    float offset[3] = {static_cast<float>(x) / 10.0f, static_cast<float>(y) / 10.0f, static_cast<float>(z) / 10.0f};
    // Only x is mirrored, and it is done before the turn, while x is still the script's own axis.
    if (d->mMirror[10]) offset[0] = -offset[0];
    TurnPair(c, offset[0], offset[2]);
    // "Itself" is a different object for each one selected, so it cannot be resolved up front; the
    // lambda puts it in. Any other target is looked up once and shared by them all.
    clsTraceObj* parent = OwnSelf(target) ? nullptr : TargetObject(c, target);
    ForEachTraceObject(c, sel, [&](clsTraceObj* o) {
        // The qualified call runs clsTraceObj's own version even where a derived class, such as
        // the effect object, overrides it.
        o->clsTraceObj::mAttachTo(OwnSelf(target) ? o : parent, offset[0], offset[1], offset[2]);
    });
    return 1;
}

int32_t TraceAttachKeep(D*, C* c, short sel, short target) {
    clsTraceObj* parent = OwnSelf(target) ? nullptr : TargetObject(c, target);
    // Picks the parent as TraceAttach does but takes no offset from the script, so neither mirror
    // nor facing plays a part.
    ForEachTraceObject(c, sel, [&](clsTraceObj* o) { o->mAttachKeepWorld(OwnSelf(target) ? o : parent); });
    return 1;
}

int32_t TraceDetach(D*, C* c, short sel) {
    ForEachTraceObject(c, sel, [](clsTraceObj* o) { o->mDetach(); });
    return 1;
}

int32_t TraceRotateBy(D* d, C* c, short sel, short frames, short x, short y, short z) {
    // The plain commands pass 1.0, which is what Ratio gives for 0, and step 0.
    Rotate(d, c, sel, frames, x, y, z, true, 1.0f, 0);
    return 1;
}
int32_t TraceRotateTo(D* d, C* c, short sel, short frames, short x, short y, short z) {
    Rotate(d, c, sel, frames, x, y, z, false, 1.0f, 0);
    return 1;
}
int32_t TraceRotateByEased(D* d, C* c, short sel, short frames, short x, short y, short z, short ratio, short step) {
    Rotate(d, c, sel, frames, x, y, z, true, Ratio(ratio), step);
    return 1;
}
int32_t TraceRotateToEased(D* d, C* c, short sel, short frames, short x, short y, short z, short ratio, short step) {
    Rotate(d, c, sel, frames, x, y, z, false, Ratio(ratio), step);
    return 1;
}

int32_t TraceRotationOrder(D*, C* c, short sel, signed char order) {
    // The facing is handed over in radians along with the order, and is read once so that all
    // selected objects get the same one.
    const float facing = static_cast<float>(TrFacing(c)) * kTrDegToRad;
    ForEachTraceObject(c, sel, [&](clsTraceObj* o) { o->mSetRotationOrderForAngle(order, facing); });
    return 1;
}

// D is not used by the scale commands: no mirror switch changes a scale, only the facing does,
// inside Scale.
int32_t TraceScaleTo(D*, C* c, short sel, short frames, short x, short y, short z) {
    Scale(c, sel, frames, x, y, z, false, 1.0f, 0);
    return 1;
}
int32_t TraceScaleBy(D*, C* c, short sel, short frames, short x, short y, short z) {
    Scale(c, sel, frames, x, y, z, true, 1.0f, 0);
    return 1;
}
int32_t TraceScaleToEased(D*, C* c, short sel, short frames, short x, short y, short z, short ratio, short step) {
    Scale(c, sel, frames, x, y, z, false, Ratio(ratio), step);
    return 1;
}
int32_t TraceScaleByEased(D*, C* c, short sel, short frames, short x, short y, short z, short ratio, short step) {
    Scale(c, sel, frames, x, y, z, true, Ratio(ratio), step);
    return 1;
}

int32_t TraceFollowRotation(D*, C* c, short sel, signed char flag) {
    // Any non-zero flag, negative ones too, is passed on as exactly 1.
    ForEachTraceObject(c, sel, [&](clsTraceObj* o) { o->mSetInheritTransform(flag != 0 ? 1 : 0); });
    return 1;
}

}  // namespace FxHandlers
}  // namespace Script
