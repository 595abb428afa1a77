#pragma once
// The debug text font's device-free parts: the record a queued debug text
// becomes, and the debug print, which formats its text and shows nothing.

#include <cstdint>

inline constexpr int32_t kDebugTextSize = 1024;
// Characters are 8 x 16 pixels on the 960 x 544 screen.
inline constexpr int32_t kDebugColumnWidth = 8;
inline constexpr int32_t kDebugRowHeight = 16;
inline constexpr int16_t kDebugTextDepth = 10;

struct stcTovDebugText {
    char text[kDebugTextSize];  // at most 1,023 characters
    int16_t x;
    int16_t y;
    int16_t depth;
    uint32_t colour;  // 0xAARRGGBB, components 0-255
};

// The record of a text printed at a column and row in a colour 0xRRGGBBAA
// with components 0-128: each component doubled and kept to 255.
void tovMakeDebugText(stcTovDebugText* record, const char* text, int32_t column, int32_t row, uint32_t colour);

// Formats into a 1,024-byte buffer (cut at 1,023 characters) and discards
// it; returns the length formatted. The position and colours are not read.
int32_t tovDebugPrintf(int32_t column, int32_t row, uint32_t colour, uint32_t value, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
