#pragma once
// The debugger output channel (OutputDebugStringA): status lines for the
// developer that the player never sees. They go to standard error unless a
// handler has been set (tests catch them that way).

namespace platform::os {

void OutputDebugString(const char* text);

// Null puts standard error back. Returns the previous handler.
using DebugOutputHandler = void (*)(const char* text);
DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler);

}  // namespace platform::os
