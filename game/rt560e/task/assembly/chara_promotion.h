#pragma once
// The promotion bill (type 54): the proposer before and after side by side,
// a confirmation with three choices (promote and take the new look, promote
// and keep the look, back) and the announcement of newly unlocked classes.
// State 47 of the assembly menu. One object at a time (spCharaPromotion).
// Main thread only.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"

struct stcCharaPromotion;

struct stcCharaPromotionState {
    int32_t mKey;
    void (*mEnter)(stcCharaPromotion*);
    void (*mUpdate)(stcCharaPromotion*);
    void (*mDraw)(stcCharaPromotion*);
};

struct stcCharaPromotion {
    stcCharaPromotionState mState;
    // 0 running, 1 cancelled, 2 done; cleared before every update.
    int32_t mResult = 0;
    stcCharaRecord* mChara = nullptr;
    stcCharaRecord mBefore;
    const uint8_t* mCurrentRow = nullptr;
    stcCharaRecord mAfter;
    const uint8_t* mNextRow = nullptr;
    int32_t mMarkerCounter = 0;
    int32_t mChoice = 0;
    uint8_t mMarkerRunning = 0;
};

extern stcCharaPromotion* spCharaPromotion;
inline constexpr int32_t kCharaPromotionStateCount = 4;
extern const stcCharaPromotionState g_CharaPromotionStates[kCharaPromotionStateCount];

// The confirmation's box: line 1 names the character (text 60108; in
// English with text 80545 and a space before the name), line 2 the current
// class (80543), line 3 the next (80544); its width b from the largest
// display width a (half-width units) of lines 1 and 2 and of line 3 plus 1:
// 12 a + 236 in French, 24 (a / 2) + 44 but at least 260 in English, else
// 12 a + 20; centred at x = (960 - b) / 2. Outside English and French text
// 80545 also stands on line 3, 34 pixels after it (58 in the two Chinese):
// `titleX` (0 where it is not drawn).
struct stcPromotionConfirmBox {
    char lines[3][192];
    int32_t x, width, titleX;
};
stcPromotionConfirmBox gPromotionConfirmBox(const stcCharaPromotion* promotion, uint32_t language);

// The class a class is promoted to: 1030 and 1031 go to 1033, 1040 and 1041
// to 1043, any other c (not -1) to c + 1.
int32_t gNextPromotionClass(int32_t classId);
// The promotion cost of a promoted class (index = class - 10 x family - 1,
// at least 2 for families 103 and 104): 100, 300, 1000, 3000, 10000 for
// indices 0-4, else `otherwise`.
int32_t gPromotionCost(int32_t classId, int32_t family, int32_t otherwise);

// The promotion marker, the second cursor object: it runs from the model
// before to the model after.
class clsCursor;
clsCursor& gCharaPromotionMarker();

void gCharaPromotionCreate(stcCharaRecord* record);
// 2 without an object; else the result of this frame's update.
int32_t gCharaPromotionUpdate();
void gCharaPromotionDraw();
void gCharaPromotionDestroy();
// The state of the key: copied in and entered; an unknown key changes
// nothing.
void gCharaPromotionStep(stcCharaPromotion* object, int32_t key);
