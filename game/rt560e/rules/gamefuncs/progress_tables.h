#pragma once
// The progress tables of the later story and the rules that follow them.
//
// Six constant tables list the classes and maps that the story opens after
// the main chapters: the class unlock table (a map where a special class can
// be fought and recruited), the extra chapters, the content flags, items and
// maps, and the maps that are always open once a game is loaded. Whether
// such a map is open is the game flag its dungeon.dat row names (u16 map id
// at row byte 16, u16 flag number at byte 20); gUpdateClassUnlocks keeps
// those flags in line with the story flags. The rows are laid out as the
// read-only data holds them, little-endian; -1 in a flag field means none.
// Main thread.

#include <cstddef>
#include <cstdint>

struct stcCharaRecord;

struct stcClassUnlockRow {
    uint16_t group;         // content group 0-22; rows may share one
    int16_t classId;        // char.dat class id
    int16_t mapId;          // the map the rule opens or closes, 0 none
    int16_t number;         // group + 1
    int32_t gateFlag;       // -1: the row opens no map
    int32_t closingFlag;    // while set the row's map is closed
    int32_t rosterCount;    // 1: counts in gCheckRosterRoomForMap
    int32_t newCycleValue;  // read by the new cycle's start
    int32_t thirdValue;
    int32_t rosterFlag;  // -1 or a flag; while set the row does not count
    int32_t reserved;
};
static_assert(sizeof(stcClassUnlockRow) == 36);
static_assert(offsetof(stcClassUnlockRow, classId) == 2 && offsetof(stcClassUnlockRow, newCycleValue) == 20);
static_assert(offsetof(stcClassUnlockRow, rosterFlag) == 28);

struct stcExtraChapterRow {
    uint16_t index;
    uint16_t number;
    int32_t alwaysSetFlag;
    int32_t startFlag;
    int32_t endFlag;
    int32_t progressFlag;
    uint16_t firstMapId;
    uint16_t lastMapId;
};
static_assert(sizeof(stcExtraChapterRow) == 24 && offsetof(stcExtraChapterRow, firstMapId) == 20);

struct stcContentFlagRow {
    uint16_t index;
    uint16_t number;
    int32_t flag;
    int32_t contentNumber;
};
static_assert(sizeof(stcContentFlagRow) == 12);

struct stcContentItemRow {
    uint16_t index;
    uint16_t number;
    uint16_t itemIds[4];  // 0 empty
};
static_assert(sizeof(stcContentItemRow) == 12);

struct stcContentMapRow {
    uint16_t index;
    uint16_t mapId;
    uint16_t number;
    uint16_t reserved;
    int32_t flag;
    uint16_t ids[6];  // 0 empty
    int32_t contentNumber;
};
static_assert(sizeof(stcContentMapRow) == 28 && offsetof(stcContentMapRow, ids) == 12);
static_assert(offsetof(stcContentMapRow, contentNumber) == 24);

struct stcOpenMapRow {
    uint16_t index;
    uint16_t number;
    uint16_t mapIds[8];  // 0 empty
    int32_t contentNumber;
};
static_assert(sizeof(stcOpenMapRow) == 24 && offsetof(stcOpenMapRow, contentNumber) == 20);

inline constexpr int32_t kClassUnlockRowCount = 30;
inline constexpr int32_t kExtraChapterRowCount = 5;
inline constexpr int32_t kContentFlagRowCount = 2;
inline constexpr int32_t kContentItemRowCount = 10;
inline constexpr int32_t kContentMapRowCount = 9;
inline constexpr int32_t kOpenMapRowCount = 8;

extern const stcClassUnlockRow g_ClassUnlockTable[kClassUnlockRowCount];
extern const stcExtraChapterRow g_ExtraChapterTable[kExtraChapterRowCount];
extern const stcContentFlagRow g_ContentFlagTable[kContentFlagRowCount];
extern const stcContentItemRow g_ContentItemTable[kContentItemRowCount];
extern const stcContentMapRow g_ContentMapTable[kContentMapRowCount];
extern const stcOpenMapRow g_OpenMapTable[kOpenMapRowCount];

// ---- dungeon.dat as the rules read it
inline constexpr size_t kDungeonDatMapId = 16;
inline constexpr size_t kDungeonDatFlag = 20;
// The first dungeon.dat row with the map id, null when none (or the table is
// not bound).
const uint8_t* gFindDungeonRowByMap(uint16_t mapId);
// Its index (the map records run parallel to the rows), -1 when none.
int32_t gFindDungeonRowIndexByMap(uint16_t mapId);

// ---- lookups
// The row whose class id is the id, or, for an id that is not a unique class
// id, the id rounded down to its family (tens); null when none.
const stcClassUnlockRow* gGetClassUnlockRowByClass(int32_t classId);
// Row `index` taken as an unsigned 16-bit value; null above 29.
const stcClassUnlockRow* gGetClassUnlockRow(int32_t index);
int32_t gGetClassUnlockRowCount();
// False for an id that is not a unique class id; else whether a row has
// exactly that class id.
bool gIsClassInUnlockTable(int32_t classId);
// Whether the class takes part in the table's rules: the table is walked
// for it, yet every class answers true, and callers treat it as a yes.
bool gFindClassUnlockEntry(int32_t classId);
// The content item row whose index is the value (16-bit compare), or null.
const stcContentItemRow* gGetContentItemRow(int32_t index);
// Whether the map id stands in one of the eight slots of some open-map row
// (empty slots hold 0, so 0 answers true).
bool gIsOpenMapTableMap(int32_t mapId);
// The first content map row listing the id among its non-zero ids has its
// flag cleared, and, when its map has a dungeon.dat row, the map record of
// that row (the records run parallel to the rows) its clear count and the
// word after it set to 0.
void gCloseContentMapByMember(int32_t id);
// Whether the roster has room for the classes the map's unlock rows add.
bool gCheckRosterRoomForMap(int32_t mapId);
// A character of the class among the guest records or in the second
// character list.
bool gIsClassHeldAsGuest(int32_t classId);

// ---- rules
// Recomputes the flags of the maps the tables name from the story flags.
void gUpdateClassUnlocks();
// The fixed rewrite of story flags when the post-story state (flag 2670) is
// switched on. Without an active record for map 104 its test is skipped.
void gApplyFlag2670Set();
