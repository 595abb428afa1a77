// music.dat rows and the music unlock bytes as the editors' music picker and
// the edit screen's music read them: the input gives a few control bytes
// (a map id, game flag 1300, the picker's cursor, first row, count and
// picked row as a damaged editor might hold them), the unlock bytes and the
// rows (each in a buffer of exactly its size). Whatever the bytes, nothing
// is read outside the rows, the list holds at most 152 row indices, each of
// a listed, usable row whose track is not the random track 120, and the
// edit screen's music is one the map ids give.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/screens/mapedit/edit_base.h"
#include "table_rows_fuzz.h"
#include "game_hooks_fuzz.h"

namespace {

constexpr size_t kControlBytes = 12;
constexpr size_t kUnlockBytes = 64;
constexpr size_t kMaxRows = 200;

int16_t Word(const uint8_t* p) { return static_cast<int16_t>(Zant::Core::ReadU16(p)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    auto [head, rows] = tablefuzz::SplitHeadAndRows<stcMusicDat>(data, size, kControlBytes + kUnlockBytes, kMaxRows);
    const uint8_t* control = head.data();
    const size_t rowCount = rows.size();
    g_MusicDat.mRows = rows.empty() ? nullptr : rows.data();
    g_MusicDat.mCount = static_cast<uint16_t>(rowCount);
    std::memset(gEditMusicUnlockByte(0), 0, kEditMusicUnlockCount);
    std::memcpy(gEditMusicUnlockByte(0), head.data() + kControlBytes, kUnlockBytes);
    if (control[2] & 1) gSetGameFlag(1300);
    else gClearGameFlag(1300);

    clsEditBase editor;
    gEditBgmForScreen(&editor, Zant::Core::ReadU16(control));
    const int32_t bgm = editor.mBgmId;
    if (bgm != 56 && bgm != 103 && bgm != 182 && (bgm < 157 || bgm > 202)) __builtin_trap();

    gEditInitBgmPicker(&editor);
    if (editor.mBgmCount < 0 || editor.mBgmCount > kEditMusicListCapacity ||
        static_cast<size_t>(editor.mBgmCount) > rowCount)
        __builtin_trap();
    for (int32_t e = 0; e < editor.mBgmCount; ++e) {
        const size_t row = g_EditMusicList[e];
        if (row >= rowCount) __builtin_trap();
        const uint8_t* bytes = rows[row].mBytes;
        const uint8_t* unlock = gEditMusicUnlockByte(gEditMusicRowUnlockIndex(bytes));
        if (unlock == nullptr || (*unlock & 2) == 0 || gEditMusicRowId(bytes) == 120) __builtin_trap();
    }

    // The drawing with the cursors a damaged editor might hold, and the
    // input without a button: both stay within the list and the rows.
    editor.mBgmCursor = Word(control + 3);
    editor.mBgmTop = Word(control + 5);
    editor.mBgmPickRow = Word(control + 7);
    if (control[9] & 1) editor.mBgmCount = Word(control + 10);
    uint8_t bgmByte = control[11];
    gEditDrawBgmPicker(&editor, &bgmByte);
    gEditBgmPickerInput(&editor, &bgmByte);

    g_MusicDat.mRows = nullptr;
    g_MusicDat.mCount = 0;
    gClearGameFlag(1300);
    return 0;
}
