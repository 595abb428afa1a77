#pragma once
// Fake services for the character display objects: a small pool of real
// play manager records that can run dry, animation tables that hold a
// chosen set of ids, animation banks whose loads finish when a test says so,
// and a model pool; plus the class, item and flip-table rows a scene needs,
// written with the database fixture writers.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "tests/fixtures/database_writer.h"

namespace chranmtest {

struct ClassRowDesc {
    uint16_t classId;
    uint16_t animeNo;
    uint8_t displayType;
    uint8_t defaultPose;
    uint16_t modelKind;
};

struct FakeAnm {
    int32_t capacity = 16;
    std::vector<std::unique_ptr<clsAnimPlayManager>> managers;
    std::set<clsAnimPlayManager*> inUse;
    int32_t taken = 0;
    int32_t released = 0;
    std::set<int32_t> tables;  // animation ids some table holds
    // (bank, id) -> the loading slot; absent ids are "already there".
    std::map<std::pair<int32_t, int32_t>, int32_t> loading;
    std::set<std::pair<int32_t, int32_t>> ready;  // (bank, slot)
    std::vector<std::pair<int32_t, int32_t>> requests;
    std::vector<int32_t> charaFiles;
    int32_t waits = 0;
    bool modelsRunDry = false;
    std::vector<std::pair<int32_t, int32_t>> modelsMade;  // (kind, number)
    std::vector<std::unique_ptr<stcPoolModel>> models;
};

FakeAnm& Fake();
// Installs the fakes over a clean state, with the transition and item pools
// of the animation library made (nothing is drawn).
void Install();
void Uninstall();

// Binds the class table to these rows (and the mascot flip table rows).
void BindClasses(const std::vector<ClassRowDesc>& rows);
// Mascot rows: animation number e, then the flip bytes from index 0.
void BindFlipRows(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& rows);
// Item rows: id, icon, weapon kind word.
void BindItems(const std::vector<std::array<uint16_t, 3>>& rows);
void ClearTables();

}  // namespace chranmtest
