/*
 * Checks the manager that loads map-object models on demand and unloads them when no list holds
 * them. The fixture binds a small class table, so a class id leads to a model number and from
 * there to an entry of g_NoResidentModels. Loading itself is replaced by fake services that log
 * each call and answer from a script, so a test sees which rows were loaded, built, unloaded and
 * freed. Reference counts sit in the global model table and not in the manager, so the fixture
 * zeroes them before each test.
 */
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "tests/fixtures/database_rows.h"

namespace {

// Classes and their model numbers: 6001 mapobj_0000 (an editor model), 6002
// mapobj_0087, 6003 a number below 4, 6004 a number the table lacks, 6005
// mapobj_0088 (an editor model).
const std::vector<std::pair<uint16_t, uint16_t>> kClassModels = {
    {6001, 513}, {6002, 600}, {6003, 2}, {6004, 700}, {6005, 601}};

// Script and log of the fake services in one object: a test fills syncFails and steps before
// calling the manager and reads the vectors afterwards.
struct FakeRows {
    std::set<int32_t> syncFails;                    // rows whose whole load fails
    std::map<int32_t, std::deque<int32_t>> steps;   // row -> step answers (1 once they run out)
    std::vector<std::string> syncLoads;
    std::vector<int32_t> stepRows, builds, unloads, frees, releases;
};

// The services are plain function pointers and carry no context, so their shared state is reached
// through this one static object.
FakeRows& Rows() {
    static FakeRows rows;
    return rows;
}

// The name is logged before the failure is looked up, so failed attempts appear in syncLoads too.
bool Sync(clsFileBase*, const char* name, int32_t row) {
    Rows().syncLoads.push_back(name);
    return Rows().syncFails.count(row) == 0;
}
// Takes one scripted answer a call and then answers 1 for good. With {0, 0, 0} the row needs four
// calls: three that say 0 and one that says 1.
int32_t Step(clsFileBase*, const char*, int32_t row) {
    Rows().stepRows.push_back(row);
    std::deque<int32_t>& q = Rows().steps[row];
    if (q.empty()) return 1;
    const int32_t answer = q.front();
    q.pop_front();
    return answer;
}
void Build(int32_t row) { Rows().builds.push_back(row); }
void Release(int32_t row) { Rows().releases.push_back(row); }
void Unload(int32_t row) { Rows().unloads.push_back(row); }
void Free(int32_t row) { Rows().frees.push_back(row); }

// The initialiser is positional, so the order here has to match the members of
// stcNoResidentServices. Release, Unload and Free share one signature, and swapping them would
// still compile.
const stcNoResidentServices kFakes = {Sync, Step, Build, Release, Unload, Free};

// Scene with the classes of kClassModels bound, the fakes installed and a manager without any
// requests.
class ModelScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops what the previous test scripted and logged, since the object is static.
        Rows() = FakeRows{};
        gSetNoResidentServices(&kFakes);
        std::vector<fixtures::RowBytes> rows;
        for (const auto& [classId, model] : kClassModels) {
            fixtures::RowBytes row = fixtures::ClassRow(classId);
            // The model number is a 16-bit field at byte 442 of a class row.
            row.u16(442, model);
            rows.push_back(row);
        }
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        // The rows start after the member's 4-byte head. The table points straight into mClasses,
        // so that vector must neither grow nor go away while the table is bound.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);
        // An entry with model id -1 ends the table. Counts left by an earlier test would make a
        // first request look like a repeated one.
        for (int32_t i = 0; g_NoResidentModels[i].mModelId != -1; ++i) g_NoResidentModels[i].mRefCount = 0;
        mMgr.mReset();
    }
    // Units and actors are global, so those a test switched on are cleared here. The class table
    // is unbound while mClasses still exists, because the fixture's members are destroyed only
    // after this.
    void TearDown() override {
        for (clsCharacter& u : g_BattleUnits) {
            u.mActive = 0;
            u.mClassId = 0;
            u.mRecord = nullptr;
        }
        for (ChrAnmObj& a : g_EventActors) {
            a.mActive = 0;
            a.mClassId = 0;
        }
        gSetNoResidentServices(nullptr);
        g_CharacterDat.mClear();
    }

    // Turns a model number into its place in the table, which is what the manager's lists and
    // queries use: 524 gives 9.
    int32_t Index(int32_t model) const { return mMgr.mFindIndex(model); }

    clsNoResidentObjManager mMgr;
    std::vector<uint8_t> mClasses;
};

// In the rows tested here the model id is 513 plus the file number, while the index falls behind
// where numbers are missing: mapobj_0011 is 524 but stands at index 9.
TEST(NoResidentTable, HoldsTheMapObjectFilesWithTheirRowsAndEditorFlags) {
    int32_t count = 0, editor = 0;
    while (g_NoResidentModels[count].mModelId != -1) editor += g_NoResidentModels[count++].mEditorFlag;
    EXPECT_EQ(count, kNoResidentModelCount);
    EXPECT_EQ(editor, 47);
    EXPECT_STREQ(g_NoResidentModels[0].mFileName, "mapobj_0000.obf");
    EXPECT_STREQ(g_NoResidentModels[9].mFileName, "mapobj_0011.obf") << "0009 and 0010 are not there";
    EXPECT_EQ(g_NoResidentModels[9].mModelId, 524);
    EXPECT_STREQ(g_NoResidentModels[103].mFileName, "mapobj_0105.obf");
    EXPECT_EQ(g_NoResidentModels[103].mModelId, 618);
}

TEST_F(ModelScene, ClassesWithoutAnOnDemandModel) {
    const struct {
        const char* name;
        int32_t classId;
        int32_t request, poll;
    } cases[] = {
        {"model number below 4", 6003, 0, 1},
        {"class id 0", 0, 0, 1},
        {"class without a row", 9999, 0, 1},
        {"model number not in the table", 6004, -1, -1},
    };
    // Both ways of asking must give the same answer. A poll says 1 when there is nothing to wait
    // for and -1 when the model has no table entry, and in neither case is a service called or a
    // list touched.
    for (const auto& c : cases) {
        EXPECT_EQ(mMgr.mRequest(c.classId, 0), c.request) << c.name;
        EXPECT_EQ(mMgr.mBeginRequest(c.classId, 0), c.request) << c.name;
        EXPECT_EQ(mMgr.mPollRequest(c.classId), c.poll) << c.name;
    }
    EXPECT_TRUE(Rows().syncLoads.empty());
    EXPECT_TRUE(Rows().stepRows.empty());
    EXPECT_TRUE(mMgr.mGetList(0).empty());
}

// One actor and one unit use the model and one of each use another, which shows that unloading
// resets only the users of the model that goes.
TEST_F(ModelScene, TwoListsHoldAModelUntilBothReleaseIt) {
    ChrAnmObj& actorUsing = g_EventActors[0];
    ChrAnmObj& actorOther = g_EventActors[1];
    actorUsing.mClassId = 6001;
    actorUsing.mActive = 1;
    actorOther.mClassId = 6002;
    actorOther.mActive = 1;
    clsCharacter& unitUsing = g_BattleUnits[3];
    unitUsing.mActive = 1;
    unitUsing.mClassId = 6001;
    clsCharacter& unitOther = g_BattleUnits[4];
    unitOther.mActive = 1;
    unitOther.mClassId = 6002;

    EXPECT_EQ(mMgr.mRequest(6001, 0), 0);
    EXPECT_EQ(Rows().syncLoads, std::vector<std::string>({"mapobj_0000.obf"}));
    EXPECT_EQ(Rows().builds, std::vector<int32_t>({513}));
    // Here -1 means that no new load took place, not that something failed: the count below still
    // reaches 2, one for each list.
    EXPECT_EQ(mMgr.mRequest(6001, 0), -1) << "loaded already: the same list counts once";
    EXPECT_EQ(mMgr.mRequest(6001, 1), -1);
    const int32_t index = Index(513);
    EXPECT_EQ(mMgr.mGetRefCount(index), 2);
    EXPECT_EQ(Rows().syncLoads.size(), 1u);

    // Takes the count from 2 to 1, so the model stays and its users are left alone.
    mMgr.mReleaseList(0);
    EXPECT_TRUE(mMgr.mIsLoaded(index));
    EXPECT_TRUE(Rows().unloads.empty());
    EXPECT_EQ(unitUsing.mActive, 1);

    // The last reference goes, and only now do the unload, the free and the reset of actor and
    // unit happen.
    mMgr.mReleaseList(1);
    EXPECT_FALSE(mMgr.mIsLoaded(index));
    EXPECT_EQ(mMgr.mGetRefCount(index), 0);
    EXPECT_EQ(Rows().unloads, std::vector<int32_t>({513}));
    EXPECT_EQ(Rows().frees, std::vector<int32_t>({513}));
    EXPECT_EQ(actorUsing.mActive, 0) << "the actor showing it is reset";
    EXPECT_EQ(actorOther.mActive, 1);
    EXPECT_EQ(unitUsing.mActive, 0) << "the unit showing it is taken off the board";
    EXPECT_EQ(unitOther.mActive, 1);
}

TEST_F(ModelScene, AFailedLoadLeavesTheModelUnlisted) {
    // The fakes are keyed by model number and not by class: class 6002 uses model 600.
    Rows().syncFails.insert(600);
    EXPECT_EQ(mMgr.mRequest(6002, 0), -1);
    EXPECT_FALSE(mMgr.mIsLoaded(Index(600)));
    EXPECT_FALSE(mMgr.mIsRequested(Index(600)));
    EXPECT_EQ(mMgr.mGetRefCount(Index(600)), 0);
    EXPECT_TRUE(Rows().builds.empty());
}

TEST_F(ModelScene, ARequestDuringAStepWiseLoadHoldsItWithoutLoadingAgain) {
    // The begin call takes the first 0, two polls take the others, and the third poll gets the 1
    // that finishes the load. That makes the four steps counted at the end.
    Rows().steps[600] = {0, 0, 0};
    EXPECT_EQ(mMgr.mBeginRequest(6002, 0), 0);
    EXPECT_EQ(Rows().releases, std::vector<int32_t>({600})) << "the row is released before the first step";
    // The second list joins the load under way: the answer is -1 as for a loaded model, and no
    // whole load is started beside the steps.
    EXPECT_EQ(mMgr.mRequest(6002, 1), -1);
    EXPECT_TRUE(Rows().syncLoads.empty());
    const int32_t index = Index(600);
    EXPECT_EQ(mMgr.mGetRefCount(index), 2) << "the asking list holds it too";
    mMgr.mReleaseList(0);
    EXPECT_TRUE(Rows().unloads.empty()) << "list 1 still holds the model being loaded";
    EXPECT_EQ(mMgr.mPollRequest(6002), 0);
    EXPECT_EQ(mMgr.mPollRequest(6002), 0);
    EXPECT_EQ(mMgr.mPollRequest(6002), 1);
    EXPECT_TRUE(mMgr.mIsLoaded(index));
    EXPECT_EQ(Rows().builds, std::vector<int32_t>({600}));
    EXPECT_EQ(mMgr.mPollRequest(6002), 1) << "loaded: no more steps";
    EXPECT_EQ(Rows().stepRows.size(), 4u);
}

TEST_F(ModelScene, AFailedFirstStepIsNotListed) {
    // The failing step comes inside mBeginRequest itself, so the caller learns of it at once and
    // has nothing to poll for.
    Rows().steps[600] = {-1};
    EXPECT_EQ(mMgr.mBeginRequest(6002, 0), -1);
    EXPECT_FALSE(mMgr.mIsRequested(Index(600)));
}

TEST_F(ModelScene, ListsOfUnitRecordsRequestEachClass) {
    // Three unit records of 192 bytes, each with its class id in the first two bytes, low byte
    // first. The middle class needs no model, so three records give two list entries.
    std::vector<uint8_t> records(3 * 192, 0);
    records[0] = 6001 & 0xFF;
    records[1] = 6001 >> 8;
    records[192] = 6003 & 0xFF;
    records[193] = 6003 >> 8;
    records[384] = 6005 & 0xFF;
    records[385] = 6005 >> 8;
    EXPECT_EQ(mMgr.mRequestList(nullptr, 3, 0), -1);
    EXPECT_EQ(mMgr.mRequestList(records.data(), 0, 0), -1);
    EXPECT_EQ(mMgr.mRequestList(records.data(), 3, 0), 0);
    EXPECT_EQ(mMgr.mGetList(0), std::vector<int32_t>({Index(513), Index(601)}));
    mMgr.mReleaseAll();
    EXPECT_TRUE(mMgr.mGetList(0).empty());
    EXPECT_EQ(Rows().unloads.size(), 2u);
}

TEST_F(ModelScene, ServicingTheEditorModelsPassesTheTableAndStartsOver) {
    // A single 0 makes the first entry need a second service call; the other editor models finish
    // on their first.
    Rows().steps[513] = {0};  // the first model takes two steps
    int32_t calls = 0;
    while (mMgr.mServiceLoads() == 0 && calls < 1000) ++calls;
    EXPECT_EQ(calls, kNoResidentModelCount + 1) << "one call an entry, one more for the first model's second step";
    EXPECT_EQ(mMgr.mGetList(1).size(), 47u);
    EXPECT_EQ(Rows().builds.size(), 47u);
    EXPECT_EQ(mMgr.mGetRefCount(Index(601)), 1);
    const size_t steps = Rows().stepRows.size();
    // The pass has wrapped round to model 513, which is already loaded and listed: no step runs
    // and its count stays at 1.
    EXPECT_EQ(mMgr.mServiceLoads(), 0) << "the next pass starts at the first entry";
    EXPECT_EQ(Rows().stepRows.size(), steps) << "a loaded model is only listed";
    EXPECT_EQ(mMgr.mGetRefCount(Index(513)), 1);
}

TEST_F(ModelScene, LoadingTheEditorModelsAtOnce) {
    // Model 520 is an editor model, so its failure takes one from the 47. Model 513 is requested
    // for list 1 beforehand and must not be counted twice.
    Rows().syncFails.insert(520);
    EXPECT_EQ(mMgr.mRequest(6001, 1), 0);
    mMgr.mLoadEditorModels();
    EXPECT_EQ(mMgr.mGetList(1).size(), 46u) << "47 editor models, one of which fails";
    EXPECT_EQ(mMgr.mGetRefCount(Index(513)), 1);
    EXPECT_FALSE(mMgr.mIsLoaded(Index(520)));
}

}  // namespace
