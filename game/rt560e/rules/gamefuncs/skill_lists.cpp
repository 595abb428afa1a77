/*
 * Adds, finds, removes, counts and sorts ids in fixed arrays of a character record, and in a
 * shared array whose count lives in g_GameWork. ViewOf turns a kind and type into a ListView onto
 * the record's own array and count, and the list operations work through that view; the shared
 * list has no view, so gAddSkillId and gRemoveSkillId handle it before the lookup. Counts are
 * stored apart from the entries, so a direct write that fills or empties an entry needs
 * gRecountSkillLists afterwards. The other functions judge an id by constant lists, table rows or
 * army pieces, or copy and rewrite list entries.
 */
#include "game/rt560e/rules/gamefuncs/skill_lists.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"

using Zant::Core::ReadU16;

uint16_t g_SharedSkillIds[kSharedSkillIdCapacity] = {};

namespace {

// mskill.dat
constexpr size_t kSkillName = 15;
constexpr size_t kSkillNameLength = 62;
constexpr size_t kSkillPercent = 207;

// Above the largest 16-bit id, 65535, so an empty entry sorts behind every real one.
constexpr int32_t kEmptySortKey = 100000;
constexpr int32_t kMaxSortExchanges = 1000;


// One list of a record: its entries, how many exist, and its count field
// (16 bits, signed or not).
struct ListView {
    // Points into the record itself, so a view is valid only as long as the record is. Null means
    // the kind and type name no per-character list, and callers test this before they touch count.
    uint16_t* entries = nullptr;
    int32_t size = 0;
    void* count = nullptr;
    bool signedCount = false;
};

// Type 2 falls through to the empty view, as does a null record, which is why one null test on
// entries covers both cases in the callers.
ListView ViewOf(int32_t kind, int32_t type, stcCharaRecord* record) {
    if (record == nullptr) return {};
    if (kind == 0 && type == 0)
        return {record->equippedPassive, kEquippedPassiveCapacity, &record->equippedPassiveCount, false};
    if (kind == 0 && type == 1)
        return {record->learnedPassive, kLearnedPassiveCapacity, &record->learnedPassiveCount, true};
    if (kind == 1 && type == 0) return {record->classMagic, kClassMagicCapacity, &record->classMagicCount, false};
    if (kind == 1 && type == 1) return {record->extraMagic, kExtraMagicCapacity, &record->extraMagicCount, true};
    return {};
}

// The signedness matters for a bad count: the bits 0xFFFF read as -1 in a signed field and as
// 65535 in an unsigned one.
int32_t CountOf(const ListView& list) {
    return list.signedCount ? *static_cast<int16_t*>(list.count) : *static_cast<uint16_t*>(list.count);
}

void SetCount(const ListView& list, int32_t value) {
    if (list.signedCount)
        *static_cast<int16_t*>(list.count) = static_cast<int16_t>(value);
    else
        *static_cast<uint16_t*>(list.count) = static_cast<uint16_t>(value);
}

int32_t IndexOf(const uint16_t* entries, int32_t n, uint16_t id) {
    for (int32_t i = 0; i < n; ++i) {
        if (entries[i] == id) return i;
    }
    return -1;
}

// Puts the id into the first empty entry of entries[0 .. n - 1]; -2 when none.
int32_t FillFirstEmpty(const ListView& list, int32_t n, uint16_t id) {
    // Searching for id 0 finds the first hole, so a freed entry is used again before later ones.
    // With n at 0 or below nothing is searched and the answer is -2.
    const int32_t at = IndexOf(list.entries, n, 0);
    if (at < 0) return -2;
    list.entries[at] = id;
    SetCount(list, CountOf(list) + 1);
    return at;
}

int32_t CountNonEmpty(const uint16_t* entries, int32_t n) {
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) count += entries[i] != 0 ? 1 : 0;
    return count;
}

// Reads the stored count as signed and limits it to 0-64, so a count outside the array cannot lead
// the packing in gRemoveSkillId past its end.
int32_t SharedCount() {
    const int32_t count = static_cast<int16_t>(g_GameWork.sharedSkillCount);
    return count < 0 ? 0 : count > kSharedSkillIdCapacity ? kSharedSkillIdCapacity : count;
}

// The first gap of the shell sort: h = 3h + 1 from 1, grown while below the
// list's bound.
int32_t FirstGap(int32_t kind, int32_t type) {
    int32_t bound = 2;
    if (kind == 0 && type == 1) bound = 85;
    if (kind == 1 && type == 0) bound = 21;
    if (kind == 1 && type == 1) bound = 42;
    int32_t h = 1;
    while (h < bound) h = 3 * h + 1;
    return h;
}

int32_t SortKey(uint16_t id) { return id == 0 ? kEmptySortKey : id; }

}  // namespace

int32_t gAddSkillId(int32_t kind, int32_t type, stcCharaRecord* record, int32_t id) {
    // The id is cut to 16 bits before the tests, so 65536 counts as 0 and is refused.
    const uint16_t value = static_cast<uint16_t>(id);
    // The shared list needs no record and takes duplicates: the only search made is the one for a
    // free entry.
    if (type == 2 && (kind == 0 || kind == 1)) {
        if (value == 0) return -1;
        const int32_t at = IndexOf(g_SharedSkillIds, kSharedSkillIdCapacity, 0);
        if (at < 0) return -2;
        g_SharedSkillIds[at] = value;
        g_GameWork.sharedSkillCount = static_cast<uint16_t>(g_GameWork.sharedSkillCount + 1);
        return at;
    }
    const ListView list = ViewOf(kind, type, record);
    if (list.entries == nullptr) return -2;
    if (value == 0) return -1;
    if (kind == 0 && type == 0) {
        // The full test comes before the duplicate test, so an id already equipped answers -2
        // rather than -1 once the count has reached the slots. It trusts the stored count, which
        // must therefore match the entries.
        if (record->equippedPassiveCount + 1 > record->equippedPassiveSlots) return -2;
        if (IndexOf(list.entries, list.size, value) >= 0) return -1;
        const int32_t slots = record->equippedPassiveSlots;
        // The duplicate search above covers the whole array, but a new id may only go into the
        // opened slots. With 3 slots open, entries 0 to 2 are candidates.
        return FillFirstEmpty(list, slots < list.size ? slots : list.size, value);
    }
    if (kind == 1 && type == 0) {
        // Here both the duplicate search and the fill stop at the opened slots, so an id standing
        // beyond them is not seen as a duplicate.
        const int32_t slots = record->classMagicSlots < list.size ? record->classMagicSlots : list.size;
        if (slots == 0) return -2;
        if (IndexOf(list.entries, slots, value) >= 0) return -1;
        return FillFirstEmpty(list, slots, value);
    }
    // Only the two stock lists get this far, since the set lists have returned above. The search
    // takes in the last entry even when the fill below may not use it.
    if (IndexOf(list.entries, list.size, value) >= 0) return -1;
    // A class of kind 1 keeps one learned entry free.
    const int32_t usable = kind == 0 && gIsKind1Chara(record) ? list.size - 1 : list.size;
    return FillFirstEmpty(list, usable, value);
}

int32_t gFindSkillId(int32_t kind, int32_t type, const stcCharaRecord* record, int32_t id) {
    const ListView list = ViewOf(kind, type, const_cast<stcCharaRecord*>(record));
    if (list.entries == nullptr) return -1;
    // An id of 0 gives the index of the first empty entry, so callers that mean a real skill must
    // rule out 0 first.
    return IndexOf(list.entries, list.size, static_cast<uint16_t>(id));
}

int32_t gRemoveSkillId(int32_t kind, int32_t type, stcCharaRecord* record, int32_t index) {
    if (type == 2 && (kind == 0 || kind == 1)) {
        int32_t count = SharedCount();
        if (index < 0 || index >= count) return -1;
        g_SharedSkillIds[index] = 0;
        // Closes every hole within the count, not just the new one. With 7, 8, 9 and index 1
        // removed, the list goes from 7, 0, 9 to 7, 9, 0 and the count from 3 to 2. The count
        // shrinks on each pass, so the loop ends.
        for (int32_t hole = IndexOf(g_SharedSkillIds, count, 0); hole >= 0;
             hole = IndexOf(g_SharedSkillIds, count, 0)) {
            for (int32_t i = hole; i + 1 < count; ++i) g_SharedSkillIds[i] = g_SharedSkillIds[i + 1];
            g_SharedSkillIds[count - 1] = 0;
            --count;
        }
        g_GameWork.sharedSkillCount = static_cast<uint16_t>(count);
        return 0;
    }
    const ListView list = ViewOf(kind, type, record);
    // An index outside the list changes nothing; an entry already empty
    // leaves the count as it is, so the count keeps matching the entries.
    if (list.entries == nullptr || index < 0 || index >= list.size) return -1;
    if (list.entries[index] != 0) {
        list.entries[index] = 0;
        SetCount(list, CountOf(list) - 1);
    }
    return 0;
}

void gRecountSkillLists(stcCharaRecord* record, int32_t kind) {
    if (record == nullptr || (kind != 0 && kind != 1)) return;
    // Kind 0 has no return here and goes on to the magic counts below.
    if (kind == 0) {
        record->equippedPassiveCount =
            static_cast<uint16_t>(CountNonEmpty(record->equippedPassive, kEquippedPassiveCapacity));
        record->learnedPassiveCount =
            static_cast<int16_t>(CountNonEmpty(record->learnedPassive, kLearnedPassiveCapacity));
    }
    record->classMagicCount = static_cast<uint16_t>(CountNonEmpty(record->classMagic, kClassMagicCapacity));
    record->extraMagicCount = static_cast<int16_t>(CountNonEmpty(record->extraMagic, kExtraMagicCapacity));
}

int32_t gSortSkillList(int32_t kind, int32_t type, stcCharaRecord* record) {
    const ListView list = ViewOf(kind, type, record);
    if (list.entries == nullptr) return -1;
    uint16_t* a = list.entries;
    int32_t exchanges = 0;
    // A gap at or above the list size makes a pass that does nothing, so starting too high is
    // harmless. The last pass has h = 1, which is the one that completes the order.
    for (int32_t h = FirstGap(kind, type); h > 0; h /= 3) {
        for (int32_t i = h; i < list.size; ++i) {
            for (int32_t j = i; j >= h && SortKey(a[j - h]) > SortKey(a[j]); j -= h) {
                const uint16_t t = a[j];
                a[j] = a[j - h];
                a[j - h] = t;
                // The test follows the finished swap, so giving up on the 1001st exchange leaves
                // the same ids in the list, only not fully ordered.
                if (++exchanges > kMaxSortExchanges) return 0;
            }
        }
    }
    return 1;
}

int32_t gSortSkillListHead(int32_t kind, int32_t type, stcCharaRecord* record) {
    const ListView list = ViewOf(kind, type, record);
    if (list.entries == nullptr) return -1;
    int32_t n = CountOf(list);
    // A count written past the list (or below 0) must not lead the sort out of it.
    if (n > list.size) n = list.size;
    uint16_t* a = list.entries;
    // Zero is the smallest value here, so holes move to the front: 30, 0, 20 with a count of 2
    // becomes 0, 30, 20, and the third entry is not touched. A negative count skips the loop.
    for (int32_t i = 1; i < n; ++i) {
        const uint16_t v = a[i];
        int32_t j = i;
        for (; j > 0 && a[j - 1] > v; --j) a[j] = a[j - 1];
        a[j] = v;
    }
    return 1;
}

bool gIsSkillIdFixed(const stcCharaRecord* record, int32_t id) {
    if (record == nullptr || id == 0) return false;
    // The first equipped entry is fixed, as are those from index 3 on for a kind 1 character and
    // from 2 on for others. Ids in between, and ids not equipped at all (-1), are decided by the
    // id alone.
    const int32_t index = gFindSkillId(0, 0, record, id);
    if (index == 0) return true;
    const int32_t baseSlots = gIsKind1Chara(record) ? 3 : 2;
    if (index >= baseSlots) return true;
    if (id <= 11000) return false;
    // The last digit decides most cases: 11003 is fixed because 3 is below 5, while 11007 is fixed
    // only if its learn id leads to a skill of 20000 or more.
    return id == 13065 || gSkillIdFromLearnId(static_cast<uint16_t>(id)) >= 20000 || id % 10 < 5;
}

// Zero is in the excluded list, so gAddDebugPassiveSkill needs no test of its own for it.
bool gIsPassiveSkillAllowed(int32_t id) {
    static constexpr int16_t kExcluded[] = {
        0,   18,  27,  40,  42,  43,  46,  47,  49,  50,  55,  56,  57,  58,  59,  60,  69,  70,  76,
        77,  78,  79,  80,  100, 105, 110, 119, 120, 136, 137, 138, 139, 140, 171, 222, 224, 225, 226,
        227, 241, 242, 243, 244, 245, 246, 292, 293, 323, 339, 342, 362, 364, 365, 371, 372, 373, 374,
        375, 376, 377, 386, 403, 404, 405, 427, 442, 451, 452, 453, 454, 455, 457, 461, 462, 472,
    };
    static_assert(sizeof kExcluded / sizeof kExcluded[0] == 75);
    if (id >= 701 && id <= 730) return false;
    for (int16_t excluded : kExcluded) {
        if (id == excluded) return false;
    }
    return true;
}

void gAddAllowedPassiveSkill(stcCharaRecord* record, int32_t id) {
    if (id != 0 && gIsPassiveSkillAllowed(id)) gAddSkillId(0, 1, record, id);
}

uint16_t gGetArmySkillValue(const stcCharaRecord* record, int32_t id) {
    if (record == nullptr) return 0;
    const uint16_t value = static_cast<uint16_t>(id);
    // Origin 0 looks only at the base layout, whatever the map type. Others use group 0 on map
    // types 6 and 7, and on type 3 the group in objectKind, provided objectValue is set.
    if (record->origin == 0) return g_GameWork.baseLayout.mFindPieceKeyOfChara(record, value);
    const int32_t mapType = g_GameWork.g_MapType;
    if (mapType == 6 || mapType == 7) return gFindGroupPieceKeyOfChara(gGetGroupData(0), record, value);
    if (mapType == 3 && record->objectValue != 0)
        return gFindGroupPieceKeyOfChara(gGetGroupData(static_cast<int8_t>(record->objectKind)), record, value);
    return 0;
}

int32_t gGetListedMagicLevel(int32_t id, const stcCharaRecord* record) {
    if (record == nullptr || id == 0 || gFindSkillRow(id) == nullptr) return 0;
    const uint16_t skill = gSkillIdFromLearnId(static_cast<uint16_t>(id));
    // The learn id must lead to a skill that has a magic row as well; a passive skill alone yields
    // 0.
    if (skill == 0 || g_MagicDat.mFindRow(skill) == nullptr) return 0;
    return record->mGetSkillLevel(skill);
}

int32_t gGetSkillRowPercent(int32_t id) {
    const uint8_t* row = gFindSkillRow(id);
    return row == nullptr ? 0 : static_cast<int8_t>(row[kSkillPercent]);
}

void gSwapSideSkill(stcCharaRecord* record, int32_t side) {
    if (record == nullptr) return;
    const bool ownSide = record->origin == side;
    for (uint16_t& id : record->equippedPassive) {
        // Each id is only changed towards the form for the given side, so a second call with the
        // same side changes nothing. Nonzero stays nonzero, so the count holds.
        if (ownSide && id == 871) id = 864;
        else if (!ownSide && id == 864) id = 871;
    }
}

void gSetEquippedSkillSlot(stcCharaRecord* record, int32_t slot, int32_t id) {
    // The slot is cut to 8 bits: -1 becomes 255 and is refused, while 256 becomes 0 and is
    // written.
    if (record == nullptr || static_cast<uint8_t>(slot) > 5) return;
    record->equippedPassive[static_cast<uint8_t>(slot)] = static_cast<uint16_t>(id);
}

stcCharaRecord* gSetRosterEquippedSkillSlot(int32_t classId, int32_t slot, int32_t id) {
    stcCharaRecord* record = gFindRosterCharacterByClass(static_cast<uint16_t>(classId));
    gSetEquippedSkillSlot(record, slot, id);
    return record;
}

void gCopySkillLists(stcCharaRecord* dst, const stcCharaRecord* src) {
    if (dst == nullptr || src == nullptr || dst == src) return;
    gCopyMember(dst->equippedPassive, src->equippedPassive);
    gCopyMember(dst->learnedPassive, src->learnedPassive);
    gCopyMember(dst->classMagic, src->classMagic);
    gCopyMember(dst->extraMagic, src->extraMagic);
    // The counts travel with the arrays, so the copy needs no recount.
    dst->equippedPassiveCount = src->equippedPassiveCount;
    dst->learnedPassiveCount = src->learnedPassiveCount;
    dst->classMagicCount = src->classMagicCount;
    dst->extraMagicCount = src->extraMagicCount;
    dst->equippedPassiveSlots = src->equippedPassiveSlots;
    dst->classMagicSlots = src->classMagicSlots;
    dst->classMagicSlotsBase = src->classMagicSlotsBase;
    dst->seatIndex = src->seatIndex;
    gCopyMember(dst->pairPartner, src->pairPartner);
    gCopyMember(dst->pairKey, src->pairKey);
    gCopyMember(dst->pairValue, src->pairValue);
    for (int32_t i = 16; i < 24; ++i) dst->classValues[i] = src->classValues[i];
    dst->byte4448 = src->byte4448;
    dst->assemblyValue = src->assemblyValue;
    dst->word4468 = src->word4468;
    for (int32_t i = 11; i <= 16; ++i) dst->battleBytes[i] = src->battleBytes[i];
}

bool gIsSkillInfoUsable(const stcPassiveValue* entry) {
    if (entry == nullptr) return false;
    int32_t head = 0;
    std::memcpy(&head, entry, sizeof head);
    if (head == -1) return false;
    return entry->skillId != 855 && entry->skillId != 876 && entry->skillId != 879;
}

char* gGetSkillRowName(int32_t id, char* out, size_t size) {
    if (out == nullptr || size == 0) return out;
    out[0] = '\0';
    const uint8_t* row = gFindSkillRow(id);
    if (row == nullptr) return out;
    size_t n = 0;
    // Keeps one byte for the terminator: a size of 8 takes at most 7 characters, and a size of 1
    // gives an empty string. The 62 limit also ends a name that fills its field without a zero
    // byte.
    while (n + 1 < size && n < kSkillNameLength && row[kSkillName + n] != 0) {
        out[n] = static_cast<char>(row[kSkillName + n]);
        ++n;
    }
    out[n] = '\0';
    return out;
}

int32_t gStepDebugSkillId(int32_t id, int32_t step) {
    const int32_t next = id + step;
    // 1 stepped by -1 gives 999, while 999 stepped by 1 still reaches 1000 and only the next step
    // wraps to 1.
    if (next < 1) return 999;
    if (next > 1000) return 1;
    return next;
}

int32_t gAddDebugPassiveSkill(stcCharaRecord* record, int32_t id) {
    if (gFindSkillRow(id) == nullptr || !gIsPassiveSkillAllowed(id)) return -1;
    return gAddSkillId(0, 1, record, id);
}
