/*
 * Walks the characters a script selector names and gives the position that belongs to each. mBegin
 * puts the cursor on the first match and mNext on the following one; a null mIterator in the
 * cursor marks the end. Group selectors go through mSeek, which scans on from an index, while
 * another id yields one object at most. The action and the participant marks are read again at
 * each step, so changes made during the walk affect what follows. A position target is resolved
 * once when it is built, unless it depends on the object being visited.
 */
#include "game/rt560e/game/script/script_selector.h"

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_position.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/game/script/script_work.h"

namespace {

// Values that select a whole group; a selector outside these is looked up as the id of a single
// object.
constexpr int32_t kSelectTargets = 202;
constexpr int32_t kSelectActionUnits = 215;
constexpr int32_t kSelectOutside = 10000;
constexpr int32_t kSelectActionUnitsFrom1 = 20000;
constexpr int32_t kSelectEventActors = 25000;
constexpr int32_t kSelectAllUnits = 30000;
constexpr int32_t kSlotCount = kScriptTargetMarks;

ChrAnmObj* SelUnitObject(int32_t index) {
    const stcScriptServices& s = gScriptServices();
    if (index < 0 || index >= kScriptBattleUnitCount || s.mGetUnitObject == nullptr) return nullptr;
    return s.mGetUnitObject(index);
}

int32_t SelSlotUnit(const clsScriptWork* work, int32_t slot) {
    const stcScriptServices& s = gScriptServices();
    if (work == nullptr || work->Action == nullptr || s.mGetActionSlotUnit == nullptr) return -1;
    return s.mGetActionSlotUnit(work->Action, slot);
}

ChrAnmObj* SelLookup(eScriptResolver resolver, int32_t id, clsScriptWork* work) {
    switch (resolver) {
        case eScriptResolver::kUnits: return gResolveScriptUnit(id, work);
        case eScriptResolver::kActors: return gResolveScriptActor(id, work);
        case eScriptResolver::kObjects: return gResolveScriptObject(id, work);
    }
    return nullptr;
}

void SelObjectPosition(ChrAnmObj* object, bool current, float out[3]) {
    const stcScriptServices& s = gScriptServices();
    out[0] = out[1] = out[2] = 0.0f;
    if (s.mGetObjectPosition != nullptr) s.mGetObjectPosition(object, current, out);
}

}  // namespace

// Counts up to the first negative entry, so targets behind a gap are not included.
int32_t clsScriptCharaIterator::mTargetCount() const {
    const stcScriptServices& s = gScriptServices();
    if (mWork == nullptr || mWork->Action == nullptr || s.mGetActionTarget == nullptr) return 0;
    int32_t n = 0;
    while (n < kSlotCount && s.mGetActionTarget(mWork->Action, n) >= 0) ++n;
    return n;
}

// A unit is held back only when it is a participant of the work and already marked. Flag 4095, a
// missing work or a missing service lets every unit pass.
bool clsScriptCharaIterator::mPassesParticipantTest(int32_t unitIndex) const {
    if (mWork == nullptr || gCheckGameFlag(4095) != 0) return true;
    const stcScriptServices& s = gScriptServices();
    if (s.mGetBattleUnit == nullptr) return true;
    const int32_t position = mWork->mFindParticipant(s.mGetBattleUnit(unitIndex));
    return position < 0 || !mWork->mIsParticipantMarked(position);
}

void clsScriptCharaIterator::mBegin(stcScriptCharaCursor* cursor) {
    cursor->mIterator = this;
    cursor->mObject = nullptr;
    cursor->mIndex = 0;
    switch (mSelector) {
        case kSelectTargets:
        case kSelectActionUnits:
            if (mWork == nullptr || mWork->Action == nullptr) {
                cursor->mIterator = nullptr;
                return;
            }
            return mSeek(cursor, 0);
        // Starting the scan at 1 leaves unit 0 out.
        case kSelectActionUnitsFrom1: return mSeek(cursor, 1);
        case kSelectOutside:
        case kSelectEventActors:
        case kSelectAllUnits: return mSeek(cursor, 0);
        default: break;
    }
    ChrAnmObj* object = SelLookup(mResolver, mSelector, mWork);
    // A single id gets the same mark test as the groups; a negative place means it is no
    // participant and is not held back.
    const bool marked = mWork != nullptr && gCheckGameFlag(4095) == 0 && [this] {
        const int32_t position = mWork->mGetParticipant(mSelector);
        return position >= 0 && mWork->mIsParticipantMarked(position);
    }();
    if (object == nullptr || marked) {
        cursor->mIterator = nullptr;
        return;
    }
    cursor->mObject = object;
}

void clsScriptCharaIterator::mNext(stcScriptCharaCursor* cursor) {
    switch (mSelector) {
        case kSelectTargets:
        case kSelectActionUnits:
        case kSelectActionUnitsFrom1:
        case kSelectOutside:
        case kSelectEventActors:
        // Goes on behind the last match; the same index would find the same object again.
        case kSelectAllUnits: return mSeek(cursor, cursor->mIndex + 1);
        default:
            // A single id has nothing to follow, so the walk ends after its one object.
            cursor->mIterator = nullptr;
            cursor->mObject = nullptr;
            return;
    }
}

// Scans from index to the first object that fits and stores it with its index. The index means a
// target slot, an event actor or a battle unit depending on the selector.
void clsScriptCharaIterator::mSeek(stcScriptCharaCursor* cursor, int32_t index) {
    // Cleared up front, so a scan that finds nothing leaves no object from the step before.
    cursor->mObject = nullptr;
    if (mSelector == kSelectTargets) {
        const int32_t count = mTargetCount();
        // Slot 0 is tried even when the action lists no targets; later slots need the count. With
        // 3 targets the slots 0 to 2 are tried, with none only slot 0.
        for (; index < kSlotCount && (index == 0 || index < count); ++index) {
            const int32_t unit = SelSlotUnit(mWork, index);
            if (unit < 0 || !mPassesParticipantTest(unit)) continue;
            ChrAnmObj* object = SelUnitObject(unit);
            if (object == nullptr) continue;
            cursor->mObject = object;
            cursor->mIndex = index;
            return;
        }
    } else if (mSelector == kSelectEventActors) {
        // With the unit resolver this selection is empty.
        if (mResolver != eScriptResolver::kUnits) {
            for (; index < kScriptEventActorCount; ++index) {
                ChrAnmObj* object = SelLookup(mResolver, 1000 + index, mWork);
                if (object == nullptr) continue;
                cursor->mObject = object;
                cursor->mIndex = index;
                return;
            }
        }
    } else {
        for (; index < kScriptBattleUnitCount; ++index) {
            if (!mPassesParticipantTest(index)) continue;
            // Without a work no unit is a member, so the outside selection takes every unit that
            // has an object and the action selections take none.
            const bool member = mWork != nullptr && mWork->mIsActionUnit(index);
            if (mSelector == kSelectOutside && member) continue;
            if ((mSelector == kSelectActionUnits || mSelector == kSelectActionUnitsFrom1) && !member) continue;
            ChrAnmObj* object = SelUnitObject(index);
            if (object == nullptr) continue;
            cursor->mObject = object;
            cursor->mIndex = index;
            return;
        }
    }
    // Reached only when no match was stored, since each match returns above.
    cursor->mIterator = nullptr;
}

int32_t clsScriptCharaIterator::mGetUnitIndex(const stcScriptCharaCursor& cursor) const {
    if (cursor.mObject == nullptr || mWork == nullptr) return -1;
    // For targets the cursor holds a slot of the action, which has to be translated into the unit
    // index.
    if (mSelector == kSelectTargets) return SelSlotUnit(mWork, cursor.mIndex);
    return cursor.mIndex;
}

bool clsScriptCharaIterator::mIsActionMember(const stcScriptCharaCursor& cursor) const {
    if (cursor.mObject == nullptr || mWork == nullptr) return false;
    // These ids count as members by their number alone, without asking the action.
    if ((mSelector >= 101 && mSelector <= 110) || mSelector == 151 || (mSelector >= 160 && mSelector <= 191)) {
        return true;
    }
    return mWork->mIsActionUnit(mGetUnitIndex(cursor));
}

bool clsScriptCharaIterator::mIsEventActorSelection(const stcScriptCharaCursor& cursor) const {
    if (cursor.mObject == nullptr) return false;
    return (mSelector >= 1000 && mSelector <= 1063) || mSelector == kSelectEventActors;
}

stcSelPositionTarget::stcSelPositionTarget(int32_t selector, clsScriptWork* work, int32_t target,
                                           const float offset[4], eScriptResolver resolver)
    : mSelector(selector), mWork(work), mTarget(target), mPerObject(false), mResolved(nullptr) {
    // Copied because the resolver adds to the array in place. Afterwards mOffset holds the
    // finished point, or still the plain offset when the target is per object.
    for (int32_t i = 0; i < 4; ++i) mOffset[i] = offset[i];
    // The remainder drops the mark for the current position, so 202 and 10202 both count as per
    // object.
    const int32_t own = target % 10000;
    if (own == kSelectTargets || own == kSelectActionUnits) {
        mPerObject = true;
        return;
    }
    mResolved = resolver == eScriptResolver::kObjects ? gResolveScriptPosition(work, target, mOffset)
                                                      : gResolveScriptPositionActor(work, target, mOffset);
}

// Gives the stored point for a fixed target, the same for each object. For a per-object target it
// turns the offset and adds the object's position; a null object leaves the turned offset and
// returns null.
ChrAnmObj* stcSelPositionTarget::mPositionFor(ChrAnmObj* object, float out[4]) const {
    for (int32_t i = 0; i < 4; ++i) out[i] = mOffset[i];
    if (!mPerObject) return mResolved;
    // The turn is made here because the constructor returned before the resolver, which otherwise
    // does it, was called.
    if (mWork != nullptr) {
        float xz[2] = {out[0], out[2]};
        mWork->mRotateByFacing(xz);
        out[0] = xz[0];
        out[2] = xz[1];
    }
    if (object == nullptr) return nullptr;
    float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SelObjectPosition(object, mTarget > 9999, at);
    gScriptVecAdd(out, at);
    return object;
}
