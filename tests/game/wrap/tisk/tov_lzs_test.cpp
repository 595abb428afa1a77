// The LZS stream decoder: round trips through our encoder over samples and
// markers, hand-made token bodies for the rules of the format, and streams
// that a damaged file could hold, each refused without writing past the
// destination.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/wrap/tisk/utility/tov_utility_lzs.h"
#include "tests/fixtures/lzs_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fixtures::EncodeLzs;
using fixtures::LzsDistanceByte;
using fixtures::MakeLzsStream;

// Takes the characters as raw bytes with no terminator, so Text("abc") is 3 bytes and its size can
// serve directly as an unpacked size.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Keeps the low 8 bits of each generator output. The standard fixes the sequence of mt19937 for a
// given seed, so a failing sample comes back identical on the next run.
Bytes RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

// Decodes into a destination of `capacity` bytes followed by guard bytes;
// the guard must stay whole.
struct Decoded {
    // Either the unpacked size or kTovLzsError.
    int32_t result;
    // The first `capacity` bytes of the destination, without the guard. Positions the decoder did
    // not write still hold the guard value 0xA5.
    Bytes bytes;
    bool guardWhole;
};

// Runs tovLzsDecode with a real destination and reports what it returned, what it wrote and
// whether it stayed inside. The guard is 16 bytes long, so it shows a write that lands just past
// `capacity`, not one further away.
Decoded Decode(const Bytes& stream, size_t capacity) {
    constexpr uint8_t kGuard = 0xA5;
    // The extra 16 bytes also keep data() non-null when capacity is 0. A null destination would
    // turn the call into a size query, and the Empty sample would no longer go through decoding.
    Bytes destination(capacity + 16, kGuard);
    const int32_t result = tovLzsDecode(stream.data(), stream.size(), destination.data(), capacity);
    bool guardWhole = true;
    for (size_t i = capacity; i < destination.size(); ++i) guardWhole = guardWhole && destination[i] == kGuard;
    // The guard has to be examined before this cuts it off.
    destination.resize(capacity);
    return {result, destination, guardWhole};
}

// `name` goes into the failure trace; `plain` is the data before encoding and so also the expected
// result of decoding.
struct Sample {
    const char* name;
    Bytes plain;
};

// Inputs shared by the round trips of both encoders. Each one aims at a different behaviour: no
// input, a single literal, near repeats, one long run, repeats out of reach, and many bytes that
// collide with a marker.
std::vector<Sample> Samples() {
    Bytes everyByte(512);
    // The cast wraps at 256, so the second half repeats the first at a distance of 256. That is
    // beyond the farthest back reference of 254, and each possible marker value occurs twice as a
    // literal.
    for (size_t i = 0; i < everyByte.size(); ++i) everyByte[i] = static_cast<uint8_t>(i);
    // The pattern is FF 00 00, giving 100 bytes of 0xFF and 200 of 0x00. Under either of those
    // markers the literals must be told apart from the start of a copy.
    Bytes markers(300, 0x00);
    for (size_t i = 0; i < markers.size(); i += 3) markers[i] = 0xFF;
    Bytes longRun(2000, 'z');
    Bytes mixed = RandomBytes(600, 7);
    const Bytes text = Text("the quick brown fox jumps over the lazy dog; the quick brown fox jumps again");
    // The text is 76 bytes long, so each further copy lies well within reach of the one before it,
    // while the 600 random bytes in front offer little to match.
    for (int i = 0; i < 8; ++i) mixed.insert(mixed.end(), text.begin(), text.end());
    return {{"Empty", {}},
            {"OneByte", {0x42}},
            {"Text", text},
            {"LongRun", longRun},
            {"EveryByteTwice", everyByte},
            {"MarkerHeavy", markers},
            {"Random", RandomBytes(1000, 1)},
            {"RandomThenRepeats", mixed}};
}

TEST(TovLzsDecode, RoundTripsEverySampleUnderEveryMarker) {
    const int markers[] = {0x00, 0x7F, 0xFF, -1};  // -1: the least frequent byte
    for (const Sample& sample : Samples()) {
        // The list is of int rather than uint8_t so that -1 stays distinct from the marker 0xFF.
        for (int marker : markers) {
            SCOPED_TRACE(std::string(sample.name) + " marker " + std::to_string(marker));
            const Bytes stream =
                marker < 0 ? EncodeLzs(sample.plain) : EncodeLzs(sample.plain, static_cast<uint8_t>(marker));
            // The capacity is exactly the plain size, so the guard starts right behind the last
            // expected byte and a single extra byte is noticed.
            const Decoded decoded = Decode(stream, sample.plain.size());
            EXPECT_EQ(decoded.result, static_cast<int32_t>(sample.plain.size()));
            EXPECT_EQ(decoded.bytes, sample.plain);
            EXPECT_TRUE(decoded.guardWhole);
        }
    }
}

// An encoder that wrote nothing but literals would pass the round trips too. This bound, fewer
// than 200 bytes for 2000, shows that copies really are produced and that the round trips exercise
// them.
TEST(TovLzsDecode, RepeatedDataReallyUsesBackReferences) {
    const Bytes plain(2000, 'z');
    EXPECT_LT(EncodeLzs(plain, 0).size(), plain.size() / 10);
}

TEST(TovLzsDecode, NullDestinationReturnsTheUnpackedSizeOnly) {
    const Bytes stream = EncodeLzs(Text("abcabcabcabc"), 0x01);
    EXPECT_EQ(tovLzsDecode(stream.data(), stream.size(), nullptr, 0), 12);
    // Only the header is read: the size comes back whatever the tokens hold.
    const Bytes header = MakeLzsStream(77, 0x10, {0x10});
    EXPECT_EQ(tovLzsDecode(header.data(), header.size(), nullptr, 0), 77);
}

// `tokens` is the body behind the header. The length of `expected` is also the unpacked size
// written into the header, so the two cannot disagree.
struct TokenCase {
    const char* name;
    uint8_t marker;
    Bytes tokens;
    std::string expected;
};

// A marker is followed by a distance byte and a length, or by a second marker for one literal
// marker. A distance byte equal to the marker would look like that literal, so the value is
// skipped and bytes above the marker stand one higher. Under marker 0x01, byte 4 means distance 3,
// and abc becomes abcabc. A copy may read bytes it has just written: ab with distance 2 and length
// 5 gives abababa.
TEST(TovLzsDecode, TokenRules) {
    const TokenCase cases[] = {
        {"LiteralsOnly", 0x10, Text("abc"), "abc"},
        {"MarkerMarkerIsALiteralMarker", 'x', Text("axxb"), "axb"},
        {"DistanceBelowTheMarkerStandsAsIs", 0x10, {'a', 'b', 'c', 0x10, 3, 3}, "abcabc"},
        {"DistanceAboveTheMarkerStandsOneHigher", 0x01, {'a', 'b', 'c', 0x01, 4, 3}, "abcabc"},
        {"DistanceByteHelperAgrees", 0x02, {'a', 'b', 'c', 0x02, LzsDistanceByte(3, 0x02), 2}, "abcab"},
        {"CopyLongerThanItsDistanceRepeats", 0x10, {'a', 'b', 0x10, 2, 5}, "abababa"},
        {"RunFromOneByte", 0x00, {'q', 0x00, 2, 4}, "qqqqq"},
        {"ZeroLengthCopiesNothing", 0x10, {'a', 0x10, 1, 0, 'b'}, "ab"},
        {"EmptyStream", 0x00, {}, ""},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = MakeLzsStream(static_cast<uint32_t>(c.expected.size()), c.marker, c.tokens);
        const Decoded decoded = Decode(stream, c.expected.size());
        EXPECT_EQ(decoded.result, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), c.expected);
        EXPECT_TRUE(decoded.guardWhole);
    }
}

TEST(TovLzsDecode, FarthestBackReferenceOf254Bytes) {
    Bytes plain = RandomBytes(254, 3);
    // The head is copied out first because vector::insert does not allow a range that points into
    // the vector being extended.
    const Bytes head(plain.begin(), plain.begin() + 10);
    plain.insert(plain.end(), head.begin(), head.end());
    // These two markers are the extremes of the skip rule: with 0x00 each distance is shifted up
    // by one, with 0xFF none is.
    for (uint8_t marker : {uint8_t{0x00}, uint8_t{0xFF}}) {
        Bytes tokens;
        for (size_t i = 0; i < 254; ++i) {
            tokens.push_back(plain[i]);
            // A random byte that happens to equal the marker must be doubled, or the decoder would
            // take the next byte for a distance.
            if (plain[i] == marker) tokens.push_back(marker);
        }
        // At position 254 the distance 254 reaches back to byte 0, the very start of the output.
        // It takes distance byte 255 under marker 0x00 and 254 under marker 0xFF, so no marker
        // leaves room for 255.
        tokens.insert(tokens.end(), {marker, LzsDistanceByte(254, marker), 10});
        const Decoded decoded = Decode(MakeLzsStream(static_cast<uint32_t>(plain.size()), marker, tokens), plain.size());
        EXPECT_EQ(decoded.result, static_cast<int32_t>(plain.size())) << int{marker};
        EXPECT_EQ(decoded.bytes, plain) << int{marker};
    }
}

// `capacity` is chosen per case, since some streams must fail on the size of the buffer and others
// although the buffer has room to spare.
struct BrokenCase {
    const char* name;
    Bytes stream;
    size_t capacity;
};

// Stores the value low byte first at offset `at`: 14 becomes 0E 00 00 00. The stream must already
// hold at + 4 bytes, because nothing is appended or checked. It patches the packed size at offset
// 4 and also fills the offset tables further down.
void SetU32(Bytes& stream, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) stream[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each stream is meant to break one rule and is otherwise as plain as possible, so that a case
// fails for the reason in its name.
std::vector<BrokenCase> BrokenStreams() {
    std::vector<BrokenCase> cases;
    cases.push_back({"ShorterThanTheHeader", Bytes(11, 0), 16});
    Bytes packedTooSmall = MakeLzsStream(1, 0x10, {'a'});
    // The packed size counts the 12 header bytes, so 11 is the largest value that is too small.
    SetU32(packedTooSmall, 4, 11);
    cases.push_back({"PackedSizeBelowTheHeader", packedTooSmall, 16});
    Bytes packedPastSource = MakeLzsStream(1, 0x10, {'a'});
    // The stream holds 12 + 1 = 13 bytes, so 14 claims one byte more than there is.
    SetU32(packedPastSource, 4, 14);
    cases.push_back({"PackedSizePastTheSource", packedPastSource, 16});
    cases.push_back({"UnpackedSizeOverTheCapacity", MakeLzsStream(4, 0x10, Text("abcd")), 3});
    // 0x80000000 is one more than the largest int32_t, so it could not be returned as a size.
    cases.push_back({"UnpackedSizeBeyondTheResult", MakeLzsStream(0x80000000u, 0x10, {}), 16});
    // One byte has been written when distance 2 is asked for, which would read one byte in front
    // of the destination.
    cases.push_back({"ReferenceBeforeTheStart", MakeLzsStream(3, 0x10, {'a', 0x10, 2, 2}), 3});
    cases.push_back({"ReferenceWithNothingWritten", MakeLzsStream(2, 0x10, {0x10, 1, 2}), 2});
    cases.push_back({"DistanceZero", MakeLzsStream(2, 0x10, {'a', 0x10, 0, 1}), 2});
    // Byte 1 stands above marker 0 and so means distance 0. The check must therefore look at the
    // distance after the shift, not at the byte as stored.
    cases.push_back({"DistanceZeroAboveAZeroMarker", MakeLzsStream(2, 0x00, {'a', 0x00, 1, 1}), 2});
    // The claimed size is already reached by the literal, yet the unfinished token behind it still
    // makes the stream invalid.
    cases.push_back({"EndsAfterTheMarker", MakeLzsStream(1, 0x10, {'a', 0x10}), 1});
    cases.push_back({"EndsAfterTheDistance", MakeLzsStream(2, 0x10, {'a', 0x10, 1}), 2});
    // This case and the next two have a capacity of 8, more than their tokens make, so the refusal
    // has to come from the size in the header and not from the end of the buffer.
    cases.push_back({"LiteralsPastTheUnpackedSize", MakeLzsStream(2, 0x10, Text("abc")), 8});
    cases.push_back({"LiteralMarkerPastTheUnpackedSize", MakeLzsStream(1, 'x', Text("axx")), 8});
    cases.push_back({"CopyPastTheUnpackedSize", MakeLzsStream(3, 0x10, {'a', 0x10, 1, 5}), 8});
    // Running out of tokens early is an error as well: 3 bytes are made where 5 were promised.
    cases.push_back({"FewerBytesThanTheUnpackedSize", MakeLzsStream(5, 0x10, Text("abc")), 5});
    return cases;
}

// The contents of the destination are not compared. A refused stream may leave a partly written
// result, and what counts is the error and an untouched guard.
TEST(TovLzsDecode, DamagedStreamsAreRefusedWithinTheDestination) {
    for (const BrokenCase& c : BrokenStreams()) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = Decode(c.stream, c.capacity);
        EXPECT_EQ(decoded.result, kTovLzsError);
        EXPECT_TRUE(decoded.guardWhole);
    }
}

TEST(TovLzsDecode, HeaderChecksHoldWithoutADestinationToo) {
    // A null source is refused even though the size given with it, 64, would be long enough for a
    // header.
    EXPECT_EQ(tovLzsDecode(nullptr, 64, nullptr, 0), kTovLzsError);
    const Bytes shortStream(8, 0);
    EXPECT_EQ(tovLzsDecode(shortStream.data(), shortStream.size(), nullptr, 0), kTovLzsError);
    Bytes packedPastSource = MakeLzsStream(1, 0x10, {'a'});
    SetU32(packedPastSource, 4, 40);
    EXPECT_EQ(tovLzsDecode(packedPastSource.data(), packedPastSource.size(), nullptr, 0), kTovLzsError);
}

// Callers size their buffer by the size query before decoding: a claim
// beyond what the tokens can make (85 bytes a token byte), or beyond the
// cap of every stream, is refused by the query already.
TEST(TovLzsDecode, TheSizeQueryRefusesClaimsNoStreamCanMake) {
    // 1 + 3 x 1,052,632 token bytes: a literal and copies of 255, enough
    // for a claim just over the cap.
    Bytes copies = {'a'};
    // The division rounds down, so the added 1 makes the copies alone produce more than the cap.
    // The claim just over the cap then passes the limit per token byte and can fail on the cap
    // alone.
    const uint32_t copyCount = kTovLzsLargestUnpacked / 255 + 1;
    // Marker, distance 1, length 255: the densest token there is, 255 bytes from 3, which is where
    // the 85 bytes per token byte come from.
    for (uint32_t i = 0; i < copyCount; ++i) copies.insert(copies.end(), {0x10, 1, 255});
    struct Case {
        const char* name;
        Bytes stream;
        int32_t expected;
    };
    // A single token byte allows 85 but not 86, no token bytes allow nothing, and four allow 340,
    // far below a billion. The tokens are not decoded here, so an incomplete one such as the lone
    // marker is good enough.
    const Case cases[] = {
        {"AsMuchAsOneTokenByteCanMake", MakeLzsStream(85, 0x10, {0x10}), 85},
        {"MoreThanOneTokenByteCanMake", MakeLzsStream(86, 0x10, {0x10}), kTovLzsError},
        {"NoTokensButAClaim", MakeLzsStream(1, 0x10, {}), kTovLzsError},
        {"ABillionFromAFewBytes", MakeLzsStream(1000000000u, 0x10, Text("abcd")), kTovLzsError},
        {"AtTheCap", MakeLzsStream(kTovLzsLargestUnpacked, 0x10, copies), int32_t(kTovLzsLargestUnpacked)},
        {"BeyondTheCap", MakeLzsStream(kTovLzsLargestUnpacked + 1, 0x10, copies), kTovLzsError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tovLzsDecode(c.stream.data(), c.stream.size(), nullptr, 0), c.expected);
    }
}

TEST(TovLzsDecode, TrailingBytesAfterThePackedSizeAreNotRead) {
    Bytes stream = MakeLzsStream(2, 0x10, Text("ab"));
    // The packed size in the header stays at 14 while the source is now 15 bytes long.
    stream.push_back(0x10);  // a marker that would need more bytes
    const Decoded decoded = Decode(stream, 2);
    EXPECT_EQ(decoded.result, 2);
    EXPECT_EQ(decoded.bytes, Text("ab"));
}

}  // namespace

namespace {

// Encodes in two calls: with a null destination to learn the size, then into a buffer of exactly
// that size. EXPECT is used because the ASSERT macros return without a value and cannot stand in a
// function that returns Bytes.
Bytes GameEncode(const Bytes& plain) {
    const int64_t size = gLzsEncode(plain.data(), plain.size(), nullptr, 0);
    Bytes stream(static_cast<size_t>(size));
    EXPECT_EQ(gLzsEncode(plain.data(), plain.size(), stream.data(), stream.size()), size);
    return stream;
}

TEST(GameLzsEncode, RoundTripsEverySampleThroughTheOneDecoder) {
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.name);
        const Bytes stream = GameEncode(sample.plain);
        // gLzsDecode is asked for the size alone; the contents go through tovLzsDecode in Decode.
        ASSERT_EQ(gLzsDecode(stream.data(), stream.size(), nullptr, 0), static_cast<int32_t>(sample.plain.size()));
        const Decoded decoded = Decode(stream, sample.plain.size());
        EXPECT_EQ(decoded.result, static_cast<int32_t>(sample.plain.size()));
        EXPECT_EQ(decoded.bytes, sample.plain);
    }
}

// Compares the encoder's output byte for byte, so a change to how it picks matches or its marker
// shows here even if the stream would still decode.
TEST(GameLzsEncode, StreamsHaveTheDocumentedShape) {
    struct Case {
        const char* name;
        Bytes plain;
        Bytes codes;  // after the 12-byte header
        uint8_t marker;
    };
    // Marker 0 unless 0 occurs: the least frequent value, the lowest on a tie.
    const Case cases[] = {
        {"NoCodes", {}, {}, 0x00},
        // A match may not exceed its distance: at position 3 distance 3
        // matches only 3 bytes, so the first match is distance 6, length 6.
        {"MatchNotLongerThanDistance",
         Text("abcabcabcabc"),
         {'a', 'b', 'c', 'a', 'b', 'c', 0x00, 0x07, 0x06},
         0x00},
        // With marker 0 a distance byte of 1 would mean distance 0: distance
        // 4 is written as 5 (above the marker).
        {"DistanceAboveMarkerIsOneHigher", Text("wxyzwxyz"), {'w', 'x', 'y', 'z', 0x00, 0x05, 0x04}, 0x00},
        // Three repeats are below the least match of 4: literals only.
        {"ShortRepeatsStayLiterals", Text("abcabc"), Text("abcabc"), 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = GameEncode(c.plain);
        // Has to stop the test on failure: the lines below index the header and step over it with
        // an iterator.
        ASSERT_GE(stream.size(), kTovLzsHeaderSize);
        EXPECT_EQ(stream[8], c.marker);
        EXPECT_EQ(Bytes(stream.begin() + kTovLzsHeaderSize, stream.end()), c.codes);
        // Two bytes of the packed size are enough because these streams are far shorter than
        // 65,536 bytes.
        EXPECT_EQ(stream[4] | stream[5] << 8, static_cast<int>(stream.size()));
    }
}

TEST(GameLzsEncode, DataWithoutRepeatsGrowsByDoubledMarkersAndTheHeader) {
    // Every value once, and value 0x20 once more, so 0x00 is the marker and
    // appears once (doubled); no run of 4 repeats.
    Bytes plain(256);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i);
    plain.push_back(0x20);
    const Bytes stream = GameEncode(plain);
    EXPECT_EQ(stream[8], 0x00);
    // 257 plain bytes, one doubled marker and 12 header bytes make 270.
    EXPECT_EQ(stream.size(), plain.size() + 1 + kTovLzsHeaderSize);
    EXPECT_EQ(Decode(stream, plain.size()).bytes, plain);
}

TEST(GameLzsEncode, LongRunsUseLengthsUpToTheFarthestDistance) {
    const Bytes plain = RandomBytes(2000, 3);
    Bytes repeated = plain;
    // The repeated part lies 2000 bytes behind its source, out of reach of a back reference, so
    // this input checks that distant repeats survive, not that they shrink.
    repeated.insert(repeated.end(), plain.begin(), plain.begin() + 1000);
    const Bytes stream = GameEncode(Bytes(3000, 'q'));
    // Four literals (shorter repeats stay literal), then matches as long as
    // their distance: 4, 8, ..., 128 (256 bytes), then 11 more at the 254-byte
    // reach for the other 2744: 4 + 17 x 3 code bytes.
    EXPECT_EQ(stream.size(), 12u + 4 + 17 * 3);
    EXPECT_EQ(Decode(stream, 3000).bytes, Bytes(3000, 'q'));
    const Bytes mixed = GameEncode(repeated);
    EXPECT_EQ(Decode(mixed, repeated.size()).bytes, repeated);
}

// The encoder returns the size it needs even when the buffer is one byte short, and writes nothing
// at all, not even the part that would fit.
TEST(GameLzsEncode, TooSmallDestinationIsLeftAlone) {
    const Bytes plain = Text("abcdabcdabcd");
    const int64_t size = gLzsEncode(plain.data(), plain.size(), nullptr, 0);
    Bytes small(static_cast<size_t>(size) - 1, 0xEE);
    EXPECT_EQ(gLzsEncode(plain.data(), plain.size(), small.data(), small.size()), size);
    EXPECT_EQ(small, Bytes(static_cast<size_t>(size) - 1, 0xEE));
}

// Lays out a count at offset 0 and then an offset and a size of 4 bytes each per entry. `total`
// and `count` are given separately from the entries so that a table can contradict itself; `total`
// must still cover 4 + 8 bytes per entry passed.
Bytes OffsetTable(const std::vector<std::pair<uint32_t, uint32_t>>& entries, size_t total, int32_t count) {
    Bytes table(total, 0);
    SetU32(table, 0, static_cast<uint32_t>(count));
    for (size_t i = 0; i < entries.size(); ++i) {
        SetU32(table, 4 + 8 * i, entries[i].first);
        SetU32(table, 8 + 8 * i, entries[i].second);
    }
    return table;
}

TEST(GameOffsetTable, EntriesInsideTheTableOnly) {
    EXPECT_EQ(gOffsetTableHeaderSize(0), 4);
    EXPECT_EQ(gOffsetTableHeaderSize(3), 28);
    // Two entries need a header of 4 + 2 x 8 = 20 bytes, so the first blob starts right behind it
    // and the second ends exactly at byte 32, the last position still accepted.
    const Bytes table = OffsetTable({{20, 4}, {24, 8}}, 32, 2);
    ASSERT_EQ(gOffsetTableCount(table.data(), table.size()), 2);
    struct Case {
        int32_t index;
        int64_t offset, size;
    };
    const Case cases[] = {{-1, -1, -1}, {0, 20, 4}, {1, 24, 8}, {2, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(gOffsetTableOffset(table.data(), table.size(), c.index), c.offset);
        EXPECT_EQ(gOffsetTableSize(table.data(), table.size(), c.index), c.size);
    }
    // A blob reaching past the table, a negative count and a count whose
    // entries do not fit.
    const Bytes pastEnd = OffsetTable({{12, 8}}, 16, 1);
    EXPECT_EQ(gOffsetTableOffset(pastEnd.data(), pastEnd.size(), 0), -1);
    const Bytes negative = OffsetTable({}, 8, -3);
    EXPECT_EQ(gOffsetTableCount(negative.data(), negative.size()), 0);
    // Five entries would need 44 bytes where 12 exist. The count then reads as 0, which makes
    // index 0 invalid too.
    const Bytes tooMany = OffsetTable({}, 12, 5);
    EXPECT_EQ(gOffsetTableCount(tooMany.data(), tooMany.size()), 0);
    EXPECT_EQ(gOffsetTableOffset(tooMany.data(), tooMany.size(), 0), -1);
}

}  // namespace
