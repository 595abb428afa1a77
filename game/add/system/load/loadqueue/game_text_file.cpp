#include "game/add/system/load/loadqueue/game_text_file.h"

#include <cstdint>
#include <cstdio>

#include "file/file_handle.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/system/language_info.h"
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

bool gLoadGameTextFile() {
    g_GameText.mRelease();
    char path[160];
    if (!gGetGameStringPath(gGetLanguageInfo(), path, sizeof path)) {
        std::fprintf(stderr, "game text: the game-string path of the text language is too long\n");
        return false;
    }
    Zant::File::CFileHandlePtr file = tovOpenFile(path);
    if (file) Zant::File::WaitFileIdle(file.get());
    if (!file || file->error() != 0 || file->size() == 0) {
        std::fprintf(stderr, "game text: \"%s\" cannot be read; no game text is loaded\n", path);
        return false;
    }
    const uint32_t size = file->size();
    auto* buffer = static_cast<uint8_t*>(tovMemAlloc(size, 16, __FILE__, __LINE__));
    if (buffer == nullptr || !file->read(buffer, 0, size, Zant::File::kFileModeSync) || file->error() != 0) {
        std::fprintf(stderr, "game text: \"%s\" cannot be read; no game text is loaded\n", path);
        tovMemFree(buffer);
        return false;
    }
    // The game cannot run on damaged texts: the caller stops it.
    if (const char* fault = gFindGameTextFault(buffer, size)) {
        std::fprintf(stderr, "game text: \"%s\" is damaged: %s; no game text is loaded\n", path, fault);
        tovMemFree(buffer);
        return false;
    }
    gLoadGameText(buffer, size);
    tovMemFree(g_GameTextBuffer);
    g_GameTextBuffer = buffer;
    return true;
}
