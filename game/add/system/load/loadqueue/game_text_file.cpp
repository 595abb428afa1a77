#include "game/add/system/load/loadqueue/game_text_file.h"

#include <cstdint>
#include <cstdio>

#include "file/file_handle.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"

namespace {

constexpr const char* kLanguageCodes[6] = {"EN", "JP", "FR", "KO", "TW", "CN"};

// The newest file's bytes; the list points into them.
uint8_t* g_GameTextBuffer = nullptr;

}  // namespace

bool gGetGameStringPath(const stcLanguageInfo* info, char* path, size_t capacity) {
    // A language outside 0-5 reads the English file, as the database does.
    const bool known = info->mTextLanguage < 6;
    const char* folder = known ? info->mFolder : gFileLanguageFolder(info->mTextLanguage);
    const char* code = kLanguageCodes[gFileTextLanguage(info->mTextLanguage)];
    const int written = std::snprintf(path, capacity, "%s%s_GameString.dat", folder, code);
    return written > 0 && size_t(written) < capacity;
}

namespace {

// Reads and checks the file of the current text language; the bytes are the
// caller's. Null (said on the error stream) when it cannot be had.
uint8_t* ReadGameTextFile(uint32_t* size, const char* outcome) {
    char path[160];
    if (!gGetGameStringPath(gGetLanguageInfo(), path, sizeof path)) {
        std::fprintf(stderr, "game text: the game-string path of the text language is too long; %s\n", outcome);
        return nullptr;
    }
    Zant::File::CFileHandlePtr file = tovOpenFile(path);
    if (file) Zant::File::WaitFileIdle(file.get());
    if (!file || file->error() != 0 || file->size() == 0) {
        std::fprintf(stderr, "game text: \"%s\" cannot be read; %s\n", path, outcome);
        return nullptr;
    }
    *size = file->size();
    auto* buffer = static_cast<uint8_t*>(tovMemAlloc(*size, 16, __FILE__, __LINE__));
    if (buffer == nullptr || !file->read(buffer, 0, *size, Zant::File::kFileModeSync) || file->error() != 0) {
        std::fprintf(stderr, "game text: \"%s\" cannot be read; %s\n", path, outcome);
        tovMemFree(buffer);
        return nullptr;
    }
    // The game cannot run on damaged texts: the caller decides.
    if (const char* fault = gFindGameTextFault(buffer, *size)) {
        std::fprintf(stderr, "game text: \"%s\" is damaged: %s; %s\n", path, fault, outcome);
        tovMemFree(buffer);
        return nullptr;
    }
    return buffer;
}

void BindGameText(uint8_t* buffer, uint32_t size) {
    gLoadGameText(buffer, size);
    tovMemFree(g_GameTextBuffer);
    g_GameTextBuffer = buffer;
}

}  // namespace

bool gLoadGameTextFile() {
    g_GameText.mRelease();
    uint32_t size = 0;
    uint8_t* buffer = ReadGameTextFile(&size, "no game text is loaded");
    if (buffer == nullptr) return false;
    BindGameText(buffer, size);
    return true;
}

bool gReplaceGameTextFile() {
    uint32_t size = 0;
    uint8_t* buffer = ReadGameTextFile(&size, "the texts loaded before stay");
    if (buffer == nullptr) return false;
    BindGameText(buffer, size);
    return true;
}
