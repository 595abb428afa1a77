#pragma once
// The character record: everything the game stores about one character,
// 10,240 bytes of the saved game image (the roster, the guest records, the
// other character arrays of the game work and the temporary records).

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/character/record_fields.h"

struct stcCharaRecord;
struct stcMagicDatRow;

// Eight values of one pair-list slot.
struct stcCharaEntry16 {
    uint16_t values[8];
};
static_assert(sizeof(stcCharaEntry16) == 16);

// The merge block: the members' stats and roster slot numbers.
struct stcMergeInfo {
    int64_t memberStat[8];
    int16_t member[4];  // -1 none
    int8_t memberCount;
    uint8_t memberAmount;
    uint8_t mPad74[6];

    stcMergeInfo() {
        for (int64_t& value : memberStat) value = 0;
        for (int16_t& index : member) index = -1;
        memberCount = 0;
        memberAmount = 0;
    }
    stcMergeInfo(const stcMergeInfo& other) : stcMergeInfo() { *this = other; }
    stcMergeInfo& operator=(const stcMergeInfo& other) {
        gCopyMember(memberStat, other.memberStat);
        gCopyMember(member, other.member);
        memberCount = other.memberCount;
        memberAmount = other.memberAmount;
        return *this;
    }

    // Adds a member (null: an empty member, whose share grows the gathered
    // stats instead) and the amount given (character/chara_record_ops.cpp).
    // Nothing once all four members are taken.
    void mAddMember(const stcCharaRecord* member, int32_t amount);
    void mClearMember(int32_t i) {
        if (i >= 0 && i < 4) member[i] = -1;
    }
};
static_assert(sizeof(stcMergeInfo) == 80);
static_assert(offsetof(stcMergeInfo, member) == 64 && offsetof(stcMergeInfo, memberCount) == 72);

// Eight relation slots. Each names a RelatedChart.dat row (what the
// relation does, which event makes it grow and how far); a slot is free
// (row id only), pending (active, state 0) or established (state 1).
// The operations are in character/chara_relation.cpp. Slot indexes of 8 or
// more are ignored by the setters and answer 0 from the getters.
struct stcCharaRelation {
    static constexpr int32_t kSlotCount = 8;
    static constexpr int32_t kMaxProgress = 999;

    int32_t active[8];
    int32_t state[8];
    int32_t partner[8];
    int16_t progress[8];
    uint16_t rowId[8];

    // Progress + 1 for an active slot below 999.
    void mAdvance(int32_t slot);
    int32_t mGetProgress(int32_t slot) const;
    int32_t mGetRowId(int32_t slot) const;
    int32_t mGetPartnerUid(int32_t slot) const;
    int32_t mGetSlotState(int32_t slot) const;
    bool mIsSlotActive(int32_t slot) const;
    void mSetRowId(int32_t slot, int32_t id);
    // Active 1, state 0, the partner set.
    void mStartSlot(int32_t slot, int32_t partnerUid);
    // State 1 when the slot is active.
    void mEstablishSlot(int32_t slot);
    // Active, state, partner and progress 0; the row id stays.
    void mClearSlot(int32_t slot);
    // Every slot cleared, row ids 1-8.
    void mReset();
    // The first slot (0-7) whose row has the effect kind / progress kind;
    // slots whose row id names no row are passed over. -1 when none.
    int32_t mFindSlotByKind(int32_t effectKind) const;
    int32_t mFindSlotByEventKind(int32_t progressKind) const;
    // The first active slot with the partner; -1 when none.
    int32_t mFindSlotByPartner(int32_t uid) const;
    // The first slot holding the row id; -1 when none.
    int32_t mFindSlotByRowId(int32_t id) const;
    // The first active, established slot of the effect kind; -1 when none.
    int32_t mFindEstablishedSlotByKind(int32_t effectKind) const;
    // Text 3 of the slot's row when the slot is established, else text 2;
    // null for row id 0 or a missing row. mGetRowNote: text 4.
    const char* mGetRowText(int32_t slot) const;
    const char* mGetRowNote(int32_t slot) const;
    // Clears every row's game flag, then sets the flag of every row that an
    // established slot holds.
    void mApplyFlags() const;
};
static_assert(sizeof(stcCharaRelation) == 128);

inline constexpr int32_t kMagicCapacity = 96;
inline constexpr int32_t kForgottenCapacity = 160;
inline constexpr int32_t kPairCapacity = 48;
inline constexpr int32_t kEquippedPassiveCapacity = 6;
inline constexpr int32_t kLearnedPassiveCapacity = 256;
inline constexpr int32_t kClassMagicCapacity = 64;
inline constexpr int32_t kExtraMagicCapacity = 128;
inline constexpr int32_t kMergeMemberCapacity = 4;

// `bonusWords` (6480-6489) are the five reward percents the defeat rewards
// add (kRecordBonus*): money, points, experience, experience value and the
// second experience bonus. They take the first bytes of a block that no
// other rule reads; a new record has them 0.
inline constexpr int32_t kRecordBonusMoney = 0;
inline constexpr int32_t kRecordBonusPoints = 1;
inline constexpr int32_t kRecordBonusExp = 2;
inline constexpr int32_t kRecordBonusExpValue = 3;
inline constexpr int32_t kRecordBonusExp2 = 4;
// The reserve byte of the quarter-experience flag, which the pirate
// battle's scoring also reads as the no-score flag (reserve byte 1043).
inline constexpr size_t kRecordQuarterExpReserveByte = 1043;
// The passive triggers' reserve bytes: the trigger-block byte (99 blocks
// both triggers) and the two trigger-state values, which must be 0 for the
// second trigger to fire (bytes 12, 14 and 15, which no other rule reads).
inline constexpr size_t kRecordTriggerBlockReserveByte = 12;
inline constexpr size_t kRecordTriggerStateReserveByte = 14;
// The survival value (0..99, raised by the crew's survival runs) and the
// survival-run flag take the reserve bytes after the crew fields (1040-1059).
inline constexpr size_t kRecordSurvivalValueReserveByte = 1060;
inline constexpr size_t kRecordSurvivalRunReserveByte = 1061;
inline constexpr int32_t kRecordSurvivalValueCap = 99;
// The discount percent of a character's own bills (signed, 0..99): no rule
// places it; it takes the reserve byte after the assembly's vote bytes
// (159), which no other rule reads; a new record has 0.
inline constexpr size_t kRecordDiscountReserveByte = 159;
inline constexpr int32_t kRecordDiscountCap = 99;
// The portrait part id (signed 16-bit, little-endian) that a look change
// writes: the two reserve bytes after the discount byte (159).
inline constexpr size_t kRecordPortraitPartReserveByte = 160;

// `unitMarkerFlags` (6608-6610) are the three bytes a unit built from a
// class row copies into its marker switches; they open a block that no
// other rule reads, and a new record has them 0.
#define ZANT_CHARA_RECORD_FIELDS(F, P)                   \
    F(0, uint16_t, headWord, )                           \
    P(2, 2)                                              \
    F(4, uint32_t, inUse, )                              \
    F(8, int64_t, exp, )                                 \
    F(16, stcItemWork, equip, [4])                       \
    F(2064, char, name, [64])                            \
    F(2128, char, title, [64])                           \
    F(2192, int16_t, derived, [64])                      \
    F(2320, int8_t, statusValue, [64])                   \
    F(2384, uint32_t, magicExp, [96])                    \
    F(2768, uint16_t, magicId, [96])                     \
    F(2960, int8_t, magicLevel, [96])                    \
    F(3056, int8_t, magicSkillLevel, [96])               \
    F(3152, uint8_t, magicGrowFlag, [96])                \
    F(3248, uint8_t, magicGainKind, [96])                \
    F(3344, int64_t, hp, )                               \
    F(3352, int64_t, sp, )                               \
    F(3360, int64_t, stat, [16])                         \
    F(3488, uint32_t, points, )                          \
    F(3492, stcCharaEntry16, bonus, [48])                \
    F(4260, uint8_t, growthRemainder, [8])               \
    F(4268, uint8_t, growthRate, [8])                    \
    P(4276, 4)                                           \
    F(4280, int64_t, battleTotals, [8])                  \
    F(4344, uint32_t, masteryExp, [8])                   \
    F(4376, uint8_t, masteryLevel, [8])                  \
    F(4384, uint8_t, aptitude, [8])                      \
    F(4392, uint8_t, baseAptitude, [8])                  \
    F(4400, int16_t, level, )                            \
    F(4402, uint16_t, classId, )                         \
    F(4404, int16_t, classTier, )                        \
    F(4406, uint16_t, classRow, )                        \
    F(4408, uint32_t, classValue, )                      \
    F(4412, int16_t, nameIndex, )                        \
    F(4414, int16_t, expRateBonus, )                     \
    F(4416, uint8_t, byte4416, )                         \
    F(4417, uint8_t, byte4417, )                         \
    F(4418, int8_t, elementValue, [3])                   \
    F(4421, int8_t, effectiveElementValue, [3])          \
    F(4424, uint8_t, param662Base, )                     \
    F(4425, uint8_t, param662, )                         \
    F(4426, uint8_t, moveBase, )                         \
    F(4427, uint8_t, move, )                             \
    F(4428, uint8_t, param666Base, )                     \
    F(4429, uint8_t, param666, )                         \
    F(4430, uint8_t, throwRange, )                       \
    F(4431, uint8_t, throwRangeBase, )                   \
    F(4432, uint8_t, param678, )                         \
    F(4433, uint8_t, param678Base, )                     \
    F(4434, uint8_t, byte4434, )                         \
    F(4435, uint8_t, classKind, )                        \
    F(4436, uint8_t, variant, )                          \
    F(4437, int8_t, magicCount, )                        \
    F(4438, uint8_t, classByte661, )                     \
    F(4439, uint8_t, byte4439, )                         \
    F(4440, uint8_t, classByte422, )                     \
    F(4441, uint8_t, byte4441, )                         \
    F(4442, uint8_t, classByte424, )                     \
    F(4443, uint8_t, attackType, )                       \
    F(4444, uint8_t, modelVariant, )                     \
    F(4445, uint8_t, byte4445, )                         \
    F(4446, uint8_t, defeatFactor, )                     \
    F(4447, uint8_t, byte4447, )                         \
    F(4448, uint8_t, byte4448, )                         \
    F(4449, uint8_t, origin, )                           \
    F(4450, uint8_t, classByte667, )                     \
    F(4451, uint8_t, squadFlag, )                        \
    F(4452, int16_t, modelId, )                          \
    P(4454, 2)                                           \
    F(4456, uint32_t, word4456, )                        \
    F(4460, int16_t, facilityValue, )                    \
    P(4462, 2)                                           \
    F(4464, int32_t, assemblyValue, )                    \
    F(4468, int16_t, word4468, )                         \
    F(4470, int16_t, word4470, )                         \
    F(4472, int16_t, formId, )                           \
    F(4474, uint8_t, battleBytes, [17])                  \
    P(4491, 1)                                           \
    F(4492, int16_t, word4492, )                         \
    F(4494, int16_t, word4494, )                         \
    F(4496, int16_t, word4496, )                         \
    F(4498, uint16_t, equippedPassive, [6])              \
    F(4510, uint16_t, learnedPassive, [256])             \
    F(5022, uint16_t, equippedPassiveCount, )            \
    F(5024, int16_t, learnedPassiveCount, )              \
    F(5026, uint16_t, equippedPassiveSlots, )            \
    F(5028, uint16_t, classMagicCount, )                 \
    F(5030, int16_t, extraMagicCount, )                  \
    F(5032, uint16_t, classMagicSlots, )                 \
    F(5034, int16_t, classMagicSlotsBase, )              \
    F(5036, int8_t, statusTurns, [64])                   \
    P(5100, 4)                                           \
    F(5104, stcItemWork, savedEquip, [2])                \
    F(6128, uint8_t, linkActive, )                       \
    F(6129, uint8_t, flag6129, )                         \
    F(6130, uint8_t, flag6130, )                         \
    F(6131, uint8_t, byte6131, )                         \
    F(6132, int16_t, situational, [8])                   \
    F(6148, int16_t, word6148, )                         \
    F(6150, int16_t, classFamily, )                      \
    F(6152, uint16_t, classGroup, )                      \
    F(6154, uint8_t, byte6154, )                         \
    F(6155, uint8_t, byte6155, )                         \
    F(6156, int16_t, seatIndex, )                        \
    F(6158, uint8_t, pairPartner, [48])                  \
    F(6206, uint8_t, pairKey, [48])                      \
    F(6254, uint8_t, pairValue, [48])                    \
    F(6302, uint8_t, pairCount, )                        \
    P(6303, 1)                                           \
    F(6304, uint16_t, classValues, [24])                 \
    F(6352, uint16_t, classMagic, [64])                  \
    F(6480, int16_t, bonusWords, [5])                    \
    F(6490, uint8_t, block6490, [54])                    \
    F(6544, uint8_t, classMagicLevel, [64])              \
    F(6608, uint8_t, unitMarkerFlags, [3])               \
    F(6611, uint8_t, block6611, [29])                    \
    F(6640, uint16_t, extraMagic, [128])                 \
    F(6896, uint8_t, block6896, [64])                    \
    F(6960, int8_t, extraMagicSkillLevel, [128])         \
    F(7088, uint8_t, block7088, [32])                    \
    F(7120, uint32_t, forgottenExp, [160])               \
    F(7760, int16_t, forgottenId, [160])                 \
    F(8080, int8_t, forgottenLevel, [160])               \
    F(8240, int8_t, forgottenSkillLevel, [160])          \
    F(8400, int16_t, forgottenCount, )                   \
    F(8402, uint8_t, battleCount, )                      \
    F(8403, uint8_t, flag8403, )                         \
    F(8404, int16_t, word8404, )                         \
    F(8406, int16_t, linkPartner, [2])                   \
    F(8410, int16_t, linkClassId, [2])                   \
    P(8414, 2)                                           \
    F(8416, stcMergeInfo, merge, )                       \
    F(8496, uint16_t, word8496, )                        \
    P(8498, 2)                                           \
    F(8500, uint32_t, flags8500, )                       \
    F(8504, int32_t, objectValue, )                      \
    F(8508, uint8_t, objectKind, )                       \
    P(8509, 1)                                           \
    F(8510, uint16_t, objectPassive, [6])                \
    P(8522, 2)                                           \
    F(8524, uint32_t, word8524, )                        \
    F(8528, uint8_t, textBlock, [386])                   \
    P(8914, 2)                                           \
    F(8916, uint32_t, word8916, )                        \
    F(8920, int32_t, charaNumber, )                      \
    F(8924, uint8_t, bytes8924, [3])                     \
    F(8927, uint8_t, count8927, )                        \
    F(8928, stcCharaRelation, relation, )                \
    F(9056, uint16_t, rankValue, )                       \
    F(9058, int16_t, word9058, )                         \
    F(9060, uint8_t, flag9060, )                         \
    F(9061, stcUnaligned<uint16_t>, word9061, )          \
    F(9063, uint8_t, tempSlot, )                         \
    F(9064, int16_t, word9064, )                         \
    F(9066, uint8_t, byte9066, )                         \
    F(9067, uint8_t, count9067, )                        \
    F(9068, uint8_t, byte9068, )                         \
    F(9069, stcUnaligned<uint32_t>, word9069, )          \
    F(9073, uint8_t, byte9073, )                         \
    F(9074, uint8_t, byte9074, )                         \
    F(9075, uint8_t, rebuilt, )                          \
    F(9076, uint8_t, byte9076, )                         \
    P(9077, 3)                                           \
    F(9080, uint8_t, block9080, [8])                     \
    F(9088, stcText<56>, note, )                         \
    F(9144, uint8_t, relationBoost, )                    \
    F(9145, uint8_t, attributeBonus, [5])                \
    F(9150, uint8_t, attackRange, )                      \
    F(9151, uint8_t, criticalRateBase, )                 \
    F(9152, uint8_t, fixedMagicLevel, )                  \
    F(9153, uint8_t, facilityMark, )                     \
    F(9154, uint8_t, reserve, [1083])                    \
    P(10237, 3)

struct stcCharaRecord {
    ZANT_CHARA_RECORD_FIELDS(ZANT_RECORD_DECLARE_FIELD, ZANT_RECORD_DECLARE_PAD)

    // Builds the item records and the merge block only; the other bytes are
    // those of the storage (zero-filled for every array of the game).
    stcCharaRecord() = default;
    stcCharaRecord(const stcCharaRecord& other) { *this = other; }
    ~stcCharaRecord() = default;
    // Member-wise: the note as a text, padding left as it is.
    stcCharaRecord& operator=(const stcCharaRecord& other);

    // The empty record: every byte 0 except the merge members (-1), the
    // relation row ids (1 to 8) and the temporary slot (255).
    void mClear();
    // The magic a reborn character keeps of its old record: percent of each
    // entry's experience (at least the first level's), the lists held to
    // their sizes; then the new record is recalculated. Nothing at 0 %.
    static void mInheritMagic(stcCharaRecord* newRecord, const stcCharaRecord* oldRecord, int32_t percent);
    // The absolute index of the character's placed seat (its seat counted
    // from the current floor's first seat); -1 when it has none or the index
    // falls outside the 256 seats.
    int32_t mGetSeatIndex() const;
    // The throw range as the rules read it: `throwRange`, doubled for a
    // merged character and then held to 15.
    int32_t mGetThrowRange() const;
    // The item id of the character's class: the class row's item value (its
    // word at byte 440), plus 10 for a merged character.
    int32_t mGetClassItemId() const { return mGetClassValue440(); }
    // The special-kind word (`rankValue`: 131-138 and 1000 mark special
    // enemies), one of the five reward percents (kRecordBonus*; 0 for any
    // other index) and the quarter-experience flag.
    int32_t mGetSpecialKind() const { return rankValue; }
    int64_t mGetBonusWord(int32_t which) const { return which >= 0 && which < 5 ? bonusWords[which] : 0; }
    bool mHasQuarterExpFlag() const { return reserve[kRecordQuarterExpReserveByte] != 0; }

    // The survival value, kept within 0..99 by every addition.
    int32_t mGetSurvivalValue() const { return reserve[kRecordSurvivalValueReserveByte]; }
    void mAddSurvivalValue(int8_t amount) {
        int32_t value = reserve[kRecordSurvivalValueReserveByte] + amount;
        value = value < 0 ? 0 : (value > kRecordSurvivalValueCap ? kRecordSurvivalValueCap : value);
        reserve[kRecordSurvivalValueReserveByte] = static_cast<uint8_t>(value);
    }
    // The survival-run flag: the character is taking part in a survival run.
    bool mIsOnSurvivalRun() const { return reserve[kRecordSurvivalRunReserveByte] != 0; }
    void mSetSurvivalRun(bool on) { reserve[kRecordSurvivalRunReserveByte] = on ? 1 : 0; }
    // The discount percent (gSetDiscountPercent keeps it within 0..99).
    int32_t mGetDiscountPercent() const { return static_cast<int8_t>(reserve[kRecordDiscountReserveByte]); }
    // The portrait part id a look change gave the character (0 until one).
    int16_t mGetPortraitPartId() const {
        const uint8_t* p = reserve + kRecordPortraitPartReserveByte;
        return static_cast<int16_t>(p[0] | p[1] << 8);
    }
    void mSetPortraitPartId(int16_t id) {
        reserve[kRecordPortraitPartReserveByte] = static_cast<uint8_t>(id & 0xFF);
        reserve[kRecordPortraitPartReserveByte + 1] = static_cast<uint8_t>((id >> 8) & 0xFF);
    }

    // Skills by skill id (learned and forgotten lists hold learn ids;
    // database/table_accessors.cpp).
    // The learned level, else the forgotten one, else 0; a healing skill
    // gains passive skill 822's value, up to 9.
    int32_t mGetSkillLevel(uint16_t skillId) const;
    // The same without the passive gain.
    int32_t mGetBaseSkillLevel(uint16_t skillId) const;
    int32_t mGetMagicSkillLevelByLearnId(uint16_t learnId) const;
    bool mIsClassMagic(uint16_t learnId) const;
    // SP cost at the learned level (at least 1); a skill with effect kind 111
    // costs all current SP.
    int64_t mCalcSkillSpCost(uint16_t skillId, int32_t multiplier) const;
    // The same at a given level, without the merged-character surcharge.
    int64_t mCalcSkillSpCostAtLevel(int32_t level, uint16_t skillId, int32_t multiplier) const;

    // How many of equipment slots 1-3 hold the same non-zero item id in both
    // records (gamefuncs/class_rules.cpp).
    int32_t mCountSameEquipment(const stcCharaRecord* other) const;

    // The summed value of a passive skill (character/passive_skill.h).
    int32_t mGetPassiveSkillValue(int32_t id, int64_t hpValue = 0) const;

    // Hit and status pieces of the battle formulas (character/stat_curves.cpp,
    // the ailment chance in unit/hit_pieces.cpp).
    // Bit i (below 23) of `classValue`: status i + 1 never lands.
    bool mIsImmune(int32_t i) const;
    // Passive 696 doubled below a third of the maximum HP, once below two
    // thirds; hpValue 0 reads as the maximum.
    int64_t mGetLowHpBonus(int64_t hpValue) const;
    // The chance (5..100, or 0 for a sum of exactly 0) that the ailment of
    // effect slot `slot` of the skill row lands on the target.
    int64_t mGetAilmentChance(const stcCharaRecord* target, const stcMagicDatRow* row, int32_t slot) const;

    // ---------------------------------------------------------------------
    // Record operations (character/chara_record_ops.cpp).

    // Status slots: the turns never exceed 3 + the source's passive value
    // 810 (3 without a source).
    void mSetStatus(const stcCharaRecord* source, int32_t slot, int32_t value, int32_t turns);
    bool mHasStatus(int32_t slot) const;
    void mClearStatus1To7();
    // The timed state of tail bytes 9070 (on) and 9071 (turns left).
    bool mHasTimedState() const;
    void mStartTimedState();
    void mCountDownTimedState();

    // Tail counters, saturating.
    uint8_t& mTailByte(int32_t offset);
    uint8_t mTailByte(int32_t offset) const;
    void mIncCounter9069();
    void mIncCounter9072();
    void mIncCount9067();
    void mAddByte9066(int32_t value);
    void mSetByte9066(int32_t value);
    void mAddSituational(int32_t index, int32_t value);
    void mSetSituational(int32_t index, int32_t value);

    // The pair list: the first `pairCount` slots are used.
    void mAddPairEntry(int32_t key, int32_t value);
    void mRemovePairKey(int32_t key);
    void mDetachPairKey(int32_t key);
    void mClearPairBonusOfKey(int32_t key);
    void mClearPairBonuses();
    void mClearPairList();
    int32_t mGetPairKey(int32_t i) const;
    int32_t mGetPairCount() const;
    bool mPairListContains(int32_t key) const;
    // Some used pair key is the group of a committee of the base layout with
    // this committee id.
    bool mPairListHasKey(int32_t committeeId) const;
    bool mHasPairPartner(int32_t partner) const;
    int32_t mFindPairKey(int32_t key) const;
    void mSetPartnerOfKey(int32_t key, int32_t partner);
    void mSetValueOfKey(int32_t key, int32_t value);

    // Passive-skill slots.
    int32_t mFindSmallSlot(int32_t id) const;
    int32_t mFindFreeEquippedSlot() const;
    int32_t mFindSkill(int32_t id) const;
    int32_t mGetLearnedCapacity() const;
    int32_t mFindFreeLearnedSlot() const;
    // An empty slot never holds an id, so this is always false.
    bool mHasSpecialFreeSlot() const;
    int32_t mGetBaseSlotCount() const;
    int32_t mGetEquippedSlotCount() const { return equippedPassiveSlots; }

    // Equipment.
    int32_t mCountEquipment() const;
    bool mHasAnyEquipment() const;
    bool mHasItemId(int32_t id) const;
    bool mHasEquippedItemKind(int32_t category) const;
    // The number of the unordered pair of the two weapons' categories
    // (0..27); 0 unless both weapon slots hold a weapon of category 1..7.
    int32_t mGetWeaponPairIndex() const;
    stcItemWork* mGetSavedEquipItem(int32_t i);
    // The weapon slot (0 or 1) a skill (its magic.dat row, null for none)
    // strikes with; -1 when no slot serves.
    int32_t mChooseWeaponSlot(const uint8_t* skillRow) const;

    // Stats.
    void mRestoreHpSp();
    int64_t mGetAttackStat() const;
    int64_t mGetStatByType(int32_t type) const;
    int64_t mGetDefenceStat(int32_t type) const;
    int64_t mGetStat3() const { return stat[3]; }
    int64_t mGetStatTotal() const;
    int64_t mGetHighestStat() const;
    int32_t mGetClassTier() const;
    // Weapon-type experience of the attack type (1-7): the source's and this
    // record's `word4468` plus 120, at the type's `aptitude` percent, into
    // the type's `masteryExp`, held to g_TypeExpMax.
    void mAddTypeExp(const stcCharaRecord* source);
    // Use experience of a magic: to the link partner whose class the magic
    // belongs to (levels raised), else to the record itself.
    void mAddMagicUseExp(int32_t magicId);

    // Links and merging.
    bool mIsLinked() const { return linkActive != 0; }
    bool mIsLinkedToPartner() const { return linkActive != 0 && linkPartner[1] != -1; }
    bool mIsAbsorbed() const { return flag6129 != 0 || flag6130 != 0; }
    // Gives the members back: their indices listed (at most capacity), each
    // found member set free; the number listed. 0 and no change when the
    // record is not merged.
    int32_t mSplitMerged(int32_t* outCount, int16_t* outList, int32_t capacity);
    // Ends weapon link n (0 or 1): the partner's number, -1 without one.
    int32_t mEndLink(int32_t n);

    // Clearing.
    void mMarkFree() {
        inUse = 0;
        tempSlot = 255;
    }
    void mMarkInUse() { inUse = 1; }
    bool mIsInUse() const { return inUse != 0; }
    // What a character keeps when a battle ends.
    void mResetAfterBattle();

    // Magic lists: the index of the magic row's learn id (non-zero entries
    // only), -1.
    int32_t mFindClassMagic(const uint8_t* magicRow) const;
    int32_t mFindExtraMagic(const uint8_t* magicRow) const;
    // One of the first `magicCount` entries has the learn id and a level
    // that is not negative.
    bool mKnowsMagic(int32_t learnId) const;
    // The grant lists (gamefuncs/magic_lists.cpp): the learn id is in the
    // granted-magic list (`classMagic`) or a placed piece grants it; the
    // rank byte of the magic-list entry holding the learn id (0 none); the
    // granted-magic slot of a magic id's learn id (-1 none); whether a used
    // committee entry names the roster index as its group's leader.
    bool mIsMagicGranted(uint16_t learnId) const;
    int32_t mGetMagicRankByte(uint16_t learnId) const;
    int32_t mFindGrantedMagicSlot(uint16_t magicId) const;
    bool mIsLedBy(int32_t rosterIndex) const;
    // Bit k of the class flag word (`classValue`).
    bool mHasClassFlag(int32_t k) const { return k >= 0 && k < 32 && ((classValue >> k) & 1u) != 0; }

    // The maximum HP lowered or raised by the smallest modifier of kind 17
    // among the equipped items (at least 1).
    int64_t mGetModifiedMaxHp() const;

    // The class row (char.dat) at `classRow`, null when there is none.
    const uint8_t* mGetClassRow() const;
    // `classRow` from the class id (-1 as 0xFFFF when not found or 0).
    void mUpdateClassRowIndex();
    int32_t mGetAnimeIdPlus4(const uint8_t* classRow) const;
    // The row's word at byte 440, plus 10 for a merged character.
    int32_t mGetClassValue440() const;

    // Further small operations.
    void mCreateEquipItem(uint16_t itemId, int32_t slot);
    // A 64-byte entry: 8 bytes, then a text of at most 55 bytes.
    void mSetNoteFrom(const uint8_t* entry);
    uint32_t mGetWord8916() const { return word8916; }
    // Kept for its callers: always 0.
    int32_t mReturnZero() const { return 0; }
    // The special title (text 50196, at most 62 bytes), origin 0.
    void mSetSpecialTitle();

    // ---------------------------------------------------------------------
    // Experience and points (character/chara_exp.cpp). Experience stays at
    // most 2^56, points at most 9,999,999.

    // Adds amount x rate (single precision, truncated) to the record; a
    // linked record first to its link partners (and a merged partner's
    // members), a merged one first to its members.
    void mAddExp(int64_t amount, float rate);
    void mAddPoints(int64_t amount, float rate);
    // Shares with the members of the record's committees; 1.0, or for
    // points 0.0 once a committee took the whole amount.
    float mShareExpWithCommittees(int64_t amount);
    float mSharePointsWithCommittees(int64_t amount);
    // What defeating the character is worth: experience, points and money.
    int64_t mCalcExpForDefeat() const;
    int64_t mCalcPointsForDefeat() const;
    int64_t mCalcDefeatTally() const;

    // ---------------------------------------------------------------------
    // Class and state tests (character/class_state.cpp).
    bool mIsClassFamily370or523() const;
    bool mIsClass10or370() const;
    bool mIsClass10Group() const;
    bool mIsClass40Group() const;
    bool mIsClass100Group() const;
    bool mIsClassFamily207() const;
    bool mIsClass190Group() const;
    bool mIsClass190GroupEx() const;
    bool mIsFamily30Group() const;
    bool mIsClass240or250() const;
    bool mIsClass5000Group() const;
    bool mIsInvulnerable() const;
    bool mIsClass5222() const;
    bool mIsClass5290Group() const;
    bool mIsClass6500Group() const;
    bool mIsFamily481OrObject() const;
    bool mIsUnlockClass() const;
    bool mIsClassRange1270() const;
    bool mIsUnlockClassOrRange1270() const;
    bool mIsRank13() const;
    bool mIsFlaggedInMode6() const;
    bool mIsMarkedGenericFoe() const;
    bool mIsNewClassEnemy() const;
    bool mIsGenericEnemyBelowLevel() const;
    bool mIsPlainPartyMember() const;
    bool mIsSpecialRecord() const;

    // ---------------------------------------------------------------------
    // Record utilities (character/chara_utils.cpp).
    // Sets immunity bit n mod 32 of `classValue`.
    void mSetImmune(int32_t n);
    // Immunity to a status slot (the bits of mIsImmune above): slots 1-5 read bits 0-4, 8-13 bits 6-11,
    // 14-16 bit 16, 23-28 bits 17-22; no other slot is ever immune.
    bool mIsImmuneToStatus(int32_t slot) const;
    // The turns a status lasts: passive 810's value + 3 (3 without a record).
    static int32_t mGetStatusTurnLimit(const stcCharaRecord* record);
    // The bonuses of the habits 71 and 72 in the equipment (0 without a
    // record): the summed habit values give 12 above 25, else half of them,
    // at least 1 when any is there.
    static int32_t mGetEquipHabit71Bonus(const stcCharaRecord* record);
    int32_t mGetEquipHabit72Bonus() const;
};
static_assert(sizeof(stcCharaRecord) == 10240);
static_assert(std::is_standard_layout_v<stcCharaRecord>);
static_assert(kRecordPortraitPartReserveByte + 2 <= sizeof(stcCharaRecord{}.reserve));

// The record's discount percent := the value held to 0..99; nothing for null.
void gSetDiscountPercent(stcCharaRecord* record, int32_t value);
