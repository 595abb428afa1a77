// The name entry's editing rule over arbitrary UTF-8: the input gives the
// kind, the caret, the text (any bytes, up to the field's 63) and the
// character picked (any bytes, up to a cell's 7). Whatever they are, the
// text must stay inside its field with its terminator, and the setters
// must cut long texts within 62 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/rt560e/screens/menu/name_entry.h"
#include "tests/fixtures/fixed_width_font.h"
#include "game_hooks_fuzz.h"

namespace {

bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static fixtures::FixedWidthFont font;
    gSetTextFont(&font);
    if (size < 4) return 0;
    const uint8_t kind = data[0] % 11;
    const int32_t caret = data[1] % 80;
    const size_t textBytes = data[2] % 64;
    const size_t pickBytes = data[3] % 8;
    data += 4;
    size -= 4;
    const std::string text(reinterpret_cast<const char*>(data), textBytes < size ? textBytes : size);
    const size_t rest = size - text.size();
    std::string pick(reinterpret_cast<const char*>(data + text.size()), pickBytes < rest ? pickBytes : rest);
    pick = pick.c_str();

    gSetNameEntryText(text.c_str());
    if (std::strlen(g_NameEntry.mText) > 62) __builtin_trap();
    gStartNameEntry(0, "");
    g_NameEntry.mKind = kind;
    g_NameEntry.mLimit = kind == kNameEntryShortName ? 10 : kind == kNameEntryBattleText ? 32 : 240;
    std::memset(g_NameEntry.mText, 0, sizeof g_NameEntry.mText);
    std::memcpy(g_NameEntry.mText, text.data(), text.size());
    g_NameEntry.mText[kNameEntryTextBytes] = '\0';
    g_NameEntry.mCaret = caret;
    for (int32_t round = 0; round < 3; ++round) {
        gNameEntryWriteChar(&g_NameEntry, pick.c_str());
        if (!Terminated(g_NameEntry.mText, sizeof g_NameEntry.mText)) __builtin_trap();
        if (g_NameEntry.mCaret < 0) __builtin_trap();
    }
    gSetTextFont(nullptr);
    return 0;
}
