#pragma once
// What the three editors of the base share: the base of their editor
// objects (the edit screen's music, the changed flag and the music picker's
// cursors), the edit screen's music by map id, the music picker screen over
// the unlocked music.dat tracks with its yes/no confirmation, the per-frame
// step of the map cursor on an editing field, the value spinner, the cell
// stacks the map and town editors lift off a part's cells, and two
// operations other screens call (a base-field unit rebuilt after a class
// change, and the class-60 name). Main thread only.

#include <cstdint>

struct stcCharaRecord;

// ---- The cell stacks the map editor and the town editor both keep
inline constexpr int32_t kCellStackCapacity = 10;
// One unit lifted off a cell: kind 0 a character (status, facing, roster
// index), 1 an object (facing, stock kind, level), 2 a geo symbol (class
// id, colour, geo effect, level, stored number).
struct stcCellStackEntry {
    int32_t mKind;
    int32_t mValues[5];
};
// What stood on one cell, bottom first; x and z the cell centre's world
// position.
struct stcCellStack {
    float mX = 0.0f;
    float mZ = 0.0f;
    stcCellStackEntry mEntries[kCellStackCapacity] = {};
    int32_t mCount = 0;
};
// Takes the units of every cell of the rectangle (x0..x1, z0..z1 exclusive)
// into an editor's cell stacks: a cell already listed is taken again into
// its stack, another gets a stack of its own when it holds units. Both
// editors lift what stands on a part this way (`mTakeCellStack` of each).
template <class Editor>
void gTakeAreaStacksOf(Editor& editor, int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter) {
    for (int32_t x = x0; x < x1; ++x) {
        for (int32_t z = z0; z < z1; ++z) {
            const float cx = static_cast<float>(x * 12 + 6), cz = static_cast<float>(z * 12 + 6);
            bool kept = false;
            for (stcCellStack& stack : editor.mCellStacks) {
                if (stack.mX != cx || stack.mZ != cz) continue;
                kept = true;
                editor.mTakeCellStack(x, z, &stack, filter);
            }
            if (kept) continue;
            stcCellStack stack;
            if (editor.mTakeCellStack(x, z, &stack, filter) > 0) editor.mCellStacks.push_back(stack);
        }
    }
}

class clsEditBase {
public:
    clsEditBase() = default;
    virtual ~clsEditBase() = default;

    // The music.dat row whose confirmation is open; -1 while the list is
    // active.
    int16_t mBgmPickRow = -1;
    // The cursor row of the list (0-6), the entry on the first row, the
    // confirmation's cursor (0 yes, 1 no) and the number of listed entries.
    int16_t mBgmCursor = 0;
    int16_t mBgmTop = 0;
    int16_t mBgmConfirmCursor = 0;
    int16_t mBgmCount = 0;
    // The music of the edit screen.
    int32_t mBgmId = 56;
    // 1 once the edited thing changed; the editors ask before leaving.
    int32_t mModified = 0;
};

// The picker's list: music.dat row indices, shared by the editors (one
// picker runs at a time).
inline constexpr int32_t kEditMusicListCapacity = 152;
inline constexpr int32_t kEditPickerRows = 7;
extern uint16_t g_EditMusicList[kEditMusicListCapacity];

// The music of a map id: 8001-8013 have their own (marked heard even when
// it already plays), 30011 plays 182 once game flag 1300 is set (else 103),
// every other id 56. A change starts at volume 0 and fades up over 20
// frames.
void gEditBgmForScreen(clsEditBase* editor, uint16_t mapId);
// The edit screen's music changed to the id (nothing when it already is).
void gEditSetBgm(clsEditBase* editor, int32_t bgmId);

// The picker. gEditInitBgmPicker when its state is entered, then
// gEditBgmPickerStep every frame until it answers 1 (the player left the
// list). `bgmByte` is the edited thing's music byte, which a confirmed
// choice sets.
void gEditInitBgmPicker(clsEditBase* editor);
int32_t gEditBgmPickerStep(clsEditBase* editor, uint8_t* bgmByte);
void gEditBgmPickerInput(clsEditBase* editor, uint8_t* bgmByte);
void gEditDrawBgmPicker(clsEditBase* editor, const uint8_t* bgmByte);

// The music.dat row fields the picker reads (row of 208 bytes), and the
// availability of a track: its unlock byte (bit 1 heard, bit 2 usable),
// indexed by the row's unlock index: the music list's flag bytes
// (gEditMusicUnlockByte; null for an index outside 0-151).
inline constexpr int32_t kEditMusicUnlockCount = 152;
uint16_t gEditMusicRowId(const uint8_t* row);
int32_t gEditMusicRowUnlockIndex(const uint8_t* row);
uint8_t* gEditMusicUnlockByte(int32_t index);
// Whether a track may be offered at all: any track of a non-zero id.
bool gEditIsMusicAvailable(int32_t trackId, int32_t rowIndex);

// The map cursor's step on an editing field: display update, the cell under
// it marked, its ground height and once-a-second bob, depth and shadow, its
// animation's size. Answers the ground height. The display form leaves out
// the marking, or the depth and size steps as its callers ask.
float gEditUpdateCursor();
float gEditCursorDisplayStep(bool markCell);

// The common input of the editors' lists: cancel (the cancel button newly
// pressed or the right button down); the left button down; the pointer
// moved or the left button down; the wheel (1 up, -1 down, 0 neither); and
// the pointer over one of `rows` rows 28 pixels high from y0 between x0 and
// x1 moving the cursor there (sound 2 when it changes): true when it does.
bool gEditCancelPressed();
bool gEditLeftDown();
bool gEditPointed();
int32_t gEditWheel();
bool gEditPointRows(int16_t* cursor, int32_t rows, int32_t x0, int32_t x1, int32_t y0);
// The input of a yes/no box whose rows lie from y0 between x0 and x1: up or
// down moves the cursor (sound 2), a cancel on yes moves it to no, a cancel
// on no answers 2 (sound 3); decide or a click on a row answers 0 (yes) or
// 1 (no); -1 while nothing is decided. Each answer consumes the input.
int32_t gEditYesNoStep(int16_t* cursor, int32_t x0, int32_t x1, int32_t y0);
// Left and right (newly pressed or held) move the value by one per frame,
// wrapping at the limits; each move plays sound 2 and consumes the input.
void gEditSpinValue(int16_t* value, int32_t minimum, int32_t maximum);

// The base-field unit of a character rebuilt after its class changed:
// while game flag 3799 is set and 3221 clear, the first active unit showing
// a character of the same unique id is spawned afresh as its class, keeping
// its talk script, and given its class's standing pose.
void gRebuildBaseUnitOfCharacter(const stcCharaRecord* character);
// The standing pose of a base-field class, -1 for a class without one.
int32_t gEditBasePoseOfClass(int32_t classId);
// For class 60 the title into the name buffer (room for 62 characters and
// the terminator): text 50062 while game flag 910 or 1300 is set, else text
// 50139. Other classes leave the buffer as it is.
void gApplyClass60Name(char* name, int32_t classId);

// What the editors' screens ask of the PC layer's widgets. Installed by the
// game's start-up (gInstallGameHooks); until then the defaults draw nothing
// and no popup is open.
struct stcEditScreenHooks {
    // A track title with its note icon (music.dat row or null: the no-title
    // text).
    void (*mDrawMusicTitle)(const uint8_t* row, int32_t x, int32_t y, uint32_t depth, int32_t dimmed, int32_t noIcon);
    // The up and down arrows of a list frame.
    void (*mDrawScrollArrowsUD)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible,
                                int32_t total);
    // The one-line help bar at the bottom of the screen.
    void (*mDrawBottomHelpBar)(const char* text, const int32_t colour[4]);
    // The common one-line message popup for a number of frames.
    void (*mMessage)(const int32_t colour[4], int32_t frames, const char* text);
    // The number of message popups on screen.
    int32_t (*mPopupCount)();
    // A character's portrait (its class and portrait colour) w x h at (x, y).
    void (*mDrawCharaPortrait)(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h,
                               const stcCharaRecord* character);
    // The editor's money box (edit points) at (x, y).
    void (*mDrawMoneyBox)(int32_t x, int32_t y, uint32_t depth);
    // The system options: opened with the cursor reset, then one frame a
    // call answering 1 once they closed.
    void (*mOpenOptions)();
    int32_t (*mOptionMenu)();
    // The common popup with two lines for a number of frames.
    void (*mMessage2)(const int32_t colour[4], int32_t frames, const char* line1, const char* line2);
    // A placed unit's summary window at (x, y) (mode 2: a geo symbol's).
    void (*mUnitSummary)(const void* unit, int32_t x, int32_t y, int32_t mode);
};
const stcEditScreenHooks& gEditScreenHooks();
// Null puts the defaults back.
void gSetEditScreenHooks(const stcEditScreenHooks* hooks);
