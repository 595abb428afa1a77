/*
 * Builds the list of skill effect lines for one battle unit, each line holding an id, a kind and
 * two formatted texts. A call empties the given list, then a short-lived Lister walks a fixed
 * catalogue of ids in order and picks a handler by id. The handlers take a row value for the id,
 * scale or gate it by nearby units, the unit's record or the battle state, and append a line when
 * the result calls for one. Units are gathered by one common walk over g_BattleUnits. The lines
 * lie in the caller's buffer, and the walk ends once the capacity is reached.
 */
#include "game/rt560e/game/character/unit/skill_effect_list.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/assert.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"

namespace {

int32_t NoValue() { return 0; }

const stcSkillListSources kNoSources = {NoValue};

// Never null: it starts at kNoSources, and the setter turns null back into that. Id 130 can
// therefore call mGaugeLevel without a check; with the default the level is 0 and no line appears.
const stcSkillListSources* g_Sources = &kNoSources;

// Shared by the calls of gListUnitSkillEffectsEntry, so a later call replaces the line pointer and
// count of an earlier one. The lines themselves stay in the buffer passed in.
clsSkillLineList g_SkillLineList;

constexpr int32_t kNearRange = 1;
// Skips the distance test in Collect. It also lets carried units in and, for the second collector,
// the unit itself.
constexpr int32_t kAnyRange = -1;

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

bool IsIn(int32_t id, std::initializer_list<int32_t> ids) {
    for (int32_t x : ids)
        if (x == id) return true;
    return false;
}

// The entries are unsigned 16-bit values, so an id of -1 can never match. Collect handles -1 as
// "no filter" before it gets here.
bool HasEquipped(const stcCharaRecord* r, int32_t id) {
    if (r == nullptr) return false;
    for (uint16_t e : r->equippedPassive)
        if (e == id) return true;
    return false;
}

// Units whose class lies in these blocks are left out of both collectors, so they count neither as
// allies nor as enemies.
bool IsSkippedClass(int32_t c) {
    return (c >= 5100 && c <= 5199) || (c >= 5200 && c <= 5299) || (c >= 4810 && c <= 4819) || (c >= 5000 && c <= 5002);
}

// A common walk of both collectors; sideMode 0 the first collector's side
// test, 1 the second's team test.
int32_t Collect(int32_t* out, int32_t id, const clsCharacter* unit, int32_t side, int32_t range, bool carried,
                bool carrier, bool second) {
    // The output receives indices into g_BattleUnits in rising order. No bound is checked while
    // writing, so the array must have room for kBattleUnitCount entries.
    if (out == nullptr || unit == nullptr) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& other = g_BattleUnits[i];
        // The first collector never returns the unit itself, so a unit's own copy of a skill is
        // not part of a carrier count. The second keeps it when the range is kAnyRange.
        if (&other == unit && (!second || range != kAnyRange)) continue;
        if (gGetUnitLifeState(&other) == 2) continue;
        if (other.mRecord != nullptr && IsSkippedClass(other.mRecord->classId)) continue;
        // A carried unit passes only with kAnyRange and the carried flag set; near-range walks
        // leave it out whatever the flag says.
        if (other.mCarriedBy >= 0 && !(range == kAnyRange && carried)) continue;
        if (other.mCarrying == unit->mUnitIndex && !carrier) continue;
        if (range != kAnyRange && !gUnitsWithinDistance(other, *unit, range)) continue;
        // The first collector reads side relative to the unit: 0 keeps the same mSide, 1 a
        // different one, and another value such as 2 keeps both. The second compares with an
        // absolute mSide value, where -1 takes all. For a unit with mSide 3, side 0 thus means
        // units of 3 in the first and units of 0 in the second.
        if (!second) {
            if (side == 0 && other.mSide != unit->mSide) continue;
            if (side == 1 && other.mSide == unit->mSide) continue;
        } else if (side != -1 && other.mSide != side) {
            continue;
        }
        // With id -1 a unit without a record can still be returned, which is why the users of the
        // list look the record up through Chara.
        if (id != -1 && (other.mRecord == nullptr || !HasEquipped(other.mRecord, id))) continue;
        out[n++] = i;
    }
    return n;
}

// The value texts of the ids; 80379 for the rest.
int32_t TextOf(int32_t id) {
    struct Pair {
        int16_t id;
        int32_t text;
    };
    static constexpr Pair kTexts[] = {
        {98, 80385},  {189, 80922}, {892, 80919}, {893, 80920}, {109, 80382}, {178, 80382}, {179, 80388},
        {180, 80398}, {190, 111015}, {210, 111016}, {126, 80924}, {181, 80382}, {182, 80384}, {183, 80385},
        {184, 80388}, {185, 80387}, {186, 80434}, {187, 80399}, {132, 80382}, {134, 80382}, {141, 80382},
        {142, 80387}, {203, 80394}, {205, 80395}, {206, 80396}, {208, 80397}, {221, 80382}, {223, 80924},
        {228, 80391}, {229, 80398}, {230, 80399}, {231, 80391}, {232, 80389}, {291, 80382}, {294, 80400},
        {295, 80382}, {296, 80397}, {336, 80392}, {340, 80412}, {341, 80412}, {347, 80412}, {355, 80401},
        {192, 80392}, {193, 80402}, {604, 80392}, {605, 80402}, {610, 80412}, {613, 80390}, {625, 80403},
        {628, 80396}, {630, 80404}, {631, 80405}, {632, 80412}, {633, 80905}, {634, 80398}, {635, 80402},
        {636, 80406}, {637, 80433}, {638, 80924}, {644, 80407}, {663, 80412}, {672, 80395}, {676, 80398},
        {689, 80408}, {690, 80388}, {692, 80409}, {697, 80391}, {698, 80410}, {807, 80905}, {842, 80398},
        {844, 80401}, {845, 80412}, {846, 80412}, {847, 80401}, {852, 80413}, {874, 80382}, {111, 80381},
        {112, 80381}, {113, 80381}, {114, 80414}, {118, 111011}, {211, 80381}, {212, 80415}, {213, 80416},
        {214, 80414}, {215, 80417}, {216, 80418}, {859, 80386}, {896, 110984}, {106, 80419}, {115, 80420},
        {117, 80421}, {324, 80422}, {368, 80423}, {429, 80426}, {667, 80427}, {888, 80428}, {8, 80429},
        {204, 80393}, {327, 80393}, {335, 80430}, {361, 80393}, {363, 80431}, {366, 80923}, {367, 80432},
        {693, 80430}};
    for (const Pair& p : kTexts)
        if (p.id == id) return p.text;
    return 80379;
}

// Used when Put is given no kind. The kind also decides the clamp for ids that go through
// mAddLine: 0 and 2 get the wide range, 3 the narrow one.
int32_t KindOf(int32_t id) {
    if (IsIn(id, {694, 900, 189, 101, 102, 103, 104, 105, 190, 181, 182, 183, 184, 185, 186, 187, 201, 202, 203,
                  205, 207, 208, 192, 193, 603, 604, 605, 625, 654, 655, 658, 697, 698}))
        return 2;
    if (IsIn(id, {111, 112, 113, 114, 118, 211, 212, 213, 214, 215, 216, 859, 896, 115, 117})) return 3;
    return 0;
}

// The clamp rule of lines added through mAddLine; -1 for direct lines.
int32_t AddLineRule(int32_t id) {
    // Rule 1 allows values up to 2000 for the wide kinds, and rule 0 up to 100, or 50 for the
    // narrow kinds. Rule 4 has no case in mAddLine, so those values pass unclamped. The -1 at the
    // end sends Put to ClampDirect, which looks at the id and not at the kind.
    if (IsIn(id, {845, 846, 8, 204, 327, 335, 361, 363, 367, 693})) return 1;
    if (IsIn(id, {215, 216, 896, 106, 115, 117, 324, 368, 381, 429, 667, 888, 366})) return 4;
    if (IsIn(id, {654, 655, 658, 697, 818, 819, 821, 825, 837, 840, 841, 844, 847, 849, 852, 854, 856, 857, 858,
                  860, 874, 875, 877, 878, 879, 881, 885, 233, 234, 111, 112, 113, 114, 118, 211, 212, 213, 214,
                  859}))
        return 0;
    return -1;
}

// The cap of a row value times a count: 100, 50 for the enemy rows that
// say so, none for 114, 212 and 845.
int64_t Product(int32_t id, int64_t r, int64_t count) {
    // For these two ids the count is only a yes or no: three carriers give the same value as one.
    if (IsIn(id, {213, 214}) && count > 0) count = 1;
    const int64_t v = r * count;
    if (IsIn(id, {114, 212, 845})) return v;
    // With a row value of 20 and four carriers, 80 stands for an ordinary id but becomes 50 for
    // 111. Only the top is capped here; a negative product is left to the later clamp.
    const int64_t cap = IsIn(id, {111, 112, 113, 118, 211, 213, 214, 215, 859}) ? 50 : 100;
    return v > cap ? cap : v;
}

// Lives for one walk and owns nothing; the list, unit and record are borrowed pointers. The
// constructor reads through the unit, and the handlers use the record unchecked, so both must be
// non-null. gListUnitSkillEffects tests that before making one.
class Lister {
public:
    Lister(clsSkillLineList* list, const clsCharacter* unit) : mList(list), mUnit(unit), mRecord(unit->mRecord) {}

    void mRun();

private:
    int32_t R(int32_t id) const { return gFindSkillRowValue(id, 0); }
    bool Equipped(int32_t id) const { return HasEquipped(mRecord, id); }

    // Units on a side (0 allies, 1 enemies, 2 any) within a range, carriers
    // of an id (-1 any).
    int32_t Units(int32_t* out, int32_t side, int32_t range, int32_t id = -1) const {
        // Both flags are set, so a unit that carries this one is counted, and carried units are
        // counted when the range is kAnyRange.
        return gCollectUnitsForSkillList(out, id, mUnit, side, range, true, true);
    }
    // The record of a collected unit; a bad index or a unit without a record
    // is reported and left out.
    const stcCharaRecord* Chara(int32_t index, bool enemy) const {
        if (index < 0 || index >= kBattleUnitCount) {
            Zant::Core::ReportAssertion(enemy ? "BCHRMAX > aEnemyCharaList[i]" : "BCHRMAX > aCharaList[i]",
                                        __FILE__, __LINE__);
            return nullptr;
        }
        const stcCharaRecord* r = g_BattleUnits[index].mRecord;
        // The null is still returned after the report, so callers must test the result before
        // using it.
        if (r == nullptr) Zant::Core::ReportAssertion("nearChara", __FILE__, __LINE__);
        return r;
    }
    // Counts collected units that pass the test. The test is called only with a non-null record,
    // so it may read the record freely; side 1 passed to Chara merely chooses the assertion text.
    template <class Test>
    int32_t Count(int32_t side, int32_t range, Test test, int32_t id = -1) const {
        int32_t list[kBattleUnitCount];
        const int32_t n = Units(list, side, range, id);
        int32_t count = 0;
        for (int32_t i = 0; i < n; ++i) {
            const stcCharaRecord* r = Chara(list[i], side == 1);
            if (r != nullptr && test(g_BattleUnits[list[i]], *r)) ++count;
        }
        return count;
    }
    int32_t Carriers(int32_t side, int32_t range, int32_t id) const {
        // The test accepts all because Collect has already filtered by the equipped id.
        return Count(side, range, [](const clsCharacter&, const stcCharaRecord&) { return true; }, id);
    }

    float HpRatio() const {
        const int64_t hp = mUnit->mGetHp();
        const int64_t max = mUnit->mGetMaxHp();
        // Guards the division, and makes a unit with no HP or no maximum read as 0. The low-HP ids
        // therefore apply to such a unit as well.
        if (hp <= 0 || max <= 0) return 0.0f;
        return static_cast<float>(hp) / static_cast<float>(max);
    }

    // Puts out a line for an id by its clamp: through mAddLine for the ids
    // whose rule is given, else directly within the id's range.
    void Put(int32_t id, int64_t value, int32_t kind = -1, int32_t text = 0) {
        // A negative kind and a zero text mean "look it up by id"; handlers pass their own when
        // these depend on the turn or on who carries the skill.
        if (kind < 0) kind = KindOf(id);
        const char* format = gGetText(text != 0 ? text : TextOf(id));
        const int32_t rule = AddLineRule(id);
        if (rule >= 0) {
            mList->mAddLine(rule, id, kind, "", 0, format, value);
            return;
        }
        // Zero makes no line on either path, since mAddLine drops it too. The test comes before
        // the clamp, so a negative value for an id with a floor of 0 still makes a line, showing
        // 0. Handlers that want no line must pass 0 themselves.
        if (value == 0) return;
        mList->mAppend(id, kind, format, ClampDirect(id, value));
    }
    static int64_t ClampDirect(int32_t id, int64_t v) {
        // These ids are shown as computed, with no floor or ceiling. The next group may reach
        // 2000, and the remaining ids stay within 0 to 100.
        if (IsIn(id, {98, 189, 193, 206, 229, 294, 296, 336, 605, 625, 634, 635, 636, 637, 672, 676})) return v;
        if (IsIn(id, {340, 341, 347, 632, 633, 644, 663, 692, 807})) return Clamp(v, 0, 2000);
        return Clamp(v, 0, 100);
    }

    void AllyNear(int32_t id);
    void Own(int32_t id);
    void Telling(int32_t id);

    clsSkillLineList* mList;
    const clsCharacter* mUnit;
    const stcCharaRecord* mRecord;
};

// Handles skills that neighbouring allies give to this unit. The switch tests the receiving unit,
// not the carriers, and the unit need not have the skill itself.
void Lister::AllyNear(int32_t id) {
    const int32_t cat = mRecord->classKind;
    bool ok = true;
    switch (id) {
        case 101: ok = gIsClassCategory1(cat); break;
        case 102: ok = gIsClassCategory2(cat); break;
        case 103: ok = gIsKind1Chara(mRecord); break;
        case 104: ok = mUnit->mClassId == 2070; break;
        case 105: ok = mUnit->mClassId == 2050; break;
        case 654: ok = mUnit->mClassId == 2080; break;
        case 655: ok = mUnit->mIsClass100Group(); break;
        case 845:
        case 847: ok = mUnit->mClassId == 140; break;
        default: break;
    }
    if (!ok) return;
    int32_t count = 0;
    // A carrier of 698 counts only while it is guarding; for the other ids being near is enough.
    if (id == 698)
        count = Count(0, kNearRange, [](const clsCharacter& u, const stcCharaRecord&) { return u.mIsGuarding(); }, id);
    else
        count = Carriers(0, kNearRange, id);
    // With a row value of 5 and three near carriers the line shows 15. With no carriers the
    // product is 0 and Put adds nothing.
    Put(id, Product(id, R(id), count));
}

void Lister::mRun() {
    // The order here is the order of the lines. A new id needs a place here and a branch or case
    // that handles it, plus entries in TextOf, KindOf, AddLineRule or ClampDirect where the
    // fallbacks don't fit.
    static constexpr int16_t kCatalogue[] = {
        694, 900, 98,  189, 892, 893, 101, 898, 895, 102, 103, 104, 105, 107, 108, 109, 121, 122, 173, 178, 179,
        180, 190, 210, 123, 124, 125, 126, 181, 182, 183, 184, 185, 186, 187, 127, 128, 129, 130, 131, 132, 133,
        134, 141, 142, 201, 202, 203, 205, 206, 207, 208, 889, 221, 223, 228, 229, 230, 231, 232, 291, 294, 295,
        296, 336, 340, 341, 347, 355, 602, 192, 193, 603, 604, 605, 610, 613, 616, 621, 625, 628, 630, 631, 632,
        633, 634, 635, 636, 637, 638, 639, 641, 642, 644, 647, 650, 654, 655, 656, 658, 659, 663, 670, 672, 675,
        676, 677, 678, 685, 689, 690, 692, 696, 697, 698, 807, 808, 812, 816, 818, 819, 821, 825, 837, 840, 841,
        842, 844, 845, 846, 847, 849, 852, 854, 856, 857, 858, 860, 874, 875, 877, 878, 879, 881, 885, 233, 234,
        111, 112, 113, 114, 118, 211, 212, 213, 214, 215, 216, 859, 896, 106, 115, 117, 324, 368, 381, 429, 667,
        888, 8,   204, 327, 335, 361, 363, 366, 367, 693};
    // Catches an id lost or added by accident; the number must be changed together with the table.
    static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == 178);
    for (int32_t id : kCatalogue) {
        // Once the list is full the remaining ids are not evaluated at all, so earlier catalogue
        // entries win over later ones.
        if (mList->mCount >= mList->mCapacity) return;
        // The first matching branch takes the id. An id named in none of the lists reaches Own
        // only if the unit has it equipped.
        if (IsIn(id, {189, 101, 102, 103, 104, 105, 181, 182, 183, 184, 185, 186, 187, 654, 655, 697, 698, 845, 847,
                      106})) {
            AllyNear(id);
        } else if (IsIn(id, {190, 625})) {
            // The amount is flat: one near carrier or several give the same single value.
            if (Carriers(0, kNearRange, id) > 0) Put(id, R(id));
        } else if (IsIn(id, {201, 202, 203, 205, 207, 208, 825, 204})) {
            // These gates test the receiving unit, while the count below comes from allied
            // carriers at any distance.
            if (id == 202 && !mUnit->mIsClassFamily207()) continue;
            if (id == 207 && mUnit->mClassId != 2050) continue;
            if (id == 825 && mRecord->classFamily != 114) continue;
            Put(id, Product(id, R(id), Carriers(0, kAnyRange, id)));
        } else if (IsIn(id, {111, 112, 113, 114, 118, 859, 115, 117})) {
            // The carriers here are near units of another side, and 111 and 113 apply only to a
            // receiver of the matching class category.
            if (id == 111 && !gIsClassCategory2(mRecord->classKind)) continue;
            if (id == 113 && !gIsClassCategory1(mRecord->classKind)) continue;
            Put(id, Product(id, R(id), Carriers(1, kNearRange, id)));
        } else if (IsIn(id, {211, 212, 213, 214, 215, 216})) {
            Put(id, Product(id, R(id), Carriers(1, kAnyRange, id)));
        } else if (IsIn(id, {233, 234})) {
            // Each id serves one class family, and its carriers are counted on both sides.
            if (mRecord->classFamily != (id == 233 ? 126 : 127)) continue;
            Put(id, Product(id, R(id), Carriers(2, kAnyRange, id)));
        } else if (IsIn(id, {694, 900, 98, 892, 893, 895, 889, 210, 206, 641, 642, 818, 819, 381, 192, 193, 603, 604,
                             605, 658, 659, 896, 141, 142, 844, 846, 852})) {
            // No equip test is made before this call, because some of these ids describe skills
            // that other units carry. Telling does the test where it matters.
            Telling(id);
        } else if (Equipped(id)) {
            Own(id);
        }
    }
}

// Reached only for ids the unit has equipped, so no case needs to check that again. Most cases
// either put the flat row value when a condition holds or multiply it by a count.
void Lister::Own(int32_t id) {
    const int64_t r = R(id);
    const stcCharaRecord& c = *mRecord;
    const clsCharacter& u = *mUnit;
    const auto any = [](const clsCharacter&, const stcCharaRecord&) { return true; };
    const auto count = [&](int32_t side, int32_t range, auto test) { return Count(side, range, test); };
    switch (id) {
        case 898: {
            if (r <= 0) return;
            // The near-unit collection is kept outside this class, so it must be cleared, filled
            // and read in this order. A row value of 0 or less returns earlier and leaves it
            // untouched.
            gClearNearUnits();
            gCollectNearUnits(mUnit);
            Put(id, Product(id, r, gGetNearUnitLastIndex()));
            return;
        }
        case 107:
            Put(id, Product(id, r, count(0, kNearRange, [](const clsCharacter&, const stcCharaRecord& o) {
                                      return gIsClassCategory2(o.classKind);
                                  })));
            return;
        case 108: Put(id, Product(id, r, count(1, kNearRange, any))); return;
        case 109:
        case 689:
        case 842: Put(id, Product(id, r, count(0, kNearRange, any))); return;
        case 121: {
            if (count(0, kAnyRange, any) != 0) return;
            // For origin 0 being alone is not enough: as long as units can still be deployed, no
            // line is given.
            if (c.origin == 0 && gGetDeployableCount() != 0) return;
            Put(id, r);
            return;
        }
        case 122:
        case 123: {
            const bool first = id == 122;
            Put(id, Product(id, r, count(0, kAnyRange, [first](const clsCharacter&, const stcCharaRecord& o) {
                                      return first ? gIsClassCategory1(o.classKind) : gIsClassCategory2(o.classKind);
                                  })));
            return;
        }
        case 124: {
            // This count is capped here rather than through Product. A row value of 5 with 30
            // defeats gives 150, which is shown as 100.
            const int64_t v = r * gGetDefeats(c.origin);
            Put(id, v > 99 ? 100 : v);
            return;
        }
        case 125:
        case 126: {
            const int64_t v = r * gGetLosses(c.origin);
            Put(id, v > 99 ? 100 : v);
            return;
        }
        case 127: {
            const int32_t family = c.classFamily;
            Put(id, Product(id, r, count(2, kAnyRange, [family](const clsCharacter&, const stcCharaRecord& o) {
                                      return gIsGenericClassId(o.classId) && o.classFamily == family;
                                  })));
            return;
        }
        case 128:
        case 341: Put(id, Product(id, r, count(1, kAnyRange, any))); return;
        case 129: {
            // The table of seen poses holds 16; further poses are not counted.
            int32_t poses[16];
            int32_t seen = 0;
            // Walks g_BattleUnits directly instead of using Collect, so this unit, both sides and
            // any distance are included. Only distinct poses count: active units in poses 3, 3 and
            // 7 give 2.
            for (const clsCharacter& o : g_BattleUnits) {
                if (!o.mIsActive() || o.mRecord == nullptr || o.mRecord->classFamily != 481) continue;
                bool known = false;
                for (int32_t k = 0; k < seen; ++k) known = known || poses[k] == o.mPose;
                if (!known && seen < 16) poses[seen++] = o.mPose;
            }
            Put(id, Product(id, r, seen));
            return;
        }
        case 130: Put(id, Product(id, r, g_Sources->mGaugeLevel())); return;
        case 131:
            Put(id, Product(id, r, count(0, kAnyRange, [](const clsCharacter&, const stcCharaRecord& o) {
                                      return gIsKind1Chara(&o);
                                  })));
            return;
        case 132: Put(id, Product(id, r, c.battleBytes[0])); return;
        case 134: Put(id, Product(id, r, c.battleBytes[1])); return;
        case 133: Put(id, Product(id, r, c.battleBytes[2])); return;
        case 173:
        case 178:
        case 179:
            if (u.mGetHp() == u.mGetMaxHp()) Put(id, r);
            return;
        case 180:
            if (c.sp == c.stat[1]) Put(id, r);
            return;
        case 221: case 223: case 228: case 229: case 230: case 363: case 366: case 367: case 368: case 429:
            // Strictly below a quarter, whereas 361 also accepts exactly a quarter: 25 of 100 HP
            // triggers 361 but none of these.
            if (HpRatio() < 0.25f) Put(id, r);
            return;
        case 361:
            if (HpRatio() <= 0.25f) Put(id, r);
            return;
        case 231:
        case 232: {
            // Scales the row value by the missing share of HP: 40 at half HP gives 20, and the
            // cast drops any fraction. The floor keeps HP above the maximum from giving a negative
            // share.
            float rest = 1.0f - HpRatio();
            if (rest < 0.0f) rest = 0.0f;
            Put(id, static_cast<int64_t>(static_cast<float>(r) * rest));
            return;
        }
        case 291: case 294: case 295: case 296: {
            // Maps 294, 295 and 296 to slots 3, 4 and 5. Id 291 would come out as 0 by the same
            // subtraction, so it is set to 1 by hand.
            const int32_t slot = id == 291 ? 1 : id - 291;
            if (c.mHasStatus(slot)) Put(id, r);
            return;
        }
        case 335: case 336: case 355: case 628: case 690: case 692:
            Put(id, Product(id, r, u.mGetLinkCount()));
            return;
        // Grows as the ground height falls, by one row value for two units of height. A height of
        // -7 gives 3, because the integer division drops the half, so a row value of 2 shows 6.
        case 340: Put(id, r * (static_cast<int32_t>(u.mGroundY) / -2)); return;
        // Product is avoided because its cap of 100 would cut the value short; ClampDirect lets
        // this id go up to 2000.
        case 347: Put(id, r * gGetDefeats(c.origin)); return;
        case 602: case 621: case 650: case 639: case 647: case 678: {
            // The ids don't follow the item categories in order, so the pairing is spelled out;
            // what is left over is 678, which takes 7.
            const int32_t category = id == 602 ? 1 : id == 621 ? 2 : id == 650 ? 3 : id == 639 ? 4 : id == 647 ? 5 : 7;
            Put(id, Product(id, r, count(0, kAnyRange, [category](const clsCharacter&, const stcCharaRecord& o) {
                                      return o.mHasEquippedItemKind(category);
                                  })));
            return;
        }
        case 610:
            if (u.mTurnBytes[2] != 0) Put(id, r);
            return;
        case 613:
            if (u.mCountdown != 0) Put(id, r);
            return;
        case 616: Put(id, Product(id, r, gGetHits(c.origin))); return;
        case 8: case 327: case 630: case 631: case 632: case 633: case 634: case 635: case 636: case 637:
            Put(id, r);
            return;
        // The low byte is read as signed, so 0xFF counts as -1. Id 663 uses the next byte up in
        // the same way.
        case 638: Put(id, r * static_cast<int8_t>(c.word8404 & 0xFF)); return;
        case 663: Put(id, r * static_cast<int8_t>((c.word8404 >> 8) & 0xFF)); return;
        case 644: {
            // The test on stat[1] guards the division. When it is 0, only an sp below 1 counts as
            // low.
            const bool low = c.sp < 1 || (c.stat[1] > 0 && static_cast<float>(c.sp) / static_cast<float>(c.stat[1]) <= 0.25f);
            if (low) Put(id, r);
            return;
        }
        case 656:
            Put(id, Product(id, r, count(2, kAnyRange, [](const clsCharacter& o, const stcCharaRecord&) {
                                      return o.mClassId >= 2080 && o.mClassId <= 2089;
                                  })));
            return;
        case 670:
        case 860: {
            int32_t list[kBattleUnitCount];
            const int32_t n = Units(list, 0, kAnyRange);
            int32_t allies = 0;
            for (int32_t i = 0; i < n; ++i) {
                const stcCharaRecord* o = Chara(list[i], false);
                if (o == nullptr) continue;
                // One ally of the wrong category cancels the whole bonus, category 1 for 670 and
                // category 2 for 860. The break is needed as well as the reset, or allies after
                // that one would be counted again.
                const bool breaks = id == 670 ? gIsClassCategory1(o->classKind) : gIsClassCategory2(o->classKind);
                if (breaks) {
                    allies = 0;
                    break;
                }
                ++allies;
            }
            Put(id, Product(id, r, allies));
            return;
        }
        case 672:
            if (!c.mHasAnyEquipment()) Put(id, r);
            return;
        // The mask keeps the index within 0 to 3.
        case 675: Put(id, Product(id, r, g_GameWork.throwValue.mBytes[c.origin & 3])); return;
        case 676:
            if (u.mTurnState > 1) Put(id, r);
            return;
        case 677:
            // Unlike 121, this looks only at allies in the battle and not at units that could
            // still be deployed.
            if (count(0, kAnyRange, any) == 0) Put(id, r);
            return;
        case 685:
            Put(id, Product(id, r, count(0, kAnyRange, [](const clsCharacter&, const stcCharaRecord& o) {
                                      return o.mIsLinked();
                                  })));
            return;
        case 696: {
            const int64_t hp = u.mGetHp();
            const int64_t max = u.mGetMaxHp();
            // With a maximum of 300 HP, 200 gives nothing, 199 gives the row value and 99 gives
            // twice that. The result is capped at 100.
            if (!(hp < max * 2 / 3)) return;
            const int64_t v = hp < max / 3 ? 2 * r : r;
            Put(id, v > 100 ? 100 : v);
            return;
        }
        case 807: Put(id, r * c.bytes8924[2]); return;
        case 808: {
            float px = 0, pz = 0;
            if (c.origin != 0 || !gGetMarkedMapPoint(&px, &pz)) return;
            // Both positions become cells 12 units wide. Adding 6 takes the marked point to the
            // nearest cell, while the unit's own position is simply cut down to a cell.
            const int32_t dx = static_cast<int32_t>((px + 6.0f) / 12.0f) - static_cast<int32_t>(u.mPos[0] / 12.0f);
            const int32_t dz = static_cast<int32_t>((pz + 6.0f) / 12.0f) - static_cast<int32_t>(u.mPos[2] / 12.0f);
            // The value falls by one row value for each cell of distance along either axis: 3
            // cells in x and 2 in z leave 5 times the row value. Clamping before Put turns the
            // negative result beyond 10 cells into 0, so no line appears there.
            Put(id, Clamp(r * (10 - std::abs(dx) - std::abs(dz)), 0, 100));
            return;
        }
        case 812: {
            // The lowest HP percentage of the leader's group; a member without
            // maximum HP counts as 0 rather than dividing by it.
            int64_t lowest = 100;
            int32_t list[kBattleUnitCount];
            const int32_t n = Units(list, 0, kAnyRange);
            for (int32_t i = 0; i < n; ++i) {
                const stcCharaRecord* o = Chara(list[i], false);
                const clsCharacter& ou = g_BattleUnits[list[i]];
                if (o == nullptr || !(o->classId == 10 || ou.mClassId == 370 || ou.mClassId == 5466)) continue;
                const int64_t max = ou.mGetMaxHp();
                const int64_t percent = max > 0 ? ou.mGetHp() * 100 / max : 0;
                if (percent < lowest) lowest = percent;
            }
            // The division works in whole tens: a lowest share of 45 percent counts as 4, so a row
            // value of 10 gives 60. With no matching member the lowest stays 100, and the same row
            // value then gives 0 and no line.
            const int64_t v = 100 - r * (lowest / 10);
            if (v != 0) mList->mAppend(id, 0, gGetText(TextOf(id)), Clamp(v, 0, 100));
            return;
        }
        case 816: Put(id, Product(id, r, gGetFamily207Defeats())); return;
        case 821:
            Put(id, Product(id, r, count(0, kAnyRange, [](const clsCharacter&, const stcCharaRecord& o) {
                                      return o.classId >= 5330 && o.classId <= 5368;
                                  })));
            return;
        case 837:
            Put(id, Product(id, r, count(2, kAnyRange, [](const clsCharacter&, const stcCharaRecord& o) {
                                      return o.mIsFamily30Group();
                                  })));
            return;
        case 840: {
            const stcCharaRecord* self = mRecord;
            Put(id, Product(id, r, count(0, kAnyRange, [self](const clsCharacter&, const stcCharaRecord& o) {
                                      return gCharasShareCommittee(self, &o);
                                  })));
            return;
        }
        case 841:
            // The count leaves out this unit, so at least seven carriers are needed on the side,
            // this one included. The amount is then flat.
            if (Carriers(0, kAnyRange, 841) >= 6) Put(id, r);
            return;
        case 849: {
            const int64_t v = r * u.mGetRecordCounter2();
            Put(id, v > 99 ? 100 : v);
            return;
        }
        case 854: Put(id, Product(id, r, gCountLinkedSeatsHeld(mRecord))); return;
        // One step for ten full hours: 45 hours count as 4.
        case 856: Put(id, Product(id, r, g_GameWork.playHours / 10)); return;
        case 857: Put(id, Product(id, r, gCountPairGroupMembers(&g_GameWork.baseLayout, mRecord))); return;
        // The value comes from the unit itself; the row value isn't used.
        case 858: Put(id, u.mRecoverPercent > 100 ? 100 : u.mRecoverPercent); return;
        case 874:
            Put(id, Product(id, r, count(0, kNearRange, [](const clsCharacter&, const stcCharaRecord& o) {
                                      return o.classId == 40 || o.classId == 50 || o.classId == 5456;
                                  })));
            return;
        case 875:
            Put(id, Product(id, r, count(0, kAnyRange, [](const clsCharacter&, const stcCharaRecord& o) {
                                      return o.classFamily == 205;
                                  })));
            return;
        case 877: Put(id, Product(id, r, c.count9067)); return;
        case 878:
            if (u.mLinked == 1) Put(id, Product(id, r, c.count9067));
            return;
        case 879:
            if (u.mReviveMark != 0) Put(id, r);
            return;
        case 881:
            if (c.mHasTimedState()) Put(id, r);
            return;
        case 885: Put(id, r * static_cast<int8_t>(c.word9069.mGet() & 0xFF)); return;
        case 324:
        case 693:
            if (u.mMoveState == 0) Put(id, r);
            return;
        case 667: {
            const int32_t b = c.battleBytes[9];
            // A byte of 0 qualifies by itself; otherwise it must still be below the team's count.
            if (b == 0 || b < gGetTeamPassive669Count(c.origin)) Put(id, r);
            return;
        }
        // Subtracts the top byte, read as signed, from the row value: 30 with a byte of 10 gives
        // 20. This id uses rule 4, so the result is not clamped.
        case 888: Put(id, r - static_cast<int8_t>((c.word9069.mGet() >> 24) & 0xFF)); return;
        default: return;
    }
}

// Handles ids that need more than a count: those that change with the turn, read other units' own
// skill values, or show differently for a carrier and a receiver. Cases that require the skill on
// this unit test Equipped themselves.
void Lister::Telling(int32_t id) {
    const int64_t r = R(id);
    const stcCharaRecord& c = *mRecord;
    const int32_t turn = g_GameWork.battleTurn;
    // The parity of the battle turn switches 641, 642, 818, 819 and 381 between two texts, and for
    // the first two also the kind or the clamp.
    const bool odd = (turn & 1) != 0;
    switch (id) {
        case 694: {
            if (!Equipped(id)) return;
            int32_t list[kBattleUnitCount];
            const int32_t n = Units(list, 0, 5);
            int64_t best = 0;
            bool any = false;
            for (int32_t i = 0; i < n; ++i) {
                const stcCharaRecord* o = Chara(list[i], false);
                const clsCharacter& ou = g_BattleUnits[list[i]];
                if (o == nullptr || !(o->classId == 10 || o->classId == 370 || o->classId == 5466)) continue;
                // Finds the smallest distance from 1 to 5 at which the two units are in range.
                // Units was asked for range 5, so the loop can stop there without a test.
                int32_t d = 1;
                while (d < 5 && !gUnitsWithinDistance(ou, *mUnit, d)) ++d;
                // One step away gives the full row value and each further step takes off 10: a row
                // value of 50 gives 50 at distance 1 and 30 at distance 3. The best candidate
                // wins, and the flag lets the first one count even if it is negative.
                const int64_t v = r + 10 - 10 * d;
                if (!any || v > best) best = v;
                any = true;
            }
            if (any && best != 0) mList->mAppend(id, 2, gGetText(TextOf(id)), Clamp(best, 0, 100));
            return;
        }
        case 900: {
            const int32_t v = c.mGetPassiveSkillValue(900);
            if (v > 0 && c.statusTurns[44] > 0) mList->mAppend(id, 2, gGetText(TextOf(id)), Clamp(v, 0, 100));
            return;
        }
        case 98: {
            if (!Equipped(id)) return;
            const float sp = static_cast<float>(static_cast<int32_t>(c.sp & 0xFFFFFFFF));
            // The row value is a percentage of sp: 50 with an sp of 30 gives 15. The id is not
            // clamped, so large results are shown whole.
            Put(id, static_cast<int64_t>(static_cast<float>(r) / 100.0f * sp));
            return;
        }
        case 892:
        case 893: {
            int32_t list[kBattleUnitCount];
            const int32_t n = Units(list, 0, kAnyRange, id);
            int64_t sum = 0;
            for (int32_t i = 0; i < n; ++i)
                if (const stcCharaRecord* o = Chara(list[i], false)) sum += o->mGetPassiveSkillValue(id);
            if (sum > 100) sum = 100;
            if (sum != 0) mList->mAppend(id, Equipped(id) ? 0 : 2, gGetText(TextOf(id)), Clamp(sum, 0, 100));
            return;
        }
        case 895: {
            // A unit with the skill gets one line that grows with the units near it on both sides,
            // and returns before the part about other carriers.
            if (Equipped(id)) {
                const int32_t near = Count(2, kNearRange, [](const clsCharacter&, const stcCharaRecord&) { return true; });
                const int64_t v = static_cast<int64_t>(near) * c.mGetPassiveSkillValue(id);
                if (v != 0) mList->mAppend(id, 0, gGetText(TextOf(id)), Clamp(v, 0, 100));
                return;
            }
            for (int32_t side : {0, 1}) {
                int32_t list[kBattleUnitCount];
                const int32_t n = Units(list, side, kNearRange, id);
                for (int32_t i = 0; i < n; ++i) {
                    const stcCharaRecord* o = Chara(list[i], side == 1);
                    if (o == nullptr) continue;
                    const int32_t v = o->mGetPassiveSkillValue(id);
                    if (v >= 1) mList->mAppend(id, 3, gGetText(TextOf(id)), Clamp(v, 0, 50));
                    // Leaves the loop after the first carrier with a record, so carriers on one
                    // side don't stack. There is at most one line for each side, capped at 50.
                    break;
                }
            }
            return;
        }
        case 889: {
            const bool mixed = gCheckGameFlag(1400) != 0 || gCheckGameFlag(1380) != 0;
            // Uses the second collector because the team is an absolute mSide value here, not
            // relative to this unit.
            const auto teamCarriers = [&](int32_t team) {
                int32_t list[kBattleUnitCount];
                return gCollectUnitsForSkillList2(list, id, mUnit, team, kAnyRange, true, true);
            };
            int32_t extraAlly = 0;
            int32_t extraEnemy = 0;
            // With either flag set, side 0 counts carriers of side 3 as allies. They must also
            // come off the enemies, since Carriers(1) takes any unit with a different mSide. With
            // two allied carriers, one on side 3 and three counted as enemies, a row value of 5
            // gives 15 for allies and 10 for enemies.
            if (mixed && mUnit->mSide == 0) extraAlly = extraEnemy = teamCarriers(3);
            if (mixed && mUnit->mSide == 3 && (c.classId == 370 || c.classId == 500)) extraAlly = teamCarriers(0);
            if (mixed && mUnit->mSide == 3 && c.classId == 370) extraEnemy = teamCarriers(0);
            const int64_t allies = Carriers(0, kAnyRange, id) + extraAlly;
            const int64_t ally = r * allies;
            if (ally != 0) mList->mAppend(id, 2, gGetText(TextOf(id)), Clamp(ally, 0, 100));
            const int64_t enemies = Carriers(1, kAnyRange, id) - extraEnemy;
            if (enemies > 0 && r * enemies != 0)
                mList->mAppend(id, 3, gGetText(80381), Clamp(r * enemies, 0, 50));
            return;
        }
        case 210:
            // Appended directly with a value of 0, because Put would drop a zero and the line
            // would never show.
            if (Equipped(id) && c.mIsLinked() && mUnit->mHasFreeLinkSlot())
                mList->mAppend(id, 0, gGetText(TextOf(id)), 0);
            return;
        case 206: {
            // The count leaves out this unit, so a carrier adds itself back. With two other
            // carriers and a row value of 5, a carrier sees 15 and a unit without the skill sees
            // 10.
            const int32_t n = Carriers(0, kAnyRange, id);
            if (Equipped(id))
                Put(id, r * (n + 1), 0);
            else
                Put(id, r * n, 2);
            return;
        }
        case 641:
        case 642: {
            if (!Equipped(id) || r == 0) return;
            // Odd turns give 641 its narrow form, up to 50, and even turns the wide one, up to
            // 100. Id 642 works the other way round; its even-turn line gets the limit of 50 from
            // kind 1 under rule 0.
            if (id == 641 && odd)
                mList->mAppend(id, 1, gGetText(80386), Clamp(r, 0, 50));
            else if (id == 641)
                mList->mAppend(id, 0, gGetText(80924), Clamp(r, 0, 100));
            else if (odd)
                mList->mAppend(id, 0, gGetText(80382), Clamp(r, 0, 100));
            else
                mList->mAddLine(0, id, 1, "", 0, gGetText(80383), r);
            return;
        }
        case 818:
        case 819:
        case 381: {
            if (!Equipped(id)) return;
            // Only the text follows the turn; the value is the same on odd and even turns.
            const int32_t text = id == 818 ? (odd ? 80382 : 80924) : id == 819 ? (odd ? 80384 : 80434)
                                                                                : (odd ? 80424 : 80425);
            Put(id, r, 0, text);
            return;
        }
        case 192:
        case 193: Put(id, gGetAllyAuraPassiveSkillValue(mUnit, id), 2); return;
        case 603:
        case 604:
        case 605: {
            if (id == 603 && !(gIsClassCategory1(c.classKind) && mUnit->mSide == 0)) return;
            const stcCharaRecord* partner = gFindLinkedSeatHolder(mRecord, id);
            if (partner == nullptr) return;
            // For 604 and 605 the linked holder must share this unit's origin. Id 603 skips that
            // test but has its own gate above.
            if (id != 603 && partner->origin != c.origin) return;
            if (r != 0) mList->mAppend(id, 2, gGetText(TextOf(id)), id == 605 ? r : Clamp(r, 0, 100));
            return;
        }
        case 658: Put(id, gSumPairGroupSkillValue(&g_GameWork.baseLayout, mRecord, id), 2); return;
        case 659: {
            if (!Equipped(id)) return;
            // The sum is widened before the multiplication, so the product is formed in 64 bits.
            const int64_t v = static_cast<int64_t>(gSumPairGroupSkillValue(&g_GameWork.baseLayout, mRecord, id)) * mUnit->mGetLinkCount();
            if (v != 0) mList->mAppend(id, 0, gGetText(TextOf(id)), Clamp(v, 0, 100));
            return;
        }
        case 896: {
            int32_t list[kBattleUnitCount];
            const int32_t n = gCollectUnitsForSkillList(list, id, mUnit, 2, kAnyRange, true, true);
            int64_t v = r * n;
            if (Equipped(id)) v -= r;
            Put(id, v < 1 ? 0 : v);
            return;
        }
        case 141:
        case 142:
            // Applies only while no enemy is near; the count is a condition and does not scale the
            // value.
            if (Equipped(id) && Count(1, kNearRange, [](const clsCharacter&, const stcCharaRecord&) { return true; }) == 0)
                Put(id, r);
            return;
        case 844:
        case 846:
        case 852: {
            if (!Equipped(id)) return;
            // Id 852 looks for class 340 at any distance, while 844 and 846 need class 140 nearby.
            // One such ally is enough and more add nothing.
            const int32_t wanted = id == 852 ? 340 : 140;
            const int32_t range = id == 852 ? kAnyRange : kNearRange;
            if (Count(0, range, [wanted](const clsCharacter&, const stcCharaRecord& o) { return o.classId == wanted; }) > 0)
                Put(id, r);
            return;
        }
        default: return;
    }
}

}  // namespace

const stcSkillListSources& gSkillListSources() { return *g_Sources; }
// Only the pointer is kept, so the given struct must stay alive until another is set. Passing null
// restores the default.
void gSetSkillListSources(const stcSkillListSources* sources) { g_Sources = sources != nullptr ? sources : &kNoSources; }

void clsSkillLineList::mAppend(int32_t id, int32_t kind, const char* valueFormat, int64_t value) {
    // A full list or a missing buffer drops the line silently and leaves the count as it was. Zero
    // values are accepted and nothing is clamped, so callers settle both beforehand.
    if (mLines == nullptr || mCount >= mCapacity || mCount >= kSkillLineCapacity) return;
    stcSkillLine& line = mLines[mCount++];
    line.mId = id;
    line.mKind = kind;
    gFormatMessage(line.mFirstText, sizeof line.mFirstText, "", nullptr, 0);
    gFormatMessageV(line.mValueText, sizeof line.mValueText, valueFormat != nullptr ? valueFormat : "", value);
}

void clsSkillLineList::mAddLine(int32_t rule, int32_t id, int32_t kind, const char* firstFormat, int32_t firstArg,
                                const char* valueFormat, int64_t value) {
    // Rule 5 is the only one that lets a zero through. The test comes before the clamp, so a
    // negative value raised to 0 below still makes a line.
    if (value == 0 && rule != 5) return;
    const bool good = kind == 0 || kind == 2 || kind == 4;
    switch (rule) {
        case 0:
            if (good) value = Clamp(value, 0, 100);
            else if (id != 114) value = Clamp(value, 0, 50);
            break;
        // For kind 0 a value of 2500 becomes 2000, and for kind 3 it becomes 100. Rule 2 differs
        // only in letting the narrow kinds go down to -50.
        case 1: value = good ? Clamp(value, 0, 2000) : Clamp(value, 0, 100); break;
        case 2: value = good ? Clamp(value, 0, 2000) : Clamp(value, -50, 100); break;
        default: break;
    }
    if (mLines == nullptr || mCount >= mCapacity || mCount >= kSkillLineCapacity) return;
    stcSkillLine& line = mLines[mCount++];
    line.mId = id;
    line.mKind = kind;
    gFormatMessageV(line.mFirstText, sizeof line.mFirstText, firstFormat != nullptr ? firstFormat : "", firstArg, kind);
    gFormatMessageV(line.mValueText, sizeof line.mValueText, valueFormat != nullptr ? valueFormat : "", value);
}

// Takes side relative to the unit: 0 its own, 1 others, 2 both. The output array needs room for
// kBattleUnitCount indices.
int32_t gCollectUnitsForSkillList(int32_t* out, int32_t id, const clsCharacter* unit, int32_t side, int32_t range,
                                  bool includeCarried, bool includeCarrier) {
    return Collect(out, id, unit, side, range, includeCarried, includeCarrier, false);
}

// Takes team as an absolute mSide value, or -1 for all. With a range of -1 the result can include
// the unit itself.
int32_t gCollectUnitsForSkillList2(int32_t* out, int32_t id, const clsCharacter* unit, int32_t team, int32_t range,
                                   bool includeCarried, bool includeCarrier) {
    return Collect(out, id, unit, team, range, includeCarried, includeCarrier, true);
}

int32_t gListUnitSkillEffects(clsSkillLineList* list, stcSkillLine* lines, const clsCharacter* unit) {
    if (list == nullptr) return 0;
    // The list is reset before the inputs are checked, so a call with a null buffer, unit or
    // record leaves it empty instead of showing old lines. mCapacity is not set here: the caller
    // must set it to no more than the buffer holds. The list keeps pointing at the buffer after
    // the return.
    list->mLines = lines;
    list->mCount = 0;
    if (lines == nullptr || unit == nullptr || unit->mRecord == nullptr) return 0;
    Lister(list, unit).mRun();
    return list->mCount;
}

int32_t gListUnitSkillEffectsEntry(stcSkillLine* lines, const clsCharacter* unit) {
    // The capacity is always the full one, so the caller's buffer must have room for
    // kSkillLineCapacity lines.
    g_SkillLineList.mCapacity = kSkillLineCapacity;
    return gListUnitSkillEffects(&g_SkillLineList, lines, unit);
}
