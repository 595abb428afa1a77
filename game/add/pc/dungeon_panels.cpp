/*
 * Draws the two framed panels beside the dungeon list, with text rows 28 pixels apart. The area
 * panel searches the list state for its area and shows counts from the matching entry, while the
 * map panel works from one map record and gIsMapNoted. Both draw afresh on each call and keep no
 * state.
 */
#include "game/add/pc/dungeon_panels.h"

#include <algorithm>
#include <cstdio>

#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/map_tests.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/menu/dungeon_list.h"

namespace {

constexpr uint32_t kPanelDepth = 35;
constexpr uint32_t kPanelTextDepth = 20;
constexpr int32_t kPanelLayer = 7;
constexpr int32_t kPanelRowPitch = 28;
// The list's "new" icon (key 68) and its colour.
constexpr int32_t kPanelNewIcon = 68;
constexpr int32_t kPanelNewColour[4] = {128, 128, 64, 128};

// Row r's text position inside a panel at (x, y).
int32_t PanelRowY(int32_t y, int32_t r) { return y + 6 + kPanelRowPitch * r; }

// An icon and a count after it; the x after the pair.
int32_t IconCount(int32_t x, int32_t y, bool mark, int32_t count) {
    if (mark) {
        gDrawDungeonMark(x, y, kPanelTextDepth);
        // The mark takes at least 24 pixels plus a gap of 4, the same 28 the icon below advances
        // by.
        x += std::max(gGetDungeonMarkWidth(), 24) + 4;
    } else {
        gDrawIcon(x, y, kPanelTextDepth, kPanelNewIcon, kPanelNewColour, 100, kPanelLayer);
        x += 28;
    }
    char text[16];
    // The clamp keeps the number between 0 and three digits.
    std::snprintf(text, sizeof text, "%d", std::clamp(count, 0, 999));
    gDrawText(x, y, kPanelTextDepth, g_UiColorBase, text, kPanelLayer, 0);
    return x + gGetTextWidth(text, 1.0f) + 16;
}

}  // namespace

void gDrawDungeonAreaPanel(int32_t x, int32_t y, int32_t area) {
    // An x beyond the right margin gives width 0 instead of a negative one.
    const int32_t width = std::max(kDungeonPanelRight - x, 0);
    gDrawWindowFrame(x, y, kPanelDepth, width, kDungeonAreaPanelHeight, kPanelLayer);
    gDrawText(x + 10, PanelRowY(y, 0), kPanelTextDepth, g_UiColorBase, gGetTextOrEmpty(gAreaNameTextId(area)),
              kPanelLayer, 0);
    const stcDungeonListState* s = gGetDungeonListState();
    int32_t listed = 0, unvisited = 0, notes = 0;
    // The scan stops at the list's capacity even if the count is larger. The first match wins, and
    // without one all three counts stay 0.
    for (int32_t i = 0; i < std::min<int32_t>(s->mAreaCount, kDungeonListCapacity); ++i) {
        if (s->mAreas[i] != area) continue;
        listed = s->mAreaMapCounts[i];
        unvisited = s->mAreaUnvisited[i];
        notes = s->mAreaNotes[i];
        break;
    }
    char counts[32];
    // With 12 listed and 5 unvisited this shows "7 / 12"; more unvisited than listed shows 0.
    std::snprintf(counts, sizeof counts, "%d / %d", std::clamp(listed - unvisited, 0, 999), std::clamp(listed, 0, 999));
    gDrawText(x + 10, PanelRowY(y, 1), kPanelTextDepth, g_UiColorBase, counts, kPanelLayer, 0);
    // The second pair starts where the first ended, so it moves right as the first count gains
    // digits.
    const int32_t after = IconCount(x + 10, PanelRowY(y, 2), false, unvisited);
    IconCount(after, PanelRowY(y, 2), true, notes);
}

void gDrawDungeonMapPanel(int32_t x, int32_t y, const stcMapRecord* record) {
    if (record == nullptr) return;
    gDrawWindowFrame(x, y, kPanelDepth, kDungeonMapPanelWidth, kDungeonMapPanelHeight, kPanelLayer);
    // One byte longer than the record's field, so even a full field would leave room for the end.
    char name[sizeof record->bytes58 + 1];
    gCopyText(name, sizeof name, reinterpret_cast<const char*>(record->bytes58), sizeof record->bytes58 - 2,
              sizeof record->bytes58);
    gDrawText(x + 10, PanelRowY(y, 0), kPanelTextDepth, g_UiColorBase, name, kPanelLayer, 0);
    const int32_t rowY = PanelRowY(y, 1);
    // A map without clears shows the icon in place of the count and returns before the note mark
    // is considered.
    if (record->value48 == 0) {
        gDrawIcon(x + 10, rowY, kPanelTextDepth, kPanelNewIcon, kPanelNewColour, 100, kPanelLayer);
        return;
    }
    char clears[16];
    std::snprintf(clears, sizeof clears, "x%d", static_cast<int32_t>(record->value48));
    gDrawText(x + 10, rowY, kPanelTextDepth, g_UiColorBase, clears, kPanelLayer, 0);
    if (gIsMapNoted(record->mapId))
        gDrawDungeonMark(x + 10 + gGetTextWidth(clears, 1.0f) + 8, rowY, kPanelTextDepth);
}
