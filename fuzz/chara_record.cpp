// Character records from saved games. An input of the record's size is
// taken as a stored record as it stands; any other input is read as patches
// over an empty record: 8 bytes each, a little-endian offset (taken modulo
// the record size) and 4 bytes to write there. The record is stored in the
// first roster place of a saved game image, which is loaded and checked as
// any save is; then the record operations that read its stats, equipment,
// passive skills, lists and counters run on the loaded record, with keys
// taken from the input, and a copy of it goes through the end of a battle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

constexpr size_t kRecordSize = sizeof(stcCharaRecord);

// Unsigned, so that the sum of the wide totals of a stored record wraps
// instead of overflowing.
volatile uint64_t g_Sink = 0;

void Sink(int64_t value) { g_Sink = g_Sink + static_cast<uint64_t>(value); }
void Sink(const void* pointer) { g_Sink = g_Sink + (pointer != nullptr); }

struct Blank {
    std::vector<uint8_t> image;
    size_t rosterAt = 0;
    size_t rosterCountAt = 0;
};

const Blank& BlankImage() {
    static const Blank blank = [] {
        static stcGameWork fresh;
        Blank b;
        b.image.assign(kGameWorkSize, 0);
        std::memcpy(b.image.data(), static_cast<const void*>(&fresh), kGameWorkSize);
        const auto* base = reinterpret_cast<const uint8_t*>(&fresh);
        b.rosterAt = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&fresh.roster[0]) - base);
        b.rosterCountAt = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&fresh.rosterCount) - base);
        return b;
    }();
    return blank;
}

void Operations(stcCharaRecord& r, uint32_t key) {
    const auto key16 = static_cast<uint16_t>(key);
    Sink(r.mGetStatTotal());
    Sink(r.mGetHighestStat());
    Sink(r.mGetModifiedMaxHp());
    Sink(r.mGetAttackStat());
    for (int32_t type = -1; type <= 8; ++type) {
        Sink(r.mGetStatByType(type));
        Sink(r.mGetDefenceStat(type));
    }
    // The record's own passive skills, one from the input and one it holds
    // nowhere, each at its own HP and at a given one.
    for (uint16_t id : r.equippedPassive) {
        Sink(r.mGetPassiveSkillValue(id));
        Sink(r.mGetPassiveSkillValue(id, r.hp));
        Sink(gHasPassiveSkill(&r, id));
    }
    const int64_t hpValue = r.stat[15];
    for (int32_t id : {static_cast<int32_t>(key16), 807, 0}) {
        Sink(r.mGetPassiveSkillValue(id));
        Sink(r.mGetPassiveSkillValue(id, hpValue));
        Sink(gHasPassiveSkill(&r, id));
    }
    Sink(r.mGetLowHpBonus(0));
    Sink(r.mGetLowHpBonus(r.hp));
    Sink(r.mGetThrowRange() + r.mGetSeatIndex() + r.mGetClassTier());
    Sink(r.mCountEquipment() + r.mHasAnyEquipment() + r.mGetWeaponPairIndex());
    for (int32_t i = -1; i <= 32; ++i) Sink(r.mIsImmune(i));
    Sink(r.mGetSkillLevel(key16) + r.mGetBaseSkillLevel(key16));
    Sink(r.mKnowsMagic(static_cast<int32_t>(key16)));
    Sink(r.mGetPairCount() + r.mFindPairKey(static_cast<int32_t>(key % 256)));
    Sink(r.mCalcExpForDefeat());
    Sink(r.mCalcPointsForDefeat());
    Sink(r.mCalcDefeatTally());
    Sink(r.mGetClassRow());
    static stcCharaRecord copy;
    copy = r;
    copy.mResetAfterBattle();
    Sink(copy.mGetStatTotal());
    Sink(copy.mGetModifiedMaxHp());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> record(kRecordSize);
    if (size == kRecordSize) {
        record.assign(data, data + size);
    } else {
        static stcCharaRecord empty;
        empty.mClear();
        std::memcpy(record.data(), static_cast<const void*>(&empty), kRecordSize);
        for (size_t at = 0; at + 8 <= size; at += 8) {
            const uint32_t offset = Zant::Core::ReadU32(data + at) % (kRecordSize - 3);
            std::memcpy(record.data() + offset, data + at + 4, 4);
        }
    }
    const Blank& blank = BlankImage();
    static std::vector<uint8_t> image;
    image = blank.image;
    std::memcpy(image.data() + blank.rosterAt, record.data(), kRecordSize);
    const uint16_t one = 1;
    std::memcpy(image.data() + blank.rosterCountAt, &one, sizeof one);
    if (!gLoadGameWorkImage(image.data(), image.size())) std::abort();
    Operations(g_GameWork.roster[0], size >= 4 ? Zant::Core::ReadU32(data) : static_cast<uint32_t>(size));
    return 0;
}
