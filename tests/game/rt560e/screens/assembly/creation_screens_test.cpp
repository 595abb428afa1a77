// The creation and rebirth bills through the assembly menu's own states: the
// class choice's drum, the grade, variant, name and stat screens and the
// confirmation, driven by the program's buttons and the game's hooks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/bill_rules.h"
#include "game/rt560e/screens/assembly/class_choice.h"
#include "game/rt560e/screens/assembly/creation_screens.h"
#include "game/rt560e/screens/menu/name_entry.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace creation_screens_test {

using game_test::BoundTable;

constexpr int32_t kDecide = 8;
constexpr int32_t kCancel = 7;
constexpr int32_t kUp = 3, kDown = 1, kRight = 2;

std::vector<int32_t>* g_CsSounds = nullptr;

// Class rows of creation value 100 (grade 0 costs 10, grade 1 100); the
// classes of family 102 are monsters (category 1), so a reborn 1020 that
// becomes a 1010 must put its weapon away.
std::vector<uint8_t> ClassRows(const std::vector<uint16_t>& ids) {
    std::vector<fixtures::RowBytes> rows;
    for (uint16_t id : ids) {
        fixtures::RowBytes row = fixtures::ClassRow(id);
        fixtures::WithClassCreation(row, 100, 7, 0);
        if (id / 10 == 102) fixtures::WithClassCategory(row, 1);
        rows.push_back(row);
    }
    return fixtures::MakePlainMember(rows);
}

class CreationScreens : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        gInstallGameHooks();
        gClearGameFlags();
        g_CsSounds = &sounds;
        gSetSePlayedHook([](int32_t n) { g_CsSounds->push_back(n); });
        savedCount = g_GameWork.rosterCount;
        std::memcpy(savedUnlocked, g_GameWork.unlockedClasses, sizeof savedUnlocked);
        savedUnlockedCount = g_GameWork.g_UnlockedClassCount;
        std::memset(g_GameWork.unlockedClasses, 0, sizeof savedUnlocked);
        g_GameWork.g_UnlockedClassCount = 0;
        for (int32_t i = 0; i < 3; ++i) Chara(i, 1010);
        g_GameWork.rosterCount = 3;
        g_GameWork.tailGuestCount = 0;
        g_AssemblyAttendees = {};
        gAssemblyKeepState(0);
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        g_CsSounds = nullptr;
        gResetScripts();
        gResetEffectPopups();
        for (int32_t i = 0; i < kRosterCapacity; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = savedCount;
        std::memcpy(g_GameWork.unlockedClasses, savedUnlocked, sizeof savedUnlocked);
        g_GameWork.g_UnlockedClassCount = savedUnlockedCount;
        gAssemblySetState(0);
        gClearGameFlags();
        gRemoveGameHooks();
        CursorScene::TearDown();
    }
    static stcCharaRecord& Chara(int32_t i, uint16_t classId) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.mMarkInUse();
        r.classId = classId;
        r.classFamily = static_cast<int16_t>(classId / 10);
        r.hp = 100;
        r.stat[0] = 100;
        r.level = 10;
        r.points = 1000;
        r.byte4448 = static_cast<uint8_t>(i);
        r.seatIndex = -1;
        std::snprintf(r.name, sizeof r.name, "Chara %d", i);
        return r;
    }
    static void Unlock(const std::vector<uint16_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) g_GameWork.unlockedClasses[i].classId = ids[i];
        g_GameWork.g_UnlockedClassCount = static_cast<uint16_t>(ids.size());
    }
    static void Frame(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        gAssemblyTask(1);
        cursortest::ReleaseButtons();
    }
    // Opens the menu, chooses roster character 0 and its first bill.
    void ChooseBill() {
        gAssemblyOpen();
        Frame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyGetState(), 2);
        Frame({{kDecide, 2}});
        sounds.clear();
    }
    // Decides through the screens from the class choice to the stat screen
    // at grade 1 (one point to spend), with the name entry confirmed.
    void ThroughToStats(const char* name) {
        Frame();  // the drum settles
        Frame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyGetState(), 11);
        Frame({{kDown, 2}});
        ASSERT_EQ(g_CreationInput.mGradeCursor, 1);
        Frame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyGetState(), 12);
        Frame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyGetState(), 13);
        gSetNameEntryText(name);
        g_NameEntry.mRow = kNameEntryButtonRow;
        Frame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyGetState(), 14);
    }
    std::vector<int32_t> sounds;
    int16_t savedCount = 0;
    stcUnlockedClass savedUnlocked[kClassChoiceListSize] = {};
    uint16_t savedUnlockedCount = 0;
};

// A creation bill opens the class choice, then grade, variant, name and
// stat points; the confirmation appends the character to the roster and
// after 100 frames the menu reports result 1 with the new roster index.
TEST_F(CreationScreens, ACreationReachesTheRosterThroughTheMenusOwnStates) {
    BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, ClassRows({1010, 1011, 1020}));
    BoundTable<clsDataBase<stcWishDat>> wish(&g_WishDat,
                                            fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 51})}));
    Unlock({1010, 1011, 1020});
    ChooseBill();
    ASSERT_EQ(gAssemblyGetState(), 10);
    EXPECT_EQ(g_GameWork.roster[0].points, 990u);
    EXPECT_EQ(g_ClassChoiceScreen.mFamilyCount, 2);
    Frame({{kRight, 2}});  // row on: 1011
    EXPECT_EQ(gClassChoiceSelectedClass(&g_ClassChoiceScreen), 1011);
    EXPECT_EQ(g_AssemblyNewChara.classId, 1011) << "the preview follows the selection";
    ThroughToStats("Newcomer");
    EXPECT_EQ(g_GameWork.roster[0].points, 890u) << "grade 1 costs 100";
    EXPECT_EQ(g_CreationInput.mPool, 1);
    // The pool must be spent before the decision.
    sounds.clear();
    Frame({{kDecide, 2}});
    EXPECT_EQ(gAssemblyGetState(), 14);
    EXPECT_EQ(sounds, std::vector<int32_t>{4});
    const uint8_t before = g_AssemblyNewChara.growthRate[0];
    Frame({{kRight, 2}});
    EXPECT_EQ(g_AssemblyNewChara.growthRate[0], before + 1);
    EXPECT_EQ(g_CreationInput.mPool, 0);
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 15);
    EXPECT_EQ(g_AssemblyNewChara.byte4416, 1) << "the title byte is the grade";
    EXPECT_EQ(g_AssemblyNewChara.hp, g_AssemblyNewChara.stat[0]);
    Frame({{kDecide, 2}});
    ASSERT_EQ(g_GameWork.rosterCount, 4);
    EXPECT_STREQ(g_GameWork.roster[3].name, "Newcomer");
    EXPECT_EQ(g_GameWork.roster[3].classId, 1011);
    EXPECT_EQ(g_GameWork.roster[3].level, 1);
    EXPECT_EQ(gAssemblyGetProposer(), 3);
    int32_t result = 0;
    for (int32_t i = 0; i < 101 && result == 0; ++i) {
        Frame();
        result = gAssemblyResult();
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gAssemblyGetState(), 1);
}

// The menu's marker: hidden once the menu opens; over the drum it stands
// above the chosen row, shown; the decide hides it and the drum's cancel
// takes it back.
TEST_F(CreationScreens, TheMarkerStandsOverTheDrumsRow) {
    BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, ClassRows({1010, 1011, 1020}));
    BoundTable<clsDataBase<stcWishDat>> wish(&g_WishDat,
                                            fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 51})}));
    Unlock({1010, 1011, 1020});
    ChrAnmObj* marker = gAssemblyMarker();
    ASSERT_NE(marker, nullptr);
    gAssemblyOpen();
    EXPECT_EQ(marker->mModelNumber, kAssemblyMarkerModel);
    EXPECT_EQ(marker->mVisible, 0);
    Frame({{kDecide, 2}});
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 10);
    EXPECT_EQ(g_EventActors[41].mModelNumber, 9100) << "the drum's actors wait on the placeholder animation";
    Frame();
    EXPECT_EQ(marker->mVisible, 1);
    EXPECT_FLOAT_EQ(marker->mPos[0], 500.0f);
    EXPECT_FLOAT_EQ(marker->mPos[1], 14.0f);
    Frame({{kRight, 2}});
    Frame();
    EXPECT_FLOAT_EQ(marker->mPos[0], 521.0f) << "the next row";
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 11);
    EXPECT_EQ(marker->mVisible, 0);
    Frame({{kCancel, 2}});
    ASSERT_EQ(gAssemblyGetState(), 10);
    Frame();
    Frame({{kCancel, 2}});
    ASSERT_EQ(gAssemblyGetState(), 2);
    EXPECT_FALSE(marker->mIsActive()) << "the drum's cancel takes the marker back";
}

// Backing out: the grade choice returns to the drum, the drum's cancel
// gives back exactly the bill's cost; the variant screen gives back the
// grade's cost.
TEST_F(CreationScreens, CancellingGivesBackWhatWasTaken) {
    BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, ClassRows({1010, 1020}));
    BoundTable<clsDataBase<stcWishDat>> wish(&g_WishDat,
                                            fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 51})}));
    Unlock({1010, 1020});
    ChooseBill();
    Frame();
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 11);
    Frame({{kDecide, 2}});  // grade 0: 10 points
    ASSERT_EQ(gAssemblyGetState(), 12);
    EXPECT_EQ(g_GameWork.roster[0].points, 980u);
    Frame({{kCancel, 2}});
    EXPECT_EQ(gAssemblyGetState(), 11);
    EXPECT_EQ(g_GameWork.roster[0].points, 990u) << "the grade's cost comes back";
    Frame({{kCancel, 2}});
    EXPECT_EQ(gAssemblyGetState(), 10);
    Frame({{kCancel, 2}});
    EXPECT_EQ(gAssemblyGetState(), 2);
    EXPECT_EQ(gAssemblyResult(), -2);
    EXPECT_EQ(g_GameWork.roster[0].points, 1000u) << "the bill's cost comes back";
}

// Eight families of two: seven columns are shown and the drum turns; after
// the last family comes the first; a row stops at the family's end.
TEST_F(CreationScreens, TheDrumTurnsOverEightFamilies) {
    std::vector<uint16_t> ids;
    for (uint16_t f = 0; f < 8; ++f) {
        ids.push_back(static_cast<uint16_t>(1010 + 10 * f));
        ids.push_back(static_cast<uint16_t>(1011 + 10 * f));
    }
    BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, ClassRows(ids));
    BoundTable<clsDataBase<stcWishDat>> wish(&g_WishDat,
                                            fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 51})}));
    Unlock(ids);
    ChooseBill();
    ASSERT_EQ(gAssemblyGetState(), 10);
    stcClassChoiceScreen& s = g_ClassChoiceScreen;
    EXPECT_EQ(s.mFamilyCount, 8);
    Frame();
    EXPECT_EQ(s.mVisibleColumns, 7);
    EXPECT_EQ(s.mRowLimit, 6) << "4 classes a family before the first frame, 6 after";
    std::vector<int32_t> seen;
    for (int32_t turn = 0; turn < 8; ++turn) {
        sounds.clear();
        Frame({{kUp, 2}});
        EXPECT_EQ(s.mScroll, 4) << "a turn shows four steps";
        EXPECT_EQ(sounds, std::vector<int32_t>{2});
        for (int32_t k = 0; k < 4; ++k) Frame();
        ASSERT_EQ(s.mScroll, 0);
        seen.push_back(gClassChoiceSelectedClass(&s));
    }
    EXPECT_EQ(seen.front(), 1020);
    EXPECT_EQ(seen.back(), 1010) << "after the last family comes the first";
    Frame({{kDown, 2}});
    for (int32_t k = 0; k < 4; ++k) Frame();
    EXPECT_EQ(gClassChoiceSelectedClass(&s), 1080) << "before the first family comes the last";
    Frame({{kRight, 2}});
    Frame({{kRight, 2}});
    EXPECT_EQ(s.mRow, 1) << "the row stops at the family's end";
    // Every shown class has its actor, each actor one class.
    std::vector<int16_t> shown;
    for (int16_t c : s.mActorClass) {
        if (c == -1) continue;
        for (int16_t o : shown) EXPECT_NE(o, c);
        shown.push_back(c);
    }
    EXPECT_EQ(shown.size(), 14u);
}

// A rebirth starts on the proposer's own class and, decided through to the
// confirmation, remakes the proposer at level 1 with one rebirth more and
// its old level added to its level total.
TEST_F(CreationScreens, ARebirthByInputRemakesTheProposer) {
    BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, ClassRows({1010, 1011, 1020, 1021}));
    BoundTable<clsDataBase<stcWishDat>> wish(&g_WishDat,
                                            fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 56})}));
    Unlock({1010, 1011, 1020, 1021});
    stcCharaRecord& p = Chara(0, 1021);
    p.points = 5000;
    gSetCharaLevelTotal(&p, 440);
    p.magicCount = 1;
    p.magicId[0] = 77;
    p.magicExp[0] = 1000;
    ChooseBill();
    ASSERT_EQ(gAssemblyGetState(), 10);
    EXPECT_EQ(gClassChoiceSelectedClass(&g_ClassChoiceScreen), 1021) << "type 56 starts on the proposer's class";
    ThroughToStats("Chara 1");
    // Level total 440: 9 bonus points beside grade 1's one.
    EXPECT_EQ(g_CreationInput.mPool, 10);
    EXPECT_EQ(g_AssemblyNewChara.magicExp[0], 550u) << "grade 1 keeps 55 %";
    for (int32_t i = 0; i < 10; ++i) Frame({{kRight, 2}});
    ASSERT_EQ(g_CreationInput.mPool, 0);
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 15);
    Frame({{kDecide, 2}});
    EXPECT_EQ(g_GameWork.rosterCount, 3) << "a rebirth adds nobody";
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.classId, 1021);
    EXPECT_EQ(gCharaRebirthCount(&p), 1);
    EXPECT_EQ(gCharaLevelTotal(&p), 450);
    EXPECT_EQ(p.word4470, 1) << "one more rebirth of the same class";
    EXPECT_EQ(gAssemblyGetProposer(), 0);
    int32_t result = 0;
    for (int32_t i = 0; i < 101 && result == 0; ++i) {
        Frame();
        result = gAssemblyResult();
    }
    EXPECT_EQ(result, 2);
}

// A reborn monster that becomes a fighter puts its weapon away: into the
// holding record when bag and warehouse are full; with the holding record
// taken too the rebirth is refused and nothing changes.
TEST_F(CreationScreens, ARebirthThatWouldOverwriteTheHeldItemIsRefused) {
    const std::vector<uint16_t> ids = {1010, 1020, 1030, 1040, 1050, 1060, 1070};
    BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, ClassRows(ids));
    BoundTable<clsDataBase<stcWishDat>> wish(&g_WishDat,
                                            fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 56})}));
    Unlock(ids);
    stcCharaRecord& p = Chara(0, 1020);
    p.classRow = 1;  // its char.dat row
    p.equip[0].itemId = 501;
    int32_t bagSize = 0, storeSize = 0;
    stcItemWork* bag = gGetItemList(kItemListBag, &bagSize);
    stcItemWork* store = gGetItemList(kItemListWarehouse, &storeSize);
    std::vector<stcItemWork> savedBag(bag, bag + bagSize), savedStore(store, store + storeSize);
    for (int32_t i = 0; i < bagSize; ++i) bag[i].itemId = 900;
    for (int32_t i = 0; i < storeSize; ++i) store[i].itemId = 901;
    const stcItemWork savedHeld = g_OverflowItem;
    g_OverflowItem.itemId = 902;
    ChooseBill();
    ASSERT_EQ(gAssemblyGetState(), 10);
    ASSERT_EQ(gClassChoiceSelectedClass(&g_ClassChoiceScreen), 1020);
    Frame({{kDown, 2}});  // the previous family
    for (int32_t k = 0; k < 4; ++k) Frame();
    ASSERT_EQ(gClassChoiceSelectedClass(&g_ClassChoiceScreen), 1010);
    ThroughToStats("Chara 0");
    while (g_CreationInput.mPool > 0) Frame({{kRight, 2}});
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 15);
    ASSERT_EQ(g_CreationInput.mStow, 1);
    sounds.clear();
    Frame({{kDecide, 2}});
    EXPECT_EQ(sounds, std::vector<int32_t>{4});
    EXPECT_EQ(g_CreationInput.mConfirmCounter, 0);
    EXPECT_EQ(p.classId, 1020) << "the proposer is untouched";
    EXPECT_EQ(g_OverflowItem.itemId, 902) << "the held item is kept";
    gResetEffectPopups();
    // Room in the holding record: the weapon goes there.
    g_OverflowItem.itemId = 0;
    Frame({{kDecide, 2}});
    EXPECT_EQ(g_CreationInput.mConfirmCounter, 1);
    EXPECT_EQ(g_OverflowItem.itemId, 501);
    EXPECT_EQ(p.classId, 1010);
    std::copy(savedBag.begin(), savedBag.end(), bag);
    std::copy(savedStore.begin(), savedStore.end(), store);
    g_OverflowItem = savedHeld;
}

// A generic class's rebirth skips the class choice and, for most classes,
// the variant and name screens; cancelling its grade choice gives back the
// whole bill's cost.
TEST_F(CreationScreens, AGenericRebirthGoesFromTheGradeToTheStats) {
    BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, ClassRows({100, 1010}));
    BoundTable<clsDataBase<stcWishDat>> wish(&g_WishDat,
                                            fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 56})}));
    Unlock({1010});
    stcCharaRecord& p = Chara(0, 100);
    ChooseBill();
    ASSERT_EQ(gAssemblyGetState(), 11);
    EXPECT_EQ(g_GameWork.roster[0].points, 900u) << "a generic rebirth costs 100";
    EXPECT_EQ(g_AssemblyNewChara.classId, 100);
    Frame({{kCancel, 2}});
    EXPECT_EQ(gAssemblyGetState(), 2);
    EXPECT_EQ(gAssemblyResult(), -2);
    EXPECT_EQ(p.points, 1000u);
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 11);
    Frame({{kDown, 2}});
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 14);
    EXPECT_EQ(p.points, 800u);
    EXPECT_STREQ(g_CreationInput.mName, "Chara 0");
    // Backing out of the stats returns to the grade with its cost.
    Frame({{kCancel, 2}});
    EXPECT_EQ(gAssemblyGetState(), 11);
    EXPECT_EQ(p.points, 900u);
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 14);
    Frame({{kRight, 2}});
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 15);
    Frame({{kDecide, 2}});
    EXPECT_EQ(p.classId, 100);
    EXPECT_EQ(p.level, 1);
    EXPECT_STREQ(p.name, "Chara 0");
    EXPECT_EQ(gCharaRebirthCount(&p), 1);
}

}  // namespace creation_screens_test
