// Puts the handlers of the system and payment groups into the command table.
// The operand types come from the one command list; a handler whose
// parameters do not match its command's operands does not compile.

#include "core/assert.h"
#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/commands/system/system_commands.h"

namespace {

// Covers the opcodes of all the other groups: the command list is walked in full, and whatever has
// no specialisation below is passed over.
template <int Op>
struct stcSystemHandler {
    static constexpr bool kOwned = false;
};

// Makes the specialisation that marks one opcode as owned and holds its handler's address. A
// repeated opcode is a redefinition and stops the build, but the same handler may serve several
// opcodes.
#define ZANT_SYSTEM_HANDLER(op, fn)                                   \
    template <>                                                       \
    struct stcSystemHandler<op> {                                     \
        static constexpr bool kOwned = true;                          \
        static constexpr auto kHandler = &Script::SystemHandlers::fn; \
    };

// The order of these lines has no effect, since each opcode is looked up by its value; 0x7872
// stands before 0x7870 without harm. Nothing is shared by four opcodes, which works only because
// their operand types are the same.
ZANT_SYSTEM_HANDLER(0x7800, OpenFacility)
ZANT_SYSTEM_HANDLER(0x7804, BattleNop)
ZANT_SYSTEM_HANDLER(0x7805, ReleaseBattleModels)
ZANT_SYSTEM_HANDLER(0x7808, SystemCall)
ZANT_SYSTEM_HANDLER(0x7810, LiftUnit)
ZANT_SYSTEM_HANDLER(0x7814, RelinkTower)
ZANT_SYSTEM_HANDLER(0x7818, StationToActionCell)
ZANT_SYSTEM_HANDLER(0x7820, GameModeType)
ZANT_SYSTEM_HANDLER(0x7830, Pay)
ZANT_SYSTEM_HANDLER(0x7834, SetMoney)
ZANT_SYSTEM_HANDLER(0x7838, GiveItemQuiet)
ZANT_SYSTEM_HANDLER(0x783c, GiveItem)
ZANT_SYSTEM_HANDLER(0x783e, TestItemSpace)
ZANT_SYSTEM_HANDLER(0x7840, SaveParty)
ZANT_SYSTEM_HANDLER(0x7842, RestoreParty)
ZANT_SYSTEM_HANDLER(0x7850, PartyJoin)
ZANT_SYSTEM_HANDLER(0x7852, PartyJoinEquipped)
ZANT_SYSTEM_HANDLER(0x7853, UnlockClass)
ZANT_SYSTEM_HANDLER(0x7854, PartyLeave)
ZANT_SYSTEM_HANDLER(0x7858, UnitTalkScript)
ZANT_SYSTEM_HANDLER(0x785c, UnitFieldValue)
ZANT_SYSTEM_HANDLER(0x7860, EnvLayerSetup)
ZANT_SYSTEM_HANDLER(0x7864, EnvLayerControl)
ZANT_SYSTEM_HANDLER(0x7872, AllMarkers)
ZANT_SYSTEM_HANDLER(0x7870, UnitIcon)
ZANT_SYSTEM_HANDLER(0x7874, MapTint)
ZANT_SYSTEM_HANDLER(0x7878, CellMarkers)
ZANT_SYSTEM_HANDLER(0x787c, FieldLock)
ZANT_SYSTEM_HANDLER(0x7880, BgGradientFade)
ZANT_SYSTEM_HANDLER(0x7882, BgEnable)
ZANT_SYSTEM_HANDLER(0x7884, BgMode)
ZANT_SYSTEM_HANDLER(0x7888, DungeonListKind)
ZANT_SYSTEM_HANDLER(0x788a, HardMode)
ZANT_SYSTEM_HANDLER(0x788c, FieldMode10)
ZANT_SYSTEM_HANDLER(0x788d, FieldMode50)
ZANT_SYSTEM_HANDLER(0x788e, FieldPush220)
ZANT_SYSTEM_HANDLER(0x7890, CountKind25Items)
ZANT_SYSTEM_HANDLER(0x7892, UnlockTrophy)
ZANT_SYSTEM_HANDLER(0x7894, RollShopLevel)
ZANT_SYSTEM_HANDLER(0x7896, BattleStart)
ZANT_SYSTEM_HANDLER(0x7897, ActorShipPart)
ZANT_SYSTEM_HANDLER(0x7898, ShipSlotOff)
ZANT_SYSTEM_HANDLER(0x789a, ObtainShipPart)
ZANT_SYSTEM_HANDLER(0x789c, FloorNotice)
ZANT_SYSTEM_HANDLER(0x78a0, RollFloor)
ZANT_SYSTEM_HANDLER(0x78a4, FieldPartyStep)
ZANT_SYSTEM_HANDLER(0x78a6, BaseNotice)
ZANT_SYSTEM_HANDLER(0x78a8, GameReset)
ZANT_SYSTEM_HANDLER(0x78aa, MoneyGamble)
ZANT_SYSTEM_HANDLER(0x78ac, FacilityNotice)
ZANT_SYSTEM_HANDLER(0x78ad, Nothing)
ZANT_SYSTEM_HANDLER(0x78ae, WorldmapTutorialStart)
ZANT_SYSTEM_HANDLER(0x78af, WorldmapTutorialEnd)
ZANT_SYSTEM_HANDLER(0x78b0, FacilityNop)
ZANT_SYSTEM_HANDLER(0x78b4, Nothing16)
ZANT_SYSTEM_HANDLER(0x78b5, TutorialSaveChara)
ZANT_SYSTEM_HANDLER(0x78b6, TutorialRestoreChara)
ZANT_SYSTEM_HANDLER(0x78b7, TutorialParty)
ZANT_SYSTEM_HANDLER(0x78b8, TutorialPartyEnd)
ZANT_SYSTEM_HANDLER(0x78b9, RebuildClass370)
ZANT_SYSTEM_HANDLER(0x78ba, ClassHpFull)
ZANT_SYSTEM_HANDLER(0x78bb, ClassSlot)
ZANT_SYSTEM_HANDLER(0x78bc, ClassAddStat)
ZANT_SYSTEM_HANDLER(0x78c0, ClassHpSpFull)
ZANT_SYSTEM_HANDLER(0x78d0, IconVisible)
ZANT_SYSTEM_HANDLER(0x7c00, Nothing8)
ZANT_SYSTEM_HANDLER(0x7c10, BonusCounter)
ZANT_SYSTEM_HANDLER(0x7c20, TestFees)
ZANT_SYSTEM_HANDLER(0x7c28, PayFee)
ZANT_SYSTEM_HANDLER(0x7c30, BattleEndRecords)
ZANT_SYSTEM_HANDLER(0x7c40, Nothing)
ZANT_SYSTEM_HANDLER(0x7c48, Nothing)
ZANT_SYSTEM_HANDLER(0x7c4b, Nothing)

#undef ZANT_SYSTEM_HANDLER

template <int Op, class... T>
void InstallSystemIfOwned() {
    // Decided at compile time, because kHandler exists only in the specialisations. For an opcode
    // that is not owned the function is empty.
    if constexpr (stcSystemHandler<Op>::kOwned) {
        using Form = Script::clsTypedCommandForm<Script::clsScriptDecoder, T...>;
        // Searches for the opcode's slot. Codes and forms share one index, and the search ends at
        // the first match; an opcode missing from the codes changes nothing.
        for (int32_t i = 0; i < kScriptCommandCount; ++i) {
            if (Script::g_ScriptCommandCodes[i] != Op) continue;
            // The form of the list already has this command's operand types:
            // it takes the handler in place. The form arena gives nothing
            // back, and a second form for every command of the two groups
            // does not fit beside the other groups' forms.
            if (auto* form = dynamic_cast<Form*>(Script::g_ScriptCommandTable[i])) {
                // Only the handler changes; the form object, its group and its number stay as they
                // were built, and nothing is allocated.
                form->mHandler = stcSystemHandler<Op>::kHandler;
                return;
            }
            // The way taken when the handler cannot be put in place: the old form is released
            // before the slot takes a new one.
            Script::gScriptTableSlotRelease(&Script::g_ScriptCommandTable[i]);
            // The opcode is split into group and number: 0x78a0 becomes 0x78 and 0xa0.
            Script::g_ScriptCommandTable[i] = new Form(Op >> 8, Op & 255, stcSystemHandler<Op>::kHandler);
            ZANT_ASSERT(Script::g_ScriptCommandTable[i] != nullptr);
            return;
        }
    }
}

}  // namespace

// Walks the whole command list once and gives each owned command its handler. The flag is set
// before the work starts, so any later call returns at once.
void gInstallScriptSystemCommands() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Has to come before the list is walked: the handlers are put into the forms that the table
    // already holds, and without them the in-place path would find nothing to change.
    Script::gBuildScriptCommandTable();
    using namespace Script::Code;
// Turns each list entry into one installer call with its opcode and operand types; the list's own
// handler name is ignored. The comma appears only when there are operand types, so an entry
// without operands becomes a call with the opcode alone.
#define ZANT_SYSTEM_INSTALL(opcode, handler, ...) InstallSystemIfOwned<opcode __VA_OPT__(, ) __VA_ARGS__>();
    ZANT_SCRIPT_COMMAND_LIST(ZANT_SYSTEM_INSTALL)
#undef ZANT_SYSTEM_INSTALL
}
