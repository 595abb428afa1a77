#pragma once
// The game's one copy of a text into a fixed buffer (names, titles, message
// lines). A text longer than the most its field takes is reported ("max >
// len", source rt560gamedefine) and cut there; the copy never runs past the
// buffer, nor past the bytes a source field holds. A cut falls between
// characters, never inside one.

#include <cstddef>
#include <cstdint>

// Names and titles keep at most 62 bytes, message lines at most 126.
inline constexpr size_t kMaxNameText = 62;
inline constexpr size_t kMaxMessageText = 126;
inline constexpr size_t kTextUnbounded = SIZE_MAX;

// Copies `text` into `target` (`targetSize` bytes): the text ends at its
// NUL or after `textSize` bytes, whichever comes first; at most `max` bytes
// are kept (a longer text is reported and cut), and never more than the
// buffer holds before its terminator; a cut steps back to the start of the
// character it would split. The rest of the buffer is zeroed. A
// null text copies "". The number of bytes copied.
size_t gCopyText(char* target, size_t targetSize, const char* text, size_t max = kMaxNameText,
                 size_t textSize = kTextUnbounded);
