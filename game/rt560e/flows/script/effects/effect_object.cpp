/*
 * Keeps a fixed table of trace objects, each able to hold one pooled model, and carries position,
 * scale, rotation and colour from script commands into that model. Attaching an effect sets Model
 * and Active together, placing it sets position and facing, and running fades are then stepped in
 * mPostUpdate and copied into the model. WorldPos is shared: the model keeps a pointer to it.
 * Scale and rotation cross the trace tree through the model's facing, rounded to quarter turns. An
 * effect must be attached before gPlaceScriptEffect can succeed.
 */
#include "game/rt560e/flows/script/effects/effect_object.h"

#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/flows/script/script_work.h"
#include "game/rt560e/field/traceobj/chranmobj.h"

Script::clsEffectObj g_EffectObjects[kEffectObjectCount];

namespace {

constexpr float kEffectPi = 3.1415927f;

// Takes values in the units of mCurrent, while gVec4FadeStart takes percent, hence the factor 100:
// a scale of 1.5 goes in as 150 and reads back as 1.5.
void FadeAtOnce(stcVec4Fade* fade, float x, float y, float z, float w) {
    gVec4FadeStart(fade, x * 100.0f, y * 100.0f, z * 100.0f, w * 100.0f, 0.0f);
}

void ClearFade(stcVec4Fade* fade) { *fade = stcVec4Fade{}; }

}  // namespace

void gRotateXZByQuadrant(float pair[2], int32_t r) {
    const float x = pair[0];
    const float z = pair[1];
    // The remainder keeps the sign of r, so each turn needs a positive and a negative case: r = -5
    // gives -1, the same turn as 3.
    switch (r % 4) {
        case 1:
        case -3:
            pair[0] = z;
            pair[1] = -x;
            break;
        case 2:
        case -2:
            pair[0] = -x;
            pair[1] = -z;
            break;
        case 3:
        case -1:
            pair[0] = -z;
            pair[1] = x;
            break;
        default: break;
    }
}

namespace Script {

clsEffectObj::clsEffectObj()
    : Model(nullptr), Active(0), DepthValue(0), WorldPos{0.0f, 0.0f, 0.0f}, ScaleFollows(0), RotationFollows(0),
      InheritScale(0), InheritRotation(0), MirrorScaleX(0) {
    ClearFade(&ColourFade);
    ClearFade(&RotationFade);
    ClearFade(&NodeRotationFade);
    ClearFade(&ScaleFade);
    ClearFade(&NodeScaleFade);
}

int32_t clsEffectObj::mQuadrantUnmasked() const {
    if (Model == nullptr) return 0;
    int32_t d = static_cast<int32_t>(Model->mModel.mExtraRotationY * 180.0f / kEffectPi);
    // Brings negative angles into 0-359: -90 gives 359 - 89 = 270, and -1 gives 359.
    if (d < 0) d = 359 - ((-d - 1) % 360);
    else d %= 360;
    // Rounds to the nearest quarter. 315 to 359 degrees give 4, not 0; the callers that take this
    // value unmasked only use its parity or its remainder by 4, where 4 and 0 agree.
    return (d + 45) / 90;
}

int32_t clsEffectObj::mGetQuadrant() const { return mQuadrantUnmasked() & 3; }

void clsEffectObj::mInheritedScale(int32_t q, float out[3]) {
    const float* S = ScaleFade.mCurrent;
    if (!InheritScale) {
        for (int i = 0; i < 3; ++i) out[i] = S[i];
        return;
    }
    float s[3];
    mGetInheritedScale(s);
    // On an odd quarter turn the model's x axis lies along the parent's z, so the two inherited
    // factors swap: inherited (2, 1, 3) on an own scale of 1 becomes (3, 1, 2).
    const bool odd = (q & 1) != 0;
    out[0] = (odd ? s[2] : s[0]) * S[0];
    out[1] = s[1] * S[1];
    out[2] = (odd ? s[0] : s[2]) * S[2];
}

void clsEffectObj::mInheritedNodeRotation(int32_t q, float out[3]) {
    const float* N = NodeRotationFade.mCurrent;
    if (!InheritRotation) {
        for (int i = 0; i < 3; ++i) out[i] = N[i];
        return;
    }
    float p[3];
    mGetInheritedRotation(p);
    float xz[2] = {p[0], p[2]};
    // Turns the inherited angles back into the model's own axes, the reverse of the turn in
    // mGetRotation. At quadrant 1 an inherited (10, 0, 0) becomes (0, 0, 10), and the object's own
    // angles are added after that.
    gRotateXZByQuadrant(xz, -q);
    out[0] = xz[0] + N[0];
    out[1] = p[1] + N[1];
    out[2] = xz[1] + N[2];
}

void clsEffectObj::mOnPositionSet() {
    // Kept current even without a model, so an effect attached later starts from the right place;
    // Model may only be touched past the Active test.
    for (int i = 0; i < 3; ++i) WorldPos[i] = mPos[i];
    if (!Active) return;
    for (int i = 0; i < 3; ++i) Model->mModel.mPosition[i] = mPos[i];
    clsTraceObj::mOnPositionSet();
}

void clsEffectObj::mDetach() {
    // Bakes what was inherited into the object's own fades, so it keeps its look once the parent
    // is gone. This has to come before the base detach, while the parent can still be asked: own
    // scale 0.5 under a parent of 2 is stored as 1.
    if (Active && mParent != nullptr) {
        const int32_t q = mQuadrantUnmasked();
        if (InheritScale) {
            float s[3];
            mInheritedScale(q, s);
            FadeAtOnce(&ScaleFade, s[0], s[1], s[2], 0.0f);
        }
        if (InheritRotation) {
            float r[3];
            mInheritedNodeRotation(q, r);
            FadeAtOnce(&NodeRotationFade, r[0], r[1], r[2], 0.0f);
        }
    }
    clsTraceObj::mDetach();
}

// Path by which a placed position reaches the model. It recomputes inherited scale and rotation
// from the current fade values but does not advance the fades; mPostUpdate does that.
void clsEffectObj::mApplyWorldPosition(const float position[3], const float*) {
    for (int i = 0; i < 3; ++i) WorldPos[i] = position[i];
    if (!Active) return;
    C_TovModel& m = Model->mModel;
    for (int i = 0; i < 3; ++i) m.mPosition[i] = position[i];
    const int32_t q = mGetQuadrant();
    if (InheritScale) mInheritedScale(q, m.mScale);
    if (InheritRotation) mInheritedNodeRotation(q, m.mSecondRotation);
}

void clsEffectObj::mPostUpdate() {
    mGetPosition(WorldPos);
    if (!Active) return;
    C_TovModel& m = Model->mModel;
    // Integer division, cut toward zero: a DepthValue of 50 gives -2 and 19 gives 0.
    Model->mDepthBias = DepthValue / -20;
    const int32_t q = mGetQuadrant();
    // The frames left are tested before the step, so the value of the last step still reaches the
    // model. With InheritScale set the copy runs every time, since the parent's scale can change
    // while the own fade rests.
    if (ScaleFade.mFramesLeft > 0 || InheritScale) {
        gVec4FadeStep(&ScaleFade);
        mInheritedScale(q, m.mScale);
    }
    if (NodeScaleFade.mFramesLeft > 0) {
        gVec4FadeStep(&NodeScaleFade);
        for (int i = 0; i < 3; ++i) m.mNodeScale[i] = NodeScaleFade.mCurrent[i];
    }
    if (ColourFade.mFramesLeft > 0) {
        gVec4FadeStep(&ColourFade);
        for (int i = 0; i < 4; ++i) m.mColour[i] = ColourFade.mCurrent[i];
    }
    if (RotationFade.mFramesLeft > 0) {
        gVec4FadeStep(&RotationFade);
        for (int i = 0; i < 3; ++i) m.mRotation[i] = RotationFade.mCurrent[i];
    }
    // NodeRotationFade feeds mSecondRotation, whereas RotationFade feeds mRotation; only the node
    // rotation takes part in inheritance.
    if (NodeRotationFade.mFramesLeft > 0 || InheritRotation) {
        gVec4FadeStep(&NodeRotationFade);
        mInheritedNodeRotation(q, m.mSecondRotation);
    }
}

void clsEffectObj::mGetScale(float out[3]) {
    if (!ScaleFollows) {
        out[0] = out[1] = out[2] = 1.0f;
        return;
    }
    const float* S = ScaleFade.mCurrent;
    // Undoes the negative x that gPlaceScriptEffect stores for a mirrored effect, so what hangs
    // below is scaled but not flipped: a stored -1.5 is passed on as 1.5.
    const float x = MirrorScaleX ? -S[0] : S[0];
    const bool odd = (mGetQuadrant() & 1) != 0;
    out[0] = odd ? S[2] : x;
    out[1] = S[1];
    out[2] = odd ? x : S[2];
}

void clsEffectObj::mGetRotation(float out[3]) {
    if (!RotationFollows) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const float* N = NodeRotationFade.mCurrent;
    float xz[2] = {N[0], N[2]};
    // Turns the node rotation from the model's axes to those used by the objects hung below; the y
    // angle is unaffected by a turn about y.
    gRotateXZByQuadrant(xz, mGetQuadrant());
    out[0] = xz[0];
    out[1] = N[1];
    out[2] = xz[1];
}

void clsEffectObj::mUpdateDefault() { clsTraceObj::mUpdate(0, -1); }

void clsEffectObj::mAttachEffect(int32_t effectId) {
    // The old model goes back first, so its slot is free for the spawn below. If the spawn fails
    // the object stays inactive with a null Model, which keeps the two fields in step.
    if (Active) {
        mReleaseLinks();
        gModelEffectSlotReset(Model);
        Model = nullptr;
        Active = 0;
    }
    stcModelEffect* m = gSpawnModelEffectSimple(effectId);
    if (m == nullptr) return;
    mResetTrace();
    Model = m;
    Active = 1;
    DepthValue = 0;
    FadeAtOnce(&RotationFade, 0.0f, 0.0f, 0.0f, 0.0f);
    FadeAtOnce(&NodeRotationFade, 0.0f, 0.0f, 0.0f, 0.0f);
    FadeAtOnce(&ColourFade, 1.0f, 1.0f, 1.0f, 1.0f);
    FadeAtOnce(&NodeScaleFade, 1.0f, 1.0f, 1.0f, 1.0f);
    // The model reads its position through this pointer, so the object must stay at a fixed
    // address while the model lives; the global table guarantees that.
    m->mPositionSource = WorldPos;
    gModelEffectSetDrawSwitch(m, 0);
    ScaleFollows = RotationFollows = InheritScale = InheritRotation = MirrorScaleX = 0;
}

void clsEffectObj::mRelease() {
    mReleaseLinks();
    gModelEffectSlotReset(Model);
    Model = nullptr;
    Active = 0;
}

int32_t clsEffectObj::mPlace(const float p[3], float facing, int32_t a, int32_t b, int32_t c, int32_t d,
                             int32_t loopCount) {
    // Calls the base version by name to skip the baking in mDetach: the object is about to get a
    // new place and scale.
    clsTraceObj::mDetach();
    if (Model != nullptr) {
        for (int i = 0; i < 3; ++i) Model->mModel.mPosition[i] = p[i];
    }
    for (int i = 0; i < 3; ++i) WorldPos[i] = p[i];
    mSetPosition(p[0], p[1], p[2]);
    // The position is already set at this point, so a failed call still moves the object.
    if (Model == nullptr) return -1;
    // In radians; mGetQuadrant derives every later quarter turn from it.
    Model->mModel.mExtraRotationY = facing;
    mSetRotationOrderForAngle(0, facing);
    mSetGravity(0.0f, true);
    Model->mModel.mLoopCount = static_cast<int16_t>(loopCount);
    gSetModelEffectRange(Model, a, b, c, d);
    return 0;
}

void clsEffectObj::mStartMotion() { gStartModelEffect(Model); }

void clsEffectObj::mSetScale(float x, float y, float z, int32_t frames, uint8_t mirror) {
    gVec4FadeStart(&ScaleFade, x, y, z, 0.0f, static_cast<float>(frames));
    // Without this the model would keep its old scale, because mPostUpdate copies only while
    // frames are left or scale is inherited.
    if (frames == 0) mCopyScaleNow();
    MirrorScaleX = mirror;
}

void clsEffectObj::mCopyScaleNow() {
    if (Model != nullptr) {
        for (int i = 0; i < 3; ++i) Model->mModel.mScale[i] = ScaleFade.mCurrent[i];
    }
    // What hangs below takes its scale through this object's matrix, so that has to be refreshed
    // too.
    if (ScaleFollows) mUpdateMatrix();
}

void clsEffectObj::mCopyRotationNow() {
    if (Model == nullptr) return;
    for (int i = 0; i < 3; ++i) Model->mModel.mRotation[i] = RotationFade.mCurrent[i];
}

void clsEffectObj::mCopyNodeRotationNow() {
    if (Model != nullptr) {
        for (int i = 0; i < 3; ++i) Model->mModel.mSecondRotation[i] = NodeRotationFade.mCurrent[i];
    }
    if (RotationFollows) mRebuildMatrix();
}

void clsEffectObj::mCopyNodeScaleNow() {
    if (Model == nullptr) return;
    for (int i = 0; i < 3; ++i) Model->mModel.mNodeScale[i] = NodeScaleFade.mCurrent[i];
}

void clsEffectObj::mCopyColourNow() {
    if (Model == nullptr) return;
    for (int i = 0; i < 4; ++i) Model->mModel.mColour[i] = ColourFade.mCurrent[i];
}

bool clsEffectObj::mAttachTo(clsTraceObj* parent, const float offset[3]) {
    clsTraceObj::mAttachTo(parent, offset[0], offset[1], offset[2]);
    // The null test matters: a null parent would otherwise equal an empty mParent and count as
    // success.
    return parent != nullptr && mParent == parent;
}

void clsEffectObj::mSetModelActive(bool on) {
    if (Model != nullptr) Model->mModel.mActive = on ? 1 : 0;
}

void clsEffectObj::mSetFrame(int32_t frame) {
    if (Model != nullptr) Model->mModel.mFrame = static_cast<float>(frame);
}

void clsEffectObj::mSetHoldFrames(int16_t frames) {
    if (Model != nullptr) Model->mDelay = frames;
}

}  // namespace Script

Script::clsEffectObj* gGetEffectObject(int32_t id) {
    // The unsigned compare covers both ends at once: -1 becomes a huge value and yields null.
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(kEffectObjectCount) ? &g_EffectObjects[id] : nullptr;
}

Script::clsEffectObj* clsScriptEffectIterator::mFirst(int32_t id) {
    Script::clsEffectObj* object = gGetEffectObject(id);
    if (object == nullptr || !object->Active) return mEnd();
    mObject = object;
    return mObject;
}

Script::clsEffectObj* gSelectEffectObject(int32_t id) {
    clsScriptEffectIterator it;
    return it.mFirst(id);
}

void gUpdateEffectObjects() {
    for (Script::clsEffectObj& object : g_EffectObjects) {
        if (object.Active) object.mUpdateDefault();
    }
}

void gReleaseAllEffectObjects() {
    // Runs on inactive objects too, so mRelease can be entered with a null Model.
    for (Script::clsEffectObj& object : g_EffectObjects) object.mRelease();
}

bool gGetEffectObjectPosition(int32_t index, float out[3]) {
    Script::clsEffectObj* object = gGetEffectObject(index);
    // Active is not tested, unlike in gSelectEffectObject: an object without a model still reports
    // its position.
    if (object == nullptr) return false;
    object->mGetPosition(out);
    return true;
}

int32_t gPlaceScriptEffect(clsScriptWork* work, Script::clsEffectObj* object, int32_t targetId,
                           const float position[3], int32_t a, int32_t b, int32_t c, int32_t d, int32_t scale,
                           int32_t speed, int32_t loopCount, uint8_t mirror) {
    // Accepts both id forms: 105 and 10105 both end as n = 105.
    const int32_t t = targetId < 10001 ? targetId + 10000 : targetId;
    const int32_t n = t - 10000;
    const bool participant = (n >= 101 && n <= 110) || n == 151 || (n >= 160 && n <= 191);
    // Tested before the object, so -2 wins over -1 when both apply.
    if (participant && gResolveScriptUnit(n, work) == nullptr) return -2;
    if (object == nullptr) return -1;
    const float facing = work != nullptr ? static_cast<float>(work->mGetRootSubFacing()) * 3.1415927f / 180.0f : 0.0f;
    // Success means the object has a model, which the direct uses of Model below rely on.
    if (object->mPlace(position, facing, a, b, c, d, loopCount) != 0) return -1;
    const float s = static_cast<float>(scale) / 10.0f;
    // Tenths of a percent to percent: 1000 gives 100, stored as 1.0, or -1.0 on x when mirrored.
    object->mSetScale(mirror ? -s : s, s, s, 0, mirror);
    gVec4FadeStart(&object->RotationFade, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    object->mCopyRotationNow();
    gVec4FadeStart(&object->NodeRotationFade, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (float& r : object->Model->mModel.mSecondRotation) r = 0.0f;
    // Needs the zeroed fade above, since mGetRotation reads the fade and not the model.
    if (object->RotationFollows) object->mRebuildMatrix();
    // 1000 is normal speed, 1.0.
    object->Model->mModel.mSpeed = static_cast<float>(speed) / 10.0f / 100.0f;
    return 0;
}

clsTraceObj* gResolveScriptFollowedObject(clsScriptWork* work, int32_t id, float v[4]) {
    // Units and actors are tried first, and this call also fills v; effect ids are looked at only
    // when it names no actor. 10705 and 705 both lead to effect object 5.
    if (ChrAnmObj* actor = gResolveScriptPosition(work, id, v)) return actor;
    const int32_t n = id > 10000 ? id - 10000 : id;
    if (n >= kEffectObjectIdBase && n < kEffectObjectIdBase + kEffectObjectCount)
        return gGetEffectObject(n - kEffectObjectIdBase);
    return nullptr;
}

clsTraceObj* gResolveScriptTraceObject(int32_t id, clsScriptWork* work) {
    if (ChrAnmObj* actor = gResolveScriptActor(id, work)) return actor;
    if (id >= kEffectObjectIdBase && id < kEffectObjectIdBase + kEffectObjectCount)
        return gGetEffectObject(id - kEffectObjectIdBase);
    return nullptr;
}
