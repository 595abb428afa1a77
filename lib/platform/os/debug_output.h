#pragma once
// The debugger output channel (OutputDebugStringA): status lines for the
// developer that the player never sees. They go to standard error unless a
// handler has been set (tests catch them that way).

namespace platform::os {

void OutputDebugString(const char* text);

// A developer line that a plain run keeps to itself: written as above only
// while the environment variable `traceSwitch` is set (ZANT_TRACE_LIFECYCLE,
// ZANT_TRACE_FRAMES, ZANT_TRACE_STEAM).
void OutputTraceString(const char* traceSwitch, const char* text);
// True while the environment variable `traceSwitch` is set: for a line that
// costs work to compose.
bool TraceEnabled(const char* traceSwitch);

// Null puts standard error back. Returns the previous handler.
using DebugOutputHandler = void (*)(const char* text);
DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler);

}  // namespace platform::os
