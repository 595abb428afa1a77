// Reading a 64 MiB file through the file manager beside one plain read of the
// same file through the platform layer: one synchronous read of the whole
// file, and the same bytes as 64 asynchronous reads of 1 MiB that the workers
// share.
//
// Each benchmark runs the project's read and the plain read by turns, each
// timed on its own, and reports both times and `ratio`, project / peer, from
// their medians, so that a moment of load on a shared machine tilts neither
// side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/by_turns.h"
#include "core/memory/heap.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "platform/os/file.h"

namespace {

using Zant::File::CFileHandlePtr;

constexpr uint32_t kFileSize = 64u << 20;
constexpr uint32_t kPieceSize = 1u << 20;
constexpr int32_t kFullPathDevice = 4;

// The file, written once, the file manager and a plain handle of the file,
// for the whole program.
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
        mPlain = platform::os::OpenFile(path().c_str(), platform::os::FileAccess::kRead,
                                        platform::os::FileDisposition::kOpenExisting);
    }
    ~FileSetup() {
        if (mPlain) platform::os::CloseFile(mPlain);
        MemFree(mBuffer);
        TermFile();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    std::string path() const { return (mFolder / "big.bin").string(); }
    uint8_t* buffer() const { return mBuffer; }

    // The peer: one plain read of the whole file.
    bool plainRead() const {
        size_t moved = 0;
        return mPlain && platform::os::ReadFileAt(mPlain, 0, mBuffer, kFileSize, &moved) && moved == kFileSize;
    }

private:
    std::filesystem::path mFolder;
    uint8_t* mBuffer = nullptr;
    platform::os::File* mPlain = nullptr;
};

FileSetup& Setup() {
    static FileSetup setup;
    return setup;
}

CFileHandlePtr OpenThroughManager() {
    const std::string path = Setup().path();  // starts the file manager on first use
    CFileHandlePtr handle;
    g_FileMgr->open(&handle, path.c_str(), kFullPathDevice, Zant::File::kFileOpenRead, 0,
                    Zant::File::kFileCacheBypass);
    return handle;
}

// Times `project` and `peer` by turns.
template <typename Project, typename Peer>
void Compare(benchmark::State& state, Project project, Peer peer, int64_t bytes) {
    const bench::TurnMedians medians = bench::TimeOperationsByTurns(state, project, peer);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["project_ms"] = medians.project * 1e3;
    state.counters["peer_ms"] = medians.peer * 1e3;
    state.counters["ratio"] = medians.ratio();
}

void BM_FileMgrOneRead(benchmark::State& state) {
    CFileHandlePtr handle = OpenThroughManager();
    if (!handle) return state.SkipWithError("the file manager did not open the file");
    Compare(
        state, [&] { return handle->read(Setup().buffer(), 0, kFileSize, Zant::File::kFileModeSync); },
        [] { return Setup().plainRead(); }, kFileSize);
}
BENCHMARK(BM_FileMgrOneRead)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FileMgrPiecesInParallel(benchmark::State& state) {
    CFileHandlePtr handle = OpenThroughManager();
    if (!handle) return state.SkipWithError("the file manager did not open the file");
    auto pieces = [&] {
        for (uint32_t offset = 0; offset < kFileSize; offset += kPieceSize) {
            handle->read(Setup().buffer() + offset, static_cast<int32_t>(offset), kPieceSize,
                         Zant::File::kFileModeAsync);
        }
        Zant::File::WaitFileIdle(handle.get());
        return handle->error() >= 0;
    };
    Compare(state, pieces, [] { return Setup().plainRead(); }, kFileSize);
}
BENCHMARK(BM_FileMgrPiecesInParallel)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
