#pragma once
// The script decoder: executes the commands of a script work one at a time.
// A command is a group byte (0 ends the script), a low byte and the typed
// operands its form prescribes; the form is found by opcode in the command
// table, reads the operands and calls the handler, which answers non-zero
// to go on decoding in this frame and 0 to yield. The decoder also carries
// the settings of the command groups: mirror switches, scales and the map
// state. There is one decoder, in the script manager.

#include <cstdint>

#include "game/rt560e/flows/script/script_forms.h"

namespace Script {

inline constexpr int32_t kMirrorSwitchCount = 13;

using clsScriptCommandForm = clsICommandForm<clsScriptDecoder>;

class clsScriptDecoder {
public:
    clsScriptDecoder() { mInit(); }
    // The settings at their start values.
    void mInit();
    // Executes one command of the work. The handler's result; 0 with
    // *ended = 1 when the script has ended (its 0 byte, an opcode that is
    // no command, or a command that crosses the script's end).
    int32_t mDecode(int32_t* ended, clsScriptWork* work);

    uint8_t mMirror[kMirrorSwitchCount];
    float mScaleX;
    float mScaleY;
    uint8_t mScaleObjects;
    uint8_t mScaleCharacters;
    int32_t mMapState;

    // The table searched by opcode: the command table, or one that a test
    // gives (sorted by opcode).
    clsScriptCommandForm* const* mTable;
    int32_t mTableCount;
    // The opcodes of mTable's forms in slot order, when kept beside it (the
    // command table's are); null: each form is asked for its code.
    const int32_t* mCodes;
};

// The command table: one form per command, in increasing opcode order, and
// the forms' opcodes in the same order.
extern clsScriptCommandForm* g_ScriptCommandTable[];
extern int32_t g_ScriptCommandCodes[];
// Builds the table (before the program entry); nothing when already built.
// At program exit every slot is released.
void gBuildScriptCommandTable();
// Destroys a slot's form (its memory is not given back) and empties it.
void gScriptTableSlotRelease(clsScriptCommandForm** slot);
// The commands whose slot still holds the form that only decodes its
// operands, as the table was built for a group without handlers of its own:
// their opcodes in table order (at most `capacity` written) and their number.
// 0 once the start-up's installers have given every group its handlers.
int32_t gListStandInCommands(int32_t* opcodes, int32_t capacity);
// The form of an opcode in a sorted table; null when it is no command.
clsScriptCommandForm* gFindCommandForm(clsScriptCommandForm* const* table, const int32_t* codes, int32_t count,
                                       int32_t opcode);

// The form arena.
inline constexpr uint32_t MEMORY_SIZE = 20480;
extern uint32_t msOffset;

}  // namespace Script
