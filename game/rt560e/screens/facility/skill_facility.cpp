/*
 * Builds the facility's offer lists and carries out its purchases, level changes and sales on a
 * character record. A build clears one category, indexes the skill table by list id and walks the
 * roster; characters with at least one entry are packed into consecutive slots, and an entry is a
 * skill table row number, not a list id. The builders share one row index, two sets of known ids
 * and one stamp table, all global, so one build has to end before the next begins. Lists are not
 * updated in place: after a change to a record they have to be built again.
 */
#include "game/rt560e/screens/facility/skill_facility.h"

#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/records/randommap/chara_floor_record.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/screens/facility/facility_frame.h"

stcSkillFacility g_SkillFacility;

namespace {

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

// Byte offsets within a skill table row: the price takes four bytes, the list id and the
// prerequisite two each, the class rule one.
constexpr size_t kSkPrice = 0, kSkListId = 8, kSkPrerequisite = 10, kSkClassRule = 12;
constexpr size_t kClassSpells = kCharDatClassMagicIds, kClassSpellLevels = kCharDatClassMagicLevels,
                 kClassSpellCount = kCharDatClassMagicCount;
constexpr size_t kClassPassives = 446, kClassPassiveLevels = 478, kClassPassiveCount = 679;
constexpr int32_t kClassListCapacity = 64;
constexpr int32_t kClassPassiveCapacity = 16;
constexpr size_t kMagicPrices = 0, kMagicId = 40;
constexpr int32_t kSpellOfferStartId = 10101;
constexpr int32_t kMaxSpellLevel = 9;
constexpr int64_t kPointCap = 9999999;

// A missing table or a row out of range gives null. The row accessors turn that null into price
// -1, list id 0 and class rule 0, values that keep the row out of the general and group offers.
const uint8_t* SkRow(int32_t row) {
    if (g_SkillDat.mRows == nullptr || row < 0 || row >= static_cast<int32_t>(g_SkillDat.mCount)) return nullptr;
    return g_SkillDat.mRows[row].mBytes;
}
int32_t SkRowCount() { return g_SkillDat.mRows == nullptr ? 0 : static_cast<int32_t>(g_SkillDat.mCount); }

// List ids below 10000 are passives and the rest spells: 9999 is a passive, 10000 a spell. The
// split decides which of a character's lists are searched and which category an entry belongs to.
bool IsSpellId(int32_t listId) { return listId >= 10000; }

// The first row of every list id, rebuilt at the start of each build (the
// builders look ids up once per class entry and per group member).
struct stcRowIndex {
    int16_t mRow[65536];
    void mBuild() {
        // Filling the bytes with 0xFF makes each int16_t -1, which is the "no row" answer of
        // mFind.
        std::memset(mRow, 0xFF, sizeof mRow);
        // Runs from the last row to the first, so that the lowest row of a repeated id is written
        // last and stays. With one id in rows 3 and 9, row 9 is stored and then replaced by 3, the
        // same row gFindSkillRowIndex would return.
        for (int32_t row = SkRowCount() - 1; row >= 0; --row) mRow[ReadU16(SkRow(row) + kSkListId)] = static_cast<int16_t>(row);
    }
    int32_t mFind(int32_t listId) const { return listId >= 0 && listId < 65536 ? mRow[listId] : -1; }
};
stcRowIndex g_RowIndex;

// The list ids a character knows, as gCharaKnowsListId reads them, in one
// set: filled for a character and emptied again after it.
class KnownSet {
public:
    // Only sets bits, so the set must be empty beforehand or the ids of two characters mix. Id 861
    // lands in word 861 >> 6 = 13, bit 861 & 63 = 29; 1024 words of 64 bits cover the whole 16-bit
    // range.
    void mFill(const stcCharaRecord* r) {
        mRecord = r;
        Walk(r, [this](uint16_t id) { mBits[id >> 6] |= uint64_t(1) << (id & 63); });
    }
    // Walks the same record again and zeroes the words it touched instead of clearing all 1024.
    // The record's lists must therefore not change between mFill and mEmpty, or bits of ids that
    // have gone would stay set.
    void mEmpty() {
        if (mRecord != nullptr) Walk(mRecord, [this](uint16_t id) { mBits[id >> 6] = 0; });
        mRecord = nullptr;
    }
    bool mHas(int32_t id) const { return id > 0 && id < 65536 && (mBits[id >> 6] >> (id & 63) & 1) != 0; }

private:
    template <class Visit>
    static void Walk(const stcCharaRecord* r, Visit&& visit) {
        for (uint16_t id : r->equippedPassive) visit(id);
        for (uint16_t id : r->learnedPassive) visit(id);
        for (uint16_t id : r->classMagic) visit(id);
        for (uint16_t id : r->extraMagic) visit(id);
        // A stored count below 0 reads as 0 and one above the array's capacity as the capacity, so
        // a bad count cannot carry the loop past the array.
        const int32_t spells = r->magicCount < 0 ? 0 : (r->magicCount > kMagicCapacity ? kMagicCapacity : r->magicCount);
        for (int32_t i = 0; i < spells; ++i) visit(r->magicId[i]);
        const int32_t kept =
            r->forgottenCount < 0 ? 0 : (r->forgottenCount > kForgottenCapacity ? kForgottenCapacity : r->forgottenCount);
        for (int32_t i = 0; i < kept; ++i) visit(static_cast<uint16_t>(r->forgottenId[i]));
    }
    uint64_t mBits[1024] = {};
    const stcCharaRecord* mRecord = nullptr;
};
KnownSet g_KnownChara, g_KnownMember;

// Known: the set rules out at once what no list holds; an id in some list
// is asked of the lists it counts in.
bool Knows(const KnownSet& set, const stcCharaRecord* r, int32_t id) {
    return set.mHas(id) && gCharaKnowsListId(r, id);
}

// Held to 0..64, which keeps both the roster index and the list slot, never larger than it, inside
// the facility's arrays.
int32_t RosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    return n < 0 ? 0 : (n > kSkillFacilityCharacters ? kSkillFacilityCharacters : n);
}

// The spell list entry of a list id: the spell list, else the kept-aside
// list (second = true); -1 when neither holds it.
int32_t SpellSlot(const stcCharaRecord* r, int32_t listId, bool* second) {
    if (listId == 0) return -1;
    const int32_t spells = r->magicCount < 0 ? 0 : (r->magicCount > kMagicCapacity ? kMagicCapacity : r->magicCount);
    for (int32_t i = 0; i < spells; ++i) {
        if (r->magicId[i] == listId) {
            *second = false;
            return i;
        }
    }
    const int32_t kept =
        r->forgottenCount < 0 ? 0 : (r->forgottenCount > kForgottenCapacity ? kForgottenCapacity : r->forgottenCount);
    for (int32_t i = 0; i < kept; ++i) {
        if (static_cast<uint16_t>(r->forgottenId[i]) == listId) {
            *second = true;
            return i;
        }
    }
    return -1;
}

// The magic.dat row of a spell's list id; null when none.
const uint8_t* MagicRowOf(int32_t listId) {
    if (g_MagicDat.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_MagicDat.mCount; ++i) {
        const uint8_t* bytes = g_MagicDat.mRows[i].mBytes;
        if (gLearnIdFromSkillId(ReadU16(bytes + kMagicId)) == listId) return bytes;
    }
    return nullptr;
}

// For callers that have not filled a KnownSet, such as the sell-back build; a prerequisite of 0 or
// less counts as met.
bool PrerequisiteMet(const stcCharaRecord* r, int32_t row) {
    const int32_t need = gSkillRowPrerequisite(row);
    return need <= 0 || gCharaKnowsListId(r, need);
}
// The set must have been filled from this same record, otherwise its quick "no" would speak for
// another character.
bool PrerequisiteMet(const KnownSet& set, const stcCharaRecord* r, int32_t row) {
    const int32_t need = gSkillRowPrerequisite(row);
    return need <= 0 || Knows(set, r, need);
}

// Rule 0 shuts the row out of the general offer, 2 admits characters that are not kind 1, 3 admits
// only kind 1, and other values admit everyone. The class offer does not ask this rule.
bool ClassRuleAdmits(const stcCharaRecord* r, int32_t row) {
    switch (gSkillRowClassRule(row)) {
    case 0: return false;
    case 2: return !gIsKind1Chara(r);
    case 3: return gIsKind1Chara(r);
    default: return true;
    }
}

// Who is listed: living roster characters; with flag 2306 (for spells also
// in room 101) only the floor character.
bool Listed(int32_t index, bool floorOnly) {
    const stcCharaRecord& r = g_GameWork.roster[index];
    if (!r.mIsInUse() || gGetCharacterLifeState(&r) == 2) return false;
    if (floorOnly && index != g_ExploredCharacter) return false;
    return true;
}

// Only the counts are reset. Old characters and entries stay in their arrays and mean nothing
// beyond the counts. The zeroed entry count also makes gAddFacilityEntry drop the stamps of the
// former list.
void BeginBuild(stcSkillFacility* f, int32_t category) {
    f->mCharaCount[category] = 0;
    for (int16_t& n : f->mEntryCount[category]) n = 0;
    f->mBuildCounter[category] = 0;
    f->mBuildResume[category] = 0;
}

// The character enters the category's list when its entries are not empty.
void Commit(stcSkillFacility* f, int32_t category, int32_t slot, int32_t index) {
    if (f->mEntryCount[category][slot] == 0) return;
    f->mCharas[category][slot] = static_cast<int16_t>(index);
    ++f->mCharaCount[category];
}

// The class row's list ids with their required levels, in class order.
int32_t ClassList(const stcCharaRecord* r, bool spells, uint16_t* ids, uint16_t* levels) {
    const uint8_t* row = gFindClassRow(r->classId);
    if (row == nullptr) return 0;
    const int32_t capacity = spells ? kClassListCapacity : kClassPassiveCapacity;
    int32_t n = row[spells ? kClassSpellCount : kClassPassiveCount];
    if (n > capacity) n = capacity;
    for (int32_t k = 0; k < n; ++k) {
        ids[k] = ReadU16(row + (spells ? kClassSpells : kClassPassives) + 2 * k);
        levels[k] = ReadU16(row + (spells ? kClassSpellLevels : kClassPassiveLevels) + 2 * k);
    }
    return n;
}

// The class's own offer (category 0 passives, 1 spells) for one character.
void AddClassOffer(stcSkillFacility* f, int32_t category, int32_t slot, const stcCharaRecord* r) {
    uint16_t ids[kClassListCapacity];
    uint16_t levels[kClassListCapacity];
    const int32_t n = ClassList(r, category == kSkillLearnMagic, ids, levels);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t row = g_RowIndex.mFind(ids[k]);
        if (row < 0 || gSkillRowPrice(row) == -1) continue;
        if (Knows(g_KnownChara, r, ids[k]) || levels[k] > r->level || !PrerequisiteMet(g_KnownChara, r, row)) continue;
        // List id 861 has a rule of its own: it is offered only to class 20, and only once flag
        // 8657 is set.
        if (ids[k] == 861 && (r->classId != 20 || gCheckGameFlag(8657) == 0)) continue;
        gAddFacilityEntry(f, category, slot, row);
    }
}

// The general offer: the rows before list id 10101 (passives) or from it on
// (spells), under their class rule. Without a row 10101 there is no general
// spell offer and every row counts as a passive row.
void AddGeneralOffer(stcSkillFacility* f, int32_t category, int32_t slot, const stcCharaRecord* r) {
    const int32_t start = g_RowIndex.mFind(kSpellOfferStartId);
    const bool spells = category == kSkillLearnMagic;
    if (spells && start < 0) return;
    const int32_t from = spells ? start : 0;
    const int32_t to = spells ? SkRowCount() : (start < 0 ? SkRowCount() : start);
    for (int32_t row = from; row < to; ++row) {
        const int32_t id = gSkillRowListId(row);
        // The id is tested as well as the row range, so a spell row lying before the start, or a
        // passive row after it, stays out of the wrong category. Unlike the class offer, no
        // character level is asked for.
        if (id == 0 || IsSpellId(id) != spells || gSkillRowPrice(row) == -1 || !ClassRuleAdmits(r, row)) continue;
        if (Knows(g_KnownChara, r, id) || !PrerequisiteMet(g_KnownChara, r, row)) continue;
        gAddFacilityEntry(f, category, slot, row);
    }
}

// Spells left out of both level lists, whatever their level.
constexpr int32_t kNeverLevelled[] = {10901, 10903, 10904, 10955, 10956, 13042, 13102, 13141, 13222, 13242};
// Spells that leave the raise list at level 3 instead of 9. SfAvailable does not know this cap, so
// the list build is what enforces it.
constexpr int32_t kCappedAtThree[] = {10905, 10906, 10960, 13081, 13091, 13092, 13093, 13101};

template <size_t N>
bool Among(const int32_t (&list)[N], int32_t id) {
    for (int32_t v : list) {
        if (v == id) return true;
    }
    return false;
}

bool IsSpecialRoom(int32_t room) { return room == 86 || room == 87 || room == 96 || room == 97 || room == 101; }

// For a listed character, goes from its pair keys to the layout groups and their members, and
// offers what a member knows and the character does not. Members need only be in use; unlike the
// listed character they are not tested for life state. Class, level and prerequisite are not
// asked. A skill known to several members is entered once, because gAddFacilityEntry refuses
// repeats.
void BuildGroupList(stcSkillFacility* f, int32_t category) {
    BeginBuild(f, category);
    g_RowIndex.mBuild();
    const bool spells = category == kSkillGroupMagic;
    int32_t slot = 0;
    for (int32_t i = 0; i < RosterCount(); ++i) {
        if (!Listed(i, gCheckGameFlag(2306) != 0)) continue;
        const stcCharaRecord* r = &g_GameWork.roster[i];
        g_KnownChara.mFill(r);
        for (int32_t p = 0; p < r->mGetPairCount(); ++p) {
            const uint16_t* key = gFindLayoutKey(&g_GameWork.baseLayout, static_cast<uint16_t>(r->mGetPairKey(p)));
            if (key == nullptr) continue;
            for (int32_t m = 0; m < gGetLayoutGroupCount(key); ++m) {
                const int32_t other = gGetLayoutGroupMember(key, m);
                if (other < 0 || other >= kSkillFacilityCharacters || other == i) continue;
                const stcCharaRecord* member = &g_GameWork.roster[other];
                if (!member->mIsInUse()) continue;
                g_KnownMember.mFill(member);
                for (int32_t row = 0; row < SkRowCount(); ++row) {
                    const int32_t id = gSkillRowListId(row);
                    if (id == 0 || IsSpellId(id) != spells || gSkillRowPrice(row) == -1) continue;
                    if (!Knows(g_KnownMember, member, id) || Knows(g_KnownChara, r, id)) continue;
                    if (spells && gIsKind1Chara(r)) {
                        // Integer division picks id ranges that a kind 1 character is not offered:
                        // hundreds 101 to 106 are ids 10100 to 10699, and id / 10 == 1095 is 10950
                        // to 10959. So 10650 is skipped, while 10700 is allowed.
                        const int32_t hundreds = id / 100;
                        if ((hundreds >= 101 && hundreds <= 106) || id / 10 == 1095) continue;
                    }
                    gAddFacilityEntry(f, category, slot, row);
                }
                // Emptied before the next member is filled, otherwise that member would seem to
                // know this one's skills too.
                g_KnownMember.mEmpty();
            }
        }
        g_KnownChara.mEmpty();
        Commit(f, category, slot, i);
        if (f->mEntryCount[category][slot] != 0) ++slot;
    }
}

}  // namespace

int32_t gSkillRowPrice(int32_t row) {
    const uint8_t* b = SkRow(row);
    // Read as a signed number, so a stored 0xFFFFFFFF becomes -1, the mark for a row that is not
    // offered.
    return b != nullptr ? static_cast<int32_t>(ReadU32(b + kSkPrice)) : -1;
}
int32_t gSkillRowListId(int32_t row) {
    const uint8_t* b = SkRow(row);
    return b != nullptr ? ReadU16(b + kSkListId) : 0;
}
int32_t gSkillRowPrerequisite(int32_t row) {
    const uint8_t* b = SkRow(row);
    // The prerequisite is signed while the list id is not: a stored 0xFFFF reads as -1 and means
    // no prerequisite.
    return b != nullptr ? static_cast<int16_t>(ReadU16(b + kSkPrerequisite)) : 0;
}
int32_t gSkillRowClassRule(int32_t row) {
    const uint8_t* b = SkRow(row);
    return b != nullptr ? b[kSkClassRule] : 0;
}

// Searches the table itself, so it also works when g_RowIndex has not been built.
int32_t gFindSkillRowIndex(int32_t listId) {
    for (int32_t row = 0; row < SkRowCount(); ++row) {
        if (gSkillRowListId(row) == listId) return row;
    }
    return -1;
}

int32_t gSkillSpellOfferStart() { return gFindSkillRowIndex(kSpellOfferStartId); }

// For a spell, the two lists behind gFindSkillId are asked first, then the spell list and the
// kept-aside list through SpellSlot. A passive is looked for in its two lists only.
bool gCharaKnowsListId(const stcCharaRecord* r, int32_t listId) {
    if (r == nullptr || listId <= 0) return false;
    if (IsSpellId(listId)) {
        bool second = false;
        return gFindSkillId(1, 0, r, listId) >= 0 || gFindSkillId(1, 1, r, listId) >= 0 ||
               SpellSlot(r, listId, &second) >= 0;
    }
    return gFindSkillId(0, 0, r, listId) >= 0 || gFindSkillId(0, 1, r, listId) >= 0;
}

// A spell found in neither list that carries levels gives 0, the same answer as a spell held at
// level 0; use gCharaKnowsListId to tell the two apart.
int32_t gSkillFacilityMagicLevel(const stcCharaRecord* r, int32_t listId) {
    bool second = false;
    const int32_t slot = r != nullptr ? SpellSlot(r, listId, &second) : -1;
    if (slot < 0) return 0;
    return second ? r->forgottenSkillLevel[slot] : r->magicSkillLevel[slot];
}

namespace {

// The rows an entry list holds, stamped for the list last added to, so that
// the builders' "unless it is there already" stays one look-up per row. A
// different list, or a count changed behind its back, stamps the list anew.
struct stcEntryStamps {
    int32_t mCategory = -1, mChara = -1, mCount = -1;
    uint32_t mToken = 0;
    uint32_t mStamp[65536] = {};
    void mFollow(const stcSkillFacility* f, int32_t category, int32_t chara) {
        const int32_t count = f->mEntryCount[category][chara];
        if (category == mCategory && chara == mChara && count == mCount) return;
        // A new token makes all former stamps stale without clearing the 65536 of them. When the
        // counter wraps to 0 the table is wiped and counting starts again at 1, since an old stamp
        // could otherwise equal a token used again.
        if (++mToken == 0) {
            std::memset(mStamp, 0, sizeof mStamp);
            mToken = 1;
        }
        for (int32_t i = 0; i < count; ++i) mStamp[static_cast<uint16_t>(f->mEntries[category][chara][i])] = mToken;
        mCategory = category;
        mChara = chara;
        mCount = count;
    }
};
stcEntryStamps g_EntryStamps;

}  // namespace

// The category and the slot are checked before the stamps follow the list, as both index the count
// array. Here chara is the slot within the category, not the roster index.
void gAddFacilityEntry(stcSkillFacility* f, int32_t category, int32_t chara, int32_t row) {
    if (category < 0 || category >= kSkillFacilityCategories || chara < 0 || chara >= kSkillFacilityCharacters)
        return;
    // Entries are stored as int16_t, so rows above 32767 cannot be held.
    if (row < 0 || row > 0x7FFF) return;
    stcEntryStamps& s = g_EntryStamps;
    s.mFollow(f, category, chara);
    int16_t& count = f->mEntryCount[category][chara];
    if (s.mStamp[row] == s.mToken || count >= kSkillFacilityEntries) return;
    f->mEntries[category][chara][count++] = static_cast<int16_t>(row);
    s.mStamp[row] = s.mToken;
    // The stored count follows the list, so the next add to it skips the restamping in mFollow.
    s.mCount = count;
}

// The class offer is added before the general one, so class passives stand first, and a row
// present in both appears once.
void gBuildPassiveLearnList(stcSkillFacility* f) {
    BeginBuild(f, kSkillLearnPassive);
    g_RowIndex.mBuild();
    int32_t slot = 0;
    for (int32_t i = 0; i < RosterCount(); ++i) {
        if (!Listed(i, gCheckGameFlag(2306) != 0)) continue;
        const stcCharaRecord* r = &g_GameWork.roster[i];
        g_KnownChara.mFill(r);
        AddClassOffer(f, kSkillLearnPassive, slot, r);
        AddGeneralOffer(f, kSkillLearnPassive, slot, r);
        g_KnownChara.mEmpty();
        Commit(f, kSkillLearnPassive, slot, i);
        if (f->mEntryCount[kSkillLearnPassive][slot] != 0) ++slot;
    }
}

// In room 101 a fixed set of six spells takes the place of the class and general offers; elsewhere
// both are added, class spells first.
void gBuildMagicLearnList(stcSkillFacility* f) {
    BeginBuild(f, kSkillLearnMagic);
    g_RowIndex.mBuild();
    const bool room101 = g_CurrentRoomId == 101;
    int32_t slot = 0;
    for (int32_t i = 0; i < RosterCount(); ++i) {
        if (!Listed(i, gCheckGameFlag(2306) != 0 || room101)) continue;
        const stcCharaRecord* r = &g_GameWork.roster[i];
        if (room101) {
            static constexpr int32_t kOffer[2][6] = {{107, 207, 307, 407, 507, 607}, {108, 208, 308, 408, 508, 608}};
            if (!gIsKind1Chara(r)) {
                for (int32_t magic : kOffer[f->mAlternateOffer != 0 ? 1 : 0]) {
                    const int32_t id = gLearnIdFromSkillId(static_cast<uint16_t>(magic));
                    const int32_t row = g_RowIndex.mFind(id);
                    // This branch never fills g_KnownChara, so the record is asked directly.
                    // Price, level and prerequisite play no part in what is listed here.
                    if (row >= 0 && !gCharaKnowsListId(r, id)) gAddFacilityEntry(f, kSkillLearnMagic, slot, row);
                }
            }
        } else {
            // Class 2105 gets these two ids ahead of its class offer, so they head its list; the
            // later offers cannot enter them a second time.
            if (r->classId == 2105 && r->level > 0) {
                for (int32_t id : {10711, 10801}) {
                    const int32_t row = g_RowIndex.mFind(id);
                    if (row >= 0) gAddFacilityEntry(f, kSkillLearnMagic, slot, row);
                }
            }
            g_KnownChara.mFill(r);
            AddClassOffer(f, kSkillLearnMagic, slot, r);
            AddGeneralOffer(f, kSkillLearnMagic, slot, r);
            g_KnownChara.mEmpty();
        }
        Commit(f, kSkillLearnMagic, slot, i);
        if (f->mEntryCount[kSkillLearnMagic][slot] != 0) ++slot;
    }
}

// One pass fills both level lists, and a character may take different slots in them, hence the two
// counters. A spell at level 0 goes only to the raise list, one at its cap only to the lower list,
// and one in between to both.
void gBuildLevelLists(stcSkillFacility* f) {
    BeginBuild(f, kSkillRaiseLevel);
    BeginBuild(f, kSkillLowerLevel);
    g_RowIndex.mBuild();
    int32_t up = 0, down = 0;
    for (int32_t i = 0; i < RosterCount(); ++i) {
        if (!Listed(i, gCheckGameFlag(2306) != 0)) continue;
        const stcCharaRecord* r = &g_GameWork.roster[i];
        const int32_t spells = r->magicCount < 0 ? 0 : (r->magicCount > kMagicCapacity ? kMagicCapacity : r->magicCount);
        for (int32_t k = 0; k < spells; ++k) {
            const int32_t id = r->magicId[k];
            if (id == 0 || Among(kNeverLevelled, id)) continue;
            const int32_t row = g_RowIndex.mFind(id);
            if (row < 0) continue;
            const int32_t level = r->magicSkillLevel[k];
            const int32_t cap = Among(kCappedAtThree, id) ? 3 : kMaxSpellLevel;
            if (level < cap) gAddFacilityEntry(f, kSkillRaiseLevel, up, row);
            if (level > 0) gAddFacilityEntry(f, kSkillLowerLevel, down, row);
        }
        Commit(f, kSkillRaiseLevel, up, i);
        if (f->mEntryCount[kSkillRaiseLevel][up] != 0) ++up;
        Commit(f, kSkillLowerLevel, down, i);
        if (f->mEntryCount[kSkillLowerLevel][down] != 0) ++down;
    }
}

void gBuildGroupMagicList(stcSkillFacility* f) { BuildGroupList(f, kSkillGroupMagic); }
void gBuildGroupPassiveList(stcSkillFacility* f) { BuildGroupList(f, kSkillGroupPassive); }

// Lists the class's passives without asking whether the character has them; SfSellBack tests that
// when one is picked. A character with fewer than two equipped passives and nothing learned gets
// no entries.
void gBuildSellBackList(stcSkillFacility* f) {
    BeginBuild(f, kSkillSellBack);
    g_RowIndex.mBuild();
    int32_t slot = 0;
    for (int32_t i = 0; i < RosterCount(); ++i) {
        if (!Listed(i, gCheckGameFlag(2306) != 0)) continue;
        stcCharaRecord* r = &g_GameWork.roster[i];
        // The two counts tested next are recounted first, which is why this builder takes a record
        // it can write to.
        gRecountSkillLists(r, 0);
        if (r->equippedPassiveCount >= 2 || r->learnedPassiveCount != 0) {
            uint16_t ids[kClassListCapacity];
            uint16_t levels[kClassListCapacity];
            const int32_t n = ClassList(r, false, ids, levels);
            for (int32_t k = 0; k < n; ++k) {
                const int32_t row = g_RowIndex.mFind(ids[k]);
                if (row < 0 || gSkillRowPrice(row) == -1 || !PrerequisiteMet(r, row)) continue;
                gAddFacilityEntry(f, kSkillSellBack, slot, row);
            }
        }
        Commit(f, kSkillSellBack, slot, i);
        if (f->mEntryCount[kSkillSellBack][slot] != 0) ++slot;
    }
}

// The menu is chosen by room and closed by entry 7, so it holds at least two entries. Entry
// numbers index kSfMenu in the screen code.
void gSkillFacilityEnter(stcSkillFacility* f) {
    f->mState = 1;
    f->mLimitClosed = 0;
    f->mCursor = f->mTop = 0;
    f->mDetailOpen = 0;
    f->mSellRow = -1;
    const int32_t room = g_CurrentRoomId;
    f->mMenuCount = 0;
    auto add = [f](int32_t entry) { f->mMenu[f->mMenuCount++] = entry; };
    if (room == 86 || room == 96) {
        add(5);
    } else if (room == 87 || room == 97) {
        add(6);
    } else if (room == 101) {
        add(0);
    } else {
        for (int32_t e : {0, 1, 2, 3, 4}) add(e);
    }
    add(7);
    // In these rooms one counted purchase is allowed per entry: the limit is 1 and the tally
    // starts at 0. Elsewhere both fields are left as they are.
    if (IsSpecialRoom(room)) {
        f->mLearned = 0;
        f->mLimit = 1;
    }
    // Rolled before gBuildMagicLearnList reads it, and kept for the whole visit, so rebuilding
    // after a purchase does not switch room 101 to the other set of six. With gRand(100) below 30
    // the second set is used.
    f->mAlternateOffer = gRand(100) < 30 ? 1 : 0;
    gBuildSellBackList(f);
    gBuildPassiveLearnList(f);
    gBuildMagicLearnList(f);
    gBuildLevelLists(f);
    if (gCheckGameFlag(3432) != 0) {
        gBuildGroupMagicList(f);
        gBuildGroupPassiveList(f);
    } else {
        // Without flag 3432 the group lists are still emptied, so that no characters of an earlier
        // visit remain in them.
        BeginBuild(f, kSkillGroupMagic);
        BeginBuild(f, kSkillGroupPassive);
    }
}

int64_t gSkillFacilityPrice(int32_t category, int32_t row) {
    const int64_t price = gSkillRowPrice(row);
    if (category != kSkillGroupMagic && category != kSkillGroupPassive) return price;
    // The modifier is a percentage off: held to 0..100, so a group offer is
    // never paid for with a negative price.
    int32_t c = gRandomFloorPriceModifier();
    c = c < 0 ? 0 : (c > 100 ? 100 : c);
    // The factor 10 makes a group offer dear: a row price of 200 costs 2000 at modifier 0, 1400 at
    // 30, and the plain 200 at 90. The multiplication comes before the division to keep the
    // fraction.
    return price * (100 - c) * 10 / 100;
}

// Lowering is free. Raising is priced by the level to be reached, and -1 tells the caller that the
// step cannot be bought. The size of step is not used, only its sign.
int64_t gSkillFacilityLevelCost(const stcCharaRecord* record, int32_t row, int32_t step) {
    if (step < 0) return 0;
    const int32_t id = gSkillRowListId(row);
    const int32_t next = gSkillFacilityMagicLevel(record, id) + 1;
    // A saved level below 0 is damaged: there is no next level's price.
    if (next < 1 || next > kMaxSpellLevel) return -1;
    const uint8_t* magic = MagicRowOf(id);
    if (magic == nullptr) return -1;
    // The prices are a run of four-byte values indexed by level: going from 3 to 4 reads offset
    // 16. With next at most 9 the read ends at byte 39, just before the id at 40.
    return static_cast<int32_t>(ReadU32(magic + kMagicPrices + 4 * next));
}

void gSkillFacilityChangeLevel(stcCharaRecord* record, int32_t row, int32_t delta) {
    bool second = false;
    const int32_t slot = record != nullptr ? SpellSlot(record, gSkillRowListId(row), &second) : -1;
    if (slot < 0) return;
    int8_t& level = second ? record->forgottenSkillLevel[slot] : record->magicSkillLevel[slot];
    // Eight-bit wrap-around does the subtraction: level 3 with delta 255 gives 258, which is
    // stored as 2. No range is checked here, so callers must first make sure that the step stays
    // within the levels.
    level = static_cast<int8_t>(static_cast<uint8_t>(level) + static_cast<uint8_t>(delta));
}

// A price of 25 gives 12 back, and a row marked -1 gives 0 instead of taking points away.
int64_t gSkillFacilityRefund(int32_t row) {
    const int64_t price = gSkillRowPrice(row);
    return price <= 0 ? 0 : price / 2;
}

// The category matters for the price only: group offers go through the modifier. On false the
// record is unchanged.
bool gSkillFacilityLearn(stcCharaRecord* record, int32_t category, int32_t row) {
    const int64_t price = gSkillFacilityPrice(category, row);
    if (record == nullptr || price < 0 || record->points < price) return false;
    record->points = static_cast<uint32_t>(record->points - price);
    const int32_t id = gSkillRowListId(row);
    if (IsSpellId(id)) {
        // When the first list answers -2, the skill goes to the second list of its kind instead.
        if (gAddSkillId(1, 0, record, id) == -2) gAddSkillId(1, 1, record, id);
    } else if (gAddSkillId(0, 0, record, id) == -2) {
        gAddSkillId(0, 1, record, id);
    }
    return true;
}

// The refund is credited without testing that the character has the skill, so the caller must
// check that first, as SfSellBack does. An equipped copy is removed in preference to a learned
// one.
void gSkillFacilitySell(stcCharaRecord* record, int32_t row) {
    if (record == nullptr) return;
    // Added in 64 bits so that the cap sees the true total: 9,999,900 plus a refund of 200 is
    // stored as 9,999,999.
    int64_t points = static_cast<int64_t>(record->points) + gSkillFacilityRefund(row);
    record->points = static_cast<uint32_t>(points > kPointCap ? kPointCap : points);
    const int32_t id = gSkillRowListId(row);
    const int32_t equipped = gFindSkillId(0, 0, record, id);
    if (equipped >= 0) {
        gRemoveSkillId(0, 0, record, equipped);
    } else {
        const int32_t learned = gFindSkillId(0, 1, record, id);
        if (learned >= 0) gRemoveSkillId(0, 1, record, learned);
    }
}
