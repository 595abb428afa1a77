// A direct save job of the save utility against the save files' writer: the
// 5,242,280 bytes of a game work handed to the utility, written on its
// worker through the file manager and polled frame by frame on this thread
// as the game's loop polls it, against the same bytes written with
// WriteFileReplacing (temporary file, flush, rename) as the save slots are.
// Reports both medians and `ratio` (project / peer). The utility also makes
// a worker thread and the list screen's renderer for each job.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/by_turns.h"
#include "file/file_mgr.h"
#include "gra/gra_renderer.h"
#include "platform/os/file.h"
#include "sysutil/save_util.h"
#include "sysutil/sysutil.h"

namespace {

constexpr uint32_t kGameWorkBytes = 5242280;

std::vector<uint8_t> SampleWork() {
    std::vector<uint8_t> bytes(kGameWorkBytes, 0);
    uint32_t state = 12345;
    for (size_t i = 0; i < bytes.size() / 2; i += 3) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

void BM_SaveUtilDirectSave(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zant_save_util_bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    InitFile(nullptr);
    InitSysUtil(nullptr);
    // The running program's renderers keep the render job workers that each
    // job's list-screen renderer joins.
    auto* frameRenderer = new Zant::Gra::Renderer::CGraRenderer();
    const std::vector<uint8_t> work = SampleWork();
    Zant::SysUtil::stcSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.kind = Zant::SysUtil::kSaveKindSave;
    request.mode = Zant::SysUtil::kSaveModeDirect;
    request.size = kGameWorkBytes;
    request.data = work.data();
    std::snprintf(request.name, sizeof request.name, "bench.sav");
    const std::string peerPath = (folder / "peer.sav").string();

    const auto utility = [&] {
        if (!g_SaveUtil->startRequest(request)) return false;
        while (!g_SaveUtil->isFinished()) {
            UpdateFile();
            UpdateSysUtil();
        }
        const bool saved = g_SaveUtil->getResult() == Zant::SysUtil::kSaveResultSuccess;
        g_SaveUtil->endRequest();
        return saved;
    };
    const auto writer = [&] { return platform::os::WriteFileReplacing(peerPath.c_str(), work.data(), work.size()); };
    const bench::TurnMedians medians = bench::TimeOperationsByTurns(state, utility, writer);
    state.counters["project_ns"] = medians.project * 1e9;
    state.counters["peer_ns"] = medians.peer * 1e9;
    state.counters["ratio"] = medians.ratio();

    TermSysUtil();
    delete frameRenderer;
    TermFile();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveUtilDirectSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
