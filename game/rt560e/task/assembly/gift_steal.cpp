// The gift screen (state 20), the steal screen (state 30), the unit panel of
// the hall and the favour label.

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/item_sort.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/damage_number_draw.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_hooks.h"
#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/task/assembly/senator_rules.h"
#include "game/rt560e/task/facility/facility_list.h"

// Runs two hall screens one frame at a time: each step function reads input, acts on a decision,
// then draws. Both keep their cursor in g_AssemblySharedCursor and take their target from the
// session's mSelectedUnit. A gift goes through gGiftFavourChange, which also feeds the reaction
// preview, and then GiftGive, which applies statuses, favour, popups and removal from the bag. A
// steal combines the per-unit counts in g_StealTries with gStealChance and marks the goods taken
// in the session. Leaving either screen sets mState to 0 and returns before drawing.
uint8_t g_GiftItemInfo = 0;
// Describes the latest gift only: GiftGive clears it on entry and sets it to 1 for item 7103.
uint8_t g_GiftSetAllYes = 0;

namespace {

constexpr int32_t kGiftBag = 64;
constexpr int32_t kGiftRows = 6;
constexpr int32_t kStealRows = 10;
// With 8 of the 10 goods visible, the list can scroll by at most 2, which is the value page-down
// assigns directly.
constexpr int32_t kStealVisible = 8;
constexpr int32_t kGiftRowHeight = 28;
constexpr int32_t kGiftPlain[4] = {128, 128, 128, 128};
constexpr int32_t kGiftGrey[4] = {64, 64, 64, 128};
// Attempts made so far, indexed by battle unit and then by goods position (scroll plus row). The
// counts outlive the screen and return to zero only through gResetStealTries or a write through
// gStealTries.
int8_t g_StealTries[kBattleUnitCount][kStealRows] = {};

bool GiftPressed(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
// A mouse service that is not installed reads as no click, so the screens still work with buttons
// alone.
bool GiftMouse(uint32_t mask) {
    const stcCursorServices& c = gCursorServices();
    return c.mMouseButtons != nullptr && c.mMouseButtons(mask);
}
// The right and bottom edges are exclusive, so a point on the border of two stacked rows hits only
// the lower one. Without a position service the point stays at (-1, -1), outside the rectangles
// used here.
bool GiftPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = -1, y = -1;
    const stcCursorServices& c = gCursorServices();
    if (c.mMousePosition != nullptr) c.mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
// Both screens ignore list input while this is above zero. With no hook it is 0, so input is not
// held back.
int32_t GiftPopups() {
    const stcAssemblyHooks& h = gAssemblyHooks();
    return h.mPopupCount != nullptr ? h.mPopupCount() : 0;
}
// A null line2 makes a one-line window. To show two windows in turn, callers pass the first one's
// frame count as the second one's delay, for example 70 frames and then a delay of 70.
void GiftPopup(const char* line1, const char* line2, int32_t frames, int32_t delay = 0) {
    const stcAssemblyHooks& h = gAssemblyHooks();
    if (h.mMessageWindow != nullptr) h.mMessageWindow(164, line2 != nullptr ? 2 : 1, frames, g_UiColorRed, line1, line2, delay);
}
uint32_t GiftLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }
bool GiftStatus(const clsCharacter* u, int32_t slot) { return u->mRecord != nullptr && u->mRecord->statusValue[slot] != 0; }
// Value and turn count are written together, so 3 sets both to 3 and 0 clears both. Changing just
// one would leave the pair out of step.
void GiftSetStatus(clsCharacter* u, int32_t slot, int32_t value) {
    if (u->mRecord == nullptr) return;
    u->mRecord->statusValue[slot] = static_cast<int8_t>(value);
    u->mRecord->statusTurns[slot] = static_cast<int8_t>(value);
}
// The colour is worked out from mFavour as it stands now, so call this after the favour change,
// not before.
void GiftRecolour(stcAssemblySession* s, clsCharacter* u) {
    int32_t c[4];
    gFavourColour(s, c, u->mFavour);
    u->mSetColour(c[0], c[1], c[2], c[3], 0);
}
// A unit without a record gets class 0, which matches none of the special classes tested in this
// code.
int32_t GiftClassId(const clsCharacter* u) { return u->mRecord != nullptr ? u->mRecord->classId : 0; }
int32_t GiftClassFamily(const clsCharacter* u) { return u->mRecord != nullptr ? u->mRecord->classFamily : 0; }
bool GiftClass43xx(const clsCharacter* u) { return GiftClassId(u) >= 4300 && GiftClassId(u) <= 4400; }
void GiftQuad(int32_t effect, const clsCharacter* u, int32_t frames) {
    static constexpr int32_t kNoTurn[3] = {0, 0, 0};
    static constexpr int32_t kFull[3] = {100, 100, 100};
    static constexpr int32_t kColour[4] = {128, 128, 128, 128};
    const float at[3] = {u->mPos[0], u->mPos[1], u->mPos[2]};
    gEffectQuad(effect, at, kNoTurn, kColour, 0, kFull, 100, 100, 0, frames, 1);
}

// The item's hue byte (compared with the senator's liked hue): a byte of the
// record's tail, which no other rule reads.
constexpr size_t kItemHueTailByte = 1;
int32_t GiftHue(const stcItemWork& item) { return item.tail[kItemHueTailByte]; }

// A blast (item 2081) over the senator and its neighbours.
void GiftBlast(stcAssemblySession* s, clsCharacter* senator) {
    int16_t slots[8];
    gFindSeatNeighbours(s, senator, slots);
    auto hit = [](clsCharacter* u, int16_t timer) {
        if (u->mRecord == nullptr) return;
        const int64_t maxHp = u->mRecord->stat[0];
        // The roll plus one is a percentage of maximum HP, multiplied before dividing: with 250 HP
        // and a result of 3, 750 / 100 gives 7.
        int64_t damage = (gRand(5) + 1) * maxHp / 100;
        // The cap leaves at least 1 HP, so the blast cannot kill. A unit with 5 HP loses at most
        // 4, and one with 1 HP gets a damage of 0 and skips the damage call but still reacts.
        if (damage > u->mRecord->hp - 1) damage = u->mRecord->hp - 1;
        if (damage > 0) gApplyFixedDamage(nullptr, u, damage, 0, nullptr, -1);
        u->mRecord->statusValue[2] = 0;
        u->mRecord->statusTurns[2] = 0;
        u->mRequestMotion(118);
        u->mMotionTimer = timer;
    };
    hit(senator, 45);
    // Negative entries stand for seats without a neighbour and must be skipped before indexing
    // g_BattleUnits.
    for (int16_t n : slots) {
        if (n >= 0) hit(&g_BattleUnits[n], 60);
    }
    GiftQuad(14, senator, 60);
    gEffectDelayedSE(205, 128, 22050, 0);
    g_GameCamera.mSetLens(8.0f, 15.0f);
    // The test looks at the target alone: when it is kind 94, the neighbours keep their favour as
    // well.
    if (senator->mSenator != nullptr && senator->mSenator->mKind != 94) {
        gChangeSenatorFavour(s, senator, -10);
        GiftRecolour(s, senator);
        for (int16_t n : slots) {
            if (n < 0 || g_BattleUnits[n].mSenator == nullptr) continue;
            gChangeSenatorFavour(s, &g_BattleUnits[n], -10);
            GiftRecolour(s, &g_BattleUnits[n]);
        }
    }
    GiftPopup(gGetTextOrEmpty(20386), gGetTextOrEmpty(20147), 70);
    GiftPopup(gGetTextOrEmpty(20389), gGetTextOrEmpty(20270), 80, 70);
}

// Gives the bag's entry to the selected senator.
void GiftGive(stcAssemblySession* s, clsCharacter* senator, int32_t entry) {
    stcItemWork& item = g_GameWork.bag[entry];
    const int32_t id = item.itemId;
    int32_t v = gGiftFavourChange(senator, id, GiftHue(item), item.kind);
    g_GiftSetAllYes = 0;
    if (id == 7103) {
        s->mAllYes = 1;
        g_GiftSetAllYes = 1;
    }
    const int32_t kind = senator->mSenator != nullptr ? senator->mSenator->mKind : 0;
    if (id == 2081) {
        GiftBlast(s, senator);
    } else {
        bool statusPopup = false;
        // With status 4 the reaction may be reversed, so a gift worth 5 costs 5 instead. Items
        // 2082 to 2084 are exempt because they act on the statuses themselves further down.
        if (GiftStatus(senator, 4) && gRand(100) < 50 && id != 2082 && id != 2083 && id != 2084) {
            GiftPopup(gGetTextOrEmpty(20323), gGetTextOrEmpty(20343), 60);
            if (GiftClassFamily(senator) != 219 && !GiftClass43xx(senator)) {
                // This runs before the sign flip, so v >= 0 here picks the same text as the v < 1
                // test used after the flip in the ordinary case.
                GiftPopup(gGetTextOrEmpty(20346), gGetTextOrEmpty(v >= 0 ? 20271 : 20270), 80, 60);
            }
            v = -v;
            statusPopup = true;
        }
        // Kind 94 gets its motion and sound later, where its liked kind is checked; playing them
        // here too would double the reaction.
        if (kind != 94) {
            if (v < 1) {
                gPlaySe(92);
                senator->mMotionTimer = 140;
                senator->mRequestMotion(118);
            } else {
                gPlaySe(23);
                senator->mMotionTimer = 140;
                senator->mRequestMotion(105);
            }
        }
        // Class 2170 takes neither status from items 2083 and 2084, though the gift still counts
        // for favour and is used up.
        if (GiftClassId(senator) != 2170) {
            if (id == 2083) {
                const bool sure = GiftClassId(senator) == 2190 && !GiftStatus(senator, 4);
                // Class 2190 is certain to be affected unless it already has status 4. For others,
                // if gRand(101) covers 0 to 100, 66 of the 101 results succeed.
                if (sure || (kind != 94 && !GiftStatus(senator, 4) && gRand(101) <= 65)) {
                    GiftSetStatus(senator, 4, 3);
                    // Setting one of statuses 2 and 4 clears the other, here and for item 2084
                    // below. The unit panel draws both labels at the same place, so this exclusion
                    // matters there too.
                    GiftSetStatus(senator, 2, 0);
                    GiftQuad(87, senator, 120);
                    GiftPopup(gGetTextOrEmpty(80519), gGetTextOrEmpty(80520), 90);
                    statusPopup = true;
                }
            } else if (id == 2084) {
                // There is no check for an existing status 2, since gAssemblyGiftStep already
                // turns this item away from a senator who has it.
                const bool sure = GiftClassId(senator) == 2070;
                if (sure || (kind <= 90 && gRand(101) <= 65)) {
                    GiftSetStatus(senator, 2, 3);
                    GiftSetStatus(senator, 4, 0);
                    GiftQuad(188, senator, 100);
                    GiftPopup(gGetTextOrEmpty(80521), gGetTextOrEmpty(80522), 90);
                    statusPopup = true;
                }
            }
        }
        // The cure comes after the flip test, which exempts this item, so the favour value still
        // has its original sign here.
        if (id == 2082 && GiftStatus(senator, 4)) {
            GiftSetStatus(senator, 4, 0);
            GiftQuad(142, senator, 60);
            const uint32_t language = GiftLanguage();
            GiftPopup(gGetTextOrEmpty(language == 0 || language == 2 ? 80523 : 20346), gGetTextOrEmpty(80524), 90);
            if (GiftClassFamily(senator) != 219) {
                GiftPopup(gGetTextOrEmpty(20346), gGetTextOrEmpty(v < 1 ? 20271 : 20270), 80, 90);
            }
            statusPopup = true;
        }
        // For item 7103 the computed favour value is not applied. The session's mAllYes was set at
        // the top, and the voters are recoloured with that session; empty places in the order are
        // skipped.
        if (g_GiftSetAllYes != 0) {
            for (uint8_t unit : s->mVoterOrder) {
                if (unit != kVoterEmpty && unit < kBattleUnitCount) GiftRecolour(s, &g_BattleUnits[unit]);
            }
            gAddWelcomeGift();
            g_SpecialVoteYes = 1;
        } else if (kind == 94) {
            // Kind 94 responds only to its liked kind, with 100 added straight to mFavour and not
            // through gChangeSenatorFavour. A wrong kind changes no favour, but the item is still
            // used up.
            if (senator->mSenator != nullptr && item.kind == senator->mSenator->mLikedKind) {
                GiftPopup(gGetTextOrEmpty(20058), gGetTextOrEmpty(20105), 90);
                gPlaySe(23);
                senator->mMotionTimer = 100;
                senator->mRequestMotion(105);
                senator->mFavour = static_cast<int16_t>(senator->mFavour + 100);
                GiftRecolour(s, senator);
                gAddWelcomeGift();
            } else {
                GiftPopup(gGetTextOrEmpty(20059), gGetTextOrEmpty(20221), 90);
                gPlaySe(4);
            }
        } else {
            gChangeSenatorFavour(s, senator, v);
            // A status message has already told the player the outcome, so the general favour
            // message is left out in that case.
            if (!statusPopup) {
                GiftPopup(gGetTextOrEmpty(GiftClass43xx(senator) ? 111003 : 20404), gGetTextOrEmpty(v >= 1 ? 20271 : 20270),
                          60);
                if (GiftClassFamily(senator) != 219 && !GiftClass43xx(senator)) {
                    GiftPopup(gGetTextOrEmpty(20346), gGetTextOrEmpty(v < 1 ? 20271 : 20270), 80, 60);
                }
            }
            // Uses the value after a possible flip, so a good gift reversed by status 4 does not
            // count as welcome.
            if (v >= 1) gAddWelcomeGift();
            GiftRecolour(s, senator);
        }
        gRecordSenatorGift();
    }
    gSetItemLinkedFlag(static_cast<uint16_t>(id), true);
    // Removal follows the last read of the item, and the owned flags are refreshed after it so
    // that they are worked out from the bag without this entry.
    gRemoveItem(0, entry);
    gUpdateItemOwnedFlags();
}

// Maps the forecast to a text: -3 or less, -2 to 0, 1 to 3, 4 to 7, and 8 or more. Kind 94 and
// item 2081 are decided first because their outcome does not follow v. A possible reversal by
// status 4 is not forecast.
uint32_t GiftReactionText(const clsCharacter* senator, const stcItemWork& item, int32_t v) {
    if (senator->mSenator != nullptr && senator->mSenator->mKind == 94) {
        return item.kind == senator->mSenator->mLikedKind ? 10172 : 10173;
    }
    if (item.itemId == 2081) return 10171;
    if (item.itemId == 7103 || v >= 8) return 80518;
    if (v <= -3) return 80514;
    if (v <= 0) return 80515;
    if (v <= 3) return 80516;
    return 80517;
}

}  // namespace

void gResetStealTries() { std::memset(g_StealTries, 0, sizeof g_StealTries); }

// Hands out the unit's live row of ten counters, so writes through the pointer change later steal
// chances. An out-of-range unit gives null, which the caller must check.
int8_t* gStealTries(int32_t unit) { return unit >= 0 && unit < kBattleUnitCount ? g_StealTries[unit] : nullptr; }

// Returns the favour a gift is worth without changing anything, so it can serve both the preview
// and the gift itself. Hue closeness gives 4 down to -4, and the kind adds 4 if liked or takes 1
// if not, for a range of -5 to 8 before the special items and classes.
int32_t gGiftFavourChange(const clsCharacter* senator, int32_t itemId, int32_t hue, int32_t kind) {
    const stcSenatorEntry* e = senator->mSenator;
    int32_t v = 0;
    if (itemId == 7103) {
        v = 1;
    } else {
        int32_t d = (e != nullptr ? e->mLikedHue : 0) - (hue & 255);
        d = d < 0 ? -d : d;
        // Hues form a circle of 256, so the shorter way round counts. Liked hue 10 against item
        // hue 250 differs by 240, which becomes 16; then (8 - 2) / 2 = 3, giving 7 with a liked
        // kind and 2 without.
        if (d > 128) d = 256 - d;
        v = (8 - d / 8) / 2 + (e != nullptr && kind == e->mLikedKind ? 4 : -1);
        if (itemId == 2071) v = 4;
        if (itemId == 2072) v = 8;
        // Placed after the fixed values of items 2071 and 2072 so that kind 94 gets 0 for those as
        // well.
        if (e != nullptr && e->mKind == 94) v = 0;
    }
    // The class rules come last and replace whatever was computed above, including the 0 for kind
    // 94.
    const int32_t cls = GiftClassId(senator);
    if (cls == 10) {
        if (itemId == 2031 || itemId == 2013) v = 8;
        if (itemId == 801) v = -4;
    } else if (cls == 30) {
        if (itemId == 2031 || itemId == 2013 || itemId == 801) v = 0;
    }
    return v;
}

// Returns a percentage that falls with the goods' position and rises over the first three tries.
// Position 0 gives 60 * 75 / 100 = 45, then 60, then 75 from the third try on; position 9 gives
// 18, 24 and 30. Habit 113 halves the result rounding down, so 45 becomes 22.
int32_t gStealChance(int32_t row, int32_t tries, bool habit113) {
    static constexpr int32_t kFactor[kStealRows] = {75, 70, 65, 60, 55, 50, 45, 40, 35, 30};
    const int32_t base = tries <= 0 ? 60 : (tries == 1 ? 80 : 100);
    const int32_t r = row < 0 ? 0 : (row >= kStealRows ? kStealRows - 1 : row);
    const int32_t chance = base * kFactor[r] / 100;
    return habit113 ? chance / 2 : chance;
}

// Returns the label's width, 10 units of padding on each side included, so the caller can place
// the next box directly beside it. Only style 0 draws a frame; other styles draw just the text in
// a second set of colours.
int32_t gDrawFavourLabel(int32_t x, int32_t y, int32_t favour, int32_t textSet, int32_t style) {
    const int32_t band = gFavourBand(&g_AssemblySession, favour);
    static constexpr uint32_t kTexts[11] = {80529, 80530, 80531, 80532, 80533, 80868,
                                            80535, 80536, 80537, 80538, 80539};
    // Text set 1 differs only in the middle band, 5. Other bands are clamped to 0 to 10 to stay
    // inside the table.
    const uint32_t text = textSet == 1 && band == 5 ? 80534 : kTexts[band < 0 ? 0 : (band > 10 ? 10 : band)];
    const char* t = gGetTextOrEmpty(text);
    const int32_t width = gGetTextWidth(t, 1.0f) + 20;
    static constexpr int32_t kLow0[4] = {128, 32, 32, 128}, kMid0[4] = {128, 128, 128, 128}, kHigh0[4] = {64, 64, 128, 128};
    static constexpr int32_t kLow1[4] = {64, 16, 16, 128}, kMid1[4] = {20, 16, 8, 128}, kHigh1[4] = {16, 16, 64, 128};
    const int32_t* colour = nullptr;
    if (style == 0) {
        gDrawWindowFrameSkin3(x, y, 35, width, 40, 7);
        colour = band < 5 ? kLow0 : (band == 5 ? kMid0 : kHigh0);
    } else {
        colour = band < 5 ? kLow1 : (band == 5 ? kMid1 : kHigh1);
    }
    gDrawText(x + 10, y + 6, 20, colour, t, 7, 0);
    return width;
}

void gDrawAssemblyUnitPanel(stcAssemblySession* s, int32_t unit) {
    const stcAssemblyHooks& h = gAssemblyHooks();
    // With no valid unit selected, a help bar replaces the panel, its text chosen by game flag
    // 3285.
    if (unit < 0 || unit >= kBattleUnitCount) {
        gDrawHelpBar(gGetTextOrEmpty(gCheckGameFlag(3285) != 0 ? 40171 : 40170), kGiftPlain, 504, 35, 0);
        return;
    }
    if (h.mDrawUnitSummary != nullptr) h.mDrawUnitSummary(48, 321, unit);
    clsCharacter& u = g_BattleUnits[unit];
    if (u.mSenator == nullptr) return;
    const int32_t w = gDrawFavourLabel(48, 281, u.mFavour, 0, 0);
    (void)s;
    // The status box starts where the favour label ends, hence the offset by w. Status 4 below
    // uses the same spot.
    if (GiftStatus(&u, 2)) {
        gDrawWindowFrameSkin3(48 + w, 281, 35, gGetTextWidth(gGetTextOrEmpty(50183), 1.0f) + 20, 40, 7);
        gDrawText(58 + w, 287, 20, kGiftPlain, gGetTextOrEmpty(50183), 7, 0);
    }
    if (GiftStatus(&u, 4)) {
        gDrawWindowFrameSkin3(48 + w, 281, 35, gGetTextWidth(gGetTextOrEmpty(50243), 1.0f) + 20, 40, 7);
        gDrawText(58 + w, 287, 20, kGiftPlain, gGetTextOrEmpty(50243), 7, 0);
    }
}

namespace {
// The gift screen's bottom bar, one line from x 607: the sort text (10051,
// its first text), the help mode's icon (24 wide), the separator 600008 and
// the help-mode text (10052, its second text).
struct stcGiftBar {
    int32_t sortX, sortEnd, iconX, separatorX, helpX, helpEnd;
};
// Both the click test and the drawing call this, so the clickable areas match the visible text in
// whatever language is active. If the sort text is 100 wide, it ends at 707, the icon sits at 711
// and the separator at 735.
stcGiftBar GiftBottomBar() {
    stcGiftBar bar{};
    bar.sortX = 607;
    bar.sortEnd = bar.sortX + gGetTextWidth(gGetTextOrEmpty(10051), 1.0f);
    bar.iconX = bar.sortEnd + 4;
    bar.separatorX = bar.iconX + 24;
    bar.helpX = bar.separatorX + gGetTextWidth(gGetTextOrEmpty(600008), 1.0f);
    bar.helpEnd = bar.helpX + gGetTextWidth(gGetTextOrEmpty(10052), 1.0f);
    return bar;
}
}  // namespace

// Input comes first, then the gift, then drawing, so the frame already shows the result. An open
// popup blocks choosing, sorting and paging, but going back still works.
void gAssemblyGiftStep(stcAssemblySession* s) {
    gSetDirectionInputMode(2);
    int32_t& row = g_AssemblySharedCursor[0];
    int32_t& top = g_AssemblySharedCursor[1];
    // The steal screen uses the same two cursor cells with other limits, so values left there are
    // checked here. A top of at most 58 and a row of at most 5 keep the entry within 0 to 63.
    if (top < 0 || top > kGiftBag - kGiftRows) top = 0;
    if (row < 0 || row >= kGiftRows) row = 0;
    const int32_t unit = s->mSelectedUnit;
    clsCharacter* senator = unit >= 0 && unit < kBattleUnitCount ? &g_BattleUnits[unit] : nullptr;
    const bool popup = GiftPopups() > 0;
    bool decide = false;
    if (!popup) {
        for (int32_t r = 0; r < kGiftRows; ++r) {
            if (!GiftPointerIn(597, 117 + kGiftRowHeight * r, 896, 117 + kGiftRowHeight * (r + 1))) continue;
            // One click both moves the cursor and gives the item; there is no separate
            // confirmation.
            if (GiftMouse(0x1)) {
                if (row != r) gPlaySe(2);
                row = r;
                decide = true;
            }
        }
        decide = decide || GiftPressed(8);
        const stcGiftBar bar = GiftBottomBar();
        const bool barClick = GiftMouse(0x1) && GiftPointerIn(597, 291, 912, 331);
        if (GiftPressed(15) || (barClick && GiftPointerIn(bar.helpX, 291, bar.helpEnd, 331))) {
            gPlaySe(1);
            gCycleHelpMode(1);
        }
        if (GiftPressed(9) || GiftMouse(0x100000) || (barClick && GiftPointerIn(bar.sortX, 291, bar.sortEnd, 331))) {
            gPlaySe(1);
            gSortItemList(0);
        }
        if (GiftMouse(0x800)) top = top >= 6 ? top - 6 : 0;
        // Paging moves by one screen and stops at the last full page: from 55, adding 6 would give
        // 61, so top becomes 58.
        if (GiftMouse(0x1000)) top = top + 6 <= kGiftBag - kGiftRows ? top + 6 : kGiftBag - kGiftRows;
        stcListCursor c{};
        gUpdateListCursor(&c, row, top, kGiftBag, kGiftRows, 0);
        row = c.mRow;
        top = c.mTop;
    }
    // Checked before the decision is carried out, so going back wins if both come in the same
    // frame and no item is spent.
    if (GiftPressed(7) || GiftMouse(0x400)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s->mState = 0;
        gSetDirectionInputMode(1);
        return;
    }
    const int32_t entry = top + row;
    // A reference to the bag slot, not a copy: after GiftGive removes the entry, the preview below
    // reads whatever the slot holds then.
    stcItemWork& item = g_GameWork.bag[entry < 0 || entry >= kGiftBag ? 0 : entry];
    if (item.itemId != 0 && !popup && (GiftPressed(23) || GiftPressed(24))) {
        gPlaySe(9);
        g_GiftItemInfo = static_cast<uint8_t>(g_GiftItemInfo == 0 ? 1 : 0);
    }
    if (decide && senator != nullptr) {
        gDisableInputThisFrame();
        if (item.itemId == 0) {
            // An empty slot only plays the refusal sound. Status 2 refuses all gifts except 2081,
            // and the item stays in the bag.
            gPlaySe(4);
        } else if (GiftStatus(senator, 2) && item.itemId != 2081) {
            GiftPopup(gGetTextOrEmpty(20252), gGetTextOrEmpty(20204), 90);
            gPlaySe(4);
        } else {
            GiftGive(s, senator, entry);
        }
    }

    // Drawing.
    if (gAssemblyHooks().mDrawTopCaption != nullptr) gAssemblyHooks().mDrawTopCaption(gGetTextOrEmpty(30031), 35);
    gDrawAssemblyUnitPanel(s, unit);
    gDrawWindowFrame(597, 75, 35, 299, 216, 7);
    gDrawText(617, 81, 35, kGiftPlain, gGetTextOrEmpty(10044), 7, 0);
    char number[16];
    std::snprintf(number, sizeof number, "%d", top + row + 1);
    gDrawText(874, 91, 35, kGiftPlain, number, 7, 0);
    const stcFacilityWidgetHooks& w = gFacilityWidgetHooks();
    for (int32_t r = 0; r < kGiftRows; ++r) {
        const stcItemWork& it = g_GameWork.bag[top + r];
        if (it.itemId != 0 && w.mDrawItemName != nullptr) w.mDrawItemName(&it, 617, 117 + kGiftRowHeight * r, 35, 0);
    }
    gDrawCursorArrow(597, 117 + kGiftRowHeight * row, 35, 1);
    gDrawWindowFrame(597, 291, 35, 315, 40, 7);
    const stcGiftBar bar = GiftBottomBar();
    gDrawText(bar.sortX, 297, 35, kGiftPlain, gGetTextOrEmpty(10051), 7, 0);
    gDrawHelpModeIcon(bar.iconX, 297, 35);
    gDrawText(bar.separatorX, 297, 35, kGiftPlain, gGetTextOrEmpty(600008), 7, 0);
    gDrawText(bar.helpX, 297, 35, kGiftPlain, gGetTextOrEmpty(10052), 7, 0);
    if (senator != nullptr && senator->mSenator != nullptr) {
        const uint32_t language = GiftLanguage();
        char line[160] = {};
        char topic[128] = {};
        gTopicText(s, senator->mSenator->mLikedKind, topic, sizeof topic);
        gFormatMessageV(line, sizeof line, "%s%s", gGetTextOrEmpty(50201), topic);
        gDrawWindowFrame(48, 77, 35, language == 0 || language == 2 ? 356 : 332, 40, 7);
        gDrawText(58, 83, 35, kGiftPlain, line, 7, 0);
        if (item.itemId != 0) {
            // Uses the same inputs as GiftGive, so forecast and result agree except for the random
            // reversal and the status effects.
            const int32_t v = gGiftFavourChange(senator, item.itemId, GiftHue(item), item.kind);
            gDrawWindowFrame(48, 117, 35, 332, 40, 7);
            gDrawText(58, 123, 35, kGiftPlain, gGetTextOrEmpty(GiftReactionText(senator, item, v)), 7, 0);
        }
    }
}

// Each accepted attempt spends one of the session's steals whether or not it succeeds. The chosen
// goods are found through the senator's stock slot, while the marks of what was taken are kept by
// senator entry index.
void gAssemblyStealStep(stcAssemblySession* s) {
    gSetDirectionInputMode(2);
    int32_t& row = g_AssemblySharedCursor[0];
    int32_t& top = g_AssemblySharedCursor[1];
    if (top < 0 || top > kStealRows - kStealVisible) top = 0;
    if (row < 0 || row >= kStealVisible) row = 0;
    const int32_t unit = s->mSelectedUnit;
    clsCharacter* senator = unit >= 0 && unit < kBattleUnitCount ? &g_BattleUnits[unit] : nullptr;
    const bool popup = GiftPopups() > 0;
    bool decide = false;
    if (!popup) {
        stcListCursor c{};
        gUpdateListCursor(&c, row, top, kStealRows, kStealVisible, 0);
        row = c.mRow;
        top = c.mTop;
        // Runs after the list cursor update so that a clicked row replaces the one the buttons
        // chose.
        for (int32_t r = 0; r < kStealVisible; ++r) {
            if (!GiftPointerIn(628, 119 + kGiftRowHeight * r, 912, 119 + kGiftRowHeight * (r + 1))) continue;
            if (GiftMouse(0x1)) {
                row = r;
                decide = true;
            }
        }
        if (GiftMouse(0x800)) top = top >= 8 ? top - 8 : 0;
        if (GiftMouse(0x1000)) top = 2;
        decide = decide || GiftPressed(8);
    }
    if (GiftPressed(7) || GiftMouse(0x400)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s->mState = 0;
        gSetDirectionInputMode(1);
        return;
    }
    const int32_t goods = top + row;
    const stcSenatorEntry* e = senator != nullptr ? senator->mSenator : nullptr;
    const int32_t slot = e != nullptr ? e->mStockSlot : -1;
    // The entry's index comes from its distance to the start of the senator table, so mSenator
    // must point into that table.
    const int32_t senatorId = e != nullptr ? static_cast<int32_t>(e - gSenatorEntries()) : -1;
    // Guards the indexing of both g_SenatorGoods and mStealMarks; without a valid stock slot and
    // entry, attempts are refused and no goods are drawn.
    const bool slotOk = slot >= 0 && slot < kSenatorGoodsSlots && senatorId >= 0 && senatorId < 128;
    const int32_t left = s->mStealAttempts - gStealsUsed();
    if (decide && senator != nullptr) {
        gDisableInputThisFrame();
        // Any nonzero mark blocks the attempt, not just the 2 written after a success.
        if (slotOk && left > 0 && s->mStealMarks[senatorId][goods] == 0) {
            gSetStealsUsed(static_cast<int8_t>(gStealsUsed() + 1));
            int8_t& tries = g_StealTries[unit][goods];
            // The chance uses the count before this attempt, so the first try gets the lowest base
            // of 60. The stored count stops at 127, the largest value an int8_t holds.
            const int32_t t = tries < 0 ? 0 : tries;
            if (tries < 127) tries = static_cast<int8_t>(t + 1);
            const stcItemWork& item = g_SenatorGoods[slot][goods].mItem;
            const int32_t chance = gStealChance(goods, t, gHasHabitId(&item, 113));
            if (gRand(100) < chance) {
                // List 0, the one gifts are removed from, is tried first, and list 1 only if that
                // insert fails.
                bool room = gInsertItem(0, &item) >= 0;
                if (!room) room = gInsertItem(1, &item) >= 0;
                // The mark is set even if neither list had room, so these goods cannot be tried
                // again. Only the message, the sound and the play record depend on room.
                s->mStealMarks[senatorId][goods] = 2;
                senator->mStolenFrom = 1;
                char line[160];
                gFormatMessageV(line, sizeof line, "%s%s", item.name, gGetTextOrEmpty(80864));
                GiftPopup(line, gGetTextOrEmpty(room ? 20095 : 20123), 90);
                gPlaySe(room ? 24 : 4);
                if (room) gRecordSteal();
            } else {
                GiftPopup(gGetTextOrEmpty(20295), nullptr, 90);
                gPlaySe(250);
            }
        } else {
            gPlaySe(4);
        }
    }

    // Drawing.
    if (gAssemblyHooks().mDrawTopCaption != nullptr) gAssemblyHooks().mDrawTopCaption(gGetTextOrEmpty(30042), 35);
    gDrawAssemblyUnitPanel(s, unit);
    gDrawWindowFrame(628, 77, 35, 284, 272, 7);
    const uint32_t language = GiftLanguage();
    if (e != nullptr && (language == 3 || language == 4 || language == 5)) {
        gDrawText(language == 3 ? 652 : 638, 83, 35, kGiftPlain, e->mName, 7, 0);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", goods + 1);
    gDrawText(888, 91, 35, kGiftPlain, number, 7, 0);
    gDrawWindowPanel(628, 111, 35, 284, 7);
    const stcFacilityWidgetHooks& w = gFacilityWidgetHooks();
    // Testing slotOk in the loop condition keeps the body from using a slot or senator index of
    // -1.
    for (int32_t r = 0; r < kStealVisible && slotOk; ++r) {
        const int32_t g = top + r;
        const int32_t y = 119 + kGiftRowHeight * r;
        if (s->mStealMarks[senatorId][g] == 2) {
            gDrawText(652, y, 35, kGiftPlain, gGetTextOrEmpty(10012), 7, 0);
        } else if (w.mDrawItemName != nullptr && g_SenatorGoods[slot][g].mItem.itemId != 0) {
            // The last argument changes from 0 to 1 once no attempts are left, the same condition
            // that turns the counter below grey.
            w.mDrawItemName(&g_SenatorGoods[slot][g].mItem, 652, y, 35, left > 0 ? 0 : 1);
        }
    }
    gDrawCursorArrow(628, 119 + kGiftRowHeight * row, 35, 1);
    gDrawWindowFrame(48, 77, 35, language == 3 ? 296 : 284, 40, 7);
    char attempts[128];
    // More steals used than allowed would make the count negative, so it is shown as 0.
    gFormatMessageV(attempts, sizeof attempts, gGetTextOrEmpty(60353), left > 0 ? left : 0);
    gDrawText(58, 83, 35, left > 0 ? kGiftPlain : kGiftGrey, attempts, 7, 0);
}
