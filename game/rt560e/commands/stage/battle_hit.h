#pragma once
// The scripted battle hit: at the moment of impact a battle action's script
// applies the action's computed results to its targets (damage, defeat
// marks, the characters' battle counters, the recoil that leaves the
// attacker at 1 HP, the drain back to the attacker). Main thread only.

#include <cstdint>

class clsScriptWork;
struct stcCharaRecord;

inline constexpr int32_t kScriptHitKind = 30;
inline constexpr int32_t kScriptHitAllTargets = 202;

// The five battle counters the hit raises, bytes of the record's per-battle
// block: plain-attack hits and kind-3 skill hits (capped at 20), hits with
// a positive hit value (255), hits of damage 0 or more (20) and the
// attacker's landed marks (255).
enum class enmHitCounter : int32_t { kPlain = 0, kKind3 = 1, kHit = 2, kDamage = 3, kLanded = 5 };
uint8_t gGetHitCounter(const stcCharaRecord* record, enmHitCounter counter);

// Kinds 253 and 254 mark the action's defeat clean-up; kind 30 is the hit;
// other kinds do nothing. Always 1.
int32_t gScriptBattleHit(clsScriptWork* work, int32_t actorId, int32_t kind);

// The damage shown during the current action (read by the battle screens):
// the running total, its value before the last popup and two display
// counters.
extern int64_t g_ActionDamageTotal;
extern int64_t g_ActionDamagePrevTotal;
extern int32_t g_ActionDamageTimers[2];

// A notice row of the battle popups (message text), at the first free row.
// Installed by the game's start-up (gInstallGameHooks); the rows lie in the
// PC layer's popups.
extern void (*g_ScriptNoticeRowHook)(const char* text);
