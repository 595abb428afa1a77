// Glyph font files from outside bytes: the header and table are read, the
// font takes its table (no device: the atlas is not made), every glyph is
// looked up and placed, and texts — fixed ones and the input's own bytes —
// are measured and laid out in both encodings and both layouts, wrapped and
// with dash joining.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/moji_font.h"

namespace {

using namespace Zant::Framework::GraUtil;

// Says which promise broke before stopping, so a finding reads plainly.
[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

int32_t Callback(uint64_t code, float*, float*, float*, float* width, float*, bool, const char** cursor) {
    if (code == 0x0B41) *width = 3;
    if ((code & 0xFF00) == 0x0B00 && **cursor != 0) ++*cursor;
    return code == 'Z' ? 5 : 0;
}

void LayOut(CMojiTextContext& context, const char* text) {
    context.measureString(text);
    context.x = context.y = 0;
    context.drawString(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // A copy of exactly the input's size, so that a read past it shows.
    const std::vector<uint8_t> bytes(data, data + size);
    stcMojiFontFile file{};
    if (!ReadMojiFontFile(bytes.data(), bytes.size(), &file)) return 0;
    if (file.table + file.tableSize > bytes.data() + bytes.size() ||
        file.image + file.imageSize != bytes.data() + bytes.size()) {
        Broken("the parts lie outside the file");
    }

    CMojiFont font;
    if (!font.loadTable(file)) return 0;
    font.loaded = 1;
    bool sorted = true;
    for (uint32_t i = 1; i < font.glyphCount; ++i) {
        sorted = sorted && font.getGlyph(static_cast<int32_t>(i - 1))->code < font.getGlyph(static_cast<int32_t>(i))->code;
    }
    for (uint32_t i = 0; i < font.glyphCount && i < 4096; ++i) {
        const CMojiFont::stcGlyph* glyph = font.getGlyph(static_cast<int32_t>(i));
        const int32_t found = font.findGlyph(glyph->code);
        // An unsorted table finds what it finds; a sorted one every code.
        if (sorted && found != static_cast<int32_t>(i)) Broken("a sorted table misses a code");
        int32_t x, y, page;
        font.getGlyphCell(static_cast<int32_t>(i), &x, &y, &page);
        (void)page;  // any number: a page the font lacks is not drawn
        if (x < 0 || y < 0 || x >= font.textureWidth || y >= font.textureHeight) {
            Broken("a cell outside the page");
        }
    }

    // The image's bytes as a text (up to a terminating 0 of our own).
    std::vector<char> text(file.image, file.image + std::min<size_t>(file.imageSize, 4096));
    text.push_back(0);

    CMojiTextContext context(&font);
    context.clipRight = 200;
    context.glyphCallback = &Callback;
    for (uint8_t encoding = 0; encoding < 2; ++encoding) {
        context.shiftJis = encoding;
        for (int16_t proportional = 0; proportional < 2; ++proportional) {
            context.proportional = proportional;
            context.wrapMode = proportional + 1;
            LayOut(context, "ab\ncde\xE3\x83\xBC\xE3\x83\xBC\xE2\x94\x80\xE2\x94\x80");
            LayOut(context, "\x84\x9F\x84\x9F\x81\x5B\x81\x5B\x82\xA0Z\x0B" "A\x0B");
            LayOut(context, "\xE3\x81");
            LayOut(context, text.data());
        }
    }
    return 0;
}
