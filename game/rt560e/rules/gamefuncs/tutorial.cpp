// The tutorial parties: saving and restoring the player's party, seats, base
// layout and character-number counter around the tutorials, and the fixed
// parties the tutorials play with.

#include "game/rt560e/rules/gamefuncs/tutorial.h"

#include <cstring>

#include "core/assert.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/wrap/tisk/common/tov_memory.h"

// Each pointer doubles as the state of its tutorial: null means nothing is saved, non-null that a
// restore is due. The save functions refuse to run while theirs is set.
uint8_t* g_TutorialPartySave = nullptr;
uint8_t* g_TutorialWorldmapSave = nullptr;
uint8_t* g_TutorialCharaSave = nullptr;
// Called after the base-layout tutorial has changed or restored the layout and roster; while null,
// that step is skipped.
void (*g_RebuildBaseFieldObjectsHook)() = nullptr;

namespace {

constexpr size_t kRosterBytes = sizeof(stcCharaRecord) * kRosterCapacity;
constexpr size_t kSeatBytes = sizeof(stcPlacedSeat) * kSeatCount;
constexpr size_t kLayoutBytes = sizeof(stcBaseLayout);
// The offsets below are written as plain numbers, so a change in the size of a record, a seat or
// the layout must stop the build here instead of letting the parts overlap.
static_assert(kRosterBytes == 655360 && kSeatBytes == 25600 && kLayoutBytes == 14436);

// Where the battle tutorial's buffer keeps each part.
constexpr size_t kPartyCountAt = 655360;
// Three 16-bit values follow the roster, then the seats: 655366 + 25600 = 680966, where the
// departed count goes.
constexpr size_t kPartySeatCountAt = 655362;
constexpr size_t kPartyFirstSeatAt = 655364;
constexpr size_t kPartySeatsAt = 655366;
// The departed count, in the two bytes after the seats that nothing else
// uses: the tutorial party has no departed members.
constexpr size_t kPartyDepartedAt = 680966;
static_assert(kPartySeatsAt + kSeatBytes + 2 == kTutorialPartySaveSize);

// And the base-layout tutorial's.
constexpr size_t kWorldCountAt = 655360;
constexpr size_t kWorldDepartedAt = 655362;  // two bytes nothing else uses
// A 32-bit value, so the layout starts four bytes on at 655368 and ends at 655368 + 14436 =
// 669804, where the seat count follows.
constexpr size_t kWorldCounterAt = 655364;
constexpr size_t kWorldLayoutAt = 655368;
constexpr size_t kWorldSeatCountAt = 669804;
constexpr size_t kWorldFirstSeatAt = 669806;
constexpr size_t kWorldSeatsAt = 669808;
static_assert(kWorldSeatsAt + kSeatBytes == kTutorialWorldmapSaveSize);
static_assert(kWorldLayoutAt + kLayoutBytes == kWorldSeatCountAt);

constexpr size_t kDeployableAt = 1505508 - 1505498;  // byte of state1505498
constexpr uint32_t kTutorialNameText = 50064;
constexpr uint16_t kSavedCharaClass = 1050;
constexpr size_t kCharaNumberAt = 8920;  // the record's character number

// The bytes of the game work's records, copied whole so that a restore gives
// back exactly what was saved.
void* Bytes(void* record) { return record; }

// May return null; each caller then gives up before it has changed any game data.
uint8_t* Allocate(uint64_t size) {
    return static_cast<uint8_t*>(tovMemAlloc(size, 16, __FILE__, static_cast<uint32_t>(__LINE__)));
}

// Setting the pointer to null is what allows the next save.
void Release(uint8_t** buffer) {
    tovMemFree(*buffer);
    *buffer = nullptr;
}

// Copied bytewise because the buffer is plain bytes. The byte order is the machine's own, which is
// enough for a buffer read back in the same run.
void Put16(uint8_t* at, int16_t value) { std::memcpy(at, &value, sizeof value); }
int16_t Get16(const uint8_t* at) {
    int16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Only the taken mark is dropped; the other seat fields keep their values until a restore
// overwrites the whole array.
void ClearSeatFlags() {
    for (stcPlacedSeat& seat : g_GameWork.seats) seat.taken = 0;
}

// Every record is cleared: the departed members' too, so none is counted.
void ClearRoster() {
    for (stcCharaRecord& record : g_GameWork.roster) record.mClear();
    g_GameWork.rosterCount = 0;
    g_GameWork.tailGuestCount = 0;
}

// Without the text the record keeps the name it already has.
void NameFromText(stcCharaRecord* record) {
    const char* text = gGetText(kTutorialNameText);
    if (record == nullptr || text == nullptr) return;
    gCopyText(record->name, sizeof record->name, text);
}

// The weapon goes to equipment slot 0 and the third item to slot 2; slot 1 is the same for the
// whole party and so is not listed.
struct stcTutorialMember {
    uint16_t classId;
    uint16_t weapon;
    uint16_t third;  // 0: none
};

// A class listed twice, as 2070 is, makes two separate members.
constexpr stcTutorialMember kBattleParty[] = {
    {10, 201, 1901}, {20, 101, 1201}, {1010, 601, 0}, {1030, 701, 0},
    {1050, 401, 0},  {2060, 801, 0},  {2070, 801, 0}, {2070, 801, 0},
};
constexpr uint16_t kBaseParty[] = {10, 20, 1010, 1030, 1050, 2060, 2070, 2070};
constexpr uint16_t kNamedClass = 2060;

// Looks only at the active part of the roster and returns the first match, or null. The class
// alone may fit several members; with byNumber the character number singles out one of them.
stcCharaRecord* FindCountedMember(uint16_t classId, int32_t number, bool byNumber) {
    for (int32_t i = 0; i < gRosterActiveCount(); ++i) {
        stcCharaRecord& record = g_GameWork.roster[i];
        if (record.classId != classId) continue;
        if (!byNumber || record.charaNumber == number) return &record;
    }
    return nullptr;
}

// The character copy: whether a character was copied, then its record.
constexpr size_t kCharaSaveSize = kTutorialCharaSaveSize + 16;
// Tells an open save that holds a record from one made when no such member existed; the buffer
// pointer is non-null in both cases.
bool g_CharaCopied = false;

void RebuildBaseField() {
    if (g_RebuildBaseFieldObjectsHook != nullptr) g_RebuildBaseFieldObjectsHook();
}

}  // namespace

// ---------------------------------------------------------- battle tutorial

bool gTutorialSetupParty() {
    // A second set-up would save the tutorial party over the player's own, which would then be
    // lost.
    if (g_TutorialPartySave != nullptr) return false;
    uint8_t* save = Allocate(kTutorialPartySaveSize);
    if (save == nullptr) return false;
    stcGameWork& work = g_GameWork;
    std::memset(save, 0, kTutorialPartySaveSize);
    std::memcpy(save, Bytes(work.roster), kRosterBytes);
    Put16(save + kPartyCountAt, work.rosterCount);
    Put16(save + kPartySeatCountAt, work.floorSeatCount);
    Put16(save + kPartyFirstSeatAt, work.floorFirstSeat);
    std::memcpy(save + kPartySeatsAt, Bytes(work.seats), kSeatBytes);
    Put16(save + kPartyDepartedAt, work.tailGuestCount);
    // Published only once the buffer is complete, and before the clearing below destroys the
    // originals.
    g_TutorialPartySave = save;

    ClearSeatFlags();
    ClearRoster();
    for (const stcTutorialMember& member : kBattleParty) {
        stcCharaRecord* record = gAddRosterCharacterFromClass(member.classId, 5);
        // A character that could not be added is left out and the rest of the party still follows.
        if (record == nullptr) continue;
        record->equip[0].mCreate(member.weapon, 0, 0);
        record->equip[1].mCreate(1001, 0, 0);
        if (member.third != 0) record->equip[2].mCreate(member.third, 0, 0);
        if (member.classId == kNamedClass) NameFromText(record);
    }
    // Matches the eight entries of kBattleParty; the value is fixed and does not drop when a
    // member could not be added.
    work.state1505498[kDeployableAt] = 8;
    return true;
}

bool gTutorialRestoreParty() {
    uint8_t* save = g_TutorialPartySave;
    if (save == nullptr) return false;
    stcGameWork& work = g_GameWork;
    // Overwrites the whole roster array, so tutorial members beyond the player's own count vanish
    // too.
    std::memcpy(Bytes(work.roster), save, kRosterBytes);
    work.rosterCount = Get16(save + kPartyCountAt);
    work.floorSeatCount = Get16(save + kPartySeatCountAt);
    work.floorFirstSeat = Get16(save + kPartyFirstSeatAt);
    std::memcpy(Bytes(work.seats), save + kPartySeatsAt, kSeatBytes);
    work.tailGuestCount = Get16(save + kPartyDepartedAt);
    // Last, since everything above reads from this buffer.
    Release(&g_TutorialPartySave);
    return true;
}

bool gTutorialSaveChara() {
    if (g_TutorialCharaSave != nullptr) return false;
    uint8_t* save = Allocate(kCharaSaveSize);
    if (save == nullptr) return false;
    g_TutorialCharaSave = save;
    g_CharaCopied = false;
    stcCharaRecord* member = FindCountedMember(kSavedCharaClass, 0, false);
    // Still a success: the save stays open with nothing copied, and the matching restore merely
    // frees it.
    if (member == nullptr) return true;
    std::memcpy(save, Bytes(member), sizeof *member);
    g_CharaCopied = true;
    // Must follow the copy, or the restore would give back this weapon instead of the member's
    // own. It is the weapon kBattleParty gives the same class.
    member->equip[0].mCreate(401, 0, 0);
    return true;
}

bool gTutorialRestoreChara() {
    uint8_t* save = g_TutorialCharaSave;
    if (save == nullptr) return false;
    if (g_CharaCopied) {
        // The number is read from the saved copy, not from the roster. If that character is no
        // longer among the active members, the copy is dropped and nobody's record is overwritten.
        int32_t number = 0;
        std::memcpy(&number, save + kCharaNumberAt, sizeof number);
        // Only the character that was copied takes its record back.
        if (stcCharaRecord* member = FindCountedMember(kSavedCharaClass, number, true)) {
            std::memcpy(Bytes(member), save, sizeof *member);
        }
    }
    g_CharaCopied = false;
    Release(&g_TutorialCharaSave);
    return true;
}

// ------------------------------------------------------- base-layout tutorial

bool gTutorialWorldmapSave() {
    // Unlike the battle tutorial's set-up, this only saves; the party and layout stay as they are
    // until gTutorialWorldmapSetup, which needs this buffer.
    if (g_TutorialWorldmapSave != nullptr) return false;
    uint8_t* save = Allocate(kTutorialWorldmapSaveSize);
    if (save == nullptr) return false;
    stcGameWork& work = g_GameWork;
    std::memset(save, 0, kTutorialWorldmapSaveSize);
    std::memcpy(save, Bytes(work.roster), kRosterBytes);
    Put16(save + kWorldCountAt, work.rosterCount);
    Put16(save + kWorldDepartedAt, work.tailGuestCount);
    std::memcpy(save + kWorldCounterAt, &work.charaNumberCounter, sizeof work.charaNumberCounter);
    std::memcpy(save + kWorldLayoutAt, Bytes(&work.baseLayout), kLayoutBytes);
    Put16(save + kWorldSeatCountAt, work.floorSeatCount);
    Put16(save + kWorldFirstSeatAt, work.floorFirstSeat);
    std::memcpy(save + kWorldSeatsAt, Bytes(work.seats), kSeatBytes);
    g_TutorialWorldmapSave = save;
    return true;
}

void gTutorialWorldmapSetup() {
    const uint8_t* save = g_TutorialWorldmapSave;
    // Without a save there would be no way back, so nothing is touched.
    if (save == nullptr) return;
    stcGameWork& work = g_GameWork;
    stcBaseLayout& layout = work.baseLayout;
    // The saved layout as it was: its pieces and groups, read from the buffer.
    static stcBaseLayout saved;
    // Taken from the buffer because the live layout is emptied next. The copy is static, which
    // keeps its 14436 bytes off the stack, and is overwritten in full on each call.
    std::memcpy(Bytes(&saved), save + kWorldLayoutAt, kLayoutBytes);

    layout.mClear();
    gRefreshSeats();
    // Only the ids are handed over, not the saved positions: the player's pieces and groups are
    // added afresh to an empty layout.
    for (int32_t i = 0; i < saved.mGetPieceCount(); ++i) layout.mAddPiece(saved.pieces[i].id);
    for (int32_t i = 0; i < saved.mGetGroupCount(); ++i) layout.mAddGroup(static_cast<int16_t>(saved.groups[i].id));
    layout.mPlacePiece(1, gPackLayoutCell(6, 6), 0);

    ClearSeatFlags();
    ClearRoster();
    // The player's counter is safe in the buffer; the restore puts it back, so the tutorial's
    // characters use up none of the real numbers.
    work.charaNumberCounter = 0;
    for (uint16_t classId : kBaseParty) {
        stcCharaRecord* record = gAddRosterCharacterFromClass(classId, 1);
        if (record != nullptr && classId == kNamedClass) NameFromText(record);
    }
    // Comes after layout and roster are both final, so the hook sees the finished tutorial state.
    RebuildBaseField();
}

bool gTutorialWorldmapRestore() {
    uint8_t* save = g_TutorialWorldmapSave;
    if (save == nullptr) return false;
    stcGameWork& work = g_GameWork;
    std::memcpy(Bytes(work.roster), save, kRosterBytes);
    work.rosterCount = Get16(save + kWorldCountAt);
    work.tailGuestCount = Get16(save + kWorldDepartedAt);
    std::memcpy(&work.charaNumberCounter, save + kWorldCounterAt, sizeof work.charaNumberCounter);
    // The layout returns as raw bytes, with the placements that the set-up left out.
    std::memcpy(Bytes(&work.baseLayout), save + kWorldLayoutAt, kLayoutBytes);
    work.floorSeatCount = Get16(save + kWorldSeatCountAt);
    work.floorFirstSeat = Get16(save + kWorldFirstSeatAt);
    std::memcpy(Bytes(work.seats), save + kWorldSeatsAt, kSeatBytes);
    Release(&g_TutorialWorldmapSave);
    // Runs after all parts are back, so the field objects are rebuilt from the player's own layout
    // and roster.
    RebuildBaseField();
    return true;
}
