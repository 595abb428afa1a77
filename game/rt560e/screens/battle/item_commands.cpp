// The item commands of the unit panel other than the steal list: the battle
// use test, the summon and gift items (phases 73 and 74) and the floor item
// (phase 76).

#include "game/rt560e/screens/battle/item_commands.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/combat_helpers.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/field_rules.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/screens/battle/unit_panel.h"

// Carries a decision from one phase to the next. gItemUseConfirm stores the item's group and
// number here, and gItemUseResult works from them on later frames, when the item itself has
// already left the bag.
stcItemCommandState g_ItemCommandState;

namespace {

constexpr int32_t kCmdDecide = 8, kCmdCancel = 7, kCmdUp = 3, kCmdDown = 1;
constexpr uint32_t kCmdLeftPress = 0x1, kCmdRightPress = 0x400;
constexpr int32_t kCmdSeDecide = 1, kCmdSeCursor = 2, kCmdSeCancel = 3, kCmdSeRefused = 4;
// Lies outside the groups 0 and 1 that item ids give, so it can replace the group as a mark of
// refusal.
constexpr uint8_t kGroupRefused = 99;

bool CmdNew(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool CmdFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
int32_t MapType() { return g_GameWork.g_MapType; }
uint32_t CmdLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }

// Points into the bag itself, not at a copy, so it must not be used after the item is removed. An
// index outside the bag gives null.
stcItemWork* PanelItem() {
    const int32_t i = g_BattleWork.itemIndex;
    return i >= 0 && i < kBagEntries ? &g_GameWork.bag[i] : nullptr;
}

// The acting unit's turn is spent.
void SpendTurn(clsCharacter& u) {
    u.mTurnState = 2;
    // A move state other than 1 is left as it is.
    if (u.mMoveState == 1) u.mMoveState = 2;
    u.mAddActionCount(-1);
}

// The yes/no window of phases 73 and 76: its left edge and the choice under
// the pointer (-1 none).
struct ConfirmLayout {
    int32_t x, width, optionX;
};

// Both options share one left edge, set so that the wider of the two texts is centred in the
// window. With a width of 308 and a widest text of 40 they start 134 from the window's edge. The
// returned layout lets PointerOption test the same window that was just drawn.
ConfirmLayout DrawConfirm(int32_t titleId, int32_t width, int32_t x, int32_t choice, const stcItemWork* item) {
    gDrawWindowFrame(x, 224, 17, width, 96, 7);
    gDrawText(x + 10, 230, 16, g_UiColorBase, gGetText(static_cast<uint32_t>(titleId)), 7, 0);
    const int32_t wide = gGetTextWidth(gGetText(10003), 1.0f) > gGetTextWidth(gGetText(10004), 1.0f)
                             ? gGetTextWidth(gGetText(10003), 1.0f)
                             : gGetTextWidth(gGetText(10004), 1.0f);
    const int32_t optionX = x + (width - wide) / 2;
    gDrawText(optionX, 258, 16, g_UiColorBase, gGetText(10003), 7, 0);
    gDrawText(optionX, 286, 16, g_UiColorBase, gGetText(10004), 7, 0);
    // Options are 28 apart, so choice 0 puts the arrow at 258 and choice 1 at 286. PointerOption
    // repeats these numbers and has to change with them.
    gDrawCursorArrowColor(optionX - 24, 258 + 28 * choice, 15, g_UiColorBase, 1);
    if (item != nullptr) gChoiceWindowHooks().mItemHelpLine(item, 477);
    return {x, width, optionX};
}

// -1 when the pointer is over neither option.
int32_t PointerOption(const ConfirmLayout& l) {
    int32_t mx = 0, my = 0;
    gCursorServices().mMousePosition(&mx, &my);
    // The whole width of the window counts, not just the text. The bands are half open, so y 285
    // is option 0 and 286 is option 1.
    if (mx < l.x || mx >= l.x + l.width) return -1;
    if (my >= 258 && my < 286) return 0;
    if (my >= 286 && my < 314) return 1;
    return -1;
}

// The summon's refusals of step 5b: the map, the pirate rules, the unit
// count and the display-model count of team 1.
bool SummonRefusedHere() {
    const int32_t map = MapType();
    if (map == 4 || map == 6 || map == 7 || CmdFlag(3437)) return true;
    int32_t present = 0;
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mRecord != nullptr && !gIsObjectUnit(u.mRecord)) ++present;
    // Object units are not counted, but units that can still be deployed are, which keeps room for
    // them: 20 present and 12 deployable refuse the summon, 20 and 11 pass this test.
    if (present + gGetDeployableCount() >= 32) return true;
    // Distinct display models of team-1 units, met in index order.
    int32_t models[kBattleUnitCount];
    int32_t modelCount = 0, seen = 0, count = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || u.mRecord == nullptr) continue;
        if (u.mSide == 1) {
            int32_t listed[16];
            const int32_t n = gListUnitModelNos(&u, listed, 16);
            for (int32_t k = 0; k < n; ++k) {
                bool found = false;
                for (int32_t m = 0; m < seen && m < modelCount; ++m) found = found || models[m] == listed[k];
                if (found || modelCount >= kBattleUnitCount) continue;
                models[modelCount++] = listed[0];
                ++count;
            }
        }
        if (!gIsObjectUnit(u.mRecord)) ++seen;
    }
    return count >= 15;
}

// Runs once, when the player says yes. The turn is spent and the item removed on every path, a
// refused summon included; the refusal shows just in the talk that starts and in the group mark.
// The talk begins here and gItemUseResult waits for it to end.
void DecideUse(clsCharacter& user, stcItemCommandState& s) {
    SpendTurn(user);
    if (s.mItemGroup == 0) {
        // The place and unit limits are tested before the event count, so when both apply the talk
        // is 2799000 and not 2793000.
        if (SummonRefusedHere()) {
            script.mStartTalk(2799000, 0, 0, nullptr);
            s.mItemGroup = kGroupRefused;
        } else if (gGetConfirmEventCount() != 0) {
            script.mStartTalk(2793000, 0, 0, nullptr);
            s.mItemGroup = kGroupRefused;
        } else {
            script.mStartTalk(2700800, 0, 0, nullptr);
            // Starts the summon steps of gItemUseResult from the beginning. The flag makes
            // ShowSummon skip its closing talk.
            s.mSummonState = 0;
            s.mSummonFlag = 1;
        }
    } else if (s.mItemGroup == 1) {
        // Each gift number has its own talk: number 2 starts 2712000.
        script.mStartTalk(2710000 + 1000 * s.mItemNumber, 0, 0, nullptr);
    }
    // Has to come after the group and number are stored, because the result phase can no longer
    // read them from the item.
    gRemoveItem(kItemListBag, g_BattleWork.itemIndex);
    gSetBattlePhaseClear(BATTLE_PHASE_EVENT_74);
    gSetDirectionInputMode(1);
    s.mConfirmChoice73 = 0;
}

constexpr float kSummonPitch = 0.5235988f;  // 30 degrees
constexpr float kSummonEase = 20.0f;
constexpr int32_t kSummonQuad = 61;
constexpr int32_t kSummonSecondQuad = 10;

// Summon state 9: an entry of the summon table with its availability word
// set, placed next to the user.
void PlaceSummon(clsCharacter& user, stcItemCommandState& s) {
    // Collects the indexes of the available entries first, so the roll below is made among those
    // alone and needs no second try.
    int32_t candidates[kSummonEntries];
    int32_t n = 0;
    for (int32_t i = 0; i < kSummonEntries; ++i) {
        const uint8_t* e = g_GameWork.block659624 + static_cast<size_t>(i) * kSummonEntrySize;
        if (Zant::Core::ReadU16(e + kSummonAvailable) != 0) candidates[n++] = i;
    }
    // Stays -1 when no entry is available. The null test after gGetBattleUnit must then catch it,
    // since entry is still null too and is read further down for the name.
    int32_t unit = -1;
    const uint8_t* entry = nullptr;
    if (n > 0) {
        entry = g_GameWork.block659624 + static_cast<size_t>(candidates[gRandClock(static_cast<uint32_t>(n))]) *
                                             kSummonEntrySize;
        const int32_t level = gSummonLevel(user.mRecord->level);
        unit = gSpawnEnemyAtRandomCell(Zant::Core::ReadU16(entry + kSummonClassId), level, 2,
                                       static_cast<int32_t>(user.mPos[0]), static_cast<int32_t>(user.mPos[2]), 1, false);
    }
    clsCharacter* placed = gGetBattleUnit(unit);
    if (placed == nullptr || placed->mRecord == nullptr) {
        // No unit could be placed. The group mark sends the next gItemUseResult call to the
        // refusal message once this talk has ended.
        script.mStartTalk(2795001, 0, 0, nullptr);
        s.mItemGroup = kGroupRefused;
        return;
    }
    stcCharaRecord& r = *placed->mRecord;
    gEquipGeneratedEnemy(&r, 0);
    // Adds 60 to a roll below 41, so the value passed on is 60 to 100; the magic call makes its
    // own roll.
    gGiveGeneratedEnemySkill(&r, gRand(41) + 60);
    gGiveGeneratedEnemyMagic(&r, gRand(41) + 60);
    // The last argument is the number of bytes from the name to the end of the entry, so the copy
    // can't read into the next entry.
    gCopyText(r.name, sizeof r.name, reinterpret_cast<const char*>(entry + kSummonName), kMaxNameText,
              kSummonEntrySize - kSummonName);
    // Must come before the two lines below, which fill HP and SP from the recalculated stats.
    gRecalcCharacter(&r, 0, 0);
    r.hp = r.stat[0];
    r.sp = r.stat[1];
    r.attackType = 2;
    placed->mSide = 2;
    std::snprintf(r.title, sizeof r.title, "%s", gGetText(70017));
    s.mSummonedUnit = unit;
    s.mSummonState = 10;
    // Hidden until ShowSummon finds its animations loaded; state 10 repeats that check every
    // frame.
    placed->mSetVisible(0);
    gDisableInputThisFrame();
}

// Called each frame in state 10. It returns without changing anything until both animations are
// loaded, then does the whole presentation in one frame and leaves for the field phase, so none of
// it can run twice. If the unit has gone meanwhile, the phase ends without it.
void ShowSummon(stcItemCommandState& s) {
    clsCharacter* u = gGetBattleUnit(s.mSummonedUnit);
    if (u == nullptr || u->mRecord == nullptr) {
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return;
    }
    // The unit shows once its weapon and body animations are in.
    if (u->mIsBodyAnimLoading() || u->mIsWeaponAnimLoading()) return;
    u->mSetVisible(1);
    u->mSetHpGauge(u->mRecord->hp, 0);
    u->mRequestMotion(105);
    u->mAnimVariant = u->mRecord->modelVariant;
    u->mSetWeaponLayers(false);
    u->mSetColour(128, 128, 128, 0, 0);
    u->mResetColour(180);
    char line[256];
    std::snprintf(line, sizeof line, "%s%s", u->mRecord->name, gGetText(70018));
    gChoiceWindowHooks().mMessageWindow(-1, 246, -1, 1, 90, g_UiColorBlue, line, nullptr, 90);
    // The current angles are read so that the second and third can be handed back unchanged; just
    // the pitch turns to 30 degrees.
    float angles[3];
    g_GameCamera.mGetAngles(angles);
    g_GameCamera.mSetAngles(kSummonPitch, angles[1], angles[2], kSummonEase);
    g_GameCamera.mSetTarget(u->mPos[0], u->mPos[1], u->mPos[2], kSummonEase);
    g_GameCamera.mSetDistance(800.0f, kSummonEase);
    gCallMoveTo(&g_Cursor, u->mPos[0], u->mPos[1], u->mPos[2], kSummonEase);
    gPlaySe(23);
    static const int32_t kRotation[3] = {0, 0, 0};
    static const int32_t kColour[4] = {128, 128, 128, 128};
    static const int32_t kScale[3] = {100, 100, 100};
    const float above[3] = {u->mPos[0], u->mPos[1] - 4.0f, u->mPos[2]};
    // The same quad is started twice, the second time with a delay of 10.
    for (int32_t delay : {0, kSummonSecondQuad})
        gEffectQuad(kSummonQuad, above, kRotation, kColour, 0, kScale, 100, 0, delay, 60, 1);
    gStartScript(3909003, nullptr);
    gCountConfirmEvent();
    // DecideUse sets the flag to 1, so a summon decided there goes without this talk. The flag is
    // cleared afterwards for the next use.
    if (s.mSummonFlag == 0) script.mStartTalk(2794001, 0, 0, nullptr);
    s.mSummonFlag = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

}  // namespace

// The tests run in order and the first that applies decides. An empty slot, with item id 0, is
// refused like a null pointer.
bool gIsBattleUsableItem(const stcItemWork* item) {
    if (item == nullptr || item->itemId == 0) return false;
    const int32_t kind = item->kind;
    if (kind == 20 || kind == 21 || (kind >= 27 && kind <= 29)) return true;
    // Under flag 3433 this item is refused at once. On map types 3 and 5 without flag 3430 it is
    // usable; in the remaining cases it falls through to the tests by kind below.
    if (item->itemId == 2201) {
        if (CmdFlag(3433)) return false;
        if ((MapType() == 3 || MapType() == 5) && !CmdFlag(3430)) return true;
    }
    // The limit matches gItemUseConfirm, which accepts ids up to 2319.
    if (kind == 23) return item->itemId < 2320;
    if (kind == 32) return MapType() == 3 && !CmdFlag(3430) && !CmdFlag(3437) && !CmdFlag(3433);
    return false;
}

int32_t gSummonLevel(int32_t userLevel) {
    // Four fifths of the user's level plus a roll of up to 39 percent of it, both rounded down.
    // Level 50 gives 40 plus 0 to 19, so 40 to 59. Level 1 gives 0, which the next line raises to
    // 1.
    const int32_t level = userLevel * 4 / 5 + gRand(40) * userLevel / 100;
    return level < 1 ? 1 : level;
}

// Called every frame while the window is open: it draws the window, takes input and leaves the
// phase through a cancel, a no or DecideUse.
void gItemUseConfirm() {
    stcItemCommandState& s = g_ItemCommandState;
    clsCharacter* user = gGetBattleUnit(g_BattleWork.activeUnit);
    stcItemWork* item = PanelItem();
    // The id range is what keeps the group at 0 or 1 and the number in 0 to 9 below. Any other
    // item, or a missing user, closes the phase before something is drawn.
    if (user == nullptr || user->mRecord == nullptr || item == nullptr || item->itemId < 2300 || item->itemId > 2319) {
        gPopBattlePhase();
        return;
    }
    // 1.
    s.mItemGroup = static_cast<uint8_t>((item->itemId - 2300) / 10);
    // Id 2312 gives group 1 and number 2.
    s.mItemNumber = static_cast<uint8_t>((item->itemId - 2300) % 10);
    // 2.
    const int32_t titleId = s.mItemGroup == 0 ? 10327 : 10328;
    const int32_t titleWidth = gGetTextWidth(gGetText(static_cast<uint32_t>(titleId)), 1.0f);
    // The window is the title plus 20, so 940 minus the title centres it on the 960 wide screen: a
    // title of 200 gives width 220 at x 370.
    const ConfirmLayout layout = DrawConfirm(titleId, titleWidth + 20, (940 - titleWidth) / 2, s.mConfirmChoice73, item);
    // 3.
    if (CmdNew(kCmdUp) || CmdNew(kCmdDown)) {
        gDisableInputThisFrame();
        // With two options, up and down both just swap 0 and 1.
        s.mConfirmChoice73 = static_cast<int16_t>(1 - s.mConfirmChoice73);
        gPlaySe(kCmdSeCursor);
    }
    bool decide = CmdNew(kCmdDecide);
    const int32_t over = PointerOption(layout);
    // The pointer takes the choice when it moves or clicks. Without this condition a pointer
    // resting on an option would undo every button press.
    if (over >= 0 && (gCursorServices().mMouseMoved() || gCursorServices().mMouseButtons(kCmdLeftPress))) {
        if (over != s.mConfirmChoice73) gPlaySe(kCmdSeCursor);
        s.mConfirmChoice73 = static_cast<int16_t>(over);
        // A click picks the option and decides on it in the same frame.
        decide = decide || gCursorServices().mMouseButtons(kCmdLeftPress);
    }
    // 4.
    if (CmdNew(kCmdCancel) || gCursorServices().mMouseButtons(kCmdRightPress)) {
        // Cancel is handled before the decision, so it wins when both arrive in one frame, and
        // neither the turn nor the item is spent.
        gDisableInputThisFrame();
        gPlaySe(kCmdSeCancel);
        gPopBattlePhase();
        return;
    }
    // 5.
    if (!decide) return;
    gDisableInputThisFrame();
    if (s.mConfirmChoice73 == 1) {
        gPlaySe(kCmdSeCancel);
        s.mConfirmChoice73 = 0;
        gPopBattlePhase();
        return;
    }
    gPlaySe(kCmdSeDecide);
    DecideUse(*user, s);
}

// Called every frame after DecideUse. While a talk runs nothing happens; after it, the group
// selects the refusal, the gift or the summon steps. Refusal and gift finish in one call, the
// summon takes several.
void gItemUseResult() {
    stcItemCommandState& s = g_ItemCommandState;
    if (script.mIsTalkActive()) return;
    // Reached from a refusal in DecideUse as well as from a summon that failed later.
    if (s.mItemGroup == kGroupRefused) {
        gChoiceWindowHooks().mMessageWindow(-1, 246, -1, 1, 90, g_UiColorRed, gGetText(20223), nullptr, 10);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return;
    }
    if (s.mItemGroup == 1) {
        // Numbers other than 1 and 2 have no gift, and the phase then ends without a message.
        const uint16_t gift = s.mItemNumber == 1 ? 2061 : s.mItemNumber == 2 ? 2062 : 0;
        if (gift != 0) {
            stcItemWork item;
            item.mClear();
            item.mCreate(gift, 2, 0);
            char line[256];
            // A negative result means the item was not stored. It exists just in this local
            // variable, so the player is told and the gift is gone.
            if (gInsertItem(kItemListBag, &item) >= 0) {
                gFormatMessageV(line, sizeof line, gGetText(70020), item.name);
                gChoiceWindowHooks().mMessageWindow(-1, 246, -1, 1, 90, g_UiColorBlue, line, nullptr, 0);
                gPlaySe(15);
            } else {
                gFormatMessageV(line, sizeof line, gGetText(70019), item.name);
                gChoiceWindowHooks().mMessageWindow(-1, 246, -1, 1, 90, g_UiColorRed, line, nullptr, 0);
                gPlaySe(kCmdSeRefused);
            }
        }
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return;
    }
    clsCharacter* user = gGetBattleUnit(g_BattleWork.activeUnit);
    // The states go 0, 9, 10, with one step per call. DecideUse sets 0, this function sets 9 and
    // PlaceSummon sets 10. Any other value ends the phase, so the battle can't get stuck here.
    switch (s.mSummonState) {
    case 0:
        gDisableInputThisFrame();
        s.mSummonState = 9;
        return;
    case 9:
        if (user == nullptr || user->mRecord == nullptr) {
            // PlaceSummon needs the user's position and level, so a missing user counts as a
            // refusal, shown on the next call.
            s.mItemGroup = kGroupRefused;
            return;
        }
        PlaceSummon(*user, s);
        return;
    case 10: ShowSummon(s); return;
    default: gSetBattlePhaseClear(BATTLE_PHASE_FIELD); return;
    }
}

// Works like gItemUseConfirm, with its own choice field so that the two windows don't disturb each
// other. It doesn't remove the item; a yes starts a talk and passes on to the setup phase.
void gFloorItemConfirm() {
    stcItemCommandState& s = g_ItemCommandState;
    // 1.
    const int32_t width = CmdLanguage() == 3 ? gGetTextWidth(gGetText(10329), 1.0f) + 20 : 308;
    // At the usual width of 308 the window starts at x 326. Language 3 measures the title instead.
    const ConfirmLayout layout = DrawConfirm(10329, width, (960 - width) / 2, s.mConfirmChoice76, PanelItem());
    // 2.
    if (CmdNew(kCmdUp) || CmdNew(kCmdDown)) {
        gDisableInputThisFrame();
        s.mConfirmChoice76 = static_cast<int16_t>(1 - s.mConfirmChoice76);
        gPlaySe(kCmdSeCursor);
    }
    const int32_t over = PointerOption(layout);
    const bool click = over >= 0 && gCursorServices().mMouseButtons(kCmdLeftPress);
    // Acts just when the option under the pointer differs from the current choice, so moving
    // within one option makes no sound.
    if (over >= 0 && over != s.mConfirmChoice76 && (gCursorServices().mMouseMoved() || click)) {
        s.mConfirmChoice76 = static_cast<int16_t>(over);
        gPlaySe(kCmdSeCursor);
    }
    // 3.
    if (CmdNew(kCmdCancel) || (click && over == 1) || gCursorServices().mMouseButtons(kCmdRightPress)) {
        // A click on option 1 ends here with the cancels. A click that gets past this point is
        // therefore on option 0, which the block above has already made the current choice.
        gDisableInputThisFrame();
        gPlaySe(kCmdSeCancel);
        s.mConfirmChoice76 = 0;
        gPopBattlePhase();
        return;
    }
    // 4.
    if (!CmdNew(kCmdDecide) && !click) return;
    gDisableInputThisFrame();
    // Concerns the decide button, pressed while option 1 is chosen.
    if (s.mConfirmChoice76 == 1) {
        gPlaySe(kCmdSeCancel);
        s.mConfirmChoice76 = 0;
        gPopBattlePhase();
        return;
    }
    gPlaySe(kCmdSeDecide);
    script.mStartTalk(2761000, 0, 0, nullptr);
    gSetBattlePhaseClear(BATTLE_PHASE_SETUP_10060);
    gSetDirectionInputMode(1);
    g_FieldMenuReturnFlag = 0;
    // Reset on every way out, so the window opens on option 0 the next time.
    s.mConfirmChoice76 = 0;
}
