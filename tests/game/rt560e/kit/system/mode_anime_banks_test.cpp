// The screens' mode animation bank over a fixture ANM_HI.dat: one load per
// change of kind, the base field's reload on flag 2246, the title reload's
// empty slot, and the resident set switched by option 31.

#include "game/rt560e/kit/system/loadanimetable/mode_anime_banks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "anm/anm_file.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/language_info.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

// At namespace scope, so that the hook, a lambda without captures, can count here.
int32_t g_Rebinds = 0;

// Packs a bank with a single record. Its id tells the tests which file a slot was filled from.
std::vector<uint8_t> Bank(uint16_t id) {
    fixtures::AnmRecordDesc record;
    record.id = id;
    return fixtures::MakeAnmLzs(fixtures::MakeAnmFile({record}));
}

class ModeBanks : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        // The language settings are global, so the whole struct is saved here and put back in
        // TearDown.
        mLanguage = *gGetLanguageInfo();
        gGetLanguageInfo()->mTextLanguage = 1;  // no language archive
        std::filesystem::create_directories(folder.path() / "Data/DATA");
        writeFile("Data/DATA/ANM_HI.dat",
                  fixtures::MakeArchive({{"anm00002.lzs", Bank(602)},
                                         {"anm00003.lzs", Bank(603)},
                                         {"anm00004.lzs", Bank(604)},
                                         {"anm09016.lzs", Bank(916)},
                                         {"anm00000.lzs", Bank(100)},
                                         {"anm00001.lzs", Bank(101)},
                                         {"anm00007.lzs", Bank(107)},
                                         {"anm00008.lzs", Bank(108)},
                                         {"anm80000.lzs", Bank(800)},
                                         {"anm80001.lzs", Bank(801)}}));
        ASSERT_EQ(gLoadAnmHiTables(), 1);
        // Slot 1 and the remembered mode are both reset, or the first load of a test could be
        // taken for a repeat and skipped.
        gForgetModeBank();
        g_AnimeFileTables[1].mUnload();
        g_AnimeFileTables[1].mClear();
        g_Rebinds = 0;
        // Starting from the current hooks keeps the others working while one is replaced.
        hooks = gModeBankHooks();
        hooks.mRebindScreenAnimations = [] { ++g_Rebinds; };
        gSetModeBankHooks(&hooks);
        gClearGameFlag(2246);
        savedOption31 = gGetOption(31);
    }
    void TearDown() override {
        // The installed hooks are a member of this fixture, so they are taken out before it is
        // destroyed.
        gSetModeBankHooks(nullptr);
        // These are the slots the tests fill: 1 by the mode loads, the others by the resident set.
        for (int32_t slot : {0, 1, 1240, 1241, 1242}) {
            g_AnimeFileTables[slot].mUnload();
            g_AnimeFileTables[slot].mClear();
        }
        gForgetModeBank();
        gSetOption(31, savedOption31);
        gClearGameFlag(2246);
        gReleaseAnmHiTables();
        *gGetLanguageInfo() = mLanguage;
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    static bool SlotHolds(int32_t slot, int32_t id) { return g_AnimeFileTables[slot].mFindEntry(id) != nullptr; }
    stcLanguageInfo mLanguage{};
    stcModeBankHooks hooks{};
    int32_t savedOption31 = 0;
};

TEST_F(ModeBanks, TheSameKindLoadsOnceAndAnotherKindReloads) {
    gLoadModeAnmDat(6, 0);
    // A different second argument does not count as a change; the mode decides, so there is still
    // one rebind.
    gLoadModeAnmDat(6, 1);
    EXPECT_EQ(g_Rebinds, 1);
    EXPECT_TRUE(SlotHolds(1, 602));
    gLoadModeAnmDat(9, 0);  // the same file, another task
    // The mode is compared, not the file name, so this rebinds although the file is the same.
    EXPECT_EQ(g_Rebinds, 2);
    EXPECT_EQ(gGetModeBankMode(), 9);
    gLoadModeAnmDat(14, 0);
    EXPECT_TRUE(SlotHolds(1, 603));
    // The new bank replaces the old one in slot 1 instead of joining it.
    EXPECT_FALSE(SlotHolds(1, 602));
}

TEST_F(ModeBanks, TheBaseFieldReloadsOnlyWhenFlag2246Changed) {
    gLoadModeAnmDat(7, 0);
    gLoadModeAnmDat(7, 0);
    EXPECT_EQ(g_Rebinds, 1);
    // The variant records the state of the flag at the load: 0 for clear, 1 for set. The next call
    // compares mode and variant, so setting the flag is enough to load again under the same mode
    // 7.
    EXPECT_EQ(gGetModeBankVariant(), 0);
    gSetGameFlag(2246);
    gLoadModeAnmDat(7, 0);
    EXPECT_EQ(g_Rebinds, 2);
    EXPECT_EQ(gGetModeBankVariant(), 1);
    EXPECT_TRUE(SlotHolds(1, 604));
}

TEST_F(ModeBanks, TheTitleReloadEmptiesSlotOne) {
    gLoadModeAnmDat(4, 0);
    EXPECT_TRUE(SlotHolds(1, 916));
    gLoadModeAnmDat(5, 0);
    // Mode 5 is remembered although it leaves no bank behind, and -1 is its variant.
    EXPECT_FALSE(g_AnimeFileTables[1].mIsLoaded());
    EXPECT_EQ(gGetModeBankMode(), 5);
    EXPECT_EQ(gGetModeBankVariant(), -1);
}

TEST_F(ModeBanks, OptionThirtyOneChoosesTheResidentSet) {
    // The option starts at 0 so that the switch to 1 is a real change; with the skip argument set,
    // an equal value would return early.
    gSetOption(31, 0);
    gSwitchResidentAnimeBanks(1, 1);
    EXPECT_EQ(gGetOption(31), 1);
    // Value 1 puts file 1 in slot 0 and file 7 in slot 1240, and also fills 1241 and 1242.
    EXPECT_TRUE(SlotHolds(0, 101));
    EXPECT_TRUE(SlotHolds(1240, 107));
    EXPECT_TRUE(SlotHolds(1241, 800));
    EXPECT_TRUE(SlotHolds(1242, 801));
    // Skipped: the same value with skip set changes nothing.
    const int32_t rebinds = g_Rebinds;
    gSwitchResidentAnimeBanks(1, 1);
    EXPECT_EQ(g_Rebinds, rebinds);
    // Not skipped: released and loaded again.
    gSwitchResidentAnimeBanks(0, 0);
    // Value 0 takes files 0 and 8 instead and leaves slot 1241 empty, so a switch back must
    // release what the other set had loaded.
    EXPECT_TRUE(SlotHolds(0, 100));
    EXPECT_TRUE(SlotHolds(1240, 108));
    EXPECT_FALSE(g_AnimeFileTables[1241].mIsLoaded());
    EXPECT_GT(g_Rebinds, rebinds);
}

}  // namespace
