#pragma once
// The script manager's overlay: its mode, which the battle's action queue
// reads and sets while game flag 3400 is on, and its two overlay display
// objects, which the queue hides while it plays and shows again when it is
// done. An empty object slot is left alone. Main thread only.

#include <cstdint>

class ChrAnmObj;

inline constexpr int32_t kScriptOverlayObjectCount = 2;
struct stcScriptOverlay {
    int32_t mMode;
    ChrAnmObj* mObjects[kScriptOverlayObjectCount];
};
extern stcScriptOverlay g_ScriptOverlay;
