// The item shop's, the hospital's and the music list's tables from arbitrary
// bytes: the input's first bytes pick the row counts and flags, then come the
// rows of dungeon.dat, SpItem.dat, HOSPITAL.dat and music.dat (short inputs
// are zero-filled), then the totals and music flags. The special-mode stock,
// the room stocks, the gift list and the owned and offered music lists must
// keep within their capacities, and the music flags must stay in their 152
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/game/music_list.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/hospital.h"
#include "game/rt560e/screens/facility/item_shop.h"
#include "game_hooks_fuzz.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    std::vector<uint8_t> take(size_t n) {
        std::vector<uint8_t> out(n, 0);
        for (size_t i = 0; i < n && at < size; ++i) out[i] = data[at++];
        return out;
    }
};

template <class Row>
std::vector<uint8_t> Member(Reader& in, uint16_t count) {
    std::vector<uint8_t> member(4 + size_t(count) * Row::kRowSize, 0);
    member[0] = static_cast<uint8_t>(count & 0xFF);
    member[1] = static_cast<uint8_t>(count >> 8);
    const std::vector<uint8_t> rows = in.take(size_t(count) * Row::kRowSize);
    std::copy(rows.begin(), rows.end(), member.begin() + 4);
    return member;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    Reader in{data, size};
    const std::vector<uint8_t> head = in.take(6);
    std::vector<uint8_t> dungeon = Member<stcDungeonDat>(in, head[0] % 8);
    std::vector<uint8_t> special = Member<stcSpecialItemData>(in, head[1] % 32);
    std::vector<uint8_t> hospital = Member<stcHospitalGiftDat>(in, static_cast<uint16_t>(head[2] % 80));
    std::vector<uint8_t> music = Member<stcMusicDat>(in, static_cast<uint16_t>(head[3] % 170));
    gBindDataBase(&g_DungeonDat, dungeon.data(), dungeon.size(), "dungeon.dat");
    gBindDataBase(&g_SpecialItemData, special.data(), special.size(), "SpItem.dat");
    gBindDataBase(&g_HospitalGiftDat, hospital.data(), hospital.size(), "HOSPITAL.dat");
    gBindDataBase(&g_MusicDat, music.data(), music.size(), "music.dat");

    std::memset(g_GameWork.GameFlags, 0, sizeof g_GameWork.GameFlags);
    static constexpr int32_t kStockFlags[] = {2300, 2301, 2302, 2319, 0};
    if (const int32_t flag = kStockFlags[head[4] % 5]; flag != 0) gSetGameFlag(flag);
    if (head[4] & 0x80) gSetGameFlag(3221);
    g_CurrentRoomId = head[5];
    g_ShopLevel = static_cast<int8_t>(head[4] % 13);
    const std::vector<uint8_t> totals = in.take(24);
    std::memcpy(&g_HospitalHpTotal, totals.data(), 8);
    std::memcpy(&g_HospitalSpTotal, totals.data() + 8, 8);
    int32_t revivals;
    std::memcpy(&revivals, totals.data() + 16, 4);
    gSetHospitalRevivals(revivals);
    const std::vector<uint8_t> flags = in.take(kMusicFlagCount + 8);
    std::memcpy(&g_GameWork.reserveA[kMusicFlagsAt], flags.data(), flags.size());
    const uint8_t after = g_GameWork.reserveA[kMusicFlagsAt + kMusicFlagCount + 4];

    gBuildShopStock();
    Check(g_GameWork.shopItemCount <= kShopCapacity);
    Check(g_LostItemRow >= -1 && g_LostItemRow < kShopCapacity);
    gHospitalBuildGiftList();
    Check(g_HospitalGifts.mCount >= 0 && g_HospitalGifts.mCount <= kHospitalGiftCapacity);
    for (int32_t i = 0; i < g_HospitalGifts.mCount; ++i) Check(g_HospitalGifts.mRows[i] < kHospitalGiftRows);
    uint16_t list[kMusicListCapacity];
    const int32_t owned = gBuildOwnedMusicList(list);
    const int32_t offered = gBuildOfferedMusicList(list);
    Check(owned >= 0 && owned <= offered && offered <= kMusicListCapacity);
    for (int32_t i = 0; i < offered; ++i) Check(list[i] < gMusicRowCount());
    for (int32_t i = 0; i < gMusicRowCount(); ++i) gMusicListMarkHeard(gMusicRowBgm(gMusicRow(i)));
    // Hearing some tracks owns them at once, so the pool is held to the
    // owned list as it stands after the marks.
    Check(gCountRandomMusicPool() <= gBuildOwnedMusicList(nullptr));
    Check(g_GameWork.reserveA[kMusicFlagsAt + kMusicFlagCount + 4] == after);

    for (stcItemWork& e : g_ShopItemList) e.mClear();
    g_GameWork.shopItemCount = 0;
    g_DungeonDat.mClear();
    g_SpecialItemData.mClear();
    g_HospitalGiftDat.mClear();
    g_MusicDat.mClear();
    return 0;
}
