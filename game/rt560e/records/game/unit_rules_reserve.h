#pragma once
// Game-work values of the unit and script rules that no layout of the game
// work places. They take bytes 49152-50175 of the first reserve, which
// nothing else reads, so that they are saved and loaded with the game work.
// Each value's offset is fixed here; the values are declared beside the code
// that reads them. Main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "game/rt560e/records/game/game_work.h"

inline constexpr size_t kUnitRulesReserveBegin = 49152;
inline constexpr size_t kUnitRulesReserveEnd = 50176;

// The facility grade byte: set to 5 when the 50000 fee is paid (system call
// 180); uint8.
inline constexpr size_t kFacilityGradeAt = 49152;
// The battle command switch: cleared when a battle starts
// (gResetBattleOnEntry), set once skill 10901 is used; while it is on, 10901
// is refused. uint8.
inline constexpr size_t kBattleCommandSwitchAt = 49153;
static_assert(kFacilityGradeAt == kUnitRulesReserveBegin && kBattleCommandSwitchAt == kFacilityGradeAt + 1);
static_assert(kUnitRulesReserveEnd <= sizeof(g_GameWork.reserveA));

// The kind-8 status switch (unit/unit_class_state.h): uint8, 1 on. And the
// marked map point of the event scripts (unit/skill_effect_list.h,
// stcMarkedMapPoint: x and z floats, the on byte): 12 bytes.
inline constexpr size_t kKind8StatusSwitchAt = 49664;
inline constexpr size_t kMarkedMapPointAt = 49668;
static_assert(kKind8StatusSwitchAt > kBattleCommandSwitchAt && kMarkedMapPointAt + 12 <= kUnitRulesReserveEnd);

// The value of type T kept at `offset` of the first reserve, inside the
// unit rules' bytes.
template <class T, size_t offset>
inline T& gUnitRulesReserveValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(offset >= kUnitRulesReserveBegin && offset + sizeof(T) <= kUnitRulesReserveEnd);
    static_assert(offset % alignof(T) == 0);
    return *reinterpret_cast<T*>(g_GameWork.reserveA + offset);
}

inline uint8_t& g_FacilityGradeByte = g_GameWork.reserveA[kFacilityGradeAt];
inline uint8_t& g_BattleCommandSwitch = g_GameWork.reserveA[kBattleCommandSwitchAt];
inline uint8_t& g_Kind8StatusSwitch = g_GameWork.reserveA[kKind8StatusSwitchAt];

// The map point the event scripts mark (read by passive 808 in the skill
// list): x and z in map units and the on byte; cleared, it reads as none.
struct stcMarkedMapPoint {
    float x, z;
    uint8_t on;
    uint8_t mPad[3];
};
static_assert(sizeof(stcMarkedMapPoint) == 12 && offsetof(stcMarkedMapPoint, on) == 8);
inline stcMarkedMapPoint& gMarkedMapPoint() { return gUnitRulesReserveValue<stcMarkedMapPoint, kMarkedMapPointAt>(); }
inline void gSetMarkedMapPoint(float x, float z) { gMarkedMapPoint() = stcMarkedMapPoint{x, z, 1, {}}; }
inline void gClearMarkedMapPoint() { gMarkedMapPoint() = stcMarkedMapPoint{}; }
// The marked point in x and z; false, and nothing written, when none is set.
inline bool gGetMarkedMapPoint(float* x, float* z) {
    const stcMarkedMapPoint& p = gMarkedMapPoint();
    if (p.on == 0) return false;
    *x = p.x;
    *z = p.z;
    return true;
}
