/*
 * Keeps a character's known magic in step with what class, level, granted skills and masteries
 * allow. gLearnMagicByLevel first cleans the list, then learns by the player or the enemy path,
 * and finally copies the class magic of linked partners. The list is a set of parallel arrays
 * sharing one index, so removing or swapping an entry must touch all of them, and a removal makes
 * later indices stale. Entries hold learn ids while most functions take magic ids, so comparisons
 * go through gSkillIdFromLearnId or gLearnIdFromSkillId.
 */
#include "game/rt560e/game/gamefuncs/magic_lists.h"

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"

using Zant::Core::ReadU16;

namespace {

constexpr int32_t kClassMagicRows = 16;
constexpr uint16_t kFlaggedClassMagic = 10043;
constexpr int32_t kFlagForClassMagic = 2010;
constexpr int32_t kSourceByLevel = 1;
constexpr int32_t kSourceGranted = 2;

// The stored count is clamped before use, so a negative or oversized value cannot lead a loop
// outside the arrays.
int32_t MagicCount(const stcCharaRecord& r) {
    return r.magicCount < 0 ? 0 : r.magicCount > kMagicCapacity ? kMagicCapacity : r.magicCount;
}
int32_t ForgottenCount(const stcCharaRecord& r) {
    return r.forgottenCount < 0 ? 0 : r.forgottenCount > kForgottenCapacity ? kForgottenCapacity : r.forgottenCount;
}

// Null for id 0 and for an id without a row; callers test for it before reading bytes.
const uint8_t* MagicRow(uint16_t magicId) {
    const stcMagicDatRow* row = magicId != 0 ? g_MagicDat.mFindRow(magicId) : nullptr;
    return row != nullptr ? row->mBytes : nullptr;
}
int32_t GrantKind(const uint8_t* row) { return row[kMagicDatGrantKind]; }

// The entry whose converted learn id is the magic id; -1.
int32_t FindEntry(const stcCharaRecord& r, uint16_t magicId) {
    for (int32_t i = 0; i < MagicCount(r); ++i) {
        if (gSkillIdFromLearnId(r.magicId[i]) == magicId) return i;
    }
    return -1;
}

// A record without a class row also answers 0, so it is treated like category 0 in LearnEnemyWay.
int32_t ClassCategory(const stcCharaRecord& r) {
    const uint8_t* row = r.mGetClassRow();
    return row != nullptr ? row[kCharDatCategory] : 0;
}

// The class row's magic: ids with their required levels.
int32_t ClassMagic(const stcCharaRecord& r, uint16_t ids[kClassMagicRows], int32_t levels[kClassMagicRows]) {
    const uint8_t* row = r.mGetClassRow();
    if (row == nullptr) return 0;
    // The byte is read as signed: 200 becomes -56 and then 0, while 20 is cut to the 16 places the
    // callers' arrays have.
    int32_t count = static_cast<int8_t>(row[kCharDatClassMagicCount]);
    if (count < 0) count = 0;
    if (count > kClassMagicRows) count = kClassMagicRows;
    for (int32_t i = 0; i < count; ++i) {
        ids[i] = ReadU16(row + kCharDatClassMagicIds + 2 * i);
        levels[i] = ReadU16(row + kCharDatClassMagicLevels + 2 * i);
    }
    return count;
}

bool ClassMagicReached(const stcCharaRecord& r, uint16_t id, int32_t level) {
    // A required level equal to the character's own is enough. Magic 10043 needs game flag 2010 as
    // well.
    if (id == 0 || level > r.level) return false;
    return id != kFlaggedClassMagic || gCheckGameFlag(kFlagForClassMagic) != 0;
}

// Adds the magic and answers the entry holding it afterwards (-1 when the
// addition was refused).
int32_t AddAndFind(stcCharaRecord& r, uint16_t magicId, int32_t level, int32_t rank, int32_t flag, int32_t source) {
    const int32_t at = gAddMagic(&r, magicId, level, rank, flag, source);
    if (at == -2) return -1;
    // gAddMagic gives an index only for magic that was already known. New and restored entries
    // both answer -1, so their place has to be searched for.
    return at >= 0 ? at : FindEntry(r, magicId);
}

// Lifts levels 0 and -1 to 1 with 50 experience, which is what gMagicExpForLevel gives for level 1
// (25 x 1 x 2). Higher levels keep their experience. A negative index is ignored, so the result of
// AddAndFind can be passed straight in.
void AtLeastLevel1(stcCharaRecord& r, int32_t i) {
    if (i >= 0 && r.magicLevel[i] < 1) {
        r.magicLevel[i] = 1;
        r.magicExp[i] = 50;
    }
}

void RollLevel(stcCharaRecord& r, int32_t i) {
    // A record with fixedMagicLevel set keeps the level and experience it has.
    if (i < 0 || r.fixedMagicLevel != 0) return;
    const int32_t level = gRollEnemyMagicLevel(&r);
    r.magicLevel[i] = static_cast<int8_t>(level);
    // Experience is set to match the rolled level; an entry left at 0 experience would be dropped
    // by the next CleanUp.
    r.magicExp[i] = gMagicExpForLevel(level);
}

// The clean-up of step 1: the number of removals.
int32_t CleanUp(stcCharaRecord& r) {
    int32_t removed = 0;
    const bool category1 = ClassCategory(r) == 1;
    for (int32_t i = 0; i < MagicCount(r);) {
        // Zero experience alone condemns an entry, whatever its level.
        bool remove = r.magicExp[i] == 0;
        if (!remove) {
            // An entry with experience but level 0 is marked -1, a level that gLevelUpMagic does
            // not raise. Adding the magic again turns it back to 0.
            if (r.magicLevel[i] == 0) r.magicLevel[i] = -1;
            const uint16_t magic = gSkillIdFromLearnId(r.magicId[i]);
            // Magic 20000 to 29999 stays only with classes of category 1.
            remove = !category1 && magic >= 20000 && magic <= 29999;
        }
        if (remove) {
            gRemoveMagicEntry(&r, i);
            ++removed;
            // Removal shifts the later entries down, so the scan starts over. It still ends,
            // because each restart has shortened the list by one.
            i = 0;
        } else {
            ++i;
        }
    }
    return removed;
}

// Origin 3 counts as a player only while tail byte 9071 is positive; other non-zero origins take
// the enemy path.
bool PlayerWay(const stcCharaRecord& r) {
    return r.origin == 0 || (r.origin == 3 && r.mTailByte(9071) > 0);
}

// Works in three passes: class magic reached by level, then the magic rows with a grant kind, then
// known magic that neither covers. Magic that loses its ground is forgotten with keep set, so its
// level and experience can come back later.
void LearnPlayerWay(stcCharaRecord& r) {
    uint16_t ids[kClassMagicRows];
    int32_t levels[kClassMagicRows];
    const int32_t classCount = ClassMagic(r, ids, levels);
    for (int32_t m = 0; m < classCount; ++m) {
        if (!ClassMagicReached(r, ids[m], levels[m])) continue;
        AtLeastLevel1(r, AddAndFind(r, ids[m], 1, 0, 1, kSourceByLevel));
    }
    for (uint16_t t = 0; t < g_MagicDat.mCount && g_MagicDat.mRows != nullptr; ++t) {
        const uint8_t* row = g_MagicDat.mRows[t].mBytes;
        if (GrantKind(row) == 0) continue;
        const uint16_t magic = ReadU16(row + 40);
        const uint16_t learnId = gLearnIdFromSkillId(magic);
        if (r.mIsMagicGranted(learnId)) {
            // Passing the current skill level back in keeps a known entry's rank, and a new entry
            // starts at 0. Level 0 is then raised to 1 by AtLeastLevel1.
            AtLeastLevel1(r, AddAndFind(r, magic, 0, r.mGetMagicRankByte(learnId), 1, kSourceGranted));
            continue;
        }
        // Magic that is not granted but sits in an extra slot goes onto the forgotten list with
        // that slot's skill level. A negative skill level marks the slot as not counting.
        for (int32_t k = 0; k < kExtraMagicCapacity; ++k) {
            if (r.extraMagic[k] != learnId || learnId == 0 || r.extraMagicSkillLevel[k] < 0) continue;
            gAddForgottenMagic(&r, magic, 0, r.extraMagicSkillLevel[k], 0);
            for (int32_t f = 0; f < ForgottenCount(r); ++f) {
                // Matching forgotten entries are raised to at least level 1 with its 50
                // experience; those already at level 1 or above stay as they are.
                if (static_cast<uint16_t>(r.forgottenId[f]) == learnId && r.forgottenLevel[f] < 1) {
                    r.forgottenLevel[f] = 1;
                    r.forgottenExp[f] = 50;
                }
            }
            break;
        }
        // The break above leaves only the slot loop, so magic in an extra slot is also taken off
        // the known list here. For magic that is not known the call changes nothing.
        gForgetMagic(&r, magic, 1);
    }
    for (int32_t i = 0; i < MagicCount(r);) {
        const uint16_t magic = gSkillIdFromLearnId(r.magicId[i]);
        const uint8_t* row = MagicRow(magic);
        bool inClass = false;
        // The required level is not asked here, so class magic the character has not yet reached
        // is not forgotten.
        for (int32_t m = 0; m < classCount; ++m) inClass = inClass || ids[m] == magic;
        // Handles rows of grant kind 0, which the pass above skipped. The scan restarts only after
        // a successful removal; restarting after a refusal would loop forever on the same entry.
        if (row != nullptr && GrantKind(row) == 0 && !inClass && gForgetMagic(&r, magic, 1) == 0) {
            i = 0;
        } else {
            ++i;
        }
    }
}

bool EnemyWayRuns(const stcCharaRecord& r, int32_t force) {
    // A non-zero force skips the checks on map type, flag 3437 and squad mode below.
    if (force != 0) return true;
    if (g_GameWork.g_MapType == 6 || gCheckGameFlag(3437) != 0) return false;
    return !(gIsSquadModeOn() != 0 && (r.facilityMark != 0 || r.facilityValue != 0));
}

int32_t MasteryOfKind(const stcCharaRecord& r, int32_t kind) {
    // Kinds count from 1 but the array from 0; kinds outside 1 to 8 answer 0 instead of reading
    // past it.
    return kind >= 1 && kind <= 8 ? r.masteryLevel[kind - 1] : 0;
}

bool ExcludedFromMastery(uint16_t id) {
    // Within 107 to 609 this picks the ids ending in 07 to 09: 307 is excluded, 310 is not.
    const int32_t low = id % 100;
    return id >= 107 && id <= 609 && low >= 7 && low <= 9;
}

// Unlike the player path, this takes skill levels from g_MagicLevelDataBase and rolls magic
// levels. Class magic comes first, then granted magic, then, for category 0 only, magic opened by
// mastery. The rolls draw from gRand, so changing the order of the passes changes the results.
void LearnEnemyWay(stcCharaRecord& r) {
    uint16_t ids[kClassMagicRows];
    int32_t levels[kClassMagicRows];
    const int32_t classCount = ClassMagic(r, ids, levels);
    for (int32_t m = 0; m < classCount; ++m) {
        if (!ClassMagicReached(r, ids[m], levels[m])) continue;
        const int32_t at = AddAndFind(r, ids[m], 1, 0, 1, kSourceByLevel);
        if (at < 0) continue;
        // The table value replaces the skill level outright, even where the entry had a higher
        // one.
        r.magicSkillLevel[at] = static_cast<int8_t>(g_MagicLevelDataBase.mGetMagicLevel(ids[m], r.level));
        RollLevel(r, at);
    }
    for (uint16_t t = 0; t < g_MagicDat.mCount && g_MagicDat.mRows != nullptr; ++t) {
        const uint8_t* row = g_MagicDat.mRows[t].mBytes;
        if (GrantKind(row) == 0) continue;
        const uint16_t magic = ReadU16(row + 40);
        const uint16_t learnId = gLearnIdFromSkillId(magic);
        if (!r.mIsMagicGranted(learnId)) {
            gForgetMagic(&r, magic, 1);
            continue;
        }
        // Magic can also count as granted through gGetArmySkillValue without a classMagic slot. It
        // then has no slot level to set and keeps the rank it already has.
        const int32_t slot = r.mFindGrantedMagicSlot(magic);
        if (slot >= 0) {
            const int32_t level = magic == 911 ? 0 : g_MagicLevelDataBase.mGetMagicLevel(magic, r.level);
            r.classMagicLevel[slot] = static_cast<uint8_t>(level);
            gAddMagic(&r, magic, 0, level, 1, kSourceGranted);
        }
        // The rank read here already includes the level added just above, so this call leaves it
        // alone and serves to find the entry for the roll.
        RollLevel(r, AddAndFind(r, magic, 0, r.mGetMagicRankByte(learnId), 1, kSourceGranted));
    }
    if (ClassCategory(r) != 0) return;
    // Drawn once before the loop, so all kind 7 magic of this run shares one group of ten: with
    // 71, only ids 710 to 719 pass.
    const int32_t decade = 70 + gRand(4);
    for (uint16_t t = 0; t < g_MagicDat.mCount && g_MagicDat.mRows != nullptr; ++t) {
        const uint8_t* row = g_MagicDat.mRows[t].mBytes;
        const int32_t kind = GrantKind(row);
        const uint16_t magic = ReadU16(row + 40);
        if (kind == 0 || kind == 8 || ExcludedFromMastery(magic)) continue;
        if (kind == 7 && magic / 10 != decade) continue;
        // The mastery level must reach the row's requirement; equal is enough.
        if (ReadU16(row + kMagicDatRequiredMastery) > MasteryOfKind(r, kind)) continue;
        const uint16_t learnId = gLearnIdFromSkillId(magic);
        int32_t slot = gAddSkillId(1, 0, &r, learnId);
        // If gAddSkillId gives no slot, the magic may already hold one. Without either it is
        // skipped, so the slot array is never indexed with -1.
        if (slot < 0) slot = r.mFindGrantedMagicSlot(magic);
        if (slot < 0) continue;
        const int32_t level = g_MagicLevelDataBase.mGetMagicLevel(magic, r.level);
        r.classMagicLevel[slot] = static_cast<uint8_t>(level);
        gAddMagic(&r, magic, 0, level, 1, kSourceGranted);
        RollLevel(r, FindEntry(r, magic));
    }
}

bool SortedLast(const stcCharaRecord& r, int32_t i) { return gIsMagicSortedLast(&r, r.magicId[i]); }
int32_t GrantedSlot(const stcCharaRecord& r, int32_t i) {
    return r.mFindGrantedMagicSlot(gSkillIdFromLearnId(r.magicId[i]));
}

// Swaps all six arrays of an entry. An array left out would attach its values to the wrong magic,
// and the same goes for gRemoveMagicEntry.
void SwapEntries(stcCharaRecord& r, int32_t a, int32_t b) {
    auto swap = [](auto& x, auto& y) {
        const auto t = x;
        x = y;
        y = t;
    };
    swap(r.magicId[a], r.magicId[b]);
    swap(r.magicExp[a], r.magicExp[b]);
    swap(r.magicLevel[a], r.magicLevel[b]);
    swap(r.magicSkillLevel[a], r.magicSkillLevel[b]);
    swap(r.magicGrowFlag[a], r.magicGrowFlag[b]);
    swap(r.magicGainKind[a], r.magicGainKind[b]);
}

// Entry b (later) goes before entry a.
bool GoesBefore(const stcCharaRecord& r, int32_t a, int32_t b) {
    const bool lastA = SortedLast(r, a);
    const bool lastB = SortedLast(r, b);
    // Ordinary magic follows the order of its classMagic slots. Magic without a slot has -1 and so
    // comes ahead of slot 0.
    if (!lastA && !lastB) return GrantedSlot(r, b) < GrantedSlot(r, a);
    if (!lastB && lastA) return true;
    // Among the entries sorted last, the smaller learn id goes first. The strict comparison means
    // equal ids are not swapped, which lets the sort's inner loop stop.
    if (lastA && lastB) return r.magicId[b] < r.magicId[a];
    return false;
}

}  // namespace

// ---- record members

bool stcCharaRecord::mIsMagicGranted(uint16_t learnId) const {
    if (learnId == 0) return false;
    for (uint16_t id : classMagic)
        if (id == learnId) return true;
    // Magic missing from the classMagic slots still counts when gGetArmySkillValue gives it a
    // non-zero value.
    return gGetArmySkillValue(this, learnId) != 0;
}

// The answer 0 stands both for skill level 0 and for magic the character does not know.
int32_t stcCharaRecord::mGetMagicRankByte(uint16_t learnId) const {
    for (int32_t i = 0; i < MagicCount(*this); ++i)
        if (magicId[i] == learnId) return magicSkillLevel[i];
    return 0;
}

int32_t stcCharaRecord::mFindGrantedMagicSlot(uint16_t magic) const {
    const uint16_t learnId = gLearnIdFromSkillId(magic);
    if (learnId == 0) return -1;
    for (int32_t i = 0; i < kClassMagicCapacity; ++i)
        if (classMagic[i] == learnId) return i;
    return -1;
}

bool stcCharaRecord::mIsLedBy(int32_t rosterIndex) const {
    const int32_t count = pairCount > kPairCapacity ? kPairCapacity : pairCount;
    // Pairs with key 255 are passed over, even if their partner number matches.
    for (int32_t i = 0; i < count; ++i)
        if (pairKey[i] != 255 && pairPartner[i] == rosterIndex) return true;
    return false;
}

// ---- the list

void gRemoveMagicEntry(stcCharaRecord* record, int32_t at) {
    if (record == nullptr) return;
    stcCharaRecord& r = *record;
    const int32_t count = MagicCount(r);
    if (at < 0 || at >= count) return;
    // With five entries and at = 1, entries 2 to 4 move to 1 to 3, entry 4 is cleared and the
    // count becomes 4.
    for (int32_t i = at; i + 1 < count; ++i) {
        r.magicId[i] = r.magicId[i + 1];
        r.magicExp[i] = r.magicExp[i + 1];
        r.magicLevel[i] = r.magicLevel[i + 1];
        r.magicSkillLevel[i] = r.magicSkillLevel[i + 1];
        r.magicGrowFlag[i] = r.magicGrowFlag[i + 1];
        r.magicGainKind[i] = r.magicGainKind[i + 1];
    }
    r.magicId[count - 1] = 0;
    r.magicExp[count - 1] = 0;
    r.magicLevel[count - 1] = 0;
    r.magicSkillLevel[count - 1] = 0;
    r.magicGrowFlag[count - 1] = 0;
    r.magicGainKind[count - 1] = 0;
    r.magicCount = static_cast<int8_t>(count - 1);
}

bool gIsMagicSortedLast(const stcCharaRecord* record, uint16_t learnId) {
    if (record == nullptr || learnId == 0) return false;
    const bool category1 = ClassCategory(*record) == 1;
    for (int32_t s = 0; s < kEquippedPassiveCapacity; ++s) {
        // Equipped slot 1 is left out, and slot 2 as well for category 1. Magic found only there
        // falls through to the id rules below.
        const bool kept = s == 0 || s >= (category1 ? 3 : 2);
        if (kept && record->equippedPassive[s] == learnId) return true;
    }
    if (learnId <= 11000) return false;
    // Above 11000, a last digit of 0 to 4 is enough: 12003 sorts last, while 12007 does so only if
    // its converted id is above 19999.
    return learnId == 13065 || gSkillIdFromLearnId(learnId) > 19999 || learnId % 10 < 5;
}

bool gMagicRowCanUpgrade(const stcMagicDatRow* row) { return row != nullptr && row->mBytes[kMagicDatUpgrade] != 0; }

// The result counts only the clean-up's removals, not magic learned or forgotten afterwards; a
// null record gives 0.
int32_t gLearnMagicByLevel(stcCharaRecord* record, int32_t force) {
    if (record == nullptr) return 0;
    stcCharaRecord& r = *record;
    const int32_t removed = CleanUp(r);
    const bool player = PlayerWay(r);
    if (player) {
        LearnPlayerWay(r);
    } else if (EnemyWayRuns(r, force)) {
        LearnEnemyWay(r);
    }
    // Partner magic is copied after the learning passes, because the player path's last pass could
    // forget it again when the character's own class does not list it.
    if (r.mIsLinked()) {
        const int32_t flag = player && r.origin == 3 ? 1 : 0;
        gCopyPartnerClassMagic(&r, 0, flag);
        gCopyPartnerClassMagic(&r, 1, flag);
    }
    return removed;
}

// Answers -2 when nothing can be looked up (null record, empty list, id 0, missing or invalid
// row), -1 when the magic is not known and 0 once it is removed. Callers use the 0 to tell whether
// the list has shifted.
int32_t gForgetMagic(stcCharaRecord* record, uint16_t magicId, int32_t keep) {
    if (record == nullptr) return -2;
    stcCharaRecord& r = *record;
    const uint8_t* row = MagicRow(magicId);
    if (MagicCount(r) == 0 || magicId == 0 || row == nullptr || ReadU16(row + kMagicDatValidity) == 0) return -2;
    const int32_t i = FindEntry(r, magicId);
    if (i < 0) return -1;
    if (keep != 0) {
        int32_t f = -1;
        // Searches the whole array, not just the counted part, so an earlier entry of the same
        // magic is updated instead of doubled.
        for (int32_t k = 0; k < kForgottenCapacity; ++k) {
            if (static_cast<uint16_t>(r.forgottenId[k]) == r.magicId[i]) {
                f = k;
                break;
            }
        }
        // When the forgotten list is full, no entry is made and the magic is still removed below,
        // so its level and experience are lost.
        if (f < 0 && ForgottenCount(r) < kForgottenCapacity) {
            f = ForgottenCount(r);
            r.forgottenId[f] = static_cast<int16_t>(r.magicId[i]);
            r.forgottenCount = static_cast<int16_t>(f + 1);
        }
        if (f >= 0) {
            r.forgottenLevel[f] = r.magicLevel[i];
            r.forgottenSkillLevel[f] = r.magicSkillLevel[i];
            r.forgottenExp[f] = r.magicExp[i];
        }
    }
    const int32_t slot = r.mFindGrantedMagicSlot(magicId);
    // The granted slot has to go too: while classMagic holds the learn id, mIsMagicGranted answers
    // yes and the next learning run can add the magic again.
    if (slot >= 0) gRemoveSkillId(1, 0, &r, slot);
    gRemoveMagicEntry(&r, i);
    return 0;
}

void gSortMagicList(stcCharaRecord* record) {
    if (record == nullptr) return;
    stcCharaRecord& r = *record;
    const int32_t count = MagicCount(r);
    // A Shell sort with gaps 1, 4, 13 and so on. Twenty entries give 20 / 3 = 6, so the gap grows
    // to 13 and the passes use 13, 4 and 1. With fewer than six entries it is a plain insertion
    // sort.
    int32_t gap = 1;
    if (count / 3 > 1)
        while (gap < count / 3) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3) {
        for (int32_t i = gap; i < count; ++i) {
            for (int32_t j = i; j >= gap && GoesBefore(r, j - gap, j); j -= gap) SwapEntries(r, j - gap, j);
        }
    }
}

void gDedupeForgottenMagic(stcCharaRecord* record) {
    if (record == nullptr) return;
    stcCharaRecord& r = *record;
    for (bool found = true; found;) {
        found = false;
        for (int32_t i = 0; i < kForgottenCapacity && !found; ++i) {
            if (r.forgottenId[i] <= 0) continue;
            for (int32_t j = 0; j < kForgottenCapacity && !found; ++j) {
                if (j == i || r.forgottenId[j] != r.forgottenId[i]) continue;
                // The entry with less experience goes, and on a tie the later one. The search then
                // starts over, since the shift has moved the other entries.
                gShiftOutForgottenMagic(&r, r.forgottenExp[i] < r.forgottenExp[j] ? i : j, kForgottenCapacity);
                found = true;
            }
        }
    }
    // The count is rebuilt from the positive ids instead of being lowered with each removal.
    int16_t count = 0;
    for (int16_t id : r.forgottenId)
        if (id > 0) ++count;
    r.forgottenCount = count;
}
