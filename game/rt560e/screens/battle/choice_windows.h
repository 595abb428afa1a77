#pragma once
// What the attack, item and partner choices (task/battle/attack_target.h,
// unit_panel.h, item_target.h, partner_phases.h) and the skill phases
// (skill_list.h, target_area.h) draw and ask of the PC layer above the
// battle task: the help bar, name plates, list arrows, the attack forecast,
// committee icons, the pointer over the cursor's cell, the item rows and
// pages, the message popup, the item encyclopedia, the partner previews,
// the skill preview, the area size grid, gauges and the magic window. Installed by the game's start-up (gInstallGameHooks);
// the defaults draw nothing and answer no.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;
struct stcItemWork;
struct stcMagicDatRow;

struct stcChoiceWindowHooks {
    void (*mTopHelpBar)(const char* text, const int32_t colour[4]);
    void (*mNameWithPortrait)(int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId,
                              int32_t colourNumber, int32_t colourType, int32_t large);
    void (*mScrollArrows)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible, int32_t total);
    // The attack forecast window of the actor against the listed units.
    void (*mAttackForecast)(int32_t x, int32_t y, const clsCharacter* actor, const int32_t* targets, int32_t count);
    void (*mUnitCommitteeIcons)(int32_t x, int32_t y, clsCharacter* unit);
    bool (*mMouseOverCursorCell)();
    // An item row (style 0 plain, 1 dimmed).
    void (*mItemName)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t style);
    void (*mItemEntryPages)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth);
    void (*mItemHelpLine)(const stcItemWork* item, int32_t y);
    void (*mMessageWindow)(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                           const int32_t colour[4], const char* text1, const char* text2, int32_t delay);
    void (*mRegisterItem)(const stcItemWork* item);
    // The partner previews (the unit taken up by the acting one, and the
    // partner after a combination). Installed by the game's start-up
    // (gInstallGameHooks); the defaults draw nothing.
    void (*mLinkPreview)(const clsCharacter* partner, const clsCharacter* unit);
    void (*mJointPreview)(const clsCharacter* unit, const clsCharacter* partner);
    // The help bar at the bottom of the screen (the survival summary's).
    void (*mBottomHelpBar)(const char* text, const int32_t colour[4]);
    // The target area's preview of a skill: its forecast or the actor's
    // bonus (gDrawActionInfoPanel), with the area's effect cell count.
    void (*mSkillPreview)(int32_t x, int32_t y, const stcBattleAction* action, const clsCharacter* actor,
                          const int32_t* targets, int32_t count, int32_t effectCells, int32_t skillId);
    // Attack areas 1..count in columns of three, those from `affordable` on
    // dimmed (gDrawAreaPreviewWindow).
    void (*mAreaChoiceGrid)(int32_t x, int32_t y, int32_t count, int32_t affordable);
    // A gauge bar of value over max, w wide (gDrawGaugeBar).
    void (*mGaugeBar)(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                      const int32_t colour[4]);
    // A skill's name after its kind icon, with its level badge
    // (gDrawSkillNameWithIcon).
    void (*mSkillNameWithIcon)(int32_t x, int32_t y, uint32_t depth, int32_t kind, int32_t level, const char* name,
                               const int32_t colour[4]);
    // The magic information window of a magic.dat row (gDrawMagicInfoWindow).
    void (*mMagicInfoWindow)(int32_t x, int32_t y, const stcCharaRecord* record, const stcMagicDatRow* row,
                             int32_t level);
};

const stcChoiceWindowHooks& gChoiceWindowHooks();
// Null puts the defaults back.
void gSetChoiceWindowHooks(const stcChoiceWindowHooks* hooks);
