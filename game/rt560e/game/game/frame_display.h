#pragma once
// The frame's display values and the screen-state word: plain values that
// the field and the screens put back to rest. Main thread only.

#include <cstdint>

// The game frame's shared display values: four factors, a switch and eight
// values, which the screens' set-ups put back to their rest state. They are
// also the screen's colour and lighting records: the four colour factors
// and the eight values as the lighting offsets.
struct stcFrameDisplayValues {
    float mFactors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t mSwitch = 1;
    int32_t mValues[8] = {};
};
extern stcFrameDisplayValues g_FrameDisplayValues;
// Factors 1.0, the switch 1, the eight values 0.
void gResetFrameDisplayValues();

// The screen-state word (10001 at rest), beside the colour and lighting
// records; a module value, not saved.
inline constexpr int32_t kScreenStateRest = 10001;
extern int32_t g_ScreenStateWord;
// The screen's colour and lighting records back to their defaults (factors
// 1.0, offsets 0: the frame display values at rest) and the screen-state
// word to 10001.
void gResetScreenColourState();
