#pragma once
// The 128 script effect objects: trace objects that each carry one model of
// the model-effect pool. They move like other game objects, hang in trace
// trees under characters or one another (passing their own rotation and
// scale on to what hangs under them when they follow), and fade their
// colour, scale and rotations into the model every update. Effect commands
// address them as ids 0-127, other script commands as object ids 700-827.
// Main thread only.

#include <cstdint>

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/traceobj/traceobj.h"

class clsScriptWork;
struct stcModelEffect;

inline constexpr int32_t kEffectObjectCount = 128;
inline constexpr int32_t kEffectObjectIdBase = 700;

namespace Script {

struct clsEffectObj : public clsTraceObj {
    clsEffectObj();
    ~clsEffectObj() override = default;

    uint32_t mGetKindMask() const override { return kKindMoveObj | kKindTraceObj | kKindEffectObj; }
    void mOnPositionSet() override;
    void mDetach() override;
    void mApplyWorldPosition(const float position[3], const float* matrixOrOffset) override;
    void mPostUpdate() override;
    void mGetScale(float out[3]) override;
    void mGetRotation(float out[3]) override;
    // The per-frame update: nothing while it hangs under a parent (the
    // parent places it), else motion, fades and the objects hung under it.
    virtual void mUpdateDefault();

    // Attaches a model of the effect id (releasing one attached before); a
    // full pool or an id the effect table has not decoded leaves the object
    // inactive.
    void mAttachEffect(int32_t effectId);
    // Out of any tree, motion stopped, model released, inactive.
    void mRelease();
    // Detaches (nothing baked) and sets the position; -1 without a model,
    // else faces the model, stops falling, sets its loop count and range: 0.
    int32_t mPlace(const float position[3], float facing, int32_t rangeA, int32_t rangeB, int32_t rangeC,
                   int32_t rangeD, int32_t loopCount);
    void mStartMotion();
    // Scale in percent; frames 0 writes it into the model at once.
    void mSetScale(float x, float y, float z, int32_t frames, uint8_t mirror);
    // Hangs under the parent at the offset; false when nothing was hung.
    bool mAttachTo(clsTraceObj* parent, const float offset[3]);
    void mSetModelActive(bool on);
    void mSetFrame(int32_t frame);
    void mSetHoldFrames(int16_t frames);
    // The model's facing in quarter turns, 0-3; 0 without a model.
    int32_t mGetQuadrant() const;

    // Copies of the current fade values into the model, as the commands
    // that set a value at once do.
    void mCopyScaleNow();
    void mCopyRotationNow();
    void mCopyNodeRotationNow();
    void mCopyNodeScaleNow();
    void mCopyColourNow();

    stcModelEffect* Model;
    int32_t Active;
    int32_t DepthValue;
    float WorldPos[3];
    stcVec4Fade ColourFade;
    stcVec4Fade RotationFade;
    stcVec4Fade NodeRotationFade;
    stcVec4Fade ScaleFade;
    stcVec4Fade NodeScaleFade;
    uint8_t ScaleFollows;
    uint8_t RotationFollows;
    uint8_t InheritScale;
    uint8_t InheritRotation;
    uint8_t MirrorScaleX;

private:
    int32_t mQuadrantUnmasked() const;
    // The model's scale from the current scale fade and, with InheritScale,
    // the parents' scale; the model's node rotation likewise.
    void mInheritedScale(int32_t quadrant, float out[3]);
    void mInheritedNodeRotation(int32_t quadrant, float out[3]);
};

}  // namespace Script

extern Script::clsEffectObj g_EffectObjects[kEffectObjectCount];

// Object id (0-127), null for any other value.
Script::clsEffectObj* gGetEffectObject(int32_t id);
// The loop the effect and effect-object commands run over the objects an
// id operand names. An id names at most one: mFirst yields the object of
// that id when it exists and has an effect (is active), else the loop ends
// at once; mNext always ends it. An ended iterator yields null.
class clsScriptEffectIterator {
public:
    Script::clsEffectObj* mFirst(int32_t id);
    Script::clsEffectObj* mNext() { return mEnd(); }
    Script::clsEffectObj* mCurrent() const { return mObject; }
    // The ended iterator.
    Script::clsEffectObj* mEnd() {
        mReset();
        return nullptr;
    }
    void mReset() { mObject = nullptr; }

private:
    Script::clsEffectObj* mObject = nullptr;
};
// The objects an effect command selects: the first step of the loop.
Script::clsEffectObj* gSelectEffectObject(int32_t id);
// The game frame's step: every active object's update, in id order.
void gUpdateEffectObjects();
// Releases every object (their models go back to the pool).
void gReleaseAllEffectObjects();
// The position of effect object `index` for the script position targets:
// false when there is none.
bool gGetEffectObjectPosition(int32_t index, float out[3]);

// (x, z) turned by r quarter turns: 1 or -3 gives (z, -x), 2 or -2 (-x, -z),
// 3 or -1 (-z, x).
void gRotateXZByQuadrant(float pair[2], int32_t r);

// Places an effect object for a script command (scale and speed in tenths
// of a percent): 0 placed, -1 no object, -2 an action-actor target without
// a unit.
int32_t gPlaceScriptEffect(clsScriptWork* work, Script::clsEffectObj* object, int32_t targetId,
                           const float position[3], int32_t rangeA, int32_t rangeB, int32_t rangeC, int32_t rangeD,
                           int32_t scale, int32_t speed, int32_t loopCount, uint8_t mirror);

// A script object id as a trace object: battle units and event actors as
// the actor ids name them, effect objects 700-827; null otherwise.
clsTraceObj* gResolveScriptTraceObject(int32_t id, clsScriptWork* work);
// The position target as the commands that follow an object take it: `v`
// receives the position as gResolveScriptPosition gives it, and the object
// followed is the one whose position was used, or the effect object that
// ids 700-827 (10700-10827) name; null for a special point.
clsTraceObj* gResolveScriptFollowedObject(clsScriptWork* work, int32_t id, float v[4]);
