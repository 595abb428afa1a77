// The item bills' objects: the state stack's requests and the look list
// built from mitem.dat rows and the look-unlock flags.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/assembly/item_bills.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace item_bills_test {

using game_test::BoundTable;

// The stack begins by hand with state 0 alone, so mDepth is 1. Each mApplyStateRequest carries out
// what the fields ask for at that moment, and the depth goes 1, 2, 1, 1 through the push, the pop
// and the replace.
TEST(ItemBills, StateRequestsReplacePopAndPush) {
    Assembly::clsItemRename o;
    o.mStack[0] = 0;
    o.mDepth = 1;
    o.mApplyStateRequest();  // nothing asked
    EXPECT_EQ(o.mCurrentState(), 0);
    o.mRequest = 1;
    o.mApplyStateRequest();  // pushed
    EXPECT_EQ(o.mDepth, 2);
    EXPECT_EQ(o.mCurrentState(), 1);
    o.mPop = 1;
    o.mApplyStateRequest();
    EXPECT_EQ(o.mDepth, 1);
    // A popped slot goes back to -1, so no old state is left above the top.
    EXPECT_EQ(o.mStack[1], -1);
    // A replace swaps the top state in place: the depth stays 1 while state 0 gives way to 2.
    // Afterwards both request fields are idle again, mRequest at -1 and mReplace at 0.
    o.mRequestReplace(2);
    o.mApplyStateRequest();
    EXPECT_EQ(o.mDepth, 1);
    EXPECT_EQ(o.mCurrentState(), 2);
    EXPECT_EQ(o.mRequest, -1);
    EXPECT_EQ(o.mReplace, 0);
}

TEST(ItemBills, TheLookListHoldsUnlockedLooksOfTheGroupUpTo128) {
    gInstallGameHooks();
    std::vector<fixtures::RowBytes> rows;
    // Items 100 to 230 carry looks 0 to 130. Item 230 is put in group 9 and look 3 stays locked,
    // so 131 - 2 = 129 looks qualify, one more than the list holds.
    for (int32_t i = 0; i < 131; ++i) {
        fixtures::RowBytes row = fixtures::ItemRow(static_cast<uint16_t>(100 + i), 3, 1);
        fixtures::WithItemLook(row, i == 130 ? 9 : 5, static_cast<int16_t>(i));
        rows.push_back(row);
    }
    fixtures::RowBytes none = fixtures::ItemRow(99, 3, 1);
    // Group 255 with look -1 marks item 99 as having no look at all.
    fixtures::WithItemLook(none, 255, -1);
    rows.push_back(none);
    BoundTable table(&g_ItemDat, fixtures::MakePlainMember(rows));
    uint8_t* flags = gLookUnlockFlags();
    std::memset(flags, 0, kLookUnlockCount);
    // The flags are indexed by look number, not by item id: entry 3 belongs to item 103.
    for (int32_t i = 0; i < 131; ++i) flags[i] = i == 3 ? 0 : 4;
    stcItemWork item;
    item.mCreate(100, 0, 0);
    ASSERT_EQ(item.itemId, 100);
    gCreateItemLookChange(&item);
    Assembly::clsItemImageChange* o = gItemLookChangeObject();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->mLookCount, Assembly::kLookListCapacity) << "129 unlocked looks of group 5: the list stops at 128";
    // mLooks holds item ids, which is why the loop compares with 103 and 230 and not with looks 3
    // and 130.
    for (int32_t k = 0; k < o->mLookCount; ++k) {
        EXPECT_NE(o->mLooks[k], 103) << "a look without unlock flags is not listed";
        EXPECT_NE(o->mLooks[k], 230) << "another group's look is not listed";
    }
    EXPECT_EQ(o->mReturnMode, 1);
    EXPECT_EQ(o->mTarget, &item);
    // An item without a look group lists nothing.
    stcItemWork plain;
    plain.mCreate(99, 0, 0);
    o->mSetItem(&plain);
    EXPECT_EQ(o->mLookCount, 0);
    std::memset(flags, 0, kLookUnlockCount);
    gCreateItemRename();
    ASSERT_NE(gItemRenameObject(), nullptr);
    EXPECT_EQ(gItemRenameObject()->mCurrentState(), 0);
    gRemoveGameHooks();
}

}  // namespace item_bills_test
