// Reading a 64 MiB file through the file manager (one synchronous read, and
// the same bytes as 64 asynchronous reads of 1 MiB that the workers share),
// against a plain read of the same file through the platform layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/memory/heap.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "platform/os/file.h"

namespace {

using Zant::File::CFileHandlePtr;

constexpr uint32_t kFileSize = 64u << 20;
constexpr uint32_t kPieceSize = 1u << 20;
constexpr int32_t kFullPathDevice = 4;

// The file, written once, and the file manager, for the whole program.
class FileSetup {
public:
    FileSetup() {
        const std::string unique = std::to_string(std::random_device()());
        mFolder = std::filesystem::temp_directory_path() / ("zant-file-bench-" + unique);
        std::filesystem::create_directories(mFolder);
        std::vector<char> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + (i >> 12));
        std::ofstream(path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const FileInitParams params{2048, 1, 4, 1, nullptr};
        InitFile(&params);
        mBuffer = static_cast<uint8_t*>(MemAlloc(kFileSize));
    }
    ~FileSetup() {
        MemFree(mBuffer);
        TermFile();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    std::string path() const { return (mFolder / "big.bin").string(); }
    uint8_t* buffer() const { return mBuffer; }

private:
    std::filesystem::path mFolder;
    uint8_t* mBuffer = nullptr;
};

FileSetup& Setup() {
    static FileSetup setup;
    return setup;
}

CFileHandlePtr OpenThroughManager(benchmark::State& state) {
    const std::string path = Setup().path();  // starts the file manager on first use
    CFileHandlePtr handle;
    g_FileMgr->open(&handle, path.c_str(), kFullPathDevice, Zant::File::kFileOpenRead, 0,
                    Zant::File::kFileCacheBypass);
    if (!handle) state.SkipWithError("the file manager did not open the file");
    return handle;
}

void BM_FileMgrOneRead(benchmark::State& state) {
    CFileHandlePtr handle = OpenThroughManager(state);
    if (!handle) return;
    for (auto _ : state) {
        if (!handle->read(Setup().buffer(), 0, kFileSize, Zant::File::kFileModeSync)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_FileMgrOneRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileMgrPiecesInParallel(benchmark::State& state) {
    CFileHandlePtr handle = OpenThroughManager(state);
    if (!handle) return;
    for (auto _ : state) {
        for (uint32_t offset = 0; offset < kFileSize; offset += kPieceSize) {
            handle->read(Setup().buffer() + offset, static_cast<int32_t>(offset), kPieceSize,
                         Zant::File::kFileModeAsync);
        }
        Zant::File::WaitFileIdle(handle.get());
        if (handle->error() < 0) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_FileMgrPiecesInParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRead(benchmark::State& state) {
    platform::os::File* file = platform::os::OpenFile(Setup().path().c_str(), platform::os::FileAccess::kRead,
                                                      platform::os::FileDisposition::kOpenExisting);
    if (!file) {
        state.SkipWithError("the file did not open");
        return;
    }
    for (auto _ : state) {
        size_t moved = 0;
        if (!platform::os::ReadFileAt(file, 0, Setup().buffer(), kFileSize, &moved) || moved != kFileSize) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    platform::os::CloseFile(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
