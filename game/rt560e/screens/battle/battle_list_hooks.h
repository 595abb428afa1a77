#pragma once
// What the battle's lists (the unit list of phase 170 and the base list of
// phase 50) draw and ask of the PC layer above the battle task. Installed by
// the game's start-up (gInstallGameHooks); the defaults draw nothing and see
// no click.

#include <cstdint>

struct stcCharaRecord;

struct stcBattleListHooks {
    // A name line with the class's portrait (gDrawNameWithPortrait).
    void (*mNameWithPortrait)(int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId,
                              int32_t portrait, int32_t colourType, int32_t highlighted);
    // A character's portrait and name (gDrawCharaNameWithPortrait).
    void (*mCharaNameWithPortrait)(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* chara,
                                   int32_t colourType, int32_t highlighted);
    // The name and class line (gDrawCharaNameClassLine) and the committee
    // icons (gDrawRecordCommitteeIcons) of a record.
    void (*mNameClassLine)(int32_t x, int32_t y, const stcCharaRecord* chara, int32_t clickFlag);
    void (*mCommitteeIcons)(int32_t x, int32_t y, const stcCharaRecord* chara);
    // The up and down arrows of a list (gDrawScrollArrowsUD).
    void (*mScrollArrows)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible, int32_t total);
    // A left click this frame inside the rectangle (clsPcMouse::mIsClickInRect).
    bool (*mClickInRect)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
};
const stcBattleListHooks& gBattleListHooks();
// Null puts the defaults back.
void gSetBattleListHooks(const stcBattleListHooks* hooks);
