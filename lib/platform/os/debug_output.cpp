/*
 * Sends text to one process-wide handler, or to standard error while none is set.
 */
#include "platform/os/debug_output.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform::os {
namespace {

std::atomic<DebugOutputHandler> g_handler{nullptr};

}  // namespace

void OutputDebugString(const char* text) {
    if (text == nullptr) return;
    // Loaded once: another thread may clear the handler between the test and the call.
    if (DebugOutputHandler handler = g_handler.load()) {
        handler(text);
        return;
    }
    std::fputs(text, stderr);
}

// Presence alone counts: a value of 0 still enables tracing.
bool TraceEnabled(const char* traceSwitch) { return traceSwitch != nullptr && std::getenv(traceSwitch) != nullptr; }

void OutputTraceString(const char* traceSwitch, const char* text) {
    if (TraceEnabled(traceSwitch)) OutputDebugString(text);
}

DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler) { return g_handler.exchange(handler); }

}  // namespace platform::os
