// save_writer: writes and checks the game's save files in the user data
// folder of the environment (XDG_DATA_HOME), for the tests that kill a save
// part-way.
//
//   save_writer write slot|system SEED   writes Save_005.sav (a game work made
//                                        from SEED) or SystemSave.sav (option
//                                        25 = SEED); exit 0 written, 1 failed
//   save_writer fail slot|system SEED    the same with the file-size limit's
//                                        signal ignored, so a limit makes the
//                                        write fail instead of ending it
//   save_writer loop slot|system A B     writes A, B, A, ... until killed
//   save_writer check slot|system        loads the file; prints its SEED, exit
//                                        0, or exit 1 when it does not load
//   save_writer crew N                   in the game's own save folder: slot
//                                        N's crew 0 becomes a crew the ship
//                                        editor stored, of the roster's first
//                                        character; exit 0 rewritten, 1 not
//
// The last gives the end-to-end runs a stored crew, which the sample data's
// ship editor cannot build (it has no ship to board).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/savedata/save_files.h"
#include "platform/os/signal.h"
#include "platform/window/window.h"

namespace {

constexpr int32_t kSlot = 5;

// A game work that tells its seed: in its first word and in every byte of a
// pattern that compresses somewhat.
void FillWork(stcGameWork* work, uint32_t seed) {
    auto* bytes = reinterpret_cast<uint8_t*>(work);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < kGameWorkSize; ++i) {
        if (i % 64 == 0) state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>((state >> 16) + i % 7);
    }
    std::memcpy(bytes, &seed, sizeof seed);
}

bool Write(bool slot, uint32_t seed) {
    if (!slot) {
        stcSystemSaveData body;
        body.mOption(25) = static_cast<int8_t>(seed);
        return gWriteSystemSave(&body) == kSaveOk;
    }
    std::unique_ptr<stcGameWork> work(new stcGameWork());
    FillWork(work.get(), seed);
    stcSaveHeader header{};
    return gWriteSaveSlot(&header, *work, kSlot) == kSaveOk;
}

int Check(bool slot) {
    if (!slot) {
        stcSystemSaveData body;
        body.mOption(25) = -1;
        if (gReadSystemSave(&body) != kSaveOk || body.mOption(25) < 0) return 1;
        std::printf("%d\n", body.mOption(25));
        return 0;
    }
    std::unique_ptr<stcGameWork> work(new stcGameWork());
    if (gReadSaveSlot(work.get(), kSlot) != kSaveOk) return 1;
    uint32_t seed = 0;
    std::memcpy(&seed, work.get(), sizeof seed);
    std::unique_ptr<stcGameWork> expected(new stcGameWork());
    FillWork(expected.get(), seed);
    if (std::memcmp(static_cast<const void*>(work.get()), static_cast<const void*>(expected.get()), kGameWorkSize) != 0)
        return 1;
    std::printf("%u\n", seed);
    return 0;
}

// Crew 0 of the slot: kind 200 (stored by the ship editor) with the roster's
// first character as its one member; the slot keeps the header it had.
bool StoreCrew(int32_t slot) {
    std::unique_ptr<stcGameWork> work(new stcGameWork());
    if (slot < 1 || slot > 100 || gReadSaveSlot(work.get(), slot) != kSaveOk || work->rosterCount < 1) return false;
    std::unique_ptr<stcSaveListData[]> list(new stcSaveListData[101]());
    gScanSaveSlots(list.get(), 0);
    if (list[slot].mStatus != 0) return false;
    clsPirate& crew = work->pirates[0];
    crew.mKind = kPirateStoredCrewMark;
    crew.mMembers[0] = work->roster[0];
    crew.mMemberCount = 1;
    return gWriteSaveSlot(&list[slot].mHeader, *work, slot) == kSaveOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    const bool slot = std::strcmp(argv[2], "slot") == 0;
    Zant::Core::System::CWinTargetSystem system(platform::window::GetModuleHandle());
    g_WinTargetSystem = &system;
    if (mode == "crew") {
        if (!system.setUserFolder(kCompanyName, kProductTitle, 0)) return 2;
        return StoreCrew(std::atoi(argv[2])) ? 0 : 1;
    }
    if (!system.setUserFolder("Company", "Title", 0)) return 2;
    if (mode == "check") return Check(slot);
    if (argc < 4) return 2;
    const auto seed = static_cast<uint32_t>(std::atoi(argv[3]));
    if (mode == "write") return Write(slot, seed) ? 0 : 1;
    if (mode == "fail") return platform::os::IgnoreFileSizeLimitSignal() && Write(slot, seed) ? 0 : 1;
    if (mode == "loop" && argc == 5) {
        const auto other = static_cast<uint32_t>(std::atoi(argv[4]));
        for (uint64_t n = 0;; ++n) {
            Write(slot, n % 2 == 0 ? seed : other);
            if (n == 0) std::printf("written\n"), std::fflush(stdout);
        }
    }
    return 2;
}
