/*
 * Carries the game work through its main transitions: a new game, a new cycle, a finished load and
 * the moment before a save. A new game zeroes everything and rebuilds it from tables and fixed
 * values, while a new cycle clears chosen flags and per-character state and keeps the rest. After
 * a load, counts are checked first, then settings, texts and stats are derived again. Nearly all
 * of it acts on g_GameWork, and the cursor, encyclopedia and save counters are reached through a
 * replaceable table of hooks. Step order matters, because later steps read what earlier ones
 * wrote.
 */
#include "game/rt560e/game/character/unit/new_game.h"

#include "game/rt560e/game/character/unit/battle_watch.h"
#include "game/rt560e/game/character/unit/field_rules.h"

#include "game/rt560e/game/game/base_layout.h"

#include "anm/anm_play.h"

#include <cstring>
#include <initializer_list>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/chara_utils.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/form_swap.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/music_list.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/loadanimetable/mode_anime_banks.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/game/game/text_copy.h"

namespace {

using Zant::Core::ReadU16;

constexpr size_t kMaxText = 62;
constexpr int32_t kRosterSize = 64;
constexpr int32_t kCycleCap = 255;
constexpr int32_t kBattleCountCap = 200;

void NoInt(int32_t) {}
void NoPlace(float, float, float) {}
int32_t NoFacing() { return 0; }
// Writes zeros rather than nothing, so a caller that reads the position back gets defined values.
void NoPosition(float* x, float* y, float* z) { *x = *y = *z = 0.0f; }
void Nothing() {}

const stcNewGameHooks kDefaultHooks = {NoInt, NoPlace, NoInt, NoFacing, NoPosition, Nothing};
// Starts on the do-nothing table and is never set to null, so the hooks can be called without a
// check.
const stcNewGameHooks* g_Hooks = &kDefaultHooks;

// Texts into a 64-byte name or title: at most 62 bytes, longer ones reported
// and cut.
void CopyText(char* target, size_t size, const char* text) {
    if (text == nullptr) return;
    gCopyText(target, size, text, kMaxText);
}

// A text of a row at a byte offset, bounded by the row.
void CopyRowText(char* target, size_t size, const uint8_t* row, size_t offset, size_t rowSize) {
    // An offset at or past the end must be turned away here, because the unsigned subtraction
    // below would wrap to a huge length.
    if (row == nullptr || offset >= rowSize) return;
    gCopyText(target, size, reinterpret_cast<const char*>(row + offset), kMaxText, rowSize - offset);
}

// Copies bytes instead of casting to an int pointer, so the offset needs no particular alignment.
void WriteI32(stcGameWork* work, size_t offset, int32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(work) + offset, &value, sizeof value);
}
uint8_t& ByteAt(stcGameWork* work, size_t offset) { return reinterpret_cast<uint8_t*>(work)[offset]; }
void WriteU16(stcGameWork* work, size_t offset, uint16_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(work) + offset, &value, sizeof value);
}

// Byte 25 feeds both BGM levels, and 26 to 28 feed effects, messages and voices. The current BGM
// volume is changed only on request: a load asks for it, a new game does not.
void ApplySoundLevels(const stcGameWork& work, bool withPlayer) {
    gSetBgmLevel(work.optionBytes[25]);
    gSetBgmLevel2(work.optionBytes[25]);
    if (withPlayer) g_CurrentBgmVolume = static_cast<int16_t>(work.optionBytes[25]);
    gSetMsgLevel(work.optionBytes[27]);
    gSetVoiceLevel(work.optionBytes[28]);
    gSetSeLevel(work.optionBytes[26]);
}

// Byte offsets into a class row. The row size bounds the copies: a title has at most 684 - 574 =
// 110 bytes before the row ends.
constexpr size_t kClassRowTitle = 574;
constexpr size_t kClassRowName = 510;
constexpr size_t kClassRowSize = 684;
constexpr size_t kItemRowName = 32;
constexpr size_t kItemRowSize = 244;
constexpr size_t kItemRenameByte = 472;

bool IsRenamed(const stcItemWork& item) { return reinterpret_cast<const uint8_t*>(&item)[kItemRenameByte] != 0; }

// Items the player has not renamed take the names of the current language.
void RefreshItemName(stcItemWork* item) {
    // Item id 0 is an empty place and has no row to take a name from.
    if (item->itemId == 0 || IsRenamed(*item)) return;
    CopyRowText(item->name, sizeof item->name, gFindItemRow(item->itemId), kItemRowName, kItemRowSize);
}

// The class row index, the title, the name and the item names after a load.
void RefreshCharacterTexts(stcCharaRecord* r, bool aptitudes) {
    // Comes first so that the row lookup after it works from the refreshed index.
    r->mUpdateClassRowIndex();
    const uint8_t* row = r->mGetClassRow();
    // Class 130 takes seven aptitudes from row bytes 646 to 652 and a fixed 10 for the eighth.
    // Callers passing false leave the saved aptitudes alone.
    if (aptitudes && r->classId == 130 && row != nullptr) {
        for (int32_t i = 0; i < 7; ++i) r->baseAptitude[i] = row[646 + i];
        r->baseAptitude[7] = 10;
    }
    if (row != nullptr) CopyRowText(r->title, sizeof r->title, row, kClassRowTitle, kClassRowSize);
    // Ids 1000 to 2999 keep the name stored in the record; outside that range the name is taken
    // afresh.
    if (r->classId < 1000 || r->classId > 2999) {
        // Once flag 910 or 1300 is set, this class goes by text 50062 instead of the name in its
        // row.
        if (r->classId == 60 && (gCheckGameFlag(910) != 0 || gCheckGameFlag(1300) != 0))
            CopyText(r->name, sizeof r->name, gGetText(50062));
        else if (row != nullptr)
            CopyRowText(r->name, sizeof r->name, row, kClassRowName, kClassRowSize);
    }
    for (stcItemWork& item : r->equip) RefreshItemName(&item);
}

// Duplicate forgotten magic: the entry with more experience stays.
void DropDuplicateForgottenMagic(stcCharaRecord* r) {
    // The count comes from the record, so it is held to 0 to 160 before it is used to index the
    // lists.
    int32_t count = r->forgottenCount;
    if (count < 0) count = 0;
    if (count > 160) count = 160;
    for (int32_t i = 0; i < count; ++i) {
        // j does not advance after a removal, because the next entry has just moved into its place
        // and still has to be compared.
        for (int32_t j = i + 1; j < count;) {
            if (r->forgottenId[j] != r->forgottenId[i]) {
                ++j;
                continue;
            }
            // The earlier place survives, and on equal experience so does its data. Ids 7, 3, 7
            // with experience 10, 5, 40 become ids 7, 3 with experience 40, 5: the last entry's
            // values move into the first before the last is removed.
            const int32_t drop = r->forgottenExp[j] > r->forgottenExp[i] ? i : j;
            if (drop == i) {
                r->forgottenExp[i] = r->forgottenExp[j];
                r->forgottenLevel[i] = r->forgottenLevel[j];
                r->forgottenSkillLevel[i] = r->forgottenSkillLevel[j];
            }
            for (int32_t k = j; k + 1 < count; ++k) {
                r->forgottenExp[k] = r->forgottenExp[k + 1];
                r->forgottenId[k] = r->forgottenId[k + 1];
                r->forgottenLevel[k] = r->forgottenLevel[k + 1];
                r->forgottenSkillLevel[k] = r->forgottenSkillLevel[k + 1];
            }
            --count;
            // The place vacated at the end is zeroed so that no stale copy stays behind the count.
            r->forgottenExp[count] = 0;
            r->forgottenId[count] = 0;
            r->forgottenLevel[count] = 0;
            r->forgottenSkillLevel[count] = 0;
        }
    }
    r->forgottenCount = static_cast<int16_t>(count);
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Flags a new cycle keeps inside the cleared range 100-1479.
bool KeptOnNewCycle(int32_t flag) {
    return InRange(flag, 150, 154) || InRange(flag, 160, 162) || flag == 170 || InRange(flag, 250, 252) ||
           flag == 260 || flag == 270 || flag == 280 || flag == 360 || InRange(flag, 370, 373);
}

// Both ends are included, so equal arguments clear a single flag.
void ClearFlags(int32_t first, int32_t last) {
    for (int32_t f = first; f <= last; ++f) gPutGameFlag(f, 0);
}

// Goes by map id and not by position, so the records may stand in any order. Both ends of the
// range are included.
void ResetMapStates(int32_t first, int32_t last) {
    for (int32_t i = 0; i < 400; ++i) {
        stcMapRecord& record = g_GameWork.mapRecords[i];
        if (InRange(record.mapId, first, last)) record.value48 = 0;
    }
}

// Returns the first match or -1. The search stops at 64 entries even when the given count is
// larger.
int32_t FirstOfClass(const stcCharaRecord* list, int32_t count, uint16_t classId) {
    for (int32_t i = 0; i < count && i < kRosterSize; ++i)
        if (list[i].classId == classId) return i;
    return -1;
}

// A roster place holds a character: the party's places and the tail guests'.
bool IsRosterPlaceUsed(const stcGameWork& work, int32_t i) {
    // The roster fills from both ends. With 10 members and 3 tail guests, places 0 to 9 and 61 to
    // 63 are used and those between are empty.
    return i < work.rosterCount || i >= kRosterSize - work.tailGuestCount;
}

// Looks through the used roster places first and then the guests. Number 0 means no partner, and
// null comes back for a number that nobody has.
const stcCharaRecord* FindPartner(int32_t number) {
    if (number == 0) return nullptr;
    for (int32_t i = 0; i < kRosterSize; ++i)
        if (IsRosterPlaceUsed(g_GameWork, i) && g_GameWork.roster[i].charaNumber == number) return &g_GameWork.roster[i];
    const int32_t guests = g_GameWork.guestCount < 0 ? 0 : g_GameWork.guestCount;
    for (int32_t i = 0; i < guests && i < kGuestCapacity; ++i)
        if (g_GameWork.guests[i].chara.charaNumber == number) return &g_GameWork.guests[i].chara;
    return nullptr;
}



}  // namespace


const stcNewGameHooks& gNewGameHooks() { return *g_Hooks; }
// Only the pointer is kept, so the table has to stay alive while it is installed. Null brings back
// the do-nothing hooks.
void gSetNewGameHooks(const stcNewGameHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaultHooks; }

// ------------------------------------------------------------- small resets

int32_t gResetRateWords(void*, stcGameWork* work) {
    static constexpr uint16_t kDefaults[7] = {320, 90, 100, 100, 100, 0, 110};
    for (int32_t i = 0; i < 7; ++i) work->gameWorkWords[i] = kDefaults[i];
    for (int32_t i = 0; i < 4; ++i) WriteU16(work, 1505806 + 2 * i, 1);
    return 100;
}

void gResetGainRateWords() {
    // Entries 2 to 4 are the gain rates; 100 is also their value in gResetRateWords, whose other
    // words stay untouched here.
    for (int32_t i = 2; i <= 4; ++i) g_GameWork.gameWorkWords[i] = 100;
}

void gResetGainRateWordsUnless(int32_t flag) {
    if (flag == 0) gResetGainRateWords();
}

void gResetOptionBytes(void*, stcGameWork* work) {
    static constexpr int8_t kOptions[32] = {0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            1, 30, 0, 0, 0, 1, 0, 1, 8, 8, 8, 8, 1, 1, 1, 0};
    // Entry i lands in byte i + 1, so the four 8s become bytes 25 to 28, the levels
    // ApplySoundLevels reads. Byte 0 is not covered and has to be set by the caller.
    for (int32_t i = 0; i < 32; ++i) work->optionBytes[1 + i] = kOptions[i];
    // Byte 31 decides byte 30 and the draw flag mode together, so the three stay in step. The
    // table above puts 1 in byte 31.
    if (work->optionBytes[31] == 1) {
        work->optionBytes[30] = 1;
        anmSetDrawFlagMode(1);
    } else {
        work->optionBytes[30] = 0;
        anmSetDrawFlagMode(0);
    }
}

void gResetMapStates7001() { ResetMapStates(7001, 7016); }
void gResetMapStates1701() { ResetMapStates(1701, 1716); }
void gResetMapStates6001() { ResetMapStates(6001, 6004); }

void gGiveStartingItems() {
    // Adds three separate items with id 2031, each created afresh and inserted into the bag.
    for (int32_t i = 0; i < 3; ++i) {
        stcItemWork item;
        item.mCreate(2031, 0, 0);
        gInsertItem(kItemListBag, &item);
    }
}

void gUnlockDefaultSaveIcons(void*, stcGameWork* work) {
    for (uint32_t i = 0; g_SaveIconDat.mRows != nullptr && i < g_SaveIconDat.mCount; ++i) {
        const uint8_t* row = g_SaveIconDat.mRows[i].mBytes;
        int64_t first = 0;
        std::memcpy(&first, row, sizeof first);
        const uint32_t index = ReadU16(row + 10);
        // Only the icon bytes of the work are written.
        if (first == -1 && index < sizeof work->state1506439) work->state1506439[index] = 1;
    }
}

void gInitPlacedSeats(void*, stcGameWork* work) {
    // Row number and seat number are the same, so the order of the table decides which seat a row
    // sets up. At most 256 seats are filled.
    for (uint32_t i = 0; g_SeatDat.mRows != nullptr && i < g_SeatDat.mCount && i < 256; ++i)
        gInitPlacedSeat(&work->seats[i], g_SeatDat.mRows[i].mBytes);
}

// Rearranges a dungeon row into the map record's layout, byte offset by byte offset. It does not
// write every byte, so the record should be zeroed beforehand, as gBuildMapRecords does.
void gCopyDungeonRowToMapRecord(const uint8_t* row, stcMapRecord* record) {
    auto* rec = reinterpret_cast<uint8_t*>(record);
    auto put16 = [rec](size_t at, uint16_t v) { std::memcpy(rec + at, &v, 2); };
    rec[0] = row[68];
    rec[1] = row[69];
    for (int32_t k = 0; k < 24; ++k) rec[2 + k] = row[24 + k];
    rec[26] = row[72];
    rec[27] = row[74];
    // The record has four places for these entries, so a larger number in the row is cut to 4, and
    // the cut number is what byte 127 stores.
    const int32_t count = row[78] > 4 ? 4 : row[78];
    for (int32_t j = 0; j < count; ++j) {
        std::memcpy(rec + 32 + 4 * j, row + 4 * j, 4);
        rec[123 + j] = row[64 + j];
    }
    put16(52, ReadU16(row + 16));
    // These two cross over: record offset 54 takes the row's word at 22, and offset 56 the one at
    // 20.
    put16(54, ReadU16(row + 22));
    put16(56, ReadU16(row + 20));
    CopyRowText(reinterpret_cast<char*>(record->bytes58), sizeof record->bytes58, row, 79, stcDungeonDat::kRowSize);
    rec[122] = 1;
    rec[127] = static_cast<uint8_t>(count);
    rec[128] = row[70];
    rec[129] = row[71];
    rec[130] = row[73];
    for (int32_t k = 0; k < 4; ++k) {
        // Two of the four groups stay bytes and two are widened to 16 bits: for k = 3, row byte 55
        // becomes the word at record offset 146.
        rec[131 + k] = row[48 + k];
        rec[135 + k] = row[56 + k];
        put16(140 + 2 * k, row[52 + k]);
        put16(148 + 2 * k, row[60 + k]);
    }
    put16(156, row[75]);
    put16(158, row[76]);
    rec[160] = row[77];
}

void gBuildMapRecords(void*, stcGameWork* work) {
    // Record i comes from row i. Records beyond the last row are not touched, so they hold
    // whatever the work held before.
    for (uint32_t i = 0; g_DungeonDat.mRows != nullptr && i < g_DungeonDat.mCount && i < kMapRecordCount; ++i) {
        std::memset(static_cast<void*>(&work->mapRecords[i]), 0, sizeof(stcMapRecord));
        gCopyDungeonRowToMapRecord(g_DungeonDat.mRows[i].mBytes, &work->mapRecords[i]);
    }
}

// ------------------------------------------------------------------ new game

void gInitNewGameWork(void*, stcGameWork* work) {
    // This item lives outside the game work, so the clearing of the work on the next line does not
    // reach it.
    std::memset(static_cast<void*>(&g_OverflowItem), 0, sizeof g_OverflowItem);
    // Has to precede every other write to the work. Fields not mentioned below start at zero
    // because of it.
    std::memset(static_cast<void*>(work), 0, sizeof(stcGameWork));
    g_Hooks->mRebuildEncyclopedia(1);
    work->charaNumberCounter = 0;

    // gResetOptionBytes starts at byte 1, so option 0 is fetched here on its own.
    work->optionBytes[0] = static_cast<int8_t>(gGetOption(0));
    gResetOptionBytes(nullptr, work);
    gSwitchResidentAnimeBanks(1, 1);
    ByteAt(work, 1505498) = 90;
    // Reads the level bytes, so it has to come after the option reset has filled them.
    ApplySoundLevels(*work, false);

    work->g_CameraDistance = 800;
    work->money = 300;

    int16_t* field = work->fieldState;
    // Entries 3 and 4 are the cursor's x and z, the same pair that a load reads back. The height
    // of -69 is stored by offset on the next line and matches the hook call after it.
    field[0] = 30, field[1] = -45, field[2] = 800, field[3] = 234, field[4] = 456;
    WriteU16(work, 1506114, static_cast<uint16_t>(-69));
    g_Hooks->mPlaceCursor(234.0f, -69.0f, 456.0f);
    field[6] = 30, field[7] = -45, field[8] = 800, field[9] = 294, field[10] = -53;
    work->baseFieldPos[0] = 30, work->baseFieldPos[1] = -135, work->baseFieldPos[2] = 800;

    work->worldBlock.mReset();

    for (int32_t flag : {3410, 3609, 2502}) gPutGameFlag(flag, 1);
    gInitPlacedSeats(nullptr, work);
    gSetPartyLimits();
    gBuildMapRecords(nullptr, work);
    work->floorSeatCount = 76;
    work->reservedPlaces = 0;
    gInitBaseLayoutDefaults(nullptr, work);
    // The roster must exist before the loop below, which clears the places that hold nobody, and
    // before the followers are taken from it.
    gCreateStartingRoster();
    gInitStartingClasses();
    for (int32_t i = 0; i < kRosterSize; ++i) {
        stcCharaRecord& r = work->roster[i];
        if (!IsRosterPlaceUsed(*work, i)) {
            r.mClear();
            continue;
        }
        gRecalcCharacter(&r, 1, 0);
        // Follows the recalculation, so that HP and SP are restored against the current stats.
        r.mRestoreHpSp();
    }
    gGiveStartingItems();

    // A name table's texts would be copied into the script work's name
    // list here; no script command, screen or rule reads that list, so a
    // new game keeps none.
    work->unlockBytes[1] = work->unlockBytes[0];
    gInitHighestLevelRecord();
    // The music list's flags from the table, and its setting slots' tracks.
    gResetMusicFlags();
    static constexpr uint32_t kSlotTracks[kMusicSlotCount] = {15, 19, 103, 182, 204};
    for (int32_t i = 0; i < kMusicSlotCount; ++i) gSetMusicSlot(i, kSlotTracks[i]);
    WriteI32(work, 1506100, 3);
    gUnlockDefaultSaveIcons(nullptr, work);
    gResetRateWords(nullptr, work);

    work->unlock2238038 = 1;
    // The character numbers come from roster places 1 and 2, so the places must be settled by now,
    // and the followers are spawned only after both numbers are stored.
    work->followers[0] = work->roster[1].charaNumber;
    work->followers[1] = work->roster[2].charaNumber;
    gSpawnFieldFollowers();
    work->followerSpawnCount = 1;
    work->followerCount = 1;
    work->editPoints = 1000;

    work->mClearGuests();
    gClearListedItems(&work->listedItemList);
    work->g_TortureUseCount = 0;
    work->g_TortureUseLimit = 3;

    work->fieldChara1Word = 0xFFFFFFFFu;
    work->fieldChara1Byte = 0;
    work->fieldChara1Byte2 = 0;
    work->fieldChara2Word = 0xFFFFFFFFu;
    work->fieldChara2Byte = 0;
    work->fieldChara3Word = 0xFFFFFFFFu;
    work->fieldChara3Byte = 0;

    for (int32_t f = 2520; f <= 2529; ++f) gPutGameFlag(f, 1);
    // Sets one byte together with its two flags. In the calls below the offset is always 3202908 +
    // pair: pair 325 writes byte 3203233 and sets flags 6325 and 8325.
    auto setWithFlags = [work](size_t offset, uint8_t value, int32_t pair) {
        ByteAt(work, offset) = value;
        gPutGameFlag(6000 + pair, 1);
        gPutGameFlag(8000 + pair, 1);
    };
    setWithFlags(3203233, 5, 325);
    setWithFlags(3203234, 1, 326);
    for (int32_t k = 0; k < 5; ++k) setWithFlags(3203242 + k, 1, 334 + k);
    setWithFlags(3203250, 1, 342);
    gPutGameFlag(2230, 1);
    g_Hooks->mResetSaveCounters();
    work->words3276226[0] = 0;
    // Last, so that the senators' draws follow every other draw of the set-up.
    gInitSenators();
}

void gNewGame() { gInitNewGameWork(nullptr, &g_GameWork); }

// Builds the default base layout first and adds the committee keys 2 and 29 on top of it.
void gInitBaseLayoutDefaults(void*, stcGameWork* work) {
    gInitNewGameBaseLayout(work);
    gAddCommitteeKey(2);
    gAddCommitteeKey(29);
}

// ----------------------------------------------------------------- new cycle

void gStartNewCycle() {
    stcGameWork& work = g_GameWork;
    work.followers[0] = gGetUidByClassId(20);
    std::memset(&work.followers[1], 0xFF, 36);
    work.followerCount = 1;

    // Read before the clearing starts, because flag 1099 lies in the first cleared range. The
    // result is used near the end, where flag 2111 is set.
    const bool epilogue = gCheckGameFlag(1099) != 0 && gCheckGameFlag(2110) != 0;
    for (int32_t f = 100; f <= 1479; ++f)
        if (!KeptOnNewCycle(f)) gPutGameFlag(f, 0);
    ClearFlags(1600, 1899);
    ClearFlags(2600, 2661);
    ClearFlags(5000, 5299);
    ClearFlags(2150, 2153);
    ClearFlags(2100, 2105);
    ClearFlags(2161, 2164);
    gPutGameFlag(4630, 0);
    gPutGameFlag(8614, 0);

    gUpdateItemOwnedFlags();
    std::memset(&work.state1505282[2], 0, 4);
    WriteU16(&work, 1505336, 0);
    gRestoreRosterHpSp();
    while (work.listedItemList.listedItemCount > 0) gRemoveListedEntry(&work.listedItemList, 0, true);

    // Walks all roster places and not just the counted ones, so tail guests are reset as well.
    for (stcCharaRecord& r : work.roster) {
        if (r.classId == 60) {
            // Flags 910 and 1300, which select another name for this class after a load, were
            // cleared above, so the name is set back here too.
            CopyText(r.name, sizeof r.name, gGetText(50139));
        } else if (r.classId == 80) {
            CopyText(r.title, sizeof r.title, gGetText(50272));
        } else if (const uint8_t* row = gFindClassRow(r.classId)) {
            CopyRowText(r.title, sizeof r.title, row, kClassRowTitle, kClassRowSize);
        }
        for (int16_t& v : r.situational) v = 0;
        for (int32_t i = 0; i < 8; ++i) r.battleTotals[i] = 0;
        r.word4492 = r.word4494 = r.word4496 = r.word6148 = 0;
        r.byte6131 = 0;
        // gCountDeployableMembers passes over members with a nonzero origin or flag8403; zeroing
        // both makes them eligible again.
        r.origin = 0;
        std::memset(r.statusValue, 0, sizeof r.statusValue);
        std::memset(r.statusTurns, 0, sizeof r.statusTurns);
        r.bytes8924[2] = 0;
        r.count8927 = 0;
        r.mTailByte(4482) = 0;
        std::memset(r.battleBytes, 0, 4);
        r.word8404 = 0;
        r.mTailByte(4483) = 0;
        r.mTailByte(4484) = 0;
        r.flag6129 = r.flag6130 = 0;
        r.flag8403 = 0;
        r.word9061.mSet(0);
        r.word9064 = 0;
        r.count9067 = 0;
        r.word9069.mSet(0);
        // Rises by one per cycle and stops at 200.
        if (r.battleCount < kBattleCountCap) ++r.battleCount;
        gForgetFormMagic(&r);
        gReleaseWeaponLinks(&r);
        gUpdateCharaWrapper(&r);
    }
    gRevertClass160();

    // The array order is the order of the moves. Each class is looked up again just before its
    // move, since an earlier move can shift the places, and only the first match in a list goes.
    static constexpr uint16_t kTailClasses[] = {30, 40, 50, 60, 80, 120, 100, 110, 130, 140, 150, 190, 210};
    for (uint16_t c : kTailClasses) {
        const int32_t i = FirstOfClass(work.roster, work.rosterCount, c);
        if (i >= 0) gMoveCharacterToTail(i, 0);
    }
    for (uint16_t c : kTailClasses) {
        const int32_t i = FirstOfClass(work.charas2, work.charas2Count, c);
        if (i >= 0) gMoveCharacterToTail(i, 1);
    }
    // The classes the later story lends: they go back to the tail, and the
    // flag that kept them off the roster count opens again for the new cycle.
    for (int32_t k = 0; k < gGetClassUnlockRowCount(); ++k) {
        const stcClassUnlockRow* row = gGetClassUnlockRow(k);
        // Rows with any other value here are left alone, both the character and the flag.
        if (row->newCycleValue != 1) continue;
        const uint16_t c = static_cast<uint16_t>(row->classId);
        const int32_t i = FirstOfClass(work.roster, work.rosterCount, c);
        if (i >= 0) {
            gMoveCharacterToTail(i, 0);
        } else {
            // The second list is searched only when the roster has nobody of this class.
            const int32_t j = FirstOfClass(work.charas2, work.charas2Count, c);
            if (j >= 0) gMoveCharacterToTail(j, 1);
        }
        // The flag is cleared whether or not a character was found; -1 means the row has no flag.
        if (row->rosterFlag != -1) gPutGameFlag(row->rosterFlag, 0);
    }
    ClearFlags(3312, 3312);
    ClearFlags(8651, 8651);
    ClearFlags(8612, 8612);

    for (int32_t i = 0; i < 400; ++i) {
        stcMapRecord& record = work.mapRecords[i];
        if (record.active == 0) continue;
        record.value48 = 0;
        record.bytes50[0] = record.bytes50[1] = 0;
        // Every active map was set to 0 just above; maps 101 to 103 are then put to 1 again.
        if (record.mapId >= 101 && record.mapId <= 103) record.value48 = 1;
        if (record.mapId == 104) CopyText(reinterpret_cast<char*>(record.bytes58), 64, gGetText(50204));
    }
    // Stops at 255 instead of going on, so a long series of cycles cannot run past the cap.
    if (work.cycleCount < kCycleCap) ++work.cycleCount;
    gRecordNewCycle();
    std::memset(reinterpret_cast<uint8_t*>(&work) + 1505532, 0, 32);
    WriteU16(&work, 1505342, 0);
    work.strengthLevel = 0;
    gPutGameFlag(2000, 1);
    if (epilogue) gPutGameFlag(2111, 1);
    gMarkMusicHeard(9);
    gResetCycleRecords();
    // Restores the stored cursor position of a new game, x 234, height -69 and z 456. No hook is
    // called, so only the saved values change here.
    work.fieldState[3] = 234;
    work.fieldState[4] = 456;
    WriteU16(&work, 1506114, static_cast<uint16_t>(-69));
    ClearFlags(3799, 3799);
    ClearFlags(1504, 1508);
    ClearFlags(2251, 2255);
}

// --------------------------------------------------------------- route flags

void gLockRouteFlags() {
    // Does nothing unless battle watch is on and its flag is still unset. The class 10 character
    // must also have reached level 500; 499 is not enough.
    if (!gIsBattleWatchOn() || gIsBattleWatchFlagSet()) return;
    const stcCharaRecord* leader = gFindRosterCharacterByClass(10);
    if (leader == nullptr || leader->level < 500) return;
    // With 2105 set, gUpdateRouteFlags returns at once, so the cleared route flags stay off until
    // a new cycle clears 2105.
    gPutGameFlag(2105, 1);
    ClearFlags(2100, 2104);
}

void gCheckRouteFlags() {
    // The lock is tried first so that the update after it already sees flag 2105.
    gLockRouteFlags();
    if (const stcCharaRecord* leader = gFindRosterCharacterByClass(10)) gUpdateRouteFlags(leader);
}

void gUpdateRouteFlags(const stcCharaRecord* record) {
    if (record == nullptr || gCheckGameFlag(2105) != 0 || record->classId != 10) return;
    // Cleared before the relations are read, so a route whose relation no longer holds loses its
    // flag.
    ClearFlags(2100, 2104);
    struct Route {
        uint16_t classId;
        uint16_t row;
        int32_t flag;
    };
    static constexpr Route kRoutes[] = {{20, 5, 2100}, {30, 2, 2103}, {40, 3, 2101}, {50, 7, 2102}, {60, 1, 2104}};
    const stcCharaRelation& rel = record->relation;
    for (int32_t j = 0; j < 8; ++j) {
        if (rel.active[j] == 0 || rel.state[j] == 0) continue;
        const stcCharaRecord* partner = FindPartner(rel.partner[j]);
        if (partner == nullptr) continue;
        // A route needs both the partner's class and the relation row: class 20 counts only with
        // row 5. Several relations may match, so more than one flag can be set when the loop ends.
        for (const Route& route : kRoutes)
            if (partner->classId == route.classId && rel.rowId[j] == route.row) gPutGameFlag(route.flag, 1);
    }
    // Leaves one route at most. The order here is the priority, with 2104 ahead of the rest: if
    // 2100 and 2103 are both set, 2100 stays.
    for (int32_t flag : {2104, 2100, 2101, 2102, 2103}) {
        if (gCheckGameFlag(flag) == 0) continue;
        ClearFlags(2100, 2104);
        gPutGameFlag(flag, 1);
        return;
    }
}

// ---------------------------------------------------------------- after load

void gApplyLoadedGameSettings() {
    stcGameWork& work = g_GameWork;
    // Counts and indices of an image from outside come back into their
    // arrays before anything below walks them.
    gCheckGameWork(&work);

    ApplySoundLevels(work, true);
    if (work.optionBytes[1] != 0) gStopAllVoices(0);
    // Same rule as in gResetOptionBytes: a 1 in byte 31 forces byte 30 on. Otherwise the loaded
    // byte 30 is kept and only passed on as 0 or 1.
    if (work.optionBytes[31] == 1) {
        work.optionBytes[30] = 1;
        anmSetDrawFlagMode(1);
    } else {
        anmSetDrawFlagMode(work.optionBytes[30] != 0 ? 1 : 0);
    }

    const float x = work.fieldState[3];
    const float z = work.fieldState[4];
    // The height is taken from the ground at x and z instead of from the saved data.
    g_Hooks->mPlaceCursor(x, gGetStandHeight(x, z), z);
    g_Hooks->mSetCursorFacing(work.fieldState[5]);
    gSetPartyLimits();

    const int32_t party = work.rosterCount < 0 ? 0 : work.rosterCount > kRosterSize ? kRosterSize : work.rosterCount;
    for (int32_t i = 0; i < party; ++i) {
        stcCharaRecord& r = work.roster[i];
        DropDuplicateForgottenMagic(&r);
        for (uint16_t& p : r.objectPassive) p = 0;
        r.objectValue = 0;
        r.objectKind = 0;
        RefreshCharacterTexts(&r, true);
        // Comes last for each member, after duplicates are dropped, object passives are zeroed and
        // aptitudes are refreshed, so the stats are built from the corrected record.
        gRecalcCharacter(&r, 1, 0);
    }
    const int32_t tail = work.tailGuestCount < 0 ? 0 : work.tailGuestCount > kRosterSize ? kRosterSize : work.tailGuestCount;
    // Tail guests sit at the end of the roster, so 3 of them means places 61 to 63. They get fresh
    // texts and aptitudes but no recalculation.
    for (int32_t i = kRosterSize - tail; i < kRosterSize; ++i) RefreshCharacterTexts(&work.roster[i], true);
    // Passing false here and for the guests below keeps the saved aptitudes of class 130.
    for (int32_t i = 0; i < work.charas2Count && i < kRosterSize; ++i)
        RefreshCharacterTexts(&work.charas2[i], false);
    for (int32_t i = 0; i < work.guestCount && i < kGuestCapacity; ++i)
        RefreshCharacterTexts(&work.guests[i].chara, false);

    int32_t capacity = 0;
    for (int32_t list : {kItemListBag, kItemListWarehouse}) {
        stcItemWork* items = gGetItemList(list, &capacity);
        // Walks the whole capacity and not just the filled part; empty places are harmless because
        // RefreshItemName skips item id 0.
        for (int32_t i = 0; items != nullptr && i < capacity; ++i) RefreshItemName(&items[i]);
    }
    for (stcItemWork& item : work.items64) RefreshItemName(&item);
    // The settings end by refreshing a screen made once; no screen here
    // keeps a copy of what they change (the texts are refreshed in their
    // records above), so nothing more is redrawn.
}

// ----------------------------------------------------------- before a save

void gPrepareSaveSummary() {
    // Fills the fields that describe a save: version, leader name and level, and story state. It
    // has to run before the work is written out.
    stcGameWork& work = g_GameWork;
    work.version = kGameWorkVersion;
    gSetPartyLimits();
    const int32_t leaderClass = gGetLeaderClassId();
    stcCharaRecord* leader = nullptr;
    int32_t last = -1;
    for (int32_t i = 0; i < work.rosterCount && i < kRosterSize; ++i) {
        last = i;
        if (leader == nullptr && work.roster[i].classId == leaderClass) leader = &work.roster[i];
    }
    // If nobody has the leader's class, the last member stands in: with five members that is place
    // 4. An empty roster leaves the stored name and level as they were.
    if (leader == nullptr && last >= 0) leader = &work.roster[last];
    gUpdateEquipLevelFlag();
    if (leader != nullptr) {
        // One byte longer than the field and zeroed, so a name that fills the whole field still
        // ends in a terminator.
        char name[sizeof leader->name + 1] = {};
        std::memcpy(name, leader->name, sizeof leader->name);
        CopyText(work.leaderName, sizeof work.leaderName, name);
        work.leaderLevel = leader->level;
    }
    const bool first = gCheckGameFlag(2001) != 0;
    const bool second = gCheckGameFlag(2002) != 0;
    // Both flags give 2 and the first alone gives 1. The second alone gives 0, the same as
    // neither.
    work.storyState = static_cast<uint8_t>(first && second ? 2 : first ? 1 : 0);
    // The cursor position is stored only while neither flag is set; otherwise the position saved
    // earlier stays. The casts drop fractions, so 234.7 is stored as 234.
    if (!first && !second) {
        float x = 0, y = 0, z = 0;
        g_Hooks->mGetCursorPosition(&x, &y, &z);
        gSetFieldPosition(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z),
                          static_cast<int16_t>(g_Hooks->mGetCursorFacing()));
    }
}
