#pragma once
// Treasures: a roll over the Treasure.dat rows of one column, the choice of
// an open area (map record), storing a rolled treasure in the game work's
// treasure list (the listed-item list), the clean-up of treasure flags, the
// message naming an area, and the removal of the stored character that the
// class form swap keeps aside. Main thread only.

#include <cstdint>

// Treasure.dat (270-byte rows): row id 0, kind byte 2 (0 an item, 3 a
// special treasure), id 4, flag A 6 and flag B 8 (signed), area byte 12
// (0 none, 1 an open normal area, 2 an open special area), 64 weights from
// 14 and 64 required values from 142 (u16 each).
inline constexpr int32_t kTreasureColumns = 64;
// What no treasure reads as.
inline constexpr int32_t kNoTreasure = 5;

struct stcTreasureRoll {
    int32_t kind = kNoTreasure;
    int32_t id = kNoTreasure;
    int32_t flagA = 0;
    int32_t flagB = 0;
    int32_t area = 0;
};

// 50; with the group bonus and a group of id 27 in the base layout,
// 50 + 8 per member, at most 100.
int32_t gTreasureChance(bool groupBonus);
// 50 + the open special map records the owned-item pass counts, at most 100.
int32_t gSpecialTreasureChance();
// Open: active, its game flag set, a non-zero id word and a dungeon.dat row
// whose bytes 152 and 153 are both 0 or more.
struct stcMapRecord;
bool gIsMapRecordOpen(const stcMapRecord* record);
bool gHasOpenSpecialMapRecord();
bool gHasOpenNormalMapRecord();
// The dungeon id of a random open map record, special ones (game flags
// 5301-5599) when normal is false; -1 when none.
int32_t gPickRandomMapRecord(bool normal);

// Rolls the column (0-63) for the value: the chance, then one candidate in
// proportion to its weight. Always 1; *out holds the treasure or none.
int32_t gRollTreasure(int32_t column, int32_t value, stcTreasureRoll* out, bool groupBonus);
// Appends the treasure to the list (kind 0: an item record made for the id)
// and sets flag B when non-zero. False, and nothing changed, when the list
// already holds 16 entries.
bool gStoreTreasure(int32_t areaId, int32_t kind, int32_t id, int32_t flagA, int32_t flagB);
// Clears the flags of treasures that are neither listed nor (items) owned.
void gRefreshTreasureFlags();

// The category text of an area id (game text id): by area / 100, 10010 for
// every area without a category of its own.
uint32_t gTreasureAreaCategoryText(int32_t areaId);
// The message window naming the area, and the two windows of two areas.
void gShowTreasureAreaMessage(int32_t areaId);
void gShowTwoAreaMessages(int32_t areaA, int32_t areaB);

// What the messages ask of the screens above the game rules: a two-line
// message window and a sound effect after a delay in frames (0 at once).
// Installed by the game's start-up (gInstallGameHooks); without it nothing
// is shown or played.
struct stcTreasureMessageHooks {
    void (*mShowWindow)(const char* line1, const char* line2);
    void (*mPlaySe)(int32_t number, int32_t delayFrames);
};
// Null puts back the silent defaults.
void gSetTreasureMessageHooks(const stcTreasureMessageHooks* hooks);

// ---- The reward records the item and guest screens hand out: a treasure
// tied to one of the player's open areas (map records).
// A random open area's dungeon id: range 0 the special areas (game flags
// 5301-5599), range 1 the others; -1 when there is none.
int32_t gPickUnlockedRecord(int32_t range);
// Rolls column key (0-63) for the value limit without the group bonus.
// Non-zero when a treasure results: *range is its area byte (0 either
// range, 1 a normal area, 2 a special one) and values its kind, id, flag A
// and flag B. 0, with range 0 and the values 0, when none.
int32_t gRollItemReward(int32_t key, int32_t limit, int32_t* range, int32_t values[4]);
// Stores the rolled treasure for the area (gStoreTreasure). False, and
// nothing stored, when the treasure list is full.
bool gGrantReward(int32_t record, const int32_t values[4]);
// The two-line message naming the area of a granted treasure.
void gShowRewardNotice(int32_t record);
// The treasure list has fewer than 16 entries.
bool gRewardListHasRoom();

// The stored character (the game work's one-record store): cleared, with
// the count 0, when it holds a character of the class; else nothing.
void gRemoveStoredChara(int32_t classId);
