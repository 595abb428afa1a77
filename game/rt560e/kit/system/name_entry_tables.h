#pragma once
// The character pages of the name-entry screen: 15 x 6 cells a page, each
// page a NUL-terminated UTF-8 text whose k-th character is cell k (row
// k / 15, column k mod 15), and the label its page button shows. Which pages
// there are depends on the text language; gMakeNameEntryTables builds them
// at boot and again after the text language changes. Main thread only.

#include <cstdint>

inline constexpr int32_t kNameEntryPageCount = 59;
inline constexpr int32_t kNameEntryPageBytes = 512;
inline constexpr int32_t kNameEntryLabelBytes = 59;
// Cells a page shows; characters past them are never shown or picked.
inline constexpr int32_t kNameEntryCells = 90;

extern char g_NameEntryPages[kNameEntryPageCount][kNameEntryPageBytes];
extern char g_NameEntryPageLabels[kNameEntryPageCount][kNameEntryLabelBytes];

// Zeroes both tables and fills the pages and labels of the current text
// language (a language outside 0-5 leaves them zero).
void gMakeNameEntryTables();
