// capgrab FILE X Y W H   Reads a picture the game captured (a binary PPM,
//                        as an input script's capture line writes it) and
//                        prints the mean colour of a rectangle given in the
//                        game's 960 x 544 screen, scaled to the picture's
//                        size, and the mean colour of the rest of the
//                        picture: "region R G B rest R G B". Exit 0 when
//                        read, 1 when the file cannot be read or is no
//                        whole PPM of 8 bits a channel (named on standard
//                        error), 2 on bad use.

#include <cerrno>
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

}  // namespace

int main(int argc, char** argv) {
    int rect[4] = {};
    if (argc != 6 || !ParseInt(argv[2], &rect[0]) || !ParseInt(argv[3], &rect[1]) || !ParseInt(argv[4], &rect[2]) ||
        !ParseInt(argv[5], &rect[3])) {
        std::fprintf(stderr, "usage: capgrab FILE X Y W H\n");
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
