#pragma once
// Between the file service's own sources only.

#include <string>

#include "platform/os/file.h"

namespace platform::os {

// OpenFile for a path already resolved (ResolvePath): no second look-up.
File* OpenResolvedFile(const std::string& resolved, FileAccess access, FileDisposition disposition);

}  // namespace platform::os
