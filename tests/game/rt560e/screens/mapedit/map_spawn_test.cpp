// Spawning roster characters, geo symbols and stock objects into the map
// editor's slots, over a battle-unit pool whose free size a test sets, and
// the release of the object units the editor made.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace map_spawn_test {

constexpr int32_t kObjectA = 4820;  // the 2D map object, offered everywhere but English and French
constexpr int32_t kObjectB = 5100;  // the 3D figure, offered in every language

class MapSpawn : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        savedLanguage = gGetOption(0);
        gSetOption(0, 1);
        const struct {
            uint16_t id, link;
            uint8_t offerEnFr;
        } fields[] = {{42, 1010, 1}, {100, kObjectA, 0}, {101, 10000 + kObjectB, 1}, {205, 3, 1}};
        std::vector<fixtures::RowBytes> rows;
        for (const auto& f : fields) {
            fixtures::MapEditShopFields row;
            row.id = f.id;
            row.link = f.link;
            row.offerEnFr = f.offerEnFr;
            rows.push_back(fixtures::MapEditShopRow(row));
        }
        shop = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
        savedRoster = g_GameWork.rosterCount;
        rosterSaved = *g_GameWork.mGetCharacter(0);
        stcCharaRecord* chara = g_GameWork.mGetCharacter(0);
        *chara = *Record(0, 1010, 40, 100);
        chara->stat[1] = 30;
        chara->sp = 5;
        g_GameWork.rosterCount = 1;
    }
    void TearDown() override {
        for (clsCharacter* unit : taken) unit->mActive = 0;
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        *g_GameWork.mGetCharacter(0) = rosterSaved;
        g_GameWork.rosterCount = savedRoster;
        g_MapEditShopData.mClear();
        gSetOption(0, savedLanguage);
        g_MapEdit = saved;
        editor.reset();
        CursorScene::TearDown();
    }
    // Every battle unit but `free` of the free ones taken (the pool's size).
    void LimitFreeUnits(int32_t free) {
        for (clsCharacter& unit : g_BattleUnits) {
            if (unit.mActive != 0) continue;
            if (free > 0) {
                --free;
                continue;
            }
            unit.mActive = 1;
            taken.push_back(&unit);
        }
    }
    static int32_t ActiveUnits() {
        int32_t n = 0;
        for (const clsCharacter& unit : g_BattleUnits) n += unit.mActive != 0 ? 1 : 0;
        return n;
    }

    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    std::vector<uint8_t> shop;
    std::vector<clsCharacter*> taken;
    stcCharaRecord rosterSaved{};
    int32_t savedRoster = 0;
    int32_t savedLanguage = 0;
};

// A stock kind counts the object rows the language offers: English and
// French skip the row whose availability byte is 0.
TEST_F(MapSpawn, StockKindsCountOnlyTheOfferedObjectRows) {
    const struct {
        const char* name;
        int32_t language, kind, classId;
    } cases[] = {{"Japanese, kind 0", 1, 0, kObjectA}, {"Japanese, kind 1", 1, 1, kObjectB},
                 {"English, kind 0", 0, 0, kObjectB},  {"English, kind 1", 0, 1, -1},
                 {"French, kind 0", 2, 0, kObjectB},   {"Korean, kind 2", 3, 2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSetOption(0, c.language);
        editor->mStock[c.kind] = 4;
        const int32_t slot = editor->mSpawnObject(30, 10, 42, c.kind, 3);
        if (c.classId < 0) {
            EXPECT_EQ(slot, -1);
            EXPECT_EQ(editor->mStock[c.kind], 4);
            EXPECT_EQ(editor->mObjectCount, 0);
            continue;
        }
        ASSERT_EQ(slot, 0);
        clsCharacter* unit = editor->mObjects[0];
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->mRecord, nullptr);
        EXPECT_EQ(unit->mRecord->classId, c.classId);
        EXPECT_EQ(unit->mRecord->flags8500, 1);
        EXPECT_EQ(editor->mObjectKinds[0], c.kind);
        EXPECT_EQ(editor->mStock[c.kind], 3);
        EXPECT_EQ(editor->mObjectCount, 1);
        // Snapped onto the centre of cell (2, 3).
        EXPECT_FLOAT_EQ(unit->mPos[0], 30.0f);
        EXPECT_FLOAT_EQ(unit->mPos[2], 42.0f);
        EXPECT_EQ(unit->mCellX, 2);
        EXPECT_EQ(unit->mCellZ, 3);
        gMapEditReleaseObjectUnits(editor.get());
        EXPECT_EQ(unit->mActive, 0);
        EXPECT_EQ(editor->mStock[c.kind], 4);
        EXPECT_EQ(editor->mObjectCount, 0);
        EXPECT_EQ(editor->mObjects[0], nullptr);
    }
}

// A spawn that cannot finish (no battle unit free, no editor slot free)
// leaves the slots, the counts, the stock and the unit pool as they were.
TEST_F(MapSpawn, ExhaustionChangesNoSlotNorStock) {
    for (int32_t pool : {0, 1}) {
        SCOPED_TRACE(pool);
        LimitFreeUnits(pool);
        const int32_t before = ActiveUnits();
        editor->mStock[0] = 2;
        if (pool == 1) {
            // One unit free but every object slot taken.
            for (clsCharacter*& p : editor->mObjects) p = &g_BattleUnits[0];
            for (clsCharacter*& p : editor->mGeoSymbols) p = &g_BattleUnits[0];
            for (clsCharacter*& p : editor->mCharacters) p = &g_BattleUnits[0];
        }
        EXPECT_EQ(editor->mSpawnObject(18, 10, 18, 0, 1), -1);
        EXPECT_LT(editor->mSpawnGeoSymbol(4811, 1, 18.0f, 10.0f, 18.0f, 1, 0, 0), 0);
        EXPECT_EQ(editor->mSpawnCharacter(0, 18.0f, 10.0f, 18.0f, 0), -1);
        EXPECT_EQ(ActiveUnits(), before);
        EXPECT_EQ(editor->mStock[0], 2);
        EXPECT_EQ(editor->mObjectCount, 0);
        EXPECT_EQ(editor->mGeoSymbolCount, 0);
        EXPECT_EQ(editor->mCharacterCount, 0);
        EXPECT_EQ(editor->mObjectKinds[0], 0);
        EXPECT_EQ(g_GameWork.mGetCharacter(0)->flags8500, 0);
        if (pool == 0) {
            for (clsCharacter* p : editor->mObjects) EXPECT_EQ(p, nullptr);
            for (clsCharacter* p : editor->mGeoSymbols) EXPECT_EQ(p, nullptr);
            for (clsCharacter* p : editor->mCharacters) EXPECT_EQ(p, nullptr);
        }
        for (clsCharacter*& p : editor->mObjects) p = nullptr;
        for (clsCharacter*& p : editor->mGeoSymbols) p = nullptr;
        for (clsCharacter*& p : editor->mCharacters) p = nullptr;
        for (clsCharacter* unit : taken) unit->mActive = 0;
        taken.clear();
    }
}

// The last free unit goes to the first spawn; the next finds none.
TEST_F(MapSpawn, APoolOfOneServesOneSpawn) {
    LimitFreeUnits(1);
    editor->mStock[1] = 1;
    EXPECT_EQ(editor->mSpawnObject(6, 10, 6, 1, 1), 0);
    EXPECT_EQ(editor->mStock[1], 0);
    EXPECT_EQ(editor->mSpawnObject(18, 10, 6, 1, 1), -1);
    EXPECT_EQ(editor->mStock[1], 0);
    EXPECT_EQ(editor->mObjectCount, 1);
    EXPECT_EQ(editor->mObjects[1], nullptr);
}

// A stock kind already at 0 (a stored map played in battle) stays at 0.
TEST_F(MapSpawn, StockNeverFallsBelowZero) {
    editor->mStock[0] = 0;
    ASSERT_EQ(editor->mSpawnObject(6, 10, 6, 0, 1), 0);
    EXPECT_EQ(editor->mStock[0], 0);
    editor->mStock[0] = 99;
    ASSERT_EQ(editor->mSpawnObject(18, 10, 6, 0, 1), 1);
    EXPECT_EQ(editor->mStock[0], 98);
}

TEST_F(MapSpawn, ACharacterStandsPlacedWithItsStatusIconAboveIt) {
    const int32_t slot = editor->mSpawnCharacter(0, 30.0f, 10.0f, 42.0f, 90);
    ASSERT_EQ(slot, 0);
    clsCharacter* unit = editor->mCharacters[0];
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(editor->mCharacterCount, 1);
    EXPECT_EQ(unit->mRecord, g_GameWork.mGetCharacter(0));
    EXPECT_EQ(unit->mRecord->flags8500, 1);
    EXPECT_EQ(unit->mAiType, 1);
    EXPECT_EQ(unit->mShadowMode, 3);
    // The roster record's own HP and SP stay as they were.
    EXPECT_EQ(unit->mRecord->hp, 40);
    ASSERT_NE(unit->mIconPlayer, nullptr);
    EXPECT_EQ(unit->mIconPlayer->entryId, 9013);
    EXPECT_FLOAT_EQ(unit->mIconPlayer->position[1], 10.0f - 18.0f);
    EXPECT_TRUE(unit->mIconPlayer->mIsVisible());
    // The next character takes the next slot; the roster index must exist.
    EXPECT_EQ(editor->mSpawnCharacter(0, 42.0f, 10.0f, 42.0f, 0), 1);
    EXPECT_EQ(editor->mSpawnCharacter(64, 54.0f, 10.0f, 42.0f, 0), -1);
    EXPECT_EQ(editor->mSpawnCharacter(-1, 54.0f, 10.0f, 42.0f, 0), -1);
    EXPECT_EQ(editor->mCharacterCount, 2);
    // Releasing the unit hands its icon back.
    unit->mRelease();
    EXPECT_EQ(unit->mIconPlayer, nullptr);
}

TEST_F(MapSpawn, AGeoSymbolKeepsItsValueOnlyWithAColour) {
    const struct {
        const char* name;
        int32_t colour, effect, value, stored;
    } cases[] = {{"colour 0", 0, 2, 5, 0}, {"colour 3", 3, 2, 5, 5}, {"colour 3, value 0", 3, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = editor->mGeoSymbolCount;
        const int32_t index = editor->mSpawnGeoSymbol(4811, 1, 29.0f, 10.0f, 40.0f, c.colour, c.effect, c.value);
        ASSERT_GE(index, 0);
        clsCharacter* unit = &g_BattleUnits[index];
        EXPECT_EQ(editor->mGeoSymbols[before], unit);
        EXPECT_EQ(editor->mGeoSymbolCount, before + 1);
        EXPECT_EQ(unit->mStateParam, c.stored);
        EXPECT_EQ(unit->mGeoColour, c.colour - 1);
        EXPECT_EQ(unit->mGetObjectVariant(), c.effect);
        EXPECT_FLOAT_EQ(unit->mPos[0], 30.0f);
        EXPECT_FLOAT_EQ(unit->mPos[2], 42.0f);
        EXPECT_EQ(unit->mPlacement.pileLevel, before);
    }
}

// A stored map keeps the colour the symbol was placed with.
TEST_F(MapSpawn, AStoredSymbolKeepsItsColour) {
    ASSERT_GE(editor->mSpawnGeoSymbol(4811, 1, 30.0f, 10.0f, 42.0f, 3, 2, 0), 0);
    stcEditedMap slot{};
    editor->mStoreMapRecord(&slot);
    EXPECT_EQ(slot.geoColour[0], 3);
}

// The release takes back only the units that are still the editor's: a
// unit the board gave to another piece since stays, its object's stock
// comes back all the same.
TEST_F(MapSpawn, TheReleaseLeavesAUnitGivenToAnotherPiece) {
    editor->mStock[0] = 5;
    editor->mStock[1] = 5;
    gSetOption(0, 1);
    ASSERT_EQ(editor->mSpawnObject(6, 10, 6, 0, 1), 0);
    ASSERT_EQ(editor->mSpawnObject(18, 10, 6, 1, 1), 1);
    clsCharacter* first = editor->mObjects[0];
    clsCharacter* second = editor->mObjects[1];
    // The board cleared; the second unit reused by a fighter.
    second->mRelease();
    second->mSetup(1010, Record(2, 1010), -1, false);
    second->mActive = 1;
    gMapEditReleaseObjectUnits(editor.get());
    EXPECT_EQ(first->mActive, 0);
    EXPECT_NE(second->mActive, 0);
    EXPECT_EQ(editor->mStock[0], 5);
    EXPECT_EQ(editor->mStock[1], 5);
    EXPECT_EQ(editor->mObjectCount, 0);
    gMapEditReleaseObjectUnits(nullptr);
}

}  // namespace map_spawn_test
