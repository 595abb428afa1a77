/*
 * Gives fixed answers without doing any work; the roll also zeroes its outputs and accepts null
 * for either.
 */
#include "game/add/pc/unit_screen_standins.h"

int32_t gPickUnlockedRecord(int32_t) { return -1; }

int32_t gRollItemReward(int32_t, int32_t, int32_t* range, int32_t values[4]) {
    if (range != nullptr) *range = 0;
    if (values != nullptr) {
        for (int32_t i = 0; i < 4; ++i) values[i] = 0;
    }
    return 0;
}

void gGrantReward(int32_t, const int32_t*) {}

void gShowRewardNotice(int32_t) {}
