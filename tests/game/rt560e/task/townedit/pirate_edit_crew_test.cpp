// The ship editor's crew: boarding (the first boarder is captain, a placed
// character is refused, a full crew is refused), walking a member on the
// deck, a member leaving and the captain index, storing the crew with the
// captain first, and leaving the crew screens with a yes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace pirate_edit_crew_test {

class ShipCrew : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved.assign(reinterpret_cast<const uint8_t*>(g_GameWork.roster),
                     reinterpret_cast<const uint8_t*>(g_GameWork.roster) + sizeof g_GameWork.roster);
        savedCount = g_GameWork.rosterCount;
        for (int32_t r = 0; r < 12; ++r) {
            stcCharaRecord& c = g_GameWork.roster[r];
            c.mClear();
            c.mMarkInUse();
            c.classId = 1010;
            c.hp = 10;
            c.stat[0] = 10;
            c.charaNumber = 100 + r;
        }
        g_GameWork.rosterCount = 12;
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        texts = fixtures::MakeGameStringFile({{20049, 0, "Stored"}, {20097, 0, "Full"}, {20139, 0, "No deck"}});
        gLoadGameText(texts.data(), texts.size());
        gSetSePlayedHook(edit_test::EditRecorder::NoteSe);
        editor = std::make_unique<clsPirateEdit>();
        editor->mResetEditor();
        editor->mDeckEnterPending = 0;
    }
    void TearDown() override {
        for (clsCharacter*& a : editor->mDeckActors) {
            if (a != nullptr) a->mRelease();
            a = nullptr;
        }
        gSetSePlayedHook(nullptr);
        gLoadGameText(nullptr, 0);
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        std::memcpy(static_cast<void*>(g_GameWork.roster), saved.data(), saved.size());
        g_GameWork.rosterCount = savedCount;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    bool Board(int32_t r, int32_t cx, int32_t cz) {
        return editor->mBoardRoster(r, static_cast<float>(12 * cx + 6), 10.0f, static_cast<float>(12 * cz + 6));
    }

    std::vector<uint8_t> saved;
    int16_t savedCount = 0;
    edit_test::EditRecorder recorder;
    std::vector<uint8_t> texts;
    std::unique_ptr<clsPirateEdit> editor;
};

TEST_F(ShipCrew, TheFirstBoarderIsCaptainAndAPlacedCharacterIsRefused) {
    editor->mCaptainIndex = 7;
    ASSERT_TRUE(Board(2, 5, 5));
    EXPECT_EQ(editor->mDeckCount, 1);
    EXPECT_EQ(editor->mCaptainIndex, 0);
    EXPECT_EQ(gTownPlacedFlag(g_GameWork.roster[2]), 1);
    EXPECT_FALSE(Board(2, 6, 6)) << "already on deck";
    EXPECT_EQ(editor->mDeckCount, 1);
}

TEST_F(ShipCrew, AFullCrewRefusesBoarding) {
    ASSERT_TRUE(Board(0, 5, 5));
    editor->mCrewCapacity = 1;
    editor->mState = 6;
    cursortest::SetCellHeight(8, 8, -24.0f);  // a deck cell
    g_Cursor.mPos[0] = 12 * 8 + 6;
    g_Cursor.mPos[2] = 12 * 8 + 6;
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    ASSERT_TRUE(gPirateCrewStep(editor.get()));
    EXPECT_EQ(editor->mState, 6);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().text, "Full");
    // Room for one more opens the boarding list.
    editor->mCrewCapacity = 2;
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    gPirateCrewStep(editor.get());
    EXPECT_EQ(editor->mState, 7);
}

// The facility's entry resets the map for editing (no size, every cell
// closed); boarding the stored ship stamps its deck, and the deck cell under
// the cursor takes a boarder. (The map once stayed without a size, so that
// no deck cell had ground: every boarding was refused with 20139.)
TEST_F(ShipCrew, TheStoredShipsDeckTakesABoarderAfterTheFacilitysMapReset) {
    g_HexMap.mResetForEdit();
    ASSERT_FALSE(g_HexMap.mIsLoaded());
    fixtures::ShipBlockDesc hull;
    const std::vector<uint8_t> block = fixtures::MakeShipBlock(hull);
    ASSERT_TRUE(gStampShipBlock(block.data(), 30, 30, 0, -1));
    clsPirate& stored = g_GameWork.pirates[0];
    stored.mCrewCapacity = 4;
    editor->mShipSlot = 0;
    editor->mDeckEnterPending = 1;
    editor->mState = 6;
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    ASSERT_TRUE(gPirateCrewStep(editor.get()));
    EXPECT_EQ(editor->mDeckEnterPending, 0);
    EXPECT_EQ(editor->mCrewCapacity, 4);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.messages.front().text;
    EXPECT_EQ(editor->mState, 7) << "the boarding list";
    // Beside the one-cell deck there is no ground.
    editor->mState = 6;
    g_Cursor.mPos[0] = 12 * 32 + 6;
    g_Cursor.mPos[2] = 12 * 30 + 6;
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    gPirateCrewStep(editor.get());
    EXPECT_EQ(editor->mState, 6);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().text, "No deck");
}

TEST_F(ShipCrew, AMemberWalksOnlyOntoFreeDeckCells) {
    ASSERT_TRUE(Board(0, 5, 5));
    ASSERT_TRUE(Board(1, 6, 5));
    editor->mDeckPick = 0;
    EXPECT_FALSE(gPirateWalkMember(editor.get(), 12 * 6 + 6, 12 * 5 + 6)) << "another actor stands there";
    cursortest::SetCellHeight(5, 7, 0.0f);
    EXPECT_FALSE(gPirateWalkMember(editor.get(), 12 * 5 + 6, 12 * 7 + 6)) << "off the deck";
    g_HexMap.mSetCellAttr(4, 5, 1);
    EXPECT_FALSE(gPirateWalkMember(editor.get(), 12 * 4 + 6, 12 * 5 + 6)) << "a blocked cell";
    g_HexMap.mSetCellAttr(4, 5, 0);
    EXPECT_TRUE(gPirateWalkMember(editor.get(), 12 * 5 + 6, 12 * 6 + 6));
    EXPECT_FLOAT_EQ(editor->mDeckActors[0]->mPos[2], 12 * 6 + 6);
    EXPECT_EQ(editor->mCrewChanged, 1);
}

// The walk (state 8) while button 6 stays held: the stick moves the cursor
// (turned by the camera) and the member follows it cell by cell, facing its
// walk; a blocked column stops the x move while the z move goes on along it;
// a facing button turns the member where it stands; letting go of button 6
// ends the walk.
TEST_F(ShipCrew, TheStickWalksAMemberAlongAWallAndTheFacingButtonsTurnIt) {
    ASSERT_TRUE(Board(0, 5, 5));
    cursortest::SetCameraYawDegrees(0);
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 12 * 5 + 6;
    editor->mDeckPick = 0;
    editor->mWalkX = g_Cursor.mPos[0];
    editor->mWalkZ = g_Cursor.mPos[2];
    editor->mState = 8;
    editor->mCrewChanged = 0;
    for (int32_t z = 0; z < 20; ++z) g_HexMap.mSetCellAttr(8, z, 1);  // a wall along x = 8
    clsCharacter* member = editor->mDeckActors[0];
    const int32_t facing = member->mTurnTarget;
    // The stick pushed right and down the map: x and z grow together.
    cursortest::Hold({6});
    cursortest::SetStick(0, 127, -127);
    // About two units a frame each way: x meets the wall after some 14
    // frames, z goes on.
    for (int32_t frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(gPirateCrewStep(editor.get()));
        ASSERT_EQ(editor->mState, 8) << "frame " << frame;
    }
    EXPECT_LT(g_Cursor.mPos[0], 12.0f * 8) << "the wall holds x";
    EXPECT_GT(g_Cursor.mPos[0], 12.0f * 7) << "up to the wall";
    EXPECT_GT(g_Cursor.mPos[2], 12.0f * 10) << "z slides on along it";
    EXPECT_EQ(static_cast<int32_t>(member->mPos[0] / 12), static_cast<int32_t>(g_Cursor.mPos[0] / 12));
    EXPECT_EQ(static_cast<int32_t>(member->mPos[2] / 12), static_cast<int32_t>(g_Cursor.mPos[2] / 12))
        << "the member follows onto the cursor's cell";
    const int32_t walking = member->mTurnTarget;
    EXPECT_NE(walking, facing) << "the member faces its walk";
    EXPECT_EQ(editor->mCrewChanged, 1);
    // A facing button (left, against the walk) turns the member where it
    // stands.
    cursortest::SetStick(0, 0, 0);
    editor->mCrewChanged = 0;
    const float x = member->mPos[0], z = member->mPos[2];
    cursortest::Hold({6, 0});
    gPirateCrewStep(editor.get());
    EXPECT_NE(member->mTurnTarget, walking) << "it turns toward the button's direction";
    EXPECT_EQ(editor->mCrewChanged, 1);
    EXPECT_FLOAT_EQ(member->mPos[0], x);
    EXPECT_FLOAT_EQ(member->mPos[2], z);
    // Let go: back to the deck view.
    cursortest::ReleaseButtons();
    gPirateCrewStep(editor.get());
    EXPECT_EQ(editor->mState, 6);
}

// A crew member stored twice boards once: the second copy finds its roster
// character already on deck.
TEST_F(ShipCrew, ACrewMemberStoredTwiceBoardsOnce) {
    clsPirate& stored = g_GameWork.pirates[0];
    stored.mCrewCapacity = 4;
    stored.mMemberCount = 3;
    const int32_t members[3] = {100, 103, 100};
    for (int32_t i = 0; i < 3; ++i) {
        stored.mMembers[i] = g_GameWork.roster[members[i] - 100];
        stored.mMemberX[i] = 12 * (i + 1);
        stored.mMemberZ[i] = 0;
        stored.mMemberY[i] = 10;
    }
    editor->mShipSlot = 0;
    editor->mDeckEnterPending = 1;
    editor->mState = 6;
    ASSERT_TRUE(gPirateCrewStep(editor.get()));
    EXPECT_EQ(editor->mDeckCount, 2);
    ASSERT_NE(editor->mDeckActors[0], nullptr);
    ASSERT_NE(editor->mDeckActors[1], nullptr);
    EXPECT_EQ(editor->mDeckActors[2], nullptr);
    EXPECT_EQ(editor->mDeckActors[0]->mRecord, &g_GameWork.roster[0]);
    EXPECT_EQ(editor->mDeckActors[1]->mRecord, &g_GameWork.roster[3]);
}

TEST_F(ShipCrew, TheCaptainIndexFollowsAMemberLeaving) {
    ASSERT_TRUE(Board(0, 5, 5));
    ASSERT_TRUE(Board(1, 6, 5));
    ASSERT_TRUE(Board(2, 7, 5));
    editor->mCaptainIndex = 2;
    editor->mRemoveDeckActor(0);  // before the captain: the same captain
    EXPECT_EQ(editor->mCaptainIndex, 1);
    EXPECT_EQ(editor->mDeckActors[1]->mRecord, &g_GameWork.roster[2]);
    EXPECT_EQ(gTownPlacedFlag(g_GameWork.roster[0]), 0);
    editor->mRemoveDeckActor(1);  // the captain: slot 0 takes over
    EXPECT_EQ(editor->mCaptainIndex, 0);
    EXPECT_EQ(editor->mDeckCount, 1);
    EXPECT_EQ(editor->mDeckActors[1], nullptr);
}

TEST_F(ShipCrew, StoringPutsTheCaptainFirstWithMark200) {
    ASSERT_TRUE(Board(0, 5, 5));
    ASSERT_TRUE(Board(1, 6, 5));
    ASSERT_TRUE(Board(3, 7, 5));
    editor->mCaptainIndex = 2;
    editor->mShipSlot = 1;
    std::strcpy(editor->mName, "Tern");
    editor->mStoreCrew();
    const clsPirate& R = g_GameWork.pirates[1];
    EXPECT_EQ(R.mKind, 200);
    EXPECT_EQ(R.mMemberCount, 3);
    EXPECT_EQ(R.mCaptainIndex, 0);
    EXPECT_EQ(R.mMembers[0].charaNumber, 103);
    EXPECT_EQ(R.mMembers[2].charaNumber, 100);
    EXPECT_EQ(R.mMemberX[0], 7 * 12 + 6 - 360);
    EXPECT_EQ(R.mMemberBytes[3], 5);
    EXPECT_STREQ(R.mName, "Tern");
}

TEST_F(ShipCrew, LeavingWithAYesPutsTheCrewBackInTheRoster) {
    ASSERT_TRUE(Board(0, 5, 5));
    ASSERT_TRUE(Board(1, 6, 5));
    editor->mCrewChanged = 1;
    editor->mLeaveCursor = 0;
    editor->mState = 20;
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    ASSERT_TRUE(gPirateCrewStep(editor.get()));
    EXPECT_EQ(editor->mState, 0);
    EXPECT_EQ(editor->mDeckCount, 0);
    EXPECT_EQ(gTownPlacedFlag(g_GameWork.roster[0]), 0);
    EXPECT_EQ(gTownPlacedFlag(g_GameWork.roster[1]), 0);
    for (clsCharacter* a : editor->mDeckActors) EXPECT_EQ(a, nullptr);
    EXPECT_EQ(editor->mCrewChanged, 0);
}

TEST_F(ShipCrew, TheDeckSetUpKeepsTenActorsAndTheStoredValues) {
    clsPirate& R = g_GameWork.pirates[2];
    R.mMemberCount = 12;
    R.mCrewCapacity = 30;  // a damaged save
    R.mTurnValue = 4;
    for (int32_t i = 0; i < 12; ++i) {
        R.mMembers[i].charaNumber = 100 + i;
        R.mMemberX[i] = 12 * (i % 6) + 6 - 360 + 5 * 12;
        R.mMemberZ[i] = 12 * (i / 6) + 6 - 360 + 5 * 12;
        R.mMemberMark[i] = 2;
    }
    std::strcpy(R.mName, "Skiff");
    editor->mShipSlot = 2;
    editor->mDeckEnterPending = 1;
    editor->mState = 6;
    ASSERT_TRUE(gPirateCrewStep(editor.get()));
    EXPECT_EQ(editor->mDeckEnterPending, 0);
    EXPECT_EQ(editor->mDeckCount, 10) << "a deck holds ten";
    EXPECT_EQ(editor->mCrewCapacity, 10);
    EXPECT_EQ(editor->mShipStatA, 4);
    EXPECT_STREQ(editor->mName, "Skiff");
    EXPECT_EQ(editor->mDeckActors[9]->mMarkByte, 2);
    EXPECT_EQ(gTownPlacedFlag(g_GameWork.roster[10]), 0) << "the eleventh was not kept";
}

}  // namespace pirate_edit_crew_test
