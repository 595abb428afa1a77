// The character motion commands (0x65): motions by code or id with a
// facing, animation speed, pausing, restarting and waiting for a motion's
// end, and the 2D animation's offset, rotation and scale or the 3D model's
// rotation and scale.

#include <cstdlib>

#include "anm/anm_play.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/class_motion_table.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/flows/script/chara/chara_common.h"
#include "game/rt560e/flows/script/chara/chara_handlers.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/game_camera.h"

namespace Script {
namespace CharaHandlers {

using namespace CharaCommon;

namespace {

constexpr int32_t kMotionMirror = 6;  // switch 0x65f0

bool Mirrored(D* d) { return d->mMirror[kMotionMirror] != 0; }

// Works in 32 bits, so even -32768 can be negated without overflow.
int32_t MotionFlip(D* d, int32_t v) { return Mirrored(d) ? -v : v; }

// The facing code, then the motion at frame 0 switched at once
// (transition 0) or through a one-frame transition that keeps the time.
void FacingAndMotion(D* d, C* c, ChrAnmObj* o, short motion, signed char code, uint8_t state, bool blend) {
    // Facing and mDirMode are set first, so that the motion is started with the new direction
    // already in place.
    ApplyFacingCode(c, o, code, Mirrored(d));
    o->mDirMode = state;
    o->mSetMotion(&g_GameCamera, motion, blend, blend ? 1 : 0);
}

// The scale factor of an animation's 2D units: offsets and pivots scale
// by 3 / s.
float UnitScale(const ChrAnmObj* o) {
    // A factor of 1.5 gives 2 and a factor of 3 gives 1; a factor of 0 counts as 1 to avoid the
    // division. The object must have an animation, which the callers check first.
    const float s = o->mAnim->mGetScaleFactor();
    return s != 0.0f ? 3.0f / s : 3.0f;
}

// Brings an angle into -180 to 180: 270 becomes -90 and 540 becomes 180. Both ends are kept as
// they are, so -180 is not turned into 180.
int32_t NormaliseAngle(int32_t angle) {
    int32_t a = angle % 360;
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

void Rotate(D* d, C* c, short sel, short frames, short px, short py, short angle, bool shorter) {
    // Mirroring flips the picture sideways, so the angle and the horizontal pivot change sign
    // while the vertical pivot does not.
    const int32_t a = MotionFlip(d, angle);
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // The return leaves only this object's call; the walk goes on with the next one.
        if (o->mAnim == nullptr || o->mDisplayType == 2) return;
        const float k = UnitScale(o);
        const float pivotX = static_cast<float>(MotionFlip(d, px)) * k;
        const float pivotY = static_cast<float>(py) * k;
        // The angle is added without reduction, so its sign fixes the direction and 720 sets a
        // target two full turns away.
        if (!shorter) {
            o->mAnim->mSetRotation(static_cast<float>(o->mAnim->rotation + a), pivotX, pivotY, frames);
            return;
        }
        // From rotation 350 to angle 10, current becomes -10, the difference 20 and the target 10:
        // a turn of 20 degrees and not one of 340 the other way.
        const int32_t current = NormaliseAngle(o->mAnim->rotation);
        // Zero frames set the equivalent reduced angle at once. Without this step the timed turn
        // would start from the unreduced value, 350 in the example, and run the long way back to
        // 10.
        o->mAnim->mSetRotation(static_cast<float>(current), pivotX, pivotY, 0);
        o->mAnim->mSetRotation(static_cast<float>(current + NormaliseAngle(a - current)), pivotX, pivotY, frames);
    });
}

void Offset(D* d, C* c, short sel, short frames, short x, short y, bool relative) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (o->mAnim == nullptr || o->mDisplayType == 2) return;
        const float k = UnitScale(o);
        // The cast drops the fraction toward zero: x 5 with a factor of 1.5 gives 7, and -5 gives
        // -7.
        int32_t ox = static_cast<int32_t>(static_cast<float>(MotionFlip(d, x)) * k);
        int32_t oy = static_cast<int32_t>(static_cast<float>(y) * k);
        // Added after the scaling, because the stored offset is already in the animation's own
        // units.
        if (relative) {
            ox += o->mAnim->offsetX;
            oy += o->mAnim->offsetY;
        }
        o->mAnim->mSetOffset(ox, oy, frames);
    });
}

void Scale(D* d, C* c, short sel, short frames, short x, short y, short z) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // A 3D model receives the three operands as they are. The 2D path has no use for z and
        // turns percent into a factor.
        if (o->mHas3DModel()) {
            o->mSetModelScale(x, y, z, frames);
            return;
        }
        float sx = static_cast<float>(x);
        float sy = static_cast<float>(y);
        // The decoder's factors reach only objects with the size flag, and only while the setting
        // is 1. With mScaleX at 0.5, an x of 150 ends up as 0.75.
        if (o->mSizeFlag != 0 && d->mScaleCharacters == 1) {
            sx *= d->mScaleX;
            sy *= d->mScaleY;
        }
        o->mSetScale2D(sx / 100.0f, sy / 100.0f, frames);
    });
}

// The class motion table's row for a class: the group of slot n and its
// restart frame; both 0 without a row.
void ClassMotionOf(int32_t classId, int32_t slot, int32_t* group, int32_t* frame) {
    *group = 0;
    *frame = 0;
    const uint8_t* row = gFindClassMotionRow(classId);
    // Slot n is the 16-bit value n + 1 of the row, low byte first, so slot 3 is read from bytes 8
    // and 9. That is why the bound is tested on slot + 1.
    if (row == nullptr || slot < 0 || slot + 1 >= kClassMotionRowValues) return;
    *group = static_cast<int16_t>(row[(slot + 1) * 2] | row[(slot + 1) * 2 + 1] << 8);
    // The restart frames of slots 0-19 fit in the row; later slots have none.
    *frame = kClassMotionFrameAt + slot < kClassMotionRowSize ? row[kClassMotionFrameAt + slot] : 0;
}

}  // namespace

int32_t PlayMotionId(D* d, C* c, short sel, short id) {
    // The mirror is applied once before the walk, so all selected objects get the same id.
    const int16_t motion = static_cast<int16_t>(MotionFlip(d, id));
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        o->mDirMode = 0;
        o->mPlayMotionId(motion, false, 0);
    });
    return 1;
}

int32_t SetMotion(D* d, C* c, short sel, short motion, signed char code) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // Classes 240 and 250 get direction mode 4 in place of the usual 1.
        const uint8_t state = o->mClassId == 240 || o->mClassId == 250 ? 4 : 1;
        FacingAndMotion(d, c, o, motion, code, state, false);
    });
    return 1;
}

int32_t SetMotionStanding(D* d, C* c, short sel, short motion, signed char code) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (gGetCharacterLifeState(o->mRecord) == 0) FacingAndMotion(d, c, o, motion, code, 1, false);
    });
    return 1;
}

int32_t SetMotionBlended(D* d, C* c, short sel, short motion, signed char code) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) { FacingAndMotion(d, c, o, motion, code, 1, true); });
    return 1;
}

int32_t ShowLayer7(D*, C* c, short sel, signed char show) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (o->mHas2DAnimation()) o->mSetLayerVisible(7, show != 0);
    });
    return 1;
}

int32_t RestartAt(D*, C* c, short sel, short frame) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (!o->mHas2DAnimation()) return;
        o->mAnim->mRestart(frame);
        // Makes the applied id agree with the current one after the time was set by hand.
        o->mAppliedMotionId = o->mMotionId;
    });
    return 1;
}

int32_t AdvanceBy(D*, C* c, short sel, short frames) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (!o->mHas2DAnimation() || o->mAnim->item == nullptr) return;
        clsAnimPlayItem* item = o->mAnim->item;
        // The seek comes last, so that it acts on the rebuilt tracks and not on the old ones.
        item->mStopChildren(item->root);
        item->mRebuildTracks();
        // Time is counted in 65536 units per frame, so 10 frames add 655360. The sum is formed in
        // 64 bits because a large frame count plus the present time can exceed 32 bits; a negative
        // count moves back.
        item->mSeek(static_cast<int32_t>(static_cast<int64_t>(frames) * 65536 + item->time));
        o->mAppliedMotionId = o->mMotionId;
    });
    return 1;
}

int32_t WaitMotionEnd(D*, C* c, short sel) {
    bool playing = false;
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // ForEachActor cannot be ended early, so once a playing object is found the rest are
        // simply passed over.
        if (playing || !o->mHas2DAnimation()) return;
        // Hidden objects and those with speed 0 do not count as playing; otherwise a paused
        // animation would hold the script for as long as it stays paused.
        if (o->mAnim->mGetKeyKind() == 0 && o->mVisible != 0 && o->mAnim->speed > 0) playing = true;
    });
    if (!playing) return 1;
    // Moves the script back by the length of this command, so that it is decoded and tested again
    // on the next run.
    c->mWork->mRewind(c->mLength);
    return 0;
}

int32_t WaitKey(D*, C* c, short actor, unsigned char mode) {
    ChrAnmObj* o = gResolveScriptActor(actor, c->mWork);
    // With nothing to watch the command ends at once, since no key could ever end the wait.
    if (o == nullptr || o->mAnim == nullptr || o->mDisplayType == 2) return 1;
    if (mode == 100) {
        stcAnmKey key;
        clsAnimPlayItem* item = o->mAnim->item;
        // The wait ends when the control key can be read and its action is 2 or more. A missing
        // play item or key counts as not there yet.
        if (item != nullptr && item->mControlKey(item->controlKey, &key) && key.action >= 2) return 1;
    }
    c->mWork->mRewind(c->mLength);
    return 0;
}

int32_t AnimSpeedById(D*, C* c, short id, signed char on) {
    const float speed = on != 0 ? 1.0f : 0.0f;
    if (id == 202) {
        // Every target of the action in list order; entries past the
        // target count name no unit.
        for (int32_t i = 0; c->mWork != nullptr && i < kScriptTargetMarks; ++i) {
            // Marks without a unit are skipped, so gaps do not end the loop.
            if (clsCharacter* unit = c->mWork->mGetTargetUnit(i)) unit->mSetAnimSpeed(speed);
        }
        return 1;
    }
    if (id < 10000) {
        if (ChrAnmObj* o = gResolveScriptActor(id, c->mWork)) o->mSetAnimSpeed(speed);
        return 1;
    }
    // Everyone is set first and the exception afterwards; in the other order the loops would
    // overwrite it. With id 10101 and on 0, all units and event actors stop and actor 101 runs at
    // 1.
    for (clsCharacter& unit : g_BattleUnits) unit.mSetAnimSpeed(speed);
    for (ChrAnmObj& actor : g_EventActors) actor.mSetAnimSpeed(speed);
    if (id > 10000) {
        // The speed is either 0 or 1 here, so the subtraction gives the opposite.
        if (ChrAnmObj* o = gResolveScriptActor(id - 10000, c->mWork)) o->mSetAnimSpeed(1.0f - speed);
    }
    return 1;
}

int32_t AnimSpeedPercent(D*, C* c, short sel, short percent) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) { o->mSetAnimSpeed(static_cast<float>(percent) / 100.0f); });
    return 1;
}

int32_t IdleMotion(D*, C* c, short sel) {
    ForEachSelected(c, sel, eScriptResolver::kUnits, [&](ChrAnmObj* o, clsScriptCharaIterator&,
                                                          stcScriptCharaCursor&) {
        // Answering true skips an inactive unit; false would end the walk for the units after it.
        if (!o->mIsActive()) return true;
        o->mSetIdleMotion();
        o->mSetWeaponLayers(false);
        if (o->mAnim != nullptr) o->mAnim->mRestart(0);
        return true;
    });
    return 1;
}

int32_t ClassMotion(D*, C* c, short actor, short motion, signed char slot) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    // Two objects are involved: the motion is chosen by the class of unit 101 and played on the
    // actor from the operand.
    ChrAnmObj* r = gResolveScriptUnit(101, c->mWork);
    // A reference unit without a record has no class to read: nothing.
    if (a == nullptr || r == nullptr || r->mRecord == nullptr) return 1;
    const stcCharaRecord* record = r->mRecord;
    const bool flag4090 = gCheckGameFlag(4090) != 0;
    // With form 0 and flag 4090 off there is no class lookup: the operand itself is the motion id
    // and the slot is ignored.
    if (record->formId == 0 && !flag4090) {
        a->mDirMode = 0;
        a->mMotionId = motion;
        if (a->mDisplayType != 2 && a->mAnim != nullptr) a->mAnim->mChangeAnimation(motion, false, 0);
        return 1;
    }
    // Flag 4090 makes the record's class the key to the table even when a form is set.
    const int32_t classId = flag4090 ? record->classId : record->formId;
    int32_t group = 0;
    int32_t frame = 0;
    ClassMotionOf(classId, slot, &group, &frame);
    // The group supplies the leading digits and the operand only its last one: group 123 with
    // motion 4 gives 1234, and with motion -14 gives -1234. Without a table row the group is 0 and
    // just the digit remains.
    int32_t m = group * 10 + std::abs(static_cast<int32_t>(motion)) % 10;
    // Bit 15 is the sign of the 16-bit operand, which the absolute value above has removed.
    if ((static_cast<uint16_t>(motion) & 0x8000) != 0) m = -m;
    a->mMotionId = static_cast<int16_t>(m);
    if (a->mAnim != nullptr) {
        a->mAnim->mChangeAnimation(m, false, 0);
        // Must follow the change of animation, because the frame belongs to the new motion.
        a->mAnim->mRestart(frame);
    }
    return 1;
}

int32_t ClassMotionSelected(D* d, C* c, short sel, short motion, signed char code, signed char slot) {
    ChrAnmObj* r = gResolveScriptUnit(101, c->mWork);
    // A reference unit without a record has no class to read: nothing.
    if (r == nullptr || r->mRecord == nullptr) return 1;
    const int32_t form = r->mRecord->formId;
    if (form != 0) {
        const uint8_t* row = gFindClassMotionRow(form);
        // A form without a row or with a slot out of range changes nothing, not even the facing.
        if (row == nullptr || slot < 0 || slot + 1 >= kClassMotionRowValues) return 1;
        // The row's value is used as the whole motion here, not as a group to be multiplied by 10
        // as in ClassMotion, and the motion operand is ignored.
        const int16_t m = static_cast<int16_t>(row[(slot + 1) * 2] | row[(slot + 1) * 2 + 1] << 8);
        ForEachActor(c, sel, [&](ChrAnmObj* o) {
            ApplyFacingCode(c, o, code, Mirrored(d));
            o->mSetMotion(&g_GameCamera, m, false, 0);
        });
        return 1;
    }
    // Form 0 has no row to consult, so the command acts like a plain SetMotion with direction mode
    // 1 for all classes.
    ForEachActor(c, sel, [&](ChrAnmObj* o) { FacingAndMotion(d, c, o, motion, code, 1, false); });
    return 1;
}

int32_t ScaleXYZ(D* d, C* c, short sel, short frames, short x, short y, short z) {
    Scale(d, c, sel, frames, x, y, z);
    return 1;
}

int32_t ScaleXY(D* d, C* c, short sel, short frames, short x, short y) {
    Scale(d, c, sel, frames, x, y, x);
    return 1;
}

int32_t AnimScale(D*, C* c, short sel, short frames, short x, short y) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // Sets the animation's scale directly, without the decoder's size factors that Scale
        // applies.
        if (!o->mHas3DModel() && o->mAnim != nullptr)
            o->mAnim->mSetScale(static_cast<float>(x) / 100.0f, static_cast<float>(y) / 100.0f, frames);
    });
    return 1;
}

int32_t RotateBy(D* d, C* c, short sel, short frames, short px, short py, short angle) {
    Rotate(d, c, sel, frames, px, py, angle, false);
    return 1;
}

int32_t RotateByLong(D* d, C* c, short sel, short frames, short px, short py, short angle) {
    // With 0 frames this still asks for a one-frame turn, where RotateBy would pass 0 on. The cast
    // is needed because the sum is an int.
    Rotate(d, c, sel, static_cast<short>(frames + 1), px, py, angle, false);
    return 1;
}

int32_t RotateTo(D* d, C* c, short sel, short frames, short px, short py, short angle) {
    Rotate(d, c, sel, frames, px, py, angle, true);
    return 1;
}

int32_t RotateToLong(D* d, C* c, short sel, short frames, short px, short py, short angle) {
    Rotate(d, c, sel, static_cast<short>(frames + 1), px, py, angle, true);
    return 1;
}

int32_t OffsetBy(D* d, C* c, short sel, short frames, short x, short y) {
    Offset(d, c, sel, frames, x, y, true);
    return 1;
}

int32_t OffsetByLong(D* d, C* c, short sel, short frames, short x, short y) {
    Offset(d, c, sel, static_cast<short>(frames + 1), x, y, true);
    return 1;
}

int32_t OffsetTo(D* d, C* c, short sel, short frames, short x, short y) {
    // The false flag leaves the present offset out, so running the command twice gives the same
    // place.
    Offset(d, c, sel, frames, x, y, false);
    return 1;
}

int32_t OffsetToLong(D* d, C* c, short sel, short frames, short x, short y) {
    Offset(d, c, sel, static_cast<short>(frames + 1), x, y, false);
    return 1;
}

int32_t ModelRotate(D* d, C* c, short sel, short frames, short x, short y, short z) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // Objects without a 3D model are passed over; their rotation belongs to the Rotate
        // commands.
        if (o->mHas3DModel())
            o->mSetModelRotation(x, static_cast<float>(MotionFlip(d, y)), static_cast<float>(MotionFlip(d, z)), frames);
    });
    return 1;
}

}  // namespace CharaHandlers
}  // namespace Script
