/*
 * Empties a whole layout in place, ready for pieces and groups.
 */
#include "game/rt560e/game/game/base_layout_records.h"

#include <cstring>

void stcBaseLayout::mClear() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    // Zero would read as roster index 0, so empty places take 255 after the wipe.
    for (stcLayoutGroup& group : groups) {
        std::memset(group.members, kNoLayoutMember, sizeof group.members);
        group.leader = kNoLayoutMember;
    }
}
