/*
 * Compares the build texts with fixed literals, so a getter that followed the compile time would
 * fail here.
 */
#include "app/entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BuildInformation, TextsAreTheFixedOnesWhateverTheDayOfTheBuild) {
    EXPECT_STREQ(GetBuildDate(), "Aug 18 2020");
    EXPECT_STREQ(GetBuildTime(), "17:17:41");
    EXPECT_STREQ(GetBuildProductName(), "Morvane 4 Veldrane+");
    EXPECT_STREQ(GetBuildTag(), "");
}

}  // namespace
