// The class and state tests of a battle unit and the tests by which the unit
// command menu enables its entries.

#include "game/rt560e/game/character/unit/unit_class_state.h"

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"

#include <initializer_list>
#include "core/byte_order.h"

namespace {

constexpr int32_t kRecordlessSpecialClass = 200;
constexpr uint32_t kUntargetableTitleText = 70033;

// With the default table this never blocks mMenuTestFlag3402, and TargetCellsFound never blocks
// skills 955 and 956 in mCanUseSkill.
bool NoQueuedKey(int32_t) { return false; }
bool TargetCellsFound(const clsCharacter*, const uint8_t*) { return true; }

const stcUnitStateHooks kDefaults = {
    NoQueuedKey,
    TargetCellsFound,
};
const stcUnitStateHooks* g_StateHooks = &kDefaults;

using passive::Has;

// A missing record counts as not down. The three helpers below also answer false for null, so
// tests built on them let recordless units through unless they check the record themselves.
bool IsDown(const stcCharaRecord* record) { return record != nullptr && gGetCharacterLifeState(record) == 2; }

bool IsObject(const stcCharaRecord* record) { return record != nullptr && gIsObjectChara(record); }

bool IsClass5000Group(const stcCharaRecord* record) { return record != nullptr && record->mIsClass5000Group(); }

bool IsFamily370or523(const stcCharaRecord* record) { return record != nullptr && record->mIsClassFamily370or523(); }

// Status values of the record (a unit without one has none).
bool StatusClear(const stcCharaRecord* record, int32_t slot) { return record == nullptr || record->statusValue[slot] == 0; }

// Squad mode moves the player from side 0 to side 3; mAvoidsAreaEffects compares a record's origin
// with this.
int32_t PlayerSide() { return gIsSquadModeOn() != 0 ? 3 : 0; }

}  // namespace

int32_t gUnitStatusCheck(const clsCharacter* unit, int32_t value) {
    return unit != nullptr && unit->mRecord != nullptr && gHasPassiveSkill(unit->mRecord, value) ? 1 : 0;
}

bool gIsUnitOnStartPoint(const clsCharacter* unit) {
    if (unit == nullptr) return false;
    const clsMapGimmickSet& g = g_MapGimmicks;
    const int32_t cx = unit->mCellX, cz = unit->mCellZ;
    if (g.mIsStartMarkerOnCell(cx, cz)) return true;
    for (const stcGimmickPos* p : {&g.mKind11Companion, &g.mKind12Companion}) {
        // A negative coordinate has to be skipped before the division: -5 / 12 would truncate to 0
        // and match a unit on cell 0. A valid x of 30 gives cell 2.
        if (p->mX < 0.0f || p->mZ < 0.0f) continue;
        if (static_cast<int32_t>(p->mX / 12.0f) == cx && static_cast<int32_t>(p->mZ / 12.0f) == cz) return true;
    }
    return false;
}

bool gIsKind8StatusSwitchOn() { return g_Kind8StatusSwitch != 0; }
void gSetKind8StatusSwitch(bool on) { g_Kind8StatusSwitch = on ? 1 : 0; }

const stcUnitStateHooks& gUnitStateHooks() { return *g_StateHooks; }

// Only the pointer is kept, so the table must outlive its use. Null brings back the defaults,
// which keeps g_StateHooks valid to dereference.
void gSetUnitStateHooks(const stcUnitStateHooks* hooks) { g_StateHooks = hooks != nullptr ? hooks : &kDefaults; }

// ------------------------------------------------------------------ class tests

bool clsCharacter::mIsClass100Group() const { return mRecord != nullptr && mRecord->mIsClass100Group(); }

bool clsCharacter::mIsClassFamily207() const { return mRecord != nullptr && mRecord->mIsClassFamily207(); }

bool clsCharacter::mIsClass190Group() const { return mRecord != nullptr && mRecord->mIsClass190Group(); }

bool clsCharacter::mIsClass190GroupEx() const { return mRecord != nullptr && mRecord->mIsClass190GroupEx(); }

bool clsCharacter::mIsSpecialObject() const {
    // With a record the record decides alone, and mObjectClass is not looked at; the object class
    // counts only for a unit without one.
    return mRecord != nullptr ? mRecord->mIsSpecialRecord() : mObjectClass == kRecordlessSpecialClass;
}

// The seated-senator flag lives in the record, which such a unit lacks, so
// only the object class decides.
bool clsCharacter::mIsRecordlessSpecial() const { return mRecord == nullptr && mObjectClass == kRecordlessSpecialClass; }

bool clsCharacter::mIsSeatedSenator() const {
    // The index works out to 6. mIsThrowCandidate requires the same byte to be 0, so a seated
    // senator is never a throw candidate.
    return mRecord != nullptr && mRecord->battleBytes[4480 - 4474] != 0 && mSenator != nullptr;
}

bool clsCharacter::mIsSide3SpecialClass() const {
    return (gCheckGameFlag(1380) != 0 || gCheckGameFlag(1400) != 0) && (mClassId == 370 || mClassId == 5386) &&
           mSide == 3;
}

// ------------------------------------------------------------------ state tests

bool clsCharacter::mCanAct() const {
    // A negative mCarriedBy means that no unit carries this one. An active unit without a record
    // passes, since both record helpers answer false for null.
    return mActive != 0 && !IsDown(mRecord) && mCarriedBy < 0 && !IsFamily370or523(mRecord);
}

bool clsCharacter::mIsEnemyTarget() const {
    if (mRecord == nullptr) return false;
    // The side is judged by the record's origin against the current battle kind code, not by
    // mSide.
    return mRecord->origin != gGetBattleKindCode() && !IsDown(mRecord) && !IsObject(mRecord) &&
           !IsClass5000Group(mRecord) && mRecord->rankValue == 0 && mObjectKind == 0 && mEasing == 0 &&
           mCarriedBy < 0;
}

bool clsCharacter::mIsThrowCandidate() const {
    if (mRecord == nullptr) return false;
    const stcCharaRecord& r = *mRecord;
    return r.byte4439 == 255 && r.rankValue == 0 && r.battleBytes[4480 - 4474] == 0 && mTalkScript == 0 &&
           mCarrying < 0 && mObjectKind == 0 && !r.mIsClass5000Group() && mSide != 2 && mBossMark == 0 &&
           mEasing == 0 && !gIsObjectUnit(mRecord) && mRevived == 0 && r.mIsUnlockClass();
}

bool clsCharacter::mIsPlainFighter() const {
    // The two class numbers are read from the unit itself, so they also rule out a unit that has
    // no record.
    return !IsFamily370or523(mRecord) && !IsObject(mRecord) && !IsClass5000Group(mRecord) && mClassId != 220 &&
           mClassId != 5405 && StatusClear(mRecord, 2);
}

bool clsCharacter::mIsLiftableFighter() const { return mIsPlainFighter() && mClassId != 180 && mFootprintCount <= 1; }

bool clsCharacter::mHasFreeLinkSlot() const {
    // A value of -1 marks the second partner place as empty. The link itself must already be
    // active, so a unit with no link at all has no free slot here.
    return mRecord != nullptr && mRecord->linkActive != 0 && mRecord->linkPartner[1] == -1 &&
           !mRecord->equip[0].mIsCategory4Low() && Has(mRecord, 210);
}

bool clsCharacter::mCanCounter() const {
    if (mHasMergedRecord() || gIsObjectUnit(mRecord) || mCarriedBy >= 0 || mRecord == nullptr) return false;
    // Passive 811 counts only for units off side 0 that are not special objects, while passive 300
    // works for any side. Either one is enough.
    const bool sideCounter = mSide != 0 && !mIsRecordlessSpecial() && !mIsSpecialObject() && Has(mRecord, 811);
    if (!sideCounter && !Has(mRecord, 300)) return false;
    // The count must stay below param666: with a value of 2 the unit may counter at counts 0 and 1
    // and is refused at 2.
    return mIsGuarding() && mCounterTarget == -1 && mCounterCount < mRecord->param666;
}

bool clsCharacter::mHasNoMergedRecord2() const { return gCheckGameFlag(3402) == 0 && !mHasMergedRecord(); }

bool clsCharacter::mIsSide2Marked() const { return gGetBattleKindCode() != 2 && gCheckGameFlag(3438) != 0 && mSide == 2; }

bool clsCharacter::mHasStatusIcon() const {
    if (mCarriedBy >= 0 || (mHas3DModel() && mDisplayType == 2)) return false;
    if (mRecord != nullptr)
        for (int32_t slot = 1; slot <= 7; ++slot)
            if (mRecord->statusValue[slot] != 0) return true;
    // While the switch is on, a side 0 unit shows an icon even with no status set, unless the
    // first test hid it.
    return mSide == 0 && gIsKind8StatusSwitchOn();
}

bool clsCharacter::mIsWithinCells(const clsCharacter& other, int32_t n) const {
    const int32_t dx = static_cast<int32_t>(mPos[0]) / 12 - static_cast<int32_t>(other.mPos[0]) / 12;
    const int32_t dz = static_cast<int32_t>(mPos[2]) / 12 - static_cast<int32_t>(other.mPos[2]) / 12;
    // Steps along x and z are added, so the area is a diamond and not a square. Positions x 30 and
    // x 61 lie in cells 2 and 5; in the same row that is distance 3, which passes for n = 3 and
    // fails for n = 2.
    return (dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz) <= n;
}

bool clsCharacter::mAvoidsAreaEffects() const {
    if (mGetAreaEffect(19) != 0 || mGetAreaEffect(55) != 0) return true;
    if (mRecord != nullptr && mRecord->mIsInvulnerable()) return true;
    // Area effect 53 protects only units whose origin is not the player's side, whereas 19 and 55
    // protect without regard to origin.
    if (mGetAreaEffect(53) != 0 && mRecord != nullptr && mRecord->origin != PlayerSide()) return true;
    return mWordsAfterGuard16 != 0;
}

bool clsCharacter::mIsUntargetable() const {
    if (mRecord != nullptr) {
        if (mRecord->mIsClassFamily370or523() || Has(mRecord, 135)) return true;
        const char* text = gGetText(kUntargetableTitleText);
        if (text != nullptr && mRecord->title[0] != '\0' && gStrPrefixEquals(mRecord->title, text) != 0) return true;
    }
    // Checked for recordless units too. Area effect 55 appears here as well as in
    // mAvoidsAreaEffects, so it both hides a unit from targeting and keeps area effects off it.
    if (mHasMergedRecord() || mGetAreaEffect(16) != 0 || mGetAreaEffect(55) != 0) return true;
    return mRecord != nullptr && mRecord->classGroup == 48 && mStackCount > 0;
}

bool clsCharacter::mIsSlotRestricted(int32_t slot) const {
    if (mRecord == nullptr) return false;
    // Family 219 is restricted whatever slot is passed, even one outside 0 to 3, because this
    // comes before the range check that protects the equip index.
    if (mRecord->classFamily == 219) return true;
    return slot >= 0 && slot < 4 && mRecord->equip[slot].kind == 5 && !Has(mRecord, 829);
}

bool clsCharacter::mCanBeHealed() const {
    // The adjacent sum must be exactly 0, so a nonzero total of value 116 from opposed neighbours
    // blocks healing just as the unit's own passive 172 does.
    return !Has(mRecord, 172) && gSumAdjacentOpposedPassiveValue(this, 116) == 0;
}

bool clsCharacter::mIsShownAs2DOnSide(int32_t side) const {
    return mDisplayType == 1 && mRecord != nullptr && mRecord->origin == side;
}

namespace {

constexpr int16_t kSupportPattern = 4003;
constexpr int16_t kCommitteeSkill703 = 703;

bool NamesActivePartner(const stcCharaRecord& record, int32_t charaNumber) {
    for (int32_t i = 0; i < 8; ++i)
        if (record.relation.active[i] != 0 && record.relation.partner[i] == charaNumber) return true;
    return false;
}

}  // namespace

bool clsCharacter::mIsSupportingUnit(const clsCharacter& other) const {
    if (gIsObjectUnit(mRecord) || mCounterTarget != -1 || mIsGuarding() || mHasMergedRecord() || mSide != other.mSide)
        return false;
    // The relation is read one way, from the other unit's list to this unit's number, and it needs
    // no closeness. Only when it fails is the position tested below.
    if (!other.mIsRecordlessSpecial() && other.mRecord != nullptr && mRecord != nullptr &&
        NamesActivePartner(*other.mRecord, mRecord->charaNumber))
        return true;
    const int32_t cells = g_AttackMapDataBase.mGetCellCount(kSupportPattern);
    // The pattern is laid around the other unit and turned by that unit's facing, so the same two
    // cells can count or not depending on which way it looks.
    const int32_t direction = other.mGetFacingDirection();
    for (int32_t k = 0; k < cells; ++k) {
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, g_AttackMapDataBase.mGetCellIndex(kSupportPattern, k), direction,
                                     static_cast<uint8_t>(other.mCellX), static_cast<uint8_t>(other.mCellZ));
        // One matching cell is enough. The third byte filled in by mGetCell is not used here.
        if (mOccupiesCell(cell[0], cell[1])) return true;
    }
    return false;
}

bool clsCharacter::mHasCommittee703() const {
    if (mRecord == nullptr) return false;
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t i = 0; i < layout.mGetPieceCount(); ++i) {
        const stcLayoutPiece& piece = layout.pieces[i];
        if (piece.id == 0 || piece.placed == 0 || piece.grantedSkill != kCommitteeSkill703) continue;
        const int32_t key = gGetCommitteeGroupKey(piece.id);
        // A piece that grants the skill is not enough by itself: its group key must be valid and
        // also stand in this record's pair list. Otherwise the search goes on with the next piece.
        if (key >= 0 && mRecord->mPairListContains(key)) return true;
    }
    return false;
}

bool clsCharacter::mIsRankFree() const {
    // A unit without a record passes both halves, because gUnitStatusCheck gives 0 for it.
    return gUnitStatusCheck(this, 15) == 0 && (mRecord == nullptr || mRecord->merge.memberCount == 0);
}

// ------------------------------------------------------------------ the command menu

bool clsCharacter::mMenuTest10267() const {
    // This is the common base of the next two tests, so a change here also changes 10268 and
    // 10269.
    return mCarrying < 0 && mTurnState == 0 && mTurnMark == 0 && StatusClear(mRecord, 2) && StatusClear(mRecord, 4);
}

bool clsCharacter::mMenuTest10268() const {
    if (mSide != 0 || !mMenuTest10267() || gGetDeployableCount() < 1) return false;
    for (int32_t i = 0; i < g_GameWork.rosterCount && i < 64; ++i) {
        const stcCharaRecord* r = &g_GameWork.roster[i];
        // Looks for a living class 450 member of the roster that is not yet deployed; the first
        // one found enables the entry.
        if (r->classId != 450 || r->hp <= 0) continue;
        bool onMap = false;
        for (const clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0 && unit.mRecord == r) onMap = true;
        if (!onMap) return true;
    }
    return false;
}

bool clsCharacter::mMenuTest10269() const {
    return mMenuTest10267() && (mRecord == nullptr || mRecord->mTailByte(9070) == 0);
}

bool clsCharacter::mMenuTest10278() const {
    // Needs turn state 0, while the variant below accepts turn states other than 1 but demands
    // move state 0. Turn state 2 therefore fails here and can pass there.
    return mTurnState == 0 && !mIsGuarding() && StatusClear(mRecord, 2) && mCarrying < 0;
}

bool clsCharacter::mMenuTest10278b() const {
    return mMoveState == 0 && !mIsGuarding() && mTurnState != 1 && StatusClear(mRecord, 2) && mCarrying < 0;
}

bool clsCharacter::mMenuTest10018() const { return mTurnMark == 0 && StatusClear(mRecord, 2) && mCarrying < 0; }

bool clsCharacter::mMenuTestMagic() const {
    // Carrying another unit does not block magic, unlike in the tests above. A nonzero formId
    // does.
    return gCheckGameFlag(1114) == 0 && mTurnState == 0 && mTurnMark == 0 && StatusClear(mRecord, 2) &&
           (mRecord == nullptr || mRecord->formId == 0);
}

bool clsCharacter::mMenuTestArea10() const {
    return mTurnState == 0 && mTurnMark == 0 && StatusClear(mRecord, 2) && StatusClear(mRecord, 4) &&
           mGetAreaEffect(10) == 0;
}

bool clsCharacter::mMenuTestMove() const {
    // A unit that carries another may move only with passive 451. Status 3 blocks movement in
    // addition to status 2, which most of these menu tests check.
    return mMoveState == 0 && mTurnState != 1 && mTurnMark == 0 && !mIsGuarding() && StatusClear(mRecord, 2) &&
           StatusClear(mRecord, 3) && (mCarrying < 0 || Has(mRecord, 451));
}

bool clsCharacter::mMenuTestMove2() const {
    // Compared with mMenuTestMove, move state 1 is accepted here but turn state 2 is not.
    return mMoveState != 2 && mTurnState != 1 && mTurnState != 2 && mTurnMark == 0 && !mIsGuarding() &&
           StatusClear(mRecord, 2) && StatusClear(mRecord, 3) && (mCarrying < 0 || Has(mRecord, 451));
}

bool clsCharacter::mMenuTestTower() const {
    if (!StatusClear(mRecord, 2) || mIsGuarding() || mTurnMark != 0 || mTurnState == 2) return false;
    // Turn state 1 is the one case that depends on the stack: the entry then stays enabled only if
    // mCarriedBy leads to a unit.
    if (mTurnState != 1) return true;
    // The tower below: the units this one stands on.
    return gGetBattleUnit(mCarriedBy) != nullptr;
}

bool clsCharacter::mMenuTestFlag3402() const {
    return gCheckGameFlag(3402) == 0 && !g_StateHooks->mIsUnitKeyQueued(mUnitIndex) && mTurnState != 2 &&
           !mIsGuarding() && mTurnMark == 0 && StatusClear(mRecord, 2);
}

// ------------------------------------------------------------------ skill use

bool clsCharacter::mCanUseSkill(const uint8_t* skillRow, int64_t spCost, int32_t level) const {
    if (mRecord == nullptr || skillRow == nullptr) return false;
    const stcCharaRecord& r = *mRecord;
    // Having exactly the cost is enough: 20 points pay for a cost of 20. Nothing is deducted here.
    if (r.sp < spCost) return false;

    const int32_t category = skillRow[kMagicDatWeaponKind];
    if (category != 0 && category != r.attackType) {
        // A skill bound to another weapon category is still usable through the second link
        // partner, provided the item in equip slot 1 has that category in byte 235. An empty slot
        // leaves itemRow null and fails.
        const bool secondPartner = r.linkActive != 0 && r.linkPartner[1] != -1;
        const uint8_t* itemRow = r.equip[1].itemId != 0 ? gFindItemRow(r.equip[1].itemId) : nullptr;
        if (!secondPartner || itemRow == nullptr || itemRow[235] != category) return false;
    }

    const auto* row = reinterpret_cast<const stcMagicDatRow*>(skillRow);
    const int32_t id = Zant::Core::ReadU16(skillRow + 40);
    // The division picks ids 950 to 959. Those need a nonzero level that reaches the row's own
    // value, while other skills are refused unless level is 0, so callers must pass 0 for them.
    if (id / 10 == 95) {
        if (level == 0 || level < clsMagicDat::mGetGroup95Value(row)) return false;
        if ((id == 955 || id == 956) && !g_StateHooks->mFindTargetCells(this, skillRow)) return false;
    } else if (level != 0) {
        return false;
    }

    const int32_t mapType = g_GameWork.g_MapType;
    // These ids carry extra conditions on map type, window skin, game flags or position. An id not
    // listed is usable once the checks above have passed.
    switch (id) {
    case 10901: return mapType == 3 && g_BattleCommandSwitch == 0;
    case 10903: return mapType == 3;
    case 10905:
    case 10906: return mapType == 3 || mapType == 5;
    case 13091: return gGetWindowSkin() == 0;
    case 13092: return gGetWindowSkin() == 0 && gCheckGameFlag(3435) == 0;
    case 13202:
        return gGetWindowSkin() == 0 && gCheckGameFlag(3433) == 0 && gCheckGameFlag(3434) == 0 &&
               gCheckGameFlag(3435) == 0;
    case 13081:
    case 13101:
    // Refused while the unit stands on a start marker or on one of the two companion cells tested
    // by gIsUnitOnStartPoint.
    case 13191: return !gIsUnitOnStartPoint(this);
    case 13212: return gGetDeployableCount() > 0;
    default: return true;
    }
}
