// The map editor's automatic composition on small fixtures: the random party
// from the roster, the open geo layout with the unlocked effects, the random
// terrain of map parts (open and compact layouts), everything at once, the
// menu and the confirmation that runs it. Seeded (gSeedRand under a fixed
// clock) or scripted (gSetRandScript).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_compose.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/map_part_member.h"

namespace map_compose_test {

using edit_test::EditRecorder;

constexpr uint16_t kKeyOne = 11;   // 1 x 1
constexpr uint16_t kKeyFour = 12;  // 4 x 4
constexpr uint16_t kKeyHuge = 13;  // 20 x 2
constexpr int16_t kPartFlag = 3100;
constexpr int16_t kEffectFlag = 40;  // shop flag number of the unlocked effects
constexpr int16_t kEffect32Flag = 41;
constexpr int32_t kObjectClass = 4820;

int64_t FixedClock() { return 123456789; }

class ScriptedRand {
public:
    explicit ScriptedRand(std::vector<int32_t> values) : mValues(std::move(values)) {
        mScript.values = mValues.data();
        mScript.count = static_cast<int32_t>(mValues.size());
        gSetRandScript(&mScript);
    }
    ~ScriptedRand() { gSetRandScript(nullptr); }
    ScriptedRand(const ScriptedRand&) = delete;
    ScriptedRand& operator=(const ScriptedRand&) = delete;

private:
    std::vector<int32_t> mValues;
    stcRandScript mScript{};
};

class MapCompose : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        cursortest::ResetHeights(-10.0f);
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        editor->mRecord.mClearSlot();
        // The seed leaves the chained state word as the draws before it left
        // it: cleared, the compositions draw alike in whatever process.
        gSetRandState(stcRandState{});
        gSetRandClock(FixedClock);
        gSeedRand(1);
        savedWork = std::make_unique<stcGameWorkCopy>();
        for (int32_t i = 0; i < kRosterCapacity; ++i) savedWork->roster[i] = *g_GameWork.mGetCharacter(i);
        savedRoster = g_GameWork.rosterCount;
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 1);
        // The symbols' classes beside the scene's own.
        savedClassCount = g_CharacterDat.mCount;
        savedClassRows = g_CharacterDat.mRows;
        std::vector<fixtures::RowBytes> classRows;
        for (uint16_t id : {uint16_t{1010}, uint16_t{4810}, uint16_t{4811}, uint16_t{4820}}) {
            fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, id == 1010 ? 1 : 0);
            row.u8(kClassRowDisplayType, id == 4811 ? 2 : 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            classRows.push_back(row);
        }
        classes = fixtures::MakePlainMember(classRows);
        g_CharacterDat.mCount = static_cast<uint16_t>(classRows.size());
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(classes.data() + 4);
        // The shop: one object row and the geo effect rows 5 and 15.
        std::vector<fixtures::RowBytes> shopRows;
        auto shopRow = [&](uint16_t id, uint16_t link, int16_t flagNo) {
            fixtures::MapEditShopFields f;
            f.id = id;
            f.link = link;
            f.offerEnFr = 1;
            f.flagNo = flagNo;
            shopRows.push_back(fixtures::MapEditShopRow(f));
        };
        shopRow(100, kObjectClass, 0);
        shopRow(101, 10000 + kObjectClass, 0);  // a large object
        shopRow(205, 6, kEffectFlag);
        shopRow(215, 16, kEffectFlag);
        shopRow(232, 33, kEffect32Flag);
        shop = fixtures::MakePlainMember(shopRows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
        // The parts.
        fixtures::CubePak pak;
        pak.parts = {fixtures::FlatMapPart(kKeyOne, 0, 1, 1), fixtures::FlatMapPart(kKeyFour, 0, 4, 4),
                     fixtures::FlatMapPart(kKeyHuge, 0, 20, 2)};
        ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
        tables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(kKeyOne, 0), fixtures::PartTableRow(kKeyFour, 0),
                                              fixtures::PartTableRow(kKeyHuge, 0)},
            std::vector<std::vector<uint8_t>>{});
        BindCategories({kKeyOne});
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        g_HexMap.m_width = 20;
        g_HexMap.m_height = 20;
        gResetCellMarkers();
        gClearCellMarkers();
        g_MapGimmicks.mClear();
        gSetSePlayedHook(EditRecorder::NoteSe);
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        gSetRandScript(nullptr);
        gSetRandClock(nullptr);
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        gClearGameFlag(2000 + kEffectFlag);
        gClearGameFlag(kEffectFlag);
        gResetCellMarkers();
        g_MapGimmicks.mClear();
        g_MapEditCategoryData.mClear();
        g_MapEditShopData.mClear();
        tables.reset();
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        g_CharacterDat.mCount = savedClassCount;
        g_CharacterDat.mRows = savedClassRows;
        for (int32_t i = 0; i < kRosterCapacity; ++i) *g_GameWork.mGetCharacter(i) = savedWork->roster[i];
        g_GameWork.rosterCount = savedRoster;
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
        g_MapEdit = saved;
        editor.reset();
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }

    void BindCategories(const std::vector<uint16_t>& keys) {
        std::vector<fixtures::RowBytes> rows;
        for (size_t i = 0; i < keys.size(); ++i)
            rows.push_back(fixtures::MapEditCategoryRow({static_cast<uint16_t>(i), keys[i], 0, "Part", kPartFlag, 1}));
        categories = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat"));
    }
    // Roster records 0..n-1 of class 1010 with the score (sum of the eight
    // parameters) given, not placed.
    void Roster(const std::vector<int64_t>& scores) {
        for (size_t i = 0; i < scores.size(); ++i) {
            stcCharaRecord* r = g_GameWork.mGetCharacter(static_cast<int32_t>(i));
            *r = *Record(static_cast<int32_t>(i), 1010, 40, 100);
            for (int32_t k = 0; k < 8; ++k) r->stat[k] = 0;
            r->stat[0] = scores[i];
            r->charaNumber = static_cast<int32_t>(100 + i);
            r->level = static_cast<int16_t>(10 * (i + 1));
            r->flags8500 = 0;
        }
        g_GameWork.rosterCount = static_cast<int32_t>(scores.size());
    }
    void UnlockEffects() {
        gSetGameFlag(2000 + kEffectFlag);
        gSetGameFlag(kEffectFlag);
    }
    static std::set<std::pair<int32_t, int32_t>> PartCells() {
        std::set<std::pair<int32_t, int32_t>> cells;
        for (int32_t i = 0; i < g_HexMap.m_partMeshCount; ++i) {
            const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
            if (s.record != -1) cells.insert({s.firstX, s.firstZ});
        }
        return cells;
    }
    static int32_t Cell(float p) { return static_cast<int32_t>(p / 12.0f); }

    struct stcGameWorkCopy {
        stcCharaRecord roster[kRosterCapacity];
    };
    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    std::unique_ptr<stcGameWorkCopy> savedWork;
    int32_t savedRoster = 0;
    uint32_t savedLanguage = 0;
    uint16_t savedClassCount = 0;
    stcCharacterDat* savedClassRows = nullptr;
    std::vector<uint8_t> classes, shop, categories;
    std::unique_ptr<parttest::PartTables> tables;
    EditRecorder recorder;
};

// Kind 2: the map's own characters go, then the best-scored free roster
// characters who are no guests come, each on a cell of its own with ground.
TEST_F(MapCompose, TheCharactersAreTheBestFreeOnesOnCellsOfTheirOwn) {
    Roster({50, 400, 10, 300, 200, 999});
    editor->mGuestUnits[0] = g_GameWork.mGetCharacter(5);  // the best, but a guest
    editor->mGuestCount = 1;
    ASSERT_EQ(editor->mSpawnCharacter(2, 30.0f, -10.0f, 30.0f, 0), 0);
    editor->mRecord.leader = 0;
    ScriptedRand script({0});  // a party of 3
    EXPECT_EQ(editor->mCompose(2), 0);
    EXPECT_EQ(editor->mCharacterCount, 3);
    EXPECT_EQ(editor->mRecord.leader, 255);
    std::set<int32_t> placed;
    std::set<std::pair<int32_t, int32_t>> cells;
    for (clsCharacter* unit : editor->mCharacters) {
        if (unit == nullptr) continue;
        ASSERT_NE(unit->mRecord, nullptr);
        placed.insert(unit->mRecord->charaNumber);
        EXPECT_EQ(unit->mRecord->flags8500, 1);
        const int32_t cx = Cell(unit->mPos[0]), cz = Cell(unit->mPos[2]);
        EXPECT_TRUE(cx >= 0 && cx < 20 && cz >= 0 && cz < 20) << cx << ", " << cz;
        EXPECT_LT(unit->mPos[1], 0.0f) << "on ground";
        cells.insert({cx, cz});
    }
    EXPECT_EQ(placed, (std::set<int32_t>{101, 103, 104})) << "scores 400, 300, 200";
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(g_GameWork.mGetCharacter(2)->flags8500, 0) << "the map's own character went back";
}

// The party stops at 15 units with the guests, and a character finds no cell
// on a map without ground: nobody placed, result 2.
TEST_F(MapCompose, ThePartyKeepsToFifteenWithTheGuestsAndNeedsGround) {
    Roster({1, 2, 3, 4, 5, 6});
    for (int32_t g = 0; g < 13; ++g) editor->mGuestUnits[g] = g_GameWork.mGetCharacter(40);
    editor->mGuestCount = 13;
    {
        ScriptedRand script({12});  // a party of 15 asked
        EXPECT_EQ(editor->mCompose(2), 0);
    }
    EXPECT_EQ(editor->mCharacterCount, 2);
    cursortest::ResetHeights(0.0f);
    EXPECT_EQ(editor->mCompose(2), 2);
    EXPECT_EQ(editor->mCharacterCount, 0);
}

// Kind 2 with every roster character a guest or placed elsewhere: 20070
// through the confirmation, nothing spawned.
TEST_F(MapCompose, NoFreeCharacterReportsTwenty070) {
    Roster({5, 6});
    editor->mGuestUnits[0] = g_GameWork.mGetCharacter(0);
    editor->mGuestCount = 1;
    g_GameWork.mGetCharacter(1)->flags8500 = 1;
    editor->mComposeKind = 2;
    editor->mConfirmCursor = 0;
    editor->mState = kMapEditComposeConfirm;
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    gMapEditComposeConfirmStep(editor.get());
    EXPECT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(editor->mModified, 1);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().colour, g_UiColorRed);
    EXPECT_EQ(recorder.messages.back().frames, 75);
    EXPECT_EQ(gMapEditComposeResultText(2), 20070u);
    EXPECT_EQ(editor->mCharacterCount, 0);
    EXPECT_EQ(recorder.ses.back(), 4);
}

// Kind 4, open layout: every symbol stands on a panel, carries a colour of
// its own and the one effect unlocked (5): never 15, although its row is
// unlocked too. The symbols are the editor's, the panels counted.
TEST_F(MapCompose, TheOpenGeoLayoutUsesOnlyUnlockedEffectsAndNever15) {
    UnlockEffects();
    // A map object from the stock is an object unit, and stays the editor's
    // object only (listed as a geo symbol it would be released twice).
    editor->mStock[0] = 1;
    ASSERT_EQ(editor->mSpawnObject(30, -10, 30, 0, 1), 0);
    clsCharacter* object = editor->mObjects[0];
    ASSERT_NE(object->mGetObjectKind(), 0);
    int32_t symbols = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        gSeedRand(seed);
        const int32_t result = editor->mCompose(4);
        ASSERT_TRUE(result == 0 || result == 3) << seed;
        EXPECT_EQ(editor->mGeoPanelCount, g_HexMap.m_markers.mCount) << seed;
        std::set<int32_t> colours;
        int32_t listed = 0;
        for (clsCharacter* unit : editor->mGeoSymbols) {
            if (unit == nullptr) continue;
            ++listed;
            EXPECT_EQ(unit->mGetObjectVariant(), 5) << seed;
            EXPECT_GE(gGetCellMarkerKind(Cell(unit->mPos[0]), Cell(unit->mPos[2])), 0) << seed << " on a panel";
            EXPECT_TRUE(colours.insert(unit->mGeoColour).second) << seed;
            EXPECT_EQ(unit->mRecord->flags8500, 1);
        }
        EXPECT_EQ(listed, editor->mGeoSymbolCount) << seed;
        EXPECT_EQ(std::count(std::begin(editor->mGeoSymbols), std::end(editor->mGeoSymbols), object), 0) << seed;
        EXPECT_EQ(editor->mObjects[0], object);
        EXPECT_EQ(result == 0, listed > 0) << seed;
        symbols += listed;
    }
    EXPECT_GT(symbols, 0);
}

// No effect a symbol could carry: no symbol, result 3 (text 20111), and the
// draw ends.
TEST_F(MapCompose, NoUnlockedEffectEndsWith20111) {
    gSeedRand(3);
    EXPECT_EQ(editor->mCompose(4), 3);
    EXPECT_EQ(editor->mGeoSymbolCount, 0);
    EXPECT_EQ(gMapEditComposeResultText(3), 20111u);
    for (const clsCharacter& unit : g_BattleUnits)
        EXPECT_FALSE(unit.mActive != 0 && unit.mRecord != nullptr && unit.mRecord->classGroup == 48);
}

// Kind 1, compact layout, pattern 2: always the same 32 cells.
TEST_F(MapCompose, CompactPatternTwoCoversItsFixed32Cells) {
    editor->mLayoutKind = 1;
    std::set<std::pair<int32_t, int32_t>> expected;
    for (int32_t z = 3; z <= 17; ++z) expected.insert({9, z});
    for (int32_t z = 3; z <= 17; ++z) expected.insert({10, z});
    expected.insert({11, 3});
    expected.insert({11, 4});
    for (int32_t b : {0, 2}) {
        ScriptedRand script({2, b});  // pattern 2, raise base 24 b
        EXPECT_EQ(editor->mCompose(1), 0);
        EXPECT_EQ(editor->mRecord.partCount, 32);
        EXPECT_EQ(PartCells(), expected);
        EXPECT_EQ(editor->mCursorPartRaise, 24 * b);
    }
}

// Kind 1: a fixed terrain generates nothing and succeeds; a part as wide as
// the map is never placed (result 1); open-layout raises are multiples of 6
// up to 24, inside the map.
TEST_F(MapCompose, TheOpenLayoutKeepsToTheMapAndAFixedTerrainStays) {
    editor->mFixedTerrain = 1;
    EXPECT_EQ(editor->mCompose(1), 0);
    EXPECT_EQ(editor->mRecord.partCount, 0);
    editor->mFixedTerrain = 0;
    BindCategories({kKeyHuge});
    gSeedRand(5);
    EXPECT_EQ(editor->mCompose(1), 1);
    EXPECT_EQ(g_HexMap.m_partMeshCount, 0);
    BindCategories({kKeyFour, kKeyOne});
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        gSeedRand(seed);
        ASSERT_EQ(editor->mCompose(1), 0) << seed;
        EXPECT_GE(editor->mRecord.partCount, 1);
        EXPECT_LE(editor->mRecord.partCount, 46);
        for (int32_t i = 0; i < g_HexMap.m_partMeshCount; ++i) {
            const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
            EXPECT_LE(s.endX, 20);
            EXPECT_LE(s.endZ, 20);
        }
    }
}

// Kind 7: terrain, party, geo layout and objects from the stock; the guests
// go, the objects taken from the stock stand on cells of their own.
TEST_F(MapCompose, EverythingAtOnceFillsTheMapFromTheStock) {
    UnlockEffects();
    BindCategories({kKeyFour});
    Roster({10, 20, 30, 40, 50});
    editor->mGuestUnits[0] = g_GameWork.mGetCharacter(4);
    editor->mGuestCount = 1;
    g_GameWork.mGetCharacter(4)->flags8500 = 1;
    editor->mStock[0] = 40;
    gSeedRand(11);
    const int32_t result = editor->mCompose(7);
    ASSERT_EQ(result, 0);
    EXPECT_GT(editor->mGeoSymbolCount, 0);
    EXPECT_GT(editor->mObjectCount, 0);
    EXPECT_GT(editor->mRecord.partCount, 0);
    EXPECT_GE(editor->mCharacterCount, 3);
    EXPECT_EQ(editor->mGuestCount, 0);
    EXPECT_EQ(editor->mGuestUnits[0], nullptr);
    EXPECT_EQ(g_GameWork.mGetCharacter(4)->flags8500 != 0,
              std::any_of(std::begin(editor->mCharacters), std::end(editor->mCharacters),
                          [](const clsCharacter* u) { return u != nullptr && u->mRecord->charaNumber == 104; }))
        << "the guest's flag went back, set again only when placed";
    if (result != 0) return;
    std::set<std::pair<int32_t, int32_t>> cells;
    for (clsCharacter* unit : editor->mObjects) {
        if (unit == nullptr) continue;
        EXPECT_EQ(unit->mRecord->classId, kObjectClass);
        EXPECT_TRUE(cells.insert({Cell(unit->mPos[0]), Cell(unit->mPos[2])}).second);
    }
    EXPECT_EQ(editor->mStock[0], 40 - editor->mObjectCount);
    EXPECT_LE(editor->mObjectCount, 31);
}

// The redraw loops end when nothing can pass: the compact layout's stock
// holds only large objects, and its symbols could carry only effect 32
// (refused there); nothing is placed and the calls return.
TEST_F(MapCompose, RedrawsWithoutACandidateSkipTheirObjectOrSymbol) {
    editor->mLayoutKind = 1;
    editor->mStock[1] = 5;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        gSeedRand(seed);
        editor->mPlaceStockObjects(1);
        EXPECT_EQ(editor->mObjectCount, 0);
        EXPECT_EQ(editor->mStock[1], 5);
    }
    gSetGameFlag(kEffect32Flag);
    gSetGameFlag(2000 + kEffect32Flag);
    auto symbolEffects = [] {
        std::vector<int32_t> effects;
        for (const clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0 && unit.mRecord != nullptr && unit.mRecord->classGroup == 48)
                effects.push_back(unit.mGetObjectVariant());
        return effects;
    };
    gSeedRand(4);
    editor->mPlaceGeoLayout(0, 100, 1);
    EXPECT_TRUE(symbolEffects().empty());
    // The open layout takes 32.
    editor->mLayoutKind = 0;
    gSeedRand(4);
    editor->mPlaceGeoLayout(0, 100, 1);
    const std::vector<int32_t> effects = symbolEffects();
    EXPECT_FALSE(effects.empty());
    for (int32_t effect : effects) EXPECT_EQ(effect, 32);
    gClearGameFlag(kEffect32Flag);
    gClearGameFlag(2000 + kEffect32Flag);
}

// The menu: the terrain row is refused while the terrain is fixed; the other
// rows pick their kind and open the confirmation on "no".
TEST_F(MapCompose, TheMenuRefusesTheTerrainRowOfAFixedTerrain) {
    editor->mState = kMapEditComposeMenu;
    editor->mFixedTerrain = 1;
    editor->mComposeMenuCursor = 0;
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    gMapEditComposeMenu(editor.get());
    EXPECT_EQ(editor->mState, kMapEditComposeMenu);
    EXPECT_EQ(recorder.ses.back(), 4);
    const struct {
        int16_t row;
        uint8_t kind;
    } cases[] = {{1, 2}, {2, 4}, {3, 7}};
    for (const auto& c : cases) {
        editor->mState = kMapEditComposeMenu;
        editor->mComposeMenuCursor = c.row;
        editor->mConfirmCursor = 0;
        cursortest::SetButtons({}, {{g_DecideButton, 2}});
        gMapEditComposeMenu(editor.get());
        EXPECT_EQ(editor->mState, kMapEditComposeConfirm);
        EXPECT_EQ(editor->mComposeKind, c.kind);
        EXPECT_EQ(editor->mConfirmCursor, 1);
    }
    // Decide on "no" goes back to the menu without composing.
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    gMapEditComposeConfirmStep(editor.get());
    EXPECT_EQ(editor->mState, kMapEditComposeMenu);
    EXPECT_EQ(editor->mModified, 0);
}

}  // namespace map_compose_test
