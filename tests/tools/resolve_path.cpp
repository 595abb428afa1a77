// resolve_path PATH   Prints the path as the platform layer opens it, seen
//                     from wherever the program stands and runs.

#include <cstdio>

#include "platform/os/file.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::printf("%s\n", platform::os::ResolvePath(argv[1]).c_str());
    return 0;
}
