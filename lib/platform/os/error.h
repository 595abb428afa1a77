#pragma once
// Texts of the system error numbers that this layer reports through
// GetLastError (handle.h), as the system's message table gives them.

#include <cstdint>

namespace platform::os {

// The message of the error number, or null when the system has none for it.
const char* FormatSystemMessage(uint32_t error);

}  // namespace platform::os
