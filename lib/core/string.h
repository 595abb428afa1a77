#pragma once
// The engine's text holder: {characters, length, owned flag}. An empty text
// points at one shared empty string; assigning copies into engine memory.

#include <cstddef>
#include <cstdint>

namespace Zant::Core {

class CString {
public:
    static constexpr size_t kFormatBufferSize = 4096;

    CString();
    CString(const char* text);  // NOLINT: implicit, like the engine's own
    CString(const CString& other);
    CString& operator=(const CString& other);
    CString& operator=(const char* text);
    ~CString();

    // printf-style, through a 4,096-byte buffer: longer results are cut at
    // 4,095 characters.
    static CString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    const char* c_str() const { return mText; }
    size_t length() const { return mLength; }
    bool empty() const { return mLength == 0; }
    bool owned() const { return mOwned; }

    bool operator==(const char* text) const;
    bool operator==(const CString& other) const { return *this == other.mText; }
    // Byte-wise order as unsigned characters, like strcmp.
    bool operator<(const CString& other) const;

private:
    void assign(const char* text, size_t length);
    void release();

    const char* mText;
    size_t mLength;
    bool mOwned;
};

}  // namespace Zant::Core
