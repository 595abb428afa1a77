#pragma once
// The name-entry screen: a 15 x 6 grid of characters from the name-entry
// pages, from which the player types a name, a short text or three lines
// without a keyboard text input. A screen that needs a text starts an entry
// with one of the starters, runs gRunNameEntry once a frame from its own
// task until it answers 1 (decided) or 2 (cancelled), and then reads the
// text out of g_NameEntry. In the Korean text language the first page
// composes Hangul syllables from jamo. Main thread only.

#include <cstdint>

#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/task/entry/menu_entry.h"

struct stcCharaRecord;

// Kinds of entry.
inline constexpr uint8_t kNameEntryCharaName = 0;
inline constexpr uint8_t kNameEntryItemName = 1;
inline constexpr uint8_t kNameEntryCommitteeName = 2;
inline constexpr uint8_t kNameEntryShortName = 3;
inline constexpr uint8_t kNameEntryCharaLines = 4;
inline constexpr uint8_t kNameEntryEditorLines = 5;
inline constexpr uint8_t kNameEntryFreeText = 6;
inline constexpr uint8_t kNameEntryRosterName = 7;
inline constexpr uint8_t kNameEntryThirdLines = 8;
inline constexpr uint8_t kNameEntryPowerName = 9;
inline constexpr uint8_t kNameEntryBattleText = 10;
// Results of gRunNameEntry (the others: task/entry/menu_entry.h).
inline constexpr int32_t kNameEntryOpen = 0;
// The cursor row of the button row (the OK label).
inline constexpr int32_t kNameEntryButtonRow = 6;
// Bytes a text (a line) may hold before its NUL.
inline constexpr int32_t kNameEntryTextBytes = kNameEntryTextSize - 1;
inline constexpr int32_t kNameEntryLineBytes = kNameEntryLineSize - 1;
// A character's message-line block: three lines at these offsets.
inline constexpr int32_t kCharaLineBlockOffsets[kNameEntryLineCount] = {2, 130, 258};
inline constexpr int32_t kCharaLineBlockSize = 386;

// The one name entry of the game.
extern stcNameEntryWork g_NameEntry;

// Starters: each clears the text area and the cursor, caret, line, page,
// kanji reading and open syllable, sets the kind and its limit, then takes
// its arguments. A text is cut at a character boundary within 62 bytes.
// The character and item names' starters: task/entry/menu_entry.h.
void gStartCommitteeNameEntry(int32_t id, const char* text);
void gStartShortNameEntry();
void gStartCharaLinesEntry(int32_t id, const char* block);
void gStartEditorLinesEntry();
void gStartFreeTextEntry();
void gStartRosterNameEntry();
void gStartThirdLinesEntry();
void gStartPowerNameEntry(int32_t id, const char* text);
void gStartBattleTextEntry();

stcNameEntryWork* gGetNameEntryState();
char* gGetNameEntryCharaLines();
char* gGetNameEntryEditorLines();
// Setters cut a text at a character boundary within 62 bytes (a line within
// 126) and raise the non-fatal "max > len" assertion when they cut.
void gSetNameEntryText(const char* text);
void gSetNameEntryEditorLines(const char* line0, const char* line1, const char* line2);
void gSetNameEntryThirdLines(const char* line0, const char* line1, const char* line2);
void gSetNameEntryCharaLines(const char* block);
void gSetNameEntryCaret(int32_t toEnd);
int32_t gGetNameEntryMode();

// The screen of one frame of gRunNameEntry: the Korean layout runs in the
// Korean text language on page 0, else the standard layout.
int32_t gNameEntryScreen(stcNameEntryWork* entry);
int32_t gNameEntryScreenKorean(stcNameEntryWork* entry);
// Copies the three lines of the first block into a character's message-line
// block; answers whether any line is non-empty (the character's has-lines
// flag). 0 is returned as the call's result; the flag through `hasLines`.
int32_t gStoreEnteredTexts(char* block, uint8_t* hasLines);
// The default-text button of the entry's kind.
void gNameEntrySetDefault(stcNameEntryWork* entry);

// Widths as the screen measures them: both font switches set.
int32_t gNameTextWidth(const char* text, float scale);
// The width of the first n characters, plus 24 px (a space's width in the
// Korean text language) for each of the n positions past the end.
int32_t gWidthToCaret(const char* text, int32_t n, int32_t bothSwitches, float scale);
// The entry's width limit in pixels (kinds 3 and 10: their cells x 24).
int32_t gNameEntryLimitPixels(const stcNameEntryWork* entry);
// Cell k of a page into `out` (at least 8 bytes); empty for an empty cell.
void gGetPageCell(char* out, int32_t page, int32_t k);
// Writes the character `ch` (empty: an empty cell) at the caret of the
// single text by the standard editing rule; an edit that would pass 63 bytes
// is refused with sound effect 4. Answers false when refused.
bool gNameEntryWriteChar(stcNameEntryWork* entry, const char* ch);

