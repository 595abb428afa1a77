// Puts the handlers of the sound group into the command table. The operand
// types come from the one command list; a handler whose parameters do not
// match its command's operands does not compile.

#include "core/assert.h"
#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/sound/sound_commands.h"

namespace {

// The default for an opcode outside this group. It has no kHandler, so it may only be asked for
// kOwned.
template <int Op>
struct stcSoundHandler {
    static constexpr bool kOwned = false;
};

// Marks one opcode as owned and names its handler. The specialisations have to stand before the
// install list below, which instantiates the template for its opcodes.
#define ZANT_SOUND_HANDLER(op, fn)                                   \
    template <>                                                      \
    struct stcSoundHandler<op> {                                     \
        static constexpr bool kOwned = true;                         \
        static constexpr auto kHandler = &Script::SoundHandlers::fn; \
    };

ZANT_SOUND_HANDLER(0x4600, BgmLoad)
ZANT_SOUND_HANDLER(0x4602, BgmLoadArg)
ZANT_SOUND_HANDLER(0x4604, BgmPlayWhenReady)
ZANT_SOUND_HANDLER(0x4606, BgmPlay)
ZANT_SOUND_HANDLER(0x4608, BgmVolume)
ZANT_SOUND_HANDLER(0x460a, Nothing8)
ZANT_SOUND_HANDLER(0x460c, BgmClearArg)
ZANT_SOUND_HANDLER(0x4610, SePlay)
ZANT_SOUND_HANDLER(0x4612, SePlayPitch)
ZANT_SOUND_HANDLER(0x4618, SeStop)
ZANT_SOUND_HANDLER(0x461c, Nothing8And16)
ZANT_SOUND_HANDLER(0x461d, SeStopAll)
ZANT_SOUND_HANDLER(0x4620, MsgVoiceLoad)
ZANT_SOUND_HANDLER(0x4622, MsgVoicePlay)
ZANT_SOUND_HANDLER(0x4624, MsgVoiceStop)
ZANT_SOUND_HANDLER(0x4626, MsgVoiceStart)
ZANT_SOUND_HANDLER(0x4630, VoicePlay)
ZANT_SOUND_HANDLER(0x4632, VoiceChara)
ZANT_SOUND_HANDLER(0x4634, VoiceChara)
ZANT_SOUND_HANDLER(0x4636, VoiceSelected)
ZANT_SOUND_HANDLER(0x4638, Nothing)
ZANT_SOUND_HANDLER(0x4640, Nothing16)
ZANT_SOUND_HANDLER(0x4642, BgmPirate)
ZANT_SOUND_HANDLER(0x4643, CrewStub)
ZANT_SOUND_HANDLER(0x4644, NothingS8And16)
ZANT_SOUND_HANDLER(0x4646, NothingS8And16)
ZANT_SOUND_HANDLER(0x4648, SePlayPitch2)
ZANT_SOUND_HANDLER(0x4650, BgmByStory)
ZANT_SOUND_HANDLER(0x4660, MsgVoiceRandom)

#undef ZANT_SOUND_HANDLER

template <int Op, class... T>
void InstallSoundIfOwned() {
    // if constexpr drops the body for opcodes of other groups, which have no kHandler to name; a
    // plain if would not compile.
    if constexpr (stcSoundHandler<Op>::kOwned) {
        using Form = Script::clsTypedCommandForm<Script::clsScriptDecoder, T...>;
        // The table is not indexed by opcode: the position is looked up in the code list, which
        // runs parallel to it. An opcode missing there installs nothing.
        for (int32_t i = 0; i < kScriptCommandCount; ++i) {
            if (Script::g_ScriptCommandCodes[i] != Op) continue;
            // The slot's earlier entry is released before the pointer is overwritten.
            Script::gScriptTableSlotRelease(&Script::g_ScriptCommandTable[i]);
            // The opcode is split into its two bytes: 0x4612 becomes 0x46 and 0x12.
            Script::g_ScriptCommandTable[i] = new Form(Op >> 8, Op & 255, stcSoundHandler<Op>::kHandler);
            ZANT_ASSERT(Script::g_ScriptCommandTable[i] != nullptr);
            return;
        }
    }
}

}  // namespace

void gInstallScriptSoundCommands() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Must come before the installs, which replace entries of the built table.
    Script::gBuildScriptCommandTable();
    using namespace Script::Code;
// Only the opcode and operand types are used; the list's handler column is ignored. __VA_OPT__
// leaves out the comma for commands without operands.
#define ZANT_SOUND_INSTALL(opcode, handler, ...) InstallSoundIfOwned<opcode __VA_OPT__(, ) __VA_ARGS__>();
    ZANT_SCRIPT_COMMAND_LIST(ZANT_SOUND_INSTALL)
#undef ZANT_SOUND_INSTALL
}
