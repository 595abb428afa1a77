#pragma once
// The two-form character (classes 150 and 160): only one form belongs to the
// party; the other waits in the game work's one-record form stash, so that
// switching back restores it with everything it had. Also the story-flag
// bookkeeping that follows a leaving character's class and its removal from
// the base's layout groups. Main thread only.

#include <cstdint>

struct stcCharaRecord;
struct stcItemWork;
struct stcLayoutGroup;

inline constexpr uint16_t kFormClassA = 150;
inline constexpr uint16_t kFormClassB = 160;

// Direction 1 turns form 160 into 150, any other value 150 into 160; nothing
// unless the record (a roster character) or the charas2 entry is the form
// being left.
void gSwapFormInRoster(stcCharaRecord* record, int32_t direction);
void gSwapFormInCharas2(int32_t index, int32_t direction);
// Every class-160 form of the roster and of charas2 back to 150.
void gRevertClass160();

// The story-flag bookkeeping of a character leaving the party, from its class
// and its class unlock row (by class id for unique classes, by family
// otherwise): while the row's roster count is set its gate and closing flags
// clear, its map's record is marked unplayed unless the row's third value
// keeps it, and its roster flag clears.
void gResetClassStoryFlags(const stcCharaRecord* record);

// Takes the roster slot out of every layout group of the base layout; each
// group it left has its members recalculated.
void gRemoveCharaFromLayoutGroups(int32_t rosterSlot);

// Points every party unit without a 3D model back at the roster character
// whose number it keeps (`mRecordIndex`).
void gRepointUnitsByCharaNumber();
