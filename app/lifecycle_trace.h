#pragma once
// A one-line record of each start-up and shut-down step, written to standard
// error when the environment variable ZANT_TRACE_LIFECYCLE is set, so that
// the order of the steps can be checked from outside the program.

namespace Zant::Core {

void TraceLifecycle(const char* step);

}  // namespace Zant::Core
