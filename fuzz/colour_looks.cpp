// The colour variant (task 39) and family look (task 40) facilities over
// arbitrary roster records and unlocked classes (saved data) and char.dat
// rows: the input gives the roster count (any 16-bit value), game flag 3416,
// the money, per roster record its life, class id (mostly of the three kinds
// the facilities list), family (mostly its class's), variant and the colour
// flags of its class, the ids of the first unlocked-class rows (mostly of the
// roster's families), and for up to eight of those classes a char.dat row's
// own variant and name bytes (unterminated ones included); the rest are
// frames, 4 bytes each: the facility, the mouse's event bits and its pointer.
// Both lists are built over frames as the tasks build them and the tasks then
// run frame by frame with the game's hooks and mouse installed, as the
// start-up installs them, each frame ending as the game's frame ends (no game
// texts nor font: the confirmations' yes, found by the pointer on its drawn
// text, is not reached). Every list keeps within its capacity and names only
// records that qualify, the money never goes below zero, no class id changes,
// and once the facilities are left every animation player and draw callback
// is back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "byte_reader_fuzz.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/facility/colour_variant.h"
#include "game/rt560e/screens/facility/family_look.h"
#include "game/rt560e/screens/facility/look_preview.h"
#include "game/rt560e/screens/facility/services/colour_flags.h"
#include "game_hooks_fuzz.h"
#include "screen_frames_fuzz.h"

namespace {

using bytefuzz::Check;
using bytefuzz::Reader;

constexpr int32_t kRoster = 64;
constexpr int32_t kUnlockedFromInput = 24;
constexpr int32_t kClassRowsFromInput = 8;
constexpr size_t kClassRowOwnVariant = 660;
constexpr size_t kClassRowNames = 510;  // the list name (510) and the look name (574)
constexpr size_t kNameBytes = 128;

int32_t Roster() {
    const int32_t n = g_GameWork.rosterCount;
    return n < 0 ? 0 : (n > kRoster ? kRoster : n);
}

void FillRoster(Reader& in) {
    g_GameWork.rosterCount = static_cast<int16_t>(in.u16());
    for (int32_t i = 0; i < kRoster; ++i) {
        stcCharaRecord& c = g_GameWork.roster[i];
        const uint8_t life = in.u8();
        c.hp = life % 4 == 0 ? 0 : 100;
        c.classId = screenfuzz::ClassOfKinds(in);
        const uint8_t family = in.u8();
        c.classFamily = family < 224 ? static_cast<int16_t>(c.classId / 10) : static_cast<int16_t>(in.u16());
        c.variant = in.u8();
        const uint8_t owned = in.u8();
        for (int32_t v = 0; v < 9; ++v) {
            const int32_t flag = gGetColourFlag(c.classId, static_cast<uint32_t>(v));
            if (flag >= 0 && (owned >> (v % 8) & 1) != 0) gSetGameFlag(flag);
        }
    }
}

void FillUnlocked(Reader& in) {
    // Mostly classes of a roster character's family.
    screenfuzz::FillUnlockedClasses(in, kUnlockedFromInput, [](uint8_t pick) {
        const stcCharaRecord& c = g_GameWork.roster[(pick >> 2) % kRoster];
        return static_cast<uint16_t>(c.classFamily * 10 + (pick >> 5) % 10);
    });
}

std::vector<uint8_t> ClassRows(Reader& in) {
    screenfuzz::ClassRowsMember member;
    for (int32_t k = 0; k < kClassRowsFromInput; ++k) {
        const uint16_t id = screenfuzz::UnlockedAt(in.u8()).classId;
        if (id == 0) continue;
        uint8_t* row = member.Add(id);
        row[kClassRowOwnVariant] = in.u8();
        for (size_t n = 0; n < kNameBytes; ++n) row[kClassRowNames + n] = in.u8();
    }
    return member.Bytes();
}

void CheckColourLists() {
    const stcColourVariant& s = g_ColourVariant;
    Check(s.mOwnedCount >= 0 && s.mOwnedCount <= kColourOwnedCapacity);
    Check(s.mSaleCount >= 0 && s.mSaleCount <= kColourSaleCapacity);
    for (int32_t i = 0; i < s.mOwnedCount; ++i) {
        const stcColourEntry& e = s.mOwned[i];
        Check(e.mSource >= 0 && e.mSource < Roster());
        Check(e.mCount > 0 && e.mCount <= kColourChoiceCapacity);
        const stcCharaRecord& c = g_GameWork.roster[e.mSource];
        Check(e.mKind == gColourClassKind(c.classId));
        for (int32_t k = 0; k < e.mCount; ++k) {
            const int32_t choice = e.mChoices[k];
            if (e.mKind == 0) {
                Check(choice >= 0 && choice <= 3);
            } else if (e.mIsColour[k] != 0) {
                Check(choice >= 6 && choice <= 8);
            } else {
                Check(choice >= 0 && choice < kUnlockedClassRows);
                Check(g_GameWork.unlockedClasses[choice].classId / 10 == c.classFamily);
            }
        }
    }
    for (int32_t i = 0; i < s.mSaleCount; ++i) {
        const stcColourEntry& e = s.mSale[i];
        Check(e.mCount > 0 && e.mCount <= 3);
        if (e.mKind == 0) {
            Check(e.mSource >= 0 && e.mSource < Roster());
        } else {
            Check(e.mKind <= 2 && e.mSource >= 0 && e.mSource < kUnlockedClassRows);
        }
        for (int32_t k = 0; k < e.mCount; ++k) {
            Check(e.mKind == 0 ? e.mChoices[k] >= 1 && e.mChoices[k] <= 3 : e.mChoices[k] >= 6 && e.mChoices[k] <= 8);
        }
    }
}

void CheckFamilyList() {
    const stcFamilyLook& s = g_FamilyLook;
    Check(s.mCount >= 0 && s.mCount <= kRoster);
    for (int32_t i = 0; i < s.mCount; ++i) {
        const auto& entry = s.mList[i];
        Check(entry.mRoster >= 0 && entry.mRoster < Roster());
        Check(entry.mCount > 0 && entry.mCount <= kFamilyChoiceCapacity);
        const stcCharaRecord& c = g_GameWork.roster[entry.mRoster];
        Check(c.classId >= 1000 && c.classId <= 2300);
        for (int32_t k = 0; k < entry.mCount; ++k) {
            Check(entry.mChoices[k] >= 0 && entry.mChoices[k] < kUnlockedClassRows);
            Check(g_GameWork.unlockedClasses[entry.mChoices[k]].classId / 10 == c.classFamily);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    screenfuzz::TakenBack taken;
    static stcGameWork* fresh = new stcGameWork;
    std::memcpy(static_cast<void*>(&g_GameWork), static_cast<const void*>(fresh), sizeof *fresh);
    Reader in{data, size};
    gPutGameFlag(3416, in.u8() & 1);
    // Around the prices (10,000, 20,000 and 100,000,000) and far past them.
    g_GameWork.mSetMoney(static_cast<int64_t>(static_cast<uint32_t>(in.i32())) >> (in.u8() % 32));
    FillRoster(in);
    FillUnlocked(in);
    std::vector<uint8_t> classes = ClassRows(in);
    gBindDataBase(&g_CharacterDat, classes.data(), classes.size(), "char.dat");

    uint16_t classIds[kRoster];
    for (int32_t i = 0; i < kRoster; ++i) classIds[i] = g_GameWork.roster[i].classId;

    // The lists as the tasks' first state builds them, a frame at a time.
    g_ColourVariant.mPhase = 0;
    int32_t frames = 0;
    while (gBuildColourLists() == -1) Check(++frames < 8);
    CheckColourLists();
    g_FamilyLook.mPhase = 0;
    frames = 0;
    while (gBuildFamilyLookList() == -1) Check(++frames < 4);
    CheckFamilyList();

    // The tasks frame by frame under the input's mouse.
    {
        screenfuzz::FrameMouse mouse;
        const uint8_t* frame = data + in.at;
        const size_t rest = size > in.at ? size - in.at : 0;
        int32_t running = -1;
        for (size_t f = 0; f + 4 <= rest && f < 4 * 256; f += 4, frame += 4) {
            mouse.Set(frame);
            const int32_t facility = frame[0] & 1;
            const int32_t firstCall = running == facility ? 1 : 0;
            running = facility;
            if (facility == 0) {
                gColourVariantTask(firstCall);
                CheckColourLists();
            } else {
                gFamilyLookTask(firstCall);
                if (g_FamilyLook.mState != 0) CheckFamilyList();
            }
            screenfuzz::EndFrame();
            Check(g_GameWork.money >= 0);
            for (int32_t i = 0; i < kRoster; ++i) Check(g_GameWork.roster[i].classId == classIds[i]);
        }
    }
    int32_t shownVariant = -1;
    gFacilityResetLookPreview(g_ColourVariant.mShownClass, shownVariant);
    gFacilityResetLookPreview(g_FamilyLook.mShownClass, shownVariant);
    g_CharacterDat.mClear();
    Check(taken.Check());
    return 0;
}
