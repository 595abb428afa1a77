#pragma once
// What the table targets share: an input taken as a head of fixed size
// (zero-filled where the input is shorter) and then whole rows of a table,
// each copied into a row buffer of exactly its size, at most `maxRows`.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tablefuzz {

template <class Row>
struct HeadAndRows {
    std::vector<uint8_t> head;
    std::vector<Row> rows;
};

template <class Row>
HeadAndRows<Row> SplitHeadAndRows(const uint8_t* data, size_t size, size_t headBytes, size_t maxRows) {
    constexpr size_t kRowBytes = Row::kRowSize;
    HeadAndRows<Row> input;
    input.head.assign(headBytes, 0);
    std::memcpy(input.head.data(), data, size < headBytes ? size : headBytes);
    const size_t rest = size > headBytes ? size - headBytes : 0;
    const size_t count = rest / kRowBytes < maxRows ? rest / kRowBytes : maxRows;
    input.rows.resize(count);
    for (size_t i = 0; i < count; ++i) std::memcpy(input.rows[i].mBytes, data + headBytes + i * kRowBytes, kRowBytes);
    return input;
}

}  // namespace tablefuzz
