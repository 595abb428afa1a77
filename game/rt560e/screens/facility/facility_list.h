#pragma once
// What the selling and exchanging facilities share: the list control (a
// cursor with wrap-around, the pointer over a row, the wheel by a page, a
// draggable scroll bar right of the list, the right button as cancel), the
// input of a frame (buttons, the pointer) and the PC layer's popups and
// widgets they draw through. No input is taken while a popup is on screen.
// Main thread only.

#include <cstdint>

struct stcCharaRecord;
struct stcItemWork;
struct stcMagicDatRow;

// The PC layer's popups and widgets. Installed by the game's hook set-up
// (gInstallGameHooks); the defaults draw nothing, no popup is open and the
// character screens close at once.
struct stcFacilityWidgetHooks {
    // Message popups on screen (g_EffectPopupCount).
    int32_t (*mPopupCount)();
    // A message popup centred horizontally at y (one line when text2 is null).
    void (*mMessageWindow)(int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* text1,
                           const char* text2);
    // The popup of an item with a text, centred horizontally at y.
    void (*mItemPopup)(int32_t y, int32_t frames, const int32_t colour[4], const char* text,
                       const stcItemWork* item);
    // An item's name row with its icon (gDrawItemName).
    void (*mDrawItemName)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t dimmed);
    // The item's sub-entry pages (gDrawItemEntryPages).
    void (*mDrawItemEntryPages)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth);
    // The item's help line at the bottom (gDrawItemHelpLine).
    void (*mDrawItemHelpLine)(const stcItemWork* item);
    // A character's name with its small portrait (gDrawCharaNameWithPortrait);
    // type 0 normal, -1 grey, 3 highlighted.
    void (*mDrawCharaName)(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* record, int32_t type);
    // The character's name-and-class line (gDrawCharaNameClassLine).
    void (*mDrawCharaNameClassLine)(int32_t x, int32_t y, const stcCharaRecord* record);
    // A name with the portrait of a class in a variant (gDrawNameWithPortrait).
    void (*mDrawNameWithPortrait)(int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId,
                                  int32_t variant, int32_t highlight);
    // The up and down arrows of a list.
    void (*mDrawScrollArrows)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible,
                              int32_t total);
    // A skill's name at x + 27 with its icon kind's icon at (x, y)
    // (gDrawSkillNameWithIcon, no level).
    void (*mDrawSkillNameIcon)(int32_t x, int32_t y, uint32_t depth, int32_t iconKind, const char* name,
                               const int32_t colour[4]);
    // The information window of a magic.dat row at (x, y) at a level
    // (gDrawMagicRowInfoWindow).
    void (*mDrawMagicWindowAt)(int32_t x, int32_t y, const stcMagicDatRow* row, int32_t level);
    // The magic's own description at the bottom, for a character or none
    // (gDrawMagicHelpBar).
    void (*mDrawMagicDetail)(const stcMagicDatRow* row, int32_t append, const stcCharaRecord* record);
    // The pulsing left and right page arrows of a box (gDrawPageArrowsLR).
    void (*mDrawPageArrows)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t page, int32_t lastPage,
                            int32_t arrowWidth, int32_t arrowHeight);
    // A passive skill or a spell by its list id: icon, name and level badge
    // (gDrawSkillEntry); colour type 0 normal, 1 greyed.
    void (*mDrawSkillEntry)(int32_t listId, int32_t level, int32_t x, int32_t y, uint32_t depth, int32_t colourType);
    // The passive skill's description in the bottom help bar
    // (gDrawPassiveHelpBar of its mskill.dat row).
    void (*mDrawPassiveDetail)(int32_t listId);
    // A spell's information window for a character at (x, y)
    // (gDrawMagicInfoWindow).
    void (*mDrawMagicInfoWindow)(int32_t x, int32_t y, const stcCharaRecord* record, const stcMagicDatRow* row,
                                 int32_t level);
    // A spell's level window with the step to the next level (raise 1) or
    // from the one below (raise 0) (gDrawMagicLevelInfoWindow).
    void (*mDrawLevelChangeDetail)(const stcCharaRecord* record, int32_t listId, int32_t level, int32_t raise);
    // One frame of the character's spell list screen (gUnitMagicMenu) and of
    // its skill screen (gUnitSkillMenu in the skill facility's mode): 0 while
    // open, 1 when closed, 2 from the skill screen for the next character.
    int32_t (*mSpellScreen)(stcCharaRecord* record);
    int32_t (*mSkillScreen)(stcCharaRecord* record);
};
const stcFacilityWidgetHooks& gFacilityWidgetHooks();
// Null puts the defaults back.
void gSetFacilityWidgetHooks(const stcFacilityWidgetHooks* hooks);

// ---- Input of the frame ----
inline constexpr int32_t kFacilityDecideButton = 8;
inline constexpr int32_t kFacilityCancelButtonId = 7;
inline constexpr uint32_t kFacilityLeftPress = 0x1;
inline constexpr uint32_t kFacilityLeftHeld = 0x2;
inline constexpr uint32_t kFacilityRightPress = 0x400;
inline constexpr uint32_t kFacilityWheelUp = 0x200000;
inline constexpr uint32_t kFacilityWheelDown = 0x400000;

bool gFacilityPressed(int32_t button);
// Pressed or held (a value above 0).
bool gFacilityPressedOrHeld(int32_t button);
bool gFacilityMouse(uint32_t mask);
bool gFacilityPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void gFacilityPointer(int32_t* x, int32_t* y);
bool gFacilityPopupShown();
// Decide: the decide button newly pressed. Cancel: the cancel button newly
// pressed or the right button's press.
bool gFacilityDecided();
bool gFacilityCancelled();
// The game text of an id, "" without one.
const char* gFacilityText(uint32_t id);
// The answer to a question whose answer row (text 10005, starting with the
// "yes" of text 10001) is drawn from (x, 238): yes when decided or "yes" is
// clicked, no when cancelled or the rest of the row is clicked.
struct stcFacilityAnswer {
    bool mYes;
    bool mNo;
};
stcFacilityAnswer gFacilityAnswer(int32_t x);
void gFacilityHelp(const char* text);
// A developer line (a bound that held, a row left out).
void gFacilityLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A one- or two-line refusal centred at y.
void gFacilityMessage(int32_t y, int32_t frames, const int32_t colour[4], const char* line1,
                      const char* line2 = nullptr);

// ---- The list control ----
struct stcFacilityListArea {
    int32_t x, y, width;  // the rows' area; rows are 28 pixels high
    int32_t barX;         // the 20-pixel scroll bar's left edge
};
enum : int32_t { kFacilityListNone = 0, kFacilityListDecide = 1, kFacilityListCancel = 2 };
// One frame of a list of `total` rows, `visible` shown: the cursor moves with
// wrap-around, the pointer over a row selects it (sound 2 when it changes)
// and a left press on a row decides, the wheel moves the top by a page
// (clamped so that the last page is full and the top is not negative), a
// press or drag in the scroll bar sets the top. Decide is button 8 or the
// row press, cancel button 7 or the right button; a handled button consumes
// the frame's input. While a popup is on screen nothing is handled and the
// cursor is only kept within the list.
int32_t gFacilityListStep(int16_t& row, int16_t& top, int32_t total, int32_t visible,
                          const stcFacilityListArea& area);
// The top and cursor kept within a list of `total` rows, `visible` shown.
void gFacilityListClamp(int16_t& row, int16_t& top, int32_t total, int32_t visible);
