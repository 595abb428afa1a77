/*
 * Holds the loaded script table and runs the life of each script work, from lookup to release.
 * mAllocData only reserves the blocks; once they are filled, mLoadData checks the table, builds
 * the index and resets the running state. gStartScriptWork finds a number, runs the first step at
 * once and, for a parentless work, leaves later steps to a draw callback that reaches
 * gScriptTaskUpdate. gFreeScriptWork undoes the bookkeeping of a start and takes the children
 * along. All of it shares the global script object and the frame budgets, which gBeginScriptFrame
 * must refill.
 */
#include "game/rt560e/game/script/script_manager.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "platform/input/input_script.h"

clsScriptManager script;
// Entry i holds the text whose id is kScriptTextIds[i]; the two arrays must keep the same order.
char g_ScriptTextBuffers[kScriptTextCount][kScriptTextSize];
uint8_t g_ScriptEventMode = 0;

namespace {

constexpr int32_t kScriptPriority = 10;
// The 96 flags from 3501 to 3596 are the three blocks of 32 that the OneShotFlag commands write.
constexpr int32_t kFirstStopFlag = 3501;
constexpr int32_t kLastStopFlag = 3596;
// Starts under way whose first step is running (a child starts inside its
// parent's step).
int32_t g_NestedStarts = 0;
// Refused starts and held steps reported so far: a script that calls itself
// may be refused every frame, so only the first few are written.
int32_t g_RefusedStartReports = 0;
constexpr int32_t kRefusedStartReportLimit = 8;

// The eighth message carries the note that reporting stops. The count starts again in mLoadData,
// not with each frame.
void ReportRefusedStart(uint32_t number, const char* why) {
    if (g_RefusedStartReports >= kRefusedStartReportLimit) return;
    ++g_RefusedStartReports;
    std::fprintf(stderr, "script %u: %s%s\n", number, why,
                 g_RefusedStartReports == kRefusedStartReportLimit ? " (further refusals are not reported)" : "");
}

// What the scripts of this frame may still run and start; the commands
// left are -1 once the frame's first refusal has been reported.
int32_t g_FrameCommandsLeft = kMaxScriptFrameCommands;
// Counts attempts: a start that is refused later, or names an unknown script, has already used
// one.
int32_t g_FrameStartsLeft = kMaxScriptFrameStarts;

// Both ends are included. Numbers in this range may not be started while their mark is set, and
// they are left out of RunningCount.
bool IsOneShot(uint32_t number) { return number >= kFirstOneShotScript && number <= kLastOneShotScript; }

void ClearStopFlags() {
    for (int32_t flag = kFirstStopFlag; flag <= kLastStopFlag; ++flag) gPutGameFlag(flag, 0);
}

// A result of 0 means the work has just been freed, so user must not be touched after it.
uint8_t TaskThunk(void* user) { return gScriptTaskUpdate(static_cast<clsScriptWork*>(user)) ? 1 : 0; }

// Child works carry a null callback, which makes this a no-op for them.
void Unregister(void* callback) {
    const stcScriptServices& services = gScriptServices();
    if (callback != nullptr && services.mUnregisterDrawCallback != nullptr) services.mUnregisterDrawCallback(callback);
}

// The text ids of the fixed script texts, in buffer order.
constexpr uint32_t kScriptTextIds[kScriptTextCount] = {
    50072, 80098, 80347, 80348, 80349, 80350, 80351, 80352, 80353, 80354, 80355,
    80356, 10261, 10262, 50163, 20026, 20349, 20341, 20263, 20348, 20296, 80357,
    20276, 80358, 80359, 20047, 80360, 20307, 20137, 20136, 80361, 20285};

}  // namespace

// ---- data

uint32_t clsScriptManager::mGetNumber(int32_t i) const {
    // The numbers lie in the loaded block in the same order as the offsets, so one index serves
    // both. i must be below ScriptCount; it is not checked here.
    return Zant::Core::ReadU32(mNumbers + static_cast<size_t>(i) * 4);
}

int32_t clsScriptManager::mGetOffset(int32_t i) const {
    return static_cast<int32_t>(Zant::Core::ReadU32(mOffsets + static_cast<size_t>(i) * 4));
}

const uint8_t* clsScriptManager::mGetCodeEnd(int32_t i) const { return mCode + mCodeEnds[i]; }

// Binary search over the indices sorted by number. When a number occurs twice, the entry with the
// lowest index is found, as mIndexTable breaks ties that way. An empty table gives -1.
int32_t clsScriptManager::mFindIndex(uint32_t number) const {
    const int32_t* const begin = mNumberOrder;
    const int32_t* const end = mNumberOrder + ScriptCount;
    const int32_t* at = std::lower_bound(begin, end, number,
                                         [this](int32_t index, uint32_t wanted) { return mGetNumber(index) < wanted; });
    return at != end && mGetNumber(*at) == number ? *at : -1;
}

// An empty table is a success with both arrays null; false means only that memory ran out, and
// then neither array is kept.
bool clsScriptManager::mIndexTable() {
    mFreeIndex();
    if (ScriptCount <= 0) return true;
    const uint64_t bytes = static_cast<uint64_t>(ScriptCount) * sizeof(int32_t);
    mNumberOrder = static_cast<int32_t*>(tovMemAlloc(bytes, 16, __FILE__, __LINE__));
    mCodeEnds = static_cast<int32_t*>(tovMemAlloc(bytes, 16, __FILE__, __LINE__));
    if (mNumberOrder == nullptr || mCodeEnds == nullptr) {
        mFreeIndex();
        return false;
    }
    // One array serves both sorts: first by offset to work out the code ends, then by number for
    // mFindIndex, the order it keeps.
    int32_t* const order = mNumberOrder;
    int32_t* const orderEnd = mNumberOrder + ScriptCount;
    for (int32_t i = 0; i < ScriptCount; ++i) order[i] = i;
    // A script's code ends where the nearest later start begins: the
    // indices by offset give each its successor.
    std::sort(order, orderEnd, [this](int32_t a, int32_t b) { return mGetOffset(a) < mGetOffset(b); });
    // Walks from the last start back, moving end only when the offset really drops, so scripts
    // sharing a start share an end. Offsets 0, 40, 40 and 100 with 160 bytes of code end at 40,
    // 100, 100 and 160.
    int32_t end = mCodeSize;
    for (int32_t k = ScriptCount - 1; k >= 0; --k) {
        const int32_t start = mGetOffset(order[k]);
        mCodeEnds[order[k]] = end;
        if (k == 0 || mGetOffset(order[k - 1]) < start) end = start;
    }
    std::sort(order, orderEnd, [this](int32_t a, int32_t b) {
        const uint32_t numberA = mGetNumber(a);
        const uint32_t numberB = mGetNumber(b);
        return numberA != numberB ? numberA < numberB : a < b;
    });
    return true;
}

void clsScriptManager::mFreeIndex() {
    tovMemFree(mNumberOrder);
    tovMemFree(mCodeEnds);
    mNumberOrder = nullptr;
    mCodeEnds = nullptr;
}

void clsScriptManager::mStopAndFreeWorks() {
    for (clsScriptWork*& slot : Slots) {
        clsScriptWork* work = slot;
        if (work == nullptr) continue;
        // The callback is copied out first because gFreeScriptWork releases the memory that holds
        // it.
        void* callback = work->TaskCallback;
        gFreeScriptWork(work);
        Unregister(callback);
        slot = nullptr;
    }
}

// Drops the old data and its running works even if the new sizes are then refused. Both blocks are
// kept or neither is, and the sizes are set only on success.
bool clsScriptManager::mAllocData(int32_t scriptSize, int32_t talkSize) {
    mFreeData();
    if (scriptSize <= 0 || talkSize <= 0) return false;
    mScriptData = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(scriptSize), 16, __FILE__, __LINE__));
    mTalkData = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(talkSize), 16, __FILE__, __LINE__));
    if (mScriptData == nullptr || mTalkData == nullptr) {
        mFreeData();
        return false;
    }
    mScriptSize = scriptSize;
    mTalkSize = talkSize;
    return true;
}

void clsScriptManager::mFreeData() {
    // Works go first: their cursors point into the script block, and freeing them still writes to
    // RunningMarks.
    mStopAndFreeWorks();
    tovMemFree(mScriptData);
    tovMemFree(mTalkData);
    tovMemFree(RunningMarks);
    mFreeIndex();
    mScriptData = nullptr;
    mTalkData = nullptr;
    RunningMarks = nullptr;
    mScriptSize = 0;
    mTalkSize = 0;
    // No talk goes on over a freed block.
    mLoadTalkData();
    ScriptCount = 0;
    mOffsets = nullptr;
    mNumbers = nullptr;
    mCode = nullptr;
    mCodeSize = 0;
}

void clsScriptManager::mLoadData() {
    // Running works must end before the table changes, since they hold an index and code pointers
    // that belong to the old one.
    mStopAndFreeWorks();
    g_RefusedStartReports = 0;
    gBeginScriptFrame();
    ScriptCount = 0;
    mOffsets = mNumbers = nullptr;
    mCode = nullptr;
    mCodeSize = 0;

    // The table must fit the block, and every script start must lie in the
    // code area.
    const uint64_t size = mScriptData != nullptr && mScriptSize > 0 ? static_cast<uint64_t>(mScriptSize) : 0;
    bool valid = size >= 4;
    // The block holds a u32 count, then count offsets, count numbers and the code: with 2 scripts
    // the code starts at 4 + 2 * 8 = 20. The 64-bit count keeps a huge damaged value from wrapping
    // round to a small table size.
    uint64_t count = valid ? Zant::Core::ReadU32(mScriptData) : 0;
    const uint64_t codeStart = 4 + count * 8;
    valid = valid && codeStart <= size;
    if (valid) {
        const int64_t codeSize = static_cast<int64_t>(size - codeStart);
        for (uint64_t i = 0; i < count && valid; ++i) {
            const int32_t offset = static_cast<int32_t>(Zant::Core::ReadU32(mScriptData + 4 + i * 4));
            // An offset equal to the code size is refused too, so each script has at least one
            // byte to run.
            valid = offset >= 0 && offset < codeSize;
        }
    }
    if (valid) {
        ScriptCount = static_cast<int32_t>(count);
        // These pointers lead into mScriptData and are not copies, so the block must stay in place
        // while scripts are loaded.
        mOffsets = mScriptData + 4;
        mNumbers = mScriptData + 4 + count * 4;
        mCode = mScriptData + codeStart;
        mCodeSize = static_cast<int32_t>(size - codeStart);
    } else if (mScriptData != nullptr) {
        std::fprintf(stderr, "script: script.dat (%d bytes) is damaged (count %llu); no scripts loaded\n",
                     mScriptSize, static_cast<unsigned long long>(count));
    }

    tovMemFree(RunningMarks);
    RunningMarks = nullptr;
    if (ScriptCount > 0) {
        RunningMarks = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(ScriptCount), 16, __FILE__, __LINE__));
        if (RunningMarks == nullptr) {
            std::fprintf(stderr, "script: no memory for %d running marks; no scripts loaded\n", ScriptCount);
            // With the count at 0 the lookup finds nothing, which keeps starts away from the null
            // RunningMarks.
            ScriptCount = 0;
        } else {
            std::memset(RunningMarks, 0, static_cast<size_t>(ScriptCount));
        }
    }
    // Also called with no scripts, because it is what releases the index of the previous table.
    if (!mIndexTable()) {
        std::fprintf(stderr, "script: no memory to index %d scripts; no scripts loaded\n", ScriptCount);
        ScriptCount = 0;
    }
    RunningCount = 0;

    mLoadTalkData();
    gClearGameFlags();
    std::memset(g_ScriptTextBuffers, 0, sizeof g_ScriptTextBuffers);
    gLoadScriptTexts();
}

// Looks only at Slots, which hold parentless works; a script running as a child is not found.
bool clsScriptManager::mIsScriptRunning(uint32_t number) const {
    for (const clsScriptWork* work : Slots) {
        if (work != nullptr && work->Number == number) return true;
    }
    return false;
}

uint8_t gIsEventFastForwardable() { return g_EventSkipAvailable; }

// An unknown id gives an empty string, never null, so the result can be printed directly.
const char* gScriptFixedText(uint32_t id) {
    for (int32_t i = 0; i < kScriptTextCount; ++i) {
        if (kScriptTextIds[i] == id) return g_ScriptTextBuffers[i];
    }
    return "";
}

void gLoadScriptTexts() {
    for (int32_t i = 0; i < kScriptTextCount; ++i) {
        const char* text = gGetText(kScriptTextIds[i]);
        // Longer texts are cut to fit the buffer with their terminator, and a missing text becomes
        // empty. Passing the text through "%s" keeps percent signs in it from being read as
        // formats.
        std::snprintf(g_ScriptTextBuffers[i], kScriptTextSize, "%s", text != nullptr ? text : "");
    }
}

// ---- starting and freeing

int32_t gFindScriptIndex(uint32_t number) {
    const int32_t index = script.mFindIndex(number);
    // Applies the same rule as gStartScriptWork, so a one-shot that is already running looks the
    // same as an unknown number.
    if (index < 0 || (IsOneShot(number) && script.RunningMarks[index] != 0)) return -1;
    return index;
}

void gTraceScriptStart(const char* kind, int64_t number) {
    // The environment is read once, at the first start; setting the variable later has no effect.
    // The input script is told of the start either way.
    static const bool trace = std::getenv("ZANT_TRACE_SCRIPTS") != nullptr;
    char line[48];
    std::snprintf(line, sizeof line, "%s: %lld", kind, static_cast<long long>(number));
    platform::input::NoteInputScriptEvent(line);
    if (!trace) return;
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

// Returns the table index, or -1 when refused. A script that ends in its first step still returns
// its index but leaves *out null, so only *out tells whether a work is alive. Parentless works
// need a draw callback and a slot; children have neither.
int32_t gStartScriptWork(uint32_t number, stcBattleAction* action, clsScriptWork* parent, const float* values,
                         int32_t count, ChrAnmObj* actor, clsScriptWork** out) {
    if (out != nullptr) *out = nullptr;
    if (g_FrameStartsLeft <= 0) {
        ReportRefusedStart(number, "started beyond the scripts one frame may start, refused");
        return -1;
    }
    --g_FrameStartsLeft;
    const int32_t index = script.mFindIndex(number);
    if (index < 0) return -1;
    if (IsOneShot(number) && script.RunningMarks[index] != 0) return -1;
    // First steps run inside this call, so a chain of scripts starting one another deepens the
    // native stack; this bounds it.
    if (g_NestedStarts >= kMaxNestedScriptStarts) {
        ReportRefusedStart(number, "calls nested too deep in first steps, refused");
        return -1;
    }
    // Only children are checked here, as parentless works are already limited by the number of
    // slots.
    if (parent != nullptr && script.WorkCount >= kMaxScriptWorks) {
        ReportRefusedStart(number, "too many scripts running, refused");
        return -1;
    }

    // An ordinary script may already be running in another work, so a failed start puts back the
    // old mark instead of clearing it. Setting the mark before the first step stops a one-shot
    // from starting itself again.
    const uint8_t markBefore = script.RunningMarks[index];
    script.RunningMarks[index] = 1;
    auto* work = static_cast<clsScriptWork*>(tovMemAlloc(sizeof(clsScriptWork), 16, __FILE__, __LINE__));
    if (work == nullptr) {
        script.RunningMarks[index] = markBefore;
        return -1;
    }
    ++script.WorkCount;
    const stcScriptServices& services = gScriptServices();

    void* callback = nullptr;
    int32_t slot = -1;
    if (parent == nullptr) {
        // Frees the memory directly: mInit has not run yet, and gFreeScriptWork would read fields
        // that hold nothing valid.
        auto refuse = [&]() {
            tovMemFree(work);
            --script.WorkCount;
            script.RunningMarks[index] = markBefore;
            return -1;
        };
        if (services.mRegisterDrawCallback == nullptr) return refuse();
        callback = services.mRegisterDrawCallback(TaskThunk, work, kScriptPriority);
        if (callback == nullptr) return refuse();
        for (int32_t i = 0; i < kScriptSlotCount; ++i) {
            if (script.Slots[i] == nullptr) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            // The callback was registered before the slot search, so with no free slot it must be
            // withdrawn before its work is freed.
            Unregister(callback);
            return refuse();
        }
        script.Slots[slot] = work;
    }

    // An action that already has an owner keeps it, so later scripts on the same action do not
    // take it over.
    if (action != nullptr && services.mGetActionScriptOwner != nullptr && services.mSetActionScriptOwner != nullptr &&
        services.mGetActionScriptOwner(action) == nullptr) {
        services.mSetActionScriptOwner(action, callback);
    }

    work->mInit(action, parent);
    work->Actor = actor;
    work->Slot = slot;
    work->ScriptIndex = index;
    work->Number = number;
    // A child takes the yaw its parent started from, so both keep the same base even if the camera
    // has turned since.
    work->BaseYaw = parent != nullptr ? parent->BaseYaw
                                      : (services.mGetCameraYaw != nullptr ? services.mGetCameraYaw() : 0.0f);
    work->Cursor = script.mCode + script.mGetOffset(index);
    work->CodeStart = work->Cursor;
    work->CodeEnd = script.mGetCodeEnd(index);
    work->TaskCallback = callback;

    // A one-shot's number is written without raising the count, so the next start writes over it.
    // Once the list is full, numbers are no longer recorded but the count still rises.
    if (script.RunningCount < kRunningNumberCount) script.RunningNumbers[script.RunningCount] = number;
    if (!IsOneShot(number)) ++script.RunningCount;
    // At most 16 values are handed over, whatever count says.
    if (values != nullptr && count > 0) work->mCopyRegisters(values, count < 16 ? count : 16);

    gTraceScriptStart("script", number);
    ++g_NestedStarts;
    const int32_t ended = work->mRun();
    --g_NestedStarts;
    if (ended != 0) {
        // The script ended before its callback ever ran, so the work is released here and the
        // callback withdrawn, or it would later be called with freed memory. The local callback is
        // used because work is gone.
        gFreeScriptWork(work);
        gRunScriptResetRequest();
        Unregister(callback);
        return index;
    }
    if (out != nullptr) *out = work;
    return index;
}

int32_t gStartScript(uint32_t number, stcBattleAction* action) {
    return gStartScriptWork(number, action, nullptr, nullptr, 0, nullptr, nullptr);
}

// The child is given the parent's registers as starting values. Without a parent it becomes an
// ordinary parentless start with none.
int32_t gStartChildScript(uint32_t number, stcBattleAction* action, clsScriptWork* parent) {
    return gStartScriptWork(number, action, parent, parent != nullptr ? parent->Registers : nullptr,
                            parent != nullptr ? kScriptRegisterCount : 0, nullptr, nullptr);
}

int32_t gStartScriptDetached(uint32_t number, stcBattleAction* action) {
    clsScriptWork* work = nullptr;
    const int32_t index = gStartScriptWork(number, action, nullptr, nullptr, 0, nullptr, &work);
    // Detached is set after the first step and only if the work survived it; from then on its end
    // does not mark the action as done.
    if (work != nullptr) work->Detached = 1;
    return index;
}

void gFreeScriptWork(clsScriptWork* work) {
    if (work == nullptr) return;
    const stcScriptServices& services = gScriptServices();
    // Only a parentless, attached work reports the end to its action; a child ending early must
    // not mark it done while its parent runs on.
    if (work->Parent == nullptr && work->Action != nullptr && work->Detached == 0 &&
        services.mSetActionScriptDone != nullptr) {
        services.mSetActionScriptDone(work->Action, 1);
    }
    if (!IsOneShot(work->Number)) --script.RunningCount;
    if (work->ScriptIndex >= 0 && work->ScriptIndex < script.ScriptCount && script.RunningMarks != nullptr) {
        script.RunningMarks[work->ScriptIndex] = 0;
    }
    if (work->Slot >= 0 && work->Slot < kScriptSlotCount && script.Slots[work->Slot] == work) {
        script.Slots[work->Slot] = nullptr;
    }
    while (work->Child != nullptr) gFreeScriptWork(work->Child);
    // Unlinking must come before the memory is released. It is also what moves the loop above on:
    // each freed child has to leave its parent's Child, or the same pointer would be freed again.
    work->mUnlink();
    tovMemFree(work);
    --script.WorkCount;
}

// Must run once per frame: without it a used-up budget stays used up, and further starts and
// commands are refused.
void gBeginScriptFrame() {
    g_FrameCommandsLeft = kMaxScriptFrameCommands;
    g_FrameStartsLeft = kMaxScriptFrameStarts;
}

// True grants one command from the budget all works share. When it reaches 0 the first refusal is
// reported and the counter goes to -1, which keeps the rest of the frame silent.
bool gTakeScriptStepCommand(const clsScriptWork* work) {
    if (g_FrameCommandsLeft > 0) {
        --g_FrameCommandsLeft;
        return true;
    }
    if (g_FrameCommandsLeft == 0) {
        // Reported once a frame, and then only as often as refusals are.
        g_FrameCommandsLeft = -1;
        ReportRefusedStart(work->Number, "runs too many commands in one frame without waiting, held to the next frame");
    }
    return false;
}

bool gScriptTaskUpdate(clsScriptWork* work) {
    const int32_t ended = work->mRun();
    if (ended == 0) return true;
    gFreeScriptWork(work);
    // The reset request is handled after the work is freed, so the reset does not find the ended
    // script still registered.
    gRunScriptResetRequest();
    return false;
}

void gRunScriptResetRequest() {
    if (script.AllReset == 0) return;
    // One request, one reset: later ends of scripts do not reset again.
    script.AllReset = 0;
    const stcScriptServices& services = gScriptServices();
    if (services.mGameReset != nullptr) services.mGameReset();
}

// ---- stopping

void gResetScripts() {
    for (clsScriptWork* work : script.Slots) {
        if (work == nullptr) continue;
        work->RunMode = 2;
    }
    ClearStopFlags();
    script.mAbortTalk();
}

// Leaves ordinary scripts and the talk alone, unlike gResetScripts, but clears the same stop
// flags.
void gStopOneShotScripts() {
    for (clsScriptWork* work : script.Slots) {
        if (work != nullptr && IsOneShot(work->Number)) work->RunMode = 2;
    }
    ClearStopFlags();
}
