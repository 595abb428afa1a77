#pragma once
// Support rules of layout groups: a group reaches its members through the
// committee keys of their pair lists. With effect 714 the defeated members
// of a character's group lend it a tenth of their base stats; with 729 a
// member steps in for the group's leader (stcBattleAction::mFindSubstitute,
// character/unit). The player's groups are those of the base layout; a
// generated character's are the entries of its group data record
// (gGetGroupEntry). Main thread only.

#include <cstdint>

struct stcCharaRecord;

inline constexpr int32_t kGroupEntryMemberCapacity = 15;
inline constexpr int64_t kFallenBonusCap = 99999999;

// One group entry of a generated character's group data record.
struct stcGroupEntryView {
    uint16_t granted;   // the id the entry's piece grants (0 none)
    int32_t leader;     // the leader's record number (`byte4448`), -1 none
    int32_t memberCount;
    const stcCharaRecord* member[kGroupEntryMemberCapacity];  // null: no record
    int32_t memberState[kGroupEntryMemberCapacity];     // 0 fallen, 1 standing by
};

// Fills the entry of the character's group data record (gGetCharaGroupData)
// that has the key: the first piece whose committee is the key, with the
// skill it grants, its leader's roster index (-1 none), and its first 15
// members with their records (gGetGroupCharaRecord) and states. False when
// the character has no group data or no piece has that key.
bool gGetGroupEntry(const stcCharaRecord* chara, int32_t key, stcGroupEntryView* out);

// The base-layout group of a pair key whose hosting committee grants the id;
// null when there is none.
const struct stcLayoutGroup* gFindGrantingLayoutGroup(int32_t key, uint16_t id);

// Adds, for k = 0..7, a tenth of stat entry 8 + k of every fallen member of
// the character's 714 groups to values[k], each sum held to 99,999,999.
void gAddFallenMemberBonus(const stcCharaRecord* record, int64_t values[8]);
