#include "game/wrap/tisk/utility/tov_utility_debugfont.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

uint32_t Doubled(uint32_t component) {
    const uint32_t doubled = component * 2;
    return doubled >= 255 ? 255 : doubled;
}

}  // namespace

void tovMakeDebugText(stcTovDebugText* record, const char* text, int32_t column, int32_t row, uint32_t colour) {
    std::memset(record->text, 0, sizeof(record->text));
    if (text != nullptr) std::strncpy(record->text, text, sizeof(record->text) - 1);
    record->x = static_cast<int16_t>(column * kDebugColumnWidth);
    record->y = static_cast<int16_t>(row * kDebugRowHeight);
    record->depth = kDebugTextDepth;
    const uint32_t red = Doubled(colour >> 24 & 0xFF);
    const uint32_t green = Doubled(colour >> 16 & 0xFF);
    const uint32_t blue = Doubled(colour >> 8 & 0xFF);
    const uint32_t alpha = Doubled(colour & 0xFF);
    record->colour = alpha << 24 | red << 16 | green << 8 | blue;
}

int32_t tovDebugPrintf(int32_t, int32_t, uint32_t, uint32_t, const char* format, ...) {
    if (format == nullptr) return 0;
    char buffer[kDebugTextSize] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return static_cast<int32_t>(std::strlen(buffer));
}
