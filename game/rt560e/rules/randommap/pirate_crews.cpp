/*
 * Finds rows of the pirate, ship and ship part tables by a 16-bit key, keeps crew fields as bytes
 * inside a character record's reserve, copies a ship from one crew record to another and holds the
 * per-side battle state. The row finders answer null for an absent key, and gShipPartTriple takes
 * that null, so a lookup can feed it directly. Sides and slots share one index:
 * gIsOwnCrewSideFlagA pairs the pirate id of slot s with the flag of side s.
 */
#include "game/rt560e/rules/randommap/pirate_crews.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/randommap/random_floor.h"

clsPirate g_BattlePirateCrew;
clsPirate g_FloorPirateCrewA;
clsPirate g_FloorPirateCrewB;
// Cleared by its own constructor, so PirateCrewStartup below leaves it out.
stcPirateSideState g_PirateSideState;

namespace {

// Bytes of the record's reserve that hold the crew fields. The no-score flag
// is the record's quarter-experience flag.
constexpr size_t kCrewFlagByte = 1040, kCrewSideByte = 1041, kPirateSideByte = 1042,
                 kNoScoreByte = kRecordQuarterExpReserveByte, kDeckStreakByte = 1044, kCrewSlotByte = 1045, kCrewId14Byte = 1046, kCrewValueByte = 1047,
                 kCrewSkillWords = 1048;  // six 16-bit words

// Crews are reset before first use; the three globals are reset once here.
struct PirateCrewStartup {
    // The crews are defined above this object, and one file's globals are constructed in order of
    // definition, so keep it below them.
    PirateCrewStartup() {
        g_BattlePirateCrew.mReset();
        g_FloorPirateCrewA.mReset();
        g_FloorPirateCrewB.mReset();
    }
} g_PirateCrewStartup;

// Linear scan; with duplicate keys the first row wins. Keys of zero or less are refused up front,
// so a blank row with id 0 is not returned, and a key above 65535 matches nothing instead of
// wrapping. The result points at the table's own bytes and is good only while the rows stay
// loaded.
template <class Row>
const uint8_t* FindRowByKey(const clsDataBase<Row>& table, size_t keyAt, int32_t key) {
    if (table.mRows == nullptr || key <= 0) return nullptr;
    for (int32_t r = 0; r < table.mCount; ++r) {
        const uint8_t* row = table.mRows[r].mBytes;
        if (Zant::Core::ReadU16(row + keyAt) == static_cast<uint32_t>(key)) return row;
    }
    return nullptr;
}

int32_t CrewReadS32(const uint8_t* p) { return static_cast<int32_t>(Zant::Core::ReadU32(p)); }

}  // namespace

// ---------------------------------------------------------------- rows

const uint8_t* gFindPirateDatRow(int32_t id) { return FindRowByKey(g_PirateDat, kPirateRowId, id); }
const uint8_t* gFindShipDatRow(int32_t id) { return FindRowByKey(g_ShipDat, kShipRowId, id); }
const uint8_t* gFindShipPartsRow(int32_t id) { return FindRowByKey(g_ShipPartsData, kShipPartRowId, id); }

bool gShipPartTriple(const uint8_t* partRow, int32_t column, int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (partRow == nullptr || column < 0 || column >= kShipPartColumns) return false;
    // A triple is three 32-bit values, 12 bytes: column 2 starts at 72 + 24 = 96. The row has room
    // for (616 - 72) / 12 = 45 columns, so column 44 is the last and ends at byte 612.
    const uint8_t* at = partRow + kShipPartRowTriples + 12 * static_cast<size_t>(column);
    for (int32_t k = 0; k < 3; ++k) out[k] = CrewReadS32(at + 4 * k);
    return true;
}

// ---------------------------------------------------------------- record fields

uint8_t& gRecordCrewFlag(stcCharaRecord& r) { return r.reserve[kCrewFlagByte]; }
uint8_t& gRecordCrewSide(stcCharaRecord& r) { return r.reserve[kCrewSideByte]; }
uint8_t& gRecordPirateSide(stcCharaRecord& r) { return r.reserve[kPirateSideByte]; }
uint8_t& gRecordNoScore(stcCharaRecord& r) { return r.reserve[kNoScoreByte]; }
uint8_t& gRecordDeckStreak(stcCharaRecord& r) { return r.reserve[kDeckStreakByte]; }
uint8_t& gRecordCrewSlot(stcCharaRecord& r) { return r.reserve[kCrewSlotByte]; }
uint8_t& gRecordCrewId14(stcCharaRecord& r) { return r.reserve[kCrewId14Byte]; }
uint8_t& gRecordCrewValue(stcCharaRecord& r) { return r.reserve[kCrewValueByte]; }
uint8_t gRecordNoScoreOf(const stcCharaRecord& r) { return r.reserve[kNoScoreByte]; }
uint8_t gRecordPirateSideOf(const stcCharaRecord& r) { return r.reserve[kPirateSideByte]; }
uint8_t gRecordCrewFlagOf(const stcCharaRecord& r) { return r.reserve[kCrewFlagByte]; }
uint8_t gRecordCrewSideOf(const stcCharaRecord& r) { return r.reserve[kCrewSideByte]; }
int16_t gRecordCrewSkill(const stcCharaRecord& r, int32_t i) {
    if (i < 0 || i >= 6) return 0;
    return static_cast<int16_t>(Zant::Core::ReadU16(r.reserve + kCrewSkillWords + 2 * static_cast<size_t>(i)));
}
// Stored low byte first whatever the host's order: 300 (0x012C) becomes 0x2C, 0x01. An index
// outside 0..5 is dropped silently, and the getter answers 0 for it.
void gSetRecordCrewSkill(stcCharaRecord& r, int32_t i, int16_t skill) {
    if (i < 0 || i >= 6) return;
    const uint16_t v = static_cast<uint16_t>(skill);
    r.reserve[kCrewSkillWords + 2 * static_cast<size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
    r.reserve[kCrewSkillWords + 2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(v >> 8);
}

int32_t gGetSlotPirateId(int32_t slot) {
    if (slot < 0 || slot > 1) return 0;
    return g_RandomFloorInfo.mFloorPirateIds[slot];
}

int32_t gCrewMemberCount(const clsPirate* crew) {
    if (crew == nullptr) return 0;
    return crew->mMemberCount > kPirateMemberCount ? kPirateMemberCount : crew->mMemberCount;
}

namespace {

void CopyShipFields(clsPirate* crew, const clsPirate* source) {
    crew->mKind = source->mKind;
    crew->mTurnValue = source->mTurnValue;
    gCopyText(crew->mName, sizeof crew->mName, source->mName, kMaxNameText, sizeof source->mName);
    std::memcpy(crew->mCrewSkills, source->mCrewSkills, sizeof crew->mCrewSkills);
    std::memcpy(crew->mPartIds, source->mPartIds, sizeof crew->mPartIds);
    std::memcpy(crew->mPartValueA, source->mPartValueA, sizeof crew->mPartValueA);
    std::memcpy(crew->mPartValueB, source->mPartValueB, sizeof crew->mPartValueB);
    std::memcpy(crew->mPartValueC, source->mPartValueC, sizeof crew->mPartValueC);
    for (int32_t v = 0; v < 8; ++v) {
        // Values 4 and 5 keep what the destination crew already had.
        if (v != 4 && v != 5) crew->mShipValues[v] = source->mShipValues[v];
    }
}

}  // namespace

// Only the count is zeroed: the old member entries are not wiped here, they just no longer count
// as part of the crew.
void gCopyPirateShip(clsPirate* crew, const clsPirate* source) {
    if (crew == nullptr || source == nullptr) return;
    CopyShipFields(crew, source);
    crew->mMemberCount = 0;
}

// ---------------------------------------------------------------- side state

void stcPirateSideState::mReset() {
    mSideFlagA[0] = mSideFlagA[1] = 0;
    mCrewAlive[0] = mCrewAlive[1] = 0;
    mSideShip[0] = mSideShip[1] = 0;
    mValue = 0;
}

int32_t gIsOwnCrewSideFlagA(const stcPirateSideState* state) {
    if (state == nullptr) return 0;
    for (int32_t s = 0; s < 2; ++s) {
        // With ids {200, 35} and flags {0, 1} the answer is 0: the set flag belongs to the other
        // side.
        if (gGetSlotPirateId(s) == kOwnCrewKind && state->mSideFlagA[s] != 0) return 1;
    }
    return 0;
}

