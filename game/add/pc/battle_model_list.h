#pragma once
// The battle's model list: the on-demand models the battle asked for (list 1
// of the on-demand model manager; the spawn requests a class's model there).
// A unit released during the battle takes its model out of the list unless
// another active unit still shows it; the model is unloaded once no list
// holds it. Installed as the units' model-list hook by gInstallGameHooks.
// Main thread only.

#include <cstdint>

class clsCharacter;

inline constexpr int32_t kBattleModelList = 1;

void gLeaveBattleModelList(clsCharacter* unit);
