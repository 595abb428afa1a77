#include "game/add/pc/game_boot.h"

#include <cstdio>

#include "game/add/pc/pc_status_layouts.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/loading/startup_loader.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/effects/particle_manager.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/graphics/screen_buffer.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/name_entry_tables.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/task.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "platform/os/debug_output.h"

namespace {

constexpr const char* kStartPack = "Data/DATA/START.dat";
constexpr const char* kObjectPack = "Data/DATA/OBJ.dat";

// The boot's one-time block runs while this is 0.
int32_t g_BootFirstCall = 0;
clsFileArchivePtr g_StartPack;
clsFileArchivePtr g_ObjectPack;

// The one on-demand model manager, with the map-object model archive it
// loads from.
clsNoResidentObjManager g_OnDemandModels;

clsFileArchivePtr HoldPack(const char* path) {
    clsFileArchivePtr archive = g_FileRegistry ? g_FileRegistry->mGetTovArchive(path) : clsFileArchivePtr();
    if (!archive) std::fprintf(stderr, "boot: pack \"%s\" could not be opened\n", path);
    return archive;
}

void BootOnDemandModels() {
    g_NoResidentObjMgr = &g_OnDemandModels;
    g_NoResidentObjMgr->mReset();
}

// The particle manager's frame: its players step (not while paused) and
// draw; it stays registered.
uint8_t ParticleDrawCallback(void*) {
    gParticleFrame();
    return 1;
}

bool RunOneTimeBlock() {
    if (!gLoadNowloadingTexture()) return false;
    gMakeNameEntryTables();
    BootOnDemandModels();
    const uint64_t before = tovGetTimeMicroseconds();
    g_StartPack = HoldPack(kStartPack);
    char line[64];
    std::snprintf(line, sizeof line, "start.dat , %llu \n",
                  static_cast<unsigned long long>(tovGetTimeMicroseconds() - before));
    platform::os::OutputTraceString("ZANT_TRACE_FRAMES", line);
    g_ObjectPack = HoldPack(kObjectPack);
    gSetNoResidentArchive(g_ObjectPack.get());
    gResetGameFlowState();
    if (gLoadAnmHiTables() == 0) return false;
    // Nothing runs when the start-up task is switched away.
    SetTaskEndHook(gIdleTask);
    ++g_BootFirstCall;
    return true;
}

}  // namespace

int32_t gGameBoot() {
    if (gStartupFailed()) return 0;
    if (g_BootFirstCall == 0 && !RunOneTimeBlock()) return 0;
    if (gGameStartupLoad() != 0) return 0;
    // The random-floor state takes its default names from the game texts
    // the last frame bound.
    gResetRandomFloorState();
    // The particle manager is made, given the particle texture, and steps
    // and draws by its own draw callback from the end of the start-up on.
    stcParticleManager& particles = gGetParticleManager();
    particles.mInit();
    particles.mSetTexture(g_ParticleTexture);
    if (stcDrawCallback* slot = gRegisterDrawCallback(ParticleDrawCallback, nullptr)) slot->mSetPriority(10);
    // The status window opens on its first page.
    g_StatusPage = 1;
    gSetScreenCaptureMode(0, 0, 0);
    gStartScreenCaptureFade(0, 128, 128, 128, 112);
    ChangeTask(TASK_TITLE);
    platform::os::OutputTraceString("ZANT_TRACE_LIFECYCLE", "startup: over; the title is requested\n");
    return 0;
}

void gReleaseStartupResources() {
    g_StartPack.reset();
    g_ObjectPack.reset();
    gSetNoResidentArchive(nullptr);
    gReleaseStartupItems();
    gBgReleaseLayers();
    // The script data the start-up loaded is the run's.
    script.mFreeData();
    g_BootFirstCall = 0;
}
