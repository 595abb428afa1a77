/*
 * Draws a character's status window and turns its pages: summary on top, then help and personal
 * line, passives with stats, magic list, or committee page. gCharaStatusWindow picks the record,
 * settles the page number from the input, calls that page's function and draws the bottom bar
 * last, so the bar's position fits the page just chosen. The list position, page, relation view
 * and committee state are globals that last between frames; pages 2 and 3 share one cursor, which
 * is why a page turn resets it. The list pages handle their own cursor, wheel and scroll bar
 * before they draw, and limit the top row before using it as an index.
 */
#include "game/add/pc/chara_status_window.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/int_clamp.h"
#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/magic_info_windows.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/item_use_caps.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/basefield/relation_chart.h"
#include "game/rt560e/screens/facility/menu_preview.h"

// Shared by the passive list and the magic list; it has to be reset whenever the page or the
// character changes.
int32_t g_StatusListCursor = 0;
int32_t g_StatusListTop = 0;
// While this is not 0 the summary window is left out, and page 1 shows the relation chart in its
// place.
int32_t g_StatusRelationView = 0;
int32_t g_StatusCommitteeDetail = 0;
int32_t g_StatusCommitteeCursor = 0;
int32_t g_StatusCommitteeTop = 0;

namespace {

constexpr int32_t kStatusLayer = 7;
constexpr int32_t kStatusWhite[4] = {128, 128, 128, 128};
constexpr int32_t kStatusStripe[4] = {32, 16, 12, 32};
constexpr int32_t kStatusPurple[4] = {96, 32, 128, 128};
constexpr uint32_t kPackedWhite = 0x80808080u;
constexpr int32_t kTopLevel = 9999;
// Byte offsets into the raw skill row; the two Field values limit how many bytes of a text are
// read.
constexpr size_t kSkillIconKind = 10;
constexpr size_t kSkillValue1 = 13;
constexpr size_t kSkillValue2 = 14;
constexpr size_t kSkillName = 15;
constexpr size_t kSkillNameField = 64;
constexpr size_t kSkillFormat = 79;
constexpr size_t kSkillFormatField = 127;
// Byte offsets into the raw committee row. The three help lines start at 232, 360 and 488, 128
// bytes apart.
constexpr size_t kCommitteeName = 6;
constexpr size_t kCommitteeIcon = 134;
constexpr size_t kCommitteeKey = 164;
constexpr size_t kCommitteeLines = 232;

// May be null. The helpers below then report no movement, no buttons and row 0, so the window
// works with the buttons alone.
clsPcMouse* StatusMouse() { return g_PcMouse; }

bool StatusMouseIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const clsPcMouse* m = StatusMouse();
    return m != nullptr && m->mIsInRect(x1, y1, x2, y2);
}

bool StatusMouseBits(uint32_t mask) {
    const clsPcMouse* m = StatusMouse();
    return m != nullptr && m->mTestButtons(mask);
}

bool StatusMouseMoved() {
    const clsPcMouse* m = StatusMouse();
    return m != nullptr && m->mHasMoved();
}

int32_t StatusMouseY() {
    const clsPcMouse* m = StatusMouse();
    return m != nullptr ? m->mGetY() : 0;
}

void StatusClearMouse() {
    // Called once a scroll bar has taken the pointer's input.
    if (clsPcMouse* m = StatusMouse()) m->mClearEvents();
}

bool StatusNewlyPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

uint32_t StatusTextLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// A text of a row, ending at its NUL or at the field's end.
const char* StatusRowField(const uint8_t* row, size_t offset, size_t size, char* out, size_t outSize) {
    // A null row gives an empty text. The loop leaves room for the NUL, so outSize must be at
    // least 1; a 64-byte name without a NUL fits whole into the 80-byte buffer.
    size_t i = 0;
    for (; row != nullptr && i + 1 < outSize && i < size && row[offset + i] != 0; ++i) out[i] = char(row[offset + i]);
    out[i] = 0;
    return out;
}

const uint8_t* StatusCommitteeRow(int32_t key) {
    // The key is compared with one byte, so a key outside 0 to 255 finds nothing. The first row
    // with the key wins.
    for (uint32_t i = 0; g_CommitteeDat.mRows != nullptr && i < g_CommitteeDat.mCount; ++i) {
        const uint8_t* row = g_CommitteeDat.mRows[i].mBytes;
        if (row[kCommitteeKey] == key) return row;
    }
    return nullptr;
}

bool StatusHasRelations(const stcCharaRecord* record) {
    // A slot counts if either its state or its active mark is set. This decides whether the
    // relation chart can be opened and whether its button is drawn.
    for (int32_t i = 0; i < 8; ++i) {
        if (record->relation.state[i] != 0 || record->relation.active[i] != 0) return true;
    }
    return false;
}

void StatusFrame(int32_t x, int32_t y, int32_t w, int32_t h) { gDrawWindowFrame(x, y, 35, w, h, 7); }

void StatusStripe(int32_t x, int32_t y, int32_t w) { gDrawRect(x, y, 35, w, 21, kStatusStripe, 7); }

void StatusTitle(int32_t x, int32_t y, int32_t id, const int32_t colour[4]) {
    gDrawTextScaled(x, y, 20, colour, gUiText(id), 0.75f, 0.75f, kStatusLayer, 0);
}

void StatusPartSize(int32_t id, int32_t* w, int32_t* h) {
    // An unknown texture gives a size of 0 by 0 instead of leaving the caller's values as they
    // were.
    const stcTextureInfo* info = gFindTextureInfo(id);
    *w = info != nullptr ? info->mWidth : 0;
    *h = info != nullptr ? info->mHeight : 0;
}

// ---------------------------------------------------------------- page 1

int32_t StatusHelpId(const stcCharaRecord* record, const clsCharacter* unit) {
    // Later rules override earlier ones: the class row gives the default, rank 13 may replace it,
    // and a unit with rank value 48 replaces both.
    int32_t id = gCharacterRowHelpId(record->mGetClassRow());
    if (record->mIsRank13()) {
        if (gCheckGameFlag(3433) != 0) {
            // The mode number is asked for just when the switch is 0.
            id = gGetSpecialModeSwitch() != 0 ? 9098 : gGetSpecialModeNumber() == 1 ? 9097 : 9099;
        } else {
            switch (record->rankValue) {
                case 131: id = 4992; break;
                case 132: id = 4993; break;
                case 133:
                case 134: id = 4990; break;
                case 135: id = 4994; break;
                case 136: id = 4995; break;
                case 137:
                case 138: id = 4991; break;
                default: break;
            }
        }
    }
    if (unit != nullptr && record->rankValue == 48) {
        // A talk mode of 12 gives help 9012; -9000 gives 0, which the caller takes as no help
        // text.
        const int32_t index = unit->mTalkMode;
        id = index == -9000 ? 0 : index + 9000;
    }
    return id;
}

void StatusPageOne(int32_t x, int32_t y, const stcCharaRecord* record, const clsCharacter* unit, int32_t relationR) {
    const bool korean = StatusTextLanguage() == 3;
    int32_t w = 0, h = 0;
    StatusPartSize(10060, &w, &h);
    const int32_t id = StatusHelpId(record, unit);
    // Ids of 0 or less skip the lookup; the frame and its title are still drawn, without lines.
    const uint8_t* help = id > 0 ? gFindCharacterHelpRow(static_cast<uint16_t>(id)) : nullptr;
    StatusFrame(x, y + 196, korean ? w + 24 : w, h);
    StatusStripe(x + 4, y + 200, korean ? w + 16 : w - 8);
    StatusTitle(x + 15, y + 203, 80024, g_UiColorBase);
    if (help != nullptr) {
        for (int32_t i = 0; i < 3; ++i) {
            gDrawText(x + 15, y + 224 + 28 * i, 20, g_UiColorBase, gCharacterHelpLine(help, i), kStatusLayer, 0);
        }
    }
    gDrawBottomHelpBar(gUiText(40136), g_UiColorBase, 0);
    // The click area follows the language's button width: 188 gives x 580 to 768. The flag takes
    // effect on the next frame, since this page is already being drawn.
    if (StatusHasRelations(record) &&
        (StatusNewlyPressed(5) || (StatusMouseBits(kMouseLeftPress) && StatusMouseIn(956 - 2 * relationR, 437, 956 - relationR, 477)))) {
        g_StatusRelationView = 1;
    }
    const int32_t classId = record->classId;
    // These four count as special classes but still get a personal line, which uses the
    // character's own name instead of the title.
    const bool named = classId == 20 || classId == 270 || classId == 290 || classId == 440;
    const int32_t key = gCharaPersonalKey(record);
    // Keys 126 and 127 have no personal line, whatever the class.
    if ((!gIsSpecialClassId(classId) || named) && key != 126 && key != 127) {
        StatusPartSize(10061, &w, &h);
        StatusFrame(x, y + 312, korean ? w + 24 : w, h);
        StatusStripe(x + 4, y + 316, korean ? w + 16 : w - 8);
        StatusTitle(x + 15, y + 319, 110988, g_UiColorBase);
        gDrawCharaPersonalLine(x + 15, y + 343, record);
    }
}

// ---------------------------------------------------------------- page 2

void StatusPageTwo(int32_t x, int32_t y, const stcCharaRecord* record, bool inputOpen) {
    // A negative count is treated as an empty list.
    const int32_t count = record->learnedPassiveCount > 0 ? record->learnedPassiveCount : 0;
    if (inputOpen) {
        stcListCursor c{};
        gUpdateListCursor(&c, g_StatusListCursor, g_StatusListTop, count, 8, 0);
        g_StatusListCursor = c.mRow;
        g_StatusListTop = c.mTop;
        // The pointer moves the cursor just on frames where it moved, so button movement holds
        // while it rests on a row. The sound plays when the row really changes.
        if (StatusMouseMoved()) {
            const int32_t shown = count < 8 ? count : 8;
            for (int32_t i = 0; i < shown; ++i) {
                if (StatusMouseIn(x, y + 238 + 28 * i, x + 284, y + 266 + 28 * i)) {
                    if (g_StatusListCursor != i) gPlaySe(2);
                    g_StatusListCursor = i;
                }
            }
        }
    }
    gDrawPassiveSkillList(x, y + 196, record, 0, g_StatusListTop, g_StatusListCursor, 1);
    gDrawStatsBox(x + 309, y + 196, record);
    // Three boxes 40 pixels apart: experience, experience to the next level, and points.
    for (int32_t k = 0; k < 3; ++k) {
        StatusFrame(x + 423, y + 196 + 40 * k, 248, 40);
        gDrawText(x + 433, y + 202 + 40 * k, 20, g_UiColorBase, gUiText(10028 + k), kStatusLayer, 0);
    }
    gDrawNumber(x + 649, y + 212, 20, kStatusWhite, record->exp, kStatusLayer);
    // There is no next level to count towards at the top level, so an icon stands in for the
    // number.
    if (record->level >= kTopLevel) {
        gDrawIcon(x + 649, y + 252, 20, 11, kStatusWhite, 100, kStatusLayer);
    } else {
        // Experience is a running total: with 850 gained and 1000 asked for the next level, 150 is
        // shown.
        const int64_t need = Zant::Core::SubtractClamped(gGetExpForLevel(record->classRow, record->level + 1), record->exp);
        gDrawNumber(x + 649, y + 252, 20, kStatusWhite, need, kStatusLayer);
    }
    // At the cap a text replaces the number.
    if (record->points >= kPointCap) {
        gDrawText(x + 541, y + 282, 20, g_UiColorBase, gUiText(10031), kStatusLayer, 0);
    } else {
        gDrawNumber(x + 649, y + 292, 20, kStatusWhite, record->points, kStatusLayer);
    }
}

// ---------------------------------------------------------------- page 3

void StatusPageThree(int32_t x, int32_t y, const stcCharaRecord* record, bool inputOpen) {
    int32_t list[96];
    // The list holds indices into the record's magic arrays, not ids, because skipped entries
    // leave gaps. n is the number listed and v the rows on screen.
    const int32_t n = gStatusMagicList(record, list);
    const int32_t v = n < 7 ? n : 7;
    if (inputOpen) {
        stcListCursor c{};
        gUpdateListCursor(&c, g_StatusListCursor, g_StatusListTop, n, 7, 0);
        g_StatusListCursor = c.mRow;
        g_StatusListTop = c.mTop;
        if (StatusMouseMoved()) {
            for (int32_t i = 0; i < v; ++i) {
                if (StatusMouseIn(x, y + 223 + 28 * i, x + 554, y + 251 + 28 * i)) {
                    if (g_StatusListCursor != i) gPlaySe(2);
                    g_StatusListCursor = i;
                    break;
                }
            }
        }
        if (StatusMouseBits(kMouseWheelUp)) {
            g_StatusListTop = g_StatusListTop - 7 < 0 ? 0 : g_StatusListTop - 7;
        } else if (StatusMouseBits(kMouseWheelDown)) {
            // A page down that would pass the end shows the last full page: with 10 entries, top 0
            // goes to 7 and then back to 3.
            g_StatusListTop += 7;
            if (g_StatusListTop + 7 >= n) g_StatusListTop = n - v < 0 ? 0 : n - v;
        }
    }
    // With no magic to show, a small box with a message takes the place of the list, and the
    // cursor code below is not reached.
    if (n == 0) {
        StatusFrame(x, y + 196, 260, 40);
        gDrawText(x + 10, y + 202, 20, g_UiColorBase, gUiText(10012), kStatusLayer, 0);
        gDrawBottomHelpBar(gUiText(40281), g_UiColorBase, 0);
        return;
    }
    const int32_t h = 28 * v + 33;
    // A press jumps at once, while a held button scrolls just when the pointer moves.
    if (inputOpen && StatusMouseIn(x + 554, y + 196, x + 574, y + 196 + h) &&
        ((StatusMouseBits(kMouseLeftHold) && StatusMouseMoved()) || StatusMouseBits(kMouseLeftPress))) {
        StatusClearMouse();
        g_StatusListTop = gStatusScrollRow(StatusMouseY(), y + 196, h, v, n);
    }
    // The order matters: with fewer entries than before, n - v may lie below the old top, and the
    // second test keeps the result from going under 0.
    if (g_StatusListTop > n - v) g_StatusListTop = n - v;
    if (g_StatusListTop < 0) g_StatusListTop = 0;
    StatusFrame(x, y + 196, 554, h);
    gDrawRect(x + 4, y + 200, 34, 546, 21, kStatusStripe, 7);
    gDrawScrollBar(x + 554, y + 196, 35, 16, h, g_StatusListTop, v, n);
    gDrawIcon(x + 284, y + 202, 20, 54, kStatusWhite, 120, kStatusLayer);
    gDrawIcon(x + 412, y + 202, 20, 43, kStatusWhite, 120, kStatusLayer);
    gDrawIcon(x + 486, y + 202, 20, 45, kStatusWhite, 120, kStatusLayer);
    for (int32_t r = 0; r < v && g_StatusListTop + r < n; ++r) {
        const int32_t entry = list[g_StatusListTop + r];
        const int32_t Y = y + 226 + 28 * r;
        // The record stores learn ids. The skill row is looked up by the learn id itself, while
        // the magic row, the skill level and the SP cost take the converted id.
        const uint16_t learnId = record->magicId[entry];
        const uint16_t magicId = gSkillIdFromLearnId(learnId);
        const stcMagicDatRow* magic = g_MagicDat.mFindRow(magicId);
        const uint8_t* skill = gFindSkillRow(learnId);
        // Kind 5 is the icon for an entry without a skill row.
        const int32_t iconKind = skill != nullptr ? skill[kSkillIconKind] : 5;
        char name[128] = {};
        if (magic != nullptr) clsMagicDat::mGetDisplayName(magic, name, sizeof name);
        gDrawSkillNameWithIcon(x + 10, Y - 3, 20, iconKind, record->mGetSkillLevel(magicId), name, g_UiColorBase);
        const int64_t L = record->magicLevel[entry];
        const int64_t X = record->magicExp[entry];
        // Magic experience is a running total too, and level L begins at 25 x L x (L + 1). At
        // level 3 that is 300 and level 4 begins at 500, so a total of 350 fills the gauge to 50
        // of 50 x 4 = 200.
        const int64_t into = X - 25 * L * (L + 1);
        gDrawGaugeBar(x + 279, Y + 9, 35, 128, into, 50 * (L + 1), kStatusWhite);
        gDrawNumberFont(10027, x + 294 + 10 * gCountDigits(into), Y, 20, kPackedWhite, into, kStatusLayer);
        gDrawNumberFont(10027, x + 443, Y, 20, kPackedWhite, L, kStatusLayer);
        // This one magic shows an icon where the others show their SP cost.
        if (magicId == 13042) {
            gDrawIcon(x + 504, Y + 4, 20, 70, kStatusWhite, 100, kStatusLayer);
        } else {
            gDrawNumberFont(10027, x + 528, Y, 20, kPackedWhite, record->mCalcSkillSpCost(magicId, 1), kStatusLayer);
        }
    }
    gDrawScrollArrowsUD(x, y + 208, 554, h - 12, g_StatusListTop, v, n);
    gDrawCursorArrow(x + 10, y + 223 + 28 * g_StatusListCursor, 10, 1);
    // The selected entry's help line and information window.
    const int32_t selected = g_StatusListTop + g_StatusListCursor;
    // The cursor may point below the last entry, for instance after the list has become shorter;
    // the help and the information window are then left out.
    if (selected < 0 || selected >= n) return;
    const int32_t entry = list[selected];
    const stcMagicDatRow* magic = g_MagicDat.mFindRow(gSkillIdFromLearnId(record->magicId[entry]));
    if (magic == nullptr) return;
    gDrawMagicHelpBar(magic, record->formId > 0 ? 1 : 0, record);
    gDrawMagicInfoWindow(647, y + 168, record, magic, record->magicSkillLevel[entry]);
}

// ---------------------------------------------------------------- bottom bar

void StatusBottomBar(int32_t page, const stcCharaRecord* record, int32_t x0, int32_t E, int32_t W, int32_t O, int32_t R) {
    // The main box is 24 x O + 20 wide and starts at x0. The boxes of pages 1 and 4 share the
    // place to its left and can't meet, as each belongs to one page.
    StatusFrame(x0, E, 24 * O + 20, 40);
    if (page == 4) {
        gDrawWindowFrame(x0 - W, E, 17, W, 40, 7);
        gDrawText(x0 - W + 10, E + 6, 15, g_UiColorBase, gUiText(g_StatusCommitteeDetail == 1 ? 10064 : 10065),
                  kStatusLayer, 0);
    }
    if (page == 1 && StatusHasRelations(record)) {
        gDrawWindowFrame(x0 - R, E, 17, R, 40, 7);
        gDrawText(x0 - R + 10, E + 6, 15, g_UiColorBase, gUiText(10066), kStatusLayer, 0);
    }
    gDrawText(x0 + 10, E + 6, 15, g_UiColorBase, gUiText(10067), kStatusLayer, 0);
}

}  // namespace

bool gIsSpecialClassId(int32_t id) {
    // The ranges include both ends. A true answer hides the personal line on page 1, except for
    // the four class ids named there.
    return gIsUniqueClassId(id) || (id >= 3001 && id <= 3199) || (id >= 3400 && id <= 3549) ||
           (id >= 3600 && id <= 3639) || (id >= 3700 && id <= 3705) || (id >= 4300 && id <= 4400) ||
           (id >= 5300 && id <= 5396) || (id >= 5400 && id <= 5499) || id == 4990;
}

void gSetStatusRelationView(int32_t flag) { g_StatusRelationView = flag; }
int32_t gGetStatusRelationView() { return g_StatusRelationView; }

int32_t gStatusPageBoxY(int32_t page, const stcCharaRecord* record) {
    // The committee page's detail box spans y 381 to 477, so with pairs present the bar starts
    // right below it. A null record counts as having no pairs.
    return page == 4 && record != nullptr && record->mGetPairCount() > 0 ? 477 : 437;
}

int32_t gStatusScrollRow(int32_t pointerY, int32_t trackTop, int32_t h, int32_t v, int32_t n) {
    // With every entry shown there is nothing to scroll, and H - vH/n would
    // be 0: the first row stays 0.
    if (n <= 0 || v >= n) return 0;
    // With h 229, v 7 and n 10 the thumb takes 160 pixels and leaves a span of 69. A pointer 34
    // pixels below the track's top gives 34 / 69 x 3 = 1.48, so row 1; from 69 pixels on it is the
    // last top row, 3.
    const int32_t span = h - v * h / n;
    if (span <= 0) return 0;
    float f = static_cast<float>(pointerY - trackTop) / static_cast<float>(span);
    // A pointer above or below the track gives the first or the last top row.
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    return static_cast<int32_t>(std::trunc(static_cast<float>(n - v) * f));
}

int32_t gStatusMagicList(const stcCharaRecord* record, int32_t out[96]) {
    int32_t n = 0;
    // Both the record's arrays and the caller's list are used up to 96 entries, whatever the
    // stored count says.
    const int32_t count = record->magicCount < 0 ? 0 : (record->magicCount > 96 ? 96 : record->magicCount);
    for (int32_t i = 0; i < count; ++i) {
        // A negative level marks an entry that isn't listed. Levels 2, -1 and 0 give the indices 0
        // and 2 and the answer 2.
        if (record->magicLevel[i] < 0) continue;
        // This id is listed just for records whose party byte is set.
        if (record->magicId[i] == 10904 && gCharaPartyByte(record) == 0) continue;
        out[n++] = i;
    }
    return n;
}

void gDrawCharaPersonalLine(int32_t x, int32_t y, const stcCharaRecord* record) {
    if (record == nullptr) return;
    // Text languages 0 and 2 put a space between the personal text and the name; the others join
    // them directly.
    const bool spaced = StatusTextLanguage() == 0 || StatusTextLanguage() == 2;
    const int32_t classId = record->classId;
    const bool ownName = classId == 20 || classId == 270 || classId == 290 || classId == 440;
    uint16_t key = 0;
    uint8_t variant = 0;
    const char* text = nullptr;
    for (int32_t i = 0; gGetCharPersonalRow(i, &key, &variant, &text); ++i) {
        // A row has to match both the key and the variant of the record.
        if (key != static_cast<uint16_t>(gCharaPersonalKey(record)) || variant != record->variant) continue;
        char line[256];
        std::snprintf(line, sizeof line, spaced ? "%s %s" : "%s%s", text, ownName ? record->name : record->title);
        gDrawText(x, y, 20, g_UiColorBase, line, kStatusLayer, 0);
    }
}

void gDrawPassiveSkillList(int32_t x, int32_t y, const stcCharaRecord* record, int32_t, int32_t top, int32_t cursor,
                           int32_t withCursor) {
    if (record == nullptr) return;
    // The count is limited to 256 entries, and at most eight of them are on screen.
    const int32_t c = record->learnedPassiveCount > 0 ? (record->learnedPassiveCount > 256 ? 256 : record->learnedPassiveCount) : 0;
    const int32_t r = c < 8 ? c : 8;
    StatusFrame(x, y, 284, 28 * r + 48);
    gDrawWindowPanel(x, y + 34, 35, 284, 7);
    const char* title = gUiText(10112);
    // 142 is half the window's width, so the title is centred whatever its length in the current
    // language.
    gDrawText(x + 142 - gGetTextWidth(title, 1.0f) / 2, y + 6, 20, g_UiColorRed, title, kStatusLayer, 0);
    for (int32_t i = 0; i < r && top + i < c; ++i) {
        const uint8_t* skill = gFindSkillRow(record->learnedPassive[top + i]);
        char name[80];
        gDrawText(x + 10, y + 42 + 28 * i, 20, g_UiColorBase, StatusRowField(skill, kSkillName, kSkillNameField, name, sizeof name),
                  kStatusLayer, 0);
    }
    gDrawScrollArrowsUD(x, y + 38, 284, 28 * r, top, r, c);
    // The position counter, like the arrow below, has a fixed screen x that suits a list drawn at
    // x 48. It counts from 1: top 8 and cursor 2 show 11.
    gDrawNumber(312, y + 16, 20, kStatusWhite, top + cursor + 1, kStatusLayer);
    // Without a cursor there is no selected entry, so the help bar is left to the caller.
    if (withCursor == 0) return;
    gDrawCursorArrow(58, y + 42 + 28 * cursor, 10, 1);
    const int32_t index = top + cursor;
    // An index outside the list, as with an empty one, gives id 0 and with it the general help
    // text, which game flag 4093 turns off.
    const int32_t id = index >= 0 && index < c ? record->learnedPassive[index] : 0;
    if (id == 0) {
        if (gCheckGameFlag(4093) == 0) gDrawHelpBar(gUiText(40254), g_UiColorBase, 477, 35, 0);
        return;
    }
    const uint8_t* skill = gFindSkillRow(id);
    if (skill == nullptr) return;
    char format[160];
    StatusRowField(skill, kSkillFormat, kSkillFormatField, format, sizeof format);
    char text[256];
    gFormatPassiveSkillText(text, sizeof text, skill[kSkillValue1], skill[kSkillValue2]);
    // The description is the row's own format with its two values; a
    // format is data, so only its text is shown where it holds no values.
    gDrawHelpBar(format[0] != 0 ? format : text, g_UiColorBase, 477, 35, 0);
}

void gDrawStatusCommitteePage(int32_t x, int32_t y, const stcCharaRecord* record, int32_t detail,
                              clsCharacter* unit) {
    // A unit's own record takes the place of the one passed in.
    if (unit != nullptr) record = unit->mRecord;
    if (record == nullptr) return;
    const int32_t c = record->mGetPairCount();
    // Returning here also guarantees at least one row below, where the height is divided by the
    // row count.
    if (c <= 0) {
        gDrawBottomHelpBar(gUiText(40226), g_UiColorBase, 0);
        return;
    }
    const int32_t m = c < 4 ? c : 4;
    const int32_t h = 28 * m + 33;
    stcListCursor cursor{};
    // Cursor in the low half, top row in the high half: cursor 2 and top 1 make 0x100000002. The
    // casts to 32 bits unsigned keep a negative cursor from spilling its sign into the top's half.
    const uint64_t packed = static_cast<uint32_t>(g_StatusCommitteeCursor) |
                            static_cast<uint64_t>(static_cast<uint32_t>(g_StatusCommitteeTop)) << 32;
    gUpdateListCursorPacked(&cursor, packed, c, m, 0);
    g_StatusCommitteeCursor = cursor.mRow;
    g_StatusCommitteeTop = cursor.mTop;
    if (StatusMouseIn(x + 300, y + 196, x + 320, y + 196 + h) &&
        ((StatusMouseBits(kMouseLeftHold) && StatusMouseMoved()) || StatusMouseBits(kMouseLeftPress))) {
        StatusClearMouse();
        const int32_t row = gStatusScrollRow(StatusMouseY(), y + 196, h, m, c);
        g_StatusCommitteeTop = row > c ? c : row;
    }
    gDrawTitledWindow(x, y + 196, 35, 300, h, 7);
    gDrawScrollBar(x + 300, y + 196, 35, 16, h, g_StatusCommitteeTop, m, c);
    if (StatusMouseMoved()) {
        // The hover bands divide the space below the 21-pixel title strip evenly: four rows give h
        // 145 and bands of (145 - 21) / 4 = 31 pixels.
        const int32_t rowH = (h - 21) / m;
        for (int32_t i = 0; i < m; ++i) {
            if (StatusMouseIn(x, y + 217 + rowH * i, x + 300, y + 217 + rowH * (i + 1))) {
                if (g_StatusCommitteeCursor != i) gPlaySe(2);
                g_StatusCommitteeCursor = i;
            }
        }
    }
    if (StatusMouseBits(kMouseWheelUp)) {
        g_StatusCommitteeTop = g_StatusCommitteeTop - 4 < 0 ? 0 : g_StatusCommitteeTop - 4;
    } else if (StatusMouseBits(kMouseWheelDown)) {
        // One step is a page of four: with 6 pairs, top 0 goes to 4 and is brought back to 2.
        // Fewer than five pairs fit on one page and stay at 0.
        g_StatusCommitteeTop += 4;
        if (g_StatusCommitteeTop > c - 4) g_StatusCommitteeTop = c < 5 ? 0 : c - 4;
    }
    // The pair keys below are read at top + cursor, so both are brought into range after the
    // buttons, bar, pointer and wheel have had their say.
    if (g_StatusCommitteeTop > c - m) g_StatusCommitteeTop = c - m;
    if (g_StatusCommitteeTop < 0) g_StatusCommitteeTop = 0;
    if (g_StatusCommitteeCursor >= m) g_StatusCommitteeCursor = m - 1;
    if (g_StatusCommitteeCursor < 0) g_StatusCommitteeCursor = 0;
    StatusTitle(x + 10, y + 200, 80026, g_UiColorBlue);
    for (int32_t i = 0; i < m; ++i) {
        const uint8_t* row = StatusCommitteeRow(record->mGetPairKey(g_StatusCommitteeTop + i));
        // A key without a row leaves its line blank, so the other rows keep their places.
        if (row == nullptr) continue;
        const int32_t Y = y + 223 + 28 * i;
        char name[72];
        gDrawCommitteeIcon(x + 8, Y - 9, 20, 40, 40, row[kCommitteeIcon]);
        gDrawText(x + 50, Y, 20, g_UiColorBase, StatusRowField(row, kCommitteeName, 64, name, sizeof name), kStatusLayer, 0);
    }
    const int32_t selectedKey = record->mGetPairKey(g_StatusCommitteeTop + g_StatusCommitteeCursor);
    // The member window belongs to the plain view and to records whose party byte is 0; the detail
    // view draws text lines further down instead.
    if (detail == 0 && gCharaPartyByte(record) == 0) {
        const uint16_t* slot = gFindLayoutKey(&g_GameWork.baseLayout, static_cast<uint16_t>(selectedKey));
        // A key that isn't in the base layout gives 0 members, so the window is drawn empty and
        // the loop never touches the null slot.
        const int32_t total = slot != nullptr ? gGetLayoutGroupCount(slot) : 0;
        const int32_t k = total < 7 ? (total > 0 ? total : 0) : 7;
        gDrawTitledWindow(x + 320, y + 196, 35, 302, 29 * k + 33, 7);
        StatusTitle(x + 330, y + 200, 10161, g_UiColorBlue);
        for (int32_t j = 0; j < k; ++j) {
            const int32_t member = gGetLayoutGroupMember(slot, j);
            // 255 marks an empty seat. The other bounds protect the roster index below.
            if (member == 255 || member < 0 || member >= 64) continue;
            // The group's special member is drawn in purple, the rest in the base colour.
            const bool leader = member == gGetLayoutGroupSpecial(slot);
            gDrawCharaNameSmall(x + 330, y + 223 + 28 * j, 20, leader ? kStatusPurple : g_UiColorBase,
                                &g_GameWork.roster[member]);
        }
    }
    gDrawScrollArrowsUD(x, y + 217, 300, h - 21, g_StatusCommitteeTop, m, c);
    gDrawCursorArrow(x + 10, y + 223 + 28 * g_StatusCommitteeCursor, 10, 1);
    if (detail == 1) {
        gDrawWindowFrame(48, 381, 35, 620, 96, 7);
        const uint8_t* row = StatusCommitteeRow(selectedKey);
        // The three lines are fixed fields of 128 bytes each, copied into a buffer with room for
        // the NUL; a missing row leaves the window empty.
        for (int32_t i = 0; row != nullptr && i < 3; ++i) {
            char line[132];
            gDrawText(58, 387 + 28 * i, 35, g_UiColorBase,
                      StatusRowField(row, kCommitteeLines + 128 * static_cast<size_t>(i), 128, line, sizeof line), kStatusLayer,
                      0);
        }
    }
}

int32_t gCharaStatusWindow(int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode, clsCharacter* unit) {
    // The answer is the page shown, or 0 without a record and in the modes that draw just the
    // summary.
    if (unit != nullptr) record = unit->mRecord;
    if (record == nullptr) return 0;
    if (g_StatusRelationView == 0) gDrawCharaSummaryWindow(x, y, record, 0, 2, unit);
    if (mode == 0 || mode == 100) return 0;
    const uint32_t language = StatusTextLanguage();
    // The texts differ in length between languages, so the bottom boxes do too. In language 0 the
    // values give W = 24 x 13 + 20 = 332 and x0 = 892 - 24 x 5 = 772.
    const int32_t O = language == 0 || language == 2 ? 5 : 3;
    const int32_t R = language == 0 || language == 2 ? 188 : 140;
    const int32_t V = language == 0 ? 13 : (language == 4 || language == 5 ? 8 : 12);
    const int32_t W = 24 * V + 20;
    const int32_t x0 = 892 - 24 * O;
    // The page number outlives the window, so a page left by an earlier call is brought into
    // range; mode 11 has no fourth page.
    if (g_StatusPage > 4 || g_StatusPage < 1) g_StatusPage = 1;
    if (mode == 11 && g_StatusPage > 3) g_StatusPage = 1;
    int32_t E = gStatusPageBoxY(g_StatusPage, record);
    // While an effect popup is up the page can't be turned, and the lists of pages 2 and 3 don't
    // move.
    const bool inputOpen = g_EffectPopupCount == 0;
    if (inputOpen && g_StatusRelationView == 0) {
        // The fourth page also drops out while game flag 2512 is set.
        const int32_t P = mode == 11 || gCheckGameFlag(2512) != 0 ? 3 : 4;
        const bool next = gIsButtonPressed(2, 0) != 0 || StatusNewlyPressed(6) ||
                          (StatusMouseBits(kMouseLeftPress) && StatusMouseIn(x0, E, 912, E + 40));
        // Forward wins when both directions are pressed in one frame.
        const bool previous = !next && gIsButtonPressed(0, 0) != 0;
        if (next || previous) {
            gDisableInputThisFrame();
            gPlaySe(9);
            // Pages 2 and 3 use this same position for lists of different length.
            g_StatusListCursor = 0;
            g_StatusListTop = 0;
            if (next) {
                // Pages wrap at both ends: with three of them, forward from 3 gives 1 and back
                // from 1 gives 3.
                g_StatusPage = g_StatusPage >= P ? 1 : g_StatusPage + 1;
            } else {
                g_StatusPage = g_StatusPage <= 1 ? P : g_StatusPage - 1;
            }
            // Turning to or from the committee page may move the bar, so its row is worked out
            // again before anything uses it.
            E = gStatusPageBoxY(g_StatusPage, record);
        }
    }
    // The page shows no item picture of its own: what another screen left in
    // the menu preview goes.
    if (g_MenuPreview == nullptr) gMenuPreviewInit();
    if (g_MenuPreview->mPlayer != nullptr) g_MenuPreview->mClear();
    const int32_t page = g_StatusPage;
    switch (page) {
        case 1:
            if (g_StatusRelationView != 0) {
                // The view can still be on from a character who had relations; it is then switched
                // off, and the normal page comes back on the next frame.
                if (!StatusHasRelations(record)) {
                    g_StatusRelationView = 0;
                } else {
                    gDrawCharaRelationChart(record);
                    gDrawBottomHelpBar(gUiText(111021), g_UiColorBase, 0);
                    if (StatusNewlyPressed(5)) g_StatusRelationView = 0;
                }
                // The chart is shown without the bottom bar.
                return page;
            }
            StatusPageOne(x, y, record, unit, R);
            break;
        case 2: StatusPageTwo(x, y, record, inputOpen); break;
        case 3: StatusPageThree(x, y, record, inputOpen); break;
        default:
            if (StatusNewlyPressed(5) || (StatusMouseBits(kMouseLeftPress) && StatusMouseIn(x0 - W, E, x0, E + 40))) {
                // Flips between the member window (0) and the detail lines (1) before the page is
                // drawn, so the change shows in the same frame.
                g_StatusCommitteeDetail ^= 1;
            }
            gDrawStatusCommitteePage(x, y, record, g_StatusCommitteeDetail, unit);
            break;
    }
    StatusBottomBar(page, record, x0, E, W, O, R);
    return page;
}
