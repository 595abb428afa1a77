#pragma once
// Small operations of the battle that several phases call: the wait of
// set-up phase 10061 for the opening talk, the turn banner, the link and
// lift options the field's hint window shows for a unit, and whether a unit
// may stand on top of another. Main thread only.

#include <cstdint>

class clsCharacter;
class ChrAnmObj;

// Phase 10061: 1 while a talk is active; on the first frame without one the
// phase stack empties, phase 0 becomes current and the answer is 0.
int32_t gBattlePhaseWaitTalk();

// The turn banner (animation 9008). Commands: 0 reset (created at its
// place, motion 0); 1 show the side's banner (a negative side counts as
// -1); 2 close; 3 release. -1 for any other command.
int32_t gTurnBanner(int32_t command, int32_t side);
// The banner object and its current motion, for the battle's drawing.
ChrAnmObj& gTurnBannerObject();
int16_t gTurnBannerMotion();

// Bit 0: some unit can link with this one and has no queued order; bit 1:
// the unit has SP and can lift some unit that has SP and no queued order.
int32_t gGetLinkLiftOptions(const clsCharacter* unit);

// Whether the map shows area effects: on a block map some active unit is a
// geo symbol (class family 481); on a panel map some panel colour 1..8
// covers cells, as counted by the last occupancy rebuild.
bool gHasAreaEffects();

// 1 when the unit may stand on top of another unit: game flag 3402 is clear
// and the unit has no record or is not a merged character.
int32_t gCanJoinTower(const clsCharacter* unit);

// The glow of a raised cell: quad effect 197 at (x, z), 12 above the ground.
void gEffectCellGlow(float x, float z);
