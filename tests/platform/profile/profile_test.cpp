#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/file_fixtures.h"

namespace pp = platform::profile;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ProfileTest : public testing::Test {
protected:
    void write(const std::string& text) { fixtures::WriteFileBytes(path, Bytes(text)); }
    std::string read(const char* section, const char* key, const char* fallback = "none") {
        char buffer[256];
        pp::GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, path.c_str());
        return buffer;
    }

    fixtures::TempFolder folder;
    std::string path = folder.file("config.ini");
};

TEST_F(ProfileTest, FindsKeysOfTheFirstMatchingSectionWithoutRegardToCase) {
    write("top=ignored\r\n"
          "[Other]\r\n"
          "VSync=5\r\n"
          "[ConfigSettings]\r\n"
          "  Vsync  =  0  \r\n"
          "VSync=1\r\n"
          "Quoted=\"EN \"\n"
          "Single='JP'\n"
          "Odd=\"EN'\n"
          "no equals sign\n"
          "; comment=3\n"
          "Empty=\n"
          "[configsettings]\n"
          "Later=1\n");
    EXPECT_EQ(read("ConfigSettings", "VSync"), "0");  // "Vsync" matches; the first key wins
    EXPECT_EQ(read("CONFIGSETTINGS", "vsync"), "0");
    EXPECT_EQ(read("ConfigSettings", "Quoted"), "EN ");
    EXPECT_EQ(read("ConfigSettings", "Single"), "JP");
    EXPECT_EQ(read("ConfigSettings", "Odd"), "\"EN'");
    EXPECT_EQ(read("ConfigSettings", "Empty"), "");
    EXPECT_EQ(read("ConfigSettings", "no equals sign"), "none");
    // Only the first section of a name is read, and nothing before a header.
    EXPECT_EQ(read("ConfigSettings", "Later"), "none");
    EXPECT_EQ(read("ConfigSettings", "top"), "none");
    EXPECT_EQ(read("Other", "VSync"), "5");
    EXPECT_EQ(read("Missing", "VSync", "1  "), "1");
}

TEST_F(ProfileTest, StringsAreCutToTheBufferAndMissingFilesGiveTheDefault) {
    write("\xEF\xBB\xBF[S]\nName=ABCDEFGH\n");
    char buffer[4];
    EXPECT_EQ(pp::GetPrivateProfileString("S", "Name", "", buffer, sizeof buffer, path.c_str()), 3u);
    EXPECT_STREQ(buffer, "ABC");
    EXPECT_EQ(pp::GetPrivateProfileString("S", "Name", "", buffer, 0, path.c_str()), 0u);
    EXPECT_EQ(pp::GetPrivateProfileString("S", "Gone", nullptr, buffer, sizeof buffer, path.c_str()), 0u);
    EXPECT_STREQ(buffer, "");
    const std::string missing = folder.file("absent.ini");
    EXPECT_EQ(pp::GetPrivateProfileString("S", "Name", "EN", buffer, sizeof buffer, missing.c_str()), 2u);
    EXPECT_STREQ(buffer, "EN");
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Name", 77, missing.c_str()), 77);
}

TEST_F(ProfileTest, IntegersAreReadAsTheWindowsCallReadsThem) {
    struct Case {
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {
        {"1280", 1280}, {"  42abc", 42},     {"-5", -5},           {"+7", 7},          {"abc", 0},
        {"", 0},        {"0x1F", 31},        {"0Xff", 255},        {"0x", 0},          {"4294967297", 1},
        {"-0", 0},      {"2147483648", INT32_MIN}, {"\"12\"", 12}, {"1 2", 1},
    };
    for (const Case& c : cases) {
        write(std::string("[S]\nValue=") + c.value + "\n");
        EXPECT_EQ(pp::GetPrivateProfileInt("S", "Value", 99, path.c_str()), c.expected) << c.value;
    }
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Other", -3, path.c_str()), -3);
}

TEST_F(ProfileTest, WritingASectionReplacesItsLinesAndKeepsTheRest) {
    write("; settings\n[First]\na=1\n\n[ConfigSettings]\nOld=1\nVSync=1\n[Last]\nz=9");
    ASSERT_TRUE(pp::WritePrivateProfileSection("configsettings", "VSync=0\r\nAA=1\r\n", path.c_str()));
    EXPECT_EQ(Text(fixtures::ReadFileBytes(path)),
              "; settings\r\n[First]\r\na=1\r\n\r\n[ConfigSettings]\r\nVSync=0\r\nAA=1\r\n[Last]\r\nz=9\r\n");
    EXPECT_EQ(read("ConfigSettings", "Old"), "none");
    EXPECT_EQ(read("ConfigSettings", "AA"), "1");
    EXPECT_EQ(read("Last", "z"), "9");

    // LF alone separates lines too; a text ends at its terminator.
    const char twoTexts[] = "b=2\nc=3\0ignored=1";
    ASSERT_TRUE(pp::WritePrivateProfileSection("First", twoTexts, path.c_str()));
    EXPECT_EQ(read("First", "b"), "2");
    EXPECT_EQ(read("First", "c"), "3");
    EXPECT_EQ(read("First", "a"), "none");
    EXPECT_EQ(read("First", "ignored"), "none");
}

TEST_F(ProfileTest, WritingMakesTheFileAndAppendsAMissingSection) {
    ASSERT_TRUE(pp::WritePrivateProfileSection("ConfigSettings", "TextLanguage=EN\r\n", path.c_str()));
    EXPECT_EQ(Text(fixtures::ReadFileBytes(path)), "[ConfigSettings]\r\nTextLanguage=EN\r\n");
    ASSERT_TRUE(pp::WritePrivateProfileSection("Extra", "x=1", path.c_str()));
    EXPECT_EQ(Text(fixtures::ReadFileBytes(path)), "[ConfigSettings]\r\nTextLanguage=EN\r\n[Extra]\r\nx=1\r\n");
    // A file in a folder that does not exist cannot be written.
    EXPECT_FALSE(pp::WritePrivateProfileSection("S", "x=1", folder.file("no/such.ini").c_str()));
    EXPECT_FALSE(pp::WritePrivateProfileSection("", "x=1", path.c_str()));
}

TEST_F(ProfileTest, AFileTooLargeToReadIsNeitherReadNorReplaced) {
    std::string text = "[S]\nKey=1\n";
    text.append(pp::kMaxProfileSize, ';');
    write(text);
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", 5, path.c_str()), 5);
    EXPECT_FALSE(pp::WritePrivateProfileSection("S", "Key=2", path.c_str()));
    EXPECT_EQ(fixtures::ReadFileBytes(path).size(), text.size());
}

}  // namespace
