/*
 * Loads a pack of pictures, fades the screen in, shows the pictures in turn and ends by resetting
 * the game and changing to the title task. One object does this, and mPhase hands its events to
 * the handlers in kPhases. The phases run 0, 1, 3, 2, and phase 3 requests itself again for each
 * further picture. Loading goes through the load queue, which is given the addresses of the
 * mPictures slots, so no phase moves on before the queue is empty. A picture change is split in
 * two: mShowUpdate starts the fade to clear, and mShowLeaveWait changes mPictureIndex and fades
 * back up.
 */
#include "game/add/pc/stuffed_roll.h"

#include <algorithm>
#include <cstdio>

#include "game/add/pc/pc_game_services.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/add/system/load/loadqueue/loadqueue_items.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/task.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"

namespace {

constexpr int32_t kPackRing = 1;
constexpr int32_t kPictureKind = 6;
constexpr float kPictureDepth = 35.0f / 65535.0f;
constexpr uint16_t kPictureSortKey = 0x7000;
// Length of the screen fades and of each half of a picture change, so going from one picture to
// the next takes two fades of 30 frames.
constexpr int32_t kFadeFrames = 30;

clsStuffedRollTask* g_StuffedRoll = nullptr;

// R in the fade value's top byte, A in its low one; the sprite takes blue in
// the top byte down to red, alpha low.
uint32_t PackedColour(uint32_t value) {
    // Swaps the red and blue bytes and leaves green and alpha in place: 0x11223344 becomes
    // 0x33221144. White at any alpha comes out unchanged.
    const uint32_t r = value >> 24 & 0xFF, g = value >> 16 & 0xFF, b = value >> 8 & 0xFF, a = value & 0xFF;
    return b << 24 | g << 16 | r << 8 | a;
}

void DrawFullScreen(clsTovTexture* texture, uint32_t colour) {
    tovDrawSprite(0, 0, kPictureDepth, 960, 544, texture, 0, 0, 1920, 1080, colour, kPictureSortKey, 1, 0);
}

// Rows stand in running order, so phase 3 comes before 2. Only phase 3 has leave handlers, which
// hold its exit until the picture change is over.
constexpr stcPhaseRecord<clsStuffedRollTask> kPhases[] = {
    {0, &clsStuffedRollTask::mLoadInit, nullptr, nullptr, nullptr, &clsStuffedRollTask::mLoadUpdate, nullptr},
    {1, &clsStuffedRollTask::mFadeInInit, nullptr, nullptr, nullptr, &clsStuffedRollTask::mFadeInUpdate, nullptr},
    {3, &clsStuffedRollTask::mShowInit, nullptr, &clsStuffedRollTask::mShowLeave,
     &clsStuffedRollTask::mShowLeaveWait, &clsStuffedRollTask::mShowUpdate, nullptr},
    {2, &clsStuffedRollTask::mFadeOutInit, nullptr, nullptr, nullptr, &clsStuffedRollTask::mFadeOutUpdate, nullptr},
};

}  // namespace

// Numbers run one ahead of slots: slot 0 gives ed_01.qbtx, slot 17 ed_18.qbtx and slot 19
// ed_20.qbtx. The slot is not range-checked, and a name too long for the buffer is cut off but
// still terminated.
void gStuffedRollMemberName(int32_t slot, char* out, int32_t size) {
    if (!out || size <= 0) return;
    if (slot == kStuffedRollBackground) {
        std::snprintf(out, size_t(size), "ed_bg.qbtx");
        return;
    }
    // Slot 18 shows picture 18 a second time: no picture 19 is loaded.
    const int32_t number = slot == 18 ? 18 : slot + 1;
    std::snprintf(out, size_t(size), "ed_%02d.qbtx", number);
}

clsStuffedRollTask::clsStuffedRollTask()
    : mPictures{}, mFadePending(0), mFrameCounter(0), mDisplayFrames(0), mPictureIndex(0), mSkipping(0),
      mLoadState(0) {}

void clsStuffedRollTask::mReset() {
    clsTaskBase::mReset();
    mFadePending = 0;
    mFrameCounter = 0;
    mDisplayFrames = 0;
    mPictureIndex = 0;
    mPictureFade = clsFade<clsColor>();
    // All three colours start opaque, so the first picture stands at full strength and only the
    // screen fade brings it in.
    mPictureFade.mStart = mPictureFade.mCurrent = mPictureFade.mTarget = clsColor{kStuffedRollOpaque};
    mSkipping = 0;
    // Cleared without releasing: a reset follows a release or the start-up.
    for (clsTovTexture*& picture : mPictures) picture = nullptr;
    mLoadState = 0;
    mRequestPhase(0, kPhaseReset);
}

// Each pointer is nulled after its release, so a second call releases nothing twice and mDraw
// skips the slot.
void clsStuffedRollTask::mRelease() {
    for (clsTovTexture*& picture : mPictures) {
        if (picture) tovReleaseTexture(picture);
        picture = nullptr;
    }
}

void clsStuffedRollTask::mUpdate() {
    if (!mPictureFade.mIsIdle()) mPictureFade.mStep(1.0f);
    // Setting the counter to its limit makes the next mShowUpdate pass it, and mSkipping then
    // sends the roll to the fade-out. A press during a picture change does not end the roll at
    // once: the following mShowInit clears the counter, so the new picture still gets its display
    // time. mSkipping stays set until mReset, so later presses do nothing.
    if (gIsButtonPressed(g_DecideButton, 0) == 2 && !mSkipping && mPictureIndex < 9) {
        mFrameCounter = mDisplayFrames;
        mSkipping = 1;
    }
}

void clsStuffedRollTask::mDraw() {
    // The background goes first and the picture second, with the same depth and sort key. A slot
    // whose texture is missing is left out.
    if (mPictures[kStuffedRollBackground]) DrawFullScreen(mPictures[kStuffedRollBackground], 0x80808080);
    if (mPictureIndex >= 0 && mPictureIndex < kStuffedRollSlots && mPictures[mPictureIndex]) {
        DrawFullScreen(mPictures[mPictureIndex], PackedColour(mPictureFade.mCurrent.mValue));
    }
}

void clsStuffedRollTask::mPhase(int32_t event) { gDispatchPhase(this, kPhases, event); }

void clsStuffedRollTask::mLoadInit() {
    if (g_LoadQueueMgr) g_LoadQueueMgr->mQueue<clsLoadQueue_FilePack>(kPackRing, kStuffedRollPack, kPackKindArchive);
    mLoadState = 1;
}

void clsStuffedRollTask::mLoadUpdate() {
    // Runs in two rounds, each waiting for the whole queue to empty. In state 1 the pack has been
    // read and its pictures are queued; in state 2 they are done.
    if (g_LoadQueueMgr && g_LoadQueueMgr->mIsAnyQueued()) return;
    if (mLoadState == 1) {
        clsFileArchivePtr pack = g_FileRegistry ? g_FileRegistry->mFind(kStuffedRollPack) : clsFileArchivePtr();
        if (pack && g_LoadQueueMgr) {
            char name[32];
            for (int32_t slot = 0; slot < kStuffedRollSlots; ++slot) {
                // The items get a raw pointer to the pack, and the local handle ends with this
                // call. The pack therefore has to stay registered until state 2.
                gStuffedRollMemberName(slot, name, int32_t(sizeof name));
                g_LoadQueueMgr->mQueue<clsLoadQueue_Texture_Old>(kPackRing, pack.get(), name, &mPictures[slot],
                                                                 kPictureKind);
            }
        } else {
            // The roll still runs, over black.
            std::fprintf(stderr, "staff roll: pack \"%s\" is not open; no pictures\n", kStuffedRollPack);
        }
        mLoadState = 2;
        return;
    }
    if (mLoadState == 2) {
        // Comes only after the queue has emptied, since the picture items read from this pack.
        if (g_FileRegistry) g_FileRegistry->mRemove(kStuffedRollPack);
        mRequestPhase(1, kPhaseReset);
    }
}

void clsStuffedRollTask::mFadeInInit() { gStartFade(0, kFadeFrames); }

void clsStuffedRollTask::mFadeInUpdate() {
    if (!gIsFading()) mRequestPhase(3, kPhaseReset);
}

void clsStuffedRollTask::mShowInit() {
    mFrameCounter = 0;
    if (mPictureIndex == kStuffedRollLastPicture) {
        // The last picture stays longer. The 40 applies when decide was pressed during the change
        // that leads to it.
        mDisplayFrames = mSkipping ? 40 : 90;
    } else {
        mDisplayFrames = 30;
    }
}

void clsStuffedRollTask::mShowUpdate() {
    mFrameCounter += 1;
    // With a limit of 30, updates 1 to 30 return here and the 31st goes on.
    if (mFrameCounter <= mDisplayFrames) return;
    if ((mSkipping && mPictureIndex < 9) || mPictureIndex == kStuffedRollLastPicture) {
        mRequestPhase(2, kPhaseReset);
        return;
    }
    mPictureFade.mBegin(clsColor{kStuffedRollOpaque}, clsColor{kStuffedRollClear}, float(kFadeFrames), 0.0f);
    mFadePending = 1;
    // Requesting the running phase again sends it through its leave handlers, where the picture
    // changes, and then through mShowInit for a fresh count.
    mRequestPhase(3, kPhaseReset);
}

void clsStuffedRollTask::mShowLeave() {
    mFlags = static_cast<uint16_t>((mFlags | kTaskWaitLeave) & ~kTaskDrawUnready);
}

bool clsStuffedRollTask::mShowLeaveWait() {
    // Passes through here twice for a picture change. Once the old picture is clear, mFadePending
    // is still set, so the index moves on and the fade up begins; once that is idle too, the phase
    // may leave. When the roll ends no change is pending, and an idle fade lets the phase go at
    // once.
    if (!mPictureFade.mIsIdle()) return false;
    if (!mFadePending) return true;
    mFadePending = 0;
    mPictureIndex = std::min(mPictureIndex + 1, kStuffedRollLastPicture);
    mPictureFade.mBegin(clsColor{kStuffedRollClear}, clsColor{kStuffedRollOpaque}, float(kFadeFrames), 0.0f);
    return false;
}

void clsStuffedRollTask::mFadeOutInit() { gStartFade(127, kFadeFrames); }

void clsStuffedRollTask::mFadeOutUpdate() {
    // The reset waits until the screen fade has ended, and it comes before the change of task.
    if (gIsFading()) return;
    gGameReset();
    ChangeTask(TASK_TITLE);
}

void gCreateStuffedRollTask() {
    if (!g_StuffedRoll) g_StuffedRoll = new clsStuffedRollTask();
}

void gDeleteStuffedRollTask() {
    delete g_StuffedRoll;
    g_StuffedRoll = nullptr;
}

clsStuffedRollTask* gGetStuffedRollTask() { return g_StuffedRoll; }

void gStuffedRollTask(int32_t firstCall) {
    if (!g_StuffedRoll) return;
    // Despite its name, firstCall is 0 on the first call; any other value continues the running
    // roll.
    if (firstCall == 0) g_StuffedRoll->mReset();
    g_StuffedRoll->mStep();
    g_StuffedRoll->mDrawStep();
}
