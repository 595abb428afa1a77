/*
 * Checks how a text language number is turned into a data folder and a language code, and what
 * happens to a number that has none. Most tests fill a local record, so the program's shared one
 * stays untouched. The option that picks the language at start is put back after use.
 */
#include "game/rt560e/kit/system/language_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/rt560e/records/game/game_work.h"

namespace {

TEST(LanguageInfo, NewRecordIsEmpty) {
    stcLanguageInfo info;
    EXPECT_STREQ(info.mFolder, "");
    EXPECT_EQ(info.mLanguageCode, 0u);
    EXPECT_EQ(info.mTextLanguage, 0u);
    // A path built from it is relative to the working folder.
    EXPECT_EQ(std::string(info.mFolder) + "BG.dat", "BG.dat");
}

TEST(LanguageInfo, EachTextLanguageGivesItsFolderAndCode) {
    struct Case {
        uint32_t language;
        const char* folder;
        uint32_t code;
    };
    const Case cases[] = {
        {0, "Data/DATA/EN/", 1}, {1, "Data/DATA/JP/", 0}, {2, "Data/DATA/FR/", 2},
        {3, "Data/DATA/KO/", 3}, {4, "Data/DATA/TW/", 3}, {5, "Data/DATA/CN/", 3},
    };
    // The number and the code are not the same thing: 0 and 1 swap places, and languages 3, 4 and
    // 5 share code 3.
    for (const Case& c : cases) {
        stcLanguageInfo info;
        gSetLanguageInfo(&info, c.language);
        EXPECT_STREQ(info.mFolder, c.folder) << c.language;
        EXPECT_EQ(info.mLanguageCode, c.code) << c.language;
        EXPECT_EQ(info.mTextLanguage, c.language);
    }
}

// Only mTextLanguage takes the unknown number, so the record can name a language that its folder
// does not belong to.
TEST(LanguageInfo, UnknownLanguageKeepsTheFolderAndCodeOfThePrevious) {
    stcLanguageInfo info;
    gSetLanguageInfo(&info, 1);
    gSetLanguageInfo(&info, 7);
    EXPECT_STREQ(info.mFolder, "Data/DATA/JP/");
    EXPECT_EQ(info.mLanguageCode, 0u);
    EXPECT_EQ(info.mTextLanguage, 7u);
}

TEST(LanguageInfo, InitTakesOptionZero) {
    const int32_t saved = gGetOption(0);
    stcLanguageInfo info;
    gSetOption(0, 4);
    gInitLanguageInfo(&info);
    EXPECT_STREQ(info.mFolder, "Data/DATA/TW/");
    EXPECT_EQ(info.mTextLanguage, 4u);
    gSetOption(0, saved);
}

TEST(LanguageInfo, OneRecordForTheWholeProgram) {
    EXPECT_EQ(gGetLanguageInfo(), gGetLanguageInfo());
    EXPECT_EQ(sizeof(gGetLanguageInfo()->mFolder), 128u);
}

}  // namespace
