#pragma once
// Dynamic libraries. Windows library names are mapped to their Linux
// counterparts ("lz4.dll" -> "liblz4.so.1"); other names are tried as given.

namespace platform::os {

struct Library;
Library* LoadLibrary(const char* name);
void* GetProcAddress(Library* library, const char* symbol);
bool FreeLibrary(Library* library);

}  // namespace platform::os
