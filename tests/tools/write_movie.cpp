// write_movie PATH FRAMES   Writes a small MP4 movie of FRAMES pictures at 25
//                           per second with its sound, as the movie tests make
//                           them; exits 1 when it cannot.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fixtures/movie_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int frames = std::atoi(argv[2]);
    if (frames <= 0) return 2;
    fixtures::MovieSpec spec;
    spec.frameColours.clear();
    for (int i = 0; i < frames; ++i) spec.frameColours.push_back(i % 2 ? 0x2040C0u : 0xC04020u);
    spec.audioFrames = spec.sampleRate * static_cast<uint32_t>(frames) / spec.frameRate;
    std::string error;
    if (!fixtures::WriteMovie(argv[1], spec, &error)) {
        std::fprintf(stderr, "write_movie: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
