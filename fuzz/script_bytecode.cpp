// Raw bytecode from outside bytes: the first 16 bytes fill four registers,
// the rest is one script's code, decoded command by command with the game's
// command table until it ends (at most 4096 commands).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/game/script/script_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    // A copy of exactly the code, so that any read past it is caught.
    std::vector<uint8_t> code(data + 16, data + size);
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    std::memcpy(work.Registers, data, 16);
    work.Cursor = code.data();
    work.CodeEnd = code.data() + code.size();
    for (int32_t i = 0; i < 4096; ++i) {
        int32_t ended = 0;
        script.mDecoder.mDecode(&ended, &work);
        if (ended != 0) break;
        if (work.Cursor < code.data() || work.Cursor > work.CodeEnd) __builtin_trap();
    }
    return 0;
}
