#pragma once
// Shared by the movie tests: movies written into a temporary folder, and
// colour comparisons that allow for lossy coding.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/movie/movie.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/movie_writer.h"

namespace movie_test {

namespace pm = platform::movie;

class MovieTest : public testing::Test {
protected:
    // Writes the movie under that name and returns its path.
    std::string write(const std::string& name, const fixtures::MovieSpec& spec) {
        const std::string path = folder_.file(name);
        std::string error;
        EXPECT_TRUE(fixtures::WriteMovie(path, spec, &error)) << name << ": " << error;
        return path;
    }

    fixtures::TempFolder folder_;
};

// The colour of the middle pixel, as 0xRRGGBB.
inline uint32_t MiddleColour(const pm::VideoFrame& frame) {
    const size_t at = (size_t{frame.height} / 2 * frame.width + frame.width / 2) * 4;
    if (at + 4 > frame.rgba.size()) return 0xFFFFFFFFu;
    return uint32_t{frame.rgba[at]} << 16 | uint32_t{frame.rgba[at + 1]} << 8 | frame.rgba[at + 2];
}

// Within a few levels per channel, as lossy coding and colour conversion leave it.
inline bool NearColour(uint32_t actual, uint32_t expected, int tolerance = 12) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

inline std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// One frame per 25th of a second, in time units.
inline int64_t FrameTime(int index, uint32_t frameRate = 25) {
    return int64_t{index} * pm::kTimeUnitsPerSecond / frameRate;
}

}  // namespace movie_test
