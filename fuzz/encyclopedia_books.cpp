// The encyclopedia's books over arbitrary tables and marks: the input's
// first byte picks the row counts, then come the rows of mitem.dat,
// ShipParts.dat, MapEditShop.dat, magic.dat and zukan.dat (short inputs are
// zero-filled), then the mark bytes; the rest is a list of registrations,
// 3 bytes each (the first 256 of them). Rebuild, preparation and every
// registration must keep each list within its capacity, every ratio a
// number, and write no byte outside the marks and the play records.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "game_hooks_fuzz.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // The next n bytes, zero-filled past the end.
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

void CheckSummary(const stcEncyclopediaSummary& s) {
    Check(!std::isnan(s.mPointsRatio));
    for (float r : s.mRatio) Check(!std::isnan(r));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    Reader in{data, size};
    const std::vector<uint8_t> head = in.take(2);
    const uint16_t items = static_cast<uint16_t>(head[0] % 160), others = static_cast<uint16_t>(head[1] % 40);
    std::vector<uint8_t> itemMember = Member<stcItemDatRow>(in, items);
    std::vector<uint8_t> shipMember = Member<stcShipPartsData>(in, others);
    std::vector<uint8_t> mapMember = Member<stcMapEditShopData>(in, others);
    std::vector<uint8_t> magicMember = Member<stcMagicDatRow>(in, static_cast<uint16_t>(others * 6));
    std::vector<uint8_t> zukanMember = Member<stcRecordZukanDat>(in, others + 20u);
    gBindDataBase(&g_ItemDat, itemMember.data(), itemMember.size(), "mitem.dat");
    gBindDataBase(&g_ShipPartsData, shipMember.data(), shipMember.size(), "ShipParts.dat");
    gBindDataBase(&g_MapEditShopData, mapMember.data(), mapMember.size(), "MapEditShop.dat");
    gBindDataBase(&g_MagicDat, magicMember.data(), magicMember.size(), "magic.dat");
    gBindDataBase(&g_RecordZukanDat, zukanMember.data(), zukanMember.size(), "zukan.dat");

    static std::vector<uint8_t> before(sizeof(stcGameWork));
    gRebuildEncyclopedia(head[0] & 1);
    const std::vector<uint8_t> marks = in.take(kEncyclopediaMarkCount);
    std::memcpy(g_EncyclopediaMarks, marks.data(), marks.size());
    gPutGameFlag(2230, head[1] & 1);
    std::memcpy(before.data(), &g_GameWork, before.size());
    gPrepareEncyclopedia();
    // At most 256 registrations an input: each runs the trophy checks, and a
    // long list only slows the run.
    for (int32_t n = 0; n < 256 && in.at + 3 <= size; ++n) {
        const std::vector<uint8_t> op = in.take(3);
        const uint16_t id = static_cast<uint16_t>(op[1] | op[2] << 8);
        stcItemWork item;
        item.mClear();
        item.itemId = id;
        item.rarity = op[0];
        switch (op[0] % 6) {
            case 0: gRegisterItemInEncyclopedia(&item); break;
            case 1: gRegisterMagicInEncyclopedia(id); break;
            case 2: gRegisterShipPartInEncyclopedia(id); break;
            case 3: gRegisterMapEditShopInEncyclopedia(id); break;
            case 4: gIsItemGradeRegistered(&item); break;
            default: gIsMagicRegistered(id); break;
        }
    }
    gPrepareEncyclopedia();

    const stcEncyclopedia& e = g_Encyclopedia;
    for (const stcItemBookCategory& c : e.mItems) {
        Check(c.mSummary.mCount >= 0 && c.mSummary.mCount <= kItemCategoryCapacity);
        CheckSummary(c.mSummary);
    }
    for (const auto& l : e.mShipParts) Check(l.mCount >= 0 && l.mCount <= kShipPartListCapacity);
    for (const auto& l : e.mMagic) Check(l.mCount >= 0 && l.mCount <= kMagicListCapacity);
    Check(e.mMapEdit.mCount >= 0 && e.mMapEdit.mCount <= kMapEditListCapacity);
    Check(e.mListedCount >= 0 && e.mListedCount <= kZukanRowCapacity);
    CheckSummary(e.mItemTotal);
    for (const stcEncyclopediaSummary& g : e.mItemGroups) CheckSummary(g);
    Check(!std::isnan(e.mShipRatio) && !std::isnan(e.mMagicRatio) && !std::isnan(e.mMapEditRatio));
    // Only the marks and the play records changed in the game work.
    const uint8_t* now = reinterpret_cast<const uint8_t*>(&g_GameWork);
    const size_t marksAt = offsetof(stcGameWork, encyclopediaBits);
    const size_t recordsAt = offsetof(stcGameWork, encyclopediaRecords);
    // Compared a stretch at a time between the two ranges (a byte loop over
    // the 5 MiB work was most of each input's time).
    struct Range {
        size_t at, size;
    };
    Range kept[2] = {{marksAt, kEncyclopediaMarkCount}, {recordsAt, sizeof g_GameWork.encyclopediaRecords}};
    if (kept[1].at < kept[0].at) std::swap(kept[0], kept[1]);
    size_t from = 0;
    for (const Range& r : kept) {
        if (r.at > from) Check(std::memcmp(now + from, before.data() + from, r.at - from) == 0);
        from = std::max(from, r.at + r.size);
    }
    if (from < before.size()) Check(std::memcmp(now + from, before.data() + from, before.size() - from) == 0);

    g_ItemDat.mClear();
    g_ShipPartsData.mClear();
    g_MapEditShopData.mClear();
    g_MagicDat.mClear();
    g_RecordZukanDat.mClear();
    return 0;
}
