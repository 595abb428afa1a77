#pragma once
// The engine save utility: a game side hands it a save, load or delete
// request; the utility runs it as a job on a worker thread "SaveUtilGeneric"
// and the game side polls for the end on the main thread. A direct job works
// on one named file; a list job reads the save list from "<base>.lst",
// lets the user pick an entry (on the utility's own list screen or on the
// game side's callbacks), works on that entry's slot file "<base>.NNN" and
// keeps the list file up to date. Files live on file-manager device 2 (the
// working folder).
//
// Calling order for one request, all on the main thread: startRequest; every
// frame update (UpdateSysUtil) and isFinished until it answers true;
// getResult (and getData / getDataSize for a load); endRequest.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/memory/engine_allocator.h"
#include "core/string.h"
#include "core/sync.h"

namespace Zant::Core {
class CThread;
}
namespace Zant::Gra::Renderer {
class CGraRenderer;
}
namespace Zant::Framework::GraUtil {
class CMojiFont;
}

namespace Zant::SysUtil {

// Result codes of a request.
inline constexpr int32_t kSaveResultNone = 0;
inline constexpr int32_t kSaveResultSuccess = 1;
inline constexpr int32_t kSaveResultCancelled = 2;
inline constexpr int32_t kSaveResultBroken = 3;      // not a container, runs past its end, wrong size
inline constexpr int32_t kSaveResultMissing = 6;     // not there, or no handle for it
inline constexpr int32_t kSaveResultNotRemoved = 9;
inline constexpr int32_t kSaveResultNotWritten = 10;  // not written, or the system could not open it

inline constexpr uint32_t kSaveKindSave = 0;
inline constexpr uint32_t kSaveKindLoad = 1;
inline constexpr uint32_t kSaveKindDelete = 2;
inline constexpr uint32_t kSaveModeDirect = 0;
inline constexpr uint32_t kSaveModeList = 1;

// The file-manager device of every file of the utility: the working folder.
inline constexpr int32_t kSaveUtilDevice = 2;
// A save without bytes saves this many zero bytes.
inline constexpr uint32_t kSaveEmptyDataSize = 512;
inline constexpr size_t kSaveDataAlignment = 64;

// Values the game side sets for its platform; the utility carries them.
struct stcSavePlatformOptions {
    uint32_t value32;
    uint16_t value16;
    uint8_t flag;
    uint8_t unused[9];
};
static_assert(sizeof(stcSavePlatformOptions) == 16);

// Further texts and values of the game side; the utility carries them.
struct stcSavePlatformArea {
    char caption[128];  // the caption of new save data
    uint8_t flag;
    char secondName[128];
    uint8_t unused[1035];
};
static_assert(sizeof(stcSavePlatformArea) == 1292);

// The request record: zeroed by the game side, then filled; the utility
// copies it whole.
struct stcSaveRequest {
    uint32_t kind;  // kSaveKind...
    uint32_t mode;  // kSaveMode...
    stcSavePlatformOptions platformOptions;
    uint32_t size;  // save: bytes to save; load: the unpacked size the stored data must have
    const void* data;  // save: the bytes
    uint32_t icon;
    char title[64];
    char subtitle[128];
    char detail[512];
    char name[128];  // direct: the file name; list: the base name
    stcSavePlatformArea platformArea;
    const void* userData;  // list saves: extra bytes kept with the entry
    uint64_t userDataSize;
};

// The request's fields, state and result, with the data buffer.
class CSaveUtilBase {
public:
    explicit CSaveUtilBase(int32_t slotCount);
    virtual ~CSaveUtilBase();
    CSaveUtilBase(const CSaveUtilBase&) = delete;
    CSaveUtilBase& operator=(const CSaveUtilBase&) = delete;

    bool isFinished() const;
    // The result code once finished, else 0.
    int32_t getResult() const;
    // The data buffer and its size once finished, else null and 0.
    const uint8_t* getData() const;
    uint32_t getDataSize() const;
    // Once finished: frees the data, size 0, state idle, true; else false.
    bool endRequest();
    // Once finished: frees the data, size 0; the state stays.
    void discardData();

    void setState(int32_t value);
    void setResult(int32_t value);
    int32_t getState() const { return mState.load(std::memory_order_acquire); }
    int32_t getChosenIndex() const { return mChosenIndex; }
    const char* getDirectoryWord() const { return mDirectoryWord; }
    int32_t getSlotCount() const { return mSlotCount; }

protected:
    // The result as it stands, finished or not (the jobs' own view).
    int32_t currentResult() const { return mResult.load(std::memory_order_acquire); }
    void freeData();

    int32_t mSlotCount;
    std::atomic<int32_t> mState{0};  // 0 idle, 1 running, 2 finished
    std::atomic<int32_t> mResult{0};
    stcSaveRequest mRequest;
    uint32_t mDataSize = 0;
    uint8_t* mData = nullptr;  // engine heap, aligned to kSaveDataAlignment
    int32_t mChosenIndex = -1;
    int32_t mValueA = 0;
    uint8_t mFlag = 0;
    char mDirectoryWord[11];
    int32_t mValueB = 0;
    Core::CNamedMutex mStateLock;
    Core::CNamedMutex mResultLock;
    struct stcRecord {
        uint64_t first, second;
    };
    Core::CEngineVector<stcRecord> mRecords;
};

// The drawing surface of the list screen: boxes and Shift-JIS texts in
// pixels from the top-left corner. Colours are words with the alpha in the
// top byte.
class CSaveListCanvas {
public:
    virtual ~CSaveListCanvas() = default;
    // Corners top-left, top-right, bottom-left, bottom-right.
    virtual void rect(float x, float y, float width, float height, const uint32_t* colours) = 0;
    virtual void rectLines(float x, float y, float width, float height, uint32_t colour) = 0;
    virtual float textWidth(const char* text, float size) = 0;
    virtual void text(float x, float y, float size, uint32_t colour, const char* text) = 0;
};

// Runs requests as jobs on files.
class CSaveUtilGeneric : public CSaveUtilBase {
public:
    struct CSaveListItem {
        uint32_t slot = 0;  // from 1
        uint32_t date = 0;  // year·10000 + month·100 + day; 0 none
        uint32_t time = 0;  // hour·10000 + minute·100 + second; 0 none
        Core::CString title;
        Core::CString detail;
        Core::CEngineVector<uint8_t> userData;

        // Date and time both 0: a free slot, never written to the list file.
        bool isEmpty() const { return date == 0 && time == 0; }
    };
    struct CSaveList {
        uint32_t slotCount = 0;
        uint32_t cursor = 0;
        Core::CEngineVector<CSaveListItem> entries;  // by slot number, ascending
    };

    // The callbacks the main thread calls while a list job waits for the
    // user's choice: input answers true once the choice is made (the cursor
    // on the entry, or result 2 set for a cancel).
    struct stcInputCallback {
        bool (*function)(void* context, CSaveList& list);
        void* context;
    };
    struct stcDrawCallback {
        void (*function)(void* context, const CSaveList& list);
        void* context;
    };

    explicit CSaveUtilGeneric(int32_t slotCount);
    ~CSaveUtilGeneric() override;

    // Copies the request, marks the job running and starts its worker;
    // false (no job, state left alone) for a kind or mode that names no job
    // or when no worker could be made.
    bool startJob(const stcSaveRequest& request);
    // The per-frame step: ends a finished job; passes the user's choice to a
    // waiting list job.
    void updateJob();
    // While a list job waits: the draw callback with the save list.
    void drawJob();

    virtual void onSaveBegin() {}
    virtual void onSaveEnd() {}
    // Deletes the file: result 1 when removed, else 9. Answers true.
    virtual bool removeFile(const char* name);
    // True when the file was opened for writing and the bytes handed to it.
    virtual bool writeFile(const char* name, const uint8_t* bytes, size_t size);
    // True when the whole file was read; sets result 6 or 10 when not.
    virtual bool readFile(const char* name, Core::CEngineVector<uint8_t>& buffer);

    bool loadSlotFile(const char* name);
    bool saveSlotFile(const char* name);
    // The list file of the request's base name into or out of the save list.
    bool readList();
    bool writeList();
    // The whole entries of that base name's list file; empties the list.
    uint32_t countList(const char* baseName);
    // Reads a list file's bytes into the list (reset first); false and
    // result 3 when they are damaged, keeping the entries read before.
    bool parseList(const uint8_t* bytes, size_t size);
    void fillPlaceholders();
    void resetList(uint32_t slotCount);
    void insertSorted(const CSaveListItem& item);
    void removeEmptyEntries();
    void bindDefaultCallbacks();

    // The list screen: one frame drawn on the back buffer, and one frame of
    // the pad. paintList is the screen's layout on any canvas.
    void drawList(const CSaveList& list);
    bool inputList(CSaveList& list);
    void paintList(const CSaveList& list, CSaveListCanvas& canvas, float width, float height);
    void drawBox(CSaveListCanvas& canvas, float x, float y, float width, float height, uint32_t fill, uint32_t line);
    void drawPanelBox(CSaveListCanvas& canvas, float x, float y, float width, float height, uint32_t fill,
                      uint32_t line);

    bool isJobRunning() const { return mJobRunning.load(std::memory_order_acquire) != 0; }
    // A list job waits for the user's choice.
    bool isWaiting() const { return mWaiting.load(std::memory_order_acquire) != kNotWaiting; }
    const CSaveList& getList() const { return mList; }
    uint32_t getTopRow() const { return mTopRow; }
    bool isConfirming() const { return mConfirming != 0; }
    int32_t getConfirmCursor() const { return mConfirmCursor; }

    stcInputCallback inputCallback;
    stcDrawCallback drawCallback;
    // The glyph font of the list screen; given by the game's start-up.
    Framework::GraUtil::CMojiFont* font = nullptr;
    // The pulse of the highlight, shared by every utility.
    static float s_PulsePhase;

protected:
    // The waiting flag: clear, set by the worker, taken by the main thread
    // while it runs the input callback.
    static constexpr uint8_t kNotWaiting = 0;
    static constexpr uint8_t kWaiting = 1;
    static constexpr uint8_t kChoosing = 2;

    // Ends a job still running without waiting for a person: a list job's
    // wait ends as a cancel; then the worker is joined.
    void abandonJob();
    void finishJob();

    std::atomic<uint8_t> mJobRunning{0};
    std::atomic<uint8_t> mWaiting{kNotWaiting};
    std::atomic<uint8_t> mAbandon{0};
    Core::CThread* mWorker = nullptr;
    CSaveList mList;
    uint32_t mTopRow = 0;
    int32_t mBoxStyle = 0;
    uint32_t mTextColour = 0xFFFFFFFFu;
    uint32_t mWindowColour = 0xFF000000u;
    uint8_t mConfirming = 0;
    int32_t mConfirmCursor = 0;
    Gra::Renderer::CGraRenderer* mRenderer = nullptr;
    int32_t mDevice = kSaveUtilDevice;

private:
    void runJob(uint32_t mode, uint32_t kind);
    // The common beginning of a list job; false when the job ends there.
    bool beginListJob(char* slotName, size_t capacity);
    bool waitForChoice();
    CSaveListItem* chosenEntry();
};

// The one save utility of the program.
class CSaveUtil final : public CSaveUtilGeneric {
public:
    CSaveUtil(const char* titleId, int32_t slotCount);
    ~CSaveUtil() override;

    // False while a request is active (running or finished, not ended).
    bool startRequest(const stcSaveRequest& request);
    // Once per frame on the main thread.
    void update();
};

// The Shift-JIS texts of the list screen as the font takes them: converts
// into `destination` (capacity bytes with the terminator) and answers the
// characters written. Null: the texts go to the font unchanged.
// Installed by the game's start-up (its text coder).
extern uint32_t (*g_SaveUtilTextConverter)(char* destination, uint32_t capacity, const char* source);

// The utility's built-in Shift-JIS texts.
inline constexpr const char kSaveTextNewSaveData[] = "\x90V\x82\xB5\x82\xA2\x83Z\x81[\x83u\x83" "f\x81[\x83^";
inline constexpr const char kSaveTextTitleSave[] = "\x83Z\x81[\x83u";
inline constexpr const char kSaveTextTitleLoad[] = "\x83\x8D\x81[\x83h";
inline constexpr const char kSaveTextTitleDelete[] = "\x8D\xED\x8F\x9C";
inline constexpr const char kSaveTextAskOverwrite[] =
    "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xF0\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7";
inline constexpr const char kSaveTextAskLoad[] =
    "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xF0\x83\x8D\x81[\x83h\x82\xB5\x82\xDC\x82\xB7";
inline constexpr const char kSaveTextAskDelete[] =
    "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7";
inline constexpr const char kSaveTextAskSure[] = "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H";
inline constexpr const char kSaveTextYes[] = "\x82\xCD\x82\xA2";
inline constexpr const char kSaveTextNo[] = "\x82\xA2\x82\xA2\x82\xA6";
inline constexpr const char kSaveTextNoData[] =
    "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
inline constexpr const char kSaveTextRowFormat[] = "%03d\x81" "F%s";

}  // namespace Zant::SysUtil
