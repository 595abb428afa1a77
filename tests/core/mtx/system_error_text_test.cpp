/*
 * Checks that GetSystemErrorText writes the message for a given error number, that 0 stands for
 * the last error set, and that an unknown number clears the string.
 */
#include <gtest/gtest.h>

#include "core/mtx/mathutl.h"
#include "core/string.h"
#include "platform/os/handle.h"

namespace Zant::Core {
namespace {

TEST(GetSystemErrorText, GivesTheMessageOfTheNumberOrOfTheLastError) {
    CString text;
    GetSystemErrorText(text, platform::os::kErrorInvalidHandle);
    EXPECT_STREQ("The handle is not valid.", text.c_str());

    platform::os::SetLastError(platform::os::kErrorAlreadyExists);
    GetSystemErrorText(text, 0);
    EXPECT_STREQ("The object already exists.", text.c_str());
}

TEST(GetSystemErrorText, UnknownNumberGivesEmptyText) {
    // Starts with text so that an output left untouched would be noticed.
    CString text = "stale";
    GetSystemErrorText(text, 0xDEAD);
    EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace Zant::Core
