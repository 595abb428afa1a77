#pragma once
// The one record of the active text language: the data folder of that
// language (every language-dependent path is the folder followed by a file
// name), its language code and its number. Filled at start-up from the
// configuration, and again when the player changes the text language.

#include <cstdint>

struct stcLanguageInfo {
    stcLanguageInfo();

    char mFolder[128];        // "Data/DATA/EN/" and the like; empty until filled
    uint32_t mLanguageCode;   // 1 English, 0 Japanese, 2 French, 3 Korean and both Chinese
    uint32_t mTextLanguage;   // 0 English, 1 Japanese, 2 French, 3 Korean, 4 traditional
                              // Chinese, 5 simplified Chinese (option 0's numbering)
};

// The one record, made on first use.
stcLanguageInfo* gGetLanguageInfo();
// Fills the record for the text language of option 0 of the configuration.
void gInitLanguageInfo(stcLanguageInfo* info);
// Fills the record for a text language: the number always; the folder and
// code only for 0-5 (another number keeps those of the previous language).
void gSetLanguageInfo(stcLanguageInfo* info, uint32_t textLanguage);

// The text language that names a language's files (the game texts, the
// database): 0-5 as they are, any other number English (0).
uint32_t gFileTextLanguage(uint32_t textLanguage);
// The data folder of that language, "Data/DATA/EN/" and the like.
const char* gFileLanguageFolder(uint32_t textLanguage);
