/*
 * Loads animations, effects, 3D objects, map data and shared packs through items that are set up
 * once and then stepped until they report the end. The base's mStep runs an item's start, its
 * polls and its finish on separate calls, so long loads are spread over many calls. The items keep
 * their place in counters that mSetup resets, and most of them reach the engine through the
 * replaceable table behind g_Services. A file that cannot be loaded is reported on stderr and left
 * out, so it does not stop the remaining ones.
 */
#include "game/rt560e/flows/loading/startup_items.h"

#include <cstdio>
#include <cstring>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "core/assert.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/field/unit/field_rules.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/randommap/item_symbols.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/field/mappack/mappack.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "platform/os/debug_output.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "game/rt560e/records/game/text_copy.h"

// These three references are filled by gLoadStartupSharedFiles and dropped by
// gReleaseStartupSharedFiles.
clsFileBasePtr g_BgArchive;
clsFileBasePtr g_ShipPartArchive;
clsFileBasePtr g_ItemSymbolArchive;
// The model row of the geo panels, -1 from the 3D object item's set-up until its finish puts 23
// here.
int32_t g_GeoPanelModelSet = -1;

namespace {

int64_t Now() { return static_cast<int64_t>(tovGetTimeMicroseconds()); }

void LoadEffectFile(clsLoadEffectTable* table, int32_t file) {
    if (table) table->mLoadFile(file);
}

void DecodeEffectBank(clsLoadEffectTable* table, int32_t bank, int32_t flag) {
    if (table) table->mDecodeBank(bank, flag);
}

// A new effect table makes every model effect of the old one stale: all
// slots of the pool are freed.
void ResetEffectObjects() { gResetModelEffects(); }

bool LoadAnimeFile(int32_t slot, const char* name) {
    if (slot < 0 || slot >= kAnmFileTableCount) return false;
    // The slot is emptied before the archive is looked up, so a failed load leaves no earlier
    // animations in it. A slot out of range touches nothing.
    g_AnimeFileTables[slot].mClear();
    gSelectArchive(name);
    const clsFileBasePtr archive = gGetMainArchive();
    return archive && g_AnimeFileTables[slot].mLoadLzs(archive.get(), name);
}

int32_t LoadModelFile(clsFileBase* archive, const char* name, int32_t row) {
    // -1 is the answer that clsGameStartupItemLoad3DObject takes as a refusal, so without a
    // manager each file is left out instead of being asked for again.
    if (g_Tov3DManager == nullptr) return -1;
    return g_Tov3DManager->mLoadObjectFile(archive, name, row, false);
}

void UnloadModelRow(int32_t row) { gUnloadModelRow(row, 0); }

// The service table passes targets as untyped pointers. The cast is right only if the item's mode
// fits its target: a clsHexMap for the cubes, a stcItemSymbolSet for the item symbols.
void InitMapParts(void* target) {
    if (target != nullptr) static_cast<clsHexMap*>(target)->mInit();
}

int32_t ReadMapParts(void* target, clsFileBase* archive, const char* pack, int32_t step, uint8_t* work) {
    if (target == nullptr) return -1;
    return static_cast<clsHexMap*>(target)->mReadPartDataStep(archive, pack, step, reinterpret_cast<uint32_t*>(work));
}

void IndexMapParts(void* target) {
    if (target != nullptr) static_cast<clsHexMap*>(target)->mIndexPartsByType();
}

void ResetItemSymbols(void* target) {
    if (target != nullptr) static_cast<stcItemSymbolSet*>(target)->mReset();
}

int32_t LoadItemSymbols(void* target, clsFileBase* archive, const char* pack, int32_t step, int32_t* count,
                        int32_t* blobSize, uint8_t* work, void** output) {
    return gLoadItemSymbolDataStep(static_cast<stcItemSymbolSet*>(target), archive, pack, step, count, blobSize, work,
                                   output);
}

// The entries are matched to the members of stcStartupItemServices by position, so their order has
// to follow its declaration.
const stcStartupItemServices kGameServices = {
    Now,
    LoadEffectFile,
    DecodeEffectBank,
    ResetEffectObjects,
    LoadAnimeFile,
    LoadModelFile,
    UnloadModelRow,
    gReleaseModelRow,
    gBuildModelRow,
    InitMapParts,
    ReadMapParts,
    IndexMapParts,
    gLoadShipPartPackService,
    ResetItemSymbols,
    LoadItemSymbols,
};

const stcStartupItemServices* g_Services = &kGameServices;

const stcStartupItemServices& Services() { return *g_Services; }

// The items' start and end marks, under ZANT_TRACE_LIFECYCLE.
void Log(const char* text) { platform::os::OutputTraceString("ZANT_TRACE_LIFECYCLE", text); }

// Copies a name into a 24-byte cell; names must be shorter than `max`, and
// a longer one is reported and cut there.
void CopyCell(char (&cell)[kStartupNameCell], const char* name, size_t max) {
    gCopyText(cell, sizeof cell, name, max - 1);
}

clsFileArchivePtr OpenShared(const char* path) {
    // An empty path returns an empty pointer without a message; this is how a name rejected by
    // gGetStartupBgPackName ends up.
    if (g_FileRegistry == nullptr || path == nullptr || path[0] == '\0') return {};
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive(path);
    if (!archive) std::fprintf(stderr, "startup: pack \"%s\" could not be opened\n", path);
    return archive;
}

}  // namespace

const stcStartupItemServices& gGameStartupItemServices() { return kGameServices; }

void gSetStartupItemServices(const stcStartupItemServices* services) {
    // Only the pointer is kept, so a table given here must outlive every item that uses it. Null
    // brings back the game's own table.
    g_Services = services ? services : &kGameServices;
}

// ---- The base -------------------------------------------------------------------------

bool clsGameStartupItemBase::mStep() {
    // An item whose first poll succeeds still needs three calls: start, poll, finish. Only the
    // third returns true, and it sets the phase back to 0, so a further call would start the item
    // again.
    switch (mPhase) {
        case 0:
            mStart();
            mPhase = 1;
            return false;
        case 1:
            if (mIsDone()) mPhase = 2;
            return false;
        case 2:
            mFinish();
            mPhase = 0;
            return true;
        default: return false;
    }
}

// ---- A pack read whole ----------------------------------------------------------------

void clsGameStartupItemLoadFullLoadPack::mSetup(const char* path) {
    // The pointer is kept, not the text: the path must stay valid until mRelease, which still
    // needs it to remove the registry entry.
    mPath = path;
    mShare = g_FileRegistry && path ? g_FileRegistry->mAdd(path) : clsFileArchivePtr();
    mFile.reset();
    mPolls = 0;
}

void clsGameStartupItemLoadFullLoadPack::mRelease() {
    // Both references are dropped before the registry is told to remove the path.
    mFile.reset();
    mShare.reset();
    if (g_FileRegistry && mPath) g_FileRegistry->mRemove(mPath);
}

void clsGameStartupItemLoadFullLoadPack::mStart() {
    if (g_FileRegistry == nullptr || mPath == nullptr) return;
    mFile = g_FileRegistry->mGetArchive(mPath);
    // The registry hands back the archive registered at set-up even when
    // its file does not open.
    if (mFile && mFile->mIsClosed()) mFile.reset();
    if (!mFile) std::fprintf(stderr, "startup: pack \"%s\" could not be opened\n", mPath);
}

bool clsGameStartupItemLoadFullLoadPack::mIsDone() {
    ++mPolls;
    // The archive's idle state alone decides; mPolls just counts the polls since set-up.
    return tovIsFileIdle(mFile.get());
}

void clsGameStartupItemLoadFullLoadPack::mFinish() {
    if (!mFile) return;
    // The image is validated only if that has not happened yet. A pack that is still not valid is
    // reported as damaged only when it cannot serve files either, and the item ends in both cases.
    if (!mFile->mIsImageValid()) mFile->mValidateImage();
    if (!mFile->mIsImageValid() && !mFile->mCanServe()) {
        std::fprintf(stderr, "startup: pack \"%s\" is damaged\n", mPath);
    }
}

// ---- Animations -----------------------------------------------------------------------

void clsGameStartupItemLoadAnime::mSetup() {
    gSetOption(31, 1);
    // The option is read back rather than assumed, so option 30 and the animation player's draw
    // flag mode both follow the value that option 31 really holds.
    const int32_t mode = gGetOption(31) == 1 ? 1 : 0;
    gSetOption(30, mode);
    anmSetDrawFlagMode(mode);
    mPacked = 1;
    static constexpr const char* kNames[] = {"anm00007.lzs", "anm80000.lzs", "anm80001.lzs", "anm00001.lzs"};
    mCount = 0;
    for (const char* name : kNames) CopyCell(mNames[mCount++], name, kStartupNameCell);
    mNext = 0;
}

void clsGameStartupItemLoadAnime::mStart() { Log("anime load start\n"); }

// One file is loaded per poll, so the four names take four polls and the fourth returns true. A
// failed file is passed over and not tried again.
bool clsGameStartupItemLoadAnime::mIsDone() {
    // Slots pair by position with the names in mSetup: the first name goes to slot 1240 and the
    // last, anm00001.lzs, to slot 0. A change to one list needs the same change in the other.
    static constexpr int32_t kSlots[] = {1240, 1241, 1242, 0};
    if (mNext < mCount && mNext < 4) {
        if (!Services().mLoadAnimeFile(kSlots[mNext], mNames[mNext])) {
            std::fprintf(stderr, "startup: animation \"%s\" could not be loaded\n", mNames[mNext]);
        }
        ++mNext;
    }
    return mNext >= mCount;
}

void clsGameStartupItemLoadAnime::mFinish() { Log("anime load end\n"); }

// ---- Effects --------------------------------------------------------------------------

void clsGameStartupItemLoadEffect::mSetup(clsLoadEffectTable* table) {
    // The banks are decoded in this order, repeats included; 61, for example, is decoded twice.
    // The copy below checks no bound, so mBanks must have room for all 27 entries.
    static constexpr int32_t kBanks[] = {186, 240, 14,  6,   26,  207, 141, 15,  187, 173, 197, 185, 182, 183,
                                         182, 183, 182, 182, 18,  61,  190, 87,  142, 188, 61,  207, 202};
    mTable = table;
    mNext = 0;
    mPhaseB = 0;
    mBankCount = 0;
    for (int32_t bank : kBanks) mBanks[mBankCount++] = bank;
}

void clsGameStartupItemLoadEffect::mStart() {
    Log("effect load start\n");
    Services().mResetEffectObjects();
}

bool clsGameStartupItemLoadEffect::mIsDone() {
    const stcStartupItemServices& services = Services();
    const int64_t start = services.mNow();
    // The budget is tested after each file or bank, so every poll makes progress even if one piece
    // alone uses up the time, and a poll can overrun by that one piece.
    const auto spent = [&] { return services.mNow() - start > kEffectStartupBudgetMicroseconds; };
    if (!mPhaseB) {
        while (mNext < kEffectBankCount) {
            services.mLoadEffectFile(mTable, mNext);
            ++mNext;
            if (spent()) return false;
        }
        // All effect files are loaded before the first bank is decoded. Returning here gives the
        // decoding a new poll with a full budget.
        mNext = 0;
        mPhaseB = 1;
        return false;
    }
    while (mNext < mBankCount) {
        services.mDecodeEffectBank(mTable, mBanks[mNext], 1);
        ++mNext;
        if (spent()) return false;
    }
    // mPhaseB stays 1, so the item needs mSetup before another run; otherwise it would go straight
    // to decoding.
    mNext = 0;
    return true;
}

void clsGameStartupItemLoadEffect::mFinish() { Log("effect load end\n"); }

// ---- 3D objects -----------------------------------------------------------------------

void clsGameStartupItemLoad3DObject::mSetup(clsFileBasePtr archive) {
    mArchive = archive;
    struct File {
        const char* name;
        int32_t row;
    };
    // Each file is tied to its model row. Row 23 is named again in mFinish, so the two must be
    // changed together.
    static constexpr File kFiles[] = {{"cubeobj.obf", 10}, {"mapobj_3d.obf", 2}, {"geo_default.obf", 23}};
    mCount = 0;
    for (const File& file : kFiles) {
        CopyCell(mNames[mCount], file.name, kStartupNameCell);
        mRows[mCount++] = file.row;
    }
    mNext = 0;
    g_GeoPanelModelSet = -1;
}

void clsGameStartupItemLoad3DObject::mRelease() { mArchive.reset(); }

void clsGameStartupItemLoad3DObject::mStart() {
    Log("3DOject Load Start\n");
    // Row 23 is reloaded here, so no geo object file stays selected.
    gClearGeoObjectFile();
    const stcStartupItemServices& services = Services();
    // Row 11 is unloaded too, although this item loads nothing into it. The rows of the file list,
    // 10, 2 and 23, are then released before anything is loaded into them.
    services.mUnloadModelRow(10);
    services.mUnloadModelRow(11);
    for (int32_t i = 0; i < mCount; ++i) services.mReleaseModelRow(mRows[i]);
}

bool clsGameStartupItemLoad3DObject::mIsDone() {
    if (mNext >= mCount) return true;
    if (!mArchive) {
        std::fprintf(stderr, "startup: no 3D object archive; %d files left out\n", mCount - mNext);
        // Moving to the end makes later polls return true at once without repeating the message.
        mNext = mCount;
        return true;
    }
    // At most one file is asked for per poll. 1 means loaded and -1 refused, and both move on;
    // with another result mNext stays, so the next poll asks for the same file again.
    const int32_t result = Services().mLoadModelFile(mArchive.get(), mNames[mNext], mRows[mNext]);
    if (result == -1) {
        // Asking again would be refused again: the file is left out.
        std::fprintf(stderr, "startup: 3D object \"%s\" could not be loaded\n", mNames[mNext]);
        ++mNext;
    } else if (result == 1) {
        ++mNext;
    }
    return mNext >= mCount;
}

void clsGameStartupItemLoad3DObject::mFinish() {
    Log("3DOject Load End\n");
    g_GeoPanelModelSet = 23;
    Services().mBuildModelRow(23);
    gSetGeoObjectFileDefault();
}

// ---- Map data -------------------------------------------------------------------------

clsGameStartupItemLoadMapData::~clsGameStartupItemLoadMapData() { mFreeWork(); }

// Clearing the pointer lets set-up, finish, release and the destructor all call this in whatever
// order they come, without freeing the buffer twice.
void clsGameStartupItemLoadMapData::mFreeWork() {
    if (mWork) tovMemFree(mWork);
    mWork = nullptr;
}

void clsGameStartupItemLoadMapData::mSetup(clsFileBasePtr archive, const char* pack, void* target, int32_t mode) {
    mArchive = archive;
    mTarget = target;
    mMode = mode;
    for (auto& cell : mNames) cell[0] = '\0';
    // Cell 0 holds the single pack name of the other modes and cells 1 to 6 the ship parts, which
    // is why mShipParts reads mNames[mPart + 1].
    if (mode == kMapDataModeShipParts) {
        static constexpr const char* kParts[kShipPartCount] = {"ship_body.pak",   "ship_head.pak",  "ship_rear.pak",
                                                               "ship_lside.pak", "ship_rside.pak", "ship_top.pak"};
        for (int32_t i = 0; i < kShipPartCount; ++i) CopyCell(mNames[1 + i], kParts[i], kStartupNameCell);
    } else {
        // The limit is 23 here, so a pack name keeps at most 22 characters, one fewer than the
        // ship-part names.
        CopyCell(mNames[0], pack, 23);
    }
    mPart = 0;
    mStepIndex = 0;
    mResult = -1;
    // mCall says that a service call is due. The pollers clear it after calling and set it again
    // when a step is to be repeated or the next one taken.
    mCall = 1;
    // These two values and mOutput are handed by address to each step of the ship-part and
    // item-symbol loaders, so they last from one step to the next. They are not reset between ship
    // parts.
    mValues[0] = 0;
    mValues[1] = 0;
    mOutput = nullptr;
    // A buffer left from an earlier set-up is freed first, as the pointer is overwritten just
    // below.
    mFreeWork();
    mWork = static_cast<uint8_t*>(tovMemAlloc(kMapDataWorkSize, 16, __FILE__, __LINE__));
    if (mWork) std::memset(mWork, 0, kMapDataWorkSize);
}

void clsGameStartupItemLoadMapData::mRelease() {
    mArchive.reset();
    mFreeWork();
}

void clsGameStartupItemLoadMapData::mStart() {
    // The map parts are read into the terrain's initial state.
    if (mMode == kMapDataModeCubes) Services().mInitMapParts(mTarget);
    if (mMode == kMapDataModeItemSymbols) Services().mResetItemSymbols(mTarget);
}

bool clsGameStartupItemLoadMapData::mIsDone() {
    switch (mMode) {
        case kMapDataModeCubes: return mCubes();
        case kMapDataModeShipParts: return mShipParts();
        case kMapDataModeItemSymbols: return mItemSymbols();
        default: return true;
    }
}

bool clsGameStartupItemLoadMapData::mCubes() {
    if (mPart != 0) return true;
    if (!mArchive) {
        std::fprintf(stderr, "startup: no map data archive; map parts \"%s\" left out\n", mNames[0]);
        ++mPart;
        return true;
    }
    if (mCall) {
        mResult = Services().mReadMapParts(mTarget, mArchive.get(), mNames[0], mStepIndex, mWork);
        mCall = 0;
    }
    // Steps 0 to 2 advance on any result but -1, and only step 3 can finish the item. Results 0,
    // 0, 0, 1 therefore take four polls, and the last returns true.
    if (mStepIndex != 3 && mResult != -1) {
        ++mStepIndex;
        mCall = 1;
        return false;
    }
    if (mResult == 1) {
        ++mPart;
        return true;
    }
    // -1 from an idle archive is a pack that cannot be read: asking again
    // would hold the start-up for ever.
    if (mResult == -1 && tovIsFileIdle(mArchive.get())) {
        std::fprintf(stderr, "startup: map parts \"%s\" could not be loaded\n", mNames[0]);
        ++mPart;
        return true;
    }
    // The step index is unchanged, so the same step is called again: either step 3 has not
    // finished yet, or a step gave -1 while the archive was still busy.
    mCall = 1;
    return false;
}

bool clsGameStartupItemLoadMapData::mShipParts() {
    if (mPart >= kShipPartCount) return true;
    if (!mArchive) {
        std::fprintf(stderr, "startup: no ship-part archive; %d parts left out\n", kShipPartCount - mPart);
        mPart = kShipPartCount;
        return true;
    }
    if (mCall) {
        mResult = Services().mLoadShipPart(mTarget, mArchive.get(), mNames[mPart + 1], mPart, mStepIndex, &mValues[0],
                                           &mValues[1], mWork, &mOutput);
        mCall = 0;
    }
    mCall = 1;
    // 0 asks for the next step of the same part; any other result ends the part, and the next one
    // begins at step 0. Unlike in mCubes, -1 is not retried while the archive is busy.
    if (mResult == 0) {
        ++mStepIndex;
        return false;
    }
    if (mResult == -1) std::fprintf(stderr, "startup: ship part \"%s\" could not be loaded\n", mNames[mPart + 1]);
    ++mPart;
    mStepIndex = 0;
    return mPart >= kShipPartCount;
}

bool clsGameStartupItemLoadMapData::mItemSymbols() {
    if (!mArchive) {
        std::fprintf(stderr, "startup: no item-symbol archive; \"%s\" left out\n", mNames[0]);
        return true;
    }
    if (mCall) {
        mResult = Services().mLoadItemSymbols(mTarget, mArchive.get(), mNames[0], mStepIndex, &mValues[0], &mValues[1],
                                              mWork, &mOutput);
        mCall = 0;
    }
    // mCall stays 0 after an end, so another poll would return true again from the stored result
    // without calling the service. Results other than 1 and -1 lead to the next step.
    if (mResult == 1) return true;
    if (mResult == -1) {
        std::fprintf(stderr, "startup: item symbols \"%s\" could not be loaded\n", mNames[0]);
        return true;
    }
    ++mStepIndex;
    mCall = 1;
    return false;
}

void clsGameStartupItemLoadMapData::mFinish() {
    // The index by type is built once the polls have ended, when no more parts are read. The work
    // buffer is needed only during the steps and goes back here.
    if (mMode == kMapDataModeCubes) Services().mIndexMapParts(mTarget);
    mFreeWork();
}

// ---- Shared files ---------------------------------------------------------------------

void gGetStartupBgPackName(char* out, uint32_t capacity, const char* folder, uint32_t textLanguage) {
    if (out == nullptr || capacity == 0) return;
    out[0] = '\0';
    if (textLanguage > 5 || folder == nullptr) return;
    // Nothing is put between folder and file name, so the folder must bring its own separator:
    // "X/" gives "X/BG.dat".
    const int written = std::snprintf(out, capacity, "%sBG.dat", folder);
    // A cut name would open another pack.
    if (written < 0 || static_cast<uint32_t>(written) >= capacity) out[0] = '\0';
}

void gLoadStartupSharedFiles() {
    const stcLanguageInfo* language = gGetLanguageInfo();
    char name[160];
    gGetStartupBgPackName(name, sizeof name, language->mFolder, language->mTextLanguage);
    g_BgArchive = OpenShared(name).get();
    gBgInit();
    g_ShipPartArchive = OpenShared("Data/DATA/SHIPPARTS.dat").get();
    g_ItemSymbolArchive = OpenShared("Data/DATA/ITEMSYMBOL.dat").get();
    // Held until the game's shut-down closes it.
    g_MapPack.mOpen();
}

void gReleaseStartupSharedFiles() {
    g_BgArchive.reset();
    // The pirate ship's own archive pointer is cleared before the ship-part pack is let go.
    // g_MapPack, opened along with these packs, is not closed here.
    g_PirateShip.mArchive = nullptr;
    g_ShipPartArchive.reset();
    g_ItemSymbolArchive.reset();
}
