// The enhancement room (task 38): set-up, the room's one-entry menu, the
// character list with its detail panel, and the confirmation.

#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/screens/facility/enhancement_room.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/records/randommap/chara_floor_record.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_list.h"

// Holds a whole visit and outlives it, so gEnhancementRoomTask puts mState back to 0 on entry and
// the set-up refills the lists before another state reads them.
stcEnhancementRoom g_EnhancementRoom;

// The five level bytes: bytes 11-15 of the battle bytes (4485-4489).
static_assert(offsetof(stcCharaRecord, battleBytes) == 4474 && sizeof(stcCharaRecord::battleBytes) >= 16);

namespace {

// One row per kind. Levels 0 to cap can be raised, so the price table picked by tableB needs cap +
// 1 entries: cap 1 goes with the two of kEnhTableA, cap 24 with the 25 of kEnhTableB.
struct stcEnhancementKind {
    int32_t levelByte;  // index into the battle bytes
    int32_t cap;        // the highest level that may still be raised
    bool tableB;
    int32_t bonus;  // 0 none, else the record byte added on display
    bool bonusSigned;
    uint32_t menuText, listTitle, detailTitle, detailLevel, menuHelp, listHelp, doneText, refusal, question;
};
// The row number is the kind that gEnhancementKindOfRoom returns, so reordering rows means
// changing that switch too. The level bytes don't follow the row order: kind 3 uses byte 11, kind
// 0 byte 12.
constexpr stcEnhancementKind kEnhKinds[kEnhancementKinds] = {
    {12, 1, false, 4426, false, 10422, 50264, 50029, 60014, 40149, 40150, 20217, 20218, 10429},
    {13, 24, true, 4424, true, 10423, 50263, 50028, 60013, 40100, 40101, 20125, 20126, 10430},
    {14, 1, false, 4431, false, 10424, 50267, 50035, 60018, 40278, 40279, 20370, 20371, 10431},
    {11, 1, false, 4428, false, 10425, 50261, 50036, 60019, 40040, 40041, 20063, 20064, 10432},
    {15, 24, true, 0, false, 10426, 50262, 50022, 60011, 40074, 40075, 20082, 20083, 10433},
};
constexpr int32_t kEnhTableA[2] = {5000, 50000};
// Indexed by the level before the raise: 0 to 1 costs 2000, 24 to 25 costs 48000.
constexpr int32_t kEnhTableB[25] = {2000,  4000,  6000,  8000,  10000, 12000, 14000, 16000, 18000,
                                    20000, 20000, 22000, 24000, 26000, 28000, 30000, 32000, 34000,
                                    36000, 38000, 40000, 42000, 44000, 46000, 48000};
constexpr int32_t kEnhRows = 7;
// Must agree with EnhDrawList, whose first row is drawn at y 79 in a window 308 wide from x 588;
// otherwise clicks land on the wrong row.
constexpr stcFacilityListArea kEnhListArea = {588, 79, 308, 896};

stcEnhancementRoom& Room() { return g_EnhancementRoom; }
uint32_t EnhLanguage() { return gGetLanguageInfo()->mTextLanguage; }
stcCharaRecord* EnhChara(int32_t rosterIndex) {
    return rosterIndex >= 0 && rosterIndex < 64 ? g_GameWork.mGetCharacter(rosterIndex) : nullptr;
}
// A null character reads as level 0, so callers that spend points have to test the record
// themselves.
int32_t EnhLevelOf(stcCharaRecord* chara, int32_t kind) {
    const uint8_t* level = gEnhancementLevel(chara, kind);
    return level != nullptr ? *level : 0;
}
// mSelected is a position in the kind's list, not a roster index; mLists turns it into one.
stcCharaRecord* EnhSelectedChara() {
    const stcEnhancementRoom& r = Room();
    const int32_t kind = r.mKind % kEnhancementKinds;
    if (r.mSelected < 0 || r.mSelected >= r.mCounts[kind]) return nullptr;
    return EnhChara(r.mLists[kind][r.mSelected]);
}
// The entry is the scroll top plus the row on screen: top 5 with cursor 2 is entry 7. An empty
// list gives null.
stcCharaRecord* EnhCursorChara() {
    const stcEnhancementRoom& r = Room();
    const int32_t kind = r.mKind % kEnhancementKinds;
    const int32_t e = r.mListTop + r.mListCursor;
    if (e < 0 || e >= r.mCounts[kind]) return nullptr;
    return EnhChara(r.mLists[kind][e]);
}

void EnhRemainingWindow() {
    const stcEnhancementRoom& r = Room();
    const bool korean = EnhLanguage() == 3;
    gDrawWindowFrame(korean ? 676 : 700, 437, 30, korean ? 236 : 212, 40, 7);
    char text[96];
    gFormatMessageV(text, sizeof text, gFacilityText(60347), int32_t(r.mLimit) - int32_t(r.mBought));
    gDrawText((korean ? 676 : 700) + 10, 443, 20, g_UiColorBase, text, 7, 0);
}

// A popup blocks the input but not the drawing, and input comes first so that a cursor move shows
// in the same frame.
void EnhMenuStep() {
    stcEnhancementRoom& r = Room();
    const int32_t entries = r.mMenuCount;
    if (!gFacilityPopupShown()) {
        for (int32_t button : {3, 1}) {
            if (entries <= 0 || !gFacilityPressedOrHeld(button)) continue;
            const int32_t before = r.mMenuCursor;
            r.mMenuCursor = button == 3 ? (r.mMenuCursor + entries - 1) % entries : (r.mMenuCursor + 1) % entries;
            // An edge is the end the button moves toward, so wrapping past it doesn't count: with
            // 3 entries, up from 1 to 0 resets the buttons, up from 0 to 2 doesn't.
            const bool edge = entries == 1 || (button == 3 && r.mMenuCursor == 0) ||
                              (button == 1 && r.mMenuCursor == entries - 1);
            if (edge) gResetButtonStates();
            if (entries > 1 && before != r.mMenuCursor) gPlaySe(2);
        }
        bool click = false;
        for (int32_t i = 0; i < entries; ++i) {
            // Rows stack upward from a fixed bottom at 431: one entry starts at 403, two start at
            // 375. The drawing below repeats this formula, and both must change together.
            const int32_t y0 = 431 - 28 * entries + 28 * i;
            if (!gFacilityPointerIn(700, y0, 912, y0 + 28)) continue;
            if (i != r.mMenuCursor) gPlaySe(2);
            r.mMenuCursor = i;
            click = gFacilityMouse(kFacilityLeftPress);
        }
        if (gFacilityCancelled()) {
            gDisableInputThisFrame();
            gStopAllSe();
            gPlaySe(3);
            gSetGameFlag(2307);
            // Undoes the mode 2 chosen by gEnhancementRoomSetup before script 10 is started.
            gSetDirectionInputMode(1);
            gStartScript(10, nullptr);
        } else if ((gFacilityDecided() || click) && entries > 0) {
            gDisableInputThisFrame();
            const int32_t kind = r.mMenuKinds[r.mMenuCursor % entries] % kEnhancementKinds;
            // An entry opens only with someone in its list and an enhancement left. mKind has to
            // be set along with state 2, because the list code picks its arrays by it.
            if (r.mCounts[kind] > 0 && r.mBought < r.mLimit) {
                gPlaySe(1);
                r.mListCursor = 0;
                r.mListTop = 0;
                r.mKind = static_cast<uint8_t>(kind);
                r.mState = 2;
            } else {
                // With an enhancement left, the refusal can only mean an empty list, so the kind's
                // own text is shown; otherwise the visit's limit is used up.
                if (r.mBought < r.mLimit) {
                    gFacilityMessage(164, 150, g_UiColorRed, gFacilityText(kEnhKinds[kind].refusal), gFacilityText(20071));
                } else {
                    gFacilityMessage(164, 150, g_UiColorRed, gFacilityText(20287), gFacilityText(20255));
                }
                gPlaySe(4);
            }
        }
    }
    DrawFacilityCaption(3, 35, 20);
    EnhRemainingWindow();
    const int32_t h = 28 * entries + 12;
    gDrawWindowFrame(700, 437 - h, 30, 212, h, 7);
    for (int32_t i = 0; i < entries; ++i) {
        const int32_t kind = r.mMenuKinds[i] % kEnhancementKinds;
        const bool open = r.mCounts[kind] > 0 && r.mBought < r.mLimit;
        gDrawText(734, 431 - 28 * entries + 28 * i, 20, open ? g_UiColorBase : g_UiColorShade,
                  gFacilityText(kEnhKinds[kind].menuText), 7, 0);
    }
    if (entries > 0) {
        gDrawCursorArrow(710, 431 - 28 * entries + 28 * r.mMenuCursor, 10, 1);
        gFacilityHelp(gFacilityText(kEnhKinds[r.mMenuKinds[r.mMenuCursor % entries] % kEnhancementKinds].menuHelp));
    }
}

// The level is read from the record each frame, so right after a purchase the panel already shows
// the raised level and the price of the next one.
void EnhInfoPanel(stcCharaRecord* chara) {
    if (chara == nullptr) return;
    const stcEnhancementRoom& r = Room();
    const int32_t kind = r.mKind % kEnhancementKinds;
    const stcEnhancementKind& k = kEnhKinds[kind];
    const uint32_t language = EnhLanguage();
    gDrawWindowFrame(48, 73, 30, language == 3 ? 524 : 500, 152, 7);
    const int32_t right = language == 2 || language == 3 ? 322 : 298;
    const int32_t level = EnhLevelOf(chara, kind);
    int32_t bonus = 0;
    if (k.bonus != 0) {
        // k.bonus is an offset from the start of the record, not into battleBytes. A signed kind
        // can lower the shown level: byte 0xFF counts as -1. Prices and caps use the level without
        // the bonus.
        const uint8_t byte = reinterpret_cast<const uint8_t*>(chara)[k.bonus];
        bonus = k.bonusSigned ? int32_t(int8_t(byte)) : int32_t(byte);
    }
    char text[128];
    gDrawText(58, 79, 20, g_UiColorBase, gFacilityText(k.detailTitle), 7, 0);
    gDrawText(right, 79, 20, g_UiColorBase, gFacilityText(80884), 7, 0);
    gFormatMessageV(text, sizeof text, gFacilityText(k.detailLevel), level + bonus);
    gDrawText(58, 107, 20, g_UiColorBase, text, 7, 0);
    gFormatMessageV(text, sizeof text, gFacilityText(500047), level);
    gDrawText(right, 107, 20, g_UiColorBase, text, 7, 0);
    gDrawText(58, 163, 20, g_UiColorBase, gFacilityText(500045), 7, 0);
    gDrawText(right, 163, 20, g_UiColorBase, gFacilityText(500046), 7, 0);
    gFormatMessageV(text, sizeof text, gFacilityText(60010), gEnhancementPrice(kind, level));
    gDrawText(58, 191, 20, g_UiColorBase, text, 7, 0);
    if (chara->points >= 9999999) {
        gDrawText(right, 191, 20, g_UiColorBase, gFacilityText(10031), 7, 0);
    } else {
        gFormatMessageV(text, sizeof text, gFacilityText(60009), chara->points);
        gDrawText(right, 191, 20, g_UiColorBase, text, 7, 0);
    }
}

// Serves both the list and the confirmation; confirming moves the panel from the character under
// the cursor to the one in mSelected. An empty list returns after its title, before an entry is
// read.
void EnhDrawList(int32_t rows, bool confirming) {
    const stcEnhancementRoom& r = Room();
    const int32_t kind = r.mKind % kEnhancementKinds;
    const int32_t count = r.mCounts[kind];
    const char* title = gFacilityText(count == 0 ? 50187 : kEnhKinds[kind].listTitle);
    const int32_t width = gGetTextWidth(title, 1.0f) + 20;
    gDrawWindowFrame((940 - width) / 2, 27, 30, width, 40, 7);
    gDrawText((940 - width) / 2 + 10, 33, 20, g_UiColorBase, title, 7, 0);
    if (count == 0) return;
    const int32_t n = count < rows ? count : rows;
    gDrawWindowFrame(588, 73, 30, 308, 28 * n + 12, 7);
    // The second test matters in the confirmation, which asks for 8 rows over a top chosen for 7:
    // with 20 entries and top 13, i = 7 would read entry 20.
    for (int32_t i = 0; i < n && r.mListTop + i < count; ++i) {
        const int32_t e = r.mListTop + i;
        const bool lit = confirming ? r.mShown[kind][e] != 0 : r.mEligible[kind][e] != 0;
        const int32_t type = i == r.mListCursor ? 3 : (lit ? 0 : -1);
        gFacilityWidgetHooks().mDrawCharaName(598, 79 + 28 * i, 20, EnhChara(r.mLists[kind][e]), type);
    }
    gDrawCursorArrow(588, 79 + 28 * r.mListCursor, 10, 1);
    gFacilityWidgetHooks().mDrawScrollArrows(588, 73, 308, 28 * n + 12, r.mListTop, rows, count);
    EnhRemainingWindow();
    stcCharaRecord* chara = confirming ? EnhSelectedChara() : EnhCursorChara();
    gFacilityWidgetHooks().mDrawCharaNameClassLine(48, 281, chara);
    EnhInfoPanel(chara);
    gFacilityHelp(gFacilityText(kEnhKinds[kind].listHelp));
}

void EnhListStep() {
    stcEnhancementRoom& r = Room();
    const int32_t kind = r.mKind % kEnhancementKinds;
    const int32_t count = r.mCounts[kind];
    // gFacilityListStep takes int16_t references while the room keeps int32_t, hence the copies.
    // They are written back before the result is looked at, since deciding computes the entry from
    // them.
    int16_t row = static_cast<int16_t>(r.mListCursor), top = static_cast<int16_t>(r.mListTop);
    const int32_t result = gFacilityListStep(row, top, count, kEnhRows, kEnhListArea);
    r.mListCursor = row;
    r.mListTop = top;
    if (result == kFacilityListCancel) {
        gPlaySe(3);
        r.mState = 1;
        r.mSetupStep = 0;
        r.mMenuCursor = 0;
    } else if (result == kFacilityListDecide && count > 0) {
        const int32_t e = r.mListTop + r.mListCursor;
        stcCharaRecord* chara = EnhChara(r.mLists[kind][e]);
        const int32_t price = gEnhancementPrice(kind, EnhLevelOf(chara, kind));
        // The null test has to stay first, as chara->points is read at the end of the same
        // condition. The price above copes with null because that reads as level 0.
        if (chara == nullptr || r.mEligible[kind][e] == 0 || r.mBought >= r.mLimit || chara->points < uint32_t(price)) {
            gFacilityMessage(164, 90, g_UiColorRed, gFacilityText(20184));
            gPlaySe(4);
        } else {
            gPlaySe(1);
            r.mSelected = static_cast<int16_t>(e);
            r.mState = 3;
            // If mDone were still set on entering state 3, EnhConfirmStep would treat the purchase
            // as made and go straight back to the menu.
            r.mDone = 0;
        }
    }
    // A frame that changed the state draws no list; the new state draws from the next frame.
    if (r.mState == 2) EnhDrawList(kEnhRows, false);
}

// A purchase spans several frames: "yes" pays, raises the level and sets mDone, the message popup
// then blocks input, and the first frame without a popup recalculates the character and returns to
// the menu. A refusal leaves mDone at 0, so the question is still open once its popup closes.
void EnhConfirmStep() {
    stcEnhancementRoom& r = Room();
    const int32_t kind = r.mKind % kEnhancementKinds;
    stcCharaRecord* chara = EnhSelectedChara();
    if (!gFacilityPopupShown()) {
        if (r.mDone != 0) {
            if (chara != nullptr) gRecalcCharacter(chara, 0, 0);
            r.mState = 1;
            r.mDone = 0;
            return;
        }
        // 358 is the x where text 10005 is drawn below; if one moves alone, the clickable parts no
        // longer lie on the words.
        const stcFacilityAnswer answer = gFacilityAnswer(358);
        if (answer.mNo) {
            gDisableInputThisFrame();
            gPlaySe(3);
            r.mState = 2;
            return;
        }
        if (answer.mYes) {
            gDisableInputThisFrame();
            uint8_t* level = gEnhancementLevel(chara, kind);
            const int32_t price = level != nullptr ? gEnhancementPrice(kind, *level) : 0;
            // The cap can't be left to the points test: past it gEnhancementPrice returns 0, which
            // any total covers. The points test in turn keeps the unsigned subtraction below from
            // wrapping.
            if (chara == nullptr || level == nullptr || *level > kEnhKinds[kind].cap || chara->points < uint32_t(price)) {
                gFacilityMessage(164, 90, g_UiColorRed, gFacilityText(20184));
                gPlaySe(4);
            } else {
                ++r.mBought;
                gPlaySe(52);
                chara->points -= uint32_t(price);
                ++*level;
                r.mShown[kind][r.mSelected] = 0;
                r.mDone = 1;
                char line1[160];
                std::snprintf(line1, sizeof line1, "%s%s", chara->name, gFacilityText(80865));
                gFacilityMessage(164, 150, g_UiColorBlue, line1, gFacilityText(kEnhKinds[kind].doneText));
            }
        }
    }
    EnhDrawList(8, true);
    if (r.mDone == 0) {
        gDrawWindowFrame(338, 176, 6, 284, 96, 7);
        gDrawText(406, 182, 5, g_UiColorBase, gFacilityText(kEnhKinds[kind].question), 7, 0);
        gDrawText(406, 210, 5, g_UiColorBase, gFacilityText(10428), 7, 0);
        gDrawText(358, 238, 5, g_UiColorBase, gFacilityText(10005), 7, 0);
    }
}

}  // namespace


// Rooms pair up by their last digit, but 3 and 4 are crossed: room 83 offers kind 3 and room 84
// kind 2.
int32_t gEnhancementKindOfRoom(int32_t room) {
    switch (room) {
        case 81: case 91: return 0;
        case 82: case 92: return 1;
        case 83: case 93: return 3;
        case 84: case 94: return 2;
        case 85: case 95: return 4;
        default: return -1;
    }
}

// Points into the record itself; EnhConfirmStep raises the level by writing through it.
uint8_t* gEnhancementLevel(stcCharaRecord* record, int32_t kind) {
    if (record == nullptr || kind < 0 || kind >= kEnhancementKinds) return nullptr;
    return &record->battleBytes[kEnhKinds[kind].levelByte];
}

// Takes the table's price for the current level and lowers it by d percent: kind 0 at level 0 with
// d = 15 costs 85 * 5000 / 100 = 4250. The bases are multiples of 1000, so the division is exact.
// A 0 can also mean that there is no price, so callers check the cap as well.
int32_t gEnhancementPrice(int32_t kind, int32_t level) {
    if (kind < 0 || kind >= kEnhancementKinds || level < 0) return 0;
    int32_t base;
    if (kEnhKinds[kind].tableB) {
        if (level >= 25) return 0;
        base = kEnhTableB[level];
    } else {
        if (level >= 2) return 0;
        base = kEnhTableA[level];
    }
    int32_t d = gRandomFloorPriceModifier();
    // Without the clamp a modifier above 100 would make the price negative, and one below 0 would
    // raise it.
    d = d < 0 ? 0 : (d > 100 ? 100 : d);
    return (100 - d) * base / 100;
}

// Fills the lists of all five kinds, though the menu offers at most one. In a room that offers
// none the menu stays empty and only cancelling has an effect.
int32_t gEnhancementRoomSetup() {
    stcEnhancementRoom& r = Room();
    gSetDirectionInputMode(2);
    r.mBought = 0;
    r.mLimit = 1;
    r.mMenuCount = 0;
    const int32_t kind = gEnhancementKindOfRoom(g_CurrentRoomId);
    if (kind >= 0) r.mMenuKinds[r.mMenuCount++] = static_cast<uint8_t>(kind);
    r.mState = 0;
    r.mMenuCursor = r.mMenuTop = 0;
    r.mListCursor = r.mListTop = 0;
    r.mKind = 0;
    for (int32_t k = 0; k < kEnhancementKinds; ++k) {
        r.mCounts[k] = 0;
        std::memset(r.mShown[k], 0, sizeof r.mShown[k]);
        const int32_t roster = g_GameWork.rosterCount < 0 ? 0 : (g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount);
        for (int32_t i = 0; i < roster; ++i) {
            stcCharaRecord* chara = g_GameWork.mGetCharacter(i);
            if (gGetCharacterLifeState(chara) == 2) continue;
            // With flag 2306 set only g_ExploredCharacter can be listed, so each list has at most
            // one entry.
            if (gCheckGameFlag(2306) != 0 && i != g_ExploredCharacter) continue;
            const int32_t position = r.mCounts[k];
            const bool eligible = EnhLevelOf(chara, k) < kEnhKinds[k].cap + 1;
            // The position doesn't advance for a character with no raise left, so the next one
            // overwrites its 0 and the entries below mCounts all hold 1.
            r.mEligible[k][position] = eligible ? 1 : 0;
            if (eligible) {
                r.mLists[k][r.mCounts[k]++] = static_cast<int16_t>(i);
                r.mShown[k][0] = 1;
            }
        }
    }
    return 0;
}

// A firstCall of 0 starts the visit over. The set-up takes a frame of its own, and the menu runs
// from the next one.
void gEnhancementRoomTask(int32_t firstCall) {
    stcEnhancementRoom& r = Room();
    if (firstCall == 0) {
        r.mState = 0;
        r.mSetupStep = 0;
    }
    gFacilityBackground();
    switch (r.mState) {
        case 0:
            if (gEnhancementRoomSetup() != -1) r.mState = 1;
            break;
        case 1: EnhMenuStep(); break;
        case 2: EnhListStep(); break;
        default: EnhConfirmStep(); break;
    }
    gFacilityDrawTail();
}
