/*
 * Checks how geo panels and geo symbols are laid over a map, using a three-cell strip whose draws
 * are spelled out one by one and the shared test terrain with seeded draws. The layout calls work
 * on globals: the marker kind of each cell, g_BattleUnits, g_AreaSummary and the game flags, so
 * the fixture resets state and loads a map before a layout runs. Scripted cases install a Script,
 * run the layout, then compare the ranges asked and the Symbols left behind. The order of gRand
 * calls is therefore part of what is tested. The closing group tests the two cell predicates
 * without running a layout.
 */
#include "game/rt560e/game/character/unit/geo_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit_hooks.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/reserved_areas.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/game/rt560e/game/character/unit/spawn_scene.h"
#include "tests/game/rt560e/game/character/unit/unit_terrain_scene.h"
#include "tests/game/rt560e/game/hexmap/terrain_load.h"

namespace unittest {
namespace {

// A strip of three cells with ground, (10..12, 10), and nothing else: every
// draw of a layout on it can be scripted.
fixtures::MapTerrain Strip() {
    fixtures::MapTerrain t;
    // The bounds are inclusive: x runs from 10 to 12 on the single row z = 10, which gives the
    // three cells.
    t.Fill(10, 10, 12, 10, -24.0f);
    return t;
}

// What a case compares of a placed symbol. The pose follows the symbol's own colour minus one, not
// the colour of the cell below it, so a symbol of colour 0 has pose -1 and one of colour 7 has
// pose 6.
struct Symbol {
    int32_t cx, cz, classId, kind, pose;
    bool operator==(const Symbol&) const = default;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Symbol;
// without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Symbol& s) {
    return os << "{(" << s.cx << ", " << s.cz << ") class " << s.classId << " kind " << s.kind << " pose " << s.pose
              << "}";
}

// Lists the symbols in slot order of g_BattleUnits, so an expected list must follow the slots the
// spawns took.
std::vector<Symbol> Symbols() {
    std::vector<Symbol> out;
    for (const clsCharacter& u : g_BattleUnits) {
        // The null test has to come before classGroup is read. Group 48 covers the classes 4810
        // and 4811 used here and leaves fighters and other objects out.
        if (u.mActive == 0 || u.mRecord == nullptr || u.mRecord->classGroup != 48) continue;
        out.push_back({gTruncToCell(u.mPos[0]), gTruncToCell(u.mPos[2]), u.mRecord->classId, u.mGetObjectVariant(),
                       u.mObjectPose});
    }
    return out;
}

// Counts painted cells: a bare cell reports a negative marker kind, and colours 0 and up count.
// The scan covers the full 80 x 80 index range, including the last row and column the terrain does
// not fill.
int32_t MarkedCells() {
    int32_t n = 0;
    for (int32_t z = 0; z < 80; ++z)
        for (int32_t x = 0; x < 80; ++x) n += gGetCellMarkerKind(x, z) >= 0 ? 1 : 0;
    return n;
}

// Records every range gRand is asked while it answers the values given.
class Script {
public:
    // mScript points into the buffer of mValues, and gRand writes its records back into mScript,
    // so the object must stay in place while it is installed. The values are moved into mValues
    // first, because data() and size() are read from there.
    explicit Script(std::vector<int32_t> values) : mValues(std::move(values)) {
        mScript.values = mValues.data();
        mScript.count = static_cast<int32_t>(mValues.size());
        gSetRandScript(&mScript);
    }
    // Uninstalls the script before its storage goes away, so a later gRand cannot reach a dead
    // object.
    ~Script() { gSetRandScript(nullptr); }
    std::vector<int32_t> Asked() const {
        // askedCount can run past the 64 entries that are copied out, hence the cap; a layout with
        // more draws than that shows just its first 64 ranges.
        return std::vector<int32_t>(mScript.asked, mScript.asked + std::min(mScript.askedCount, 64));
    }
    int32_t Used() const { return mScript.used; }

private:
    std::vector<int32_t> mValues;
    stcRandScript mScript;
};

// The one kind OneEditorKind lets through. With -1 no kind of 0 or more passes, so a case has to
// set it before it installs the hook.
int32_t g_UnlockedEditorKind = -1;
bool OneEditorKind(int32_t kind) { return kind == g_UnlockedEditorKind; }

class GeoLayout : public SpawnScene {
protected:
    // Runs after the base scene so that these settings win. Each case starts with no hooks, no
    // flags, reserved areas off and the strip loaded; a case that needs another map calls Load
    // again, which replaces the strip.
    void SetUp() override {
        SpawnScene::SetUp();
        gSetUnitHooks(nullptr);
        gInstallUnitStandHeights();
        gClearGameFlags();
        gGetReservedAreaState()->mEnabled = 0;
        gSetGeoLayoutHooks(nullptr);
        Load(Strip());
    }
    void TearDown() override {
        gSetRandScript(nullptr);
        // A case may have registered a hooks table that is local to its body, so the registration
        // must not outlive the case.
        gSetGeoLayoutHooks(nullptr);
        terraintest::UnloadTerrain();
        gSetUnitTopsSource(nullptr);
        gClearGameFlags();
        SpawnScene::TearDown();
    }
    static void Load(const fixtures::MapTerrain& t) { terraintest::LoadTerrain(t); }
};

// A share of 0 still runs the clearing part of the layout: marker colours, the symbols already
// standing and the colour summary all go, and no new ones take their place.
TEST_F(GeoLayout, ShareZeroPaintsNothingAndTakesTheOldSymbolsOff) {
    Load(fixtures::MakeTestTerrain());
    // 138 is 11 x 12 + 6, the centre of cell (11, 11). This symbol and the terrain's own colours
    // are asserted before the call, so the zeros afterwards prove removal and not an empty start.
    const int32_t old = gSpawnEnemy(4810, 2, 1, 138.0f, -24.0f, 138.0f, 0, 0, false);
    ASSERT_GE(old, 0);
    ASSERT_GT(MarkedCells(), 0) << "the fixture's colours";
    gSeedRand(7);
    gPlaceGeoLayout(&g_HexMap, 0, 0, 10);
    EXPECT_EQ(MarkedCells(), 0);
    EXPECT_TRUE(Symbols().empty());
    EXPECT_EQ(g_BattleUnits[old].mActive, 0);
    EXPECT_EQ(g_AreaSummary.mColoursPresent, 0);
}

// Each seed's roll must return theme 0, stay at colour 3 or below and avoid the listed symbol
// kinds. Repeated rolls need no reset between them, since a layout replaces the one before.
TEST_F(GeoLayout, UnderFlag3437ThereIsNoThemeAndOneToThreeColours) {
    gPutGameFlag(3437, 1);
    Load(fixtures::MakeTestTerrain());
    int32_t highest = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        gSeedRand(seed);
        EXPECT_EQ(gRollGeoLayout(&g_HexMap, 10), 0) << seed;
        for (int32_t z = 0; z < 80; ++z)
            for (int32_t x = 0; x < 80; ++x) {
                const int32_t kind = gGetCellMarkerKind(x, z);
                ASSERT_LE(kind, 3) << seed;
                highest = std::max(highest, kind);
            }
        for (const Symbol& s : Symbols())
            for (int32_t forbidden : {2, 3, 11, 12, 15, 16, 17, 18, 19, 31, 33, 34, 35, 36, 38, 45, 46, 47, 52, 53,
                                      54, 55, 57, 58, 59, 60, 61})
                EXPECT_NE(s.kind, forbidden) << seed;
    }
    // Gathered over all twelve seeds, this shows that the third colour is really reached and the
    // upper bound above is not met by chance.
    EXPECT_EQ(highest, 3);
    // No theme roll: the first draw is the panel share.
    Script script({0, 20, 2});
    gRollGeoLayout(&g_HexMap, 10);
    const std::vector<int32_t> asked = script.Asked();
    ASSERT_GE(asked.size(), 3u);
    // Just the first three ranges are compared: 100 and 21 belong to the panel share, 3 to the
    // number of colours. Later draws depend on the cells of the map.
    EXPECT_EQ((std::vector<int32_t>{asked[0], asked[1], asked[2]}), (std::vector<int32_t>{100, 21, 3}));
}

// Follows one whole layout draw by draw. Share 100 accepts each of the three cells, so a cell
// costs two draws, one against the share and one for its colour; the draw 2 on (12, 10) becomes
// colour 3. Kind draws come from a range of 49 for the theme, and the replacement for kind 15 from
// a range of 65, repeated until a value is accepted.
TEST_F(GeoLayout, ThemeSixReplacesKind15WithARandomKind) {
    Script script({
        0,                    // 3 colours
        0, 0, 0, 1, 0, 2,     // (10, 10) colour 1, (11, 10) colour 2, (12, 10) colour 3
        0, 0, 0,              // each candidate needs its colour
        0, 0, 0, 14, 16, 20,  // symbol 0 on candidate 0, class 4810, (spawn), kind 15 -> 16 refused -> 20
        0, 1, 0, 0, 0,        // symbol 1: candidate 0 is used, candidate 1, kind 10
        2, 95, 0, 48,         // symbol 2: candidate 2, class 4811, kind 37
    });
    gPlaceGeoLayout(&g_HexMap, 6, 100, 10);
    // Read with the script above: 4 is the colour count, 3 a candidate index, 101 the class draw
    // and 0 the draw made inside the spawn. The doubled 65 is the refused 16 followed by 20, and
    // the doubled 3 is the used candidate 0 followed by 1.
    EXPECT_EQ(script.Asked(), (std::vector<int32_t>{4, 100, 3, 100, 3, 100, 3, 100, 100, 100, 3, 101, 0, 49, 65, 65,
                                                    3, 3, 101, 0, 49, 3, 101, 0, 49}));
    EXPECT_EQ(Symbols(), (std::vector<Symbol>{{10, 10, 4810, 20, -1}, {11, 10, 4810, 10, 0}, {12, 10, 4811, 37, 1}}));
    EXPECT_EQ(gGetCellMarkerKind(10, 10), 1);
    EXPECT_EQ(gGetCellMarkerKind(12, 10), 3);
    // The area effects are rebuilt: colour 1 carries kind 20.
    EXPECT_EQ(gGetCellRecordByte(1, 20), 1);
    EXPECT_EQ(gGetCellRecordByte(3, 37), 1);
    // Class 4811 came from the class draw of 95. It is looked up by class because the slot is the
    // spawn's choice, and it must carry its own AI type and talk settings.
    const clsCharacter* alt = nullptr;
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mRecord != nullptr && u.mRecord->classId == 4811) alt = &u;
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(alt->mAiType, 12);
    EXPECT_EQ(alt->mTalkScript, 4700000u);
    EXPECT_EQ(alt->mTalkMode, 3);
    EXPECT_EQ(alt->mPos[1], -24.0f);
}

// With map type 5 two extra draws follow the kind, and both are 0 here, which brings in the
// symbols of kind 67 (colour 0) and kind 66 (colour 7) besides the ordinary one. A rejected
// candidate costs its draws and the search goes on, so symbol 1 asks again after its first try.
TEST_F(GeoLayout, MapKindFiveSwitchesGiveKinds66And67) {
    g_GameWork.g_MapType = 5;
    gPutGameFlag(3435, 1);  // the count argument is the symbol count
    Script script({
        0,           // one colour
        1,           // colour 2
        20,          // kind 20
        0, 0,        // both switches
        0, 50, 70, 1, 0,    // symbol 0 on (10, 10), both rules skipped, facing 0, (spawn)
        1, 0,               // symbol 1 (colour 0): the neighbour rule rejects (11, 10) ...
        1, 99, 99, 1, 0,    // ... then skipped
        2, 99, 99, 1, 0,    // symbol 2 (colour 7) on (12, 10)
    });
    gPlaceGeoSymbols(&g_HexMap, 0, 3, 10, 0, 0);
    EXPECT_EQ(Symbols(), (std::vector<Symbol>{{10, 10, 4810, 20, 1}, {11, 10, 4810, 67, -1}, {12, 10, 4810, 66, 6}}));
    EXPECT_EQ(g_AreaSummary.mGeoLayoutCounts[0], 1);
    // Row 0 of the summary holds the colour and row 1 the kind, per drawn colour: the draw 1
    // became colour 2, and kind 20 is stored beside it.
    EXPECT_EQ(g_AreaSummary.mGeoLayoutColours[0][0], 2);
    EXPECT_EQ(g_AreaSummary.mGeoLayoutColours[1][0], 20);
    // The grids are indexed z x 80 + x, so (11, 10) is entry 811. The second index is the symbol's
    // colour, here 2, 0 and 7.
    EXPECT_EQ(g_SymbolColourGrid[10 * 80 + 10][2], 1);
    EXPECT_EQ(g_SymbolColourGrid[10 * 80 + 11][0], 1);
    EXPECT_EQ(g_SymbolColourGrid[10 * 80 + 12][7], 1);
    EXPECT_EQ(g_SymbolCountGrid[10 * 80 + 12], 1);
    // All 22 scripted values are consumed, which pins the length of the rejected attempt as well
    // as the placements.
    EXPECT_EQ(script.Used(), 22);
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive != 0 && u.mObjectVariant == 68) {
            EXPECT_EQ(u.mObjectPose, -1);
        }
    }
}

// The last argument 1 selects the editor layout. No hooks are installed, so the loop that draws
// kinds must not start: it would find nothing to accept. The symbol is still placed, with kind -1.
TEST_F(GeoLayout, EditorLayoutWithoutUnlockedKindsEndsAndCarriesNoEffect) {
    gPutGameFlag(3435, 1);
    Script script({0, 1, 0, 50, 70, 1, 0});
    gPlaceGeoSymbols(&g_HexMap, 0, 1, 10, 0, 1);
    EXPECT_EQ(script.Asked(), (std::vector<int32_t>{101, 6, 3, 100, 100, 4, 0})) << "no kind drawn";
    const std::vector<Symbol> symbols = Symbols();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].kind, -1) << "no effect";
    EXPECT_EQ(g_AreaSummary.mGeoLayoutColours[1][0], -1);
}

// Kinds 5 and 32 are refused by the hook and 70 is accepted, so the range 81 is asked three times
// before placement goes on with candidate, rules, facing and spawn.
TEST_F(GeoLayout, EditorLayoutDrawsUntilAnUnlockedKind) {
    gPutGameFlag(3435, 1);
    g_UnlockedEditorKind = 70;
    const stcGeoLayoutHooks hooks = {OneEditorKind};
    gSetGeoLayoutHooks(&hooks);
    Script script({0, 1, 5, 32, 70, 0, 50, 70, 1, 0});
    gPlaceGeoSymbols(&g_HexMap, 0, 1, 10, 0, 1);
    EXPECT_EQ(script.Asked(), (std::vector<int32_t>{101, 6, 81, 81, 81, 3, 100, 100, 4, 0}));
    const std::vector<Symbol> symbols = Symbols();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].kind, 70);
}

// A 3 x 3 patch around the start marker (11, 10), painted in colour 1, with
// its three symbols on the first candidates; the first symbol's theme pick
// decides whether the start's cells keep their colour.
struct StartCase {
    const char* name;
    int32_t firstPick;  // gRand(49) of theme 6: 7 picks kind 14, 0 kind 10
    int32_t markedAfter;
};

const StartCase kStartCases[] = {{"Kind14ClearsTheStartCells", 7, 0}, {"Kind10KeepsThem", 0, 8}};

class StartCells : public GeoLayout, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartCells, ClearedOfTheStartEffects) {
    fixtures::MapTerrain t;
    t.Fill(10, 9, 12, 11, -24.0f);
    // The start marker is in the middle cell of the patch, which leaves eight of the nine cells as
    // symbol candidates.
    t.start = {fixtures::CellCentre(11), fixtures::CellCentre(10), true};
    Load(t);
    std::vector<int32_t> values = {80, 5, 0, 20, 0};  // theme 6, share 100, 3 colours
    for (int32_t i = 0; i < 9; ++i) values.insert(values.end(), {0, 0});  // colour 1 everywhere
    for (int32_t i = 0; i < 8; ++i) values.push_back(0);  // candidates need their colour
    // Three symbols with four draws each: candidate, class, spawn, kind. The first symbol's kind
    // draw comes from the case; the other two draw 0, which is kind 10.
    values.insert(values.end(), {0, 0, 0, GetParam().firstPick, 1, 0, 0, 0, 2, 0, 0, 0});
    Script script(values);
    EXPECT_EQ(gRollGeoLayout(&g_HexMap, 10), 6);
    // The total is 5 + 18 + 8 + 12 = 43 draws, so a start cell wrongly taken as a candidate would
    // show up here as an extra draw.
    EXPECT_EQ(script.Used(), static_cast<int32_t>(values.size()));
    EXPECT_EQ(gGetCellMarkerKind(11, 10), -1) << "the start marker stands on a bare cell";
    // The symbols stay in both cases; what the first symbol's kind decides is whether the other
    // eight cells keep their colour.
    EXPECT_EQ(Symbols().size(), 3u);
    EXPECT_EQ(MarkedCells(), GetParam().markedAfter);
}

// The case names become part of the test names, where gtest accepts letters, digits and
// underscores, so they hold no spaces.
INSTANTIATE_TEST_SUITE_P(Kinds, StartCells, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// With share 100 nothing is left to chance about which cells are painted, so the map can be
// checked cell by cell in both directions: excluded cells are bare and all the others carry a
// colour.
TEST_F(GeoLayout, PanelsAndSymbolsKeepOffGimmicksReservedAndBareCells) {
    Load(fixtures::MakeTestTerrain());
    // The rectangle starts at (60, 60) and is 3 cells wide in x and 2 deep in z, which is the
    // range tested as rect below.
    g_ReservedRects[0] = {60, 60, -24, 3, 2};
    stcReservedAreaState* reserved = gGetReservedAreaState();
    reserved->mEnabled = 1;
    reserved->mCount = 1;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        gSeedRand(seed);
        gPlaceGeoLayout(&g_HexMap, 0, 100, 10);
        // Painted: every cell with ground, free terrain, outside the rectangle
        // and not under a gimmick.
        for (int32_t z = 0; z < 80; ++z) {
            for (int32_t x = 0; x < 80; ++x) {
                const bool pit = x >= 40 && x <= 44 && z >= 40 && z <= 44;
                const bool attr = z == 30 && (x == 30 || x == 31);
                const bool rect = x >= 60 && x < 63 && z >= 60 && z < 62;
                const bool gimmick = (x == 5 && z == 5) || (x == 7 && z == 7) || (x == 78 && z == 78) ||
                                     (x == 70 && z == 10) || (x == 8 && z == 8) || (x == 70 && z == 12);
                const bool pastMap = x == 79 || z == 79;  // the terrain holds 79 x 79 cells
                const bool bare = pit || attr || rect || gimmick || pastMap;
                ASSERT_EQ(gGetCellMarkerKind(x, z) < 0, bare) << seed << ": " << x << ", " << z;
            }
        }
        const std::vector<Symbol> symbols = Symbols();
        EXPECT_GE(symbols.size(), 3u) << seed;
        for (const Symbol& sym : symbols) {
            EXPECT_EQ(sym.classId, 4810) << "the reserved table allows no other symbol";
            EXPECT_GE(gGetCellMarkerKind(sym.cx, sym.cz), 1);
            // A distance of 2 in steps rules out (70, 10) and its four direct neighbours; a
            // diagonal neighbour, 1 + 1, is still allowed.
            EXPECT_GE(std::abs(sym.cx - 70) + std::abs(sym.cz - 10), 2) << "beside the slot-11 gimmick";
        }
    }
    // The reserved table is global and the fixture's TearDown does not touch it, so the case puts
    // it back itself.
    reserved->mEnabled = 0;
    reserved->mCount = 0;
    g_ReservedRects[0] = {};
}

// Cells whose colourable byte is clear (a ship's open deck stamped into the
// map) take no panel, whatever the share; the other cells are painted.
TEST_F(GeoLayout, NoPanelOnCellsThatAreNotColourable) {
    Load(fixtures::MakeTestTerrain());
    const int32_t deck[][2] = {{20, 20}, {20, 21}, {21, 20}, {50, 12}};
    // Cleared after Load, since loading the terrain sets up the map again, and set back to 1 at
    // the end of the case.
    for (const auto& c : deck) g_HexMap.m_cellFlags2[clsHexMap::mCellIndex(c[0], c[1])] = 0;
    gSeedRand(3);
    gPlaceGeoLayout(&g_HexMap, 0, 100, 10);
    for (const auto& c : deck) EXPECT_LT(gGetCellMarkerKind(c[0], c[1]), 0) << c[0] << ", " << c[1];
    EXPECT_GE(gGetCellMarkerKind(22, 20), 1) << "its neighbour is painted";
    EXPECT_FALSE(gIsGeoCellColourable(g_HexMap, 79, 10)) << "past the grid";
    EXPECT_TRUE(gIsGeoCellColourable(g_HexMap, 22, 20));
    for (const auto& c : deck) g_HexMap.m_cellFlags2[clsHexMap::mCellIndex(c[0], c[1])] = 1;
}

// The symbol-cluster layout empties the floor's two symbol appearance lists.
TEST_F(GeoLayout, TheClusterLayoutEmptiesTheSymbolAppearanceLists) {
    Load(fixtures::MakeTestTerrain());
    // Non-zero counts go in first, so the zeros below can only come from the layout call.
    g_MapGimmicks.mSymbolAppearanceCounts[0] = 4;
    g_MapGimmicks.mSymbolAppearanceCounts[1] = 9;
    gSeedRand(5);
    gRollGeoLayoutAlt(&g_HexMap, 0, 10, 0, 0);
    EXPECT_EQ(g_MapGimmicks.mSymbolAppearanceCounts[0], 0);
    EXPECT_EQ(g_MapGimmicks.mSymbolAppearanceCounts[1], 0);
}

// The symbol cell tests on the shared test map, with a fighter on (60, 50)
// and a geo symbol (class family 481) on (65, 50).
struct CellCase {
    const char* name;
    int32_t cx, cz;
    int32_t free, spaced;
};

const CellCase kCellCases[] = {
    {"OpenGround", 60, 60, 0, 0},
    {"MapEdge", 0, 40, -1, -1},
    {"BesideThePit", 39, 42, -1, -1},
    {"BesideATerrainAttribute", 30, 31, -1, -1},
    {"StartMarker", 5, 5, -1, -1},
    {"Slot11Gimmick", 70, 10, -1, -1},
    {"AbsentSlot12GimmickCell", 70, 12, -1, -1},
    {"UnderTheFighter", 60, 50, -1, -1},
    {"BesideTheFighter", 61, 50, 0, -1},
    {"DiagonalToTheFighter", 61, 51, 0, -1},
    {"TwoFromTheFighter", 62, 50, 0, 0},
    {"UnderAGeoSymbol", 65, 50, 0, -1},
};

class SymbolCell : public TerrainUnitScene, public ::testing::WithParamInterface<CellCase> {};

TEST_P(SymbolCell, FreeAndSpacedTests) {
    const CellCase& c = GetParam();
    Fighter(0, 60, 50);
    clsCharacter* symbol = Crate(1, 65, 50, 12.0f, 21);
    // The crate stands in for a geo symbol through its class family; the predicates are expected
    // to treat it as a symbol and not as a unit in the way.
    symbol->mRecord->classFamily = 481;
    EXPECT_EQ(gIsSymbolCellFree(&g_HexMap, c.cx, c.cz), c.free);
    EXPECT_EQ(gIsSymbolCellSpaced(&g_HexMap, c.cx, c.cz), c.spaced);
}

INSTANTIATE_TEST_SUITE_P(Cells, SymbolCell, ::testing::ValuesIn(kCellCases),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace unittest
