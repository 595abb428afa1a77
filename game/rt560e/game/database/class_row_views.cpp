/*
 * Reads texts and ids out of raw table rows at fixed byte offsets. The text getters share the
 * static buffers of ClassRowText, so a caller that keeps a text must copy it before the fourth
 * later call, from whichever getter, overwrites it.
 */
#include "game/rt560e/game/database/class_row_views.h"

#include <algorithm>

#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"

namespace {

constexpr uint64_t kClassRowHelpId = 408;
constexpr uint64_t kClassRowNameText = 510;
constexpr uint64_t kClassRowNameSize = 64;
constexpr uint64_t kHelpLineSize = 128;

// A text field of a row, in one of four rotating buffers.
const char* ClassRowText(const uint8_t* row, uint64_t offset, uint64_t size) {
    static char texts[4][260];
    static int32_t next = 0;
    char* out = texts[next];
    next = (next + 1) % 4;
    gCopyRowTextField(row, offset, size, out, sizeof texts[0]);
    return out;
}

}  // namespace

void gCopyRowTextField(const uint8_t* row, uint64_t offset, uint64_t size, char* out, uint64_t capacity) {
    if (capacity == 0) return;
    out[0] = 0;
    if (!row) return;
    const uint64_t n = std::min<uint64_t>(size, capacity - 1);
    // A text that fills its field has no terminator, so the size ends the copy as well as a zero
    // byte does; the cap of capacity - 1 leaves room for the zero written after the loop.
    uint64_t i = 0;
    for (; i < n && row[offset + i] != 0; ++i) out[i] = char(row[offset + i]);
    out[i] = 0;
}

const char* gCharacterRowName(const uint8_t* row) { return ClassRowText(row, kClassRowNameText, kClassRowNameSize); }
uint16_t gCharacterRowHelpId(const uint8_t* row) { return row ? Zant::Core::ReadU16(row + kClassRowHelpId) : 0; }

const uint8_t* gFindCharacterHelpRow(uint16_t id) {
    if (id == 0 || g_CharacterHelpDat.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_CharacterHelpDat.mCount; ++i) {
        const uint8_t* row = g_CharacterHelpDat.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row) == id) return row;
    }
    return nullptr;
}

const char* gCharacterHelpLine(const uint8_t* row, int32_t line) {
    // The null row yields an empty text, yet it still uses up one of the four buffers.
    if (line < 0 || line > 2) return ClassRowText(nullptr, 0, 0);
    return ClassRowText(row, 2 + kHelpLineSize * uint64_t(line), kHelpLineSize);
}

bool gGetCharPersonalRow(int32_t i, uint16_t* classGroup, uint8_t* line, const char** text) {
    // On false the three outputs are left as they were.
    if (i < 0 || g_CharPersonalData.mRows == nullptr || uint32_t(i) >= g_CharPersonalData.mCount) return false;
    const uint8_t* row = g_CharPersonalData.mRows[i].mBytes;
    *classGroup = Zant::Core::ReadU16(row);
    *line = row[2];
    *text = ClassRowText(row, 3, stcCharPersonalData::kRowSize - 3);
    return true;
}
