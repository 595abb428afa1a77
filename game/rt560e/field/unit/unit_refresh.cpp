/*
 * Brings units and their records up to date after something on the map has changed. For a unit,
 * the situational bonus is computed first, the record is recalculated with it, and then values are
 * copied from the record back into the unit; magic sharing follows where the entry point includes
 * it. The entry points differ in which units they visit and which of these steps they run. The
 * remaining functions work on records directly: the turn's countdown of statuses, the
 * recalculation across linked seats and the change into class 2080.
 */
#include "game/rt560e/field/unit/unit_refresh.h"

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/magic_borrowing.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"

namespace {

constexpr int32_t kTransformClass = 2080;
constexpr int32_t kHoldingPassive = 668;
constexpr int32_t kFlag5386Status = 1380;

// Either the group or the family is enough; a family of 481 counts whatever its group is.
bool IsObjectClass(const stcCharaRecord& record) {
    return record.classGroup == 51 || record.classGroup == 52 || record.classFamily == 481;
}

// The whole map's refresh: the bonus kept, the recalculation and the throw
// range.
void RecalcOnMap(clsCharacter* unit, int32_t bonus) {
    unit->mBonusLevel = static_cast<int16_t>(bonus);
    gRecalcCharacter(unit->mRecord, bonus, 1);
    // Read after the recalculation, so the unit gets the range of the updated record.
    unit->mThrowRange = static_cast<int16_t>(unit->mRecord->mGetThrowRange());
}

// Steps 1-3 of a refresh with the bonus already computed: the map's, and
// the unit's copy of the weapon kind.
void Recalc(clsCharacter* unit, int32_t bonus) {
    // The weapon kind is copied only on this path; gRefreshAllUnits calls RecalcOnMap directly and
    // leaves mWeaponKind as it was.
    RecalcOnMap(unit, bonus);
    unit->mWeaponKind = unit->mRecord->attackType;
}

void Refresh(clsCharacter* unit) { Recalc(unit, gCalcSituationalBonus(unit)); }

// Which counter rule a status slot follows.
enum class Tick { kNone, kPlain, kHeld, kSlot46, kCounterOnly };
// Slots 0, 6, 7, 17-19, 31, 38, 43, 48 and 49 fall through to kNone and are not touched by the
// countdown.
Tick TickOf(int32_t slot) {
    if (slot >= 1 && slot <= 5) return Tick::kPlain;
    if (slot >= 8 && slot <= 16) return Tick::kHeld;
    if ((slot >= 20 && slot <= 30) || (slot >= 32 && slot <= 37) || (slot >= 39 && slot <= 42) || slot == 44 ||
        slot == 45 || slot == 47)
        return Tick::kPlain;
    if (slot == 46) return Tick::kSlot46;
    if (slot >= 50 && slot <= 63) return Tick::kCounterOnly;
    return Tick::kNone;
}

}  // namespace

bool gUnitQualifiesForRefresh(const clsCharacter* unit) {
    // The null test must stay first and the record test ahead of IsObjectClass, which dereferences
    // the record.
    return unit != nullptr && unit->mIsActive() && unit->mRecord != nullptr && unit->mCarriedBy < 0 &&
           !IsObjectClass(*unit->mRecord);
}

void gRefreshUnitParams(clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    Refresh(unit);
    gLearnMagicFromAllies(unit, 0);
    gTeachMagicFromUnit(unit);
}

void gRefreshUnitAndNeighbours(clsCharacter* unit, int32_t force) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    const int32_t bonus = gCalcSituationalBonus(unit);
    // The unit's own recalculation is skipped when its bonus equals the stored mBonusLevel. A
    // caller that changed something else, such as equipment, has to pass force 1 to get it.
    if (bonus != unit->mBonusLevel || force == 1) Recalc(unit, bonus);
    for (clsCharacter& other : g_BattleUnits) {
        // Neighbours are refreshed without comparing their bonus first.
        if (gUnitQualifiesForRefresh(&other) && gUnitsWithinDistance(*unit, other, 1)) Refresh(&other);
    }
    gLearnMagicAroundUnit(unit);
}

void gRefreshUnitsInArea(int32_t x, int32_t z) {
    for (clsCharacter& unit : g_BattleUnits) {
        if (!gUnitQualifiesForRefresh(&unit) || !unit.mIsNearCell(x, z, 1)) continue;
        Refresh(&unit);
        // The magic passes run inside the loop, so a unit shares magic before later units in the
        // table have been recalculated.
        gLearnMagicFromAllies(&unit, 0);
        gTeachMagicFromUnit(&unit);
    }
}

void gRefreshAllUnits(int32_t, bool skipObjects) {
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mRecord->hp <= 0) continue;
        if (skipObjects && IsObjectClass(*unit.mRecord)) continue;
        // A carried unit is still recalculated here, with bonus 0, which also overwrites the
        // mBonusLevel it had.
        RecalcOnMap(&unit, gUnitQualifiesForRefresh(&unit) ? gCalcSituationalBonus(&unit) : 0);
        unit.mRefreshAreas(true);
    }
}

// Lowers each ticking counter by one, not below 0, and clears the status value when its counter
// reaches 0. A plain slot at 3 goes to 2 and keeps its value; one at 1 goes to 0 and loses it.
void gTickStatusCounters(stcCharaRecord* record) {
    if (record == nullptr) return;
    const bool holds = gHasPassiveSkill(record, kHoldingPassive);
    for (int32_t slot = 0; slot < 64; ++slot) {
        const Tick tick = TickOf(slot);
        if (tick == Tick::kNone) continue;
        int8_t& counter = record->statusTurns[slot];
        int8_t& value = record->statusValue[slot];
        if (tick == Tick::kSlot46) {
            // Slot 46 does not count down: 99 becomes 98 once, and any other number stays.
            if (counter == 99) counter = 98;
            continue;
        }
        // Passive 668 freezes the counter of a held slot while its value is at least 1. A frozen
        // counter that is already 0 still has its value cleared below.
        const bool keep = tick == Tick::kHeld && value >= 1 && holds;
        const int32_t next = keep ? counter : (counter - 1 > 0 ? counter - 1 : 0);
        counter = static_cast<int8_t>(next);
        // Slots 50-63 keep their value when the counter runs out.
        if (tick != Tick::kCounterOnly && next == 0) value = 0;
    }
    // Done after the loop, so the status set here is not counted down in the same call.
    if (gCheckGameFlag(kFlag5386Status) && record->classId == 5386) record->mSetStatus(nullptr, 1, 1, 3);
}

void gRecalcLinkedSeatOccupants(const stcCharaRecord* record) {
    if (record == nullptr) return;
    const int32_t seat = record->mGetSeatIndex();
    // The seat index is checked before it is used on the seat table; a character without a valid
    // seat changes nothing.
    if (seat < 0 || seat > 255) return;
    const stcPlacedSeat& placed = g_GameWork.seats[seat];
    // At most four listed types are read, and the roster count is held to 0-64, so odd stored
    // counts cannot run past these limits.
    const int32_t types = placed.cellCount < 4 ? placed.cellCount : 4;
    const int32_t count = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount;
    for (int32_t t = 0; t < types; ++t) {
        const uint16_t type = static_cast<uint16_t>(placed.cells[t]);
        for (int32_t k = 0; k < count; ++k) {
            stcCharaRecord& other = g_GameWork.roster[k];
            const int32_t own = other.mGetSeatIndex();
            // The scan does not leave out the character itself, and the recalculation runs with
            // bonus 0 and last argument 0, unlike the 1 passed for units on the map.
            if (own >= 0 && own <= 255 && g_GameWork.seats[own].seatType == type) gRecalcCharacter(&other, 0, 0);
        }
    }
}

int32_t gTransformToClass2080(stcCharaRecord* record, const clsCharacter* unit) {
    if (record == nullptr) return -1;
    // Looked up before the first write, so a failure leaves the record whole.
    const uint8_t* row = gFindClassRow(kTransformClass);
    // Without the class's row there is nothing to become.
    if (row == nullptr) return -1;
    record->origin = unit != nullptr && unit->mCaptureMark != 0 ? 1 : 3;
    record->classId = kTransformClass;
    // The family and group follow from the class id by whole division: 2080 gives 208 and 20.
    record->classFamily = kTransformClass / 10;
    record->classGroup = kTransformClass / 100;
    record->classByte422 = row[kClassRowFlagBase];
    record->classByte424 = row[kClassRowAttackRangeByte];
    record->modelVariant = row[kClassRowPose];
    // Must follow the new classId and come before classRow is used for the experience below.
    record->mUpdateClassRowIndex();

    record->mEndLink(0);
    record->mEndLink(1);
    record->linkActive = 0;
    int32_t members = 0;
    int16_t list[kMergeMemberCapacity];
    // The member list is only a receiving buffer here; it is dropped once the merge is split.
    record->mSplitMerged(&members, list, kMergeMemberCapacity);

    for (stcItemWork& item : record->equip) item.mClear();
    // Class magic is removed slot by slot through gRemoveSkillId, before the ordinary magic arrays
    // are zeroed.
    for (int32_t slot = 0; slot < kClassMagicCapacity; ++slot)
        if (record->classMagic[slot] != 0) gRemoveSkillId(1, 0, record, slot);
    for (int32_t i = 0; i < kMagicCapacity; ++i) {
        record->magicId[i] = 0;
        record->magicExp[i] = 0;
        record->magicLevel[i] = 0;
        record->magicSkillLevel[i] = 0;
        record->magicGrowFlag[i] = 0;
        record->magicGainKind[i] = 0;
    }
    record->magicCount = 0;

    // The level is kept, and the experience is reset to what the new class needs for it.
    record->exp = gGetExpForLevel(record->classRow, record->level);
    record->equippedPassive[0] = Zant::Core::ReadU16(row + kClassRowInnatePassive);
    // The fixed mark is lifted while the magic is learnt and set again afterwards; the learning
    // result is held in between so that it can be returned.
    record->fixedMagicLevel = 0;
    const int32_t learnt = gLearnMagicByLevel(record, 1);
    record->fixedMagicLevel = 1;
    return learnt;
}
