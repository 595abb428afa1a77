#pragma once
// The LZS stream of the game's data files: a 12-byte header {unpacked size,
// packed size including the header, marker word whose low byte is the
// marker}, all little-endian 32-bit, then tokens: a byte other than the
// marker is a literal; marker, marker is a literal marker byte; marker,
// distance d, length n copies n bytes from d bytes back (d - 1 when d is
// above the marker).

#include <cstdint>

inline constexpr uint32_t kTovLzsHeaderSize = 12;
inline constexpr int32_t kTovLzsError = -1;

// Decodes the stream of `sourceLength` bytes into the destination of
// `destinationCapacity` bytes and returns the unpacked size. With a null
// destination it only reads the header and returns the unpacked size.
// kTovLzsError, with the destination's contents unspecified, when the header
// does not fit the source or the destination, or the tokens are truncated,
// reach before the start of the output, or do not make exactly the unpacked
// size.
int32_t tovLzsDecode(const void* source, uint64_t sourceLength, void* destination, uint64_t destinationCapacity);
