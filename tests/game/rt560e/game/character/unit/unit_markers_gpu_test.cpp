// Two units standing on a small map with their markers and HP gauges under
// the X server: the status marker (a red square) over the head, the turn
// marker (a green square) lower down, the gauge below the feet with its bar
// sliding down from full; the window is read back at chosen pixels. The
// camera maps world x and y straight onto screen pixels, so a unit at
// (x, y) stands at pixel (x, y); the map's two raised columns put the units
// at different heights.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/gra/gra_fixture.h"

namespace {

using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// One animation file entry whose given motions each show a 16 x 16 square
// of one colour centred on the marker.
AnmRecordDesc Marker(uint16_t entry, const std::vector<int32_t>& motions, uint32_t colour) {
    AnmRecordDesc r;
    r.id = entry;
    for (size_t i = 0; i < motions.size(); ++i) {
        const int16_t header = static_cast<int16_t>(2 * i);
        r.anims.push_back({motions[i], header});
        r.headers.push_back({0, 0, 0, 0, static_cast<int16_t>(header + 1)});
        r.headers.push_back({0, 0, 0, 1});
    }
    AnmKeyDesc key;
    key.sprite = 0;
    r.keys.push_back(key);
    r.images.push_back({0, 8, 8, std::vector<uint32_t>(64, colour)});
    r.sprites.push_back({0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 1});
    r.transforms = {{0, 0, 0, 200, 200, 0}};
    r.points = {{4, 4}};
    return r;
}

class UnitMarkerGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!startAnimated({Marker(9003, {13, 14}, kRed), Marker(9010, {14, 15}, kGreen)})) return;
        gClearGameFlags();
        // World x and y to pixels: x / 480 - 1 and 1 - y / 272 in clip
        // space, at depth 0.5.
        stcTovMatrix view{}, projection{};
        for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
        projection.m[0][0] = 1.0f / 480.0f;
        projection.m[3][0] = -1.0f;
        projection.m[1][1] = -1.0f / 272.0f;
        projection.m[3][1] = 1.0f;
        projection.m[3][2] = 0.5f;
        projection.m[3][3] = 1.0f;
        tovSetCameraMatrices(&view, &projection);
        // The map: cell columns 25 and 54 stand at 300 and 240, the rest
        // has no ground.
        terraintest::ResetFlatMap(80, 80);
        for (int32_t z = 0; z < 80; ++z) {
            g_HexMap.mSetCellHeight(25, z, 300.0f);
            g_HexMap.mSetCellHeight(54, z, 240.0f);
        }
    }
    void TearDown() override {
        if (started) {
            for (Unit& u : units) {
                u.unit.mReleaseMarkers();
                u.unit.mRecord = nullptr;
            }
        }
        terraintest::ResetFlatMap(0, 0);
        stopAnimated();
    }

    struct Unit {
        clsCharacter unit;
        stcCharaRecord record;
    };

    // A unit on the centre of a cell at its ground height, of a side, with a
    // maximum HP of 100, its status and turn markers taken from the play
    // manager pool.
    void Stand(Unit& u, int32_t cx, int32_t cz, uint8_t side, int64_t hp) {
        const float x = static_cast<float>(cx * 12 + 6), z = static_cast<float>(cz * 12 + 6);
        const float y = gGetGroundHeight(x, z);
        u.record.mClear();
        u.record.hp = hp;
        u.record.stat[0] = 100;
        u.record.origin = side;
        clsCharacter& c = u.unit;
        c.mRecord = &u.record;
        c.mActive = 1;
        c.mVisible = 1;
        c.mDisplayType = 1;
        c.mMarkersShown = 1;
        c.mCarriedBy = c.mCarrying = -1;
        c.mSide = side;
        c.mClassHeight = 60.0f;
        c.mPos[0] = x, c.mPos[1] = y, c.mPos[2] = z;
        c.mStatusMarker = anmCreatePlayManager();
        c.mTurnMarker = anmCreatePlayManager();
        ASSERT_NE(c.mStatusMarker, nullptr);
        ASSERT_NE(c.mTurnMarker, nullptr);
        c.mStatusMarker->screenMode = 1;
        c.mTurnMarker->screenMode = 1;
        c.mGaugeShown = 1;
    }

    std::vector<gra_test::Texel> frames(int count) {
        for (int i = 0; i < count; ++i) {
            for (Unit& u : units) {
                u.unit.mUpdateStatusMarker(0.0f);
                u.unit.mUpdateTurnStateMarker(0.0f);
            }
            anmStepAll();
            if (i + 1 < count)
                for (Unit& u : units) u.unit.mDrawHpGauge(nullptr);
        }
        return frame([this] {
            anmDrawAll(5120.0f);
            for (Unit& u : units) u.unit.mDrawHpGauge(nullptr);
        });
    }

    static uint32_t at(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const tisk_test::Rgb c = PresentationGpuTest::at(pixels, x, y);
        return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
    }

    Unit units[2];
};

TEST_F(UnitMarkerGpuTest, MarkersAndGaugesStandOverTheirUnits) {
    if (IsSkipped() || HasFailure()) return;
    // A foe on cell (25, 3) at (306, 300) with status 1 that has acted; an
    // ally on cell (54, 3) at (654, 240) with no status, its turn done.
    Stand(units[0], 25, 3, 1, 50);
    ASSERT_FLOAT_EQ(units[0].unit.mPos[1], 300.0f);
    units[0].record.statusValue[1] = 1;
    units[0].unit.mTurnState = 1;
    Stand(units[1], 54, 3, 0, 100);
    ASSERT_FLOAT_EQ(units[1].unit.mPos[1], 240.0f);
    units[1].unit.mTurnState = 2;
    // The foe's bar slides from full to 50 over 20 frames.
    units[0].unit.mSetHpGauge(100, 20);
    units[1].unit.mSetHpGauge(100, 0);

    const auto start = frames(1);
    EXPECT_EQ(at(start, 306, 240), kRed) << "status 1: motion 13, 60 above";
    EXPECT_EQ(at(start, 306, 282), kGreen) << "acted: motion 15, 18 above";
    EXPECT_EQ(at(start, 654, 222), kGreen) << "done: motion 14";
    EXPECT_NE(at(start, 654, 180), kRed) << "no status, no marker";
    EXPECT_NE(at(start, 654, 282), kGreen) << "nothing at the foe's height";

    // The resting ally gauge: 99 wide at 654 - 54, from y 244, full of the
    // side-0 gradient.
    stcGaugeLayout ally;
    ASSERT_TRUE(gLayoutHpGauge(units[1].unit, 654.0f, 240.0f, 750.0f, &ally));
    EXPECT_EQ(ally.frameY, 244);
    const tisk_test::Rgb allyLeft = PresentationGpuTest::at(start, ally.fillX + 2, ally.frameY + 4);
    const tisk_test::Rgb allyRight = PresentationGpuTest::at(start, ally.fillX + ally.fillWidth - 3, ally.frameY + 4);
    EXPECT_GT(allyLeft.b, 80) << "left end: blue 54";
    EXPECT_LT(allyLeft.r, 16);
    EXPECT_GT(allyRight.g, 180) << "right end: green 118";

    // The sliding foe gauge is 20 high and 48 wider; 11 of its 20 frames
    // drawn, the bar covers (50 x 11 + 100 x 9) / 20 = 72.5 % of it.
    const auto late = frames(10);
    stcGaugeLayout foe;
    ASSERT_TRUE(gLayoutHpGauge(units[0].unit, 306.0f, 300.0f, 750.0f, &foe));
    EXPECT_EQ(foe.frameHeight, 20);
    EXPECT_NEAR(foe.fillWidth, foe.frameWidth * 0.725 * 0.95, 1.0);
    const int y = foe.frameY + 10;
    const tisk_test::Rgb inBar = PresentationGpuTest::at(late, foe.fillX + foe.fillWidth - 3, y);
    const tisk_test::Rgb pastBar = PresentationGpuTest::at(late, foe.frameX + foe.frameWidth - 3, y);
    EXPECT_GT(inBar.r, 150) << "side 1: red 120 at the right end";
    EXPECT_EQ(pastBar.r + pastBar.g + pastBar.b, 0) << "the empty frame is black";

    const auto rested = frames(12);
    ASSERT_TRUE(gLayoutHpGauge(units[0].unit, 306.0f, 300.0f, 750.0f, &foe));
    EXPECT_EQ(foe.frameHeight, 8) << "at rest again";
    EXPECT_NEAR(foe.fillWidth, foe.frameWidth * 0.5 * 0.95, 1.0);
    const tisk_test::Rgb beyond = PresentationGpuTest::at(rested, foe.fillX + foe.fillWidth + 4, foe.frameY + 4);
    EXPECT_EQ(beyond.r + beyond.g + beyond.b, 0);
}

}  // namespace
