// The weapon-kind list under an X server of its own: each row names its
// unit's weapon kind from the kind-name table, every glyph a solid block,
// read back against a frame drawn with no names at hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/weapon_kind_menus.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/screens/battle/battle_hud_gpu.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace weapon_kind_name_gpu_test {

using tisk_test::Rgb;

// The list's English width puts its left edge at 896 - 586; the kind's name
// starts 398 to the right of it on the row at y 73.
constexpr int32_t kNameX = 896 - 586 + 398, kRowY = 73;

class WeaponKindNameGpu : public battlegpu::BattleHudGpuTest {
protected:
    WeaponKindNameGpu() : BattleHudGpuTest(30) {}
    void prepareBattle() override {
        g_BattleWork.raidCrewValue = 3;
        gSetGameFlag(3438);
        g_WeaponKindMenuState = stcWeaponKindMenuState{};
        // One side-2 fighter of kind 1, named by nothing but its kind.
        record.mClear();
        record.classId = 1010;
        record.stat[0] = record.hp = 100;
        record.attackType = 1;
        clsCharacter& unit = g_BattleUnits[0];
        unit.mActive = 1;
        unit.mSide = 2;
        unit.mClassId = 1010;
        unit.mRecord = &record;
        unit.mCarriedBy = -1;
    }
    void releaseBattle() override {
        g_WeaponKindNameDat.mClear();
        g_BattleWork = stcBattleWork{};
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
    }
    // One frame of the list, read back.
    std::vector<gra_test::Texel> listFrame() {
        fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
        gOpenWeaponKindList();
        gPushBattlePhase(BATTLE_PHASE_MENU_700);
        return frame([&] { driver.Frame(); });
    }
    // The middle of glyph n of the kind's name on the first row.
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int n) {
        return at(pixels, kNameX + battlegpu::kBlockGlyph * n + battlegpu::kBlockGlyph / 2, kRowY + 10);
    }
    static int distance(const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    stcCharaRecord record;
};

// Without a row for the kind the number stands alone ("1", one glyph); with
// one the five glyphs of "Sword" show; a name that fills its field with no
// terminator is not read past it, and the number shows again.
TEST_F(WeaponKindNameGpu, EachRowNamesItsUnitsKindFromTheTable) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const std::vector<gra_test::Texel> bare = listFrame();
    fixtures::RowBytes unterminated = fixtures::WeaponKindNameRow(1, "");
    fixtures::PutText(unterminated, 2, std::string(64, 'W'));
    const struct {
        const char* what;
        std::vector<fixtures::RowBytes> rows;
        int glyphs;
    } cases[] = {
        {"a row for another kind", {fixtures::WeaponKindNameRow(2, "Spear")}, 1},
        {"a row for the kind", {fixtures::WeaponKindNameRow(2, "Spear"), fixtures::WeaponKindNameRow(1, "Sword")}, 5},
        {"a name without its terminator", {unterminated}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game_test::BoundTable<clsDataBase<stcWeaponKindNameDat>> table(&g_WeaponKindNameDat,
                                                                      fixtures::MakePlainMember(c.rows));
        const std::vector<gra_test::Texel> drawn = listFrame();
        EXPECT_LE(distance(glyph(drawn, 0), glyph(bare, 0)), 6) << "the first glyph is lit in both";
        for (int n = 1; n < 7; ++n) {
            EXPECT_EQ(distance(glyph(drawn, n), glyph(bare, n)) > 40, n < c.glyphs) << "glyph " << n;
        }
    }
}

}  // namespace weapon_kind_name_gpu_test
