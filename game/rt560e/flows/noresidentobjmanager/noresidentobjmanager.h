#pragma once
// On-demand character models: the map-object models that stay out of memory
// until a battle, a field, a script or the map editor needs them. A class's
// model is found through its class row (char.dat); the manager loads the
// model file of its table entry into the 3D-manager row of the model id,
// counts which of two requesters (lists 0 and 1) hold it, and unloads it
// when neither does, after taking it away from every event actor and battle
// unit that still shows it. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

class ChrAnmObj;
class clsFileBase;

struct stcNoResidentModel {
    char mFileName[128];
    int32_t mModelId;   // also the 3D-manager row
    int32_t mRefCount;  // request lists holding it, 0-2
    int32_t mEditorFlag;
    int32_t mReserved;
};

inline constexpr int32_t kNoResidentModelCount = 104;
// The 104 entries and the end entry (model id -1).
extern stcNoResidentModel g_NoResidentModels[kNoResidentModelCount + 1];

// The model archive ("Data/DATA/OBJ.dat") the boot step opens; null until
// then, and every load fails without it.
void gSetNoResidentArchive(clsFileBase* archive);
clsFileBase* gGetNoResidentArchive();

// A class's model number: the 16-bit model field of its class row; 0 for a
// class id 0 or one that no row holds (no model).
int32_t gGetClassModelNumber(int32_t classId);

class clsNoResidentObjManager {
public:
    void mReset();
    int32_t mFindIndex(int32_t modelId) const;
    void mAddToList(int32_t index, int32_t list);
    bool mIsRequested(int32_t index) const;
    // 0 when the model is loaded here and listed (or the class has none);
    // -1 when it was loaded before, is being loaded step-wise, is not in the
    // table, or failed to load.
    int32_t mRequest(int32_t classId, int32_t list);
    // Unit set-up records of 192 bytes whose first 16 bits are a class id.
    int32_t mRequestList(const uint8_t* records, int32_t count, int32_t list);
    int32_t mBeginRequest(int32_t classId, int32_t list);
    // One more step of the load mBeginRequest began: 1 when the model is
    // loaded (or the class has none), 0 while it loads, -1 when the model is
    // not in the table or its load failed.
    int32_t mPollRequest(int32_t classId);
    void mRelease(int32_t index, int32_t list);
    void mReleaseList(int32_t list);
    void mReleaseAll();
    int32_t mServiceLoads();
    // Every loaded model that no request list holds any more is unloaded
    // (taken away from the actors and units that still show it); the number
    // unloaded.
    int32_t mServiceUnloads();
    void mLoadEditorModels();

    int32_t mGetRefCount(int32_t index) const;
    bool mIsLoaded(int32_t index) const;
    const std::vector<int32_t>& mGetList(int32_t list) const { return list == 1 ? mRequestList1 : mRequestList0; }

private:
    std::vector<int32_t>* mList(int32_t list);
    // The table index of the class's model: -2 no model, -1 not in the table.
    int32_t mIndexOfClass(int32_t classId) const;
    void mMarkLoaded(int32_t index);
    // A model already loaded, or whose step-wise load is under way, is held
    // for the list too (so releasing the other list cannot unload it under
    // this one): true, and the request has nothing more to do.
    bool mHoldIfPresent(int32_t index, int32_t list);
    // The model of the entry taken from every actor and unit showing it,
    // off the loaded list, and its row freed.
    void mUnload(int32_t index);

    std::map<int32_t, int32_t> mModelIndex;
    std::vector<int32_t> mRequestList0;
    std::vector<int32_t> mRequestList1;
    std::vector<int32_t> mLoadedList;
    int32_t mServiceCursor = 0;
    // The entry at the cursor has its step-wise load under way.
    bool mServiceStepping = false;
};

extern clsNoResidentObjManager* g_NoResidentObjMgr;
