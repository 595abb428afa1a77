/*
 * Rolls a treasure from a weighted table and turns the result into an entry of the game work's
 * listed-item list. A roll passes a chance, filters the table rows by game flags, by the required
 * value and by whether a fitting map record is open, then draws one row by weight. The reward
 * functions near the end wrap this for callers: roll, pick an open area, store, announce. Flags
 * and list work together: a set flag keeps a row out of later rolls, and the refresh clears flags
 * whose treasure is gone so that the row can come up again. Messages and sounds leave only through
 * the installed hooks.
 */
#include "game/rt560e/rules/gamefuncs/treasure.h"

#include <climits>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"

using Zant::Core::ReadU16;

namespace {

constexpr size_t kTreasureKind = 2;
constexpr size_t kTreasureId = 4;
constexpr size_t kTreasureFlagA = 6;
constexpr size_t kTreasureFlagB = 8;
constexpr size_t kTreasureArea = 12;
// Two arrays of 64 u16 values, indexed by column: the weights take bytes 14 to 141, so the
// required values start at 142 and end with the 270-byte row.
constexpr size_t kTreasureWeights = 14;
constexpr size_t kTreasureRequired = 142;
constexpr size_t kDungeonByteA = 152;
constexpr size_t kDungeonByteB = 153;
constexpr int32_t kSpecialTreasureFlag = 3702;
constexpr int32_t kBonusGroupId = 27;
constexpr int32_t kFirstSpecialFlag = 5301;
constexpr int32_t kLastSpecialFlag = 5599;
constexpr uint32_t kNoCategoryText = 10010;
constexpr uint32_t kAreaHeadingText = 60217;
constexpr uint32_t kAreaLineText = 60098;
constexpr uint32_t kSecondAreaLineText = 80438;
constexpr int32_t kAreaSound = 51;
constexpr int32_t kSecondWindowDelay = 160;
constexpr size_t kLineSize = 256;

void NoWindow(const char*, const char*) {}
void NoSound(int32_t, int32_t) {}
const stcTreasureMessageHooks kSilent = {NoWindow, NoSound};
// Holds a copy of the hooks, not the caller's pointer. Both members are called without a null
// check, so an installed set must fill both.
stcTreasureMessageHooks g_Messages = kSilent;

// The table stores flags as u16 but they are read as signed: 0xFFFF becomes -1, not 65535.
int32_t Flag(const uint8_t* row, size_t offset) { return static_cast<int16_t>(ReadU16(row + offset)); }
// Flag 0 means the row has no flag, so it never blocks.
bool FlagBlocks(int32_t flag) { return flag != 0 && gCheckGameFlag(flag) != 0; }

// value56 is also the game flag that opens the record, so its number alone decides whether the
// area is special: 5301 and 5599 are, 5300 and 5600 are not.
bool IsSpecial(const stcMapRecord& record) {
    return record.value56 >= kFirstSpecialFlag && record.value56 <= kLastSpecialFlag;
}

// The area's name: the active map record's text, bounded by its field.
void AreaName(int32_t areaId, char* out, size_t size) {
    // Terminated first, so an area without an active record gives an empty name rather than stale
    // stack bytes.
    out[0] = 0;
    const stcMapRecord* record = gFindActiveMapRecord(static_cast<uint16_t>(areaId));
    if (record == nullptr) return;
    size_t n = 0;
    // Two limits apply: the output keeps one byte for the terminator, and the record's field may
    // fill up without a zero of its own.
    while (n + 1 < size && n < sizeof record->bytes58 && record->bytes58[n] != 0) {
        out[n] = static_cast<char>(record->bytes58[n]);
        ++n;
    }
    out[n] = 0;
}

}  // namespace

void gSetTreasureMessageHooks(const stcTreasureMessageHooks* hooks) { g_Messages = hooks != nullptr ? *hooks : kSilent; }

int32_t gTreasureChance(bool groupBonus) {
    if (!groupBonus) return 50;
    const stcLayoutGroup* group = g_GameWork.baseLayout.mFindGroup(kBonusGroupId);
    if (group == nullptr) return 50;
    // Three members give 74 and six give 98; seven would give 106 and are held to 100.
    const int32_t chance = 50 + 8 * group->memberCount;
    return chance > 100 ? 100 : chance;
}

// Not a plain getter: each call runs gUpdateItemOwnedFlags and adds its result. A result of 12
// gives 62, and 50 or more gives 100.
int32_t gSpecialTreasureChance() {
    const int32_t chance = 50 + gUpdateItemOwnedFlags();
    return chance > 100 ? 100 : chance;
}

bool gIsMapRecordOpen(const stcMapRecord* record) {
    if (record == nullptr || record->active == 0 || record->value48 == 0) return false;
    if (gCheckGameFlag(static_cast<int16_t>(record->value56)) == 0) return false;
    // Must come before the search, which takes the address of row 0.
    if (g_DungeonDat.mRows == nullptr) return false;
    const int32_t i = gFindRowIndexById(g_DungeonDat.mRows[0].mBytes, g_DungeonDat.mCount,
                                        static_cast<int32_t>(sizeof(stcDungeonDat)), record->mapId);
    if (i < 0) return false;
    const uint8_t* row = g_DungeonDat.mRows[i].mBytes;
    // The bytes are read as signed, so 128 to 255 count as negative and close the area; 0 to 127
    // leave it open.
    return static_cast<int8_t>(row[kDungeonByteA]) >= 0 && static_cast<int8_t>(row[kDungeonByteB]) >= 0;
}

namespace {
bool HasOpen(bool special) {
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        const stcMapRecord& record = g_GameWork.mapRecords[i];
        // The cheap range test runs first, so the dungeon row search is spent only on records of
        // the wanted sort.
        if (IsSpecial(record) == special && gIsMapRecordOpen(&record)) return true;
    }
    return false;
}
}  // namespace

bool gHasOpenSpecialMapRecord() { return HasOpen(true); }
bool gHasOpenNormalMapRecord() { return HasOpen(false); }

int32_t gPickRandomMapRecord(bool normal) {
    uint16_t candidates[kSearchedMapRecordCount];
    int32_t count = 0;
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        const stcMapRecord& record = g_GameWork.mapRecords[i];
        // Equality skips the other sort: with normal true the special records drop out, with false
        // the normal ones.
        if (IsSpecial(record) == normal || !gIsMapRecordOpen(&record)) continue;
        candidates[count++] = record.mapId;
    }
    // Leaves before the draw, which needs at least one candidate to index.
    if (count == 0) return -1;
    return candidates[gRand(count)];
}

// The return value says nothing about success. The result is reset before the chance is drawn, so
// each early return leaves kNoTreasure in it, and callers must test the kind.
int32_t gRollTreasure(int32_t column, int32_t value, stcTreasureRoll* out, bool groupBonus) {
    if (out == nullptr) return 1;
    *out = stcTreasureRoll{};
    const int32_t chance = gTreasureChance(groupBonus);
    // A draw equal to the chance still passes: with 50, draws 0 to 50 go on and 51 to 99 end the
    // roll.
    if (chance < gRand(100)) return 1;
    if (column < 0 || column >= kTreasureColumns || g_TreasureData.mRows == nullptr) return 1;
    // Worked out once here because the row test below runs up to twice per row, and each answer
    // scans the map records.
    const bool normalOpen = gHasOpenNormalMapRecord();
    const bool specialOpen = gHasOpenSpecialMapRecord();

    // The candidates as running weight totals: drawing below the total and
    // taking the row whose share holds the draw is the list of entries
    // (one per weight unit) without its fixed room.
    auto qualifies = [&](const uint8_t* row) {
        const int32_t kind = row[kTreasureKind];
        const int32_t id = ReadU16(row + kTreasureId);
        if (FlagBlocks(Flag(row, kTreasureFlagA)) || FlagBlocks(Flag(row, kTreasureFlagB))) return false;
        if (value < ReadU16(row + kTreasureRequired + 2 * column)) return false;
        // A special treasure cannot be rolled while the same id waits in the list, nor before flag
        // 3702 is set.
        if (kind == 3) {
            const stcListedObject object = {3, static_cast<uint32_t>(id)};
            if (gHasListedEntry(&g_GameWork.listedItemList, &object) || !gCheckGameFlag(kSpecialTreasureFlag))
                return false;
        }
        const int32_t area = row[kTreasureArea];
        if (area == 1 && !normalOpen) return false;
        if (area == 2 && !specialOpen) return false;
        return true;
    };
    int64_t total = 0;
    for (uint32_t i = 0; i < g_TreasureData.mCount; ++i) {
        const uint8_t* row = g_TreasureData.mRows[i].mBytes;
        if (qualifies(row)) total += ReadU16(row + kTreasureWeights + 2 * column);
    }
    if (total <= 0) return 1;
    // The sum is kept in 64 bits and held to what the random call's 32-bit argument can take.
    if (total > INT32_MAX) total = INT32_MAX;
    int64_t pick = gRand(static_cast<int32_t>(total));
    const uint8_t* chosen = nullptr;
    // This pass must accept the same rows as the totalling pass, or the draw would land on the
    // wrong share. Weights 3, 0 and 5 total 8; a draw of 4 fails against 3 and becomes 1, passes
    // over the 0, and takes the third row. A row of weight 0 can never be taken.
    for (uint32_t i = 0; i < g_TreasureData.mCount && chosen == nullptr; ++i) {
        const uint8_t* row = g_TreasureData.mRows[i].mBytes;
        if (!qualifies(row)) continue;
        const int64_t weight = ReadU16(row + kTreasureWeights + 2 * column);
        if (pick < weight) chosen = row;
        else pick -= weight;
    }
    if (chosen == nullptr) return 1;
    // A special-area row faces a second chance after it is drawn. Failing it ends the roll with no
    // treasure; no other row is tried.
    if (chosen[kTreasureArea] == 2 && gRand(100) > gSpecialTreasureChance()) return 1;
    out->kind = chosen[kTreasureKind];
    out->id = ReadU16(chosen + kTreasureId);
    out->flagA = Flag(chosen, kTreasureFlagA);
    out->flagB = Flag(chosen, kTreasureFlagB);
    out->area = chosen[kTreasureArea];
    return 1;
}

bool gStoreTreasure(int32_t areaId, int32_t kind, int32_t id, int32_t flagA, int32_t flagB) {
    stcListedItemList* list = &g_GameWork.listedItemList;
    // Tested before the item is made, so a full list costs nothing and changes nothing.
    if (!gListHasRoom(list)) return false;
    const auto area = static_cast<uint16_t>(areaId);
    if (kind == 0) {
        stcItemWork item;
        item.mCreate(static_cast<uint16_t>(id), 2, 0);
        return gPushListedItem(list, area, &item, static_cast<uint16_t>(flagA), static_cast<uint16_t>(flagB));
    }
    return gPushListedEntry(list, area, static_cast<uint32_t>(kind), static_cast<uint32_t>(id),
                            static_cast<uint16_t>(flagA), static_cast<uint16_t>(flagB));
}

// Clearing a flag lets gRollTreasure offer the row again. Kind 3 gives up flag B once unlisted;
// kind 0 gives up flag A only when the item is neither listed nor owned. Other kinds keep their
// flags.
void gRefreshTreasureFlags() {
    for (uint32_t i = 0; g_TreasureData.mRows != nullptr && i < g_TreasureData.mCount; ++i) {
        const uint8_t* row = g_TreasureData.mRows[i].mBytes;
        const int32_t kind = row[kTreasureKind];
        const uint16_t id = ReadU16(row + kTreasureId);
        const int32_t flagA = Flag(row, kTreasureFlagA);
        const int32_t flagB = Flag(row, kTreasureFlagB);
        const stcListedObject object = {static_cast<uint32_t>(kind), id};
        if (kind == 3 && flagB != 0 && !gHasListedEntry(&g_GameWork.listedItemList, &object)) gClearGameFlag(flagB);
        if (kind == 0 && flagA != 0 && !gHasListedEntry(&g_GameWork.listedItemList, &object) && !gIsItemOwned(id))
            gClearGameFlag(flagA);
    }
}

uint32_t gTreasureAreaCategoryText(int32_t areaId) {
    const int32_t c = areaId / 100;
    // Integer division drops the last two digits: area 105 gives 1 and text 80633, area 1800 gives
    // 18 and text 80650. Area 1900 falls through to the default.
    if (c >= 1 && c <= 18) return static_cast<uint32_t>(80632 + c);
    switch (c) {
        case 20: return 80651;
        case 21: return 80652;
        case 30: return 80653;
        case 40: return 80654;
        case 50: return 80655;
        case 60: return 80656;
        case 70: return 80657;
        case 80: return 80658;
        default: return kNoCategoryText;
    }
}

void gShowTreasureAreaMessage(int32_t areaId) {
    char name[72];
    AreaName(areaId, name, sizeof name);
    const char* category = gGetTextOrEmpty(gTreasureAreaCategoryText(areaId));
    char line1[kLineSize];
    char line2[kLineSize];
    // In text language 0 the heading takes no argument and the second line takes category and
    // name; otherwise the category goes into the heading. The argument lists must match the
    // placeholders of the texts.
    if (tovGetTextLanguage() == 0) {
        gFormatMessage(line1, sizeof line1, gGetTextOrEmpty(kAreaHeadingText), nullptr, 0);
        gFormatMessageV(line2, sizeof line2, gGetTextOrEmpty(kAreaLineText), category, name);
    } else {
        gFormatMessageV(line1, sizeof line1, gGetTextOrEmpty(kAreaHeadingText), category);
        gFormatMessageV(line2, sizeof line2, gGetTextOrEmpty(kAreaLineText), name);
    }
    g_Messages.mShowWindow(line1, line2);
}

void gShowTwoAreaMessages(int32_t areaA, int32_t areaB) {
    const int32_t areas[2] = {areaA, areaB};
    for (int32_t k = 0; k < 2; ++k) {
        char name[72];
        AreaName(areas[k], name, sizeof name);
        char line1[kLineSize];
        char line2[kLineSize];
        gFormatMessageV(line1, sizeof line1, gGetTextOrEmpty(kAreaHeadingText),
                        gGetTextOrEmpty(gTreasureAreaCategoryText(areas[k])));
        gFormatMessageV(line2, sizeof line2, gGetTextOrEmpty(kSecondAreaLineText), name);
        // Only the sound carries a delay; both window calls are made at once, one after the other.
        g_Messages.mPlaySe(kAreaSound, k == 0 ? 0 : kSecondWindowDelay);
        g_Messages.mShowWindow(line1, line2);
    }
}

// Range is not the area byte that gRollItemReward reports: there 2 is a special area, while here 0
// asks for one and 2 would pick a normal area.
int32_t gPickUnlockedRecord(int32_t range) { return gPickRandomMapRecord(range != 0); }

int32_t gRollItemReward(int32_t key, int32_t limit, int32_t* range, int32_t values[4]) {
    stcTreasureRoll roll;
    gRollTreasure(key, limit, &roll, false);
    // Judged by the kind, since the roll returns 1 either way.
    const bool found = roll.kind != kNoTreasure;
    if (range != nullptr) *range = found ? roll.area : 0;
    if (values != nullptr) {
        // A miss writes 0, which is also the kind of an item, so only the return value tells a
        // miss from a treasure.
        values[0] = found ? roll.kind : 0;
        values[1] = found ? roll.id : 0;
        values[2] = found ? roll.flagA : 0;
        values[3] = found ? roll.flagB : 0;
    }
    return found ? 1 : 0;
}

// Call only after a roll that returned non-zero: the zeros of a miss would be stored as an item
// with id 0.
bool gGrantReward(int32_t record, const int32_t values[4]) {
    if (values == nullptr) return false;
    return gStoreTreasure(record, values[0], values[1], values[2], values[3]);
}

void gShowRewardNotice(int32_t record) { gShowTreasureAreaMessage(record); }

bool gRewardListHasRoom() { return gListHasRoom(&g_GameWork.listedItemList); }

void gRemoveStoredChara(int32_t classId) {
    stcGameWork& work = g_GameWork;
    // Both tests are needed: the count says the store is in use, the class that it holds the
    // character meant.
    if (work.spareCharaCount != 1 || work.spareChara[0].classId != classId) return;
    work.spareChara[0].mClear();
    work.spareCharaCount = 0;
}
