// The editors' figures drawn under an X server of their own, each a green
// square (the animation of its class row), drawn straight on the screen
// (world x as screen x) as the cursor tests draw the avatar:
// - the town editor restores the game work's record (as its edit view does
//   when it opens): the first resident stands on its stored cell, drawn
//   there and on no other cell;
// - the ship editor boards a roster character onto a deck cell: the crew
//   member is drawn on that cell.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/town_record_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace editor_figures_gpu_test {

constexpr float kGround = -12.0f;
constexpr float kScreenY = 300.0f;
// The residents' figures: an animation of their class rows' number (no
// class's own, so nothing asks the banks for it), every motion a green
// 8 x 8 square at scale 8.
constexpr uint16_t kFigureAnime = 9100;

fixtures::AnmRecordDesc GreenFigure() {
    fixtures::AnmRecordDesc r;
    r.id = kFigureAnime;
    for (int32_t motion = 0; motion < 200; ++motion) r.anims.push_back({motion, 0});
    r.headers = {{0, 0, 0, 0, 1}, {0, 0, 0, 1}};
    fixtures::AnmKeyDesc key;
    key.sprite = 0;
    r.keys.push_back(key);
    r.images.push_back({0, 8, 8, std::vector<uint32_t>(64, 0xFF00FF00u)});
    r.sprites.push_back({0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 1});
    r.transforms = {{0, 0, 0, 800, 800, 0}};
    r.points = {{4, 4}};
    return r;
}

class EditorFiguresGpu : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({GreenFigure()})) return;
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(20, 20);
        cursortest::ResetHeights(kGround);
        savedCount = g_CharacterDat.mCount;
        savedRows = g_CharacterDat.mRows;
        std::vector<fixtures::RowBytes> rows;
        for (int16_t c : kResidentClasses) {
            fixtures::RowBytes row = fixtures::ClassRow(static_cast<uint16_t>(c), static_cast<int16_t>(kFigureAnime));
            row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            row.u16(4, 100).u16(6, 10);
            rows.push_back(row);
        }
        classes = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(classes.data() + 4);
        saved = g_GameWork.TownRecord;
        editor = std::make_unique<clsTownEdit>();
        editor->mSetupResidents();
    }
    void TearDown() override {
        if (started) {
            if (editor) {
                for (clsCharacter*& unit : editor->mUnits) {
                    if (unit != nullptr) unit->mRelease();
                    unit = nullptr;
                }
            }
            editor.reset();
            g_GameWork.TownRecord = saved;
            g_CharacterDat.mCount = savedCount;
            g_CharacterDat.mRows = savedRows;
            cursortest::ReleaseButtons();
            cursortest::TheInput() = {};
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            cursortest::ResetHeights();
        }
        stopAnimated();
    }
    // The figures stepped and drawn, each at its world x (its y moved to the
    // screen row for the draw).
    std::vector<gra_test::Texel> figures(const std::vector<clsCharacter*>& units) {
        for (clsCharacter* unit : units) {
            if (unit == nullptr || unit->mAnim == nullptr) continue;
            unit->mAnim->screenMode = 1;
            const float worldY = unit->mPos[1], ground = unit->mGroundY;
            unit->mPos[1] = unit->mGroundY = kScreenY;
            unit->mUpdateDisplay(nullptr, 0);
            unit->mPos[1] = worldY;
            unit->mGroundY = ground;
        }
        anmStepAll();
        return frame([] { anmDrawAll(5120.0f); });
    }
    bool greenAt(const std::vector<gra_test::Texel>& pixels, int x) {
        const tisk_test::Rgb c = at(pixels, x, static_cast<int>(kScreenY));
        return c.g > 200 && c.r < 60 && c.b < 60;
    }

    std::vector<uint8_t> classes;
    uint16_t savedCount = 0;
    stcCharacterDat* savedRows = nullptr;
    stcTownRecord saved{};
    std::unique_ptr<clsTownEdit> editor;
};

TEST_F(EditorFiguresGpu, TheRestoredResidentIsDrawnOnItsStoredCell) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    // The stored town: the first resident (always available) on cell (9, 4),
    // shown as its own record.
    constexpr int32_t kCellX = 9, kCellZ = 4;
    fixtures::TownRecordDesc town;
    fixtures::TownUnit resident;
    resident.classId = kResidentClasses[0];
    resident.x = static_cast<float>(12 * kCellX + 6);
    resident.y = kGround;
    resident.z = static_cast<float>(12 * kCellZ + 6);
    town.units = {resident};
    const std::vector<uint8_t> bytes = fixtures::MakeTownRecord(town);
    static_assert(sizeof(stcTownRecord) == fixtures::kTownRecordBytes);
    std::memcpy(&g_GameWork.TownRecord, bytes.data(), bytes.size());
    editor->mRestoreTown(&g_GameWork.TownRecord);
    ASSERT_EQ(editor->mPersonCount, 1);
    clsCharacter* unit = editor->mUnits[0];
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->mCellX, kCellX);
    EXPECT_EQ(unit->mCellZ, kCellZ);
    ASSERT_NE(unit->mAnim, nullptr) << "the resident has its figure";
    std::vector<gra_test::Texel> pixels = figures({unit});
    pixels = figures({unit});
    const int x = static_cast<int>(unit->mPos[0]);
    EXPECT_TRUE(greenAt(pixels, x)) << "the resident's figure at its cell (x " << x << ")";
    EXPECT_FALSE(greenAt(pixels, x - 40)) << "nothing a few cells before it";
    EXPECT_FALSE(greenAt(pixels, x + 40)) << "nothing a few cells after it";
}

TEST_F(EditorFiguresGpu, ABoardedCrewMemberIsDrawnOnItsDeckCell) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const stcCharaRecord savedFirst = g_GameWork.roster[0];
    const int16_t savedRoster = g_GameWork.rosterCount;
    stcCharaRecord& member = g_GameWork.roster[0];
    member.mClear();
    member.mMarkInUse();
    member.classId = static_cast<uint16_t>(kResidentClasses[0]);
    member.hp = member.stat[0] = 10;
    member.charaNumber = 100;
    g_GameWork.rosterCount = 1;
    auto ship = std::make_unique<clsPirateEdit>();
    ship->mResetEditor();
    constexpr int32_t kCellX = 14, kCellZ = 6;
    ASSERT_TRUE(ship->mBoardRoster(0, static_cast<float>(12 * kCellX + 6), kGround, static_cast<float>(12 * kCellZ + 6)));
    clsCharacter* unit = ship->mDeckActors[0];
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->mAnim, nullptr) << "the crew member has its figure";
    std::vector<gra_test::Texel> pixels = figures({unit});
    pixels = figures({unit});
    const int x = 12 * kCellX + 6;
    EXPECT_TRUE(greenAt(pixels, x)) << "the crew member on its deck cell";
    EXPECT_FALSE(greenAt(pixels, x - 40));
    EXPECT_FALSE(greenAt(pixels, x + 40));
    ship->mRemoveDeckActor(0);
    ship.reset();
    g_GameWork.roster[0] = savedFirst;
    g_GameWork.rosterCount = savedRoster;
}

}  // namespace editor_figures_gpu_test
