/*
 * Creates items from their table rows, gives them habits and works out their stats and price.
 * Every form of creation first builds the base record, then fills the habit entries and last
 * recalculates, because the stats and the price depend on the habits. Habit levels in turn need
 * the rank and rarity class the base step sets. The offer and reward rolls build on the same
 * creation and draw from the shared random source, and the offers go into the game work's tables.
 */
#include "game/rt560e/rules/gamefuncs/item_create.h"

#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/records/game/text_copy.h"

namespace {

// mitem.dat row fields.
constexpr size_t kRowPrice = 0;
constexpr size_t kRowStats = 4;
constexpr size_t kRowByte22 = 22;
constexpr size_t kRowKind = 24;
constexpr size_t kRowByte26 = 26;
constexpr size_t kRowFirstHabit = 28;
constexpr size_t kRowName = 32;
constexpr size_t kRowNameField = 224 - kRowName;
constexpr size_t kRowRank = 229;
constexpr size_t kMaxName = 62;

// HABIT.dat row fields.
constexpr size_t kHabitCap = 0;
constexpr size_t kHabitPassive = 6;
constexpr size_t kHabitFormula = 220;

// Formula type 3 keeps the entry's level: the type of a habit without a row.
constexpr int32_t kKeepLevelFormula = 3;

// A null answer is usual for an id without a row; the callers then use no cap, no passive skill
// and the level-keeping formula.
const uint8_t* FindHabitRow(uint16_t habitId) {
    const stcHabitDatRow* row = g_HabitDat.mFindRow(habitId);
    return row == nullptr ? nullptr : row->mBytes;
}

int32_t FormulaOf(const uint8_t* habitRow) { return habitRow == nullptr ? kKeepLevelFormula : habitRow[kHabitFormula]; }

int32_t RowStat(const uint8_t* row, int32_t j) {
    // Stats are signed 16-bit values; without the cast a negative one would read as a large
    // positive one.
    return static_cast<int16_t>(Zant::Core::ReadU16(row + kRowStats + 2 * static_cast<size_t>(j)));
}

int32_t UsableSlots(const stcItemWork& item) { return item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount; }

// Habit entry i gets habit `id` with its random byte, passive skill and level.
void FillHabit(stcItemWork* item, stcItemHabit* entry, uint16_t id, int32_t n, int32_t flag) {
    // The id has to be in place before the level is worked out, since the cap and several special
    // cases go by it.
    entry->habitId = id;
    entry->randomByte = static_cast<uint8_t>(gRandomByte());
    const uint8_t* habitRow = FindHabitRow(id);
    if (habitRow != nullptr) {
        const int16_t passive = static_cast<int16_t>(Zant::Core::ReadU16(habitRow + kHabitPassive));
        // The item has a single place for this, so among several habits with a passive skill the
        // last one filled wins.
        if (passive != 0) item->habitExtra = passive;
    }
    item->mCalcHabitLevel(entry, FormulaOf(habitRow), n, flag, 0);
}

// Steps 1-8 of creation, common to every form: the record from the row, the
// rarity and what follows from it. Null when there is no such item.
const uint8_t* CreateBase(stcItemWork* item, uint16_t id, int32_t rollMode, bool idRollsLikeRank40) {
    // The record is cleared before the id is checked, so a failed creation leaves a cleared item
    // and not the old one.
    item->mClear();
    if (id == 0) return nullptr;
    const uint8_t* row = gFindItemRow(id);
    if (row == nullptr) return nullptr;
    // These ids ignore the caller's mode, a fixed rarity included. Mode 0 rejects every value
    // below 32, so they come out in rarity class 0 unless their rank is 40 or more.
    if (id == 260 || id == 360 || id == 923 || id == 924) rollMode = 0;

    item->itemId = id;
    item->rowRank = row[kRowRank];
    item->byte232 = row[kRowByte22];
    item->byte234 = row[kRowByte26];
    item->byte235 = row[231];
    item->byte237 = row[230];
    item->baseRank = row[232];
    item->byte239 = row[233];
    item->byte243 = row[234];
    item->kind = row[kRowKind];
    item->rowBytes[0] = row[226];
    item->rowBytes[1] = row[227];
    item->rowBytes[2] = row[224];
    item->rowBytes[3] = row[225];
    item->level = 0;
    item->habitValue = 0;
    for (int8_t& percent : item->statPercent) percent = 0;

    const bool rare = static_cast<int8_t>(item->rowRank) >= 40 || (idRollsLikeRank40 && (id == 5101 || id == 5102));
    // A rare item draws 0-7 whatever the mode asks for, which is always rarity class 2.
    item->rarity = static_cast<uint8_t>(rare ? gRand(8) : gRollItemRarity(rollMode));

    gCopyText(item->name, sizeof item->name, reinterpret_cast<const char*>(row + kRowName), kMaxName, kRowNameField);

    const int32_t percent = gGetRarityStatPercent(item->rarity);
    // The division drops the fraction towards zero: at 125 percent a stat of 30 becomes 37 and -30
    // becomes -37.
    for (int32_t j = 0; j < 8; ++j) item->baseStat[j] = RowStat(row, j) * percent / 100;

    const int32_t rarityClass = gGetRarityClass(item->rarity);
    item->rarityClass = static_cast<uint8_t>(rarityClass);
    // Classes 0, 1 and 2 give 29, 59 and 99 here, and 4, 5 and 6 habit slots below.
    item->word204 = static_cast<uint16_t>(rarityClass == 2 ? 99 : rarityClass == 1 ? 59 : 29);
    item->habitSlots = static_cast<uint8_t>(rarityClass + 4);
    return row;
}

// Call this only after the habits are filled; entries written later count in the stats and the
// price only after another recalculation.
void FinishCreate(stcItemWork* item) {
    item->mRecalc();
    const uint8_t marker = static_cast<uint8_t>(item->rarityClass + 1);
    item->byte208 = marker;
    item->byte211 = marker;
    item->byte209 = 0;
    item->byte212 = 0;
    item->word226 = 0;
    item->byte228 = 0;
    item->byte229 = 0;
}

// The stats a bonus raises, each to its cap; a negative cap lowers the stat
// by the bonus down to minus that.
struct BonusStat {
    uint16_t itemId;
    int8_t stat;
    int32_t cap;
};
constexpr BonusStat kBonusStats[] = {
    {4000, 2, 21000}, {4000, 5, 21000}, {4010, 2, 25000}, {4010, 4, 10000}, {4020, 2, 25000}, {4020, 3, 7000},
    {4030, 2, 16000}, {4030, 6, 16000}, {4040, 5, 16000}, {4040, 6, 16000}, {4050, 2, 30000}, {4050, 5, -7000},
    {4060, 4, 21000}, {4060, 1, 5000},  {4070, 2, 25000}, {4070, 6, 10000}, {4080, 2, 21000}, {4080, 4, 21000},
    {5000, 2, 15000}, {5000, 5, 15000}, {5001, 2, 25000}, {5005, 2, 25000}, {5002, 2, 15000}, {5002, 3, 5000},
    {5002, 7, 5000},  {5003, 2, 15000}, {5003, 6, 15000}, {5004, 5, 15000}, {5004, 6, 15000}, {5006, 4, 25000},
};

// For item 4020 and stat 3, 5000 with a bonus of 3000 stops at 7000. For item 4050 and stat 5,
// -5000 with the same bonus stops at -7000. A stat not listed for the item is returned unchanged.
int64_t WithBonus(uint16_t itemId, int32_t j, int64_t e, int64_t b) {
    for (const BonusStat& entry : kBonusStats) {
        if (entry.itemId != itemId || entry.stat != j) continue;
        if (entry.cap < 0) return e - b > entry.cap ? e - b : entry.cap;
        return e + b < entry.cap ? e + b : entry.cap;
    }
    return e;
}

// The stats each habit id 11-17 raises.
constexpr int8_t kPairStats[7][2] = {{0, 2}, {2, 5}, {1, 4}, {2, 4}, {3, 7}, {2, 6}, {5, 6}};

constexpr uint16_t kHabitPool0[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17};
constexpr uint16_t kHabitPool1[] = {21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 41, 42, 43, 44, 45, 46, 47, 48};
constexpr uint16_t kHabitPool2[] = {61, 62, 63, 65, 66, 71, 72, 111};
constexpr uint16_t kHabitPool3[] = {51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr uint16_t kHabitPool4[] = {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213,
                                    214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225};
template <size_t N>
uint16_t FromPool(const uint16_t (&pool)[N]) {
    return pool[gRand(static_cast<int32_t>(N))];
}

// The offer roll draws an index below 14, the length of this array; the two must change together.
constexpr uint16_t kOfferedHabits[] = {51, 52, 53, 54, 55, 56, 57, 58, 59, 62, 66, 65, 71, 72};
constexpr int32_t kOfferCount = 8;

// Class 0 gives 5 to 7 offers and class 1 gives 6 to 8. Class 2 would reach 9 and is held to 8.
int32_t OfferCount(int32_t rarityClass) {
    const int32_t count = gRand(3) + 5 + rarityClass;
    return count < kOfferCount ? count : kOfferCount;
}

bool IsRewardSpecial(uint16_t id) {
    if ((id >= 5000 && id <= 5006) || (id >= 5501 && id <= 5599)) return true;
    // Dividing by 10 tests whole tens: 90 covers the ids 900 to 909 and 211 covers 2110 to 2119.
    switch (id / 10) {
        case 90: case 91: case 92: case 211: case 212: case 213: case 214: case 220: case 234: return true;
        default: return gIsSpecialItemId(id);
    }
}

}  // namespace

// Lower values are rarer. Modes 5 to 7 narrow an even draw, so mode 7 gives a value below 8 once
// in 8 times. From 1000 on the mode carries the rarity itself: 1050 gives 50. The other modes draw
// from 256 values and reject low ones by the chances set below, in thousandths.
int32_t gRollItemRarity(int32_t mode) {
    switch (mode) {
        case 5: return gRand(192);
        case 6: return gRand(128);
        case 7: return gRand(64);
        default: break;
    }
    if (mode >= 1000) return mode - 1000;
    int32_t rare = 1000;
    int32_t uncommon = 1000;
    switch (mode) {
        case 1: rare = 1000, uncommon = 700; break;
        case 2: rare = 500, uncommon = 500; break;
        case 3: rare = 250, uncommon = 250; break;
        case 4: rare = 0, uncommon = 0; break;
        default: break;
    }
    for (;;) {
        const int32_t r = gRand(256);
        // A rare value must pass both tests: each is a draw of its own.
        if (r < 8 && gRand(1000) < rare) continue;
        if (r < 32 && gRand(1000) < uncommon) continue;
        return r;
    }
}

int32_t gGetRarityClass(int32_t rarity) { return rarity < 8 ? 2 : rarity < 32 ? 1 : 0; }

int32_t gGetRarityStatPercent(int32_t rarity) { return rarity < 8 ? 150 : rarity < 32 ? 125 : 100; }

int32_t stcItemWork::mCreate(uint16_t id, int32_t rollMode, int32_t habitFlag) {
    const uint8_t* row = CreateBase(this, id, rollMode, true);
    if (row == nullptr) return -1;
    // An item starts with one to three habits. The row's own first habit, if it has one, takes
    // entry 0 and uses up one of them.
    const int32_t k = gRand(3) + 1;
    const uint16_t fixedFirst = Zant::Core::ReadU16(row + kRowFirstHabit);
    for (int32_t i = 0; i < k; ++i) {
        const uint16_t habitId = i == 0 && fixedFirst != 0 ? fixedFirst : g_HabitDat.mPickRandomHabitForItem(*this);
        // A pick that found no habit leaves the entry empty.
        if (habitId == 0) continue;
        FillHabit(this, &habit[i], habitId, 0, habitFlag);
    }
    FinishCreate(this);
    return 0;
}

int32_t stcItemWork::mCreateTagged(uint16_t id, int32_t rollMode, int32_t habitFlag, const uint8_t* tag) {
    mCreate(id, rollMode, habitFlag);
    if (tag == nullptr) return 0;
    // Creation clears the record, so the tag has to be copied after it. The text is read from byte
    // 8 of the tag, at most 55 bytes, which leaves the last place for the NUL. The caller's tag
    // must hold the whole block, and 63 bytes if its text has no NUL.
    std::memcpy(block408, tag, sizeof block408);
    constexpr size_t kTextMax = 55;
    size_t length = 0;
    while (length < kTextMax && tag[8 + length] != 0) ++length;
    std::memcpy(note.mChars, tag + 8, length);
    note.mChars[length] = '\0';
    return 0;
}

// The given entries are copied whole, levels included, and nothing is rolled for them; a null one
// leaves its entry as the clearing left it. Four entries always fit, since every rarity class has
// at least four slots. Ids 5101 and 5102 follow the roll mode here, unlike in mCreate.
int32_t stcItemWork::mCreateWithHabits(uint16_t id, int32_t rollMode, const stcItemHabit* habit0,
                                       const stcItemHabit* habit1, const stcItemHabit* habit2,
                                       const stcItemHabit* habit3) {
    if (CreateBase(this, id, rollMode, false) == nullptr) return -1;
    const stcItemHabit* given[4] = {habit0, habit1, habit2, habit3};
    for (int32_t i = 0; i < 4; ++i) {
        if (given[i] != nullptr) habit[i] = *given[i];
    }
    FinishCreate(this);
    return 0;
}

void stcItemWork::mCalcHabitLevel(stcItemHabit* entry, int32_t type, int32_t n, int32_t flag, int32_t percent) const {
    if (entry == nullptr) return;
    const int32_t rank = static_cast<int8_t>(rowRank);
    const int32_t rarityClassValue = this->rarityClass;
    const int32_t flagBonus = flag ? 1 : 0;
    int32_t v = entry->habitLevel;
    switch (type) {
        case 0: {
            const int64_t b = rank + 6 + flagBonus + n / 5;
            // With rank 10, no flag, n of 0, class 0 and a roll of 80, b is 16 and the level 256 *
            // 80 * 5 * 2 / 20000 = 10. The product is taken in 64 bits.
            v = static_cast<int32_t>(b * b * (40 + gRand(81)) * (rarityClassValue + 5) * (n > 0 ? 4 : 2) / 20000);
            if (v < 1) v = 1;
            // With n above 0 a result below 10 is replaced by a fresh draw from 10 to 20.
            if (n > 0 && v < 10) v = 10 + gRand(11);
            break;
        }
        case 1: v = n / 50 + rank + 3 + flagBonus; break;
        case 2: v = n / 20 + rank / 5 + 1; break;
        case 4: v = rarityClassValue == 0 ? 3 : rarityClassValue == 1 ? 2 : 1; break;
        case 5:
            v = n / 20 + rank / 2 + 3;
            if (entry->habitId == 71) v = rank / 3 > 1 ? rank / 3 : 1;
            break;
        case 6:
            v = 1;
            entry->multiplier = 1;
            break;
        case 7: v = rank / 20 + 1; break;
        default: break;
    }
    // The divisor is negative, so subtracting raises the level by the percent with the fraction
    // dropped: 7 at 50 percent becomes 10.
    v = v - static_cast<int32_t>(static_cast<float>(int64_t(v) * percent) / -100.0f);
    const uint8_t* habitRow = FindHabitRow(entry->habitId);
    if (habitRow != nullptr) {
        const int32_t cap = static_cast<int32_t>(Zant::Core::ReadU32(habitRow + kHabitCap));
        if (cap < v) v = cap;
    }
    // This comes after the cap on purpose of order: these three habits end at 1 whatever the
    // formula, the percent or the cap gave.
    if (entry->habitId == 71 || entry->habitId == 72 || entry->habitId == 114) v = 1;
    if (entry->habitId == 113) entry->multiplier = 1;
    entry->habitLevel = v;
}

// Everything is rebuilt from the base stats and the row, so repeated calls do not pile up. An item
// without an id or a row keeps its old results.
void stcItemWork::mRecalc() {
    if (itemId == 0) return;
    const uint8_t* row = gFindItemRow(itemId);
    if (row == nullptr) return;
    const int64_t b = mHasBonusCap() ? (bonus < 30000 ? bonus : 30000) : 0;
    const int64_t lv = level;
    for (int32_t j = 0; j < 8; ++j) {
        int64_t e = baseStat[j];
        if (b != 0 && e != 0) e = WithBonus(itemId, j, e, b);
        const int64_t p = statPercent[j];
        // At level 0 and 0 percent the factors cancel and the stat equals its base. A base of 200
        // at level 15 and 20 percent gives 200 * 30 * 120 / 1500 = 480.
        int64_t s = e * (lv + 15) * (p + 100) / 1500;
        const int32_t rowStat = RowStat(row, j);
        // The level is also added flat, away from zero by the sign of the row's stat. A stat that
        // is 0 in the row gains it only through a positive percent.
        if (rowStat > 0 || p > 0) {
            s += lv;
        } else if (rowStat < 0) {
            s -= lv;
        }
        stat[j] = s;
    }

    habitValue = 0;
    const int32_t slots = UsableSlots(*this);
    for (int32_t i = 0; i < slots; ++i) {
        const stcItemHabit& entry = habit[i];
        const int32_t id = entry.habitId;
        if (id == 0) continue;
        const int64_t v = gGetHabitValue(entry);
        if (id >= 1 && id <= 8) {
            stat[id - 1] += v;
        } else if (id >= 11 && id <= 17) {
            for (int8_t j : kPairStats[id - 11]) stat[j] += v;
        } else if (id >= 31 && id <= 34 && entry.multiplier != 0) {
            const int64_t sum = habitValue + v;
            // The sum is held to 127 at each step because the field is a signed byte.
            habitValue = static_cast<int8_t>(sum < 127 ? sum : 127);
        }
        // Every other id (9 among them: there is no ninth stat) adds nothing.
    }

    int64_t p = static_cast<int32_t>(Zant::Core::ReadU32(row + kRowPrice));
    if (rarity < 8) {
        p *= 2;
    } else if (rarity < 32) {
        p = p * 3 / 2;
    }
    int64_t s = 0;
    for (int32_t i = 0; i < slots; ++i) {
        // Each filled entry adds at least one twentieth to the price. A row price of 1000 at level
        // 0 with three habits of multiplier 0 gives 1000 * 23 / 20 = 1150.
        if (habit[i].habitId != 0) s += habit[i].multiplier + 1;
    }
    price = static_cast<int32_t>(p * (lv + 20 + s) / 20);
}

void stcItemWork::mAddRandomHabit(int32_t index) {
    if (index < 0 || index >= kItemHabitCount) return;
    int32_t high = 0;
    for (const stcItemHabit& entry : habit) {
        // All entries are counted, the one about to be overwritten among them. One habit from 200
        // up is enough to turn the last 5 percent of rolls back to the first pool.
        if (entry.habitId >= 200) ++high;
    }
    const int32_t r = gRand(100);
    uint16_t id = 0;
    if (r < 40) {
        id = FromPool(kHabitPool0);
    } else if (r < 75) {
        id = FromPool(kHabitPool1);
    } else if (r < 85) {
        id = FromPool(kHabitPool2);
    } else if (r < 95) {
        id = FromPool(kHabitPool3);
    } else {
        id = high == 0 ? FromPool(kHabitPool4) : FromPool(kHabitPool0);
    }
    // The entry is replaced without a recalculation, so stats and price show the new habit only
    // after mRecalc.
    FillHabit(this, &habit[index], id, 0, 0);
}

void stcItemWork::mRollHabitOffers(int32_t n) {
    const int32_t rarityClassValue = rarityClass;
    const int32_t count = OfferCount(rarityClassValue);
    g_GameWork.habitOfferCount = static_cast<uint8_t>(count);
    // The budget limits how many offers may come from the special list: rank 24, n of 40 and class
    // 1 allow 3 + 2 + 1 = 6.
    int32_t budget = static_cast<int8_t>(rowRank) / 8 + n / 20 + rarityClassValue;
    for (int32_t i = 0; i < count; ++i) {
        uint16_t id = g_HabitDat.mPickRandomHabitForItem(*this);
        // An n of 0 never passes this test and one above 100 always does, as long as budget is
        // left.
        if (budget > 0 && gRand(101) < n) {
            id = kOfferedHabits[gRand(14)];
            --budget;
        }
        stcItemHabit& offer = g_GameWork.g_HabitOffers[i];
        offer.habitId = id;
        offer.randomByte = static_cast<uint8_t>(gRandomByte());
        mCalcHabitLevel(&offer, FormulaOf(FindHabitRow(id)), n, 0, 0);
    }
}

void stcItemWork::mRollItemOffers(int32_t n) {
    const int32_t count = OfferCount(rarityClass);
    g_GameWork.itemOfferCount = static_cast<uint8_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        // Later offers lean slightly higher through i: n of 40, a roll of 20 and i of 4 give 104 /
        // 4 + 1 = 27. Seven in ten results from 38 up are drawn again as 37 or 38.
        int32_t rank = (2 * n + gRand(n + 1) + i) / 4 + 1;
        if (rank >= 38 && gRand(100) < 70) rank = 37 + gRand(2);
        const uint16_t id = g_ItemDat.mPickRandomItem(rank, -1, 0);
        stcItemWork& offer = g_GameWork.g_ItemOffers[i];
        // The rarity is drawn evenly from 0-79, so one offer in ten is class 2 and three in ten
        // are class 1, apart from items whose rarity ignores the mode.
        offer.mCreate(id, 1000 + gRand(80), 1);
        offer.mRecalc();
    }
}

bool stcItemWork::mRefreshAsReward() {
    const int32_t level = g_GameWork.g_ItemRankLevel;
    int32_t cap = static_cast<uint8_t>(3 * level + 4);
    // The rank limit climbs by 3 a level at first, then by 1: level 7 gives 25, level 8 is held to
    // 26 rather than 28, and level 12 reaches 30.
    if (cap > 30) cap = 30;
    if (level <= 8 && cap > 26) cap = 26;
    if (level == 9 && cap > 27) cap = 27;
    if (level == 10 && cap > 28) cap = 28;
    if (level == 11 && cap > 29) cap = 29;

    if (static_cast<int8_t>(rowRank) > cap || IsRewardSpecial(itemId)) {
        const uint16_t id = g_ItemDat.mPickRandomItem(cap, -1, 0);
        const int32_t mode = 1000 + gRand(80);
        mCreate(id, mode, 0);
        return false;
    }
    char kept[sizeof name];
    // Creation writes the row's name over the item's, so the current one is put aside and
    // restored. The result true means the item kept its id.
    std::memcpy(kept, name, sizeof kept);
    mCreate(itemId, rarity, 0);
    std::memcpy(name, kept, sizeof kept);
    return true;
}

// Closes gaps without changing the order of the filled entries, since each gap takes the next
// filled one: A, 0, 0, B, C becomes A, B, C, 0, 0. Entries beyond the usable slots stay untouched.
void stcItemWork::mCompactHabits() {
    const int32_t slots = UsableSlots(*this);
    for (int32_t i = 0; i < slots; ++i) {
        if (habit[i].habitId != 0) continue;
        for (int32_t j = i + 1; j < slots; ++j) {
            if (habit[j].habitId == 0) continue;
            const stcItemHabit moved = habit[j];
            habit[j] = habit[i];
            habit[i] = moved;
            break;
        }
    }
}

int32_t gCreateAndStoreItem(stcItemWork* record, uint16_t id, int32_t rarity, bool store) {
    if (record == nullptr) return -2;
    // A rarity of 0 or more is passed on as a fixed value; a negative one picks a roll mode, -1
    // for mode 0 and -8 for mode 7.
    const int32_t mode = rarity >= 0 ? 1000 + rarity : -rarity - 1;
    if (record->mCreate(id, mode, 0) != 0) return -2;
    if (!store) return 0;
    if (gInsertItem(kItemListBag, record) >= 0) return 1;
    if (gInsertItem(kItemListWarehouse, record) >= 0) return 2;
    // The bag is tried first, then the warehouse. There is room for one overflow item only, so a
    // further one replaces it; -1 tells the caller that the item waits there.
    g_OverflowItem = *record;
    return -1;
}
