#pragma once
// Talks: the records of talk.dat, the talk state of the script manager, and
// what the talk layer uses of the layers above the game data.
//
// talk.dat: reserved (u32), count N (u32), N records of 56 bytes, then the
// message byte stream the records point into. The block is checked when it
// loads: a count or a record whose code offset does not fit loads no talks
// and is logged. Every read of the stream stops at its end, which ends the
// talk.

#include <cstdint>

#include "game/rt560e/records/game/game_work.h"

struct stcBattleAction;

inline constexpr int32_t kTalkRecordSize = 56;
inline constexpr int32_t kTalkFlagMax = 10;
inline constexpr int32_t kTalkLineSize = 192;
inline constexpr int32_t kTalkLineCount = 3;
inline constexpr int32_t kTalkChoiceMax = 8;
inline constexpr int32_t kTalkTextSize = 128;
inline constexpr int32_t kPortraitSlotCount = 8;
inline constexpr int32_t kPortraitPositionCount = 3;
inline constexpr int32_t kCaptionLineCount = 224;
inline constexpr int32_t kTalkWindowPartCount = 4;
// Talk starts from inside the message step go this deep at once; deeper ones
// run their first update on the next frame.
inline constexpr int32_t kTalkStartNesting = 4;

// One record of talk.dat, as decoded from its 56 bytes.
struct stcTalkEntry {
    int32_t CodeOffset;
    int32_t KeyA;
    uint16_t KeyB;
    uint16_t KeyC;
    uint16_t RequiredCount;
    uint16_t ExcludedCount;
    uint16_t Required[kTalkFlagMax];
    uint16_t Excluded[kTalkFlagMax];
};
// Record i of a block (the caller checks i against the count).
stcTalkEntry gReadTalkEntry(const uint8_t* records, int32_t i);

// The record the name source points at: three text lines.
struct stcNameSource {
    char Lines[3][kTalkTextSize];
};

// An eased value: each frame value += (target - value) / frames, frames - 1.
struct stcEased {
    float Value;
    float Target;
    int32_t Frames;
    void mStart(float target, int32_t frames);
    void mStep();
};

// One bust-up portrait position of the message window (0 centre, 1 left,
// 2 right).
struct stcPortraitPosition {
    int16_t Slot;
    int16_t Flags;
    int16_t Mode;
    int16_t Phase;
    int16_t PhaseStep;
    int8_t Side;
    uint8_t Leaving;
    uint8_t Shifted;
    int16_t BaseOffsetA;
    int16_t BaseOffsetB;
    stcEased PosX, PosY, ScaleX, ScaleY, Value, Brightness;
    int16_t KeyA;
    int16_t KeyB;
    int16_t PrevSlot;
    float PrevX, PrevY;
};

// The four animation parts of the message window: the frame, a second part,
// the speaker plate and the name tag.
enum : int32_t { kWindowFrame = 0, kWindowSecond = 1, kWindowSpeaker = 2, kWindowNameTag = 3 };
// What a window part is told (the talk layer keeps the parts' state and
// hands it to mDrawWindowPart every frame).
enum : int32_t {
    kWindowPartPlay = 0,   // play the animation from the frame, shown
    kWindowPartHide = 1,
    kWindowPartReset = 2,  // stopped and hidden
    kWindowPartNextKey = 3,
    kWindowPartPlayMode6 = 4,
};
struct stcTalkWindowPart {
    int32_t Animation;
    int32_t Frame;
    uint8_t Shown;
    int32_t Key;
};

// The talk and message-window state of the script manager.
struct stcTalkState {
    // talk.dat as checked on load.
    int32_t TalkCount = 0;
    const uint8_t* TalkRecords = nullptr;
    const uint8_t* TalkStream = nullptr;
    int32_t TalkStreamSize = 0;

    int32_t TalkActive = 0;
    int32_t TalkKeyA = 0, TalkKeyB = 0, TalkKeyC = 0;
    stcBattleAction* TalkAction = nullptr;
    int32_t TalkUserValue = 0;
    int32_t TalkCursor = 0;  // offset into the stream
    uint8_t TalkState = 0;   // 0 reading, 1 page wait, 2 end wait, 3 choice, 4 timed wait
    uint8_t WindowType = 0;
    char Lines[kTalkLineCount][kTalkLineSize] = {};
    int16_t LinePos = 0, LineIndex = 0, LinesShown = 0, NewPage = 0;
    int32_t LineDone = 0, SlowToggle = 0;
    int16_t WindowCounter = 0, WindowStep = 0;
    int16_t ChoiceShown = 0, ChoiceCount = 0, ChoiceWidth = 0, ChoiceIndex = 0;
    char Choices[kTalkChoiceMax][kTalkLineSize] = {};
    int32_t ChoiceTargets[kTalkChoiceMax] = {};
    int16_t TimedWait = 0, TimedWaitMode = 0;
    uint8_t VoiceChannel = 0;
    int32_t SpeakerIcon = -1, SpeakerParam = 0, SavedSpeakerIcon = -1, SavedSpeakerParam = 0;
    int16_t NameTagKey = 0, NameTagPlace = 0;
    char TalkTextA[kTalkTextSize] = {}, TalkTextB[kTalkTextSize] = {}, TalkTextC[kTalkTextSize] = {},
         TalkTextD[kTalkTextSize] = {};
    const stcNameSource* NameSource = nullptr;
    int32_t NameSourceOn = 0;
    int16_t BlinkCounter = 0;
    uint8_t AutoMode = 0;
    uint32_t AutoFrameMark = 0;
    uint32_t TalkFrames = 0;  // frames seen by the talk update
    int32_t TalkStartDepth = 0;
    uint8_t TextRunOpen = 0;  // a text run is under way (its code byte read)
    uint8_t ButtonWait = 0;  // set by the caption clear command

    stcTalkWindowPart WindowParts[kTalkWindowPartCount] = {};
    int32_t PortraitPending[kPortraitSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t PortraitLoaded[kPortraitSlotCount] = {};
    stcPortraitPosition Portraits[kPortraitPositionCount] = {};

    // The caption scroller.
    char TextLines[kCaptionLineCount][kTalkLineSize] = {};
    int16_t TextLineCount = 0, TextShown = 0, TextScrollStep = 0, TextX = 0, TextY = 0;
    int32_t TextMode = 0;
    float TextColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    stcVec4Fade TextColourFade = {};  // R, G, B, A as factors (1.0 = 100 %)
    stcEased TextScale[2] = {};
    int32_t TextBandY = 0, TextBandHeight = 0;
};

// Indicators and skip state of the talk layer.
extern uint8_t g_SkipIndicatorOn, g_AutoIndicatorOn, g_EventSkipAvailable, g_TalkSkipPending;
extern int32_t g_SkipIndicatorTimer, g_AutoIndicatorTimer, g_TalkSkipKey, g_MessageWindowFrames;

// Buttons of the talk services besides the game buttons.
inline constexpr int32_t kTalkDecide = -1;
inline constexpr int32_t kTalkCancel = -2;

// What the talk layer uses of the layers above the game data: input, sound,
// the window's animation parts, the portrait animations, the 2D drawing and
// the scene's loading state. Installed by the game's start-up
// (gInstallGameHooks); until then nothing is pressed, played or drawn.
struct stcTalkServices {
    // A game button (or kTalkDecide, kTalkCancel) newly pressed, held, or
    // pressed with its repeat pulses.
    bool (*mIsButtonNew)(int32_t button);
    bool (*mIsButtonHeld)(int32_t button);
    bool (*mIsButtonRepeat)(int32_t button);
    bool (*mIsScriptedInput)();
    // The PC mouse: an event bit, the pointer (true when it moved), clearing
    // its events.
    bool (*mTestMouseBit)(uint32_t bit);
    bool (*mGetMouse)(int32_t out[2]);
    void (*mClearMouseEvents)();
    void (*mResetButtonStates)();
    void (*mPlayMsgVoice)(int32_t channel, int32_t voice, int32_t volume);
    void (*mRequestMsgVoice)(int32_t channel, int32_t voice);
    void (*mPlaySe)(int32_t number);
    // Each window part, every frame of the talk update: the animation it
    // shows from its start frame (its key advanced `key` times since), or 0
    // while it is hidden or the window is not fully open.
    void (*mDrawWindowPart)(int32_t part, int32_t animation, int32_t frame, int32_t key);
    // Portrait animation slots 0-7.
    bool (*mPortraitLoad)(int32_t slot, int32_t picture);
    void (*mPortraitRelease)(int32_t slot);
    bool (*mPortraitHas)(int32_t slot);
    void (*mPortraitMotion)(int32_t slot, int32_t motion, int32_t frame);
    void (*mPortraitRate)(int32_t slot, float rate);
    void (*mPortraitTime)(int32_t slot, int32_t time);
    void (*mPortraitVisible)(int32_t slot, bool on);
    // Where and how the portrait shows this frame: position, scale, colour
    // (128 full) and draw value.
    void (*mPortraitPlace)(int32_t slot, float x, float y, float sx, float sy, const int32_t colour[4],
                           int32_t value);
    // 2D drawing on the 960 x 544 screen.
    void (*mDrawText)(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text, int32_t layer,
                      float scaleX, float scaleY);
    int32_t (*mTextWidth)(const char* text);
    void (*mDrawButtonIcon)(int32_t x, int32_t y, int32_t size, const int32_t colour[4]);
    void (*mDrawUiPart)(int32_t part, int32_t x, int32_t y, int32_t width, int32_t height, const int32_t colour[4]);
    void (*mDrawBox)(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4]);
    void (*mDrawWindowFrame)(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height);
    void (*mDrawCursorArrow)(int32_t x, int32_t y, uint32_t depth);
    // The speaker's portrait: class icon id and pose, square of `size`.
    void (*mDrawCharaPortrait)(int32_t x, int32_t y, uint32_t depth, int32_t size, int32_t icon, int32_t param);
    // True while anything of the scene loads: anime file-table slots in
    // [first, last] in a load state, an anime table bank, a background layer
    // or its texture, a 3D model.
    bool (*mIsSceneLoading)(int32_t firstSlot, int32_t lastSlot);
    void (*mSetCameraYaw)(float yaw);
    // The game camera's angle animation stops.
    void (*mClearCameraExtraMotion)();
    void (*mStopUnitMotions)();
    // The screen-transition grid 1 x 1 and its pattern flags 1, 4, 8 off.
    void (*mResetScreenTransition)();
};
// Null restores the empty table. The table is copied.
void gSetTalkServices(const stcTalkServices* services);
const stcTalkServices& gTalkServices();
