#pragma once
// The game's start-up items: the work that must finish before the first
// screen, each item one group of resident data (a pack read whole, the
// resident animations, the effect banks, the 3D map objects, the cube
// models, the ship parts, the item symbols), stepped once a frame by the
// start-up loader. Items are static objects set up again before each use.
// Main thread only.
//
// Files come from outside: a pack that does not open or a file that cannot
// be loaded ends its item with a line on standard error, so the loader goes
// on without it.

#include <cstdint>

#include "game/wrap/tisk/common/tov_file.h"

class clsLoadEffectTable;

// What the items call, the game's services unless a test puts fakes in.
struct stcStartupItemServices {
    // Microseconds of a steady clock: the effect item's budget.
    int64_t (*mNow)();
    void (*mLoadEffectFile)(clsLoadEffectTable* table, int32_t file);
    void (*mDecodeEffectBank)(clsLoadEffectTable* table, int32_t bank, int32_t flag);
    void (*mResetEffectObjects)();
    // Clears the animation file slot and loads the packed entry into it from
    // the archive that holds the name; false when it could not be loaded.
    bool (*mLoadAnimeFile)(int32_t slot, const char* name);
    // One step of a model file load into the 3D-manager row: 1 loaded, 0
    // more steps, -1 failed.
    int32_t (*mLoadModelFile)(clsFileBase* archive, const char* name, int32_t row);
    void (*mUnloadModelRow)(int32_t row);
    void (*mReleaseModelRow)(int32_t row);
    int32_t (*mBuildModelRow)(int32_t row);
    // The map-data loaders, by steps (see the map-data item). The map
    // parts: the terrain's initial state, one step of the "cube.pak" read
    // (clsHexMap::mReadPartDataStep) and the index of the parts by type.
    void (*mInitMapParts)(void* target);
    int32_t (*mReadMapParts)(void* target, clsFileBase* archive, const char* pack, int32_t step, uint8_t* work);
    void (*mIndexMapParts)(void* target);
    int32_t (*mLoadShipPart)(void* target, clsFileBase* archive, const char* name, int32_t part, int32_t step,
                             int32_t* value0, int32_t* value1, uint8_t* work, void** output);
    void (*mResetItemSymbols)(void* target);
    int32_t (*mLoadItemSymbols)(void* target, clsFileBase* archive, const char* pack, int32_t step,
                                int32_t* value0, int32_t* value1, uint8_t* work, void** output);
};

// The game's services.
const stcStartupItemServices& gGameStartupItemServices();
// Null puts the game's back.
void gSetStartupItemServices(const stcStartupItemServices* services);

class clsGameStartupItemBase {
public:
    clsGameStartupItemBase() = default;
    virtual ~clsGameStartupItemBase() = default;
    clsGameStartupItemBase(const clsGameStartupItemBase&) = delete;
    clsGameStartupItemBase& operator=(const clsGameStartupItemBase&) = delete;

    // One step: phase 0 starts, phase 1 polls until done, phase 2 finishes
    // and goes back to 0. True on the step that finished it.
    bool mStep();

    virtual void mStart() {}
    virtual bool mIsDone() { return false; }
    virtual void mFinish() {}

    int32_t mPhase = 0;  // 0 start next, 1 polling, 2 finish next
};

// Does nothing; done at its first poll.
class clsGameStartupItemLoad : public clsGameStartupItemBase {
public:
    bool mIsDone() override { return true; }
};

// A pack read whole into memory.
class clsGameStartupItemLoadFullLoadPack : public clsGameStartupItemBase {
public:
    // Keeps the path (the caller's), registers an archive under it.
    void mSetup(const char* path);
    // Drops the archive and removes the path from the registry.
    void mRelease();
    void mStart() override;
    bool mIsDone() override;
    void mFinish() override;

    // The archive read, once started; empty when it did not open.
    const clsFileArchivePtr& mGetArchive() const { return mFile; }

    int32_t mPolls = 0;
    const char* mPath = nullptr;
    clsFileArchivePtr mFile;
    clsFileArchivePtr mShare;
};

inline constexpr int32_t kStartupNameCell = 24;

// The resident animations: one packed file a poll.
class clsGameStartupItemLoadAnime : public clsGameStartupItemBase {
public:
    void mSetup();
    void mStart() override;
    bool mIsDone() override;
    void mFinish() override;

    char mNames[4][kStartupNameCell] = {};
    int32_t mNext = 0;
    int32_t mCount = 0;
    int32_t mPacked = 0;
};

inline constexpr int32_t kEffectStartupBudgetMicroseconds = 15000;
inline constexpr int32_t kEffectStartupBankCapacity = 320;

// The 320 effect files, then the listed banks decoded, within a time budget
// a poll.
class clsGameStartupItemLoadEffect : public clsGameStartupItemBase {
public:
    void mSetup(clsLoadEffectTable* table);
    void mStart() override;
    bool mIsDone() override;
    void mFinish() override;

    clsLoadEffectTable* mTable = nullptr;
    int32_t mNext = 0;
    uint8_t mPhaseB = 0;
    int32_t mBanks[kEffectStartupBankCapacity] = {};
    int32_t mBankCount = 0;
};

// The 3D-manager row of the geo panels' models: -1 none, else the row the
// start-up loaded them into.
extern int32_t g_GeoPanelModelSet;

// The three resident 3D object files, one load step a poll.
class clsGameStartupItemLoad3DObject : public clsGameStartupItemBase {
public:
    void mSetup(clsFileBasePtr archive);
    void mRelease();
    void mStart() override;
    bool mIsDone() override;
    void mFinish() override;

    clsFileBasePtr mArchive;
    char mNames[3][kStartupNameCell] = {};
    int32_t mRows[3] = {};
    int32_t mNext = 0;
    int32_t mCount = 0;
};

inline constexpr int32_t kMapDataModeCubes = 0;
inline constexpr int32_t kMapDataModeShipParts = 1;
inline constexpr int32_t kMapDataModeItemSymbols = 2;
inline constexpr int32_t kShipPartCount = 6;
inline constexpr int32_t kMapDataWorkSize = 4096;

// One pack of the map data by steps: the cube models, the six ship parts or
// an item-symbol store.
class clsGameStartupItemLoadMapData : public clsGameStartupItemBase {
public:
    ~clsGameStartupItemLoadMapData() override;
    // Pack names have at most 22 characters; a longer one is reported and cut.
    void mSetup(clsFileBasePtr archive, const char* pack, void* target, int32_t mode);
    void mRelease();
    void mStart() override;
    bool mIsDone() override;
    void mFinish() override;

    clsFileBasePtr mArchive;
    char mNames[1 + kShipPartCount][kStartupNameCell] = {};
    void* mTarget = nullptr;
    int32_t mMode = 0;
    int32_t mPart = 0;
    uint8_t mCall = 0;
    int32_t mStepIndex = 0;
    int32_t mResult = -1;
    int32_t mValues[2] = {};
    void* mOutput = nullptr;
    uint8_t* mWork = nullptr;

private:
    bool mCubes();
    bool mShipParts();
    bool mItemSymbols();
    void mFreeWork();
};

// Opens the background, ship-part and item-symbol packs and keeps them,
// resets the backdrop. The packs stay open until gReleaseStartupSharedFiles.
void gLoadStartupSharedFiles();
void gReleaseStartupSharedFiles();
extern clsFileBasePtr g_BgArchive;
extern clsFileBasePtr g_ShipPartArchive;
extern clsFileBasePtr g_ItemSymbolArchive;
// The background pack of the text language ("%sBG.dat" with the language's
// folder), empty for a language index above 5.
void gGetStartupBgPackName(char* out, uint32_t capacity, const char* folder, uint32_t textLanguage);
