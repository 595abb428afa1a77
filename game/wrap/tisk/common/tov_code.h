#pragma once
// Japanese text encodings: per-character decoders and encoders for EUC-JP,
// Shift-JIS (the Shift_JIS-2004 arrangement), UTF-16 and UTF-8, lookups
// between 16-bit JIS codes and Unicode through two 65,536-entry tables, and
// bounded string converters between the four. No allocation, no state but
// the tables and the three replacements.
//
// A JIS code is 0x00-0xFF for a single byte, else row byte (row + 0x20) in
// bits 8-14 and cell byte (cell + 0x20) in bits 0-7; bit 15 marks a
// character of JIS X 0213 plane 2.
//
// Decoders never read past a string's end: a multi-byte sequence cut by the
// terminator decodes to the replacement and leaves the cursor on the
// terminator, so the next decode ends the string.

#include <cstdint>

inline constexpr uint32_t kTovCodeTableSize = 65536;

// The program's two constant tables of kTovCodeTableSize entries (0:
// unmapped), installed by the game's start-up with tovSetCodeTables.
extern const uint16_t* const g_TovJisToUnicodeTable;
extern const uint16_t* const g_TovUnicodeToJisTable;

// ---- per character -----------------------------------------------------------------

uint16_t tovEucDecodeChar(const char** cursor);
uint16_t tovSjisDecodeChar(const char** cursor);
uint32_t tovUtf16DecodeChar(const char16_t** cursor);
uint32_t tovUtf8DecodeChar(const char** cursor);

// Room for 2 bytes (EUC-JP, Shift-JIS), 2 units (UTF-16), 4 bytes (UTF-8).
void tovEucEncodeChar(char** cursor, uint32_t code);
void tovSjisEncodeChar(char** cursor, uint32_t code);
void tovUtf16EncodeChar(char16_t** cursor, uint32_t codePoint);
void tovUtf8EncodeChar(char** cursor, uint32_t codePoint);

// ---- tests and lookups -------------------------------------------------------------

bool tovIsValidEucChar(uint32_t code);
bool tovIsValidSjisChar(uint32_t code);
bool tovIsValidJisDoubleByte(uint32_t value);
bool tovIsValidUcs2(uint32_t value);
bool tovIsValidUcs4(int32_t value);
bool tovIsInUnicodeRange(uint32_t value);
bool tovIsValidUtf16Char(uint32_t codePoint);
bool tovIsValidUtf8Char(uint32_t codePoint);
// The table entry of the code's low 16 bits, or the default when unmapped.
uint32_t tovJisToUnicode(uint32_t code, uint32_t defaultValue);
// The default (cut to 16 bits) above 0xFFFF or when unmapped.
uint16_t tovUnicodeToJis(uint32_t codePoint, uint32_t defaultValue);

// ---- settings ----------------------------------------------------------------------

// Until the tables are installed every code counts as unmapped.
void tovSetCodeTables(const uint16_t* jisToUnicode, const uint16_t* unicodeToJis);
// Each returns the previous value. All three start at 0, which ends most
// conversions at the offending character.
uint16_t tovSetJisReplacement(uint16_t code);
uint32_t tovSetUtf16Replacement(uint32_t codePoint);
uint32_t tovSetUtf8Replacement(uint32_t codePoint);
uint16_t tovSwapBytes16(uint16_t value);

// ---- strings -----------------------------------------------------------------------

// Each writes at most `capacity` bytes including the terminator (a zero
// byte, or a zero unit for UTF-16), never splits a character, and returns the
// number of characters written. Capacity 0 (below 2 for UTF-16) writes nothing.
uint32_t tovEucToSjis(char* destination, uint32_t capacity, const char* source);
uint32_t tovEucToUtf16(char16_t* destination, uint32_t capacity, const char* source);
uint32_t tovEucToUtf8(char* destination, uint32_t capacity, const char* source);
uint32_t tovSjisToEuc(char* destination, uint32_t capacity, const char* source);
uint32_t tovSjisToUtf16(char16_t* destination, uint32_t capacity, const char* source);
uint32_t tovSjisToUtf8(char* destination, uint32_t capacity, const char* source);
uint32_t tovUtf16ToEuc(char* destination, uint32_t capacity, const char16_t* source);
uint32_t tovUtf16ToSjis(char* destination, uint32_t capacity, const char16_t* source);
uint32_t tovUtf16ToUtf8(char* destination, uint32_t capacity, const char16_t* source);
uint32_t tovUtf8ToEuc(char* destination, uint32_t capacity, const char* source);
uint32_t tovUtf8ToSjis(char* destination, uint32_t capacity, const char* source);
uint32_t tovUtf8ToUtf16(char16_t* destination, uint32_t capacity, const char* source);

// Characters before the end of the string.
uint32_t tovSjisLength(const char* text);
uint32_t tovUtf16Length(const char16_t* text);
uint32_t tovUtf8Length(const char* text);
