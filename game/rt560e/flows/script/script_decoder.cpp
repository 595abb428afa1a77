/*
 * Resets the decoder's settings, finds a command's form by binary search and runs one command at a
 * work's cursor. The opcode is read here; the form reads the operands from the same cursor and
 * moves it on.
 */
#include "game/rt560e/flows/script/script_decoder.h"

#include <cmath>

#include "game/rt560e/flows/script/script_command_list.h"

namespace Script {

void clsScriptDecoder::mInit() {
    for (uint8_t& mirror : mMirror) mirror = 0;
    mScaleX = 1.0f;
    mScaleY = 1.0f;
    mScaleObjects = 1;
    mScaleCharacters = 1;
    mMapState = 0;
    mTable = g_ScriptCommandTable;
    mTableCount = kScriptCommandCount;
    mCodes = g_ScriptCommandCodes;
}

clsScriptCommandForm* gFindCommandForm(clsScriptCommandForm* const* table, const int32_t* codes, int32_t count,
                                       int32_t opcode) {
    int32_t low = 0;
    int32_t high = count - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        clsScriptCommandForm* form = table[middle];
        // An empty slot ends the whole search, even when another slot holds the opcode.
        if (form == nullptr) return nullptr;
        const int32_t code = codes != nullptr ? codes[middle] : form->mGetCode();
        if (code == opcode) return form;
        if (code < opcode) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return nullptr;
}

int32_t clsScriptDecoder::mDecode(int32_t* ended, clsScriptWork* work) {
    *ended = 0;
    // Leaves the cursor on the 0 byte, so decoding again ends again.
    if (work->Cursor == nullptr || work->Cursor >= work->CodeEnd || *work->Cursor == 0) {
        *ended = 1;
        return 0;
    }
    if (work->CodeEnd - work->Cursor < 2) {
        // The opcode itself crosses the end.
        *ended = 1;
        return 0;
    }
    // High byte first, unlike the operands: bytes 0x0a, 0x01 give 0x0a01, matching the form's
    // group << 8 | low.
    const int32_t opcode = work->Cursor[0] << 8 | work->Cursor[1];
    // The form counts operand bytes from here and adds these 2 to mLength.
    work->Cursor += 2;
    clsScriptCommandForm* form = gFindCommandForm(mTable, mCodes, mTableCount, opcode);
    if (form == nullptr) {
        *ended = 1;
        return 0;
    }
    stcScriptCallContext context{ended, work, 0};
    return form->mExecute(&context, this);
}

}  // namespace Script
