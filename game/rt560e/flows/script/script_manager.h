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

#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_talk.h"
#include "game/rt560e/flows/script/script_work.h"

struct stcBattleAction;

inline constexpr int32_t kScriptSlotCount = 256;
inline constexpr int32_t kRunningNumberCount = 64;
inline constexpr uint32_t kFirstOneShotScript = 1000001;
inline constexpr uint32_t kLastOneShotScript = 1000096;
inline constexpr int32_t kScriptTextCount = 32;
inline constexpr int32_t kScriptTextSize = 64;
// A child's first step runs inside its parent's call, so a chain of calls
// nests on the stack; scripts do not nest anywhere near this deep.
inline constexpr int32_t kMaxNestedScriptStarts = 32;
// Scripts running at once, roots and children: a script that calls itself
// every frame would otherwise double its works each frame.
inline constexpr int32_t kMaxScriptWorks = 1024;
// Commands the scripts of one frame may run together (every root's step with
// its children, and the first steps of the scripts started in the frame)
// before the rest is held to the next frame: a script that loops or calls
// itself without waiting, or a few roots of such scripts, would otherwise
// hold the frame for ever. The game's scripts run a few hundred commands in
// a step and a few thousand in a busy frame; this many of the costliest
// commands (a call that starts and frees a script) take a couple of
// milliseconds at most.
inline constexpr int32_t kMaxScriptFrameCommands = 1 << 15;
// Scripts started in one frame, roots and children: the game starts a few a
// frame and a skill's scripts a few dozen at once; beyond this a start is
// refused until the next frame.
inline constexpr int32_t kMaxScriptFrameStarts = 1024;

// The 32 fixed texts that script commands print from.
extern char g_ScriptTextBuffers[kScriptTextCount][kScriptTextSize];

class clsScriptManager : public stcTalkState {
public:
    // True while a script outside the one-shot numbers runs.
    bool mIsAnyScriptRunning() const { return RunningCount > 0; }
    // True when a running root of the 256 slots has this number.
    bool mIsScriptRunning(uint32_t number) const;
    // The event-skip availability that the talk update keeps.
    bool mGetSkipState() const { return g_EventSkipAvailable != 0; }

    // ---- talks (script_talk.cpp, script_talk_update.cpp)
    // The first record in file order matching the keys (0 matches any) whose
    // required flags are all set and excluding flags all clear; -1 for none.
    int32_t mFindTalk(int32_t a, int32_t b, int32_t c) const;
    int32_t mFindTalkIfIdle(int32_t a, int32_t b, int32_t c, bool force) const;
    // Starts the talk of the keys: its index, or -1 (none, or one is active).
    int32_t mStartTalk(int32_t a, int32_t b, int32_t c, stcBattleAction* action);
    // As mStartTalk, also while a talk is active.
    int32_t mStartTalkFixed(int32_t a, int32_t b, int32_t c, stcBattleAction* action);
    bool mIsTalkActive() const { return TalkActive != 0; }
    int32_t mGetTalkKey() const { return TalkKeyA; }
    int32_t mGetTalkUserValue() const { return TalkUserValue; }
    void mSetTalkUserValue(int32_t v) { TalkUserValue = v; }
    void mSetTalkLock(int32_t value) { TalkActive = value; }
    void mSetNameSource(const stcNameSource* record) { NameSource = record; }
    void mSetNameSourceOn(int32_t on) { NameSourceOn = TalkActive != 0 ? 0 : on; }
    void mSetTalkTexts(const char* a, const char* b);
    // The town-edit values of the speaker of a resident's talk: its record's
    // class id and voice type byte.
    void mSetTownEditValues(uint16_t word, uint8_t byte) {
        mTownEditWord = word;
        mTownEditByte = byte;
    }
    uint16_t mTownEditWord = 0;
    uint8_t mTownEditByte = 0;
    void mSetTalkTexts3(const char* b, const char* c, const char* d);
    void mSetTalkTextsNumber(const char* a, const char* b, int64_t n);
    // One frame of the message stream.
    void mStepMessage();
    // True when the reader's auto-advance is due (no message voice plays,
    // auto mode on, flag 2209, more frames than option 18 since the voice).
    bool mIsAutoAdvanceDue();
    int32_t mGetVoiceChannel() const { return VoiceChannel; }
    // Ends the talk as its end code does.
    void mEndTalk();
    // Ends any talk at once (the script reset).
    void mAbortTalk();
    // The per-frame talk update: skips, auto mode, the message step, drawing.
    void mUpdateTalk();
    void mResetPortraits();
    // The portrait command of the message stream for position p (0-2).
    void mPortraitCommand(int32_t p, int16_t picture, int16_t motion, uint8_t flags);
    void mResetPortraitPosition(int32_t p);
    void mLoadPortrait(int32_t slot, int32_t picture);
    void mReleasePortrait(int32_t slot);
    void mReleaseAllPortraits();
    bool mHasPendingPortrait() const;
    bool mIsPortraitPending(int32_t slot) const;
    bool mHasPortrait(int32_t slot) const;
    void mSetCaptionColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames);
    void mSetCaptionScale(float x, float y, int32_t frames);
    void mSetCaptionMode(int32_t mode);
    // Eases a portrait position's brightness from its value to the target.
    static void mSetPortraitBrightness(stcPortraitPosition* position, float target, int32_t frames);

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
    // The table indices by number (the first index first among equal
    // numbers), and the code end of each index: a start finds its script
    // without walking the table.
    int32_t* mNumberOrder = nullptr;
    int32_t* mCodeEnds = nullptr;
    clsScriptWork* Slots[kScriptSlotCount] = {};
    uint32_t RunningNumbers[kRunningNumberCount] = {};
    int32_t RunningCount = 0;
    int32_t WorkCount = 0;
    uint8_t AllReset = 0;

    Script::clsScriptDecoder mDecoder;

    // The number and code offset of table entry i (0 <= i < ScriptCount).
    uint32_t mGetNumber(int32_t i) const;
    int32_t mGetOffset(int32_t i) const;
    // The end of script i's code: the nearest later script start, or the end
    // of the code area.
    const uint8_t* mGetCodeEnd(int32_t i) const;
    // The first table index of the number; -1 when absent.
    int32_t mFindIndex(uint32_t number) const;

private:
    void mStopAndFreeWorks();
    // The number order and the code ends of the parsed table; false when
    // the memory cannot be had.
    bool mIndexTable();
    void mFreeIndex();
    // Parses the talk block (script_talk.cpp).
    void mLoadTalkData();
    void mJumpTalk(int32_t key);
    void mCloseWindow();
    void mEndLine();
    void mAppendText(const uint8_t* bytes, int32_t n);
    void mTextRun();
    void mSpeakerIcon(int16_t s);
    bool mReadChoices();
    void mChoose(int32_t row);
    void mStepChoice();
    void mStepTimedWait();
    void mEventSkip();
    bool mTalkSkip();
    void mDrawTalkLayer(bool paused);
    void mDrawPortraits();
    int32_t mBeginTalk(int32_t index, int32_t a, int32_t b, int32_t c, stcBattleAction* action, bool fixed);
};

extern clsScriptManager script;

// 1 while the running event scene may be fast-forwarded, else 0.
uint8_t gIsEventFastForwardable();

// The script manager's event-mode byte: named by the game reset alone,
// which clears it; nothing else reads or writes it.
extern uint8_t g_ScriptEventMode;

// Under ZANT_TRACE_SCRIPTS each script that starts, each talk that begins
// and each row a talk's choice cursor moves to are written to standard error
// as they do ("script: 10", "talk: 30", "choice: 2"), so that a run can be
// followed from outside; each is noted for the input script's waits too.
void gTraceScriptStart(const char* kind, int64_t number);

// The general start: a root (no parent) or a child of `parent`, with up to
// 16 register values and an actor; runs its first step at once. The table
// index of the number, or -1 (not in the table, a one-shot number already
// running, no memory, no draw callback or running slot, a start nested
// kMaxNestedScriptStarts deep in first steps, a child while
// kMaxScriptWorks run, or the frame's kMaxScriptFrameStarts made). The first
// step runs within the frame's command budget. *out (when given)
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
// A new frame: the scripts may run kMaxScriptFrameCommands commands and
// start kMaxScriptFrameStarts scripts until the next. The game calls it as
// each frame begins; a load of the script data begins afresh too.
void gBeginScriptFrame();
// Takes one command of the frame's budget; false once the frame's scripts
// have run kMaxScriptFrameCommands (the first refusal of a frame is
// reported).
bool gTakeScriptStepCommand(const clsScriptWork* work);
// Every running root stops once its children are gone; one-shot trigger
// flags 3501-3596 cleared; the talk ended.
void gResetScripts();
// The running one-shot roots stop; flags 3501-3596 cleared.
void gStopOneShotScripts();
// The fixed texts into g_ScriptTextBuffers.
void gLoadScriptTexts();
// The kept copy of message `id` (fixed text id); the empty text for a
// message the fixed texts do not hold.
const char* gScriptFixedText(uint32_t id);
// When a full reset was requested: the request cleared and the game reset.
void gRunScriptResetRequest();
