/*
 * Keeps the active language's folder and code, copied from a table indexed by the text language
 * number. gFileLanguageFolder reads the table directly, so it works without the record being
 * filled.
 */
#include "game/rt560e/kit/system/language_info.h"

#include <cstring>

#include "game/rt560e/records/game/game_work.h"

namespace {

struct LanguageRow {
    char folder[14];  // with its terminator
    uint32_t code;
};

// The row order is the text language numbering, so rows must not be reordered.
constexpr LanguageRow kLanguages[6] = {
    {"Data/DATA/EN/", 1}, {"Data/DATA/JP/", 0}, {"Data/DATA/FR/", 2},
    {"Data/DATA/KO/", 3}, {"Data/DATA/TW/", 3}, {"Data/DATA/CN/", 3},
};

}  // namespace

stcLanguageInfo::stcLanguageInfo() : mFolder{}, mLanguageCode(0), mTextLanguage(0) {}

stcLanguageInfo* gGetLanguageInfo() {
    static stcLanguageInfo info;
    return &info;
}

// A negative option turns into a large unsigned number and is treated as out of range.
void gInitLanguageInfo(stcLanguageInfo* info) { gSetLanguageInfo(info, static_cast<uint32_t>(gGetOption(0))); }

void gSetLanguageInfo(stcLanguageInfo* info, uint32_t textLanguage) {
    info->mTextLanguage = textLanguage;
    if (textLanguage >= 6) return;
    // Copies all 14 bytes, terminator included.
    std::memcpy(info->mFolder, kLanguages[textLanguage].folder, sizeof(kLanguages[textLanguage].folder));
    info->mLanguageCode = kLanguages[textLanguage].code;
}

uint32_t gFileTextLanguage(uint32_t textLanguage) { return textLanguage < 6 ? textLanguage : 0; }

const char* gFileLanguageFolder(uint32_t textLanguage) { return kLanguages[gFileTextLanguage(textLanguage)].folder; }
