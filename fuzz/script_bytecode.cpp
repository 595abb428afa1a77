// Raw bytecode from outside bytes: the first 16 bytes fill four registers,
// the rest is one script's code, decoded command by command until it ends
// (at most 4096 commands). The command table is the program's, every command
// group installed as the start-up installs them (with the game's hooks), and
// the work is set up as the interpreter sets up a started script: its code's
// start and end bound every jump.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/flows/script/script_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        gInstallGameHooks();
        return true;
    }();
    (void)installed;
    if (size < 16) return 0;
    // A copy of exactly the code, so that any read past it is caught.
    std::vector<uint8_t> code(data + 16, data + size);
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    std::memcpy(work.Registers, data, 16);
    work.Cursor = code.data();
    work.CodeStart = work.Cursor;
    work.CodeEnd = code.data() + code.size();
    for (int32_t i = 0; i < 4096; ++i) {
        int32_t ended = 0;
        script.mDecoder.mDecode(&ended, &work);
        if (ended != 0) break;
        if (work.Cursor < work.CodeStart || work.Cursor > work.CodeEnd) __builtin_trap();
    }
    return 0;
}
