/*
 * Answers questions about music tracks by joining two sources: read-only rows of raw bytes from
 * the music table, and one writable flag byte that each row points to by index. Both list builders
 * go through one shared walk that yields row numbers, not BGM ids, and the random count and pick
 * start from the owned list. Marking a track heard adds bits to the flag byte, while the new-game
 * reset overwrites it.
 */
#include "game/rt560e/rules/game/music_list.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_random.h"

namespace {

constexpr size_t kMusicPriceAt = 0, kMusicBgmAt = 8, kMusicInitialAt = 10, kMusicFlagIndexAt = 204;
// The flag index is the last field read from a row, so checking its two bytes against the row size
// covers the earlier fields too.
static_assert(kMusicFlagIndexAt + 2 <= stcMusicDat::kRowSize);

bool MusicOffered(int32_t a) { return a >= 0 && a <= 2; }

// A null list only counts; otherwise it needs room for kMusicListCapacity entries, where the walk
// stops. The keep test can be handed a null flag pointer and must cope with it.
template <class Keep>
int32_t MusicCollect(uint16_t* list, Keep keep) {
    int32_t count = 0;
    for (int32_t i = 0; i < gMusicRowCount() && count < kMusicListCapacity; ++i) {
        const uint8_t* row = gMusicRow(i);
        const int32_t a = gGetBgmAvailability(gMusicRowBgm(row));
        uint8_t* flags = gMusicRowFlags(row);
        if (a == 2 && flags != nullptr) *flags |= kMusicHeard;
        if (!MusicOffered(a) || !keep(flags)) continue;
        if (list != nullptr) list[count] = static_cast<uint16_t>(i);
        ++count;
    }
    return count;
}

}  // namespace

int32_t gMusicRowCount() { return g_MusicDat.mRows != nullptr ? g_MusicDat.mCount : 0; }

const uint8_t* gMusicRow(int32_t index) {
    if (index < 0 || index >= gMusicRowCount()) return nullptr;
    return g_MusicDat.mRows[index].mBytes;
}

int64_t gMusicRowPrice(const uint8_t* row) {
    if (row == nullptr) return 0;
    int64_t v;
    std::memcpy(&v, row + kMusicPriceAt, sizeof v);
    return v;
}

int32_t gMusicRowBgm(const uint8_t* row) { return row != nullptr ? Zant::Core::ReadU16(row + kMusicBgmAt) : 0; }

uint8_t* gMusicRowFlags(const uint8_t* row) {
    if (row == nullptr) return nullptr;
    // The index is read as signed, so a stored 0xFFFF becomes -1, meaning no flag byte.
    return gMusicFlagByte(static_cast<int16_t>(Zant::Core::ReadU16(row + kMusicFlagIndexAt)));
}

int32_t gGetBgmAvailability(int32_t bgmId) { return bgmId == 0 ? -1 : 0; }

int32_t gBuildOfferedMusicList(uint16_t* list) {
    return MusicCollect(list, [](const uint8_t*) { return true; });
}

int32_t gBuildOwnedMusicList(uint16_t* list) {
    return MusicCollect(list, [](const uint8_t* flags) { return flags != nullptr && (*flags & kMusicBought) != 0; });
}

int32_t gCountRandomMusicPool() {
    uint16_t list[kMusicListCapacity];
    const int32_t n = gBuildOwnedMusicList(list);
    int32_t pool = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* row = gMusicRow(list[i]);
        const uint8_t* flags = gMusicRowFlags(row);
        // No null test is needed on the flags, since the owned list keeps a row only if it has a
        // flag byte.
        if (gMusicRowBgm(row) != kMusicRandomBgm && (*flags & kMusicLeftOut) == 0) ++pool;
    }
    return pool;
}

int32_t gPickRandomMusic() {
    uint16_t list[kMusicListCapacity];
    int32_t ids[kMusicListCapacity];
    const int32_t n = gBuildOwnedMusicList(list);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* row = gMusicRow(list[i]);
        // This must stay the same filter as in gCountRandomMusicPool, or the count and the pick
        // would disagree.
        if (gMusicRowBgm(row) == kMusicRandomBgm || (*gMusicRowFlags(row) & kMusicLeftOut) != 0) continue;
        ids[count++] = gMusicRowBgm(row);
    }
    return count > 0 ? ids[gRand(count)] : 0;
}

void gMusicListMarkHeard(int32_t bgmId) {
    switch (bgmId) {
        // The twins are not cases themselves, so the recursion goes one level deep.
        case 102: gMusicListMarkHeard(112); break;
        case 104: gMusicListMarkHeard(114); break;
        case 175: gMusicListMarkHeard(179); break;
        case 183: gMusicListMarkHeard(194); break;
        default: break;
    }
    // Without this, a row whose BGM id is 0 would match and be marked.
    if (bgmId == 0) return;
    for (int32_t i = 0; i < gMusicRowCount(); ++i) {
        const uint8_t* row = gMusicRow(i);
        if (gMusicRowBgm(row) != bgmId) continue;
        uint8_t* flags = gMusicRowFlags(row);
        if (flags == nullptr) return;
        *flags |= kMusicHeard;
        static constexpr int32_t kOwnedAtOnce[] = {13,  15,  19,  56,  101, 111, 120, 157, 159,
                                                   168, 171, 177, 182, 193, 198, 202, 204};
        for (const int32_t id : kOwnedAtOnce) {
            if (id == bgmId) *flags |= kMusicBought;
        }
        return;
    }
}

void gResetMusicFlags() {
    for (int32_t i = 0; i < gMusicRowCount(); ++i) {
        const uint8_t* row = gMusicRow(i);
        // Plain assignment, so heard and bought bits from earlier play are dropped unless the
        // initial byte has them.
        if (uint8_t* flags = gMusicRowFlags(row)) *flags = row[kMusicInitialAt];
    }
}

bool gListMusicRowForEditor(int32_t bgmId, int32_t rowIndex) {
    const int32_t a = gGetBgmAvailability(bgmId);
    if (a == 2) {
        if (uint8_t* flags = gMusicRowFlags(gMusicRow(rowIndex))) *flags |= kMusicHeard;
    }
    return MusicOffered(a);
}
