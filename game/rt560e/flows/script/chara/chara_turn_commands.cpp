// The character commands (0x67): facings set at once or over frames, toward
// actors and positions; and the character-object commands (0x68): 2D
// animations linked under each other, their offsets, axis factors,
// direction index and one byte.

#include <cmath>

#include "anm/anm_play.h"
#include "game/rt560e/flows/script/chara/chara_common.h"
#include "game/rt560e/flows/script/chara/chara_handlers.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/kit/system/game_camera.h"

namespace Script {
namespace CharaHandlers {

using namespace CharaCommon;

namespace {

// Turns characters and steers their 2D animations on behalf of script commands. A handler resolves
// its operands once, such as a mirrored angle, a target actor or an offset turned into the root's
// quadrant, and then applies the result to the selected actors. Turns end in a motion refresh
// against the global camera, while links go through one shared routine that attaches, resets,
// places and removes gravity in that order. Every handler returns 1, also when an actor can't be
// resolved or an operand is out of range.
constexpr int32_t kTurnMirror = 7;    // switch 0x67f0
constexpr int32_t kObjectMirror = 9;  // switch 0x6880

void Refresh(ChrAnmObj* o) { o->mRefreshMotion(&g_GameCamera); }

// The angle is an absolute facing, not a change to the current one; callers work it out
// beforehand.
void TurnOver(ChrAnmObj* o, int32_t angle, int32_t frames) {
    o->mTurnToInFrames(angle, frames);
    Refresh(o);
}

// Puts the object's animation under the carrier's and holds the object at
// the offset from it, without falling.
void Carry(ChrAnmObj* o, ChrAnmObj* carrier, float x, float y, float z) {
    // mAnim is used unchecked on both objects, so callers test them with Is2DOnly first. The old
    // motion is reset before the new offset is set, and the move takes 0 frames.
    o->mAnim->mAttachTo(carrier->mAnim);
    o->mResetMotion(false);
    o->mMoveTo(x, y, z, 0.0f);
    o->mSetGravity(0.0f, true);
}

}  // namespace

// Works on one resolved actor, not on a selection. The cast stores a negative value as its
// unsigned byte, so -1 becomes 255.
int32_t MotionStateSet(D*, C* c, short actor, signed char value) {
    if (ChrAnmObj* o = gResolveScriptActor(actor, c->mWork)) o->mDirMode = static_cast<uint8_t>(value);
    return 1;
}

int32_t TurnBy(D* d, C* c, short sel, short code, short angle) {
    // The mirror switch reverses the turn for both forms below.
    const int32_t a = d->mMirror[kTurnMirror] ? -angle : angle;
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // The code carries both the reference and the frame count. Below 10000 the angle is added
        // to the object's own facing; from 10000 it is added to the root's facing, so code 10030
        // with angle 90 means root facing plus 90 in 30 frames.
        if (code < 10000) o->mTurnToDirect(o->mFacing + a, code);
        else o->mTurnToInFrames(RootFacing(c) + a, code - 10000);
        Refresh(o);
    });
    return 1;
}

int32_t FacingSet(D*, C* c, short sel, short angle) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        o->mSetFacing(angle);
        Refresh(o);
    });
    return 1;
}

int32_t TurnToActor(D*, C* c, short sel, short frames, short actor) {
    ChrAnmObj* p = gResolveScriptActor(actor, c->mWork);
    if (p == nullptr) return 1;
    float pp[3];
    // Read once before the loop, so all selected actors turn toward the same point.
    p->mGetPosition(pp);
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        float op[3];
        o->mGetPosition(op);
        TurnOver(o, gGetFacingAngle(static_cast<int32_t>(pp[0]), static_cast<int32_t>(pp[2]),
                                    static_cast<int32_t>(op[0]), static_cast<int32_t>(op[2])),
                 frames);
    });
    return 1;
}

int32_t TurnToPosition(D*, C* c, short sel, short frames, short target) {
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const stcSelPositionTarget to(sel, c->mWork, target, zero, eScriptResolver::kActors);
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        float t[4];
        // The point is worked out anew for each object, since the target may depend on who is
        // turning.
        to.mPositionFor(o, t);
        float op[3];
        o->mGetPosition(op);
        const float dx = t[0] - op[0];
        const float dz = t[2] - op[2];
        // With dx as the first argument the angle counts from +z toward +x: a target straight
        // along +z gives 0. The cast drops the fraction toward zero.
        const int32_t angle = static_cast<int32_t>(std::atan2(dx, dz) / kDegToRad);
        TurnOver(o, angle, frames);
    });
    return 1;
}

int32_t TurnLikeActor(D*, C* c, short sel, short frames, short actor) {
    ChrAnmObj* p = gResolveScriptActor(actor, c->mWork);
    if (p == nullptr) return 1;
    // Copied before the loop, so the goal stays the same even if the model actor is itself in the
    // selection and starts turning.
    const int32_t facing = p->mFacing;
    ForEachActor(c, sel, [&](ChrAnmObj* o) { TurnOver(o, facing, frames); });
    return 1;
}

int32_t LinkAnim(D* d, C* c, short a, short b, short x, short y, short z) {
    // The mirror has to come before the quadrant turn, because the turn can move x into z. Offsets
    // are in tenths, so 50 becomes 5.0; y is neither mirrored nor turned.
    float fx = d->mMirror[kObjectMirror] ? -static_cast<float>(x) : static_cast<float>(x);
    float fz = static_cast<float>(z);
    TurnByQuadrant(RootQuadrant(c), fx, fz);
    ChrAnmObj* oa = gResolveScriptActor(a, c->mWork);
    ChrAnmObj* ob = gResolveScriptActor(b, c->mWork);
    if (oa == nullptr || ob == nullptr || !Is2DOnly(oa) || !Is2DOnly(ob)) return 1;
    Carry(oa, ob, fx / 10.0f, static_cast<float>(y) / 10.0f, fz / 10.0f);
    return 1;
}

int32_t LinkAnimToTarget(D*, C* c, short sel, short target) {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Targets count modulo 10000, and 202 and 215 yield no carrier, so 10202 links nothing.
    const int32_t own = target % 10000;
    ChrAnmObj* carrier =
        own == 202 || own == 215 ? nullptr : gResolveScriptPositionActor(c->mWork, target + 10000, v);
    if (carrier == nullptr) return 1;
    ForEachSelected(c, sel, eScriptResolver::kActors, [&](ChrAnmObj* o, clsScriptCharaIterator&,
                                                            stcScriptCharaCursor&) {
        // A carrier that is also selected is passed over, or it would be attached under itself.
        if (o == carrier) return true;
        if (!Is2DOnly(o) || !Is2DOnly(carrier)) return false;
        float op[3];
        o->mGetPosition(op);
        // The offset is the object's present position minus v: x 120 against v[0] 100 holds it at
        // 20.
        Carry(o, carrier, op[0] - v[0], op[1] - v[1], op[2] - v[2]);
        return true;
    });
    return 1;
}

int32_t UnlinkAnim(D*, C* c, short sel) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // Only the link is cut; the position and gravity that Carry set are left as they are.
        if (Is2DOnly(o)) o->mAnim->mAttachTo(nullptr);
    });
    return 1;
}

int32_t AnimOffset(D* d, C* c, short sel, short frames, short a, short b, short cc, signed char relative) {
    float x = static_cast<float>(a);
    float y = static_cast<float>(b);
    float z = static_cast<float>(cc);
    // Here the switch flips y and z and leaves x alone. It runs before the quadrant turn, which
    // may then bring z into x.
    if (d->mMirror[kObjectMirror]) {
        y = -y;
        z = -z;
    }
    TurnByQuadrant(RootQuadrant(c), x, z);
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (o->mAnim == nullptr) {
            if (frames == 0) o->mOnPositionSet();
            return;
        }
        // The animation keeps two offsets, x and y; the third value only
        // counts through the quadrant turn.
        int32_t ox = static_cast<int32_t>(x);
        int32_t oy = static_cast<int32_t>(y);
        // Relative offsets add to the animation's current ones, so 15 on an offsetX of 40 asks for
        // 55.
        if (relative != 0) {
            ox += o->mAnim->offsetX;
            oy += o->mAnim->offsetY;
        }
        o->mAnim->mSetOffset(ox, oy, frames);
    });
    return 1;
}

int32_t AnimDirection(D*, C* c, short sel, signed char index) {
    static const uint8_t kOddQuadrant[7] = {0, 2, 1, 6, 5, 4, 3};
    // This range check also guards the table lookup below. In an odd root quadrant index 3 is
    // stored as 6, in an even one as 3.
    if (index < 0 || index > 6) return 1;
    const uint8_t value = (RootQuadrant(c) & 1) != 0 ? kOddQuadrant[index] : static_cast<uint8_t>(index);
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (Is2DOnly(o)) o->mAnim->directionIndex = value;
    });
    return 1;
}

int32_t AnimAxisScale(D*, C* c, short sel, short frames, short x, short y, short z) {
    // Factors are percentages, so 150 becomes 1.5. An odd quadrant swaps x and z: 150 and 100 are
    // applied as 1.0 and 1.5.
    float f[3] = {static_cast<float>(x) / 100.0f, static_cast<float>(y) / 100.0f, static_cast<float>(z) / 100.0f};
    if ((RootQuadrant(c) & 1) != 0) std::swap(f[0], f[2]);
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // An object without an animation has nothing to scale over time, so it only gets the
        // position callback, and only for an immediate change.
        if (o->mAnim != nullptr) o->mAnim->mSetScale3D(f[0], f[1], f[2], frames);
        else if (frames == 0) o->mOnPositionSet();
    });
    return 1;
}

int32_t AnimByte(D*, C* c, short sel, signed char value) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (Is2DOnly(o)) o->mAnim->scriptByte = value;
    });
    return 1;
}

}  // namespace CharaHandlers
}  // namespace Script
