/*
 * Draws the title and allowance boxes and stages the look preview on g_EventActors[0] with
 * g_GameCamera. The preview is called repeatedly with the pair last shown, held by the caller, and
 * loads only when the request differs from it. A negative shown class means that nothing is loaded
 * yet, the state the reset restores.
 */
#include "game/rt560e/screens/facility/look_preview.h"

#include "anm/anm_play.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_list.h"

void gFacilityTitleWindow(uint32_t textId) {
    const char* text = gFacilityText(textId);
    // The 20 added is a margin of 10 on either side. A text 180 wide gives a window of 200 at x
    // 370 with the text at 380, centred on 470.
    const int32_t width = gGetTextWidth(text, 1.0f) + 20;
    gDrawWindowFrame((940 - width) / 2, 27, 30, width, 40, 7);
    gDrawText((940 - width) / 2 + 10, 33, 20, g_UiColorBase, text, 7, 0);
}

void gFacilityAllowanceBox(int32_t y, int32_t allowance, int32_t changes) {
    gDrawWindowFrame(724, y, 30, 188, 40, 7);
    char text[96];
    gFormatMessageV(text, sizeof text, gFacilityText(60347), allowance - changes);
    gDrawText(734, y + 6, 20, g_UiColorBase, text, 7, 0);
}

void gFacilityShowLookPreview(int32_t classId, int32_t variant, int32_t& shownClass, int32_t& shownVariant, float x,
                              float y) {
    ChrAnmObj& actor = g_EventActors[0];
    constexpr float kDegrees = 3.14159265358979f / 180.0f;
    // The camera is set on each call, even when no class is given and the function returns early.
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    g_GameCamera.mSetAngles(30.0f * kDegrees, -45.0f * kDegrees, 0.0f, 0.0f);
    g_GameCamera.mSetTarget(500.0f, 0.0f, 0.0f, 0.0f);
    if (classId <= 0) return;
    if (classId != shownClass || variant != shownVariant) {
        // With nothing shown yet the actor is reset and given its class from scratch; otherwise
        // the class is exchanged on the actor already in use.
        if (shownClass < 0) {
            actor.mReset();
            actor.mSetClass(classId, -1, 4, false, true, true);
        } else {
            actor.mSetClassAndKeep(classId, -1, 4, true);
        }
        if (actor.mAnim != nullptr) {
            actor.mAnim->mSetVariant(static_cast<uint8_t>(variant), static_cast<uint8_t>(variant), 0);
            actor.mAnim->mPlay(0);
        }
        // The pair is recorded even when the actor has no animation, so the same request is not
        // repeated on the next call.
        shownClass = classId;
        shownVariant = variant;
        // The counts must be renewed after the class change and before the release, which goes by
        // them to drop files no longer referred to.
        gRecountAnimeRefsMap();
        gLoadAnimeTable_ReleaseByNotReferred();
    }
    actor.mActive = 1;
    actor.mShadowMode = 1;
    gCallMoveTo(&actor, x, y, 0.0f, 0.0f);
    actor.mSetFacing(-90);
    actor.mUpdateDisplay(&g_GameCamera, 250);
}

void gFacilityResetLookPreview(int32_t& shownClass, int32_t& shownVariant) {
    g_EventActors[0].mReset();
    // Requests of 0 or less are turned away, so -1 can never match one and the next preview loads
    // afresh.
    shownClass = -1;
    shownVariant = -1;
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
}
