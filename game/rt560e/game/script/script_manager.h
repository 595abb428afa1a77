#pragma once
// The script manager as the game framework calls it: the talk layer's frame
// step, the fast-forward permission of the running event scene, the start of
// numbered event scripts and the script effect objects.
//
// Stand-in until the script interpreter is built: no script runs. The
// fast-forward byte follows game flag 3599 alone, as no message choice can
// block it. It holds the script and talk blocks the loading fills.

#include <cstdint>

class clsScriptManager {
public:
    // Per-frame step of the talk and message layer; sets the byte read by
    // gIsEventFastForwardable.
    void mUpdateTalk();
    bool mIsAnyScriptRunning() const { return false; }
    bool mIsTalkActive() const { return false; }

    // A script block and a talk block of these sizes in place of the
    // previous ones, and the talk state cleared; false (and no blocks) when
    // a size is not positive or the memory cannot be had.
    bool mAllocData(int32_t scriptSize, int32_t talkSize);
    void mFreeData();

    uint8_t mEventFastForwardable = 0;
    uint8_t* mScriptData = nullptr;
    int32_t mScriptSize = 0;
    uint8_t* mTalkData = nullptr;
    int32_t mTalkSize = 0;
};

extern clsScriptManager script;

// 1 while the running event scene may be fast-forwarded, else 0.
uint8_t gIsEventFastForwardable();
// Starts an event script; its table index, or -1.
int32_t gStartScript(int32_t number, void* battleAction);
// Runs the update of every active script effect object.
void gUpdateScriptEffectObjs();
