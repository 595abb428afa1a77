#include "game/rt560e/game/script/script_manager.h"

#include <cstddef>

#include "game/rt560e/game/game/game_flow.h"

clsScriptManager script;

bool clsScriptManager::mAllocData(int32_t scriptSize, int32_t talkSize) {
    mFreeData();
    if (scriptSize <= 0 || talkSize <= 0) return false;
    mScriptData = new uint8_t[static_cast<size_t>(scriptSize)];
    mTalkData = new uint8_t[static_cast<size_t>(talkSize)];
    if (mScriptData == nullptr || mTalkData == nullptr) {
        mFreeData();
        return false;
    }
    mScriptSize = scriptSize;
    mTalkSize = talkSize;
    return true;
}

void clsScriptManager::mFreeData() {
    delete[] mScriptData;
    delete[] mTalkData;
    mScriptData = nullptr;
    mTalkData = nullptr;
    mScriptSize = 0;
    mTalkSize = 0;
}

void clsScriptManager::mUpdateTalk() { mEventFastForwardable = static_cast<uint8_t>(gCheckGameFlag(3599)); }

uint8_t gIsEventFastForwardable() { return script.mEventFastForwardable; }

int32_t gStartScript(int32_t, void*) { return -1; }

void gUpdateScriptEffectObjs() {}
