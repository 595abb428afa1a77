// capgrab FILE X Y W H   Reads a picture the game captured (a binary PPM,
//                        as an input script's capture line writes it) and
//                        prints the mean colour of a rectangle given in the
//                        game's 960 x 544 screen, scaled to the picture's
//                        size, and the mean colour of the rest of the
//                        picture: "region R G B rest R G B". Exit 0 when
//                        read, 1 when the file cannot be read or is no
//                        whole PPM of 8 bits a channel (named on standard
//                        error), 2 on bad use.
// capgrab --png FILE OUT Writes the captured picture to OUT as a PNG of the
//                        game's 960 x 544 screen (the picture scaled to that
//                        size, nearest pixel), for the runs' screenshots: so
//                        a picture is always what a run showed. Exit 0 when
//                        written, 1 when read or written in part.

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// The next number of the PPM head, after white space and comments.
bool HeadNumber(std::FILE* file, long* value) {
    int c = std::fgetc(file);
    for (;;) {
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = std::fgetc(file);
        if (c != '#') break;
        while (c != '\n' && c != EOF) c = std::fgetc(file);
    }
    if (c < '0' || c > '9') return false;
    long number = 0;
    while (c >= '0' && c <= '9') {
        number = number * 10 + (c - '0');
        if (number > 1000000) return false;
        c = std::fgetc(file);
    }
    // One white space character ends the number (and, after the maximum, the head).
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    *value = number;
    return true;
}

bool ReadPicture(const char* path, Picture* picture, std::string* error) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    long width = 0, height = 0, maximum = 0;
    char magic[2] = {};
    bool ok = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'P' && magic[1] == '6';
    if (!ok) *error = "not a binary PPM (P6)";
    if (ok && !(HeadNumber(file, &width) && HeadNumber(file, &height) && HeadNumber(file, &maximum))) {
        ok = false;
        *error = "a damaged PPM head";
    }
    if (ok && (width <= 0 || height <= 0 || width > 16384 || height > 16384 || maximum != 255)) {
        ok = false;
        *error = "a size or depth out of range";
    }
    if (ok) {
        picture->width = static_cast<int>(width);
        picture->height = static_cast<int>(height);
        picture->rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        if (std::fread(picture->rgb.data(), 1, picture->rgb.size(), file) != picture->rgb.size()) {
            ok = false;
            *error = "shorter than its size";
        }
    }
    std::fclose(file);
    return ok;
}

bool ParseInt(const char* text, int* value) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < -100000 || number > 100000) return false;
    *value = static_cast<int>(number);
    return true;
}

void PutU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(std::vector<unsigned char>& out, const char type[4], const std::vector<unsigned char>& body) {
    PutU32(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

// The picture at 960 x 544 as a PNG: RGB rows, each led by its filter byte
// (0: none), deflated.
bool WritePng(const Picture& picture, const char* path) {
    constexpr int kWidth = 960;
    constexpr int kHeight = 544;
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(kHeight) * (1 + 3 * kWidth));
    for (int y = 0; y < kHeight; ++y) {
        raw.push_back(0);
        const int sy = static_cast<int>((y + 0.5) * picture.height / kHeight);
        for (int x = 0; x < kWidth; ++x) {
            const int sx = static_cast<int>((x + 0.5) * picture.width / kWidth);
            const unsigned char* pixel = &picture.rgb[(static_cast<size_t>(sy) * picture.width + sx) * 3];
            raw.insert(raw.end(), pixel, pixel + 3);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> png(kSignature, kSignature + 8);
    std::vector<unsigned char> header;
    PutU32(header, kWidth);
    PutU32(header, kHeight);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--png") == 0) {
        Picture picture;
        std::string error;
        if (!ReadPicture(argv[2], &picture, &error)) {
            std::fprintf(stderr, "capgrab: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        if (!WritePng(picture, argv[3])) {
            std::fprintf(stderr, "capgrab: %s cannot be written\n", argv[3]);
            return 1;
        }
        return 0;
    }
    int rect[4] = {};
    if (argc != 6 || !ParseInt(argv[2], &rect[0]) || !ParseInt(argv[3], &rect[1]) || !ParseInt(argv[4], &rect[2]) ||
        !ParseInt(argv[5], &rect[3])) {
        std::fprintf(stderr, "usage: capgrab FILE X Y W H | capgrab --png FILE OUT\n");
        return 2;
    }
    Picture picture;
    std::string error;
    if (!ReadPicture(argv[1], &picture, &error)) {
        std::fprintf(stderr, "capgrab: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const double sx = picture.width / 960.0;
    const double sy = picture.height / 544.0;
    const int x0 = static_cast<int>(rect[0] * sx);
    const int y0 = static_cast<int>(rect[1] * sy);
    const int x1 = static_cast<int>((rect[0] + rect[2]) * sx);
    const int y1 = static_cast<int>((rect[1] + rect[3]) * sy);
    double in[3] = {0, 0, 0};
    double out[3] = {0, 0, 0};
    long inCount = 0;
    long outCount = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* pixel = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            // A margin of two pixels keeps the region's scaled edges out of both sums.
            const bool inside = x >= x0 + 2 && x < x1 - 2 && y >= y0 + 2 && y < y1 - 2;
            const bool outside = x < x0 - 2 || x >= x1 + 2 || y < y0 - 2 || y >= y1 + 2;
            if (inside) {
                for (int c = 0; c < 3; ++c) in[c] += pixel[c];
                ++inCount;
            } else if (outside) {
                for (int c = 0; c < 3; ++c) out[c] += pixel[c];
                ++outCount;
            }
        }
    }
    if (inCount == 0 || outCount == 0) return 2;
    std::printf("region %.0f %.0f %.0f rest %.0f %.0f %.0f\n", in[0] / inCount, in[1] / inCount, in[2] / inCount,
                out[0] / outCount, out[1] / outCount, out[2] / outCount);
    return 0;
}
