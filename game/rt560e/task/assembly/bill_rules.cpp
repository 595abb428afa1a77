/*
 * Decides which bills a proposer is shown, what each one costs, why one is turned down and which
 * game flags it changes. gWishIsOffered filters a row by its type, the game flags and the
 * proposer; gWishGetRefusal then tests the shop, roster or item state that the type depends on.
 * Both take the price from gWishGetCost, so the list and the refusal agree on what is affordable.
 * Answers are worked out afresh on each call from g_GameWork, the shop globals and the flags.
 * Rebirth count and level total live in the reserve bytes of a character record and are reached
 * through the accessors here.
 */
#include "game/rt560e/task/assembly/bill_rules.h"

#include <cstring>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/task/assembly/assembly_state.h"

namespace {

// The four numbers in braces are item ids, 0 for an empty place. gWishGetRefusal counts the
// nonzero ones to learn how many free item slots the bill needs, which is one for each row here.
constexpr stcBillUnlockRow kBillUnlockRows[10] = {
    {0, 1, {5000, 0, 0, 0}}, {1, 2, {5001, 0, 0, 0}}, {2, 3, {5002, 0, 0, 0}}, {3, 4, {5003, 0, 0, 0}},
    {4, 5, {5004, 0, 0, 0}}, {5, 6, {5005, 0, 0, 0}}, {6, 7, {5006, 0, 0, 0}}, {7, 8, {922, 0, 0, 0}},
    {8, 9, {5101, 0, 0, 0}}, {9, 10, {5102, 0, 0, 0}},
};
// Keys of types 501..509 (key 7 is no type's).
constexpr uint16_t kBillUnlockKeys[9] = {0, 1, 2, 3, 4, 5, 6, 8, 9};

// Indexed by rebirth count. The cost doubles from 100 up to 819200 at index 13; the next doubling
// would pass 999999, so the rest stay at that ceiling.
constexpr int32_t kRebirthCosts[30] = {100,    200,    400,    800,    1600,   3200,   6400,   12800,
                                       25600,  51200,  102400, 204800, 409600, 819200, 999999, 999999,
                                       999999, 999999, 999999, 999999, 999999, 999999, 999999, 999999,
                                       999999, 999999, 999999, 999999, 999999, 999999};

// Indexed by the promotion tier, 0 to 4, that WishPromotionTier returns.
constexpr int32_t kPromotionCosts[5] = {100, 300, 1000, 3000, 10000};
// The character ids of types 80..93.
constexpr int32_t kBillCharaIds[14] = {1060, 1070, 1080, 1100, 1110, 1120, 1130,
                                       1140, 1150, 1160, 1170, 1180, 1190, 1200};

// Without a proposer the points and the class id both read as 0, so the class tests below fail and
// anything with a cost is unaffordable.
uint32_t WishPoints(const stcCharaRecord* proposer) { return proposer != nullptr ? proposer->points : 0; }
int32_t WishClassId(const stcCharaRecord* proposer) { return proposer != nullptr ? proposer->classId : 0; }

// A caller that wants only the verdict may pass a null text. Otherwise the buffer must hold
// kBillRefusalSize bytes, as that is the size handed to the copy.
void WishRefuse(char* text, uint32_t id) {
    if (text != nullptr) gCopyText(text, kBillRefusalSize, gGetTextOrEmpty(id), kBillRefusalSize - 1);
}

bool WishInRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The promotion tier of a class id above 1000 (families 103 and 104 start at
// tier 2).
int32_t WishPromotionTier(const stcCharaRecord* proposer) {
    // A class id is ten times its family plus the tier: 1032 in family 103 gives 2. Ids 1030 and
    // 1031 give 0 and 1 and are raised to 2. The proposer must not be null here.
    int32_t t = proposer->classId - 10 * proposer->classFamily;
    if ((proposer->classFamily == 103 || proposer->classFamily == 104) && t <= 1) t = 2;
    return t;
}

bool WishCurrentItemKind(int32_t lo, int32_t hi) {
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    // An item id of 0 means that there is no current item, so its kind is not considered. Both
    // bounds are inclusive.
    return item.itemId != 0 && item.kind >= lo && item.kind <= hi;
}

bool WishInCommitteeList(int32_t id) {
    // unlockBytes[0] is the number of used entries in unlockWords. Capping it at 64 bounds the
    // scan whatever the byte holds.
    const int32_t count = g_GameWork.unlockBytes[0] < 64 ? g_GameWork.unlockBytes[0] : 64;
    for (int32_t i = 0; i < count; ++i) {
        if (g_GameWork.unlockWords[i] == id) return true;
    }
    return false;
}

bool WishAnyLevelTotal100() {
    const int32_t roster = g_GameWork.rosterCount < kRosterCapacity ? g_GameWork.rosterCount : kRosterCapacity;
    for (int32_t i = 0; i < roster; ++i) {
        // One roster member with a total of 100 or more is enough, and the search ends there.
        if (gCharaLevelTotal(&g_GameWork.roster[i]) >= 100) return true;
    }
    return false;
}

uint32_t WishLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }

}  // namespace

int32_t gCharaRebirthCount(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    int16_t v;
    // The value sits at a byte offset inside raw reserve bytes, so it is copied out; reading it
    // through a cast pointer could break alignment and aliasing rules.
    std::memcpy(&v, record->reserve + kRecordRebirthReserveByte, sizeof v);
    return v;
}
int32_t gCharaLevelTotal(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    int32_t v;
    std::memcpy(&v, record->reserve + kRecordLevelTotalReserveByte, sizeof v);
    return v;
}
void gSetCharaRebirthCount(stcCharaRecord* record, int32_t count) {
    // The count is stored in 16 bits, the width that gCharaRebirthCount reads back. The record
    // must not be null, whereas the getters accept null and answer 0.
    const int16_t v = static_cast<int16_t>(count);
    std::memcpy(record->reserve + kRecordRebirthReserveByte, &v, sizeof v);
}
void gSetCharaLevelTotal(stcCharaRecord* record, int32_t total) {
    std::memcpy(record->reserve + kRecordLevelTotalReserveByte, &total, sizeof total);
}

// The item shop's stock level and the customer grade it may reach.
int32_t gBillShopLevel() { return g_ShopLevel; }
int32_t gBillShopLevelReached() { return g_ShopGrade; }

// The level is narrowed to a signed byte. The price of type 3 and the bounds 0 and 20 in
// gWishGetRefusal all work on this narrowed value.
int32_t gBillDifficulty() { return static_cast<int8_t>(g_GameWork.strengthLevel); }

// Every required flag must be set and every forbidden flag clear. A row with both counts at 0
// passes, a null row fails, and counts above 4 are cut to 4 so that the loops read no further than
// the fourth entry.
int32_t gWishFlagsMet(const stcWishDat* row) {
    if (row == nullptr) return 0;
    const int32_t required = row->mRequiredCount < 4 ? row->mRequiredCount : 4;
    const int32_t forbidden = row->mForbiddenCount < 4 ? row->mForbiddenCount : 4;
    for (int32_t i = 0; i < required; ++i) {
        if (gCheckGameFlag(row->mRequiredFlags[i]) == 0) return 0;
    }
    for (int32_t i = 0; i < forbidden; ++i) {
        if (gCheckGameFlag(row->mForbiddenFlags[i]) != 0) return 0;
    }
    return 1;
}

void gWishApplyFlags(const stcWishDat* row) {
    if (row == nullptr) return;
    const int32_t set = row->mSetCount < 4 ? row->mSetCount : 4;
    const int32_t clear = row->mClearCount < 4 ? row->mClearCount : 4;
    // Each flag a bill sets is traced ("bill flag: N") and noted for the
    // input script, so that a run can see a passed bill take effect.
    for (int32_t i = 0; i < set; ++i) {
        gSetGameFlag(row->mSetFlags[i]);
        gTraceScriptStart("bill flag", row->mSetFlags[i]);
    }
    // Clearing comes after setting, so a flag named in both lists ends up clear, although it was
    // traced as set.
    for (int32_t i = 0; i < clear; ++i) gClearGameFlag(row->mClearFlags[i]);
}

int32_t gRebirthCost(int32_t rebirthCount) {
    // Clamps to the table: -1 costs 100 like a first rebirth, 2 costs 400, and 40 costs 999999
    // like index 29.
    const int32_t i = rebirthCount < 0 ? 0 : (rebirthCount > 29 ? 29 : rebirthCount);
    return kRebirthCosts[i];
}

int32_t gWishGetCost(const stcWishDat* row, const stcCharaRecord* proposer) {
    if (row == nullptr) return 0;
    const int32_t base = static_cast<int32_t>(row->mBaseCost);
    switch (row->mType) {
        // The price follows the level the shop has now: 10 at level 0, 120 at level 11.
        case 1: return (gBillShopLevel() + 1) * 10;
        case 2:
        case 4: return 10;
        // Difficulty 0 costs 100 and difficulty 19, the last that gWishGetRefusal lets through,
        // costs 1050.
        case 3: return (gBillDifficulty() + 2) * 50;
        case 54: {
            if (proposer == nullptr || proposer->classId <= 1000) return base;
            const int32_t t = WishPromotionTier(proposer);
            // Class 1031 of family 103 has its tier raised to 2 and so pays 1000. A tier outside
            // the table falls back to the row's own base cost.
            return t >= 0 && t <= 4 ? kPromotionCosts[t] : base;
        }
        case 56: {
            const int32_t classId = WishClassId(proposer);
            // Classes below 1000 pay a flat 100; from 1000 on the price grows with the rebirths
            // already made. A null proposer has class 0 and takes the flat price.
            int32_t a = classId < 1000 ? 100 : gRebirthCost(gCharaRebirthCount(proposer));
            // The division by -100 makes the share negative, so adding it lowers the price: one
            // earlier rebirth costs 200, and a discount of 25 percent adds -50 for a final 150.
            // Even a full discount leaves a cost of 1.
            const float share = static_cast<float>(proposer != nullptr ? proposer->mGetDiscountPercent() : 0) / -100.0f * static_cast<float>(a);
            a += static_cast<int32_t>(share);
            return a < 1 ? 1 : a;
        }
        default: return base;
    }
}

int32_t gWishIsOffered(const stcWishDat* row, const stcCharaRecord* proposer) {
    if (row == nullptr) return 0;
    const int32_t type = row->mType;
    const bool inner = WishInRange(type, 300, 399);
    // Flag 3413 splits the bills into two worlds. While it is set only type 40 and types 300 to
    // 399 can pass; while it is clear the 300s are hidden and the others go on.
    if (gCheckGameFlag(3413) != 0) {
        if (type != 40 && !inner) return 0;
    } else if (inner) {
        return 0;
    }
    // Only rows marked 1 vanish when they are too dear; others stay listed and gWishGetRefusal
    // turns them down. The 64-bit comparison keeps a signed cost from being converted to unsigned
    // against the points.
    if (row->mHideUnaffordable == 1 && static_cast<int64_t>(gWishGetCost(row, proposer)) > WishPoints(proposer)) {
        return 0;
    }
    const int32_t classId = WishClassId(proposer);
    // Worked out once for all branches, but not all use it: type 54, types 331 to 341 named below
    // and the last default decide without the flags.
    const bool flags = gWishFlagsMet(row) != 0;
    switch (type) {
        case 3: case 4: case 9: case 10: case 11: case 12: case 52: case 56: case 59: case 62: case 64:
        case 101: case 130: case 401: case 402: case 412:
            return flags ? 1 : 0;
        case 41: case 42: case 140: case 141: case 142:
        case 403: case 404: case 411:
            return 0;
        case 61: return WishLanguage() == 1 && flags ? 1 : 0;
        case 63: return flags && WishAnyLevelTotal100() ? 1 : 0;
        case 54:
            // Offered up to tier 4, so class 1044 of family 104 still passes. Whether a next class
            // exists is left to gWishGetRefusal.
            return proposer != nullptr && classId > 1000 && classId - 10 * proposer->classFamily < 5 ? 1 : 0;
        case 331: case 332: return WishCurrentItemKind(1, 19) ? 1 : 0;
        case 333: case 334: case 336: return WishCurrentItemKind(1, 8) ? 1 : 0;
        case 341: {
            const stcItemWork& item = g_GameWork.g_ItemWorldItem;
            if (item.mCountHabits() <= 0) return 0;
            for (const stcItemHabit& h : item.habit) {
                // One habit in use whose level has a zero top byte is enough: 0x00000005
                // qualifies, 0x01000005 does not. The unsigned cast stops the shift from spreading
                // a sign bit.
                if (h.habitId != 0 && (static_cast<uint32_t>(h.habitLevel) >> 24) == 0) return 1;
            }
            return 0;
        }
        case 405: return flags && gIsFeatureAvailable(1, 2) && classId == 150 ? 1 : 0;
        case 406: return flags && gIsFeatureAvailable(1, 2) && classId == 160 ? 1 : 0;
        case 409: case 410: return flags && gIsFeatureAvailable(4, 3) ? 1 : 0;
        case 450: return flags && classId == 10 && (gCheckGameFlag(2670) != 0 || gCheckGameFlag(1099) != 0) ? 1 : 0;
        case 451: case 460: case 461: return flags && classId == 10 ? 1 : 0;
        case 462: case 463:
            return flags && (gCheckGameFlag(1400) != 0 || gCheckGameFlag(1300) != 0) && classId == 40 ? 1 : 0;
        default: break;
    }
    // These ranges depend on their flags alone. They must be tested before the last switch, whose
    // default would offer them unconditionally.
    if (WishInRange(type, 65, 74) || WishInRange(type, 111, 118) || WishInRange(type, 121, 125) ||
        WishInRange(type, 180, 187) || WishInRange(type, 280, 289)) {
        return flags ? 1 : 0;
    }
    // Not offered from here, though gWishGetRefusal still checks item room and cost for them.
    if (WishInRange(type, 501, 509)) return 0;
    // Type 80 maps to id 1060 and type 93 to 1200, the last entry. The id must also be found by
    // gFindNewClassIndex.
    if (WishInRange(type, 80, 93)) return gFindNewClassIndex(kBillCharaIds[type - 80]) >= 0 && flags ? 1 : 0;
    switch (type) {
        case 250: case 251: case 252: case 254: case 255: case 259: case 262: case 263: case 265: case 266:
        case 267: case 269: case 271: case 272: case 273: case 274: case 275: case 277: case 278: case 279: {
            // The list number is the type less 248, so 250 gives 2 and 279 gives 31. Type 255 is
            // the exception and gives 8 instead of 7.
            const int32_t committee = type == 255 ? 8 : type - 248;
            return WishInCommitteeList(committee) && flags ? 1 : 0;
        }
        // A type that no branch above names is offered without a look at its flags.
        default: return 1;
    }
}

const stcBillUnlockRow* gGetBillUnlockRow(int32_t type) {
    if (type < 501 || type > 509) return nullptr;
    // The type is turned into a key first because the keys skip 7: type 507 has key 6 and type 508
    // has key 8. The row is then searched by key, and the pointer returned is into the constant
    // table.
    const uint16_t key = kBillUnlockKeys[type - 501];
    for (const stcBillUnlockRow& r : kBillUnlockRows) {
        if (r.mKey == key) return &r;
    }
    return nullptr;
}

// Answers 1 when the bill may go ahead. On 0 the reason is written to text, except for a null row
// or a missing unlock row, which leave text untouched. Type checks run before the cost check, so
// their message wins when both fail.
int32_t gWishGetRefusal(const stcWishDat* row, const stcCharaRecord* proposer, char* text) {
    if (row == nullptr) return 0;
    const int32_t type = row->mType;
    const int32_t classId = WishClassId(proposer);
    switch (type) {
        case 1:
            // The comma writes the message and then yields 0 as the result. The fixed limit of 12
            // is tested first, so at that level its message is given whatever grade has been
            // reached.
            if (gBillShopLevel() >= 12) return WishRefuse(text, 50097), 0;
            if (gBillShopLevel() >= gBillShopLevelReached()) return WishRefuse(text, 50071), 0;
            break;
        case 2:
            if (gBillShopLevel() == 0) return WishRefuse(text, 50096), 0;
            break;
        case 3: case 9: case 11:
            if (gBillDifficulty() >= 20) return WishRefuse(text, 50098), 0;
            break;
        case 4: case 10: case 12:
            if (gBillDifficulty() == 0) return WishRefuse(text, 50096), 0;
            break;
        case 40:
            if (gAssemblySenatorListCount() == 0) return WishRefuse(text, 50147), 0;
            break;
        case 51:
            // A proposer with 0 or 1 points is turned down here, before room and cost are looked
            // at.
            if (WishPoints(proposer) <= 1) return WishRefuse(text, 20184), 0;
            if (!(g_GameWork.mHasRosterRoom(false) && gGetRosterPlacesLeft() > 0)) {
                // The same lack of room gets a different message when some of the roster slots are
                // held in reserve.
                return WishRefuse(text, gCountReservedRosterSlots() > 0 ? 50317 : 50092), 0;
            }
            break;
        case 53:
            if (classId <= 1000) return WishRefuse(text, 50087), 0;
            break;
        case 54: {
            bool ok = classId > 1000 && gFindNewClassIndex(classId + 1) >= 0;
            // Families 103 and 104 count as starting at tier 2, so from 1030 or 1031 the class at
            // tier 3 must be found as well as the next id.
            if (ok && (classId == 1030 || classId == 1031)) ok = gFindNewClassIndex(1033) >= 0;
            if (ok && (classId == 1040 || classId == 1041)) ok = gFindNewClassIndex(1043) >= 0;
            if (!ok) return WishRefuse(text, 80871), 0;
            break;
        }
        case 57: case 58:
            if (gWishFlagsMet(row) == 0) return WishRefuse(text, 50112), 0;
            break;
        case 59:
            if (gWishFlagsMet(row) == 0) return WishRefuse(text, 50112), 0;
            // The flag is up only while the members are counted, and the result is read after it
            // is cleared. A return between set and clear would leave it on.
            gSetGameFlag(3312);
            gCountDeployableMembers();
            gClearGameFlag(3312);
            if (gGetDeployCount() == 0) return WishRefuse(text, 50230), 0;
            break;
        case 335:
            if (g_GameWork.g_ItemWorldItem.mCountHabits() == 8) return WishRefuse(text, 50094), 0;
            break;
        case 350:
            if (!WishCurrentItemKind(2, 7)) return WishRefuse(text, 80067), 0;
            break;
        case 401:
            if (g_DismissedCount >= 64) return WishRefuse(text, 50095), 0;
            break;
        case 402:
            if (g_DismissedCount == 0) return WishRefuse(text, 50199), 0;
            if (!g_GameWork.mHasRosterRoom(false)) return WishRefuse(text, 50246), 0;
            break;
        case 412:
            if (!(gGetRosterPlacesLeft() > 0 && gGetFreeRosterSlots(&g_GameWork) > 0)) return WishRefuse(text, 50092), 0;
            break;
        case 450:
            // Type 450 asks for two free places where type 412 asks for one, both in the roster
            // limit and in the slots.
            if (!(gGetRosterPlacesLeft() > 1 && gGetFreeRosterSlots(&g_GameWork) > 1)) return WishRefuse(text, 50092), 0;
            break;
        case 451:
            if (gGetFreeRosterSlots(&g_GameWork) <= 0) return WishRefuse(text, 50092), 0;
            break;
        default:
            if (type >= 501 && type <= 509) {
                const stcBillUnlockRow* unlock = gGetBillUnlockRow(type);
                if (unlock == nullptr) return 0;
                // Counts the filled item places of the row. A row with only item 5000 needs one
                // free slot and is refused when there is none.
                int32_t needed = 0;
                for (int32_t i = 0; i < 3; ++i) needed += unlock->mItems[i] != 0 ? 1 : 0;
                if (unlock->mItems[3] != 0) ++needed;
                if (gCountFreeItemSlots(-1) < needed) return WishRefuse(text, 50093), 0;
            }
            break;
    }
    // Reached by each type whose own checks passed. Points equal to the cost are enough.
    if (static_cast<int64_t>(WishPoints(proposer)) >= gWishGetCost(row, proposer)) return 1;
    WishRefuse(text, 20184);
    return 0;
}

int32_t gWishGetHallMap(const stcWishDat*) { return kAssemblyHallMap; }

int32_t gIsRebirthBill(int32_t type) { return type == 56 ? 1 : 0; }

int32_t gWishIsGenericRebirth(const stcWishDat* row) {
    return row != nullptr && row->mType == 56 && gAssemblyProposerIsGeneric() ? 1 : 0;
}

const char* gGetTitleText(int32_t title) {
    // Titles 0 to 5 use texts 80367 to 80372; other values give an empty string, so callers can
    // print the result unchecked.
    return title >= 0 && title <= 5 ? gGetTextOrEmpty(static_cast<uint32_t>(80367 + title)) : "";
}
