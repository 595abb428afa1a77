// The town editor: the town record's layout in the game work, the town map
// built from it (a new game, stored parts, parts the placement refuses,
// damaged entries), the object's rectangle list and pair rule, releasing
// the scene, and task 49's quit confirmation and leave sequence.

#include "game/rt560e/task/townedit/town_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/task.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/fixtures/town_record_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/map_part_member.h"

namespace town_edit_test {

// ---- the record in the game work

void SetTownBytes(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(bytes.size(), sizeof(stcTownRecord));
    std::memcpy(&g_GameWork.TownRecord, bytes.data(), bytes.size());
}

TEST(TownRecord, TheWritersBytesReadBackThroughTheNamedFieldsAtTheGameWorksOffset) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&g_GameWork.TownRecord) - reinterpret_cast<uintptr_t>(&g_GameWork),
              3203408u);
    const stcTownRecord saved = g_GameWork.TownRecord;
    fixtures::TownRecordDesc d;
    d.parts = {{3, 6, 4, 17, 90}, {0, 12, 0, 2, 270}};
    d.units = {{3001, 18.0f, -24.0f, 30.0f, 180, 0, 0x1122334455ull}};
    d.objects = {{5, 66, -12, 78, 2, 90}};
    d.mapId = 50003;
    d.textureId = 301;
    SetTownBytes(fixtures::MakeTownRecord(d));
    const stcTownRecord& r = g_GameWork.TownRecord;
    EXPECT_EQ(r.mPartCount, 2);
    EXPECT_EQ(r.mParts[0].mX, 3);
    EXPECT_EQ(r.mParts[0].mHeight, 6);
    EXPECT_EQ(r.mParts[0].mZ, 4);
    EXPECT_EQ(r.mParts[0].mRow, 17);
    EXPECT_EQ(r.mParts[1].mRotation, 270);
    EXPECT_EQ(r.mUnitCount, 1);
    EXPECT_EQ(r.mUnitClass[0], 3001);
    EXPECT_FLOAT_EQ(r.mUnitX[0], 18.0f);
    EXPECT_FLOAT_EQ(r.mUnitY[0], -24.0f);
    EXPECT_FLOAT_EQ(r.mUnitZ[0], 30.0f);
    EXPECT_EQ(r.mUnitFacing[0], 180);
    EXPECT_EQ(r.mUnitOwn[0], 0);
    EXPECT_EQ(r.mUnitKey[0], 0x1122334455ull);
    EXPECT_FLOAT_EQ(r.mUnitX[1], -1.0f) << "the writer leaves the other slots empty";
    EXPECT_EQ(r.mObjectCount, 1);
    EXPECT_EQ(r.mObjects[0].mKind, 5);
    EXPECT_EQ(r.mObjects[0].mY, -12);
    EXPECT_EQ(r.mObjects[0].mStack, 2);
    EXPECT_EQ(r.mObjects[0].mFacing, 90);
    EXPECT_EQ(r.mMapId, 50003);
    EXPECT_EQ(r.mStored, 1);
    EXPECT_EQ(r.mTextureId, 301);
    g_GameWork.TownRecord = saved;
}

// ---- the town map

constexpr int32_t kSquareKey = 7;  // a 2 x 2 part
constexpr int32_t kLongKey = 3;    // a 3 x 5 part

// The part data with two definitions and MapEditCategory.dat rows 0 and 1
// naming them (row 2 a key without a definition), over the terrain map the
// other tests share (saved and put back).
class TownMapWorld : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedRecord = g_GameWork.TownRecord;
        mSavedSlots.resize(sizeof g_HexMap.m_partSlots);
        std::memcpy(mSavedSlots.data(), g_HexMap.m_partSlots, sizeof g_HexMap.m_partSlots);
        mWidth = g_HexMap.m_width;
        mHeight = g_HexMap.m_height;
        g_HexMap.mReleasePartTextures();
        g_HexMap.mResetPartSlots();
        fixtures::CubePak pak;
        pak.parts = {fixtures::FlatMapPart(kSquareKey, 0, 2, 2), fixtures::FlatMapPart(kLongKey, 0, 3, 5)};
        ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
        mTables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(kSquareKey, 0), fixtures::PartTableRow(kLongKey, 0)},
            std::vector<std::vector<uint8_t>>{});
        std::vector<fixtures::RowBytes> rows;
        for (uint16_t key : {kSquareKey, kLongKey, 99}) {
            fixtures::RowBytes row(74);
            row.u16(2, key);
            rows.push_back(row);
        }
        mCategories = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, mCategories.data(), mCategories.size(), "MapEditCategory.dat"));
    }
    void TearDown() override {
        mTables.reset();
        g_MapEditCategoryData.mClear();
        g_HexMap.mReleasePartTextures();
        std::memcpy(g_HexMap.m_partSlots, mSavedSlots.data(), sizeof g_HexMap.m_partSlots);
        g_HexMap.m_width = mWidth;
        g_HexMap.m_height = mHeight;
        g_HexMap.m_partMeshCount = 0;
        g_GameWork.TownRecord = mSavedRecord;
        g_MapColour.mApply = 0;
        g_PirateShipShown = 0;
        gClearGameFlag(3413);
    }
    stcTownRecord mSavedRecord{};
    std::vector<uint8_t> mSavedSlots, mCategories;
    std::unique_ptr<parttest::PartTables> mTables;
    int32_t mWidth = 0, mHeight = 0;
};

TEST_F(TownMapWorld, ANewGameBuildsAnEmpty20By20MapWithTheDefaultTexture) {
    g_GameWork.TownRecord = stcTownRecord{};
    g_HexMap.m_width = g_HexMap.m_height = 80;
    g_HexMap.m_partMeshCount = 5;
    gBuildTownMap();
    EXPECT_EQ(g_HexMap.m_width, 20);
    EXPECT_EQ(g_HexMap.m_height, 20);
    EXPECT_EQ(g_HexMap.m_partMeshCount, 0);
    EXPECT_EQ(g_MapColour.mApply, 1);
    EXPECT_EQ(g_PirateShipShown, 2);
    // Restoring a new game keeps texture 358.
    auto editor = std::make_unique<clsTownEdit>();
    editor->mBeginEdit();
    editor->mRestoreTown(&g_GameWork.TownRecord);
    EXPECT_EQ(editor->mRecord.mTextureId, kTownDefaultTexture);
    EXPECT_EQ(editor->mPersonCount, 0);
    EXPECT_EQ(editor->mObjectCount, 0);
}

// Stored parts are placed in order into consecutive slots; one the
// placement refuses (overlapping, past the edge) or whose row or rotation
// is unknown takes no slot and is not counted.
TEST_F(TownMapWorld, StoredPartsArePlacedAndRefusedOrDamagedOnesSkippedWithoutASlot) {
    fixtures::TownRecordDesc d;
    d.parts = {
        {0, 12, 0, 0, 0},    // placed: slot 0
        {1, 12, 1, 0, 0},    // overlaps slot 0: refused
        {10, 24, 10, 1, 90}, // placed: slot 1 (5 x 3 turned)
        {18, 12, 18, 1, 0},  // past the far edge: refused
        {5, 12, 5, 2, 0},    // a row whose key has no definition
        {5, 12, 5, 7, 0},    // a row the table lacks
        {5, 12, 5, 0, 45},   // an unknown rotation
        {4, 6, 4, 0, 180},   // placed: slot 2
    };
    SetTownBytes(fixtures::MakeTownRecord(d));
    gBuildTownMap();
    ASSERT_EQ(g_HexMap.m_partMeshCount, 3);
    EXPECT_EQ(g_HexMap.m_partSlots[0].step, 24);
    EXPECT_EQ(g_HexMap.m_partSlots[1].rotation, 90);
    EXPECT_EQ(g_HexMap.m_partSlots[1].step, 36);
    EXPECT_EQ(g_HexMap.m_partSlots[2].rotation, 180);
    EXPECT_EQ(g_HexMap.m_partSlots[2].step, 18);
    EXPECT_EQ(g_HexMap.m_meshIds[0], 0);
    EXPECT_EQ(g_HexMap.m_meshIds[1], 1);
    EXPECT_EQ(g_HexMap.m_meshIds[2], 0);
}

// The working parts after a restore are those the town map stands on: a
// stored part the map refused is not kept (it counted toward the 64 and came
// back with the next store, never seen).
TEST_F(TownMapWorld, TheRestoredPartsAreThoseTheTownMapPlaced) {
    fixtures::TownRecordDesc d;
    d.parts = {
        {0, 12, 0, 0, 0},    // placed
        {1, 12, 1, 0, 0},    // overlaps the first: refused
        {10, 24, 10, 1, 90}, // placed
        {18, 12, 18, 1, 0},  // past the far edge: refused
        {4, 6, 4, 0, 180},   // placed
    };
    SetTownBytes(fixtures::MakeTownRecord(d));
    auto editor = std::make_unique<clsTownEdit>();
    editor->mBeginEdit();
    gBuildTownMap();  // as the edit view's first frame builds it
    ASSERT_EQ(g_HexMap.m_partMeshCount, 3);
    editor->mRestoreTown(&g_GameWork.TownRecord);
    ASSERT_EQ(editor->mRecord.mPartCount, 3);
    const int32_t placed[3] = {0, 2, 4};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const stcTownPartEntry& kept = editor->mRecord.mParts[i];
        const stcTownPartEntry& stored = g_GameWork.TownRecord.mParts[placed[i]];
        EXPECT_EQ(kept.mX, stored.mX);
        EXPECT_EQ(kept.mZ, stored.mZ);
        EXPECT_EQ(kept.mRow, stored.mRow);
        EXPECT_EQ(kept.mRotation, stored.mRotation);
        EXPECT_EQ(kept.mHeight, stored.mHeight);
    }
    EXPECT_EQ(editor->mRecord.mParts[3].mRow, 0) << "nothing behind them";
    stcTownRecord stored{};
    editor->mStoreTown(&stored);
    EXPECT_EQ(stored.mPartCount, 3) << "the refused parts are gone from the next store";
}

TEST_F(TownMapWorld, ANotStoredRecordOrADamagedCountPlacesNothingPastItsLimit) {
    fixtures::TownRecordDesc d;
    d.parts = {{0, 12, 0, 0, 0}};
    d.stored = 0;
    SetTownBytes(fixtures::MakeTownRecord(d));
    gBuildTownMap();
    EXPECT_EQ(g_HexMap.m_partMeshCount, 0) << "a record never stored has no parts";
    for (int32_t count : {-5, 30000}) {
        d.stored = 1;
        d.partCount = count;
        SetTownBytes(fixtures::MakeTownRecord(d));
        g_HexMap.mResetPartSlots();
        gBuildTownMap();
        EXPECT_EQ(g_HexMap.m_partMeshCount, count < 0 ? 0 : 1) << count;
    }
}

// Releasing the scene resets the terrain's slots; the placed-part count is
// kept while game flag 3413 is set.
TEST_F(TownMapWorld, ReleasingTheSceneKeepsThePlacedPartCountUnderFlag3413) {
    fixtures::TownRecordDesc d;
    d.parts = {{0, 12, 0, 0, 0}, {6, 12, 6, 0, 0}};
    SetTownBytes(fixtures::MakeTownRecord(d));
    auto editor = std::make_unique<clsTownEdit>();
    for (bool flag : {false, true}) {
        gPutGameFlag(3413, flag ? 1 : 0);
        gBuildTownMap();
        ASSERT_EQ(g_HexMap.m_partMeshCount, 2);
        editor->mRecord.mTextureId = 301;
        editor->mReleaseScene();
        EXPECT_EQ(g_HexMap.m_partMeshCount, flag ? 2 : 0) << flag;
        EXPECT_EQ(g_HexMap.m_partSlots[0].record, -1) << "the slots are free either way";
        EXPECT_EQ(editor->mRecord.mTextureId, kTownDefaultTexture);
        EXPECT_EQ(editor->mNeedsSetup, 1);
        EXPECT_EQ(g_MapColour.mApply, 0);
    }
}

// ---- the object

TEST(TownEditObject, RectanglesAreRemovedByCellInInsertionOrder) {
    auto editor = std::make_unique<clsTownEdit>();
    const uint8_t rects[3][4] = {{0, 0, 2, 2}, {4, 4, 7, 6}, {1, 1, 5, 5}};
    for (const auto& r : rects) {
        const uint8_t i = editor->mAreaCount++;
        editor->mAreaX0[i] = r[0];
        editor->mAreaZ0[i] = r[1];
        editor->mAreaX1[i] = r[2];
        editor->mAreaZ1[i] = r[3];
        editor->mAreaShown[i] = 1;
    }
    editor->mRemoveAreaAt(9, 9);
    EXPECT_EQ(editor->mAreaCount, 3) << "no rectangle holds the cell";
    editor->mRemoveAreaAt(2, 2);  // the end is exclusive: only the third holds it
    ASSERT_EQ(editor->mAreaCount, 2);
    EXPECT_EQ(editor->mAreaX0[1], 4);
    editor->mRemoveAreaAt(1, 1);  // the first holding it goes
    ASSERT_EQ(editor->mAreaCount, 1);
    EXPECT_EQ(editor->mAreaX0[0], 4);
    EXPECT_EQ(editor->mAreaX0[1], 0);
    editor->mRemoveArea(0);
    editor->mRemoveArea(0);
    EXPECT_EQ(editor->mAreaCount, 0) << "never below 0";
    EXPECT_EQ(gMapEditTextureVariant(nullptr, 358), 0);
    EXPECT_EQ(gMapEditTextureSet(nullptr, 358), 29);
    EXPECT_EQ(gMapEditTextureVariant(nullptr, 301), 2);
}

TEST(TownEditObject, TheResidentOfClass3010AndACharacterOfClass330NeverStandTogether) {
    auto editor = std::make_unique<clsTownEdit>();
    for (int32_t i = 0; i < kTownResidents; ++i) editor->mResidents[i].classId = static_cast<uint16_t>(kResidentClasses[i]);
    stcCharaRecord chara{};
    chara.classId = 330;
    int32_t reason = -1;
    EXPECT_EQ(editor->mCheckLendRoster(&chara, &reason), 0);
    EXPECT_EQ(reason, 2);
    gSetTownPlacedFlag(chara, 1);
    EXPECT_EQ(editor->mCheckLendRoster(&chara, &reason), 0);
    EXPECT_EQ(reason, 1) << "a placed character is refused first";
    gSetTownPlacedFlag(chara, 0);
    chara.classId = 100;
    EXPECT_EQ(editor->mCheckLendRoster(&chara, &reason), 1);
    EXPECT_EQ(reason, 0);
    // With a class-330 character in a resident's place the 3010 resident
    // cannot come back.
    editor->mResidents[3].classId = 330;
    stcCharaRecord resident{};
    resident.classId = 3010;
    EXPECT_EQ(editor->mCheckRestoreResident(&resident, &reason), 0);
    EXPECT_EQ(reason, 3);
    EXPECT_EQ(editor->mFindResidentByClass(330), 3);
    EXPECT_EQ(editor->mFindResidentRecord(&editor->mResidents[5]), 5);
    EXPECT_EQ(editor->mFindResidentRecord(&resident), -1);
}

// ---- task 49

class TownTaskScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_TownEdit;
        editor = std::make_unique<clsTownEdit>();
        g_TownEdit = editor.get();
        mSavedRecord = g_GameWork.TownRecord;
        g_GameWork.TownRecord = stcTownRecord{};
        TownEditTask(0);
    }
    void TearDown() override {
        gStartFade(0, 0);
        g_TownEdit = saved;
        editor.reset();
        g_TownLeaveStep = 0;
        g_EditorSceneFlag = 0;
        g_GameWork.TownRecord = mSavedRecord;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    void Frame(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        TownEditTask(1);
        cursortest::ReleaseButtons();
    }
    clsTownEdit* saved = nullptr;
    std::unique_ptr<clsTownEdit> editor;
    stcTownRecord mSavedRecord{};
};

TEST_F(TownTaskScene, TheFirstFrameOpensTheEditViewOverAnEmptyRecord) {
    EXPECT_EQ(editor->mState, kTownEditView);
    EXPECT_EQ(editor->mConfirmCursor, 1);
    EXPECT_EQ(editor->mDecideState, 6);
    EXPECT_EQ(editor->mBgmId, 56);
    EXPECT_EQ(g_EditorSceneFlag, 1);
    EXPECT_EQ(editor->mNeedsSetup, 0) << "the edit view built the scene on its first frame";
    for (int32_t flag : {3798, 6500, 6501, 6558}) EXPECT_NE(gCheckGameFlag(flag), 0) << flag;
}

// The whole-map choice the map editor's town row made for a new town stays
// through the edit view's first frame: the main menu's second row opens the
// whole-map choice (once, the first frame set the mode back from the record,
// which names no map yet, and the whole map was never reached).
TEST_F(TownTaskScene, ANewTownChosenAsAWholeMapKeepsItsModeThroughTheFirstFrame) {
    for (const uint8_t whole : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(static_cast<int>(whole));
        editor->mWholeMapMode = whole;
        TownEditTask(0);
        EXPECT_EQ(editor->mNeedsSetup, 0) << "the edit view built its scene";
        EXPECT_EQ(editor->mWholeMapMode, whole);
        editor->mState = kTownEditMainMenu;
        editor->mMenuCursor = 1;
        Frame({{g_DecideButton, 2}});
        EXPECT_EQ(editor->mState, whole != 0 ? kTownEditWholeMap : kTownEditPartList);
    }
}

TEST_F(TownTaskScene, AnUnmodifiedQuitLeavesAtOnce) {
    editor->mModified = 0;
    editor->mState = kTownEditQuit;
    TownEditTask(1);
    EXPECT_EQ(editor->mState, kTownEditLeave);
}

TEST_F(TownTaskScene, CancelOnYesMovesToNoAndASecondCancelGoesBack) {
    editor->mModified = 1;
    editor->mQuitReturnState = kTownEditMainMenu;
    editor->mState = kTownEditQuit;
    editor->mConfirmCursor = 1;
    Frame({{3, 2}});  // up: to yes
    EXPECT_EQ(editor->mConfirmCursor, 0);
    Frame({{3, 2}});  // up again wraps to no
    EXPECT_EQ(editor->mConfirmCursor, 1);
    Frame({{1, 2}});  // down wraps to yes
    EXPECT_EQ(editor->mConfirmCursor, 0);
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditQuit);
    EXPECT_EQ(editor->mConfirmCursor, 1);
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditMainMenu);
    // Yes decided: leaving.
    editor->mState = kTownEditQuit;
    editor->mConfirmCursor = 0;
    Frame({{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditLeave);
}

TEST_F(TownTaskScene, LeavingTakesSixteenFramesAndSwitchesToTheMapEditor) {
    g_HexMap.m_width = g_HexMap.m_height = 80;
    editor->mModified = 1;
    editor->mState = kTownEditLeave;
    // The unit test's task table has no task 48: the switch is asked for
    // on the frame the step counter goes back to 0.
    int32_t frames = 0;
    do {
        TownEditTask(1);
        ++frames;
        if (frames == 1) {
            EXPECT_EQ(g_TownLeaveStep, 1) << "faded out from the first frame";
        }
        if (g_TownLeaveStep == 8) {
            EXPECT_EQ(g_HexMap.m_width, 20) << "the map emptied to 20 x 20 on the eighth frame";
            EXPECT_EQ(g_HexMap.m_height, 20);
        }
    } while (g_TownLeaveStep != 0 && frames < 40);
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(g_TownLeaveStep, 0);
    EXPECT_EQ(editor->mModified, 0);
    EXPECT_EQ(editor->mNeedsSetup, 1) << "the scene released on the last frame";
}

TEST_F(TownTaskScene, TheCameraFollowsOnlyTheCursorUnitsAndActors) {
    const struct {
        int32_t target;
        bool follows;
    } cases[] = {{0, true},     {1, true},     {162, true},  {163, false}, {1000, false},
                 {1001, true},  {1096, true},  {1097, false}, {-1, false}};
    for (const auto& c : cases) {
        float p[3];
        EXPECT_EQ(gTownEditCameraTarget(c.target, p), c.follows) << c.target;
    }
}

// ---- storing and restoring

// The task's scene with class rows for every resident and town NPC (and
// class 1010 for a roster character), a roster of one character, and the
// town editor's rosters built.
class TownRestoreScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        mSavedCount = g_CharacterDat.mCount;
        mSavedRows = g_CharacterDat.mRows;
        std::vector<fixtures::RowBytes> rows;
        auto add = [&](uint16_t id) {
            fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, 0);
            row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            rows.push_back(row);
        };
        for (int16_t c : kResidentClasses) add(static_cast<uint16_t>(c));
        for (int16_t c : kTownNpcClasses) add(static_cast<uint16_t>(c));
        add(1010);
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);
        mSavedRoster = g_GameWork.roster[0];
        mSavedRosterCount = g_GameWork.rosterCount;
        g_GameWork.roster[0] = stcCharaRecord{};
        g_GameWork.roster[0].classId = 1010;
        g_GameWork.roster[0].charaNumber = kRosterKey;
        std::strcpy(g_GameWork.roster[0].name, "Lent");
        g_GameWork.rosterCount = 1;
        for (int32_t flag : {3229, 3704, 3702, 3703, 4156, 4157, 3701, 3700, 8624, 1099, 2670, 8902, 3220, 3217, 2060,
                             1001, 1002, 8602, 8603, 8608})
            gClearGameFlag(flag);
        gSetGameFlag(3704);  // resident 9 (class 3011) available
        editor = std::make_unique<clsTownEdit>();
        editor->mSetupResidents();
    }
    void TearDown() override {
        editor->mReleaseScene();
        editor.reset();
        g_GameWork.roster[0] = mSavedRoster;
        g_GameWork.rosterCount = mSavedRosterCount;
        g_CharacterDat.mCount = mSavedCount;
        g_CharacterDat.mRows = mSavedRows;
        gClearGameFlag(3704);
        CursorScene::TearDown();
    }
    static constexpr int32_t kRosterKey = 4242;
    std::unique_ptr<clsTownEdit> editor;
    std::vector<uint8_t> mClasses;
    uint16_t mSavedCount = 0;
    stcCharacterDat* mSavedRows = nullptr;
    stcCharaRecord mSavedRoster{};
    int32_t mSavedRosterCount = 0;
};

TEST_F(TownRestoreScene, TheRostersFollowTheirFlags) {
    EXPECT_EQ(editor->mResidentListCount, 12) << "eleven always, and class 3011 under its flag";
    EXPECT_EQ(editor->mResidentAvailable[9], 1);
    EXPECT_EQ(editor->mResidentAvailable[6], 0);
    EXPECT_EQ(editor->mNpcListCount, 10);
    gSetGameFlag(1001);
    editor->mSetupResidents();
    EXPECT_EQ(editor->mNpcAvailable[10], 1);
    gSetGameFlag(1002);
    editor->mSetupResidents();
    EXPECT_EQ(editor->mNpcAvailable[10], 0) << "flag 1002 set takes class 120 away";
    gClearGameFlag(1001);
    gClearGameFlag(1002);
}

// A damaged record loses only its bad entries: an unknown class, a resident
// not yet available, places off the map or not numbers, an object of a kind
// the shop lacks, counts past their limits.
TEST_F(TownRestoreScene, ADamagedRecordDropsOnlyItsBadEntries) {
    fixtures::TownRecordDesc d;
    d.units = {
        {3001, 18.0f, -12.0f, 18.0f, 90, 1, 0},                    // kept
        {9999, 30.0f, -12.0f, 30.0f, 0, 1, 0},                     // unknown class
        {3008, 42.0f, -12.0f, 42.0f, 0, 1, 0},                     // resident 6, not available
        {3101, 2000.0f, -12.0f, 30.0f, 0, 1, 0},                   // off the map
        {3102, std::nanf(""), -12.0f, 30.0f, 0, 1, 0},             // not a number
        {3103, 1e30f, -12.0f, 1e30f, 0, 1, 0},                     // far off
        {3104, 54.0f, -12.0f, 54.0f, 270, 1, 0},                   // kept
    };
    d.objects = {{300, 66, -12, 66, 0, 0}};                        // no such shop kind
    d.unitCount = 30000;
    d.objectCount = 500;
    d.partCount = 900;
    d.parts = {{0, 12, 0, 9, 0}};                                  // no such category row
    const std::vector<uint8_t> bytes = fixtures::MakeTownRecord(d);
    stcTownRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    editor->mRestoreTown(&record);
    ASSERT_EQ(editor->mPersonCount, 2);
    ASSERT_NE(editor->mUnits[0], nullptr);
    EXPECT_EQ(editor->mUnits[0]->mRecord, &editor->mResidents[0]);
    EXPECT_EQ(editor->mUnits[0]->mIconByte, 6);
    EXPECT_EQ(gTownPlacedFlag(editor->mResidents[0]), 1);
    ASSERT_NE(editor->mUnits[1], nullptr);
    EXPECT_EQ(editor->mUnits[1]->mRecord, &editor->mNpcs[3]);
    EXPECT_EQ((editor->mUnits[1]->mFacing + 360) % 360, 270);
    EXPECT_EQ(editor->mObjectCount, 0);
    EXPECT_EQ(editor->mRecord.mPartCount, 0);
}

// A resident or town NPC stored in two slots stands once: the second slot
// is skipped (two units over one record: removing one left the record
// unplaced while the other showed it, and storing was refused).
TEST_F(TownRestoreScene, AResidentOrNpcStoredTwiceStandsOnce) {
    fixtures::TownRecordDesc d;
    d.units = {
        {3001, 18.0f, -12.0f, 18.0f, 90, 1, 0},
        {3101, 30.0f, -12.0f, 30.0f, 0, 1, 0},
        {3001, 42.0f, -12.0f, 42.0f, 0, 1, 0},   // resident 0 again
        {3101, 54.0f, -12.0f, 54.0f, 180, 1, 0}, // town NPC 0 again
        {3002, 66.0f, -12.0f, 66.0f, 0, 1, 0},
    };
    const std::vector<uint8_t> bytes = fixtures::MakeTownRecord(d);
    stcTownRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    editor->mRestoreTown(&record);
    ASSERT_EQ(editor->mPersonCount, 3);
    EXPECT_EQ(editor->mUnits[0]->mRecord, &editor->mResidents[0]);
    EXPECT_FLOAT_EQ(editor->mUnits[0]->mPos[0], 18.0f) << "the first slot's place";
    EXPECT_EQ(editor->mUnits[1]->mRecord, &editor->mNpcs[0]);
    EXPECT_EQ(editor->mUnits[2]->mRecord, &editor->mResidents[1]);
    EXPECT_EQ(editor->mUnits[3], nullptr);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = i + 1; j < 3; ++j) EXPECT_NE(editor->mUnits[i]->mRecord, editor->mUnits[j]->mRecord);
}

// Store, restore and store again give the same record (the locked units'
// places and facings are drawn again); a roster character standing in a
// resident's place keeps its key and comes back with the resident's title.
TEST_F(TownRestoreScene, StoreRestoreStoreIsStableAndKeepsTheRosterKey) {
    std::strcpy(editor->mResidents[1].title, "Keeper");
    fixtures::TownRecordDesc d;
    d.units = {
        {3001, 18.0f, -12.0f, 18.0f, 90, 1, 0},
        {3002, 30.0f, -12.0f, 30.0f, 180, 0, kRosterKey},  // the roster character in resident 1's place
        {3101, 42.0f, -12.0f, 42.0f, 0, 1, 0},
    };
    d.textureId = 301;
    const std::vector<uint8_t> bytes = fixtures::MakeTownRecord(d);
    stcTownRecord original;
    std::memcpy(&original, bytes.data(), sizeof original);
    editor->mRestoreTown(&original);
    ASSERT_EQ(editor->mPersonCount, 3);
    EXPECT_EQ(editor->mResidents[1].classId, 1010) << "the roster character's record";
    EXPECT_STREQ(editor->mResidents[1].name, "Lent");
    EXPECT_STREQ(editor->mResidents[1].title, "Keeper") << "the resident's title stays";
    EXPECT_EQ(editor->mResidentRoster[1], 0);
    EXPECT_EQ(gTownPlacedFlag(g_GameWork.roster[0]), 1);
    EXPECT_EQ(editor->mRecord.mTextureId, 301);

    stcTownRecord first{}, second{};
    editor->mStoreTown(&first);
    EXPECT_EQ(first.mStored, 1);
    EXPECT_EQ(first.mUnitClass[1], 3002) << "a resident is stored with its own class";
    EXPECT_EQ(first.mUnitKey[1], static_cast<uint64_t>(kRosterKey));
    EXPECT_EQ(first.mUnitOwn[1], 0);
    EXPECT_EQ(first.mUnitFacing[0], 90);
    // Every resident and town NPC not yet available has a slot after them.
    EXPECT_EQ(first.mUnitCount, 3 + (24 - 12) + (14 - 10));

    editor->mReleaseScene();
    EXPECT_EQ(gTownPlacedFlag(g_GameWork.roster[0]), 1) << "only the units' records are released";
    editor->mSetupResidents();
    editor->mRestoreTown(&first);
    ASSERT_EQ(editor->mPersonCount, 3);
    editor->mStoreTown(&second);
    EXPECT_EQ(second.mUnitCount, first.mUnitCount);
    for (int32_t s = 0; s < first.mUnitCount; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(second.mUnitClass[s], first.mUnitClass[s]);
        EXPECT_EQ(second.mUnitKey[s], first.mUnitKey[s]);
        EXPECT_EQ(second.mUnitOwn[s], first.mUnitOwn[s]);
        if (s >= 3) continue;  // a locked unit's place and facing are drawn again
        EXPECT_FLOAT_EQ(second.mUnitX[s], first.mUnitX[s]);
        EXPECT_FLOAT_EQ(second.mUnitZ[s], first.mUnitZ[s]);
        EXPECT_EQ(second.mUnitFacing[s], first.mUnitFacing[s]);
    }
    EXPECT_EQ(0, std::memcmp(second.mParts, first.mParts, sizeof first.mParts));
    EXPECT_EQ(second.mTextureId, first.mTextureId);
    EXPECT_EQ(second.mMapId, first.mMapId);
}

}  // namespace town_edit_test
