#pragma once
// What the scripts and the facility switches run when a battle field is left:
// the field's clean-up and the release of the battle's on-demand models.
// Main thread only.

// Clears game flags 2550-2552, 3430 and 3796, resets the cursor and every
// map gimmick's actor, removes the station and empties the battle's actor
// and map-effect pools.
void gBattleFieldCleanup();
// Releases every model requested through the on-demand model manager.
void gReleaseBattleModels();
