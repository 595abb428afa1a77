#pragma once
// The map editor's screens that fill the map: the roster list, placing a
// character and its options, the leader choice (states 4, 5, 12, 54);
// carrying a placed unit or marker (6); the marker tabs (43); the geo panel
// colours and painting, the geo symbol menu, effect list and placement
// (7, 8, 9, 10, 11); the object list and placement (50, 51); and the
// removals and tests they share. Main thread only.

#include <cstdint>

class clsMapEdit;
class clsCharacter;
struct stcCharaRecord;

using MapEditScreenStep = void (*)(clsMapEdit*);
// The step of one of the states above; null for any other state.
MapEditScreenStep gMapEditPlaceScreenStep(int32_t state);

void gMapEditRosterStep(clsMapEdit* editor);
void gMapEditCharacterPlaceStep(clsMapEdit* editor);
void gMapEditCharaMenuStep(clsMapEdit* editor);
void gMapEditLeaderStep(clsMapEdit* editor);
void gMapEditCarryStep(clsMapEdit* editor);
void gMapEditMarkerPlaceStep(clsMapEdit* editor);
void gMapEditPanelColourStep(clsMapEdit* editor);
void gMapEditPanelPaintStep(clsMapEdit* editor);
void gMapEditGeoMenuStep(clsMapEdit* editor);
void gMapEditGeoEffectStep(clsMapEdit* editor);
void gMapEditGeoSymbolPlaceStep(clsMapEdit* editor);
void gMapEditObjectListStep(clsMapEdit* editor);
void gMapEditObjectPlaceStep(clsMapEdit* editor);

// A placed character, geo symbol or object taken off the map (nothing for a
// negative or empty slot): its record's placed word 0, the unit released,
// the later slots and their marks moved down. A removed geo symbol or
// object lowers the units standing on it by its stack height; an object
// goes back into its stock (at most 99). The leader follows its character.
void gMapEditRemoveCharacter(clsMapEdit* editor, int32_t slot);
void gMapEditRemoveGeoSymbol(clsMapEdit* editor, int32_t slot);
void gMapEditRemoveObject(clsMapEdit* editor, int32_t slot);
// Every unit in the cell of (x, z) standing at or above the removed unit
// (its second height minus its stack height `lift`) comes down by `lift`;
// the cell's standing height after.
void gMapEditLowerUnitsAbove(float x, float z, float second, float lift);
// The geo symbol placement's refusal on cell (x, z), later rules winning:
// 1-3 a marker, 4 more than 8 units, 7 eight units and a character
// selected, 5 fifty symbols, 6 no ground or blocked; 0 none.
int32_t gMapEditGeoSymbolRefusal(const clsMapEdit* editor, int32_t x, int32_t z);
// 0 when the object of the list position may be placed on the cursor's
// cell, else the first refusal 1-9 (32 objects; a marker or a blocked cell;
// no stock; a seventeenth class; no ground; more than 8 units; 8 units and
// a character; a large object in the compact layout; the same class beside
// it with English or French text).
int32_t gMapEditObjectPlaceTest(clsMapEdit* editor, int32_t position);
// 1 when the compact layout is in use or no placed geo symbol has the
// colour; and 1 when no two placed geo symbols share a colour.
int32_t gMapEditGeoColourFree(const clsMapEdit* editor, int32_t colour);
int32_t gMapEditGeoColoursDistinct(const clsMapEdit* editor);
// The geo symbol options window at the y offset: the kind and the value
// (shaded for a colourless symbol), the cursor only while open.
void gMapEditDrawGeoOptions(const clsMapEdit* editor, int32_t yOffset, int32_t kind, int32_t value, int32_t colour,
                            int32_t open);
// The draw colour of a geo colour 0-6 (R, G, B, A, 128 full).
const int32_t* gMapEditGeoColourRgba(int32_t colour);
// The text id of a character status code's name (0-27), 0 for another.
uint32_t gMapEditStatusNameText(int32_t status);
// The interface part of a status code's icon, -1 for a code without one.
int32_t gMapEditStatusIconPart(int32_t status);

// What these screens ask of the PC layer's windows. Installed by the game's
// start-up (gInstallGameHooks); until then the defaults draw nothing and
// the sub-screens of a character close at once.
struct stcMapEditPlaceHooks {
    // The status window of a character (its unit when placed) at (x, y).
    void (*mStatusWindow)(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* record, clsCharacter* unit);
    // The items, skills and magic screens of a placed character, one frame a
    // call; 1 once done.
    int32_t (*mItemMenu)(stcCharaRecord* record, clsCharacter* unit);
    int32_t (*mSkillMenu)(stcCharaRecord* record, clsCharacter* unit);
    int32_t (*mMagicMenu)(stcCharaRecord* record, clsCharacter* unit);
    // A geo effect's description for the value into `out`.
    void (*mGeoEffectText)(char* out, int32_t size, int32_t effect, int32_t value);
    // A name with its portrait (the leader list's rows).
    void (*mNameWithPortrait)(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* record);
};
const stcMapEditPlaceHooks& gMapEditPlaceHooks();
// Null puts the defaults back.
void gSetMapEditPlaceHooks(const stcMapEditPlaceHooks* hooks);
