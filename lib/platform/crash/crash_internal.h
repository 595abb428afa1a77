#pragma once
// Shared by the parts of the crash layer. Internal to this folder.

namespace platform::crash {

// Notes the executable's load address while the program is sound: finding
// it takes the dynamic loader's lock, which a crash may leave held.
void CacheExecutableModule();

}  // namespace platform::crash
