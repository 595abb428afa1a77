// Map packs from outside bytes: the input is the member "map00102.lzs" of a
// map archive written around it, loaded in one call and by steps, and every
// entry the pack's directory names looked up with the bytes left to the
// image's end read through.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "file/file_mgr.h"
#include "game/rt560e/field/mappack/mappack.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tisk_fuzz.h"

namespace {

void Put(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A version-2 archive holding the one member.
std::vector<uint8_t> Archive(const uint8_t* data, size_t size) {
    const std::string name = "map00102.lzs";
    std::vector<uint8_t> out(28, 0);
    Put(out, 4, 2, 2);
    Put(out, 6, 1, 2);
    out.resize(28 + size);
    if (size > 0) std::memcpy(out.data() + 28, data, size);
    const size_t block = out.size();
    out.resize(block + 10 + name.size() + 1, 0);
    Put(out, block, static_cast<uint32_t>(name.size()), 2);
    Put(out, block + 2, 28, 4);
    Put(out, block + 6, static_cast<uint32_t>(size), 4);
    std::memcpy(out.data() + block + 10, name.data(), name.size());
    Put(out, 16, static_cast<uint32_t>(block - 28), 4);
    Put(out, 20, static_cast<uint32_t>(out.size() - block), 4);
    return out;
}

void Probe(const clsMapPack& pack) {
    volatile uint32_t sink = 0;
    for (const char* extension : {"hex", "HEX", "obf", "obf2", "chr", "chr5", "ob", ""}) {
        uint32_t left = 0;
        const uint8_t* entry = pack.mFindEntry(extension, &left);
        if (entry == nullptr) continue;
        for (uint32_t i = 0; i < left; i += 61) sink = sink + entry[i];
        if (left > 0) sink = sink + entry[left - 1];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tiskfuzz::StartFileSystem();
    static clsFileRegistry registry;
    g_FileRegistry = &registry;
    const std::vector<uint8_t> archive = Archive(data, size);
    const std::string path = tiskfuzz::WriteInput("MAP.dat", archive.data(), archive.size());

    static clsMapPack pack;
    pack.mClose();
    registry.mRemove(path.c_str());
    pack.mOpen(path.c_str());
    pack.mLoad(1, 2);
    Probe(pack);

    pack.mSetEntryName(1, 2);
    pack.mFree();
    pack.mSetMapNumber(1, 2);
    void* slot = nullptr;
    for (int32_t step = 0; step < 100000 && pack.mLoadStep(&slot) != 0; ++step) UpdateFile();
    Probe(pack);
    pack.mFree();
    return 0;
}
