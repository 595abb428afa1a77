// Glyph tables ("font.ffm") from outside bytes: the input becomes the entry
// of a font archive, which every slot loads; then the codes the table holds
// and a few others are looked up and placed in every text language.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "tisk_fuzz.h"

namespace {

uint32_t g_Language = 0;
uint32_t Language() { return g_Language; }

void Put(std::vector<uint8_t>* bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) (*bytes)[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A version-2 archive of one entry, "font.ffm", holding the input.
std::vector<uint8_t> FontArchive(const uint8_t* data, size_t size) {
    static const char kName[] = "font.ffm";
    // Sized once and filled in place: GCC 12 sees a false out-of-bounds copy
    // in a vector insert of the input under the thread sanitizer.
    std::vector<uint8_t> bytes(28 + size, 0);
    Put(&bytes, 4, 2, 2);
    Put(&bytes, 6, 1, 2);
    if (size > 0) std::memcpy(bytes.data() + 28, data, size);
    const size_t block = bytes.size();
    bytes.resize(block + 10 + sizeof(kName), 0);
    Put(&bytes, block, sizeof(kName) - 1, 2);
    Put(&bytes, block + 2, 28, 4);
    Put(&bytes, block + 6, uint32_t(size), 4);
    std::memcpy(bytes.data() + block + 10, kName, sizeof(kName));
    Put(&bytes, 16, uint32_t(block - 28), 4);
    Put(&bytes, 20, uint32_t(bytes.size() - block), 4);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    tiskfuzz::StartFileSystem();
    tovSetTextLanguageQuery(Language);
    const std::vector<uint8_t> archiveBytes = FontArchive(data, size);
    const std::string path = tiskfuzz::WriteInput("font.dat", archiveBytes.data(), archiveBytes.size());
    clsFileArchivePtr archive(new clsFile_Archive);
    if (!archive || !archive->mOpen(path.c_str())) return 0;

    clsFont_ffm font;
    for (int32_t slot = 0; slot < kFontSlotCount; ++slot) font.mLoad(slot, archive);
    // The layout comes from the input too, zero and negative values included.
    const int32_t perRow = size > 1 ? int8_t(data[size - 1]) : 51;
    const int32_t rows = size > 2 ? int8_t(data[size - 2]) : 25;
    font.mSetPageLayout(perRow, rows);

    std::vector<uint32_t> codes = {0, 0x41000000, 0xE3818200, 0xFFFFFFFF};
    for (size_t at = 16; at + 4 <= size && codes.size() < 64; at += 4) {
        codes.push_back(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                        uint32_t(data[at + 3]) << 24);
    }
    volatile int32_t sink = 0;
    for (uint32_t language = 0; language <= 6; ++language) {
        g_Language = language;
        for (uint32_t code : codes) {
            sink = sink + font.mFindGlyph(code, language) + font.mFindGlyphAnyLanguage(code);
            stcGlyphCell cell = {};
            if (font.mLocateGlyph(code, &cell)) {
                if (cell.width <= 0 || cell.u < 0 || cell.u + cell.width > kGlyphPageWidth) __builtin_trap();
                sink = sink + cell.page + cell.v;
            }
        }
    }
    // A table whose count overruns the entry is never taken.
    if (font.mHasTable(0) && kFfmHeaderSize + 4ull * uint32_t(font.mGetGlyphCount(0)) > size) __builtin_trap();
    font.mReloadTable(1);
    font.release();
    return 0;
}
