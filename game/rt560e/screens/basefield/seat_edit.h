#pragma once
// Seat and piece editing: mode 20 of the base field, always above the marker
// mode 30. The avatar is the edit cursor and the leader stands at its seat
// as a unit. Pick a seat, pick a second one, and the characters and the
// committee pieces of the two seats change places; button 6 turns the piece
// under the avatar, button 14 offers to take it off, button 9 shows the
// status of the character on the seat. Main thread only.
//
// A placed seat is always addressed as the floor's first seat plus the
// character's seat-link word, so the second base (whose first seat is not
// 0) keeps its occupied bytes right: an exchange sets and clears the
// occupied bytes of the seats entered and vacated only.

#include <cstdint>

class clsCharacter;
struct stcBaseField;
struct stcCharaRecord;

// One frame of mode 20: draw, input, the movement guard, the camera
// rotation input.
void gSeatEditStep(stcBaseField* field);
void gSeatEditInput(stcBaseField* field);
void gSeatEditDraw(stcBaseField* field);
// The yes/no dialog that takes the piece under the avatar off.
void gRemovePieceDialogStep(stcBaseField* field);

// Whether the piece standing on the seat (absolute placed-seat index) may
// move: false for a seat that is not usable, true without a piece; with
// other = -1 the piece must be removable where it stands, else it must fit
// at the other seat's layout cell with its rotation.
bool gCanPickSeat(stcBaseField* field, int32_t seat, int32_t other);
// Seats the unit's character on the seat (absolute index): its seat-link
// word, its stay counter 0, the seat occupied, its pair list cleared, its
// values recalculated, the unit moved to the seat and facing its way, the
// seat ratings updated.
void gMoveCharaToSeat(stcBaseField* field, clsCharacter* unit, int32_t seat);
// The same for a character that has no unit on the field (unit null).
void gMoveRecordToSeat(stcCharaRecord* record, clsCharacter* unit, int32_t seat);

// What an exchange of the picked seat a and the seat b did.
struct stcSeatExchange {
    // 1 pieces moved, 0 no piece on either seat, 255 a piece did not fit
    // and none moved.
    int32_t pieces = 0;
    // Characters that changed seats.
    int32_t charactersMoved = 0;
    // The character of seat a may not take seat b: the exchange stopped
    // after the pieces (the pick stays).
    bool refused = false;
};
stcSeatExchange gExchangeSeats(stcBaseField* field, int32_t a, int32_t b);

// The movement guard of the edit cursor: clears the avatar's velocity
// towards a cell it may not enter (no ground, attribute 1, or more than 36
// higher than the avatar).
void gSeatEditMoveGuard();
