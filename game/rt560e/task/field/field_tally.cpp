/*
 * Steps the results screen at the end of a visit and queues the field's pop-up notices.
 * gFieldResultTally moves through the sub-steps kept in g_FieldTally: it totals the points, spends
 * them one item level at a time on g_GameWork.g_ItemWorldItem, then stores the item and leaves its
 * destination in g_FieldPendingResult. gFieldPendingTalks later turns that value into a flag and a
 * talk. The notice functions must run in order, story, classes, names, because each takes the
 * number queued before it to work out its start delay. Game flags, work words and g_UnlockNotices
 * remember what was already announced.
 */
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/task/field/field_tally.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/field/field_screen_hooks.h"
#include "game/rt560e/task/field/field_walk.h"

stcFieldTally g_FieldTally = {};
// -1 while nothing waits. TallyFinish sets 0 or 1 for the storage that took the item, or 2 when
// neither did and the item went to g_OverflowItem. gFieldPendingTalks uses it up.
int32_t g_FieldPendingResult = -1;

namespace {

constexpr int32_t kTallyMaxLevel = 300;
constexpr int64_t kTallyStatLimit = 99999;
constexpr int32_t kTallyRowStats = 4;
// Frames between the starts of two groups of up to three pop-ups; every delay below is a multiple
// of it.
constexpr int32_t kNoticeGroupFrames = 120;
// One pass adds at most 18 notices from NoticeStoryTable and 5 from NoticeWorkWords, so the list
// does not fill. Count again before adding more.
constexpr int32_t kNoticeCapacity = 32;
constexpr int32_t kUnlockedCapacity = 294;
constexpr uint32_t kTallyMouseLeft = 0x1;
constexpr uint32_t kTallyMouseRight = 0x400;
const int32_t kTallyWhite[4] = {128, 128, 128, 128};

uint32_t TallyLanguage() {
    const stcLanguageInfo* info = gGetLanguageInfo();
    return info != nullptr ? info->mTextLanguage : 0;
}

bool TallyPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

bool TallyMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

void TallyClearMouse() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}

// Counts digits without the sign, and 0 counts as one: -1234 gives 4. TallyEffects moves an effect
// 12 pixels left for each digit.
int32_t TallyDigits(int64_t v) {
    int32_t n = 1;
    for (v = v < 0 ? -v : v; v >= 10; v /= 10) ++n;
    return n;
}

// The value is right-aligned by taking its measured width off the edge. Rows that append a unit
// text pass true and keep the edge at 551 in every language; the others end at 527 unless the
// language is 0.
void TallyRow(int32_t y, uint32_t label, const char* value, const int32_t colour[4], bool rightEdge551) {
    gDrawText(144, y, 15, colour, gGetTextOrEmpty(label), 0, 0);
    const int32_t right = rightEdge551 || TallyLanguage() == 0 ? 551 : 527;
    gDrawText(right - gGetTextWidth(value, 1.0f), y, 15, colour, value, 0, 0);
}

void TallyDraw() {
    const uint32_t lang = TallyLanguage();
    gDrawUiPart(22, 48, 27, 17, -1, -1, lang == 0 ? 10798 : (lang == 2 ? 10801 : 10692), kUiColorWhite, 7, 1);
    for (int32_t i = 0; i < 8; ++i) gDrawRect(70, 124 + 29 * i, 18, 508, 26, g_UiColorShade, 0);
    const char* title = gGetTextOrEmpty(70051);
    // Centres the title at its 1.2 scale. A text 200 wide takes 264, so x is (551 - 264) / 2 = 143
    // after truncation, plus 48 = 191.
    const int32_t tx = static_cast<int32_t>((551.0f - (gGetTextWidth(title, 1.0f) + 20) * 1.2f) / 2.0f) + 48;
    gDrawTextScaled(tx, 76, 17, kTallyWhite, title, 1.2f, 1.2f, 0, 0);
    char v[64];
    std::snprintf(v, sizeof v, "%3d", g_RewardFloors);
    TallyRow(127, 60245, v, g_UiColorBase, false);
    // gFieldResultTally built g_RewardTotal from the pending gain plus both bonuses, so taking the
    // bonuses and floors off leaves the rest of the gain. With total 40, capture bonus 3, floors
    // 10 and rate 5 the row shows 40 - 15 - 10 - 5 = 10.
    std::snprintf(v, sizeof v, "%3d", std::max(0, g_RewardTotal - 5 * g_CaptureBonus - g_RewardFloors - g_RandomFloorInfo.mBonusRate));
    TallyRow(156, 60246, v, g_UiColorRed, false);
    // Counts up from 0 as TallyTick spends points. When the level cap drops the remaining points,
    // the row jumps straight to the total.
    std::snprintf(v, sizeof v, lang == 0 || lang == 2 ? "%3d %s" : "%3d%s", g_RewardTotal - g_PendingLevelGain,
                  gGetTextOrEmpty(80882));
    TallyRow(185, 60274, v, g_UiColorBlue, true);
    std::snprintf(v, sizeof v, "%7d", g_VisitEnemies);
    TallyRow(213, 60407, v, g_UiColorBase, false);
    std::snprintf(v, sizeof v, "%7d", g_VisitDefeats);
    TallyRow(242, 60318, v, g_UiColorBase, false);
    // The test keeps the division from a zero count. The product is 64-bit and the rate is held to
    // 100; 7 defeats of 9 enemies give 700 / 9 = 77.
    if (g_VisitEnemies > 0) {
        const int64_t rate = std::min<int64_t>(100, static_cast<int64_t>(g_VisitDefeats) * 100 / g_VisitEnemies);
        std::snprintf(v, sizeof v, "%7lld%s", static_cast<long long>(rate), gGetTextOrEmpty(80467));
        TallyRow(271, 60322, v, g_UiColorBase, true);
    }
    if (g_SpecialEnemyCounts[0] != 0 || g_SpecialEnemyCounts[1] != 0 || g_SpecialEnemyCounts[2] != 0) {
        gDrawWindowFrame(599, 35, 35, lang == 0 || lang == 2 ? 308 : 332, 198, 7);
        gDrawText(663, 51, 17, g_UiColorBase, gGetTextOrEmpty(10299), 0, 0);
        // A pulse that repeats every 30 frames: frame 0 gives 15 * 3 + 16 = 61, frame 15 gives 16,
        // and the value then climbs again.
        const int32_t o = std::abs(static_cast<int32_t>(g_PlayTime.mFrameInSecond % 30) - 15) * 3 + 16;
        const int32_t green[4] = {8, o, o, 128};
        const int32_t blue[4] = {o, o, 8, 128};
        gDrawText(615, 83, 15, g_UiColorBlue, gGetTextOrEmpty(10300), 0, 0);
        gDrawText(615, 111, 15, green, gGetTextOrEmpty(10301), 0, 0);
        gDrawText(615, 139, 15, blue, gGetTextOrEmpty(10302), 0, 0);
    }
    gFieldScreenHooks().mDrawItemEntryPages(&g_GameWork.g_ItemWorldItem, 48, 360, 20);
}

// Places one effect on the item's level and one on each stat whose base is not zero. It runs after
// mRecalc in TallyTick, so the digit counts match the new numbers.
void TallyEffects(const stcItemWork& item, bool capacityGrew) {
    const int32_t interval = g_StepDelay;
    const auto anime = [interval](int32_t x, int32_t y, float size) {
        stcEffectPlacement at = {};
        at.mX = static_cast<float>(x);
        at.mY = static_cast<float>(y);
        at.mDepth = 20.0f;
        gEffectAnime(9010, 0, interval, size, 100.0f, &at, nullptr, 0);
    };
    anime(339 - 12 * TallyDigits(item.level), 411, 130.0f);
    static constexpr int32_t kStatPos[8][2] = {{183, 77},  {183, 94},  {183, 123}, {358, 123},
                                               {183, 140}, {358, 157}, {183, 157}, {358, 140}};
    for (int32_t j = 0; j < 8; ++j) {
        if (item.baseStat[j] == 0) continue;
        anime(46 - 12 * TallyDigits(item.stat[j]) + static_cast<int32_t>(0.82 * kStatPos[j][0]),
              360 + static_cast<int32_t>(0.82 * (kStatPos[j][1] + 3)), 106.0f);
    }
    if (capacityGrew) anime(327, 425, 106.0f);
    // gTallyInterval returns no less than 30, so this window is left out only after the player has
    // cut g_StepDelay to 10.
    if (interval >= 30) {
        const uint32_t lang = TallyLanguage();
        const int32_t width = lang == 3 ? 116 : (lang == 4 || lang == 5 ? 140 : 188);
        gFieldScreenHooks().mMessageWindow(48, 320, width, 1, interval - 4, g_UiColorBlue, gGetTextOrEmpty(20200),
                                           nullptr);
    }
    gPlaySe(730);
}

// Spends one point and raises the item one level. The growth from special enemies is applied once,
// on the tick that uses the last point, and before mRecalc so the recalculated stats include it.
void TallyTick() {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    --g_PendingLevelGain;
    // From level 299 this tick is the last, and points left over are dropped. Level 297 with 10
    // points goes to 298, 299 and 300 in three ticks.
    if (item.level >= 299) g_PendingLevelGain = 0;
    bool grew = false;
    if (g_PendingLevelGain <= 0) {
        g_PendingLevelGain = 0;
        grew = gGrowTallyItem(&item, g_SpecialEnemyCounts[0], g_SpecialEnemyCounts[1], g_SpecialEnemyCounts[2]);
    }
    if (item.level < kTallyMaxLevel) ++item.level;
    item.mRecalc();
    TallyEffects(item, grew);
}

void TallyFullWindow() {
    const uint32_t lang = TallyLanguage();
    const int32_t width = lang == 0 || lang == 3 ? 596 : (lang == 2 ? 740 : (lang == 4 || lang == 5 ? 356 : 524));
    const int32_t x = (960 - width) / 2;
    gDrawWindowFrame(x, 176, 10, width, 96, 7);
    for (int32_t i = 0; i < 3; ++i) gDrawText(x + 10, 182 + 28 * i, 9, g_UiColorRed, gGetTextOrEmpty(10292 + i), 0, 0);
}

// The last floor and the recalculated stats are set before gInsertItem, so every destination
// receives the final values. Storage 0 is tried first, then storage 1, then the overflow item.
void TallyFinish() {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    gSetItemLastFloor(&item, gGetRandomFloorLevel());
    item.mRecalc();
    if (gInsertItem(0, &item) >= 0) {
        g_FieldPendingResult = 0;
    } else if (gInsertItem(1, &item) >= 0) {
        g_FieldPendingResult = 1;
    } else {
        g_OverflowItem = item;
        g_FieldPendingResult = 2;
    }
    gClearGameFlag(3431);
    gStartScript(16, nullptr);
    gSetFieldMode(kFieldModeAfterTally);
}

// ---- notices

struct stcNotice {
    int32_t mKind;  // 0 icon, 1 character, 2 character pair
    char mText1[128];
    char mText2[128];
    int32_t mWidth;
    int32_t mIcon;
    int32_t mClass1, mClass2;
    int32_t mMotion1, mMotion2;
};

struct stcNoticeList {
    stcNotice mItems[kNoticeCapacity];
    int32_t mCount = 0;

    stcNotice* mAdd(int32_t kind, const char* t1, const char* t2, int32_t width) {
        if (mCount >= kNoticeCapacity) return nullptr;
        stcNotice& n = mItems[mCount++];
        // mItems is not initialised when a list is declared, so the slot is zeroed here and fields
        // that a kind does not use read 0.
        n = {};
        n.mKind = kind;
        // Texts longer than 127 bytes are cut, and a null text becomes an empty one.
        std::snprintf(n.mText1, sizeof n.mText1, "%s", t1 != nullptr ? t1 : "");
        std::snprintf(n.mText2, sizeof n.mText2, "%s", t2 != nullptr ? t2 : "");
        n.mWidth = width;
        return &n;
    }
    void mIcon(int32_t icon, uint32_t t1, uint32_t t2, int32_t width) {
        if (stcNotice* n = mAdd(0, gGetTextOrEmpty(t1), gGetTextOrEmpty(t2), width)) n->mIcon = icon;
    }
    void mChara(int32_t classId, int32_t motion, uint32_t t1, uint32_t t2) {
        if (stcNotice* n = mAdd(1, gGetTextOrEmpty(t1), gGetTextOrEmpty(t2), -1)) {
            n->mClass1 = classId;
            n->mMotion1 = motion;
            n->mMotion2 = 101;
        }
    }
};

bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }

// Some roster character's assembly value is 100 or more.
bool RosterValue100() {
    // At most 64 roster entries are read, whatever rosterCount holds, and a negative count reads
    // none.
    const int32_t count = std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64);
    for (int32_t i = 0; i < count; ++i) {
        if (g_GameWork.roster[i].assemblyValue >= 100) return true;
    }
    return false;
}
// Mostly called with an event's flag and the flag that records its notice. The caller then sets
// the second flag, which keeps the notice from coming back on the next pass.
bool SetNot(int32_t a, int32_t b) { return Flag(a) && !Flag(b); }

// Turns story flags into notices, each recorded in a flag of its own so that it appears once.
// Widths are picked by language because the texts differ in length.
void NoticeStoryTable(stcNoticeList& list) {
    const uint32_t lang = TallyLanguage();
    const int32_t a = lang == 0 ? 308 : (lang == 2 ? gGetTextWidth(gGetTextOrEmpty(70041), 1.0f) + 44 : 260);
    const int32_t wide = lang == 3 ? 452 : 404;
    if (SetNot(3704, 3710)) { list.mIcon(4, 70036, 70041, a); gSetGameFlag(3710); }
    if (SetNot(3700, 3711)) { list.mIcon(0, 70037, 70041, a); gSetGameFlag(3711); }
    if (SetNot(3701, 3712)) { list.mIcon(1, 70038, 70041, a); gSetGameFlag(3712); }
    if (SetNot(3702, 3713)) {
        list.mIcon(2, 70039, 70041, lang == 2 ? a : (lang == 3 ? 308 : 284));
        gSetGameFlag(3713);
    }
    if (SetNot(3703, 3714)) { list.mIcon(3, 70040, 70041, lang == 2 ? a : 308); gSetGameFlag(3714); }
    if (SetNot(8624, 8625)) { list.mIcon(5, 80944, 70041, a); gSetGameFlag(8625); }
    if (SetNot(8902, 8904)) {
        list.mIcon(6, 80952, 70041, lang == 0 || lang == 2 ? 380 : (lang == 3 ? 356 : 284));
        gSetGameFlag(8904);
    }
    // A hint shown while flag 3704 is still clear. Once 3704 is set, the first test of this
    // function gives its own notice instead and the hint no longer applies.
    if (!Flag(1400) && RosterValue100() && Flag(3390) && !Flag(3704) && !Flag(3715)) {
        list.mIcon(7, 70042, 50180, wide);
        gSetGameFlag(3715);
    }
    if (!Flag(1400) && Flag(4214) && !Flag(3702) && !Flag(3718)) { list.mIcon(7, 70045, 50180, wide); gSetGameFlag(3718); }
    if (!Flag(1400) && Flag(3391) && !Flag(3703) && !Flag(3719)) { list.mIcon(7, 70046, 50180, wide); gSetGameFlag(3719); }
    if (!Flag(1400) && !Flag(1300) && gAreStoryGoalsMet() && !Flag(8902) && !Flag(8903)) {
        list.mIcon(7, 80951, 50180, wide);
        gSetGameFlag(8903);
    }
    if (SetNot(3690, 3700) && !Flag(3716)) { list.mIcon(7, 70043, 50180, -1); gSetGameFlag(3716); }
    if (SetNot(3691, 3701) && !Flag(3717)) { list.mIcon(7, 70044, 50180, -1); gSetGameFlag(3717); }
    if (SetNot(1099, 2223)) {
        list.mChara(90, 55, 80968, 50180);
        gSetGameFlag(2223);
        gSetGameFlag(2222);
    }
    // Either of two flags triggers the pair, so SetNot does not fit. Two characters need both
    // class and motion fields, which are filled in only if mAdd gave a slot.
    if ((Flag(1099) || Flag(2670)) && !Flag(2237)) {
        if (stcNotice* n = list.mAdd(2, gGetTextOrEmpty(80969), gGetTextOrEmpty(50180), -1)) {
            n->mClass1 = 510;
            n->mMotion1 = 55;
            n->mClass2 = 520;
            n->mMotion2 = 101;
        }
        gSetGameFlag(2237);
    }
    if (SetNot(8651, 8667)) { list.mChara(370, 55, 100973, 20353); gSetGameFlag(8667); }
    if (SetNot(8612, 8616)) { list.mChara(470, 55, 110974, 20353); gSetGameFlag(8616); }
    if (!Flag(1300) && gAreStoryGoalsMet() && Flag(1177) && !Flag(8632)) {
        list.mChara(480, 42, 110989, 110990);
        gSetGameFlag(8632);
    }
}

// Brings three work words in line with story progress and announces each change once. While flag
// 8624 is clear nothing here runs, the two paired notices at the end included; progress made by
// then is caught up on the first pass after it is set.
void NoticeWorkWords(stcNoticeList& list) {
    if (!Flag(8624)) return;
    char line[128];
    static constexpr int32_t kFalls[9][2] = {{199, 80}, {370, 70}, {399, 60}, {499, 50}, {599, 40},
                                             {699, 30}, {799, 20}, {899, 10}, {999, 0}};
    bool changed = false;
    // Word 1 only falls. Every row is tried, so it ends at the lowest value whose flag is set:
    // from 100 with flags 199 and 499 it goes to 80, then 50, and one notice shows 50. A second
    // pass finds 50 < 50 false and stays silent.
    for (const auto& p : kFalls) {
        if (Flag(p[0]) && p[1] < gGetGameWorkWord(1)) {
            gSetGameWorkWord(1, static_cast<uint16_t>(p[1]));
            changed = true;
        }
    }
    if (changed) {
        gFormatMessageV(line, sizeof line, gGetTextOrEmpty(80120), static_cast<int32_t>(gGetGameWorkWord(1)));
        if (stcNotice* n = list.mAdd(0, gGetTextOrEmpty(80118), line, 428)) n->mIcon = 5;
    }
    static constexpr int32_t kRises[19][2] = {
        {199, 115},   {370, 120},   {399, 125},  {499, 130},  {599, 135},  {699, 140},  {799, 145},
        {899, 150},   {999, 175},   {1099, 200}, {1151, 250}, {1153, 300}, {1155, 350}, {1157, 400},
        {1159, 450},  {1161, 500},  {1171, 600}, {1173, 800}, {1175, 1000}};
    changed = false;
    // The mirror case: word 6 only rises and ends at the highest value reached, so no separate
    // record of the notice is needed.
    for (const auto& p : kRises) {
        if (Flag(p[0]) && p[1] > gGetGameWorkWord(6)) {
            gSetGameWorkWord(6, static_cast<uint16_t>(p[1]));
            changed = true;
        }
    }
    if (changed) {
        gFormatMessageV(line, sizeof line, gGetTextOrEmpty(80120), static_cast<int32_t>(gGetGameWorkWord(6)));
        if (stcNotice* n = list.mAdd(0, gGetTextOrEmpty(80119), line, 428)) n->mIcon = 5;
    }
    // Each row holds the trigger flag, the flag marking it paid, and the amount. These amounts add
    // up, so comparing values cannot show what was already given. New flags 1151 and 1153 add 20 +
    // 30, and a single notice shows 50.
    static constexpr int32_t kGrowth[10][3] = {{1151, 3000, 20},  {1153, 3001, 30},  {1155, 3002, 30},
                                               {1157, 3003, 50},  {1159, 3004, 50},  {1161, 3005, 100},
                                               {1171, 3006, 100}, {1173, 3007, 100}, {1175, 3008, 100},
                                               {1177, 3009, 100}};
    int32_t sum = 0;
    for (const auto& t : kGrowth) {
        if (!Flag(t[0]) || Flag(t[1])) continue;
        gSetGameWorkWord(0, static_cast<uint16_t>(gGetGameWorkWord(0) + t[2]));
        gSetGameFlag(t[1]);
        sum += t[2];
    }
    if (sum > 0) {
        const uint32_t lang = TallyLanguage();
        gFormatMessageV(line, sizeof line, gGetTextOrEmpty(80122), sum);
        if (stcNotice* n = list.mAdd(0, gGetTextOrEmpty(80121), line, lang == 0 ? 380 : (lang == 2 ? 404 : 284))) {
            n->mIcon = 5;
        }
    }
    // Only flagA is tested by the callers, but both flags are set. The width follows the wider of
    // the two lines, plus 20.
    const auto pairNotice = [&list](uint32_t text, int32_t flagA, int32_t flagB) {
        const int32_t w =
            std::max(gGetTextWidth(gGetTextOrEmpty(text), 1.0f), gGetTextWidth(gGetTextOrEmpty(500072), 1.0f)) + 20;
        if (stcNotice* n = list.mAdd(0, gGetTextOrEmpty(text), gGetTextOrEmpty(500072), w)) n->mIcon = 5;
        gSetGameFlag(flagA);
        gSetGameFlag(flagB);
    };
    if (SetNot(1099, 10001)) pairNotice(500071, 10001, 10002);
    if (SetNot(1099, 10003)) pairNotice(500073, 10003, 10004);
}

// Splits the list into groups of three. With 7 notices the last has group 2 and stands alone, so
// it gets y 210 and a delay of 240 frames.
void NoticeShow(const stcNoticeList& list) {
    const stcFieldScreenHooks& hooks = gFieldScreenHooks();
    for (int32_t i = 0; i < list.mCount; ++i) {
        const stcNotice& n = list.mItems[i];
        const int32_t group = i / 3;
        const int32_t inGroup = std::min(3, list.mCount - group * 3);
        const int32_t y = gNoticeGroupY(i % 3, inGroup);
        const int32_t delay = group * kNoticeGroupFrames;
        if (n.mKind == 0) {
            hooks.mIconPopup(y, n.mWidth, g_UiColorBlue, n.mIcon, delay, n.mText1, n.mText2);
        } else if (n.mKind == 1) {
            hooks.mCharaPopup(y, n.mWidth, n.mClass1, n.mMotion1, g_UiColorBlue, n.mText1, n.mText2, delay);
        } else {
            hooks.mCharaPairPopup(y, n.mWidth, n.mClass1, n.mMotion1, n.mClass2, n.mMotion2, g_UiColorBlue, n.mText1,
                                  n.mText2, delay);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- tally

void gClearFieldTallyCounters() {
    // Sub-step 0 makes the next gFieldResultTally call total the points again.
    g_FieldTally.mSubStep = 0;
    g_FieldTally.mCountdown = 0;
}

// More points mean shorter waits, held to 30-90 frames: 2 points give 150, cut to 90; 5 give 60;
// 20 give 15, raised to 30. Zero or less counts as one point, which avoids dividing by zero.
int32_t gTallyInterval(int32_t points) { return std::clamp(300 / std::max(points, 1), 30, 90); }

// Grows an item from the three special enemy counts, weighted 1, 2 and 3. The second and third
// counts also open habit slots, up to kItemHabitCount, and the result tells whether any slot was
// opened. Slots are kept even when the item has no table row; the stats then stay as they are.
bool gGrowTallyItem(stcItemWork* item, int32_t b1, int32_t b2, int32_t b3) {
    if (item == nullptr) return false;
    const int64_t w = static_cast<int64_t>(b1) + 2 * static_cast<int64_t>(b2) + 3 * static_cast<int64_t>(b3);
    const int32_t before = item->habitSlots;
    const bool grew = b2 + b3 > 0 && before < kItemHabitCount;
    item->habitSlots =
        static_cast<uint8_t>(std::clamp<int64_t>(static_cast<int64_t>(before) + b2 + b3, 0, kItemHabitCount));
    const uint8_t* row = gFindItemRow(item->itemId);
    if (row == nullptr || w <= 0) return grew;
    const int32_t capacity = std::min<int32_t>(item->habitSlots, kItemHabitCount);
    for (int32_t j = 0; j < 8; ++j) {
        int64_t n = 0;
        // Habit ids are one above the stat index. The slots opened just above are counted too.
        for (int32_t h = 0; h < capacity; ++h) {
            if (item->habit[h].habitId == j + 1) ++n;
        }
        const int64_t word = std::llabs(static_cast<int16_t>(Zant::Core::ReadU16(row + kTallyRowStats + 2 * j)));
        uint8_t& remainder = gItemStatRemainder(item, j);
        const int64_t growth = gItemStatQuality(item, j);
        // Works in hundredths and carries what is left over to the next call. With word 40,
        // quality 25, one matching habit, w = 3 and remainder 20, e is (40 * 15 + 300) * 3 + 20 =
        // 2720: the stat gains 27 and 20 is kept.
        const int64_t e = (word * (growth / 5 + 10) + 300 * n) * w + remainder;
        remainder = static_cast<uint8_t>(e % 100);
        item->baseStat[j] = std::clamp<int64_t>(item->baseStat[j] + e / 100, -kTallyStatLimit, kTallyStatLimit);
    }
    return grew;
}

// Called each frame while the field is in the tally mode. Sub-step 0 sets up, 1 draws and spends
// points until the player closes the screen, and 2 stores the item. It returns 0 in every
// sub-step; the mode change in TallyFinish is what ends it.
int32_t gFieldResultTally() {
    stcFieldTally& t = g_FieldTally;
    if (t.mSubStep == 0) {
        // The bonuses must be added before the interval and the total are taken, since both are
        // meant to cover the full gain. The first tick then waits 90 frames.
        g_PendingLevelGain += g_RandomFloorInfo.mBonusRate + 5 * g_CaptureBonus;
        g_StepDelay = gTallyInterval(g_PendingLevelGain);
        g_RewardTotal = g_PendingLevelGain;
        g_RewardFloors = g_VisitFloors;
        t.mCountdown = 90;
        t.mSubStep = 1;
        return 0;
    }
    if (t.mSubStep == 1) {
        TallyDraw();
        if (g_PendingLevelGain > 0) {
            if (TallyPressed(g_DecideButton) || TallyMouse(kTallyMouseLeft)) {
                // The running countdown is not shortened. The new delay counts from the next tick,
                // when the countdown is loaded again.
                g_StepDelay = 10;
                gDisableInputThisFrame();
                TallyClearMouse();
            }
            if (gIsGameRunning() != 0) --t.mCountdown;
            if (t.mCountdown <= 0) {
                t.mCountdown = static_cast<int16_t>(g_StepDelay);
                TallyTick();
            }
            return 0;
        }
        // The last tick left the countdown at g_StepDelay, so the screen cannot be closed until
        // that many running frames have passed.
        if (t.mCountdown > 0) {
            if (gIsGameRunning() != 0) --t.mCountdown;
        } else if (TallyPressed(g_DecideButton) || TallyPressed(g_CancelButton) || TallyMouse(kTallyMouseLeft) ||
                   TallyMouse(kTallyMouseRight)) {
            gDisableInputThisFrame();
            TallyClearMouse();
            gPlaySe(1);
            gSetBgmVolume(g_DefaultBgmVolume, 30, 0);
            t.mSubStep = 2;
        }
        if (gCountFreeItemSlots(-1) == 0) TallyFullWindow();
        return 0;
    }
    TallyFinish();
    t.mSubStep = 0;
    return 0;
}

// ---------------------------------------------------------------- talks

int32_t gFieldPendingTalks() {
    // Returns 1 while a talk was started or is active, and the caller keeps asking until it gets
    // 0. One talk is started per call, so a tally result waits in g_FieldPendingResult behind
    // these three.
    if (!Flag(3413) && Flag(3410)) {
        static constexpr int32_t kTalks[3][2] = {{2052, 371}, {2053, 372}, {2054, 373}};
        for (const auto& p : kTalks) {
            if (Flag(p[0]) && script.mStartTalk(p[1], 0, 0, nullptr) != -1) return 1;
        }
    }
    if (g_FieldPendingResult >= 0) {
        // All three flags are cleared first so exactly one of 2410-2412 ends up set. The result is
        // used up before the talk starts, so it is handled once even if the talk cannot start.
        gClearGameFlag(2410);
        gClearGameFlag(2411);
        gClearGameFlag(2412);
        gSetGameFlag(2410 + std::min(g_FieldPendingResult, 2));
        g_FieldPendingResult = -1;
        if (script.mStartTalk(Flag(3221) ? 2002136 : 2002096, 0, 0, nullptr) != -1) return 1;
    }
    return script.mIsTalkActive() ? 1 : 0;
}

// ---------------------------------------------------------------- notices

int32_t gNoticeGroupY(int32_t i, int32_t n) {
    static constexpr int32_t kRows[3][3] = {{210, 0, 0}, {150, 285, 0}, {105, 240, 375}};
    if (n < 1 || n > 3 || i < 0 || i >= n) return 210;
    return kRows[n - 1][i];
}

// Rounds k up to whole groups, so a new batch starts after those already queued: k = 4 takes two
// groups and gives 240.
int32_t gNoticeStartDelay(int32_t k) { return k <= 0 ? 0 : (k + 2) / 3 * kNoticeGroupFrames; }

bool gAreStoryGoalsMet() {
    static constexpr int32_t kGoals[29] = {1099, 1151, 1153, 1155, 1157, 1159, 1161, 1171, 1173, 1175,
                                           1212, 1214, 1216, 1218, 1220, 1222, 1224, 1226, 1228, 1230,
                                           1232, 1234, 1236, 1238, 1240, 1242, 1244, 1246, 1248};
    for (int32_t f : kGoals) {
        if (!Flag(f)) return false;
    }
    return true;
}

int32_t gFieldUnlockNotices(int32_t) {
    stcNoticeList list;
    NoticeStoryTable(list);
    NoticeWorkWords(list);
    NoticeShow(list);
    return list.mCount;
}

// Announces the classes between mClassesShown and the unlocked count, in groups of three. With k
// above 0 the result brings the caller's sum to 6, so the names after it start at 240 frames; with
// k = 0 it returns 1 and they start at 120.
int32_t gFieldClassNotices(int32_t k) {
    const stcGameWork& gw = g_GameWork;
    const int32_t count = std::min<int32_t>(gw.unlockBytes[0], 64);
    if (g_UnlockNotices.mClassesShown >= count) return 0;
    const stcFieldScreenHooks& hooks = gFieldScreenHooks();
    const int32_t first = g_UnlockNotices.mClassesShown;
    const int32_t total = count - first;
    int32_t delay = gNoticeStartDelay(k);
    for (int32_t g = 0; g * 3 < total; ++g) {
        const int32_t n = std::min(3, total - g * 3);
        for (int32_t i = 0; i < n; ++i) {
            hooks.mCharaTypePopup(gNoticeGroupY(i, n), gw.unlockWords[first + g * 3 + i], delay);
        }
        gEffectDelayedSE(25, g_DefaultSeVolume, 0, delay);
        delay += kNoticeGroupFrames;
    }
    g_UnlockNotices.mClassesShown = static_cast<uint8_t>(count);
    return k <= 0 ? 1 : 6 - k;
}

int32_t gFieldNamePopups(int32_t k) {
    const int32_t count = std::min<int32_t>(g_GameWork.g_UnlockedClassCount, kUnlockedCapacity);
    const int32_t r = count - g_UnlockNotices.mCharactersShown;
    // While flag 162 is clear, new names are marked as shown without a pop-up, so they do not all
    // appear when the flag is set later.
    if (r <= 0 || !Flag(162)) {
        g_UnlockNotices.mCharactersShown = static_cast<uint16_t>(std::max(count, 0));
        return 0;
    }
    const int32_t first = g_UnlockNotices.mCharactersShown;
    const int32_t shown = std::min(r, 3);
    const int32_t delay = gNoticeStartDelay(k);
    for (int32_t i = 0; i < shown; ++i) gFieldScreenHooks().mCharaNamePopup(gNoticeGroupY(i, shown), first + i, delay);
    gEffectDelayedSE(25, g_DefaultSeVolume, 0, delay);
    // Up to three names show at once and the rest go to the queue mode. With 10 unlocked and 2
    // shown, indices 2-4 appear now and 5-9 are queued. The queue takes at most 64, the size of
    // g_FieldPopupList.
    if (r > shown) {
        const int32_t rest = std::min(r - shown, 64);
        for (int32_t i = 0; i < rest; ++i) g_FieldPopupList[i] = first + shown + i;
        g_FieldPopupCount = rest;
        g_FieldPopupNext = 0;
        gSetFieldMode(kFieldModeNamePopups);
    }
    g_UnlockNotices.mCharactersShown = static_cast<uint16_t>(count);
    return shown;
}
