// The start-up items over real packs in a temporary folder: a pack read
// whole, the shared start-up packs, the map-data stores filled by steps, and
// the start-up loader running every item to its end, with packs present and
// with none at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/flows/loading/startup_items.h"
#include "game/rt560e/flows/loading/startup_loader.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/randommap/item_symbols.h"
#include "tests/fixtures/item_symbol_writer.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "tests/fixtures/map_part_writer.h"
#include "game/rt560e/field/mappack/mappack.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/fixtures/environment.h"

namespace {

// Filler for members whose content does not matter, and for damaged packs too short to be read.
std::vector<uint8_t> Bytes(size_t n, uint8_t fill) { return std::vector<uint8_t>(n, fill); }

// Steps of the ship part loader over kind 0 with the loader's own state, as
// the start-up item keeps it between steps.
int32_t ShipPartStep(clsFileBase* archive, const char* pack, int32_t step) {
    // Static, because the loader spreads one pack over several calls and needs what step 0 left
    // here when step 1 comes. The table of cases holds plain function pointers, so this state
    // cannot be passed in by the caller.
    static int32_t count = 0, size = 0;
    static uint8_t offsets[256];
    static void* blob = nullptr;
    // The kind is fixed at 0 whatever pack is named, so the missing and the damaged pack are aimed
    // at the same store as the good one.
    return gLoadShipKindPackStep(&g_PirateShip, archive, pack, 0, step, &count, &size, offsets, &blob);
}

// One start-up frame; true once every item has finished.
bool ItemsStepped() {
    // The frame is run before the counts are compared, so the call that finishes the last item
    // already answers true.
    gGameStartupLoad();
    return gGetStartupItemsDone() == gGetStartupItemCount();
}

// The map-data pack with every member the start-up reads from it.
// The big symbols: two blocks; the small ones: one.
std::vector<uint8_t> BigSymbols() {
    fixtures::ItemSymbolFile f;
    // Two blocks here against one in the small file, so the loader test can tell from the counts
    // which file went to which set.
    f.blocks = {fixtures::FlatItemSymbolBlock(2, 2, 0.0f), fixtures::FlatItemSymbolBlock(1, 3, 12.0f)};
    return fixtures::MakeItemSymbolFile(f);
}
std::vector<uint8_t> SmallSymbols() {
    fixtures::ItemSymbolFile f;
    f.blocks = {fixtures::FlatItemSymbolBlock(1, 1, 0.0f)};
    return fixtures::MakeItemSymbolFile(f);
}

std::vector<uint8_t> MapDataPack() {
    fixtures::CubePak cube;
    // One part is expected under type 0 and one under type 1 when the terrain has indexed them.
    cube.parts = {fixtures::FlatMapPart(1, 0, 2, 2), fixtures::FlatMapPart(9, 1, 1, 1)};
    std::vector<fixtures::ArchiveEntryBytes> entries = {{"cube.pak", fixtures::MakeCubePak(cube)},
                                                        {"symbol_big.pak", BigSymbols()},
                                                        {"symbol_small.pak", SmallSymbols()}};
    // The names are those the ship part mode asks for, and each pack holds a single block, so
    // every kind must end with a count of 1.
    for (const char* part : {"ship_body.pak", "ship_head.pak", "ship_rear.pak", "ship_lside.pak", "ship_rside.pak",
                             "ship_top.pak"}) {
        entries.push_back({part, fixtures::MakeShipPack({fixtures::MakeShipBlock({})})});
    }
    return fixtures::MakeArchive(entries);
}

class StartupPackTest : public filetest::FileSystemTest {
protected:
    // The file system comes first and then a fresh registry, which the archives enter when an item
    // is set up. The ship and the symbol sets are globals that outlive a test, so they are emptied
    // here as well.
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        g_PirateShip.mFreePacks();
        for (stcItemSymbolSet& set : g_FloorModelLists) set.mReset();
    }
    // Everything that may hold an archive is let go while the registry still exists, since
    // releasing an item takes its archive out of it. The file system stops last.
    void TearDown() override {
        g_PirateShip.mFreePacks();
        gReleaseStartupItems();
        g_MapPack.mClose();
        g_LoadEffectTable.mInit();
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }

    // Steps the item a frame at a time, file deliveries between; the steps
    // it took, 0 when it did not finish.
    static int RunToEnd(clsGameStartupItemBase& item) {
        int steps = 0;
        bool finished = false;
        // File reads complete between the calls, so an item that waits for a pack gets its data
        // here; a plain loop over mStep would give it no chance to. The flag is kept outside the
        // lambda to tell an item that ended from one that was given up on.
        StepUntil([&] {
            ++steps;
            finished = item.mStep();
            return finished;
        });
        return finished ? steps : 0;
    }
};

TEST_F(StartupPackTest, AFullLoadPackIsReadWholeAndLeavesTheRegistryOnRelease) {
    writeFile("Data/DATA/MAPDATA.dat", MapDataPack());
    clsGameStartupItemLoadFullLoadPack item;
    item.mSetup("Data/DATA/MAPDATA.dat");
    // The archive is registered by mSetup, before a single step has run.
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 1u);
    // A lower bound, as the number of polls depends on when the file is delivered; start, one poll
    // and finish are the least possible.
    EXPECT_GE(RunToEnd(item), 3);
    ASSERT_TRUE(item.mGetArchive());
    EXPECT_TRUE(item.mGetArchive()->mIsImageValid());
    EXPECT_EQ(item.mGetArchive()->mGetSize("symbol_small.pak"), int32_t(SmallSymbols().size()));
    // The reference kept at set-up is the archive that was read.
    EXPECT_EQ(item.mShare.get(), item.mGetArchive().get());
    EXPECT_GE(item.mPolls, 1);
    item.mRelease();
    // The fixture's registry no longer knows the path, so a later request for the same pack would
    // have to open it anew.
    EXPECT_FALSE(g_FileRegistry->mFind("Data/DATA/MAPDATA.dat"));
}

TEST_F(StartupPackTest, APackThatDoesNotOpenEndsItsItemWithALine) {
    clsGameStartupItemLoadFullLoadPack item;
    item.mSetup("Data/DATA/MAPDATA.dat");
    testing::internal::CaptureStderr();
    const int steps = RunToEnd(item);
    const std::string err = testing::internal::GetCapturedStderr();
    // Exactly three, because a pack that did not open has nothing to wait for and its first poll
    // already lets the item go on.
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(item.mGetArchive());
    EXPECT_NE(err.find("pack \"Data/DATA/MAPDATA.dat\" could not be opened"), std::string::npos) << err;
    item.mRelease();
}

TEST_F(StartupPackTest, TheBackgroundPackIsNamedAfterTheLanguageFolder) {
    struct Case {
        const char* folder;
        uint32_t language;
        const char* name;
    };
    // The name is the folder with "BG.dat" added. Language 6 and 0xFFFFFFFF give an empty name,
    // the latter even with a folder that is valid for language 0.
    const Case cases[] = {{"Data/DATA/EN/", 0, "Data/DATA/EN/BG.dat"},
                          {"Data/DATA/JP/", 1, "Data/DATA/JP/BG.dat"},
                          {"Data/DATA/CN/", 5, "Data/DATA/CN/BG.dat"},
                          {"Data/DATA/XX/", 6, ""},
                          {"Data/DATA/EN/", 0xFFFFFFFF, ""}};
    for (const Case& c : cases) {
        // Filled beforehand, so the empty results show that the function clears the buffer and
        // does not just leave it alone.
        char name[64] = "stale";
        gGetStartupBgPackName(name, sizeof name, c.folder, c.language);
        EXPECT_STREQ(name, c.name) << c.language;
    }
    // A name that does not fit is no name rather than another pack's.
    char small[12] = "stale";
    // "Data/DATA/EN/BG.dat" takes 19 characters and the terminator, far more than the 12 bytes
    // offered. A cut name could point at a different file, so the result is empty.
    gGetStartupBgPackName(small, sizeof small, "Data/DATA/EN/", 0);
    EXPECT_STREQ(small, "");
}

TEST_F(StartupPackTest, TheSharedFilesOpenWhatIsThereAndResetTheBackdrop) {
    // Three of the four shared packs are written. ITEMSYMBOL.dat is left out, to show that a
    // missing one is reported and does not keep the others from opening.
    writeFile("Data/DATA/EN/BG.dat", fixtures::MakeArchive({{"bg.img", Bytes(4, 9)}}));
    writeFile("Data/DATA/SHIPPARTS.dat", fixtures::MakeArchive({{"part.bin", Bytes(4, 9)}}));
    writeFile("Data/DATA/MAP.dat", fixtures::MakeArchive({{"map00101.lzs", Bytes(20, 0)}}));
    const int32_t white[4] = {128, 128, 128, 128};
    // Every corner is made 128 first, so the 0 found in the first component afterwards must come
    // from the reset. The fourth component is 128 before and after.
    gBgSetGradientColours(white, white, white, white);
    testing::internal::CaptureStderr();
    gLoadStartupSharedFiles();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g_BgArchive);
    EXPECT_TRUE(g_ShipPartArchive);
    EXPECT_FALSE(g_ItemSymbolArchive);
    EXPECT_TRUE(g_MapPack.mIsOpen()) << "the map pack reader holds the map archive";
    EXPECT_NE(err.find("\"Data/DATA/ITEMSYMBOL.dat\" could not be opened"), std::string::npos) << err;
    EXPECT_EQ(g_Bg.mGradient[0][0], 0);
    EXPECT_EQ(g_Bg.mGradient[0][3], 128);
    gReleaseStartupSharedFiles();
    EXPECT_FALSE(g_BgArchive);
}

TEST_F(StartupPackTest, TheMapDataLoadersAnswerByStepsAndRefuseWhatThePackLacks) {
    writeFile("pack.dat", fixtures::MakeArchive({{"cube.pak", Bytes(4, 1)},
                                                {"ship_body.pak", fixtures::MakeShipPack({fixtures::MakeShipBlock({})})},
                                                {"ship_rear.pak", Bytes(4, 1)},
                                                {"symbol_big.pak", BigSymbols()}}));
    clsFileBasePtr archive(new clsFile_Archive());
    ASSERT_TRUE(archive->mOpen("pack.dat"));
    struct Case {
        const char* name;
        int32_t (*load)(clsFileBase*, const char*, int32_t step);
        const char* pack;
        // One answer for each step from 0 up: 0 asks for the next step, 1 means the pack is loaded
        // and -1 refuses. The symbols end with -1 because step 3 lies past their last one.
        std::vector<int32_t> answers;  // steps 0, 1, 2, ...
    };
    const Case cases[] = {
        {"ship part", ShipPartStep, "ship_body.pak", {0, 1}},
        {"ship part missing", ShipPartStep, "ship_top.pak", {-1, -1}},
        {"ship part damaged (4 bytes)", ShipPartStep, "ship_rear.pak", {-1, -1}},
        {"symbols",
         [](clsFileBase* a, const char* p, int32_t s) {
             // The steps fill one set between them, so it has to outlive the call; step 0 empties
             // it, which also covers the repeated call without an archive.
             static stcItemSymbolSet set;
             if (s == 0) set.mReset();
             int32_t count = 0, size = 0;
             uint8_t offsets[256] = {};
             return gLoadItemSymbolDataStep(&set, a, p, s, &count, &size, offsets, nullptr);
         },
         "symbol_big.pak", {0, 0, 1, -1}},
        {"symbols missing",
         [](clsFileBase* a, const char* p, int32_t s) {
             static stcItemSymbolSet set;
             // All output pointers are null here, so the refusal has to come before the loader
             // writes to any of them.
             return gLoadItemSymbolDataStep(&set, a, p, s, nullptr, nullptr, nullptr, nullptr);
         },
         "symbol_small.pak", {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> answers;
        for (int32_t step = 0; step < int32_t(c.answers.size()); ++step) answers.push_back(c.load(archive.get(), c.pack, step));
        EXPECT_EQ(answers, c.answers) << c.name;
        // Even a good pack is refused without an archive or at a negative step.
        EXPECT_EQ(c.load(nullptr, c.pack, 0), -1) << c.name << " without an archive";
        EXPECT_EQ(c.load(archive.get(), c.pack, -1), -1) << c.name << " at step -1";
    }
    int32_t count = 0, size = 0;
    uint8_t offsets[256];
    void* blob = nullptr;
    // The six parts use kinds 0 to 5, so 6 is the first one out of range; the pack itself is good,
    // which leaves the kind as the reason for the refusal.
    EXPECT_EQ(gLoadShipKindPackStep(&g_PirateShip, archive.get(), "ship_body.pak", 6, 0, &count, &size, offsets, &blob),
              -1);
    // The missing pack, the damaged one and the refused calls were aimed at kind 0 too, or at no
    // valid kind, so a count of 1 shows that none of them added to the store or emptied it.
    EXPECT_EQ(g_PirateShip.mKindBlockCount[0], 1) << "the one good pack of body parts";
}

TEST_F(StartupPackTest, TheLoaderRunsEveryItemAndFillsTheStoresFromTheMapDataPack) {
    writeFile("Data/DATA/MAPDATA.dat", MapDataPack());
    // The member's name is one that nothing is expected to ask for; the pack just has to open, so
    // that its later removal from the registry can be checked.
    writeFile("Data/DATA/EN/EFFECT.dat", fixtures::MakeArchive({{"unused.bin", Bytes(4, 0)}}));
    // Values that a reset terrain does not have. They must turn into -1 and 255 by the end, which
    // shows that the loader cleared the map state before or while it read the parts.
    g_HexMap.m_width = 5;
    g_HexMap.m_cellZone[0] = 3;
    const fixtures::ScopedEnv trace("ZANT_TRACE_LIFECYCLE", "1");
    testing::internal::CaptureStderr();
    int frames = 0;
    const bool done = StepUntil([&] {
        ++frames;
        return ItemsStepped();
    });
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done) << err;
    EXPECT_EQ(gGetStartupItemsDone(), gGetStartupItemCount());
    // Each of the nine items takes three frames at the least.
    EXPECT_GE(frames, 27);
    // The map parts were read and indexed by type, into the terrain's
    // initial state.
    EXPECT_EQ(g_HexMap.mPartRecordCount(), 2);
    // The two parts of MapDataPack, counted under their types.
    EXPECT_EQ(g_HexMap.m_partTypeCounts[0], 1);
    EXPECT_EQ(g_HexMap.m_partTypeCounts[1], 1);
    EXPECT_EQ(g_HexMap.m_width, -1);
    EXPECT_EQ(g_HexMap.m_cellZone[0], 255);
    for (int32_t kind = 0; kind < kShipKindCount; ++kind) EXPECT_EQ(g_PirateShip.mKindBlockCount[kind], 1) << kind;
    // The big symbols went to the first set, the small ones to the second.
    EXPECT_EQ(g_FloorModelLists[0].mDataCount, 2);
    EXPECT_EQ(g_FloorModelLists[1].mDataCount, 1);
    // Both packs left the registry once their items were through.
    EXPECT_FALSE(g_FileRegistry->mFind("Data/DATA/MAPDATA.dat"));
    EXPECT_FALSE(g_FileRegistry->mFind("Data/DATA/EN/EFFECT.dat"));
    // The global reference has to go as well as the registry entry, or the archive would stay in
    // memory.
    EXPECT_FALSE(g_EffectArchive);
    // What is missing here was named, not waited for.
    EXPECT_NE(err.find("\"Data/DATA/START.dat\" could not be opened"), std::string::npos) << err;
    EXPECT_NE(err.find("effect load end"), std::string::npos) << err;
    // Further frames step no item again.
    EXPECT_EQ(gGameStartupLoad(), 1);
    EXPECT_EQ(gGetStartupItemsDone(), gGetStartupItemCount());
}

TEST_F(StartupPackTest, WithoutAnyPackTheLoaderStillEnds) {
    // The growth tables come first, whatever the packs do.
    std::fill(std::begin(g_ExpTable), std::end(g_ExpTable), 0);
    // Both tables are zeroed so that the values checked next can have come from nowhere but the
    // single call below.
    std::fill(std::begin(g_StepTable), std::end(g_StepTable), 0);
    testing::internal::CaptureStderr();
    // The first frame answers 1 although no pack exists and the items are still to be stepped.
    EXPECT_EQ(gGameStartupLoad(), 1);
    EXPECT_EQ(g_ExpTable[11], 508);
    EXPECT_EQ(g_StepTable[21], 23000);
    const bool done = StepUntil(ItemsStepped);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(done) << err;
    // The wording tells two kinds of failure apart. The map-data items still have an archive
    // object, so their loaders are asked and refuse by file name, while the 3D object item has
    // none and reports its 3 files together.
    for (const char* line : {"pack \"Data/DATA/MAPDATA.dat\" could not be opened", "could not be loaded",
                             "3 files left out", "map parts \"cube.pak\" could not be loaded",
                             "ship part \"ship_top.pak\" could not be loaded",
                             "item symbols \"symbol_small.pak\" could not be loaded"}) {
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    }
    for (int32_t kind = 0; kind < kShipKindCount; ++kind) EXPECT_EQ(g_PirateShip.mKindBlockCount[kind], 0) << kind;
    gReleaseStartupItems();
    // Release takes the count of finished items back to 0, so the loader could be run again from
    // the start.
    EXPECT_EQ(gGetStartupItemsDone(), 0);
    // Set-up registers an archive even when its pack cannot be opened, as the full-load test
    // shows, so those entries have to be gone too.
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 0u);
}

}  // namespace
