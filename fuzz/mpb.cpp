// MPB pictures from outside bytes: the picture is parsed into blocks of a
// few row counts, and its map laid out into vertex memory of exactly the
// size a draw needs (no device: no texture is made, nothing is drawn), with
// the placement and gradient taken from the input's last bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/mpb.h"

namespace {

using namespace Zant::Framework::GraUtil;

// Says which promise broke before stopping, so a finding reads plainly.
[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t last = size > 0 ? data[size - 1] : 0;
    for (uint32_t rows : {uint32_t{kMpbLoaderRows}, uint32_t{last} + 1u}) {
        Zant::Core::intrusive_ptr<CMpbDrawBase> base(new CMpbDrawBase);
        if (!base || !base->parse(bytes.data(), bytes.size(), rows)) continue;
        if (base->rowsPerBlock == 0 || base->blockCount == 0) Broken("a picture without blocks");
        // Every block the decoder made must be there and whole.
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < base->blockCount; ++i) {
            const uint8_t* block = base->block(i);
            if (!block) Broken("a missing block");
            sum = static_cast<uint8_t>(sum + block[0] + block[size_t{base->rowsPerBlock} * base->pitch - 1]);
        }
        std::vector<uint8_t> vertices(size_t{base->mapWidth} * base->mapHeight * kMpbBytesPerCell);
        CMpbDrawParam p = CMpbDrawParam::defaults();
        p.angle = static_cast<float>(last);
        p.gradient = static_cast<int8_t>(static_cast<int>(last % 11) - 5);
        p.offsetX = static_cast<float>(static_cast<int8_t>(last));
        const uint32_t cells = base->draw(&p, vertices.empty() ? nullptr : vertices.data());
        if (cells > uint32_t{base->mapWidth} * base->mapHeight) Broken("more cells drawn than the map has");
    }
    return 0;
}
