/*
 * Unpacks and packs marker-coded byte streams, and looks up blobs in a counted offset table. The
 * decoder settles every header question first, then runs the tokens with each read held under the
 * packed size and each write under the unpacked size. The packer runs one matching routine twice,
 * once to measure and once to write. Both table lookups go through OffsetEntry, which relies on
 * gOffsetTableCount to prove that the entry itself is readable. Nothing is kept between calls.
 */
#include "game/wrap/tisk/utility/tov_utility_lzs.h"

#include <cstddef>

#include "core/byte_order.h"

namespace {

// Low byte first whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

int32_t tovLzsDecode(const void* source, uint64_t sourceLength, void* destination, uint64_t destinationCapacity) {
    if (!source || sourceLength < kTovLzsHeaderSize) return kTovLzsError;
    const auto* in = static_cast<const uint8_t*>(source);
    const uint32_t unpacked = Zant::Core::ReadU32(in);
    const uint32_t packed = Zant::Core::ReadU32(in + 4);
    const uint8_t marker = in[8];
    // A packed size under 12 would wrap the subtraction below, and an unpacked size above
    // INT32_MAX could not be returned. Source bytes past the packed size are ignored.
    if (packed < kTovLzsHeaderSize || packed > sourceLength || unpacked > static_cast<uint32_t>(INT32_MAX)) {
        return kTovLzsError;
    }
    // With a packed size of 15, three token bytes remain, so a claim above 255 is refused.
    if (unpacked > kTovLzsLargestUnpacked ||
        uint64_t{unpacked} > uint64_t{packed - kTovLzsHeaderSize} * kTovLzsMostPerByte) {
        return kTovLzsError;
    }
    // The size query has checked the header only; the same stream can still fail on its tokens.
    if (!destination) return static_cast<int32_t>(unpacked);
    if (unpacked > destinationCapacity) return kTovLzsError;

    auto* out = static_cast<uint8_t*>(destination);
    uint32_t written = 0;
    uint32_t at = kTovLzsHeaderSize;
    while (at < packed) {
        const uint8_t token = in[at++];
        if (token != marker) {
            // The unpacked size is already known to fit the destination, so stopping there bounds
            // every write.
            if (written == unpacked) return kTovLzsError;
            out[written++] = token;
            continue;
        }
        if (at == packed) return kTovLzsError;
        const uint8_t distanceByte = in[at++];
        if (distanceByte == marker) {
            if (written == unpacked) return kTovLzsError;
            out[written++] = marker;
            continue;
        }
        if (at == packed) return kTovLzsError;
        const uint32_t length = in[at++];
        // Stored distances skip the marker's value, which after a marker means a literal. With
        // marker 5, distance 4 is stored as 4 and distance 5 as 6.
        const uint32_t distance = distanceByte > marker ? distanceByte - 1u : distanceByte;
        // Written never exceeds unpacked, so the subtraction cannot wrap. A length of 0 passes and
        // copies nothing.
        if (distance == 0 || distance > written || length > unpacked - written) return kTovLzsError;
        // Forward, byte by byte: a copy longer than its distance repeats the
        // bytes it has just written.
        const uint8_t* from = out + written - distance;
        for (uint32_t i = 0; i < length; ++i) out[written + i] = from[i];
        written += length;
    }
    return written == unpacked ? static_cast<int32_t>(unpacked) : kTovLzsError;
}

int64_t gLzsEncode(const void* source, uint64_t sourceLength, void* destination, uint64_t destinationCapacity) {
    if (sourceLength >= static_cast<uint64_t>(INT32_MAX) || (!source && sourceLength > 0)) return -1;
    const auto* in = static_cast<const uint8_t*>(source);
    const std::size_t size = static_cast<std::size_t>(sourceLength);
    uint64_t counts[256] = {};
    for (std::size_t i = 0; i < size; ++i) ++counts[in[i]];
    uint8_t marker = 0;
    for (int value = 1; value < 256; ++value) {
        if (counts[value] < counts[marker]) marker = static_cast<uint8_t>(value);
    }
    // Two passes over one routine: the first only counts, the second writes
    // when the destination holds the whole stream.
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t codes = 0;
    // Counts even when not writing, so both passes number the codes alike.
    auto emit = [&](uint8_t byte, bool write) {
        if (write) out[kTovLzsHeaderSize + codes] = byte;
        ++codes;
    };
    auto pack = [&](bool write) {
        codes = 0;
        std::size_t at = 0;
        while (at < size) {
            uint32_t bestLength = 0, bestDistance = 0;
            // 254 is the limit because a distance at or above the marker is stored one higher, and
            // 255 is the last value a byte holds.
            const uint32_t reach = static_cast<uint32_t>(at < 254 ? at : 254);
            for (uint32_t distance = 1; distance <= reach; ++distance) {
                uint32_t length = 0;
                // Stopping at the distance also keeps the length within one byte. Eight equal
                // bytes become four literals, then one copy of length 4 at distance 4.
                while (length < distance && at + length < size && in[at + length] == in[at + length - distance]) {
                    ++length;
                }
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                }
            }
            // A copy costs three bytes, so four is the shortest match that saves anything.
            if (bestLength >= 4) {
                emit(marker, write);
                emit(static_cast<uint8_t>(bestDistance < marker ? bestDistance : bestDistance + 1), write);
                emit(static_cast<uint8_t>(bestLength), write);
                at += bestLength;
                continue;
            }
            emit(in[at], write);
            if (in[at] == marker) emit(marker, write);
            ++at;
        }
    };
    pack(false);
    const uint64_t total = kTovLzsHeaderSize + codes;
    // Nothing has been written yet, so a caller can ask for the size with a null destination and
    // then allocate.
    if (!out || destinationCapacity < total || total > UINT32_MAX) return static_cast<int64_t>(total);
    pack(true);
    PutU32(out, static_cast<uint32_t>(size));
    PutU32(out + 4, static_cast<uint32_t>(total));
    PutU32(out + 8, marker);
    return static_cast<int64_t>(total);
}

namespace {

// The entry's two words, or false when the index is outside the table.
bool OffsetEntry(const void* table, uint64_t tableSize, int32_t index, uint32_t* offset, uint32_t* size) {
    const int32_t count = gOffsetTableCount(table, tableSize);
    if (index < 0 || index >= count) return false;
    const auto* at = static_cast<const uint8_t*>(table) + 4 + 8 * static_cast<std::size_t>(index);
    *offset = Zant::Core::ReadU32(at);
    *size = Zant::Core::ReadU32(at + 4);
    // Added in 64 bits, since offset 0xFFFFFFFF with size 2 would wrap to 1 in 32. The outputs are
    // filled even when the answer is false.
    return static_cast<uint64_t>(*offset) + *size <= tableSize;
}

}  // namespace

int32_t gOffsetTableCount(const void* table, uint64_t tableSize) {
    if (!table || tableSize < 4) return 0;
    const int32_t count = static_cast<int32_t>(Zant::Core::ReadU32(static_cast<const uint8_t*>(table)));
    // Three entries need 4 + 24 = 28 bytes, so a 27-byte table that claims three reads as empty.
    if (count < 0 || static_cast<uint64_t>(gOffsetTableHeaderSize(count)) > tableSize) return 0;
    return count;
}

int64_t gOffsetTableOffset(const void* table, uint64_t tableSize, int32_t index) {
    uint32_t offset = 0, size = 0;
    return OffsetEntry(table, tableSize, index, &offset, &size) ? static_cast<int64_t>(offset) : -1;
}

int64_t gOffsetTableSize(const void* table, uint64_t tableSize, int32_t index) {
    uint32_t offset = 0, size = 0;
    return OffsetEntry(table, tableSize, index, &offset, &size) ? static_cast<int64_t>(size) : -1;
}
