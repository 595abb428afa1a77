// Puts the handlers of the character action, motion, moving-object,
// character and character-object groups into the command table. The
// operand types come from the one command list; a handler whose parameters
// do not match its command's operands does not compile.

#include "core/assert.h"
#include "game/rt560e/flows/script/chara/chara_handlers.h"
#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_decoder.h"

namespace {

// The commands that do nothing: they decode their operands and go on.
template <class... T>
int32_t CharaNoOperation(Script::clsScriptDecoder*, Script::stcScriptCallContext*,
                         typename Script::stcOperand<T>::Value...) {
    // Answers 1 like the handlers that do not wait, so the script moves on. The operands are
    // unnamed, but they stay in the signature because the typed form needs a function that takes
    // every operand it decoded.
    return 1;
}

// The primary template is the answer for every opcode without a specialisation below. It lets the
// install walk cover the whole command list and leave the commands of other groups untouched.
template <int Op>
struct stcCharaHandler {
    static constexpr int kKind = 0;  // 0 not ours, 1 a handler, 2 no operation
};

// Each use writes one full specialisation, so naming the same opcode twice is a redefinition error
// and not a silent override. The auto constant keeps the handler's exact function type, which is
// what the typed form is later checked against.
#define ZANT_CHARA_HANDLER(op, fn)                                       \
    template <>                                                          \
    struct stcCharaHandler<op> {                                         \
        static constexpr int kKind = 1;                                  \
        static constexpr auto kHandler = &Script::CharaHandlers::fn;     \
    };
// Kind 2 has no kHandler member, so code may name kHandler only in a branch that is compiled for
// kind 1.
#define ZANT_CHARA_NOTHING(op)                                           \
    template <>                                                          \
    struct stcCharaHandler<op> {                                         \
        static constexpr int kKind = 2;                                  \
    };

// The order of these lines has no effect, but all of them must come before the first use of
// InstallCharaIfOwned for their opcode. An opcode given here takes effect only if the command list
// also contains it, because the list drives the installation.
ZANT_CHARA_HANDLER(0x6400, CopyDisplayPlace)
ZANT_CHARA_HANDLER(0x6402, SetClassPlace)
ZANT_CHARA_HANDLER(0x6403, SetItemPlace)
ZANT_CHARA_HANDLER(0x6404, WeaponClassPlace)
ZANT_CHARA_HANDLER(0x6406, CopyDisplayPlaceUnscaled)
ZANT_CHARA_HANDLER(0x640a, WaitAnimLoaded)
ZANT_CHARA_HANDLER(0x640d, RequestModel)
ZANT_CHARA_HANDLER(0x640e, WaitModel)
ZANT_CHARA_HANDLER(0x640f, ReleaseModels)
ZANT_CHARA_HANDLER(0x6410, Appearance)
ZANT_CHARA_HANDLER(0x6412, WeaponIconPlace)
ZANT_CHARA_HANDLER(0x6414, AppearanceHigh)
ZANT_CHARA_HANDLER(0x6418, GenerateEnemyFirst)
ZANT_CHARA_HANDLER(0x6419, GenerateEnemySecond)
ZANT_CHARA_HANDLER(0x641c, LooksFromUnit)
ZANT_CHARA_HANDLER(0x6420, ResetSelected)
ZANT_CHARA_HANDLER(0x6422, ResetEventActors)
ZANT_CHARA_HANDLER(0x6424, ReleaseUnit)
ZANT_CHARA_HANDLER(0x6428, ResetEveryone)
ZANT_CHARA_HANDLER(0x6430, SetVariant)
ZANT_CHARA_HANDLER(0x6438, SetSecondVariant)
ZANT_CHARA_HANDLER(0x643a, SetColourVariant)
ZANT_CHARA_HANDLER(0x6440, EditorPose)
ZANT_CHARA_HANDLER(0x6460, SizeFlag)
ZANT_CHARA_HANDLER(0x6468, AnimMode)
ZANT_CHARA_HANDLER(0x646a, DisplayByteA)
ZANT_CHARA_HANDLER(0x6470, ShadowMode)
ZANT_CHARA_HANDLER(0x6478, DisplayFactors)
ZANT_CHARA_HANDLER(0x647c, DisplayFactorsTimed)
ZANT_CHARA_HANDLER(0x6480, Colour)
ZANT_CHARA_HANDLER(0x6482, Alpha)
ZANT_CHARA_HANDLER(0x6484, ColourOutsiders)
ZANT_CHARA_HANDLER(0x6488, Show)
ZANT_CHARA_HANDLER(0x6490, DrawOrder)
ZANT_CHARA_HANDLER(0x6492, DrawOrderFollow)
ZANT_CHARA_HANDLER(0x64a0, WeaponLayerItem)
ZANT_CHARA_HANDLER(0x64a2, WeaponLayerBits)
ZANT_CHARA_HANDLER(0x64a4, WeaponLayerAnims)
ZANT_CHARA_HANDLER(0x64a8, NewGear)
ZANT_CHARA_HANDLER(0x64ac, ItemWorldLevel)
ZANT_CHARA_HANDLER(0x64b0, DisplayByteB)
ZANT_CHARA_HANDLER(0x64b4, Follow)
ZANT_CHARA_HANDLER(0x64b8, Unfollow)
ZANT_CHARA_HANDLER(0x64c0, Fallen)
ZANT_CHARA_HANDLER(0x64c8, RequestItemAnim)
ZANT_CHARA_HANDLER(0x64c9, RequestClassItemAnim)
ZANT_CHARA_HANDLER(0x64cc, WaitItemAnim)
ZANT_CHARA_HANDLER(0x64cd, WaitClassItemAnim)
ZANT_CHARA_HANDLER(0x64f0, LevelCodeRegister)
ZANT_CHARA_HANDLER(0x6500, PlayMotionId)
ZANT_CHARA_HANDLER(0x6510, SetMotion)
ZANT_CHARA_HANDLER(0x6514, SetMotionStanding)
ZANT_CHARA_HANDLER(0x651c, SetMotionBlended)
ZANT_CHARA_HANDLER(0x6520, ShowLayer7)
ZANT_CHARA_HANDLER(0x6530, RestartAt)
ZANT_CHARA_HANDLER(0x6538, AdvanceBy)
ZANT_CHARA_HANDLER(0x6540, WaitMotionEnd)
ZANT_CHARA_HANDLER(0x6550, WaitKey)
ZANT_CHARA_HANDLER(0x6560, AnimSpeedById)
ZANT_CHARA_HANDLER(0x6570, AnimSpeedPercent)
ZANT_CHARA_HANDLER(0x6580, IdleMotion)
ZANT_CHARA_HANDLER(0x6590, ClassMotion)
ZANT_CHARA_HANDLER(0x6598, ClassMotionSelected)
ZANT_CHARA_HANDLER(0x65a0, ScaleXYZ)
ZANT_CHARA_HANDLER(0x65b0, ScaleXY)
ZANT_CHARA_HANDLER(0x65b2, AnimScale)
ZANT_CHARA_HANDLER(0x65b4, RotateBy)
ZANT_CHARA_HANDLER(0x65b6, RotateByLong)
ZANT_CHARA_HANDLER(0x65b8, RotateTo)
ZANT_CHARA_HANDLER(0x65b9, RotateToLong)
ZANT_CHARA_HANDLER(0x65ba, OffsetBy)
ZANT_CHARA_HANDLER(0x65bb, OffsetByLong)
ZANT_CHARA_HANDLER(0x65bc, OffsetTo)
ZANT_CHARA_HANDLER(0x65bd, OffsetToLong)
ZANT_CHARA_HANDLER(0x65c0, ModelRotate)
ZANT_CHARA_HANDLER(0x6600, LandingFlag)
ZANT_CHARA_HANDLER(0x6610, Gravity)
ZANT_CHARA_HANDLER(0x6620, ResetOrigin)
ZANT_CHARA_HANDLER(0x6628, HomeOnGround)
ZANT_CHARA_HANDLER(0x6630, PlaceAtTarget)
ZANT_CHARA_NOTHING(0x6640)
ZANT_CHARA_HANDLER(0x6642, MoveTo)
ZANT_CHARA_NOTHING(0x6644)
ZANT_CHARA_HANDLER(0x6648, StopMotion)
ZANT_CHARA_HANDLER(0x6650, Circle)
ZANT_CHARA_HANDLER(0x6660, ScreenPlaceTenths)
ZANT_CHARA_HANDLER(0x6662, ScreenPlaceWhole)
ZANT_CHARA_NOTHING(0x6670)
ZANT_CHARA_HANDLER(0x6672, MoveOrJump)
ZANT_CHARA_HANDLER(0x6674, MoveSmooth)
ZANT_CHARA_NOTHING(0x6676)
ZANT_CHARA_HANDLER(0x6678, SteppedJump)
ZANT_CHARA_HANDLER(0x6680, EasedMove)
ZANT_CHARA_HANDLER(0x6684, ArcMove)
ZANT_CHARA_HANDLER(0x6688, SettleOutsiders)
ZANT_CHARA_HANDLER(0x668a, Interpolate)
ZANT_CHARA_HANDLER(0x668c, ReturnToOrigin)
ZANT_CHARA_HANDLER(0x66a0, Hover)
ZANT_CHARA_HANDLER(0x66b0, StorePosition)
ZANT_CHARA_HANDLER(0x66b8, StorePositionAdd)
ZANT_CHARA_HANDLER(0x6700, MotionStateSet)
ZANT_CHARA_HANDLER(0x6710, TurnBy)
ZANT_CHARA_HANDLER(0x6720, FacingSet)
ZANT_CHARA_HANDLER(0x6730, TurnToActor)
ZANT_CHARA_HANDLER(0x6738, TurnToPosition)
ZANT_CHARA_HANDLER(0x6740, TurnLikeActor)
ZANT_CHARA_HANDLER(0x6800, LinkAnim)
ZANT_CHARA_HANDLER(0x6808, LinkAnimToTarget)
ZANT_CHARA_HANDLER(0x6810, UnlinkAnim)
ZANT_CHARA_HANDLER(0x6820, AnimOffset)
ZANT_CHARA_HANDLER(0x6830, AnimDirection)
ZANT_CHARA_HANDLER(0x6840, AnimAxisScale)
ZANT_CHARA_HANDLER(0x6850, AnimByte)

#undef ZANT_CHARA_HANDLER
#undef ZANT_CHARA_NOTHING

template <int Op, class... T>
void InstallCharaIfOwned() {
    // For an opcode of kind 0 the whole body is discarded at compile time. No form is
    // instantiated, and the operand types are not compared with anything.
    if constexpr (stcCharaHandler<Op>::kKind != 0) {
        using Form = Script::clsTypedCommandForm<Script::clsScriptDecoder, T...>;
        // The code array and the table run in parallel: the index at which the opcode is found is
        // also the index of its slot. A code that is not found leaves the table as it was.
        for (int32_t i = 0; i < kScriptCommandCount; ++i) {
            if (Script::g_ScriptCommandCodes[i] != Op) continue;
            // The slot's former entry is released before the assignment below overwrites the
            // pointer to it.
            Script::gScriptTableSlotRelease(&Script::g_ScriptCommandTable[i]);
            // This has to be a compile-time choice, since kHandler does not exist for kind 2 and a
            // plain if would not compile. The opcode is split into group and number: 0x6642 gives
            // 0x66 from the shift and 0x42 from the mask.
            if constexpr (stcCharaHandler<Op>::kKind == 1)
                Script::g_ScriptCommandTable[i] = new Form(Op >> 8, Op & 255, stcCharaHandler<Op>::kHandler);
            else
                Script::g_ScriptCommandTable[i] = new Form(Op >> 8, Op & 255, &CharaNoOperation<T...>);
            ZANT_ASSERT(Script::g_ScriptCommandTable[i] != nullptr);
            // Only the first slot with this code is replaced, so the codes are taken to be unique.
            return;
        }
    }
}

}  // namespace

// Builds the table, then lets the command list generate one install call per command. The
// templates above pick out the owned opcodes, so nothing here names a single command.
void gInstallScriptCharaCommands() {
    // The flag is set before the work starts, so a later call returns at once and does not release
    // and allocate the forms again.
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The table must stand before the walk, because installing means replacing entries of existing
    // slots.
    Script::gBuildScriptCommandTable();
    using namespace Script::Code;
// The handler name from the list is ignored; the specialisations above decide which function is
// used. __VA_OPT__ adds the comma only when operand types follow, so a command without operands
// becomes InstallCharaIfOwned with the opcode alone.
#define ZANT_CHARA_INSTALL(opcode, handler, ...) InstallCharaIfOwned<opcode __VA_OPT__(, ) __VA_ARGS__>();
    // The opcode names in the list are resolved through the using directive above, so it must stay
    // in front of this expansion.
    ZANT_SCRIPT_COMMAND_LIST(ZANT_CHARA_INSTALL)
#undef ZANT_CHARA_INSTALL
}
