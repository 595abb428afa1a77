// The system save record: its defaults, the options kept on its bytes, the
// recent-slot history, and SystemSave.sav written and read back, with damaged
// files removed and reported by their codes.

#include "game/rt560e/records/savedata/system_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/savedata/save_files.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/save_file_writer.h"
#include "tests/game/rt560e/rules/savedata/save_folder_fixture.h"

namespace system_save_test {

// The record is checked as raw bytes, so its layout is part of what these tests fix. The record
// tests work in memory, on fresh records or on the global g_SystemSaveData, which the option and
// history functions change; those tests put a record back at their end. The file tests pass their
// own records to gWriteSystemSave and gReadSystemSave, and compare the file with bytes built by
// the test fixtures, so a mistake shared by writer and reader still shows.
std::vector<uint8_t> Bytes(const stcSystemSaveData& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}

TEST(SystemSaveRecord, DefaultsSetTheirBytesAndLeaveTheRestZero) {
    const stcSystemSaveData french(2);
    std::vector<uint8_t> expected(512, 0);
    struct Default {
        int32_t byte;
        uint8_t value;
    };
    // Byte 0 follows the constructor's argument, 2 here; the argument-less record checked below
    // has 0 there.
    for (const Default& d : {Default{0, 2}, Default{2, 2}, Default{5, 1}, Default{6, 1}, Default{17, 1},
                             Default{18, 30}, Default{22, 1}, Default{25, 8}, Default{26, 8}, Default{27, 8},
                             Default{28, 8}, Default{29, 1}, Default{30, 1}, Default{31, 1}})
        expected[d.byte] = d.value;
    // These hundred bytes start as 0xFF, the value that also marks unused entries in the
    // recent-slot history.
    for (int32_t k = 64; k < 164; ++k) expected[k] = 0xFF;
    EXPECT_EQ(Bytes(french), expected);
    EXPECT_EQ(Bytes(stcSystemSaveData())[0], 0);
}

TEST(SystemSaveRecord, OptionsNineToTwentyEightLiveOnItsBytes) {
    const stcSystemSaveData saved = g_SystemSaveData;
    for (int32_t option : {9, 17, 20, 22, 25, 28}) {
        gSetOption(option, 5);
        EXPECT_EQ(Bytes(g_SystemSaveData)[option], 5) << option;
        // Writes past gSetOption, straight to the record. The byte holds 0xFD and must come back
        // as -3, so options are read as signed.
        g_SystemSaveData.mOption(option) = -3;
        EXPECT_EQ(gGetOption(option), -3) << option;
    }
    // Taken after the loop, so only the write to option 21 could make a difference.
    const std::vector<uint8_t> before = Bytes(g_SystemSaveData);
    gSetOption(21, 4);  // the save icon lives in the game work
    EXPECT_EQ(Bytes(g_SystemSaveData), before);
    g_SystemSaveData = saved;
}

TEST(SystemSaveRecord, PushesKeepTheMostRecentSlotFirst) {
    struct Case {
        const char* name;
        std::vector<int32_t> pushes;
        std::vector<uint8_t> head;  // the history's first entries; 0xFF after them
    };
    std::vector<int32_t> alternating;
    std::vector<uint8_t> alternated;
    // The pushes run 1, 2, 1, 2 and end on 2, so the history reads 2, 1, 2 and so on. Only 99
    // entries are kept: the very first 1 drops off and the hundredth byte stays 0xFF.
    for (int i = 0; i < 100; ++i) alternating.push_back(1 + i % 2);
    for (int i = 0; i < 99; ++i) alternated.push_back(static_cast<uint8_t>(i % 2 == 0 ? 2 : 1));
    const Case cases[] = {
        {"One", {5}, {5}},
        {"TheSameAgainChangesNothing", {5, 5}, {5}},
        {"TheAutosaveGoesFirst", {5, 5, 0}, {0, 5}},
        {"AnEarlierEntryStays", {5, 0, 5}, {5, 0, 5}},
        // The slot is taken as a byte: 300 is 44.
        {"AboveOneHundredIsIgnored", {101, 255, 3, 300}, {44, 3}},
        {"AHundredAlternatingKeepNinetyNine", alternating, alternated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty history, since a push is compared with the entry already in
        // front.
        g_SystemSaveData = stcSystemSaveData();
        for (int32_t slot : c.pushes) gPushRecentSaveSlot(slot);
        std::vector<uint8_t> expected(100, 0xFF);
        std::copy(c.head.begin(), c.head.end(), expected.begin());
        EXPECT_EQ(std::vector<uint8_t>(g_SystemSaveData.mRecentSlots, g_SystemSaveData.mRecentSlots + 100), expected);
    }
    g_SystemSaveData = stcSystemSaveData();
}

class SystemSaveFile : public save_folder_fixture::SaveFolderTest {
protected:
    std::string path() const { return slotFile("SystemSave.sav"); }
};

TEST_F(SystemSaveFile, TheFileHoldsTheRecordByteForByteAndReadsBack) {
    stcSystemSaveData record(3);
    record.mOption(25) = 2;
    record.mOption(12) = -1;
    record.mRecentSlots[0] = 7;
    record.mBytes164[100] = 0x42;
    ASSERT_EQ(gWriteSystemSave(&record), 0);
    const std::vector<uint8_t> file = fixtures::ReadFileBytes(path());
    EXPECT_EQ(file, fixtures::SystemSaveFileBytes(Bytes(record)));
    stcSystemSaveData read;
    ASSERT_EQ(gReadSystemSave(&read), 0);
    EXPECT_EQ(Bytes(read), Bytes(record));
}

TEST_F(SystemSaveFile, DamagedFilesAreRemovedAndReportedAndTheTargetKeepsItsValues) {
    // Mostly zero, unlike a default record, so a loaded target can be told from an untouched one.
    std::vector<uint8_t> body(512, 0);
    body[25] = 4;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;  // empty: no file
        int32_t code;
        bool loaded;
        bool kept;
    };
    // Code 0 alone does not mean a record was loaded: a missing file gives it too. Cutting 520
    // bytes takes the whole 512-byte body and 8 bytes of the header.
    const Case cases[] = {
        {"FirstRun", {}, 0, false, false},
        {"Sound", fixtures::SystemSaveFileBytes(body), 0, true, true},
        {"Size511", fixtures::SystemSaveFileBytes(body, "SystemSave", 511), 4, false, false},
        {"NameOneLetterOff", fixtures::SystemSaveFileBytes(body, "SystemSavf"), 3, false, false},
        {"ShortBody", fixtures::SystemSaveFileBytes(body, "SystemSave", 512, 1), 3, false, false},
        {"ShortHeader", fixtures::SystemSaveFileBytes(body, "SystemSave", 512, 520), 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(saveFolder());
        // The sound file outlives its case, and the first-run case needs the file absent. Removing
        // a missing file is no error.
        std::filesystem::remove(path());
        if (!c.file.empty()) fixtures::WriteFileBytes(path(), c.file);
        const stcSystemSaveData defaults(1);
        stcSystemSaveData target = defaults;
        EXPECT_EQ(gReadSystemSave(&target), c.code);
        // After a failure the whole record must equal the defaults, so a partly read body may not
        // reach the target.
        EXPECT_EQ(Bytes(target), c.loaded ? body : Bytes(defaults));
        // For the first run this also checks that reading creates no file.
        EXPECT_EQ(std::filesystem::exists(path()), c.kept);
    }
}

}  // namespace system_save_test
