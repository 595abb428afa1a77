#pragma once
// A script work: one running instance of an event script. It holds the
// code cursor, the links of its script tree (children run before their
// parent each frame), sixteen float registers, a stack of counted loops,
// its wait state, the facing it works in and the battle action it was
// started for. The script manager creates, runs and frees works; command
// handlers reach the running work through their call context.
//
// The cursor never passes `CodeEnd`, the end of the script's code (the next
// script's start or the end of the archive's code).

#include <cstdint>

class ChrAnmObj;
class clsCharacter;
struct stcBattleAction;
struct stcItemWork;

inline constexpr int32_t kScriptRegisterCount = 16;
inline constexpr int32_t kScriptLoopDepth = 8;
inline constexpr int32_t kScriptTargetMarks = 96;
inline constexpr int32_t kScriptVarFirstRegister = 10001;
inline constexpr int32_t kScriptVarLoopCounter = 10100;

class clsScriptWork {
public:
    // Links, cursor, counters, registers and loops cleared; the action's
    // facing and side taken; a root computes its facing quadrant, a child
    // takes its root's facings and is appended to the parent's children.
    void mInit(stcBattleAction* action, clsScriptWork* parent);
    // One frame of the work (children first); non-zero when it has ended.
    int32_t mRun();
    // The wait test of the run step; counts a frame wait down.
    bool mIsWaiting();
    // The cursor back by `length`, and the rewound flag set.
    void mRewind(int32_t length);
    bool mHasChildren() const { return Child != nullptr; }
    // Register `index` (0-15) := value; other indices change nothing.
    void mSetRegister(int32_t index, float value);
    // The first `count` registers (at most 16) from `values`.
    void mCopyRegisters(const float* values, int32_t count);
    // The value of a script variable that a plain operand may name: the
    // registers (10001-10016) and the innermost loop counter (10100, 0 with
    // no loop open); false for every other id.
    bool mGetVariable(int32_t id, float* value) const {
        if (id >= kScriptVarFirstRegister && id < kScriptVarFirstRegister + kScriptRegisterCount) {
            *value = Registers[id - kScriptVarFirstRegister];
            return true;
        }
        if (id == kScriptVarLoopCounter) {
            *value = LoopDepth > 0 ? static_cast<float>(LoopCounters[LoopDepth - 1]) : 0.0f;
            return true;
        }
        return false;
    }
    // A read-only system value (game and battle flags, buttons, the battle
    // action, units and the camera) as a signed 16-bit number; an id without
    // a value leaves *value untouched.
    void mGetSystemValue(int32_t id, int16_t* value);
    // The value an IF operand or a child-call parameter names by id: a
    // register or the loop counter, else the system value, else 0.
    // `scale` multiplies the variable before it is truncated; the system
    // value is scaled after.
    int32_t mReadValueOperand(int32_t id, int32_t scale);
    // Opens a counted loop whose body starts at the cursor; a ninth level
    // replaces the innermost one.
    void mPushLoop(int32_t first, int32_t last);
    // The end of the innermost loop: true when the loop is done (or no loop
    // is open: nothing happens then), false when the cursor went back to its
    // start for the next pass.
    bool mEndLoop();
    void mSetButtonWait() { WaitMode = 1; }

    clsScriptWork* mGetRoot();
    void mSetRootRunMode(int32_t mode) { mGetRoot()->RunMode = mode; }
    int32_t mGetRootFacing() { return mGetRoot()->Facing; }
    int32_t mGetRootFacingQuadrant() { return mGetRoot()->FacingQuadrant; }
    int32_t mGetRootSubFacing() { return mGetRoot()->SubFacing; }
    int32_t mGetRootRunMode() { return mGetRoot()->RunMode; }
    // Turns an (x, z) offset by the root's facing in quarter turns.
    void mRotateByFacing(float offset[2]);
    void mSetFacing(int32_t degrees);
    void mResetFacing();
    void mSetSubFacing(int32_t degrees);
    void mResetSubFacing();
    // Queries on the battle action the work runs for; null, -1 or false
    // without one, and for target slots beyond 95.
    // The battle unit of acting unit i and of target-list entry i.
    clsCharacter* mGetActorUnit(int32_t i) const;
    clsCharacter* mGetTargetUnit(int32_t i) const;
    // The item record of acting unit i's attack weapon slot, and of its
    // other weapon slot.
    stcItemWork* mGetActorWeapon(int32_t i) const;
    stcItemWork* mGetActorOtherWeapon(int32_t i) const;
    // The unit's position 0-95 in the target list, and the target slot 0-95
    // holding it.
    int32_t mFindParticipant(const clsCharacter* unit) const;
    int32_t mFindTargetSlot(const clsCharacter* unit) const;
    // The target-list position of the unit in target slot 0 (id 151) or in
    // slot id - 160.
    int32_t mGetParticipant(int32_t id) const;
    // The unit is among the acting units or the target list.
    bool mIsActionUnit(int32_t unitIndex) const;
    bool mIsActionUnitObject(const clsCharacter* unit) const;
    // The action's mark byte of target slot 0-95 is set.
    bool mIsParticipantMarked(int32_t slot) const;
    // 0 without a unit; 8 for class display type 1; else the kind byte of
    // the item in the slot the unit strikes with (or its other weapon slot),
    // 0 without an item.
    static int32_t mGetWeaponKind(const clsCharacter* unit, const stcBattleAction* action, bool other);

    // Unlinks the work from its parent and siblings.
    void mUnlink();

    clsScriptWork* Prev;
    clsScriptWork* Next;
    clsScriptWork* Parent;
    clsScriptWork* Child;
    ChrAnmObj* Actor;
    uint8_t* Cursor;
    uint32_t Number;
    int32_t WaitCount;
    int32_t ScriptIndex;
    int32_t Slot;
    float BaseYaw;
    stcBattleAction* Action;
    uint8_t TargetMarks[kScriptTargetMarks];
    int8_t Side;
    void* TaskCallback;
    uint8_t Rewound;
    int32_t WaitMode;
    int32_t Detached;
    int32_t Facing;
    int32_t FacingQuadrant;
    int32_t SubFacing;
    float Registers[kScriptRegisterCount];
    int16_t LoopCounters[kScriptLoopDepth];
    int16_t LoopLimits[kScriptLoopDepth];
    uint8_t* LoopStarts[kScriptLoopDepth];
    int8_t LoopDepth;
    int32_t RunMode;
    // The first byte of the script's code; a jump before it leaves the script.
    const uint8_t* CodeStart;
    // The end of the script's code: no read passes it.
    const uint8_t* CodeEnd;
};

// The facing quadrant 0-3 of a facing in degrees seen from the camera's
// reference yaw in radians.
int32_t gScriptFacingQuadrant(int32_t facing, float yaw);
