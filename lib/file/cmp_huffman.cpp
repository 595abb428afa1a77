// Huffman layer (type 3): 256 byte-value frequencies (u32 each), then the
// codes of the bytes, most significant bit first. The packed size counts
// bits. Encoder and decoder build the same tree from the frequencies.
#include <algorithm>
#include <functional>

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
// then by the leaf place it inherited: a heap on that key.
void BuildTree(const uint32_t* frequencies, Tree* tree) {
    uint64_t heap[kSymbols];  // weight << 16 | place
    int atPlace[kSymbols];    // node standing at each leaf place
    int heapSize = 0;
    const auto rank = std::greater<uint64_t>();
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        tree->leaf[symbol] = kNone;
        if (frequencies[symbol] == 0) continue;
        const int place = heapSize;
        tree->leaf[symbol] = atPlace[place] = tree->add({symbol, {kNone, kNone}, kNone, frequencies[symbol]});
        heap[heapSize++] = uint64_t{frequencies[symbol]} << 16 | static_cast<uint64_t>(place);
    }
    if (heapSize == 0) return;
    std::make_heap(heap, heap + heapSize, rank);
    const auto takeLightest = [&] {
        std::pop_heap(heap, heap + heapSize, rank);
        return heap[--heapSize] & 0xFFFF;
    };
    while (heapSize > 1) {
        const uint64_t a = takeLightest();
        const uint64_t b = takeLightest();
        const int nodeA = atPlace[a];
        const int nodeB = atPlace[b];
        const uint32_t weight = tree->nodes[nodeA].weight + tree->nodes[nodeB].weight;
        const int node = tree->add({kNone, {nodeB, nodeA}, kNone, weight});
        tree->nodes[nodeA].parent = tree->nodes[nodeB].parent = node;
        const uint64_t place = std::min(a, b);
        atPlace[place] = node;
        heap[heapSize++] = uint64_t{weight} << 16 | place;
        std::push_heap(heap, heap + heapSize, rank);
    }
    tree->root = atPlace[heap[0] & 0xFFFF];
    if (tree->nodes[tree->root].symbol != kNone) {
        // A single byte value would have an empty code: it gets the code 0.
        const int lone = tree->root;
        tree->root = tree->add({kNone, {lone, kNone}, kNone, tree->nodes[lone].weight});
        tree->nodes[lone].parent = tree->root;
    }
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
    Tree tree;
    BuildTree(frequencies, &tree);
    if (outSize > 0 && tree.root == kNone) return false;
    const uint8_t* bits = layer.payload + kTableBytes;
    const uint64_t bitCount = layer.packedField - kCmpHuffmanTableBits;
    uint32_t o = 0;
    int node = tree.root;
    for (uint64_t bit = 0; bit < bitCount && o < outSize; ++bit) {
        node = tree.nodes[node].child[(bits[bit >> 3] >> (7 - (bit & 7))) & 1];
        if (node == kNone) return false;
        if (tree.nodes[node].symbol != kNone) {
            out[o++] = static_cast<uint8_t>(tree.nodes[node].symbol);
            node = tree.root;
        }
    }
    return o == outSize;
}

}  // namespace Zant::Core::Cmp
