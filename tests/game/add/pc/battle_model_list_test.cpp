// The battle's model list as the game's start-up installs it: a unit that
// leaves the battle takes its class model out of the battle's request list
// unless another active unit still shows that model.

#include "game/add/pc/battle_model_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/chara_unit_hooks.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/flows/noresidentobjmanager/noresidentobjmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace battle_model_list_test {

// Classes 6002 and 6003 show model 600, class 6007 model 602.
class BattleModelList : public ::testing::Test {
protected:
    // The class table, the model list and the manager are globals, so the order matters: rows are
    // bound, counts cleared and the manager put in place before gInstallGameHooks runs.
    void SetUp() override {
        std::vector<fixtures::RowBytes> rows = {fixtures::ClassRow(6002).u16(kCharDatModelNumber, 600),
                                                fixtures::ClassRow(6003).u16(kCharDatModelNumber, 600),
                                                fixtures::ClassRow(6007).u16(kCharDatModelNumber, 602)};
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        // The rows begin four bytes into the buffer and are used in place, so mClasses is a member
        // and has to outlive the binding that TearDown clears.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);
        // The model table ends at the entry whose id is -1. Its counts are global, so they are
        // zeroed before and after each test to keep one test's requests from reaching the next.
        for (int32_t i = 0; g_NoResidentModels[i].mModelId != -1; ++i) g_NoResidentModels[i].mRefCount = 0;
        mMgr.mReset();
        g_NoResidentObjMgr = &mMgr;
        gInstallGameHooks();
        m600 = mMgr.mFindIndex(600);
        m602 = mMgr.mFindIndex(602);
        // The list and count calls take these table indexes, not the model numbers 600 and 602, so
        // a negative index must stop the test here.
        ASSERT_GE(m600, 0);
        ASSERT_GE(m602, 0);
    }
    void TearDown() override {
        gRemoveGameHooks();
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        g_NoResidentObjMgr = nullptr;
        for (int32_t i = 0; g_NoResidentModels[i].mModelId != -1; ++i) g_NoResidentModels[i].mRefCount = 0;
        g_CharacterDat.mClear();
    }
    static clsCharacter& Unit(int32_t i, int16_t classId, uint8_t active) {
        // Slots of the global unit array are filled in place, and the returned reference lets a
        // test switch mActive later.
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = nullptr;
        u.mClassId = classId;
        u.mActive = active;
        return u;
    }
    bool Listed(int32_t index) const {
        for (int32_t k : mMgr.mGetList(kBattleModelList))
            if (k == index) return true;
        return false;
    }

    clsNoResidentObjManager mMgr;
    std::vector<uint8_t> mClasses;
    int32_t m600 = -1, m602 = -1;
};

TEST_F(BattleModelList, ALeavingUnitTakesItsModelOutUnlessAnotherShowsIt) {
    // Both models are also held by the other requester, so that leaving the
    // battle's list unloads nothing here.
    for (int32_t index : {m600, m602}) {
        mMgr.mAddToList(index, 0);
        mMgr.mAddToList(index, kBattleModelList);
    }
    clsCharacter& leaving = Unit(0, 6002, 0);
    clsCharacter& sameModel = Unit(1, 6003, 1);
    Unit(2, 6007, 1);
    gUnitHooks().mLeaveModelList(&leaving);
    EXPECT_TRUE(Listed(m600)) << "class 6003 still shows model 600";
    // Now neither unit of model 600 is active, so the same call that kept the model before must
    // remove it.
    sameModel.mActive = 0;
    gUnitHooks().mLeaveModelList(&leaving);
    EXPECT_FALSE(Listed(m600));
    EXPECT_EQ(mMgr.mGetRefCount(m600), 1) << "the other requester keeps it";
    EXPECT_TRUE(Listed(m602));
    // Class 1234 has no row among the three bound ones, so the hook finds no model to take out.
    clsCharacter& noModel = Unit(3, 1234, 0);
    gUnitHooks().mLeaveModelList(&noModel);
    EXPECT_TRUE(Listed(m602)) << "a class without a model leaves nothing";
}

}  // namespace battle_model_list_test
