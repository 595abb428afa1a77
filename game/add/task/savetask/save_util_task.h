#pragma once
// The save menu task on the engine save utility: saves, loads and deletes
// the game work through the utility's list jobs, showing its own sliding
// slot list in place of the utility's list screen. A save hands the utility
// the game work packed in one zlib layer with a description record as the
// entry's user data; a load unpacks the stored block, checks it as a saved
// image and brings an older work up to the current version. The game's
// start-up makes the one instance and its shut-down destroys it. Main
// thread only; the utility's worker runs the file jobs.

#include <cstddef>
#include <cstdint>

#include "game/add/task/savetask/save_task_list.h"
#include "game/add/task/taskbase.h"
#include "sysutil/save_util.h"

// The user data of a save-list entry (little-endian).
struct stcSaveDescription {
    int32_t mIcon;          // option 21 for a slot save, 100 for the autosave
    char mTitle[64];
    char mSubtitle[128];    // the chapter subtitle
    char mDetail[512];      // play time and leader level
    uint32_t mZero708;
    uint8_t mChapter;       // as in the slot header
    uint8_t mPad713[3];
    int32_t mRepeatCount;
    uint8_t mAutoSave;
    uint8_t mStoryFlag;     // the story state is not 0
    uint8_t mPad722[6];
    uint64_t mZero728;
    int32_t mPlayHours;
    int32_t mPlayMinutes;
    int32_t mPlaySeconds;
    int32_t mLeaderLevel;
};
static_assert(sizeof(stcSaveDescription) == 752);
static_assert(offsetof(stcSaveDescription, mIcon) == 0);
static_assert(offsetof(stcSaveDescription, mTitle) == 4);
static_assert(offsetof(stcSaveDescription, mSubtitle) == 68);
static_assert(offsetof(stcSaveDescription, mDetail) == 196);
static_assert(offsetof(stcSaveDescription, mChapter) == 712);
static_assert(offsetof(stcSaveDescription, mRepeatCount) == 716);
static_assert(offsetof(stcSaveDescription, mAutoSave) == 720);
static_assert(offsetof(stcSaveDescription, mStoryFlag) == 721);
static_assert(offsetof(stcSaveDescription, mPlayHours) == 736);
static_assert(offsetof(stcSaveDescription, mLeaderLevel) == 748);

// The entry's description record, none when its user data is shorter.
const stcSaveDescription* gEntryDescription(const Zant::SysUtil::CSaveUtilGeneric::CSaveListItem& entry);

// The three texts of a description from the live game: title, chapter
// subtitle (clearing game flag 8658 as a slot save does) and detail.
void gMakeSaveDescriptionTexts(char* title, char* subtitle, char* detail);
// Fills a description from the live game work and those texts.
void gFillSaveDescription(stcSaveDescription* description, int32_t icon, uint8_t autoSave);
// The game work in one zlib layer from the engine heap (free with
// MemFree); null when it could not be packed.
void* gPackGameWork(uint32_t* size);
// Stores the size of the slot bar part in g_SlotRowWidth and g_SlotRowHeight.
void gLookupSlotRowSize();
extern int32_t g_SlotRowWidth;
extern int32_t g_SlotRowHeight;

// Brings a loaded game work of another version up to the current one: an
// old one (at most 100 after taking away 100000 from a number above it)
// loses the word at 1,505,814 and flags 10001-10004; anything older than
// 110 gets the version-110 data reset; then the version is 110.
void gMigrateGameWork(uint32_t version);
// The load path on its own: an unpacked stored block (one container layer)
// checked as a saved image, over the game work, migrated. False, the game
// work unchanged, when it does not unpack to a whole game work or the image
// check refuses it.
bool gLoadSaveUtilBlock(const uint8_t* data, uint32_t size);

class clsSaveTask : public clsTaskBase {
public:
    enum : int32_t { kModeSave = 0, kModeLoad = 1, kModeDelete = 2 };

    clsSaveTask();
    ~clsSaveTask() override;

    void mReset() override;
    void mRelease() override {}
    void mUpdate() override {}
    void mLateUpdate() override {}
    void mDraw() override;
    void mDrawOver() override {}
    void mPhase(int32_t event) override;

    // The phases: the request, the wait for the utility, the finish.
    void mInitPhase() { mSubState = 0; }
    void mStartRequest();
    void mWaitRequest();
    void mFinish();
    void mDrawPhase();

    // Packs the game work, fills the description and starts the save;
    // whether the utility took it.
    bool mStartSaveRequest();
    // After a successful load: the block into the game work; false when it
    // was refused (the game work unchanged).
    bool mOnLoaded();

    // The utility's callbacks while its list job waits for a choice.
    bool mOnListInput(Zant::SysUtil::CSaveUtilGeneric::CSaveList& list);
    void mOnListDraw(const Zant::SysUtil::CSaveUtilGeneric::CSaveList& list);

    clsSaveTaskListView mList;
    stcSaveDescription mDescription = {};
    uint8_t mBoxOpen = 0;
    uint8_t mOverwrite = 0;
    int32_t mBoxCursor = 0;
    int32_t mLastSlot = -1;
    int32_t mMode = kModeSave;
    int32_t mSubState = 0;
    uint8_t mFailed = 0;
    uint8_t mCancelled = 0;
    uint8_t mFlag2670WasSet = 0;
    uint8_t mRefused = 0;
    void* mPackedWork = nullptr;

private:
    void mFillList(const Zant::SysUtil::CSaveUtilGeneric::CSaveList& list);
    bool mInputByMode(Zant::SysUtil::CSaveUtilGeneric::CSaveList& list);
    bool mBoxInput(Zant::SysUtil::CSaveUtilGeneric::CSaveList& list);
    void mDrawBox() const;
    // The entry number of the cursor row in this mode.
    int32_t mCursorEntry(const Zant::SysUtil::CSaveUtilGeneric::CSaveList& list) const;
};

extern clsSaveTask* g_SaveUtilTask;
// The field state's reset that a save or delete starts with; installed by
// the game's start-up (the field lies above this library), none before.
extern void (*g_SaveUtilResetFieldHook)();

// Made by the game's start-up, destroyed by its shut-down.
void gCreateSaveUtilTask();
void gDestroySaveUtilTask();

// The autosave through the utility: packs the game work into *packedWork
// (freeing what it held), fills the autosave description and starts a
// list save that the autosave's list input answers with entry 0.
bool gStartAutoSaveUtilRequest(void** packedWork, stcSaveDescription* description);
// The autosave's list input: entry 0, at once.
bool gAutoSaveListInput(void* context, Zant::SysUtil::CSaveUtilGeneric::CSaveList& list);
