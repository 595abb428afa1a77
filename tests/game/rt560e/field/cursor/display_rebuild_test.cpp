// Rebinding what shows animations after a pack changed: the map cursor, the
// battle units with their markers, the sub-cursors and the actor pool.

#include <gtest/gtest.h>

#include "anm/anm_play.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/actor_pool.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/display_rebuild.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace {

// Stops the animations of the map cursor, a pool figure and two unit markers, then runs
// gRebuildAllDisplays once and checks which of them hold an item again. The fixture lays an empty
// actor pool over the cursor scene. On the way down the pool is released while the scene beneath
// it still stands, and is then reset for the next test.
class DisplayRebuild : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        gResetActorPool();
    }
    void TearDown() override {
        gReleaseActorPool();
        gResetActorPool();
        CursorScene::TearDown();
    }
};

TEST_F(DisplayRebuild, StoppedAnimationsStartAgainAndInactiveObjectsAreLeft) {
    g_Cursor.mShow(2);
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    const float position[3] = {6, 10, 6};
    gSpawnPoolActor(1010, position, 0, 1001);
    ChrAnmObj& figure = g_ActorPool.mActors[0];
    ASSERT_NE(figure.mAnim, nullptr);
    clsCharacter* unit = Place(0, Record(0, 1010), 1010, 5, 5);
    unit->mCarriedBy = unit->mCarrying = -1;
    unit->mCreateExtraMarker();
    ASSERT_NE(unit->mExtraMarker, nullptr);
    clsCharacter* idle = Place(1, Record(1, 1010), 1010, 7, 5);
    idle->mCreateExtraMarker();
    ASSERT_NE(idle->mExtraMarker, nullptr);

    for (clsAnimPlayManager* m : {g_Cursor.mAnim, figure.mAnim, unit->mExtraMarker, idle->mExtraMarker}) m->mStop();
    // Both units were given a marker and both markers were stopped, so the cleared flag is what
    // sets this one apart in the rebuild.
    idle->mActive = 0;
    gRebuildAllDisplays();
    EXPECT_EQ(g_Cursor.mAnim->entryId, kCursorAnimation);
    EXPECT_NE(g_Cursor.mAnim->item, nullptr) << "the cell cursor plays again";
    EXPECT_NE(figure.mAnim->item, nullptr) << "the pool's figure plays again";
    EXPECT_NE(unit->mExtraMarker->item, nullptr) << "the unit's marker plays again";
    EXPECT_EQ(idle->mExtraMarker->item, nullptr) << "a unit not in use is left";
    // Put back before TearDown, so the scene is taken down with both units in use.
    idle->mActive = 1;
}

}  // namespace
