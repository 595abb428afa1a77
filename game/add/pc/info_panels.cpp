/*
 * Draws information windows for cell effects, geo symbols, items and their residents, habits,
 * music titles, seats and two yes/no choices. Each call lays its window out at the given position
 * through the window kit, and several also read buttons and mouse in that same call, so drawing a
 * list can move its page, scroll or cursor. Those positions live in three globals that outlast the
 * call and are pulled back into range when the content shrinks. Effects are first gathered into id
 * and value arrays, because the frame's height depends on their number and the frame is drawn
 * before its text.
 */
#include "game/add/pc/info_panels.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"

// Zero-based page of four residents, shared by gDrawItemPanel and gDrawItemEntryPages. It outlasts
// the item it was set for, so it can exceed the last page of the next one until a draw limits it.
int32_t g_ItemEntryPage = 0;
// Index of the first pair shown in the symbol list, from 0 to the pair count less six.
int32_t g_SymbolListScroll = 0;
// 0 is the upper entry of the confirm dialog (text 10003), 1 the lower (text 10004). Toggling by 1
// - cursor relies on it holding no other value.
int32_t g_FieldConfirmCursor = 0;

namespace {

constexpr int32_t kPanelLayer = 7;
constexpr int32_t kPanelBlend = 1;
constexpr int32_t kDark[4] = {20, 16, 8, 128};
// Effect ids run from 0 to 80. Arrays of this size hold a full record, since an id is collected at
// most once.
constexpr int32_t kEffectCount = 81;
constexpr int32_t kSymbolFamily = 481;
constexpr int32_t kShownSymbols = 6;
// Six symbol windows of 68 each: 6 * 68 = 408. It must change together with kShownSymbols or the
// window height in DrawSymbolList, or the bar no longer matches the windows beside it.
constexpr int32_t kSymbolTrackHeight = 408;
constexpr int32_t kLineSize = 128;

// Only the result 2 counts as a fresh press here. DrawSymbolList accepts any nonzero result
// instead, so the two tests are not interchangeable.
bool NewlyPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

void EffectLine(char* out, int32_t effect, int32_t value) { gFormatPassiveSkillText(out, kLineSize, effect, value); }

// The record's effects with a value, in id order; 66 and 67 only when asked.
int32_t CollectEffects(int32_t cell, bool with6667, int32_t* ids, int32_t* values) {
    // The caller provides room for kEffectCount entries in both arrays; the count is not checked
    // against a capacity here.
    int32_t n = 0;
    for (int32_t id = 0; id < kEffectCount; ++id) {
        if (!with6667 && (id == 66 || id == 67)) continue;
        const int32_t value = gGetCellRecordByte(cell, id);
        // Zero means the record lacks the effect, so the id takes no line.
        if (value == 0) continue;
        ids[n] = id;
        values[n] = value;
        ++n;
    }
    return n;
}

// Returns the height used, so a caller can place something below, or 0 when there is no effect and
// nothing was drawn.
int32_t DrawEffectWindow(int32_t x, int32_t y, int32_t cell, bool with6667, uint32_t depth) {
    int32_t ids[kEffectCount], values[kEffectCount];
    const int32_t n = CollectEffects(cell, with6667, ids, values);
    if (n == 0) return 0;
    // One line of 28 per effect, plus 40 for the heading and borders: three effects give 28 * 3 +
    // 40 = 124.
    const int32_t height = 28 * n + 40;
    gDrawWindowFrame(x, y, depth, 284, height, kPanelLayer);
    gDrawText(x + 10, y + 6, depth, g_UiColorRed, gUiText(50142), kPanelLayer, 0);
    for (int32_t k = 0; k < n; ++k) {
        char line[kLineSize];
        EffectLine(line, ids[k], values[k]);
        gDrawText(x + 10, y + 34 + 28 * k, depth, g_UiColorBase, line, kPanelLayer, 0);
    }
    return height;
}

const int32_t* GroupTitleColour(int32_t group) {
    static constexpr int32_t kGreen[4] = {12, 48, 12, 128};
    static constexpr int32_t kBrown[4] = {80, 64, 32, 128};
    static constexpr int32_t kPurple[4] = {96, 32, 128, 128};
    static constexpr int32_t kTeal[4] = {32, 80, 80, 128};
    switch (group) {
        case 1: return g_UiColorRed;
        case 2: return kGreen;
        case 3: return g_UiColorBlue;
        case 4: return kBrown;
        case 5: return kPurple;
        case 6: return kTeal;
        // Groups 7 and 8 have no colour of their own: the base one.
        default: return g_UiColorBase;
    }
}

// The scroll of the symbol list follows the pointer over the track, the
// scroll bar drawn beside the windows: while the left button is held and the
// pointer moves inside it, and when the left button goes down inside it.
void SymbolListFollowMouse(int32_t trackX, int32_t trackY, int32_t n) {
    clsPcMouse* mouse = g_PcMouse;
    // The right and lower edges of the track come from its 16 by 408 size, which must agree with
    // the gDrawScrollBar call in DrawSymbolList.
    if (mouse == nullptr || !mouse->mIsInRect(trackX, trackY, trackX + 16, trackY + kSymbolTrackHeight)) return;
    const bool drag = mouse->mTestButtons(kMouseLeftHold) && mouse->mHasMoved();
    if (!drag && !mouse->mTestButtons(kMouseLeftPress)) return;
    mouse->mClearEvents();
    // The span is the track less the part that stands for the six shown windows. With n = 12 that
    // part is 6 * 408 / 12 = 204, leaving a span of 204. The caller must pass n above 6, which
    // also rules out a division by zero.
    const int32_t span = kSymbolTrackHeight - kShownSymbols * kSymbolTrackHeight / n;
    float f = span > 0 ? static_cast<float>(mouse->mGetY() - trackY) / static_cast<float>(span) : 0.0f;
    // The pointer can be lower on the track than the span reaches, which would give more than 1
    // and scroll past the end.
    f = std::clamp(f, 0.0f, 1.0f);
    // With n = 12 and the pointer 102 below the top, f is 102 / 204 = 0.5 and the scroll becomes 6
    // * 0.5 = 3. The windows of this call are already drawn, so the new scroll shows at the next
    // draw.
    g_SymbolListScroll = static_cast<int32_t>(static_cast<float>(n - kShownSymbols) * f);
}

void DrawSymbolList(int32_t x, int32_t y) {
    // Nine groups of 81 effects make 729 possible pairs, so the buffer can hold every distinct
    // one.
    int32_t pairs[kEffectCount * 9];
    // The collector reports how many pairs it found even beyond the capacity, so the count is
    // limited before it is used as an index bound.
    const int32_t n = std::min<int32_t>(gCollectGeoSymbolPairs(pairs, kEffectCount * 9), kEffectCount * 9);
    // Up to six pairs fit at once, so there is nothing to scroll and a position left from a longer
    // list is dropped.
    if (n < 7) {
        g_SymbolListScroll = 0;
    } else if (gIsButtonPressed(13, 0) != 0) {
        g_SymbolListScroll += 1;
    } else if (!gIsButtonHeldRaw(13, 0) && gIsButtonPressed(10, 0) != 0) {
        g_SymbolListScroll -= 1;
    }
    // Catches a step past either end as well as an old scroll after symbols have gone. The inner
    // max keeps the upper bound at 0 for short lists, as clamp needs its bounds in order.
    g_SymbolListScroll = std::clamp(g_SymbolListScroll, 0, std::max(n - kShownSymbols, 0));
    for (int32_t i = 0; i < kShownSymbols && g_SymbolListScroll + i < n; ++i) {
        const int32_t pair = pairs[g_SymbolListScroll + i];
        // Undoes the packing of gCollectGeoSymbolPairs: 780 is 3 * 256 + 12, so group 3 and effect
        // 12.
        const int32_t group = pair / 256, effect = pair % 256;
        const int32_t top = y + 68 * i;
        gDrawWindowFrame(x, top, 20, 284, 68, kPanelLayer);
        // It must start out empty because strncat appends at the terminator. Two parts of at most
        // 62 characters and the terminator take 125 of the 128 bytes.
        char title[kLineSize] = {};
        std::strncat(title, gUiText(80442 + group), 62);
        std::strncat(title, gUiText(50142), 62);
        gDrawText(x + 10, top + 6, 20, GroupTitleColour(group), title, kPanelLayer, 0);
        char line[kLineSize];
        // A pair carries no strength, so the line is formatted with the fixed value 1.
        EffectLine(line, effect, 1);
        gDrawText(x + 10, top + 34, 20, g_UiColorBase, line, kPanelLayer, 0);
    }
    if (n > kShownSymbols) {
        gDrawScrollBar(x + 260, y, 20, 16, kSymbolTrackHeight, g_SymbolListScroll, kShownSymbols, n);
        gDrawWindowFrame(676, 437, 45, 236, 40, kPanelLayer);
        gDrawText(686, 443, 20, g_UiColorBase, gUiText(10129), kPanelLayer, 0);
        // Runs only with more than six pairs, which is what the division by n in there depends on.
        SymbolListFollowMouse(x + 260, y, n);
    }
}

// Entries with id 0 are empty and may lie between used ones, so the whole array is counted.
int32_t CountResidents(const stcItemWork* item) {
    int32_t r = 0;
    for (int32_t i = 0; i < kItemHabitCount; ++i) r += item->habit[i].habitId != 0 ? 1 : 0;
    return r;
}

// Ids 200 to 299 are state 2 whatever their random byte says; for other ids that byte is the state
// itself.
int32_t ResidentState(const stcItemHabit& entry) {
    return entry.habitId >= 200 && entry.habitId <= 299 ? 2 : entry.randomByte;
}

// State 0 and state 1 have a part each, and anything else shares the third, so a random byte above
// 1 looks like an id from 200 to 299.
int32_t StatePart(int32_t state) { return state == 0 ? 10207 : (state == 1 ? 10208 : 10209); }

// The i-th used resident entry of the item.
const stcItemHabit* Resident(const stcItemWork* item, int32_t i) {
    // Counts i down over used entries only. With ids 5, 0, 9 in the array, i = 1 skips the empty
    // slot and returns the third entry. When i is at or past the number of residents the result is
    // null.
    for (int32_t k = 0; k < kItemHabitCount; ++k) {
        if (item->habit[k].habitId == 0) continue;
        if (i-- == 0) return &item->habit[k];
    }
    return nullptr;
}

void DrawResidentHeader(int32_t x, int32_t y, uint32_t depth, int32_t title) {
    gDrawUiPart(20, x + 6, y + 154, depth, -1, -1, 10688, kUiColorWhite, kPanelLayer, kPanelBlend);
    gDrawButtonIcon(x + 11, y + 154, 19, 24, 24, g_UiColorWhite, 10, kPanelLayer);
    // The title is drawn twice, in white and then in the base colour one pixel right and down,
    // which gives the letters a shadow edge.
    gDrawTextScaled(x + 35, y + 161, 19, g_UiColorWhite, gUiText(title), 0.7f, 0.7f, kPanelLayer, 0);
    gDrawTextScaled(x + 36, y + 162, 20, g_UiColorBase, gUiText(title), 0.7f, 0.7f, kPanelLayer, 0);
}

}  // namespace

// ---- effect windows

int32_t gDrawCellEffectWindow(int32_t x, int32_t y, int32_t cell) {
    if (cell < 0) return 0;
    // Leaves out effects 66 and 67, which gDrawCellEffectList does show.
    return DrawEffectWindow(x, y, cell, false, 35);
}

// For a cell this returns the y below its window, or y unchanged if it has no effects. A negative
// cell draws the symbol list instead and returns 0, so the result is a position only in the first
// case.
int32_t gDrawCellEffectList(int32_t x, int32_t y, int32_t cell) {
    if (cell >= 0) return y + DrawEffectWindow(x, y, cell, true, 20);
    DrawSymbolList(x, y);
    return 0;
}

namespace {

bool IsEnglish() { return gGetLanguageInfo()->mTextLanguage == 0; }
bool IsFrench() { return gGetLanguageInfo()->mTextLanguage == 2; }

// The group's title: its name, followed by text `suffix` (0: none).
void GroupTitle(char* out, int32_t group, int32_t suffix) {
    out[0] = '\0';
    std::strncat(out, gUiText(80442 + group), 62);
    if (suffix != 0) std::strncat(out, gUiText(suffix), 62);
}

// A negative group walks groups 0 to 8 and stacks their windows; otherwise only the given group is
// drawn, and one above 8 draws nothing. The result is the y for whatever follows. The wide form
// puts effects beside the title, the narrow one below it.
int32_t DrawGroupWindows(int32_t x, int32_t y, int32_t group, bool wide) {
    const int32_t first = group < 0 ? 0 : group;
    const int32_t last = group < 0 ? 8 : group;
    int32_t offset = 0;  // 3 from the first coloured group on
    for (int32_t g = first; g <= last && g <= 8; ++g) {
        int32_t ids[kEffectCount], values[kEffectCount];
        // The group number is passed where CollectEffects takes a cell, so the lookup reads the
        // record under that number.
        const int32_t n = CollectEffects(g, true, ids, values);
        const bool cells = g_AreaSummary.mColourCells[g] > 0;
        // A group without effects still gets a window if the area has cells of its colour. With
        // neither it takes no space, and the next group moves up.
        if (n == 0 && !cells) continue;
        // Groups are walked upwards, so once set the shift applies to every later window too.
        if (g >= 1) offset = 3;
        char title[kLineSize];
        GroupTitle(title, g, !wide && !IsEnglish() ? 50136 : 0);
        // The wide form allows 12 columns of 24 for English and French, 24 * 12 + 145 = 433, and
        // 10 for other languages, 385.
        const int32_t width = wide ? 24 * (IsEnglish() || IsFrench() ? 12 : 10) + 145 : (IsEnglish() ? 337 : 289);
        // Two effects make 28 * 2 + 12 = 68 in the wide form and 28 * 2 + 40 = 96 in the narrow
        // one, which needs a title row of its own.
        const int32_t height = wide ? (n > 0 ? 28 * n + 12 : 40) : (n > 0 ? 28 * n + 40 : 68);
        gDrawWindowFrame(x, y, 20, width, height, kPanelLayer);
        if (g >= 1) gDrawIconById(x + 10, y + 6, 20, 128 + g, 29, 29, g_UiColorWhite, kPanelLayer);
        gDrawText(x + 34 + offset, y + 6, 20, g_UiColorRed, title, kPanelLayer, 0);
        const int32_t lineX = wide ? x + offset + (IsFrench() ? 154 : 130) : x + 34 + offset;
        const int32_t lineY = wide ? y + 6 : y + 34;
        // Reached with no effects only when the group has coloured cells; a placeholder text then
        // fills the line.
        if (n == 0) {
            gDrawText(lineX, lineY, 20, g_UiColorShade, gUiText(wide ? 10013 : 10012), kPanelLayer, 0);
        }
        for (int32_t k = 0; k < n; ++k) {
            char line[kLineSize];
            EffectLine(line, ids[k], values[k]);
            gDrawText(lineX, lineY + 28 * k, 20, g_UiColorBase, line, kPanelLayer, 0);
        }
        y += wide ? (n > 0 ? 28 * n + 12 : 40) : (n > 0 ? 28 * n + 40 : 96);
    }
    return y;
}

}  // namespace

int32_t gDrawGroupEffectWindows(int32_t x, int32_t y, int32_t group) { return DrawGroupWindows(x, y, group, false); }

int32_t gDrawGroupEffectSummary(int32_t x, int32_t y, int32_t group) { return DrawGroupWindows(x, y, group, true); }

int32_t gDrawSymbolEffectWindow(int32_t x, int32_t y, int32_t effect) {
    // A negative effect means none: nothing is drawn and the height is 0. Otherwise the window has
    // one line and the fixed height 68.
    if (effect < 0) return 0;
    gDrawWindowFrame(x, y, 35, 284, 68, kPanelLayer);
    gDrawText(x + 10, y + 6, 35, g_UiColorRed, gUiText(50142), kPanelLayer, 0);
    char line[kLineSize];
    EffectLine(line, effect, 1);
    gDrawText(x + 10, y + 34, 35, g_UiColorBase, line, kPanelLayer, 0);
    return 68;
}

int32_t gCollectGeoSymbolPairs(int32_t* pairs, int32_t capacity) {
    // The table folds units with the same group and effect into one pair, and reading it in order
    // sorts the result by group, then by effect, whatever the order of the units.
    bool seen[9][kEffectCount] = {};
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& unit = g_BattleUnits[i];
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mRecord->classFamily != kSymbolFamily) continue;
        if (gGetUnitLifeState(&unit) == 2) continue;
        const int32_t effect = unit.mGetObjectVariant();
        const int32_t group = unit.mPose;
        // Guards the table index, and also drops 66 and 67, which therefore never appear in the
        // symbol list.
        if (effect < 0 || effect >= kEffectCount || effect == 66 || effect == 67) continue;
        // The group is taken from the unit's pose, which may lie outside the nine groups and must
        // not index the table then.
        if (group < 0 || group > 8) continue;
        seen[group][effect] = true;
    }
    int32_t n = 0;
    for (int32_t g = 0; g < 9; ++g) {
        for (int32_t e = 0; e < kEffectCount; ++e) {
            if (!seen[g][e]) continue;
            // Counting goes on after the buffer is full, so the result can exceed the capacity and
            // the caller has to limit it before reading. Group 2 with effect 5 is stored as 2 *
            // 256 + 5 = 517.
            if (n < capacity) pairs[n] = g * 256 + e;
            ++n;
        }
    }
    return n;
}

// ---- items

int32_t gLastResidentPage(int32_t residents) { return residents > 0 ? (residents - 1) / 4 : 0; }

// Pages are zero-based and hold four residents: 4 residents give last page 0, 5 give 1 and 9 give
// 2. No item, or one without residents, gives 0.
int32_t gItemEntryLastPage(const stcItemWork* item) {
    return item != nullptr ? gLastResidentPage(CountResidents(item)) : 0;
}

// The type picks the content. Types 1 and 2 show only residents, on a page the type itself sets.
// Types -1, 0 and 3 show the values without a resident list. Any other type shows the values and
// then a resident list that reads the page buttons, so drawing it can turn the page.
void gDrawItemPanel(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t type) {
    gDrawUiPart(20, x, y, depth, -1, -1, 10685, kUiColorWhite, kPanelLayer, kPanelBlend);
    const bool valuePanel = type == -1 || type == 0 || type == 3;
    gDrawUiPart(20, x, y + 40, depth, -1, -1, valuePanel ? 10686 : 10687, kUiColorWhite, kPanelLayer, kPanelBlend);
    if (type == -1) gDrawUiPart(20, x, y + 170, depth, -1, -1, 10687, kUiColorWhite, kPanelLayer, kPanelBlend);
    // The backgrounds come first, so an empty slot still shows its panel.
    if (item == nullptr || item->itemId == 0) return;

    // The result shifts the rank part to the right, so that it follows the name.
    const int32_t e = gDrawItemName(item, x + 18, y + 10, 20, 2, 0);
    if (item->mGetTableFlag() == 0) {
        // Only three rank parts are used, 10261 to 10263, so ranks outside 0 to 2 take the nearest
        // one.
        const int32_t rank = std::clamp(item->mGetRank(), 0, 2);
        gDrawUiPart(7, x + 18 + e, y + 7, 20, 34, 31, 10261 + rank, kUiColorWhite, kPanelLayer, kPanelBlend);
    }
    const int32_t r = CountResidents(item);
    const int32_t last = gLastResidentPage(r);

    if (type == 1 || type == 2) {
        int32_t title = 80033;
        if (type == 1) {
            // Types 1 and 2 overwrite the shared page: type 1 sets the first page, type 2 the
            // second if there are more than four residents. Whoever draws the pages afterwards
            // starts from there.
            g_ItemEntryPage = 0;
            if (r >= 5) title = 80032;
        } else {
            g_ItemEntryPage = r > 4 ? 1 : 0;
        }
        DrawResidentHeader(x, y, depth, title);
        gDrawFraction(x + 239, y + 160, 20, g_UiColorWhite, g_ItemEntryPage + 1, last + 1, 0, kPanelLayer);
        // Page 1 of an item with six residents runs i from 4 to 5, and i % 4 puts them on rows 0
        // and 1.
        for (int32_t i = 4 * g_ItemEntryPage; i < std::min(4 * g_ItemEntryPage + 4, r); ++i) {
            const stcItemHabit* entry = Resident(item, i);
            if (entry == nullptr) break;
            const int32_t f = y + 24 * (i % 4);
            gDrawUiPart(7, x + 25, f + 58, 20, 24, 24, StatePart(ResidentState(*entry)), kUiColorWhite, kPanelLayer,
                        kPanelBlend);
            gDrawText(x + 51, f + 56, 20, g_UiColorBase, gFindHabitName(entry->habitId), kPanelLayer, 0);
            gDrawNumber(x + 303, f + 61, 20, g_UiColorWhite, gGetHabitValue(*entry), kPanelLayer);
        }
        return;
    }

    gDrawNumber(x + 151, y + 56, 20, g_UiColorWhite, item->level, kPanelLayer);
    gDrawNumber(x + 151, y + 70, 20, g_UiColorWhite, item->stat[0], kPanelLayer);
    gDrawNumber(x + 151, y + 84, 20, g_UiColorWhite, item->stat[1], kPanelLayer);
    gDrawNumber(x + 303, y + 56, 20, g_UiColorWhite, item->rarity + gItemGradeAdjust(item), kPanelLayer);
    gDrawNumber(x + 303, y + 84, 20, g_UiColorWhite, gItemExtraByte(item), kPanelLayer);
    gDrawFraction(x + 303, y + 70, 20, g_UiColorWhite, r, item->habitSlots, 0, kPanelLayer);
    // The stat indexes are not in numeric order: the rows pair 2 with 3, 4 with 7 and 6 with 5.
    static constexpr int32_t kLeft[3] = {2, 4, 6};
    static constexpr int32_t kRight[3] = {3, 7, 5};
    for (int32_t k = 0; k < 3; ++k) {
        gDrawNumber(x + 151, y + 105 + 14 * k, 20, g_UiColorWhite, item->stat[kLeft[k]], kPanelLayer);
        gDrawNumber(x + 303, y + 105 + 14 * k, 20, g_UiColorWhite, item->stat[kRight[k]], kPanelLayer);
    }
    if (type == 0) DrawResidentHeader(x, y, depth, 80032);
    if (type >= -1 && type <= 3) return;

    // Both buttons step forward here, and the last page wraps to the first. In gDrawItemEntryPages
    // button 23 steps back instead.
    if ((NewlyPressed(23) || NewlyPressed(24)) && last > 0) {
        gDisableInputThisFrame();
        gPlaySe(9);
        g_ItemEntryPage = g_ItemEntryPage >= last ? 0 : g_ItemEntryPage + 1;
    } else {
        // The page may come from an item with more residents, so it is lowered to this item's last
        // page.
        g_ItemEntryPage = std::min(g_ItemEntryPage, last);
    }
    gDrawButtonIcon(x + 248, y + 274, 20, 24, 24, g_UiColorWhite, 10, kPanelLayer);
    gDrawFraction(x + 296, y + 284, 20, g_UiColorWhite, g_ItemEntryPage + 1, last + 1, 0, kPanelLayer);
    for (int32_t i = 4 * g_ItemEntryPage; i < std::min(4 * g_ItemEntryPage + 4, r); ++i) {
        const stcItemHabit* entry = Resident(item, i);
        if (entry == nullptr) break;
        const int32_t f = y + 144 + 24 * (i % 4);
        gDrawStateIcon(x + 25, f + 41, 20, 24, 24, ResidentState(*entry));
        gDrawText(x + 51, f + 41, 20, g_UiColorBase, gFindHabitName(entry->habitId), kPanelLayer, 0);
        gDrawNumber(x + 303, f + 49, 20, g_UiColorWhite, gGetHabitValue(*entry), kPanelLayer);
    }
}

void gDrawItemEntryPages(const stcItemWork* item, int32_t x, int32_t y, uint32_t) {
    if (item == nullptr) return;
    const stcTextureInfo* part = gFindTextureInfo(10072);
    const int32_t w = part != nullptr ? part->mWidth : 0;
    const int32_t h = part != nullptr ? part->mHeight : 0;
    // Centres a strip 52 high in the part: a height of 100 puts it 24 below y. The side click
    // areas below are 52 high as well.
    const int32_t e = y + (h - 52) / 2;
    bool click = false;
    if (g_PcMouse != nullptr && g_PcMouse->mTestButtons(kMouseLeftPress)) {
        // The left edge, the right edge and the body are separate click areas, but a click in any
        // of them turns one page forward.
        click = g_PcMouse->mIsInRect(x - 10, e + 6, x + 6, e + 58) ||
                g_PcMouse->mIsInRect(x + w - 60, e + 6, x + w - 44, e + 58) ||
                g_PcMouse->mIsInRect(x, y, x + w - 50, y + h);
    }
    const int32_t last = gItemEntryLastPage(item);
    if (last <= 0) {
        // There is a single page here, so a page number left from another item falls back to 0.
        g_ItemEntryPage = std::min(last, g_ItemEntryPage);
    } else if (NewlyPressed(24) || click) {
        gDisableInputThisFrame();
        if (g_PcMouse != nullptr && click) g_PcMouse->mClearEvents();
        gPlaySe(9);
        g_ItemEntryPage = g_ItemEntryPage >= last ? 0 : g_ItemEntryPage + 1;
    } else if (NewlyPressed(23)) {
        gDisableInputThisFrame();
        gPlaySe(9);
        g_ItemEntryPage = g_ItemEntryPage <= 0 ? last : g_ItemEntryPage - 1;
    } else {
        g_ItemEntryPage = std::min(g_ItemEntryPage, last);
    }
    gDrawItemEntryPagePc(x, y, item, g_ItemEntryPage);
}

void gDrawHabitPanel(int32_t x, int32_t y, const stcItemHabit* entry, int32_t flag) {
    if (entry == nullptr) return;
    // The habit's row, the first row for an id without one.
    const stcHabitDatRow* row = g_HabitDat.mFindRow(entry->habitId);
    // With an empty table the row stays null and the name is left blank.
    if (row == nullptr && g_HabitDat.mRows != nullptr && g_HabitDat.mCount > 0) row = &g_HabitDat.mRows[0];
    char habitName[64] = {};
    if (row != nullptr) {
        constexpr size_t kHabitPanelName = 8;
        // The limit keeps the copy inside both the 64-byte buffer, whose zero fill supplies the
        // terminator, and the row itself, as the name starts at its byte 8.
        const size_t limit = std::min<size_t>(62, stcHabitDatRow::kRowSize - kHabitPanelName);
        for (size_t i = 0; i < limit && row->mBytes[kHabitPanelName + i] != 0; ++i)
            habitName[i] = static_cast<char>(row->mBytes[kHabitPanelName + i]);
    }
    int32_t kind = 0;
    const char* personal = "";
    // Kind and name are preset so that the code below has usable values; kind 0 draws no portrait.
    g_MultiInplicativeUnitedData.mPickRandomName(*entry, &kind, &personal);
    gDrawWindowFrame(x, y, 34, 276, 128, kPanelLayer);
    gDrawText(x + 10, y + 6, 20, kDark, personal != nullptr ? personal : "", kPanelLayer, 0);
    gDrawWindowPanel(x, y + 34, 34, 276, kPanelLayer);
    gDrawText(x + 10, y + 42, 20, kDark, habitName, kPanelLayer, 0);
    gDrawNumber(x + 254, y + 55, 20, g_UiColorWhite, gGetHabitValue(*entry), kPanelLayer);
    // The kind's portrait stands for its UI part.
    if (kind != 0) gDrawKindIcon(x + 10, y + 70, 20, 52, 52, kind, 0);
    static constexpr int32_t kHabitBlue[4] = {16, 16, 64, 128};
    static constexpr int32_t kHabitRed[4] = {64, 16, 16, 128};
    const bool special = entry->habitId >= 200 && entry->habitId <= 299;
    // Either the random byte or the caller's flag marks a habit, but ids 200 to 299 are never
    // marked. Id 50 with random byte 0 and flag 1 gets text 10514 in blue, while id 210 with
    // random byte 1 gets 10513 in red.
    const bool marked = (entry->randomByte != 0 || flag != 0) && !special;
    gDrawText(x + 72, y + 70, 20, marked ? kHabitBlue : kHabitRed, gUiText(marked ? 10514 : 10513), kPanelLayer, 0);
}

void gDrawHabitLine(int32_t x, int32_t y, const stcItemHabit* entry) {
    if (entry == nullptr) return;
    gDrawStateIcon(x + 10, y + 3, 20, 26, 26, ResidentState(*entry));
    gDrawText(x + 42, y, 20, kDark, gFindHabitName(entry->habitId), kPanelLayer, 0);
    gDrawNumber(x + 294, y + 13, 20, g_UiColorWhite, gGetHabitValue(*entry), kPanelLayer);
}

// ---- music

static_assert(kMusicRowTitle + kMusicRowTitleSize <= kMusicRowHelp);
static_assert(kMusicRowHelp + kMusicRowHelpSize <= kMusicRowFlagIndex);
// The flag index takes two bytes, and both must lie inside the row.
static_assert(kMusicRowFlagIndex + 2 <= stcMusicDat::kRowSize);

void gDrawMusicTitle(const uint8_t* row, int32_t x, int32_t y, uint32_t depth, int32_t dimmed, int32_t noIcon) {
    // No row and a row with music id 0 are treated alike: the placeholder text is drawn, without
    // an icon.
    if (row == nullptr || Zant::Core::ReadU16(row + kMusicRowBgmId) == 0) {
        gDrawText(x + 24, y, depth, g_UiColorBase, gUiText(10007), kPanelLayer, 0);
        return;
    }
    char title[kMaxNameText + 2];
    // The title is a fixed-size field in raw bytes, so its size goes along to keep the copy from
    // running into the help text behind it.
    gCopyText(title, sizeof title, reinterpret_cast<const char*>(row + kMusicRowTitle), kMaxNameText,
              kMusicRowTitleSize);
    gDrawText(x + 29, y, depth, dimmed != 0 ? g_UiColorShade : kDark, title, kPanelLayer, 1);
    if (noIcon != 0) return;
    static constexpr int32_t kNoteWhite[4] = {128, 128, 128, 128};
    static constexpr int32_t kNoteDimmed[4] = {128, 128, 128, 48};
    gDrawIcon(x, y, depth, 109, dimmed != 0 ? kNoteDimmed : kNoteWhite, 133, kPanelLayer);
}

// ---- characters

void gDrawCharaSideNote(int32_t, int32_t, const stcCharaRecord*, int32_t) {}

// ---- choices

int32_t gSelectYesNo(int32_t x, int32_t y, int32_t choice) {
    // The caller keeps the choice, 0 or 1, and passes the returned value in again next time.
    // Buttons 3 and 1 both flip it, so with two entries either direction wraps. Confirming is left
    // to the caller.
    for (int32_t button : {3, 1}) {
        if (!NewlyPressed(button)) continue;
        choice = 1 - choice;
        gPlaySe(2);
    }
    gDrawWindowFrame(x, y, 17, 92, 68, kPanelLayer);
    gDrawText(x + 10, y + 6, 15, kDark, gUiText(10003), kPanelLayer, 0);
    gDrawText(x + 10, y + 34, 15, kDark, gUiText(10004), kPanelLayer, 0);
    gDrawCursorArrow(x + 10, y + 6 + 28 * choice, 10, 1);
    return choice;
}

// Meant to be called repeatedly while the dialog is open. It returns 1 when the dialog is
// cancelled or the lower entry chosen. Choosing the upper entry starts script 17 and still returns
// 0, the same as no decision yet.
int32_t gConfirmScriptDialog() {
    int32_t w = 0;
    for (int32_t i = 0; i < 4; ++i) w = std::max(w, gGetTextWidth(gUiText(10153 + i), 1.0f));
    // The window is w + 20 wide and centred on a width of 960: w = 400 puts it at 270 with a width
    // of 420, leaving 270 on the right.
    const int32_t left = (940 - w) / 2;
    gDrawWindowFrame(left, 86, 17, w + 20, 124, kPanelLayer);
    for (int32_t i = 0; i < 4; ++i) gDrawText(left + 10, 92 + 28 * i, 15, g_UiColorRed, gUiText(10153 + i), kPanelLayer, 0);
    const int32_t c = std::max(gGetTextWidth(gUiText(10003), 1.0f), gGetTextWidth(gUiText(10004), 1.0f));
    const int32_t cl = (940 - c) / 2;
    gDrawWindowFrame(cl, 238, 17, c + 20, 68, kPanelLayer);
    gDrawText(cl + 10, 244, 15, g_UiColorBase, gUiText(10003), kPanelLayer, 0);
    gDrawText(cl + 10, 272, 15, g_UiColorBase, gUiText(10004), kPanelLayer, 0);
    gDrawCursorArrow(cl + 10, 244 + 28 * g_FieldConfirmCursor, 10, 1);
    // Comes after the drawing, so the dialog stays visible while a script runs but takes no input.
    if (script.mIsAnyScriptRunning()) return 0;

    for (int32_t button : {3, 1}) {
        if (!NewlyPressed(button)) continue;
        g_FieldConfirmCursor = 1 - g_FieldConfirmCursor;
        gPlaySe(2);
    }
    clsPcMouse* mouse = g_PcMouse;
    int32_t under = -1;
    if (mouse != nullptr) {
        if (mouse->mIsInRect(cl, 244, cl + c + 20, 272)) under = 0;
        else if (mouse->mIsInRect(cl, 272, cl + c + 20, 300)) under = 1;
        // The pointer moves the cursor only when it has itself moved; otherwise a pointer resting
        // on one entry would undo each button press.
        if (mouse->mHasMoved() && under >= 0 && under != g_FieldConfirmCursor) {
            g_FieldConfirmCursor = under;
            gPlaySe(2);
        }
    }
    const bool rightClick = mouse != nullptr && mouse->mTestButtons(kMouseRightPress);
    // Cancelling is tested before deciding, so it wins if both arrive in the same call.
    if (NewlyPressed(g_CancelButton) || rightClick) {
        gDisableInputThisFrame();
        if (mouse != nullptr) mouse->mClearEvents();
        gPlaySe(3);
        return 1;
    }
    int32_t chosen = -1;
    // The button takes the entry at the cursor, a click the entry under the pointer. A click
    // outside both entries decides nothing.
    if (NewlyPressed(g_DecideButton)) chosen = g_FieldConfirmCursor;
    else if (mouse != nullptr && under >= 0 && mouse->mTestButtons(kMouseLeftPress)) chosen = under;
    if (chosen < 0) return 0;
    gDisableInputThisFrame();
    if (mouse != nullptr) mouse->mClearEvents();
    gPlaySe(1);
    if (chosen == 1) return 1;
    gStartScript(17, nullptr);
    return 0;
}

// ---- seats

namespace {

constexpr int32_t kSeatTitleColour[4] = {64, 64, 128, 128};
constexpr int32_t kSeatMemberLimit = 4;

int32_t SeatWindowColumns() {
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0: return 17;  // English
        case 1: return 13;  // Japanese
        case 2: return 18;  // French
        default: return 14;  // Korean and both Chinese
    }
}

// The name of a map record: the 64 bytes before its active flag, at most 62
// characters, ended there when the record carries no terminator.
void MapRecordName(char* out, size_t size, const stcMapRecord& map) {
    gCopyText(out, size, reinterpret_cast<const char*>(map.bytes58), kMaxNameText, sizeof map.bytes58);
}

void SeatSitter(int32_t x, int32_t y, uint16_t seatType) {
    // Seat type 0 stands for no seat, so no search is made and the placeholder text is drawn, as
    // it is when nobody is found.
    const stcCharaRecord* sitter = seatType != 0 ? g_GameWork.mFindCharacterOnSeatType(seatType) : nullptr;
    if (sitter != nullptr) {
        gDrawCharaNameSmall(x, y, 35, g_UiColorWhite, sitter);
    } else {
        gDrawText(x, y, 35, g_UiColorWhite, gUiText(10158), kPanelLayer, 0);
    }
}

}  // namespace

// Each path returns 0, so the result says nothing about whether a window was drawn or how high it
// is.
int32_t gDrawSeatWindow(int32_t seat, int32_t x, int32_t y) {
    if (seat < 0 || seat >= kSeatCount) return 0;
    const stcPlacedSeat& record = g_GameWork.seats[seat];
    if (record.value92 != 0) return 0;  // hidden
    // A damaged count never reaches past the four member types a seat holds.
    const int32_t members = std::min<int32_t>(record.cellCount, kSeatMemberLimit);
    // The width follows the text language: 17 columns in English give 24 * 17 + 20 = 428.
    const int32_t width = 24 * SeatWindowColumns() + 20;
    // Each member adds a row of 29 to the 105 for title, sitter and heading: three members give 29
    // * 3 + 105 = 192.
    gDrawWindowFrameSkin3(x, y, 35, width, 29 * members + 105, kPanelLayer);
    gDrawWindowPanelSkin3(x, y + 62, 35, width);
    char title[kLineSize];
    const stcMapRecord* map = gFindMapRecord(gGetSeatMapId(&record));
    // There are three titles: one for a seat whose map has no record, one with the map's name when
    // its flag at value48 is set, and one for a record without that flag.
    if (map == nullptr) {
        gCopyText(title, sizeof title, gUiText(60366), kMaxNameText);
    } else if (map->value48 != 0) {
        char name[64];
        MapRecordName(name, sizeof name, *map);
        gFormatMessageV(title, sizeof title, gUiText(60426), static_cast<const char*>(name));
    } else {
        gCopyText(title, sizeof title, gUiText(60425), kMaxNameText);
    }
    gDrawText(x + 10, y + 6, 35, kSeatTitleColour, title, kPanelLayer, 0);
    SeatSitter(x + 10, y + 34, record.seatType);
    gDrawText(x + 10, y + 70, 35, g_UiColorWhite, gUiText(10159), kPanelLayer, 0);
    for (int32_t i = 0; i < members; ++i) {
        SeatSitter(x + 10, y + 98 + 29 * i, static_cast<uint16_t>(record.cells[i]));
    }
    return 0;
}

int32_t gDrawSeatMembersWindow(int32_t seat, int32_t x, int32_t y) {
    // The hidden flag and the height come from the seat of the current
    // floor, the members from the seat index itself, as the window has it.
    const int32_t floorSeat = seat + g_GameWork.floorFirstSeat;
    // Both indexes are used on the seat array below, and one can be in range while the other is
    // not.
    if (seat < 0 || seat >= kSeatCount || floorSeat < 0 || floorSeat >= kSeatCount) return 0;
    const stcPlacedSeat& floorRecord = g_GameWork.seats[floorSeat];
    if (floorRecord.value92 != 0) return 0;
    const int32_t count = std::min<int32_t>(floorRecord.cellCount, kSeatMemberLimit);
    gDrawWindowFrame(x, y, 35, 380, 29 * count + 40, kPanelLayer);
    static constexpr int32_t kStripe[4] = {32, 16, 12, 32};
    gDrawRect(x + 4, y + 4, 35, 372, 28, kStripe, kPanelLayer);
    gDrawText(x + 10, y + 6, 35, g_UiColorBlue, gUiText(10160), kPanelLayer, 0);
    gDrawIcon(x + 345, y + 16, 35, 43, g_UiColorWhite, 100, kPanelLayer);
    const stcPlacedSeat& record = g_GameWork.seats[seat];
    // The count comes from the floor's seat, already limited to four, while the cells read here
    // belong to the other record. Types of 0 there show the placeholder.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t rowY = y + 35 + 29 * i;
        const uint16_t type = static_cast<uint16_t>(record.cells[i]);
        const stcCharaRecord* member = type != 0 ? g_GameWork.mFindCharacterOnSeatType(type) : nullptr;
        if (member == nullptr) {
            gDrawText(x + 52, rowY, 35, g_UiColorWhite, gUiText(10158), kPanelLayer, 0);
            continue;
        }
        gDrawCharaNameSmall(x + 10, rowY, 35, g_UiColorWhite, member);
        gDrawNumber(x + 284, rowY + 5, 35, g_UiColorWhite, member->level, kPanelLayer);
    }
    return 0;
}

// ---- helpers

bool gIsSpecialMagicFamily(int32_t magicId) {
    // The division drops the last digit, so a family covers ten ids: 10050 to 10059 all give 1005.
    switch (magicId / 10) {
        case 1005: case 1014: case 1018: case 1019: case 1021: case 1029: case 1034: case 1048: return true;
        default: return false;
    }
}

void gDrawHelpTextWindow(const char* title, const uint8_t* helpRow, int32_t x, int32_t y, float scale) {
    if (helpRow == nullptr) return;
    bool any = false;
    // A row whose three lines are all empty draws no window at all, not even the title.
    for (int32_t i = 0; i < 3; ++i) any = any || gCharacterHelpLine(helpRow, i)[0] != '\0';
    if (!any) return;
    // The fraction is cut off: a scale of 0.5 gives 274 by 58, from 58.5.
    const int32_t width = static_cast<int32_t>(548 * scale);
    gDrawTitledWindow(x, y, 35, width, static_cast<int32_t>(117 * scale), kPanelLayer);
    gDrawTextScaled(x + 10, y + 4, 35, g_UiColorWhite, title != nullptr ? title : "", 0.75f, 0.75f, kPanelLayer, 0);
    for (int32_t i = 0; i < 3; ++i) {
        gDrawTextScaled(x + 10, y + 24 + 28 * i, 35, g_UiColorBase, gCharacterHelpLine(helpRow, i), scale, scale,
                        kPanelLayer, 0);
    }
}

// Copies 16 bytes, so both arrays need four elements and must not overlap. The array sizes in the
// signature are not enforced by the language.
void gCopyInt4(int32_t destination[4], const int32_t source[4]) { std::memcpy(destination, source, 4 * sizeof(int32_t)); }

