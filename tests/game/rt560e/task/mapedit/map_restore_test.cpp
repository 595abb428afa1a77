// A stored map opened again in the editor: its characters (only those still
// in the roster), geo symbols and objects at the level the slot's option
// gives, panels, markers, guests and settings; the slot checked first.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_option_screens.h"
#include "game/rt560e/task/mapedit/map_slots.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace map_restore_test {

class Restore : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        savedLanguage = gGetOption(0);
        gSetOption(0, 1);
        std::vector<fixtures::RowBytes> rows;
        for (uint16_t link : {uint16_t{4820}, uint16_t{10000 + 5100}}) {
            fixtures::MapEditShopFields row;
            row.id = static_cast<uint16_t>(100 + rows.size());
            row.link = link;
            rows.push_back(fixtures::MapEditShopRow(row));
        }
        shop = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
        savedRosterCount = g_GameWork.rosterCount;
        for (int32_t i = 0; i < 4; ++i) {
            rosterSaved.push_back(*g_GameWork.mGetCharacter(i));
            stcCharaRecord* chara = g_GameWork.mGetCharacter(i);
            *chara = *Record(i, i == 1 ? 1020 : 1010, 100, 100);
            chara->charaNumber = kRosterIds[i];
            chara->level = 100;
        }
        g_GameWork.rosterCount = 4;
        std::memcpy(savedOwned, g_GameWork.block3203208, sizeof savedOwned);
        slot = std::make_unique<stcEditedMap>();
        slot->mClearSlot();
        gResetCellMarkers();
    }
    void TearDown() override {
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        for (int32_t i = 0; i < 4; ++i) *g_GameWork.mGetCharacter(i) = rosterSaved[static_cast<size_t>(i)];
        g_GameWork.rosterCount = savedRosterCount;
        std::memcpy(g_GameWork.block3203208, savedOwned, sizeof savedOwned);
        g_MapEditShopData.mClear();
        gResetCellMarkers();
        gSetOption(0, savedLanguage);
        g_MapEditLayoutKind = 0;
        g_MapEdit = saved;
        editor.reset();
        CursorScene::TearDown();
    }
    // The hand-built slot: 2 parts, 3 characters (the second has left the
    // roster), 2 guests, a geo symbol, an object, 2 panels, the start and
    // second markers, layout byte 41 (compact, option 4), leader 2, BGM 0.
    void BuildSlot() {
        stcEditedMap& s = *slot;
        s.partCount = 2;
        s.parts[0] = {2, -12, 2, 0, 0};
        s.parts[1] = {6, 0, 6, 0, 90};
        const uint32_t ids[5] = {101, 999, 102, 103, 104};
        for (int32_t i = 0; i < 5; ++i) s.units[i].charaNumber = ids[i];
        s.characterCount = 3;
        s.levelSum = 300;
        for (int32_t i = 0; i < 3; ++i) {
            s.charaCellX[i] = static_cast<int8_t>(3 + i);
            s.charaCellZ[i] = 3;
            s.charaHeight[i] = 10;
            s.charaStatus[i] = 15;
            s.charaFacing[i] = 90;
        }
        s.guestRecordIndex[0] = 3;
        s.guestRecordIndex[1] = 4;
        s.guestStatus[0] = 6;
        s.guestLevel[0] = 12;
        s.guestStatus[1] = 7;
        s.guestLevel[1] = 13;
        s.geoSymbolCount = 1;
        s.geoCellX[0] = s.geoCellZ[0] = 8;
        s.geoHeight[0] = 10;
        s.geoCode[0] = 10203;
        s.geoColour[0] = 1;
        s.objectCount = 1;
        s.objects[0] = {1, 0, 114, 10, 114, 0, 180};
        s.panelCount = 2;
        s.panelCellX[0] = s.panelCellZ[0] = 1;
        s.panelCellX[1] = 2;
        s.panelColour[0] = s.panelColour[1] = 3;
        s.markers[0][0] = s.markers[0][1] = 1;
        s.markers[0][2] = 1;
        s.markers[1][0] = s.markers[1][1] = 2;
        s.markers[1][2] = 1;
        s.layoutByte = 41;
        s.conditionKind = 2;
        s.leader = 2;
        s.bgm = 0;
        s.mapId = 1801;
        std::strcpy(s.name, "Hand built");
    }
    static constexpr uint32_t kRosterIds[4] = {101, 102, 103, 104};

    std::unique_ptr<clsMapEdit> editor;
    std::unique_ptr<stcEditedMap> slot;
    clsMapEdit* saved = nullptr;
    std::vector<uint8_t> shop;
    std::vector<stcCharaRecord> rosterSaved;
    uint8_t savedOwned[100] = {};
    int32_t savedRosterCount = 0, savedLanguage = 0;
};

TEST_F(Restore, AHandBuiltSlotComesBackAtItsOptionsLevel) {
    BuildSlot();
    g_GameWork.block3203208[1] = 3;
    gMapEditRestorePieces(editor.get(), slot.get());
    // The layout byte: compact, option 4.
    EXPECT_EQ(editor->mLayoutKind, 1);
    EXPECT_EQ(editor->mMapOption, 4);
    EXPECT_EQ(gMapEditRestoreLevel(*slot, 4), 120) << "300 over 3 at 120 percent";
    // The departed member is skipped; the others keep their order.
    EXPECT_EQ(editor->mCharacterCount, 2);
    ASSERT_NE(editor->mCharacters[0], nullptr);
    ASSERT_NE(editor->mCharacters[1], nullptr);
    EXPECT_EQ(editor->mCharacters[2], nullptr);
    EXPECT_EQ(editor->mCharacters[0]->mRecord->charaNumber, 101u);
    EXPECT_EQ(editor->mCharacters[1]->mRecord->charaNumber, 102u);
    EXPECT_EQ(editor->mCharacters[1]->mPos[0], 5 * 12 + 6.0f) << "the third stored cell";
    EXPECT_EQ(editor->mCharacters[0]->mAiType, 15) << "a class of kind 1 keeps status 15";
    EXPECT_EQ(editor->mCharacters[1]->mAiType, 1) << "another class's status 15 becomes 1";
    // The geo symbol and the object at level 120; the object from stock.
    ASSERT_EQ(editor->mGeoSymbolCount, 1);
    EXPECT_EQ(editor->mGeoSymbols[0]->mRecord->level, 120);
    ASSERT_EQ(editor->mObjectCount, 1);
    EXPECT_EQ(editor->mObjects[0]->mRecord->level, 120);
    EXPECT_EQ(editor->mStock[1], 2);
    EXPECT_EQ(editor->mRecord.objects[0].facing, 180);
    // A compact map deletes the slot's own panels.
    EXPECT_EQ(slot->panelCount, 0);
    EXPECT_EQ(slot->panelCellX[1], 0);
    EXPECT_EQ(editor->mGeoPanelCount, 0);
    // Markers and guests.
    EXPECT_EQ(editor->mStartMarkerPlaced, 1);
    EXPECT_EQ(editor->mMarker2Placed, 1);
    EXPECT_EQ(editor->mMarker3Placed, 0);
    EXPECT_EQ(editor->mGuestCount, 2);
    EXPECT_EQ(editor->mGuestUnits[0], g_GameWork.mGetCharacter(2));
    EXPECT_EQ(editor->mGuestUnits[1], g_GameWork.mGetCharacter(3));
    EXPECT_EQ(g_GameWork.mGetCharacter(3)->flags8500, 1);
    EXPECT_EQ(editor->mRecord.guestLevel[1], 13);
    // The leader (the third stored character) follows its character to the
    // second place of the closed-up list; the slot keeps its own index.
    EXPECT_EQ(editor->mRecord.leader, 1);
    EXPECT_EQ(slot->leader, 2);
    EXPECT_EQ(editor->mRecord.bgm, 56);
    EXPECT_STREQ(editor->mRecord.name, "Hand built");
    EXPECT_EQ(slot->partCount, 2) << "the parts are the terrain's";
}

// The leader after the close-up, by the stored index: the characters
// before it kept, one before it gone, its own character gone.
TEST_F(Restore, TheLeaderFollowsItsCharacterAndIsNoneWhenItDidNotComeBack) {
    const struct {
        uint8_t leader, conditionKind, recordLeader, slotLeader;
    } cases[] = {{0, 2, 0, 0}, {2, 2, 1, 2}, {1, 2, 255, 255}, {2, 1, 255, 2}, {200, 2, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.leader} << " kind " << int{c.conditionKind});
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        auto fresh = std::make_unique<clsMapEdit>();
        g_MapEdit = fresh.get();
        BuildSlot();
        slot->leader = c.leader;
        slot->conditionKind = c.conditionKind;
        gMapEditRestorePieces(fresh.get(), slot.get());
        EXPECT_EQ(fresh->mRecord.leader, c.recordLeader);
        EXPECT_EQ(slot->leader, c.slotLeader);
        g_MapEdit = editor.get();
    }
}

TEST_F(Restore, AnOpenMapKeepsItsPanelsAndAnEmptySlotGivesOption2) {
    BuildSlot();
    slot->layoutByte = 0;
    slot->bgm = 77;
    slot->conditionKind = 1;
    gMapEditRestorePieces(editor.get(), slot.get());
    EXPECT_EQ(editor->mGeoPanelCount, 2);
    EXPECT_EQ(gGetCellMarker(2, 0), 3);
    EXPECT_EQ(slot->panelCount, 2);
    EXPECT_EQ(editor->mRecord.bgm, 77);
    EXPECT_EQ(editor->mRecord.leader, 255) << "no leader condition";
    auto emptyEditor = std::make_unique<clsMapEdit>();
    g_MapEdit = emptyEditor.get();
    slot->mClearSlot();
    gMapEditRestorePieces(emptyEditor.get(), slot.get());
    EXPECT_EQ(emptyEditor->mMapOption, 2);
    EXPECT_EQ(emptyEditor->mCharacterCount, 0);
    g_MapEdit = editor.get();
}

// A map stored with a gradient and lights set on the settings screens comes
// back with the background and the lights as they were shown before it was
// stored: the gradient by corner from the record's rows by colour, each
// light as its shown hundredths.
TEST_F(Restore, AStoredMapReopensWithTheGradientAndLightsShownBeforeStoring) {
    stcEditedMap& r = editor->mRecord;
    // The gradient screen's corners: red, green and blue rows over the four
    // corners, shown with alpha 128.
    int32_t shownCorners[4][4];
    for (int32_t corner = 0; corner < 4; ++corner) {
        for (int32_t c = 0; c < 3; ++c) {
            r.gradient[c][corner] = static_cast<uint8_t>(16 + 32 * c + 8 * corner);
            shownCorners[corner][c] = r.gradient[c][corner];
        }
        shownCorners[corner][3] = 128;
    }
    // Lights reached by the light screen's steps of 0.01: 0.58, 1.16, 1.74
    // and so on.
    float value = 0.0f;
    int32_t shownLights[9];
    for (int32_t i = 0; i < 9; ++i) {
        for (int32_t step = 0; step < 58; ++step) value = gMapEditStepLight(value, 0.01f);
        editor->mLightColours[i] = value;
        shownLights[i] = static_cast<int32_t>(std::lround(value * 100.0f));
    }
    r.markers[0][0] = r.markers[0][1] = 2;
    r.markers[0][2] = 1;
    std::strcpy(r.name, "Shown");
    editor->mStoreMapRecord(slot.get());
    ASSERT_TRUE(slot->mHoldsMap());

    gBgResetGradient();
    auto reopened = std::make_unique<clsMapEdit>();
    g_MapEdit = reopened.get();
    gMapEditBuildStoredTerrain(reopened.get(), slot.get());
    for (int32_t corner = 0; corner < 4; ++corner)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_EQ(g_Bg.mGradient[corner][c], shownCorners[corner][c]) << "terrain: corner " << corner << " " << c;
    gBgResetGradient();
    gMapEditRestorePieces(reopened.get(), slot.get());
    for (int32_t corner = 0; corner < 4; ++corner)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_EQ(g_Bg.mGradient[corner][c], shownCorners[corner][c]) << "pieces: corner " << corner << " " << c;
    EXPECT_EQ(std::memcmp(reopened->mRecord.gradient, slot->gradient, sizeof slot->gradient), 0)
        << "the working record keeps the rows for the gradient screen";
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(std::lround(reopened->mLightColours[i] * 100.0f), shownLights[i]) << "light value " << i;
    const stcSceneLight* light = gGetSceneColorSlot(0);
    EXPECT_FLOAT_EQ(light->mAmbient[0], reopened->mLightColours[0]);
    EXPECT_FLOAT_EQ(light->mSpecular[2], reopened->mLightColours[8]);
    g_MapEdit = editor.get();
}

// A stored map made on a game map larger than 20 x 20: what stands past cell
// 19 comes back, the map keeps its own size, and only what lies off that map
// is dropped from the slot. A map of parts is 20 x 20 and bounds its pieces
// so.
TEST_F(Restore, PiecesPastCell19OfAGameMapComeBackWithTheMap) {
    BuildSlot();
    slot->partCount = 0;
    slot->mapId = 301;
    slot->charaCellX[0] = 25;  // on the 30 x 30 map
    slot->charaCellZ[0] = 27;
    slot->charaCellX[2] = 33;  // off it
    slot->geoCellX[0] = 24;
    slot->objects[0].x = 12 * 28 + 6;
    slot->markers[1][0] = 22;
    g_HexMap.m_width = g_HexMap.m_height = 30;
    g_GameWork.block3203208[1] = 3;
    gMapEditBuildStoredTerrain(editor.get(), slot.get());
    EXPECT_EQ(g_HexMap.m_width, 30) << "the game map keeps its size";
    EXPECT_EQ(g_HexMap.m_height, 30);
    gMapEditRestorePieces(editor.get(), slot.get());
    EXPECT_EQ(slot->characterCount, 2) << "only the character off the map is dropped from the slot";
    ASSERT_NE(editor->mCharacters[0], nullptr);
    EXPECT_EQ(editor->mCharacters[0]->mPos[0], 12 * 25 + 6.0f);
    EXPECT_EQ(editor->mCharacters[0]->mPos[2], 12 * 27 + 6.0f);
    EXPECT_EQ(editor->mGeoSymbolCount, 1);
    EXPECT_EQ(editor->mGeoSymbols[0]->mPos[0], 12 * 24 + 6.0f);
    EXPECT_EQ(editor->mObjectCount, 1);
    EXPECT_EQ(editor->mMarker2Placed, 1);
    EXPECT_EQ(editor->mRecord.markers[1][0], 22);

    // The same slot as a map of parts: 20 x 20, and its pieces past cell 19
    // are off it.
    for (clsCharacter& unit : g_BattleUnits)
        if (unit.mActive != 0) unit.mRelease();
    auto parts = std::make_unique<clsMapEdit>();
    g_MapEdit = parts.get();
    slot->mapId = 1801;
    gMapEditBuildStoredTerrain(parts.get(), slot.get());
    EXPECT_EQ(g_HexMap.m_width, 20);
    gMapEditRestorePieces(parts.get(), slot.get());
    EXPECT_EQ(slot->characterCount, 1) << "the one at cell 25 is off it";
    EXPECT_EQ(slot->charaCellX[0], 4);
    EXPECT_EQ(slot->geoSymbolCount, 0);
    EXPECT_EQ(slot->objectCount, 0);
    EXPECT_EQ(slot->markers[1][2], 0);
    g_MapEdit = editor.get();
}

TEST(RestoreLevel, TheOptionsPercentOfTheAverageHeldTo1Through9999) {
    auto slot = std::make_unique<stcEditedMap>();
    slot->mClearSlot();
    const struct {
        uint8_t characters;
        uint64_t levelSum;
        int32_t option, level;
    } cases[] = {{3, 300, 4, 120}, {3, 300, 0, 30}, {0, 0, 2, 1}, {2, 5, 0, 1}, {1, 9999, 4, 9999}, {1, 100, 9, 120},
                 // A damaged slot's sum past any level.
                 {1, UINT64_MAX, 2, 6999}, {1, 1210545589828330803u, 4, 9999}, {255, UINT64_MAX, 0, 2999}};
    for (const auto& c : cases) {
        slot->characterCount = c.characters;
        slot->levelSum = c.levelSum;
        EXPECT_EQ(gMapEditRestoreLevel(*slot, c.option), c.level) << c.levelSum << " over " << int{c.characters};
    }
}

}  // namespace map_restore_test
