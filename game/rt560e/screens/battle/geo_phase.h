#pragma once
// The battle phases of the geo steps: the panel chain (150), the block
// clearing (151) and the symbol respawn after an action (41). Main thread
// only.

// Phase 150: one frame of the panel chain; when it is done the unit wait
// (180) runs, then the script wait (190), then the end check (160).
void gBattlePhaseGeoPanelChain();
// Phase 151: one frame of the block clearing while no panel effect keeps
// the field busy; a chain goes on to 180, 190 and 160, no chain pops back.
void gBattlePhaseGeoBlockClear();
// Phase 41: the respawn of geo symbols with the queue panel shown, then the
// end check (160).
void gBattlePhaseGeoRespawn();
