// The animation archive choice over fixture archives, and the arc motions'
// pool, curve, easing and drift past the end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/language_info.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

// Works on small archives written to a test folder, with a file registry of its own. The entry
// sizes tell which archive answered, so the tests never need to read the contents. The language
// record is global and is put back afterwards.
class AnmArchiveTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        mLanguage = *gGetLanguageInfo();
        std::filesystem::create_directories(folder.path() / "Data/DATA/EN");
        std::filesystem::create_directories(folder.path() / "Data/DATA/JP");
        // both.lzs has 2 bytes here and 1 in the English archive; base.lzs has 3 bytes and exists
        // only here.
        writeFile("Data/DATA/ANM_HI.dat", fixtures::MakeArchive({{"both.lzs", {1, 1}}, {"base.lzs", {2, 2, 2}}}));
        writeFile("Data/DATA/EN/ANM_HI_EN.dat", fixtures::MakeArchive({{"both.lzs", {9}}}));
        // A Japanese archive that must not be opened.
        writeFile("Data/DATA/JP/ANM_HI_JP.dat", fixtures::MakeArchive({{"both.lzs", {7}}}));
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the tables go while the registry still stands, and the registry
        // goes before the file system stops. The first test has already released the tables, so
        // this call must also cope with none loaded.
        gReleaseAnmHiTables();
        *gGetLanguageInfo() = mLanguage;
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    // Has to run before gLoadAnmHiTables, which picks its archives by this record. The folder name
    // ends in a slash because the archive's name is appended to it as it stands.
    static void UseLanguage(uint32_t textLanguage, const char* folderName) {
        stcLanguageInfo* info = gGetLanguageInfo();
        info->mTextLanguage = textLanguage;
        std::snprintf(info->mFolder, sizeof(info->mFolder), "%s", folderName);
    }
    stcLanguageInfo mLanguage;
};

TEST_F(AnmArchiveTest, LanguageEntriesReplaceBaseEntries) {
    UseLanguage(0, "Data/DATA/EN/");
    EXPECT_EQ(gLoadAnmHiTables(), 1);
    struct Case {
        const char* entry;
        int32_t size;  // of the chosen archive's entry
    };
    // Size 1 means the English archive won, and 3 means the search fell back to the base archive.
    // An entry in neither still gets an archive, whose size of -1 says that the entry is absent.
    const Case cases[] = {{"both.lzs", 1}, {"base.lzs", 3}, {"none.lzs", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        clsFileBasePtr chosen = gGetArchiveFor(c.entry);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->mGetSize(c.entry), c.size);
        // Asking does not change the current archive; selecting does.
        EXPECT_TRUE(gGetMainArchive()->mIsNamed("Data/DATA/ANM_HI.dat"));
        gSelectArchive(c.entry);
        EXPECT_EQ(gGetMainArchive().get(), chosen.get());
        // Goes back to the base archive, or the next case's check of the current archive's name
        // would fail.
        gSelectBaseArchive();
    }
    // After the release both lookups give empty pointers, so a caller has to test them before use.
    gReleaseAnmHiTables();
    EXPECT_FALSE(gGetMainArchive());
    EXPECT_FALSE(gGetArchiveFor("both.lzs"));
}

TEST_F(AnmArchiveTest, JapaneseReadsEverythingFromTheBaseArchive) {
    UseLanguage(1, "Data/DATA/JP/");
    gLoadAnmHiTables();
    // 2 is the base archive's size; the Japanese archive would have given 1.
    EXPECT_EQ(gGetArchiveFor("both.lzs")->mGetSize("both.lzs"), 2);
    char path[64];
    gAnmHiLanguagePath(path, sizeof(path), "Data/DATA/JP/", 1);
    EXPECT_STREQ(path, "Data/DATA/JP/ANM_HI_JP.dat");
    // The path is built correctly and the file exists, yet the registry does not know it: the
    // archive was never opened.
    EXPECT_FALSE(g_FileRegistry->mFind(path));
}

TEST(AnmArchivePath, EachLanguageNamesItsArchive) {
    // The order of the names is the language number: 0 EN, 1 JP, 2 FR, 3 KO, 4 TW, 5 CN.
    const char* names[] = {"F/ANM_HI_EN.dat", "F/ANM_HI_JP.dat", "F/ANM_HI_FR.dat",
                           "F/ANM_HI_KO.dat", "F/ANM_HI_TW.dat", "F/ANM_HI_CN.dat"};
    for (uint32_t language = 0; language < 6; ++language) {
        char path[64];
        gAnmHiLanguagePath(path, sizeof(path), "F/", language);
        EXPECT_STREQ(path, names[language]);
    }
}

// The pool of motions is global, so it is emptied on both sides of a test; slots left in use would
// shift the indices that the tests expect.
class ArcMotionTest : public testing::Test {
protected:
    void SetUp() override { gInitArcMotions(); }
    void TearDown() override { gInitArcMotions(); }
};

constexpr float kStart[3] = {0.0f, 0.0f, 0.0f};
constexpr float kEnd[3] = {100.0f, 0.0f, 0.0f};
// The first number is the fraction of the way from start to end where the control point sits, and
// the third is its lift. With no lift the control point is (50, 0, 0) and the path is a straight
// line.
constexpr float kFlat[3] = {0.5f, 0.0f, 0.0f};

TEST_F(ArcMotionTest, PoolLimitsAndFrees) {
    // A motion of 0 frames returns 0 and takes no slot. Only the count tells this from a start in
    // slot 0.
    EXPECT_EQ(gStartArcMotion(1, kStart, kFlat, kEnd, 0, 0), 0);
    EXPECT_EQ(gCountArcMotions(), 0);
    // The -5 values show that a slot without a motion answers -1 and leaves the outputs alone.
    float x = -5.0f, y = -5.0f, z = -5.0f;
    EXPECT_FLOAT_EQ(gGetArcMotionPos(0, &x, &y, &z), -1.0f);
    EXPECT_FLOAT_EQ(x, -5.0f);
    for (int32_t i = 0; i < kArcMotionCount; ++i) ASSERT_EQ(gStartArcMotion(1, kStart, kFlat, kEnd, 10, 0), i);
    EXPECT_EQ(gStartArcMotion(1, kStart, kFlat, kEnd, 10, 0), -1);
    EXPECT_EQ(gCountArcMotions(), kArcMotionCount);
    // Allocation answers with a number counted from 1, so 0 can mean that the pool is full, where
    // a start answers -1.
    EXPECT_EQ(gAllocArcMotion(), 0);
    // Freeing takes the index from 0, while gGetArcMotion takes the number from 1. Index 7 is
    // therefore number 8, which is null below, and number 0 names no slot.
    gFreeArcMotion(7);
    gFreeArcMotion(7);  // a second free leaves the count alone
    EXPECT_EQ(gCountArcMotions(), kArcMotionCount - 1);
    EXPECT_EQ(gGetArcMotion(8), nullptr);
    EXPECT_NE(gGetArcMotion(9), nullptr);
    EXPECT_EQ(gGetArcMotion(0), nullptr);
    // The lowest free slot is the one just freed, so the start gets 7 again.
    EXPECT_EQ(gStartArcMotion(1, kStart, kFlat, kEnd, 10, 0), 7);
}

TEST_F(ArcMotionTest, FollowsTheCurveThenDriftsByItsLastStep) {
    // Lifted 40 straight up at the middle: the control point is (50, 40, 0).
    const float lifted[3] = {0.5f, 0.0f, 40.0f};
    const int32_t index = gStartArcMotion(3, kStart, lifted, kEnd, 10, 0);
    ASSERT_EQ(index, 0);
    const stcArcMotion* slot = gGetArcMotion(1);
    EXPECT_NEAR(slot->mControl[0], 50.0f, 1e-4f);
    EXPECT_NEAR(slot->mControl[1], 40.0f, 1e-4f);
    EXPECT_NEAR(slot->mControl[2], 0.0f, 1e-4f);
    float x = 0, y = 0, z = 0;
    for (int frame = 1; frame <= 5; ++frame) gUpdateArcMotions();
    // The return value is the curve parameter t: five updates of 1/10 give 0.5. With the control
    // point half way along, x is simply 100 t, here 50.
    EXPECT_NEAR(gGetArcMotionPos(index, &x, &y, &z), 0.5f, 1e-5f);
    EXPECT_NEAR(x, 50.0f, 1e-3f);
    EXPECT_NEAR(y, 20.0f, 1e-3f);  // 2 t (1 - t) h at t = 0.5
    // Ten steps of 0.1 summed in floats pass 1 on the tenth update: from then
    // on the point keeps its last velocity.
    for (int frame = 6; frame <= 9; ++frame) gUpdateArcMotions();
    float x9 = 0, y9 = 0, z9 = 0;
    gGetArcMotionPos(index, &x9, &y9, &z9);
    gUpdateArcMotions();
    float x10 = 0, y10 = 0, z10 = 0;
    EXPECT_GT(gGetArcMotionPos(index, &x10, &y10, &z10), 1.0f);
    // Copied before the next update, so the eleventh frame is measured against the step as it
    // stood on the tenth.
    const float stepX = slot->mLastStep[0], stepY = slot->mLastStep[1];
    EXPECT_NEAR(x10 - x9, stepX, 1e-4f);
    gUpdateArcMotions();
    float x11 = 0, y11 = 0, z11 = 0;
    gGetArcMotionPos(index, &x11, &y11, &z11);
    EXPECT_NEAR(x11 - x10, stepX, 1e-4f);
    EXPECT_NEAR(y11 - y10, stepY, 1e-4f);
}

TEST_F(ArcMotionTest, EaseSetsStartSpeedAndEvenAcceleration) {
    struct Case {
        const char* name;
        int32_t ease;
        float speed, acceleration;
    };
    // 10 frames: k = 4.
    const Case cases[] = {
        {"Plain", 0, 0.1f, 0.0f},
        {"EaseInHalf", 50, 0.05f, 0.0125f},
        {"EaseOutHalf", -50, 0.15f, -0.0125f},
        {"HundredTakesEaseOut", 100, 0.2f, -0.025f},
        {"ClampedBelow", -400, 0.2f, -0.025f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the pool for each case so that the motion lands in the first slot, the one read
        // as number 1.
        gInitArcMotions();
        gStartArcMotion(1, kStart, kFlat, kEnd, 10, c.ease);
        EXPECT_NEAR(gGetArcMotion(1)->mSpeed, c.speed, 1e-6f);
        EXPECT_NEAR(gGetArcMotion(1)->mAcceleration, c.acceleration, 1e-6f);
    }
    // Eased motions of one or two frames have no halves to spread over.
    for (int32_t frames : {1, 2}) {
        gInitArcMotions();
        gStartArcMotion(1, kStart, kFlat, kEnd, frames, 50);
        // Dividing by a spread of zero frames would give infinity or NaN here.
        EXPECT_TRUE(std::isfinite(gGetArcMotion(1)->mAcceleration));
    }
}

// With start and end in one place there is no direction to measure the lift against, so it goes
// straight up in y: 6 + 10 = 16. After two of four frames t is 0.5 and y is 0.25 x 6 + 0.5 x 16 +
// 0.25 x 6 = 11.
TEST_F(ArcMotionTest, CoincidentStartAndEndStillLiftsUp) {
    const float point[3] = {5.0f, 6.0f, 7.0f};
    const float lifted[3] = {0.5f, 0.0f, 10.0f};
    gStartArcMotion(1, point, lifted, point, 4, 0);
    const stcArcMotion* slot = gGetArcMotion(1);
    EXPECT_FLOAT_EQ(slot->mControl[0], 5.0f);
    EXPECT_FLOAT_EQ(slot->mControl[1], 16.0f);
    EXPECT_FLOAT_EQ(slot->mControl[2], 7.0f);
    gUpdateArcMotions();
    gUpdateArcMotions();
    float x = 0, y = 0, z = 0;
    gGetArcMotionPos(0, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 11.0f);
}

TEST_F(ArcMotionTest, SlotStartAndAllocation) {
    // Here the frame count comes last. No frames and a slot number out of range both answer 0.
    EXPECT_EQ(gStartArcMotionInSlot(5, 2, kStart, kFlat, kEnd, 0), 0);
    EXPECT_EQ(gStartArcMotionInSlot(65, 2, kStart, kFlat, kEnd, 4), 0);
    // The slot is given as a number from 1 and the answer is an index from 0, so 5 becomes 4.
    EXPECT_EQ(gStartArcMotionInSlot(5, 2, kStart, kFlat, kEnd, 4), 4);
    EXPECT_EQ(gAllocArcMotion(), 1);
    // Only the motion in slot 5 counts; the slot just allocated is not moving yet.
    EXPECT_EQ(gCountArcMotions(), 1);
    // A slot that is allocated but not moving is taken by the next start.
    EXPECT_EQ(gStartArcMotion(1, kStart, kFlat, kEnd, 4, 0), 0);
}

}  // namespace
