/*
 * Draws one line for a skill or magic and the help bar with a skill's description, reading raw
 * skill rows by byte offset. The name of a magic comes from the magic table, other names from the
 * row itself through SkillEntryField. Both line functions take their text colour from
 * SkillEntryColour, and both help bar functions end in SkillEntryHelpBar. No state is kept between
 * calls.
 */
#include "game/add/pc/skill_entry_panels.h"

#include "core/byte_order.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

namespace {

constexpr size_t kSkillEntryId = 8;
constexpr size_t kSkillEntryIconKind = 10;
constexpr size_t kSkillEntryName = 15;
constexpr size_t kSkillEntryNameField = 64;
constexpr size_t kSkillEntryFormat = 79;
constexpr size_t kSkillEntryFormatField = 127;
constexpr int32_t kSkillEntryWhite[4] = {128, 128, 128, 128};
constexpr int32_t kSkillEntryFixed[4] = {64, 64, 128, 128};

// A field filled to its end has no terminator, so the copy stops at the field's size as well as at
// a zero byte. The test i + 1 < outSize keeps room for the zero written last, which means outSize
// must be at least 1.
void SkillEntryField(const uint8_t* row, size_t offset, size_t size, char* out, size_t outSize) {
    size_t i = 0;
    for (; i + 1 < outSize && i < size && i < 62 && row[offset + i] != 0; ++i) out[i] = static_cast<char>(row[offset + i]);
    out[i] = 0;
}

const int32_t* SkillEntryColour(int32_t type) {
    switch (type) {
        case 1: return g_UiColorShade;
        case 2: return kSkillEntryWhite;
        case 3: return g_UiColorBlue;
        case 4: return kSkillEntryFixed;
        default: return g_UiColorBase;
    }
}

// The row's text is a format string, and the row's bytes 13 and 14 are the two numbers put into
// it.
void SkillEntryHelpBar(const uint8_t* row, int32_t y) {
    char format[128];
    SkillEntryField(row, kSkillEntryFormat, kSkillEntryFormatField, format, sizeof format);
    char text[256];
    gFormatMessageV(text, sizeof text, format, static_cast<int32_t>(row[13]), static_cast<int32_t>(row[14]));
    gDrawHelpBar(text, g_UiColorBase, y, 35, 0);
}

}  // namespace

int32_t gDrawSkillEntry(int32_t id, int32_t level, int32_t x, int32_t y, uint32_t depth, int32_t colourType) {
    const uint8_t* row = id != 0 ? gFindSkillRow(id) : nullptr;
    char name[64] = {};
    // A magic can be drawn without a skill row and then gets icon kind 0; it shows text 10012 only
    // when both lookups fail.
    if (gIsMagicId(id)) {
        const stcMagicDatRow* magic = g_MagicDat.mFindRow(gSkillIdFromLearnId(static_cast<uint16_t>(id)));
        if (magic != nullptr) clsMagicDat::mGetDisplayName(magic, name, sizeof name);
        if (magic == nullptr && row == nullptr) {
            gDrawText(x + 12, y, depth, g_UiColorShade, gUiText(10012), 7, 0);
            return 0;
        }
    } else if (row == nullptr) {
        gDrawText(x + 12, y, depth, g_UiColorShade, gUiText(10012), 7, 0);
        return 0;
    } else {
        SkillEntryField(row, kSkillEntryName, kSkillEntryNameField, name, sizeof name);
    }
    const int32_t kind = row != nullptr ? row[kSkillEntryIconKind] : 0;
    gDrawSkillNameWithIcon(x, y, depth, kind, level, name, SkillEntryColour(colourType));
    return 0;
}

int32_t gDrawSkillEntryRow(const uint8_t* row, int32_t level, int32_t x, int32_t y, uint32_t depth,
                           int32_t colourType) {
    const int32_t id = row != nullptr ? Zant::Core::ReadU16(row + kSkillEntryId) : 0;
    if (id == 0) {
        gDrawText(x + 28, y, depth, g_UiColorShade, gUiText(10011), 7, 0);
        return 0;
    }
    char name[64] = {};
    // Unlike in gDrawSkillEntry, a magic id without a magic row falls back to the name stored in
    // the skill row.
    const stcMagicDatRow* magic =
        gIsMagicId(id) ? g_MagicDat.mFindRow(gSkillIdFromLearnId(static_cast<uint16_t>(id))) : nullptr;
    if (magic != nullptr) {
        clsMagicDat::mGetDisplayName(magic, name, sizeof name);
    } else {
        SkillEntryField(row, kSkillEntryName, kSkillEntryNameField, name, sizeof name);
    }
    gDrawText(x + 26, y, depth, SkillEntryColour(colourType), name, 7, 0);
    gDrawSheetIcon(x, y, depth, 27, 27, row[kSkillEntryIconKind]);
    gDrawSkillLevelBadge(x, y, depth, level);
    return 0;
}

void gDrawPassiveHelpBarById(int32_t id, int32_t y) {
    if (id == 0) return;
    const uint8_t* row = gFindSkillRow(id);
    if (row == nullptr) return;
    SkillEntryHelpBar(row, y < 0 ? 195 : y);
}

// Of the two help bar functions only this one honours the hide flag; gDrawPassiveHelpBarById draws
// regardless of it.
void gDrawPassiveHelpBar(const uint8_t* row) {
    if (row == nullptr || gCheckGameFlag(kFlagHideHelpBar) != 0) return;
    SkillEntryHelpBar(row, 477);
}
