#pragma once
// Scenes of the computer units' planning on small flat boards: units with an
// AI type, skills learned from magic rows the scene binds, and the planning
// step as the turn flow runs it (summary, plan range, choice).

#include <cstdint>
#include <memory>
#include <vector>

#include "game/rt560e/flows/battle/ai_choice.h"
#include "game/rt560e/records/database/database_tables.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace aitest {

class AiScene : public fieldtest::FieldScene {
protected:
    void SetUp() override;
    void TearDown() override;

    // A flat board of n x n cells at level 0.
    void Board(int32_t n);
    // A fighter of the side with the AI type, weapon range 1, attack and
    // defence stats 100, plenty of SP.
    clsCharacter* AiUnit(int32_t index, int32_t side, int32_t cx, int32_t cz, int16_t aiType);
    // Appends the skill id to the unit's learned list (level 1, skill level 1).
    static void Learn(clsCharacter* unit, uint16_t skillId);
    // Binds magic.dat and AttackMap.dat for the test.
    void BindSkills(const std::vector<fixtures::RowBytes>& magicRows, const std::vector<fixtures::RowBytes>& areas,
                    const std::vector<fixtures::RowBytes>& cells);
    // The turn flow's planning of one unit: summary, plan range, choice.
    int32_t Plan(clsCharacter* unit);
    // The choice's preparation without the choice: summary, plan range and
    // the nearest unit with the unit-by-cell grid.
    void Prepare(clsCharacter* unit);

    // Candidates of the work, in addition order.
    static std::vector<int32_t> CandidatesOfKind(int32_t kind);
    static int32_t SkillCandidateCount();

    std::unique_ptr<game_test::BoundTable<clsMagicDat>> mMagic;
    std::unique_ptr<game_test::BoundTable<clsAttackMapDataBase>> mAreas;
};

// A damage skill row: skill id, type 2, own area shape `area`, range, the
// vertical reach (up 323, down 342) 24 each.
fixtures::RowBytes DamageSkillRow(uint16_t skillId, uint16_t area, uint8_t range);

}  // namespace aitest
