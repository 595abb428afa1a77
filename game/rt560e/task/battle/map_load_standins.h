#pragma once
// What the battle's set-up calls of the team relations while they are built
// beside it. Main thread only.

#include <cstdint>

// The team relations mode of the battle (3 on maps of types 6 and 7 and for
// kept units, 4 in random-floor mode 3430).
// Stand-in until the move ranges are built: the mode is only kept.
void gSetTeamRelations(int32_t mode);
int32_t gGetTeamRelationsMode();
