#include "game/rt560e/task/mapedit/map_edit.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/part_stamp.h"

namespace {

constexpr size_t kShopId = 0, kShopLink = 2, kShopFlagNo = 80, kShopOfferEnFr = 84;

bool ShopRowOffered(const stcMapEditShopData& row) {
    const int32_t language = gGetOption(0);
    return (language != 0 && language != 2) || row.mBytes[kShopOfferEnFr] != 0;
}

bool ShopRowInCategory(const stcMapEditShopData& row, int32_t category) {
    const int32_t id = Zant::Core::ReadU16(row.mBytes + kShopId);
    if (category == 0) return id < 100;
    if (category < 1 || category > 3) return false;
    return id - 100 * category >= 0 && id - 100 * category <= 99;
}

bool ShopRowPassesFilter(const stcMapEditShopData& row, int32_t filter) {
    if (filter == 0) return true;
    if (filter != 1) return false;
    const int16_t flagNo = static_cast<int16_t>(Zant::Core::ReadU16(row.mBytes + kShopFlagNo));
    return gCheckGameFlag(2000 + flagNo) != 0;
}

}  // namespace

const stcMapEditShopData* gMapEditShopNth(clsMapEdit*, int32_t n, int32_t category, int32_t filter) {
    if (g_MapEditShopData.mRows == nullptr) return nullptr;
    int32_t found = 0;
    for (uint16_t i = 0; i < g_MapEditShopData.mCount; ++i) {
        const stcMapEditShopData& row = g_MapEditShopData.mRows[i];
        if (!ShopRowOffered(row) || !ShopRowInCategory(row, category) || !ShopRowPassesFilter(row, filter)) continue;
        if (found++ == n) return &row;
    }
    return nullptr;
}

int32_t gMapEditShopClass(const stcMapEditShopData* row) {
    return row != nullptr ? Zant::Core::ReadU16(row->mBytes + kShopLink) % 10000 : 0;
}

namespace {

constexpr size_t kCategoryPartKey = 2;

int32_t PartTurn(int32_t rotation) {
    switch (rotation) {
        case 0: return 0;
        case 90: return 1;
        case 180: return 2;
        case 270: return 3;
        default: return -1;
    }
}

}  // namespace

int32_t gMapEditPlacePart(clsMapEdit* editor, int32_t slot, int32_t key, int32_t x, int32_t height, int32_t z,
                          int32_t rotation) {
    clsHexMap& map = g_HexMap;
    if (slot < 0 || slot >= kMapPartSlotCount) return 0;
    // 1. The definition; entry 0 when no entry carries the key.
    int32_t index = 0;
    for (int32_t i = 0; i < kPartRecordCapacity; ++i) {
        const uint8_t* r = map.mPartRecord(i);
        if (r != nullptr && static_cast<int32_t>(Zant::Core::ReadU32(r + 16)) == key) {
            index = i;
            break;
        }
    }
    const uint8_t* definition = map.mPartRecord(index);
    if (definition == nullptr) return 0;
    // 2. The placed extents.
    const int32_t width = static_cast<int16_t>(Zant::Core::ReadU16(definition + 8));
    const int32_t depth = static_cast<int16_t>(Zant::Core::ReadU16(definition + 10));
    const bool straight = rotation == 0 || rotation == 180;
    const int32_t ex = straight ? width : depth;
    const int32_t ez = straight ? depth : width;
    // 3. Overlap with every used slot, the target slot included.
    for (const stcMapPartSlot& s : map.m_partSlots) {
        if (s.record == -1) continue;
        if (s.firstX < x + ex && x < s.endX && s.firstZ < z + ez && z < s.endZ) return 0;
    }
    // 4. The far edges.
    if (x + ex > map.m_width || z + ez > map.m_height) return 0;
    // 5, 6.
    map.m_partSlots[slot] = {x, z, x + ex, z + ez, height, 12, index, rotation};
    gStampMapPart(editor, definition, x, height, z, ex, ez, rotation);
    return 1;
}

void gStampMapPart(clsMapEdit*, const uint8_t* definition, int32_t x, int32_t height, int32_t z, int32_t, int32_t,
                   int32_t rotation) {
    clsHexMap& map = g_HexMap;
    const int32_t turn = PartTurn(rotation);
    if (definition != nullptr && turn >= 0) gStampPartCells(&map, definition, x, height, z, turn, false);
    // Blocked cells carry no corner heights, wherever the part lay.
    for (int32_t cx = 0; cx < kHexMapMaxCells; ++cx) {
        for (int32_t cz = 0; cz < kHexMapMaxCells; ++cz) {
            const int32_t at = clsHexMap::mCellIndex(cx, cz);
            if (map.m_cellAttr[at] == 0) continue;
            map.m_cornerHeights[at] = {};
            map.m_builtCornerHeights[at] = {};
        }
    }
}

int32_t gMapEditFindPart(clsMapEdit* editor, int32_t row, int32_t x, int32_t height, int32_t z, int32_t rotation) {
    clsHexMap& map = g_HexMap;
    if (g_MapEditCategoryData.mRows == nullptr || row < 0 || row >= g_MapEditCategoryData.mCount) return -1;
    const int32_t key = Zant::Core::ReadU16(g_MapEditCategoryData.mRows[row].mBytes + kCategoryPartKey);
    const int32_t slot = map.m_partMeshCount < 0 ? 0 : map.m_partMeshCount;
    if (slot >= kMapPartSlotCount) return -1;
    // A key without a definition places nothing: its slot would have no
    // model in row 15 and the meshes after it would take the wrong ones.
    const int32_t index = map.mFindPartIndex(key);
    if (index < 0) return -1;
    gMapEditPlacePart(editor, slot, key, x, height, z, rotation);
    map.m_partSlots[slot].step = height + 12;
    map.m_partSlots[slot].rotation = rotation;
    map.m_partMeshCount = slot + 1;
    return index;
}

int32_t gMapEditTextureSet(clsMapEdit*, int32_t textureId) { return (textureId - 300) / 2; }
int32_t gMapEditTextureVariant(clsMapEdit*, int32_t textureId) { return (2 * textureId - 600) % 4; }

int32_t gMapEditPlaceObjects(clsMapEdit*) { return g_HexMap.mPlaceEditedPartMeshes(); }
void gMapEditReleaseObjectUnits(clsMapEdit*) {}

void gDrawEditCharaRow(clsMapEdit*, int32_t x, int32_t y, int32_t depth, const int32_t colour[4],
                       const stcCharaRecord* character, int32_t, int32_t, int32_t) {
    if (character == nullptr) return;
    gDrawText(x, y, static_cast<uint32_t>(depth), colour, character->name, 0, 0);
}
