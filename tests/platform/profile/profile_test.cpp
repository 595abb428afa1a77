#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/heap.h"
#include "platform/os/handle.h"
#include "tests/fixtures/file_fixtures.h"

namespace pp = platform::profile;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ProfileTest : public testing::Test {
public:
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

// Settings files of any size are read and rewritten: the other lines stay.
TEST_F(ProfileTest, LargeFilesAreReadAndRewritten) {
    std::string filler;
    for (int i = 0; filler.size() < (3u << 20); ++i) filler += "Line" + std::to_string(i) + "=" + std::string(40, 'x') + "\n";
    const std::string text = "[S]\nKey=1\n" + filler + "[T]\nLast=7\n";
    write(text);
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", 5, path.c_str()), 1);
    EXPECT_EQ(pp::GetPrivateProfileInt("T", "Last", 5, path.c_str()), 7);
    ASSERT_TRUE(pp::WritePrivateProfileSection("T", "Last=8", path.c_str()));
    EXPECT_EQ(pp::GetPrivateProfileInt("T", "Last", 5, path.c_str()), 8);
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Line1000", 5, path.c_str()), 0) << "the other lines stay";
    EXPECT_EQ(fixtures::ReadFileBytes(path).size(), text.size() + std::count(text.begin(), text.end(), '\n'))
        << "each line ends in CR LF once rewritten";
}

// A file larger than the memory at hand fails with a clear error: lookups
// give their defaults, a write is refused and leaves the file as it was.
// The memory at hand is the program's heap, whose main part is smaller than
// the file (naming it here also links the heap into this test, as into the
// program, in every build).
TEST_F(ProfileTest, AFileLargerThanTheMemoryAtHandFailsClearly) {
    ASSERT_LT(MemGetMainHeapSize(), uint64_t{3} << 30);
    write("[S]\nKey=1\n");
    std::filesystem::resize_file(path, uint64_t{3} << 30);  // sparse: no disk is used
    platform::os::SetLastError(0);
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", 5, path.c_str()), 5);
    EXPECT_EQ(platform::os::GetLastError(), platform::os::kErrorNotEnoughMemory);
    platform::os::SetLastError(0);
    EXPECT_FALSE(pp::WritePrivateProfileSection("S", "Key=2", path.c_str()));
    EXPECT_EQ(platform::os::GetLastError(), platform::os::kErrorNotEnoughMemory);
    EXPECT_EQ(std::filesystem::file_size(path), uint64_t{3} << 30);
    std::filesystem::resize_file(path, 10);
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", 5, path.c_str()), 1) << "read again once it fits";
}

// Each lookup sees the file as it is on disk at that moment, however the
// file changed since the lookup before and however soon after it.
TEST_F(ProfileTest, EveryLookupSeesTheFileAsItIsNow) {
    struct Case {
        const char* name;
        void (*change)(ProfileTest& test);
        const char* expected;
    };
    const Case cases[] = {
        {"rewritten in place, same size", [](ProfileTest& test) { test.write("[S]\nKey=BBBB\n"); }, "BBBB"},
        {"rewritten in place, longer", [](ProfileTest& test) { test.write("[S]\nKey=BBBBBB\n"); }, "BBBBBB"},
        {"rewritten in place, shorter", [](ProfileTest& test) { test.write("[S]\nKey=B\n"); }, "B"},
        {"replaced by a renamed file of the same size",
         [](ProfileTest& test) {
             const std::string beside = test.folder.file("new.ini");
             fixtures::WriteFileBytes(beside, Bytes("[S]\nKey=CCCC\n"));
             std::filesystem::rename(beside, test.path);
         },
         "CCCC"},
        {"rewritten with its modification time set back",
         [](ProfileTest& test) {
             const auto written = std::filesystem::last_write_time(test.path);
             test.write("[S]\nKey=DDDD\n");
             std::filesystem::last_write_time(test.path, written);
         },
         "DDDD"},
        {"deleted", [](ProfileTest& test) { std::filesystem::remove(test.path); }, "none"},
        {"made a folder",
         [](ProfileTest& test) {
             std::filesystem::remove(test.path);
             std::filesystem::create_directory(test.path);
         },
         "none"},
        {"grown past a megabyte",
         [](ProfileTest& test) { test.write("[S]\nKey=EEEE\n" + std::string(2u << 20, ';')); }, "EEEE"},
        {"written through the profile writer",
         [](ProfileTest& test) { ASSERT_TRUE(pp::WritePrivateProfileSection("S", "Key=FFFF", test.path.c_str())); },
         "FFFF"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(path);
        write("[S]\nKey=AAAA\n");
        // Two lookups, so that the second is answered from what the first kept.
        EXPECT_EQ(read("S", "Key"), "AAAA") << c.name;
        EXPECT_EQ(read("s", "KEY"), "AAAA") << c.name;
        c.change(*this);
        EXPECT_EQ(read("S", "Key"), c.expected) << c.name;
        EXPECT_EQ(read("S", "Key"), c.expected) << c.name;
    }
    // A file made where one was missing is read at once.
    std::filesystem::remove_all(path);
    EXPECT_EQ(read("S", "Key"), "none");
    write("[S]\nKey=GGGG\n");
    EXPECT_EQ(read("S", "Key"), "GGGG");
}

// Lookups that alternate between files, more of them than are kept at once,
// and between spellings of one path, each read their own file.
TEST_F(ProfileTest, LookupsInTurnAmongManyFilesReadEachItsOwn) {
    constexpr int kFiles = 7;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        paths.push_back(folder.file("file" + std::to_string(i) + ".ini"));
        fixtures::WriteFileBytes(paths.back(), Bytes("[S]\nKey=" + std::to_string(i) + "\n"));
    }
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kFiles; ++i) {
            EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", -1, paths[i].c_str()), i + round * 10);
            // Every file changes after its lookup, the others' lookups between.
            fixtures::WriteFileBytes(paths[i], Bytes("[S]\nKey=" + std::to_string(i + (round + 1) * 10) + "\n"));
        }
    }

    write("[S]\nKey=1\n");
    const std::string otherSpelling = folder.file("CONFIG.INI");
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", -1, path.c_str()), 1);
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", -1, otherSpelling.c_str()), 1);
    ASSERT_TRUE(pp::WritePrivateProfileSection("S", "Key=2", otherSpelling.c_str()));
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", -1, path.c_str()), 2);
    write("[S]\nKey=3\n");
    EXPECT_EQ(pp::GetPrivateProfileInt("S", "Key", -1, otherSpelling.c_str()), 3);
}

// A section written over one just read keeps every other line of the file as
// it is on disk, not as it was when last read.
TEST_F(ProfileTest, WritingASectionStartsFromTheFileAsItIsNow) {
    write("[A]\nx=1\n[S]\nKey=1\n");
    EXPECT_EQ(read("A", "x"), "1");
    write("[A]\nx=2\n[S]\nKey=1\n");
    ASSERT_TRUE(pp::WritePrivateProfileSection("S", "Key=9", path.c_str()));
    EXPECT_EQ(Text(fixtures::ReadFileBytes(path)), "[A]\r\nx=2\r\n[S]\r\nKey=9\r\n");
    EXPECT_EQ(read("A", "x"), "2");
    EXPECT_EQ(read("S", "Key"), "9");
}

// Readers on several threads while another thread rewrites the file through
// the writer: every lookup gives one of the values written, never a default
// or a mixture.
TEST_F(ProfileTest, LookupsFromSeveralThreadsWhileTheFileIsRewritten) {
    write("[S]\nKey=1111\n");
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            char buffer[16];
            while (!done.load()) {
                pp::GetPrivateProfileString("S", "Key", "none", buffer, sizeof buffer, path.c_str());
                if (std::string(buffer) != "1111" && std::string(buffer) != "2222") ++wrong;
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(pp::WritePrivateProfileSection("S", round % 2 == 0 ? "Key=2222" : "Key=1111", path.c_str()));
    }
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
