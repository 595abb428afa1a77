/*
 * Runs the base field's seat editor, in which the player picks one seat, then a second, and the
 * layout pieces and roster characters standing on the two change places. gSeatEditStep drives each
 * frame: it draws, reads input, stops the avatar at blocked ground and then reads the camera. The
 * picked seat is kept in g_SelectedSeats and g_SelectedSeatCount, which both input and drawing
 * read, while the dialog for removing a piece keeps its state in stcBaseField. Changes go straight
 * into g_GameWork, so each one is followed by calls that refresh values derived from the layout.
 */
#include "game/rt560e/task/basefield/seat_edit.h"

#include <cmath>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/layout_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field_state.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"
#include "game/rt560e/task/facility/facility_frame.h"

namespace {

constexpr uint32_t kEditMouseLeftClick = 0x1;
constexpr uint32_t kEditMouseRightPress = 0x400;
constexpr uint32_t kEditMouseMiddlePress = 0x100000;
// seat.dat: the facing word at 10.
constexpr size_t kEditSeatRowFacing = 10;
// committee.dat: the three description lines of 128 bytes.
constexpr size_t kEditCommitteeLines = 232;

bool EditPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

// A mouse service that isn't installed reads as no click, so the button paths work without a
// mouse.
bool EditMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

void EditClearMouse() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}

// When it returns false, x and y are left untouched, so callers must test the result before using
// them.
bool EditMousePosition(int32_t* x, int32_t* y) {
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition == nullptr) return false;
    s.mMousePosition(x, y);
    return true;
}

// Bounds check for seat numbers: -1 and anything from kSeatCount up give null, and the rules below
// rely on that instead of checking ranges themselves.
stcPlacedSeat* EditSeat(int32_t index) {
    return index >= 0 && index < kSeatCount ? &g_GameWork.seats[index] : nullptr;
}

// The facing is read as a signed 16-bit word. A missing seat or seat row gives facing 0.
int32_t EditSeatFacing(const stcPlacedSeat* seat) {
    const uint8_t* row = seat != nullptr ? gFindSeatRow(seat->seatType) : nullptr;
    return row == nullptr ? 0 : static_cast<int16_t>(Zant::Core::ReadU16(row + kEditSeatRowFacing));
}

// The piece standing on the seat's layout cell; null.
stcLayoutPiece* EditPieceOnSeat(const stcPlacedSeat* seat) {
    if (seat == nullptr) return nullptr;
    const int32_t cell = seat->mGetPackedPosition();
    return g_GameWork.baseLayout.mFindPieceAtCell(gLayoutCellX(cell), gLayoutCellY(cell));
}

void EditAvatarCell(int32_t* x, int32_t* z) {
    // Only world x and z choose the cell; the cursor's height plays no part.
    const int32_t cell = gWorldToBaseGridCell(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    *x = gLayoutCellX(cell);
    *z = gLayoutCellY(cell);
}

stcLayoutPiece* EditPieceUnderAvatar() {
    int32_t x = 0, z = 0;
    EditAvatarCell(&x, &z);
    return g_GameWork.baseLayout.mFindPieceAtCell(x, z);
}

int32_t EditAvatarCellPacked() {
    int32_t x = 0, z = 0;
    EditAvatarCell(&x, &z);
    return gPackLayoutCell(x, z);
}

// Gates the editing actions: without this marker on the mode stack, gSeatEditInput neither
// rotates, removes nor exchanges, and cancel doesn't leave.
bool EditSavedMarker() { return gPeekBaseFieldMode(1) == kBaseModeSeatEditMarker; }

bool EditTalkRunning() { return script.mIsTalkActive(); }

clsCharacter* EditTarget() {
    return g_TalkTarget >= 0 && g_TalkTarget < kBattleUnitCount ? &g_BattleUnits[g_TalkTarget] : nullptr;
}

// The platform flag of every active unit whose character is an object
// character: cleared while editing, so the edit cursor passes them.
void EditSetObjectPlatforms(uint8_t on) {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && gIsObjectChara(unit.mRecord)) unit.mLanding = on;
    }
}

void EditHideMarkers(int32_t count) {
    for (int32_t i = 0; i < count && i < kSubCursorCount; ++i) g_SubCursors[i].mSetVisible(0);
}

// The roster character seated on the placed seat; null.
stcCharaRecord* EditCharaOnSeat(int32_t seat) { return seat < 0 ? nullptr : g_GameWork.mFindCharacterOnSeat(seat); }

// The follow-up of an exchange: the seat markers, the groups covering both
// seats, the characters whose values depend on the seats, the bonuses.
void EditAfterExchange(const stcPlacedSeat* a, const stcPlacedSeat* b) {
    // a and b are dereferenced further down without a test, so both must be real seats.
    // gExchangeSeats has ruled out null before it calls this.
    gUpdateLayoutFlags();
    gPlaceRosterOnLayout(&g_BaseFieldObjects);
    gRemarkGroupsAtSeat(a);
    gRemarkGroupsAtSeat(b);
    const int32_t roster = g_GameWork.rosterCount < 0 ? 0 : (g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount);
    for (int32_t r = 0; r < roster; ++r) {
        stcCharaRecord& record = g_GameWork.roster[r];
        // A record is recalculated if it has passive skill 714, or if one of the first four cells
        // words of its own seat equals the seatType of either exchanged seat. Other records keep
        // their values, which spares a full recalculation of the roster.
        bool recalc = gHasPassiveSkill(&record, 714);
        const stcPlacedSeat* own = EditSeat(record.mGetSeatIndex());
        if (!recalc && own != nullptr) {
            const int32_t links = own->cellCount < 4 ? own->cellCount : 4;
            for (int32_t l = 0; l < links && !recalc; ++l) {
                const auto linked = static_cast<uint16_t>(own->cells[l]);
                recalc = linked == a->seatType || linked == b->seatType;
            }
        }
        if (recalc) gRecalcCharacter(&record, 0, 0);
    }
    gRecalcLayoutBonuses(&g_GameWork.baseLayout);
}

}  // namespace

// ---------------------------------------------------------------- rules

bool gCanPickSeat(stcBaseField*, int32_t seat, int32_t other) {
    // With other at -1 the question is whether the piece on the seat may be taken from that cell;
    // otherwise it is whether that piece, in its present rotation, fits at the other seat's cell.
    // A usable seat without a piece passes before other is looked at.
    const stcPlacedSeat* s = EditSeat(seat);
    if (s == nullptr || !s->mIsUsable()) return false;
    const stcLayoutPiece* piece = EditPieceOnSeat(s);
    if (piece == nullptr) return true;
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    if (other == -1) return layout.mCanTakePieceAt(piece->id, s->mGetPackedPosition());
    const stcPlacedSeat* o = EditSeat(other);
    if (o == nullptr) return false;
    return gCheckPiecePlacement(&layout, piece->id, o->mGetPackedPosition(), piece->rotation, nullptr) == 1;
}

// Puts a record on a seat and, if it has a unit on the field, moves the unit there too. It marks
// the new seat taken but doesn't clear the old one; gExchangeSeats does that. An invalid seat or
// null record changes nothing.
void gMoveRecordToSeat(stcCharaRecord* record, clsCharacter* unit, int32_t seat) {
    stcPlacedSeat* s = EditSeat(seat);
    if (record == nullptr || s == nullptr) return;
    const int32_t first = g_GameWork.floorFirstSeat;
    // The record stores the seat relative to the floor's first seat. With floorFirstSeat 100 and
    // seat 103 the link is 3, and the seat marked taken is 100 + 3.
    const int32_t link = seat - first;
    record->seatIndex = static_cast<int16_t>(link);
    record->battleCount = 0;
    // The seat entered is the floor's first seat plus the link word.
    if (stcPlacedSeat* entered = EditSeat(first + link)) entered->taken = 1;
    record->mClearPairList();
    gRecalcCharacter(record, 0, 0);
    if (unit != nullptr) {
        // A layout step is 12 world units, and z is taken one step further on: seat x 4, z 5 gives
        // world x 48 and z 72. gSeatEditDraw uses the same sums for its marker, so change both
        // together.
        const float x = static_cast<float>(s->x * 12);
        const float z = static_cast<float>((s->z + 1) * 12);
        unit->mSetPosition(x, std::trunc(gGetStandHeight(x, z)), z);
        unit->mSetFacing(EditSeatFacing(s));
        unit->mClearAttachTarget();
    }
    gUpdateSeatRatings();
}

void gMoveCharaToSeat(stcBaseField*, clsCharacter* unit, int32_t seat) {
    if (unit == nullptr) return;
    gMoveRecordToSeat(unit->mRecord, unit, seat);
}

// Exchanges pieces first, then characters, and reports both in the result. The two parts are
// separate: pieces that don't fit stay put and set pieces to 255, yet characters may still change
// seats.
stcSeatExchange gExchangeSeats(stcBaseField* field, int32_t a, int32_t b) {
    stcSeatExchange result;
    stcPlacedSeat* seatA = EditSeat(a);
    stcPlacedSeat* seatB = EditSeat(b);
    if (seatA == nullptr || seatB == nullptr) {
        gPlaySe(4);
        return result;
    }
    // Both characters are looked up before either moves. Once A's record has been sent to b, both
    // records would carry seat b, and a later lookup there couldn't tell them apart.
    stcCharaRecord* charaA = EditCharaOnSeat(a);
    stcCharaRecord* charaB = EditCharaOnSeat(b);
    clsCharacter* unitA = charaA != nullptr ? gFindBattleUnitByCharacter(charaA) : nullptr;
    clsCharacter* unitB = charaB != nullptr ? gFindBattleUnitByCharacter(charaB) : nullptr;

    // Pieces: both fit at the other seat, or neither moves.
    stcBaseLayout& layout = g_GameWork.baseLayout;
    stcLayoutPiece* pieceB = EditPieceOnSeat(seatB);
    stcLayoutPiece* pieceA = EditPieceOnSeat(seatA);
    const int32_t cellA = seatA->mGetPackedPosition();
    const int32_t cellB = seatB->mGetPackedPosition();
    // Both fits are tested while the layout is still unchanged, so a failure on one side leaves
    // both pieces where they were. A seat without a piece counts as fitting.
    const bool bFits = pieceB == nullptr || gCheckPiecePlacement(&layout, pieceB->id, cellA, pieceB->rotation, nullptr) == 1;
    const bool aFits = pieceA == nullptr || gCheckPiecePlacement(&layout, pieceA->id, cellB, pieceA->rotation, nullptr) == 1;
    if (!bFits || !aFits) {
        result.pieces = 255;
    } else {
        // Ids and rotations are copied out before the first placement, so the second doesn't
        // depend on what mPlacePiece did to the entries behind pieceA and pieceB. Id 0 stands for
        // no piece.
        const uint16_t idA = pieceA != nullptr ? pieceA->id : 0;
        const uint16_t idB = pieceB != nullptr ? pieceB->id : 0;
        const int32_t rotA = pieceA != nullptr ? pieceA->rotation : 0;
        const int32_t rotB = pieceB != nullptr ? pieceB->rotation : 0;
        if (idB != 0) layout.mPlacePiece(idB, cellA, rotB);
        if (idA != 0) layout.mPlacePiece(idA, cellB, rotA);
        if (idA != 0 || idB != 0) {
            gPlaySe(108);
            result.pieces = 1;
        }
        gRebuildPieceObjects(&g_BaseFieldObjects);
    }

    // Characters.
    if (charaA != nullptr) {
        // Made only when a has a character, and after the piece exchange, so it tests whichever
        // piece stands on b now. If B's piece didn't fit at A's cell above, it is still on b and
        // the same test refuses here.
        if (!gCanPickSeat(field, b, a)) {
            // Refused after the pieces moved: the pieces stay where they
            // went, so the layout is brought up to date all the same.
            gPlaySe(4);
            result.refused = true;
            EditAfterExchange(seatA, seatB);
            return result;
        }
        gMoveRecordToSeat(charaA, unitA, b);
        ++result.charactersMoved;
    } else {
        // The flags settle in two steps. With only A occupied, the move above sets seatB taken and
        // the last branch clears seatA. With only B occupied, seatB is cleared here and B's move
        // then sets seatA.
        seatB->taken = 0;  // vacated by B's character below, or empty
    }
    if (charaB != nullptr) {
        gMoveRecordToSeat(charaB, unitB, a);
        ++result.charactersMoved;
    } else {
        seatA->taken = 0;
    }
    if (result.charactersMoved > 0) {
        gPlaySe(53);
    } else if (result.pieces != 1) {
        // Error sound for an exchange that moved nothing: no character on either seat, and no
        // piece placed.
        gPlaySe(4);
    }
    EditAfterExchange(seatA, seatB);
    return result;
}

// ---------------------------------------------------------------- step

void gSeatEditMoveGuard() {
    // Cancels the parts of the velocity that would carry the avatar onto blocked ground. It
    // changes only mVel, so it has to run after input has set the velocity for the frame.
    const float x = g_Cursor.mPos[0], y = g_Cursor.mPos[1], z = g_Cursor.mPos[2];
    auto sign = [](float v) { return v > 0.0f ? 3.0f : (v < 0.0f ? -3.0f : 0.0f); };
    auto blocked = [y](float px, float pz) {
        const float h = gGetStandHeight(px, pz);
        // Floor, not a plain cast, keeps negative positions out of cell 0: -1 / 12 gives cell -1,
        // which counts as blocked without asking the map.
        const auto cx = static_cast<int32_t>(std::floor(px / 12.0f));
        const auto cz = static_cast<int32_t>(std::floor(pz / 12.0f));
        const uint8_t attr = cx < 0 || cz < 0 ? 1 : g_HexMap.mGetCellAttr(cx, cz);
        // Ground more than 36 below the avatar is blocked: at y 40, a height of 3 is refused and 4
        // is allowed. Height 0 is always refused, and climbing isn't limited here.
        return h == 0.0f || attr == 1 || h < y - 36.0f;
    };
    float& vx = g_Cursor.mVel[0];
    float& vz = g_Cursor.mVel[2];
    // Each probe looks 3 units past the next position: from x 10 with vx 1 it tests 14, already in
    // the next cell. The axes are tested separately so the avatar can slide along an edge. The
    // last test catches a blocked corner that neither axis meets alone, and drops z so that x goes
    // on.
    if (vx != 0.0f && blocked(x + vx + sign(vx), z)) vx = 0.0f;
    if (vz != 0.0f && blocked(x, z + vz + sign(vz))) vz = 0.0f;
    if (vz != 0.0f && blocked(x + vx + sign(vx), z + vz + sign(vz))) vz = 0.0f;
}

void gRemovePieceDialogStep(stcBaseField* field) {
    // gSeatEditStep sets mode 1 at the start of each frame, so the dialog has to set its own mode
    // again every frame it is open.
    gSetDirectionInputMode(2);
    int32_t cursor = field->removeDialogCursor;
    // With just two rows, either direction flips between 0 and 1, so no wrapping is needed.
    if (EditPressed(3) || EditPressed(1) || gIsButtonPressed(3, 0) == 1 || gIsButtonPressed(1, 0) == 1) {
        cursor ^= 1;
        gPlaySe(2);
    }
    bool decide = EditPressed(g_DecideButton);
    int32_t px = 0, py = 0;
    const stcCursorServices& services = gCursorServices();
    const bool moved = services.mMouseMoved != nullptr && services.mMouseMoved();
    // The pointer counts only when it has moved or clicked; a resting mouse would otherwise undo a
    // choice made with the buttons.
    if ((moved || EditMouse(kEditMouseLeftClick)) && EditMousePosition(&px, &py)) {
        for (int32_t i = 0; i < 2; ++i) {
            // Hovering selects a row and a left click also confirms it. The rows meet at y 258,
            // which matches both; the loop reaches row 1 last, so the row that keeps the piece
            // wins. These bounds must match the text positions in gSeatEditDraw.
            if (px >= 314 && px <= 646 && py >= 230 + 28 * i && py <= 258 + 28 * i) {
                if (cursor != i) gPlaySe(2);
                cursor = i;
                if (EditMouse(kEditMouseLeftClick)) decide = true;
            }
        }
    }
    field->removeDialogCursor = cursor;
    bool close = false;
    if (decide) {
        gDisableInputThisFrame();
        if (cursor == 0) {
            gPlaySe(110);
            // The dialog stores no piece, so the one under the avatar is found and checked again.
            // The avatar stays on its cell meanwhile, because gSeatEditInput zeroes its velocity
            // and returns before the cursor step while the dialog is open.
            stcLayoutPiece* piece = EditPieceUnderAvatar();
            stcBaseLayout& layout = g_GameWork.baseLayout;
            if (piece != nullptr && layout.mCanTakePieceAt(piece->id, EditAvatarCellPacked())) {
                layout.mRemovePiece(piece->id);
                gUpdateLayoutFlags();
                gRebuildPieceObjects(&g_BaseFieldObjects);
                gRecalcLayoutBonuses(&layout);
            }
        } else {
            gPlaySe(3);
        }
        close = true;
    } else if (EditPressed(g_CancelButton) || EditMouse(kEditMouseRightPress)) {
        gDisableInputThisFrame();
        EditClearMouse();
        gPlaySe(3);
        close = true;
    }
    if (close) {
        field->removeDialogOpen = 0;
        // Row 1 is the default, so confirming at once after the dialog opens removes nothing.
        field->removeDialogCursor = 1;
        field->removeDialogScroll = 0;
        g_Cursor.mStopWalking();
    }
}

void gSeatEditInput(stcBaseField* field) {
    const stcBaseFieldHooks& hooks = gBaseFieldHooks();
    // Cleared before the early returns below, so the avatar stands still during a talk, a popup or
    // the dialog.
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    // A non-zero game flag 3400 lets input through even while a talk or popup is running.
    if (gCheckGameFlag(3400) == 0 && (EditTalkRunning() || hooks.mEffectPopupCount() != 0)) return;
    if (field->removeDialogOpen != 0) {
        gRemovePieceDialogStep(field);
        return;
    }
    gBaseFieldCursorStep();
    const bool saved30 = EditSavedMarker();
    stcBaseLayout& layout = g_GameWork.baseLayout;

    if (EditPressed(5)) field->groupPanelToggle ^= 1;

    if (EditPressed(9) || EditMouse(kEditMouseMiddlePress)) {
        gDisableInputThisFrame();
        clsCharacter* target = EditTarget();
        if (target != nullptr && target->mRecord != nullptr && !target->mRecord->mIsClass6500Group()) {
            gPlaySe(1);
            // The cursor step has already run this frame, so velocity and motion are reset here to
            // keep the avatar from walking on under the status screen.
            g_Cursor.mVel[0] = g_Cursor.mVel[1] = g_Cursor.mVel[2] = 0.0f;
            g_Cursor.mRequestMotion(0);
            gPushBaseFieldMode(kBaseModeStatus);
            return;
        }
    }

    if (EditPressed(6) && saved30) {
        stcLayoutPiece* piece = EditPieceUnderAvatar();
        if (piece != nullptr) {
            // The piece with id 1 can't be turned. Others are placed again at their own anchor
            // with the next of four rotations, so 3 goes back to 0.
            if (piece->id == 1) {
                gPlaySe(4);
            } else {
                layout.mPlacePiece(piece->id, gPackLayoutCell(piece->anchor.x, piece->anchor.y),
                                   (piece->rotation + 1) % 4);
                gRebuildPieceObjects(&g_BaseFieldObjects);
                gRecalcLayoutBonuses(&layout);
                gPlaySeRate(7, 14100);
            }
        }
    }

    if (EditPressed(14) && saved30) {
        gDisableInputThisFrame();
        const stcLayoutPiece* piece = EditPieceUnderAvatar();
        if (piece != nullptr) {
            if (layout.mCanTakePieceAt(piece->id, EditAvatarCellPacked())) {
                field->removeDialogOpen = 1;
                field->removeDialogCursor = 1;
                field->removeDialogScroll = 0;
                gPlaySe(1);
            } else {
                gPlaySe(4);
            }
        }
        return;
    }

    if (EditPressed(g_DecideButton) || gBaseScreenHooks().mMouseOverCursorCell()) {
        gDisableInputThisFrame();
        if (!saved30) return;
        const int32_t seat = g_SeatUnderAvatar;
        if (seat < 0) {
            gPlaySe(4);
            return;
        }
        if (g_SelectedSeatCount == 0) {
            // The first pick is tested with -1, which asks only whether its piece may be taken.
            // Whether it fits elsewhere can't be known until the second seat is chosen.
            if (gCanPickSeat(field, seat, -1)) {
                g_SelectedSeats[g_SelectedSeatCount++] = seat;
                gPlaySe(1);
            } else {
                gPlaySe(4);
            }
        } else {
            const stcSeatExchange done = gExchangeSeats(field, g_SelectedSeats[0], seat);
            // A refusal keeps the first seat picked, so the player can try another second seat.
            // Any other outcome ends the selection, even when the pieces didn't fit.
            if (done.refused) return;
            g_SelectedSeatCount = 0;
        }
        g_GameWork.mClearReservedPlaces();
        EditSetObjectPlatforms(0);
        return;
    }

    if (EditPressed(g_CancelButton) || EditMouse(kEditMouseRightPress)) {
        gDisableInputThisFrame();
        EditClearMouse();
        EditHideMarkers(8);
        if (!saved30) return;
        // Cancel works in two stages: with a seat picked it only drops the pick, and the next
        // cancel leaves the editor.
        if (g_SelectedSeatCount > 0) {
            gPlaySe(3);
            g_SubCursors[0].mSetVisible(0);
            g_SelectedSeatCount = 0;
            return;
        }
        // Undoes the clearing done after each pick or exchange. Without it, object characters
        // would keep their platform flag off outside the editor.
        EditSetObjectPlatforms(1);
        gPlaceLeaderAtSeat(1);
        gPlaySe(3);
        g_BaseCommandRow = g_BaseCommandSavedRow;
        gPopBaseFieldMode(2);
        gSetDirectionInputMode(2);
        return;
    }
}

// ---------------------------------------------------------------- draw

namespace {

void EditTogglePanelLine(int32_t x, int32_t y, float scale, uint8_t toggle) {
    gDrawTextScaled(x, y, 20, g_UiColorBase, gGetText(toggle != 0 ? 111018 : 111019), scale, scale, 7, 0);
}

// The target panel; whether it was drawn.
bool EditDrawTargetPanel() {
    clsCharacter* target = EditTarget();
    if (target == nullptr || EditTalkRunning() || target->mRecord == nullptr || target->mRecord->mIsClass6500Group()) {
        return false;
    }
    gBaseFieldHooks().mDrawUnitSummaryWindow(48, 281, target, 0);
    // The target is dropped after its window has been drawn. Since drawing comes before input, the
    // status button already finds no target this frame. Returning true still holds back the
    // separate toggle window.
    if (gCharaTalkLock(target->mRecord) == 2) {
        g_TalkTarget = -1;
        return true;
    }
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    float scale = 1.0f;
    // The window is sized from its text plus 10 on each side and ends at x 912: a text 100 wide
    // gives w 120, a frame from 792 and text from 802. The branches below measure the text or
    // scale used for that language instead.
    int32_t w = gGetTextWidth(gGetText(10345), 1.0f) + 20;
    if (language == 2) {
        scale = 0.92f;
        w = gGetTextWidth(gGetText(111019), 0.92f) + 20;
    } else if (language == 4 || language == 5) {
        w = gGetTextWidth(gGetText(111018), 1.0f) + 20;
    }
    gDrawWindowFrame(912 - w, 409, 45, w, 68, 7);
    gDrawTextScaled(922 - w, 415, 20, g_UiColorBase, gGetText(10345), scale, scale, 7, 0);
    EditTogglePanelLine(922 - w, 443, scale, g_BaseField.groupPanelToggle);
    return true;
}

bool EditDrawPiecePanel(const stcLayoutPiece* piece) {
    if (piece == nullptr) return false;
    const bool french = gGetLanguageInfo()->mTextLanguage == 2;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // A piece that can't be moved has its key hints in the shade colour.
    const int32_t* colour = piece->mIsMovable() ? g_UiColorBase : g_UiColorShade;
    // Both widths end at the same right edge: 580 + 332 and 700 + 212 are 912.
    gDrawWindowFrame(french ? 580 : 700, 381, 45, french ? 332 : 212, 96, 7);
    gDrawText(french ? 590 : 710, 387, 20, colour, gGetText(10346), 7, 0);
    if (!EditTalkRunning()) {
        gDrawText(710, 415, 20, colour, gGetText(80201), 7, 0);
        const int32_t x = language == 1 || language == 4 || language == 5 ? 722 : (french ? 614 : 734);
        gDrawText(x, 415, 20, colour, gGetText(10347), 7, 0);
        gDrawText(710, 443, 20, colour, gGetText(g_BaseField.groupPanelToggle != 0 ? 111018 : 111019), 7, 0);
    }
    return true;
}

void EditDrawSeatPanel(const stcLayoutPiece* piece) {
    if (g_SeatUnderAvatar < 0) return;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    if (piece != nullptr) {
        const uint8_t* row = gFindCommitteeRow(piece->id);
        if (row == nullptr) return;
        if (g_BaseField.groupPanelToggle != 0) {
            gDrawLayoutGroupPanel(static_cast<int8_t>(row[CommitteeRow::kGroupKey]), 912, 27, 1);
        }
        const int32_t n = language == 0 ? 23 : (language == 2 ? 21 : (language == 3 ? 24 : 25));
        gDrawWindowFrame(48, 381, 35, n * 24 + 20, 96, 7);
        const float scale = language == 0 ? 0.9f : 1.0f;
        for (int32_t i = 0; i < 3; ++i) {
            // The buffer has one byte more than the copy, so a description that fills all 128
            // bytes still ends in a zero.
            char line[129] = {};
            std::memcpy(line, row + kEditCommitteeLines + 128 * static_cast<size_t>(i), 128);
            gDrawTextScaled(58, 387 + 28 * i, 35, g_UiColorBase, line, scale, scale, 7, 0);
        }
    } else if (g_BaseField.groupPanelToggle != 0) {
        // m is a width in steps of 24 and sets the window's left edge: language 0 gives 892 - 17 *
        // 24 = 484.
        const int32_t m = language == 0 ? 17 : (language == 2 ? 18 : 13);
        gBaseScreenHooks().mDrawSeatWindow(g_SeatUnderAvatar, 892 - m * 24, 27);
    }
}

}  // namespace

void gSeatEditDraw(stcBaseField* field) {
    const bool saved30 = EditSavedMarker();
    const bool targetDrawn = EditDrawTargetPanel();
    const stcLayoutPiece* piece = saved30 ? EditPieceUnderAvatar() : nullptr;
    const bool pieceDrawn = saved30 && EditDrawPiecePanel(piece);
    if (saved30) {
        EditDrawSeatPanel(piece);
        // Every marker is hidden each frame and marker 0 shown again only while a seat is picked,
        // so none stays behind once the selection ends.
        EditHideMarkers(kSubCursorCount);
        if (g_SelectedSeatCount > 0) {
            const stcPlacedSeat* seat = EditSeat(g_SelectedSeats[0]);
            if (seat != nullptr) {
                clsCursor& marker = g_SubCursors[0];
                const float x = static_cast<float>(seat->x * 12);
                const float z = static_cast<float>((seat->z + 1) * 12);
                marker.mSetPosition(x, std::trunc(gGetStandHeight(x, z)), z);
                marker.mSetVisible(1);
                marker.mSetShadowSize(0.0f);
                marker.mSetDepthBias(50.0f);
            }
        }
        gBaseScreenHooks().mDrawBottomHelpBar(gGetText(g_SelectedSeatCount > 0 ? 40291 : 40290));
    }
    if (field->removeDialogOpen != 0) {
        gDrawWindowFrame(314, 196, 17, 332, 96, 7);
        gDrawText(324, 202, 15, g_UiColorBase, gGetText(10348), 7, 0);
        gDrawText(372, 230, 15, g_UiColorBase, gGetText(10003), 7, 0);
        gDrawText(372, 258, 15, g_UiColorBase, gGetText(10004), 7, 0);
        // The arrow follows the dialog's row: with scroll 0, row 1 puts it at 230 + 28 = 258,
        // level with the second answer.
        gDrawCursorArrow(372, 230 + 28 * (field->removeDialogScroll + field->removeDialogCursor), 10, 1);
    }
    // The target and piece panels carry the toggle line themselves, so it gets its own window only
    // when neither was drawn.
    if (!targetDrawn && !pieceDrawn && !EditTalkRunning()) {
        const uint32_t language = gGetLanguageInfo()->mTextLanguage;
        const int32_t w = language == 3 ? 212 : (language == 2 ? 332 : 188);
        gDrawWindowFrame(912 - w, 437, 45, w, 40, 7);
        EditTogglePanelLine(922 - w, 443, 1.0f, field->groupPanelToggle);
    }
}

void gSeatEditStep(stcBaseField* field) {
    gSetDirectionInputMode(1);
    // Drawing comes before input, so a frame shows the state the previous frame's input left, and
    // a change made now appears on the next one.
    gSeatEditDraw(field);
    gSeatEditInput(field);
    gSeatEditMoveGuard();
    if (!EditTalkRunning()) gReadCameraRotateInput();
}
