// The map editor's geo symbols and geo panels: the panel colour list
// (state 7), painting panels (8), the geo symbol menu (9), the geo effect
// list with the symbol options (10), placing symbols (11), and removing a
// placed symbol.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_place_common.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"

using namespace mapedit_place;

namespace {

// Handles geo symbols and coloured panels as a chain of editor states: lists choose a colour,
// effect, kind and value, and the placing states put them on the cell under the cursor. The
// choices are kept in the editor object, so each state finds what the previous one left there.
// Each step handles input first, then draws; a change of state in the lists mostly returns before
// drawing. Placed symbols stay packed in an array whose index may change on removal. Cell markers
// and stand heights must be rebuilt or updated after each change so the map agrees with what was
// placed.
constexpr int32_t kGeoPanelLimit = 512;
constexpr int32_t kGeoListRows = 9;
// Byte offsets into a shop row: the name, the link to the effect and the number of the bought
// flag.
constexpr size_t kGeoShopName = 4, kGeoShopLink = 2, kGeoShopFlagNo = 80;
constexpr size_t kGeoEffectName = 66;
constexpr int32_t kGeoCaption[4] = {64, 16, 16, 128};
int32_t g_GeoGreen[4] = {12, 48, 12, 128};
int32_t g_GeoYellow[4] = {88, 80, 16, 128};
int32_t g_GeoPurple[4] = {96, 32, 128, 128};
int32_t g_GeoCyan[4] = {32, 96, 96, 128};

// The width of the hint box in units of 24: with 12 the box is 24 * 12 + 20 = 308 wide and starts
// at 892 - 288 = 604. Drawing and mouse test both use it.
int32_t GeoEffectLanguageWidth() {
    static constexpr int32_t kE[4] = {12, 12, 11, 10};
    return kE[PlLanguageColumn()];
}

// The offered category-2 shop rows whose bought flag is set, in table order.
int32_t GeoListedRows(clsMapEdit* e, const stcMapEditShopData** rows, int32_t capacity) {
    int32_t n = 0;
    // i counts the offered rows and n the kept ones, so rows not yet bought take no room. The walk
    // ends at the first null row or when the array is full.
    for (int32_t i = 0; n < capacity; ++i) {
        const stcMapEditShopData* row = gMapEditShopNth(e, i, 2, 0);
        if (row == nullptr) break;
        const int16_t flagNo = static_cast<int16_t>(Zant::Core::ReadU16(row->mBytes + kGeoShopFlagNo));
        // The flag number in the row is relative to 2000: 15 in the row tests game flag 2015.
        if (gCheckGameFlag(2000 + flagNo) != 0) rows[n++] = row;
    }
    return n;
}

// The link is stored one too high: 33 means effect 32. A link of 0 gives -1, for which
// GeoEffectName returns an empty text.
int32_t GeoEffectOfRow(const stcMapEditShopData* row) {
    return static_cast<int32_t>(Zant::Core::ReadU16(row->mBytes + kGeoShopLink)) - 1;
}

// Three effects cannot be chosen in a layout other than 0. The list uses the same test to grey a
// row and to refuse it, so the two agree.
bool GeoCompactRefused(const clsMapEdit& e, int32_t effect) {
    return e.mLayoutKind != 0 && (effect == 32 || effect == 39 || effect == 64);
}

const char* GeoEffectName(int32_t effect) {
    // An unloaded table or an index outside it gives an empty text, so callers need no test of
    // their own.
    if (g_GeoEffectDat.mRows == nullptr || effect < 0 || effect >= g_GeoEffectDat.mCount) return "";
    return reinterpret_cast<const char*>(g_GeoEffectDat.mRows[effect].mBytes + kGeoEffectName);
}

// The help bar's description of a geo effect.
void GeoDrawEffectHelp(const clsMapEdit& e, int32_t effect) {
    char text[256];
    const char* name = GeoEffectName(effect);
    // The compact layout spreads geo effects over the whole map.
    const bool whole = e.mLayoutKind == 1;
    // Effect 32 is shown by its name alone. For the others, English and French put the name first
    // and the area after a space, while the remaining languages put the area first with no space.
    if (effect == 32) {
        std::snprintf(text, sizeof text, "%s", name);
    } else if (PlEnglishOrFrench()) {
        std::snprintf(text, sizeof text, "%s %s", name, gGetTextOrEmpty(whole ? 500058 : 500056));
    } else {
        std::snprintf(text, sizeof text, "%s%s", gGetTextOrEmpty(whole ? 50141 : 50136), name);
    }
    gEditScreenHooks().mDrawBottomHelpBar(text, g_UiColorBase);
}

// The colour text ("60126" with the colour's name).
void GeoColourText(char* out, size_t size, int32_t colour) {
    char format[128];
    std::snprintf(format, sizeof format, "%s", gGetTextOrEmpty(60126));
    // Seven names lie in a row from 80442: colour 3 reads 80445. The clamp keeps other values
    // inside that run.
    const char* name = gGetTextOrEmpty(static_cast<uint32_t>(80442 + std::clamp(colour, 0, 6)));
    // If the text has no place for the name, the name stands alone. The test comes first because
    // the text itself serves as the format.
    if (std::strstr(format, "%s") != nullptr) std::snprintf(out, size, format, name);
    else std::snprintf(out, size, "%s", name);
}


// The object list has no map cursor, so the cursor and the marker are hidden together with the
// change of state.
void GeoToObjectList(clsMapEdit* e) {
    e->mState = 50;
    g_Cursor.mSetVisible(0);
    gSetEditorMarker(0);
    e->mMoveObjectGhost();
}

// Wraps at both ends. Colour 0 is left out in the compact layout: there 1 steps down to 6 and 6
// steps up to 1, while the other layouts go from 0 to 6 and back.
void GeoStepColour(clsMapEdit* e, int32_t step) {
    const int32_t low = e->mLayoutKind == 1 ? 1 : 0;
    int32_t c = e->mGeoColour + step;
    if (c < low) c = 6;
    if (c > 6) c = low;
    e->mGeoColour = c;
}

// Which hint row (0 first) the left button went down on, -1 none.
int32_t GeoHintRow(int32_t x0, int32_t x1, int32_t y0, int32_t rows) {
    if (!gEditLeftDown()) return -1;
    int32_t mx = 0, my = 0;
    gCursorServices().mMousePosition(&mx, &my);
    // The right and bottom edges are outside, so the division below gives at most rows - 1. A
    // press 60 under the top is row 2.
    if (mx < x0 || mx >= x1 || my < y0 || my >= y0 + 28 * rows) return -1;
    return (my - y0) / 28;
}

// The caller has to check that the cell holds a panel, since the count drops in any case. It stops
// at 0.
void GeoRemovePanel(clsMapEdit* e, int32_t x, int32_t z) {
    gRemoveCellMarker(x, z);
    gRebuildCellMarkers();
    if (e->mGeoPanelCount > 0) --e->mGeoPanelCount;
}

}  // namespace

// Colour 0 and values outside 1 to 6 get the normal text colour. The result points at shared
// arrays and is not the caller's to free.
const int32_t* gMapEditGeoColourRgba(int32_t colour) {
    switch (colour) {
        case 1: return g_UiColorRed;
        case 2: return g_GeoGreen;
        case 3: return g_UiColorBlue;
        case 4: return g_GeoYellow;
        case 5: return g_GeoPurple;
        case 6: return g_GeoCyan;
        default: return g_UiColorBase;
    }
}

// A placed symbol's colour word is its colour - 1.
int32_t gMapEditGeoColourFree(const clsMapEdit* e, int32_t colour) {
    // The compact layout lets several symbols share a colour. Elsewhere each colour goes to one
    // symbol, and that includes colour 0, which a symbol stores as -1.
    if (e->mLayoutKind == 1) return 1;
    for (const clsCharacter* unit : e->mGeoSymbols)
        if (unit != nullptr && unit->mGeoColour + 1 == colour) return 0;
    return 1;
}

// Compares each pair once and skips empty slots. Returns 0 as soon as two symbols share a colour;
// panel painting is refused then.
int32_t gMapEditGeoColoursDistinct(const clsMapEdit* e) {
    for (int32_t i = 0; i < kMapEditGeoSymbols; ++i) {
        if (e->mGeoSymbols[i] == nullptr) continue;
        for (int32_t j = i + 1; j < kMapEditGeoSymbols; ++j)
            if (e->mGeoSymbols[j] != nullptr && e->mGeoSymbols[j]->mGeoColour == e->mGeoSymbols[i]->mGeoColour)
                return 0;
    }
    return 1;
}

// ---- removal

void gMapEditRemoveGeoSymbol(clsMapEdit* e, int32_t slot) {
    if (e == nullptr || slot < 0 || slot >= kMapEditGeoSymbols || e->mGeoSymbols[slot] == nullptr) return;
    clsCharacter* unit = e->mGeoSymbols[slot];
    // Position, ground height and class height are read before the release, because the units
    // above are lowered by them afterwards.
    const float x = unit->mPos[0], z = unit->mPos[2], second = unit->mGroundY, lift = unit->mClassHeight;
    if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
    unit->mRelease();
    e->mGeoSymbols[slot] = nullptr;
    if (e->mGeoSymbolCount > 1) {
        // The marks of the geo symbols follow those of the characters in one array, hence the
        // offset.
        uint32_t* marks = e->mPieceMarks + kMapEditCharacters;
        // Closes the gap and moves the marks along with their symbols: removing slot 1 brings 2 to
        // 1, 3 to 2 and so on. Indices above the slot are out of date afterwards, so a kept
        // selection must be taken again.
        for (int32_t i = slot; i + 1 < kMapEditGeoSymbols; ++i) {
            e->mGeoSymbols[i] = e->mGeoSymbols[i + 1];
            marks[i] = marks[i + 1];
        }
        e->mGeoSymbols[kMapEditGeoSymbols - 1] = nullptr;
        marks[kMapEditGeoSymbols - 1] = 0;
    }
    if (e->mGeoSymbolCount > 0) --e->mGeoSymbolCount;
    // The units that stood on the symbol come down by its height.
    gMapEditLowerUnitsAbove(x, z, second, lift);
}

// Height grows towards smaller y, so adding the lift brings a unit down. It goes through all
// battle units, not only the editor's lists, and touches active ones in the same cell.
void gMapEditLowerUnitsAbove(float x, float z, float second, float lift) {
    const int32_t cx = PlCellOf(x), cz = PlCellOf(z);
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || PlCellOf(u.mPos[0]) != cx || PlCellOf(u.mPos[2]) != cz) continue;
        // Units at or above the top of the removed piece pass. With its ground at 0 and a lift of
        // 12, a unit at -12 comes down to 0 and one at -24 to -12, while one at 0 stays.
        if (!(u.mPos[1] <= second - lift)) continue;
        u.mGroundY += lift;
        u.mPos[1] = u.mGroundY;
        // The icon keeps its own position and has to be moved along, or it would hang at the old
        // height.
        if (!gIsObjectUnit(u.mRecord) && u.mIconPlayer != nullptr)
            u.mIconPlayer->mSetPositionXYZ(u.mPos[0], u.mPos[1] - PlkIconLift, u.mPos[2], 0);
    }
    // After the loop, so the cell's height is worked out from the lowered units.
    gUpdateCellStandHeight(cx, cz);
}

// ---- the symbol options window

void gMapEditDrawGeoOptions(const clsMapEdit*, int32_t a, int32_t kind, int32_t value, int32_t colour, int32_t open) {
    // Draws the kind and value window. The second argument shifts it down: with 76 the frame
    // starts at 113. It serves both the options being edited and a symbol already placed, which is
    // why the values come in as arguments.
    const bool french = PlLanguageColumn() == 1;
    const int32_t X = french ? 604 : 628, W = french ? 308 : 284;
    gDrawWindowFrame(X, a + 37, 35, W, 104, 7);
    gDrawWindowPanelSkin3(X, a + 71, 35, W);
    const char* title = gGetTextOrEmpty(10666);
    // 770 and 758 are the middles of the two frames: 628 + 284 / 2 and 604 + 308 / 2.
    gDrawText((french ? 758 : 770) - gGetTextWidth(title, 1.0f) / 2, a + 43, 35, kGeoCaption, title, 7, 0);
    gDrawText(X + 10, a + 79, 35, g_UiColorBase, gGetTextOrEmpty(80313), 7, 0);
    gDrawText(710, a + 79, 35, g_UiColorBase, gGetTextOrEmpty(kind == 4810 ? 10668 : 10669), 7, 0);
    char line[128];
    // A value is shown only if both colour and value are not 0; otherwise a fixed text takes its
    // place.
    if (colour != 0 && value != 0) {
        char format[96];
        std::snprintf(format, sizeof format, "%s", gGetTextOrEmpty(60414));
        if (std::strstr(format, "%d") != nullptr) std::snprintf(line, sizeof line, format, value);
        else std::snprintf(line, sizeof line, "%s %d", format, value);
    } else {
        std::snprintf(line, sizeof line, "%s", gGetTextOrEmpty(60413));
    }
    // Greyed for colour 0, the case in which the effect list does not let the value be changed.
    gDrawText(X + 10, a + 107, 35, colour != 0 ? g_UiColorBase : g_UiColorShade, line, 7, 0);
    if (open == 1) {
        // The arrow's row comes from the global editor object, because the first parameter is
        // unnamed; without one it points at row 0.
        const clsMapEdit* e = g_MapEdit;
        gDrawCursorArrow(X + 10, a + 75 + 28 * (e != nullptr ? e->mGeoOptionsCursor : 0), 35, 1);
    }
}

// ---- state 10: the geo effect list

void gMapEditGeoEffectStep(clsMapEdit* e) {
    // Gathered anew each frame, so the drawing below can use the same rows as the input. At most
    // 256 are kept.
    const stcMapEditShopData* rows[256];
    const int32_t count = GeoListedRows(e, rows, 256);
    const int32_t V = PlEnglishOrFrench() ? 404 : 356;
    const int32_t ew = GeoEffectLanguageWidth();
    // While a popup is open the list ignores input but is still drawn.
    if (!PlPopupOpen()) {
        if (e->mGeoOptionsOpen == 0) {
            const int32_t shown = std::min(count, kGeoListRows);
            const bool clicked = gMapEditListStep(&e->mGeoListCursor, &e->mGeoListTop, count, kGeoListRows, 48,
                                                  48 + V, 69, V + 48, 65, 28 * shown + 10);
            // Which row of the hint box was clicked. The numbers follow the order of kHints at the
            // drawing: 0 object list, 1 colour, 2 options, 3 decide, 4 back.
            const int32_t hint = GeoHintRow(892 - 24 * ew, 912, 331, 5);
            if (PlDown(0)) {
                GeoStepColour(e, -1);
                gDisableInputThisFrame();
                gPlaySe(2);
            } else if (PlDown(2) || hint == 1) {
                GeoStepColour(e, 1);
                gDisableInputThisFrame();
                gPlaySe(2);
            } else if (gEditCancelPressed() || hint == 4) {
                gDisableInputThisFrame();
                PlBackFromList(e, 10);
                gPlaySe(3);
                return;
            } else if ((PlNewly(g_DecideButton) || clicked || hint == 3) && count > 0) {
                gDisableInputThisFrame();
                const int32_t effect = GeoEffectOfRow(rows[std::clamp(e->mGeoListTop + e->mGeoListCursor, 0, count - 1)]);
                if (GeoCompactRefused(*e, effect)) {
                    // The list stays open after a refusal, so another effect can be chosen at
                    // once.
                    PlRefuse(20169);
                } else {
                    gPlaySe(1);
                    e->mGeoEffect = effect;
                    // On to placing, with the direction input set back to moving over the map.
                    e->mState = 11;
                    gSetDirectionInputMode(0);
                    return;
                }
            } else if (PlNewly(9) || hint == 2 || gCursorServices().mMouseButtons(PlkMouseOptions)) {
                gDisableInputThisFrame();
                e->mGeoOptionsOpen = 1;
                gPlaySe(1);
            } else if (PlNewly(10)) {
                gDisableInputThisFrame();
                e->mState = 4;
                gPlaySe(2);
                return;
            } else if (PlNewly(13) || hint == 0) {
                gDisableInputThisFrame();
                GeoToObjectList(e);
                gPlaySe(2);
                return;
            }
        } else {
            // Two rows fit without scrolling, so the first row is a throwaway local. The bar
            // height of 0 turns off the bar test.
            int16_t top = 0;
            const int32_t x0 = PlLanguageColumn() == 1 ? 604 : 628;
            const bool clicked = gMapEditListStep(&e->mGeoOptionsCursor, &top, 2, 2, x0, 912, 155, 0, 0, 0);
            const int32_t hint = GeoHintRow(724, 912, 387, 3);
            if (hint == 0) {
                // With two rows, 1 - cursor switches between them.
                e->mGeoOptionsCursor = static_cast<int16_t>(1 - e->mGeoOptionsCursor);
                gPlaySe(2);
            } else if (gEditCancelPressed() || hint == 2) {
                gDisableInputThisFrame();
                e->mGeoOptionsOpen = 0;
                gPlaySe(3);
            } else if (e->mGeoOptionsCursor == 0) {
                if (PlDown(0) || PlDown(2) || clicked || hint == 1) {
                    gDisableInputThisFrame();
                    // There are two kinds, so left and right do the same thing.
                    e->mGeoSymbolKind = e->mGeoSymbolKind == 4810 ? 4811 : 4810;
                    gPlaySe(2);
                }
            } else if (e->mGeoColour != 0) {
                if (PlDown(0)) {
                    gDisableInputThisFrame();
                    // The value runs from 0 to 9 and wraps: down from 0 gives 9, up from 9 gives
                    // 0.
                    e->mGeoSymbolValue = e->mGeoSymbolValue <= 0 ? 9 : e->mGeoSymbolValue - 1;
                    gPlaySe(2);
                } else if (PlDown(2) || clicked || hint == 1) {
                    gDisableInputThisFrame();
                    e->mGeoSymbolValue = e->mGeoSymbolValue >= 9 ? 0 : e->mGeoSymbolValue + 1;
                    gPlaySe(2);
                }
            } else if (PlNewly(0) || PlNewly(2) || clicked || hint == 1) {
                gDisableInputThisFrame();
                // Colour 0 has no value to change, so the press gets the refusal sound. The
                // buttons are tested as new presses here, so holding one does not repeat it.
                gPlaySe(4);
            }
        }
    }
    // Drawing.
    const int32_t shown = std::min(count, kGeoListRows);
    gDrawWindowFrame(48, 27, 35, V, 28 * shown + 48, 7);
    gDrawWindowPanelSkin3(48, 61, 35, V);
    gDrawText(82, 33, 35, kGeoCaption, gGetTextOrEmpty(10638), 7, 0);
    char colourText[160];
    GeoColourText(colourText, sizeof colourText, e->mGeoColour);
    const int32_t* colour = gMapEditGeoColourRgba(e->mGeoColour);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Three languages have the colour in the title; the rest see it only behind the effect names.
    if (language == 3) gDrawText(274, 33, 35, colour, colourText, 7, 0);
    if (language == 4 || language == 5) gDrawText(298, 33, 35, colour, colourText, 7, 0);
    static constexpr int32_t kGrey[4] = {128, 128, 128, 128};
    if (count > 0) gDrawNumber(V + 26, 43, 35, kGrey, e->mGeoListTop + e->mGeoListCursor + 1, 0);
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t at = e->mGeoListTop + i;
        if (at >= count) break;
        const char* name = reinterpret_cast<const char*>(rows[at]->mBytes + kGeoShopName);
        const bool grey = GeoCompactRefused(*e, GeoEffectOfRow(rows[at]));
        gDrawText(58, 69 + 28 * i, 35, grey ? g_UiColorShade : g_UiColorBase, name, 7, 0);
        // The colour text starts where the name ends, so its place depends on the measured width.
        gDrawText(58 + gGetTextWidth(name, 1.0f), 69 + 28 * i, 35, grey ? g_UiColorShade : colour, colourText, 7, 0);
    }
    if (e->mGeoOptionsOpen == 0 && count > 0) gDrawCursorArrow(58, 65 + 28 * e->mGeoListCursor, 35, 1);
    gEditScreenHooks().mDrawScrollArrowsUD(48, 65, V, 28 * shown + 10, e->mGeoListTop, shown, count);
    gMapEditDrawGeoOptions(e, 76, e->mGeoSymbolKind, e->mGeoSymbolValue, e->mGeoColour, e->mGeoOptionsOpen);
    if (e->mGeoOptionsOpen != 0) {
        // With the options open, their three hints replace the five hints of the list; both boxes
        // end at x 912.
        gDrawWindowFrame(724, 381, 35, 188, 96, 7);
        gDrawText(734, 387, 35, g_UiColorBase, gGetTextOrEmpty(10652), 7, 0);
        gDrawText(734, 415, 35, g_UiColorBase, gGetTextOrEmpty(e->mGeoOptionsCursor == 1 ? 10665 : 10664), 7, 0);
        gDrawText(734, 443, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
        gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(e->mGeoOptionsCursor == 1 ? 40093 : 40272),
                                              g_UiColorBase);
    } else {
        gDrawWindowFrame(892 - 24 * ew, 325, 35, 24 * ew + 20, 152, 7);
        static constexpr uint32_t kHints[5] = {10650, 10653, 10663, 10001, 10002};
        for (int32_t i = 0; i < 5; ++i)
            gDrawText(902 - 24 * ew, 331 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kHints[i]), 7, 0);
        // An empty list has no effect to describe, and the clamp needs at least one row.
        if (count > 0) GeoDrawEffectHelp(*e, GeoEffectOfRow(rows[std::clamp(e->mGeoListTop + e->mGeoListCursor, 0, count - 1)]));
    }
    gMapEditDrawGeoSymbolCountBox(e);
    PlFollowCursor();
}

// ---- state 9: the geo symbol menu

void gMapEditGeoMenuStep(clsMapEdit* e) {
    // A menu of two rows: the first changes the colour with left and right and leads to the effect
    // list, the second leads straight to placing with the effect already chosen.
    if (!PlPopupOpen()) {
        int16_t top = 0;
        gMapEditListStep(&e->mGeoMenuCursor, &top, 2, 2, 48, 404, 69, 0, 0, 0);
        if (e->mGeoMenuCursor == 0 && (PlDown(0) || PlDown(2))) {
            const int32_t step = PlDown(0) ? -1 : 1;
            // Adding 7 keeps the left side from going negative: 0 - 1 + 7 = 6, and 6 + 1 + 7 = 14
            // gives 0.
            e->mGeoColour = (e->mGeoColour + step + 7) % 7;
            gDisableInputThisFrame();
            gPlaySe(2);
        } else if (PlDown(g_DecideButton)) {
            gDisableInputThisFrame();
            e->mModified = 1;
            e->mState = e->mGeoMenuCursor == 0 ? 10 : 11;
            // Only placing moves the cursor over the map; the effect list keeps the menu mode.
            if (e->mState == 11) gSetDirectionInputMode(0);
            gPlaySe(1);
        } else if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            e->mState = 2;
            gPlaySe(3);
        } else if (PlNewly(10)) {
            gDisableInputThisFrame();
            e->mState = 4;
            gPlaySe(2);
        } else if (PlNewly(13)) {
            gDisableInputThisFrame();
            GeoToObjectList(e);
            gPlaySe(2);
        }
    }
    const int32_t* colour = gMapEditGeoColourRgba(e->mGeoColour);
    gDrawWindowFrame(48, 27, 35, 356, 104, 7);
    gDrawText(106, 33, 35, kGeoCaption, gGetTextOrEmpty(10638), 7, 0);
    gDrawText(58, 69, 35, colour, gGetTextOrEmpty(10658), 7, 0);
    char text[256];
    gMapEditPlaceHooks().mGeoEffectText(text, sizeof text, e->mGeoEffect, 1);
    gDrawText(154, 69, 35, colour, text, 7, 0);
    gDrawText(58, 97, 35, g_UiColorBase, gGetTextOrEmpty(10659), 7, 0);
    gDrawCursorArrow(58, 65 + 28 * e->mGeoMenuCursor, 35, 1);
    gMapEditDrawGeoSymbolCountBox(e);
    // Shows the name of the effect last chosen, or nothing if the index is outside the table.
    gEditScreenHooks().mDrawBottomHelpBar(GeoEffectName(e->mGeoEffect), g_UiColorBase);
}

// ---- state 7: the panel colours

void gMapEditPanelColourStep(clsMapEdit* e) {
    const int32_t ew = GeoEffectLanguageWidth();
    if (!PlPopupOpen()) {
        int16_t top = 0;
        // Six rows for six colours, so the list does not scroll and needs no bar.
        const bool clicked = gMapEditListStep(&e->mPanelListCursor, &top, 6, 6, 48, 332, 69, 0, 0, 0);
        const int32_t hint = GeoHintRow(892 - 24 * ew, 912, 387, 3);
        if (PlNewly(g_DecideButton) || clicked || hint == 1) {
            gDisableInputThisFrame();
            // The painting step also answers to a held decide button, so the press that chose the
            // colour is dropped before the state changes.
            gResetButtonStates();
            e->mModified = 1;
            // Rows 0 to 5 stand for colours 1 to 6; colour 0 is not offered for panels.
            e->mPanelColour = e->mPanelListCursor + 1;
            e->mState = 8;
            // No cell has the index -1, so the first cell decided on is not taken for one just
            // painted.
            e->mLastPaintCell[0] = e->mLastPaintCell[1] = -1;
            gSetDirectionInputMode(0);
            gPlaySe(1);
            return;
        }
        if (gEditCancelPressed() || hint == 2) {
            gDisableInputThisFrame();
            PlBackFromList(e, 7);
            gPlaySe(3);
            return;
        }
        if (PlNewly(10)) {
            gDisableInputThisFrame();
            GeoToObjectList(e);
            gPlaySe(2);
            return;
        }
        if (PlNewly(13) || hint == 0) {
            gDisableInputThisFrame();
            // State 43 with marker kind 0 places a marker on the map, so the cursor moves freely
            // again.
            e->mState = 43;
            e->mMarkerKind = 0;
            gSetDirectionInputMode(0);
            gPlaySe(2);
            return;
        }
    }
    gDrawWindowFrame(48, 27, 35, 284, 216, 7);
    const char* title = gGetTextOrEmpty(10639);
    gDrawText(190 - gGetTextWidth(title, 1.0f) / 2, 33, 35, kGeoCaption, title, 7, 0);
    for (int32_t i = 0; i < 6; ++i)
        gDrawText(58, 69 + 28 * i, 35, gMapEditGeoColourRgba(i + 1), gGetTextOrEmpty(static_cast<uint32_t>(80443 + i)), 7,
                  0);
    gDrawCursorArrow(58, 65 + 28 * e->mPanelListCursor, 35, 1);
    gDrawWindowFrame(892 - 24 * ew, 381, 35, 24 * ew + 20, 96, 7);
    static constexpr uint32_t kHints[3] = {10650, 10001, 10002};
    for (int32_t i = 0; i < 3; ++i)
        gDrawText(902 - 24 * ew, 387 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kHints[i]), 7, 0);
    gMapEditDrawPanelCountBox(e);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40300), g_UiColorBase);
}

// ---- state 8: painting panels

void gMapEditPanelPaintStep(clsMapEdit* e) {
    // The cursor moves before its cell is read, so painting and erasing act on the cell it has
    // just reached.
    PlMoveCursorByCells();
    PlFollowCursor();
    gReadCameraRotateInput();
    const int32_t x = PlCursorCellX(), z = PlCursorCellZ();
    const bool leftOnCell =
        gCursorServices().mMouseButtons(PlkMouseLeftDown) && gCursorServices().mMouseOverCell(x, z);
    // A held button paints too, so moving the cursor with it down draws a line of panels.
    if (PlDown(g_DecideButton) || gIsButtonHeldRaw(g_DecideButton, 0) || leftOnCell) {
        PlStopCursorMotion();
        // Each test overwrites the one before, so the last that applies is reported: a blocked
        // cell gives 5 even when the panel limit is reached, and two symbols of one colour give 6
        // before everything else.
        int32_t reason = 0;
        if (PlMarkerOnCell(*e, 0, x, z)) reason = 1;
        if (PlMarkerOnCell(*e, 1, x, z)) reason = 2;
        if (PlMarkerOnCell(*e, 2, x, z)) reason = 3;
        if (e->mGeoPanelCount >= kGeoPanelLimit) reason = 4;
        if (PlCellWithoutGround(x, z) || PlCellBlocked(x, z)) reason = 5;
        if (gMapEditGeoColoursDistinct(e) == 0) reason = 6;
        if (reason != 0) {
            // A held button comes through here each frame. The flag keeps the refusal from opening
            // again while it is set.
            if (e->mPaintErrorShown == 0) {
                static constexpr uint32_t kTexts[7] = {0, 80304, 80305, 80306, 80307, 80308, 80309};
                if (reason == 6) PlRefuse2(80309, 80310);
                else PlRefuse(kTexts[reason]);
                e->mPaintErrorShown = 1;
            }
        } else if (!(gGetCellMarker(x, z) == e->mPanelColour && e->mLastPaintCell[0] == x &&
                     e->mLastPaintCell[1] == z)) {
            // Reached unless the cell already has this colour and was also the last one painted,
            // which spares a held button the sound and the rebuild each frame.
            gPlaySe(1);
            // Painting over a panel is an exchange: the count goes from 10 to 9 here and back to
            // 10 below. A cell without a panel adds one.
            if (gGetCellMarker(x, z) != kCellMarkerNone && e->mGeoPanelCount > 0) --e->mGeoPanelCount;
            gSetCellMarker(x, z, static_cast<uint8_t>(e->mPanelColour));
            gRebuildCellMarkers();
            e->mLastPaintCell[0] = x;
            e->mLastPaintCell[1] = z;
            ++e->mGeoPanelCount;
        }
        gDisableInputThisFrame();
    } else if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(2);
        e->mState = 7;
        // The colour list needs the menu mode back, and the cursor must not glide on behind it.
        gSetDirectionInputMode(2);
        PlStopCursorMotion();
    } else if (PlNewly(5) || (gIsButtonPressed(5, 0) == 1 && (x != e->mLastEraseCell[0] || z != e->mLastEraseCell[1]))) {
        gDisableInputThisFrame();
        // The map test comes first, so no marker is read outside the map.
        if (PlInMap(x, z) && gGetCellMarker(x, z) != kCellMarkerNone) {
            GeoRemovePanel(e, x, z);
            gPlaySe(3);
        } else {
            gPlaySe(4);
        }
        // Noted after a refusal as well, so holding the button neither erases nor sounds again
        // until the cursor reaches another cell.
        e->mLastEraseCell[0] = x;
        e->mLastEraseCell[1] = z;
    }
    // Drawing.
    const int32_t* colour = gMapEditGeoColourRgba(e->mPanelColour);
    gDrawWindowFrame(48, 27, 35, 284, 76, 7);
    gDrawWindowPanelSkin3(48, 61, 35, 284);
    const char* title = gGetTextOrEmpty(10639);
    gDrawText(190 - gGetTextWidth(title, 1.0f) / 2, 33, 35, kGeoCaption, title, 7, 0);
    gDrawText(58, 69, 35, colour, gGetTextOrEmpty(10655), 7, 0);
    gDrawText(154, 69, 35, colour, gGetTextOrEmpty(static_cast<uint32_t>(80442 + std::clamp(e->mPanelColour, 0, 6))),
              7, 0);
    const int32_t w = PlLanguageColumn() == 1 ? 332 : 236;
    gDrawWindowFrame(912 - w, 381, 35, w, 96, 7);
    static constexpr uint32_t kHints[3] = {80311, 80312, 10002};
    for (int32_t i = 0; i < 3; ++i)
        gDrawText(922 - w, 387 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kHints[i]), 7, 0);
    gMapEditDrawPanelCountBox(e);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40092), g_UiColorBase);
}

// ---- state 11: placing geo symbols

int32_t gMapEditGeoSymbolRefusal(const clsMapEdit* e, int32_t x, int32_t z) {
    // Returns 0 if a symbol may stand on the cell, otherwise an index into the text table of the
    // placing step. Later tests overwrite earlier ones, so missing or blocked ground outranks all
    // the others.
    int32_t reason = 0;
    if (PlMarkerOnCell(*e, 0, x, z)) reason = 1;
    if (PlMarkerOnCell(*e, 1, x, z)) reason = 2;
    if (PlMarkerOnCell(*e, 2, x, z)) reason = 3;
    // A cell outside the map counts as empty here; it is left to the ground test to judge.
    const int32_t present = PlInMap(x, z) ? gCountUnitsInCellAll(x, z, -1) : 0;
    if (present > 8) reason = 4;
    // A cell that already holds exactly eight units is refused only with a character selected.
    // Nine or more gave reason 4 above.
    if (present == 8 && e->mCharacterSelected != 0) reason = 7;
    if (e->mGeoSymbolCount >= kMapEditGeoSymbols) reason = 5;
    if (PlCellWithoutGround(x, z) || PlCellBlocked(x, z)) reason = 6;
    return reason;
}

void gMapEditGeoSymbolPlaceStep(clsMapEdit* e) {
    PlMoveCursorByCells();
    PlFollowCursor();
    gReadCameraRotateInput();
    // Selected after the move, so decide, cancel and remove all work with what is under the cursor
    // now.
    e->mSelectUnderCursor(0);
    const int32_t x = PlCursorCellX(), z = PlCursorCellZ();
    if (!PlPopupOpen()) {
        if (PlDecideOnCursor()) {
            PlStopCursorMotion();
            // The colour is checked before the cell, so a colour already in use is reported even
            // on a cell that would be refused too.
            if (e->mLayoutKind != 1 && gMapEditGeoColourFree(e, e->mGeoColour) == 0) {
                PlRefuse2(20110, 20376, 90);
            } else if (const int32_t reason = gMapEditGeoSymbolRefusal(e, x, z); reason != 0) {
                static constexpr uint32_t kTexts[8] = {0, 80314, 80315, 80316, 80317, 80318, 80319, 80320};
                PlRefuse(kTexts[reason]);
            } else {
                const float cx = g_Cursor.mPos[0], cz = g_Cursor.mPos[2];
                // The symbol goes on top of what already stands there, at the current stand
                // height. A negative index means that nothing was placed.
                const int32_t index = e->mSpawnGeoSymbol(e->mGeoSymbolKind, 1, cx, gGetStandHeight(cx, cz), cz,
                                                         e->mGeoColour, e->mGeoEffect, e->mGeoSymbolValue);
                if (index < 0) {
                    PlRefuse(20113);
                } else {
                    // The cell's height must take in the new symbol first, because the selected
                    // character is put on that height next.
                    gUpdateCellStandHeight(x, z);
                    if (e->mCharacterSelected != 0 && e->mSelCharacter >= 0) {
                        clsCharacter* c = e->mCharacters[e->mSelCharacter];
                        if (c != nullptr) {
                            // The character already on the cell is lifted onto the symbol;
                            // position and ground height change together, and its icon follows.
                            c->mPos[1] = c->mGroundY = gGetCellStandHeight(x, z);
                            if (c->mIconPlayer != nullptr)
                                c->mIconPlayer->mSetPositionXYZ(c->mPos[0], c->mPos[1] - PlkIconLift, c->mPos[2], 0);
                        }
                    }
                    e->mModified = 1;
                    // Put in order only when the symbol and the character both have their new
                    // heights.
                    e->mRestackCell(x, z);
                    gPlaySe(1);
                }
            }
            gDisableInputThisFrame();
        } else if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            e->mState = 10;
            gSetDirectionInputMode(2);
            PlStopCursorMotion();
            // On the way back to the list, the highest symbol on the cell becomes the selection.
            // Smaller y is higher, and <= lets the later slot win at equal height.
            int32_t best = -1;
            for (int32_t i = 0; i < kMapEditGeoSymbols; ++i) {
                const clsCharacter* u = e->mGeoSymbols[i];
                if (!PlUnitOnCell(u, x, z)) continue;
                if (best < 0 || u->mPos[1] <= e->mGeoSymbols[best]->mPos[1]) best = i;
            }
            if (best >= 0) {
                e->mGeoSymbolSelected = 1;
                e->mSelGeoSymbol = static_cast<int16_t>(best);
                e->mNothingElseSelected = 0;
            }
        } else if (PlNewly(5)) {
            gDisableInputThisFrame();
            if (e->mGeoSymbolSelected != 0 && e->mSelGeoSymbol >= 0) {
                // The indices may shift with this, but the next frame selects again before it uses
                // them.
                gMapEditRemoveGeoSymbol(e, e->mSelGeoSymbol);
                gPlaySe(3);
            } else {
                gPlaySe(4);
            }
        }
    }
    // Drawing.
    const int32_t w = PlEnglishOrFrench() ? 380 : 356;
    gDrawWindowFrame(48, 27, 35, w, 76, 7);
    gDrawWindowPanelSkin3(48, 61, 35, w);
    gDrawText(106, 33, 35, kGeoCaption, gGetTextOrEmpty(10638), 7, 0);
    char colourText[160];
    GeoColourText(colourText, sizeof colourText, e->mGeoColour);
    const int32_t* colour = gMapEditGeoColourRgba(e->mGeoColour);
    gDrawText(298, 33, 35, colour, colourText, 7, 0);
    char text[256];
    gMapEditPlaceHooks().mGeoEffectText(text, sizeof text, e->mGeoEffect, 1);
    gDrawText(58, 69, 35, g_UiColorBase, text, 7, 0);
    gDrawText(58 + gGetTextWidth(text, 1.0f), 69, 35, colour, colourText, 7, 0);
    // The symbol each decide puts down: its kind, value and colour.
    gMapEditDrawGeoOptions(e, 76, e->mGeoSymbolKind, e->mGeoSymbolValue, e->mGeoColour, 0);
    // English 284, French 308, the others 260; the box is placed from its right edge at 912.
    const int32_t cw = PlLanguageColumn() == 0 ? 284 : PlLanguageColumn() == 1 ? 308 : 260;
    gDrawWindowFrame(912 - cw, 381, 35, cw, 96, 7);
    static constexpr uint32_t kHints[3] = {10672, 10624, 10002};
    for (int32_t i = 0; i < 3; ++i)
        gDrawText(922 - cw, 387 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kHints[i]), 7, 0);
    gMapEditDrawGeoSymbolCountBox(e);
    // The help bar describes the effect being placed, whatever symbol lies under the cursor.
    GeoDrawEffectHelp(*e, e->mGeoEffect);
}
