/*
 * Answers questions about passive skills across the battle units, and works out two HP amounts
 * from the answers. Each lookup has two paths that must agree: a scan of all unit slots, or, while
 * g_PassiveField is set, a read from the snapshot an open clsPassiveFieldScope took. The snapshot
 * holds facts per slot, sorted cells and sorted records, and fills in passive values and totals as
 * they are asked for. A change to who counts in one path has to be made in the other as well.
 */
#include "game/rt560e/field/unit/passive_aggregates.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "core/memory/engine_allocator.h"

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"

namespace {

// The guard passive whose neighbours lend it only while they guard.
constexpr int32_t kGuardAuraPassive = 698;

// An active unit without a record counts as living, so the null test has to precede the HP read.
// Such a unit adds nothing to sums, because ValueOf gives 0 for it.
bool IsLiving(const clsCharacter& unit) {
    if (unit.mActive == 0) return false;
    if (unit.mRecord == nullptr) return true;
    return unit.mRecord->hp > 0 && gGetUnitLifeState(&unit) != 2;
}

int32_t ValueOf(const clsCharacter& unit, int32_t id) {
    return unit.mRecord != nullptr ? unit.mRecord->mGetPassiveSkillValue(id) : 0;
}

// Compares the records' origin, not the mSide team byte. Two units without records are not of one
// side.
bool SameSide(const clsCharacter& a, const clsCharacter& b) {
    return a.mRecord != nullptr && b.mRecord != nullptr && a.mRecord->origin == b.mRecord->origin;
}

// Units that lend nothing to the foes beside them.
bool IsExcludedFoe(const clsCharacter& unit) {
    const stcCharaRecord* r = unit.mRecord;
    if (r == nullptr) return false;
    return gIsObjectUnit(r) || r->mIsClassFamily370or523() || r->classFamily == 4810;
}

bool FindCell(const stcCharaRecord* record, int32_t* cx, int32_t* cz) {
    const clsCharacter* unit = gFindUnitOfRecord(record);
    // The outputs are written only when a unit is found. Cells are 12 units wide: x 30.5 gives
    // cell 2, and x -3 gives -1 where plain division would give 0.
    if (unit == nullptr) return false;
    // Truncation would put a point just left of the map into cell 0.
    const float x = unit->mPos[0], z = unit->mPos[2];
    *cx = x < 0.0f ? -1 : static_cast<int32_t>(x) / 12;
    *cz = z < 0.0f ? -1 : static_cast<int32_t>(z) / 12;
    return true;
}

}  // namespace

// What an open clsPassiveFieldScope took of the field: the living units and
// what the lookups test of each, the cells the living units cover, the active
// units by record, and the values and totals asked for so far. The facts of a
// slot sit in one small array, so that a lookup reads no unit and no record
// of the units around it: those lie 2,296 and 10,240 bytes apart, and the
// same member of a hundred records falls into a handful of cache sets.
struct stcPassiveField {
    struct stcFacts {
        int16_t recordSide;  // the record's origin; -1 without a record
        uint8_t team;        // the unit's team byte
        bool living;
        bool carried;
        bool guarding;
        bool excludedFoe;
    };
    // One entry per footprint cell of a living unit, so a large unit has several and a shared cell
    // has one per unit. Coordinates are 64-bit so that adding offsets and steps to a 32-bit origin
    // cannot overflow. Slot is the last sort key, which lets a probe with slot -1 land before the
    // first unit of its cell.
    struct stcCell {
        int64_t x;
        int64_t z;
        int32_t slot;
        bool operator<(const stcCell& o) const {
            return x != o.x ? x < o.x : z != o.z ? z < o.z : slot < o.slot;
        }
    };
    // Sorted by address, then slot, so that the first match for a record is its lowest slot, the
    // same unit a scan from slot 0 would meet first.
    struct stcRecordSlot {
        const stcCharaRecord* record;
        int32_t slot;
        bool operator<(const stcRecordSlot& o) const {
            const auto a = reinterpret_cast<uintptr_t>(record), b = reinterpret_cast<uintptr_t>(o.record);
            return a != b ? a < b : slot < o.slot;
        }
    };
    // Open addressing; a full table stores no more and the value is worked
    // out again at each use.
    struct stcMemo {
        uint64_t key;
        int32_t value;
    };
    // Has to stay a power of two, because Memo wraps its probes with a mask of size minus 1.
    static constexpr uint32_t kTotalMemoSize = 512;
    // Cannot collide with a real key: the top four bits of a key hold a Total, whose values are 1
    // to 4, never 15.
    static constexpr uint64_t kNoKey = ~uint64_t{0};
    // The units' values of one passive side by side, so that the units
    // around one unit find theirs in a few cache lines; a block is taken by
    // the passive's first lookup and only its known bits are cleared then.
    // Passives beyond the blocks are worked out again at each use.
    struct stcPassiveValues {
        // One bit per slot, rounded up to whole words: 162 units need (162 + 63) / 64 = 3 words.
        uint64_t known[(kBattleUnitCount + 63) / 64];
        int32_t value[kBattleUnitCount];
    };
    static constexpr uint32_t kPassiveBlocks = 64;
    // Twice the number of blocks, so at least half the entries stay free and a probe for an
    // unknown passive ends at a free one. Must be a power of two for the mask.
    static constexpr uint32_t kPassiveIndexSize = 2 * kPassiveBlocks;  // open addressing on the passive
    struct stcPassiveIndex {
        int32_t id;
        int32_t block;  // -1: free
    };

    // Slots that are not living keep zeroed facts, and a recordSide of 0 looks like a real side.
    // Test living before sameSide, or take the slot from forNear, which yields living units only.
    stcFacts facts[kBattleUnitCount] = {};
    Zant::Core::CEngineVector<stcCell> cells;
    Zant::Core::CEngineVector<stcRecordSlot> records;
    stcPassiveIndex passiveIndex[kPassiveIndexSize];
    uint32_t passiveBlocksUsed = 0;
    // Left unset by the constructor; a value may be read only once its known bit is set, and
    // valuesOf clears those bits when it hands out a block.
    stcPassiveValues passiveValues[kPassiveBlocks];
    stcMemo totals[kTotalMemoSize];

    stcPassiveField() {
        for (stcPassiveIndex& entry : passiveIndex) entry = {0, -1};
        for (stcMemo& m : totals) m.key = kNoKey;
    }

    // Returns the stored value for the key or runs work and stores its result in the first free
    // entry of the probe run. Entries are not removed, so a free entry proves the key absent. The
    // entry is chosen before work runs, so work must not use the same table.
    template <uint32_t kSize, class Work>
    static int32_t Memo(stcMemo (&table)[kSize], uint64_t key, Work work) {
        uint32_t at = static_cast<uint32_t>((key * 0x9E3779B97F4A7C15u) >> 40) & (kSize - 1);
        for (uint32_t probe = 0; probe < kSize; ++probe, at = (at + 1) & (kSize - 1)) {
            if (table[at].key == key) return table[at].value;
            if (table[at].key == kNoKey) {
                const int32_t value = work();
                table[at] = {key, value};
                return value;
            }
        }
        return work();
    }

    // The block of the passive, taken on its first lookup; null when all are taken.
    stcPassiveValues* valuesOf(int32_t id) {
        uint32_t at = (static_cast<uint32_t>(id) * 0x9E3779B1u >> 16) & (kPassiveIndexSize - 1);
        for (uint32_t probe = 0; probe < kPassiveIndexSize; ++probe, at = (at + 1) & (kPassiveIndexSize - 1)) {
            stcPassiveIndex& entry = passiveIndex[at];
            // The id alone is not enough, as free entries also hold id 0; only a block of 0 or
            // more marks an entry as taken.
            if (entry.block >= 0 && entry.id == id) return &passiveValues[entry.block];
            if (entry.block >= 0) continue;
            // A passive that already has a block is met earlier in its probe run, so it is still
            // served after the blocks run out. Only new passives get null.
            if (passiveBlocksUsed == kPassiveBlocks) return nullptr;
            entry = {id, static_cast<int32_t>(passiveBlocksUsed++)};
            stcPassiveValues& values = passiveValues[entry.block];
            for (uint64_t& word : values.known) word = 0;
            return &values;
        }
        return nullptr;
    }

    // The slot's passive value, read from the record at most once per scope when the passive has a
    // block. Slot 70 uses word 1, bit 6 of the known bits.
    int32_t value(int32_t slot, int32_t id) {
        stcPassiveValues* values = valuesOf(id);
        if (values == nullptr) return ValueOf(g_BattleUnits[slot], id);
        const uint64_t bit = uint64_t{1} << (slot % 64);
        uint64_t& known = values->known[slot / 64];
        if ((known & bit) == 0) {
            values->value[slot] = ValueOf(g_BattleUnits[slot], id);
            known |= bit;
        }
        return values->value[slot];
    }

    // Values start at 1 and must fit the four bits the key gives them. Each kind needs its own
    // value, or two different totals would share an entry.
    enum class Total : uint64_t { kAll = 1, kSide, kOpposedSum, kOpposedMax };
    template <class Work>
    int32_t total(Total kind, int32_t side, int32_t id, Work work) {
        // The key has 28 bits for the side; a side beyond them is worked out
        // at each use.
        if (side < 0 || side > 0x0FFFFFFF) return work();
        // Kind in bits 60-63, side in 32-59, id in 0-31: kSide with side 1 and id 5 is
        // 0x2000000100000005. The cast of id to 32 unsigned bits keeps a negative id from spilling
        // into the side.
        const uint64_t key =
            static_cast<uint64_t>(kind) << 60 | static_cast<uint64_t>(side) << 32 | static_cast<uint32_t>(id);
        return Memo(totals, key, work);
    }

    // Whether the units of the slot and of `side` (a recordSide) are of one
    // side: both have records of the same origin.
    bool sameSide(int32_t slot, int32_t side) const { return side >= 0 && facts[slot].recordSide == side; }

    // The living units within distance 1 of the unit: those with a covered
    // cell at or next to one of its cells, which is the footprint distance of
    // 1 or less. Calls `visit(slot)` in slot order, each slot once.
    template <class Visit>
    void forNear(const clsCharacter& unit, Visit visit) const {
        // A unit can be met through several cells; marking bits first and visiting afterwards
        // gives each slot once and in ascending order, like the scan.
        uint64_t seen[(kBattleUnitCount + 63) / 64] = {};
        int32_t origin[2];
        unit.mGetEffectiveCell(origin);
        const int32_t count = std::min<int32_t>(unit.mFootprintCount, kFootprintCapacity);
        for (int32_t i = 0; i < count; ++i) {
            const int64_t x = static_cast<int64_t>(origin[0]) + unit.mFootprint[i].dx;
            const int64_t z = static_cast<int64_t>(origin[1]) + unit.mFootprint[i].dz;
            // The cell itself and its four edge neighbours. Diagonal cells are left out, since
            // they are two steps away.
            static constexpr int64_t kSteps[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& step : kSteps) {
                const stcCell probe{x + step[0], z + step[1], -1};
                // Lands on the first unit of the cell, then walks on while the cell stays the
                // same, so all units that share it are marked.
                for (auto it = std::lower_bound(cells.begin(), cells.end(), probe);
                     it != cells.end() && it->x == probe.x && it->z == probe.z; ++it) {
                    seen[it->slot / 64] |= uint64_t{1} << (it->slot % 64);
                }
            }
        }
        for (int32_t word = 0; word < static_cast<int32_t>(std::size(seen)); ++word) {
            // Clearing the lowest set bit each time moves to the next slot: bit 3 of word 1 is
            // slot 64 + 3 = 67.
            for (uint64_t bits = seen[word]; bits != 0; bits &= bits - 1) visit(word * 64 + __builtin_ctzll(bits));
        }
    }

    // forNear without the unit itself, when it is a battle unit.
    template <class Visit>
    void forOthersNear(const clsCharacter& unit, Visit visit) const {
        // Works on addresses as integers because the unit may lie outside the battle array, such
        // as a copy. Then self is -1 and nobody is skipped, which matches the address comparison
        // in the scans.
        const auto at = reinterpret_cast<uintptr_t>(&unit), first = reinterpret_cast<uintptr_t>(&g_BattleUnits[0]);
        const int32_t self = at >= first && at < reinterpret_cast<uintptr_t>(&g_BattleUnits[kBattleUnitCount])
                                 ? static_cast<int32_t>((at - first) / sizeof(clsCharacter))
                                 : -1;
        forNear(unit, [&](int32_t slot) {
            if (slot != self) visit(slot);
        });
    }

    clsCharacter* unitOf(const stcCharaRecord* record) const {
        const auto it = std::lower_bound(records.begin(), records.end(), stcRecordSlot{record, -1});
        return it != records.end() && it->record == record ? &g_BattleUnits[it->slot] : nullptr;
    }
};

namespace {

// The field of the one serving scope, or null when the lookups must scan. The scope that set it
// owns it.
stcPassiveField* g_PassiveField = nullptr;

}  // namespace

clsPassiveFieldScope::clsPassiveFieldScope() : mField(nullptr) {
    // An inner scope keeps mField null, so its end leaves the outer scope's field in place.
    if (g_PassiveField != nullptr) return;
    auto* field = new (std::nothrow) stcPassiveField;
    if (field == nullptr) return;
    for (int32_t slot = 0; slot < kBattleUnitCount; ++slot) {
        const clsCharacter& unit = g_BattleUnits[slot];
        // Taken before the living test: gFindUnitOfRecord asks only for an active unit, so one
        // with no HP left must be found here too.
        if (unit.mActive != 0 && unit.mRecord != nullptr) field->records.push_back({unit.mRecord, slot});
        if (!IsLiving(unit)) continue;
        field->facts[slot] = {static_cast<int16_t>(unit.mRecord != nullptr ? unit.mRecord->origin : -1), unit.mSide,
                              true, unit.mCarriedBy >= 0, unit.mIsGuarding(), IsExcludedFoe(unit)};
        int32_t origin[2];
        unit.mGetEffectiveCell(origin);
        const int32_t count = std::min<int32_t>(unit.mFootprintCount, kFootprintCapacity);
        for (int32_t i = 0; i < count; ++i) {
            field->cells.push_back({static_cast<int64_t>(origin[0]) + unit.mFootprint[i].dx,
                                    static_cast<int64_t>(origin[1]) + unit.mFootprint[i].dz, slot});
        }
    }
    // Both lists are searched with lower_bound, which needs them in this order.
    std::sort(field->cells.begin(), field->cells.end());
    std::sort(field->records.begin(), field->records.end());
    mField = field;
    // Published last, so that any lookup made while the field is being filled scans the units
    // instead of reading a half-built snapshot.
    g_PassiveField = field;
}

clsPassiveFieldScope::~clsPassiveFieldScope() {
    if (mField == nullptr) return;
    // Unset before the field is freed, so the lookups go back to scanning and do not read released
    // memory.
    g_PassiveField = nullptr;
    delete mField;
}

namespace {

// The -1 for a missing record makes sameSide fail for each slot, just as SameSide does in the
// scans.
int32_t RecordSide(const clsCharacter& unit) { return unit.mRecord != nullptr ? unit.mRecord->origin : -1; }

}  // namespace

void gInstallPassiveUnitLookup() { g_PassiveUnitCellHook = FindCell; }

// Matches by record address, not content, so a copy of a unit's record finds nothing.
clsCharacter* gFindUnitOfRecord(const stcCharaRecord* record) {
    if (record == nullptr) return nullptr;
    if (g_PassiveField != nullptr) return g_PassiveField->unitOf(record);
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mActive != 0 && unit.mRecord == record) return &unit;
    }
    return nullptr;
}

// The best value starts at 0, so negative values do not show in the result. Carried neighbours
// count here, unlike in gSumAdjacentAllyPassiveValue.
int32_t gGetAllyAuraPassiveSkillValue(const clsCharacter* unit, int32_t id) {
    if (unit == nullptr) return 0;
    int32_t best = 0;
    if (stcPassiveField* field = g_PassiveField) {
        const int32_t side = RecordSide(*unit);
        field->forOthersNear(*unit, [&](int32_t slot) {
            if (field->sameSide(slot, side)) best = std::max(best, field->value(slot, id));
        });
        return best;
    }
    for (const clsCharacter& other : g_BattleUnits) {
        if (&other == unit || !IsLiving(other) || !SameSide(other, *unit)) continue;
        if (!gUnitsWithinDistance(other, *unit, 1)) continue;
        const int32_t v = ValueOf(other, id);
        if (v > best) best = v;
    }
    return best;
}

int32_t gAnyUnitHasPassiveSkill(int32_t id) {
    if (stcPassiveField* field = g_PassiveField) {
        // This total has no side, so 0 fills that part of the key.
        return field->total(stcPassiveField::Total::kAll, 0, id, [&] {
            int32_t sum = 0;
            for (int32_t slot = 0; slot < kBattleUnitCount; ++slot) {
                if (field->facts[slot].living) sum += field->value(slot, id);
            }
            return sum;
        });
    }
    int32_t sum = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (IsLiving(unit)) sum += ValueOf(unit, id);
    }
    return sum;
}

int32_t gSumSidePassiveValue(const clsCharacter* unit, int32_t id) {
    if (unit == nullptr) return 0;
    if (stcPassiveField* field = g_PassiveField) {
        // A unit without a record shares a side with nobody, so the scan would also give 0;
        // leaving here also guards the origin read below.
        if (unit->mRecord == nullptr) return 0;
        const int32_t side = unit->mRecord->origin;
        return field->total(stcPassiveField::Total::kSide, side, id, [&] {
            int32_t sum = 0;
            for (int32_t slot = 0; slot < kBattleUnitCount; ++slot) {
                if (field->facts[slot].living && field->sameSide(slot, side)) sum += field->value(slot, id);
            }
            return sum;
        });
    }
    int32_t sum = 0;
    for (const clsCharacter& other : g_BattleUnits) {
        if (IsLiving(other) && SameSide(other, *unit)) sum += ValueOf(other, id);
    }
    return sum;
}

// Side is matched against the units' team bytes through gAreTeamsOpposed, not against the records'
// origin as in gSumSidePassiveValue.
int32_t gSumOpposedPassiveValue(int32_t side, int32_t id) {
    if (stcPassiveField* field = g_PassiveField) {
        return field->total(stcPassiveField::Total::kOpposedSum, side, id, [&] {
            int32_t sum = 0;
            for (int32_t slot = 0; slot < kBattleUnitCount; ++slot) {
                if (field->facts[slot].living && gAreTeamsOpposed(side, field->facts[slot].team)) {
                    sum += field->value(slot, id);
                }
            }
            return sum;
        });
    }
    int32_t sum = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (IsLiving(unit) && gAreTeamsOpposed(side, unit.mSide)) sum += ValueOf(unit, id);
    }
    return sum;
}

// Like the ally aura, starts from 0 and so does not report a negative value.
int32_t gMaxOpposedPassiveValue(int32_t side, int32_t id) {
    if (stcPassiveField* field = g_PassiveField) {
        return field->total(stcPassiveField::Total::kOpposedMax, side, id, [&] {
            int32_t best = 0;
            for (int32_t slot = 0; slot < kBattleUnitCount; ++slot) {
                if (field->facts[slot].living && gAreTeamsOpposed(side, field->facts[slot].team)) {
                    best = std::max(best, field->value(slot, id));
                }
            }
            return best;
        });
    }
    int32_t best = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!IsLiving(unit) || !gAreTeamsOpposed(side, unit.mSide)) continue;
        const int32_t v = ValueOf(unit, id);
        if (v > best) best = v;
    }
    return best;
}

// Values add up here, where the aura lookup takes the highest: neighbours with 10 and 15 give 25.
int32_t gSumAdjacentAllyPassiveValue(const clsCharacter* unit, int32_t id) {
    if (unit == nullptr) return 0;
    int32_t sum = 0;
    if (stcPassiveField* field = g_PassiveField) {
        const int32_t side = RecordSide(*unit);
        field->forOthersNear(*unit, [&](int32_t slot) {
            const stcPassiveField::stcFacts& other = field->facts[slot];
            if (other.carried || !field->sameSide(slot, side)) return;
            if (id == kGuardAuraPassive && !other.guarding) return;
            sum += field->value(slot, id);
        });
        return sum;
    }
    for (const clsCharacter& other : g_BattleUnits) {
        if (&other == unit || !IsLiving(other) || other.mCarriedBy >= 0 || !SameSide(other, *unit)) continue;
        if (!gUnitsWithinDistance(other, *unit, 1)) continue;
        if (id == kGuardAuraPassive && !other.mIsGuarding()) continue;
        sum += ValueOf(other, id);
    }
    return sum;
}

int32_t gSumAdjacentOpposedPassiveValue(const clsCharacter* unit, int32_t id) {
    if (unit == nullptr) return 0;
    int32_t sum = 0;
    if (stcPassiveField* field = g_PassiveField) {
        // Uses forNear, not forOthersNear: neither path skips the unit by address, and the team
        // test alone decides.
        field->forNear(*unit, [&](int32_t slot) {
            const stcPassiveField::stcFacts& other = field->facts[slot];
            if (gAreTeamsOpposed(unit->mSide, other.team) && !other.excludedFoe) sum += field->value(slot, id);
        });
        return sum;
    }
    for (const clsCharacter& other : g_BattleUnits) {
        if (!IsLiving(other) || !gAreTeamsOpposed(unit->mSide, other.mSide) || IsExcludedFoe(other)) continue;
        if (gUnitsWithinDistance(other, *unit, 1)) sum += ValueOf(other, id);
    }
    return sum;
}

// Carried allies are counted, so this can exceed the number of units that feed
// gSumAdjacentAllyPassiveValue.
int32_t gCountAdjacentAllies(const clsCharacter* unit) {
    if (unit == nullptr) return 0;
    int32_t count = 0;
    if (stcPassiveField* field = g_PassiveField) {
        const int32_t side = RecordSide(*unit);
        field->forOthersNear(*unit, [&](int32_t slot) { count += field->sameSide(slot, side); });
        return count;
    }
    for (const clsCharacter& other : g_BattleUnits) {
        if (&other == unit || !IsLiving(other) || !SameSide(other, *unit)) continue;
        if (gUnitsWithinDistance(other, *unit, 1)) ++count;
    }
    return count;
}

int64_t gGetHalvedHp(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    const stcCharaRecord& r = *record;
    // The class test comes first, so the battle-wide sum is only worked out for records it can
    // matter to.
    if (r.mIsClass190Group() && gAnyUnitHasPassiveSkill(999) != 0) return r.hp;
    if ((r.classId == 5211 || r.classId == 5215) && gAnyUnitHasPassiveSkill(652) != 0) return r.hp;
    // Integer halves, then 1 more: HP 100 and 101 both give 51, and HP 1 gives 1.
    return r.hp / 2 + 1;
}

int64_t clsCharacter::mGetTurnHpAmount() const {
    // Divides by 5 before scaling, so the remainder is lost early: a maximum of 1003 gives 200,
    // and opposed neighbours summing to 10 make it 220. The result is then 221, or 111 while
    // guarding.
    const int64_t b = mGetMaxHp() / 5 * (100 + gSumAdjacentOpposedPassiveValue(this, 276)) / 100;
    return mIsGuarding() ? b / 2 + 1 : b + 1;
}
