// The map editor's part operations with arbitrary part definitions, cursor
// cells and rotations: the input's first bytes describe up to three
// definitions (extents along x and z as signed bytes, a key, then their
// corner, split and attribute bytes as far as the input reaches), read as a
// "cube.pak" member, whose keys MapEditCategory.dat rows 0-2 name; then the
// map size; the rest is a list of 6-byte operations (kind, cell x, cell z,
// angle step, category row, raise) that add the cursor part, remove,
// turn, re-place or test a placed part, or shift a marked area with its
// panels. After every operation the placed parts must stand inside the map
// and the counts within their lists, else the target stops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"
#include "game_hooks_fuzz.h"

namespace {

class EditInput {
public:
    EditInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool mEmpty() const { return mAt >= mSize; }
    uint8_t mByte() { return mAt < mSize ? mData[mAt++] : 0; }
    int16_t mWord() { return static_cast<int16_t>(mByte() | mByte() << 8); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

std::vector<uint16_t> ReadEditDefinitions(EditInput& in) {
    fixtures::CubePak pak;
    std::vector<uint16_t> keys;
    const int32_t count = 1 + in.mByte() % 3;
    for (int32_t d = 0; d < count; ++d) {
        fixtures::MapPartRecord part;
        part.extentX = static_cast<int8_t>(in.mByte());
        part.extentZ = static_cast<int8_t>(in.mByte());
        part.id = in.mWord();
        keys.push_back(static_cast<uint16_t>(part.id));
        const int32_t cells = part.extentX > 0 && part.extentZ > 0 ? part.extentX * part.extentZ : 0;
        for (int32_t c = 0; c < cells && !in.mEmpty(); ++c) {
            const float h = static_cast<float>(static_cast<int8_t>(in.mByte()));
            part.corners.push_back({h, h + 1.0f, h - 1.0f, h});
            part.splits.push_back(in.mByte());
            part.attributes.push_back(in.mByte() % 4 == 0 ? 1 : 0);
        }
        pak.parts.push_back(part);
    }
    g_HexMap.mReleasePartTextures();
    parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak));
    return keys;
}

// The placed parts inside the map, the lists within their room.
void CheckBounds(const clsMapEdit& e) {
    const clsHexMap& map = g_HexMap;
    if (map.m_partMeshCount < 0 || map.m_partMeshCount > 64) std::abort();
    if (e.mRecord.partCount > kEditedMapParts || e.mPartRectCount > kMapEditPartRects) std::abort();
    for (int32_t i = 0; i < map.m_partMeshCount; ++i) {
        const stcMapPartSlot& s = map.m_partSlots[i];
        if (s.record == -1) continue;
        if (s.firstX < 0 || s.firstZ < 0 || s.endX > map.m_width || s.endZ > map.m_height) std::abort();
    }
    if (e.mPartAreaVerts.mDrawCount > 6 * kMapEditPartRects) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static clsMapEdit* editor = [] {
        g_HexMap.mInit();
        g_MapEdit = new clsMapEdit();
        return g_MapEdit;
    }();
    EditInput in(data, size);
    std::vector<uint16_t> keys = ReadEditDefinitions(in);
    static std::vector<uint8_t> categories;
    categories = fixtures::MapEditCategoryKeysMember(keys);
    gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat");
    // A fresh map of the input's size.
    clsMapEdit& e = *editor;
    g_HexMap.mResetPartSlots();
    g_HexMap.m_partMeshCount = 0;
    g_HexMap.m_width = 1 + in.mByte() % 20;
    g_HexMap.m_height = 1 + in.mByte() % 20;
    gResetCellMarkers();
    e.mRecord.mClearSlot();
    e.mPartRectCount = 0;
    e.mCellStacks.clear();
    e.mSavedPanels.assign(static_cast<size_t>(kHexMapCells) * kHexMapCells, kCellMarkerNone);
    for (int32_t ops = 0; ops < 256 && !in.mEmpty(); ++ops) {
        const uint8_t kind = in.mByte();
        const int32_t x = static_cast<int8_t>(in.mByte()), z = static_cast<int8_t>(in.mByte());
        const int32_t step = (in.mByte() % 3 - 1) * 90;
        const int32_t row = in.mByte() % static_cast<int32_t>(keys.size() + 1);
        const int32_t raise = in.mByte() % 87;
        const int32_t slot = g_HexMap.m_partMeshCount > 0 ? std::abs(x) % g_HexMap.m_partMeshCount : 0;
        switch (kind % 6) {
            case 0:
                e.mCursorPartRow = row;
                e.mCursorPartAngle = ((step * (kind / 6)) % 360 + 360) % 360;
                e.mCursorPartRaise = raise;
                e.mAddPart(x, z, (kind & 0x80) != 0 ? 1 : 0);
                break;
            case 1:
                e.mSelPart = static_cast<int16_t>(g_HexMap.m_partMeshCount > 0 ? slot : -1);
                e.mRemovePart(x, z);
                break;
            case 2:
                if (g_HexMap.m_partMeshCount > 0 && step != 0) e.mRotatePart(slot, step);
                break;
            case 3:
                if (g_HexMap.m_partMeshCount > 0 && e.mCanMovePart(x, z, slot) == 1) e.mRelocatePart(x, z, slot);
                break;
            case 4:
                if (g_HexMap.m_partMeshCount > 0) gMapEditCanTurnPart(&e, step, slot);
                e.mCanAddPart(x, z, raise % 8, row);
                gMapEditCellHasGround(&e, x, z);
                break;
            default:
                e.mSavedPanels[static_cast<size_t>(std::abs(x) % kHexMapCells) * kHexMapCells +
                               static_cast<size_t>(std::abs(z) % kHexMapCells)] = static_cast<uint8_t>(raise % 9);
                e.mShiftMarkedArea(x, z, x + row + 1, z + raise % 5, step / 90, -step / 90, 2 | (kind & 8));
                break;
        }
        CheckBounds(e);
    }
    g_HexMap.mResetPartSlots();
    g_HexMap.m_partMeshCount = 0;
    e.mCellStacks.clear();
    return 0;
}
