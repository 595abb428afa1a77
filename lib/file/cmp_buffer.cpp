/*
 * Holds plain bytes and a compressed container side by side and turns either into the other.
 * Decoding starts at the container's outermost layer and feeds each layer's output to the next
 * round; the plain buffer is swapped only once the innermost bytes are out. Encoding runs the
 * recipe's steps over the plain bytes, leaves those untouched and replaces the container. A
 * container size above 0 marks an owned copy; a borrowed container keeps size 0, so its source
 * must stay alive while it is decoded.
 */
#include "file/cmp_buffer.h"

#include <cctype>
#include <cstring>

#include "core/memory/heap.h"
#include "file/cmp_codec.h"

namespace Zant::Core {
namespace {

// A crafted container could decode to itself; real ones nest a few deep.
constexpr int kMaxLayers = 64;

uint8_t* CopyBlock(const void* source, uint32_t count) {
    uint8_t* block = Cmp::AllocBlock(count);
    if (block) std::memcpy(block, source, count);
    return block;
}

// The layer types decode() peels.
bool IsPeeled(uint32_t type) {
    // Layers of lz4 and lzma, which encode() can write, stop decode() with false.
    return type == kCmpRle || type == kCmpLzWindow || type == kCmpHuffman || type == kCmpLzVariant ||
           type == kCmpZlib;
}

// `word` must be lower case, as only `text` is folded. A shorter text mismatches at its
// terminator, so nothing behind it is read.
bool StartsWithWord(const char* text, const char* word) {
    for (; *word; ++text, ++word) {
        if (std::tolower(static_cast<unsigned char>(*text)) != *word) return false;
    }
    return true;
}

bool IsDigit(char c, char low, char high) { return c >= low && c <= high; }

// One step of a recipe; `length` is 0 when the text names none.
struct RecipeStep {
    Cmp::EncodeStep step;
    size_t length;
};

RecipeStep ParseRecipeStep(const char* text) {
    if (StartsWithWord(text, "lzma")) {
        const bool level = IsDigit(text[4], '0', '9');
        return {{kCmpLzma, level ? text[4] - '0' : 5}, level ? 5u : 4u};
    }
    // The longer name is tried first: otherwise "lz4hc" would read as lz4, then H for Huffman,
    // then a C that drops the work.
    if (StartsWithWord(text, "lz4hc")) return {{kCmpLz4, 5}, 5};
    if (StartsWithWord(text, "lz4")) return {{kCmpLz4, -1}, 3};
    switch (std::tolower(static_cast<unsigned char>(text[0]))) {
        case 'h': return {{kCmpHuffman}, 1};
        case 'r': return {{kCmpRle}, 1};
        case 's':
            if (text[1] == '2') return {{kCmpLzVariant}, 2};
            return {{kCmpLzWindow}, 1};
        case 'z':
            // "Z0" is not a level: it gives Z at the default level, and the 0 left over then
            // empties the output.
            if (IsDigit(text[1], '1', '9')) return {{kCmpZlib, text[1] - '0'}, 2};
            return {{kCmpZlib, -1}, 1};
        default: return {{0}, 0};
    }
}

}  // namespace

CCmpBuffer::CCmpBuffer(const void* source, uint32_t count, uint32_t extent) {
    if (!source) return;
    if (count == 0) {
        const size_t readable = extent > 0 ? extent : SIZE_MAX;
        if (Cmp::StartsWithMagic(source, readable)) {
            mContainerData = static_cast<const uint8_t*>(source);
            mContainerExtent = readable;
        }
        return;
    }
    mPlainData = CopyBlock(source, count);
    // The size is set only when the copy exists, so a failed allocation leaves an empty plain
    // side.
    if (mPlainData) mPlainSize = count;
    if (!Cmp::StartsWithMagic(source, count)) return;
    mContainerData = CopyBlock(source, count);
    if (mContainerData) mContainerSize = mContainerExtent = count;
}

CCmpBuffer::~CCmpBuffer() {
    MemFree(mPlainData);
    releaseContainer();
}

void CCmpBuffer::releaseContainer() {
    if (mContainerSize > 0) MemFree(const_cast<uint8_t*>(mContainerData));
    mContainerData = nullptr;
    mContainerSize = 0;
    mContainerExtent = 0;
}

bool CCmpBuffer::decodeLayers(uint8_t** result, uint32_t* resultSize) const {
    if (!mContainerData) return false;
    const uint8_t* data = mContainerData;
    size_t available = mContainerExtent;
    uint8_t* decoded = nullptr;  // the previous layer's output
    for (int depth = 0; depth < kMaxLayers; ++depth) {
        Cmp::Layer layer;
        uint8_t* next = nullptr;
        const bool ok = Cmp::ParseLayer(data, available, &layer) && IsPeeled(layer.type) &&
                        (next = Cmp::AllocBlock(layer.unpackedSize)) != nullptr &&
                        Cmp::DecodePayload(layer, next, layer.unpackedSize);
        // `layer.payload` points into `decoded` from the second round on, so this block can go
        // only after DecodePayload has run.
        MemFree(decoded);
        if (!ok) {
            MemFree(next);
            return false;
        }
        decoded = next;
        data = next;
        available = layer.unpackedSize;
        // Only the magic tells a further layer from plain data. For two stacked layers, depth 0
        // yields a container and depth 1 returns the result.
        if (!Cmp::StartsWithMagic(next, available)) {
            *result = next;
            *resultSize = layer.unpackedSize;
            return true;
        }
    }
    MemFree(decoded);
    return false;
}

bool CCmpBuffer::decode() {
    uint8_t* result = nullptr;
    uint32_t size = 0;
    if (!decodeLayers(&result, &size)) return false;
    MemFree(mPlainData);
    mPlainData = result;
    mPlainSize = size;
    return true;
}

bool CCmpBuffer::decode(void* destination, uint32_t capacity) {
    if (!destination) return decode();
    uint8_t* result = nullptr;
    uint32_t size = 0;
    if (!decodeLayers(&result, &size)) return false;
    // The outer header gives only the size of the next layer in, so the fit is known only after a
    // full decode.
    if (size > capacity) {
        MemFree(result);
        return false;
    }
    std::memcpy(destination, result, size);
    // The plain side keeps the result as well, so that its size and data
    // stay one pair (encode reads them).
    MemFree(mPlainData);
    mPlainData = result;
    mPlainSize = size;
    return true;
}

// The old container goes first, so even a null or empty recipe clears it.
bool CCmpBuffer::encode(const char* recipe) {
    releaseContainer();
    if (!recipe || *recipe == '\0') return false;
    const uint8_t* input = mPlainData;
    uint32_t inputSize = mPlainSize;
    uint8_t* intermediate = nullptr;  // the previous step's layer
    // "RH" turns the plain bytes into a run-length layer, then wraps that in a Huffman layer,
    // which becomes the container.
    for (const char* text = recipe; *text != '\0';) {
        const RecipeStep parsed = ParseRecipeStep(text);
        if (parsed.length == 0) {
            // A character that names no step empties the output: the work so
            // far is dropped and the next step starts from nothing.
            MemFree(intermediate);
            intermediate = nullptr;
            input = nullptr;
            inputSize = 0;
            ++text;
            continue;
        }
        uint8_t* layer = nullptr;
        uint32_t layerSize = 0;
        const bool ok = Cmp::EncodeNewLayer(parsed.step, input, inputSize, &layer, &layerSize);
        // `input` may point into this block, so it is freed only after the step has read it. The
        // plain data are never held in `intermediate` and so survive.
        MemFree(intermediate);
        if (!ok) return false;
        intermediate = layer;
        input = layer;
        inputSize = layerSize;
        text += parsed.length;
    }
    if (!intermediate) return false;  // the last step's output is empty
    mContainerData = intermediate;
    mContainerSize = mContainerExtent = inputSize;
    return true;
}

}  // namespace Zant::Core
