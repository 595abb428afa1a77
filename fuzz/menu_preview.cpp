// The menu preview over arbitrary item records and mitem.dat rows: the
// input's first 512 bytes are the item record shown (shorter inputs are
// zero-filled), the next 8 the box (x, y, width, height as little-endian
// signed 16-bit values) with the mark switch in the width's top bit, and
// the rest a mitem.dat member the item's row is looked up in. The preview
// shows the item, shows its picture directly with the record's own values,
// hides it and shows it again; the animation banks hold no file, so every
// picture's load ends at once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/screens/facility/menu_preview.h"
#include "game_hooks_fuzz.h"

namespace {

constexpr size_t kItemBytes = sizeof(stcItemWork);
constexpr size_t kBoxBytes = 8;

stcMenuPreview* OpenPreview() {
    static bool ready = false;
    if (!ready) {
        g_AnmTableControl.mInit();
        gInitAnimeTables();
        ready = true;
    }
    if (g_MenuPreview == nullptr) gMenuPreviewInit();
    g_MenuPreview->mOpen();
    return g_MenuPreview;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    stcMenuPreview* preview = OpenPreview();
    static stcItemWork item;
    item.mClear();
    std::memcpy(static_cast<void*>(&item), data, size < kItemBytes ? size : kItemBytes);
    uint8_t box[kBoxBytes] = {};
    if (size > kItemBytes) std::memcpy(box, data + kItemBytes, size - kItemBytes < kBoxBytes ? size - kItemBytes : kBoxBytes);
    std::vector<uint8_t> rows;
    if (size > kItemBytes + kBoxBytes) rows.assign(data + kItemBytes + kBoxBytes, data + size);
    g_ItemDat.mClear();
    if (!rows.empty()) gBindDataBase(&g_ItemDat, rows.data(), rows.size(), "mitem.dat");

    const int32_t x = static_cast<int16_t>(Zant::Core::ReadU16(box));
    const int32_t y = static_cast<int16_t>(Zant::Core::ReadU16(box + 2));
    const uint16_t wordW = Zant::Core::ReadU16(box + 4);
    const int32_t w = static_cast<int16_t>(wordW & 0x7FFF);
    const int32_t h = static_cast<int16_t>(Zant::Core::ReadU16(box + 6));
    const int32_t withMark = (wordW & 0x8000) != 0 ? 1 : 0;
    preview->mShowItem(&item, x, y, withMark, w, h);
    preview->mShow(item.iconOverride, item.rankOverride, x, y, item.kind, item.tail[kItemPreviewMarkByte] - 1, w, h);
    preview->mClear();
    preview->mShowItem(&item, x, y, withMark, w, h);
    gMenuPreviewClose(preview);
    g_ItemDat.mClear();
    return 0;
}
