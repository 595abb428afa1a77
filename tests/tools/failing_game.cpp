// failing_game [POINT[:COUNT]]... [--when-file PATH POINT[:COUNT]...]
//
// The game with its device layer told to fail, for the end-to-end tests of
// the failure paths. Each POINT[:COUNT] makes the next COUNT calls (default
// 1; negative: every call) at that point of the device layer fail before the
// game starts. The points after --when-file fail only once PATH exists, so
// that they meet a game that is already running. Present loses the device as
// a driver reset does; every other point fails with a plain error. Exit code:
// the game's, or 2 on bad use.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/entry.h"
#include "platform/gpu/gpu.h"

namespace gpu = platform::gpu;

namespace {

struct Failure {
    gpu::FailurePoint point;
    int count;
};

const struct {
    const char* name;
    gpu::FailurePoint point;
} kPoints[] = {
    {"CreateFactory", gpu::FailurePoint::CreateFactory},
    {"EnumAdapters", gpu::FailurePoint::EnumAdapters},
    {"GetAdapterDesc", gpu::FailurePoint::GetAdapterDesc},
    {"GetDisplayModeList", gpu::FailurePoint::GetDisplayModeList},
    {"CreateDevice", gpu::FailurePoint::CreateDevice},
    {"CreateSwapChain", gpu::FailurePoint::CreateSwapChain},
    {"GetBuffer", gpu::FailurePoint::GetBuffer},
    {"CreateQuery", gpu::FailurePoint::CreateQuery},
    {"Present", gpu::FailurePoint::Present},
};

bool Parse(const std::string& argument, Failure* failure) {
    const size_t colon = argument.find(':');
    const std::string name = argument.substr(0, colon);
    failure->count = colon == std::string::npos ? 1 : std::atoi(argument.c_str() + colon + 1);
    for (const auto& known : kPoints) {
        if (name == known.name) {
            failure->point = known.point;
            return failure->count != 0;
        }
    }
    return false;
}

void Inject(const std::vector<Failure>& failures) {
    for (const Failure& failure : failures) {
        const gpu::Result result =
            failure.point == gpu::FailurePoint::Present ? gpu::kErrorDeviceRemoved : gpu::kFail;
        gpu::DebugInjectFailure(failure.point, result, failure.count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Failure> now, later;
    std::string trigger;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--when-file") == 0 && i + 1 < argc && trigger.empty()) {
            trigger = argv[++i];
            continue;
        }
        Failure failure{};
        if (!Parse(argv[i], &failure)) {
            std::fprintf(stderr, "failing_game: unknown failure point %s\n", argv[i]);
            return 2;
        }
        (trigger.empty() ? now : later).push_back(failure);
    }
    Inject(now);
    if (!trigger.empty()) {
        // Detached: it ends with the process if the file never comes.
        std::thread([trigger, later] {
            while (!std::filesystem::exists(trigger)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Inject(later);
        }).detach();
    }
    return WinMain(platform::window::GetModuleHandle(), nullptr, "", 0);
}
