/*
 * Loads and frees map-object models on demand and keeps each one while either of two request lists
 * holds it. A class id leads to a model number and from there to an index into one global table;
 * lists and reference counts work on that index. An archive must be set and mReset run before the
 * first request, or loads and lookups fail. A model comes in whole through mRequest, or by steps
 * through mBeginRequest and then mPollRequest, while mServiceLoads walks the editor's set.
 * Releasing the last hold unloads the model, after the actors and units using it have let go.
 */
#include "game/rt560e/flows/noresidentobjmanager/noresidentobjmanager.h"

#include <algorithm>
#include <cstdio>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

using Zant::Core::ReadU16;

clsNoResidentObjManager* g_NoResidentObjMgr = nullptr;

namespace {


// mapobj_0000 to mapobj_0105 without 0009 and 0010; the editor preloads
// 0000-0047 and 0088.
struct TableBuilder {
    // Two numbers are skipped, so from 0011 on the table index lags the file number by two:
    // mapobj_0011.obf has model id 524 but index 9. Code must therefore go through mFindIndex and
    // not subtract 513.
    TableBuilder() {
        int32_t i = 0;
        for (int32_t n = 0; n <= 105; ++n) {
            if (n == 9 || n == 10) continue;
            stcNoResidentModel& e = g_NoResidentModels[i++];
            std::snprintf(e.mFileName, sizeof e.mFileName, "mapobj_%04d.obf", n);
            e.mModelId = 513 + n;
            e.mRefCount = 0;
            e.mEditorFlag = n <= 47 || n == 88 ? 1 : 0;
            e.mReserved = 0;
        }
        // The entry after the last model carries id -1, which ends the walks in mReset,
        // mServiceLoads and mLoadEditorModels.
        g_NoResidentModels[i] = stcNoResidentModel{};
        g_NoResidentModels[i].mModelId = -1;
    }
};

clsFileBasePtr g_Archive;

// The 3D manager's row of a model: the whole load at once (true when
// loaded), one step of a step-wise load (0 going on, 1 finished, -1 failed),
// and freeing the row object, whose buffers and load state go too so that
// the row answers as never loaded.
bool LoadModelSync(const char* name, int32_t row) {
    clsFileBase* archive = gGetNoResidentArchive();
    if (g_Tov3DManager == nullptr || archive == nullptr) return false;
    // The manager answers 0 for success here, unlike the step-wise load, where 1 means finished.
    return g_Tov3DManager->mLoadArchiveSync(archive, name, row, false) == 0;
}

int32_t LoadModelStep(const char* name, int32_t row) {
    clsFileBase* archive = gGetNoResidentArchive();
    if (g_Tov3DManager == nullptr || archive == nullptr) return -1;
    return g_Tov3DManager->mLoadObjectFile(archive, name, row, false);
}

void FreeModelRow(int32_t row) {
    gReleaseModelRowBuffer(row);
    gReleaseModelRow(row);
}

bool Contains(const std::vector<int32_t>& list, int32_t index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

// The class of a figure: its record's when it has one, else its own.
int32_t ClassOf(const ChrAnmObj& object) {
    return object.mRecord != nullptr ? object.mRecord->classId : object.mClassId;
}

}  // namespace

stcNoResidentModel g_NoResidentModels[kNoResidentModelCount + 1];
// Must stay below the array: objects in one source file are initialised in order of definition,
// and this constructor fills the table.
static TableBuilder g_TableBuilder;

void gSetNoResidentArchive(clsFileBase* archive) { g_Archive = clsFileBasePtr(archive); }
clsFileBase* gGetNoResidentArchive() { return g_Archive.get(); }

// A class without a row gives 0, which mIndexOfClass treats like the other numbers below 4.
int32_t gGetClassModelNumber(int32_t classId) {
    const uint8_t* row = gFindClassRow(classId);
    return row != nullptr ? ReadU16(row + kCharDatModelNumber) : 0;
}

// ---------------------------------------------------------------- lists

void clsNoResidentObjManager::mReset() {
    // Builds the lookup from model id to table index. Until this has run, mFindIndex answers -1
    // for every id.
    mModelIndex.clear();
    for (int32_t i = 0; g_NoResidentModels[i].mModelId != -1; ++i) mModelIndex[g_NoResidentModels[i].mModelId] = i;
    mRequestList0.reserve(kNoResidentModelCount);
    mRequestList1.reserve(kNoResidentModelCount);
    mLoadedList.reserve(kNoResidentModelCount);
}

int32_t clsNoResidentObjManager::mFindIndex(int32_t modelId) const {
    auto it = mModelIndex.find(modelId);
    return it == mModelIndex.end() ? -1 : it->second;
}

std::vector<int32_t>* clsNoResidentObjManager::mList(int32_t list) {
    return list == 0 ? &mRequestList0 : list == 1 ? &mRequestList1 : nullptr;
}

// A list holds an index at most once and the count rises only on a real insertion, so it tells how
// many lists hold the model. Adding index 9 to list 0 twice leaves 1; adding it to list 1 as well
// makes 2.
void clsNoResidentObjManager::mAddToList(int32_t index, int32_t list) {
    std::vector<int32_t>* l = mList(list);
    if (l == nullptr || index < 0 || index >= kNoResidentModelCount || Contains(*l, index)) return;
    l->push_back(index);
    ++g_NoResidentModels[index].mRefCount;
}

bool clsNoResidentObjManager::mIsRequested(int32_t index) const {
    return Contains(mRequestList0, index) || Contains(mRequestList1, index);
}

bool clsNoResidentObjManager::mIsLoaded(int32_t index) const { return Contains(mLoadedList, index); }

int32_t clsNoResidentObjManager::mGetRefCount(int32_t index) const {
    return index >= 0 && index < kNoResidentModelCount ? g_NoResidentModels[index].mRefCount : 0;
}

// Answers -2 when the model number is below 4, so there is nothing for this manager to load, and
// -1 when the number is not in the table, as with 522, the id of the skipped 0009.
int32_t clsNoResidentObjManager::mIndexOfClass(int32_t classId) const {
    const int32_t model = gGetClassModelNumber(classId);
    if (model < 4) return -2;
    return mFindIndex(model);
}

void clsNoResidentObjManager::mMarkLoaded(int32_t index) {
    if (!Contains(mLoadedList, index)) mLoadedList.push_back(index);
}

// ---------------------------------------------------------------- requests

bool clsNoResidentObjManager::mHoldIfPresent(int32_t index, int32_t list) {
    // A model still loading by steps is on a request list but not on the loaded one, so both are
    // checked; otherwise a second request would start its load again.
    if (!mIsLoaded(index) && !mIsRequested(index)) return false;
    mAddToList(index, list);
    return true;
}

// Answers 0 when the model was loaded now or the class needs none. The -1 covers failures and also
// a model already present, which has still gained its hold on the list.
int32_t clsNoResidentObjManager::mRequest(int32_t classId, int32_t list) {
    const int32_t index = mIndexOfClass(classId);
    if (index == -2) return 0;
    if (index < 0) return -1;
    if (mHoldIfPresent(index, list)) return -1;
    const stcNoResidentModel& e = g_NoResidentModels[index];
    if (!LoadModelSync(e.mFileName, e.mModelId)) return -1;
    gBuildModelRow(e.mModelId);
    mAddToList(index, list);
    mMarkLoaded(index);
    return 0;
}

int32_t clsNoResidentObjManager::mRequestList(const uint8_t* records, int32_t count, int32_t list) {
    if (records == nullptr || count < 1) return -1;
    // Records are 192 bytes apart with the class id in their first two bytes, so record 2 is read
    // at offset 384. Single results are dropped: one failed model does not stop the rest.
    for (int32_t i = 0; i < count; ++i) mRequest(ReadU16(records + static_cast<size_t>(i) * 192), list);
    return 0;
}

int32_t clsNoResidentObjManager::mBeginRequest(int32_t classId, int32_t list) {
    const int32_t index = mIndexOfClass(classId);
    if (index == -2) return 0;
    if (index < 0) return -1;
    if (mHoldIfPresent(index, list)) return -1;
    const stcNoResidentModel& e = g_NoResidentModels[index];
    // Clears the row's earlier load state so that the first step begins a new load. The index
    // joins the list only once that step has not failed.
    gReleaseModelRow(e.mModelId);
    if (LoadModelStep(e.mFileName, e.mModelId) == -1) {
        ZANT_ASSERT(0);
        return -1;
    }
    mAddToList(index, list);
    return 0;
}

// Answers 1 when ready, 0 while loading and -1 on failure. The row is built once, on the step that
// finishes, because later polls return at the loaded check.
int32_t clsNoResidentObjManager::mPollRequest(int32_t classId) {
    const int32_t index = mIndexOfClass(classId);
    if (index == -2) return 1;
    if (index < 0) return -1;
    if (mIsLoaded(index)) return 1;
    const stcNoResidentModel& e = g_NoResidentModels[index];
    const int32_t step = LoadModelStep(e.mFileName, e.mModelId);
    // A failed load is over: answering "still loading" would hold whoever
    // waits on it for ever.
    if (step == -1) return -1;
    if (step != 1) return 0;
    mMarkLoaded(index);
    gBuildModelRow(e.mModelId);
    return 1;
}

// ---------------------------------------------------------------- release

void clsNoResidentObjManager::mRelease(int32_t index, int32_t list) {
    if (index < 0 || index >= kNoResidentModelCount) return;
    stcNoResidentModel& e = g_NoResidentModels[index];
    if (std::vector<int32_t>* l = mList(list)) {
        auto it = std::find(l->begin(), l->end(), index);
        if (it != l->end()) {
            l->erase(it);
            --e.mRefCount;
        }
    }
    // The other list may still hold the model: with a count of 2, the first release leaves 1 and
    // stops here, and the second reaches 0 and unloads. An index that the given list does not hold
    // is also unloaded if its count is 0.
    if (e.mRefCount > 0) return;
    mUnload(index);
}

// Actors and units showing the model are reset or released first, so that none still refers to the
// row when it is freed. Request lists and counts are left alone; callers make sure no list holds
// the index.
void clsNoResidentObjManager::mUnload(int32_t index) {
    const stcNoResidentModel& e = g_NoResidentModels[index];
    for (ChrAnmObj& actor : g_EventActors) {
        if (gGetClassModelNumber(ClassOf(actor)) == e.mModelId) actor.mReset();
    }
    // Units on the board only: a free unit keeps no handles to give back.
    for (clsCharacter& unit : g_BattleUnits)
        if (unit.mActive != 0 && gGetClassModelNumber(ClassOf(unit)) == e.mModelId) unit.mRelease();
    auto it = std::find(mLoadedList.begin(), mLoadedList.end(), index);
    if (it != mLoadedList.end()) mLoadedList.erase(it);
    gUnloadModelRow(e.mModelId, 0);
    FreeModelRow(e.mModelId);
}

int32_t clsNoResidentObjManager::mServiceUnloads() {
    int32_t unloaded = 0;
    // mUnload takes the entry off the loaded list: walked from its end.
    for (size_t i = mLoadedList.size(); i-- > 0;) {
        const int32_t index = mLoadedList[i];
        if (index < 0 || index >= kNoResidentModelCount || mIsRequested(index)) continue;
        mUnload(index);
        ++unloaded;
    }
    return unloaded;
}

// Each mRelease takes the front entry off, which ends the loop. This relies on mAddToList keeping
// out-of-range indexes away, since mRelease returns for those without erasing.
void clsNoResidentObjManager::mReleaseList(int32_t list) {
    std::vector<int32_t>* l = mList(list);
    if (l == nullptr) return;
    while (!l->empty()) mRelease(l->front(), list);
}

void clsNoResidentObjManager::mReleaseAll() {
    mReleaseList(0);
    mReleaseList(1);
}

// ---------------------------------------------------------------- the editor's models

int32_t clsNoResidentObjManager::mServiceLoads() {
    // The upper bound itself is allowed, because that is the position of the end entry.
    if (mServiceCursor < 0 || mServiceCursor > kNoResidentModelCount) mServiceCursor = 0;
    const stcNoResidentModel& e = g_NoResidentModels[mServiceCursor];
    if (e.mModelId == -1) {
        mServiceCursor = 0;
        return 1;
    }
    const int32_t index = mServiceCursor;
    if (e.mEditorFlag == 0) {
        ++mServiceCursor;
        return 0;
    }
    if (mIsLoaded(index)) {
        mAddToList(index, 1);
        ++mServiceCursor;
        return 0;
    }
    // On a list but not loaded means that another request is stepping this load, so it is left to
    // that caller.
    if (mIsRequested(index)) {
        ++mServiceCursor;
        return 0;
    }
    // The row is released before the first step only: releasing it again
    // would start the load over at every call, and it would never end.
    if (!mServiceStepping) gReleaseModelRow(e.mModelId);
    const int32_t answer = LoadModelStep(e.mFileName, e.mModelId);
    // Stays set only while this entry's load goes on. Success or failure clears it, so the next
    // entry gets its row released first.
    mServiceStepping = answer == 0;
    if (answer == 0) return 0;
    if (answer == 1) {
        gBuildModelRow(e.mModelId);
        mAddToList(index, 1);
        mMarkLoaded(index);
    }
    // A failed load also moves on, so one bad file cannot hold up the pass; it is tried again on
    // the next one.
    ++mServiceCursor;
    return 0;
}

// Does the work of a whole mServiceLoads pass in one blocking call. The models are held on list 1,
// so mReleaseList(1) lets them go; a file that fails to load is skipped.
void clsNoResidentObjManager::mLoadEditorModels() {
    for (int32_t index = 0; g_NoResidentModels[index].mModelId != -1; ++index) {
        const stcNoResidentModel& e = g_NoResidentModels[index];
        if (e.mEditorFlag == 0) continue;
        if (mIsLoaded(index)) {
            mAddToList(index, 1);
            continue;
        }
        if (mIsRequested(index)) continue;
        if (!LoadModelSync(e.mFileName, e.mModelId)) continue;
        gBuildModelRow(e.mModelId);
        mAddToList(index, 1);
        mMarkLoaded(index);
    }
}
