#pragma once
// The one formatter for message texts used as formats. The texts come from
// the data files, so a text is never handed to printf: only the conversions
// the caller supplies values for are filled, in order, and every other `%`
// sequence (one whose value is missing or of the other kind, or one this
// formatter does not know) is copied as it stands. The output never leaves
// its buffer and is always terminated when the buffer has room for one byte.
//
// Conversions: %s takes a text; %d, %i, %u and %ld, %lld, %lu, %llu take a
// number (all as 64-bit values). A width with the flags '-' (left-aligned)
// and '0' (zero-padded) may stand between the '%' and the conversion;
// "%%" gives one '%'.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// One value for a conversion.
struct stcFormatArg {
    enum class Kind : uint8_t { kText, kNumber };

    Kind kind;
    const char* text;  // kText: null prints as the empty text
    int64_t number;    // kNumber

    static stcFormatArg Text(const char* value) { return {Kind::kText, value, 0}; }
    static stcFormatArg Number(int64_t value) { return {Kind::kNumber, nullptr, value}; }
};

// Writes `format` with the values into out[0 .. size - 1]; returns the
// number of bytes written before the terminator. A null format writes the
// empty text; a null out or size 0 writes nothing and returns 0.
int32_t gFormatMessage(char* out, size_t size, const char* format, const stcFormatArg* args, int32_t count);

namespace message_format_detail {
inline stcFormatArg ToArg(const char* text) { return stcFormatArg::Text(text); }
inline stcFormatArg ToArg(char* text) { return stcFormatArg::Text(text); }
template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
inline stcFormatArg ToArg(T value) {
    return stcFormatArg::Number(static_cast<int64_t>(value));
}
}  // namespace message_format_detail

// The same with the values given in line: texts (char pointers) and integers.
template <class... Values>
int32_t gFormatMessageV(char* out, size_t size, const char* format, Values... values) {
    if constexpr (sizeof...(Values) == 0) {
        return gFormatMessage(out, size, format, nullptr, 0);
    } else {
        const stcFormatArg args[] = {message_format_detail::ToArg(values)...};
        return gFormatMessage(out, size, format, args, static_cast<int32_t>(sizeof...(Values)));
    }
}
