// The new character's class choice: the drum of unlocked classes.
#include "game/rt560e/task/assembly/class_choice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/game/traceobj/traceobj.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_layouts.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/bill_screen_kit.h"
#include "game/rt560e/task/assembly/creation_screens.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/facility/facility_list.h"

// Lets the player pick the class of a new or reborn character from a turning drum of actors, with
// one column for a class family and one row for a class in it. gClassChoiceSetup must run first;
// it lists the unlocked classes and groups them. gClassChoiceStep then does one frame: input moves
// family and row, the actors follow, the layout is drawn, and a decision or cancel is taken. A
// decision leaves a preview in g_AssemblyNewChara and goes to state 11. Coming back from there
// needs gClassChoiceResume, since g_EventActors is shared with the later screens.
stcClassChoiceScreen g_ClassChoiceScreen = {};

namespace {

// The drum's actors' animation until their classes are given.
constexpr int32_t kClassChoiceActorAnimation = 9100;
// The layout's skill window: at most eight names; a skill's icon kind is
// byte 10 of its mskill.dat row.
constexpr int32_t kClassChoiceSkillRows = 8;
constexpr size_t kCcSkillIconKind = 10;

// The test given to gBuildClassFamilies. Ids of 0 or less are turned down before the narrowing to
// uint16_t could make another id of them.
bool CcHasRow(int32_t classId) { return classId > 0 && gFindClassRow(static_cast<uint16_t>(classId)) != nullptr; }

// A position counts within mClassIndex, which holds the indices of the filled entries in
// unlockedClasses. With entries 0 and 3 filled, position 1 reads entry 3. Outside the list the
// answer is 0, which callers take as no class.
int32_t CcClassAt(const stcClassChoiceScreen* s, int32_t position) {
    if (position < 0 || position >= s->mClassCount) return 0;
    return g_GameWork.unlockedClasses[s->mClassIndex[position]].classId;
}

// mFamilies holds positions for CcClassAt, not class ids. A family or row out of range gives 0,
// which also covers an empty list.
int32_t CcFamilyClass(const stcClassChoiceScreen* s, int32_t family, int32_t row) {
    if (family < 0 || family >= s->mFamilyCount || row < 0 || row >= s->mFamilySizes[family]) return 0;
    return CcClassAt(s, s->mFamilies[family][row]);
}

void CcRecountAnimations() {
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
}

int32_t CcHighlightMode() { return g_GameWork.optionBytes[31] == 0 ? 0 : 1; }

// The proposer's own class is shown highlighted after ten same-class
// rebirths.
bool CcProposerRule(const stcClassChoiceScreen* s, int32_t classId) {
    return s->mProposer != nullptr && s->mProposer->classId == classId && s->mProposer->word4470 > 9;
}

// Shares its spacing with the actors and the cursor: row 3 lies at x = 500 + 21 x 3 = 563. A new
// step has to be entered in all these places.
void CcCameraAtRow(int32_t row) {
    g_GameCamera.mSetTarget(500.0f + 21.0f * static_cast<float>(row), -12.0f, 0.0f, 0.0f);
}

// Writes over the shared g_AssemblyNewChara, so inherited values must be copied in after this
// call, not before.
void CcNewPreview(int32_t classId) {
    gCreateCharaFromClass(&g_AssemblyNewChara, static_cast<uint16_t>(classId), 1, 0);
    g_AssemblyNewChara.reserve[kRecordSideReserveByte] = 0;
}

// The proposer's unit takes the cursor object and the camera.
void CcCameraToProposer() {
    g_CameraFollowTarget = -1;
    const int32_t row = gAssemblyProposerListRow();
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr) continue;
        // Records of classes 6500 to 6502 are passed over even if their byte4448 equals the row.
        // With no match at all, cursor object and camera target stay as they were.
        if (u.mRecord->classId >= 6500 && u.mRecord->classId <= 6502) continue;
        if (u.mRecord->byte4448 != row) continue;
        float p[3];
        u.mGetPosition(p);
        gCallMoveTo(&g_Cursor, p[0], p[1], p[2], 0.0f);
        g_GameCamera.mSetTarget(p[0], p[1], p[2], 0.0f);
        return;
    }
}

void CcDropModels(stcClassChoiceScreen* s) {
    for (ChrAnmObj& a : g_EventActors) a.mReset();
    // Has to go with the reset: an entry left behind would make CcUpdateActors take a reset actor
    // for one that already has its class.
    for (int16_t& c : s->mActorClass) c = -1;
    if (ChrAnmObj* marker = gAssemblyMarker()) marker->mReset();
    CcRecountAnimations();
}

// ---- input
void CcInput(stcClassChoiceScreen* s) {
    s->mFrame = s->mFrame + 1 >= 9999 ? 0 : s->mFrame + 1;
    s->mVisibleColumns = s->mFamilyCount < kClassChoiceColumns ? s->mFamilyCount : kClassChoiceColumns;
    const bool swap = gGetOption(11) != 0;
    bool next = gBillHeld(swap ? 0 : 3);
    bool prev = gBillHeld(swap ? 2 : 1);
    bool back = gBillHeld(swap ? 1 : 0);
    bool on = gBillHeld(swap ? 3 : 2);
    // A left press inside the centre box is the decision in gClassChoiceStep, so it is left out
    // here. Elsewhere the point (480, 360) splits the screen into four quarters, one for each
    // action; a press exactly on x = 480 or y = 360 does nothing.
    if (gBillMouse(kBillLeftPress) && !gBillPointerIn(425, 230, 536, 361)) {
        int32_t x = -1, y = -1;
        const stcCursorServices& cs = gCursorServices();
        if (cs.mMousePosition != nullptr) cs.mMousePosition(&x, &y);
        if (x < 480 && y < 360) next = true;
        else if (x > 480 && y > 360) prev = true;
        else if (x < 480 && y > 360) back = true;
        else if (x > 480 && y < 360) on = true;
    }
    // The drum turns one family in four frames.
    if (s->mScroll > 0) {
        // The family changes at the end of the turn, when mScroll goes from 1 to 0. With 9
        // families, 8 is followed by 0.
        if (s->mScroll == 1 && s->mFamilyCount > 0) s->mFamily = (s->mFamily + 1) % s->mFamilyCount;
        --s->mScroll;
    } else if (s->mScroll < 0) {
        // Adding the count less one steps back without a negative remainder: from family 0 of 9
        // this gives 8 % 9 = 8.
        if (s->mScroll == -1 && s->mFamilyCount > 0) s->mFamily = (s->mFamily + s->mFamilyCount - 1) % s->mFamilyCount;
        ++s->mScroll;
    }
    // The drum turns only with more than six visible columns, and a new turn waits for the last
    // one to end. If both directions are held, next wins.
    if (s->mVisibleColumns > 6 && s->mScroll == 0 && (next || prev)) {
        s->mScroll = next ? 4 : -4;
        gPlaySe(2);
    }
    const int32_t size = s->mFamily < s->mFamilyCount ? s->mFamilySizes[s->mFamily] : 0;
    if (back && s->mRow > 0) {
        --s->mRow;
        gPlaySe(2);
    }
    if (on) {
        if (s->mRow < size - 1) {
            ++s->mRow;
            gPlaySe(2);
        } else {
            s->mRow = size - 1;
        }
    }
    // The order of the two clamps matters: an empty family gives size - 1 = -1, which the second
    // brings back to 0. The first also pulls the row in when a turn ends on a shorter family.
    if (s->mRow > size - 1) s->mRow = size - 1;
    if (s->mRow < 0) s->mRow = 0;
    if (s->mRow != s->mPrevRow || s->mFamily != s->mPrevFamily) {
        const int32_t c = gClassChoiceSelectedClass(s);
        if (c > 0) CcNewPreview(c);
        if (s->mFamily != s->mPrevFamily) CcRecountAnimations();
        s->mPrevRow = s->mRow;
        s->mPrevFamily = s->mFamily;
    }
    g_CameraFollowTarget = 0;
}

// ---- the drum
void CcUpdateActors(stcClassChoiceScreen* s) {
    struct Shown {
        int16_t classId, column, row;
    };
    Shown shown[kClassChoiceListed];
    int32_t count = 0;
    const int32_t columns = s->mVisibleColumns;
    for (int32_t j = 0; j < columns && s->mFamilyCount > 0; ++j) {
        // The current family stands in the middle column, its neighbours wrapped round the list.
        // With 7 columns, 9 families and family 0, column 0 gives -3 % 9 = -3, raised to 6.
        int32_t f = (s->mFamily + j - columns / 2) % s->mFamilyCount;
        if (f < 0) f += s->mFamilyCount;
        // mRowLimit is 4 in the first frame after setup and kClassChoiceFamilySize from then on,
        // so a long family gets its actors over two frames.
        const int32_t n = s->mFamilySizes[f] < s->mRowLimit ? s->mFamilySizes[f] : s->mRowLimit;
        for (int32_t k = 0; k < n && count < kClassChoiceListed; ++k) {
            shown[count++] = {static_cast<int16_t>(CcFamilyClass(s, f, k)), static_cast<int16_t>(j),
                              static_cast<int16_t>(k)};
        }
    }
    const int32_t highlighted = gClassChoiceSelectedClass(s);
    auto listed = [&](int32_t c) {
        for (int32_t i = 0; i < count; ++i) {
            if (shown[i].classId == c) return true;
        }
        return false;
    };
    bool dropped = false;
    // Slots whose class is no longer shown are freed first, so that the loop below can hand them
    // to the classes that came in. Classes still shown keep their slot and are not set again.
    for (int32_t slot = 0; slot < kClassChoiceActors; ++slot) {
        if (s->mActorClass[slot] != -1 && !listed(s->mActorClass[slot])) {
            s->mActorClass[slot] = -1;
            dropped = true;
        }
    }
    int32_t slotOf[kClassChoiceListed];
    int32_t last = -1;
    for (int32_t i = 0; i < count; ++i) {
        slotOf[i] = -1;
        for (int32_t slot = 0; slot < kClassChoiceActors; ++slot) {
            if (s->mActorClass[slot] == shown[i].classId) slotOf[i] = slot;
        }
        if (slotOf[i] < 0) {
            // Takes the first free slot. With none free slotOf stays -1, and the later loops skip
            // that class for this frame.
            for (int32_t slot = 0; slot < kClassChoiceActors; ++slot) {
                if (s->mActorClass[slot] != -1) continue;
                ChrAnmObj& a = g_EventActors[slot];
                a.mClearLoadTickets();
                const bool own = CcProposerRule(s, shown[i].classId);
                a.mSetClassAndKeep(shown[i].classId, -1, own ? CcHighlightMode() : 4, true);
                a.mShadowMode = 0;
                s->mActorClass[slot] = shown[i].classId;
                slotOf[i] = slot;
                break;
            }
        }
        if (slotOf[i] >= 0 && i < kClassChoiceActors) s->mActors[i] = &g_EventActors[slotOf[i]];
        if (slotOf[i] > last) last = slotOf[i];
    }
    // mHighlighted trails the selection. The old class goes back to its normal mode at once, but
    // the new one is highlighted only when buttons 0 to 3 are all released, so running through the
    // rows does not set a class again at every step.
    if (highlighted != s->mHighlighted) {
        for (int32_t i = 0; i < count; ++i) {
            if (slotOf[i] < 0 || shown[i].classId != s->mHighlighted) continue;
            const bool own = CcProposerRule(s, shown[i].classId);
            g_EventActors[slotOf[i]].mSetClassAndKeep(shown[i].classId, -1, own ? CcHighlightMode() : 4, true);
        }
        const bool held = gBillHeld(0) || gBillHeld(1) || gBillHeld(2) || gBillHeld(3);
        if (!held) {
            for (int32_t i = 0; i < count; ++i) {
                if (slotOf[i] < 0 || shown[i].classId != highlighted) continue;
                g_EventActors[slotOf[i]].mSetClassAndKeep(highlighted, -1, CcHighlightMode(), true);
            }
            s->mHighlighted = static_cast<int16_t>(highlighted);
        }
    }
    const int32_t o = s->mScroll;
    // Slides the columns by 5 units a frame. For mScroll 4, 3, 2, 1 the offset is -5, -10, -15,
    // -20; at 0 the family has advanced, which shifts the columns by a whole 25, so the motion
    // ends without a jump. Backwards the signs are reversed.
    const float offset = o == 0 ? 0.0f : (o < 0 ? 25.0f * static_cast<float>(o + 5) / 5.0f
                                                : -25.0f * static_cast<float>(5 - o) / 5.0f);
    for (int32_t i = 0; i < count; ++i) {
        if (slotOf[i] < 0) continue;
        ChrAnmObj& a = g_EventActors[slotOf[i]];
        const float x = 500.0f + 21.0f * static_cast<float>(shown[i].row);
        const float z = 25.0f * static_cast<float>(shown[i].column - columns / 2) + offset;
        gCallMoveTo(&a, x, 14.0f, z, 0.0f);
        a.mSetFacing(-90);
        // Goes by mHighlighted, not by the current selection, so motion 100 is requested only once
        // the highlight has settled.
        if (shown[i].classId == s->mHighlighted) a.mRequestMotion(100);
        else a.mRefreshMotion(&g_GameCamera);
        a.mActive = 1;
        a.mSetVisibleQuiet(1);
        if (gCheckGameFlag(3415) == 0) {
            a.mUpdateDisplay(&g_GameCamera, 0);
            a.mUpdateDepthAndShadow(150.0f);
        }
    }
    s->mRowLimit = kClassChoiceFamilySize;
    if (dropped) {
        for (int32_t slot = last + 1; slot < kClassChoiceActors; ++slot) {
            if (s->mActorClass[slot] != -1) continue;
            g_EventActors[slot].mSetVisibleQuiet(0);
            g_EventActors[slot].mClearLoadTickets();
        }
    }
    // The middle column lies at z = 0, so cursor and marker follow the row alone while the drum
    // moves past them.
    const float x = 500.0f + 21.0f * static_cast<float>(s->mRow);
    gCallMoveTo(&g_Cursor, x, -14.0f, 0.0f, 0.0f);
    g_Cursor.mSetVisibleQuiet(1);
    gAssemblyShowMarkerAt(x, 14.0f, 0.0f);
}

void CcDecide(stcClassChoiceScreen* s) {
    stcCharaRecord* proposer = gAssemblyProposerRecord();
    if (proposer != nullptr && proposer->points == 0) {
        gPlaySe(4);
        return;
    }
    const int32_t position = s->mFamily < s->mFamilyCount && s->mRow < s->mFamilySizes[s->mFamily]
                                 ? s->mFamilies[s->mFamily][s->mRow]
                                 : -1;
    if (position < 0) {
        gPlaySe(4);
        return;
    }
    gAssemblySetState(11);
    gPlaySe(1);
    // An index into unlockedClasses, hence the step through mClassIndex instead of the bare
    // position.
    s->mChosenEntry = s->mClassIndex[position];
    CcNewPreview(CcClassAt(s, position));
    g_CreationInput.mGradeCursor = 0;
    g_GameCamera.mSetTarget(500.0f, -24.0f, 0.0f, 0.0f);
    const stcWishDat* bill = gAssemblyCurrentBill();
    // Must come after CcNewPreview, which would overwrite what is inherited from the proposer.
    if (bill != nullptr && gIsRebirthBill(bill->mType) != 0 && proposer != nullptr) {
        gCopyText(g_CreationInput.mName, sizeof g_CreationInput.mName, proposer->name, 62);
        gCopyInheritedValues(&g_AssemblyNewChara, proposer, false);
    } else {
        g_AssemblyNewChara.mClearPairList();
    }
    for (ChrAnmObj& a : g_EventActors) a.mSetVisibleQuiet(0);
    // gAssemblyShowModel puts the chosen class's model into g_EventActors[0] in the next state, so
    // slot 0 no longer holds its drum class.
    s->mActorClass[0] = -1;
    g_Cursor.mSetVisibleQuiet(0);
    gAssemblyHideMarker();
}

void CcCancel(stcClassChoiceScreen* s) {
    gPlaySe(3);
    gAssemblyRefundCost();  // back on the bill list
    gAssemblySetResult(-2);
    CcCameraToProposer();
    CcDropModels(s);
}

}  // namespace

// Holds up decision and cancel in gClassChoiceStep, so that actors are not hidden or reset in the
// middle of a load.
int32_t gAnyEventActorLoading() {
    for (const ChrAnmObj& a : g_EventActors) {
        if (a.mActive != 0 && (a.mIsBodyAnimLoading() || a.mIsWeaponAnimLoading())) return 1;
    }
    return 0;
}

int32_t gClassChoiceSelectedClass(const stcClassChoiceScreen* s) {
    return s != nullptr ? CcFamilyClass(s, s->mFamily, s->mRow) : 0;
}

void gClassChoiceSetup(stcClassChoiceScreen* s, int32_t billType, const stcCharaRecord* proposer) {
    if (s == nullptr) return;
    s->mRow = s->mFamily = 0;
    // No real row or family equals -1, so the first step sees a change and builds the preview; the
    // -999 below does the same for the highlight.
    s->mPrevRow = s->mPrevFamily = -1;
    s->mHighlighted = -999;
    for (int16_t& c : s->mActorClass) c = -1;
    s->mClassCount = 0;
    s->mFamilyCount = 0;
    s->mScroll = 0;
    s->mFrame = 0;
    s->mChosenEntry = -1;
    s->mBillType = billType;
    s->mProposer = proposer;
    gAssemblyResetMarker();
    // Only type 56 opens on the proposer's class, and only if the record is in use; 0 leaves the
    // drum on the first family and row.
    s->mPreselected = billType == 56 && proposer != nullptr && proposer->mIsInUse() ? proposer->classId : 0;
    for (int32_t i = 0; i < kClassChoiceListSize; ++i) {
        if (g_GameWork.unlockedClasses[i].classId != 0) s->mClassIndex[s->mClassCount++] = static_cast<int16_t>(i);
    }
    CcRecountAnimations();
    // Needs mClassIndex, mClassCount and mPreselected, all set above.
    gClassChoiceBuildFamilies(s);
    for (int32_t k = 0; k < 42; ++k) {
        g_EventActors[k].mReset();
        g_EventActors[k].mCreateAnimation(kClassChoiceActorAnimation, 0, 0);
        g_EventActors[k].mShadowMode = 0;
    }
    for (int32_t k = 0; k < kClassChoiceActors; ++k) s->mActors[k] = &g_EventActors[k];
    for (int16_t& c : s->mActorClass) c = -1;
    s->mRowLimit = 4;
}

void gClassChoiceBuildFamilies(stcClassChoiceScreen* s) {
    if (s == nullptr) return;
    int16_t ids[kClassChoiceListSize];
    for (int32_t i = 0; i < s->mClassCount; ++i) ids[i] = static_cast<int16_t>(CcClassAt(s, i));
    stcClassFamilies families{};
    gBuildClassFamilies(ids, s->mClassCount, &families, CcHasRow);
    s->mFamilyCount = families.mCount;
    std::memcpy(s->mFamilySizes, families.mSizes, sizeof s->mFamilySizes);
    std::memcpy(s->mFamilies, families.mMembers, sizeof s->mFamilies);
    if (s->mPreselected == 0) return;
    // If the preselected class is in no family, mFamily and mRow keep the 0 from setup and the
    // camera is not moved.
    for (int32_t f = 0; f < s->mFamilyCount; ++f) {
        for (int32_t r = 0; r < s->mFamilySizes[f]; ++r) {
            if (CcFamilyClass(s, f, r) != s->mPreselected) continue;
            s->mFamily = f;
            s->mRow = r;
            CcCameraAtRow(r);
            return;
        }
    }
}

void gClassChoiceStep(stcClassChoiceScreen* s) {
    if (s == nullptr) return;
    CcInput(s);
    CcUpdateActors(s);
    const int32_t c = gClassChoiceSelectedClass(s);
    gDrawClassChoiceLayout(48, 27, &g_AssemblyNewChara, gAssemblyProposerRecord(),
                           c > 0 ? gFindClassRow(static_cast<uint16_t>(c)) : nullptr);
    // The drum can still be moved while a popup stands or models load; only decision and cancel
    // wait.
    if (gBillPopupShown() || gAnyEventActorLoading() != 0) return;
    if (gBillDecided() || (gBillMouse(kBillLeftPress) && gBillPointerIn(425, 230, 536, 361))) {
        gDisableInputThisFrame();
        CcDecide(s);
        return;
    }
    if (gBillCancelled()) {
        gDisableInputThisFrame();
        CcCancel(s);
    }
}

void gClassChoiceResume(stcClassChoiceScreen* s) {
    if (s == nullptr) return;
    g_GameCamera.mSetAngles(0.5235988f, -0.7853982f, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    CcCameraAtRow(s->mRow);
    for (ChrAnmObj& a : g_EventActors) {
        a.mSetVisibleQuiet(1);
        a.mShadowMode = 0;
    }
    g_EventActors[0].mSetVisibleQuiet(0);
    // Actor 0 has shown another model meanwhile. Clearing the slots makes CcUpdateActors set the
    // classes again, and -999 brings back the highlight.
    for (int16_t& c : s->mActorClass) c = -1;
    s->mHighlighted = -999;
}

void gDrawClassChoiceLayout(int32_t x, int32_t y, const stcCharaRecord* preview, const stcCharaRecord* proposer,
                            const uint8_t* row) {
    if (preview == nullptr) return;
    gDrawAssemblyCharaPage(x, y, preview, proposer, row);
    // The class's skills, by name: the spells a level-1 character of the
    // class starts with, in a window under the cost line.
    const int32_t count = std::clamp<int32_t>(preview->magicCount, 0, kClassChoiceSkillRows);
    if (count == 0) return;
    gDrawWindowFrame(616, y + 84, 35, 296, 28 * count + 12, 7);
    const stcFacilityWidgetHooks& h = gFacilityWidgetHooks();
    for (int32_t i = 0; i < count; ++i) {
        // The name is looked up by skill id, the icon by the learn id itself. A missing magic row
        // leaves the name empty; a missing skill row gives icon kind 5.
        const stcMagicDatRow* magic = g_MagicDat.mFindRow(gSkillIdFromLearnId(preview->magicId[i]));
        char name[64] = {};
        if (magic != nullptr) clsMagicDat::mGetDisplayName(magic, name, sizeof name);
        const uint8_t* skill = gFindSkillRow(preview->magicId[i]);
        const int32_t iconKind = skill != nullptr ? skill[kCcSkillIconKind] : 5;
        if (h.mDrawSkillNameIcon != nullptr) h.mDrawSkillNameIcon(626, y + 90 + 28 * i, 20, iconKind, name, g_UiColorBase);
        else gDrawText(653, y + 90 + 28 * i, 20, g_UiColorBase, name, 7, 0);
    }
}
