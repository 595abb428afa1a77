/*
 * Checks how the game texts are loaded: the text language picks the path, the file is read and
 * verified as a whole, and gGetText() then answers by id. The language record and g_GameText are
 * global, so a test sets the language first and loads second, and the fixture restores the one and
 * releases the other. The files are built by MakeGameStringFile(), then left sound or damaged on
 * purpose, and refusals are read from stderr.
 */
#include "game/add/system/load/loadqueue/game_text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/kit/system/language_info.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/database_writer.h"

namespace {

class GameTextFileTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        // Saved by value, since the tests change the global record in place and TearDown copies
        // this back.
        mLanguage = *gGetLanguageInfo();
    }
    void TearDown() override {
        g_GameText.mRelease();
        *gGetLanguageInfo() = mLanguage;
        stop();
    }

    stcLanguageInfo mLanguage;
};

TEST_F(GameTextFileTest, EachTextLanguageNamesItsFile) {
    const struct {
        uint32_t language;
        const char* path;
    } cases[] = {{0, "Data/DATA/EN/EN_GameString.dat"}, {1, "Data/DATA/JP/JP_GameString.dat"},
                 {2, "Data/DATA/FR/FR_GameString.dat"}, {3, "Data/DATA/KO/KO_GameString.dat"},
                 {4, "Data/DATA/TW/TW_GameString.dat"}, {5, "Data/DATA/CN/CN_GameString.dat"},
                 {7, "Data/DATA/EN/EN_GameString.dat"}};
    for (const auto& c : cases) {
        // The folder of the language before does not leak into an unknown one.
        gSetLanguageInfo(gGetLanguageInfo(), 2);
        gSetLanguageInfo(gGetLanguageInfo(), c.language);
        char path[64];
        ASSERT_TRUE(gGetGameStringPath(gGetLanguageInfo(), path, sizeof path)) << c.language;
        EXPECT_STREQ(path, c.path) << c.language;
    }
    // The path needs 31 bytes with its terminator, so 8 cannot hold it; the call reports failure
    // instead of handing out a cut path.
    char tiny[8];
    EXPECT_FALSE(gGetGameStringPath(gGetLanguageInfo(), tiny, sizeof tiny));
}

TEST_F(GameTextFileTest, TheFileOfTheLanguageIsReadAndBoundAndAReloadTakesTheOther) {
    writeFile("Data/DATA/EN/EN_GameString.dat", fixtures::MakeGameStringFile({{10, 1, "Yes"}, {20, 2, "No"}}));
    writeFile("Data/DATA/FR/FR_GameString.dat", fixtures::MakeGameStringFile({{10, 1, "Oui"}, {20, 2, "Non"}}));
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    ASSERT_TRUE(gLoadGameTextFile());
    EXPECT_STREQ(gGetText(20), "No");
    gSetLanguageInfo(gGetLanguageInfo(), 2);
    ASSERT_TRUE(gLoadGameTextFile());
    // Both ids exist in both files with different texts, so an English text left over from the
    // first load would show here.
    EXPECT_STREQ(gGetText(20), "Non");
    EXPECT_STREQ(gGetText(10), "Oui");
}

TEST_F(GameTextFileTest, AMissingFileLeavesNoTextAndALine) {
    writeFile("Data/DATA/EN/EN_GameString.dat", fixtures::MakeGameStringFile({{10, 1, "Yes"}}));
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    // This load has to succeed first: only then does the null answer for id 10 further down show
    // that a failed load also drops the texts already bound.
    ASSERT_TRUE(gLoadGameTextFile());
    gSetLanguageInfo(gGetLanguageInfo(), 3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gLoadGameTextFile());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gGetText(10), nullptr);
    EXPECT_NE(log.find("\"Data/DATA/KO/KO_GameString.dat\" cannot be read"), std::string::npos) << log;
}

// A damaged file is refused whole, with the file and what is wrong, and
// leaves no text: the game cannot run on it.
TEST_F(GameTextFileTest, ADamagedFileIsRefusedWithWhatIsWrong) {
    const std::vector<uint8_t> sound = fixtures::MakeGameStringFile({{10, 1, "Yes"}, {20, 2, "No"}, {30, 3, "Maybe"}});
    std::vector<uint8_t> flipped = sound;
    // Inverting every byte also garbles the announced number of entries, and that is the check
    // that refuses the file.
    for (uint8_t& byte : flipped) byte = static_cast<uint8_t>(~byte);
    std::vector<uint8_t> outside = sound;
    // Raises the second entry's text offset by 0x40000000 in little-endian order, far past the end
    // of this small file.
    outside[fixtures::GameTextOffsetField(1) + 3] = 0x40;
    std::vector<uint8_t> unordered = sound;
    // Turns the third id from 30 into 5, so the ids run 10, 20, 5 and no longer rise.
    unordered[fixtures::GameTextEntryOffset(2)] = 5;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fault;
    } cases[] = {
        {"cut to half", std::vector<uint8_t>(sound.begin(), sound.begin() + sound.size() / 2),
         "it cannot hold the entries it announces"},
        {"cut in its texts", std::vector<uint8_t>(sound.begin(), sound.end() - 2), "its last text is cut off"},
        {"flipped bytes", flipped, "it cannot hold the entries it announces"},
        {"a text outside", outside, "a text lies outside the file"},
        {"ids out of order", unordered, "its entries are not in the order of their ids"},
        {"three bytes", std::vector<uint8_t>(sound.begin(), sound.begin() + 3), "it is shorter than its header"},
    };
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from a sound, loaded file; otherwise the missing text after the
        // refusal could simply be left from the round before.
        writeFile("Data/DATA/EN/EN_GameString.dat", sound);
        ASSERT_TRUE(gLoadGameTextFile());
        writeFile("Data/DATA/EN/EN_GameString.dat", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(gLoadGameTextFile());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gGetText(10), nullptr) << "the texts read before are gone too";
        // Compares the entire output, so a second message or a different fault fails the case as
        // well.
        EXPECT_EQ(log, std::string("game text: \"Data/DATA/EN/EN_GameString.dat\" is damaged: ") + c.fault +
                           "; no game text is loaded\n");
    }
}

}  // namespace
