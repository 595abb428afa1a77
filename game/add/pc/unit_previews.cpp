/*
 * Draws one frame of two screens that set a character beside a changed copy of it: an equipment
 * panel whose caller supplies both records, and a battle panel that makes its own copies and runs
 * the combination rule on them. Both share the helpers for portrait, names and slots, which the
 * battle panel places 40 pixels lower. The equipment panel alone reads input for leaving, and does
 * so after drawing, so the frame that cancels is still drawn.
 */
#include "game/add/pc/unit_previews.h"

#include <new>

#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/info_panels.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

namespace {

constexpr int32_t kPreviewLayer = 7;
constexpr int32_t kPreviewWhite[4] = {128, 128, 128, 128};
constexpr int32_t kPreviewDim[4] = {128, 128, 128, 64};

// portraitX moves the portrait alone; the level and the experience gauge follow only dy.
void PreviewCharacterBlock(const stcCharaRecord& r, int32_t dy, int32_t portraitX) {
    gDrawCharaPortrait(portraitX, 35 + dy, 20, 104, 104, r.classId, 0);
    gDrawBigNumber(114, 155 + dy, 20, kPreviewWhite, r.level, kPreviewLayer);
    gDrawPortraitExpGauge(156 + dy, r, kPreviewWhite);
}

void PreviewNames(const stcCharaRecord& r, int32_t dy) {
    char title[64];
    int32_t i = 0;
    // The record is const, so the story override is given a local copy of the title. Copying stops
    // after 62 characters, which puts the terminator at index 62 at the latest, inside the 64
    // bytes.
    for (; i < 62 && r.title[i] != 0; ++i) title[i] = r.title[i];
    title[i] = 0;
    gApplyStoryNameOverride(title, r.classId);
    gDrawText(236, 77 + dy, 20, g_UiColorBase, title, kPreviewLayer, 0);
    gDrawTextHalfWidth(236, 37 + dy, 20, g_UiColorBase, r.name, 1.0f, 1.0f, kPreviewLayer);
}

void PreviewSlots(const stcCharaRecord& r, int32_t top) {
    for (int32_t k = 0; k < 4; ++k) {
        // Rows are 28 apart: with top 118 the four slots lie at 118, 146, 174 and 202.
        const int32_t y = top + 28 * k;
        if (r.equip[k].itemId != 0)
            gDrawItemName(&r.equip[k], 228, y, 20, 0, 0);
        else
            gDrawText(276, y, 20, g_UiColorShade, gUiText(k == 0 ? 10073 : 10074), kPreviewLayer, 0);
    }
}

}  // namespace

int32_t gEquipPreviewScreen(int32_t /*mode*/, const stcCharaRecord* current, const stcCharaRecord* changed,
                            int32_t slot) {
    if (current == nullptr || changed == nullptr) return 0;
    // The slot indexes equip[] and places the cursor below, so a value outside 0-3 falls back to
    // the first slot.
    if (slot < 0 || slot > 3) slot = 0;
    gDrawUnitMenuBackdrop(0);
    PreviewCharacterBlock(*current, 0, 66);
    gDrawButtonIcon(48, gIsButtonPressed(10, 0) == 2 ? 24 : 23, 10, 28, 28, kPreviewWhite, 6, kPreviewLayer);
    gDrawButtonIcon(165, gIsButtonPressed(13, 0) == 2 ? 24 : 23, 10, 28, 28, kPreviewWhite, 4, kPreviewLayer);
    // Here the changed record comes first; the status panel further down takes the current one
    // first.
    gDrawCharaStatCompare(0, 0, *changed, *current);
    gDrawStatsBox(64, 302, current);
    PreviewNames(*current, 0);
    PreviewSlots(*changed, 118);
    if (g_FieldMenuState.mMode <= 0)
        gDrawCursorArrow(220, 118 + 28 * slot, 10, 1);
    else
        gDrawCursorArrowColor(220, 118 + 28 * slot, 10, kPreviewDim, 0);
    gDrawCharaStatusPanel(8, 0, *current, *changed, current->move);
    gDrawItemPanel(&changed->equip[slot], 596, 27, 20, -1);
    const bool rightClick = g_PcMouse != nullptr && g_PcMouse->mTestButtons(kMouseRightPress);
    if (gIsButtonPressed(g_CancelButton, 0) == 2 || rightClick) {
        // Consumed before returning, so that the same press does not also act on a screen run
        // later in this frame.
        gDisableInputThisFrame();
        if (g_PcMouse != nullptr) g_PcMouse->mClearEvents();
        gPlaySe(3);
        return 1;
    }
    return 0;
}

int32_t clsCharacter::mDrawCombinationPreview(const clsCharacter* partner) const {
    if (partner == nullptr || mRecord == nullptr || partner->mRecord == nullptr) return 0;
    // Copies of both units and their records; the combination rule runs on
    // them only, and the copies (records and units alike) go when done.
    stcCharaRecord* records = new (std::nothrow) stcCharaRecord[2];
    // Each allocation may fail on its own; the three pointers are tested together, and the deletes
    // below accept null.
    clsCharacter* actingCopy = new (std::nothrow) clsCharacter(*this);
    clsCharacter* partnerCopy = new (std::nothrow) clsCharacter(*partner);
    if (records != nullptr && actingCopy != nullptr && partnerCopy != nullptr) {
        records[0] = *mRecord;
        records[1] = *partner->mRecord;
        // The pointers are redirected before the rule is called, so that it finds the copied
        // records behind both units.
        actingCopy->mRecord = &records[0];
        partnerCopy->mRecord = &records[1];
        gApplyUnitCombination(partnerCopy, actingCopy);
        // The result is read from the copy of this unit's record and compared with the partner's
        // live record, which still holds the earlier values.
        const stcCharaRecord& combined = records[0];
        const stcCharaRecord& before = *partner->mRecord;
        gDrawUnitMenuBackdrop(3);
        PreviewCharacterBlock(before, 40, 65);
        gDrawCharaStatCompare(0, 40, combined, before);
        gDrawStatsBox(67, 362, &combined);
        PreviewNames(combined, 40);
        PreviewSlots(combined, 158);
        gDrawCharaStatusPanel(8, 40, before, combined, before.move);
    }
    // The units go before the records they point to.
    delete partnerCopy;
    delete actingCopy;
    delete[] records;
    return 0;
}
