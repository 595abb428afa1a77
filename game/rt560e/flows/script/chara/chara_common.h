#pragma once
// What the character command groups share: walking a selector's objects,
// the root quadrant turn, the facing code and the placing step.

#include <cstdint>

#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_selector.h"
#include "game/rt560e/flows/script/script_work.h"
#include "game/rt560e/field/traceobj/chranmobj.h"

class clsCharacter;

namespace Script {
namespace CharaCommon {

inline constexpr float kDegToRad = 3.1415927f / 180.0f;

// Calls apply(object, iterator, cursor) for every object the selector
// names, in the selector's order; apply answers false to end the walk.
template <class F>
void ForEachSelected(stcScriptCallContext* c, int32_t selector, eScriptResolver resolver, F&& apply) {
    clsScriptCharaIterator iterator(selector, c->mWork, resolver);
    stcScriptCharaCursor cursor;
    for (iterator.mBegin(&cursor); cursor.mIterator != nullptr; iterator.mNext(&cursor)) {
        if (cursor.mObject == nullptr) continue;
        if (!apply(cursor.mObject, iterator, cursor)) return;
    }
}

template <class F>
void ForEachActor(stcScriptCallContext* c, int32_t selector, F&& apply) {
    ForEachSelected(c, selector, eScriptResolver::kActors, [&](ChrAnmObj* o, clsScriptCharaIterator&,
                                                                 stcScriptCharaCursor&) {
        apply(o);
        return true;
    });
}

// The root work's facing (0 without a work).
int32_t RootFacing(stcScriptCallContext* c);
// The root quadrant: the root facing / 90, truncated, modulo 4.
int32_t RootQuadrant(stcScriptCallContext* c);
// (x, z) turned by the root quadrant as the work's facing turn does.
void TurnByQuadrant(int32_t quadrant, float& x, float& z);

// The unit behind an object, null for an event actor or effect object.
clsCharacter* AsUnit(ChrAnmObj* object);

// A 2D animation and no 3D model.
inline bool Is2DOnly(const ChrAnmObj* o) { return o->mAnim != nullptr && !o->mHas3DModel(); }

// The facing code of the motion commands: the ones digit an offset (1: 90,
// 2: 180, 3: -90; negated while `mirror`), the rest the base (0 the root's
// facing, 10 the stored facing, 20 the current facing; others no change).
void ApplyFacingCode(stcScriptCallContext* c, ChrAnmObj* o, int32_t code, bool mirror);

// The placing step of the actor commands: the actor is set at the source's
// position (none: script actor 101's, else the origin), which becomes its
// move origin, with the shadow mode and depth of a placed actor.
void PlaceActorAt(stcScriptCallContext* c, ChrAnmObj* actor, ChrAnmObj* source);

// The shadow mode of an object.
void SetObjectShadowMode(ChrAnmObj* o, int32_t mode);

// Percent colour to its 0-255 display value (100 % = 128).
int32_t PercentColour(int32_t percent);

}  // namespace CharaCommon
}  // namespace Script
