#pragma once
// The save, load and delete screens (tasks 23, 24 and 25): the slot list
// window over a black screen, filled from a scan of the slot headers, a
// yes/no box for the chosen row, and the file work on a save worker while
// the screen keeps drawing. A save leaves the screen open (message 550038,
// then a new scan); a load replaces the game work and hands over to talk
// 30; a cancelled load resets the game and returns to the title; a removal
// confirms with 111027 and scans again. Main thread only, but for the
// workers' operations on the screen's own copies.

#include <cstddef>
#include <cstdint>

#include "game/add/task/savetask/save_window_list.h"
#include "game/add/task/savetask/save_worker.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/savedata/save_files.h"
#include "game/rt560e/game/savedata/system_save.h"

// What the screens use of the PC layer above them. Installed by the game's
// start-up (gInstallGameHooks); until then no popup shows or is counted,
// the game is not reset and the pointer stays still.
struct stcSaveScreenHooks {
    // A one-line message popup centred at y 164 for the frames.
    void (*mMessageWindow)(int32_t frames, const int32_t colour[4], const char* text);
    // Any popup on screen: the screens take no input meanwhile.
    bool (*mIsEffectPopupActive)();
    void (*mGameReset)();
    // The pointer this frame, in screen coordinates; answers whether the
    // right button went down.
    bool (*mReadPointer)(stcListPointer* pointer);
};
void gSetSaveScreenHooks(const stcSaveScreenHooks* hooks);
const stcSaveScreenHooks& gSaveScreenHooks();

// The yes/no box of the slot screens: its width (the wider answer and a
// margin), a pointer test of a rectangle (edges included), and the box
// drawn: the question in red above the two answers, the arrow on the
// chosen one.
int32_t gSaveBoxWidth();
bool gPointerInRect(const stcListPointer& pointer, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gDrawSaveQuestionBox(uint32_t question, int32_t boxCursor);

// The refusal lines of a save that failed and of a removal that failed.
const char* gSaveFailedText();
const char* gDeleteFailedText();

// The machinery the three screens share: the list, the slot records the
// list's items point into, and the yes/no box.
class clsSaveSlotScreen : public clsSaveWorkerTask {
public:
    void mRelease() override;
    void mDraw() override {}

    // Phase 0 init: the scan on the worker.
    void mStartScan();
    // Phase 1 init: the list opens; the box is closed.
    void mOpenList();
    // Phase 1 draw.
    void mDrawList();
    // Phase 1 update.
    void mSelect();
    // Whether the last file operation failed.
    bool mIsFailed() const { return mFileResult != 0; }

    clsSaveWindowList mList;
    stcSaveListData mSlots[kSaveListCapacity] = {};
    // The slots whose load this screen refused: their rows are listed as
    // damaged from then on, though their headers read well.
    uint8_t mRefused[kSaveListCapacity] = {};
    int32_t mFileResult = 0;
    uint8_t mBoxOpen = 0;
    int32_t mBoxCursor = 0;

protected:
    // The list as the screens set it up at their start (form closed).
    void mSetUpList(uint32_t title, int32_t mode);
    // Phase 0 update: nothing (an empty list) until the scan is done; then
    // the rows, slot 0 first when `autoSaveRow` and there is a file in it
    // (a valid or a damaged one), the refused slots marked damaged, the
    // cursor on the row of slot `recent`, and phase 1. True when done.
    bool mPollScanRows(bool autoSaveRow, int32_t recent);
    // The record under the cursor (none on an empty list).
    stcSaveListData* mSelected() const { return mList.mGetSelected(); }

    // The screen's answers in mSelect: a decide on a row (open the box or
    // refuse), a cancel with the box closed (leave), a yes in the box (start
    // the file work) and the question of the box.
    virtual void mDecideRow(stcSaveListData* record) = 0;
    virtual void mLeave() = 0;
    virtual void mConfirm(stcSaveListData* record) = 0;
    virtual uint32_t mQuestion() const = 0;
    // Whether the scan lists slot 0 (an autosave file).
    virtual bool mListsAutoSave() const = 0;

private:
    void mBoxStep(const stcListPointer& pointer, bool rightPressed);
    void mDrawBox() const;
};

class clsTask_SaveLoad_Load : public clsSaveSlotScreen {
public:
    clsTask_SaveLoad_Load() = default;
    void mReset() override;
    void mPhase(int32_t event) override;

    // Phase 0 update.
    void mPollScan();
    // Phase 2 update: the read's end.
    void mLoadFinish();
    // Phase 3 update: result 2, the hand-over to talk 30.
    void mFinish() { mResult = 2; }
    // Starts the read of a slot, as a yes in the box does.
    void mStartRead(int32_t slot);

    int32_t mSlotToRead = 0;
    uint8_t mCancelled = 0;
    // The read's target; copied into the game work after a read without fault.
    stcGameWork mGameWork;

protected:
    void mDecideRow(stcSaveListData* record) override;
    void mLeave() override;
    void mConfirm(stcSaveListData* record) override;
    uint32_t mQuestion() const override { return 500022; }
    bool mListsAutoSave() const override { return true; }
};

class clsTask_SaveLoad_Save : public clsSaveSlotScreen {
public:
    clsTask_SaveLoad_Save() = default;
    void mReset() override;
    void mPhase(int32_t event) override;

    void mPollScan();
    // Phase 2 update: the write's end.
    void mPollWrite();
    // Phase 3 update: back to the scan once no popup shows.
    void mWaitPopups();
    // Takes the snapshot and starts the write of a slot, as a yes does.
    void mStartWrite(int32_t slot);

    // The copies the write works on, taken when the player confirms.
    stcGameWork mGameWork;
    stcSystemSaveData mSystemSave;
    stcSaveHeader mHeader = {};
    int32_t mSlotToWrite = 0;
    uint8_t mSaved = 0;
    uint8_t mOverwrite = 0;

protected:
    void mDecideRow(stcSaveListData* record) override;
    void mLeave() override;
    void mConfirm(stcSaveListData* record) override;
    uint32_t mQuestion() const override { return mOverwrite ? 500020 : 500019; }
    bool mListsAutoSave() const override { return false; }
};

class clsTask_SaveLoad_Delete : public clsSaveSlotScreen {
public:
    clsTask_SaveLoad_Delete() = default;
    void mReset() override;
    void mPhase(int32_t event) override;

    void mPollScan();
    // Phase 2: the removal's notice and end.
    void mDrawDeleting();
    void mPollDelete();
    // Starts the removal of a slot, as a yes does.
    void mStartDelete(int32_t slot);

    int32_t mSlotToDelete = 0;

protected:
    void mDecideRow(stcSaveListData* record) override;
    void mLeave() override;
    void mConfirm(stcSaveListData* record) override;
    uint32_t mQuestion() const override { return 500021; }
    bool mListsAutoSave() const override { return true; }
};

// The running screens, none otherwise.
extern clsTask_SaveLoad_Load* g_LoadTask;
extern clsTask_SaveLoad_Save* g_SaveTask;
extern clsTask_SaveLoad_Delete* g_DeleteTask;
// Game flag 2670 was set when the load screen opened.
extern uint8_t g_LoadFlag2670WasSet;

// The calendar time (seconds since 1970, UTC) at which the running game was
// last loaded. No rule places it in the game work, so it takes bytes 96-103
// of the first reserve (little-endian), which nothing else reads; it is
// saved with the game.
inline constexpr size_t kGameStartTimeAt = 96;
int64_t gGetGameStartTime(const stcGameWork& work);
void gSetGameStartTime(stcGameWork& work, int64_t seconds);

// The screens' lives: made on the task's first frame, stepped and drawn
// every frame, released by the task-end hook when the task is switched away.
void gCreateLoadTask();
void gStepLoadTask();
void gDrawLoadTask();
void gEndLoadTask(int32_t);
void gSetLoadFlag2670WasSet(uint8_t value);
void gCreateSaveTask();
void gStepSaveTask();
void gDrawSaveTask();
void gEndSaveTask(int32_t);
void gCreateDeleteTask();
void gStepDeleteTask();
void gDrawDeleteTask();
void gEndDeleteTask(int32_t);

// The load screen's end after a read without fault: the game work from the
// read, the content locks and class unlocks, the loaded settings and, when
// nothing held is unavailable, the default save icons, the start time and
// flag 2670 as the screen found it; then the fade to black.
void gLoadTaskFinish(clsTask_SaveLoad_Load* task);
