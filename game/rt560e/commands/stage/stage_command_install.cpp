// Puts the handlers of the camera, map, cursor and battle groups into the command
// table. The operand types come from the one command list; a handler whose
// parameters do not match its command's operands does not compile.

#include "core/assert.h"
#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/commands/stage/stage_handlers.h"

namespace {

// The answer for every opcode this file does not list: not owned, and no kHandler member at all.
template <int Op>
struct stcStageHandler {
    static constexpr bool kOwned = false;
};

// Each use makes a full specialisation for one opcode, so listing an opcode twice does not
// compile. The uses must stand before the installer is instantiated from the command list, or the
// general template would be picked.
#define ZANT_STAGE_HANDLER(op, fn)                                       \
    template <>                                                          \
    struct stcStageHandler<op> {                                         \
        static constexpr bool kOwned = true;                             \
        static constexpr auto kHandler = &Script::StageHandlers::fn;     \
    };

// The high byte of an opcode is its group and the low byte its number within the group: 0x3268 is
// command 0x68 of group 0x32.
ZANT_STAGE_HANDLER(0x3200, CameraFollow)
ZANT_STAGE_HANDLER(0x3210, CameraTarget)
ZANT_STAGE_HANDLER(0x3220, CameraTargetEased)
ZANT_STAGE_HANDLER(0x3230, CameraDistance)
ZANT_STAGE_HANDLER(0x3240, CameraDistanceEased)
ZANT_STAGE_HANDLER(0x3250, CameraLens)
ZANT_STAGE_HANDLER(0x3258, CameraLensEased)
ZANT_STAGE_HANDLER(0x325c, CameraStopAngles)
ZANT_STAGE_HANDLER(0x3260, CameraAddAngles)
ZANT_STAGE_HANDLER(0x3268, CameraSetAngles)
ZANT_STAGE_HANDLER(0x326a, CameraSetAnglesEased)
ZANT_STAGE_HANDLER(0x3270, CameraSetAnglesPlain)
ZANT_STAGE_HANDLER(0x3280, CameraAddAnglesEased)
ZANT_STAGE_HANDLER(0x3290, CameraResetAngles)
ZANT_STAGE_HANDLER(0x32a0, CameraShake)
ZANT_STAGE_HANDLER(0x32a8, CameraShakeTurn)
ZANT_STAGE_HANDLER(0x32d4, CameraSave)
ZANT_STAGE_HANDLER(0x32d6, CameraRestore)
ZANT_STAGE_HANDLER(0x32dc, CameraSaveB)
ZANT_STAGE_HANDLER(0x32de, CameraRestoreB)
ZANT_STAGE_HANDLER(0x32e0, CameraFloorDistance)
ZANT_STAGE_HANDLER(0x5000, MapEnter)
ZANT_STAGE_HANDLER(0x5008, MapLoad)
ZANT_STAGE_HANDLER(0x5010, FloorBuild)
ZANT_STAGE_HANDLER(0x5018, MapFree)
ZANT_STAGE_HANDLER(0x5020, MapColour)
ZANT_STAGE_HANDLER(0x5030, MapColourMode)
ZANT_STAGE_HANDLER(0x5040, MapGridAtActor)
ZANT_STAGE_HANDLER(0x5048, MapGridAt)
ZANT_STAGE_HANDLER(0x5050, MapGridClear)
ZANT_STAGE_HANDLER(0x5060, MapColourByte)
ZANT_STAGE_HANDLER(0x5070, MapReload)
ZANT_STAGE_HANDLER(0x5074, MapStage)
ZANT_STAGE_HANDLER(0x5a00, CursorShow)
ZANT_STAGE_HANDLER(0x5a10, CursorMove)
ZANT_STAGE_HANDLER(0x5a20, CursorKeep)
ZANT_STAGE_HANDLER(0x5a24, CursorBringBack)
ZANT_STAGE_HANDLER(0x5a28, CursorKeepStart)
ZANT_STAGE_HANDLER(0x5a30, CursorFacing)
ZANT_STAGE_HANDLER(0x7220, BattlePopups)
ZANT_STAGE_HANDLER(0x7226, BattlePopupsRest)
ZANT_STAGE_HANDLER(0x7228, BattleHit)
ZANT_STAGE_HANDLER(0x7250, BattleNothing)
ZANT_STAGE_HANDLER(0x7254, BattleNothing)
ZANT_STAGE_HANDLER(0x7260, BattleMerge)
ZANT_STAGE_HANDLER(0x7264, BattleCombine)
ZANT_STAGE_HANDLER(0x7268, BattleCombineTargets)
ZANT_STAGE_HANDLER(0x72f0, BattleAllMirrors)

#undef ZANT_STAGE_HANDLER

template <int Op, class... T>
void InstallStageIfOwned() {
    // It has to be a compile-time test: the general template has no kHandler, so the body could
    // not be compiled for an opcode that is not owned.
    if constexpr (stcStageHandler<Op>::kOwned) {
        using Form = Script::clsTypedCommandForm<Script::clsScriptDecoder, T...>;
        // The code array and the form table run in parallel, so the index where the code is found
        // is also the slot to replace. If the code is not found, nothing is installed.
        for (int32_t i = 0; i < kScriptCommandCount; ++i) {
            if (Script::g_ScriptCommandCodes[i] != Op) continue;
            // The old form is released before its slot is overwritten, since the table's pointer
            // to it is lost afterwards.
            Script::gScriptTableSlotRelease(&Script::g_ScriptCommandTable[i]);
            // Opcode 0x5a24 is split into 0x5a and 0x24. The constructor takes the handler as a
            // pointer typed by the operands T, which is where a mismatch stops the build.
            Script::g_ScriptCommandTable[i] = new Form(Op >> 8, Op & 255, stcStageHandler<Op>::kHandler);
            ZANT_ASSERT(Script::g_ScriptCommandTable[i] != nullptr);
            return;
        }
    }
}

}  // namespace

// Runs once; the static flag turns later calls into no-ops. The table is built first, because the
// installers put their forms into slots that must already be there.
void gInstallScriptStageCommands() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Script::gBuildScriptCommandTable();
    using namespace Script::Code;
// The handler name from the list is dropped, as this file's own specialisations supply it.
// __VA_OPT__ adds the comma only when operand types follow, so a command without operands still
// expands to a valid template argument list.
#define ZANT_STAGE_INSTALL(opcode, handler, ...) InstallStageIfOwned<opcode __VA_OPT__(, ) __VA_ARGS__>();
    ZANT_SCRIPT_COMMAND_LIST(ZANT_STAGE_INSTALL)
#undef ZANT_STAGE_INSTALL
}
