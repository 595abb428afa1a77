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
// The most a stream may claim to unpack to, as a compression layer of the
// engine (no animation, model or effect file comes near it). Its callers
// size their buffers by the claim before anything is decoded, so a stream
// that claims more, or more than its tokens can make (a 3-byte copy makes
// at most 255 bytes, so 85 a byte), is refused by the size query already.
inline constexpr uint32_t kTovLzsLargestUnpacked = 256u << 20;
inline constexpr uint32_t kTovLzsMostPerByte = 85;

// Decodes the stream of `sourceLength` bytes into the destination of
// `destinationCapacity` bytes and returns the unpacked size. With a null
// destination it only reads the header and returns the unpacked size.
// kTovLzsError, with the destination's contents unspecified, when the header
// does not fit the source or the destination, claims more than
// kTovLzsLargestUnpacked or than its tokens can make, or the tokens are truncated,
// reach before the start of the output, or do not make exactly the unpacked
// size.
int32_t tovLzsDecode(const void* source, uint64_t sourceLength, void* destination, uint64_t destinationCapacity);

// The game's name for the same decoder: every LZS user goes through it.
inline int32_t gLzsDecode(const void* source, uint64_t sourceLength, void* destination,
                          uint64_t destinationCapacity) {
    return tovLzsDecode(source, sourceLength, destination, destinationCapacity);
}

// The game's packer. The marker is the byte value that occurs least often
// (the lowest on a tie); at each position every distance 1..min(254, p) is
// tried, a match never longer than its distance, and the longest match of 4
// bytes or more wins (the smallest distance on a tie). Writes the whole
// stream, header included, into `destination` when it holds it; answers the
// stream's size either way (-1 for an input of 2 GiB or more).
int64_t gLzsEncode(const void* source, uint64_t sourceLength, void* destination, uint64_t destinationCapacity);

// A pack of blobs read in place: i32 count, then count entries {u32 offset
// from the table's start, u32 size}, then the blobs. Every reader is given
// the table's size in bytes: a count whose entries do not fit reads as 0,
// and an entry whose blob lies outside the table answers -1.
int32_t gOffsetTableCount(const void* table, uint64_t tableSize);
inline int64_t gOffsetTableHeaderSize(int32_t count) { return 4 + 8 * static_cast<int64_t>(count); }
// The offset and the size of entry `index`; -1 when index < 0, index >=
// count or the blob is outside the table.
int64_t gOffsetTableOffset(const void* table, uint64_t tableSize, int32_t index);
int64_t gOffsetTableSize(const void* table, uint64_t tableSize, int32_t index);
