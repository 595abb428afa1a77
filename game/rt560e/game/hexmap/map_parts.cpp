// The map part data file, the part lookups and the random floor helpers.

#include "game/rt560e/game/hexmap/map_parts.h"

#include <algorithm>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "core/memory/async_memory.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/database/bound_tables.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/reserved_areas.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

// The level the points mode maps floors to. gSetFloorTemplateLevel writes it and
// gRestoreFloorTemplateLevel replaces it with g_SavedFloorLevel, each only while the
// kFlagModePoints flag is set.
int16_t g_FloorTemplateLevel = 0;
int16_t g_SavedFloorLevel = 0;
// Zero doubles as "not found yet": mIndexPartsByType fills it only while it is 0, so a value found
// earlier survives a later indexing.
int16_t g_FirstTypedPart = 0;

namespace {

constexpr int32_t kFlagModePoints = 3434;
// Upper bound on the textures one call of step 3 creates, which spreads a long list over several
// calls.
constexpr int32_t kTexturesPerCall = 20;
constexpr int32_t kPartTextureKind = 2;
// Twice kInner: a border of 24 cells on both sides of the floor, so a floor of 80 cells has 32
// inner ones.
constexpr int32_t kFloorMargin = 48;
constexpr int32_t kInner = 24;

// The reader's state between the steps of one read.
struct PartTextureEntry {
    // Bytes of this texture in the member; the texture files follow each other in table order,
    // with no offsets of their own.
    uint32_t size;
    int16_t row;
    int16_t column;
};
// One state serves every read, so two part data files cannot be read in turns; step 0 starts it
// afresh.
struct PartReadState {
    // Byte offset in the member. Only ReadMember moves it, which is why the steps must run in
    // order and none may be repeated except the last.
    uint32_t position = 0;
    PartTextureEntry textures[kPartTextureCapacity] = {};
    int32_t textureCount = 0;
    int32_t nextTexture = 0;
    // Sticky: once set, each later step returns -1 until step 0 clears the state.
    bool damaged = false;
};
PartReadState g_PartRead;

int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
int32_t ReadS32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

// Reads `size` bytes of the member at the reader's position, which it
// advances; false when they are not all inside the member or the read fails.
bool ReadMember(clsFileBase* archive, const char* member, void* out, uint32_t size) {
    const int32_t total = archive->mGetSize(member);
    // The sum is taken in 64 bits, so a huge size from the file cannot wrap round and pass the
    // test.
    if (total < 0 || static_cast<uint64_t>(g_PartRead.position) + size > static_cast<uint64_t>(total)) return false;
    if (size == 0) return true;
    if (!archive->mRead(member, out, size, static_cast<int32_t>(g_PartRead.position))) return false;
    // The read is waited for here, so callers can use the bytes at once, and the position moves
    // only after that.
    tovWaitFileIdle(archive);
    g_PartRead.position += size;
    return true;
}

bool ReadWord(clsFileBase* archive, const char* member, uint32_t* value) {
    uint8_t bytes[4];
    if (!ReadMember(archive, member, bytes, sizeof bytes)) return false;
    *value = ReadU32(bytes);
    return true;
}

// Hands the block to the asynchronous memory's free queue when there is one and frees it at once
// otherwise. Null is ignored.
void FreeLater(void* block) {
    if (block == nullptr) return;
    if (g_AsyncMemory) {
        g_AsyncMemory->queueFree(block, true);
    } else {
        tovMemFree(block);
    }
}

// Bytes of a table row, or null outside the table. Loops bounded by gPartRowCount can use the
// result unchecked, since that count is 0 without rows.
const uint8_t* PartRow(int32_t row) {
    if (row < 0 || row >= g_RMDungeonDat.mCount || g_RMDungeonDat.mRows == nullptr) return nullptr;
    return g_RMDungeonDat.mRows[row].mBytes;
}

}  // namespace

// ---- the part table ------------------------------------------------------------------

int32_t gPartRowCount() { return g_RMDungeonDat.mRows != nullptr ? g_RMDungeonDat.mCount : 0; }

// The id is unsigned, 0 to 65535, so -1 can only mean that there is no such row.
int32_t gPartRowId(int32_t row) {
    const uint8_t* r = PartRow(row);
    return r != nullptr ? ReadU16(r + kPartRowId) : -1;
}

int32_t gPartRowType(int32_t row) {
    const uint8_t* r = PartRow(row);
    return r != nullptr ? ReadS16(r + kPartRowType) : -1;
}

// Duplicate ids resolve to the lowest row; an unknown id gives -1.
int32_t gFindPartRow(int32_t id) {
    for (int32_t i = 0; i < gPartRowCount(); ++i)
        if (gPartRowId(i) == id) return i;
    return -1;
}

// Returns a part id, not a row. With weights 2, 0 and 3 the total is 5; a draw of 3 misses row 0
// and becomes 1, passes the zero weight of row 1 and lands on row 2. A row of weight 0 is
// therefore not picked by the walk. A bad column, or a walk that finds nothing, falls back to the
// id of row 0.
int32_t gPickWeightedPart(int32_t column) {
    // One draw over the running total: the row the list of weight entries
    // a row would have picked, with no list to fill.
    if (column < 0 || column >= kPartWeightColumns) return gPartRowId(0);
    int32_t total = 0;
    for (int32_t i = 0; i < gPartRowCount(); ++i) total += PartRow(i)[kPartRowWeights + column];
    int32_t pick = gRand(total);
    for (int32_t i = 0; i < gPartRowCount(); ++i) {
        const int32_t weight = PartRow(i)[kPartRowWeights + column];
        if (pick < weight) return gPartRowId(i);
        pick -= weight;
    }
    return gPartRowId(0);
}

// ---- route records --------------------------------------------------------------------

int32_t gRouteRecordCount() {
    return g_RandomDungeonRoutes.mRecords != nullptr ? static_cast<int32_t>(g_RandomDungeonRoutes.mCount) : 0;
}

// The returned pointer refers to the loaded table itself, so it is good only as long as that table
// stays loaded.
const uint8_t* gRouteRecord(int32_t index) {
    if (index < 0 || index >= gRouteRecordCount()) return nullptr;
    return g_RandomDungeonRoutes.mRecords + static_cast<uint64_t>(index) * kRouteRecordSize;
}

int32_t gRouteGroupCount() { return g_RouteTable.mEntries != nullptr ? g_RouteTable.mBreakCount : 0; }

// Breaks hold the last record of each group, and the record after a break is skipped. With breaks
// 4 and 9, group 0 is records 0 to 4 and group 1 is 6 to 9. The upper end is not checked here, so
// the caller passes a group inside the table, as GroupOfLevel arranges.
int32_t gRouteGroupFirst(int32_t group) {
    if (group <= 0) return 0;
    return g_RouteTable.mBreaks[group - 1] + 2;
}

// Returns -1 for a group outside the table, which makes a loop from first to last run zero times.
int32_t gRouteGroupLast(int32_t group) {
    if (group < 0 || group >= gRouteGroupCount()) return -1;
    return g_RouteTable.mBreaks[group];
}

namespace {

// Levels 1 to 10 are group 0, 11 to 20 group 1, and so on; levels past the table use its last
// group. Without a table the count is 0 and the result is still 0, so the callers need no check
// for a negative group.
int32_t GroupOfLevel(int32_t level) {
    int32_t group = (level - 1) / 10;
    if (group >= gRouteGroupCount()) group = gRouteGroupCount() - 1;
    return group < 0 ? 0 : group;
}

}  // namespace

// Weighted draw over the records of the level's group, returning a record index or -1 when the
// group has none. The weight is byte 14 plus one, so a record with 0 there still has one chance.
// Both loops must use the same weight and skip the same null records, or the draw and the walk
// disagree.
int32_t gPickRouteByFloor(int32_t level) {
    const int32_t group = GroupOfLevel(level);
    const int32_t first = gRouteGroupFirst(group), last = gRouteGroupLast(group);
    int32_t total = 0;
    for (int32_t i = first; i <= last; ++i)
        if (const uint8_t* r = gRouteRecord(i)) total += r[14] + 1;
    if (total == 0) return -1;
    int32_t pick = gRand(total);
    for (int32_t i = first; i <= last; ++i) {
        const uint8_t* r = gRouteRecord(i);
        if (r == nullptr) continue;
        if (pick < r[14] + 1) return i;
        pick -= r[14] + 1;
    }
    return -1;
}

int32_t gGetRouteGroupSize(int32_t level) {
    // Keeps g at 1 or above, so the g - 1 below stays inside the breaks.
    if (level < 10) return 0;
    const int32_t g = level / 10;
    if (g >= gRouteGroupCount()) return 0;
    return g_RouteTable.mBreaks[g] - g_RouteTable.mBreaks[g - 1];
}

// ---- floor size and template level ----------------------------------------------------

void gRollFloorSize(int32_t* size, int32_t kind, int32_t route) {
    // Kinds 6 and 7 are fixed at 80 by 80 and need no route. For kind 8, an unknown kind or a
    // missing record the caller's size is left as it came, and is still passed on to the
    // environment at the end; the caller must therefore have filled it in.
    const uint8_t* r = gRouteRecord(route);
    if (size == nullptr) return;
    if (kind == 6 || kind == 7) {
        size[0] = size[1] = 80;
    } else if (kind >= 0 && kind <= 9 && kind != 8 && r != nullptr) {
        int32_t baseW = r[2], baseD = r[3];
        // In the points mode the base shrinks to 80 percent, but the random part does not. Base 40
        // with a draw of 5 gives 32 + 5 + 48 = 85 instead of 40 + 5 + 48 = 93. Kinds 2, 3 and 4
        // keep the full base.
        const bool scaled = kind != 2 && kind != 3 && kind != 4 && gCheckGameFlag(kFlagModePoints) != 0;
        // Width is drawn before depth; swapping the two would change the floors a given random
        // sequence produces.
        const int32_t w = gRand(r[4]);
        const int32_t d = gRand(r[5]);
        if (scaled) {
            size[0] = static_cast<int32_t>(static_cast<float>(baseW) * 0.8f + static_cast<float>(w)) + kFloorMargin;
            size[1] = static_cast<int32_t>(static_cast<float>(baseD) * 0.8f + static_cast<float>(d)) + kFloorMargin;
        } else {
            size[0] = baseW + w + kFloorMargin;
            size[1] = baseD + d + kFloorMargin;
        }
        // The floor fits the grids: its cells and their border row.
        if (size[0] > kHexMapCells) size[0] = kHexMapCells;
        if (size[1] > kHexMapCells) size[1] = kHexMapCells;
    }
    gSetEnvMapSize(&g_EnvLayers, size[0], size[1]);
}

void gSetFloorTemplateLevel() {
    if (gCheckGameFlag(kFlagModePoints) == 0) return;
    const int32_t level = gGetRandomFloorLevel();
    // The real level is kept before the mapping, for gRestoreFloorTemplateLevel to put back.
    g_SavedFloorLevel = static_cast<int16_t>(level);
    // Splits the level into its last digit and its tens. Level 47 gives template 4, and level 39,
    // ending in 9, gives 9. Level 95 gives 8, because tens ending in 9 step down by one and leave
    // the 9 to levels that end in 9.
    const int32_t r = level % 10, c = level / 10;
    int32_t t;
    int32_t cap;
    if (r == 9 && c < 10) {
        t = 9;
        cap = 99;
    } else if (r == 9 && c % 10 == 0) {
        t = c + 9;
        cap = 98;
    } else if (r == 9) {
        t = 10 * (c / 10) + 9;
        cap = 99;
    } else {
        t = c % 10 == 9 ? c - 1 : c;
        cap = 98;
    }
    if (level <= 0) t = 1;
    if (level > cap) t = cap;
    g_FloorTemplateLevel = static_cast<int16_t>(t);
}

// Puts back the floor level itself, not the template level that was in force before the last
// gSetFloorTemplateLevel.
void gRestoreFloorTemplateLevel() {
    if (gCheckGameFlag(kFlagModePoints) != 0) g_FloorTemplateLevel = g_SavedFloorLevel;
}

// ---- the part data file ---------------------------------------------------------------

int32_t clsHexMap::mReadPartDataStep(clsFileBase* archive, const char* member, int32_t step, uint32_t* offsets) {
    if (archive == nullptr || member == nullptr || !tovIsFileIdle(archive) || step < 0 || step > 3) return -1;
    if (step == 0) {
        g_PartRead = PartReadState{};
        // Also frees the previous part data block, so this must come before step 0 allocates a new
        // one.
        mReleasePartTextures();
        m_partRecordCount = 0;
        m_partInfoCount = 0;
        m_partDataSize = 0;
        std::memset(m_partRecords, 0, sizeof m_partRecords);
    }
    if (g_PartRead.damaged) return -1;
    // Drops the records so that lookups find no half-read parts. The data block and the textures
    // already made stay allocated until the next mReleasePartTextures.
    auto damaged = [&]() {
        g_PartRead.damaged = true;
        m_partRecordCount = 0;
        std::memset(m_partRecords, 0, sizeof m_partRecords);
        return -1;
    };
    switch (step) {
        case 0: {
            uint32_t a = 0, n = 0, s = 0;
            // Each count is checked against its capacity before it sizes a read, because the
            // targets are fixed arrays and the products are only 32 bits wide.
            if (!ReadWord(archive, member, &a) || a > static_cast<uint32_t>(kPartInfoCapacity)) return damaged();
            if (!ReadMember(archive, member, m_partDataRecords, a * kPartInfoSize)) return damaged();
            m_partInfoCount = static_cast<int32_t>(a);
            if (!ReadWord(archive, member, &n) || n > static_cast<uint32_t>(kPartRecordCapacity)) return damaged();
            if (!ReadWord(archive, member, &s) || offsets == nullptr) return damaged();
            uint8_t raw[4 * kPartRecordCapacity];
            if (!ReadMember(archive, member, raw, 4 * n)) return damaged();
            for (uint32_t j = 0; j < n; ++j) offsets[j] = ReadU32(raw + 4 * j);
            // The block must be inside the member before it is allocated.
            const int32_t total = archive->mGetSize(member);
            if (static_cast<uint64_t>(g_PartRead.position) + s > static_cast<uint64_t>(total)) return damaged();
            // An empty block still gets one byte, so a null result can only mean that the
            // allocation failed.
            m_partData = static_cast<uint8_t*>(tovMemAlloc(s > 0 ? s : 1, 16, "c_hexmap", __LINE__));
            if (m_partData == nullptr) return damaged();
            if (!ReadMember(archive, member, m_partData, s)) return damaged();
            m_partDataSize = s;
            // Set last, once the block is in memory. Until step 1 fills the pointers, mPartRecord
            // returns null for these indices.
            m_partRecordCount = static_cast<int32_t>(n);
            return 0;
        }
        case 1: {
            if (offsets == nullptr) return damaged();
            for (int32_t j = 0; j < m_partRecordCount; ++j) {
                // Each record, head and terrain data, lies inside the block.
                const uint64_t at = offsets[j];
                // The head must be inside the block before the extents at bytes 8 and 10 are read
                // from it.
                if (at + kPartRecordHead > m_partDataSize) return damaged();
                const uint8_t* record = m_partData + at;
                const int32_t pw = ReadS16(record + 8), pd = ReadS16(record + 10);
                // Bounds both extents first, so a negative one cannot turn into a huge cell count
                // in the unsigned product.
                if (pw < 0 || pd < 0 || pw > kHexMapMaxCells || pd > kHexMapMaxCells) return damaged();
                const uint64_t cells = static_cast<uint64_t>(pw) * static_cast<uint64_t>(pd);
                // Behind the head come one stcHexVertex and two more bytes per cell: a part of 4
                // by 3 cells needs room for 12 of each.
                if (at + kPartRecordHead + cells * (sizeof(stcHexVertex) + 2) > m_partDataSize) return damaged();
                // Points into m_partData, so the record lives exactly as long as that block.
                m_partRecords[j] = record;
            }
            return 0;
        }
        // Reads the table of 8-byte entries, a size followed by a row and a column, and checks all
        // of it before any texture is made.
        case 2: {
            uint32_t t = 0;
            if (!ReadWord(archive, member, &t) || t > static_cast<uint32_t>(kPartTextureCapacity)) return damaged();
            uint8_t raw[8 * kPartTextureCapacity];
            if (!ReadMember(archive, member, raw, 8 * t)) return damaged();
            uint64_t files = 0;
            for (uint32_t k = 0; k < t; ++k) {
                PartTextureEntry& e = g_PartRead.textures[k];
                e.size = ReadU32(raw + 8 * k);
                e.row = ReadS16(raw + 8 * k + 4);
                e.column = ReadS16(raw + 8 * k + 6);
                if (e.row < 0 || e.row >= kPartTextureRows || e.column < 0 || e.column >= kPartTextureColumns)
                    return damaged();
                // Summed in 64 bits, so many large sizes cannot wrap and slip past the test
                // against the member's size.
                files += e.size;
            }
            const int32_t total = archive->mGetSize(member);
            if (g_PartRead.position + files > static_cast<uint64_t>(total)) return damaged();
            g_PartRead.textureCount = static_cast<int32_t>(t);
            m_partTextureCount = static_cast<int32_t>(t);
            g_PartRead.nextTexture = 0;
            return 0;
        }
        // Step 3 creates at most kTexturesPerCall textures and remembers where it stopped. With 45
        // textures three calls return 0, 0 and 1; with none the first call returns 1.
        default: {
            for (int32_t made = 0; made < kTexturesPerCall && g_PartRead.nextTexture < g_PartRead.textureCount;
                 ++made) {
                const PartTextureEntry& e = g_PartRead.textures[g_PartRead.nextTexture];
                void* buffer = tovMemAlloc(e.size > 0 ? e.size : 1, 16, "c_hexmap", __LINE__);
                if (buffer == nullptr || !ReadMember(archive, member, buffer, e.size)) {
                    // The buffer is still owned here when the read fails, so it is freed before
                    // leaving.
                    if (buffer != nullptr) tovMemFree(buffer);
                    return damaged();
                }
                clsTovTexture*& slot = m_partTextures[e.row][e.column];
                // Two entries may name the same row and column; the later one wins and the earlier
                // texture is released instead of lost.
                if (slot != nullptr) tovReleaseTexture(slot);
                slot = tovCreateTexture(buffer, kPartTextureKind, member, 0, e.size);
                FreeLater(buffer);
                ++g_PartRead.nextTexture;
            }
            return g_PartRead.nextTexture < g_PartRead.textureCount ? 0 : 1;
        }
    }
}

// The record pointers lead into the part data block, so they are cleared together with it.
// Pointers and counts are reset as well, which makes a second call harmless.
void clsHexMap::mReleasePartTextures() {
    for (auto& row : m_partTextures)
        for (clsTovTexture*& texture : row) {
            if (texture != nullptr) tovReleaseTexture(texture);
            texture = nullptr;
        }
    if (m_partData != nullptr) tovMemFree(m_partData);
    m_partData = nullptr;
    m_partDataSize = 0;
    m_partRecordCount = 0;
    std::memset(m_partRecords, 0, sizeof m_partRecords);
}

const uint8_t* clsHexMap::mPartRecord(int32_t index) const {
    if (index < 0 || index >= m_partRecordCount) return nullptr;
    return m_partRecords[index];
}

// Types come from the records, not from the part table, so this runs after step 1 has set the
// pointers. Parts of type 4 and above are left out of the lists, and each list stops at 255
// entries; the counts are rebuilt on every call.
void clsHexMap::mIndexPartsByType() {
    std::memset(m_partTypeCounts, 0, sizeof m_partTypeCounts);
    for (int32_t i = 0; i < m_partRecordCount; ++i) {
        const uint8_t* record = mPartRecord(i);
        if (record == nullptr) continue;
        const uint16_t type = ReadU16(record + 2);
        if (type < 4 && m_partTypeCounts[type] < 255) m_partsByType[type][m_partTypeCounts[type]++] = static_cast<int16_t>(i);
        if (g_FirstTypedPart == 0 && type != 0) g_FirstTypedPart = static_cast<int16_t>(i);
    }
}

// ---- lookups --------------------------------------------------------------------------

namespace {

// The record of the first of the table's rows whose record has the id.
int32_t RecordOfId(const clsHexMap& map, int32_t id) {
    for (int32_t i = 0; i < gPartRowCount(); ++i) {
        const uint8_t* record = map.mPartRecord(i);
        if (record == nullptr) return -1;
        if (ReadS32(record + 16) == id) return i;
    }
    return -1;
}

}  // namespace

// Unlike the getters below, which return -1 quietly, this one also reports an assertion when the
// id is unknown.
int32_t clsHexMap::mFindPartIndex(int32_t id) const {
    const int32_t i = RecordOfId(*this, id);
    if (i < 0) ::Zant::Core::ReportAssertion("0", "c_hexmap", 7219);
    return i;
}

int32_t clsHexMap::mGetPartValue(int32_t id) const {
    const int32_t i = RecordOfId(*this, id);
    return i < 0 ? -1 : ReadS32(mPartRecord(i) + 4);
}

int32_t clsHexMap::mGetPartExtentX(int32_t id) const {
    const int32_t i = RecordOfId(*this, id);
    return i < 0 ? -1 : ReadS16(mPartRecord(i) + 8);
}

int32_t clsHexMap::mGetPartExtentZ(int32_t id) const {
    const int32_t i = RecordOfId(*this, id);
    return i < 0 ? -1 : ReadS16(mPartRecord(i) + 10);
}

int32_t clsHexMap::mGetPartType(int32_t id) const {
    const int32_t i = RecordOfId(*this, id);
    return i < 0 ? -1 : ReadU16(mPartRecord(i) + 2);
}

int32_t clsHexMap::mGetPartFirstValue(int32_t id) const {
    const int32_t i = RecordOfId(*this, id);
    return i < 0 ? -1 : ReadU16(mPartRecord(i));
}

// Matches only the slot's first corner; a cell elsewhere inside a slot gives -1.
int32_t clsHexMap::mFindPartSlot(int32_t x, int32_t z) const {
    for (int32_t i = 0; i < kMapPartSlotCount; ++i)
        if (m_partSlots[i].firstX == x && m_partSlots[i].firstZ == z) return i;
    return -1;
}

// Selects by the type in the table row but collects the id from the matching record. The result is
// that id cut to 16 signed bits, to be passed to the lookups by id and not used as a record index;
// -1 means no part has the type.
int32_t clsHexMap::mPickPartOfType(uint16_t type) const {
    int16_t ids[kPartRecordCapacity];
    int32_t count = 0;
    for (int32_t i = 0; i < gPartRowCount() && count < kPartRecordCapacity; ++i) {
        if (gPartRowType(i) != static_cast<int16_t>(type)) continue;
        const uint8_t* record = mPartRecord(i);
        if (record == nullptr) break;
        ids[count++] = static_cast<int16_t>(ReadU32(record + 16) & 0xFFFF);
    }
    if (count == 0) return -1;
    return ids[gRand(count)];
}

// ---- floor preparation and parts ------------------------------------------------------

void clsHexMap::mPrepareEmptyFloor() {
    mReset();
    std::memset(m_cellClosed, 1, sizeof m_cellClosed);
    mResetPartSlots();
    std::memset(g_ReservedRects, 0, sizeof g_ReservedRects);
    stcReservedAreaState* reserved = gGetReservedAreaState();
    reserved->mCount = 0;
    reserved->mNoticesOff = 0;
    reserved->mEnabled = 0;
    std::memset(mTerrainEvents, 0, sizeof mTerrainEvents);
    mTerrainEventCount = 0;
    g_MapGimmicks.mKind11.mPresent = 0;
    g_MapGimmicks.mKind12.mPresent = 0;
    m_floorValues[1] = m_floorValues[2] = 0;
    // The size is the full grid here, whatever gRollFloorSize chose.
    m_width = m_height = kHexMapCells;
    g_BattleMapLoaded = 1;
    std::memset(m_cellAttr, 1, sizeof m_cellAttr);
    std::memset(m_cellFlags2, 1, sizeof m_cellFlags2);
    std::memset(m_cellZone, 255, sizeof m_cellZone);
    std::memset(m_eventAreas, 0, sizeof m_eventAreas);
}

// Opens the cells of one slot: flat, no split, attribute 0 and not closed. The end coordinates are
// exclusive, so a slot from 10 to 14 covers cells 10 to 13.
void clsHexMap::mClearPartArea(int32_t slot) {
    if (slot < 0 || slot >= kMapPartSlotCount) return;
    const stcMapPartSlot& s = m_partSlots[slot];
    for (int32_t cx = s.firstX; cx < s.endX; ++cx) {
        for (int32_t cz = s.firstZ; cz < s.endZ; ++cz) {
            if (!mHoldsCell(cx, cz)) continue;
            const int32_t at = mCellIndex(cx, cz);
            m_cornerHeights[at] = {};
            m_splitGrid[at] = 0;
            m_cellAttr[at] = 0;
            m_cellClosed[at] = 0;
        }
    }
    // This pass covers the whole grid, not just the slot: wherever the attribute is still nonzero,
    // corners 0 and 2 go to height 0 in both the built and the current heights. It must follow the
    // loop above, which has just cleared the attribute of the slot's own cells.
    for (int32_t cx = 0; cx < kHexMapMaxCells; ++cx) {
        for (int32_t cz = 0; cz < kHexMapMaxCells; ++cz) {
            const int32_t at = mCellIndex(cx, cz);
            if (m_cellAttr[at] == 0) continue;
            m_builtCornerHeights[at].h[0] = m_builtCornerHeights[at].h[2] = 0.0f;
            m_cornerHeights[at].h[0] = m_cornerHeights[at].h[2] = 0.0f;
        }
    }
}

namespace {

// Moves the mesh origin to the corner that keeps the turned part over its slot. For x 10 to 14 and
// z 20 to 23, rotation 0 puts it at (120, 240), 90 at (120, 276), 180 at (168, 276) and 270 at
// (168, 240). Rotation is in degrees, one of these four, and is divided by 57.295776 to give
// radians.
void PlaceMeshOnSlot(C_TovMesh& mesh, const stcMapPartSlot& s, float y, float offset = 0.0f) {
    const int32_t rotation = s.rotation;
    mesh.mPosition[0] = static_cast<float>(((s.endX - s.firstX) * (rotation / 180) + s.firstX) * 12) + offset;
    mesh.mPosition[1] = y;
    mesh.mPosition[2] = static_cast<float>(12 * (rotation % 270 != 0 ? s.endZ : s.firstZ)) + offset;
    mesh.mRotation[0] = 0.0f;
    mesh.mRotation[1] = static_cast<float>(rotation) / 57.295776f;
    mesh.mRotation[2] = 0.0f;
}

// Record `index` of a section of the part meshes' row; null when the
// section, the index or the record's head lies outside the row's data.
const uint8_t* RowRecord(const stcObfFile& row, EObfSection section, uint32_t index, uint32_t head) {
    const uint8_t* start = row.section[section];
    const uint8_t* end = row.modelData + row.modelDataSize;
    // A section begins with one word, then the offset table; start + 8 + 4 * index is the end of
    // the wanted entry. Offsets count from the section's start.
    if (start == nullptr || index >= row.sectionCount[section] || start + 8 + 4ull * index > end) return nullptr;
    const uint64_t at = ReadU32(start + 4 + 4 * index);
    if (at + head > static_cast<uint64_t>(end - start)) return nullptr;
    return start + at;
}

bool IsVertexKind2(const stcObfFile& row) { return row.version != 1; }

// Stretches the skirt of part mesh `mesh` to the height h: the wall feet of
// its vertices (source y below -0.5 in a row of vertex kind 2, above 0.5 in
// the others) get y = h and the matching v; in the second mesh of the other
// kinds, while the floor sinks, the other vertices get v = 0. The vertices
// are the row's converted ones; the source vertices keep the model as read.
// The editors' parts (`editorFeet`) give every foot v = -h / 12 and leave
// the other vertices alone.
void StretchSkirt(stcObfFile& row, int32_t mesh, float h, bool editorFeet = false) {
    if (mesh < 0 || row.modelData == nullptr || row.vertices == nullptr || row.convertedData == nullptr) return;
    const uint8_t* entry = RowRecord(row, kObfMeshes, static_cast<uint32_t>(mesh), kObfMeshEntryHeader);
    if (entry == nullptr) return;
    const uint8_t* end = row.modelData + row.modelDataSize;
    const uint32_t primitives = ReadU32(entry);
    // Makes sure the entry's list of primitive indices lies inside the data before the loop reads
    // it.
    if (uint64_t{primitives} * 4 > static_cast<uint64_t>(end - entry - kObfMeshEntryHeader)) return;
    const bool kind2 = IsVertexKind2(row);
    const uint32_t sourceStride = kind2 ? 60 : 36, stride = kind2 ? 40 : 28, vAt = kind2 ? 36 : 24;
    const uint32_t indexAt = kind2 ? 48 : 24;
    const bool clearV = !editorFeet && !kind2 && mesh == 1 && gIsSinkTerrainMode();
    auto* converted = static_cast<uint8_t*>(row.convertedData);
    for (uint32_t p = 0; p < primitives; ++p) {
        const uint8_t* primitive = RowRecord(row, kObfPrimitives, ReadU32(entry + kObfMeshEntryHeader + 4 * p), indexAt + 4);
        if (primitive == nullptr) continue;
        const uint32_t count = ReadU32(primitive);
        const uint32_t first = count != 0 ? ReadU32(primitive + indexAt) : 0;
        // Tested in 64 bits; after it, first + count is at most vertexCount, so the 32-bit loop
        // below cannot wrap.
        if (uint64_t{first} + count > row.vertexCount) continue;
        for (uint32_t v = first; v < first + count; ++v) {
            float sourceY;
            std::memcpy(&sourceY, row.vertices + size_t{v} * sourceStride + 4, 4);
            uint8_t* out = converted + size_t{v} * stride;
            // The foot is recognised by the untouched source height, never by the converted one,
            // so the skirt can be stretched again and again to new heights.
            const bool foot = kind2 ? sourceY < -0.5f : sourceY > 0.5f;
            if (foot) {
                // For h = 24, vertex kind 2 gets v = 3, while the other kinds and the editors'
                // parts get -2.
                const float texV = kind2 && !editorFeet ? h / 12.0f + 1.0f : -(h / 12.0f);
                std::memcpy(out + 4, &h, 4);
                std::memcpy(out + vAt, &texV, 4);
            } else if (clearV) {
                const float zero = 0.0f;
                std::memcpy(out + vAt, &zero, 4);
            }
        }
    }
}

// Every used slot's mesh bound and placed on its slot, its skirt stretched
// down to the ground; the map editor's meshes sit `inset` inside their corner
// and take its own wall feet.
void PlaceAllPartMeshes(clsHexMap& map, float inset, bool editorFeet) {
    const int32_t count = std::clamp(map.m_partMeshCount, 0, kPartMeshCapacity);
    stcObfFile* row = tovGetObjectFileRow(kHexMapPartMeshRow);
    for (int32_t i = 0; i < count && i < kMapPartSlotCount; ++i) {
        C_TovMesh& mesh = map.m_partMeshes[i];
        mesh.mInit();
        mesh.mSetupById(kHexMapPartMeshRow, i);
        const stcMapPartSlot& s = map.m_partSlots[i];
        PlaceMeshOnSlot(mesh, s, static_cast<float>(s.base) - 12.0f, inset);
        if (row != nullptr) StretchSkirt(*row, i, 12.0f - static_cast<float>(s.base), editorFeet);
    }
}

}  // namespace

int32_t clsHexMap::mPlacePartMeshes() {
    PlaceAllPartMeshes(*this, 0.0f, false);
    return 1;
}

int32_t clsHexMap::mPlaceEditedPartMeshes() {
    PlaceAllPartMeshes(*this, 0.1f, true);
    // The editors' built parts show as a random floor's do.
    m_partMode = 1;
    return 1;
}

// Here the height is the mesh's own y, not the slot's base, so the feet are worked out separately
// for the two vertex kinds.
void clsHexMap::mSetPartMeshHeight(int32_t slot, float height) {
    if (slot < 0 || slot >= kPartMeshCapacity || slot >= kMapPartSlotCount) return;
    PlaceMeshOnSlot(m_partMeshes[slot], m_partSlots[slot], height);
    stcObfFile* row = tovGetObjectFileRow(kHexMapPartMeshRow);
    if (row == nullptr) return;
    StretchSkirt(*row, slot, IsVertexKind2(*row) ? -height : 12.0f - height);
}

// Finds a free area that borders on open ground and returns its first corner; when there is none,
// the outputs stay as they were. Direction 4, for example, scans along x from the high side with
// the cross axis reversed.
bool clsHexMap::mFindAreaSpot(int32_t direction, int32_t width, int32_t depth, int32_t* outX, int32_t* outZ) {
    if (direction < 0 || direction > 11) direction = 1;
    // Corners run from kInner to the size less 25: on a floor of 80 cells that is 24 to 55, a span
    // of 32. A floor of 48 or less has no span, and the check below also keeps the modulo from
    // dividing by zero.
    const int32_t lastX = m_width - 25, lastZ = m_height - 25;
    const int32_t spanX = lastX - kInner + 1, spanZ = lastZ - kInner + 1;
    if (spanX <= 0 || spanZ <= 0) return false;
    // Directions: 0-5 scan along x, 6-11 along z; the first three of each
    // six from the low side, the next three from the high side; within a
    // three: plain order, the cross axis reversed, a random start that wraps.
    const bool alongX = direction < 6;
    // Integer division sorts the twelve directions into threes; the odd threes, 3 to 5 and 9 to
    // 11, start at the high side.
    const bool fromHigh = (direction / 3) % 2 == 1;
    const int32_t variant = direction % 3;
    int32_t startA = 0, startB = 0;
    // Only the random variants draw numbers, so the other directions leave the random sequence
    // untouched.
    if (variant == 2) {
        startA = gRand(alongX ? spanX : spanZ);
        startB = gRand(alongX ? spanZ : spanX);
    }
    const int32_t spanA = alongX ? spanX : spanZ, spanB = alongX ? spanZ : spanX;
    auto open = [&](int32_t cx, int32_t cz) { return mGetCellAttr(cx, cz) == 0 && cx >= 0 && cz >= 0; };
    for (int32_t b = 0; b < spanB; ++b) {
        int32_t ib = variant == 1 ? spanB - 1 - b : (b + startB) % spanB;
        for (int32_t a = 0; a < spanA; ++a) {
            int32_t ia = (a + startA) % spanA;
            // Mirrored after the wrap, so a random start also works from the high side and each
            // position is still visited once.
            if (fromHigh) ia = spanA - 1 - ia;
            const int32_t x = kInner + (alongX ? ia : ib);
            const int32_t z = kInner + (alongX ? ib : ia);
            // Looks at the cell just before and just behind the area along the scan axis, in line
            // with the corner only; an attribute of 0 counts as open.
            const bool touches = alongX ? (open(x - 1, z) || open(x + width, z)) : (open(x, z - 1) || open(x, z + depth));
            if (!touches || mIsAreaTaken(x, z, width, depth)) continue;
            *outX = x;
            *outZ = z;
            return true;
        }
    }
    return false;
}

// The caller gives one height for each vertex kind, and the file's own kind decides which is used.
// A missing file is ignored.
void gFitEditorPartFeet(int32_t row, int32_t model, float heightKind2, float heightOther) {
    stcObfFile* file = tovGetObjectFileRow(row);
    if (file == nullptr) return;
    StretchSkirt(*file, model, IsVertexKind2(*file) ? heightKind2 : heightOther, true);
}

