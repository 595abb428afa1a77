#pragma once
// The character status window: the summary block at the top and, below it,
// four pages (help text and personal line; passive skills with experience
// and points; learned magic; committees). Called every frame by the screen
// that shows it; the window switches pages, moves its list cursors, follows
// the mouse and its two toggles, and answers the page it is on. Changing
// the character and closing are the caller's: a caller that changes the
// character sets g_StatusListCursor and g_StatusListTop back to 0, and one
// that closes on cancel first turns the relation view off. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

// g_StatusPage (1-4) is pc_status_layouts.h's.
extern int32_t g_StatusListCursor;
extern int32_t g_StatusListTop;
extern int32_t g_StatusRelationView;
extern int32_t g_StatusCommitteeDetail;
extern int32_t g_StatusCommitteeCursor;
extern int32_t g_StatusCommitteeTop;

// Modes: 0 and 100 the summary alone (answers 0); 10 pages 1-4 (page 4 only
// while game flag 2512 is clear); 11 pages 1-3. With a unit its record is
// shown. Answers 0 without a record, else the page.
int32_t gCharaStatusWindow(int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode, clsCharacter* unit);
void gSetStatusRelationView(int32_t flag);
int32_t gGetStatusRelationView();
void gDrawStatusCommitteePage(int32_t x, int32_t y, const stcCharaRecord* record, int32_t detail,
                              clsCharacter* unit);
void gDrawPassiveSkillList(int32_t x, int32_t y, const stcCharaRecord* record, int32_t list, int32_t top,
                           int32_t cursor, int32_t withCursor);
void gDrawCharaPersonalLine(int32_t x, int32_t y, const stcCharaRecord* record);
bool gIsSpecialClassId(int32_t classId);

// The page box's top: 477 on page 4 of a character with committee keys,
// else 437.
int32_t gStatusPageBoxY(int32_t page, const stcCharaRecord* record);
// The first shown row a scroll bar press at `pointerY` picks for a list of
// n entries with v shown in a window of height h whose track starts at
// `trackTop`; 0 when every entry is shown.
int32_t gStatusScrollRow(int32_t pointerY, int32_t trackTop, int32_t h, int32_t v, int32_t n);
// The list of page 3: indices of the learned-magic entries shown, at most
// 96; their number.
int32_t gStatusMagicList(const stcCharaRecord* record, int32_t out[96]);

// Help rows and skill rows the window reads: mskill.dat's icon kind byte
// at 10, its description format from 79.
