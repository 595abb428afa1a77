/*
 * Checks that CString copies non-empty text into storage it owns, while empty and null text use a
 * shared string it does not own.
 */
#include "core/string.h"

#include <gtest/gtest.h>

#include <string>

using Zant::Core::CString;

TEST(CString, EmptyTextsShareOneUnownedEmptyString) {
    CString a;
    CString b("");
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_FALSE(a.owned());
    EXPECT_TRUE(b.empty());
    CString c(nullptr);
    EXPECT_TRUE(c == "");
}

TEST(CString, AssignmentCopiesIntoOwnedStorage) {
    char source[] = "notitle";
    CString text(source);
    source[0] = 'X';
    EXPECT_TRUE(text == "notitle");
    EXPECT_TRUE(text.owned());
    EXPECT_EQ(text.length(), 7u);

    CString copy = text;
    EXPECT_NE(copy.c_str(), text.c_str());
    copy = copy;  // self-assignment keeps the text
    EXPECT_TRUE(copy == "notitle");
    // The source lies in the very storage being replaced, so it must be copied before that storage
    // is released or overwritten.
    copy = copy.c_str();  // assigning its own characters keeps them too
    EXPECT_TRUE(copy == "notitle");
    copy = "";
    EXPECT_FALSE(copy.owned());
}

TEST(CString, FormatCutsAt4095Characters) {
    EXPECT_TRUE(CString::format("%s%02d", "SystemJobWorkerThread", 0) == "SystemJobWorkerThread00");
    std::string longText(5000, 'a');
    CString cut = CString::format("%s", longText.c_str());
    EXPECT_EQ(cut.length(), 4095u);
}

TEST(CString, OrdersBytesAsUnsignedCharacters) {
    EXPECT_TRUE(CString("a") < CString("b"));
    // With a signed char, 0xC3 would be -61 and sort before 'z', which is 122.
    EXPECT_TRUE(CString("z") < CString("\xC3\xA9"));  // 0xC3 sorts after 'z'
    EXPECT_FALSE(CString("b") < CString("b"));
}
