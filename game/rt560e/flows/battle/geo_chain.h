#pragma once
// The geo panel chain and the geo state every geo step shares. Geo panels
// are cell markers of kinds 1-8 (a panel of colour c is kind c + 1), geo
// symbols battle units of class group 48. When a symbol breaks on a panel
// of another colour an event is queued; the chain then runs the events one
// after the other: each repaints the panels of the colour under the broken
// symbol with the symbol's paint colour, one cell after another in a square
// spiral around it, damaging the units that stand there and breaking the
// symbols there, which queue further events at a higher chain level. When
// no coloured panel is left, the all-clear bonus follows.
//
// The block mode of the same maps is battle/field/geo_blocks.h; new symbols
// and the panel spreading are battle/field/geo_spread.h. Main thread only.

#include <cstdint>

class clsCharacter;

// 0 panel mode, non-zero block mode (set when a map is entered).
extern int32_t g_GeoBlockMode;

// The chain's HUD: a window at the top centre of the screen with the panels
// changed so far (at most 9999) and, below, the chain level as "x<level>".
inline constexpr int32_t kGeoChainHudX = 406, kGeoChainHudY = 27;
inline constexpr int32_t kGeoChainHudWidth = 148, kGeoChainHudHeight = 68;
void gDrawGeoChainHud(int32_t panels, int32_t level);
// Events queued (reset when the chain ends), the event being processed
// (also the chain level) and the state of the running geo step machine (one
// for every geo step; its caller sets it to 0 before a run).
extern int32_t g_GeoEventCount;
extern int32_t g_GeoEventPos;
extern int32_t g_GeoStepState;

struct stcGeoEvent {
    uint8_t mX;
    uint8_t mZ;
    uint8_t mEventByte;    // the symbol's event byte when it broke
    uint8_t mStartColour;  // the panel value of the event cell when queued
    uint8_t mUnit;         // the broken symbol
    int8_t mPaintColour;   // the symbol's paint colour (negative removes)
    int8_t mReplacedColour;  // the panel value the event repaints, -1 none
    int8_t mAttacker;      // the unit that broke it, -1 none
};
static_assert(sizeof(stcGeoEvent) == 8);

// The queue has room for 32 events; a break past them queues nothing.
inline constexpr int32_t kGeoEventCapacity = 32;
// Every cell of the map fits the repaint list.
inline constexpr int32_t kGeoPanelCellCapacity = 6400;
inline constexpr int32_t kGeoPanelsChangedCap = 59999;
inline constexpr int32_t kGeoSpiralRings = 65;

extern stcGeoEvent g_GeoEvents[kGeoEventCapacity];
// The cells the current event repaints, in repaint order (x, z).
extern uint8_t g_GeoPanelCells[kGeoPanelCellCapacity][2];
extern int32_t g_GeoPanelCellCount;
extern int32_t g_GeoPanelCellPos;
// Panels changed over the whole chain, at most 59999.
extern int32_t g_GeoPanelsChanged;
// Panel mode: the distinct start colours of the events when the map was
// cleared of panels (0 otherwise). Block mode: the clearing passes of the
// current run that removed something.
extern uint32_t g_GeoChainCount;

// The repaint effect's colour of a paint colour (R, G, B), colour 7 for
// negative ones.
extern const float kGeoPaintColours[8][3];

// One frame of the chain; 1 when every queued event has been processed.
int32_t gGeoPanelChainStep();
// At battle entry: no event queued or in process, no panel changed.
void gClearGeoChainCounters();
// The defeat handling of a geo symbol (the unit application's cell effect):
// in block mode the break is counted and its cell becomes the geo origin;
// in panel mode an event is queued for a symbol that broke on a panel of
// another colour. 0 when something was done, else -1.
int32_t gEffectOnUnitCell(int32_t unit, int32_t attacker);

// The rule after every geo damage: a unit whose passive skill 802 yields a
// value falls with its burst effect, and the panel effect keeps the field
// busy for 90 frames. True when it applied.
bool gGeoFinishingRule(clsCharacter* unit);
// The clearing and sinking damage: fifths of the unit's maximum HP (SP under
// area effect 42), never its last point; passive skill 800 keeps it whole,
// 477 turns it into a heal. A unit without a record is left alone.
void gGeoDamageByFifths(clsCharacter* unit, int32_t fifths);
// The bonus level from the gauge: 1 per 100 points from 1, at most 5.
void gGeoUpdateBonusLevel();
// A geo symbol of the chain: a unit of class family 481.
bool gIsGeoSymbolUnit(const clsCharacter& unit);
// The panel value of a cell (gGetCellIndex) when it has ground, else 0.
int32_t gGeoPanelValue(int32_t cx, int32_t cz);
// Whether the cell lies on the map and has ground.
bool gGeoCellHasGround(int32_t cx, int32_t cz);
// The burst of a defeated unit: `multiple` times its halved HP pops from it
// (the presentation's value-popup defeat), sound 205 and damage equal to its
// current HP. Without a presentation the defeat happens without the popup.
// The geo steps burst with 1.
void gGeoPlayDefeatBurst(clsCharacter* unit, int32_t multiple = 1);

// What the geo steps ask of the map cursor and of the map effect pool,
// which stand beside the battle field library. Installed by the game's
// start-up (gInstallGameHooks); null puts the defaults back (nothing moves,
// no effect).
struct stcGeoPresentationHooks {
    // The map cursor eases to the world point over the frames.
    void (*mMoveCursor)(float x, float y, float z, int32_t frames);
    // A map effect of the type and strength at the world point.
    void (*mSpawnMapEffect)(int32_t type, int64_t strength, float x, float y, float z);
    // The unit defeated on the spot while `multiple` times its halved HP
    // pops from it as a map effect; null defeats it without the popup.
    void (*mDefeatBurst)(clsCharacter* unit, int32_t multiple);
};
const stcGeoPresentationHooks& gGeoPresentationHooks();
void gSetGeoPresentationHooks(const stcGeoPresentationHooks* hooks);
