// Magic and passive-skill rows as the information windows and the unit
// screens read them. The input's first 356 bytes are a magic.dat row and the
// next 212 an mskill.dat row (shorter inputs are zero-filled); the last
// bytes choose the level (0-11) and the counter byte. The character knows
// the magic and has the skill learned and equipped; then the magic window,
// its level window in both directions, the bare-row window, the help bar,
// the skill entry lines and help bars and the skill equip screen run on
// them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game_hooks_fuzz.h"
#include "game/add/pc/magic_info_windows.h"
#include "game/add/pc/skill_entry_panels.h"
#include "game/add/pc/skill_equip_screen.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

constexpr size_t kMagicRow = 356;
constexpr size_t kSkillRow = 212;
volatile int64_t g_MagicWindowSink = 0;

std::vector<uint8_t> MagicFuzzMember(const uint8_t* row, size_t size) {
    std::vector<uint8_t> bytes(4 + size, 0);
    bytes[0] = 1;
    std::memcpy(bytes.data() + 4, row, size);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    uint8_t magicRow[kMagicRow] = {};
    uint8_t skillRow[kSkillRow] = {};
    if (size != 0) std::memcpy(magicRow, data, size < kMagicRow ? size : kMagicRow);
    if (size > kMagicRow) std::memcpy(skillRow, data + kMagicRow, size - kMagicRow < kSkillRow ? size - kMagicRow : kSkillRow);
    const uint8_t levelByte = size > kMagicRow + kSkillRow ? data[kMagicRow + kSkillRow] : 0;
    const uint8_t counter = size > kMagicRow + kSkillRow + 1 ? data[kMagicRow + kSkillRow + 1] : 0;
    std::vector<uint8_t> magic = MagicFuzzMember(magicRow, kMagicRow);
    std::vector<uint8_t> skill = MagicFuzzMember(skillRow, kSkillRow);
    gBindDataBase(&g_MagicDat, magic.data(), magic.size(), "magic.dat");
    gBindDataBase(&g_SkillDat, skill.data(), skill.size(), "mskill.dat");

    static stcCharaRecord record;
    record.mClear();
    const uint16_t magicId = Zant::Core::ReadU16(magicRow + 40);
    const uint16_t skillId = Zant::Core::ReadU16(skillRow + 8);
    record.magicId[0] = magicId;
    record.magicLevel[0] = static_cast<int8_t>(levelByte % 12);
    record.magicCount = 1;
    record.classMagic[0] = magicId;
    record.classMagicSlots = 1;
    record.equippedPassive[0] = skillId;
    record.equippedPassiveSlots = 2;
    record.equippedPassiveCount = 1;
    record.learnedPassive[0] = skillId;
    record.learnedPassiveCount = 1;
    record.word9064 = counter;
    record.level = 1;

    const int32_t level = levelByte % 12;
    const stcMagicDatRow* row = &g_MagicDat.mRows[0];
    gDrawMagicInfoWindow(647, 36, &record, row, level);
    gDrawMagicInfoWindow(647, 36, nullptr, row, level);
    gDrawMagicLevelInfoWindow(&record, magicId, level, 1);
    gDrawMagicLevelInfoWindow(&record, magicId, level, 0);
    gDrawMagicRowInfoWindow(400, 36, row, level);
    gDrawMagicHelpBar(row, 1, &record);
    gDrawMagicHelpBar(row, 1, nullptr);
    char text[256];
    g_MagicWindowSink = g_MagicWindowSink + gBuildMagicHelpText(text, sizeof text, row, 1, &record);
    const stcMagicInfoFields f = gReadMagicInfoFields(row);
    g_MagicWindowSink = g_MagicWindowSink +
                        gBuildMagicEffectLine(text, sizeof text, f.id, level, f.effectType, 0, f.effectKind,
                                              f.effectValue, counter) +
                        gMagicStrengthIndex(f.id, f.effectKind, f.effectValue, counter);
    uint8_t cells[17][11];
    g_MagicWindowSink = g_MagicWindowSink + gMarkMagicRangeCells(f.range, f.straight, cells);
    gDrawMagicRangeDiagram(0, 0, f.attackArea, f.range, f.straight);

    gDrawSkillEntry(skillId, level, 230, 139, 20, counter % 5);
    gDrawSkillEntry(magicId, level, 230, 139, 20, 0);
    gDrawPassiveHelpBarById(skillId, 477);
    g_MagicWindowSink = g_MagicWindowSink + gCanRaiseSkill(skillId);
    int32_t chosen = 0;
    g_MagicWindowSink = g_MagicWindowSink + gSkillEquipStep(&record, nullptr, &chosen) + chosen;
    gSkillEquipDraw(&record);

    g_MagicDat.mClear();
    g_SkillDat.mClear();
    return 0;
}
