#pragma once
// The squad of the post-game squad battles: one leader and up to nine
// members of the roster, all within one strength category, sent to one of
// the squad stages (map records in the 9000s). The squad selection (task
// 57) assembles it and the battle reads it while game flag 8611 (squad
// mode) is set; the squad fights with copies of the chosen characters. One
// object for the whole run, built by the first gGetSquad; not saved. Main
// thread.

#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"

inline constexpr int32_t kSquadMemberCount = 9;
inline constexpr int32_t kSquadCandidateCapacity = 64;
inline constexpr int32_t kSquadLeaderCapacity = 10;
// The stage list holds every map record the search reads (the first 400),
// so no listed stage is ever dropped.
inline constexpr int32_t kSquadStageSearch = 400;
inline constexpr int32_t kSquadStageCapacity = kSquadStageSearch;
inline constexpr int32_t kSquadCategoryCount = 4;

// The screen's states.
enum : int32_t {
    kSquadTopMenu = 0,
    kSquadStageList = 1,
    kSquadChooseLeader = 2,
    kSquadChooseMembers = 7,
    kSquadConfirmStart = 8,
    kSquadCategoryMenu = 9,
    kSquadExplanation = 10,
    kSquadDone = 12,
};

struct stcSquadCursor {
    int32_t mRow = 0;
    int32_t mTop = 0;
};

struct stcSquad {
    int32_t mState = 0;
    stcSquadCursor mTopMenuCursor;
    stcSquadCursor mStageCursor;
    stcSquadCursor mLeaderCandidateCursor;
    stcSquadCursor mLeaderCursor;
    stcSquadCursor mMemberCandidateCursor;
    stcSquadCursor mMemberCursor;
    stcSquadCursor mCategoryCursor;
    stcSquadCursor mSubWindowCursor;
    uint8_t mSubWindowOpen = 0;
    // Indices of map records of the game work.
    uint16_t mStages[kSquadStageCapacity] = {};
    int16_t mStageCount = 0;
    // Roster indices, -1 empty.
    int32_t mLeaderCandidates[kSquadCandidateCapacity] = {};
    int32_t mMemberCandidates[kSquadCandidateCapacity] = {};
    int32_t mChosenLeader[kSquadLeaderCapacity] = {};  // only the first is used
    int32_t mChosenMembers[kSquadMemberCount] = {};
    int16_t mLeaderCandidateCount = 0;
    int16_t mLeaderCount = 0;  // 0 or 1
    int16_t mMemberCandidateCount = 0;
    int16_t mMemberCount = 0;  // 0-9
    uint8_t mFocus = 0;        // 0 the candidates, 1 the chosen list
    // Set to 1 by the battle when the squad run ends (a lost squad battle).
    int32_t mEnded = 0;
    // The strength category chosen on the category menu, 0-3.
    int32_t mCategory = 0;
    // The start confirmation's option: 0 yes (text 10003), 1 no (10004);
    // kept between visits.
    int32_t mConfirmOption = 1;
    // The copies the squad fights with: the leader and the members in the
    // order chosen.
    stcCharaRecord mLeader[1];
    stcCharaRecord mMembers[kSquadMemberCount];

    int32_t mGetLeaderCount() const { return mLeaderCount; }
    stcCharaRecord* mGetLeaderRecord(int32_t i) { return i == 0 ? &mLeader[0] : nullptr; }
    int32_t mGetMemberCount() const { return mMemberCount; }
    stcCharaRecord* mGetMemberRecord(int32_t i) {
        return i >= 0 && i < kSquadMemberCount ? &mMembers[i] : nullptr;
    }
    int32_t mGetCategory() const { return mCategory; }
    // The category as the battle's rewards and the level rules read it.
    int32_t mGetMode() const { return mCategory; }
    int32_t mGetEnded() const { return mEnded; }
    void mSetEnded(int32_t value) { mEnded = value; }
    // The leader when its record is in use: the number written (0 or 1).
    int32_t mGetLeaders(stcCharaRecord** out, int32_t capacity);
    // Slot i is member i, null for a record not in use; the slots written.
    int32_t mGetMembers(stcCharaRecord** out, int32_t capacity);

    // The lists of the selection (gamefuncs/squad.cpp).
    // Stage list: of the first 400 map records, in order, those active, with
    // a non-zero unlock word, an id of 9000 or more ending in 1, and for
    // 9201, 9301 and 9401 game flag 2161, 2162 or 2163 set.
    void mBuildStageList();
    // Leader candidates: every roster character that fits the category, its
    // squad mark cleared; the chosen leader emptied.
    void mBuildLeaderCandidates();
    // After a change: the cursor pulled back from a last row that went
    // away, the list rebuilt from the characters that fit and are not
    // marked.
    void mRefreshLeaderCandidates();
    // Member candidates: every unmarked roster character that fits; the
    // chosen members emptied.
    void mBuildMemberCandidates();
    // After a change: as for the leader, from characters without a leader
    // slot byte and unmarked; the chosen members still marked moved to the
    // front in order (the count is the caller's).
    void mRefreshMemberCandidates();

    // The selection screen (task/facility/squad_select.cpp).
    void mStep(int32_t first);
    void mTopMenu();
    void mCategoryMenu();
    void mStageList();
    void mChooseLeader();
    void mChooseMembers();
    void mConfirmStart();
};

// The one squad; the first call builds it and, through gSquadReset, switches
// squad mode on (game flag 8611, saved with the game). Later calls change
// nothing.
stcSquad* gGetSquad();
// State, the cursors of the top menu, stage list, both candidate lists and
// category menu, and the end flag to 0; direction input mode 2; the leader
// and member records and the 160 temporary character records cleared; game
// flag 8611 set. The lists and counts stay.
void gSquadReset(stcSquad* squad);
// The stage number of a map id: 9101-9105, 9201-9205, 9301-9305 and
// 9401-9405 are stages 1-20, any other map 1.
int32_t gSquadStageNumber(int32_t mapId);
// The squad's stage number on the current map.
int32_t gGetSquadBonus(const stcSquad* squad);

// The category of a stat total: below 50,000 is 0, below 120,000 is 1,
// below 500,000 is 2, else 3.
int32_t gSquadCategoryOfTotal(int64_t total);
// The category's name (game texts 80755-80758); 0 outside 0-3.
uint32_t gSquadCategoryText(int32_t category);
// A recalculated copy of the character (its pair list cleared) has its
// stat total within the category's band.
bool gSquadFitsCategory(int32_t category, const stcCharaRecord* record);
// A squad copy of a roster character: the record, its pair list cleared,
// recalculated.
void gSquadCopyCharacter(stcCharaRecord* copy, const stcCharaRecord& source);

// The squad mark of a roster character (its 16-bit mark at 4460): non-zero
// while chosen on the screen.
inline bool gSquadMarked(const stcCharaRecord& record) { return record.facilityValue != 0; }
// The copies' battle bytes: leader byte (9060), leader slot (9068) and
// member slot (9073); side 3 (4449).
inline uint8_t& gSquadLeaderByte(stcCharaRecord& record) { return record.flag9060; }
inline uint8_t& gSquadLeaderSlot(stcCharaRecord& record) { return record.byte9068; }
inline uint8_t& gSquadMemberSlot(stcCharaRecord& record) { return record.byte9073; }
inline constexpr uint8_t kSquadSide = 3;

// The input's direction mode as the squad reset sets it. Installed by the
// game's hook set-up (the input lives above the game rules); none until then.
extern void (*g_SquadDirectionInputHook)(int32_t mode);
