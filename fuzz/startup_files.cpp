// The start-up's files from outside bytes, as the boot reads them: the first
// byte chooses the file the rest of the input stands in for (the Nowloading
// pack, the English game texts, the map-data pack, the English effect pack,
// the start pack, the English background pack, the ship-part and item-symbol
// archives, the map pack, the animation pack that holds the start-up's own
// animation file, the object pack, the English database pack); the other
// start-up files are the sample data's. The Nowloading pack and the game
// texts go through their loaders (a file that cannot be read gives the fatal
// error and nothing else); the packs and archives through the boot task
// itself, with its load queue: the boot holds the object pack, the start-up
// items read the rest and the start-up's load program queues the database
// pack and binds its tables. The boot is stepped until it hands over to the
// title (or a frame limit), then released as at shut-down.
// The target works in a scratch folder of its own, made its current folder:
// give libFuzzer its folders by absolute paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/system_frame.h"
#include "file/file_mgr.h"
#include "game/add/pc/game_boot.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/add/system/load/loadqueue/game_text_file.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/flows/loading/startup_loader.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/task.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/sample_data.h"
#include "tisk_fuzz.h"

namespace {

constexpr const char* kStartupFiles[] = {"Data/DATA/NOWLOADING.dat", "Data/DATA/EN/EN_GameString.dat",
                                         "Data/DATA/MAPDATA.dat",    "Data/DATA/EN/EFFECT.dat",
                                         "Data/DATA/START.dat",      "Data/DATA/EN/BG.dat",
                                         "Data/DATA/SHIPPARTS.dat",  "Data/DATA/ITEMSYMBOL.dat",
                                         "Data/DATA/MAP.dat",        "Data/DATA/ANM_HI.dat",
                                         "Data/DATA/OBJ.dat",        "Data/DATA/EN/DATABASE_EN.dat"};
constexpr size_t kStartupFileCount = sizeof kStartupFiles / sizeof kStartupFiles[0];

std::filesystem::path g_StartFolder;
// Back to the folder the program started in, before the scratch folder is
// removed (by its path from there).
void ReturnToStartFolder() {
    std::error_code error;
    std::filesystem::current_path(g_StartFolder, error);
}

// The sample's own bytes of each start-up file, kept from the one writing
// of the sample data (none where the sample has no such file).
std::vector<uint8_t> g_SampleBytes[kStartupFileCount];
bool g_InSample[kStartupFileCount] = {};
// The start-up file the last input stood in for.
size_t g_Replaced = kStartupFileCount;

// The scratch folder holds the sample data and is the current folder. The
// sample is written once; before each input the file the last input stood
// in for is the sample's again (or gone, where the sample has none).
void Prepare() {
    static const bool prepared = [] {
        setenv("ZANT_MESSAGEBOX", "stderr", 1);
        tiskfuzz::StartFileSystem();
        const std::string folder = tiskfuzz::Scratch().file("");
        g_StartFolder = std::filesystem::current_path();
        std::atexit(ReturnToStartFolder);
        std::filesystem::current_path(folder);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        fixtures::WriteSampleData(std::filesystem::current_path());
        for (size_t i = 0; i < kStartupFileCount; ++i) {
            std::error_code error;
            g_InSample[i] = std::filesystem::exists(kStartupFiles[i], error);
            if (g_InSample[i]) g_SampleBytes[i] = fixtures::ReadFileBytes(kStartupFiles[i]);
        }
        return true;
    }();
    (void)prepared;
    if (g_Replaced == kStartupFileCount) return;
    const char* path = kStartupFiles[g_Replaced];
    if (g_InSample[g_Replaced]) {
        fixtures::WriteFileBytes(path, g_SampleBytes[g_Replaced]);
    } else {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    g_Replaced = kStartupFileCount;
}

// The start-up's clock: a frame of 1/60 s each step, so that its timed
// waits end after as many frames on every run.
int64_t g_BootNow = 0;
int64_t BootClock() { return g_BootNow; }

// The title the boot hands over to: only its switch is watched.
void TitleTask(int32_t) {}

void Write(const char* path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Prepare();
    const size_t which = data[0] % kStartupFileCount;
    Write(kStartupFiles[which], data + 1, size - 1);
    g_Replaced = which;

    g_FileRegistry = new clsFileRegistry;
    if (which == 0) {
        gLoadNowloadingTexture();
    } else if (which == 1) {
        gLoadGameTextFile();
        g_GameText.mRelease();
    }
    if (which < 2) {
        gReleaseStartupItems();
    } else {
        clsLoadQueueManager queue;
        queue.mInit();
        stcPcTableSet tables;
        g_LoadQueueMgr = &queue;
        g_PcTables = &tables;
        gResetTasks();
        RegisterTask(TASK_TITLE, TitleTask);
        g_BootNow = 5000000;
        gSetStartupClock(BootClock);
        for (int frame = 0; frame < 3000 && !gStartupFailed() && gGetPendingTaskId() != TASK_TITLE; ++frame) {
            g_BootNow += 16667;
            gGameBoot();
            UpdateFile();
            queue.mUpdate();
        }
        queue.mFlush();
        gReleaseStartupResources();
        queue.mFreePool();
        g_PcTables = nullptr;
        g_LoadQueueMgr = nullptr;
        gSetStartupClock(nullptr);
        gResetTasks();
    }
    delete g_FileRegistry;
    g_FileRegistry = nullptr;
    g_QuitRequested.store(false);
    g_QuitExitCode.store(0);
    return 0;
}
