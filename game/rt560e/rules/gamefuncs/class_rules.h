#pragma once
// Tests of a character's class by its id and class row (char.dat), the
// animation numbers a class gives, a few small shared rules and value
// clamps, and the name entry's text helpers. All ranges are inclusive.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"

// ---------------------------------------------------------------- class tests

// The char.dat row with the class id (u16 at row byte 404), or null.
const uint8_t* gFindClassRow(int32_t classId);

// Class kind 1: id 0, an id without a class row, or a row of class kind 1.
bool gIsKind1ClassId(int32_t classId);
// A character status code 1-27 stepped to the previous or next code of the
// cycle its class allows: 1, 2, 3, 6, 7, 13, 15, 26, 27 (wrapping) for a
// kind-1 class, else the same without 13 and 15; 18 counts as 13. A code
// outside 1-27 or not in the cycle is left as it is.
void gPrevClassStatus(int32_t classId, int16_t* status);
void gNextClassStatus(int32_t classId, int16_t* status);
// The row at the record's `classRow` has class kind 1 (false without one).
bool gIsKind1Chara(const stcCharaRecord* record);
bool gIsKind1CharaOrForm(const stcCharaRecord* record);
// Map objects that are no fighters: class groups 51 and 52.
bool gIsObjectChara(const stcCharaRecord* record);
// The same, and class family 481.
bool gIsObjectUnit(const stcCharaRecord* record);
bool gIsClass5250(const stcCharaRecord* record);
bool gIsClass5251Group(const stcCharaRecord* record);
bool gIsClass5240Group(const stcCharaRecord* record);

// Classes the player raises many of: 1000-1310 (low), 2010-2300 and, while
// game flag 3416 is set, 3512-3530 (high).
bool gIsGenericClassId(int32_t classId);
bool gIsGenericLowClassId(int32_t classId);
bool gIsGenericHighClassId(int32_t classId);
// gIsUniqueClassId (game/game_work.h): below 1000, or 5400-5499 but 5424-5433.
bool gIsSpecialUniqueClassId(int32_t classId);
bool gIsClassCategory1(int32_t category);
bool gIsClassCategory2(int32_t category);

// ---------------------------------------------------------------- class values

// Class id modulo 10 for a generic class, else -1.
int32_t gGetClassTier(int32_t classId);
int32_t gGetClassVariantKey(const stcCharaRecord* record);
int32_t gGetClassVariantDigit(const stcCharaRecord* record);

// 10000 + the row's animation id (+ the model variant unless the class is
// unique; class 5401 adds it all the same). 0 for id 0 or an id without a
// row; gGetCharaAnimeNo gives 10000 for a record without a class row and
// takes the record's own model variant.
int32_t gGetClassAnimeNo(int32_t classId);
int32_t gGetCharaAnimeNo(const stcCharaRecord* record);
// The portrait part id of a class: its row's portrait id (char.dat byte
// 416, signed 16-bit), rounded down to a multiple of 10 for a generic
// class; -1 for class 0 or a class without a row. The second argument is
// not read.
int32_t gMapUiPartId2(int32_t classId, int32_t unused);

// ---------------------------------------------------------------- small rules

// 11 -> 0, 12 -> 1, 21 -> 2, 22 -> 3, 13 -> 2 or 3 (one draw), else -1.
int32_t gGetNamePoolIndex(int32_t kind);
// stcCharaRecord::mCountSameEquipment is defined with these rules.
// (2w)^2 x 400 / 10000 with w = `word4468` held to 0..50.
int32_t gCalcWord4468Bonus(const stcCharaRecord* record);
// The class promotion's hook: does nothing.
void gOnClassPromoted(stcCharaRecord* record);

// ---------------------------------------------------------------- clamps

inline int32_t gClampValue(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
inline int64_t gClampValue64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
inline int32_t gClamp1To9(int32_t v) { return gClampValue(v, 1, 9); }
inline int32_t gClampPlusMinus99(int32_t v) { return gClampValue(v, -99, 99); }
inline int32_t gClamp0To100(int32_t v) { return gClampValue(v, 0, 100); }
inline int32_t gClamp0To9(int32_t v) { return gClampValue(v, 0, 9); }
inline int32_t gClamp0To99(int32_t v) { return gClampValue(v, 0, 99); }
inline int32_t gClamp0To300(int32_t v) { return gClampValue(v, 0, 300); }
inline int32_t gClamp10To300(int32_t v) { return gClampValue(v, 10, 300); }
inline int32_t gClamp0To4900(int32_t v) { return gClampValue(v, 0, 4900); }
inline int32_t gClamp0To65000(int32_t v) { return gClampValue(v, 0, 65000); }
inline int32_t gClampJump(int32_t v) { return gClampValue(v, 10, 99); }
inline int32_t gClamp0To99999999(int32_t v) { return gClampValue(v, 0, 99999999); }
inline int32_t gClampLevel(int32_t v) { return gClampValue(v, 1, 9999); }
inline int32_t gClamp0To500(int32_t v) { return gClampValue(v, 0, 500); }
inline int32_t gClamp0To10000(int32_t v) { return gClampValue(v, 0, 10000); }
inline int32_t gClampMove(int32_t v) { return gClampValue(v, 1, 31); }
inline int64_t gClampBaseFieldStat(int64_t v) { return gClampValue64(v, 1, 99999999); }
inline int32_t gClamp0To9999(int32_t v) { return gClampValue(v, 0, 9999); }
inline int32_t gClamp0To1900(int32_t v) { return gClampValue(v, 0, 1900); }

// Exchange helpers (16- and 32-bit: gSwapShort and gSwapInt of the system
// helpers).
inline void gSwapByte(uint8_t* a, uint8_t* b) {
    const uint8_t t = *a;
    *a = *b;
    *b = t;
}

// ---------------------------------------------------------------- name entry

// Characters of a UTF-8 text (a leading byte-order mark skipped): lead bytes
// step over their sequence, stray bytes count nothing; a sequence the
// terminator cuts short ends the count there. 0 for null.
int32_t gCountUtf8Characters(const char* text);
// The first character's UTF-16 unit when it is a jamo of the position
// (0 leading consonant, 1 vowel, 2 final consonant, an initial taken as its
// final form); 0 otherwise; other positions give the unit unchanged.
int32_t gGetHangulJamo(const char* text, int32_t position);

// The name entry's state: the text being edited, the three line blocks of
// the three-line kinds, the grid cursor, the caret and the open Hangul
// syllable. Built with its text area zeroed, no kanji reading and the
// 240-pixel limit.
inline constexpr int32_t kNameEntryTextSize = 64;
inline constexpr int32_t kNameEntryLineSize = 128;
inline constexpr int32_t kNameEntryLineCount = 3;
struct stcNameEntryWork {
    char mText[kNameEntryTextSize];
    char mCharaLines[kNameEntryLineCount][kNameEntryLineSize];
    char mEditorLines[kNameEntryLineCount][kNameEntryLineSize];
    char mThirdLines[kNameEntryLineCount][kNameEntryLineSize];
    int32_t mKanjiReading = -1;  // -1 outside kanji mode, else the reading 0-54
    int32_t mPage = 0;           // 0-58
    int32_t mColumn = 0;         // 0-14
    int32_t mRow = 0;            // 0-5 the grid, 6 the button row
    int32_t mCaret = 0;          // in characters; may lie past the end
    int32_t mLine = 0;           // 0-2 of a three-line kind
    uint8_t mKind = 0;           // 0-10
    uint8_t mMode = 0;           // stored, never consulted
    int32_t mId = 0;             // table key or roster index
    int32_t mLimit = 240;        // width limit
    uint16_t mInitial = 0;       // the open syllable's jamo, 0 absent
    uint16_t mMedial = 0;
    uint16_t mFinal = 0;
    int32_t mJamoCount = 0;  // 0-2
};
static_assert(sizeof(stcNameEntryWork) == 1264 && offsetof(stcNameEntryWork, mKanjiReading) == 1216);
static_assert(offsetof(stcNameEntryWork, mKind) == 1240 && offsetof(stcNameEntryWork, mLimit) == 1248);
static_assert(offsetof(stcNameEntryWork, mFinal) == 1256 && offsetof(stcNameEntryWork, mJamoCount) == 1260);
stcNameEntryWork* gInitNameEntryWork(stcNameEntryWork* work);
stcNameEntryWork* gGetNameEntryWork2();
