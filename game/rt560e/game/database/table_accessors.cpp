/*
 * Answers rule questions from rows of the skill, item, habit and name tables, many fields being
 * read at fixed byte offsets. Skill queries turn a skill id into a learn id, then search the
 * character's learned list and, for the level getters, the forgotten list; the SP cost builds on
 * the learned level plus passive skills. Random picks walk a table twice: one pass counts or sums
 * the rows that qualify, one draw is made, and a second pass finds the row the draw landed on. The
 * filters must therefore answer the same in both passes. The global tables and the random
 * generators are shared state, so the order of draws matters.
 */
#include "game/rt560e/game/database/table_accessors.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

// magic.dat
constexpr size_t kMagicName1 = 184;
constexpr size_t kMagicName2 = 248;
// The two name fields lie back to back: 184 + 64 is 248, and 248 + 64 is 312, where the effect
// kinds start. Changing the size alone would make a name run into its neighbour.
constexpr size_t kMagicNameSize = 64;
constexpr size_t kMagicEffectKinds = 312;
constexpr size_t kMagicGroup95 = 351;
constexpr int32_t kTypeHealing = 4;
constexpr int32_t kEffectAllSp = 111;

// HABIT.dat
constexpr size_t kHabitCap = 0;
// One weight byte per item column; the highest column used here is 18, so the last byte read is
// 218.
constexpr size_t kHabitWeights = 200;

// mitem.dat
constexpr size_t kItemRank = 229;
constexpr size_t kItemFlag = 238;
constexpr uint16_t kNoItemPicked = 2001;

uint16_t MagicId(const stcMagicDatRow* row) { return ReadU16(row->mBytes + kMagicDatId); }
uint16_t ItemId(const stcItemDatRow* row) { return ReadU16(row->mBytes + kItemDatId); }
// Reads the 16 bits as signed, so a stored 0xFFFF is kind -1, not 65535.
int32_t ItemKind(const stcItemDatRow* row) { return static_cast<int16_t>(ReadU16(row->mBytes + kItemDatKind)); }
int32_t ItemRank(const stcItemDatRow* row) { return static_cast<int8_t>(row->mBytes[kItemRank]); }

// A text field of a row: its bytes up to the terminator, the whole field
// when a damaged row holds none.
size_t FieldLength(const uint8_t* field, size_t size) {
    // A result equal to size means no terminator was found, so callers must copy by length and not
    // treat the field as a C string.
    const void* end = std::memchr(field, 0, size);
    return end == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(end) - field);
}

// Appends bytes to a terminated text in out[0 .. size - 1].
void AppendBytes(char* out, size_t size, const uint8_t* bytes, size_t count) {
    size_t length = std::strlen(out);
    // The length + 1 test keeps one byte free for the terminator; text that does not fit is cut
    // off. Since strlen runs first, out must already be terminated.
    for (size_t i = 0; i < count && length + 1 < size; ++i) out[length++] = static_cast<char>(bytes[i]);
    out[length] = '\0';
}

// Learn ids that are also used unchanged as skill ids. Without this exception gSkillIdFromLearnId
// would turn 10901 into 901 and 13065 into 23061.
bool IsLearnIdKept(uint16_t id) {
    switch (id) {
        case 10901: case 10903: case 10904: case 10905: case 10906:
        case 10941: case 10942: case 10971: case 10981: case 13065:
            return true;
        default:
            return id >= 10924 && id <= 10929;
    }
}

// The learned level of a learn id: the first matching entry; found false when none.
int32_t LearnedLevel(const stcCharaRecord& record, uint16_t learnId, bool* found) {
    // Clamps the stored count to the array, so a negative count searches nothing and an oversized
    // one stops at the last slot.
    const int32_t count = record.magicCount < 0 ? 0 : record.magicCount > kMagicCapacity ? kMagicCapacity : record.magicCount;
    for (int32_t i = 0; i < count; ++i) {
        if (record.magicId[i] == learnId) {
            *found = true;
            return record.magicSkillLevel[i];
        }
    }
    *found = false;
    return 0;
}

int32_t ForgottenLevel(const stcCharaRecord& record, uint16_t learnId, bool* found) {
    const int32_t count =
        record.forgottenCount < 0 ? 0 : record.forgottenCount > kForgottenCapacity ? kForgottenCapacity : record.forgottenCount;
    for (int32_t i = 0; i < count; ++i) {
        // The cast compares the stored id as unsigned 16 bits; an id held as a negative number
        // would otherwise never equal learnId.
        if (static_cast<uint16_t>(record.forgottenId[i]) == learnId) {
            *found = true;
            return record.forgottenSkillLevel[i];
        }
    }
    *found = false;
    return 0;
}

// Applied after each percentage step, because integer division can round a small cost down to 0.
int64_t AtLeastOne(int64_t v) { return v < 1 ? 1 : v; }

// The SP cost steps shared by both forms; `merged` adds the merged-character
// surcharge.
int64_t SpCost(const stcCharaRecord& record, int32_t level, uint16_t skillId, int32_t multiplier, bool merged) {
    // A skill without a row keeps a base of 0, which the first AtLeastOne lifts to 1, so it still
    // gets a cost.
    const stcMagicDatRow* row = g_MagicDat.mFindRow(skillId);
    uint64_t base = 0;
    if (row != nullptr) {
        base = gGetMagicSpCostValue(&record, row, level);
        // The multiplier counts only when the skill has no attack map id, and a value outside 1 to
        // 9 is treated as 1.
        if (gGetMagicAttackMapId(&record, row) == 0) {
            base *= static_cast<uint64_t>(multiplier >= 1 && multiplier <= 9 ? multiplier : 1);
        }
    }
    // Surcharges are summed before they are applied, not compounded. A base of 40 with both
    // passives costs 40 * 200 / 100 = 80; the merged form adds another 100 percent and gives 120.
    int64_t b = gIsSkillId701To899(skillId) && gHasPassiveSkill(&record, 413) ? 50 : 0;
    if (gHasPassiveSkill(&record, 407)) b += 50;
    if (merged && record.merge.memberCount > 0) b += 100;
    int64_t cost = AtLeastOne(static_cast<int64_t>(base * static_cast<uint64_t>(b + 100) / 100));
    // Here the passive's value is the percentage that remains, whereas situational[1] below is the
    // percentage taken off. The two are applied one after the other, each rounding down.
    if (gHasPassiveSkill(&record, 406)) cost = AtLeastOne(cost * record.mGetPassiveSkillValue(406) / 100);
    cost = AtLeastOne(cost * (100 - record.situational[1]) / 100);
    if (row != nullptr) {
        // One matching effect kind among the five discards the cost worked out above and charges
        // the character's whole current SP, or 1 when there is none.
        for (int k = 0; k < 5; ++k) {
            if (row->mBytes[kMagicEffectKinds + k] == kEffectAllSp) return AtLeastOne(record.sp);
        }
    }
    return cost;
}

}  // namespace

// --------------------------------------------------------------- skill table

bool clsMagicDat::mIsWeakeningSkill(uint16_t id) const {
    // Type 6 in the table settles it; the id ranges and the list below add skills regardless of
    // their type.
    if (mHasType(id, 6)) return true;
    if ((id >= 811 && id <= 816) || (id >= 831 && id <= 836) || (id >= 10924 && id <= 10929)) return true;
    switch (id) {
        case 10941: case 10942: case 13012: case 13032: case 13041: case 13052:
        case 13082: case 13131: case 13141: case 13142: case 13221: case 13231:
            return true;
        default:
            return false;
    }
}

// The row check matters because the id lists in mIsWeakeningSkill accept an id even when the table
// has no row for it.
bool clsMagicDat::mIsEffectOnlySkill(uint16_t id) const { return mFindRow(id) != nullptr && mIsWeakeningSkill(id); }

// Joins the two name fields, leaving out the second when it equals the first. A missing row gives
// an empty text, and a result too long for out is cut.
char* clsMagicDat::mGetDisplayName(const stcMagicDatRow* row, char* out, size_t size) {
    if (out == nullptr || size == 0) return out;
    out[0] = '\0';
    if (row == nullptr) return out;
    const uint8_t* first = row->mBytes + kMagicName1;
    const uint8_t* second = row->mBytes + kMagicName2;
    const size_t firstLength = FieldLength(first, kMagicNameSize);
    const size_t secondLength = FieldLength(second, kMagicNameSize);
    AppendBytes(out, size, first, firstLength);
    // Lengths are compared first, so memcmp runs only over bytes both fields have.
    if (firstLength != secondLength || std::memcmp(first, second, firstLength) != 0) {
        AppendBytes(out, size, second, secondLength);
    }
    return out;
}

char* clsMagicDat::mAppendLevelSuffix(char* out, size_t size, int32_t level) {
    if (out == nullptr || size == 0 || level <= 0) return out;
    // The length is bounded by size because out may arrive without a terminator; plain strlen
    // could run past the buffer.
    const size_t length = strnlen(out, size);
    if (length >= size) {
        // No terminator within the buffer: nothing can be appended.
        out[size - 1] = '\0';
        return out;
    }
    gFormatMessageV(out + length, size - length, "\xEF\xBC\x8B%d", level);
    return out;
}

// Covers ids 950 to 959. A stored byte of 1 gives 0, the same result as a missing row or another
// id, and a stored 0 gives -1.
int32_t clsMagicDat::mGetGroup95Value(const stcMagicDatRow* row) {
    if (row == nullptr || MagicId(row) / 10 != 95) return 0;
    return row->mBytes[kMagicGroup95] - 1;
}

// Ten ids share a group: 20125 gives 125 / 10 = 12. A missing row gives 0, just like ids 20000 to
// 20009, so callers can't tell them apart.
int32_t clsMagicDat::mGetWeaponGroup(const stcMagicDatRow* row) {
    return row == nullptr ? 0 : (static_cast<int32_t>(MagicId(row)) - 20000) / 10;
}

// Maps skill ids into the range used by the character's lists: 811 becomes 10811, 10011 becomes
// 11011, 20011 becomes 11015 and 22001 becomes 12005. Ids from 10901 to 19999 stay as they are.
uint16_t gLearnIdFromSkillId(uint16_t id) {
    if (id < 10000) return static_cast<uint16_t>(id + 10000);
    if (id <= 10900) return static_cast<uint16_t>(id + 1000);
    if (id <= 19999) return id;
    if (id < 21996) return static_cast<uint16_t>(id - 8996);
    return static_cast<uint16_t>(id - 9996);
}

uint16_t gSkillIdFromLearnId(uint16_t id) {
    if (IsLearnIdKept(id)) return id;
    if (id < 11000) return static_cast<uint16_t>(id - 10000);
    // A last digit of 5 or more marks an id that came from the 20000 range: 11015 gives 20011 and
    // 12005 gives 22001. Lower digits go back by 1000 below 12000, so 11011 gives 10011.
    if (id % 10 >= 5) return static_cast<uint16_t>(id < 12000 ? id + 8996 : id + 9996);
    return static_cast<uint16_t>(id < 12000 ? id - 1000 : id);
}

bool gIsSkillGroup95(uint16_t id) { return id / 10 == 95; }
bool gIsWeaponGroupSkillId(uint16_t id) { return id >= 20000; }

bool gIsMagicOfFamily(uint16_t id, int32_t family) {
    // Families 42 and 30 are looked up under other group numbers: 42 matches ids 22120 to 22129,
    // and 30 matches 22200 to 22209.
    if (family == 42) family = 212;
    else if (family == 30) family = 220;
    // The lower bound is needed because division truncates toward zero: 19995 would give -5 / 10 =
    // 0 and pass as family 0.
    return id >= 20000 && (id - 20000) / 10 == family;
}

int32_t gGetIdFamily(uint16_t id) { return id / 10; }
bool gIsSkillId701To899(int32_t id) { return id >= 701 && id <= 899; }

// --------------------------------------------------------------- character skills

int32_t stcCharaRecord::mGetBaseSkillLevel(uint16_t skillId) const {
    // A learned entry wins even when its level is 0; the forgotten list is searched only when no
    // learned entry exists. Unlike mGetSkillLevel, no passive bonus is added.
    const uint16_t learnId = gLearnIdFromSkillId(skillId);
    bool found = false;
    const int32_t learned = LearnedLevel(*this, learnId, &found);
    if (found) return learned;
    return ForgottenLevel(*this, learnId, &found);
}

int32_t stcCharaRecord::mGetSkillLevel(uint16_t skillId) const {
    const uint16_t learnId = gLearnIdFromSkillId(skillId);
    bool found = false;
    int32_t level = LearnedLevel(*this, learnId, &found);
    if (!found) level = ForgottenLevel(*this, learnId, &found);
    // Leaves before the bonus, so passive 822 can't give a level to a healing skill the character
    // has in neither list.
    if (!found) return 0;
    if (gHasPassiveSkill(this, 822) && g_MagicDat.mHasType(skillId, kTypeHealing)) {
        level += mGetPassiveSkillValue(822);
        // The cap of 9 applies only on this path; a stored level is otherwise returned as it is.
        if (level > 9) level = 9;
    }
    return level;
}

int32_t stcCharaRecord::mGetMagicSkillLevelByLearnId(uint16_t learnId) const {
    bool found = false;
    // Returns 0 both for an unknown id and for a learned entry at level 0, and ignores the
    // forgotten list.
    return LearnedLevel(*this, learnId, &found);
}

bool stcCharaRecord::mIsClassMagic(uint16_t learnId) const {
    // Only the upper end needs a clamp, since a negative slot count never enters the loop.
    const int32_t slots = classMagicSlots > kClassMagicCapacity ? kClassMagicCapacity : classMagicSlots;
    for (int32_t i = 0; i < slots; ++i) {
        if (static_cast<int16_t>(classMagic[i]) == static_cast<int16_t>(learnId)) return true;
    }
    return gGetArmySkillValue(this, learnId) != 0;
}

int64_t stcCharaRecord::mCalcSkillSpCost(uint16_t skillId, int32_t multiplier) const {
    bool found = false;
    // Only the learned list is used, so a forgotten or unknown skill is priced at level 0.
    const int32_t level = LearnedLevel(*this, gLearnIdFromSkillId(skillId), &found);
    return SpCost(*this, level, skillId, multiplier, true);
}

int64_t stcCharaRecord::mCalcSkillSpCostAtLevel(int32_t level, uint16_t skillId, int32_t multiplier) const {
    return SpCost(*this, level, skillId, multiplier, false);
}

// --------------------------------------------------------------- items and habits

bool clsItemDat::mIsRandomPickable(const stcItemDatRow* row, int32_t flag) {
    if (row == nullptr) return false;
    const int32_t kind = ItemKind(row);
    const int32_t id = ItemId(row);
    switch (kind) {
        case 16: case 17: case 18: case 22: case 25: case 27: case 30: case 31:
            return false;
        default:
            break;
    }
    // Bars the whole block of ids 900 to 999.
    if (id / 100 == 9) return false;
    if (flag == 0 && (kind == 28 || kind == 29)) return false;
    if (flag != 0 && (id == 2115 || (id >= 2140 && id <= 2149))) return false;
    switch (id) {
        case 260: case 360: case 923: case 924: case 1610: case 2061: case 2062: case 2340: case 5101: case 5102:
            return false;
        default:
            break;
    }
    if ((id >= 2700 && id <= 2702) || gIsItemId5000To5006(id)) return false;
    if (gIsSpecialItemId(id) || row->mBytes[kItemFlag] == 1 || gIsItemId5501To5599(id)) return false;
    return true;
}

namespace {

// One of the rows that pass, each with the same chance: one draw of gRand
// over their count; kNoItemPicked (and no draw) when none passes.
template <typename Candidate>
uint16_t PickItemRow(const stcItemDatRow* rows, uint32_t rowCount, const Candidate& candidate) {
    int32_t count = 0;
    // A null table leaves the count at 0, so the function returns before the second loop, which
    // has no null check of its own.
    for (uint32_t i = 0; rows != nullptr && i < rowCount; ++i) count += candidate(&rows[i]) ? 1 : 0;
    if (count == 0) return kNoItemPicked;
    int32_t pick = gRand(count);
    for (uint32_t i = 0; i < rowCount; ++i) {
        // The && lowers pick only for passing rows. With three passing rows and a pick of 1, the
        // first lowers it to 0 and the second is returned.
        if (candidate(&rows[i]) && pick-- == 0) return ItemId(&rows[i]);
    }
    return kNoItemPicked;
}

}  // namespace

uint16_t clsItemDat::mPickRandomItem(int32_t itemRank, int32_t kind, int32_t flag) const {
    const int32_t rank = gCapEnemyItemRank(itemRank);
    // Both rolls are made once, before the filter exists. Rolling inside it would let the counting
    // pass and the picking pass disagree about which rows qualify.
    const int32_t x1 = gRand(100);
    const int32_t x2 = gRand(100);
    auto candidate = [&](const stcItemDatRow* row) {
        const int32_t rowKind = ItemKind(row);
        // A negative kind, or a negative rank after capping, switches that filter off.
        if (kind >= 0 && rowKind != kind) return false;
        if (rank >= 0 && ItemRank(row) != rank) return false;
        // A roll under 30 removes kinds up to 8 for this whole pick. If the caller asked for such
        // a kind, no row passes and kNoItemPicked is returned.
        if (x1 < 30 && rowKind <= 8) return false;
        if (x2 < 40 && rowKind == 19) return false;
        return mIsRandomPickable(row, flag);
    };
    return PickItemRow(mRows, mCount, candidate);
}

uint16_t clsItemDat::mPickRandomItemOfKind(int32_t itemRank, int32_t kind) const {
    const int32_t rank = gCapEnemyItemRank(itemRank);
    auto candidate = [&](const stcItemDatRow* row) {
        // Accepts ranks up to the cap, not just the exact one, and a negative rank is no wildcard
        // here. The fixed flag 0 means kinds 28 and 29 never yield an item.
        return ItemKind(row) == kind && ItemRank(row) <= rank && mIsRandomPickable(row, 0);
    };
    return PickItemRow(mRows, mCount, candidate);
}

uint16_t clsHabitDat::mPickRandomHabitForItem(const stcItemWork& item) const {
    const int32_t kind = item.kind;
    // Maps the item kind to its weight column: 1 to 8 stay, 9 to 16 move up one to 10 to 17, 19
    // uses 18, and other kinds share column 0.
    const int32_t column = kind >= 1 && kind <= 8 ? kind : kind >= 9 && kind <= 16 ? kind + 1 : kind == 19 ? 18 : 0;
    auto allowed = [&item](const stcHabitDatRow* row) {
        const uint16_t id = ReadU16(row->mBytes + kHabitDatId);
        if ((id == 61 || id == 63) && item.rarityClass == 0) return false;
        if ((id == 65 || id == 111 || id == 112) && item.rarityClass < 2) return false;
        return true;
    };
    int64_t sum = 0;
    for (uint32_t i = 0; mRows != nullptr && i < mCount; ++i) {
        if (allowed(&mRows[i])) sum += mRows[i].mBytes[kHabitWeights + column];
    }
    // No allowed row has weight for this kind: no draw could ever land.
    if (sum == 0) return 0;
    const int32_t r = gRand(static_cast<int32_t>(sum));
    int64_t total = 0;
    for (uint32_t i = 0; i < mCount; ++i) {
        if (!allowed(&mRows[i])) continue;
        total += mRows[i].mBytes[kHabitWeights + column];
        // The first row whose running total exceeds the draw wins. With weights 5, 0 and 3 a draw
        // of 5 passes over the first two, since 5 is not below 5, and takes the third; a zero
        // weight can't win.
        if (r < total) return ReadU16(mRows[i].mBytes + kHabitDatId);
    }
    return 0;
}

// Multiplies the level by multiplier + 1, except for the listed habits, which ignore the
// multiplier. Level 5 with multiplier 2 gives 15, and a cap of 10 brings it to 10.
int32_t gGetHabitValue(const stcItemHabit& entry) {
    int64_t v = entry.habitLevel;
    switch (entry.habitId) {
        case 31: case 32: case 33: case 34: case 71: case 72: case 113:
            break;
        default:
            v *= static_cast<int64_t>(entry.multiplier) + 1;
            break;
    }
    if (v < 1) v = 1;
    const stcHabitDatRow* row = g_HabitDat.mFindRow(entry.habitId);
    if (row != nullptr) {
        const int64_t cap = static_cast<int32_t>(ReadU32(row->mBytes + kHabitCap));
        // The cap comes after the minimum of 1, so a cap of 0 yields 0. Without a row, only the
        // int32 limit below applies.
        if (v > cap) v = cap;
    }
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// 2816 is 256 * 11, so draws from 0 to 2815 give bytes 0 to 255, with eleven draws behind each.
int32_t gRandomByte() { return gRand(2816) / 11; }

bool gIsItemId5000To5006(int32_t id) { return id >= 5000 && id <= 5006; }
bool gIsItemId3800To3806(int32_t id) { return id >= 3800 && id <= 3806; }
bool gIsItemId5501To5599(int32_t id) { return id >= 5501 && id <= 5599; }

bool gIsSpecialItemSeries(int32_t id) {
    return (id >= 7001 && id <= 7005) || (id >= 7011 && id <= 7015) || (id >= 7021 && id <= 7025);
}
bool gIsSpecialItemId(int32_t id) { return gIsSpecialItemSeries(id) || (id >= 7101 && id <= 7104); }
bool gIsReservedEncyclopediaNumber(int32_t number) { return number >= 800 && number <= 814; }

// --------------------------------------------------------------- names

template <>
int32_t clsMultiInplicativeUnitedData<char, 5>::mPickRandomName(const stcItemHabit& entry, int32_t* outClass,
                                                              const char** outText) const {
    // The seed is built from the entry alone, so the same habitId and randomByte lead to the same
    // name each time; id 3 with byte 7 seeds 775. The list must be drawn before the index, because
    // the index range depends on it.
    gSeedRandFixed(static_cast<uint32_t>(entry.habitId) * 256u + entry.randomByte);
    const uint32_t list = gRandFixed(4);
    const uint32_t n = gRandFixed(mLengths[list]);
    const char* text = "";
    // An empty or absent list leaves text as "", so outText never receives null. The n test also
    // rejects whatever index is drawn for a list of length 0.
    if (mLists[list] != nullptr && n < mLengths[list] && mStrings != nullptr) {
        // Each list is an array of 16-bit offsets into the shared text block, hence two bytes per
        // index. The pointer handed out refers into that block and is not a copy.
        const uint64_t offset = ReadU16(reinterpret_cast<const uint8_t*>(mLists[list]) + 2 * uint64_t(n));
        // The name and its terminator lie inside the text block, or it is not handed out.
        if (offset < mStringsSize && std::memchr(mStrings + offset, 0, mStringsSize - offset) != nullptr) {
            text = mStrings + offset;
        }
    }
    if (outText != nullptr) *outText = text;
    const int32_t cls = gPickRandomDungeonEnemy(10, 0, 1);
    if (outClass != nullptr) *outClass = cls;
    return cls;
}

// --------------------------------------------------------------- life states

int32_t gGetCharacterLifeState(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    // With hp left, statusValue[2] separates state 1 from state 0; at zero hp or below the state
    // is 2 whatever the status. A null record also reports 0.
    if (record->hp > 0) return record->statusValue[2] > 0 ? 1 : 0;
    return 2;
}

const char* gFindWeaponKindName(int32_t kind) {
    if (g_WeaponKindNameDat.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_WeaponKindNameDat.mCount; ++i) {
        const uint8_t* row = g_WeaponKindNameDat.mRows[i].mBytes;
        // Only the low 16 bits of kind are compared, so 65537 would match a row of kind 1.
        if (Zant::Core::ReadU16(row + kWeaponKindNameKind) != static_cast<uint16_t>(kind)) continue;
        const uint8_t* name = row + kWeaponKindNameText;
        for (size_t k = 0; k < kWeaponKindNameSize; ++k)
            if (name[k] == 0) return reinterpret_cast<const char*>(name);
        // The first row of the kind decides: if its name has no terminator the search ends with
        // null, and later rows of the same kind are not tried.
        return nullptr;
    }
    return nullptr;
}

