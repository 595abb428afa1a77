// Huffman layer (type 3): 256 byte-value frequencies (u32 each), then the
// codes of the bytes, most significant bit first. The packed size counts
// bits. Encoder and decoder build the same tree from the frequencies.
#include <algorithm>
#include <cstring>

#include "file/cmp_codec.h"

namespace Zant::Core::Cmp {
namespace {

constexpr int kSymbols = 256;
constexpr size_t kTableBytes = kSymbols * 4;
constexpr int kNone = -1;

struct Node {
    int symbol;  // kNone for inner nodes
    int child[2];
    int parent;
    uint32_t weight;
};

struct Tree {
    // 256 leaves, 255 inner nodes, and the root added above a lone leaf.
    Node nodes[2 * kSymbols];
    int count = 0;
    int root = kNone;  // kNone when no byte value occurs
    int leaf[kSymbols];

    int add(const Node& node) {
        nodes[count] = node;
        return count++;
    }
};

// While more than one node is left, the two lightest, a then b, become the
// children 1 and 0 of a new node, which takes the earlier of their places in
// the list; the other place is closed up. Leaves start in increasing byte
// order, and of equal weights the node earlier in the list goes first.
// Closing up keeps the list's order, so a node is ranked by its weight and
// then by the leaf place it inherited, a key no two nodes share.
//
// The nodes taken come in increasing order of that key, as each new node
// outweighs both of its children; so the new nodes, too, are made in
// increasing order, and the lightest node is at the head of either the
// sorted leaves or the new nodes. This needs sums that do not wrap: the
// frequencies may add up to at most UINT32_MAX (FrequenciesFit).
void BuildTree(const uint32_t* frequencies, Tree* tree) {
    uint64_t leaves[kSymbols];  // weight << 16 | place
    uint64_t made[kSymbols];
    int atPlace[kSymbols];      // node standing at each leaf place
    int leafCount = 0;
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        tree->leaf[symbol] = kNone;
        if (frequencies[symbol] == 0) continue;
        const int place = leafCount;
        tree->leaf[symbol] = atPlace[place] = tree->add({symbol, {kNone, kNone}, kNone, frequencies[symbol]});
        leaves[leafCount++] = uint64_t{frequencies[symbol]} << 16 | static_cast<uint64_t>(place);
    }
    if (leafCount == 0) return;
    std::sort(leaves, leaves + leafCount);
    int nextLeaf = 0;
    int nextMade = 0;
    int madeCount = 0;
    const auto takeLightest = [&] {
        const bool leaf = nextMade == madeCount || (nextLeaf < leafCount && leaves[nextLeaf] < made[nextMade]);
        return (leaf ? leaves[nextLeaf++] : made[nextMade++]) & 0xFFFF;
    };
    for (int left = leafCount; left > 1; --left) {
        const uint64_t a = takeLightest();
        const uint64_t b = takeLightest();
        const int nodeA = atPlace[a];
        const int nodeB = atPlace[b];
        const uint32_t weight = tree->nodes[nodeA].weight + tree->nodes[nodeB].weight;
        const int node = tree->add({kNone, {nodeB, nodeA}, kNone, weight});
        tree->nodes[nodeA].parent = tree->nodes[nodeB].parent = node;
        const uint64_t place = std::min(a, b);
        atPlace[place] = node;
        made[madeCount++] = uint64_t{weight} << 16 | place;
    }
    tree->root = madeCount > 0 ? tree->count - 1 : atPlace[0];
    if (tree->nodes[tree->root].symbol != kNone) {
        // A single byte value would have an empty code: it gets the code 0.
        const int lone = tree->root;
        tree->root = tree->add({kNone, {lone, kNone}, kNone, tree->nodes[lone].weight});
        tree->nodes[lone].parent = tree->root;
    }
}

// Frequencies counted from data add up to its size; a table whose sum
// does not fit 32 bits is damaged.
bool FrequenciesFit(const uint32_t* frequencies) {
    uint64_t total = 0;
    for (int symbol = 0; symbol < kSymbols; ++symbol) total += frequencies[symbol];
    return total <= UINT32_MAX;
}

void LoadFrequencies(const uint8_t* table, uint32_t* frequencies) {
    for (int symbol = 0; symbol < kSymbols; ++symbol) frequencies[symbol] = ReadU32(table + 4 * symbol);
}

void CountFrequencies(const uint8_t* in, uint32_t count, uint32_t* frequencies) {
    std::fill(frequencies, frequencies + kSymbols, 0u);
    for (uint32_t i = 0; i < count; ++i) ++frequencies[in[i]];
}

// A code as at most 8 chunks of up to 32 bits, first bits first.
struct Code {
    uint32_t chunk[8];
    uint8_t chunkBits[8];
    int chunks;
    uint32_t length;
};

void MakeCodes(const Tree& tree, Code* codes) {
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        Code& code = codes[symbol];
        code = {};
        if (tree.leaf[symbol] == kNone) continue;
        uint8_t path[kSymbols];  // bits from the leaf up
        int depth = 0;
        for (int node = tree.leaf[symbol]; node != tree.root; node = tree.nodes[node].parent) {
            const Node& parent = tree.nodes[tree.nodes[node].parent];
            path[depth++] = parent.child[1] == node ? 1 : 0;
        }
        code.length = static_cast<uint32_t>(depth);
        for (int bit = depth - 1; bit >= 0; --bit) {
            if (code.chunks == 0 || code.chunkBits[code.chunks - 1] == 32) ++code.chunks;
            const int last = code.chunks - 1;
            code.chunk[last] = code.chunk[last] << 1 | path[bit];
            ++code.chunkBits[last];
        }
    }
}

uint64_t CodeBits(const uint32_t* frequencies, const Code* codes) {
    uint64_t bits = 0;
    for (int symbol = 0; symbol < kSymbols; ++symbol) bits += uint64_t{frequencies[symbol]} * codes[symbol].length;
    return bits;
}

// Writes bits most significant first.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : mOut(out) {}

    void put(uint32_t value, unsigned count) {
        mBuffer = mBuffer << count | value;
        mCount += count;
        while (mCount >= 8) {
            mCount -= 8;
            *mOut++ = static_cast<uint8_t>(mBuffer >> mCount);
        }
    }
    void flush() {
        if (mCount > 0) *mOut++ = static_cast<uint8_t>(mBuffer << (8 - mCount));
        mCount = 0;
    }

private:
    uint8_t* mOut;
    uint64_t mBuffer = 0;
    unsigned mCount = 0;
};

struct Plan {
    uint32_t frequencies[kSymbols];
    Tree tree;
    Code codes[kSymbols];
    uint64_t packedBits;
};

void MakePlan(const uint8_t* in, uint32_t count, Plan* plan) {
    CountFrequencies(in, count, plan->frequencies);
    BuildTree(plan->frequencies, &plan->tree);
    MakeCodes(plan->tree, plan->codes);
    plan->packedBits = kCmpHuffmanTableBits + CodeBits(plan->frequencies, plan->codes);
}

// ---- decoding -----------------------------------------------------------------

// The code bits of a layer: `count` bits, most significant bit of each byte
// first. The bytes hold them all (and at most 7 bits more).
struct CodeStream {
    const uint8_t* bytes;
    uint64_t count;

    bool at(uint64_t bit) const { return (bytes[bit >> 3] >> (7 - (bit & 7))) & 1; }
};

enum class Walk { kLeaf, kBitsEnd, kNowhere };

// Walks from `node` from bit `start` on until a leaf, which is written to
// *out; *end receives the position behind the code. Otherwise the bits ran
// out first or led nowhere.
Walk WalkCode(const Tree& tree, const CodeStream& bits, int node, uint64_t start, uint64_t* end, uint8_t* out) {
    uint64_t bit = start;
    while (tree.nodes[node].symbol == kNone) {
        if (bit >= bits.count) return Walk::kBitsEnd;
        node = tree.nodes[node].child[bits.at(bit++)];
        if (node == kNone) return Walk::kNowhere;
    }
    *out = static_cast<uint8_t>(tree.nodes[node].symbol);
    *end = bit;
    return Walk::kLeaf;
}

// A tree of one byte value. A faithful writer gives it the empty code and
// writes no code bits at all; this encoder gives it the code 0.
bool DecodeLoneValue(const Tree& tree, const CodeStream& bits, uint8_t* out, uint32_t outSize) {
    const int leaf = tree.nodes[tree.root].child[0];
    const auto value = static_cast<uint8_t>(tree.nodes[leaf].symbol);
    if (bits.count > 0) {
        if (bits.count < outSize) return false;
        // Every code bit is 0: whole bytes of zero, then the last few bits.
        const uint32_t wholeBytes = outSize / 8;
        for (uint32_t i = 0; i < wholeBytes; ++i) {
            if (bits.bytes[i] != 0) return false;
        }
        const unsigned restBits = outSize % 8;
        if (restBits > 0 && (bits.bytes[wholeBytes] >> (8 - restBits)) != 0) return false;
    }
    std::memset(out, value, outSize);
    return true;
}

constexpr unsigned kPeekBits = 11;

// What the next kPeekBits bits of the stream decode to: one or two whole
// codes, their byte values (lowest byte first) and the bits they take; or,
// with a length of 0, the node the bits lead to inside a longer code.
// Two short codes a lookup halve the lookups, which run one after another.
struct DecodeTable {
    struct Entry {
        uint16_t values;  // or the node of a longer code
        uint8_t length;
        uint8_t count;
    };
    Entry entries[1u << kPeekBits];
};

void FillSingleCodes(const Tree& tree, int node, uint32_t prefix, unsigned depth, DecodeTable* table) {
    const Node& current = tree.nodes[node];
    if (current.symbol != kNone || depth == kPeekBits) {
        const unsigned spare = kPeekBits - depth;
        const DecodeTable::Entry entry =
            current.symbol != kNone
                ? DecodeTable::Entry{static_cast<uint16_t>(current.symbol), static_cast<uint8_t>(depth), 1}
                : DecodeTable::Entry{static_cast<uint16_t>(node), 0, 0};
        std::fill_n(table->entries + (prefix << spare), size_t{1} << spare, entry);
        return;
    }
    FillSingleCodes(tree, current.child[0], prefix << 1, depth + 1, table);
    FillSingleCodes(tree, current.child[1], prefix << 1 | 1, depth + 1, table);
}

// Every inner node of a tree of two or more leaves has both children, so
// every entry is set.
void BuildDecodeTable(const Tree& tree, DecodeTable* table) {
    DecodeTable single;
    FillSingleCodes(tree, tree.root, 0, 0, &single);
    // A second code fits when the bits behind the first hold it whole; the
    // single-code entry of those bits (the unknown rest as zeros) tells.
    constexpr uint32_t kMask = (1u << kPeekBits) - 1;
    for (uint32_t bits = 0; bits <= kMask; ++bits) {
        DecodeTable::Entry entry = single.entries[bits];
        if (entry.count == 1) {
            const DecodeTable::Entry second = single.entries[(bits << entry.length) & kMask];
            if (second.count == 1 && entry.length + second.length <= kPeekBits) {
                entry.values = static_cast<uint16_t>(entry.values | second.values << 8);
                entry.length = static_cast<uint8_t>(entry.length + second.length);
                entry.count = 2;
            }
        }
        table->entries[bits] = entry;
    }
}

constexpr uint64_t kTableWorthBits = uint64_t{4} << kPeekBits;

// Lookups a refill of the bit buffer serves: kLookupsPerRefill lookups of up
// to kPeekBits bits fit in the 56 bits a refill guarantees.
constexpr int kLookupsPerRefill = 56 / kPeekBits;

// Reads the code bits through a 64-bit buffer, the next bit highest. Whole
// 8-byte loads serve while they stay clear of the stream's last byte, whose
// low bits may lie beyond the code bits; the caller then continues bit by bit.
class BitReader {
public:
    explicit BitReader(const CodeStream& bits)
        : mStart(bits.bytes), mNext(bits.bytes), mEnd(bits.bytes + (bits.count + 7) / 8) {}

    bool fast() const { return mEnd - mNext > 8; }
    // Tops the buffer up to at least 56 bits; only while fast().
    void refill() {
        uint64_t word;
        std::memcpy(&word, mNext, sizeof word);
        mBuffer |= __builtin_bswap64(word) >> mCount;
        mNext += (63 - mCount) >> 3;
        mCount |= 56;
    }
    uint32_t peek() const { return static_cast<uint32_t>(mBuffer >> (64 - kPeekBits)); }
    void consume(unsigned count) {
        mBuffer <<= count;
        mCount -= count;
    }
    uint64_t position() const { return static_cast<uint64_t>(mNext - mStart) * 8 - mCount; }
    // False, with the reader spent, when the position is too near the end
    // for fast().
    bool seek(uint64_t position) {
        mNext = mStart + position / 8;
        mBuffer = 0;
        mCount = 0;
        if (!fast()) return false;
        refill();
        consume(static_cast<unsigned>(position % 8));
        return true;
    }

private:
    const uint8_t* mStart;
    const uint8_t* mNext;
    const uint8_t* mEnd;
    uint64_t mBuffer = 0;
    unsigned mCount = 0;
};

}  // namespace

size_t HuffmanBound(const uint8_t* in, uint32_t count) {
    Plan plan;
    MakePlan(in, count, &plan);
    if (plan.packedBits > UINT32_MAX) return 0;
    return static_cast<size_t>((plan.packedBits + 7) / 8);
}

bool EncodeHuffman(const uint8_t* in, uint32_t count, Sink& sink) {
    Plan plan;
    MakePlan(in, count, &plan);
    const uint64_t layerBytes = (plan.packedBits + 7) / 8;
    if (plan.packedBits > UINT32_MAX || layerBytes > sink.room()) return false;
    uint8_t* layer = sink.tail();
    WriteHeader(layer, kCmpHuffman, static_cast<uint32_t>(plan.packedBits), count);
    for (int symbol = 0; symbol < kSymbols; ++symbol) StoreLe32(layer + kCmpHeaderSize + 4 * symbol, plan.frequencies[symbol]);
    BitWriter writer(layer + kCmpHeaderSize + kTableBytes);
    for (uint32_t i = 0; i < count; ++i) {
        const Code& code = plan.codes[in[i]];
        for (int c = 0; c < code.chunks; ++c) writer.put(code.chunk[c], code.chunkBits[c]);
    }
    writer.flush();
    return sink.advance(static_cast<size_t>(layerBytes));
}

bool DecodeHuffman(const Layer& layer, uint8_t* out, uint32_t outSize) {
    if (layer.payloadSize < kTableBytes || layer.packedField < kCmpHuffmanTableBits) return false;
    uint32_t frequencies[kSymbols];
    LoadFrequencies(layer.payload, frequencies);
    if (!FrequenciesFit(frequencies)) return false;
    Tree tree;
    BuildTree(frequencies, &tree);
    if (outSize == 0) return true;
    const CodeStream bits{layer.payload + kTableBytes, layer.packedField - kCmpHuffmanTableBits};
    // Where the code bits run out before the output is full, the rest is
    // zeros; with no byte value there is no code to walk.
    if (tree.root == kNone) {
        if (bits.count > 0) return false;
        std::memset(out, 0, outSize);
        return true;
    }
    if (tree.nodes[tree.root].child[1] == kNone) return DecodeLoneValue(tree, bits, out, outSize);
    // The table serves the codes of up to kPeekBits bits; a longer code, rare
    // by its nature, takes the walk from where the table leaves it. A short
    // stream is walked whole: the table would cost more than it saves.
    DecodeTable table;
    const bool useTable = bits.count >= kTableWorthBits;
    if (useTable) BuildDecodeTable(tree, &table);
    uint32_t o = 0;
    uint64_t position = 0;  // bits consumed
    BitReader reader(bits);
    bool readerSpent = !useTable;
    // Each lookup writes two bytes, the second to be overwritten when the
    // entry holds one code.
    while (!readerSpent && reader.fast() && outSize - o >= 2 * kLookupsPerRefill) {
        reader.refill();
        for (int n = 0; n < kLookupsPerRefill; ++n) {
            const DecodeTable::Entry entry = table.entries[reader.peek()];
            if (entry.count == 0) {
                // A long code: finish it bit by bit, then pick up behind it.
                position = reader.position();
                const Walk walk = WalkCode(tree, bits, entry.values, position + kPeekBits, &position, out + o);
                if (walk == Walk::kNowhere) return false;
                if (walk == Walk::kBitsEnd) {
                    std::memset(out + o, 0, outSize - o);
                    return true;
                }
                ++o;
                readerSpent = !reader.seek(position);
                break;
            }
            out[o] = static_cast<uint8_t>(entry.values);
            out[o + 1] = static_cast<uint8_t>(entry.values >> 8);
            o += entry.count;
            reader.consume(entry.length);
        }
    }
    // The rest of a short stream, or the last bytes of a long one, where a
    // code may end at the last bit.
    if (!readerSpent) position = reader.position();
    for (; o < outSize; ++o) {
        const Walk walk = WalkCode(tree, bits, tree.root, position, &position, out + o);
        if (walk == Walk::kNowhere) return false;
        if (walk == Walk::kBitsEnd) break;
    }
    std::memset(out + o, 0, outSize - o);
    return true;
}

}  // namespace Zant::Core::Cmp
