/*
 * Turns the script root's facing into object facings and offsets, and places actors. The functions
 * keep no state of their own: they read the root work through the call context, where a missing
 * work counts as facing 0, and write straight into the object they are given. A quadrant from
 * RootQuadrant is meant to be fed to TurnByQuadrant, which accepts its negative results too.
 */
#include "game/rt560e/flows/script/chara/chara_common.h"

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/flows/script/script_actors.h"

namespace Script {
namespace CharaCommon {

int32_t RootFacing(stcScriptCallContext* c) { return c->mWork != nullptr ? c->mWork->mGetRootFacing() : 0; }

// The remainder keeps its sign: 450 gives 1, and -90 gives -1.
int32_t RootQuadrant(stcScriptCallContext* c) { return (RootFacing(c) / 90) % 4; }

void TurnByQuadrant(int32_t q, float& x, float& z) {
    // Both old values are needed, since x is overwritten before z is computed.
    const float ox = x;
    const float oz = z;
    if (q == 1 || q == -3) {
        x = oz;
        z = -ox;
    } else if (q == 2 || q == -2) {
        x = -ox;
        z = -oz;
    } else if (q == 3 || q == -1) {
        x = -oz;
        z = ox;
    }
}

clsCharacter* AsUnit(ChrAnmObj* object) {
    // The kind bit is what makes the static_cast below valid.
    if (object == nullptr || (object->mGetKindMask() & kKindCharacter) == 0) return nullptr;
    return static_cast<clsCharacter*>(object);
}

void ApplyFacingCode(stcScriptCallContext* c, ChrAnmObj* o, int32_t code, bool mirror) {
    // Code 12 splits into digit 2 and base 10: the stored facing plus 180.
    const int32_t digit = code % 10;
    int32_t offset = digit == 1 ? 90 : digit == 2 ? 180 : digit == 3 ? -90 : 0;
    if (mirror) offset = -offset;
    const int32_t base = code - digit;
    int32_t facing;
    if (base == 0) facing = RootFacing(c);
    else if (base == 10) facing = o->mNormTurnTarget;
    else if (base == 20) facing = o->mFacing;
    else return;
    o->mSetFacing(facing + offset);
}

void SetObjectShadowMode(ChrAnmObj* o, int32_t mode) { o->mShadowMode = mode; }

void PlaceActorAt(stcScriptCallContext* c, ChrAnmObj* actor, ChrAnmObj* source) {
    if (actor == nullptr) return;
    actor->mSetRotationOrderForAngle(0, static_cast<float>(RootFacing(c)) * kDegToRad);
    if (source == nullptr) source = gResolveScriptActor(101, c->mWork);
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (source != nullptr) source->mGetPosition(p);
    actor->mSetPositionVec(p);
    // Must follow the position change, or the old place would become the origin.
    actor->mSetOriginHere();
    SetObjectShadowMode(actor, gCheckGameFlag(3599) ? 3 : 1);
    actor->mUpdateDepthAndShadow(130.0f);
}

int32_t PercentColour(int32_t percent) {
    // 50 gives 64; 200 gives 256, which is cut to 255.
    int32_t v = percent * 128 / 100;
    if (v > 255) v = 255;
    if (v < 0) v = 0;
    return v;
}

}  // namespace CharaCommon
}  // namespace Script
