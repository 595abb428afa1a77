// An independent check of the code tables against the system's iconv (the
// C library's code page 932 and JIS X 0213 converters), when the iconv
// program is installed: the rules applied to what iconv gives name 7,769
// codes and 7,766 code points, and the tables hold exactly those mappings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/wrap/tisk/common/tov_code.h"
#include "tests/fixtures/file_fixtures.h"

namespace {

constexpr int kCells = 94;

bool HasIconv(const char* encoding) {
    const std::string command =
        std::string("printf 'A' | iconv -f ") + encoding + " -t UTF-32LE >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Each code's bytes on a line of their own between '<' and '>', so a
// sequence iconv drops leaves an empty line and one it cuts shows as more
// than one character.
std::vector<std::vector<uint32_t>> Convert(const fixtures::TempFolder& folder, const char* encoding,
                                           const std::vector<std::string>& sequences) {
    std::vector<uint8_t> input;
    for (const std::string& bytes : sequences) {
        input.push_back('<');
        input.insert(input.end(), bytes.begin(), bytes.end());
        input.push_back('>');
        input.push_back('\n');
    }
    const std::string in = folder.file("in.txt");
    const std::string out = folder.file("out.txt");
    fixtures::WriteFileBytes(in, input);
    const std::string command =
        std::string("iconv -c -f ") + encoding + " -t UTF-32LE '" + in + "' > '" + out + "' 2>/dev/null";
    (void)std::system(command.c_str());  // -c ends with 1 when it dropped something
    const std::vector<uint8_t> output = fixtures::ReadFileBytes(out);

    std::vector<std::vector<uint32_t>> lines(1);
    for (size_t i = 0; i + 4 <= output.size(); i += 4) {
        const uint32_t c = uint32_t(output[i]) | uint32_t(output[i + 1]) << 8 | uint32_t(output[i + 2]) << 16 |
                           uint32_t(output[i + 3]) << 24;
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    lines.pop_back();
    // Strip the brackets; a line that lost them is unusable.
    for (std::vector<uint32_t>& line : lines) {
        if (line.size() >= 2 && line.front() == '<' && line.back() == '>') {
            line = std::vector<uint32_t>(line.begin() + 1, line.end() - 1);
        } else {
            line = {0xFFFFFFFF, 0xFFFFFFFF};
        }
    }
    return lines;
}

std::string ShiftJisBytes(int row, int cell) {
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = row % 2 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

uint16_t Jis(int row, int cell) { return static_cast<uint16_t>((row + 0x20) << 8 | (cell + 0x20)); }

bool Excluded(uint32_t p) {
    struct Range {
        uint32_t first;
        uint32_t last;
    } static constexpr kRanges[] = {
        {0x2047, 0x2047}, {0x2051, 0x2051}, {0x23BE, 0x23CC}, {0x23CE, 0x23CE}, {0x24EB, 0x24FE},
        {0x2616, 0x2617}, {0x2934, 0x2935}, {0x2985, 0x2986}, {0x29BF, 0x29BF}, {0x29FA, 0x29FB},
        {0x303B, 0x303D}, {0x3095, 0x3096}, {0x309F, 0x30A0}, {0x30FF, 0x30FF}, {0x31F0, 0x31FF},
        {0x3251, 0x325F}, {0x32B1, 0x32BF}, {0x4FF1, 0x4FF1}, {0x525D, 0x525D}, {0xFA30, 0xFA3A},
        {0xFE45, 0xFE46},
    };
    for (const Range& r : kRanges) {
        if (p >= r.first && p <= r.last) return true;
    }
    return false;
}

TEST(CodeTableCheck, TheTablesAgreeWithTheRulesAsTheSystemsIconvGivesThem) {
    if (!HasIconv("CP932") || !HasIconv("EUC-JISX0213")) GTEST_SKIP() << "no iconv with CP932 and EUC-JISX0213";
    fixtures::TempFolder folder;

    std::vector<std::string> cp932;
    for (int row = 1; row <= 84; ++row) {
        for (int cell = 1; cell <= kCells; ++cell) cp932.push_back(ShiftJisBytes(row, cell));
    }
    std::vector<std::string> jisx0213;
    for (int row = 1; row <= 15; ++row) {
        for (int cell = 1; cell <= kCells; ++cell) {
            jisx0213.push_back({static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0)});
        }
    }
    const auto cp932Out = Convert(folder, "CP932", cp932);
    const auto jisx0213Out = Convert(folder, "EUC-JISX0213", jisx0213);
    ASSERT_EQ(cp932Out.size(), cp932.size());
    ASSERT_EQ(jisx0213Out.size(), jisx0213.size());

    // The rules, applied to what iconv says.
    std::vector<uint32_t> expected(kTovCodeTableSize, 0);
    for (uint32_t b = 0x01; b <= 0x7E; ++b) expected[b] = b;
    for (uint32_t b = 0xA1; b <= 0xDF; ++b) expected[b] = 0xFF61 + (b - 0xA1);
    for (int row = 1; row <= 84; ++row) {
        for (int cell = 1; cell <= kCells; ++cell) {
            const std::vector<uint32_t>& line = cp932Out[size_t((row - 1) * kCells + cell - 1)];
            const bool single = line.size() == 1 && line[0] >= 0x80 && !(line[0] >= 0xFF61 && line[0] <= 0xFF9F);
            if (!single) continue;
            if (row == 13) {
                bool kept = true;
                for (int c : {80, 81, 82, 84, 85, 86, 87, 90, 91, 92}) kept = kept && c != cell;
                if (!kept) {
                    expected[Jis(row, cell)] = 0xFFFFFFFF;  // stays unmapped, JIS X 0213 or not
                    continue;
                }
            }
            expected[Jis(row, cell)] = line[0];
        }
    }
    for (int row = 1; row <= 15; ++row) {
        for (int cell = 1; cell <= kCells; ++cell) {
            uint32_t& entry = expected[Jis(row, cell)];
            if (entry != 0) continue;
            const std::vector<uint32_t>& line = jisx0213Out[size_t((row - 1) * kCells + cell - 1)];
            if (line.size() != 1) continue;
            // The C library gives the full-width white parentheses for 1-2-54
            // and 1-2-55; EUC-JIS-2004 maps them to U+2985 and U+2986.
            uint32_t p = line[0];
            if (row == 2 && cell == 54) p = 0x2985;
            if (row == 2 && cell == 55) p = 0x2986;
            if (p >= 0x80 && p < 0x10000 && !Excluded(p)) entry = p;
        }
    }
    for (uint32_t& entry : expected) {
        if (entry == 0xFFFFFFFF) entry = 0;
    }

    size_t mapped = 0;
    std::map<uint32_t, uint32_t> inverse;
    for (uint32_t jis = 0; jis < kTovCodeTableSize; ++jis) {
        if (expected[jis] == 0) continue;
        ++mapped;
        inverse.emplace(expected[jis], jis);  // the lowest code stays
    }
    EXPECT_EQ(mapped, 7769u);
    EXPECT_EQ(inverse.size(), 7766u);

    size_t held = 0;
    for (uint32_t jis = 0; jis < kTovCodeTableSize; ++jis) {
        held += g_TovJisToUnicodeTable[jis] != 0;
        EXPECT_EQ(g_TovJisToUnicodeTable[jis], expected[jis]) << "JIS 0x" << std::hex << jis;
    }
    EXPECT_EQ(held, mapped);
    for (uint32_t p = 0; p < kTovCodeTableSize; ++p) {
        const auto found = inverse.find(p);
        EXPECT_EQ(g_TovUnicodeToJisTable[p], found == inverse.end() ? 0u : found->second) << "U+" << std::hex << p;
    }
}

}  // namespace
