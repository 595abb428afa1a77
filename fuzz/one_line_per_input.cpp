// At most one line of standard error per input. The readers name what they
// refuse on standard error, a line a refused row or flag, which is right for
// a game reading its one file but floods a fuzzing run (millions of inputs,
// each with thousands of rows: gigabytes within minutes). Every target is
// linked with --wrap=LLVMFuzzerTestOneInput, so that libFuzzer's calls and
// the replay's reach the wrapper below: while an input runs, `stderr` is a
// stream that passes the input's first line through at once and drops the
// rest. libFuzzer's own lines and the sanitizers' reports do not go through
// `stderr` and are never held back.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

FILE* const g_RealStderr = stderr;

// Whether the running input has written a whole line yet. Written under the
// stream's own lock (the cookie's writes) and between inputs.
bool g_LineDone = false;

ssize_t PassFirstLine(void*, const char* bytes, size_t size) {
    if (!g_LineDone) {
        size_t length = 0;
        while (length < size && bytes[length] != '\n') ++length;
        const bool ended = length < size;
        std::fwrite(bytes, 1, ended ? length + 1 : length, g_RealStderr);
        std::fflush(g_RealStderr);
        g_LineDone = ended;
    }
    return static_cast<ssize_t>(size);
}

FILE* OneLineStream() {
    static FILE* const stream = [] {
        cookie_io_functions_t functions{};
        functions.write = &PassFirstLine;
        FILE* made = fopencookie(nullptr, "w", functions);
        if (made != nullptr) setvbuf(made, nullptr, _IONBF, 0);
        return made;
    }();
    return stream;
}

}  // namespace

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* const quiet = OneLineStream();
    if (quiet == nullptr) return __real_LLVMFuzzerTestOneInput(data, size);
    g_LineDone = false;
    stderr = quiet;
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    std::fflush(quiet);
    stderr = g_RealStderr;
    return result;
}
