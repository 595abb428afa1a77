#pragma once
// The script manager: the one `script`. It holds the blocks of script.dat
// (the event scripts) and talk.dat, the running root scripts in 256 slots,
// the script decoder, and the talk state. Scripts start by number as roots
// (each run once a frame by a draw callback at priority 10), as children of
// a running work or detached from their battle action; they stop on their
// own or when stopped.
//
// script.dat: count N (u32), N code offsets (s32) from the start of the code
// area, N script numbers (u32), the code area. The archive is checked when
// it loads: a count or an offset that does not fit the block loads no
// scripts and is logged. The first script with a number wins.
//
// Numbers 1000001-1000096 are one-shot scripts: refused while a work of
// theirs exists, not counted as running, stopped apart.

#include <cstdint>

#include "game/rt560e/game/script/script_decoder.h"
#include "game/rt560e/game/script/script_work.h"

struct stcBattleAction;

inline constexpr int32_t kScriptSlotCount = 256;
inline constexpr int32_t kRunningNumberCount = 64;
inline constexpr uint32_t kFirstOneShotScript = 1000001;
inline constexpr uint32_t kLastOneShotScript = 1000096;
inline constexpr int32_t kScriptTextCount = 32;
inline constexpr int32_t kScriptTextSize = 64;

// The 32 fixed texts that script commands print from.
extern char g_ScriptTextBuffers[kScriptTextCount][kScriptTextSize];

class clsScriptManager {
public:
    // Per-frame step of the talk and message layer; sets the byte read by
    // gIsEventFastForwardable.
    // Stand-in until the talk update is built: the byte follows game flag
    // 3599 alone.
    void mUpdateTalk();
    // True while a script outside the one-shot numbers runs.
    bool mIsAnyScriptRunning() const { return RunningCount > 0; }
    // True when a running root of the 256 slots has this number.
    bool mIsScriptRunning(uint32_t number) const;
    // The skip-available flag that the talk update keeps.
    bool mGetSkipState() const { return mEventFastForwardable != 0; }
    // Stand-in until the talk data and message stream are built: no talk.
    bool mIsTalkActive() const { return false; }
    // Stand-in until the talk data and message stream are built: the talk
    // auto-advance is never due, and message voices play on channel 0.
    bool mIsAutoAdvanceDue() const { return false; }
    int32_t mGetVoiceChannel() const { return 0; }

    // Every work stopped and freed, then a script block and a talk block of
    // these sizes (engine heap, alignment 16) in place of the previous ones;
    // false (and no blocks) when a size is not positive or the memory
    // cannot be had.
    bool mAllocData(int32_t scriptSize, int32_t talkSize);
    // Every work stopped and freed (their callbacks too), the blocks given
    // back.
    void mFreeData();
    // Parses the loaded blocks: the script table (checked), the running
    // marks, the talk state cleared, every game flag cleared and the fixed
    // texts copied. Works that still exist are stopped and freed first.
    void mLoadData();

    uint8_t mEventFastForwardable = 0;
    uint8_t* mScriptData = nullptr;
    int32_t mScriptSize = 0;
    uint8_t* mTalkData = nullptr;
    int32_t mTalkSize = 0;

    // The parsed script table: N, and the offset table, the number table
    // and the code area in the script block.
    int32_t ScriptCount = 0;
    const uint8_t* mOffsets = nullptr;
    const uint8_t* mNumbers = nullptr;
    uint8_t* mCode = nullptr;
    int32_t mCodeSize = 0;
    uint8_t* RunningMarks = nullptr;
    clsScriptWork* Slots[kScriptSlotCount] = {};
    uint32_t RunningNumbers[kRunningNumberCount] = {};
    int32_t RunningCount = 0;
    int32_t WorkCount = 0;
    uint8_t AllReset = 0;
    // The phase words of the message window's three portrait positions: a
    // portrait motion starts at 360 and the talk update counts it down to 0.
    int16_t PortraitPhases[3] = {};

    Script::clsScriptDecoder mDecoder;

    // The number and code offset of table entry i (0 <= i < ScriptCount).
    uint32_t mGetNumber(int32_t i) const;
    int32_t mGetOffset(int32_t i) const;
    // The end of script i's code: the nearest later script start, or the end
    // of the code area.
    const uint8_t* mGetCodeEnd(int32_t i) const;

private:
    void mStopAndFreeWorks();
};

extern clsScriptManager script;

// 1 while the running event scene may be fast-forwarded, else 0.
uint8_t gIsEventFastForwardable();

// The general start: a root (no parent) or a child of `parent`, with up to
// 16 register values and an actor; runs its first step at once. The table
// index of the number, or -1 (not in the table, a one-shot number already
// running, no memory, no draw callback or running slot). *out (when given)
// receives the work while it still runs, null otherwise.
int32_t gStartScriptWork(uint32_t number, stcBattleAction* action, clsScriptWork* parent, const float* values,
                         int32_t count, ChrAnmObj* actor, clsScriptWork** out);
// A root script for an optional battle action.
int32_t gStartScript(uint32_t number, stcBattleAction* action);
// A child of `parent` with the parent's registers; a root without parent.
int32_t gStartChildScript(uint32_t number, stcBattleAction* action, clsScriptWork* parent);
// As gStartScript; a work still running after its first step does not
// signal the action when it ends.
int32_t gStartScriptDetached(uint32_t number, stcBattleAction* action);
// The table index of the number; -1 when absent or a one-shot number whose
// work exists.
int32_t gFindScriptIndex(uint32_t number);
// Frees a work and its children: the action signalled (a root not
// detached), the running count, mark and slot released, unlinked.
void gFreeScriptWork(clsScriptWork* work);
// The draw callback of a root: one run step; false when it has ended (the
// work is freed then).
bool gScriptTaskUpdate(clsScriptWork* work);
// Every running root stops once its children are gone; one-shot trigger
// flags 3501-3596 cleared; the talk ended.
void gResetScripts();
// The running one-shot roots stop; flags 3501-3596 cleared.
void gStopOneShotScripts();
// The fixed texts into g_ScriptTextBuffers.
void gLoadScriptTexts();
// When a full reset was requested: the request cleared and the game reset.
void gRunScriptResetRequest();
