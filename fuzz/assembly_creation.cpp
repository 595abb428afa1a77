// The creation and rebirth bills (types 51 and 56) through the assembly
// menu, over arbitrary unlocked classes, roster records (saved data) and
// WISH.dat and char.dat rows: the input gives up to four bills (type, cost,
// level; now and then another type), the proposer (class, family, points, level, rebirths) and the
// roster's count and characters, the ids of the first unlocked-class rows
// (mostly of the proposer's family), and for up to eight classes a char.dat
// row's creation value, voice key, name category, own variant, title and
// skill bytes; the rest are frames, 4 bytes each: the mouse's event bits and
// its pointer. The menu is opened and the proposer chosen as the base's
// assembly does, with the game's hooks installed as the start-up installs
// them, then the menu runs frame by frame, each frame ending as the game's
// frame ends: the bill list, the class choice's drum, the grade, look, name
// and stat screens and the confirmation. The proposer never spends more
// points than it had, the roster never grows past its 64 records, the drum
// lists only unlocked classes with a row, at most six to a family and 64
// families, and once the menu is left every animation player and draw
// callback is back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "byte_reader_fuzz.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/chara_promotion.h"
#include "game/rt560e/screens/assembly/class_choice.h"
#include "game/rt560e/screens/assembly/creation_rules.h"
#include "game_hooks_fuzz.h"
#include "screen_frames_fuzz.h"

namespace {

using bytefuzz::Check;
using bytefuzz::Reader;

constexpr int32_t kRoster = 64;
constexpr int32_t kUnlockedFromInput = 24;
constexpr int32_t kClassRowsFromInput = 8;
constexpr size_t kClassRowTitleAt = 510;
constexpr size_t kClassRowSkillsAt = 20;

std::vector<uint8_t> Bills(Reader& in) {
    const int32_t count = 1 + in.u8() % 4;
    std::vector<uint8_t> member(4 + stcWishDat::kRowSize * count, 0);
    member[0] = static_cast<uint8_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* row = member.data() + 4 + stcWishDat::kRowSize * i;
        const uint8_t kind = in.u8();
        const uint16_t type = kind % 4 == 3 ? in.u16() : (kind % 2 == 0 ? 51 : 56);
        const uint16_t cost = in.u16();
        row[0] = static_cast<uint8_t>(cost);
        row[1] = static_cast<uint8_t>(cost >> 8);
        row[4] = static_cast<uint8_t>(type);
        row[5] = static_cast<uint8_t>(type >> 8);
        std::memcpy(row + 40, "bill", 5);
        row[296] = in.u8();        // level
        row[298] = in.u8() & 1;    // hidden while unaffordable
    }
    return member;
}

void FillRoster(Reader& in) {
    const uint8_t count = in.u8();
    g_GameWork.rosterCount = count < 192 ? static_cast<int16_t>(1 + count % kRoster) : static_cast<int16_t>(in.u16());
    for (int32_t i = 0; i < kRoster; ++i) {
        stcCharaRecord& c = g_GameWork.roster[i];
        const uint8_t use = i == 0 ? 1 : in.u8();
        if (use % 4 == 0) continue;
        c.mMarkInUse();
        c.charaNumber = 100 + i;
        c.hp = c.stat[0] = 10;
        c.classId = screenfuzz::ClassOfKinds(in);
        c.classFamily = static_cast<int16_t>(c.classId / 10);
        c.level = static_cast<int16_t>(1 + in.u8() * (i == 0 ? 40 : 1));
        std::memcpy(c.name, "chara", 6);
        if (i != 0) continue;
        c.points = static_cast<uint32_t>(in.i32()) >> (in.u8() % 32);
        c.word4470 = static_cast<int16_t>(in.u8() % 16);  // same-class rebirths
        if (in.u8() >= 224) c.classFamily = static_cast<int16_t>(in.u16());
    }
}

void FillUnlocked(Reader& in) {
    // Mostly classes of the proposer's family.
    screenfuzz::FillUnlockedClasses(in, kUnlockedFromInput, [](uint8_t pick) {
        return static_cast<uint16_t>(g_GameWork.roster[0].classFamily * 10 + (pick >> 2) % 10);
    });
}

std::vector<uint8_t> ClassRows(Reader& in) {
    screenfuzz::ClassRowsMember member;
    for (int32_t k = 0; k < kClassRowsFromInput; ++k) {
        const uint8_t pick = in.u8();
        const uint16_t id = pick == 0 ? g_GameWork.roster[0].classId
                                      : screenfuzz::UnlockedAt(pick).classId;
        if (id == 0) continue;
        uint8_t* row = member.Add(id);
        for (size_t at : {kClassRowCreationValue, kClassRowCreationValue + 1, kClassRowVoiceKey, kClassRowVoiceKey + 1,
                          kClassRowNameCategory, size_t{660}, size_t{659}}) {
            row[at] = in.u8();
        }
        for (size_t n = 0; n < 64; ++n) row[kClassRowTitleAt + n] = in.u8();
        for (size_t n = 0; n < 16; ++n) row[kClassRowSkillsAt + n] = in.u8();
    }
    return member.Bytes();
}

bool InUnlockList(int32_t classId) {
    for (const stcUnlockedClass& u : g_GameWork.unlockedClasses) {
        if (u.classId != 0 && u.classId == classId) return true;
    }
    return false;
}

void CheckClassChoice() {
    const stcClassChoiceScreen& s = g_ClassChoiceScreen;
    Check(s.mClassCount >= 0 && s.mClassCount <= kClassChoiceListSize);
    Check(s.mFamilyCount >= 0 && s.mFamilyCount <= kClassChoiceFamilies);
    for (int32_t f = 0; f < s.mFamilyCount; ++f) {
        Check(s.mFamilySizes[f] > 0 && s.mFamilySizes[f] <= kClassChoiceFamilySize);
        for (int32_t r = 0; r < s.mFamilySizes[f]; ++r) {
            const int32_t position = s.mFamilies[f][r];
            Check(position >= 0 && position < s.mClassCount);
            const int32_t classId = g_GameWork.unlockedClasses[s.mClassIndex[position]].classId;
            Check(InUnlockList(classId) && gFindClassRow(classId) != nullptr);
        }
    }
    const int32_t selected = gClassChoiceSelectedClass(&s);
    Check(selected == 0 || InUnlockList(selected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    screenfuzz::TakenBack taken;
    static stcGameWork* fresh = new stcGameWork;
    std::memcpy(static_cast<void*>(&g_GameWork), static_cast<const void*>(fresh), sizeof *fresh);
    Reader in{data, size};
    std::vector<uint8_t> bills = Bills(in);
    FillRoster(in);
    FillUnlocked(in);
    std::vector<uint8_t> classes = ClassRows(in);
    gBindDataBase(&g_WishDat, bills.data(), bills.size(), "WISH.dat");
    gBindDataBase(&g_CharacterDat, classes.data(), classes.size(), "char.dat");
    const uint32_t points = g_GameWork.roster[0].points;
    const int32_t rosterBefore = g_GameWork.rosterCount;
    const int32_t rosterTop = rosterBefore > kRoster ? rosterBefore : kRoster;

    gAssemblyOpen();
    if (gAssemblyChooseProposer(0)) {
        screenfuzz::FrameMouse mouse;
        const uint8_t* frame = data + in.at;
        const size_t rest = size > in.at ? size - in.at : 0;
        for (size_t f = 0; f + 4 <= rest && f < 4 * 256; f += 4, frame += 4) {
            mouse.Set(frame);
            gBeginScriptFrame();
            gAssemblyTask(1);
            Check(g_GameWork.roster[0].points <= points);
            Check(g_GameWork.rosterCount <= rosterTop);
            if (gAssemblyGetState() == 10) CheckClassChoice();
            screenfuzz::EndFrame();
        }
    }
    // Left wherever the input ends, as the menu's own way out leaves each
    // screen: the promotion's object (and its marker) destroyed, the models
    // and units dropped.
    gCharaPromotionDestroy();
    for (ChrAnmObj& a : g_EventActors) a.mReset();
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    gReleaseBattleUnits(0);
    g_WishDat.mClear();
    g_CharacterDat.mClear();
    Check(taken.Check());
    return 0;
}
