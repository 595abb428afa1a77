// The seventeen lookups with which the configuration reads config.ini,
// through the private-profile reader (which keeps a file's lines while its
// stamp shows no change), beside what a competent program would write
// instead: one plain read of the file through the platform layer, its lines
// split once, and the seventeen keys looked up in memory.
//
// Each turn runs the project's lookups and the peer's by turns, each timed
// on its own, and reports both times and `ratio`, project / peer, from their
// medians, so that a moment of load on a shared machine tilts neither side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The peer: the file read once, the section's key=value lines split into
// views of the bytes, each key found among them as the profile reader does
// (names compared without case).
bool ReadOnceAndLookUp() {
    char bytes[4096];
    platform::os::File* file = platform::os::OpenFile(Setup().path(), platform::os::FileAccess::kRead,
                                                      platform::os::FileDisposition::kOpenExisting);
    if (file == nullptr) return false;
    size_t moved = 0;
    platform::os::ReadFile(file, bytes, sizeof bytes, &moved);
    platform::os::CloseFile(file);

    std::vector<std::pair<std::string_view, std::string_view>> entries;
    bool inSection = false;
    std::string_view rest(bytes, moved);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            inSection = close != std::string_view::npos && EqualsIgnoringCase(Trim(line.substr(1, close - 1)), kSection);
            continue;
        }
        const size_t equals = line.find('=');
        if (inSection && equals != std::string_view::npos)
            entries.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    const auto find = [&entries](std::string_view key) -> const std::string_view* {
        for (const auto& entry : entries) {
            if (EqualsIgnoringCase(entry.first, key)) return &entry.second;
        }
        return nullptr;
    };

    char text[256];
    const std::string_view* language = find(kKeys[0]);
    const std::string_view chosen = language ? *language : std::string_view("EN");
    const size_t length = std::min(chosen.size(), sizeof text - 1);
    chosen.copy(text, length);
    text[length] = '\0';
    int64_t sum = static_cast<int64_t>(length);
    for (int i = 1; i < kLookups; ++i) {
        const std::string_view* value = find(kKeys[i]);
        long number = -1;
        if (value) std::from_chars(value->data(), value->data() + value->size(), number);
        sum += number;
    }
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(sum);
    return sum > 0;
}

void BM_ConfigLookups(benchmark::State& state) {
    const bench::TurnMedians medians = bench::TimeOperationsByTurns(state, ProfileLookups, ReadOnceAndLookUp);
    state.counters["project_us"] = medians.project * 1e6;
    state.counters["peer_us"] = medians.peer * 1e6;
    state.counters["ratio"] = medians.ratio();
}
BENCHMARK(BM_ConfigLookups)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
