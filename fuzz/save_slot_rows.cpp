// Slot rows of the save list composed from outside bytes: up to three slot
// headers as a scan reads them from the files (transform undone, any magic
// taken as valid), and the game texts the rows use as formats, each from
// the bytes after the headers (split at zero bytes). Every row's title,
// chapter line and detail, and the page counter, are composed and read to
// their terminators, so a format or field that overruns a buffer is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/add/task/savetask/save_window_list.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/savedata/save_files.h"

namespace {

volatile size_t g_Sink = 0;

constexpr uint32_t kFormatTexts[] = {80743, 80751, 80752, 80753, 111030, 500004, 500007, 500032, 600001};

void AppendU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A game-string file of the texts, in the order of their ids.
std::vector<uint8_t> TextFile(const std::vector<std::vector<uint8_t>>& texts) {
    std::vector<uint8_t> file = {static_cast<uint8_t>(texts.size()), 0, 0xA5, 0xA5};
    uint32_t offset = static_cast<uint32_t>(12 * texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        AppendU32(&file, kFormatTexts[i]);
        AppendU32(&file, 0);
        AppendU32(&file, offset);
        offset += static_cast<uint32_t>(texts[i].size() + 1);
    }
    for (const std::vector<uint8_t>& text : texts) {
        file.insert(file.end(), text.begin(), text.end());
        file.push_back(0);
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static stcSaveListData records[3];
    static clsSaveWindowList list;
    list.mReset();
    list.mRowsVisible = 3;
    size_t used = 0;
    for (int32_t i = 0; i < 3 && size - used >= sizeof(stcSaveHeader); ++i) {
        records[i] = {};
        std::memcpy(&records[i].mHeader, data + used, sizeof(stcSaveHeader));
        gDecodeSaveHeader(&records[i].mHeader);
        records[i].mStatus = data[used] & 1;
        records[i].mSlot = data[used + 1] % 101;
        used += sizeof(stcSaveHeader);
        list.mAppend(&records[i]);
    }
    std::vector<std::vector<uint8_t>> texts(std::size(kFormatTexts));
    for (size_t t = 0; t < texts.size() && used < size; ++t) {
        while (used < size && data[used] != 0) texts[t].push_back(data[used++]);
        ++used;
    }
    const std::vector<uint8_t> file = TextFile(texts);
    gLoadGameText(file.data(), file.size());
    list.mTotal = list.mCount;
    for (int32_t index = -1; index <= list.mCount; ++index) {
        stcSaveSlotRowTexts row;
        gComposeSaveSlotRow(list, index, &row);
        g_Sink = g_Sink + std::strlen(row.mTitle) + std::strlen(row.mChapter) + std::strlen(row.mDetail);
        list.mCursor = index;
        char counter[128];
        gComposeSaveListCounter(list, counter, sizeof counter);
        g_Sink = g_Sink + std::strlen(counter);
    }
    gLoadGameText(nullptr, 0);
    return 0;
}
