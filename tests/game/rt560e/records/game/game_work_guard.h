#pragma once
// Puts the game work back as a test found it. A screen that a test enters
// may start a new game (the title's entry) or rebuild lists of the game work
// (the facilities' class lists and prices); left so, a later test of the same
// program reads another game's class lists, roster or flags.

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/game/game_work.h"

namespace gameworktest {

class GameWorkGuard {
public:
    GameWorkGuard() : mSaved(sizeof(stcGameWork)) {
        std::memcpy(mSaved.data(), static_cast<const void*>(&g_GameWork), mSaved.size());
    }
    ~GameWorkGuard() { std::memcpy(static_cast<void*>(&g_GameWork), mSaved.data(), mSaved.size()); }
    GameWorkGuard(const GameWorkGuard&) = delete;
    GameWorkGuard& operator=(const GameWorkGuard&) = delete;

private:
    std::vector<uint8_t> mSaved;
};

}  // namespace gameworktest
