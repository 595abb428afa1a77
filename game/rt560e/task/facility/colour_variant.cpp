// The colour variant facility (task 39): the incremental list build, the
// two-entry menu, changing a look (character, look, confirm) and buying a
// colour (sale entry, colour, confirm).

#include "game/rt560e/task/facility/colour_variant.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/game/traceobj/traceobj.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "anm/anm_play.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_list.h"
#include "game/rt560e/task/facility/look_preview.h"
#include "game/rt560e/task/facility/services/colour_flags.h"

// Runs the colour variant screens as a state machine, one step per frame, with everything kept in
// this one shared object. State 0 builds two lists over several frames: the looks each character
// can switch to, and the entries that still have a colour to buy. State 1 is the menu, which leads
// through states 2, 3 and 4 to change a look or through 5, 6 and 7 to buy a colour. Entries hold
// roster or unlocked-class indexes rather than pointers, so they are resolved again at each use. A
// rebuild also clears the change count, so the way back to state 0 matters.
stcColourVariant g_ColourVariant;

namespace {

// Byte offsets into a raw class table row.
constexpr size_t kClassRowSecondName = 574;
constexpr size_t kClassRowOwnVariant = 660;
// Rows on one page. At 28 pixels a row, seven rows and 12 of border make a window 208 high.
constexpr int32_t kColourRows = 7;
constexpr int32_t kColourMessage[4] = {16, 16, 64, 128};
constexpr int32_t kColourDimmed[4] = {128, 128, 128, 48};
constexpr int32_t kColourWhite[4] = {128, 128, 128, 128};
// Left, top, width and right edge, where the right edge is left plus width: 48 + 308 = 356. The
// other areas given to gFacilityListStep follow the same pattern.
constexpr stcFacilityListArea kColourListArea = {48, 76, 308, 356};

stcColourVariant& Cv() { return g_ColourVariant; }
int32_t CvRosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    // The cap of 64 matches the index limit in CvChara, so every roster index stored in an entry
    // can be looked up again.
    return n < 0 ? 0 : (n > 64 ? 64 : n);
}
bool CvSkipped(const stcCharaRecord* c) { return gGetCharacterLifeState(c) == 2 || c->classId > 2300; }
// A negative flag number means the variant has no flag. Such a variant counts as not owned here
// and as not for sale in CvForSale, so the two are not exact opposites.
bool CvOwned(int32_t classId, int32_t variant) {
    const int32_t flag = gGetColourFlag(uint32_t(classId), uint32_t(variant));
    return flag >= 0 && gCheckGameFlag(flag) != 0;
}
// Returns 0 for a row out of range. The callers also read 0 as an empty row, so one test covers
// both cases.
int32_t CvUnlockedClass(int32_t row) {
    return row >= 0 && row < kUnlockedClassRows ? g_GameWork.unlockedClasses[row].classId : 0;
}
int32_t CvOwnVariant(int32_t classId) {
    // The byte is signed, so 255 in the table reads as -1. An unknown class falls back to variant
    // 0.
    const uint8_t* row = gFindClassRow(classId);
    return row != nullptr ? int32_t(int8_t(row[kClassRowOwnVariant])) : 0;
}
// Fills two parallel arrays that share one index. For kind 0 the choice is a variant number
// whatever isColour says; for the other kinds isColour 0 marks it as an unlocked-class row. Past
// capacity the choice is logged and dropped, and the entry stays usable.
void CvAddChoice(stcColourEntry& e, int32_t choice, int32_t isColour, const char* what) {
    if (e.mCount >= kColourChoiceCapacity) {
        gFacilityLog("colour variants: %s past %d choices left out\n", what, static_cast<int>(kColourChoiceCapacity));
        return;
    }
    e.mChoices[e.mCount] = static_cast<int16_t>(choice);
    e.mIsColour[e.mCount] = static_cast<int16_t>(isColour);
    ++e.mCount;
}

// The owned looks of a character.
void CvOwnedEntry(int32_t i, stcCharaRecord* c) {
    stcColourVariant& s = Cv();
    const int32_t kind = gColourClassKind(c->classId);
    if (kind < 0) return;
    stcColourEntry e = {};
    e.mSource = static_cast<int16_t>(i);
    e.mKind = static_cast<uint8_t>(kind);
    if (kind == 0) {
        // Variant 0 needs no flag, so a kind 0 character has at least one choice and is always
        // offered to the list.
        CvAddChoice(e, 0, 1, "a look");
        for (int32_t v = 1; v <= 3; ++v) {
            if (CvOwned(c->classId, v)) CvAddChoice(e, v, 1, "a look");
        }
    } else {
        for (int32_t b = 0; b < kUnlockedClassRows; ++b) {
            const int32_t id = CvUnlockedClass(b);
            // The family is the class id without its last digit: ids 1011 and 1012 both give 101.
            // The row index is stored, not the id, and CvLookOf turns it back into a class.
            if (id != 0 && id / 10 == c->classFamily) CvAddChoice(e, b, 0, "a family class");
        }
        for (int32_t v = 6; v <= 8; ++v) {
            if (CvOwned(c->classId, v)) CvAddChoice(e, v, 1, "a colour");
        }
    }
    // Can only happen for the family kinds, when no class of the family is unlocked and no colour
    // is owned.
    if (e.mCount == 0) return;
    if (s.mOwnedCount >= kColourOwnedCapacity) {
        gFacilityLog("colour variants: the owned-looks list is full; roster %d left out\n", static_cast<int>(i));
        return;
    }
    s.mOwned[s.mOwnedCount++] = e;
}

void CvAppendSale(const stcColourEntry& e) {
    stcColourVariant& s = Cv();
    if (s.mSaleCount >= kColourSaleCapacity) {
        gFacilityLog("colour variants: the sale list is full at %d; an entry left out\n",
                     static_cast<int>(kColourSaleCapacity));
        return;
    }
    s.mSale[s.mSaleCount++] = e;
}

// A colour for sale: its flag is clear. A colour without a flag number is
// never for sale (it could never be owned).
bool CvForSale(int32_t classId, int32_t variant) {
    const int32_t flag = gGetColourFlag(uint32_t(classId), uint32_t(variant));
    return flag >= 0 && gCheckGameFlag(flag) == 0;
}

// ---------------------------------------------------------------- screens

const stcColourEntry* CvEntry(bool sale, int32_t index) {
    // The pointer leads into the shared list and holds only until the next rebuild. An index past
    // the current count gives null, which the screens use to detect an empty list.
    const stcColourVariant& s = Cv();
    if (sale) return index >= 0 && index < s.mSaleCount ? &s.mSale[index] : nullptr;
    return index >= 0 && index < s.mOwnedCount ? &s.mOwned[index] : nullptr;
}
stcCharaRecord* CvChara(const stcColourEntry* e) {
    // Treats mSource as a roster index. In a sale entry of kind 1 or 2 it is an unlocked-class row
    // instead, and this would return an unrelated character, so callers check the kind before
    // using the result.
    return e != nullptr && e->mSource >= 0 && e->mSource < 64 ? g_GameWork.mGetCharacter(e->mSource) : nullptr;
}
// The class a sale entry buys for.
int32_t CvSaleClass(const stcColourEntry* e) {
    if (e == nullptr) return 0;
    if (e->mKind == 0) {
        const stcCharaRecord* c = CvChara(e);
        return c != nullptr ? c->classId : 0;
    }
    return CvUnlockedClass(e->mSource);
}
// The class and variant a look choice gives.
void CvLookOf(const stcColourEntry* e, int32_t k, int32_t* classId, int32_t* variant) {
    const stcCharaRecord* c = CvChara(e);
    *classId = c != nullptr ? c->classId : 0;
    *variant = 0;
    // With a bad index the outputs keep the character's own class and variant 0, or 0 and 0
    // without a character.
    if (e == nullptr || k < 0 || k >= e->mCount) return;
    if (e->mKind == 0 || e->mIsColour[k] != 0) {
        *variant = e->mChoices[k];
    } else {
        *classId = CvUnlockedClass(e->mChoices[k]);
        *variant = CvOwnVariant(*classId);
    }
}
// Writes the name into the caller's buffer, which must hold 96 bytes, and returns that same buffer
// so the call can sit inside a draw call. A bad index gives an empty string.
const char* CvLookName(const stcColourEntry* e, int32_t k, char out[96]) {
    out[0] = 0;
    if (e == nullptr || k < 0 || k >= e->mCount) return out;
    if (e->mKind == 0 || e->mIsColour[k] != 0) {
        std::snprintf(out, 96, "%s", gFacilityText(gColourVariantTextId(e->mChoices[k])));
        return out;
    }
    const uint8_t* row = gFindClassRow(CvUnlockedClass(e->mChoices[k]));
    char name[64] = {};
    if (row != nullptr) {
        // Copies at most 62 bytes into a zeroed buffer of 64, so the name stays terminated even if
        // the table field is full.
        size_t n = 0;
        while (n < 62 && row[kClassRowSecondName + n] != 0) ++n;
        std::memcpy(name, row + kClassRowSecondName, n);
    }
    std::snprintf(out, 96, "%s%s", name, gFacilityText(10655));
    return out;
}

// With this flag set, changes are counted against an allowance and colours cost 10000 instead of
// 20000. With it clear, mChanges stays at 0 and looks can be changed without limit.
bool CvAllowanceMode() { return gCheckGameFlag(3416) != 0; }
void CvAllowanceBox(int32_t y) { gFacilityAllowanceBox(y, Cv().mAllowance, Cv().mChanges); }
void CvTitle(uint32_t id) { gFacilityTitleWindow(id); }

// The preview actor (the first event actor) in the class and variant, on a
// staged camera; the class is loaded again only when it or the variant
// changes.
int32_t g_ColourShownVariant = -1;
void CvPreview(int32_t classId, int32_t variant) {
    gFacilityShowLookPreview(classId, variant, Cv().mShownClass, g_ColourShownVariant, 550.0f, 18.0f);
}
void CvPreviewReset() { gFacilityResetLookPreview(Cv().mShownClass, g_ColourShownVariant); }

// Puts back the mode type that gColourVariantTask saved on its opening call, then hands over to
// script 10. The state is left alone, so the menu is still drawn for this frame.
void CvLeave() {
    stcColourVariant& s = Cv();
    gStopAllSe();
    gPlaySe(3);
    gSetDirectionInputMode(1);
    CvPreviewReset();
    gSetGameModeType(s.mSavedModeType);
    gStartScript(10, nullptr);
}

void CvMenuStep() {
    stcColourVariant& s = Cv();
    const uint32_t l = gGetLanguageInfo()->mTextLanguage;
    // Width in 24-pixel units by text language. Language 3 gives 8 units, so x = 892 - 192 = 700
    // and the frame is 212 wide; the right edge stays at 912 in every language.
    const int32_t a = l == 0 || l == 2 ? 14 : (l == 3 ? 8 : 7);
    const int32_t x = 892 - 24 * a;
    // State 0 also calls this step while the lists are being built. The menu is then drawn but
    // takes no input, since the counts are not final yet.
    if (s.mState == 1 && !gFacilityPopupShown()) {
        int16_t row = s.mMenuCursor, top = s.mMenuTop;
        const int32_t result = gFacilityListStep(row, top, 2, 2, {x, 415, 24 * a + 20, x + 24 * a + 20});
        s.mMenuCursor = row;
        s.mMenuTop = top;
        if (result == kFacilityListCancel) {
            CvLeave();
        } else if (result == kFacilityListDecide) {
            // The shading of the two lines below uses the same two conditions. Change them
            // together, or a line will look open and refuse.
            const bool open = s.mMenuCursor == 0 ? s.mChanges < s.mAllowance : s.mSaleCount > 0;
            if (open) {
                gPlaySe(1);
                s.mListCursor = s.mListTop = 0;
                // No class has the id -1, so the next preview cannot match what was shown before.
                s.mShownClass = -1;
                s.mState = s.mMenuCursor == 0 ? 2 : 5;
            } else {
                gPlaySe(4);
            }
        }
    }
    DrawFacilityCaption(4, 35, 20);
    gDrawWindowFrame(x, 409, 30, 24 * a + 20, 68, 7);
    gDrawText(x + 10 + 24, 415, 20, s.mChanges >= s.mAllowance ? g_UiColorShade : g_UiColorBase, gFacilityText(10450), 7, 0);
    gDrawText(x + 10 + 24, 443, 20, s.mSaleCount == 0 ? g_UiColorShade : g_UiColorBase, gFacilityText(10451), 7, 0);
    gDrawCursorArrow(x + 10, 415 + 28 * s.mMenuCursor, 10, 1);
    if (CvAllowanceMode()) CvAllowanceBox(357);
    gFacilityHooks().mDrawMoneyBox(724, 432 - 90, 35);
    gFacilityHelp(gFacilityText(s.mMenuCursor == 0 ? 40049 : 40048));
}

// States 2 and 5: the owned-looks or sale list.
void CvListStep(bool sale) {
    stcColourVariant& s = Cv();
    const int32_t count = sale ? s.mSaleCount : s.mOwnedCount;
    // The cursor is the row on the page and the top is the first visible index, so the chosen
    // entry is always top plus cursor.
    const int32_t result = gFacilityListStep(s.mListCursor, s.mListTop, count, kColourRows, kColourListArea);
    if (result == kFacilityListCancel) {
        gPlaySe(3);
        CvPreviewReset();
        // Makes the next pass through state 0 start the build from the beginning.
        s.mPhase = 0;
        s.mChoiceCursor = 0;
        // State 0 rebuilds the lists, so new purchases show up, but it also sets mChanges back to
        // 0. Once the allowance is spent the screen therefore returns to state 1; going through 0
        // would hand out another change.
        s.mState = CvAllowanceMode() && s.mChanges >= s.mAllowance ? 1 : 0;
        return;
    }
    if (result == kFacilityListDecide) {
        const stcColourEntry* e = CvEntry(sale, s.mListTop + s.mListCursor);
        // A sale entry is listed only while it has something to sell, so its existence is enough.
        // On the owned side, a spent allowance leaves the list open for viewing but refuses each
        // decision.
        const bool open = sale ? e != nullptr : (e != nullptr && e->mCount > 0 && s.mChanges < s.mAllowance);
        if (open) {
            gPlaySe(1);
            s.mSelected = static_cast<int16_t>(s.mListTop + s.mListCursor);
            s.mChoiceCursor = s.mChoiceTop = 0;
            s.mState = sale ? 6 : 3;
        } else {
            gPlaySe(4);
        }
    }
    DrawFacilityCaption(4, 35, 20);
    CvTitle(count == 0 ? (sale ? 50237 : 50238) : (sale ? 50265 : 50266));
    const int32_t n = count < kColourRows ? count : kColourRows;
    gDrawWindowFrame(48, 70, 30, 308, 28 * n + 12, 7);
    for (int32_t i = 0; i < n; ++i) {
        const stcColourEntry* e = CvEntry(sale, s.mListTop + i);
        if (e == nullptr) continue;
        const int32_t y = 76 + 28 * i;
        if (!sale || e->mKind == 0) {
            gFacilityWidgetHooks().mDrawCharaName(58, y, 20, CvChara(e), i == s.mListCursor ? 3 : (e->mCount > 0 ? 0 : -1));
        } else {
            const int32_t id = CvUnlockedClass(e->mSource);
            const uint8_t* row = gFindClassRow(id);
            char name[64] = {};
            // The 63 bytes from 510 end just before the second name at 574, and the last byte of
            // the zeroed buffer terminates the string.
            if (row != nullptr) std::memcpy(name, row + 510, 63);
            gFacilityWidgetHooks().mDrawNameWithPortrait(58, y, 20, name, id, CvOwnVariant(id), i == s.mListCursor);
        }
    }
    if (count > 0) gDrawCursorArrow(48, 76 + 28 * s.mListCursor, 10, 1);
    const stcColourEntry* e = CvEntry(sale, s.mListTop + s.mListCursor);
    if (e != nullptr && (!sale || e->mKind == 0)) gFacilityWidgetHooks().mDrawCharaNameClassLine(48, 281, CvChara(e));
    if (e != nullptr) {
        // A family entry has no character behind it, so the class itself is shown in its own
        // variant. Otherwise the character appears as it looks now.
        if (sale && e->mKind != 0) {
            const int32_t id = CvUnlockedClass(e->mSource);
            CvPreview(id, CvOwnVariant(id));
        } else if (const stcCharaRecord* c = CvChara(e)) {
            CvPreview(c->classId, c->variant);
        }
    }
    if (CvAllowanceMode()) CvAllowanceBox(437);
    gFacilityHelp(gFacilityText(sale ? 40229 : 40230));
}

// The next or previous entry in states 3 and 6 (buttons 2 and 13, 0 and 10).
void CvTurnEntry(bool sale) {
    stcColourVariant& s = Cv();
    const int32_t count = sale ? s.mSaleCount : s.mOwnedCount;
    if (count <= 0) return;
    int32_t step = 0;
    if (gFacilityPressedOrHeld(2) || gFacilityPressedOrHeld(13)) step = 1;
    // Tested second, so the step back wins if both directions are pressed.
    if (gFacilityPressedOrHeld(0) || gFacilityPressedOrHeld(10)) step = -1;
    if (step == 0) return;
    gPlaySe(9);
    // Adding count keeps the value from going negative: from entry 0 of 5, a step back gives (0 -
    // 1 + 5) % 5 = 4.
    s.mSelected = static_cast<int16_t>((s.mSelected + step + count) % count);
    const stcColourEntry* e = CvEntry(sale, s.mSelected);
    const int32_t choices = sale ? 3 : (e != nullptr ? e->mCount : 0);
    int32_t position = s.mChoiceTop + s.mChoiceCursor;
    // The cursor keeps its position across entries where it can. Position 4 on an entry with 3
    // choices becomes 2.
    if (position > choices - 1) position = choices > 0 ? choices - 1 : 0;
    if (position < kColourRows || choices < kColourRows) {
        s.mChoiceTop = 0;
        s.mChoiceCursor = static_cast<int16_t>(position);
    } else {
        s.mChoiceTop = static_cast<int16_t>(choices - kColourRows);
        s.mChoiceCursor = static_cast<int16_t>(position - s.mChoiceTop);
    }
    // CvChoiceStep runs the list step right after this in the same frame, so the press is cleared
    // before it can be read there too.
    gResetButtonStates();
}

// The colours of a sale entry: 1-3 for kind 0, 6-8 for the families.
int32_t CvSaleColour(const stcColourEntry* e, int32_t k) { return e->mKind == 0 ? 1 + k : 6 + k; }

// Serves the choice states 3 and 6 and, with confirming set, states 4 and 7, where the question
// box is added on top of the same screen.
void CvDrawChoices(bool sale, bool confirming) {
    stcColourVariant& s = Cv();
    const stcColourEntry* e = CvEntry(sale, s.mSelected);
    if (e == nullptr) return;
    CvTitle(sale ? 50127 : 50126);
    // A sale entry shows all three colours, including owned ones, so its stored choices are not
    // used here; they only decided whether it was listed.
    const int32_t choices = sale ? 3 : e->mCount;
    const int32_t rows = sale ? 8 : kColourRows;
    const int32_t n = choices < rows ? choices : rows;
    const int32_t width = CvAllowanceMode() ? 486 : 510;
    gDrawWindowFrame(48, 70, 30, width, 28 * n + 12, 7);
    const stcCharaRecord* c = CvChara(e);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = s.mChoiceTop + i;
        const int32_t y = 76 + 28 * i;
        if (sale) {
            const int32_t classId = CvSaleClass(e), v = CvSaleColour(e, k);
            const bool owned = CvOwned(classId, v);
            const bool affordable = g_GameWork.money >= s.mPrice;
            gDrawText(92, y, 20, !owned && affordable ? g_UiColorBase : g_UiColorShade,
                      gFacilityText(gColourVariantTextId(v)), 7, 0);
            if (owned) {
                gDrawText(380, y, 20, g_UiColorShade, gFacilityText(10389), 7, 0);
            } else {
                gDrawIcon(380, y + 8, 20, 100, kColourWhite, 100, 7);
                gDrawNumber(536, y + 8, 20, affordable ? kColourWhite : kColourDimmed, s.mPrice, 7);
            }
        } else {
            int32_t classId, variant;
            CvLookOf(e, k, &classId, &variant);
            char name[96];
            // Comparing the variant is enough, because a change writes the variant to the
            // character and never its class.
            const bool current = c != nullptr && variant == c->variant;
            gDrawText(92, y, 20, current ? g_UiColorShade : g_UiColorBase, CvLookName(e, k, name), 7, 0);
        }
    }
    gDrawCursorArrow(48, 76 + 28 * s.mChoiceCursor, 10, 1);
    if (c != nullptr && (!sale || e->mKind == 0)) gFacilityWidgetHooks().mDrawCharaNameClassLine(48, 281, c);
    if (sale) {
        CvPreview(CvSaleClass(e), CvSaleColour(e, s.mChoiceTop + s.mChoiceCursor));
    } else {
        int32_t classId, variant;
        CvLookOf(e, s.mChoiceTop + s.mChoiceCursor, &classId, &variant);
        CvPreview(classId, variant);
    }
    const uint32_t l = gGetLanguageInfo()->mTextLanguage;
    const int32_t boxW = l == 0 || l == 2 ? 284 : (l == 3 ? 212 : 188);
    // The box moves up to 392 when the money box or the allowance box takes the space below it.
    // Its right edge stays at 912 for each width.
    gDrawWindowFrame(912 - boxW, sale || CvAllowanceMode() ? 392 : 437, 30, boxW, 40, 7);
    gDrawText(922 - boxW, (sale || CvAllowanceMode() ? 392 : 437) + 6, 20, g_UiColorBase, gFacilityText(111002), 7, 0);
    if (sale) gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    if (CvAllowanceMode() && !sale) CvAllowanceBox(437);
    if (confirming) {
        char name[96];
        const char* lookName = sale ? gFacilityText(gColourVariantTextId(CvSaleColour(e, s.mChoiceTop + s.mChoiceCursor)))
                                    : CvLookName(e, s.mChoiceTop + s.mChoiceCursor, name);
        const uint32_t question = sale ? 10453 : 10452;
        int32_t w = l == 2 ? 414 : 342;
        if (sale) {
            const int32_t a = gGetTextWidth(lookName, 1.0f), b = gGetTextWidth(gFacilityText(10453), 1.0f);
            // The text starts 68 from the left edge, so 78 leaves 10 free on the right of the
            // wider line. CvConfirmStep repeats this sum to place the answer prompt, and the two
            // must agree.
            w = (a > b ? a : b) + 78;
        }
        const int32_t x = (960 - w) / 2;
        gDrawWindowFrame(x, 176, 6, w, 96, 7);
        gDrawText(x + 68, 182, 5, g_UiColorBase, lookName, 7, 0);
        gDrawText(x + 68, 210, 5, g_UiColorBase, gFacilityText(question), 7, 0);
        gDrawText(x + 10, 238, 5, g_UiColorBase, gFacilityText(10005), 7, 0);
    }
    gFacilityHelp(gFacilityText(sale ? 40195 : 40308));
}

void CvChoiceStep(bool sale) {
    stcColourVariant& s = Cv();
    const stcColourEntry* e = CvEntry(sale, s.mSelected);
    // The selected index no longer names an entry, so control falls back to the list.
    if (e == nullptr) {
        s.mState = sale ? 5 : 2;
        return;
    }
    if (!gFacilityPopupShown()) CvTurnEntry(sale);
    // Turning may have changed mSelected, so the entry is fetched again. The turn wraps within the
    // count, which keeps it valid.
    e = CvEntry(sale, s.mSelected);
    const int32_t choices = sale ? 3 : e->mCount;
    const int32_t result =
        gFacilityListStep(s.mChoiceCursor, s.mChoiceTop, choices, sale ? 8 : kColourRows, {92, 76, 466, 558});
    if (result == kFacilityListCancel) {
        gPlaySe(3);
        s.mState = sale ? 5 : 2;
    } else if (result == kFacilityListDecide) {
        const int32_t k = s.mChoiceTop + s.mChoiceCursor;
        if (sale) {
            // Owned colours and prices above the current money are refused here, before the
            // question. CvConfirmStep relies on that and charges without testing again.
            if (CvOwned(CvSaleClass(e), CvSaleColour(e, k))) {
                gPlaySe(4);
            } else if (g_GameWork.money < s.mPrice) {
                gPlaySe(4);
                gFacilityMessage(164, 60, g_UiColorRed, gFacilityText(20171));
            } else {
                gPlaySe(1);
                s.mState = 7;
            }
        } else {
            int32_t classId, variant;
            CvLookOf(e, k, &classId, &variant);
            const stcCharaRecord* c = CvChara(e);
            if (c != nullptr && variant == c->variant) {
                gPlaySe(4);
                gFacilityMessage(246, 90, kColourMessage, gFacilityText(20333));
            } else if (!CvAllowanceMode() || s.mChanges < s.mAllowance) {
                gPlaySe(1);
                s.mState = 4;
            }
        }
    }
    // After a change of state the drawing is left to the next state's step, which runs on the next
    // frame.
    if (s.mState == 3 || s.mState == 6) CvDrawChoices(sale, false);
}

// Rebuilds the box position used by CvDrawChoices, reads the answer, and applies it. No returns to
// the choice screen with the cursor unchanged.
void CvConfirmStep(bool sale) {
    stcColourVariant& s = Cv();
    const stcColourEntry* e = CvEntry(sale, s.mSelected);
    const uint32_t l = gGetLanguageInfo()->mTextLanguage;
    int32_t w = l == 2 ? 414 : 342;
    const int32_t k = s.mChoiceTop + s.mChoiceCursor;
    if (sale && e != nullptr) {
        const int32_t a = gGetTextWidth(gFacilityText(gColourVariantTextId(CvSaleColour(e, k))), 1.0f);
        const int32_t b = gGetTextWidth(gFacilityText(10453), 1.0f);
        w = (a > b ? a : b) + 78;
    }
    const int32_t x = (960 - w) / 2;
    if (!gFacilityPopupShown() && e != nullptr) {
        const stcFacilityAnswer answer = gFacilityAnswer(x + 10);
        if (answer.mNo) {
            gDisableInputThisFrame();
            gPlaySe(3);
            s.mState = sale ? 6 : 3;
        } else if (answer.mYes) {
            gDisableInputThisFrame();
            if (sale) {
                g_GameWork.mAddMoney(-s.mPrice);
                // Setting the flag is the whole purchase: CvOwned reads it, so state 6 marks the
                // colour as owned on its next draw although the lists are not rebuilt.
                gPutGameFlag(gGetColourFlag(uint32_t(CvSaleClass(e)), uint32_t(CvSaleColour(e, k))), 1);
                gPlaySe(15);
                s.mState = 6;
            } else {
                int32_t classId, variant;
                CvLookOf(e, k, &classId, &variant);
                stcCharaRecord* c = CvChara(e);
                if (c == nullptr || variant == c->variant) {
                    s.mState = 3;
                    gPlaySe(4);
                    gFacilityMessage(246, 90, kColourMessage, gFacilityText(20333));
                } else {
                    // Counted only in allowance mode. Counting elsewhere would close the menu
                    // entry after the first change.
                    if (CvAllowanceMode()) ++s.mChanges;
                    c->variant = static_cast<uint8_t>(variant);
                    // The portrait follows the class of the chosen look, which for a family choice
                    // can differ from the character's own class. The character's class id is not
                    // touched.
                    c->mSetPortraitPartId(static_cast<int16_t>(gMapUiPartId2(classId, 0)));
                    char name[96], line1[160], line2[160];
                    gFormatMessageV(line1, sizeof line1, gFacilityText(80771), c->name);
                    gFormatMessageV(line2, sizeof line2, gFacilityText(80772), CvLookName(e, k, name));
                    gFacilityMessage(246, 100, kColourMessage, line1, line2);
                    gPlaySe(52);
                    s.mState = 2;
                    s.mChoiceCursor = s.mChoiceTop = 0;
                }
            }
        }
    }
    if (s.mState == 4 || s.mState == 7) CvDrawChoices(sale, true);
}

}  // namespace

// Sorts class ids into three ranges and returns -1 for the gaps, so 1005 has no kind and gets no
// entry. The screens only tell kind 0, with variants 0 to 3, from the family kinds, with variants
// 6 to 8.
int32_t gColourClassKind(int32_t classId) {
    if (classId >= 10 && classId <= 999) return 0;
    if (classId >= 1010 && classId <= 1309) return 1;
    if (classId >= 2010 && classId <= 2299) return 2;
    return -1;
}

uint32_t gColourVariantTextId(int32_t variant) {
    // Variants 6 to 8 share the names of 1 to 3. Variants 4 and 5 use the same text as a number
    // out of range.
    static constexpr uint32_t kNames[9] = {80767, 80768, 80769, 80770, 10010, 10010, 80768, 80769, 80770};
    return variant >= 0 && variant < 9 ? kNames[variant] : 10010;
}

// Does a limited amount of work per call and returns -1 until finished, then the number of owned
// entries. That number may be 0, so callers must compare with -1. mPhase and mResume carry the
// position between calls, and one call can run on from one phase into the next.
int32_t gBuildColourLists() {
    stcColourVariant& s = Cv();
    if (s.mPhase == 0) {
        gSetDirectionInputMode(2);
        s.mPrice = gCheckGameFlag(3416) != 0 ? 10000 : 20000;
        s.mOwnedCount = 0;
        s.mSaleCount = 0;
        s.mListCursor = s.mListTop = s.mChoiceCursor = s.mChoiceTop = 0;
        s.mLastFamily = 0;
        s.mResume = 0;
        s.mFrameCounter = 0;
        s.mChanges = 0;
        s.mAllowance = 1;
        s.mPhase = 1;
    }
    const int32_t roster = CvRosterCount();
    if (s.mPhase == 1) {
        for (int32_t i = s.mResume; i < roster; ++i) {
            stcCharaRecord* c = g_GameWork.mGetCharacter(i);
            if (CvSkipped(c)) continue;
            CvOwnedEntry(i, c);
            // Skipped characters do not use up the frame's share. The count is not cleared between
            // phases, so a call that crosses into the next phase still keeps to its limit.
            if (++s.mFrameCounter >= kColourCharactersPerFrame) {
                // Stored as the next index, since this character is already done and would
                // otherwise be added twice.
                s.mResume = static_cast<uint16_t>(i + 1);
                s.mFrameCounter = 0;
                return -1;
            }
        }
        s.mPhase = 2;
        s.mResume = 0;
    }
    if (s.mPhase == 2) {
        for (int32_t i = s.mResume; i < roster; ++i) {
            stcCharaRecord* c = g_GameWork.mGetCharacter(i);
            if (CvSkipped(c)) continue;
            if (gColourClassKind(c->classId) == 0) {
                stcColourEntry e = {};
                e.mSource = static_cast<int16_t>(i);
                for (int32_t v = 1; v <= 3; ++v) {
                    if (CvForSale(c->classId, v)) CvAddChoice(e, v, 0, "a colour");
                }
                if (e.mCount > 0) CvAppendSale(e);
            }
            if (++s.mFrameCounter >= kColourCharactersPerFrame) {
                s.mResume = static_cast<uint16_t>(i + 1);
                s.mFrameCounter = 0;
                s.mLastFamily = 0;
                return -1;
            }
        }
        s.mPhase = 3;
        s.mResume = 0;
    }
    for (int32_t b = s.mResume; b < kUnlockedClassRows; ++b) {
        const int32_t id = CvUnlockedClass(b);
        // Only the last family is remembered, so one entry per family depends on rows of a family
        // being adjacent. With 1011 followed by 1012, the second row is skipped.
        if (id == 0 || id / 10 == s.mLastFamily) continue;
        s.mLastFamily = static_cast<int16_t>(id / 10);
        stcColourEntry e = {};
        e.mSource = static_cast<int16_t>(b);
        // Never 0, because kind 0 would make the screens read mSource as a roster index instead of
        // a class row.
        e.mKind = static_cast<uint8_t>(id >= 1010 && id <= 1309 ? 1 : 2);
        for (int32_t v = 6; v <= 8; ++v) {
            if (CvForSale(id, v)) CvAddChoice(e, v, 1, "a colour");
        }
        if (e.mCount > 0) CvAppendSale(e);
        if (++s.mFrameCounter >= kColourUnlockedRowsPerFrame) {
            s.mResume = static_cast<uint16_t>(b + 1);
            s.mFrameCounter = 0;
            return -1;
        }
    }
    // Leaves the loop nothing to do if the function is called again in this phase, so it just
    // returns the count without adding entries twice.
    s.mResume = kUnlockedClassRows;
    s.mFrameCounter = 0;
    return s.mOwnedCount;
}

// The argument is 0 on the opening call and something else afterwards. That call must come first,
// as it resets the state and the build phase.
void gColourVariantTask(int32_t firstCall) {
    stcColourVariant& s = Cv();
    if (firstCall == 0) {
        s.mState = 0;
        s.mMenuCursor = s.mMenuTop = 0;
        s.mPhase = 0;
        // Must be read before the new type is set, or CvLeave would have nothing to restore.
        s.mSavedModeType = gGetGameModeType();
        gSetGameModeType(1);
    }
    gFacilityBackground();
    switch (s.mState) {
        case 0:
            // On the frame the build ends, the state is already 1 when the menu step runs, so the
            // menu takes input at once.
            if (gBuildColourLists() != -1) s.mState = 1;
            CvMenuStep();
            break;
        case 1: CvMenuStep(); break;
        case 2: CvListStep(false); break;
        case 3: CvChoiceStep(false); break;
        case 4: CvConfirmStep(false); break;
        case 5: CvListStep(true); break;
        case 6: CvChoiceStep(true); break;
        default: CvConfirmStep(true); break;
    }
    gFacilityDrawTail();
}
