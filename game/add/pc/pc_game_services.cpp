/*
 * Answers small lookups for the PC screens: text widths, texts by id, names and numbers from the
 * loaded game tables, and two signed bytes of an item record. The name and item lookups find a row
 * by its id and fall back to an empty text or 0 when there is none. Names are copied out of their
 * rows into static buffers, so a caller must use or copy one before later calls reuse its buffer.
 */
#include "game/add/pc/pc_game_services.h"

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <new>

#include "core/byte_order.h"
#include "game/add/pc/effect_chara_popups.h"
#include "game/add/pc/effect_popups.h"
#include "game/rt560e/game/database/class_row_views.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/gamefuncs/item_create.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/rt560e/task/facility/save_icon_shop.h"

namespace {

// Must stay in ascending order, since gCountStatThresholds stops at the first entry the value does
// not reach. There are 42 entries.
constexpr int64_t kThresholds[] = {40,     90,     150,    250,    400,    700,    1200,   2000,    3000,
                                   4000,   5000,   6000,   7000,   8000,   10000,  12000,  14000,   16000,
                                   18000,  20000,  25000,  30000,  35000,  40000,  45000,  50000,   60000,
                                   70000,  80000,  90000,  100000, 120000, 140000, 160000, 180000,  200000,
                                   220000, 240000, 260000, 280000, 300000, 2000000000};

}  // namespace

// ---- Game flow ----


// ---- Texts ----

int32_t gGetHalfWidthTextWidth(const char* text) {
    clsTextFont* font = gGetTextFont();
    if (!font) return gGetTextWidth(text, 1.0f);
    const uint8_t saved = font->mHalfWidthFlag();
    // The flag belongs to the shared font, so it is put back after measuring; left at 1 it would
    // change the widths of later texts.
    font->mHalfWidthFlag() = 1;
    const int32_t width = gGetTextWidth(text, 1.0f);
    font->mHalfWidthFlag() = saved;
    return width;
}

const char* gUiText(int32_t id) {
    const char* text = gGetUiSources().mGetText ? gGetUiSources().mGetText(id) : nullptr;
    return text ? text : "";
}

namespace {

const stcFloorNameRow* FloorNameRowOf(int32_t entry) {
    if (g_PcTables == nullptr) return nullptr;
    const clsDataBaseTable<stcFloorNameRow>& table = g_PcTables->mFloorNames;
    // Rows are matched by their stored entry number, not by position, so the file may leave gaps;
    // with duplicates the first row wins.
    for (int32_t i = 0; i < table.mCount; ++i) {
        if (table.mRows[i].mEntry == entry) return &table.mRows[i];
    }
    return nullptr;
}

// The text of a row of the file, which may lack its terminator: at most the
// field's bytes.
size_t OwnTextLength(const char* field, size_t capacity) {
    const void* end = std::memchr(field, 0, capacity);
    return end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : capacity;
}

}  // namespace

const char* gGetNameTableEntry(int32_t n) {
    // One byte longer than the field, so a name that fills all its bytes still gets a terminator.
    static char name[sizeof(stcFloorNameRow::mName) + 1];
    const stcFloorNameRow* row = FloorNameRowOf(n);
    if (row == nullptr) return "";
    const size_t length = OwnTextLength(row->mName, sizeof row->mName);
    std::memcpy(name, row->mName, length);
    name[length] = '\0';
    return name;
}

// ---- Game rules ----

int32_t gGetItemTableValue(uint16_t itemId, int32_t which) {
    const stcItemDatRow* row = g_ItemDat.mFindRow(itemId);
    if (!row || which < 0 || which > 1) return 0;
    // Value 0 sits in bytes 0-1 and value 1 in bytes 2-3. The cast keeps the sign: a stored 0xFFFF
    // comes back as -1, not 65535.
    return static_cast<int16_t>(Zant::Core::ReadU16(row->mBytes + 2 * which));
}

int32_t gCountStatThresholds(int32_t level, int64_t value) {
    // Level 0 opens 15 thresholds and level 5 opens 40; level 6 would ask for 45 and is held to
    // the 42 there are. At level 0 a value of 300 passes 40, 90, 150 and 250, so the count is 4.
    const int32_t limit = std::clamp((level + 3) * 5, 0, int32_t(std::size(kThresholds)));
    int32_t count = 0;
    while (count < limit && value >= kThresholds[count]) ++count;
    return count;
}

// ---- Item record views ----

int32_t gItemGradeAdjust(const stcItemWork* item) { return item ? int8_t(item->byte229) : 0; }
int32_t gItemExtraByte(const stcItemWork* item) { return item ? int8_t(item->byte211) : 0; }

// ---- Table row views ----

namespace {

constexpr uint64_t kHabitName = 8;
constexpr uint64_t kSaveIconId = kSaveIconRowId;
constexpr uint64_t kSaveIconName = kSaveIconRowName;

template <class Table>
const uint8_t* FindRow(const Table& table, uint64_t idOffset, uint16_t id) {
    for (uint32_t i = 0; table.mRows != nullptr && i < table.mCount; ++i) {
        const uint8_t* row = table.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row + idOffset) == id) return row;
    }
    return nullptr;
}

// A text field of a row, in one of four rotating buffers.
const char* RowText(const uint8_t* row, uint64_t offset, uint64_t size) {
    static char texts[4][260];
    // Four names can be in use at once; the fifth call overwrites the first. Habit and save icon
    // names share these buffers.
    static int32_t next = 0;
    char* out = texts[next];
    next = (next + 1) % 4;
    gCopyRowTextField(row, offset, size, out, sizeof texts[0]);
    return out;
}

}  // namespace

const char* gFindHabitName(uint16_t id) {
    const stcHabitDatRow* row = g_HabitDat.mFindRow(id);
    return RowText(row ? row->mBytes : nullptr, kHabitName, stcHabitDatRow::kRowSize - kHabitName);
}

const char* gFindSaveIconName(uint16_t id) {
    return RowText(FindRow(g_SaveIconDat, kSaveIconId, id), kSaveIconName, stcSaveIconDat::kRowSize - kSaveIconName);
}

const char* gGetClassHelpText(int32_t classRow) {
    static char shared[256] = {};
    if (classRow < 0 || g_CharacterDat.mRows == nullptr || uint32_t(classRow) >= g_CharacterDat.mCount) return "";
    const uint8_t* row = g_CharacterDat.mRows[classRow].mBytes;
    const uint8_t* help = gFindCharacterHelpRow(gCharacterRowHelpId(row));
    if (help == nullptr) return "";
    // A type 1 text lasts only until the next type 1 call, which formats into the same buffer.
    switch (row[kClassRowDisplayType]) {
        case 0: return gCharacterHelpLine(help, 0);
        case 1: gFormatMessageV(shared, sizeof shared, gUiText(60449), gCharacterHelpLine(help, 0)); return shared;
        default: return shared;
    }
}

