/*
 * Visits the cursor, units, event actors, sub-cursors, actor pool, hall panels and title objects
 * in turn and has each group restart its own animations.
 */
#include "game/rt560e/field/cursor/display_rebuild.h"

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/actor_pool.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/title_objects.h"
#include "game/rt560e/field/traceobj/event_actors.h"

namespace {
void (*g_HallPanelRebuildHook)() = nullptr;
}  // namespace

void gSetHallPanelRebuildHook(void (*hook)()) { g_HallPanelRebuildHook = hook; }

void gRebuildAllDisplays() {
    // Tested by display type alone, with no active test, unlike the sub-cursors below.
    if (g_Cursor.mGetClassDisplayType() != 2) g_Cursor.mRestartAnimation();
    for (clsCharacter& unit : g_BattleUnits) {
        // Units get no 3D-model test here: an active one is restarted whatever it shows.
        if (unit.mIsActive()) unit.mRestartMarkers();
    }
    for (ChrAnmObj& actor : g_EventActors) {
        if (actor.mIsActive() && !actor.mHas3DModel()) actor.mRebuildAnimation();
    }
    for (ChrAnmObj& actor : g_EventActors2) {
        if (actor.mIsActive() && !actor.mHas3DModel()) actor.mRebuildAnimation();
    }
    for (clsCursor& marker : g_SubCursors) {
        if (marker.mIsActive() && !marker.mHas3DModel()) marker.mRestartAnimation();
    }
    g_ActorPool.mRebuild();
    // Stays null until the hook is installed, so the panels are then passed over.
    if (g_HallPanelRebuildHook != nullptr) g_HallPanelRebuildHook();
    gTitleRebuildObjects();
}
