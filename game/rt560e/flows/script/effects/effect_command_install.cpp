// Puts the handlers of the screen, light, effect, effect-object, particle
// and trace-object groups into the command table. The operand types come
// from the one command list; a handler whose parameters do not match its
// command's operands does not compile.

#include "core/assert.h"
#include "game/rt560e/flows/script/effects/effect_handlers.h"
#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_decoder.h"

namespace {

// Answers, at compile time, whether a command code has a handler in this group of effects. This
// general form is what a code gets when no ZANT_FX_HANDLER line names it; it carries no kHandler,
// so code that reads kHandler must test kOwned first, as InstallIfOwned does.
template <int Op>
struct stcFxHandler {
    // False leaves the command's slot in the table as gBuildScriptCommandTable made it.
    static constexpr bool kOwned = false;
};

// Writes a full specialisation of stcFxHandler for one code. The type of kHandler is deduced from
// the function, so operand types are not checked here but later, when InstallIfOwned hands the
// pointer to the typed form. Naming one code twice is a redefinition and stops the build, while
// one function may serve several codes, as EffectNothing does.
#define ZANT_FX_HANDLER(op, fn)                                          \
    template <>                                                          \
    struct stcFxHandler<op> {                                            \
        static constexpr bool kOwned = true;                             \
        static constexpr auto kHandler = &Script::FxHandlers::fn;        \
    };

// A code holds the group in its high byte and the command within the group in its low byte, so
// 0x2816 is group 0x28, command 0x16. The order of these lines has no effect, but they must stand
// before the installer uses the codes. A code listed here that the command list lacks is not
// installed.
ZANT_FX_HANDLER(0x2800, FadeColour)
ZANT_FX_HANDLER(0x2810, Fade)
ZANT_FX_HANDLER(0x2816, WaveStart)
ZANT_FX_HANDLER(0x2817, WaveDrop)
ZANT_FX_HANDLER(0x2818, WaveStop)
ZANT_FX_HANDLER(0x2820, BgTextureColour)
ZANT_FX_HANDLER(0x2830, BgGradient)
ZANT_FX_HANDLER(0x2832, BgGradient2)
ZANT_FX_HANDLER(0x2834, BgGradientFlat)
ZANT_FX_HANDLER(0x2836, BgGradientDim)
ZANT_FX_HANDLER(0x2838, BgTileGrid)
ZANT_FX_HANDLER(0x283a, BgPattern1)
ZANT_FX_HANDLER(0x283c, BgPattern12)
ZANT_FX_HANDLER(0x2840, BgGradientRestore)
ZANT_FX_HANDLER(0x2850, BgGradientSave)
ZANT_FX_HANDLER(0x2860, CaptureOverlay)
ZANT_FX_HANDLER(0x2870, CaptureColour)
ZANT_FX_HANDLER(0x2880, Ripple)
ZANT_FX_HANDLER(0x2881, Ripple3D)
ZANT_FX_HANDLER(0x2882, RippleMove)
ZANT_FX_HANDLER(0x2883, RippleMove3D)
ZANT_FX_HANDLER(0x2886, RippleStop)
ZANT_FX_HANDLER(0x2887, RippleStopAll)
ZANT_FX_HANDLER(0x28f0, BgPattern16)
ZANT_FX_HANDLER(0x3700, Light1Restore)
ZANT_FX_HANDLER(0x3701, Light2Restore)
ZANT_FX_HANDLER(0x3710, Light1Set)
ZANT_FX_HANDLER(0x3711, Light2Set)
ZANT_FX_HANDLER(0x3c00, EffectAttach)
ZANT_FX_HANDLER(0x3c02, EffectRelease)
ZANT_FX_HANDLER(0x3c04, EffectReleaseAll)
ZANT_FX_HANDLER(0x3c10, EffectPlace)
ZANT_FX_HANDLER(0x3c12, EffectPlaceAt)
ZANT_FX_HANDLER(0x3c18, EffectPlaceRange)
ZANT_FX_HANDLER(0x3c1a, EffectPlaceFrom)
ZANT_FX_HANDLER(0x3c20, EffectPlaceOnActor)
ZANT_FX_HANDLER(0x3c22, EffectPlaceOnActorRange)
ZANT_FX_HANDLER(0x3c24, EffectPlaceOnActorAimed)
ZANT_FX_HANDLER(0x3c30, EffectDrawVariant)
ZANT_FX_HANDLER(0x3c40, EffectScale)
ZANT_FX_HANDLER(0x3c42, EffectScaleEased)
ZANT_FX_HANDLER(0x3c44, EffectScaleBy)
ZANT_FX_HANDLER(0x3c48, EffectScaleByEased)
ZANT_FX_HANDLER(0x3c64, EffectRotate)
ZANT_FX_HANDLER(0x3c66, EffectRotateEased)
ZANT_FX_HANDLER(0x3c68, EffectRotateBy)
ZANT_FX_HANDLER(0x3c6a, EffectRotateByEased)
ZANT_FX_HANDLER(0x3c6c, EffectAim)
ZANT_FX_HANDLER(0x3c70, EffectNodeRotate)
ZANT_FX_HANDLER(0x3c72, EffectNodeRotateEased)
ZANT_FX_HANDLER(0x3c74, EffectNodeRotateBy)
ZANT_FX_HANDLER(0x3c76, EffectNodeRotateByEased)
ZANT_FX_HANDLER(0x3c77, EffectNodeAim)
ZANT_FX_HANDLER(0x3c78, EffectRotationOrder)
ZANT_FX_HANDLER(0x3c80, EffectColour)
ZANT_FX_HANDLER(0x3c88, EffectColourEased)
ZANT_FX_HANDLER(0x3c90, EffectSpeed)
ZANT_FX_HANDLER(0x3c98, EffectHold)
ZANT_FX_HANDLER(0x3c9a, EffectShow)
ZANT_FX_HANDLER(0x3ca0, EffectDepth)
ZANT_FX_HANDLER(0x3ca5, EffectSelectOnly)
ZANT_FX_HANDLER(0x3cb0, EffectNothing)
ZANT_FX_HANDLER(0x3cb4, EffectNothing)
ZANT_FX_HANDLER(0x3cb8, EffectNodeScale)
ZANT_FX_HANDLER(0x3cba, EffectNodeScaleEased)
ZANT_FX_HANDLER(0x3cbc, EffectFollowAll)
ZANT_FX_HANDLER(0x3cbd, EffectFollowRotation)
ZANT_FX_HANDLER(0x3cbe, EffectFollowScale)
ZANT_FX_HANDLER(0x3cc0, EffectNothing)
ZANT_FX_HANDLER(0x3cc6, EffectFrame)
ZANT_FX_HANDLER(0x3cd6, EffectMaterialMode)
ZANT_FX_HANDLER(0x3cd8, EffectBillboard)
ZANT_FX_HANDLER(0x3cda, EffectAlpha)
ZANT_FX_HANDLER(0x3cdc, EffectAlphaEased)
ZANT_FX_HANDLER(0x3cde, EffectBlend)
ZANT_FX_HANDLER(0x3cf0, EffectBankLoad)
ZANT_FX_HANDLER(0x3cf4, EffectBankDecode)
ZANT_FX_HANDLER(0x3cf8, EffectBankRelease)
ZANT_FX_HANDLER(0x3cfc, EffectBankReleaseDecoded)
ZANT_FX_HANDLER(0x3cfd, EffectBankReleaseGroup)
ZANT_FX_HANDLER(0x4140, EffObjMove)
ZANT_FX_HANDLER(0x4148, EffObjStop)
ZANT_FX_HANDLER(0x4170, EffObjMoveCurve)
ZANT_FX_HANDLER(0x4180, EffObjMoveArc)
ZANT_FX_HANDLER(0x41a0, EffObjMoveTo)
ZANT_FX_HANDLER(0x41a1, EffObjMoveToEased)
ZANT_FX_HANDLER(0x4400, ParticleSetup)
ZANT_FX_HANDLER(0x4410, ParticleColour)
ZANT_FX_HANDLER(0x4418, ParticleColourFade)
ZANT_FX_HANDLER(0x4420, ParticleDrawMode)
ZANT_FX_HANDLER(0x4428, ParticleTimeStep)
ZANT_FX_HANDLER(0x4430, ParticleSpawnArea)
ZANT_FX_HANDLER(0x4438, ParticleSphere)
ZANT_FX_HANDLER(0x4439, ParticleMotion)
ZANT_FX_HANDLER(0x4440, ParticleSpin)
ZANT_FX_HANDLER(0x4450, ParticleDepthBias)
ZANT_FX_HANDLER(0x4480, ParticleEmitAt)
ZANT_FX_HANDLER(0x4482, ParticleEmit)
ZANT_FX_HANDLER(0x4490, ParticleEmitDir)
ZANT_FX_HANDLER(0x44a0, ParticleEmitFull)
ZANT_FX_HANDLER(0x44b0, ParticleTrail)
ZANT_FX_HANDLER(0x44b5, ParticleTrailAt)
ZANT_FX_HANDLER(0x44c0, ParticleStop)
ZANT_FX_HANDLER(0x44c8, ParticleClear)
ZANT_FX_HANDLER(0x44d0, ParticleSizeScale)
ZANT_FX_HANDLER(0x44d2, ParticleSizeScaleEased)
ZANT_FX_HANDLER(0x44d4, ParticleScale)
ZANT_FX_HANDLER(0x44d6, ParticleScaleEased)
ZANT_FX_HANDLER(0x44d8, ParticleRotateBy)
ZANT_FX_HANDLER(0x44da, ParticleRotateByEased)
ZANT_FX_HANDLER(0x44dc, ParticleRotateTo)
ZANT_FX_HANDLER(0x44de, ParticleRotateToEased)
ZANT_FX_HANDLER(0x44df, ParticleResetPools)
ZANT_FX_HANDLER(0x6c00, TraceAttach)
ZANT_FX_HANDLER(0x6c04, TraceAttachKeep)
ZANT_FX_HANDLER(0x6c08, TraceDetach)
ZANT_FX_HANDLER(0x6c10, TraceRotateBy)
ZANT_FX_HANDLER(0x6c14, TraceRotateTo)
ZANT_FX_HANDLER(0x6c18, TraceRotateByEased)
ZANT_FX_HANDLER(0x6c1c, TraceRotateToEased)
ZANT_FX_HANDLER(0x6c20, TraceRotationOrder)
ZANT_FX_HANDLER(0x6c40, TraceScaleTo)
ZANT_FX_HANDLER(0x6c44, TraceScaleBy)
ZANT_FX_HANDLER(0x6c48, TraceScaleToEased)
ZANT_FX_HANDLER(0x6c4c, TraceScaleByEased)
ZANT_FX_HANDLER(0x6c60, TraceFollowRotation)

#undef ZANT_FX_HANDLER

int32_t g_FxInstalled = 0;

// Replaces the table entry of one command with a form that calls the handler. Op and the operand
// types T come together from the command list, and the slot is found by searching
// g_ScriptCommandCodes, whose index is shared with g_ScriptCommandTable. If no entry equals Op,
// the loop runs out and neither the table nor the count changes.
template <int Op, class... T>
void InstallIfOwned() {
    // The test must be if constexpr: for a code without a handler the body is dropped before it is
    // compiled, and the missing kHandler does no harm.
    if constexpr (stcFxHandler<Op>::kOwned) {
        using Form = Script::clsTypedCommandForm<Script::clsScriptDecoder, T...>;
        // A linear search for every owned command is affordable because the whole installation
        // runs once.
        for (int32_t i = 0; i < kScriptCommandCount; ++i) {
            if (Script::g_ScriptCommandCodes[i] != Op) continue;
            // The old form is released before the pointer is overwritten; afterwards nothing here
            // could reach it any more.
            Script::gScriptTableSlotRelease(&Script::g_ScriptCommandTable[i]);
            // The form is given the two halves of the code: 0x3c10 becomes group 0x3c (60) and
            // command 0x10 (16).
            Script::g_ScriptCommandTable[i] = new Form(Op >> 8, Op & 255, stcFxHandler<Op>::kHandler);
            ZANT_ASSERT(Script::g_ScriptCommandTable[i] != nullptr);
            // Counts filled slots, not calls, so an owned code that was not found does not add to
            // it.
            ++g_FxInstalled;
            // Stops at the first match, so a single slot per code is replaced.
            return;
        }
    }
}

}  // namespace

void gInstallScriptEffectCommands() {
    // Guards the table against a second run, which would build it again and count the same
    // handlers twice. The flag is set before the work starts.
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The table has to be built first, because the installs below release and replace forms that
    // already sit in its slots.
    Script::gBuildScriptCommandTable();
    using namespace Script::Code;
// Turns a list entry into one InstallIfOwned call. The handler argument is ignored, since the
// function comes from stcFxHandler. __VA_OPT__ adds the comma only when operands follow, so a
// command without operands becomes InstallIfOwned<opcode> with an empty T.
#define ZANT_FX_INSTALL(opcode, handler, ...) InstallIfOwned<opcode __VA_OPT__(, ) __VA_ARGS__>();
    ZANT_SCRIPT_COMMAND_LIST(ZANT_FX_INSTALL)
#undef ZANT_FX_INSTALL
}
