// The event-scene field (task 53): the camera band the actors fit by under
// game flag 3413 and the camera's distances, the actors it stands and moves
// (only the active ones, the animation-only ones only animated), and its
// drawing held to the frames task 53 is current.

#include "game/rt560e/screens/menu/field_overlay.h"

#include <gtest/gtest.h>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/task.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace field_overlay_test {

class FieldOverlay : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        gClearGameFlag(3413);
        // Saves the global camera distance, which the band cases overwrite, for TearDown to put
        // back.
        mDistance = g_GameWork.g_CameraDistance;
    }
    void TearDown() override {
        gClearGameFlag(3413);
        g_GameWork.g_CameraDistance = mDistance;
        // The actors are global, so any left active would still be there for a later test.
        for (ChrAnmObj& actor : g_EventActors) actor.mActive = 0;
        CursorScene::TearDown();
    }
    uint16_t mDistance = 0;
};

TEST_F(FieldOverlay, CameraBands) {
    // The distance word 1900 gives 15, or 40 with the flag. In the other cases the current
    // distance decides: up to 1000 gives 60 or 120, and beyond it 20 or 80. The pair 1000.0 and
    // 1000.5 holds that limit from both sides.
    const struct {
        bool flag3413;
        uint16_t distanceWord;
        float current;
        int32_t band;
    } cases[] = {
        {true, 1900, 1500.0f, 40}, {false, 1900, 1500.0f, 15}, {false, 1000, 1000.0f, 60}, {true, 1000, 1000.0f, 120},
        {false, 1300, 1000.5f, 20}, {true, 1300, 2000.0f, 80}, {false, 1300, 400.0f, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flag3413 << " " << c.distanceWord << " " << c.current);
        // The flag is set or cleared for every case, so none takes it over from the case before.
        if (c.flag3413)
            gSetGameFlag(3413);
        else
            gClearGameFlag(3413);
        g_GameWork.g_CameraDistance = c.distanceWord;
        g_GameCamera.mDistanceEase.mCurrent = c.current;
        EXPECT_EQ(gFieldOverlayCameraBand(), c.band);
    }
}

TEST_F(FieldOverlay, OnlyActiveActorsStandAndMove) {
    cursortest::SetCellHeight(3, 3, 30.0f);
    for (ChrAnmObj& actor : g_EventActors) actor.mActive = 0;
    // Cells are 12 units wide, so 3 * 12 + 6 = 42 is the middle of cell 3, which runs from 36 to
    // 48.
    const float x = 3 * 12 + 6, z = 3 * 12 + 6;
    for (int32_t i : {0, 1, 95}) {
        ChrAnmObj& actor = g_EventActors[i];
        actor.mPos[0] = x;
        actor.mPos[2] = z;
        // The task should not produce -777 or cell -1 here, so a field still holding one was left
        // untouched. All three actors start alike; only the active mark and the timer set below
        // tell them apart.
        actor.mGroundY = -777.0f;
        actor.mCellX = actor.mCellZ = -1;
        actor.mRemoveTimer = 0;
    }
    g_EventActors[0].mActive = 1;
    g_EventActors[95].mActive = 1;
    g_EventActors[95].mRemoveTimer = 5;  // animation only
    gFieldOverlayTask(1);
    // The expected height comes from the stand height query at the same point, so the test does
    // not depend on how that height is worked out from the cell's 30.
    const float stand = gGetStandHeightExcept(x, z, -1);
    EXPECT_FLOAT_EQ(g_EventActors[0].mGroundY, stand);
    EXPECT_EQ(g_EventActors[0].mCellX, 3);
    EXPECT_EQ(g_EventActors[0].mCellZ, 3);
    // An actor with a running remove timer still gets its ground height; the step it misses is the
    // one that writes its cell.
    EXPECT_FLOAT_EQ(g_EventActors[95].mGroundY, stand);
    EXPECT_EQ(g_EventActors[95].mCellX, -1) << "animated only: not placed on a cell";
    EXPECT_FLOAT_EQ(g_EventActors[1].mGroundY, -777.0f) << "inactive";
    EXPECT_EQ(g_EventActors[1].mCellX, -1);
}

}  // namespace field_overlay_test
