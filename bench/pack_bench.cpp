// Reading every entry of a 64 MiB pack image through the file manager,
// against a plain sequential read of the same file.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file/file_mgr.h"
#include "platform/os/file.h"

namespace {

constexpr uint32_t kEntryCount = 256;
constexpr uint32_t kEntrySize = 256 * 1024;  // 256 entries of 256 KiB: 64 MiB
constexpr int32_t kPackDevice = 1;
constexpr const char* kImageName = "bench.pfs";

std::string EntryName(uint32_t index) { return "data/entry" + std::to_string(1000 + index) + ".bin"; }

void PutU64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A "PS_FS_V1" image of plain entries; names numbered with a fixed width
// come out sorted as written.
void WriteImage(const std::filesystem::path& path) {
    const uint64_t tableEnd = 16 + 64 * uint64_t{kEntryCount};
    std::vector<uint8_t> header(tableEnd);
    std::memcpy(header.data(), "PS_FS_V1", 8);
    header[8] = kEntryCount & 0xFF;
    header[9] = kEntryCount >> 8;
    for (uint32_t i = 0; i < kEntryCount; ++i) {
        uint8_t* row = header.data() + 16 + 64 * i;
        const std::string name = EntryName(i);
        std::memcpy(row, name.data(), name.size());
        PutU64(row + 48, kEntrySize);
        PutU64(row + 56, tableEnd + uint64_t{i} * kEntrySize);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<char> data(kEntrySize);
    for (uint32_t i = 0; i < kEntryCount; ++i) {
        std::memset(data.data(), static_cast<int>(i), data.size());
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
}

// The image in a folder of its own, made current so the pack device finds it;
// the file manager lives as long as the program.
class PackSetup {
public:
    PackSetup() {
        mFolder = std::filesystem::temp_directory_path() / "zant-pack-bench";
        std::filesystem::create_directories(mFolder);
        std::filesystem::current_path(mFolder);
        WriteImage(mFolder / kImageName);
        const FileInitParams params{2048, 1, 4, kPackDevice, nullptr};
        InitFile(&params);
        mMounted = g_FileMgr->mountPackImage(kImageName, 0, 3);
    }
    ~PackSetup() {
        TermFile();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    bool mounted() const { return mMounted; }
    std::string imagePath() const { return (mFolder / kImageName).string(); }

private:
    std::filesystem::path mFolder;
    bool mMounted = false;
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

// One entry after the other, each read waited for.
void BM_PackEntriesOneByOne(benchmark::State& state) {
    if (!Setup().mounted()) return state.SkipWithError("mount failed");
    std::vector<uint8_t> buffer(kEntrySize);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kEntryCount; ++i) {
            Zant::File::CFileHandlePtr handle = OpenEntry(i);
            if (!handle || !handle->read(buffer.data(), 0, kEntrySize, Zant::File::kFileModeSync)) {
                return state.SkipWithError("read failed");
            }
        }
        UpdateFile();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntryCount * kEntrySize);
}
BENCHMARK(BM_PackEntriesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every entry queued at once, so the workers share the image's pooled handles.
void BM_PackEntriesQueued(benchmark::State& state) {
    if (!Setup().mounted()) return state.SkipWithError("mount failed");
    std::vector<uint8_t> buffer(size_t{kEntryCount} * kEntrySize);
    std::vector<Zant::File::CFileHandlePtr> handles(kEntryCount);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kEntryCount; ++i) {
            handles[i] = OpenEntry(i);
            if (!handles[i]) return state.SkipWithError("open failed");
            handles[i]->read(buffer.data() + size_t{i} * kEntrySize, 0, kEntrySize, Zant::File::kFileModeAsync);
        }
        for (Zant::File::CFileHandlePtr& handle : handles) {
            Zant::File::WaitFileIdle(handle.get());
            handle.reset();
        }
        UpdateFile();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntryCount * kEntrySize);
}
BENCHMARK(BM_PackEntriesQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes read straight from the file in entry-sized pieces.
void BM_PlainFileRead(benchmark::State& state) {
    if (!Setup().mounted()) return state.SkipWithError("mount failed");
    platform::os::File* file = platform::os::OpenFile(Setup().imagePath().c_str(), platform::os::FileAccess::kRead,
                                                      platform::os::FileDisposition::kOpenExisting);
    if (!file) return state.SkipWithError("open failed");
    std::vector<uint8_t> buffer(kEntrySize);
    const uint64_t dataStart = 16 + 64 * uint64_t{kEntryCount};
    for (auto _ : state) {
        for (uint32_t i = 0; i < kEntryCount; ++i) {
            size_t got = 0;
            platform::os::ReadFileAt(file, dataStart + uint64_t{i} * kEntrySize, buffer.data(), kEntrySize, &got);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    platform::os::CloseFile(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntryCount * kEntrySize);
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
