// The command table, built before the program entry from the command list
// into the static form arena, and the handlers of the decoder's own
// settings. The groups whose handlers live above the script decoder start
// with forms that decode their command fully and continue; the game's
// start-up installs the real handlers over them (gListStandInCommands names
// any slot left so).

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_handlers.h"
#include "game/rt560e/flows/script/script_scene_commands.h"

namespace Script {

namespace {

alignas(16) uint8_t g_ScriptFormArena[MEMORY_SIZE];

}  // namespace

uint32_t msOffset = 0;
clsScriptCommandForm* g_ScriptCommandTable[kScriptCommandCount] = {};
int32_t g_ScriptCommandCodes[kScriptCommandCount] = {};

void* gScriptFormAlloc(size_t size) {
    ZANT_ASSERT(msOffset + size <= MEMORY_SIZE);
    if (msOffset + size > MEMORY_SIZE) return nullptr;
    void* memory = g_ScriptFormArena + msOffset;
    msOffset += static_cast<uint32_t>(size);
    return memory;
}

void gScriptFormFree(void*) {}

namespace Handlers {

struct stcStandInTag {};
inline constexpr stcStandInTag StandIn{};

// A command of a group whose handlers are installed later: its operands
// are read, nothing happens, decoding goes on.
template <class... T>
int32_t gStandIn(clsScriptDecoder*, stcScriptCallContext*, typename stcOperand<T>::Value...) {
    return 1;
}

// One mirror switch := (value != 0). (Switch 12's command also sets the
// backdrop's pattern flag: the screen commands install their own.)
template <int I>
int32_t SetMirror(clsScriptDecoder* decoder, stcScriptCallContext*, signed char value) {
    decoder->mMirror[I] = value != 0 ? 1 : 0;
    return 1;
}

// All thirteen switches, through the switch commands in index order.
int32_t SetAllMirrors(clsScriptDecoder* decoder, stcScriptCallContext* context, signed char value) {
    SetMirror<0>(decoder, context, value);
    SetMirror<1>(decoder, context, value);
    SetMirror<2>(decoder, context, value);
    SetMirror<3>(decoder, context, value);
    SetMirror<4>(decoder, context, value);
    SetMirror<5>(decoder, context, value);
    SetMirror<6>(decoder, context, value);
    SetMirror<7>(decoder, context, value);
    SetMirror<8>(decoder, context, value);
    SetMirror<9>(decoder, context, value);
    SetMirror<10>(decoder, context, value);
    SetMirror<11>(decoder, context, value);
    SetMirror<12>(decoder, context, value);
    return 1;
}

// The scales from two tenths of a percent: 1000 (100.0 %) gives 1.0.
int32_t SetScales(clsScriptDecoder* decoder, stcScriptCallContext*, short x, short y) {
    decoder->mScaleX = static_cast<float>(x) / 10.0f / 100.0f;
    decoder->mScaleY = static_cast<float>(y) / 10.0f / 100.0f;
    return 1;
}

// Index 0 the objects' scaling switch, 1 the characters'; := (value == 1).
int32_t SetScaleSwitch(clsScriptDecoder* decoder, stcScriptCallContext*, signed char index, signed char value) {
    if (index == 0) decoder->mScaleObjects = value == 1 ? 1 : 0;
    if (index == 1) decoder->mScaleCharacters = value == 1 ? 1 : 0;
    return 1;
}

// Whether the form still runs the decoding-only handler of its operand
// types (an installer may give a form another handler in place, or put a
// new form in its slot).
template <class... T>
bool RunsStandIn(const clsScriptCommandForm* form) {
    const auto* typed = dynamic_cast<const clsTypedCommandForm<clsScriptDecoder, T...>*>(form);
    return typed != nullptr && typed->mHandler == &gStandIn<T...>;
}

template <class... T>
clsScriptCommandForm* MakeForm(int32_t opcode, stcStandInTag) {
    using Form = clsTypedCommandForm<clsScriptDecoder, T...>;
    return new Form(opcode >> 8, opcode & 255, &gStandIn<T...>);
}

template <class... T>
clsScriptCommandForm* MakeForm(int32_t opcode, typename clsTypedCommandForm<clsScriptDecoder, T...>::Handler handler) {
    using Form = clsTypedCommandForm<clsScriptDecoder, T...>;
    return new Form(opcode >> 8, opcode & 255, handler);
}

}  // namespace Handlers

namespace {

bool g_Built = false;
// For each slot built with the decoding-only handler, the test of whether
// its form still runs it (null for the decoder's own handlers).
bool (*g_StandInTests[kScriptCommandCount])(const clsScriptCommandForm*) = {};

void ReleaseTable() {
    for (clsScriptCommandForm*& slot : g_ScriptCommandTable) gScriptTableSlotRelease(&slot);
}

}  // namespace

void gScriptTableSlotRelease(clsScriptCommandForm** slot) {
    // The form's memory stays in the arena.
    delete *slot;
    *slot = nullptr;
}

void gBuildScriptCommandTable() {
    if (g_Built) return;
    g_Built = true;
    int32_t next = 0;
    using namespace Code;
#define ZANT_SCRIPT_TABLE_ENTRY(opcode, handler, ...)                                             \
    g_ScriptCommandTable[next] = Handlers::MakeForm<__VA_ARGS__>(opcode, Handlers::handler);        \
    g_StandInTests[next] = std::string_view(#handler) == "StandIn" ? &Handlers::RunsStandIn<__VA_ARGS__> : nullptr; \
    ++next;
    ZANT_SCRIPT_COMMAND_LIST(ZANT_SCRIPT_TABLE_ENTRY)
#undef ZANT_SCRIPT_TABLE_ENTRY
    for (int32_t i = 0; i < kScriptCommandCount; ++i) {
        g_ScriptCommandCodes[i] = g_ScriptCommandTable[i] != nullptr ? g_ScriptCommandTable[i]->mGetCode() : -1;
    }
    std::atexit(ReleaseTable);
}

int32_t gListStandInCommands(int32_t* opcodes, int32_t capacity) {
    gBuildScriptCommandTable();
    int32_t count = 0;
    for (int32_t i = 0; i < kScriptCommandCount; ++i) {
        if (g_StandInTests[i] == nullptr || g_ScriptCommandTable[i] == nullptr ||
            !g_StandInTests[i](g_ScriptCommandTable[i]))
            continue;
        if (opcodes != nullptr && count < capacity) opcodes[count] = g_ScriptCommandCodes[i];
        ++count;
    }
    return count;
}

namespace {

struct stcTableBuilder {
    stcTableBuilder() { gBuildScriptCommandTable(); }
};
const stcTableBuilder g_TableBuilder;

}  // namespace

}  // namespace Script
