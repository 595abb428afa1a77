// The save utility as the engine runs it: direct and list requests on files
// in a temporary working folder, the request life cycle, the list file read
// from fixtures, and the faults a list job must not commit (a write nobody
// confirmed, a list that names a slot file that was never written).
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "core/system_frame.h"
#include "sysutil/np_trophy.h"
#include "tests/fixtures/cmp_fixtures.h"
#include "tests/fixtures/save_list_writer.h"
#include "tests/sysutil/sysutil_fixture.h"

namespace save_util_test {

using namespace sysutil_test;
using namespace Zant::SysUtil;
using fixtures::SaveListEntry;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Test bytes that differ along the buffer. The factor 7 alone would repeat every 256 bytes; the
// shift adds 1 for every 32 bytes, so index 256 gives seed + 8 and not seed again. A block copied
// to the wrong offset therefore shows.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 5));
    return out;
}

// Copies the buffer, so the result stays valid after endRequest frees the original. A null buffer
// and one of size 0 both come back as an empty vector, and a test that must tell them apart checks
// getData itself.
std::vector<uint8_t> DataOf(const CSaveUtil& util) {
    const uint8_t* data = util.getData();
    return data ? std::vector<uint8_t>(data, data + util.getDataSize()) : std::vector<uint8_t>{};
}

using SaveUtilRequests = SysUtilTest;

// Each case sets up game.sav, runs one direct request to its end and compares the result, the data
// buffer and the file left on disk. All cases share one utility, so each must end its request
// before the next can start.
TEST_F(SaveUtilRequests, DirectRequestsGiveTheirResultAndData) {
    const std::vector<uint8_t> plain = Pattern(3000, 3);
    const std::vector<uint8_t> slot = fixtures::MakeSaveSlotFile(plain);
    // The same content in a valid container of another coding, to show that a load accepts the
    // zlib coding and not just any readable container.
    const std::vector<uint8_t> lz = fixtures::EncodeCmpContainer(plain, "S2");
    const std::vector<uint8_t> given = Pattern(700, 9);
    struct Case {
        const char* label;
        uint32_t kind;
        const char* name;
        // An absent file and an empty one are different cases: nullopt leads a load to result 6,
        // while an empty vector gives a file of no bytes and result 3.
        std::optional<std::vector<uint8_t>> existing;  // game.sav before the request
        // For a save this is the number of bytes to write. For a load it is the unpacked size the
        // container must state, so 3000 fits the slot file and 2999 is refused, whatever the
        // packed length is.
        uint32_t size;
        const std::vector<uint8_t>* data;  // the bytes to save
        int32_t result;
        std::optional<std::vector<uint8_t>> fileAfter;  // game.sav after; nullopt: absent
        // A load hands over the file's bytes still packed, which is why this is slot and not
        // plain. The bytes stay available after result 3, and a failed save keeps what it was
        // given.
        std::vector<uint8_t> dataAfter;                 // the data buffer once finished
    };
    const std::vector<uint8_t> zeros(kSaveEmptyDataSize, 0);
    const Case cases[] = {
        {"save writes the bytes as given", kSaveKindSave, "game.sav", std::nullopt, 700, &given, 1, given, given},
        {"save replaces an older file", kSaveKindSave, "game.sav", Pattern(9000, 1), 700, &given, 1, given, given},
        {"save without bytes writes 512 zeros", kSaveKindSave, "game.sav", std::nullopt, 0, nullptr, 1, zeros, zeros},
        {"save of size 0 with bytes writes 512 zeros", kSaveKindSave, "game.sav", std::nullopt, 0, &given, 1, zeros,
         zeros},
        {"save into a missing folder", kSaveKindSave, "absent/game.sav", std::nullopt, 700, &given, 10, std::nullopt,
         given},
        {"load of a zlib container of the asked size", kSaveKindLoad, "game.sav", slot, 3000, nullptr, 1, slot, slot},
        {"load of a container of another size", kSaveKindLoad, "game.sav", slot, 2999, nullptr, 3, slot, slot},
        {"load of a container of another coding", kSaveKindLoad, "game.sav", lz, 3000, nullptr, 3, lz, lz},
        {"load of bytes that are no container", kSaveKindLoad, "game.sav", plain, 3000, nullptr, 3, plain, plain},
        {"load of an empty file", kSaveKindLoad, "game.sav", std::vector<uint8_t>{}, 3000, nullptr, 3,
         std::vector<uint8_t>{}, {}},
        {"load of a missing file", kSaveKindLoad, "game.sav", std::nullopt, 3000, nullptr, 6, std::nullopt, {}},
        {"load by a name in another case", kSaveKindLoad, "GAME.SAV", slot, 3000, nullptr, 1, slot, slot},
        {"delete removes the file", kSaveKindDelete, "game.sav", given, 0, nullptr, 1, std::nullopt, {}},
        {"delete of a missing file", kSaveKindDelete, "game.sav", std::nullopt, 0, nullptr, 9, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the last case left. Removing a file that is not there is no error.
        std::filesystem::remove(path("game.sav"));
        if (c.existing) write("game.sav", *c.existing);
        stcSaveRequest request = Request(c.kind, kSaveModeDirect, c.name);
        request.size = c.size;
        request.data = c.data ? c.data->data() : nullptr;
        EXPECT_EQ(run(request), c.result);
        // Must come before endRequest, which frees the buffer.
        EXPECT_EQ(DataOf(*g_SaveUtil), c.dataAfter);
        EXPECT_EQ(exists("game.sav"), c.fileAfter.has_value());
        if (c.fileAfter && exists("game.sav")) {
            EXPECT_EQ(bytesOf("game.sav"), *c.fileAfter);
        }
        EXPECT_TRUE(g_SaveUtil->endRequest());
    }
}

// Walks through the life cycle: state 0 is idle, 1 is running, and a finished request stays active
// until endRequest returns the utility to 0. A list request is used because it waits for the pad,
// which holds the running state still while it is checked.
TEST_F(SaveUtilRequests, ARequestIsRefusedUntilTheLastOneEnded) {
    ASSERT_TRUE(g_SaveUtil->startRequest(Request(kSaveKindLoad, kSaveModeList, "save")));
    ASSERT_TRUE(waitForChoice());
    // Running: nothing to see yet, nothing to end, no second request.
    EXPECT_FALSE(g_SaveUtil->isFinished());
    EXPECT_EQ(g_SaveUtil->getResult(), 0);
    EXPECT_EQ(g_SaveUtil->getData(), nullptr);
    EXPECT_EQ(g_SaveUtil->getDataSize(), 0u);
    // The refused request must not disturb the running one; the cancel below still reaches the
    // first job.
    EXPECT_FALSE(g_SaveUtil->startRequest(Request(kSaveKindDelete, kSaveModeDirect, "x")));
    EXPECT_FALSE(g_SaveUtil->endRequest());
    EXPECT_EQ(g_SaveUtil->getState(), 1);

    press(kCancel);
    ASSERT_TRUE(finish());
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultCancelled);
    // Finished is still active: the caller ends it first.
    EXPECT_FALSE(g_SaveUtil->startRequest(Request(kSaveKindDelete, kSaveModeDirect, "x")));
    EXPECT_TRUE(g_SaveUtil->endRequest());
    EXPECT_EQ(g_SaveUtil->getState(), 0);
    // With nothing active there is nothing to end, so a second call reports false.
    EXPECT_FALSE(g_SaveUtil->endRequest());

    // A load's bytes are the caller's until it ends the request, which frees them.
    write("game.sav", fixtures::MakeSaveSlotFile(Pattern(64, 1)));
    stcSaveRequest load = Request(kSaveKindLoad, kSaveModeDirect, "game.sav");
    // The size of the pattern before packing, which the load compares with the container.
    load.size = 64;
    ASSERT_EQ(run(load), kSaveResultSuccess);
    EXPECT_NE(g_SaveUtil->getData(), nullptr);
    // Frees the bytes early without ending the request: the utility stays finished, and endRequest
    // still succeeds with no buffer left.
    g_SaveUtil->discardData();
    EXPECT_EQ(g_SaveUtil->getData(), nullptr);
    EXPECT_TRUE(g_SaveUtil->isFinished());
    EXPECT_TRUE(g_SaveUtil->endRequest());

    // A kind or mode that names no job is refused and leaves the utility idle.
    for (const auto& [kind, mode] : {std::pair<uint32_t, uint32_t>{3, 0}, {0, 2}, {7, 1}}) {
        // Covers a kind just past the last one, a mode just past the last one, and a kind far out
        // of range with a valid mode.
        EXPECT_FALSE(g_SaveUtil->startRequest(Request(kind, mode, "x"))) << kind << " " << mode;
        EXPECT_EQ(g_SaveUtil->getState(), 0);
    }
}

TEST_F(SaveUtilRequests, TheLayerStartsWithTheEngineRecordAndEndsWhole) {
    // Null takes the engine's record.
    EXPECT_STREQ(g_SaveUtil->getDirectoryWord(), "TEST12345");
    EXPECT_EQ(g_SaveUtil->getSlotCount(), 128);
    // No entry has been chosen yet; 0 would name the first one.
    EXPECT_EQ(g_SaveUtil->getChosenIndex(), -1);
    ASSERT_NE(g_NpTrophy, nullptr);
    EXPECT_EQ(g_NpTrophy->getQueueSize(), 128);
    EXPECT_EQ(g_NpTrophy->getState(), 0);  // its worker is not started
    ASSERT_NE(g_WebBrowse, nullptr);
    EXPECT_FALSE(g_WebBrowse->isOpen());
    EXPECT_EQ(g_SysUtilBufferHolder->buffer, nullptr);

    stcSysUtilParam params = SysUtilDefaultParams();
    // Thirteen characters, of which the directory word keeps the first nine.
    params.titleId = "LONGTITLE0123";
    params.slotCount = 12;
    // Called while the layer is already running: the second start must take over the new record,
    // and the checks below would otherwise still see TEST12345 and 128.
    InitSysUtil(&params);
    EXPECT_STREQ(g_SaveUtil->getDirectoryWord(), "LONGTITLE");
    EXPECT_EQ(g_SaveUtil->getSlotCount(), 12);

    TermSysUtil();
    EXPECT_EQ(g_SaveUtil, nullptr);
    EXPECT_EQ(g_NpTrophy, nullptr);
    EXPECT_EQ(g_WebBrowse, nullptr);
    EXPECT_EQ(g_SysUtilStubA, nullptr);
    EXPECT_EQ(g_SysUtilStubB, nullptr);
    EXPECT_EQ(g_SysUtilBufferHolder, nullptr);
    // A frame without the layer does nothing.
    EXPECT_EQ(UpdateSysUtil(), 0);
    // Starts the layer again, so the test leaves it running as it found it.
    InitSysUtil(nullptr);
}

// ---- List jobs --------------------------------------------------------------------

using SaveUtilListJobs = SysUtilTest;

// The free entries are made up in memory for the screen. A cancelled save must leave no trace of
// them, so the folder has to be empty at the end, without even a list file.
TEST_F(SaveUtilListJobs, WithoutAListFileEverySlotIsFreeAndACancelWritesNothing) {
    ASSERT_TRUE(g_SaveUtil->startRequest(Request(kSaveKindSave, kSaveModeList, "save")));
    ASSERT_TRUE(waitForChoice());
    const auto& list = g_SaveUtil->getList();
    ASSERT_EQ(list.entries.size(), 128u);
    for (uint32_t i = 0; i < 128; ++i) {
        EXPECT_EQ(list.entries[i].slot, i + 1);
        EXPECT_TRUE(list.entries[i].isEmpty());
        EXPECT_STREQ(list.entries[i].title.c_str(), kSaveTextNewSaveData);
    }
    EXPECT_EQ(list.cursor, 0u);
    press(kCancel);
    ASSERT_TRUE(finish());
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultCancelled);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// One save taken through its whole life by four requests: stored in slot 5, loaded back, kept when
// a free slot is deleted, then deleted itself. Each part depends on the files the previous one
// left.
TEST_F(SaveUtilListJobs, SaveLoadAndDeleteAnEntryThroughTheListScreen) {
    const std::vector<uint8_t> packed = fixtures::MakeSaveSlotFile(Pattern(5000, 4));
    const std::vector<uint8_t> user = Bytes({9, 8, 7});
    stcSaveRequest save = Request(kSaveKindSave, kSaveModeList, "save");
    // A save counts the packed bytes it is to write. The load further down asks for 5000, the size
    // after unpacking.
    save.size = static_cast<uint32_t>(packed.size());
    save.data = packed.data();
    std::snprintf(save.title, sizeof save.title, "Chapter 3");
    std::snprintf(save.detail, sizeof save.detail, "Base camp");
    save.userData = user.data();
    save.userDataSize = user.size();
    ASSERT_TRUE(g_SaveUtil->startRequest(save));
    // A job starts with the cursor at position 0, so four steps reach position 4, which is slot 5
    // and the file save.005. The later jobs need the same steps again, since the cursor does not
    // carry over.
    for (int i = 0; i < 4; ++i) press(kDown);
    // A free slot is taken without a question.
    press(kDecide);
    ASSERT_TRUE(finish());
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultSuccess);
    EXPECT_TRUE(g_SaveUtil->endRequest());
    EXPECT_EQ(bytesOf("save.005"), packed);
    ASSERT_TRUE(exists("save.lst"));

    // The list file holds slot 5 alone; a later job shows it among 127 free slots.
    stcSaveRequest load = Request(kSaveKindLoad, kSaveModeList, "save");
    load.size = 5000;
    ASSERT_TRUE(g_SaveUtil->startRequest(load));
    ASSERT_TRUE(waitForChoice());
    {
        const auto& list = g_SaveUtil->getList();
        ASSERT_EQ(list.entries.size(), 128u);
        const auto& entry = list.entries[4];
        EXPECT_EQ(entry.slot, 5u);
        EXPECT_STREQ(entry.title.c_str(), "Chapter 3");
        EXPECT_STREQ(entry.detail.c_str(), "Base camp");
        EXPECT_EQ(std::vector<uint8_t>(entry.userData.begin(), entry.userData.end()), user);
        // The date comes from the clock at the time of saving, so only a lower bound in year,
        // month, day digits can be checked.
        EXPECT_GT(entry.date, 20000000u);
        EXPECT_FALSE(entry.isEmpty());
        size_t free = 0;
        for (const auto& e : list.entries) free += e.isEmpty() ? 1 : 0;
        EXPECT_EQ(free, 127u);
    }
    for (int i = 0; i < 4; ++i) press(kDown);
    // A saved entry asks first, on the right answer; deciding there goes back.
    press(kDecide);
    EXPECT_TRUE(g_SaveUtil->isConfirming());
    EXPECT_EQ(g_SaveUtil->getConfirmCursor(), 1);
    press(kCancel);  // ignored while the question is open
    EXPECT_TRUE(g_SaveUtil->isConfirming());
    // The question opened on no, so this decide declines: the job goes on waiting and nothing has
    // been loaded.
    press(kDecide);
    EXPECT_FALSE(g_SaveUtil->isConfirming());
    EXPECT_TRUE(g_SaveUtil->isWaiting());
    // Asks again. The question opens on no once more, so a left is needed before the decide that
    // confirms.
    press(kDecide);
    press(kLeft);
    EXPECT_EQ(g_SaveUtil->getConfirmCursor(), 0);
    press(kDecide);
    ASSERT_TRUE(finish());
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultSuccess);
    EXPECT_EQ(DataOf(*g_SaveUtil), packed);
    EXPECT_TRUE(g_SaveUtil->endRequest());

    // Deleting a free slot removes nothing and leaves both files.
    const std::vector<uint8_t> listBefore = bytesOf("save.lst");
    ASSERT_TRUE(g_SaveUtil->startRequest(Request(kSaveKindDelete, kSaveModeList, "save")));
    // The cursor is on slot 1, which is free, so no question comes up and the job ends at once.
    press(kDecide);
    ASSERT_TRUE(finish());
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultNotRemoved);
    EXPECT_EQ(bytesOf("save.lst"), listBefore);
    EXPECT_TRUE(exists("save.005"));
    EXPECT_TRUE(g_SaveUtil->endRequest());

    // Deleting slot 5 removes its file and its entry.
    ASSERT_TRUE(g_SaveUtil->startRequest(Request(kSaveKindDelete, kSaveModeList, "save")));
    for (int i = 0; i < 4; ++i) press(kDown);
    press(kDecide);
    press(kLeft);
    press(kDecide);
    ASSERT_TRUE(finish());
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultSuccess);
    EXPECT_FALSE(exists("save.005"));
    // Deleting the last entry keeps the list file, now with a count of zero.
    EXPECT_EQ(bytesOf("save.lst"), fixtures::MakeSaveListFile({}));
    EXPECT_TRUE(g_SaveUtil->endRequest());
}

// The list file alone decides what the screen offers. Slot 1 therefore appears as saved and asks
// its question, and the missing file is noticed only when the confirmed load tries to read it.
TEST_F(SaveUtilListJobs, AnEntryWhoseSlotFileIsMissingLoadsAsMissing) {
    write("save.lst", fixtures::MakeSaveListFile({{1, 20240102, 102030, "One", "d", {}}}));
    ASSERT_TRUE(g_SaveUtil->startRequest(Request(kSaveKindLoad, kSaveModeList, "save")));
    press(kDecide);
    press(kLeft);
    press(kDecide);
    ASSERT_TRUE(finish());
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultMissing);
    EXPECT_EQ(g_SaveUtil->getData(), nullptr);
}

// The quit flag ends a list job's wait as a cancel: what nobody confirmed is
// not carried out, and the worker can be joined at once.
TEST_F(SaveUtilListJobs, TheQuitFlagEndsAWaitAsACancel) {
    const std::vector<uint8_t> list = fixtures::MakeSaveListFile({{1, 20240102, 102030, "One", "d", {}}});
    const std::vector<uint8_t> slot = fixtures::MakeSaveSlotFile(Pattern(100, 2));
    for (const uint32_t kind : {kSaveKindSave, kSaveKindLoad, kSaveKindDelete}) {
        SCOPED_TRACE(kind);
        write("save.lst", list);
        write("save.001", slot);
        // Differs from the bytes in save.001, so a save carried out by mistake would change that
        // file.
        const std::vector<uint8_t> other = Pattern(40, 5);
        stcSaveRequest request = Request(kind, kSaveModeList, "save");
        request.size = static_cast<uint32_t>(other.size());
        request.data = other.data();
        ASSERT_TRUE(g_SaveUtil->startRequest(request));
        ASSERT_TRUE(waitForChoice());
        g_QuitRequested.store(true);
        const bool finished = finish();
        // Cleared before the assertion, because a failed one leaves the test at once and would
        // keep the global flag set for the tests that follow.
        g_QuitRequested.store(false);
        ASSERT_TRUE(finished);
        EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultCancelled);
        EXPECT_EQ(bytesOf("save.lst"), list);
        EXPECT_EQ(bytesOf("save.001"), slot);
        // A save keeps the bytes it was given; nothing was loaded.
        EXPECT_EQ(DataOf(*g_SaveUtil), kind == kSaveKindSave ? other : std::vector<uint8_t>{});
        EXPECT_TRUE(g_SaveUtil->endRequest());
    }
}

// A list save whose slot file could not be written leaves the list file as
// it was: the list never names a slot file that does not hold the save.
TEST_F(SaveUtilListJobs, AFailedSlotWriteLeavesTheListFile) {
    const std::vector<uint8_t> list = fixtures::MakeSaveListFile({{1, 20240102, 102030, "One", "d", {}}});
    write("save.lst", list);
    // A folder with the slot file's name makes the write fail. Slot 2 is free in the list, so the
    // decide below starts the save without a question.
    std::filesystem::create_directory(folder.path() / "save.002");
    ASSERT_TRUE(g_SaveUtil->startRequest(Request(kSaveKindSave, kSaveModeList, "save")));
    press(kDown);
    press(kDecide);
    ASSERT_TRUE(finish());
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultNotWritten);
    EXPECT_EQ(bytesOf("save.lst"), list);
}

// Ending the layer while a list job waits ends the job as a cancel.
TEST_F(SaveUtilListJobs, EndingTheLayerEndsAWaitingJob) {
    ASSERT_TRUE(g_SaveUtil->startRequest(Request(kSaveKindSave, kSaveModeList, "save")));
    ASSERT_TRUE(waitForChoice());
    // No button is pressed first, so the call itself has to end the wait and the worker. It would
    // hang here if the job kept waiting for the pad.
    TermSysUtil();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    InitSysUtil(nullptr);
}

// ---- The list file --------------------------------------------------------------

// The utility's list upkeep on the test's thread, with its result in view.
class ListProbe : public CSaveUtilGeneric {
public:
    ListProbe() : CSaveUtilGeneric(128) { std::snprintf(mRequest.name, sizeof mRequest.name, "save"); }
    using CSaveUtilBase::currentResult;
    // The live list, not a copy: it shows what the last read, insert or write left behind.
    CSaveList& list() { return mList; }
};

using SaveUtilListFile = SysUtilTest;

TEST_F(SaveUtilListFile, TheReaderKeepsWhatFitsAndSortsBySlot) {
    // Deliberately out of slot order, so that the expected order 2, 7, 9 proves the sorting.
    const std::vector<SaveListEntry> three = {{7, 20230101, 10101, "Seven", "a", {1}},
                                              {2, 20230102, 20202, "Two", "b", {}},
                                              {9, 20230103, 30303, "Nine", "c", {2, 3}}};
    std::vector<uint8_t> cut = fixtures::MakeSaveListPayload(three);
    cut.resize(cut.size() - 3);  // the last entry's user data runs past the end
    struct Case {
        const char* label;
        std::vector<uint8_t> file;
        // False goes with result 3 in this table, yet entries may still have been kept: those read
        // before the fault stay in the list.
        bool read;
        int32_t result;
        std::vector<uint32_t> slots;
        std::vector<std::string> titles;
    };
    // A count of 5 over three entries keeps the three, because reading stops where the data ends.
    // A count of 4097 over the same entries keeps none, so it is refused before the first entry is
    // read. Entries of equal slot are both kept, each new one going in front of the older.
    const Case cases[] = {
        {"a whole file", fixtures::MakeSaveListFile(three), true, 0, {2, 7, 9}, {"Two", "Seven", "Nine"}},
        {"a count promising more entries than follow", fixtures::MakeSaveListFile(three, 5), false, 3, {2, 7, 9},
         {"Two", "Seven", "Nine"}},
        {"an entry cut short", fixtures::EncodeCmpContainer(cut, "S2"), false, 3, {2, 7}, {"Two", "Seven"}},
        {"the same slot twice: the later one first",
         fixtures::MakeSaveListFile({{4, 1, 1, "Earlier", "", {}}, {4, 2, 2, "Later", "", {}}}), true, 0, {4, 4},
         {"Later", "Earlier"}},
        {"no container", Pattern(64, 1), false, 3, {}, {}},
        {"a damaged container", [] {
             std::vector<uint8_t> f = fixtures::MakeSaveListFile({{1, 1, 1, "x", "", {}}});
             // The header now claims nearly 2 GB of unpacked data. The read must fail with an
             // empty list.
             fixtures::SetCmpUnpackedSize(&f, 0x7FFFFFF0);
             return f;
         }(), false, 3, {}, {}},
        {"a count past the entries any list holds", fixtures::MakeSaveListFile(three, 4097), false, 3, {}, {}},
        {"an empty file", {}, true, 0, {}, {}},
        {"a count of zero", fixtures::MakeSaveListFile({}), true, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write("save.lst", c.file);
        // A new probe for each case, so the result starts at 0 and the list starts empty.
        ListProbe probe;
        EXPECT_EQ(probe.readList(), c.read);
        EXPECT_EQ(probe.currentResult(), c.result);
        std::vector<uint32_t> slots;
        std::vector<std::string> titles;
        for (const auto& entry : probe.list().entries) {
            slots.push_back(entry.slot);
            titles.emplace_back(entry.title.c_str());
        }
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(titles, c.titles);
        // The count agrees with the entries kept, also for a faulty file, and it counts a slot
        // that appears twice as two.
        EXPECT_EQ(probe.countList("save"), static_cast<uint32_t>(c.slots.size()));
    }
    // A missing list file is no failure and keeps the result.
    std::filesystem::remove(path("save.lst"));
    ListProbe probe;
    // Set beforehand, so that a reader that overwrote the result would be noticed.
    probe.setResult(kSaveResultSuccess);
    EXPECT_TRUE(probe.readList());
    EXPECT_EQ(probe.currentResult(), kSaveResultSuccess);
    EXPECT_TRUE(probe.list().entries.empty());
}

TEST_F(SaveUtilListFile, TheWriterLeavesFreeSlotsOutAndKeepsAMidnightSave) {
    ListProbe probe;
    // A list of six slots. Inserting slot 3 and then filling the gaps gives six entries, five of
    // them free.
    probe.resetList(6);
    CSaveUtilGeneric::CSaveListItem midnight;
    midnight.slot = 3;
    midnight.date = 20240229;
    // Time 0 together with a date is a real save; a writer that judged by the time alone would
    // drop it.
    midnight.time = 0;
    midnight.title = "Midnight";
    midnight.detail = "Leap day";
    midnight.userData = {5, 6};
    probe.insertSorted(midnight);
    probe.fillPlaceholders();
    ASSERT_EQ(probe.list().entries.size(), 6u);
    ASSERT_TRUE(probe.writeList());
    EXPECT_EQ(bytesOf("save.lst"),
              fixtures::MakeSaveListFile({{3, 20240229, 0, "Midnight", "Leap day", {5, 6}}}));
    // Writing also takes the free entries out of the list in memory, so it must be filled again
    // before it is shown as a full set of slots.
    ASSERT_EQ(probe.list().entries.size(), 1u);
}

}  // namespace save_util_test
