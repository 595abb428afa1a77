// xshot TITLE FILE   Writes the shown window titled TITLE to FILE as a PNG
//                    picture of the game's 960 x 544 screen (the window's
//                    pixels scaled to that size, nearest texel). Exit 0 when
//                    written, 1 when no such window is shown or the file
//                    cannot be written, 2 on bad use.
//
// The end-to-end runs take their screenshots with it (the README's pictures
// among them), so that a picture is always what a run showed.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/x_windows.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 544;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    PutU32(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

// RGB rows, each led by its filter byte (0: none), deflated.
bool Png(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& out) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(kHeight) * (1 + 3 * kWidth));
    for (int y = 0; y < kHeight; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<long>(y) * 3 * kWidth,
                   rgb.begin() + static_cast<long>(y + 1) * 3 * kWidth);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutU32(header, kWidth);
    PutU32(header, kHeight);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xshot TITLE FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xshot: no display\n");
        return 2;
    }
    XSetErrorHandler(xtools::IgnoreErrors);
    const std::vector<Window> windows = xtools::ShownWindows(display, argv[1]);
    XWindowAttributes attributes;
    if (windows.empty() || !XGetWindowAttributes(display, windows.front(), &attributes) || attributes.width <= 0 ||
        attributes.height <= 0) {
        XCloseDisplay(display);
        return 1;
    }
    XImage* image = XGetImage(display, windows.front(), 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return 1;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        const int sy = static_cast<int>((y + 0.5) * attributes.height / kHeight);
        for (int x = 0; x < kWidth; ++x) {
            const int sx = static_cast<int>((x + 0.5) * attributes.width / kWidth);
            const unsigned long pixel = XGetPixel(image, sx, sy);
            uint8_t* out = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            out[0] = static_cast<uint8_t>((pixel & image->red_mask) * 255 / image->red_mask);
            out[1] = static_cast<uint8_t>((pixel & image->green_mask) * 255 / image->green_mask);
            out[2] = static_cast<uint8_t>((pixel & image->blue_mask) * 255 / image->blue_mask);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    std::vector<uint8_t> png;
    if (!Png(rgb, png)) return 1;
    FILE* file = std::fopen(argv[2], "wb");
    if (!file) return 1;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
