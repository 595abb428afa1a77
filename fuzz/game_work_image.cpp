// Saved game images from outside bytes. An input of the image's size is
// loaded as it stands; any other input is first offered as an image (and
// must be refused), then read as patches over a constructed image: 8 bytes
// each, a little-endian offset (taken modulo the image size) and 4 bytes to
// write there. The patched image is loaded and checked, then every lookup of
// the roster, guests, listed items, map records, seats and money runs with
// keys taken from the input, and the loaded settings are brought into force
// over the image as it came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/map_tests.h"

namespace {

volatile int64_t g_Sink = 0;

void Sink(int64_t value) { g_Sink = g_Sink + value; }
void Sink(const void* pointer) { g_Sink = g_Sink + (pointer != nullptr); }

const std::vector<uint8_t>& ConstructedImage() {
    static std::vector<uint8_t> image = [] {
        static stcGameWork fresh;
        std::vector<uint8_t> bytes(kGameWorkSize);
        std::memcpy(bytes.data(), static_cast<const void*>(&fresh), kGameWorkSize);
        return bytes;
    }();
    return image;
}

// committee.dat: committee c (1-127) hosts group c.
void BindCommitteeGroups() {
    static std::vector<uint8_t> member = [] {
        constexpr size_t kRow = stcCommitteeDat::kRowSize;
        std::vector<uint8_t> bytes(kDataBaseHeadSize + 127 * kRow);
        bytes[0] = 127;
        for (size_t c = 1; c <= 127; ++c) {
            uint8_t* row = bytes.data() + kDataBaseHeadSize + (c - 1) * kRow;
            row[CommitteeRow::kId] = static_cast<uint8_t>(c);
            row[CommitteeRow::kGroupKey] = static_cast<uint8_t>(c);
        }
        return bytes;
    }();
    if (g_CommitteeDat.mRows == nullptr) gBindDataBase(&g_CommitteeDat, member.data(), member.size(), "committee.dat");
}

void Lookups(uint32_t key) {
    stcGameWork& work = g_GameWork;
    const auto key16 = static_cast<uint16_t>(key);
    const auto small = static_cast<int32_t>(key % 600) - 50;
    Sink(gFindRosterCharacterByClass(key16));
    Sink(gGetLeaderClassId());
    Sink(work.mFindRosterIndexById(static_cast<int32_t>(key)));
    Sink(work.mFindCharas2IndexByClass(key16));
    Sink(work.mFindCharas2IndexByNumber(static_cast<int32_t>(key)));
    Sink(gIsCharaInEditedMap(&work.roster[key % 64]));
    Sink(gIsCharaInPirateCrew(&work.roster[key % 64]));
    Sink(gIsItemOwned(key16));
    Sink(gGetRosterPlacesLeft());
    Sink(work.mHasRosterRoom(key & 1));
    Sink(work.mHasRoomFor(small, key & 1));
    Sink(gCountReservedRosterSlots());
    Sink(gGetFreeRosterSlots(&work));
    Sink(work.mGetGuestCount());
    work.guests[key % 16].mNoteId(key16);
    Sink(work.guests[key % 16].mTestNegotiation(key16));
    stcListedItemList& list = work.listedItemList;
    Sink(gFindListedItemOfMap(&list, &work.mapRecords[key % 500]));
    Sink(gCountListedItemsOfArea(&list, small, static_cast<int32_t>(key % 3)));
    const stcListedObject object{key % 3, key};
    Sink(gHasListedEntry(&list, &object));
    Sink(gFindMapRecord(key16));
    Sink(gFindActiveMapRecord(key16));
    Sink(gCountMapRecordsOfArea(&work, small));
    Sink(gCountMapRecordsOutside40And80(&work));
    Sink(gFindSeatAt(small, small / 2));
    Sink(gFindSeatIndexAt(small, small));
    Sink(gGetMapRecordValueOfSeat(&work.seats[key % 256]));
    Sink(work.mGetFirstFloorSeatIndex() + work.mGetLastFloorSeatIndex());
    Sink(work.mFindCharacterOnSeatType(key16));
    Sink(work.mFindCharacterOnSeat(small));
    work.mSelectMap(small);
    work.mSelectMapRecord(&work.mapRecords[key % 500]);
    Sink(work.mAddMoney(static_cast<int64_t>(key) * (key & 1 ? -1000003 : 1000003)));
    Sink(work.mAddPoints(-static_cast<int64_t>(key)));
    for (const stcItemWork& item : work.bag) {
        Sink(item.mFindFreeHabitSlot() + item.mCountHabits() + item.mGetRank() + item.mGetIconId());
    }
    for (int32_t i = 0; i < work.rosterCount; ++i) {
        const stcCharaRecord& record = work.roster[i];
        for (int32_t m = 0; m < record.magicCount; ++m) Sink(record.magicId[m]);
        for (int32_t f = 0; f < record.forgottenCount; ++f) Sink(record.forgottenId[f]);
        for (int32_t p = 0; p < record.pairCount; ++p) Sink(record.pairPartner[p]);
        for (int16_t partner : record.linkPartner) {
            if (partner >= 0) Sink(work.roster[partner].charaNumber);
        }
        if (record.seatIndex >= 0) Sink(work.seats[work.floorFirstSeat + record.seatIndex].seatType);
        Sink(record.mGetSeatIndex());
    }
    // The base layout: a piece's group is taken from the piece id, so that
    // stored groups are reached.
    BindCommitteeGroups();
    stcBaseLayout& layout = work.baseLayout;
    uint16_t mapIds[20];
    Sink(gListPieceSeatMapIds(key16, mapIds, static_cast<int32_t>(key % 21)));
    if (layout.pieceCount > 0) Sink(gListPieceSeatMapIds(layout.pieces[key % 48].id, mapIds, 20));
    const uint16_t* slot = gFindLayoutKey(&layout, key16);
    Sink(gGetLayoutGroupSpecial(&layout.keys[key % 64]) + gGetLayoutGroupCount(slot));
    Sink(gGetLayoutGroupMember(&layout.keys[key % 64], small) + gFindLayoutGroupMember(slot, small));
    Sink(gGetLayoutGroup(&layout, small));
    Sink(layout.mFindPieceKeyOfChara(&work.roster[key % 64], key16));
    Sink(gCharasShareCommittee(&work.roster[key % 64], &work.roster[(key / 64) % 64]));
    for (int32_t g = 0; g < gGetLayoutGroupTotal(&layout); ++g) Sink(layout.groups[g].mContainsCell(small, small));
    for (int32_t i = 0; i < work.guestCount; ++i) {
        for (int32_t k = 0; k < work.guests[i].idCount; ++k) Sink(work.guests[i].ids[k]);
    }
    for (int32_t i = 0; i < work.g_ItemListCounts[1]; ++i) Sink(work.warehouse[i].itemId);
    if (list.listedItemCount > 0) gRemoveListedEntry(&list, static_cast<int32_t>(key % 17), key & 2);
    Sink(gDropListedEntry(&list, small));
    if (work.guestCount > 0) work.mRemoveGuest(&work.guests[key % 16]);
    if (work.mHasGuestRoom()) work.mAddGuest(&work.roster[key % 64]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> image;
    if (size == kGameWorkSize) {
        image.assign(data, data + size);
    } else {
        if (gLoadGameWorkImage(data, size)) std::abort();
        image = ConstructedImage();
        for (size_t at = 0; at + 8 <= size; at += 8) {
            const uint32_t offset = Zant::Core::ReadU32(data + at) % (kGameWorkSize - 3);
            std::memcpy(image.data() + offset, data + at + 4, 4);
        }
    }
    if (!gLoadGameWorkImage(image.data(), image.size())) std::abort();
    // The settings check the image again themselves: they are run on it
    // before the loader's check too, as a caller that skips it would.
    std::memcpy(static_cast<void*>(&g_GameWork), image.data(), kGameWorkSize);
    gApplyLoadedGameSettings();
    gPrepareSaveSummary();
    Lookups(size >= 4 ? Zant::Core::ReadU32(data) : static_cast<uint32_t>(size));
    return 0;
}
