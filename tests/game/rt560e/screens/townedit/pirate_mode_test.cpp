// The crew menu's ship mode screen (modes 1 and 2 only, with their notices)
// and the crew's profile screen (each row wrapping over its table, an empty
// table leaving the row alone).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/commands/stage/map_commands.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"
#include "game/rt560e/screens/townedit/pirate_mode.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace pirate_mode_test {

// Runs one editor step function at a time against a fresh clsPirateEdit, with small in-memory text
// and table data. The screens also use globals (the profile cursor, bound tables, loaded text,
// sound hook), so SetUp and TearDown put those back by hand.
class ShipMode : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        texts = fixtures::MakeGameStringFile({{20292, 0, "Mode two"}, {20366, 0, "Mode one"}});
        gLoadGameText(texts.data(), texts.size());
        gSetSePlayedHook(edit_test::EditRecorder::NoteSe);
        editor = std::make_unique<clsPirateEdit>();
        editor->mReset();
        // This cursor is a global outside the editor, so a new clsPirateEdit does not carry its
        // own; a row left by an earlier test would shift the profile presses.
        g_PirateProfileCursor = 0;
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the tables and the text are
        // let go while their byte vectors still exist.
        g_UserLocationData.mClear();
        g_UserFavoriteFoodData.mClear();
        gSetSePlayedHook(nullptr);
        gLoadGameText(nullptr, 0);
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // Gives the step exactly one call with the button set, then releases it, so two presses in a
    // row count as two separate ones.
    template <class Step>
    void Press(Step step, int32_t button) {
        cursortest::SetButtons({}, {{button, 2}});
        step(editor.get());
        cursortest::ReleaseButtons();
    }
    // Fills the table with ids 0 to rows - 1. The bytes go into the caller's vector, which has to
    // last as long as the binding.
    void Bind(clsDataBase<stcUserLocationData>* table, std::vector<uint8_t>* bytes, int32_t rows) {
        std::vector<fixtures::RowBytes> list;
        for (int32_t i = 0; i < rows; ++i) list.push_back(fixtures::UserTextRow(static_cast<uint16_t>(i), "Row"));
        *bytes = fixtures::MakePlainMember(list);
        ASSERT_TRUE(gBindDataBase(table, bytes->data(), bytes->size(), "User.dat"));
    }

    edit_test::EditRecorder recorder;
    std::vector<uint8_t> texts, locations, foods;
    std::unique_ptr<clsPirateEdit> editor;
};

TEST_F(ShipMode, TheModeScreenSetsOneOrTwoAndNeverThree) {
    const struct {
        int16_t cursor;
        uint8_t mode;
        const char* notice;
    } cases[] = {{0, 1, "Mode one"}, {1, 2, "Mode two"}};
    for (const auto& c : cases) {
        editor->mState = 12;
        // Neither row of the screen stores 3, so the value checked after the press must have come
        // from the step.
        editor->mCrewSide = 3;
        editor->mCrewChanged = 0;
        editor->mModeCursor = c.cursor;
        Press(gPirateShipModeStep, g_DecideButton);
        EXPECT_EQ(editor->mCrewSide, c.mode);
        EXPECT_EQ(editor->mState, 10);
        EXPECT_EQ(editor->mCrewChanged, 1);
        // Stops the test here if no notice came, since back() on an empty list is undefined.
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages.back().text, c.notice);
        EXPECT_EQ(recorder.messages.back().frames, 50);
    }
    // Down from the last row wraps to the first; cancel changes nothing.
    editor->mState = 12;
    editor->mCrewSide = 3;
    // The loop's second case left mModeCursor at 1, the last row, so a single press goes from 1 to
    // 0.
    Press(gPirateShipModeStep, 1);
    EXPECT_EQ(editor->mModeCursor, 0);
    Press(gPirateShipModeStep, g_CancelButton);
    EXPECT_EQ(editor->mState, 10);
    EXPECT_EQ(editor->mCrewSide, 3);
}

TEST_F(ShipMode, EachProfileRowWrapsOverItsTable) {
    Bind(&g_UserLocationData, &locations, 4);
    Bind(&g_UserFavoriteFoodData, &foods, 3);
    editor->mState = 13;
    editor->mLocation = 0;
    // With 4 rows the presses take the location 0 to 3, 3 to 0, then 0 to 1; decide steps forward
    // just as button 2 does.
    Press(gPirateProfileStep, 0);
    EXPECT_EQ(editor->mLocation, 3) << "below the first row to the last";
    Press(gPirateProfileStep, 2);
    EXPECT_EQ(editor->mLocation, 0) << "above the last row to the first";
    Press(gPirateProfileStep, g_DecideButton);
    EXPECT_EQ(editor->mLocation, 1);

    Press(gPirateProfileStep, 1);
    ASSERT_EQ(g_PirateProfileCursor, 1);
    // Row 2 is the last of the 3 foods, so one step forward must wrap.
    editor->mFavouriteFood = 2;
    Press(gPirateProfileStep, 2);
    EXPECT_EQ(editor->mFavouriteFood, 0);
    // The hobby table is empty: nothing to step over.
    Press(gPirateProfileStep, 1);
    editor->mHobby = 0;
    Press(gPirateProfileStep, 2);
    Press(gPirateProfileStep, g_DecideButton);
    EXPECT_EQ(editor->mHobby, 0);

    Press(gPirateProfileStep, g_CancelButton);
    EXPECT_EQ(editor->mState, 10);
    EXPECT_EQ(g_PirateProfileCursor, 0);
    EXPECT_EQ(editor->mCrewChanged, 0) << "the profile sets no changed flag";
}

// Releasing the ship's part models leaves neither side naming a part, and a
// second release finds nothing left to do.
TEST(ShipPartRelease, ReleasingTwiceIsHarmless) {
    // Both sides start with a key other than -1, so the final check cannot pass on values left
    // from before.
    for (auto& side : g_PirateShip.mPartId) {
        for (int16_t& key : side) key = 101;
    }
    Script::StageHandlers::gReleaseShipPartModels();
    Script::StageHandlers::gReleaseShipPartModels();
    for (const auto& side : g_PirateShip.mPartId) {
        for (int16_t key : side) EXPECT_EQ(key, -1);
    }
}

}  // namespace pirate_mode_test
