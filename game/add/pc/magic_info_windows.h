#pragma once
// The windows that explain one magic to the player (its SP cost, effect,
// attack kind, targets, elements and a diagram of its range and attack
// area), in three forms: beside a character's magic list, the skill
// facility's fixed window with the next or previous level, and a bare
// magic.dat row. The help bar puts the magic's own help text at the bottom.
// The same family holds the map completion window (the only one that changes
// game state: it sets the progress flags 2251-2255), the dungeon
// information window and the item progress window. All are drawn in the
// current frame; main thread only.
//
// magic.dat fields these windows read beyond those the rules name: the help
// text (a format with one %s, bytes 52-183), the target kind (byte 322), the
// attack kind (byte 325), the straight-line flag (byte 335), the class byte
// (byte 339) and the help format (u16 at 352). The row's leading table holds
// one u32 per level 0-9 from byte 0. dungeon.dat: the two counts are the
// u16 at 148 and at 150, the base level the u16 at 22, the name the text at
// 79.

#include <cstddef>
#include <cstdint>

struct stcCharaRecord;
struct stcItemWork;
struct stcMagicDatRow;
struct stcDungeonDat;

inline constexpr size_t kMagicRowLevelTable = 0;
inline constexpr size_t kMagicRowHelpText = 52;
inline constexpr size_t kMagicRowHelpTextSize = 132;
inline constexpr size_t kMagicRowTargetKind = 322;
inline constexpr size_t kMagicRowAttackKind = 325;
inline constexpr size_t kMagicRowStraight = 335;
inline constexpr size_t kMagicRowClassByte = 339;
inline constexpr size_t kMagicRowHelpFormat = 352;
inline constexpr size_t kDungeonRowCount1 = 148;
inline constexpr size_t kDungeonRowCount2 = 150;
inline constexpr size_t kDungeonRowBaseLevel = 22;
inline constexpr size_t kDungeonRowName = 79;

// The fields of a magic.dat row the windows show.
struct stcMagicInfoFields {
    int32_t id = 0;
    int32_t helpFormat = 0;
    int32_t targetKind = 0;
    int32_t effectType = 0;
    int32_t attackKind = 0;
    int32_t range = 0;
    int32_t straight = 0;
    int32_t attackArea = 0;
    int32_t classByte = 0;
    uint8_t effectKind[5] = {};
    int8_t effectValue[5] = {};
};
stcMagicInfoFields gReadMagicInfoFields(const stcMagicDatRow* row);

// ---- the rules the windows show, apart from the drawing
// The sum of the kind-1 effect values, each kind 79 adding sum x counter /
// 25 in turn.
int32_t gMagicStrengthSum(const uint8_t kinds[5], const int8_t values[5], int32_t counter);
// The strength word's index 0-7 of effect types 2-4 (the id lowers it for
// 803-805; below 0 it is held at 0).
int32_t gMagicStrengthIndex(int32_t magicId, const uint8_t kinds[5], const int8_t values[5], int32_t counter);
// The effect line's text into out (at least 256 bytes); the text id it
// formatted, 0 for an empty line.
int32_t gBuildMagicEffectLine(char* out, size_t size, int32_t magicId, int32_t level, int32_t effectType,
                              int64_t power, const uint8_t kinds[5], const int8_t values[5], int32_t counter);
// The attack-kind line's text id (0: an empty line). The record supplies the
// weapon kind of attack kind 0 (null: none).
int32_t gMagicAttackKindText(int32_t effectType, int32_t attackKind, int32_t helpFormat,
                             const stcCharaRecord* record);
// Marks the diagram's range cells (17 rows of 11; the user at column 5,
// row 11); the number marked.
int32_t gMarkMagicRangeCells(int32_t range, int32_t straight, uint8_t cells[17][11]);

struct stcMapCompletion {
    int32_t total = 0, visited = 0, cleared = 0, rate = 0;
};
// Counts the first 400 map records; the rate is 0 without a counted map.
stcMapCompletion gCountMapCompletion();

// ---- the windows
void gDrawMagicEffectLine(int32_t x, int32_t y, int32_t magicId, int32_t level, int32_t effectType, int64_t power,
                          const uint8_t kinds[5], const int8_t values[5], int32_t counter);
void gDrawMagicAttackKindLine(int32_t windowX, int32_t windowY, int32_t effectType, int32_t attackKind,
                              int32_t helpFormat, const stcCharaRecord* record);
void gDrawMagicRangeDiagram(int32_t windowX, int32_t windowY, int32_t attackArea, int32_t range, int32_t straight);
void gDrawMagicInfoWindow(int32_t x, int32_t y, const stcCharaRecord* record, const stcMagicDatRow* row,
                          int32_t level);
// `entryId` is the learned entry's id: nothing unless it is a magic id.
void gDrawMagicLevelInfoWindow(const stcCharaRecord* record, int32_t entryId, int32_t level, int32_t showNext);
void gDrawMagicRowInfoWindow(int32_t x, int32_t y, const stcMagicDatRow* row, int32_t level);
void gDrawMagicHelpBar(const stcMagicDatRow* row, int32_t append, const stcCharaRecord* record);
// The help bar's text into out (256 bytes): false when it shows none.
bool gBuildMagicHelpText(char* out, size_t size, const stcMagicDatRow* row, int32_t append,
                         const stcCharaRecord* record);
// Sets at most one progress flag a call; nothing drawn or set with show 0.
void gDrawMapCompletionWindow(int32_t x, int32_t y, int32_t show);
void gDrawDungeonInfoWindow(const stcDungeonDat* row, int32_t x, int32_t y, int32_t wide);
// The level the dungeon window shows for a row.
int32_t gDungeonInfoLevel(const stcDungeonDat* row);
void gDrawItemProgressWindow(const stcItemWork* item, int32_t x, int32_t y);
