// Record operations a battle unit forwards to its character record.

#include "game/rt560e/game/character/unit/chara_unit.h"

// Clearing statuses 1 to 7 comes first, or status 2 would go with them. The turns gain 3 but end
// at 3 at most: 0 gives 3, and -1 would give 2.
void clsCharacter::mApplyStatus2() {
    if (mRecord == nullptr) return;
    stcCharaRecord& r = *mRecord;
    r.mTailByte(9062) = 1;
    r.mClearStatus1To7();
    r.statusValue[2] = 1;
    r.statusTurns[2] = static_cast<int8_t>(r.statusTurns[2] + 3 < 3 ? r.statusTurns[2] + 3 : 3);
    r.statusValue[46] = 0;
    r.statusTurns[46] = 0;
}

// Byte 9062 and status 2 both have to be clear; a unit without a record counts as free.
bool clsCharacter::mIsFreeOfStatus2() const {
    return mRecord == nullptr || (mRecord->mTailByte(9062) == 0 && !mRecord->mHasStatus(2));
}

bool clsCharacter::mIsFree9061() const {
    return (mRecord == nullptr || mRecord->mTailByte(9061) == 0) && mCarriedBy < 0;
}

// The byte is read as signed and stops at 99, so it can't wrap.
void clsCharacter::mIncRecordCounter1() {
    if (mRecord != nullptr && static_cast<int8_t>(mRecord->mTailByte(9064)) < 99) ++mRecord->mTailByte(9064);
}

void clsCharacter::mIncRecordCounter2() {
    if (mRecord != nullptr && static_cast<int8_t>(mRecord->mTailByte(9065)) < 99) ++mRecord->mTailByte(9065);
}

void clsCharacter::mClearRecordCounter1() {
    if (mRecord != nullptr) mRecord->mTailByte(9064) = 0;
}
