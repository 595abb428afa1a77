// Save files from outside bytes, read as the game reads them from its
// SaveData folder: a slot file loaded and scanned, and SystemSave.sav read.
// The first byte chooses what the rest is: 0 a slot file as it stands, 1
// patches over a sound slot file, 2 a system save as it stands, 3 patches
// over a sound system save. A patch is 8 bytes: a little-endian offset
// (taken modulo the file's size) and 4 bytes written there. Whatever the
// bytes, the results are the documented codes, a refused file leaves its
// target as it was, a file there is listed as a save or as damaged (never as
// an empty slot), a listed header ends its texts within their fields, and a
// damaged system save is removed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/system/win_target_system.h"
#include "core/text/utf.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/savedata/save_files.h"
#include "platform/os/file.h"
#include "platform/window/window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSlot = 5;
fs::path g_folder;

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
}

// The user data folder: one of this run's own, on the memory file system
// when there is one.
void UseOwnUserFolder() {
    static Zant::Core::System::CWinTargetSystem* system = [] {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        g_folder = base / ("zant-fuzz-save-" + std::to_string(stamp));
        fs::create_directories(g_folder / "SaveData");
        std::atexit(&RemoveFolder);
        auto* made = new Zant::Core::System::CWinTargetSystem(platform::window::GetModuleHandle());
        Zant::Core::Utf8ToUtf16(g_folder.c_str(), made->userFolder, sizeof made->userFolder / sizeof made->userFolder[0]);
        return made;
    }();
    g_WinTargetSystem = system;
}

std::string SlotPath() { return (g_folder / "SaveData" / "Save_005.sav").string(); }
std::string SystemPath() { return (g_folder / "SaveData" / "SystemSave.sav").string(); }

std::vector<uint8_t> ReadWhole(const std::string& path) {
    namespace os = platform::os;
    std::vector<uint8_t> bytes;
    os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kRead, os::FileDisposition::kOpenExisting);
    if (file == nullptr) return bytes;
    uint64_t size = 0;
    os::GetFileSize(file, &size);
    bytes.resize(size);
    size_t read = 0;
    os::ReadFile(file, bytes.data(), bytes.size(), &read);
    os::CloseFile(file);
    bytes.resize(read);
    return bytes;
}

void WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
    namespace os = platform::os;
    os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kWrite, os::FileDisposition::kCreateAlways);
    if (file == nullptr) __builtin_trap();
    size_t written = 0;
    if (size != 0 && (!os::WriteFile(file, data, size, &written) || written != size)) __builtin_trap();
    os::CloseFile(file);
}

// The sound files the patches go over, written once by the game's writers.
const std::vector<uint8_t>& SoundFile(bool slot) {
    static const std::vector<uint8_t> slotFile = [] {
        static stcGameWork work;
        work.leaderLevel = 12;
        stcSaveHeader header{};
        if (gWriteSaveSlot(&header, work, kSlot) != kSaveOk) __builtin_trap();
        return ReadWhole(SlotPath());
    }();
    static const std::vector<uint8_t> systemFile = [] {
        const stcSystemSaveData body;
        if (gWriteSystemSave(&body) != kSaveOk) __builtin_trap();
        return ReadWhole(SystemPath());
    }();
    return slot ? slotFile : systemFile;
}

std::vector<uint8_t> Patched(const std::vector<uint8_t>& sound, const uint8_t* data, size_t size) {
    std::vector<uint8_t> file = sound;
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint32_t offset = Zant::Core::ReadU32(data + at) % static_cast<uint32_t>(file.size() - 3);
        std::memcpy(file.data() + offset, data + at + 4, 4);
    }
    return file;
}

bool EndsWithin(const char (&text)[128]) { return std::memchr(text, 0, sizeof text) != nullptr; }

void ReadSlot(const std::vector<uint8_t>& file) {
    WriteWhole(SlotPath(), file.data(), file.size());
    static std::unique_ptr<stcGameWork> target(new stcGameWork());
    static std::vector<uint8_t> sentinel(kGameWorkSize, 0xA5);
    std::memcpy(static_cast<void*>(target.get()), sentinel.data(), kGameWorkSize);
    const int32_t result = gReadSaveSlot(target.get(), kSlot);
    if (result != kSaveOk && result != kSaveFailed && result != kSaveDamaged) __builtin_trap();
    if (result != kSaveOk && std::memcmp(static_cast<const void*>(target.get()), sentinel.data(), kGameWorkSize) != 0)
        __builtin_trap();

    static std::vector<stcSaveListData> list(kSaveSlotCount);
    gScanSaveSlots(list.data(), 1);
    const stcSaveListData& row = list[kSlot];
    // The file is there: listed as a save or as damaged, never as empty.
    if (row.mScanState != 2 || row.mSlot != kSlot || (row.mStatus != kSaveSlotValid && row.mStatus != kSaveSlotDamaged))
        __builtin_trap();
    if (row.mStatus == 0 && (!EndsWithin(row.mHeader.mTitle) || !EndsWithin(row.mHeader.mSubtitle))) __builtin_trap();
}

void ReadSystem(const std::vector<uint8_t>& file) {
    WriteWhole(SystemPath(), file.data(), file.size());
    const stcSystemSaveData defaults(4);
    stcSystemSaveData target = defaults;
    const int32_t result = gReadSystemSave(&target);
    if (result != kSaveOk && result != kSaveDamaged && result != kSystemSaveWrongSize) __builtin_trap();
    if (result != kSaveOk) {
        if (std::memcmp(&target, &defaults, sizeof target) != 0) __builtin_trap();
        if (fs::exists(SystemPath())) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseOwnUserFolder();
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 4;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    const bool slot = mode < 2;
    const bool patched = mode % 2 == 1;
    const std::vector<uint8_t> file =
        patched ? Patched(SoundFile(slot), rest, length) : std::vector<uint8_t>(rest, rest + length);
    if (slot) ReadSlot(file);
    else ReadSystem(file);
    return 0;
}
