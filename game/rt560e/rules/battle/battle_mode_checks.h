#pragma once
// The battle's mode queries and switches that many rules consult: which
// team the player commands, the turn limit of the placement header, the
// pirate raid's automatic turn-end switches and counters, and whether the
// current map lets defeated enemies be captured. Game flags 3437 and 3438
// together mark a pirate raid, 3439 a pirate battle, 8611 the squad mode.
// Main thread only.

#include <cstdint>

struct stcCharaRecord;
struct stcGroupData;
struct stcMapRecord;

// The team the player commands: 2 in a pirate battle, else 3 in squad
// mode, else 0.
int32_t gGetBattleKindCode();

// Header mode 1 with a limit above 0, and the turn number past it.
bool gIsTurnLimitPassed();
// The limit less the turn number, plus 1.
int32_t gGetTurnsLeft();
void gSetChrHeaderMode(int32_t mode);
void gSetChrHeaderParam(int32_t param);
void gClearChrHeader();

// Game flags 3437 and 3438 both set.
bool gIsRaidBothFlags();
// The raid's automatic turn-end switches: read as 0 and left unchanged
// outside a raid.
int32_t gGetAutoEndTurn();
void gSetAutoEndTurn(int32_t value);
int32_t gGetAutoEndTurn2();
void gSetAutoEndTurn2(int32_t value);

// The raid menu's use count against the crew's value.
void gCountRaidUse();
bool gCanRaidUse();
void gSetRaidCrewValue(int32_t value);
void gResetRaidCounters();
// Counters and header to 0, then every model of the on-demand model
// manager released.
void gEndPirateRaid();
// A pirate raid started on its own (the pirate tail of the battle entry):
// map type 3; flags 3437, 3431 and 3438 set, 3432 cleared; the pirate
// battle's set-up steps; no raid use yet; header mode 1 with the limit 9;
// the crew value from the selected crew's signed value byte. Answers that
// value.
int32_t gStartPirateRaid();
// Releases every on-demand model; installed by the game's start-up
// (gInstallGameHooks), nothing until then.
extern void (*g_ReleaseAllObjModelsHook)();

// The 32-bit value of a map record that lets the story maps allow
// captures: bytes 156..159, the two words the map's dungeon row gives the
// record (row bytes 75 and 76). The row's entries and their count (bytes
// 123..127) lie below it.
inline constexpr int32_t kMapRecordCaptureValueOffset = 156;
uint32_t gGetMapRecordCaptureValue(const stcMapRecord& record);
// False on map types 4, 6 and 7 and while game flag 3437 or 3416 is set; on
// the story maps that ask for it only while the current map record's
// capture value is not 0; otherwise true.
bool gMapAllowsCapture();

// The group data record a character belongs to, null for none: none while
// the record's exclusion flag (battle byte 4480) is set; a side member (a
// special record: its object value set and its kind's table entry 100) gets
// the record its kind names (0 or 1, null for another kind); on map types 6
// and 7 a character of a side other than 0 gets record 0.
stcGroupData* gGetCharaGroupData(const stcCharaRecord* record);
// Character i of the list that goes with the record's group, null for none:
// on map types 6 and 7 the played edited map's characters (the owner of
// group record 0), i below 15. A side member's list is the members of the
// random floor's first crew (g_FloorPirateCrewA, randommap/pirate_crews.h),
// i below 15; while game flag 3437 is set a member of side 0 takes the
// second crew's (g_FloorPirateCrewB).
const stcCharaRecord* gGetGroupCharaRecord(const stcCharaRecord* record, int32_t i);
