#include "game/rt560e/field/traceobj/chranmobj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "anm/anm_file.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/traceobj/chranm_services.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"

using chranmtest::ClassRowDesc;

namespace {

// Classes of the scenes: 1010 a generic 2D class of display type 1, 1020 one
// of display type 0, 275 a unique type-0 class whose number drives part 21,
// 5100 a 3D class of model kind 3, 5200 a 3D class of kind 4, 1030 the
// display-type-0 class a flip row is written for, 1040 a 2D class whose
// animation no bank holds yet; 1050 (type 0) and 1060 (type 1) have two
// class spells each, 5300 (3D, kind 3) one.
const std::vector<ClassRowDesc> kClasses = {
    {1010, 1010, 1, 2, 0},    {1020, 1020, 0, 1, 0},    {275, 275, 0, 0, 0},
    {5100, 640, 2, 3, 3},     {5200, 650, 2, 1, 4},     {1030, 1030, 0, 0, 0},
    {1040, 1040, 1, 0, 0},    {1050, 1020, 0, 1, 0, 2}, {1060, 1010, 1, 2, 0, 2},
    {5300, 640, 2, 3, 3, 1},
};

// The animation files of the archive: the class bodies (bank 0), the
// weapon graphics (bank 1). The scene loads kResident into bank 0 at once;
// the rest load when a figure asks for them.
const uint16_t kBodyFiles[] = {275, 1010, 1011, 1012, 1020, 1030, 1040};
// Files 1012 and 1040 are in the archive but left out here, so variant 2 of class 1010 and class
// 1040 have to go through the loading path.
const uint16_t kResident[] = {275, 1010, 1011, 1020, 1030};
// 3803 and 3813 are the two graphics the flip table tests choose between, ten apart.
const uint16_t kWeaponFiles[] = {3000, 3001, 3002, 3803, 3813};

// Makes a file with a single record whose id is the file's own number, so a test can tell from the
// entry id which file is playing.
std::vector<uint8_t> PlainAnm(uint16_t id) {
    fixtures::AnmRecordDesc record;
    record.id = id;
    record.anims = {{{1, 0}}};
    record.headers = {fixtures::AnmHeaderDesc{}};
    return fixtures::MakeAnmFile({record});
}

// SetUp loads these one after another into an empty bank 0, so comparing them with BankIds in slot
// order shows whether anything more was requested.
std::vector<int32_t> ResidentIds() { return {std::begin(kResident), std::end(kResident)}; }

// The ids in the used slots of a bank, in slot order.
std::vector<int32_t> BankIds(int32_t bank) {
    std::vector<int32_t> ids;
    // A bank that does not exist counts as empty, so the result is an empty list and not a crash.
    const stcAnimeTableBank* b = gGetAnimeTableBank(bank);
    for (int32_t i = 0; b != nullptr && i < b->mCount; ++i) {
        if (b->mSlots[i].mState != kAnimeSlotFree) ids.push_back(b->mSlots[i].mAnimeId);
    }
    return ids;
}

// The display object and its record live in the fixture, so a test starts with a fresh figure
// while the banks, pools and tables are rebuilt around it.
class DisplayScene : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        // The pools and the class table come first: the character file number looked up below
        // depends on the record's class row.
        chranmtest::Install();
        chranmtest::BindClasses(kClasses);
        mRecord = std::make_unique<stcCharaRecord>();
        // The animation archive, with the character's extra file.
        start();
        // The registry must exist before the archive tables are loaded, and TearDown deletes it
        // after they are released.
        g_FileRegistry = new clsFileRegistry;
        mLanguage = *gGetLanguageInfo();
        gGetLanguageInfo()->mTextLanguage = 1;  // the base archive only
        // The number for a cleared record. It is kept so that the archive can hold this file and
        // tests can expect it in bank 2.
        mCharaFile = gGetCharaAnimeNo(mRecord.get());
        std::vector<fixtures::ArchiveEntryBytes> entries;
        char name[32];
        const auto add = [&](int32_t id) {
            // Archive names carry the id padded to five digits, so 275 becomes anm00275.lzs.
            std::snprintf(name, sizeof name, "anm%05d.lzs", id);
            entries.push_back({name, fixtures::MakeAnmLzs(PlainAnm(static_cast<uint16_t>(id)))});
        };
        for (uint16_t id : kBodyFiles) add(id);
        for (uint16_t id : kWeaponFiles) add(id);
        add(mCharaFile);
        // The archive has to be complete on disk before its tables are read, and the banks are set
        // up and enabled after that.
        writeFile("Data/DATA/ANM_HI.dat", fixtures::MakeArchive(entries));
        gLoadAnmHiTables();
        gInitAnimeTables();
        gEnableAnimeTables(1);
        // Waits for each file in turn, so these bodies are ready before a test starts and their
        // slots follow the order of the list.
        for (uint16_t id : kResident) gGetAnimeTableBank(0)->mRequestAndWait(id, 1, 0);
        // The model rows: kinds 2, 3 and 23 by row, kind 1 by the model's
        // own number.
        ASSERT_TRUE(mModelRows.load(2, {620, 621, 400, 690, 691, 220, 350, 600, 731}));
        ASSERT_TRUE(mModelRows.load(3, {640}));
        ASSERT_TRUE(mModelRows.load(23, {650}));
        // An empty id list gives the row one model named after the row itself, which is how kind 1
        // finds model 355 in row 355.
        for (int16_t row : {355, 470, 800}) ASSERT_TRUE(mModelRows.load(row, {}));
    }
    void TearDown() override {
        // The figure gives back its manager, slot and model while the banks and pools it took them
        // from still exist.
        mObj.mReset();
        // Emptied before the tables are disabled and released, so no bank carries a file over into
        // the next test.
        for (int32_t b = 0; b < 3; ++b) gGetAnimeTableBank(b)->mClearAll(1);
        gEnableAnimeTables(0);
        gReleaseAnmHiTables();
        *gGetLanguageInfo() = mLanguage;
        // Deleted only once the archive tables that were loaded under it have been released.
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        chranmtest::Uninstall();
        stop();
    }

    // Loads weapon graphics into bank 1, so a table holds them.
    static void LoadWeapons(std::initializer_list<uint16_t> ids) {
        // The call returns when the file is there, so a weapon layer applied next finds its
        // graphic at once. Without this step the layer would stay hidden.
        for (uint16_t id : ids) gGetAnimeTableBank(1)->mRequestAndWait(id, 1, 0);
    }

    // Equips weapon slot s with an item of the kind and icon.
    void Equip(int32_t slot, uint16_t itemId, uint8_t kind, int16_t icon) {
        // The slot is cleared first, so values from an earlier Equip in the same test cannot leak
        // in. The fixed rank of 4 is what later appears as the layer's first variant.
        stcItemWork& item = mRecord->equip[slot];
        item.mClear();
        item.itemId = itemId;
        item.kind = kind;
        item.iconOverride = icon;
        item.rankOverride = 4;
    }

    // Looks a part up by number whether it is shown or not, by masking off the shown bit: 0x800D
    // and 0x000D both match part 13. The figure must hold an animation; a part that was never set
    // gives null.
    const stcAnmPartEntry* Part(int32_t part) const {
        for (const stcAnmPartEntry& e : mObj.mAnim->parts)
            if ((e.part & 0x7FFF) == part) return &e;
        return nullptr;
    }

    // First, so it goes last: no model outlives its rows.
    chranmtest::ModelRows mModelRows;
    ChrAnmObj mObj;
    std::unique_ptr<stcCharaRecord> mRecord;
    stcLanguageInfo mLanguage;
    int32_t mCharaFile = 0;
};

TEST_F(DisplayScene, A2DClassWhoseAnimationIsThereStartsAtOnce) {
    // The second argument is the pose, where -1 takes the class row's default, and the third is
    // the variant. Variant 1 of class 1010 leads to file 1010 + 1 = 1011, which is resident.
    mObj.mSetClass(1010, -1, 1, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    EXPECT_EQ(mObj.mDisplayType, 1);
    EXPECT_EQ(mObj.mClassRow, 0);
    EXPECT_EQ(mObj.mAnim->entryId, 1011) << "the row's number plus the variant";
    EXPECT_EQ(mObj.mAnim->variant1, 2) << "the row's default pose";
    EXPECT_EQ(mObj.mAnimNumberInUse, 1011);
    EXPECT_FALSE(mObj.mIsBodyAnimLoading());
    EXPECT_EQ(BankIds(0), ResidentIds()) << "the body's file was there: nothing more is loaded";
    EXPECT_EQ(mObj.mDisplayKind, 1);
    EXPECT_FLOAT_EQ(mObj.mClassHeight, 24);
}

TEST_F(DisplayScene, ADisplayType0ClassPlaysItsNumberOnPart1OfTheBankFile) {
    // For display type 0 the class number goes to a part of the animation and not to its entry id,
    // and the pose 3 becomes that part's variant.
    mObj.mSetClass(1020, 3, 0, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    EXPECT_EQ(mObj.mAnim->entryId, 2) << "numbers above 9 resolve to bank file 2 while option 31 is not 1";
    const stcAnmPartEntry& body = mObj.mAnim->parts[0];
    EXPECT_EQ(body.part, 0x8000 | 1) << "part 1, shown";
    EXPECT_EQ(body.entry, 1020);
    EXPECT_EQ(body.variant1, 3);
    // Class 1020 lies outside 270 to 279, so layer 8, the one for part 21, stays hidden.
    EXPECT_FALSE(mObj.mIsPartShown(21));
    EXPECT_EQ(mObj.mLayerHidden[8], 1);
}

TEST_F(DisplayScene, Numbers270To279AlsoDrivePart21) {
    mObj.mSetClass(275, 0, 0, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    // Part 21 sits at index 8 of the part list, the same index its hidden flag uses.
    const stcAnmPartEntry& part21 = mObj.mAnim->parts[8];
    EXPECT_EQ(part21.part, 0x8000 | 21);
    EXPECT_EQ(part21.entry, 275);
    EXPECT_EQ(mObj.mLayerHidden[8], 0);
}

// The roster's animation files are preloaded into bank 2 (read and kept
// until a display asks for them), and the request waits for them: a file
// the archive lacks is not asked for.
TEST_F(DisplayScene, TheRosterAnimationsAreRequestedIntoBank2AndWaitedFor) {
    // The roster is shared by the whole program, so its count is put back at the end and the two
    // entries used are cleared.
    const auto savedCount = g_GameWork.rosterCount;
    g_GameWork.roster[0].mClear();
    g_GameWork.roster[1].mClear();
    g_GameWork.roster[1].classRow = 6;  // class 1040: its file is not in the archive
    g_GameWork.rosterCount = 2;
    // Guards the setup: if both entries gave the same file, the test could not show that the
    // missing one was skipped.
    ASSERT_NE(gGetCharaAnimeNo(&g_GameWork.roster[1]), mCharaFile);
    gRequestRosterAnimations();
    EXPECT_FALSE(gGetAnimeTableBank(2)->mIsBusy());
    EXPECT_EQ(BankIds(2), std::vector<int32_t>{mCharaFile});
    const int32_t slot = gGetAnimeTableBank(2)->mFindSlot(static_cast<uint16_t>(mCharaFile));
    ASSERT_GE(slot, 0);
    EXPECT_EQ(gGetAnimeTableBank(2)->mSlots[slot].mState, kAnimeSlotKept) << "preloaded, not yet handed out";
    // Emptied between the two halves, otherwise the file from the first request would still be
    // there and the empty roster check would fail.
    gGetAnimeTableBank(2)->mClearAll(1);
    g_GameWork.rosterCount = 0;
    gRequestRosterAnimations();
    EXPECT_TRUE(BankIds(2).empty()) << "an empty roster asks for nothing";
    g_GameWork.roster[0].mClear();
    g_GameWork.roster[1].mClear();
    g_GameWork.rosterCount = savedCount;
}

TEST_F(DisplayScene, A3DClassAttachesAModelAndNeverAsksForA2DAnimation) {
    struct Case {
        int32_t classId;
        int32_t kind;
        int32_t number;
        int32_t motion;  // number + the row's default pose
    };
    // Class model kind 4 is expected to arrive as row 23, while kind 3 keeps its own number. The
    // motions are 640 + 3 = 643 and 650 + 1 = 651.
    for (const Case& c : {Case{5100, 3, 640, 643}, Case{5200, 23, 650, 651}}) {
        SCOPED_TRACE(c.classId);
        mObj.mSetClass(c.classId, -1, 0, false, true, true);
        // Checks all three banks for requests, since a 3D class that also asked for a body, weapon
        // or extra file would load it unseen.
        EXPECT_EQ(BankIds(0), ResidentIds());
        EXPECT_TRUE(BankIds(1).empty());
        EXPECT_TRUE(BankIds(2).empty());
        EXPECT_EQ(mObj.mAnim, nullptr);
        ASSERT_TRUE(mObj.mHas3DModel());
        EXPECT_EQ(chranmtest::PoolModelsInUse(), 1);
        const stcModelEffect* model = mObj.mModelSlot->mHeldModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->mRow, c.kind);
        EXPECT_EQ(model->mModel.mId, c.number);
        EXPECT_EQ(model->mMotionId, c.motion);
        EXPECT_EQ(mObj.mDisplayKind, 2);
        // Gives the model back before the next class, so the count of one model in use holds on
        // both passes.
        mObj.mReset();
    }
    EXPECT_EQ(gCountUsedModelSlots(), 0) << "the reset gave every slot back";
    EXPECT_EQ(chranmtest::PoolModelsInUse(), 0) << "and every model";
}

// The spell list's count and the display type are bytes of their own: a
// class's spells never turn its 2D figure into a model, nor its model into
// a 2D figure.
TEST_F(DisplayScene, ClassSpellsLeaveTheDisplayTypeAlone) {
    const struct {
        int32_t classId;
        int32_t spells;
        uint16_t displayType;
    } cases[] = {{1050, 2, 0}, {1060, 2, 1}, {5300, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classId);
        const uint8_t* row = gFindClassRow(c.classId);
        ASSERT_NE(row, nullptr);
        // Confirms that the row really carries the spell count; with a count of zero the rest of
        // the test would prove nothing.
        ASSERT_EQ(row[kCharDatClassMagicCount], c.spells);
        mObj.mSetClass(c.classId, -1, 0, false, true, true);
        EXPECT_EQ(mObj.mGetClassDisplayType(), c.displayType);
        if (c.displayType == 2) {
            EXPECT_TRUE(mObj.mHas3DModel());
            EXPECT_EQ(mObj.mAnim, nullptr);
        } else {
            EXPECT_TRUE(mObj.mHas2DAnimation());
            EXPECT_EQ(mObj.mModelSlot, nullptr);
            // A 2D figure must not have taken a model in passing, even one it does not keep in its
            // slot.
            EXPECT_EQ(chranmtest::PoolModelsInUse(), 0);
        }
        mObj.mReset();
    }
}

TEST_F(DisplayScene, APlaceholderShowsWhileTheBodyLoadsAndTheLastMotionWins) {
    // The record is set before the class, because the request for the character's extra file needs
    // to know whose file it is.
    mObj.mRecord = mRecord.get();
    mObj.mSetClass(1040, 0, 0, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    EXPECT_TRUE(mObj.mIsBodyAnimLoading());
    EXPECT_EQ(mObj.mBodyTicket, gGetAnimeTableBank(0)->mFindSlot(1040)) << "bank 0 loads the body";
    // While the body loads, the manager plays file 1040 + 4 = 1044 as its entry, and the wanted
    // motion 100 is only remembered.
    EXPECT_EQ(mObj.mAnim->entryId, 1044) << "the row's number + 4";
    EXPECT_EQ(mObj.mPendingMotion, 100);
    EXPECT_EQ(mObj.mMotionCode, 0) << "the base motion of display type 1";
    EXPECT_EQ(BankIds(2), std::vector<int32_t>{mCharaFile}) << "the character's extra file is asked for";

    // Three requests follow while the body loads, and each replaces the remembered motion: 106,
    // then 113, then 100. None of them reaches the animation yet.
    mObj.mRequestMotion(106);
    EXPECT_EQ(mObj.mSetMotion(nullptr, 113, true, 0), 0);
    EXPECT_EQ(mObj.mPendingMotion, 113);
    EXPECT_EQ(mObj.mPlayMotionId(-1003, true, 0), 1);
    // Motion ids carry the code above their last digit, so the integer division of 1003 by 10
    // gives 100. The sign is dropped first.
    EXPECT_EQ(mObj.mPendingMotion, 100) << "|-1003| / 10";
    mObj.mPollAnimLoads();
    EXPECT_TRUE(mObj.mIsBodyAnimLoading()) << "not ready yet";

    // The wait only finishes the load in the bank. The figure notices at its next poll, which
    // swaps in the body and starts the remembered motion.
    gWaitAnimeTables();
    mObj.mPollAnimLoads();
    EXPECT_FALSE(mObj.mIsBodyAnimLoading());
    EXPECT_EQ(mObj.mMotionCode, 100);
    EXPECT_EQ(mObj.mAnim->entryId, 1040);
    EXPECT_EQ(mObj.mAnim->animId, mObj.mMotionId);
    EXPECT_EQ(std::abs(mObj.mMotionId) / 10, 100);
    // A second poll finds no pending ticket, so it must not restart or replace the body.
    mObj.mPollAnimLoads();
    EXPECT_EQ(mObj.mAnim->entryId, 1040) << "a finished load is applied once";
}

TEST_F(DisplayScene, WithoutPlaceholderALoadingClassTakesAManagerAndWaits) {
    // The last argument turns the placeholder off. The file needed is 1010 + 2 = 1012, which is in
    // the archive but not resident, so the class is set while the load is pending.
    mObj.mSetClass(1010, 4, 2, false, true, false);
    ASSERT_NE(mObj.mAnim, nullptr);
    EXPECT_TRUE(mObj.mIsBodyAnimLoading()) << "variant 2's file is not in the bank yet";
    EXPECT_EQ(mObj.mPendingMotion, 100);
    // The pose and variant are stored straight away, so they are not lost while the file is on its
    // way.
    EXPECT_EQ(mObj.mAnim->variant1, 4);
    EXPECT_EQ(mObj.mAnimVariant, 2);
}

TEST_F(DisplayScene, AClassMissingFromTheTableIsAPlainAnimationOfItsNumber) {
    // 4321 is no row of the table, so the number itself becomes the entry id and the class row
    // stays 0. Only layer 0, the body, is left visible.
    mObj.mSetClass(4321, 0, 0, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    EXPECT_EQ(mObj.mAnim->entryId, 4321);
    EXPECT_EQ(mObj.mClassRow, 0);
    EXPECT_EQ(mObj.mLayerHidden[0], 0);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(mObj.mLayerHidden[i], 1) << i;
}

TEST_F(DisplayScene, AnEmptyPoolLeavesNo2DDisplayAndIsReportedOnce) {
    // With no manager free, creation fails for real, and the three attempts below take both the
    // class path and the direct one.
    chranmtest::HoldManagersLeaving(0);
    // Captured across all three failures, so the count below can tell one report from a repeated
    // one.
    testing::internal::CaptureStderr();
    mObj.mSetClass(1010, 0, 0, false, true, true);
    mObj.mSetClass(1020, 0, 0, false, true, true);
    mObj.mCreateAnimation(77, 0, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mObj.mAnim, nullptr);
    EXPECT_FALSE(mObj.mHas2DAnimation());
    size_t count = 0;
    for (size_t at = err.find("no free play manager"); at != std::string::npos;
         at = err.find("no free play manager", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << err;
    // Calls that need the animation do nothing.
    mObj.mSetColour(10, 20, 30, 40, 0);
    mObj.mSetLayerAnimation(3, 100, 0);
    mObj.mUpdateDisplay(nullptr, 0);
    mObj.mSetVisible(0);
    EXPECT_EQ(mObj.mSetMotion(nullptr, 100, true, 0), 0);

    chranmtest::ReleaseHeldManagers();
    // Leaves exactly one manager free, so the creation that follows succeeds with the last one.
    chranmtest::HoldManagersLeaving(1);
    mObj.mCreateAnimation(77, 0, 0);
    EXPECT_NE(mObj.mAnim, nullptr) << "a manager back in the pool is taken again";
}

TEST_F(DisplayScene, AttachingAModelReturnsTheHeld2DAnimationToThePool) {
    mObj.mSetClass(1010, 0, 0, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    // A figure shows either a 2D animation or a model, so a successful attach gives up the manager
    // it held.
    EXPECT_EQ(mObj.mAttachModel(2, 620), 1);
    EXPECT_EQ(mObj.mAnim, nullptr);
    EXPECT_EQ(chranmtest::ManagersInUse(), 0);
    EXPECT_EQ(mObj.mModelNumber, 620);

    // The pool run dry: a figure holding no model gets none and holds no slot.
    chranmtest::HoldAllPoolModels();
    // A second figure is needed here because the first already holds a model. A failed attach must
    // also give back the slot it tried to use.
    ChrAnmObj other;
    EXPECT_EQ(other.mAttachModel(2, 621), 0);
    EXPECT_EQ(other.mModelSlot, nullptr);
    EXPECT_EQ(gCountUsedModelSlots(), 1) << "only the first figure's slot is held";
}

TEST_F(DisplayScene, ModelNumbersChooseTheirKind) {
    struct Case {
        int32_t number;
        int32_t kind;
        int32_t made;
        int32_t stored;
    };
    // Two numbers are redirected: 6 is made from model 691 and stored as 691, while 7 is made from
    // 690 but stored as 7. The others keep their number in both places.
    const Case cases[] = {{6, 2, 691, 691}, {7, 2, 690, 7}, {220, 2, 220, 220}, {350, 2, 350, 350},
                          {355, 1, 355, 355}, {470, 1, 470, 470}, {600, 2, 600, 600}, {731, 2, 731, 731},
                          {800, 1, 800, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The figure is not reset between cases, so each attach has to replace the model before
        // it.
        mObj.mAttachModelByNumber(c.number, 0);
        ASSERT_NE(mObj.mModelSlot, nullptr);
        const stcModelEffect* model = mObj.mModelSlot->mHeldModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(chranmtest::PoolModelsInUse(), 1) << "the model before it went back";
        // A kind 1 model reports the number's own row, 355 for example, whereas a kind 2 model
        // reports row 2.
        EXPECT_EQ(model->mRow, c.kind == 1 ? c.made : c.kind) << "kind 1 is made from the number's own row";
        EXPECT_EQ(model->mModel.mId, c.made);
        EXPECT_EQ(mObj.mModelNumber, c.stored);
    }
}

TEST_F(DisplayScene, ModelSlotsRunOutAtTheirEnd) {
    // Takes the slots by index, without a figure, until none is left. A successful take returns
    // the index asked for and a refused one returns -1.
    for (int i = 0; i < kModelSlotCount; ++i) ASSERT_EQ(gTakeModelSlot(i, nullptr), i);
    EXPECT_EQ(gTakeModelSlot(5, nullptr), -1) << "in use";
    // Despite its name the call gives -1 when no slot is free, and 17 once slot 17 is the only
    // free one.
    EXPECT_EQ(gCountUsedModelSlots(), -1);
    EXPECT_EQ(mObj.mAttachModel(2, 620), 0);
    EXPECT_EQ(chranmtest::PoolModelsInUse(), 0) << "no model is made without a slot";
    gReleaseModelSlotAt(17);
    EXPECT_EQ(gCountUsedModelSlots(), 17);
}

// A figure's model is a model effect of its row: it runs, follows the
// figure, passes the pool's cull test as the draw sees it, and goes back to
// the pool (with its nodes) with the figure.
TEST_F(DisplayScene, AFiguresModelRunsInThePoolFollowsTheFigureAndGoesWithIt) {
    // The camera is shared by the whole program, so its eye and direction are saved here and put
    // back after the check.
    float eye[3], view[4];
    std::memcpy(eye, g_GameCamera.mEye, sizeof eye);
    std::memcpy(view, g_GameCamera.mViewDir, sizeof view);
    // Taken before the attach, as the baseline that shows the model took nodes and later returned
    // them.
    const uint32_t nodes = g_Tov3DManager->mNodesInUse();
    mObj.mSetPosition(30, -6, 90);
    ASSERT_EQ(mObj.mAttachModel(2, 621), 1);
    stcModelEffect* model = mObj.mModelSlot->mHeldModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mHolder, mObj.mModelSlot);
    EXPECT_EQ(model->mState, 1) << "running";
    EXPECT_EQ(model->mModel.mLastFrame, 11) << "the row's model of id 621";
    EXPECT_GT(g_Tov3DManager->mNodesInUse(), nodes);

    // The game camera stands 100 units before the figure and looks at it.
    const float standBack[3] = {30, -6, -10}, ahead[4] = {0, 0, 1, 0};
    // The figure stands at z 90 and the eye at z -10 looking along +z, which puts the model 100
    // units ahead and inside the cull test's view.
    std::memcpy(g_GameCamera.mEye, standBack, sizeof standBack);
    std::memcpy(g_GameCamera.mViewDir, ahead, sizeof ahead);
    // Moved after the attach, from x 30 to 36, so the model can only match by following and not by
    // having been made there.
    mObj.mSetPosition(36, -6, 90);
    // The figure writes its position to the slot first, and the pool's update then carries it to
    // the model. In the other order the model would lag a frame behind.
    mObj.mUpdateDisplay(nullptr, 0);
    gUpdateModelEffects();
    EXPECT_EQ(model->mVisibleResult, 1) << "the pool's draw shows it";
    EXPECT_FLOAT_EQ(model->mModel.mPosition[0], 36);
    EXPECT_FLOAT_EQ(model->mModel.mPosition[2], 90);
    EXPECT_GT(model->mModel.mGetFrame(), 0.0f) << "its motion runs";
    std::memcpy(g_GameCamera.mEye, eye, sizeof eye);
    std::memcpy(g_GameCamera.mViewDir, view, sizeof view);

    mObj.mReset();
    EXPECT_EQ(chranmtest::PoolModelsInUse(), 0);
    EXPECT_EQ(g_Tov3DManager->mNodesInUse(), nodes) << "its nodes are back";
}

// Kinds 2, 3 and 23 are rows of their own; kind 1 takes the row of its
// number. An id the row does not name shows the row's first model (last
// frame 10). A pose starts a motion of the numbered kinds' models and is
// kept as the pose of the others.
TEST_F(DisplayScene, AModelComesFromItsKindsRowOrFromItsNumbersOwn) {
    struct Case {
        int32_t kind;
        int32_t number;
        int32_t row;
        int32_t lastFrame;
        int32_t motion;
        int32_t pose;
    };
    // For kinds 2 and 23 a pose of 4 starts motion number + 4, so 621 gives 625 and 650 gives 654.
    // Kind 1 has no motion, shown as -1, and stores the 4 as its pose. Number 999 is not named in
    // row 2 and falls back to its first model.
    const Case cases[] = {{2, 621, 2, 11, 625, 0},   {2, 999, 2, 10, 1003, 0}, {23, 650, 23, 10, 654, 0},
                          {1, 355, 355, 10, -1, 4}, {1, 470, 470, 10, -1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_EQ(mObj.mAttachModel(c.kind, c.number), 1);
        // Set after the attach, since it acts on the model the slot holds at that moment.
        mObj.mSetPose(4);
        const stcModelEffect* model = mObj.mModelSlot->mHeldModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->mRow, c.row);
        EXPECT_EQ(model->mModel.mId, c.number) << "the id asked for is kept";
        EXPECT_EQ(model->mModel.mLastFrame, c.lastFrame);
        EXPECT_EQ(model->mMotionId, c.motion);
        EXPECT_EQ(model->mPose, c.pose);
        EXPECT_EQ(model->mState, 1);
        mObj.mReset();
    }
}

TEST_F(DisplayScene, NoModelWithoutARowOrAFreeModelEffect) {
    // Kind 1 looks for a row of the model's number, so 356 fails although 355 is loaded. Kind 5
    // fails for want of row 5 itself.
    EXPECT_EQ(mObj.mAttachModel(1, 356), 0) << "no row 356";
    EXPECT_EQ(mObj.mAttachModel(5, 620), 0) << "no row 5";
    EXPECT_EQ(mObj.mModelSlot, nullptr);
    EXPECT_EQ(gCountUsedModelSlots(), 0) << "no slot is held";
    EXPECT_EQ(chranmtest::PoolModelsInUse(), 0);
    mObj.mAttachModelByNumber(356, 0);
    EXPECT_EQ(mObj.mModelSlot, nullptr);

    chranmtest::HoldAllPoolModels();
    EXPECT_EQ(mObj.mAttachModel(2, 620), 0) << "every model effect taken";
    EXPECT_EQ(gCountUsedModelSlots(), 0);
    chranmtest::ReleaseHeldModels();
    // Succeeds once the pool has entries again, which shows that the failed attempts left the
    // figure usable.
    EXPECT_EQ(mObj.mAttachModel(2, 620), 1);
}

// A battle or load reset frees every model effect while figures still hold
// their slots. Once the pool has given such a model to another figure, the
// first figure neither turns, colours nor frees it.
TEST_F(DisplayScene, AFigureLeavesAloneAModelThePoolGaveAwayAfterAReset) {
    ASSERT_EQ(mObj.mAttachModel(2, 620), 1);
    // Kept as a plain pointer because the slot stops reporting the model after the reset below,
    // and the test must recognise the same entry later.
    stcModelEffect* model = mObj.mModelSlot->mHeldModel();
    gResetModelEffects();
    EXPECT_EQ(mObj.mModelSlot->mHeldModel(), nullptr);
    // The next search starts at the freed model.
    g_ModelEffectNext = static_cast<int32_t>(model - g_ModelEffects);
    ChrAnmObj other;
    ASSERT_EQ(other.mAttachModel(2, 621), 1);
    ASSERT_EQ(other.mModelSlot->mHeldModel(), model) << "the same model effect, taken again";

    // Through a live hold, these calls would give the model colour 0 and a turn of a quarter
    // circle. The values checked below are still the starting ones.
    mObj.mSetColour(0, 0, 0, 0, 0);
    mObj.mSetFacing(90);
    mObj.mUpdateDisplay(nullptr, 0);
    EXPECT_FLOAT_EQ(model->mModel.mColour[0], 1.0f);
    EXPECT_FLOAT_EQ(model->mModel.mRotation[1], 0.0f);
    // The first figure gives back its own slot only; the model now belongs to the other figure's
    // slot and must survive.
    mObj.mReset();
    EXPECT_EQ(model->mInUse, 1) << "still the other figure's";
    EXPECT_EQ(other.mModelSlot->mHeldModel(), model);
    other.mReset();
    EXPECT_EQ(chranmtest::PoolModelsInUse(), 0);
}

TEST_F(DisplayScene, ClearingTheModelSlotsEndsTheirModelsAtThePoolsNextUpdate) {
    ASSERT_EQ(mObj.mAttachModel(3, 640), 1);
    stcModelEffect* model = mObj.mModelSlot->mHeldModel();
    // Clearing the slots marks the model as ending, state 3, and leaves the freeing to the pool.
    // Code that clears slots must therefore still expect the entry in use until the next update.
    gClearModelSlots();
    EXPECT_EQ(model->mState, 3);
    EXPECT_EQ(model->mInUse, 1) << "until the pool's update";
    gUpdateModelEffects();
    EXPECT_EQ(model->mInUse, 0);
}

// ---------------------------------------------------------------- weapon layers

struct LayerCase {
    const char* name;
    int32_t slot;
    // Swaps which weapon set a slot feeds: unswapped, slot 0 goes to set A and slot 1 to set B,
    // and with 1 it is the other way round.
    int32_t swap;
    uint8_t kind;
    // Set A uses index kind and set B kind + 8, so kind 3 is layer 3 or layer 11.
    int32_t index;  // the layer shown
    // The part number is kind + 9 in set A and kind + 109 in set B, so kind 5 in set B is part
    // 114.
    int32_t part;
};

class WeaponLayers : public DisplayScene, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(WeaponLayers, ShowTheKindsLayerOfTheSlotsSetAndHideTheRest) {
    const LayerCase& c = GetParam();
    // The graphic must be in a bank before the layer is applied, or the layer would stay hidden.
    LoadWeapons({3000});
    mObj.mRecord = mRecord.get();
    mObj.mSetClass(1020, 0, 0, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    mObj.mWeaponSetSwap = c.swap;
    Equip(c.slot, 500, c.kind, 3000);
    mObj.mApplyWeaponLayer(c.slot, false);
    // The checks cover the seven layers of the chosen set, 1 to 7 or 9 to 15. Layer 8 lies between
    // them and belongs to part 21.
    const int32_t first = c.index < 8 ? 1 : 9;
    for (int32_t i = first; i < first + 7; ++i) EXPECT_EQ(mObj.mLayerHidden[i], i == c.index ? 0 : 1) << i;
    const stcAnmPartEntry& e = mObj.mAnim->parts[c.index];
    EXPECT_EQ(e.part, 0x8000 | c.part);
    EXPECT_EQ(e.entry, 3000);
    EXPECT_EQ(e.variant1, 4) << "the item's rank";
    // 255 stands for no sector chosen, so applying a layer leaves the next direction update free
    // to choose a graphic.
    EXPECT_EQ(mObj.mWeaponSector, 255);
}

INSTANTIATE_TEST_SUITE_P(
    ByKindAndSet, WeaponLayers,
    ::testing::Values(LayerCase{"Slot0Kind1SetA", 0, 0, 1, 1, 10}, LayerCase{"Slot0Kind7SetA", 0, 0, 7, 7, 16},
                      LayerCase{"Slot1Kind3SetB", 1, 0, 3, 11, 112}, LayerCase{"Slot1Kind1SetB", 1, 0, 1, 9, 110},
                      LayerCase{"Slot1SwappedKind2SetA", 1, 1, 2, 2, 11},
                      LayerCase{"Slot1SwappedKind7SetA", 1, 1, 7, 7, 16},
                      LayerCase{"Slot0SwappedKind5SetB", 0, 1, 5, 13, 114}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayScene, AWeaponLayerStaysHiddenWhenNoTableHoldsItsGraphicOrTheSlotHoldsNoWeapon) {
    mObj.mRecord = mRecord.get();
    mObj.mSetClass(1020, 0, 0, false, true, true);
    Equip(0, 500, 2, 3000);
    // The weapon is a proper one, but its graphic has been neither loaded nor requested, so there
    // is nothing to show yet.
    mObj.mApplyWeaponLayer(0, false);
    for (int32_t i = 1; i < 8; ++i) EXPECT_EQ(mObj.mLayerHidden[i], 1) << i;
    LoadWeapons({3000});
    Equip(0, 500, 9, 3000);
    mObj.mApplyWeaponLayer(0, false);
    for (int32_t i = 1; i < 8; ++i) EXPECT_EQ(mObj.mLayerHidden[i], 1) << "kind 9 is no weapon: " << i;
    Equip(0, 500, 2, 3000);
    // The same weapon would now be shown, with its graphic loaded and its kind valid, so the
    // forced flag alone keeps layer 2 hidden.
    mObj.mLayersForcedHidden = 1;
    mObj.mApplyWeaponLayer(0, false);
    EXPECT_EQ(mObj.mLayerHidden[2], 1) << "forced hidden";
}

TEST_F(DisplayScene, AWeaponStillLoadingIsMarkedShownAndDrawnWhenItArrives) {
    mObj.mRecord = mRecord.get();
    mObj.mSetClass(1020, 0, 0, false, true, true);
    Equip(0, 500, 4, 3001);
    // Starts the load and keeps the bank slot as a ticket; -1 means nothing is pending for that
    // weapon slot.
    mObj.mLoadWeaponModels();
    EXPECT_EQ(mObj.mWeaponTickets[0], gGetAnimeTableBank(1)->mFindSlot(3001));
    EXPECT_NE(mObj.mWeaponTickets[0], -1) << "bank 1 loads the graphic";
    EXPECT_EQ(mObj.mWeaponTickets[1], -1) << "slot 1 is empty";
    mObj.mApplyWeaponLayer(0, false);
    // Kind 4 is layer 4. Its flag is cleared at once so that the poll knows to draw it, while part
    // 13 is written only when the file has arrived.
    EXPECT_EQ(mObj.mLayerHidden[4], 0) << "flag only";
    EXPECT_EQ(Part(13), nullptr) << "the animation is not touched while loading";
    gWaitAnimeTables();
    // The poll sees the finished ticket, clears it and applies the layer that was waiting.
    mObj.mPollAnimLoads();
    EXPECT_EQ(mObj.mWeaponTickets[0], -1);
    ASSERT_NE(Part(13), nullptr);
    EXPECT_EQ(Part(13)->entry, 3001);
}

TEST_F(DisplayScene, WeaponsOfKind8OrGraphic9100AreNeverRequested) {
    mObj.mRecord = mRecord.get();
    // Slot 0 keeps its kind 8 weapon through the rest of the test, so the last load may bring in
    // only slot 1's graphic.
    Equip(0, 500, 8, 3000);
    Equip(1, 501, 2, 9100);
    mObj.mLoadWeaponModels();
    EXPECT_TRUE(BankIds(1).empty());
    Equip(1, 501, 2, 3002);
    // Slot 1 now holds a graphic that may be loaded, so an empty bank can only be due to this
    // flag.
    mObj.mWeaponPartCheck = 1;
    mObj.mLoadWeaponModels();
    EXPECT_TRUE(BankIds(1).empty()) << "the part check holds the loads";
    mObj.mWeaponPartCheck = 0;
    mObj.mLoadWeaponModels();
    EXPECT_EQ(BankIds(1), std::vector<int32_t>{3002});
}

TEST_F(DisplayScene, ShowOnlyLayerHidesBothSetsAndShowsOne) {
    mObj.mSetClass(1020, 0, 0, false, true, true);
    // Part 113 is kind 4 of set B, since 113 - 109 = 4, and so lands on layer 4 + 8 = 12.
    mObj.mShowOnlyLayer(1, 4000, 2, 113);
    for (int32_t i = 1; i < 16; ++i) {
        // Layer 8 is part 21 and belongs to neither weapon set, so its state is left out of the
        // check.
        if (i != 8) {
            EXPECT_EQ(mObj.mLayerHidden[i], i == 12 ? 0 : 1) << i;
        }
    }
    EXPECT_EQ(mObj.mLayerHidden[0], 1) << "mode 1 hides the body";
    ASSERT_NE(Part(113), nullptr);
    EXPECT_EQ(Part(113)->entry, 4000);
    EXPECT_FALSE(mObj.mIsPartShown(1));
    // With mode 3 the same layer is hidden and the body comes back, so the mode decides which of
    // the two is seen.
    mObj.mShowOnlyLayer(3, 4001, 2, 113);
    EXPECT_EQ(mObj.mLayerHidden[12], 1) << "other modes leave it hidden";
    EXPECT_EQ(mObj.mLayerHidden[0], 0);
    EXPECT_TRUE(mObj.mIsPartShown(1));
}

// ---------------------------------------------------------------- flip table

struct FlipCase {
    const char* name;
    int16_t motionCode;
    int16_t sector;
    // Indexes into the flip bytes by weapon kind w. For kind 3 these two are indexes 4 and 12.
    uint8_t tableFront;  // flip byte w + 1
    uint8_t tableBack;   // flip byte w + 9
    // The graphic expected on the part: 3803 is the item's own and 3813, ten higher, its
    // counterpart.
    int32_t graphic;
};

class FlipTable : public DisplayScene, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipTable, ChoosesTheWeaponGraphicBySectorAndMotion) {
    const FlipCase& c = GetParam();
    constexpr uint16_t kWeaponKind = 3;
    std::vector<uint8_t> flips(32, 0);
    flips[kWeaponKind + 1] = c.tableFront;
    flips[kWeaponKind + 9] = c.tableBack;
    chranmtest::BindFlipRows({{1030, flips}});
    chranmtest::BindItems({{{700, 3803, kWeaponKind}}});
    LoadWeapons({3803, 3813});
    mObj.mRecord = mRecord.get();
    mObj.mSetClass(1030, 0, 0, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    Equip(0, 700, kWeaponKind, 3803);
    // The number in use is 1034 while the flip row is written for 1030, so the class's row must be
    // found from a number inside its range.
    mObj.mAnimNumberInUse = 1034;
    mObj.mMotionCode = c.motionCode;
    mObj.mDirSector = c.sector;
    // Marks the sector as not chosen yet, so the update below has to make a choice even for sector
    // 0.
    mObj.mWeaponSector = 255;
    mObj.mUpdateWeaponDirection();
    EXPECT_EQ(mObj.mWeaponSector, c.sector);
    ASSERT_NE(Part(12), nullptr);
    EXPECT_EQ(Part(12)->entry, c.graphic);
    // Wiped on purpose. If the second update chose again it would write a graphic here, so a
    // remaining zero proves that it stopped at the unchanged sector.
    mObj.mAnim->parts[3].entry = 0;
    mObj.mUpdateWeaponDirection();
    EXPECT_EQ(mObj.mAnim->parts[3].entry, 0) << "the same sector is not chosen again";
}

// Code 10 alternates by sector with both bytes at 0. For code 100 a back byte of 1 gives 3813 in
// sector 1 but 3803 in sector 2, so the same byte has opposite results. The other code ignores
// bytes that are both set.
INSTANTIATE_TEST_SUITE_P(
    BySectorAndMotion, FlipTable,
    ::testing::Values(FlipCase{"Code10Sector0", 10, 0, 0, 0, 3813}, FlipCase{"Code10Sector1", 10, 1, 0, 0, 3803},
                      FlipCase{"Code10Sector2", 10, 2, 0, 0, 3813}, FlipCase{"Code10Sector3", 10, 3, 0, 0, 3803},
                      FlipCase{"Code100Sector0Flipped", 100, 0, 1, 0, 3813},
                      FlipCase{"Code100Sector0Plain", 100, 0, 0, 1, 3803},
                      FlipCase{"Code100Sector1ReadsTheBackByte", 100, 1, 0, 1, 3813},
                      FlipCase{"Code100Sector2ReadsTheBackByte", 100, 2, 1, 1, 3803},
                      FlipCase{"Code100Sector3Plain", 100, 3, 0, 1, 3813},
                      FlipCase{"OtherCodeSector1", 1, 1, 1, 1, 3803}, FlipCase{"OtherCodeSector2", 1, 2, 1, 1, 3813}),
    [](const ::testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayScene, TheFlipTableIsOnlyReadForWeapons3800To3806OfA2DClassNotOfType1) {
    // Both classes get a flip row full of ones, so a refusal below comes from the graphic or
    // display type and not from a missing row.
    chranmtest::BindFlipRows({{1030, std::vector<uint8_t>(32, 1)}, {1010, std::vector<uint8_t>(32, 1)}});
    chranmtest::BindItems({{{700, 3807, 3}}, {{701, 3803, 3}}});
    mObj.mRecord = mRecord.get();
    mObj.mSetClass(1030, 0, 0, false, true, true);
    Equip(0, 700, 3, 3807);
    mObj.mAnimNumberInUse = 1030;
    mObj.mDirSector = 1;
    mObj.mUpdateWeaponDirection();
    EXPECT_EQ(mObj.mWeaponSector, 255) << "graphic 3807";
    Equip(0, 701, 3, 3803);
    // The class is judged by the animation number in use, not by the class the figure was set to,
    // so changing this number alone switches to the type 1 case.
    mObj.mAnimNumberInUse = 1010;
    mObj.mUpdateWeaponDirection();
    EXPECT_EQ(mObj.mWeaponSector, 255) << "class 1010 has display type 1";
    // Back to the type 0 class with the weapon 3803 still equipped: both conditions hold and the
    // sector is taken.
    mObj.mAnimNumberInUse = 1030;
    mObj.mUpdateWeaponDirection();
    EXPECT_EQ(mObj.mWeaponSector, 1);
}

// ---------------------------------------------------------------- display

TEST_F(DisplayScene, TheFrameUpdateAppliesANewMotionIdAndPlacesTheAnimation) {
    mObj.mSetClass(1010, 0, 0, false, true, true);
    mObj.mGravity = 0;
    mObj.mDirMode = 2;
    mObj.mSetPosition(24, 0, 36);
    // Only the code is set here. The frame update works out the sector and turns both into motion
    // id 1008, which divided by 10 gives the code back.
    mObj.mMotionCode = 100;
    mObj.mUpdateDisplay(nullptr, 0);
    EXPECT_EQ(mObj.mDirSector, 4);
    EXPECT_EQ(mObj.mMotionId, 1008);
    EXPECT_EQ(mObj.mAppliedMotionId, 1008);
    EXPECT_FLOAT_EQ(mObj.mAnim->position[0], 24);
    EXPECT_FLOAT_EQ(mObj.mAnim->position[2], 36);
}

TEST_F(DisplayScene, HidingStopsTheAnimationAndItsShadow) {
    mObj.mSetClass(1010, 0, 0, false, true, true);
    mObj.mSetShadowSize(2);
    // The depth sets the drawing layer, 100 / -20 = -5, and the same call applies the shadow size,
    // here a width of 10 for size 2.
    mObj.mUpdateDepthAndShadow(100);
    EXPECT_FLOAT_EQ(mObj.mAnim->shadowWidth, 10);
    EXPECT_EQ(mObj.mAnim->layer, -5) << "depth 100 / -20";
    mObj.mSetVisible(0);
    EXPECT_EQ(mObj.mShadowMode, 0);
    // Hiding also takes away the item being drawn and the shadow's width, so neither stays on
    // screen until the next update.
    EXPECT_EQ(mObj.mAnim->item, nullptr);
    EXPECT_FLOAT_EQ(mObj.mAnim->shadowWidth, 0);
    mObj.mSetVisible(1);
    EXPECT_EQ(mObj.mShadowMode, 1);
    EXPECT_EQ(mObj.mVisible, 1);
}

TEST_F(DisplayScene, A3DFigureCarriesItsColourScaleAndFacingToTheModel) {
    ASSERT_EQ(mObj.mAttachModel(2, 400), 1);
    // A reference into the pool entry, valid while the figure holds the model, so the checks below
    // read the live values after each call.
    const C_TovModel& model = mObj.mModelSlot->mHeldModel()->mModel;
    // 128 stands for full strength: 64 / 128 = 0.5, and 256 / 128 = 2.0 shows that values above it
    // are not cut off at 1.
    mObj.mSetColour(64, 128, 256, 128, 0);
    EXPECT_FLOAT_EQ(model.mColour[0], 0.5f);
    EXPECT_FLOAT_EQ(model.mColour[2], 2.0f);
    mObj.mSetModelScale(200, 100, 50, 4);
    // The scale change was asked for over 4 steps, and each call advances the slots by one. The
    // percentages 200 and 50 end as 2.0 and 0.5.
    for (int i = 0; i < 4; ++i) gStepModelSlots();
    EXPECT_FLOAT_EQ(model.mScale[0], 2.0f);
    EXPECT_FLOAT_EQ(model.mScale[2], 0.5f);
    mObj.mSetFacing(90);
    EXPECT_NEAR(model.mRotation[1], 3.14159265f / 2, 1e-5);
    mObj.mSetPosition(12, -3, 48);
    // At this point only the slot has the new position. The model receives it in the pool update
    // two lines down.
    mObj.mUpdateDisplay(nullptr, 0);
    EXPECT_FLOAT_EQ(mObj.mModelSlot->mPos[2], 48);
    gUpdateModelEffects();
    EXPECT_FLOAT_EQ(model.mPosition[0], 12) << "the model follows its slot";
    EXPECT_FLOAT_EQ(model.mPosition[2], 48);
    mObj.mSetVisible(0);
    EXPECT_EQ(model.mVisible, 0);
}

// The type-7 transition of the 2D animation: set at once, over frames, and
// moved by an amount; two 16-bit values.
TEST_F(DisplayScene, Transition7SetsAndAddsTheAnimationsTwoValues) {
    mObj.mSetClass(1010, -1, 1, false, true, true);
    ASSERT_NE(mObj.mAnim, nullptr);
    // A frame count of 0 writes the values immediately, which the adding calls below build on.
    mObj.mSetAnimTransition7(12, -7, 0);
    EXPECT_EQ(mObj.mAnim->offsetX, 12);
    EXPECT_EQ(mObj.mAnim->offsetY, -7);
    mObj.mAddAnimTransition7(3, 10);
    EXPECT_EQ(mObj.mAnim->offsetX, 15);
    EXPECT_EQ(mObj.mAnim->offsetY, 3);
    // Adds 32753 to 15, which makes 32768, one more than a signed 16-bit value holds, so it wraps
    // to -32768.
    mObj.mAddAnimTransition7(32767 - 15 + 1, 0);
    EXPECT_EQ(mObj.mAnim->offsetX, -32768) << "16-bit values";
    mObj.mSetAnimTransition7(40, 20, 4);
    EXPECT_EQ(mObj.mAnim->offsetX, -32768) << "over frames: not yet";
    // Without an animation nothing is touched.
    ChrAnmObj bare;
    bare.mSetAnimTransition7(1, 2, 0);
    bare.mAddAnimTransition7(1, 2);
    EXPECT_EQ(bare.mAnim, nullptr);
}

// With identity camera matrices the point (0, 0, 0.5) lands at the screen
// centre (480, 272) in x and y; the x offset is 48 over the whole-number scale
// int((750 - d) / 4.5 + d) / 750, and a scale of 0 counts as 1.
TEST(ProjectObjectToScreen, TheOffsetShrinksByWholeSteps) {
    const struct {
        int32_t distance;
        float x;
    } cases[] = {
        {1000, 432.0f},  // scale 1 (944 / 750): a fraction would give 441
        {750, 432.0f},   // scale 1
        {700, 432.0f},   // scale 0, taken as 1
        {2000, 456.0f},  // scale 2 (1722 / 750): 48 / 2
        {5000, 470.0f},  // scale 5 (4055 / 750): trunc(480 - 9.6)
    };
    stcTovMatrix identity{};
    // With both matrices the identity, the result depends only on the offset and the distance
    // scale under test.
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    tovSetCameraMatrices(&identity, &identity);
    for (const auto& c : cases) {
        clsGameCamera camera;
        camera.mDistance = c.distance;
        // Made anew for each distance because the projection overwrites the object's position with
        // its screen coordinates, and a second pass would project those.
        clsMoveObj object;
        object.mPos[0] = 0.0f;
        object.mPos[1] = 0.0f;
        object.mPos[2] = 0.5f;
        const float point[4] = {0.0f, 0.0f, 0.5f, 1.0f};
        float screen[4];
        gWorldToScreen(screen, point);
        // Checks the plain projection first, so a wrong screen centre is reported here and not as
        // a wrong offset.
        ASSERT_FLOAT_EQ(screen[0], 480.0f);
        ASSERT_FLOAT_EQ(screen[1], 272.0f);
        gProjectObjectToScreen(&object, &camera);
        EXPECT_FLOAT_EQ(object.mPos[0], c.x) << "distance " << c.distance;
        EXPECT_FLOAT_EQ(object.mPos[1], 436.0f) << "distance " << c.distance;  // -12 - trunc(272 - 720)
        // The depth is the plain projection's value less 15, cut towards zero, and does not change
        // with the distance.
        EXPECT_FLOAT_EQ(object.mPos[2], std::trunc(screen[2] - 15.0f)) << "distance " << c.distance;
    }
}

}  // namespace
