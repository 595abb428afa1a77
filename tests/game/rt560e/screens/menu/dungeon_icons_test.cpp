// The dungeon icons: the texel cell of an icon index, and the rows and
// indexes that draw nothing.

#include "game/rt560e/screens/menu/dungeon_icons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/records/database/database_tables.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace dungeon_icons_test {

TEST(DungeonIcons, AnIconTakesItsCellWithinItsOwnTexture) {
    const struct {
        // An index counts cells of 128 texels, eight to a row and 64 to a texture. Index 73 leaves
        // 9 within the second texture, which is column 1 of row 1, so u = 128 and v = 128. Index
        // 64 starts over at (0, 0).
        int32_t n, u, v;
    } cases[] = {{0, 0, 0}, {7, 896, 0}, {8, 0, 128}, {63, 896, 896}, {64, 0, 0}, {73, 128, 128}, {255, 896, 896}};
    for (const auto& c : cases) {
        // Both start at -1, which no case expects, so an output left unwritten fails the test.
        int32_t u = -1, v = -1;
        gDungeonIconCell(c.n, &u, &v);
        EXPECT_EQ(u, c.u) << c.n;
        EXPECT_EQ(v, c.v) << c.n << ": inside the 1024 texel rows of its texture";
    }
}

TEST(DungeonIcons, RowsAndIndexesWithoutAnIconDrawNothing) {
    std::vector<fixtures::RowBytes> rows;
    // Row i gets map id 1000 + i. Index 256 would be cell 0 of a fifth texture (256 / 64 = 4),
    // while 70 falls in the second one (70 / 64 = 1).
    const int16_t indexes[] = {-1, 256, 300, 70};
    for (int32_t i = 0; i < 4; ++i) {
        fixtures::RowBytes row = fixtures::DungeonMapRow(static_cast<uint16_t>(1000 + i), 0);
        row.u16(kDungeonRowIconIndex, static_cast<uint16_t>(indexes[i]));
        rows.push_back(row);
    }
    std::vector<uint8_t> bytes = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_DungeonDat, bytes.data(), bytes.size(), "dungeon.dat"));
    // With these textures null, the restore must leave the icon textures null as well, which the
    // loop near the end checks.
    for (clsTovTexture*& texture : g_MapWfTextures) texture = nullptr;
    gRestoreDungeonIconTextures();
    EXPECT_FALSE(gDrawDungeonIcon(10, 10, 20, 0, 156, 156)) << "map id 0";
    EXPECT_FALSE(gDrawDungeonIcon(10, 10, 20, 4242, 156, 156)) << "no row has the id";
    EXPECT_FALSE(gDrawDungeonIcon(10, 10, 20, 1000, 156, 156)) << "index -1";
    EXPECT_FALSE(gDrawDungeonIcon(10, 10, 20, 1001, 156, 156)) << "index 256: no fifth texture";
    EXPECT_FALSE(gDrawDungeonIcon(10, 10, 20, 1002, 156, 156)) << "index 300";
    EXPECT_FALSE(gDrawDungeonIcon(10, 10, 20, 1003, 156, 156)) << "texture 1 not loaded";
    for (clsTovTexture* texture : g_DungeonIconTextures) EXPECT_EQ(texture, nullptr);
    g_DungeonDat.mClear();
}

}  // namespace dungeon_icons_test
