// The colour variant and family look facilities run by the task framework
// with the program's hooks: the lists built over frames at their limits,
// the prices, a change of look and a colour bought through injected
// buttons, and a family look paid with exactly its price.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/facility/colour_variant.h"
#include "game/rt560e/screens/facility/family_look.h"
#include "game/rt560e/screens/facility/services/colour_flags.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/game/game_work_guard.h"
#include "tests/game/rt560e/screens/facility/facility_task_fixture.h"

namespace colour_looks_test {

using fixtures::RowBytes;

// Checks how the two look facilities build their lists, set prices and charge for a change,
// starting from a zeroed game work. Some cases call gBuildColourLists directly: it returns -1
// while work remains and keeps its place in g_ColourVariant, so setting mPhase to 0 starts it
// again. The others register a facility's task, run frames until its menu is ready and then move
// through mState with one press per frame. Roster, unlocked classes, flags and money are all in
// g_GameWork, which a guard restores afterwards.
constexpr int32_t kDecide = 8, kDown = 1;
std::vector<int32_t> g_Heard;

// A char.dat row with the class id (404), its portrait id (416) and the
// class's own colour variant (660).
RowBytes ClassRow(uint16_t classId, int8_t ownVariant, int16_t portrait = 0) {
    // The row is 684 bytes long, and only the three fields given here are filled in. The signed
    // values are cast to match the unsigned writers, which keeps their bits.
    RowBytes row(684);
    row.u16(404, classId).u16(416, static_cast<uint16_t>(portrait)).u8(660, static_cast<uint8_t>(ownVariant));
    return row;
}

class ColourLooks : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        // Cleared before the base set-up, so anything that set-up stores in the game work is kept.
        // The cast to void pointer avoids the compiler's warning about clearing a class object
        // with memset.
        std::memset(static_cast<void*>(&g_GameWork), 0, sizeof(stcGameWork));
        FacilityTaskTest::SetUp();
        g_Heard.clear();
        gSetSePlayedHook([](int32_t n) { g_Heard.push_back(n); });
        g_EffectPopupCount = 0;
        LoadScripts({{10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
        // The base field task gets an empty body, so it does nothing if it runs.
        RegisterTask(TASK_BASE_FIELD, [](int32_t) {});
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        g_EffectPopupCount = 0;
        // Unbinds the table while the bytes it was bound to, held in member, still exist.
        g_CharacterDat.mClear();
        FacilityTaskTest::TearDown();
    }
    static stcCharaRecord& Chara(int32_t i, uint16_t classId, uint8_t variant = 0) {
        stcCharaRecord& c = g_GameWork.roster[i];
        c.hp = 100;
        c.classId = classId;
        // The family is the class id without its last digit: 10 and 15 both give 1, while 1010 and
        // 1015 both give 101.
        c.classFamily = static_cast<int16_t>(classId / 10);
        c.variant = variant;
        // The count only grows, so filling a lower slot later does not cut off a higher one.
        if (g_GameWork.rosterCount <= i) g_GameWork.rosterCount = static_cast<int16_t>(i + 1);
        return c;
    }
    void Classes(const std::vector<RowBytes>& rows) {
        member = fixtures::MakePlainMember(rows);
        // A failed assertion leaves only this helper, not the calling test, which would go on
        // without the table.
        ASSERT_TRUE(gBindDataBase(&g_CharacterDat, member.data(), member.size(), "char.dat"));
    }
    // One frame per press with no idle frame after it, so presses in a row fall on successive
    // frames.
    static void Press(int32_t button) { Frame({{button, 2}}); }
    static bool Heard(int32_t n) {
        // The list is emptied only in SetUp, so this finds a sound played at any time since the
        // case began.
        for (int32_t s : g_Heard) {
            if (s == n) return true;
        }
        return false;
    }

    // Made before the set-up clears the game work, put back after the
    // tear-down.
    gameworktest::GameWorkGuard savedWork;
    // A fixture member rather than a local, so the bytes of the bound table last until the case is
    // over.
    std::vector<uint8_t> member;
};

TEST_F(ColourLooks, SixtyFourCharactersAreListedInOneFrame) {
    for (int32_t i = 0; i < 64; ++i) Chara(i, 10);
    g_ColourVariant.mPhase = 0;
    // The result is still -1 although the owned list is already full, because the sale list has
    // yet to be finished.
    EXPECT_EQ(gBuildColourLists(), -1);
    EXPECT_EQ(g_ColourVariant.mOwnedCount, 64) << "the whole roster's looks in the first frame";
    // The limit of ten frames ends the loop if the builder never finishes, and the check below
    // then fails on -1.
    int32_t frames = 1, result = -1;
    while ((result = gBuildColourLists()) == -1 && frames < 10) ++frames;
    EXPECT_EQ(result, 64);
    EXPECT_EQ(g_ColourVariant.mSaleCount, 64) << "two characters of one family give two sale entries";
    // No colour flag is set in the zeroed game work, so variant 0 is the only choice.
    EXPECT_EQ(g_ColourVariant.mOwned[0].mCount, 1) << "variant 0 always";
}

TEST_F(ColourLooks, UnlockedClassRowsOfDistinctFamiliesAreBuiltOneHundredEightyOneThenOneHundredThirteen) {
    for (int32_t b = 0; b < kUnlockedClassRows; ++b) {
        // Rows 0 to 29 give 1010 to 1300, rows 30 to 58 give 2010 to 2290, and the rest start at
        // 3590. Steps of ten put each id in a family of its own.
        const int32_t id = b < 30 ? 1010 + 10 * b : (b < 59 ? 2010 + 10 * (b - 30) : 3000 + 10 * b);
        g_GameWork.unlockedClasses[b].classId = static_cast<uint16_t>(id);
    }
    g_ColourVariant.mPhase = 0;
    EXPECT_EQ(gBuildColourLists(), -1);
    EXPECT_EQ(g_ColourVariant.mResume, kColourUnlockedRowsPerFrame) << "181 rows in the first frame";
    // 181 + 113 makes the 294 rows. The final result is 0 here because the roster is empty; with
    // 64 characters it was 64.
    EXPECT_EQ(gBuildColourLists(), 0) << "the other 113 in the second";
    // 30 rows from the first range and 29 from the second make 59.
    EXPECT_EQ(g_ColourVariant.mSaleCount, 59) << "classes without colour flags are never for sale";
    EXPECT_EQ(g_ColourVariant.mSale[0].mKind, 1);
    // Entries 0 to 29 come from the first range, so entry 30 is the first of the second range, id
    // 2010.
    EXPECT_EQ(g_ColourVariant.mSale[30].mKind, 2);
}

TEST_F(ColourLooks, ThePriceAndTheListsBounds) {
    const struct {
        // Flag 3416 halves the price, from 20000 to 10000.
        bool flag3416;
        int64_t price;
    } cases[] = {{false, 20000}, {true, 10000}};
    for (const auto& c : cases) {
        gPutGameFlag(3416, c.flag3416 ? 1 : 0);
        // The price is worked out during the build, so the lists are built again after the flag
        // has changed.
        g_ColourVariant.mPhase = 0;
        while (gBuildColourLists() == -1) {
        }
        EXPECT_EQ(g_ColourVariant.mPrice, c.price);
    }
    gPutGameFlag(3416, 0);
    // A monster family with twelve unlocked classes keeps ten choices.
    Chara(0, 1010);
    // The ids run from 1010 to 1019 and then repeat 1010 and 1011, so all twelve rows fall in
    // family 101.
    for (int32_t b = 0; b < 12; ++b) g_GameWork.unlockedClasses[b].classId = static_cast<uint16_t>(1010 + b % 10);
    g_ColourVariant.mPhase = 0;
    while (gBuildColourLists() == -1) {
    }
    ASSERT_EQ(g_ColourVariant.mOwnedCount, 1);
    EXPECT_EQ(g_ColourVariant.mOwned[0].mCount, kColourChoiceCapacity);
}

TEST_F(ColourLooks, ALookChangesAmongOwnedColoursAndAColourIsBoughtForTheFamily) {
    Classes({ClassRow(10, 0, 4213), ClassRow(15, 0, 4250)});
    stcCharaRecord& c = Chara(0, 10);
    stcCharaRecord& kin = Chara(1, 15);
    // With variant 2 unlocked, the family owns variants 0 and 2, so one step down from the current
    // look lands on 2.
    gSetGameFlag(gGetColourFlag(10, 2));
    // Exactly the price of one colour, so a charge for the change of look would leave too little
    // for the purchase.
    g_GameWork.mSetMoney(20000);
    RegisterTask(TASK_CLASS_LIST, gColourVariantTask);
    ASSERT_EQ(StartTask(TASK_CLASS_LIST), 0);
    // The lists take more than one frame to build, and state 0 lasts until they are ready.
    for (int32_t i = 0; i < 4 && g_ColourVariant.mState == 0; ++i) Frame();
    ASSERT_EQ(g_ColourVariant.mState, 1);
    Press(kDecide);
    ASSERT_EQ(g_ColourVariant.mState, 2);
    Press(kDecide);
    ASSERT_EQ(g_ColourVariant.mState, 3);
    // The choice opens on variant 0, which the character already wears, so this press is turned
    // down with sound 4.
    Press(kDecide);
    EXPECT_EQ(g_ColourVariant.mState, 3) << "the current look is refused";
    EXPECT_TRUE(Heard(4));
    g_EffectPopupCount = 0;
    Press(kDown);
    EXPECT_EQ(g_ColourVariant.mShownClass, 10) << "the preview shows the highlighted look's class";
    EXPECT_EQ(g_EventActors[0].mClassId, 10);
    Press(kDecide);
    ASSERT_EQ(g_ColourVariant.mState, 4);
    Press(kDecide);
    EXPECT_EQ(c.variant, 2);
    EXPECT_EQ(c.classId, 10) << "the class never changes";
    EXPECT_EQ(c.mGetPortraitPartId(), 4213) << "the portrait of the character's class, as its row gives it";
    EXPECT_TRUE(Heard(52));
    g_EffectPopupCount = 0;

    // Back to the menu (a rebuild), then buy variant 1 for the family.
    Press(7);
    for (int32_t i = 0; i < 4 && g_ColourVariant.mState == 0; ++i) Frame();
    ASSERT_EQ(g_ColourVariant.mState, 1);
    // The second menu row leads to buying: state 5, then 6 for the colour and 7 for the
    // confirmation.
    Press(kDown);
    Press(kDecide);
    ASSERT_EQ(g_ColourVariant.mState, 5);
    Press(kDecide);
    ASSERT_EQ(g_ColourVariant.mState, 6);
    Press(kDecide);
    ASSERT_EQ(g_ColourVariant.mState, 7);
    Press(kDecide);
    // 20000 - 20000 = 0, which also shows that the change of look before it cost nothing.
    EXPECT_EQ(g_GameWork.money, 0);
    // Asked with class 15, though the other character is class 10: both are family 1 and share the
    // colour.
    EXPECT_EQ(gIsColourOwned(kin.classId, 1), 1) << "owned by the whole family";
    EXPECT_EQ(g_ColourVariant.mState, 6);
}

TEST_F(ColourLooks, AFamilyLookAtExactlyItsPriceLeavesNothing) {
    // Class 1015 has its own variant 7 and portrait 1157, so values taken from the wrong row would
    // show.
    Classes({ClassRow(1010, 0, 1101), ClassRow(1015, 7, 1157)});
    stcCharaRecord& c = Chara(0, 1010);
    Chara(1, 50);  // a humanoid is never listed
    g_GameWork.unlockedClasses[0].classId = 1010;
    // Class 1015 shares family 101 with the character, which makes it the second choice beside
    // 1010.
    g_GameWork.unlockedClasses[1].classId = 1015;
    g_GameWork.mSetMoney(kFamilyLookPrice);
    RegisterTask(TASK_CLASS_PRICE_LIST, gFamilyLookTask);
    ASSERT_EQ(StartTask(TASK_CLASS_PRICE_LIST), 0);
    Frame();
    ASSERT_EQ(g_FamilyLook.mState, 1);
    ASSERT_EQ(g_FamilyLook.mCount, 1);
    EXPECT_EQ(g_FamilyLook.mList[0].mCount, 2) << "the character's own class is among its choices";
    Press(kDecide);
    Press(kDecide);
    Press(kDown);
    EXPECT_EQ(g_FamilyLook.mShownClass, 1015) << "the preview shows the highlighted class";
    Press(kDecide);
    ASSERT_EQ(g_FamilyLook.mState, 4);
    Press(kDecide);
    EXPECT_EQ(g_GameWork.money, 0);
    EXPECT_EQ(c.variant, 7) << "the chosen class's own variant";
    // Portrait 1157 is rounded down to its ten, giving 1150.
    EXPECT_EQ(c.mGetPortraitPartId(), 1150) << "the chosen class's portrait, a generic class's to its ten";
    // Only the look is taken over: variant and portrait follow 1015 while the class id stays as it
    // was.
    EXPECT_EQ(c.classId, 1010);
    EXPECT_EQ(g_FamilyLook.mState, 1);
}

}  // namespace colour_looks_test
