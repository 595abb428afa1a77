// Writes the sample Data/ folder (tests/fixtures/sample_data.h) below the
// folder given, beside the game's executable when the build runs it.
#include <cstdio>

#include "tests/fixtures/sample_data.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_data <folder that gets Data/>\n");
        return 2;
    }
    if (!fixtures::WriteSampleData(argv[1])) {
        std::fprintf(stderr, "make_sample_data: the sample data could not be written below \"%s\"\n", argv[1]);
        return 1;
    }
    return 0;
}
