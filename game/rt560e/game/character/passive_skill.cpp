/*
 * Answers whether a character record holds a passive skill and how much that skill is worth right
 * now, by asking each source that can lend it. gHasPassiveSkill stops at the first source that
 * matches, while mGetPassiveSkillValue combines the sources and then tests the record's HP against
 * a threshold, so a skill can be held and still be worth 0. Both take their row values and the
 * cell under the unit from the small readers above them. The cell reader depends on
 * g_PassiveUnitCellHook: until it is installed, object and floor sources stay silent.
 */
#include "game/rt560e/game/character/passive_skill.h"

#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"

using Zant::Core::ReadU16;

bool (*g_PassiveUnitCellHook)(const stcCharaRecord* record, int32_t* cx, int32_t* cz) = nullptr;

namespace {

constexpr size_t kSkillValue = 13;
constexpr size_t kSkillThreshold = 207;
constexpr size_t kSkillRowSize = 212;
// The special floors lend their passive skills while this flag is set.
constexpr int32_t kFlagSpecialFloor = 3433;
// Cells 0..78 count as the grid; the code of anything else reads 255.
constexpr int32_t kLastCodedCell = 78;
constexpr int32_t kOutsideCode = 255;

// The stored count is cut to the array's capacity, so a larger count cannot make OwnHas read past
// equippedPassive.
int32_t OwnSlots(const stcCharaRecord& record) {
    return record.equippedPassiveSlots > kEquippedPassiveCapacity ? kEquippedPassiveCapacity
                                                                  : record.equippedPassiveSlots;
}

bool OwnHas(const stcCharaRecord& record, int32_t id) {
    for (int32_t i = 0; i < OwnSlots(record); ++i) {
        if (record.equippedPassive[i] == id) return true;
    }
    return false;
}

// The first equipment slot whose present item carries the passive skill, or -1.
int32_t ItemWith(const stcCharaRecord& record, int32_t id) {
    for (int32_t i = 0; i < 4; ++i) {
        // Only the low 16 bits of habitExtra are compared. An empty slot is skipped even if its
        // habitExtra would match.
        if (record.equip[i].itemId != 0 && static_cast<uint16_t>(record.equip[i].habitExtra) == id) return i;
    }
    return -1;
}

// The placed seat's passive skill is the seat row's word at 2, the one word
// of the seat that no placement clears.
bool SeatHas(const stcCharaRecord& record, int32_t id) {
    if (record.origin != 0 || record.seatIndex == -1) return false;
    const int32_t seat = record.mGetSeatIndex();
    return seat >= 0 && g_GameWork.seats[seat].value88 == static_cast<uint16_t>(id);
}

// Object passives count while the unit stands on the cell code of its kind.
bool OnOwnObjectCell(const stcCharaRecord& record) {
    if (record.objectValue == 0) return false;
    const int32_t code = gGetRecordCellCode(&record);
    // A code of -1 means that no unit was found, so it is refused before the comparison; otherwise
    // an objectKind of -1 would match it.
    return code >= 0 && code == record.objectKind;
}

bool FloorRule(int32_t id, int32_t values[2], int32_t* percent) {
    // The rule lookup adds to these values, so they must start from zero.
    values[0] = values[1] = 0;
    *percent = 0;
    return gFindFloorRulePassive(id, values, percent);
}

// The HP a threshold is taken of comes from a stored record; the products
// are widened so that no stored value can overflow them.
int64_t Hold64(__int128 v) { return v > INT64_MAX ? INT64_MAX : v < INT64_MIN ? INT64_MIN : static_cast<int64_t>(v); }

// Multiplies before dividing to keep precision: 250 at 30 percent is 7500 / 100 = 75.
int64_t ScaleByPercent(int64_t h, int32_t percent) { return Hold64(static_cast<__int128>(h) * percent / 100); }

}  // namespace

int32_t gFindSkillRowValue(int32_t id, int32_t k) {
    // The last readable k is 198, since 13 + 198 = 211 is the last byte of a row.
    if (k < 0 || kSkillValue + k >= kSkillRowSize) return 0;
    const uint8_t* row = gFindSkillRow(id);
    return row == nullptr ? 0 : row[kSkillValue + k];
}

int32_t gFindSkillRowThreshold(int32_t id) {
    const uint8_t* row = gFindSkillRow(id);
    // The byte is signed, so a stored 206 reads as -50.
    return row == nullptr ? 100 : static_cast<int8_t>(row[kSkillThreshold]);
}

int32_t gGetRecordCellCode(const stcCharaRecord* record) {
    int32_t cx = 0, cz = 0;
    if (record == nullptr || g_PassiveUnitCellHook == nullptr || !g_PassiveUnitCellHook(record, &cx, &cz)) return -1;
    if (cx < 0 || cz < 0 || cx > kLastCodedCell || cz > kLastCodedCell) return kOutsideCode;
    return g_ShipPartGrid[cx * kShipGridSide + cz];
}

bool gHasPassiveSkill(const stcCharaRecord* record, int32_t id) {
    if (record == nullptr || id == 0) return false;
    const stcCharaRecord& r = *record;
    if (OwnHas(r, id)) return true;
    if (OnOwnObjectCell(r)) {
        for (uint16_t passive : r.objectPassive) {
            if (passive == id) return true;
        }
    }
    if (gCheckGameFlag(kFlagSpecialFloor) != 0 && r.origin == 0 && gGetRecordCellCode(record) >= 0) {
        int32_t values[2];
        int32_t percent = 0;
        if (FloorRule(id, values, &percent)) return true;
    }
    if (ItemWith(r, id) >= 0) return true;
    if (r.origin == 0 && (SeatHas(r, id) || gFindMinistryPassiveSkill(&g_GameWork.worldBlock, id, record))) return true;
    return gGetArmySkillValue(record, id) != 0;
}

int32_t stcCharaRecord::mGetPassiveSkillValue(int32_t id, int64_t hpValue) const {
    if (id == 0) return 0;
    const bool own = OwnHas(*this, id);
    const bool item = ItemWith(*this, id) >= 0;
    const bool seat = SeatHas(*this, id);
    stcPassiveValue post{};
    post.mReset();
    if (origin == 0) gSumMinistryPassiveSkill(&g_GameWork.worldBlock, &post, id, this);

    int32_t v = own ? gFindSkillRowValue(id, 0) : 0;
    int32_t objectCount = 0;
    int32_t lastObject = 0;
    // Object entries count only when the own list lacks the skill, and duplicates add up: two
    // equal entries give twice the row value.
    if (!own && OnOwnObjectCell(*this)) {
        for (uint16_t passive : objectPassive) {
            if (passive != id) continue;
            ++objectCount;
            lastObject = passive;
        }
    }
    // Sources stack: a row value of 10 held both in an own slot and on an item gives 20.
    if (item) v += gFindSkillRowValue(id, 0);
    if (seat) v += gFindSkillRowValue(id, 0);
    if (post.mHasSkill()) v += post.valueA;
    if (!own && objectCount > 0) v += objectCount * gFindSkillRowValue(lastObject, 0);

    int64_t h = hpValue != 0 ? hpValue : stat[0];
    const int32_t army = gGetArmySkillValue(this, id);
    if (army != 0) {
        // An army skill replaces the sum gathered so far instead of adding to it, and its percent
        // scales the HP the threshold is taken of.
        v = gFindSkillRowValue(army, 0);
        h = ScaleByPercent(h, gGetSkillRowPercent(army));
    }
    if (!own && gCheckGameFlag(kFlagSpecialFloor) != 0 && origin == 0 && gGetRecordCellCode(this) == 0) {
        int32_t values[2];
        int32_t percent = 0;
        if (FloorRule(id, values, &percent)) {
            v = values[0];
            h = ScaleByPercent(h, percent);
        }
    }

    int32_t threshold = 0;
    bool found = true;
    // The first source in this order decides the threshold. A value that comes from an army skill
    // or floor rule alone has none and is returned without an HP test.
    if (own || item || seat) threshold = gFindSkillRowThreshold(id);
    else if (post.mHasSkill()) threshold = static_cast<int8_t>(post.word4 >> 8);
    else if (objectCount > 0) threshold = gFindSkillRowThreshold(lastObject);
    else found = false;
    if (!found) return v;
    // With threshold 50 and h 200 the limit is 100: at 100 HP the value stands, at 101 it is 0.
    const int64_t current = hp < stat[0] ? hp : stat[0];
    return current > static_cast<__int128>(threshold) * h / 100 ? 0 : v;
}
