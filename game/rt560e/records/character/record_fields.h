#pragma once
// Helpers of the saved records. The records are byte images carried by the
// save files, so each one is declared from a single list of its fields with
// their offsets: the list declares the members, pins every offset with a
// static_assert and drives the member-wise copy, which skips the padding.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "the saved records are little-endian images");

// Copies one member: arrays element by element (records through their own
// copy operators), plain values as they are.
template <class T>
inline void gCopyMember(T& target, const T& source) {
    target = source;
}
template <class T, size_t N>
inline void gCopyMember(T (&target)[N], const T (&source)[N]) {
    if constexpr (std::is_trivially_copyable_v<T>) {
        std::memcpy(target, source, sizeof target);
    } else {
        for (size_t i = 0; i < N; ++i) gCopyMember(target[i], source[i]);
    }
}

// A text field that copies as a NUL-terminated text: the bytes up to the
// terminator, or the whole field when a damaged image holds none; the bytes
// behind the terminator keep their values.
template <size_t N>
struct stcText {
    char mChars[N];

    stcText& operator=(const stcText& other) {
        if (this == &other) return *this;
        size_t length = 0;
        while (length < N && other.mChars[length] != '\0') ++length;
        std::memcpy(mChars, other.mChars, length < N ? length + 1 : N);
        return *this;
    }
};

// A little-endian value at an unaligned place, read and written bytewise.
template <class T>
struct stcUnaligned {
    uint8_t mBytes[sizeof(T)];

    T mGet() const {
        std::make_unsigned_t<T> value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<std::make_unsigned_t<T>>(mBytes[i]) << (8 * i);
        return static_cast<T>(value);
    }
    void mSet(T value) {
        const auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (size_t i = 0; i < sizeof(T); ++i) mBytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
};

// Field lists: F(offset, type, name, dimensions) and P(offset, size) for
// padding.
#define ZANT_RECORD_DECLARE_FIELD(offset, type, name, dims) type name dims;
#define ZANT_RECORD_DECLARE_PAD(offset, size) uint8_t mPad##offset[size];
#define ZANT_RECORD_COPY_FIELD(offset, type, name, dims) gCopyMember(name, other.name);
#define ZANT_RECORD_SKIP_PAD(offset, size)
