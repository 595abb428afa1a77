#pragma once
// The map editor's shop (states 36-40) and the unlocks of its rows that the
// rest of the game asks for. Main thread only.

#include <cstdint>

class clsMapEdit;
struct stcMapEditShopData;

// The shop's lists by state.
enum : uint8_t {
    kMapEditShopCategory0 = 37,
    kMapEditShopTextures = 38,
    kMapEditShopObjects = 39,
    kMapEditShopGeoEffects = 40,
};

// State 36: the four lists' menu. States 37-40: one list each, its
// purchase confirmation in phase 1.
void gMapEditShopMenu(clsMapEdit* editor);
void gMapEditShopList(clsMapEdit* editor);
// What a list holds: its category (0, 3, 1, 2 for states 37-40; -1 for any
// other state), its entries (offered rows; the categories 1-3 only those on
// sale, the textures never 358), the entry at a list position (null past
// the end), the popup text refusing it (0 none: 20222 no entry, 20272
// bought, 20099 owned 99 times, 20022 points below the price) and its
// purchase.
int32_t gMapEditShopListCategory(int32_t state);
int32_t gMapEditShopListCount(clsMapEdit* editor, int32_t state);
const stcMapEditShopData* gMapEditShopListRow(clsMapEdit* editor, int32_t state, int32_t position);
int32_t gMapEditShopRefusal(clsMapEdit* editor, int32_t state, const stcMapEditShopData* row);
void gMapEditShopBuy(clsMapEdit* editor, int32_t state, const stcMapEditShopData* row);
// A geo effect row's help line (the GE.dat name with its text); false when
// the row's link names no GE.dat row.
bool gMapEditGeoEffectHelp(const stcMapEditShopData& row, char out[128]);

// Unlocks: the flag 2000 + flag number of the first offered row of the
// category that matches (geo effects: link = effect + 1; objects: link
// modulo 10000 = class id), among the first count rows. The textures'
// unlock is gMarkFloorThemeSeen (game/mapedit/map_edit.h).
void gMapEditUnlockGeoEffect(clsMapEdit* editor, int32_t effect);
void gMapEditUnlockObject(clsMapEdit* editor, int32_t classId);
