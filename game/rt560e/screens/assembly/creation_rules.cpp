// Creation and rebirth rules, the class choice's families and deletability.
#include "game/rt560e/screens/assembly/creation_rules.h"

#include <cstdio>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/rules/script/script_roster.h"

// The multiplier counts in tenths of the class's creation value, so grade 0 charges a tenth of it
// and grade 5 five hundred times it. Grade 0's negative bonus points can make the starting pool
// negative, which switches the stat steps to their other mode.
const stcCreationGrade g_CreationGrades[kCreationGradeCount] = {
    {80373, 1, -5, 45},   {80374, 10, 1, 55},    {80375, 50, 3, 65},
    {80376, 200, 6, 75},  {80377, 1000, 8, 85},  {80378, 5000, 10, 95},
};

namespace {

// Built at compile time: an entry too many would fail to compile, and one too few would leave the
// last at 0, which the assertion on 186000 catches. The values must keep rising, since
// gRebirthBonus stops at the first one above the level total.
constexpr auto MakeRebirthThresholds() {
    struct Table {
        int32_t v[kRebirthBonusThresholdCount] = {};
    } t;
    int32_t n = 0;
    for (int32_t v : {1, 30, 60, 100, 150, 200, 250, 300, 400}) t.v[n++] = v;
    for (int32_t v = 500; v <= 1600; v += 100) t.v[n++] = v;
    t.v[n++] = 1800;
    for (int32_t v = 2000; v <= 3400; v += 200) t.v[n++] = v;
    t.v[n++] = 3700;
    for (int32_t v = 4000; v <= 6100; v += 300) t.v[n++] = v;
    t.v[n++] = 6500;
    for (int32_t v = 7000; v <= 37000; v += 500) t.v[n++] = v;
    for (int32_t v = 38000; v <= 86000; v += 1000) t.v[n++] = v;
    for (int32_t v = 88000; v <= 186000; v += 2000) t.v[n++] = v;
    return t;
}
constexpr auto kCrThresholds = MakeRebirthThresholds();
static_assert(kCrThresholds.v[kRebirthBonusThresholdCount - 1] == 186000);
static_assert(kCrThresholds.v[8] == 400 && kCrThresholds.v[9] == 500);

// Matches by character number, not by address, because the maps hold unit records of their own;
// slots not in use are skipped.
bool CrIsTeamMember(const stcCharaRecord* record) {
    for (const stcEditedMap& map : g_GameWork.editedMaps) {
        for (const stcCharaRecord& unit : map.units) {
            if (unit.inUse != 0 && unit.charaNumber == record->charaNumber) return true;
        }
    }
    return false;
}

bool CrStoredFormHolds(uint16_t classId) {
    // The stored count is clamped to 0 or 1, so at most the first spare record is read.
    const int32_t n = g_GameWork.spareCharaCount < 0 ? 0 : (g_GameWork.spareCharaCount > 1 ? 1 : g_GameWork.spareCharaCount);
    for (int32_t i = 0; i < n; ++i) {
        if (g_GameWork.spareChara[i].classId == classId) return true;
    }
    return false;
}

// Roster and dismissed characters whose class satisfies the test.
template <class Test>
int32_t CrCountParty(Test test) {
    int32_t n = 0;
    const int32_t active = gRosterActiveCount();
    for (int32_t i = 0; i < active; ++i) n += test(g_GameWork.roster[i].classId) ? 1 : 0;
    const int32_t departed = gRosterDepartedCount();
    // Dismissed characters fill the roster array from its far end downwards, so number i sits at
    // kRosterCapacity - 1 - i.
    for (int32_t i = 0; i < departed; ++i) n += test(g_GameWork.roster[kRosterCapacity - 1 - i].classId) ? 1 : 0;
    return n;
}

}  // namespace

const int32_t g_RebirthBonusThresholds[kRebirthBonusThresholdCount] = {
#define CR_T(i) kCrThresholds.v[i]
#define CR_T10(i) CR_T(i), CR_T(i + 1), CR_T(i + 2), CR_T(i + 3), CR_T(i + 4), CR_T(i + 5), CR_T(i + 6), CR_T(i + 7), CR_T(i + 8), CR_T(i + 9)
    CR_T10(0),   CR_T10(10),  CR_T10(20),  CR_T10(30),  CR_T10(40),  CR_T10(50),  CR_T10(60),
    CR_T10(70),  CR_T10(80),  CR_T10(90),  CR_T10(100), CR_T10(110), CR_T10(120), CR_T10(130),
    CR_T10(140), CR_T10(150), CR_T10(160), CR_T10(170), CR_T10(180), CR_T10(190),
#undef CR_T10
#undef CR_T
};

int32_t gClassCreationValue(int32_t classId) {
    const uint8_t* row = classId > 0 ? gFindClassRow(static_cast<uint16_t>(classId)) : nullptr;
    return row != nullptr ? Zant::Core::ReadU16(row + kClassRowCreationValue) : 0;
}

int32_t gNameCategoryOfClass(int32_t classId) {
    const uint8_t* row = classId > 0 ? gFindClassRow(static_cast<uint16_t>(classId)) : nullptr;
    // The remainder keeps any byte within the four categories: 6 gives 2. A class without a row
    // falls into category 0.
    return row != nullptr ? row[kClassRowNameCategory] % 4 : 0;
}

int32_t gCreationGradeCost(int32_t grade, int32_t creationValue, bool rebirth, int32_t discountPercent) {
    if (grade < 0 || grade >= kCreationGradeCount) return 0;
    // Multiplied in 64 bits before dividing, so only the final fraction is lost: grade 3 at
    // creation value 55 costs 200 x 55 / 10 = 1100, grade 0 costs 5.
    int64_t c = static_cast<int64_t>(g_CreationGrades[grade].mCostMultiplier) * creationValue / 10;
    if (rebirth) {
        // The discount is added as a negative amount cut towards zero, so a fraction stays in the
        // cost: 25 percent off 1100 leaves 825, off 5 leaves 4.
        c += static_cast<int64_t>(static_cast<float>(discountPercent) / -100.0f * static_cast<float>(c));
        if (c < 1) c = 1;
    }
    return c > INT32_MAX ? INT32_MAX : static_cast<int32_t>(c);
}

int32_t gRebirthBonus(int64_t levelTotal) {
    // A total equal to a threshold counts: 99 gives 3, 100 gives 4. Below 1 the bonus is 0, and it
    // ends at 200.
    int32_t n = 0;
    while (n < kRebirthBonusThresholdCount && g_RebirthBonusThresholds[n] <= levelTotal) ++n;
    return n;
}

int32_t gCreationStartPool(int32_t grade, bool rebirth, int64_t levelTotal, int32_t rebirthCount) {
    if (grade < 0 || grade >= kCreationGradeCount) return 0;
    // The sum may stay negative for a rebirth: grade 0 with a level total of 100 starts at -5 + 4
    // = -1, or at 9 from the tenth rebirth on.
    int32_t pool = g_CreationGrades[grade].mBonusPoints;
    if (rebirth) {
        pool += gRebirthBonus(levelTotal);
        if (rebirthCount > 9) pool += 10;
    }
    return pool;
}

int32_t gCreationStatDecrease(uint8_t* byte, uint8_t backup, int32_t* pool, int32_t initialPool, bool fast) {
    if (byte == nullptr || pool == nullptr) return 0;
    // The initial pool picks the mode, not the current one, so the mode holds while the pool
    // moves. Starting negative, the player owes points: each point taken off a stat, down to 1,
    // brings the pool closer to 0. In both modes byte and pool change by opposite amounts.
    if (initialPool < 0) {
        if (*byte > 1 && *pool < 0) {
            --*byte;
            ++*pool;
            return 1;
        }
        return 0;
    }
    if (*byte <= backup) return 0;
    int32_t h = 1;
    // Only points added since the backup can be taken back, so a fast step shrinks near it: backup
    // 20 and byte 27 return 7.
    if (fast && initialPool >= 10) h = *byte - backup < 10 ? *byte - backup : 10;
    *byte = static_cast<uint8_t>(*byte - h);
    *pool += h;
    return h;
}

int32_t gCreationStatIncrease(uint8_t* byte, uint8_t backup, int32_t* pool, int32_t initialPool, int32_t bonus,
                              bool fast) {
    if (byte == nullptr || pool == nullptr) return 0;
    if (initialPool < 0) {
        // While points are owed, an increase only undoes an earlier decrease and stops at the
        // backup value.
        if (*byte < backup) {
            ++*byte;
            --*pool;
            return 1;
        }
        return 0;
    }
    if (*byte > backup + 199 || *pool <= 0 || *byte == 255) return 0;
    // The byte and the rebirth bonus together may reach 255 but not pass it: with a bonus of 50
    // the byte stops at 205.
    if (static_cast<int64_t>(bonus) + *byte >= 255) return 0;
    int32_t o = 1;
    if (fast && initialPool >= 10) {
        int64_t m = *pool;
        const int64_t room = static_cast<int64_t>(backup) - *byte + 200;
        // A fast step takes the smallest of pool, room up to backup + 200, room up to 255 and 10.
        // With pool 30, backup 100, byte 200 and bonus 48 the limits are 30, 100, 7 and 10, so the
        // byte moves by 7. The guards above keep each limit at 1 or more.
        const int64_t top = 255 - (static_cast<int64_t>(bonus) + *byte);
        if (room < m) m = room;
        if (top < m) m = top;
        if (10 < m) m = 10;
        o = m < 1 ? 1 : static_cast<int32_t>(m);
    }
    *byte = static_cast<uint8_t>(*byte + o);
    *pool -= o;
    return o;
}

int64_t gCreationBaseStat(int32_t level, uint8_t byte, int32_t draw) {
    // The draw varies the factor from 47 to 53 percent: level 1, byte 100 and draw 3 give 2 x 100
    // x 50 / 100 = 100.
    return (static_cast<int64_t>(level) + 1) * byte * (draw + 47) / 100;
}

// Merges the old record's known and then forgotten magic into the new one. A percent of 0 returns
// before the recalculation too, leaving the new record untouched.
void stcCharaRecord::mInheritMagic(stcCharaRecord* newRecord, const stcCharaRecord* oldRecord, int32_t percent) {
    if (newRecord == nullptr || oldRecord == nullptr || percent == 0) return;
    stcCharaRecord& n = *newRecord;
    const stcCharaRecord& o = *oldRecord;
    // Carried experience has a floor of 50: at 45 percent, 1000 becomes 450 but 80 becomes 50
    // rather than 36.
    auto carried = [percent](uint32_t exp) {
        const uint32_t v = exp * static_cast<uint32_t>(percent) / 100;
        return v > 50 ? v : 50u;
    };
    // The count is read again on each call, so entries appended during the merge are found and a
    // repeated id reuses its slot.
    auto findMagic = [&n](uint16_t id) {
        const int32_t count = n.magicCount < 0 ? 0 : (n.magicCount > 96 ? 96 : n.magicCount);
        for (int32_t k = 0; k < count; ++k) {
            if (n.magicId[k] == id) return k;
        }
        return -1;
    };
    const int32_t oldCount = o.magicCount < 0 ? 0 : (o.magicCount > 96 ? 96 : o.magicCount);
    for (int32_t i = 0; i < oldCount; ++i) {
        int32_t k = findMagic(o.magicId[i]);
        if (k < 0) {
            if (n.magicCount < 0) n.magicCount = 0;
            // A full list skips this id only; later ids the new record already knows must still be
            // updated.
            if (n.magicCount >= 96) continue;
            k = n.magicCount;
            n.magicCount = static_cast<int8_t>(k + 1);
        }
        n.magicId[k] = o.magicId[i];
        n.magicExp[k] = carried(o.magicExp[i]);
        // Level restarts at 1 while the skill level is carried over unreduced, replacing what the
        // new record held for this magic.
        n.magicLevel[k] = 1;
        n.magicSkillLevel[k] = o.magicSkillLevel[i];
        n.magicGrowFlag[k] = 1;
    }
    const int32_t oldForgotten = o.forgottenCount < 0 ? 0 : (o.forgottenCount > 160 ? 160 : o.forgottenCount);
    for (int32_t i = 0; i < oldForgotten; ++i) {
        const uint16_t id = static_cast<uint16_t>(o.forgottenId[i]);
        const int32_t k = findMagic(id);
        // Magic forgotten before but known to the new record is updated as known, not listed as
        // forgotten.
        if (k >= 0) {
            n.magicId[k] = id;
            n.magicExp[k] = carried(o.forgottenExp[i]);
            n.magicLevel[k] = 1;
            n.magicSkillLevel[k] = o.forgottenSkillLevel[i];
            n.magicGrowFlag[k] = 1;
            continue;
        }
        if (n.forgottenCount < 0) n.forgottenCount = 0;
        if (n.forgottenCount >= 160) continue;
        const int32_t f = n.forgottenCount;
        n.forgottenId[f] = static_cast<int16_t>(id);
        n.forgottenExp[f] = carried(o.forgottenExp[i]);
        n.forgottenLevel[f] = 1;
        n.forgottenSkillLevel[f] = o.forgottenSkillLevel[i];
        n.forgottenCount = static_cast<int16_t>(f + 1);
    }
    // Runs once, after both lists are final.
    gRecalcCharacter(newRecord, 0, 0);
}

bool gIsClassInUnlockList(int32_t classId) {
    return classId != 0 && gFindUnlockedClass(classId) >= 0;
}

// Families appear in order of their first class: ids 11, 25, 12 give family 0 positions 0 and 2,
// family 1 position 1. Member slots are not cleared, so only those below mSizes are valid.
void gBuildClassFamilies(const int16_t* classIds, int32_t count, stcClassFamilies* out, bool (*hasRow)(int32_t)) {
    if (out == nullptr) return;
    out->mCount = 0;
    for (int16_t& s : out->mSizes) s = 0;
    bool logged = false;
    auto log = [&logged](const char* what, int32_t classId) {
        if (!logged) std::fprintf(stderr, "class choice: %s, class %d not offered\n", what, classId);
        logged = true;
    };
    for (int32_t i = 0; i < count && classIds != nullptr; ++i) {
        const int32_t c = classIds[i];
        if (hasRow != nullptr && !hasRow(c)) {
            log("no char.dat row", c);
            continue;
        }
        int32_t f = 0;
        for (; f < out->mCount; ++f) {
            // The first member stands for its family; it exists because a new family receives its
            // class in the same pass.
            if (classIds[out->mMembers[f][0]] / 10 == c / 10) break;
        }
        if (f == out->mCount) {
            if (out->mCount >= kClassChoiceFamilies) {
                log("more than 64 families", c);
                continue;
            }
            ++out->mCount;
        }
        if (out->mSizes[f] >= kClassChoiceFamilySize) {
            log("more than 6 classes in a family", c);
            continue;
        }
        // Stores the position in classIds, not the class id, so the result is only meaningful
        // alongside the same list.
        out->mMembers[f][out->mSizes[f]++] = static_cast<int16_t>(i);
    }
}

// The order of the tests matters, as the early returns override the later ones.
int32_t gIsCharaDeletable(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    const int32_t c = record->classId;
    if (gCheckGameFlag(3312) != 0 && c >= 2070 && c <= 2079) return 0;
    if ((c == 150 || c == 160) && gCheckGameFlag(1216) != 0) {
        // Counts classes 150 and 160 together, dismissed characters included, so a result above 1
        // means another remains besides a listed record.
        const int32_t forms = CrCountParty([](int32_t k) { return k == 150 || k == 160; });
        if (forms > 1) {
            const bool neither = !CrStoredFormHolds(150) && !CrStoredFormHolds(160);
            const int32_t same = CrCountParty([c](int32_t k) { return k == c; });
            // With one 150 and one 160 listed and a 160 in the spare record, the 160 returns 1
            // here while the 150 goes on to the tests below. Returning here bypasses the
            // unique-class, crew and team tests.
            if (neither || CrStoredFormHolds(static_cast<uint16_t>(c)) || same > 1) return 1;
        }
    }
    if (gIsUniqueClassId(c)) {
        if (c == 160) return 0;
        // A unique class gets past this point only through the unlock table or as one of the three
        // ids named, and must still pass the crew and team test.
        if (!gIsClassInUnlockTable(c) && c != 90 && c != 510 && c != 520) return 0;
    }
    if (gIsCharaInPirateCrew(record) || CrIsTeamMember(record)) return 0;
    return 1;
}
