#pragma once
// The steps that the screen commands share with their twin system calls.

#include <cstdint>

namespace Script::SystemScreens {

// The background mode; 0 takes the saved mode.
void SetBgMode(int32_t mode);
// The gradient fade over the frames; 0 ends it at once with the pattern drawn.
void FinishGradient(int32_t frames);
void SetMapType4Gradient();
// Hard mode on (raise) or off: flags 3410, 3414, 3221 and the difficulty byte
// +/- 100 with an 8-bit wrap.
void ChangeDifficulty(bool raise);
void FieldPartyStep(int32_t step);
void RollFloor();
// 50000 for r 0-9, 5000 for r 10-29, 500 otherwise.
int32_t GambleAmount(int32_t r);
// v 0 loses and 1 gains the amount of r with the notice; the command's gain
// is blue (blueGain) and shows the kept texts (fixedTexts).
void Gamble(int32_t v, int32_t r, bool blueGain, bool fixedTexts);

}  // namespace Script::SystemScreens
