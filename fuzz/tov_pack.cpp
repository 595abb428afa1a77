// "TOVPACK" archives from outside bytes: opened by the reader, then every
// candidate name looked up and its entry read whole, in a part and past its
// end, each read waited for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/wrap/tisk/common/tov_file.h"
#include "tisk_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tiskfuzz::StartFileSystem();
    const std::string path = tiskfuzz::WriteInput("pack.dat", data, size);
    clsFile_TOV pack;
    if (!pack.mOpen(path.c_str())) return 0;
    if (pack.mGetCount() < 0 || uint64_t(pack.mGetCount()) * kTovPackEntrySize + kTovPackHeaderSize > size) {
        __builtin_trap();
    }
    volatile uint32_t sink = 0;
    std::vector<uint8_t> buffer;
    for (const std::string& name : tiskfuzz::CandidateNames(data, size, 48)) {
        const int32_t entrySize = pack.mGetSize(name.c_str());
        sink = sink + uint32_t(entrySize) + pack.mExists(name.c_str());
        const uint32_t whole = uint32_t(std::clamp(entrySize, 0, 1 << 16));
        buffer.assign(whole + 16, 0);
        for (int32_t offset : {0, entrySize / 2, -1, entrySize}) {
            if (pack.mRead(name.c_str(), buffer.data(), whole, offset)) tovWaitFileIdle(&pack);
        }
        if (pack.mRead(name.c_str(), buffer.data(), 16, entrySize)) tovWaitFileIdle(&pack);
        for (uint8_t byte : buffer) sink = sink + byte;
    }
    return 0;
}
