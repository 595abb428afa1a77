#pragma once
// The blocks that name a character on screen: the summary window (the
// status block with its own small pages, the name and class line and the
// badge above it), its form for a battle or field unit, the stat box, the
// rows of committee icons and the unit status line that the battle and base
// screens show beside a unit. Drawing on the 960 x 544 screen, main thread
// only; the status block's page is shared by every screen.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

// The status block's page, 0-2 (0-1 while game option 29 is set).
extern int32_t g_SummaryPage;

// Page switching (button 23 or a click back, button 24 on) and the status
// block of the record at (x, y).
void gDrawSummaryStatusPage(int32_t x, int32_t y, const stcCharaRecord* record, int32_t clickFlag);
// The summary window; mode 2 is the status window's. Nothing without a
// record.
void gDrawCharaSummaryWindow(int32_t x, int32_t y, const stcCharaRecord* record, int32_t ignored, int32_t mode,
                             clsCharacter* unit);
void gDrawUnitSummaryWindow(int32_t x, int32_t y, clsCharacter* unit, int32_t ignored, int32_t mode);
// The status block and the name and class line without tags.
void gDrawCharaNameClassLine(int32_t x, int32_t y, const stcCharaRecord* record, int32_t clickFlag);
// The status plate (pc_status_layouts.h) with the record's name at
// (x + 10, y + 7) and its class-name text at (x + 270, y + 7).
void gDrawCharaPlateWithNames(int32_t x, int32_t y, const stcCharaRecord* record);
// The eight aptitude words in a box 109 x 172; answers 5.
int32_t gDrawStatsBox(int32_t x, int32_t y, const stcCharaRecord* record);
// Up to 14 committee icons of the record's keys; answers 0.
int32_t gDrawCharaCommitteeIcons(int32_t x, int32_t y, const stcCharaRecord* record);
// The unit's committee icons with its status line beside (or under) them.
int32_t gDrawUnitCommitteeIcons(int32_t x, int32_t y, clsCharacter* unit, int32_t showEffects);
// The unit's status line into `text` (at most size - 1 bytes and the end):
// its length, 0 when the unit has no line.
int32_t gBuildUnitStatusLine(clsCharacter* unit, char* text, int32_t size);
int32_t gDrawUnitStatusLine(int32_t x, int32_t y, clsCharacter* unit);
// The unit's passive-skill effects (at most 24) as rows 480 x 25 going up
// from y - 25; a row drawn above y 52 ends its column, and the next row
// starts a new column 480 to the right at y - 25. Answers the last x used.
int32_t gDrawUnitSkillEffectList(clsCharacter* unit, int32_t x, int32_t y);
// Where row i of that list lies.
void gSkillEffectRowPosition(int32_t i, int32_t x, int32_t y, int32_t* rowX, int32_t* rowY);
// The badge above a summary of a character flagged in mode 6; its width, 0
// when none.
int32_t gDrawModeSixBadge(int32_t x, int32_t y, const stcCharaRecord* record, int32_t extra);

// The name N and class text K the summary shows for the record (and unit),
// each at most 126 bytes; `ordinary` is set for a composed ordinary
// character (the only kind that may show the mode-6 badge).
void gComposeSummaryNames(const stcCharaRecord* record, clsCharacter* unit, char name[128], char className[128],
                          bool* ordinary);
// Where gDrawUnitCommitteeIcons puts n icons (frame width f = 40 n + 8)
// beside a status text box c wide at (x, y): the icons' y and the box's x.
// They share the row while c + f is at most 654, else the icons go 40 up.
void gUnitCommitteeIconsLayout(int32_t x, int32_t y, int32_t c, int32_t n, int32_t* iconY, int32_t* boxX);
// The scale the class text is drawn at: 288 / w for a width w above 288.
float gSummaryClassScale(int32_t width);

// Record fields the summary reads that the record does not name: the party
// byte is `origin`, the personal key the class family (`classFamily`, 481
// a geo symbol), the variant byte `variant`, the unique id `charaNumber`,
// the class-name text `title`; the two bonus multipliers of the status
// line are the low byte of `word8404` (passive 133, unsigned) and its high
// byte (passive 663, signed, as the hit rules read it). Of the unit, the
// link byte is `mLinked`, the shared counter `mLinkCount` and the bonus word
// `mBonusLevel`.
int32_t gCharaPartyByte(const stcCharaRecord* record);
int32_t gCharaPersonalKey(const stcCharaRecord* record);
