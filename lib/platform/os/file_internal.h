#pragma once
// Between the file service's own sources only.

#include <string>

#include "platform/os/containers.h"
#include "platform/os/file.h"

namespace platform::os {

// OpenFile for a path already resolved (ResolvePath): no second look-up.
File* OpenResolvedFile(const platform::String& resolved, FileAccess access, FileDisposition disposition);

}  // namespace platform::os
