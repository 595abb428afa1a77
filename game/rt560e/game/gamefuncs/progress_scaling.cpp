// Compiled with -ffp-contract=off: the products are single-precision
// multiplications rounded once, as the factors' edge cases (10 x 0.9 is
// exactly 9) rely on.
#include "game/rt560e/game/gamefuncs/progress_scaling.h"

#include <bit>
#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"
#include "game/rt560e/game/gamefuncs/squad.h"

using Zant::Core::ReadU16;

// Filled by gUpdateExtraModeValues and read by ApplyExtraMode, which does not check whether the
// values still fit the current flags.
stcExtraModeBonuses g_ExtraModeBonuses = {};
// A non-zero mark means withheld, zero means available. gIsAnyContentAvailable walks the whole
// struct as one run of int32_t, so its members must all be of that type.
stcContentMarks g_ContentMarks = {};
int32_t g_ContentNoticeCount = 0;
// Numbers above this level are withheld, but only from 170 up: at 200, number 201 is withheld,
// while at 100, number 169 still passes. After a change, gUpdateContentMarks has to run again
// before the stored marks follow.
int32_t g_ContentLevel = 200;

namespace {

bool ScaleFlag(int32_t flag) { return gCheckGameFlag(flag) != 0; }

// The two factors are kept as the bit patterns of floats, which Multiply turns back with bit_cast:
// 0x3F000000 is 0.5. The level and tenths factors are equal down to flag 599 and differ below it.
struct stcProgressFactor {
    int32_t flag;
    uint32_t levelBits;
    int32_t percent;
    uint32_t tenthsBits;
};

// In the order the chapter flags are tested; the last row applies with none.
constexpr stcProgressFactor kProgressFactors[] = {
    {999, 0x3F666666, 90, 0x3F666666}, {899, 0x3F4CCCCD, 80, 0x3F4CCCCD}, {799, 0x3F333333, 70, 0x3F333333},
    {699, 0x3F19999A, 60, 0x3F19999A}, {599, 0x3F000000, 50, 0x3F000000}, {499, 0x3EBD70A4, 37, 0x3ECCCCCD},
    {399, 0x3E800000, 25, 0x3E99999A}, {299, 0x3E23D70A, 16, 0x3E4CCCCD}, {199, 0x3DB851EC, 9, 0x3DCCCCCD},
    {-1, 0x3D23D70A, 4, 0},
};

const stcProgressFactor& CurrentFactor() {
    // The first row whose flag is set wins, so with 999 and 499 both set the factor of 999
    // applies. The row with flag -1 needs no flag and must stay last, or it would hide the rows
    // after it.
    for (const stcProgressFactor& f : kProgressFactors)
        if (f.flag == -1 || ScaleFlag(f.flag)) return f;
    return kProgressFactors[std::size(kProgressFactors) - 1];
}

// value x factor in single precision, truncated toward zero.
int32_t Multiply(int32_t value, uint32_t factorBits) {
    // The product has to be rounded to a float before it is truncated. Kept in double, 10 times
    // the float 0.9 stays just under 9 and would come out as 8.
    const float product = static_cast<float>(value) * std::bit_cast<float>(factorBits);
    return static_cast<int32_t>(product);
}

int32_t CurrentMapId() { return g_GameWork.currentMap.mapId; }

// One key may have several rows, such as music key 150; ContentState joins them into one answer.
struct stcContentKey {
    uint16_t key;
    uint16_t kind;
    uint16_t index;
    uint8_t special;
};

constexpr stcContentKey kMusicContentKeys[] = {
    {150, 4, 1, 0},  {150, 4, 2, 0},  {151, 1, 2, 0},  {152, 1, 2, 0},  {153, 1, 0, 0},  {154, 1, 0, 0},
    {155, 1, 1, 0},  {156, 1, 1, 0},  {157, 7, 0, 0},  {158, 6, 0, 0},  {159, 7, 1, 0},  {160, 6, 1, 0},
    {161, 1, 5, 0},  {162, 1, 4, 0},  {163, 1, 3, 0},  {164, 2, 0, 0},  {165, 1, 7, 0},  {166, 1, 8, 0},
    {167, 6, 2, 0},  {168, 7, 2, 0},  {169, 1, 10, 0}, {170, 1, 9, 0},  {171, 7, 3, 0},  {172, 6, 3, 0},
    {173, 1, 13, 0}, {174, 1, 13, 0}, {175, 1, 12, 0}, {176, 6, 4, 0},  {177, 7, 4, 0},  {178, 1, 11, 0},
    {179, 1, 12, 0}, {180, 6, 5, 0},  {181, 3, 1, 0},  {182, 3, 1, 0},  {183, 3, 1, 0},  {184, 3, 1, 0},
    {186, 1, 14, 0}, {187, 1, 14, 0}, {188, 2, 1, 0},  {189, 1, 15, 0}, {190, 1, 15, 0}, {191, 1, 16, 0},
    {192, 1, 16, 0}, {193, 7, 5, 0},  {194, 3, 1, 0},  {195, 1, 18, 0}, {196, 1, 19, 0}, {197, 6, 7, 0},
    {198, 7, 6, 0},  {199, 1, 21, 0}, {200, 1, 21, 0}, {201, 6, 8, 0},  {202, 7, 7, 0},  {203, 1, 20, 0},
};
static_assert(std::size(kMusicContentKeys) == 54);

constexpr stcContentKey kEntryContentKeys[] = {
    {209, 1, 15, 0},   {409, 1, 15, 0},   {109, 1, 16, 0}, {509, 1, 16, 0},
    {20431, 1, 17, 0}, {20432, 1, 17, 0}, {309, 1, 21, 0}, {609, 1, 21, 0},
};

// Gives 0 when no row has the key, -1 when rows exist but none is available, and 1 when at least
// one is; 2 needs a music row with special 1. Key 150 has the rows (4, 1) and (4, 2), both refused
// by gIsFeatureAvailable, so it gives -1, while key 153 with (1, 0) gives 1.
int32_t ContentState(const stcContentKey* keys, size_t count, int32_t key, bool music) {
    int32_t state = 0;
    for (size_t i = 0; i < count; ++i) {
        const stcContentKey& entry = keys[i];
        if (entry.key != key) continue;
        if (!gIsFeatureAvailable(entry.kind, entry.index)) {
            // Written only over 0, so an unavailable row cannot undo an available one found
            // earlier.
            if (state == 0) state = -1;
        } else {
            state = music && entry.special == 1 ? 2 : 1;
        }
    }
    return state;
}

// A content number of 170 or more above the content level withholds.
int32_t Withheld(int32_t contentNumber) { return contentNumber >= 170 && contentNumber > g_ContentLevel ? 1 : 0; }

// The char.dat content number of a class, -1 without a row.
int32_t ClassContentNumber(int32_t classId) {
    const int32_t row = gFindClassRowIndex(classId);
    if (row < 0) return -1;
    return ReadU16(g_CharacterDat.mRows[row].mBytes + kCharDatContentNumber);
}

int32_t ItemContentNumber(uint16_t itemId) {
    const uint8_t* row = itemId != 0 ? gFindItemRow(itemId) : nullptr;
    return row == nullptr ? -1 : ReadU16(row + kItemDatContentNumber);
}

bool CharacterPasses(const stcCharaRecord& record) {
    // Class 90 is judged by its feature alone; its equipment is not looked at.
    return record.classId == 90 ? gIsFeatureAvailable(4, 0) : gAreEquippedItemsAvailable(&record);
}

}  // namespace

// ---------------------------------------------------------------- scaling

bool gIsProgressScalingOn() { return ScaleFlag(2670) && !ScaleFlag(1099) && !ScaleFlag(2111); }

int32_t gScaleLevelByProgress(int32_t value) {
    if (!gIsProgressScalingOn()) return value;
    const int32_t scaled = Multiply(value, CurrentFactor().levelBits);
    // The result is at least 1 while scaling is on: at factor 0.37, a value of 2 gives 0.74,
    // truncates to 0 and becomes 1. An input of 0 or below also becomes 1.
    return scaled < 1 ? 1 : scaled;
}

int32_t gScaleLevelByProgress2(int32_t value) { return gScaleLevelByProgress(value); }
int32_t gScaleLevelByProgress3(int32_t value) { return gScaleLevelByProgress(value); }

bool gIsClassUnlockMap(int32_t mapId) {
    for (const stcClassUnlockRow& row : g_ClassUnlockTable)
        if (row.mapId == static_cast<int16_t>(mapId)) return true;
    return false;
}

int32_t gScaleLevelByProgressOnUnlockMap(int32_t value) {
    return gIsClassUnlockMap(CurrentMapId()) ? gScaleLevelByProgress(value) : value;
}

// Differs from gScaleLevelByProgress in leaving 0 and negative values alone and in using the
// tenths factor. With flag 499 deciding, 10 becomes 4 here and 3 there.
int32_t gScaleByProgressTenths(int32_t value) {
    if (!gIsProgressScalingOn() || value <= 0) return value;
    const stcProgressFactor& f = CurrentFactor();
    // With no chapter flag set, each positive value becomes 1 and the row's zero factor is not
    // used.
    if (f.flag == -1) return 1;
    const int32_t scaled = Multiply(value, f.tenthsBits);
    return scaled < 1 ? 1 : scaled;
}

int32_t gScaleByProgressTenthsOnUnlockMap(int32_t value) {
    return gIsClassUnlockMap(CurrentMapId()) ? gScaleByProgressTenths(value) : value;
}

// With scaling off the argument comes back unchanged, so callers pass the percentage they want by
// default.
int32_t gGetProgressPercent(int32_t value) { return gIsProgressScalingOn() ? CurrentFactor().percent : value; }

// Scales only the last two digits and keeps the hundreds. From 851 to 899 the offset of 50 is set
// aside first: at factor 0.5, 860 splits into 800, 50 and 10, the 10 becomes 5, and the result is
// 855. While scaling is on, a code ending in 00 gains 1 through the minimum of
// gScaleLevelByProgress.
int32_t gAdjustLevelCodeByProgress(int32_t code) {
    const int32_t hundreds = code / 100 * 100;
    int32_t last = code % 100;
    const int32_t extra = hundreds == 800 && last > 50 ? 50 : 0;
    last = gScaleLevelByProgress(last - extra) + extra;
    return hundreds + last;
}

int32_t gAdjustRankOnUnlockMap(int32_t value) { return gAdjustRankForUnlockMap(value, CurrentMapId()); }

int32_t gAdjustRankForUnlockMap(int32_t value, int32_t mapId) {
    return gIsClassUnlockMap(mapId) ? gAdjustRankByChapter(value) : value;
}

// ---------------------------------------------------------------- extra chapters

int32_t gIsExtraModeActive() {
    return ScaleFlag(1380) || ScaleFlag(1300) || ScaleFlag(1400) || gIsSquadModeOn() != 0 ? 1 : 0;
}

bool gIsExtraModeOrUnlockMap() {
    if (ScaleFlag(1380) || ScaleFlag(1300) || ScaleFlag(1400)) return true;
    return gIsSquadModeOn() != 0 || gIsClassUnlockMap(CurrentMapId());
}

// Flag 1400 gives 6 to 10, flag 1300 gives 1 to 5, flag 1380 alone gives 1, and none gives 0. When
// several are set, 1400 goes before 1300.
int32_t gGetExtraChapterIndex() {
    const auto count = [](int32_t base, std::initializer_list<int32_t> flags) {
        int32_t n = base;
        for (int32_t flag : flags) {
            // Counting stops at the first flag not set: under 1300, flags 1319 and 1339 give 3,
            // but 1359 without 1339 adds nothing.
            if (!ScaleFlag(flag)) break;
            ++n;
        }
        return n;
    };
    if (ScaleFlag(1400)) return count(6, {1419, 1439, 1459, 1479});
    if (ScaleFlag(1300)) return count(1, {1319, 1339, 1359, 1379});
    return ScaleFlag(1380) ? 1 : 0;
}

int32_t gGetExtraChapterStage() {
    const int32_t r = ScaleFlag(1380) ? 1 : gGetExtraChapterIndex();
    // Under flag 1300, indexes 2 to 4 are reached only with their own flag (8653 to 8655). With
    // index 2 and 8653 not set, the stage stays 1.
    if (ScaleFlag(1300) && ((r == 2 && !ScaleFlag(8653)) || (r == 3 && !ScaleFlag(8654)) ||
                            (r == 4 && !ScaleFlag(8655))))
        return r - 1;
    return r;
}

bool gIsExtraMapOpen(int32_t mapId) {
    const int32_t id = static_cast<uint16_t>(mapId);
    const int32_t area = id / 100;
    // While flag 1300 is set, every map outside area 70 is closed.
    if (ScaleFlag(1300) && area != 70) return false;
    const auto inStage = [id](int32_t stage, int32_t first, int32_t step, int32_t span) {
        // A stage outside 1 to 4 sets no limit, so all maps of the area pass.
        if (stage < 1 || stage > 4) return true;
        const int32_t low = first + (stage - 1) * step;
        return id >= low && id <= low + span;
    };
    // Each stage opens four maps in a row: stage 2 starts at 7001 + 4 and covers 7005 to 7008.
    if (area == 70) return ScaleFlag(1300) && inStage(gGetExtraChapterStage(), 7001, 4, 3);
    // Here each stage has an area to itself with five maps: stage 3 covers 9301 to 9305.
    if (area >= 91 && area <= 94) return gIsSquadModeOn() != 0 && inStage(gGetExtraChapterStage(), 9101, 100, 4);
    return true;
}

// False only for an area 40 map that has a row whose ids are all registered. Other areas and maps
// without a row answer true, so gIsMapContentUnlocked checks both before calling.
bool gIsContentMapUnfinished(int32_t mapId) {
    if (mapId / 100 != 40) return true;
    for (const stcContentMapRow& row : g_ContentMapTable) {
        if (row.mapId != mapId) continue;
        bool all = true;
        // Zero ids are empty places and count as met.
        for (uint16_t id : row.ids) all = all && (id == 0 || gIsIdRegistered(id));
        if (all) return false;
    }
    return true;
}

bool gIsMapAllowed(int32_t) { return true; }

int32_t gIsNonNegative(int32_t value) { return value >= 0 ? 1 : 0; }

// Works out the multiplier and bonuses from the flags, the map records and the squad's mode. It
// has to run after any of these change, because ApplyExtraMode uses only the stored results.
void gUpdateExtraModeValues() {
    uint8_t& multiplier = g_GameWork.g_ExtraModeMultiplier;
    stcExtraModeBonuses& b = g_ExtraModeBonuses;
    multiplier = 1;
    b.mFlag1380 = b.mChapter = b.mSquadStep = 0;
    if (ScaleFlag(1380)) {
        constexpr int32_t kSteps[][2] = {{1151, 0}, {1153, 100}, {1155, 200}, {1157, 400}, {1159, 900}, {1161, 1400}};
        // The loop does not stop at a match, so the last set flag in the list decides: with 1151
        // and 1155 set, the bonus is 200.
        for (const auto& step : kSteps)
            if (ScaleFlag(step[0])) b.mFlag1380 = step[1];
    }
    if (ScaleFlag(1300) || ScaleFlag(1400)) {
        constexpr int32_t kChapters[][3] = {{1203, 2, 0},   {1204, 4, 0},   {1205, 6, 200},
                                            {1206, 8, 400}, {1501, 16, 500}, {1601, 20, 1200}};
        const uint32_t rows = g_DungeonDat.mRows == nullptr ? 0 : g_DungeonDat.mCount;
        // Bounded by both the dungeon rows and the record array, whichever is shorter.
        for (uint32_t i = 0; i < rows && i < static_cast<uint32_t>(kMapRecordCount); ++i) {
            const stcMapRecord& record = g_GameWork.mapRecords[i];
            if (record.value48 != 0) {
                for (const auto& chapter : kChapters) {
                    if (record.mapId != chapter[0]) continue;
                    // A later matching record replaces the values of an earlier one, so the order
                    // of the map records decides. Map 1205 with a non-zero value48 gives
                    // multiplier 6 and bonus 200.
                    multiplier = static_cast<uint8_t>(chapter[1]);
                    b.mChapter = chapter[2];
                }
            }
            b.mPostChapter = b.mChapter;
        }
    }
    // Runs last, so for modes 0 to 3 the squad's multiplier replaces the one set by the chapters.
    // Other modes leave it as it is.
    if (gIsSquadModeOn() != 0) {
        switch (gGetSquad()->mGetMode()) {
        case 0: multiplier = 1, b.mSquadStep = 0; break;
        case 1: multiplier = 4, b.mSquadStep = 1; break;
        case 2: multiplier = 15, b.mSquadStep = 5; break;
        case 3: multiplier = 40, b.mSquadStep = 10; break;
        default: break;
        }
    }
}

void gEndFlag1380Mode() {
    if (ScaleFlag(1380)) gClearGameFlag(1380);
    // Must follow the clearing of the flag; run earlier, it would keep the bonus of flag 1380.
    gUpdateExtraModeValues();
}

namespace {

// Applies the modes one after another, each step working on the level the step before it left.
// With flag1380Step false the first step is skipped, and anyMapType lifts the map limits of flag
// 1400.
int32_t ApplyExtraMode(int32_t level, bool flag1380Step, bool anyMapType) {
    // Held in 64 bits so that the products below are worked out in 64 bits before the result is
    // narrowed.
    const int64_t multiplier = g_GameWork.g_ExtraModeMultiplier;
    const stcExtraModeBonuses& b = g_ExtraModeBonuses;
    const int32_t area = CurrentMapId() / 100;
    if (flag1380Step && ScaleFlag(1380)) level = gScaleLevelByProgress(level) + b.mFlag1380;
    if (ScaleFlag(1300)) {
        // Leaves at once outside map type 1, so the steps for flag 1400 and the squad are skipped
        // too.
        if (g_GameWork.g_MapType != 1) return level;
        // With scaling off, multiplier 6 and bonus 200, level 10 becomes 6 x 10 + 200 = 260.
        if (area == 70) level = static_cast<int32_t>(multiplier * gScaleLevelByProgress(level) + b.mChapter);
    }
    if (ScaleFlag(1400)) {
        if (!anyMapType && g_GameWork.g_MapType != 1) return level;
        if (anyMapType || area == 17)
            level = static_cast<int32_t>(multiplier * gScaleLevelByProgress(level) + b.mPostChapter);
    }
    if (gIsSquadModeOn() != 0 && area >= 91 && area <= 94) {
        const int64_t bonus = gGetSquadBonus(gGetSquad());
        const int64_t step = b.mSquadStep;
        // Works in hundredths, and the squad bonus lowers the multiplier. With multiplier 15, step
        // 5 and bonus 20, this is 1500 - 20 x 25 = 1000, so level 30 becomes 300; without a bonus
        // it would be 450.
        level = static_cast<int32_t>((multiplier * 100 - bonus * (step * 100 / 20)) * level / 100);
    }
    return level;
}

}  // namespace

int32_t gApplyExtraModeLevel(int32_t, int32_t level) { return ApplyExtraMode(level, true, false); }

int32_t gApplyExtraModeLevelById(int32_t id, int32_t level) {
    // Ids 370 and 5386 skip the step of flag 1380 but still go through the others.
    return ApplyExtraMode(level, id != 370 && id != 5386, true);
}

// ---------------------------------------------------------------- content

bool gIsFeatureAvailable(int32_t kind, int32_t index) {
    if (index < 0) return false;
    if (kind == 4) return index != 1 && index != 2 && index != 4;
    if (kind == 5) return index == 7 || index > 9;
    return true;
}

void gUpdateContentMarks() {
    stcContentMarks& m = g_ContentMarks;
    int32_t notices = 0;
    for (const stcClassUnlockRow& row : g_ClassUnlockTable) {
        // A group number beyond the mark array is skipped before it is used as an index.
        if (row.group >= std::size(m.mClassGroups)) continue;
        int32_t& mark = m.mClassGroups[row.group];
        mark = 0;
        const int32_t number = ClassContentNumber(row.classId);
        if (number >= 0 && Withheld(number)) {
            mark = 1;
            ++notices;
        }
    }
    constexpr int32_t kFixed[5] = {0, 1, 1, 0, 0};
    for (int32_t i = 0; i < 5; ++i) m.mKind4[i] = kFixed[i];
    for (int32_t i = 0; i < kContentItemRowCount; ++i) {
        const stcContentItemRow& row = g_ContentItemTable[i];
        int32_t& mark = m.mItems[i];
        // Rows numbered 1 to 7, 9 and 10 are marked whatever their items are, without adding a
        // notice. Other rows are marked only when one of their items is withheld.
        mark = (row.number >= 1 && row.number <= 7) || row.number == 9 || row.number == 10 ? 1 : 0;
        for (uint16_t id : row.itemIds) {
            const int32_t number = ItemContentNumber(id);
            if (number >= 0 && Withheld(number)) {
                mark = 1;
                // Counted per item, so one row can add several notices.
                ++notices;
            }
        }
    }
    // The inner assignment stores the mark and the sum takes the same 0 or 1, so each withheld row
    // adds one notice.
    for (int32_t i = 0; i < kContentMapRowCount; ++i) notices += m.mMaps[i] = Withheld(g_ContentMapTable[i].contentNumber);
    for (int32_t i = 0; i < kOpenMapRowCount; ++i) notices += m.mOpenMaps[i] = Withheld(g_OpenMapTable[i].contentNumber);
    for (int32_t i = 0; i < kContentFlagRowCount; ++i) notices += m.mFlags[i] = Withheld(g_ContentFlagTable[i].contentNumber);
    for (int32_t& mark : m.mKind3) mark = 0;
    g_ContentNoticeCount = notices;
}

int32_t gGetPendingNoticeCount() { return g_ContentNoticeCount; }

bool gIsAnyContentAvailable() {
    const int32_t* marks = &g_ContentMarks.mClassGroups[0];
    const size_t count = sizeof g_ContentMarks / sizeof(int32_t);
    for (size_t i = 0; i < count; ++i)
        if (marks[i] == 0) return true;
    return false;
}

bool gIsItemAvailable(int32_t itemId) {
    // The range is checked before the cast; otherwise 65537 would be looked up as item 1.
    if (itemId <= 0 || itemId > 0xFFFF || gFindItemRow(static_cast<uint16_t>(itemId)) == nullptr) return false;
    for (const stcContentItemRow& row : g_ContentItemTable)
        for (uint16_t id : row.itemIds)
            if (id != 0 && id == itemId) return row.index == 7;
    return true;
}

bool gAreEquippedItemsAvailable(const stcCharaRecord* record) {
    // No record means nothing to object to, so the answer is true.
    if (record == nullptr) return true;
    for (const stcItemWork& item : record->equip) {
        if (item.itemId == 0) continue;
        // An equipped item without an item row fails the whole record.
        if (gFindItemRow(item.itemId) == nullptr || !gIsItemAvailable(item.itemId)) return false;
    }
    return true;
}

// Counts the places with a problem, not the single problems: each of the five collections adds at
// most 1 and stops at its first hit, and flags 1292 and 1294 add 1 each, so the result is 0 to 7.
int32_t gCountLoadedContentProblems() {
    const stcGameWork& work = g_GameWork;
    int32_t count = 0;
    const int32_t roster = work.rosterCount < 0 ? 0 : (work.rosterCount > kRosterCapacity ? kRosterCapacity : work.rosterCount);
    for (int32_t i = 0; i < roster; ++i) {
        if (!CharacterPasses(work.roster[i])) {
            count = 1;
            break;
        }
    }
    const int32_t second = work.charas2Count > 64 ? 64 : work.charas2Count;
    for (int32_t i = 0; i < second; ++i) {
        if (!CharacterPasses(work.charas2[i])) {
            ++count;
            break;
        }
    }
    const int32_t guests = work.guestCount < 0 ? 0 : (work.guestCount > kGuestCapacity ? kGuestCapacity : work.guestCount);
    for (int32_t i = 0; i < guests; ++i) {
        // Guests are checked by equipment alone, without the exception CharacterPasses makes for
        // class 90.
        if (!gAreEquippedItemsAvailable(&work.guests[i].chara)) {
            ++count;
            break;
        }
    }
    for (const stcItemWork& item : work.bag) {
        if (item.itemId != 0 && !gIsItemAvailable(item.itemId)) {
            ++count;
            break;
        }
    }
    for (const stcItemWork& item : work.warehouse) {
        if (item.itemId != 0 && !gIsItemAvailable(item.itemId)) {
            ++count;
            break;
        }
    }
    if (ScaleFlag(1292)) ++count;
    if (ScaleFlag(1294)) ++count;
    return count;
}

int32_t gCountAvailableContent() { return 51; }

int32_t gGetMusicContentState(int32_t key) {
    return ContentState(kMusicContentKeys, std::size(kMusicContentKeys), key, true);
}

int32_t gGetEntryContentState(int32_t key) {
    return ContentState(kEntryContentKeys, std::size(kEntryContentKeys), key, false);
}

// Looks the number up among the unlockable classes, the items of content rows with index 7, the
// content maps and the open maps. The numbers in g_ContentFlagTable are not searched.
bool gIsContentNumberUsed(int32_t number) {
    for (const stcClassUnlockRow& row : g_ClassUnlockTable)
        if (ClassContentNumber(row.classId) == number) return true;
    for (const stcContentItemRow& row : g_ContentItemTable) {
        if (row.index != 7) continue;
        for (uint16_t id : row.itemIds)
            if (id != 0 && ItemContentNumber(id) == number) return true;
    }
    for (const stcContentMapRow& row : g_ContentMapTable)
        if (row.contentNumber == number) return true;
    for (const stcOpenMapRow& row : g_OpenMapTable)
        if (row.contentNumber == number) return true;
    return false;
}

bool gIsContentMapMember(int32_t id) {
    // The facility screen asks only for a yes; every id answers so.
    for (const stcContentMapRow& row : g_ContentMapTable)
        for (uint16_t member : row.ids)
            if (member != 0 && member == static_cast<uint16_t>(id)) return true;
    return true;
}
