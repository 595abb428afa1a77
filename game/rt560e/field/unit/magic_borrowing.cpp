/*
 * Lets battle units gain magic from one another. A learner has its own list refreshed and sorted
 * unless told otherwise, then every unit slot is scanned for teachers whose entries are added
 * under the borrowed source. The battle-wide, around-a-unit and outside-an-area passes choose who
 * learns and hand each unit to the same routine. Teaching is separate: a unit with passive 688
 * adds the next magic id to units of its team byte beside it.
 */
#include "game/rt560e/field/unit/magic_borrowing.h"

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/magic_learning.h"
#include "game/rt560e/rules/gamefuncs/magic_lists.h"

namespace {

// Passed to gAddMagic as the gain kind; the borrowed value is also read back from teachers to stop
// magic being lent on.
constexpr int32_t kSourceBorrowed = 3;
constexpr int32_t kSourceTaught = 5;
constexpr int32_t kPartnerTeaches = 3;

bool Standing(const clsCharacter& u) { return u.mIsActive() && u.mCarriedBy < 0 && u.mRecord != nullptr; }
bool Family370or523(const stcCharaRecord& r) { return r.classFamily == 370 || r.classFamily == 523; }

// The learner of the committee pass: a standing player unit that is no
// object unit.
bool CanBorrow(const clsCharacter& u) {
    // Standing must come first, as the later tests dereference the record. Borrow puts teachers
    // through this same test.
    return Standing(u) && !Family370or523(*u.mRecord) && !gIsObjectUnit(u.mRecord) && u.mRecord->origin == 0;
}

int32_t Borrow(clsCharacter* learner) {
    stcCharaRecord& r = *learner->mRecord;
    const int32_t range = r.mGetPassiveSkillValue(194) + 1;
    const int32_t slot = r.relation.mFindSlotByKind(kPartnerTeaches);
    const bool partnerCounts =
        slot >= 0 && r.relation.mIsSlotActive(slot) && r.relation.mGetSlotState(slot) != 0;
    int32_t attempts = 0;
    for (clsCharacter& teacher : g_BattleUnits) {
        if (!CanBorrow(teacher) || !teacher.mRecord->mIsLedBy(r.byte4448)) continue;
        // The partner is excused from the distance test only; the leader test above has already
        // been applied to it.
        const bool partner = partnerCounts && r.relation.mGetPartnerUid(slot) == teacher.mRecord->charaNumber &&
                             teacher.mSide == learner->mSide;
        if (!partner && !gUnitsWithinDistance(*learner, teacher, range)) continue;
        const stcCharaRecord& t = *teacher.mRecord;
        const int32_t count = t.magicCount < 0 ? 0 : t.magicCount > kMagicCapacity ? kMagicCapacity : t.magicCount;
        for (int32_t i = 0; i < count; ++i) {
            const uint16_t magic = gSkillIdFromLearnId(t.magicId[i]);
            // Both ends of 701-899 count. Entries the teacher itself borrowed are skipped, so
            // magic does not pass on from borrower to borrower.
            if (magic < 701 || magic > 899 || t.magicGainKind[i] == kSourceBorrowed) continue;
            gAddMagic(&r, magic, 0, 0, 0, kSourceBorrowed);
            // Counts calls, not successes: the outcome of gAddMagic is not looked at.
            ++attempts;
        }
    }
    return attempts;
}

}  // namespace

int32_t gLearnMagicFromAllies(clsCharacter* unit, int32_t skipRelearn) {
    if (unit == nullptr || !CanBorrow(*unit)) return 0;
    if (skipRelearn == 0) {
        gLearnMagicByLevel(unit->mRecord, 0);
        gSortMagicList(unit->mRecord);
    }
    return Borrow(unit);
}

int32_t gLearnMagicInBattle(int32_t skipRelearn) {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mRecord == nullptr) continue;
        const stcCharaRecord& r = *unit.mRecord;
        // These classes are left out of this pass only; gLearnMagicFromAllies has no such test, so
        // the other passes can reach them.
        if (r.classGroup == 51 || r.classGroup == 52 || r.classFamily == 481) continue;
        gLearnMagicFromAllies(&unit, skipRelearn);
    }
    return 0;
}

void gLearnMagicAroundUnit(clsCharacter* unit) {
    if (unit == nullptr) return;
    gRebuildCellOccupancy();
    gLearnMagicFromAllies(unit, 0);
    if (unit->mRecord == nullptr) return;
    // This unit's range picks who learns again, but each of them then borrows by its own range.
    // With 194 at 2 here, a unit 3 away is picked, yet with 194 at 0 it reaches only distance 1.
    const int32_t range = unit->mRecord->mGetPassiveSkillValue(194) + 1;
    for (clsCharacter& other : g_BattleUnits) {
        if (&other == unit || !Standing(other)) continue;
        if (gUnitsWithinDistance(*unit, other, range)) gLearnMagicFromAllies(&other, 0);
    }
}

void gRelearnMagicOutsideArea(int32_t x, int32_t z, int32_t n) {
    for (clsCharacter& unit : g_BattleUnits) {
        if (Standing(unit) && !unit.mIsNearCell(x, z, n)) gLearnMagicFromAllies(&unit, 0);
    }
}

void gTeachMagicFromUnit(clsCharacter* teacher) {
    if (teacher == nullptr || !Standing(*teacher) || Family370or523(*teacher->mRecord) ||
        !gHasPassiveSkill(teacher->mRecord, 688))
        return;
    for (clsCharacter& unit : g_BattleUnits) {
        if (!Standing(unit) || Family370or523(*unit.mRecord) || unit.mSide != teacher->mSide) continue;
        // The teacher raises its own list too, without a distance test.
        if (&unit != teacher && !gUnitsWithinDistance(*teacher, unit, 1)) continue;
        stcCharaRecord& r = *unit.mRecord;
        // The count is taken before the loop, so positions beyond it are not visited even if the
        // list grows meanwhile.
        const int32_t count = r.magicCount < 0 ? 0 : r.magicCount > kMagicCapacity ? kMagicCapacity : r.magicCount;
        for (int32_t i = 0; i < count; ++i) {
            if (r.magicLevel[i] < 1) continue;
            const uint16_t magic = gSkillIdFromLearnId(r.magicId[i]);
            if (!gMagicRowCanUpgrade(g_MagicDat.mFindRow(magic))) continue;
            // The raised form is the next id: magic 710 adds 711.
            gAddMagic(&r, magic + 1, 0, 0, 0, kSourceTaught);
        }
    }
}

void gTeachMagicToAllies() {
    for (clsCharacter& unit : g_BattleUnits) gTeachMagicFromUnit(&unit);
}
