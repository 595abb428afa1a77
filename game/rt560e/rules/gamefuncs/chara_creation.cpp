/*
 * Builds character records from class table rows and later changes them: creation, naming,
 * promotion, level setting and inheritance from an older record. Creation clears the record, rolls
 * stats, copies class fields, recalculates, and only then fills hp, sp and learned skills. Rows
 * are read as raw bytes at fixed offsets, and missing ones are replaced by zeros or end the
 * operation. The remaining functions look up characters, class icons, texture slots and magic
 * entries, mostly clamping stored counts before using them as loop bounds. Much of the behaviour
 * depends on the shared game work and on game flags, so the same call can give different results
 * as the game goes on.
 */
#include "game/rt560e/rules/gamefuncs/chara_creation.h"

#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/rules/script/script_roster.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

// Must stay in ascending order, because gCountGrowthThresholds stops at the first entry above the
// value.
const int32_t kGrowthThresholds[kGrowthThresholdCount] = {
    40,     90,     150,    250,    400,    700,    1200,   2000,   3000,   4000,   5000,
    6000,   7000,   8000,   10000,  12000,  14000,  16000,  18000,  20000,  25000,  30000,
    35000,  40000,  45000,  50000,  60000,  70000,  80000,  90000,  100000, 120000, 140000,
    160000, 180000, 200000, 220000, 240000, 260000, 280000, 300000, 2000000000};

namespace {

constexpr int32_t kNameField = 62;
constexpr size_t kNameBuffer = 128;
constexpr int32_t kNameDraws = 1000;
constexpr int32_t kRareNameList = 4;
constexpr int32_t kNameLists = 5;
// This one flag has two effects: RolledStat treats it like map types 3 and 5, and
// gGenerateCharaName turns down names longer than 17 bytes.
constexpr int32_t kLongNameFlag = 3221;
constexpr int32_t kLateVariantFlag = 3416;
// The learn ids at row byte 84 end where the class id begins (byte 404).
constexpr int32_t kLearnIdRoom = static_cast<int32_t>((kClassRowIconId - 12 - kClassRowLearnIds) / 2);
// A row of zeros stands in for row 0 while char.dat is not bound.
const uint8_t kZeroRow[sizeof(stcCharacterDat)] = {};

int16_t ClassStat(const uint8_t* row, int32_t i) { return static_cast<int16_t>(ReadU16(row + kClassRowStats + 2 * i)); }

// Read as a signed byte, so a low byte of 128 or more turns negative and fails the tests for 100
// or more.
int32_t Difficulty() { return static_cast<int8_t>(g_GameWork.strengthLevel); }
int32_t DepthExcess() { return g_GameWork.enemyStatBoost; }

// Gives null for an unbound table as well as for a bad index; each caller either substitutes
// kZeroRow or gives up.
const uint8_t* RowAt(int32_t index) {
    if (g_CharacterDat.mRows == nullptr || index < 0 || index >= g_CharacterDat.mCount) return nullptr;
    return g_CharacterDat.mRows[index].mBytes;
}

// Copies a text of at most `limit` bytes from a field of `room` bytes, always
// terminated.
void CopyText(char* out, size_t outSize, const uint8_t* text, size_t room, size_t limit) {
    // Has to come before the cap is worked out, since outSize - 1 would wrap to a huge value for
    // 0.
    if (outSize == 0) return;
    size_t n = 0;
    const size_t cap = limit < outSize - 1 ? limit : outSize - 1;
    while (n < cap && n < room && text[n] != 0) {
        out[n] = static_cast<char>(text[n]);
        ++n;
    }
    out[n] = 0;
}

// Step 3 of creation: one stat for the level and the team.
int64_t RolledStat(const uint8_t* row, int32_t i, int32_t level, int32_t team) {
    const uint32_t r = gRandClock(7);
    // With a class stat of 100, a draw of 3 and level 9 this is 100 * 50 * 10, and the division by
    // 100 gives 500.
    const uint32_t product = static_cast<uint32_t>(ClassStat(row, i)) * (47u + r) * static_cast<uint32_t>(level + 1);
    int64_t value = product / 100u;
    if (team != 0) {
        const int32_t mapType = g_GameWork.g_MapType;
        // The factor grows by whole steps of 2000 through integer division: 1999 leaves the value
        // alone, 2000 doubles it and 4000 triples it. The difficulty doubling below comes on top
        // of it.
        if ((mapType == 3 || mapType == 5 || gCheckGameFlag(kLongNameFlag)) && DepthExcess() > 0)
            value *= DepthExcess() / 2000 + 1;
        if (Difficulty() >= 100) value *= 2;
    }
    return value;
}

// Fills only stat[0] to stat[7], with a separate draw for each; the second half of the array is
// left to the caller.
void RollStats(stcCharaRecord* record, const uint8_t* row, int32_t level, int32_t team) {
    for (int32_t i = 0; i < 8; ++i) record->stat[i] = RolledStat(row, i, level, team);
}

// A drawn name: its bytes within the string block, null when the offset
// lies outside it.
const char* NameAt(int32_t list, int32_t entry, size_t* room) {
    const auto& names = g_MultiInplicativeUnitedData;
    const uint16_t offset = names.mLists[list][entry];
    // The room is written only on success, so a caller must test the pointer before using it.
    if (names.mStrings == nullptr || offset >= names.mStringsSize) return nullptr;
    *room = static_cast<size_t>(names.mStringsSize - offset);
    return names.mStrings + offset;
}

// Stops at the end of the room, so the text need not be terminated.
size_t BoundedLength(const char* text, size_t room) {
    size_t n = 0;
    while (n < room && text[n] != 0) ++n;
    return n;
}

bool RosterHasName(const char* name, size_t length) {
    // The stored count is forced into 0 to 64, the range of the roster array, before it bounds the
    // loop.
    const int32_t count = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount;
    for (int32_t i = 0; i < count; ++i) {
        const char* other = g_GameWork.roster[i].name;
        const size_t n = BoundedLength(other, sizeof g_GameWork.roster[i].name);
        // Lengths are compared first, so a name that is merely the beginning of another does not
        // count as taken.
        if (n == length && std::memcmp(other, name, n) == 0) return true;
    }
    return false;
}

// The kind code's record kind byte and name list (-1: the row's own name).
void KindOfCode(int32_t code, uint8_t* kind, int32_t* list) {
    // Codes 13 and 21 end up alike, as kind 11 with list 2. An unlisted code is kept as the kind
    // itself and asks for no drawn name.
    switch (code) {
        case 11: *kind = 1, *list = 0; return;
        case 12: *kind = 2, *list = 1; return;
        case 13: *kind = 11, *list = 2; return;
        case 21: *kind = 11, *list = 2; return;
        case 22: *kind = 12, *list = 3; return;
        default: *kind = static_cast<uint8_t>(code), *list = -1; return;
    }
}

}  // namespace

// Gives the three elements the values -50, 0 and 50 in random order. Each draw is repeated until
// it differs from the ones before it: draws of 1, 1, -1, 0 drop the second 1 and end as 50, -50,
// 0.
void gRollElementResists(stcCharaRecord* record) {
    if (record == nullptr) return;
    for (int32_t e = 0; e < 3; ++e) {
        int32_t value = 0;
        for (;;) {
            value = gRand(3) - 1;
            bool used = false;
            for (int32_t k = 0; k < e; ++k) used = used || record->elementValue[k] == value;
            if (!used) break;
        }
        record->elementValue[e] = static_cast<int8_t>(value);
    }
    // Scaling waits until all three are chosen, because the duplicate test above compares unscaled
    // values.
    for (int8_t& value : record->elementValue) value = static_cast<int8_t>(value * 50);
}

namespace {

void SetResists(stcCharaRecord* record, int32_t a, int32_t b, int32_t c) {
    record->elementValue[0] = static_cast<int8_t>(a);
    record->elementValue[1] = static_cast<int8_t>(b);
    record->elementValue[2] = static_cast<int8_t>(c);
}

// The casts keep only the low byte, which turns each class range into small numbers from 0: 1220 +
// 60 is 1280, or 0 in a byte, and 1223 gives 3. Likewise 5389 and 3700 both give 0. Other classes
// keep the current variant.
uint8_t VoiceVariant(int32_t classId, int32_t current) {
    if (classId / 10 == 122) return static_cast<uint8_t>(classId + 60);
    if (classId >= 5389 && classId <= 5394) return static_cast<uint8_t>(classId - 13);
    if (classId >= 3700 && classId <= 3704) return static_cast<uint8_t>(classId - 116);
    return static_cast<uint8_t>(current);
}

// Takes 64 bits so that the limits are applied before the value is narrowed.
int32_t ClampInt(int64_t x, int32_t lo, int32_t hi) { return static_cast<int32_t>(x < lo ? lo : x > hi ? hi : x); }

}  // namespace

// The variant is the last digit of the id, but only inside these ranges: 2013 gives 3, while 3515
// gives 5 once the flag is set and -1 before that. The result for one class can therefore change
// during a game.
int32_t gClassVariantOf(int32_t classId) {
    if ((classId >= 2010 && classId <= 2300) || (classId >= 1000 && classId <= 1310) ||
        (classId >= 3512 && classId <= 3530 && gCheckGameFlag(kLateVariantFlag)))
        return classId % 10;
    return -1;
}

// ------------------------------------------------------------------ creation

void gCreateCharaFromClass(stcCharaRecord* record, uint16_t classId, int32_t level, int32_t team) {
    if (record == nullptr) return;
    level = level < 1 ? 1 : level > kMaxCharaLevel ? kMaxCharaLevel : level;
    // An unknown class falls back to row 0, and the record then stores row 0 next to the class id
    // that was asked for.
    int32_t rowIndex = gFindClassRowIndex(classId);
    if (rowIndex < 0) rowIndex = 0;
    const uint8_t* row = RowAt(rowIndex);
    if (row == nullptr) row = kZeroRow;

    // Clearing comes first, as it would wipe anything written earlier; fields not set below keep
    // their cleared state.
    record->mClear();
    record->mMarkInUse();
    record->origin = static_cast<uint8_t>(team);
    record->level = static_cast<int16_t>(level);
    record->classRow = static_cast<uint16_t>(rowIndex);
    record->byte4416 = 0;

    RollStats(record, row, level, team);

    record->classValue = ReadU32(row + kClassRowFlagWord);
    record->classByte661 = row[kClassRowByte661];
    record->param662Base = record->param662 = row[kClassRowJump];
    record->moveBase = record->move = row[kClassRowMove];
    record->throwRangeBase = row[kClassRowThrowRange];
    record->param678Base = record->param678 = row[kClassRowFifth];
    record->classId = classId;
    record->classFamily = static_cast<int16_t>(classId / 10);
    record->classGroup = static_cast<uint16_t>(classId / 100);
    record->param666Base = record->param666 = row[kClassRowCounter];
    record->classTier = static_cast<int16_t>(gClassVariantOf(classId));

    record->byte4447 = 2;
    record->byte4448 = 255;
    record->points = 0;
    record->mClearPairList();
    record->linkPartner[0] = -1;
    record->linkPartner[1] = -1;
    record->merge.member[0] = -1;

    for (int32_t i = 0; i < 8; ++i) record->classValues[8 + i] = row[kClassRowAptitudes + i];

    if (row[kClassRowFixedResists] != 0) {
        for (int32_t e = 0; e < 3; ++e) record->elementValue[e] = static_cast<int8_t>(row[kClassRowResists + e]);
    } else {
        gRollElementResists(record);
    }
    // These classes override whatever was read or rolled above. The roll has already used up its
    // random draws by then.
    if (classId == 1030 || classId == 1040) SetResists(record, 50, 0, -50);
    if (classId == 1031 || classId == 1041) {
        // An even chance between two patterns; in both the middle element is 50.
        if (gRand(100) < 50) SetResists(record, -50, 50, 0);
        else SetResists(record, 0, 50, -50);
    }
    if (classId == 1032 || classId == 1042) SetResists(record, -50, 0, 50);

    int32_t nameList = -1;
    // The list number is kept for the naming step further down, where -1 means the row's own name
    // is used.
    KindOfCode(row[kClassRowKindCode], &record->classKind, &nameList);

    record->classByte422 = row[kClassRowFlagBase];
    record->classByte424 = row[kClassRowAttackRangeByte];
    record->byte4439 = 255;
    record->modelVariant = row[kClassRowPose];
    record->modelId = static_cast<int16_t>(gGetClassIconIdOf(classId));

    for (int32_t k = 0; k < 7; ++k) record->baseAptitude[k] = row[kClassRowMasteryRates + k];
    // Only seven rates come from the row here and the eighth is fixed at 10, whereas
    // gPromoteCharaClass reads all eight from the new row.
    record->baseAptitude[7] = 10;

    const bool hardFoe = team != 0 && Difficulty() >= 100;
    for (int32_t i = 0; i < 8; ++i) {
        const uint8_t rate = static_cast<uint8_t>(ClassStat(row, i) & 0xFF);
        record->growthRate[i] = hardFoe ? static_cast<uint8_t>(rate * 2) : rate;
    }
    // Copies the rolled stats before recalculation. gInheritFromRecord later reads this second
    // half of an old record to work out growth.
    for (int32_t i = 0; i < 8; ++i) record->stat[8 + i] = record->stat[i];
    record->exp = level == 1 ? 0 : gGetExpForLevel(rowIndex, level);

    if (nameList < 0) {
        CopyText(record->name, sizeof record->name, row + kClassRowName, 64, kNameField);
        record->nameIndex = 0;
    } else {
        // The index kept is the drawn name's offset in the string block. The size of 63 leaves 62
        // bytes of text plus the terminator.
        record->nameIndex = static_cast<int16_t>(gGenerateCharaName(nameList, record->name, kNameField + 1));
    }
    CopyText(record->title, sizeof record->title, row + kClassRowTitle, 64, kNameField);

    // Category 1 classes have a third passive slot; gInheritFromRecord applies the same rule when
    // a change of class crosses that line.
    record->equippedPassiveSlots = row[kClassRowCategoryByte] == 1 ? 3 : 2;
    record->equippedPassive[0] = ReadU16(row + kClassRowInnatePassive);
    record->equippedPassiveCount = 1;
    record->classMagicSlots = row[kClassRowGrantedCapacity];
    record->classMagicSlotsBase = row[kClassRowGrantedCapacity];
    record->fixedMagicLevel = 0;

    gRecalcCharacter(record, 0, 0);
    // Read after the recalculation, so that any change it makes to these two stats carries over to
    // the starting hp and sp.
    record->hp = record->stat[0];
    record->sp = record->stat[1];

    // The count is a signed byte, so a negative one skips the loop, and the cap keeps reads within
    // the learn id area of the row.
    int32_t learnCount = static_cast<int8_t>(row[kClassRowLearnCount]);
    if (learnCount > kLearnIdRoom) learnCount = kLearnIdRoom;
    for (int32_t k = 0; k < learnCount; ++k) {
        const uint16_t learnId = ReadU16(row + kClassRowLearnIds + 2 * k);
        int32_t slot = gAddSkillId(1, 0, record, learnId);
        // Team 0 just gets the skill; the other teams also get a level for it, looked up from the
        // character's own level.
        if (team == 0) continue;
        // If adding yields no slot, the id is searched for, so that one already in the record
        // still has its level set.
        if (slot == -1 && learnId != 0) slot = gFindSkillId(1, 0, record, learnId);
        if (slot < 0 || slot >= kClassMagicCapacity) continue;
        record->classMagicLevel[slot] =
            static_cast<uint8_t>(g_MagicLevelDataBase.mGetMagicLevel(gSkillIdFromLearnId(learnId), level));
    }

    // Zero stands for no number: gFindCharaByUid refuses it, so the character cannot be found by
    // number until one is assigned.
    record->charaNumber = 0;
    record->classByte667 = row[kClassRowByte667];
    std::memset(record->textBlock, 0, sizeof record->textBlock);
    record->word8524 = 0;
    if (team != 0) record->variant = VoiceVariant(classId, record->variant);
}

// Draws a name that nobody on the roster has, copies it to out and returns its offset in the
// string block. On failure it returns 0 with out left empty. A null out is allowed and gives the
// offset alone.
uint16_t gGenerateCharaName(int32_t list, char* out, size_t size) {
    if (out != nullptr && size > 0) out[0] = 0;
    if (list < 0 || list >= kNameLists) return 0;
    const auto& names = g_MultiInplicativeUnitedData;
    // In 20 of 1000 cases the rare list is tried in place of the one asked for.
    int32_t current = gRand(1000) < 20 ? kRareNameList : list;
    for (;;) {
        // A list that is not bound counts as empty, which skips the draws and leads to the
        // fallbacks below.
        const int32_t length = names.mLists[current] != nullptr ? names.mLengths[current] : 0;
        int32_t chosen = -1;
        int32_t last = -1;
        // The limit on draws guarantees an end even when every name is taken or too long.
        for (int32_t draw = 0; draw < kNameDraws && length > 0; ++draw) {
            const int32_t entry = gRand(length);
            // Remembered before the checks, so a rejected entry can still serve as the last
            // resort.
            last = entry;
            size_t room = 0;
            const char* name = NameAt(current, entry, &room);
            if (name == nullptr) continue;
            size_t n = BoundedLength(name, room);
            if (gCheckGameFlag(kLongNameFlag)) {
                // The name is measured by its copy into a buffer of 128
                // bytes; a longer name is reported and stops at its end.
                char measure[kNameBuffer];
                n = gCopyText(measure, sizeof measure, name, kNameBuffer - 2, n);
                if (n > 17) continue;
            }
            if (RosterHasName(name, n)) continue;
            chosen = entry;
            break;
        }
        // A fruitless rare list gives way to the requested one. Testing that they differ prevents
        // an endless loop when the rare list itself was requested.
        if (chosen < 0 && current == kRareNameList && list != kRareNameList) {
            current = list;
            continue;
        }
        // Uniqueness is given up here: after 1000 failed draws the last one is used, even if it is
        // a duplicate or too long.
        if (chosen < 0) chosen = last;
        if (chosen < 0) return 0;
        size_t room = 0;
        const char* name = NameAt(current, chosen, &room);
        if (name == nullptr) return 0;
        if (out != nullptr) {
            const size_t limit = room < kNameBuffer - 1 ? room : kNameBuffer - 1;
            // For a size of 0 the limit wraps, but CopyText returns before using it.
            CopyText(out, size, reinterpret_cast<const uint8_t*>(name), limit, size - 1);
        }
        return names.mLists[current][chosen];
    }
}

// Unlike KindOfCode, which ties code 13 to list 2, this splits it evenly between lists 3 and 2.
int32_t gPickNameList(int32_t nameKind) {
    switch (nameKind) {
        case 11: return 0;
        case 12: return 1;
        case 13: return gRand(100) < 50 ? 3 : 2;
        case 21: return 2;
        case 22: return 3;
        default: return -1;
    }
}

// ------------------------------------------------------------------ promotion and level

int32_t gPromoteCharaClass(stcCharaRecord* record, bool updatePose) {
    if (record == nullptr) return 0;
    // The old row must be fetched before the class id is overwritten; the growth rates below need
    // its stats.
    const uint8_t* oldRow = record->classId != 0 ? gFindClassRow(record->classId) : nullptr;
    const int32_t own = gClassVariantOf(record->classId);
    const int32_t v = own > record->classTier ? own : record->classTier;
    // Goes one past the higher of the id's own variant and the stored tier. Class 2012 with family
    // 201 and tier 2 leads to 201 * 10 + 2 + 1 = 2013.
    int32_t next = record->classFamily * 10 + v + 1;
    // The general rule would take 1030 to 1031, but both skip ahead to 1033. The 1040 line does
    // the same, ending at 1043.
    if (record->classId == 1030 || record->classId == 1031) next = 1033;
    if (record->classId == 1040 || record->classId == 1041) next = 1043;
    const int32_t nextIndex = gFindClassRowIndex(next);
    const uint8_t* newRow = RowAt(nextIndex);
    // Without the next class's row there is nothing to promote to.
    if (newRow == nullptr) return 0;

    // Writing starts only here, so a promotion that returned 0 above has left the record
    // untouched.
    record->classId = static_cast<uint16_t>(next);
    record->classRow = static_cast<uint16_t>(nextIndex);
    // Compares against the old tier, so this must run before classTier is replaced.
    if (updatePose) {
        const int32_t pose = gClassVariantOf(next);
        record->modelVariant = static_cast<uint8_t>(pose > record->classTier ? pose : record->classTier);
    }
    record->classTier = static_cast<int16_t>(next % 10);

    for (int32_t k = 0; k < 8; ++k) record->baseAptitude[k] = newRow[kClassRowMasteryRates + k];
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t old = oldRow != nullptr ? ClassStat(oldRow, i) : 0;
        // Swaps the class's share of the rate and keeps what the character gained beyond it: with
        // an old class value of 40, a current rate of 47 and a new class value of 55, the result
        // is 62. A missing old row counts as 0.
        record->growthRate[i] = static_cast<uint8_t>(ClampInt(ClassStat(newRow, i) + record->growthRate[i] - old, 1, 255));
        record->classValues[8 + i] = newRow[kClassRowAptitudes + i];
    }
    record->param662Base = newRow[kClassRowJump];
    record->moveBase = newRow[kClassRowMove];
    record->throwRangeBase = newRow[kClassRowThrowRange];
    record->param678Base = record->param678 = newRow[kClassRowFifth];
    for (int32_t e = 0; e < 3; ++e) record->elementValue[e] = static_cast<int8_t>(newRow[kClassRowResists + e]);
    // The same mapping as in VoiceVariant, applied here whatever the record's origin.
    if (next / 10 == 122) record->variant = static_cast<uint8_t>(next + 60);
    CopyText(record->title, sizeof record->title, newRow + kClassRowTitle, 64, 63);
    // Comes last so that it works from the new class's values.
    gRecalcCharacter(record, 0, 0);
    return 1;
}

// Sets the exp for the level and rolls the first eight stats anew, with origin as the team, so
// foes get their boosts again. The level is not clamped as in creation, and the copies in stat[8]
// onwards, hp and sp stay as they are.
void gSetCharaLevel(stcCharaRecord* record, uint32_t level) {
    if (record == nullptr) return;
    record->level = static_cast<int16_t>(level);
    record->exp = gGetExpForLevel(record->classRow, static_cast<int32_t>(level));
    const uint8_t* row = RowAt(record->classRow);
    RollStats(record, row != nullptr ? row : kZeroRow, static_cast<int32_t>(level), record->origin);
}

// ------------------------------------------------------------------ inheritance

int32_t gCountGrowthThresholds(uint32_t grade, int64_t value) {
    // The grade decides how many thresholds can count: grade 0 looks at 15, grade 1 at 20. At
    // grade 0 a value of 700 counts 6, and anything from 10000 up counts the full 15. The 64-bit
    // sum keeps a huge grade from wrapping.
    const int64_t wanted = 5 * static_cast<int64_t>(grade) + 15;
    const int32_t n = wanted > kGrowthThresholdCount ? kGrowthThresholdCount : static_cast<int32_t>(wanted);
    int32_t count = 0;
    while (count < n && kGrowthThresholds[count] <= value) ++count;
    return count;
}

int32_t gCopyInheritedValues(stcCharaRecord* newRecord, const stcCharaRecord* oldRecord, bool clear) {
    if (newRecord == nullptr || oldRecord == nullptr) return 0;
    newRecord->expRateBonus = oldRecord->expRateBonus;
    newRecord->byte4416 = oldRecord->byte4416;
    // This byte is the only one the clear option affects; the rest is copied either way.
    newRecord->byte4417 = clear ? 0 : oldRecord->byte4417;
    newRecord->charaNumber = oldRecord->charaNumber;
    gCopyMember(newRecord->pairPartner, oldRecord->pairPartner);
    gCopyMember(newRecord->pairKey, oldRecord->pairKey);
    gCopyMember(newRecord->pairValue, oldRecord->pairValue);
    newRecord->pairCount = oldRecord->pairCount;
    return 0;
}

int32_t gInheritFromRecord(uint32_t grade, stcCharaRecord* fresh, const stcCharaRecord* old, bool keep) {
    if (fresh == nullptr || old == nullptr) return 0;
    if (keep) {
        // Counts inheritances in a row within the same class, stopping at 9999; a change of class
        // starts again from 0.
        fresh->word4470 = static_cast<int16_t>(
            fresh->classId == old->classId ? (old->word4470 >= 9999 ? 9999 : old->word4470 + 1) : 0);
        std::memcpy(fresh->textBlock, old->textBlock, sizeof fresh->textBlock);
        fresh->word8524 = old->word8524;
    }
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(old->stat[8 + i]));
        // Strong old stats turn into faster growth: at grade 0, an old value of 5000 adds 11 to
        // the new rate.
        fresh->growthRate[i] = static_cast<uint8_t>(fresh->growthRate[i] + gCountGrowthThresholds(grade, low));
    }
    gCopyInheritedValues(fresh, old, !keep);

    const uint8_t* newRow = fresh->mGetClassRow();
    const uint8_t* oldRow = old->mGetClassRow();
    fresh->equippedPassive[0] = newRow != nullptr ? ReadU16(newRow + kClassRowInnatePassive) : 0;

    const bool oldKind1 = oldRow != nullptr && oldRow[kClassRowCategoryByte] == 1;
    const bool newKind1 = newRow != nullptr && newRow[kClassRowCategoryByte] == 1;
    // When just one of the two classes is of category 1, equipment slot 0 is not carried over and
    // copying starts at slot 1. The return value of 1 tells the caller that an item stayed behind
    // there.
    const int32_t x = oldKind1 != newKind1 ? 1 : 0;
    for (int32_t s = x; s < 4; ++s) fresh->equip[s] = old->equip[s];
    const int32_t leftBehind = x == 1 && old->equip[0].itemId != 0 ? 1 : 0;

    if (oldKind1 && !newKind1) {
        const int32_t capacity = old->equippedPassiveSlots > kEquippedPassiveCapacity ? kEquippedPassiveCapacity
                                                                                      : old->equippedPassiveSlots;
        // The new class has two passive slots, so passives from slot 2 on move to the learned
        // list. The id is added there first and then removed from its equipped slot.
        for (int32_t slot = 2; slot < capacity; ++slot) {
            const uint16_t id = fresh->equippedPassive[slot];
            if (id == 0) continue;
            gAddSkillId(0, 1, fresh, id);
            gRemoveSkillId(0, 0, fresh, slot);
        }
        fresh->equippedPassiveSlots = 2;
    } else if (newKind1 && !oldKind1) {
        fresh->equippedPassiveSlots = 3;
        // In the other direction, the last learned passive moves into the equipped list, which has
        // just gained its third slot.
        const uint16_t id = fresh->learnedPassive[kLearnedPassiveCapacity - 1];
        if (id != 0) {
            gAddSkillId(0, 0, fresh, id);
            gRemoveSkillId(0, 1, fresh, kLearnedPassiveCapacity - 1);
        }
    }

    const int32_t classId = fresh->classId;
    if (newRow != nullptr && (classId < 1000 || (classId >= 5400 && classId <= 5423) ||
                              (classId >= 5434 && classId <= 5499))) {
        const int32_t count = old->word4468;
        // Adds 5 for each step of the old record's counter, starting at 5: a count of 0 gives 5, 3
        // gives 20, and 4 or more gives 25.
        const int32_t add = count < 5 ? (count + 1) * 5 : 25;
        for (int32_t i = 0; i < 8; ++i) fresh->classValues[8 + i] = static_cast<uint16_t>(newRow[kClassRowAptitudes + i] + add);
    }
    return leftBehind;
}

// ------------------------------------------------------------------ borrowed bonuses

void gRecalcCharacterWithBonuses(stcCharaRecord* record, int32_t bonus, int32_t battle, const stcCharaRecord* second) {
    if (record == nullptr) return;
    // Runs first so that the second character's bonuses are laid over its results; without a
    // second character nothing more happens.
    gRecalcCharacter(record, bonus, battle);
    if (second == nullptr) return;
    auto v = [second](int32_t id) -> int64_t { return second->mGetPassiveSkillValue(id); };
    auto sum = [&v](int32_t first, int32_t n) {
        int64_t total = 0;
        for (int32_t k = 0; k < n; ++k) total += v(first + k);
        return total;
    };
    // Each entry takes five consecutive skill ids from 1000 on, so the order matters: 1000-1004
    // act on stat 2, 1015-1019 on stat 7 and 1020-1024 on stat 6.
    static constexpr int32_t kStats[5] = {2, 3, 4, 7, 6};
    for (int32_t k = 0; k < 5; ++k) {
        int64_t& stat = record->stat[kStats[k]];
        // The five values add up to one percentage: a total of 15 turns a stat of 200 into 230.
        const int32_t quotient = static_cast<int32_t>((100 + sum(1000 + 5 * k, 5)) * stat / 100);
        stat = ClampInt(quotient, 1, 99999999);
    }
    // From here on the bonuses are plain additions instead of percentages, each limited to the
    // range its field may hold.
    record->battleBytes[7] = static_cast<uint8_t>(ClampInt(record->battleBytes[7] + sum(1042, 3), 0, 99));
    record->param666 = static_cast<uint8_t>(ClampInt(record->param666 + sum(1039, 3), 0, 9));
    record->throwRange = static_cast<uint8_t>(ClampInt(record->throwRange + sum(1036, 3), 1, 9));
    // Attack range is raised only with an item in equipment slot 0.
    if (record->equip[0].itemId != 0)
        record->attackRange = static_cast<uint8_t>(ClampInt(record->attackRange + sum(1033, 3), 1, 9));
    for (int32_t e = 0; e < 3; ++e) {
        // Three ids per element: 1045-1047, 1048-1050 and 1051-1053.
        record->effectiveElementValue[e] =
            static_cast<int8_t>(ClampInt(record->effectiveElementValue[e] + sum(1045 + 3 * e, 3), -99, 99));
    }
}

// ------------------------------------------------------------------ lookups

stcCharaRecord* gFindCharaByUid(int32_t uid) {
    // Records start with number 0, so searching for it would match any character not yet numbered.
    if (uid == 0) return nullptr;
    stcGameWork& work = g_GameWork;
    const int32_t count = work.rosterCount < 0 ? 0 : work.rosterCount > 64 ? 64 : work.rosterCount;
    for (int32_t i = 0; i < count; ++i)
        if (work.roster[i].charaNumber == uid) return &work.roster[i];
    const int32_t departed = work.tailGuestCount < 0 ? 0 : work.tailGuestCount > 64 ? 64 : work.tailGuestCount;
    // These entries fill the roster array from its end: a count of 2 means slots 62 and 63.
    for (int32_t i = 64 - departed; i < 64; ++i)
        if (work.roster[i].charaNumber == uid) return &work.roster[i];
    // Temporary records come last and count only when in use with origin 1, so a roster entry with
    // the same number wins.
    for (stcCharaRecord& record : g_TempCharaRecords)
        if (record.mIsInUse() && record.origin == 1 && record.charaNumber == uid) return &record;
    return nullptr;
}

int32_t gGetClassIconIdOf(int32_t classId) {
    if ((classId & 0xFFFF) == 0) return -1;
    const uint8_t* row = gFindClassRow(classId & 0xFFFF);
    if (row == nullptr) return -1;
    const int16_t icon = static_cast<int16_t>(ReadU16(row + kClassRowIconId));
    if (icon < 0) return -1;
    // Classes that are not unique share one icon per group of ten, so 127 becomes 120.
    return gIsUniqueClassId(classId) ? icon : icon / 10 * 10;
}

int32_t gGetClassIconIdOf2(int32_t classId) { return gGetClassIconIdOf(classId); }

int32_t gGetClassPoseByte(int32_t classId) {
    const uint8_t* row = classId != 0 ? gFindClassRow(classId) : nullptr;
    return row != nullptr ? row[kClassRowPose] : -1;
}

stcWfTextureIds g_WfTextureIds = {};

// The position in this list is the slot that gFindClassFaceTextureSlot returns, so the order of
// registration matters. Repeated ids are stored again, and ids beyond the capacity are dropped
// silently.
void gRegisterWfTextureId(int32_t iconId) {
    if (g_WfTextureIds.mCount < 0) g_WfTextureIds.mCount = 0;
    if (g_WfTextureIds.mCount >= kWfTextureIdCapacity) return;
    g_WfTextureIds.mIds[g_WfTextureIds.mCount++] = static_cast<int16_t>(iconId);
}

void gClearWfTextureIds() { g_WfTextureIds = {}; }

int32_t gFindClassFaceTextureSlot(int32_t classId) {
    // These five classes use the face of class 120.
    if (classId >= 2020 && classId <= 2024) classId = 120;
    const uint8_t* row = classId != 0 ? gFindClassRow(classId) : nullptr;
    if (row == nullptr) return -1;
    // Compared as stored in the row, without the rounding of gGetClassIconIdOf, so a face is found
    // only if that exact id was registered.
    const int16_t icon = static_cast<int16_t>(ReadU16(row + kClassRowIconId));
    const int32_t count = g_WfTextureIds.mCount < 0                     ? 0
                          : g_WfTextureIds.mCount > kWfTextureIdCapacity ? kWfTextureIdCapacity
                                                                        : g_WfTextureIds.mCount;
    for (int32_t slot = 0; slot < count; ++slot)
        if (g_WfTextureIds.mIds[slot] == icon) return slot;
    return -1;
}

// Entries hold learn ids, so each is converted before comparing. The result is a position that
// also indexes magicLevel, as gGetMagicLevelBySkillId relies on.
int32_t gFindMagicEntryBySkillId(const stcCharaRecord* record, int32_t skillId) {
    if (record == nullptr) return -1;
    const int32_t count = record->magicCount < 0 ? 0 : record->magicCount > kMagicCapacity ? kMagicCapacity : record->magicCount;
    for (int32_t i = 0; i < count; ++i)
        if (gSkillIdFromLearnId(record->magicId[i]) == skillId) return i;
    return -1;
}

int32_t gFindForgottenMagicBySkillId(const stcCharaRecord* record, int32_t skillId) {
    if (record == nullptr) return -1;
    const int32_t count =
        record->forgottenCount < 0 ? 0 : record->forgottenCount > kForgottenCapacity ? kForgottenCapacity : record->forgottenCount;
    for (int32_t i = 0; i < count; ++i)
        if (gSkillIdFromLearnId(static_cast<uint16_t>(record->forgottenId[i])) == skillId) return i;
    return -1;
}

int32_t gGetMagicLevelBySkillId(const stcCharaRecord* record, int32_t skillId) {
    const int32_t i = gFindMagicEntryBySkillId(record, skillId);
    return i < 0 ? 0 : record->magicLevel[i];
}

// Writes positions in the record's magic list, not skill ids, and a null out only counts. The
// third parameter is ignored, so out needs room for kMagicCapacity entries.
int32_t gListUsableMagic(const stcCharaRecord* record, int16_t* out, int32_t, bool anyWeapon) {
    if (record == nullptr) return 0;
    const uint8_t* classRow = record->mGetClassRow();
    const bool kind1 = classRow != nullptr && classRow[kClassRowCategoryByte] == 1;
    const int32_t mapType = g_GameWork.g_MapType;
    const int32_t count = record->magicCount < 0 ? 0 : record->magicCount > kMagicCapacity ? kMagicCapacity : record->magicCount;
    int32_t listed = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (record->magicLevel[i] < 0) continue;
        const uint16_t magicId = gSkillIdFromLearnId(record->magicId[i]);
        const stcMagicDatRow* row = g_MagicDat.mFindRow(magicId);
        if (row == nullptr) continue;
        const int32_t weapon = row->mBytes[kMagicDatWeaponKind];
        // Weapon kind 0 suits everyone. Otherwise it must match the character's attack type or,
        // while linked to a partner, the kind of the item in equipment slot 1.
        if (!anyWeapon && weapon != 0 && weapon != record->attackType &&
            (!record->mIsLinkedToPartner() || weapon != record->equip[1].kind))
            continue;
        // Applies even with anyWeapon set: category 1 classes never list magic tied to a weapon.
        if (weapon != 0 && kind1) continue;
        // Ids 10901 to 10906 are listed only on map types 3 and 5.
        if (magicId >= 10901 && magicId <= 10906 && mapType != 3 && mapType != 5) continue;
        // The exclusions depend on the side: origin 0 loses 10904, every other origin loses 13091
        // and 13092.
        if (record->origin == 0 ? magicId == 10904 : (magicId == 13091 || magicId == 13092)) continue;
        if (out != nullptr) out[listed] = static_cast<int16_t>(i);
        ++listed;
    }
    return listed;
}
