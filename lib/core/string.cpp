/*
 * Keeps a text either as a pointer to one shared empty string or as a terminated heap copy, with
 * the owned flag telling release whether there is memory to free. Constructors and assignments all
 * end in assign, which completes the copy before it drops the old text.
 */
#include "core/string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/memory/heap.h"

namespace Zant::Core {

namespace {
const char kEmptyText[] = "";
}

CString::CString() : mText(kEmptyText), mLength(0), mOwned(false) {}

// Delegation comes first because assigning releases the current text, which needs a set owned
// flag.
CString::CString(const char* text) : CString() { *this = text; }

CString::CString(const CString& other) : CString() { assign(other.mText, other.mLength); }

CString& CString::operator=(const CString& other) {
    if (this != &other) assign(other.mText, other.mLength);
    return *this;
}

CString& CString::operator=(const char* text) {
    assign(text ? text : kEmptyText, text ? std::strlen(text) : 0);
    return *this;
}

CString::~CString() { release(); }

void CString::release() {
    if (mOwned) MemFree(const_cast<char*>(mText));
    mText = kEmptyText;
    mLength = 0;
    mOwned = false;
}

void CString::assign(const char* text, size_t length) {
    if (length == 0) {
        release();
        return;
    }
    // Copy first: the source may be our own text.
    char* copy = static_cast<char*>(MemAlloc(length + 1));
    // When memory runs out the text becomes empty; the previous content is not kept.
    if (!copy) {
        release();
        return;
    }
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    release();
    mText = copy;
    mLength = length;
    mOwned = true;
}

CString CString::format(const char* fmt, ...) {
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, fmt);
    int written = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    // After a formatting error the buffer's content cannot be relied on, so the result is made
    // empty.
    if (written < 0) buffer[0] = '\0';
    return CString(buffer);
}

bool CString::operator==(const char* text) const { return std::strcmp(mText, text ? text : kEmptyText) == 0; }

bool CString::operator<(const CString& other) const { return std::strcmp(mText, other.mText) < 0; }

}  // namespace Zant::Core
