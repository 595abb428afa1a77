#pragma once
// The drawn-frame benchmarks' peer (bare_frame_peer.cpp), started as a
// program of its own for each of its turns: the same quads at 960 x 544 with
// one clear and one blit, optionally one full-screen pass between. Both
// sides are measured in processor time per frame over every thread of their
// process, since on the software rasteriser a frame's cost is its threads'.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace bare_frame_peer {

inline constexpr int kWidth = 960;
inline constexpr int kHeight = 544;

// A quad in pixels of the 960 x 544 screen.
struct Quad {
    float x, y, w, h;
};

// The process's processor seconds so far (every thread).
inline double ProcessSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Processor seconds a frame of the peer drawing `quads`, over `frames`
// frames (with one full-screen pass when `pass`); negative when it could not
// draw. The peer's start-up is not counted.
inline double PeerSecondsPerFrame(const char* program, const std::vector<Quad>& quads, int frames, bool pass) {
    namespace fs = std::filesystem;
    static std::mt19937_64 random{std::random_device()()};
    const fs::path folder = fs::temp_directory_path() / ("zant-frame-peer-" + std::to_string(random()));
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return -1;
    const fs::path list = folder / "quads.txt";
    const fs::path report = folder / "report.txt";
    {
        std::ofstream out(list);
        for (const Quad& q : quads) out << q.x << ' ' << q.y << ' ' << q.w << ' ' << q.h << '\n';
    }
    const std::string command = std::string("'") + program + "' " + std::to_string(kWidth) + ' ' +
                                std::to_string(kHeight) + ' ' + std::to_string(frames) + ' ' + (pass ? "1" : "0") +
                                " '" + list.string() + "' '" + report.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    double seconds = -1;
    if (status == 0) std::ifstream(report) >> seconds;
    fs::remove_all(folder, error);
    return seconds;
}

}  // namespace bare_frame_peer
