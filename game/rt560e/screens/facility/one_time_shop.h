#pragma once
// The one-time shop (task 45): sells the rows of the one-time offer table,
// each once; buying takes the money and marks the row as bought. Buttons
// only, no mouse. Main thread only.

#include <cstdint>

struct stcOneTimeShop {
    uint8_t mState;     // 0 menu, 1 list, 2 confirm
    uint8_t mSelected;  // the row chosen in the list
};
extern stcOneTimeShop g_OneTimeShop;

void gOneTimeShopTask(int32_t firstCall);
