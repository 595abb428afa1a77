#include "game/rt560e/screens/battle/turn_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/battle/intro_standins.h"
#include "tests/fixtures/database_writer.h"

namespace {

// Every text 10 pixels a byte.
int32_t TenPerByte(const char* text) { return static_cast<int32_t>(std::strlen(text)) * 10; }

class TurnStatus : public testing::Test {
protected:
    void SetUp() override {
        mSavedItem = g_GameWork.g_ItemWorldItem;
        mSavedMapType = g_GameWork.g_MapType;
        mSavedTurn = g_GameWork.battleTurn;
        mSavedLanguage = gGetOption(0);
        for (int32_t f : {3430, 3433, 3434, 3435, 3437, 3439}) gClearGameFlag(f);
        g_GameWork.g_ItemWorldItem.itemId = 0;
        g_GameWork.g_MapType = 3;
        g_GameWork.battleTurn = 1;
        gSetOption(0, 1);
        for (stcBattleTeam& t : g_BattleTeams) t.mUnitCount = 0;
        // Entries by id, as the game's file keeps them.
        mTexts = fixtures::MakeGameStringFile({{60054, 0, "%d/%d"}, {60113, 0, "%s"}, {60350, 0, "Turns left %d"},
                                                {60368, 0, "Pirates"}, {60422, 0, "F%d"}});
        gLoadGameText(mTexts.data(), mTexts.size());
    }
    void TearDown() override {
        for (int32_t f : {3433, 3434, 3437, 3439}) gClearGameFlag(f);
        g_GameWork.g_ItemWorldItem = mSavedItem;
        g_GameWork.g_MapType = mSavedMapType;
        g_GameWork.battleTurn = mSavedTurn;
        gSetOption(0, mSavedLanguage);
        gLoadGameText(nullptr, 0);
    }
    stcItemWork mSavedItem{};
    uint8_t mSavedMapType = 0;
    uint16_t mSavedTurn = 0;
    int32_t mSavedLanguage = 0;
    std::vector<uint8_t> mTexts;
};

TEST_F(TurnStatus, NoExploredItemDrawsNothing) {
    stcTurnStatusLayout l;
    gLayoutTurnStatus(&l, TenPerByte);
    EXPECT_EQ(l.mRows, 0);
    EXPECT_EQ(gDrawTurnStatus(), 0);
    gLayoutTurnStatusAlt(&l, TenPerByte);
    EXPECT_EQ(l.mRows, 0);
}

TEST_F(TurnStatus, APirateBattleShowsTurnsLeftAndCappedCounts) {
    g_GameWork.g_ItemWorldItem.itemId = 12;
    gPutGameFlag(3439, 1);
    g_BattleWork.g_ChrHeaderParam = 9;
    g_GameWork.battleTurn = 9;
    g_BattleTeams[2].mUnitCount = 1500;
    g_BattleTeams[1].mUnitCount = 7;
    stcTurnStatusLayout l;
    gLayoutTurnStatus(&l, TenPerByte);
    EXPECT_EQ(l.mRows, 4);
    EXPECT_EQ(l.mHeight, 124);
    EXPECT_STREQ(l.mText[0], "Pirates");
    EXPECT_STREQ(l.mText[1], "") << "the second row stays empty";
    EXPECT_STREQ(l.mText[2], "Turns left 1") << "turn 9 of 9";
    EXPECT_STREQ(l.mText[3], "999/7") << "counts above 999 show as 999";
    EXPECT_EQ(l.mWidth, 188);
    // Languages 0 and 2 widen the window to the turns-left row: 12 bytes,
    // 120 + 20 pixels, below the minimum; 14 bytes with 255 turns left.
    gSetOption(0, 0);
    gLayoutTurnStatus(&l, TenPerByte);
    EXPECT_EQ(l.mWidth, 188);
    g_BattleWork.g_ChrHeaderParam = 255;
    g_GameWork.battleTurn = 1;
    mTexts = fixtures::MakeGameStringFile({{60054, 0, "%d/%d"}, {60350, 0, "Turns left in this battle: %d"}});
    gLoadGameText(mTexts.data(), mTexts.size());
    gLayoutTurnStatus(&l, TenPerByte);
    EXPECT_STREQ(l.mText[2], "Turns left in this battle: 255");
    EXPECT_EQ(l.mWidth, 320);
}

TEST_F(TurnStatus, ACharacterFloorNamesTheExploredCharacter) {
    g_GameWork.g_ItemWorldItem.itemId = 12;
    g_GameWork.g_MapType = 5;
    const uint8_t savedExplored = g_ExploredCharacter;
    const stcCharaRecord savedRecord = g_GameWork.roster[2];
    g_ExploredCharacter = 2;
    std::strcpy(g_GameWork.roster[2].name, "Ayla");
    stcTurnStatusLayout l;
    gLayoutTurnStatus(&l, TenPerByte);
    EXPECT_EQ(l.mRows, 2);
    EXPECT_STREQ(l.mText[0], "Ayla");
    g_GameWork.roster[2] = savedRecord;
    g_ExploredCharacter = savedExplored;
}

// Under flag 3434 the turns left count down to the game work's second turn
// limit, and the floor event on show opens the event window with its title
// and its kind's text.
TEST_F(TurnStatus, TheSpecialFloorShowsItsSecondTurnLimitAndItsEvent) {
    mTexts = fixtures::MakeGameStringFile({{10208, 0, "Floor"}, {10253, 0, "Event"}, {10254, 0, "Event 2"},
                                            {50090, 0, "Trial"}, {50143, 0, "Gold"}, {60365, 0, "Left %d"},
                                            {60420, 0, "L%d"}, {60460, 0, "Power %d"}});
    gLoadGameText(mTexts.data(), mTexts.size());
    g_GameWork.g_ItemWorldItem.itemId = 12;
    gPutGameFlag(3434, 1);
    g_GameWork.battleTurn = 3;
    g_GameWork.reserveA[kSecondTurnLimitAt] = 7;  // the saved byte, as a load leaves it
    stcTurnStatusLayout l;
    gLayoutTurnStatusAlt(&l, TenPerByte);
    EXPECT_STREQ(l.mText[1], "Left 5") << "turns 3 to 7";
    EXPECT_EQ(l.mRows, 2);
    // No limit (0, or a signed byte below it, as no floor sets it): the
    // turns-left row is left out rather than counting below zero.
    for (int8_t none : {int8_t{0}, int8_t{-1}}) {
        g_SecondTurnLimit = none;
        gLayoutTurnStatusAlt(&l, TenPerByte);
        EXPECT_EQ(l.mRows, 1) << int{none};
        EXPECT_EQ(l.mHeight, 40) << int{none};
        EXPECT_STREQ(l.mText[1], "") << int{none};
    }
    g_SecondTurnLimit = 7;

    const struct {
        stcFloorEventShow show;
        bool window;
        const char* title;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0}, false, "", ""},
        {{3, 0, 1, 0}, true, "Event", "Gold"},
        {{5, 40, 1, 1}, true, "Event 2", "Power 40"},
        {{3, 0, 0, 1}, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show.mKind);
        g_FloorEventShow = c.show;
        gLayoutTurnStatus(&l, TenPerByte);
        EXPECT_STREQ(l.mText[0], "Floor");
        EXPECT_EQ(l.mEventWindow, c.window);
        EXPECT_STREQ(l.mEventText[0], c.title);
        EXPECT_STREQ(l.mEventText[1], c.text);
    }
    g_FloorEventShow = {};
    g_SecondTurnLimit = 0;
}

// A crew raid's window (outside the special floor) names the item, its
// floor and free habit entries, then the turns left to the second turn
// limit; with no limit set the last row is left out and the window is one
// row shorter.
TEST_F(TurnStatus, TheRaidWindowCountsTurnsLeftOnlyUnderALimit) {
    mTexts = fixtures::MakeGameStringFile(
        {{60113, 0, "%s"}, {60209, 0, "Free %d"}, {60365, 0, "Left %d"}, {60422, 0, "F%d"}});
    gLoadGameText(mTexts.data(), mTexts.size());
    g_GameWork.g_ItemWorldItem.itemId = 12;
    std::strcpy(g_GameWork.g_ItemWorldItem.name, "Ax");
    g_GameWork.battleTurn = 2;
    const struct {
        int8_t limit;
        int32_t rows, height;
        const char* last;
    } cases[] = {{5, 4, 124, "Left 4"}, {1, 4, 124, "Left 0"}, {0, 3, 96, ""}, {-4, 3, 96, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.limit});
        g_SecondTurnLimit = c.limit;
        stcTurnStatusLayout l;
        gLayoutTurnStatusAlt(&l, TenPerByte);
        EXPECT_EQ(l.mRows, c.rows);
        EXPECT_EQ(l.mHeight, c.height);
        EXPECT_STREQ(l.mText[0], "Ax");
        EXPECT_STREQ(l.mText[3], c.last);
    }
    g_SecondTurnLimit = 0;
}

TEST_F(TurnStatus, Language3GivesTheFloorWindow168) {
    g_GameWork.g_ItemWorldItem.itemId = 12;
    std::strcpy(g_GameWork.g_ItemWorldItem.name, "Ax");
    gSetOption(0, 3);
    stcTurnStatusLayout l;
    gLayoutTurnStatus(&l, TenPerByte);
    EXPECT_EQ(l.mRows, 2);
    EXPECT_EQ(l.mWidth, 168);
    gSetOption(0, 1);
    gLayoutTurnStatus(&l, TenPerByte);
    EXPECT_EQ(l.mWidth, 144);
}

}  // namespace
