// Small operations of the character record: status slots, the tail
// counters, the pair list, passive-skill slots, equipment and stat views,
// merging and the reset after a battle.

#include <cstring>
#include <initializer_list>

#include "game/rt560e/game/character/chara_record_ops.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/game/text_copy.h"

namespace {

constexpr int32_t kStatusSlotCount = 64;
constexpr int32_t kSituationalCount = 8;
constexpr int32_t kNoPair = 255;
// The category byte of an item's mitem.dat row.
constexpr size_t kItemRowCategory = 235;

bool ValidStatusSlot(int32_t slot) { return slot >= 0 && slot < kStatusSlotCount; }

// A missing row gives category 0.
int32_t ItemCategory(const stcItemWork& item) {
    const uint8_t* row = gFindItemRow(item.itemId);
    return row != nullptr ? row[kItemRowCategory] : 0;
}

int8_t ClampTurns(int32_t turns) {
    if (turns > 127) return 127;
    if (turns < -128) return -128;
    return static_cast<int8_t>(turns);
}

// The member or partner record named by an index read from a record: the
// roster (0-63) for a party record, the temporary records (0-159) for the
// others; any other index names no record.
stcCharaRecord* RecordByNumber(int32_t index, int32_t origin) { return gGetRosterCharacter(index, origin); }

}  // namespace

// Upper limit of each masteryExp entry, applied by mAddTypeExp.
uint32_t g_TypeExpMax = 99999999;

// The family is the class id without its last digit, so a partner of class 123 makes the record
// forget its magic of family 12.
void gForgetClassFamilyMagic(stcCharaRecord* record, const stcCharaRecord* partner) {
    if (record == nullptr || partner == nullptr) return;
    const int32_t family = partner->classId / 10;
    // Collected first: forgetting changes the list being walked.
    uint16_t forget[kMagicCapacity];
    int32_t n = 0;
    const int32_t count = record->magicCount < 0 ? 0 : record->magicCount > kMagicCapacity ? kMagicCapacity
                                                                                          : record->magicCount;
    for (int32_t i = 0; i < count; ++i) {
        // The record stores learn ids, while the family test and gForgetMagic work with skill ids.
        const uint16_t magic = gSkillIdFromLearnId(record->magicId[i]);
        if (record->magicId[i] != 0 && gIsMagicOfFamily(magic, family)) forget[n++] = magic;
    }
    for (int32_t i = 0; i < n; ++i) gForgetMagic(record, forget[i], 0);
}

// A form's magic takes the four ids after formId: form 200 would stand for 201 to 204. formId is
// zeroed at the end, so a second call does nothing and returns 0.
int32_t gForgetFormMagic(stcCharaRecord* record) {
    if (record == nullptr || record->formId == 0) return 0;
    for (int32_t k = 1; k <= 4; ++k) gForgetMagic(record, static_cast<uint16_t>(record->formId + k), 0);
    record->formId = 0;
    return 1;
}

void gForgetPartnerClassMagic(stcCharaRecord* record, const stcCharaRecord* partner) {
    if (record != nullptr && partner != nullptr) gForgetClassFamilyMagic(record, partner);
}

// Adds up habit 71 over all equipped items and returns half, held to 12. A positive sum gives at
// least 1, so a sum of 1 gives 1, 9 gives 4 and 40 gives 12.
int32_t gGetMergeHabitBonus(const stcCharaRecord* member) {
    if (member == nullptr) return 0;
    int32_t sum = 0;
    for (const stcItemWork& item : member->equip) {
        if (item.itemId == 0) continue;
        const int32_t slots = item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
        for (int32_t i = 0; i < slots; ++i)
            if (item.habit[i].habitId == 71) sum += gGetHabitValue(item.habit[i]);
    }
    if (sum > 25) return 12;
    if (sum <= 0) return 0;
    return sum / 2 > 0 ? sum / 2 : 1;
}

// Counts the places in use, not the position of the last one, so gaps in a list are allowed. Call
// it after writing to the lists directly, as mSplitMerged does.
void gRecountPassiveSkills(stcCharaRecord* record) {
    if (record == nullptr) return;
    auto count = [](const uint16_t* ids, int32_t n) {
        int32_t used = 0;
        for (int32_t i = 0; i < n; ++i)
            if (ids[i] != 0) ++used;
        return used;
    };
    record->equippedPassiveCount = static_cast<uint16_t>(count(record->equippedPassive, kEquippedPassiveCapacity));
    record->learnedPassiveCount = static_cast<int16_t>(count(record->learnedPassive, kLearnedPassiveCapacity));
    record->classMagicCount = static_cast<uint16_t>(count(record->classMagic, kClassMagicCapacity));
    record->extraMagicCount = static_cast<int16_t>(count(record->extraMagic, kExtraMagicCapacity));
}

// ------------------------------------------------------------------ status

void stcCharaRecord::mSetStatus(const stcCharaRecord* source, int32_t slot, int32_t value, int32_t turns) {
    if (!ValidStatusSlot(slot)) return;
    // The cap is 3 turns, raised by the source's value of passive skill 810.
    const int32_t limit = 3 + (source != nullptr ? source->mGetPassiveSkillValue(810) : 0);
    // Turns add to those still running, while the value simply replaces the old one. With 2 turns
    // left and 3 more given, a source without the skill leaves 3.
    const int32_t wanted = statusTurns[slot] + turns;
    statusValue[slot] = static_cast<int8_t>(value);
    statusTurns[slot] = ClampTurns(wanted < limit ? wanted : limit);
}

bool stcCharaRecord::mHasStatus(int32_t slot) const { return ValidStatusSlot(slot) && statusTurns[slot] > 0; }

// Slot 0 and the slots from 8 up keep their status.
void stcCharaRecord::mClearStatus1To7() {
    for (int32_t slot = 1; slot <= 7; ++slot) {
        statusValue[slot] = 0;
        statusTurns[slot] = 0;
    }
}

// Byte 9070 is the on mark and byte 9071 the turns left; both must be set for the state to count.
bool stcCharaRecord::mHasTimedState() const { return mTailByte(9070) != 0 && mTailByte(9071) > 0; }

void stcCharaRecord::mStartTimedState() {
    mTailByte(9070) = 1;
    mTailByte(9071) = 3;
    // Starting the state also ends whatever status slot 46 held.
    statusValue[46] = 0;
    statusTurns[46] = 0;
}

void stcCharaRecord::mCountDownTimedState() {
    // Only the turns go down. The mark in byte 9070 stays set, and the state ends because
    // mHasTimedState also asks for turns above 0. The test keeps the unsigned byte from wrapping
    // from 0 to 255.
    if (mTailByte(9070) != 0 && mTailByte(9071) > 0) --mTailByte(9071);
}

// ------------------------------------------------------------------ counters

// The tail counters share words of the saved image (9061-9062, 9064-9065,
// 9069-9072), so they are reached byte by byte at their offsets.
uint8_t& stcCharaRecord::mTailByte(int32_t offset) { return reinterpret_cast<uint8_t*>(this)[offset]; }
uint8_t stcCharaRecord::mTailByte(int32_t offset) const { return reinterpret_cast<const uint8_t*>(this)[offset]; }

void stcCharaRecord::mIncCounter9069() {
    // Stops at 99 so that the byte never wraps back to 0.
    if (mTailByte(9069) < 99) ++mTailByte(9069);
}

void stcCharaRecord::mIncCounter9072() {
    if (mTailByte(9072) < 99) ++mTailByte(9072);
}

void stcCharaRecord::mIncCount9067() {
    if (count9067 < 9) ++count9067;
}

void stcCharaRecord::mAddByte9066(int32_t value) { mSetByte9066(byte9066 + value); }

// The value is held to 0 to 99 while still 32 bits wide; narrowing first would let -1 become 255.
// mAddByte9066 relies on this for negative amounts.
void stcCharaRecord::mSetByte9066(int32_t value) { byte9066 = static_cast<uint8_t>(value < 0 ? 0 : value > 99 ? 99 : value); }

void stcCharaRecord::mAddSituational(int32_t index, int32_t value) {
    if (index >= 0 && index < kSituationalCount) situational[index] = static_cast<int16_t>(situational[index] + value);
}

void stcCharaRecord::mSetSituational(int32_t index, int32_t value) {
    if (index >= 0 && index < kSituationalCount) situational[index] = static_cast<int16_t>(value);
}

// ------------------------------------------------------------------ pair list

int32_t stcCharaRecord::mGetPairCount() const { return pairCount < kPairCapacity ? pairCount : kPairCapacity; }

// Checks against the capacity, not the count, so an index between the two returns whatever that
// unused place holds.
int32_t stcCharaRecord::mGetPairKey(int32_t i) const {
    return i >= 0 && i < kPairCapacity ? pairKey[i] : kNoPair;
}

int32_t stcCharaRecord::mFindPairKey(int32_t key) const {
    const int32_t count = mGetPairCount();
    for (int32_t i = 0; i < count; ++i)
        if (pairKey[i] == key) return i;
    return -1;
}

bool stcCharaRecord::mPairListContains(int32_t key) const { return mFindPairKey(key) >= 0; }

// Takes a committee id, whereas mPairListContains takes the key itself. The id is matched to a
// piece of the base layout, and the key of the group that piece hosts is compared with the list.
bool stcCharaRecord::mPairListHasKey(int32_t committeeId) const {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    const int32_t count = mGetPairCount();
    for (int32_t i = 0; i < count; ++i) {
        // An entry without a key must not match a committee that has no group.
        if (pairKey[i] == kNoPair) continue;
        for (int32_t p = 0; p < layout.mGetPieceCount(); ++p) {
            const stcLayoutPiece& piece = layout.pieces[p];
            if (piece.id != 0 && piece.id == committeeId && gGetCommitteeGroupKey(piece.id) == pairKey[i]) return true;
        }
    }
    return false;
}

bool stcCharaRecord::mHasPairPartner(int32_t partner) const {
    const int32_t count = mGetPairCount();
    for (int32_t i = 0; i < count; ++i)
        if (pairPartner[i] == partner && pairKey[i] != kNoPair) return true;
    return false;
}

// A key already listed is left as it is, value included, and a full list ignores the addition. The
// partner is not written here; mSetPartnerOfKey does that once the key is in the list.
void stcCharaRecord::mAddPairEntry(int32_t key, int32_t value) {
    if (mPairListContains(key)) return;
    const int32_t slot = mGetPairCount();
    if (slot >= kPairCapacity) return;
    pairKey[slot] = static_cast<uint8_t>(key);
    pairValue[slot] = static_cast<uint8_t>(value);
    pairCount = static_cast<uint8_t>(slot + 1);
}

void stcCharaRecord::mRemovePairKey(int32_t key) {
    const int32_t first = mFindPairKey(key);
    if (first < 0) return;
    // Has to come before the shift, because the bonus is found through the key's present slot.
    mClearPairBonusOfKey(key);
    const int32_t count = mGetPairCount();
    // The bonus entries stay where they are: they follow the slot, not the key.
    for (int32_t i = first; i + 1 < count; ++i) {
        // Later entries move down one place to keep the list packed. Removing 7 from the keys 4,
        // 7, 9 leaves 4, 9, 255 and a count of 2.
        pairPartner[i] = pairPartner[i + 1];
        pairKey[i] = pairKey[i + 1];
        pairValue[i] = pairValue[i + 1];
    }
    pairPartner[count - 1] = kNoPair;
    pairKey[count - 1] = kNoPair;
    pairValue[count - 1] = kNoPair;
    pairCount = static_cast<uint8_t>(count - 1);
}

// Keeps the key and its value in the list; only the partner and the slot's bonus go.
void stcCharaRecord::mDetachPairKey(int32_t key) {
    const int32_t count = mGetPairCount();
    for (int32_t i = 0; i < count; ++i) {
        if (pairKey[i] != key) continue;
        pairPartner[i] = kNoPair;
        std::memset(&bonus[i], 0, sizeof bonus[i]);
    }
}

void stcCharaRecord::mClearPairBonusOfKey(int32_t key) {
    const int32_t count = mGetPairCount();
    for (int32_t i = 0; i < count; ++i)
        if (pairKey[i] == key) std::memset(&bonus[i], 0, sizeof bonus[i]);
}

void stcCharaRecord::mClearPairBonuses() { std::memset(bonus, 0, sizeof bonus); }

// Leaves the bonuses alone; mClearPairBonuses empties those.
void stcCharaRecord::mClearPairList() {
    std::memset(pairPartner, kNoPair, sizeof pairPartner);
    std::memset(pairKey, kNoPair, sizeof pairKey);
    std::memset(pairValue, kNoPair, sizeof pairValue);
    pairCount = 0;
}

// Writes to every entry with the key, while mSetValueOfKey changes only the first.
void stcCharaRecord::mSetPartnerOfKey(int32_t key, int32_t partner) {
    const int32_t count = mGetPairCount();
    for (int32_t i = 0; i < count; ++i)
        if (pairKey[i] == key) pairPartner[i] = static_cast<uint8_t>(partner);
}

void stcCharaRecord::mSetValueOfKey(int32_t key, int32_t value) {
    const int32_t i = mFindPairKey(key);
    if (i >= 0) pairValue[i] = static_cast<uint8_t>(value);
}

// ------------------------------------------------------------------ passive-skill slots

int32_t stcCharaRecord::mFindSmallSlot(int32_t id) const {
    // Searches the whole array, including places beyond the usable slots. An id of 0 finds the
    // first empty place.
    for (int32_t i = 0; i < kEquippedPassiveCapacity; ++i)
        if (equippedPassive[i] == id) return i;
    return -1;
}

int32_t stcCharaRecord::mFindFreeEquippedSlot() const {
    // Only the opened slots may take a new skill; the stored number is capped at the array's size.
    const int32_t usable = equippedPassiveSlots < kEquippedPassiveCapacity ? equippedPassiveSlots : kEquippedPassiveCapacity;
    for (int32_t i = 0; i < usable; ++i)
        if (equippedPassive[i] == 0) return i;
    return -1;
}

int32_t stcCharaRecord::mFindSkill(int32_t id) const {
    for (int32_t i = 0; i < kLearnedPassiveCapacity; ++i)
        if (learnedPassive[i] == id) return i;
    return -1;
}

// For a kind 1 character the last of the 256 places is never offered as free, although mFindSkill
// still searches it.
int32_t stcCharaRecord::mGetLearnedCapacity() const { return gIsKind1Chara(this) ? 255 : 256; }

int32_t stcCharaRecord::mFindFreeLearnedSlot() const {
    const int32_t capacity = mGetLearnedCapacity();
    for (int32_t i = 0; i < capacity; ++i)
        if (learnedPassive[i] == 0) return i;
    return -1;
}

bool stcCharaRecord::mHasSpecialFreeSlot() const { return false; }

// mSplitMerged returns the record to this number of slots.
int32_t stcCharaRecord::mGetBaseSlotCount() const { return gIsKind1Chara(this) ? 3 : 2; }

// ------------------------------------------------------------------ equipment

int32_t stcCharaRecord::mCountEquipment() const {
    // Counts only items of kinds 1 to 7, whereas mHasAnyEquipment accepts any item id other than
    // 0.
    int32_t count = 0;
    for (const stcItemWork& item : equip)
        if (item.mIsKind1To7()) ++count;
    return count;
}

bool stcCharaRecord::mHasAnyEquipment() const {
    for (const stcItemWork& item : equip)
        if (item.itemId != 0) return true;
    return false;
}

bool stcCharaRecord::mHasItemId(int32_t id) const {
    // An empty place holds item id 0, so asking for 0 would otherwise find one.
    if (id == 0) return false;
    for (const stcItemWork& item : equip)
        if (item.itemId == id) return true;
    return false;
}

bool stcCharaRecord::mHasEquippedItemKind(int32_t category) const {
    // The id test keeps an empty place from matching category 0, which ItemCategory also gives for
    // a missing row.
    for (const stcItemWork& item : equip)
        if (item.itemId != 0 && ItemCategory(item) == category) return true;
    return false;
}

// Numbers the 28 unordered pairs of weapon categories 1 to 7 from 0 to 27. Categories 5 and 2 are
// sorted to (2, 5): row 1 takes 7 numbers, then 5 - 2 is added, giving 10. Callers cannot tell the
// pair (1, 1) from no valid pair, since both give 0.
int32_t stcCharaRecord::mGetWeaponPairIndex() const {
    if (!equip[0].mIsKind1To7() || !equip[1].mIsKind1To7()) return 0;
    int32_t low = ItemCategory(equip[0]);
    int32_t high = ItemCategory(equip[1]);
    if (low > high) {
        const int32_t t = low;
        low = high;
        high = t;
    }
    if (low < 1 || high > 7) return 0;
    // Pairs (a, b) with a <= b are numbered row by row: row a starts after
    // the 8 - k pairs of every earlier row k.
    int32_t index = 0;
    for (int32_t k = 1; k < low; ++k) index += 8 - k;
    return index + (high - low);
}

// The places a link keeps the record's own items in; mEndLink copies them back.
stcItemWork* stcCharaRecord::mGetSavedEquipItem(int32_t i) { return i >= 0 && i < 2 ? &savedEquip[i] : nullptr; }

namespace {

constexpr size_t kMagicRowIdByte = 40;
constexpr size_t kItemRowType = 24;
constexpr int32_t kSkillLastWeapon = 911;

// The weapon group an item stands for by its row's type value.
int32_t ItemWeaponGroup(const stcItemWork& item) {
    const uint8_t* row = gFindItemRow(item.itemId);
    if (row == nullptr) return -1;
    const int32_t t = Zant::Core::ReadU16(row + kItemRowType);
    // Types 300 and 420 have groups of their own; any other type just loses its last digit, so
    // 1234 gives 123.
    if (t == 300) return 220;
    if (t == 420) return 212;
    return t / 10;
}

}  // namespace

// Picks equipment slot 0 or 1 for a skill, or -1 when neither holds a usable item. Skill 911 has
// its own rule, weapon group skills look for an item of their group first, and everything else
// goes by the weapon kind in the skill row. Without a row, or with kind 0, the first usable slot
// is taken.
int32_t stcCharaRecord::mChooseWeaponSlot(const uint8_t* skillRow) const {
    const int32_t skillId = skillRow != nullptr ? Zant::Core::ReadU16(skillRow + kMagicRowIdByte) : 0;
    if (skillId == kSkillLastWeapon) {
        // Looks from slot 1 down, so the second weapon is preferred over the first.
        for (int32_t slot = 1; slot >= 0; --slot)
            if (equip[slot].mIsKind1To7()) return slot;
        return -1;
    }
    if (skillRow != nullptr && gIsWeaponGroupSkillId(static_cast<uint16_t>(skillId))) {
        // Skill id 22200 gives group 220, the one ItemWeaponGroup assigns to item type 300.
        const int32_t group = (skillId - 20000) / 10;
        int32_t last = -1;
        for (int32_t slot = 0; slot < 2; ++slot) {
            const stcItemWork& item = equip[slot];
            if (item.itemId == 0 || item.mGetTableFlag() == 0 || ItemWeaponGroup(item) != group) continue;
            // An item that passes this test wins at once. Failing that, the later matching slot is
            // taken, unlike the search by category below, which keeps the earlier one.
            if (item.mIsCategory4Low()) return slot;
            last = slot;
        }
        // Without a match in the group the general search still gets its turn.
        if (last >= 0) return last;
    }
    const int32_t category = skillRow != nullptr ? skillRow[kMagicDatWeaponKind] : 0;
    int32_t firstMatch = -1;
    int32_t firstUsable = -1;
    for (int32_t slot = 0; slot < 2; ++slot) {
        const stcItemWork& item = equip[slot];
        if (!item.mIsKind1To7()) continue;
        // Kept as the fallback for when no weapon has the wanted category.
        if (firstUsable < 0) firstUsable = slot;
        if (category == 0 || ItemCategory(item) != category) continue;
        if (item.mIsCategory4Low()) return slot;
        if (firstMatch < 0) firstMatch = slot;
    }
    return firstMatch >= 0 ? firstMatch : firstUsable;
}

// ------------------------------------------------------------------ stats

void stcCharaRecord::mRestoreHpSp() {
    // Fills up to the plain maximum in stat[0], without the item modifiers that mGetModifiedMaxHp
    // applies.
    hp = stat[0];
    sp = stat[1];
}

namespace {

// The mean of two stats, truncated toward zero like (a + b) / 2: stored
// records hold them 64 bits wide, so the sum itself may not fit.
int64_t MeanStat(int64_t a, int64_t b) {
    // When the sum does not fit, the halves are added and the remainders made good: two odd values
    // each lose a half, and together those make 1.
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum / 2;
    // Only two stats of one sign overflow: halved first, they cannot.
    return a / 2 + b / 2 + (a % 2 + b % 2) / 2;
}

}  // namespace

int64_t stcCharaRecord::mGetAttackStat() const {
    switch (attackType) {
    case 1: return MeanStat(stat[5], stat[2]);
    case 4: return MeanStat(stat[6], stat[2]);
    case 5: return MeanStat(stat[6], stat[5]);
    case 7: return stat[4];
    default: return stat[2];
    }
}

// These types are numbered differently from attackType. The mean of stat[5] and stat[2] is type 5
// here but attack type 1 in mGetAttackStat, so the two must not be passed for one another.
int64_t stcCharaRecord::mGetStatByType(int32_t type) const {
    switch (type) {
    case 1: return stat[2];
    case 2: return stat[4];
    case 3: return stat[6];
    case 4: return MeanStat(stat[6], stat[2]);
    case 5: return MeanStat(stat[5], stat[2]);
    case 6: return MeanStat(stat[6], stat[5]);
    case 7: return stat[7];
    default: return 0;
    }
}

// Types 2 and 7 are met by stat[7], the others from 1 to 6 by stat[3]; a type outside 1 to 7 has
// no defence and gives 0.
int64_t stcCharaRecord::mGetDefenceStat(int32_t type) const {
    if (type < 1 || type > 7) return 0;
    return type == 2 || type == 7 ? stat[7] : stat[3];
}

// A damaged save can hold stats whose sum passes the 64-bit range: the
// total is then held at its end.
int64_t stcCharaRecord::mGetStatTotal() const {
    __int128 total = 0;
    for (int32_t k = 2; k <= 7; ++k) total += stat[k];
    return total > INT64_MAX ? INT64_MAX : total < INT64_MIN ? INT64_MIN : static_cast<int64_t>(total);
}

int64_t stcCharaRecord::mGetHighestStat() const {
    // Starting from 0 means that a record with only negative stats gives 0.
    int64_t highest = 0;
    for (int32_t k = 2; k <= 7; ++k)
        if (stat[k] > highest) highest = stat[k];
    return highest;
}

// The gain goes to the entry of this record's own attack type, scaled by its aptitude as a
// percentage. With word4468 at 30 and 50 the sum is 200, and an aptitude of 80 makes it 160.
void stcCharaRecord::mAddTypeExp(const stcCharaRecord* source) {
    if (source == nullptr || attackType < 1 || attackType > 7) return;
    const int32_t k = attackType - 1;
    const int64_t gain = (static_cast<int64_t>(source->word4468) + word4468 + 120) * aptitude[k] / 100;
    int64_t total = static_cast<int64_t>(masteryExp[k]) + gain;
    // A negative gain can empty the entry but not wrap the unsigned field; the sum is therefore
    // made in 64 bits and held before it is stored.
    if (total < 0) total = 0;
    if (total > g_TypeExpMax) total = g_TypeExpMax;
    masteryExp[k] = static_cast<uint32_t>(total);
}

namespace {

// The first magic entry of the magic id whose growth flag is set; -1.
int32_t GrowingMagicEntry(const stcCharaRecord& r, int32_t magicId) {
    const int32_t count = r.magicCount < 0 ? 0 : r.magicCount > kMagicCapacity ? kMagicCapacity : r.magicCount;
    for (int32_t i = 0; i < count; ++i)
        if (r.magicId[i] != 0 && gSkillIdFromLearnId(r.magicId[i]) == magicId && r.magicGrowFlag[i] != 0) return i;
    return -1;
}

void AddMagicExp(stcCharaRecord& r, int32_t i, int64_t n) {
    // The sum is made in 64 bits and held to the range of the 32-bit field.
    int64_t total = static_cast<int64_t>(r.magicExp[i]) + n;
    if (total < 0) total = 0;
    if (total > 0xFFFFFFFFll) total = 0xFFFFFFFFll;
    r.magicExp[i] = static_cast<uint32_t>(total);
}

}  // namespace

// Ids 701 to 899 take their base from classByte661, others from the aptitude for the weapon kind
// in the magic row, and magic without such a kind uses 20. With derived[44] at 20 and a base of 80
// the gain is 120 * 80 / 100 = 96.
void stcCharaRecord::mAddMagicUseExp(int32_t magicId) {
    const bool innate = magicId >= 701 && magicId <= 899;
    int64_t base = 20;
    if (innate) {
        // Read as signed, so a byte of 128 or more makes the base negative.
        base = static_cast<int8_t>(classByte661);
    } else {
        const int32_t index = gFindMagicRowIndex(magicId);
        const int32_t kind = index >= 0 ? g_MagicDat.mRows[index].mBytes[kMagicDatWeaponKind] : 0;
        if (kind >= 1 && kind <= 7) base = aptitude[kind - 1];
    }
    const int64_t n = (derived[44] + 100) * base / 100;

    if (linkActive != 0) {
        for (int32_t s = 0; s < 2; ++s) {
            if (linkPartner[s] == -1) continue;
            stcCharaRecord* partner = RecordByNumber(linkPartner[s], origin);
            if (partner == nullptr || partner == this) continue;
            // While linked, magic of a partner's class family counts as that partner's.
            if (!gIsMagicOfFamily(static_cast<uint16_t>(magicId), partner->classId / 10)) continue;
            const int32_t entry = GrowingMagicEntry(*partner, magicId);
            if (entry >= 0) {
                AddMagicExp(*partner, entry, n);
                gLevelUpMagic(partner);
            }
            // The first partner of the matching family ends the search, even if it has no growing
            // entry; this record then gains nothing for the use.
            return;
        }
    }

    int64_t own = n;
    // Passive skill 404 adds to the rate before the base is applied, and only for ids 701 to 899
    // that reach this record's own entry.
    if (innate && gHasPassiveSkill(this, 404)) own = (derived[44] + 100 + mGetPassiveSkillValue(404)) * base / 100;
    const int32_t entry = GrowingMagicEntry(*this, magicId);
    if (entry >= 0) AddMagicExp(*this, entry, own);
}

// The stored tier can only raise the one the class gives, never lower it.
int32_t stcCharaRecord::mGetClassTier() const {
    const int32_t tier = gGetClassTier(classId);
    return tier > classTier ? tier : classTier;
}

// ------------------------------------------------------------------ merging and links

void stcMergeInfo::mAddMember(const stcCharaRecord* added, int32_t amount) {
    // A full block refuses the member, and the amount is then not added either.
    if (memberCount < 0 || memberCount >= kMergeMemberCapacity) return;
    if (added != nullptr) {
        member[memberCount] = added->byte4448;
        // n is the member's position counted from 1, and it sets the share: 30 percent for the
        // first, 20 for the second, 10 for the third. A habit bonus of 5 makes the first 35
        // percent, so a stat of 200 adds 70.
        const int32_t n = ++memberCount;
        const int32_t habitBonus = gGetMergeHabitBonus(added);
        const bool withItem = gGetArmySkillValue(added, 706) != 0 && added->equip[0].itemId != 0;
        for (int32_t k = 0; k < 8; ++k) {
            int64_t share = ((4 - n) * 10 + habitBonus) * added->stat[8 + k] / 100;
            // A quarter of the first equipped item's stat comes on top, not reduced by the
            // member's position.
            if (withItem) share += added->equip[0].stat[k] / 4;
            memberStat[k] += share;
        }
    } else {
        member[memberCount] = -1;
        const int32_t n = ++memberCount;
        // Without a record the sums so far grow by the same percentages instead: as the second
        // member, 100 becomes 120. Sums still at 0 stay 0.
        for (int32_t k = 0; k < 8; ++k) memberStat[k] += memberStat[k] * (4 - n) * 10 / 100;
    }
    memberAmount = static_cast<uint8_t>(memberAmount + amount);
}

// Releases all members and closes the extra passive slots. Only indexes written to outList are
// counted, so a null list or one without room gives fewer than were released, down to 0.
int32_t stcCharaRecord::mSplitMerged(int32_t* outCount, int16_t* outList, int32_t capacity) {
    if (merge.memberCount == 0) return 0;
    linkActive = 0;
    equippedPassiveSlots = static_cast<uint16_t>(mGetBaseSlotCount());
    // Skills in slots beyond the base number are dropped, which is why the counts are rebuilt
    // right after.
    for (int32_t i = equippedPassiveSlots; i < kEquippedPassiveCapacity; ++i) equippedPassive[i] = 0;
    gRecountPassiveSkills(this);
    int32_t listed = 0;
    for (int32_t i = 0; i < kMergeMemberCapacity; ++i) {
        const int32_t index = merge.member[i];
        if (index == -1) continue;
        stcCharaRecord* member = RecordByNumber(index, origin);
        // An index that names no record (damaged data) counts as no member.
        if (member == nullptr) continue;
        if (outList != nullptr && listed < capacity) outList[listed++] = static_cast<int16_t>(index);
        // Members share the fate of a fallen merge; otherwise their own hp is left as it was.
        if (hp <= 0) member->hp = 0;
        member->flag8403 = 1;
        member->flag6130 = 0;
    }
    // Reset only after the loop, which still reads the member indexes.
    merge = stcMergeInfo();
    if (outCount != nullptr) *outCount = listed;
    return listed;
}

// Ends link 0 or 1 and returns the former partner's index, or -1 when there was nothing to end.
// That makes a second call for the same link harmless to the equipment and slots.
int32_t stcCharaRecord::mEndLink(int32_t n) {
    if (n < 0 || n > 1) return -1;
    const int32_t p = linkPartner[n];
    if (p == -1) return -1;
    // The item held during the link is overwritten by the one saved for this slot.
    equip[n] = savedEquip[n];
    if (equippedPassiveCount > 0) {
        // Each ended link takes away the last counted passive skill: with a count of 3, place 2 is
        // emptied. This relies on the list having no gaps. A count above the capacity uses the
        // last place.
        equippedPassive[equippedPassiveCount <= kEquippedPassiveCapacity ? equippedPassiveCount - 1
                                                                         : kEquippedPassiveCapacity - 1] = 0;
        --equippedPassiveCount;
    }
    if (equippedPassiveSlots > 0) --equippedPassiveSlots;
    if (stcCharaRecord* partner = RecordByNumber(p, origin)) {
        partner->flag6129 = 0;
        partner->flag8403 = 1;
        if (hp <= 0) partner->hp = 0;
        // Needs the partner's class to know which magic to remove, so it runs while the partner
        // record is at hand.
        gForgetPartnerClassMagic(this, partner);
    }
    linkPartner[n] = -1;
    return p;
}

// ------------------------------------------------------------------ after a battle

void stcCharaRecord::mResetAfterBattle() {
    std::memset(situational, 0, sizeof situational);
    std::memset(battleTotals, 0, sizeof battleTotals);
    word4492 = 0;
    word4496 = 0;
    word6148 = 0;
    byte6131 = 0;
    // Set before the links and the merge are undone below, because RecordByNumber uses the origin:
    // the stored indexes are then read as roster places.
    origin = 0;
    std::memset(statusValue, 0, sizeof statusValue);
    std::memset(statusTurns, 0, sizeof statusTurns);
    bytes8924[2] = 0;
    // Written with offsets in the record, where battleBytes begins at 4474. The bytes 4478 to 4481
    // between the two runs are deliberately not cleared.
    for (int32_t b = 4474; b <= 4477; ++b) battleBytes[b - 4474] = 0;
    for (int32_t b = 4482; b <= 4484; ++b) battleBytes[b - 4474] = 0;
    word8404 = 0;
    flag6129 = 0;
    flag6130 = 0;
    flag8403 = 0;
    if (battleCount < 200) ++battleCount;

    gForgetFormMagic(this);
    mEndLink(0);
    mEndLink(1);
    int32_t count = 0;
    int16_t members[kMergeMemberCapacity];
    mSplitMerged(&count, members, kMergeMemberCapacity);
    // Read before the recalculation, so that the item check depends on how the battle ended.
    const bool down = hp <= 0;
    gRecalcCharacter(this, 1, 0);
    if (down) {
        for (stcItemWork& item : equip) {
            // A fallen character uses up one item with an id from 1600 to 1609. Only the first one
            // found goes, and the stats are recalculated without it.
            if (item.itemId >= 1600 && item.itemId <= 1609) {
                item.mClear();
                gRecalcCharacter(this, 1, 0);
                break;
            }
        }
    }
    // Byte 9066 is not in the list and keeps its value through the reset.
    for (int32_t b : {9061, 9062, 9064, 9065, 9069, 9070, 9071, 9072}) mTailByte(b) = 0;
    count9067 = 0;
}

// ------------------------------------------------------------------ further operations

void stcCharaRecord::mSetNoteFrom(const uint8_t* entry) {
    if (entry == nullptr) return;
    std::memcpy(block9080, entry, sizeof block9080);
    // The text takes the rest of the 64-byte entry; the note holds 56 bytes,
    // so a text without a terminator in time is cut to 55 and terminated.
    const uint8_t* text = entry + sizeof block9080;
    constexpr size_t kNoteSize = sizeof note.mChars;
    size_t length = 0;
    while (length < kNoteSize - 1 && text[length] != 0) ++length;
    // Only the text and its terminator are written, so older bytes further on in the note remain.
    std::memcpy(note.mChars, text, length);
    note.mChars[length] = '\0';
}

// ------------------------------------------------------------------ magic lists

namespace {

constexpr size_t kMagicRowId = 40;
constexpr size_t kClassRowAnime = 406;
constexpr size_t kClassRowValue440 = 440;
constexpr int32_t kMaxHpModifierKind = 17;

int32_t FindLearnId(const uint16_t* list, int32_t count, const uint8_t* magicRow) {
    if (magicRow == nullptr) return -1;
    // The row names the magic by skill id while the lists hold learn ids, so it is translated
    // first. A result of 0 means there is nothing to look for.
    const uint16_t learnId = gLearnIdFromSkillId(Zant::Core::ReadU16(magicRow + kMagicRowId));
    if (learnId == 0) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (list[i] != 0 && list[i] == learnId) return i;
    return -1;
}

}  // namespace

int32_t stcCharaRecord::mFindClassMagic(const uint8_t* magicRow) const {
    return FindLearnId(classMagic, kClassMagicCapacity, magicRow);
}

int32_t stcCharaRecord::mFindExtraMagic(const uint8_t* magicRow) const {
    return FindLearnId(extraMagic, kExtraMagicCapacity, magicRow);
}

// An entry whose level is below 0 is listed but does not count as known.
bool stcCharaRecord::mKnowsMagic(int32_t learnId) const {
    const int32_t count = magicCount < 0 ? 0 : magicCount > kMagicCapacity ? kMagicCapacity : magicCount;
    for (int32_t i = 0; i < count; ++i)
        if (magicId[i] == learnId && magicLevel[i] >= 0) return true;
    return false;
}

// ------------------------------------------------------------------ maximum HP

// An item's two modifier pairs are its row bytes 226/224 and 227/225 as the
// item keeps them (`rowBytes`: values 0 and 1, kinds 2 and 3).
int64_t stcCharaRecord::mGetModifiedMaxHp() const {
    // Tells a real modifier from the starting 0; without it a single value of 20 would lose to
    // that 0.
    bool found = false;
    int32_t smallest = 0;
    for (const stcItemWork& item : equip) {
        if (item.itemId == 0) continue;
        for (int32_t pair = 0; pair < 2; ++pair) {
            if (item.rowBytes[2 + pair] != kMaxHpModifierKind) continue;
            // The byte is a signed percentage: 246 means -10.
            const int32_t value = static_cast<int8_t>(item.rowBytes[pair]);
            // Modifiers do not add up; the lowest one alone applies. With 20 and -30 equipped, a
            // maximum of 1000 becomes 1000 * 70 / 100 = 700.
            if (!found || value < smallest) smallest = value;
            found = true;
        }
    }
    if (!found) return stat[0];
    // Wide enough for any stored maximum; the result is held to 64 bits.
    const __int128 hpMax = static_cast<__int128>(stat[0]) * (smallest + 100) / 100;
    // A modified maximum never falls below 1, however strong the reduction.
    return hpMax < 1 ? 1 : hpMax > INT64_MAX ? INT64_MAX : static_cast<int64_t>(hpMax);
}

// ------------------------------------------------------------------ class row

const uint8_t* stcCharaRecord::mGetClassRow() const {
    // Uses the stored row index without comparing class ids, so mUpdateClassRowIndex has to run
    // after classId changes. Callers have to expect null, for a table not loaded or an index
    // beyond it.
    if (g_CharacterDat.mRows == nullptr || classRow >= g_CharacterDat.mCount) return nullptr;
    return g_CharacterDat.mRows[classRow].mBytes;
}

void stcCharaRecord::mUpdateClassRowIndex() {
    classRow = static_cast<uint16_t>(gFindClassRowIndex(classId));
    // How a class and its variant give the model id is the record's own
    // rule; only "no class, no model" is settled here.
    if (classId == 0) modelId = -1;
}

int32_t stcCharaRecord::mGetAnimeIdPlus4(const uint8_t* row) const {
    // A missing row gives plain 0, without the 4 added.
    return row != nullptr ? Zant::Core::ReadU16(row + kClassRowAnime) + 4 : 0;
}

int32_t stcCharaRecord::mGetClassValue440() const {
    const uint8_t* row = mGetClassRow();
    const int32_t value = row != nullptr ? Zant::Core::ReadU16(row + kClassRowValue440) : 0;
    // The extra 10 for a merged record is added even when the class row is missing.
    return merge.memberCount != 0 ? value + 10 : value;
}

// ------------------------------------------------------------------ equipment and roster

void stcCharaRecord::mCreateEquipItem(uint16_t itemId, int32_t slot) {
    if (slot >= 0 && slot < 4) equip[slot].mCreate(itemId, 0, 0);
}

namespace {

// When several roster records have class 100, the one furthest back counts. The stored roster
// count is held to 0 to 64 before the walk.
const stcCharaRecord* LastClass100() {
    const stcCharaRecord* last = nullptr;
    const int32_t count = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount;
    for (int32_t i = 0; i < count; ++i)
        if (g_GameWork.roster[i].classId == 100) last = &g_GameWork.roster[i];
    return last;
}

}  // namespace

float gGetClass100Factor() {
    const stcCharaRecord* last = LastClass100();
    if (last == nullptr) return 0.0f;
    // The level counts in whole steps of 300, so levels 900 to 1199 all give -2.5 - 0.09 = -2.59.
    return -2.5f - 0.03f * static_cast<float>(last->level / 300);
}

// Returns 0 both without such a record and for one below level 300.
int32_t gGetClass100HopLevel() {
    const stcCharaRecord* last = LastClass100();
    return last != nullptr ? last->level / 300 : 0;
}

void stcCharaRecord::mSetSpecialTitle() {
    constexpr uint32_t kSpecialTitleText = 50196;
    constexpr size_t kMaxTitle = 62;
    // From here on the record counts as a roster character wherever the origin decides, as in the
    // index lookups and the sharing of gains.
    origin = 0;
    word8916 = 1;
    gCopyText(title, sizeof title, gGetText(kSpecialTitleText), kMaxTitle);
}
