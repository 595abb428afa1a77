// The moving-object commands (0x66): straight, eased and stepped moves to a
// position, jumps, circling, arc motions, interpolation between two
// positions, 2D screen placement, gravity and landing, stopping and the
// stored script positions. The objects are battle units, event actors and,
// where the command looks ids up as objects, the script effect objects.

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/flows/script/chara/chara_common.h"
#include "game/rt560e/flows/script/chara/chara_handlers.h"
#include "game/rt560e/flows/script/effects/effect_object.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_position.h"

namespace Script {
namespace CharaHandlers {

using namespace CharaCommon;

namespace {

// Starts and stops motions of units, actors and effect objects for script commands, and keeps a
// table of stored positions. A move command first builds a target from its operands, with offsets
// in tenths and x mirrored by a switch, then asks it for a point per object and hands that point
// to one of the object's motion routines. The kind operand picks the routine and, for jumps,
// whether to land on the ground or at the target's height. Stored positions are set from a
// resolved target and can then be shifted in place. Every handler returns 1, also for operands it
// ignores.
constexpr int32_t kArcMirror = 8;       // switch 0x66f0
constexpr int32_t kPositionMirror = 11;  // switch 0x66f8

// Every object the selector names, as a move object beside its display
// object (null for an effect object): an effect object for 700-827 under
// the objects variant, else the selector's units and actors.
template <class F>
void ForEachMoveObject(C* c, short sel, eScriptResolver resolver, F&& apply) {
    // An id in the effect range returns here even when no such effect object exists, so it is
    // never tried as a unit or actor selector.
    if (resolver == eScriptResolver::kObjects && sel >= kEffectObjectIdBase &&
        sel < kEffectObjectIdBase + kEffectObjectCount) {
        if (Script::clsEffectObj* o = gGetEffectObject(sel - kEffectObjectIdBase)) apply(o, nullptr);
        return;
    }
    ForEachSelected(c, sel, resolver, [&](ChrAnmObj* o, clsScriptCharaIterator&, stcScriptCharaCursor&) {
        apply(static_cast<clsMoveObj*>(o), o);
        return true;
    });
}

float Tenths(short v) { return static_cast<float>(v) / 10.0f; }
// A rate (percent in tenths) as a fraction.
float Fraction(short rate) { return static_cast<float>(rate) / 10.0f / 100.0f; }
// Makes a ratio that is positive and symmetric around 1: rate 500 gives 1.5, -500 gives 1 / 1.5,
// about 0.667, and 0 gives exactly 1. The two branches keep equal rates of opposite sign
// reciprocal.
float EaseRatio(short rate) {
    const float r = Fraction(rate);
    return r > 0.0f ? 1.0f + r : 1.0f / (1.0f - r);
}

// The position operand's target for the selection.
struct stcMoveTarget {
    // The y offset is kept apart from the target as well, because the jumps must take it out of
    // the resolved height again to find where to land. The mirror argument names the switch that
    // flips x.
    stcMoveTarget(D* d, C* c, short sel, short target, short x, short y, short z, int32_t mirror)
        : mYOffset(Tenths(y)), mTo(sel, c->mWork, target, Offset(d, x, y, z, mirror).v) {}

    struct stcOffset {
        float v[4];
    };
    // Only x follows the mirror: -25 becomes -2.5, or 2.5 with the switch set.
    static stcOffset Offset(D* d, short x, short y, short z, int32_t mirror) {
        const float fx = Tenths(x);
        return {{d->mMirror[mirror] ? -fx : fx, Tenths(y), Tenths(z), 0.0f}};
    }

    // The point for one object.
    void mFor(clsMoveObj* mo, ChrAnmObj* chr, float out[4]) const {
        // Display objects, and targets that do not depend on the object, get their point straight
        // from the resolver.
        if (chr != nullptr || !mTo.mPerObject) {
            mTo.mPositionFor(chr, out);
            return;
        }
        // An effect object has no display object to pass, so a per-object target is resolved with
        // null and the object's own position is added here. Targets above 9999 use its current
        // position, lower ones the alternative position.
        mTo.mPositionFor(nullptr, out);
        float at[3];
        if (mTo.mTarget > 9999) mo->mGetPosition(at);
        else mo->mGetAltPosition(at);
        for (int32_t i = 0; i < 3; ++i) out[i] += at[i];
    }

    float mYOffset;
    stcSelPositionTarget mTo;
};

// The landing height of a jump by kind: the ground under the point (odd
// ones digit), or the target's own height (even).
float Landing(int32_t kind, const float p[4], float yOffset) {
    // Taking yOffset off p[1] gives the height before the script's offset: a p[1] of 9 with an
    // offset of -3 lands at 12. Callers pass p[1] itself on as a separate height. Kinds 1, 11 and
    // 21 use the ground instead.
    return kind % 10 == 1 ? gGetStandHeight(p[0], p[2]) : p[1] - yOffset;
}

// Units without a record, or that are no object units, or all while game
// flag 3799 is clear; other objects always.
bool SettlesOnGround(ChrAnmObj* o) {
    const stcCharaRecord* record = o->mRecord;
    return record == nullptr || !gIsObjectUnit(record) || gCheckGameFlag(3799) == 0;
}

// Keeps a unit's cell in step after its origin has been set; objects that are not units have no
// cell to update and are passed over.
void CellFromPosition(ChrAnmObj* o) {
    if (clsCharacter* unit = AsUnit(o)) gSetUnitCellFromPosition(unit);
}

void ScreenPlace(D* d, C* c, short actor, float x, float y, float z, short frames) {
    ChrAnmObj* o = gResolveScriptActor(actor, c->mWork);
    if (o == nullptr) return;
    // Mirroring comes before scaling because 1280 is the width in the script's own units: x 200
    // becomes 1080, and only then is it multiplied by the scale.
    float sx = d->mMirror[kPositionMirror] ? 1280.0f - x : x;
    float sy = y;
    // Scaling needs both the object's size flag and the display's setting; otherwise the script's
    // coordinates are used as they are.
    if (o->mSizeFlag != 0 && d->mScaleObjects == 1) {
        sx *= d->mScaleX;
        sy *= d->mScaleY;
    }
    // Depth is turned round against 60, so a larger script z gives a smaller z in the move.
    o->mMoveTo(sx, sy, 60.0f - z, static_cast<float>(frames));
}

}  // namespace

int32_t LandingFlag(D*, C* c, short sel, signed char on) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) { o->mLanding = on != 0 ? 1 : 0; });
    return 1;
}

int32_t Gravity(D*, C* c, short sel, short hundredths) {
    // Hundredths, so 98 becomes 0.98.
    const float g = static_cast<float>(hundredths) / 100.0f;
    ForEachActor(c, sel, [&](ChrAnmObj* o) { o->mSetGravity(g, true); });
    return 1;
}

int32_t ResetOrigin(D*, C* c, short sel) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        o->mSetOriginHere();
        CellFromPosition(o);
    });
    return 1;
}

int32_t HomeOnGround(D*, C* c, short sel) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // The destination's x and z are brought to the present position before the origin is set
        // on the ground; the destination's height is not written here.
        o->mDest[0] = o->mPos[0];
        o->mDest[2] = o->mPos[2];
        o->mSetOriginOnGround();
        CellFromPosition(o);
    });
    return 1;
}

int32_t MoveTo(D* d, C* c, short sel, short target, short x, short y, short z, short frames, unsigned char kind) {
    // Kinds are 0 for a direct move, 1 for an arc that lands on the ground and 2 for an arc that
    // lands at the target's own height. Others start nothing.
    if (kind > 2) return 1;
    const stcMoveTarget to(d, c, sel, target, x, y, z, kPositionMirror);
    ForEachMoveObject(c, sel, eScriptResolver::kObjects, [&](clsMoveObj* mo, ChrAnmObj* chr) {
        float p[4];
        to.mFor(mo, chr, p);
        if (kind == 0) mo->mMoveTo(p[0], p[1], p[2], static_cast<float>(frames));
        else mo->mCurveMoveArc(p[0], Landing(kind, p, to.mYOffset), p[2], p[1], frames);
    });
    return 1;
}

// With zero offsets, 0 frames and kind 0 this is a direct move to the bare target point.
int32_t PlaceAtTarget(D* d, C* c, short sel, short target) { return MoveTo(d, c, sel, target, 0, 0, 0, 0, 0); }

int32_t StopMotion(D*, C* c, short sel, signed char keep) {
    ForEachMoveObject(c, sel, eScriptResolver::kObjects,
                      [&](clsMoveObj* mo, ChrAnmObj*) { mo->mResetMotion(keep != 0); });
    return 1;
}

int32_t Circle(D* d, C* c, short sel, short frames, short centre, short x, short z, short radius, short angle) {
    // Both forms of an id come down to the same number, so 10202 counts as 202. For 202 and 215
    // each object is passed as its own centre; other ids are looked up with 10000 added.
    int32_t id = centre > 9999 ? centre % 10000 : centre;
    const bool own = id == 202 || id == 215;
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    clsTraceObj* centreObject = own ? nullptr : gResolveScriptFollowedObject(c->mWork, id + 10000, v);
    // Two switches act here: the position mirror flips the x offset, before the quadrant turn can
    // mix it with z, and the arc mirror flips the direction of the sweep.
    float fx = Tenths(x);
    if (d->mMirror[kPositionMirror]) fx = -fx;
    float fz = Tenths(z);
    TurnByQuadrant(RootQuadrant(c), fx, fz);
    const float sweep = static_cast<float>(d->mMirror[kArcMirror] ? -angle : angle);
    const float facing = static_cast<float>(RootFacing(c));
    ForEachMoveObject(c, sel, eScriptResolver::kObjects, [&](clsMoveObj* mo, ChrAnmObj*) {
        mo->mStartOrbit(own ? mo : centreObject, fx, Tenths(radius), fz, sweep, frames, facing);
    });
    return 1;
}

// Takes tenths, so an x of 6400 places the object at 640; ScreenPlaceWhole takes the same
// coordinates undivided.
int32_t ScreenPlaceTenths(D* d, C* c, short actor, short x, short y, short z, short frames) {
    ScreenPlace(d, c, actor, Tenths(x), Tenths(y), Tenths(z), frames);
    return 1;
}

int32_t ScreenPlaceWhole(D* d, C* c, short actor, int32_t x, int32_t y, int32_t z, short frames) {
    ScreenPlace(d, c, actor, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), frames);
    return 1;
}

int32_t MoveOrJump(D* d, C* c, short sel, short target, short x, short y, short z, short frames, unsigned char kind,
                   short rate, short interval) {
    const stcMoveTarget to(d, c, sel, target, x, y, z, kPositionMirror);
    // The rate is used in two forms. Kind 0 takes the signed fraction, the curves take the ratio:
    // 250 is 0.25 for the first and 1.25 for the others.
    const float e = EaseRatio(rate);
    ForEachMoveObject(c, sel, eScriptResolver::kObjects, [&](clsMoveObj* mo, ChrAnmObj* chr) {
        float p[4];
        to.mFor(mo, chr, p);
        // The last digit picks the landing and the tens pick the curve: 1 and 2 hang, 11 and 12
        // ease with the interval, 21 and 22 hang vertically. Kind 100 eases without a landing
        // height, and unlisted kinds leave the object's motion as it was.
        switch (kind) {
            case 0: mo->mAccelMoveTo(p[0], p[1], p[2], static_cast<float>(frames), Fraction(rate), interval); break;
            case 1:
            case 2: mo->mCurveMoveArcHang(p[0], Landing(kind, p, to.mYOffset), p[2], p[1], frames, e); break;
            case 11:
            case 12:
                mo->mCurveMoveEasedArc(p[0], Landing(kind, p, to.mYOffset), p[2], p[1], frames, e, interval);
                break;
            case 21:
            case 22:
                mo->mCurveMoveArcHangVertical(p[0], Landing(kind, p, to.mYOffset), p[2], p[1], frames, e);
                break;
            case 100: mo->mCurveMoveEased(p[0], p[1], p[2], frames, e, interval); break;
            default: break;
        }
    });
    return 1;
}

int32_t MoveSmooth(D* d, C* c, short sel, short target, short x, short y, short z, short frames, unsigned char,
                   short) {
    const stcMoveTarget to(d, c, sel, target, x, y, z, kPositionMirror);
    ForEachMoveObject(c, sel, eScriptResolver::kObjects, [&](clsMoveObj* mo, ChrAnmObj* chr) {
        float p[4];
        to.mFor(mo, chr, p);
        // p[1] is the end height with the script's offset included; no landing height is split off
        // as in the jumps.
        mo->mCurveMoveEaseIn(p[0], p[1], p[2], frames);
    });
    return 1;
}

int32_t SteppedJump(D* d, C* c, short sel, short target, short x, short y, short z, short frames,
                    unsigned char kind, short rate1, short interval1, short rate2, short interval2) {
    const stcMoveTarget to(d, c, sel, target, x, y, z, kPositionMirror);
    // The height as the script wrote it (the operand arrives negated).
    const float height = -to.mYOffset;
    // Kind 2 takes the first rate from rate1, other kinds pass rate2 for both rate arguments.
    const float first = Fraction(kind == 2 ? rate1 : rate2);
    ForEachMoveObject(c, sel, eScriptResolver::kObjects, [&](clsMoveObj* mo, ChrAnmObj* chr) {
        float p[4];
        to.mFor(mo, chr, p);
        const float ground = gGetStandHeight(p[0], p[2]);
        // Kind 2 lands at the target's height without the offset, other kinds on the ground. The
        // ground height is passed in either case. With y -30 the offset is -3.0 and the jump
        // height 3.0.
        const float landing = kind == 2 ? p[1] - to.mYOffset : ground;
        mo->mAccelJumpToEx(p[0], ground, landing, p[2], height, static_cast<float>(frames), first, interval1,
                           Fraction(rate2), interval2);
    });
    return 1;
}

int32_t EasedMove(D* d, C* c, short sel, short target, short x, short y, short z, short frames, unsigned char kind,
                  short rate1, short rate2, short step) {
    if (kind > 2) return 1;
    const stcMoveTarget to(d, c, sel, target, x, y, z, kPositionMirror);
    ForEachMoveObject(c, sel, eScriptResolver::kObjects, [&](clsMoveObj* mo, ChrAnmObj* chr) {
        float p[4];
        to.mFor(mo, chr, p);
        // A plain move reads only rate2; rate1 matters just for the two arcs, which take a ratio
        // each.
        if (kind == 0) mo->mCurveMoveEased(p[0], p[1], p[2], frames, EaseRatio(rate2), step);
        else
            mo->mCurveMoveEasedArcHang(p[0], Landing(kind, p, to.mYOffset), p[2], p[1], frames, EaseRatio(rate1),
                                       EaseRatio(rate2), step);
    });
    return 1;
}

int32_t ArcMove(D* d, C* c, short sel, short target, short x, short y, short z, short frames, unsigned short p,
                short q, short h, short mode) {
    // The arc switch mirrors the x offset here as well as the bend, so end point and curve flip
    // together. The position switch has no part in this command.
    const stcMoveTarget to(d, c, sel, target, x, y, z, kArcMirror);
    const float bend = static_cast<float>(d->mMirror[kArcMirror] ? -q : q);
    ForEachMoveObject(c, sel, eScriptResolver::kObjects, [&](clsMoveObj* mo, ChrAnmObj* chr) {
        float at[4];
        to.mFor(mo, chr, at);
        mo->mStartArcPath(at[0], at[1], at[2], frames, static_cast<float>(p), bend, static_cast<float>(h), mode);
    });
    return 1;
}

int32_t SettleOutsiders(D*, C* c) {
    ForEachActor(c, 10000, [&](ChrAnmObj* o) {
        if (!SettlesOnGround(o)) return;
        // x and z stay, only the height changes, and with 0 frames. Objects that SettlesOnGround
        // rejects keep their height.
        o->mMoveTo(o->mPos[0], gGetStandHeight(o->mPos[0], o->mPos[2]), o->mPos[2], 0.0f);
    });
    return 1;
}

int32_t Interpolate(D*, C* c, short sel, short a, short b, short rate, short frames) {
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const stcSelPositionTarget ta(sel, c->mWork, a, zero);
    const stcSelPositionTarget tb(sel, c->mWork, b, zero);
    const float r = Fraction(rate);
    ForEachMoveObject(c, sel, eScriptResolver::kObjects, [&](clsMoveObj* mo, ChrAnmObj* chr) {
        float pa[4];
        float pb[4];
        ta.mPositionFor(chr, pa);
        tb.mPositionFor(chr, pb);
        // The rate weighs a against b: 0 gives b, 1000 gives a. With a at 100, b at 20 and rate
        // 250 the result is 20 + 80 * 0.25 = 40. Nothing clamps the rate, so values outside 0 to
        // 1000 run past the two points.
        mo->mMoveTo(pb[0] + (pa[0] - pb[0]) * r, pb[1] + (pa[1] - pb[1]) * r, pb[2] + (pa[2] - pb[2]) * r,
                    static_cast<float>(frames));
    });
    return 1;
}

int32_t ReturnToOrigin(D*, C* c, short sel, short frames) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (!SettlesOnGround(o)) return;
        float origin[3];
        // The alternative position serves as the origin to go back to, reached in a straight move
        // over the given frames.
        o->mGetAltPosition(origin);
        o->mMoveTo(origin[0], origin[1], origin[2], static_cast<float>(frames));
    });
    return 1;
}

int32_t Hover(D*, C* c, short sel, signed char on) {
    const auto apply = [&](ChrAnmObj* o) {
        // Switching off applies to any object reached, switching on only to object units.
        if (on == 0) {
            o->mHover = 0;
            return;
        }
        if (!gIsObjectUnit(o->mRecord)) return;
        o->mHover = 1;
        // Ground height and stack count are taken at the moment hovering starts, from where the
        // object stands then.
        o->mGroundY = gGetStandHeight(o->mPos[0], o->mPos[2]);
        if (clsCharacter* unit = AsUnit(o))
            unit->mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(o->mGetCellX(), o->mGetCellZ(), -1));
    };
    ForEachSelected(c, sel, eScriptResolver::kUnits, [&](ChrAnmObj* o, clsScriptCharaIterator&,
                                                          stcScriptCharaCursor&) {
        apply(o);
        // The chain the unit carries, through units that stand: the walk
        // ends at an inactive or defeated one.
        int32_t carried = o->mCarrying;
        // A negative index ends the chain. The guard limits the walk to the number of battle
        // units, so a chain that leads back into itself cannot loop forever.
        for (int32_t guard = 0; carried >= 0 && guard < kBattleUnitCount; ++guard) {
            clsCharacter* next = gGetBattleUnit(carried);
            if (next == nullptr || !next->mIsActive() || gGetCharacterLifeState(next->mRecord) == 2) break;
            apply(next);
            carried = next->mCarrying;
        }
        return true;
    });
    return 1;
}

int32_t StorePosition(D* d, C* c, short id, short target, short x, short y, short z, signed char ground) {
    // Ids start at 300, so 305 is slot 5. This check keeps the table index in range.
    if (id < 300 || id >= 300 + kScriptPositionSlotCount) return 1;
    const float fx = Tenths(x);
    float v[4] = {d->mMirror[kPositionMirror] ? -fx : fx, Tenths(y), Tenths(z), 0.0f};
    // v goes in as the offset, already mirrored, and is read back as the position to store.
    gResolveScriptPosition(c->mWork, target, v);
    // The ground height replaces the resolved one, so the y operand has no effect on the result in
    // this case.
    if (ground != 0) v[1] = gGetStandHeight(v[0], v[2]);
    float* slot = g_ScriptPositionSlots[id - 300];
    slot[0] = v[0];
    slot[1] = v[1];
    slot[2] = v[2];
    return 1;
}

int32_t StorePositionAdd(D* d, C* c, short id, short x, short y, short z) {
    if (id < 300 || id >= 300 + kScriptPositionSlotCount) return 1;
    float fx = Tenths(x);
    if (d->mMirror[kPositionMirror]) fx = -fx;
    float xz[2] = {fx, Tenths(z)};
    // The displacement is turned by the facing of the script's work, after mirroring; without a
    // work it is added unturned. Only x and z take part.
    if (c->mWork != nullptr) c->mWork->mRotateByFacing(xz);
    float* slot = g_ScriptPositionSlots[id - 300];
    // Adds to what the slot already holds, so repeated commands accumulate: y -15 lowers the
    // stored height value by 1.5 each time.
    slot[0] += xz[0];
    slot[1] += Tenths(y);
    slot[2] += xz[1];
    return 1;
}

}  // namespace CharaHandlers
}  // namespace Script
