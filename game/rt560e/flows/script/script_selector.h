#pragma once
// Character selectors: the signed 16-bit operand of the character, motion,
// moving-object and battle commands that names one object or a group. A
// command iterates over the objects a selector names and applies its effect
// to each, in this order:
//   202    the targets of the work's battle action, by target slot
//   215    the battle units among the action's actors and targets
//   20000  the same from unit 1 (unit 0 is never visited)
//   10000  the battle units outside the action (every unit without one)
//   25000  the event actors 1000-1095
//   30000  every battle unit
//   other  the one object the resolver gives for the id
// A unit standing in the action's target list at a marked (defeated)
// position is passed over, unless game flag 4095 is set.

#include <cstdint>

class ChrAnmObj;
class clsScriptWork;

// How a selector's single ids are looked up: battle units only, actors
// (units, then event actors) or objects (actors, then effect objects).
enum class eScriptResolver : uint8_t { kUnits, kActors, kObjects };

class clsScriptCharaIterator;

// One iteration, held by the command: the iterator (null once ended), the
// selected object and the running index.
struct stcScriptCharaCursor {
    clsScriptCharaIterator* mIterator = nullptr;
    ChrAnmObj* mObject = nullptr;
    int32_t mIndex = 0;
};

class clsScriptCharaIterator {
public:
    clsScriptCharaIterator(int32_t selector, clsScriptWork* work, eScriptResolver resolver = eScriptResolver::kActors)
        : mSelector(selector), mWork(work), mResolver(resolver) {}

    // The first selected object, or the cursor ended at once.
    void mBegin(stcScriptCharaCursor* cursor);
    // The next selected object, or the cursor ended.
    void mNext(stcScriptCharaCursor* cursor);

    // -1 without an object or work; the battle unit of the current target
    // for 202; otherwise the cursor index.
    int32_t mGetUnitIndex(const stcScriptCharaCursor& cursor) const;
    // Single ids 101-110, 151 and 160-191 always; otherwise whether the
    // selection's unit is among the actors or targets of the action.
    bool mIsActionMember(const stcScriptCharaCursor& cursor) const;
    // The selector names event actors 1000-1063, or is 25000.
    bool mIsEventActorSelection(const stcScriptCharaCursor& cursor) const;

    int32_t mSelector;
    clsScriptWork* mWork;
    eScriptResolver mResolver;

private:
    // Moves from `index` (inclusive) to the next object; ends otherwise.
    void mSeek(stcScriptCharaCursor* cursor, int32_t index);
    bool mPassesParticipantTest(int32_t unitIndex) const;
    int32_t mTargetCount() const;
};

// The selection position target: a position target id and an offset that
// commands take beside a selector. Targets 202 and 215 (and 10202, 10215)
// stand for each selected object's own position; any other target resolves
// once, when the selection position target is made.
struct stcSelPositionTarget {
    stcSelPositionTarget(int32_t selector, clsScriptWork* work, int32_t target, const float offset[4],
                         eScriptResolver resolver = eScriptResolver::kObjects);

    // The position for one selected object: the resolved point (and its
    // object), or, per object, the offset turned with the root's facing
    // plus the object's position (the object returned; none: the turned
    // offset and null).
    ChrAnmObj* mPositionFor(ChrAnmObj* object, float out[4]) const;

    int32_t mSelector;
    clsScriptWork* mWork;
    int32_t mTarget;
    float mOffset[4];
    bool mPerObject;
    ChrAnmObj* mResolved;
};

// The two-target form of the commands that move between two positions.
struct stcSelPositionTarget2 {
    stcSelPositionTarget2(int32_t selector, clsScriptWork* work, int32_t target0, const float offset0[4],
                          int32_t target1, const float offset1[4])
        : mFirst(selector, work, target0, offset0), mSecond(selector, work, target1, offset1) {}
    stcSelPositionTarget mFirst;
    stcSelPositionTarget mSecond;
};
