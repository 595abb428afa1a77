#pragma once
// The unit item menu: the equipment screen of one character, its four slots
// beside the bag or the warehouse, every change previewed on a copy of the
// character before it is made. Called once a frame by the base menu (caller
// mode 0), the battle's unit menu (1) and the editors (4); its state lives
// in the base menu's shared record (g_FieldMenuState). Also the legend box
// the unit screens share and the battle's preview of a unit taken up as the
// equipment of another. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;
struct stcItemWork;

enum : int32_t {
    UNIT_ITEM_SLOTS = 0,
    UNIT_ITEM_LIST = 1,
    UNIT_ITEM_SORTING = 2,
    UNIT_ITEM_QUESTION = -1,
};

// One frame; 1 on the frame the player leaves.
int32_t gUnitItemMenu(int32_t mode, stcCharaRecord* record, clsCharacter* unit);
// The legend box at the lower right (screen mode, caller mode, column,
// greyed).
void gDrawUnitMenuLegend(int32_t screenMode, int32_t callerMode, int32_t column, int32_t greyed);
// One frame of the battle's preview of `taken` held by `wearer`; 0.
int32_t gDrawUnitEquipPreview(const clsCharacter* wearer, const clsCharacter* taken);

// Whether the item fits the character's slot (slot 0 kinds 1-7, or only
// kind 8 for a character of class kind 1; slots 1-3 kinds 9-19), and
// whether the slot may change (slots 0 and 1 only while their lock is -1).
bool gUnitItemFitsSlot(const stcCharaRecord* record, int32_t slot, const stcItemWork* item);
bool gUnitItemSlotLocked(const stcCharaRecord* record, int32_t slot);
// The preview record the screen draws this frame (the character with the
// list item under the cursor in the current slot while the list is open).
const stcCharaRecord& gUnitItemPreviewRecord();
