// The save files: the byte transform, the payload's scrambled words, slot
// files written and read back whole, their headers from the live game state,
// the scan, damaged files refused with their codes, deletion, and failed
// rewrites that keep the previous save.

#include "game/rt560e/game/savedata/save_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file/cmp_buffer.h"
#include "game/rt560e/game/savedata/save_counts.h"
#include "core/memory/heap.h"
#include "platform/os/signal.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/save_file_writer.h"
#include "tests/game/rt560e/game/savedata/save_folder_fixture.h"

namespace save_files_test {

using fixtures::SaveDamage;
using fixtures::SaveSlotFields;
using save_folder_fixture::Bytes;
using save_folder_fixture::NewGameWork;
using save_folder_fixture::SampleImage;

// Checks save writing and reading from both sides: files the game code writes are parsed by the
// fixture's reader, and files the fixture's writer builds, sound or damaged, are read by the game
// code. The slot tests share one path: gSnapshotSaveHeader fills a header from the live game,
// gWriteSaveSlot completes it from the given game work and writes the file, and gReadSaveSlot
// brings the game work back. Game flags and g_GameWork are globals, so a test that changes them
// for one step has to undo that before the next.
TEST(SaveTransform, StoresTheInvertedLowNibbleHighAndTheHighNibbleLow) {
    struct Case {
        uint8_t plain;
        uint8_t stored;
    };
    // For 'a', 0x61, the low nibble 1 inverts to E and goes high while the 6 goes low, giving
    // 0xE6. For 0x5A the A inverts to 5 and meets the other 5, giving 0x55.
    for (const Case& c : {Case{'a', 0xE6}, Case{'b', 0xD6}, Case{'c', 0xC6}, Case{0x00, 0xF0}, Case{0xFF, 0x0F},
                          Case{0x0F, 0x00}, Case{0x5A, 0x55}}) {
        EXPECT_EQ(gStoreSaveByte(c.plain), c.stored) << int(c.plain);
        EXPECT_EQ(gLoadSaveByte(c.stored), c.plain) << int(c.stored);
    }
    // Every byte value is compared with the fixture's separate implementation, since a round trip
    // alone would also pass for a wrong transform that undoes itself.
    for (int b = 0; b < 256; ++b) {
        const auto plain = static_cast<uint8_t>(b);
        EXPECT_EQ(gStoreSaveByte(plain), fixtures::StoreSaveByte(plain));
        EXPECT_EQ(gLoadSaveByte(gStoreSaveByte(plain)), plain);
    }
    char text[] = "abc";
    // The transform works in place on exactly three bytes, so the terminator stays a zero and the
    // decoded text can be compared as a string.
    gEncodeSaveBytes(text, 3);
    EXPECT_EQ(std::vector<uint8_t>(text, text + 3), (std::vector<uint8_t>{0xE6, 0xD6, 0xC6}));
    gDecodeSaveBytes(text, 3);
    EXPECT_STREQ(text, "abc");
}

TEST(SavePayload, FullWordsAreScrambledAndATailShorterThanAWordStaysPlain) {
    // Inputs whose compressed size leaves no tail, and a tail of 5 bytes.
    for (const uint32_t tail : {0u, 5u}) {
        SCOPED_TRACE(tail);
        std::vector<uint8_t> input;
        Zant::Core::CCmpBuffer* found = nullptr;
        // The compressed size can't be chosen directly, so input lengths are tried until the
        // container size modulo 8 equals the wanted tail. Packers that miss are deleted at once;
        // the one that fits is kept for comparison and deleted at the end of the pass.
        for (uint32_t length = 64; length < 4096 && found == nullptr; ++length) {
            input = fixtures::PatternBytes(length, 7);
            auto* packer = new Zant::Core::CCmpBuffer(input.data(), length);
            if (packer->encode("s2h") && packer->containerSize() % 8 == tail) found = packer;
            else delete packer;
        }
        ASSERT_NE(found, nullptr);
        const uint32_t n = found->containerSize();
        uint8_t* payload = nullptr;
        uint64_t size = 0;
        ASSERT_TRUE(gPackSavePayload(input.data(), static_cast<uint32_t>(input.size()), &payload, &size));
        // The payload is the 8-byte prefix followed by the container at its own size, so
        // scrambling adds no padding.
        ASSERT_EQ(size, n + 8u);
        EXPECT_EQ(std::memcmp(payload, kSavePayloadPrefix, 8), 0);
        // Only whole words enter the loop. With a container of 8k + 5 bytes it stops after k
        // words, and the last five bytes are compared unscrambled below; with no tail that
        // comparison covers zero bytes and passes.
        for (uint32_t at = 0; at + 8 <= n; at += 8) {
            uint64_t plain, stored;
            std::memcpy(&plain, found->containerData() + at, 8);
            std::memcpy(&stored, payload + 8 + at, 8);
            ASSERT_EQ(stored, plain ^ kSavePayloadScramble) << at;
        }
        EXPECT_EQ(std::memcmp(payload + 8 + n - tail, found->containerData() + n - tail, tail), 0);
        // The packed buffer belongs to the caller and goes back through MemFree, not delete.
        MemFree(payload);
        delete found;
    }
}

class SaveSlots : public save_folder_fixture::SaveFolderTest {
protected:
    // The header as a save screen makes it: the snapshot on the main
    // thread, then the write.
    int32_t save(const stcGameWork& work, int32_t slot, stcSaveHeader* header = nullptr) {
        stcSaveHeader own{};
        stcSaveHeader* h = header != nullptr ? header : &own;
        // The snapshot has to come first: it puts the chapter and subtitle into the header, and
        // the write then takes that header to the file. It can also clear a game flag, so each
        // save may change the live game.
        gSnapshotSaveHeader(h, slot);
        return gWriteSaveSlot(h, work, slot);
    }
    std::vector<uint8_t> file(const std::string& name) const { return fixtures::ReadFileBytes(slotFile(name)); }
    SaveSlotFields fields(int32_t slot) const { return fixtures::ReadSaveHeaderFields(file(fixtures::SaveSlotFileName(slot))); }
    size_t entriesOfSaveFolder() const {
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(saveFolder())) ++entries;
        return entries;
    }
    void put(int32_t slot, const std::vector<uint8_t>& bytes) const {
        // The save folder may not exist before the first save or scan, so it is made here; an
        // existing folder is left as it is.
        std::filesystem::create_directories(saveFolder());
        fixtures::WriteFileBytes(slotFile(fixtures::SaveSlotFileName(slot)), bytes);
    }
};

TEST_F(SaveSlots, TheAutosaveSlotAndANumberedSlotNameTheirFilesTitlesAndIcons) {
    struct Case {
        int32_t slot;
        const char* file;
        uint8_t autoSave;
        const char* title;
        uint32_t icon;
    };
    auto work = NewGameWork();
    // These values are set only in the local game work, not in g_GameWork, so finding them in the
    // file shows that the write takes icon, play time, level and cycle from the work it is given.
    // The autosave ignores the chosen icon 12 and gets 100.
    work->optionBytes[21] = 12;
    work->playHours = 321;
    work->playMinutes = 54;
    work->playSeconds = 9;
    work->leaderLevel = 77;
    work->cycleCount = 3;
    for (const Case& c : {Case{0, "AutoSave.sav", 1, "Autosave", 100}, Case{7, "Save_007.sav", 0, "Saved game", 12}}) {
        SCOPED_TRACE(c.slot);
        ASSERT_EQ(save(*work, c.slot), 0);
        ASSERT_TRUE(std::filesystem::exists(slotFile(c.file)));
        const SaveSlotFields f = fields(c.slot);
        EXPECT_EQ(f.magic, kSaveMagic);
        EXPECT_EQ(f.autoSave, c.autoSave);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.saveIcon, c.icon);
        EXPECT_EQ(f.repeatCount, 3u);
        EXPECT_EQ(f.playHours, 321u);
        EXPECT_EQ(f.playMinutes, 54u);
        EXPECT_EQ(f.playSeconds, 9u);
        EXPECT_EQ(f.leaderLevel, 77);
    }
    // Nothing but the two files: no temporary left beside them.
    EXPECT_EQ(entriesOfSaveFolder(), 2u);
    // Slots run from 0 to 100, so the numbers just outside both ends are refused with code 1.
    EXPECT_EQ(save(*work, 101), 1);
    EXPECT_EQ(save(*work, -1), 1);
}

// The play record of given-up battles lives in the game work: raised on the
// live game, it is written with the slot and read back with it; at its cap
// it stays.
TEST_F(SaveSlots, TheGivenUpRecordComesBackWithTheGame) {
    // The live game is changed below, so its bytes are kept here and put back at the end for the
    // tests that follow.
    const std::vector<uint8_t> before = Bytes(g_GameWork);
    gClearGiveUpRecord();
    for (int32_t i = 0; i < 3; ++i) gCountSaveGiveUp();
    ASSERT_EQ(save(g_GameWork, 4), 0);
    // Clearing the live record after the save means the 3 expected below can only come from the
    // file.
    gClearGiveUpRecord();
    auto loaded = NewGameWork();
    ASSERT_EQ(gReadSaveSlot(loaded.get(), 4), 0);
    // gGetGiveUpRecord reads the live game, so the loaded work must be copied there before the
    // record can be checked.
    g_GameWork = *loaded;
    EXPECT_EQ(gGetGiveUpRecord(), 3u);
    const uint32_t cap = kSaveCountCap;
    // The record is a 32-bit count inside reserveA, set straight to its cap so that one more count
    // would show an overrun.
    std::memcpy(&g_GameWork.reserveA[kGiveUpRecordAt], &cap, sizeof cap);
    gCountSaveGiveUp();
    EXPECT_EQ(gGetGiveUpRecord(), cap);
    std::memcpy(static_cast<void*>(&g_GameWork), before.data(), before.size());
}

TEST_F(SaveSlots, TheChapterNameFlagGivesNameElevenOnceAndIsClearedInTheLiveGame) {
    auto work = NewGameWork();
    gSetGameFlag(199);  // chapter 2
    gSetGameFlag(8658);
    struct Step {
        const char* subtitle;
        bool flagAfter;
    };
    // The first snapshot finds flag 8658 set, uses name 11 and clears the flag. The second falls
    // back to the chapter's own name, whose index is one below the chapter: chapter 2 gives
    // "Chapter 1".
    for (const Step& step : {Step{"Chapter 11", false}, Step{"Chapter 1", false}}) {
        stcSaveHeader header{};
        gSnapshotSaveHeader(&header, 3);
        EXPECT_EQ(header.mChapter, 2);
        EXPECT_STREQ(header.mSubtitle, step.subtitle);
        EXPECT_EQ(gCheckGameFlag(8658) != 0, step.flagAfter);
        ASSERT_EQ(gWriteSaveSlot(&header, *work, 3), 0);
        EXPECT_EQ(fields(3).subtitle, step.subtitle);
    }
}

TEST_F(SaveSlots, SubtitlesFollowTheChapterStoryStateAndCycle) {
    struct Case {
        const char* name;
        std::vector<int32_t> flags;
        uint8_t storyState;
        uint8_t cycle;
        uint8_t chapter;
        const char* subtitle;
        uint8_t storyFlag;
    };
    // The name index is the chapter less one, or less two once storyState is not zero: flags 199
    // and 299 give chapter 3, so "Chapter 2" during the story and "Chapter 1" after it. The cycle
    // is shown one higher than stored, so cycleCount 1 reads "cycle 2".
    const Case cases[] = {
        {"FirstChapter", {}, 0, 0, 1, "Chapter 0", 0},
        {"ThirdChapterSecondCycle", {199, 299}, 0, 1, 3, "Chapter 2 cycle 2", 0},
        {"AfterTheStoryTakesThePreviousName", {199, 299}, 1, 0, 3, "Chapter 1 (after)", 1},
        // The extra chapters: index 1 of the ladder gives chapter 13 and name 12.
        {"ExtraChapter", {1300}, 0, 0, 13, "Extra: Extra 12", 0},
        // After the story the name before it; the format's other conversions
        // stay as they stand.
        {"ExtraChapterAfterTheStory", {1300}, 2, 0, 13, "After Chapter 11 at %d%", 1},
        {"SecondExtraChapter", {1300, 1319}, 0, 0, 14, "Extra: Extra 13", 0},
    };
    auto work = NewGameWork();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t flag : c.flags) gSetGameFlag(flag);
        // State and cycle are set on both sides because the snapshot sees only the live game,
        // while the write also reads the work passed to it.
        g_GameWork.storyState = c.storyState;
        g_GameWork.cycleCount = c.cycle;
        work->storyState = c.storyState;
        work->cycleCount = c.cycle;
        ASSERT_EQ(save(*work, 9), 0);
        const SaveSlotFields f = fields(9);
        EXPECT_EQ(f.chapter, c.chapter);
        EXPECT_EQ(f.subtitle, c.subtitle);
        EXPECT_EQ(f.storyFlag, c.storyFlag);
        EXPECT_EQ(f.repeatCount, c.cycle);
        // Flags left set would carry over into the next row and could change its chapter.
        for (int32_t flag : c.flags) gClearGameFlag(flag);
    }
}

class LongTexts : public SaveSlots {
protected:
    // Starts from the base entries and lengthens only three of them, so other text lookups behave
    // as in SaveSlots.
    std::vector<fixtures::GameTextEntry> textEntries() const override {
        std::vector<fixtures::GameTextEntry> entries = SaveSlots::textEntries();
        std::string accents;
        for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";  // 200 bytes of two-byte letters
        for (auto& entry : entries) {
            if (entry.id == 80717 || entry.id == 80743) entry.text = "x" + accents;
            if (entry.id == 80751) entry.text = accents;
        }
        return entries;
    }
};

// A byte that begins a character, or a plain one.
bool EndsOnACharacter(const std::string& text) {
    // Steps back over UTF-8 continuation bytes, then checks that the lead byte promises exactly
    // that many. "\xC3\xA9" has one continuation byte and a two-byte lead, so it passes; a lone
    // "\xC3" at the end promises two bytes and has one, so it fails.
    size_t at = text.size();
    size_t back = 0;
    while (at > 0 && (static_cast<uint8_t>(text[at - 1]) & 0xC0) == 0x80) --at, ++back;
    // Empty text passes; text made only of continuation bytes has no lead byte and fails.
    if (at == 0) return back == 0;
    const auto lead = static_cast<uint8_t>(text[at - 1]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return back + 1 == length;
}

TEST_F(LongTexts, LongHeaderTextsAreCutBetweenCharacters) {
    auto work = NewGameWork();
    g_GameWork.storyState = 1;
    gSetGameFlag(199);  // after the story in chapter 2: name 0 and the after text
    ASSERT_EQ(save(*work, 4), 0);
    const SaveSlotFields f = fields(4);
    // A title may hold 127 bytes. Cutting between two-byte letters can give up at most one byte,
    // so anything under 126 would mean too much was dropped.
    EXPECT_LE(f.title.size(), 127u);
    EXPECT_GE(f.title.size(), 126u);
    EXPECT_TRUE(EndsOnACharacter(f.title));
    EXPECT_LE(f.subtitle.size(), 127u);
    EXPECT_TRUE(EndsOnACharacter(f.subtitle)) << f.subtitle.size();
    // The after text is held to 14 bytes: seven letters.
    EXPECT_NE(f.subtitle.find("\xC3\xA9"), std::string::npos);
}

TEST_F(SaveSlots, AWholeGameWorkComesBackByteForByte) {
    auto work = NewGameWork();
    const std::vector<uint8_t> image = SampleImage(5);
    std::memcpy(static_cast<void*>(work.get()), image.data(), image.size());
    ASSERT_EQ(save(*work, 5), 0);
    auto loaded = NewGameWork();
    ASSERT_EQ(gReadSaveSlot(loaded.get(), 5), 0);
    EXPECT_TRUE(Bytes(*loaded) == image);

    // A file of the fixture's writer, with the trial magic, loads alike.
    SaveSlotFields fields;
    fields.magic = kTrialSaveMagic;
    fields.image = SampleImage(9);
    put(8, fixtures::SaveSlotFileBytes(fields));
    // The same target is loaded again from an image with another seed, so bytes left over from the
    // first load would show up in the comparison.
    ASSERT_EQ(gReadSaveSlot(loaded.get(), 8), 0);
    EXPECT_TRUE(Bytes(*loaded) == fields.image);
}

TEST_F(SaveSlots, DamagedSlotFilesAreRefusedWithTheirCodesAndTheTargetKeepsItsBytes) {
    struct Case {
        const char* name;
        SaveDamage damage;
        int32_t code;
    };
    // Code 1 covers files that are too short or whose stated size can't be right; code 3 covers
    // content that was read but is not a valid save. The sound row proves that the writer's
    // undamaged file loads, so the other rows fail because of their damage.
    const Case cases[] = {
        {"Sound", SaveDamage::kNone, 0},
        {"ShortHeader", SaveDamage::kShortHeader, 1},
        {"BadMagic", SaveDamage::kBadMagic, 3},
        {"BadPrefix", SaveDamage::kBadPrefix, 3},
        {"HugeSize", SaveDamage::kHugeSize, 1},
        {"SizeBeyondTheFile", SaveDamage::kSizeBeyondFile, 1},
        {"CutPayload", SaveDamage::kCutPayload, 1},
        {"TinySize", SaveDamage::kTinySize, 1},
        {"NotAContainer", SaveDamage::kNotAContainer, 3},
        {"ShortImage", SaveDamage::kShortImage, 3},
    };
    SaveSlotFields fields;
    fields.image = SampleImage(3);
    auto target = NewGameWork();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A known fill before each read reveals a partial write: a refused file must leave all of
        // these bytes at 0xA5, so the reader may touch the target only after the whole image has
        // been accepted.
        std::memset(static_cast<void*>(target.get()), 0xA5, kGameWorkSize);
        put(6, fixtures::SaveSlotFileBytes(fields, c.damage));
        EXPECT_EQ(gReadSaveSlot(target.get(), 6), c.code);
        const std::vector<uint8_t> after = Bytes(*target);
        if (c.code == 0) {
            EXPECT_TRUE(after == fields.image);
        } else {
            EXPECT_TRUE(after == std::vector<uint8_t>(kGameWorkSize, 0xA5)) << "the target was written";
        }
    }
    std::filesystem::remove(slotFile("Save_006.sav"));
    EXPECT_EQ(gReadSaveSlot(target.get(), 6), 1) << "no file";
    EXPECT_EQ(gReadSaveSlot(target.get(), 101), 1) << "no such slot";
}

TEST_F(SaveSlots, TheScanReadsHeadersAloneAndMarksEveryOtherSlotEmpty) {
    // Rows are indexed by slot number, with the autosave in row 0, so the list must hold
    // kSaveSlotCount rows whichever slots are scanned.
    std::vector<stcSaveListData> list(kSaveSlotCount);
    for (stcSaveListData& row : list) row = {};
    list[0].mHeader.mChapter = 9;  // not scanned without the autosave
    // With 0 as the second argument row 0 is left alone, its scan state still 0; scanned rows end
    // in state 2, even when they are empty.
    gScanSaveSlots(list.data(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(saveFolder())) << "the first scan makes the folder";
    EXPECT_EQ(list[0].mScanState, 0);
    EXPECT_EQ(list[0].mHeader.mChapter, 9);
    for (int32_t slot = 1; slot <= 100; ++slot) {
        EXPECT_EQ(list[slot].mStatus, 1);
        EXPECT_EQ(list[slot].mSlot, slot);
        EXPECT_EQ(list[slot].mScanState, 2);
    }

    SaveSlotFields good;
    good.chapter = 4;
    good.subtitle = "Fourth";
    SaveSlotFields trial = good;
    trial.magic = kTrialSaveMagic;
    // The payload is never read: a cut one lists all the same.
    put(0, fixtures::SaveSlotFileBytes(good, SaveDamage::kCutPayload));
    put(1, fixtures::SaveSlotFileBytes(trial));
    put(2, fixtures::SaveSlotFileBytes(good, SaveDamage::kBadMagic));
    put(3, fixtures::SaveSlotFileBytes(good, SaveDamage::kShortHeader));
    // A title that fills its field is ended within it.
    SaveSlotFields full = good;
    full.title = std::string(200, 'T');
    put(4, fixtures::SaveSlotFileBytes(full));
    // A marker in the row whose file has a bad magic: the scan must set status 2 without replacing
    // the header, so the 7 has to survive.
    list[2].mHeader.mChapter = 7;
    gScanSaveSlots(list.data(), 1);
    struct Expect {
        int32_t slot;
        uint8_t status;
        uint8_t chapter;
    };
    // A file that is there but whose header cannot be taken is damaged, not
    // empty: a save over it asks first.
    for (const Expect& e : {Expect{0, 0, 4}, Expect{1, 0, 4}, Expect{2, 2, 7}, Expect{3, 2, 0}, Expect{4, 0, 4},
                            Expect{5, 1, 0}}) {
        SCOPED_TRACE(e.slot);
        EXPECT_EQ(list[e.slot].mStatus, e.status);
        EXPECT_EQ(list[e.slot].mHeader.mChapter, e.chapter) << "a row not taken keeps the header it held";
        EXPECT_EQ(list[e.slot].mScanState, 2);
    }
    EXPECT_STREQ(list[1].mHeader.mSubtitle, "Fourth");
    // Of the 200 letters 127 remain, followed by the terminator.
    EXPECT_EQ(std::strlen(list[4].mHeader.mTitle), 127u);
}

TEST_F(SaveSlots, DeletingRemovesOnlyAFileThatIsThere) {
    auto work = NewGameWork();
    // Deleting a slot that has no file reports 1, the same code as a slot number out of range.
    EXPECT_EQ(gDeleteSaveSlot(12), 1);
    ASSERT_EQ(save(*work, 12), 0);
    EXPECT_EQ(gDeleteSaveSlot(12), 0);
    EXPECT_FALSE(std::filesystem::exists(slotFile("Save_012.sav")));
    EXPECT_EQ(gDeleteSaveSlot(12), 1);
    EXPECT_EQ(gDeleteSaveSlot(300), 1);
}

TEST_F(SaveSlots, WithoutAUserDataFolderNothingIsWrittenAnywhere) {
    // An empty folder name stands for a system without user data; saves, system saves and reads
    // must then all report 1.
    system->userFolder[0] = u'\0';
    auto work = NewGameWork();
    EXPECT_EQ(save(*work, 1), 1);
    EXPECT_EQ(gWriteSystemSave(&g_SystemSaveData), 1);
    EXPECT_EQ(gReadSaveSlot(work.get(), 1), 1);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path()))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    // A path joined to an empty root could turn relative, so the working directory is checked as
    // well as the data folder.
    EXPECT_FALSE(std::filesystem::exists("SaveData"));
}

// In a child process: the file-size limit (its signal ignored) stops the
// rewrite part-way; the write reports the failure, leaves no temporary, and
// the previous save still loads. Exit code 0 when all holds.
void RewriteUnderALimit(int32_t slot, rlim_t limit) {
    // By default SIGXFSZ would end the process at the limit; ignored, the write call fails instead
    // and the game code has to handle the error. Each exit code below names the step that went
    // wrong.
    if (!platform::os::IgnoreFileSizeLimitSignal()) std::exit(2);
    auto work = NewGameWork();
    // Seed 11 differs from the seed 5 image already saved, so the final comparison can tell the
    // old save from the new one.
    const std::vector<uint8_t> image = SampleImage(11);
    std::memcpy(static_cast<void*>(work.get()), image.data(), image.size());
    rlimit small{};
    if (getrlimit(RLIMIT_FSIZE, &small) != 0) std::exit(3);
    // Only the soft limit is lowered. It caps the size files can be written to, not reading, so
    // the previous save can still be loaded under it.
    small.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) std::exit(3);
    stcSaveHeader header{};
    gSnapshotSaveHeader(&header, slot);
    if (gWriteSaveSlot(&header, *work, slot) != 1) std::exit(4);
    // Tried at limits 0 and 447 and skipped at 100000.
    if (limit < 532 && gWriteSystemSave(&g_SystemSaveData) != 1) std::exit(5);
    if (gReadSaveSlot(work.get(), slot) != 0) std::exit(6);
    if (Bytes(*work) != SampleImage(5)) std::exit(7);
    // The death test needs the process to exit; simply returning from here would count as a
    // failure.
    std::exit(0);
}

TEST_F(SaveSlots, ARewriteThatFailsPartWayKeepsThePreviousSave) {
    // In this style the child runs the test binary afresh and goes through this test from its
    // start to reach the EXPECT_EXIT, so the saves below are made in the child too.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto work = NewGameWork();
    const std::vector<uint8_t> image = SampleImage(5);
    std::memcpy(static_cast<void*>(work.get()), image.data(), image.size());
    ASSERT_EQ(save(*work, 5), 0);
    ASSERT_EQ(gWriteSystemSave(&g_SystemSaveData), 0);
    const std::vector<uint8_t> systemFile = fixtures::ReadFileBytes(slotFile("SystemSave.sav"));
    // A limit of 0 stops the first byte, while the larger ones let the write begin and fail later.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{447}, rlim_t{100000}}) {
        SCOPED_TRACE(limit);
        EXPECT_EXIT(RewriteUnderALimit(5, limit), testing::ExitedWithCode(0), "");
        // The two entries are Save_005.sav and SystemSave.sav; a third would be a leftover of the
        // failed write.
        EXPECT_EQ(entriesOfSaveFolder(), 2u) << "a temporary was left";
        EXPECT_EQ(fixtures::ReadFileBytes(slotFile("SystemSave.sav")), systemFile);
    }
}

}  // namespace save_files_test
