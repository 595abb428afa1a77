// Pack images through the file manager beside their peers: reading every
// entry of a 64 MiB image (one by one, each read waited for, and all queued
// at once) beside plain reads of the same bytes in entry-sized pieces (on
// one thread, and on four threads for the queued reads); and
// looking names up in an image of 16,384 entries beside a standard hash map
// of the same names.
//
// Each benchmark runs the project's work and its peer's by turns, each timed
// on its own, and reports both times and `ratio`, project / peer, from their
// medians, so that a moment of load on a shared machine tilts neither side.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "bench/by_turns.h"
#include "file/file_mgr.h"
#include "platform/os/file.h"

namespace {

constexpr uint32_t kEntryCount = 256;
constexpr uint32_t kEntrySize = 256 * 1024;  // 256 entries of 256 KiB: 64 MiB
constexpr uint32_t kLookupEntryCount = 16384;
constexpr int32_t kPackDevice = 1;
constexpr int kPeerThreads = 4;  // as many as the file manager's workers
constexpr const char* kImageName = "bench.pfs";
constexpr const char* kLookupImageName = "names.pfs";
constexpr uint64_t kTableStart = 16;
constexpr uint64_t kRowSize = 64;

std::string EntryName(uint32_t index) { return "data/entry" + std::to_string(1000 + index) + ".bin"; }
std::string LookupName(uint32_t index) { return "sound/voice/v" + std::to_string(100000 + index) + ".ogg"; }

void PutU64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A "PS_FS_V1" image of plain entries of entrySize bytes, entry i filled
// with the byte i; names numbered with a fixed width come out sorted as written.
void WriteImage(const std::filesystem::path& path, uint32_t count, uint32_t entrySize,
                std::string (*name)(uint32_t)) {
    const uint64_t tableEnd = kTableStart + kRowSize * count;
    std::vector<uint8_t> header(tableEnd);
    std::memcpy(header.data(), "PS_FS_V1", 8);
    for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<uint8_t>(count >> (8 * i));
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* row = header.data() + kTableStart + kRowSize * i;
        const std::string text = name(i);
        std::memcpy(row, text.data(), text.size());
        PutU64(row + 48, entrySize);
        PutU64(row + 56, tableEnd + uint64_t{i} * entrySize);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<char> data(entrySize);
    for (uint32_t i = 0; i < count; ++i) {
        std::memset(data.data(), static_cast<int>(i), data.size());
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
}

// The images in a folder of their own, made current so the pack device finds
// them; the file manager and a plain handle of the entry image live as long
// as the program.
class PackSetup {
public:
    PackSetup() {
        mFolder = std::filesystem::temp_directory_path() / ("zant-pack-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(mFolder);
        std::filesystem::current_path(mFolder);
        WriteImage(mFolder / kImageName, kEntryCount, kEntrySize, EntryName);
        WriteImage(mFolder / kLookupImageName, kLookupEntryCount, 16, LookupName);
        const FileInitParams params{2048, 1, kPeerThreads, kPackDevice, nullptr};
        InitFile(&params);
        mMounted = g_FileMgr->mountPackImage(kImageName, 0, 3) && g_FileMgr->mountPackImage(kLookupImageName, 0, 3);
        mPlain = platform::os::OpenFile((mFolder / kImageName).string().c_str(), platform::os::FileAccess::kRead,
                                        platform::os::FileDisposition::kOpenExisting);
    }
    ~PackSetup() {
        if (mPlain) platform::os::CloseFile(mPlain);
        TermFile();
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(mFolder, ignored);
    }
    bool ready() const { return mMounted && mPlain; }

    // The peer of the entry reads: the same bytes read straight from the
    // image file in entry-sized pieces, into one buffer or one per entry;
    // entries first, first + step, ... (so that `step` threads share them).
    bool plainReads(uint8_t* buffer, size_t stride, uint32_t first = 0, uint32_t step = 1) const {
        const uint64_t dataStart = kTableStart + kRowSize * kEntryCount;
        for (uint32_t i = first; i < kEntryCount; i += step) {
            size_t got = 0;
            if (!platform::os::ReadFileAt(mPlain, dataStart + uint64_t{i} * kEntrySize, buffer + i * stride,
                                          kEntrySize, &got) ||
                got != kEntrySize) {
                return false;
            }
        }
        return true;
    }

private:
    std::filesystem::path mFolder;
    bool mMounted = false;
    platform::os::File* mPlain = nullptr;
};

PackSetup& Setup() {
    static PackSetup setup;
    return setup;
}

Zant::File::CFileHandlePtr OpenEntry(uint32_t index) {
    Zant::File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, EntryName(index).c_str(), kPackDevice, Zant::File::kFileOpenRead, 0,
                    Zant::File::kFileCacheBypass);
    return handle;
}

// Times `project` and `peer` by turns; returns the project's median.
template <typename Project, typename Peer>
double Compare(benchmark::State& state, Project project, Peer peer, int64_t bytes) {
    const bench::TurnMedians medians = bench::TimeOperationsByTurns(state, project, peer);
    if (bytes > 0) state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["project_us"] = medians.project * 1e6;
    state.counters["peer_us"] = medians.peer * 1e6;
    state.counters["ratio"] = medians.ratio();
    return medians.project;
}

// One entry after the other: opened, read synchronously, dropped.
void BM_PackEntriesOneByOne(benchmark::State& state) {
    if (!Setup().ready()) return state.SkipWithError("setup failed");
    std::vector<uint8_t> buffer(kEntrySize);
    auto entries = [&] {
        for (uint32_t i = 0; i < kEntryCount; ++i) {
            Zant::File::CFileHandlePtr handle = OpenEntry(i);
            if (!handle || !handle->read(buffer.data(), 0, kEntrySize, Zant::File::kFileModeSync)) return false;
        }
        UpdateFile();
        return buffer[0] == static_cast<uint8_t>(kEntryCount - 1);
    };
    Compare(state, entries, [&] { return Setup().plainReads(buffer.data(), 0); },
            int64_t{kEntryCount} * kEntrySize);
}
BENCHMARK(BM_PackEntriesOneByOne)->Unit(benchmark::kMillisecond)->UseManualTime();

// Every entry queued at once, so the file manager's four workers share the
// image's pooled handles; beside four threads of a team that stays up
// between turns (as the workers do), each reading every fourth entry with
// positional reads of one shared handle.
void BM_PackEntriesQueued(benchmark::State& state) {
    if (!Setup().ready()) return state.SkipWithError("setup failed");
    std::vector<uint8_t> buffer(size_t{kEntryCount} * kEntrySize);
    std::vector<Zant::File::CFileHandlePtr> handles(kEntryCount);
    auto entries = [&] {
        bool ok = true;
        for (uint32_t i = 0; i < kEntryCount; ++i) {
            handles[i] = OpenEntry(i);
            if (!handles[i]) return false;
            handles[i]->read(buffer.data() + size_t{i} * kEntrySize, 0, kEntrySize, Zant::File::kFileModeAsync);
        }
        for (Zant::File::CFileHandlePtr& handle : handles) {
            Zant::File::WaitFileIdle(handle.get());
            ok = ok && handle->error() >= 0;
            handle.reset();
        }
        UpdateFile();
        return ok;
    };
    bench::ThreadTeam team(kPeerThreads);
    auto peer = [&] {
        std::atomic<bool> ok{true};
        team.run([&](int thread) {
            if (!Setup().plainReads(buffer.data(), kEntrySize, static_cast<uint32_t>(thread), kPeerThreads))
                ok.store(false);
        });
        return ok.load();
    };
    Compare(state, entries, peer, int64_t{kEntryCount} * kEntrySize);
}
BENCHMARK(BM_PackEntriesQueued)->Unit(benchmark::kMillisecond)->UseManualTime();

// Every name of the 16,384-entry image looked up once, in a shuffled order.
void BM_PackLookup(benchmark::State& state) {
    if (!Setup().ready()) return state.SkipWithError("setup failed");
    std::vector<std::string> names;
    for (uint32_t i = 0; i < kLookupEntryCount; ++i) names.push_back(LookupName(i));
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    std::unordered_map<std::string, int32_t> map;
    for (uint32_t i = 0; i < kLookupEntryCount; ++i) map.emplace(LookupName(i), static_cast<int32_t>(i));
    auto project = [&] {
        uint32_t found = 0;
        for (const std::string& name : names) found += g_FileMgr->isPresent(name.c_str(), kPackDevice, false);
        return found == kLookupEntryCount;
    };
    auto peer = [&] {
        uint32_t found = 0;
        for (const std::string& name : names) found += map.find(name) != map.end();
        return found == kLookupEntryCount;
    };
    state.counters["lookup_ns"] = Compare(state, project, peer, 0) * 1e9 / kLookupEntryCount;
}
BENCHMARK(BM_PackLookup)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
