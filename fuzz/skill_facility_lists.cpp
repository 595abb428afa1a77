// The spell and skill facility's lists over arbitrary tables and
// characters: the input's head picks the row counts, the room, the flags
// and the floor's price modifier; then come the rows of mskill.dat,
// magic.dat and char.dat (short inputs are zero-filled), then per roster
// character its class, level, points and arbitrary spell, kept-aside and
// passive lists. The entry and every builder must keep each list within its
// capacity and name only rows of the table and characters of the roster;
// every price and level step must be one the rules allow, and a learning,
// a level step and a sale must leave the points within 0..9,999,999.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/skill_facility.h"
#include "game_hooks_fuzz.h"

namespace {

// Each input byte is consumed once, in a fixed order, to build global tables and roster records,
// which the facility's entry and list builders then turn into index lists in g_SkillFacility.
// Those lists are checked first, since the transaction loop indexes the roster and the table
// straight from them. The transactions change the records, so two of the lists are rebuilt and
// checked again. A broken rule traps, and the globals set here are reset before returning because
// they outlive the call.
void Check(bool holds) {
    if (!holds) __builtin_trap();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Returns exactly n bytes whatever is left: `at` stops at `size` and the remainder stays zero,
    // so callers can index the result without a length check.
    std::vector<uint8_t> take(size_t n) {
        std::vector<uint8_t> out(n, 0);
        for (size_t i = 0; i < n && at < size; ++i) out[i] = data[at++];
        return out;
    }
    uint8_t byte() { return take(1)[0]; }
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    uint16_t word() {
        const std::vector<uint8_t> b = take(2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
};

// Builds one table image: a 4-byte header with the row count in its first two bytes, low byte
// first, and the next two left zero, then the rows. A count of 0 gives just the header.
template <class Row>
std::vector<uint8_t> Member(Reader& in, uint16_t count) {
    std::vector<uint8_t> member(4 + size_t(count) * Row::kRowSize, 0);
    member[0] = static_cast<uint8_t>(count & 0xFF);
    member[1] = static_cast<uint8_t>(count >> 8);
    const std::vector<uint8_t> rows = in.take(size_t(count) * Row::kRowSize);
    std::copy(rows.begin(), rows.end(), member.begin() + 4);
    return member;
}

// Taken modulo kFuzzRoster + 1, so rosters of 0 to 8 characters occur, the empty one included.
constexpr int32_t kFuzzRoster = 8;
constexpr int64_t kPointCap = 9999999;

// Each count is checked before it bounds a loop, so the check cannot itself index outside the
// arrays. A listed character must have at least one entry.
void CheckLists(const stcSkillFacility& f, int32_t skillRows, int32_t roster) {
    for (int32_t c = 0; c < kSkillFacilityCategories; ++c) {
        Check(f.mCharaCount[c] >= 0 && f.mCharaCount[c] <= kSkillFacilityCharacters);
        for (int32_t i = 0; i < f.mCharaCount[c]; ++i) {
            Check(f.mCharas[c][i] >= 0 && f.mCharas[c][i] < roster);
            Check(f.mEntryCount[c][i] > 0);
        }
        // Goes over every character slot, not just the listed ones, so a bad entry count left
        // beyond mCharaCount is caught too.
        for (int32_t i = 0; i < kSkillFacilityCharacters; ++i) {
            Check(f.mEntryCount[c][i] >= 0 && f.mEntryCount[c][i] <= kSkillFacilityEntries);
            for (int32_t e = 0; e < f.mEntryCount[c][i]; ++e) {
                Check(f.mEntries[c][i][e] >= 0 && f.mEntries[c][i][e] < skillRows);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    Reader in{data, size};
    const std::vector<uint8_t> head = in.take(8);
    const uint16_t skills = static_cast<uint16_t>(head[0] % 96);
    const uint16_t magics = static_cast<uint16_t>(head[1] % 24);
    const uint16_t classes = static_cast<uint16_t>(head[2] % 6);
    const int32_t roster = head[3] % (kFuzzRoster + 1);
    static constexpr uint8_t kRooms[] = {0, 86, 87, 96, 97, 101, 33, 255};
    g_CurrentRoomId = kRooms[head[4] % 8];
    gClearGameFlags();
    gPutGameFlag(2306, head[5] & 1);
    gPutGameFlag(3432, (head[5] >> 1) & 1);
    gPutGameFlag(8657, (head[5] >> 2) & 1);
    // The signed byte times 3 gives -384 to 381, so lowered and raised prices both occur.
    gSetRandomFloorPriceModifier(static_cast<int8_t>(head[6]) * 3);
    // The three calls share one reader, so their order fixes where each table's rows lie in the
    // input.
    std::vector<uint8_t> skillMember = Member<stcSkillDat>(in, skills);
    std::vector<uint8_t> magicMember = Member<stcMagicDatRow>(in, magics);
    std::vector<uint8_t> classMember = Member<stcCharacterDat>(in, classes);
    gBindDataBase(&g_SkillDat, skillMember.data(), skillMember.size(), "mskill.dat");
    gBindDataBase(&g_MagicDat, magicMember.data(), magicMember.size(), "magic.dat");
    gBindDataBase(&g_CharacterDat, classMember.data(), classMember.size(), "char.dat");

    // Clears the whole roster, not just the records filled below, so nothing from an earlier run
    // remains.
    for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
    g_GameWork.rosterCount = static_cast<int16_t>(roster);
    for (int32_t i = 0; i < roster; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.inUse = 1;
        r.hp = 1 + in.byte();
        r.classId = in.word();
        r.classRow = in.byte();
        r.level = static_cast<int16_t>(in.word());
        // At most 65535 * 200 = 13,107,000, so a record can start above kPointCap.
        r.points = in.word() * 200u;
        r.equippedPassiveSlots = in.byte() % 7;
        r.classMagicSlots = in.byte() % 65;
        r.magicCount = static_cast<int8_t>(in.byte());  // arbitrary, also out of range
        // Drawn separately from the entries written below: up to 199 may be claimed while at most
        // 5 are filled, so builders also meet cleared entries.
        r.forgottenCount = static_cast<int16_t>(in.word() % 200);
        r.pairCount = in.byte() % 49;
        const int32_t spells = in.byte() % 12;
        for (int32_t k = 0; k < spells; ++k) {
            r.magicId[k] = in.word();
            r.magicSkillLevel[k] = static_cast<int8_t>(in.byte());
            r.magicExp[k] = 1;
        }
        const int32_t kept = in.byte() % 6;
        for (int32_t k = 0; k < kept; ++k) {
            r.forgottenId[k] = static_cast<int16_t>(in.word());
            r.forgottenSkillLevel[k] = static_cast<int8_t>(in.byte());
        }
        const int32_t passives = in.byte() % 8;
        for (int32_t k = 0; k < passives; ++k) {
            const uint16_t id = in.word();
            // Only the first six ids are equipped, while all are learned. With passives at 7,
            // seven ids are learned, six equipped, and equippedPassiveCount is 6.
            if (k < 6) r.equippedPassive[k] = id;
            r.learnedPassive[k] = id;
            r.classMagic[k] = in.word();
            r.extraMagic[k] = in.word();
            r.pairKey[k] = in.byte();
        }
        r.equippedPassiveCount = static_cast<uint16_t>(passives < 6 ? passives : 6);
        r.learnedPassiveCount = static_cast<int16_t>(passives);
    }

    stcSkillFacility& f = g_SkillFacility;
    // The facility state is global, so it is emptied before the entry fills it.
    f = stcSkillFacility{};
    gSkillFacilityEnter(&f);
    Check(f.mMenuCount >= 2 && f.mMenuCount <= kSkillFacilityMenuCapacity);
    // Checks the entry's own lists before the builders below work on the same object.
    CheckLists(f, skills, roster);
    gBuildPassiveLearnList(&f);
    gBuildMagicLearnList(&f);
    gBuildLevelLists(&f);
    gBuildGroupMagicList(&f);
    gBuildGroupPassiveList(&f);
    gBuildSellBackList(&f);
    CheckLists(f, skills, roster);

    // Leaves out the last category. The lists are not rebuilt inside the loop, so the indices stay
    // those already checked while the records change.
    for (int32_t c = 0; c < kSkillFacilityCategories - 1; ++c) {
        for (int32_t i = 0; i < f.mCharaCount[c]; ++i) {
            stcCharaRecord& r = g_GameWork.roster[f.mCharas[c][i]];
            // Entry 0 exists, because CheckLists required a positive entry count for every listed
            // character.
            const int32_t row = f.mEntries[c][i][0];
            const int64_t price = gSkillFacilityPrice(c, row);
            // In these two categories a negative price is accepted only when the row's own price
            // is negative.
            if (c == kSkillGroupMagic || c == kSkillGroupPassive) Check(price >= 0 || gSkillRowPrice(row) < 0);
            // Both level costs are read before the learning and the sale change the record. A step
            // down must cost 0, and from level 9 a step up must give -1.
            const int64_t up = gSkillFacilityLevelCost(&r, row, 1);
            Check(gSkillFacilityLevelCost(&r, row, -1) == 0);
            if (gSkillFacilityMagicLevel(&r, gSkillRowListId(row)) >= 9) Check(up == -1);
            Check(gSkillFacilityRefund(row) >= 0);
            gSkillFacilityLearn(&r, c, row);
            gSkillFacilitySell(&r, row);
            Check(r.points <= kPointCap);
            // Odd categories pass 1 and even ones 255, so both arguments are used across the loop.
            gSkillFacilityChangeLevel(&r, row, (c & 1) != 0 ? 1 : 255);
        }
    }
    // Learning, selling and level changes have altered the records, so these lists are built anew
    // and must still hold.
    gBuildLevelLists(&f);
    gBuildSellBackList(&f);
    CheckLists(f, skills, roster);

    // The tables are cleared while the member buffers they were bound to still exist; those are
    // freed on return.
    g_SkillDat.mClear();
    g_MagicDat.mClear();
    g_CharacterDat.mClear();
    for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
    g_GameWork.rosterCount = 0;
    g_CurrentRoomId = 0;
    gSetRandomFloorPriceModifier(0);
    gClearGameFlags();
    return 0;
}
