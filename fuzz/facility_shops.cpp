// The item exchange, one-time shop, save icon shop, committee and cheat
// shop over arbitrary tables and saved flags: the input's first bytes pick
// the row counts (and the one-time file's stated count against its length),
// then come the rows of itemexchange.dat, saveicon.dat, committee.dat and
// CheatShopInformation.dat and the one-time file's rows (short inputs are
// zero-filled), then the saved bytes: the tally, the taken, icon and
// one-time flags, the unlock flags and the cheat shop's words. Every list
// must stay within its capacity, every listed row within its table and its
// flags, and the reads of every row within the bytes bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/database/one_time_offers.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/screens/facility/cheat_shop.h"
#include "game/rt560e/screens/facility/committee_screen.h"
#include "game/rt560e/screens/facility/enhancement_room.h"
#include "game/rt560e/screens/facility/item_exchange.h"
#include "game/rt560e/screens/facility/save_icon_shop.h"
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
    const std::vector<uint8_t> head = in.take(8);
    std::vector<uint8_t> exchange = Member<stcItemExchangeDat>(in, static_cast<uint16_t>(head[0] % 120));
    std::vector<uint8_t> icons = Member<stcSaveIconDat>(in, static_cast<uint16_t>(head[1] % 120));
    std::vector<uint8_t> committee = Member<stcCommitteeDat>(in, static_cast<uint16_t>(head[2] % 8));
    std::vector<uint8_t> cheat = Member<stcCheatShopInformationDat>(in, static_cast<uint16_t>(head[3] % 12));
    // The one-time file: a stated count and as many rows as the input gives.
    int32_t stated;
    std::memcpy(&stated, head.data() + 4, sizeof stated);
    const size_t oneTimeRows = head[2] / 8 % 30;
    std::vector<uint8_t> oneTime = in.take(kOneTimeOfferHeadSize + oneTimeRows * kOneTimeOfferRowSize - (head[3] & 7));
    // A file cut inside its head keeps what it has of the count.
    std::memcpy(oneTime.data(), &stated, std::min(sizeof stated, oneTime.size()));

    std::memset(static_cast<void*>(&g_GameWork), 0, sizeof g_GameWork);
    const std::vector<uint8_t> tally = in.take(12);
    for (int32_t i = 0; i < 3; ++i) {
        int32_t v;
        std::memcpy(&v, tally.data() + 4 * i, sizeof v);
        gSetExchangeTally(i, v);
    }
    const std::vector<uint8_t> taken = in.take(kExchangeTakenRows);
    std::memcpy(gExchangeTakenFlags(), taken.data(), taken.size());
    const std::vector<uint8_t> bought = in.take(sizeof g_GameWork.state1506439 + sizeof g_GameWork.bytes1506539);
    std::memcpy(g_GameWork.state1506439, bought.data(), sizeof g_GameWork.state1506439);
    std::memcpy(g_GameWork.bytes1506539, bought.data() + sizeof g_GameWork.state1506439, sizeof g_GameWork.bytes1506539);
    const std::vector<uint8_t> unlocks = in.take(13);
    std::memcpy(g_GameWork.GameFlags + 9000 / 8, unlocks.data(), unlocks.size());
    const std::vector<uint8_t> words = in.take(26);
    for (int32_t i = 0; i < kGameWorkWordCount; ++i) {
        gSetGameWorkWord(i, static_cast<uint16_t>(words[2 * size_t(i)] | words[2 * size_t(i) + 1] << 8));
    }

    Check(gBindDataBase(&g_ItemExchangeDat, exchange.data(), exchange.size(), "fuzz"));
    Check(gBindDataBase(&g_SaveIconDat, icons.data(), icons.size(), "fuzz"));
    Check(gBindDataBase(&g_CommitteeDat, committee.data(), committee.size(), "fuzz"));
    Check(gBindDataBase(&g_CheatShopInformationDat, cheat.data(), cheat.size(), "fuzz"));

    // The exchange: every offer a row not taken, with a flag, at most 48.
    gBuildItemExchangeOffers();
    Check(g_ItemExchange.mOfferCount >= 0 && g_ItemExchange.mOfferCount <= kExchangeOfferCapacity);
    for (int32_t i = 0; i < g_ItemExchange.mOfferCount; ++i) {
        const int32_t row = g_ItemExchange.mOfferRows[i];
        Check(row >= 0 && row < kExchangeTakenRows && row < g_ItemExchangeDat.mCount && gExchangeTakenFlags()[row] == 0);
    }

    // The one-time file: the count within the rows the bytes hold and 21.
    if (gBindOneTimeOfferTable(oneTime.data(), oneTime.size())) {
        const int64_t held = int64_t((oneTime.size() - kOneTimeOfferHeadSize) / kOneTimeOfferRowSize);
        Check(g_OneTimeOfferTable.mCount >= 0 && g_OneTimeOfferTable.mCount <= held &&
              g_OneTimeOfferTable.mCount <= kOneTimeOfferFlagRows);
        for (int32_t i = -1; i <= g_OneTimeOfferTable.mCount; ++i) {
            char name[64], help[136];
            Check(std::strlen(gOneTimeOfferName(i, name)) < sizeof name);
            Check(std::strlen(gOneTimeOfferHelp(i, help)) < sizeof help);
            (void)gOneTimeOfferPrice(i);
            (void)gIsOneTimeOfferBought(i);
        }
    } else {
        Check(g_OneTimeOfferTable.mCount == 0);
    }

    // The save icons: listed rows within the table, ids with a flag, at most 100.
    gBuildSaveIconList();
    Check(g_SaveIconShop.mListedCount >= 0 && g_SaveIconShop.mListedCount <= kSaveIconFlagCount);
    for (int32_t i = 0; i < g_SaveIconShop.mListedCount; ++i) {
        const int32_t row = g_SaveIconShop.mListed[i];
        Check(row >= 0 && row < g_SaveIconDat.mCount);
        Check(gSaveIconPrice(row) >= 0 || gSaveIconPrice(row) < -1);
    }

    // The committee: costs from the table for any count; no chosen
    // character lists nothing.
    Check(gCommitteeExpansionCost(words[0] - 128) >= 5000);
    Check(gCommitteeSetup(&g_CommitteeScreen) == 0);

    // The cheat shop: the rates held, the bar within 0..100.
    gCheatShopClampRates();
    for (int32_t w = 2; w <= 4; ++w) {
        const int32_t v = static_cast<int16_t>(gGetGameWorkWord(w));
        Check(gCheatShopBarPercent(v, 0, static_cast<int16_t>(gGetGameWorkWord(6))) >= 0);
        Check(gCheatShopBarPercent(v, 0, static_cast<int16_t>(gGetGameWorkWord(6))) <= 100);
    }
    Check(gCheatShopStrengthText(static_cast<int16_t>(gGetGameWorkWord(5))) >= 80104);

    // The enhancement room's prices under any modifier.
    gSetRandomFloorPriceModifier(static_cast<int32_t>(stated));
    for (int32_t kind = -1; kind <= 5; ++kind) {
        for (int32_t level = -1; level <= 26; ++level) {
            const int32_t price = gEnhancementPrice(kind, level);
            Check(price >= 0 && price <= 50000);
        }
    }

    g_ItemExchangeDat.mClear();
    g_SaveIconDat.mClear();
    g_CommitteeDat.mClear();
    g_CheatShopInformationDat.mClear();
    g_OneTimeOfferTable.mClear();
    return 0;
}
