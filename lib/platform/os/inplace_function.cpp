/*
 * Keeps the empty-call throw out of line, sparing the template header the standard functional
 * include.
 */
#include "platform/os/inplace_function.h"

#include <functional>

namespace platform::os {

void ThrowBadFunctionCall() { throw std::bad_function_call(); }

}  // namespace platform::os
