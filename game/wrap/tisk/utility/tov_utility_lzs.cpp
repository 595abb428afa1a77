#include "game/wrap/tisk/utility/tov_utility_lzs.h"

#include "core/byte_order.h"

int32_t tovLzsDecode(const void* source, uint64_t sourceLength, void* destination, uint64_t destinationCapacity) {
    if (!source || sourceLength < kTovLzsHeaderSize) return kTovLzsError;
    const auto* in = static_cast<const uint8_t*>(source);
    const uint32_t unpacked = Zant::Core::ReadU32(in);
    const uint32_t packed = Zant::Core::ReadU32(in + 4);
    const uint8_t marker = in[8];
    if (packed < kTovLzsHeaderSize || packed > sourceLength || unpacked > static_cast<uint32_t>(INT32_MAX)) {
        return kTovLzsError;
    }
    if (!destination) return static_cast<int32_t>(unpacked);
    if (unpacked > destinationCapacity) return kTovLzsError;

    auto* out = static_cast<uint8_t*>(destination);
    uint32_t written = 0;
    uint32_t at = kTovLzsHeaderSize;
    while (at < packed) {
        const uint8_t token = in[at++];
        if (token != marker) {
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
        const uint32_t distance = distanceByte > marker ? distanceByte - 1u : distanceByte;
        if (distance == 0 || distance > written || length > unpacked - written) return kTovLzsError;
        // Forward, byte by byte: a copy longer than its distance repeats the
        // bytes it has just written.
        const uint8_t* from = out + written - distance;
        for (uint32_t i = 0; i < length; ++i) out[written + i] = from[i];
        written += length;
    }
    return written == unpacked ? static_cast<int32_t>(unpacked) : kTovLzsError;
}
