#pragma once
// The slot list opened as the slot screens open it.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/add/task/savetask/save_window_list.h"

namespace slot_list_test {

// 600 x 150 rows from y 106, three to a page, the form closed and then
// opening over 10 frames; `count` fresh records numbered by their index are
// listed and counted.
inline void OpenSlotList(clsSaveWindowList& list, stcSaveListData* records, int32_t count, int32_t mode) {
    list.mReset();
    list.mOpen(0, 106, 600, 150, 3, 1, 0, 5, 7);
    list.mRowHeight = 160;
    list.mFadeOut(0, 0, 0);
    list.mDisplayFlags |= 0x2CD;
    list.mTitleVisible = 1;
    list.mMode = mode;
    for (int32_t i = 0; i < count; ++i) {
        records[i] = {};
        records[i].mSlot = i;
        EXPECT_TRUE(list.mAppend(&records[i]));
    }
    list.mTotal = count;
    list.mFadeIn(1, 0, 10);
}

}  // namespace slot_list_test
