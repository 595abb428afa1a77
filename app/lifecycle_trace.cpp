/*
 * Prints named program steps when the environment asks.
 */
#include "app/lifecycle_trace.h"

#include <cstdio>
#include <cstdlib>

namespace Zant::Core {

void TraceLifecycle(const char* step) {
    // Read once, at the first call; even an empty value enables tracing.
    static const bool enabled = std::getenv("ZANT_TRACE_LIFECYCLE") != nullptr;
    if (enabled) std::fprintf(stderr, "lifecycle: %s\n", step);
}

}  // namespace Zant::Core
