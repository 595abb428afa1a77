/*
 * Runs the save, load and delete menus and the autosave as requests to the save utility,
 * g_SaveUtil. Phase 0 starts a request, phase 1 waits for its result and phase 2 chooses what
 * follows. In between, the utility hands its slot list to mOnListInput, which fills the list view,
 * takes the player's choice and ends the list by returning true. The saved data is the packed game
 * work, with a stcSaveDescription beside it from which the rows are built; a load unpacks it,
 * checks its size and migrates it by version. The autosave picks entry 0 without asking.
 */
#include "game/add/task/savetask/save_util_task.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/memory/heap.h"
#include "file/cmp_buffer.h"
#include "game/add/task/savetask/save_common.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/save_window_list.h"
#include "game/rt560e/flows/game/new_game.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/progress_scaling.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/rules/savedata/save_files.h"
#include "game/rt560e/records/savedata/version110.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/online.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "platform/os/clock.h"
#include "sysutil/sysutil.h"

using Zant::SysUtil::CSaveUtilGeneric;
using Zant::SysUtil::stcSaveRequest;
using SaveList = CSaveUtilGeneric::CSaveList;

clsSaveTask* g_SaveUtilTask = nullptr;
// The bar size that mInputByMode uses for its click test. gLookupSlotRowSize refreshes it before a
// request starts, and both values are 0 when the part is not found.
int32_t g_SlotRowWidth = 0;
int32_t g_SlotRowHeight = 0;
// Optional; mReset calls it in the modes other than load.
void (*g_SaveUtilResetFieldHook)() = nullptr;

namespace {

enum : uint32_t {
    kUtilTextTitle = 80743,
    kUtilTextNewSaveData = 500032,
    kUtilTextAskSave = 500019,
    kUtilTextAskOverwrite = 500020,
    kUtilTextAskDelete = 500021,
    kUtilTextAskLoad = 500022,
};
constexpr int32_t kUtilAutoSaveIcon = 100;
constexpr int32_t kUtilFlagChapterName = 8658;

// The request every mode starts from: zero, list mode, the platform
// values, the base name and the second name.
stcSaveRequest UtilBaseRequest(uint32_t kind, uint8_t flag) {
    // Zeroing the whole request leaves the fields a mode does not set at 0: a delete request, for
    // instance, goes out with no data and size 0. Callers override what differs, as the autosave
    // does with the platform options.
    stcSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.kind = kind;
    request.mode = Zant::SysUtil::kSaveModeList;
    request.platformOptions.value32 = 2;
    request.platformOptions.value16 = 257;
    request.platformOptions.flag = 1;
    std::snprintf(request.name, sizeof request.name, "save");
    request.platformArea.flag = flag;
    std::snprintf(request.platformArea.secondName, sizeof request.platformArea.secondName, "AutoSave");
    return request;
}

bool UtilStartRequest(const stcSaveRequest& request) {
    // Looked up before the start, because the list callbacks need the row size once the request
    // runs. The answer is false both when there is no utility and when it refuses.
    gLookupSlotRowSize();
    return g_SaveUtil && g_SaveUtil->startRequest(request);
}

bool UtilEntryHasRecord(const SaveList& list, size_t entry) {
    // Takes an entry index, not a slot number. An index past the end counts as having no record,
    // so callers may pass a cursor that lies outside the list.
    return entry < list.entries.size() && gEntryDescription(list.entries[entry]) != nullptr;
}

// The context must be the clsSaveTask that mReset bound. The autosave binds a different function
// with a null context and does not come through here.
bool UtilInputCallback(void* context, SaveList& list) { return static_cast<clsSaveTask*>(context)->mOnListInput(list); }
void UtilDrawCallback(void* context, const SaveList& list) { static_cast<clsSaveTask*>(context)->mOnListDraw(list); }

constexpr stcPhaseRecord<clsSaveTask> kUtilPhases[] = {
    {0, &clsSaveTask::mInitPhase, nullptr, nullptr, nullptr, &clsSaveTask::mStartRequest, &clsSaveTask::mDrawPhase},
    {1, &clsSaveTask::mInitPhase, nullptr, nullptr, nullptr, &clsSaveTask::mWaitRequest, &clsSaveTask::mDrawPhase},
    {2, &clsSaveTask::mInitPhase, nullptr, nullptr, nullptr, &clsSaveTask::mFinish, &clsSaveTask::mDrawPhase},
};

}  // namespace

const stcSaveDescription* gEntryDescription(const CSaveUtilGeneric::CSaveListItem& entry) {
    // User data shorter than the structure marks the entry as an empty slot. Otherwise the pointer
    // leads into the entry's own bytes, so it must not outlive the entry or a change to its data.
    if (entry.userData.size() < sizeof(stcSaveDescription)) return nullptr;
    return reinterpret_cast<const stcSaveDescription*>(entry.userData.data());
}

void gLookupSlotRowSize() {
    const stcTextureInfo* part = gFindTextureInfo(kSaveSlotBarPart);
    g_SlotRowWidth = part ? part->mWidth : 0;
    g_SlotRowHeight = part ? part->mHeight : 0;
}

namespace {
// The texts and the chapter from one snapshot of the slot header, which
// clears game flag 8658 after using its chapter name.
uint8_t UtilComposeDescriptionTexts(char* title, char* subtitle, char* detail) {
    // The sizes are fixed here and not passed in: the buffers must hold at least 64, 128 and 512
    // bytes.
    gCopySaveRowText(title, 64, gGetTextOrEmpty(kUtilTextTitle));
    stcSaveHeader header = {};
    gSnapshotSaveHeader(&header, 1);
    gCopySaveRowText(subtitle, 128, header.mSubtitle);
    gComposeSaveDetailLine(detail, 512, g_GameWork.playHours, g_GameWork.playMinutes, g_GameWork.playSeconds,
                           g_GameWork.leaderLevel);
    return header.mChapter;
}
}  // namespace

void gMakeSaveDescriptionTexts(char* title, char* subtitle, char* detail) {
    UtilComposeDescriptionTexts(title, subtitle, detail);
}

void gFillSaveDescription(stcSaveDescription* description, int32_t icon, uint8_t autoSave) {
    // The structure is stored byte for byte as the request's user data, so it is cleared first and
    // no leftover bytes reach the save.
    std::memset(description, 0, sizeof *description);
    description->mIcon = icon;
    description->mChapter = UtilComposeDescriptionTexts(description->mTitle, description->mSubtitle, description->mDetail);
    // The list rows are composed again from these numbers by mFillRow and do not use the stored
    // texts, so both have to come from the same state of the game work.
    description->mRepeatCount = g_GameWork.cycleCount;
    description->mAutoSave = autoSave;
    description->mStoryFlag = g_GameWork.storyState != 0 ? 1 : 0;
    description->mPlayHours = g_GameWork.playHours;
    description->mPlayMinutes = g_GameWork.playMinutes;
    description->mPlaySeconds = g_GameWork.playSeconds;
    description->mLeaderLevel = g_GameWork.leaderLevel;
}

// The caller owns the returned block and releases it with MemFree. On failure the result is null
// and the size 0.
void* gPackGameWork(uint32_t* size) {
    void* layer = nullptr;
    uint32_t layerSize = 0;
    if (!PackCmpZlib(gGameWorkBytes(), static_cast<uint32_t>(kGameWorkSize), &layer, &layerSize, 0)) {
        *size = 0;
        return nullptr;
    }
    *size = layerSize;
    return layer;
}

void gMigrateGameWork(uint32_t version) {
    // Works on g_GameWork in place, so the image must already be loaded. A work of the current
    // version is left untouched.
    if (version == kGameWorkVersion) return;
    const int32_t signedVersion = static_cast<int32_t>(version);
    // Versions above 100000 are judged by what exceeds it: 100105 counts as 105. That runs just
    // the version 110 reset, while 100 or less also clears the word and the four flags. From 110
    // on, only the version number is rewritten.
    const int32_t effective = signedVersion > 100000 ? signedVersion - 100000 : signedVersion;
    if (effective <= 100) {
        g_GameWork.word1505814.mSet(0);
        for (int32_t flag = 10001; flag <= 10004; ++flag) gClearGameFlag(flag);
    }
    if (effective < 110) gResetVersion110Data();
    g_GameWork.version = kGameWorkVersion;
}

bool gLoadSaveUtilBlock(const uint8_t* data, uint32_t size) {
    // Null, empty, undecodable or wrongly sized data ends in false before the game work is
    // touched.
    if (!data || size == 0) return false;
    void* block = tovMemAlloc(size, 16, "game/add/task/savetask", 483);
    if (!block) return false;
    // Decoding runs on a copy, so the utility's buffer is not written to. The copy is released
    // right after decoding, whether it worked or not, and with tovMemFree, whereas the decoded
    // data goes to MemFree.
    std::memcpy(block, data, size);
    void* decoded = nullptr;
    uint32_t decodedSize = 0;
    const bool unpacked = DecodeCmpLayer(block, size, &decoded, &decodedSize);
    tovMemFree(block);
    if (!unpacked) return false;
    bool loaded = false;
    // The size must match exactly, since the image is loaded as a whole game work.
    if (decoded && decodedSize == kGameWorkSize) {
        uint32_t version = 0;
        // The version is the first four bytes of the image. It is read before the load and passed
        // on, so the migration goes by the number stored in the file.
        std::memcpy(&version, decoded, sizeof version);
        loaded = gLoadGameWorkImage(static_cast<const uint8_t*>(decoded), decodedSize);
        if (loaded) gMigrateGameWork(version);
    }
    MemFree(decoded);
    return loaded;
}

// ---- the task

clsSaveTask::clsSaveTask() = default;

clsSaveTask::~clsSaveTask() {
    if (g_SaveUtil && g_SaveUtil->inputCallback.context == this) g_SaveUtil->bindDefaultCallbacks();
    MemFree(mPackedWork);
}

void clsSaveTask::mPhase(int32_t event) { gDispatchPhase(this, kUtilPhases, event); }

void clsSaveTask::mReset() {
    mSubState = 0;
    mFailed = mCancelled = mFlag2670WasSet = mRefused = 0;
    gSetScriptedInputMode(0);
    gSetDirectionInputMode(2);
    if (mMode == kModeLoad) {
        // Read now because a load replaces the game work, flags included; mOnLoaded passes the old
        // value to gSettleLoadedGame.
        mFlag2670WasSet = gCheckGameFlag(kSaveFlagPostStory) != 0 ? 1 : 0;
    } else if (g_SaveUtilResetFieldHook) {
        g_SaveUtilResetFieldHook();
    }
    std::memset(&mDescription, 0, sizeof mDescription);
    mList.mSetUpRows();
    if (g_SaveUtil) {
        // Bound with this task as context, which UtilInputCallback and UtilDrawCallback cast back.
        // This also replaces the input callback that an autosave has set.
        g_SaveUtil->inputCallback = {UtilInputCallback, this};
        g_SaveUtil->drawCallback = {UtilDrawCallback, this};
    }
    mBoxOpen = 0;
    mBoxCursor = 0;
    mRequestPhase(0, kPhaseReset);
}

void clsSaveTask::mDraw() {
    // The slot list belongs to the utility's job, so it is drawn only while the utility waits on
    // the list and a draw callback is bound.
    if (g_SaveUtil && g_SaveUtil->isWaiting() && g_SaveUtil->drawCallback.function) g_SaveUtil->drawJob();
}

void clsSaveTask::mDrawPhase() {
    // No texture: a plain fill of the whole 960 by 544 screen, used as the backdrop in the three
    // phases.
    tovDrawSprite(0, 0, 60.0f / 65535.0f, 960, 544, nullptr, 0, 0, 0, 0, 0x00000080, 0x7000, 1, 1);
}

void clsSaveTask::mStartRequest() {
    // mSubState 0 tries the request once any fade is over, and 1 means it was refused.
    // mOnListInput uses the same field for its own steps, so the numbers mean different things in
    // the two methods.
    if (mSubState == 0) {
        if (gIsFading()) return;
        gPrepareSaveSummary();
        bool accepted = false;
        if (mMode == kModeSave) {
            accepted = mStartSaveRequest();
        } else if (mMode == kModeLoad || mMode == kModeDelete) {
            stcSaveRequest request = UtilBaseRequest(mMode == kModeLoad ? Zant::SysUtil::kSaveKindLoad
                                                                    : Zant::SysUtil::kSaveKindDelete,
                                                 1);
            // A load names the unpacked size of the game work, while a save gives the packed size.
            if (mMode == kModeLoad) request.size = static_cast<uint32_t>(kGameWorkSize);
            accepted = UtilStartRequest(request);
        }
        if (accepted) {
            // mSubState is still 0 here, which mOnListInput needs in order to fill the list on its
            // first call.
            mRequestPhase(1, kPhaseReset);
        } else {
            mSubState = 1;
        }
        return;
    }
    // Refused: the utility's current request is waited for and ended.
    if (mSubState == 1 && (!g_SaveUtil || g_SaveUtil->isFinished())) {
        mFailed = 1;
        mRefused = 1;
        mRequestPhase(2, kPhaseReset);
        if (g_SaveUtil) g_SaveUtil->endRequest();
    }
}

bool clsSaveTask::mStartSaveRequest() {
    // Releases the block of the previous save. The new one stays in mPackedWork because the
    // request holds a pointer to it; it is freed by the next save request or by the destructor.
    MemFree(mPackedWork);
    uint32_t size = 0;
    mPackedWork = gPackGameWork(&size);
    gFillSaveDescription(&mDescription, gGetOption(21), 0);
    stcSaveRequest request = UtilBaseRequest(Zant::SysUtil::kSaveKindSave, 0);
    request.size = size;
    request.data = mPackedWork;
    request.icon = static_cast<uint32_t>(mDescription.mIcon);
    // The copies take the size of the description's fields, so the request's fields must be at
    // least that large.
    std::memcpy(request.title, mDescription.mTitle, sizeof mDescription.mTitle);
    std::memcpy(request.subtitle, mDescription.mSubtitle, sizeof mDescription.mSubtitle);
    std::memcpy(request.detail, mDescription.mDetail, sizeof mDescription.mDetail);
    gCopySaveRowText(request.platformArea.caption, sizeof request.platformArea.caption,
                     gGetTextOrEmpty(kUtilTextNewSaveData));
    request.userData = &mDescription;
    request.userDataSize = sizeof mDescription;
    // Nothing to save when the work could not be packed.
    if (!mPackedWork) return false;
    return UtilStartRequest(request);
}

void clsSaveTask::mWaitRequest() {
    if (!g_SaveUtil || !g_SaveUtil->isFinished()) return;
    const int32_t result = g_SaveUtil->getResult();
    // The flags tell mFinish how the request ended. A save leaves both at 0 whatever its result; a
    // load or delete sets one of them when it is cancelled or fails.
    mFailed = 0;
    mCancelled = 0;
    const bool success = result == Zant::SysUtil::kSaveResultSuccess;
    const bool cancelled = result == Zant::SysUtil::kSaveResultCancelled;
    if (mMode == kModeSave) {
        if (success) {
            gOnlineSaveHook();
            gOnlineSaveHook2();
            gClearGameFlag(kUtilFlagChapterName);
            gUpdateClassUnlocks();
        }
    } else if (mMode == kModeLoad) {
        if (success) {
            // A read that succeeded still counts as failed when its data cannot be unpacked or
            // loaded.
            if (!mOnLoaded()) mFailed = 1;
        } else if (cancelled) {
            mCancelled = 1;
        } else {
            mFailed = 1;
        }
    } else if (mMode == kModeDelete) {
        if (cancelled) {
            mCancelled = 1;
        } else if (!success) {
            mFailed = 1;
        }
    }
    mRequestPhase(2, kPhaseReset);
    // Ended last, because mOnLoaded reads the utility's data buffer above.
    g_SaveUtil->endRequest();
}

void clsSaveTask::mFinish() {
    if (gIsFading()) return;
    // A load that did not go through resets the game and returns to the title. A finished delete
    // starts over with a new request, so the list is read again. The other endings, including a
    // cancelled delete, start the talk.
    if (mMode == kModeLoad && (mCancelled || mFailed)) {
        gSaveScreenHooks().mGameReset();
        ChangeTask(TASK_TITLE);
    } else if (mMode == kModeDelete && !mCancelled && !mFailed) {
        // A yes ends the list with the box still open, and this path does not pass through mReset,
        // so the box is closed here; otherwise the new list would open with the question showing.
        mBoxOpen = 0;
        mRequestPhase(0, kPhaseReset);
    } else {
        script.mStartTalk(kSaveTalkAfterScreen, 0, 0, nullptr);
    }
}

bool clsSaveTask::mOnLoaded() {
    // The settling works on the loaded game work, so it runs only after the block was accepted.
    if (!g_SaveUtil || !gLoadSaveUtilBlock(g_SaveUtil->getData(), g_SaveUtil->getDataSize())) return false;
    gSettleLoadedGame(mFlag2670WasSet);
    return true;
}

// ---- the list callbacks

void clsSaveTask::mFillList(const SaveList& list) {
    const size_t entries = list.entries.size();
    int32_t cursor = 0;
    if (mMode == kModeSave) {
        mList.mSetTitle(gGetTextOrEmpty(kSaveTextSaveList));
        mList.mCount = 100;
        // Entry 0 is left out when saving, so entry j goes to row j - 1. The limit of 101 entries
        // makes entry 100 the last, on row 99, which fits the count of 100.
        const size_t last = std::min<size_t>(entries, kSaveTaskRowCount);
        int32_t firstFree = -1, lastSlotRow = -1;
        for (size_t j = 1; j < last; ++j) {
            const auto& entry = list.entries[j];
            const stcSaveDescription* record = gEntryDescription(entry);
            const int32_t row = static_cast<int32_t>(j) - 1;
            mList.mFillRow(row, static_cast<int32_t>(entry.slot) - 1, record, 0);
            if (static_cast<int32_t>(entry.slot) == mLastSlot && lastSlotRow < 0) lastSlotRow = row;
            if (!record && firstFree < 0) firstFree = row;
        }
        // Starts on the slot last saved to or loaded from, or on row 0 if it is not in the list.
        // Before there is such a slot, the first empty row is taken, or row 0 when none is free.
        cursor = mLastSlot >= 0 ? std::max(lastSlotRow, 0) : std::max(firstFree, 0);
    } else {
        mList.mSetTitle(gGetTextOrEmpty(mMode == kModeLoad ? kSaveTextLoadList : kSaveTextDeleteList));
        const stcSaveDescription* first = entries > 0 ? gEntryDescription(list.entries[0]) : nullptr;
        // An autosave in entry 0 gets row 0 and moves the other slots down by one; without it the
        // rows start at entry 1. The same value tells mFillRow how to number empty slots.
        const uint8_t a = first && first->mAutoSave ? 1 : 0;
        const size_t from = a ? 0 : 1;
        uint32_t newestDate = 0, newestTime = 0;
        int32_t rows = 0;
        for (size_t j = from; j < entries && rows < kSaveTaskRowCount; ++j, ++rows) {
            const auto& entry = list.entries[j];
            const stcSaveDescription* record = gEntryDescription(entry);
            mList.mFillRow(rows, static_cast<int32_t>(entry.slot) - 1, record, a);
            // A load starts on the newest save, compared by date and then by time. The comparison
            // is strict, so of two equal saves the upper row keeps the cursor. A delete starts on
            // row 0.
            if (mMode == kModeLoad && record &&
                (entry.date > newestDate || (entry.date == newestDate && entry.time > newestTime))) {
                newestDate = entry.date;
                newestTime = entry.time;
                cursor = rows;
            }
        }
        mList.mCount = rows;
        mList.mInputOn = 0;
    }
    // The chosen row is asked for as the top of the page too; mSetCursor holds it back near the
    // end of the list.
    mList.mSetCursor(cursor, cursor);
}

int32_t clsSaveTask::mCursorEntry(const SaveList& list) const {
    // Turns the cursor row into an entry index. Row 4 is entry 5 when saving; when loading or
    // deleting it is entry 4 if entry 0 holds a record, and entry 5 if not.
    if (mMode == kModeSave) return mList.mCursor + 1;
    return UtilEntryHasRecord(list, 0) ? mList.mCursor : mList.mCursor + 1;
}

bool clsSaveTask::mOnListInput(SaveList& list) {
    // Fills the list and starts the fade, waits for the fade, takes input, then waits for the
    // closing fade. Only the last step can return true, so the utility goes on after the screen
    // has faded.
    switch (mSubState) {
    case 0:
        mFillList(list);
        mSubState = 1;
        gStartFade(0, 15);
        mList.mUpdate();
        return false;
    case 1:
        if (!gIsFading()) {
            mList.mInputOn = 1;
            mSubState = 2;
        }
        return false;
    case 2:
        if (mInputByMode(list)) {
            gStartFade(127, 15);
            mSubState = 3;
        }
        return false;
    case 3:
        return !gIsFading();
    default:
        return false;
    }
}

bool clsSaveTask::mInputByMode(SaveList& list) {
    // While the box is open mList.mUpdate is not reached, so the cursor and rows stand still
    // behind the question.
    if (mBoxOpen) return mBoxInput(list);
    stcListPointer pointer;
    const bool rightPressed = gSaveScreenHooks().mReadPointer(&pointer);
    bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
    if (!decide && (pointer.mMoved || pointer.mLeftPressed) && pointer.mLeftPressed) {
        // Only a click on the cursor's own row decides; a click elsewhere falls through to
        // mList.mUpdate, which moves the cursor there. With a row height of 120, cursor 4 and top
        // 3, the row spans y 216 to 326.
        const int32_t y = 106 + (mList.mCursor - mList.mTop) * (g_SlotRowHeight - 10);
        decide = gPointerInRect(pointer, 0, y, g_SlotRowWidth, y + g_SlotRowHeight - 10);
    }
    if (decide) {
        gDisableInputThisFrame();
        const int32_t entry = mCursorEntry(list);
        if (mMode == kModeSave) {
            gPlaySe(kSaveSeDecide);
            mBoxOpen = 1;
            // The box opens on 1, the no answer, so pressing decide twice does not confirm. Saving
            // accepts an empty slot, and mOverwrite picks the question; loading and deleting
            // refuse one with a sound.
            mBoxCursor = 1;
            mOverwrite = UtilEntryHasRecord(list, static_cast<size_t>(entry)) ? 1 : 0;
        } else if (UtilEntryHasRecord(list, static_cast<size_t>(entry))) {
            gPlaySe(kSaveSeDecide);
            mBoxOpen = 1;
            mBoxCursor = 1;
        } else {
            gPlaySe(kSaveSeRefused);
        }
        return false;
    }
    if (gIsButtonTriggered(g_CancelButton, 0) || rightPressed) {
        gDisableInputThisFrame();
        gPlaySe(kSaveSeCancel);
        // Set before the list ends, since mWaitRequest tells a cancel from a failure by this
        // result.
        if (g_SaveUtil) g_SaveUtil->setResult(Zant::SysUtil::kSaveResultCancelled);
        return true;
    }
    mList.mUpdate();
    return false;
}

bool clsSaveTask::mBoxInput(SaveList& list) {
    stcListPointer pointer;
    const bool rightPressed = gSaveScreenHooks().mReadPointer(&pointer);
    const int32_t w = gSaveBoxWidth();
    const int32_t x = (960 - w) / 2;
    // With two answers, up and down do the same: each flips between 0 (yes) and 1 (no).
    for (int32_t button : {3, 1}) {
        if (gIsButtonPressed(button, 0) == 2) {
            mBoxCursor ^= 1;
            gPlaySe(kSaveSeCursor);
        }
    }
    bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
    if (pointer.mLeftPressed) {
        for (int32_t i = 0; i < 2; ++i) {
            // The answers are bands 28 pixels high, yes from 270 to 298 and no from 298 to 326.
            // Edges are included, so y 298 goes to yes, which is tested first. A click chooses and
            // decides at once.
            if (!gPointerInRect(pointer, x, 270 + 28 * i, x + w, 298 + 28 * i)) continue;
            if (mBoxCursor != i) gPlaySe(kSaveSeCursor);
            mBoxCursor = i;
            decide = true;
            break;
        }
    }
    if (decide) {
        gDisableInputThisFrame();
        gPlaySe(kSaveSeDecide);
        if (mBoxCursor == 0) {
            const int32_t entry = mCursorEntry(list);
            // The utility is given the entry index, not the row; the two differ by one when entry
            // 0 is not listed.
            list.cursor = static_cast<uint32_t>(entry);
            if (mMode != kModeDelete && static_cast<size_t>(entry) < list.entries.size()) {
                // Remembered for saves and loads so that the next save list can open on this slot.
                // A deleted slot is not remembered, and mReset does not clear the value.
                mLastSlot = static_cast<int32_t>(list.entries[static_cast<size_t>(entry)].slot);
            }
            return true;
        }
        mBoxOpen = 0;
    } else if (gIsButtonTriggered(g_CancelButton, 0) || rightPressed) {
        gPlaySe(kSaveSeCancel);
        mBoxOpen = 0;
    }
    return false;
}

void clsSaveTask::mOnListDraw(const SaveList&) {
    if (mMode >= kModeSave && mMode <= kModeDelete) mList.mDraw();
    if (mBoxOpen) mDrawBox();
}

void clsSaveTask::mDrawBox() const {
    // mOverwrite was settled when the box opened. A mode other than save or load gets the delete
    // question.
    gDrawSaveQuestionBox(mMode == kModeSave   ? (mOverwrite ? kUtilTextAskOverwrite : kUtilTextAskSave)
                         : mMode == kModeLoad ? kUtilTextAskLoad
                                              : kUtilTextAskDelete,
                         mBoxCursor);
}

// ---- the one instance and the autosave

void gCreateSaveUtilTask() {
    // A second call keeps the existing task and its state.
    if (!g_SaveUtilTask) g_SaveUtilTask = new clsSaveTask();
}

void gDestroySaveUtilTask() {
    delete g_SaveUtilTask;
    // Cleared so that a later gCreateSaveUtilTask makes a new task.
    g_SaveUtilTask = nullptr;
}

bool gAutoSaveListInput(void*, SaveList& list) {
    // Stands in for the player: it takes entry 0, the one mFillList treats as the autosave, and
    // ends the list on its first call.
    list.cursor = 0;
    return true;
}

bool gStartAutoSaveUtilRequest(void** packedWork, stcSaveDescription* description) {
    gPrepareSaveSummary();
    // packedWork goes in and out: the block of the previous autosave is freed and replaced. The
    // request points at the new block and at the description, and both stay with the caller.
    MemFree(*packedWork);
    uint32_t size = 0;
    *packedWork = gPackGameWork(&size);
    gFillSaveDescription(description, kUtilAutoSaveIcon, 1);
    // The description has been filled by now even when packing failed, but no request is started.
    if (!*packedWork) return false;
    stcSaveRequest request = UtilBaseRequest(Zant::SysUtil::kSaveKindSave, 0);
    // Replaces the platform options of the base request, which the menu requests keep as they are.
    request.platformOptions.value32 = 1;
    request.platformOptions.value16 = 1;
    request.platformOptions.flag = 0;
    request.size = size;
    request.data = *packedWork;
    request.icon = kUtilAutoSaveIcon;
    std::memcpy(request.title, description->mTitle, sizeof description->mTitle);
    std::memcpy(request.subtitle, description->mSubtitle, sizeof description->mSubtitle);
    std::memcpy(request.detail, description->mDetail, sizeof description->mDetail);
    std::snprintf(request.platformArea.caption, sizeof request.platformArea.caption, "New Save Data");
    request.userData = description;
    request.userDataSize = sizeof *description;
    // Bound before the start, so the list goes to gAutoSaveListInput and not to the menu. It is
    // not put back here; clsSaveTask::mReset binds the menu's own callback again.
    if (g_SaveUtil) g_SaveUtil->inputCallback = {gAutoSaveListInput, nullptr};
    return UtilStartRequest(request);
}
