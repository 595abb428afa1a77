#pragma once
// The game-string file of the text language, as the start-up loader and the
// title screen's data reload bring it in: read whole through the engine file
// manager and bound to the text list g_GameText.

#include <cstddef>

struct stcLanguageInfo;

// The file's path: the language's data folder, its code ("EN", "JP", "FR",
// "KO", "TW", "CN" for text languages 0-5) and "_GameString.dat". A text
// language outside 0-5 reads the English file, as the database does. False
// when the path does not fit `capacity`.
bool gGetGameStringPath(const stcLanguageInfo* info, char* path, size_t capacity);

// Empties g_GameText, reads the file of the current text language whole
// (waiting for the read) and binds it. The buffer of the previous load is
// freed once the list points into the new one. A file that cannot be read,
// or that is damaged (gFindGameTextFault), leaves the list empty (gGetText
// answers null) and says so on the error stream; the answer is then false.
bool gLoadGameTextFile();
// The same, except that a file that cannot be read or is damaged leaves the
// texts loaded before bound (said on the error stream; the answer is false).
bool gReplaceGameTextFile();
