/*
 * Loads and stores the system save without holding up the frame: each task keeps its own copy,
 * mBody, and a worker does the file work on it. gRunSystemLoad and gRunSystemSave make a task, and
 * each poll steps it through its phase table until mResult becomes 2. The owner has to keep
 * polling, since a finished read reaches the live record, and either task ends, only inside a
 * poll. Phase 0 waits for the worker; phase 1 holds the task until no popup shows.
 */
#include "game/add/task/savetask/system_tasks.h"

#include <cstring>

#include "game/add/task/savetask/save_screens.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/savedata/save_files.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "platform/input/input_script.h"

clsTask_SaveLoad_SystemLoad* g_SystemLoadTask = nullptr;
clsTask_SaveLoad_SystemSave* g_SystemSaveTask = nullptr;

namespace {
constexpr int32_t kDamagedMessageFrames = 60;

void NoSystemLoadMessage(int32_t, const int32_t*, const char*, const char*) {}
SystemLoadMessageHook g_SystemLoadMessage = NoSystemLoadMessage;

// With no prepare or leave-wait handler a phase is ready at once, so the first poll both launches
// the read and asks for its result.
constexpr stcPhaseRecord<clsTask_SaveLoad_SystemLoad> kSystemLoadPhases[] = {
    {0, &clsTask_SaveLoad_SystemLoad::mStartRead, nullptr, nullptr, nullptr, &clsTask_SaveLoad_SystemLoad::mPollRead,
     nullptr},
    {1, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_SystemLoad::mWaitPopups, nullptr},
};
// Phase 0 needs no init handler, because mReset has already launched the write.
constexpr stcPhaseRecord<clsTask_SaveLoad_SystemSave> kSystemSavePhases[] = {
    {0, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_SystemSave::mPollWrite, nullptr},
    {1, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_SystemSave::mWaitPopups, nullptr},
};

// The sound levels of the options in force.
void ApplySavedSoundLevels() {
    gSetBgmLevel(gGetOption(25));
    gSetBgmLevel2(gGetOption(25));
    gApplyBgmVolume(0);
    gSetMsgLevel(gGetOption(27));
    gSetVoiceLevel(gGetOption(28));
    gSetSeLevel(gGetOption(26));
}

bool NoPopupShows() { return !gSaveScreenHooks().mIsEffectPopupActive(); }

}  // namespace

// Null puts the empty hook back, so mPollRead can call the pointer without a check.
void gSetSystemLoadMessageHook(SystemLoadMessageHook hook) {
    g_SystemLoadMessage = hook ? hook : NoSystemLoadMessage;
}

const char* gSystemSaveDamagedLine1() { return "システムセーブデータが破損しています。"; }
const char* gSystemSaveDamagedLine2() { return "システムセーブデータを初期化します。"; }

// ---- the read

void clsTask_SaveLoad_SystemLoad::mReset() {
    clsTaskBase::mReset();
    mFileResult = 0;
    // Has to follow the base reset, which would wipe the request.
    mRequestPhase(0, kPhaseReset);
}

void clsTask_SaveLoad_SystemLoad::mPhase(int32_t event) { gDispatchPhase(this, kSystemLoadPhases, event); }

void clsTask_SaveLoad_SystemLoad::mStartRead() {
    std::memcpy(static_cast<void*>(&mBody), &g_SystemSaveData, sizeof mBody);
    mWorker.mLaunch([this] { return gReadSystemSave(&mBody); });
}

void clsTask_SaveLoad_SystemLoad::mPollRead() {
    if (!mWorker.mPoll()) return;
    mFileResult = mWorker.mGetResult();
    if (mFileResult == kSaveOk) {
        std::memcpy(static_cast<void*>(&g_SystemSaveData), &mBody, sizeof mBody);
        ApplySavedSoundLevels();
        mResult = 2;
        return;
    }
    // A damaged file: the reader has removed it; the values in memory stay
    // and reach the file at the next system save write. A read that could
    // not start leaves them too, without a word.
    const bool damaged = mFileResult == kSaveDamaged || mFileResult == kSystemSaveWrongSize;
    if (damaged) {
        g_SystemLoadMessage(kDamagedMessageFrames, g_UiColorRed, gSystemSaveDamagedLine1(), gSystemSaveDamagedLine2());
        // Noted for the input script's waits: the message is on the screen.
        platform::input::NoteInputScriptEvent("system save: damaged");
    }
    ApplySavedSoundLevels();
    // Without the wait the task ends in this step and the message may outlast it; otherwise phase
    // 1 takes over at the next step.
    if (damaged && mWaitForMessage)
        mRequestPhase(1, kPhaseReset);
    else
        mResult = 2;
}

void clsTask_SaveLoad_SystemLoad::mWaitPopups() {
    if (NoPopupShows()) mResult = 2;
}

void gRunSystemLoad(uint8_t waitForMessage) {
    if (g_SystemLoadTask) return;
    g_SystemLoadTask = new clsTask_SaveLoad_SystemLoad(waitForMessage);
    g_SystemLoadTask->mReset();
}

int32_t gPollSystemLoad() { return gStepHeldTask(g_SystemLoadTask); }

// ---- the write

void clsTask_SaveLoad_SystemSave::mReset() {
    clsTaskBase::mReset();
    mFileResult = 0;
    std::memcpy(static_cast<void*>(&mBody), &g_SystemSaveData, sizeof mBody);
    // The copy above must be complete before the launch, as the worker may read mBody from here
    // on, even before the first poll.
    mWorker.mLaunch([this] { return gWriteSystemSave(&mBody); });
    mRequestPhase(0, kPhaseReset);
}

void clsTask_SaveLoad_SystemSave::mPhase(int32_t event) { gDispatchPhase(this, kSystemSavePhases, event); }

void clsTask_SaveLoad_SystemSave::mPollWrite() {
    if (!mWorker.mPoll()) return;
    // A write whose thread could not be made arrives here too, with kSaveWorkerNotStarted, and
    // takes the failure path.
    mFileResult = mWorker.mGetResult();
    // The live record keeps what changed while the write ran.
    if (mFileResult == kSaveOk)
        mResult = 2;
    else
        mRequestPhase(1, kPhaseReset);
}

void clsTask_SaveLoad_SystemSave::mWaitPopups() {
    if (NoPopupShows()) mResult = 2;
}

void gRunSystemSave() {
    // A request during a running write is dropped, so values changed since its copy need another
    // call once the poll has freed the task.
    if (g_SystemSaveTask) return;
    g_SystemSaveTask = new clsTask_SaveLoad_SystemSave();
    g_SystemSaveTask->mReset();
}

// The answer 2 does not tell success from failure; a failed write can be seen through mIsFailed
// while the task waits in phase 1.
int32_t gPollSystemSave() { return gStepHeldTask(g_SystemSaveTask); }
