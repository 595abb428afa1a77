// Version-2 archives from outside bytes, both ways the game brings them in:
// opened with their name block read through the handle, and loaded whole and
// validated. Every candidate name is looked up and its entry read whole, in
// a part and past its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/wrap/tisk/common/tov_file.h"
#include "tisk_fuzz.h"

namespace {

void Probe(clsFile_Archive* archive, const std::vector<std::string>& names) {
    volatile uint32_t sink = 0;
    std::vector<uint8_t> buffer;
    for (const std::string& name : names) {
        const int32_t entrySize = archive->mGetSize(name.c_str());
        sink = sink + uint32_t(entrySize) + archive->mExists(name.c_str());
        const uint32_t whole = uint32_t(std::clamp(entrySize, 0, 1 << 16));
        buffer.assign(whole + 16, 0);
        for (int32_t offset : {0, entrySize / 2, -1, entrySize}) {
            if (archive->mRead(name.c_str(), buffer.data(), whole, offset)) tovWaitFileIdle(archive);
        }
        if (archive->mRead(name.c_str(), buffer.data(), 16, entrySize)) tovWaitFileIdle(archive);
        for (uint8_t byte : buffer) sink = sink + byte;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tiskfuzz::StartFileSystem();
    const std::string path = tiskfuzz::WriteInput("archive.dat", data, size);
    const std::vector<std::string> names = tiskfuzz::CandidateNames(data, size, 48);

    clsFile_Archive opened;
    if (opened.mOpen(path.c_str())) Probe(&opened, names);

    clsFile_Archive loaded;
    if (loaded.mLoadImage(path.c_str())) {
        tovWaitFileIdle(&loaded);
        loaded.mValidateImage();
        Probe(&loaded, names);
    }

    // Both images: names from the index, data from the whole file.
    if (opened.mCanServe() && opened.mLoadImage(path.c_str())) {
        opened.mValidateImage();
        Probe(&opened, names);
    }
    return 0;
}
