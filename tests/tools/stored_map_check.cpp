// stored_map_check: compares a map slot of a save the running game wrote
// with the record the fixture writer builds for the map e2e.editors edits
// (tests/e2e/editors.sh), byte for byte.
//
//   stored_map_check SAVE MAP   loads Save_<SAVE>.sav from the game's own
//                               save folder (XDG_DATA_HOME) and compares its
//                               map slot MAP (0 up); exit 0 equal, 1 not
//                               (the differing fields printed), 2 when the
//                               save does not load or on bad use
//
// The map the run edits over the sample Data/, in a new slot (the geo
// symbol level option 2, the first layout, the new map's lights): the
// sample's part (category row 0) put down unturned on the cursor's first
// cell; the leader (roster 0) placed on it, facing 0 in status 1; a panel
// of the first colour painted under the leader; the first light value
// raised a step (0.25 to 0.26); the backdrop's corner 0 red (128); the
// store puts the start marker on the first free cell with ground (x by x,
// then z by z: beside the leader).
// The inputs the save gives are the leader's record (as the roster holds
// it, marked placed) and the base layout whose copy every stored map
// carries.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/savedata/save_files.h"
#include "platform/window/window.h"
#include "tests/fixtures/edited_map_writer.h"

namespace {

// The cell the editing field's cursor starts on; the part is not raised.
constexpr int16_t kCursorCellX = 9;
constexpr int16_t kCursorCellZ = 9;
constexpr int16_t kPartHeight = 0;
// The leader stands on the part's top, 12 units up (y grows downwards).
constexpr int8_t kLeaderHeight = -12;
constexpr int8_t kLeaderStatus = 1;
// The panel colour list's first row.
constexpr uint8_t kPanelColour = 1;
// The first cell with ground and nothing on it: the part's second cell.
constexpr uint8_t kStartMarkerCell[2] = {9, 10};
// The level option 2 of a new slot in the tens, layout 0.
constexpr uint8_t kLayoutByte = 20;
// A new map's three light colours (0.25, 2.5 and 0 each) times 100, the
// first raised by 0.01.
constexpr std::array<uint8_t, 9> kLights = {26, 25, 25, 250, 250, 250, 0, 0, 0};
// A map of parts keeps this map id.
constexpr uint32_t kPartsMapId = 1801;

struct FieldName {
    size_t offset;
    const char* name;
};
#define STORED_MAP_FIELD(offset, type, name, dims) {offset, #name},
#define STORED_MAP_PAD(offset, size) {offset, "(unlisted)"},
constexpr FieldName kFields[] = {ZANT_EDITED_MAP_FIELDS(STORED_MAP_FIELD, STORED_MAP_PAD)};
#undef STORED_MAP_FIELD
#undef STORED_MAP_PAD

const char* FieldAt(size_t offset) {
    const char* name = "?";
    for (const FieldName& field : kFields)
        if (field.offset <= offset) name = field.name;
    return name;
}

std::vector<uint8_t> Expected(const stcGameWork& work) {
    fixtures::EditedMapRecord map;
    map.parts = {{kCursorCellX, kPartHeight, kCursorCellZ, 0, 0}};
    const stcCharaRecord& leader = work.roster[0];
    static_assert(sizeof leader == fixtures::kEditedMapCharaSize);
    std::vector<uint8_t> record(fixtures::kEditedMapCharaSize);
    std::memcpy(record.data(), &leader, record.size());
    const uint32_t placed = 1;
    std::memcpy(record.data() + offsetof(stcCharaRecord, flags8500), &placed, sizeof placed);
    map.characters = {{record, static_cast<int8_t>(kCursorCellX), kLeaderHeight, static_cast<int8_t>(kCursorCellZ),
                       kLeaderStatus, 0}};
    map.panels = {{static_cast<uint8_t>(kCursorCellX), static_cast<uint8_t>(kCursorCellZ), kPanelColour}};
    map.levelSum = static_cast<uint64_t>(static_cast<int64_t>(leader.level));
    for (int32_t k = 2; k <= 7; ++k) map.statTotalSum += static_cast<uint64_t>(leader.stat[k]);
    map.markers[0] = {kStartMarkerCell[0], kStartMarkerCell[1], 1};
    map.layoutByte = kLayoutByte;
    map.mapId = kPartsMapId;
    map.leader = 0;  // kept for condition kind 2 only
    map.lights = kLights;
    // A new map's backdrop (black corners, their alphas 128), corner 0's red
    // a step down from 0, round to 128.
    map.gradient = {128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 128, 128, 128};
    std::vector<uint8_t> bytes = fixtures::MakeEditedMapRecord(map);
    // The base layout's pieces as the store copies them, from the saved
    // layout.
    g_GameWork.baseLayout = work.baseLayout;
    stcCommitteeBlock block{};
    gCopyLayoutPieces(&block);
    std::memcpy(bytes.data() + offsetof(stcEditedMap, layoutList), &block, sizeof block);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stored_map_check SAVE MAP\n");
        return 2;
    }
    const int32_t save = std::atoi(argv[1]), slot = std::atoi(argv[2]);
    if (save < 1 || save > 100 || slot < 0 || slot >= 3) return 2;
    Zant::Core::System::CWinTargetSystem system(platform::window::GetModuleHandle());
    g_WinTargetSystem = &system;
    if (!system.setUserFolder(kCompanyName, kProductTitle, 0)) return 2;
    std::unique_ptr<stcGameWork> work(new stcGameWork());
    if (gReadSaveSlot(work.get(), save) != kSaveOk) {
        std::fprintf(stderr, "stored_map_check: save %d does not load\n", save);
        return 2;
    }
    const std::vector<uint8_t> expected = Expected(*work);
    const auto* stored = reinterpret_cast<const uint8_t*>(&work->editedMaps[slot]);
    int32_t shown = 0, differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (stored[i] == expected[i]) continue;
        ++differing;
        if (shown++ < 16)
            std::printf("0x%05zx (%s): stored %u, expected %u\n", i, FieldAt(i), stored[i], expected[i]);
    }
    if (differing == 0) return 0;
    std::printf("%d bytes differ\n", differing);
    return 1;
}
