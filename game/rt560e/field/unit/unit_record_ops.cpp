// Record operations a battle unit forwards to its character record.

#include "game/rt560e/field/unit/chara_unit.h"

#include "core/byte_order.h"
#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/script/script_roster.h"

// Sets the tail byte and the status slot together, because mIsFreeOfStatus2 needs both to be
// clear. Slot 46 is emptied at the same time.
void clsCharacter::mApplyStatus2() {
    if (mRecord == nullptr) return;
    stcCharaRecord& r = *mRecord;
    r.mTailByte(9062) = 1;
    // Runs before slot 2 is written, so the new value and turns stand whatever the clear does to
    // that slot.
    r.mClearStatus1To7();
    r.statusValue[2] = 1;
    // Adds 3 turns but caps the counter at 3: 0 becomes 3, and a leftover 2 gives 5, cut back to
    // 3.
    r.statusTurns[2] = static_cast<int8_t>(r.statusTurns[2] + 3 < 3 ? r.statusTurns[2] + 3 : 3);
    r.statusValue[46] = 0;
    r.statusTurns[46] = 0;
}

// A unit without a record has nowhere to hold the status, so it counts as free.
bool clsCharacter::mIsFreeOfStatus2() const {
    return mRecord == nullptr || (mRecord->mTailByte(9062) == 0 && !mRecord->mHasStatus(2));
}

// A carried unit is not free, with or without a record; a negative mCarriedBy means nobody carries
// it.
bool clsCharacter::mIsFree9061() const {
    return (mRecord == nullptr || mRecord->mTailByte(9061) == 0) && mCarriedBy < 0;
}

void clsCharacter::mIncRecordCounter1() {
    // The counter stops at 99: 98 still goes up to 99, and 99 stays.
    if (mRecord != nullptr && static_cast<int8_t>(mRecord->mTailByte(9064)) < 99) ++mRecord->mTailByte(9064);
}

void clsCharacter::mIncRecordCounter2() {
    if (mRecord != nullptr && static_cast<int8_t>(mRecord->mTailByte(9065)) < 99) ++mRecord->mTailByte(9065);
}

void clsCharacter::mClearRecordCounter1() {
    if (mRecord != nullptr) mRecord->mTailByte(9064) = 0;
}

namespace {


}  // namespace

const uint8_t* clsCharacter::mGetClassRow() const {
    // Class 0 gives null even when the unit has a record. Otherwise the record's own row wins over
    // a search by mClassId, which serves units without a record.
    if (mClassId == 0) return nullptr;
    if (mRecord != nullptr) return mRecord->mGetClassRow();
    const int32_t index = gFindClassRowIndex(static_cast<uint16_t>(mClassId));
    return index >= 0 ? g_CharacterDat.mRows[index].mBytes : nullptr;
}

int32_t clsCharacter::mGetModelNumber() const {
    const uint8_t* row = nullptr;
    if (mRecord != nullptr) {
        row = mRecord->mGetClassRow();
    } else {
        const int32_t index = gFindClassRowIndex(static_cast<uint16_t>(mClassId));
        if (index >= 0) row = g_CharacterDat.mRows[index].mBytes;
    }
    // A missing row gives 0, so a caller cannot tell an unknown class from a row that stores 0.
    return row != nullptr ? Zant::Core::ReadU16(row + kCharDatModelNumber) : 0;
}

int32_t clsCharacter::mGetLinkClassId(int32_t i) const {
    if (mRecord == nullptr || i < 0 || i > 1) return -1;
    return mRecord->linkClassId[i];
}

void clsCharacter::mClearRecordTurnValues() {
    if (mRecord == nullptr) return;
    for (int16_t& value : mRecord->situational) value = 0;
    mRecord->word4492 = 0;
    mRecord->word4494 = 0;
    mRecord->word4496 = 0;
    mRecord->word6148 = 0;
    mRecord->byte6131 = 0;
}

void clsCharacter::mSetModelFromPose() {
    // The pose selects the model by offset: pose 0 gives 4810 and pose 1 gives 4811. The unit's
    // own fields are left as they are.
    if (mRecord != nullptr) mRecord->modelId = static_cast<int16_t>(mPose + 4810);
}

// A partner number outside the roster names no one.
stcCharaRecord* clsCharacter::mGetLinkPartnerRecord(int32_t i) const {
    if (mRecord == nullptr || i < 0 || i > 1) return nullptr;
    return gGetRosterCharacter(mRecord->linkPartner[i], 0);
}

// ------------------------------------------------------------------ weapon slots

namespace {

int32_t FirstUsableSlot(const stcCharaRecord& r) {
    for (int32_t slot = 0; slot < 2; ++slot)
        if (r.equip[slot].mIsKind1To7()) return slot;
    return -1;
}

// Passing -1 as the taken slot excludes neither slot, so the result is then the first usable one.
int32_t OtherUsableSlot(const stcCharaRecord& r, int32_t taken) {
    for (int32_t slot = 0; slot < 2; ++slot)
        if (slot != taken && r.equip[slot].mIsKind1To7()) return slot;
    return -1;
}

}  // namespace

int32_t clsCharacter::mChooseWeaponSlot(const uint8_t* skillRow) const {
    return mRecord != nullptr ? mRecord->mChooseWeaponSlot(skillRow) : -1;
}

// Settles the slot in order: without an action the first usable slot, then a slot the action
// already fixed, and last the record's choice for the action's skill. A skill id of 0, or one
// without a row, asks for that choice with a null row.
int32_t clsCharacter::mGetAttackWeaponSlot(const stcBattleAction* action) const {
    if (mRecord == nullptr) return -1;
    if (action == nullptr) return FirstUsableSlot(*mRecord);
    if (action->mGetWeaponSlot() != -1) return action->mGetWeaponSlot();
    const stcMagicDatRow* row =
        action->mSkillId != 0 ? g_MagicDat.mFindRow(static_cast<uint16_t>(action->mSkillId)) : nullptr;
    return mRecord->mChooseWeaponSlot(row != nullptr ? row->mBytes : nullptr);
}

int32_t clsCharacter::mGetOtherWeaponSlot(const stcBattleAction* action) const {
    if (mRecord == nullptr) return -1;
    // The other slot is relative to the attack slot chosen for the same action. If that is slot 0,
    // only slot 1 can be the answer, and -1 means it is not usable.
    return OtherUsableSlot(*mRecord, mGetAttackWeaponSlot(action));
}

int32_t clsCharacter::mGetSecondWeaponSlot(const uint8_t* skillRow) const {
    if (mRecord == nullptr) return -1;
    return OtherUsableSlot(*mRecord, mRecord->mChooseWeaponSlot(skillRow));
}

bool clsCharacter::mTriggerStateClear() const {
    if (mRecord == nullptr) return false;
    return mRecord->reserve[kRecordTriggerStateReserveByte] == 0 &&
           mRecord->reserve[kRecordTriggerStateReserveByte + 1] == 0;
}

// Answers true at most once for each flag in mOnceFlags, and fires at most one trigger per call.
// The flag is set only when its trigger fires, so a failed condition can be tried again later.
bool clsCharacter::mTakeOnceTrigger() {
    if (mRecord == nullptr) return false;
    const stcCharaRecord& r = *mRecord;
    // A block here leaves both once flags untouched, so neither trigger is used up.
    if (r.reserve[kRecordTriggerBlockReserveByte] == 99 || gCheckGameFlag(2070) != 0) return false;
    if (gHasPassiveSkill(&r, 617) && mOnceFlags[0] == 0) {
        // The full test is an exact match, on sp and stat[1] under area effect 42 and on hp and
        // stat[0] otherwise. When it fails, control goes on to passive 838.
        const bool full = mHasAreaEffect42() ? r.sp == r.stat[1] : r.hp == r.stat[0];
        if (full) {
            mOnceFlags[0] = 1;
            return true;
        }
    }
    if (gHasPassiveSkill(&r, 838) && mOnceFlags[1] == 0 && mTriggerStateClear()) {
        mOnceFlags[1] = 1;
        return true;
    }
    return false;
}
