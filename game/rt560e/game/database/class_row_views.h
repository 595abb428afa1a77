#pragma once
// The fields of the class tables that the character sheets read, by their
// bytes: char.dat (a row found by class id with gFindClassRow): name text
// at 510, the id of its charhelp.dat row (u16 at 408); charhelp.dat: u16 id
// at 0, three 128-byte lines from 2; charPersonal.dat: u16 class group at 0,
// line index byte at 2, text from 3. Texts stop at their field's or the
// row's end and are returned in one of four rotating buffers (valid for the
// next three calls); a null row gives "" and 0.

#include <cstdint>

// Copies a text field of a table row (the bytes from `offset` up to their
// terminator, at most `size` of them and at most capacity - 1) into `out`,
// always terminated; a null row gives "".
void gCopyRowTextField(const uint8_t* row, uint64_t offset, uint64_t size, char* out, uint64_t capacity);

const char* gCharacterRowName(const uint8_t* row);
uint16_t gCharacterRowHelpId(const uint8_t* row);
// The charhelp.dat row of the id; null for id 0 or one no row has.
const uint8_t* gFindCharacterHelpRow(uint16_t id);
// Line 0-2 of a charhelp.dat row.
const char* gCharacterHelpLine(const uint8_t* row, int32_t line);
// Row i of charPersonal.dat: class group, line index and text; false past
// the end.
bool gGetCharPersonalRow(int32_t i, uint16_t* classGroup, uint8_t* line, const char** text);
