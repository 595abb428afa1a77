// The unit magic and skill menus and the skill equip screen driven frame by
// frame: moving and exchanging entries, passive 481's single magic, HP kept
// at zero, the facility's next-character answer, fixed entries refused.

#include "game/add/pc/unit_magic_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/skill_equip_screen.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/kit/system/language_info.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace {

using Sounds = std::vector<int32_t>;

// Each test starts with a character who has two passive slots, the first holding innate skill 500
// and the second free, two learned passives (501 and 503) and four magics. A second, cleared
// roster entry stands beside it.
class UnitSkillScreens : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        sound.start({1, 2, 3, 4, 9});
        gBuildExpTable();
        classRows = fixtures::MakePlainMember({fixtures::ClassGrowthRow(1, 100)});
        ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classRows.data(), classRows.size(), "char.dat"));
        // 481 marks the single magic; 500 can be raised (first value 40).
        fixtures::RowBytes raised = fixtures::SkillRow(503, 1);
        // Of the two learned skills only 503 gets a first value, so the equip screen must refuse
        // 501 and accept 503.
        raised.u32(0, 40);
        skillRows = fixtures::MakePlainMember({fixtures::SkillRow(481, 1), fixtures::SkillRow(500, 1),
                                               fixtures::SkillRow(501, 1), fixtures::SkillRow(502, 1), raised});
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, skillRows.data(), skillRows.size(), "mskill.dat"));
        // The text language is a global setting, so the old value is kept here and put back in
        // TearDown.
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        stcCharaRecord& c = g_GameWork.roster[0];
        c.mClear();
        std::snprintf(c.name, sizeof c.name, "Learner");
        c.level = 5;
        c.linkPartner[0] = c.linkPartner[1] = -1;
        c.equippedPassiveSlots = 2;
        c.equippedPassive[0] = 500;  // innate: fixed
        c.learnedPassive[0] = 501;
        c.learnedPassive[1] = 503;
        c.classMagicSlots = 4;
        c.classMagicSlotsBase = 4;
        // Gives the ids 10010, 10020, 10030 and 10040.
        for (int32_t i = 0; i < 4; ++i) c.classMagic[i] = static_cast<uint16_t>(10010 + 10 * i);
        // The arrays were written directly, which leaves the stored counts behind, so both kinds
        // are recounted. Tests that change equippedPassive by hand do the same for list 0.
        gRecountSkillLists(&c, 0);
        gRecountSkillLists(&c, 1);
        g_GameWork.rosterCount = 2;
        g_GameWork.roster[1].mClear();
        g_FieldMenuState = {};
        g_FieldMenuChara = 0;
    }
    void TearDown() override {
        g_GameWork.roster[0].mClear();
        g_GameWork.roster[1].mClear();
        g_GameWork.rosterCount = 0;
        g_FieldMenuState = {};
        g_CharacterDat.mClear();
        g_SkillDat.mClear();
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
        sound.stop();
        PcScreenTest::TearDown();
    }
    stcCharaRecord& Chara() { return g_GameWork.roster[0]; }
    // Feeds the input only. The test then calls the menu it wants, and that call must follow
    // before the next Press.
    void Press(std::initializer_list<int32_t> buttons) {
        for (int32_t b : buttons) press(b);
        poll();
    }
    // Taking the sounds also empties the list, so tests call this and drop the result to keep
    // earlier sounds out of the next comparison.
    Sounds Heard() { return gamesound::EffectSound::takeStarted(); }

    gamesound::EffectSound sound;
    std::vector<uint8_t> classRows, skillRows;
    uint32_t savedLanguage = 0;
};

// With 481 equipped, leaving the menu cuts the slots from 4 to 1 and clears entries 1 to 3, while
// classMagicSlotsBase stays at 4. Once 481 is gone, the next leave takes the count back from that
// base.
TEST_F(UnitSkillScreens, Passive481KeepsOneMagicAndTheCountComesBackLater) {
    Chara().equippedPassive[1] = 481;
    gRecountSkillLists(&Chara(), 0);
    Press({g_CancelButton});
    EXPECT_EQ(gUnitMagicMenu(nullptr, 1, &Chara(), nullptr), 1);
    EXPECT_EQ(Chara().classMagicSlots, 1);
    EXPECT_EQ(Chara().classMagicSlotsBase, 4);
    EXPECT_EQ(Chara().classMagic[0], 10010);
    for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(Chara().classMagic[i], 0) << i;

    Chara().equippedPassive[1] = 0;
    gRecountSkillLists(&Chara(), 0);
    Heard();
    Press({g_CancelButton});
    EXPECT_EQ(gUnitMagicMenu(nullptr, 1, &Chara(), nullptr), 1);
    EXPECT_EQ(Chara().classMagicSlots, 4) << "the saved count is restored";
}

// Button 6 moves the entry under the cursor: its equipped place becomes 0 and the id must turn up
// in the other list. gFindSkillId answers -1 when an id is not found.
TEST_F(UnitSkillScreens, TransferMovesAnEntryBetweenTheLists) {
    Press({6});
    gUnitMagicMenu(nullptr, 1, &Chara(), nullptr);
    EXPECT_EQ(Heard(), Sounds{1});
    EXPECT_EQ(Chara().classMagic[0], 0);
    EXPECT_NE(gFindSkillId(1, 1, &Chara(), 10010), -1);
}

// The first press picks the entry up (mode 1) and the second puts it down on the same place (mode
// 0). The magic stays where it was, yet the sound must still play.
TEST_F(UnitSkillScreens, PlacingAnEntryOnItselfStillSounds) {
    Press({g_DecideButton});
    gUnitMagicMenu(nullptr, 1, &Chara(), nullptr);
    EXPECT_EQ(g_FieldMenuState.mMode, 1);
    Heard();
    Press({g_DecideButton});
    gUnitMagicMenu(nullptr, 1, &Chara(), nullptr);
    EXPECT_EQ(Heard(), Sounds{1});
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
    EXPECT_EQ(Chara().classMagic[0], 10010);
}

TEST_F(UnitSkillScreens, ZeroHpStaysZeroAfterAChange) {
    // An item whose HP effect (row effect type 17, -10 %) holds the
    // recalculated HP at 1 or more.
    Chara().equip[2].itemId = 800;
    Chara().equip[2].kind = 12;
    Chara().equip[2].rowBytes[2] = 17;
    // The effect value is a signed number kept in an unsigned byte, so -10 is stored as 246.
    Chara().equip[2].rowBytes[0] = static_cast<uint8_t>(-10);
    Chara().stat[0] = 50;
    gInstallGameHooks();  // the real recalculation
    // HP is set to zero only after the item and stat are in place, so the recalculation has every
    // reason to raise it and the zero must still survive.
    Chara().hp = 0;
    gRecalcAfterSkillChange(&Chara(), nullptr);
    EXPECT_EQ(Chara().hp, 0);
    // Through the skill screen: equipping into the free slot.
    g_FieldMenuState.mSlotCursor = 1;
    Press({g_DecideButton});
    gUnitSkillMenu(3, &Chara(), nullptr);
    Press({g_DecideButton});
    gUnitSkillMenu(3, &Chara(), nullptr);
    EXPECT_EQ(Chara().equippedPassive[1], 501);
    EXPECT_EQ(Chara().hp, 0);
    gRemoveGameHooks();
}

// Skills 603-605 act on the whole squad: taking one off outside a battle
// recomputes every roster character of the same squad, and no other.
TEST_F(UnitSkillScreens, TakingOffASquadSkillRecomputesTheSquad) {
    // Static so that the lambda can use it without a capture, which a plain function pointer
    // requires. It is cleared first because it outlives a single run of the test.
    static std::vector<const stcCharaRecord*> recomputed;
    recomputed.clear();
    auto* const savedHook = g_RecalcCharacterHook;
    g_RecalcCharacterHook = [](stcCharaRecord* record, int32_t, int32_t) { recomputed.push_back(record); };
    g_GameWork.rosterCount = 3;
    g_GameWork.roster[2].mClear();
    // Entries 0 and 1 share squad 1 and entry 2 is in squad 2, so the hook must see entry 1 and
    // must not see entry 2.
    Chara().squadFlag = 1;
    g_GameWork.roster[1].squadFlag = 1;
    g_GameWork.roster[2].squadFlag = 2;
    Chara().equippedPassive[1] = 604;
    gRecountSkillLists(&Chara(), 0);
    g_FieldMenuState.mSlotCursor = 1;
    Press({9});
    gUnitSkillMenu(3, &Chara(), nullptr);
    // The hook is a global that TearDown does not restore, so it has to be put back here.
    g_RecalcCharacterHook = savedHook;
    EXPECT_EQ(Chara().equippedPassive[1], 0);
    EXPECT_NE(std::find(recomputed.begin(), recomputed.end(), &g_GameWork.roster[1]), recomputed.end());
    EXPECT_EQ(std::find(recomputed.begin(), recomputed.end(), &g_GameWork.roster[2]), recomputed.end());
    // TearDown clears only roster entries 0 and 1, so the third one is cleared by the test that
    // used it.
    g_GameWork.roster[2].mClear();
}

TEST_F(UnitSkillScreens, TheFacilityModeAsksForTheNextCharacterSilently) {
    // The legend's next-character text after text 10057 (widths of empty
    // texts: the click lands at the text's left edge).
    mouseAt(922 - 339, 280, kMouseLeftPress, false);
    poll();
    // The answer 2 only asks for the next character. The menu leaves g_FieldMenuChara alone, so
    // changing it is up to the caller.
    EXPECT_EQ(gUnitSkillMenu(2, &Chara(), nullptr), 2);
    EXPECT_TRUE(Heard().empty());
    mouseIdle();
    EXPECT_EQ(g_FieldMenuChara, 0);
}

TEST_F(UnitSkillScreens, TheInnateSlotIsNotTakenOff) {
    Press({9});
    EXPECT_EQ(gUnitSkillMenu(3, &Chara(), nullptr), 0);
    EXPECT_EQ(Heard(), Sounds{4});
    EXPECT_EQ(Chara().equippedPassive[0], 500);

    // Starts at -1 to show that the equip screen reports the skill under the cursor even when it
    // refuses the press.
    int32_t skill = -1;
    Press({9});
    EXPECT_EQ(gSkillEquipStep(&Chara(), nullptr, &skill), 0);
    EXPECT_EQ(Heard(), Sounds{4});
    EXPECT_EQ(skill, 500);
    EXPECT_EQ(Chara().equippedPassive[0], 500);
}

TEST_F(UnitSkillScreens, TheSkillScreenEquipsFromTheLearnedList) {
    g_FieldMenuState.mSlotCursor = 1;
    Press({g_DecideButton});
    gUnitSkillMenu(3, &Chara(), nullptr);
    EXPECT_EQ(g_FieldMenuState.mMode, 1);
    Heard();
    Press({g_DecideButton});
    gUnitSkillMenu(3, &Chara(), nullptr);
    EXPECT_EQ(Heard(), Sounds{1});
    EXPECT_EQ(Chara().equippedPassive[1], 501);
    // The free slot had nothing to give back, so the learned entry is left at 0.
    EXPECT_EQ(Chara().learnedPassive[0], 0);
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
}

TEST_F(UnitSkillScreens, TheEquipScreenChoosesOnlySkillsThatCanBeRaised) {
    int32_t skill = -1;
    // Mode 1 starts in the learned list, with the cursor on its first entry, 501.
    g_FieldMenuState.mMode = 1;
    Press({g_DecideButton});
    EXPECT_EQ(gSkillEquipStep(&Chara(), nullptr, &skill), 0) << "501 has no value to raise";
    EXPECT_EQ(skill, 501);
    EXPECT_EQ(Heard(), Sounds{4});
    // Button 1 moves down to 503. Deciding there returns 2, where a refused press returns 0.
    Press({1});
    gSkillEquipStep(&Chara(), nullptr, &skill);
    Heard();
    Press({g_DecideButton});
    EXPECT_EQ(gSkillEquipStep(&Chara(), nullptr, &skill), 2);
    EXPECT_EQ(skill, 503);
    EXPECT_EQ(Heard(), Sounds{1});
    // An empty learned entry.
    g_FieldMenuState.mSubCursor = 5;
    Press({g_DecideButton});
    EXPECT_EQ(gSkillEquipStep(&Chara(), nullptr, &skill), 0);
    EXPECT_EQ(skill, 0);
    EXPECT_EQ(Heard(), Sounds{4});
}

TEST_F(UnitSkillScreens, LeavingPutsSurplusEquippedSkillsBack) {
    // With two slots only indexes 0 and 1 count as equipped, so index 4 is surplus. On leaving,
    // 502 must move to the learned list and not simply vanish.
    Chara().equippedPassive[4] = 502;  // past the two slots
    Press({g_CancelButton});
    // The skill pointer may be null when leaving, since this call passes none and still gets 1.
    EXPECT_EQ(gSkillEquipStep(&Chara(), nullptr, nullptr), 1);
    EXPECT_EQ(Chara().equippedPassive[4], 0);
    EXPECT_NE(gFindSkillId(0, 1, &Chara(), 502), -1);
}

}  // namespace
