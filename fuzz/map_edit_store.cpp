// The map editor's start, reset and storing over outside bytes (saved data):
// the input's first 64 bytes are the editor's counts and object stock kinds
// (any value, negative or past the arrays), the rest fills the stored slot
// and the editor's working record. The editor starts, the working record
// and counts are set from the input, the author profile draws a frame over
// the record's profile indices and tables of the header's rows, the map is
// stored into slot 0, cleared and reset. Every count the slot and the editor keep must stay within its
// array; a count past it aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_option_screens.h"
#include "game_hooks_fuzz.h"

namespace {

constexpr size_t kStoreFuzzHeader = 64;

int16_t Word(const uint8_t* header, size_t at) {
    return static_cast<int16_t>(header[at] | header[at + 1] << 8);
}

void Require(bool held) {
    if (!held) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static const bool initialised = [] {
        g_HexMap.mInit();
        return true;
    }();
    (void)initialised;
    uint8_t header[kStoreFuzzHeader] = {};
    std::memcpy(header, data, size < kStoreFuzzHeader ? size : kStoreFuzzHeader);
    const uint8_t* body = size > kStoreFuzzHeader ? data + kStoreFuzzHeader : nullptr;
    const size_t bodySize = size > kStoreFuzzHeader ? size - kStoreFuzzHeader : 0;

    auto editor = std::make_unique<clsMapEdit>();
    clsMapEdit* saved = g_MapEdit;
    g_MapEdit = editor.get();
    stcEditedMap& slot = g_GameWork.editedMaps[0];
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    if (body != nullptr) std::memcpy(static_cast<void*>(&slot), body, bodySize < sizeof slot ? bodySize : sizeof slot);

    gMapEditStart(editor.get());
    if (body != nullptr)
        std::memcpy(static_cast<void*>(&editor->mRecord), body,
                    bodySize < sizeof editor->mRecord ? bodySize : sizeof editor->mRecord);
    editor->mCharacterCount = Word(header, 0);
    editor->mGeoSymbolCount = Word(header, 2);
    editor->mObjectCount = Word(header, 4);
    editor->mGuestCount = Word(header, 6);
    editor->mGeoPanelCount = Word(header, 8);
    editor->mMapSlot = Word(header, 10);
    editor->mLayoutKind = header[12];
    editor->mMapOption = header[13];
    editor->mPartRectCount = header[14];
    for (int32_t i = 0; i < kMapEditObjects; ++i) editor->mObjectKinds[i] = static_cast<int8_t>(header[16 + i]);

    // The author profile's three tables (UserLocation.dat, UserHobby.dat,
    // UserFavoriteFood.dat) of up to 7 rows each, their names from the
    // header's last bytes (64 bytes without a terminator in some), and a
    // frame of the profile screen over the record's stored indices.
    static std::vector<uint8_t> profiles[3];
    clsDataBase<stcUserLocationData>* tables[3] = {&g_UserLocationData, &g_UserHobbyData, &g_UserFavoriteFoodData};
    for (int32_t t = 0; t < 3; ++t) {
        const uint16_t rows = header[48 + t] % 8;
        profiles[t].assign(4 + size_t(rows) * stcUserLocationData::kRowSize, 0);
        profiles[t][0] = static_cast<uint8_t>(rows);
        for (uint16_t r = 0; r < rows; ++r) {
            uint8_t* row = profiles[t].data() + 4 + size_t(r) * stcUserLocationData::kRowSize;
            for (size_t b = 2; b < stcUserLocationData::kRowSize; ++b) row[b] = header[51 + (b + r) % 13] | 1;
            if ((header[51 + t] >> (r % 8) & 1) != 0) row[2 + r] = 0;
        }
        gBindDataBase(tables[t], profiles[t].data(), profiles[t].size(), "User.dat");
    }
    gMapEditProfileScreen(editor.get());

    editor->mStoreMapRecord(&slot);
    Require(slot.characterCount <= kEditedMapCharacters);
    Require(slot.geoSymbolCount <= kEditedMapGeoSymbols);
    Require(slot.objectCount <= kEditedMapObjects);
    Require(slot.panelCount <= kEditedMapGeoPanels);
    for (uint8_t index : slot.guestRecordIndex) Require(index < kEditedMapUnitCount);

    editor->mClearMap();
    for (int32_t stock : editor->mStock) Require(stock >= 0 && stock <= 99);
    gMapEditReset(editor.get());
    Require(editor->mCharacterCount == 0 && editor->mObjectCount == 0 && editor->mGeoSymbolCount == 0);
    Require(editor->mPartRectCount == 0 && editor->mRecord.partCount == 0);

    for (clsDataBase<stcUserLocationData>* table : tables) table->mClear();
    g_MapEdit = saved;
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    return 0;
}
