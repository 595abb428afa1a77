#pragma once
// The capture rule of the contest: whether a captured character can be
// kept. Main thread only.

struct stcCharaRecord;

// A character can be kept when it is of side 1 (the origin byte) and its
// level is not above the game work's leader level value. The rule's class
// and table conditions have no rows of their own: no class and no table
// entry refuses a capture.
bool gIsCapturable(const stcCharaRecord* record);
