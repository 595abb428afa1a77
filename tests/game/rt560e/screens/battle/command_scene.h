#pragma once
// The world of the command phases' tests: the battle task over the cursor
// tests' world (class rows, a flat map at height 10, the program's game
// buttons over a filled input back end, fake mouse services), the skill
// tables these phases read (magic.dat rows with their attack areas and
// height limits, AttackMap.dat areas, magicspendSP.dat and magicpower.dat
// rows), an acting unit with learned skills, and one frame at a time through
// the battle task's own dispatch.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

class clsCharacter;
struct stcCharaRecord;

namespace commandtest {

// Attack areas of the scene: 1 the centre cell (kind 1); 2 the centre and
// its four neighbours (kind 1); 3 a landing cell (kind 2) in front of an
// effect cell; 4 one effect cell whose height counts (kind 3). Areas 5..9
// repeat area 1 so that every area size exists.
// The game buttons the phases read.
inline constexpr int32_t kLeft = 0, kDown = 1, kRight = 2, kUp = 3, kCancel = 7, kDecide = 8;

inline constexpr int16_t kAreaCentre = 1, kAreaCross = 2, kAreaLanding = 3, kAreaHeight = 4;

struct SkillDesc {
    uint16_t skillId;
    uint16_t attackArea = 0;  // 0: a free area (the size is chosen)
    uint8_t range = 3;
    uint8_t heightUp = 20, heightDown = 20;
    uint16_t spCostRow = 1;   // magicspendSP.dat row 1: 10 SP a level
    uint16_t powerRow = 1;    // magicpower.dat row 1: 25 % a level
    uint8_t type = 0;         // the kind byte (327)
    uint8_t straightLine = 0; // the straight-line flag (333, the weapon variant 334)
    uint8_t weaponKind = 0;   // the weapon kind the skill needs (328), 0 any
    uint8_t movementEnd = 0;  // the movement-end byte (353)
    uint8_t knockback = 0;    // cells of knock-back (344, the weapon variant 345), 0 none
    uint8_t knockRise = 20, knockDrop = 20;  // its height limits (346/347, 348/349)
};

// Binds magic.dat with the skills' rows, and the scene's areas, spend and
// power rows and passive skills, into tables kept in `store` (emptied
// first); and every one of those tables unbound.
void BindSkillTables(std::vector<std::unique_ptr<std::vector<uint8_t>>>& store, const std::vector<SkillDesc>& skills);
void ClearSkillTables();

class CommandScene : public cursortest::CursorScene {
protected:
    void SetUp() override;
    void TearDown() override;

    // Binds magic.dat with the skills' rows (and the scene's areas, spend
    // and power rows).
    void BindSkills(const std::vector<SkillDesc>& skills);
    // A unit at the cell that acts: index, class 1020 (not of class kind
    // 1), side 0, HP 100 / 100, SP `sp`, the skills learned at level `level`.
    clsCharacter* Actor(int32_t index, int32_t cx, int32_t cz, const std::vector<uint16_t>& skillIds,
                        int64_t sp = 100, int32_t level = 1);
    // An enemy (side 1) fighter at the cell.
    clsCharacter* Enemy(int32_t index, int32_t cx, int32_t cz);
    // The learned slot of a skill id on the record (-1 none).
    static int32_t SlotOf(const stcCharaRecord* record, uint16_t skillId);

    // Frames of the battle task; a press of one button (newly pressed for
    // one frame, released after it); a button held for n frames.
    static void Frames(int32_t n);
    static void Press(int32_t button);
    static void HoldFor(int32_t button, int32_t frames);
    // Makes the phase current on an empty stack below `below` (pushed).
    static void Enter(int32_t below, int32_t phase);

    std::vector<std::unique_ptr<std::vector<uint8_t>>> mTables;
};

}  // namespace commandtest
