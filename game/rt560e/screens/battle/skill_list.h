#pragma once
// The skill list of the acting unit (battle phase 60) and the area size
// choice (phase 61). Deciding a skill fills the selection values of the
// battle state and goes to the target area (phase 62), through the area
// size choice for a skill without an attack area of its own; skill 10901
// takes effect at once. Main thread only.

#include <cstdint>

struct stcCharaRecord;
struct stcMagicDatRow;

void gSkillList();
void gSkillAreaChoice();

// The area size choice's cursor step for a held or pressed direction (0
// left, 1 down, 2 right, 3 up) over n choices in columns of three; the new
// choice and whether the button states are to be reset.
int32_t gStepAreaChoice(int32_t choice, int32_t n, int32_t direction, bool* resetButtons);
// How many of the area sizes 1..count the SP pays for: choice i is
// affordable below SP / its level-1 cost (all of them at no cost).
int32_t gAreaChoicesAffordable(int64_t sp, int64_t levelOneCost, int32_t count);
// The wheel's new first visible row of the list (6 rows).
int32_t gSkillListWheel(int32_t first, int32_t entries, bool down);
// The first visible row the scroll bar gives for the pointer's y: in
// proportion to its place along the bar (from y 54, 28 a row), never past
// the list's last full page.
int32_t gSkillListBarFirst(int32_t pointerY, int32_t entries);

// The use-experience gauge of a learned slot: the experience gained past
// its level's cost over the cost of the next level past it.
struct stcSkillUseGauge {
    int64_t mValue = 0;
    int64_t mMax = 0;
};
stcSkillUseGauge gSkillUseGauge(const stcCharaRecord* record, int32_t slot);

// The height-limit window's lines for a magic row: texts 60372 and 60293
// with bytes 340 and 341 ("%2d" and unit text 600006), 96 high with text
// 10330 below; 68 high, both limits reading texts 600007 and 600006, when
// byte 340 is 99.
struct stcSkillHeightLines {
    char mUp[160] = {};
    char mDown[160] = {};
    int32_t mWindowHeight = 0;
};
void gFormatSkillHeightLines(const stcMagicDatRow* row, stcSkillHeightLines* out);
