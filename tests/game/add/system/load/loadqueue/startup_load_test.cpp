// The start-up load program through the real load queue, frame after frame,
// over fixture packs built here; and the file items on their own.

#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/add/system/load/loadqueue/anime_manager.h"
#include "game/add/system/load/loadqueue/font_manager.h"
#include "game/add/system/load/loadqueue/loadqueue_items.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/eventarea.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/language_info.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "lumet/lumet_mgr.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/lumet_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/sound_table_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The 24 repeated bytes stand in for a texture. The length is relied on below, where an opened
// pack must report 24 for its member.
Bytes Image(uint8_t seed) { return Bytes(24, seed); }

// An archive of members with small stand-in images.
Bytes Pack(const std::vector<std::string>& members) {
    // Each member gets its own fill byte, counting from 1 in list order: the first image is 24
    // bytes of 1, the second 24 bytes of 2. No member is empty, which matters because the items
    // treat an empty image like a missing one.
    std::vector<fixtures::ArchiveEntryBytes> entries;
    uint8_t seed = 1;
    for (const std::string& name : members) entries.push_back({name, Image(seed++)});
    return fixtures::MakeArchive(entries);
}

// Stands up the globals the load items work through and lets a test advance them one frame at a
// time. The queue, PC tables and resource registry are members of the fixture, with the global
// pointers aimed at them for the length of one test; the file registry and font manager are
// created and deleted around it.
class LoadProgramTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        tovCreateTexturePool();
        queue.mInit();
        g_LoadQueueMgr = &queue;
        g_PcTables = &tables;
        g_ResourceRegistry = &registry;
        g_FontManager = new clsFontManager;
        // The language setting outlives a test, so the value found here is put back in TearDown
        // and one test's choice can't steer the next.
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        ClearSlots();
    }
    void TearDown() override {
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
        // The teardown goes roughly backwards through SetUp: the font manager is deleted while the
        // texture pool and file registry still exist, and the globals let go of the fixture's
        // members before those are destroyed.
        delete g_FontManager;
        g_FontManager = nullptr;
        g_ResourceRegistry = nullptr;
        g_PcTables = nullptr;
        g_LoadQueueMgr = nullptr;
        queue.mFreePool();
        // The sound tables and script data are filled by the loads and are not members of this
        // fixture, so they have to be emptied by hand. Otherwise a later test could find data it
        // never loaded.
        tovSetSoundTables(nullptr);
        script.mFreeData();
        ClearSlots();
        tovDestroyTexturePool();
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    static void ClearSlots() {
        // Sets the pointers to null and releases nothing. Running it both before and after a test
        // means a slot that is not null was filled by that test.
        for (clsTovTexture** slot : {&g_Sys1ZttTexture, &g_EventAreaTexture, &g_MinistryMapTexture}) *slot = nullptr;
        std::fill(std::begin(g_MapWfTextures), std::end(g_MapWfTextures), nullptr);
        std::fill(std::begin(g_DimensionTextures), std::end(g_DimensionTextures), nullptr);
    }

    // One frame: the file step, then the queue's update.
    void Frame() {
        // Both halves are needed for progress: the queue's items wait on files, so a loop that ran
        // the update alone would leave out the file step.
        UpdateFile();
        queue.mUpdate();
    }

    clsLoadQueueManager queue;
    stcPcTableSet tables;
    clsResourceRegistry registry;
    uint32_t savedLanguage = 0;
};

// ---- The whole program ------------------------------------------------------------

class StartupProgramTest : public LoadProgramTest {
protected:
    // Writes part of what the program asks for, and the gaps are as important as the files.
    // waku2.qbtx, dimension01.ztt, the KO font pack and SoundData_SE.dat are left out, and the
    // test expects null entries or messages for them. swf0830 is there to be registered as 930,
    // and swf0240 to show that a member nobody queues stays unloaded.
    void WritePacks() {
        writeFile("Data/DATA/WF.dat", Pack({"swf0010.qbtx", "swf0020.qbtx", "swf0030.qbtx", "swf0040.qbtx",
                                            "swf0050.qbtx", "swf0060.qbtx", "swf0070.qbtx", "swf0830.qbtx",
                                            "swf1010.qbtx", "swf2010.qbtx", "swf0240.qbtx"}));
        writeFile("Data/DATA/EN/DATABASE_EN.dat", Pack({"magic.dat"}));
        writeFile("Data/DATA/TEXTURE.dat",
                  Pack({"mapobj_wf.qbtx", "pirate_wf.qbtx", "map_wf_01.ztt", "map_wf_02.ztt", "map_wf_03.ztt",
                        "map_wf_04.ztt", "wbg01.qbtx", "item.qbtx", "ministatus_01.qbtx", "MinistryMap.ztt",
                        "sys1.ztt", "dimension00.ztt", "dimension03.ztt", "EventAreaTex01.ztt", "waku.qbtx",
                        "geo.qbtx", "tex_button01.qbtx", "controller_adjust.qbtx"}));
        writeFile("Data/DATA/EN/TEXTURE_EN.dat", Pack({"sys1.qbtx", "symbol.qbtx"}));
        writeFile("Data/savedata/en/savedata.dat", Pack({"ICON00.qbtx", "ICON41.qbtx", "ICON99.qbtx", "AUTOSAVE.qbtx"}));
        writeFile("Data/DATA/FONT.dat",
                  fixtures::MakeArchive({{"font.ffm", fixtures::MakeFfmTable(20, 20, {fixtures::GlyphCode(U'A')})},
                                         {"new_font_1.tga", fixtures::MakeGlyphPage(0)}}));
        // Number 4 is the entry the test later looks up to see that the table arrived.
        writeFile("Data/SOUND/SoundData_BGM.dat", fixtures::MakeBgmTable({{4, 100.0f}}));
    }

    // Texture numbers 0-49 and save icons registered, and the filled slots.
    int32_t Registered() {
        // Adds one for each filled entry, so the difference between two calls is how many of these
        // were registered in between. The system, event area and dimension slots and the WF
        // textures are not counted, so a frame may finish more than the difference shows.
        int32_t n = 0;
        for (int32_t id = 0; id < 50; ++id) n += registry.mGetTexture(id) != nullptr;
        for (int32_t id : {0, 41, 99, 100}) n += registry.mGetIcon(id) != nullptr;
        for (clsTovTexture* slot : g_MapWfTextures) n += slot != nullptr;
        n += g_MinistryMapTexture != nullptr;
        return n;
    }
    int32_t WfRegistered() {
        int32_t n = 0;
        // Ten is the highest possible result with these packs, although eleven numbers are listed:
        // 240 has a pack member but is never queued.
        for (int32_t id : {10, 20, 30, 40, 50, 60, 70, 930, 1010, 2010, 240}) n += registry.mGetWfTexture(id, 0) != nullptr;
        return n;
    }
};

// Runs the whole program once and watches it from outside. Every frame compares the registered
// counts before and after, which shows the finish limit at work without looking into the items;
// the end state is then checked against what the packs hold and lack.
TEST_F(StartupProgramTest, RunsToItsEndThroughTheQueueAtTheStepsFinishLimits) {
    WritePacks();
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    gRunStartupLoadProgram();
    // Five packs, four fonts, the bank, six sound tables and 13 steps.
    EXPECT_EQ(queue.mRingCount(1), 5 + 4 + 1 + 6 + 13);

    testing::internal::CaptureStderr();
    int32_t frames = 0;
    int32_t mostPerFrameAtOne = 0;
    int32_t mostWfPerFrame = 0;
    bool limitWasOne = false;
    const bool emptied = StepUntil([&] {
        const int32_t before = Registered();
        const int32_t wfBefore = WfRegistered();
        // Has to be read before the frame, because the program changes the limit as it runs. A
        // value read afterwards might not be the one the frame started with.
        const int32_t limit = queue.mMaxFinishPerUpdate;
        Frame();
        ++frames;
        if (limit == 1) {
            limitWasOne = true;
            // Only frames that began with a limit of one count here. limitWasOne guards the later
            // check, which would mean little if no such frame had occurred.
            mostPerFrameAtOne = std::max(mostPerFrameAtOne, Registered() - before);
        }
        mostWfPerFrame = std::max(mostWfPerFrame, WfRegistered() - wfBefore);
        return !queue.mIsAnyQueued();
    });
    // The capture is ended before the assertion, which may leave the test at once. GoogleTest
    // allows one stderr capture at a time, so one left open would break the next.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(emptied) << err;

    EXPECT_TRUE(limitWasOne);
    EXPECT_EQ(mostPerFrameAtOne, 1) << "one item a frame while the system and language textures load";
    EXPECT_EQ(mostWfPerFrame, 5) << "five a frame afterwards";
    EXPECT_EQ(queue.mMaxFinishPerUpdate, 5);
    EXPECT_EQ(queue.mFreeCount, kLoadQueueSlotCount) << "every slot came back";

    // Registered under their numbers; what the packs lack stays null.
    for (int32_t id : {17, 27, 33, 7, 0, 18, 23, 8, 19, 4, 48}) EXPECT_NE(registry.mGetTexture(id), nullptr) << id;
    for (int32_t id : {22, 6, 44, 49}) EXPECT_EQ(registry.mGetTexture(id), nullptr) << id;
    EXPECT_NE(registry.mGetIcon(100), nullptr);
    EXPECT_NE(registry.mGetIcon(99), nullptr);
    EXPECT_EQ(registry.mGetIcon(1), nullptr);
    EXPECT_NE(registry.mGetWfTexture(930, 0), nullptr) << "930 shows swf0830";
    EXPECT_EQ(registry.mGetWfTexture(240, 0), nullptr) << "240 is never queued";
    // The face texture list of the class lookups: every WF number queued, in
    // order, whether its pack member exists or not.
    EXPECT_EQ(g_WfTextureIds.mCount, 535);
    // Just ten of the 535 numbers have an image in these packs, so the list can't be built from
    // what loaded. Position 534 is the last entry.
    EXPECT_EQ(g_WfTextureIds.mIds[0], 10);
    EXPECT_EQ(g_WfTextureIds.mIds[84], 930);
    EXPECT_EQ(g_WfTextureIds.mIds[534], 2209);
    EXPECT_NE(g_MapWfTextures[3], nullptr);
    EXPECT_NE(g_Sys1ZttTexture, nullptr);
    EXPECT_NE(g_DimensionTextures[0], nullptr);
    // dimension00.ztt is in the pack and dimension01.ztt is not, so a missing member leaves its
    // own slot null without disturbing its neighbour.
    EXPECT_EQ(g_DimensionTextures[1], nullptr);

    // The map objects point at the slots themselves.
    EXPECT_EQ(g_DimensionMaps[0].mTextureSet, g_DimensionTextures);
    EXPECT_EQ(g_DimensionMaps[1].mTextureSet, g_DimensionTextures);
    // The event area holds the address of the slot variable, not the texture in it. Whatever the
    // load puts there later is seen without another assignment.
    EXPECT_EQ(g_EventArea.mTexture, &g_EventAreaTexture);

    // The fonts: the pack that was there is loaded, the others are named.
    EXPECT_TRUE(g_FontManager->mGetFont()->mHasTable(0));
    EXPECT_NE(err.find("font pack \"Data/DATA/KO/FONT.dat\" could not be opened"), std::string::npos) << err;
    // The sound table reaches the players; a missing one is named.
    ASSERT_NE(tovSoundBgmTable().mFind(4), nullptr);
    EXPECT_NE(err.find("\"Data/SOUND/SoundData_SE.dat\" could not be opened"), std::string::npos);
    EXPECT_NE(err.find("image \"waku2.qbtx\" is missing or empty in \"Data/DATA/TEXTURE.dat\""), std::string::npos);

    // The start-up packs and the font packs are out of the registry.
    for (const char* pack : {"Data/DATA/WF.dat", "Data/DATA/TEXTURE.dat", "Data/DATA/EN/TEXTURE_EN.dat",
                             "Data/DATA/EN/DATABASE_EN.dat", "Data/savedata/en/savedata.dat", "Data/DATA/FONT.dat"}) {
        EXPECT_FALSE(g_FileRegistry->mFind(pack)) << pack;
    }
}

// Runs the program once per language and tells the source of texture 18 by controlling which packs
// contain sys1.qbtx. Language 7 lies outside the range that has save icons, so it covers the
// fallback with neither a language pack nor an icon pack.
TEST_F(StartupProgramTest, TheTextLanguageChoosesPacksAndMembers) {
    struct Case {
        uint32_t language;
        bool languagePack;    // TEXTURE_EN / TEXTURE_FR written and queued
        const char* sys1From; // where number 18 is found
        bool button4;         // number 4 found (only "tex_button01_fr.qbtx" is written)
    };
    const Case cases[] = {
        {0, true, "language", false},
        {1, false, "shared", false},
        {2, true, "language", true},
        {7, false, "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Drops the textures of the round before. Without this, number 18 from language 0 would
        // still be registered in later rounds and hide a failed load.
        registry.mRelease();
        gSetLanguageInfo(gGetLanguageInfo(), c.language);
        // The shared pack gets sys1.qbtx only in the round that expects it from there. In the
        // others the member has a different name, so texture 18 can come from a language pack or
        // not at all.
        const std::string sharedSys1 = std::string(c.sys1From) == "shared" ? "sys1.qbtx" : "unused.qbtx";
        // Rewriting a pack between rounds works only because the program takes its packs out of
        // the file registry at its end. A pack still registered would be used as it was opened,
        // with the old members.
        writeFile("Data/DATA/TEXTURE.dat", Pack({sharedSys1, "tex_button01_fr.qbtx"}));
        writeFile("Data/DATA/EN/TEXTURE_EN.dat", Pack({"sys1.qbtx"}));
        writeFile("Data/DATA/FR/TEXTURE_FR.dat", Pack({"sys1.qbtx"}));
        gRunStartupLoadProgram();
        // Two packs are queued for every language, two more up to language 5, and one if the
        // language has its own texture pack. That gives 5, 4, 5 and 2 for languages 0, 1, 2 and 7,
        // and so 29, 28, 29 and 26 items in all.
        const int32_t packs = 2 + (c.language <= 5) * 2 + (c.languagePack ? 1 : 0);
        EXPECT_EQ(queue.mRingCount(1), packs + 4 + 1 + 6 + 13);
        testing::internal::CaptureStderr();
        const bool emptied = StepUntil([&] {
            Frame();
            return !queue.mIsAnyQueued();
        });
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(emptied);
        // For language 7 the EN and FR packs are both on disk with a sys1.qbtx, yet number 18 must
        // stay empty: a pack that is not queued for the language is not searched.
        EXPECT_EQ(registry.mGetTexture(18) != nullptr, std::string(c.sys1From) != "none") << err;
        EXPECT_EQ(registry.mGetTexture(4) != nullptr, c.button4);
        if (c.language > 5) {
            EXPECT_NE(err.find("save icons: no pack for text language 7"), std::string::npos) << err;
        }
    }
}

// ---- The file items ----------------------------------------------------------------

TEST_F(LoadProgramTest, APackAlreadyOpenFinishesAtItsFirstPoll) {
    writeFile("p.dat", Pack({"a.qbtx"}));
    queue.mQueue<clsLoadQueue_FilePack>(1, "p.dat", kPackKindArchive);
    ASSERT_TRUE(StepUntil([&] {
        Frame();
        return !queue.mIsAnyQueued();
    }));
    clsFileArchivePtr open = g_FileRegistry->mFind("p.dat");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->mGetSize("a.qbtx"), 24);
    queue.mQueue<clsLoadQueue_FilePack>(1, "p.dat", kPackKindArchive);
    // One frame without a waiting loop is the point here. The pack is already registered, so the
    // item has nothing to wait for, and the same archive must be kept instead of a second one
    // being opened.
    Frame();
    EXPECT_FALSE(queue.mIsAnyQueued());
    EXPECT_EQ(g_FileRegistry->mFind("p.dat"), open);
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 1u);
}

TEST_F(LoadProgramTest, APackThatDoesNotOpenFinishesUnregisteredWithAMessage) {
    queue.mQueue<clsLoadQueue_FilePack>(1, "Data/missing.dat", kPackKindArchive);
    testing::internal::CaptureStderr();
    // A single frame must be enough for the failure too. An item that kept waiting for a missing
    // pack would hold up the ring.
    Frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(queue.mIsAnyQueued());
    EXPECT_FALSE(g_FileRegistry->mFind("Data/missing.dat"));
    EXPECT_NE(err.find("pack \"Data/missing.dat\" could not be opened"), std::string::npos) << err;
}

// Queues every kind of failure first and the two good images last, all on one ring. WF number 10
// and texture 5 can be registered only if each failing item before them finishes and gives way.
TEST_F(LoadProgramTest, MissingImagesAreSkippedAndTheItemsBehindStillRun) {
    writeFile("p.dat", Pack({"there.qbtx", "swf0010.qbtx"}));
    writeFile("e.dat", fixtures::MakeArchive({{"empty.qbtx", {}}}));
    // The items are handed raw pointers from these two, so the locals must keep the archives alive
    // until the queue is empty.
    clsFileArchivePtr pack = g_FileRegistry->mGetTovArchive("p.dat");
    clsFileArchivePtr empty = g_FileRegistry->mGetTovArchive("e.dat");
    ASSERT_TRUE(pack && empty);
    clsTovTexture* slot = nullptr;
    queue.mQueue<clsLoadQueue_Texture>(0, pack.get(), "absent.qbtx", 1, 5);
    queue.mQueue<clsLoadQueue_Texture>(0, empty.get(), "empty.qbtx", 2, 5);
    queue.mQueue<clsLoadQueue_Texture_Icon>(0, pack.get(), "absent.qbtx", 3, 5);
    queue.mQueue<clsLoadQueue_Texture_Old>(0, pack.get(), "absent.ztt", &slot, 2);
    queue.mQueue<clsLoadQueue_WF>(0, pack.get(), "swf0020.qbtx", 20, 6);
    // A null pack is a case of its own, with a message that says there is no pack instead of
    // naming one.
    queue.mQueue<clsLoadQueue_Texture>(0, static_cast<clsFileBase*>(nullptr), "nowhere.qbtx", 4, 5);
    queue.mQueue<clsLoadQueue_WF>(0, pack.get(), "swf0010.qbtx", 10, 6);
    queue.mQueue<clsLoadQueue_Texture>(0, pack.get(), "there.qbtx", 5, 5);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StepUntil([&] {
        Frame();
        return !queue.mIsAnyQueued();
    }));
    const std::string err = testing::internal::GetCapturedStderr();
    for (int32_t id : {1, 2, 4}) EXPECT_EQ(registry.mGetTexture(id), nullptr) << id;
    EXPECT_EQ(registry.mGetIcon(3), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(registry.mGetWfTexture(20, 0), nullptr);
    EXPECT_NE(registry.mGetWfTexture(10, 0), nullptr);
    EXPECT_NE(registry.mGetTexture(5), nullptr);
    EXPECT_NE(err.find("image \"absent.qbtx\" is missing or empty in \"p.dat\""), std::string::npos) << err;
    EXPECT_NE(err.find("image \"empty.qbtx\" is missing or empty"), std::string::npos) << err;
    EXPECT_NE(err.find("image \"nowhere.qbtx\" has no pack"), std::string::npos) << err;
    EXPECT_EQ(err.find("swf0020"), std::string::npos) << "WF lists name more than a pack holds: no message";
}

// The text language setting is not touched here, so the number given to the item is all that can
// pick the font slot. Languages 1 and 2 share slot 0, while 3, 4 and 5 use slots 1, 2 and 3.
TEST_F(LoadProgramTest, TheFontItemsOwnLanguageChoosesTheLoader) {
    const Bytes ffm = fixtures::MakeFfmTable(20, 20, {fixtures::GlyphCode(U'A')});
    struct Case {
        int32_t language;
        int32_t slot;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{4, 2}, Case{5, 3}}) {
        SCOPED_TRACE(c.language);
        // Empties the slots between rounds. Language 2 expects the same slot as language 1, so
        // without the reset it would pass on the table left from before.
        g_FontManager->mGetFont()->mReset();
        const std::string path = "font" + std::to_string(c.language) + ".dat";
        writeFile(path, fixtures::MakeArchive({{"font.ffm", ffm}}));
        queue.mQueue<clsLoadQueue_Font>(1, path.c_str(), c.language);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(StepUntil([&] {
            Frame();
            return !queue.mIsAnyQueued();
        }));
        // The text is thrown away; the call is there to end the capture so that the next round can
        // start its own.
        testing::internal::GetCapturedStderr();
        for (int32_t slot = 0; slot < kFontSlotCount; ++slot) {
            // Checks all slots, not just the expected one, so a table loaded into a second slot
            // also fails.
            EXPECT_EQ(g_FontManager->mGetFont()->mHasTable(slot), slot == c.slot) << slot;
        }
        EXPECT_FALSE(g_FileRegistry->mFind(path.c_str())) << "the font pack leaves the registry";
    }
}

// Drives the item by hand instead of through the queue, so that each poll can be counted and the
// state between reading and parsing can be seen.
TEST_F(LoadProgramTest, TheScriptItemReadsBothMembersInFivePollsAndLeavesTheParse) {
    // Two scripts of 13 and 6 bytes behind the 20-byte table.
    const Bytes scriptBytes = fixtures::WriteScriptDat({{77, Bytes(13, 0x48)}, {78, Bytes(6, 0)}});
    ASSERT_EQ(scriptBytes.size(), 39u);
    // A marker for the parse, which clears the game flags. As long as flag 100 is still 1, the
    // scripts have not been parsed.
    gPutGameFlag(100, 1);
    const Bytes talkBytes = fixtures::PatternBytes(30, 4);
    writeFile("db.dat", fixtures::MakeArchive({{"script.dat", scriptBytes}, {"talk.dat", talkBytes}}));
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("db.dat");
    ASSERT_TRUE(archive);
    clsLoadQueue_Script item(archive.get(), "script.dat", "talk.dat");
    item.mStart();
    int32_t polls = 0;
    while (!item.mIsDone()) {
        ++polls;
        // Lets the current read finish before the next poll. The number of polls then depends on
        // the item's steps and not on how fast the disk answers.
        tovWaitFileIdle(archive.get());
        ASSERT_LT(polls, 100);
    }
    // The loop body runs once for each false answer, so the poll that returns true is not in the
    // count.
    EXPECT_EQ(polls, 4) << "false four times, true at the fifth poll";
    ASSERT_EQ(script.mScriptSize, 39);
    EXPECT_EQ(Bytes(script.mScriptData, script.mScriptData + 39), scriptBytes);
    EXPECT_EQ(Bytes(script.mTalkData, script.mTalkData + 30), talkBytes);
    // The item only reads: the parse is for whoever waits for the whole load.
    EXPECT_EQ(script.ScriptCount, 0);
    EXPECT_EQ(gCheckGameFlag(100), 1);
    script.mLoadData();
    // Script 78 was written second, after 77, so its index is 1.
    EXPECT_EQ(gFindScriptIndex(78), 1);
    EXPECT_EQ(gCheckGameFlag(100), 0) << "parsing the scripts clears the game flags";
}

// The script member is present with 8 bytes in both rounds; only the talk member is unusable, once
// empty and once absent. Both buffers must stay null, so the item loads the pair together or
// nothing.
TEST_F(LoadProgramTest, AScriptItemWithoutItsMembersAllocatesNothing) {
    writeFile("db.dat", fixtures::MakeArchive({{"script.dat", fixtures::PatternBytes(8)}, {"talk.dat", {}}}));
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("db.dat");
    ASSERT_TRUE(archive);
    for (const char* talk : {"talk.dat", "absent.dat"}) {
        SCOPED_TRACE(talk);
        clsLoadQueue_Script item(archive.get(), "script.dat", talk);
        item.mStart();
        testing::internal::CaptureStderr();
        // The first poll reports the failure but still answers false, and the next one answers
        // true. The capture closes between the two, which ties the message to the first poll.
        EXPECT_FALSE(item.mIsDone());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(item.mIsDone());
        EXPECT_EQ(script.mScriptData, nullptr);
        EXPECT_EQ(script.mTalkData, nullptr);
        EXPECT_NE(err.find("not loaded from \"db.dat\""), std::string::npos) << err;
    }
}

TEST_F(LoadProgramTest, AnAnimationBankReplacesAPackageOfItsIdOverFourPolls) {
    auto package = [](const char* animation) {
        fixtures::LumetPackageDesc desc;
        // A package with a single animation, so the name alone tells which of two packages is
        // loaded.
        desc.typed = {{animation, fixtures::kLumetBlockAnimation, fixtures::LumetAnimationBody({})}};
        return fixtures::WriteLumetPackage(desc);
    };
    Zant::Lumet::CLumetMgr lumet(0x40000, 4, 256, 0);
    g_LumetMgr = &lumet;
    const Bytes old = package("old");
    // Occupies id 0, the id the item below loads into, so that there is something to replace.
    ASSERT_TRUE(lumet.insertPackageImage(0, old.data(), old.size(), false, 1));
    writeFile("Data/DATA/anm0.fad", package("fx"));
    clsLoadQueue_AnimeBank item(0, "Data/DATA/anm0.fad", 0);
    // Starting at 1 makes the count include the poll that returns true: three false answers and
    // then true give 4. The script test above counts only the false ones.
    int32_t polls = 1;
    while (!item.mIsDone() && polls < 100) ++polls;
    EXPECT_EQ(polls, 4);
    EXPECT_NE(lumet.findAnimation(0, Zant::Lumet::MakeLumetResourceId("fx")), nullptr);
    // The old animation must be gone, which shows that the package was replaced and not added to.
    EXPECT_EQ(lumet.findAnimation(0, Zant::Lumet::MakeLumetResourceId("old")), nullptr);

    // A file that is not there: the item still finishes, and says so.
    clsLoadQueue_AnimeBank missing(3, "Data/DATA/none.fad", 0);
    testing::internal::CaptureStderr();
    polls = 1;
    while (!missing.mIsDone() && polls < 100) ++polls;
    const std::string err = testing::internal::GetCapturedStderr();
    // The loop gives up at 100, so a smaller number means the item itself said it was done. How
    // many polls a failure takes is left open.
    EXPECT_LT(polls, 100);
    EXPECT_FALSE(lumet.isPackageLoaded(3));
    EXPECT_NE(err.find("effect package \"Data/DATA/none.fad\" could not be loaded"), std::string::npos) << err;
    // The manager is a local of this test, so the global must let go of it before it is destroyed.
    g_LumetMgr = nullptr;
}

}  // namespace
