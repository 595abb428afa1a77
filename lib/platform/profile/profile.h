#pragma once
// Private-profile (INI) files, read and written as the Windows profile calls
// do: "[section]" lines opening sections of "key=value" lines, section and
// key names matched without regard to case, names and values trimmed of
// surrounding blanks and a value of one pair of matching quotes; the first
// section and the first key of a name count. Texts and paths are UTF-8.
// Files are read and rewritten whatever their size; one that does not fit in
// memory fails with the last error kErrorNotEnoughMemory (a lookup then
// gives its default, a write false and the file stays as it was). Every
// call sees the file as it is on disk at
// that moment; the lines of a file unchanged since an earlier call are kept
// rather than read and split again. Calls from several threads are safe.

#include <cstddef>
#include <cstdint>

namespace platform::profile {

// Copies the key's value into the buffer, or the default when the file, the
// section or the key is missing (null stands for an empty default). The text
// is cut to fit the buffer with its terminator. Returns the characters
// copied, without the terminator.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* path);

// The key's value as an integer: after leading blanks an optional sign, then
// decimal digits, or "0x" and hexadecimal digits, up to the first other
// character, kept to 32 bits as the Windows call keeps them; a value without
// digits gives 0, a missing key the default.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path);

// Makes the section hold exactly the lines of `text`, which are separated by
// CR LF or LF. (The Windows call takes NUL-separated lines ended by two NULs;
// one terminated text cannot be read past its end by mistake.) The section is added at the end when missing and the file made when missing;
// other sections and lines stay as they are. The file is written beside and
// renamed over the old one. False when the file cannot be read or written.
bool WritePrivateProfileSection(const char* section, const char* text, const char* path);

}  // namespace platform::profile
