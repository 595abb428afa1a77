// The spell and skill facility's entry on a full roster: 64 characters of
// eight classes (16 passives and 64 spells each on their class rows), each
// knowing 40 spells and 8 passives, over a skill table of 1,000 rows (600
// passives, then the general spell offer from 10101) and a magic table of
// 400 spells, with the group lists on (game flag 3432): the menu and all
// eight categories' lists built (entry_us) against the 16,666-microsecond
// frame budget (budget_pct).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/facility/skill_facility.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMicros = 16666.0;
// The skill table holds both kinds, 600 + 400 = 1,000 rows, and `kSpellRows` also sizes the magic
// table, so each offered spell has a row in both.
constexpr int32_t kPassiveRows = 600, kSpellRows = 400, kClasses = 8;

// Writes the low 16 bits, low byte first, and ignores the rest, which lets Put32 pass its whole
// value for the lower half. 10101 is 0x2775 and is stored as 75 27.
void Put16(uint8_t* at, uint32_t v) {
    at[0] = v & 0xFF;
    at[1] = (v >> 8) & 0xFF;
}
void Put32(uint8_t* at, uint32_t v) {
    Put16(at, v);
    Put16(at + 2, v >> 16);
}

// Makes a zeroed table image for a row type: a 4-byte head with the count in its first two bytes,
// then `count` rows. Fields not filled in later stay 0.
template <class Row>
std::vector<uint8_t> Member(int32_t count) {
    std::vector<uint8_t> member(4 + size_t(count) * Row::kRowSize, 0);
    Put16(member.data(), static_cast<uint32_t>(count));
    return member;
}
template <class Row>
uint8_t* RowAt(std::vector<uint8_t>& member, int32_t i) {
    return member.data() + 4 + size_t(i) * Row::kRowSize;
}

// Owns the three table images and the global state around them: the constructor fills the tables,
// binds them and sets up the roster, and the destructor undoes that. Keep the object alive for as
// long as the facility is used.
struct FullRoster {
    std::vector<uint8_t> skills = Member<stcSkillDat>(kPassiveRows + kSpellRows);
    std::vector<uint8_t> magic = Member<stcMagicDatRow>(kSpellRows);
    std::vector<uint8_t> classes = Member<stcCharacterDat>(kClasses);
    FullRoster() {
        for (int32_t i = 0; i < kPassiveRows + kSpellRows; ++i) {
            uint8_t* row = RowAt<stcSkillDat>(skills, i);
            // Rows 0 to 599 get ids 1 to 600, then the numbering jumps: row 600 is 10101 and the
            // last row 10500.
            const uint32_t id = i < kPassiveRows ? 1 + i : 10101 + (i - kPassiveRows);
            Put32(row, 100 + i);
            Put16(row + 8, id);
            row[12] = static_cast<uint8_t>(1 + i % 3);
        }
        for (int32_t i = 0; i < kSpellRows; ++i) {
            uint8_t* row = RowAt<stcMagicDatRow>(magic, i);
            for (int32_t n = 0; n < 10; ++n) Put32(row + 4 * n, 10 * n);
            Put16(row + 40, 101 + i);
        }
        for (int32_t c = 0; c < kClasses; ++c) {
            uint8_t* row = RowAt<stcCharacterDat>(classes, c);
            // The roster below repeats this formula for `classId`, and `classRow` is the same c.
            // Change them together, or the characters no longer match their classes.
            Put16(row + 404, 1000 + 10 * c);
            for (int32_t k = 0; k < 64; ++k) {
                // Steps of 5 over 400 spells repeat only after 80, so a class's 64 spells are
                // distinct. Class 1 starts at 10138.
                Put16(row + 148 + 2 * k, 10101 + (c * 37 + k * 5) % kSpellRows);
                Put16(row + 276 + 2 * k, k);
            }
            row[669] = 64;
            for (int32_t k = 0; k < 16; ++k) {
                // The sixteen passives are distinct, since 15 x 13 = 195 stays below 600. Class 7
                // passes the end and wraps, its last id being 93.
                Put16(row + 446 + 2 * k, 1 + (c * 71 + k * 13) % kPassiveRows);
                Put16(row + 478 + 2 * k, k * 3);
            }
            row[679] = 16;
        }
        gBindDataBase(&g_SkillDat, skills.data(), skills.size(), "mskill.dat");
        gBindDataBase(&g_MagicDat, magic.data(), magic.size(), "magic.dat");
        gBindDataBase(&g_CharacterDat, classes.data(), classes.size(), "char.dat");
        g_GameWork.rosterCount = 64;
        for (int32_t i = 0; i < 64; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            // Cleared first so that nothing from an earlier use of the record remains in the
            // fields not set here.
            r.mClear();
            r.inUse = 1;
            r.hp = 100;
            r.classId = static_cast<uint16_t>(1000 + 10 * (i % kClasses));
            r.classRow = static_cast<uint16_t>(i % kClasses);
            r.level = 50;
            r.points = 100000;
            r.equippedPassiveSlots = 6;
            r.classMagicSlots = 64;
            for (int32_t k = 0; k < 40; ++k) {
                // Steps of 7 share no factor with 400, so the 40 known spells are distinct;
                // character 0 knows 10101, 10108 and so on to 10374. With 64 spells on the class,
                // at least 24 are still unknown to each character, which the check in the
                // benchmark relies on.
                r.magicId[k] = static_cast<uint16_t>(10101 + (i * 11 + k * 7) % kSpellRows);
                r.magicSkillLevel[k] = static_cast<int8_t>(k % 10);
                r.magicExp[k] = 1;
            }
            r.magicCount = 40;
            for (int32_t k = 0; k < 8; ++k) r.learnedPassive[k] = static_cast<uint16_t>(1 + (i * 3 + k * 29) % kPassiveRows);
            r.learnedPassiveCount = 8;
        }
        gSetGameFlag(3432);
    }
    ~FullRoster() {
        g_SkillDat.mClear();
        g_MagicDat.mClear();
        g_CharacterDat.mClear();
        // The roster is global, so it is emptied for whatever runs next in the same process.
        for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
        g_GameWork.rosterCount = 0;
        gClearGameFlag(3432);
    }
};

void BM_FacilityEntryAgainstOneFrame(benchmark::State& state) {
    // Built once outside the timed span, so filling the tables is not part of the entry's time.
    FullRoster roster;
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        gSkillFacilityEnter(&g_SkillFacility);
        // Makes the compiler treat the lists as read, so their writes are finished before the
        // clock is taken.
        benchmark::ClobberMemory();
        elapsed += Clock::now() - start;
        // All 64 characters must appear in the learning list. Fewer would mean the entry built
        // less than the full load it is timed for.
        if (g_SkillFacility.mCharaCount[kSkillLearnMagic] != 64) state.SkipWithError("every character has spells to learn");
    }
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["entry_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
}
BENCHMARK(BM_FacilityEntryAgainstOneFrame)->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
