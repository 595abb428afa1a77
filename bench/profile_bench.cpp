// The seventeen lookups with which the configuration reads config.ini,
// through the private-profile reader, beside seventeen plain reads of the
// same file through the platform layer: the least that reading the file
// again at every lookup costs, before a single line of it is split.
//
// Each turn runs the project's lookups and the plain reads by turns, each
// timed on its own, and reports both times and `ratio`, project / peer, from
// their medians, so that a moment of load on a shared machine tilts neither
// side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "bench/by_turns.h"
#include "platform/os/file.h"
#include "platform/profile/profile.h"

namespace {

constexpr const char* kSection = "ConfigSettings";
constexpr const char* kKeys[] = {"TextLanguage", "VoiceLanguage", "WindowSizeWidth", "WindowSizeHeight",
                                 "ResolutionWidth", "ResolutionHeight", "WindowPosX", "WindowPosY",
                                 "WindowMode", "Maximized", "SplitSizeResolution", "VSync",
                                 "AA", "ButtonGuide", "UseMouse", "MovieVolume", "MovieSkip"};
constexpr int kLookups = sizeof kKeys / sizeof kKeys[0];

// config.ini as the game writes it, in a folder of the program's own.
class ProfileSetup {
public:
    ProfileSetup() {
        const std::string unique = std::to_string(std::random_device()());
        mFolder = std::filesystem::temp_directory_path() / ("zant-profile-bench-" + unique);
        std::filesystem::create_directories(mFolder);
        mPath = (mFolder / "config.ini").string();
        platform::profile::WritePrivateProfileSection(
            kSection,
            "TextLanguage=EN\r\nVoiceLanguage=JP\r\nWindowSizeWidth=1280\r\nWindowSizeHeight=720\r\n"
            "ResolutionWidth=1920\r\nResolutionHeight=1080\r\nWindowPosX=320\r\nWindowPosY=180\r\n"
            "WindowMode=0\r\nMaximized=0\r\nSplitSizeResolution=0\r\nVsync=1\r\nAA=1\r\nButtonGuide=0\r\n"
            "UseMouse=1\r\nMovieVolume=8\r\nMovieSkip=0\r\n",
            mPath.c_str());
    }
    ~ProfileSetup() {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    const char* path() const { return mPath.c_str(); }

private:
    std::filesystem::path mFolder;
    std::string mPath;
};

ProfileSetup& Setup() {
    static ProfileSetup setup;
    return setup;
}

bool ProfileLookups() {
    namespace pp = platform::profile;
    char text[256];
    int64_t sum = pp::GetPrivateProfileString(kSection, kKeys[0], "EN", text, sizeof text, Setup().path());
    for (int i = 1; i < kLookups; ++i) sum += pp::GetPrivateProfileInt(kSection, kKeys[i], -1, Setup().path());
    benchmark::DoNotOptimize(sum);
    return sum > 0;
}

bool PlainReads() {
    char bytes[4096];
    size_t total = 0;
    for (int i = 0; i < kLookups; ++i) {
        platform::os::File* file = platform::os::OpenFile(Setup().path(), platform::os::FileAccess::kRead,
                                                          platform::os::FileDisposition::kOpenExisting);
        if (file == nullptr) return false;
        size_t moved = 0;
        platform::os::ReadFile(file, bytes, sizeof bytes, &moved);
        platform::os::CloseFile(file);
        total += moved;
    }
    benchmark::DoNotOptimize(bytes);
    return total > 0;
}

void BM_ConfigLookups(benchmark::State& state) {
    const bench::TurnMedians medians = bench::TimeOperationsByTurns(state, ProfileLookups, PlainReads);
    state.counters["project_us"] = medians.project * 1e6;
    state.counters["peer_us"] = medians.peer * 1e6;
    state.counters["ratio"] = medians.ratio();
}
BENCHMARK(BM_ConfigLookups)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
