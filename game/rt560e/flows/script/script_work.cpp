/*
 * Runs event scripts as a tree of works. mInit clears a work and, given a parent, hangs it behind
 * that parent's other children. Each frame mRun goes through the children first and frees those
 * that ended, then tests the work's own wait and decodes commands until the step budget or the
 * decoder stops it. The facing belongs to the root, and other works hold copies of it. Input,
 * voices, the camera and the battle action are reached through the service table, where an entry
 * that is not set gives a neutral answer such as false, 0, -1 or null.
 */
#include "game/rt560e/flows/script/script_work.h"

#include <cmath>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_services.h"

namespace {

// Without the service no press is ever seen, so a button wait can then end only through
// auto-advance.
bool Press() {
    const stcScriptServices& services = gScriptServices();
    return services.mIsPress != nullptr && services.mIsPress();
}

void ConsumeInput() {
    const stcScriptServices& services = gScriptServices();
    if (services.mDisableInputThisFrame != nullptr) services.mDisableInputThisFrame();
}

void StopVoice(int32_t channel) {
    const stcScriptServices& services = gScriptServices();
    if (services.mStopMsgVoice != nullptr) services.mStopMsgVoice(channel);
}

bool VoicePlaying(int32_t channel) {
    const stcScriptServices& services = gScriptServices();
    return services.mIsMsgVoicePlaying != nullptr && services.mIsMsgVoicePlaying(channel);
}

float ReferenceYaw() {
    const stcScriptServices& services = gScriptServices();
    return services.mGetCameraReferenceYaw != nullptr ? services.mGetCameraReferenceYaw() : 0.0f;
}

int32_t ActionFacing(const stcBattleAction* action) {
    const stcScriptServices& services = gScriptServices();
    return action != nullptr && services.mGetActionFacing != nullptr ? services.mGetActionFacing(action) : 0;
}

}  // namespace

// Adds the camera yaw, converted to degrees, to the facing and counts quarter turns with an offset
// of one. Facing 0 with yaw 0 gives 90 / 90 = 1, and facing 270 gives 360 / 90 = 4, which wraps to
// 0.
int32_t gScriptFacingQuadrant(int32_t facing, float yaw) {
    int32_t angle = facing % 360;
    if (angle < 0) angle += 360;
    // floor, not truncation, keeps the quarters equally wide below zero: facing 0 with yaw -2.0
    // gives about -24.6 / 90, which floors to -1 and ends as quadrant 3.
    const double turns =
        std::floor((static_cast<double>(angle) + static_cast<double>(yaw) * 180.0 / 3.1415927 + 90.0) / 90.0);
    const int32_t quadrant = Script::gTruncToInt32(turns) % 4;
    return quadrant < 0 ? quadrant + 4 : quadrant;
}

// The old links are overwritten, not undone, so a work that still hangs in a tree has to go
// through mUnlink before it is initialised again.
void clsScriptWork::mInit(stcBattleAction* action, clsScriptWork* parent) {
    Prev = Next = Parent = Child = nullptr;
    Actor = nullptr;
    Cursor = nullptr;
    CodeStart = nullptr;
    CodeEnd = nullptr;
    Number = 0;
    WaitCount = 0;
    ScriptIndex = -1;
    Slot = -1;
    BaseYaw = 0.0f;
    std::memset(TargetMarks, 0, sizeof TargetMarks);
    TaskCallback = nullptr;
    Rewound = 0;
    WaitMode = 0;
    Detached = 0;
    for (float& value : Registers) value = 0.0f;
    for (int32_t i = 0; i < kScriptLoopDepth; ++i) {
        LoopCounters[i] = 0;
        LoopLimits[i] = 0;
        LoopStarts[i] = nullptr;
    }
    LoopDepth = 0;
    RunMode = 0;

    Action = action;
    if (action != nullptr) {
        const stcScriptServices& services = gScriptServices();
        // Provisional for a child: the root's facing replaces it below, while Side stays the one
        // taken from the action.
        Facing = SubFacing = ActionFacing(action);
        Side = services.mGetActionSide != nullptr ? services.mGetActionSide(action) : 0;
    } else {
        Facing = SubFacing = 0;
        Side = 0;
    }

    if (parent == nullptr) {
        FacingQuadrant = gScriptFacingQuadrant(Facing, ReferenceYaw());
        return;
    }
    // Both facings of a child start from the root's main Facing, so a SubFacing set apart on the
    // root is not inherited.
    clsScriptWork* root = parent->mGetRoot();
    FacingQuadrant = root->FacingQuadrant;
    Facing = SubFacing = root->Facing;
    if (parent == this) return;
    mUnlink();
    Parent = parent;
    if (parent->Child == nullptr) {
        parent->Child = this;
        return;
    }
    // Appending at the tail makes siblings run in the order they were started, since mRun walks
    // from Child along Next.
    clsScriptWork* last = parent->Child;
    while (last->Next != nullptr) last = last->Next;
    last->Next = this;
    Prev = last;
}

// Closes the gap between the siblings and moves the parent's Child on when this was the first one.
// The work's own Child is left alone, so its subtree stays attached to it.
void clsScriptWork::mUnlink() {
    if (Prev != nullptr) Prev->Next = Next;
    if (Next != nullptr) Next->Prev = Prev;
    if (Parent != nullptr && Parent->Child == this) Parent->Child = Next;
    Prev = Next = Parent = nullptr;
}

// Climbs to the top level and then to the front of the sibling chain there. If top-level works are
// chained through Prev, they all share the first one as root, and with it its facing and run mode.
clsScriptWork* clsScriptWork::mGetRoot() {
    clsScriptWork* work = this;
    while (work->Parent != nullptr) work = work->Parent;
    while (work->Prev != nullptr) work = work->Prev;
    return work;
}

int32_t clsScriptWork::mRun() {
    for (clsScriptWork* child = Child; child != nullptr;) {
        // Read before the child runs, because an ended child is freed and its Next can no longer
        // be used.
        clsScriptWork* next = child->Next;
        if (child->mRun() != 0) {
            gFreeScriptWork(child);
            if (script.AllReset != 0) {
                ZANT_ASSERT(!script.AllReset);
                gRunScriptResetRequest();
            }
        }
        child = next;
    }
    // In root run mode 2 no work of the tree decodes commands. Each work ends once its children
    // are gone, so the tree empties from the leaves upwards.
    if (mGetRootRunMode() == 2) return Child == nullptr ? 1 : 0;

    int32_t ended = 0;
    const stcScriptServices& services = gScriptServices();
    const bool paused = services.mIsGamePaused != nullptr && services.mIsGamePaused();
    // The pause test comes first, so during a pause mIsWaiting is not called: frame waits do not
    // count down and no press is consumed. Children have already run by then and make the same
    // test for themselves.
    if (!paused && !mIsWaiting()) {
        // A step over its budget goes on from here next frame.
        while (gTakeScriptStepCommand(this) && script.mDecoder.mDecode(&ended, this) != 0) {
        }
    }
    return ended;
}

// Three waits share this test: mode 1 holds for a press or auto-advance, mode 2 with a count of
// 9999 holds while a message voice plays, and any other positive count runs down by one per call.
// It changes state, so it must be called just once per frame.
bool clsScriptWork::mIsWaiting() {
    if (WaitMode == 1) {
        if (!Press() && !script.mIsAutoAdvanceDue()) return true;
        // The press that ends the wait is used up here, so that commands decoded later in this
        // frame do not react to it as well.
        ConsumeInput();
        // There are two voice channels, 0 and 1, so 1 - channel stops the one that is not current
        // and lets the current one go on.
        StopVoice(1 - script.mGetVoiceChannel());
        script.TextLineCount = 0;
        WaitMode = 0;
        return false;
    }
    auto endWait = [this]() {
        ConsumeInput();
        WaitCount = 0;
        WaitMode = 0;
        StopVoice(0);
        StopVoice(1);
        return false;
    };
    // 9999 is a marker here and is not counted down. The wait ends when both channels are silent,
    // or earlier on a press or auto-advance.
    if (WaitMode == 2 && WaitCount == 9999) {
        const bool playing = VoicePlaying(0) || VoicePlaying(1);
        if (playing && !Press() && !script.mIsAutoAdvanceDue()) return true;
        return endWait();
    }
    if (WaitCount <= 0) return false;
    // A count of 3 holds the work for three calls (3 to 2, 2 to 1, 1 to 0), and the fourth call
    // lets it go on. The call that reaches 0 still returns true.
    --WaitCount;
    // Only mode 2 lets a press cut the count short; a plain frame wait runs its full length.
    if (WaitMode == 2 && Press()) return endWait();
    if (WaitCount == 0) WaitMode = 0;
    return true;
}

// Meant for a command that has to be tried again: with the command's own length the cursor is back
// at its start, and the next decode reads it once more. Nothing checks the result against
// CodeStart.
void clsScriptWork::mRewind(int32_t length) {
    Cursor -= length;
    Rewound = 1;
}

void clsScriptWork::mSetRegister(int32_t index, float value) {
    if (index < 0 || index >= kScriptRegisterCount) return;
    Registers[index] = value;
}

void clsScriptWork::mCopyRegisters(const float* values, int32_t count) {
    if (values == nullptr) return;
    // Only the upper end needs a clamp, since a negative count copies nothing. Registers from
    // count upwards keep their values.
    if (count > kScriptRegisterCount) count = kScriptRegisterCount;
    for (int32_t i = 0; i < count; ++i) Registers[i] = values[i];
}

// The cursor must already stand on the first command of the body, as it is stored as the place to
// return to. Both bounds are inclusive: first 0 and last 3 give four passes, with the counter at
// 0, 1, 2 and 3.
void clsScriptWork::mPushLoop(int32_t first, int32_t last) {
    if (LoopDepth >= kScriptLoopDepth) LoopDepth = kScriptLoopDepth - 1;
    const int16_t counter = static_cast<int16_t>(first < 0 ? 0 : first);
    // A limit below the counter is raised to it, so the body runs at least once: first 5 and last
    // 2 make a single pass with the counter at 5.
    const int16_t limit = static_cast<int16_t>(last < counter ? counter : last);
    LoopCounters[LoopDepth] = counter;
    LoopLimits[LoopDepth] = limit;
    LoopStarts[LoopDepth] = Cursor;
    ++LoopDepth;
}

bool clsScriptWork::mEndLoop() {
    // A loop end without an open loop is a script fault: nothing happens.
    if (LoopDepth <= 0) return true;
    const int32_t level = LoopDepth - 1;
    // The test comes before the increment, so the pass with counter equal to limit is the last.
    // The level is then cleared and closed, and the cursor stays behind the loop end.
    if (LoopCounters[level] < LoopLimits[level]) {
        ++LoopCounters[level];
        Cursor = LoopStarts[level];
        return false;
    }
    LoopCounters[level] = 0;
    LoopLimits[level] = 0;
    --LoopDepth;
    return true;
}

// Uses the root's plain Facing, without the camera yaw. Facing 90 turns (1, 2) into (2, -1), and
// 180 turns it into (-1, -2). The division truncates, so 1 to 89 degrees leave the offset as it
// is.
void clsScriptWork::mRotateByFacing(float offset[2]) {
    // Facing is stored without being normalised, so q can be negative. That is why each case also
    // names its negative twin: -90 gives -1 and turns like 270.
    const int32_t q = (mGetRootFacing() / 90) % 4;
    const float x = offset[0];
    const float z = offset[1];
    if (q == 1 || q == -3) {
        offset[0] = z;
        offset[1] = -x;
    } else if (q == 2 || q == -2) {
        offset[0] = -x;
        offset[1] = -z;
    } else if (q == 3 || q == -1) {
        offset[0] = -z;
        offset[1] = x;
    }
}

// Written to the root first and then copied here. Other works of the tree keep their old copies,
// so code that needs the current facing should ask through the mGetRoot... getters.
void clsScriptWork::mSetFacing(int32_t degrees) {
    clsScriptWork* root = mGetRoot();
    root->Facing = root->SubFacing = degrees;
    root->FacingQuadrant = gScriptFacingQuadrant(degrees, ReferenceYaw());
    Facing = SubFacing = root->Facing;
    FacingQuadrant = root->FacingQuadrant;
}

void clsScriptWork::mResetFacing() { mSetFacing(ActionFacing(mGetRoot()->Action)); }

// Leaves Facing and FacingQuadrant alone, so mRotateByFacing is not affected.
void clsScriptWork::mSetSubFacing(int32_t degrees) {
    clsScriptWork* root = mGetRoot();
    root->SubFacing = degrees;
    SubFacing = root->SubFacing;
}

void clsScriptWork::mResetSubFacing() { mSetSubFacing(ActionFacing(mGetRoot()->Action)); }

// ---- the battle action

namespace {

constexpr int32_t kTargetSlots = kScriptTargetMarks;
constexpr int32_t kActors = 10;

int32_t ActionActor(const stcBattleAction* action, int32_t i) {
    const stcScriptServices& s = gScriptServices();
    return action != nullptr && s.mGetActionActor != nullptr ? s.mGetActionActor(action, i) : -1;
}
int32_t ActionTarget(const stcBattleAction* action, int32_t i) {
    const stcScriptServices& s = gScriptServices();
    return action != nullptr && s.mGetActionTarget != nullptr ? s.mGetActionTarget(action, i) : -1;
}
int32_t SlotUnit(const stcBattleAction* action, int32_t slot) {
    const stcScriptServices& s = gScriptServices();
    if (action == nullptr || slot < 0 || slot >= kTargetSlots || s.mGetActionSlotUnit == nullptr) return -1;
    return s.mGetActionSlotUnit(action, slot);
}
clsCharacter* Unit(int32_t index) {
    const stcScriptServices& s = gScriptServices();
    return index >= 0 && s.mGetBattleUnit != nullptr ? s.mGetBattleUnit(index) : nullptr;
}
int32_t UnitIndex(const clsCharacter* unit) {
    const stcScriptServices& s = gScriptServices();
    return unit != nullptr && s.mGetBattleUnitIndex != nullptr ? s.mGetBattleUnitIndex(unit) : -1;
}
stcItemWork* Weapon(const clsCharacter* unit, const stcBattleAction* action, bool other) {
    const stcScriptServices& s = gScriptServices();
    return unit != nullptr && s.mGetUnitWeapon != nullptr ? s.mGetUnitWeapon(unit, action, other) : nullptr;
}
int32_t TargetPosition(const stcBattleAction* action, int32_t unitIndex) {
    // An entry can itself read as -1, so searching for -1 would report such an entry as a match.
    if (unitIndex < 0) return -1;
    for (int32_t i = 0; i < kTargetSlots; ++i) {
        if (ActionTarget(action, i) == unitIndex) return i;
    }
    return -1;
}

}  // namespace

clsCharacter* clsScriptWork::mGetActorUnit(int32_t i) const { return Unit(ActionActor(Action, i)); }

clsCharacter* clsScriptWork::mGetTargetUnit(int32_t i) const { return Unit(ActionTarget(Action, i)); }

stcItemWork* clsScriptWork::mGetActorWeapon(int32_t i) const { return Weapon(mGetActorUnit(i), Action, false); }

stcItemWork* clsScriptWork::mGetActorOtherWeapon(int32_t i) const { return Weapon(mGetActorUnit(i), Action, true); }

int32_t clsScriptWork::mFindParticipant(const clsCharacter* unit) const {
    return Action != nullptr ? TargetPosition(Action, UnitIndex(unit)) : -1;
}

// Searches the action's slots, whereas mFindParticipant searches its target list. The two
// numberings are separate, and mGetParticipant translates from slot to list position.
int32_t clsScriptWork::mFindTargetSlot(const clsCharacter* unit) const {
    const int32_t index = UnitIndex(unit);
    if (Action == nullptr || index < 0) return -1;
    for (int32_t slot = 0; slot < kTargetSlots; ++slot) {
        if (SlotUnit(Action, slot) == index) return slot;
    }
    return -1;
}

int32_t clsScriptWork::mGetParticipant(int32_t id) const {
    // Id 151 and id 160 both mean slot 0, and id 163 means slot 3. Ids that fall outside slots 0
    // to 95 are turned into -1 by SlotUnit, and TargetPosition passes that on.
    const int32_t slot = id == 151 ? 0 : id - 160;
    return TargetPosition(Action, SlotUnit(Action, slot));
}

bool clsScriptWork::mIsActionUnit(int32_t unitIndex) const {
    if (Action == nullptr || unitIndex < 0) return false;
    for (int32_t i = 0; i < kActors; ++i) {
        if (ActionActor(Action, i) == unitIndex) return true;
    }
    return TargetPosition(Action, unitIndex) >= 0;
}

bool clsScriptWork::mIsActionUnitObject(const clsCharacter* unit) const { return mIsActionUnit(UnitIndex(unit)); }

bool clsScriptWork::mIsParticipantMarked(int32_t slot) const {
    const stcScriptServices& s = gScriptServices();
    if (Action == nullptr || slot < 0 || slot >= kTargetSlots || s.mGetActionSlotMark == nullptr) return false;
    return s.mGetActionSlotMark(Action, slot) != 0;
}

int32_t clsScriptWork::mGetWeaponKind(const clsCharacter* unit, const stcBattleAction* action, bool other) {
    if (unit == nullptr) return 0;
    const stcScriptServices& s = gScriptServices();
    // Tested before the weapon lookup, so such a unit gives 8 whatever it holds, even with no item
    // at all.
    if (s.mGetUnitDisplayType != nullptr && s.mGetUnitDisplayType(unit) == 1) return 8;
    const stcItemWork* item = Weapon(unit, action, other);
    return item != nullptr ? item->kind : 0;
}
