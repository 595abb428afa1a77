/*
 * Draws the compact character summary window and the small boxes shown around it: names, status
 * page, badge, stats, committee icons, status line and skill effects. The window functions first
 * let gDrawSummaryStatusPage handle input and move the shared g_SummaryPage, then compose the
 * names into 128-byte buffers and draw them over the page. Since input is read while drawing, each
 * extra draw of the page in a frame tests the buttons again. The status line is built as text by
 * gBuildUnitStatusLine, and its length and pixel width then decide whether a box is drawn and how
 * the icons beside it are placed.
 */
#include "game/add/pc/chara_summary_window.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/hit_pieces.h"
#include "game/rt560e/game/character/unit/skill_effect_list.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/field/field_walk.h"
#include "core/byte_order.h"

// Page of the summary block, 0 to 2, or 0 to 1 while option 29 is on. It is shared by every window
// drawn through gDrawSummaryStatusPage and is not reset when the character changes, so the chosen
// page carries over from one character to the next.
int32_t g_SummaryPage = 0;

namespace {

constexpr int32_t kSummaryLayer = 7;
constexpr int32_t kWhite[4] = {128, 128, 128, 128};
constexpr int32_t kBattleTask = 6;
constexpr int32_t kCommitteeIconPart = 25;

clsPcMouse* SummaryMouse() { return g_PcMouse; }

// Answers false while there is no mouse object, so callers need no null test of their own; the two
// helpers below keep the same rule.
bool SummaryMouseInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const clsPcMouse* m = SummaryMouse();
    return m != nullptr && m->mIsInRect(x1, y1, x2, y2);
}

bool SummaryMouseBits(uint32_t mask) {
    const clsPcMouse* m = SummaryMouse();
    return m != nullptr && m->mTestButtons(mask);
}

void SummaryClearMouse() {
    if (clsPcMouse* m = SummaryMouse()) m->mClearEvents();
}

// Copies a text into a 128-byte buffer, cut at 126 bytes with the
// non-fatal report for a longer one.
void SummaryCopyCut(char out[128], const char* text) { gCopyText(out, 128, text, kMaxMessageText); }

// Joins into a separate buffer first, because `out` is both a source and the destination. A null
// text appends nothing, and the joined text is cut again to the 126-byte limit.
void SummaryAppendCut(char out[128], const char* text) {
    char joined[256];
    std::snprintf(joined, sizeof joined, "%s%s", out, text != nullptr ? text : "");
    SummaryCopyCut(out, joined);
}

bool SummaryIsSpecialMapType() { return g_GameWork.g_MapType == 6 || g_GameWork.g_MapType == 7; }

// Tells whether the class text gets the prefix 80439. It needs the battle task pending, an
// ordinary map type, flag 3437 clear and flag 3221 set. In squad mode any generic class whose
// party byte is not 3 qualifies; otherwise the party byte must be nonzero and charaNumber 0.
bool SummaryEnemyPrefix(const stcCharaRecord* record) {
    if (gGetPendingTaskId() != kBattleTask || SummaryIsSpecialMapType()) return false;
    if (gCheckGameFlag(3437) != 0 || gCheckGameFlag(3221) == 0) return false;
    const bool generic = gIsGenericClassId(record->classId);
    if (gIsSquadModeOn() != 0) return gCharaPartyByte(record) != 3 && generic;
    return gCharaPartyByte(record) != 0 && generic && record->charaNumber == 0;
}

// N and K of an ordinary character: the prefix, then the class text, with
// the two special-map names, then the story override.
void SummaryComposeOrdinary(const stcCharaRecord* record, char name[128], char className[128]) {
    // The class buffer starts empty because the later steps append to it. The prefix never stands
    // before texts 80440 or 80441: SummaryEnemyPrefix answers false on the special map types, the
    // only ones where those two are used.
    SummaryCopyCut(name, record->name);
    className[0] = 0;
    if (SummaryEnemyPrefix(record)) SummaryCopyCut(className, gUiText(80439));
    if (SummaryIsSpecialMapType() && record->classId == 5296) {
        SummaryAppendCut(className, gUiText(80440));
    } else if (SummaryIsSpecialMapType() && record->classId == 5298) {
        SummaryAppendCut(className, gUiText(80441));
    } else {
        SummaryAppendCut(className, record->title);
    }
    // Has to come last, so that the override is applied to the finished class text, prefix
    // included.
    gApplyStoryNameOverride(className, record->classId);
}

// The name of an object or a geo symbol by the unit's geo colour (kept as
// colour + 1, 0 for none): text 50103 without a colour, else the colour's
// name (colours 8 and above name colour 0) in text 60235 on a plain grid or
// 60236.
void SummaryComposeObjectName(char name[128], const clsCharacter* unit) {
    // Worked example: a stored 3 is colour 2 and picks text 80445; a stored 9 is colour 8, which
    // falls back to colour 0 and picks text 80443.
    const int32_t colour = unit->mGeoColour - 1;
    if (colour < 0) {
        SummaryCopyCut(name, gUiText(50103));
        return;
    }
    const char* colourName = gUiText(80442 + (colour >= 8 ? 0 : colour) + 1);
    char text[256];
    gFormatMessageV(text, sizeof text, gUiText(g_HexMap.mRandomFloor != 0 ? 60235 : 60236), colourName);
    SummaryCopyCut(name, text);
}

}  // namespace

// A null record reads as 0, so a caller cannot tell it from a record whose origin is 0.
// gCharaPersonalKey works the same way.
int32_t gCharaPartyByte(const stcCharaRecord* record) { return record != nullptr ? record->origin : 0; }
int32_t gCharaPersonalKey(const stcCharaRecord* record) { return record != nullptr ? record->classFamily : 0; }

// Shrinks a class text to the 288 pixels kept for it and never enlarges one: width 360 gives 0.8,
// while 288 or less, zero included, gives 1.0.
float gSummaryClassScale(int32_t width) { return width > 288 ? 288.0f / static_cast<float>(width) : 1.0f; }

// Fills both buffers, leaving them empty for a null record, and sets `ordinary` only when
// SummaryComposeOrdinary made the names. The callers use that to keep the badge off objects and
// the class range 4810 to 4819.
void gComposeSummaryNames(const stcCharaRecord* record, clsCharacter* unit, char name[128], char className[128],
                          bool* ordinary) {
    *ordinary = false;
    name[0] = className[0] = 0;
    if (record == nullptr) return;
    // These plain names survive only in the early return for classes 4810 to 4819 without a unit;
    // the other paths below overwrite both buffers.
    SummaryCopyCut(name, record->name);
    SummaryCopyCut(className, record->title);
    gApplyStoryNameOverride(className, record->classId);
    if (unit != nullptr) {
        const int32_t variant = unit->mGetObjectVariant();
        // A variant of 0 or more marks an object: its passive skill text takes the place of the
        // class, and the name comes from its geo colour. Personal key 481 is named by colour as
        // well, but with the fixed class text 50200.
        if (variant >= 0) {
            char effect[128] = {};
            gFormatPassiveSkillText(effect, sizeof effect, variant, 1);
            SummaryCopyCut(className, effect);
            SummaryComposeObjectName(name, unit);
        } else if (gCharaPersonalKey(record) == 481) {
            SummaryComposeObjectName(name, unit);
            SummaryCopyCut(className, gUiText(50200));
        } else {
            SummaryComposeOrdinary(record, name, className);
            *ordinary = true;
        }
        return;
    }
    if (record->classId >= 4810 && record->classId <= 4819) return;
    SummaryComposeOrdinary(record, name, className);
    *ordinary = true;
}

// Handles input for the status block, then draws the page it leaves selected. A nonzero
// `clickFlag` counts as a click, letting the caller force one step back without the mouse.
void gDrawSummaryStatusPage(int32_t x, int32_t y, const stcCharaRecord* record, int32_t clickFlag) {
    if (record == nullptr) return;
    int32_t last = 2;
    if (gGetOption(29) != 0) {
        // With option 29 on, page 2 is not available. Moving it to 1 here lands on the nearest
        // page left; the range check further down would send it to 0 instead.
        last = 1;
        if (g_SummaryPage == 2) g_SummaryPage = 1;
    }
    bool click = clickFlag != 0;
    // The two narrow strips at the left and right edges stay clickable even on the walking fields,
    // where the block between them does not.
    const bool onStrip = SummaryMouseInRect(x + 129, y + 99, x + 145, y + 151) ||
                         SummaryMouseInRect(x + 566, y + 99, x + 582, y + 151);
    const int32_t pending = gGetPendingTaskId();
    // On the walking fields a click on the block is the walk's own.
    const bool walking = (pending == kBaseFieldTaskId && gGetBaseFieldMode() == kBaseModeWalk) ||
                         (pending == TASK_FIELD_WALK && g_FieldMode == kFieldModeWalk);
    const bool onBlock = !walking && SummaryMouseInRect(x + 139, y + 42, x + 576, y + 197);
    if (onStrip || onBlock) {
        // Only a fresh press turns the page, while holding the button over the area clears the
        // mouse events. The press is tested before the clear so that the click is already
        // recorded.
        if (SummaryMouseBits(kMouseLeftPress)) click = true;
        if (SummaryMouseBits(kMouseLeftHold)) SummaryClearMouse();
    }
    // A click steps backwards, like button 23, and wraps from page 0 to `last`. If button 24 is
    // pressed in the same frame, the two steps cancel out.
    if (gIsButtonPressed(23, 0) == 2 || click) {
        gPlaySe(9);
        g_SummaryPage = g_SummaryPage <= 0 ? last : g_SummaryPage - 1;
    }
    if (gIsButtonPressed(24, 0) == 2) {
        gPlaySe(9);
        g_SummaryPage = g_SummaryPage >= last ? 0 : g_SummaryPage + 1;
    }
    // Catches a value outside the range that was in the shared page before this call and that no
    // step above corrected.
    if (g_SummaryPage < 0 || g_SummaryPage > last) g_SummaryPage = 0;
    gDrawCharaStatusPagePc(x, y, *record, g_SummaryPage);
}

// Draws the badge box directly above y and answers its width, or 0 when nothing is drawn, so a
// caller can place something beside it. `extra` is combined by bitwise or: an `extra` of 1
// together with the record's flag still gives 1 and a width of 48.
int32_t gDrawModeSixBadge(int32_t x, int32_t y, const stcCharaRecord* record, int32_t extra) {
    const int32_t b = extra | (record != nullptr && record->mIsFlaggedInMode6() ? 1 : 0);
    if (b == 0) return 0;
    const int32_t w = 40 * b + 8;
    gDrawWindowFrameSkin3(x, y - 40, 35, w, 40, 6);
    gDrawCommitteeIcon(x + 4, y - 40, 20, 40, 40, kCommitteeIconPart);
    return w;
}

void gDrawCharaSummaryWindow(int32_t x, int32_t y, const stcCharaRecord* record, int32_t, int32_t mode,
                             clsCharacter* unit) {
    if (record == nullptr) return;
    if (unit != nullptr) static_cast<void>(unit->mGetMove());
    gDrawSummaryStatusPage(x, y, record, 0);
    char name[128];
    char className[128];
    bool ordinary = false;
    gComposeSummaryNames(record, unit, name, className, &ordinary);
    gDrawText(x + 10, y + 10, 20, kWhite, name, kSummaryLayer, 1);
    // The width is measured at scale 1.0, as gSummaryClassScale expects the unscaled width.
    const float scale = gSummaryClassScale(gGetTextWidth(className, 1.0f));
    gDrawTextScaled(x + 272, y + 10, 20, kWhite, className, scale, scale, kSummaryLayer, 0);
    // Mode 2 leaves the badge out, and so does a name that was not composed as an ordinary
    // character's.
    if (ordinary && mode != 2) gDrawModeSixBadge(x, y, record, 0);
}

void gDrawUnitSummaryWindow(int32_t x, int32_t y, clsCharacter* unit, int32_t ignored, int32_t mode) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    gDrawCharaSummaryWindow(x, y, unit->mRecord, ignored, mode, unit);
}

// Variant for a record alone: it skips gComposeSummaryNames, so there is no prefix, special-map
// name or object name, only the story override. Unlike the summary window, it passes the caller's
// click on to the page.
void gDrawCharaNameClassLine(int32_t x, int32_t y, const stcCharaRecord* record, int32_t clickFlag) {
    if (record == nullptr) return;
    gDrawSummaryStatusPage(x, y, record, clickFlag);
    char name[128];
    char className[128];
    SummaryCopyCut(name, record->name);
    SummaryCopyCut(className, record->title);
    gApplyStoryNameOverride(className, record->classId);
    gDrawText(x + 10, y + 10, 20, kWhite, name, kSummaryLayer, 1);
    const float scale = gSummaryClassScale(gGetTextWidth(className, 1.0f));
    gDrawTextScaled(x + 272, y + 10, 20, kWhite, className, scale, scale, kSummaryLayer, 0);
}

// Draws the plate without touching g_SummaryPage or reading input. The class is the record's own
// title, with no story override and no scaling to 288 pixels.
void gDrawCharaPlateWithNames(int32_t x, int32_t y, const stcCharaRecord* record) {
    if (record == nullptr) return;
    gDrawCharaStatusPlate(x, y, record);
    char name[128];
    char className[128];
    SummaryCopyCut(name, record->name);
    SummaryCopyCut(className, record->title);
    gDrawText(x + 10, y + 7, 20, kWhite, name, kSummaryLayer, 1);
    gDrawText(x + 270, y + 7, 20, kWhite, className, kSummaryLayer, 0);
}

int32_t gDrawStatsBox(int32_t x, int32_t y, const stcCharaRecord* record) {
    // kLabels and kWords run in parallel: row r pairs icon kLabels[r] with aptitude[kWords[r]].
    // The last three rows are not in index order, row 5 showing aptitude[7] with icon 51, so a
    // change to one table needs the same change in the other.
    static constexpr int32_t kLabels[8] = {44, 45, 46, 47, 49, 51, 48, 50};
    static constexpr int32_t kWords[8] = {0, 1, 2, 3, 4, 7, 6, 5};
    static constexpr int32_t kStripe[4] = {32, 16, 12, 32};
    gDrawWindowFrame(x, y, 35, 109, 172, 7);
    gDrawRect(x + 4, y + 4, 35, 101, 21, kStripe, 7);
    const char* title = gUiText(70015);
    // Centres the title in the 109-pixel box, measuring at the same 0.75 scale it is drawn with; a
    // title 61 wide starts at x + 24.
    gDrawTextScaled(x + (109 - gGetTextWidth(title, 0.75f)) / 2, y + 6, 20, g_UiColorBase, title, 0.75f, 0.75f,
                    kSummaryLayer, 0);
    for (int32_t r = 0; r < 8; ++r) {
        gDrawIcon(x + 8, y + 31 + 17 * r, 20, kLabels[r], kWhite, 120, kSummaryLayer);
        // A null record still draws the whole box, with zeros.
        const int64_t value = record != nullptr ? record->aptitude[kWords[r]] : 0;
        gDrawNumber(x + 70, y + 28 + 17 * r, 20, kWhite, value, kSummaryLayer);
        gDrawIcon(x + 82, y + 27 + 17 * r, 20, 38, kWhite, 100, kSummaryLayer);
    }
    return 5;
}

int32_t gDrawCharaCommitteeIcons(int32_t x, int32_t y, const stcCharaRecord* record) {
    if (gCheckGameFlag(3400) != 0 || record == nullptr || record->mGetPairCount() <= 0) return 0;
    const int32_t keys = record->mGetPairCount();
    // At most 14 icons are shown, which makes the box at most 568 wide.
    const int32_t n = keys < 14 ? keys : 14;
    gDrawWindowFrameSkin3(x, y, 35, 40 * n + 8, 40, 6);
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t* slot = gFindLayoutKey(&g_GameWork.baseLayout, static_cast<uint16_t>(record->mGetPairKey(i)));
        // A key without a layout slot leaves a gap, because each icon's place follows from its
        // index and the box was already sized for all n.
        if (slot == nullptr) continue;
        gDrawCommitteeIcon(x + 4 + 40 * i, y, 20, 40, 40, gGetLayoutGroupIcon(slot));
    }
    return 0;
}

namespace {

// Linear search for the first row whose byte 164 equals the key. Keys outside 0 to 255 can never
// match, and an unloaded table gives null.
const uint8_t* SummaryCommitteeRowOfKey(int32_t key) {
    for (uint32_t i = 0; g_CommitteeDat.mRows != nullptr && i < g_CommitteeDat.mCount; ++i) {
        const uint8_t* row = g_CommitteeDat.mRows[i].mBytes;
        if (row[164] == key) return row;
    }
    return nullptr;
}

// Appends one piece of the line within the buffer.
void SummaryAppend(char* text, int32_t size, const char* piece) {
    const size_t used = std::strlen(text);
    // Stops when only the terminator still fits. Without this test the unsigned subtraction below
    // could wrap round and let strncat write past the buffer.
    if (static_cast<int32_t>(used) + 1 >= size) return;
    std::strncat(text, piece, static_cast<size_t>(size) - used - 1);
}

void SummaryAppendNumber(char* text, int32_t size, int64_t n) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    SummaryAppend(text, size, digits);
}

// The line's pieces: first text, S, a, second text, b, third text.
int32_t SummaryLine(char* text, int32_t size, int32_t first, int64_t a, int32_t second, int64_t b, int32_t third) {
    // Must be cleared first, since SummaryAppend looks for the end of the existing text. The
    // length answered is that of the text as stored, after any cut to `size`.
    text[0] = 0;
    SummaryAppend(text, size, gUiText(first));
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    if (language == 0 || language == 2) SummaryAppend(text, size, " ");
    SummaryAppendNumber(text, size, a);
    SummaryAppend(text, size, gUiText(second));
    SummaryAppendNumber(text, size, b);
    SummaryAppend(text, size, gUiText(third));
    return static_cast<int32_t>(std::strlen(text));
}

}  // namespace

// Tries the bonus sources in a fixed order and writes a line for the first one that gives a
// positive value, so the order of the blocks is their priority. Answers the text length, or 0 with
// an empty text when no source applies, which the callers take as no box to draw.
int32_t gBuildUnitStatusLine(clsCharacter* unit, char* text, int32_t size) {
    if (text == nullptr || size <= 0) return 0;
    text[0] = 0;
    if (unit == nullptr || unit->mRecord == nullptr) return 0;
    const stcCharaRecord* record = unit->mRecord;
    auto val = [record](int32_t id) -> int64_t { return record->mGetPassiveSkillValue(id); };
    if (unit->mComboCount > 0) {
        return SummaryLine(text, size, 80465, unit->mComboCount + 1, 80466, unit->mGetComboBonus(), 80467);
    }
    // The party's distance bonus of passive 808, measured from the map's
    // base point as the bonus itself is.
    const int64_t h808 = val(808);
    const stcGimmickPos& base = g_MapGimmicks.mStart;
    if (h808 > 0 && (record->origin & 3) == 0 && base.mPresent != 0) {
        // The base point is rounded to the nearest 12-unit cell, while the unit's position is
        // truncated. A base at (24, 36) is cell (2, 3); a unit at (60, 48) is cell (5, 4), so d is
        // 4 and a value of 5 gives 5 * (10 - 4) = 30. From distance 10 on there is no bonus, and
        // the search goes on to the next source.
        const int32_t bx = static_cast<int32_t>(base.mX + 6.0f) / 12, bz = static_cast<int32_t>(base.mZ + 6.0f) / 12;
        const int32_t ux = static_cast<int32_t>(unit->mPos[0] / 12.0f), uz = static_cast<int32_t>(unit->mPos[2] / 12.0f);
        const int32_t d = std::abs(bx - ux) + std::abs(bz - uz);
        if (10 - d > 0) return SummaryLine(text, size, 80470, d, 80471, h808 * (10 - d), 80467);
    }
    // word8404 packs two counters: the low byte is read here as unsigned, 0 to 255, and the next
    // byte is read further down for passive 663 as signed, -128 to 127.
    const int32_t m133 = static_cast<uint8_t>(record->word8404 & 0xFF);
    const int64_t g = val(133) * m133;
    if (g >= 1) return SummaryLine(text, size, 80472, m133, 80473, g, 80467);
    const int32_t link = unit->mLinked;
    if (link >= 1) return SummaryLine(text, size, 80474, link, 80466, 20 * static_cast<int64_t>(link), 80467);
    const int32_t n = unit->mLinkCount;
    if (n >= 1) {
        // The candidates are all evaluated when the table is built, then the first positive one is
        // shown. The stand-still bonus is the one entry not multiplied by n here.
        const struct {
            int32_t text;
            int64_t value;
        } counters[] = {{80475, n * val(336)},
                        {80476, unit->mGetStandStillBonus()},
                        {80477, n * val(690)},
                        {80478, n * val(692)},
                        {80479, n * val(628)}};
        for (const auto& c : counters) {
            if (c.value > 0) {
                text[0] = 0;
                SummaryAppend(text, size, gUiText(10264));
                const uint32_t language = gGetLanguageInfo()->mTextLanguage;
                if (language == 0 || language == 2) SummaryAppend(text, size, " ");
                SummaryAppendNumber(text, size, n);
                SummaryAppend(text, size, gUiText(c.text));
                SummaryAppendNumber(text, size, c.value);
                SummaryAppend(text, size, gUiText(80467));
                return static_cast<int32_t>(std::strlen(text));
            }
        }
    }
    const int64_t v341 = val(341);
    if (v341 > 0) {
        const int64_t ally = gCountOpposedUnitsTimes(unit, v341);
        // The count shown is recovered by dividing the total by v341, which the test above has
        // made greater than zero.
        if (ally > 0) return SummaryLine(text, size, 80480, ally / v341, 80481, ally, 80467);
    }
    const int64_t bonusWord = unit->mBonusLevel;
    if (val(332) * bonusWord > 0) return SummaryLine(text, size, 50286, bonusWord, 80473, val(332) * bonusWord, 80467);
    // Height is the negated y with its fraction dropped: y = -36.7 gives 36, and with a value of
    // 15 the bonus is 36 * 15 / 2 = 270. Multiplying before halving matters for odd values: height
    // 3 and value 5 give 7, not 6.
    const int64_t height = -static_cast<int64_t>(std::trunc(unit->mPos[1]));
    const int64_t heightBonus = height * val(340) / 2;
    if (heightBonus > 0) return SummaryLine(text, size, 80482, height, 80483, heightBonus, 80467);
    const int32_t m663 = static_cast<int8_t>(record->word8404 >> 8);
    if (val(663) * m663 > 0) return SummaryLine(text, size, 80484, m663, 80473, val(663) * m663, 80467);
    return 0;
}

// Walks up from just above y in steps of 25 and starts a new column 480 to the right once a row
// lies above 52. With y = 127 the rows are at 102, 77, 52 and 27, and row 4 is back at 102 in the
// next column.
void gSkillEffectRowPosition(int32_t i, int32_t x, int32_t y, int32_t* rowX, int32_t* rowY) {
    int32_t rx = x, ry = y - 25;
    for (int32_t k = 0; k < i; ++k) {
        if (ry < 52) {
            rx += 480;
            ry = y - 25;
        } else {
            ry -= 25;
        }
    }
    *rowX = rx;
    *rowY = ry;
}

// Draws up to 24 effect rows upwards from y and answers the x of the last row's column, or the
// given x when there are no rows.
int32_t gDrawUnitSkillEffectList(clsCharacter* unit, int32_t x, int32_t y) {
    static constexpr int32_t kGreen[4] = {32, 128, 32, 128};
    static constexpr int32_t kRed[4] = {128, 32, 32, 128};
    constexpr int32_t kMostRows = 24;
    constexpr size_t kSkillIconKind = 10;
    constexpr size_t kSkillName = 15;
    if (unit == nullptr) return x;
    // Static, so each call overwrites the lines of the one before; nothing may keep pointers into
    // it.
    static stcSkillLine lines[kSkillLineCapacity];
    int32_t count = gListUnitSkillEffectsEntry(lines, unit);
    if (count > kMostRows) count = kMostRows;
    int32_t lastX = x;
    for (int32_t i = 0; i < count; ++i) {
        const stcSkillLine& line = lines[i];
        int32_t rx = 0, ry = 0;
        gSkillEffectRowPosition(i, x, y, &rx, &ry);
        lastX = rx;
        // Even kinds are drawn green and odd ones red.
        const int32_t* colour = line.mKind % 2 == 0 ? kGreen : kRed;
        gDrawWindowFrameSkin3(rx, ry, 19, 480, 25, 6);
        char text[80] = {};
        if (line.mId != 0) {
            const uint8_t* skill = gFindSkillRow(line.mId);
            if (skill != nullptr) {
                gDrawUiPart(14, rx + 8, ry - 1, 18, 27, 27, 10375 + skill[kSkillIconKind], kUiColorWhite, kSummaryLayer,
                            1);
                // Copies the 64-byte name field into a zeroed 80-byte buffer, so the text ends
                // properly even if the field is full. Without a skill row the text stays empty,
                // but the value is still drawn.
                std::memcpy(text, skill + kSkillName, 64);
            }
            gDrawTextScaled(rx + 35, ry + 1, 18, colour, text, 0.8f, 0.8f, kSummaryLayer, 0);
        } else {
            std::memcpy(text, line.mFirstText, sizeof line.mFirstText);
            text[sizeof line.mFirstText - 1] = 0;
            gDrawTextScaled(rx + 8, ry + 1, 18, colour, text, 0.8f, 0.8f, kSummaryLayer, 0);
        }
        // One byte longer than the field and zeroed, so a value that fills the field is still
        // terminated. Its width is then measured to align it to the right at rx + 472.
        char value[sizeof line.mValueText + 1] = {};
        std::memcpy(value, line.mValueText, sizeof line.mValueText);
        gDrawTextScaled(rx + 472 - gGetTextWidth(value, 0.8f), ry + 1, 18, colour, value, 0.8f, 0.8f, kSummaryLayer,
                        0);
    }
    return lastX;
}

int32_t gDrawUnitStatusLine(int32_t x, int32_t y, clsCharacter* unit) {
    if (gCheckGameFlag(3400) != 0) return 0;
    char line[64];
    if (gBuildUnitStatusLine(unit, line, sizeof line) == 0) return 0;
    gDrawWindowFrameSkin3(x, y, 35, gGetTextWidth(line, 1.0f) + 20, 40, 6);
    gDrawText(x + 10, y + 6, 20, kWhite, line, kSummaryLayer, 0);
    return 0;
}

// Places n icons and a status box of width c. They share one row, icons first, when both fit in
// 654 pixels; otherwise the icons move up 40 and the status box stays at x. With n = 5 the icon
// box is 208 wide, so c = 446 still fits and c = 447 does not.
void gUnitCommitteeIconsLayout(int32_t x, int32_t y, int32_t c, int32_t n, int32_t* iconY, int32_t* boxX) {
    *iconY = y;
    *boxX = x;
    if (n <= 0) return;
    const int32_t f = 40 * n + 8;
    if (c + f <= 654) {
        *boxX = x + f;
    } else {
        *iconY = y - 40;
    }
}

int32_t gDrawUnitCommitteeIcons(int32_t x, int32_t y, clsCharacter* unit, int32_t showEffects) {
    if (gCheckGameFlag(3400) != 0 || unit == nullptr || unit->mRecord == nullptr) return 0;
    const stcCharaRecord* record = unit->mRecord;
    char line[64];
    // The line is built before anything is drawn because its box width decides where the icons go.
    const int32_t length = gBuildUnitStatusLine(unit, line, sizeof line);
    const int32_t c = length > 0 ? gGetTextWidth(line, 1.0f) + 20 : 0;
    const int32_t keys = record->mGetPairCount();
    const int32_t n = keys < 14 ? (keys > 0 ? keys : 0) : 14;
    const int32_t f = 40 * n + 8;
    int32_t iconY = y;
    int32_t boxX = x;
    gUnitCommitteeIconsLayout(x, y, c, n, &iconY, &boxX);
    if (n > 0) {
        gDrawWindowFrameSkin3(x, iconY, 35, f, 40, 6);
        for (int32_t i = 0; i < n; ++i) {
            // Takes the icon from byte 134 of the committee table row, not from the base layout as
            // gDrawCharaCommitteeIcons does. A key without a row leaves its place empty.
            const uint8_t* row = SummaryCommitteeRowOfKey(record->mGetPairKey(i));
            if (row != nullptr) gDrawCommitteeIcon(x + 4 + 40 * i, iconY, 20, 40, 40, row[134]);
        }
    }
    if (c > 0) {
        gDrawWindowFrameSkin3(boxX, y, 35, c, 40, 6);
        gDrawText(boxX + 10, y + 6, 20, kWhite, line, kSummaryLayer, 0);
    }
    if (showEffects != 0 && gIsButtonHeldRaw(6, 0)) {
        // The list grows upwards from the y it is given. With neither icons nor a status line it
        // starts 40 lower, so its first row ends at y + 40, where the bottom of the boxes would
        // have been.
        gDrawUnitSkillEffectList(unit, x, n > 0 || c > 0 ? y : y + 40);
    }
    return 0;
}
