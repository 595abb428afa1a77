// A pirate battle under an X server of its own: the player's saved crew
// comes aboard through the battle's own set-up and phases, and each member
// with HP left is drawn as its class's figure where the crew stored it on
// the deck of its own ship. The figure is a red block standing on its foot
// point, seen from the side (battle_figures_gpu.h) with x shifted left by
// kLeftX and y down by kFloorY. The ship's deck stands in the terrain as the
// ship's placement stamps it: its cells at the deck's height, the ground
// around at 10.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_utils.h"
#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_setup.h"
#include "game/rt560e/screens/battle/pirate_arrival.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/battle/battle_figures_gpu.h"

namespace pirate_deck_gpu_test {

constexpr uint16_t kCrewClass = 1010;
constexpr float kGround = 10.0f;
// Screen y of world height 0, and the world x at the screen's left edge.
constexpr float kFloorY = 300.0f;
constexpr float kLeftX = 400.0f;
// The height the ship editor stored its crew at: the deck stands 30 above
// the ship model's base (y grows downward).
constexpr int32_t kDeckHeight = -30;

class PirateDeckGpu : public battlegpu::FiguresGpuTest {
protected:
    // Class 1010's figure in red.
    PirateDeckGpu() : FiguresGpuTest({{kCrewClass, 0xFFFF0000u}}, kGround) {
        mLeftX = kLeftX;
        mFloorY = kFloorY;
    }
    void prepareFigures() override {
        std::memcpy(static_cast<void*>(mSavedRoster.data()), g_GameWork.roster, sizeof g_GameWork.roster);
        mSavedRosterCount = g_GameWork.rosterCount;
        mSavedCrews = g_FloorCrews;
        mSavedEventArea = g_HexMap.m_eventAreaFlag;
        // No floor event opens the battle.
        g_HexMap.m_eventAreaFlag = 0;
        for (int32_t& e : g_RandomFloorInfo.mFloorEvent) e = 0;
    }
    void releaseFigures() override {
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        std::memcpy(static_cast<void*>(g_GameWork.roster), mSavedRoster.data(), sizeof g_GameWork.roster);
        g_GameWork.rosterCount = mSavedRosterCount;
        g_FloorCrews = mSavedCrews;
        g_HexMap.m_eventAreaFlag = mSavedEventArea;
        g_SelectedCrewIndex = 0;
        g_PirateShip.mModelCount = 0;
        g_PirateShip.mSideModel[0] = g_PirateShip.mSideModel[1] = -1;
        g_PirateShip.mSetSideShipId(0, -1);
        g_PirateShip.mSetSideShipId(1, -1);
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
    }

    struct Member {
        int32_t roster, cx, cz, facing;
    };
    // The crew as the ship editor stores it into crew record `slot`: copies
    // of the roster characters with their places as offsets from the ship
    // map's centre (cell 30), on the deck, captain first.
    static void StoreCrew(int32_t slot, const std::vector<Member>& members) {
        clsPirate& crew = g_GameWork.pirates[slot];
        crew.mReset();
        for (size_t i = 0; i < members.size(); ++i) {
            const Member& m = members[i];
            crew.mMembers[i] = g_GameWork.roster[m.roster];
            crew.mMemberX[i] = 12 * m.cx + 6 - 360;
            crew.mMemberY[i] = kDeckHeight;
            crew.mMemberZ[i] = 12 * m.cz + 6 - 360;
            crew.mMemberDir[i] = m.facing;
        }
        crew.mMemberCount = static_cast<uint8_t>(members.size());
        crew.mKind = kOwnCrewKind;
    }
    // Four roster characters of class 1010, character numbers 500 to 503.
    static void FourRosterCharacters() {
        for (int32_t r = 0; r < 4; ++r) {
            stcCharaRecord& c = g_GameWork.roster[r];
            c.mClear();
            c.mMarkInUse();
            c.classId = kCrewClass;
            c.classRow = 0;
            c.hp = c.stat[0] = 10;
            c.charaNumber = 500 + r;
        }
        g_GameWork.rosterCount = 4;
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
    }
    // The deck of the ship model of side 0 as its placement stamps it into
    // the terrain: the cells from 9 west of the model's cell to it and from 3 south to 5
    // north of it, at the deck's height.
    static void StampDeck(const float* ship) {
        const int32_t mx = static_cast<int32_t>(ship[0]) / 12, mz = static_cast<int32_t>(ship[2]) / 12;
        const float deck = static_cast<float>(static_cast<int32_t>(ship[1]) + kDeckHeight);
        for (int32_t x = mx - 9; x <= mx; ++x)
            for (int32_t z = mz - 3; z <= mz + 5; ++z)
                if (x >= 0 && x < 80 && z >= 0 && z < 80) cursortest::SetCellHeight(x, z, deck);
    }
    static bool Red(const std::vector<gra_test::Texel>& pixels, int x, int y) { return shows(pixels, x, y, 0xFFFF0000u); }

    std::vector<uint8_t> mSavedRoster = std::vector<uint8_t>(sizeof g_GameWork.roster);
    int16_t mSavedRosterCount = 0;
    stcFloorCrews mSavedCrews{};
    int32_t mSavedEventArea = 0;
};

// The saved crew the crew index selects (crew record 1) holds three members;
// the third fell after the crew was stored. A pirate battle set up by the
// battle's own set-up brings the other two onto their ship, and the frame
// shows each one's figure standing where its stored place on the deck puts
// it, at the deck's height; nothing stands where the fallen member was
// stored, nor down on the ground.
TEST_F(PirateDeckGpu, ThePirateBattleDrawsTheSavedCrewOnItsDeck) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    FourRosterCharacters();
    const std::vector<Member> members = {{2, 22, 31, 3}, {1, 28, 32, 2}, {3, 25, 30, 0}};
    StoreCrew(1, members);
    g_GameWork.pirates[1].mMembers[2].hp = 0;

    const auto before = drawnUnits();
    gSetGameFlag(3439);
    g_GameWork.g_MapType = 0;
    g_GameWork.randomFloorLevel = 1;
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = g_PirateShip.mSideModel[1] = -1;
    g_SelectedCrewIndex = 1;
    g_FloorCrews = {};
    cursortest::KeepBattleGoing();
    gSetupBattleStandard();
    for (int32_t f = 0; f < 20 && gGetBattlePhase() != BATTLE_PHASE_START_10003; ++f) BattleTask(1);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_10003);
    ASSERT_GE(g_PirateShip.mSideModel[0], 0);
    const float* ship = g_PirateShip.mModels[g_PirateShip.mSideModel[0]].mPosition;
    StampDeck(ship);
    const int deckFoot = static_cast<int>(static_cast<int32_t>(ship[1]) + kDeckHeight + kFloorY);
    const int groundFoot = static_cast<int>(kGround + kFloorY);
    ASSERT_GT(groundFoot - deckFoot, 16) << "the deck stands above the ground";
    const auto after = drawnUnits();

    // Each figure spans its foot x - 8 .. x + 7 and rises 32 pixels.
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(i);
        const int x = static_cast<int32_t>(ship[0]) + 12 * members[i].cx + 6 - 360 - static_cast<int>(kLeftX);
        const bool aboard = i < 2;
        EXPECT_FALSE(Red(before, x, deckFoot - 16)) << "no figure before the battle";
        EXPECT_EQ(Red(after, x, deckFoot - 16), aboard) << "the member's figure on the deck";
        EXPECT_FALSE(Red(after, x, groundFoot - 16)) << "none down on the ground";
        EXPECT_FALSE(Red(after, x, deckFoot + 4)) << "the figure stands on its foot";
        EXPECT_FALSE(Red(after, x, deckFoot - 40)) << "and rises 32 pixels";
    }
    // Beside the figures, nothing.
    const int between = static_cast<int32_t>(ship[0]) + 12 * 26 + 6 - 360 - static_cast<int>(kLeftX);
    EXPECT_FALSE(Red(after, between, deckFoot - 16));
}

}  // namespace pirate_deck_gpu_test
