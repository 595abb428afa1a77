#pragma once
// Engine assertions: a failed check is reported on the error stream and the
// program goes on, so a broken invariant shows up in the log without ending
// a running game.

#include <cstdio>

namespace Zant::Core {

inline void ReportAssertion(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expression, file, line);
}

}  // namespace Zant::Core

#define ZANT_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::Zant::Core::ReportAssertion(#expr, __FILE__, __LINE__))
