// The whole-map choice of a town that is one whole map (state 27): a
// category (an area, or one of the two maps that stand alone), a reached map
// of it, yes or no; yes clears the town behind a fade and loads the map.
#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/map_edit_entry.h"
#include "game/rt560e/task/menu/dungeon_icons.h"
#include "game/rt560e/task/townedit/town_edit.h"

// The frames left of the whole-map loading (phase 3); 0 outside it.
int32_t g_TownMapLoadCount = 0;

namespace {

// MapEditMap.dat rows: map id (u16 0), name (64 bytes from 2), unlock flag
// (s16 68), as the map editor reads the same table.
constexpr size_t kWmRowName = 2, kWmRowNameField = 64, kWmRowFlag = 68;
// Byte offset inside a stcMapRecord, read as a raw byte by WmReached.
constexpr size_t kWmRecordReached = 28;
constexpr int32_t kWmAreaRows = 10, kWmMapRows = 9;
// The two lone maps use their full id as category code. This cannot clash with a code from WmCode,
// because a 16-bit id gives at most 65535 / 100 - 1 = 654.
constexpr uint16_t kWmAloneA = 30041, kWmAloneB = 30004, kWmFirstMap = 30001;
// The code that WmCode gives for ids 30000 to 30099: 30001 / 100 - 1 = 299.
constexpr int32_t kWmOwnCode = 299;

uint32_t WmLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// Counts 0 rows while the table is not loaded, which also makes WmRow return null and the loops
// over the table run empty.
int32_t WmRows() { return g_MapEditMapData.mRows != nullptr ? static_cast<int32_t>(g_MapEditMapData.mCount) : 0; }
const uint8_t* WmRow(int32_t r) { return r >= 0 && r < WmRows() ? g_MapEditMapData.mRows[r].mBytes : nullptr; }
int32_t WmRowId(const uint8_t* row) { return Zant::Core::ReadU16(row); }
// The row's unlock flag when it has one and it is set, else 0.
int32_t WmUnlocked(const uint8_t* row) {
    // The table holds the flag as a signed 16-bit value, so the unsigned read is cast back. The
    // flag itself is returned, not just true, because WmEachMap passes it on to WmReached.
    const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(row + kWmRowFlag));
    return flag != 0 && gCheckGameFlag(flag) != 0 ? flag : 0;
}
// Maps are grouped by hundreds: id 1712 gives 16. An id below 100 gives -1, which
// mBuildMapCategories refuses.
int32_t WmCode(int32_t mapId) { return mapId / 100 - 1; }

// One of the first 400 map records keys the flag and has been reached.
bool WmReached(int32_t flag) {
    // A linear search; the flag serves as the key, so both the key and the reached byte must fit
    // in the same record. A record with the right key but a zero byte does not end the search.
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        const stcMapRecord& record = g_GameWork.mapRecords[i];
        if (record.value56 == static_cast<uint16_t>(flag) &&
            reinterpret_cast<const uint8_t*>(&record)[kWmRecordReached] != 0)
            return true;
    }
    return false;
}

// These categories stand for one fixed map each. Choosing one goes straight from the category list
// to the yes or no question, without a map list in between.
bool WmStandsAlone(int32_t code) { return code == kWmOwnCode || code == kWmAloneA || code == kWmAloneB; }

// The reached maps of a category, counted or listed.
template <class Visit>
void WmEachMap(int32_t code, Visit visit) {
    // Calls visit with the table row number, not the map id. A row passes when it is unlocked,
    // belongs to the category and has been reached; the search through the records is the costly
    // test and so comes last.
    for (int32_t r = 0; r < WmRows(); ++r) {
        const uint8_t* row = WmRow(r);
        const int32_t flag = WmUnlocked(row);
        if (flag != 0 && WmCode(WmRowId(row)) == code && WmReached(flag)) visit(r);
    }
}

// The 64-byte field may be full with no terminator, so the buffer has one byte more and the end is
// written by hand. A null row gives an empty name.
void WmRowName(const uint8_t* row, char (&out)[kWmRowNameField + 1]) {
    out[0] = '\0';
    if (row == nullptr) return;
    std::memcpy(out, row + kWmRowName, kWmRowNameField);
    out[kWmRowNameField] = '\0';
}

// The list step of both lists: cursor keys with wrap-around, the pointer
// over a row from y 83, the wheel by a page. True when the pointer's left
// button went down on a row.
bool WmListInput(int16_t* cursor, int16_t* top, int32_t count, int32_t rows, int32_t width) {
    // The last three arguments are where the texture list passes the place of its scroll bar.
    // These lists show arrows instead of a bar and pass zeros.
    return gMapEditListStep(cursor, top, count, rows, 48, 48 + width, 83, 0, 0, 0);
}

void WmCaption(int32_t x, int32_t w, const char* text) {
    gDrawWindowFrame(x, 27, 45, w, 40, 7);
    gDrawText(x + (w - gGetTextWidth(text, 1.0f)) / 2, 33, 45, g_UiColorBase, text, 7, 0);
}

// The right edge is fixed at 892 + 20 = 912 and the window grows to the left: four characters give
// x 796 and a width of 116.
void WmHelpWindow(int32_t y, int32_t w, const uint32_t* texts, int32_t lines) {
    const int32_t x = 892 - 24 * w;
    gDrawWindowFrame(x, y, 45, 24 * w + 20, 28 * lines + 12, 7);
    for (int32_t i = 0; i < lines; ++i) gDrawText(x + 10, y + 6 + 28 * i, 45, g_UiColorBase, gGetTextOrEmpty(texts[i]), 7, 0);
}

}  // namespace

// ---- the lists

void clsTownEdit::mBuildMapCategories() {
    // Fills mCategories from the map table, in table order, for the first list of mMapChoiceStep.
    // The count starts from 0, so the method can be called again when more maps have been
    // unlocked.
    mCategoryCount = 0;
    // Drops negative codes, codes that no longer fit and codes already present. Many rows share a
    // category, so without the search each of them would add it again.
    const auto add = [this](int32_t code) {
        if (code < 0 || mCategoryCount >= kTownMapCategoryCapacity) return;
        const uint16_t c = static_cast<uint16_t>(code);
        if (std::find(mCategories, mCategories + mCategoryCount, c) != mCategories + mCategoryCount) return;
        mCategories[mCategoryCount++] = c;
    };
    for (int32_t r = 0; r < WmRows(); ++r) {
        const uint8_t* row = WmRow(r);
        const int32_t id = WmRowId(row);
        const bool unlocked = WmUnlocked(row) != 0;
        // The row of map 30001 is let through even while locked, so its category, 299, is offered
        // whenever the table has that row.
        if (id != kWmFirstMap && !unlocked) continue;
        const int32_t code = WmCode(id);
        // Negative codes pass this test too, but add turns them away.
        if (code <= 16 || code == 39 || code == 79 || code == kWmOwnCode) add(code);
        // An unlocked lone map yields two entries: 30041 first adds 299 through the line above,
        // then 30041 itself. Its row is remembered because the list later takes the name from
        // there.
        if (unlocked && (id == kWmAloneA || id == kWmAloneB)) {
            (id == kWmAloneA ? mMapRow30041 : mMapRow30004) = static_cast<int16_t>(r);
            add(id);
        }
    }
}

// Refills mMapRows with the table rows of one category's reached maps. Phase 1 lists them and
// phase 3 finds the map to load through them, so the vector has to stay unchanged from the choice
// until the load.
int32_t clsTownEdit::mCollectMaps(int32_t code) {
    mMapRows.clear();
    WmEachMap(code, [this](int32_t r) { mMapRows.push_back(static_cast<uint16_t>(r)); });
    return static_cast<int32_t>(mMapRows.size());
}

// ---- state 27

void clsTownEdit::mMapChoiceStep() {
    const uint32_t language = WmLanguage();
    // The stored count is held within the array's capacity before it is used as a bound.
    const int32_t categories = std::clamp<int32_t>(mCategoryCount, 0, kTownMapCategoryCapacity);
    const int32_t chosenAt = mCategoryTop + mCategoryCursor;
    // The category under the cursor, or -1 when the position lies outside the list. It is taken
    // before this frame's input, so phase 0 reads the position again once the list step has run.
    const int32_t chosen = chosenAt >= 0 && chosenAt < categories ? mCategories[chosenAt] : -1;
    const auto maps = static_cast<int32_t>(mMapRows.size());
    // Undoes one step from the question. A lone category came straight from phase 0 and has no map
    // list, so it returns there; the others return to phase 1.
    const auto back = [this, chosen] { mMapChoicePhase = static_cast<int16_t>(WmStandsAlone(chosen) ? 0 : 1); };
    // Phase 0 picks the category, 1 the map, 2 asks yes or no, and any other value runs the
    // loading countdown. The drawing below looks at mMapChoicePhase again, so a phase changed here
    // is already drawn in the same frame.
    switch (mMapChoicePhase) {
        case 0: {
            if (gEditScreenHooks().mPopupCount() != 0) break;
            const int32_t width = language == 0 || language == 2 ? 524 : language == 3 ? 548 : 500;
            const bool clicked = WmListInput(&mCategoryCursor, &mCategoryTop, categories, kWmAreaRows, width);
            if (gEditCancelPressed()) {
                gDisableInputThisFrame();
                gPlaySe(3);
                mState = kTownEditMainMenu;
                break;
            }
            if (!(clicked || gIsButtonPressed(g_DecideButton, 0) == 2)) break;
            const int32_t at = mCategoryTop + mCategoryCursor;
            if (at < 0 || at >= categories) break;
            gDisableInputThisFrame();
            const int32_t code = mCategories[at];
            if (WmStandsAlone(code)) {
                gPlaySe(1);
                // The question opens on no, so pressing decide twice in a row does not wipe the
                // town.
                mConfirmCursor = 1;
                mMapChoicePhase = 2;
            } else if (mCollectMaps(code) == 0) {
                // A category is listed for its unlocked maps, but only reached ones can be chosen,
                // so the map list can turn out empty. The message is shown and the category list
                // stays.
                gPlaySe(4);
                gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(20380));
            } else {
                mMapCursor = mMapTop = 0;
                gPlaySe(1);
                mMapChoicePhase = 1;
            }
            break;
        }
        case 1: {
            const int32_t width = language == 0 || language == 2 ? 308 : language == 3 ? 284 : 260;
            const bool clicked = WmListInput(&mMapCursor, &mMapTop, maps, kWmMapRows, width);
            if (gEditScreenHooks().mPopupCount() != 0) break;
            if (gEditCancelPressed()) {
                gDisableInputThisFrame();
                gPlaySe(3);
                // The category cursor and top are left alone, so the list comes back at the same
                // place.
                mMapChoicePhase = 0;
            } else if ((clicked || gIsButtonPressed(g_DecideButton, 0) == 2) && maps > 0) {
                gDisableInputThisFrame();
                gPlaySe(1);
                mConfirmCursor = 1;
                mMapChoicePhase = 2;
            }
            break;
        }
        case 2: {
            const int32_t m = language == 0 || language == 2 ? 19 : language == 3 ? 21 : 17;
            const int32_t x = (940 - 24 * m) / 2;
            // The answer is 0 for yes, 1 for no, 2 for cancel and negative while nothing has been
            // chosen. No and cancel both go back; only no plays its sound here.
            const int32_t answer = gEditYesNoStep(&mConfirmCursor, x, x + 24 * m + 20, 286);
            if (answer == 2) back();
            if (answer < 0 || answer == 2) break;
            if (answer == 1) {
                gPlaySe(3);
                back();
            } else {
                // The fade starts now and the work is left to phase 3, whose countdown gives it
                // ten frames before the map is loaded.
                gStartFade(127, 0);
                gPlaySe(1);
                mMapChoicePhase = 3;
                g_TownMapLoadCount = 10;
            }
            break;
        }
        default: {
            // Counts down one per frame: at 10 the field is emptied, at 3 the town is cleared, at
            // 0 the chosen map is loaded. The category and map cursors must not change meanwhile,
            // since the id is worked out only at the end.
            int32_t& n = g_TownMapLoadCount;
            if (n == 10) {
                mModified = 1;
                mEmptyTownField();
            } else if (n == 3) {
                mClearTown();
            } else if (n <= 0) {
                // Lone categories map to a fixed id, 299 to 30011; the others look up the chosen
                // row. If that row cannot be found the id stays 0, no map is loaded, and the
                // town's record gets map id 0.
                int32_t id = 0;
                switch (chosen) {
                    case kWmOwnCode: id = 30011; break;
                    case kWmAloneA: id = 30041; break;
                    case kWmAloneB: id = 30004; break;
                    default: {
                        const int32_t at = mMapTop + mMapCursor;
                        const uint8_t* row = at >= 0 && at < maps ? WmRow(mMapRows[static_cast<size_t>(at)]) : nullptr;
                        id = row != nullptr ? WmRowId(row) : 0;
                        break;
                    }
                }
                // The loader takes the id in two parts: 30011 becomes 300 and 11. The first is one
                // more than the category code from WmCode.
                if (id != 0) gMapEditLoadMap(g_MapEdit, id / 100, id % 100, 1);
                mRecord.mMapId = id;
                gEditBgmForScreen(this, static_cast<uint16_t>(id));
                gStartFade(0, 30);
                mState = kTownEditView;
                gSetDirectionInputMode(0);
                mMapChoicePhase = 0;
                // The phase and the counter go back to 0 so that the next visit to this state
                // opens on the category list.
                n = 0;
                // The new map starts with the cursor at the origin. The call to gTownEditCursorBob
                // below then fetches the stand height of cell 0 for it.
                g_Cursor.mPos[0] = g_Cursor.mPos[2] = 0.0f;
                g_GameCamera.mSetTarget(0.0f, g_Cursor.mPos[1], 0.0f, 0.0f);
                gTownEditCursorBob();
                return;
            }
            --n;
            gTownEditCursorBob();
            // Returning here skips all the drawing, so no window shows while the map is being
            // swapped.
            return;
        }
    }
    // Drawing.
    if (mMapChoicePhase == 0) {
        // The same widths as in the input part of phase 0. They have to be changed together, or
        // the rows would answer to the pointer outside the visible window.
        const int32_t width = language == 0 || language == 2 ? 524 : language == 3 ? 548 : 500;
        const int32_t shown = std::min(categories, kWmAreaRows);
        gDrawWindowFrame(48, 77, 45, width, 28 * shown + 12, 7);
        for (int32_t k = 0; k < shown; ++k) {
            const int32_t at = mCategoryTop + k;
            if (at < 0 || at >= categories) break;
            const int32_t code = mCategories[at];
            char name[kWmRowNameField + 1] = {};
            const char* text = name;
            if (code == kWmAloneA || code == kWmAloneB) {
                WmRowName(WmRow(code == kWmAloneA ? mMapRow30041 : mMapRow30004), name);
            } else {
                // Area names follow each other in the text table, so code 5 reads text 80638.
                // Codes 39, 79 and 299 lie outside that run and have texts of their own.
                const uint32_t id = code == kWmOwnCode ? 10867u
                                    : code == 39       ? 80654u
                                    : code == 79       ? 80658u
                                                       : static_cast<uint32_t>(80633 + code);
                text = gGetTextOrEmpty(id);
            }
            // Shaded rows are those whose choice would be refused: the test is the same WmEachMap
            // that mCollectMaps uses. Lone categories need no reached map and are drawn plain.
            bool reached = WmStandsAlone(code);
            if (!reached) WmEachMap(code, [&reached](int32_t) { reached = true; });
            gDrawText(58, 83 + 28 * k, 45, reached ? g_UiColorBase : g_UiColorShade, text, 7, 0);
        }
        gEditScreenHooks().mDrawScrollArrowsUD(48, 77, width, 28 * shown + 12, mCategoryTop, shown, categories);
        if (categories > 0) gDrawCursorArrow(34, 83 + 28 * mCategoryCursor, 45, 1);
        static constexpr uint32_t kKeys[1] = {10002};
        // The one-line window at 437 and the two-line one of phase 1 at 409 both end at y 477: 437
        // + 40 and 409 + 68.
        WmHelpWindow(437, language == 0 || language == 2 ? 4 : language == 3 ? 5 : 3, kKeys, 1);
        const char* caption = gGetTextOrEmpty(10223);
        const int32_t cw = gGetTextWidth(caption, 1.0f) + 40;
        WmCaption((960 - cw) / 2, cw, caption);
        gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40288), g_UiColorBase);
    } else if (mMapChoicePhase == 1) {
        const int32_t width = language == 0 || language == 2 ? 308 : language == 3 ? 284 : 260;
        const int32_t shown = std::min(maps, kWmMapRows);
        gDrawWindowFrame(48, 77, 45, width, 28 * shown + 12, 7);
        for (int32_t k = 0; k < shown; ++k) {
            const int32_t at = mMapTop + k;
            if (at < 0 || at >= maps) break;
            char name[kWmRowNameField + 1];
            WmRowName(WmRow(mMapRows[static_cast<size_t>(at)]), name);
            gDrawText(58, 83 + 28 * k, 45, g_UiColorBase, name, 7, 0);
        }
        gEditScreenHooks().mDrawScrollArrowsUD(48, 77, width, 28 * shown + 12, mMapTop, shown, maps);
        if (maps > 0) gDrawCursorArrow(34, 83 + 28 * mMapCursor, 45, 1);
        gDrawWindowFrame(736, 77, 45, 176, 168, 7);
        const int32_t at = mMapTop + mMapCursor;
        // The icon belongs to the map under the cursor; with no valid row the frame stays empty.
        if (const uint8_t* row = at >= 0 && at < maps ? WmRow(mMapRows[static_cast<size_t>(at)]) : nullptr)
            gDrawDungeonIcon(746, 83, 45, static_cast<uint16_t>(WmRowId(row)), 156, 156);
        static constexpr uint32_t kKeys[2] = {10697, 10002};
        WmHelpWindow(409, language == 0 ? 4 : language == 2 || language == 3 ? 5 : 3, kKeys, 2);
        const int32_t cx = language == 3 ? 218 : 230, cw = language == 3 ? 524 : 500;
        // The same name ids as in the category list, repeated here as the caption of the chosen
        // area. 0 means no name, and the caption is then left blank.
        const uint32_t areaText = chosen == 39   ? 80654u
                                  : chosen == 79 ? 80658u
                                  : chosen >= 0 && chosen <= 16 ? static_cast<uint32_t>(80633 + chosen)
                                                                : 0u;
        WmCaption(cx, cw, areaText != 0 ? gGetTextOrEmpty(areaText) : "");
        gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40288), g_UiColorBase);
    }
    if (mMapChoicePhase == 2) {
        const int32_t m = language == 0 || language == 2 ? 19 : language == 3 ? 21 : 17;
        // Gives the same place as in the input part of phase 2. With m = 19 x is (940 - 456) / 2 =
        // 242, which centres the 476-pixel window on 960.
        const int32_t x = (940 - 24 * m) / 2;
        gDrawWindowFrame(x, 196, 6, 24 * m + 20, 152, 7);
        static constexpr uint32_t kLines[3] = {10698, 10017, 10699};
        for (int32_t i = 0; i < 3; ++i) gDrawText(x + 10, 202 + 28 * i, 6, g_UiColorRed, gGetTextOrEmpty(kLines[i]), 7, 0);
        gDrawText(x + 178, 286, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
        gDrawText(x + 178, 314, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
        gDrawCursorArrow(x + 154, 286 + 28 * (mConfirmCursor != 0 ? 1 : 0), 6, 1);
    }
    // Reached in phases 0 to 2; the countdown makes its own call before it returns.
    gTownEditCursorBob();
}
