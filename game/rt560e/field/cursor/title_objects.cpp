#include "game/rt560e/field/cursor/title_objects.h"

#include "anm/anm_play.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/loadanimetable/mode_anime_banks.h"
#include "game/rt560e/kit/system/task.h"

ChrAnmObj g_TitleObjects[kTitleObjectCount];

namespace {

struct stcTitleObjectPlace {
    int16_t mMotion;
    int16_t mDx, mDy, mDz;
};
constexpr stcTitleObjectPlace kTitleObjectPlaces[kTitleObjectCount] = {
    {1000, 0, 0, 15}, {500, 0, 0, -1},  {710, 0, 0, -3},  {110, 0, 0, -2},  {210, 0, 0, -2},
    {310, 0, 0, -2},  {360, 0, 0, -2},  {460, 0, 0, -1},  {460, 0, 43, -1}, {460, 0, 86, -1},
    {460, 0, 129, -1}, {460, 0, 172, -1}, {460, 0, 215, -1}, {460, 0, 258, -1}, {460, 0, 301, -1},
};

}  // namespace

int32_t gTitleObjectMotion(int32_t index) {
    return index >= 0 && index < kTitleObjectCount ? kTitleObjectPlaces[index].mMotion : -1;
}

void gTitleCreateObjects() {
    gLoadModeAnmDat(gGetPendingTaskId(), 0);
    for (int32_t i = 0; i < kTitleObjectCount; ++i) {
        ChrAnmObj& object = g_TitleObjects[i];
        const stcTitleObjectPlace& place = kTitleObjectPlaces[i];
        object.mReset();
        object.mInitDisplay();
        object.mCreateAnimation(kTitleAnime, 0, place.mMotion);
        object.mSetVisibleQuiet(0);
        if (object.mAnim != nullptr) {
            object.mAnim->mSetMode(6);
            object.mAnim->mPlay(0);
        }
        object.mSetAnimSpeed(1.0f);
        object.mSetScale2D(1.0f, 1.0f, 0);
        object.mSetPosition(480.0f + place.mDx, 272.0f + place.mDy, 60.0f + place.mDz);
        // The places are screen pixels about the centre (480, 272), the
        // rows' highlights 43 apart: the objects draw in screen mode at them,
        // since nothing steps these objects' displays from their positions
        // (in the world the title's camera would show them all at its
        // target, one over another).
        if (object.mAnim != nullptr) {
            object.mAnim->screenMode = 1;
            object.mAnim->mSetPosition(object.mPos, 0);
        }
    }
}

void gTitleResetObjects() {
    for (ChrAnmObj& object : g_TitleObjects) object.mReset();
}

void gTitleRebuildObjects() {
    for (ChrAnmObj& object : g_TitleObjects) object.mRebuildAnimation();
}
