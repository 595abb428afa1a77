/*
 * Answers questions about a class id or a character record, and derives anime, portrait and
 * variant numbers from them. An id is searched in g_CharacterDat through gFindClassRow, while a
 * record leads straight to its row through classRow; both then read the same row bytes. The range
 * tests on ids need no table, though one of them depends on a game flag. Null records and ids
 * without a row yield fixed fallbacks that differ from function to function. The name entry
 * helpers at the end work on UTF-8 text and on one shared work object.
 */
#include "game/rt560e/game/gamefuncs/class_rules.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/hangul.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"

using Zant::Core::ReadU16;

namespace {

constexpr size_t kClassAnimeId = 406;
constexpr size_t kClassVariant = 660;
constexpr size_t kClassKind = 664;
constexpr int32_t kFlagHighGenericRange = 3416;

// A record carries its row number, so no search is needed; a number past the end of the table
// gives null, like a null record or a table that is not loaded.
const uint8_t* RowOfRecord(const stcCharaRecord* record) {
    if (record == nullptr || g_CharacterDat.mRows == nullptr || record->classRow >= g_CharacterDat.mCount) return nullptr;
    return g_CharacterDat.mRows[record->classRow].mBytes;
}

// The cast makes the stored word signed: 0xFFFF becomes -1, and the anime number built from it
// 9999 before any variant.
int32_t AnimeId(const uint8_t* row) { return static_cast<int16_t>(ReadU16(row + kClassAnimeId)); }

// Class 5401 takes its variant whatever gIsUniqueClassId says about it.
bool AddsVariant(int32_t classId) { return !gIsUniqueClassId(classId) || classId == 5401; }

// One object handed to each caller of gGetNameEntryWork2, so what one leaves in it the next one
// finds until gInitNameEntryWork clears it.
stcNameEntryWork g_NameEntryWork2{};

}  // namespace

// ---------------------------------------------------------------- class tests

const uint8_t* gFindClassRow(int32_t classId) {
    const int32_t i = gFindClassRowIndex(classId);
    return i < 0 ? nullptr : g_CharacterDat.mRows[i].mBytes;
}

// Id 0 and ids without a row count as kind 1 here, whereas gIsKind1Chara answers false when it
// finds no row.
bool gIsKind1ClassId(int32_t classId) {
    if (classId == 0) return true;
    const uint8_t* row = gFindClassRow(classId);
    return row == nullptr || row[kClassKind] == 1;
}

namespace {

// Steps the status by `step` (+1 or -1) through the class's cycle.
void StepClassStatus(int32_t classId, int16_t* status, int32_t step) {
    // The two cycles differ only in 13 and 15, which classes that are not kind 1 skip.
    static constexpr int16_t kFull[] = {1, 2, 3, 6, 7, 13, 15, 26, 27};
    static constexpr int16_t kShort[] = {1, 2, 3, 6, 7, 26, 27};
    if (status == nullptr || *status < 1 || *status > 27) return;
    const bool full = gIsKind1ClassId(classId);
    const int16_t* cycle = full ? kFull : kShort;
    const int32_t n = full ? 9 : 7;
    // Status 18 steps as if it were 13: forward to 15, back to 7. The short cycle has no 13, so
    // there 18 stays as it is.
    const int16_t code = *status == 18 ? 13 : *status;
    for (int32_t i = 0; i < n; ++i) {
        // A code missing from the cycle, such as 4, matches nothing and is left unchanged. On a
        // match, n is added before the modulo so that a step back from index 0 stays in range: (0
        // - 1 + 9) % 9 = 8, which takes 1 round to 27.
        if (cycle[i] != code) continue;
        *status = cycle[(i + step + n) % n];
        return;
    }
}

}  // namespace

void gPrevClassStatus(int32_t classId, int16_t* status) { StepClassStatus(classId, status, -1); }
void gNextClassStatus(int32_t classId, int16_t* status) { StepClassStatus(classId, status, 1); }

bool gIsKind1Chara(const stcCharaRecord* record) {
    const uint8_t* row = RowOfRecord(record);
    return row != nullptr && row[kClassKind] == 1;
}

// A nonzero formId decides the answer alone, without a look at the class row.
bool gIsKind1CharaOrForm(const stcCharaRecord* record) {
    return record != nullptr && (record->formId != 0 || gIsKind1Chara(record));
}

bool gIsObjectChara(const stcCharaRecord* record) {
    return record != nullptr && (record->classGroup == 51 || record->classGroup == 52);
}

bool gIsObjectUnit(const stcCharaRecord* record) {
    return record != nullptr && (gIsObjectChara(record) || record->classFamily == 481);
}

bool gIsClass5250(const stcCharaRecord* record) { return record != nullptr && record->classId == 5250; }
bool gIsClass5251Group(const stcCharaRecord* record) {
    return record != nullptr && (record->classId == 5251 || record->classId == 5252);
}
bool gIsClass5240Group(const stcCharaRecord* record) {
    return record != nullptr && record->classId >= 5240 && record->classId <= 5247;
}

bool gIsGenericLowClassId(int32_t classId) { return classId >= 1000 && classId <= 1310; }

// The second range counts only while flag 3416 is set, so the answer for ids 3512-3530, and with
// it gGetClassTier and the portrait rounding, can change during play.
bool gIsGenericHighClassId(int32_t classId) {
    if (classId >= 2010 && classId <= 2300) return true;
    return classId >= 3512 && classId <= 3530 && gCheckGameFlag(kFlagHighGenericRange) != 0;
}

bool gIsGenericClassId(int32_t classId) { return gIsGenericHighClassId(classId) || gIsGenericLowClassId(classId); }

bool gIsSpecialUniqueClassId(int32_t classId) {
    return classId >= 5400 && classId <= 5499 && !(classId >= 5424 && classId <= 5433);
}

bool gIsClassCategory1(int32_t category) { return category == 1 || category == 11; }
bool gIsClassCategory2(int32_t category) { return category == 2 || category == 12; }

// ---------------------------------------------------------------- class values

int32_t gGetClassTier(int32_t classId) { return gIsGenericClassId(classId) ? classId % 10 : -1; }

// A classFamily of 101 with modelVariant 3 gives 1013.
int32_t gGetClassVariantKey(const stcCharaRecord* record) {
    return record == nullptr ? 0 : record->classFamily * 10 + record->modelVariant;
}

// Records with origin 0 take the digit from modelVariant; others take it from the last digit of
// the class id, unless the class is in the unlock table.
int32_t gGetClassVariantDigit(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    if (record->origin == 0) return record->classId >= 1000 ? record->modelVariant : 0;
    return gIsClassInUnlockTable(record->classId) ? 0 : record->classId % 10;
}

// Takes the variant from the class row, while gGetCharaAnimeNo takes it from the record. A missing
// row gives 0 here but 10000 there.
int32_t gGetClassAnimeNo(int32_t classId) {
    if (classId == 0) return 0;
    const uint8_t* row = gFindClassRow(classId);
    if (row == nullptr) return 0;
    return 10000 + AnimeId(row) + (AddsVariant(classId) ? row[kClassVariant] : 0);
}

int32_t gGetCharaAnimeNo(const stcCharaRecord* record) {
    const uint8_t* row = RowOfRecord(record);
    if (row == nullptr) return 10000;
    return 10000 + AnimeId(row) + (AddsVariant(record->classId) ? record->modelVariant : 0);
}

int32_t gMapUiPartId2(int32_t classId, int32_t) {
    if (classId == 0) return -1;
    const uint8_t* row = gFindClassRow(classId);
    if (row == nullptr) return -1;
    const int32_t id = static_cast<int16_t>(Zant::Core::ReadU16(row + kCharDatPortraitId));
    // Generic classes share one id per ten: 1237 gives 1230. Below zero, -12 gives -((12 + 9) / 10
    // * 10) = -20, where plain integer division would stop at -10.
    if (!gIsGenericClassId(classId)) return id;
    // Rounded down, also below 0.
    return id >= 0 ? id / 10 * 10 : -((-id + 9) / 10 * 10);
}

// ---------------------------------------------------------------- small rules

int32_t gGetNamePoolIndex(int32_t kind) {
    switch (kind) {
        case 11: return 0;
        case 12: return 1;
        case 21: return 2;
        case 22: return 3;
        // Drawn anew on each call, so kind 13 can land on the pool of kind 21 one time and of kind
        // 22 the next.
        case 13: return gRand(100) < 50 ? 3 : 2;
        default: return -1;
    }
}

// Counts slots 1 to 3 in which both records hold the same item. The same item in different slots
// does not count, nor do two empty slots, whose id is 0.
int32_t stcCharaRecord::mCountSameEquipment(const stcCharaRecord* other) const {
    if (other == nullptr) return 0;
    int32_t same = 0;
    for (int32_t slot = 1; slot < 4; ++slot) {
        const uint16_t id = equip[slot].itemId;
        if (id != 0 && id == other->equip[slot].itemId) ++same;
    }
    return same;
}

int32_t gCalcWord4468Bonus(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    const int32_t w = gClampValue(record->word4468, 0, 50);
    // Multiplying before dividing keeps the small values: 10 gives 20 * 20 * 400 / 10000 = 16, and
    // the upper bound 50 gives 400.
    return (2 * w) * (2 * w) * 400 / 10000;
}

void gOnClassPromoted(stcCharaRecord*) {}

// ---------------------------------------------------------------- name entry

int32_t gCountUtf8Characters(const char* text) {
    if (text == nullptr) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    // Steps over a UTF-8 byte order mark. The tests stop at the first mismatch, so a text shorter
    // than three bytes is not read past its terminator.
    if (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
    int32_t count = 0;
    while (*p != 0) {
        const uint8_t b = *p;
        int32_t step;
        // The lead byte alone fixes the length of the sequence, up to the old six-byte forms.
        // Bytes 0x80-0xC1, 0xFE and 0xFF cannot lead and fall to the last branch.
        if (b < 0x80) step = 1;
        else if (b >= 0xC2 && b <= 0xDF) step = 2;
        else if (b >= 0xE0 && b <= 0xEF) step = 3;
        else if (b >= 0xF0 && b <= 0xF7) step = 4;
        else if (b >= 0xF8 && b <= 0xFB) step = 5;
        else if (b >= 0xFC && b <= 0xFD) step = 6;
        else {
            ++p;  // a stray byte counts nothing
            continue;
        }
        // A sequence the terminator cuts short ends the text there, never
        // steps over it.
        int32_t k = 1;
        while (k < step && p[k] != 0) ++k;
        if (k < step) break;
        ++count;
        p += step;
    }
    return count;
}

// Tests the first character against one place in a syllable: 0 initial, 1 vowel, 2 final. It gives
// 0 when the character does not fit, and any other position returns the unit unfiltered.
int32_t gGetHangulJamo(const char* text, int32_t position) {
    const int32_t unit = gFirstUtf16Unit(text);
    switch (position) {
        case 0: return unit >= 0x1100 && unit <= 0x1112 ? unit : 0;
        case 1: return unit >= 0x1160 && unit <= 0x1175 ? unit : 0;
        case 2: {
            // The consonant is first mapped from its initial form to its final form, because
            // Unicode gives the two separate code ranges.
            const int32_t final = gHangulInitialToFinal(unit);
            return final >= 0x11A7 && final <= 0x11C2 ? final : 0;
        }
        default: return unit;
    }
}

stcNameEntryWork* gInitNameEntryWork(stcNameEntryWork* work) {
    if (work == nullptr) return work;
    *work = stcNameEntryWork{};
    return work;
}

stcNameEntryWork* gGetNameEntryWork2() { return &g_NameEntryWork2; }
