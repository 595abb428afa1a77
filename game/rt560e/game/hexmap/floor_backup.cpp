// The floor terrain backup and the reserve placement tables.

#include "game/rt560e/game/hexmap/floor_backup.h"

#include <cstring>

#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

namespace {

constexpr int32_t kEntryHead = 16;
constexpr int32_t kPartMeshSourceRow = 10;

// Works byte by byte, so the field needs no alignment; a second swap restores the first order.
void Swap16(uint8_t* p) {
    const uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
}

}  // namespace

// Swaps in place and is its own inverse, so it must run exactly once on each record after copying.
void gSwapPlacementRecord(uint8_t* record) {
    if (record == nullptr) return;
    for (int32_t at = 0; at <= 10; at += 2) Swap16(record + at);
    for (int32_t at = 20; at <= 34; at += 2) Swap16(record + at);
    for (int32_t at = 52; at <= 58; at += 2) Swap16(record + at);
    for (int32_t i = 0; i < 16; ++i) Swap16(record + 64 + 4 * i);
    // These groups of 8 bytes fill offsets 128 to 191, the record's end; bytes 2 and 3 of each
    // group stay as they are.
    for (int32_t i = 0; i < 8; ++i) {
        Swap16(record + 128 + 8 * i);
        Swap16(record + 132 + 8 * i);
        Swap16(record + 134 + 8 * i);
    }
}

void gClearPlacementRecords(uint8_t* records, int32_t count) {
    if (records != nullptr && count > 0) std::memset(records, 0, static_cast<size_t>(count) * kPlacementRecordSize);
}

void clsHexMap::mClearPlacementTables() {
    for (auto& table : m_placementTables) gClearPlacementRecords(&table[0][0], kPlacementTableRows);
    std::memset(m_placementCounts, 0, sizeof m_placementCounts);
}

// Kinds 2 to 5 select tables 0 to 3. The result is 0 on every path, so it does not tell a refused
// entry from a stored one. Rows past a shorter new list keep their old bytes; m_placementCounts
// says how many are valid.
int32_t clsHexMap::mStorePlacementEntry(const void* entry, uint32_t size, int32_t kind) {
    if (kind < 2 || kind > 5 || entry == nullptr || size < 4) return 0;
    const auto* in = static_cast<const uint8_t*>(entry);
    // The count is big-endian; the table holds 160 records, and only those
    // the entry's bytes hold are read.
    int32_t n = static_cast<int16_t>(in[2] << 8 | in[3]);
    if (n < 0) n = 0;
    if (n > kPlacementTableRows) n = kPlacementTableRows;
    // Without the size test the unsigned subtraction would wrap on a short entry. An entry of 592
    // bytes holds (592 - 16) / 192 = 3 records, so a stated count of 5 becomes 3.
    const int32_t fit = size > kEntryHead ? static_cast<int32_t>((size - kEntryHead) / kPlacementRecordSize) : 0;
    if (n > fit) n = fit;
    const int32_t t = kind - 2;
    m_placementCounts[t] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(m_placementTables[t], in + kEntryHead, static_cast<size_t>(n) * kPlacementRecordSize);
    for (int32_t i = 0; i < n; ++i) gSwapPlacementRecord(m_placementTables[t][i]);
    return 0;
}

void clsHexMap::mBackupFloor() {
    m_savedWidth = m_width;
    m_savedHeight = m_height;
}

// mReset has to come first: it sets the size to -1, zeroes the corner heights, clears m_partMode
// and unloads the part mesh row, all of which are set again below. It leaves m_savedTerrain,
// m_partMeshCount and m_meshIds alone, so they can serve as the source.
void clsHexMap::mRestoreFloor() {
    mReset();
    m_width = m_savedWidth;
    m_height = m_savedHeight;
    g_BattleMapLoaded = 1;
    m_partMode = 1;
    m_markerArray.mSetCount(0);
    m_rangeArray.mSetCount(0);
    std::memcpy(m_cellAttr, m_savedTerrain, sizeof m_cellAttr);
    // The saved block holds the attribute grid first and the corner heights directly behind it.
    std::memcpy(m_cornerHeights, m_savedTerrain + sizeof m_cellAttr, sizeof m_cornerHeights);
    const int32_t count = m_partMeshCount < 0 ? 0 : (m_partMeshCount > kPartMeshCapacity ? kPartMeshCapacity : m_partMeshCount);
    if (g_Tov3DManager != nullptr) {
        int32_t ids[kPartMeshCapacity];
        for (int32_t i = 0; i < count; ++i) ids[i] = m_meshIds[i];
        g_Tov3DManager->mBuildSubsetRow(kPartMeshSourceRow, kHexMapPartMeshRow, count, ids, 0);
        g_Tov3DManager->mBuildVertices(kHexMapPartMeshRow);
    }
    mPlacePartMeshes();
    const int32_t row = m_partTextureRow >= 0 && m_partTextureRow < kPartTextureRows ? m_partTextureRow : 0;
    for (int32_t i = 0; i < count; ++i) {
        // Meshes 1 to 4 take their textures from slot 2 of the row onwards, the others from slot
        // 0.
        const int32_t first = i >= 1 && i <= 4 ? 2 : 0;
        m_partMeshes[i].mTextures = &m_partTextures[row][first];
    }
    gSetEnvMapSize(&g_EnvLayers, m_width, m_height);
}
