// The passed bill's result window, effects and closing.
#include "game/rt560e/task/assembly/bill_effects.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/form_swap.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_hooks.h"
#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/item_bills.h"
#include "game/rt560e/task/entry/menu_entry.h"

namespace {

constexpr int32_t kBeNormal[4] = {128, 128, 128, 128};
// Runs 0 to 59 and drives only the blinking icon of the result window. It is not reset when a
// window opens, so the blink starts wherever the last window left it.
int32_t g_BeFrame = 0;

bool BeDecide() {
    if (gIsButtonPressed(8, 0) == 2) return true;
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(0x1);
}
// Without a popup count hook this answers false, so the closing step does not wait for a popup
// that nothing reports.
bool BePopupShown() {
    const stcAssemblyHooks& h = gAssemblyHooks();
    return h.mPopupCount != nullptr && h.mPopupCount() != 0;
}
void BePopup(uint32_t text1, uint32_t text2) {
    const stcAssemblyHooks& h = gAssemblyHooks();
    if (h.mMessageWindow != nullptr) h.mMessageWindow(246, 2, 180, kBeNormal, gGetTextOrEmpty(text1), gGetTextOrEmpty(text2), 0);
}
int32_t BeLanguage() { return gGetLanguageInfo() != nullptr ? static_cast<int32_t>(gGetLanguageInfo()->mTextLanguage) : 0; }

// The clamp to 0..20 comes before the narrowing to a byte; a negative value stored directly would
// wrap to a large one.
void BeDifficulty(int32_t value) {
    if (value < 0) value = 0;
    if (value > 20) value = 20;
    g_GameWork.strengthLevel = static_cast<uint8_t>(value);
}

// The per-stat bytes are signed percentages: a raise stops at their top
// instead of turning them negative. The single bytes stop at 255.
void BeRaiseStat(stcItemWork& item, int32_t stat, int32_t amount) {
    // The sum is taken in 32 bits so it can be compared before narrowing: 120 + 10 gives 130,
    // stored as 127.
    const int32_t v = item.statPercent[stat] + amount;
    item.statPercent[stat] = static_cast<int8_t>(v > 127 ? 127 : v);
}
// The top differs by caller (8 for the habit slots, 255 elsewhere). A byte already above its top
// is brought down to it, so a call can also lower the value.
void BeRaiseByte(uint8_t& byte, int32_t amount, int32_t top) {
    const int32_t v = byte + amount;
    byte = static_cast<uint8_t>(v > top ? top : v);
}

// The first guest of class 500 among the departed members, else among the
// reserve, joins the roster as a regular member.
void BeGuestJoins() {
    // Departed members are read from the tail of the roster array: with 3 departed, only the last
    // three slots are searched. The reserve sits the same way at the tail of charas2, while the
    // guests start at its front.
    const int32_t departed = gRosterDepartedCount();
    for (int32_t slot = kRosterCapacity - departed; slot < kRosterCapacity; ++slot) {
        if (g_GameWork.roster[slot].classId == 500) {
            gRosterReturnMember(slot, 0);
            return;
        }
    }
    const int32_t reserve = gRosterReserveCount();
    for (int32_t slot = kRosterCapacity - reserve; slot < kRosterCapacity; ++slot) {
        if (g_GameWork.charas2[slot].classId != 500) continue;
        // A nonzero result ends the search. On 0 the guests are searched for class 500 and the
        // first match is taken into the roster. Only the first reserve entry of the class is ever
        // tried.
        if (gRosterReturnMember(slot, 1) != 0) return;
        const int32_t guests = gRosterGuestCount();
        for (int32_t g = 0; g < guests; ++g) {
            if (g_GameWork.charas2[g].classId == 500) {
                gTakeGuestIntoRoster(g);
                return;
            }
        }
        return;
    }
}

void BeUnlockItems(int32_t type) {
    const stcBillUnlockRow* row = gGetBillUnlockRow(type);
    if (row == nullptr) return;
    for (uint16_t id : row->mItems) {
        if (id == 0) continue;
        stcItemWork item;
        item.mCreate(id, 0, 0);
        // Storage 1 is tried only when storage 0 answers with a negative result.
        if (gInsertItem(0, &item) < 0) gInsertItem(1, &item);
    }
}

// Bill types whose whole effect is the flags of their row. 60 and 66 are left out of the ranges
// because they have their own cases in gApplyBillEffectFor, which asks this test first and would
// never reach them.
bool BeFlagsOnly(int32_t t) {
    return (t >= 57 && t <= 59) || (t >= 61 && t <= 65) || (t >= 67 && t <= 74) || t == 101 ||
           (t >= 111 && t <= 118) || (t >= 121 && t <= 125) || t == 130 || (t >= 280 && t <= 289) || t == 403 ||
           t == 404 || (t >= 409 && t <= 411) || (t >= 460 && t <= 463);
}
// Types that set their flags and then rescan the committee table. The gaps, such as 253 or 256,
// are deliberate to the dispatch: a type not listed here or handled elsewhere has no effect at
// all.
bool BeLayoutUnlock(int32_t t) {
    switch (t) {
        case 250: case 251: case 252: case 254: case 255: case 259: case 262: case 263: case 265: case 266:
        case 267: case 269: case 271: case 272: case 273: case 274: case 275: case 277: case 278: case 279:
            return true;
        default: return false;
    }
}

}  // namespace

// The type selects both the stat and the step: 311 to 318 add 5 to statPercent 0 to 7, and 321 to
// 328 add 10. Type 323, for example, raises index 2 by 10. A null item or another type changes
// nothing.
void gRaiseItemBillByte(stcItemWork* item, int32_t type) {
    if (item == nullptr) return;
    stcItemWork& it = *item;
    if (type >= 311 && type <= 318) return BeRaiseStat(it, type - 311, 5);
    if (type >= 321 && type <= 328) return BeRaiseStat(it, type - 321, 10);
    // Bytes a to f in the order they lie: 232, 233, 234, 235, 237, 239.
    switch (type) {
        case 331: BeRaiseByte(it.byte235, 10, 255); break;       // d
        case 332: BeRaiseByte(it.byte234, 1, 255); break;        // c
        case 333: BeRaiseByte(it.byte237, 1, 255); break;        // e
        case 334: BeRaiseByte(it.byte239, 10, 255); break;       // f
        case 335: BeRaiseByte(it.habitSlots, 1, 8); break;       // b
        case 336: BeRaiseByte(it.byte232, 1, 255); break;        // a
        default: break;
    }
}

// Adds the piece of every committee row whose flag is set. The flags must therefore be applied
// before the call, as gApplyBillEffectFor does.
void gUnlockBaseLayoutCommittees() {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    for (uint32_t i = 0; i < g_CommitteeDat.mCount; ++i) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(g_CommitteeDat.mRows) + static_cast<size_t>(i) * stcCommitteeDat::kRowSize;
        uint16_t id = 0, flag = 0;
        // Rows are raw bytes with the flag at offset 2 and the piece id at offset 4; memcpy reads
        // them without assuming alignment.
        std::memcpy(&flag, row + 2, 2);
        std::memcpy(&id, row + 4, 2);
        // Skipping pieces the layout already holds lets the whole table be rescanned after each
        // unlocking bill without adding duplicates.
        if (id == 0 || layout.mFindPiece(id) != nullptr) continue;
        if (gCheckGameFlag(flag) == 0) continue;
        layout.mAddPiece(id);
        gSetGameFlag(flag);
    }
}

void gApplyBillEffect() { gApplyBillEffectFor(gAssemblyCurrentBill()); }

// Ranges of types are handled first and return at once; single types go through the switch. The
// row's flags are not applied centrally, so a new case that needs them must call gWishApplyFlags
// itself.
void gApplyBillEffectFor(const stcWishDat* row) {
    if (row == nullptr) return;
    const int32_t t = row->mType;
    // Item bills change this game-work item in place, through the reference.
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    stcCharaRecord* proposer = gAssemblyProposerRecord();
    const int32_t difficulty = static_cast<int8_t>(g_GameWork.strengthLevel);
    if (BeFlagsOnly(t)) return gWishApplyFlags(row);
    if (BeLayoutUnlock(t)) {
        gWishApplyFlags(row);
        gUnlockBaseLayoutCommittees();
        return;
    }
    // The type indexes the class table: 80 gives 1060 and 83 gives 1100. The range and the table's
    // 14 entries must grow together.
    if (t >= 80 && t <= 93) {
        static constexpr int32_t kClasses[14] = {1060, 1070, 1080, 1100, 1110, 1120, 1130,
                                                 1140, 1150, 1160, 1170, 1180, 1190, 1200};
        gWishApplyFlags(row);
        gAddNewClass(kClasses[t - 80]);
        return;
    }
    if ((t >= 311 && t <= 318) || (t >= 321 && t <= 328) || (t >= 331 && t <= 336)) return gRaiseItemBillByte(&item, t);
    // Types 180 to 187 clear relation slots 0 to 7 of the proposer; without a proposer record
    // nothing happens.
    if (t >= 180 && t <= 187) {
        if (proposer != nullptr) gClearRelationSlot(proposer, t - 180);
        return;
    }
    if (t >= 501 && t <= 509) {
        gWishApplyFlags(row);
        BeUnlockItems(t);
        return;
    }
    switch (t) {
        case 1: if (g_ShopLevel < g_ShopGrade) ++g_ShopLevel; break;
        case 2: if (g_ShopLevel > 0) --g_ShopLevel; break;
        case 3: if (difficulty < 20) BeDifficulty(difficulty + 1); break;
        case 4: if (difficulty > 0) BeDifficulty(difficulty - 1); break;
        // Near the limits the step is cut short: 14 becomes 19, while 15 and above become 20.
        case 9: BeDifficulty(difficulty < 15 ? difficulty + 5 : 20); break;
        case 10: BeDifficulty(difficulty > 4 ? difficulty - 5 : 0); break;
        case 11: BeDifficulty(20); break;
        case 12: BeDifficulty(0); break;
        // The weight total is widened before the multiplication, so the product is formed in 64
        // bits. A total of 250 pays 2500.
        case 60: g_GameWork.mAddMoney(static_cast<int64_t>(g_AssemblyAttendees.mWeightTotal) * 10); break;
        case 66:
            gWishApplyFlags(row);
            gMarkMusicHeard(13);
            break;
        case 301:
            // The entry works on the item's own name buffer and outlasts this call. State 40
            // carries it on, which is why the closing step treats 301 apart.
            gStartNameEntry(item.itemId, item.name);
            gAssemblySetState(40);
            break;
        case 341:
            // Clears the habits whose randomByte is 0 and leaves the others; the list is compacted
            // once, after the loop.
            for (stcItemHabit& h : item.habit) {
                if (h.habitId != 0 && h.randomByte == 0) h = stcItemHabit{};
            }
            item.mCompactHabits();
            break;
        case 405:
        case 406:
            if (proposer != nullptr) gSwapFormInRoster(proposer, t == 405 ? 0 : 1);
            gAssemblyClearProposer();
            gWishApplyFlags(row);
            break;
        case 407:
            gCreateItemRename();
            gAssemblySetState(45);
            break;
        case 412:
            gWishApplyFlags(row);
            gAddRosterCharacterFromClass(90, 1);
            // The closing step shows its notice when it finds 2220 set and 2221 still clear.
            gSetGameFlag(2220);
            gSetGameFlag(9014);
            break;
        case 450:
            gWishApplyFlags(row);
            // Flags 2231 and 2232 each guard one character, so passing the bill again does not add
            // either a second time. The closing step waits for both before its notice.
            if (gCheckGameFlag(2231) == 0) {
                gAddRosterCharacterFromClass(510, 1);
                gSetGameFlag(2231);
                gSetGameFlag(9036);
            }
            if (gCheckGameFlag(2232) == 0) {
                if (stcCharaRecord* r = gAddRosterCharacterFromClass(520, 1)) r->equip[0].mCreate(924, 0, 0);
                gSetGameFlag(2232);
                gSetGameFlag(9037);
            }
            break;
        case 451:
            gWishApplyFlags(row);
            BeGuestJoins();
            gSetGameFlag(9039);
            gSetGameFlag(2235);
            break;
        default: break;  // no effect, not even the flags
    }
}

// Draws the window every frame until the player confirms. The confirming frame applies the effect
// and moves the session to the closing state, which keeps the effect from being applied again on
// the next frame.
void gAssemblyResultWindowStep(stcAssemblySession* session) {
    const stcWishDat* row = gAssemblyCurrentBill();
    if (session == nullptr || row == nullptr) return;
    g_BeFrame = (g_BeFrame + 1) % 60;
    char line1[256], line2[256];
    int32_t x = 0, width = 0;
    if (row->mType == 60) {
        std::snprintf(line1, sizeof line1, "%s", gGetTextOrEmpty(10163));
        gFormatMessageV(line2, sizeof line2, gGetTextOrEmpty(60047), g_AssemblyAttendees.mWeightTotal * 10);
        width = gGetTextWidth(line2, 1.0f) + 48 + (BeLanguage() == 2 ? 72 : 0);
        x = (960 - width) / 2;
    } else {
        char name[129];
        // The name field may fill all 128 bytes without a terminator, so it is copied and ended
        // here before being formatted.
        std::memcpy(name, row->mName, 128);
        name[128] = '\0';
        gFormatMessageV(line1, sizeof line1, gGetTextOrEmpty(60130), name);
        std::snprintf(line2, sizeof line2, "%s", gGetTextOrEmpty(gAssemblyBattleOutcome() == 0 ? 10164 : 10165));
        const int32_t w1 = gGetTextWidth(line1, 1.0f), w2 = gGetTextWidth(line2, 1.0f);
        const int32_t wider = w1 > w2 ? w1 : w2;
        width = wider + 48;
        // Same centring on a width of 960 as above, with the 48 of padding already taken off: a
        // text 200 wide gives a window of 248 at x 356.
        x = (912 - wider) / 2;
    }
    gDrawWindowFrame(x, 238, 6, width, 68, 7);
    gDrawText(x + 24, 244, 5, kBeNormal, line1, 7, 0);
    gDrawText(x + 24, 272, 5, kBeNormal, line2, 7, 0);
    const int32_t d = g_BeFrame - 30;
    // A triangle wave: alpha is 120 at frame 0, falls to 0 at frame 30 and is back at 116 at frame
    // 59.
    const int32_t alpha = 4 * (d < 0 ? -d : d);
    const int32_t icon[4] = {128, 128, 128, alpha};
    gDrawRect(x + width - 38, 272, 5, 24, 24, icon, 7);
    if (!BeDecide()) return;
    gDisableInputThisFrame();
    gPlaySe(1);
    g_GameWork.playRecords.mCount12();
    // The effect runs before the closing talk starts and while the hall still stands; the closing
    // step releases it later.
    gApplyBillEffect();
    gBumpSenatorSessionCounts(session);
    gStartBillClosingTalk(session, row);
}

int32_t gBillClosingTalk(int32_t type) {
    switch (type) {
        case 403: return 2601200;
        case 404: return 2602200;
        case 411: return 2603200;
        case 450: return 2610091;
        default: break;
    }
    // The talks lie ten apart: 501 gives 2610001 and 509 gives 2610081. A result of 0 means the
    // bill has no talk.
    if (type >= 501 && type <= 509) return 2610001 + 10 * (type - 501);
    return 0;
}

// A null row or a bill without a talk still enters the closing state; the closing step then finds
// no talk from here to wait for.
void gStartBillClosingTalk(stcAssemblySession* session, const stcWishDat* row) {
    if (session == nullptr) return;
    const int32_t talk = row != nullptr ? gBillClosingTalk(row->mType) : 0;
    if (talk != 0) script.mStartTalk(talk, 0, 0, nullptr);
    gEffectAnimeStopAll();
    for (ChrAnmObj& p : session->mPanels) p.mSetVisibleQuiet(0);
    session->mState = kVoteStateClosing;
}

// Called each frame until the hall is released. It waits for scripts and talks, issues at most one
// notice a frame, waits for the popups to go, then releases the hall and picks what follows.
void gAssemblyClosingStep(stcAssemblySession* session) {
    if (session == nullptr || session->mState != kVoteStateClosing) return;
    if (script.mIsAnyScriptRunning() || script.mIsTalkActive()) return;
    if (gCheckGameFlag(2220) != 0 && gCheckGameFlag(2221) == 0) {
        BePopup(20011, 20353);
        gPlaySe(25);
        // Setting the second flag of the pair in the same frame makes the notice appear once; the
        // two notices below work the same way.
        gSetGameFlag(2221);
        return;
    }
    if (gCheckGameFlag(2231) != 0 && gCheckGameFlag(2232) != 0 && gCheckGameFlag(2233) == 0 &&
        gCheckGameFlag(2234) == 0) {
        BePopup(80901, 20353);
        gPlaySe(25);
        gSetGameFlag(2233);
        gSetGameFlag(2234);
        return;
    }
    if (gCheckGameFlag(2235) != 0 && gCheckGameFlag(2236) == 0) {
        BePopup(80904, 20353);
        gPlaySe(25);
        gSetGameFlag(2236);
        return;
    }
    // Tested after the notices, so several pending ones are issued on successive frames, and the
    // release waits until no popup is left.
    if (BePopupShown()) return;
    gReleaseAssemblyHall(session);
    gEffectAnimeStopAll();
    // The bill is looked up after the release. If it were no longer available, the type would be 0
    // and the bill would close as an ordinary one.
    const stcWishDat* row = gAssemblyCurrentBill();
    const int32_t type = row != nullptr ? row->mType : 0;
    // The name entry (301) and the item rename (407) continue in the menu
    // state their effect set; the vote closes like the creation bills
    // without taking that state over.
    const bool creation = type == 51 || type == 56;
    if (creation) gAssemblySetState(12);
    // At most one script starts, in this order of flags. The creation bills, 301 and 407 skip only
    // the 3413 branch and can still reach the others. The map type changes only together with
    // script 26.
    if (!creation && type != 301 && type != 407 && gCheckGameFlag(3413) != 0) {
        gStartScript(26, nullptr);
        g_GameWork.g_MapType = 3;
    } else if (gCheckGameFlag(3415) != 0) {
        gSetGameFlag(2361);
        gStartScript(200202, nullptr);
    } else if (gCheckGameFlag(3410) != 0 || gCheckGameFlag(3414) != 0) {
        gStartScript(16, nullptr);
    }
    // Idle makes the state test at the top return early, so the release and the scripts run once.
    session->mState = kVoteStateIdle;
    if (creation || type == 301 || type == 407) gSetDirectionInputMode(2);
}
