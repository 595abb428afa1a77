// talk.dat, starting talks and the message stream.
#include "game/rt560e/flows/script/script_talk.h"

#include <cstdio>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_services.h"

// Keeps the table of conversations that script code can start and plays the chosen one as a byte
// stream. Loading checks the block and points the manager's fields into it; finding picks a record
// by three keys and game flags; beginning a talk places the shared cursor at that record's code.
// From then on mStepMessage advances the cursor step by step, reading control codes, handing text
// to mTextRun and parking in a wait state until input, a choice or a timer releases it. Input,
// sound and portrait calls go through a replaceable table of hooks whose entries may be null.
uint8_t g_SkipIndicatorOn = 0;
uint8_t g_AutoIndicatorOn = 0;
uint8_t g_EventSkipAvailable = 0;
// Set by a skip press that has no jump key. While it is set, mStepMessage passes over the waits
// and treats the next control code as 0xFF, which ends the talk.
uint8_t g_TalkSkipPending = 0;
int32_t g_SkipIndicatorTimer = 0;
int32_t g_AutoIndicatorTimer = 0;
// Key of the talk that a skip press jumps to, set by stream code 0x1E. At zero, a skip ends the
// talk instead. Starting or ending a talk clears it, so each talk has to supply its own.
int32_t g_TalkSkipKey = 0;
// WindowCounter value at which the message window counts as fully open. It is refreshed from
// TalkWindowFrames whenever an opening or closing begins, because the window type can change
// between them.
int32_t g_MessageWindowFrames = 10;

namespace {

stcTalkServices g_TalkServices = {};

constexpr int32_t kOptionTextSpeed = 17;
constexpr int32_t kOptionAutoWait = 18;
constexpr int32_t kLineLimit = kTalkLineSize - 1;  // bytes a line holds before its terminator
constexpr int32_t kChoiceTextMax = 190;

const stcScriptServices& TalkScriptServices() { return gScriptServices(); }
const stcTalkServices& TalkHooks() { return g_TalkServices; }

// A missing hook reads as "not pressed", so the step code can run without any input services
// installed.
bool TalkButtonNew(int32_t button) { return TalkHooks().mIsButtonNew != nullptr && TalkHooks().mIsButtonNew(button); }
bool TalkButtonHeld(int32_t button) { return TalkHooks().mIsButtonHeld != nullptr && TalkHooks().mIsButtonHeld(button); }
bool TalkButtonRepeat(int32_t button) { return TalkHooks().mIsButtonRepeat != nullptr && TalkHooks().mIsButtonRepeat(button); }
bool TalkMouseBit(uint32_t bit) { return TalkHooks().mTestMouseBit != nullptr && TalkHooks().mTestMouseBit(bit); }
void TalkConsumeInput() {
    if (TalkScriptServices().mDisableInputThisFrame != nullptr) TalkScriptServices().mDisableInputThisFrame();
}
void TalkStopVoice(int32_t channel) {
    if (TalkScriptServices().mStopMsgVoice != nullptr) TalkScriptServices().mStopMsgVoice(channel);
}
bool TalkVoicePlaying(int32_t channel) {
    return TalkScriptServices().mIsMsgVoicePlaying != nullptr && TalkScriptServices().mIsMsgVoicePlaying(channel);
}
void TalkPlaySe(int32_t number) {
    if (TalkHooks().mPlaySe != nullptr) TalkHooks().mPlaySe(number);
}
// Works on the part states of the global script object. Playing a part restarts its key at 0 and
// shows it; hiding keeps the animation and frame, whereas a reset clears the whole state. The part
// number is used as an index without a check.
void TalkWindowPart(int32_t part, int32_t op, int32_t animation, int32_t frame) {
    stcTalkWindowPart& state = script.WindowParts[part];
    switch (op) {
        case kWindowPartPlay:
        case kWindowPartPlayMode6:
            state.Animation = animation;
            state.Frame = frame;
            state.Shown = 1;
            state.Key = 0;
            break;
        case kWindowPartHide: state.Shown = 0; break;
        case kWindowPartReset: state = {}; break;
        case kWindowPartNextKey: ++state.Key; break;
        default: break;
    }
}

int32_t TalkWindowFrames() { return script.WindowType == 3 ? 14 : 10; }

// The skip button: game button 9 newly pressed or the mouse's skip bit.
bool TalkSkipPressed() { return TalkButtonNew(9) || TalkMouseBit(0x100000); }

// A press of the message window: as the script waits take it, or the
// auto-advance being due.
bool TalkMessagePress() {
    if (TalkScriptServices().mIsPress != nullptr && TalkScriptServices().mIsPress()) return true;
    return script.mIsAutoAdvanceDue();
}

// The speaker pair of a character record: the word at 4452, the byte at 4444.
void TalkRecordSpeaker(const uint8_t* record) {
    script.SpeakerIcon = static_cast<int16_t>(Zant::Core::ReadU16(record + 4452));
    script.SpeakerParam = record[4444];
}

void TalkCopyText(char (&to)[kTalkTextSize], const char* from) {
    gCopyText(to, sizeof to, from, kMaxMessageText);
}

}  // namespace

// The table is copied, so later edits to the caller's struct have no effect until it is set again.
// Null empties the table, which turns the wrappers above into no-ops or "false".
void gSetTalkServices(const stcTalkServices* services) {
    g_TalkServices = services != nullptr ? *services : stcTalkServices{};
}
const stcTalkServices& gTalkServices() { return g_TalkServices; }

// Value is left where it is, so a new target given in mid-motion continues from the current
// position. Zero or negative frames jump straight to the target.
void stcEased::mStart(float target, int32_t frames) {
    Target = target;
    Frames = frames > 0 ? frames : 0;
    if (Frames == 0) Value = target;
}

// Dividing the remaining distance by the remaining frames gives even steps: from 0 to 10 in 4
// frames the values are 2.5, 5, 7.5 and 10. The last step assigns the target itself, so float
// rounding cannot leave Value slightly off.
void stcEased::mStep() {
    if (Frames <= 0) {
        Value = Target;
        return;
    }
    Value += (Target - Value) / static_cast<float>(Frames);
    --Frames;
    if (Frames == 0) Value = Target;
}

// Decodes one record on each call rather than keeping a parsed table. The index is not checked
// here; callers pass one from 0 to TalkCount - 1.
stcTalkEntry gReadTalkEntry(const uint8_t* records, int32_t i) {
    const uint8_t* at = records + static_cast<size_t>(i) * kTalkRecordSize;
    stcTalkEntry entry{};
    entry.CodeOffset = static_cast<int32_t>(Zant::Core::ReadU32(at));
    entry.KeyA = static_cast<int32_t>(Zant::Core::ReadU32(at + 4));
    entry.KeyB = Zant::Core::ReadU16(at + 8);
    entry.KeyC = Zant::Core::ReadU16(at + 10);
    // Counts above the ten stored flags count as ten.
    const uint16_t required = Zant::Core::ReadU16(at + 12);
    const uint16_t excluded = Zant::Core::ReadU16(at + 14);
    entry.RequiredCount = required > kTalkFlagMax ? kTalkFlagMax : required;
    entry.ExcludedCount = excluded > kTalkFlagMax ? kTalkFlagMax : excluded;
    // All stored flag slots are copied, used or not; the two counts decide how many of them
    // mFindTalk tests.
    for (int32_t k = 0; k < kTalkFlagMax; ++k) {
        entry.Required[k] = Zant::Core::ReadU16(at + 16 + k * 2);
        entry.Excluded[k] = Zant::Core::ReadU16(at + 36 + k * 2);
    }
    return entry;
}

// ---- the block

void clsScriptManager::mLoadTalkData() {
    // A running talk holds a cursor into the old stream, so it is stopped before the pointers
    // change. The cleared fields also make a failed load harmless to the other methods: mFindTalk
    // then has no records and mStepMessage ends at once.
    mAbortTalk();
    TalkCount = 0;
    TalkRecords = nullptr;
    TalkStream = nullptr;
    TalkStreamSize = 0;
    if (mTalkData == nullptr || mTalkSize <= 0) return;
    const uint64_t size = static_cast<uint64_t>(mTalkSize);
    bool valid = size >= 8;
    const uint64_t count = valid ? Zant::Core::ReadU32(mTalkData + 4) : 0;
    // The count is a 32-bit value from the data, so the size is worked out in 64 bits, where a
    // huge count cannot wrap round and pass the check below.
    const uint64_t streamStart = 8 + count * kTalkRecordSize;
    valid = valid && streamStart <= size;
    const int64_t streamSize = valid ? static_cast<int64_t>(size - streamStart) : 0;
    for (uint64_t i = 0; valid && i < count; ++i) {
        const int32_t offset = static_cast<int32_t>(Zant::Core::ReadU32(mTalkData + 8 + i * kTalkRecordSize));
        // Every start offset is checked once here, which lets mBeginTalk use CodeOffset as a
        // cursor without checking it again. An offset equal to the stream size is refused, since
        // no byte could be read there.
        valid = offset >= 0 && offset < streamSize;
    }
    if (!valid) {
        std::fprintf(stderr, "script: talk.dat (%d bytes) is damaged (count %llu); no talks loaded\n", mTalkSize,
                     static_cast<unsigned long long>(count));
        return;
    }
    TalkCount = static_cast<int32_t>(count);
    TalkRecords = mTalkData + 8;
    TalkStream = mTalkData + streamStart;
    TalkStreamSize = static_cast<int32_t>(streamSize);
}

// ---- finding and starting

int32_t clsScriptManager::mFindTalk(int32_t a, int32_t b, int32_t c) const {
    for (int32_t i = 0; i < TalkCount; ++i) {
        const stcTalkEntry entry = gReadTalkEntry(TalkRecords, i);
        if (a != 0 && entry.KeyA != a) continue;
        if (b != 0 && entry.KeyB != b) continue;
        if (c != 0 && entry.KeyC != c) continue;
        bool match = true;
        for (int32_t k = 0; k < entry.RequiredCount && match; ++k) match = gCheckGameFlag(entry.Required[k]) != 0;
        for (int32_t k = 0; k < entry.ExcludedCount && match; ++k) match = gCheckGameFlag(entry.Excluded[k]) == 0;
        if (match) return i;
    }
    return -1;
}

int32_t clsScriptManager::mFindTalkIfIdle(int32_t a, int32_t b, int32_t c, bool force) const {
    // The condition groups as (force || TalkActive == 0), so force looks up a record even during a
    // talk. Nothing is started here.
    return force || TalkActive == 0 ? mFindTalk(a, b, c) : -1;
}

// Refuses while a talk is active, so code that wants to replace the running talk, such as
// mJumpTalk, has to clear TalkActive first. Returns the record index, or -1 when busy or when
// nothing fits.
int32_t clsScriptManager::mStartTalk(int32_t a, int32_t b, int32_t c, stcBattleAction* action) {
    if (TalkActive != 0) return -1;
    const int32_t index = mFindTalk(a, b, c);
    return index < 0 ? -1 : mBeginTalk(index, a, b, c, action, false);
}

// Unlike mStartTalk, this has no busy check and takes over from an active talk. It also plays the
// window parts in the mode 6 variant.
int32_t clsScriptManager::mStartTalkFixed(int32_t a, int32_t b, int32_t c, stcBattleAction* action) {
    const int32_t index = mFindTalk(a, b, c);
    return index < 0 ? -1 : mBeginTalk(index, a, b, c, action, true);
}

// Resets the per-talk state, then may run the first step before returning. By then the talk may
// already have ended or jumped to another, so the returned index names the record that was begun,
// not necessarily the one now active.
int32_t clsScriptManager::mBeginTalk(int32_t index, int32_t a, int32_t b, int32_t c, stcBattleAction* action,
                                     bool fixed) {
    gTraceScriptStart("talk", a);
    NewPage = 0;
    Lines[0][0] = 0;
    Lines[1][0] = 0;
    Lines[2][0] = 0;
    // The keys are kept as the caller passed them, zeros included, because code 0xFE repeats the
    // search with them.
    TalkKeyA = a;
    TalkKeyB = b;
    TalkKeyC = c;
    TalkAction = action;
    gUpdateClassUnlocks();
    TalkActive = 1;
    WindowType = 0;
    TalkCursor = gReadTalkEntry(TalkRecords, index).CodeOffset;
    TextRunOpen = 0;
    mResetPortraits();
    NameTagKey = 0;
    NameTagPlace = 0;
    TimedWait = 0;
    TimedWaitMode = 0;
    // Flag 2205 permits the skip press in mStepMessage. Clearing it here means a talk cannot be
    // skipped until the flag is set again, for example by its own code 0x09.
    gClearGameFlag(2205);
    g_TalkSkipKey = 0;
    // A name source whose three lines are all empty would supply no text, so it is switched off
    // and the text comes from the stream.
    if (NameSource == nullptr ||
        (NameSource->Lines[0][0] == 0 && NameSource->Lines[1][0] == 0 && NameSource->Lines[2][0] == 0)) {
        NameSourceOn = 0;
    }
    const int32_t op = fixed ? kWindowPartPlayMode6 : kWindowPartPlay;
    TalkWindowPart(kWindowFrame, op, 36, 0);
    TalkWindowPart(kWindowSecond, op, 37, 0);
    TalkWindowPart(kWindowSpeaker, op, 35, 100);
    TalkWindowPart(kWindowNameTag, op, 35, 0);
    // A talk started from inside the message step (a jump, the next talk)
    // steps at once only a few levels deep: deeper, its first step waits for
    // the next frame, so a talk that jumps to itself cannot exhaust the stack.
    if (TalkStartDepth < kTalkStartNesting) {
        ++TalkStartDepth;
        mUpdateTalk();
        --TalkStartDepth;
    }
    return index;
}

// These texts replace marks in the stream, as mTextRun does when it meets one. Texts that a setter
// does not name keep their earlier value: here C and D, in the next method A, in the number
// variant C.
void clsScriptManager::mSetTalkTexts(const char* a, const char* b) {
    TalkCopyText(TalkTextA, a);
    TalkCopyText(TalkTextB, b);
}

void clsScriptManager::mSetTalkTexts3(const char* b, const char* c, const char* d) {
    TalkCopyText(TalkTextB, b);
    TalkCopyText(TalkTextC, c);
    TalkCopyText(TalkTextD, d);
}

void clsScriptManager::mSetTalkTextsNumber(const char* a, const char* b, int64_t n) {
    TalkCopyText(TalkTextA, a);
    TalkCopyText(TalkTextB, b);
    // The longest 64-bit value, -9223372036854775808, takes 20 characters and a terminator, so 32
    // bytes are enough.
    char number[32];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(n));
    TalkCopyText(TalkTextD, number);
}

// While either voice channel plays, the mark follows the current frame, so the wait is counted
// from the end of the voice. With a wait option of 60 and the mark at frame 100, the advance is
// due from frame 161.
bool clsScriptManager::mIsAutoAdvanceDue() {
    if (TalkVoicePlaying(0) || TalkVoicePlaying(1)) {
        AutoFrameMark = TalkFrames;
        return false;
    }
    return AutoMode != 0 && gCheckGameFlag(2209) != 0 &&
           static_cast<int64_t>(TalkFrames - AutoFrameMark) > static_cast<int64_t>(gGetOption(kOptionAutoWait));
}

// ---- ending

void clsScriptManager::mEndTalk() {
    for (int32_t flag = 0; flag < 100; ++flag) gClearGameFlag(flag);
    ChoiceShown = 0;
    WindowCounter = 0;
    mResetPortraits();
    NameTagKey = 0;
    NameTagPlace = 0;
    TalkActive = 0;
    NameSource = nullptr;
    NameSourceOn = 0;
    SpeakerIcon = -1;
    SpeakerParam = 0;
    SavedSpeakerIcon = -1;
    SavedSpeakerParam = 0;
    for (int32_t part = 0; part < kTalkWindowPartCount; ++part) TalkWindowPart(part, kWindowPartReset, 0, 0);
    gClearGameFlag(2205);
    g_TalkSkipPending = 0;
    g_TalkSkipKey = 0;
    TalkUserValue = 0;
    TextRunOpen = 0;
}

// Stops the talk without touching game flags, unlike mEndTalk. It also empties the text lines and
// returns TalkState to 0, so no wait is left standing.
void clsScriptManager::mAbortTalk() {
    TalkActive = 0;
    TalkState = 0;
    Lines[0][0] = Lines[1][0] = Lines[2][0] = 0;
    LinePos = LineIndex = LinesShown = 0;
    WindowCounter = 0;
    ChoiceShown = 0;
    SlowToggle = 0;
    TextRunOpen = 0;
    TalkWindowPart(kWindowFrame, kWindowPartReset, 0, 0);
    TalkWindowPart(kWindowSecond, kWindowPartReset, 0, 0);
    TalkWindowPart(kWindowNameTag, kWindowPartReset, 0, 0);
    SpeakerIcon = -1;
    SavedSpeakerIcon = -1;
    SavedSpeakerParam = 0;
    // The captions and their band go with the reset.
    TextShown = 0;
    TextBandHeight = 0;
}

// ---- the message stream

namespace {

// Reads of the stream: each stops at its end.
struct stcStreamReader {
    clsScriptManager& m;
    // Comparing with the size minus n, rather than adding n to the cursor, avoids an overflow for
    // a cursor near the top of the range.
    bool Has(int32_t n) const { return n >= 0 && m.TalkCursor >= 0 && m.TalkCursor <= m.TalkStreamSize - n; }
    const uint8_t* At() const { return m.TalkStream + m.TalkCursor; }
    bool Byte(uint32_t* out) { return Take(1, out); }
    // Reads n bytes, lowest first: 0x39 0x30 gives 0x3039, which is 12345. When too few bytes
    // remain, neither the cursor nor the output changes. With n at most 4 the shifts stay within
    // the 32-bit value.
    bool Take(int32_t n, uint32_t* out) {
        if (!Has(n)) return false;
        uint32_t value = 0;
        for (int32_t i = 0; i < n; ++i) value |= static_cast<uint32_t>(At()[i]) << (8 * i);
        m.TalkCursor += n;
        *out = value;
        return true;
    }
    // The cursor behind the next `a` (or the pair `a b` when b >= 0); false
    // at the stream's end.
    bool SeekPast(int32_t a, int32_t b) {
        const int32_t width = b >= 0 ? 2 : 1;
        for (int32_t at = m.TalkCursor; at <= m.TalkStreamSize - width; ++at) {
            if (m.TalkStream[at] == a && (b < 0 || m.TalkStream[at + 1] == b)) {
                m.TalkCursor = at + width;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// One step of the talk, in four stages where an earlier one can hold back the later ones. Codes
// that only change state run on within the same step; text, waits, jumps and most voice codes give
// the step up.
void clsScriptManager::mStepMessage() {
    if (TalkStream == nullptr) {
        mEndTalk();
        return;
    }
    stcStreamReader reader{*this};
    const int32_t frames = g_MessageWindowFrames;
    // 1. The window opening or closing.
    if (WindowCounter > 0 && WindowCounter < frames) {
        WindowCounter = static_cast<int16_t>(WindowCounter + WindowStep);
        return;
    }
    // 2. The skip inside a talk.
    if (gCheckGameFlag(2205) != 0 && g_TalkSkipPending == 0 && TalkSkipPressed()) {
        TalkConsumeInput();
        TalkStopVoice(0);
        TalkStopVoice(1);
        TalkState = 0;
        LineDone = 0;
        SlowToggle = 0;
        NewPage = 1;
        LinePos = 0;
        TextRunOpen = 0;
        // When the jump finds no record the talk stays active and goes on from the current cursor.
        if (g_TalkSkipKey > 0) {
            mJumpTalk(g_TalkSkipKey);
        } else {
            g_TalkSkipPending = 1;
        }
        return;
    }
    // 3. The waits.
    if (g_TalkSkipPending == 0) {
        switch (TalkState) {
            // State 1 waits for a press and then goes on in the open window. NewPage makes the
            // next text start on the first line again.
            case 1:
                if (TalkMessagePress()) {
                    TalkConsumeInput();
                    // Code 0x06 switches VoiceChannel after playing, so 1 - VoiceChannel is the
                    // channel used last: a voice played on 0 leaves VoiceChannel at 1, and 1 - 1
                    // is 0.
                    TalkStopVoice(1 - VoiceChannel);
                    TalkState = 0;
                    LineDone = 0;
                    SlowToggle = 0;
                    NewPage = 1;
                    LinePos = 0;
                }
                return;
            // State 2 differs from state 1 in that the press closes the window; the next step then
            // runs the closing count before any further code is read.
            case 2:
                if (TalkMessagePress()) {
                    TalkConsumeInput();
                    TalkStopVoice(1 - VoiceChannel);
                    TalkState = 0;
                    mCloseWindow();
                }
                return;
            case 3: mStepChoice(); return;
            case 4: mStepTimedWait(); return;
            default: break;
        }
    }
    // 4. Control codes.
    for (;;) {
        // Code 1 is the default because an unfinished text run has to resume without reading a
        // byte: the cursor then stands on text, not on a code.
        uint32_t code = 1;
        if (LinePos == 0 && TextRunOpen == 0) {
            if (!reader.Byte(&code)) {
                mEndTalk();
                return;
            }
            if (g_TalkSkipPending != 0) {
                // The byte just read is discarded and the end code takes its place, so a pending
                // skip ends the talk whatever comes next in the stream.
                code = 0xFF;
                g_TalkSkipPending = 0;
            }
        }
        uint32_t a = 0, b = 0, c = 0;
        // Inside the switch, "continue" reads the next code in this same step, "return" waits for
        // the next step, and "break" means an operand was cut short and leads to mEndTalk below.
        switch (code) {
            // A text run leaves the cursor on the second of its two closing zeros. That zero is
            // read here as a code, so one step passes between a text and the code behind it.
            case 0x00: return;
            case 0x01: mTextRun(); return;
            case 0x02:
                TalkState = 1;
                BlinkCounter = 60;
                return;
            case 0x03:
                TalkState = 2;
                BlinkCounter = 60;
                return;
            case 0x0E:
            case 0x04:
            case 0x18:
                if (!reader.Take(2, &a) || !reader.Take(2, &b) || !reader.Byte(&c)) break;
                mPortraitCommand(code == 0x0E ? 0 : (code == 0x04 ? 1 : 2), static_cast<int16_t>(a),
                                 static_cast<int16_t>(b), static_cast<uint8_t>(c));
                continue;
            case 0x05:
                if (!reader.Take(2, &a)) break;
                mSpeakerIcon(static_cast<int16_t>(a));
                continue;
            case 0x06:
                if (!reader.Take(3, &a)) break;
                // Holding both buttons silences the voice instead of playing it. The channel is
                // switched all the same, so the alternation does not depend on input.
                if (TalkButtonHeld(kTalkCancel) && TalkButtonHeld(6)) {
                    TalkStopVoice(VoiceChannel);
                } else if (TalkHooks().mPlayMsgVoice != nullptr) {
                    TalkHooks().mPlayMsgVoice(VoiceChannel, static_cast<int32_t>(a), 127);
                }
                VoiceChannel = static_cast<uint8_t>(1 - VoiceChannel);
                return;
            case 0x07:
                if (!reader.Byte(&a) || !reader.Byte(&b)) break;
                WindowType = static_cast<uint8_t>(a);
                // The two operands form a decimal number: type 3 with variant 2 plays animation
                // 32. Type 3 also lengthens the window's opening and closing to 14 frames.
                TalkWindowPart(kWindowFrame, kWindowPartPlay, static_cast<int32_t>(a * 10 + b), 0);
                continue;
            case 0x08:
                if (!reader.Take(2, &a) || !reader.Byte(&b)) break;
                if (a == 0 || a == 0xFFFF) {
                    NameTagKey = 0;
                    NameTagPlace = 0;
                    TalkWindowPart(kWindowNameTag, kWindowPartHide, 0, 0);
                } else {
                    NameTagKey = static_cast<int16_t>(a);
                    NameTagPlace = static_cast<int16_t>(b);
                }
                continue;
            case 0x09:
                if (!reader.Take(2, &a)) break;
                gSetGameFlag(static_cast<int32_t>(a));
                continue;
            case 0x0A:
                if (!reader.Take(2, &a)) break;
                gClearGameFlag(static_cast<int32_t>(a));
                continue;
            case 0x0B:
                if (!reader.Take(3, &a)) break;
                gStartScriptWork(a, TalkAction, nullptr, nullptr, 0, nullptr, nullptr);
                // If script work is still running after the start, the talk pauses for this step;
                // otherwise the next code follows at once.
                if (RunningCount != 0) return;
                continue;
            case 0x0C:
                if (!reader.Take(3, &a)) break;
                mJumpTalk(static_cast<int32_t>(a));
                return;
            case 0x0D:
                if (!reader.Take(3, &a)) break;
                if (!(TalkButtonHeld(kTalkCancel) && TalkButtonHeld(6)) && a != 0 && TalkHooks().mRequestMsgVoice != nullptr) {
                    TalkHooks().mRequestMsgVoice(VoiceChannel, static_cast<int32_t>(a));
                }
                return;
            case 0x14:
                if (!mReadChoices()) break;
                return;
            case 0x1E:
                if (!reader.Take(3, &a)) break;
                g_TalkSkipKey = static_cast<int32_t>(a);
                return;
            case 0x64: {
                if (!reader.Take(3, &a)) break;
                // One number carries both values: 301205 is slot 3 with picture 1205 and loads
                // into portrait index 2, while 300000 releases that index. Picture numbers from 1
                // to 1000 and slots out of range do nothing.
                const int32_t slot = static_cast<int32_t>(a / 100000);
                const int32_t picture = static_cast<int32_t>(a % 100000);
                if (slot >= 1 && slot <= kPortraitSlotCount && picture >= 1001) {
                    mLoadPortrait(slot - 1, picture);
                    return;
                }
                if (slot >= 1 && slot <= kPortraitSlotCount && picture == 0) mReleasePortrait(slot - 1);
                continue;
            }
            case 0x65:
                if (!reader.Take(2, &a) || !reader.Byte(&b)) break;
                // An operand of 0 becomes 999, which mStepTimedWait takes as "wait for the voice"
                // rather than as a count.
                TimedWait = static_cast<int16_t>(a == 0 ? 999 : static_cast<int16_t>(a));
                TimedWaitMode = static_cast<int16_t>(b);
                BlinkCounter = 60;
                TalkState = 4;
                return;
            case 0x6E:
            case 0x6F:
            case 0x70: {
                if (!reader.Take(3, &a)) break;
                // Only portrait slots 0-7 are reached.
                const int32_t slot = static_cast<int32_t>(a / 100000) - 1;
                const int32_t v = static_cast<int32_t>(a % 100000);
                if (slot >= 0 && slot < kPortraitSlotCount && mHasPortrait(slot)) {
                    if (code == 0x6E && TalkHooks().mPortraitMotion != nullptr) TalkHooks().mPortraitMotion(slot, v, 0);
                    // The rate arrives in hundredths: operand 200150 addresses portrait index 1
                    // with a rate of 1.5.
                    if (code == 0x6F && TalkHooks().mPortraitRate != nullptr) TalkHooks().mPortraitRate(slot, v / 100.0f);
                    if (code == 0x70 && TalkHooks().mPortraitTime != nullptr) TalkHooks().mPortraitTime(slot, v);
                }
                continue;
            }
            case 0xC9:
                if (!reader.Byte(&a)) break;
                TalkWindowPart(kWindowSecond, kWindowPartPlay, 110, a == 0 ? 11 : 0);
                continue;
            case 0xFA:
                // The operand is read and dropped, which keeps the cursor in step with the codes
                // that follow.
                if (!reader.Byte(&a)) break;
                continue;
            case 0xFD:
            case 0xFF: mEndTalk(); return;
            case 0xFE:
                // With text on show, the press comes first. The cursor goes back by one so that
                // this same code is read again afterwards; the press clears LineDone, and the
                // second reading goes past this branch.
                if (LineDone != 0) {
                    TalkState = 1;
                    BlinkCounter = 60;
                    --TalkCursor;
                    return;
                }
                g_MessageWindowFrames = TalkWindowFrames();
                if (WindowCounter != 0) {
                    WindowStep = -1;
                    WindowCounter = static_cast<int16_t>(g_MessageWindowFrames - 1);
                }
                ChoiceShown = 0;
                // Cleared because mStartTalk refuses to run while a talk is active.
                TalkActive = 0;
                NameSource = nullptr;
                NameSourceOn = 0;
                // The flags may now select another record; when none is
                // selected the talk ends as by its end code.
                if (mStartTalk(TalkKeyA, TalkKeyB, TalkKeyC, TalkAction) < 0) mEndTalk();
                return;
            default: return;
        }
        // An operand ran past the stream's end.
        mEndTalk();
        return;
    }
}

// Starts another talk by its first key alone; the zeros match any second and third key. If none is
// found, TalkActive is restored and the current talk goes on behind the jump code, though its name
// source is already gone.
void clsScriptManager::mJumpTalk(int32_t key) {
    TalkActive = 0;
    NameSource = nullptr;
    NameSourceOn = 0;
    LineDone = 0;
    SlowToggle = 0;
    TextRunOpen = 0;
    if (mStartTalk(key, 0, 0, TalkAction) < 0) TalkActive = 1;
}

void clsScriptManager::mCloseWindow() {
    g_MessageWindowFrames = TalkWindowFrames();
    WindowStep = -1;
    // One below the limit puts the counter inside the moving range that mStepMessage counts down.
    // At the limit itself the window would be taken as fully open and would not move.
    WindowCounter = static_cast<int16_t>(g_MessageWindowFrames - 1);
    Lines[0][0] = 0;
}

void clsScriptManager::mEndLine() {
    if (LineIndex < kTalkLineCount) Lines[LineIndex][LinePos < kLineLimit ? LinePos : kLineLimit] = 0;
    // Ending the first line empties the other two, so rows left from an earlier page do not stay
    // beneath the new text.
    if (LineIndex == 0) {
        Lines[1][0] = 0;
        Lines[2][0] = 0;
    }
    ++LineIndex;
    LinePos = 0;
}

// Copies whole UTF-8 sequences only: one that would pass the line limit is left out together with
// the rest of the input, so a line cannot end in half a character. The terminator is written after
// each sequence, which keeps the line readable at every stage.
void clsScriptManager::mAppendText(const uint8_t* bytes, int32_t n) {
    // Text past the third line is dropped; a line stops at its 191st byte.
    if (LineIndex >= kTalkLineCount) return;
    char* line = Lines[LineIndex];
    for (int32_t i = 0; i < n;) {
        const uint8_t lead = bytes[i];
        const int32_t length = lead < 0x80 ? 1 : (lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : 2));
        if (i + length > n || LinePos + length > kLineLimit) break;
        std::memcpy(line + LinePos, bytes + i, static_cast<size_t>(length));
        LinePos = static_cast<int16_t>(LinePos + length);
        line[LinePos] = 0;
        i += length;
    }
}

void clsScriptManager::mTextRun() {
    stcStreamReader reader{*this};
    int32_t count = 1;
    const int32_t speed = gGetOption(kOptionTextSpeed);
    // Speed 1 and values not listed take one character per step, speed 2 takes two and speed 3
    // takes ten.
    if (speed == 2) count = 2;
    if (speed == 3) count = 10;
    bool take = true;
    // Speed 0 takes a character on every other step: the toggle goes from 0 to 1 and text is
    // taken, then back to 0 and the step passes without any.
    if (speed == 0) {
        SlowToggle = SlowToggle != 0 ? 0 : 1;
        take = SlowToggle != 0;
    }
    // Holding both buttons raises the amount to 50 and overrides the off step of the slow speed.
    if (TalkButtonHeld(kTalkDecide) && TalkButtonHeld(kTalkCancel)) {
        count = 50;
        take = true;
    }
    // Marks the run as unfinished even while LinePos is still 0, as after a slow step or skipped
    // bytes. Otherwise the next step would read the text as a control code.
    TextRunOpen = 1;
    for (int32_t taken = 0; take && taken < count; ++taken) {
        if (NewPage != 0) {
            NewPage = 0;
            LinePos = 0;
            LineIndex = 0;
        }
        // The first text after a close or a choice opens the window and starts over on the first
        // line. Characters are already taken in this step; the opening count then holds back the
        // following ones.
        if (WindowCounter == 0) {
            WindowCounter = 1;
            WindowStep = 1;
            g_MessageWindowFrames = TalkWindowFrames();
            LinePos = 0;
            LineIndex = 0;
            LinesShown = 0;
        }
        if (NameSourceOn != 0 && NameSource != nullptr) {
            // Two bytes at a time from the name source's line, within its
            // 128 bytes.
            const int32_t at = 2 * LinePos;
            const char* source = LineIndex < kTalkLineCount ? NameSource->Lines[LineIndex] : "";
            if (LineIndex >= kTalkLineCount || at + 1 >= kTalkTextSize || source[at] == 0) {
                if (LineIndex < kTalkLineCount) mEndLine();
                LineDone = 1;
                TextRunOpen = 0;
                // While lines remain, the cursor returns to the text code, so the next step reads
                // it again and starts the next line of the name source. After the third line, the
                // stream's own text is passed over up to its two closing zeros.
                if (LineIndex < kTalkLineCount) {
                    --TalkCursor;
                } else if (!reader.SeekPast(0, 0)) {
                    mEndTalk();
                } else {
                    --TalkCursor;  // on the second zero
                }
                return;
            }
            if (LineIndex < kTalkLineCount && at + 2 <= kLineLimit) {
                Lines[LineIndex][at] = source[at];
                Lines[LineIndex][at + 1] = source[at + 1];
                Lines[LineIndex][at + 2] = 0;
            }
            ++LinePos;
            continue;
        }
        if (!reader.Has(1)) {
            mEndTalk();
            return;
        }
        const uint8_t* p = reader.At();
        // Two zero bytes close the run, and the cursor stops on the second one for mStepMessage to
        // read.
        if (p[0] == 0 && reader.Has(2) && p[1] == 0) {
            mEndLine();
            SlowToggle = 0;
            LineDone = 1;
            TextRunOpen = 0;
            ++TalkCursor;  // on the second zero
            return;
        }
        // LinesShown moves towards LineIndex by at most one per character.
        if (LinesShown < LineIndex) ++LinesShown;
        if (LinesShown > LineIndex) --LinesShown;
        const uint8_t lead = p[0];
        int32_t length = 0;
        if (lead < 0x7F) length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
        else if (lead >= 0xF0 && lead <= 0xF7) length = 4;
        // A byte that cannot begin a character is passed without using up the step's allowance:
        // the decrement cancels the loop's increment.
        if (length == 0) {
            ++TalkCursor;
            --taken;
            continue;
        }
        // A sequence cut short by the stream's end or by a byte that does
        // not continue it is dropped (its lead byte alone is passed).
        bool whole = reader.Has(length);
        for (int32_t k = 1; whole && k < length; ++k) whole = (p[k] & 0xC0) == 0x80;
        if (!whole) {
            ++TalkCursor;
            continue;
        }
        // The marks are the UTF-8 forms of the full-width signs ＃, ＄ and ＠ for texts A, B and C,
        // and of § for text D.
        const char* substitute = nullptr;
        if (length == 3 && p[0] == 0xEF && p[1] == 0xBC) {
            if (p[2] == 0x83) substitute = TalkTextA;
            if (p[2] == 0x84) substitute = TalkTextB;
            if (p[2] == 0xA0) substitute = TalkTextC;
        }
        if (length == 2 && p[0] == 0xC2 && p[1] == 0xA7) substitute = TalkTextD;
        if (substitute != nullptr) {
            // A substituted text goes in whole and counts as a single character of the step's
            // allowance, whatever its length.
            mAppendText(reinterpret_cast<const uint8_t*>(substitute),
                        static_cast<int32_t>(strnlen(substitute, kTalkTextSize - 1)));
        } else {
            mAppendText(p, length);
        }
        // The cursor moves by the length of the mark in the stream, not of the text put in its
        // place, and moves even when the line was full.
        TalkCursor += length;
    }
    // Set after each unfinished run too, so code 0xFE knows that text has appeared since the last
    // press.
    LineDone = 1;
}

void clsScriptManager::mSpeakerIcon(int16_t s) {
    const stcScriptServices& services = TalkScriptServices();
    // Numbers 1 to 9 stand for actors of the current action, passed on as 0 to 8. With flag 2900
    // set, the class is taken from the last four digits of the talk key instead, so key 3020015
    // gives 15.
    if (s >= 1 && s <= 9) {
        if (gCheckGameFlag(2900) != 0) {
            SpeakerIcon = gGetClassIconIdOf(TalkKeyA % 10000);
            SpeakerParam = 0;
        } else {
            // Set before the lookup, so that a missing action, unit, object or record leaves -1
            // and the speaker part is hidden at the end.
            SpeakerIcon = -1;
            SpeakerParam = 0;
            const int32_t unit = TalkAction != nullptr && services.mGetActionActor != nullptr
                                     ? services.mGetActionActor(TalkAction, s - 1)
                                     : -1;
            ChrAnmObj* object =
                unit >= 0 && services.mGetUnitObject != nullptr ? services.mGetUnitObject(unit) : nullptr;
            const stcCharaRecord* record =
                object != nullptr && services.mGetObjectRecord != nullptr ? services.mGetObjectRecord(object) : nullptr;
            if (record != nullptr) TalkRecordSpeaker(reinterpret_cast<const uint8_t*>(record));
        }
    } else if ((TalkKeyA == 3029004 || TalkKeyA == 3030020) && NameSource != nullptr) {
        // The name source's record is a character record here.
        TalkRecordSpeaker(reinterpret_cast<const uint8_t*>(NameSource));
    } else if (s < 0 && gCheckGameFlag(8605) != 0 && SavedSpeakerIcon >= 0) {
        SpeakerIcon = SavedSpeakerIcon;
        SpeakerParam = SavedSpeakerParam;
        // The saved speaker is used once; a second negative number finds nothing saved and goes to
        // the class lookup.
        SavedSpeakerIcon = -1;
        SavedSpeakerParam = 0;
    } else {
        SpeakerIcon = gGetClassIconIdOf(s);
        SpeakerParam = gGetClassPoseByte(s);
    }
    if (SpeakerIcon < 0) {
        TalkWindowPart(kWindowSpeaker, kWindowPartHide, 0, 0);
    } else {
        TalkWindowPart(kWindowSpeaker, kWindowPartPlay, 100, 0);
    }
}

// Collects the rows and where each one leads, then enters state 3. False means the stream ended
// too early, and the caller then ends the talk; the choice state and flags are changed only after
// everything has been read.
bool clsScriptManager::mReadChoices() {
    stcStreamReader reader{*this};
    if (NewPage != 0) {
        LinePos = 0;
        LineIndex = 0;
    }
    uint32_t count = 0;
    if (!reader.Byte(&count)) return false;
    // One to eight rows.
    const int32_t rows = count < 1 ? 1 : (count > kTalkChoiceMax ? kTalkChoiceMax : static_cast<int32_t>(count));
    int32_t widest = 0;
    for (int32_t i = 0; i < rows; ++i) {
        // The first row's text follows the next 0x01; later rows are found by the pair 0x14 0x01,
        // which skips the codes belonging to the row before.
        if (!(i == 0 ? reader.SeekPast(0x01, -1) : reader.SeekPast(0x14, 0x01))) return false;
        int32_t n = 0;
        while (reader.Has(n + 1) && reader.At()[n] != 0) ++n;
        if (!reader.Has(n + 1)) return false;
        const char* text = reinterpret_cast<const char*>(reader.At());
        const int32_t kept =
            static_cast<int32_t>(gCopyText(Choices[i], sizeof Choices[i], text, kChoiceTextMax, static_cast<size_t>(n)));
        // Without a measuring hook, the number of bytes kept serves as the width.
        const int32_t width = TalkHooks().mTextWidth != nullptr ? TalkHooks().mTextWidth(Choices[i]) : kept;
        if (width > widest) widest = width;
        TalkCursor += n + 1;
        // The position just behind the text's zero is where the talk resumes if this row is
        // chosen.
        ChoiceTargets[i] = TalkCursor;
    }
    if (!reader.SeekPast(0xFD, -1)) return false;
    // The flags of an earlier choice are cleared so that just one of them can be set once mChoose
    // has run.
    for (int32_t flag = 21; flag <= 28; ++flag) gClearGameFlag(flag);
    TalkState = 3;
    ChoiceIndex = 0;
    ChoiceShown = 1;
    ChoiceWidth = static_cast<int16_t>(widest);
    ChoiceCount = static_cast<int16_t>(rows);
    LineIndex = static_cast<int16_t>(LinesShown % 3);
    return true;
}

// Resumes the talk at the chosen row's codes and records the answer in flag 21 plus the row: the
// third row, index 2, sets flag 23. The row must be below ChoiceCount, since it indexes the
// targets directly.
void clsScriptManager::mChoose(int32_t row) {
    TalkConsumeInput();
    TalkState = 0;
    LineDone = 0;
    SlowToggle = 0;
    ChoiceShown = 0;
    // A counter of 0 makes the next text run open the window afresh.
    WindowCounter = 0;
    LinePos = 0;
    LineIndex = 0;
    TextRunOpen = 0;
    ChoiceIndex = static_cast<int16_t>(row);
    gSetGameFlag(21 + row);
    TalkCursor = ChoiceTargets[row];
    TalkWindowPart(kWindowFrame, kWindowPartNextKey, 0, 0);
    TalkWindowPart(kWindowSecond, kWindowPartNextKey, 0, 0);
}

// Moves the selection and lets the same step confirm it, so a row pointed at with the mouse is
// already selected when its click is handled.
void clsScriptManager::mStepChoice() {
    const int32_t rows = ChoiceCount < 1 ? 1 : ChoiceCount;
    const bool scripted = TalkHooks().mIsScriptedInput != nullptr && TalkHooks().mIsScriptedInput();
    // Scripted input counts new presses only; otherwise held buttons repeat, and a second button
    // is accepted for each direction.
    const bool up = scripted ? TalkButtonNew(3) : (TalkButtonRepeat(3) || TalkButtonRepeat(21));
    const bool down = scripted ? TalkButtonNew(1) : (TalkButtonRepeat(1) || TalkButtonRepeat(22));
    auto resetButtons = [] {
        if (TalkHooks().mResetButtonStates != nullptr) TalkHooks().mResetButtonStates();
    };
    if (up) {
        TalkPlaySe(2);
        // The selection wraps: up from row 0 goes to the last row, and down from the last row goes
        // to 0.
        ChoiceIndex = static_cast<int16_t>(ChoiceIndex <= 0 ? rows - 1 : ChoiceIndex - 1);
        if (ChoiceIndex == 0) resetButtons();
    } else if (down) {
        TalkPlaySe(2);
        ChoiceIndex = static_cast<int16_t>(ChoiceIndex >= rows - 1 ? 0 : ChoiceIndex + 1);
        if (ChoiceIndex == rows - 1) resetButtons();
    }
    if (up || down) gTraceScriptStart("choice", ChoiceIndex);
    bool clicked = false;
    int32_t mouse[2] = {0, 0};
    const bool moved = TalkHooks().mGetMouse != nullptr && TalkHooks().mGetMouse(mouse);
    // The pointer is looked at only when it moved or was clicked, so one resting on a row does not
    // undo a selection made with the buttons.
    if (moved || TalkMouseBit(0x1)) {
        for (int32_t i = 0; i < rows; ++i) {
            // Rows are 28 high starting at 33, so the third row covers 89 to 116. The area runs 20
            // beyond the text width on the right, counted from 88.
            const int32_t top = 33 + 28 * i;
            if (mouse[0] >= 88 && mouse[0] < ChoiceWidth + 108 && mouse[1] >= top && mouse[1] < top + 28) {
                if (ChoiceIndex != i) TalkPlaySe(2);
                ChoiceIndex = static_cast<int16_t>(i);
                clicked = TalkMouseBit(0x1);
                break;
            }
        }
    }
    if (TalkButtonNew(kTalkDecide) || clicked) {
        TalkPlaySe(1);
        mChoose(ChoiceIndex);
        return;
    }
    if (TalkButtonNew(kTalkCancel) || TalkMouseBit(0x400)) {
        TalkConsumeInput();
        if (TalkHooks().mClearMouseEvents != nullptr) TalkHooks().mClearMouseEvents();
        // Flag 2206 forbids cancelling, so the choice stays open. Otherwise a cancel counts as
        // choosing the last row.
        if (gCheckGameFlag(2206) != 0) {
            TalkPlaySe(4);
            return;
        }
        TalkPlaySe(3);
        mChoose(rows - 1);
    }
}

// Released by a press or by the count falling below zero. From 3 the count goes 2, 1, 0, -1, and
// the fifth call ends the wait. Mode 0 then closes the window; other modes keep it open and start
// a new page.
void clsScriptManager::mStepTimedWait() {
    if (TalkMessagePress() || TimedWait < 0) {
        TalkConsumeInput();
        if (TimedWaitMode == 0) {
            TalkStopVoice(1 - VoiceChannel);
            mCloseWindow();
            TalkState = 0;
            TalkWindowPart(kWindowFrame, kWindowPartNextKey, 0, 0);
            TalkWindowPart(kWindowSecond, kWindowPartNextKey, 0, 0);
        } else {
            TalkStopVoice(1 - VoiceChannel);
            TalkState = 0;
            LineDone = 0;
            SlowToggle = 0;
            NewPage = 1;
            LinePos = 0;
        }
        TimedWait = 0;
        return;
    }
    // When the voice stops, the count is set to 0 and TalkState stays at 4. The next call lowers
    // it to -1 and the one after that ends the wait by the usual path.
    if (TimedWait == 999) {
        if (TalkVoicePlaying(1 - VoiceChannel)) return;
        TalkConsumeInput();
        TimedWait = 0;
        Lines[0][0] = Lines[1][0] = Lines[2][0] = 0;
        return;
    }
    --TimedWait;
}
