// Loading a battle map pack of 1 MiB unpacked in one call (the archive read
// twice through the file manager, the image unpacked and its directory
// indexed) beside what a competent user would write: the member's bytes read
// with a plain stream and unpacked once by the same LZS decoder.
//
// The project's work and the peer's run by turns; the benchmark reports
// both medians and `ratio`, project / peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/by_turns.h"
#include "file/file_mgr.h"
#include "game/rt560e/field/mappack/mappack.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/utility/tov_utility_lzs.h"

namespace {

// Builds a synthetic map pack and times two ways of loading it from disk. The data passes through
// three nested layers, each made by its own function: the raw image with its directory, the LZS
// member, and the archive around it, which is written to a temporary folder. Both sides then read
// that same file, and a shared success flag ties each timing to a correct result. The working
// directory, the file system and the registry pointer are process-wide, so they are set up before
// the loads and undone afterwards.
constexpr uint32_t kImageSize = 1u << 20;
constexpr uint32_t kEntries = 16;

// Writes the low bytes of v in little-endian order, so 0x1234 in two bytes becomes 34 12. The
// buffer must already reach at + bytes, and bytes must not exceed 4, the width of v.
void Put(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A pack image of 16 entries filling 1 MiB with terrain-like data: runs of
// repeated records with a little noise, as heights and grids are.
std::vector<uint8_t> MakeImage() {
    std::vector<uint8_t> image(kImageSize, 0);
    Put(image, 0, kEntries, 4);
    const uint32_t dataStart = 16 + 32 * kEntries;
    // With data starting at 16 + 32 * 16 = 528, each entry gets (1048576 - 528) / 16 = 65503
    // bytes, with no remainder.
    const uint32_t each = (kImageSize - dataStart) / kEntries;
    for (uint32_t i = 0; i < kEntries; ++i) {
        const size_t record = 16 + 32 * i;
        // Offsets count from the end of the directory, so entry 0 is at 0 and entry 1 at 65503.
        Put(image, record, i * each, 4);
        const std::string name = "map00102.e" + std::to_string(i);
        std::memcpy(&image[record + 4], name.data(), name.size());
    }
    // The fixed seed gives every run the same bytes, and so the same compression work.
    std::mt19937 random(7);
    for (uint32_t at = dataStart; at < kImageSize; ++at) {
        image[at] = random() % 16 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(at / 64);
    }
    return image;
}

std::vector<uint8_t> MakeMember(const std::vector<uint8_t>& image) {
    // The first call, without an output buffer, only yields the packed size; the second fills the
    // buffer after four bytes left zero, which the peer skips.
    const int64_t size = gLzsEncode(image.data(), image.size(), nullptr, 0);
    std::vector<uint8_t> member(4 + static_cast<size_t>(size), 0);
    gLzsEncode(image.data(), image.size(), member.data() + 4, static_cast<uint64_t>(size));
    return member;
}

std::vector<uint8_t> MakeArchive(const std::vector<uint8_t>& member) {
    const std::string name = "map00102.lzs";
    std::vector<uint8_t> out(28, 0);
    Put(out, 4, 2, 2);
    Put(out, 6, 1, 2);
    out.resize(28 + member.size());
    std::memcpy(out.data() + 28, member.data(), member.size());
    // Taken before the resize, this is where the directory starts: 10 fixed bytes, the
    // 12-character name and a zero, 23 in all.
    const size_t block = out.size();
    out.resize(block + 10 + name.size() + 1, 0);
    Put(out, block, static_cast<uint32_t>(name.size()), 2);
    Put(out, block + 2, 28, 4);
    Put(out, block + 6, static_cast<uint32_t>(member.size()), 4);
    std::memcpy(out.data() + block + 10, name.data(), name.size());
    Put(out, 16, static_cast<uint32_t>(block - 28), 4);
    Put(out, 20, static_cast<uint32_t>(out.size() - block), 4);
    return out;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MapPackLoad(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zant-mappack-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder / "Data/DATA");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The archive path is opened relative to the working directory, so both the writer and the
    // loaders land in the temporary folder.
    std::filesystem::current_path(folder);
    const std::vector<uint8_t> member = MakeMember(MakeImage());
    const std::vector<uint8_t> archive = MakeArchive(member);
    {
        std::ofstream out(kMapPackArchivePath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }
    const FileInitParams params = {64, 1, 2, 1, nullptr};
    InitFile(&params);
    {
        clsFileRegistry registry;
        g_FileRegistry = &registry;
        clsMapPack pack;
        pack.mOpen();
        std::vector<uint8_t> read(member.size());
        std::vector<uint8_t> unpacked(kImageSize);
        bool ok = true;
        auto project = [&] {
            const auto start = std::chrono::steady_clock::now();
            // Once a load fails, the short circuit skips the later ones, so their times mean
            // nothing and the run is reported as an error.
            ok = ok && !pack.mLoad(1, 2) && pack.mFindEntry("e15") != nullptr;
            return Seconds(start);
        };
        auto peer = [&] {
            const auto start = std::chrono::steady_clock::now();
            std::ifstream in(kMapPackArchivePath, std::ios::binary);
            // 28 is the member's offset in MakeArchive, so the peer needs no directory lookup.
            in.seekg(28);
            in.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(read.size()));
            ok = ok && gLzsDecode(read.data() + 4, read.size() - 4, unpacked.data(), unpacked.size()) ==
                           static_cast<int32_t>(kImageSize);
            return Seconds(start);
        };
        bench::CompareTurns(state, project, peer, 1);
        if (!ok) state.SkipWithError("a load failed");
        pack.mClose();
        // The registry is a local of this block, so the global pointer must be cleared before it
        // goes out of scope.
        g_FileRegistry = nullptr;
    }
    TermFile();
    // Leave the folder before deleting it, since some systems refuse to remove a current
    // directory.
    std::filesystem::current_path(previous);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_MapPackLoad)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
