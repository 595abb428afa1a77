// Map part placement with arbitrary part definitions and arguments: the
// input's first bytes describe up to three definitions (extents along x and
// z as signed bytes, a key, then their corner, split and attribute bytes as
// far as the input reaches), which go through the part data reader as a
// "cube.pak" member; the rest is a list of 12-byte placements (slot, key,
// cell x, height, cell z, rotation, each a signed 16-bit value) placed by
// the editors' placing step, re-stamped at a new height, and placed again
// as stored parts of MapEditCategory.dat rows. Then the slots are emptied.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"
#include "game_hooks_fuzz.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool mEmpty() const { return mAt >= mSize; }
    uint8_t mByte() { return mAt < mSize ? mData[mAt++] : 0; }
    int16_t mWord() { return static_cast<int16_t>(mByte() | mByte() << 8); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

void ReadDefinitions(Input& in) {
    fixtures::CubePak pak;
    const int32_t count = 1 + in.mByte() % 3;
    for (int32_t d = 0; d < count; ++d) {
        fixtures::MapPartRecord part;
        part.extentX = static_cast<int8_t>(in.mByte());
        part.extentZ = static_cast<int8_t>(in.mByte());
        part.id = in.mWord();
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
}

void BindCategories() {
    static std::vector<uint8_t> categories;
    categories = fixtures::MapEditCategoryKeysMember({0, 1, 2, 3});
    gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static const bool initialised = [] {
        g_HexMap.mInit();
        BindCategories();
        return true;
    }();
    (void)initialised;
    Input in(data, size);
    ReadDefinitions(in);
    g_HexMap.mResetPartSlots();
    g_HexMap.m_partMeshCount = 0;
    g_HexMap.m_width = 20 + in.mByte() % 60;
    g_HexMap.m_height = 20 + in.mByte() % 60;
    while (!in.mEmpty()) {
        const int32_t slot = in.mWord(), key = in.mWord(), x = in.mWord(), height = in.mWord(), z = in.mWord();
        const int32_t rotation = in.mWord();
        if (gMapEditPlacePart(nullptr, slot, key, x, height, z, rotation) == 1) {
            const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
            gStampMapPart(nullptr, g_HexMap.mPartRecord(s.record), s.firstX, height + 12, s.firstZ, s.endX - s.firstX,
                          s.endZ - s.firstZ, s.rotation);
        }
        gMapEditFindPart(nullptr, key & 7, x, height, z, rotation);
    }
    g_HexMap.mResetPartSlots();
    g_HexMap.m_partMeshCount = 0;
    return 0;
}
