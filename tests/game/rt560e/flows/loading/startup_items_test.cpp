// The start-up items over fake loaders and a fake clock: the three-step
// cycle, the effect item's time budget and bank order, the animation, 3D
// object and map-data items, and failed loads that end their item.

#include "game/rt560e/flows/loading/startup_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/field/unit/field_rules.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "tests/fixtures/environment.h"

namespace {

// ---- The fakes --------------------------------------------------------------------------

struct Call {
    // The service's name, followed by the file name where the service is given one, as in "model
    // cubeobj.obf". CallsOf selects calls by how this text begins, so a new fake needs a label
    // that does not start like another's.
    std::string what;
    // What the two numbers hold depends on the call. a is the effect file or bank, the animation
    // slot, the model row or the ship part, but the step for cubes and symbols. b is the bank's
    // flag, the ship part's step or, for cubes, whether a work buffer was passed, and 0 elsewhere.
    int32_t a;
    int32_t b;
    // Memberwise equality lets a test compare a whole list of calls, order and arguments included,
    // in one EXPECT_EQ.
    bool operator==(const Call&) const = default;
};

// All fakes write to this one log, so comparing it also checks the order between different
// services, such as the cube reset coming before the first cube step.
std::vector<Call> g_Calls;
// Stands still except when an effect file or bank adds g_FileCost, which makes the time budget
// exact whatever the speed of the machine.
int64_t g_Clock = 0;
int64_t g_FileCost = 0;  // microseconds each effect file or bank takes
// Used up from the front. An answer of 0 keeps the item on the same file, while 1 and -1 both let
// it go on to the next one.
std::vector<int32_t> g_ModelAnswers;   // one per model call, then 1
std::vector<int32_t> g_LoaderAnswers;  // one per map-data loader call, then the default below
// Reaches LoadCubes alone. The ship part and symbol fakes work out their own default from the step
// they are asked for.
int32_t g_LoaderDefault = 1;
bool g_AnimeFails = false;

int64_t Now() { return g_Clock; }
void LoadEffectFile(clsLoadEffectTable*, int32_t file) {
    g_Calls.push_back({"file", file, 0});
    g_Clock += g_FileCost;
}
void DecodeEffectBank(clsLoadEffectTable*, int32_t bank, int32_t flag) {
    g_Calls.push_back({"bank", bank, flag});
    g_Clock += g_FileCost;
}
void ResetEffectObjects() { g_Calls.push_back({"reset effects", 0, 0}); }
bool LoadAnimeFile(int32_t slot, const char* name) {
    g_Calls.push_back({std::string("anime ") + name, slot, 0});
    return !g_AnimeFails;
}
// An empty queue is no error: the caller's default is answered instead, so a test lists just the
// answers that matter to it.
int32_t Next(std::vector<int32_t>& answers, int32_t otherwise) {
    if (answers.empty()) return otherwise;
    const int32_t answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}
int32_t LoadModelFile(clsFileBase*, const char* name, int32_t row) {
    g_Calls.push_back({std::string("model ") + name, row, 0});
    return Next(g_ModelAnswers, 1);
}
void UnloadModelRow(int32_t row) { g_Calls.push_back({"unload", row, 0}); }
void ReleaseModelRow(int32_t row) { g_Calls.push_back({"release", row, 0}); }
int32_t BuildModelRow(int32_t row) {
    g_Calls.push_back({"build", row, 0});
    return 1;
}
void ResetCubes(void*) { g_Calls.push_back({"reset cubes", 0, 0}); }
int32_t LoadCubes(void*, clsFileBase*, const char* pack, int32_t step, uint8_t* work) {
    // The last value records as 1 or 0 whether the item handed over a work buffer; the cube test
    // expects 1 at every step.
    g_Calls.push_back({std::string("cubes ") + pack, step, work != nullptr});
    return Next(g_LoaderAnswers, g_LoaderDefault);
}
void SortCubes(void*) { g_Calls.push_back({"sort cubes", 0, 0}); }
int32_t LoadShipPart(void*, clsFileBase*, const char* name, int32_t part, int32_t step, int32_t*, int32_t*,
                     uint8_t*, void**) {
    g_Calls.push_back({std::string("part ") + name, part, step});
    // The real loader takes two steps a part.
    return Next(g_LoaderAnswers, step == 0 ? 0 : 1);
}
void ResetSymbols(void*) { g_Calls.push_back({"reset symbols", 0, 0}); }
int32_t LoadSymbols(void*, clsFileBase*, const char* pack, int32_t step, int32_t*, int32_t*, uint8_t*, void**) {
    g_Calls.push_back({std::string("symbols ") + pack, step, 0});
    // By default steps 0 and 1 answer 0 and step 2 answers 1, so a symbol pack is through after
    // three calls.
    return Next(g_LoaderAnswers, step < 2 ? 0 : 1);
}

// The entries are matched to the table's members by position. Several fakes share a signature, for
// example UnloadModelRow and ReleaseModelRow, so swapping two of them would still compile and
// would show up just as wrong labels in the log.
const stcStartupItemServices kFakes = {
    Now,           LoadEffectFile, DecodeEffectBank, ResetEffectObjects, LoadAnimeFile, LoadModelFile,
    UnloadModelRow, ReleaseModelRow, BuildModelRow,  ResetCubes,         LoadCubes,     SortCubes,
    LoadShipPart,  ResetSymbols,   LoadSymbols,
};

std::vector<Call> CallsOf(const std::string& prefix) {
    std::vector<Call> out;
    for (const Call& c : g_Calls) {
        // rfind with position 0 can match at the start of the text and nowhere else, so "cubes"
        // finds the loader's steps but not "reset cubes" or "sort cubes".
        if (c.what.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
}

// An archive object that is never opened: the fakes only pass it on.
clsFileBasePtr AnyArchive() { return clsFileBasePtr(new clsFile_Archive()); }

class StartupItemTest : public ::testing::Test {
protected:
    // The fakes keep their state in globals, so everything is put back before each test. The
    // services are installed last, and the items created in the tests then reach the fakes through
    // them.
    void SetUp() override {
        g_Calls.clear();
        g_Clock = 1000000;
        g_FileCost = 0;
        g_ModelAnswers.clear();
        g_LoaderAnswers.clear();
        g_LoaderDefault = 1;
        g_AnimeFails = false;
        gSetStartupItemServices(&kFakes);
    }
    // A null table selects the game's own services again, so that no later test runs on these
    // fakes by accident.
    void TearDown() override { gSetStartupItemServices(nullptr); }

    // Steps until the item finishes; the number of steps, 0 when it did not
    // finish within the limit.
    static int RunToEnd(clsGameStartupItemBase& item, int limit = 2000) {
        // Counting starts at 1, so the result includes the step that finished the item and 0 is
        // left free to mean that the limit was reached. The limit turns an item that waits forever
        // into a failed check instead of a hung test.
        for (int steps = 1; steps <= limit; ++steps) {
            if (item.mStep()) return steps;
        }
        return 0;
    }
};

// ---- The step cycle ---------------------------------------------------------------------

class CountingItem : public clsGameStartupItemBase {
public:
    void mStart() override { ++starts; }
    // The count goes up before the comparison, so with pollsBeforeDone at 4 the first four polls
    // answer false and the fifth answers true.
    bool mIsDone() override { return ++polls > pollsBeforeDone; }
    void mFinish() override { ++finishes; }
    int starts = 0, polls = 0, finishes = 0, pollsBeforeDone = 0;
};

TEST_F(StartupItemTest, ATrivialItemFinishesAtItsThirdStepAndCanRunAgain) {
    clsGameStartupItemLoad item;
    // Each pair is the answer of one mStep and the phase it leaves behind: start moves 0 to 1, a
    // successful poll moves 1 to 2, and finish goes back to 0. The return to 0 is what lets the
    // second round pass with the same values.
    const std::vector<std::pair<bool, int32_t>> expected = {{false, 1}, {false, 2}, {true, 0}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& [finished, phase] : expected) {
            EXPECT_EQ(item.mStep(), finished);
            EXPECT_EQ(item.mPhase, phase);
        }
    }
}

TEST_F(StartupItemTest, StartAndFinishRunOnceAndPollsRepeatUntilDone) {
    CountingItem item;
    item.pollsBeforeDone = 4;
    // One step for the start, five for the polls and one for the finish make seven.
    EXPECT_EQ(RunToEnd(item), 7);
    EXPECT_EQ(item.starts, 1);
    EXPECT_EQ(item.polls, 5);
    EXPECT_EQ(item.finishes, 1);
    // A phase of no meaning does nothing.
    item.mPhase = 7;
    // The phase matches none of the three steps, so the item reports that it is not finished and
    // calls nothing; the start count stays at 1.
    EXPECT_FALSE(item.mStep());
    EXPECT_EQ(item.starts, 1);
}

// ---- The effect item --------------------------------------------------------------------

struct BudgetCase {
    const char* name;
    int64_t cost;               // per file
    std::vector<int> perCall;   // files handled by the first polls
};

class EffectBudgetTest : public StartupItemTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(EffectBudgetTest, FilesAreLoadedUntilMoreThan15000MicrosecondsHavePassed) {
    const BudgetCase& c = GetParam();
    g_FileCost = c.cost;
    clsGameStartupItemLoadEffect item;
    item.mSetup(nullptr);
    std::vector<int> perCall;
    // mIsDone is called directly, without the step cycle, so each turn of this loop is exactly one
    // poll. The files handled by it are the growth of the log across the call.
    for (size_t i = 0; i < c.perCall.size(); ++i) {
        const size_t before = CallsOf("file").size();
        EXPECT_FALSE(item.mIsDone());
        perCall.push_back(int(CallsOf("file").size() - before));
    }
    // The limit is checked after a file and must be exceeded, not just reached. At 15000 a file,
    // the first leaves the elapsed time equal to the budget and a second is loaded; at 15001 the
    // first already ends the poll. At 5000, the times 5000, 10000 and 15000 go on and 20000 stops,
    // which gives four. Later polls repeat the count, so the time is measured afresh in each.
    EXPECT_EQ(perCall, c.perCall);
    // Files go in order, none twice.
    const std::vector<Call> files = CallsOf("file");
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i].a, int32_t(i));
}

// With no cost, all 320 files fit into one poll, and that poll still answers false because the
// banks are left to do. The generator at the end names each case after its BudgetCase, and gtest
// requires such names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Budgets, EffectBudgetTest,
                         ::testing::Values(BudgetCase{"Instant", 0, {320}},
                                           BudgetCase{"ExactlyTheBudget", 15000, {2, 2, 2}},
                                           BudgetCase{"JustOver", 15001, {1, 1, 1}},
                                           BudgetCase{"SlowFileSystem", 16000, {1, 1, 1, 1}},
                                           BudgetCase{"FourFit", 5000, {4, 4, 4}}),
                         [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST_F(StartupItemTest, TheEffectItemDecodesTheBankListInOrderAfterAllFiles) {
    clsGameStartupItemLoadEffect item;
    item.mSetup(nullptr);
    EXPECT_GT(RunToEnd(item), 0);
    // The reset belongs to the start, so it has to be the first call; run later, it would fall
    // among the loads it is meant to precede.
    ASSERT_EQ(g_Calls.front(), (Call{"reset effects", 0, 0}));
    const std::vector<Call> banks = CallsOf("bank");
    std::vector<int32_t> order;
    for (const Call& c : banks) {
        order.push_back(c.a);
        EXPECT_EQ(c.b, 1);
    }
    // The list holds 27 entries, and the repeats are part of it: 61, 182, 183 and 207 occur more
    // than once. Sorting it or dropping duplicates would break this check.
    EXPECT_EQ(order, (std::vector<int32_t>{186, 240, 14, 6, 26, 207, 141, 15, 187, 173, 197, 185, 182, 183,
                                           182, 183, 182, 182, 18, 61, 190, 87, 142, 188, 61, 207, 202}));
    EXPECT_EQ(std::count(order.begin(), order.end(), 182), 4);
    EXPECT_EQ(std::count(order.begin(), order.end(), 183), 2);
    // Every file came before the first bank.
    EXPECT_EQ(CallsOf("file").size(), 320u);
    // The search begins at the first bank and covers the rest of the log, so a single file loaded
    // between two banks would be found.
    const auto firstBank = std::find_if(g_Calls.begin(), g_Calls.end(), [](const Call& c) { return c.what == "bank"; });
    EXPECT_TRUE(std::none_of(firstBank, g_Calls.end(), [](const Call& c) { return c.what == "file"; }));
}

// The game's own reset: a new effect table frees every model effect the old
// one left running, and the next search starts at slot 0 again.
TEST_F(StartupItemTest, TheEffectItemFreesEveryModelEffectOfTheOldTable) {
    // This test needs the real reset, which the fake would merely log.
    gSetStartupItemServices(nullptr);
    for (int32_t i : {0, 7, 255}) {
        g_ModelEffects[i].mInUse = 1;
        g_ModelEffects[i].mState = 1;
    }
    // A search position other than 0, so that the check at the end can tell a reset from a value
    // that was 0 all along.
    g_ModelEffectNext = 7;
    clsGameStartupItemLoadEffect item;
    item.mSetup(nullptr);
    // The start alone is run. A poll would go on to the real effect file loader with the null
    // table given at set-up.
    item.mStart();
    for (const stcModelEffect& slot : g_ModelEffects) {
        EXPECT_EQ(slot.mInUse, 0);
        EXPECT_EQ(slot.mState, 0);
    }
    EXPECT_EQ(g_ModelEffectNext, 0);
}

TEST_F(StartupItemTest, ASlowFileSystemStillDecodesOneBankAPoll) {
    clsGameStartupItemLoadEffect item;
    item.mSetup(nullptr);
    // One file costs more than the whole budget of 15000, so each poll gets through exactly one
    // and the 320 files take 320 polls.
    g_FileCost = 20000;
    for (int i = 0; i < 320; ++i) ASSERT_FALSE(item.mIsDone());
    // The poll that finds every file loaded moves to the banks.
    EXPECT_FALSE(item.mIsDone());
    EXPECT_TRUE(CallsOf("bank").empty());
    // Progress is guaranteed at one bank a poll even though each overruns the budget. The poll
    // that decodes the 27th still answers false; it takes one more, which decodes nothing, to
    // report the end.
    for (int i = 1; i <= 27; ++i) {
        EXPECT_FALSE(item.mIsDone());
        EXPECT_EQ(CallsOf("bank").size(), size_t(i));
    }
    EXPECT_TRUE(item.mIsDone());
    EXPECT_EQ(CallsOf("bank").size(), 27u);
}

// ---- Animations -------------------------------------------------------------------------

TEST_F(StartupItemTest, TheAnimationItemLoadsItsFourFilesIntoTheirSlotsOneAPoll) {
    // Both options are cleared first, so the values read back after mSetup must have been set by
    // it.
    gSetOption(30, 0);
    gSetOption(31, 0);
    clsGameStartupItemLoadAnime item;
    item.mSetup();
    EXPECT_EQ(gGetOption(31), 1);
    EXPECT_EQ(gGetOption(30), 1);
    EXPECT_EQ(item.mPacked, 1);
    item.mStart();
    // The poll that loads the fourth file is also the one that answers true; there is no extra
    // poll as with the effect banks.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(item.mIsDone());
    EXPECT_TRUE(item.mIsDone());
    // The slots do not follow the order of loading: the last file goes to slot 0, the others to
    // 1240 and up.
    EXPECT_EQ(g_Calls, (std::vector<Call>{{"anime anm00007.lzs", 1240, 0},
                                          {"anime anm80000.lzs", 1241, 0},
                                          {"anime anm80001.lzs", 1242, 0},
                                          {"anime anm00001.lzs", 0, 0}}));
    // SetUp does not touch the animation library's draw flag mode, so it is put back to 0 here for
    // the tests that follow.
    anmSetDrawFlagMode(0);
}

TEST_F(StartupItemTest, AnimationsThatCannotBeLoadedAreReportedAndTheItemStillEnds) {
    g_AnimeFails = true;
    // Set for this test because it also looks for the line that marks the end of the load; other
    // tests here read failure lines without it.
    const fixtures::ScopedEnv trace("ZANT_TRACE_LIFECYCLE", "1");
    clsGameStartupItemLoadAnime item;
    item.mSetup();
    testing::internal::CaptureStderr();
    const int steps = RunToEnd(item);
    const std::string err = testing::internal::GetCapturedStderr();
    // Start, four polls and finish: a failed file uses up its poll like a good one and is not
    // tried again.
    EXPECT_EQ(steps, 6);
    EXPECT_NE(err.find("\"anm80001.lzs\" could not be loaded"), std::string::npos) << err;
    EXPECT_NE(err.find("anime load end\n"), std::string::npos);
    anmSetDrawFlagMode(0);
}

// ---- 3D objects -------------------------------------------------------------------------

TEST_F(StartupItemTest, The3DObjectItemAsksAgainWhileALoadGoesOnAndBuildsTheGeoRow) {
    // The answers fall to the files in turn: 0, 0, 1 for cubeobj.obf, 1 for mapobj_3d.obf and 0, 1
    // for geo_default.obf. That is six polls, and with the start and the finish eight steps.
    g_ModelAnswers = {0, 0, 1, 1, 0, 1};
    clsGameStartupItemLoad3DObject item;
    item.mSetup(AnyArchive());
    // Set-up leaves no model set chosen; row 23 is published when the item has run, after its file
    // was loaded and built.
    EXPECT_EQ(g_GeoPanelModelSet, -1);
    EXPECT_EQ(RunToEnd(item), 8);
    // The rows are cleared before the first file is asked for, since the loads go into rows 10, 2
    // and 23. Row 23 is the one that gets a build call.
    EXPECT_EQ(g_Calls, (std::vector<Call>{{"unload", 10, 0},
                                          {"unload", 11, 0},
                                          {"release", 10, 0},
                                          {"release", 2, 0},
                                          {"release", 23, 0},
                                          {"model cubeobj.obf", 10, 0},
                                          {"model cubeobj.obf", 10, 0},
                                          {"model cubeobj.obf", 10, 0},
                                          {"model mapobj_3d.obf", 2, 0},
                                          {"model geo_default.obf", 23, 0},
                                          {"model geo_default.obf", 23, 0},
                                          {"build", 23, 0}}));
    EXPECT_EQ(g_GeoPanelModelSet, 23);
    EXPECT_EQ(gGetGeoObjectFileMode(), 1) << "the default geo file is the one in row 23";
    item.mRelease();
}

TEST_F(StartupItemTest, The3DObjectItemForgetsTheGeoFileItReplaces) {
    // A file chosen earlier makes the mode differ from 0, so the check after mStart shows that the
    // start itself drops the choice.
    gSelectGeoObjectFile(2);
    g_ModelAnswers = {1, 1, 1};
    clsGameStartupItemLoad3DObject item;
    item.mSetup(AnyArchive());
    item.mStart();
    EXPECT_EQ(gGetGeoObjectFileMode(), 0);
    item.mRelease();
    // The choice of geo file is global and outside the fixture's reset, so it is cleared for later
    // tests.
    gClearGeoObjectFile();
}

TEST_F(StartupItemTest, ARefusedOrMissing3DFileEndsWithALineInsteadOfHolding) {
    struct Case {
        const char* name;
        bool archive;
        std::vector<int32_t> answers;
        // A refusal counts as that file's end, so three files mean three calls even when all are
        // refused. Without an archive the loader is not called at all, and one line gives the
        // number of files left out.
        size_t modelCalls;
        const char* line;
    };
    const Case cases[] = {
        {"refused file", true, {-1, 1, 1}, 3, "3D object \"cubeobj.obf\" could not be loaded"},
        {"every file refused", true, {-1, -1, -1}, 3, "\"geo_default.obf\" could not be loaded"},
        {"no archive", false, {}, 0, "no 3D object archive; 3 files left out"},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, not once a case, so the log has to be emptied here
        // or the model calls would add up.
        g_Calls.clear();
        g_ModelAnswers = c.answers;
        clsGameStartupItemLoad3DObject item;
        item.mSetup(c.archive ? AnyArchive() : clsFileBasePtr());
        testing::internal::CaptureStderr();
        const int steps = RunToEnd(item, 50);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_GT(steps, 0) << c.name;
        EXPECT_EQ(CallsOf("model").size(), c.modelCalls) << c.name;
        EXPECT_NE(err.find(c.line), std::string::npos) << c.name << ": " << err;
    }
}

// ---- Map data ---------------------------------------------------------------------------

TEST_F(StartupItemTest, CubeModelsGoThroughFourStepsAndThenStayDone) {
    clsGameStartupItemLoadMapData item;
    // Steps 0 to 2 take these three answers; step 3 finds the queue empty and gets the default of
    // 1, which ends the loading. Four polls with the start and the finish make six steps.
    g_LoaderAnswers = {0, 0, 0};
    item.mSetup(AnyArchive(), "cube.pak", nullptr, kMapDataModeCubes);
    EXPECT_EQ(RunToEnd(item), 6);
    EXPECT_EQ(g_Calls, (std::vector<Call>{{"reset cubes", 0, 0},
                                          {"cubes cube.pak", 0, 1},
                                          {"cubes cube.pak", 1, 1},
                                          {"cubes cube.pak", 2, 1},
                                          {"cubes cube.pak", 3, 1},
                                          {"sort cubes", 0, 0}}));
    // Polled again after it finished: done at once, nothing loaded again.
    g_Calls.clear();
    // The sort is among the calls that must not come again, as the log stays empty.
    EXPECT_TRUE(item.mIsDone());
    EXPECT_TRUE(g_Calls.empty());
    item.mRelease();
}

TEST_F(StartupItemTest, CubeModelsAskStepThreeAgainUntilItAnswersOne) {
    clsGameStartupItemLoadMapData item;
    // A 0 moves steps 0, 1 and 2 on, but at step 3 it means "ask again". The six answers therefore
    // go to steps 0, 1, 2, 3, 3 and 3, and the run takes eight steps.
    g_LoaderAnswers = {0, 0, 0, 0, 0, 1};
    item.mSetup(AnyArchive(), "cube.pak", nullptr, kMapDataModeCubes);
    EXPECT_EQ(RunToEnd(item), 8);
    const std::vector<Call> cubes = CallsOf("cubes");
    ASSERT_EQ(cubes.size(), 6u);
    for (size_t i = 3; i < cubes.size(); ++i) EXPECT_EQ(cubes[i].a, 3);
    item.mRelease();
}

TEST_F(StartupItemTest, SixShipPartsAreLoadedInOrderAndOnlyTheSixthEndsTheItem) {
    clsGameStartupItemLoadMapData item;
    // No pack name is passed, because in this mode the item brings the names of the six parts
    // itself.
    item.mSetup(AnyArchive(), nullptr, nullptr, kMapDataModeShipParts);
    item.mStart();
    int polls = 0;
    while (!item.mIsDone()) {
        ++polls;
        ASSERT_LT(polls, 100);
    }
    // The loop counts the polls that answered false, so the one that ended it is added. Two loader
    // steps for each of six parts give 12; the 1 answered for the first five parts just moves on
    // to the next.
    EXPECT_EQ(polls + 1, 12);
    const char* names[] = {"ship_body.pak",   "ship_head.pak",  "ship_rear.pak",
                           "ship_lside.pak", "ship_rside.pak", "ship_top.pak"};
    std::vector<Call> expected;
    for (int32_t part = 0; part < 6; ++part) {
        expected.push_back({std::string("part ") + names[part], part, 0});
        expected.push_back({std::string("part ") + names[part], part, 1});
    }
    EXPECT_EQ(CallsOf("part"), expected);
    EXPECT_TRUE(item.mIsDone());
    EXPECT_EQ(CallsOf("part").size(), 12u);
    item.mRelease();
}

TEST_F(StartupItemTest, ItemSymbolsTakeThreeStepsAndTheTargetIsResetFirst) {
    clsGameStartupItemLoadMapData item;
    item.mSetup(AnyArchive(), "symbol_big.pak", nullptr, kMapDataModeItemSymbols);
    // One start, the loader's steps 0, 1 and 2, and one finish.
    EXPECT_EQ(RunToEnd(item), 5);
    EXPECT_EQ(g_Calls, (std::vector<Call>{{"reset symbols", 0, 0},
                                          {"symbols symbol_big.pak", 0, 0},
                                          {"symbols symbol_big.pak", 1, 0},
                                          {"symbols symbol_big.pak", 2, 0}}));
    item.mRelease();
}

TEST_F(StartupItemTest, AFailedMapDataLoadEndsItsItemWithALine) {
    struct Case {
        const char* name;
        int32_t mode;
        bool archive;
        std::vector<int32_t> answers;
        // Given to g_LoaderDefault, so it matters for the cube cases alone; -1 there refuses the
        // very first cube step.
        int32_t otherwise;
        const char* line;
    };
    // The ship parts need six refusals, one each, because a refused part is skipped and the next
    // is tried; looking for ship_top.pak, the last, proves that all were reached. The symbols are
    // refused at their second step, after a 0 has let the first one through.
    const Case cases[] = {
        {"cubes refused", kMapDataModeCubes, true, {}, -1, "map parts \"cube.pak\" could not be loaded"},
        {"cubes without archive", kMapDataModeCubes, false, {}, 1, "no map data archive"},
        {"ship parts refused", kMapDataModeShipParts, true, std::vector<int32_t>(6, -1), 1,
         "ship part \"ship_top.pak\" could not be loaded"},
        {"ship parts without archive", kMapDataModeShipParts, false, {}, 1, "6 parts left out"},
        {"symbols refused", kMapDataModeItemSymbols, true, {0, -1}, 1,
         "item symbols \"cube.pak\" could not be loaded"},
        {"symbols without archive", kMapDataModeItemSymbols, false, {}, 1, "no item-symbol archive"},
    };
    for (const Case& c : cases) {
        g_LoaderAnswers = c.answers;
        g_LoaderDefault = c.otherwise;
        clsGameStartupItemLoadMapData item;
        // Every mode gets the name "cube.pak", which is why the symbol lines quote it too; the
        // ship parts ignore it.
        item.mSetup(c.archive ? AnyArchive() : clsFileBasePtr(), "cube.pak", nullptr, c.mode);
        testing::internal::CaptureStderr();
        const int steps = RunToEnd(item, 100);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_GT(steps, 0) << c.name;
        EXPECT_NE(err.find(c.line), std::string::npos) << c.name << ": " << err;
        // The work buffer is already gone when a failed item ends, before mRelease is called, and
        // mRelease must cope with that.
        EXPECT_EQ(item.mWork, nullptr) << c.name;
        item.mRelease();
    }
}

TEST_F(StartupItemTest, PackNamesLongerThan22CharactersAreReportedAndCut) {
    struct Case {
        const char* pack;
        const char* kept;
        bool reported;
    };
    // The second name has exactly 22 characters and passes whole. The third has 23, so its last
    // letter is cut and the cut is reported.
    const Case cases[] = {
        {"symbol_small.pak", "symbol_small.pak", false},
        {"abcdefghijklmnopqrstuv", "abcdefghijklmnopqrstuv", false},
        {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuv", true},
        {"abcdefghijklmnopqrstuvwxyz.pak", "abcdefghijklmnopqrstuv", true},
    };
    for (const Case& c : cases) {
        clsGameStartupItemLoadMapData item;
        testing::internal::CaptureStderr();
        item.mSetup(AnyArchive(), c.pack, nullptr, kMapDataModeItemSymbols);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(item.mNames[0], c.kept);
        EXPECT_EQ(err.find("max > len") != std::string::npos, c.reported) << c.pack << ": " << err;
        // An ASSERT, because the next check reads through the pointer.
        ASSERT_NE(item.mWork, nullptr);
        EXPECT_TRUE(std::all_of(item.mWork, item.mWork + kMapDataWorkSize, [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(item.mResult, -1);
        EXPECT_EQ(item.mCall, 1);
        // The item was set up but not stepped, so it still holds its work buffer at this point,
        // unlike the items above that ran to their end.
        item.mRelease();
    }
}

}  // namespace
