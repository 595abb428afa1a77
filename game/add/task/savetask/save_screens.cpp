/*
 * Runs the load, save and delete screens, which share one slot list, one yes/no box and one worker
 * for file access. A screen scans the slots in phase 0, takes a choice in phase 1 and polls the
 * file work in phase 2; a failure leads back to a fresh scan. The worker fills or reads buffers
 * inside the task, so the main thread uses its results after mPoll reports the end. The free
 * functions at the bottom create, step, draw and end the global tasks, and hand over to a talk or
 * the title when a step returns nonzero.
 */
#include "game/add/task/savetask/save_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/add/task/savetask/save_common.h"
#include "game/rt560e/game/savedata/stored_records.h"

#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/online.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "platform/input/input_script.h"
#include "platform/os/clock.h"
#include "platform/os/debug_output.h"

clsTask_SaveLoad_Load* g_LoadTask = nullptr;
clsTask_SaveLoad_Save* g_SaveTask = nullptr;
clsTask_SaveLoad_Delete* g_DeleteTask = nullptr;
// Set from outside through gSetLoadFlag2670WasSet and passed by reference to gSettleLoadedGame,
// which clears it once the flag has been carried into the loaded game.
uint8_t g_LoadFlag2670WasSet = 0;

namespace {

enum : uint32_t {
    kTextYes = 10003,
    kTextNo = 10004,
    kTextSaved = 550038,
    kTextDeleting = 111026,
    kTextDeleted = 111027,
};
constexpr int32_t kSavedFrames = 60;
constexpr int32_t kRefusalFrames = 90;
// Seconds from 1601-01-01 to 1970-01-01, and 100-ns units per second.
constexpr int64_t kFileTimeToUnixSeconds = 11644473600;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

void NoMessage(int32_t, const int32_t*, const char*) {}
bool NoPopup() { return false; }
void NoReset() {}
// Reports a pointer off the screen that neither moved nor pressed, so that list and box react to
// buttons alone.
bool StillPointer(stcListPointer* pointer) {
    *pointer = {-1, -1, false, false, 0};
    return false;
}
// Stand in until hooks are installed, so the screens can call through g_Hooks without a null
// check.
constexpr stcSaveScreenHooks kDefaultHooks = {NoMessage, NoPopup, NoReset, StillPointer};
const stcSaveScreenHooks* g_Hooks = &kDefaultHooks;

// The screens' background: an opaque black quad over the whole screen.
void DrawBlackBackground() {
    tovDrawSprite(0, 0, 60.0f / 65535.0f, 960, 544, nullptr, 0, 0, 0, 0, 0x00000080, 0x7000, 1, 1);
}


// The hand-over at a screen's end; refused while a talk runs, so repeating
// it every frame starts the talk once.
void StartClosingTalk() { script.mStartTalk(kSaveTalkAfterScreen, 0, 0, nullptr); }


// Takes the pointer by reference to clear the global itself, which makes a second end call
// harmless. mRelease has to run while the object still exists.
template <class Task>
void EndTask(Task*& task) {
    if (!task) return;
    task->mRelease();
    delete task;
    task = nullptr;
}

}  // namespace

// The wider of the two answers plus 10 on each side. Drawing and pointer tests both use this
// width, so the clickable area matches the box.
int32_t gSaveBoxWidth() {
    return std::max(gGetTextWidth(gGetTextOrEmpty(kTextYes), 1.0f), gGetTextWidth(gGetTextOrEmpty(kTextNo), 1.0f)) +
           20;
}

// All four edges count as inside, so two stacked rows share their border line.
bool gPointerInRect(const stcListPointer& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return x1 <= p.mX && p.mX <= x2 && y1 <= p.mY && p.mY <= y2;
}

// The answer lines at y 270 and 298 are repeated as pointer rows in mBoxStep; moving them here
// means moving them there too. boxCursor must be 0 for yes or 1 for no.
void gDrawSaveQuestionBox(uint32_t question, int32_t boxCursor) {
    const char* text = gGetTextOrEmpty(question);
    const int32_t qw = gGetTextWidth(text, 1.0f) + 20;
    const int32_t qx = (960 - qw) / 2;
    gDrawWindowFrame(qx, 212, 10, qw, 40, 7);
    gDrawText(qx + 10, 218, 10, g_UiColorRed, text, 7, 0);
    const int32_t w = gSaveBoxWidth();
    const int32_t x = (960 - w) / 2;
    gDrawWindowFrame(x, 264, 10, w, 68, 7);
    gDrawText(x + 10, 270, 10, g_UiColorBase, gGetTextOrEmpty(kTextYes), 7, 0);
    gDrawText(x + 10, 298, 10, g_UiColorBase, gGetTextOrEmpty(kTextNo), 7, 0);
    gDrawCursorArrow(x + 10, 270 + 28 * boxCursor, 10, 1);
}

// Null brings the defaults back, so g_Hooks is not null afterwards. The pointer is kept, not the
// contents: the caller's table must outlive its use.
void gSetSaveScreenHooks(const stcSaveScreenHooks* hooks) { g_Hooks = hooks ? hooks : &kDefaultHooks; }
const stcSaveScreenHooks& gSaveScreenHooks() { return *g_Hooks; }

const char* gSaveFailedText() { return "The game could not be saved."; }
const char* gDeleteFailedText() { return "The save data could not be deleted."; }

// Copied bytewise because the time lies inside a byte array, which promises no alignment for a
// 64-bit value. gSetGameStartTime must use the same place and size.
int64_t gGetGameStartTime(const stcGameWork& work) {
    int64_t seconds = 0;
    std::memcpy(&seconds, &work.reserveA[kGameStartTimeAt], sizeof seconds);
    return seconds;
}

void gSetGameStartTime(stcGameWork& work, int64_t seconds) {
    std::memcpy(&work.reserveA[kGameStartTimeAt], &seconds, sizeof seconds);
}

// ---- shared machinery

void clsSaveSlotScreen::mRelease() {
    clsSaveWorkerTask::mRelease();
    mList.mClose();
}

// Builds an empty list before the scan delivers rows. The slot size comes from the bar texture, or
// is 0 when that part is not found. The list is faded out here and mOpenList fades it in once the
// rows are there.
void clsSaveSlotScreen::mSetUpList(uint32_t title, int32_t mode) {
    const stcTextureInfo* bar = gFindTextureInfo(kSaveSlotBarPart);
    mList.mReset();
    mList.mOpen(0, 106, bar ? bar->mWidth : 0, bar ? bar->mHeight : 0, 3, 1, 0, 5, 7);
    mList.mRowHeight = 160;
    mList.mFadeOut(0, 0, 0);
    mList.mDisplayFlags |= 0x2CD;
    mList.mSetTitle(gGetTextOrEmpty(title));
    mList.mMode = mode;
    mList.mTitleVisible = 1;
    mList.mCount = 0;
}

void clsSaveSlotScreen::mStartScan() {
    const uint8_t autoSave = mListsAutoSave() ? 1 : 0;
    // The worker writes straight into the task's own records, so the task must stay alive until
    // the scan has ended.
    stcSaveListData* slots = mSlots;
    mWorker.mLaunch([slots, autoSave] { return gScanSaveSlots(slots, autoSave); });
}

// Polled every update of phase 0; false until the scan ends. Then it turns the records into rows,
// puts the cursor on slot `recent` if that slot has a row, and moves on to phase 1. A `recent` of
// -1 matches no slot and leaves the cursor alone.
bool clsSaveSlotScreen::mPollScanRows(bool autoSaveRow, int32_t recent) {
    // Emptied before the poll, so a rescan shows no old rows and does not append to them.
    mList.mCount = 0;
    if (!mWorker.mPoll()) return false;
    int32_t rows = 0;
    for (int32_t slot = autoSaveRow ? 0 : 1; slot < kSaveListCapacity; ++slot) {
        stcSaveListData& record = mSlots[slot];
        // A slot whose read failed earlier on this screen stays marked, even though its header
        // scans as valid again.
        if (record.mStatus == kSaveSlotValid && mRefused[slot]) record.mStatus = kSaveSlotDamaged;
        // A missing autosave gets no row, while other empty slots keep theirs as places to save
        // to.
        if (slot == 0 && record.mStatus == kSaveSlotEmpty) continue;
        record.mScanState = 0;
        mList.mAppend(&record);
        // The cursor counts rows, not slots: slot 5 is row 5 below an autosave row and row 4
        // without one.
        if (record.mSlot == recent) mList.mSetCursor(rows);
        ++rows;
    }
    mRequestPhase(1, kPhaseReset);
    return true;
}

void clsSaveSlotScreen::mOpenList() {
    mList.mFadeIn(1, 0, 10);
    mBoxOpen = 0;
}

void clsSaveSlotScreen::mDrawList() { mList.mDraw(); }

// One update of the choice. While a popup shows, input and box are both skipped. The box state is
// tested again at the end, so a box opened in this update is drawn at once but takes its first
// input in the next one.
void clsSaveSlotScreen::mSelect() {
    if (g_Hooks->mIsEffectPopupActive()) return;
    stcListPointer pointer;
    const bool rightPressed = g_Hooks->mReadPointer(&pointer);
    if (!mBoxOpen) {
        mList.mStep();
        bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
        if (gApplyListPointer(mList, pointer)) decide = true;
        if (decide) {
            // Keeps the press that chose the row from also answering the box that it opens.
            gDisableInputThisFrame();
            if (stcSaveListData* record = mSelected()) mDecideRow(record);
        } else if (gIsButtonTriggered(g_CancelButton, 0) || rightPressed) {
            gDisableInputThisFrame();
            gPlaySe(kSaveSeCancel);
            // The result ends the screen; mLeave then does what the particular screen needs on the
            // way out.
            mResult = 1;
            mLeave();
        }
    } else {
        mBoxStep(pointer, rightPressed);
    }
    if (mBoxOpen) mDrawBox();
}

// Lets buttons and pointer work the same two answers. Yes calls mConfirm with the selected record,
// no and cancel change nothing, and the box closes in each of these cases.
void clsSaveSlotScreen::mBoxStep(const stcListPointer& pointer, bool rightPressed) {
    const int32_t w = gSaveBoxWidth();
    const int32_t x = (960 - w) / 2;
    for (int32_t button : {3, 1}) {
        if (gIsButtonPressed(button, 0) == 2) {
            // Flips between 0 and 1, so either direction wraps round.
            mBoxCursor ^= 1;
            gPlaySe(kSaveSeCursor);
        }
    }
    bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
    // A resting pointer is ignored; otherwise it would pull the cursor back after each button
    // press.
    if (pointer.mMoved || pointer.mLeftPressed) {
        for (int32_t i = 0; i < 2; ++i) {
            if (!gPointerInRect(pointer, x, 270 + 28 * i, x + w, 298 + 28 * i)) continue;
            if (mBoxCursor != i) gPlaySe(kSaveSeCursor);
            mBoxCursor = i;
            if (pointer.mLeftPressed) decide = true;
            break;
        }
    }
    if (decide) {
        gDisableInputThisFrame();
        if (mBoxCursor == 0) {
            gPlaySe(kSaveSeDecide);
            // mConfirm starts the worker and requests phase 2, so the list may not be stepped
            // again until that work is polled to its end.
            if (stcSaveListData* record = mSelected()) mConfirm(record);
        } else {
            gPlaySe(kSaveSeCancel);
        }
        mBoxOpen = 0;
    } else if (gIsButtonTriggered(g_CancelButton, 0) || rightPressed) {
        gPlaySe(kSaveSeCancel);
        mBoxOpen = 0;
    }
}

void clsSaveSlotScreen::mDrawBox() const { gDrawSaveQuestionBox(mQuestion(), mBoxCursor); }

// ---- load screen

namespace {
// A successful read goes from phase 2 to 3, a failed one back to 0, where the slots are scanned
// anew.
constexpr stcPhaseRecord<clsTask_SaveLoad_Load> kLoadPhases[] = {
    {0, &clsTask_SaveLoad_Load::mStartScan, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Load::mPollScan, nullptr},
    {1, &clsTask_SaveLoad_Load::mOpenList, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Load::mSelect,
     &clsTask_SaveLoad_Load::mDrawList},
    {2, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Load::mLoadFinish, nullptr},
    {3, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Load::mFinish, nullptr},
    {4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

// The list is set up before phase 0 is requested, since the scan's rows are appended to it.
void clsTask_SaveLoad_Load::mReset() {
    clsTaskBase::mReset();
    mSetUpList(kSaveTextLoadList, kSaveListModeLoad);
    mBoxCursor = 0;
    mCancelled = 0;
    gStartFade(0, 15);
    mRequestPhase(0, kPhaseReset);
}

void clsTask_SaveLoad_Load::mPhase(int32_t event) { gDispatchPhase(this, kLoadPhases, event); }

void clsTask_SaveLoad_Load::mPollScan() {
    // The signed cast turns a stored 255 into -1, which matches no slot. The total follows the row
    // count because the autosave row may be absent.
    if (mPollScanRows(true, static_cast<int8_t>(g_SystemSaveData.mRecentSlots[0]))) mList.mTotal = mList.mCount;
}

// Any status other than 0, whether empty or damaged, is refused before the question opens.
void clsTask_SaveLoad_Load::mDecideRow(stcSaveListData* record) {
    if (record->mStatus != 0) {
        gPlaySe(kSaveSeRefused);
        return;
    }
    gPlaySe(kSaveSeDecide);
    mBoxOpen = 1;
}

// Read by gStepLoadTask to tell a return to the title from a finished load.
void clsTask_SaveLoad_Load::mLeave() { mCancelled = 1; }

void clsTask_SaveLoad_Load::mConfirm(stcSaveListData* record) {
    // The slot joins the recent history before the read starts, whatever the read's outcome.
    gPushRecentSaveSlot(record->mSlot);
    mStartRead(record->mSlot);
}

void clsTask_SaveLoad_Load::mStartRead(int32_t slot) {
    mSlotToRead = slot;
    // The read goes into the task's copy. g_GameWork is replaced in gLoadTaskFinish after success,
    // so a failed read leaves the running game as it was.
    stcGameWork* target = &mGameWork;
    mWorker.mLaunch([target, slot] { return gReadSaveSlot(target, slot); });
    mRequestPhase(2, kPhaseReset);
}

void clsTask_SaveLoad_Load::mLoadFinish() { gLoadTaskFinish(this); }

namespace {
// The slot written or read is noted for the input script's waits ("save:
// slot 1", "load: slot 1"). Developer lines under ZANT_TRACE_SAVES: the
// slot and a digest (64-bit
// FNV-1a) of the game work written to it or read from it, so that a run can
// check that a load gives back what the save wrote, and the party it holds
// (the money; each roster character's class, level, experience and
// equipped items; the bag's items), so that a run can read what it plays
// with. The digest leaves out the game's start time, which the calendar
// alone sets: two plays of the same input script give the same digest.
void TraceGameWorkDigest(const char* what, int32_t slot, const stcGameWork& work) {
    char line[96];
    std::snprintf(line, sizeof line, "%s: slot %d", what, slot);
    // Noted before the trace check, because input scripts wait for this line even when tracing is
    // off.
    platform::input::NoteInputScriptEvent(line);
    if (!platform::os::TraceEnabled("ZANT_TRACE_SAVES")) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&work);
    const size_t startTimeAt = static_cast<size_t>(&work.reserveA[kGameStartTimeAt] - bytes);
    uint64_t digest = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < sizeof work; ++i) {
        // The unsigned subtraction covers both ends of the range with one test. With the time at
        // 100, byte 99 wraps to a huge number and is kept, 107 gives 7 and counts as zero, and 108
        // gives 8 and is kept.
        const uint8_t byte = i - startTimeAt < sizeof(int64_t) ? 0 : bytes[i];
        // Exclusive or first, then the multiplication, which wraps at 64 bits; the other order
        // would be a different hash.
        digest = (digest ^ byte) * 0x100000001B3ull;
    }
    std::snprintf(line, sizeof line, "%s: slot %d game work %016llx\n", what, slot,
                  static_cast<unsigned long long>(digest));
    platform::os::OutputTraceString("ZANT_TRACE_SAVES", line);

    char party[1024];
    size_t used = 0;
    // Appends to the line and keeps `used` within the buffer. snprintf returns the length it
    // wanted to write, which may exceed the room, so the sum is capped; once full, later calls add
    // nothing.
    const auto add = [&](const char* format, auto... values) {
        if (used >= sizeof party) return;
        const int n = std::snprintf(party + used, sizeof party - used, format, values...);
        if (n > 0) used = std::min(sizeof party, used + static_cast<size_t>(n));
    };
    add("%s: slot %d party money %lld;", what, slot, static_cast<long long>(work.money));
    // The count comes from saved data, so it is held to 0 to 64 before it drives the loop.
    const int32_t count = std::clamp<int32_t>(work.rosterCount, 0, 64);
    for (int32_t i = 0; i < count; ++i) {
        const stcCharaRecord& c = work.roster[i];
        add(" class %d level %d exp %lld items", c.classId, c.level, static_cast<long long>(c.exp));
        for (const stcItemWork& item : c.equip) {
            // Item id 0 marks an empty place and is left out.
            if (item.mGetItemId() != 0) add(" %d", item.mGetItemId());
        }
        add(";");
    }
    add(" bag");
    for (const stcItemWork& item : work.bag) {
        if (item.mGetItemId() != 0) add(" %d", item.mGetItemId());
    }
    // A party too long for the line ends it where it is cut.
    if (used >= sizeof party - 1) used = sizeof party - 2;
    // In a full buffer `used` was set back from 1024 to 1022, which leaves 1022 for the line end
    // and 1023 for the terminator.
    party[used] = '\n';
    party[used + 1] = '\0';
    platform::os::OutputTraceString("ZANT_TRACE_SAVES", party);
}
}  // namespace

// Waits for the read, then either marks the slot and rescans or makes the loaded copy the running
// game. The order on success matters: the digest is taken before damaged records are refused, so
// it describes the data as read, and the steps after the copy work on g_GameWork.
void gLoadTaskFinish(clsTask_SaveLoad_Load* task) {
    if (!task->mWorker.mPoll()) return;
    task->mFileResult = task->mWorker.mGetResult();
    if (task->mFileResult != 0) {
        // The rescan lists the slot as damaged: its header may read well,
        // but what it holds cannot be taken.
        gPlaySe(kSaveSeRefused);
        // mPollScanRows reads this mark in the rescan requested below. The range check protects
        // the array.
        if (task->mSlotToRead >= 0 && task->mSlotToRead < kSaveListCapacity) task->mRefused[task->mSlotToRead] = 1;
        task->mRequestPhase(0, kPhaseReset);
        return;
    }
    gStartFade(127, 15);
    TraceGameWorkDigest("load", task->mSlotToRead, task->mGameWork);
    // A stored map, town or crew that cannot be taken is left out alone.
    char path[1024];
    // If no path can be made, the buffer still holds a terminated string for the call below.
    if (!gMakeSaveSlotPath(path, sizeof path, task->mSlotToRead)) path[0] = '\0';
    gRefuseDamagedStoredRecords(&task->mGameWork, path);
    // From here the old game is gone. The content marks and gSettleLoadedGame must come later,
    // since they are meant for the loaded game.
    g_GameWork = task->mGameWork;
    gUpdateContentMarks();
    gSettleLoadedGame(g_LoadFlag2670WasSet);
    task->mRequestPhase(3, kPhaseReset);
}

// ---- save screen

namespace {
// After a good write phase 2 returns to the scan, so the list shows the new header. After a
// failure phase 3 waits for the message first.
constexpr stcPhaseRecord<clsTask_SaveLoad_Save> kSavePhases[] = {
    {0, &clsTask_SaveLoad_Save::mStartScan, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Save::mPollScan, nullptr},
    {1, &clsTask_SaveLoad_Save::mOpenList, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Save::mSelect,
     &clsTask_SaveLoad_Save::mDrawList},
    {2, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Save::mPollWrite, nullptr},
    {3, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Save::mWaitPopups, nullptr},
};
}  // namespace

void clsTask_SaveLoad_Save::mReset() {
    clsTaskBase::mReset();
    mSetUpList(kSaveTextSaveList, kSaveListModeSave);
    // The number of rows is known before the scan: there is no autosave row here, and empty slots
    // are listed too.
    mList.mTotal = kHighestSaveSlot;
    mBoxCursor = 0;
    gPrepareSaveSummary();
    mRequestPhase(0, kPhaseReset);
}

void clsTask_SaveLoad_Save::mPhase(int32_t event) { gDispatchPhase(this, kSavePhases, event); }

void clsTask_SaveLoad_Save::mPollScan() {
    // No autosave row here: a history that starts at the autosave puts the
    // cursor on the slot used before it.
    const uint8_t* recent = g_SystemSaveData.mRecentSlots;
    mPollScanRows(false, static_cast<int8_t>(recent[0] == 0 ? recent[1] : recent[0]));
}

// No row is refused here, unlike on the other two screens, because an empty or damaged slot can
// still be written.
void clsTask_SaveLoad_Save::mDecideRow(stcSaveListData* record) {
    gPlaySe(kSaveSeDecide);
    mBoxOpen = 1;
    // A damaged file is written over only after the overwrite question.
    mOverwrite = record->mStatus != kSaveSlotEmpty ? 1 : 0;
}

// mSaved is set by a successful write, so leaving without one skips the online hooks.
void clsTask_SaveLoad_Save::mLeave() {
    if (!mSaved) return;
    gOnlineSaveHook();
    gOnlineSaveHook2();
}

void clsTask_SaveLoad_Save::mConfirm(stcSaveListData* record) {
    // Pushed before mStartWrite, because the system save is copied there and written along with
    // the slot.
    gPushRecentSaveSlot(record->mSlot);
    mStartWrite(record->mSlot);
}

void clsTask_SaveLoad_Save::mStartWrite(int32_t slot) {
    mSlotToWrite = slot;
    // The copies are taken on the main thread before the launch. The worker then writes a fixed
    // state, whatever happens to the running game meanwhile.
    gTakeSaveSnapshot(&mHeader, &mGameWork, &mSystemSave, slot);
    mWorker.mLaunch([this, slot] {
        int32_t result = gWriteSaveSlot(&mHeader, mGameWork, slot);
        // The system save is written after the slot succeeded, and a nonzero result from either
        // write reaches mPollWrite as a failure.
        if (result == 0) result = gWriteSystemSave(&mSystemSave);
        return result;
    });
    mRequestPhase(2, kPhaseReset);
}

void clsTask_SaveLoad_Save::mPollWrite() {
    if (!mWorker.mPoll()) return;
    mFileResult = mWorker.mGetResult();
    if (mFileResult == 0) {
        // The digest uses the copy that was written, not the running game, so it can be compared
        // with the one of a later load.
        TraceGameWorkDigest("save", mSlotToWrite, mGameWork);
        g_Hooks->mMessageWindow(kSavedFrames, g_UiColorBase, gGetTextOrEmpty(kTextSaved));
        // Stays set through further scans and failed writes, so one success is enough for mLeave.
        mSaved = 1;
        mRequestPhase(0, kPhaseReset);
        return;
    }
    // A failed save says so; the slot keeps the file it had.
    gPlaySe(kSaveSeRefused);
    g_Hooks->mMessageWindow(kRefusalFrames, g_UiColorRed, gSaveFailedText());
    mRequestPhase(3, kPhaseReset);
}

// Keeps the list from being rebuilt while the failure message shows. With the default hooks no
// popup is reported, and the rescan follows at once.
void clsTask_SaveLoad_Save::mWaitPopups() {
    if (!g_Hooks->mIsEffectPopupActive()) mRequestPhase(0, kPhaseReset);
}

// ---- delete screen

namespace {
// Phase 2 draws its own notice in place of the list, and phase 0 follows on success and failure
// alike.
constexpr stcPhaseRecord<clsTask_SaveLoad_Delete> kDeletePhases[] = {
    {0, &clsTask_SaveLoad_Delete::mStartScan, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Delete::mPollScan,
     nullptr},
    {1, &clsTask_SaveLoad_Delete::mOpenList, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Delete::mSelect,
     &clsTask_SaveLoad_Delete::mDrawList},
    {2, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_Delete::mPollDelete,
     &clsTask_SaveLoad_Delete::mDrawDeleting},
    {3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

void clsTask_SaveLoad_Delete::mReset() {
    clsTaskBase::mReset();
    mSetUpList(kSaveTextDeleteList, kSaveListModeDelete);
    mBoxCursor = 0;
    gStartFade(0, 15);
    mRequestPhase(0, kPhaseReset);
}

void clsTask_SaveLoad_Delete::mPhase(int32_t event) { gDispatchPhase(this, kDeletePhases, event); }

void clsTask_SaveLoad_Delete::mPollScan() {
    // The cursor stays where it was: after a removal, on the same row.
    const int32_t cursor = mList.mCursor;
    if (mPollScanRows(true, -1)) {
        mList.mTotal = mList.mCount;
        mList.mSetCursor(cursor);
    }
}

void clsTask_SaveLoad_Delete::mDecideRow(stcSaveListData* record) {
    // A damaged file may be removed; an empty slot holds nothing to remove.
    if (record->mStatus == kSaveSlotEmpty) {
        gPlaySe(kSaveSeRefused);
        return;
    }
    gPlaySe(kSaveSeDecide);
    mBoxOpen = 1;
}

void clsTask_SaveLoad_Delete::mLeave() {}

void clsTask_SaveLoad_Delete::mConfirm(stcSaveListData* record) { mStartDelete(record->mSlot); }

void clsTask_SaveLoad_Delete::mStartDelete(int32_t slot) {
    mSlotToDelete = slot;
    // The slot number is captured by value, so this job touches no memory of the task.
    mWorker.mLaunch([slot] { return gDeleteSaveSlot(slot); });
    mRequestPhase(2, kPhaseReset);
}

void clsTask_SaveLoad_Delete::mDrawDeleting() {
    const char* text = gGetTextOrEmpty(kTextDeleting);
    const int32_t w = gGetTextWidth(text, 1.0f);
    const int32_t x = (960 - (w + 20)) / 2;
    gDrawWindowFrame(x, 238, 14, w + 20, 68, 7);
    gDrawText(x + 10, 257, 13, g_UiColorBlue, text, 7, 0);
}

// Both outcomes show a message and rescan, so the list reflects what is really on disk. A reported
// popup then holds back input in mSelect.
void clsTask_SaveLoad_Delete::mPollDelete() {
    if (!mWorker.mPoll()) return;
    mFileResult = mWorker.mGetResult();
    if (mFileResult == 0) {
        g_Hooks->mMessageWindow(kSavedFrames, g_UiColorBase, gGetTextOrEmpty(kTextDeleted));
    } else {
        gPlaySe(kSaveSeRefused);
        g_Hooks->mMessageWindow(kRefusalFrames, g_UiColorRed, gDeleteFailedText());
    }
    mRequestPhase(0, kPhaseReset);
}

// ---- the screens' lives

void gCreateLoadTask() {
    g_LoadTask = new clsTask_SaveLoad_Load();
    g_LoadTask->mReset();
}

void gSetLoadFlag2670WasSet(uint8_t value) { g_LoadFlag2670WasSet = value; }

// A step result of 0 means the screen is still running or was not created. The finished task is
// not freed here; gEndLoadTask does that.
void gStepLoadTask() {
    if (!g_LoadTask || g_LoadTask->mStep() == 0) return;
    if (g_LoadTask->mCancelled) {
        // The hook runs before the change to the title, while the load screen is still the current
        // task.
        g_Hooks->mGameReset();
        ChangeTask(TASK_TITLE);
    } else {
        StartClosingTalk();
    }
}

void gDrawLoadTask() {
    // Drawn even without a task, so the screen stays black before creation and after the end.
    DrawBlackBackground();
    if (g_LoadTask) g_LoadTask->mDrawStep();
}

void gEndLoadTask(int32_t) { EndTask(g_LoadTask); }

void gCreateSaveTask() {
    g_SaveTask = new clsTask_SaveLoad_Save();
    g_SaveTask->mReset();
    // The save screen starts its fade here, whereas the load and delete screens do so in mReset.
    gStartFade(0, 15);
}

void gStepSaveTask() {
    if (g_SaveTask && g_SaveTask->mStep() != 0) StartClosingTalk();
}

void gDrawSaveTask() {
    DrawBlackBackground();
    if (g_SaveTask) g_SaveTask->mDrawStep();
}

void gEndSaveTask(int32_t) {
    EndTask(g_SaveTask);
    // A fade of length 0, set after the task is gone.
    gStartFade(127, 0);
}

void gCreateDeleteTask() {
    g_DeleteTask = new clsTask_SaveLoad_Delete();
    g_DeleteTask->mReset();
}

void gStepDeleteTask() {
    if (g_DeleteTask && g_DeleteTask->mStep() != 0) StartClosingTalk();
}

void gDrawDeleteTask() {
    DrawBlackBackground();
    if (g_DeleteTask) g_DeleteTask->mDrawStep();
}

void gEndDeleteTask(int32_t) { EndTask(g_DeleteTask); }

int64_t gSaveCalendarSeconds() {
    // File time counts 100-ns units, so 116444736000000000 becomes 11644473600 seconds and, less
    // the offset, 0.
    return platform::os::FileTimeNow() / kFileTimeUnitsPerSecond - kFileTimeToUnixSeconds;
}

// Works on g_GameWork, so the loaded game must already be copied there. Class unlocks and settings
// are applied in any case; the remaining steps are skipped when content problems are counted.
void gSettleLoadedGame(uint8_t& flag2670WasSet) {
    gUpdateClassUnlocks();
    gApplyLoadedGameSettings();
    // Leaving here keeps flag2670WasSet as it is, so the note is still there for a later load.
    if (gCountLoadedContentProblems() != 0) return;
    gUnlockDefaultSaveIcons(nullptr, &g_GameWork);
    gSetGameStartTime(g_GameWork, gSaveCalendarSeconds());
    if (flag2670WasSet) {
        // The flag is set in the loaded game before gApplyFlag2670Set runs, and clearing the note
        // stops it from reaching another load.
        gSetGameFlag(kSaveFlagPostStory);
        flag2670WasSet = 0;
        gApplyFlag2670Set();
    }
}
