/*
 * Keeps the obtained ship parts in the game work's ship block, together with the story flags that
 * follow from holding them, and owns the deck grid. Entries are copied in and out by index;
 * obtaining fills the first free slot and removing shifts the later ones down. That packing
 * matters because gHasShipPart and gSortShipParts look only at the first shipPartCount entries.
 */
#include "game/rt560e/game/gamefuncs/ship_parts.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"

uint8_t g_ShipPartGrid[kShipGridSide * kShipGridSide];

void gClearShipPartGrid() { std::memset(g_ShipPartGrid, kNoShipDeck, sizeof g_ShipPartGrid); }

namespace {

// The grid holds no deck before the first map is made.
[[maybe_unused]] const bool kShipPartGridStartsClear = (gClearShipPartGrid(), true);

void NoEncyclopedia(uint16_t) {}

constexpr size_t kRowId = 0;
constexpr size_t kRowSkillKind = 352;
constexpr size_t kRowMaxLevel = 353;
constexpr size_t kRowStoryFlag = 612;
constexpr size_t kSkillRowId = 2;
constexpr size_t kSkillRowKind = 4;

// Clamps the saved count to 0 through kShipPartCapacity, so a bad value cannot drive a loop past
// the block.
int32_t StoredCount() {
    const int32_t n = g_GameWork.shipPartCount;
    if (n < 0) return 0;
    return n < kShipPartCapacity ? n : kShipPartCapacity;
}

// A skill of the kind, drawn among the ShipPartsSkill.dat rows that have it;
// 0 when none does.
int32_t PickSkill(uint8_t kind) {
    // Two passes: count the matching rows, then walk to the drawn one. For kinds 1, 2, 1, 1 and a
    // wanted kind of 1, k is 3, and a draw of 2 picks the last row.
    int32_t k = 0;
    for (uint32_t i = 0; i < g_ShipPartsSkillData.mCount; ++i) {
        if (g_ShipPartsSkillData.mRows[i].mBytes[kSkillRowKind] == kind) ++k;
    }
    if (k == 0) return 0;
    int32_t pick = gRand(k);
    for (uint32_t i = 0; i < g_ShipPartsSkillData.mCount; ++i) {
        const uint8_t* row = g_ShipPartsSkillData.mRows[i].mBytes;
        // The kind is tested first, so pick counts down on matching rows only.
        if (row[kSkillRowKind] == kind && pick-- == 0) return Zant::Core::ReadU16(row + kSkillRowId);
    }
    return 0;
}

bool AllSet(int32_t first, int32_t last) {
    for (int32_t flag = first; flag <= last; ++flag) {
        if (!gCheckGameFlag(flag)) return false;
    }
    return true;
}

}  // namespace

void (*g_RegisterShipPartInEncyclopedia)(uint16_t partId) = NoEncyclopedia;

const uint8_t* gFindShipPartRow(uint16_t partId) {
    if (g_ShipPartsData.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_ShipPartsData.mCount; ++i) {
        const uint8_t* row = g_ShipPartsData.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row + kRowId) == partId) return row;
    }
    return nullptr;
}

stcShipPartEntry gGetShipPartEntry(int32_t i) {
    // An index out of range gives a zeroed entry, which callers see as not in use.
    stcShipPartEntry entry{};
    if (i >= 0 && i < kShipPartCapacity) std::memcpy(&entry, g_GameWork.shipBlock + i * sizeof entry, sizeof entry);
    return entry;
}

void gSetShipPartEntry(int32_t i, const stcShipPartEntry& entry) {
    if (i >= 0 && i < kShipPartCapacity) std::memcpy(g_GameWork.shipBlock + i * sizeof entry, &entry, sizeof entry);
}

int32_t gObtainShipPart(uint16_t partId) {
    const uint8_t* row = gFindShipPartRow(partId);
    if (row == nullptr) return 0;
    // Runs before the check for a part already held, so a repeated part is registered again too.
    g_RegisterShipPartInEncyclopedia(partId);
    for (int32_t i = 0; i < kShipPartCapacity; ++i) {
        const stcShipPartEntry entry = gGetShipPartEntry(i);
        if (entry.inUse == 1 && entry.partId == partId) return 0;
    }
    gPutGameFlag(Zant::Core::ReadU16(row + kRowStoryFlag), 1);
    // Has to follow the write of this part's own flag, which may be the one that completes 4250 to
    // 4255, and precede gShipPartSetBonus, which reads 3220.
    if (AllSet(4250, 4255)) gPutGameFlag(3220, 1);
    gShipPartSetBonus();

    // The block ends the scan as much as the table does: a part more than
    // the 300 entries hold is not obtained.
    int32_t passed = 0;
    for (int32_t i = 0; i < kShipPartCapacity; ++i) {
        stcShipPartEntry entry = gGetShipPartEntry(i);
        if (entry.inUse == 1) {
            // Counts in-use entries against the table's rows: with 40 rows, the 40th in-use entry
            // ends the scan without adding anything.
            if (++passed >= g_ShipPartsData.mCount) return 0;
            continue;
        }
        // Starting from a zeroed entry keeps stale bytes, padding included, out of the saved
        // block.
        entry = stcShipPartEntry{};
        entry.inUse = 1;
        entry.partId = partId;
        entry.skillId = PickSkill(row[kRowSkillKind]);
        // The maximum is read as a signed byte and a negative one counts as 0. A maximum of 5
        // draws gRand(6).
        const int32_t maxLevel = static_cast<int8_t>(row[kRowMaxLevel]);
        entry.level = static_cast<uint8_t>(gRand((maxLevel > 0 ? maxLevel : 0) + 1));
        gSetShipPartEntry(i, entry);
        if (g_GameWork.shipPartCount < kShipPartCapacity) ++g_GameWork.shipPartCount;
        return 1;
    }
    return 0;
}

void gRemoveShipPart(uint16_t partId) {
    int32_t at = -1;
    for (int32_t i = 0; i < kShipPartCapacity && at < 0; ++i) {
        const stcShipPartEntry entry = gGetShipPartEntry(i);
        if (entry.inUse == 1 && entry.partId == partId) at = i;
    }
    if (at < 0) return;
    // Moves each later entry down one slot, keeping their order. Removing entry 2 of 0 to 4 copies
    // 3 to 2 and 4 to 3, then clears slot 4, which would otherwise hold the last part twice.
    int32_t last = at;
    while (last + 1 < kShipPartCapacity && gGetShipPartEntry(last + 1).inUse == 1) {
        gSetShipPartEntry(last, gGetShipPartEntry(last + 1));
        ++last;
    }
    gSetShipPartEntry(last, stcShipPartEntry{});
    if (g_GameWork.shipPartCount > 0) --g_GameWork.shipPartCount;
    gOnShipPartRemoved(partId);
}

void gOnShipPartRemoved(uint16_t partId) {
    const uint8_t* row = gFindShipPartRow(partId);
    // Column 612 is the one gObtainShipPart reads as kRowStoryFlag, so the flag cleared here is
    // the flag set there.
    if (row != nullptr) gPutGameFlag(Zant::Core::ReadU16(row + 612), 0);
}

bool gHasShipPart(uint16_t partId) {
    for (int32_t i = 0; i < StoredCount(); ++i) {
        const stcShipPartEntry entry = gGetShipPartEntry(i);
        if (entry.inUse == 1 && entry.partId == partId) return true;
    }
    return false;
}

void gSortShipParts() {
    const int32_t n = StoredCount();
    // A bubble sort: each pass carries the largest remaining id to the end, so n - 1 passes are
    // enough. Ids 30, 10, 20 become 10, 20, 30 in the first pass.
    for (int32_t pass = 0; pass + 1 < n; ++pass) {
        for (int32_t i = 0; i + 1 < n; ++i) {
            const stcShipPartEntry a = gGetShipPartEntry(i);
            const stcShipPartEntry b = gGetShipPartEntry(i + 1);
            if (a.inUse == 1 && b.inUse == 1 && b.partId < a.partId) {
                gSetShipPartEntry(i, b);
                gSetShipPartEntry(i + 1, a);
            }
        }
    }
}

void gShipPartSetBonus() {
    // Only ever sets 2060; it is not cleared here when either condition is off.
    if (gCheckGameFlag(1954) && gCheckGameFlag(3220)) gPutGameFlag(2060, 1);
}
