#pragma once
// The title reload (task 5), after the player changed the text language in
// the options screen: behind the loading screen it waits a dozen frames,
// then drops and reloads everything that depends on the text language (the
// language record, the animation tables, the backgrounds, the game texts,
// the effects, the database, the language textures, the save icons, the
// fonts), and once all of it has finished rebuilds the name-entry pages,
// parses the script data, resets the survival mode's names, loads the mode
// animation bank and returns to the title. A pack, texture or font that
// cannot be opened ends its item with a line on the error stream; a game-
// string file that cannot be read keeps the texts loaded before. Main
// thread only.

#include <cstdint>

#include "game/add/task/taskbase.h"
#include "game/rt560e/flows/loading/startup_items.h"

// The reload's screen object, made by the task's first call and destroyed by
// its end hook when the task is switched away. Phases: 0 wait (the loading
// screen for a dozen updates), 1 reload (ReloadStartupData, then
// gTitleReloadPoll every update), 2 end.
class clsTitleReload : public clsTaskBase {
public:
    clsTitleReload();
    ~clsTitleReload() override;

    void mLateUpdate() override {}
    void mPhase(int32_t event) override;
    // Phase 0, the phase stack reset.
    void mStart();
    void mStop() {}

    void mWaitInit();
    void mWaitUpdate();
    void mReloadInit();
    void mReloadUpdate();

    int32_t mItemCapacity = 200;
    int32_t mItemCount = 0;
    int32_t mCurrentItem = 0;
    int32_t mEffectItemIndex = 0;
    // Made when phase 1 begins, mItemCapacity entries.
    clsGameStartupItemBase** mItems = nullptr;
    // The language's effect pack (its path in mPackPath) and its banks.
    clsGameStartupItemLoadFullLoadPack mPackItem;
    char mPackPath[128] = {};
    clsGameStartupItemLoadEffect mEffectItem;

    static const stcPhaseRecord<clsTitleReload> kPhases[3];
};
// The running reload; null while task 5 is not current.
extern clsTitleReload* g_TitleReload;

void TitleReloadTask(int32_t firstCall);
// Calls the reload's stop, destroys it and clears g_TitleReload.
void gTitleReloadEndHook(int32_t arg);
// The reload's work for g_TitleReload (nothing without one), queued in ring
// 1 of the load queue and on its two start-up items (the language's effect
// pack and effect banks).
void ReloadStartupData();
// One frame of the reload's items; true once they and the load queue are
// done and the reload's last steps have run.
bool gTitleReloadPoll();
// The callback items of the reload (each waits until ring 0 is empty).
bool gReloadSystemTextures();
bool gCloseReloadPacks();

// The running reload's phase: 0 wait, 1 reload, 2 end; -1 without one.
int32_t gGetTitleReloadPhase();
