/*
 * Swaps whole animation files in fixed entries of g_AnimeFileTables, blocking until they are
 * loaded. gLoadModeAnmDat compares the task with the remembered mode and variant and reloads entry
 * 1 only when they differ. gSwitchResidentAnimeBanks empties the tables, loads the set chosen by
 * option 31, and then calls gLoadModeAnmDat for the pending task. After loading, the installed
 * hooks let the screens attach to the new data.
 */
#include "game/rt560e/kit/system/loadanimetable/mode_anime_banks.h"

#include <cstring>

#include "anm/anm_file.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/task.h"

namespace {

constexpr int32_t kModeBankSlot = 1;
constexpr int32_t kKeptSlot = 1243;
constexpr int32_t kBaseFieldTask = 7;
constexpr int32_t kBankFlag = 2246;

int32_t g_ModeBankMode = -1;
int32_t g_ModeBankVariant = -1;

void ModeBankNothing() {}
const stcModeBankHooks kModeBankDefaults = {ModeBankNothing, ModeBankNothing, ModeBankNothing};
stcModeBankHooks g_ModeBankHookTable = kModeBankDefaults;

// Tasks 6 and 9 share a file, yet moving between them still reloads it, because the caller
// compares task ids and not names.
const char* ModeBankFile(int32_t taskId) {
    switch (taskId) {
        case 4: return "anm09016.lzs";
        case 6: return "anm00002.lzs";
        case 7: return "anm00004.lzs";
        case 9: return "anm00002.lzs";
        case 14: return "anm00003.lzs";
        default: return nullptr;
    }
}

// A synchronous load from the archive that holds the file.
void ModeBankLoad(int32_t slot, const char* file) {
    // Twelve characters and a terminator fit exactly. The zero fill keeps the name terminated
    // after strncpy.
    char name[13] = {};
    std::strncpy(name, file, sizeof name - 1);
    clsFileBasePtr archive = gGetArchiveFor(name);
    if (archive) g_AnimeFileTables[slot].mLoadLzs(archive.get(), name);
}

void ModeBankEmpty(int32_t slot) {
    g_AnimeFileTables[slot].mUnload();
    g_AnimeFileTables[slot].mClear();
}

}  // namespace

const stcModeBankHooks& gModeBankHooks() { return g_ModeBankHookTable; }
// The table is copied, so the caller's struct may go away. Its three members must be callable, as
// the calls below do not test them for null.
void gSetModeBankHooks(const stcModeBankHooks* hooks) {
    g_ModeBankHookTable = hooks != nullptr ? *hooks : kModeBankDefaults;
}

int32_t gGetModeBankMode() { return g_ModeBankMode; }
int32_t gGetModeBankVariant() { return g_ModeBankVariant; }
// The next gLoadModeAnmDat then loads even for the same task, and clears entry 1 without unloading
// it first.
void gForgetModeBank() {
    g_ModeBankMode = -1;
    g_ModeBankVariant = -1;
}

void gLoadModeAnmDat(int32_t taskId, int32_t) {
    int32_t variant = -1;
    if (taskId == kBaseFieldTask) {
        // Reduced to 0 or 1 for the comparison: if task 7 was loaded with the flag clear, setting
        // the flag gives 1 against 0 and forces a reload.
        const int32_t flag = gCheckGameFlag(kBankFlag) != 0 ? 1 : 0;
        if (g_ModeBankMode == kBaseFieldTask && g_ModeBankVariant == flag) return;
        variant = flag;
    } else if (taskId == g_ModeBankMode) {
        return;
    }
    g_ModeBankVariant = variant;
    gWaitAnimeTables();
    if (g_ModeBankMode != -1) g_AnimeFileTables[kModeBankSlot].mUnload();
    g_AnimeFileTables[kModeBankSlot].mClear();
    // Stored before the file check, so a task without a file is also remembered and a repeated
    // call returns early.
    g_ModeBankMode = taskId;
    const char* file = ModeBankFile(taskId);
    if (file == nullptr) return;
    ModeBankLoad(kModeBankSlot, file);
    g_ModeBankHookTable.mRebindScreenAnimations();
}

void gSwitchResidentAnimeBanks(int32_t value, int32_t skip) {
    if (skip != 0 && gGetOption(31) == value) return;
    gWaitAnimeTablesAndRelease();
    gReleaseAnimeBank2();
    if (g_ModeBankMode != -1) {
        g_ModeBankVariant = -1;
        gWaitAnimeTables();
        ModeBankEmpty(kModeBankSlot);
        // Without this reset, gLoadModeAnmDat below would return early for an unchanged task and
        // leave entry 1 empty.
        g_ModeBankMode = -1;
    }
    for (int32_t slot = 0; slot < kAnmFileTableCount; ++slot) {
        // Entry 1243 survives this sweep and is emptied at the very end, after the hooks have
        // moved the screens to the new tables.
        if (slot != kKeptSlot) ModeBankEmpty(slot);
    }
    gSetOption(31, value);
    gSelectBaseArchive();
    const bool alternate = gGetOption(31) != 0;
    ModeBankLoad(1240, alternate ? "anm00007.lzs" : "anm00008.lzs");
    // When option 31 is zero, entries 1241 and 1242 stay empty from the sweep.
    if (alternate) {
        ModeBankLoad(1241, "anm80000.lzs");
        ModeBankLoad(1242, "anm80001.lzs");
    }
    ModeBankLoad(0, alternate ? "anm00001.lzs" : "anm00000.lzs");
    gLoadModeAnmDat(gGetPendingTaskId(), 0);
    gWaitAnimeTables();
    // Integer division matches map ids 21000 to 21099.
    if (g_GameWork.mGetCurrentMapRecord()->mapId / 100 == 210) g_ModeBankHookTable.mRefreshAssemblyHall();
    // Needed even after gLoadModeAnmDat, which skips this hook when the task has no file.
    g_ModeBankHookTable.mRebindScreenAnimations();
    g_ModeBankHookTable.mRestartFieldObjectAnimations();
    ModeBankEmpty(kKeptSlot);
}
