// The save utility's list file from outside bytes: the container, the count
// and every entry read into the save list, which stays sorted by slot and
// holds only whole entries.
#include <cstddef>
#include <cstdint>

#include "sysutil/save_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* util = new Zant::SysUtil::CSaveUtilGeneric(128);
    util->parseList(data, size);
    const auto& entries = util->getList().entries;
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i - 1].slot > entries[i].slot) __builtin_trap();
    }
    volatile size_t sink = 0;
    for (const auto& entry : entries) sink = sink + entry.title.length() + entry.detail.length() + entry.userData.size();
    util->fillPlaceholders();
    if (util->getList().entries.size() < 128) __builtin_trap();
    return 0;
}
