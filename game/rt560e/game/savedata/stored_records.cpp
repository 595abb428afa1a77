/*
 * Goes over the maps, the town and the crews of a loaded game and empties those whose stored
 * counts do not fit their arrays. For each record the counts are gathered beside their limits, the
 * first bad one is put into words, and the record is reported, cleared and added to the result.
 * Records are judged one by one, so a bad one does not affect its neighbours.
 */
#include "game/rt560e/game/savedata/stored_records.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/game/game_work.h"

namespace {

// `most` is the array's size and is itself allowed, since a count equal to it means a full array.
struct Count {
    const char* name;
    int32_t value;
    int32_t most;
};

// The first count of the record outside its array, written into `what`;
// false when all fit.
template <size_t N>
bool FindBadCount(const Count (&counts)[N], char* what, size_t size) {
    for (const Count& c : counts) {
        if (c.value >= 0 && c.value <= c.most) continue;
        std::snprintf(what, size, "its %s %d is outside 0-%d", c.name, static_cast<int>(c.value),
                      static_cast<int>(c.most));
        return true;
    }
    // `what` is left unwritten here, so callers may read it only after a true answer.
    return false;
}

void Report(const char* file, const char* record, int32_t index, const char* what) {
    std::fprintf(stderr, "save: \"%s\": the stored %s %d is damaged (%s); it is left out, the rest of the game is loaded\n",
                 file != nullptr ? file : "", record, static_cast<int>(index), what);
}

}  // namespace

int32_t gRefuseDamagedStoredRecords(stcGameWork* work, const char* file) {
    if (work == nullptr) return 0;
    int32_t refused = 0;
    char what[96];
    for (int32_t i = 0; i < kEditedMapCount; ++i) {
        stcEditedMap& map = work->editedMaps[i];
        const Count counts[] = {{"part count", map.partCount, kEditedMapParts},
                                {"object count", map.objectCount, kEditedMapObjects},
                                {"character count", map.characterCount, kEditedMapCharacters},
                                {"symbol count", map.geoSymbolCount, kEditedMapGeoSymbols},
                                {"panel count", map.panelCount, kEditedMapGeoPanels}};
        if (!FindBadCount(counts, what, sizeof what)) continue;
        Report(file, "map", i + 1, what);
        map.mClearSlot();
        ++refused;
    }
    stcTownRecord& town = work->TownRecord;
    const Count townCounts[] = {{"part count", town.mPartCount, kTownRecordParts},
                                {"object count", town.mObjectCount, kTownRecordObjects},
                                {"unit count", town.mUnitCount, kTownRecordUnits}};
    // An unstored town is passed over whatever its counts say. Zeroing a refused one also clears
    // mStored, so it then reads as not stored.
    if (town.mStored != 0 && FindBadCount(townCounts, what, sizeof what)) {
        Report(file, "town", 1, what);
        std::memset(static_cast<void*>(&town), 0, sizeof town);
        ++refused;
    }
    for (int32_t i = 0; i < kPirateCrewCount; ++i) {
        clsPirate& crew = work->pirates[i];
        const Count counts[] = {{"member count", crew.mMemberCount, kPirateMemberCount}};
        if (!FindBadCount(counts, what, sizeof what)) continue;
        Report(file, "crew", i + 1, what);
        // Zeroing raw bytes is only valid while clsPirate stays plain data.
        std::memset(static_cast<void*>(&crew), 0, sizeof crew);
        ++refused;
    }
    return refused;
}
