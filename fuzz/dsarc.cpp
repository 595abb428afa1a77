// DSARC archives from outside bytes: parse, then every lookup by index,
// name and key, and reads of each entry's data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "file/dsarc.h"

// Once the bytes parse, each index below entryCount() must give an entry whose whole size can be
// read, and the index just past the last must give null; anything else traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    const auto archive = Zant::File::CDsarcArchive::fromMemory(data, static_cast<uint32_t>(size));
    if (!archive) return 0;

    // Volatile, so the compiler must keep the sums and the byte reads that feed them, though
    // nothing uses the total.
    volatile uint32_t sink = 0;
    std::vector<uint8_t> copy;
    for (int32_t i = 0; i < archive->entryCount(); ++i) {
        const Zant::File::stcDsarcEntry* entry = archive->entry(i);
        if (entry == nullptr) __builtin_trap();
        sink = sink + static_cast<uint32_t>(archive->find(entry->name));
        copy.resize(entry->size);
        if (!archive->readAt(i, 0, entry->size, copy.data())) __builtin_trap();
        for (uint8_t byte : copy) sink = sink + byte;
        const int32_t key = archive->keyAt(i);
        sink = sink + static_cast<uint32_t>(archive->indexOfKey(static_cast<uint16_t>(key)));
        sink = sink + archive->sizeByKey(static_cast<uint16_t>(key));
    }
    // These fixed lookups run even for an archive of no entries, where the loop above does
    // nothing; a miss is no failure.
    for (const char* name : {"", "a", "SE/HIT.WAV"}) sink = sink + archive->size(name);
    sink = sink + static_cast<uint32_t>(archive->indexOfKey(0xFFFF));
    if (archive->entry(archive->entryCount()) != nullptr) __builtin_trap();
    return 0;
}
