/*
 * Builds the texts and draws the windows that describe a magic, the completion of maps, a dungeon
 * and an item's progress. For a magic, gReadMagicInfoFields first turns the raw row bytes into
 * plain fields; the window functions then pass these to shared helpers, one for each line, and to
 * the range diagram. With a character record, cost, power and reach are worked out for that
 * character; without one, values from the row stand in. The windows are redrawn from their
 * arguments on each call, but gDrawMapCompletionWindow also sets game flags, and the windows that
 * change the window skin must put it back.
 */
#include "game/add/pc/magic_info_windows.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/add/pc/info_panels.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/rules/gamefuncs/magic_reach.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/menu/dungeon_icons.h"

namespace {

constexpr int32_t kMagicWinLayer = 7;
constexpr int32_t kMagicWinWhite[4] = {128, 128, 128, 128};
constexpr int32_t kMagicWinShadow[4] = {0, 0, 0, 32};
constexpr int32_t kMagicWinPanel[4] = {16, 16, 16, 96};
constexpr int32_t kMagicWinSquare[4] = {0, 0, 0, 16};
constexpr int32_t kMagicWinRangeCell[4] = {128, 64, 64, 128};
constexpr int32_t kMagicWinAreaCell[4] = {64, 64, 128, 128};
constexpr int32_t kMagicWinAreaCell2[4] = {128, 128, 64, 128};
constexpr int32_t kMagicWinUser[4] = {64, 128, 64, 128};
// This and the next four constants are byte offsets into a magic row. The five effect kinds take
// bytes 312 to 316 and their values 317 to 321, so entry i of one belongs to entry i of the other.
constexpr size_t kMagicWinId = 40;
constexpr size_t kMagicWinEffectKinds = 312;
constexpr size_t kMagicWinEffectValues = 317;
constexpr size_t kMagicWinRange = 331;
constexpr size_t kMagicWinArea = 336;
// The user stands at column 5, row 11 of a grid 11 wide and 17 high. That leaves five columns on
// both sides, eleven rows above and five below.
constexpr int32_t kMagicWinUserColumn = 5;
constexpr int32_t kMagicWinUserRow = 11;
constexpr int32_t kMagicWinMapRecordsSearched = 400;

uint32_t MagicWinLanguage() { return gGetLanguageInfo()->mTextLanguage; }
bool MagicWinKorean() { return MagicWinLanguage() == 3; }

void MagicWinText(int32_t x, int32_t y, const char* text, const int32_t colour[4] = g_UiColorBase,
                  uint32_t depth = 20) {
    gDrawText(x, y, depth, colour, text, kMagicWinLayer, 0);
}

// A text at 0.95 scale in Korean, else at 1.
void MagicWinNoteText(int32_t x, int32_t y, int32_t id) {
    if (MagicWinKorean())
        gDrawTextScaled(x, y, 20, g_UiColorBase, gUiText(id), 0.95f, 0.95f, kMagicWinLayer, 0);
    else
        MagicWinText(x, y, gUiText(id));
}

bool MagicWinIn(int32_t id, std::initializer_list<int32_t> ids) {
    for (int32_t v : ids)
        if (v == id) return true;
    return false;
}

// sum += sum x counter / 25, the product taken modulo 2^30 and divided
// unsigned.
int32_t MagicWinCounterStep(int32_t sum, int32_t counter) {
    // A sum of 20 with counter 5 gives 100 / 25 = 4, so 24; counter 0 leaves the sum as it is. The
    // unsigned product keeps an overflow well defined.
    const uint32_t product = (static_cast<uint32_t>(sum) * static_cast<uint32_t>(counter)) & 0x3FFFFFFFu;
    return static_cast<int32_t>(static_cast<uint32_t>(sum) + product / 25u);
}

int32_t MagicWinStrengthWord(int32_t index) {
    static const int32_t kWords[8] = {60176, 60171, 60162, 60157, 10741, 60144, 60200, 600005};
    // The index is clamped to 0 to 7, so no value can read past the table.
    return kWords[index < 0 ? 0 : index > 7 ? 7 : index];
}

// Maps the first effect kind of a type 5 magic to its message. 0 means there is no message of its
// own, and gBuildMagicEffectLine then falls back to text 60284.
int32_t MagicWinType5Text(int32_t kind) {
    switch (kind) {
        case 11: return 60152;
        case 12: return 60169;
        case 13: return 60199;
        case 14: return 60185;
        case 15: return 60203;
        case 16: return 60180;
        case 31: return 60292;
        case 32: return 60458;
        case 33: return 60376;
        case 61: return 60289;
        case 62: return 60240;
        case 63: return 60452;
        case 64: return 60443;
        case 65: return 60462;
        case 66: return 60229;
        case 73: return 80911;
        case 76: return 80917;
        case 80: return 80912;
        case 81: return 80913;
        case 83: return 80914;
        case 88: return 80927;
        case 90: return 80918;
        case 124: return 80916;
        default: return 0;
    }
}

// Covers kinds 11 to 16 and 31 to 33 like the type 5 table, but with other messages, since the
// amount is worked out as values[0] - power there.
int32_t MagicWinType6Text(int32_t kind) {
    switch (kind) {
        case 11: return 60151;
        case 12: return 60168;
        case 13: return 60198;
        case 14: return 60184;
        case 15: return 60202;
        case 16: return 60179;
        case 31: return 60291;
        case 32: return 60457;
        case 33: return 60375;
        case 82: return 80940;
        default: return 0;
    }
}

int32_t MagicWinHelpFormatText(int32_t format) {
    static const int32_t kTexts[7] = {60282, 60283, 60279, 60278, 60277, 60280, 60281};
    return format >= 1 && format <= 7 ? kTexts[format - 1] : 0;
}

// Takes the attack type of a character and gives the same texts as the help formats: 1 yields
// 60277, as format 5 does. Unlisted types share 60282.
int32_t MagicWinWeaponKindText(int32_t weaponKind) {
    switch (weaponKind) {
        case 1: return 60277;
        case 4: return 60278;
        case 5: return 60280;
        case 7: return 60283;
        default: return 60282;
    }
}

int32_t MagicWinFormat(char* out, size_t size, int32_t id, std::initializer_list<stcFormatArg> args) {
    // Returns the message id so that gBuildMagicEffectLine can report which text it chose. The
    // arguments are read during the call and not kept.
    gFormatMessage(out, size, gUiText(id), args.begin(), static_cast<int32_t>(args.size()));
    return id;
}

int32_t MagicWinPlain(char* out, size_t size, int32_t id) {
    gCopyText(out, size, gUiText(id), size - 1);
    return id;
}

// The SP cost line: text 60370 and the value beside it.
void MagicWinCostLine(int32_t x, int32_t y, int32_t magicId, int64_t cost) {
    const char* label = gUiText(60370);
    MagicWinText(x, y, label);
    char value[32];
    // Magic 13042 shows the word ALL, whatever cost the caller worked out.
    if (magicId == 13042)
        std::snprintf(value, sizeof value, "ALL");
    else
        std::snprintf(value, sizeof value, "%lld", static_cast<long long>(cost));
    MagicWinText(x + gGetTextWidth(label, 1.0f), y, value);
}

void MagicWinTargetLine(int32_t x, int32_t y, int32_t targetKind) {
    // Kinds 1 to 4 become texts 60408 to 60411: kind 3 gives 60410. Anything else, 0 included,
    // gives 60412.
    const int32_t id = targetKind >= 1 && targetKind <= 4 ? 60407 + targetKind : 60412;
    MagicWinText(x, y, gUiText(id));
}

void MagicWinElementLine(int32_t x, int32_t y, const uint8_t kinds[5]) {
    char line[256];
    gCopyText(line, sizeof line, gUiText(80487), kMaxNameText);
    bool any = false;
    for (int32_t i = 0; i < 5; ++i) {
        // Kinds 21 to 25 are the element entries and become texts 600013 to 600017, so kind 23
        // adds 600015. Several can follow one another on the line; with none, text 10498 is added
        // instead.
        if (kinds[i] < 21 || kinds[i] > 25) continue;
        any = true;
        // The last argument is the room left after the present text and its terminator, so a long
        // translation is cut instead of overrunning the line.
        std::strncat(line, gUiText(600013 + kinds[i] - 21), sizeof line - std::strlen(line) - 1);
    }
    if (!any) std::strncat(line, gUiText(10498), sizeof line - std::strlen(line) - 1);
    MagicWinText(x, y, line);
}

// Line 5 and the diagram of the character and bare-row windows.
void MagicWinReachLines(int32_t x, int32_t y, int32_t textX, int32_t id, int32_t range, int32_t straight,
                        int32_t area) {
    const int32_t line5 = y + 146;
    // The magic id picks the layout. The first two groups replace the diagram with two lines of
    // notes, and the third passes area 0, for which gDrawMagicRangeDiagram writes its own two
    // notes.
    if (id >= 950 && id <= 959) {
        MagicWinText(textX, line5, gUiText(10149));
        MagicWinNoteText(textX, y + 174, 10150);
        MagicWinNoteText(textX, y + 202, 10151);
    } else if (MagicWinIn(id, {911, 915, 13081, 13101})) {
        MagicWinText(textX, line5, gUiText(10149));
        MagicWinNoteText(textX, y + 174, 10147);
        MagicWinNoteText(textX, y + 202, 10148);
    } else if (MagicWinIn(id, {960, 10905, 10906, 13091, 13092, 13093})) {
        MagicWinText(textX, line5, gUiText(10149));
        gDrawMagicRangeDiagram(x, y, 0, range, straight);
    } else {
        char text[256];
        // A range of 0 or less has no number to show and uses the fixed text 10149.
        if (range > 0)
            MagicWinFormat(text, sizeof text, 60358, {stcFormatArg::Number(range)});
        else
            MagicWinPlain(text, sizeof text, 10149);
        MagicWinText(textX, line5, text);
        gDrawMagicRangeDiagram(x, y, area, range, straight);
    }
}

// Gives a counter just when one of the five kinds is 79, the kind that gMagicStrengthSum
// multiplies by it. The low byte of word9064 is read as signed, so 0xFF counts as -1.
int32_t MagicWinCounter(const stcCharaRecord* record, const uint8_t kinds[5]) {
    if (record == nullptr) return 0;
    for (int32_t i = 0; i < 5; ++i)
        if (kinds[i] == 79) return static_cast<int8_t>(record->word9064 & 0xFF);
    return 0;
}

int32_t MagicWinRowValue(const stcMagicDatRow* row, int32_t level) {
    // Levels run from 0 to 9, and others give 0 instead of reading outside the level table.
    // gDrawMagicLevelInfoWindow takes 0 to mean that there is no such level to show.
    if (row == nullptr || level < 0 || level > 9) return 0;
    return static_cast<int32_t>(Zant::Core::ReadU32(row->mBytes + kMagicRowLevelTable + 4 * level));
}

}  // namespace

// Copies the fields out of the row bytes at fixed offsets. A null row returns the structure as it
// is constructed.
stcMagicInfoFields gReadMagicInfoFields(const stcMagicDatRow* row) {
    stcMagicInfoFields f;
    if (row == nullptr) return f;
    const uint8_t* b = row->mBytes;
    f.id = Zant::Core::ReadU16(b + kMagicWinId);
    f.helpFormat = Zant::Core::ReadU16(b + kMagicRowHelpFormat);
    f.targetKind = b[kMagicRowTargetKind];
    f.effectType = b[kMagicDatType];
    f.attackKind = b[kMagicRowAttackKind];
    f.range = b[kMagicWinRange];
    f.straight = b[kMagicRowStraight];
    f.attackArea = Zant::Core::ReadU16(b + kMagicWinArea);
    f.classByte = b[kMagicRowClassByte];
    for (int32_t i = 0; i < 5; ++i) {
        f.effectKind[i] = b[kMagicWinEffectKinds + i];
        // The values are signed: a byte of 0xFB becomes -5, which a lowering effect needs.
        f.effectValue[i] = static_cast<int8_t>(b[kMagicWinEffectValues + i]);
    }
    return f;
}

// Adds up the values of kind 1 first, then lets each kind 79 raise the whole sum, so the order of
// the entries does not matter. Values 10 and 5 with counter 5 give 15, then 15 + 75 / 25 = 18; a
// second kind 79 makes it 18 + 90 / 25 = 21.
int32_t gMagicStrengthSum(const uint8_t kinds[5], const int8_t values[5], int32_t counter) {
    int32_t sum = 0;
    for (int32_t i = 0; i < 5; ++i)
        if (kinds[i] == 1) sum += values[i];
    for (int32_t i = 0; i < 4; ++i)
        if (kinds[i] == 79) sum = MagicWinCounterStep(sum, counter);
    if (kinds[4] == 79) sum = MagicWinCounterStep(sum, counter);
    return sum;
}

int32_t gMagicStrengthIndex(int32_t magicId, const uint8_t kinds[5], const int8_t values[5], int32_t counter) {
    const int32_t sum = gMagicStrengthSum(kinds, values, counter);
    // Each 5 points are one step, so 12 gives 2, and 35 or more gives the top step 7.
    int32_t index = sum / 5;
    if (index > 7) index = 7;
    // The cut for these three magics comes after the cap: a sum of 60 is capped to 7 and ends at 4
    // for magic 803. A sum of 12 would fall to -1 there and is raised to 0.
    if (magicId == 803) index -= 3;
    if (magicId == 804) index -= 2;
    if (magicId == 805) index -= 1;
    return index < 0 ? 0 : index;
}

// Writes the effect line and returns the id of the message used, or 0 with an empty text. Types 2
// to 4 describe strength in words, while 5 and 6 pick their message by the first kind. Fixed magic
// ids are tested before the general rules because they would otherwise match those.
int32_t gBuildMagicEffectLine(char* out, size_t size, int32_t magicId, int32_t level, int32_t effectType,
                              int64_t power, const uint8_t kinds[5], const int8_t values[5], int32_t counter) {
    if (out == nullptr || size == 0) return 0;
    out[0] = 0;
    if (effectType >= 2 && effectType <= 4) {
        if (magicId == 10905 || magicId == 13093) return MagicWinPlain(out, size, 60284);
        if (magicId == 13042) return MagicWinPlain(out, size, 80910);
        if (magicId >= 13061 && magicId <= 13065)
            return MagicWinFormat(out, size, 60379, {stcFormatArg::Number(power + values[1])});
        if (magicId == 13212) return MagicWinFormat(out, size, 80909, {stcFormatArg::Number(power)});
        const int32_t index = gMagicStrengthIndex(magicId, kinds, values, counter);
        const char* word = gUiText(MagicWinStrengthWord(index));
        // Level 0 shows the strength word alone, without a number.
        if (level == 0) return MagicWinFormat(out, size, 60285, {stcFormatArg::Text(word)});
        // Types 2 and 3 show 100 more than the power, and type 4 the power itself. A power of 900
        // thus reads 1000 and takes message 60287 for type 2, but reads 900 for type 4, which
        // takes 60286 unless the top word is shown in one of the four languages tested below.
        const int64_t p = effectType == 4 ? power : power + 100;
        const uint32_t lang = MagicWinLanguage();
        const bool eastern = lang == 1 || lang == 3 || lang == 4 || lang == 5;
        const int32_t id = p >= 1000 || (eastern && index == 7) ? 60287 : 60286;
        return MagicWinFormat(out, size, id, {stcFormatArg::Text(word), stcFormatArg::Number(p)});
    }
    if (effectType == 5) {
        // The shown amount is normally the power plus the first value; kind 83, which gives
        // message 80914, replaces it with the power plus 3.
        int64_t value = power + values[0];
        int32_t id = 0;
        if (magicId == 10941)
            id = 80926;
        else if (magicId == 10942 || magicId == 13241)
            id = 60327;
        else if (kinds[0] == 121)
            return MagicWinPlain(out, size, 80915);
        else
            id = MagicWinType5Text(kinds[0]);
        if (id == 0) return MagicWinPlain(out, size, 60284);
        if (id == 80914) value = power + 3;
        return MagicWinFormat(out, size, id, {stcFormatArg::Number(value)});
    }
    if (effectType == 6) {
        const int32_t id = MagicWinType6Text(kinds[0]);
        // Here the power is subtracted: value -10 with power 5 shows -15, so a stronger magic
        // lowers further. Kinds 20 to 29 and 119 below add it instead.
        if (id != 0) return MagicWinFormat(out, size, id, {stcFormatArg::Number(values[0] - power)});
        if ((kinds[0] >= 20 && kinds[0] <= 29) || kinds[0] == 119)
            return MagicWinFormat(out, size, 60379, {stcFormatArg::Number(power + values[0])});
        return MagicWinPlain(out, size, 60284);
    }
    return 0;
}

// A help format above 0 overrides type and kind. One outside 1 to 7 gives 0, which
// gDrawMagicAttackKindLine draws as an empty line.
int32_t gMagicAttackKindText(int32_t effectType, int32_t attackKind, int32_t helpFormat,
                             const stcCharaRecord* record) {
    if (helpFormat > 0) return MagicWinHelpFormatText(helpFormat);
    switch (effectType) {
        case 2:
            switch (attackKind) {
                case 1: return 60277;
                case 2:
                case 3:
                case 6:
                case 7: return 60282;
                case 4: return 60278;
                case 5: return 60280;
                // Attack kind 0 depends on the attack type of the character, so without a record
                // the general text 60276 is used.
                case 0: return record != nullptr ? MagicWinWeaponKindText(record->attackType) : 60276;
                default: return 60276;
            }
        case 3: return 60283;
        case 4: return 60281;
        default: return 60276;
    }
}

// Marks the cells within range, counted in steps along columns and rows, and returns how many lie
// on the grid. Range 2 marks 4 cells at distance 1 and 8 at distance 2, together 12; with straight
// set, the 8 in line with the user remain.
int32_t gMarkMagicRangeCells(int32_t range, int32_t straight, uint8_t cells[17][11]) {
    std::memset(cells, 0, 17 * 11);
    int32_t marked = 0;
    for (int32_t row = 0; row < 17; ++row) {
        for (int32_t col = 0; col < 11; ++col) {
            const int32_t dx = col - kMagicWinUserColumn, dz = row - kMagicWinUserRow;
            const int32_t ax = dx < 0 ? -dx : dx, az = dz < 0 ? -dz : dz;
            const int32_t d = ax + az;
            // Distance 0 is the user's own cell and stays unmarked, so range 0 marks nothing.
            if (d < 1 || d > range) continue;
            if (straight != 0 && ax != 0 && az != 0) continue;
            cells[row][col] = 1;
            ++marked;
        }
    }
    return marked;
}

// Counts over the first 400 map records, taking active ones with ids 5301 to 5599. The map id
// doubles as the number of the game flag that marks a visit.
stcMapCompletion gCountMapCompletion() {
    stcMapCompletion c;
    for (int32_t i = 0; i < kMagicWinMapRecordsSearched; ++i) {
        const stcMapRecord& r = g_GameWork.mapRecords[i];
        if (r.active == 0 || r.mapId < 5301 || r.mapId > 5599) continue;
        ++c.total;
        if (gCheckGameFlag(r.mapId) == 0) continue;
        ++c.visited;
        // A map counts as cleared just when it also counts as visited, so cleared cannot exceed
        // visited, nor visited the total.
        if (r.value48 != 0) ++c.cleared;
    }
    // The division cuts off: 2 of 3 gives 66, and 100 needs every counted map cleared. With no
    // maps the rate is 0, which avoids a division by zero.
    c.rate = c.total > 0 ? c.cleared * 100 / c.total : 0;
    return c;
}

void gDrawMagicEffectLine(int32_t x, int32_t y, int32_t magicId, int32_t level, int32_t effectType, int64_t power,
                          const uint8_t kinds[5], const int8_t values[5], int32_t counter) {
    char line[256];
    gBuildMagicEffectLine(line, sizeof line, magicId, level, effectType, power, kinds, values, counter);
    MagicWinText(x, y, line);
}

void gDrawMagicAttackKindLine(int32_t windowX, int32_t windowY, int32_t effectType, int32_t attackKind,
                              int32_t helpFormat, const stcCharaRecord* record) {
    const int32_t id = gMagicAttackKindText(effectType, attackKind, helpFormat, record);
    MagicWinText(windowX + 10, windowY + 62, id != 0 ? gUiText(id) : "");
}

void gDrawMagicRangeDiagram(int32_t windowX, int32_t windowY, int32_t attackArea, int32_t range, int32_t straight) {
    // Without an attack area there is nothing to plot, and two lines of notes take the place of
    // the grid.
    if (attackArea <= 0) {
        MagicWinNoteText(windowX + 10, windowY + 174, 10147);
        MagicWinNoteText(windowX + 10, windowY + 202, 10148);
        return;
    }
    // The panel of 99 by 153 holds 11 by 17 cells spaced 9 apart. A cell is drawn 7 wide with a
    // margin of 1, which leaves the grid lines visible.
    const int32_t px = windowX + 145 + (MagicWinKorean() ? 10 : 0), py = windowY + 65;
    gDrawRect(px, py, 35, 99, 153, kMagicWinPanel, kMagicWinLayer);
    auto cellAt = [&](int32_t col, int32_t row, const int32_t colour[4]) {
        // Area cells can fall outside the grid at long range, so they are dropped here instead of
        // being drawn over the rest of the window.
        if (col < 0 || col >= 11 || row < 0 || row >= 17) return;
        gDrawRect(px + 9 * col + 1, py + 9 * row + 1, 20, 7, 7, colour, kMagicWinLayer);
    };
    for (int32_t row = 0; row < 17; ++row)
        for (int32_t col = 0; col < 11; ++col) cellAt(col, row, kMagicWinSquare);
    uint8_t cells[17][11];
    gMarkMagicRangeCells(range, straight, cells);
    // The drawing order matters: range cells cover the empty squares, area cells cover range
    // cells, and the user's icon comes last.
    for (int32_t row = 0; row < 17; ++row)
        for (int32_t col = 0; col < 11; ++col)
            if (cells[row][col] != 0) cellAt(col, row, kMagicWinRangeCell);
    const int32_t count = g_AttackMapDataBase.mGetCellCount(static_cast<int16_t>(attackArea));
    for (int32_t k = 0; k < count; ++k) {
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, g_AttackMapDataBase.mGetCellIndex(static_cast<int16_t>(attackArea), k), 2,
                                     0, 0);
        const int32_t dx = static_cast<int8_t>(cell[0]), dz = static_cast<int8_t>(cell[1]);
        // The area is centred range rows above the user: with range 3, an offset of 0, 0 lands on
        // column 5, row 8. Columns are mirrored, so dx 1 is drawn at column 4.
        const int32_t col = kMagicWinUserColumn - dx, row = kMagicWinUserRow + dz - range;
        if (cell[2] == 1 || cell[2] == 3) cellAt(col, row, kMagicWinAreaCell);
        if (cell[2] == 2) cellAt(col, row, kMagicWinAreaCell2);
    }
    gDrawIcon(px + 9 * kMagicWinUserColumn, py + 9 * kMagicWinUserRow, 20, 14, kMagicWinUser, 70, kMagicWinLayer);
}

// Draws one magic at a given level. The lines are 28 apart from y + 6 and the last notes start at
// y + 202, which the frame height of 235 must hold.
void gDrawMagicInfoWindow(int32_t x, int32_t y, const stcCharaRecord* record, const stcMagicDatRow* row,
                          int32_t level) {
    if (row == nullptr) return;
    const stcMagicInfoFields f = gReadMagicInfoFields(row);
    gDrawWindowFrame(x, y, 35, 265, 235, kMagicWinLayer);
    const int32_t tx = x + 10;
    const int64_t cost = record != nullptr ? record->mCalcSkillSpCostAtLevel(level, static_cast<uint16_t>(f.id), 1) : 0;
    MagicWinCostLine(tx, y + 6, f.id, cost);
    gDrawMagicEffectLine(tx, y + 34, f.id, level, f.effectType, gGetMagicPowerValue(record, row, level), f.effectKind,
                         f.effectValue, MagicWinCounter(record, f.effectKind));
    // These four magics show text 60276 whatever kind their row holds.
    if (MagicWinIn(f.id, {10905, 13042, 13093, 13212}))
        MagicWinText(tx, y + 62, gUiText(60276));
    else
        gDrawMagicAttackKindLine(x, y, f.effectType, f.attackKind, f.helpFormat, record);
    MagicWinTargetLine(tx, y + 90, f.targetKind);
    MagicWinElementLine(tx, y + 118, f.effectKind);
    // A character's own reach can differ from the row, so with a record both values are worked out
    // for that unit and the diagram follows them.
    const int32_t range = record != nullptr ? gGetMagicRangeForUnit(record, row) : f.range;
    const int32_t area = record != nullptr ? gGetMagicAttackMapId(record, row) : f.attackArea;
    MagicWinReachLines(x, y, tx, f.id, range, f.straight, area);
}

// Draws a magic at a fixed place on the screen, with a second block below for a neighbouring
// level. Entry ids up to 9999 and ids without a row draw nothing.
void gDrawMagicLevelInfoWindow(const stcCharaRecord* record, int32_t entryId, int32_t level, int32_t showNext) {
    if (entryId <= 9999) return;
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(entryId));
    if (row == nullptr) return;
    const stcMagicInfoFields f = gReadMagicInfoFields(row);
    const int32_t x = 647, y = 117, tx = 657;
    gDrawWindowFrame(x, y, 35, 265, 309, kMagicWinLayer);
    auto cost = [&](int32_t lv) {
        return record != nullptr ? record->mCalcSkillSpCostAtLevel(lv, static_cast<uint16_t>(f.id), 1) : 0;
    };
    auto power = [&](int32_t lv) { return static_cast<int64_t>(gGetMagicPowerValue(record, row, lv)); };
    // The counter belongs to the character and not to the level, so one value serves both blocks.
    const int32_t counter = MagicWinCounter(record, f.effectKind);
    MagicWinCostLine(tx, 123, f.id, cost(level));
    gDrawMagicEffectLine(tx, 151, f.id, level, f.effectType, power(level), f.effectKind, f.effectValue, counter);
    if (MagicWinIn(f.id, {10905, 13042, 13093, 13212}))
        MagicWinText(tx, 179, gUiText(60276));
    else
        gDrawMagicAttackKindLine(x, 117, f.effectType, f.attackKind, f.helpFormat, record);
    MagicWinTargetLine(tx, 207, f.targetKind);
    MagicWinElementLine(tx, 235, f.effectKind);
    const int32_t range = record != nullptr ? gGetMagicRangeForUnit(record, row) : f.range;
    const int32_t area = record != nullptr ? gGetMagicAttackMapId(record, row) : f.attackArea;
    MagicWinReachLines(x, y, tx, f.id, range, f.straight, area);
    if (showNext != 0) {
        // The next level is shown when it is at most 9 and its table entry is not 0; at the
        // highest level the lower block stays empty.
        if (level < 9 && MagicWinRowValue(row, level + 1) != 0) {
            MagicWinText(tx, 342, gUiText(10152));
            MagicWinCostLine(tx, 365, f.id, cost(level + 1));
            gDrawMagicEffectLine(tx, 393, f.id, level + 1, f.effectType, power(level + 1), f.effectKind, f.effectValue,
                                 counter);
        }
    } else if (level > 0) {
        MagicWinText(tx, 342, gUiText(10152), g_UiColorBase, 25);
        MagicWinCostLine(tx, 365, f.id, cost(level - 1));
        gDrawMagicEffectLine(tx, 393, f.id, level - 1, f.effectType, power(level - 1), f.effectKind, f.effectValue,
                             counter);
    }
}

// Describes a row on its own: there is no record, so cost and power are worked out with a null
// character and the counter is 0.
void gDrawMagicRowInfoWindow(int32_t x, int32_t y, const stcMagicDatRow* row, int32_t level) {
    if (row == nullptr) return;
    const stcMagicInfoFields f = gReadMagicInfoFields(row);
    const uint32_t lang = MagicWinLanguage();
    if (lang == 0 || lang == 2) {
        // In languages 0 and 2 the window is 380 wide instead of 260. Moving it 120 to the left
        // keeps its right edge at the same place, x + 260 of the value passed in, and the lines
        // below follow the moved x.
        x -= 120;
        gDrawWindowFrame(x, y, 35, 380, 235, kMagicWinLayer);
    } else {
        gDrawWindowFrame(x, y, 35, 260, 235, kMagicWinLayer);
    }
    const int32_t tx = x + 10;
    const char* label = gUiText(60370);
    MagicWinText(tx, y + 6, label);
    char value[32];
    if (f.id == 13042)
        std::snprintf(value, sizeof value, "ALL");
    else
        std::snprintf(value, sizeof value, "%d", static_cast<int32_t>(gGetMagicSpCostValue(nullptr, row, level)));
    MagicWinText(tx + gGetTextWidth(label, 1.0f), y + 6, value);
    gDrawMagicEffectLine(tx, y + 34, f.id, level, f.effectType, gGetMagicPowerValue(nullptr, row, level),
                         f.effectKind, f.effectValue, 0);
    if (MagicWinIn(f.id, {10905, 13042, 13093, 13212}))
        MagicWinText(tx, y + 62, gUiText(60276));
    else if (f.effectType == 2 && (f.classByte == 9 || gIsSpecialMagicFamily(f.id)))
        MagicWinText(tx, y + 62, gUiText(60282));
    else
        gDrawMagicAttackKindLine(x, y, f.effectType, f.attackKind, f.helpFormat, nullptr);
    MagicWinTargetLine(tx, y + 90, f.targetKind);
    MagicWinElementLine(tx, y + 118, f.effectKind);
    MagicWinReachLines(x, y, tx, f.id, f.range, f.straight, f.attackArea);
}

// Writes the help text of a row, filling in a word for the kind of attack. It returns false with
// an empty text when there is no row, and leaves out alone when it is null or has no room.
bool gBuildMagicHelpText(char* out, size_t size, const stcMagicDatRow* row, int32_t append,
                         const stcCharaRecord* record) {
    if (out == nullptr || size == 0) return false;
    out[0] = 0;
    if (row == nullptr) return false;
    const stcMagicInfoFields f = gReadMagicInfoFields(row);
    char help[kMagicRowHelpTextSize + 1];
    std::memcpy(help, row->mBytes + kMagicRowHelpText, kMagicRowHelpTextSize);
    // The text may fill its whole field in the row without a terminator, so the copy is one byte
    // longer and is ended by hand.
    help[kMagicRowHelpTextSize] = 0;
    int32_t word = -1;  // -1: the help text unchanged; 0: an empty word
    if (f.helpFormat >= 1 && f.helpFormat <= 7) {
        word = MagicWinHelpFormatText(f.helpFormat);
    } else if (f.helpFormat == 0) {
        if (f.effectType == 2) {
            // Kinds 1 to 6 name the attack themselves, so no record is needed for them. Otherwise
            // the character's attack type decides, and without a character the class byte or the
            // magic family does.
            if (f.attackKind >= 1 && f.attackKind <= 6)
                word = gMagicAttackKindText(2, f.attackKind, 0, nullptr);
            else if (record != nullptr)
                word = MagicWinWeaponKindText(record->attackType);
            else
                word = f.classByte == 9 || gIsSpecialMagicFamily(f.id) ? 60282 : 0;
        } else if (f.effectType == 3) {
            word = 60283;
        } else if (f.effectType == 4) {
            word = 60281;
        }
    }
    if (word < 0)
        gCopyText(out, size, help, size - 1);
    else
        gFormatMessageV(out, size, help, word != 0 ? gUiText(word) : "");
    if (append != 0 && (f.id == 12152 || f.id == 12181))
        std::strncat(out, gUiText(80486), size - std::strlen(out) - 1);
    return true;
}

void gDrawMagicHelpBar(const stcMagicDatRow* row, int32_t append, const stcCharaRecord* record) {
    // While flag 4093 is set the help bar is not drawn.
    if (gCheckGameFlag(4093) != 0) return;
    char text[256];
    if (!gBuildMagicHelpText(text, sizeof text, row, append, record)) return;
    gDrawHelpBar(text, g_UiColorBase, 477, 35, 0);
}

// Draws visited, cleared and rate, and on the way raises the reward flags 2251 to 2255. With show
// at 0 it returns before counting, so these flags move just while the window is shown.
void gDrawMapCompletionWindow(int32_t x, int32_t y, int32_t show) {
    if (show == 0) return;
    const stcMapCompletion c = gCountMapCompletion();
    auto flag = [](int32_t n) { return gCheckGameFlag(n) != 0; };
    // At most one flag is set in a call, and each later one needs those before it plus one of the
    // flags 1504 to 1507. At a rate of 85 with none of the five set, the first call sets 2251, and
    // the next sets 2252 if 1504 is set.
    if (c.rate >= 20 && !flag(2251))
        gSetGameFlag(2251);
    else if (c.rate >= 40 && flag(2251) && !flag(2252) && flag(1504))
        gSetGameFlag(2252);
    else if (c.rate >= 60 && flag(2251) && flag(2252) && !flag(2253) && flag(1505))
        gSetGameFlag(2253);
    else if (c.rate >= 80 && flag(2251) && flag(2252) && flag(2253) && !flag(2254) && flag(1506))
        gSetGameFlag(2254);
    else if (c.rate >= 100 && flag(2251) && flag(2252) && flag(2253) && flag(2254) && !flag(2255) && flag(1507))
        gSetGameFlag(2255);

    const bool korean = MagicWinKorean();
    const uint32_t lang = MagicWinLanguage();
    const bool colon = lang == 0 || lang == 2;
    const int32_t w = korean ? 289 : 337, h = korean ? 216 : 132;
    // The skin is a shared setting, so it is remembered before skin 3 is chosen and restored once
    // the frame and panel are drawn.
    const int32_t skin = gGetWindowSkin();
    gSetWindowSkin(3);
    gDrawWindowFrameSkin3(x, y, 35, w, h, 6);
    MagicWinText(x + 10, y + 6, gUiText(10157), kMagicWinWhite);
    gDrawWindowPanelSkin3(x, y + 34, 35, w);
    gSetWindowSkin(skin);
    const char* sep = gUiText(600008);
    char values[3][64];
    std::snprintf(values[0], sizeof values[0], colon ? ": %2d%s%2d" : "%2d%s%2d", c.visited, sep, c.total);
    std::snprintf(values[1], sizeof values[1], colon ? ": %2d%s%2d" : "%2d%s%2d", c.cleared, sep, c.total);
    std::snprintf(values[2], sizeof values[2], colon ? ": %3d%s" : "%3d%s", c.rate, gUiText(80467));
    const int32_t labels[3] = {60296, 60331, 60332};
    for (int32_t i = 0; i < 3; ++i) {
        // In Korean a value stands 28 below its label, so an entry takes 56 instead of 28; the
        // larger window height allows for this.
        const int32_t ly = korean ? 42 + 56 * i : 42 + 28 * i;
        const int32_t vy = korean ? ly + 28 : ly;
        MagicWinText(x + 10, y + ly, gUiText(labels[i]));
        // The width of the text is subtracted so that the values line up at the right edge.
        MagicWinText(x + w - 10 - gGetTextWidth(values[i], 1.0f), y + vy, values[i]);
    }
}

// Returns the level to show for a dungeon. For maps in the three listed id ranges, or named in the
// class unlock table, gAdjustRankByChapter changes the base level; others show it as stored.
int32_t gDungeonInfoLevel(const stcDungeonDat* row) {
    if (row == nullptr) return 0;
    const int32_t mapId = Zant::Core::ReadU16(row->mBytes + kDungeonDatMapId);
    const int32_t level = Zant::Core::ReadU16(row->mBytes + kDungeonRowBaseLevel);
    bool chapter = (mapId >= 1701 && mapId <= 1716) || (mapId >= 6001 && mapId <= 6004) ||
                   (mapId >= 7001 && mapId <= 7016);
    for (int32_t i = 0; !chapter && i < gGetClassUnlockRowCount(); ++i) {
        const stcClassUnlockRow* u = gGetClassUnlockRow(i);
        // Unlock rows with map id 0 name no map and are passed over, so a dungeon whose own id is
        // 0 does not match them.
        if (u != nullptr && u->mapId != 0 && u->mapId == mapId) chapter = true;
    }
    return chapter ? gAdjustRankByChapter(level) : level;
}

void gDrawDungeonInfoWindow(const stcDungeonDat* row, int32_t x, int32_t y, int32_t wide) {
    if (row == nullptr) return;
    const bool korean = MagicWinKorean();
    // The wide Korean window starts 24 further left and is 24 wider, so its right edge stays at x
    // + 284. The numbers below are therefore placed from x and the labels from e.
    const int32_t e = wide != 0 && korean ? x - 24 : x;
    const int32_t w = wide != 0 && korean ? 308 : 284;
    const int32_t rowTop = wide != 0 ? 57 : 42;
    const int32_t skin = gGetWindowSkin();
    gSetWindowSkin(3);
    gDrawWindowFrameSkin3(e, y, 35, w, 210, 6);
    gDrawWindowPanelSkin3(e, y + 34, 35, w);
    gSetWindowSkin(skin);
    // The shadow is drawn first, 2 right and 2 down, so that the white text lies over it.
    auto twice = [](int32_t tx, int32_t ty, const char* text) {
        MagicWinText(tx + 2, ty + 2, text, kMagicWinShadow);
        MagicWinText(tx, ty, text, kMagicWinWhite);
    };
    char name[64];
    // The last argument is the number of bytes from the name to the end of the row, which keeps a
    // name without a terminator from being read beyond it.
    gCopyText(name, sizeof name, reinterpret_cast<const char*>(row->mBytes + kDungeonRowName), kMaxNameText,
              sizeof row->mBytes - kDungeonRowName);
    twice(e + 11, y + 6, name);
    const uint16_t mapId = Zant::Core::ReadU16(row->mBytes + kDungeonDatMapId);
    // The mark follows the measured width of the name and appears in the wide form when the map
    // has an active record.
    if (wide != 0 && gFindActiveMapRecord(mapId) != nullptr) gDrawDungeonMark(e + 11 + gGetTextWidth(name, 1.0f), y + 6, 20);
    const int32_t count1 = Zant::Core::ReadU16(row->mBytes + kDungeonRowCount1);
    const int32_t count2 = Zant::Core::ReadU16(row->mBytes + kDungeonRowCount2);
    if (wide != 0 && count1 != 0) gDrawDungeonIcon(x + 64 - (korean ? 12 : 0), y + 48, 20, mapId, 156, 156);
    char value[32];
    const int32_t labels[3] = {60264, 60228, 60320};
    const int32_t numbers[3] = {gDungeonInfoLevel(row), count1, count2};
    const char* formats[3] = {"%3d", "%5d", "%7d"};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t ly = y + rowTop + 28 * i;
        twice(e + 11, ly, gUiText(labels[i]));
        std::snprintf(value, sizeof value, formats[i], numbers[i]);
        const int32_t vw = gGetTextWidth(value, 1.0f);
        // Subtracting the width aligns the numbers on their right side, at x + 279 with the shadow
        // at x + 281.
        MagicWinText(x + 281 - vw, ly + 2, value, kMagicWinShadow);
        MagicWinText(x + 279 - vw, ly, value, kMagicWinWhite);
    }
}

// Draws an item's name above a progress line made of byte392 and a count taken from floorDepth.
// Without an item nothing is drawn.
void gDrawItemProgressWindow(const stcItemWork* item, int32_t x, int32_t y) {
    if (item == nullptr) return;
    gDrawWindowFrame(x, y, 34, 284, 76, kMagicWinLayer);
    gDrawItemName(item, x + 15, y + 6, 20, 0, 0);
    gDrawWindowPanel(x, y + 34, 34, 284, kMagicWinLayer);
    char text[256];
    MagicWinFormat(text, sizeof text, 60328,
                   {stcFormatArg::Number(item->byte392), stcFormatArg::Number(static_cast<int64_t>(item->floorDepth) + 1)});
    MagicWinText(x + 10, y + 42, text);
}
