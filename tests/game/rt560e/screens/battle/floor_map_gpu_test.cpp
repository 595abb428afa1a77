// The floor map window and the steal list under an X server of their own,
// drawn from fixture state and read back at the places they draw at: the
// path step, the current cell and the slot marker in the overview and in
// the zoomed view, and the fifth row of the steal list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/floor_map_draw.h"
#include "game/rt560e/screens/battle/item_commands.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/random_floor_writer.h"
#include "tests/fixtures/thief_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;
using fixtures::RowBytes;

// Each picture of the map's sheet is a 6 x 6 square of its own colour.
constexpr uint32_t kPathRed = 0xFFE00000;
constexpr uint32_t kCurrentGreen = 0xFF00E000;
constexpr uint32_t kSlotBlue = 0xFF0000E0;
constexpr uint32_t kOtherDark = 0xFF101010;
using battlegpu::kFrameCentre;
using battlegpu::kFrameEdge;

bool Near(const Rgb& a, uint32_t argb) {
    const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
    return std::abs(a.r - r) <= 12 && std::abs(a.g - g) <= 12 && std::abs(a.b - b) <= 12;
}

std::vector<RowBytes> PyramidRows() {
    std::vector<RowBytes> rows = fixtures::ItemWorldRowValues();
    for (RowBytes& r : fixtures::ItemWorldInfoBlock(421, [](int32_t cell) {
             const int32_t j = gPyramidRowOf(cell);
             return static_cast<uint16_t>(static_cast<int16_t>(2 * (cell - j * (j + 1) / 2) - j));
         }))
        rows.push_back(r);
    return rows;
}

class FloorMapGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetWindowSkin(0);
        buildSheets();
    }
    void TearDown() override {
        if (!started) return;
        gSetUiSources(stcUiSources{});
        gBindTextureInfoTable(nullptr, 0);
        textures.clear();
        stopPresentation();
        GraphicsTest::TearDown();
    }

    clsTovTexture* image(int w, int h, const std::vector<uint32_t>& argb) {
        return battlegpu::MakeImage(textures, w, h, argb, "FloorMapGpu");
    }

    // Texture 0: four 8-texel columns (red, green, blue, dark); texture 9:
    // the window frame sheet, its centre blue, its edges red.
    void buildSheets() {
        std::vector<uint32_t> sheet(32 * 8);
        const uint32_t colours[4] = {kPathRed, kCurrentGreen, kSlotBlue, kOtherDark};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) sheet[size_t(y) * 32 + size_t(x)] = colours[x / 8];
        g_Sheets[0] = image(32, 8, sheet);
        g_Sheets[9] = battlegpu::MakeWindowFrameSheet(textures, parts, "FloorMapGpu");
        // Marker pictures 10776 + index: 6 the path step, 7 the current
        // cell, 9 slot kind 0; every other picture dark and 1 x 1.
        for (int32_t index = 0; index < 16; ++index) {
            const int32_t column = index == 6 ? 0 : index == 7 ? 1 : index == 9 ? 2 : 3;
            const int32_t size = column == 3 ? 1 : 6;
            parts.push_back({10776 + index, column * 8, 0, 6, 6, size, size});
        }
        std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.mId < b.mId; });
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id >= 0 && id < 16 ? g_Sheets[id] : nullptr; };
        gSetUiSources(sources);
    }

    bool started = false;
    static inline clsTovTexture* g_Sheets[16] = {};
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
};

TEST_F(FloorMapGpu, ThePathTheCurrentCellAndTheSlotsShowInOverviewAndZoom) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    game_test::BoundTable<ItemWorldTable> table(&g_ItemWorldInfo, fixtures::MakePlainMember(PyramidRows()));
    stcRandomFloorInfo info;
    info.mInit();
    info.mMapWindow.mInit(&info);
    info.mRarityClass = 2;
    g_GameWork.randomFloorLevel = 0;
    // The path: cell 0 (row 0), then cell 4 (row 2, column 0), the current.
    info.mCurrentCell = 0;
    info.mMapWindow.mUpdate();
    info.mCurrentCell = 4;
    info.mMapWindow.mUpdate();
    // Slot 0 (kind 0) on cell 13 (row 4, column 2), first floor of its cell.
    info.mSlotActive[0] = 1;
    info.mSlotCell[0] = 13;
    info.mSlotFloor[0] = 1;
    info.mMapWindow.mUpdate();

    // Overview: origin (494, 307), 8 pixels a half column and a row.
    std::vector<gra_test::Texel> pixels = frame([&] { gDrawFloorMapWindow(&info.mMapWindow); });
    const Rgb path0 = at(pixels, 494 + 3, 307 + 0 * 8 - 4 + 3);
    const Rgb path1 = at(pixels, 494 + 3, 307 + 2 * 8 - 4 + 3);
    const Rgb slot = at(pixels, 494 + 2 * 8 + 3, 307 + 4 * 8 + 3);
    EXPECT_TRUE(Near(path0, kPathRed)) << path0.r << " " << path0.g << " " << path0.b;
    EXPECT_TRUE(Near(path1, kPathRed)) << path1.r << " " << path1.g << " " << path1.b;
    EXPECT_TRUE(Near(slot, kSlotBlue)) << slot.r << " " << slot.g << " " << slot.b;
    const Rgb beside = at(pixels, 494 + 40, 307 + 2 * 8 - 4 + 3);
    EXPECT_FALSE(Near(beside, kPathRed)) << "nothing where no step was taken";

    // Zoomed: the view anchors on the current cell (column 0, row 2) at
    // (480, 149); the current cell's marker (doubled, 12 x 12) stands 60
    // pixels right of it and 16 up, and the slot two rows and two columns
    // on lies inside the cone.
    info.mMapWindow.mToggleZoom();
    ASSERT_EQ(info.mMapWindow.mAnchorRow, 2);
    pixels = frame([&] { gDrawFloorMapWindow(&info.mMapWindow); });
    const Rgb current = at(pixels, 480 + 60 + 5, 149 - 16 - 3 + 6);
    EXPECT_TRUE(Near(current, kCurrentGreen)) << current.r << " " << current.g << " " << current.b;
    const float left = 480.0f, top = 149.0f - 2 * 20 * 4;
    const int32_t sx = int32_t(left + 2 * 14 * 4), sy = int32_t(top + 4 * 20 * 4);
    const Rgb zoomSlot = at(pixels, sx - 3 + 6, sy - 3 + 6);
    EXPECT_TRUE(Near(zoomSlot, kSlotBlue)) << zoomSlot.r << " " << zoomSlot.g << " " << zoomSlot.b;
    const Rgb overviewPlace = at(pixels, 494 + 3, 307 + 2 * 8 - 4 + 3);
    EXPECT_FALSE(Near(overviewPlace, kPathRed)) << "the overview's places are left";
}

TEST_F(FloorMapGpu, TheStealListShowsItsFifthRowOnlyForAThiefWithPassive408) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const std::vector<uint8_t> rows = fixtures::MakePlainMember({fixtures::ThiefRow(2, "Keen eye")});
    game_test::BoundTable<clsDataBase<stcThiefSkillDat>> thieves(&g_ThiefSkillDat, rows);
    static stcCharaRecord thiefRecord, targetRecord;
    thiefRecord.mClear();
    targetRecord.mClear();
    clsCharacter& thief = g_BattleUnits[0];
    clsCharacter& target = g_BattleUnits[1];
    thief.mActive = target.mActive = 1;
    thief.mRecord = &thiefRecord;
    target.mRecord = &targetRecord;
    target.mThiefRow = 1;
    for (stcItemWork& item : g_GameWork.bag) item.mClear();
    g_GameWork.g_ItemListCounts[0] = 0;
    stcItemWork steal;
    steal.mClear();
    steal.itemId = 900;
    steal.kind = 21;
    gInsertItem(kItemListBag, &steal);
    g_BattleWork.activeUnit = 0;
    g_BattleWork.cursorUnit = 1;
    g_BattleWork.itemIndex = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_STEAL);
    // The list window: (48, 67), rows x 28 + 12 high; the band of row 4
    // (y 179 to 207) lies inside it only with five rows.
    for (const bool passive : {false, true}) {
        thiefRecord.equippedPassiveSlots = thiefRecord.equippedPassiveCount = 0;
        if (passive) {
            thiefRecord.equippedPassive[0] = kThiefPassive;
            thiefRecord.equippedPassiveSlots = thiefRecord.equippedPassiveCount = 1;
        }
        const std::vector<gra_test::Texel> pixels = frame([&] { gStealPhase(); });
        const Rgb fifth = at(pixels, 250, 200);
        const Rgb first = at(pixels, 250, 90);
        EXPECT_TRUE(Near(first, kFrameCentre)) << first.r << " " << first.g << " " << first.b;
        EXPECT_EQ(Near(fifth, kFrameCentre), passive) << fifth.r << " " << fifth.g << " " << fifth.b;
    }
    thief.mActive = target.mActive = 0;
    thief.mRecord = target.mRecord = nullptr;
    for (stcItemWork& item : g_GameWork.bag) item.mClear();
    g_GameWork.g_ItemListCounts[0] = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

}  // namespace
